/*
 * Checks that the DIB header reader reports the same colour table and pixel offset, or a refusal,
 * under each of its two rule sets, TwainLayer and BmpDecoder. Header builds a synthetic
 * little-endian header of a chosen size and bit depth. Read reduces each parse to a Reading of
 * entry count, entry size and row offset, so one table can hold both expected results. A second
 * test checks field values and the fault reported for inputs the reader refuses.
 */
#include "platform/twain/dib_header.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes the low `size` bytes of `value` little-endian, so Put(bytes, 0, 40, 4) stores 40, 0, 0,
// 0.
void Put(Bytes& bytes, std::size_t at, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// An information header of `size` bytes, followed by `room` bytes of colour
// table and pixels.
Bytes Header(std::uint32_t size, int bitCount, std::uint32_t compression = 0, std::uint32_t colorsUsed = 0,
             std::size_t room = 4096) {
    // The buffer is at least InfoHeaderSize long while the fields are written, so the writes up to
    // offset 36 stay in bounds even for a 7-, 12- or 16-byte header.
    Bytes bytes(std::max<std::size_t>(size, InfoHeaderSize) + room);
    Put(bytes, 0, size, 4);
    // The 12-byte core header has 16-bit width and height, so every later field sits at a smaller
    // offset than in the wider layouts.
    if (size == CoreHeaderSize) {
        Put(bytes, 4, 3, 2);
        Put(bytes, 6, 2, 2);
        Put(bytes, 8, 1, 2);
        Put(bytes, 10, static_cast<std::uint32_t>(bitCount), 2);
    } else {
        Put(bytes, 4, 3, 4);
        Put(bytes, 8, 2, 4);
        Put(bytes, 12, 1, 2);
        Put(bytes, 14, static_cast<std::uint32_t>(bitCount), 2);
        // The 16-byte OS/2 header ends before the compression field, so compression and the colour
        // count are left unwritten for it.
        if (size > Os2ShortHeaderSize) {
            Put(bytes, 16, compression, 4);
            Put(bytes, 32, colorsUsed, 4);
        }
    }
    // Trims the buffer to the declared size plus `room`, dropping whatever was written past a
    // short header.
    bytes.resize(size + room);
    return bytes;
}

// With `room` set to 0, this leaves the header one byte shorter than its declared size.
Bytes OneByteShort(Bytes bytes) {
    bytes.pop_back();
    return bytes;
}

// What a reader makes of a header: its colour table, and where the rows begin.
struct Reading {
    std::uint64_t colourEntries;
    std::uint32_t colourEntrySize;
    std::uint64_t rowsAt;
    bool operator==(const Reading&) const = default;
};

std::optional<Reading> Read(const Bytes& bytes, DibRules rules) {
    const std::optional<DibHeader> header = ReadDibHeader(bytes.data(), bytes.size(), rules);
    if (!header) return std::nullopt;
    // PixelRowsAt folds in any colour table and bit masks, so 8 bits with no colour count gives 40
    // + 256 × 4 = 1064.
    return Reading{header->colourEntries, header->colourEntrySize, header->PixelRowsAt()};
}

struct RulesCase {
    const char* name;
    Bytes header;
    std::optional<Reading> layer;
    std::optional<Reading> decoder;
};

TEST(DibHeader, TheLayersRulesAndTheDecodersSideBySide) {
    // Compression 3 after a 40-byte header adds 12 bytes of masks under both rule sets, giving 52.
    // For compression 6, only BmpDecoder adds 16 bytes, giving 56.
    const RulesCase cases[] = {
        {"8 bits, no colour count", Header(40, 8), Reading{256, 4, 40 + 1024}, Reading{256, 4, 40 + 1024}},
        {"4 bits, 3 colours", Header(40, 4, 0, 3), Reading{3, 4, 52}, Reading{3, 4, 52}},
        {"24 bits with a colour count", Header(40, 24, 0, 2), Reading{2, 4, 48}, Reading{2, 4, 48}},
        {"32 bits", Header(40, 32), Reading{0, 4, 40}, Reading{0, 4, 40}},
        {"a colour count above 256", Header(40, 8, 0, 300), Reading{0, 4, 40}, Reading{300, 4, 40 + 1200}},
        {"core header, 8 bits", Header(12, 8), Reading{256, 4, 12 + 1024}, Reading{256, 3, 12 + 768}},
        {"core header, 2 bits", Header(12, 2), Reading{4, 4, 12 + 16}, Reading{4, 3, 12 + 12}},
        {"core header, 24 bits", Header(12, 24), Reading{0, 4, 12}, Reading{0, 3, 12}},
        {"bit fields after a 40-byte header", Header(40, 16, 3), Reading{0, 4, 52}, Reading{0, 4, 52}},
        {"alpha bit fields after a 40-byte header", Header(40, 32, 6), Reading{0, 4, 40}, Reading{0, 4, 56}},
        {"bit fields inside a 108-byte header", Header(108, 16, 3), Reading{0, 4, 108}, Reading{0, 4, 108}},
        {"the 16-byte OS/2 header", Header(16, 8), std::nullopt, Reading{256, 4, 16 + 1024}},
        {"a 44-byte header", Header(44, 24), Reading{0, 4, 44}, std::nullopt},
        {"nothing past the header", Header(40, 24, 0, 0, 0), Reading{0, 4, 40}, Reading{0, 4, 40}},
    };
    for (const RulesCase& c : cases) {
        EXPECT_EQ(Read(c.header, DibRules::TwainLayer), c.layer) << c.name;
        EXPECT_EQ(Read(c.header, DibRules::BmpDecoder), c.decoder) << c.name;
    }
}

TEST(DibHeader, FieldsAndFaults) {
    Bytes core = Header(12, 1);
    const std::optional<DibHeader> header = ReadDibHeader(core.data(), core.size(), DibRules::BmpDecoder);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->width, 3);
    EXPECT_EQ(header->height, 2);
    EXPECT_EQ(header->bitCount, 1);

    const struct {
        const char* name;
        Bytes bytes;
        DibHeaderFault fault;
    } refused[] = {
        {"three bytes", Bytes{40, 0, 0}, DibHeaderFault::Truncated},
        {"a header one byte short", OneByteShort(Header(40, 24, 0, 0, 0)), DibHeaderFault::Truncated},
        {"a header of 7 bytes", Header(7, 24), DibHeaderFault::UnknownSize},
    };
    for (const auto& c : refused) {
        for (DibRules rules : {DibRules::TwainLayer, DibRules::BmpDecoder}) {
            // Starts from a value-initialised fault, so each case also checks that the reader sets
            // the fault it expects.
            DibHeaderFault fault{};
            EXPECT_FALSE(ReadDibHeader(c.bytes.data(), c.bytes.size(), rules, &fault)) << c.name;
            EXPECT_EQ(fault, c.fault) << c.name;
        }
    }
    // A null buffer of length zero must be refused, not read.
    EXPECT_FALSE(ReadDibHeader(nullptr, 0, DibRules::TwainLayer));
}

}  // namespace
}  // namespace quorvane

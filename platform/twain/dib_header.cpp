/*
 * Parses the information header at the start of a packed DIB under one of two rule sets and writes
 * the headers of new DIBs and BMP files. ReadDibHeader checks the header size first, then reads
 * only fields lying inside that size. It then derives the mask bytes and the colour-table length,
 * from which DibHeader locates the colour table and the pixel rows. Both writers zero their header
 * first, so unnamed fields are 0.
 */
#include "platform/twain/dib_header.h"

#include <cstring>

#include "platform/little_endian.h"

namespace quorvane {
namespace {

constexpr std::uint64_t MaxLayerColours = 256;

bool Known(std::uint32_t headerSize, DibRules rules) {
    // The TWAIN rules accept any size of 40 or more, including sizes the decoder rules do not
    // list.
    if (rules == DibRules::TwainLayer) return headerSize == CoreHeaderSize || headerSize >= InfoHeaderSize;
    switch (headerSize) {
        case CoreHeaderSize:
        case Os2ShortHeaderSize:
        case InfoHeaderSize:
        case 52:
        case 56:
        case Os2HeaderSize:
        case 108:
        case 124: return true;
        default: return false;
    }
}

std::uint64_t LayerColourEntries(const DibHeader& header) {
    std::uint64_t count = header.colorsUsed;
    if (header.size == CoreHeaderSize) {
        // A core header ignores colorsUsed: 8 bits gives 256 entries, 24 bits gives none.
        count = header.bitCount <= 8 ? std::uint64_t{1} << header.bitCount : 0;
    } else if (count == 0 && (header.bitCount == 1 || header.bitCount == 4 || header.bitCount == 8)) {
        count = std::uint64_t{1} << header.bitCount;
    }
    // Example: colorsUsed of 1000 counts as no table at all.
    return count > MaxLayerColours ? 0 : count;
}

std::uint64_t DecoderColourEntries(const DibHeader& header) {
    // Example: 4 bits with colorsUsed 0 gives 16. A core header at 8 bits gives 256 whatever
    // colorsUsed holds, and 24 bits gives colorsUsed.
    if (header.bitCount > 8 || (header.colorsUsed != 0 && header.size != CoreHeaderSize)) return header.colorsUsed;
    return std::uint64_t{1} << header.bitCount;
}

std::uint32_t MaskBytes(const DibHeader& header, DibRules rules) {
    // Only a header of exactly 40 bytes is followed by masks; longer headers carry them inside.
    if (header.size != InfoHeaderSize) return 0;
    if (header.compression == BitFieldsCompression) return 12;
    if (header.compression == AlphaBitFieldsCompression && rules == DibRules::BmpDecoder) return 16;
    return 0;
}

}  // namespace

std::optional<DibHeader> ReadDibHeader(const std::uint8_t* data, std::size_t size, DibRules rules,
                                       DibHeaderFault* fault) {
    const auto refuse = [fault](DibHeaderFault why) -> std::optional<DibHeader> {
        if (fault != nullptr) *fault = why;
        return std::nullopt;
    };
    // At least the 4-byte biSize is needed before anything can be judged.
    if (data == nullptr || size < 4) return refuse(DibHeaderFault::Truncated);
    DibHeader header;
    header.size = ReadLittle32(data);
    if (!Known(header.size, rules)) return refuse(DibHeaderFault::UnknownSize);
    // Past this check every field read lies within the header's own size: offsets up to 12 for the
    // core header, 16 for the 16-byte one, 36 for the rest.
    if (header.size > size) return refuse(DibHeaderFault::Truncated);
    if (header.size == CoreHeaderSize) {
        header.width = ReadLittle16(data + 4);
        header.height = ReadLittle16(data + 6);
        header.bitCount = ReadLittle16(data + 10);
    } else {
        header.width = static_cast<std::int32_t>(ReadLittle32(data + 4));
        header.height = static_cast<std::int32_t>(ReadLittle32(data + 8));
        header.bitCount = ReadLittle16(data + 14);
        if (header.size >= InfoHeaderSize) {
            header.compression = ReadLittle32(data + 16);
            header.sizeImage = ReadLittle32(data + 20);
            header.colorsUsed = ReadLittle32(data + 32);
        }
    }
    header.maskBytes = MaskBytes(header, rules);
    const bool layer = rules == DibRules::TwainLayer;
    header.colourEntries = layer ? LayerColourEntries(header) : DecoderColourEntries(header);
    // Under the TWAIN rules even core-header entries take four bytes.
    header.colourEntrySize = header.size == CoreHeaderSize && !layer ? 3 : 4;
    return header;
}

void WriteInfoHeader(std::uint8_t* at, std::int32_t width, std::int32_t height, int bitCount, std::uint32_t sizeImage,
                     std::uint32_t colorsUsed) {
    // Zeroing leaves compression at 0 (uncompressed) and the resolution and important-colour
    // fields at 0.
    std::memset(at, 0, InfoHeaderSize);
    WriteLittle32(at, InfoHeaderSize);
    WriteLittle32(at + 4, static_cast<std::uint32_t>(width));
    WriteLittle32(at + 8, static_cast<std::uint32_t>(height));
    // One colour plane.
    WriteLittle16(at + 12, 1);
    WriteLittle16(at + 14, static_cast<std::uint32_t>(bitCount));
    WriteLittle32(at + 20, sizeImage);
    WriteLittle32(at + 32, colorsUsed);
}

// The reserved words at offsets 6 and 8 stay 0 from the memset.
void WriteBmpFileHeader(std::uint8_t* at, std::uint32_t fileSize, std::uint32_t pixelOffset) {
    std::memset(at, 0, BmpFileHeaderSize);
    at[0] = 'B';
    at[1] = 'M';
    WriteLittle32(at + 2, fileSize);
    WriteLittle32(at + 10, pixelOffset);
}

}  // namespace quorvane

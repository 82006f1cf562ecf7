// The headers of device-independent bitmaps (DIBs) and of BMP files: the
// one reader of a DIB's information header, and the writers of the headers
// our own DIBs and BMP files start with.
//
// A packed DIB holds its information header (its first field, biSize, gives
// its length), the bit-field masks where the header leaves them out, the
// colour table, then the pixel rows. Writers of DIBs disagree on how long
// the colour table is, so a reader follows one of two sets of rules:
//
// * TwainLayer, the TWAIN layer's rules for the images sources hand over:
//   the 12-byte core header or an information header of 40 bytes or more.
//   The colour table has biClrUsed entries, else 2^biBitCount for 1, 4 and
//   8 bits and none for deeper pixels; a count above 256 counts as none. A
//   core header counts 2^bcBitCount entries (none above 256) and still takes
//   four bytes an entry. Three masks follow a 40-byte header only with
//   BI_BITFIELDS.
// * BmpDecoder, the BMP decoder's rules for files and the clipboard: the
//   standard header sizes (12, 16, 40, 52, 56, 64, 108 and 124 bytes). Up
//   to 8 bits a pixel the table has 2^bits entries when a core or 16-byte
//   header or a biClrUsed of 0 says nothing else, else biClrUsed; deeper
//   pixels have biClrUsed entries. A core header's entries take three bytes,
//   the others' four. The count is not limited: refusing a table above 256
//   entries is the decoder's. Three masks follow a 40-byte header with
//   BI_BITFIELDS, four with BI_ALPHABITFIELDS.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quorvane {

inline constexpr std::uint32_t CoreHeaderSize = 12;
inline constexpr std::uint32_t Os2ShortHeaderSize = 16;
inline constexpr std::uint32_t InfoHeaderSize = 40;
inline constexpr std::uint32_t Os2HeaderSize = 64;

inline constexpr std::uint32_t Uncompressed = 0;
inline constexpr std::uint32_t BitFieldsCompression = 3;
inline constexpr std::uint32_t AlphaBitFieldsCompression = 6;

enum class DibRules { TwainLayer, BmpDecoder };

struct DibHeader {
    std::uint32_t size = 0;  // biSize
    std::int32_t width = 0;
    std::int32_t height = 0;
    int bitCount = 0;
    std::uint32_t compression = Uncompressed;
    std::uint32_t sizeImage = 0;
    std::uint32_t colorsUsed = 0;
    std::uint32_t maskBytes = 0;      // the masks after the header
    std::uint64_t colourEntries = 0;  // by the rules read with
    std::uint32_t colourEntrySize = 4;

    std::uint64_t ColourTableAt() const { return std::uint64_t{size} + maskBytes; }
    // Where the pixel rows begin, from the start of the DIB.
    std::uint64_t PixelRowsAt() const { return ColourTableAt() + colourEntries * colourEntrySize; }
};

// Why a header could not be read: the DIB is shorter than the header it
// claims, or the header has a size the rules do not know.
enum class DibHeaderFault { Truncated, UnknownSize };

// The information header at the start of a DIB of `size` bytes, or nothing
// (and, when `fault` is given, why). Nothing past the header is checked.
std::optional<DibHeader> ReadDibHeader(const std::uint8_t* data, std::size_t size, DibRules rules,
                                       DibHeaderFault* fault = nullptr);

// Writes the 40-byte information header of an uncompressed DIB with one
// plane; the fields not named are 0.
void WriteInfoHeader(std::uint8_t* at, std::int32_t width, std::int32_t height, int bitCount, std::uint32_t sizeImage,
                     std::uint32_t colorsUsed);

// A BMP file is a 14-byte file header followed by a DIB: "BM", the file's
// size, two reserved words of 0, and where the pixel rows begin in the file.
inline constexpr std::size_t BmpFileHeaderSize = 14;
void WriteBmpFileHeader(std::uint8_t* at, std::uint32_t fileSize, std::uint32_t pixelOffset);

}  // namespace quorvane

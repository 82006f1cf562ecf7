/*
 * Tests the BMP decoder and the file reader and writer. Each test assembles BMP and DIB byte
 * streams from a DibLayout description and compares what DecodeBmp, DecodeDib and ReadBmpFile
 * return with a top-down picture of expected colours. DibBytes writes the information header,
 * masks, colour table, padded rows and compressed stream in that order. BmpBytes puts the 14-byte
 * file header in front and by default points its pixel offset just past the colour table, which
 * PackedPixelOffset finds by assembling the layout without pixels. Good cases run through both
 * decoders, and bad cases must throw Error with a given text; the file tests cover the header
 * WriteBmpFile produces, read errors, a save that fails part-way and a comparison with
 * ImageMagick's convert.
 */
#include "platform/bmp.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/error.h"
#include "support/pnm.h"
#include "support/temp_files.h"

// The cases below name only the fields they set; the others keep their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace quorvane {
namespace {

using testing::Bytes;
using testing::ReadBytes;
using testing::ReadPnm;
using testing::WriteBytes;
using Picture = std::vector<std::vector<TColor>>;  // rows from the top

constexpr TColor Black = RGB(0, 0, 0);
constexpr TColor Red = RGB(255, 0, 0);
constexpr TColor Green = RGB(0, 255, 0);
constexpr TColor Blue = RGB(0, 0, 255);
constexpr TColor Gray = RGB(128, 128, 128);
constexpr TColor Teal = RGB(0, 128, 128);

// What a test file holds; BmpBytes and DibBytes assemble it.
struct DibLayout {
    // A size of 12 selects the OS/2 core layout, with 16-bit dimensions, 3-byte palette entries
    // and no compression or colour-count fields. Any other size writes the 40-byte fields and then
    // zero-fills or cuts them to this size, so 16 keeps only size, dimensions, planes and bit
    // count.
    std::uint32_t headerSize = 40;
    std::int32_t width = 1;
    // Positive for bottom-up rows, negative for top-down rows.
    std::int32_t height = 1;
    std::uint16_t bitCount = 24;
    std::uint32_t compression = 0;
    std::vector<std::uint32_t> masks;  // inside a header of 52 bytes or more, else after it
    std::vector<TColor> palette;
    std::optional<std::uint32_t> colorsUsed;  // written as palette.size() when absent
    // The padding reaches the next multiple of 4 counted from the start of the DIB, which equals
    // row padding only while the rows start on a 4-byte boundary.
    std::vector<Bytes> rows;                  // in file order, each padded here to 4 bytes
    Bytes stream;                             // compressed pixels
    // When absent, the offset is 14 plus the size of the headers, masks and palette.
    std::optional<std::uint32_t> fileOffset;  // the file header's pixel offset
};

// Appends the low `size` bytes of value, least significant first. A negative width or height, once
// cast to uint32, keeps its two's-complement low bytes.
void Put(Bytes& bytes, std::uint32_t value, int size) {
    for (int i = 0; i < size; ++i) bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

Bytes DibBytes(const DibLayout& layout) {
    Bytes bytes;
    Put(bytes, layout.headerSize, 4);
    if (layout.headerSize == 12) {
        Put(bytes, static_cast<std::uint32_t>(layout.width), 2);
        Put(bytes, static_cast<std::uint32_t>(layout.height), 2);
        Put(bytes, 1, 2);
        Put(bytes, layout.bitCount, 2);
    } else {
        Put(bytes, static_cast<std::uint32_t>(layout.width), 4);
        Put(bytes, static_cast<std::uint32_t>(layout.height), 4);
        Put(bytes, 1, 2);
        Put(bytes, layout.bitCount, 2);
        Put(bytes, layout.compression, 4);
        Put(bytes, 0, 4);  // image size
        Put(bytes, 2835, 4);
        Put(bytes, 2835, 4);
        Put(bytes, layout.colorsUsed.value_or(static_cast<std::uint32_t>(layout.palette.size())), 4);
        Put(bytes, 0, 4);
        // Headers of 52 bytes and up carry the masks at offset 40, inside the header.
        if (layout.headerSize >= 52)
            for (std::uint32_t mask : layout.masks) Put(bytes, mask, 4);
        // Zero-fills up to the larger header sizes, or cuts the 40 written bytes down to the
        // 16-byte OS/2 2.x header.
        bytes.resize(layout.headerSize, 0);
    }
    // Smaller headers are followed directly by the masks, as with bit fields after a 40-byte
    // header.
    if (layout.headerSize < 52)
        for (std::uint32_t mask : layout.masks) Put(bytes, mask, 4);
    // Each entry is the bytes at bits 16, 8 and 0 of the colour, followed by a zero fourth byte
    // except under the core header.
    for (TColor colour : layout.palette) {
        bytes.push_back(static_cast<std::uint8_t>(colour >> 16));
        bytes.push_back(static_cast<std::uint8_t>(colour >> 8));
        bytes.push_back(static_cast<std::uint8_t>(colour));
        if (layout.headerSize != 12) bytes.push_back(0);
    }
    for (const Bytes& row : layout.rows) {
        bytes.insert(bytes.end(), row.begin(), row.end());
        // For example, a 9-byte row after a 40-byte header ends at 49 and is padded to 52.
        bytes.resize((bytes.size() + 3) & ~std::size_t{3}, 0);
    }
    bytes.insert(bytes.end(), layout.stream.begin(), layout.stream.end());
    return bytes;
}

// The offset of the first pixel byte inside the DIB, that is, everything DibBytes writes before
// the rows and stream. For a 40-byte header with a two-colour palette this is 40 + 2 * 4 = 48.
std::size_t PackedPixelOffset(const DibLayout& layout) {
    DibLayout headersOnly = layout;
    headersOnly.rows.clear();
    headersOnly.stream.clear();
    return DibBytes(headersOnly).size();
}

// The size field counts the 14-byte file header plus the whole DIB.
Bytes BmpBytes(const DibLayout& layout) {
    const Bytes dib = DibBytes(layout);
    Bytes bytes = {'B', 'M'};
    Put(bytes, static_cast<std::uint32_t>(14 + dib.size()), 4);
    Put(bytes, 0, 4);
    Put(bytes, layout.fileOffset.value_or(static_cast<std::uint32_t>(14 + PackedPixelOffset(layout))), 4);
    bytes.insert(bytes.end(), dib.begin(), dib.end());
    return bytes;
}

// Rows run from the top, so the expected pictures read the way the image looks.
Picture PictureOf(const Bitmap& image) {
    Picture picture(image.Height(), std::vector<TColor>(image.Width()));
    for (int y = 0; y < image.Height(); ++y)
        for (int x = 0; x < image.Width(); ++x) picture[y][x] = image.Pixel(x, y);
    return picture;
}

// Checks the bytes between the last 3-byte pixel and the stride in every row: the decoded image
// must zero them even when the file's padding was not zero.
bool PaddingIsZero(const Bitmap& image) {
    for (int y = 0; y < image.Height(); ++y)
        for (std::size_t i = image.Width() * 3u; i < image.Stride(); ++i)
            if (image.ScanLine(y)[i] != 0) return false;
    return true;
}

struct GoodCase {
    const char* name;
    DibLayout layout;
    Picture expected;
    // The two cases that set this to false have a palette shorter than 2^bits under a header
    // without a colours-used field, so the DIB alone cannot say where the rows begin.
    bool alsoPacked = true;  // reads the same as a packed DIB, without the file header
};

// `width` x `height` 8-bit rows (bottom-up, as in the file) of indices
// (x + y) % colours, and the picture they show through `palette`.
std::pair<std::vector<Bytes>, Picture> IndexPattern(int width, int height, const std::vector<TColor>& palette) {
    // The rows are bottom-up: file row height - 1 - y holds picture row y.
    std::vector<Bytes> rows(height, Bytes(width));
    Picture picture(height, std::vector<TColor>(width));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            const int index = (x + y) % static_cast<int>(palette.size());
            rows[height - 1 - y][x] = static_cast<std::uint8_t>(index);
            picture[y][x] = palette[index];
        }
    return {rows, picture};
}

// In the RLE8 case the bottom row takes a run of two index 1, then an absolute run 2, 3, 1 padded
// with a zero to an even length, then end of line. The delta (1, 1) skips the middle row and moves
// to x = 1 of the top row, where a run of two index 2 follows. End of bitmap leaves every
// untouched pixel at colour 0, Gray.
const std::vector<GoodCase>& GoodCases() {
    // Bit-field channels narrower than 8 bits repeat their top bits into the low ones: 5-bit 16
    // gives 16 << 3 | 16 >> 2 = 132, 6-bit 32 gives 128 | 2 = 130, and 4-bit 10 gives 170. The
    // 10-bit fields keep only their top 8 bits, so 512 gives 128.
    static const std::vector<GoodCase> cases = {
        {"1-bit rows spanning two bytes",
         {.width = 10, .height = 2, .bitCount = 1, .palette = {Red, Blue}, .rows = {{0xAA, 0x80}, {0xFF, 0x40}}},
         {{Blue, Blue, Blue, Blue, Blue, Blue, Blue, Blue, Red, Blue},
          {Blue, Red, Blue, Red, Blue, Red, Blue, Red, Blue, Red}}},
        {"4-bit with a short palette, indices past it black",
         {.width = 5, .height = 1, .bitCount = 4, .palette = {Red, Green, Blue}, .rows = {{0x01, 0x25, 0xF0}}},
         {{Red, Green, Blue, Black, Black}}},
        {"8-bit with a short palette, indices past it black",
         {.width = 3, .height = 2, .bitCount = 8, .palette = {Red, Green}, .rows = {{0, 1, 200}, {1, 1, 0}}},
         {{Green, Green, Red}, {Red, Green, Black}}},
        {"8-bit with colours used 0 reads 256 entries",
         {.width = 2,
          .height = 1,
          .bitCount = 8,
          .palette =
              [] {
                  // All 256 entries are written while colorsUsed is written as 0, so Teal at index
                  // 255 is reached only when 0 is read as 256 entries.
                  std::vector<TColor> palette(256, Gray);
                  palette[255] = Teal;
                  return palette;
              }(),
          .colorsUsed = 0,
          .rows = {{255, 3}}},
         {{Teal, Gray}}},
        {"RLE8 with runs, an absolute run, end of line, delta and end of bitmap; skipped pixels take colour 0",
         {.width = 5,
          .height = 3,
          .bitCount = 8,
          .compression = 1,
          .palette = {Gray, Red, Green, Blue},
          .stream = {2, 1, 0, 3, 2, 3, 1, 0, 0, 0, 0, 2, 1, 1, 2, 2, 0, 1}},
         {{Gray, Green, Green, Gray, Gray}, {Gray, Gray, Gray, Gray, Gray}, {Red, Red, Green, Blue, Red}}},
        {"RLE4 with alternating runs and odd absolute runs",
         {.width = 6,
          .height = 2,
          .bitCount = 4,
          .compression = 2,
          .palette = {Gray, Red, Green, Blue},
          .stream = {5, 0x12, 0, 0, 0, 5, 0x31, 0x23, 0x10, 0, 1, 0x20, 0, 1}},
         {{Blue, Red, Green, Blue, Red, Green}, {Red, Green, Red, Green, Red, Gray}}},
        {"16-bit 555 by default",
         {.width = 3, .height = 1, .bitCount = 16, .rows = {{0x00, 0x7C, 0x00, 0x02, 0x01, 0x00}}},
         {{Red, RGB(0, 132, 0), RGB(0, 0, 8)}}},
        {"16-bit 565 bit fields after a 40-byte header",
         {.width = 4,
          .height = 1,
          .bitCount = 16,
          .compression = 3,
          .masks = {0xF800, 0x07E0, 0x001F},
          .rows = {{0x00, 0xF8, 0xE0, 0x07, 0x20, 0x00, 0x10, 0x84}}},
         {{Red, Green, RGB(0, 4, 0), RGB(132, 130, 132)}}},
        {"16-bit 565 bit fields inside a 52-byte header",
         {.headerSize = 52,
          .width = 1,
          .height = 1,
          .bitCount = 16,
          .compression = 3,
          .masks = {0xF800, 0x07E0, 0x001F},
          .rows = {{0x10, 0x84}}},
         {{RGB(132, 130, 132)}}},
        {"16-bit 444 bit fields inside a V4 header",
         {.headerSize = 108,
          .width = 2,
          .height = 1,
          .bitCount = 16,
          .compression = 3,
          .masks = {0x0F00, 0x00F0, 0x000F},
          .rows = {{0x0A, 0x0F, 0x50, 0x00}}},
         {{RGB(255, 0, 170), RGB(0, 85, 0)}}},
        {"16-bit with an empty blue mask",
         {.width = 1,
          .height = 1,
          .bitCount = 16,
          .compression = 3,
          .masks = {0x7C00, 0x03E0, 0},
          .rows = {{0xFF, 0x7F}}},
         {{RGB(255, 255, 0)}}},
        {"24-bit bottom-up with junk in the row padding",
         {.width = 3,
          .height = 2,
          .bitCount = 24,
          .rows = {{1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE}, {0, 0, 255, 0, 255, 0, 255, 0, 0, 0xEE, 0xEE, 0xEE}}},
         {{Red, Green, Blue}, {RGB(3, 2, 1), RGB(6, 5, 4), RGB(9, 8, 7)}}},
        {"24-bit top-down",
         {.width = 1, .height = -2, .bitCount = 24, .rows = {{0, 0, 255}, {255, 0, 0}}},
         {{Red}, {Blue}}},
        {"32-bit BGRX ignores the fourth byte",
         {.width = 2, .height = 1, .bitCount = 32, .rows = {{1, 2, 3, 0xFF, 128, 128, 0, 0x7F}}},
         {{RGB(3, 2, 1), Teal}}},
        {"32-bit 10-10-10 bit fields keep the top 8 bits",
         {.width = 1,
          .height = 1,
          .bitCount = 32,
          .compression = 3,
          .masks = {0x3FF00000, 0x000FFC00, 0x000003FF},
          .rows = {{0x01, 0x00, 0xF8, 0x3F}}},
         {{RGB(255, 128, 0)}}},
        {"32-bit bit fields with red in the low byte, 56-byte header",
         {.headerSize = 56,
          .width = 2,
          .height = 1,
          .bitCount = 32,
          .compression = 3,
          .masks = {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
          .rows = {{10, 20, 30, 40, 255, 0, 0, 0}}},
         {{RGB(10, 20, 30), Red}}},
        {"32-bit alpha bit fields after a 40-byte header",
         {.width = 1,
          .height = 1,
          .bitCount = 32,
          .compression = 6,
          .masks = {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
          .rows = {{1, 2, 3, 4}}},
         {{RGB(3, 2, 1)}}},
        {"OS/2 core header with a 3-byte palette of 2^bits entries",
         {.headerSize = 12,
          .width = 3,
          .height = 1,
          .bitCount = 4,
          .palette = {Red, Green, Blue, Gray, Gray, Gray, Gray, Gray, Gray, Gray, Gray, Gray, Gray, Gray, Gray, Teal},
          .rows = {{0x12, 0xF0}}},
         {{Green, Blue, Teal}}},
        [] {
            // Four 3-byte entries are written instead of the 256 that an 8-bit core header
            // implies, and BmpBytes points the offset at the rows right after them.
            const std::vector<TColor> palette = {Red, Green, Blue, Gray};
            const auto [rows, picture] = IndexPattern(32, 24, palette);
            return GoodCase{
                "OS/2 core header with a palette cut to the colours used, the rows right after it",
                {.headerSize = 12, .width = 32, .height = 24, .bitCount = 8, .palette = palette, .rows = rows},
                picture,
                false};
        }(),
        [] {
            // A 16-byte header ends before the colours-used field, so only the file's pixel offset
            // shows that the table holds six entries.
            const std::vector<TColor> palette = {Black, Red, Green, Blue, Black, Teal};
            const auto [rows, picture] = IndexPattern(40, 30, palette);
            return GoodCase{
                "OS/2 2.x 16-byte header with a short palette",
                {.headerSize = 16, .width = 40, .height = 30, .bitCount = 8, .palette = palette, .rows = rows},
                picture,
                false};
        }(),
        {"OS/2 2.x 16-byte header, 24-bit",
         {.headerSize = 16, .width = 9, .height = 2, .bitCount = 24, .rows = {Bytes(27, 0), {1,  2,  3,  4,  5,  6,  7,
                                                                                             8,  9,  10, 11, 12, 13, 14,
                                                                                             15, 16, 17, 18, 19, 20, 21,
                                                                                             22, 23, 24, 25, 26, 27}}},
         {{RGB(3, 2, 1), RGB(6, 5, 4), RGB(9, 8, 7), RGB(12, 11, 10), RGB(15, 14, 13), RGB(18, 17, 16), RGB(21, 20, 19),
           RGB(24, 23, 22), RGB(27, 26, 25)},
          std::vector<TColor>(9, Black)}},
        {"OS/2 2.x 64-byte header",
         {.headerSize = 64, .width = 2, .height = 1, .bitCount = 8, .palette = {Red, Green}, .rows = {{1, 0}}},
         {{Green, Red}}},
        {"V5 header, 8-bit top-down",
         {.headerSize = 124,
          .width = 2,
          .height = -2,
          .bitCount = 8,
          .palette = {Red, Green, Blue},
          .rows = {{0, 1}, {2, 2}}},
         {{Red, Green}, {Blue, Blue}}},
        {"V5 header, 32-bit without bit fields ignores the masks",
         {.headerSize = 124,
          .width = 1,
          .height = 1,
          .bitCount = 32,
          .masks = {0xFF, 0xFF00, 0xFF0000},
          .rows = {{255, 0, 0, 0}}},
         {{Blue}}},
        {"pixel offset 0 falls back to the packed layout",
         {.width = 1, .height = 1, .bitCount = 8, .palette = {Red, Green}, .rows = {{1}}, .fileOffset = 0},
         {{Green}}},
        {"pixel offset inside the colour table falls back to the packed layout",
         {.width = 1, .height = 1, .bitCount = 8, .palette = {Red, Green}, .rows = {{1}}, .fileOffset = 54},
         {{Green}}},
    };
    return cases;
}

// Each good case is read as a file and, unless alsoPacked is false, as the bare DIB that DecodeDib
// takes. Both must give the expected picture, and the file result must also have zero padding.
TEST(BmpDecode, EveryVariantGivesTheExpectedPixels) {
    for (const GoodCase& good : GoodCases()) {
        SCOPED_TRACE(good.name);
        const Bytes file = BmpBytes(good.layout);
        const Bitmap image = DecodeBmp(file.data(), file.size());
        EXPECT_EQ(PictureOf(image), good.expected);
        EXPECT_TRUE(PaddingIsZero(image));
        // The same DIB without the file header, as the clipboard holds it.
        const Bytes dib = DibBytes(good.layout);
        if (good.alsoPacked) {
            EXPECT_EQ(PictureOf(DecodeDib(dib.data(), dib.size())), good.expected);
        }
    }
}

// DecodeDib's third argument is a pixel offset counted from the start of the DIB. The headers and
// palette end at 48 and the row sits 6 bytes later, at 54; without the offset the decoder reads
// the zeros at 48, index 0, which is Red. The file form puts the same offset plus 14 in its
// header.
TEST(BmpDecode, HonoursAPixelOffsetPastTheHeaders) {
    DibLayout layout{.width = 1, .height = 1, .bitCount = 8, .palette = {Red, Green}};
    Bytes dib = DibBytes(layout);
    const std::size_t offset = dib.size() + 6;
    dib.resize(offset, 0);
    dib.insert(dib.end(), {1, 0, 0, 0});
    EXPECT_EQ(PictureOf(DecodeDib(dib.data(), dib.size(), offset)), (Picture{{Green}}));
    EXPECT_EQ(PictureOf(DecodeDib(dib.data(), dib.size())), (Picture{{Red}}));

    layout.fileOffset = static_cast<std::uint32_t>(14 + offset);
    Bytes file = BmpBytes(layout);
    file.resize(14 + offset, 0);
    file.insert(file.end(), {1, 0, 0, 0});
    EXPECT_EQ(PictureOf(DecodeBmp(file.data(), file.size())), (Picture{{Green}}));
}

// A 3-byte row pads to 4 bytes, so dropping the final byte removes only the padding of the last
// file row, the top one.
TEST(BmpDecode, LastRowMayLackItsPadding) {
    const Bytes file = BmpBytes({.width = 1, .height = 2, .bitCount = 24, .rows = {{0, 0, 255}, {255, 0, 0}}});
    const Bytes cut(file.begin(), file.end() - 1);
    EXPECT_EQ(PictureOf(DecodeBmp(cut.data(), cut.size())), (Picture{{Blue}, {Red}}));
}

// 601 pixels make 1803-byte rows padded to 1804. Each pixel's bytes are blue = x, green = file row
// and red = x / 3, so image row y, stored as file row 6 - y, reads RGB(x / 3, 6 - y, x % 256).
TEST(BmpDecode, LargeBottomUpRowsArriveInOrder) {
    constexpr int width = 601;
    constexpr int height = 7;
    DibLayout layout{.width = width, .height = height, .bitCount = 24};
    for (int fileRow = 0; fileRow < height; ++fileRow) {
        Bytes row;
        for (int x = 0; x < width; ++x)
            row.insert(row.end(), {std::uint8_t(x), std::uint8_t(fileRow), std::uint8_t(x / 3)});
        layout.rows.push_back(row);
    }
    const Bytes file = BmpBytes(layout);
    const Bitmap image = DecodeBmp(file.data(), file.size());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; x += 97)
            ASSERT_EQ(image.Pixel(x, y), RGB(x / 3, height - 1 - y, x % 256)) << x << "," << y;
    EXPECT_TRUE(PaddingIsZero(image));
}

struct BadCase {
    const char* name;
    Bytes file;
    const char* message;     // a part of the error text
    bool damagedDib = true;  // false when only the file header is wrong
};

// Cut and WithByte take the bytes by value and return the changed copy, so one base file can serve
// many cases.
Bytes Cut(Bytes bytes, std::size_t size) {
    bytes.resize(size);
    return bytes;
}

Bytes WithByte(Bytes bytes, std::size_t at, std::uint8_t value) {
    bytes[at] = value;
    return bytes;
}

// Two 3-pixel rows of 9 bytes, each padded to 12: a 78-byte file whose pixels start at offset 54.
const DibLayout Plain24{.width = 3, .height = 2, .bitCount = 24, .rows = {Bytes(9, 1), Bytes(9, 2)}};

// A two-colour RLE8 layout whose whole pixel data is `stream`; the bad RLE cases vary only the
// size and the codes.
DibLayout Rle8(std::int32_t width, std::int32_t height, Bytes stream) {
    return {.width = width,
            .height = height,
            .bitCount = 8,
            .compression = 1,
            .palette = {Red, Green},
            .stream = std::move(stream)};
}

// Each RLE stream breaks one limit. Runs of 3 and 2 reach 5 pixels in a 4-pixel row; {0, 0} moves
// to a second row that a one-row image lacks; the deltas (5, 0) and (0, 3) leave a 4 x 2 image;
// and {0, 8, 1, 1} promises eight absolute pixels with only two bytes left.
std::vector<BadCase> BadCases() {
    // Cutting at 14 + 20 leaves half of the 40-byte header. Byte 14 is the low byte of the header
    // size, so writing 7 there makes the header size 7.
    const Bytes plain = BmpBytes(Plain24);
    // Under the 64-byte OS/2 header, compressions 3 and 4 are rejected as unsupported
    // compressions, while compression 4 under the 40-byte header names an embedded JPEG.
    return {
        {"empty file", {}, "truncated"},
        {"truncated file header", Cut(plain, 10), "truncated"},
        {"truncated information header", Cut(plain, 14 + 20), "truncated"},
        {"no signature", WithByte(plain, 0, 'X'), "\"BM\"", false},
        {"bad header size", WithByte(plain, 14, 7), "bad header size 7"},
        {"truncated pixels", Cut(plain, plain.size() - 4), "truncated"},
        {"offset past the end", BmpBytes({.width = 1, .height = 1, .rows = {{1, 2, 3}}, .fileOffset = 100000}),
         "past the end", false},
        {"more than 256 colours", BmpBytes({.bitCount = 8, .palette = {Red}, .colorsUsed = 300, .rows = {{0}}}),
         "300 entries"},
        {"colour table past the end", BmpBytes({.bitCount = 8, .palette = {Red}, .colorsUsed = 200, .rows = {{0}}}),
         "colour table"},
        {"masks past the end",
         Cut(BmpBytes({.bitCount = 16, .compression = 3, .masks = {0xF800, 0x07E0, 0x001F}}), 14 + 40 + 6),
         "bit-field masks"},
        {"width times height too large", BmpBytes({.width = 0x7FFFFFFF, .height = 0x7FFFFFFF, .bitCount = 24}),
         "too large"},
        {"zero width", BmpBytes({.width = 0, .height = 1, .rows = {{1, 2, 3}}}), "width 0"},
        {"negative width", BmpBytes({.width = -4, .height = 1, .rows = {{1, 2, 3}}}), "width -4"},
        {"zero height", BmpBytes({.width = 1, .height = 0, .rows = {{1, 2, 3}}}), "height 0"},
        {"an embedded JPEG", BmpBytes({.bitCount = 0, .compression = 4, .stream = {0xFF, 0xD8, 0xFF, 0xD9}}),
         "BMP files with an embedded JPEG or PNG picture are not supported"},
        {"an embedded PNG", BmpBytes({.bitCount = 0, .compression = 5, .stream = {0x89, 'P', 'N', 'G'}}),
         "BMP files with an embedded JPEG or PNG picture are not supported"},
        {"OS/2 RLE24 compression", BmpBytes({.headerSize = 64, .bitCount = 24, .compression = 4}),
         "Unsupported BMP compression 4"},
        {"OS/2 Huffman compression",
         BmpBytes({.headerSize = 64, .bitCount = 1, .compression = 3, .palette = {Red, Red}}),
         "Unsupported BMP compression 3"},
        {"bit count 7", BmpBytes({.bitCount = 7, .rows = {{1}}}), "7 bits per pixel"},
        {"bit fields with 24 bits",
         BmpBytes({.bitCount = 24, .compression = 3, .masks = {1, 2, 4}, .rows = {{1, 2, 3}}}), "bit fields"},
        {"RLE8 with 4 bits", BmpBytes({.bitCount = 4, .compression = 1, .palette = {Red}, .stream = {0, 1}}), "RLE8"},
        {"RLE top-down", BmpBytes(Rle8(2, -1, {0, 1})), "top-down"},
        {"RLE run past the row", BmpBytes(Rle8(4, 1, {5, 1, 0, 1})), "end of a row"},
        {"RLE run continuing past the row", BmpBytes(Rle8(4, 1, {3, 1, 2, 1, 0, 1})), "end of a row"},
        {"RLE absolute run past the row", BmpBytes(Rle8(4, 1, {0, 5, 1, 1, 1, 1, 1, 0, 0, 1})), "end of a row"},
        {"RLE run past the image", BmpBytes(Rle8(2, 1, {0, 0, 1, 1, 0, 1})), "end of the image"},
        {"RLE delta past the row", BmpBytes(Rle8(4, 2, {0, 2, 5, 0, 0, 1})), "delta"},
        {"RLE delta past the image", BmpBytes(Rle8(4, 2, {0, 2, 0, 3, 0, 1})), "delta"},
        {"RLE data ending early", BmpBytes(Rle8(2, 2, {2, 1})), "truncated"},
        {"RLE absolute run cut short", BmpBytes(Rle8(8, 1, {0, 8, 1, 1})), "truncated"},
    };
}

// Every bad file must throw an Error whose text contains the case's fragment and does not end in a
// full stop. Where the fault lies in the DIB, the same bytes without the 14-byte file header must
// also throw from DecodeDib.
TEST(BmpDecode, DamagedFilesGiveAClearError) {
    for (const BadCase& bad : BadCases()) {
        SCOPED_TRACE(bad.name);
        try {
            DecodeBmp(bad.file.data(), bad.file.size());
            // ADD_FAILURE is non-fatal, so the loop still checks the remaining cases.
            ADD_FAILURE() << "decoded without an error";
        } catch (const Error& error) {
            const std::string message = error.what();
            EXPECT_NE(message.find(bad.message), std::string::npos) << message;
            EXPECT_NE(message.back(), '.') << message;
        }
        // The size check skips files too short to hold anything after the file header, such as the
        // empty file.
        if (bad.damagedDib && bad.file.size() > 14) {
            EXPECT_THROW(DecodeDib(bad.file.data() + 14, bad.file.size() - 14), Error);
        }
    }
}

// An offset of size + 1 starts past the end, and size - 4 leaves only 4 bytes for two 12-byte
// rows.
TEST(BmpDecode, DibPixelOffsetPastTheEndIsAnError) {
    const Bytes dib = DibBytes(Plain24);
    EXPECT_THROW(DecodeDib(dib.data(), dib.size(), dib.size() + 1), Error);
    EXPECT_THROW(DecodeDib(dib.data(), dib.size(), dib.size() - 4), Error);
}

class BmpFiles : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return folder_ / name; }

    // Reads a little-endian field of `size` bytes at `at`.
    static std::uint32_t Field(const Bytes& bytes, std::size_t at, int size) {
        std::uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i) value = value << 8 | bytes[at + i];
        return value;
    }

    testing::TempFolder folder_;
};

Bitmap Patterned(int width, int height) {
    Bitmap image(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) image.SetPixel(x, y, RGB(x * 40 + 1, y * 50 + 2, x * 7 + y * 11 + 3));
    return image;
}

// Widths 1, 2, 3 and 5 give 3, 6, 9 and 15 pixel bytes per row, padded by 1, 2, 3 and 1 bytes to
// strides of 4, 8, 12 and 16. The file rows are compared with the scanlines including their
// padding.
TEST_F(BmpFiles, WritesA24BitBottomUpFileThatReadsBackExactly) {
    for (int width : {1, 2, 3, 5}) {
        SCOPED_TRACE(width);
        const int height = 3;
        const Bitmap image = Patterned(width, height);
        const std::string path = Path("round.bmp");
        WriteBmpFile(image, path);

        const Bytes file = ReadBytes(path);
        const std::size_t stride = image.Stride();
        ASSERT_EQ(file.size(), 54 + stride * height);
        EXPECT_EQ(file[0], 'B');
        EXPECT_EQ(file[1], 'M');
        EXPECT_EQ(Field(file, 2, 4), file.size());
        EXPECT_EQ(Field(file, 6, 4), 0u);
        EXPECT_EQ(Field(file, 10, 4), 54u);
        EXPECT_EQ(Field(file, 14, 4), 40u);
        EXPECT_EQ(Field(file, 18, 4), std::uint32_t(width));
        EXPECT_EQ(Field(file, 22, 4), std::uint32_t(height));
        EXPECT_EQ(Field(file, 26, 2), 1u);
        EXPECT_EQ(Field(file, 28, 2), 24u);
        EXPECT_EQ(Field(file, 30, 4), 0u);
        // The image size field holds the padded pixel bytes, stride times height.
        EXPECT_EQ(Field(file, 34, 4), stride * height);
        // The remaining four fields, from 38 to 53, must be zero.
        for (std::size_t at = 38; at < 54; at += 4) EXPECT_EQ(Field(file, at, 4), 0u);
        // File rows run bottom-up, so file row k holds scanline height - 1 - k.
        for (int fileRow = 0; fileRow < height; ++fileRow)
            EXPECT_TRUE(std::equal(file.begin() + 54 + fileRow * stride, file.begin() + 54 + (fileRow + 1) * stride,
                                   image.ScanLine(height - 1 - fileRow)))
                << "file row " << fileRow;

        EXPECT_TRUE(ReadBmpFile(path).SamePixels(image));
    }
}

// An empty Bitmap writes a bare 54-byte header with a 0 x 0 size. ReadBmpFile accepts it, while
// DecodeDib rejects the same header for its zero width.
TEST_F(BmpFiles, WritesAndReadsBackEmptyAndReleasedImages) {
    WriteBmpFile(Bitmap(), Path("empty.bmp"));
    const Bytes empty = ReadBytes(Path("empty.bmp"));
    ASSERT_EQ(empty.size(), 54u);
    EXPECT_EQ(Field(empty, 2, 4), 54u);
    EXPECT_EQ(Field(empty, 18, 4), 0u);
    EXPECT_EQ(Field(empty, 22, 4), 0u);
    const Bitmap readBack = ReadBmpFile(Path("empty.bmp"));
    EXPECT_EQ(readBack.Width(), 0);
    EXPECT_EQ(readBack.Height(), 0);
    EXPECT_THROW(DecodeDib(empty.data() + 14, empty.size() - 14), Error);

    // An image whose pixels were released still writes its 3 x 2 size, and it reads back black.
    Bitmap released = Patterned(3, 2);
    released.ReleasePixels();
    WriteBmpFile(released, Path("released.bmp"));
    EXPECT_EQ(PictureOf(ReadBmpFile(Path("released.bmp"))), Picture(2, std::vector<TColor>(3, Black)));
}

// 40 bytes end inside the information header. The message must start with the quoted path followed
// by the decoder's text.
TEST_F(BmpFiles, ReadErrorsNameTheFile) {
    const std::string path = Path("bad.bmp");
    WriteBytes(path, Cut(BmpBytes(Plain24), 40));
    try {
        ReadBmpFile(path);
        FAIL() << "read a damaged file";
    } catch (const Error& error) {
        // rfind with position 0 finds the text only at the start, so a result of 0 checks a
        // prefix.
        EXPECT_EQ(std::string(error.what()).rfind("Cannot read file \"" + path + "\". BMP file is truncated", 0), 0u)
            << error.what();
    }
    EXPECT_THROW(ReadBmpFile(Path("missing.bmp")), Error);
}

// 24-bit files whose rows lie whole in the file are read straight into the
// picture; every other file goes through the decoder. Either way a file reads
// as its bytes decode, with the padding zero.
TEST_F(BmpFiles, ReadingAFileGivesWhatDecodingItsBytesGives) {
    const Bytes paddedRow = {1, 2, 3, 4, 5, 6, 7, 8, 9, 0xEE, 0xEE, 0xEE};
    const Bytes otherRow = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0xDD, 0xDD, 0xDD};
    const DibLayout bottomUp{.width = 3, .height = 2, .rows = {paddedRow, otherRow}};
    DibLayout topDown = bottomUp;
    topDown.height = -2;
    DibLayout v5 = bottomUp;
    v5.headerSize = 124;
    // The offset points 8 bytes past the 40-byte header, where eight 0x77 bytes are inserted
    // before the rows.
    DibLayout gap = bottomUp;
    gap.fileOffset = 14 + 40 + 8;
    Bytes gapFile = BmpBytes(gap);
    gapFile.insert(gapFile.begin() + 14 + 40, 8, 0x77);
    Bytes trailing = BmpBytes(bottomUp);
    trailing.insert(trailing.end(), 5, 0x55);
    // Large enough to be read in parts at once, each row its own bytes.
    DibLayout large{.width = 3001, .height = 2000};
    for (int row = 0; row < large.height; ++row) {
        // A 3001-pixel row is 9003 bytes plus one padding byte. The pattern (row * 7 + i) % 251
        // differs from row to row and fills the padding byte too, rather than leaving it zero.
        Bytes bytes(9003 + 1, 0xEE);
        for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>((row * 7 + i) % 251);
        large.rows.push_back(bytes);
    }
    DibLayout largeTopDown = large;
    largeTopDown.height = -large.height;
    struct Case {
        const char* name;
        Bytes file;
    };
    // The last case cuts 3 bytes, exactly the padding of the last file row.
    const Case cases[] = {
        {"bottom-up, padding not zero", BmpBytes(bottomUp)},
        {"top-down", BmpBytes(topDown)},
        {"124-byte header", BmpBytes(v5)},
        {"rows past a gap", gapFile},
        {"bytes after the rows", trailing},
        {"large, bottom-up", BmpBytes(large)},
        {"large, top-down", BmpBytes(largeTopDown)},
        {"last row without its padding", Cut(BmpBytes(bottomUp), BmpBytes(bottomUp).size() - 3)},
        {"8 bits per pixel",
         BmpBytes({.width = 2, .height = 1, .bitCount = 8, .palette = {Red, Green}, .rows = {{1, 0}}})},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        const std::string path = Path("read.bmp");
        WriteBytes(path, test.file);
        const Bitmap read = ReadBmpFile(path);
        // The decoder's result is the reference, so each read path must agree with it and zero the
        // padding.
        EXPECT_EQ(PictureOf(read), PictureOf(DecodeBmp(test.file.data(), test.file.size())));
        EXPECT_TRUE(PaddingIsZero(read));
    }
}

TEST_F(BmpFiles, WriteIntoAMissingFolderFails) {
    try {
        WriteBmpFile(Patterned(2, 2), Path("no/such/folder/out.bmp"));
        FAIL() << "wrote into a missing folder";
    } catch (const Error& error) {
        EXPECT_NE(std::string(error.what()).find("Cannot create file"), std::string::npos) << error.what();
    }
}

TEST_F(BmpFiles, FailedWriteLeavesTheOldFileAlone) {
    const std::string path = Path("old.bmp");
    const Bytes old = {'o', 'l', 'd'};
    WriteBytes(path, old);
    // A child process whose files may not grow past 1000 bytes tries to save
    // a 30 KB picture over the old file.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Ignoring SIGXFSZ turns a write past the limit into a failed write instead of killing the
        // child, so WriteBmpFile can report the failure.
        std::signal(SIGXFSZ, SIG_IGN);
        // The 100 x 100 picture needs 54 + 300 * 100 = 30054 bytes, far past the 1000-byte limit.
        const rlimit limit{1000, 1000};
        setrlimit(RLIMIT_FSIZE, &limit);
        try {
            WriteBmpFile(Patterned(100, 100), path);
        } catch (const Error&) {
            // Exit code 3 reports that an Error was thrown, and 0 that the write went through;
            // _exit leaves without running the test framework's exit handlers inherited from the
            // parent.
            _exit(3);
        }
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3) << "the write did not fail with an Error";
    // The old bytes, together with a folder holding only that one entry, show that the failed save
    // neither replaced the file nor left a temporary file behind.
    EXPECT_EQ(ReadBytes(path), old);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_.Path()), {}), 1) << "a temporary file was left";
}

// ImageMagick as the reference decoder for a few variants.
TEST_F(BmpFiles, AgreesWithImageMagick) {
    const std::string convert = "/usr/bin/convert";
    if (access(convert.c_str(), X_OK) != 0) GTEST_SKIP() << "ImageMagick is not installed";
    // Left out where ImageMagick differs on purpose: it shifts bit fields other
    // than 555 and 565 instead of replicating bits, has no alpha bit fields and
    // shows indices past a short palette in colour 0.
    const std::set<std::string> checked = {
        "1-bit rows spanning two bytes",
        "8-bit with colours used 0 reads 256 entries",
        "RLE8 with runs, an absolute run, end of line, delta and end of bitmap; skipped pixels take colour 0",
        "RLE4 with alternating runs and odd absolute runs",
        "16-bit 565 bit fields after a 40-byte header",
        "32-bit bit fields with red in the low byte, 56-byte header",
        "OS/2 core header with a 3-byte palette of 2^bits entries",
        "OS/2 core header with a palette cut to the colours used, the rows right after it",
        "OS/2 2.x 16-byte header with a short palette",
        "OS/2 2.x 16-byte header, 24-bit",
        "V5 header, 8-bit top-down",
    };
    // Counting the compared cases catches a listed name that no longer matches any GoodCases
    // entry.
    std::size_t compared = 0;
    for (const GoodCase& good : GoodCases()) {
        if (!checked.contains(good.name)) continue;
        ++compared;
        SCOPED_TRACE(good.name);
        const std::string path = Path("reference.bmp");
        const Bytes file = BmpBytes(good.layout);
        WriteBytes(path, file);
        const Bitmap ours = DecodeBmp(file.data(), file.size());

        // convert writes the decoded picture as an 8-bit PPM on stdout, and ReadPnm turns those
        // bytes into a Bitmap.
        FILE* pipe = popen((convert + " " + path + " -depth 8 ppm:- 2>/dev/null").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        Bytes ppm;
        for (int c = std::fgetc(pipe); c != EOF; c = std::fgetc(pipe)) ppm.push_back(static_cast<std::uint8_t>(c));
        pclose(pipe);
        const Bitmap reference = ReadPnm(ppm);
        ASSERT_EQ(reference.Width(), ours.Width());
        ASSERT_EQ(reference.Height(), ours.Height());
        // 16-bit cases allow a difference of 1 per channel; every other case must match exactly.
        const bool sixteen = good.layout.bitCount == 16;
        for (int y = 0; y < ours.Height(); ++y)
            for (int x = 0; x < ours.Width(); ++x) {
                const std::uint8_t* theirs = reference.ScanLine(y) + x * 3;
                const std::uint8_t* mine = ours.ScanLine(y) + x * 3;
                for (int channel = 0; channel < 3; ++channel)
                    EXPECT_NEAR(mine[2 - channel], theirs[2 - channel], sixteen ? 1 : 0)
                        << "pixel " << x << "," << y << " channel " << channel;
            }
    }
    EXPECT_EQ(compared, checked.size());
}

}  // namespace
}  // namespace quorvane

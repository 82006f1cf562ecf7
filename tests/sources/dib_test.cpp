/*
 * Checks the packed-DIB routines against blocks built byte by byte: header queries, copying into a
 * picture, drawing, palette creation, and writing and reading BMP files. Every image lives in an
 * OwnedBlock, so it is freed when its test ends. The file tests work in a temporary folder, and
 * the scripted services answer file dialogs from the fileNames queue, with nullopt standing for a
 * cancelled dialog, while recording the filter of each request.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/error.h"
#include "sources/dib_support.h"
#include "sources/multitwain_dib.h"
#include "support/scripted_services.h"
#include "support/temp_files.h"

namespace quorvane::testing {
namespace {

// Reads a little-endian 32-bit field; the top byte is widened to unsigned first because a byte of
// 0x80 or more shifted 24 places would overflow int.
std::uint32_t Field32(const std::vector<std::uint8_t>& bytes, std::size_t at) {
    return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | std::uint32_t(bytes[at + 3]) << 24;
}

class DibFiles : public ::testing::Test {
protected:
    TempFolder temporary;
    // Relies on temporary being declared, and so constructed, before this member.
    std::filesystem::path folder = temporary.Path();
    ScriptedServices services;
};

struct ColourCountCase {
    const char* name;
    int bitCount;
    std::uint32_t colorsUsed;
    std::uint32_t headerSize;
    int expected;
};

// The cases spell out the rule: at 8 bits or fewer, colorsUsed 0 means 2 to the bit count, 3 gives
// 3 and 257 gives 0; 16, 24 and 32 bits give 0, with either header form.
TEST(DibQueries, ColourCountFollowsTheRule) {
    const ColourCountCase cases[] = {
        {"1-bit, no count", 1, 0, 40, 2},
        {"4-bit, no count", 4, 0, 40, 16},
        {"8-bit, no count", 8, 0, 40, 256},
        {"8-bit, three used", 8, 3, 40, 3},
        {"24-bit", 24, 0, 40, 0},
        {"32-bit", 32, 0, 40, 0},
        {"16-bit", 16, 0, 40, 0},
        {"count above 256", 8, 257, 40, 0},
        {"core header 8-bit", 8, 0, 12, 256},
        {"core header 24-bit", 24, 0, 12, 0},
        {"124-byte header", 4, 0, 124, 16},
    };
    for (const ColourCountCase& c : cases) {
        // blockSize 4096 keeps each header and the table it implies inside the block; the largest,
        // 124 + 16 x 4 or 40 + 256 x 4 = 1064 bytes, fits easily.
        const OwnedBlock image(MakeDib({.width = 5,
                                        .height = 3,
                                        .bitCount = c.bitCount,
                                        .headerSize = c.headerSize,
                                        .colorsUsed = c.colorsUsed,
                                        .blockSize = 4096}));
        EXPECT_EQ(DIB_ColorCount(image.get()), c.expected) << c.name;
        EXPECT_EQ(DIB_Width(image.get()), 5) << c.name;
        EXPECT_EQ(DIB_Height(image.get()), 3) << c.name;
        EXPECT_EQ(DIB_BitCount(image.get()), c.bitCount) << c.name;
    }
}

// Each block fails differently: three bytes claiming a 40-byte header, a 40-byte header cut to 30
// bytes, and a complete 20-byte block whose header size is neither 12 nor a long header; a null
// handle must also answer 0.
TEST(DibQueries, HeadersThatDoNotFitTheirBlockAnswerNothing) {
    const OwnedBlock tiny(BlockWith({40, 0, 0}));
    const OwnedBlock claimsMore(MakeDib({.width = 7, .height = 7, .blockSize = 30}));
    const OwnedBlock oddSize(
        BlockWith(std::vector<std::uint8_t>{20, 0, 0, 0, 7, 0, 0, 0, 7, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0}));
    for (BlockHandle image : {tiny.get(), claimsMore.get(), oddSize.get(), static_cast<BlockHandle>(nullptr)}) {
        EXPECT_EQ(DIB_Width(image), 0);
        EXPECT_EQ(DIB_Height(image), 0);
        EXPECT_EQ(DIB_ColorCount(image), 0);
    }
}

// With colorsUsed 0 an 8-bit image carries 256 entries, so rows start at 40 + 256 x 4 = 1064, and
// each 2-byte row takes two padding bytes.
TEST(DibCopyToImage, EightBitRowsStartAfterAFullColourTable) {
    std::vector<std::uint32_t> colours(256, 0);
    colours[7] = 0x112233;
    colours[9] = 0xa0b0c0;
    // Two rows of 2 pixels, bottom row first: bottom (7, 9), top (9, 7).
    const OwnedBlock image(
        MakeDib({.width = 2, .height = 2, .bitCount = 8, .colours = colours, .pixels = {7, 9, 0, 0, 9, 7, 0, 0}}));
    PictureHolder holder;
    DIB_CopyToImage(image.get(), holder);
    ASSERT_EQ(holder.Picture.Width(), 2);
    ASSERT_EQ(holder.Picture.Height(), 2);
    // The stored top row (9, 7) becomes picture row 0, so Pixel(0, 0) is entry 9 and Pixel(0, 1)
    // comes from the bottom row's entry 7.
    EXPECT_EQ(holder.Picture.Pixel(0, 0), RGB(0xa0, 0xb0, 0xc0));
    EXPECT_EQ(holder.Picture.Pixel(1, 0), RGB(0x11, 0x22, 0x33));
    EXPECT_EQ(holder.Picture.Pixel(0, 1), RGB(0x11, 0x22, 0x33));
}

TEST(DibCopyToImage, DeepPixelsFollowTheHeaderDirectly) {
    // 24-bit: blue, green, red; 32-bit: blue, green, red, unused. One row each.
    const OwnedBlock rgb(MakeDib({.width = 1, .height = 1, .bitCount = 24, .pixels = {1, 2, 3, 0}}));
    const OwnedBlock rgbx(MakeDib({.width = 1, .height = 1, .bitCount = 32, .pixels = {4, 5, 6, 0}}));
    PictureHolder holder;
    DIB_CopyToImage(rgb.get(), holder);
    EXPECT_EQ(holder.Picture.Pixel(0, 0), RGB(3, 2, 1));
    // The same holder is reused, and the second copy replaces the first picture.
    DIB_CopyToImage(rgbx.get(), holder);
    EXPECT_EQ(holder.Picture.Pixel(0, 0), RGB(6, 5, 4));
}

TEST(DibCopyToImage, CoreHeaderPlacesRowsAfterFourBytesAnEntry) {
    // A 1-bit core header: its table holds three-byte entries (black, white),
    // but the rows are looked for 12 + 2 x 4 = 20 bytes into the block.
    std::vector<std::uint8_t> bytes = DibBytes({.width = 2, .height = 1, .bitCount = 1, .headerSize = 12});
    // Six bytes for black and white, then two zero bytes so the rows start where four bytes an
    // entry would put them.
    const std::vector<std::uint8_t> table = {0, 0, 0, 255, 255, 255, 0, 0};
    bytes.insert(bytes.end(), table.begin(), table.end());
    const std::vector<std::uint8_t> row = {0x40, 0, 0, 0};  // pixel 0 black, pixel 1 white
    // 0x40 is 0100 0000 and the leftmost pixel is the top bit, so pixel 0 takes entry 0 and pixel
    // 1 entry 1; three zero bytes pad the row to four.
    bytes.insert(bytes.end(), row.begin(), row.end());
    const OwnedBlock image(BlockWith(bytes));
    PictureHolder holder;
    DIB_CopyToImage(image.get(), holder);
    EXPECT_EQ(holder.Picture.Pixel(0, 0), RGB(0, 0, 0));
    EXPECT_EQ(holder.Picture.Pixel(1, 0), RGB(255, 255, 255));
}

TEST(DibCopyToImage, EachPictureHasItsOwnImagesSizeAndTheHolderKeepsItsOwn) {
    PictureHolder holder;
    // Rows of 15 and 3 bytes pad to 16 and 4, hence 2 x 16 = 32 and 4 x 4 = 16 pixel bytes.
    const OwnedBlock wide(MakeDib({.width = 5, .height = 2, .pixels = std::vector<std::uint8_t>(32, 9)}));
    const OwnedBlock tall(MakeDib({.width = 1, .height = 4, .pixels = std::vector<std::uint8_t>(16, 9)}));
    DIB_CopyToImage(wide.get(), holder);
    EXPECT_EQ(holder.Picture.Width(), 5);
    EXPECT_EQ(holder.Picture.Height(), 2);
    DIB_CopyToImage(tall.get(), holder);
    EXPECT_EQ(holder.Picture.Width(), 1);
    EXPECT_EQ(holder.Picture.Height(), 4);
    // Only Picture takes each image's size; the holder's own Width and Height are expected to read
    // 25 after both copies.
    EXPECT_EQ(holder.Width, 25);
    EXPECT_EQ(holder.Height, 25);
}

TEST(DibCopyToImage, RowsClaimedBeyondTheBlockAreRefusedAndTheHolderStays) {
    PictureHolder holder;
    holder.Picture.SetSize(3, 3);
    // A 100 x 100 24-bit image needs 300 x 100 = 30000 row bytes but is given 300.
    const OwnedBlock shortRows(MakeDib({.width = 100, .height = 100, .pixels = std::vector<std::uint8_t>(300, 1)}));
    // colorsUsed 200 asks for 800 bytes of table after the header, in a block of 60 bytes.
    const OwnedBlock hugeTable(MakeDib({.width = 1, .height = 1, .bitCount = 8, .colorsUsed = 200, .blockSize = 60}));
    EXPECT_THROW(DIB_CopyToImage(shortRows.get(), holder), Error);
    EXPECT_THROW(DIB_CopyToImage(hugeTable.get(), holder), Error);
    // Both refusals leave the picture at the 3 x 3 size set before them.
    EXPECT_EQ(holder.Picture.Width(), 3);
}

TEST(DibDraw, CopiesTheSourceRectangleOneToOneAndClips) {
    std::vector<std::uint8_t> rows;
    // Pixel (x, y) stores blue x, green y and red 0; a 4-pixel row is 12 bytes and needs no
    // padding.
    for (int y = 1; y >= 0; --y)  // bottom row first
        for (int x = 0; x < 4; ++x) rows.insert(rows.end(), {std::uint8_t(x), std::uint8_t(y), 0});
    const OwnedBlock image(MakeDib({.width = 4, .height = 2, .pixels = rows}));
    Bitmap target(3, 3);
    target.Fill(RGB(9, 9, 9));
    // The copy starts at target (1, 2) from source (2, 0); the 3 x 3 target clips it to row 2,
    // columns 1 and 2, so source (3, 0) lands at (2, 2) and row 1 keeps its fill.
    DIB_Draw(target, 1, 2, 3, 2, image.get(), 2, 0);
    EXPECT_EQ(target.Pixel(0, 2), RGB(9, 9, 9));
    EXPECT_EQ(target.Pixel(1, 2), RGB(0, 0, 2));  // source (2, 0): blue 2, green 0
    EXPECT_EQ(target.Pixel(2, 2), RGB(0, 0, 3));
    EXPECT_EQ(target.Pixel(1, 1), RGB(9, 9, 9));
}

TEST(DibPalette, ColourTableOrHalftone) {
    const OwnedBlock indexed(
        MakeDib({.width = 1, .height = 1, .bitCount = 1, .colours = {0x102030, 0xfffefd}, .pixels = {0, 0, 0, 0}}));
    const std::optional<LogicalPalette> table = DIB_CreatePalette(indexed.get());
    ASSERT_TRUE(table);
    // Entries keep the table's order, each 0x00RRGGBB colour split into red, green and blue with
    // flags 0.
    EXPECT_EQ(table->version, 0x300);
    EXPECT_EQ(table->entries, (std::vector<PaletteEntry>{{0x10, 0x20, 0x30, 0}, {0xff, 0xfe, 0xfd, 0}}));

    const OwnedBlock direct(MakeDib({.pixels = {0, 0, 0, 0}}));
    // A 24-bit image has no table, so a 256-entry halftone palette comes back instead.
    const std::optional<LogicalPalette> halftone = DIB_CreatePalette(direct.get());
    ASSERT_TRUE(halftone);
    ASSERT_EQ(halftone->entries.size(), 256u);
    // The first ten and last ten entries (0 to 9 and 246 to 255) carry flags 0, the other 236
    // PaletteNoCollapse.
    for (int i = 0; i < 256; ++i) EXPECT_EQ(halftone->entries[i].flags, i < 10 || i > 245 ? 0 : PaletteNoCollapse) << i;
    EXPECT_EQ(halftone->entries[0], (PaletteEntry{0, 0, 0, 0}));
    EXPECT_EQ(halftone->entries[255], (PaletteEntry{255, 255, 255, 0}));
    // A null handle gives no palette rather than an error.
    EXPECT_FALSE(DIB_CreatePalette(nullptr));
}

TEST(DibPalette, ColourTableFollowsTheBitFieldMasks) {
    // With compression 3 the first three colours are the 16-bit masks; colorsUsed 1 makes 0x102030
    // the only table entry, so the palette has to skip the masks to reach it.
    const OwnedBlock image(MakeDib({.width = 2,
                                    .height = 1,
                                    .bitCount = 16,
                                    .compression = 3,
                                    .colorsUsed = 1,
                                    .colours = {0xf800, 0x07e0, 0x001f, 0x102030},
                                    .pixels = {1, 2, 3, 4}}));
    const std::optional<LogicalPalette> palette = DIB_CreatePalette(image.get());
    ASSERT_TRUE(palette);
    EXPECT_EQ(palette->entries, (std::vector<PaletteEntry>{{0x10, 0x20, 0x30, 0}}));
}

TEST_F(DibFiles, Uncompressed24BitImageOfThreeByTwo) {
    // Each 3-pixel row is 9 bytes padded to 12, giving 24 pixel bytes; the file is 14 + 40 + 24 =
    // 78 bytes with the pixels at 54.
    const OwnedBlock image(MakeDib({.width = 3, .height = 2, .pixels = std::vector<std::uint8_t>(24, 5)}));
    const auto path = folder / "small.bmp";
    ASSERT_EQ(DIB_WriteFile(image.get(), path.string()), DibWritten);
    const std::vector<std::uint8_t> file = ReadBytes(path);
    ASSERT_EQ(file.size(), 78u);
    EXPECT_EQ(file[0], 'B');
    EXPECT_EQ(file[1], 'M');
    EXPECT_EQ(Field32(file, 2), 78u);
    EXPECT_EQ(Field32(file, 10), 54u);
    EXPECT_EQ(Field32(file, 14 + 20), 24u);  // biSizeImage, set in the image as well
    const BlockLock lock(image.get());
    // sizeImage was 0 when the block was built, so writing must have stored 24 in the block's own
    // header too, read here from its first 40 bytes.
    EXPECT_EQ(Field32(std::vector<std::uint8_t>(lock.Data(), lock.Data() + 40), 20), 24u);
}

TEST_F(DibFiles, OneBitImageHasItsRowsAt62) {
    const OwnedBlock image(
        MakeDib({.width = 8, .height = 1, .bitCount = 1, .colours = {0, 0xffffff}, .pixels = {0xaa, 0, 0, 0}}));
    // One pixel byte padded to four follows a 2 x 4 byte table: offset 14 + 40 + 8 = 62, file size
    // 66.
    const auto path = folder / "mono.bmp";
    ASSERT_EQ(DIB_WriteFile(image.get(), path.string()), DibWritten);
    const std::vector<std::uint8_t> file = ReadBytes(path);
    EXPECT_EQ(Field32(file, 10), 62u);
    EXPECT_EQ(file.size(), 66u);
}

TEST_F(DibFiles, BitFieldImageHasItsRowsAfterTheMasks) {
    const OwnedBlock image(MakeDib({.width = 2,
                                    .height = 1,
                                    .bitCount = 16,
                                    .compression = 3,
                                    .sizeImage = 4,
                                    .colours = {0xf800, 0x07e0, 0x001f},
                                    .pixels = {1, 2, 3, 4}}));
    // The three masks take 12 bytes after the header and no table follows them, since colorsUsed
    // is 0: 14 + 40 + 12 = 66, plus 4 pixel bytes.
    const auto path = folder / "fields.bmp";
    ASSERT_EQ(DIB_WriteFile(image.get(), path.string()), DibWritten);
    const std::vector<std::uint8_t> file = ReadBytes(path);
    EXPECT_EQ(Field32(file, 10), 66u);
    EXPECT_EQ(file.size(), 70u);
}

TEST_F(DibFiles, WriteResultCodes) {
    const OwnedBlock image(MakeDib({.pixels = {1, 2, 3, 0}}));
    // An RLE image (compression 1) whose sizeImage is 0, padded out to 2048 bytes.
    const OwnedBlock compressedWithoutSize(MakeDib({.bitCount = 8, .compression = 1, .blockSize = 2048}));
    // 50 rows of 150 bytes padded to 152 need 7600 bytes, but the block holds 100.
    const OwnedBlock truncated(MakeDib({.width = 50, .height = 50, .blockSize = 100}));

    // An empty path opens the save dialog, which the queued nullopt cancels.
    services.fileNames.push_back(std::nullopt);
    EXPECT_EQ(DIB_WriteFile(image.get(), ""), DibDialogCancelled);
    EXPECT_EQ(DIB_WriteFile(image.get(), (folder / "no such folder" / "x.bmp").string()), DibFileNotCreated);
    EXPECT_EQ(DIB_WriteFile(nullptr, (folder / "none.bmp").string()), DibImageNotReadable);
    EXPECT_EQ(DIB_WriteFile(truncated.get(), (folder / "truncated.bmp").string()), DibImageNotReadable);
    EXPECT_EQ(DIB_WriteFile(compressedWithoutSize.get(), (folder / "rle.bmp").string()), DibNotWritten);
    // A refused image must not leave a file behind.
    EXPECT_FALSE(std::filesystem::exists(folder / "truncated.bmp"));

    // The chosen name ends in a bare dot, and the write is expected to produce chosen.bmp.
    services.fileNames.push_back((folder / "chosen.").string());
    EXPECT_EQ(DIB_WriteFile(image.get(), ""), DibWritten);
    EXPECT_TRUE(std::filesystem::exists(folder / "chosen.bmp"));
    EXPECT_EQ(services.dialogRequests.back().filter, "Windows Bitmap (*.bmp)|*.bmp");
}

TEST_F(DibFiles, ReadGivesBackTheWrittenImage) {
    const std::vector<std::uint8_t> bytes =
        DibBytes({.width = 3, .height = 2, .pixels = std::vector<std::uint8_t>(24, 7)});
    const OwnedBlock image(BlockWith(bytes));
    const auto path = folder / "round.bmp";
    ASSERT_EQ(DIB_WriteFile(image.get(), path.string()), DibWritten);
    // The block read back is compared with the written image, not with bytes: writing set
    // biSizeImage to 24 in the image, while bytes still holds 0.
    const OwnedBlock read(DIB_ReadFile(path.string()));
    ASSERT_NE(read.get(), nullptr);
    const BlockLock written(image.get());
    const BlockLock back(read.get());
    ASSERT_EQ(back.Size(), written.Size());
    EXPECT_EQ(std::memcmp(back.Data(), written.Data(), back.Size()), 0);
}

TEST_F(DibFiles, ReadRefusesWhatIsNotAWholeBmpAndAllocatesNothing) {
    const auto notBmp = folder / "not.bmp";
    std::ofstream(notBmp, std::ios::binary) << "PK\x03\x04 and then some more bytes";
    const auto shortFile = folder / "short.bmp";
    std::ofstream(shortFile, std::ios::binary) << "BM\x00\x10\x00\x00" << std::string(20, '\0');
    const auto tiny = folder / "tiny.bmp";
    std::ofstream(tiny, std::ios::binary) << "BM";
    // Counting live blocks first shows that each refused read leaves no block allocated.
    const std::size_t before = LiveBlockCount();
    for (const auto& path : {notBmp, shortFile, tiny, folder / "missing.bmp"}) {
        EXPECT_EQ(DIB_ReadFile(path.string()), nullptr) << path;
        EXPECT_EQ(LiveBlockCount(), before) << path;
    }
    // An empty path opens the open dialog, cancelled here by the queued nullopt.
    services.fileNames.push_back(std::nullopt);
    EXPECT_EQ(DIB_ReadFile(""), nullptr);
    EXPECT_EQ(services.dialogRequests.back().filter, "Windows Bitmaps (*.bmp)|*.bmp");
}

}  // namespace
}  // namespace quorvane::testing

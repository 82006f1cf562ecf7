/*
 * Tests the frame layer that filters share: byte clamping, luminance of the pixel at PixelPtr, the
 * PixelX/PixelY/PixelPtr state that passes leave behind, row splitting, and how FilterFrame
 * manages resources. A FilterFrame made on a loaded document fills WorkBitmap from the selection
 * and marks the services busy. WriteBack copies the work back to ImageBitmap. When the frame ends,
 * even by an exception, the work pixels and the busy mark are released.
 */
#include "filters/frame.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "filter_test_support.h"
#include "filters/kernels/row_pool.h"
#include "filters/point.h"

namespace quorvane::testing {
namespace {

TEST(ClampByte, KeepsBytesAndCutsTheRest) {
    const struct {
        std::int32_t value;
        std::uint8_t expected;
    } cases[] = {{-1, 0}, {0, 0}, {1, 1}, {255, 255}, {256, 255}, {INT32_MIN, 0}, {INT32_MAX, 255}};
    // The extreme cases show that the clamp holds across the whole int32 range with no wraparound.
    for (const auto& c : cases) EXPECT_EQ(ClampByte(c.value), c.expected) << c.value;
}

TEST(PixelLuminance, IsTheTruncatedMeanOfTheChannels) {
    std::uint8_t pixel[3] = {31, 20, 10};  // blue, green, red
    PixelPtr = pixel;
    // (31 + 20 + 10) / 3 = 61 / 3, truncated to 20.
    EXPECT_EQ(PixelLuminance(), 20);
    pixel[0] = pixel[1] = pixel[2] = 255;
    EXPECT_EQ(PixelLuminance(), 255);
}

using FilterFrameTest = FilterTest;

// The pass state after a pass, for small work bitmaps and for ones large
// enough to be split between threads.
TEST_F(FilterFrameTest, PassesLeaveTheStateOfTheSequentialPass) {
    for (const int size : {1, 4, 300}) {
        // Each bitmap is (size+2)×(size+1). For size 300 it is large enough to be split across
        // threads, yet the state must still match a sequential pass.
        Load(Uniform(size + 2, size + 1, RGB(1, 2, 3)));
        FilterFrame frame;
        frame.LeaveFullPass();
        EXPECT_EQ(PixelX, size + 2);
        EXPECT_EQ(PixelY, size + 1);
        // PixelPtr ends one pixel past the last pixel of the last row. For size 4 that is 3·6
        // bytes into row 4.
        EXPECT_EQ(PixelPtr, WorkBitmap.ScanLine(size) + 3 * (size + 2));
        frame.LeaveInnerPass();
        if (size >= 2) {
            // The inner pass skips a one-pixel border. For size 4 it stops at X 5, Y 4, just after
            // pixel (4,3).
            EXPECT_EQ(PixelX, size + 1);
            EXPECT_EQ(PixelY, size);
            EXPECT_EQ(PixelPtr, WorkBitmap.ScanLine(size - 1) + 3 * (size + 1));
        } else {  // no inner pass: the state of the full pass stays
            EXPECT_EQ(PixelX, size + 2);
            EXPECT_EQ(PixelY, size + 1);
        }
    }
}

TEST_F(FilterFrameTest, EveryRowIsVisitedOnce) {
    Load(Uniform(400, 300, RGB(0, 0, 0)));
    FilterFrame frame;
    const ImageView work = frame.Work();
    // Each block adds 1 to every byte of its rows. Any row visited twice or missed would show a
    // value other than 1.
    ForRowBlocks(work.height, work.width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y)
            for (int i = 0; i < 3 * work.width; ++i) ++work.Row(y)[i];
    });
    frame.WriteBack();
    // Checks the first and last rows and rows around the middle, where a split between blocks may
    // fall.
    for (const int y : {0, 149, 150, 151, 299}) EXPECT_EQ(ImageBitmap.Pixel(399, y), RGB(1, 1, 1)) << y;
}

TEST_F(FilterFrameTest, ReleasesTheWorkPixelsAndTheCursorWhenTheFilterThrows) {
    Load(Uniform(8, 8, RGB(5, 5, 5)), TRect{2, 2, 5, 5});
    try {
        // Building the frame marks the services busy and fills WorkBitmap. The throw then leaves
        // the scope through the frame's destructor.
        FilterFrame frame;
        EXPECT_EQ(services_.busyDepth, 1);
        EXPECT_TRUE(WorkBitmap.HasPixels());
        throw std::runtime_error("step failed");
    } catch (const std::runtime_error&) {}
    EXPECT_FALSE(WorkBitmap.HasPixels());
    // The inclusive selection {2..5} gives width 4, which survives even though the pixels are
    // released.
    EXPECT_EQ(WorkBitmap.Width(), 4);
    EXPECT_EQ(services_.busyDepth, 0);
}

TEST_F(FilterFrameTest, FiltersReleaseTheWorkPixelsAndKeepItsSize) {
    Load(Uniform(8, 8, RGB(5, 5, 5)), TRect{1, 2, 3, 7});
    InvertChannels(0);
    EXPECT_FALSE(WorkBitmap.HasPixels());
    // Selection {1,2,3,7} is 3 wide (1..3) and 6 high (2..7).
    EXPECT_EQ(WorkBitmap.Width(), 3);
    EXPECT_EQ(WorkBitmap.Height(), 6);
}

}  // namespace
}  // namespace quorvane::testing

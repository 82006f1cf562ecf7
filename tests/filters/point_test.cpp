/*
 * Table-driven checks of the point filters. Each PixelCase puts its before colour at the centre of
 * a 3 x 3 image, selects only that pixel, runs the filter and compares the whole image.
 * ExpectCurve instead runs a filter over a fully selected 256-wide grey ramp and samples the
 * mapping from input to output for the logarithm and contrast curves. The last two tests check
 * that double inversion and triple channel swaps restore a random image, and that a selection
 * reaching past the image edge changes only the part inside the image.
 */
#include "filters/point.h"

#include <gtest/gtest.h>

#include <functional>

#include "filter_test_support.h"

namespace quorvane::testing {
namespace {

using PointFilterTest = FilterTest;

// One case: a label for the failure message, the filter call, the centre pixel before the filter
// and the centre pixel expected after it.
struct PixelCase {
    const char* name;
    std::function<void()> filter;
    TColor before;
    TColor after;
};

// Each case runs on a one-pixel selection in the middle of a 3 x 3 image, so
// it also shows that the neighbours stay as they were.
TEST_F(PointFilterTest, MapsSinglePixels) {
    // Brightness offsets saturate, so 250 + 25 gives 255 and 5 - 25 gives 0. Invert selector 0
    // means all channels, 1 to 3 mean red, green or blue, and other values mean none. Logarithm of
    // 10 is 105.88 * log10(11) = 110.3, which rounds to 110. Swap moves blue into red, red into
    // green and green into blue.
    const PixelCase cases[] = {
        {"brightness up", [] { AdjustChannels(25, 25, 25); }, RGB(250, 10, 0), RGB(255, 35, 25)},
        {"brightness down", [] { AdjustChannels(-25, -25, -25); }, RGB(30, 30, 30), RGB(5, 5, 5)},
        {"brightness down again", [] { AdjustChannels(-25, -25, -25); }, RGB(5, 5, 5), RGB(0, 0, 0)},
        {"red up only", [] { AdjustChannels(25, 0, 0); }, RGB(240, 7, 8), RGB(255, 7, 8)},
        {"blue down only", [] { AdjustChannels(0, 0, -25); }, RGB(1, 2, 30), RGB(1, 2, 5)},
        {"huge offsets saturate", [] { AdjustChannels(INT32_MAX, INT32_MIN, 0); }, RGB(255, 0, 9), RGB(255, 0, 9)},
        {"white 128", BlackAndWhite, RGB(128, 128, 128), RGB(255, 255, 255)},
        {"black 127", BlackAndWhite, RGB(127, 128, 128), RGB(0, 0, 0)},
        {"black red", BlackAndWhite, RGB(255, 0, 0), RGB(0, 0, 0)},
        {"white yellow", BlackAndWhite, RGB(200, 200, 0), RGB(255, 255, 255)},
        {"gray", Grayscale, RGB(10, 20, 31), RGB(20, 20, 20)},
        {"invert red", [] { InvertChannels(1); }, RGB(0, 100, 200), RGB(255, 100, 200)},
        {"invert green", [] { InvertChannels(2); }, RGB(0, 100, 200), RGB(0, 155, 200)},
        {"invert blue", [] { InvertChannels(3); }, RGB(0, 100, 200), RGB(0, 100, 55)},
        {"invert all", [] { InvertChannels(0); }, RGB(0, 100, 200), RGB(255, 155, 55)},
        {"invert none", [] { InvertChannels(4); }, RGB(0, 100, 200), RGB(0, 100, 200)},
        {"logarithm red", [] { LogarithmChannels(1); }, RGB(10, 10, 10), RGB(110, 10, 10)},
        {"logarithm blue", [] { LogarithmChannels(3); }, RGB(10, 10, 10), RGB(10, 10, 110)},
        {"logarithm none", [] { LogarithmChannels(255); }, RGB(10, 10, 10), RGB(10, 10, 10)},
        {"swap", SwapChannels, RGB(10, 20, 30), RGB(30, 10, 20)},
    };
    // Each case builds a fresh image, so one case's result cannot leak into the next.
    for (const PixelCase& c : cases) {
        Bitmap image = Uniform(3, 3, RGB(77, 88, 99));
        image.SetPixel(1, 1, c.before);
        Load(image, TRect{1, 1, 1, 1});
        c.filter();
        EXPECT_EQ(Describe(ImageBitmap.Pixel(1, 1)), Describe(c.after)) << c.name;
        // Writing the expected centre into the source image makes the whole-image comparison check
        // only that all eight neighbours stayed unchanged.
        image.SetPixel(1, 1, c.after);
        EXPECT_TRUE(ImageBitmap.SamePixels(image)) << c.name << ": a pixel outside the selection changed";
    }
}

// Runs `filter` on a 256 x 1 ramp and checks value -> result pairs.
void ExpectCurve(const std::function<void()>& filter, std::initializer_list<std::pair<int, int>> points) {
    // Pixel v carries v in all three channels, so a column index is also its input value.
    Bitmap ramp(256, 1);
    for (int v = 0; v < 256; ++v) ramp.SetPixel(v, 0, RGB(v, v, v));
    // The ramp goes straight into ImageBitmap and SelectAll covers every pixel, so no selection
    // geometry affects the curve.
    ImageBitmap.Assign(ramp);
    SelectAll();
    filter();
    for (const auto& [value, expected] : points)
        EXPECT_EQ(Describe(ImageBitmap.Pixel(value, 0)), Describe(RGB(expected, expected, expected))) << value;
}

TEST_F(PointFilterTest, LogarithmCurve) {
    // The values follow round(105.88 * log10(v + 1)). For example, 1 gives 31.87, which rounds to
    // 32, and 255 gives 254.98, which rounds to 255, so the curve stays inside a byte.
    ExpectCurve([] { LogarithmChannels(0); }, {{0, 0},
                                               {1, 32},
                                               {2, 51},
                                               {10, 110},
                                               {15, 127},
                                               {50, 181},
                                               {100, 212},
                                               {128, 223},
                                               {200, 244},
                                               {254, 255},
                                               {255, 255}});
}

TEST_F(PointFilterTest, ContrastCurves) {
    // Increase maps v to 2v - 128, then clamps: 65 gives 2, 191 gives 254, and 192 gives 256,
    // which clamps to 255. Decrease maps v to v / 2 + 64, truncated: 1 gives 64.5, which becomes
    // 64, and 255 gives 191.
    ExpectCurve([] { AdjustContrast(false); },
                {{0, 0}, {64, 0}, {65, 2}, {100, 72}, {128, 128}, {191, 254}, {192, 255}, {255, 255}});
    ExpectCurve([] { AdjustContrast(true); }, {{0, 64}, {1, 64}, {100, 114}, {128, 128}, {255, 191}});
}

TEST_F(PointFilterTest, InverseFiltersRestoreTheImage) {
    std::mt19937 random(7);
    const Bitmap image = RandomImage(random, 23, 17);
    Load(image, TRect{3, 2, 19, 16});  // right column and bottom row of the image included
    InvertChannels(0);
    EXPECT_FALSE(ImageBitmap.SamePixels(image));
    // Inversion computes 255 - v, which is its own inverse.
    InvertChannels(0);
    EXPECT_TRUE(ImageBitmap.SamePixels(image));
    // Swap rotates the three channels, so three calls bring each value back to its place.
    for (int i = 0; i < 3; ++i) SwapChannels();
    EXPECT_TRUE(ImageBitmap.SamePixels(image));
}

TEST_F(PointFilterTest, SelectionPastTheEdgeChangesOnlyPixelsInside) {
    const Bitmap image = Uniform(6, 5, RGB(10, 20, 30));
    // Clipped to the 6 x 5 image, this selection covers x 3..5 and y 2..4. That is the rectangle
    // ChangedOutside excludes below.
    Load(image, TRect{3, 2, 12, 9});
    InvertChannels(0);
    EXPECT_EQ(ChangedOutside(ImageBitmap, image, TRect{3, 2, 5, 4}), 0);
    // Inverting RGB(10, 20, 30) gives 255 minus each channel.
    EXPECT_EQ(ImageBitmap.Pixel(5, 4), RGB(245, 235, 225));
    EXPECT_EQ(ImageBitmap.Pixel(3, 2), RGB(245, 235, 225));
    // Six pixels fill bytes 0..17 of a row, so byte 18 is the first byte past the last pixel.
    for (int y = 0; y < 5; ++y)  // the row padding stays zero
        EXPECT_EQ(ImageBitmap.ScanLine(y)[18], 0);
}

}  // namespace
}  // namespace quorvane::testing

/*
 * Checks the multi-step filter commands, run by name through RunFilterCommand, against expected
 * colours and against their primitives called one after another. The fixture derives from
 * FixedClockFilterTest, so the noise steps get a seed from FixedMillisecond rather than the clock
 * and repeat exactly between runs. Each test loads a bitmap into the document, runs a command,
 * then reads ImageBitmap. One test also shows that undo gives the picture back.
 */
#include <gtest/gtest.h>

#include "filter_test_support.h"
#include "filters/edges.h"
#include "filters/mean.h"
#include "filters/noise.h"
#include "filters/point.h"
#include "platform/error.h"

namespace quorvane::testing {
namespace {

class CompositeTest : public FixedClockFilterTest {
protected:
    void SetUp() override {
        FixedClockFilterTest::SetUp();
        // Set after the base SetUp, which puts FixedMillisecond back to 0, so every test here
        // starts from this one noise seed.
        FixedMillisecond = 4242;
    }
};

// Each channel becomes the truncated mean, with red raised and blue lowered by 25 and clamped. For
// example, (240,240,241) has mean 240, which gives red 265 clamped to 255, green 240 and blue 215.
// For (0,10,20) the mean is 10, so blue falls to -15 and is clamped to 0.
TEST_F(CompositeTest, SepiaTintsTheLuminance) {
    const struct {
        TColor before;
        TColor after;
    } cases[] = {{RGB(128, 128, 128), RGB(153, 128, 103)},
                 {RGB(240, 240, 241), RGB(255, 240, 215)},
                 {RGB(0, 10, 20), RGB(35, 10, 0)}};
    for (const auto& c : cases) {
        const Bitmap image = Uniform(2, 2, c.before);
        Load(image);
        // Saving before the filter makes RestoreUndo bring back the uniform picture, which the
        // last check compares.
        UpdateUndo();
        RunFilterCommand("sepia");
        EXPECT_EQ(Describe(ImageBitmap.Pixel(1, 1)), Describe(c.after));
        RestoreUndo();
        EXPECT_TRUE(ImageBitmap.SamePixels(image));
    }
}

// A vertical step from black to white at column 10, sampled along the middle row.
TEST_F(CompositeTest, DrawnShowsAStepAsADarkLineOnWhite) {
    Bitmap image = Uniform(20, 12, RGB(0, 0, 0));
    for (int y = 0; y < 12; ++y)
        for (int x = 10; x < 20; ++x) image.SetPixel(x, y, RGB(255, 255, 255));
    Load(image);
    RunFilterCommand("drawn");
    int dark = 0;
    for (int x = 0; x < 20; ++x) {
        const TColor pixel = ImageBitmap.Pixel(x, 6);
        // Columns 7 to 12 lie near the step, where the mean and edge steps can spread dark pixels,
        // so only columns outside them must stay white.
        if (x < 7 || x > 12) {
            EXPECT_EQ(pixel, RGB(255, 255, 255)) << x;
        }
        if (pixel == RGB(0, 0, 0)) ++dark;
    }
    EXPECT_GE(dark, 2);
    // Because the step runs the full height, each row of column 10 must match the middle row.
    for (int y = 0; y < 12; ++y) EXPECT_EQ(ImageBitmap.Pixel(10, y), ImageBitmap.Pixel(10, 6)) << y;
}

TEST_F(CompositeTest, DrawnOnAFlatAreaStopsInsideTheEdgeFinder) {
    Load(Uniform(10, 10, RGB(60, 60, 60)));
    // On a flat area the edge finder throws, and the picture keeps whatever the steps had written
    // up to then.
    EXPECT_THROW(RunFilterCommand("drawn"), Error);
    EXPECT_EQ(ImageBitmap.Pixel(4, 4), RGB(0, 0, 0));  // the stretched edge map, not inverted
}

TEST_F(CompositeTest, EarlyTwentiethCenturyKeepsRedAboveGreenAboveBlue) {
    std::mt19937 random(8);
    Load(RandomImage(random, 30, 20));
    RunFilterCommand("early-20th-century");
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 30; ++x) {
            const TColor pixel = ImageBitmap.Pixel(x, y);
            // TColor keeps red in the low byte and blue in the third, as in Describe.
            const TColor red = pixel & 255, green = (pixel >> 8) & 255, blue = pixel >> 16;
            // The channel offsets of 25, 13 and -25 act on grey pixels, so each pixel ends with
            // red ≥ green ≥ blue.
            EXPECT_TRUE(red >= green && green >= blue) << Describe(pixel);
        }
}

TEST_F(CompositeTest, SequencesEqualTheirStepsOneByOne) {
    std::mt19937 random(9);
    const Bitmap image = RandomImage(random, 25, 19);
    // On a 25×19 image, Right 30 reaches past the right edge, so the commands must handle a
    // selection that goes beyond the picture.
    const TRect selection{3, 2, 30, 15};
    const struct {
        const char* name;
        const char* filter;
        void (*steps)();
    } cases[] = {
        {"early", "early-20th-century",
         [] {
             AddNoise(25);
             Mean(1);
             Grayscale();
             AdjustChannels(25, 13, -25);
             AdjustContrast(false);
         }},
        {"cheap", "cheap-color-camera",
         [] {
             AdjustChannels(25, 0, 0);
             AddNoise(25);
             Mean(1);
             AdjustContrast(false);
         }},
        {"drawn", "drawn",
         [] {
             Mean(1);
             FindEdges();
             InvertChannels(0);
             AdjustContrast(false);
         }},
    };
    for (const auto& c : cases) {
        // Loading again before each run starts both runs from the same pixels and selection. With
        // the fixed clock, AddNoise draws the same noise both times.
        Load(image, selection);
        c.steps();
        const Bitmap expected = Copy(ImageBitmap);
        Load(image, selection);
        RunFilterCommand(c.filter);
        EXPECT_TRUE(ImageBitmap.SamePixels(expected)) << c.name;
        // Guards against a sequence that changes nothing, which would make the equality check pass
        // trivially.
        EXPECT_FALSE(ImageBitmap.SamePixels(image)) << c.name;
    }
}

}  // namespace
}  // namespace quorvane::testing

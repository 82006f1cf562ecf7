/*
 * Tests the noise filter and the generator behind it. Random advances the shared 32-bit RandomSeed
 * as seed * 134775813 + 1, wrapping modulo 2^32, and returns the upper 32 bits of the new seed
 * times the bound. AddNoise takes its seed from a millisecond count, which the fixture pins
 * through FixedMillisecond so that runs repeat exactly. The tests cover the range and parity of
 * the offsets, clamping at black, repeatability per millisecond, and a large selection whose
 * pixels, final seed and final PixelX and PixelY must match the sequential reference pass.
 */
#include "filters/noise.h"

#include <gtest/gtest.h>

#include "filter_test_support.h"
#include "filters/frame.h"
#include "platform/error.h"
#include "reference_filters.h"

namespace quorvane::testing {
namespace {

// Derives from FixedClockFilterTest, so each test chooses the millisecond that seeds AddNoise by
// setting FixedMillisecond.
class NoiseTest : public FixedClockFilterTest {
protected:
};

TEST(RandomGenerator, StepsTheSeedAndScalesTheUpperBits) {
    RandomSeed = 0;
    EXPECT_EQ(Random(100), 0u);  // seed 1: 100 >> 32
    EXPECT_EQ(RandomSeed, 1u);
    // The seed is now 1, so the next step gives 1 * 134775813 + 1 = 134775814, and the result is
    // the upper half of its product with the bound.
    EXPECT_EQ(Random(0x80000000u), (std::uint64_t{134775814} * 0x80000000u) >> 32);
    EXPECT_EQ(RandomSeed, 134775814u);
    RandomSeed = 0xFFFFFFFFu;
    Random(7);
    // Unsigned arithmetic wraps, so the step from the largest seed is still exact modulo 2^32.
    EXPECT_EQ(RandomSeed, 0xFFFFFFFFu * 134775813u + 1u);
}

// A day holds 86,400,000 milliseconds, so the count must stay below that.
TEST(NoiseClock, CountsMillisecondsSinceMidnight) { EXPECT_LT(MillisecondsSinceMidnightUtc(), 24u * 60 * 60 * 1000); }

TEST_F(NoiseTest, OffsetsAreOddAndWithinTheAmplitude) {
    FixedMillisecond = 12345678;
    Load(Uniform(64, 64, RGB(128, 128, 128)));
    AddNoise(25);
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
            const TColor pixel = ImageBitmap.Pixel(x, y);
            for (const int shift : {0, 8, 16}) {
                const int offset = static_cast<int>((pixel >> shift) & 255) - 128;
                // Each draw r lies in 0..24 for amplitude 25, and the offset is 2r - 25. That
                // gives -25..23 and always an odd number. Mid-grey 128 keeps every result clear of
                // clamping.
                EXPECT_TRUE(offset >= -25 && offset <= 23 && (offset & 1) != 0) << offset;
            }
        }
}

TEST_F(NoiseTest, BlackRisesByAtMostTwentyThree) {
    FixedMillisecond = 1;
    Load(Uniform(40, 40, RGB(0, 0, 0)));
    AddNoise(25);
    bool rose = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 40; ++x)
            for (const int shift : {0, 8, 16}) {
                const int value = static_cast<int>((ImageBitmap.Pixel(x, y) >> shift) & 255);
                // On black, offsets of 2r - 25 at or below zero clamp to 0, and the largest draw,
                // 24, lifts a channel to 23.
                EXPECT_LE(value, 23);
                rose = rose || value > 0;
            }
    EXPECT_TRUE(rose);
}

TEST_F(NoiseTest, SameMillisecondSameNoiseOtherMillisecondOther) {
    const Bitmap image = Uniform(20, 20, RGB(100, 100, 100));
    FixedMillisecond = 500;
    Load(image);
    AddNoise(25);
    const Bitmap first = Copy(ImageBitmap);
    Load(image);
    AddNoise(25);
    EXPECT_TRUE(ImageBitmap.SamePixels(first));
    FixedMillisecond = 501;
    Load(image);
    AddNoise(25);
    EXPECT_FALSE(ImageBitmap.SamePixels(first));
}

// Row blocks on two threads must draw exactly what one sequential pass
// draws, and leave the seed where it would.
TEST_F(NoiseTest, LargeSelectionsDrawInPassOrder) {
    std::mt19937 random(21);
    const Bitmap image = RandomImage(random, 401, 333);
    // The last millisecond of a day tests a seed near the top of the clock's range.
    FixedMillisecond = 86399999;
    Load(image, TRect{-3, 5, 390, 340});
    reference::AddNoise(25, FixedMillisecond);
    const Bitmap expected = Copy(ImageBitmap);
    std::uint32_t seed = FixedMillisecond;
    // The work bitmap spans the whole selection, from -3..390 by 5..340, which is 394 by 336
    // pixels. Each pixel makes three draws, so the expected seed is stepped that many times.
    for (int i = 0; i < 3 * 394 * 336; ++i) seed = seed * 134775813u + 1u;
    Load(image, TRect{-3, 5, 390, 340});
    AddNoise(25);
    EXPECT_TRUE(ImageBitmap.SamePixels(expected));
    EXPECT_EQ(RandomSeed, seed);
    // The pass loops leave PixelX at the work width and PixelY at the work height.
    EXPECT_EQ(PixelX, 394);
    EXPECT_EQ(PixelY, 336);
}

TEST_F(NoiseTest, ZeroAmplitudeChangesNothingAndNegativeIsRefused) {
    std::mt19937 random(2);
    const Bitmap image = RandomImage(random, 9, 9);
    Load(image);
    // A zero amplitude must leave the image as it was. A refused negative amplitude must not touch
    // the pixels either.
    AddNoise(0);
    EXPECT_TRUE(ImageBitmap.SamePixels(image));
    EXPECT_THROW(AddNoise(-1), Error);
    EXPECT_TRUE(ImageBitmap.SamePixels(image));
}

}  // namespace
}  // namespace quorvane::testing

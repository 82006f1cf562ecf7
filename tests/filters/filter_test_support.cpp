/*
 * Implements the shared fixtures and helpers. Setup and teardown reset the document, and Load sets
 * the ImageBitmap and Selection globals that the filters read. RunFilterCommand looks a name up in
 * the command table and runs that row's steps. FixedClockFilterTest installs a clock that returns
 * FixedMillisecond in SetUp and removes it in TearDown. The other helpers build, copy, compare and
 * print bitmaps and colours.
 */
#include "filter_test_support.h"

#include "filters/command_table.h"
#include "filters/noise.h"

#include <stdexcept>

#include <cstdio>

namespace quorvane::testing {

void FilterTest::SetUp() { ResetDocument(); }

void FilterTest::TearDown() {
    // rfind with position 0 only matches at the start, so any shown box that begins with "error: "
    // fails the test.
    for (const std::string& box : services_.shown) EXPECT_NE(box.rfind("error: ", 0), 0u) << "unexpected " << box;
    ResetDocument();
}

void FilterTest::Load(const Bitmap& image, TRect selection) {
    ImageBitmap.Assign(image);
    Selection = selection;
}

// The inclusive full rectangle: a 20×10 image gives {0, 0, 19, 9}.
void FilterTest::Load(const Bitmap& image) { Load(image, TRect{0, 0, image.Width() - 1, image.Height() - 1}); }

void RunFilterCommand(const std::string& filter) {
    const CommandRow* command = FindFilterCommand(filter);
    // An unknown name throws rather than running nothing, so a misspelled command cannot pass a
    // test silently.
    if (command == nullptr) throw std::invalid_argument("no command " + filter);
    RunSteps(command->steps);
}

Bitmap Uniform(int width, int height, TColor colour) {
    Bitmap bitmap(width, height);
    bitmap.Fill(colour);
    return bitmap;
}

Bitmap RandomImage(std::mt19937& random, int width, int height) {
    Bitmap bitmap(width, height);
    std::uniform_int_distribution<int> byte(0, 255);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = bitmap.ScanLine(y);
        // Writes only the 3·width pixel bytes of each scan line, in blue, green, red order.
        for (int i = 0; i < 3 * width; ++i) row[i] = static_cast<std::uint8_t>(byte(random));
    }
    return bitmap;
}

TRect RandomSelection(std::mt19937& random, int imageWidth, int imageHeight) {
    // Starts may lie up to two pixels before the image. Sizes reach three past it, so for width 10
    // Left falls in -2..9 and Right can reach 21.
    std::uniform_int_distribution<int> left(-2, imageWidth - 1);
    std::uniform_int_distribution<int> top(-2, imageHeight - 1);
    TRect selection;
    selection.Left = left(random);
    selection.Top = top(random);
    std::uniform_int_distribution<int> width(1, imageWidth + 3);
    std::uniform_int_distribution<int> height(1, imageHeight + 3);
    selection.Right = selection.Left + width(random) - 1;
    selection.Bottom = selection.Top + height(random) - 1;
    return selection;
}

Bitmap Copy(const Bitmap& bitmap) {
    Bitmap copy;
    copy.Assign(bitmap);
    return copy;
}

int ChangedOutside(const Bitmap& a, const Bitmap& b, TRect inside) {
    int changed = 0;
    for (int y = 0; y < a.Height(); ++y)
        for (int x = 0; x < a.Width(); ++x) {
            const bool within = x >= inside.Left && x <= inside.Right && y >= inside.Top && y <= inside.Bottom;
            // Loops over a's size only, so b must be at least as large.
            if (!within && a.Pixel(x, y) != b.Pixel(x, y)) ++changed;
        }
    return changed;
}

std::string Describe(TColor colour) {
    char text[32];
    std::snprintf(text, sizeof text, "(%u, %u, %u)", colour & 255, (colour >> 8) & 255, (colour >> 16) & 255);
    return text;
}

std::uint32_t FixedMillisecond = 0;

namespace {
std::uint32_t FixedClock() { return FixedMillisecond; }
}  // namespace

void FixedClockFilterTest::SetUp() {
    FilterTest::SetUp();
    // Zeroed before the clock is installed, so a value a previous test left behind does not leak
    // in. Subclasses set their own seed after calling this.
    FixedMillisecond = 0;
    SetNoiseClock(FixedClock);
}

void FixedClockFilterTest::TearDown() {
    // Removed before the base teardown resets the document, so later fixtures see the normal clock
    // again.
    SetNoiseClock(nullptr);
    FilterTest::TearDown();
}

}  // namespace quorvane::testing

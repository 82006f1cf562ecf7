// quorvane-batch's filters are the command table's commands: each --filter
// runs its row's primitives, one by one, on the selection, as the editor's
// menu command does; --help lists every one with its menu path.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "app/document.h"
#include "filters/command_table.h"
#include "filters/noise.h"
#include "platform/bmp.h"
#include "support/batch_run.h"
#include "support/temp_files.h"

namespace quorvane::testing {
namespace {

// The same seed goes to the in-process noise clock and to the batch's --seed, so a noise filter
// draws the same numbers on both sides and the pictures can be compared pixel for pixel.
constexpr std::uint32_t Seed = 4242;
// Handed to SetNoiseClock in place of the clock; every call returns Seed, as the batch's --seed
// makes its own clock do.
std::uint32_t FixedClock() { return Seed; }

Bitmap RandomPicture() {
    // A fixed generator seed gives the same picture on every run, so a failure repeats.
    std::mt19937 random(17);
    std::uniform_int_distribution<int> byte(0, 255);
    Bitmap picture(37, 23);
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x)
            picture.SetPixel(x, y, RGB(byte(random), byte(random), byte(random) & 0xF0));
    return picture;
}

class BatchCommandsTest : public ::testing::Test {
protected:
    void SetUp() override { ResetDocument(); }
    // Clearing the noise clock keeps the fixed seed from leaking into later tests, and the
    // document is reset after each test as well as before it.
    void TearDown() override {
        SetNoiseClock(nullptr);
        ResetDocument();
    }

    TempFolder folder;
};

TEST_F(BatchCommandsTest, EveryFilterRunsItsRowsPrimitivesOnTheSelection) {
    const std::string input = folder / "in.bmp";
    const std::string output = folder / "out.bmp";
    WriteBmpFile(RandomPicture(), input);
    // The same four numbers as --select 3,2,30,15 below, in the same left, top, right, bottom
    // order that the batch's --select builds its TRect from.
    const TRect selection{3, 2, 30, 15};
    for (const CommandRow& command : CommandRows()) {
        // Rows with an empty filter name have no --filter, and the batch's help skips them the
        // same way.
        if (*command.filter == '\0') continue;
        // Each command starts again from the picture on disk, so no command sees another's result.
        ImageBitmap = ReadBmpFile(input);
        Selection = selection;
        SetNoiseClock(FixedClock);
        // The expected picture: the row's steps run one by one in this process on the same
        // selection.
        for (const Step& step : command.steps) RunStep(step);

        const BatchRun run = RunBatch(QUORVANE_BATCH, "'" + input + "' '" + output + "' --select 3,2,30,15 --seed " +
                                                          std::to_string(Seed) + " --filter " + command.filter);

        ASSERT_EQ(run.status, 0) << command.filter << ": " << run.output;
        EXPECT_TRUE(ReadBmpFile(output).SamePixels(ImageBitmap)) << command.filter;
    }
}

TEST_F(BatchCommandsTest, HelpListsEveryFilterWithItsMenuPath) {
    const BatchRun run = RunBatch(QUORVANE_BATCH, "--help");
    ASSERT_EQ(run.status, 0) << run.output;
    for (const CommandRow& command : CommandRows()) {
        if (*command.filter == '\0') continue;
        // The help prints two spaces, the name padded to 26 columns, then one space. The space
        // after the name keeps a name from matching inside a longer one that starts with it.
        const std::string name = std::string("  ") + command.filter + " ";
        const std::size_t line = run.output.find(name);
        ASSERT_NE(line, std::string::npos) << command.filter;
        // The text from after the name to the line's end. With no newline left, find gives npos
        // and substr stops at the output's end.
        const std::string rest =
            run.output.substr(line + name.size(), run.output.find('\n', line) - line - name.size());
        // The padding spaces are skipped, so only the menu path itself is compared.
        EXPECT_EQ(rest.substr(rest.find_first_not_of(' ')), MenuPath(command)) << command.filter;
    }
    // These lines fix the exact layout. "brightness-increase" has 19 characters, so 7 padding
    // spaces reach 26 columns, and with the separating space the path starts 8 spaces after the
    // name.
    EXPECT_NE(run.output.find("  brightness-increase        Filters > Brightness > Increase\n"), std::string::npos);
    EXPECT_NE(run.output.find("  rotate-left                Deform > Rotate > Left\n"), std::string::npos);
}

}  // namespace
}  // namespace quorvane::testing

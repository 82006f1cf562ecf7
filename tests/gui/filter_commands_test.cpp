// The commands of the Filters and Deform menus, run through their menu
// actions: each row of the command table takes the undo snapshot, changes
// the image exactly as its primitives run one by one do, and repaints the
// window.
#include <QMenu>

#include "filters/command_table.h"
#include "filters/levels.h"
#include "filters/noise.h"
#include "filters/statistics.h"
#include "main_form_fixture.h"
#include "support/batch_run.h"

namespace quorvane::testing {
namespace {

constexpr std::uint32_t Seed = 43210;
std::uint32_t FixedClock() { return Seed; }

// A gradient with a white block, so that every filter, the edge finder
// included, has something to change.
Bitmap Picture() {
    Bitmap picture = Gradient(300, 200);
    for (int y = 80; y < 140; ++y)
        for (int x = 100; x < 180; ++x) picture.SetPixel(x, y, RGB(255, 255, 255));
    return picture;
}

Bitmap Copy(const Bitmap& bitmap) {
    Bitmap copy;
    copy.Assign(bitmap);
    return copy;
}

QRgb Shown(const Bitmap& bitmap, int x, int y) {
    const TColor colour = bitmap.Pixel(x, y);
    return qRgb(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF);
}

class FilterCommandsTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        SetNoiseClock(FixedClock);
    }
    void TearDown() override {
        SetNoiseClock(nullptr);
        MainFormTest::TearDown();
    }

    void Trigger(const char* item) { form->MenuItem(item)->trigger(); }
    // Forgets any earlier snapshot, so that a command's own shows.
    void ForgetUndo() {
        UndoBitmap = Bitmap();
        SetMenuEnabled(DocumentMenu::UndoMenu, false);
    }
};

TEST_F(FilterCommandsTest, EveryCommandSnapshotsRunsItsPrimitivesAndRepaints) {
    Open(WriteImage("picture.bmp", Picture()));
    const TRect selection{40, 50, 260, 170};
    for (const CommandRow& command : CommandRows()) {
        if (command.steps.empty()) continue;
        ImageBitmap.Assign(Picture());
        Selection = selection;
        form->ReDraw();
        const Bitmap before = Copy(ImageBitmap);
        for (const Step& step : command.steps) RunStep(step);
        const Bitmap expected = Copy(ImageBitmap);
        const TRect expectedSelection = Selection;
        ImageBitmap.Assign(before);
        Selection = selection;
        ForgetUndo();

        Trigger(command.name);

        EXPECT_TRUE(services.shown.empty()) << command.name;
        EXPECT_TRUE(Enabled("UndoMenu")) << command.name;
        EXPECT_TRUE(UndoBitmap.SamePixels(before)) << command.name;
        EXPECT_TRUE(ImageBitmap.SamePixels(expected)) << command.name;
        EXPECT_EQ(Selection, expectedSelection) << command.name;
        // Inside the image, clear of the selection frame and of the size texts.
        const QImage client = Client();
        const bool resized = expected.Width() != before.Width() || expected.Height() != before.Height();
        auto nearFrame = [&](int x, int y) {
            return std::abs(x - expectedSelection.Left) < 3 || std::abs(x - expectedSelection.Right) < 3 ||
                   std::abs(y - expectedSelection.Top) < 3 || std::abs(y - expectedSelection.Bottom) < 3;
        };
        int changed = 0;
        for (int y = 60; y <= 160 && y < expected.Height(); y += 5)
            for (int x = 50; x <= 250 && x < expected.Width(); x += 5) {
                if (nearFrame(x, y) || (!resized && expected.Pixel(x, y) == before.Pixel(x, y))) continue;
                ++changed;
                EXPECT_EQ(client.pixel(x, y), Shown(expected, x, y)) << command.name << " at " << x << ", " << y;
            }
        EXPECT_GT(changed, 0) << command.name << " changed nothing that shows";
        services.shown.clear();
    }
}

// The Filters and Deform menus hold the table's rows in its order, each
// under its menu with its caption.
TEST_F(FilterCommandsTest, TheMenusHoldTheCommandTable) {
    std::map<std::string, QStringList> shown;   // a menu's entries as the menu shows them
    std::map<std::string, QStringList> listed;  // and as the table lists them
    for (const CommandRow& row : CommandRows()) {
        if (*row.parent == '\0') continue;
        listed[row.parent] << (row.IsRule() ? QString("-") : QString(row.name) + " " + row.caption);
        if (shown.count(row.parent) != 0) continue;
        for (QAction* action : form->MenuItem(row.parent)->menu()->actions())
            shown[row.parent] << (action->isSeparator() ? QString("-") : action->objectName() + " " + action->text());
    }
    EXPECT_EQ(shown, listed);
}

// Every command of the menus that runs primitives is a filter of
// quorvane-batch, and the menu item and the filter leave the same pixels.
TEST_F(FilterCommandsTest, TheMenuAndTheBatchToolAgree) {
    const std::string input = WriteImage("picture.bmp", Picture());
    const std::string output = (folder / "batch.bmp").string();
    for (const CommandRow& command : CommandRows()) {
        if (command.steps.empty() && *command.filter == '\0') continue;
        ASSERT_STRNE(command.filter, "") << command.name << " is not offered to quorvane-batch";
        Open(input);
        Selection = TRect{40, 50, 260, 170};
        Trigger(command.name);

        const BatchRun run =
            RunBatch(QUORVANE_BATCH, "'" + input + "' '" + output + "' --select 40,50,260,170 --seed " +
                                         std::to_string(Seed) + " --filter " + command.filter);

        ASSERT_EQ(run.status, 0) << command.filter << ": " << run.output;
        EXPECT_TRUE(services.shown.empty()) << command.name;
        EXPECT_TRUE(ReadBmpFile(output).SamePixels(ImageBitmap)) << command.filter;
    }
}

TEST_F(FilterCommandsTest, StatisticsReportWithoutSnapshot) {
    Open(WriteImage("picture.bmp", Picture()));
    Selection = TRect{10, 10, 20, 20};
    ForgetUndo();
    const std::string expected = "message: " + StatisticsText(MeasureImage(), CurrentFileName);

    Trigger("StatisticsMenu");

    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0], expected);
    EXPECT_NE(services.shown[0].find("Dimensions: 300 X 200\r\n"), std::string::npos);
    EXPECT_FALSE(Enabled("UndoMenu"));
    EXPECT_TRUE(UndoBitmap.Empty());
    EXPECT_TRUE(ImageBitmap.SamePixels(Picture()));
}

TEST_F(FilterCommandsTest, OptimizeOnAFlatSelectionShowsTheErrorAndKeepsTheImage) {
    Open(WriteImage("picture.bmp", Picture()));
    Selection = TRect{110, 90, 170, 130};  // inside the white block
    ForgetUndo();

    Trigger("OptimizeMenu");

    EXPECT_EQ(services.shown, std::vector<std::string>{"error: Floating point division by zero."});
    EXPECT_TRUE(ImageBitmap.SamePixels(Picture()));
    EXPECT_TRUE(Enabled("UndoMenu"));
    EXPECT_TRUE(UndoBitmap.SamePixels(Picture()));
}

}  // namespace
}  // namespace quorvane::testing

/*
 * Tests the main form's scan command against the scripted source manager loaded from FAKE_DSM_DIR.
 * Each test fills FakeDsmScript() with batches of pages, triggers ScanMenu, and checks the
 * document bitmap, undo bitmap, selection, shown messages and which menus are enabled. SetUp
 * resets the shared script and the plain message queue before the form fixture starts, then
 * records the live block count. TearDown replaces the shared TWAIN connection and compares the
 * count again, so any scanned image left unfreed fails the test.
 */
#include <gtest/gtest.h>

#include <QAction>
#include <cstdlib>

#include "gui/main_form_fixture.h"
#include "platform/dynamic_library.h"
#include "platform/message_queue.h"
#include "sources/multitwain_inner.h"
#include "sources/twain_fake_dsm.h"

namespace quorvane::testing {
namespace {

// Menus that only make sense with an image; tests expect all of them off with no document and all
// on after a scan.
const char* const ImageMenus[] = {"SaveasMenu", "PrintMenu", "FiltersMenu", "DeformMenu", "CopyMenu", "SelectallMenu"};

class ScanCommandTest : public MainFormTest {
protected:
    // The fake's script and the message queue outlive each test, so both are reset here before the
    // form is built.
    void SetUp() override {
        ::setenv(SourceManagerFolderVariable, FAKE_DSM_DIR, 1);
        FakeDsmScript() = FakeScript{};
        // The script's default is true; turning it off means PostNextEvent posts nothing once the
        // batches run out.
        FakeDsmScript().closeAfterBatches = false;
        ThePlainMessageQueue().Clear();
        MainFormTest::SetUp();
        // Taken after the fixture's own setup, so blocks the form holds from the start are not
        // counted as leaks.
        blocksBefore = LiveBlockCount();
    }
    void TearDown() override {
        MainFormTest::TearDown();
        // A fresh connection with the default application identity, so no state from this test's
        // scan reaches the next one.
        Twain() = TwainConnection{.application = DefaultApplicationIdentity()};
        EXPECT_EQ(LiveBlockCount(), blocksBefore) << "scanned images leaked";
        ::unsetenv(SourceManagerFolderVariable);
    }
    void Scan() { form->MenuItem("ScanMenu")->trigger(); }
    // A page of the fake is grey in the level of its number: batch x 16 + page + 1.
    static FakeTransfer Page(int width, int height) { return {TWRC_XFERDONE, width, height}; }
    // Checks the size, then that every pixel is the given grey, then that the selection covers the
    // whole image. The first page of the first batch is 0 x 16 + 0 + 1 = 1, which is why the tests
    // pass level 1.
    void ExpectDocumentIs(int width, int height, int level) {
        ASSERT_EQ(ImageBitmap.Width(), width);
        ASSERT_EQ(ImageBitmap.Height(), height);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) ASSERT_EQ(ImageBitmap.Pixel(x, y), RGB(level, level, level));
        EXPECT_EQ(Selection, (TRect{0, 0, width - 1, height - 1}));
    }

    std::size_t blocksBefore = 0;
};

// Points the manager folder somewhere empty, overriding SetUp. The 1x1 undo bitmap is a marker: if
// it is still 1 wide afterwards, the failed scan did not record an undo step. Both the selection
// step and the acquisition step report the load failure.
TEST_F(ScanCommandTest, WithoutSourceManagerBothStepsSaySoAndNothingChanges) {
    ::setenv(SourceManagerFolderVariable, "/nonexistent-folder", 1);
    Open(WriteImage("before.bmp", Gradient(5, 4)));
    UndoBitmap.SetSize(1, 1);
    Scan();
    const std::string loadFailed = "message: Unable to load Source Manager (TWAIN_32.DLL)";
    EXPECT_EQ(services.shown, (std::vector<std::string>{loadFailed, loadFailed}));
    EXPECT_EQ(ImageBitmap.Width(), 5);
    EXPECT_EQ(UndoBitmap.Width(), 1);
}

TEST_F(ScanCommandTest, ClosingTheSourceWithoutScanningChangesNothing) {
    // With no batches, the ENABLEDS answer posts MSG_CLOSEDSREQ at once, so the source closes
    // without any transfer.
    FakeDsmScript().closeAfterBatches = true;
    Scan();
    EXPECT_TRUE(services.shown.empty());
    EXPECT_EQ(ImageBitmap.Width(), 0);
    for (const char* item : ImageMenus) EXPECT_FALSE(Enabled(item)) << item;
}

// Three pages arrive in one batch. The document takes only the first one (3x2, grey 1), keeps its
// file name, and one undo brings back the 5x4 gradient.
TEST_F(ScanCommandTest, FeederBatchGivesItsFirstPageWithOneUndoStep) {
    Open(WriteImage("before.bmp", Gradient(5, 4)));
    FakeDsmScript().batches = {{Page(3, 2), Page(7, 7), Page(1, 1)}};
    Scan();
    ExpectDocumentIs(3, 2, 1);
    EXPECT_TRUE(services.shown.empty());
    EXPECT_EQ(CurrentFileName, (folder / "before.bmp").string());
    EXPECT_EQ(form->ScannedImage.Width, 25);
    form->UndoMenuClick(nullptr);
    EXPECT_EQ(ImageBitmap.Width(), 5);
    EXPECT_EQ(ImageBitmap.Pixel(4, 3), Gradient(5, 4).Pixel(4, 3));
}

TEST_F(ScanCommandTest, NoSecondScanCanStartWhileTheSourceIsUp) {
    // Static because the notification is a captureless lambda that cannot reach test locals. It
    // runs once per image during the scan and records whether ScanMenu was enabled at that moment.
    static TMainForm* scanning = nullptr;
    static bool enabledDuringScan = true;
    scanning = form.get();
    TWAIN_SetImageNotification(
        [](BlockHandle, int) { enabledDuringScan = scanning->MenuItem("ScanMenu")->isEnabled(); });
    FakeDsmScript().batches = {{Page(2, 2)}};
    Scan();
    TWAIN_SetImageNotification(nullptr);
    EXPECT_FALSE(enabledDuringScan);
    // After the scan returns, the menu is enabled again.
    EXPECT_TRUE(Enabled("ScanMenu"));
}

TEST_F(ScanCommandTest, ScanIntoAnEmptyWindowEnablesTheImageMenusButNotSave) {
    // The source selection is cancelled, yet the scan still acquires the page.
    FakeDsmScript().userSelectCancels = true;
    FakeDsmScript().batches = {{Page(4, 3)}};
    Scan();
    ExpectDocumentIs(4, 3, 1);
    for (const char* item : ImageMenus) EXPECT_TRUE(Enabled(item)) << item;
    EXPECT_FALSE(Enabled("SaveMenu"));
}

TEST_F(ScanCommandTest, AnUnreadableFirstImageIsAnErrorAndEveryImageIsReleased) {
    Open(WriteImage("before.bmp", Gradient(5, 4)));
    // missingRows makes the header claim 102 rows while the block holds 2, so this page cannot be
    // read.
    FakeTransfer unreadable = Page(3, 2);
    unreadable.missingRows = 100;
    FakeDsmScript().batches = {{unreadable, Page(2, 2)}};
    Scan();
    // Exactly one message, prefixed "error: ". The document keeps its old pixels, and TearDown's
    // block count checks that both scanned images were freed.
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0].rfind("error: ", 0), 0u) << services.shown[0];
    EXPECT_EQ(ImageBitmap.Width(), 5);
    EXPECT_EQ(ImageBitmap.Pixel(4, 3), Gradient(5, 4).Pixel(4, 3));
}

TEST_F(ScanCommandTest, EachScanGivesTheDocumentTheSizeOfItsImage) {
    for (const auto& [width, height] : {std::pair{6, 2}, std::pair{2, 5}}) {
        FakeDsmScript().batches = {{Page(width, height)}};
        // The fake's batch counter stays past the end after the previous scan, so it is rewound
        // along with the new batch. Each scan therefore yields grey 1.
        FakeDsmScript().batch = 0;
        Scan();
        ExpectDocumentIs(width, height, 1);
    }
}

}  // namespace
}  // namespace quorvane::testing

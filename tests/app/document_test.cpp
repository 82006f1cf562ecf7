/*
 * Tests the document module's shared state (ImageBitmap, WorkBitmap, UndoBitmap and Selection) and
 * its functions for selection, undo, cancel, open and save. RecordingView registers itself as the
 * document view, so each test can count repaints and see menu changes in order. Before each test
 * the fixture resets the document and creates a per-process temporary folder, and afterwards it
 * deletes that folder. Numbered builds pictures whose pixels encode their own coordinates, so a
 * copied or restored pixel can be traced back to where it came from.
 */
#include "app/document.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/bmp.h"
#include "platform/error.h"
#include "support/scripted_services.h"

namespace quorvane {
namespace {

namespace fs = std::filesystem;

// Records the repaints and menu changes the document asks for.
class RecordingView final : public DocumentView {
public:
    // Registering in the constructor and unregistering in the destructor ties the registration to
    // the fixture's lifetime, so no test leaves a dangling view behind.
    RecordingView() { SetDocumentView(this); }
    ~RecordingView() override { SetDocumentView(nullptr); }
    void ReDraw() override { ++repaints; }
    void MenuEnabledChanged(DocumentMenu item, bool enabled) override { changes.push_back({item, enabled}); }

    int repaints = 0;
    std::vector<std::pair<DocumentMenu, bool>> changes;
};

// Pixel (x, y) gets red 10x, green 10y and blue 200; for example, (2, 1) is RGB(20, 10, 200). The
// tests use pictures small enough for these values to fit in a byte.
Bitmap Numbered(int width, int height) {
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) bitmap.SetPixel(x, y, RGB(x * 10, y * 10, 200));
    return bitmap;
}

class DocumentTest : public ::testing::Test {
protected:
    // The document is reset first, so that each test starts without state left by the one before.
    void SetUp() override {
        ResetDocument();
        // The process id in the folder name keeps test processes that run at the same time from
        // sharing a folder.
        folder = fs::temp_directory_path() / ("quorvane-document-" + std::to_string(::getpid()));
        fs::create_directories(folder);
    }
    // Everything the test wrote is removed, including files a failed save may have left.
    void TearDown() override { fs::remove_all(folder); }

    // Returns the full path, so tests can open the file or compare its size.
    std::string WriteBmp(const std::string& name, const Bitmap& picture) {
        const std::string path = (folder / name).string();
        WriteBmpFile(picture, path);
        return path;
    }

    // The services record each message shown as a "kind: text" string, which the tests compare.
    testing::ScriptedServices services;
    RecordingView view;
    fs::path folder;
};

TEST_F(DocumentTest, SelectAllAndEmptySelections) {
    // Selections are inclusive: a 640 x 480 image selects 0..639 by 0..479, and an empty image
    // gives right and bottom of -1.
    ImageBitmap.SetSize(640, 480);
    SelectAll();
    EXPECT_EQ(Selection, (TRect{0, 0, 639, 479}));
    ImageBitmap = Bitmap();
    SelectAll();
    EXPECT_EQ(Selection, (TRect{0, 0, -1, -1}));

    struct Case {
        TRect selection;
        bool empty;
    };
    // By these cases, a selection is empty when its right is not past its left or its bottom is
    // not past its top. So {5,5,6,5} and the reversed rectangle are empty, while {0,0,1,1},
    // negative corners and the full int range are not.
    const Case cases[] = {
        {{20, 30, 120, 90}, false}, {{0, 0, 1, 1}, false},
        {{5, 5, 5, 50}, true},      {{5, 5, 50, 5}, true},
        {{120, 90, 20, 30}, true},  {{5, 5, 6, 5}, true},
        {{-10, -10, 3, 3}, false},  {{INT32_MIN, 0, INT32_MAX, 9}, false},
    };
    for (const Case& c : cases) {
        Selection = c.selection;
        // Left and top are printed to identify the failing case.
        EXPECT_EQ(IsSelectionEmpty(), c.empty) << c.selection.Left << "," << c.selection.Top;
    }
}

TEST_F(DocumentTest, ReDrawNormalisesAReversedSelection) {
    // ReDraw puts a reversed rectangle into left-top and right-bottom order before the single
    // repaint.
    Selection = TRect{120, 90, 20, 30};
    ReDraw();
    EXPECT_EQ(Selection, (TRect{20, 30, 120, 90}));
    EXPECT_EQ(view.repaints, 1);
}

TEST_F(DocumentTest, SelectionCopyReachesPastTheImageAndWritesBackClipped) {
    // The selection 2..5 by 1..3 on a 4 x 3 image is also 4 x 3, but only columns 2..3 and rows
    // 1..2 lie inside. Work pixel (2, 0) is image column 4 and work pixel (0, 2) is image row 3,
    // so both come back as OutsideImageColour.
    ImageBitmap = Numbered(4, 3);
    Selection = TRect{2, 1, 5, 3};  // two columns and one row outside
    CopySelectionToWork();
    ASSERT_EQ(WorkBitmap.Width(), 4);
    ASSERT_EQ(WorkBitmap.Height(), 3);
    EXPECT_EQ(WorkBitmap.Pixel(0, 0), ImageBitmap.Pixel(2, 1));
    EXPECT_EQ(WorkBitmap.Pixel(1, 1), ImageBitmap.Pixel(3, 2));
    EXPECT_EQ(WorkBitmap.Pixel(2, 0), OutsideImageColour);
    EXPECT_EQ(WorkBitmap.Pixel(0, 2), OutsideImageColour);

    // Writing back changes only the part inside the image. Pixel (1, 1) lies outside the selection
    // and keeps Numbered's RGB(10, 10, 200), and the image does not grow.
    WorkBitmap.Fill(RGB(1, 2, 3));
    WriteWorkToSelection();
    EXPECT_EQ(ImageBitmap.Pixel(2, 1), RGB(1, 2, 3));
    EXPECT_EQ(ImageBitmap.Pixel(3, 2), RGB(1, 2, 3));
    EXPECT_EQ(ImageBitmap.Pixel(1, 1), RGB(10, 10, 200));
    EXPECT_EQ(ImageBitmap.Width(), 4);
}

TEST_F(DocumentTest, UndoSnapshotSurvivesRestoreAndTogglesTheItem) {
    ImageBitmap = Numbered(5, 4);
    Selection = TRect{1, 1, 2, 2};
    // UpdateUndo snapshots the image and enables Undo. RestoreUndo brings the snapshot back, keeps
    // a copy in UndoBitmap, disables Undo and selects the whole 5 x 4 image, giving {0, 0, 4, 3}.
    UpdateUndo();
    EXPECT_TRUE(IsMenuEnabled(DocumentMenu::UndoMenu));
    ImageBitmap = Numbered(2, 2);
    RestoreUndo();
    EXPECT_TRUE(ImageBitmap.SamePixels(Numbered(5, 4)));
    EXPECT_TRUE(UndoBitmap.SamePixels(Numbered(5, 4)));
    EXPECT_FALSE(IsMenuEnabled(DocumentMenu::UndoMenu));
    EXPECT_EQ(Selection, (TRect{0, 0, 4, 3}));
}

// A cancelled command leaves no trace: image, selection, the snapshot before
// it and the Undo item, whether Undo was on (an earlier command) or off.
TEST_F(DocumentTest, CancelCommandPutsBackTheDocumentAndTheUndoBeforeIt) {
    for (const bool earlierCommand : {true, false}) {
        ResetDocument();
        ImageBitmap = Numbered(6, 5);
        if (earlierCommand) {
            UpdateUndo();
            ImageBitmap = Numbered(5, 4);
        }
        Selection = TRect{1, 1, 3, 2};
        // Holds whatever snapshot existed before the command's own UpdateUndo replaces it.
        Bitmap undoBefore;
        undoBefore.Assign(UndoBitmap);

        // This snapshot is the command's own; CancelCommand restores the image from it and then
        // has to put back undoBefore and the earlier Undo state.
        UpdateUndo();
        ImageBitmap = Numbered(3, 3);  // a transform that was cut short
        ImageBitmap.SetPixel(0, 0, RGB(1, 2, 3));
        Selection = TRect{0, 0, 2, 2};
        CancelCommand();

        // The image expected back is the one current when the command started: 5 x 4 after an
        // earlier command, and 6 x 5 otherwise.
        EXPECT_TRUE(ImageBitmap.SamePixels(Numbered(earlierCommand ? 5 : 6, earlierCommand ? 4 : 5))) << earlierCommand;
        EXPECT_EQ(Selection, (TRect{1, 1, 3, 2})) << earlierCommand;
        EXPECT_TRUE(UndoBitmap.SamePixels(undoBefore)) << earlierCommand;
        EXPECT_EQ(IsMenuEnabled(DocumentMenu::UndoMenu), earlierCommand);
        // The snapshot that was put back still undoes the earlier command, back to the 6 x 5
        // original.
        if (earlierCommand) {
            RestoreUndo();
            EXPECT_TRUE(ImageBitmap.SamePixels(Numbered(6, 5)));
        }
    }
}

// Because the reader is chosen by a substring of the upper-cased path, "photo.bmp.backup" opens as
// BMP. A rejected name shows one message and leaves the image empty.
TEST_F(DocumentTest, OpenChoosesTheReaderBySubstringOfTheUpperCasedPath) {
    const Bitmap picture = Numbered(3, 2);
    struct Case {
        std::string name;
        bool opens;
    };
    const Case cases[] = {
        {"plain.bmp", true},     {"UPPER.BMP", true},  {"photo.bmp.backup", true},
        {"picture.jpeg", false}, {"notes.txt", false},
    };
    for (const Case& c : cases) {
        ResetDocument();
        services.shown.clear();
        // Every case holds the same BMP bytes, so only the final name decides whether OpenFile
        // accepts it.
        const std::string path = WriteBmp(c.name + ".tmp", picture);
        fs::rename(path, folder / c.name);
        EXPECT_EQ(OpenFile((folder / c.name).string()), c.opens) << c.name;
        if (c.opens) {
            EXPECT_TRUE(ImageBitmap.SamePixels(picture)) << c.name;
            EXPECT_TRUE(services.shown.empty());
        } else {
            EXPECT_TRUE(ImageBitmap.Empty()) << c.name;
            EXPECT_EQ(services.shown, std::vector<std::string>{"message: You must specify a BMP or JPG file."});
        }
    }
}

TEST_F(DocumentTest, OpenEnablesTheImageItemsInOrderAndKeepsUndo) {
    const std::string path = WriteBmp("a.bmp", Numbered(6, 5));
    ASSERT_TRUE(OpenFile(path));
    using M = DocumentMenu;
    // Enabling order matters, because the recorded changes are compared as a sequence.
    const std::vector<std::pair<DocumentMenu, bool>> expected = {
        {M::SaveasMenu, true}, {M::SaveMenu, true}, {M::PrintMenu, true},     {M::FiltersMenu, true},
        {M::DeformMenu, true}, {M::CopyMenu, true}, {M::SelectallMenu, true},
    };
    // ResetDocument's own changes come first.
    ASSERT_GE(view.changes.size(), expected.size());
    // Takes the last expected.size() changes and compares them, in order, with the list.
    EXPECT_EQ(std::vector(view.changes.end() - static_cast<long>(expected.size()), view.changes.end()), expected);
    // Opening selects the whole 6 x 5 image, and Undo stays off.
    EXPECT_EQ(Selection, (TRect{0, 0, 5, 4}));
    EXPECT_FALSE(IsMenuEnabled(DocumentMenu::UndoMenu));
    EXPECT_GE(view.repaints, 1);
}

TEST_F(DocumentTest, PasteEnablesEverythingButSave) {
    // Passing false leaves Save disabled while Save as and Select all are enabled.
    EnableImageMenus(false);
    EXPECT_TRUE(IsMenuEnabled(DocumentMenu::SaveasMenu));
    EXPECT_FALSE(IsMenuEnabled(DocumentMenu::SaveMenu));
    EXPECT_TRUE(IsMenuEnabled(DocumentMenu::SelectallMenu));
}

TEST_F(DocumentTest, AFileThatCannotBeReadLeavesTheDocumentAsItWas) {
    // A file with the BMP signature but no valid content throws, and so does a missing file;
    // neither touches the image, the selection or the Save item.
    ImageBitmap = Numbered(3, 3);
    Selection = TRect{0, 0, 1, 1};
    const fs::path broken = folder / "broken.bmp";
    std::ofstream(broken) << "BM this is not a bitmap";
    EXPECT_THROW(OpenFile(broken.string()), Error);
    EXPECT_THROW(OpenFile((folder / "missing.bmp").string()), Error);
    EXPECT_TRUE(ImageBitmap.SamePixels(Numbered(3, 3)));
    EXPECT_EQ(Selection, (TRect{0, 0, 1, 1}));
    EXPECT_FALSE(IsMenuEnabled(DocumentMenu::SaveMenu));
}

TEST_F(DocumentTest, SaveRefusesOtherNamesAndEnablesSaveAfterWriting) {
    ImageBitmap = Numbered(7, 3);
    // Only .BMP and .JPG names are saved. Other names and the empty name each show the same
    // message, and nothing is written.
    EXPECT_FALSE(SaveImageFile((folder / "out.png").string()));
    EXPECT_FALSE(SaveImageFile(""));
    EXPECT_EQ(services.shown.size(), 2u);
    EXPECT_EQ(services.shown[0], "message: You must specify a .BMP or .JPG file.\r\nexample: MyPic.bmp");
    EXPECT_FALSE(fs::exists(folder / "out.png"));
    EXPECT_FALSE(IsMenuEnabled(DocumentMenu::SaveMenu));

    const std::string path = (folder / "out.BMP").string();
    // The extension is matched regardless of case, and Save becomes enabled only once a file has
    // been written.
    EXPECT_TRUE(SaveImageFile(path));
    EXPECT_TRUE(IsMenuEnabled(DocumentMenu::SaveMenu));
    EXPECT_TRUE(ReadBmpFile(path).SamePixels(ImageBitmap));
}

TEST_F(DocumentTest, AFailedSaveKeepsTheExistingFile) {
    // An empty image cannot be encoded as JPEG, so the save throws. keep.jpg keeps its old size,
    // and the folder still holds just the two files, so no partial file is left behind.
    ImageBitmap = Numbered(7, 3);
    const std::string path = WriteBmp("keep.bmp", Numbered(2, 2));
    const auto before = fs::file_size(path);
    ImageBitmap = Bitmap();  // nothing to encode as JPEG
    const std::string jpegPath = (folder / "keep.jpg").string();
    fs::copy_file(path, jpegPath);
    EXPECT_THROW(SaveImageFile(jpegPath), Error);
    EXPECT_EQ(fs::file_size(jpegPath), before);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), fs::directory_iterator()), 2);
}

// Only ASCII letters change; the other characters keep their bytes.
TEST(UpperCase, ChangesOnlyAsciiLetters) { EXPECT_EQ(UpperCase("a.bmp/ÄÖ.jpg"), "A.BMP/ÄÖ.JPG"); }

}  // namespace
}  // namespace quorvane

/*
 * Drives the main form's File and Edit commands through the `services` test doubles. These hold
 * canned dialog file names and yes/no answers, a clipboard, and a list of shown texts prefixed
 * "message:", "confirm:" or "error:". Each test checks the shared globals ImageBitmap,
 * CurrentFileName and Selection, along with the window caption and which menus are enabled. One
 * test installs the Qt services so it can reach the real system clipboard, then puts the doubles
 * back for everything else. Drag and drop, exit, dialog name filters and the about box are covered
 * as well.
 */
#include <QApplication>
#include <QClipboard>
#include <QDropEvent>
#include <QLabel>
#include <QMimeData>
#include <QTest>
#include <QUrl>
#include <fstream>

#include "main_form_fixture.h"
#include "platform/error.h"
#include "platform/qt/qt_services.h"

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(MainFormTest, OpenThroughTheDialog) {
    // A nullopt file name stands for a cancelled dialog: nothing loads and the image stays empty.
    services.fileNames = {std::nullopt};
    form->OpenMenuClick(nullptr);
    EXPECT_TRUE(ImageBitmap.Empty());
    EXPECT_EQ(services.dialogRequests.at(0).filter, "Images|*.bmp;*.jpg;*.jpeg");

    const std::string path = WriteImage("chosen.bmp", Gradient(40, 30));
    services.fileNames = {path};
    form->OpenMenuClick(nullptr);
    EXPECT_EQ(CurrentFileName, path);
    EXPECT_TRUE(ImageBitmap.SamePixels(Gradient(40, 30)));
    EXPECT_TRUE(Enabled("SaveMenu"));
    EXPECT_TRUE(Enabled("FiltersMenu"));

    // A file that fails to read puts the path and the caption back: Save
    // then writes to the document's own file, not over the one that failed.
    const std::string damaged = (folder / "damaged.jpg").string();
    // These three bytes fail to decode, so the open throws. The checks after it show that the
    // previous path and caption come back; saving then rewrites doc's own file and leaves the
    // damaged file at its 3 bytes.
    std::ofstream(damaged) << "\xFF\xD8\xFF";
    services.fileNames = {damaged};
    EXPECT_THROW(form->OpenMenuClick(nullptr), Error);
    EXPECT_EQ(CurrentFileName, path);
    EXPECT_EQ(form->windowTitle(), QString::fromStdString("Quorvane - " + path));
    form->SaveMenuClick(nullptr);
    EXPECT_EQ(fs::file_size(damaged), 3u);
    EXPECT_TRUE(ReadBmpFile(path).SamePixels(Gradient(40, 30)));

    // A refused file keeps its path in the caption, the document stays.
    services.fileNames = {(folder / "picture.jpeg").string()};
    // The dialog filter lists *.jpeg, yet opening this (never written) file only shows the
    // message. CurrentFileName takes the refused path while the pixels stay those of the gradient.
    form->OpenMenuClick(nullptr);
    EXPECT_EQ(services.shown.back(), "message: You must specify a BMP or JPG file.");
    EXPECT_EQ(CurrentFileName, (folder / "picture.jpeg").string());
    EXPECT_TRUE(ImageBitmap.SamePixels(Gradient(40, 30)));
}

TEST_F(MainFormTest, SaveAsAsksBeforeOverwriting) {
    Open(WriteImage("doc.bmp", Gradient(30, 20)));
    const std::string target = WriteImage("existing.bmp", Gradient(5, 5));
    const auto before = fs::file_size(target);

    services.fileNames = {target};
    // Answering no to the overwrite question leaves the target's size and the document's file name
    // as they were.
    services.answers = {false};
    form->SaveasMenuClick(nullptr);
    EXPECT_EQ(services.shown.back(), "confirm: File exists. Overwrite?");
    EXPECT_EQ(fs::file_size(target), before);
    EXPECT_EQ(CurrentFileName, (folder / "doc.bmp").string());
    EXPECT_EQ(services.dialogRequests.back().defaultExtension, "bmp");

    services.fileNames = {target};
    services.answers = {true};
    form->SaveasMenuClick(nullptr);
    EXPECT_TRUE(ReadBmpFile(target).SamePixels(Gradient(30, 20)));
    EXPECT_EQ(form->windowTitle(), QString::fromStdString("Quorvane - " + target));

    const std::string fresh = (folder / "fresh.bmp").string();
    services.fileNames = {fresh};
    form->SaveasMenuClick(nullptr);  // no question for a new file
    EXPECT_TRUE(fs::exists(fresh));
}

TEST_F(MainFormTest, UndoRestoresOnceAndCopyPasteRoundTrips) {
    Open(WriteImage("doc.bmp", Gradient(200, 150)));
    UpdateUndo();
    ImageBitmap.Fill(RGB(1, 1, 1));
    form->UndoMenuClick(nullptr);
    EXPECT_TRUE(ImageBitmap.SamePixels(Gradient(200, 150)));
    EXPECT_FALSE(Enabled("UndoMenu"));

    Selection = TRect{20, 30, 120, 90};
    form->CopyMenuClick(nullptr);
    ASSERT_TRUE(services.clipboard.has_value());
    // The selection rectangle is inclusive on both ends: 120 - 20 + 1 = 101 wide and 90 - 30 + 1 =
    // 61 high.
    EXPECT_EQ(services.clipboard->Width(), 101);
    EXPECT_EQ(services.clipboard->Height(), 61);
    EXPECT_EQ(services.clipboard->Pixel(0, 0), ImageBitmap.Pixel(20, 30));
    EXPECT_FALSE(WorkBitmap.HasPixels());
    EXPECT_EQ(Selection, (TRect{20, 30, 120, 90}));

    // Pasting replaces the document. The selection becomes the whole pasted image, 0..100 by
    // 0..60, and the file name is cleared, so the caption drops its path.
    form->PasteMenuClick(nullptr);
    EXPECT_EQ(ImageBitmap.Width(), 101);
    EXPECT_EQ(Selection, (TRect{0, 0, 100, 60}));
    EXPECT_TRUE(CurrentFileName.empty());
    EXPECT_EQ(form->windowTitle(), "Quorvane");

    // Save after a paste has no file name to write to.
    form->SaveMenuClick(nullptr);
    EXPECT_EQ(services.shown.back(), "message: You must specify a .BMP or .JPG file.\r\nexample: MyPic.bmp");
}

TEST_F(MainFormTest, PasteWithoutAPictureChangesNothing) {
    form->PasteMenuClick(nullptr);
    EXPECT_EQ(services.shown, std::vector<std::string>{"message: No clipboard data available."});
    EXPECT_FALSE(Enabled("SaveasMenu"));
    // With nothing pasted, the client area keeps its 260 by 0 size.
    EXPECT_EQ(ClientSize(), QSize(260, 0));
}

TEST_F(MainFormTest, TheSystemClipboardCarriesPicturesAndRefusesText) {
    InstallQtServices(form.get());
    // The Qt clipboard is kept, while messages, file dialogs and cursor go back to the test
    // doubles, so the answers and shown texts still work here.
    ClipboardService* clipboard = TheServices().clipboard;
    TheServices().messages = &services;
    TheServices().fileDialogs = &services;
    TheServices().cursor = &services;
    TheServices().clipboard = clipboard;

    Open(WriteImage("doc.bmp", Gradient(50, 40)));
    Selection = TRect{5, 5, 24, 14};
    form->CopyMenuClick(nullptr);
    const QImage onClipboard = QApplication::clipboard()->image();
    // The inclusive selection 5..24 by 5..14 gives a 20 by 10 picture on the system clipboard.
    EXPECT_EQ(onClipboard.size(), QSize(20, 10));
    EXPECT_EQ(onClipboard.pixel(0, 0), qRgb(5, 5, 10));

    form->PasteMenuClick(nullptr);
    EXPECT_EQ(ImageBitmap.Width(), 20);
    // The pasted image starts at the selection's corner, so pasted pixel (3, 2) matches gradient
    // pixel (3 + 5, 2 + 5).
    EXPECT_EQ(ImageBitmap.Pixel(3, 2), Gradient(50, 40).Pixel(8, 7));

    QApplication::clipboard()->setText("just words");
    form->PasteMenuClick(nullptr);
    EXPECT_EQ(services.shown.back(), "message: No clipboard data available.");
    EXPECT_EQ(ImageBitmap.Width(), 20);
}

TEST_F(MainFormTest, DroppedFilesOpenInTurnWithoutChangingTheCaption) {
    const std::string first = WriteImage("first.bmp", Gradient(30, 30));
    const std::string second = WriteImage("second.bmp", Gradient(60, 20));
    auto drop = [&](const QStringList& paths) {
        QMimeData data;
        QList<QUrl> urls;
        for (const QString& path : paths) urls << QUrl::fromLocalFile(path);
        data.setUrls(urls);
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &enter);
        // The drag must be accepted on enter, or the drop event that follows would not be
        // delivered.
        EXPECT_TRUE(enter.isAccepted());
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(form.get(), &dropped);
    };
    drop({QString::fromStdString(first), QString::fromStdString(second)});
    // Both files open in turn and the last one stays. A dropped file sets neither the file name
    // nor the caption.
    EXPECT_TRUE(ImageBitmap.SamePixels(Gradient(60, 20)));
    EXPECT_TRUE(CurrentFileName.empty());
    EXPECT_EQ(form->windowTitle(), "Quorvane");

    // A long path is taken whole; an unreadable file ends the drop.
    const fs::path deep = folder / std::string(200, 'd') / std::string(120, 'e');
    fs::create_directories(deep);
    // The deep folder gives a path of over 320 characters. The broken file comes second, so
    // `first` is never opened: the image stays the 12 by 12 one and the last shown text is an
    // error.
    const std::string longPath = WriteImage((fs::relative(deep, folder) / "long.bmp").string(), Gradient(12, 12));
    std::ofstream(folder / "broken.bmp") << "not a picture";
    drop({QString::fromStdString(longPath), QString::fromStdString((folder / "broken.bmp").string()),
          QString::fromStdString(first)});
    EXPECT_TRUE(ImageBitmap.SamePixels(Gradient(12, 12)));
    ASSERT_FALSE(services.shown.empty());
    EXPECT_EQ(services.shown.back().rfind("error: ", 0), 0u);
}

TEST_F(MainFormTest, ExitAsksFirst) {
    form->show();
    services.answers = {false};
    form->ExitMenuClick(nullptr);
    EXPECT_TRUE(form->isVisible());
    services.answers = {true};
    form->ExitMenuClick(nullptr);
    EXPECT_FALSE(form->isVisible());
    EXPECT_EQ(services.shown, (std::vector<std::string>{"confirm: Exit now?", "confirm: Exit now?"}));
}

TEST(QtNameFilters, ShowEachPatternOnce) {
    // Each "description|patterns" pair becomes one Qt filter, with semicolons turned into spaces
    // inside parentheses. A description that already ends in its patterns is kept as it is rather
    // than getting them again.
    EXPECT_EQ(QtNameFilters("Images|*.bmp;*.jpg;*.jpeg"), QStringList{"Images (*.bmp *.jpg *.jpeg)"});
    EXPECT_EQ(QtNameFilters("Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg"),
              (QStringList{"Bitmap (*.bmp)", "JPEG (*.jpg)"}));
}

TEST_F(MainFormTest, AboutBoxShowsTheVersion) {
    form->AboutMenuClick(nullptr);
    ASSERT_TRUE(AboutBox->isVisible());
    EXPECT_EQ(AboutBox->windowTitle(), "About");
    auto* version = AboutBox->findChild<QLabel*>("Version");
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), "Version 3.2.4 Drag And Drop");
    // The about box's button hides it again.
    AboutBox->BitBtn1Click(nullptr);
    EXPECT_FALSE(AboutBox->isVisible());
}

}  // namespace
}  // namespace quorvane::testing

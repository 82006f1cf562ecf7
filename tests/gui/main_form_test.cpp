/*
 * Tests the main window through the MainFormTest fixture: its starting state, the menu captions,
 * shortcuts and pictures, how the client area is sized and painted once an image is open,
 * selection by dragging the mouse, and opening a file named on the command line. Each test drives
 * the form with triggered actions or simulated mouse events. It then checks the client area's
 * pixels, the shared Selection, ImageBitmap and CurrentFileName, and the messages gathered in
 * services.shown. Images are written to the fixture's folder with WriteImage and opened with Open
 * before any check that needs them.
 */
#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

#include <fstream>

#include "main_form_fixture.h"

namespace quorvane::testing {
namespace {

// Packed the way QImage::pixel returns a colour, so it compares directly with pixels read from
// Client().
QRgb Rgb(int red, int green, int blue) { return qRgb(red, green, blue); }

// Counts pure white pixels, with the right and bottom edges included as QRect's right() and
// bottom() give them. QRect(10, 10, 120, 12) covers x 10 to 129 and y 10 to 21.
int WhitePixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) count += image.pixel(x, y) == qRgb(255, 255, 255);
    return count;
}

// One colour everywhere, so any pixel on screen that differs from it was drawn by the form and not
// by the image.
Bitmap Plain(int width, int height, TColor colour) {
    Bitmap bitmap(width, height);
    bitmap.Fill(colour);
    return bitmap;
}

// With no image open the client area keeps its 260 pixel minimum width and has no height.
TEST_F(MainFormTest, StartsEmptyWithTheDocumentItemsDisabled) {
    EXPECT_EQ(ClientSize(), QSize(260, 0));
    EXPECT_EQ(form->windowTitle(), "Quorvane");
    for (const char* item :
         {"SaveasMenu", "SaveMenu", "PrintMenu", "FiltersMenu", "DeformMenu", "CopyMenu", "SelectallMenu", "UndoMenu"})
        EXPECT_FALSE(Enabled(item)) << item;
    for (const char* item : {"OpenMenu", "ExitMenu", "PasteMenu", "WebcameraMenu", "ScanMenu", "AboutMenu"})
        EXPECT_TRUE(Enabled(item)) << item;
}

TEST_F(MainFormTest, MenuBarCaptionsShortCutsAndPictures) {
    QStringList menus;
    for (QAction* action : form->menuBar()->actions()) menus << action->text();
    EXPECT_EQ(menus, QStringList({"&File", "&Edit", "F&ilters", "&Deform", "&Sources", "&Help"}));

    struct Item {
        const char* name;
        const char* caption;
        const char* shortCut;
        bool picture;
    };
    const Item items[] = {
        {"OpenMenu", "&Open", "Ctrl+O", true},
        {"SaveasMenu", "&Save as", "", true},
        {"SaveMenu", "&Save", "Ctrl+S", false},
        {"PrintMenu", "&Print", "", true},
        {"ExitMenu", "&Exit", "", true},
        {"UndoMenu", "&Undo", "Ctrl+Z", true},
        {"CopyMenu", "&Copy", "Ctrl+C", true},
        {"PasteMenu", "&Paste", "Ctrl+V", true},
        {"SelectallMenu", "&Select all", "Ctrl+A", false},
        {"StatisticsMenu", "&Statistics", "", true},
        {"ZoomMenu", "&Zoom", "", true},
        {"RetouchMenu", "&Retouch", "", true},
        {"WebcameraMenu", "&Webcam", "", true},
        {"ScanMenu", "&Scanner / digital camera", "", true},
        {"AboutMenu", "&About", "", true},
        {"Early20thCenturyMenu", "&Early 20:th century", "", false},
        {"Rotate1", "R&otate", "", false},
    };
    for (const Item& item : items) {
        QAction* action = form->MenuItem(item.name);
        EXPECT_EQ(action->text(), item.caption) << item.name;
        EXPECT_EQ(action->shortcut().toString(), item.shortCut) << item.name;
        EXPECT_EQ(!action->icon().isNull(), item.picture) << item.name;
        // For each item with a picture, more than 20 of its 256 pixels at 16 by 16 must be
        // non-transparent, so an icon that loads but draws nothing still fails.
        if (item.picture) {
            const QImage picture = action->icon().pixmap(16, 16).toImage();
            int drawn = 0;
            for (int y = 0; y < 16; ++y)
                for (int x = 0; x < 16; ++x) drawn += picture.pixelColor(x, y).alpha() > 0;
            EXPECT_GT(drawn, 20) << item.name << " has an empty picture";
        }
    }
}

// A checked item with a picture shows a plain check mark over its picture,
// not only the faint frame the style draws round it.
TEST_F(MainFormTest, TheZoomItemShowsAClearCheckMark) {
    QAction* zoom = form->MenuItem("ZoomMenu");
    QMenu* filters = form->MenuItem("FiltersMenu")->menu();
    form->MenuItem("FiltersMenu")->setEnabled(true);
    // Sizes the menu first so that actionGeometry is current. It then cuts a square as high as the
    // item from the item's left edge, where the picture and the check mark are drawn.
    auto picture = [&] {
        filters->adjustSize();
        const QRect item = filters->actionGeometry(zoom);
        return filters->grab().toImage().copy(item.left(), item.top(), item.height(), item.height());
    };
    const QImage unchecked = picture();
    zoom->setChecked(true);
    const QImage checked = picture();
    ASSERT_EQ(checked.size(), unchecked.size());
    // A pixel counts only if some channel moved by more than 100, so shading or a faint frame
    // alone cannot reach 20.
    int changed = 0;  // pixels that changed plainly, not by a shade
    for (int y = 0; y < checked.height(); ++y)
        for (int x = 0; x < checked.width(); ++x) {
            const QColor a = checked.pixelColor(x, y), b = unchecked.pixelColor(x, y);
            if (std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()),
                          std::abs(a.blue() - b.blue())}) > 100)
                ++changed;
        }
    EXPECT_GE(changed, 20);
}

TEST_F(MainFormTest, ClientAreaFitsTheImageAndIsAtLeast260Wide) {
    // The 100 by 80 image is narrower than the 260 minimum, so the height follows the image and
    // the area right of x 99 shows plain grey 128.
    Open(WriteImage("small.bmp", Plain(100, 80, RGB(10, 20, 30))));
    EXPECT_EQ(ClientSize(), QSize(260, 80));
    EXPECT_EQ(Client().pixel(50, 50), Rgb(10, 20, 30));
    EXPECT_EQ(Client().pixel(200, 50), Rgb(128, 128, 128));

    Open(WriteImage("large.bmp", Gradient(640, 480)));
    EXPECT_EQ(ClientSize(), QSize(640, 480));
    // Traced for the gradient at (300, 200): red 300 % 256 = 44, green 200, blue 500 % 97 = 15.
    EXPECT_EQ(Client().pixel(300, 200), Rgb(300 % 256, 200, (300 + 200) % 97));
    EXPECT_EQ(form->windowTitle(), QString::fromStdString("Quorvane - " + (folder / "large.bmp").string()));
}

TEST_F(MainFormTest, FrameAndSizeTextsAreDrawnOnTheScreenOnly) {
    Open(WriteImage("dark.bmp", Plain(300, 200, RGB(0, 0, 90))));
    Selection = TRect{20, 60, 180, 120};
    form->ReDraw();
    const QImage client = Client();
    // Three black pixels across each edge, under a yellow dotted line.
    for (int dy : {-1, 1}) EXPECT_EQ(client.pixel(150, 60 + dy), Rgb(0, 0, 0));
    EXPECT_EQ(client.pixel(20 - 1, 90), Rgb(0, 0, 0));
    EXPECT_EQ(client.pixel(180 + 1, 90), Rgb(0, 0, 0));
    // Between 10 and 50 yellow pixels out of 60 along the bottom edge means the line is dotted,
    // neither solid nor missing.
    int yellow = 0;
    for (int x = 40; x < 100; ++x) yellow += client.pixel(x, 120) == Rgb(255, 255, 0);
    EXPECT_GT(yellow, 10);
    EXPECT_LT(yellow, 50);
    EXPECT_EQ(client.pixel(100, 90), Rgb(0, 0, 90));
    EXPECT_EQ(client.pixel(150, 58), Rgb(0, 0, 90));
    // "Selection width: 161" at (10, 10) and "height: 61" at (10, 25), white.
    EXPECT_GT(WhitePixels(client, QRect(10, 10, 120, 12)), 40);
    EXPECT_GT(WhitePixels(client, QRect(60, 25, 60, 12)), 15);
    EXPECT_EQ(WhitePixels(client, QRect(10, 25, 40, 12)), 0);  // the blanks before "height"
    // The frame is on screen only; the bitmap keeps its colour under it.
    EXPECT_EQ(ImageBitmap.Pixel(150, 60), RGB(0, 0, 90));
}

TEST_F(MainFormTest, DraggingSelectsAndShowsTheCaptionWhilePressed) {
    Open(WriteImage("a.bmp", Gradient(300, 200)));
    Canvas* canvas = form->ClientArea();
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(20, 30));
    EXPECT_EQ(form->windowTitle(), "Release mouse button to end selection!");
    // While the button is held, a white marker shows 5 pixels right of the press point and 8 below
    // it.
    EXPECT_EQ(Client().pixel(25, 30), Rgb(255, 255, 255));  // the press marker
    EXPECT_EQ(Client().pixel(20, 38), Rgb(255, 255, 255));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(120, 90));
    EXPECT_EQ(Selection, (TRect{20, 30, 120, 90}));
    EXPECT_TRUE(services.shown.empty());
    EXPECT_EQ(form->windowTitle(), QString::fromStdString("Quorvane - " + CurrentFileName));

    // Released outside the window: the selection reaches past the image.
    QTest::mousePress(canvas, Qt::LeftButton, {}, QPoint(250, 150));
    QTest::mouseRelease(canvas, Qt::LeftButton, {}, QPoint(400, 260));
    // The release point is kept as it is, not clipped to the 300 by 200 image.
    EXPECT_EQ(Selection, (TRect{250, 150, 400, 260}));
}

TEST_F(MainFormTest, AnEmptyOrBackwardDragSelectsAll) {
    Open(WriteImage("a.bmp", Gradient(300, 200)));
    Canvas* canvas = form->ClientArea();
    // A backward drag, a drag of no size, and a drag of no width. Each must end in the same
    // message and a selection of the whole image.
    const QPoint drags[][2] = {{{120, 90}, {20, 30}}, {{50, 50}, {50, 50}}, {{50, 50}, {50, 80}}};
    for (const auto& drag : drags) {
        // Reset before each drag, so that the select-all can only come from the drag.
        Selection = TRect{1, 2, 3, 4};
        services.shown.clear();
        QTest::mousePress(canvas, Qt::LeftButton, {}, drag[0]);
        QTest::mouseRelease(canvas, Qt::LeftButton, {}, drag[1]);
        EXPECT_EQ(services.shown, std::vector<std::string>{"message: Nothing selected.\r\nSelecting all."});
        EXPECT_EQ(Selection, (TRect{0, 0, 299, 199}));
    }
}

// The right button still shows the press caption, but its release sets no selection and shows no
// message.
TEST_F(MainFormTest, ARightClickLeavesTheSelection) {
    Open(WriteImage("a.bmp", Gradient(300, 200)));
    Selection = TRect{20, 30, 120, 90};
    QTest::mousePress(form->ClientArea(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(form->windowTitle(), "Release mouse button to end selection!");
    QTest::mouseRelease(form->ClientArea(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_EQ(Selection, (TRect{20, 30, 120, 90}));
    EXPECT_TRUE(services.shown.empty());
}

TEST_F(MainFormTest, CommandLineArgument) {
    // As a file manager's "Open With" passes it: one plain path, whatever bytes
    // the name holds (spaces, UTF-8, Latin-1 from an older disk).
    for (const std::string name : {"start.bmp", "my photos 2024.bmp", "\xc3\xa9t\xc3\xa9.bmp", "caf\xe9.bmp"}) {
        SCOPED_TRACE(name);
        const std::string path = WriteImage(name, Gradient(320, 240));
        TMainForm opened;
        // Only the first argument after the program name is opened; the extra one must not be
        // treated as a file.
        opened.FormCreate({"quorvane", path, "ignored"});
        EXPECT_EQ(CurrentFileName, path);
        EXPECT_EQ(opened.ClientArea()->size(), QSize(320, 240));
        EXPECT_TRUE(services.shown.empty());
        // Cleared so that the next name's check cannot pass on the value left by this one.
        CurrentFileName.clear();
    }

    TMainForm missing;
    missing.FormCreate({"quorvane", "/no/such/picture.bmp"});
    EXPECT_EQ(services.shown, std::vector<std::string>{"message: /no/such/picture.bmp does not exist."});
    EXPECT_EQ(missing.ClientArea()->size(), QSize(260, 0));
    EXPECT_TRUE(CurrentFileName.empty());

    // A file that cannot be read is not remembered: Save cannot overwrite it.
    const std::string damaged = (folder / "damaged.jpg").string();
    // Writes only a three-byte start of a JPEG, so reading the file fails.
    std::ofstream(damaged) << "\xFF\xD8\xFF";
    services.shown.clear();
    TMainForm failed;
    failed.FormCreate({"quorvane", damaged});
    ASSERT_EQ(services.shown.size(), 1u);
    // rfind with position 0 tests that the message starts with this text, and lets more text
    // follow it.
    EXPECT_EQ(services.shown[0].rfind("error: Cannot read file \"" + damaged + "\".", 0), 0u) << services.shown[0];
    EXPECT_TRUE(CurrentFileName.empty());
    EXPECT_EQ(failed.windowTitle(), "Quorvane");
}

}  // namespace
}  // namespace quorvane::testing

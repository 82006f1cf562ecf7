/*
 * Drives the retouch window through Qt as a user would, on top of the main form fixture. Each test
 * loads a picture through the main form's Retouch menu or straight into the form, then presses,
 * moves and clicks. It then checks the picture, the colour controls, the exchange file and which
 * window is shown. The fixture builds a fresh form per test and publishes it through the global
 * RetouchForm pointer, which TearDown clears before destroying the form. Write or read failures
 * are made by putting a folder, or nothing, at the exchange file's path, and each must give
 * exactly one message starting with "error: ".
 */
#include "retouch/retouch_form.h"

#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QTest>
#include <filesystem>
#include <memory>

#include "app/exchange_file.h"
#include "gui/main_form_fixture.h"
#include "platform/qt/canvas.h"
#include "platform/qt/colour_grid.h"
#include "platform/qt/scroll_bar.h"

namespace quorvane::testing {
namespace {

namespace fs = std::filesystem;

// Red, green and blue as plain ints, so three scroll bar positions or three label values compare
// in one expectation.
struct Channels {
    int red, green, blue;
    bool operator==(const Channels&) const = default;
};

class RetouchFormTest : public MainFormTest {
protected:
    // The main window is placed at (40, 30) and shown, so tests can check that the retouch window
    // takes that position when it opens.
    void SetUp() override {
        MainFormTest::SetUp();
        retouch = std::make_unique<TRetouchForm>();
        RetouchForm = retouch.get();
        form->move(40, 30);
        form->show();
    }
    void TearDown() override {
        // The global pointer is cleared before the form it points to is destroyed, and the
        // exchange file is removed so no test inherits one from another.
        RetouchForm = nullptr;
        retouch.reset();
        DeleteExchangeFile();
        MainFormTest::TearDown();
    }

    // Opens the picture in the main form, asks for retouching through its menu handler, then waits
    // until the retouch window is exposed so the mouse events sent next reach it.
    void OpenRetouch(const Bitmap& picture) {
        Open(WriteImage("picture.bmp", picture));
        form->RetouchMenuClick(nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(retouch.get()));
    }

    // The mouse on the window, at picture coordinates, routed as Qt routes
    // it: to the picture while a button is held there, else to what lies
    // under the mouse.
    QPoint At(int x, int y) const {
        // ToClient turns picture coordinates into the Image widget's own, which after scrolling
        // are the picture's minus the panel's Origin; mapTo then adds the offsets up to the
        // window.
        return retouch->Image->mapTo(retouch.get(), retouch->ImagePanel->ToClient(QPoint(x, y)));
    }
    void Press(Qt::MouseButton button, int x, int y) {
        // Sent to the window, not to a widget, so Qt picks the receiver as it does for real input,
        // including a button held while the pointer leaves the picture.
        QTest::mousePress(retouch->windowHandle(), button, {}, At(x, y));
    }
    void Release(Qt::MouseButton button, int x, int y) {
        QTest::mouseRelease(retouch->windowHandle(), button, {}, At(x, y));
    }
    void MoveTo(int x, int y) { QTest::mouseMove(retouch->windowHandle(), At(x, y)); }

    Channels Bars() const {
        return {retouch->RScrollBar->Position(), retouch->GScrollBar->Position(), retouch->BScrollBar->Position()};
    }
    Channels BarLabels() const {
        return {retouch->RLabel->text().toInt(), retouch->GLabel->text().toInt(), retouch->BLabel->text().toInt()};
    }
    QColor Swatch() const { return retouch->ColorShape->palette().color(QPalette::Window); }
    // Reads the on-screen buffer, which holds only the visible part, so its coordinates are the
    // picture's minus the scroll origin; the alpha byte is masked off so it compares with AsQRgb.
    QRgb Shown(int x, int y) const { return retouch->Image->Buffer().pixel(x, y) & 0xFFFFFF; }
    static QRgb AsQRgb(TColor colour) { return ToQColor(colour).rgb() & 0xFFFFFF; }

    bool ExchangeFileExists() const { return fs::exists(ExchangeFileName()); }

    std::unique_ptr<TRetouchForm> retouch;
};

// A picture of one colour, so any pixel a tool changes stands out against its unchanged
// neighbours.
Bitmap Plain(int width, int height, TColor colour) {
    Bitmap bitmap(width, height);
    bitmap.Fill(colour);
    return bitmap;
}

struct SizeCase {
    int width, height;
    QSize client, panel;
};

TEST_F(RetouchFormTest, WindowFitsThePicture) {
    // In every case the window is 160 pixels wider than the picture and the panel is 16 larger
    // each way, with the picture at (8, 8) inside it. A height of 416 still leaves the window at
    // 453, while 417 makes it 465, the panel's height plus 32.
    const SizeCase cases[] = {
        {100, 80, {260, 453}, {116, 96}},
        {50, 416, {210, 453}, {66, 432}},
        {50, 417, {210, 465}, {66, 433}},
        {30, 20, {190, 453}, {46, 36}},
    };
    for (const SizeCase& sizeCase : cases) {
        SCOPED_TRACE(std::to_string(sizeCase.width) + " x " + std::to_string(sizeCase.height));
        // Load is called directly on one form, and the heights rise and then fall, so the window
        // must resize both ways between pictures.
        retouch->Load(WriteImage("size.bmp", Gradient(sizeCase.width, sizeCase.height)));
        EXPECT_EQ(retouch->size(), sizeCase.client);
        EXPECT_EQ(retouch->ImagePanel->size(), sizeCase.panel);
        EXPECT_EQ(retouch->ImagePanel->geometry(), QRect(QPoint(128, 16), sizeCase.panel));
        EXPECT_EQ(retouch->Image->geometry(), QRect(8, 8, sizeCase.width, sizeCase.height));
        EXPECT_EQ(retouch->ReloadButton->geometry(), QRect(8, 8, 41, 17));
        // The last pixel matches the picture's bottom-right one, so the whole picture reached the
        // buffer.
        EXPECT_EQ(retouch->Image->Buffer().pixel(sizeCase.width - 1, sizeCase.height - 1) & 0xFFFFFF,
                  AsQRgb(Gradient(sizeCase.width, sizeCase.height).Pixel(sizeCase.width - 1, sizeCase.height - 1)));
    }
}

TEST_F(RetouchFormTest, PictureLargerThanTheScreenScrollsBesideTheControls) {
    // The picture exceeds the available area by 200 across and 100 down, so neither direction fits
    // and the panel must scroll.
    const QSize room = retouch->screen()->availableGeometry().size();
    const int width = room.width() + 200;
    const int height = room.height() + 100;
    const Bitmap picture = Gradient(width, height);
    OpenRetouch(picture);
    const QSize window = retouch->frameGeometry().size();
    // boundedTo leaves a size unchanged only when both sides already fit, so this checks that the
    // frame, title bar included, lies within the available area.
    EXPECT_EQ(window.boundedTo(room), window);
    EXPECT_GE(retouch->width(), room.width() - 16);
    EXPECT_GE(retouch->height(), room.height() - 32);
    // The panel keeps the margins it has for small pictures, 128 on the left and 16 elsewhere. The
    // Image is smaller than the panel's inside, so it covers just the visible part.
    EXPECT_EQ(retouch->ImagePanel->geometry(), QRect(128, 16, retouch->width() - 144, retouch->height() - 32));
    EXPECT_EQ(retouch->Image->pos(), QPoint(8, 8));
    EXPECT_LT(retouch->Image->width(), retouch->ImagePanel->width() - 16);
    EXPECT_LT(retouch->Image->height(), retouch->ImagePanel->height() - 16);
    // The controls column keeps its fixed layout however large the window grows.
    EXPECT_EQ(retouch->CancelButton->geometry(), QRect(30, 424, 75, 25));
    // Only the visible part is on the screen.
    EXPECT_EQ(retouch->Image->Buffer().size(), retouch->Image->size());
    // The picture keeps its own coordinates when scrolled: a dab at its
    // bottom-right corner lands there and shows where the screen shows it.
    QTest::keyClick(retouch->ImagePanel, Qt::Key_End);
    const QPoint origin = retouch->ImagePanel->Origin();
    // After End, the origin plus the visible size equals the picture's size exactly, so the view
    // stops at the bottom-right corner and goes no further.
    EXPECT_EQ(origin + QPoint(retouch->Image->width(), retouch->Image->height()), QPoint(width, height));
    EXPECT_EQ(Shown(0, 0), AsQRgb(picture.Pixel(origin.x(), origin.y())));
    // Size 1, cell 15 (white, as the grid test shows) and opacity 20, the bar's maximum, make one
    // press turn one pixel fully white, so an off-by-one position would show.
    retouch->SizeScrollBar->SetPosition(1);
    retouch->ColorGrid->SetForegroundIndex(15);
    retouch->OpacityScrollBar->SetPosition(20);
    Press(Qt::LeftButton, width - 3, height - 2);
    Release(Qt::LeftButton, width - 3, height - 2);
    EXPECT_EQ(retouch->Picture().Pixel(width - 3, height - 2), RGB(255, 255, 255));
    EXPECT_EQ(Shown(width - 3 - origin.x(), height - 2 - origin.y()), AsQRgb(RGB(255, 255, 255)));
    // The eyedropper takes the pixel under the pointer, too.
    Press(Qt::RightButton, width - 40, height - 30);
    Release(Qt::RightButton, width - 40, height - 30);
    // The expected colour comes from the original picture: this pixel lies 37 and 28 pixels from
    // the one-pixel dab, which leaves it unchanged.
    const TColor picked = picture.Pixel(width - 40, height - 30);
    EXPECT_EQ(Bars(), (Channels{RedOf(picked), GreenOf(picked), BlueOf(picked)}));
}

struct ControlCase {
    const char* name;
    QRect place;
    const char* hint;
};

// Places are relative to each control's parent, so controls inside the group box, a page or the
// panel restart near (8, 8); an empty hint means no tooltip.
TEST_F(RetouchFormTest, ControlsStartAsLaidOut) {
    const ControlCase controls[] = {
        {"GroupBox1", {8, 8, 113, 233}, ""},
        {"Image4", {8, 16, 33, 33}, "Eyedropper"},
        {"Label6", {40, 16, 62, 26}, ""},
        {"Image1", {8, 48, 33, 33}, "Airbrush"},
        {"AirBrushRadioButton", {40, 56, 57, 17}, "Airbrush tool"},
        {"Image2", {8, 80, 33, 33}, "Lighten"},
        {"LightenRadioButton", {40, 88, 57, 17}, "Lighten tool"},
        {"Image3", {8, 112, 33, 33}, "Darken"},
        {"DarkenRadioButton", {40, 120, 57, 17}, "Darken tool"},
        {"SizeScrollBar", {24, 164, 65, 13}, "Size of tool"},
        {"OpacityScrollBar", {24, 212, 65, 13}, "Opacity of airbrush"},
        {"PageControl", {8, 248, 113, 137}, ""},
        {"ColorShape", {24, 8, 41, 41}, "Current color"},
        {"RScrollBar", {16, 56, 57, 13}, "Red channel"},
        {"GScrollBar", {16, 72, 57, 13}, "Green channel"},
        {"BScrollBar", {16, 88, 57, 13}, "Blue channel"},
        {"ColorGrid", {13, 9, 76, 80}, ""},
        {"OKButton", {30, 392, 75, 25}, "OK"},
        {"CancelButton", {30, 424, 75, 25}, "Cancel"},
        {"ReloadButton", {8, 8, 41, 17}, "Reload the original image"},
    };
    for (const ControlCase& control : controls) {
        // Controls are found by object name, so a renamed control fails here with its name in the
        // message.
        const auto* widget = retouch->findChild<QWidget*>(control.name);
        ASSERT_NE(widget, nullptr) << control.name;
        EXPECT_EQ(widget->geometry(), control.place) << control.name;
        EXPECT_EQ(widget->toolTip().toStdString(), control.hint) << control.name;
    }
    EXPECT_EQ(retouch->windowTitle(), "Quorvane - retouch window");
    // The window has a minimize button but no close or maximize button, and it stays above other
    // windows.
    EXPECT_FALSE(retouch->windowFlags() & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(retouch->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_TRUE(retouch->windowFlags() & Qt::WindowMinimizeButtonHint);
    EXPECT_TRUE(retouch->windowFlags() & Qt::WindowStaysOnTopHint);
    // Nothing is shown until the main form opens it.
    EXPECT_FALSE(retouch->isVisible());
    EXPECT_EQ(retouch->Label4->pos(), QPoint(40, 144));
    EXPECT_EQ(retouch->Label7->pos(), QPoint(32, 192));
    EXPECT_EQ(retouch->PageControl->currentWidget(), retouch->RGB_page);
    EXPECT_EQ(retouch->PageControl->tabText(0), "R&GB");
    EXPECT_EQ(retouch->PageControl->tabText(1), "&Pallette");
    EXPECT_TRUE(retouch->AirBrushRadioButton->isChecked());
    // Size and opacity run from 1 to 20 and start at 10; the channels run from 0 to 255 and start
    // at 0, which matches the black swatch.
    for (const TScrollBar* bar : {retouch->SizeScrollBar, retouch->OpacityScrollBar})
        EXPECT_EQ((std::array{bar->Min(), bar->Max(), bar->Position(), bar->pageStep()}), (std::array{1, 20, 10, 10}));
    for (const TScrollBar* bar : {retouch->RScrollBar, retouch->GScrollBar, retouch->BScrollBar})
        EXPECT_EQ((std::array{bar->Min(), bar->Max(), bar->Position(), bar->pageStep()}), (std::array{0, 255, 0, 10}));
    EXPECT_EQ(BarLabels(), (Channels{0, 0, 0}));
    EXPECT_EQ(Swatch(), QColor(Qt::black));
    EXPECT_EQ(retouch->Image->cursor().shape(), Qt::CrossCursor);
    // Neither a paint nor a pick is under way before any mouse input.
    EXPECT_FALSE(retouch->Painting);
    EXPECT_FALSE(retouch->Picking);
}

TEST_F(RetouchFormTest, OpeningTakesTheMainWindowsPlace) {
    const Bitmap picture = Gradient(100, 80);
    OpenRetouch(picture);
    EXPECT_TRUE(retouch->isVisible());
    EXPECT_TRUE(form->isHidden());
    // The retouch window appears where the main one was, the main one is hidden, and Undo is ready
    // with the original picture.
    EXPECT_EQ(retouch->pos(), form->pos());
    EXPECT_TRUE(retouch->Picture().SamePixels(picture));
    EXPECT_TRUE(UndoBitmap.SamePixels(picture));
    EXPECT_TRUE(Enabled("UndoMenu"));
    // The exchange file exists while retouching, and it does not sit in the working folder.
    EXPECT_TRUE(ExchangeFileExists());
    EXPECT_NE(fs::path(ExchangeFileName()).parent_path(), fs::current_path());
}

TEST_F(RetouchFormTest, PaintingThenReloadBringsBackThePicture) {
    const Bitmap picture = Plain(60, 50, RGB(10, 20, 30));
    OpenRetouch(picture);
    // White, so the airbrush visibly changes the dark plain picture.
    retouch->ColorGrid->SetForegroundIndex(15);
    Press(Qt::LeftButton, 30, 25);
    MoveTo(40, 25);
    Release(Qt::LeftButton, 40, 25);
    EXPECT_NE(retouch->Picture().Pixel(30, 25), picture.Pixel(30, 25));
    EXPECT_NE(retouch->Picture().Pixel(40, 25), picture.Pixel(40, 25));
    EXPECT_EQ(Shown(40, 25), AsQRgb(retouch->Picture().Pixel(40, 25)));
    // One dab per event: nothing between the two positions.
    EXPECT_EQ(retouch->Picture().Pixel(35, 15), picture.Pixel(35, 15));
    // Reload restores the picture from the exchange file written on opening and leaves the chosen
    // colour alone: the bars stay white.
    QTest::mouseClick(retouch->ReloadButton, Qt::LeftButton);
    EXPECT_TRUE(retouch->Picture().SamePixels(picture));
    EXPECT_EQ(Shown(40, 25), AsQRgb(picture.Pixel(40, 25)));
    EXPECT_EQ(Bars(), (Channels{255, 255, 255}));
}

TEST_F(RetouchFormTest, CancelLeavesTheImageAndRemovesTheExchangeFile) {
    const Bitmap picture = Gradient(60, 50);
    OpenRetouch(picture);
    Press(Qt::LeftButton, 20, 30);
    Release(Qt::LeftButton, 20, 30);
    // The retouch window is moved before Cancel to show that the main window comes back at the
    // retouch window's last position.
    retouch->move(90, 70);
    QTest::mouseClick(retouch->CancelButton, Qt::LeftButton);
    // The dab is thrown away: the main image is still the picture that was opened.
    EXPECT_TRUE(ImageBitmap.SamePixels(picture));
    EXPECT_FALSE(ExchangeFileExists());
    EXPECT_TRUE(retouch->isHidden());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->pos(), QPoint(90, 70));
}

TEST_F(RetouchFormTest, OkHandsThePictureBackAndUndoRestores) {
    const Bitmap picture = Gradient(60, 50);
    OpenRetouch(picture);
    const std::string fileName = CurrentFileName;
    retouch->DarkenRadioButton->setChecked(true);
    Press(Qt::LeftButton, 20, 30);
    Release(Qt::LeftButton, 20, 30);
    // A selection set before OK is replaced by the whole picture, given inclusively as 0 to 59 by
    // 0 to 49 for a 60 by 50 picture.
    Selection = {1, 2, 3, 4};
    retouch->move(90, 70);
    QTest::mouseClick(retouch->OKButton, Qt::LeftButton);
    EXPECT_FALSE(ImageBitmap.SamePixels(picture));
    EXPECT_TRUE(ImageBitmap.SamePixels(retouch->Picture()));
    EXPECT_EQ(Selection, (TRect{0, 0, 59, 49}));
    // The file name is kept, Undo brings back the picture from before retouching, and no message
    // is shown at any step.
    EXPECT_EQ(CurrentFileName, fileName);
    EXPECT_FALSE(ExchangeFileExists());
    EXPECT_TRUE(retouch->isHidden());
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->pos(), QPoint(90, 70));
    form->UndoMenuClick(nullptr);
    EXPECT_TRUE(ImageBitmap.SamePixels(picture));
    EXPECT_TRUE(services.shown.empty());
}

// Runs the picking test once with the right button and once with the middle button.
class PickingTest : public RetouchFormTest, public ::testing::WithParamInterface<Qt::MouseButton> {};

TEST_P(PickingTest, OtherButtonsPickColours) {
    Bitmap picture = Plain(40, 30, RGB(1, 2, 3));
    picture.SetPixel(12, 27, RGB(12, 34, 56));
    picture.SetPixel(13, 27, RGB(200, 100, 50));
    OpenRetouch(picture);
    // The press alone picks: the bars, their labels and the swatch all take the pressed pixel's
    // colour at once.
    Press(GetParam(), 12, 27);
    EXPECT_TRUE(retouch->Picking);
    EXPECT_EQ(Bars(), (Channels{12, 34, 56}));
    EXPECT_EQ(BarLabels(), (Channels{12, 34, 56}));
    EXPECT_EQ(Swatch(), QColor(12, 34, 56));
    // Moving with the button held picks again at the new pixel.
    MoveTo(13, 27);
    EXPECT_EQ(Bars(), (Channels{200, 100, 50}));
    Release(GetParam(), 13, 27);
    EXPECT_FALSE(retouch->Picking);
    EXPECT_TRUE(retouch->Picture().SamePixels(picture));
}

INSTANTIATE_TEST_SUITE_P(Buttons, PickingTest, ::testing::Values(Qt::RightButton, Qt::MiddleButton));

TEST_F(RetouchFormTest, BothButtonsPaintAndPickAtEveryMovement) {
    OpenRetouch(Plain(60, 50, RGB(100, 100, 100)));
    // Lighten at opacity 20 turns the grey of 100 into 120 under each dab.
    retouch->LightenRadioButton->setChecked(true);
    retouch->OpacityScrollBar->SetPosition(20);
    Press(Qt::LeftButton, 10, 40);
    // The right press comes after the left one has lightened the pixel, so it picks 120, not 100.
    Press(Qt::RightButton, 10, 40);
    EXPECT_EQ(Bars(), (Channels{120, 120, 120}));
    // At each move the eyedropper sees the pixel already lightened, so the bars stay at 120.
    for (int x : {30, 45}) {
        MoveTo(x, 25);
        EXPECT_EQ(retouch->Picture().Pixel(x, 25), RGB(120, 120, 120));
        EXPECT_EQ(Bars(), (Channels{120, 120, 120}));
    }
    // Off the picture the left button still paints; the eyedropper takes nothing there.
    MoveTo(-4, 25);
    EXPECT_NE(retouch->Picture().Pixel(0, 25), RGB(100, 100, 100));
    EXPECT_EQ(Bars(), (Channels{120, 120, 120}));
    Release(Qt::RightButton, -4, 25);
    Release(Qt::LeftButton, -4, 25);
    EXPECT_FALSE(retouch->Painting);
    EXPECT_FALSE(retouch->Picking);
}

TEST_F(RetouchFormTest, ReleaseOffThePictureEndsPicking) {
    Bitmap picture = Plain(60, 50, RGB(5, 5, 5));
    picture.SetPixel(30, 30, RGB(250, 0, 0));
    OpenRetouch(picture);
    // The press picks the background of 5, 5, 5, and releasing 60 pixels left of the picture must
    // still end picking.
    Press(Qt::RightButton, 10, 40);
    MoveTo(-60, 40);
    Release(Qt::RightButton, -60, 40);
    EXPECT_FALSE(retouch->Picking);
    // A buttonless move sent straight to the Image over the red pixel must not pick. The picture
    // is not scrolled, so Image coordinates are picture coordinates.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 30), retouch->Image->mapToGlobal(QPointF(30, 30)), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(retouch->Image, &move);
    EXPECT_EQ(Bars(), (Channels{5, 5, 5}));
    EXPECT_TRUE(retouch->Picture().SamePixels(picture));
}

TEST_F(RetouchFormTest, GridCellSetsTheBarsAndTheSwatch) {
    int redChanges = 0;
    // OnChange is wrapped to count calls, and it still calls the form's own handler so the bars
    // keep updating.
    const auto handler = retouch->RScrollBar->OnChange;
    retouch->RScrollBar->OnChange = [&](QObject* sender) {
        ++redChanges;
        handler(sender);
    };
    // Clicking the same white cell twice gives only one red change: the second click, to the same
    // colour, moves nothing.
    for (int round = 0; round < 2; ++round) {
        QTest::mouseClick(retouch->ColorGrid, Qt::LeftButton, {}, retouch->ColorGrid->CellRect(15).center());
        EXPECT_EQ(Bars(), (Channels{255, 255, 255}));
        EXPECT_EQ(BarLabels(), (Channels{255, 255, 255}));
        EXPECT_EQ(Swatch(), QColor(Qt::white));
    }
    EXPECT_EQ(redChanges, 1);
    // Choosing a cell from code updates the bars too; cell 5 gives 128, 0, 128.
    retouch->ColorGrid->SetForegroundIndex(5);
    EXPECT_EQ(Bars(), (Channels{128, 0, 128}));
    EXPECT_EQ(Swatch(), QColor(128, 0, 128));
}

TEST_F(RetouchFormTest, SettingsStayBetweenOpenings) {
    OpenRetouch(Gradient(40, 30));
    // Cell 9 sets the colour, then the green bar alone moves to 77. The reopened window shows 255,
    // 77, 0 and still cell 9, so the bars and the cell are each kept.
    retouch->ColorGrid->SetForegroundIndex(9);
    retouch->GScrollBar->SetPosition(77);
    retouch->DarkenRadioButton->setChecked(true);
    retouch->SizeScrollBar->SetPosition(3);
    retouch->OpacityScrollBar->SetPosition(17);
    retouch->PageControl->setCurrentWidget(retouch->Standard_page);
    QTest::mouseClick(retouch->CancelButton, Qt::LeftButton);
    OpenRetouch(Gradient(70, 20));
    EXPECT_EQ(Bars(), (Channels{255, 77, 0}));
    EXPECT_EQ(Swatch(), QColor(255, 77, 0));
    EXPECT_TRUE(retouch->DarkenRadioButton->isChecked());
    EXPECT_EQ(retouch->SizeScrollBar->Position(), 3);
    EXPECT_EQ(retouch->OpacityScrollBar->Position(), 17);
    EXPECT_EQ(retouch->ColorGrid->ForegroundIndex(), 9);
    // The window fits the new 70 by 20 picture: 70 plus 160 wide.
    EXPECT_EQ(retouch->size(), QSize(230, 453));
}

// A folder in the exchange file's place: nothing can be written there.
class BlockedExchangeFile {
public:
    // The constructor makes an empty folder at the exchange file's path and the destructor removes
    // it, so the block lasts exactly as long as the object.
    BlockedExchangeFile() { fs::create_directory(ExchangeFileName()); }
    ~BlockedExchangeFile() { fs::remove(ExchangeFileName()); }
};

TEST_F(RetouchFormTest, OpeningStopsWhenTheExchangeFileCannotBeWritten) {
    const Bitmap picture = Gradient(40, 30);
    Open(WriteImage("picture.bmp", picture));
    const BlockedExchangeFile blocked;
    // The menu click runs under RunGuarded. Exactly one message starting with "error: " must
    // follow, the main window must stay up and the retouch window must never appear.
    RunGuarded([&] { form->RetouchMenuClick(nullptr); });
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0].rfind("error: ", 0), 0u) << services.shown[0];
    EXPECT_TRUE(form->isVisible());
    EXPECT_FALSE(retouch->isVisible());
    EXPECT_TRUE(UndoBitmap.SamePixels(picture));
}

TEST_F(RetouchFormTest, FailedOkKeepsTheWindowOpenAndCancelStillLeadsBack) {
    const Bitmap picture = Gradient(40, 30);
    OpenRetouch(picture);
    Press(Qt::LeftButton, 20, 22);
    Release(Qt::LeftButton, 20, 22);
    Bitmap painted;
    painted.Assign(retouch->Picture());
    // The exchange file is deleted first so the folder can take its path, and the block lasts only
    // for the OK click.
    DeleteExchangeFile();
    {
        const BlockedExchangeFile blocked;
        QTest::mouseClick(retouch->OKButton, Qt::LeftButton);
    }
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0].rfind("error: ", 0), 0u) << services.shown[0];
    // A failed OK keeps the painted picture in the window, which stays open, and hands nothing to
    // the main image; Cancel afterwards still returns to it.
    EXPECT_TRUE(retouch->isVisible());
    EXPECT_TRUE(form->isHidden());
    EXPECT_TRUE(retouch->Picture().SamePixels(painted));
    EXPECT_TRUE(ImageBitmap.SamePixels(picture));
    QTest::mouseClick(retouch->CancelButton, Qt::LeftButton);
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(ImageBitmap.SamePixels(picture));
}

TEST_F(RetouchFormTest, ReloadWithoutTheExchangeFileKeepsThePicture) {
    OpenRetouch(Gradient(40, 30));
    Press(Qt::LeftButton, 20, 22);
    Release(Qt::LeftButton, 20, 22);
    Bitmap painted;
    painted.Assign(retouch->Picture());
    // Without the exchange file, Reload reports one error and keeps the painted picture; the
    // window keeps its size, 40 plus 160 wide.
    DeleteExchangeFile();
    QTest::mouseClick(retouch->ReloadButton, Qt::LeftButton);
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_EQ(services.shown[0].rfind("error: ", 0), 0u) << services.shown[0];
    EXPECT_TRUE(retouch->Picture().SamePixels(painted));
    EXPECT_EQ(retouch->size(), QSize(200, 453));
}

TEST_F(RetouchFormTest, CloseRequestActsAsCancel) {
    const Bitmap picture = Gradient(40, 30);
    OpenRetouch(picture);
    Press(Qt::LeftButton, 20, 22);
    Release(Qt::LeftButton, 20, 22);
    // A close request is handled as Cancel: the window hides, the main one returns with its image
    // unchanged and the exchange file is removed.
    retouch->close();
    EXPECT_FALSE(retouch->isVisible());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(ImageBitmap.SamePixels(picture));
    EXPECT_FALSE(std::filesystem::exists(ExchangeFileName()));
}

}  // namespace
}  // namespace quorvane::testing

/*
 * Tests TScrollBar and TColorGrid on their own, then TPaletteForm as the Feather command uses it.
 * The bar tests cover clamping, which position changes reach OnChange, range errors, and where an
 * error thrown by a handler ends up. The grid test covers which clicks change the foreground cell.
 * PaletteTest creates a TPaletteForm with the main form as its parent and stores it in the shared
 * PaletteForm pointer; the Feather command then shows that window. Checks read the bar positions,
 * the value labels and ColorShape's fill. The Feather tests check that opening the dialog takes
 * the undo snapshot and that OK blends using the selection current at that moment.
 */
#include <QAction>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <array>

#include "filters/palette.h"
#include "main_form_fixture.h"
#include "platform/error.h"
#include "platform/qt/colour_grid.h"
#include "platform/qt/scroll_bar.h"

namespace quorvane::testing {
namespace {

using Channels = std::array<int, 3>;

Bitmap Plain(int width, int height, TColor colour) {
    Bitmap bitmap(width, height);
    bitmap.Fill(colour);
    return bitmap;
}

// Traced: 300 is clamped to 255 and reported. The second 300 and the plain 255 change nothing. -5
// is clamped to 0 and reported, 0 again is silent, and 7 is reported. SetMax(5) pulls 7 down to 5
// and reports it. SetMin(5) and SetMax(100) then leave the position alone. That gives {255, 0, 7,
// 5}.
TEST(TScrollBarTest, ClampsAndReportsOnlyRealChanges) {
    TScrollBar bar;
    bar.SetMax(255);
    std::vector<int> reported;
    bar.OnChange = [&](QObject* sender) {
        EXPECT_EQ(sender, &bar);
        reported.push_back(bar.Position());
    };
    for (int position : {300, 300, 255, -5, 0, 7}) bar.SetPosition(position);
    bar.SetMax(5);  // the position follows the smaller range
    bar.SetMin(5);  // already there: no change
    bar.SetMax(100);
    EXPECT_EQ(reported, (std::vector<int>{255, 0, 7, 5}));
    EXPECT_EQ(bar.Position(), 5);
}

// On the forms' short bars (57 and 65 pixels) the thumb stands out plainly
// from its track, wherever it is.
TEST(TScrollBarTest, TheThumbStandsOutFromItsTrack) {
    for (const int length : {57, 65}) {
        for (const int position : {0, 128, 255}) {
            TScrollBar bar;
            bar.SetMax(255);
            bar.resize(length, 13);
            bar.SetPosition(position);
            QStyleOptionSlider option;
            option.initFrom(&bar);
            option.orientation = Qt::Horizontal;
            option.minimum = bar.Min();
            option.maximum = bar.Max();
            option.sliderPosition = option.sliderValue = bar.Position();
            option.pageStep = bar.pageStep();
            option.singleStep = bar.singleStep();
            const QRect thumb =
                bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
            const QRect track =
                bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, &bar);
            const QImage image = bar.grab().toImage();
            // The middle of the thumb against the middle of the track's longer free part.
            const int freeLeft = thumb.left() - track.left(), freeRight = track.right() - thumb.right();
            const int trackX = freeLeft > freeRight ? track.left() + freeLeft / 2 : thumb.right() + freeRight / 2;
            const int thumbGray = qGray(image.pixel(thumb.center()));
            const int trackGray = qGray(image.pixel(trackX, track.center().y()));
            EXPECT_GE(std::abs(thumbGray - trackGray), 40)
                << length << " pixels at " << position << ": thumb " << thumbGray << ", track " << trackGray;
        }
    }
}

// A maximum below the minimum, or a minimum above the maximum, throws. Min, Max and the position
// all stay as they were.
TEST(TScrollBarTest, RefusesAMaximumBelowTheMinimum) {
    TScrollBar bar;
    bar.SetMax(2500);
    bar.SetMin(10);
    bar.SetPosition(2000);
    try {
        bar.SetMax(9);
        ADD_FAILURE() << "no error";
    } catch (const Error& error) {
        EXPECT_STREQ(error.what(), "Scrollbar property out of range");
    }
    EXPECT_THROW(bar.SetMin(2501), Error);
    EXPECT_EQ(bar.Min(), 10);
    EXPECT_EQ(bar.Max(), 2500);
    EXPECT_EQ(bar.Position(), 2000);
}

TEST(TScrollBarTest, HandlerErrorsReachTheSetterOrAfterAUserMoveTheErrorBox) {
    ScriptedServices services;
    TScrollBar bar;
    bar.SetMax(255);
    bar.SetLargeChange(10);
    bar.OnChange = [&](QObject*) {
        // Throws only when the position is 20, so the other moves in this test report without
        // error.
        if (bar.Position() == 20) throw Error("Twenty");
    };
    // A call from code gets the handler's error thrown back, and nothing is shown.
    EXPECT_THROW(bar.SetPosition(20), Error);
    bar.SetPosition(0);
    EXPECT_TRUE(services.shown.empty());

    bar.show();
    // With a large change of 10, two PageDowns move the bar from 0 to 20. The error then comes
    // from a user move and goes to the error box, which adds the full stop.
    QTest::keyClick(&bar, Qt::Key_PageDown);
    QTest::keyClick(&bar, Qt::Key_PageDown);
    EXPECT_EQ(bar.Position(), 20);
    EXPECT_EQ(services.shown, (std::vector<std::string>{"error: Twenty."}));
}

TEST(TColorGridTest, OnlyALeftClickOnAnotherCellChangesTheCurrentCell) {
    TColorGrid grid;
    grid.resize(76, 80);
    std::vector<int> reported;
    grid.OnChange = [&](QObject*) { reported.push_back(grid.ForegroundIndex()); };
    // The right click and the left click on cell 0, already current, report nothing. The second
    // click on cell 6 is also silent. The click at the bottom-right corner, (75, 79), reports 15.
    // Setting the index from code reports 2.
    QTest::mouseClick(&grid, Qt::RightButton, {}, grid.CellRect(5).center());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.CellRect(0).center());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.CellRect(6).center());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, grid.CellRect(6).center());
    QTest::mouseClick(&grid, Qt::LeftButton, {}, QPoint(75, 79));
    grid.SetForegroundIndex(2);
    EXPECT_EQ(reported, (std::vector<int>{6, 15, 2}));
    // 16 is past the last cell and throws std::out_of_range. The current cell stays 2, whose
    // colour is RGB(0, 128, 0).
    EXPECT_THROW(grid.SetForegroundIndex(16), std::out_of_range);
    EXPECT_EQ(grid.ForegroundColor(), RGB(0, 128, 0));
}

class PaletteTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        // The main form is the parent, and the shared PaletteForm pointer is what the form's
        // Feather command uses.
        PaletteForm = new TPaletteForm(form.get());
        palette = PaletteForm;
    }
    void TearDown() override {
        MainFormTest::TearDown();
        // Cleared after the base teardown, so that later tests do not reach this fixture's window
        // through the pointer.
        PaletteForm = nullptr;
    }

    void ClickCell(int index, Qt::MouseButton button = Qt::LeftButton) {
        QTest::mouseClick(palette->ColorGrid, button, {}, palette->ColorGrid->CellRect(index).center());
    }
    Channels Positions() const {
        return {palette->RScrollBar->Position(), palette->GScrollBar->Position(), palette->BScrollBar->Position()};
    }
    QStringList Labels() const { return {palette->RLabel->text(), palette->GLabel->text(), palette->BLabel->text()}; }
    // The Window role of ColorShape's palette is the colour the shape is filled with.
    QColor ShapeFill() const { return palette->ColorShape->palette().color(QPalette::Window); }
    void OpenPlain(int width, int height, TColor colour) {
        Open(WriteImage("plain.bmp", Plain(width, height, colour)));
    }

    TPaletteForm* palette = nullptr;
};

// Bars, the shape and the grid have none of these captions, so their expected caption is empty.
QString Caption(const QWidget* control) {
    if (const auto* label = qobject_cast<const QLabel*>(control)) return label->text();
    if (const auto* button = qobject_cast<const QPushButton*>(control)) return button->text();
    if (const auto* box = qobject_cast<const QGroupBox*>(control)) return box->title();
    return {};
}

TEST_F(PaletteTest, StartsHiddenWithItsLayout) {
    EXPECT_FALSE(palette->isVisible());
    EXPECT_EQ(palette->windowTitle(), "Palette");
    EXPECT_TRUE(palette->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(palette->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    // Equal minimum and maximum sizes keep the window fixed at 242 by 128.
    EXPECT_EQ(palette->minimumSize(), QSize(242, 128));
    EXPECT_EQ(palette->maximumSize(), QSize(242, 128));

    struct Control {
        const char* name;
        QRect place;
        const char* caption;
        const char* hint;
    };
    const Control controls[] = {
        {"AirbrushGroupBox", {8, 8, 225, 81}, "Color option", ""},
        {"ColorShape", {8, 24, 41, 41}, "", "Current color"},
        {"Label1", {56, 24, 16, 13}, "R:", ""},
        {"Label2", {56, 40, 16, 13}, "G:", ""},
        {"Label3", {56, 56, 16, 13}, "B:", ""},
        {"RScrollBar", {72, 24, 57, 13}, "", "Red channel"},
        {"GScrollBar", {72, 40, 57, 13}, "", "Green channel"},
        {"BScrollBar", {72, 56, 57, 13}, "", "Blue channel"},
        {"RLabel", {136, 24, 24, 13}, "0", ""},
        {"GLabel", {136, 40, 24, 13}, "0", ""},
        {"BLabel", {136, 56, 24, 13}, "0", ""},
        {"ColorGrid", {160, 16, 56, 56}, "", ""},
        {"OKButton", {64, 96, 75, 25}, "&OK", "OK"},
        {"CancelButton", {152, 96, 75, 25}, "&Cancel", "Cancel"},
    };
    for (const Control& control : controls) {
        const auto* widget = palette->findChild<QWidget*>(control.name);
        ASSERT_NE(widget, nullptr) << control.name;
        EXPECT_EQ(widget->geometry(), control.place) << control.name;
        EXPECT_EQ(Caption(widget), control.caption) << control.name;
        EXPECT_EQ(widget->toolTip(), control.hint) << control.name;
        // Every control but the group box and the two buttons must be a direct child of the group
        // box, so those places are measured from the box's corner.
        const bool inGroupBox = std::string(control.name) != "AirbrushGroupBox" &&
                                std::string(control.name).find("Button") == std::string::npos;
        EXPECT_EQ(widget->parentWidget() == palette->AirbrushGroupBox, inGroupBox) << control.name;
    }
    for (const TScrollBar* bar : {palette->RScrollBar, palette->GScrollBar, palette->BScrollBar}) {
        EXPECT_EQ(bar->Min(), 0);
        EXPECT_EQ(bar->Max(), 255);
        EXPECT_EQ(bar->pageStep(), 10);
        EXPECT_EQ(bar->orientation(), Qt::Horizontal);
    }
    EXPECT_EQ(Positions(), (Channels{0, 0, 0}));
    EXPECT_EQ(palette->ColorGrid->ForegroundIndex(), 0);
    EXPECT_EQ(ShapeFill(), QColor(0, 0, 0));
}

TEST_F(PaletteTest, EachGridCellSetsTheScrollBarsToItsColour) {
    // The colours of cells 1 to 15 in order; cell 0 is black, the starting colour.
    const Channels colours[] = {
        {128, 0, 0},   {0, 128, 0},     {128, 128, 0},   {0, 0, 128},   {128, 0, 128},
        {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0},   {0, 255, 0},
        {255, 255, 0}, {0, 0, 255},     {255, 0, 255},   {0, 255, 255}, {255, 255, 255},
    };
    for (int cell = 1; cell <= 15; ++cell) {
        const Channels& colour = colours[cell - 1];
        ClickCell(cell);
        EXPECT_EQ(Positions(), colour) << cell;
        EXPECT_EQ(Labels(),
                  QStringList({QString::number(colour[0]), QString::number(colour[1]), QString::number(colour[2])}))
            << cell;
        EXPECT_EQ(ShapeFill(), QColor(colour[0], colour[1], colour[2])) << cell;
    }
    ClickCell(0);
    EXPECT_EQ(Positions(), (Channels{0, 0, 0}));
    EXPECT_EQ(ShapeFill(), QColor(0, 0, 0));
}

TEST_F(PaletteTest, OnlyPositionsThatReallyChangeRunTheirHandlers) {
    ClickCell(9);
    EXPECT_EQ(Labels(), QStringList({"255", "0", "0"}));
    EXPECT_EQ(ShapeFill(), QColor(255, 0, 0));

    // Labels overwritten by hand show which bars' handlers ran. After red, the yellow cell moves
    // only green, so only GLabel is rewritten.
    palette->RLabel->setText("r");
    palette->BLabel->setText("b");
    ClickCell(11);  // yellow: only green moves
    EXPECT_EQ(Positions(), (Channels{255, 255, 0}));
    EXPECT_EQ(Labels(), QStringList({"r", "255", "b"}));

    palette->GLabel->setText("g");
    // Clicking the current cell again and right-clicking change no position, so all three hand-set
    // labels survive.
    ClickCell(11);                   // the current cell again
    ClickCell(15, Qt::RightButton);  // no background cell to choose
    EXPECT_EQ(Positions(), (Channels{255, 255, 0}));
    EXPECT_EQ(Labels(), QStringList({"r", "g", "b"}));
}

TEST_F(PaletteTest, ScrollBarsShowTheColourAndTheirPosition) {
    palette->show();
    // Set from code to 300, clamped to 255. PageDown moves green by the page step of 10.
    palette->RScrollBar->SetPosition(300);
    QTest::keyClick(palette->GScrollBar, Qt::Key_PageDown);
    // A click on the right arrow steps by one.
    QTest::mouseClick(palette->BScrollBar, Qt::LeftButton, {}, QPoint(palette->BScrollBar->width() - 3, 6));
    EXPECT_EQ(Labels(), QStringList({"255", "10", "1"}));
    EXPECT_EQ(ShapeFill(), QColor(255, 10, 1));
    EXPECT_EQ(palette->ChosenColour(), RGB(255, 10, 1));
}

TEST_F(PaletteTest, FeatherTakesTheUndoWhenOpenedAndBlendsOnOK) {
    OpenPlain(101, 101, RGB(255, 255, 255));
    // Opening the dialog takes the undo snapshot but leaves the pixels unchanged until OK is
    // pressed.
    form->MenuItem("FeatherMenu")->trigger();
    EXPECT_TRUE(palette->isVisible());
    EXPECT_TRUE(Enabled("UndoMenu"));
    EXPECT_TRUE(ImageBitmap.SamePixels(Plain(101, 101, RGB(255, 255, 255))));

    QTest::mouseClick(palette->OKButton, Qt::LeftButton);
    EXPECT_FALSE(palette->isVisible());
    // With the starting black, the centre stays white, the edges and corners turn black, and (25,
    // 50), halfway from the left edge to the centre, becomes 127 grey. The selection becomes the
    // whole image.
    EXPECT_EQ(ImageBitmap.Pixel(50, 50), RGB(255, 255, 255));
    EXPECT_EQ(ImageBitmap.Pixel(25, 50), RGB(127, 127, 127));
    for (const QPoint black : {QPoint(0, 50), QPoint(50, 0), QPoint(0, 0), QPoint(100, 100)})
        EXPECT_EQ(ImageBitmap.Pixel(black.x(), black.y()), RGB(0, 0, 0)) << black.x() << "," << black.y();
    EXPECT_EQ(Client().pixel(25, 50), qRgb(127, 127, 127));
    EXPECT_EQ(Selection, (TRect{0, 0, 100, 100}));
    EXPECT_TRUE(services.shown.empty());

    form->UndoMenuClick(nullptr);
    EXPECT_TRUE(ImageBitmap.SamePixels(Plain(101, 101, RGB(255, 255, 255))));
}

TEST_F(PaletteTest, CancelAndCloseKeepTheImageAndTheDialogKeepsItsColour) {
    OpenPlain(20, 20, RGB(10, 20, 30));
    form->FeatherMenuClick(nullptr);
    // Cell 12 is blue. After Cancel the dialog opens again still showing blue, and Undo stays
    // enabled from the snapshot taken on opening.
    ClickCell(12);
    QTest::mouseClick(palette->CancelButton, Qt::LeftButton);
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(Enabled("UndoMenu"));

    form->FeatherMenuClick(nullptr);
    EXPECT_EQ(Positions(), (Channels{0, 0, 255}));
    EXPECT_EQ(ShapeFill(), QColor(0, 0, 255));
    palette->close();
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(ImageBitmap.SamePixels(Plain(20, 20, RGB(10, 20, 30))));
}

TEST_F(PaletteTest, OKBlendsTheSelectionCurrentWhenPressed) {
    OpenPlain(40, 30, RGB(10, 20, 30));
    form->FeatherMenuClick(nullptr);
    // Set after the dialog opened, yet the blend uses it. The corner (10, 10) takes the chosen
    // white, the centre (15, 15) keeps the image colour, and pixels outside the selection are
    // untouched.
    Selection = TRect{10, 10, 19, 19};
    ClickCell(15);
    QTest::mouseClick(palette->OKButton, Qt::LeftButton);
    EXPECT_EQ(ImageBitmap.Pixel(9, 9), RGB(10, 20, 30));
    EXPECT_EQ(ImageBitmap.Pixel(10, 10), RGB(255, 255, 255));
    EXPECT_EQ(ImageBitmap.Pixel(15, 15), RGB(10, 20, 30));
    EXPECT_EQ(ImageBitmap.Pixel(20, 20), RGB(10, 20, 30));
}

TEST_F(PaletteTest, AOnePixelHighSelectionFailsWithTheImageUnchanged) {
    // An image one pixel high cannot be blended. The error is shown, the dialog closes, the pixels
    // stay as they were, and the snapshot taken on opening stays available.
    OpenPlain(5, 1, RGB(10, 20, 30));
    form->FeatherMenuClick(nullptr);
    ClickCell(15);
    QTest::mouseClick(palette->OKButton, Qt::LeftButton);
    EXPECT_EQ(services.shown, (std::vector<std::string>{"error: Invalid floating point operation."}));
    EXPECT_FALSE(palette->isVisible());
    EXPECT_TRUE(ImageBitmap.SamePixels(Plain(5, 1, RGB(10, 20, 30))));
    EXPECT_TRUE(Enabled("UndoMenu"));
}

}  // namespace
}  // namespace quorvane::testing

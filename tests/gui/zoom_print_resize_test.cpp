/*
 * Exercises the main window's zoom, print and resize dialogs and its geometry and crop menu items,
 * checking window states, drawn pixels and the global bitmaps and selection the forms act on.
 * Before each test the fixture creates the three secondary forms as children of the main window
 * and stores them in the global form pointers; after the base teardown it clears those pointers.
 * Expected images come from calling the filter functions directly on the global ImageBitmap before
 * the test file is opened, because opening replaces that bitmap. The tests then compare
 * ImageBitmap, UndoBitmap, Selection and the client size after the menu item or dialog has run.
 */
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QPrinterInfo>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <cstdlib>

#include "app/print_form.h"
#include "app/zoom_form.h"
#include "filters/geometry.h"
#include "filters/levels.h"
#include "filters/mean.h"
#include "filters/resize.h"
#include "main_form_fixture.h"
#include "platform/qt/scroll_bar.h"
#include "support/printed_pages.h"

namespace quorvane::testing {
namespace {

class SecondaryFormsTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        ZoomForm = new TZoomForm(form.get());
        PrintForm = new TPrintForm(form.get());
        ResizeForm = new TResizeForm(form.get());
    }
    // The globals are cleared only after the base teardown has run, so the next test does not
    // start with pointers to this test's forms.
    void TearDown() override {
        MainFormTest::TearDown();
        ZoomForm = nullptr;
        PrintForm = nullptr;
        ResizeForm = nullptr;
    }
    // The zoom window's drawn buffer: the doubled picture that the loupe tests compare with
    // Client().
    QImage Loupe() const { return ZoomForm->ClientArea()->Buffer(); }
    bool ZoomChecked() const { return form->MenuItem("ZoomMenu")->isChecked(); }
};

TEST_F(SecondaryFormsTest, RightAndMiddleButtonsAndTheMenuToggleTheZoomWindow) {
    Open(WriteImage("a.bmp", Gradient(300, 200)));
    EXPECT_TRUE(ZoomForm->isHidden());
    EXPECT_TRUE(form->MenuItem("ZoomMenu")->isCheckable());
    QTest::mouseClick(form->ClientArea(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(ZoomForm->isVisible());
    EXPECT_TRUE(ZoomChecked());
    QTest::mouseClick(form->ClientArea(), Qt::RightButton, {}, QPoint(5, 5));
    EXPECT_TRUE(ZoomForm->isHidden());
    EXPECT_FALSE(ZoomChecked());
    QTest::mouseClick(form->ClientArea(), Qt::MiddleButton, {}, QPoint(5, 5));
    EXPECT_TRUE(ZoomForm->isVisible());
    form->MenuItem("ZoomMenu")->trigger();
    EXPECT_TRUE(ZoomForm->isHidden());
    EXPECT_FALSE(ZoomChecked());
    form->MenuItem("ZoomMenu")->trigger();
    EXPECT_TRUE(ZoomForm->isVisible());
    EXPECT_TRUE(ZoomChecked());
    EXPECT_TRUE(services.shown.empty());
}

TEST_F(SecondaryFormsTest, TheZoomWindowIsASmallToolWindowWithoutCloseBox) {
    EXPECT_EQ(ZoomForm->windowTitle(), "Zoom");
    EXPECT_EQ(ZoomForm->size(), QSize(157, 117));
    EXPECT_EQ(ZoomForm->pos(), QPoint(574, 110));
    EXPECT_TRUE(ZoomForm->windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_FALSE(ZoomForm->windowFlags() & Qt::WindowCloseButtonHint);
}

// With the pointer at (100, 100) the loupe samples client pixels starting 39 to the left and 29
// up, at (61, 71), and draws each one as a 2 x 2 block in the 157 x 117 buffer. Loupe (x, y)
// therefore maps to client (61 + x / 2, 71 + y / 2), and the odd last column and row fall on
// sample column 78 and row 58.
TEST_F(SecondaryFormsTest, TheLoupeDoublesTheClientAreaAroundThePointer) {
    Open(WriteImage("a.bmp", Gradient(300, 200)));
    form->ClientArea()->onMouseMove(100, 100);
    const QImage client = Client();
    const QImage loupe = Loupe();
    for (int y = 0; y < 117; ++y)
        for (int x = 0; x < 157; ++x)
            ASSERT_EQ(loupe.pixel(x, y), client.pixel(61 + x / 2, 71 + y / 2)) << x << "," << y;
    // Loupe pixels (78, 58) and (79, 59) both fall on sample (39, 29), which is the pointer's own
    // pixel.
    for (const QPoint corner : {QPoint(78, 58), QPoint(79, 59)}) EXPECT_EQ(loupe.pixel(corner), client.pixel(100, 100));
    // ZoomBitmap holds the unscaled sample. These expectations take Gradient to colour pixel (x,
    // y) as RGB(x, y, (x + y) % 97), so sample (0, 0) is image pixel (61, 71) and sample (79, 59)
    // is (140, 130).
    EXPECT_EQ(ZoomBitmap.Pixel(0, 0), RGB(61, 71, (61 + 71) % 97));
    EXPECT_EQ(ZoomBitmap.Pixel(79, 59), RGB(140, 130, (140 + 130) % 97));
}

TEST_F(SecondaryFormsTest, TheLoupeShowsTheFrameAndTextsAndBlackBeyondTheClientArea) {
    Open(WriteImage("a.bmp", Gradient(100, 80)));
    form->FormMouseMove(20, 10);
    const QImage client = Client();
    const QImage loupe = Loupe();
    // (20, 10) is at (39, 29) of the sample: the sample starts at (-19, -19).
    EXPECT_EQ(loupe.pixel(0, 0), qRgb(0, 0, 0));
    // Loupe (39, 39) is sample (19, 19), which lies at client (-19 + 19, -19 + 19) = (0, 0).
    EXPECT_EQ(loupe.pixel(2 * 19 + 1, 2 * 19 + 1), client.pixel(0, 0));  // the selection frame's corner
    // Loupe (118, 58) is sample (59, 29), which is client (40, 10).
    EXPECT_EQ(loupe.pixel(2 * 59, 2 * 29), client.pixel(40, 10));        // inside the white text
    // Loupe (156, 116) is sample (78, 58), which is client (-19 + 78, -19 + 58) = (59, 39).
    EXPECT_EQ(loupe.pixel(156, 116), client.pixel(20 + 39, 10 + 29));

    // A pointer this far outside puts the whole sample beyond the client area, so even the centre
    // of the loupe is black.
    form->FormMouseMove(-500, 9000);
    EXPECT_EQ(Loupe().pixel(78, 58), qRgb(0, 0, 0));
}

// Setting QUORVANE_PRINT_TO_PDF makes printing write this PDF, which RenderPdf rasterises at 96
// dpi. The test is skipped when the pdftoppm tool cannot be run.
TEST_F(SecondaryFormsTest, PrintingPutsEachPixelOnThreeByThreeDotsAtTheTopLeft) {
    if (std::system("pdftoppm -v > /dev/null 2>&1") != 0) GTEST_SKIP() << "pdftoppm is not installed";
    const std::string pdf = (folder / "page.pdf").string();
    qputenv("QUORVANE_PRINT_TO_PDF", QByteArray::fromStdString(pdf));
    Open(WriteImage("a.bmp", Blocks(200, 100)));
    form->MenuItem("PrintMenu")->trigger();
    ASSERT_TRUE(PrintForm->isVisible());
    QTest::mouseClick(PrintForm->Button1, Qt::LeftButton);
    EXPECT_TRUE(services.shown.empty()) << services.shown.front();
    EXPECT_TRUE(PrintForm->isHidden());

    const QImage page = RenderPdf(pdf, 96);
    ASSERT_FALSE(page.isNull());
    EXPECT_GT(page.width(), page.height());  // landscape
    // ReadPrintedPicture matches the page against ImageBitmap. The expectations allow a channel
    // error of up to 4, no stray dots, and require the picture to reach its corners.
    const PrintedPicture printed = ReadPrintedPicture(page, ImageBitmap);
    EXPECT_LE(printed.worstChannelError, 4);
    EXPECT_EQ(printed.strayDots, 0) << "the first at " << printed.firstStray.x() << "," << printed.firstStray.y();
    EXPECT_TRUE(printed.reachesItsCorners);

    PrintForm->PortraitRadioButton->setChecked(true);
    // Calling the click handler directly prints again, now with the portrait choice, and
    // overwrites the same PDF.
    PrintForm->Button1Click(PrintForm->Button1);
    const QImage portrait = RenderPdf(pdf, 96);
    EXPECT_LT(portrait.width(), portrait.height());
    qunsetenv("QUORVANE_PRINT_TO_PDF");
}

// RadioButton2 starts checked and the portrait button unchecked. Button2 hides the dialog, yet
// reopening it through PrintMenuClick still shows portrait, so the choice outlives the hidden
// dialog.
TEST_F(SecondaryFormsTest, ThePrintDialogRemembersTheOrientation) {
    EXPECT_EQ(PrintForm->windowTitle(), "Print");
    EXPECT_TRUE(PrintForm->RadioButton2->isChecked());
    EXPECT_FALSE(PrintForm->PortraitRadioButton->isChecked());
    form->PrintMenuClick(nullptr);
    PrintForm->PortraitRadioButton->setChecked(true);
    QTest::mouseClick(PrintForm->Button2, Qt::LeftButton);
    EXPECT_TRUE(PrintForm->isHidden());
    form->PrintMenuClick(nullptr);
    EXPECT_TRUE(PrintForm->PortraitRadioButton->isChecked());
    EXPECT_FALSE(PrintForm->RadioButton2->isChecked());
}

// Runs only where QPrinterInfo reports no default printer. The click must show exactly one error
// and leave the dialog open.
TEST_F(SecondaryFormsTest, WithoutADefaultPrinterTheErrorShowsAndTheDialogStays) {
    if (!QPrinterInfo::defaultPrinter().isNull()) GTEST_SKIP() << "this machine has a default printer";
    Open(WriteImage("a.bmp", Gradient(20, 10)));
    form->PrintMenuClick(nullptr);
    QTest::mouseClick(PrintForm->Button1, Qt::LeftButton);
    EXPECT_EQ(services.shown, std::vector<std::string>{"error: There is no default printer."});
    EXPECT_TRUE(PrintForm->isVisible());
}

// Builds the expected result by running the filter on the global ImageBitmap directly, adding
// OptimizeLevels where the menu item is expected to apply it. It overwrites ImageBitmap, so it
// must run before Open loads the test file.
Bitmap Transformed(const Bitmap& image, void (*primitive)(std::int32_t), std::int32_t direction, bool levels) {
    ImageBitmap.Assign(image);
    primitive(direction);
    if (levels) OptimizeLevels();
    Bitmap result;
    result.Assign(ImageBitmap);
    return result;
}

// Every channel keeps a spread of values through Reflection.
Bitmap Scattered(int width, int height) {
    // Each channel mixes x and y differently; for example pixel (1, 2) is RGB(37 + 22, 1 * 2 * 7,
    // (1 + 6) * 5) = RGB(59, 14, 35).
    Bitmap bitmap(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            bitmap.SetPixel(x, y, RGB((x * 37 + y * 11) % 256, x * y * 7 % 256, (x + 3 * y) * 5 % 256));
    return bitmap;
}

// For each item the menu result must equal the direct call, UndoBitmap must hold the original, and
// the selection must reset to the whole, possibly rotated, image, so the partial selection set
// beforehand has no effect. The client width stays 260 because each result here is only 30 or 20
// pixels wide.
TEST_F(SecondaryFormsTest, GeometryMenuItemsSnapshotTransformAndSelectAll) {
    const Bitmap image = Scattered(30, 20);
    const struct {
        const char* item;
        void (*primitive)(std::int32_t);
        std::int32_t direction;
        bool levels;
    } cases[] = {
        {"HorisontallyMenu", MirrorImage, 0, false},
        {"VerticallyMenu", MirrorImage, 1, false},
        {"ReflectionHorisontallyMenu", ReflectImage, 0, true},
        {"ReflectionVerticallyMenu", ReflectImage, 1, true},
        {"LeftMenu", RotateImage, 0, false},
        {"RightMenu", RotateImage, 1, false},
    };
    for (const auto& c : cases) {
        const Bitmap expected = Transformed(image, c.primitive, c.direction, c.levels);
        Open(WriteImage("a.bmp", image));
        Selection = TRect{3, 4, 10, 12};
        form->MenuItem(c.item)->trigger();
        EXPECT_TRUE(ImageBitmap.SamePixels(expected)) << c.item;
        EXPECT_TRUE(UndoBitmap.SamePixels(image)) << c.item;
        EXPECT_TRUE(Enabled("UndoMenu")) << c.item;
        EXPECT_EQ(Selection, (TRect{0, 0, ImageBitmap.Width() - 1, ImageBitmap.Height() - 1})) << c.item;
        EXPECT_EQ(ClientSize(), QSize(260, ImageBitmap.Height())) << c.item;
    }
    EXPECT_TRUE(services.shown.empty());
}

// Cropping with the selection that Open leaves returns the same pixels, yet it still fills
// UndoBitmap and enables Undo.
TEST_F(SecondaryFormsTest, CropOfTheWholeImageStillTakesASnapshot) {
    const Bitmap image = Gradient(40, 30);
    Open(WriteImage("a.bmp", image));
    EXPECT_FALSE(Enabled("UndoMenu"));
    form->MenuItem("CropMenu")->trigger();
    EXPECT_TRUE(ImageBitmap.SamePixels(image));
    EXPECT_TRUE(UndoBitmap.SamePixels(image));
    EXPECT_TRUE(Enabled("UndoMenu"));

    // Selection corners are inclusive: columns 5 to 14 and rows 6 to 10 give a 10 x 5 image whose
    // pixel (0, 0) was (5, 6).
    Selection = TRect{5, 6, 14, 10};
    form->MenuItem("CropMenu")->trigger();
    EXPECT_EQ(ImageBitmap.Width(), 10);
    EXPECT_EQ(ImageBitmap.Height(), 5);
    EXPECT_EQ(ImageBitmap.Pixel(0, 0), image.Pixel(5, 6));
    EXPECT_EQ(Selection, (TRect{0, 0, 9, 4}));
}

class ResizeFormTest : public SecondaryFormsTest {
protected:
    void OpenDialog(int width, int height) {
        Open(WriteImage("a.bmp", Gradient(width, height)));
        form->MenuItem("ResizeMenu")->trigger();
        // Waits until the dialog is active, because the tests read the height bar's maximum, which
        // is set on activation.
        ASSERT_TRUE(QTest::qWaitForWindowActive(ResizeForm));
    }
    QString Text(QLabel* label) const { return label->text(); }
    TScrollBar* WidthBar() const { return ResizeForm->WidthScrollBar; }
    TScrollBar* HeightBar() const { return ResizeForm->HeightScrollBar; }
};

// Before any image is opened the labels and bars hold their initial values, with both bars ranging
// from 10 to 2500 and sitting at 10.
TEST_F(ResizeFormTest, StartsWithItsInitialControlStates) {
    EXPECT_EQ(ResizeForm->windowTitle(), "Resize");
    EXPECT_TRUE(ResizeForm->isHidden());
    EXPECT_EQ(Text(ResizeForm->WidthLabel), "0");
    EXPECT_EQ(Text(ResizeForm->HeightLabel), "0");
    EXPECT_EQ(Text(ResizeForm->NewWidthLabel), "0000");
    EXPECT_EQ(Text(ResizeForm->NewHeightLabel), "0000");
    EXPECT_FALSE(ResizeForm->RatioCheckBox->isChecked());
    EXPECT_TRUE(ResizeForm->InterpolationCheckBox->isChecked());
    EXPECT_EQ(ResizeForm->RatioCheckBox->text(), "&Preserve aspect ratio");
    EXPECT_EQ(ResizeForm->InterpolationCheckBox->text(), "&Use pseudo interpolation when upsizing");
    for (TScrollBar* bar : {WidthBar(), HeightBar()}) {
        EXPECT_EQ(bar->Min(), 10);
        EXPECT_EQ(bar->Max(), 2500);
        EXPECT_EQ(bar->Position(), 10);
        EXPECT_EQ(bar->pageStep(), 100);
    }
    const QPushButton* buttons[] = {ResizeForm->Button1, ResizeForm->Button2, ResizeForm->Button3,
                                    ResizeForm->Button4, ResizeForm->Button5, ResizeForm->Button6};
    const char* captions[] = {"&320 X 240", "&640 X 480", "&800 X 600", "&1024 X 768", "11&52 X 864", "1&280 X 1024"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(buttons[i]->text(), captions[i]);
    EXPECT_EQ(ResizeForm->OKButton->text(), "&OK");
    EXPECT_EQ(ResizeForm->OKButton->toolTip(), "OK");
    EXPECT_EQ(ResizeForm->CancelButton->text(), "&Cancel");
    EXPECT_EQ(ResizeForm->CancelButton->toolTip(), "Cancel");
}

// The height maximum is 2500 scaled by height / width: 2500 * 480 / 640 = 1875 and 2500 * 100 /
// 1000 = 250. The 640 x 480 button then sets the width to 640, but the height clamps to 250.
TEST_F(ResizeFormTest, OpeningRecordsTheSizeAndActivationSetsTheHeightMaximum) {
    OpenDialog(640, 480);
    EXPECT_TRUE(ResizeForm->isVisible());
    EXPECT_EQ(Text(ResizeForm->WidthLabel), "640");
    EXPECT_EQ(Text(ResizeForm->HeightLabel), "480");
    EXPECT_EQ(Text(ResizeForm->NewWidthLabel), "640");
    EXPECT_EQ(Text(ResizeForm->NewHeightLabel), "480");
    EXPECT_EQ(HeightBar()->Max(), 1875);

    ResizeForm->CancelButton->click();
    EXPECT_TRUE(ResizeForm->isHidden());
    OpenDialog(1000, 100);
    EXPECT_EQ(HeightBar()->Max(), 250);
    ResizeForm->Button2->click();
    EXPECT_EQ(WidthBar()->Position(), 640);
    EXPECT_EQ(HeightBar()->Position(), 250);
    EXPECT_EQ(Text(ResizeForm->NewHeightLabel), "250");
}

TEST_F(ResizeFormTest, AWideImageIsClampedToTheWidthMaximum) {
    // A width past 2500 clamps the bar while the label keeps the true width. The height maximum is
    // 2500 * 20 / 2600 = 19.2, truncated to 19.
    OpenDialog(2600, 20);
    EXPECT_EQ(WidthBar()->Position(), 2500);
    EXPECT_EQ(Text(ResizeForm->WidthLabel), "2600");
    EXPECT_EQ(HeightBar()->Max(), 19);
}

TEST_F(ResizeFormTest, TheRatioLockFollowsTheWidth) {
    // With the ratio locked, the height bar hides and follows the width: 100 * 481 / 641 = 75.04
    // gives 75. A size button clears the lock, shows the bar again and sets its own height.
    OpenDialog(641, 481);
    ResizeForm->RatioCheckBox->setChecked(true);
    EXPECT_TRUE(HeightBar()->isHidden());
    EXPECT_EQ(HeightBar()->Position(), 481);
    WidthBar()->SetPosition(100);
    EXPECT_EQ(HeightBar()->Position(), 75);
    EXPECT_EQ(Text(ResizeForm->NewHeightLabel), "75");
    ResizeForm->Button1->click();
    EXPECT_FALSE(ResizeForm->RatioCheckBox->isChecked());
    EXPECT_FALSE(HeightBar()->isHidden());
    EXPECT_EQ(HeightBar()->Position(), 240);
}

// 3000 x 10 gives a height maximum of 2500 * 10 / 3000 = 8, below the bar's minimum of 10. The
// error therefore shows, and the maximum keeps the 1875 set by the previous 640 x 480 dialog.
TEST_F(ResizeFormTest, AnImageTooWideForTheHeightRangeIsAnError) {
    OpenDialog(640, 480);
    ResizeForm->CancelButton->click();
    OpenDialog(3000, 10);
    EXPECT_EQ(services.shown, std::vector<std::string>{"error: Scrollbar property out of range."});
    EXPECT_EQ(HeightBar()->Max(), 1875);
}

// Follows the same pattern as Transformed: resizes the global ImageBitmap and applies Mean(1)
// where softening is expected.
Bitmap Resized(const Bitmap& image, int width, int height, bool mean) {
    ImageBitmap.Assign(image);
    ResizeImage(width, height);
    if (mean) Mean(1);
    Bitmap result;
    result.Assign(ImageBitmap);
    return result;
}

// Mean is expected only with interpolation checked and a width that grows. The resizes from 100 to
// 200 and from 200 to 400 soften, the latter even with the height falling from 50 to 40; the
// unchecked box, the shrink and the unchanged size do not.
TEST_F(ResizeFormTest, OkResizesAndSoftensOnlyAnEnlargement) {
    const struct {
        int width, height, newWidth, newHeight;
        bool interpolation, mean;
    } cases[] = {
        {100, 50, 200, 100, true, true}, {100, 50, 200, 100, false, false}, {100, 50, 50, 25, true, false},
        {200, 50, 400, 40, true, true},  {200, 50, 200, 50, true, false},
    };
    for (const auto& c : cases) {
        const Bitmap image = Gradient(c.width, c.height);
        const Bitmap expected = Resized(image, c.newWidth, c.newHeight, c.mean);
        OpenDialog(c.width, c.height);
        ResizeForm->InterpolationCheckBox->setChecked(c.interpolation);
        WidthBar()->SetPosition(c.newWidth);
        HeightBar()->SetPosition(c.newHeight);
        ResizeForm->OKButton->click();
        EXPECT_TRUE(ResizeForm->isHidden());
        EXPECT_TRUE(ImageBitmap.SamePixels(expected)) << c.width << "x" << c.height << " to " << c.newWidth;
        EXPECT_TRUE(UndoBitmap.SamePixels(image));
        EXPECT_EQ(Selection, (TRect{0, 0, c.newWidth - 1, c.newHeight - 1}));
        // The client area is never narrower than 260, so it is max(260, new width) wide and
        // exactly as tall as the result.
        EXPECT_EQ(ClientSize(), QSize(std::max(260, c.newWidth), c.newHeight));
    }
    EXPECT_TRUE(services.shown.empty());
}

}  // namespace
}  // namespace quorvane::testing

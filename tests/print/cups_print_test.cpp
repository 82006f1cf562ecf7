// File › Print › OK in the editor, through a CUPS daemon of the test's own
// and its cups-pdf queue, down to the PDF that arrives.
#include <gtest/gtest.h>

#include <QAction>
#include <QPageLayout>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTransform>
#include <iostream>
#include <optional>

#include "app/print_form.h"
#include "gui/main_form_fixture.h"
#include "private_cups.h"
#include "support/printed_pages.h"

namespace quorvane::testing {
namespace {

// The cups-pdf PPD's default resolution: the queue's printer dots.
constexpr int QueueDotsPerInch = 300;
// What the JPEG compression of the picture inside Qt's PDF may change in a
// channel, away from the edges of the picture's blocks.
constexpr int JpegTolerance = 4;

class CupsPrintTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        PrintForm = new TPrintForm(form.get());
        if (const std::string missing = PrivateCups::Missing(); !missing.empty()) GTEST_SKIP() << missing;
        cups.emplace();
        ASSERT_EQ(cups->failure(), "");
        std::cout << "cups-pdf backend: "
                  << (PrivateCups::RealBackend() ? "the machine's, run as root" : "the stand-in") << std::endl;
    }
    void TearDown() override {
        MainFormTest::TearDown();
        PrintForm = nullptr;
        cups.reset();
    }

    // File › Print, then a click on OK.
    void PrintWithOk() {
        form->MenuItem("PrintMenu")->trigger();
        ASSERT_TRUE(PrintForm->isVisible());
        QTest::mouseClick(PrintForm->Button1, Qt::LeftButton);
    }

    std::optional<PrivateCups> cups;
};

// The page as its reader holds it. The queue prints a landscape page on the
// A4 sheet turned a quarter anticlockwise (the PPD's landscape orientation,
// Plus90): turning the sheet a quarter clockwise gives the page back.
QImage AsRead(const QImage& sheet, QPageLayout::Orientation orientation) {
    return orientation == QPageLayout::Landscape ? sheet.transformed(QTransform().rotate(90)) : sheet;
}

// One A4 sheet holding the picture at the page's top-left corner, each pixel
// on 3 x 3 dots of the queue's resolution, and nothing else.
void ExpectPrintedPage(const std::filesystem::path& pdf, const Bitmap& picture, QPageLayout::Orientation orientation) {
    ASSERT_FALSE(pdf.empty());
    EXPECT_EQ(PdfInfo(pdf, "Pages"), "1");
    EXPECT_EQ(PdfInfo(pdf, "Page size"), "595 x 842 pts (A4)");
    const QImage page = AsRead(RenderPdf(pdf, QueueDotsPerInch), orientation);
    ASSERT_FALSE(page.isNull());
    EXPECT_EQ(page.width() > page.height(), orientation == QPageLayout::Landscape);
    const PrintedPicture printed = ReadPrintedPicture(page, picture);
    EXPECT_LE(printed.worstChannelError, JpegTolerance);
    EXPECT_EQ(printed.strayDots, 0) << "the first at " << printed.firstStray.x() << "," << printed.firstStray.y();
    EXPECT_TRUE(printed.reachesItsCorners);
}

TEST_F(CupsPrintTest, OkPrintsOnePageOnTheDefaultQueueInTheChosenOrientation) {
    cups->AddQueue(true);
    const Bitmap picture = Blocks(200, 100);
    Open(WriteImage("blocks.bmp", picture));
    PrintWithOk();
    EXPECT_EQ(services.shown, std::vector<std::string>{});
    EXPECT_TRUE(PrintForm->isHidden());
    ExpectPrintedPage(cups->WaitForPdf(), picture, QPageLayout::Landscape);

    // Portrait, chosen and cancelled: the dialog keeps it, and OK prints it.
    form->MenuItem("PrintMenu")->trigger();
    QTest::mouseClick(PrintForm->PortraitRadioButton, Qt::LeftButton);
    QTest::mouseClick(PrintForm->Button2, Qt::LeftButton);
    EXPECT_EQ(cups->JobCount(), 1);
    PrintWithOk();
    EXPECT_TRUE(PrintForm->PortraitRadioButton->isChecked());
    EXPECT_EQ(services.shown, std::vector<std::string>{});
    ExpectPrintedPage(cups->WaitForPdf(), picture, QPageLayout::Portrait);
}

TEST_F(CupsPrintTest, WithoutADefaultQueueTheErrorShowsAndTheDialogStays) {
    cups->AddQueue(false);
    Open(WriteImage("a.bmp", Gradient(20, 10)));
    PrintWithOk();
    EXPECT_EQ(services.shown, std::vector<std::string>{"error: There is no default printer."});
    EXPECT_TRUE(PrintForm->isVisible());
    EXPECT_EQ(cups->JobCount(), 0);
}

TEST_F(CupsPrintTest, AJobTheQueueRefusesIsAnErrorAndTheDialogStays) {
    cups->AddQueue(true);
    cups->RejectJobs();
    Open(WriteImage("a.bmp", Gradient(20, 10)));
    PrintWithOk();
    ASSERT_EQ(services.shown.size(), 1u);
    EXPECT_TRUE(services.shown.front().starts_with("error: Printing to pdf failed: ")) << services.shown.front();
    EXPECT_TRUE(PrintForm->isVisible());
    EXPECT_EQ(cups->JobCount(), 0);
}

}  // namespace
}  // namespace quorvane::testing

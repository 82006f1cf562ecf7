// An image larger than the screen: the window keeps to the work area, the
// client area shows the part of the image the view is scrolled to, and every
// position the mouse gives is the image pixel under it.
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QWheelEvent>

#include "app/zoom_form.h"
#include "main_form_fixture.h"
#include "platform/qt/colour_grid.h"

namespace quorvane::testing {
namespace {

class ScrollingTest : public MainFormTest {
protected:
    void SetUp() override {
        MainFormTest::SetUp();
        const QSize screen = form->screen()->availableGeometry().size();
        image = Gradient(screen.width() + 400, screen.height() + 300);
        form->show();
        Open(WriteImage("large.bmp", image));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(form.get()));
    }

    PictureView* View() const { return form->View(); }
    Canvas* Area() const { return form->ClientArea(); }
    QRgb ImagePixel(QPoint pixel) const { return ToQColor(image.Pixel(pixel.x(), pixel.y())).rgb(); }
    // The client area shows the image from the view's origin on.
    bool ShowsTheImageFromTheOrigin() const {
        const QPoint origin = View()->Origin();
        for (const QPoint client : {QPoint(200, 100), QPoint(Area()->width() - 50, Area()->height() - 50)})
            if (Client().pixel(client) != ImagePixel(origin + client)) return false;
        return true;
    }
    // A wheel turned over the client area (Qt hands the view what its client area leaves).
    void Wheel(QPoint angle, Qt::KeyboardModifiers modifiers = {}) {
        const QPointF place(100, 100);
        QWheelEvent wheel(place, View()->mapToGlobal(place), QPoint(), angle, Qt::NoButton, modifiers,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(View(), &wheel);
    }

    Bitmap image;
};

TEST_F(ScrollingTest, TheWindowKeepsToTheWorkAreaAndDrawsOnlyWhatShows) {
    const QRect workArea = form->screen()->availableGeometry();
    EXPECT_TRUE(workArea.contains(form->frameGeometry())) << "the window reaches past the work area";
    EXPECT_LT(Area()->width(), image.Width());
    EXPECT_LT(Area()->height(), image.Height());
    EXPECT_EQ(Client().size(), Area()->size());
    EXPECT_TRUE(View()->Scrolls());
    EXPECT_EQ(View()->Origin(), QPoint(0, 0));
    EXPECT_TRUE(ShowsTheImageFromTheOrigin());
    // The selection texts stay at the top-left of the client area.
    View()->ScrollTo({300, 200});
    int white = 0;
    for (int y = 10; y < 22; ++y)
        for (int x = 10; x < 130; ++x) white += Client().pixel(x, y) == qRgb(255, 255, 255);
    EXPECT_GT(white, 40);
}

TEST_F(ScrollingTest, KeysAndTheWheelMoveThePicture) {
    const QSize area = Area()->size();
    const QPoint end(image.Width() - area.width(), image.Height() - area.height());
    const auto within = [end](QPoint origin) {
        return QPoint(std::clamp(origin.x(), 0, end.x()), std::clamp(origin.y(), 0, end.y()));
    };
    const QPoint start(100, 100);
    struct Case {
        const char* what;
        std::function<void()> act;
        QPoint origin;
    };
    const auto key = [this](Qt::Key pressed, Qt::KeyboardModifiers modifiers = {}) {
        return [=, this] { QTest::keyClick(View(), pressed, modifiers); };
    };
    const int notch = QApplication::wheelScrollLines() * PictureView::LineStep;
    const Case cases[] = {
        {"Right", key(Qt::Key_Right), start + QPoint(PictureView::LineStep, 0)},
        {"Left", key(Qt::Key_Left), start - QPoint(PictureView::LineStep, 0)},
        {"Down", key(Qt::Key_Down), start + QPoint(0, PictureView::LineStep)},
        {"Up", key(Qt::Key_Up), start - QPoint(0, PictureView::LineStep)},
        {"Page Down", key(Qt::Key_PageDown), within(start + QPoint(0, area.height()))},
        {"Shift+Page Down", key(Qt::Key_PageDown, Qt::ShiftModifier), within(start + QPoint(area.width(), 0))},
        {"Page Up", key(Qt::Key_PageUp), QPoint(start.x(), 0)},
        {"Home", key(Qt::Key_Home), QPoint(0, 0)},
        {"End", key(Qt::Key_End), end},
        {"wheel down",
         [&] {
             Wheel({0, -120});
         },
         start + QPoint(0, notch)},
        {"wheel up",
         [&] {
             Wheel({0, 120});
         },
         start - QPoint(0, notch)},
        {"Shift+wheel down",
         [&] {
             Wheel({0, -120}, Qt::ShiftModifier);
         },
         start + QPoint(notch, 0)},
        {"wheel right",
         [&] {
             Wheel({-120, 0});
         },
         start + QPoint(notch, 0)},
        {"wheel left",
         [&] {
             Wheel({120, 0});
         },
         start - QPoint(notch, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        View()->ScrollTo(start);
        c.act();
        EXPECT_EQ(View()->Origin(), c.origin);
        EXPECT_TRUE(ShowsTheImageFromTheOrigin());
    }
    // The scroll bars show the same place and move it too.
    const auto bars = View()->findChildren<QScrollBar*>();
    ASSERT_EQ(bars.size(), 2);
    for (QScrollBar* bar : bars) {
        bar->setValue(bar->maximum());
        EXPECT_EQ(bar->orientation() == Qt::Horizontal ? View()->Origin().x() : View()->Origin().y(),
                  bar->orientation() == Qt::Horizontal ? end.x() : end.y());
    }
    EXPECT_TRUE(ShowsTheImageFromTheOrigin());
}

TEST_F(ScrollingTest, PressAndReleaseSelectTheImagePixelsUnderThePointer) {
    const QPoint origin(300, 200);
    View()->ScrollTo(origin);
    QTest::mousePress(Area(), Qt::LeftButton, {}, QPoint(20, 30));
    EXPECT_EQ((QPoint{Selection.Left, Selection.Top}), origin + QPoint(20, 30));
    EXPECT_EQ(Client().pixel(25, 30), qRgb(255, 255, 255));  // the press marker
    EXPECT_EQ(Client().pixel(20, 38), qRgb(255, 255, 255));
    QTest::mouseRelease(Area(), Qt::LeftButton, {}, QPoint(220, 90));
    EXPECT_EQ(Selection, (TRect{320, 230, 520, 290}));
    // The frame where the selection is: three black pixels across its top edge.
    for (int y : {29, 31}) EXPECT_EQ(Client().pixel(170, y), qRgb(0, 0, 0)) << y;
    EXPECT_EQ(Client().pixel(170, 40), ImagePixel(origin + QPoint(170, 40)));
}

// The picture moves on its own while the button is held past an edge; the
// release counts the distance moved, and the repaints on the way leave the
// selection's corners as the gesture set them.
TEST_F(ScrollingTest, ADragHeldPastTheEdgeScrollsOnItsOwn) {
    Selection = TRect{0, 0, 10, 10};
    // Through the window, as Qt routes the mouse: to the client area while the button is held.
    const auto at = [this](QPoint client) { return Area()->mapTo(form.get(), client); };
    QWindow* window = form->windowHandle();
    QTest::mousePress(window, Qt::LeftButton, {}, at({50, 50}));
    const QPoint outside(Area()->width() + 30, Area()->height() + 20);
    QTest::mouseMove(window, at(outside));
    EXPECT_TRUE(QTest::qWaitFor([&] { return View()->Origin().x() >= 100 && View()->Origin().y() >= 100; }));
    EXPECT_EQ(form->windowTitle(), "Release mouse button to end selection!");
    QTest::mouseRelease(window, Qt::LeftButton, {}, at(outside));
    const QPoint released = View()->Origin() + outside;
    EXPECT_EQ(Selection, (TRect{50, 50, released.x(), released.y()}));
    EXPECT_TRUE(ShowsTheImageFromTheOrigin());
}

TEST_F(ScrollingTest, TheLoupeShowsWhatTheScreenShowsUnderThePointer) {
    ZoomForm = new TZoomForm(form.get());
    const QPoint origin(300, 200);
    View()->ScrollTo(origin);
    Area()->onMouseMove(400, 300);
    EXPECT_EQ(ZoomBitmap.Pixel(39, 29), image.Pixel(origin.x() + 400, origin.y() + 300));
    EXPECT_EQ(ZoomBitmap.Pixel(0, 0), image.Pixel(origin.x() + 361, origin.y() + 271));
    ZoomForm = nullptr;
}

}  // namespace
}  // namespace quorvane::testing

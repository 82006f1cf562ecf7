#include "platform/qt/picture_view.h"

#include <QApplication>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyle>
#include <QWheelEvent>
#include <algorithm>

namespace quorvane {

namespace {

// A drag held this close to an edge of the area, or past it, moves the
// picture that way, the farther out the faster: one pixel a tick at the
// zone's inner side, EdgeZone at the edge, and a pixel more for each pixel
// beyond.
constexpr int EdgeZone = 8;
constexpr int AutoScrollInterval = 20;  // milliseconds
// A wheel notch is 120 units of angle.
constexpr int WheelNotch = 120;

int EdgeStep(int position, int length) {
    if (position < EdgeZone) return position - EdgeZone;
    if (position >= length - EdgeZone) return position - (length - EdgeZone) + 1;
    return 0;
}

}  // namespace

PictureView::PictureView(QWidget* parent, int margin)
    : QFrame(parent),
      margin_(margin),
      client_(new Canvas(this)),
      across_(new QScrollBar(Qt::Horizontal, this)),
      down_(new QScrollBar(Qt::Vertical, this)) {
    setFocusPolicy(Qt::StrongFocus);
    client_->move(margin_, margin_);
    for (QScrollBar* bar : {across_, down_}) {
        bar->hide();
        bar->setRange(0, 0);
        bar->setFocusPolicy(Qt::NoFocus);
        connect(bar, &QScrollBar::valueChanged, this, [this] { Scrolled(); });
    }
    client_->onMouseDown = [this](Qt::MouseButton button, int x, int y) {
        pointer_ = {x, y};
        if (button == Qt::LeftButton && Scrolls()) autoScroll_.start();
        if (onMouseDown) onMouseDown(button, ToPicture(pointer_));
    };
    client_->onMouseUp = [this](Qt::MouseButton button, int x, int y) {
        pointer_ = {x, y};
        if (button == Qt::LeftButton) autoScroll_.stop();
        if (onMouseUp) onMouseUp(button, ToPicture(pointer_));
    };
    client_->onMouseMove = [this](int x, int y) {
        pointer_ = {x, y};
        if (onMouseMove) onMouseMove(ToPicture(pointer_));
    };
    autoScroll_.setInterval(AutoScrollInterval);
    connect(&autoScroll_, &QTimer::timeout, this, [this] { AutoScroll(); });
    Fit({0, 0}, {0, 0});
}

void PictureView::Fit(QSize picture, QSize room, int minimumWidth) {
    const QSignalBlocker blockAcross(across_), blockDown(down_);
    if (picture != picture_) {
        across_->setValue(0);
        down_->setValue(0);
    }
    picture_ = picture;
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, across_);
    const QSize space = room - QSize(2 * margin_, 2 * margin_);
    const QSize needed(std::max(minimumWidth, Canvas::LogicalUnits(picture.width(), client_->Ratio())),
                       Canvas::LogicalUnits(picture.height(), client_->Ratio()));
    // Each bar takes room from the other direction.
    bool across = needed.width() > space.width();
    bool down = needed.height() > space.height() - (across ? bar : 0);
    across = needed.width() > space.width() - (down ? bar : 0);
    const QSize area(across ? std::max(bar, space.width() - (down ? bar : 0)) : needed.width(),
                     down ? std::max(bar, space.height() - (across ? bar : 0)) : needed.height());
    client_->SetClientSize(area.width(), area.height());
    const QSize shown = client_->Buffer().size();
    across_->setRange(0, std::max(0, picture.width() - shown.width()));
    across_->setPageStep(shown.width());
    across_->setSingleStep(LinePixels());
    across_->setGeometry(margin_, margin_ + area.height(), area.width(), bar);
    across_->setVisible(across);
    down_->setRange(0, std::max(0, picture.height() - shown.height()));
    down_->setPageStep(shown.height());
    down_->setSingleStep(LinePixels());
    down_->setGeometry(margin_ + area.width(), margin_, bar, area.height());
    down_->setVisible(down);
    setFixedSize(area + QSize(2 * margin_ + (down ? bar : 0), 2 * margin_ + (across ? bar : 0)));
}

int PictureView::LinePixels() const { return qRound(LineStep * client_->Ratio()); }

bool PictureView::Scrolls() const { return across_->maximum() > 0 || down_->maximum() > 0; }

QPoint PictureView::Origin() const { return {across_->value(), down_->value()}; }

void PictureView::ScrollTo(QPoint origin) {
    const QPoint before = Origin();
    {
        const QSignalBlocker blockAcross(across_), blockDown(down_);
        across_->setValue(origin.x());
        down_->setValue(origin.y());
    }
    if (Origin() != before) Scrolled();
}

void PictureView::Scrolled() {
    if (onScroll) onScroll();
}

// The drag may have ended without a release reaching the area (the window
// manager took the mouse away): the button's state says so.
void PictureView::AutoScroll() {
    if (!(QGuiApplication::mouseButtons() & Qt::LeftButton)) {
        autoScroll_.stop();
        return;
    }
    const QSize shown = client_->Buffer().size();
    const QPoint step(EdgeStep(pointer_.x(), shown.width()), EdgeStep(pointer_.y(), shown.height()));
    if (!step.isNull()) ScrollTo(Origin() + step);
}

// A notch moves the picture as many lines as the desktop asks for (three by
// default); with Shift a vertical wheel moves it across.
void PictureView::wheelEvent(QWheelEvent* event) {
    QPoint angle = event->angleDelta();
    if ((event->modifiers() & Qt::ShiftModifier) && angle.x() == 0) angle = {angle.y(), 0};
    ScrollTo(Origin() - angle * QApplication::wheelScrollLines() * LinePixels() / WheelNotch);
    event->accept();
}

// Arrows move a line, Page Up/Down an area's height (with Shift its width),
// Home shows the top-left corner and End the bottom-right one.
void PictureView::keyPressEvent(QKeyEvent* event) {
    const QSize page = client_->Buffer().size();
    const bool shift = (event->modifiers() & Qt::ShiftModifier) != 0;
    const QPoint pageStep = shift ? QPoint(page.width(), 0) : QPoint(0, page.height());
    const QPoint origin = Origin();
    const int line = LinePixels();
    switch (event->key()) {
        case Qt::Key_Left: ScrollTo(origin - QPoint(line, 0)); break;
        case Qt::Key_Right: ScrollTo(origin + QPoint(line, 0)); break;
        case Qt::Key_Up: ScrollTo(origin - QPoint(0, line)); break;
        case Qt::Key_Down: ScrollTo(origin + QPoint(0, line)); break;
        case Qt::Key_PageUp: ScrollTo(origin - pageStep); break;
        case Qt::Key_PageDown: ScrollTo(origin + pageStep); break;
        case Qt::Key_Home: ScrollTo({0, 0}); break;
        case Qt::Key_End: ScrollTo({across_->maximum(), down_->maximum()}); break;
        default: QFrame::keyPressEvent(event); return;
    }
    event->accept();
}

}  // namespace quorvane

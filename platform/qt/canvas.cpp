#include "platform/qt/canvas.h"

#include <QMouseEvent>
#include <QPainter>
#include <cmath>

namespace quorvane {

namespace {

// Floating-point noise in a product or quotient of a size and the ratio.
constexpr qreal Noise = 1e-6;

}  // namespace

int Canvas::LogicalUnits(int pixels, qreal ratio) { return static_cast<int>(std::ceil(pixels / ratio - Noise)); }

Canvas::Canvas(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
    SetClientSize(0, 0);
}

void Canvas::SetClientSize(int width, int height) {
    const qreal ratio = Ratio();
    const QSize pixels(static_cast<int>(std::floor(width * ratio + Noise)),
                       static_cast<int>(std::floor(height * ratio + Noise)));
    if (buffer_.size() != pixels || buffer_.isNull()) {
        buffer_ = QImage(pixels, QImage::Format_RGB32);
        buffer_.fill(palette().color(QPalette::Window));
    }
    setFixedSize(width, height);
}

// The toolkit places a widget at its logical position times the ratio,
// rounded; the pixels it covers start there.
QPoint Canvas::DeviceOrigin() const {
    const QPointF place = QPointF(mapTo(window(), QPoint(0, 0))) * Ratio();
    return {qRound(place.x()), qRound(place.y())};
}

// The toolkit hands a widget its mouse position in whole logical units,
// which at a fractional ratio miss the device pixel; the position in the
// window keeps it. An event made by code carries one point for both.
QPoint Canvas::PixelAt(const QMouseEvent& event) const {
    const QPointF fromWidget = event.position() + QPointF(mapTo(window(), QPoint(0, 0)));
    const QPointF inWindow = event.scenePosition();
    const QPointF apart = inWindow - fromWidget;
    const QPointF device = (std::abs(apart.x()) <= 1 && std::abs(apart.y()) <= 1 ? inWindow : fromWidget) * Ratio();
    // A pointer lies on a whole device pixel: the rounding takes away what
    // the division into logical units left behind.
    return QPoint(qRound(device.x()), qRound(device.y())) - DeviceOrigin();
}

void Canvas::UpdatePixels(const QRect& pixels) {
    const qreal ratio = Ratio();
    const QRectF area(pixels.x() / ratio, pixels.y() / ratio, pixels.width() / ratio, pixels.height() / ratio);
    // A logical unit more on each side covers where the origin was rounded.
    update(area.toAlignedRect().adjusted(-1, -1, 1, 1));
}

// The painter maps logical units to device pixels; undoing that, and
// rounding its offset the way the widget's own pixels are rounded, puts
// each buffer pixel on one device pixel. At a fractional ratio the area may
// reach one device pixel beyond the buffer, right and below: that shows the
// area's background.
void Canvas::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QTransform device = painter.deviceTransform();
    const QPoint corner(qRound(device.dx()), qRound(device.dy()));
    painter.setWorldTransform(QTransform::fromTranslate(corner.x(), corner.y()) * device.inverted());
    painter.drawImage(QPoint(0, 0), buffer_);
    const QColor background = palette().color(QPalette::Window);
    painter.fillRect(buffer_.width(), 0, 1, buffer_.height() + 1, background);
    painter.fillRect(0, buffer_.height(), buffer_.width(), 1, background);
}

void Canvas::mousePressEvent(QMouseEvent* event) {
    const QPoint pixel = PixelAt(*event);
    if (onMouseDown) onMouseDown(event->button(), pixel.x(), pixel.y());
}

void Canvas::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint pixel = PixelAt(*event);
    if (onMouseUp) onMouseUp(event->button(), pixel.x(), pixel.y());
}

void Canvas::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pixel = PixelAt(*event);
    if (onMouseMove) onMouseMove(pixel.x(), pixel.y());
}

}  // namespace quorvane

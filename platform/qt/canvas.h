// A form's client area: a back buffer of the device pixels the area covers,
// drawn into by the form and only shown by paint events, so what it shows can
// also be sampled. Each buffer pixel is one device pixel on the screen, at
// any device-pixel ratio: what is drawn into it shows as it is, never scaled.
#pragma once

#include <QImage>
#include <QWidget>
#include <functional>

namespace quorvane {

class Canvas : public QWidget {
    Q_OBJECT
public:
    explicit Canvas(QWidget* parent = nullptr);

    // Gives the area a fixed size in the toolkit's logical units, and its
    // buffer the device pixels that size is sure to cover wherever the area
    // lies (a fractional part of a pixel is left out). A new buffer starts in
    // the area's background colour (the palette's Window colour).
    void SetClientSize(int width, int height);
    QImage& Buffer() { return buffer_; }
    const QImage& Buffer() const { return buffer_; }
    // Device pixels per logical unit.
    qreal Ratio() const { return devicePixelRatioF(); }
    // The fewest logical units whose buffer holds this many device pixels.
    static int LogicalUnits(int pixels, qreal ratio);
    // Shows again what changed in these buffer pixels.
    void UpdatePixels(const QRect& pixels);

    // Mouse events in buffer pixels: the device pixel under the pointer.
    std::function<void(Qt::MouseButton, int, int)> onMouseDown;
    std::function<void(Qt::MouseButton, int, int)> onMouseUp;
    std::function<void(int, int)> onMouseMove;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    // The device pixel of the window where the buffer's top-left pixel shows.
    QPoint DeviceOrigin() const;
    QPoint PixelAt(const QMouseEvent& event) const;

    QImage buffer_;
};

}  // namespace quorvane

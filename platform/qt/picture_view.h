// A picture shown one to one in a client area of its own. While the room
// given allows, the area is exactly the picture's size; otherwise it takes
// the room, and scroll bars, the mouse wheel (Shift or a sideways wheel for
// across), the keys (arrows, Page Up/Down, Home/End) and a drag held at or
// past the area's edge move the picture under it. The area is a Canvas: a
// back buffer of the visible part, which the owner draws on onScroll.
//
// Mouse positions reach the owner as picture pixels: this is the one place
// where client and picture coordinates meet. One picture pixel is one device
// pixel at any device-pixel ratio, so a picture of W x H pixels takes W x H
// divided by the ratio (rounded up) of the toolkit's logical units.
#pragma once

#include <QFrame>
#include <QTimer>
#include <functional>

#include "platform/qt/canvas.h"

class QScrollBar;

namespace quorvane {

class PictureView : public QFrame {
    Q_OBJECT
public:
    // `margin` pixels of the view's own background lie round the area and its bars.
    explicit PictureView(QWidget* parent = nullptr, int margin = 0);

    // The visible part of the picture.
    Canvas* Client() const { return client_; }

    // Sizes the view for a picture of `picture` pixels in at most `room`
    // logical units (margins included): the picture's size when it fits, at
    // least `minimumWidth` units wide, else the room with the bars that are
    // needed. A picture of another size starts at its top-left corner;
    // otherwise the part shown stays, as far as it can. The caller draws the
    // area afterwards.
    void Fit(QSize picture, QSize room, int minimumWidth = 0);
    bool Scrolls() const;

    // The picture pixel at the area's top-left corner.
    QPoint Origin() const;
    // Client coordinates are the area's buffer pixels.
    QPoint ToPicture(QPoint client) const { return client + Origin(); }
    QPoint ToClient(QPoint picture) const { return picture - Origin(); }
    // The part of the picture the area shows, in picture pixels.
    QRect VisiblePart() const { return {Origin(), client_->Buffer().size()}; }
    // The picture pixel under the pointer when the mouse was last seen.
    QPoint PointerPixel() const { return ToPicture(pointer_); }
    // Shows the part from `origin` on, as far as the picture reaches.
    void ScrollTo(QPoint origin);

    // The visible part changed: the owner draws the area again.
    std::function<void()> onScroll;
    std::function<void(Qt::MouseButton, QPoint)> onMouseDown;
    std::function<void(Qt::MouseButton, QPoint)> onMouseUp;
    std::function<void(QPoint)> onMouseMove;

    // How far one line (an arrow key, a third of a wheel notch) moves the
    // picture, in logical units.
    static constexpr int LineStep = 20;

protected:
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    int LinePixels() const;
    void AutoScroll();
    void Scrolled();

    int margin_;
    Canvas* client_;
    QScrollBar* across_;
    QScrollBar* down_;
    QSize picture_;
    // Where the mouse was last seen, in client coordinates; while the left
    // button is held there, at or past an edge, the picture moves on its own.
    QPoint pointer_;
    QTimer autoScroll_;
};

}  // namespace quorvane

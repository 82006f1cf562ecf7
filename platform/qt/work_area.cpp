/*
 * Measures a window's frame and keeps the framed window on the work area of its screen.
 * FrameMargins compares frameGeometry with geometry. ClientRoom subtracts those margins from the
 * screen's available geometry. KeepOnWorkArea uses them, or the margins a window will get before
 * its first show, to clamp the frame's top-left corner.
 */
#include "platform/qt/work_area.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quorvane {

namespace {

// Where a side of `length` starting at `start` goes to lie within [low, high).
int Within(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

QMargins FrameMargins(const QWidget* window) {
    const QRect frame = window->frameGeometry();
    const QRect inside = window->geometry();
    // These are all 0 while frameGeometry still equals geometry.
    return {inside.left() - frame.left(), inside.top() - frame.top(), frame.right() - inside.right(),
            frame.bottom() - inside.bottom()};
}

QSize ClientRoom(const QWidget* window) {
    const QScreen* screen = window->screen();
    // With no screen there is nothing to fit, so the room is unlimited.
    if (screen == nullptr) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    const QMargins frame = FrameMargins(window);
    return screen->availableGeometry().size() - QSize(frame.left() + frame.right(), frame.top() + frame.bottom());
}

void KeepOnWorkArea(QWidget* window, const QMargins& comingFrame) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QMargins known = FrameMargins(window);
    const QRect frame = window->geometry().marginsAdded(known.isNull() ? comingFrame : known);
    // QRect's right() and bottom() are inclusive, hence the + 1 for a half-open range.
    const QPoint place(Within(frame.x(), frame.width(), area.left(), area.right() + 1),
                       Within(frame.y(), frame.height(), area.top(), area.bottom() + 1));
    // An unchanged place causes no move.
    if (place != frame.topLeft()) window->move(place);
}

void ShowInFront(QWidget* window) {
    window->show();
    window->raise();
    window->activateWindow();
}

}  // namespace quorvane

#include "platform/qt/work_area.h"

#include <QScreen>
#include <QWidget>
#include <algorithm>

namespace quorvane {

namespace {

// Where a side of `length` starting at `start` goes to lie within [low, high).
int Within(int start, int length, int low, int high) { return std::max(low, std::min(start, high - length)); }

}  // namespace

QSize ClientRoom(const QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) return {QWIDGETSIZE_MAX, QWIDGETSIZE_MAX};
    return screen->availableGeometry().size() - (window->frameGeometry().size() - window->geometry().size());
}

void KeepOnWorkArea(QWidget* window) {
    const QScreen* screen = window->screen();
    if (screen == nullptr) return;
    const QRect area = screen->availableGeometry();
    const QRect frame = window->frameGeometry();
    const QPoint place(Within(frame.x(), frame.width(), area.left(), area.right() + 1),
                       Within(frame.y(), frame.height(), area.top(), area.bottom() + 1));
    if (place != frame.topLeft()) window->move(place);
}

}  // namespace quorvane

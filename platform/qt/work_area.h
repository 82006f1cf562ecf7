// A window and the work area of the screen it is on: the screen less the
// desktop's panels and docks.
#pragma once

#include <QSize>

class QWidget;

namespace quorvane {

// The largest inside the window can have with its frame (title bar and
// borders, as far as the window manager has shown them) on the work area.
QSize ClientRoom(const QWidget* window);

// Moves the window the least that puts its frame on the work area; a window
// larger than the work area keeps its title bar and left edge on it.
void KeepOnWorkArea(QWidget* window);

}  // namespace quorvane

// A window and the work area of the screen it is on: the screen less the
// desktop's panels and docks.
#pragma once

#include <QMargins>
#include <QSize>

class QWidget;

namespace quorvane {

// The largest inside the window can have with its frame (title bar and
// borders, as far as the window manager has shown them) on the work area.
QSize ClientRoom(const QWidget* window);

// The window manager's frame round the window (title bar and borders), as
// far as it has shown them.
QMargins FrameMargins(const QWidget* window);

// Moves the window the least that puts its frame on the work area; a window
// larger than the work area keeps its title bar and left edge on it. A
// window not yet shown has no frame: `comingFrame` is the one it will get.
void KeepOnWorkArea(QWidget* window, const QMargins& comingFrame = {});

// Shows the window above the others with the keyboard focus, as a window the
// user has just asked for: also when it was already open behind them.
void ShowInFront(QWidget* window);

}  // namespace quorvane

// The program's boxes: information, questions, the error box and the image
// sources' warnings, all shown here.
//
// A box opens on top of every window, those that stay on top included, and
// centred over the window that raised it: the window last clicked, typed
// into or activated while it is still shown (a dialog, or the main window
// for its menus and its picture), else the active window, else the main
// window. It takes the keyboard focus and, when it closes, asks for the
// focus to go back to that window (a window manager may give it elsewhere).
// Each line of the text shows whole, unless it is wider than the screen.
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

namespace quorvane {

enum class BoxKind { Information, Question, Error, Warning, Plain };

// Shows the box and waits for the answer: true for OK or Yes. A question
// closed without Yes (No, Escape, the close box) is answered No.
bool ShowBox(BoxKind kind, const QString& title, const QString& text);

// Whether the window is one of these boxes.
bool IsBox(const QWidget* window);

// Starts following the user's clicks and keys; `mainWindow` owns the boxes
// no other window raised.
void InstallBoxes(QWidget* mainWindow);

// Runs after each box has closed: what it covered is shown again.
void SetBoxClosedHandler(std::function<void()> handler);

}  // namespace quorvane

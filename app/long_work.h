// Running a command's work off the user-interface thread. Work that ends
// within the progress window's delay looks as it always did; longer work
// shows the progress window (a bar and Cancel) over every other window,
// which take no input until it ends.
#pragma once

#include <chrono>
#include <functional>
#include <string>

class QWidget;

namespace quorvane {

// Runs `work` on a thread of its own while the busy cursor shows; the
// user-interface thread waits, after the delay with the progress window up
// over `from`, the window the command came from, saying `what` runs. An error the work throws is thrown here. Cancel
// stops the work at its next block of rows and ends the command with CancelCommand: the document and Undo are as they
// were before the command's UpdateUndo. True when the work ended, false when it was cancelled.
bool RunLongWork(QWidget* from, const std::string& what, const std::function<void()>& work);

// True while a command's work runs: the document is the work's, not to be
// read or repainted.
bool LongWorkRunning();

// How long work runs before its progress window shows: half a second
// unless changed (tests change it).
void SetProgressWindowDelay(std::chrono::milliseconds delay);

}  // namespace quorvane

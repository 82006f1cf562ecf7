/*
 * Draws progress and messages on standard error under one mutex: Show redraws the line in place
 * with a carriage return and erase-to-end, and every other call first erases it if it is shown.
 */
#include "tools/progress_line.h"

#include <unistd.h>

#include <cstdio>

namespace quorvane {

ProgressLine::ProgressLine() : terminal_(::isatty(STDERR_FILENO) == 1) {}

ProgressLine::~ProgressLine() {
    const std::lock_guard lock(mutex_);
    ClearLocked();
}

void ProgressLine::Show(const std::string& text) {
    // terminal_ is set only in the constructor, so it is read here without the lock.
    if (!terminal_) return;
    const std::lock_guard lock(mutex_);
    std::fprintf(stderr, "\r%s\033[K", text.c_str());
    std::fflush(stderr);
    shown_ = true;
}

void ProgressLine::Print(const std::string& line) {
    const std::lock_guard lock(mutex_);
    ClearLocked();
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
}

void ProgressLine::Clear() {
    const std::lock_guard lock(mutex_);
    ClearLocked();
}

// Callers must already hold mutex_.
void ProgressLine::ClearLocked() {
    if (!shown_) return;
    std::fprintf(stderr, "\r\033[K");
    std::fflush(stderr);
    shown_ = false;
}

}  // namespace quorvane

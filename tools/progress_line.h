// Standard error as quorvane-batch's messages and its one-line progress. On
// a terminal the progress line is redrawn in place and cleared before a
// message and at the end; elsewhere only the messages are written.
#pragma once

#include <mutex>
#include <string>

namespace quorvane {

class ProgressLine {
public:
    ProgressLine();
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    bool OnTerminal() const { return terminal_; }
    // Replaces the progress line (nothing off a terminal).
    void Show(const std::string& text);
    // A message on a line of its own; any thread.
    void Print(const std::string& line);
    // Takes the progress line away, for output of another kind.
    void Clear();

private:
    void ClearLocked();

    std::mutex mutex_;
    bool terminal_;
    bool shown_ = false;
};

}  // namespace quorvane

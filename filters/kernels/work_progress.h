// Progress and cancellation of long work: how far a command's passes have
// come, and the user's request to stop them.
//
// The thread that runs the work attaches a WorkProgress to itself for the
// work's length (WatchedBy; WorkThread runs work so on a thread of its own).
// Every row-parallel pass it runs then reports its rows there and checks,
// before each block of rows, whether the work was cancelled; from then on
// the passes throw WorkCancelled. Any thread may read the progress and ask
// for the cancellation. Work whose thread has no progress attached runs as
// it always did.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>

namespace quorvane {

// Thrown by the passes of cancelled work.
class WorkCancelled : public std::exception {
public:
    const char* what() const noexcept override { return "Cancelled"; }
};

class WorkProgress {
public:
    // The share of the work done, from 0 to 1; it never goes back.
    double Done() const { return static_cast<double>(done_.load(std::memory_order_relaxed)) / Whole; }

    // Asks the work to stop: the passes started or continued after this
    // throw WorkCancelled.
    void Cancel() { cancelled_.store(true, std::memory_order_relaxed); }
    bool Cancelled() const { return cancelled_.load(std::memory_order_relaxed); }
    void ThrowIfCancelled() const {
        if (Cancelled()) throw WorkCancelled();
    }

private:
    friend class ProgressPart;
    friend class PassProgress;
    static constexpr std::int64_t Whole = 1'000'000;

    void RaiseTo(std::int64_t done);

    std::atomic<bool> cancelled_{false};
    std::atomic<std::int64_t> done_{0};
    // The part of the work the passes run now, in millionths; only the
    // working thread changes it.
    std::int64_t partBegin_ = 0;
    std::int64_t partEnd_ = Whole;
};

// The rows of one pass as its blocks finish them, on any thread: the share
// done follows them through the part of the work the pass belongs to.
class PassProgress {
public:
    PassProgress(WorkProgress& progress, int rows);
    void RowsFinished(int rows);

private:
    WorkProgress& progress_;
    std::int64_t begin_;
    std::int64_t end_;
    std::int64_t rows_;
    std::atomic<std::int64_t> finished_{0};
};

// Attaches `progress` to the calling thread while alive.
class WatchedBy {
public:
    explicit WatchedBy(WorkProgress& progress);
    ~WatchedBy();
    WatchedBy(const WatchedBy&) = delete;
    WatchedBy& operator=(const WatchedBy&) = delete;

private:
    WorkProgress* previous_;
};

// The calling thread's progress, or nullptr.
WorkProgress* WatchingProgress();

// While alive, the passes of the calling thread count as part `index` of
// `count` equal parts of what they counted as before; parts nest. Does
// nothing on a thread without a progress.
class ProgressPart {
public:
    ProgressPart(int index, int count);
    ~ProgressPart();
    ProgressPart(const ProgressPart&) = delete;
    ProgressPart& operator=(const ProgressPart&) = delete;

private:
    WorkProgress* progress_;
    std::int64_t begin_ = 0;
    std::int64_t end_ = 0;
};

// Work on a thread of its own, watched by `progress`, while the thread that
// started it waits or does other things; the work's error is kept for Finish.
class WorkThread {
public:
    WorkThread(WorkProgress& progress, std::function<void()> work);
    ~WorkThread();
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    // True when the work ended within `delay`.
    bool WaitFor(std::chrono::milliseconds delay);
    bool Ended();
    // Waits for the end and throws what the work threw.
    void Finish();

private:
    void Run(WorkProgress& progress);

    std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable ended_;
    bool hasEnded_ = false;
    std::exception_ptr error_;
    std::thread thread_;  // last: it starts when the rest is ready
};

}  // namespace quorvane

/*
 * Tracks work progress as a counter that only rises and is shared by the threads of a job. A
 * WorkThread runs its job on a new thread under WatchedBy, which makes that progress the thread's
 * watching progress. ProgressPart narrows the progress's current range to one share and restores
 * the enclosing range when it ends. PassProgress spreads a pass's rows over the range in force
 * when it was made.
 */
#include "filters/kernels/work_progress.h"

#include <utility>

namespace quorvane {

namespace {

// Kept per thread: only code running on a thread inside a WatchedBy sees a progress.
thread_local WorkProgress* Watching = nullptr;

}  // namespace

void WorkProgress::RaiseTo(std::int64_t done) {
    std::int64_t current = done_.load(std::memory_order_relaxed);
    // On failure compare_exchange_weak reloads current, so the loop ends once done is stored or
    // another thread has stored as much or more; the value never drops.
    while (current < done && !done_.compare_exchange_weak(current, done, std::memory_order_relaxed)) {}
}

PassProgress::PassProgress(WorkProgress& progress, int rows)
    : progress_(progress), begin_(progress.partBegin_), end_(progress.partEnd_), rows_(rows) {}

void PassProgress::RowsFinished(int rows) {
    const std::int64_t finished = finished_.fetch_add(rows, std::memory_order_relaxed) + rows;
    // Example: a range of 250..500 over 100 rows, with 40 rows finished, gives 250 + 250 * 40 /
    // 100 = 350.
    if (rows_ > 0) progress_.RaiseTo(begin_ + (end_ - begin_) * finished / rows_);
}

// Saving the previous pointer lets watches nest.
WatchedBy::WatchedBy(WorkProgress& progress) : previous_(Watching) { Watching = &progress; }
WatchedBy::~WatchedBy() { Watching = previous_; }

WorkProgress* WatchingProgress() { return Watching; }

ProgressPart::ProgressPart(int index, int count) : progress_(Watching) {
    if (progress_ == nullptr || count <= 0) {
        progress_ = nullptr;
        return;
    }
    begin_ = progress_->partBegin_;
    end_ = progress_->partEnd_;
    const std::int64_t span = end_ - begin_;
    // Example: a range of 0..1000 with index 1 of 4 gives 250..500.
    progress_->partBegin_ = begin_ + span * index / count;
    progress_->partEnd_ = begin_ + span * (index + 1) / count;
}

ProgressPart::~ProgressPart() {
    if (progress_ == nullptr) return;
    // Raises the progress to the part's end even when its rows reported less, then restores the
    // enclosing range.
    progress_->RaiseTo(progress_->partEnd_);
    progress_->partBegin_ = begin_;
    progress_->partEnd_ = end_;
}

WorkThread::WorkThread(WorkProgress& progress, std::function<void()> work)
    : work_(std::move(work)), thread_([this, &progress] { Run(progress); }) {}

WorkThread::~WorkThread() {
    if (thread_.joinable()) thread_.join();
}

bool WorkThread::WaitFor(std::chrono::milliseconds delay) {
    std::unique_lock lock(mutex_);
    return ended_.wait_for(lock, delay, [this] { return hasEnded_; });
}

bool WorkThread::Ended() {
    const std::lock_guard lock(mutex_);
    return hasEnded_;
}

void WorkThread::Finish() {
    thread_.join();
    if (error_) std::rethrow_exception(error_);
}

void WorkThread::Run(WorkProgress& progress) {
    const WatchedBy watched(progress);
    try {
        work_();
    } catch (...) {
        error_ = std::current_exception();
    }
    // Set under mutex_ so that a WaitFor blocked on ended_ cannot miss the notification.
    const std::lock_guard lock(mutex_);
    hasEnded_ = true;
    ended_.notify_all();
}

}  // namespace quorvane

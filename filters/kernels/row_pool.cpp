#include "filters/kernels/row_pool.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace quorvane {

namespace {

// Below this many pixels handing rows to another thread costs more than it saves.
constexpr std::int64_t ParallelThreshold = std::int64_t{1} << 16;

// Set on the pool's workers and on a caller while its blocks run: a pass
// started from inside a block runs inline.
thread_local bool InsideBlock = false;

// The workers wait for a job; every thread of a job, the caller included,
// takes the next block until none is left. A block's exception is kept in
// its slot and the first one rethrown to the caller.
class RowPool {
public:
    RowPool() {
        const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
        for (unsigned i = 1; i < cores; ++i) {
            try {
                workers_.emplace_back([this] { Serve(); });
            } catch (const std::system_error&) {
                break;  // fewer workers: the caller runs more blocks itself
            }
        }
    }

    ~RowPool() {
        {
            const std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        jobPosted_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

    RowPool(const RowPool&) = delete;
    RowPool& operator=(const RowPool&) = delete;

    int Threads() const { return static_cast<int>(workers_.size()) + 1; }

    // False when another caller's job holds the pool.
    bool TryRun(int rows, int blocks, const std::function<void(int, int)>& work) {
        std::unique_lock caller(callerMutex_, std::try_to_lock);
        if (!caller.owns_lock()) return false;
        std::vector<std::exception_ptr> errors(static_cast<std::size_t>(blocks));
        {
            const std::lock_guard lock(mutex_);
            job_ = Job{&work, rows, blocks, 0, 0, &errors};
            ++generation_;
        }
        jobPosted_.notify_all();
        InsideBlock = true;
        RunBlocks();
        InsideBlock = false;
        {
            std::unique_lock lock(mutex_);
            jobDone_.wait(lock, [this] { return job_.finished == job_.blocks; });
            job_ = Job{};
        }
        for (const std::exception_ptr& error : errors)
            if (error) std::rethrow_exception(error);
        return true;
    }

private:
    struct Job {
        const std::function<void(int, int)>* work = nullptr;
        int rows = 0;
        int blocks = 0;
        int taken = 0;
        int finished = 0;
        std::vector<std::exception_ptr>* errors = nullptr;
    };

    // Takes blocks of the current job until none is left.
    void RunBlocks() {
        std::unique_lock lock(mutex_);
        while (job_.work != nullptr && job_.taken < job_.blocks) {
            const int block = job_.taken++;
            const Job job = job_;
            lock.unlock();
            const int firstRow = static_cast<int>(std::int64_t{job.rows} * block / job.blocks);
            const int endRow = static_cast<int>(std::int64_t{job.rows} * (block + 1) / job.blocks);
            try {
                (*job.work)(firstRow, endRow);
            } catch (...) {
                (*job.errors)[static_cast<std::size_t>(block)] = std::current_exception();
            }
            lock.lock();
            if (++job_.finished == job_.blocks) jobDone_.notify_all();
        }
    }

    void Serve() {
        InsideBlock = true;
        std::uint64_t seen = 0;
        std::unique_lock lock(mutex_);
        for (;;) {
            jobPosted_.wait(lock, [&] { return stopping_ || generation_ != seen; });
            if (stopping_) return;
            seen = generation_;
            lock.unlock();
            RunBlocks();
            lock.lock();
        }
    }

    std::mutex callerMutex_;  // one job at a time
    std::mutex mutex_;        // guards everything below
    std::condition_variable jobPosted_;
    std::condition_variable jobDone_;
    Job job_;
    std::uint64_t generation_ = 0;
    bool stopping_ = false;
    std::vector<std::thread> workers_;
};

RowPool& Pool() {
    static RowPool pool;
    return pool;
}

}  // namespace

namespace {

// A watched pass that pays for more than one thread splits into this many
// blocks (fewer rows, fewer blocks), so that it reports its progress and
// notices a cancellation often, whatever a pixel costs.
constexpr int WatchedBlocks = 64;

void RunBlocks(int rows, std::int64_t pixelsPerRow, int blocks, const std::function<void(int, int)>& work) {
    if (rows < 2 || std::int64_t{rows} * pixelsPerRow < ParallelThreshold || InsideBlock) {
        work(0, rows);
        return;
    }
    RowPool& pool = Pool();
    blocks = std::min(rows, std::max(blocks, pool.Threads()));
    if (blocks < 2 || !pool.TryRun(rows, blocks, work)) work(0, rows);
}

// A pass of a thread that reports to a progress: every block first checks
// for a cancellation, then reports its rows.
void RunWatchedBlocks(WorkProgress& progress, int rows, std::int64_t pixelsPerRow,
                      const std::function<void(int, int)>& work) {
    progress.ThrowIfCancelled();
    PassProgress pass(progress, rows);
    RunBlocks(rows, pixelsPerRow, WatchedBlocks, [&](int firstRow, int endRow) {
        progress.ThrowIfCancelled();
        work(firstRow, endRow);
        pass.RowsFinished(endRow - firstRow);
    });
}

}  // namespace

void ForRowBlocks(int rows, std::int64_t pixelsPerRow, const std::function<void(int, int)>& work) {
    if (rows <= 0) return;
    WorkProgress* progress = InsideBlock ? nullptr : WatchingProgress();
    if (progress != nullptr)
        RunWatchedBlocks(*progress, rows, pixelsPerRow, work);
    else
        RunBlocks(rows, pixelsPerRow, 1, work);
}

}  // namespace quorvane

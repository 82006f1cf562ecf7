#include "filters/kernels/row_pool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace quorvane::testing {
namespace {

constexpr int Rows = 1000;
constexpr int PixelsPerRow = 1000;  // enough for the pool to split the rows

// How often each row was visited.
class Visits {
public:
    Visits() : counts_(Rows) {}
    void Mark(int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) ++counts_[y];
    }
    bool EachOnce() const {
        for (const std::atomic<int>& count : counts_)
            if (count != 1) return false;
        return true;
    }

private:
    std::vector<std::atomic<int>> counts_;
};

int ThreadsOfThisProcess() {
    int threads = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++threads;
    return threads;
}

TEST(RowPool, AThrowingBlockReachesTheCallerAfterEveryBlockEnded) {
    Visits visits;
    try {
        ForRowBlocks(Rows, PixelsPerRow, [&](int firstRow, int endRow) {
            visits.Mark(firstRow, endRow);
            throw std::runtime_error("block from row " + std::to_string(firstRow));
        });
        FAIL() << "no exception";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "block from row 0");  // the first block's, whichever thread ran it
    }
    EXPECT_TRUE(visits.EachOnce());
}

TEST(RowPool, APassFromInsideABlockOrBesideAnotherCallerVisitsEveryRowOnce) {
    Visits outer;
    Visits inner;
    ForRowBlocks(Rows, PixelsPerRow, [&](int firstRow, int endRow) {
        outer.Mark(firstRow, endRow);
        if (firstRow == 0) ForRowBlocks(Rows, PixelsPerRow, [&](int first, int end) { inner.Mark(first, end); });
    });
    EXPECT_TRUE(outer.EachOnce());
    EXPECT_TRUE(inner.EachOnce());

    Visits first;
    Visits second;
    std::thread other([&] { ForRowBlocks(Rows, PixelsPerRow, [&](int from, int to) { second.Mark(from, to); }); });
    ForRowBlocks(Rows, PixelsPerRow, [&](int from, int to) { first.Mark(from, to); });
    other.join();
    EXPECT_TRUE(first.EachOnce());
    EXPECT_TRUE(second.EachOnce());
}

// A watched pass visits every row once in blocks small enough to stop
// between, moves the progress through its part of the work, and, once
// cancelled, runs no block that had not started and no further pass.
TEST(RowPool, AWatchedPassReportsItsRowsAndStopsOnceCancelled) {
    WorkProgress progress;
    const WatchedBy watched(progress);
    Visits visits;
    std::atomic<int> blocks = 0;
    {
        const ProgressPart part(1, 4);
        ForRowBlocks(Rows, PixelsPerRow, [&](int firstRow, int endRow) {
            visits.Mark(firstRow, endRow);
            ++blocks;
        });
        EXPECT_DOUBLE_EQ(progress.Done(), 0.5);
    }
    EXPECT_TRUE(visits.EachOnce());
    const int threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    EXPECT_GT(blocks, threads);

    std::atomic<int> started = 0;
    EXPECT_THROW(ForRowBlocks(Rows, PixelsPerRow,
                              [&](int, int) {
                                  ++started;
                                  progress.Cancel();
                              }),
                 WorkCancelled);
    EXPECT_LE(started, threads);  // only blocks already running when it was cancelled
    EXPECT_THROW(ForRowBlocks(1, 1, [](int, int) { ADD_FAILURE() << "a pass after the cancellation"; }), WorkCancelled);
}

TEST(RowPool, IsStartedOnce) {
    ForRowBlocks(Rows, PixelsPerRow, [](int, int) {});
    const int threads = ThreadsOfThisProcess();
    for (int pass = 0; pass < 50; ++pass) ForRowBlocks(Rows, PixelsPerRow, [](int, int) {});
    EXPECT_EQ(ThreadsOfThisProcess(), threads);
}

}  // namespace
}  // namespace quorvane::testing

// Row-parallel passes: the rows of a pass split into blocks, one per core,
// run by a small pool of worker threads started once for the whole run.
//
// The kernels write disjoint rows and read only what no other block writes,
// so a block's result does not depend on how the rows are divided: the split
// is invisible in the pixels.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>

#include "filters/kernels/image_view.h"
#include "filters/kernels/work_progress.h"

namespace quorvane {

// Runs work(firstRow, endRow) over the rows [0, rows) and returns when all of
// them are done: in blocks on the calling thread and the pool's workers when
// the job holds enough pixels to pay for it, else in one call on the calling
// thread (also when the pool is busy with another caller's pass, or the call
// comes from inside a block). When blocks throw, the exception of the first
// of them, counting from the top row, reaches the caller once every block
// has ended.
//
// On a thread watched by a WorkProgress the pass reports its rows there,
// splits into smaller blocks that the threads take in turn, and throws
// WorkCancelled before its first block, or before any further block, once
// the work is cancelled.
void ForRowBlocks(int rows, std::int64_t pixelsPerRow, const std::function<void(int firstRow, int endRow)>& work);

// Totals over every row of `view`: each block adds its rows into totals of
// its own, addRow(totals, row) for each, and the blocks' totals are then
// merged into one with Totals::Merge. Suits totals whose merge order does not
// matter (minima, maxima, integer sums).
template <typename Totals, typename AddRow>
Totals TotalOverRows(ConstImageView view, const AddRow& addRow) {
    Totals totals;
    if (view.Empty()) return totals;
    std::mutex merge;
    ForRowBlocks(view.height, view.width, [&](int firstRow, int endRow) {
        Totals blockTotals;
        for (int y = firstRow; y < endRow; ++y) addRow(blockTotals, view.Row(y));
        const std::lock_guard lock(merge);
        totals.Merge(blockTotals);
    });
    return totals;
}

}  // namespace quorvane

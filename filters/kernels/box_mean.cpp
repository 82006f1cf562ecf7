#include "filters/kernels/box_mean.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "filters/kernels/row_pool.h"
#include "filters/kernels/work_progress.h"

namespace quorvane {

namespace {

// The window sums are kept as running sums: a clamped window moving by one
// step loses the clamped index of its first element and gains that of the
// element after its last, so the sum stays exact whatever the radius.

std::int64_t ClampIndex(std::int64_t index, std::int64_t size) {
    return index < 0 ? 0 : index >= size ? size - 1 : index;
}

// Sum over the clamped window [centre - n, centre + n] of value(index).
template <typename Sum, typename Value>
Sum WindowSum(std::int64_t centre, std::int64_t n, std::int64_t size, const Value& value) {
    const std::int64_t below = std::max<std::int64_t>(0, n - centre);
    const std::int64_t above = std::max<std::int64_t>(0, centre + n - (size - 1));
    Sum sum = 0;
    if (below > 0) sum += static_cast<Sum>(below) * static_cast<Sum>(value(0));
    if (above > 0) sum += static_cast<Sum>(above) * static_cast<Sum>(value(size - 1));
    const std::int64_t last = std::min(size - 1, centre + n);
    for (std::int64_t i = std::max<std::int64_t>(0, centre - n); i <= last; ++i) sum += static_cast<Sum>(value(i));
    return sum;
}

// Turns a channel sum into the mean, through a table when it is small.
template <typename Sum>
class Divider {
public:
    Divider(Sum divisor, Sum largestSum) : divisor_(divisor) {
        if (largestSum < TableLimit) {
            table_.resize(static_cast<std::size_t>(largestSum) + 1);
            for (std::size_t s = 0; s < table_.size(); ++s)
                table_[s] = static_cast<std::uint8_t>(static_cast<Sum>(s) / divisor);
        }
    }
    std::uint8_t operator()(Sum sum) const {
        return table_.empty() ? static_cast<std::uint8_t>(sum / divisor_) : table_[static_cast<std::size_t>(sum)];
    }

private:
    static constexpr Sum TableLimit = Sum{1} << 20;
    Sum divisor_;
    std::vector<std::uint8_t> table_;
};

// Rows [firstRow, firstRow + held) of a picture width x height pixels, the
// first of them at `first`: all of the picture, or the part of it a band of
// rows reads.
struct HeldRows {
    const std::uint8_t* first;
    std::ptrdiff_t stride;
    int width;
    int height;
    int firstRow;

    const std::uint8_t* Row(int y) const { return first + stride * (y - firstRow); }
};

// What every row block of one mean shares.
template <typename Sum>
struct MeanJob {
    HeldRows source;
    PlacedView destination;  // its columns and rows in the source's coordinates
    std::int64_t n;
    Divider<Sum> divide;

    int FirstColumn() const { return destination.left; }
    int EndColumn() const { return destination.left + destination.pixels.width; }
};

template <typename Sum>
void MeanRows(const MeanJob<Sum>& job, int firstRow, int endRow) {
    const std::int64_t n = job.n;
    const int width = job.source.width;
    const int height = job.source.height;
    const int firstColumn = job.FirstColumn();
    const int endColumn = job.EndColumn();
    const auto& divide = job.divide;
    // vertical[3 * x + c]: channel c summed over the clamped column window of x.
    std::vector<Sum> vertical(std::size_t{3} * static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x)
        for (int c = 0; c < 3; ++c)
            vertical[3 * x + c] = WindowSum<Sum>(
                firstRow, n, height, [&](std::int64_t y) { return job.source.Row(static_cast<int>(y))[3 * x + c]; });
    for (int y = firstRow; y < endRow; ++y) {
        std::uint8_t* out = job.destination.pixels.Row(y - job.destination.top);
        Sum sum[3];
        for (int c = 0; c < 3; ++c)
            sum[c] = WindowSum<Sum>(firstColumn, n, width, [&](std::int64_t x) { return vertical[3 * x + c]; });
        // Between the clamped ends the window slides without clamping.
        const std::int64_t firstFree = std::clamp<std::int64_t>(n, firstColumn, endColumn);
        const std::int64_t endFree = std::clamp<std::int64_t>(width - n - 1, firstFree, endColumn);
        auto clamped = [&](std::int64_t x) {
            const Sum* leaving = &vertical[3 * ClampIndex(x - n, width)];
            const Sum* entering = &vertical[3 * ClampIndex(x + n + 1, width)];
            for (int c = 0; c < 3; ++c) {
                *out++ = divide(sum[c]);
                sum[c] = sum[c] + entering[c] - leaving[c];
            }
        };
        for (std::int64_t x = firstColumn; x < firstFree; ++x) clamped(x);
        const Sum* leaving = vertical.data() + 3 * (firstFree - n);
        const Sum* entering = vertical.data() + 3 * (firstFree + n + 1);
        for (std::int64_t x = firstFree; x < endFree; ++x, leaving += 3, entering += 3) {
            out[0] = divide(sum[0]);
            out[1] = divide(sum[1]);
            out[2] = divide(sum[2]);
            out += 3;
            sum[0] = sum[0] + entering[0] - leaving[0];
            sum[1] = sum[1] + entering[1] - leaving[1];
            sum[2] = sum[2] + entering[2] - leaving[2];
        }
        for (std::int64_t x = endFree; x < endColumn; ++x) clamped(x);
        if (y + 1 < endRow) {
            const std::uint8_t* leavingRow = job.source.Row(static_cast<int>(ClampIndex(y - n, height)));
            const std::uint8_t* enteringRow = job.source.Row(static_cast<int>(ClampIndex(y + n + 1, height)));
            for (int i = 0; i < 3 * width; ++i) vertical[i] = vertical[i] + enteringRow[i] - leavingRow[i];
        }
    }
}

template <typename Sum>
Divider<Sum> DividerFor(std::int64_t n) {
    const Sum side = static_cast<Sum>(2 * n + 1);
    return Divider<Sum>(side * side, side * side * 255);
}

template <typename Sum>
void RunMean(ConstImageView source, const PlacedView& destination, std::int64_t n) {
    const MeanJob<Sum> job{
        {source.first, source.stride, source.width, source.height, 0}, destination, n, DividerFor<Sum>(n)};
    const int top = destination.top;
    ForRowBlocks(destination.pixels.height, destination.pixels.width,
                 [&](int first, int end) { MeanRows<Sum>(job, top + first, top + end); });
}

void CopyRows(const HeldRows& from, int firstRow, int endRow, std::uint8_t* to, std::size_t rowBytes) {
    for (int y = firstRow; y < endRow; ++y)
        std::memcpy(to + rowBytes * static_cast<std::size_t>(y - firstRow), from.Row(y), rowBytes);
}

// The image in bands of rows from the top down. A band reads the rows of
// its windows as they were: those above it from the previous band's held
// rows (the image has their means by then), the others from the image.
template <typename Sum>
void RunMeanInPlace(ImageView image, std::int64_t n) {
    const int height = image.height;
    const auto rowBytes = std::size_t{3} * static_cast<std::size_t>(image.width);
    // A watched pass splits into many blocks, each summing its first windows
    // afresh: work that reports its progress runs as one band, so that its
    // blocks stay as tall as a pass over the whole image makes them.
    const int band = WatchingProgress() != nullptr
                         ? height
                         : static_cast<int>(std::min<std::int64_t>(std::max<std::int64_t>(4 * n, 256), height));
    const int bands = (height + band - 1) / band;
    MeanJob<Sum> job{
        {nullptr, static_cast<std::ptrdiff_t>(rowBytes), image.width, height, 0}, {image, 0, 0}, n, DividerFor<Sum>(n)};
    // Two buffers in turn; pages a single band never touches cost nothing.
    const auto heldBytes = rowBytes * static_cast<std::size_t>(std::min<std::int64_t>(band + 2 * n, height));
    auto held = std::make_unique_for_overwrite<std::uint8_t[]>(heldBytes);
    auto next = std::make_unique_for_overwrite<std::uint8_t[]>(heldBytes);
    for (int index = 0; index < bands; ++index) {
        const ProgressPart part(index, bands);
        const int firstRow = index * band;
        const int endRow = std::min(height, firstRow + band);
        const auto low = static_cast<int>(std::max<std::int64_t>(0, firstRow - n));
        const auto high = static_cast<int>(std::min<std::int64_t>(height, endRow + n));
        CopyRows(job.source, low, firstRow, next.get(), rowBytes);
        CopyRows({image.first, image.stride, image.width, height, 0}, firstRow, high,
                 next.get() + rowBytes * static_cast<std::size_t>(firstRow - low), rowBytes);
        held.swap(next);
        job.source.first = held.get();
        job.source.firstRow = low;
        ForRowBlocks(endRow - firstRow, image.width,
                     [&](int first, int end) { MeanRows<Sum>(job, firstRow + first, firstRow + end); });
    }
}

// Above this radius 255 * (2n + 1)^2 no longer fits 32 bits.
constexpr std::int32_t LargestNarrowRadius = 2051;

}  // namespace

void BoxMean(ConstImageView source, const PlacedView& destination, std::int32_t n) {
    if (source.Empty() || destination.pixels.Empty()) return;
    if (n <= LargestNarrowRadius)
        RunMean<std::uint32_t>(source, destination, n);
    else
        RunMean<unsigned __int128>(source, destination, n);
}

void BoxMeanInPlace(ImageView image, std::int32_t n) {
    if (image.Empty()) return;
    if (n <= LargestNarrowRadius)
        RunMeanInPlace<std::uint32_t>(image, n);
    else
        RunMeanInPlace<unsigned __int128>(image, n);
}

}  // namespace quorvane

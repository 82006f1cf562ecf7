#include "filters/kernels/box_mean.h"

#include <algorithm>
#include <vector>

#include "filters/kernels/row_pool.h"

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
    Sum sum = static_cast<Sum>(below) * static_cast<Sum>(value(0)) +
              static_cast<Sum>(above) * static_cast<Sum>(value(size - 1));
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

// What every row block of one mean shares.
template <typename Sum>
struct MeanJob {
    ConstImageView source;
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
void RunMean(ConstImageView source, const PlacedView& destination, std::int64_t n) {
    const Sum side = static_cast<Sum>(2 * n + 1);
    const MeanJob<Sum> job{source, destination, n, Divider<Sum>(side * side, side * side * 255)};
    const int top = destination.top;
    ForRowBlocks(destination.pixels.height, destination.pixels.width,
                 [&](int first, int end) { MeanRows<Sum>(job, top + first, top + end); });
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

}  // namespace quorvane

/*
 * Measures size, the channel ranges and the luminance sum of a picture in one pass over its rows.
 * It then reorders the ranges into red, green, blue order and turns the sum into an average on a
 * 0..100 scale.
 */
#include "filters/kernels/image_statistics.h"

#include <cmath>

#include "filters/kernels/channel_range.h"
#include "filters/kernels/pixel.h"
#include "filters/kernels/row_pool.h"
#include "platform/error.h"

namespace quorvane {

namespace {

// The running totals of one row block, and what two blocks combine into.
struct RangeAndSum {
    ChannelRange range;
    std::int64_t luminanceSum = 0;

    void Merge(const RangeAndSum& other) {
        range.Merge(other.range);
        luminanceSum += other.luminanceSum;
    }
};

}  // namespace

bool ImageStatistics::Optimized() const {
    // A sum of three bytes is 0 only if each is 0, and 765 only if each is 255.
    return minimum[0] + minimum[1] + minimum[2] == 0 && maximum[0] + maximum[1] + maximum[2] == 765;
}

ImageStatistics MeasureStatistics(ConstImageView image) {
    ImageStatistics statistics;
    statistics.width = image.width;
    statistics.height = image.height;
    if (image.Empty()) throw Error("Invalid floating point operation");
    const int width = image.width;
    const RangeAndSum totals = TotalOverRows<RangeAndSum>(image, [width](RangeAndSum& totals, const std::uint8_t* row) {
        totals.range.Widen(row, width);
        std::uint64_t rowSum = 0;
        // The row sum is kept in 64 bits and added to the block total once per row.
        for (const std::uint8_t* pixel = row; pixel != row + 3 * width; pixel += 3) rowSum += Luminance(pixel);
        totals.luminanceSum += static_cast<std::int64_t>(rowSum);
    });
    for (int c = 0; c < 3; ++c) {
        // The range is in byte order blue, green, red, so channel 0 (blue) lands at index 2.
        statistics.minimum[2 - c] = totals.range.low[c];
        statistics.maximum[2 - c] = totals.range.high[c];
    }
    statistics.luminanceSum = totals.luminanceSum;
    const long double pixels = static_cast<long double>(std::int64_t{width} * statistics.height);
    // Two pixels with a luminance sum of 510 give 510 * 100 / 255 / 2 = 100.
    const long double average = static_cast<long double>(statistics.luminanceSum) * (100.0L / 255.0L) / pixels;
    statistics.averageLuminance = static_cast<std::uint8_t>(std::lrint(average));
    return statistics;
}

}  // namespace quorvane

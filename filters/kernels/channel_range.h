// The smallest and largest value of each channel: what the levels stretch
// and the statistics measure.
#pragma once

#include <array>
#include <cstdint>

#include "filters/kernels/image_view.h"

namespace quorvane {

// Per channel, in byte order blue, green, red. Starts empty: every low
// above every high.
struct ChannelRange {
    std::array<std::uint8_t, 3> low{255, 255, 255};
    std::array<std::uint8_t, 3> high{0, 0, 0};

    // Lowers low[c] and raises high[c] to the values of channel c over the
    // `width` pixels from `row` on.
    void Widen(const std::uint8_t* row, int width);
    // Widens this range to hold `other` too.
    void Merge(const ChannelRange& other);
};

// The range of every channel over the view, row blocks on every core.
ChannelRange MeasureChannelRange(ConstImageView view);

}  // namespace quorvane

// Point maps: what a point filter does to a pixel, as tables. An output
// pixel depends only on the same input pixel, so a map runs in place, and
// two maps in a row compose into one map that runs in one pass.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "filters/kernels/channel_range.h"
#include "filters/kernels/image_view.h"

namespace quorvane {

// Channels are numbered in byte order: 0 blue, 1 green, 2 red.
struct PointMap {
    using Curve = std::array<std::uint8_t, 256>;
    using Tone = std::array<std::uint8_t, 766>;  // by the sum of the three channels

    enum class Kind {
        // Output channel c is curve[c] of input channel source[c].
        Channels,
        // Output channel c is tone[c] of the sum of the input channels.
        Luminance,
    };

    Kind kind = Kind::Channels;
    std::array<std::uint8_t, 3> source{0, 1, 2};
    std::array<Curve, 3> curve{};
    std::array<Tone, 3> tone{};

    // The map that leaves every pixel as it is.
    static PointMap Identity();
};

// The channels a selector chooses: 0 all three, 1 red, 2 green, 3 blue; any
// other value none.
using ChannelSelector = std::uint8_t;

// ClampByte(v + d) with the offsets dR, dG and dB.
PointMap OffsetMap(std::int32_t dR, std::int32_t dG, std::int32_t dB);
// White where the luminance is above 127, black elsewhere.
PointMap BlackAndWhiteMap();
// Gray with the pixel's luminance.
PointMap GrayscaleMap();
// 255 - v in the chosen channels.
PointMap InvertMap(ChannelSelector selector);
// round(105.88 * log10(v + 1)) in the chosen channels, formed in extended
// precision, ties to even.
PointMap LogarithmMap(ChannelSelector selector);
// ClampByte(trunc(v * 2 - 128)) for an increase, ClampByte(trunc(v * 0.5 + 64))
// for a decrease.
PointMap ContrastMap(bool decrease);
// (red, green, blue) becomes (blue, red, green).
PointMap SwapMap();
// Each channel stretched from its range to 0..255: scale = 255 / (high -
// low) and offset = -scale * low held as doubles, v becoming round(v * scale
// + offset) formed in extended precision, ties to even. A channel with one
// value throughout throws Error("Floating point division by zero").
PointMap LevelsMap(const ChannelRange& range);

// The map that runs `first` and then `second`, when one map can do both:
// always, except for a channel map followed by a luminance map.
std::optional<PointMap> Compose(const PointMap& first, const PointMap& second);

// Maps every pixel of the view in place, row blocks on every core.
void ApplyPointMap(ImageView pixels, const PointMap& map);

}  // namespace quorvane

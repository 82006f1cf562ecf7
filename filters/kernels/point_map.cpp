/*
 * Builds point maps as lookup tables and applies them in place over an image, in row blocks that
 * can run in parallel. The factories fill per-channel curves of 256 entries, or per-sum tones of
 * 766 entries indexed by blue + green + red (0..765), and wrap them in a PointMap. Compose folds
 * two maps into one, so a chain of maps costs a single pass. ApplyPointMap looks at the map's
 * kind, source order and tables to pick the cheapest kernel, and ForEachRun hands that kernel
 * whole rows through ForRowBlocks.
 */
#include "filters/kernels/point_map.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <utility>

#include "filters/kernels/pixel.h"
#include "filters/kernels/row_pool.h"
#include "platform/error.h"

namespace quorvane {

namespace {

using Curve = PointMap::Curve;
using Tone = PointMap::Tone;

Curve IdentityCurve() {
    Curve curve;
    for (int v = 0; v < 256; ++v) curve[v] = static_cast<std::uint8_t>(v);
    return curve;
}

// Builds a fresh identity table on each call; it is used only to decide whether the Swap kernel
// fits.
bool IsIdentity(const Curve& curve) { return curve == IdentityCurve(); }

// Kind stays Channels and source stays {0, 1, 2}, so each output channel reads its own input
// channel; the tones stay zero and unused.
PointMap ChannelsMap(const Curve& blue, const Curve& green, const Curve& red) {
    PointMap map;
    map.curve = {blue, green, red};
    return map;
}

// `curve` on the channels a selector chooses, identity elsewhere.
PointMap SelectedChannels(ChannelSelector selector, const Curve& curve) {
    PointMap map = PointMap::Identity();
    // Selector 3 is blue (byte 0), 2 is green and 1 is red (byte 2); any other value leaves all
    // three curves at identity.
    if (selector == 0 || selector == 3) map.curve[0] = curve;
    if (selector == 0 || selector == 2) map.curve[1] = curve;
    if (selector == 0 || selector == 1) map.curve[2] = curve;
    return map;
}

// The sum is formed in 64 bits, so offsets near the 32-bit limits saturate
// instead of wrapping round.
Curve OffsetCurve(std::int32_t offset) {
    Curve curve;
    for (int v = 0; v < 256; ++v) {
        const std::int64_t sum = std::int64_t{v} + offset;
        curve[v] = static_cast<std::uint8_t>(sum < 0 ? 0 : sum > 255 ? 255 : sum);
    }
    return curve;
}

// Every channel takes gray[sum] of the channel sum.
PointMap GrayMap(const Tone& gray) {
    PointMap map;
    map.kind = PointMap::Kind::Luminance;
    map.tone = {gray, gray, gray};
    return map;
}

// Values outside low..high keep the zero of the value-initialised curve. Example: low 50 and high
// 200 give scale 1.7 and offset -85, so 50 maps to 0, 100 to 85 and 200 to 255, while 30 and 220
// map to 0.
Curve StretchCurve(int low, int high) {
    if (high == low) throw Error("Floating point division by zero");
    // The quotient is formed in long double and then held as a double, so the curve follows the
    // double's rounding of scale and offset.
    const double scale = static_cast<double>(255.0L / static_cast<long double>(high - low));
    const double offset = static_cast<double>(-static_cast<long double>(scale) * low);
    Curve curve{};
    for (int v = low; v <= high; ++v)
        curve[v] = static_cast<std::uint8_t>(std::lrint(static_cast<long double>(v) * scale + offset));
    return curve;
}

// The kernels below take a run of `count` pixels from `pixel` on. Tables are
// read through local pointers, which no store into a pixel can alias.

using TablePointers = const std::uint8_t* const[3];  // blue, green, red

constexpr int BlockPixels = 8;  // 24 bytes: three 64-bit words

// Maps word `Word` of an eight-pixel block: byte j of it is byte 8 * Word + j
// of the block, which belongs to channel (8 * Word + j) mod 3.
template <std::size_t Word, std::size_t... Byte>
std::uint64_t MapWord(std::uint64_t in, TablePointers& table, std::index_sequence<Byte...>) {
    // Each byte is looked up in the table of its channel and shifted back into place, and the fold
    // ORs the eight results together. Example: byte 0 of word 1 is block byte 8, which is channel
    // 8 mod 3 = 2, the red of the third pixel.
    return ((std::uint64_t{table[(8 * Word + Byte) % 3][(in >> (8 * Byte)) & 0xFF]} << (8 * Byte)) | ...);
}

template <std::size_t Word>
void MapBlockWord(std::uint8_t* block, TablePointers& table) {
    std::uint64_t word;
    // memcpy keeps the unaligned load and store well defined.
    std::memcpy(&word, block + 8 * Word, 8);
    word = MapWord<Word>(word, table, std::make_index_sequence<8>());
    std::memcpy(block + 8 * Word, &word, 8);
}

// Each channel through its own curve, eight pixels at a time, read and
// stored as three little-endian 64-bit words: three stores in place of
// twenty-four.
void MapThroughCurves(std::uint8_t* pixel, int count, const PointMap& map) {
    // Little-endian order makes byte j of the word the j-th byte in memory, which MapWord relies
    // on.
    static_assert(std::endian::native == std::endian::little);
    const std::uint8_t* const table[3] = {map.curve[0].data(), map.curve[1].data(), map.curve[2].data()};
    // Each block starts on a pixel boundary, so the channel pattern repeats from block to block;
    // the up to seven leftover pixels are mapped one byte at a time.
    for (; count >= BlockPixels; count -= BlockPixels, pixel += 3 * BlockPixels) {
        MapBlockWord<0>(pixel, table);
        MapBlockWord<1>(pixel, table);
        MapBlockWord<2>(pixel, table);
    }
    for (; count > 0; --count, pixel += 3) {
        pixel[0] = table[0][pixel[0]];
        pixel[1] = table[1][pixel[1]];
        pixel[2] = table[2][pixel[2]];
    }
}

// (red, green, blue) becomes (blue, red, green).
void Swap(std::uint8_t* pixel, int count) {
    for (std::uint8_t* const end = pixel + std::size_t{3} * static_cast<std::size_t>(count); pixel != end; pixel += 3) {
        const std::uint8_t blue = pixel[0];
        const std::uint8_t green = pixel[1];
        const std::uint8_t red = pixel[2];
        pixel[2] = blue;
        pixel[1] = red;
        pixel[0] = green;
    }
}

void PermuteThroughCurves(std::uint8_t* pixel, int count, const PointMap& map) {
    const std::uint8_t* const table[3] = {map.curve[0].data(), map.curve[1].data(), map.curve[2].data()};
    const std::array<std::uint8_t, 3> source = map.source;
    for (std::uint8_t* const end = pixel + std::size_t{3} * static_cast<std::size_t>(count); pixel != end; pixel += 3) {
        // The input is copied first because the stores overwrite bytes that the later channels
        // still read.
        const std::uint8_t in[3] = {pixel[0], pixel[1], pixel[2]};
        pixel[0] = table[0][in[source[0]]];
        pixel[1] = table[1][in[source[1]]];
        pixel[2] = table[2][in[source[2]]];
    }
}

// All three channels take gray[sum].
void MapToGray(std::uint8_t* pixel, int count, const PointMap& map) {
    const std::uint8_t* const grayOfSum = map.tone[0].data();
    for (std::uint8_t* const end = pixel + std::size_t{3} * static_cast<std::size_t>(count); pixel != end; pixel += 3) {
        // The sum is at most 765, the last index of a Tone.
        const std::uint8_t value = grayOfSum[pixel[0] + pixel[1] + pixel[2]];
        pixel[0] = value;
        pixel[1] = value;
        pixel[2] = value;
    }
}

void MapToTones(std::uint8_t* pixel, int count, const PointMap& map) {
    const std::uint8_t* const blueOfSum = map.tone[0].data();
    const std::uint8_t* const greenOfSum = map.tone[1].data();
    const std::uint8_t* const redOfSum = map.tone[2].data();
    for (std::uint8_t* const end = pixel + std::size_t{3} * static_cast<std::size_t>(count); pixel != end; pixel += 3) {
        const int sum = pixel[0] + pixel[1] + pixel[2];
        pixel[0] = blueOfSum[sum];
        pixel[1] = greenOfSum[sum];
        pixel[2] = redOfSum[sum];
    }
}

// Each row is one run as wide as the view; ForRowBlocks decides how the rows are split and whether
// other threads take part.
template <typename RunKernel>
void ForEachRun(ImageView pixels, const RunKernel& runKernel) {
    ForRowBlocks(pixels.height, pixels.width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) runKernel(pixels.Row(y), pixels.width);
    });
}

}  // namespace

PointMap PointMap::Identity() {
    const Curve identity = IdentityCurve();
    return ChannelsMap(identity, identity, identity);
}

PointMap OffsetMap(std::int32_t dR, std::int32_t dG, std::int32_t dB) {
    return ChannelsMap(OffsetCurve(dB), OffsetCurve(dG), OffsetCurve(dR));
}

PointMap BlackAndWhiteMap() {
    Tone gray;
    // A sum of 384 or more turns white, since its div 3 exceeds 127; a sum of 383 gives 127 and
    // turns black.
    for (int sum = 0; sum < 766; ++sum) gray[sum] = sum / 3 > 127 ? 255 : 0;
    return GrayMap(gray);
}

PointMap GrayscaleMap() {
    Tone gray;
    for (int sum = 0; sum < 766; ++sum) gray[sum] = static_cast<std::uint8_t>(sum / 3);
    return GrayMap(gray);
}

PointMap InvertMap(ChannelSelector selector) {
    Curve inverted;
    for (int v = 0; v < 256; ++v) inverted[v] = static_cast<std::uint8_t>(255 - v);
    return SelectedChannels(selector, inverted);
}

PointMap LogarithmMap(ChannelSelector selector) {
    Curve curve;
    for (int v = 0; v < 256; ++v) {
        // v = 0 gives log10(1) = 0 and so 0; v = 255 gives about 254.98, which rounds to 255.
        const long double product = 105.88L * std::log10(static_cast<long double>(v + 1));
        curve[v] = static_cast<std::uint8_t>(std::lrint(product));
    }
    return SelectedChannels(selector, curve);
}

PointMap ContrastMap(bool decrease) {
    const long double factor = decrease ? 0.5L : 2.0L;
    const long double offset = decrease ? 64.0L : -128.0L;
    Curve curve;
    // The cast truncates toward zero before clamping. Increase: 50 gives -28, clamped to 0, and
    // 200 gives 272, clamped to 255. Decrease: 255 gives 191.5, truncated to 191.
    for (int v = 0; v < 256; ++v) curve[v] = ClampByte(static_cast<std::int32_t>(v * factor + offset));
    return ChannelsMap(curve, curve, curve);
}

PointMap SwapMap() {
    PointMap map = PointMap::Identity();
    // Output blue reads input green, output green reads red and output red reads blue.
    map.source = {1, 2, 0};
    return map;
}

PointMap LevelsMap(const ChannelRange& range) {
    return ChannelsMap(StretchCurve(range.low[0], range.high[0]), StretchCurve(range.low[1], range.high[1]),
                       StretchCurve(range.low[2], range.high[2]));
}

std::optional<PointMap> Compose(const PointMap& first, const PointMap& second) {
    if (second.kind == PointMap::Kind::Luminance) {
        // A tone table is indexed by the input sum, but after per-channel curves the new sum is no
        // longer a function of the old one, so no single map can do both.
        if (first.kind == PointMap::Kind::Channels) return std::nullopt;
        PointMap map = second;
        for (int sum = 0; sum < 766; ++sum) {
            // The first map's three outputs for this input sum form the sum that the second map
            // reads, at most 765.
            const int composedSum = first.tone[0][sum] + first.tone[1][sum] + first.tone[2][sum];
            for (int c = 0; c < 3; ++c) map.tone[c][sum] = second.tone[c][composedSum];
        }
        return map;
    }
    PointMap map = first;
    for (int c = 0; c < 3; ++c) {
        // Output c of the second map reads channel `through` of the first map's output, so the
        // first map's entry for that channel feeds the second map's curve c.
        const int through = second.source[c];
        if (first.kind == PointMap::Kind::Luminance) {
            for (int sum = 0; sum < 766; ++sum) map.tone[c][sum] = second.curve[c][first.tone[through][sum]];
        } else {
            // Example: two swaps, each with source {1, 2, 0}, give source[0] = first.source[1] =
            // 2, source[1] = 0 and source[2] = 1, that is {2, 0, 1}.
            map.source[c] = first.source[through];
            for (int v = 0; v < 256; ++v) map.curve[c][v] = second.curve[c][first.curve[through][v]];
        }
    }
    return map;
}

void ApplyPointMap(ImageView pixels, const PointMap& map) {
    // An empty view returns before the row pool is reached.
    if (pixels.Empty()) return;
    if (map.kind == PointMap::Kind::Luminance) {
        // Equal tones allow the gray kernel, which reads one table and stores the same value three
        // times.
        if (map.tone[0] == map.tone[1] && map.tone[1] == map.tone[2])
            ForEachRun(pixels, [&map](std::uint8_t* pixel, int count) { MapToGray(pixel, count, map); });
        else
            ForEachRun(pixels, [&map](std::uint8_t* pixel, int count) { MapToTones(pixel, count, map); });
        return;
    }
    // Identity order takes the eight-pixel word kernel; a plain swap with identity curves takes
    // Swap, which reads no tables; anything else reads each channel through source.
    if (map.source == std::array<std::uint8_t, 3>{0, 1, 2})
        ForEachRun(pixels, [&map](std::uint8_t* pixel, int count) { MapThroughCurves(pixel, count, map); });
    else if (map.source == SwapMap().source && IsIdentity(map.curve[0]) && IsIdentity(map.curve[1]) &&
             IsIdentity(map.curve[2]))
        ForEachRun(pixels, Swap);
    else
        ForEachRun(pixels, [&map](std::uint8_t* pixel, int count) { PermuteThroughCurves(pixel, count, map); });
}

}  // namespace quorvane

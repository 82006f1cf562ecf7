/*
 * Finds the smallest and largest value of each channel in rows of 24-bit pixels. Widen keeps a low
 * and a high for each of the 48 byte positions of a 16-pixel block, folds whole blocks and then
 * the tail into them, and only at the end folds position i into channel i mod 3. Merge widens one
 * range by another, as for ranges measured over separate rows. MeasureChannelRange hands Widen to
 * TotalOverRows for every row of the view.
 */
#include "filters/kernels/channel_range.h"

#include <algorithm>
#include <cstddef>

#include "filters/kernels/row_pool.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace quorvane {

void ChannelRange::Widen(const std::uint8_t* row, int width) {
    // Sixteen pixels are 48 bytes, so byte i of every block belongs to
    // channel i mod 3: the block loop runs on whole vector registers.
    constexpr std::size_t Block = 48;
    // Seeded with the range so far, so positions that no byte of a short row reaches leave the
    // final fold unchanged.
    std::array<std::uint8_t, Block> blockLow;
    std::array<std::uint8_t, Block> blockHigh;
    for (std::size_t i = 0; i < Block; ++i) {
        blockLow[i] = low[i % 3];
        blockHigh[i] = high[i % 3];
    }
    // A width of 0 gives 0 bytes, and every loop below is skipped.
    const std::size_t bytes = std::size_t{3} * static_cast<std::size_t>(width);
    std::size_t offset = 0;
#if defined(__SSE2__)
    // Three 16-byte registers per block: the compiler does not vectorise the
    // plain loop at -O2, and this is the whole cost of measuring the levels.
    __m128i lows[3];
    __m128i highs[3];
    for (int part = 0; part < 3; ++part) {
        lows[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blockLow.data() + 16 * part));
        highs[part] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blockHigh.data() + 16 * part));
    }
    // Only whole blocks run here; for a 20-pixel row (60 bytes) one block runs and 12 bytes are
    // left for the tail loop.
    for (; offset + Block <= bytes; offset += Block)
        for (int part = 0; part < 3; ++part) {
            const __m128i bytes16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + offset + 16 * part));
            lows[part] = _mm_min_epu8(lows[part], bytes16);
            highs[part] = _mm_max_epu8(highs[part], bytes16);
        }
    for (int part = 0; part < 3; ++part) {
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blockLow.data() + 16 * part), lows[part]);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(blockHigh.data() + 16 * part), highs[part]);
    }
#else
    for (; offset + Block <= bytes; offset += Block)
        for (std::size_t i = 0; i < Block; ++i) {
            blockLow[i] = std::min(blockLow[i], row[offset + i]);
            blockHigh[i] = std::max(blockHigh[i], row[offset + i]);
        }
#endif
    // The tail starts at a multiple of 48, which is also a multiple of 3, so byte offset + i still
    // belongs to channel i mod 3.
    for (std::size_t i = 0; offset + i < bytes; ++i) {
        blockLow[i] = std::min(blockLow[i], row[offset + i]);
        blockHigh[i] = std::max(blockHigh[i], row[offset + i]);
    }
    // Folds the 48 positions back into three channels, e.g. positions 0, 3, ..., 45 into blue.
    for (std::size_t i = 0; i < Block; ++i) {
        low[i % 3] = std::min(low[i % 3], blockLow[i]);
        high[i % 3] = std::max(high[i % 3], blockHigh[i]);
    }
}

void ChannelRange::Merge(const ChannelRange& other) {
    for (int c = 0; c < 3; ++c) {
        low[c] = std::min(low[c], other.low[c]);
        high[c] = std::max(high[c], other.high[c]);
    }
}

// The width is captured by value because each call of the step sees only a row pointer.
ChannelRange MeasureChannelRange(ConstImageView view) {
    return TotalOverRows<ChannelRange>(
        view, [width = view.width](ChannelRange& range, const std::uint8_t* row) { range.Widen(row, width); });
}

}  // namespace quorvane

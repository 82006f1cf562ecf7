// Quarter turns, copied in square tiles of 512 x 512 pixels: each side of a
// tile is read or written in runs of 1536 bytes, long enough for the memory
// streams to run at full speed, and a tile's 1.5 MB stay in the cache while
// it is copied. Inside a tile, four target rows are filled at once from the
// twelve bytes of four neighbouring source pixels.
#include "filters/kernels/quarter_turn.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "filters/kernels/four_pixels.h"
#include "filters/kernels/row_pool.h"

namespace quorvane {

namespace {

constexpr int Tile = 512;  // a multiple of four

// Where a run of target pixels comes from: its first source pixel and the
// distance in bytes from each source pixel to the next.
struct SourceRun {
    const std::uint8_t* first;
    std::ptrdiff_t step;
};

void StoreWord(std::uint8_t* at, std::uint32_t word) { std::memcpy(at, &word, 4); }

// Fills `count` pixels of four consecutive target rows, starting at `to` in
// the first of them, from runs of four neighbouring source pixels, `to`'s row
// taking the first pixel of each four when Forwards, the last one otherwise.
// Each pixel but a row's last moves as a four-byte word whose fourth byte the
// next pixel overwrites, so nothing past the run is written.
template <bool Forwards>
void GatherFourRows(std::uint8_t* to, std::size_t toStride, SourceRun run, int count) {
    const auto rowOf = [&](int k) { return to + (Forwards ? k : 3 - k) * toStride; };
    std::uint8_t* const first = rowOf(0);
    const std::ptrdiff_t next = rowOf(1) - first;
    std::uint8_t* at = first;
    const std::uint8_t* from = run.first;
    for (int i = 1; i < count; ++i, at += 3, from += run.step) {
        const FourPixels four = LoadFour(from);
        StoreWord(at, static_cast<std::uint32_t>(four.low));
        StoreWord(at + next, static_cast<std::uint32_t>(four.low >> 24));
        StoreWord(at + 2 * next, static_cast<std::uint32_t>(four.low >> 48 | std::uint64_t{four.high} << 16));
        StoreWord(at + 3 * next, four.high >> 8);
    }
    for (int k = 0; k < 4; ++k) std::memcpy(at + k * next, from + 3 * k, 3);
}

void GatherRow(std::uint8_t* to, SourceRun run, int count) {
    for (int i = 0; i < count; ++i, to += 3, run.first += run.step) std::memcpy(to, run.first, 3);
}

}  // namespace

void QuarterTurn(ConstImageView image, ImageView turned, bool clockwise) {
    const int width = image.width;
    const int height = image.height;
    if (image.Empty()) return;
    const std::ptrdiff_t stride = image.stride;
    const auto turnedStride = static_cast<std::size_t>(turned.stride);
    // The source pixel of target (column, row), and the next one down the target row.
    const auto source = [&](int column, int row) {
        return SourceRun{
            clockwise ? image.Row(height - 1 - column) + 3 * row : image.Row(column) + 3 * (width - 1 - row),
            clockwise ? -stride : stride};
    };
    ForRowBlocks((width + Tile - 1) / Tile, std::int64_t{height} * Tile, [&](int firstBand, int endBand) {
        for (int band = firstBand; band < endBand; ++band) {
            const int firstRow = band * Tile;
            const int endRow = std::min(firstRow + Tile, width);
            for (int firstColumn = 0; firstColumn < height; firstColumn += Tile) {
                const int count = std::min(Tile, height - firstColumn);
                int row = firstRow;
                for (; row + 4 <= endRow; row += 4) {
                    // The four source pixels lie side by side: from the
                    // first row's source on when turning right, from the
                    // fourth row's when turning left.
                    const SourceRun run = source(firstColumn, clockwise ? row : row + 3);
                    std::uint8_t* to = turned.Row(row) + 3 * firstColumn;
                    if (clockwise)
                        GatherFourRows<true>(to, turnedStride, run, count);
                    else
                        GatherFourRows<false>(to, turnedStride, run, count);
                }
                for (; row < endRow; ++row)
                    GatherRow(turned.Row(row) + 3 * firstColumn, source(firstColumn, row), count);
            }
        }
    });
}

}  // namespace quorvane

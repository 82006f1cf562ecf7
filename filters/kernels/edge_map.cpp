/*
 * Edge detection on 24-bit pixels, measured on a luminance plane taken before any pixel is
 * written. EdgeBytes gives each pixel the sum of its eight absolute luminance differences shifted
 * right by 3. MapEdges feeds it the inner rows in chunks and writes the result as gray.
 * StretchEdges measures edges and spreads them over the whole picture at once, using the same
 * index mapping as StretchInterior, which replicates a work copy's interior over a placed part.
 * OutlineInBlack clears the one-pixel ring.
 */
#include "filters/kernels/edge_map.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "filters/kernels/luminance_plane.h"
#include "filters/kernels/row_pool.h"

namespace quorvane {

namespace {

// The edge bytes of `count` pixels whose luminances are here[0..count - 1],
// with their neighbours in the rows above and below, into edges. Plain
// arrays of bytes without aliasing, so that the compiler runs many pixels
// in each instruction.
void EdgeBytes(const std::uint8_t* __restrict above, const std::uint8_t* __restrict here,
               const std::uint8_t* __restrict below, int count, std::uint8_t* __restrict edges) {
    // Reads x - 1 and x + 1, so callers pass pointers one column in, and column 0 and column count
    // + 1 must exist.
    for (int x = 0; x < count; ++x) {
        const int centre = here[x];
        const int sum = std::abs(above[x - 1] - centre) + std::abs(above[x] - centre) +
                        std::abs(above[x + 1] - centre) + std::abs(here[x - 1] - centre) +
                        std::abs(here[x + 1] - centre) + std::abs(below[x - 1] - centre) + std::abs(below[x] - centre) +
                        std::abs(below[x + 1] - centre);
        // Eight differences are at most 2040, and the shift keeps the result within 0..255; a
        // centre of 100 among neighbours of 20 gives 640 >> 3 = 80.
        edges[x] = static_cast<std::uint8_t>(sum >> 3);
    }
}

}  // namespace

void MapEdges(ImageView work) {
    PassOverNeighbourhoodRows(work, [](std::uint8_t* pixel, const std::uint8_t* above, const std::uint8_t* here,
                                       const std::uint8_t* below, int count) {
        // A fixed stack buffer, so rows of any width are handled in chunks.
        constexpr int Chunk = 512;
        std::array<std::uint8_t, Chunk> edges;
        // Columns count from 1 because column 0 belongs to the ring; `pixel` already points at
        // column 1 and keeps advancing across chunks.
        for (int first = 1; first <= count; first += Chunk) {
            // With count 1000 the chunks are 512 (from 1) and 488 (from 513).
            const int length = std::min(Chunk, count + 1 - first);
            EdgeBytes(above + first, here + first, below + first, length, edges.data());
            for (int x = 0; x < length; ++x, pixel += 3) {
                pixel[0] = edges[x];
                pixel[1] = edges[x];
                pixel[2] = edges[x];
            }
        }
    });
}

// The inner index StretchInterior takes for offset i of n: i * (n - 2) div n.
int InnerIndex(std::int64_t offset, std::int64_t size) { return static_cast<int>(offset * (size - 2) / size); }

void StretchEdges(const LuminancePlane& plane, ImageView image) {
    const int width = image.width;
    const int height = image.height;
    // Without an interior there is nothing to measure, and the picture is left as it is.
    if (width < 3 || height < 3) return;
    std::vector<int> innerColumn(static_cast<std::size_t>(width));
    // For width 10, x = 9 takes 9 * 8 / 10 = 7, the last of the 8 edge bytes; the largest index is
    // always below width - 2.
    for (int x = 0; x < width; ++x) innerColumn[x] = InnerIndex(x, width);
    ForRowBlocks(height, width, [&](int firstRow, int endRow) {
        // Each row block has its own buffer, because blocks may run at the same time.
        std::vector<std::uint8_t> edges(static_cast<std::size_t>(width - 2));
        int measuredRow = -1;
        for (int y = firstRow; y < endRow; ++y) {
            // Maps output row y to an inner row in 1..height - 2.
            const int row = 1 + InnerIndex(y, height);
            // Neighbouring output rows often share an inner row, so its edges are measured once;
            // -1 forces a measurement for the first row.
            if (row != measuredRow)
                EdgeBytes(plane.Row(row - 1) + 1, plane.Row(row) + 1, plane.Row(row + 1) + 1, width - 2, edges.data());
            measuredRow = row;
            std::uint8_t* pixel = image.Row(y);
            for (const int column : innerColumn) {
                pixel[0] = edges[column];
                pixel[1] = edges[column];
                pixel[2] = edges[column];
                pixel += 3;
            }
        }
    });
}

void OutlineInBlack(ImageView image) {
    if (image.Empty()) return;
    const std::size_t rowBytes = std::size_t{3} * static_cast<std::size_t>(image.width);
    // Height 1 clears the same row twice; width 1 clears the same pixel twice in each row.
    std::memset(image.Row(0), 0, rowBytes);
    std::memset(image.Row(image.height - 1), 0, rowBytes);
    for (int y = 0; y < image.height; ++y) {
        std::memset(image.Pixel(0, y), 0, 3);
        std::memset(image.Pixel(image.width - 1, y), 0, 3);
    }
}

void StretchInterior(ConstImageView work, const PlacedView& covered) {
    const std::int64_t width = work.width;
    const std::int64_t height = work.height;
    const ImageView to = covered.pixels;
    if (width < 3 || height < 3 || to.Empty()) return;
    // Byte offsets into a work row for every output column; for work width 10 and left 0, column 9
    // reads work column 1 + 9 * 8 / 10 = 8.
    std::vector<std::size_t> sourceOffset(static_cast<std::size_t>(to.width));
    for (int i = 0; i < to.width; ++i)
        sourceOffset[i] = static_cast<std::size_t>(3 * (1 + (covered.left + i) * (width - 2) / width));
    ForRowBlocks(to.height, to.width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            // The row in work coordinates, so a part placed lower down still samples the right
            // work row.
            const std::int64_t row = covered.top + y;
            const std::uint8_t* from = work.Row(static_cast<int>(1 + row * (height - 2) / height));
            std::uint8_t* pixel = to.Row(y);
            for (const std::size_t offset : sourceOffset) {
                pixel[0] = from[offset];
                pixel[1] = from[offset + 1];
                pixel[2] = from[offset + 2];
                pixel += 3;
            }
        }
    });
}

}  // namespace quorvane

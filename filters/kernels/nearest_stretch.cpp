// Nearest-neighbour scaling: a table of source byte offsets for the columns,
// and a row that repeats the one above it is copied whole, from cache.
#include "filters/kernels/nearest_stretch.h"

#include <cstring>
#include <vector>

#include "filters/kernels/row_pool.h"

namespace quorvane {

namespace {

// The source index under the centre of target index `target`.
int SourceIndex(std::int64_t target, std::int64_t sourceSize, std::int64_t targetSize) {
    return static_cast<int>((2 * target + 1) * sourceSize / (2 * targetSize));
}

// Fills a target row from a source row. The pixels before `wordEnd`, whose
// sources are not the last pixel of the source row, move as four-byte words
// whose fourth byte the next pixel overwrites; the rest move byte by byte.
void StretchRow(std::uint8_t* to, const std::uint8_t* from, const std::vector<std::size_t>& columnOffsets,
                int wordEnd) {
    const int width = static_cast<int>(columnOffsets.size());
    int x = 0;
    for (; x < wordEnd; ++x) {
        std::uint32_t word;
        std::memcpy(&word, from + columnOffsets[x], 4);
        std::memcpy(to + 3 * x, &word, 4);
    }
    for (; x < width; ++x) std::memcpy(to + 3 * x, from + columnOffsets[x], 3);
}

}  // namespace

void StretchNearest(ConstImageView image, ImageView scaled) { StretchNearestRows(image, scaled.height, 0, scaled); }

void StretchNearestRows(ConstImageView image, int height, int firstRow, ImageView band) {
    const int width = band.width;
    if (image.Empty() || band.Empty()) return;
    const int lastColumn = image.width - 1;
    std::vector<std::size_t> columnOffsets(static_cast<std::size_t>(width));
    int wordEnd = width - 1;  // the last target pixel must not write past its row
    for (int x = 0; x < width; ++x) {
        const int source = SourceIndex(x, image.width, width);
        columnOffsets[x] = 3 * static_cast<std::size_t>(source);
        if (source == lastColumn && x < wordEnd) wordEnd = x;
    }
    const std::size_t rowBytes = 3 * static_cast<std::size_t>(width);
    ForRowBlocks(band.height, width, [&](int firstBandRow, int endBandRow) {
        int previousSource = -1;
        for (int y = firstBandRow; y < endBandRow; ++y) {
            const int source = SourceIndex(firstRow + y, image.height, height);
            std::uint8_t* to = band.Row(y);
            if (source == previousSource)
                std::memcpy(to, band.Row(y - 1), rowBytes);
            else
                StretchRow(to, image.Row(source), columnOffsets, wordEnd);
            previousSource = source;
        }
    });
}

}  // namespace quorvane

// The luminance of every pixel of a picture before a pass rewrites it: the
// neighbour plane of the edge finder and the sharpness filter.
#pragma once

#include <cstddef>
#include <cstdint>

#include "filters/kernels/image_view.h"
#include "filters/kernels/row_pool.h"
#include "platform/pixel_storage.h"

namespace quorvane {

class LuminancePlane {
public:
    // Measures every pixel of `view`.
    explicit LuminancePlane(ConstImageView view);

    // The luminance row y, one byte per column.
    const std::uint8_t* Row(int y) const { return storage_.Data() + static_cast<std::size_t>(y) * width_; }

private:
    std::size_t width_;
    PixelStorage storage_;
};

// One pass over the inner rows of `view`, those whose pixels have all eight
// neighbours inside it, with the view's luminance plane as it was before the
// pass: rowStep(pixels, above, here, below, count) for each, where `pixels`
// is the row's pixel in column 1, above, here and below the plane's rows
// around it (indexed by column) and count = width - 2 the inner pixels. No
// pass when the view is less than 3 pixels wide or high.
template <typename RowStep>
void PassOverNeighbourhoodRows(ImageView view, const RowStep& rowStep) {
    const int width = view.width;
    const int height = view.height;
    if (width < 3 || height < 3) return;
    const LuminancePlane plane(view);
    ForRowBlocks(height - 2, width - 2, [&](int firstRow, int endRow) {
        for (int y = firstRow + 1; y < endRow + 1; ++y)
            rowStep(view.Pixel(1, y), plane.Row(y - 1), plane.Row(y), plane.Row(y + 1), width - 2);
    });
}

// The same pass pixel by pixel: step(pixel, above, here, below, x) for
// column x of each inner row.
template <typename Step>
void PassOverNeighbourhoods(ImageView view, const Step& step) {
    PassOverNeighbourhoodRows(view, [&](std::uint8_t* pixel, const std::uint8_t* above, const std::uint8_t* here,
                                        const std::uint8_t* below, int count) {
        for (int x = 1; x <= count; ++x, pixel += 3) step(pixel, above, here, below, x);
    });
}

}  // namespace quorvane

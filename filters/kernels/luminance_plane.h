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

// One pass over the inner pixels of `view`, those with all eight neighbours
// inside it, with their 3 x 3 luminance neighbourhood from the view's plane
// as it was before the pass: step(pixel, above, here, below, x) for column x
// of each row, where above, here and below are the plane's rows around it.
// No pass when the view is less than 3 pixels wide or high.
template <typename Step>
void PassOverNeighbourhoods(ImageView view, const Step& step) {
    const int width = view.width;
    const int height = view.height;
    if (width < 3 || height < 3) return;
    const LuminancePlane plane(view);
    ForRowBlocks(height - 2, width - 2, [&](int firstRow, int endRow) {
        for (int y = firstRow + 1; y < endRow + 1; ++y) {
            const std::uint8_t* above = plane.Row(y - 1);
            const std::uint8_t* here = plane.Row(y);
            const std::uint8_t* below = plane.Row(y + 1);
            std::uint8_t* pixel = view.Pixel(1, y);
            for (int x = 1; x <= width - 2; ++x, pixel += 3) step(pixel, above, here, below, x);
        }
    });
}

}  // namespace quorvane

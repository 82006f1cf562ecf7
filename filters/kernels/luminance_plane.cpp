/*
 * Fills the plane with one Luminance byte per pixel, in row blocks; each block writes only its own
 * rows of storage_, width_ bytes apart, so blocks never touch the same bytes.
 */
#include "filters/kernels/luminance_plane.h"

#include "filters/kernels/pixel.h"

namespace quorvane {

LuminancePlane::LuminancePlane(ConstImageView view)
    : width_(static_cast<std::size_t>(view.width)), storage_(width_ * static_cast<std::size_t>(view.height)) {
    const int width = view.width;
    ForRowBlocks(view.height, width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const std::uint8_t* row = view.Row(y);
            std::uint8_t* out = storage_.Data() + static_cast<std::size_t>(y) * width_;
            for (const std::uint8_t* pixel = row; pixel != row + 3 * width; pixel += 3) *out++ = Luminance(pixel);
        }
    });
}

}  // namespace quorvane

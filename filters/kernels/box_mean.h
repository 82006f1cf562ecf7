// The box mean.
#pragma once

#include <cstdint>

#include "filters/kernels/image_view.h"

namespace quorvane {

// Each pixel of `destination`, placed in `source`'s coordinates, becomes the
// mean of the (2n + 1) x (2n + 1) window of `source` around its place:
// window coordinates are clamped to the source's edges, so edge pixels count
// more than once, and each channel sum is divided by (2n + 1)^2, truncating.
// Sums are exact for every radius n >= 0. The destination must not overlap
// the source.
void BoxMean(ConstImageView source, const PlacedView& destination, std::int32_t n);

// BoxMean of `image` onto itself, with the windows read as the image was
// before: it holds a band of rows aside at a time instead of a copy of the
// whole image.
void BoxMeanInPlace(ImageView image, std::int32_t n);

}  // namespace quorvane

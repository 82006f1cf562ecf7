// Nearest-neighbour scaling.
#pragma once

#include "filters/kernels/image_view.h"

namespace quorvane {

// Fills `scaled` from `image`: target column x takes source column ((2x + 1)
// * W) div (2 * width), the source column under the target pixel's centre,
// and rows likewise, so nothing is blended.
void StretchNearest(ConstImageView image, ImageView scaled);

// Rows firstRow .. firstRow + band.height - 1 of what StretchNearest gives
// for a target band.width wide and `height` high, into `band`: a picture
// made a band at a time.
void StretchNearestRows(ConstImageView image, int height, int firstRow, ImageView band);

}  // namespace quorvane

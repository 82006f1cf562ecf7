// Quarter turns.
#pragma once

#include "filters/kernels/image_view.h"

namespace quorvane {

// Fills `turned` (H wide, W high) from `image` (W wide, H high). Left
// (counter-clockwise): turned (column, row) holds image (W - 1 - row,
// column); right (clockwise): image (row, H - 1 - column).
void QuarterTurn(ConstImageView image, ImageView turned, bool clockwise);

}  // namespace quorvane

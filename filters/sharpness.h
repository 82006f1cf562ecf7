// The sharpness filter.
#pragma once

namespace quorvane {

// Sharpen (filters/kernels/sharpen.h) on a copy of the Selection of
// ImageBitmap, drawn back: each inner pixel is pushed away from (false) or
// toward (true) the mean luminance of its eight neighbours.
void AdjustSharpness(bool decrease);

}  // namespace quorvane

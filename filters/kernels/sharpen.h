// The sharpness filter's pixel work.
#pragma once

#include "filters/kernels/image_view.h"

namespace quorvane {

// Pushes each inner pixel of `work` away from (false: gain 2) or toward
// (true: gain -0.5) m, the mean luminance of its eight neighbours before the
// pass: red, then green, then blue become ClampByte(trunc((L - m) * gain +
// v)), L being the pixel's luminance with the channels already rewritten.
// The one-pixel ring keeps its values.
void Sharpen(ImageView work, bool decrease);

}  // namespace quorvane

// The levels stretch: each colour channel of the selection separately
// stretched so that its darkest value becomes 0 and its brightest 255.
#pragma once

#include "filters/kernels/point_map.h"

namespace quorvane {

// Rewrites the Selection of ImageBitmap through the filter frame. Per channel
// scale = 255 / (maximum - minimum) and offset = -scale * minimum are held as
// doubles; a value v becomes round(v * scale + offset) formed in extended
// precision, ties to even. A channel with one value throughout throws
// Error("Floating point division by zero") before anything is written back.
void OptimizeLevels();

// OptimizeLevels followed by the point map `next` over the same selection,
// in one pass over the pixels.
void OptimizeLevelsThen(const PointMap& next);

}  // namespace quorvane

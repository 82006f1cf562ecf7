// The feather blend: the selection fades into a colour toward its edges.
#pragma once

#include "platform/bitmap.h"

namespace quorvane {

// FeatherBlend (filters/kernels/feather_blend.h) with `colour` on a copy of
// the Selection of ImageBitmap, drawn back. A selection one pixel wide or
// high throws Error("Invalid floating point operation") before anything is
// written back.
void Feather(TColor colour);

}  // namespace quorvane

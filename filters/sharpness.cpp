/*
 * Sharpens a working copy of the selection, records the inner pass, then writes the copy back into
 * the image.
 */
#include "filters/sharpness.h"

#include "filters/frame.h"
#include "filters/kernels/sharpen.h"

namespace quorvane {

void AdjustSharpness(bool decrease) {
    FilterFrame frame;
    Sharpen(frame.Work(), decrease);
    frame.LeaveInnerPass();
    frame.WriteBack();
}

}  // namespace quorvane

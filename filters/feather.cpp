/*
 * Blends the selection's work copy toward the colour, leaves full-copy pass state, then draws it
 * back.
 */
#include "filters/feather.h"

#include "filters/frame.h"
#include "filters/kernels/feather_blend.h"

namespace quorvane {

void Feather(TColor colour) {
    FilterFrame frame;
    FeatherBlend(frame.Work(), colour);
    frame.LeaveFullPass();
    frame.WriteBack();
}

}  // namespace quorvane

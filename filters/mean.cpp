#include "filters/mean.h"

#include "filters/frame.h"
#include "filters/kernels/box_mean.h"
#include "platform/error.h"

namespace quorvane {

// The copy is only read: the means go straight into the image pixels the
// write-back would cover, so no second copy of the selection is needed.
void Mean(std::int32_t n) {
    if (n < 0) throw Error("Mean radius must be 0 or more");
    const FilterFrame frame;
    BoxMean(frame.Work(), frame.Covered(), n);
    frame.LeaveFullPass();
}

}  // namespace quorvane

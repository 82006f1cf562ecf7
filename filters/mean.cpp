#include "filters/mean.h"

#include "filters/frame.h"
#include "filters/kernels/box_mean.h"
#include "platform/error.h"

namespace quorvane {

// A selection inside the image is its own copy: the kernel holds aside the
// rows its windows still need. Otherwise the copy, with the outside colour
// where the selection reaches past the image, is only read: the means go
// straight into the image pixels the write-back would cover.
void Mean(std::int32_t n) {
    if (n < 0) throw Error("Mean radius must be 0 or more");
    {
        const InPlaceFrame frame;
        if (!frame.ReachesPastImage()) {
            BoxMeanInPlace(frame.Covered().pixels, n);
            frame.LeaveFullPass();
            return;
        }
    }
    const FilterFrame frame;
    BoxMean(frame.Work(), frame.Covered(), n);
    frame.LeaveFullPass();
}

}  // namespace quorvane

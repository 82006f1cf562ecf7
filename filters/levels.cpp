#include "filters/levels.h"

#include "app/document.h"
#include "filters/frame.h"
#include "filters/kernels/channel_range.h"
#include "filters/kernels/point_map.h"

namespace quorvane {

// The ranges are those of the whole selection: its pixels inside the image,
// and the OutsideImageColour that a copy holds wherever it reaches past the
// image. The measuring pass leaves the pass state the stretch leaves too.
void OptimizeLevels() { OptimizeLevelsThen(PointMap::Identity()); }

void OptimizeLevelsThen(const PointMap& next) {
    const InPlaceFrame frame;
    ChannelRange range = MeasureChannelRange(frame.Covered().pixels);
    frame.LeaveFullPass();
    if (frame.ReachesPastImage()) range.Widen(BytesOf(OutsideImageColour).data(), 1);
    const PointMap levels = LevelsMap(range);
    if (const std::optional<PointMap> both = Compose(levels, next)) {
        ApplyPointMap(frame.Covered().pixels, *both);
    } else {
        ApplyPointMap(frame.Covered().pixels, levels);
        ApplyPointMap(frame.Covered().pixels, next);
    }
}

}  // namespace quorvane

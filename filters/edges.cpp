#include "filters/edges.h"

#include "app/document.h"
#include "filters/frame.h"
#include "filters/kernels/edge_map.h"
#include "filters/levels.h"

namespace quorvane {

namespace {

// The edge map through the work copy, for a selection that reaches past the
// image or has no interior.
void MapEdgesThroughCopy() {
    FilterFrame frame;
    MapEdges(frame.Work());
    frame.LeaveInnerPass();
    OutlineInBlack(ViewOf(ImageBitmap));
    StretchInterior(frame.Work(), frame.Covered());
}

}  // namespace

// A selection inside the image is its own copy: its luminance, taken before
// the outline, is all the map needs. The pass state the map leaves is
// replaced by that of the levels stretch.
void FindEdges() {
    const BusyCursor busy;
    {
        const InPlaceFrame frame;
        const ImageView covered = frame.Covered().pixels;
        if (frame.ReachesPastImage() || covered.width < 3 || covered.height < 3) {
            MapEdgesThroughCopy();
        } else {
            const LuminancePlane plane(covered);
            OutlineInBlack(ViewOf(ImageBitmap));
            StretchEdges(plane, covered);
        }
    }
    OptimizeLevelsThen(LogarithmMap(0));
}

}  // namespace quorvane

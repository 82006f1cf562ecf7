#include "filters/edges.h"

#include "app/document.h"
#include "filters/frame.h"
#include "filters/kernels/edge_map.h"
#include "filters/levels.h"
#include "filters/point.h"

namespace quorvane {

void FindEdges() {
    const BusyCursor busy;
    {
        FilterFrame frame;
        MapEdges(frame.Work());
        frame.LeaveInnerPass();
        OutlineInBlack(ViewOf(ImageBitmap));
        StretchInterior(frame.Work(), frame.Covered());
    }
    OptimizeLevels();
    LogarithmChannels(0);
}

}  // namespace quorvane

#include "filters/edges.h"

#include "app/document.h"
#include "filters/frame.h"
#include "filters/kernels/edge_map.h"
#include "filters/levels.h"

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
    OptimizeLevelsThen(LogarithmMap(0));
}

}  // namespace quorvane

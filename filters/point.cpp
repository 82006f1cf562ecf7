/*
 * Each point filter builds its PointMap and hands it to MapSelection. The map is built as the
 * argument, before the in-place frame opens, and the full pass is recorded only after every
 * covered pixel is mapped.
 */
#include "filters/point.h"

#include "filters/frame.h"

namespace quorvane {

void MapSelection(const PointMap& map) {
    const InPlaceFrame frame;
    ApplyPointMap(frame.Covered().pixels, map);
    frame.LeaveFullPass();
}

void AdjustChannels(std::int32_t dR, std::int32_t dG, std::int32_t dB) { MapSelection(OffsetMap(dR, dG, dB)); }
void BlackAndWhite() { MapSelection(BlackAndWhiteMap()); }
void Grayscale() { MapSelection(GrayscaleMap()); }
void InvertChannels(ChannelSelector selector) { MapSelection(InvertMap(selector)); }
void LogarithmChannels(ChannelSelector selector) { MapSelection(LogarithmMap(selector)); }
void AdjustContrast(bool decrease) { MapSelection(ContrastMap(decrease)); }
void SwapChannels() { MapSelection(SwapMap()); }

}  // namespace quorvane

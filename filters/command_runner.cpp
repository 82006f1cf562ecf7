// Running a row's steps: each step calls its primitive; point steps in a
// row are composed into one map and run as one pass.
#include <optional>

#include "filters/command_table.h"
#include "filters/edges.h"
#include "filters/geometry.h"
#include "filters/kernels/work_progress.h"
#include "filters/levels.h"
#include "filters/mean.h"
#include "filters/noise.h"
#include "filters/point.h"
#include "filters/sharpness.h"

namespace quorvane {

namespace {

// The point map of a step whose primitive is a point filter.
std::optional<PointMap> PointMapOf(const Step& step) {
    const auto& [a, b, c] = step.arguments;
    switch (step.primitive) {
        case Primitive::AdjustChannels: return OffsetMap(a, b, c);
        case Primitive::BlackAndWhite: return BlackAndWhiteMap();
        case Primitive::Grayscale: return GrayscaleMap();
        case Primitive::InvertChannels: return InvertMap(static_cast<ChannelSelector>(a));
        case Primitive::LogarithmChannels: return LogarithmMap(static_cast<ChannelSelector>(a));
        case Primitive::AdjustContrast: return ContrastMap(a != 0);
        case Primitive::SwapChannels: return SwapMap();
        default: return std::nullopt;
    }
}

}  // namespace

void RunStep(const Step& step) {
    if (const std::optional<PointMap> map = PointMapOf(step)) {
        MapSelection(*map);
        return;
    }
    const std::int32_t a = step.arguments[0];
    switch (step.primitive) {
        case Primitive::OptimizeLevels: OptimizeLevels(); break;
        case Primitive::Mean: Mean(a); break;
        case Primitive::AddNoise: AddNoise(a); break;
        case Primitive::FindEdges: FindEdges(); break;
        case Primitive::AdjustSharpness: AdjustSharpness(a != 0); break;
        case Primitive::MirrorImage: MirrorImage(a); break;
        case Primitive::ReflectImage: ReflectImage(a); break;
        case Primitive::RotateImage: RotateImage(a); break;
        case Primitive::CropImage: CropImage(); break;
        default: break;  // the point filters, run above
    }
}

// Point steps wait in `pending`, composed into one map, until a step that
// is not one of them, or a map that cannot join, runs them. Each step is an
// equal part of the run's progress; a composed map's pass counts in the part
// of the step that runs it.
void RunSteps(const std::vector<Step>& steps) {
    const int count = static_cast<int>(steps.size());
    std::optional<PointMap> pending;
    for (int index = 0; index < count; ++index) {
        const Step& step = steps[static_cast<std::size_t>(index)];
        const ProgressPart part(index, count);
        std::optional<PointMap> map = PointMapOf(step);
        std::optional<PointMap> composed = map && pending ? Compose(*pending, *map) : std::nullopt;
        if (composed) {
            pending = std::move(composed);
        } else {
            if (pending) MapSelection(*pending);
            pending = std::move(map);
            if (!pending) RunStep(step);
        }
        if (pending && index == count - 1) MapSelection(*pending);
    }
}

}  // namespace quorvane

#include "filters/noise.h"

#include <chrono>

#include "filters/frame.h"
#include "filters/kernels/noise_draws.h"
#include "platform/error.h"

namespace quorvane {

std::uint32_t RandomSeed = 0;

namespace {

MillisecondClock NoiseClock = MillisecondsSinceMidnightUtc;

}  // namespace

std::uint32_t Random(std::uint32_t range) { return Draw(RandomSeed, range); }

std::uint32_t MillisecondsSinceMidnightUtc() {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto milliseconds = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    return static_cast<std::uint32_t>(milliseconds % (24 * 60 * 60 * 1000));
}

void SetNoiseClock(MillisecondClock clock) { NoiseClock = clock != nullptr ? clock : MillisecondsSinceMidnightUtc; }

// The draws of pixels beyond the image's edges are skipped, as their results
// would be dropped by the write-back; the seed ends where the draws of the
// whole selection leave it.
void AddNoise(std::int32_t n) {
    if (n < 0) throw Error("Noise amplitude must be 0 or more");
    const BusyCursor busy;
    RandomSeed = NoiseClock();
    const InPlaceFrame frame;
    const std::uint64_t width = static_cast<std::uint64_t>(frame.Width());
    const std::uint64_t height = static_cast<std::uint64_t>(frame.Height());
    ScatterNoise(frame.Covered(), width, RandomSeed, static_cast<std::uint32_t>(n));
    frame.LeaveFullPass();
    RandomSeed = SeedAfterDraws(RandomSeed, 3 * width * height);
}

}  // namespace quorvane

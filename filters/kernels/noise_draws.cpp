/*
 * Adds noise to each channel with draws numbered by the pixel's position in the selection, so row
 * blocks on any core give the same result as one sequential pass. SeedAfterDraws jumps the
 * generator ahead by composing its step with itself, and ScatterNoise starts each row at that
 * seed.
 */
#include "filters/kernels/noise_draws.h"

#include <algorithm>

#include "filters/kernels/row_pool.h"

namespace quorvane {

namespace {

// The generator's step s -> multiplier * s + increment, composed with itself:
// lets each run of pixels start where the sequential draws would be.
struct SeedStep {
    std::uint32_t multiplier;
    std::uint32_t increment;

    std::uint32_t operator()(std::uint32_t seed) const { return multiplier * seed + increment; }
    // This step followed by `next`.
    SeedStep Then(const SeedStep& next) const {
        // next(this(s)) = nm * (m * s + i) + ni, with every product wrapping modulo 2^32.
        return {next.multiplier * multiplier, next.multiplier * increment + next.increment};
    }
};

std::uint8_t Noisy(std::uint8_t value, std::uint32_t& seed, std::uint32_t range) {
    const std::uint32_t r = Draw(seed, range);
    // With value 10, range 20 and r 3 this gives -4, which is clamped to 0.
    const std::int64_t moved = std::int64_t{value} + 2 * std::int64_t{r} - std::int64_t{range};
    return static_cast<std::uint8_t>(std::clamp<std::int64_t>(moved, 0, 255));
}

}  // namespace

std::uint32_t SeedAfterDraws(std::uint32_t seed, std::uint64_t draws) {
    // The identity step, so zero draws return the seed unchanged.
    SeedStep result{1, 0};
    SeedStep power{134775813u, 1};
    // Squaring by bits: 5 draws (binary 101) compose the step's first and fourth powers, in a
    // number of steps that grows with the bit count.
    for (; draws != 0; draws >>= 1) {
        if (draws & 1) result = result.Then(power);
        power = power.Then(power);
    }
    return result(seed);
}

void ScatterNoise(const PlacedView& pixels, std::uint64_t selectionWidth, std::uint32_t seed, std::uint32_t n) {
    const ImageView view = pixels.pixels;
    if (view.Empty()) return;
    ForRowBlocks(view.height, view.width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const std::uint64_t row = static_cast<std::uint64_t>(pixels.top + y);
            const std::uint64_t column = static_cast<std::uint64_t>(pixels.left);
            // Each pixel uses three draws, and pixels are numbered row by row across the whole
            // selection width.
            std::uint32_t draws = SeedAfterDraws(seed, 3 * (row * selectionWidth + column));
            std::uint8_t* pixel = view.Row(y);
            for (std::uint8_t* const end = pixel + std::size_t{3} * static_cast<std::size_t>(view.width); pixel != end;
                 pixel += 3) {
                // Red is drawn first, then green, then blue.
                pixel[2] = Noisy(pixel[2], draws, n);
                pixel[1] = Noisy(pixel[1], draws, n);
                pixel[0] = Noisy(pixel[0], draws, n);
            }
        }
    });
}

}  // namespace quorvane

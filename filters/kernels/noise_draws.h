// The noise filter's random draws.
//
// The generator steps a 32-bit seed by seed := seed * 134775813 + 1 (modulo
// 2^32); a draw in 0..range - 1 steps the seed and takes the upper 32 bits
// of the 64-bit product seed * range.
#pragma once

#include <cstdint>

#include "filters/kernels/image_view.h"

namespace quorvane {

inline std::uint32_t Draw(std::uint32_t& seed, std::uint32_t range) {
    seed = seed * 134775813u + 1u;
    return static_cast<std::uint32_t>((std::uint64_t{seed} * range) >> 32);
}

// The seed after `draws` draws from `seed`.
std::uint32_t SeedAfterDraws(std::uint32_t seed, std::uint64_t draws);

// Moves every channel of `pixels` by 2r - n, r drawn in 0..n - 1 and the
// result clamped to 0..255. The draws are numbered as a pass over the whole
// selection would make them, three per pixel (red, green, blue), pixels left
// to right and rows top to bottom, from `seed`: `pixels` is the part of a
// selection `selectionWidth` pixels wide placed at (left, top) in it, and
// the draws of the selection's other pixels are skipped.
void ScatterNoise(const PlacedView& pixels, std::uint64_t selectionWidth, std::uint32_t seed, std::uint32_t n);

}  // namespace quorvane

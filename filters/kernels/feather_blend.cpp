/*
 * Blends a picture toward a colour, weighting each pixel by its elliptic distance from the centre.
 * The column terms are computed once, each row adds its own row term, and row blocks run in
 * parallel. Pixels outside the ellipse take the colour outright; pixels inside mix with it.
 */
#include "filters/kernels/feather_blend.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

#include "filters/kernels/row_pool.h"
#include "platform/error.h"

namespace quorvane {

namespace {

// (offset from the centre)^2 / semiAxis^2, in extended precision.
long double AxisTerm(std::int64_t position, std::int64_t semiAxis) {
    // At position 0 with semi-axis 5 the term is 25 / 25 = 1, so corners lie outside the ellipse.
    const std::int64_t offset = position - semiAxis;
    return static_cast<long double>(offset * offset) / static_cast<long double>(semiAxis * semiAxis);
}

std::uint8_t Blend(std::uint8_t value, std::uint8_t colour, long double weightOfColour, long double weightOfValue) {
    // Both weights lie in 0..1, so the sum is non-negative and the conversion truncates it down.
    return static_cast<std::uint8_t>(static_cast<std::int32_t>(colour * weightOfColour + value * weightOfValue));
}

}  // namespace

void FeatherBlend(ImageView work, TColor colour) {
    const int width = work.width;
    const int height = work.height;
    if (work.Empty()) return;
    const std::int64_t a = width / 2;
    const std::int64_t b = height / 2;
    // The first pixel's distance would be 0 / 0.
    if (a == 0 || b == 0) throw Error("Invalid floating point operation");
    const PixelBytes target = BytesOf(colour);
    std::vector<long double> columnTerm(static_cast<std::size_t>(width));
    for (int x = 0; x < width; ++x) columnTerm[x] = AxisTerm(x, a);
    ForRowBlocks(height, width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) {
            const long double rowTerm = AxisTerm(y, b);
            std::uint8_t* pixel = work.Row(y);
            for (int x = 0; x < width; ++x, pixel += 3) {
                // At the centre d is 0 and t is 1, so the pixel stays unchanged.
                const double d = static_cast<double>(std::sqrt(columnTerm[x] + rowTerm));
                if (d > 1) {
                    std::memcpy(pixel, target.data(), 3);
                    continue;
                }
                const double t = static_cast<double>(1.0L - d);
                // The colour's weight works out as d; with d = 0.25, k = 200 and v = 100 the
                // channel becomes 50 + 75 = 125.
                const long double weightOfColour = 1.0L - t;
                const long double weightOfValue = t;
                for (int c = 0; c < 3; ++c) pixel[c] = Blend(pixel[c], target[c], weightOfColour, weightOfValue);
            }
        }
    });
}

}  // namespace quorvane

#include "filters/kernels/mirror_rows.h"

#include <algorithm>
#include <cstring>

#include "filters/kernels/four_pixels.h"
#include "filters/kernels/row_pool.h"

namespace quorvane {

namespace {

void ReverseRow(std::uint8_t* row, int width) {
    std::uint8_t* left = row;
    std::uint8_t* right = row + 3 * static_cast<std::size_t>(width);  // just past the last unmoved pixel
    for (; right - left >= 24; left += 12, right -= 12) {
        const FourPixels leftFour = LoadFour(left);
        StoreFour(left, Reversed(LoadFour(right - 12)));
        StoreFour(right - 12, Reversed(leftFour));
    }
    for (right -= 3; left < right; left += 3, right -= 3) {
        std::uint8_t pixel[3];
        std::memcpy(pixel, left, 3);
        std::memcpy(left, right, 3);
        std::memcpy(right, pixel, 3);
    }
}

// Each byte of the result is (a + b) div 2 of the bytes in that place.
template <typename Word>
Word HalfSums(Word a, Word b) {
    constexpr Word LowBits = static_cast<Word>(0x0101010101010101);
    return (a & b) + (((a ^ b) & ~LowBits) >> 1);
}

void ReflectRow(std::uint8_t* row, int width) {
    std::uint8_t* left = row;
    std::uint8_t* right = row + 3 * static_cast<std::size_t>(width);  // just past the last unvisited pixel
    for (; right - left >= 24; left += 12, right -= 12) {
        const FourPixels leftFour = LoadFour(left);
        const FourPixels partners = Reversed(LoadFour(right - 12));
        const FourPixels means{HalfSums(leftFour.low, partners.low), HalfSums(leftFour.high, partners.high)};
        StoreFour(left, means);
        StoreFour(right - 12, Reversed(means));
    }
    for (right -= 3; left < right; left += 3, right -= 3)
        for (int c = 0; c < 3; ++c) left[c] = right[c] = static_cast<std::uint8_t>((left[c] + right[c]) >> 1);
}

void ReflectRows(std::uint8_t* top, std::uint8_t* bottom, std::size_t bytes) {
    std::size_t i = 0;
    for (; i + 8 <= bytes; i += 8) {
        std::uint64_t a;
        std::uint64_t b;
        std::memcpy(&a, top + i, 8);
        std::memcpy(&b, bottom + i, 8);
        const std::uint64_t means = HalfSums(a, b);
        std::memcpy(top + i, &means, 8);
        std::memcpy(bottom + i, &means, 8);
    }
    for (; i < bytes; ++i) top[i] = bottom[i] = static_cast<std::uint8_t>((top[i] + bottom[i]) >> 1);
}

// Exchanges two rows through a spare block that stays in the first-level cache.
void SwapRows(std::uint8_t* top, std::uint8_t* bottom, std::size_t bytes) {
    std::uint8_t spare[4096];
    for (std::size_t done = 0; done < bytes; done += sizeof spare) {
        const std::size_t count = std::min(sizeof spare, bytes - done);
        std::memcpy(spare, top + done, count);
        std::memcpy(top + done, bottom + done, count);
        std::memcpy(bottom + done, spare, count);
    }
}

// Runs RowKernel(row, width) on every row of `image`, row blocks on every core.
template <void (*RowKernel)(std::uint8_t*, int)>
void OnEveryRow(ImageView image) {
    if (image.Empty()) return;
    ForRowBlocks(image.height, image.width, [image](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) RowKernel(image.Row(y), image.width);
    });
}

// Runs PairKernel(top, bottom, bytes) on every row of the upper half of
// `image` and its partner in the lower half; the middle row of an odd
// height stays.
template <void (*PairKernel)(std::uint8_t*, std::uint8_t*, std::size_t)>
void OnEveryRowPair(ImageView image) {
    if (image.Empty()) return;
    const std::size_t bytes = std::size_t{3} * static_cast<std::size_t>(image.width);
    ForRowBlocks(image.height / 2, image.width, [image, bytes](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) PairKernel(image.Row(y), image.Row(image.height - 1 - y), bytes);
    });
}

}  // namespace

void MirrorLeftRight(ImageView image) { OnEveryRow<ReverseRow>(image); }
void MirrorTopBottom(ImageView image) { OnEveryRowPair<SwapRows>(image); }
void ReflectLeftRight(ImageView image) { OnEveryRow<ReflectRow>(image); }
void ReflectTopBottom(ImageView image) { OnEveryRowPair<ReflectRows>(image); }

}  // namespace quorvane

#include "filters/kernels/mirror_rows.h"

#include <algorithm>
#include <cstring>

#include "filters/kernels/four_pixels.h"
#include "filters/kernels/row_pool.h"

namespace quorvane {

namespace {

// Runs rowStep(row) over every row of `image`, row blocks on every core.
template <typename RowStep>
void ForEachRow(ImageView image, const RowStep& rowStep) {
    if (image.Empty()) return;
    ForRowBlocks(image.height, image.width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) rowStep(image.Row(y));
    });
}

// Runs pairStep(top, bottom) over every row of the upper half of `image` and
// its partner in the lower half; the middle row of an odd height stays.
template <typename PairStep>
void ForEachRowPair(ImageView image, const PairStep& pairStep) {
    if (image.Empty()) return;
    ForRowBlocks(image.height / 2, image.width, [&](int firstRow, int endRow) {
        for (int y = firstRow; y < endRow; ++y) pairStep(image.Row(y), image.Row(image.height - 1 - y));
    });
}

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

}  // namespace

void MirrorLeftRight(ImageView image) {
    const int width = image.width;
    ForEachRow(image, [width](std::uint8_t* row) { ReverseRow(row, width); });
}

void MirrorTopBottom(ImageView image) {
    const std::size_t bytes = std::size_t{3} * static_cast<std::size_t>(image.width);
    ForEachRowPair(image, [bytes](std::uint8_t* top, std::uint8_t* bottom) { SwapRows(top, bottom, bytes); });
}

void ReflectLeftRight(ImageView image) {
    const int width = image.width;
    ForEachRow(image, [width](std::uint8_t* row) { ReflectRow(row, width); });
}

void ReflectTopBottom(ImageView image) {
    const std::size_t bytes = std::size_t{3} * static_cast<std::size_t>(image.width);
    ForEachRowPair(image, [bytes](std::uint8_t* top, std::uint8_t* bottom) { ReflectRows(top, bottom, bytes); });
}

}  // namespace quorvane

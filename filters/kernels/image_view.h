// Views of pixels: what a kernel works on. A view is a pointer to its first
// row, the distance between rows and its size; it owns nothing and reaches
// no picture but the one it was taken from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/bitmap.h"

namespace quorvane {

// Width x height pixels of three bytes (blue, green, red), row y starting
// at Row(y). Byte is std::uint8_t for a view that may be written, const
// std::uint8_t for one that is only read.
template <typename Byte>
struct BasicImageView {
    Byte* first = nullptr;
    std::ptrdiff_t stride = 0;
    int width = 0;
    int height = 0;

    bool Empty() const { return width <= 0 || height <= 0; }
    Byte* Row(int y) const { return first + stride * y; }
    Byte* Pixel(int x, int y) const { return Row(y) + std::ptrdiff_t{3} * x; }
    // The width x height pixels from (x, y) on.
    BasicImageView Part(int x, int y, int partWidth, int partHeight) const {
        return {partWidth > 0 && partHeight > 0 ? Pixel(x, y) : nullptr, stride, partWidth, partHeight};
    }

    // A writable view is also a view to read.
    operator BasicImageView<const std::uint8_t>() const requires(!std::is_const_v<Byte>) {
        return {first, stride, width, height};
    }
};

using ImageView = BasicImageView<std::uint8_t>;
using ConstImageView = BasicImageView<const std::uint8_t>;

// Part of a picture seen through `pixels`, whose top-left pixel stands at
// (left, top) of a larger picture: the pixels of an image a selection
// covers, placed in the selection's coordinates.
struct PlacedView {
    ImageView pixels;
    int left = 0;
    int top = 0;
};

// The whole of `bitmap`. Taking the view gives the bitmap its pixel storage,
// so kernels on other threads only ever read and write through the view.
inline ImageView ViewOf(Bitmap& bitmap) {
    return {bitmap.Empty() ? nullptr : bitmap.Bits(), static_cast<std::ptrdiff_t>(bitmap.Stride()), bitmap.Width(),
            bitmap.Height()};
}

inline ConstImageView ViewOf(const Bitmap& bitmap) {
    return {bitmap.Bits(), static_cast<std::ptrdiff_t>(bitmap.Stride()), bitmap.Width(), bitmap.Height()};
}

}  // namespace quorvane

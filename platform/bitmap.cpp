/*
 * Holds a pixel grid in rows of Stride bytes, each pixel stored blue first, since Pixel takes red
 * from byte 2. SetSize checks the size, keeps the storage when nothing changes and reallocates
 * otherwise. The writable Bits and ScanLine ensure storage before use; the const readers use it as
 * it stands. Draw and StretchDraw clip the source to this bitmap's bounds, and Assign and
 * SamePixels copy and compare whole contents.
 */
#include "platform/bitmap.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/error.h"

namespace quorvane {

void Bitmap::CheckSize(std::int64_t width, std::int64_t height) {
    if (width < 0 || height < 0)
        throw Error("Invalid image size " + std::to_string(width) + " x " + std::to_string(height));
    // The product is tested by division so that it cannot overflow; a width of 0 skips the test,
    // as any height is then zero pixels.
    if (width > 0 && height > MaxPixels / width)
        throw Error("Image too large: " + std::to_string(width) + " x " + std::to_string(height) + " pixels");
}

void Bitmap::SetSize(int width, int height) {
    CheckSize(width, height);
    // The same size with storage already present keeps the current pixels.
    if (width == width_ && height == height_ && HasPixels()) return;
    storage_.Release();
    width_ = width;
    height_ = height;
    EnsureStorage();
}

void Bitmap::EnsureStorage() {
    if (!HasPixels() && !Empty()) storage_ = PixelStorage(ByteSize());
}

std::uint8_t* Bitmap::Bits() {
    EnsureStorage();
    return storage_.Data();
}

std::uint8_t* Bitmap::ScanLine(int y) { return Bits() + Stride() * static_cast<std::size_t>(y); }

// This overload never allocates; only the writable one ensures storage.
const std::uint8_t* Bitmap::ScanLine(int y) const { return storage_.Data() + Stride() * static_cast<std::size_t>(y); }

TColor Bitmap::Pixel(int x, int y) const {
    const std::uint8_t* p = ScanLine(y) + x * BytesPerPixel;
    return RGB(p[2], p[1], p[0]);
}

void Bitmap::SetPixel(int x, int y, TColor colour) {
    const PixelBytes pixel = BytesOf(colour);
    std::memcpy(ScanLine(y) + x * BytesPerPixel, pixel.data(), BytesPerPixel);
}

void Bitmap::Fill(TColor colour) {
    if (Empty()) return;
    const PixelBytes pixel = BytesOf(colour);
    std::uint8_t* first = ScanLine(0);
    for (int x = 0; x < width_; ++x) std::memcpy(first + x * BytesPerPixel, pixel.data(), BytesPerPixel);
    // The first row is filled pixel by pixel, then copied whole, Stride bytes at a time, into
    // every later row.
    for (int y = 1; y < height_; ++y) std::memcpy(ScanLine(y), first, Stride());
}

void Bitmap::Draw(const Bitmap& source, int x, int y) {
    if (source.Empty() || Empty() || !source.HasPixels()) return;
    const std::int64_t left = std::max<std::int64_t>(x, 0);
    const std::int64_t top = std::max<std::int64_t>(y, 0);
    // Clipping example: a source 10 wide drawn at x = -4 into a bitmap 8 wide gives left 0 and
    // right 6, so 6 pixels are copied from source column 4.
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + source.width_, width_);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + source.height_, height_);
    if (left >= right || top >= bottom) return;
    // An exact overlay copies all ByteSize bytes at once instead of row by row.
    if (x == 0 && y == 0 && source.width_ == width_ && source.height_ == height_) {
        std::memcpy(Bits(), source.Bits(), ByteSize());
        return;
    }
    const std::size_t bytes = static_cast<std::size_t>(right - left) * BytesPerPixel;
    for (std::int64_t row = top; row < bottom; ++row) {
        const std::uint8_t* from = source.ScanLine(static_cast<int>(row - y)) + (left - x) * BytesPerPixel;
        std::memcpy(ScanLine(static_cast<int>(row)) + left * BytesPerPixel, from, bytes);
    }
}

void Bitmap::StretchDraw(const Bitmap& source, int x, int y, int width, int height) {
    if (source.Empty() || Empty() || width <= 0 || height <= 0 || !source.HasPixels()) return;
    const int left = std::max(x, 0);
    const int top = std::max(y, 0);
    const std::int64_t right = std::min<std::int64_t>(std::int64_t{x} + width, width_);
    const std::int64_t bottom = std::min<std::int64_t>(std::int64_t{y} + height, height_);
    for (std::int64_t row = top; row < bottom; ++row) {
        // Nearest row by scaling: a source 4 high stretched to 8 maps rows 0 and 1 to 0, and rows
        // 2 and 3 to 1. The 64-bit product keeps large sizes from overflowing.
        const int sourceRow = static_cast<int>((row - y) * source.height_ / height);
        const std::uint8_t* from = source.ScanLine(sourceRow);
        std::uint8_t* to = ScanLine(static_cast<int>(row));
        for (std::int64_t column = left; column < right; ++column) {
            const std::int64_t sourceColumn = (column - x) * source.width_ / width;
            std::memcpy(to + column * BytesPerPixel, from + sourceColumn * BytesPerPixel, 3);
        }
    }
}

void Bitmap::Assign(const Bitmap& source) {
    if (this == &source) return;
    SetSize(source.width_, source.height_);
    // A source without storage gives a bitmap of zero bytes of its size.
    if (!Empty()) {
        if (source.HasPixels())
            std::memcpy(Bits(), source.Bits(), ByteSize());
        else
            std::memset(Bits(), 0, ByteSize());
    }
}

bool Bitmap::SamePixels(const Bitmap& other) const {
    if (width_ != other.width_ || height_ != other.height_) return false;
    // Only the pixel bytes of each row are compared, so any padding up to Stride is ignored.
    const std::size_t bytes = static_cast<std::size_t>(width_) * BytesPerPixel;
    for (int y = 0; y < height_; ++y)
        if (std::memcmp(ScanLine(y), other.ScanLine(y), bytes) != 0) return false;
    return true;
}

}  // namespace quorvane

/*
 * Moves pictures between Bitmap's 24-bit blue-green-red rows and QImage. WrapBitmap shares pixels
 * by declaring Format_BGR888 over the bitmap's own stride. DrawBitmapInto widens rows into opaque
 * 32-bit pixels. BitmapFromImage goes the other way through a BGR888 copy.
 */
#include "platform/qt/image_conversion.h"

#include <algorithm>
#include <bit>
#include <cstring>

// The four-byte read in DrawBitmapInto takes the first byte as the lowest, which holds only on
// little-endian machines.
static_assert(std::endian::native == std::endian::little, "pixels are read as little-endian words");

namespace quorvane {

QImage WrapBitmap(const Bitmap& bitmap) {
    if (bitmap.Empty() || !bitmap.HasPixels()) return {};
    return QImage(bitmap.Bits(), bitmap.Width(), bitmap.Height(), static_cast<qsizetype>(bitmap.Stride()),
                  QImage::Format_BGR888);
}

void DrawBitmapInto(const Bitmap& bitmap, QImage& target, QPoint origin) {
    if (bitmap.Empty() || !bitmap.HasPixels() || origin.x() < 0 || origin.y() < 0) return;
    // The extent is whichever is smaller, what remains of the bitmap past origin or the target's
    // size; an origin past the bitmap gives a negative extent and no rows.
    const int width = std::min(bitmap.Width() - origin.x(), target.width());
    const int height = std::min(bitmap.Height() - origin.y(), target.height());
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* from = bitmap.ScanLine(origin.y() + y) + std::size_t{Bitmap::BytesPerPixel} * origin.x();
        auto* to = reinterpret_cast<QRgb*>(target.scanLine(y));
        // Blue, green, red in memory are 0x..RRGGBB read as one little-endian
        // word; the row's last pixel is read by bytes, as no byte may follow it.
        int x = 0;
        // Each word read includes the next pixel's first byte, which the mask drops.
        for (; x < width - 1; ++x, from += Bitmap::BytesPerPixel) {
            std::uint32_t word;
            std::memcpy(&word, from, sizeof word);
            to[x] = 0xff000000u | (word & 0xffffffu);
        }
        if (x < width) to[x] = 0xff000000u | QRgb{from[2]} << 16 | QRgb{from[1]} << 8 | from[0];
    }
}

Bitmap BitmapFromImage(const QImage& image) {
    Bitmap bitmap(image.width(), image.height());
    const QImage converted = image.convertToFormat(QImage::Format_BGR888);
    const std::size_t rowBytes = static_cast<std::size_t>(bitmap.Width()) * Bitmap::BytesPerPixel;
    // Only width * 3 bytes per row are copied, as the two images may pad their rows differently.
    for (int y = 0; y < bitmap.Height(); ++y) std::memcpy(bitmap.ScanLine(y), converted.constScanLine(y), rowBytes);
    return bitmap;
}

}  // namespace quorvane

/*
 * Reads the size and depth of a TWAIN image block from its DIB header and turns the block into a
 * Bitmap, either drawn into another one or handed to a PictureHolder. Each query locks the block
 * afresh. An unreadable header yields a default DibHeader, so the queries return its fields
 * instead of failing. DecodeImage is the one path that throws, for a header it cannot read or for
 * pixel rows that start past the block's end.
 */
#include "sources/multitwain_dib.h"

#include <algorithm>

#include "platform/bmp.h"
#include "platform/error.h"
#include "platform/twain/dib_header.h"

namespace quorvane {
namespace {

DibHeader HeaderOf(BlockHandle image) {
    const BlockLock lock(image);
    return ReadDibHeader(lock.Data(), lock.Size(), DibRules::TwainLayer).value_or(DibHeader{});
}

// The image as a picture with row 0 at the top. Throws Error for an image
// that is not a whole DIB; nothing when the block cannot be locked.
std::optional<Bitmap> DecodeImage(BlockHandle image) {
    const BlockLock lock(image);
    if (!lock) return std::nullopt;
    const std::optional<DibHeader> header = ReadDibHeader(lock.Data(), lock.Size(), DibRules::TwainLayer);
    if (!header) throw Error("The scanned image is not a device-independent bitmap");
    // The pixel rows must start inside the block before DecodeDib is given their offset.
    if (header->PixelRowsAt() > lock.Size()) throw Error("The scanned image is truncated: pixel rows missing");
    return DecodeDib(lock.Data(), lock.Size(), static_cast<std::size_t>(header->PixelRowsAt()));
}

}  // namespace

std::int32_t DIB_Width(BlockHandle image) { return HeaderOf(image).width; }
std::int32_t DIB_Height(BlockHandle image) { return HeaderOf(image).height; }
int DIB_BitCount(BlockHandle image) { return HeaderOf(image).bitCount; }
int DIB_ColorCount(BlockHandle image) { return static_cast<int>(HeaderOf(image).colourEntries); }

void DIB_Draw(Bitmap& target, int x, int y, int width, int height, BlockHandle image, int sourceX, int sourceY) {
    const std::optional<Bitmap> picture = DecodeImage(image);
    if (!picture) return;
    // Clips to the picture, the requested rectangle and the target. For x 10, sourceX 0, width 100
    // and a target 50 wide on a 200-wide picture, left is 0 and right is min(200, 100, 40) = 40,
    // so columns 0 to 39 land at 10 to 49.
    const int left = std::max({0, sourceX, sourceX - x});
    const int top = std::max({0, sourceY, sourceY - y});
    const int right = std::min({picture->Width(), sourceX + width, sourceX - x + target.Width()});
    const int bottom = std::min({picture->Height(), sourceY + height, sourceY - y + target.Height()});
    for (int row = top; row < bottom; ++row)
        for (int column = left; column < right; ++column)
            target.SetPixel(column - sourceX + x, row - sourceY + y, picture->Pixel(column, row));
}

void DIB_CopyToImage(BlockHandle image, PictureHolder& holder) {
    std::optional<Bitmap> picture = DecodeImage(image);
    // A block that cannot be locked gives a blank bitmap of the header's size.
    holder.Picture = picture ? std::move(*picture) : Bitmap(DIB_Width(image), DIB_Height(image));
}

}  // namespace quorvane

/*
 * Runs each transform as a kernel over a view of ImageBitmap, either in place or into a new bitmap
 * of the target size that is then moved into ImageBitmap, and selects the whole image. The crop
 * swaps in WorkBitmap's copy instead, and the BMP writer resizes band by band straight into the
 * file.
 */
#include "filters/geometry.h"

#include <utility>

#include "app/document.h"
#include "filters/frame.h"
#include "filters/kernels/mirror_rows.h"
#include "filters/kernels/nearest_stretch.h"
#include "filters/kernels/quarter_turn.h"
#include "filters/mean.h"
#include "platform/bmp.h"
#include "platform/services.h"

namespace quorvane {

namespace {

// Mirroring and reflection count columns and rows in PixelX and PixelY.
void LeaveColumnAndRowCounts() {
    PixelX = ImageBitmap.Width();
    PixelY = ImageBitmap.Height();
}

}  // namespace

void MirrorImage(std::int32_t direction) {
    const BusyCursor busy;
    (direction == 0 ? MirrorLeftRight : MirrorTopBottom)(ViewOf(ImageBitmap));
    LeaveColumnAndRowCounts();
    SelectAll();
}

void ReflectImage(std::int32_t direction) {
    const BusyCursor busy;
    SelectAll();
    (direction == 0 ? ReflectLeftRight : ReflectTopBottom)(ViewOf(ImageBitmap));
    LeaveColumnAndRowCounts();
}

void RotateImage(std::int32_t direction) {
    const BusyCursor busy;
    // Width and height swap: a W x H image turns into H x W.
    Bitmap turned(ImageBitmap.Height(), ImageBitmap.Width());
    QuarterTurn(ViewOf(ImageBitmap), ViewOf(turned), direction != 0);
    ImageBitmap = std::move(turned);
    SelectAll();
}

void CropImage() {
    CopySelectionToWork();
    // The copy is exactly the new image: take its pixels rather than draw them.
    std::swap(ImageBitmap, WorkBitmap);
    // After the swap WorkBitmap holds the old image, whose pixels are given back here.
    WorkBitmap.ReleasePixels();
    SelectAll();
}

void ResizeImage(std::int32_t width, std::int32_t height) {
    Bitmap scaled(width, height);
    StretchNearest(ViewOf(ImageBitmap), ViewOf(scaled));
    ImageBitmap = std::move(scaled);
    SelectAll();
}

void WriteResizedBmpFile(std::int32_t width, std::int32_t height, const std::string& path) {
    const BusyCursor busy;
    const ConstImageView image = ViewOf(ImageBitmap);
    WriteBmpFile(
        width, height,
        [&](int firstRow, int count, std::uint8_t* rows, std::size_t stride) {
            // Each call fills count rows of the width x height result, starting at firstRow, into
            // the file's buffer, its rows stride bytes apart.
            StretchNearestRows(image, height, firstRow, {rows, static_cast<std::ptrdiff_t>(stride), width, count});
        },
        path);
}

bool PseudoInterpolates(std::int32_t width, std::int32_t height, std::int32_t oldWidth, std::int32_t oldHeight) {
    // A resize from 100 x 100 to 200 x 50 grows in width, so this is true; one shrinking both
    // sides gives false.
    return width > oldWidth || height > oldHeight;
}

void ResizeWithPseudoInterpolation(std::int32_t width, std::int32_t height, std::int32_t oldWidth,
                                   std::int32_t oldHeight, bool pseudoInterpolation) {
    ResizeImage(width, height);
    if (pseudoInterpolation && PseudoInterpolates(width, height, oldWidth, oldHeight)) Mean(1);
}

}  // namespace quorvane

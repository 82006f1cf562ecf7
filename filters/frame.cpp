/*
 * Holds the pass state and the two frames filters run in: FilterFrame rewrites a WorkBitmap copy
 * of the selection, InPlaceFrame the covered pixels of ImageBitmap itself, both located by
 * CoveredPixels.
 */
#include "filters/frame.h"

#include <algorithm>

#include "app/document.h"

namespace quorvane {

std::uint8_t* PixelPtr = nullptr;
std::int32_t PixelX = 0;
std::int32_t PixelY = 0;

namespace {

// The pixels of ImageBitmap that a width x height selection covers, placed
// in selection coordinates.
PlacedView CoveredPixels(std::int64_t width, std::int64_t height) {
    auto clamp = [](std::int64_t value, std::int64_t size) {
        return static_cast<int>(std::clamp<std::int64_t>(value, 0, size));
    };
    // Bounds are worked in 64 bits, then clamped to the selection: Left = -2, width 10 and an
    // image 5 wide give firstColumn 2 and endColumn 7, five columns that are image columns 0 to 4.
    const int firstColumn = clamp(-std::int64_t{Selection.Left}, width);
    const int endColumn = clamp(std::int64_t{ImageBitmap.Width()} - Selection.Left, width);
    const int firstRow = clamp(-std::int64_t{Selection.Top}, height);
    const int endRow = clamp(std::int64_t{ImageBitmap.Height()} - Selection.Top, height);
    const ImageView image = ViewOf(ImageBitmap);
    return {
        image.Part(Selection.Left + firstColumn, Selection.Top + firstRow, endColumn - firstColumn, endRow - firstRow),
        firstColumn, firstRow};
}

}  // namespace

void LeavePass(const PlacedView& walked) {
    const ImageView& pixels = walked.pixels;
    if (pixels.Empty()) return;
    PixelX = walked.left + pixels.width;
    PixelY = walked.top + pixels.height;
    // Adding 3 steps over the last pixel's blue, green and red bytes.
    PixelPtr = pixels.Pixel(pixels.width - 1, pixels.height - 1) + 3;
}

FilterFrame::FilterFrame() {
    try {
        CopySelectionToWork();
    } catch (...) {
        WorkBitmap.ReleasePixels();
        throw;
    }
    work_ = ViewOf(WorkBitmap);
    covered_ = CoveredPixels(work_.width, work_.height);
}

FilterFrame::~FilterFrame() { WorkBitmap.ReleasePixels(); }

void FilterFrame::WriteBack() { WriteWorkToSelection(); }

void FilterFrame::LeaveFullPass() const { LeavePass({work_, 0, 0}); }

void FilterFrame::LeaveInnerPass() const {
    LeaveFullPass();
    // Only a copy at least 3 x 3 has inner pixels; otherwise the full pass's state stands.
    if (work_.width >= 3 && work_.height >= 3) LeavePass({work_.Part(1, 1, work_.width - 2, work_.height - 2), 1, 1});
}

// Sizing WorkBitmap checks the selection's size as the copy does; its fresh
// storage is mapped but never touched, so giving it back costs no faults.
InPlaceFrame::InPlaceFrame() {
    SizeWorkToSelection();
    WorkBitmap.ReleasePixels();
    width_ = WorkBitmap.Width();
    height_ = WorkBitmap.Height();
    covered_ = CoveredPixels(width_, height_);
}

bool InPlaceFrame::ReachesPastImage() const {
    // An empty selection never counts as reaching past the image.
    return width_ > 0 && height_ > 0 && (covered_.pixels.width != width_ || covered_.pixels.height != height_);
}

void InPlaceFrame::LeaveFullPass() const {
    const ImageView& pixels = covered_.pixels;
    // With nothing covered the pointer stays as it was, but the counts still take the selection's
    // size.
    if (!pixels.Empty()) PixelPtr = pixels.Pixel(pixels.width - 1, pixels.height - 1) + 3;
    PixelX = width_;
    PixelY = height_;
}

}  // namespace quorvane

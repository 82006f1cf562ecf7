// The filter frame: the one adapter between the document and the kernels.
//
// A filter works on the Selection of ImageBitmap. Its frame shows the busy
// cursor, copies the selection into WorkBitmap, hands the kernel views of
// the copy and of the image pixels the selection covers, draws the copy back
// at the selection's top-left corner (clipped to the image), releases
// WorkBitmap's pixels and leaves the pass state as the sequential pass over
// the rows top to bottom, pixels left to right, would. Kernels see views
// only (filters/kernels/); the document's pictures are touched here and in
// the primitives that call the kernels.
#pragma once

#include <cstdint>

#include "filters/kernels/image_view.h"
#include "filters/kernels/pixel.h"
#include "platform/services.h"

namespace quorvane {

// The pixel a pass is on: pointer to its blue byte (green and red follow),
// its column and its row.
extern std::uint8_t* PixelPtr;
extern std::int32_t PixelX;
extern std::int32_t PixelY;

// The luminance of the pixel at PixelPtr.
inline std::uint8_t PixelLuminance() { return Luminance(PixelPtr); }

// Leaves the pass state as a pass over every pixel of `walked` ends: one
// row below its last row and one column right of its last column, counted
// in the coordinates it is placed in, and the pointer just past its last
// pixel. An empty view leaves the state as it is.
void LeavePass(const PlacedView& walked);

// Busy cursor and the copy of the selection in WorkBitmap while alive;
// WorkBitmap's pixels are released, then the cursor restored, when it ends,
// also when the filter throws.
class FilterFrame {
public:
    FilterFrame();
    ~FilterFrame();
    FilterFrame(const FilterFrame&) = delete;
    FilterFrame& operator=(const FilterFrame&) = delete;

    // The copy: W x H, work pixel (x, y) being image pixel (Left + x, Top + y).
    ImageView Work() const { return work_; }
    // The pixels of ImageBitmap the selection covers, placed in work coordinates.
    const PlacedView& Covered() const { return covered_; }

    // Draws the copy back over the selection.
    void WriteBack();
    // The pass state of a pass over the whole copy.
    void LeaveFullPass() const;
    // The pass state of a pass over the whole copy followed by one over its
    // inner pixels (those with all eight neighbours in it), when it has any.
    void LeaveInnerPass() const;

private:
    BusyCursor busy_;
    ImageView work_;
    PlacedView covered_;
};

// The frame of a filter whose every output pixel depends only on the same
// input pixel and its place in the selection. Such a filter gives the same
// image whether it rewrites a copy that is drawn back or the covered pixels
// of ImageBitmap themselves (the copy's pixels outside the image are dropped
// by the write-back), so it skips the copy and works in place. WorkBitmap
// ends as the copying frame leaves it: the selection's size, no pixels.
class InPlaceFrame {
public:
    InPlaceFrame();
    InPlaceFrame(const InPlaceFrame&) = delete;
    InPlaceFrame& operator=(const InPlaceFrame&) = delete;

    // The selection's size.
    int Width() const { return width_; }
    int Height() const { return height_; }
    // The pixels of ImageBitmap the selection covers, placed in selection coordinates.
    const PlacedView& Covered() const { return covered_; }
    // Whether some pixels of the selection lie outside the image (a copy
    // would hold OutsideImageColour there).
    bool ReachesPastImage() const;
    // The pass state of a pass over the whole selection, the pointer just
    // past the last covered pixel.
    void LeaveFullPass() const;

private:
    BusyCursor busy_;
    int width_;
    int height_;
    PlacedView covered_;
};

}  // namespace quorvane

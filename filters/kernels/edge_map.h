// The edge finder's pixel work.
#pragma once

#include "filters/kernels/image_view.h"
#include "filters/kernels/luminance_plane.h"

namespace quorvane {

// Each inner pixel of `work` (all eight neighbours inside it) becomes gray
// with the mean absolute luminance difference to its eight neighbours, as
// they were before the pass, div 8. The one-pixel ring keeps its pixels.
void MapEdges(ImageView work);

// MapEdges and StretchInterior at once, for a picture that is its own work
// copy: each pixel of `image` (at least 3 x 3 pixels) becomes gray with the
// edge value of the inner pixel StretchInterior takes for it, measured on
// `plane`, the luminance of `image` before anything was written to it.
void StretchEdges(const LuminancePlane& plane, ImageView image);

// A black one-pixel outline along the outermost pixels of `image`.
void OutlineInBlack(ImageView image);

// Enlarges the interior of `work`, columns 1..W - 2 and rows 1..H - 2, over
// the whole W x H by pixel replication, writing the part that `covered`
// holds (placed in work coordinates): offset i of n takes interior offset
// i * (n - 2) div n. Writes nothing when `work` has no interior.
void StretchInterior(ConstImageView work, const PlacedView& covered);

}  // namespace quorvane

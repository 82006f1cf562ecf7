// Mirroring and reflection in place: every pixel and its mirror partner,
// (W - 1 - x, y) left-right or (x, H - 1 - y) top-bottom, are exchanged
// (mirror) or both become their channel-wise mean rounded down (reflection).
#pragma once

#include "filters/kernels/image_view.h"

namespace quorvane {

void MirrorLeftRight(ImageView image);
void MirrorTopBottom(ImageView image);
void ReflectLeftRight(ImageView image);
void ReflectTopBottom(ImageView image);

}  // namespace quorvane

// The statistics of the whole image: channel ranges and average luminance.
#pragma once

#include <string>

#include "filters/kernels/image_statistics.h"

namespace quorvane {

// Measures every pixel of ImageBitmap, whatever the selection, under the
// busy cursor (MeasureStatistics). An image without pixels throws
// Error("Invalid floating point operation"), the average being 0 / 0.
ImageStatistics MeasureImage();

// The report: file name, dimensions, whether optimized, the channel ranges
// and the average luminance, lines joined by "\r\n".
std::string StatisticsText(const ImageStatistics& statistics, const std::string& fileName);

// Measures the image and shows the report in an information box. Changes
// nothing: no undo snapshot, no repaint.
void Statistics();

}  // namespace quorvane

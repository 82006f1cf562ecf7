/*
 * Measures the whole image into an ImageStatistics and turns it into a text report shown in a
 * message box. MeasureImage reads ImageBitmap directly, with no filter frame, and records the pass
 * itself.
 */
#include "filters/statistics.h"

#include "app/document.h"
#include "filters/frame.h"
#include "platform/services.h"

namespace quorvane {

ImageStatistics MeasureImage() {
    const BusyCursor busy;
    const ImageView image = ViewOf(ImageBitmap);
    const ImageStatistics statistics = MeasureStatistics(image);
    // The pass is recorded for the whole image view at 0, 0, since no selection frame was used.
    LeavePass({image, 0, 0});
    return statistics;
}

std::string StatisticsText(const ImageStatistics& statistics, const std::string& fileName) {
    // Lines end in CRLF; empty lines separate the file and size, the optimized flag, the three
    // ranges and the luminance.
    const std::string crlf = "\r\n";
    auto range = [&](const char* name, int c) {
        return std::string(name) + ": " + std::to_string(statistics.minimum[c]) + " to " +
               std::to_string(statistics.maximum[c]);
    };
    return "File: " + fileName + crlf + "Dimensions: " + std::to_string(statistics.width) + " X " +
           std::to_string(statistics.height) + crlf + crlf + "Optimized: " + (statistics.Optimized() ? "yes" : "no") +
           crlf + crlf + range("R", 0) + crlf + range("G", 1) + crlf + range("B", 2) + crlf + crlf +
           "Average luminance: " + std::to_string(statistics.averageLuminance) + " %";
}

void Statistics() {
    const ImageStatistics statistics = MeasureImage();
    TheServices().messages->ShowMessage(StatisticsText(statistics, CurrentFileName));
}

}  // namespace quorvane

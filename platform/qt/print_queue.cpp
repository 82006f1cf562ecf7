/*
 * Asks CUPS directly about a named queue: its default "printer-resolution", turned into dots per
 * inch when it is given per centimetre, and whether the print system's last request on this thread
 * failed. Both calls use the default CUPS connection.
 */
#include "platform/qt/print_queue.h"

#include <cups/cups.h>

#include <cmath>

#include "platform/error.h"

namespace quorvane {

std::optional<int> QueueResolution(const QString& queue) {
    const QByteArray name = queue.toLocal8Bit();
    cups_dest_t* destination = cupsGetNamedDest(CUPS_HTTP_DEFAULT, name.constData(), nullptr);
    // An unknown queue name gives no destination, and so no resolution.
    if (destination == nullptr) return std::nullopt;
    std::optional<int> dotsPerInch;
    if (cups_dinfo_t* info = cupsCopyDestInfo(CUPS_HTTP_DEFAULT, destination)) {
        ipp_attribute_t* resolution = cupsFindDestDefault(CUPS_HTTP_DEFAULT, destination, info, "printer-resolution");
        if (resolution != nullptr && ippGetValueTag(resolution) == IPP_TAG_RESOLUTION) {
            int vertical = 0;
            ipp_res_t units = IPP_RES_PER_INCH;
            const int horizontal = ippGetResolution(resolution, 0, &vertical, &units);
            if (horizontal > 0)
                dotsPerInch = units == IPP_RES_PER_CM ? static_cast<int>(std::lround(horizontal * 2.54)) : horizontal;
        }
        cupsFreeDestInfo(info);
    }
    cupsFreeDests(1, destination);
    return dotsPerInch;
}

void ThrowIfJobRefused(const QString& queue) {
    // Statuses up to IPP_STATUS_OK_EVENTS_COMPLETE are the successful ones; any higher status is
    // an error and is thrown with CUPS's own text.
    if (cupsLastError() <= IPP_STATUS_OK_EVENTS_COMPLETE) return;
    throw Error("Printing to " + queue.toStdString() + " failed: " + cupsLastErrorString());
}

}  // namespace quorvane

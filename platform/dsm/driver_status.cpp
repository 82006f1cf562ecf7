/*
 * Turns a driver status into the sentence the user reads, covering SANE's statuses and the
 * helper's two own ones. Any other number is shown as it is, so 42 gives "The scanner failed:
 * status 42.".
 */
#include "platform/dsm/driver_status.h"

namespace quorvane::dsm {

std::string Explain(DriverStatus status) {
    switch (status) {
        // Success maps to a sentence too, so no status ever yields an empty text.
        case SANE_STATUS_GOOD: return "Ready.";
        case SANE_STATUS_CANCELLED: return "The scan was cancelled.";
        case SANE_STATUS_JAMMED: return "The paper is jammed in the document feeder.";
        case SANE_STATUS_NO_DOCS: return "The document feeder has no paper.";
        case SANE_STATUS_COVER_OPEN: return "The scanner's cover is open.";
        case SANE_STATUS_DEVICE_BUSY: return "The scanner is busy. Try again in a moment.";
        case SANE_STATUS_ACCESS_DENIED: return "Access to the scanner was denied.";
        case SANE_STATUS_NO_MEM: return "There is not enough memory for the page.";
        case SANE_STATUS_UNSUPPORTED: return "The scanner failed: the operation is not supported.";
        case SANE_STATUS_INVAL: return "The scanner failed: a setting or request was refused.";
        case SANE_STATUS_EOF: return "The scanner failed: the page ended early.";
        case SANE_STATUS_IO_ERROR: return "The scanner failed: an error in talking to the device.";
        // These two come from the manager's side of the connection rather than the driver, so they
        // get wording of their own.
        case DriverStopped: return "The scanner driver stopped unexpectedly.";
        case DriverNotResponding: return "The scanner does not respond.";
        default: return "The scanner failed: status " + std::to_string(status) + ".";
    }
}

}  // namespace quorvane::dsm

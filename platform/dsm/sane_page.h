// One page read from a scanner into a DIB in a movable memory block of the
// application: 24 bits for colour (three-pass frames merged), 8 bits with a
// gray palette for gray, 1 bit with a black-and-white palette for line art.
// 16-bit samples are reduced to 8; a page of unknown height (hand scanners)
// is as high as the lines that arrived.
#pragma once

#include <sane/sane.h>

#include <atomic>
#include <cstdint>
#include <vector>

#include "platform/dsm/driver_protocol.h"

namespace quorvane::dsm {

// Where the frames of a page come from. Its word is not trusted.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The parameters of the frame that was started, before its data.
    virtual DriverStatus BeginFrame(SANE_Parameters& parameters) = 0;
    // Appends the next piece of the frame's data; SANE_STATUS_EOF at its end.
    virtual DriverStatus ReadPiece(std::vector<std::uint8_t>& bytes) = 0;
    // Starts the next frame of a page of several.
    virtual DriverStatus StartFrame() = 0;
};

struct PageResult {
    void* block = nullptr;  // the DIB on SANE_STATUS_GOOD
    DriverStatus status = SANE_STATUS_GOOD;
};

// Reads the page whose first frame was started; `percent` follows how much of
// the current frame arrived (-1 while its size is unknown).
PageResult ReadPage(FrameSource& source, std::atomic<int>& percent);

}  // namespace quorvane::dsm

// One page read from a scanner into a DIB in a movable memory block of the
// application: 24 bits for colour (three-pass frames merged), 8 bits with a
// gray palette for gray, 1 bit with a black-and-white palette for line art.
// 16-bit samples are reduced to 8; a page of unknown height (hand scanners)
// is as high as the lines that arrived.
#pragma once

#include <sane/sane.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "platform/dsm/driver_protocol.h"

namespace quorvane::dsm {

// A frame's bytes as they arrive: room added for a piece is not filled with
// zeros first, since the piece is written over it at once.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = UninitialisedAllocator<U>;
    };
    template <class U>
    void construct(U* place) noexcept {
        ::new (static_cast<void*>(place)) U;
    }
    template <class U, class... Arguments>
    void construct(U* place, Arguments&&... arguments) {
        ::new (static_cast<void*>(place)) U(std::forward<Arguments>(arguments)...);
    }
};
using FrameBytes = std::vector<std::uint8_t, UninitialisedAllocator<std::uint8_t>>;

// Where the frames of a page come from. Its word is not trusted.
class FrameSource {
public:
    virtual ~FrameSource() = default;
    // The parameters of the frame that was started, before its data.
    virtual DriverStatus BeginFrame(SANE_Parameters& parameters) = 0;
    // Appends the next piece of the frame's data; SANE_STATUS_EOF at its end.
    virtual DriverStatus ReadPiece(FrameBytes& bytes) = 0;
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

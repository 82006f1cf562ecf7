/*
 * Exposes the V4L2 video nodes /dev/video0 onward through the capture service's device interface,
 * making every device call through libv4l2's wrappers. Describe and Open both go through
 * OpenVideoDevice, which opens the node non-blocking and keeps it only when it can capture video
 * by streaming. Open then builds a V4l2Source and runs Start, which negotiates BGR24, maps and
 * queues the driver's buffers, and turns streaming on, in that order. A source that fails to start
 * is dropped, and its destructor stops streaming, unmaps its buffers and closes the device.
 */
#include "platform/capture/v4l2_devices.h"

#include <fcntl.h>
#include <libv4l2.h>
#include <linux/videodev2.h>
#include <sys/mman.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include "platform/capture/frame_rows.h"

namespace quorvane {

namespace {

// Asked of VIDIOC_REQBUFS; the driver may grant another count, and MapBuffers maps however many it
// returns.
constexpr unsigned RequestedBuffers = 4;
// Used only when the driver cannot report its current size, or reports a zero width or height.
constexpr int FallbackWidth = 640;
constexpr int FallbackHeight = 480;

std::string DevicePath(int slot) { return "/dev/video" + std::to_string(slot); }

// Repeats an ioctl cut short by a signal, so callers see only real results; errno from the last
// attempt is left for them, as ReadFrame reads EAGAIN from it.
int Control(int device, unsigned long request, void* argument) {
    int result = v4l2_ioctl(device, request, argument);
    while (result == -1 && errno == EINTR) result = v4l2_ioctl(device, request, argument);
    return result;
}

// The text of a fixed-size, possibly unterminated name field.
template <std::size_t Size>
std::string FieldText(const __u8 (&field)[Size]) {
    // Stops at the first zero byte or at Size, so a field filled to the brim without a terminator
    // still gives Size characters.
    std::size_t length = 0;
    while (length < Size && field[length] != 0) ++length;
    return std::string(reinterpret_cast<const char*>(field), length);
}

bool CanStreamVideo(const v4l2_capability& capability) {
    // When V4L2_CAP_DEVICE_CAPS is set, device_caps describes this node itself while capabilities
    // covers the whole physical device, so capabilities is only the fallback.
    const __u32 caps =
        (capability.capabilities & V4L2_CAP_DEVICE_CAPS) != 0 ? capability.device_caps : capability.capabilities;
    return (caps & V4L2_CAP_VIDEO_CAPTURE) != 0 && (caps & V4L2_CAP_STREAMING) != 0;
}

// The version is packed as in KERNEL_VERSION, with major in bits 16 to 23, minor in 8 to 15 and
// patch in 0 to 7; for example 0x050F02 from a driver named uvcvideo gives "uvcvideo 5.15.2".
std::string VersionText(const v4l2_capability& capability) {
    const __u32 version = capability.version;
    return FieldText(capability.driver) + " " + std::to_string((version >> 16) & 0xff) + "." +
           std::to_string((version >> 8) & 0xff) + "." + std::to_string(version & 0xff);
}

class V4l2Source final : public FrameSource {
public:
    explicit V4l2Source(int device) : device_(device) {}
    // Also runs after a Start that stopped partway: the STREAMOFF result is ignored, and mappings_
    // holds only the buffers that were actually mapped.
    ~V4l2Source() override {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        Control(device_, VIDIOC_STREAMOFF, &type);
        for (const Mapping& mapping : mappings_) v4l2_munmap(mapping.start, mapping.length);
        v4l2_close(device_);
    }
    V4l2Source(const V4l2Source&) = delete;
    V4l2Source& operator=(const V4l2Source&) = delete;

    // Each step needs the one before it, since buffers are sized for the negotiated format and
    // streaming needs queued buffers; && stops at the first failure.
    bool Start() { return NegotiateFormat() && MapBuffers() && StartStreaming(); }

    int Width() const override { return layout_.width; }
    int Height() const override { return layout_.height; }

    // Drains every filled buffer and copies only the newest good one; the
    // others go straight back to the driver.
    FrameRead ReadFrame(Bitmap& frame) override {
        std::optional<v4l2_buffer> newest;
        // At most one DQBUF per mapped buffer, so the loop ends even while the driver keeps
        // filling; the non-blocking device answers EAGAIN once none is ready.
        for (std::size_t taken = 0; taken < mappings_.size(); ++taken) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            if (Control(device_, VIDIOC_DQBUF, &buffer) == -1) {
                if (errno == EAGAIN) break;
                // Any other error, for example after the camera is unplugged, ends the source.
                return FrameRead::Gone;
            }
            if (buffer.index >= mappings_.size()) return FrameRead::Gone;
            if ((buffer.flags & V4L2_BUF_FLAG_ERROR) != 0) {
                if (!GiveBack(buffer)) return FrameRead::Gone;
                continue;
            }
            // Each newer frame sends the previously kept one back; with buffers 0, 2 and 3 filled,
            // 0 and 2 are requeued untouched and only 3 is copied.
            if (newest && !GiveBack(*newest)) return FrameRead::Gone;
            newest = buffer;
        }
        if (!newest) return FrameRead::NoFrame;
        // The buffer is requeued even when the copy fails, so the driver keeps its full set; a
        // failed copy reads as NoFrame, not Gone.
        const bool copied = TakeBuffer(*newest, frame);
        if (!GiveBack(*newest)) return FrameRead::Gone;
        return copied ? FrameRead::Frame : FrameRead::NoFrame;
    }

private:
    struct Mapping {
        void* start;
        std::size_t length;
    };

    bool GiveBack(v4l2_buffer& buffer) const { return Control(device_, VIDIOC_QBUF, &buffer) == 0; }

    bool TakeBuffer(const v4l2_buffer& buffer, Bitmap& frame) const {
        const Mapping& mapping = mappings_[buffer.index];
        // bytesused is never trusted beyond the mapping's length, so the copy cannot read past the
        // mapped memory.
        const std::size_t used = std::min<std::size_t>(buffer.bytesused, mapping.length);
        return CopyFrameRows(static_cast<const std::uint8_t*>(mapping.start), used, layout_, frame);
    }

    bool NegotiateFormat() {
        v4l2_format format{};
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (Control(device_, VIDIOC_G_FMT, &format) == -1 || format.fmt.pix.width == 0 || format.fmt.pix.height == 0) {
            format.fmt.pix.width = FallbackWidth;
            format.fmt.pix.height = FallbackHeight;
        }
        format.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        // Asks for the reported or fallback size in BGR24; a bytesperline of 0 leaves the row
        // stride to the driver.
        format.fmt.pix.pixelformat = V4L2_PIX_FMT_BGR24;
        format.fmt.pix.field = V4L2_FIELD_ANY;
        format.fmt.pix.bytesperline = 0;
        // S_FMT may adjust the request, and a device that cannot give BGR24 answers with another
        // format, which is refused here.
        if (Control(device_, VIDIOC_S_FMT, &format) == -1 || format.fmt.pix.pixelformat != V4L2_PIX_FMT_BGR24)
            return false;
        // Bounds both sizes before the casts to int.
        if (format.fmt.pix.width > 65535 || format.fmt.pix.height > 65535) return false;
        layout_.width = static_cast<int>(format.fmt.pix.width);
        layout_.height = static_cast<int>(format.fmt.pix.height);
        // A zero stride from the driver means tightly packed rows: width times
        // Bitmap::BytesPerPixel.
        layout_.bytesPerLine = format.fmt.pix.bytesperline != 0
                                   ? format.fmt.pix.bytesperline
                                   : static_cast<std::size_t>(layout_.width) * Bitmap::BytesPerPixel;
        return IsUsableLayout(layout_);
    }

    bool MapBuffers() {
        v4l2_requestbuffers request{};
        request.count = RequestedBuffers;
        request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        request.memory = V4L2_MEMORY_MMAP;
        // A zero count means the device cannot stream through mmap buffers.
        if (Control(device_, VIDIOC_REQBUFS, &request) == -1 || request.count == 0) return false;
        for (unsigned index = 0; index < request.count; ++index) {
            v4l2_buffer buffer{};
            buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
            buffer.memory = V4L2_MEMORY_MMAP;
            buffer.index = index;
            if (Control(device_, VIDIOC_QUERYBUF, &buffer) == -1) return false;
            // Each buffer is mapped at the offset the driver gives and queued at once, so all wait
            // to be filled before STREAMON.
            void* start =
                v4l2_mmap(nullptr, buffer.length, PROT_READ | PROT_WRITE, MAP_SHARED, device_, buffer.m.offset);
            if (start == MAP_FAILED) return false;
            // Recorded before QBUF so that, if queueing fails, the destructor still unmaps this
            // buffer.
            mappings_.push_back({start, buffer.length});
            if (Control(device_, VIDIOC_QBUF, &buffer) == -1) return false;
        }
        return true;
    }

    bool StartStreaming() {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        return Control(device_, VIDIOC_STREAMON, &type) == 0;
    }

    int device_;
    FrameLayout layout_;
    std::vector<Mapping> mappings_;
};

// The device in a slot, opened, when it can stream video; -1 otherwise.
int OpenVideoDevice(int slot, v4l2_capability& capability) {
    // Slots outside 0 to CaptureSlotCount - 1 are refused before any path is built.
    if (slot < 0 || slot >= CaptureSlotCount) return -1;
    // O_NONBLOCK makes DQBUF answer EAGAIN instead of waiting for a frame; O_CLOEXEC keeps the
    // descriptor out of spawned programs.
    const int device = v4l2_open(DevicePath(slot).c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC);
    if (device == -1) return -1;
    // A node that opens but cannot capture by streaming is closed and reported as an empty slot.
    if (Control(device, VIDIOC_QUERYCAP, &capability) == 0 && CanStreamVideo(capability)) return device;
    v4l2_close(device);
    return -1;
}

}  // namespace

// Opens the device only long enough to read its capabilities: the card field becomes the name, and
// the driver with its version becomes the version text.
std::optional<DeviceDescription> V4l2CaptureDevices::Describe(int slot) {
    v4l2_capability capability{};
    const int device = OpenVideoDevice(slot, capability);
    if (device == -1) return std::nullopt;
    v4l2_close(device);
    return DeviceDescription{FieldText(capability.card), VersionText(capability)};
}

std::unique_ptr<FrameSource> V4l2CaptureDevices::Open(int slot) {
    v4l2_capability capability{};
    const int device = OpenVideoDevice(slot, capability);
    if (device == -1) return nullptr;
    auto source = std::make_unique<V4l2Source>(device);
    // A failed Start destroys the source here, whose destructor undoes what Start managed and
    // closes the device.
    if (!source->Start()) return nullptr;
    return source;
}

}  // namespace quorvane

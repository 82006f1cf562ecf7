/*
 * Reads one page from a FrameSource frame by frame and turns it into a DIB in a block allocated
 * and locked through the host functions. ReadPage calls ReadFrame until a frame reports
 * last_frame, and starts each following frame with StartFrame. Readable checks each frame's
 * parameters before any bytes are collected. All frames must share one width. The height is the
 * smallest count of complete lines in any frame. A single gray frame goes to GrayDib and anything
 * else to ColourDib, while the atomic `percent` is updated as bytes arrive.
 */
#include "platform/dsm/sane_page.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <vector>

#include "platform/twain/dib_header.h"
#include "platform/twain/dsm_host.h"

namespace quorvane::dsm {
namespace {

struct Frame {
    SANE_Parameters parameters;
    FrameBytes bytes;

    // Only complete lines count: 1000 bytes at 300 bytes a line give 3 lines, and the trailing 100
    // bytes are ignored.
    int Lines() const {
        return parameters.bytes_per_line > 0 ? static_cast<int>(bytes.size() / parameters.bytes_per_line) : 0;
    }
    int Channels() const { return parameters.format == SANE_FRAME_RGB ? 3 : 1; }
    // Sample `index` of line `y` as 8 bits; for 1-bit samples a set bit is full intensity.
    std::uint8_t Sample(int y, int index) const {
        const std::uint8_t* line = bytes.data() + static_cast<std::size_t>(y) * parameters.bytes_per_line;
        switch (parameters.depth) {
            // Bits run most significant first: index 9 is byte 1, shifted right by 6.
            case 1: return (line[index / 8] >> (7 - index % 8)) & 1 ? 255 : 0;
            case 16: {
                std::uint16_t sample;
                // memcpy avoids an unaligned read; the sample is taken in host byte order, as SANE
                // delivers 16-bit samples, and its high byte is kept.
                std::memcpy(&sample, line + 2 * index, 2);
                return static_cast<std::uint8_t>(sample >> 8);
            }
            default: return line[index];
        }
    }
};

// Whether the lines of a frame hold the samples its parameters claim, in a
// format and depth this reader knows: a device's word is not trusted.
bool Readable(const SANE_Parameters& parameters) {
    // Formats above SANE_FRAME_BLUE are outside the five frame formats SANE defines.
    if (parameters.format > SANE_FRAME_BLUE) return false;
    if (parameters.depth != 1 && parameters.depth != 8 && parameters.depth != 16) return false;
    if (parameters.pixels_per_line <= 0 || parameters.bytes_per_line <= 0) return false;
    const std::size_t samples = std::size_t(parameters.pixels_per_line) * (parameters.format == SANE_FRAME_RGB ? 3 : 1);
    // Each line must hold all its samples, so Sample never reads past a line: 100 RGB pixels at 16
    // bits need (300 × 16 + 7) / 8 = 600 bytes, and 10 gray pixels at 1 bit need 2.
    return (samples * parameters.depth + 7) / 8 <= std::size_t(parameters.bytes_per_line);
}

DriverStatus ReadFrame(FrameSource& source, Frame& frame, std::atomic<int>& percent) {
    DriverStatus status = source.BeginFrame(frame.parameters);
    if (status != SANE_STATUS_GOOD) return status;
    if (!Readable(frame.parameters)) return SANE_STATUS_UNSUPPORTED;
    // A negative line count means the device does not know the height, so the size is 0.
    const std::size_t frameBytes =
        frame.parameters.lines > 0 ? std::size_t(frame.parameters.lines) * frame.parameters.bytes_per_line : 0;
    // Room for the frame the device announces, within reason: the data itself decides.
    frame.bytes.reserve(std::min<std::size_t>(frameBytes, std::size_t{64} << 20));
    // -1 tells the reader the size is unknown.
    percent = frameBytes != 0 ? 0 : -1;
    for (;;) {
        status = source.ReadPiece(frame.bytes);
        if (status == SANE_STATUS_EOF) return SANE_STATUS_GOOD;
        if (status != SANE_STATUS_GOOD) return status;
        // The value is capped at 100 because a device may send more than it announced; 5 MB of an
        // announced 10 MB gives 50.
        if (frameBytes != 0)
            percent = static_cast<int>(std::min<std::size_t>(100, frame.bytes.size() * 100 / frameBytes));
    }
}

// A new DIB of 1, 8 or 24 bits a pixel, locked while its rows are written;
// 1 and 8 bits come with a black-to-white palette.
class Dib {
public:
    // Rows are padded to 4 bytes: width 10 at 24 bits is 240 bits, so (240 + 31) / 32 × 4 = 32
    // bytes. There are 2 palette entries at 1 bit, 256 at 8 bits and none at 24.
    Dib(int width, int height, int bitCount)
        : height_(height),
          colours_(bitCount <= 8 ? 1 << bitCount : 0),
          stride_((static_cast<std::size_t>(width) * bitCount + 31) / 32 * 4) {
        // One block holds the info header, the palette and every row.
        block_ = QuorvaneAllocateBlock(RowsAt() + stride_ * height);
        // On failure nothing is locked and Allocated reports false.
        if (block_ == nullptr) return;
        data_ = static_cast<std::uint8_t*>(QuorvaneLockBlock(block_));
        WriteInfoHeader(data_, width, height, bitCount, static_cast<std::uint32_t>(stride_ * height),
                        static_cast<std::uint32_t>(colours_));
        // Entry i gets i × 255 / (colours − 1) in its three colour bytes: 0 and 255 at 1 bit, 0 to
        // 255 in steps of 1 at 8 bits.
        for (int i = 0; i < colours_; ++i) std::memset(data_ + InfoHeaderSize + 4 * i, i * 255 / (colours_ - 1), 3);
    }
    bool Allocated() const { return block_ != nullptr; }
    // The row of image line y; DIB rows run bottom-up.
    std::uint8_t* Row(int y) { return data_ + RowsAt() + stride_ * static_cast<std::size_t>(height_ - 1 - y); }
    void* Finish() {
        if (block_ != nullptr) QuorvaneUnlockBlock(block_);
        // The caller owns the returned block, or gets null when allocation failed.
        return block_;
    }

private:
    std::size_t RowsAt() const { return InfoHeaderSize + 4 * static_cast<std::size_t>(colours_); }

    int height_;
    int colours_;
    std::size_t stride_;
    void* block_ = nullptr;
    std::uint8_t* data_ = nullptr;
};

void* ColourDib(const std::vector<Frame>& frames, int width, int height) {
    Dib dib(width, height, 24);
    if (!dib.Allocated()) return nullptr;
    for (const Frame& frame : frames) {
        // Byte of the BGR pixel each channel of this frame lands in.
        const int channel = frame.parameters.format == SANE_FRAME_RED     ? 2
                            : frame.parameters.format == SANE_FRAME_GREEN ? 1
                                                                          : 0;
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = dib.Row(y);
            for (int x = 0; x < width; ++x) {
                if (frame.parameters.format == SANE_FRAME_RGB) {
                    // SANE interleaves R, G, B while DIB pixels are B, G, R, so red (c = 0) lands
                    // in byte 2.
                    for (int c = 0; c < 3; ++c) row[3 * x + 2 - c] = frame.Sample(y, 3 * x + c);
                } else {
                    // A single-colour pass fills only its own byte of each pixel.
                    row[3 * x + channel] = frame.Sample(y, x);
                }
            }
        }
    }
    return dib.Finish();
}

void* GrayDib(const Frame& frame, int width, int height) {
    if (frame.parameters.depth == 1) {
        Dib dib(width, height, 1);
        if (!dib.Allocated()) return nullptr;
        // SANE's line art sets a bit for black; palette entry 1 is white.
        for (int y = 0; y < height; ++y) {
            std::uint8_t* row = dib.Row(y);
            for (int x = 0; x < width; ++x)
                if (frame.Sample(y, x) == 0) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
        }
        return dib.Finish();
    }
    Dib dib(width, height, 8);
    if (!dib.Allocated()) return nullptr;
    for (int y = 0; y < height; ++y) {
        std::uint8_t* row = dib.Row(y);
        for (int x = 0; x < width; ++x) row[x] = frame.Sample(y, x);
    }
    return dib.Finish();
}

}  // namespace

// The function try block turns a failed allocation while frames grow into SANE_STATUS_NO_MEM.
PageResult ReadPage(FrameSource& source, std::atomic<int>& percent) try {
    std::vector<Frame> frames;
    for (;;) {
        Frame& frame = frames.emplace_back();
        const DriverStatus status = ReadFrame(source, frame, percent);
        if (status != SANE_STATUS_GOOD) return {nullptr, status};
        // The frame's own parameters say whether more passes follow.
        if (frame.parameters.last_frame) break;
        if (const DriverStatus next = source.StartFrame(); next != SANE_STATUS_GOOD) return {nullptr, next};
    }
    const int width = frames.front().parameters.pixels_per_line;
    int height = frames.front().Lines();
    for (const Frame& frame : frames) {
        // Passes of different widths cannot be merged into one image.
        if (frame.parameters.pixels_per_line != width) return {nullptr, SANE_STATUS_IO_ERROR};
        height = std::min(height, frame.Lines());
    }
    // Height is 0 when any frame lacks a complete line.
    if (height <= 0) return {nullptr, SANE_STATUS_IO_ERROR};
    // Only a single gray frame is gray; one interleaved RGB frame or separate colour passes make a
    // 24-bit DIB.
    const bool gray = frames.size() == 1 && frames.front().parameters.format == SANE_FRAME_GRAY;
    void* block = gray ? GrayDib(frames.front(), width, height) : ColourDib(frames, width, height);
    // A null block here can only come from a failed DIB allocation.
    return {block, block != nullptr ? SANE_STATUS_GOOD : SANE_STATUS_NO_MEM};
} catch (const std::bad_alloc&) {
    return {nullptr, SANE_STATUS_NO_MEM};
}

}  // namespace quorvane::dsm

// What every pixel kernel shares: clamping to a byte and a pixel's luminance.
#pragma once

#include <cstdint>

namespace quorvane {

inline std::uint8_t ClampByte(std::int32_t value) {
    return static_cast<std::uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}

// (red + green + blue) div 3 of the pixel whose blue byte is at `pixel`.
inline std::uint8_t Luminance(const std::uint8_t* pixel) {
    return static_cast<std::uint8_t>((pixel[0] + pixel[1] + pixel[2]) / 3);
}

}  // namespace quorvane

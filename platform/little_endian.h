// Little-endian 16- and 32-bit fields in byte buffers, whatever the
// alignment: the byte order of BMP files and DIBs.
#pragma once

#include <cstdint>

namespace quorvane {

inline std::uint16_t ReadLittle16(const std::uint8_t* at) { return static_cast<std::uint16_t>(at[0] | at[1] << 8); }

inline std::uint32_t ReadLittle32(const std::uint8_t* at) {
    return std::uint32_t{at[0]} | std::uint32_t{at[1]} << 8 | std::uint32_t{at[2]} << 16 | std::uint32_t{at[3]} << 24;
}

inline void WriteLittle16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

inline void WriteLittle32(std::uint8_t* at, std::uint32_t value) {
    WriteLittle16(at, value);
    WriteLittle16(at + 2, value >> 16);
}

}  // namespace quorvane

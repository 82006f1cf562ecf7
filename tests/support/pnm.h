// Reading the PNM pictures reference tools write (djpeg, ImageMagick,
// scanimage): P4 line art (a set bit is black), P5 gray spread to three
// channels, P6 colour; 16-bit samples keep their high byte. Comments in the
// header are skipped. A picture it cannot read throws std::runtime_error.
#pragma once

#include <cctype>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/bitmap.h"

namespace quorvane::testing {

inline Bitmap ReadPnm(const std::vector<std::uint8_t>& pnm) {
    std::size_t at = 0;
    const auto skipSpaceAndComments = [&] {
        while (at < pnm.size() && (std::isspace(pnm[at]) || pnm[at] == '#'))
            if (pnm[at++] == '#')
                while (at < pnm.size() && pnm[at] != '\n') ++at;
    };
    const auto number = [&] {
        skipSpaceAndComments();
        if (at == pnm.size() || !std::isdigit(pnm[at])) throw std::runtime_error("PNM header without a number");
        int value = 0;
        while (at < pnm.size() && std::isdigit(pnm[at])) {
            value = value * 10 + (pnm[at++] - '0');
            if (value > 1 << 20) throw std::runtime_error("PNM number too large");
        }
        return value;
    };
    if (pnm.size() < 2 || pnm[0] != 'P' || pnm[1] < '4' || pnm[1] > '6')
        throw std::runtime_error("not a P4, P5 or P6 PNM");
    const char kind = static_cast<char>(pnm[1]);
    at = 2;
    const int width = number();
    const int height = number();
    const int maximum = kind == '4' ? 1 : number();
    ++at;  // the one white-space character before the samples
    const std::size_t sampleBytes = maximum > 255 ? 2 : 1;
    const std::size_t rowBytes = kind == '4'   ? (std::size_t(width) + 7) / 8
                                 : kind == '5' ? std::size_t(width) * sampleBytes
                                               : std::size_t(width) * 3 * sampleBytes;
    if (width <= 0 || height <= 0 || maximum <= 0 || at + rowBytes * std::size_t(height) > pnm.size())
        throw std::runtime_error("short or empty PNM");
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pnm.data() + at + rowBytes * std::size_t(y);
        for (int x = 0; x < width; ++x) {
            if (kind == '4') {
                const std::uint8_t level = (row[x / 8] >> (7 - x % 8) & 1) != 0 ? 0 : 255;
                picture.SetPixel(x, y, RGB(level, level, level));
            } else if (kind == '5') {
                const std::uint8_t level = row[std::size_t(x) * sampleBytes];
                picture.SetPixel(x, y, RGB(level, level, level));
            } else {
                const std::uint8_t* p = row + std::size_t(x) * 3 * sampleBytes;
                picture.SetPixel(x, y, RGB(p[0], p[sampleBytes], p[2 * sampleBytes]));
            }
        }
    }
    return picture;
}

}  // namespace quorvane::testing

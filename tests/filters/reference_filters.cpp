/*
 * Straightforward versions of the filters, which the tests use as the expected result for the fast
 * kernels. Most filters copy the selection into WorkBitmap, run Pass over it, write the work back
 * to the selection and release the work pixels. Pass drives the shared PixelX, PixelY and
 * PixelPtr, and each step lambda reaches the current pixel through Red, Green and Blue.
 * Neighbourhood filters first snapshot values into a Plane indexed [x][y], so every read sees the
 * pixels as they were before the pass. The globals left behind, with PixelX and PixelY at the work
 * size and RandomSeed after AddNoise, are part of what the comparison tests check.
 */
#include "reference_filters.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "app/document.h"
#include "filters/frame.h"
#include "filters/noise.h"

namespace quorvane::reference {

namespace {

// Pixels are stored blue, green, red, so red is the third byte of each three-byte pixel.
std::uint8_t& Red() { return PixelPtr[2]; }
std::uint8_t& Green() { return PixelPtr[1]; }
std::uint8_t& Blue() { return PixelPtr[0]; }

// Walks the rows top to bottom and each row left to right. When every row holds pixels, the loops
// end with PixelY equal to the height and PixelX equal to the width.
template <typename Step>
void Pass(Step step) {
    for (PixelY = 0; PixelY < WorkBitmap.Height(); ++PixelY) {
        PixelPtr = WorkBitmap.ScanLine(PixelY);
        for (PixelX = 0; PixelX < WorkBitmap.Width(); ++PixelX) {
            step();
            PixelPtr += 3;
        }
    }
}

// The pass over the pixels with all eight neighbours inside the work bitmap.
template <typename Step>
void InnerPass(Step step) {
    const int width = WorkBitmap.Width();
    const int height = WorkBitmap.Height();
    // Narrower or shorter bitmaps have no pixel with eight neighbours. The function then returns
    // without touching PixelX or PixelY.
    if (width < 3 || height < 3) return;
    for (PixelY = 1; PixelY <= height - 2; ++PixelY) {
        PixelPtr = WorkBitmap.ScanLine(PixelY) + 3;
        for (PixelX = 1; PixelX <= width - 2; ++PixelX) {
            step();
            PixelPtr += 3;
        }
    }
}

// Copies the selection, steps every pixel, writes back, then releases the pixels. The comparison
// test expects WorkBitmap to keep its size afterwards but hold no pixels.
template <typename Step>
void Frame(Step step) {
    CopySelectionToWork();
    Pass(step);
    WriteWorkToSelection();
    WorkBitmap.ReleasePixels();
}

// Selector 0 picks all three channels, 1 to 3 pick red, green or blue, and any other value picks
// none.
bool Chosen(std::uint8_t selector, std::uint8_t channel) { return selector == 0 || selector == channel; }

// Computes 105.88 * log10(v + 1) and rounds it with lrint, so 0 gives 0 and 255 gives 254.98,
// which rounds to 255.
std::uint8_t Logarithm(std::uint8_t v) {
    return static_cast<std::uint8_t>(std::lrint(105.88L * std::log10(static_cast<long double>(v) + 1)));
}

// plane[x][y]: one entry per work pixel.
template <typename Entry>
using Plane = std::vector<std::vector<Entry>>;

// The outer vector has one entry per column and the inner vector one per row, matching
// plane[x][y].
template <typename Entry>
Plane<Entry> MakePlane() {
    return Plane<Entry>(WorkBitmap.Width(), std::vector<Entry>(WorkBitmap.Height()));
}

}  // namespace

void AdjustChannels(std::int32_t dR, std::int32_t dG, std::int32_t dB) {
    Frame([&] {
        // ClampByte saturates the sum, so 250 + 25 gives 255.
        Red() = ClampByte(Red() + dR);
        Green() = ClampByte(Green() + dG);
        Blue() = ClampByte(Blue() + dB);
    });
}

void BlackAndWhite() {
    Frame([] {
        // The test is strictly greater than 127, so luminance 128 turns white and 127 turns black.
        const std::uint8_t value = PixelLuminance() > 127 ? 255 : 0;
        Red() = Green() = Blue() = value;
    });
}

void Grayscale() {
    Frame([] {
        const std::uint8_t value = PixelLuminance();
        Red() = Green() = Blue() = value;
    });
}

void InvertChannels(std::uint8_t selector) {
    Frame([&] {
        if (Chosen(selector, 1)) Red() = 255 - Red();
        if (Chosen(selector, 2)) Green() = 255 - Green();
        if (Chosen(selector, 3)) Blue() = 255 - Blue();
    });
}

void LogarithmChannels(std::uint8_t selector) {
    Frame([&] {
        if (Chosen(selector, 1)) Red() = Logarithm(Red());
        if (Chosen(selector, 2)) Green() = Logarithm(Green());
        if (Chosen(selector, 3)) Blue() = Logarithm(Blue());
    });
}

void AdjustContrast(bool decrease) {
    // Increase computes 2v - 128 and decrease computes v / 2 + 64. The int cast truncates before
    // clamping, so 1 becomes 64.5 and then 64.
    const long double f = decrease ? 0.5L : 2.0L;
    const long double o = decrease ? 64.0L : -128.0L;
    Frame([&] {
        for (int c = 0; c < 3; ++c) PixelPtr[c] = ClampByte(static_cast<std::int32_t>(PixelPtr[c] * f + o));
    });
}

void SwapChannels() {
    Frame([] {
        // Reads all three channels first, so each write uses the original values.
        const std::uint8_t r = Red(), g = Green(), b = Blue();
        Red() = b;
        Green() = r;
        Blue() = g;
    });
}

// Runs two passes. The first finds the minimum and maximum of each channel; starting at 256 and -1
// lets the first byte replace both. The second maps v to round(v * scale + offset), where scale =
// 255 / (max - min) and offset = -scale * min. With min 50 and max 150, scale is 2.55, 50 maps to
// 0 and 150 maps to 255.
void OptimizeLevels() {
    CopySelectionToWork();
    std::int32_t minimum[3] = {256, 256, 256};
    std::int32_t maximum[3] = {-1, -1, -1};
    Pass([&] {
        for (int c = 0; c < 3; ++c) {
            if (PixelPtr[c] > maximum[c]) maximum[c] = PixelPtr[c];
            if (PixelPtr[c] < minimum[c]) minimum[c] = PixelPtr[c];
        }
    });
    double scale[3];
    double offset[3];
    for (int c = 0; c < 3; ++c) {
        // A flat channel releases the work and throws before anything is written back, so the
        // image keeps its pixels.
        if (maximum[c] == minimum[c]) {
            WorkBitmap.ReleasePixels();
            throw std::runtime_error("Floating point division by zero");
        }
        // Scale is rounded to double first, and offset is derived from that rounded value. For
        // 0..254 the stored scale sits just below 255/254, so 127 lands just under 127.5 and
        // rounds to 127.
        scale[c] = static_cast<double>(255.0L / (maximum[c] - minimum[c]));
        offset[c] = static_cast<double>(-static_cast<long double>(scale[c]) * minimum[c]);
    }
    Pass([&] {
        for (int c = 0; c < 3; ++c)
            PixelPtr[c] = static_cast<std::uint8_t>(
                std::nearbyint(static_cast<long double>(PixelPtr[c]) * scale[c] + static_cast<long double>(offset[c])));
    });
    WriteWorkToSelection();
    WorkBitmap.ReleasePixels();
}

// Averages a (2n + 1)^2 box. Coordinates outside the work bitmap clamp to its edge, so edge pixels
// are counted again. The sums are divided by integer division, which truncates. For a 3 x 3 black
// image with 90 at the centre and n = 1, every window holds the centre once, giving 90 / 9 = 10.
void Mean(std::int32_t n) {
    CopySelectionToWork();
    const int width = WorkBitmap.Width();
    const int height = WorkBitmap.Height();
    struct Colour {
        int red, green, blue;
    };
    Plane<Colour> plane = MakePlane<Colour>();
    // The snapshot keeps windows from reading pixels already averaged earlier in this pass.
    Pass([&] { plane[PixelX][PixelY] = {Red(), Green(), Blue()}; });
    const int divisor = (2 * n + 1) * (2 * n + 1);
    Pass([&] {
        int sR = 0, sG = 0, sB = 0;
        for (int dx = -n; dx <= n; ++dx)
            for (int dy = -n; dy <= n; ++dy) {
                int x = PixelX + dx;
                int y = PixelY + dy;
                if (x < 0) x = 0;
                if (x > width - 1) x = width - 1;
                if (y < 0) y = 0;
                if (y > height - 1) y = height - 1;
                sR += plane[x][y].red;
                sG += plane[x][y].green;
                sB += plane[x][y].blue;
            }
        Red() = static_cast<std::uint8_t>(sR / divisor);
        Green() = static_cast<std::uint8_t>(sG / divisor);
        Blue() = static_cast<std::uint8_t>(sB / divisor);
    });
    WriteWorkToSelection();
    WorkBitmap.ReleasePixels();
}

void AddNoise(std::int32_t n, std::uint32_t seed) {
    // Uses the same seed step as Random and takes the upper 32 bits of seed * n, so for a positive
    // n each draw lies in 0..n-1.
    auto draw = [&] {
        seed = seed * 134775813u + 1u;
        return static_cast<std::int32_t>((static_cast<std::uint64_t>(seed) * static_cast<std::uint32_t>(n)) >> 32);
    };
    Frame([&] {
        const int r = Red(), g = Green(), b = Blue();
        // Three draws per pixel, in the order red, green, blue and pixel by pixel in pass order. A
        // fast kernel must consume the sequence in exactly this order to match.
        const int r1 = draw();
        const int r2 = draw();
        const int r3 = draw();
        // The offset 2r - n is odd when n is odd. For n = 25 it spans -25..23 before clamping.
        Red() = ClampByte(r + 2 * r1 - n);
        Green() = ClampByte(g + 2 * r2 - n);
        Blue() = ClampByte(b + 2 * r3 - n);
    });
    // Leaves the generator where this sequential pass ended it.
    RandomSeed = seed;
}

// Builds a luminance plane, then sets each inner pixel to the mean absolute difference from its
// eight neighbours, truncated. It blackens the image's outermost rows and columns, stretches the
// interior of the edge map over the selection, and then runs levels and the logarithm curve on the
// selection.
void FindEdges() {
    CopySelectionToWork();
    const int width = WorkBitmap.Width();
    const int height = WorkBitmap.Height();
    Plane<std::uint8_t> plane = MakePlane<std::uint8_t>();
    Pass([&] { plane[PixelX][PixelY] = PixelLuminance(); });
    InnerPass([&] {
        const int centre = plane[PixelX][PixelY];
        int s = 0;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                if (i != 0 || j != 0) s += std::abs(plane[PixelX + i][PixelY + j] - centre);
        Red() = Green() = Blue() = static_cast<std::uint8_t>(s / 8);
    });
    const int imageWidth = ImageBitmap.Width();
    const int imageHeight = ImageBitmap.Height();
    for (int x = 0; x < imageWidth; ++x) {
        // The outline is drawn on the whole image, outside as well as inside the selection, before
        // the stretch.
        ImageBitmap.SetPixel(x, 0, 0);
        ImageBitmap.SetPixel(x, imageHeight - 1, 0);
    }
    for (int y = 0; y < imageHeight; ++y) {
        ImageBitmap.SetPixel(0, y, 0);
        ImageBitmap.SetPixel(imageWidth - 1, y, 0);
    }
    // Without an interior nothing is stretched, so the selection keeps its original pixels for the
    // levels step.
    if (width >= 3 && height >= 3) {
        Bitmap interior(width - 2, height - 2);
        // Drawing at -1, -1 drops the one-pixel border, so work pixel (1, 1) lands at interior (0,
        // 0).
        interior.Draw(WorkBitmap, -1, -1);
        ImageBitmap.StretchDraw(interior, Selection.Left, Selection.Top, width, height);
    }
    // OptimizeLevels copies the selection again. If it throws on a flat map, the stretched edges
    // stay in the image.
    WorkBitmap.ReleasePixels();
    OptimizeLevels();
    LogarithmChannels(0);
}

// Sharpens by pushing each channel away from the neighbours. m is the truncated mean luminance of
// the eight neighbours taken from the snapshot, and each channel gets (L - m) * k added to it.
void AdjustSharpness(bool decrease) {
    CopySelectionToWork();
    const long double k = decrease ? -0.5L : 2.0L;
    Plane<std::uint8_t> plane = MakePlane<std::uint8_t>();
    Pass([&] { plane[PixelX][PixelY] = PixelLuminance(); });
    InnerPass([&] {
        int sum = 0;
        for (int i = -1; i <= 1; ++i)
            for (int j = -1; j <= 1; ++j)
                if (i != 0 || j != 0) sum += plane[PixelX + i][PixelY + j];
        const int m = sum / 8;
        const int r0 = Red(), g0 = Green(), b0 = Blue();
        // L is read again after each channel is written, so the changes compound. With neighbours
        // at 90 and centre 100 and k = 2, red becomes 120, and the raised luminance then lifts
        // green to 132 and blue to 154.
        Red() = ClampByte(static_cast<std::int32_t>((PixelLuminance() - m) * k + r0));
        Green() = ClampByte(static_cast<std::int32_t>((PixelLuminance() - m) * k + g0));
        Blue() = ClampByte(static_cast<std::int32_t>((PixelLuminance() - m) * k + b0));
    });
    WriteWorkToSelection();
    WorkBitmap.ReleasePixels();
}

void Feather(TColor colour) {
    CopySelectionToWork();
    // a and b are the half-width and half-height, and (a, b) is the centre of the ellipse.
    const int a = WorkBitmap.Width() / 2;
    const int b = WorkBitmap.Height() / 2;
    // channel[0] takes bits 16..23 of the colour, so channel[c] lines up with PixelPtr[c] in blue,
    // green, red order.
    const int channel[3] = {static_cast<int>((colour >> 16) & 255), static_cast<int>((colour >> 8) & 255),
                            static_cast<int>(colour & 255)};
    Pass([&] {
        const long double dx = static_cast<long double>((PixelX - a) * (PixelX - a));
        const long double dy = static_cast<long double>((PixelY - b) * (PixelY - b));
        const long double q = dx / (static_cast<long double>(a) * a) + dy / (static_cast<long double>(b) * b);
        // NaN arises from 0/0, when a or b is 0 at the centre column or row. The work is released
        // before throwing, so the image stays as it was.
        if (std::isnan(q)) {
            WorkBitmap.ReleasePixels();
            throw std::runtime_error("Invalid floating point operation");
        }
        const double d = static_cast<double>(std::sqrt(q));
        for (int c = 0; c < 3; ++c) {
            // Outside the ellipse the pixel takes the colour. Inside, the result is colour * d +
            // pixel * (1 - d), truncated, so the centre, where d = 0, keeps its own value.
            if (d > 1) {
                PixelPtr[c] = static_cast<std::uint8_t>(channel[c]);
            } else {
                const double t = static_cast<double>(1.0L - d);
                PixelPtr[c] = static_cast<std::uint8_t>(
                    static_cast<std::int32_t>(channel[c] * (1.0L - t) + PixelPtr[c] * static_cast<long double>(t)));
            }
        }
    });
    WriteWorkToSelection();
    WorkBitmap.ReleasePixels();
}

// Sends each Step to its reference filter. arguments[0] is the amount, the selector, or a nonzero
// flag meaning decrease. Noise takes its seed from the caller, and the geometry primitives go to
// the main RunStep.
void RunStep(const Step& step, std::uint32_t noiseSeed) {
    const std::int32_t a = step.arguments[0];
    switch (step.primitive) {
        case Primitive::AdjustChannels: AdjustChannels(a, step.arguments[1], step.arguments[2]); break;
        case Primitive::BlackAndWhite: BlackAndWhite(); break;
        case Primitive::Grayscale: Grayscale(); break;
        case Primitive::InvertChannels: InvertChannels(static_cast<std::uint8_t>(a)); break;
        case Primitive::LogarithmChannels: LogarithmChannels(static_cast<std::uint8_t>(a)); break;
        case Primitive::AdjustContrast: AdjustContrast(a != 0); break;
        case Primitive::SwapChannels: SwapChannels(); break;
        case Primitive::OptimizeLevels: OptimizeLevels(); break;
        case Primitive::Mean: Mean(a); break;
        case Primitive::AddNoise: AddNoise(a, noiseSeed); break;
        case Primitive::FindEdges: FindEdges(); break;
        case Primitive::AdjustSharpness: AdjustSharpness(a != 0); break;
        case Primitive::MirrorImage:
        case Primitive::ReflectImage:
        case Primitive::RotateImage:
        case Primitive::CropImage: quorvane::RunStep(step); break;
    }
}

// Measures the whole ImageBitmap, ignoring the selection. Minimum and maximum start at 255 and 0.
// The average converts the mean luminance to a 0..100 scale, so an all-white image gives 100.
// PixelX, PixelY and PixelPtr are left at their end positions, and the statistics test compares
// those positions too.
Statistics MeasureImage() {
    Statistics s{{255, 255, 255}, {0, 0, 0}, 0, 0};
    for (PixelY = 0; PixelY < ImageBitmap.Height(); ++PixelY) {
        PixelPtr = ImageBitmap.ScanLine(PixelY);
        for (PixelX = 0; PixelX < ImageBitmap.Width(); ++PixelX) {
            const std::uint8_t value[3] = {Red(), Green(), Blue()};
            for (int c = 0; c < 3; ++c) {
                if (value[c] > s.maximum[c]) s.maximum[c] = value[c];
                if (value[c] < s.minimum[c]) s.minimum[c] = value[c];
            }
            s.sum += PixelLuminance();
            PixelPtr += 3;
        }
    }
    const long double pixels = static_cast<long double>(ImageBitmap.Width()) * ImageBitmap.Height();
    s.average = static_cast<std::uint8_t>(std::nearbyint(s.sum * (100.0L / 255.0L) / pixels));
    return s;
}

}  // namespace quorvane::reference

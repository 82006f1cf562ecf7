// On a scaled desktop (QT_SCALE_FACTOR) the picture still shows one image
// pixel per screen pixel, sharp, while the window's own sizes scale; the
// screen pixel under the pointer is the image pixel a press, a release and
// the loupe take.
#include <algorithm>
#include <cmath>
#include <optional>
#include <random>
#include <sstream>

#include "session/session_fixture.h"

namespace quorvane::session {
namespace {

constexpr int PictureWidth = 640, PictureHeight = 480;
constexpr double Scales[] = {2, 1.5};

// Pixels of random colours: a picture moved by one pixel, blown up or
// smoothed shows other colours than these.
Bitmap Noise(int width, int height) {
    std::mt19937 random(19);
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* pixel = picture.ScanLine(y);
        for (int x = 0; x < width * Bitmap::BytesPerPixel; ++x) pixel[x] = static_cast<std::uint8_t>(random());
    }
    return picture;
}

std::string ScaleText(double scale) {
    std::ostringstream text;
    text << scale;
    return text.str();
}

// The first screen pixel that differs from what `expected` says it should
// show, if any; pixels for which `expected` has nothing are not looked at.
template <typename Expected>
::testing::AssertionResult Shows(const Pixels& screen, Expected expected) {
    for (int y = 0; y < screen.height; ++y)
        for (int x = 0; x < screen.width; ++x)
            if (const std::optional<std::uint32_t> colour = expected(x, y); colour && screen.At(x, y) != *colour)
                return ::testing::AssertionFailure() << "screen pixel (" << x << ", " << y << ") is " << std::hex
                                                     << screen.At(x, y) << ", not " << *colour;
    return ::testing::AssertionSuccess();
}

// Whether `copy` holds exactly the picture's pixels from (left, top) on.
::testing::AssertionResult IsPart(const Bitmap& copy, const Bitmap& picture, int left, int top) {
    for (int y = 0; y < copy.Height(); ++y)
        for (int x = 0; x < copy.Width(); ++x)
            if (copy.Pixel(x, y) != picture.Pixel(left + x, top + y))
                return ::testing::AssertionFailure() << "copy pixel (" << x << ", " << y << ") is not picture pixel ("
                                                     << left + x << ", " << top + y << ")";
    return ::testing::AssertionSuccess();
}

// The picture's pixels where the editor draws nothing over them: the frame
// round the whole picture selected covers its outer two pixels, and the
// selection's size is written at its top-left corner.
auto Unmarked(const Bitmap& picture, double scale) {
    const int textRight = static_cast<int>(200 * scale), textBottom = static_cast<int>(50 * scale);
    return [&picture, textRight, textBottom](int x, int y) -> std::optional<std::uint32_t> {
        if (x < 2 || y < 2 || x >= picture.Width() - 2 || y >= picture.Height() - 2) return {};
        if (x < textRight && y < textBottom) return {};
        return ScreenColour(picture.Pixel(x, y));
    };
}

class ScaledDesktopTest : public SessionTest {
public:
    ScreenOptions Screen() const override { return {1920, 1080, GetParam()}; }

    // Starts the editor at this scale on `picture`, waits until the screen
    // shows the picture's pixels one to one, and returns where: at the
    // window's left edge, at the bottom but for the screen rows (at most two)
    // that a fractional logical unit may add below it.
    Rect StartScaled(double scale, const Bitmap& picture) {
        StartEditor({{WriteImage("picture.bmp", picture)}, {{"QT_SCALE_FACTOR", ScaleText(scale)}}});
        const auto expected = Unmarked(picture, scale);
        Rect place;
        EXPECT_TRUE(WaitFor([&] {
            const Rect inside = X().Geometry(MainWindow());
            for (int below = 0; below <= 2; ++below) {
                place = {inside.x, inside.y + inside.height - picture.Height() - below, picture.Width(),
                         picture.Height()};
                if (Shows(X().Grab(place), expected)) return true;
            }
            return false;
        })) << "the picture is not shown one to one at the window's bottom-left: "
            << Shows(X().Grab(place), expected).message();
        return place;
    }
};

TEST_P(ScaledDesktopTest, ThePictureCoversExactlyItsOwnNumberOfScreenPixels) {
    const Bitmap picture = Noise(PictureWidth, PictureHeight);
    for (double scale : Scales) {
        SCOPED_TRACE("scale " + ScaleText(scale));
        const Rect place = StartScaled(scale, picture);
        // The window holds the picture and at most the one screen pixel more
        // that its last logical unit may cover, grey.
        const Rect inside = X().Geometry(MainWindow());
        EXPECT_GE(inside.width, PictureWidth);
        EXPECT_LE(inside.width, PictureWidth + 1);
        if (inside.width > PictureWidth) {
            EXPECT_EQ(X().Pixel(place.x + PictureWidth, place.CentreY()), 0x808080u);
        }
    }
}

// The narrowest window keeps its width in logical units: 260 of them.
TEST_P(ScaledDesktopTest, ASmallPictureGetsTheNarrowestWindowScaledWithTheDesktop) {
    const Bitmap picture = Noise(100, 80);
    for (double scale : Scales) {
        SCOPED_TRACE("scale " + ScaleText(scale));
        const Rect place = StartScaled(scale, picture);
        // The window may take its final width after the picture first shows.
        const long width = std::lround(260 * scale);
        EXPECT_TRUE(WaitFor([&] {
            return X().Geometry(MainWindow()).width == width && X().Pixel(place.x + 120, place.CentreY()) == 0x808080u;
        })) << "the window is "
            << X().Geometry(MainWindow()).width << " wide, not " << width
            << ", or there is no grey band beside the picture";
    }
}

TEST_P(ScaledDesktopTest, ADragSelectsTheImagePixelsUnderTheScreenPixelsPressedAndReleased) {
    const Bitmap picture = Noise(PictureWidth, PictureHeight);
    for (double scale : Scales) {
        SCOPED_TRACE("scale " + ScaleText(scale));
        const Rect place = StartScaled(scale, picture);
        ASSERT_TRUE(X().Activate(MainWindow()));
        // Odd screen pixels lie between two logical units at 1.5.
        const int left = 101, top = 77, right = 533, bottom = 391;
        X().MoveMouse(place.x + left, place.y + top);
        X().Press(1);
        EXPECT_TRUE(WaitFor([&] { return X().Title(MainWindow()) == "Release mouse button to end selection!"; }));
        X().MoveMouse(place.x + right, place.y + bottom);
        X().Release(1);
        EXPECT_TRUE(WaitFor([&] { return X().Title(MainWindow()) == "Quorvane - " + Path("picture.bmp"); }));
        const Bitmap copy = CopiedSelection();
        ASSERT_EQ(copy.Width(), right - left + 1);
        ASSERT_EQ(copy.Height(), bottom - top + 1);
        EXPECT_TRUE(IsPart(copy, picture, left, top));
    }
}

// The loupe shows the 80 x 60 image pixels around the pointer's pixel, each
// as 2 x 2 logical units: 2 x 2 times the scale in screen pixels.
TEST_P(ScaledDesktopTest, TheLoupeShowsTheImagePixelsAroundThePointer) {
    const Bitmap picture = Noise(PictureWidth, PictureHeight);
    for (double scale : Scales) {
        SCOPED_TRACE("scale " + ScaleText(scale));
        const Rect place = StartScaled(scale, picture);
        X().Click(place.x + 20, place.y + 20, 3);
        const Window zoom = ExpectWindow("Zoom");
        ASSERT_NE(zoom, 0u);
        const int pointerX = 301, pointerY = 203;
        X().MoveMouse(place.x + pointerX, place.y + pointerY);
        const Rect loupe = X().Geometry(zoom);
        const double block = 2 * scale;
        // A fractional ratio may leave the loupe's last screen column and row
        // beyond its sample, black.
        const int width = static_cast<int>(157 * scale), height = static_cast<int>(117 * scale);
        const auto expected = [&](int x, int y) -> std::optional<std::uint32_t> {
            if (x >= width || y >= height) return {};
            return ScreenColour(picture.Pixel(pointerX - 39 + static_cast<int>(x / block),
                                              pointerY - 29 + static_cast<int>(y / block)));
        };
        EXPECT_TRUE(WaitFor([&] { return Shows(X().Grab(loupe), expected); }))
            << Shows(X().Grab(loupe), expected).message();
    }
}

// The retouch window opens whole on the screen and shows the picture one to
// one too, and its eyedropper takes the image pixel under the pointer: the
// colour swatch shows the colour the screen showed there.
TEST_P(ScaledDesktopTest, TheRetouchEyedropperPicksTheImagePixelUnderThePointer) {
    const Bitmap picture = Noise(PictureWidth, PictureHeight);
    for (double scale : Scales) {
        SCOPED_TRACE("scale " + ScaleText(scale));
        StartScaled(scale, picture);
        Menu("alt+i", {"r", "Return"});
        const Window retouch = ExpectWindow("Quorvane - retouch window");
        ASSERT_NE(retouch, 0u);
        ASSERT_TRUE(X().Activate(retouch));
        const Rect frame = X().Frame(retouch);
        EXPECT_LE(frame.y + frame.height, Screen().height) << "the retouch window reaches below the screen";
        const Rect inside = X().Geometry(retouch);
        // A point of the picture, on an odd screen pixel.
        const int x = inside.x + static_cast<int>(300 * scale) + 1, y = inside.y + static_cast<int>(100 * scale) + 1;
        const auto oneToOne = [&] {
            const std::uint32_t shown = X().Pixel(x, y);
            for (int py = 1; py + 1 < picture.Height(); ++py)
                for (int px = 1; px + 1 < picture.Width(); ++px)
                    if (ScreenColour(picture.Pixel(px, py)) == shown)
                        return X().Pixel(x + 1, y + 1) == ScreenColour(picture.Pixel(px + 1, py + 1)) &&
                               X().Pixel(x - 1, y - 1) == ScreenColour(picture.Pixel(px - 1, py - 1));
            return false;
        };
        EXPECT_TRUE(WaitFor(oneToOne)) << "the retouch window does not show the picture one to one";
        const std::uint32_t shown = X().Pixel(x, y);
        X().Click(x, y, 3);
        EXPECT_TRUE(WaitFor([&] {
            const Pixels window = X().Grab(inside);
            return std::count(window.rgb.begin(), window.rgb.end(), shown) > 1000;
        })) << "the swatch does not show the picked colour";
    }
}

QUORVANE_SESSION_TESTS(ScaledDesktopTest);

}  // namespace
}  // namespace quorvane::session

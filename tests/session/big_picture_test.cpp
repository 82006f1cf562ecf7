// A photo larger than the screen: the window keeps to the work area with its
// title bar in reach, the picture scrolls under it at its natural size, and
// whatever the user points at is the picture's own pixel. Pictures that fit
// keep the window exactly their size.
#include <algorithm>

#include "session/session_fixture.h"

namespace quorvane::session {
namespace {

constexpr int PhotoWidth = 6000, PhotoHeight = 4000;
constexpr std::uint32_t White = 0xffffff;

// A picture whose pixels say where they are: red and green hold the low 8
// bits of x and y, blue the next 4 bits of each, so every square of 4096 x
// 4096 pixels holds each colour once.
Bitmap Coordinates(int width, int height) {
    Bitmap picture(width, height);
    for (int y = 0; y < height; ++y) {
        std::uint8_t* pixel = picture.ScanLine(y);
        for (int x = 0; x < width; ++x, pixel += Bitmap::BytesPerPixel) {
            pixel[0] = static_cast<std::uint8_t>((x >> 8 & 15) << 4 | (y >> 8 & 15));
            pixel[1] = static_cast<std::uint8_t>(y);
            pixel[2] = static_cast<std::uint8_t>(x);
        }
    }
    return picture;
}

// The one coordinate in [low, low + 4096) whose low 12 bits are these.
int Unwrap(int bits, int low) { return low + ((bits - low) % 4096 + 4096) % 4096; }

struct Pixel {
    int x, y;
};

// The pixel of the coordinate picture that shows this colour, taken from the
// square whose top-left corner is `low`.
Pixel Decode(std::uint32_t rgb, Pixel low) {
    const int blue = rgb & 0xff;
    return {Unwrap((blue >> 4) << 8 | (rgb >> 16 & 0xff), low.x), Unwrap((blue & 15) << 8 | (rgb >> 8 & 0xff), low.y)};
}

class BigPictureTest : public SessionTest {
public:
    ScreenOptions Screen() const override { return {1920, 1080, GetParam()}; }

    // Starts the editor on the coordinate picture and waits until its window
    // has settled on the screen.
    void StartOnPhoto() {
        photo_ = Coordinates(PhotoWidth, PhotoHeight);
        StartEditor({{WriteImage("photo.bmp", photo_)}, {}});
        ExpectSettled(MainWindow());
        ASSERT_TRUE(X().Activate(MainWindow()));
    }

    // Waits until the window lies on the screen and shows the photo at its
    // natural size: neighbouring screen pixels are neighbouring photo pixels.
    void ExpectSettled(Window window) {
        EXPECT_TRUE(WaitFor([&] { return OnScreen(X().Frame(window)); })) << "the window reaches past the screen";
        EXPECT_TRUE(WaitFor([&] {
            const Rect inside = X().Geometry(window);
            const Pixel a = ShownAt(inside.x + 600, inside.y + 500, {0, 0});
            const Pixel b = ShownAt(inside.x + 601, inside.y + 501, {0, 0});
            return b.x - a.x == 1 && b.y - a.y == 1;
        })) << "the photo does not show one to one";
    }

    // The window with its frame is as large as the screen; under a window
    // manager its title bar lies above it on the screen.
    void ExpectFillsTheScreen(Window window) {
        const Rect frame = X().Frame(window);
        const Rect inside = X().Geometry(window);
        EXPECT_EQ(frame.width, X().ScreenRect().width);
        EXPECT_EQ(frame.height, X().ScreenRect().height);
        if (X().HasWindowManager()) {
            EXPECT_GT(inside.y, frame.y) << "no title bar above the window";
        }
    }

    bool OnScreen(const Rect& frame) {
        const Rect screen = X().ScreenRect();
        return frame.width > 0 && frame.x >= screen.x && frame.y >= screen.y &&
               frame.x + frame.width <= screen.x + screen.width && frame.y + frame.height <= screen.y + screen.height;
    }

    // The photo pixel the screen shows at (x, y), from the square at `low`.
    Pixel ShownAt(int x, int y, Pixel low) { return Decode(X().Pixel(x, y), low); }

    // Whether `copy` holds exactly the photo's pixels from `corner` on.
    ::testing::AssertionResult IsPhotoFrom(const Bitmap& copy, Pixel corner) {
        for (int y = 0; y < copy.Height(); ++y)
            for (int x = 0; x < copy.Width(); ++x)
                if (copy.Pixel(x, y) != photo_.Pixel(corner.x + x, corner.y + y))
                    return ::testing::AssertionFailure() << "copy pixel (" << x << ", " << y << ") is not photo pixel ("
                                                         << corner.x + x << ", " << corner.y + y << ")";
        return ::testing::AssertionSuccess();
    }

    // Presses the left button at (x, y) and returns the photo pixel pressed,
    // read beside the press marker the editor draws there (from the square at `low`).
    Pixel PressAt(int x, int y, Pixel low) {
        X().MoveMouse(x, y);
        X().Press(1);
        EXPECT_TRUE(WaitFor([&] {
            return X().Pixel(x, y) == White && X().Pixel(x + 5, y) == White && X().Pixel(x, y + 5) == White;
        })) << "no press marker";
        const Pixel beside = ShownAt(x - 1, y - 1, low);
        return {beside.x + 1, beside.y + 1};
    }

    void ReleaseAndWait() {
        X().Release(1);
        EXPECT_TRUE(WaitFor([&] { return X().Title(MainWindow()) == "Quorvane - " + Path("photo.bmp"); }))
            << "the selection did not end: " << X().Title(MainWindow());
    }

    Bitmap photo_;
};

TEST_P(BigPictureTest, TheWindowFillsTheWorkAreaWithItsTitleBarOnIt) {
    StartOnPhoto();
    ExpectFillsTheScreen(MainWindow());
}

// The window had room for a small picture in the middle of the screen; the
// photo brings it back to the screen's corner.
TEST_P(BigPictureTest, APhotoOpenedInASmallWindowBringsItOnTheScreen) {
    photo_ = Coordinates(PhotoWidth, PhotoHeight);
    const std::string path = WriteImage("photo.bmp", photo_);
    StartEditor({{WriteImage("small.bmp", Plain(300, 200, RGB(0, 0, 255)))}, {}});
    X().Move(MainWindow(), 900, 600);
    ASSERT_TRUE(WaitFor([&] { return X().Geometry(MainWindow()).x == 900; }));
    ASSERT_TRUE(X().Activate(MainWindow()));
    X().Key("ctrl+o");
    const Window dialog = ExpectWindow("Open");
    ASSERT_TRUE(X().Activate(dialog));
    X().Type(path + "\n");
    ASSERT_TRUE(WaitFor([&] { return X().Title(MainWindow()) == "Quorvane - " + path; }));
    ExpectSettled(MainWindow());
    ExpectFillsTheScreen(MainWindow());
}

TEST_P(BigPictureTest, TheRetouchWindowKeepsToTheScreenAndScrollsToo) {
    StartOnPhoto();
    Menu("alt+i", {"r", "Return"});
    const Window retouch = ExpectWindow("Quorvane - retouch window");
    ASSERT_NE(retouch, 0u);
    ExpectSettled(retouch);
    ExpectFillsTheScreen(retouch);
    ASSERT_TRUE(X().Activate(retouch));
    // The keys move the picture from the start, as they do in the main window.
    X().Key("End");
    const Rect inside = X().Geometry(retouch);
    const Pixel corner{PhotoWidth - 4096, PhotoHeight - 4096};
    EXPECT_TRUE(WaitFor([&] {
        const Pixel shown = ShownAt(inside.x + inside.width - 100, inside.y + inside.height - 100, corner);
        return shown.x >= PhotoWidth - 200 && shown.y >= PhotoHeight - 200;
    })) << "the picture did not move to its bottom-right corner";
    // The eyedropper takes the picture's pixel under the pointer: the colour
    // swatch beside the tools shows the colour the screen showed there.
    const int pickX = inside.x + inside.width - 150, pickY = inside.y + inside.height - 120;
    const std::uint32_t shown = X().Pixel(pickX, pickY);
    X().Click(pickX, pickY, 3);
    EXPECT_TRUE(WaitFor([&] {
        const Pixels controls = X().Grab({inside.x, inside.y + 240, 128, 150});
        return std::count(controls.rgb.begin(), controls.rgb.end(), shown) > 1000;
    })) << "the swatch does not show the picked colour";
}

TEST_P(BigPictureTest, AfterScrollingToTheBottomRightADragThereCopiesThatCornersPixels) {
    StartOnPhoto();
    const Rect inside = X().Geometry(MainWindow());
    X().MoveMouse(inside.CentreX(), inside.CentreY());
    // More than enough notches to reach both ends: down, then across with Shift.
    X().Wheel(PhotoHeight / 20);
    X().HoldDown("shift");
    X().Wheel(PhotoWidth / 20);
    X().LetGo("shift");
    const Pixel corner{PhotoWidth - 4096, PhotoHeight - 4096};
    const int right = inside.x + inside.width, bottom = inside.y + inside.height;
    const Pixel pressed = PressAt(right - 300, bottom - 200, corner);
    X().MoveMouse(right - 60, bottom - 50);
    const Pixel released = ShownAt(right - 60, bottom - 50, corner);
    ReleaseAndWait();
    EXPECT_GE(released.x, PhotoWidth - 100) << "not scrolled to the right end";
    EXPECT_GE(released.y, PhotoHeight - 100) << "not scrolled to the bottom";
    EXPECT_GE(pressed.x, PhotoWidth / 2);
    EXPECT_GE(pressed.y, PhotoHeight / 2);
    const Bitmap copy = CopiedSelection();
    EXPECT_EQ(copy.Width(), released.x - pressed.x + 1);
    EXPECT_EQ(copy.Height(), released.y - pressed.y + 1);
    EXPECT_TRUE(IsPhotoFrom(copy, pressed));
}

// The sideways wheel and the keys move the picture under a pointer that
// stays put, and the loupe follows what the screen now shows there.
TEST_P(BigPictureTest, TheSidewaysWheelAndTheKeysMoveThePictureAndTheLoupeFollows) {
    StartOnPhoto();
    const Rect inside = X().Geometry(MainWindow());
    X().Click(inside.x + 300, inside.y + 300, 3);
    const Window zoom = ExpectWindow("Zoom");
    ASSERT_NE(zoom, 0u);
    const Rect loupe = X().Geometry(zoom);
    const int pointerX = inside.x + inside.width - 500, pointerY = inside.y + inside.height - 400;
    ASSERT_FALSE(pointerX >= loupe.x && pointerX < loupe.x + loupe.width && pointerY >= loupe.y &&
                 pointerY < loupe.y + loupe.height);
    X().MoveMouse(pointerX, pointerY);
    const Pixel before = ShownAt(pointerX, pointerY, {0, 0});
    X().Wheel(10, true);
    EXPECT_TRUE(WaitFor([&] {
        const Pixel now = ShownAt(pointerX, pointerY, {0, 0});
        return now.x > before.x && now.y == before.y;
    })) << "the picture did not move across";
    // The loupe's middle is the pointer's pixel, doubled.
    EXPECT_TRUE(WaitFor([&] { return X().Pixel(loupe.x + 78, loupe.y + 58) == X().Pixel(pointerX, pointerY); }))
        << "the loupe does not show what lies under the pointer";
    X().Key("End");
    const Pixel corner{PhotoWidth - 4096, PhotoHeight - 4096};
    EXPECT_TRUE(WaitFor([&] {
        const Pixel shown = ShownAt(inside.x + inside.width - 100, inside.y + inside.height - 100, corner);
        return shown.x >= PhotoWidth - 200 && shown.y >= PhotoHeight - 200;
    })) << "End did not show the bottom-right corner";
    X().Key("Home");
    EXPECT_TRUE(WaitFor([&] {
        const Pixel shown = ShownAt(inside.x + 100, inside.y + 100, {0, 0});
        return shown.x == 100 && shown.y < 100;
    })) << "Home did not show the top-left corner";
}

TEST_P(BigPictureTest, ADragHeldPastTheWindowsEdgeScrollsOnItsOwn) {
    StartOnPhoto();
    const Rect inside = X().Geometry(MainWindow());
    const Pixel pressed = PressAt(inside.x + 200, inside.y + 150, {0, 0});
    const int lookX = inside.x + 700, lookY = inside.y + 600;
    const Pixel before = ShownAt(lookX, lookY, {0, 0});
    // The screen's corner lies past the picture area, on the scroll bars.
    X().MoveMouse(X().ScreenRect().width - 1, X().ScreenRect().height - 1);
    EXPECT_TRUE(WaitFor([&] {
        const Pixel now = ShownAt(lookX, lookY, {0, 0});
        return now.x >= before.x + 300 && now.y >= before.y + 300;
    })) << "the picture did not move";
    ReleaseAndWait();
    // The selection reaches from the pressed pixel past everything the
    // window showed when the drag began.
    const Bitmap copy = CopiedSelection();
    EXPECT_GT(copy.Width(), inside.width);
    EXPECT_GT(copy.Height(), inside.height);
    EXPECT_TRUE(IsPhotoFrom(copy, pressed));
}

TEST_P(BigPictureTest, PicturesThatFitGiveTheWindowTheirSize) {
    const TColor colour = RGB(0x20, 0x60, 0xa0);
    const struct { int width, height, clientWidth; } cases[] = {{100, 80, 260}, {640, 480, 640}};
    int heightBesidePicture = -1;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
        StartEditor({{WriteImage("plain.bmp", Plain(c.width, c.height, colour))}, {}});
        const Rect inside = X().Geometry(MainWindow());
        EXPECT_EQ(inside.width, c.clientWidth);
        // The menu bar: the same height above both pictures.
        if (heightBesidePicture < 0) heightBesidePicture = inside.height - c.height;
        EXPECT_EQ(inside.height - c.height, heightBesidePicture);
        const Rect area = ClientArea(c.height);
        EXPECT_TRUE(WaitFor([&] {
            return X().Pixel(area.x + c.width - 20, area.y + c.height - 20) == ScreenColour(colour);
        })) << "no picture at its bottom-right corner";
        if (c.clientWidth > c.width) {
            EXPECT_EQ(X().Pixel(area.x + c.clientWidth - 2, area.y + c.height / 2), 0x808080u);
        }
    }
}

QUORVANE_SESSION_TESTS(BigPictureTest);

}  // namespace
}  // namespace quorvane::session

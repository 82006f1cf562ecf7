// Long work in a real session: the progress window opens on top of the
// window the command came from, centred over it, with the keyboard focus,
// and its Cancel leaves the picture as it was.
#include <cstdlib>
#include <fstream>

#include "session/session_fixture.h"

namespace quorvane::session {
namespace {

using ProgressTest = SessionTest;

constexpr int Width = 1200, Height = 900;

TEST_P(ProgressTest, ALongCustomFilterShowsTheProgressWindowOnTopAndEscapeCancelsIt) {
    // Colours that hardly repeat and an expression of seconds per pass.
    Bitmap picture(Width, Height);
    for (int y = 0; y < Height; ++y)
        for (int x = 0; x < Width; ++x) picture.SetPixel(x, y, RGB(x % 256, y % 256, 12 * (x / 256) + 3 * (y / 256)));
    std::string heavy = "SIN(R1*G1+B1)";
    for (int term = 1; term < 200; ++term) heavy += "+SIN(R1*G1+B1*" + std::to_string(term) + ")";
    const std::string filter = Path("heavy.fil");
    std::ofstream(filter, std::ios::binary) << heavy << "\r\n" << heavy << "\r\n" << heavy << "\r\n";

    StartEditor({{WriteImage("photo.bmp", picture)}, {}});
    const Rect area = ClientArea(Height);
    const Rect sample{area.x + 300, area.y + 200, 200, 100};
    ASSERT_TRUE(WaitFor([&] { return X().Pixel(sample.x, sample.y) != 0; })) << "the picture never showed";
    const Pixels shown = X().Grab(sample);
    Menu("alt+i", {"c", "Return"});  // &Custom filter, before &Channels
    const Window custom = ExpectWindow("Custom filter");
    ASSERT_NE(custom, 0u);
    ClickAt(custom, 413, 36);  // Load
    const Window open = ExpectWindow("Open");
    ASSERT_TRUE(X().Activate(open));
    X().Type(filter + "\n");
    ASSERT_TRUE(WaitFor([&] { return X().Title(custom) == "Custom filter - " + filter; }));

    const std::vector<Window> before = TheEditor().Windows();
    ClickAt(custom, 365, 132);  // OK
    const Window progress = ExpectTopmostBox(before, "Quorvane");
    ASSERT_NE(progress, 0u);
    const Rect over = X().Geometry(custom);
    Rect placed{};
    const bool centred = WaitFor([&] {  // once the window manager has placed it
        placed = X().Geometry(progress);
        return std::abs(placed.CentreX() - over.CentreX()) <= 20 && std::abs(placed.CentreY() - over.CentreY()) <= 20;
    });
    EXPECT_TRUE(centred) << "centre (" << placed.CentreX() << ", " << placed.CentreY() << ") over (" << over.CentreX()
                         << ", " << over.CentreY() << ")";
    AnswerBox(progress, "Escape");

    EXPECT_TRUE(TheEditor().WaitUntilHidden(custom));
    EXPECT_TRUE(WaitFor([&] { return X().Grab(sample) == shown; })) << "the picture changed";
}

QUORVANE_SESSION_TESTS(ProgressTest);

}  // namespace
}  // namespace quorvane::session

// The window shows the document as it is now once a box has closed: the
// picture a failing filter left behind, the caption of a refused file.
#include <fstream>

#include "session/session_fixture.h"

namespace quorvane::session {
namespace {

using RepaintTest = SessionTest;

constexpr int Width = 400, Height = 300;
constexpr std::uint32_t Red = 0xc82828, Black = 0x000000;

TEST_P(RepaintTest, TheWindowShowsWhatAFailingFilterLeftWhenItsErrorCloses) {
    const struct {
        const char* what;
        std::initializer_list<std::string> keys;
    } cases[] = {
        {"Find edges", {"f", "Return"}},
        {"Drawn", {"d"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string picture = WriteImage("flat.bmp", Plain(Width, Height, RGB(0xc8, 0x28, 0x28)));
        StartEditor({{picture}, {}});
        const Rect area = ClientArea(Height);
        // Away from the selection frame and its texts.
        const int x = area.x + 300, y = area.y + 200;
        ASSERT_TRUE(WaitFor([&] { return X().Pixel(x, y) == Red; })) << "the picture never showed";
        const std::vector<Window> before = TheEditor().Windows();
        Menu("alt+i", c.keys);
        // A flat picture has no edges to stretch: the levels step divides by zero.
        const Window box = ExpectTopmostBox(before, "Quorvane");
        ASSERT_NE(box, 0u);
        AnswerBox(box);
        EXPECT_TRUE(WaitFor([&] { return X().Pixel(x, y) == Black; }))
            << "the window still shows " << std::hex << X().Pixel(x, y);
    }
}

TEST_P(RepaintTest, TheCaptionNamesARefusedFileWhenItsMessageCloses) {
    const std::string picture = WriteImage("start.bmp", Plain(Width, Height, RGB(0, 0, 255)));
    const std::string refused = Path("drawing.png");
    std::ofstream(refused) << "not a picture this editor opens";
    StartEditor({{picture}, {}});
    ASSERT_TRUE(X().Activate(MainWindow()));
    X().Key("ctrl+o");
    const Window dialog = ExpectWindow("Open");
    ASSERT_TRUE(X().Activate(dialog));
    const std::vector<Window> before = TheEditor().Windows();
    X().Type(refused + "\n");
    const Window box = ExpectTopmostBox(before, "Quorvane");
    ASSERT_NE(box, 0u);
    AnswerBox(box);
    EXPECT_TRUE(WaitFor([&] { return X().Title(MainWindow()) == "Quorvane - " + refused; }))
        << "the caption reads " << X().Title(MainWindow());
}

QUORVANE_SESSION_TESTS(RepaintTest);

}  // namespace
}  // namespace quorvane::session

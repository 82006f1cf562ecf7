// The window manager's close request (a close box, a taskbar's Close,
// Alt+F4) to every window of the editor leaves the program usable: each
// window acts as its Cancel or Close. And the resize dialog works after its
// range error.
#include <csignal>
#include <filesystem>
#include <functional>

#include "session/session_fixture.h"

namespace quorvane::session {
namespace {

using CloseRequestTest = SessionTest;

constexpr int Width = 400, Height = 300;
constexpr std::uint32_t Blue = 0x0000ff;

TEST_P(CloseRequestTest, EveryWindowActsAsItsCancelOrClose) {
    const struct {
        const char* title;
        std::function<void(SessionTest&)> open;
        // What shows that the program is usable again.
        std::function<void(SessionTest&)> afterwards;
    } cases[] = {
        {"Custom filter",
         [](SessionTest& test) {
             test.Menu("alt+i", {"c", "Return"});
         },
         [](SessionTest& test) {
             // The main window takes clicks again: a plain click is answered.
             const std::vector<Window> before = test.TheEditor().Windows();
             test.ClickPicture(Height, 20, 20);
             test.AnswerBox(test.ExpectTopmostBox(before, "Quorvane"));
         }},
        {"Zoom", [](SessionTest& test) { test.ClickPicture(Height, 20, 20, 3); },
         [](SessionTest& test) {
             // The Zoom command shows it again: its check mark went with it.
             test.Menu("alt+i", {"z"});
             test.ExpectWindow("Zoom");
         }},
        {"Palette",
         [](SessionTest& test) {
             test.Menu("alt+i", {"f", "f", "Return"});
         },
         [](SessionTest& test) {
             const Rect area = test.ClientArea(Height);
             EXPECT_EQ(test.X().Pixel(area.x + 300, area.y + 200), Blue);
         }},
        {"Resize", [](SessionTest& test) { test.Menu("alt+d", {"r"}); }, nullptr},
        {"Print", [](SessionTest& test) { test.Menu("alt+f", {"p"}); }, nullptr},
        {"Video", [](SessionTest& test) { test.Menu("alt+s", {"w"}); },
         [](SessionTest& test) {
             test.Menu("alt+s", {"w"});
             test.ExpectWindow("Video");
         }},
        {"About", [](SessionTest& test) { test.Menu("alt+h", {"a"}); }, nullptr},
        {"Quorvane - retouch window",
         [](SessionTest& test) {
             test.Menu("alt+i", {"r", "Return"});
         },
         [](SessionTest& test) {
             EXPECT_TRUE(WaitFor([&] { return test.X().IsShown(test.MainWindow()); }));
             const Rect area = test.ClientArea(Height);
             EXPECT_TRUE(WaitFor([&] { return test.X().Pixel(area.x + 300, area.y + 200) == Blue; }));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.title);
        StartEditor({{WriteImage("blue.bmp", Plain(Width, Height, RGB(0, 0, 255)))}, {}});
        c.open(*this);
        const Window window = ExpectWindow(c.title);
        ASSERT_NE(window, 0u);
        X().RequestClose(window);
        EXPECT_TRUE(TheEditor().WaitUntilHidden(window)) << "it did not close";
        if (c.afterwards) c.afterwards(*this);
        EXPECT_FALSE(TheEditor().Process().ExitStatus()) << "the editor ended";
    }
}

TEST_P(CloseRequestTest, TheMainWindowEndsTheProgram) {
    StartEditor({{WriteImage("blue.bmp", Plain(Width, Height, RGB(0, 0, 255)))}, {}});
    X().RequestClose(MainWindow());
    EXPECT_EQ(TheEditor().Process().WaitForExit(DefaultLimit), 0);
}

// A signal that ends the session (a logout's SIGHUP, SIGTERM, Ctrl+C's
// SIGINT) ends the editor as closing it does: its exchange folder, with the
// picture the retouch window works on, goes with it.
TEST_P(CloseRequestTest, TheEndOfTheSessionRemovesTheExchangeFolder) {
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(signal);
        StartEditor({{WriteImage("blue.bmp", Plain(Width, Height, RGB(0, 0, 255)))}, {}});
        Menu("alt+i", {"r", "Return"});
        ExpectWindow("Quorvane - retouch window");
        auto exchangeFolders = [&] {
            int count = 0;
            for (const auto& entry : std::filesystem::directory_iterator(TheEditor().Folder()))
                count += entry.path().filename().string().starts_with("quorvane-");
            return count;
        };
        EXPECT_EQ(exchangeFolders(), 1);
        TheEditor().Process().Signal(signal);
        EXPECT_EQ(TheEditor().Process().WaitForExit(DefaultLimit), 128 + signal);
        EXPECT_EQ(exchangeFolders(), 0);
    }
}

// An image more than 250 times wider than high cannot give the height a
// range: the error shows once, and the dialog goes on working with the
// height's range as it was. (The image fits the screen, so the window is its
// menu bar and the image.)
TEST_P(CloseRequestTest, TheResizeDialogWorksAfterItsRangeError) {
    const struct {
        const char* how;
        std::function<void(SessionTest&, Window)> close;
    } ways[] = {
        {"Cancel", [](SessionTest& test, Window resize) { test.ClickAt(resize, 310, 271); }},
        {"the close request", [](SessionTest& test, Window resize) { test.X().RequestClose(resize); }},
        {"OK at 640 x 480",
         [](SessionTest& test, Window) {
             test.X().Key("alt+6");  // "&640 X 480"
             test.X().Key("alt+o");  // "&OK"
         }},
    };
    int menuBar = 0;
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        StartEditor({{WriteImage("wide.bmp", Plain(1040, 4, RGB(0, 0, 255)))}, {}});
        menuBar = X().Geometry(MainWindow()).height - 4;
        const std::vector<Window> before = TheEditor().Windows();
        Menu("alt+d", {"r"});
        const Window box = ExpectTopmostBox(before, "Quorvane");
        ASSERT_NE(box, 0u);
        AnswerBox(box);
        // The user comes back to the dialog (the window manager may have given
        // the focus to the main window as the box closed).
        const Window resize = ExpectWindow("Resize");
        ASSERT_TRUE(X().Activate(resize));
        way.close(*this, resize);
        EXPECT_TRUE(TheEditor().WaitUntilHidden(resize)) << "the dialog did not close";
        for (Window window : TheEditor().Windows()) EXPECT_NE(X().Title(window), "Quorvane") << "a box is up";
    }
    EXPECT_TRUE(WaitFor([&] {
        const Rect main = X().Geometry(MainWindow());
        return main.width == 640 && main.height == menuBar + 480;
    })) << "the window is "
        << X().Geometry(MainWindow()).width << " x " << X().Geometry(MainWindow()).height << " with a menu bar of "
        << menuBar;
}

QUORVANE_SESSION_TESTS(CloseRequestTest);

}  // namespace
}  // namespace quorvane::session

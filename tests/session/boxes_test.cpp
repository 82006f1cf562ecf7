// Every box the editor shows opens on top of everything, over the window
// that raised it, with the keyboard focus, also when windows that stay on
// top of the others are up; when it closes, the window that raised it works.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "session/session_fixture.h"

namespace quorvane::session {
namespace {

class BoxTest : public SessionTest {
public:
    // The box's middle is the middle of the window that raised it, or as
    // near to it as the screen allows.
    void ExpectCentredOver(Window box, Window owner) {
        const Rect boxPlace = X().Geometry(box);
        const Rect ownerPlace = X().Geometry(owner);
        constexpr int FrameSlack = 16;
        auto expected = [](int ownerCentre, int length, int screenLength) {
            return std::clamp(ownerCentre - length / 2, 0, screenLength - length);
        };
        const int x = expected(ownerPlace.CentreX(), boxPlace.width, X().Options().width);
        const int y = expected(ownerPlace.CentreY(), boxPlace.height, X().Options().height);
        EXPECT_LE(std::abs(boxPlace.x - x), FrameSlack) << "box at " << boxPlace.x << "," << boxPlace.y
                                                        << ", its window at " << ownerPlace.x << "," << ownerPlace.y;
        EXPECT_LE(std::abs(boxPlace.y - y), FrameSlack) << "box at " << boxPlace.x << "," << boxPlace.y
                                                        << ", its window at " << ownerPlace.x << "," << ownerPlace.y;
    }
    // Moves a dialog away from the middle of the screen (where the main
    // window is), so that a box centred over the wrong window shows.
    void MoveAside(Window window) {
        X().Move(window, 40, 60);
        EXPECT_TRUE(WaitFor([&] {
            const Rect place = X().Geometry(window);
            return place.x == 40 && place.y == 60;
        })) << "the window did not move";
    }
};

struct BoxCase {
    const char* what;
    int width, height;  // of the document
    std::map<std::string, std::string> environment;
    // Opens the window the box will cover and returns the window the box
    // belongs to; the box opens on `raise`.
    std::function<Window(BoxTest&)> prepare;
    std::function<void(BoxTest&, Window)> raise;
    std::vector<std::string> titles;  // of the boxes, in turn
};

// The document's name in the test's folder.
constexpr const char* Document = "picture.bmp";

TEST_P(BoxTest, EveryBoxIsTopmostOverTheWindowThatRaisedIt) {
    const BoxCase cases[] = {
        {"Print > OK without a printer",
         400,
         300,
         {{"CUPS_SERVER", "/nonexistent/cups"}, {"QUORVANE_PRINT_TO_PDF", ""}},
         [](BoxTest& test) {
             test.Menu("alt+f", {"p"});
             const Window print = test.ExpectWindow("Print");
             test.MoveAside(print);
             return print;
         },
         [](BoxTest& test, Window print) { test.ClickAt(print, 50, 116); },
         {"Quorvane"}},
        {"a plain click on the picture under the Palette dialog",
         400,
         300,
         {},
         [](BoxTest& test) {
             test.Menu("alt+i", {"f", "f", "Return"});  // &Find edges, then &Feather
             test.ExpectWindow("Palette");
             return test.MainWindow();
         },
         [](BoxTest& test, Window) { test.ClickPicture(300, 20, 20); },
         {"Quorvane"}},
        {"the Resize dialog's range error",
         2600,
         10,
         {},
         [](BoxTest& test) { return test.MainWindow(); },
         [](BoxTest& test, Window) { test.Menu("alt+d", {"r"}); },
         {"Quorvane"}},
        {"Help in the custom filter dialog",
         400,
         300,
         {},
         [](BoxTest& test) {
             test.Menu("alt+i", {"c", "Return"});  // &Custom filter, before &Channels
             const Window custom = test.ExpectWindow("Custom filter");
             test.MoveAside(custom);
             return custom;
         },
         [](BoxTest& test, Window custom) { test.ClickAt(custom, 471, 24); },
         {"Quorvane"}},
        {"a driver typed into the webcam dialog",
         400,
         300,
         {{"QUORVANE_FAKE_CAMERA", "1"}},
         [](BoxTest& test) {
             test.Menu("alt+s", {"w"});
             const Window video = test.ExpectWindow("Video");
             test.MoveAside(video);
             return video;
         },
         [](BoxTest& test, Window video) {
             ASSERT_TRUE(test.X().Activate(video));
             test.ClickAt(video, 40, 266);
             test.X().Type("x");
         },
         {"Quorvane"}},
        {"Statistics under the About box",
         400,
         300,
         {},
         [](BoxTest& test) {
             test.Menu("alt+h", {"a"});
             test.ExpectWindow("About");
             return test.MainWindow();
         },
         [](BoxTest& test, Window) { test.Menu("alt+i", {"Return"}); },  // &Statistics, the first item
         {"Quorvane"}},
        {"Reload in the retouch window without its file",
         400,
         300,
         {},
         [](BoxTest& test) {
             test.Menu("alt+i", {"r", "Return"});  // &Retouch, before B&rightness
             const Window retouch = test.ExpectWindow("Quorvane - retouch window");
             for (const auto& entry : std::filesystem::directory_iterator(test.TheEditor().Folder()))
                 if (entry.path().filename().string().starts_with("quorvane-"))
                     std::filesystem::remove(entry.path() / "temp00.bmp");
             return retouch;
         },
         [](BoxTest& test, Window retouch) { test.ClickAt(retouch, 156, 32); },
         {"Quorvane"}},
        {"the scanner layer's warnings under the zoom window",
         400,
         300,
         {{"QUORVANE_TWAIN_DIR", "/nonexistent"}},
         [](BoxTest& test) {
             test.ClickPicture(300, 20, 20, 3);
             test.ExpectWindow("Zoom");
             return test.MainWindow();
         },
         [](BoxTest& test, Window) { test.Menu("alt+s", {"s"}); },
         {"TWAIN Error", "TWAIN Error"}},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string picture = WriteImage(Document, Plain(c.width, c.height, RGB(0, 0, 255)));
        StartEditor({{picture}, c.environment});
        const Window owner = c.prepare(*this);
        // The resize dialog raises its box as it opens: it is the owner then.
        std::vector<Window> before = TheEditor().Windows();
        c.raise(*this, owner);
        for (const std::string& title : c.titles) {
            const Window box = ExpectTopmostBox(before, title);
            ASSERT_NE(box, 0u);
            const std::optional<Window> resize = X().FindWindow(TheEditor().Pid(), "Resize");
            ExpectCentredOver(box, resize ? *resize : owner);
            before = TheEditor().Windows();
            AnswerBox(box);
        }
        EXPECT_TRUE(X().IsShown(owner));
    }
}

QUORVANE_SESSION_TESTS(BoxTest);

}  // namespace
}  // namespace quorvane::session

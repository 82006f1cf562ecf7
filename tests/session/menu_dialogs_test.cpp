// A dialog the user opens from the menu comes up in front with the keyboard
// focus, so Enter and Escape reach it at once.
#include <functional>

#include "session/session_fixture.h"

namespace quorvane::session {
namespace {

using MenuDialogTest = SessionTest;

TEST_P(MenuDialogTest, ADialogOpenedFromTheMenuHasTheKeyboardFocus) {
    struct Case {
        const char* title;
        std::function<void(MenuDialogTest&)> open;
    };
    const Case cases[] = {
        {"Print", [](MenuDialogTest& test) { test.Menu("alt+f", {"p"}); }},
        {"Palette",
         [](MenuDialogTest& test) {
             test.Menu("alt+i", {"f", "f", "Return"});
         }},  // &Find edges, &Feather
        {"About", [](MenuDialogTest& test) { test.Menu("alt+h", {"a"}); }},
        {"Resize", [](MenuDialogTest& test) { test.Menu("alt+d", {"r"}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        StartEditor({{WriteImage("picture.bmp", Plain(400, 300, RGB(0, 0, 255)))}, {}});
        // The main window has the focus as a user's click gives it.
        ASSERT_TRUE(X().Activate(MainWindow()));
        c.open(*this);
        const Window dialog = ExpectWindow(c.title);
        EXPECT_TRUE(WaitFor([&] { return X().Focus() == dialog; }))
            << "the focus is on \"" << X().Title(X().Focus()) << "\"";
    }
}

QUORVANE_SESSION_TESTS(MenuDialogTest);

}  // namespace
}  // namespace quorvane::session

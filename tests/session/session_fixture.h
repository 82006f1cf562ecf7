// The fixture of the session tests: an X session (shared by the tests that
// ask for the same screen and window manager), the editor in it, and what a
// user does with the editor's windows: menus by their keys, clicks on the
// picture, boxes that open and close.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "platform/bitmap.h"
#include "session/editor.h"
#include "session/wait_for.h"
#include "session/x_session.h"

namespace quorvane::session {

class SessionTest : public ::testing::TestWithParam<WindowManager> {
public:
    void SetUp() override;
    void TearDown() override;

    // The screen a test runs on: 1280 x 1024 and the test's window manager
    // unless a fixture asks for another size.
    virtual ScreenOptions Screen() const { return {1280, 1024, GetParam()}; }
    // The session of Screen(); SetUp skips the test when it cannot start.
    XSession& X() { return *session_; }

    // Starts the editor and waits for its main window, whose title is
    // "Quorvane", or "Quorvane - " and the file given.
    Editor& StartEditor(const EditorOptions& options = {});
    Editor& TheEditor() { return *editor_; }
    Window MainWindow() const { return main_; }

    // A 24-bit BMP file in the test's folder.
    std::string WriteImage(const std::string& name, const Bitmap& picture);
    std::string Path(const std::string& name) const { return (folder_ / name).string(); }

    // The main window's client area (the picture) on the screen, for a
    // document `imageHeight` high: the part of the window below the menu bar.
    Rect ClientArea(int imageHeight);
    // Clicks a point of the picture.
    void ClickPicture(int imageHeight, int x, int y, unsigned button = 1);

    // A command of the main window's menu: the keys after the menu's own
    // (alt+LETTER) are pressed while it is open.
    void Menu(const std::string& menuKey, std::initializer_list<std::string> itemKeys);

    // Waits for the box (or window) of this title that opens after `before`
    // was taken, and checks that it is the topmost window and has the
    // keyboard focus.
    Window ExpectTopmostBox(const std::vector<Window>& before, const std::string& title);
    // Closes the box with Return, as a user answers it.
    void AnswerBox(Window box, const std::string& key = "Return");

    // Copies the selection (Ctrl+C in the focused main window) and reads it
    // back from the clipboard.
    Bitmap CopiedSelection();

    // A window of the editor with this title, which must appear.
    Window ExpectWindow(const std::string& title);
    // Clicks a control of a window at its place inside the window.
    void ClickAt(Window window, int x, int y);

    std::filesystem::path folder_;

private:
    std::unique_ptr<Editor> editor_;
    XSession* session_ = nullptr;
    Window main_ = 0;
};

std::string ParamName(const ::testing::TestParamInfo<WindowManager>& info);

// Every session test runs with openbox and without a window manager.
#define QUORVANE_SESSION_TESTS(Fixture)                                                                                \
    INSTANTIATE_TEST_SUITE_P(                                                                                          \
        , Fixture,                                                                                                     \
        ::testing::Values(::quorvane::session::WindowManager::NoManager, ::quorvane::session::WindowManager::Openbox), \
        ::quorvane::session::ParamName)

// A picture of one colour.
Bitmap Plain(int width, int height, TColor colour);

// How the screen shows a colour (Pixels' 0xRRGGBB).
inline std::uint32_t ScreenColour(TColor colour) {
    return std::uint32_t(RedOf(colour)) << 16 | GreenOf(colour) << 8 | BlueOf(colour);
}

}  // namespace quorvane::session

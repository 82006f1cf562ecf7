// A private X session for tests: an Xvfb server on a display it picks
// itself, at a chosen screen size, with or without a window manager
// (openbox), and a connection to it that looks and acts as a user does:
// windows and their stacking order, the keyboard focus, the mouse and the
// keyboard (XTest), the window manager's close request, the pixels on the
// screen and the clipboard.
#pragma once

#include <X11/Xlib.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "session/child_process.h"

namespace quorvane::session {

enum class WindowManager { NoManager, Openbox };

std::string Name(WindowManager manager);

struct ScreenOptions {
    int width = 1280;
    int height = 1024;
    WindowManager manager = WindowManager::NoManager;
};

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
    int CentreX() const { return x + width / 2; }
    int CentreY() const { return y + height / 2; }
};

// Screen pixels, 0xRRGGBB, row by row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<std::uint32_t> rgb;
    std::uint32_t At(int x, int y) const { return rgb[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Pixels&) const = default;
};

class XSession {
public:
    // Starts the server and the window manager. Nothing, with the reason in
    // `whyNot`, when a program is missing or the server does not come up.
    static std::unique_ptr<XSession> Start(const ScreenOptions& options, std::string& whyNot);
    ~XSession();
    XSession(const XSession&) = delete;
    XSession& operator=(const XSession&) = delete;

    const ScreenOptions& Options() const { return options_; }
    std::string DisplayName() const { return ":" + std::to_string(display_); }
    bool HasWindowManager() const { return options_.manager != WindowManager::NoManager; }

    // Windows. A window is a program's top-level window as the program
    // made it (not the window manager's frame around it).
    // The shown top-level windows, bottom to top; pop-up menus and tool tips
    // (windows the window manager never sees) are left out.
    std::vector<Window> Stacking();
    std::vector<Window> WindowsOf(pid_t pid);
    std::string Title(Window window);
    // The window's inside (without the frame), in screen coordinates.
    Rect Geometry(Window window);
    // The window with the window manager's frame round it (title bar and
    // borders); without a window manager, the window itself.
    Rect Frame(Window window);
    Rect ScreenRect() const { return {0, 0, options_.width, options_.height}; }
    bool IsShown(Window window);
    // The shown window of `pid` whose title is `title`, if there is one.
    std::optional<Window> FindWindow(pid_t pid, const std::string& title);
    // Whether a pop-up shows (a menu that is open).
    bool PopupShown();
    Window Focus();

    // Gives the window the keyboard focus as a user would (through the
    // window manager when there is one) and waits until it has it.
    bool Activate(Window window);
    // The window manager's close request (WM_DELETE_WINDOW), as a title
    // bar's close box, a taskbar's Close or Alt+F4 sends it.
    void RequestClose(Window window);
    // Moves the window's inside to (x, y), as dragging its title bar would.
    void Move(Window window, int x, int y);

    // The mouse and the keyboard, in screen coordinates.
    void MoveMouse(int x, int y);
    void Click(int x, int y, unsigned button = 1);
    void Press(unsigned button);
    void Release(unsigned button);
    // Turns the wheel under the pointer: vertically (down for positive
    // notches), or across (right for positive notches).
    void Wheel(int notches, bool across = false);
    // Holds a key ("shift", "ctrl", "alt", or a key's name) down until LetGo.
    void HoldDown(const std::string& key);
    void LetGo(const std::string& key);
    // Keys as xdotool writes them: "Return", "alt+i", "ctrl+shift+a", "f".
    void Key(const std::string& keys);
    void Type(const std::string& text);

    Pixels Grab(const Rect& area);
    std::uint32_t Pixel(int x, int y);
    // The clipboard's content in the given format ("UTF8_STRING",
    // "image/png"), or nothing when no program offers it.
    std::optional<std::string> Clipboard(const std::string& format);

    // A folder of the session's own, removed with it.
    const std::string& Folder() const { return folder_; }

private:
    XSession() = default;
    Atom Intern(const char* name);
    std::optional<std::vector<unsigned long>> Property(Window window, Atom property, Atom type);
    std::string TextProperty(Window window, const char* name);
    Window ClientOf(Window window);
    Window TopLevelOf(Window window);
    void KeyEvent(KeySym key, bool press);
    static KeySym KeyNamed(const std::string& name);
    void Sync();

    ScreenOptions options_;
    int display_ = -1;
    ChildProcess server_;
    ChildProcess manager_;
    std::string folder_;
    Display* connection_ = nullptr;
    Window root_ = 0;
    Window clipboardWindow_ = 0;
};

}  // namespace quorvane::session

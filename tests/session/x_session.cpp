/*
 * Starts a private Xvfb server, connects to it with Xlib and, when asked, starts openbox and waits
 * until it manages windows; everything after that goes through the one connection in
 * `connection_`, with `root_` as the root window. Window queries walk the tree from the root with
 * XQueryTree, then use WM_STATE to step from a frame down to the program's window and _NET_WM_PID
 * to keep only program windows. Input is faked with XTest, screen pixels are read with XGetImage,
 * and the clipboard is read through a hidden window made on first use. Most calls end with or
 * begin with Sync, so the server has handled every earlier request before a test looks. The
 * destructor closes the connection, stops openbox, then Xvfb, and removes the session folder.
 */
#include "session/x_session.h"

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <deque>
#include <filesystem>
#include <sstream>

#include "session/wait_for.h"

namespace quorvane::session {

namespace {

// The EWMH source indication for pagers and other tools acting for the user, so the window manager
// treats the request as a direct user action.
constexpr long SourceIndicationPager = 2;

// Windows come and go while a test looks at them: a request about one that
// is gone fails quietly instead of ending the test program.
int IgnoreError(Display*, XErrorEvent*) { return 0; }

// Reads the display number Xvfb writes to its -displayfd pipe when it is ready.
std::optional<int> ReadDisplayNumber(int descriptor, std::chrono::milliseconds limit) {
    // Collects bytes until a newline arrives; for "1\n" it returns 1.
    std::string line;
    const auto end = std::chrono::steady_clock::now() + limit;
    while (line.find('\n') == std::string::npos) {
        // Recomputed on each pass, so interrupted or partial reads never stretch the total wait
        // past `limit`.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::nullopt;
        pollfd ready{descriptor, POLLIN, 0};
        // A poll timeout or error just loops; the next pass then finds no time left and gives up.
        if (::poll(&ready, 1, static_cast<int>(left.count())) <= 0) continue;
        char buffer[32];
        const ssize_t count = ::read(descriptor, buffer, sizeof buffer);
        // Zero means every write end is closed, which happens when Xvfb exits before it is ready.
        if (count <= 0) return std::nullopt;
        line.append(buffer, static_cast<std::size_t>(count));
    }
    return std::stoi(line);
}

// Splits on '+' and treats the last part as the key: "ctrl+shift+a" gives key "a" with modifiers
// {"ctrl", "shift"}. A trailing '+' in a longer string means the plus key itself, so "ctrl++"
// gives key "plus".
std::pair<std::string, std::vector<std::string>> SplitKeys(const std::string& keys) {
    std::vector<std::string> parts;
    std::stringstream stream(keys);
    for (std::string part; std::getline(stream, part, '+');) parts.push_back(part);
    if (keys.size() > 1 && keys.back() == '+') parts.push_back("plus");
    std::string key = parts.empty() ? std::string() : parts.back();
    if (!parts.empty()) parts.pop_back();
    return {key, parts};
}

// Only these four names count as modifiers, each as its left-hand key; anything else gives
// NoSymbol so callers fall back to XStringToKeysym.
KeySym ModifierKey(const std::string& name) {
    if (name == "ctrl") return XK_Control_L;
    if (name == "alt") return XK_Alt_L;
    if (name == "shift") return XK_Shift_L;
    if (name == "super") return XK_Super_L;
    return NoSymbol;
}

}  // namespace

std::string Name(WindowManager manager) { return manager == WindowManager::Openbox ? "openbox" : "no window manager"; }

// Each failure after the session object exists returns nullptr, which destroys it, so the
// destructor stops whatever was already started and removes the folder.
std::unique_ptr<XSession> XSession::Start(const ScreenOptions& options, std::string& whyNot) {
    if (!OnPath("Xvfb")) {
        whyNot = "Xvfb is not installed";
        return nullptr;
    }
    if (options.manager == WindowManager::Openbox && !OnPath("openbox")) {
        whyNot = "openbox is not installed";
        return nullptr;
    }
    std::unique_ptr<XSession> session(new XSession);
    session->options_ = options;
    // mkdtemp replaces the X's in place, so the string is handed over as a writable buffer.
    std::string pattern = (std::filesystem::temp_directory_path() / "quorvane-session-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        whyNot = "no temporary folder";
        return nullptr;
    }
    session->folder_ = pattern;

    int pipe[2];
    // O_CLOEXEC keeps both ends out of programs started later; the write end is named as the
    // descriptor Xvfb inherits.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        whyNot = "no pipe";
        return nullptr;
    }
    // With the default options this is "1280x1024x24", a 24-bit screen.
    const std::string screen = std::to_string(options.width) + "x" + std::to_string(options.height) + "x24";
    // -displayfd makes Xvfb choose a free display itself and write its number to the pipe;
    // -noreset keeps the server from resetting when its last client disconnects.
    session->server_ = ChildProcess(Spawn({.arguments = {"Xvfb", "-displayfd", std::to_string(pipe[1]), "-screen", "0",
                                                         screen, "-nolisten", "tcp", "-noreset"},
                                           .environment = Environment({}),
                                           .log = session->folder_ + "/xvfb.log",
                                           .folder = {},
                                           .inheritedDescriptor = pipe[1]}));
    ::close(pipe[1]);
    // Closing this process's write end first matters: once Xvfb exits, no write end is left, so
    // the read sees end of file instead of waiting out the full limit.
    const std::optional<int> display = ReadDisplayNumber(pipe[0], DefaultLimit);
    ::close(pipe[0]);
    if (!display) {
        whyNot = "Xvfb did not start (see its log in " + session->folder_ + ")";
        return nullptr;
    }
    session->display_ = *display;
    // Set before connecting, and for the whole process, because the default handler would end the
    // program on the first error.
    XSetErrorHandler(IgnoreError);
    session->connection_ = XOpenDisplay(session->DisplayName().c_str());
    int event, error, major, minor;
    // XTest is required because every mouse and keyboard action below is faked through it.
    if (session->connection_ == nullptr || !XTestQueryExtension(session->connection_, &event, &error, &major, &minor)) {
        whyNot = "no connection to Xvfb with XTest";
        return nullptr;
    }
    session->root_ = DefaultRootWindow(session->connection_);

    // XDG_CONFIG_HOME points openbox at an empty folder inside the session, so it starts from its
    // built-in defaults rather than any user configuration.
    if (options.manager == WindowManager::Openbox) {
        const std::string config = session->folder_ + "/config";
        std::filesystem::create_directories(config);
        session->manager_ = ChildProcess(
            Spawn({.arguments = {"openbox", "--sm-disable"},
                   .environment = Environment({{"DISPLAY", session->DisplayName()}, {"XDG_CONFIG_HOME", config}}),
                   .log = session->folder_ + "/openbox.log",
                   .folder = {},
                   .inheritedDescriptor = -1}));
        // Ready once it manages a window: it gives a mapped window WM_STATE.
        XSession* self = session.get();
        // A throwaway 10x10 window; openbox gives it WM_STATE once it manages it, which the wait
        // below polls for up to DefaultLimit.
        const Window probe = XCreateSimpleWindow(self->connection_, self->root_, 0, 0, 10, 10, 0, 0, 0);
        XMapWindow(self->connection_, probe);
        const Atom state = self->Intern("WM_STATE");
        const bool managing = WaitFor([&] { return self->Property(probe, state, state).has_value(); });
        // Destroyed and synced before returning, so the probe is gone before any test looks at the
        // windows.
        XDestroyWindow(self->connection_, probe);
        self->Sync();
        if (!managing) {
            whyNot = "openbox did not start (see its log in " + session->folder_ + ")";
            return nullptr;
        }
    }
    return session;
}

// The connection is closed before the server stops; openbox stops before Xvfb; a failed folder
// removal is ignored so the destructor cannot throw.
XSession::~XSession() {
    if (connection_ != nullptr) XCloseDisplay(connection_);
    manager_.Stop();
    server_.Stop();
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
}

Atom XSession::Intern(const char* name) { return XInternAtom(connection_, name, False); }

void XSession::Sync() { XSync(connection_, False); }

// Reads up to 1024 32-bit items. Nothing when the property is missing, of another type or not
// 32-bit. Xlib hands 32-bit items back as an array of long, hence the cast to unsigned long.
std::optional<std::vector<unsigned long>> XSession::Property(Window window, Atom property, Atom type) {
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(connection_, window, property, 0, 1024, False, type, &actualType, &format, &count, &after,
                           &data) != Success ||
        actualType != type || format != 32) {
        if (data != nullptr) XFree(data);
        return std::nullopt;
    }
    const auto* values = reinterpret_cast<const unsigned long*>(data);
    std::vector<unsigned long> result(values, values + count);
    XFree(data);
    return result;
}

// Any type is accepted, but only 8-bit data counts; the length of 4096 is in 32-bit units, so at
// most 16384 bytes. A missing property gives an empty string.
std::string XSession::TextProperty(Window window, const char* name) {
    Atom actualType;
    int format;
    unsigned long count, after;
    unsigned char* data = nullptr;
    std::string text;
    if (XGetWindowProperty(connection_, window, Intern(name), 0, 4096, False, AnyPropertyType, &actualType, &format,
                           &count, &after, &data) == Success &&
        data != nullptr && format == 8)
        text.assign(reinterpret_cast<const char*>(data), count);
    if (data != nullptr) XFree(data);
    return text;
}

// The program's window inside a frame of the window manager: the one that
// carries WM_STATE; without a window manager, the window itself.
Window XSession::ClientOf(Window window) {
    const Atom state = Intern("WM_STATE");
    std::deque<Window> queue{window};
    while (!queue.empty()) {
        const Window candidate = queue.front();
        queue.pop_front();
        if (Property(candidate, state, state)) return candidate;
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (XQueryTree(connection_, candidate, &root, &parent, &children, &count)) {
            queue.insert(queue.end(), children, children + count);
            if (children != nullptr) XFree(children);
        }
    }
    return window;
}

// Climbs parents until the parent is the root, so a direct child of the root returns itself; 0
// when a query fails, such as when the window is gone.
Window XSession::TopLevelOf(Window window) {
    for (;;) {
        Window root, parent, *children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(connection_, window, &root, &parent, &children, &count)) return 0;
        if (children != nullptr) XFree(children);
        if (parent == root || parent == 0) return window;
        window = parent;
    }
}

// XQueryTree lists the root's children bottom to top, which gives the order. Each viewable,
// non-override-redirect frame is mapped to its client, and only clients with _NET_WM_PID are kept,
// which drops windows such as the openbox probe.
std::vector<Window> XSession::Stacking() {
    Sync();
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    std::vector<Window> windows;
    if (!XQueryTree(connection_, root_, &root, &parent, &children, &count)) return windows;
    const Atom pid = Intern("_NET_WM_PID");
    for (unsigned i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(connection_, children[i], &attributes)) continue;
        if (attributes.map_state != IsViewable || attributes.override_redirect) continue;
        const Window client = ClientOf(children[i]);
        if (Property(client, pid, XA_CARDINAL)) windows.push_back(client);
    }
    if (children != nullptr) XFree(children);
    return windows;
}

// Compares the first _NET_WM_PID value and keeps the bottom-to-top order of Stacking.
std::vector<Window> XSession::WindowsOf(pid_t pid) {
    std::vector<Window> windows;
    const Atom pidAtom = Intern("_NET_WM_PID");
    for (Window window : Stacking()) {
        const auto owner = Property(window, pidAtom, XA_CARDINAL);
        if (owner && !owner->empty() && static_cast<pid_t>(owner->front()) == pid) windows.push_back(window);
    }
    return windows;
}

// _NET_WM_NAME is preferred; WM_NAME is used when it is empty or absent.
std::string XSession::Title(Window window) {
    const std::string title = TextProperty(window, "_NET_WM_NAME");
    return title.empty() ? TextProperty(window, "WM_NAME") : title;
}

// XTranslateCoordinates maps the window's own origin to the root, so the position is on screen
// even when the window sits inside a frame. A window that is gone gives an all-zero Rect.
Rect XSession::Geometry(Window window) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(connection_, window, &attributes)) return {};
    int x = 0, y = 0;
    Window child;
    XTranslateCoordinates(connection_, window, root_, 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// The top-level's position is relative to the root; the border counts on both sides, so a 300-wide
// frame with a 1-pixel border gives width 302.
Rect XSession::Frame(Window window) {
    const Window frame = TopLevelOf(window);
    XWindowAttributes attributes;
    if (frame == 0 || !XGetWindowAttributes(connection_, frame, &attributes)) return {};
    return {attributes.x, attributes.y, attributes.width + 2 * attributes.border_width,
            attributes.height + 2 * attributes.border_width};
}

// IsViewable needs the window and all its ancestors mapped; a window that is gone reads as not
// shown.
bool XSession::IsShown(Window window) {
    Sync();
    XWindowAttributes attributes;
    return XGetWindowAttributes(connection_, window, &attributes) && attributes.map_state == IsViewable;
}

// The first match going bottom to top, so the lowest such window when titles repeat.
std::optional<Window> XSession::FindWindow(pid_t pid, const std::string& title) {
    for (Window window : WindowsOf(pid))
        if (Title(window) == title) return window;
    return std::nullopt;
}

// Qt marks a menu's window as a menu only the first time it opens it: any
// window the window manager never sees but a tool tip counts.
bool XSession::PopupShown() {
    Sync();
    Window root, parent, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(connection_, root_, &root, &parent, &children, &count)) return false;
    const Atom type = Intern("_NET_WM_WINDOW_TYPE");
    const Atom toolTip = Intern("_NET_WM_WINDOW_TYPE_TOOLTIP");
    bool shown = false;
    for (unsigned i = 0; i < count && !shown; ++i) {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(connection_, children[i], &attributes)) continue;
        if (attributes.map_state != IsViewable || !attributes.override_redirect) continue;
        const auto types = Property(children[i], type, XA_ATOM);
        shown = !types || std::find(types->begin(), types->end(), toolTip) == types->end();
    }
    if (children != nullptr) XFree(children);
    return shown;
}

// None, PointerRoot and the root all mean no window has the focus (0). Otherwise the focus may sit
// on an inner widget or a frame, so it climbs to the top-level and then descends to the client.
Window XSession::Focus() {
    Window focus = 0;
    int revert;
    XGetInputFocus(connection_, &focus, &revert);
    if (focus == None || focus == PointerRoot || focus == root_) return 0;
    const Window topLevel = TopLevelOf(focus);
    return topLevel == 0 ? 0 : ClientOf(topLevel);
}

// With a window manager, the EWMH request goes to the root with the redirect masks; without one,
// this process raises the window and sets the focus itself. Either way it then waits up to
// DefaultLimit for Focus to return this window, so `window` must be the client window Focus
// reports.
bool XSession::Activate(Window window) {
    if (HasWindowManager()) {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = Intern("_NET_ACTIVE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = SourceIndicationPager;
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(connection_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XRaiseWindow(connection_, window);
        XSetInputFocus(connection_, window, RevertToParent, CurrentTime);
    }
    Sync();
    return WaitFor([&] { return Focus() == window; });
}

// Sent to the window itself with an empty event mask, which delivers it to the client that created
// the window. It does not wait for the window to close.
void XSession::RequestClose(Window window) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = Intern("WM_PROTOCOLS");
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(Intern("WM_DELETE_WINDOW"));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(connection_, window, False, NoEventMask, &event);
    Sync();
}

// For the EWMH request, l[0] packs gravity 10 (static) in the low byte, bits 8 and 9 for "x set"
// and "y set", and the source indication at bit 12: 10 | 256 | 512 | 8192 = 8970. Static gravity
// makes (x, y) the position of the inside, not the frame.
void XSession::Move(Window window, int x, int y) {
    if (HasWindowManager()) {
        constexpr long StaticPlacement = 10, SetX = 1 << 8, SetY = 1 << 9;
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = Intern("_NET_MOVERESIZE_WINDOW");
        event.xclient.format = 32;
        event.xclient.data.l[0] = StaticPlacement | SetX | SetY | SourceIndicationPager << 12;
        event.xclient.data.l[1] = x;
        event.xclient.data.l[2] = y;
        XSendEvent(connection_, root_, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    } else {
        XMoveWindow(connection_, window, x, y);
    }
    Sync();
}

void XSession::MoveMouse(int x, int y) {
    // Screen -1 tells XTest to use the current screen.
    XTestFakeMotionEvent(connection_, -1, x, y, CurrentTime);
    Sync();
}

void XSession::Press(unsigned button) {
    XTestFakeButtonEvent(connection_, button, True, CurrentTime);
    Sync();
}

void XSession::Release(unsigned button) {
    XTestFakeButtonEvent(connection_, button, False, CurrentTime);
    Sync();
}

// Each step is synced separately, so the press reaches the server at the new position.
void XSession::Click(int x, int y, unsigned button) {
    MoveMouse(x, y);
    Press(button);
    Release(button);
}

// X reports wheels as buttons: 4 up, 5 down, 6 left, 7 right.
void XSession::Wheel(int notches, bool across) {
    const unsigned button = across ? (notches > 0 ? 7 : 6) : (notches > 0 ? 5 : 4);
    for (int notch = 0; notch < std::abs(notches); ++notch) {
        XTestFakeButtonEvent(connection_, button, True, CurrentTime);
        XTestFakeButtonEvent(connection_, button, False, CurrentTime);
    }
    Sync();
}

// The modifier names take precedence; anything else is looked up as an X keysym name such as
// "Return".
KeySym XSession::KeyNamed(const std::string& name) {
    const KeySym modifier = ModifierKey(name);
    return modifier != NoSymbol ? modifier : XStringToKeysym(name.c_str());
}

// Calls are expected in pairs with the same name; LetGo sends the release for it.
void XSession::HoldDown(const std::string& key) {
    KeyEvent(KeyNamed(key), true);
    Sync();
}

void XSession::LetGo(const std::string& key) {
    KeyEvent(KeyNamed(key), false);
    Sync();
}

// A key of the keyboard map, with Shift when the symbol needs it.
void XSession::KeyEvent(KeySym key, bool press) {
    const KeyCode code = XKeysymToKeycode(connection_, key);
    if (code == 0) return;
    const bool shifted =
        XkbKeycodeToKeysym(connection_, code, 0, 0) != key && XkbKeycodeToKeysym(connection_, code, 0, 1) == key;
    const KeyCode shift = XKeysymToKeycode(connection_, XK_Shift_L);
    if (shifted && press) XTestFakeKeyEvent(connection_, shift, True, CurrentTime);
    XTestFakeKeyEvent(connection_, code, press, CurrentTime);
    if (shifted && !press) XTestFakeKeyEvent(connection_, shift, False, CurrentTime);
}

// A single character that is not a keysym name falls back to its character code, which equals the
// Latin-1 keysym: "," gives 0x2c, the comma. Modifiers are pressed in order and released in
// reverse.
void XSession::Key(const std::string& keys) {
    const auto [name, modifiers] = SplitKeys(keys);
    KeySym key = XStringToKeysym(name.c_str());
    if (key == NoSymbol && name.size() == 1) key = static_cast<unsigned char>(name[0]);
    for (const std::string& modifier : modifiers) KeyEvent(ModifierKey(modifier), true);
    KeyEvent(key, true);
    KeyEvent(key, false);
    for (auto modifier = modifiers.rbegin(); modifier != modifiers.rend(); ++modifier)
        KeyEvent(ModifierKey(*modifier), false);
    Sync();
}

void XSession::Type(const std::string& text) {
    for (const char character : text) {
        // Each byte is taken as a Latin-1 keysym, except newline, which becomes Return.
        const KeySym key = character == '\n' ? XK_Return : static_cast<unsigned char>(character);
        KeyEvent(key, true);
        KeyEvent(key, false);
    }
    Sync();
}

// The area is clipped to the screen first: {-10, 5, 30, 20} on a 1280x1024 screen becomes left 0,
// right 20, top 5, bottom 25, so 20x20. An area wholly off screen returns empty Pixels.
Pixels XSession::Grab(const Rect& area) {
    const int screenWidth = DisplayWidth(connection_, DefaultScreen(connection_));
    const int screenHeight = DisplayHeight(connection_, DefaultScreen(connection_));
    const int left = std::clamp(area.x, 0, screenWidth), top = std::clamp(area.y, 0, screenHeight);
    const int right = std::clamp(area.x + area.width, 0, screenWidth);
    const int bottom = std::clamp(area.y + area.height, 0, screenHeight);
    Pixels pixels{right - left, bottom - top, {}};
    if (pixels.width <= 0 || pixels.height <= 0) return {};
    // Sync first, so this connection's earlier requests are done before the screen is read.
    Sync();
    XImage* image = XGetImage(connection_, root_, left, top, static_cast<unsigned>(pixels.width),
                              static_cast<unsigned>(pixels.height), AllPlanes, ZPixmap);
    if (image == nullptr) return {};
    pixels.rgb.reserve(static_cast<std::size_t>(pixels.width) * pixels.height);
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x) {
            const unsigned long value = XGetPixel(image, x, y);
            const auto channel = [value](unsigned long mask) {
                // Each mask is shifted down by its count of trailing zeros and kept to 8 bits: a
                // red mask of 0xff0000 shifts by 16.
                return static_cast<std::uint32_t>((value & mask) >> __builtin_ctzl(mask)) & 0xff;
            };
            pixels.rgb.push_back(channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                                 channel(image->blue_mask));
        }
    XDestroyImage(image);
    return pixels;
}

// Off-screen coordinates give 0, the same as a black pixel.
std::uint32_t XSession::Pixel(int x, int y) {
    const Pixels pixel = Grab({x, y, 1, 1});
    return pixel.rgb.empty() ? 0 : pixel.At(0, 0);
}

std::optional<std::string> XSession::Clipboard(const std::string& format) {
    // Made once and kept; it is never mapped and only receives the selection. PropertyChangeMask
    // is needed for the piecewise (INCR) transfer.
    if (clipboardWindow_ == 0) {
        clipboardWindow_ = XCreateSimpleWindow(connection_, root_, 0, 0, 1, 1, 0, 0, 0);
        XSelectInput(connection_, clipboardWindow_, PropertyChangeMask);
    }
    const Atom property = Intern("QUORVANE_TEST_CLIPBOARD");
    // Asks the clipboard owner to convert to `format` and store the result in a property on the
    // hidden window; the answer arrives as SelectionNotify.
    XConvertSelection(connection_, Intern("CLIPBOARD"), Intern(format.c_str()), property, clipboardWindow_,
                      CurrentTime);
    Sync();
    XEvent event;
    if (!WaitFor([&] { return XCheckTypedWindowEvent(connection_, clipboardWindow_, SelectionNotify, &event); }))
        return std::nullopt;
    // A None property means the owner could not convert, or there is no owner.
    if (event.xselection.property == None) return std::nullopt;

    // One property holds it all, or (INCR) the owner sends it in pieces, each
    // taken by deleting the property.
    auto take = [&](Atom& type) {
        std::string bytes;
        long offset = 0;
        for (;;) {
            int format8;
            unsigned long count, after;
            unsigned char* data = nullptr;
            // Offset and length are in 32-bit units, so each call reads up to 256 KiB.
            if (XGetWindowProperty(connection_, clipboardWindow_, property, offset, 1 << 16, False, AnyPropertyType,
                                   &type, &format8, &count, &after, &data) != Success)
                break;
            // 32-bit data comes back as longs from Xlib, so one item occupies sizeof(long) bytes
            // there.
            const std::size_t unit = format8 == 32 ? sizeof(long) : static_cast<std::size_t>(format8 / 8);
            if (data != nullptr) {
                bytes.append(reinterpret_cast<const char*>(data), count * unit);
                XFree(data);
            }
            // Converts the bytes read back to 32-bit units for the next offset.
            offset += static_cast<long>(count * unit / 4);
            if (after == 0) break;
        }
        // Deleting the property also tells an INCR owner to send its next piece.
        XDeleteProperty(connection_, clipboardWindow_, property);
        Sync();
        return bytes;
    };
    Atom type = None;
    std::string bytes = take(type);
    // The first INCR property carries only a size, so those bytes are dropped.
    if (type != Intern("INCR")) return bytes;
    bytes.clear();
    for (;;) {
        // Each piece is announced by a new value on the property, and each wait may take up to
        // DefaultLimit before giving up.
        if (!WaitFor([&] {
                return XCheckTypedWindowEvent(connection_, clipboardWindow_, PropertyNotify, &event) &&
                       event.xproperty.atom == property && event.xproperty.state == PropertyNewValue;
            }))
            return std::nullopt;
        const std::string piece = take(type);
        // An empty piece marks the end of an INCR transfer.
        if (piece.empty()) return bytes;
        bytes += piece;
    }
}

}  // namespace quorvane::session

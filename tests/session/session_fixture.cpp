/*
 * Implements the session fixture. SetUp finds or starts the X session for the test's screen and
 * window manager, which later tests with the same key share, and skips the test when there is
 * none. It then makes a new temporary folder. StartEditor records the editor and its main window,
 * which Menu, ClientArea and the box helpers then act on, so it must run before them. The lookups
 * that wait for windows add a failure and return window 0 instead of stopping the test.
 */
#include "session/session_fixture.h"

#include <unistd.h>

#include <map>
#include <sstream>
#include <tuple>

#include "platform/bmp.h"

namespace quorvane::session {

namespace {

// One session per screen, started by the first test that needs it and
// stopped when the program ends.
struct SharedSession {
    // Left null with whyNot set after a failed start, so later tests with the same key skip for
    // the same reason without trying again.
    std::unique_ptr<XSession> session;
    std::string whyNot;
};

SharedSession& SessionFor(const ScreenOptions& options) {
    static std::map<std::tuple<int, int, WindowManager>, SharedSession> sessions;
    // The key holds only size and manager, so fixtures that differ in nothing else share one
    // session.
    SharedSession& shared = sessions[{options.width, options.height, options.manager}];
    if (!shared.session && shared.whyNot.empty()) {
        shared.session = XSession::Start(options, shared.whyNot);
        // whyNot must never stay empty after a failure, or the next test would try to start the
        // session again and its skip would give no reason.
        if (!shared.session && shared.whyNot.empty()) shared.whyNot = "the X session did not start";
    }
    return shared;
}

std::string Titles(XSession& x, const std::vector<Window>& windows) {
    std::ostringstream text;
    for (Window window : windows) text << " [" << x.Title(window) << "]";
    return text.str();
}

}  // namespace

std::string ParamName(const ::testing::TestParamInfo<WindowManager>& info) {
    return info.param == WindowManager::NoManager ? "NoWindowManager" : "Openbox";
}

Bitmap Plain(int width, int height, TColor colour) {
    Bitmap picture(width, height);
    picture.Fill(colour);
    return picture;
}

void SessionTest::SetUp() {
    SharedSession& shared = SessionFor(Screen());
    if (!shared.session) GTEST_SKIP() << "no X session with " << Name(GetParam()) << ": " << shared.whyNot;
    session_ = shared.session.get();
    // The pid keeps runs apart and the counter keeps tests apart within one run, so no test sees
    // another's files.
    static int counter = 0;
    folder_ = std::filesystem::temp_directory_path() /
              ("quorvane-session-test-" + std::to_string(::getpid()) + "-" + std::to_string(++counter));
    std::filesystem::create_directories(folder_);
}

void SessionTest::TearDown() {
    // The log has to be read here, before reset drops the editor.
    if (editor_ && HasFailure()) std::cerr << "editor log:\n" << editor_->Log();
    editor_.reset();
    if (!folder_.empty()) std::filesystem::remove_all(folder_);
}

Editor& SessionTest::StartEditor(const EditorOptions& options) {
    editor_ = std::make_unique<Editor>(X(), options);
    std::string title = "Quorvane";
    // Only .bmp and .jpg arguments go into the title, each one appended. For example,
    // {"/tmp/x/picture.bmp"} waits for "Quorvane - /tmp/x/picture.bmp", while a .png argument
    // leaves "Quorvane".
    for (const std::string& argument : options.arguments)
        if (argument.find(".bmp") != std::string::npos || argument.find(".jpg") != std::string::npos)
            title += " - " + argument;
    const std::optional<Window> main = editor_->WaitForWindow(title);
    EXPECT_TRUE(main) << "no main window \"" << title << "\"; the editor's windows:" << Titles(X(), editor_->Windows());
    // With no main window, main_ is 0 and later helpers act on window 0.
    main_ = main.value_or(0);
    return *editor_;
}

std::string SessionTest::WriteImage(const std::string& name, const Bitmap& picture) {
    const std::string path = Path(name);
    WriteBmpFile(picture, path);
    return path;
}

Rect SessionTest::ClientArea(int imageHeight) {
    const Rect window = X().Geometry(main_);
    // The picture sits at the bottom of the window. For example, a window at y 100 that is 400
    // high, with a 300-high image, gives an area from y 200 that is 300 high.
    return {window.x, window.y + window.height - imageHeight, window.width, imageHeight};
}

void SessionTest::ClickPicture(int imageHeight, int x, int y, unsigned button) {
    const Rect area = ClientArea(imageHeight);
    X().Click(area.x + x, area.y + y, button);
}

void SessionTest::Menu(const std::string& menuKey, std::initializer_list<std::string> itemKeys) {
    ASSERT_TRUE(X().Activate(main_)) << "the main window does not take the focus";
    X().Key(menuKey);
    // Item keys pressed before the popup shows would reach the main window instead.
    ASSERT_TRUE(WaitFor([&] { return X().PopupShown(); })) << "the menu " << menuKey << " did not open";
    for (const std::string& key : itemKeys) X().Key(key);
}

Window SessionTest::ExpectTopmostBox(const std::vector<Window>& before, const std::string& title) {
    const std::optional<Window> box = editor_->WaitForNewWindow(before, title);
    if (!box) {
        ADD_FAILURE() << "no box \"" << title << "\" opened; the editor's windows:" << Titles(X(), editor_->Windows());
        return 0;
    }
    const bool topmost = WaitFor([&] {
        const std::vector<Window> stacking = X().Stacking();
        // Stacking lists windows bottom to top, so the last one is topmost.
        return !stacking.empty() && stacking.back() == *box;
    });
    EXPECT_TRUE(topmost) << "the box \"" << X().Title(*box)
                         << "\" is not on top; bottom to top:" << Titles(X(), X().Stacking());
    EXPECT_TRUE(WaitFor([&] { return X().Focus() == *box; }))
        << "the box \"" << X().Title(*box) << "\" has no keyboard focus; the focus is on \"" << X().Title(X().Focus())
        << "\"";
    return *box;
}

void SessionTest::AnswerBox(Window box, const std::string& key) {
    X().Key(key);
    EXPECT_TRUE(editor_->WaitUntilHidden(box)) << "the box did not close on " << key;
}

Bitmap SessionTest::CopiedSelection() {
    X().Key("ctrl+c");
    std::optional<std::string> bmp;
    EXPECT_TRUE(WaitFor([&] { return (bmp = X().Clipboard("image/bmp")).has_value(); })) << "nothing on the clipboard";
    // When the clipboard stays empty, an empty Bitmap is returned.
    if (!bmp) return {};
    return DecodeBmp(reinterpret_cast<const std::uint8_t*>(bmp->data()), bmp->size());
}

Window SessionTest::ExpectWindow(const std::string& title) {
    const std::optional<Window> window = editor_->WaitForWindow(title);
    EXPECT_TRUE(window) << "no window \"" << title << "\"; the editor's windows:" << Titles(X(), editor_->Windows());
    return window.value_or(0);
}

void SessionTest::ClickAt(Window window, int x, int y) {
    const Rect place = X().Geometry(window);
    // The offsets count from the window's Geometry origin.
    X().Click(place.x + x, place.y + y);
}

}  // namespace quorvane::session

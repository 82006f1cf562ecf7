/*
 * Launches the editor under test inside one XSession and finds its windows through that session.
 * The constructor makes a private folder under the session's folder, with a runtime subfolder in
 * it. It then starts QUORVANE_EDITOR with the given arguments, the session's display, the xcb Qt
 * platform and the Wayland and scaling variables removed, and sends its output to editor.log. The
 * wait methods poll the session's windows for the editor's pid, and they stop early with nothing
 * once the process has ended.
 */
#include "session/editor.h"

#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "session/wait_for.h"

namespace quorvane::session {

Editor::Editor(XSession& session, const EditorOptions& options) : session_(session) {
    std::string pattern = session.Folder() + "/editor-XXXXXX";
    // mkdtemp replaces the X's in place, so `pattern` becomes the unique folder's name.
    if (::mkdtemp(pattern.data()) != nullptr) folder_ = pattern;
    const std::string runtime = folder_ + "/runtime";
    std::filesystem::create_directories(runtime);
    ::chmod(runtime.c_str(), 0700);
    std::map<std::string, std::string> environment{
        {"DISPLAY", session.DisplayName()},
        {"QT_QPA_PLATFORM", "xcb"},
        {"XDG_RUNTIME_DIR", runtime},
        {"TMPDIR", folder_},
        {"WAYLAND_DISPLAY", ""},
        {"QT_SCALE_FACTOR", ""},
        {"QT_AUTO_SCREEN_SCALE_FACTOR", ""},
        {"QT_SCREEN_SCALE_FACTORS", ""},
    };
    // Options override the defaults above; an empty value, for instance for DISPLAY, drops the
    // variable through Environment.
    for (const auto& [name, value] : options.environment) environment[name] = value;
    std::vector<std::string> arguments{QUORVANE_EDITOR};
    arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
    // If Spawn returns -1, the resulting ChildProcess reports Started() as false.
    process_ = ChildProcess(Spawn({.arguments = arguments,
                                   .environment = Environment(environment),
                                   .log = folder_ + "/editor.log",
                                   .folder = folder_,
                                   .inheritedDescriptor = -1}));
}

Editor::~Editor() { process_.Stop(); }

std::string Editor::Log() const {
    std::ifstream file(folder_ + "/editor.log");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

std::vector<Window> Editor::Windows() { return session_.WindowsOf(Pid()); }

std::optional<Window> Editor::WaitForWindow(const std::string& title) {
    return WaitForWindow([&title](const std::string& candidate) { return candidate == title; });
}

// When several windows match, the last one in the list wins, which is the topmost because Windows
// lists them bottom to top.
std::optional<Window> Editor::WaitForWindow(const std::function<bool(const std::string&)>& matches) {
    std::optional<Window> found;
    WaitFor([&] {
        for (Window window : Windows())
            if (matches(session_.Title(window))) found = window;
        // An editor that has ended ends the wait at once, instead of letting it run to its limit.
        return found.has_value() || process_.ExitStatus();
    });
    return found;
}

// Windows in `before` are skipped, so an older box with the same title is not returned.
std::optional<Window> Editor::WaitForNewWindow(const std::vector<Window>& before, const std::string& title) {
    std::optional<Window> found;
    WaitFor([&] {
        for (Window window : Windows())
            if (std::find(before.begin(), before.end(), window) == before.end() && session_.Title(window) == title)
                found = window;
        return found.has_value() || process_.ExitStatus();
    });
    return found;
}

bool Editor::WaitUntilHidden(Window window) {
    return WaitFor([&] { return !session_.IsShown(window); });
}

}  // namespace quorvane::session

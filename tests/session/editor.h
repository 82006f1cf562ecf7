// The real editor, started in a test's X session with chosen arguments and
// environment, in a folder of its own (its working folder and its temporary
// folder), and ended when the test is done.
#pragma once

#include <X11/Xlib.h>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "session/child_process.h"
#include "session/x_session.h"

namespace quorvane::session {

struct EditorOptions {
    std::vector<std::string> arguments;
    // Added to (or, with an empty value, removed from) the editor's environment.
    std::map<std::string, std::string> environment;
};

class Editor {
public:
    Editor(XSession& session, const EditorOptions& options);
    ~Editor();
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    ChildProcess& Process() { return process_; }
    pid_t Pid() const { return process_.Pid(); }
    // Its own folder: working folder and TMPDIR.
    const std::string& Folder() const { return folder_; }
    std::string Log() const;

    // Its shown windows, bottom to top.
    std::vector<Window> Windows();
    // Waits for a shown window of the editor with this title, or whose title
    // `matches`.
    std::optional<Window> WaitForWindow(const std::string& title);
    std::optional<Window> WaitForWindow(const std::function<bool(const std::string&)>& matches);
    // Waits for a shown window of the editor with this title that is not
    // among `before`.
    std::optional<Window> WaitForNewWindow(const std::vector<Window>& before, const std::string& title);
    bool WaitUntilHidden(Window window);

private:
    XSession& session_;
    std::string folder_;
    ChildProcess process_;
};

}  // namespace quorvane::session

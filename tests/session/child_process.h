// Programs the session tests start, and stop again: only their own, by
// process id.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::session {

// The environment of this process with `changes` applied; an empty value
// removes the variable.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes);

struct SpawnOptions {
    std::vector<std::string> arguments;  // the program first; looked up on PATH
    std::vector<std::string> environment;
    std::string log;               // standard output and error go here
    std::string folder;            // working folder; empty keeps ours
    int inheritedDescriptor = -1;  // stays open in the child
};

// The child's process id, or -1 when it could not be started.
pid_t Spawn(const SpawnOptions& options);

// Whether a program of that name is on PATH.
bool OnPath(const std::string& program);

class ChildProcess {
public:
    ChildProcess() = default;
    explicit ChildProcess(pid_t pid) : pid_(pid) {}
    ~ChildProcess() { Stop(); }
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;

    pid_t Pid() const { return pid_; }
    bool Started() const { return pid_ > 0; }
    // The exit status once it ended (128 + the signal when a signal ended
    // it), nothing while it runs.
    std::optional<int> ExitStatus();
    std::optional<int> WaitForExit(std::chrono::milliseconds limit);
    void Signal(int signal);
    // Asks it to end (SIGTERM) and, when it will not, ends it (SIGKILL).
    void Stop();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

}  // namespace quorvane::session

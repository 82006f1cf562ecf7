/*
 * Starts the programs the session tests need and keeps track of them by process id. Environment
 * builds a child's variable list from this process's own, Spawn forks and executes a program with
 * its output sent to a log file, and ChildProcess owns the resulting id. ChildProcess polls the
 * child with a non-blocking waitpid and keeps the exit status once it has been reaped. Its
 * destructor and its move assignment stop a child that still runs, with SIGTERM first and SIGKILL
 * after.
 */
#include "session/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <thread>

extern char** environ;

namespace quorvane::session {

// A variable named in `changes` is dropped from the inherited list whatever its new value, and is
// added back only when that value is non-empty; so {"WAYLAND_DISPLAY", ""} removes it. A
// variable's name is the text before its first '='.
std::vector<std::string> Environment(const std::map<std::string, std::string>& changes) {
    std::vector<std::string> result;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable(*entry);
        if (!changes.contains(variable.substr(0, variable.find('=')))) result.push_back(variable);
    }
    for (const auto& [name, value] : changes)
        if (!value.empty()) result.push_back(name + "=" + value);
    return result;
}

// Empty PATH entries are skipped rather than read as the current folder, and an unset PATH finds
// nothing.
bool OnPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "");
    for (std::string folder; std::getline(folders, folder, ':');)
        if (!folder.empty() && ::access((folder + "/" + program).c_str(), X_OK) == 0) return true;
    return false;
}

// execvpe takes arrays of pointers that end in nullptr, and these point into the strings of
// `options`.
pid_t Spawn(const SpawnOptions& options) {
    std::vector<char*> arguments;
    for (const std::string& argument : options.arguments) arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    std::vector<char*> environment;
    for (const std::string& variable : options.environment) environment.push_back(const_cast<char*>(variable.c_str()));
    environment.push_back(nullptr);
    // The log is opened before the fork so that a failure can still be reported as -1. O_CLOEXEC
    // keeps it out of the executed program except as its output and error, because dup2 clears
    // close-on-exec on the copies.
    const int log = ::open(options.log.empty() ? "/dev/null" : options.log.c_str(),
                           O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log < 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Its own process group, so that a terminal's Ctrl+C reaches only the test.
        ::setpgid(0, 0);
        // Nothing outlives a test that dies.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        ::dup2(log, 1);
        ::dup2(log, 2);
        // Standard input comes from /dev/null, so the child never reads the test's terminal.
        const int nothing = ::open("/dev/null", O_RDONLY);
        if (nothing >= 0) ::dup2(nothing, 0);
        // Flags of 0 clear FD_CLOEXEC, so this one descriptor stays open across exec.
        if (options.inheritedDescriptor >= 0) ::fcntl(options.inheritedDescriptor, F_SETFD, 0);
        // Exit code 126 means the folder could not be entered and 127 means exec failed, which
        // sets these cases apart in ExitStatus.
        if (!options.folder.empty() && ::chdir(options.folder.c_str()) != 0) ::_exit(126);
        ::execvpe(arguments[0], arguments.data(), environment.data());
        ::_exit(127);
    }
    ::close(log);
    // In the parent this is fork's result, -1 when it failed; the log is closed either way.
    return pid;
}

// The moved-from object is left with -1, so its destructor stops nothing.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept : pid_(other.pid_), status_(other.status_) {
    other.pid_ = -1;
}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    if (this != &other) {
        // The child this object already owned is stopped before it takes the other's.
        Stop();
        pid_ = other.pid_;
        status_ = other.status_;
        other.pid_ = -1;
    }
    return *this;
}

std::optional<int> ChildProcess::ExitStatus() {
    // Once a status is kept, or when there is no child, no further waitpid is made.
    if (status_ || pid_ <= 0) return status_;
    int raw = 0;
    // WNOHANG makes waitpid return 0 while the child runs, and -1 on error; both give nothing.
    if (::waitpid(pid_, &raw, WNOHANG) != pid_) return std::nullopt;
    // A child ended by SIGTERM (15) reports 143, which is what the tests compare with 128 +
    // signal.
    status_ = WIFEXITED(raw) ? WEXITSTATUS(raw) : 128 + WTERMSIG(raw);
    return status_;
}

// The last call still returns the status of a child that ended right at the limit.
std::optional<int> ChildProcess::WaitForExit(std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!ExitStatus() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return ExitStatus();
}

void ChildProcess::Signal(int signal) {
    // A child that has already been reaped is not signalled again.
    if (pid_ > 0 && !ExitStatus()) ::kill(pid_, signal);
}

void ChildProcess::Stop() {
    if (pid_ <= 0 || ExitStatus()) return;
    ::kill(pid_, SIGTERM);
    // Each wait lasts up to 10 seconds, so Stop can block for about 20.
    if (WaitForExit(std::chrono::seconds(10))) return;
    ::kill(pid_, SIGKILL);
    WaitForExit(std::chrono::seconds(10));
}

}  // namespace quorvane::session

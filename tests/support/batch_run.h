// Running quorvane-batch from a test: its exit status and everything it printed.
#pragma once

#include <cstdio>
#include <string>

namespace quorvane::testing {

struct BatchRun {
    int status;
    std::string output;
};

// Runs the program at `batch` with the arguments (quoted by the caller where
// needed), standard error joined to standard output.
inline BatchRun RunBatch(const std::string& batch, const std::string& arguments) {
    const std::string command = "'" + batch + "' " + arguments + " 2>&1";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return {-1, "popen failed"};
    std::string output;
    char buffer[4096];
    for (std::size_t read; (read = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, read);
    return {pclose(pipe), output};
}

}  // namespace quorvane::testing

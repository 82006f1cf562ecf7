// The running children of a process with a given program name, found in
// /proc: how tests reach the scanner helper the source manager started.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace quorvane::testing {

// A zombie (ended, not yet collected) is not running.
inline std::vector<pid_t> ChildrenNamed(pid_t parent, const std::string& name) {
    std::vector<pid_t> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string file = entry.path().filename().string();
        if (file.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        if (!std::getline(stat, line)) continue;
        // pid (comm) state ppid ...; comm may hold spaces and brackets.
        const auto open = line.find('('), close = line.rfind(')');
        if (open == std::string::npos || close == std::string::npos) continue;
        std::istringstream rest(line.substr(close + 2));
        char state = 0;
        pid_t parentId = 0;
        rest >> state >> parentId;
        if (parentId == parent && state != 'Z' && line.substr(open + 1, close - open - 1) == name)
            children.push_back(static_cast<pid_t>(std::stol(file)));
    }
    return children;
}

// The environment a child started with, one "NAME=value" each.
inline std::vector<std::string> StartingEnvironment(pid_t process) {
    std::ifstream file("/proc/" + std::to_string(process) + "/environ", std::ios::binary);
    std::vector<std::string> variables;
    for (std::string variable; std::getline(file, variable, '\0');) variables.push_back(variable);
    return variables;
}

}  // namespace quorvane::testing

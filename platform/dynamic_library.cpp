/*
 * Wraps dlopen, dlsym and dlclose so that a null handle passes through harmlessly, and finds the
 * source manager's folder: a non-empty environment variable wins, else a path relative to the
 * running program.
 */
#include "platform/dynamic_library.h"

#include <dlfcn.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace quorvane {

// RTLD_NOW resolves every symbol at load, so a missing one fails here rather than at first call.
LibraryHandle LoadDynamicLibrary(const std::string& path) { return ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL); }

void* FindExport(LibraryHandle library, const std::string& name) {
    return library == nullptr ? nullptr : ::dlsym(library, name.c_str());
}

void FreeDynamicLibrary(LibraryHandle library) {
    if (library != nullptr) ::dlclose(library);
}

std::string SourceManagerFolder() {
    const char* named = std::getenv(SourceManagerFolderVariable);
    if (named != nullptr && *named != '\0') return named;
    std::error_code error;
    // An unreadable /proc/self/exe gives an empty string.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : (program.parent_path() / QUORVANE_PRIVATE_FROM_PROGRAM).lexically_normal().string();
}

bool FileExists(const std::string& path) {
    struct stat status {};
    // stat follows links, and only a regular file counts.
    return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

}  // namespace quorvane

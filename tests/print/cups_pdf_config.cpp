// Loaded into cups-pdf (LD_PRELOAD) by the private print system's backend:
// cups-pdf reads its settings from a fixed path under /etc/cups, and this
// sends that read to the private settings named by CUPS_PDF_PRIVATE_CONFIG,
// so the machine's own settings are neither used nor changed.
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

const char* privateConfig = nullptr;

__attribute__((constructor)) void RedirectConfig() {
    if (const char* path = std::getenv("CUPS_PDF_PRIVATE_CONFIG")) privateConfig = strdup(path);
    unsetenv("LD_PRELOAD");  // Ghostscript, which cups-pdf starts, runs without it
}

}  // namespace

extern "C" FILE* fopen(const char* path, const char* mode) {
    using Open = FILE* (*)(const char*, const char*);
    static const auto open = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "fopen"));
    constexpr char machineConfig[] = "/etc/cups/cups-pdf";
    if (privateConfig != nullptr && std::strncmp(path, machineConfig, sizeof machineConfig - 1) == 0)
        path = privateConfig;
    return open(path, mode);
}

// A SANE backend for the tests, loaded by SANE's dll backend as
// libsane-misbehave.so.1: one gray device, "misbehave:0", with a page of
// 16 x 8 pixels. How it misbehaves is the word in misbehave.conf in
// SANE_CONFIG_DIR, read at every call, so a test can change it between scans:
//   crash-open     sane_open crashes
//   crash-read     the second piece of the page crashes
//   hang-read      the second piece of the page never comes
//   crash-cancel   sane_cancel crashes
//   endless        the page has no known height and never ends
// Words may be combined on one line.
#include <sane/sane.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

namespace {

constexpr int Width = 16, Height = 8;

std::string Misbehaviour() {
    const char* folder = std::getenv("SANE_CONFIG_DIR");
    std::string words;
    if (folder != nullptr) std::getline(std::ifstream(std::string(folder) + "/misbehave.conf"), words);
    return words;
}

bool Does(const char* what) { return Misbehaviour().find(what) != std::string::npos; }

void Crash() { std::abort(); }

void Hang() {
    for (;;) ::pause();
}

SANE_Device device{"misbehave:0", "Quorvane", "misbehaving scanner", "flatbed scanner"};
const SANE_Device* devices[] = {&device, nullptr};
SANE_Option_Descriptor count{"",
                             "Number of options",
                             "",
                             SANE_TYPE_INT,
                             SANE_UNIT_NONE,
                             sizeof(SANE_Word),
                             SANE_CAP_SOFT_DETECT,
                             SANE_CONSTRAINT_NONE,
                             {nullptr}};
int sent = 0;  // bytes of the page handed over

}  // namespace

extern "C" {

SANE_Status sane_misbehave_init(SANE_Int* version, SANE_Auth_Callback) {
    if (version != nullptr) *version = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, 0, 0);
    return SANE_STATUS_GOOD;
}

void sane_misbehave_exit() {}

SANE_Status sane_misbehave_get_devices(const SANE_Device*** list, SANE_Bool) {
    *list = devices;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_misbehave_open(SANE_String_Const, SANE_Handle* handle) {
    if (Does("crash-open")) Crash();
    *handle = &device;
    return SANE_STATUS_GOOD;
}

void sane_misbehave_close(SANE_Handle) {}

const SANE_Option_Descriptor* sane_misbehave_get_option_descriptor(SANE_Handle, SANE_Int option) {
    return option == 0 ? &count : nullptr;
}

SANE_Status sane_misbehave_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int*) {
    if (option != 0 || action != SANE_ACTION_GET_VALUE) return SANE_STATUS_INVAL;
    *static_cast<SANE_Word*>(value) = 1;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_misbehave_get_parameters(SANE_Handle, SANE_Parameters* parameters) {
    *parameters = {SANE_FRAME_GRAY, SANE_TRUE, Width, Width, Does("endless") ? -1 : Height, 8};
    return SANE_STATUS_GOOD;
}

SANE_Status sane_misbehave_start(SANE_Handle) {
    sent = 0;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_misbehave_read(SANE_Handle, SANE_Byte* data, SANE_Int room, SANE_Int* length) {
    *length = 0;
    if (sent > 0 && Does("crash-read")) Crash();
    if (sent > 0 && Does("hang-read")) Hang();
    if (Does("endless"))
        ::usleep(5000);
    else if (sent >= Width * Height)
        return SANE_STATUS_EOF;
    // A line at a time, a gradient from left to right.
    *length = std::min(room, Width);
    for (int x = 0; x < *length; ++x) data[x] = static_cast<SANE_Byte>(x * 16);
    sent += *length;
    return SANE_STATUS_GOOD;
}

void sane_misbehave_cancel(SANE_Handle) {
    if (Does("crash-cancel")) Crash();
}

SANE_Status sane_misbehave_set_io_mode(SANE_Handle, SANE_Bool blocking) {
    return blocking ? SANE_STATUS_GOOD : SANE_STATUS_UNSUPPORTED;
}

SANE_Status sane_misbehave_get_select_fd(SANE_Handle, SANE_Int*) { return SANE_STATUS_UNSUPPORTED; }

}  // extern "C"

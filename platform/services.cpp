/*
 * Gives the program a set of services that works without any user interface. Messages go to the
 * console, while file dialogs, clipboard and cursor do nothing. TheServices hands out a non-const
 * reference to that one set, so assigning a member through it changes what every later caller
 * uses. The error helpers and the C entry point for the source manager all go through it.
 */
#include "platform/services.h"

#include <new>

#include "platform/console_messages.h"
#include "platform/twain/dsm_host.h"

namespace quorvane {

namespace {

class NoFileDialogs final : public FileDialogService {
public:
    std::optional<std::string> OpenFileName(const FileDialogRequest&) override { return std::nullopt; }
    std::optional<std::string> SaveFileName(const FileDialogRequest&) override { return std::nullopt; }
};

class NoClipboard final : public ClipboardService {
public:
    void SetImage(const Bitmap&) override {}
    std::optional<Bitmap> Image() override { return std::nullopt; }
};

class NoCursor final : public CursorService {
public:
    void SetBusy(bool) override {}
};

Services& Defaults() {
    static ConsoleMessages messages;
    static NoFileDialogs dialogs;
    static NoClipboard clipboard;
    static NoCursor cursor;
    static Services services{&messages, &dialogs, &clipboard, &cursor};
    return services;
}

}  // namespace

Services& TheServices() {
    // Initialised once, on first use; every call returns the same object.
    static Services& services = Defaults();
    return services;
}

BusyCursor::BusyCursor() { TheServices().cursor->SetBusy(true); }
BusyCursor::~BusyCursor() { TheServices().cursor->SetBusy(false); }

std::string ErrorBoxText(const std::string& message) {
    // Adds a full stop unless one ends the message: "Disk full" becomes "Disk full." and an empty
    // message becomes ".".
    if (!message.empty() && message.back() == '.') return message;
    return message + ".";
}

void ReportError(const std::exception& error) {
    // std::bad_alloc's what() text is implementation-defined, so it is replaced by a fixed one.
    const bool outOfMemory = dynamic_cast<const std::bad_alloc*>(&error) != nullptr;
    TheServices().messages->ShowError(ErrorBoxText(outOfMemory ? "Out of memory" : error.what()));
}

void ReportUnknownError() { TheServices().messages->ShowError(ErrorBoxText("Unknown error")); }

}  // namespace quorvane

extern "C" void QuorvaneShowMessage(const char* text) {
    // A null pointer from the C side shows as an empty message.
    quorvane::TheServices().messages->ShowMessage(text != nullptr ? text : "");
}

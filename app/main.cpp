// Program entry: the application object, its windows in their order of
// creation, and the event loop.
#include <QApplication>
#include <QFont>
#include <QIcon>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>

#include "app/about_box.h"
#include "app/main_form.h"
#include "app/print_form.h"
#include "app/zoom_form.h"
#include "custom/custom_filter_form.h"
#include "filters/palette.h"
#include "filters/resize.h"
#include "platform/qt/message_box.h"
#include "platform/qt/qt_message_queue.h"
#include "platform/qt/qt_services.h"
#include "platform/qt/termination_signals.h"
#include "platform/services.h"
#include "retouch/retouch_form.h"
#include "sources/webcam.h"

namespace {

// "quorvane --help" prints this, unless a file of that name is there to open.
bool AsksForHelp(int argc, char** argv) {
    std::error_code error;
    return argc == 2 && std::strcmp(argv[1], "--help") == 0 && !std::filesystem::exists(argv[1], error);
}

void PrintHelp() {
    std::printf(
        "Usage: quorvane [FILE]\n"
        "\n"
        "Opens the image editor. FILE, when given, becomes the image: a BMP or JPEG\n"
        "picture whose path contains .bmp or .jpg, in any case (photo.jpeg is refused).\n"
        "A FILE that does not exist is reported and the editor starts without an image.\n"
        "The editor needs a desktop session; quorvane-batch does its work on files\n"
        "without one.\n"
        "\n"
        "Options:\n"
        "  --help     show this text\n");
}

bool HasDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const char* value = std::getenv(name);
        if (value != nullptr && *value != '\0') return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (AsksForHelp(argc, argv)) {
        PrintHelp();
        return 0;
    }
    if (!HasDisplay()) {
        std::fprintf(stderr,
                     "Quorvane needs a desktop session (no DISPLAY is set); quorvane-batch does the editor's work "
                     "on files without one (quorvane-batch --help).\n");
        return 1;
    }
    QApplication application(argc, argv);
    QApplication::setApplicationName(quorvane::ApplicationTitle);
    quorvane::QuitOnTerminationSignals();
    Q_INIT_RESOURCE(pictures);
    Q_INIT_RESOURCE(retouch_pictures);
    // How the desktop matches the windows to the installed desktop entry and icon.
    QApplication::setDesktopFileName(QUORVANE_DESKTOP_ID);
    QApplication::setWindowIcon(QIcon(":/pictures/application.svg"));
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    QApplication::setFont(font);

    using namespace quorvane;
    std::vector<std::string> arguments(argv, argv + argc);
    auto* mainForm = new TMainForm;
    InstallQtServices(mainForm);
    SetBoxClosedHandler([mainForm] { mainForm->Invalidate(); });
    InstallQtMessageQueue();
    mainForm->FormCreate(arguments);
    ZoomForm = new TZoomForm(mainForm);
    VideoForm = new TVideoForm(mainForm);
    ResizeForm = new TResizeForm(mainForm);
    PrintForm = new TPrintForm(mainForm);
    AboutBox = new TAboutBox(mainForm);
    // Without a parent: it stays shown while the main window is hidden.
    RetouchForm = new TRetouchForm;
    PaletteForm = new TPaletteForm(mainForm);
    // Without a parent: disabling the main window while it is shown must not disable it.
    CustomFilterForm = new TCustomFilterForm;
    mainForm->show();
    const int result = QApplication::exec();
    delete CustomFilterForm;
    delete RetouchForm;
    delete mainForm;
    return result;
}

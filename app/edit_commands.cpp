// The File and Edit commands and the About command of the main window.
#include <QFileInfo>

#include "app/about_box.h"
#include "app/main_form.h"
#include "platform/qt/work_area.h"
#include "platform/services.h"

namespace quorvane {

namespace {

const FileDialogRequest OpenPictureDialog{"Images|*.bmp;*.jpg;*.jpeg", "", true};
const FileDialogRequest SavePictureDialog{"Bitmap (*.bmp)|*.bmp|JPEG (*.jpg)|*.jpg", "bmp", false};

}  // namespace

void TMainForm::OpenMenuClick(QObject*) {
    const std::optional<std::string> path = TheServices().fileDialogs->OpenFileName(OpenPictureDialog);
    if (!path) return;
    OpenNamedFile(*path);
}

void TMainForm::SaveasMenuClick(QObject*) {
    const std::optional<std::string> path = TheServices().fileDialogs->SaveFileName(SavePictureDialog);
    if (!path) return;
    // Nothing changes when the user declines: CurrentFileName keeps its old value.
    if (QFileInfo::exists(QString::fromStdString(*path)) && !TheServices().messages->Confirm("File exists. Overwrite?"))
        return;
    // The name is taken before writing, so it stays even when SaveImageFile refuses the kind.
    CurrentFileName = *path;
    SaveImageFile(CurrentFileName);
}

void TMainForm::SaveMenuClick(QObject*) { SaveImageFile(CurrentFileName); }

void TMainForm::ExitMenuClick(QObject*) {
    if (TheServices().messages->Confirm("Exit now?")) close();
}

void TMainForm::UndoMenuClick(QObject*) { RestoreUndo(); }

void TMainForm::CopyMenuClick(QObject*) {
    CopySelectionToWork();
    TheServices().clipboard->SetImage(WorkBitmap);
    // The work copy's pixels are freed once handed to the clipboard.
    WorkBitmap.ReleasePixels();
}

void TMainForm::PasteMenuClick(QObject*) {
    std::optional<Bitmap> picture = TheServices().clipboard->Image();
    if (!picture) {
        TheServices().messages->ShowMessage("No clipboard data available.");
        return;
    }
    // A paste replaces the whole image, not the selection. Clearing the name drops it from the
    // caption, and EnableImageMenus(false) does not enable Save.
    ImageBitmap = std::move(*picture);
    CurrentFileName.clear();
    SelectAll();
    ReDraw();
    EnableImageMenus(false);
}

void TMainForm::SelectallMenuClick(QObject*) {
    SelectAll();
    ReDraw();
}

// The one shared instance made at start-up, brought to the front rather than recreated.
void TMainForm::AboutMenuClick(QObject*) { ShowInFront(AboutBox); }

}  // namespace quorvane

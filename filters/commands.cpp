// The main window's Filters and Deform commands. A command with primitives
// runs its row of the command table (filters/command_table.cpp) through
// RunCommand; the others have handlers of their own.
#include "app/long_work.h"
#include "app/main_form.h"
#include "filters/command_table.h"
#include "filters/geometry.h"
#include "filters/palette.h"
#include "filters/statistics.h"
#include "platform/qt/work_area.h"

namespace quorvane {

// The steps run off the user-interface thread; Cancel puts the snapshot back.
void TMainForm::RunCommand(const CommandRow& command) {
    UpdateUndo();
    RunLongWork(this, MenuPath(command), [&command] { RunSteps(command.steps); });
    ReDraw();
}

// Statistics only reports: no snapshot, no repaint.
void TMainForm::StatisticsMenuClick(QObject*) { quorvane::Statistics(); }

// The undo snapshot is taken when the palette dialog opens; the dialog's OK
// runs the blend and the repaint.
void TMainForm::FeatherMenuClick(QObject*) {
    UpdateUndo();
    ShowInFront(PaletteForm);
}

void TMainForm::Resize(std::int32_t width, std::int32_t height) { ResizeImage(width, height); }

}  // namespace quorvane

// The Retouch command of the main window: the image goes to the retouch
// window through the exchange file, and the retouch window takes the main
// window's place.
#include "app/document.h"
#include "app/exchange_file.h"
#include "app/main_form.h"
#include "platform/qt/work_area.h"
#include "retouch/retouch_form.h"

namespace quorvane {

void TMainForm::RetouchMenuClick(QObject*) {
    UpdateUndo();
    const std::string exchangeFile = ExchangeFileName();
    if (!SaveImageFile(exchangeFile)) return;
    RetouchForm->Load(exchangeFile);
    const QMargins frame = FrameMargins(this);
    hide();
    // Placed before it shows, so that it opens where the main window was
    // instead of opening elsewhere and jumping there; as it is wider and may
    // be taller, it moves as far as it must, with the frame the main window
    // has, to stay on the work area.
    RetouchForm->move(pos());
    KeepOnWorkArea(RetouchForm, frame);
    RetouchForm->show();
}

}  // namespace quorvane

// Finding the progress window of long work from inside the loop that waits for it.
#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

#include "app/progress_form.h"

namespace quorvane::testing {

inline TProgressForm* VisibleProgressForm() {
    for (QWidget* window : QApplication::topLevelWidgets())
        if (auto* form = qobject_cast<TProgressForm*>(window); form != nullptr && form->isVisible()) return form;
    return nullptr;
}

// Runs `act` on the progress window once it shows, from the event loop of
// the command that waits for its work.
inline void WhenProgressWindowShows(std::function<void(TProgressForm&)> act) {
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        if (TProgressForm* form = VisibleProgressForm()) {
            poll->stop();
            poll->deleteLater();
            act(*form);
        }
    });
    poll->start(5);
}

}  // namespace quorvane::testing

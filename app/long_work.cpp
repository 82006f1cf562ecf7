/*
 * Runs a command's work on its own WorkThread while the user-interface thread waits. The wait
 * first lasts up to the delay; if the work is still going, a nested event loop keeps the progress
 * window updated every 40 ms until a timer sees the thread has ended. Cancel asks WorkProgress to
 * stop. A WorkCancelled from the wait or from Finish ends the command with CancelCommand.
 */
#include "app/long_work.h"

#include <QEventLoop>
#include <QTimer>

#include "app/document.h"
#include "app/progress_form.h"
#include "filters/kernels/work_progress.h"
#include "platform/services.h"

namespace quorvane {

namespace {

std::chrono::milliseconds ProgressWindowDelay{500};
// Held true across the whole wait, including the nested loop. The EndsRunning guard clears it on
// every way out, exceptions included.
bool Running = false;

// How often the progress window follows the work.
constexpr std::chrono::milliseconds FollowInterval{40};

// Shows the progress window until the work ends, moving its bar as the work goes.
void FollowInWindow(QWidget* from, const std::string& what, WorkProgress& progress, WorkThread& thread) {
    TProgressForm window(QString::fromStdString(what), from);
    window.onCancel = [&progress] { progress.Cancel(); };
    QEventLoop loop;
    QTimer follow;
    QObject::connect(&follow, &QTimer::timeout, [&] {
        window.ShowDone(progress.Done());
        if (thread.Ended()) loop.quit();
    });
    follow.start(FollowInterval);
    window.show();
    // Skips the loop when the work already ended; otherwise the timer's first check after the end
    // quits it.
    if (!thread.Ended()) loop.exec();
}

}  // namespace

bool RunLongWork(QWidget* from, const std::string& what, const std::function<void()>& work) {
    const BusyCursor busy;
    WorkProgress progress;
    try {
        Running = true;
        const struct EndsRunning {
            ~EndsRunning() { Running = false; }
        } endsRunning;
        WorkThread thread(progress, work);
        // Work ending within the delay never shows the window.
        if (!thread.WaitFor(ProgressWindowDelay)) FollowInWindow(from, what, progress, thread);
        thread.Finish();
    } catch (const WorkCancelled&) {
        CancelCommand();
        return false;
    }
    return true;
}

bool LongWorkRunning() { return Running; }

void SetProgressWindowDelay(std::chrono::milliseconds delay) { ProgressWindowDelay = delay; }

}  // namespace quorvane

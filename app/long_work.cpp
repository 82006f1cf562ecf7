#include "app/long_work.h"

#include <QEventLoop>
#include <QTimer>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "app/document.h"
#include "app/progress_form.h"
#include "filters/kernels/work_progress.h"
#include "platform/services.h"

namespace quorvane {

namespace {

std::chrono::milliseconds ProgressWindowDelay{500};
bool Running = false;

// How often the progress window follows the work.
constexpr std::chrono::milliseconds FollowInterval{40};

// The work on a thread of its own, watched by `progress`; ends with the
// error it threw, if any.
class WorkThread {
public:
    WorkThread(WorkProgress& progress, const std::function<void()>& work)
        : thread_([this, &progress, &work] { Run(progress, work); }) {}
    ~WorkThread() {
        if (thread_.joinable()) thread_.join();
    }
    WorkThread(const WorkThread&) = delete;
    WorkThread& operator=(const WorkThread&) = delete;

    // True when the work ended within `delay`.
    bool WaitFor(std::chrono::milliseconds delay) {
        std::unique_lock lock(mutex_);
        return ended_.wait_for(lock, delay, [this] { return hasEnded_; });
    }
    bool Ended() {
        const std::lock_guard lock(mutex_);
        return hasEnded_;
    }
    // Waits for the end and throws what the work threw.
    void Finish() {
        thread_.join();
        if (error_) std::rethrow_exception(error_);
    }

private:
    void Run(WorkProgress& progress, const std::function<void()>& work) {
        const WatchedBy watched(progress);
        try {
            work();
        } catch (...) {
            error_ = std::current_exception();
        }
        const std::lock_guard lock(mutex_);
        hasEnded_ = true;
        ended_.notify_all();
    }

    std::mutex mutex_;
    std::condition_variable ended_;
    bool hasEnded_ = false;
    std::exception_ptr error_;
    std::thread thread_;
};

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

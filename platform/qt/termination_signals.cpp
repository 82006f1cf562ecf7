/*
 * Lets SIGTERM, SIGINT and SIGHUP end the Qt event loop instead of killing the process mid-work.
 * The signal handler writes the signal's number as one byte into a non-blocking pipe, and a
 * QSocketNotifier on the read end turns that byte into QCoreApplication::exit with status 128 +
 * number. Call it once qApp exists, because the notifier and the connection hang on it; later
 * calls, or a failed pipe, install nothing.
 */
#include "platform/qt/termination_signals.h"

#include <errno.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QSocketNotifier>

namespace quorvane {

namespace {

// Every one of these gets the handler, and all go back to their default action once the first
// arrives.
constexpr int Signals[] = {SIGTERM, SIGINT, SIGHUP};
int WakeUpDescriptor = -1;

// All a signal handler may do: tell the event loop which signal came.
void NoteSignal(int number) {
    // write may change errno, and the interrupted code may be about to read it.
    const int saved = errno;
    const char byte = static_cast<char>(number);
    [[maybe_unused]] const ssize_t written = ::write(WakeUpDescriptor, &byte, 1);
    errno = saved;
}

}  // namespace

void QuitOnTerminationSignals() {
    int pipe[2];
    // WakeUpDescriptor doubles as the flag that the handlers are already in place.
    if (WakeUpDescriptor >= 0 || ::pipe2(pipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    WakeUpDescriptor = pipe[1];
    auto* notifier = new QSocketNotifier(pipe[0], QSocketNotifier::Read, qApp);
    QObject::connect(notifier, &QSocketNotifier::activated, qApp, [reader = pipe[0]] {
        char byte = 0;
        if (::read(reader, &byte, 1) != 1) return;
        // Restoring the defaults is what makes a second signal end the program at once.
        for (int number : Signals) ::signal(number, SIG_DFL);
        // For example SIGTERM (15) gives exit status 143.
        QCoreApplication::exit(128 + byte);
    });
    struct sigaction action {};
    action.sa_handler = NoteSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESTART resumes system calls the signal interrupted instead of failing them with EINTR.
    action.sa_flags = SA_RESTART;
    for (int number : Signals) ::sigaction(number, &action, nullptr);
}

}  // namespace quorvane

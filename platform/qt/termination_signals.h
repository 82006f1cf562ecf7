// SIGTERM, SIGINT and SIGHUP (the end of a session) end the program as
// closing its main window does: every event loop ends and the program
// returns from main, so what it made on its way (the exchange folder)
// goes with it. A second signal ends it at once.
#pragma once

namespace quorvane {

// The program's exit status after such a signal is 128 + its number.
void QuitOnTerminationSignals();

}  // namespace quorvane

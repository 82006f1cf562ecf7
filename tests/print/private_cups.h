// A CUPS daemon of the test's own: configuration, spool, logs and socket in
// a private folder, started and stopped by the test, the machine's print
// system untouched. Its queue "pdf" is a cups-pdf printer (the driver's own
// PPD) whose PDFs land in a private folder. While it runs, this process's
// CUPS client (and so Qt's print support) talks to it alone.
#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::testing {

class PrivateCups {
public:
    // What this machine lacks for the daemon and the queue, or empty.
    static std::string Missing();

    PrivateCups();  // check failure() after construction
    ~PrivateCups();
    PrivateCups(const PrivateCups&) = delete;
    PrivateCups& operator=(const PrivateCups&) = delete;

    // Why the daemon is not serving, or empty once it is.
    const std::string& failure() const { return failure_; }

    // Adds the cups-pdf queue, as the default destination when asked.
    void AddQueue(bool asDefault);
    // The queue stops accepting jobs.
    void RejectJobs();

    // Jobs the daemon holds for the queue, finished or not.
    int JobCount() const;
    // Waits until the queue has finished one more job and returns the PDF it
    // made, moved out of cups-pdf's folder; empty (with the reason recorded
    // as a test failure) when the job did not complete or made no PDF.
    std::filesystem::path WaitForPdf();

    // The daemon's and cups-pdf's logs, for failure messages.
    std::string Logs() const;
    // Whether the real cups-pdf backend runs (as root) or the stand-in does.
    static bool RealBackend();

private:
    void StartDaemon();
    bool Command(const std::string& program, const std::vector<std::string>& arguments);

    std::filesystem::path folder_;
    pid_t daemon_ = -1;
    std::string failure_;
    int finishedJobs_ = 0;
};

}  // namespace quorvane::testing

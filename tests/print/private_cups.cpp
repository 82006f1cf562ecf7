/*
 * Runs a CUPS daemon of the test's own inside a fresh temporary folder. The constructor lays out
 * the spool, log and cups-pdf folders, writes cupsd.conf, cups-files.conf and a cups-pdf.conf,
 * forks cupsd and waits until its Unix socket accepts connections. Only then does it point this
 * process's CUPS client at that socket. Callers check failure() before AddQueue, RejectJobs,
 * JobCount or WaitForPdf. Those run lpadmin or cupsreject as child processes, or query jobs
 * through the CUPS API. WaitForPdf counts completed jobs across calls in finishedJobs_ and moves
 * each PDF out of cups-pdf's folder, so the next call finds only the new one. The destructor stops
 * the daemon and deletes the folder.
 */
#include "private_cups.h"

#include <cups/cups.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace quorvane::testing {

namespace fs = std::filesystem;

namespace {

const fs::path CupsPrograms = "/usr/lib/cups";
const fs::path MachineBackend = CupsPrograms / "backend/cups-pdf";
const fs::path CupsPdfPpd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
const char* const Queue = "pdf";
// These only bound a failure: on two busy cores the daemon starts in a moment
// and a job takes seconds.
constexpr int StartDeadlineMs = 60'000;
// The whole wait for one job, from submission through filters and backend to a completed state.
constexpr int JobDeadlineMs = 120'000;
// Gives the permissions 0755: everyone may enter and read, only the owner may write.
constexpr fs::perms OthersMayRead = fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec;

// The program's path: on PATH, or in the administrator's folders, which a
// user's PATH may lack.
std::string FindProgram(const std::string& name) {
    // An unset PATH counts as empty, so only the administrator folders below are searched.
    std::string folders = std::getenv("PATH") != nullptr ? std::getenv("PATH") : "";
    // The extra folders come after PATH, so a program on PATH is preferred.
    folders += ":/usr/sbin:/sbin:/usr/bin:/bin";
    std::stringstream list(folders);
    for (std::string folder; std::getline(list, folder, ':');) {
        const fs::path candidate = fs::path(folder) / name;
        // An empty PATH entry is skipped, since it would turn the candidate into a path relative
        // to the working directory. The first executable match wins, and an empty string means
        // none was found.
        if (!folder.empty() && ::access(candidate.c_str(), X_OK) == 0) return candidate;
    }
    return {};
}

// Writes the lines, each ended with a line break.
void WriteLines(const fs::path& path, std::initializer_list<std::string> lines) {
    // Truncates any existing file; if the file cannot be opened, nothing is written and no error
    // is reported.
    std::ofstream file(path);
    for (const std::string& line : lines) file << line << '\n';
}

std::string ReadFile(const fs::path& path) {
    std::ifstream file(path);
    // A file that is missing or unreadable yields an empty string, so Logs works even before the
    // daemon has written anything.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// True only when something accepts a connection on the socket; the constructor has already checked
// that the path fits sun_path, so snprintf does not cut it.
bool Serving(const fs::path& socketPath) {
    const int socketFd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    const bool connected = ::connect(socketFd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(socketFd);
    return connected;
}

std::string GroupName() {
    const group* entry = ::getgrgid(::getgid());
    // Names the group cups-pdf writes its files for; it falls back to "root" when the current
    // group ID has no entry.
    return entry != nullptr ? entry->gr_name : "root";
}

}  // namespace

// Checks programs first, then files, and reports only the first one absent; an empty result means
// everything is present.
std::string PrivateCups::Missing() {
    for (const char* program : {"cupsd", "lpadmin", "cupsreject", "gs", "pdftoppm", "pdfinfo"})
        if (FindProgram(program).empty()) return std::string(program) + " is not installed";
    for (const fs::path& file :
         {CupsPdfPpd, MachineBackend, CupsPrograms / "filter/pdftops", CupsPrograms / "daemon/cups-exec"})
        if (!fs::exists(file)) return file.string() + " is not installed";
    return {};
}

bool PrivateCups::RealBackend() { return ::access(MachineBackend.c_str(), X_OK) == 0; }

// Every early return leaves failure_ set and daemon_ at -1, so the destructor only removes
// whatever part of the folder exists.
PrivateCups::PrivateCups() {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs the writable buffer of pattern.
    std::string pattern = (fs::temp_directory_path() / "quorvane-cups-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        failure_ = "cannot make a private folder in " + fs::temp_directory_path().string();
        return;
    }
    folder_ = pattern;
    const auto inside = [this](const char* name) { return (folder_ / name).string(); };
    // When root starts the daemon its filters run as the user lp: they must reach the queue's PPD in here.
    fs::permissions(folder_, OthersMayRead);
    const std::string socketPath = inside("cups.sock");
    // sun_path must also hold the terminating null, so a path exactly as long as the array is
    // already too long.
    if (socketPath.size() >= sizeof(sockaddr_un::sun_path)) {
        failure_ = "the private socket's path is too long: " + socketPath;
        return;
    }
    for (const char* name :
         {"etc", "spool", "log", "bin/backend", "cups-pdf/out", "cups-pdf/tmp", "client", "home", "pages"})
        fs::create_directories(folder_ / name);
    // cups-files.conf sets ServerBin to the private bin folder, so the machine's filters and
    // daemon helpers are reached through these links, next to the private backend.
    fs::create_directory_symlink(CupsPrograms / "filter", folder_ / "bin/filter");
    fs::create_directory_symlink(CupsPrograms / "daemon", folder_ / "bin/daemon");
    // The real cups-pdf needs root; CUPS runs a backend as root when only its owner may use it.
    const fs::path backend = folder_ / "bin/backend/cups-pdf";
    fs::copy_file(CUPS_PDF_BACKEND, backend);
    fs::permissions(backend, RealBackend() ? fs::perms::owner_all : OthersMayRead);

    // Out and AnonDirName name the same folder, so every PDF lands where WaitForPdf looks,
    // whichever user the job belongs to. Grp is this process's group.
    WriteLines(
        folder_ / "cups-pdf/cups-pdf.conf",
        {"Out " + inside("cups-pdf/out"), "AnonDirName " + inside("cups-pdf/out"), "Spool " + inside("cups-pdf/spool"),
         "Log " + inside("cups-pdf"), "GSTmp " + inside("cups-pdf/tmp"), "Grp " + GroupName(), "LogType 3"});
    // The daemon listens only on the private socket. With ErrorPolicy abort-job, a failing job is
    // aborted rather than stopping the queue, and WaitForPdf treats an aborted job as failure. The
    // policy opens jobs, their values and all operations to any client of that socket, so
    // cupsGetJobs2 sees every job.
    WriteLines(
        folder_ / "etc/cupsd.conf",
        {"Listen " + socketPath, "LogLevel warn", "ErrorPolicy abort-job", "Browsing No", "WebInterface No",
         "<Location />", "  Order allow,deny", "  Allow all", "</Location>", "<Policy default>",
         "  JobPrivateAccess all", "  JobPrivateValues none", "  SubscriptionPrivateAccess all",
         "  SubscriptionPrivateValues none", "  <Limit All>", "    Order deny,allow", "  </Limit>", "</Policy>"});
    // Every root, log and state folder lies inside the private folder; FileDevice No keeps file:
    // device URIs out. The two SetEnv lines hand the private cups-pdf.conf path and
    // CUPS_PDF_CONFIG_MODULE to the environment of the jobs' filters and backends.
    WriteLines(
        folder_ / "etc/cups-files.conf",
        {"ServerRoot " + inside("etc"), "RequestRoot " + inside("spool"), "CacheDir " + inside("cache"),
         "StateDir " + inside("state"), "ErrorLog " + inside("log/error_log"), "AccessLog " + inside("log/access_log"),
         "PageLog " + inside("log/page_log"), "ServerBin " + inside("bin"), "DataDir /usr/share/cups", "FileDevice No",
         "SetEnv CUPS_PDF_PRIVATE_CONFIG " + inside("cups-pdf/cups-pdf.conf"),
         std::string("SetEnv CUPS_PDF_CONFIG_MODULE ") + CUPS_PDF_CONFIG_MODULE});
    // On failure the client environment below is never changed, so a failed daemon does not
    // redirect this process's CUPS client.
    StartDaemon();
    if (!failure_.empty()) return;

    // The client side: this daemon alone, no user or machine defaults that could name another queue.
    ::setenv("CUPS_SERVER", socketPath.c_str(), 1);
    ::setenv("CUPS_SERVERROOT", inside("client").c_str(), 1);
    ::setenv("HOME", inside("home").c_str(), 1);
    // A destination named in the environment could override the private default queue, so these
    // variables are removed.
    for (const char* name : {"LPDEST", "PRINTER", "QUORVANE_PRINT_TO_PDF"}) ::unsetenv(name);
}

void PrivateCups::StartDaemon() {
    const std::string cupsd = FindProgram("cupsd");
    const std::string config = (folder_ / "etc/cupsd.conf").string();
    const std::string files = (folder_ / "etc/cups-files.conf").string();
    const std::string output = (folder_ / "log/cupsd.out").string();
    // In the child, the server variables set by an earlier PrivateCups in this process are dropped
    // before exec. Exit code 127 marks a failed exec, which the parent then sees as the daemon
    // exiting.
    daemon_ = ::fork();
    if (daemon_ == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);  // it ends with the test, however the test ends
        std::freopen(output.c_str(), "w", stdout);
        ::dup2(::fileno(stdout), STDERR_FILENO);
        for (const char* name : {"CUPS_SERVER", "CUPS_SERVERROOT"}) ::unsetenv(name);
        ::execl(cupsd.c_str(), "cupsd", "-f", "-c", config.c_str(), "-s", files.c_str(), nullptr);
        ::_exit(127);
    }
    bool exited = false;
    // Polls, while processing Qt events, until the child has exited (reaping it with WNOHANG) or
    // the socket accepts. If the child exits, the start failed even if the socket answered in the
    // same poll.
    const bool serving = QTest::qWaitFor(
                             [&] {
                                 exited = ::waitpid(daemon_, nullptr, WNOHANG) == daemon_;
                                 return exited || Serving(folder_ / "cups.sock");
                             },
                             StartDeadlineMs) &&
                         !exited;
    // A reaped pid may be reused, so it is forgotten; after a timeout it is kept, and the
    // destructor terminates the daemon.
    if (exited) daemon_ = -1;
    if (!serving) failure_ = "the private cupsd does not serve:\n" + Logs();
}

PrivateCups::~PrivateCups() {
    if (daemon_ > 0) {
        ::kill(daemon_, SIGTERM);
        ::waitpid(daemon_, nullptr, 0);
    }
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    if (!folder_.empty()) fs::remove_all(folder_, ignored);
}

bool PrivateCups::Command(const std::string& program, const std::vector<std::string>& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    QStringList list;
    for (const std::string& argument : arguments) list << QString::fromStdString(argument);
    // The program is started by its full path from FindProgram; waitForFinished(-1) waits with no
    // time limit.
    process.start(QString::fromStdString(FindProgram(program)), list);
    process.waitForFinished(-1);
    const bool succeeded = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    // Success needs a normal exit with status 0. On failure, a non-fatal test failure records the
    // merged output and the daemon logs, and the test continues.
    if (!succeeded) ADD_FAILURE() << program << " failed: " << process.readAll().toStdString() << "\n" << Logs();
    return succeeded;
}

void PrivateCups::AddQueue(bool asDefault) {
    // With the renderer Debian's package gives the PDF queue it makes.
    const bool added = Command("lpadmin", {"-p", Queue, "-E", "-v", "cups-pdf:/", "-P", CupsPdfPpd.string(), "-o",
                                           "pdftops-renderer-default=pdftocairo"});
    // The queue becomes the default only if lpadmin managed to add it.
    if (added && asDefault) Command("lpadmin", {"-d", Queue});
}

void PrivateCups::RejectJobs() { Command("cupsreject", {Queue}); }

int PrivateCups::JobCount() const {
    cups_job_t* jobs = nullptr;
    // CUPS_WHICHJOBS_ALL includes completed jobs, so the count covers every job the daemon still
    // lists for the queue; CUPS_HTTP_DEFAULT reaches the server named by CUPS_SERVER, set in the
    // constructor.
    const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, Queue, 0, CUPS_WHICHJOBS_ALL);
    cupsFreeJobs(count, jobs);
    return count;
}

fs::path PrivateCups::WaitForPdf() {
    // Completed jobs from earlier calls stay listed, so the target is one more than already seen:
    // a second call waits for 2 completed jobs.
    const int wanted = finishedJobs_ + 1;
    bool failed = false;
    const bool finished = QTest::qWaitFor(
        [&] {
            cups_job_t* jobs = nullptr;
            const int count = cupsGetJobs2(CUPS_HTTP_DEFAULT, &jobs, Queue, 0, CUPS_WHICHJOBS_ALL);
            int completed = 0;
            for (int i = 0; i < count; ++i) {
                completed += jobs[i].state == IPP_JSTATE_COMPLETED;
                // failed stays set across polls. A held, stopped, cancelled or aborted job
                // anywhere on the queue, including an earlier one, ends the wait early as a
                // failure.
                failed = failed || jobs[i].state == IPP_JSTATE_HELD || jobs[i].state == IPP_JSTATE_STOPPED ||
                         jobs[i].state == IPP_JSTATE_CANCELED || jobs[i].state == IPP_JSTATE_ABORTED;
            }
            cupsFreeJobs(count, jobs);
            return failed || completed >= wanted;
        },
        JobDeadlineMs);
    if (!finished || failed) {
        ADD_FAILURE() << "the print job did not complete:\n" << Logs();
        return {};
    }
    finishedJobs_ = wanted;
    std::vector<fs::path> pdfs;
    // Earlier PDFs have already been moved to pages, so exactly one PDF should remain here.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "cups-pdf/out"))
        if (entry.path().extension() == ".pdf") pdfs.push_back(entry.path());
    if (pdfs.size() != 1) {
        ADD_FAILURE() << "cups-pdf made " << pdfs.size() << " PDFs for one job:\n" << Logs();
        return {};
    }
    // Names the page after the job's ordinal, for example pages/2.pdf for the second job. The
    // rename stays inside the private folder.
    const fs::path page = folder_ / "pages" / (std::to_string(wanted) + ".pdf");
    fs::rename(pdfs.front(), page);
    return page;
}

std::string PrivateCups::Logs() const {
    std::string logs = "cupsd: " + ReadFile(folder_ / "log/cupsd.out") + ReadFile(folder_ / "log/error_log");
    // cups-pdf writes its logs into the folder given by Log in cups-pdf.conf; any file there whose
    // name ends in _log is appended.
    for (const fs::directory_entry& entry : fs::directory_iterator(folder_ / "cups-pdf"))
        if (entry.path().string().ends_with("_log")) logs += "cups-pdf: " + ReadFile(entry.path());
    return logs;
}

}  // namespace quorvane::testing

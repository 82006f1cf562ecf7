/*
 * Runs SANE in a separate helper process and talks to it over a Unix socket pair in messages made
 * of a header and a body. The constructor spawns the helper with its socket end as descriptor 3
 * and waits for the helper's first Status. Ordinary calls go through Call, which first Settles any
 * exchange that a Cancel cut short, then sends, then expects one answer kind. Page steps use
 * AskDuringPage and ReadPiece with the longer read patience, and with an eventfd that Cancel
 * signals to break a poll. Any protocol or I/O failure goes through Fail, which kills the helper,
 * closes the socket and makes fault_ the result of every later call.
 */
#include "platform/dsm/driver_connection.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <thread>

// glibc 2.36 declares pidfd_open without C linkage for C++.
extern "C" {
#include <sys/pidfd.h>
}

extern char** environ;

namespace quorvane::dsm {
namespace {

// Each patience covers one wait for more bytes, not a whole call; PatienceOr lets the environment
// replace both.
constexpr std::chrono::milliseconds ReadPatience{30000};
constexpr std::chrono::milliseconds CallPatience{10000};
constexpr const char* PatienceVariable = "QUORVANE_SANE_PATIENCE_MS";
// No answer but a page's data is this long.
constexpr std::uint32_t LargestAnswer = 1 << 20;
// Only Data pieces may be this long (16 MiB); a header claiming more fails the connection.
constexpr std::uint32_t LargestPiece = 1 << 24;
// The helper's end of the socket, in the helper.
constexpr int HelperSocket = 3;

// Only a whole positive decimal number is taken: "500" gives 500 ms, while "500ms", "0" or "-3"
// keep the default.
std::chrono::milliseconds PatienceOr(std::chrono::milliseconds patience) {
    const char* set = std::getenv(PatienceVariable);
    if (set == nullptr || *set == '\0') return patience;
    char* end = nullptr;
    const long value = std::strtol(set, &end, 10);
    return *end == '\0' && value > 0 ? std::chrono::milliseconds(value) : patience;
}

// The helper's environment: the program's own, and SANE_CONFIG_DIR. libsane
// reads dll.conf and each backend's configuration from the current folder
// before the system's, so a folder the program was started in could steer
// its scans (dll.conf naming "net", net.conf an address). Unless the user
// chose the folders with SANE_CONFIG_DIR, only the system's is read.
std::vector<std::string> HelperEnvironment() {
    std::vector<std::string> variables;
    for (char** variable = environ; *variable != nullptr; ++variable) variables.emplace_back(*variable);
    // A SANE_CONFIG_DIR that is already set, even to an empty string, is passed on as it is.
    if (std::getenv("SANE_CONFIG_DIR") == nullptr) variables.emplace_back("SANE_CONFIG_DIR=" QUORVANE_SANE_CONFIG_DIR);
    return variables;
}

pid_t StartHelper(const std::string& program, int socket) {
    // The helper learns its socket's number from argv[1].
    const std::string socketNumber = std::to_string(HelperSocket);
    std::vector<std::string> environment = HelperEnvironment();
    std::vector<char*> arguments = {const_cast<char*>(program.c_str()), const_cast<char*>(socketNumber.c_str()),
                                    nullptr};
    std::vector<char*> variables;
    // These pointers point into `environment`, which must outlive the spawn; data() gives the
    // writable char* that posix_spawn takes.
    for (std::string& variable : environment) variables.push_back(variable.data());
    variables.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // dup2 puts the socket at 3 in the child and closefrom_np closes everything above it, so
    // descriptors opened without CLOEXEC do not leak into the helper.
    posix_spawn_file_actions_adddup2(&actions, socket, HelperSocket);
    posix_spawn_file_actions_addclosefrom_np(&actions, HelperSocket + 1);
    pid_t pid = -1;
    const int failed = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, arguments.data(), variables.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn returns an error number instead of setting errno; any failure becomes -1.
    return failed == 0 ? pid : -1;
}

// Collects an ended helper, off the caller's thread: it has `grace` to end by
// itself, then it is killed.
void Collect(pid_t helper, std::chrono::milliseconds grace) {
    // Detached so the caller returns at once; the thread works only on the copied pid and grace,
    // so it may outlive the connection.
    std::thread([helper, grace] {
        const int process = static_cast<int>(::pidfd_open(helper, 0));
        pollfd ending{process, POLLIN, 0};
        // A pidfd becomes readable when the process ends, so a poll result of 0 means it did not
        // end within grace; without a pidfd the helper is killed at once.
        if (process < 0 || ::poll(&ending, 1, static_cast<int>(grace.count())) == 0) ::kill(helper, SIGKILL);
        if (process >= 0) ::close(process);
        // Reaps the child so no zombie remains, retrying when a signal interrupts the wait.
        while (::waitpid(helper, nullptr, 0) < 0 && errno == EINTR) {}
    }).detach();
}

}  // namespace

DriverConnection::DriverConnection(const std::string& helper)
    : readPatience_(PatienceOr(ReadPatience)), callPatience_(PatienceOr(CallPatience)) {
    int sockets[2];
    // With no socket, no helper is started and fault_ is set directly.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) {
        fault_ = DriverStopped;
        return;
    }
    socket_ = sockets[0];
    helper_ = StartHelper(helper, sockets[1]);
    ::close(sockets[1]);
    wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (helper_ < 0 || wake_ < 0) {
        Fail(DriverStopped);
        return;
    }
    MessageHeader header{};
    std::vector<std::uint8_t> body;
    // The first message must be the Status from starting SANE; if it never comes, started_ stays
    // DriverStopped and Receive has set fault_.
    if (!Receive(header, body, callPatience_, false)) return;
    MessageReader reader(body);
    started_ = static_cast<DriverStatus>(reader.Integer());
    if (header.kind != Message::Status || reader.Failed()) Fail(DriverStopped);
}

DriverConnection::~DriverConnection() {
    // After a fault, Fail has already killed and collected the helper and closed the socket, so
    // only a healthy connection is wound down here.
    if (fault_ == SANE_STATUS_GOOD) {
        ::close(socket_);
        Collect(helper_, callPatience_);
    }
    if (wake_ >= 0) ::close(wake_);
}

void DriverConnection::Fail(DriverStatus why) {
    // Under sending_ so a Cancel on another thread never sends on a socket being closed; the first
    // fault is kept and later ones are ignored.
    std::lock_guard lock(sending_);
    if (fault_ != SANE_STATUS_GOOD) return;
    fault_ = why;
    // Guards against the -1 from a failed spawn, since kill with -1 signals every process the
    // caller may signal.
    if (helper_ > 0) {
        ::kill(helper_, SIGKILL);
        Collect(helper_, std::chrono::milliseconds(0));
    }
    if (socket_ >= 0) ::close(socket_);
    socket_ = -1;
}

// Fail is called after the lock is released because it takes sending_ itself and std::mutex is not
// recursive.
bool DriverConnection::Send(Message kind, const MessageWriter& body) {
    {
        std::lock_guard lock(sending_);
        if (fault_ != SANE_STATUS_GOOD) return false;
        if (SendMessage(socket_, kind, body.Bytes())) return true;
    }
    Fail(DriverStopped);
    return false;
}

bool DriverConnection::ReceiveWithin(void* data, std::size_t size, Patience patience, bool cancellable) {
    auto* at = static_cast<std::uint8_t*>(data);
    while (size > 0) {
        if (fault_ != SANE_STATUS_GOOD) return false;
        // exchange consumes the request, so one Cancel ends one wait; it is checked before every
        // read, even when data is already waiting.
        if (cancellable && cancelAsked_.exchange(false)) {
            cancelled_ = true;
            return false;
        }
        // What has arrived is taken at once; only an empty socket is waited on.
        const ssize_t got = ::recv(socket_, at, size, MSG_DONTWAIT);
        if (got > 0) {
            at += got;
            size -= static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR) continue;
        // A result of 0 is end of file: the helper closed its end or died.
        if (got == 0 || errno != EAGAIN) {
            Fail(DriverStopped);
            return false;
        }
        pollfd waiting[2] = {{socket_, POLLIN, 0}, {wake_, POLLIN, 0}};
        // The wake descriptor is watched only when cancellable; a wake that comes during a body
        // read stays pending until a later cancellable wait or BeginPage drains it.
        const int ready = ::poll(waiting, cancellable ? 2 : 1, static_cast<int>(patience.count()));
        // The timeout applies to each wait, so a slow but steady stream never trips it.
        if (ready == 0) {
            Fail(DriverNotResponding);
            return false;
        }
        // The wake itself only ends the wait: whether Cancel came is the flag's to say.
        if (cancellable && (waiting[1].revents & POLLIN) != 0) {
            // Draining the counter keeps the next poll from returning at once.
            eventfd_t count = 0;
            ::eventfd_read(wake_, &count);
        }
    }
    return true;
}

bool DriverConnection::Receive(MessageHeader& header, std::vector<std::uint8_t>& body, Patience patience,
                               bool cancellable) {
    // Reset so a true left from an earlier wait is not read as this call's.
    cancelled_ = false;
    if (fault_ != SANE_STATUS_GOOD) return false;
    if (!ReceiveWithin(&header, sizeof header, patience, cancellable)) return false;
    // Checked before resize so a bad length cannot cause a huge allocation.
    if (header.length > (header.kind == Message::Data ? LargestPiece : LargestAnswer)) {
        Fail(DriverStopped);  // not a helper of ours
        return false;
    }
    body.resize(header.length);
    // Once a message has begun, the rest of it comes whatever Cancel says.
    return ReceiveWithin(body.data(), body.size(), patience, false);
}

bool DriverConnection::Settle() {
    MessageHeader header{};
    std::vector<std::uint8_t> body;
    // After a cancelled BeginFrame owed_ is Parameters; a good Parameters reply means Data pieces
    // and an End follow, so owed_ becomes End and everything is dropped until that End. Messages
    // of other kinds are discarded.
    while (owed_ != Owed::Nothing) {
        if (!Receive(header, body, callPatience_, false)) return false;
        MessageReader reader(body);
        if (owed_ == Owed::Status && header.kind == Message::Status) owed_ = Owed::Nothing;
        if (owed_ == Owed::Parameters && header.kind == Message::Parameters)
            owed_ = reader.Integer() == SANE_STATUS_GOOD ? Owed::End : Owed::Nothing;
        if (owed_ == Owed::End && header.kind == Message::End) owed_ = Owed::Nothing;
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> DriverConnection::Call(Message request, const MessageWriter& body,
                                                                Message answer) {
    // Settling first keeps a late answer to a cancelled step from being taken as this request's
    // answer.
    if (!Settle() || !Send(request, body)) return std::nullopt;
    MessageHeader header{};
    std::vector<std::uint8_t> reply;
    if (!Receive(header, reply, callPatience_, false)) return std::nullopt;
    // A reply of another kind means the two ends disagree on the exchange, so the connection fails
    // rather than guess.
    if (header.kind != answer) {
        Fail(DriverStopped);
        return std::nullopt;
    }
    return reply;
}

DriverStatus DriverConnection::CallForStatus(Message request, const MessageWriter& body) {
    const auto reply = Call(request, body, Message::Status);
    // The fault, DriverStopped or DriverNotResponding, becomes the call's status.
    if (!reply) return fault_;
    MessageReader reader(*reply);
    return static_cast<DriverStatus>(reader.Integer());
}

std::vector<DeviceEntry> DriverConnection::Devices() {
    std::vector<DeviceEntry> devices;
    const auto reply = Call(Message::ListDevices, {}, Message::Devices);
    if (!reply) return devices;
    MessageReader reader(*reply);
    // An entry that fails to parse ends the list, and a count of 0 or below gives an empty one.
    for (std::int64_t count = reader.Integer(); count > 0 && !reader.Failed(); --count) {
        DeviceEntry device;
        device.name = reader.Text();
        device.description = reader.Text();
        if (!reader.Failed()) devices.push_back(std::move(device));
    }
    return devices;
}

DriverStatus DriverConnection::Open(const std::string& device) {
    return CallForStatus(Message::Open, MessageWriter().Text(device));
}

void DriverConnection::Close() {
    // Close expects no answer, so it is sent only when no cut-short exchange is owed and the
    // helper serves; otherwise nothing is sent.
    if (Idle()) Send(Message::Close);
}

std::optional<StringChoice> DriverConnection::Strings(const std::string& option) {
    const auto reply = Call(Message::GetStrings, MessageWriter().Text(option), Message::Strings);
    if (!reply) return std::nullopt;
    MessageReader reader(*reply);
    // A leading zero from the helper gives nullopt without reading further.
    if (reader.Integer() == 0) return std::nullopt;
    StringChoice choice;
    choice.current = reader.Text();
    for (std::int64_t count = reader.Integer(); count > 0 && !reader.Failed(); --count)
        choice.values.push_back(reader.Text());
    if (reader.Failed()) return std::nullopt;
    return choice;
}

std::optional<NumberChoice> DriverConnection::Number(const std::string& option) {
    const auto reply = Call(Message::GetNumber, MessageWriter().Text(option), Message::Number);
    if (!reply) return std::nullopt;
    MessageReader reader(*reply);
    if (reader.Integer() == 0) return std::nullopt;
    NumberChoice choice;
    const std::int64_t unit = reader.Integer();
    // A unit outside the SANE_Unit range becomes SANE_UNIT_NONE instead of being cast unchecked.
    choice.unit =
        unit >= SANE_UNIT_NONE && unit <= SANE_UNIT_MICROSECOND ? static_cast<SANE_Unit>(unit) : SANE_UNIT_NONE;
    choice.minimum = reader.Number();
    choice.maximum = reader.Number();
    choice.step = reader.Number();
    for (std::int64_t count = reader.Integer(); count > 0 && !reader.Failed(); --count)
        choice.list.push_back(reader.Number());
    // The read order must match the helper's: unit, minimum, maximum, step, list count and values,
    // then current.
    choice.current = reader.Number();
    if (reader.Failed()) return std::nullopt;
    return choice;
}

DriverStatus DriverConnection::SetString(const std::string& option, const std::string& value) {
    return CallForStatus(Message::SetString, MessageWriter().Text(option).Text(value));
}

DriverStatus DriverConnection::SetNumber(const std::string& option, double value) {
    return CallForStatus(Message::SetNumber, MessageWriter().Text(option).Number(value));
}

DriverStatus DriverConnection::Parameters(SANE_Parameters& parameters) {
    const auto reply = Call(Message::GetParameters, {}, Message::Parameters);
    if (!reply) return fault_;
    MessageReader reader(*reply);
    // The parameters are read and stored whatever the status says.
    const auto status = static_cast<DriverStatus>(reader.Integer());
    parameters = ReadParameters(reader);
    return status;
}

void DriverConnection::Cancel() {
    // Set before the send and the wake, so a wait woken by them finds the request.
    cancelAsked_ = true;
    {
        std::lock_guard lock(sending_);
        if (fault_ != SANE_STATUS_GOOD) return;
        // A full socket means the helper is busy handing data over; the
        // wake below ends the wait all the same.
        MessageHeader header{Message::Cancel, 0};
        ::send(socket_, &header, sizeof header, MSG_NOSIGNAL | MSG_DONTWAIT);
    }
    ::eventfd_write(wake_, 1);
}

void DriverConnection::BeginPage() {
    // Drops a Cancel that came after the last page ended, together with its pending wake, so it
    // cannot cut this page short.
    cancelAsked_ = false;
    eventfd_t count = 0;
    if (wake_ >= 0) ::eventfd_read(wake_, &count);
}

bool DriverConnection::AskDuringPage(Message request, Owed owed, MessageHeader& header, std::vector<std::uint8_t>& body,
                                     DriverStatus& early) {
    if (!Settle() || !Send(request)) {
        early = fault_;
        return false;
    }
    if (Receive(header, body, readPatience_, true)) return true;
    if (cancelled_) {
        // The answer will still come later; owed_ tells Settle to drop it before the next request.
        owed_ = owed;
        early = SANE_STATUS_CANCELLED;
    } else {
        early = fault_;
    }
    return false;
}

DriverStatus DriverConnection::StartFrame() {
    MessageHeader header{};
    std::vector<std::uint8_t> body;
    DriverStatus early = SANE_STATUS_GOOD;
    if (!AskDuringPage(Message::Start, Owed::Status, header, body, early)) return early;
    MessageReader reader(body);
    const auto status = static_cast<DriverStatus>(reader.Integer());
    if (header.kind != Message::Status || reader.Failed()) Fail(DriverStopped);
    // A fault found while parsing overrides the helper's status.
    return fault_ != SANE_STATUS_GOOD ? fault_.load() : status;
}

DriverStatus DriverConnection::BeginFrame(SANE_Parameters& parameters) {
    MessageHeader header{};
    std::vector<std::uint8_t> body;
    DriverStatus early = SANE_STATUS_GOOD;
    if (!AskDuringPage(Message::ReadFrame, Owed::Parameters, header, body, early)) return early;
    MessageReader reader(body);
    const auto status = static_cast<DriverStatus>(reader.Integer());
    parameters = ReadParameters(reader);
    if (header.kind != Message::Parameters || reader.Failed()) Fail(DriverStopped);
    if (fault_ != SANE_STATUS_GOOD) return fault_;
    // A good frame start means Data pieces and an End follow; owed_ records that, so a call made
    // before the End first drains them.
    if (status == SANE_STATUS_GOOD) owed_ = Owed::End;
    return status;
}

DriverStatus DriverConnection::ReadPiece(FrameBytes& bytes) {
    MessageHeader header{};
    cancelled_ = false;
    // Only the wait for a header can be cancelled; owed_ then stays End, so Settle drops the rest
    // of the frame.
    if (!ReceiveWithin(&header, sizeof header, readPatience_, true))
        return cancelled_ ? SANE_STATUS_CANCELLED : fault_.load();
    // An End is held to the answer limit and a Data piece to the piece limit; any other kind fails
    // the connection.
    const bool end = header.kind == Message::End && header.length <= LargestAnswer;
    if (!end && (header.kind != Message::Data || header.length > LargestPiece)) {
        Fail(DriverStopped);
        return fault_;
    }
    if (end) {
        std::vector<std::uint8_t> body(header.length);
        if (!ReceiveWithin(body.data(), body.size(), readPatience_, false)) return fault_;
        owed_ = Owed::Nothing;
        MessageReader reader(body);
        const auto status = static_cast<DriverStatus>(reader.Integer());
        if (reader.Failed()) Fail(DriverStopped);
        if (fault_ != SANE_STATUS_GOOD) return fault_;
        // A good End is reported as SANE_STATUS_EOF, the frame's end in sane_read terms.
        return status == SANE_STATUS_GOOD ? SANE_STATUS_EOF : status;
    }
    // The piece goes straight to the end of the frame.
    const std::size_t at = bytes.size();
    // Each piece is appended after the earlier ones, so the caller gathers a whole frame in
    // `bytes` over successive calls.
    bytes.resize(at + header.length);
    if (!ReceiveWithin(bytes.data() + at, header.length, readPatience_, false)) return fault_;
    return SANE_STATUS_GOOD;
}

}  // namespace quorvane::dsm

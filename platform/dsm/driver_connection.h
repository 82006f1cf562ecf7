// The source manager's end of quorvane-sane: the helper process is started
// with the connection and ends with it. A helper that dies during a call
// makes that call, and every later one, fail with DriverStopped; a call
// that makes no progress for too long ends the helper and fails with
// DriverNotResponding. Patience: 30 s without data while a page is started
// or read, 10 s for any other answer; QUORVANE_SANE_PATIENCE_MS, when set,
// replaces both (for tests).
//
// Calls come from one thread at a time, except Cancel, which may come from
// another thread while a page is started or read there.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/dsm/driver_protocol.h"
#include "platform/dsm/sane_page.h"

namespace quorvane::dsm {

struct DeviceEntry {
    std::string name;         // SANE's device name, what sane_open takes
    std::string description;  // vendor, model and name for people
};

// The string values of a string-list option and its current one.
struct StringChoice {
    std::vector<std::string> values;
    std::string current;
};

// A numeric option: its range (minimum, maximum, step 0 for any) or its word
// list (with its least and greatest value as the range), and its current
// value, in the option's unit.
struct NumberChoice {
    double minimum = 0;
    double maximum = 0;
    double step = 0;
    std::vector<double> list;
    double current = 0;
    SANE_Unit unit = SANE_UNIT_NONE;
};

class DriverConnection : public FrameSource {
public:
    // Starts the helper program and waits for SANE to be ready in it;
    // Started() tells how that went.
    explicit DriverConnection(const std::string& helper);
    // Returns at once: the helper is asked to end, and ended when it does
    // not within the patience.
    ~DriverConnection() override;
    DriverConnection(const DriverConnection&) = delete;
    DriverConnection& operator=(const DriverConnection&) = delete;

    DriverStatus Started() const { return started_; }
    bool Spawned() const { return helper_ > 0; }
    // SANE_STATUS_GOOD while the helper serves, else why it does not.
    DriverStatus Fault() const { return fault_; }

    std::vector<DeviceEntry> Devices();
    DriverStatus Open(const std::string& device);
    void Close();
    std::optional<StringChoice> Strings(const std::string& option);
    std::optional<NumberChoice> Number(const std::string& option);
    DriverStatus SetString(const std::string& option, const std::string& value);
    DriverStatus SetNumber(const std::string& option, double value);
    DriverStatus Parameters(SANE_Parameters& parameters);

    // Starting and reading a page. Cancel tells the device to stop and ends
    // a start or a read under way at once, as cancelled; a page begun after
    // it is not affected.
    DriverStatus StartFrame() override;
    DriverStatus BeginFrame(SANE_Parameters& parameters) override;
    DriverStatus ReadPiece(FrameBytes& bytes) override;
    void Cancel();
    void BeginPage();
    // Whether a call now gets its answer without first waiting for the end
    // of one that Cancel cut short.
    bool Idle() const { return fault_ == SANE_STATUS_GOOD && owed_ == Owed::Nothing; }

private:
    enum class Owed { Nothing, Status, Parameters, End };
    using Patience = std::chrono::milliseconds;

    bool Send(Message kind, const MessageWriter& body = {});
    // The next message, waiting no longer than `patience` for each part of
    // it; when `cancellable`, a Cancel ends the wait. False on a fault or a
    // cancel (`cancelled_` then says which).
    bool Receive(MessageHeader& header, std::vector<std::uint8_t>& body, Patience patience, bool cancellable);
    bool ReceiveWithin(void* data, std::size_t size, Patience patience, bool cancellable);
    // Sends a request and takes its answer of kind `answer`.
    std::optional<std::vector<std::uint8_t>> Call(Message request, const MessageWriter& body, Message answer);
    DriverStatus CallForStatus(Message request, const MessageWriter& body);
    // Asks for a page's next step and takes the answer with a page's
    // patience. False with `early` to return when there is none: the fault,
    // or a cancel, the answer then being owed as `owed`.
    bool AskDuringPage(Message request, Owed owed, MessageHeader& header, std::vector<std::uint8_t>& body,
                       DriverStatus& early);
    // Drops the rest of an exchange that Cancel cut short.
    bool Settle();
    void Fail(DriverStatus why);

    pid_t helper_ = -1;
    int socket_ = -1;
    int wake_ = -1;  // an event descriptor Cancel signals, to end a wait
    std::atomic<bool> cancelAsked_{false};
    std::mutex sending_;
    DriverStatus started_ = DriverStopped;
    std::atomic<DriverStatus> fault_{SANE_STATUS_GOOD};
    Owed owed_ = Owed::Nothing;
    bool cancelled_ = false;  // the last wait ended by Cancel
    Patience readPatience_;
    Patience callPatience_;
};

}  // namespace quorvane::dsm

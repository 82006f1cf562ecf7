// The messages between the source manager and quorvane-sane, the helper
// program that owns every call into SANE. They travel over a stream socket:
// each is its kind and the length of its body (32 bits each, the machine's
// order: both ends are built together), then the body, a sequence of fields.
//
// Every request gets exactly one answer, except these: Close and Cancel get
// none, and ReadFrame gets the frame's Parameters, then (when they are good)
// Data pieces, then End with the frame's status. A Cancel that arrives while
// a frame is read cancels it.
#pragma once

#include <sane/sane.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::dsm {

enum class Message : std::uint32_t {
    // requests                        answers
    ListDevices = 1,  // Devices: count, then name and description each
    Open,             // Status
    Close,
    GetStrings,     // Strings: option name -> found, current, count, values
    GetNumber,      // Number: option name -> found, unit, minimum, maximum, step, count, list, current
    SetString,      // Status: option name, value
    SetNumber,      // Status: option name, value
    GetParameters,  // Parameters
    Start,          // Status
    ReadFrame,      // Parameters, Data..., End
    Cancel,
    // answers
    Devices = 100,
    Status,
    Strings,
    Number,
    Parameters,  // status, format, last frame, bytes per line, pixels per line, lines, depth
    Data,        // the bytes themselves, unframed
    End,         // status
};

// What a call to the driver came to: one of SANE's statuses, or one of these.
using DriverStatus = int;
constexpr DriverStatus DriverStopped = 1000;        // the helper ended during the call
constexpr DriverStatus DriverNotResponding = 1001;  // the call made no progress for too long; the helper was ended

// A message body being written, field by field.
class MessageWriter {
public:
    MessageWriter& Integer(std::int64_t value);
    MessageWriter& Number(double value);
    MessageWriter& Text(const std::string& text);
    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }

private:
    void Append(const void* data, std::size_t size);
    std::vector<std::uint8_t> bytes_;
};

// A message body being read. A field that is not there, or a text longer than
// what is left, makes the reader fail; every later field then reads as empty.
class MessageReader {
public:
    explicit MessageReader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    std::int64_t Integer();
    double Number();
    std::string Text();
    bool Failed() const { return failed_; }

private:
    bool Take(void* data, std::size_t size);
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
    bool failed_ = false;
};

struct MessageHeader {
    Message kind;
    std::uint32_t length;
};

// Sends one message; false when the other end is gone. Never raises SIGPIPE.
bool SendMessage(int socket, Message kind, const std::vector<std::uint8_t>& body = {});
bool SendMessage(int socket, Message kind, const void* body, std::size_t length);

// Reads exactly `size` bytes, waiting as long as it takes; false at the end
// of the stream or on an error.
bool ReadExactly(int socket, void* data, std::size_t size);

// The parameters of a frame in a message body, and back.
void WriteParameters(MessageWriter& writer, const SANE_Parameters& parameters);
SANE_Parameters ReadParameters(MessageReader& reader);

}  // namespace quorvane::dsm

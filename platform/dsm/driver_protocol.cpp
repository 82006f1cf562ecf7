/*
 * Encodes message bodies as a flat run of fields and moves whole messages over the socket.
 * MessageWriter appends each integer or double as its 8 raw bytes and each text as an integer
 * length followed by its bytes. MessageReader takes fields back in that order; once one runs past
 * the end it stays failed, so every later field reads as 0 or empty. SendMessage puts header and
 * body out in gathered sends, resuming after partial ones, and ReadExactly loops until the
 * requested count arrives.
 */
#include "platform/dsm/driver_protocol.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace quorvane::dsm {

void MessageWriter::Append(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    bytes_.insert(bytes_.end(), bytes, bytes + size);
}

MessageWriter& MessageWriter::Integer(std::int64_t value) {
    Append(&value, sizeof value);
    return *this;
}

MessageWriter& MessageWriter::Number(double value) {
    Append(&value, sizeof value);
    return *this;
}

MessageWriter& MessageWriter::Text(const std::string& text) {
    Integer(static_cast<std::int64_t>(text.size()));
    Append(text.data(), text.size());
    return *this;
}

bool MessageReader::Take(void* data, std::size_t size) {
    // Comparing with what is left avoids adding to at_, which never exceeds the size. The
    // destination is zeroed so a failed field reads as 0.
    if (failed_ || size > bytes_.size() - at_) {
        failed_ = true;
        std::memset(data, 0, size);
        return false;
    }
    std::memcpy(data, bytes_.data() + at_, size);
    at_ += size;
    return true;
}

std::int64_t MessageReader::Integer() {
    std::int64_t value = 0;
    Take(&value, sizeof value);
    return value;
}

double MessageReader::Number() {
    double value = 0;
    Take(&value, sizeof value);
    return value;
}

std::string MessageReader::Text() {
    const std::int64_t size = Integer();
    // A negative length, or one longer than what remains, fails the reader: a length of 10 with 4
    // bytes left gives an empty text.
    if (failed_ || size < 0 || static_cast<std::uint64_t>(size) > bytes_.size() - at_) {
        failed_ = true;
        return {};
    }
    std::string text(reinterpret_cast<const char*>(bytes_.data() + at_), static_cast<std::size_t>(size));
    at_ += static_cast<std::size_t>(size);
    return text;
}

bool SendMessage(int socket, Message kind, const void* body, std::size_t length) {
    MessageHeader header{kind, static_cast<std::uint32_t>(length)};
    iovec pieces[2] = {{&header, sizeof header}, {const_cast<void*>(body), length}};
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = 2;
    // Counts every byte still to go, header included; each pass subtracts what sendmsg accepted.
    std::size_t left = sizeof header + length;
    while (left > 0) {
        const ssize_t sent = ::sendmsg(socket, &message, MSG_NOSIGNAL);
        // An interrupted send is retried; a zero or any other error means the other end is gone.
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        left -= static_cast<std::size_t>(sent);
        // Move past what went out.
        for (std::size_t done = static_cast<std::size_t>(sent); done > 0 && message.msg_iovlen > 0;) {
            // With the 8-byte header and a 100-byte body, a first send of 20 empties the header
            // piece and advances the body by 12, leaving 88.
            const std::size_t step = std::min(done, message.msg_iov->iov_len);
            message.msg_iov->iov_base = static_cast<char*>(message.msg_iov->iov_base) + step;
            message.msg_iov->iov_len -= step;
            done -= step;
            if (message.msg_iov->iov_len == 0) {
                ++message.msg_iov;
                --message.msg_iovlen;
            }
        }
    }
    return true;
}

bool SendMessage(int socket, Message kind, const std::vector<std::uint8_t>& body) {
    return SendMessage(socket, kind, body.data(), body.size());
}

bool ReadExactly(int socket, void* data, std::size_t size) {
    auto* at = static_cast<char*>(data);
    while (size > 0) {
        const ssize_t got = ::read(socket, at, size);
        // A read of zero bytes means the other end closed the stream.
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        at += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

void WriteParameters(MessageWriter& writer, const SANE_Parameters& parameters) {
    // The Parameters answer's status is not written here; ReplyParameters writes it first.
    writer.Integer(parameters.format)
        .Integer(parameters.last_frame)
        .Integer(parameters.bytes_per_line)
        .Integer(parameters.pixels_per_line)
        .Integer(parameters.lines)
        .Integer(parameters.depth);
}

SANE_Parameters ReadParameters(MessageReader& reader) {
    SANE_Parameters parameters{};
    const std::int64_t format = reader.Integer();
    // Fields are read in the order WriteParameters writes them; after a failure each reads as 0.
    parameters.last_frame = static_cast<SANE_Bool>(reader.Integer() != 0);
    parameters.bytes_per_line = static_cast<SANE_Int>(reader.Integer());
    parameters.pixels_per_line = static_cast<SANE_Int>(reader.Integer());
    parameters.lines = static_cast<SANE_Int>(reader.Integer());
    parameters.depth = static_cast<SANE_Int>(reader.Integer());
    // A format SANE does not name is a frame no page reader takes: depth 0.
    if (format < SANE_FRAME_GRAY || format > SANE_FRAME_BLUE)
        parameters.depth = 0;
    else
        parameters.format = static_cast<SANE_Frame>(format);
    return parameters;
}

}  // namespace quorvane::dsm

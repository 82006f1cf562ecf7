// quorvane-sane: the helper program that owns every call into SANE for the
// source manager, so that a scanner driver that crashes or hangs takes this
// process with it, never the editor. It serves the requests of
// driver_protocol.h on the socket whose number it is given, one at a time,
// and ends when the manager closes its end.
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/dsm/driver_options.h"
#include "platform/dsm/driver_protocol.h"

namespace quorvane::dsm {
namespace {

// The largest request the manager sends: option names and values.
constexpr std::uint32_t LargestRequest = 1 << 16;
// Room for what one sane_read may hand over.
constexpr SANE_Int PieceSize = 1 << 18;
class Helper {
public:
    explicit Helper(int socket) : socket_(socket) {}
    ~Helper() { CloseDevice(); }

    // Serves requests until the manager goes.
    void Serve() {
        MessageHeader header{};
        std::vector<std::uint8_t> body;
        while (Receive(header, body)) {
            MessageReader request(body);
            if (!Answer(header.kind, request)) return;
        }
    }

private:
    bool Receive(MessageHeader& header, std::vector<std::uint8_t>& body) {
        if (!ReadExactly(socket_, &header, sizeof header) || header.length > LargestRequest) return false;
        body.resize(header.length);
        return ReadExactly(socket_, body.data(), body.size());
    }

    bool Reply(Message kind, const MessageWriter& body) { return SendMessage(socket_, kind, body.Bytes()); }
    bool ReplyStatus(SANE_Status status) { return Reply(Message::Status, MessageWriter().Integer(status)); }

    bool Answer(Message kind, MessageReader& request) {
        MessageWriter answer;
        SANE_Parameters parameters{};
        switch (kind) {
            case Message::ListDevices: return ListDevices();
            case Message::Open: return ReplyStatus(Open(request.Text()));
            case Message::Close: CloseDevice(); return true;
            case Message::Cancel:
                if (device_ != nullptr) sane_cancel(device_);
                return true;
            default: break;
        }
        // The rest need an open device.
        if (device_ == nullptr)
            return kind == Message::ReadFrame ? EndFrame(SANE_STATUS_INVAL) : ReplyStatus(SANE_STATUS_INVAL);
        switch (kind) {
            case Message::GetStrings:
                DescribeStrings(device_, request.Text(), answer);
                return Reply(Message::Strings, answer);
            case Message::GetNumber:
                DescribeNumber(device_, request.Text(), answer);
                return Reply(Message::Number, answer);
            case Message::SetString: {
                const std::string name = request.Text();
                return ReplyStatus(SetString(device_, name, request.Text()));
            }
            case Message::SetNumber: {
                const std::string name = request.Text();
                return ReplyStatus(SetNumber(device_, name, request.Number()));
            }
            case Message::GetParameters: return ReplyParameters(parameters) >= 0;
            case Message::Start: return ReplyStatus(sane_start(device_));
            case Message::ReadFrame: return ReplyParameters(parameters) == SANE_STATUS_GOOD ? ReadFrame() : true;
            default: return false;
        }
    }

    bool ListDevices() {
        const SANE_Device** devices = nullptr;
        MessageWriter answer;
        std::vector<const SANE_Device*> found;
        if (sane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices != nullptr)
            for (; *devices != nullptr; ++devices) found.push_back(*devices);
        answer.Integer(static_cast<std::int64_t>(found.size()));
        const auto text = [](const char* field) { return std::string(field != nullptr ? field : ""); };
        for (const SANE_Device* device : found)
            answer.Text(text(device->name))
                .Text(text(device->vendor) + " " + text(device->model) + " (" + text(device->name) + ")");
        return Reply(Message::Devices, answer);
    }

    SANE_Status Open(const std::string& name) {
        CloseDevice();
        return sane_open(name.c_str(), &device_);
    }

    void CloseDevice() {
        if (device_ != nullptr) sane_close(device_);
        device_ = nullptr;
    }

    // Answers the current frame's parameters; their status, or a failure to send.
    int ReplyParameters(SANE_Parameters& parameters) {
        const SANE_Status status = sane_get_parameters(device_, &parameters);
        MessageWriter answer;
        answer.Integer(status);
        WriteParameters(answer, parameters);
        return Reply(Message::Parameters, answer) ? status : -1;
    }

    bool EndFrame(SANE_Status status) { return Reply(Message::End, MessageWriter().Integer(status)); }

    // Whether the manager asked to cancel the frame being read.
    bool CancelAsked() {
        pollfd waiting{socket_, POLLIN, 0};
        if (::poll(&waiting, 1, 0) <= 0) return false;
        MessageHeader header{};
        std::vector<std::uint8_t> body;
        return !Receive(header, body) || header.kind == Message::Cancel;
    }

    bool ReadFrame() {
        for (;;) {
            if (CancelAsked()) {
                sane_cancel(device_);
                return EndFrame(SANE_STATUS_CANCELLED);
            }
            SANE_Int length = 0;
            const SANE_Status status = sane_read(device_, piece_.data(), PieceSize, &length);
            if (status == SANE_STATUS_EOF) return EndFrame(SANE_STATUS_GOOD);
            if (status != SANE_STATUS_GOOD) return EndFrame(status);
            if (length > 0 && !SendMessage(socket_, Message::Data, piece_.data(),
                                           static_cast<std::size_t>(std::min(length, PieceSize))))
                return false;
        }
    }

    int socket_;
    SANE_Handle device_ = nullptr;
    std::vector<SANE_Byte> piece_ = std::vector<SANE_Byte>(PieceSize);
};

}  // namespace
}  // namespace quorvane::dsm

int main(int argc, char** argv) {
    using namespace quorvane::dsm;
    if (argc != 2) return 2;
    const int socket = std::atoi(argv[1]);
    // Ends with the program it serves, even when a driver call never returns.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (::getppid() == 1) return 0;
    std::signal(SIGPIPE, SIG_IGN);
    SANE_Int version = 0;
    const SANE_Status status = sane_init(&version, nullptr);
    if (!SendMessage(socket, Message::Status, MessageWriter().Integer(status).Bytes()) || status != SANE_STATUS_GOOD)
        return 0;
    {
        Helper helper(socket);
        helper.Serve();
    }
    sane_exit();
    return 0;
}

/*
 * Drives an AVICap capture window from a TVideo control. The capture window is made as a child of
 * the control when the driver opens and destroyed when it closes; every command reaches it through
 * Send. Settings held in the object (scaling, preview rate, event handlers) are pushed into a
 * freshly opened window by OpenDriver, or sent at once when the window is already open. The static
 * callback procedures find their TVideo through the window's user data. Driver caps and status are
 * cached on the heap until FreeCaptureBuffers drops them on a change of driver or at destruction.
 */
#include "sources/video.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

namespace quorvane {

namespace {

constexpr int CaptureWindowId = 5001;
constexpr int DescriptionSize = 80;
// Preview rates are held between 1 and 30 frames a second.
constexpr std::uint16_t SlowestPreviewRate = 1;
constexpr std::uint16_t FastestPreviewRate = 30;
// 33333 microseconds is one frame at 30 frames a second, the shortest period allowed.
constexpr std::uint32_t ShortestFramePeriod = 33333;
constexpr std::uint16_t DefaultFrameRate = 10;
// Index sizes other than 0 are held between these two bounds.
constexpr std::uint32_t SmallestIndexSize = 1800;
constexpr std::uint32_t LargestIndexSize = 324000;

// Only the low byte of the reply is tested; any nonzero value there is success.
bool Succeeded(LRESULT result) { return (result & 0xff) != 0; }

// The component a capture window belongs to (its user data), or none.
TVideo* ComponentOf(HWND window) { return reinterpret_cast<TVideo*>(SendMessage(window, WM_CAP_GET_USER_DATA, 0, 0)); }

// Always answers 1. Without a component or a handler nothing happens; a null text reaches the
// handler as "".
LRESULT StatusCallbackProc(HWND window, int nID, const char* text) {
    TVideo* video = ComponentOf(window);
    if (video != nullptr && video->OnStatusCallback())
        video->OnStatusCallback()(video, nID, text != nullptr ? text : "");
    return 1;
}

LRESULT VideoStreamProc(HWND window, PVIDEOHDR header) {
    TVideo* video = ComponentOf(window);
    if (video != nullptr && video->OnVideoStream()) video->OnVideoStream()(video, header);
    return 1;
}

LRESULT WaveStreamProc(HWND window, PWaveHdr header) {
    TVideo* video = ComponentOf(window);
    if (video != nullptr && video->OnAudioStream()) video->OnAudioStream()(video, header);
    return 1;
}

template <typename Function>
LPARAM FunctionParameter(bool assigned, Function function) {
    // An unassigned handler registers 0, which takes the callback off the capture window.
    return assigned ? reinterpret_cast<LPARAM>(function) : 0;
}

// Name and version are each cut to 80 bytes with the terminator; an empty slot gives nothing.
std::optional<std::pair<std::string, std::string>> DriverDescription(int index) {
    char name[DescriptionSize] = {};
    char version[DescriptionSize] = {};
    if (!capGetDriverDescriptionA(static_cast<UINT>(index), name, DescriptionSize, version, DescriptionSize))
        return std::nullopt;
    return std::pair<std::string, std::string>(name, version);
}

}  // namespace

// Frames a second to milliseconds: 15 gives 1000 / 15 = 66.7, rounded to 67.
int PreviewPeriod(std::uint16_t rate) { return static_cast<int>(std::nearbyint(1.0 / rate * 1000.0)); }

std::vector<std::string> GetDriverList() {
    std::vector<std::string> list;
    list.reserve(CaptureSlotCount);
    for (int index = 0; index < CaptureSlotCount; ++index) {
        const auto description = DriverDescription(index);
        // Empty slots keep an empty entry, so a position in the list is the driver index.
        list.push_back(description ? description->first + " " + description->second : std::string());
    }
    return list;
}

TVideo::TVideo(VideoControlWindow& window, std::string name) : window_(window), name_(std::move(name)) {
    window_.SetSize(100, 100);
    window_.SetColour(RGB(0, 0, 0));
    // Resizing the control refits the capture window; the destructor unhooks this again.
    window_.onSize = [this] { WMSize(); };
}

TVideo::~TVideo() {
    // The driver is disconnected before the cached buffers go.
    CloseDriver();
    FreeCaptureBuffers();
    window_.onSize = nullptr;
}

LRESULT TVideo::Send(UINT message, WPARAM wParam, LPARAM lParam) const {
    return SendMessage(captureWindow_, message, wParam, lParam);
}

void TVideo::SetDriverOpen(bool value) {
    if (value == DriverOpen()) return;
    if (value)
        OpenDriver();
    else
        CloseDriver();
}

void TVideo::SetDriverIndex(int value) {
    if (value == driverIndex_) return;
    CloseDriver();
    // A new driver drops the cached caps and status, so both are read again from it.
    FreeCaptureBuffers();
    if (value >= 0) {
        const auto description = DriverDescription(value);
        if (description)
            driverName_ = description->first;
        else
            value = -1;
    }
    if (value == -1) driverName_.clear();
    driverIndex_ = value;
}

void TVideo::SetDriverName(const std::string& value) {
    if (value == driverName_) return;
    // The first slot whose name matches wins; an unknown name clears the name and sets index -1.
    for (int index = 0; index < CaptureSlotCount; ++index) {
        const auto description = DriverDescription(index);
        if (description && description->first == value) {
            driverName_ = value;
            SetDriverIndex(index);
            return;
        }
    }
    driverName_.clear();
    SetDriverIndex(-1);
}

// Reads a fresh status on every query without firing onStatus.
bool TVideo::VideoOverlay() { return DriverOpen() && UpdateStatus(false) && captureStatus_->fOverlayWindow != 0; }

void TVideo::SetVideoOverlay(bool value) {
    if (value == VideoOverlay()) return;
    // Throws also when the caps cannot be read; reading them may briefly open and close the
    // driver.
    if (!HasOverlay()) throw ENoOverlayException();
    if (value) {
        if (!DriverOpen()) OpenDriver();
        GrabFrame();
    }
    Send(WM_CAP_SET_OVERLAY, value, 0);
    // The new state is read back and reported through onStatus.
    UpdateStatus(true);
    window_.Invalidate();
}

bool TVideo::VideoPreview() { return DriverOpen() && UpdateStatus(false) && captureStatus_->fLiveWindow != 0; }

void TVideo::SetVideoPreview(bool value) {
    if (value == VideoPreview()) return;
    if (value && !DriverOpen()) OpenDriver();
    Send(WM_CAP_SET_PREVIEW, value, 0);
    UpdateStatus(true);
    window_.Invalidate();
}

void TVideo::SetPreviewScaleToWindow(bool value) {
    if (value == previewScaleToWindow_) return;
    previewScaleToWindow_ = value;
    if (DriverOpen()) {
        Send(WM_CAP_SET_SCALE, value, 0);
        FitCaptureWindow();
    }
    window_.Invalidate();
}

void TVideo::SetPreviewScaleProportional(bool value) {
    if (value == previewScaleProportional_) return;
    previewScaleProportional_ = value;
    if (DriverOpen()) FitCaptureWindow();
    window_.Invalidate();
}

void TVideo::SetPreviewRate(std::uint16_t value) {
    if (value == previewRate_) return;
    // 0 becomes 1 and 60 becomes 30.
    previewRate_ = std::clamp(value, SlowestPreviewRate, FastestPreviewRate);
    if (DriverOpen()) Send(WM_CAP_SET_PREVIEWRATE, static_cast<WPARAM>(PreviewPeriod(previewRate_)), 0);
}

void TVideo::SetMicroSecPerFrame(std::uint32_t value) {
    if (value == microSecPerFrame_) return;
    // Only a lower bound: 10000 becomes 33333.
    microSecPerFrame_ = std::max(value, ShortestFramePeriod);
}

// A rate too high for a Word (periods under 16 microseconds) reads as 65535.
std::uint16_t TVideo::FrameRate() const {
    if (microSecPerFrame_ == 0) return 0;
    // 33333 microseconds gives 30; 10 microseconds gives 100000, capped at 65535.
    return static_cast<std::uint16_t>(std::min(std::nearbyint(1e6 / microSecPerFrame_), 65535.0));
}

void TVideo::SetFrameRate(std::uint16_t value) {
    // 0 stands for 10 frames a second, i.e. 100000 microseconds; 25 gives 40000.
    if (value == 0) value = DefaultFrameRate;
    microSecPerFrame_ = static_cast<std::uint32_t>(std::nearbyint(1e6 / value));
}

void TVideo::SetCapIndexSize(std::uint32_t value) {
    // 0 stays 0; 100 becomes 1800 and 500000 becomes 324000.
    capIndexSize_ = value == 0 ? 0 : std::clamp(value, SmallestIndexSize, LargestIndexSize);
}

void TVideo::SetOnStatusCallback(TCapStatusCallback value) {
    onStatusCallback_ = std::move(value);
    // When the driver is closed the handler is registered at the next OpenDriver.
    if (DriverOpen()) RegisterStatusCallback();
}

void TVideo::SetOnVideoStream(TVideoStream value) {
    onVideoStream_ = std::move(value);
    if (DriverOpen()) RegisterVideoStream();
}

void TVideo::SetOnAudioStream(TAudioStream value) {
    onAudioStream_ = std::move(value);
    if (DriverOpen()) RegisterAudioStream();
}

void TVideo::RegisterStatusCallback() {
    Send(WM_CAP_SET_CALLBACK_STATUSA, 0, FunctionParameter(bool(onStatusCallback_), &StatusCallbackProc));
}

void TVideo::RegisterVideoStream() {
    Send(WM_CAP_SET_CALLBACK_VIDEOSTREAM, 0, FunctionParameter(bool(onVideoStream_), &VideoStreamProc));
}

void TVideo::RegisterAudioStream() {
    Send(WM_CAP_SET_CALLBACK_WAVESTREAM, 0, FunctionParameter(bool(onAudioStream_), &WaveStreamProc));
}

template <typename Exception>
void TVideo::FailOpening() {
    Exception error;
    // onStatus hears of the failure before the exception leaves.
    UpdateStatus(true);
    throw error;
}

bool TVideo::OpenDriver() {
    if (DriverOpen()) return true;
    // No driver has been chosen.
    if (driverIndex_ == -1) FailOpening<ENoDriverException>();
    captureWindow_ = capCreateCaptureWindowA(name_.c_str(), WS_CHILD | WS_VISIBLE, 0, 0, window_.Width(),
                                             window_.Height(), &window_, CaptureWindowId);
    if (!DriverOpen()) FailOpening<ENoCapWindowException>();
    // The user data is set before any callback is registered, because the procedures find this
    // object through it.
    Send(WM_CAP_SET_USER_DATA, 0, reinterpret_cast<LPARAM>(this));
    if (onStatusCallback_) RegisterStatusCallback();
    if (onVideoStream_) RegisterVideoStream();
    if (onAudioStream_) RegisterAudioStream();
    // A driver that will not connect takes its capture window with it before the exception, so the
    // control ends closed.
    if (!Succeeded(Send(WM_CAP_DRIVER_CONNECT, static_cast<std::uint16_t>(driverIndex_), 0))) {
        CloseDriver();
        FailOpening<ENotConnectException>();
    }
    // The object's scaling and rate go into the new window, and the status is read before fitting,
    // since FitCaptureWindow sizes from it.
    Send(WM_CAP_SET_SCALE, previewScaleToWindow_, 0);
    Send(WM_CAP_SET_PREVIEWRATE, static_cast<WPARAM>(PreviewPeriod(previewRate_)), 0);
    UpdateStatus(true);
    FitCaptureWindow();
    return true;
}

void TVideo::CloseDriver() {
    if (!DriverOpen()) return;
    Send(WM_CAP_DRIVER_DISCONNECT, 0, 0);
    // The cached caps and status stay; only FreeCaptureBuffers drops them.
    DestroyWindow(captureWindow_);
    captureWindow_ = nullptr;
}

bool TVideo::UpdateStatus(bool notify) {
    bool result = false;
    if (DriverOpen()) {
        // The status buffer is made at first use and kept across reads.
        if (!captureStatus_) captureStatus_ = std::make_unique<CAPSTATUS>();
        result = Succeeded(Send(WM_CAP_GET_STATUS, sizeof(CAPSTATUS), reinterpret_cast<LPARAM>(captureStatus_.get())));
    }
    // With notify set, onStatus fires even when the driver is closed or the read failed.
    if (notify && onStatus_) onStatus_(this);
    return result;
}

bool TVideo::ReadDriverCaps() {
    // Caps are read once per driver and kept until FreeCaptureBuffers.
    if (driverCaps_) return true;
    if (driverIndex_ == -1) return false;
    const bool wasOpen = DriverOpen();
    // A closed driver is opened just for the read and closed again; OpenDriver may throw.
    if (!wasOpen) OpenDriver();
    if (!DriverOpen()) return false;
    driverCaps_ = std::make_unique<CAPDRIVERCAPS>();
    const bool read =
        Succeeded(Send(WM_CAP_DRIVER_GET_CAPS, sizeof(CAPDRIVERCAPS), reinterpret_cast<LPARAM>(driverCaps_.get())));
    // A failed read drops the buffer, so the next call tries again.
    if (!read) driverCaps_.reset();
    if (!wasOpen) CloseDriver();
    return read;
}

bool TVideo::HasOverlay() { return ReadDriverCaps() && driverCaps_->fHasOverlay != 0; }

bool TVideo::GrabFrame() {
    if (!DriverOpen()) return false;
    const bool grabbed = Succeeded(Send(WM_CAP_GRAB_FRAME, 0, 0));
    // The status is refreshed only after a frame was grabbed.
    if (grabbed) UpdateStatus(true);
    return grabbed;
}

// The path goes to the service whole: cutting it to a fixed length would
// write the frame somewhere else.
bool TVideo::SaveFrameToDIB() {
    if (!DriverOpen()) return false;
    return Succeeded(Send(WM_CAP_FILE_SAVEDIBA, 0, reinterpret_cast<LPARAM>(singleImageFile_.c_str())));
}

// Without a usable video or control size (a status of 0 x 0, a control of no
// area) the proportional window fills the control.
void TVideo::FitCaptureWindow() {
    if (!DriverOpen()) return;
    // Without a status read yet, the video size counts as 0 x 0.
    const int imageWidth = captureStatus_ ? static_cast<int>(captureStatus_->uiImageWidth) : 0;
    const int imageHeight = captureStatus_ ? static_cast<int>(captureStatus_->uiImageHeight) : 0;
    int width = window_.Width();
    int height = window_.Height();
    // Unscaled, the window takes the video's own size.
    if (!previewScaleToWindow_) {
        width = imageWidth;
        height = imageHeight;
    } else if (previewScaleProportional_ && imageWidth > 0 && imageHeight > 0 && width > 0 && height > 0) {
        const float controlAspect = static_cast<float>(width) / static_cast<float>(height);
        const float videoAspect = static_cast<float>(imageWidth) / static_cast<float>(imageHeight);
        // For a 400 x 200 control (2.0) and 320 x 240 video (1.33), the control is wider, so the
        // width becomes 200 * 1.33 = 267 and the window is 267 x 200.
        if (controlAspect > videoAspect)
            width = static_cast<int>(std::nearbyint(static_cast<double>(height) * videoAspect));
        else
            height = static_cast<int>(std::nearbyint(static_cast<double>(width) / videoAspect));
    }
    MoveWindow(captureWindow_, 0, 0, width, height, true);
}

void TVideo::FreeCaptureBuffers() {
    driverCaps_.reset();
    captureStatus_.reset();
}

void TVideo::WMSize() {
    // Only a scaled window follows the control; an unscaled one keeps the video size.
    if (DriverOpen() && previewScaleToWindow_) FitCaptureWindow();
}

}  // namespace quorvane

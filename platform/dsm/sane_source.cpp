#include "platform/dsm/sane_source.h"

#include <optional>

#include "platform/dsm/driver_status.h"
#include "platform/dsm/off_thread.h"
#include "platform/dsm/source_window.h"
#include "platform/twain/containers.h"
#include "platform/twain/dsm_host.h"

namespace quorvane::dsm {
namespace {

constexpr int PreferredTypes[] = {TWPT_RGB, TWPT_GRAY, TWPT_BW};

TW_UINT16 Condition(DriverStatus status) {
    switch (status) {
        case SANE_STATUS_JAMMED: return TWCC_PAPERJAM;
        case SANE_STATUS_NO_MEM: return TWCC_LOWMEMORY;
        case SANE_STATUS_ACCESS_DENIED: return TWCC_DENIED;
        case SANE_STATUS_DEVICE_BUSY:
        case SANE_STATUS_COVER_OPEN: return TWCC_CHECKDEVICEONLINE;
        default: return TWCC_OPERATIONERROR;
    }
}

// The pixel types the application's container names, as a mask.
PixelTypeMask RequestedTypes(const TW_CAPABILITY& capability) {
    const std::optional<TwainContainer> container = ReadContainer(capability.ConType, capability.hContainer);
    if (!container) return 0;
    if (container->type != TWON_ONEVALUE && container->itemType != TWTY_UINT16 && container->itemType != TWTY_INT16)
        return 0;
    PixelTypeMask mask = 0;
    for (const TW_UINT32 type : container->items)
        if (type < 32) mask |= 1u << type;
    return mask;
}

// The offered pixel types as an enumeration whose current and default item
// is the current type.
TwainContainer OfferedTypes(PixelTypeMask offered, TW_UINT32 current) {
    TwainContainer container;
    container.type = TWON_ENUMERATION;
    for (TW_UINT32 type = 0; type < 32; ++type) {
        if ((offered & 1u << type) == 0) continue;
        if (type == current)
            container.currentIndex = container.defaultIndex = static_cast<TW_UINT32>(container.items.size());
        container.items.push_back(type);
    }
    return container;
}

}  // namespace

SaneSource::SaneSource(DriverConnection& driver, std::string name, std::string description, TW_UINT16& condition)
    : driver_(driver),
      name_(std::move(name)),
      description_(std::move(description)),
      condition_(condition),
      options_(driver) {}

SaneSource::~SaneSource() {
    window_.reset();
    Stop();
    if (ready_ != nullptr) QuorvaneFreeBlock(ready_);
    driver_.Close();
}

void SaneSource::Restore(const SaneOptions::Saved& settings) {
    options_.Restore(settings);
    settings_ = settings;
}

SaneOptions::Saved SaneSource::Settings() {
    if (driver_.Idle()) settings_ = options_.Save();
    return settings_;
}

TW_UINT16 SaneSource::Fail(TW_UINT16 condition) {
    condition_ = condition;
    return TWRC_FAILURE;
}

void SaneSource::Post(TW_UINT16 message) const {
    QuorvanePostMessage(application_, QUORVANE_SOURCE_MESSAGE, message, 0);
}

void SaneSource::Stop() {
    driver_.Cancel();
    started_ = false;
}

TW_UINT16 SaneSource::GetPixelTypes(TW_CAPABILITY& capability, bool currentOnly) {
    const auto current = static_cast<TW_UINT32>(options_.PixelType());
    TwainContainer container{.type = TWON_ONEVALUE, .itemType = TWTY_UINT16, .items = {current}};
    if (!currentOnly) container = OfferedTypes(options_.PixelTypes() & allowed_, current);
    capability.ConType = container.type;
    capability.hContainer = NewContainer(container);
    return capability.hContainer != nullptr ? TWRC_SUCCESS : Fail(TWCC_LOWMEMORY);
}

// The application limits the types it takes; the source then delivers the
// current type if it is still allowed, else the richest allowed one.
TW_UINT16 SaneSource::SetPixelTypes(const TW_CAPABILITY& capability) {
    const PixelTypeMask allowed = RequestedTypes(capability) & options_.PixelTypes();
    if (allowed == 0) return Fail(TWCC_BADVALUE);
    allowed_ = allowed;
    if ((allowed & 1u << options_.PixelType()) != 0) return TWRC_SUCCESS;
    for (int type : PreferredTypes)
        if ((allowed & 1u << type) != 0)
            return options_.SetPixelType(type) == SANE_STATUS_GOOD ? TWRC_SUCCESS : Fail(TWCC_BADVALUE);
    return Fail(TWCC_BADVALUE);
}

TW_UINT16 SaneSource::Enable(const TW_USERINTERFACE& userInterface) {
    application_ = reinterpret_cast<std::uintptr_t>(userInterface.hParent);
    hidden_ = userInterface.ShowUI == 0 || QCoreApplication::instance() == nullptr;
    closing_ = false;
    pages_ = 0;
    if (hidden_) {
        Post(MSG_XFERREADY);
        return TWRC_SUCCESS;
    }
    window_ =
        std::make_unique<SourceWindow>(QString::fromStdString(description_), options_, allowed_,
                                       SourceWindow::Actions{[this] { ScanClicked(); }, [this] { CloseClicked(); }});
    window_->show();
    window_->activateWindow();
    return TWRC_SUCCESS;
}

TW_UINT16 SaneSource::Disable() {
    window_.reset();
    return TWRC_SUCCESS;
}

// Only this source's messages to the window it was enabled for are its
// events; one posted for an acquisition that is over is not.
TW_UINT16 SaneSource::ProcessEvent(TW_EVENT& event) const {
    const auto* message = static_cast<const QuorvaneMessage*>(event.pEvent);
    if (message == nullptr || message->message != QUORVANE_SOURCE_MESSAGE || message->window != application_) {
        event.TWMessage = MSG_NULL;
        return TWRC_NOTDSEVENT;
    }
    event.TWMessage = static_cast<TW_UINT16>(message->wParam);
    return TWRC_DSEVENT;
}

PageResult SaneSource::ReadNextPage() {
    Settings();
    reading_ = true;
    if (window_)
        window_->SetBusy(pages_ == 0 ? "Scanning..." : QString("Scanning page %1...").arg(pages_ + 1), progress_);
    const bool started = started_;
    started_ = false;
    driver_.BeginPage();
    PageResult page = RunAndWait([this, started] {
        if (!started)
            if (const DriverStatus status = driver_.StartFrame(); status != SANE_STATUS_GOOD)
                return PageResult{nullptr, status};
        return ReadPage(driver_, progress_);
    });
    reading_ = false;
    // Close while the page was read cancels it, whatever the device made of
    // the cancel: some end the page early as if it were whole, some go on.
    if (closing_ && page.status == SANE_STATUS_GOOD) {
        QuorvaneFreeBlock(page.block);
        page = {nullptr, SANE_STATUS_CANCELLED};
    }
    // A failed page ends the scan first: a scanning device may not show its options.
    if (page.status == SANE_STATUS_GOOD)
        ++pages_;
    else
        Stop();
    // A window that is closing has nothing more to say, and asks the device nothing more.
    if (window_ && !closing_)
        window_->SetDone(QString::fromStdString(Explain(page.status)));
    else if (!window_ && page.status != SANE_STATUS_GOOD && page.status != SANE_STATUS_CANCELLED)
        QuorvaneShowMessage(Explain(page.status).c_str());
    return page;
}

void SaneSource::ScanClicked() {
    if (reading_ || ready_ != nullptr) return;
    const PageResult page = ReadNextPage();
    if (page.status == SANE_STATUS_GOOD) {
        ready_ = page.block;
        Post(MSG_XFERREADY);
    } else if (closing_) {
        Post(MSG_CLOSEDSREQ);
    }
}

void SaneSource::CloseClicked() {
    closing_ = true;
    if (reading_) {
        driver_.Cancel();
    } else {
        Post(MSG_CLOSEDSREQ);
    }
}

TW_UINT16 SaneSource::Transfer(TW_HANDLE& image) {
    if (ready_ == nullptr) {
        const PageResult page = ReadNextPage();
        delivered_ = false;
        if (page.status == SANE_STATUS_CANCELLED) return TWRC_CANCEL;
        if (page.status != SANE_STATUS_GOOD) return Fail(Condition(page.status));
        ready_ = page.block;
    }
    image = ready_;
    ready_ = nullptr;
    delivered_ = true;
    return TWRC_XFERDONE;
}

// More pages are pending while the feeder has paper: the next page is
// started here, so an empty feeder ends the batch. The application stops
// waiting by itself once a page arrived; after a cancelled page a source
// with no window, or one the user closed, asks to be closed.
TW_UINT16 SaneSource::EndTransfer(TW_PENDINGXFERS& pending) {
    if (!closing_ && options_.FromFeeder()) {
        reading_ = true;
        driver_.BeginPage();
        started_ = RunAndWait([this] { return driver_.StartFrame(); }) == SANE_STATUS_GOOD;
        reading_ = false;
    }
    pending.Count = started_ ? 1 : 0;
    if (started_) return TWRC_SUCCESS;
    Stop();
    if ((hidden_ || closing_) && !delivered_) Post(MSG_CLOSEDSREQ);
    return TWRC_SUCCESS;
}

// After a failed transfer: the window says why and stays for another try.
TW_UINT16 SaneSource::Reset(TW_PENDINGXFERS& pending) {
    Stop();
    pending.Count = 0;
    if (hidden_ || closing_) Post(MSG_CLOSEDSREQ);
    return TWRC_SUCCESS;
}

}  // namespace quorvane::dsm

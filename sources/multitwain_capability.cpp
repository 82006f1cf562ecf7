// Capability negotiation: limiting the pixel types a source delivers, and
// setting or reading one capability. Containers come from the source and are
// hostile input: their item counts are checked against their blocks.
#include <optional>
#include <vector>

#include "platform/twain/containers.h"
#include "sources/multitwain_inner.h"

namespace quorvane {
namespace {

constexpr TW_UINT32 NoIndex = 0xffffffffu;

// Keeps in a list of pixel types only those in the mask, ascending.
std::vector<TW_UINT32> MaskedTypes(const std::vector<TW_UINT32>& types, std::uint32_t mask) {
    std::uint32_t offered = 0;
    for (const TW_UINT32 type : types)
        if (type < 32) offered |= 1u << type;
    std::vector<TW_UINT32> kept;
    for (TW_UINT32 type = 0; type < 32; ++type)
        if ((offered & mask & 1u << type) != 0) kept.push_back(type);
    return kept;
}

// Whether the pixel types offered fit the mask, and whether the container,
// rewritten to the types of the mask, has to go back to the source.
struct Limited {
    bool passed = false;
    bool sendBack = false;
};

Limited LimitContainer(const TW_CAPABILITY& capability, std::uint32_t mask) {
    const BlockLock lock(capability.hContainer);
    std::optional<TwainContainer> container = ReadContainer(capability.ConType, lock.Data(), lock.Size());
    if (!container) return {};
    if (container->type == TWON_ONEVALUE) {
        const TW_UINT32 type = container->items.front();
        return {type < 32 && (mask & 1u << type) != 0, false};
    }
    if (container->items.empty() || (container->itemType != TWTY_UINT16 && container->itemType != TWTY_INT16))
        return {};
    container->items = MaskedTypes(container->items, mask);
    if (container->items.empty()) return {};
    container->currentIndex = container->defaultIndex = NoIndex;
    WriteContainer(*container, lock.Data(), lock.Size());
    return {true, true};
}

TW_UINT16 CapabilityItemType(TW_UINT16 capability) { return capability == CAP_XFERCOUNT ? TWTY_INT16 : TWTY_UINT16; }

bool IsSettable(TW_UINT16 capability) {
    return capability == CAP_XFERCOUNT || capability == ICAP_UNITS || capability == ICAP_BITDEPTH ||
           capability == ICAP_PIXELTYPE;
}

// The current item of a one-value or enumeration container, if its type fits.
bool CurrentItem(const TW_CAPABILITY& capability, TW_UINT16 itemType, std::uint32_t& value) {
    if (capability.ConType != TWON_ONEVALUE && capability.ConType != TWON_ENUMERATION) return false;
    const std::optional<TwainContainer> container = ReadContainer(capability.ConType, capability.hContainer);
    if (!container) return false;
    const std::size_t size = ItemSize(container->itemType);
    if (size == 0 || (container->itemType != itemType && size != ItemSize(itemType))) return false;
    const TW_UINT32 current = container->type == TWON_ONEVALUE ? 0 : container->currentIndex;
    if (current >= container->items.size()) return false;
    value = size == 4 ? container->items[current] : container->items[current] & ((1u << 8 * size) - 1);
    return true;
}

}  // namespace

bool TWAIN_LimitPixelTypes(std::uint32_t mask) {
    if (Twain().state != 4) return false;
    if (mask == 0) return true;
    TW_CAPABILITY capability{ICAP_PIXELTYPE, TWON_ENUMERATION, nullptr};
    if (!TWAIN_CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_GET, &capability) || capability.hContainer == nullptr)
        return false;
    const Limited limited = LimitContainer(capability, mask);
    const bool passed =
        limited.passed && (!limited.sendBack || TWAIN_CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability));
    FreeBlock(capability.hContainer);
    return passed;
}

bool TWAIN_SetCapability(TW_UINT16 capability, std::int32_t value) {
    if (Twain().state != 4) {
        TWAIN_WarningBox("Attempt to set capability outside State 4.");
        return false;
    }
    if (!IsSettable(capability)) return false;
    const TwainContainer item{.itemType = CapabilityItemType(capability), .items = {static_cast<TW_UINT32>(value)}};
    TW_CAPABILITY request{capability, TWON_ONEVALUE, NewContainer(item)};
    if (request.hContainer == nullptr) {
        TWAIN_WarningBox("Insufficient Memory");
        return false;
    }
    const bool set = TWAIN_CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &request);
    FreeBlock(request.hContainer);
    return set;
}

bool TWAIN_GetCapabilityValue(TW_UINT16 capability, TW_UINT16 itemType, std::uint32_t& value) {
    if (Twain().state < 4) {
        TWAIN_WarningBox("Attempt to get capability value below State 4.");
        return false;
    }
    TW_CAPABILITY request{capability, TWON_ONEVALUE, nullptr};
    if (!TWAIN_CallSource(DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &request) || request.hContainer == nullptr)
        return false;
    const bool found = CurrentItem(request, itemType, value);
    FreeBlock(request.hContainer);
    return found;
}

}  // namespace quorvane

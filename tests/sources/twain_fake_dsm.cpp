// The scripted source manager; see twain_fake_dsm.h.
#include "sources/twain_fake_dsm.h"

#include <cstddef>
#include <cstring>

#include "platform/twain/dsm_host.h"

using quorvane::testing::FakeScript;
using quorvane::testing::FakeTransfer;

namespace {

// Names logged for each (argument type, message) pair the fake knows; DSM_Entry logs any other
// pair as "?".
const std::map<std::pair<TW_UINT16, TW_UINT16>, const char*> Names = {
    {{DAT_PARENT, MSG_OPENDSM}, "OPENDSM"},
    {{DAT_PARENT, MSG_CLOSEDSM}, "CLOSEDSM"},
    {{DAT_IDENTITY, MSG_USERSELECT}, "USERSELECT"},
    {{DAT_IDENTITY, MSG_OPENDS}, "OPENDS"},
    {{DAT_IDENTITY, MSG_CLOSEDS}, "CLOSEDS"},
    {{DAT_CAPABILITY, MSG_GET}, "CAP GET"},
    {{DAT_CAPABILITY, MSG_SET}, "CAP SET"},
    {{DAT_CAPABILITY, MSG_GETCURRENT}, "CAP GETCURRENT"},
    {{DAT_USERINTERFACE, MSG_ENABLEDS}, "ENABLEDS"},
    {{DAT_USERINTERFACE, MSG_DISABLEDS}, "DISABLEDS"},
    {{DAT_EVENT, MSG_PROCESSEVENT}, "EVENT"},
    {{DAT_IMAGENATIVEXFER, MSG_GET}, "NATIVEXFER"},
    {{DAT_PENDINGXFERS, MSG_ENDXFER}, "ENDXFER"},
    {{DAT_PENDINGXFERS, MSG_RESET}, "RESET"},
    {{DAT_STATUS, MSG_GET}, "STATUS"},
};

// Events go to the window that ENABLEDS passed in hParent. While batches remain, MSG_XFERREADY is
// posted; after them, MSG_CLOSEDSREQ is posted only if closeAfterBatches is set; otherwise nothing
// is posted.
void PostNextEvent(FakeScript& script) {
    const auto window = reinterpret_cast<uintptr_t>(script.enabledWith.hParent);
    if (script.batch < script.batches.size())
        QuorvanePostMessage(window, QUORVANE_SOURCE_MESSAGE, MSG_XFERREADY, 0);
    else if (script.closeAfterBatches)
        QuorvanePostMessage(window, QUORVANE_SOURCE_MESSAGE, MSG_CLOSEDSREQ, 0);
}

// Moves to the next batch from its first page and announces it, or the close request, through
// PostNextEvent.
void EndBatch(FakeScript& script) {
    ++script.batch;
    script.transfer = 0;
    PostNextEvent(script);
}

// A 24-bit DIB whose every byte is the page's number.
void* Page(const FakeTransfer& page, int number) {
    // Rows are padded to a multiple of 4 bytes: width 3 gives 9 bytes, rounded to 12.
    const std::size_t stride = (static_cast<std::size_t>(page.width) * 3 + 3) & ~std::size_t{3};
    // The 40-byte header followed by height rows. The missing rows are not allocated.
    const std::size_t size = 40 + stride * page.height;
    void* block = QuorvaneAllocateBlock(size);
    auto* data = static_cast<std::uint8_t*>(QuorvaneLockBlock(block));
    std::memset(data + 40, number, size - 40);
    // The header size, width and height fields. The height includes missingRows, so a reader
    // expects more rows than the block has.
    const std::uint32_t header[] = {40, std::uint32_t(page.width), std::uint32_t(page.height + page.missingRows)};
    std::memcpy(data, header, sizeof header);
    const std::uint16_t planesAndBits[] = {1, 24};
    // Planes is set to 1 at offset 12 and bit count to 24 at offset 14. The rest of the header
    // stays zero from the memset fill only past byte 40, so bytes 16 to 39 are whatever the
    // allocation held.
    std::memcpy(data + 12, planesAndBits, sizeof planesAndBits);
    QuorvaneUnlockBlock(block);
    return block;
}

// TWON_ONEVALUE returns the first offered type, or 0 if none is offered. Any other container, a
// range included, is laid out as an array or enumeration: item type at offset 0, count at offset
// 2, and the items at ItemList, always 2 bytes each whatever pixelItemType says.
void* PixelTypeContainer(const FakeScript& script) {
    const std::size_t count = script.pixelTypes.size();
    if (script.pixelContainer == TWON_ONEVALUE) {
        void* block = QuorvaneAllocateBlock(sizeof(TW_ONEVALUE));
        TW_ONEVALUE value{script.pixelItemType, count > 0 ? script.pixelTypes[0] : 0u};
        std::memcpy(QuorvaneLockBlock(block), &value, sizeof value);
        QuorvaneUnlockBlock(block);
        return block;
    }
    const std::size_t itemsAt =
        script.pixelContainer == TWON_ARRAY ? offsetof(TW_ARRAY, ItemList) : offsetof(TW_ENUMERATION, ItemList);
    void* block = QuorvaneAllocateBlock(itemsAt + 2 * count);
    auto* data = static_cast<std::uint8_t*>(QuorvaneLockBlock(block));
    const auto items = static_cast<TW_UINT32>(count);
    std::memcpy(data, &script.pixelItemType, 2);
    std::memcpy(data + 2, &items, 4);
    std::memcpy(data + itemsAt, script.pixelTypes.data(), 2 * count);
    QuorvaneUnlockBlock(block);
    return block;
}

// Reads back what the layer sent with MSG_SET: count at offset 2, 2-byte items at ItemList, and
// for an enumeration also its CurrentIndex.
void RecordPixelTypesSet(FakeScript& script, const TW_CAPABILITY& capability) {
    const auto* data = static_cast<const std::uint8_t*>(QuorvaneLockBlock(capability.hContainer));
    TW_UINT32 count;
    std::memcpy(&count, data + 2, 4);
    const std::size_t itemsAt =
        capability.ConType == TWON_ARRAY ? offsetof(TW_ARRAY, ItemList) : offsetof(TW_ENUMERATION, ItemList);
    script.pixelTypesSet.assign(count, 0);
    std::memcpy(script.pixelTypesSet.data(), data + itemsAt, 2 * count);
    if (capability.ConType == TWON_ENUMERATION)
        std::memcpy(&script.currentIndexSet, data + offsetof(TW_ENUMERATION, CurrentIndex), 4);
    QuorvaneUnlockBlock(capability.hContainer);
}

// at() throws if a transfer is asked for with no batch or page left. The grey level is batch x 16
// + page + 1; for example, batch 1, page 2 gives 19. Only TWRC_XFERDONE fills in a handle; any
// other code leaves data untouched.
TW_UINT16 Transfer(FakeScript& script, TW_MEMREF data) {
    const std::vector<FakeTransfer>& pages = script.batches.at(script.batch);
    const FakeTransfer& page = pages.at(script.transfer);
    if (page.returnCode == TWRC_XFERDONE)
        *static_cast<TW_HANDLE*>(data) = Page(page, static_cast<int>(script.batch * 16 + script.transfer + 1));
    return page.returnCode;
}

TW_UINT16 Answer(FakeScript& script, TW_UINT16 argumentType, TW_UINT16 message, TW_MEMREF data) {
    switch (argumentType) {
        case DAT_IDENTITY:
            if (message == MSG_USERSELECT && script.userSelectCancels) return TWRC_CANCEL;
            // The product name is written into the identity the caller passed.
            if (message == MSG_OPENDS) std::strcpy(static_cast<TW_IDENTITY*>(data)->ProductName, "Fake source");
            return TWRC_SUCCESS;
        case DAT_CAPABILITY: {
            auto* capability = static_cast<TW_CAPABILITY*>(data);
            if (message == MSG_GET) {
                capability->ConType = script.pixelContainer;
                // A null container lets tests check how the layer handles a source that answers
                // MSG_GET without data.
                capability->hContainer = script.noPixelContainer ? nullptr : PixelTypeContainer(script);
            } else if (message == MSG_SET) {
                RecordPixelTypesSet(script, *capability);
            }
            return TWRC_SUCCESS;
        }
        case DAT_USERINTERFACE:
            if (message == MSG_ENABLEDS) {
                // Kept so tests can inspect ShowUI, ModalUI and hParent, and so PostNextEvent
                // knows which window to post to.
                script.enabledWith = *static_cast<TW_USERINTERFACE*>(data);
                PostNextEvent(script);
            }
            return TWRC_SUCCESS;
        case DAT_EVENT: {
            auto* event = static_cast<TW_EVENT*>(data);
            const auto* posted = static_cast<const QuorvaneMessage*>(event->pEvent);
            // Only messages the fake itself posted count as source events; their wParam carries
            // the TWAIN message.
            if (posted->message != QUORVANE_SOURCE_MESSAGE) return TWRC_NOTDSEVENT;
            event->TWMessage = static_cast<TW_UINT16>(posted->wParam);
            return TWRC_DSEVENT;
        }
        case DAT_IMAGENATIVEXFER: return Transfer(script, data);
        case DAT_PENDINGXFERS: {
            auto* pending = static_cast<TW_PENDINGXFERS*>(data);
            // A reset drops the rest of the batch.
            if (message == MSG_RESET) {
                pending->Count = 0;
                EndBatch(script);
                return TWRC_SUCCESS;
            }
            // After MSG_ENDXFER, the count is the pages still to come. For example, in a 3-page
            // batch the first ENDXFER gives 2, and the third gives 0 and ends the batch.
            ++script.transfer;
            pending->Count = static_cast<TW_UINT16>(script.batches.at(script.batch).size() - script.transfer);
            if (pending->Count == 0) EndBatch(script);
            return TWRC_SUCCESS;
        }
        default: return TWRC_SUCCESS;
    }
}

}  // namespace

// Every triplet is logged before an override is looked up, so overridden calls still appear in the
// log. An override skips the normal effect entirely; for example, a refused ENDXFER does not
// advance the page.
extern "C" TW_UINT16 DSM_Entry(TW_IDENTITY*, TW_IDENTITY*, TW_UINT32, TW_UINT16 argumentType, TW_UINT16 message,
                               TW_MEMREF data) {
    FakeScript& script = FakeDsmScript();
    const auto name = Names.find({argumentType, message});
    script.log.push_back(name != Names.end() ? name->second : "?");
    const auto answer = script.answers.find({argumentType, message});
    if (answer != script.answers.end()) return answer->second;
    return Answer(script, argumentType, message, data);
}

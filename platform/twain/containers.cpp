/*
 * Turns the bytes of TWAIN capability containers into TwainContainer values and back. Offsets come
 * from the pack(2) records in twain.h, and fields are moved with memcpy because they may sit at
 * odd alignments. ReadContainer checks the declared item count against the bytes actually present
 * before touching any item. ContainerSize gives the length that WriteContainer and NewContainer
 * fill.
 */
#include "platform/twain/containers.h"

#include <cstring>

namespace quorvane {
namespace {

// Under pack(2) this is 6 bytes: a 16-bit item type, then a 32-bit item at offset 2.
constexpr std::size_t OneValueSize = sizeof(TW_ONEVALUE);

// Where a list's items begin, or 0 for a container that is no list.
std::size_t ItemsAt(TW_UINT16 type) {
    switch (type) {
        // Items start at offset 14 in an enumeration (type, count, current, default) and at offset
        // 6 in an array. TWON_RANGE and anything else give 0.
        case TWON_ENUMERATION: return offsetof(TW_ENUMERATION, ItemList);
        case TWON_ARRAY: return offsetof(TW_ARRAY, ItemList);
        default: return 0;
    }
}

// memcpy reads fields at any alignment without breaking aliasing rules.
template <class Field>
Field Get(const std::uint8_t* at) {
    Field value;
    std::memcpy(&value, at, sizeof value);
    return value;
}

template <class Field>
void Put(std::uint8_t* at, Field value) {
    std::memcpy(at, &value, sizeof value);
}

}  // namespace

std::size_t ItemSize(TW_UINT16 itemType) {
    switch (itemType) {
        case TWTY_INT8:
        case TWTY_UINT8: return 1;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL: return 2;
        case TWTY_INT32:
        case TWTY_UINT32:
        case TWTY_FIX32: return 4;
        default: return 0;
    }
}

std::optional<TwainContainer> ReadContainer(TW_UINT16 type, const std::uint8_t* data, std::size_t size) {
    if (data == nullptr) return std::nullopt;
    TwainContainer container;
    container.type = type;
    if (type == TWON_ONEVALUE) {
        if (size < OneValueSize) return std::nullopt;
        container.itemType = Get<TW_UINT16>(data);
        // The whole 32-bit field is kept whatever the item type says.
        container.items = {Get<TW_UINT32>(data + offsetof(TW_ONEVALUE, Item))};
        return container;
    }
    const std::size_t itemsAt = ItemsAt(type);
    // Refuses a non-list type, or bytes too short even for the fixed fields before the items.
    if (itemsAt == 0 || size < itemsAt) return std::nullopt;
    container.itemType = Get<TW_UINT16>(data);
    const std::size_t itemSize = ItemSize(container.itemType);
    // NumItems lies at offset 2 in both list records, so the TW_ARRAY offset serves enumerations
    // too.
    const TW_UINT32 count = Get<TW_UINT32>(data + offsetof(TW_ARRAY, NumItems));
    // Dividing instead of multiplying cannot overflow. Example: 20 bytes, items at 6, 2-byte items
    // gives 14 / 2 = 7, so a count of 8 is refused.
    if (itemSize == 0 || count > (size - itemsAt) / itemSize) return std::nullopt;
    if (type == TWON_ENUMERATION) {
        container.currentIndex = Get<TW_UINT32>(data + offsetof(TW_ENUMERATION, CurrentIndex));
        container.defaultIndex = Get<TW_UINT32>(data + offsetof(TW_ENUMERATION, DefaultIndex));
    }
    container.items.resize(count);
    // resize zeroed each item, so the itemSize bytes copied land in its first bytes and the rest
    // stay 0.
    for (TW_UINT32 i = 0; i < count; ++i) std::memcpy(&container.items[i], data + itemsAt + i * itemSize, itemSize);
    return container;
}

std::optional<TwainContainer> ReadContainer(TW_UINT16 type, BlockHandle block) {
    const BlockLock lock(block);
    return ReadContainer(type, lock.Data(), lock.Size());
}

std::size_t ContainerSize(const TwainContainer& container) {
    if (container.type == TWON_ONEVALUE) return OneValueSize;
    return ItemsAt(container.type) + container.items.size() * ItemSize(container.itemType);
}

bool WriteContainer(const TwainContainer& container, std::uint8_t* data, std::size_t size) {
    // Checked before any write, so a refusal leaves the bytes untouched.
    if (data == nullptr || size < ContainerSize(container)) return false;
    if (container.type == TWON_ONEVALUE) {
        // A one value must carry exactly one item.
        if (container.items.size() != 1) return false;
        Put(data, container.itemType);
        Put(data + offsetof(TW_ONEVALUE, Item), container.items.front());
        return true;
    }
    const std::size_t itemsAt = ItemsAt(container.type);
    const std::size_t itemSize = ItemSize(container.itemType);
    // An unknown container type or item size is refused here, still before anything is written.
    if (itemsAt == 0 || itemSize == 0) return false;
    Put(data, container.itemType);
    Put(data + offsetof(TW_ARRAY, NumItems), static_cast<TW_UINT32>(container.items.size()));
    if (container.type == TWON_ENUMERATION) {
        Put(data + offsetof(TW_ENUMERATION, CurrentIndex), container.currentIndex);
        Put(data + offsetof(TW_ENUMERATION, DefaultIndex), container.defaultIndex);
    }
    // Only the first itemSize bytes of each 32-bit item are stored, matching how ReadContainer
    // filled them.
    for (std::size_t i = 0; i < container.items.size(); ++i)
        std::memcpy(data + itemsAt + i * itemSize, &container.items[i], itemSize);
    return true;
}

BlockHandle NewContainer(const TwainContainer& container) {
    BlockHandle block = AllocateBlock(ContainerSize(container));
    const BlockLock lock(block);
    // When the lock yields no bytes or too few, WriteContainer refuses and the block is given
    // back.
    if (WriteContainer(container, lock.Data(), lock.Size())) return block;
    FreeBlock(block);
    return nullptr;
}

}  // namespace quorvane

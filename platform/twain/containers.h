// TWAIN's capability containers in the bytes of a memory block: one value,
// an enumeration or an array. A container comes from the other side of the
// source manager's entry point and is hostile input: reading checks every
// count against the block's size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/memory_blocks.h"
#include "platform/twain/twain.h"

namespace quorvane {

struct TwainContainer {
    TW_UINT16 type = TWON_ONEVALUE;  // TWON_ONEVALUE, TWON_ENUMERATION or TWON_ARRAY
    TW_UINT16 itemType = TWTY_UINT16;
    // A one value's item is its whole 32-bit field; a list's items are read
    // at their type's size.
    std::vector<TW_UINT32> items;
    TW_UINT32 currentIndex = 0;  // enumerations only
    TW_UINT32 defaultIndex = 0;
    bool operator==(const TwainContainer&) const = default;
};

// The bytes an item of a list takes: 1, 2 or 4 for the integer types,
// TWTY_BOOL and TWTY_FIX32, and 0 for the types read here as no list.
std::size_t ItemSize(TW_UINT16 itemType);

// The container of that type in the bytes, or nothing when it is of another
// type, does not fit, or lists items of a type with no size here.
std::optional<TwainContainer> ReadContainer(TW_UINT16 type, const std::uint8_t* data, std::size_t size);
// The same from a block, locked while it is read.
std::optional<TwainContainer> ReadContainer(TW_UINT16 type, BlockHandle block);

// The bytes the container takes.
std::size_t ContainerSize(const TwainContainer& container);
// Writes the container into the bytes; false, writing nothing, when it does
// not fit or its items have no size here.
bool WriteContainer(const TwainContainer& container, std::uint8_t* data, std::size_t size);
// A new block holding the container, or null when it cannot be had.
BlockHandle NewContainer(const TwainContainer& container);

}  // namespace quorvane

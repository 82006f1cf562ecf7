/*
 * Tests the TWAIN container codec: ContainerSize gives the block length, WriteContainer fills a
 * caller's buffer of that length, ReadContainer parses it back given the container type, and
 * NewContainer allocates a block through the block functions. A round trip must reproduce the
 * container, and a buffer one byte short must be refused. Malformed blocks must also be refused:
 * wrong counts, short headers, sizeless item types and ranges. Allocation is checked by comparing
 * LiveBlockCount before and after.
 */
#include "platform/twain/containers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace quorvane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a container field by field; current and default indices default to 0, which the one-value
// and array cases leave unused.
TwainContainer Make(TW_UINT16 type, TW_UINT16 itemType, std::vector<TW_UINT32> items, TW_UINT32 current = 0,
                    TW_UINT32 byDefault = 0) {
    TwainContainer container;
    container.type = type;
    container.itemType = itemType;
    container.items = std::move(items);
    container.currentIndex = current;
    container.defaultIndex = byDefault;
    return container;
}

TEST(TwainContainers, WrittenAsTheRecordsLayThemOutAndReadBack) {
    // Expected sizes follow from the cases: a one-value is a 2-byte item type plus a 4-byte value,
    // and an array is the type and a 4-byte count followed by the items at their own width. An
    // enumeration is the type, count, current index and default index (14 bytes) followed by the
    // items.
    const struct {
        const char* name;
        TwainContainer container;
        std::size_t size;
    } cases[] = {
        {"one value keeps all 32 bits", Make(TWON_ONEVALUE, TWTY_INT16, {0xffffffffu}), 6},
        {"enumeration", Make(TWON_ENUMERATION, TWTY_UINT16, {0, 2, 5}, 2, 1), 14 + 3 * 2},
        {"array of bytes", Make(TWON_ARRAY, TWTY_INT8, {1, 2, 3}), 6 + 3},
        {"array of 32-bit items", Make(TWON_ARRAY, TWTY_UINT32, {7, 0x12345678}), 6 + 2 * 4},
        {"empty enumeration", Make(TWON_ENUMERATION, TWTY_BOOL, {}), 14},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ContainerSize(c.container), c.size) << c.name;
        Bytes bytes(c.size);
        ASSERT_TRUE(WriteContainer(c.container, bytes.data(), bytes.size())) << c.name;
        EXPECT_EQ(ReadContainer(c.container.type, bytes.data(), bytes.size()), c.container) << c.name;
        // A buffer one byte shorter than ContainerSize must make WriteContainer fail rather than
        // write a partial block.
        EXPECT_FALSE(WriteContainer(c.container, bytes.data(), bytes.size() - 1)) << c.name;
    }

    const TwainContainer enumeration = Make(TWON_ENUMERATION, TWTY_UINT16, {0x0102, 0x0304}, 1, 0);
    Bytes bytes(ContainerSize(enumeration));
    WriteContainer(enumeration, bytes.data(), bytes.size());
    // The layout is a 2-byte item type, then count 2, current index 1 and default index 0 as
    // 32-bit little-endian values, then each 16-bit item with its low byte first (0x0102 becomes
    // 2, 1).
    EXPECT_EQ(bytes, (Bytes{4, 0, 2, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 2, 1, 4, 3}));
}

TEST(TwainContainers, WhatDoesNotFitItsBlockIsRefused) {
    Bytes claimsTooMany(14 + 2 * 2);
    // Writes a valid two-item enumeration (18 bytes), then overwrites the 32-bit count at offset 2
    // so the header claims 3 items, which need 20 bytes.
    WriteContainer(Make(TWON_ENUMERATION, TWTY_UINT16, {1, 2}), claimsTooMany.data(), claimsTooMany.size());
    const TW_UINT32 many = 3;
    std::memcpy(claimsTooMany.data() + 2, &many, 4);
    Bytes hugeCount = claimsTooMany;
    const TW_UINT32 huge = 0xffffffffu;
    // The same block with a count of 2^32-1, far beyond any block length.
    std::memcpy(hugeCount.data() + 2, &huge, 4);
    Bytes strings(6 + 34);
    WriteContainer(Make(TWON_ARRAY, TWTY_UINT8, {}), strings.data(), strings.size());
    // Turns the item type of an empty array into TWTY_STR32, whose items the reader gives no fixed
    // size. The block is refused even though it has room for one 34-byte string.
    strings[0] = TWTY_STR32;

    const struct {
        const char* name;
        TW_UINT16 type;
        Bytes bytes;
    } cases[] = {
        {"more items than the block holds", TWON_ENUMERATION, claimsTooMany},
        {"a count near 2^32", TWON_ENUMERATION, hugeCount},
        {"one value in 5 bytes", TWON_ONEVALUE, Bytes(5)},
        {"enumeration without room for its indices", TWON_ENUMERATION, Bytes(13)},
        {"items of a type with no size", TWON_ARRAY, strings},
        {"a range", TWON_RANGE, Bytes(64)},
    };
    for (const auto& c : cases) EXPECT_FALSE(ReadContainer(c.type, c.bytes.data(), c.bytes.size())) << c.name;
    // A null block is refused even though the length given would fit a one-value.
    EXPECT_FALSE(ReadContainer(TWON_ONEVALUE, nullptr, 6));
}

TEST(TwainContainers, NewBlocksHoldExactlyTheContainer) {
    // Taking the count first lets the last check show that freeing the block, and the refused
    // allocation, leave no block alive.
    const std::size_t before = LiveBlockCount();
    const TwainContainer array = Make(TWON_ARRAY, TWTY_UINT16, {2, 1});
    BlockHandle block = NewContainer(array);
    EXPECT_EQ(BlockSize(block), ContainerSize(array));
    EXPECT_EQ(ReadContainer(TWON_ARRAY, block), array);
    FreeBlock(block);
    // A container whose items have no size cannot be allocated, and the call returns a null handle
    // without leaking a block.
    EXPECT_EQ(NewContainer(Make(TWON_ARRAY, TWTY_STR32, {1})), nullptr);
    EXPECT_EQ(LiveBlockCount(), before);
}

}  // namespace
}  // namespace quorvane

/*
 * Checks the byte layout, caching and size limits of the block that CRenderSendData builds. Items
 * go in through AddItem, whose result is the size taken or 0 for a refusal, and GetBlock then
 * lends out the finished bytes. The expectations compare raw bytes, so a change of layout shows up
 * here first.
 */
#include "ui/docevent/renderdata/CRenderSendData.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Zqpf::CRenderSendData;

std::vector<BYTE> BlockOf(CRenderSendData& data)
{
    UINT32 size = 0;
    const BYTE* block = nullptr;
    if (!data.GetBlock(&size, &block)) return {};
    return std::vector<BYTE>(block, block + size);
}

TEST(CRenderSendDataTest, LaysOutTheBlockWithPaddedItems)
{
    CRenderSendData data;
    ASSERT_EQ(data.AddItem(0x1002, 5, "ABCDE"), 5u);
    // The item's size field keeps the true 5 while its data is padded to 8 bytes, so the block has
    // 20 + (8 + 8) + 8 = 44 bytes.
    const std::vector<BYTE> golden = {
        0xFE, 0xFF, 0xFF, 0xFF, 12,   0,    0,   0,   0,   0,   1,   0,   1, 0, 0, 0, 16, 0, 0, 0, // head
        0x02, 0x10, 0,    0,    5,    0,    0,   0,   'A', 'B', 'C', 'D', 'E', 0, 0, 0,           // item
        0xFF, 0xFF, 0xFF, 0xFF, 0,    0,    0,   0};                                              // end
    EXPECT_EQ(BlockOf(data), golden);

    // Items of a multiple of 4 need no padding; the order is the order added.
    CRenderSendData two;
    const std::vector<BYTE> record(768, 7), status(12, 9);
    ASSERT_EQ(two.AddItem(0x2004, 768, record.data()), 768u);
    ASSERT_EQ(two.AddItem(0x2008, 12, status.data()), 12u);
    const std::vector<BYTE> block = BlockOf(two);
    ASSERT_EQ(block.size(), 28u + 8 + 768 + 8 + 12);
    EXPECT_EQ(block[12], 2);
    EXPECT_EQ(block[20], 0x04);
    EXPECT_EQ(block[20 + 8 + 768], 0x08);
}

TEST(CRenderSendDataTest, BuildsTheBlockAgainOnlyAfterANewItem)
{
    CRenderSendData data;
    UINT32 size = 0;
    const BYTE* block = nullptr;
    EXPECT_EQ(data.GetBlock(&size, &block), 0u) << "no items, no block";
    EXPECT_EQ(data.AddItem(1, 0, "x"), 0u) << "an empty item is never added";
    EXPECT_EQ(data.AddItem(1, 4, nullptr), 0u);
    ASSERT_EQ(data.AddItem(0x2001, 3, "a\0b"), 3u);
    // 20 bytes of head, 8 of item head, 3 data bytes padded to 4 and 8 of end make 40; the second
    // item below adds 8 + 4, giving 52.
    ASSERT_EQ(data.GetBlock(&size, &block), 40u);
    const BYTE* first = block;
    UINT32 again = 0;
    ASSERT_EQ(data.GetBlock(&again, &block), 40u);
    EXPECT_EQ(block, first);
    EXPECT_EQ(data.GetBlock(nullptr, &block), 0u);
    ASSERT_EQ(data.AddItem(0x1002, 1, "z"), 1u);
    ASSERT_EQ(data.GetBlock(&size, &block), 52u);
    EXPECT_EQ(block[12], 2) << "the new block holds both items";
    EXPECT_EQ(block[32], 0x02) << "after the first item's 4 padded bytes";
    EXPECT_EQ(block[33], 0x10);
}

TEST(CRenderSendDataTest, RefusesAnItemThatWouldPassTheLargestBlock)
{
    CRenderSendData data;
    // 28 is the head and the end together and 8 the item's own head, so this item leaves no room
    // for even one more byte.
    std::vector<BYTE> big(Zqpf::kRenderDataLargestBlock - 28 - 8);
    EXPECT_EQ(data.AddItem(1, UINT32(big.size()), big.data()), UINT32(big.size()));
    EXPECT_EQ(data.AddItem(2, 1, "x"), 0u);
    EXPECT_EQ(data.AddItem(3, 0xFFFFFFFFu, big.data()), 0u) << "no size wraps the totals";
    EXPECT_EQ(data.ItemCount(), 1u);
}

} // namespace

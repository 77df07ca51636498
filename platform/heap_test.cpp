/*
 * Exercises the heap and palette calls through valid use, then through misuse of the same handles.
 * Each test keeps a handle after deleting it, since the later checks need the stale value to be
 * refused, not acted on.
 */
#include "platform/heap.h"

#include "platform/ddi.h"
#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Destroying a heap frees every block still taken from it (ASan reports a leak otherwise), and a
// block is only ever freed to its own heap, once.
TEST(HeapTest, DestroyFreesEveryBlockAndFreesAreChecked)
{
    HANDLE heap = HeapCreate(0, 8192, 0);
    ASSERT_NE(heap, nullptr);
    HANDLE other = HeapCreate(0, 0, 0);
    ASSERT_NE(other, nullptr);
    auto* zeroed = static_cast<BYTE*>(HeapAlloc(heap, HEAP_ZERO_MEMORY, 6148));
    ASSERT_NE(zeroed, nullptr);
    for (int i = 0; i < 6148; ++i) ASSERT_EQ(zeroed[i], 0) << i;
    void* kept = HeapAlloc(heap, 0, 100);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(PlvHeapBlockCount(heap), 2u);

    // The block is live but belongs to the first heap, so the refusal depends on which heap is
    // named. It stays allocated until HeapDestroy below.
    EXPECT_FALSE(HeapFree(other, 0, kept));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(HeapFree(heap, 0, zeroed));
    EXPECT_FALSE(HeapFree(heap, 0, zeroed));
    EXPECT_TRUE(HeapFree(heap, 0, nullptr));
    EXPECT_EQ(HeapAlloc(heap, 0x1, 10), nullptr);

    EXPECT_TRUE(HeapDestroy(heap));
    EXPECT_FALSE(HeapDestroy(heap));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(HeapAlloc(heap, 0, 1), nullptr);
    EXPECT_TRUE(HeapDestroy(other));
    EXPECT_EQ(HeapCreate(1, 0, 0), nullptr);
}

TEST(EngPaletteTest, KindsAndDeletion)
{
    // A PAL_BGR palette needs no colour entries, whereas PAL_INDEXED with none is refused. After
    // deletion the handle's kind reads as 0.
    HPALETTE bgr = EngCreatePalette(PAL_BGR, 0, nullptr, 0, 0, 0);
    ASSERT_NE(bgr, nullptr);
    EXPECT_EQ(PlvPaletteKind(bgr), PAL_BGR);
    EXPECT_EQ(EngCreatePalette(PAL_INDEXED, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_EQ(EngCreatePalette(0x40, 0, nullptr, 0, 0, 0), nullptr);
    EXPECT_TRUE(EngDeletePalette(bgr));
    EXPECT_FALSE(EngDeletePalette(bgr));
    EXPECT_EQ(PlvPaletteKind(bgr), 0u);
}

} // namespace

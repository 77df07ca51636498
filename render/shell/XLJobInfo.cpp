/*
 * Keeps a job's page entries in separately allocated blocks and lets the caller fill in the entry
 * that is current. Adding a page grows the table when its capacity is used up, counts a slot in a
 * block with room, and then seeks to the new entry. Setting the paper name writes to whichever
 * entry the last successful seek selected. The current entry is cached as a block pointer and an
 * index, so a step that moves a block's memory has to be followed by a new seek.
 */
#include "render/shell/XLJobInfo.h"

#include "render/engine/global_memory.h"

#include <cstring>

namespace {

BYTE* AllocEntries(DWORD entries)
{
    return static_cast<BYTE*>(XLAllocZero(static_cast<SIZE_T>(entries) * kXLJobInfoEntrySize));
}

// Grows the block array to `blocks` slots (new ones zero); false when memory runs out.
bool GrowBlockArray(XLJobInfoPageTable* t, DWORD blocks)
{
    if (blocks <= t->blocksAllocated) return true;
    auto* array =
        static_cast<XLJobInfoBlock*>(XLAllocZero(static_cast<SIZE_T>(blocks) * sizeof(XLJobInfoBlock)));
    if (!array) return false;
    // Only the slots are copied. The entry memory they point to stays where it is, so growing the
    // array moves no page entry.
    if (t->blocks) std::memcpy(array, t->blocks, t->blocksAllocated * sizeof(XLJobInfoBlock));
    XLFreeBuffer(t->blocks);
    t->blocks = array;
    t->blocksAllocated = blocks;
    return true;
}

// Counts one entry in the first block in use that has room, from the last block in use on.
bool TakeEntry(XLJobInfoPageTable* t)
{
    // The search starts at the block filled last and runs on into blocks that Grow added behind
    // it; blocksInUse moves forward when an entry is taken there.
    for (DWORD b = t->blocksInUse ? t->blocksInUse - 1 : 0; b < t->blocksAllocated; ++b) {
        XLJobInfoBlock& block = t->blocks[b];
        if (!block.memory || block.used >= block.capacity) continue;
        ++block.used;
        t->blocksInUse = b + 1;
        return true;
    }
    return false;
}

// Makes room for one more step of entries; false (nothing changed) when memory runs out.
bool Grow(XLJobInfoPageTable* t)
{
    XLJobInfoBlock& last = t->blocks[t->blocksInUse - 1];
    DWORD grown = 0;
    if (last.capacity < t->largestBlock) {
        // With a step of 100, a full block of 100 entries becomes one of 200. At 1,600 this branch
        // is skipped and the whole step goes into a new block.
        const DWORD target =
            last.capacity + t->step < t->largestBlock ? last.capacity + t->step : t->largestBlock;
        BYTE* memory = AllocEntries(target);
        if (!memory) return false;
        std::memcpy(memory, last.memory, static_cast<SIZE_T>(last.capacity) * t->entrySize);
        XLFreeBuffer(last.memory);
        last.memory = memory;
        grown = target - last.capacity;
        last.capacity = target;
        if (grown == t->step) {
            t->capacity += grown;
            return true;
        }
    }
    // New blocks for the rest of the step: of the largest size while the rest exceeds it, then
    // one of the remainder.
    DWORD rest = t->step - grown;
    DWORD needed = 0;
    for (DWORD r = rest; r > 0; r -= r > t->largestBlock ? t->largestBlock : r) ++needed;
    const DWORD first = t->blocksInUse;
    // This can free the array that `last` refers into, so `last` must not be used from here on.
    if (!GrowBlockArray(t, first + needed)) {
        // Whatever the last block gained above stays, so the total has to count it although the
        // step failed.
        t->capacity += grown;
        return false;
    }
    for (DWORD b = first; rest > 0; ++b) {
        const DWORD size = rest > t->largestBlock ? t->largestBlock : rest;
        BYTE* memory = AllocEntries(size);
        if (!memory) {
            t->capacity += grown;
            return false;
        }
        t->blocks[b] = {memory, size, 0};
        t->capacity += size;
        rest -= size;
    }
    t->capacity += grown;
    return true;
}

} // namespace

int XLJobInfoCreate(XLJobInfo** info)
{
    if (!info) return 1;
    *info = nullptr;
    auto* created = static_cast<XLJobInfo*>(XLAllocZero(sizeof(XLJobInfo)));
    if (!created) return 4;
    XLJobInfoPageTable& t = created->pages;
    t.entrySize = kXLJobInfoEntrySize;
    t.step = kXLJobInfoStep;
    t.largestBlock = kXLJobInfoLargestBlock;
    BYTE* memory = AllocEntries(t.step);
    if (!memory || !GrowBlockArray(&t, 1)) {
        XLFreeBuffer(memory);
        XLFreeBuffer(t.blocks);
        XLFreeBuffer(created);
        return 4;
    }
    t.blocks[0] = {memory, t.step, 0};
    t.blocksInUse = 1;
    t.capacity = t.step;
    *info = created;
    return 0;
}

void XLJobInfoFree(XLJobInfo* info)
{
    if (!info) return;
    for (DWORD b = 0; b < info->pages.blocksAllocated; ++b) XLFreeBuffer(info->pages.blocks[b].memory);
    XLFreeBuffer(info->pages.blocks);
    XLFreeBuffer(info);
}

DWORD XLJobInfoSeekEntry(XLJobInfoPageTable* table, DWORD number)
{
    if (!table || number == 0 || number > table->used) return 0;
    DWORD index = number - 1;
    for (DWORD b = 0; b < table->blocksAllocated; ++b) {
        const XLJobInfoBlock& block = table->blocks[b];
        if (index < block.used) {
            table->current = number;
            table->currentBlock = block.memory;
            table->currentIndex = index;
            return number;
        }
        // Entry 1,601 behind a full block of 1,600 starts with index 1,600 and becomes index 0 of
        // the second block.
        index -= block.used;
    }
    return 0;
}

DWORD XLJobInfoAddPage(XLJobInfo* info)
{
    if (!info || !info->pages.blocks) return 0;
    XLJobInfoPageTable& t = info->pages;
    if (t.used >= t.capacity && !Grow(&t)) return 0;
    if (!TakeEntry(&t)) return 0;
    ++t.used;
    // Grow may have replaced the last block's memory, so this seek also renews the cached block
    // pointer.
    return XLJobInfoSeekEntry(&t, t.used);
}

BYTE* XLJobInfoCurrentEntry(XLJobInfoPageTable* table)
{
    if (!table || table->current == 0 || !table->currentBlock) return nullptr;
    return table->currentBlock + static_cast<SIZE_T>(table->currentIndex) * table->entrySize;
}

void XLJobInfoSetPaperName(XLJobInfo* info, const char* name)
{
    if (!info || !name) return;
    BYTE* entry = XLJobInfoCurrentEntry(&info->pages);
    if (!entry) return;
    size_t n = 0;
    while (n < kXLJobInfoPaperChars && name[n]) ++n;
    // Clearing all 16 bytes removes a longer earlier name and leaves the terminator: 15 characters
    // from byte 24 end at byte 38, so byte 39 stays zero.
    std::memset(entry + kXLJobInfoPaperOffset, 0, kXLJobInfoPaperChars + 1);
    std::memcpy(entry + kXLJobInfoPaperOffset, name, n);
    info->changed = 1;
    info->pagesChanged = 1;
}

#pragma once
// XLJobInfo: the job-information collector of a job, with its page table.
//
// The page table keeps one 40-byte entry per page in blocks: it starts with one block of 100
// entries, a full last block grows by 100 entries up to 1,600, and then further blocks of the
// step are added, so the table is never copied whole. An entry holds, from byte 24, the page's
// paper name (at most 15 characters) and its terminator at byte 39; entry numbers are 1-based.

#include "platform/types.h"

inline constexpr DWORD kXLJobInfoEntrySize = 40;
inline constexpr DWORD kXLJobInfoStep = 100;
inline constexpr DWORD kXLJobInfoLargestBlock = 1600;
inline constexpr DWORD kXLJobInfoPaperOffset = 24;
inline constexpr DWORD kXLJobInfoPaperChars = 15;

struct XLJobInfoBlock
{
    BYTE* memory;
    DWORD capacity; // entries
    DWORD used;     // entries
};

struct XLJobInfoPageTable
{
    DWORD used;     // entries in use
    DWORD capacity; // entries in all blocks
    DWORD blocksInUse;
    DWORD blocksAllocated;
    DWORD entrySize;    // 40
    DWORD step;         // 100
    DWORD largestBlock; // 1600
    DWORD current;      // the current entry's number, 0 for none
    BYTE* currentBlock; // the current entry's block
    DWORD currentIndex; // its index inside the block
    XLJobInfoBlock* blocks;
};

struct XLJobInfo
{
    XLJobInfoPageTable pages;
    // Set when the collected information changed, and when its pages did.
    DWORD changed;
    DWORD pagesChanged;
};

// A new collector with an empty page table of one block of 100 entries in *info (freed with
// XLJobInfoFree); 0, or nonzero (and *info null) when memory runs out.
int XLJobInfoCreate(XLJobInfo** info);
// Frees the collector, its blocks and the block array; null does nothing.
void XLJobInfoFree(XLJobInfo* info);

// Makes entry `number` current; 0 when it is 0 or exceeds the used entries, else `number`.
DWORD XLJobInfoSeekEntry(XLJobInfoPageTable* table, DWORD number);
// Appends one page entry and makes it current; the new entry's number, 0 on failure (the table
// is then as before).
DWORD XLJobInfoAddPage(XLJobInfo* info);
// Copies at most 15 characters of the ANSI `name` into the current entry, terminates it and
// marks the collector changed; nothing without a current entry.
void XLJobInfoSetPaperName(XLJobInfo* info, const char* name);
// The current entry's bytes, null without one.
BYTE* XLJobInfoCurrentEntry(XLJobInfoPageTable* table);

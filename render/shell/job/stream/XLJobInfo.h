#pragma once
// XLJobInfo: the job-information collector of a job, with its page table.
//
// The page table keeps one 40-byte entry per page in blocks: it starts with one block of 100
// entries, a full last block grows by 100 entries up to 1,600, and then further blocks of the
// step are added, so the table is never copied whole. An entry holds, from byte 24, the page's
// paper name (at most 15 characters) and its terminator at byte 39; entry numbers are 1-based.

#include "platform/types.h"

#include <cstddef>

struct XLPDEV;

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

// One page entry: mode (kXLPageMode...), colour count, input tray, duplex (0 simplex, 1 long
// edge, 2 tumble), orientation and position (never collected), and the size text.
struct XLJobInfoPage
{
    LONG mode;
    LONG colors;
    DWORD inputTray;
    LONG duplex;
    LONG orientation;
    DWORD position;
    char size[16];
};
static_assert(sizeof(XLJobInfoPage) == kXLJobInfoEntrySize && offsetof(XLJobInfoPage, size) == kXLJobInfoPaperOffset);

inline constexpr LONG kXLPageModeUnknown = 0;
inline constexpr LONG kXLPageModeColor = 1;
inline constexpr LONG kXLPageModeMonochrome = 2;
inline constexpr LONG kXLPageModeEmpty = 3;

// The keywords of the job-information lines, by index in their output order; 14, 17, 21, 23 and
// 37 are formatted but never collected. The page items of the page line follow from 40.
enum XLJobInfoKey : DWORD
{
    kXLJIVersion = 1,
    kXLJIBegin = 2,
    kXLJIPdlType = 3,
    kXLJIJobType = 4,
    kXLJIStoredJobType = 5,
    kXLJIJobCopies = 6,
    kXLJIPageCopies = 7,
    kXLJIDuplexType = 8,
    kXLJIColorMode = 9,
    kXLJINup = 10,
    kXLJINupEx = 11,
    kXLJIPoster = 12,
    kXLJIBookletType = 13,
    kXLJIOutTray = 14,
    kXLJIPageOrder = 15,
    kXLJIStaple = 16,
    kXLJIStaplePosition = 17,
    kXLJIStapleEx = 18,
    kXLJISaddleStaple = 19,
    kXLJIPunch = 20,
    kXLJIPunchHoles = 21,
    kXLJIPunchEx = 22,
    kXLJIFold = 23,
    kXLJISlipSheet = 24,
    kXLJITonerSave = 25,
    kXLJIOrientation = 26,
    kXLJIMixedSizeType = 27,
    kXLJIBindMargin = 28,
    kXLJICud = 29,
    kXLJIPhysicalPages = 30,
    kXLJILogicalPages = 31,
    kXLJIEstimatedSheets = 32,
    kXLJIPassThrough = 33,
    kXLJIPageInfoBegin = 34,
    kXLJIPageInfo = 35,
    kXLJIPageInfoEnd = 36,
    kXLJIWatermark = 37,
    kXLJIEnd = 38,
    kXLJIKeywordEnd = 39,
    kXLJIPageSize = 40,
    kXLJIPageMode = 41,
    kXLJIPageColors = 42,
    kXLJIPageInTray = 43,
    kXLJIPageDuplex = 44,
    kXLJIPageOrientation = 45,
    kXLJIPagePosition = 46,
    kXLJIFlagCount = 47,
};

// Every line of the job information begins with this (23 bytes).
inline constexpr char kXLJobInfoPrefix[] = "@PJL COMMENT ZQJOBINFO ";
// The trailer formats the lines into pieces of this many bytes, whole lines only.
inline constexpr DWORD kXLJobInfoPieceSize = 513;

struct XLJobInfo
{
    XLJobInfoPageTable pages;
    // Set when the collected information changed, and when its pages did.
    DWORD changed;
    DWORD pagesChanged;
    // The PDL (always 3, PCL XL) and its version text ("%d.%d.%d").
    LONG pdlIndex;
    char pdlVersion[64];
    // The value of each keyword by its index; what a keyword needs besides.
    LONG values[kXLJIKeywordEnd];
    LONG bookletThreshold;
    LONG outTrayNumber;
    LONG punchPosition;
    LONG punchExLocation;
    LONG watermark;
    // The line end: up to two bytes (a line feed).
    char lineEnd[2];
    DWORD lineEndLength;
    // A keyword or page item is written only when its flag is set.
    DWORD flags[kXLJIFlagCount];
    // The writer's place between calls: keyword, page, and the pages counted at the start.
    DWORD keyword;
    DWORD page;
    DWORD pageCount;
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

// Makes the context's collector when it has none (its line end set again otherwise); 0, or -1
// when memory runs out (the context then has none and the trailer carries no lines).
int XLJobInfoCreateFor(XLPDEV* pdev);

// The page entry of a page header: size, mode and colours, input tray and duplex of the page
// about to be written; `custom` marks a size of the user's own. A form-registration job
// records only its first page. 0, -1 without a collector or when the entry cannot be added.
int XLJobInfoAddPageEntry(XLPDEV* pdev, int custom, LONG mediaSource, BYTE colorKind);
// At the end of a sheet side: a job whose colour is decided page by page records the side as
// colour once the colour detection saw colour on it (its header went out before the drawing).
void XLJobInfoSetPageColor(XLPDEV* pdev);
// The page entry of the pending session data block (paper code 2 A4, 0 Letter, else none);
// it counts one sheet. 0 or -1.
int XLJobInfoAddDataBlockPage(XLPDEV* pdev, LONG paperCode);
// Completes the job values from the job's settings and counters, before the trailer.
void XLJobInfoCollect(XLPDEV* pdev);

// Fills `buffer` (`size` bytes) with as many whole job-information lines as fit and sets *more
// when lines remain (the next call goes on from there); answers the bytes written. Lines are
// never split; after the last line the writer is back at the start.
DWORD XLJobInfoFormatComment(XLJobInfo* info, char* buffer, DWORD size, BOOL* more);
// One keyword's text followed by the line end into `buffer` (at least 512 bytes); its length,
// 0 when the keyword yields nothing.
DWORD XLJobInfoFormatKeyword(const XLJobInfo* info, char* buffer, DWORD keyword, DWORD page);

// The rules of the values (exposed for the page header and the tests). The size text of the
// current page entry, the smaller length first ("%d.%dX%d.%d" in millimetres, "*" before it for
// a custom size), stored as its paper name (XLJobInfoSetPaperName).
void XLJobInfoSetPageSize(XLJobInfo* info, LONG widthTenths, LONG heightTenths, int custom);
// The PCL XL media source as the job log numbers its trays.
DWORD XLJobInfoInputTray(LONG mediaSource);

/*
 * Gathers facts about a print job and its pages and writes them out as prefixed comment lines.
 * Page entries are appended while the job is printed, XLJobInfoCollect fills in the job-wide
 * values from the device's settings and counters, and XLJobInfoFormatComment then turns them into
 * text, piece by piece. Values and flags are indexed by the same keyword number, and a keyword is
 * written only if its flag is set. The page entries lie in separately allocated blocks, and the
 * setters write through the table's current entry, which XLJobInfoAddPage moves to the new page.
 */
#include "render/shell/job/stream/XLJobInfo.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/job/pages/page_layout.h"

#include "framework/model/paper/margin_shift.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

// The memory is zeroed, so the fields of a new entry that nobody sets read as 0 and its paper name
// as empty.
BYTE* AllocEntries(DWORD entries)
{
    return static_cast<BYTE*>(XLAllocZero(static_cast<SIZE_T>(entries) * kXLJobInfoEntrySize));
}

// Grows the block array to `blocks` slots (new ones zero); false when memory runs out.
bool GrowBlockArray(XLJobInfoPageTable* t, DWORD blocks)
{
    // The array is never made smaller.
    if (blocks <= t->blocksAllocated) return true;
    auto* array =
        static_cast<XLJobInfoBlock*>(XLAllocZero(static_cast<SIZE_T>(blocks) * sizeof(XLJobInfoBlock)));
    if (!array) return false;
    // Only the block descriptors move; the entries they point to stay in place. The old array is
    // released after the copy, and a failed allocation above leaves it untouched.
    if (t->blocks) std::memcpy(array, t->blocks, t->blocksAllocated * sizeof(XLJobInfoBlock));
    XLFreeBuffer(t->blocks);
    t->blocks = array;
    t->blocksAllocated = blocks;
    return true;
}

// Counts one entry in the first block in use that has room, from the last block in use on.
bool TakeEntry(XLJobInfoPageTable* t)
{
    // Blocks before the last one in use are already full, so the search need not start at 0. It
    // moves on to a following block once the last has no room, and passes over slots that have no
    // memory yet.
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
    // First enlarges the last block up to the largest size, then puts what is left of the step
    // into new blocks. With a step of 100, a largest size of 150 and a last block of 100, that
    // block grows to 150 and a new block takes the other 50.
    XLJobInfoBlock& last = t->blocks[t->blocksInUse - 1];
    DWORD grown = 0;
    if (last.capacity < t->largestBlock) {
        const DWORD target =
            last.capacity + t->step < t->largestBlock ? last.capacity + t->step : t->largestBlock;
        BYTE* memory = AllocEntries(target);
        if (!memory) return false;
        // Entries change their address here, so a pointer to an entry must not be kept across
        // XLJobInfoAddPage. The seek at its end points the table at the new memory.
        std::memcpy(memory, last.memory, static_cast<SIZE_T>(last.capacity) * t->entrySize);
        XLFreeBuffer(last.memory);
        last.memory = memory;
        // Has to be worked out before the block's capacity is overwritten on the next line.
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
    // Counts the blocks by taking away at most the largest size each time: a rest of 250 with a
    // largest size of 100 goes 100, 100, 50 and needs 3.
    for (DWORD r = rest; r > 0; r -= r > t->largestBlock ? t->largestBlock : r) ++needed;
    const DWORD first = t->blocksInUse;
    // May replace the block array. `last` refers into the old one and must not be used after this
    // call.
    if (!GrowBlockArray(t, first + needed)) {
        // The enlarged block stays, so its added room is counted even though the step could not be
        // completed.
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
        // Counted block by block, so that after a later failure the capacity still matches the
        // memory there is.
        t->capacity += size;
        rest -= size;
    }
    t->capacity += grown;
    return true;
}

} // namespace

// Returns 0 on success, 1 for a null argument and 4 when memory runs out; in the last case `*info`
// is null. The caller owns the record and releases it with XLJobInfoFree.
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
        // Either of the first two pointers can be null here, depending on which allocation failed,
        // so XLFreeBuffer has to accept null.
        XLFreeBuffer(memory);
        XLFreeBuffer(t.blocks);
        XLFreeBuffer(created);
        return 4;
    }
    t.blocks[0] = {memory, t.step, 0};
    t.blocksInUse = 1;
    t.capacity = t.step;
    // An index into kPdl: 3 is "PCLXL".
    created->pdlIndex = 3;
    created->lineEnd[0] = '\n';
    created->lineEndLength = 1;
    // These three are on from the start, so even a record that nobody filled has its version,
    // begin and end lines.
    created->flags[kXLJIVersion] = created->flags[kXLJIBegin] = created->flags[kXLJIEnd] = 1;
    *info = created;
    return 0;
}

void XLJobInfoFree(XLJobInfo* info)
{
    if (!info) return;
    // Runs over the allocated slots, not just those in use, because Grow prepares blocks before
    // the first entry goes into them.
    for (DWORD b = 0; b < info->pages.blocksAllocated; ++b) XLFreeBuffer(info->pages.blocks[b].memory);
    XLFreeBuffer(info->pages.blocks);
    XLFreeBuffer(info);
}

// Entry numbers start at 1, and 0 means failure, in which case the current entry stays where it
// was. With 100 entries in the first block and 40 in the second, number 120 becomes index 119, and
// 19 after the first block is taken off.
DWORD XLJobInfoSeekEntry(XLJobInfoPageTable* table, DWORD number)
{
    if (!table || number == 0 || number > table->used) return 0;
    DWORD index = number - 1;
    for (DWORD b = 0; b < table->blocksAllocated; ++b) {
        const XLJobInfoBlock& block = table->blocks[b];
        // Compares with the entries in use, not the capacity, so the numbers run on without gaps
        // from block to block.
        if (index < block.used) {
            table->current = number;
            table->currentBlock = block.memory;
            table->currentIndex = index;
            return number;
        }
        index -= block.used;
    }
    return 0;
}

// Returns the number of the new page and makes it the current entry, or 0 when there is no table
// or no memory. The setters that follow depend on this move.
DWORD XLJobInfoAddPage(XLJobInfo* info)
{
    if (!info || !info->pages.blocks) return 0;
    XLJobInfoPageTable& t = info->pages;
    // Grows only when every counted entry is taken.
    if (t.used >= t.capacity && !Grow(&t)) return 0;
    if (!TakeEntry(&t)) return 0;
    ++t.used;
    return XLJobInfoSeekEntry(&t, t.used);
}

BYTE* XLJobInfoCurrentEntry(XLJobInfoPageTable* table)
{
    // Until the first page is added there is no current entry, and the setters that use this do
    // nothing.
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
    // Clears the whole field with its final zero first, so that a shorter name leaves nothing of a
    // longer one and the text is always terminated. A name beyond kXLJobInfoPaperChars is cut.
    std::memset(entry + kXLJobInfoPaperOffset, 0, kXLJobInfoPaperChars + 1);
    std::memcpy(entry + kXLJobInfoPaperOffset, name, n);
    // The flags belong to the job, not the page: from here on the size item is written for each
    // page that has a name.
    info->flags[kXLJIPageInfo] = info->flags[kXLJIPageSize] = 1;
    info->changed = 1;
    info->pagesChanged = 1;
}

// --- the job's values and lines ------------------------------------------------------------

namespace {

// The value tables: a value outside its table has no text, and its keyword is left out.
template <size_t N> const char* Name(const char* const (&table)[N], LONG value)
{
    // The table's own length is the limit, so a text added at the end widens the accepted range by
    // itself. A code of -1 gives null, which leads to no line.
    return value >= 0 && static_cast<size_t>(value) < N ? table[value] : nullptr;
}

// In this and the following tables the position of a text is its code. Reordering or inserting
// texts changes what existing values print as.
constexpr const char* kPdl[] = {"UNKNOWN", "VORLA", "POSTSCRIPT", "PCLXL"};
constexpr const char* kJobType[] = {"PRINT", "DIRECTFAX", "INTERNETFAX", "FORMREGISTRATION"};
constexpr const char* kStoredJobType[] = {"IMMEDIATE", "SECURITY", "PROOF", "DELAY", "QUICKCOPY", "PERSONALBOX"};
constexpr const char* kDuplex[] = {"SIMPLEX", "DUPLEX", "TUMBLE"};
constexpr const char* kBookletType[] = {"NOBOOKLET", "NONEDIVIDE", "AUTODIVIDE", "MANUALDIVIDE"};
constexpr const char* kOutTray[] = {"MAINTRAY", "SIDETRAY", "OUTBIN", "BOOKLETTRAY", "FOLDERTRAY"};
constexpr const char* kPageOrder[] = {"1TON", "NTO1"};
constexpr const char* kOnOff[] = {"OFF", "ON"};
constexpr const char* kStaplePosition[] = {"NOSTAPLE",    "TOPLEFT",    "TOPDUAL",  "TOPRIGHT", "RIGHTDUAL",
                                           "BOTTOMRIGHT", "BOTTOMDUAL", "BOTTOMLEFT", "LEFTDUAL", "SADDLE"};
// The positions must agree with the results of StapleEx below.
constexpr const char* kStapleEx[] = {"UNKNOWN",    "TOPLEFT",    "TOPDUAL",  "TOPRIGHT", "RIGHTDUAL",
                                     "BOTTOMRIGHT", "BOTTOMDUAL", "BOTTOMLEFT", "LEFTDUAL", "TOPQUAD",
                                     "RIGHTQUAD",  "BOTTOMQUAD", "LEFTQUAD"};
constexpr const char* kPunchHoles[] = {"NOPUNCH", "UNKNOWN", "TWO", "THREE", "FOUR"};
constexpr const char* kPunchPosition[] = {"TOP", "LEFT", "RIGHT", "BOTTOM"};
// These codes are not those of kPunchHoles above: "TWO" is 1 here and 2 there.
constexpr const char* kPunchExHoles[] = {"UNKNOWN", "TWO", "THREE", "FOUR", "COIL"};
constexpr const char* kPunchExLocation[] = {"UNKNOWN", "TOP", "RIGHT", "BOTTOM", "LEFT"};
constexpr const char* kFold[] = {"NOFOLD",         "BIFOLDINSIDE",   "BIFOLDOUTSIDE",  "ZFOLDLEFT",     "ZFOLDRIGHT",
                                 "TRIZFOLDINSIDE", "TRIZFOLDOUTSIDE", "TRICFOLDINSIDE", "TRICFOLDOUTSIDE"};
constexpr const char* kSlipSheet[] = {"NOSLIPSHEET", "EMPTY", "COPY"};
constexpr const char* kColorMode[] = {"GRAYSCALE", "COLOR", "UNICOLOR", "BICOLOR"};
constexpr const char* kJobOrientation[] = {"UNKNOWN", "PORTRAIT", "ROTATEDPORTRAIT", "LANDSCAPE", "ROTATEDLANDSCAPE"};
// Codes 1 and 2 are the orders for two pages on a sheet and 3 to 6 those for four or more.
// XLJobInfoCollect accepts a code only with a matching page count.
constexpr const char* kNupEx[] = {"UNKNOWN",      "RIGHTTODOWN",  "LEFTTOUP",    "RIGHTTHENDOWN",
                                  "DOWNTHENRIGHT", "LEFTTHENDOWN", "DOWNTHENLEFT"};
constexpr const char* kMixedSize[] = {"UNKNOWN", "NONE", "TYPE1", "TYPE2"};
// The binding margin as the printed sheet shows it, the edge of the sheet as it is fed: code 3 is
// the bottom edge, 4 the top.
constexpr const char* kBindMargin[] = {"OFF", "LEFT", "RIGHT", "BOTTOM", "TOP"};
// Indexed by the kXLPageMode values, so the order here must follow them.
constexpr const char* kPageMode[] = {"UNKNOWN", "COLOR", "MONOCHROME", "EMPTY"};
constexpr const char* kPageOrientation[] = {"UNKNOWN", "PORTRAIT", "LANDSCAPE", "REVPORTRAIT", "REVLANDSCAPE"};

// The room that each formatting step counts on. XLJobInfoFormatKeyword is told no size, so its
// caller's buffer must hold at least this many bytes.
constexpr size_t kTextRoom = 512;

// Appends a printf-style text to `out` at `length`; false when it would not fit.
bool Append(char* out, size_t& length, const char* format, ...) __attribute__((format(printf, 3, 4)));
bool Append(char* out, size_t& length, const char* format, ...)
{
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(out + length, kTextRoom - length, format, args);
    va_end(args);
    // vsnprintf returns the length the full text needs, without the final zero. With 500
    // characters present, 11 more fit, but 12 reach 512 and leave no place for the zero. On
    // failure `length` is unchanged although part of the text may be in the buffer.
    if (n < 0 || length + static_cast<size_t>(n) >= kTextRoom) return false;
    length += static_cast<size_t>(n);
    return true;
}

// Numbers start at 1, as in XLJobInfoSeekEntry; null means that there is no such page.
const XLJobInfoPage* PageAt(const XLJobInfo* info, DWORD number)
{
    // Walks the blocks without moving the table's current entry.
    if (!info || number == 0 || number > info->pages.used) return nullptr;
    DWORD index = number - 1;
    for (DWORD b = 0; b < info->pages.blocksAllocated; ++b) {
        const XLJobInfoBlock& block = info->pages.blocks[b];
        if (index < block.used)
            return reinterpret_cast<const XLJobInfoPage*>(block.memory + static_cast<size_t>(index) * kXLJobInfoEntrySize);
        index -= block.used;
    }
    return nullptr;
}

// The page line's items, joined by ':'.
bool FormatPage(const XLJobInfo* info, const XLJobInfoPage* page, char* out, size_t& length)
{
    if (!Append(out, length, "PAGEINFO=")) return false;
    bool first = true;
    // Puts ':' before each item but the first. False means that the room ran out, and then the
    // whole line is given up. A page of 210.0 by 297.0 in colour from tray 1, one-sided, gives
    // PAGEINFO=SIZE[210.0X297.0]:MODE[COLOR]:COLORS[0]:INTRAY[1]:DUPLEX[SIMPLEX].
    auto item = [&](const char* format, auto... values) {
        if (!first && !Append(out, length, ":")) return false;
        first = false;
        return Append(out, length, format, values...);
    };
    const auto& f = info->flags;
    // A page without a paper name has no SIZE item, and the line starts with the next one.
    if (f[kXLJIPageSize] && page->size[0] && !item("SIZE[%.15s]", page->size)) return false;
    if (f[kXLJIPageMode]) {
        const char* mode = Name(kPageMode, page->mode);
        if (mode && !item("MODE[%s]", mode)) return false;
        // The colour count is tied to the mode item before it, so it appears only for a colour
        // page whose mode was written.
        if (mode && page->mode == kXLPageModeColor && f[kXLJIPageColors] && page->colors >= 0 &&
            !Append(out, length, ":COLORS[%d]", static_cast<int>(page->colors)))
            return false;
    }
    if (f[kXLJIPageInTray] && !item("INTRAY[%u]", static_cast<unsigned>(page->inputTray))) return false;
    if (f[kXLJIPageDuplex]) {
        const char* duplex = Name(kDuplex, page->duplex);
        if (duplex && !item("DUPLEX[%s]", duplex)) return false;
    }
    if (f[kXLJIPageOrientation]) {
        const char* turn = Name(kPageOrientation, page->orientation);
        if (turn && !item("ORIENTATION[%s]", turn)) return false;
    }
    if (f[kXLJIPagePosition] && !item("POS[%lu]", static_cast<unsigned long>(page->position))) return false;
    return true;
}

// The text of a keyword without its line end; false when it yields nothing.
bool FormatText(const XLJobInfo* info, DWORD keyword, DWORD pageNumber, char* out, size_t& length)
{
    // `v` is the keyword's own value. Keywords with a second part also read a separate field of
    // the record, such as the booklet threshold or the punch position.
    const LONG v = keyword < kXLJIKeywordEnd ? info->values[keyword] : 0;
    // Turns an unknown name into false, which drops the line without writing a key that has no
    // value.
    auto named = [&](const char* format, const char* name) { return name && Append(out, length, format, name); };
    switch (keyword) {
    case kXLJIVersion: return Append(out, length, "VERSION=%s", "1.5.0");
    case kXLJIBegin: return Append(out, length, "BEGIN");
    case kXLJIPdlType: {
        const char* pdl = Name(kPdl, info->pdlIndex);
        return pdl && Append(out, length, "PDLTYPE=PDL[%s]:VERSION[%s]", pdl, info->pdlVersion);
    }
    case kXLJIJobType: return named("JOBTYPE=%s", Name(kJobType, v));
    case kXLJIStoredJobType: return named("STOREDJOBTYPE=%s", Name(kStoredJobType, v));
    case kXLJIJobCopies: return v > 0 && Append(out, length, "JOBCOPIES=%d", static_cast<int>(v));
    case kXLJIPageCopies: return v > 0 && Append(out, length, "PAGECOPIES=%d", static_cast<int>(v));
    case kXLJIDuplexType: return named("DUPLEXTYPE=%s", Name(kDuplex, v));
    case kXLJIColorMode: return named("COLORMODE=%s", Name(kColorMode, v));
    case kXLJINup: return v > 0 && Append(out, length, "NUP=%d", static_cast<int>(v));
    case kXLJINupEx: return named("NUPEX=%s", Name(kNupEx, v));
    case kXLJIPoster: return Append(out, length, "POSTER=%d", static_cast<int>(v));
    case kXLJIBookletType: {
        const char* type = Name(kBookletType, v);
        if (!type) return false;
        // The two dividing kinds, "AUTODIVIDE" and "MANUALDIVIDE", mean nothing without the
        // threshold, so the line is dropped when it is not positive. The other kinds are written
        // without it.
        if (v == 2 || v == 3)
            return info->bookletThreshold > 0 && Append(out, length, "BOOKLETTYPE=TYPE[%s]:THRESHOLD[%d]", type,
                                                        static_cast<int>(info->bookletThreshold));
        return Append(out, length, "BOOKLETTYPE=TYPE[%s]", type);
    }
    case kXLJIOutTray: {
        const char* tray = Name(kOutTray, v);
        if (!tray) return false;
        // The number is attached directly to the name: tray 2 with number 3 reads OUTTRAY=OUTBIN3.
        return info->outTrayNumber > 0 ? Append(out, length, "OUTTRAY=%s%d", tray, static_cast<int>(info->outTrayNumber))
                                       : Append(out, length, "OUTTRAY=%s", tray);
    }
    case kXLJIPageOrder: return named("PAGEORDER=%s", Name(kPageOrder, v));
    case kXLJIStaple: return named("STAPLE=%s", Name(kOnOff, v));
    // Uses the same key as kXLJIStaple above, so two STAPLE lines come out when both flags are
    // set. The two PUNCH keywords behave alike.
    case kXLJIStaplePosition: return named("STAPLE=%s", Name(kStaplePosition, v));
    case kXLJIStapleEx: return named("STAPLEEX=%s", Name(kStapleEx, v));
    case kXLJISaddleStaple: return named("SADDLESTAPLE=%s", Name(kOnOff, v));
    case kXLJIPunch: return named("PUNCH=%s", Name(kOnOff, v));
    case kXLJIPunchHoles: {
        const char* holes = Name(kPunchHoles, v);
        if (!holes) return false;
        const char* where = Name(kPunchPosition, info->punchPosition);
        return where ? Append(out, length, "PUNCH=HOLES[%s]:POSITION[%s]", holes, where)
                     : Append(out, length, "PUNCH=HOLES[%s]", holes);
    }
    case kXLJIPunchEx: {
        const char* holes = Name(kPunchExHoles, v);
        if (!holes) return false;
        // An unknown location is left out of the line.
        const char* where = info->punchExLocation > 0 ? Name(kPunchExLocation, info->punchExLocation) : nullptr;
        return where ? Append(out, length, "PUNCHEX=HOLES[%s]:LOCATION[%s]", holes, where)
                     : Append(out, length, "PUNCHEX=HOLES[%s]", holes);
    }
    case kXLJIFold: return named("FOLD=%s", Name(kFold, v));
    case kXLJISlipSheet: return named("SLIPSHEET=%s", Name(kSlipSheet, v));
    case kXLJITonerSave: return named("TONERSAVE=%s", Name(kOnOff, v));
    case kXLJIOrientation: return named("ORIENTATION=%s", Name(kJobOrientation, v));
    case kXLJIMixedSizeType: return named("MIXEDSIZETYPE=%s", Name(kMixedSize, v));
    case kXLJIBindMargin: return named("BINDMARGIN=%s", Name(kBindMargin, v));
    case kXLJICud: return named("CUD=%s", Name(kOnOff, v));
    case kXLJIPhysicalPages: return Append(out, length, "PHYSICALPAGES=%lu", static_cast<unsigned long>(v));
    case kXLJILogicalPages: return Append(out, length, "LOGICALPAGES=%lu", static_cast<unsigned long>(v));
    case kXLJIEstimatedSheets: return Append(out, length, "ESTIMATEDSHEETS=%lu", static_cast<unsigned long>(v));
    case kXLJIPassThrough: return named("PASSTHROUGH=%s", Name(kOnOff, v));
    case kXLJIPageInfoBegin: return Append(out, length, "PAGEINFOBEGIN");
    case kXLJIPageInfo: {
        const XLJobInfoPage* page = PageAt(info, pageNumber);
        return page && FormatPage(info, page, out, length);
    }
    case kXLJIPageInfoEnd: return Append(out, length, "PAGEINFOEND");
    case kXLJIWatermark: return named("WM=%s", Name(kOnOff, v));
    case kXLJIEnd: return Append(out, length, "END");
    default: return false;
    }
}

} // namespace

// Returns the number of bytes with the line end but without the final zero. A result of 0 means
// that the keyword gives no line, and the buffer then holds an empty string.
DWORD XLJobInfoFormatKeyword(const XLJobInfo* info, char* buffer, DWORD keyword, DWORD page)
{
    if (!info || !buffer) return 0;
    size_t length = 0;
    buffer[0] = 0;
    if (!FormatText(info, keyword, page, buffer, length) || length + info->lineEndLength >= kTextRoom) {
        // A failed step may have left part of a text behind, so the buffer is emptied again.
        buffer[0] = 0;
        return 0;
    }
    std::memcpy(buffer + length, info->lineEnd, info->lineEndLength);
    length += info->lineEndLength;
    buffer[length] = 0;
    return static_cast<DWORD>(length);
}

// Called repeatedly until `*more` is false. `keyword` and `page` in the record hold the place
// between calls, so one record can serve only one reader at a time.
DWORD XLJobInfoFormatComment(XLJobInfo* info, char* buffer, DWORD size, BOOL* more)
{
    if (more) *more = FALSE;
    if (!info || !buffer || size == 0) return 0;
    // `keyword` is 0 only before the first call, because a finished pass sets it back to 1. The
    // page count and the physical pages are therefore taken once, and pages have to be added
    // before the first piece is asked for.
    if (info->keyword == 0) {
        info->pageCount = info->pages.used;
        LONG physical = 0;
        // Pages marked empty are listed but do not count as physical pages: three entries with one
        // of them empty give 3 page lines and PHYSICALPAGES=2.
        for (DWORD n = 1; n <= info->pageCount; ++n)
            if (const XLJobInfoPage* page = PageAt(info, n); page && page->mode != kXLPageModeEmpty) ++physical;
        info->values[kXLJIPhysicalPages] = physical;
        // Without pages the two lines around the page list do not appear.
        if (info->pageCount > 0)
            info->flags[kXLJIPhysicalPages] = info->flags[kXLJIPageInfoBegin] = info->flags[kXLJIPageInfoEnd] = 1;
        info->keyword = 1;
        info->page = 1;
    }
    // `sizeof` counts the final zero of the prefix, which must not go into the output.
    constexpr DWORD prefix = sizeof kXLJobInfoPrefix - 1;
    DWORD used = 0;
    char text[kTextRoom];
    // The lines follow the numeric order of the keywords, not the order in which the values were
    // set.
    for (; info->keyword < kXLJIKeywordEnd; ++info->keyword) {
        if (!info->flags[info->keyword]) continue;
        const bool perPage = info->keyword == kXLJIPageInfo;
        // The page keyword repeats once for each page; for the others the break at the end leaves
        // after a single round.
        for (; !perPage || info->page <= info->pageCount; ++info->page) {
            const DWORD length = XLJobInfoFormatKeyword(info, text, info->keyword, info->page);
            if (length > 0) {
                // The line is already formatted but not copied. Returning without moving `keyword`
                // or `page` makes the next call format the same line again at the start of its
                // piece.
                if (used + prefix + length > size) {
                    // The line starts the next piece; a piece never ends inside a line.
                    if (more) *more = used > 0 ? TRUE : FALSE;
                    if (used == 0) break; // a line longer than the piece is left out
                    return used;
                }
                std::memcpy(buffer + used, kXLJobInfoPrefix, prefix);
                std::memcpy(buffer + used + prefix, text, length);
                used += prefix + length;
            }
            if (!perPage) break;
        }
        // Each keyword starts again at page 1, including the page list if it comes later.
        info->page = 1;
    }
    // Back to the start, so that a further call writes the comment once more from the beginning.
    info->keyword = 1;
    info->page = 1;
    return used;
}

// --- collecting ----------------------------------------------------------------------------

namespace {

XLJobInfoPage* CurrentPage(XLJobInfo* info)
{
    // Views the raw entry as XLJobInfoPage. Its `size` field must lie at kXLJobInfoPaperOffset,
    // since XLJobInfoSetPaperName writes there by offset.
    return reinterpret_cast<XLJobInfoPage*>(XLJobInfoCurrentEntry(&info->pages));
}

// The duplex kind of the layout as the job log names it.
LONG DuplexKind(const XLPDEV* pdev)
{
    // The results index kDuplex. A booklet is reported as "TUMBLE" whatever the direction says.
    // Otherwise the codes cross over: direction 1 is "TUMBLE" (2) and direction 2 is "DUPLEX" (1).
    if (pdev->docSettings.booklet) return 2;
    const LONG direction = pdev->layoutSettings.duplexDirection;
    return direction == 1 ? 2 : direction == 2 ? 1 : 0;
}

bool ExtendedComment(const XLPDEV* pdev)
{
    return pdev->docSettings.jobInfoExtension != 0;
}

// The result indexes kJobType. Form registration is tested first, so it wins even on a direct-fax
// device.
LONG JobType(const XLPDEV* pdev)
{
    const XLDocSettings& s = pdev->docSettings;
    if (s.formJob) return 3;
    // A direct-fax device sends its pages as a fax unless they are printed (no page-output mode
    // is kept here, so a direct-fax device always sends).
    if (pdev->directFax || s.jobKind == 4) return 1;
    return 0;
}

LONG StoredJobType(const XLPDEV* pdev)
{
    // The numbers do not carry over one to one: kind 3 becomes 5, "PERSONALBOX", and kind 5
    // becomes 3, "DELAY". Kind 4 falls to "IMMEDIATE" and shows in the job type as a fax instead.
    switch (pdev->docSettings.jobKind) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 5;
    case 5: return 3;
    default: return 0;
    }
}

// Translates a staple code into an index of kStapleEx: 0x101 gives 2, "TOPDUAL", and 0x404 gives
// 4, "RIGHTDUAL". For an unlisted code -1 tells the caller to set no value.
LONG StapleEx(WORD code)
{
    switch (code) {
    case 0x101: return 2;
    case 0x103: return 1;
    case 0x104: return 3;
    case 0x202: return 6;
    case 0x203: return 7;
    case 0x204: return 5;
    case 0x303: return 8;
    case 0x404: return 4;
    case 0x909: return 9;
    case 0xA0A: return 11;
    case 0xB0B: return 12;
    case 0xC0C: return 10;
    default: return -1;
    }
}

} // namespace

int XLJobInfoCreateFor(XLPDEV* pdev)
{
    if (!pdev) return -1;
    // An existing record is kept with its pages and flags, and only its line end is put back, so
    // calling this again does not lose what was collected.
    if (pdev->jobInfo) {
        pdev->jobInfo->lineEnd[0] = '\n';
        pdev->jobInfo->lineEndLength = 1;
        return 0;
    }
    return XLJobInfoCreate(&pdev->jobInfo) == 0 ? 0 : -1;
}

void XLJobInfoSetPageSize(XLJobInfo* info, LONG widthTenths, LONG heightTenths, int custom)
{
    // The shorter side always comes first, so 2970 by 2100 tenths reads 210.0X297.0 just as the
    // upright page does. A custom size has "*" in front.
    const LONG a = widthTenths < heightTenths ? widthTenths : heightTenths;
    const LONG b = widthTenths < heightTenths ? heightTenths : widthTenths;
    char size[kXLJobInfoPaperChars + 1] = {};
    std::snprintf(size, sizeof size, custom ? "*%ld.%ldX%ld.%ld" : "%ld.%ldX%ld.%ld", static_cast<long>(a / 10),
                  static_cast<long>(a % 10), static_cast<long>(b / 10), static_cast<long>(b % 10));
    XLJobInfoSetPaperName(info, size);
}

// Folds the paper sources into the tray numbers of the page line; several sources can share one
// number, and an unlisted source gives 32768.
DWORD XLJobInfoInputTray(LONG source)
{
    switch (source) {
    case 7: return 0;
    case 1: case 272: return 1;
    case 3: case 271: return 2;
    case 2: case 261: return 3;
    case 257: case 262: return 4;
    case 4: case 260: case 277: return 5;
    case 273: case 274: case 275: case 283: return 6;
    case 268: case 276: return 7;
    case 264: return 8;
    case 265: return 201;
    case 266: return 202;
    case 267: return 203;
    default: return 32768;
    }
}

int XLJobInfoAddPageEntry(XLPDEV* pdev, int custom, LONG mediaSource, BYTE colorKind)
{
    if (!pdev || !pdev->jobInfo) return -1;
    XLJobInfo* info = pdev->jobInfo;
    // A form job keeps a single page entry. Later pages report success without adding one.
    if (pdev->docSettings.formJob && info->pages.used > 0) return 0;
    if (XLJobInfoAddPage(info) == 0) return -1;
    XLJobInfoPage* page = CurrentPage(info);
    if (!page) return -1;
    const XLPaperGeometry& paper = pdev->outputPaper;
    // Writes into the current entry, so it has to come after XLJobInfoAddPage.
    XLJobInfoSetPageSize(info, XLUnitsToTenths(paper.width), XLUnitsToTenths(paper.height), custom);
    const LONG mode = pdev->docSettings.colorMode;
    // An empty page is marked as such before the colour setting is looked at. Setting 2 is colour
    // and 1 monochrome, while 0 goes by what has been decided for this page so far; the entry then
    // starts as monochrome unless colour is already settled.
    if (colorKind == 0) page->mode = kXLPageModeEmpty;
    else if (mode == 2) page->mode = kXLPageModeColor;
    else if (mode == 1) page->mode = kXLPageModeMonochrome;
    else if (mode != 0) page->mode = kXLPageModeUnknown;
    else page->mode = pdev->pageColorMode != 1 && pdev->pageColorDecided == 2 ? kXLPageModeColor : kXLPageModeMonochrome;
    // The colour count stays 0: the job's settings keep the colour slots off.
    page->colors = 0;
    page->inputTray = XLJobInfoInputTray(mediaSource);
    page->duplex = DuplexKind(pdev);
    auto& f = info->flags;
    // Turns these items on for the lines of all pages. The orientation and position items are not
    // among them.
    f[kXLJIPageInfo] = f[kXLJIPageSize] = f[kXLJIPageMode] = f[kXLJIPageColors] = f[kXLJIPageInTray] =
        f[kXLJIPageDuplex] = 1;
    info->changed = info->pagesChanged = 1;
    return 0;
}

// Corrects the current page once its colours are known. It only ever raises monochrome to colour,
// so an empty page stays empty, and with a fixed colour setting nothing has to be corrected.
void XLJobInfoSetPageColor(XLPDEV* pdev)
{
    if (!pdev || !pdev->jobInfo || pdev->docSettings.colorMode != 0) return;
    XLJobInfoPage* page = CurrentPage(pdev->jobInfo);
    if (!page || page->mode != kXLPageModeMonochrome) return;
    if (pdev->pageColorMode != 1 && pdev->pageColorDecided == 2) page->mode = kXLPageModeColor;
}

int XLJobInfoAddDataBlockPage(XLPDEV* pdev, LONG paperCode)
{
    if (!pdev || !pdev->jobInfo) return -1;
    XLJobInfo* info = pdev->jobInfo;
    if (XLJobInfoAddPage(info) == 0) return -1;
    XLJobInfoPage* page = CurrentPage(info);
    if (!page) return -1;
    page->mode = kXLPageModeMonochrome;
    page->colors = 0;
    page->inputTray = 0;
    page->duplex = 0;
    // Only paper codes 2 (A4) and 0 (Letter) get a name below. For other codes the size stays
    // empty and the line has no SIZE item.
    std::memset(page->size, 0, sizeof page->size);
    if (paperCode == 2) XLJobInfoSetPaperName(info, "210.0X297.0");
    else if (paperCode == 0) XLJobInfoSetPaperName(info, "215.9X279.4");
    auto& f = info->flags;
    f[kXLJIPageInfo] = f[kXLJIPageSize] = f[kXLJIPageMode] = f[kXLJIPageColors] = f[kXLJIPageInTray] =
        f[kXLJIPageDuplex] = 1;
    // This page counts as a written sheet side too, and so enters the estimate in
    // XLJobInfoCollect.
    ++pdev->sheetsWritten;
    return 0;
}

// Reads the page and sheet counters as they stand, so it belongs after the last page and before
// the comment is formatted. It sets flags but clears none: a value from an earlier call stays if
// this call does not set it.
void XLJobInfoCollect(XLPDEV* pdev)
{
    if (!pdev || !pdev->jobInfo) return;
    XLJobInfo* info = pdev->jobInfo;
    const XLDocSettings& s = pdev->docSettings;
    const XLLayoutSettings& l = pdev->layoutSettings;
    LONG* v = info->values;
    // Sets value and flag together, since a value without its flag is never written.
    auto set = [&](DWORD keyword, LONG value) {
        v[keyword] = value;
        info->flags[keyword] = 1;
    };
    const DWORD version = s.protocolVersion;
    // One byte for each part: 0x020100 becomes "2.1.0".
    std::snprintf(info->pdlVersion, sizeof info->pdlVersion, "%u.%u.%u", (version >> 16) & 0xFF,
                  (version >> 8) & 0xFF, version & 0xFF);
    info->flags[kXLJIPdlType] = 1;
    const LONG jobType = JobType(pdev);
    set(kXLJIJobType, jobType);
    set(kXLJIStoredJobType, StoredJobType(pdev));
    const LONG copies = s.copies;
    // Three copies appear as 3 job copies when collated or when the job kind is 2, and otherwise
    // as 3 page copies. With `driverCollate` both lines say 1, whatever the number asked for.
    if (s.driverCollate) {
        set(kXLJIJobCopies, 1);
        set(kXLJIPageCopies, 1);
    } else if (s.collate || s.jobKind == 2) {
        set(kXLJIJobCopies, copies);
        set(kXLJIPageCopies, 1);
    } else {
        set(kXLJIJobCopies, 1);
        set(kXLJIPageCopies, copies);
    }
    set(kXLJIDuplexType, DuplexKind(pdev));
    // Indexes kColorMode. Setting 0 is "BICOLOR" (3) with dual colour and "COLOR" (1) without; an
    // unlisted setting is "UNICOLOR" (2).
    LONG color = 1;
    switch (s.colorMode) {
    case 1: color = 0; break;
    case 2: color = 1; break;
    case 0: color = s.dualColor ? 3 : 1; break;
    default: color = 2; break;
    }
    set(kXLJIColorMode, color);
    set(kXLJINup, l.pagesPerSheet);
    set(kXLJIPoster, s.poster ? static_cast<LONG>(s.posterColumns) * s.posterRows : 1);
    LONG booklet = 0;
    info->bookletThreshold = 0;
    if (s.booklet) {
        // Kinds 0, 1 and 2 move up by one, because 0 in kBookletType means no booklet. For kinds 1
        // and 2 the signature size must be positive, or FormatText leaves the booklet line out.
        booklet = s.bookletKind == 0 ? 1 : s.bookletKind == 1 ? 2 : s.bookletKind == 2 ? 3 : 0;
        info->bookletThreshold = s.sheetsPerSignature;
    }
    set(kXLJIBookletType, booklet);
    set(kXLJIPageOrder, s.reverseOrder ? 1 : 0);
    // Only a plain print job reports stapling and punching here; for fax and form jobs the two
    // lines are missing rather than "OFF".
    if (jobType == 0) {
        set(kXLJIStaple, s.stapleInMenu ? 1 : 0);
        set(kXLJIPunch, s.punchInMenu ? 1 : 0);
    }
    set(kXLJISlipSheet, s.option1313 == 1 ? 1 : s.option1313 == 2 ? 2 : 0);
    set(kXLJITonerSave, s.option1320 ? 1 : 0);
    // The sheets the job will take. The page layer counts sheet sides; a sheet holds two of
    // them when it is printed on both sides.
    const LONG sides = static_cast<LONG>(pdev->sheetsWritten);
    // Rounds up, so 5 sides printed on both sides take 3 sheets. A booklet is left out because it
    // has its own rule below.
    const LONG sheets = s.duplexMode == 2 && !s.booklet ? (sides + 1) / 2 : sides;
    // A copy count of 0 or less is taken as 1, so that it does not wipe out the estimate.
    const LONG copyCount = copies > 0 ? copies : 1;
    LONG estimated = copyCount * sheets;
    // A booklet sheet holds four pages: 5 sides and 2 copies give (5 + 3) / 4 = 2 sheets, times 2
    // = 4. The booklet rule goes before the poster rule, which multiplies by the tiles, and a form
    // job counts as 0 only if neither applies.
    if (s.booklet) estimated = ((sides + 3) / 4) * copyCount;
    else if (s.poster) estimated = copyCount * s.posterColumns * s.posterRows * sheets;
    else if (s.formJob) estimated = 0;
    set(kXLJIEstimatedSheets, estimated);
    set(kXLJIPassThrough, XLGetParam(pdev, 1358, kXLTypeULong) != 0 ? 1 : 0);
    set(kXLJILogicalPages, static_cast<LONG>(pdev->pagesWritten));
    info->watermark = pdev->headerFooterData ? 1 : 0;
    // The values below are added only when the extended comment is asked for. Their flags
    // otherwise stay as they were.
    if (!ExtendedComment(pdev)) return;
    const WORD nup = l.pagesPerSheet;
    LONG nupEx = -1;
    // Order codes 1 and 2 are valid with two pages on a sheet and 3 to 6 with four or more. Any
    // other pairing, such as order 3 with two pages, gives no NUPEX line.
    if (nup == 2 && (l.nupOrder == 1 || l.nupOrder == 2)) nupEx = l.nupOrder;
    else if (nup >= 4 && l.nupOrder >= 3 && l.nupOrder <= 6) nupEx = l.nupOrder;
    if (nupEx >= 0) set(kXLJINupEx, nupEx);
    if (const LONG staple = StapleEx(s.stapleCode); staple >= 0) set(kXLJIStapleEx, staple);
    set(kXLJISaddleStaple, s.biFoldStaple ? 1 : 0);
    if (s.punchInMenu) {
        // Indexes kPunchExHoles, where the order differs from the option's: 1 becomes "FOUR" and 2
        // becomes "THREE". With an unlisted option neither the holes nor the location is touched.
        const LONG holes = s.option445 == 0 ? 1 : s.option445 == 1 ? 3 : s.option445 == 2 ? 2 : s.option445 == 3 ? 4 : -1;
        if (holes >= 0) {
            set(kXLJIPunchEx, holes);
            // Indexes kPunchExLocation, again in another order: 0x202 is "BOTTOM" (3) and 0x404 is
            // "RIGHT" (2). For an unlisted code 0 makes FormatText write the holes without a
            // location.
            info->punchExLocation = s.punchCode == 0x101 ? 1 : s.punchCode == 0x202 ? 3 : s.punchCode == 0x303 ? 4
                                                            : s.punchCode == 0x404 ? 2 : 0;
        }
    }
    set(kXLJIOrientation, s.sessionFaceCode >= 1 && s.sessionFaceCode <= 4 ? s.sessionFaceCode : 0);
    set(kXLJIMixedSizeType, s.mixSizeCode);
    // The edge the sheet shows the margin at (on the front), as the job header names it: the
    // layout's edge is the page's, which a landscape page turns onto another edge of the sheet.
    set(kXLJIBindMargin, Zqpf::SheetEdgeOfPageEdge(l.offsetMode, pdev->inputPaper.rotated != 0));
    set(kXLJICud, s.emphasisMode ? 1 : 0);
}

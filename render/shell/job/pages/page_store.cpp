#include "render/shell/job/pages/page_store.h"

#include "render/shell/job/stream/XLJobInfo.h"
#include "render/shell/job/stream/job_layer.h"
#include "render/shell/job/draw/draw_layer.h"
#include "render/shell/job/pages/form_overlay.h"
#include "render/shell/job/pages/sheets.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/engine/params/param_engine.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr BYTE kOpPopGS = 0x60;
constexpr BYTE kOpPushGS = 0x61;
constexpr BYTE kOpSetClipToPage = 0x69;
constexpr WORD kStateRecordSize = 76;
// The page entry of a stored page: its layout's paper record and orientation, then the page's
// colour and the colour header (flag, count, limit, value and 16 colour slots).
constexpr size_t kEntryColor = 36;
constexpr size_t kEntryColorHeader = 40;
constexpr size_t kEntryColorSlots = kEntryColorHeader + 12;
constexpr DWORD kWhite = 0xFFFFFF;
constexpr DWORD kPageStoreBits = kXLLayerPageStore | kXLLayerStoringPage | kXLRecordMask;

DWORD StoreFlags(const XLPDEV* pdev)
{
    return pdev->jobLayerFlags & kPageStoreBits;
}

bool Storing(const XLPDEV* pdev, DWORD record)
{
    const DWORD wanted = kXLLayerPageStore | kXLLayerStoringPage | record;
    return (pdev->jobLayerFlags & wanted) == wanted;
}

void PutWord(BYTE* at, WORD value)
{
    std::memcpy(at, &value, sizeof value);
}

void PutLong(BYTE* at, DWORD value)
{
    std::memcpy(at, &value, sizeof value);
}

// Copies the stored page's bytes from the read position up to its next record to the output.
int CopyUpToRecord(XLPDEV* pdev)
{
    XLStream* stream = pdev->stream;
    BYTE piece[1024];
    while (stream->cursor.readPosition < stream->cursor.nextRecord) {
        const DWORD length = static_cast<DWORD>(
            std::min<LONG>(sizeof piece, stream->cursor.nextRecord - stream->cursor.readPosition));
        if (XLStreamReadRecordBody(stream, length, piece) != 0 || XLPutBytes(pdev, length, piece) != 0) return -1;
    }
    return 0;
}

// Flags of a page-state record: the matrix, the three transform switches and the frame pass.
constexpr size_t kStateSecond = 28;
constexpr size_t kStateThird = 32;
constexpr DWORD kStoreSecondTransform = 0x80;
constexpr DWORD kStoreThirdTransform = 0x100;

// The page matrix of a page-state record followed by the replay's transform: the first, or the
// second or third one the record asks for on a page of several cells a booklet half.
int ReplayTransform(XLPDEV* pdev, const BYTE* body, const XLMatrix* transforms)
{
    if (!transforms) return -1;
    float m[6];
    std::memcpy(m, body, sizeof m);
    LONG second = 0, third = 0;
    std::memcpy(&second, body + kStateSecond, 4);
    std::memcpy(&third, body + kStateThird, 4);
    const XLMatrix stored{m[0], m[1], m[2], m[3], m[4], m[5]};
    const XLMatrix& next =
        pdev->layoutSettings.bookletNup ? (third ? transforms[2] : second ? transforms[1] : transforms[0]) : transforms[0];
    XLMatrix combined{};
    XLMulMatrix(&combined, stored, next);
    return XLUpdatePageTransform(pdev, combined);
}

// One record of a stored page, read whole, written out as the mask asks.
int ReplayRecord(XLPDEV* pdev, const XLRecordHead& head, DWORD mask, WORD mediaSource, const XLMatrix* transforms,
                 BYTE colorKind)
{
    XLStream* stream = pdev->stream;
    switch (head.type) {
    case kXLRecordTypeHeader: {
        BYTE body[kXLHeaderRecordSize];
        if (head.length != sizeof body || XLStreamReadRecordBody(stream, sizeof body, body) != 0) return -1;
        const XLDocSettings& s = pdev->docSettings;
        if (!(mask & kXLReplayHeader) || s.formJob) return 0;
        float width = 0, height = 0;
        WORD storedSource = 0;
        std::memcpy(&width, body + 4, 4);
        std::memcpy(&height, body + 8, 4);
        std::memcpy(&storedSource, body + 44, 2);
        const WORD source = mediaSource != 0xFFFF ? mediaSource : storedSource;
        // Pages kept to be written out later (at the job's end, or a poster's page as its tiles)
        // define the form overlay in the output they go to, before their first sheet: their
        // page start only drew it. A booklet's sheets also draw it, which their pages did not.
        const bool later = s.booklet || s.replayAtJobEnd || s.poster;
        if (later && s.formOverlay && XLDefineFormOverlay(pdev) != 0) return -1;
        if (XLWritePageHeader(pdev, colorKind, static_cast<SHORT>(source),
                              body[2] == 0xFF ? -1 : static_cast<LONG>(body[2]), width, height) != 0)
            return -1;
        return s.booklet && XLFormOverlayUsable(pdev) ? XLExecFormOverlay(pdev) : 0;
    }
    case kXLRecordTypePageEnd:
        if (head.length != 0) return -1;
        return mask & kXLReplayPageEnd ? XLPutByte(pdev, kXLOpEndPage) : 0;
    case kXLRecordTypeSheetEnd:
        return head.length == 0 ? 0 : -1;
    case kXLRecordTypeState: {
        BYTE body[kStateRecordSize];
        if (head.length != sizeof body || XLStreamReadRecordBody(stream, sizeof body, body) != 0) return -1;
        // Writing a page's transforms again needs the transform of its new place.
        return mask & kXLReplayTransform ? ReplayTransform(pdev, body, transforms) : 0;
    }
    case kXLRecordTypeClip:
        if (head.length != 0) return -1;
        return mask & kXLReplayClip ? XLPutByte(pdev, kOpSetClipToPage) : 0;
    default:
        return -1;
    }
}

} // namespace

int XLPageStoreStart(XLPDEV* pdev, WORD firstPage, WORD reserve)
{
    if (!pdev || !pdev->stream || !(pdev->jobFlags & kXLJobSession) || StoreFlags(pdev) != 0) return -1;
    if (XLStreamInitPageTable(pdev->stream, firstPage, reserve) != 0) return -1;
    pdev->jobLayerFlags |= kXLLayerPageStore;
    return 0;
}

int XLPageStoreBeginPage(XLPDEV* pdev, WORD page, DWORD colorMode, DWORD mask)
{
    if (!pdev || !pdev->stream || StoreFlags(pdev) != kXLLayerPageStore || mask == 0 || (mask & ~kXLRecordMask))
        return -1;
    if (XLStreamBeginStoredPage(pdev->stream, page) != 0) return -1;
    BYTE entry[kXLPageEntrySize] = {};
    PutLong(entry + kEntryColor, colorMode);
    for (size_t slot = 0; slot < 16; ++slot) PutLong(entry + kEntryColorSlots + 4 * slot, kWhite);
    if (XLStreamSetPageEntry(pdev->stream, page, entry) != 0) return -1;
    pdev->jobLayerFlags = (pdev->jobLayerFlags & ~kPageStoreBits) | kXLLayerPageStore | kXLLayerStoringPage | mask;
    return 0;
}

namespace {

constexpr size_t kEntryOrientation = 32;
constexpr size_t kColorHeaderSize = 76;

// The stored pages and the one being stored.
bool EntryPage(const XLPDEV* pdev, WORD page)
{
    const XLStream* stream = pdev->stream;
    if (!stream || !(pdev->jobLayerFlags & kXLLayerPageStore) || page < stream->basePage) return false;
    const DWORD held = stream->storedPages + ((pdev->jobLayerFlags & kXLLayerStoringPage) ? 1u : 0u);
    return static_cast<DWORD>(page - stream->basePage) < held;
}

} // namespace

int XLPageStoreSetLayout(XLPDEV* pdev, const XLPaperRecord* paper, LONG orientation, WORD page)
{
    if (!pdev || !paper || !EntryPage(pdev, page)) return -1;
    BYTE entry[kXLPageEntrySize] = {};
    if (XLStreamGetPageEntry(pdev->stream, page, entry) != 0) return -1;
    std::memcpy(entry, paper, sizeof *paper);
    std::memcpy(entry + kEntryOrientation, &orientation, sizeof orientation);
    return XLStreamSetPageEntry(pdev->stream, page, entry);
}

int XLPageStoreGetLayout(XLPDEV* pdev, XLPaperRecord* paper, LONG* orientation, WORD page)
{
    if (!pdev || !paper || !orientation || !EntryPage(pdev, page)) return -1;
    BYTE entry[kXLPageEntrySize] = {};
    if (XLStreamGetPageEntry(pdev->stream, page, entry) != 0) return -1;
    std::memcpy(paper, entry, sizeof *paper);
    std::memcpy(orientation, entry + kEntryOrientation, sizeof *orientation);
    return 0;
}

int XLPageStoreSetEntry(XLPDEV* pdev, LONG colorMode, const BYTE* colorHeader, WORD page)
{
    if (!pdev || !EntryPage(pdev, page)) return -1;
    BYTE entry[kXLPageEntrySize] = {};
    if (XLStreamGetPageEntry(pdev->stream, page, entry) != 0) return -1;
    PutLong(entry + kEntryColor, static_cast<DWORD>(colorMode));
    if (colorHeader) std::memcpy(entry + kEntryColorHeader, colorHeader, kColorHeaderSize);
    return XLStreamSetPageEntry(pdev->stream, page, entry);
}

int XLPageStoreGetColor(XLPDEV* pdev, LONG* colorMode, WORD page)
{
    if (!pdev || !colorMode || !EntryPage(pdev, page)) return -1;
    BYTE entry[kXLPageEntrySize] = {};
    if (XLStreamGetPageEntry(pdev->stream, page, entry) != 0) return -1;
    std::memcpy(colorMode, entry + kEntryColor, sizeof *colorMode);
    return 0;
}

namespace {

// What the entry of a stored page says of its colour: colour or not, and the colours it counted.
struct EntryColor
{
    bool color;
    bool counted;
    WORD count; // the counted colours held in the slots (at most 16)
    DWORD slots[16];
};

int ReadEntryColor(XLPDEV* pdev, WORD page, EntryColor* out)
{
    if (!EntryPage(pdev, page)) return -1;
    BYTE entry[kXLPageEntrySize] = {};
    if (XLStreamGetPageEntry(pdev->stream, page, entry) != 0) return -1;
    LONG color = 0;
    DWORD flag = 0;
    WORD count = 0;
    std::memcpy(&color, entry + kEntryColor, sizeof color);
    std::memcpy(&flag, entry + kEntryColorHeader, sizeof flag);
    std::memcpy(&count, entry + kEntryColorHeader + 4, sizeof count);
    out->color = color == 2;
    out->counted = flag != 0;
    out->count = std::min<WORD>(count, 16);
    std::memcpy(out->slots, entry + kEntryColorSlots, sizeof out->slots);
    return 0;
}

} // namespace

int XLMergePageColor(XLPDEV* pdev, WORD page, WORD otherPage, LONG colorMode, BYTE* colorKind)
{
    if (!pdev || !colorKind) return -1;
    EntryColor pages[2]{};
    const int held = otherPage == kXLNoPage ? 1 : 2;
    if (ReadEntryColor(pdev, page, &pages[0]) != 0) return -1;
    if (held == 2 && ReadEntryColor(pdev, otherPage, &pages[1]) != 0) return -1;
    bool color = false, counted = false;
    DWORD distinct[32];
    WORD colors = 0;
    for (int i = 0; i < held; ++i) {
        const EntryColor& e = pages[i];
        color = color || e.color;
        if (!e.counted) continue;
        counted = true;
        for (WORD slot = 0; slot < e.count; ++slot) {
            const DWORD rgb = e.slots[slot] & kWhite;
            if (std::find(distinct, distinct + colors, rgb) == distinct + colors) distinct[colors++] = rgb;
        }
    }
    BYTE kind = 1;
    if (colorMode != 0) {
        // The job's own colour mode tells the device; the page says nothing of its own.
        kind = 3;
    } else if (color) {
        kind = static_cast<BYTE>(2 | (counted ? std::min<WORD>(colors, 15) << 4 : 0));
    }
    *colorKind = kind;
    // The header's job information reads the page's colour as the page turned out to have it.
    pdev->pageColorMode = color ? 2 : 1;
    if (color) pdev->pageColorDecided = 2;
    pdev->pageColorCount = counted ? colors : 0;
    return 0;
}

int XLPageStoreEndPage(XLPDEV* pdev)
{
    if (!pdev) return -1;
    if (!Storing(pdev, 0)) return 0;
    int result = 0;
    if (pdev->stream) {
        // The colour the page turned out to have; a dual-colour page whose colour was not
        // decided stays undecided.
        const WORD page = static_cast<WORD>(pdev->stream->basePage + pdev->stream->storedPages);
        const LONG color = pdev->docSettings.dualColor && !pdev->pageColorDecided ? 0 : pdev->pageColorMode;
        result = XLPageStoreSetEntry(pdev, color, nullptr, page);
    }
    result |= pdev->stream ? XLStreamEndStoredPage(pdev->stream) : -1;
    pdev->jobLayerFlags &= ~(kXLLayerStoringPage | kXLRecordMask);
    return result;
}

int XLDiscardPageStore(XLPDEV* pdev)
{
    if (!pdev) return -1;
    if (!(pdev->jobLayerFlags & kXLLayerPageStore)) return 0;
    if (StoreFlags(pdev) != kXLLayerPageStore) return -1;
    int result = 0;
    if (XLStream* stream = pdev->stream) {
        stream->basePage = 0;
        stream->storedPages = 0;
        XLGrowTableFree(&stream->pageTable);
        XLGrowTableFree(&stream->indexTable);
        stream->cursor = XLRecordCursor{0, -1, -1, -1, 0, 0};
        if (stream->pageStore.file != INVALID_HANDLE_VALUE && XLTempFileDelete(&stream->pageStore) != 0) result = -1;
    }
    pdev->jobLayerFlags &= ~kPageStoreBits;
    return result;
}

int XLStoreReplayPage(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream || (pdev->jobLayerFlags & kXLLayerStoringPage)) return -1;
    if (!(pdev->jobLayerFlags & kXLLayerPageStore) && XLPageStoreStart(pdev, 0, kXLStoreReserve) != 0) return -1;
    const WORD page = static_cast<WORD>(pdev->stream->basePage + pdev->stream->storedPages);
    if (XLPageStoreBeginPage(pdev, page, 0, kXLRecordKeep | kXLRecordHeader) != 0 ||
        XLPageStoreSetLayout(pdev, &pdev->sessionPaper.logical, pdev->sessionPaper.sheetLandscape, page) != 0)
        return -1;
    // The page may be written again after any other page, so it may not rely on what the
    // pages before it told the printer.
    return XLResetGraphicsState(pdev);
}

int XLWritePageStart(XLPDEV* pdev, BYTE colorKind, LONG mediaSource, LONG mediaSize, float width, float height)
{
    if (!pdev || !pdev->stream) return -1;
    const XLDocSettings& s = pdev->docSettings;
    // A form is the drawing alone: no page header, no page framing.
    if (s.formJob) return 0;
    // The form overlay: defined once in the output before the first page that draws it (pages
    // kept to be written out later define it when they are), executed at the start of every
    // page but a blank sheet side. A booklet's sheets draw it when they are written out.
    const bool overlay = !s.booklet && XLFormOverlayUsable(pdev);
    if (overlay && !Storing(pdev, kXLRecordKeep) && XLDefineFormOverlay(pdev) != 0) return -1;
    const bool execute = overlay && XLFormOverlayUsable(pdev) && !(pdev->jobFlags & kXLJobSheetHeader);
    if (!Storing(pdev, kXLRecordHeader)) {
        if (XLWritePageHeader(pdev, colorKind, mediaSource, mediaSize, width, height) != 0) return -1;
        return execute ? XLExecFormOverlay(pdev) : 0;
    }
    {
        BYTE body[kXLHeaderRecordSize] = {};
        body[0] = colorKind;
        body[1] = static_cast<BYTE>(mediaSource);
        body[2] = static_cast<BYTE>(mediaSize);
        std::memcpy(body + 4, &width, 4);
        std::memcpy(body + 8, &height, 4);
        PutWord(body + 44, static_cast<WORD>(mediaSource));
        if (XLStreamStoreRecord(pdev->stream, kXLRecordTypeHeader, sizeof body, body) != 0) return -1;
    }
    if (XLPutByte(pdev, kOpPushGS) != 0) return -1;
    return execute ? XLExecFormOverlay(pdev) : 0;
}

int XLWritePageHeader(XLPDEV* pdev, BYTE colorKind, LONG mediaSource, LONG mediaSize, float width, float height)
{
    if (!pdev) return -1;
    // The device's page attributes: monochrome (01) or colour (03) when the kind says which,
    // and the face code that places the page on its side.
    if ((colorKind & 0xF) == 1 || (colorKind & 0xF) == 2) {
        if (XLComment(pdev, (colorKind & 0xF) == 1 ? "ZQPC=01" : "ZQPC=03") != 0) return -1;
    }
    char face[16];
    std::snprintf(face, sizeof face, "ZQDD=%02d", pdev->faceCode >= 1 && pdev->faceCode <= 4 ? static_cast<int>(pdev->faceCode) : 0);
    if (XLComment(pdev, face) != 0) return -1;
    // Every sheet side the job sends has its line in the job information; a failed entry costs
    // the line, not the page.
    if (XLBeginPage(pdev, mediaSource, mediaSize, width, height) != 0) return -1;
    (void)XLJobInfoAddPageEntry(pdev, mediaSize < 0 ? 1 : 0, mediaSource, colorKind);
    // A two-colour job tells the device its second ink on every page: 'E', 'J', 2 and the ink's
    // bit, with 0x40 for saturated colours.
    const XLJobSettings& s = pdev->docSettings;
    if (s.dualColorPrint && s.dualColor >= 1 && s.dualColor <= 6) {
        // The settings number the inks red, blue, green, cyan, magenta, yellow.
        static constexpr BYTE kInkBits[] = {0x01, 0x04, 0x02, 0x08, 0x10, 0x20};
        const BYTE comment[4] = {'E', 'J', 0x02,
                                 static_cast<BYTE>(kInkBits[s.dualColor - 1] | (s.dualColorSaturation ? 0x40 : 0))};
        if (XLCommentBytes(pdev, comment, sizeof comment) != 0) return -1;
    }
    return 0;
}

int XLWritePageEnd(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream) return -1;
    // A page whose header is kept for its replay opened a graphics state of its own behind
    // the header (XLWritePageStart): it is closed before the page ends, whether the page end is
    // kept as a record or written as it stands.
    const bool pushed = Storing(pdev, kXLRecordHeader) && !pdev->docSettings.formJob;
    if (pushed && XLPutByte(pdev, kOpPopGS) != 0) return -1;
    if (!Storing(pdev, kXLRecordPageEnd)) return XLPutByte(pdev, kXLOpEndPage);
    if (!pushed && XLPutByte(pdev, kOpPopGS) != 0) return -1;
    return XLStreamStoreRecord(pdev->stream, kXLRecordTypePageEnd, 0, nullptr);
}

int XLStoreSheetEnd(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream) return -1;
    if (!Storing(pdev, kXLRecordSheetEnd)) return 0;
    return XLStreamStoreRecord(pdev->stream, kXLRecordTypeSheetEnd, 0, nullptr);
}

bool XLPageStoreRecordsTransforms(const XLPDEV* pdev)
{
    return pdev && Storing(pdev, kXLRecordTransforms);
}

int XLPageStoreStateRecord(XLPDEV* pdev, const XLMatrix& matrix)
{
    if (!pdev || !pdev->stream || !Storing(pdev, kXLRecordTransforms)) return -1;
    BYTE body[kStateRecordSize] = {};
    const float m[6] = {matrix.m11, matrix.m12, matrix.m21, matrix.m22, matrix.dx, matrix.dy};
    std::memcpy(body, m, sizeof m);
    PutLong(body + 24, (pdev->jobLayerFlags & 0x40) ? 1 : 0);
    PutLong(body + kStateSecond, (pdev->jobLayerFlags & kStoreSecondTransform) ? 1 : 0);
    PutLong(body + kStateThird, (pdev->jobLayerFlags & kStoreThirdTransform) ? 1 : 0);
    if (XLStreamStoreRecord(pdev->stream, kXLRecordTypeState, sizeof body, body) != 0) return -1;
    // Nothing reaches the printer now: the replay writes the page's transform in its new place.
    std::memcpy(pdev->pageMatrix.m, m, sizeof m);
    pdev->pageMatrix.valid = 1;
    return 0;
}

int XLReplayPage(XLPDEV* pdev, WORD page, DWORD mask, WORD otherPage, WORD mediaSource, LONG colorMode)
{
    return XLReplayPageWith(pdev, page, mask, nullptr, otherPage, mediaSource, colorMode);
}

int XLReplayPageWith(XLPDEV* pdev, WORD page, DWORD mask, const XLMatrix* transforms, WORD otherPage,
                     WORD mediaSource, LONG colorMode)
{
    if (!pdev || !pdev->stream || !(pdev->jobFlags & kXLJobSession)) return -1;
    if (!(pdev->jobLayerFlags & kXLLayerPageStore)) return 0;
    if (page == otherPage && page != kXLNoPage) return -1;
    // The side's header tells the colour of both pages on it, as they turned out when drawn.
    BYTE colorKind = 1;
    if (XLMergePageColor(pdev, page, otherPage, colorMode, &colorKind) != 0) return -1;
    XLStream* stream = pdev->stream;
    if (XLStreamOpenStoredPage(stream, page) != 0) return -1;
    // Every transform of the replayed page is written again, whatever the printer had before.
    const DWORD matrixKnown = pdev->pageMatrix.valid;
    pdev->pageMatrix.valid = 0;
    int result = 0;
    for (;;) {
        XLRecordHead head{};
        if (CopyUpToRecord(pdev) != 0) {
            result = -1;
            break;
        }
        const int next = XLStreamNextRecord(stream, &head);
        if (next == kXLStreamPageEnd) break;
        if (next != 0 || ReplayRecord(pdev, head, mask, mediaSource, transforms, colorKind) != 0) {
            result = -1;
            break;
        }
    }
    // A replay that stopped early leaves the page closed for the next one.
    stream->cursor.state = 0;
    if (!transforms) pdev->pageMatrix.valid = matrixKnown;
    return result;
}

int XLReplayStoredPages(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream) return -1;
    const WORD first = pdev->stream->basePage;
    const WORD count = pdev->stream->storedPages;
    const bool poster = pdev->docSettings.poster != 0;
    for (WORD i = 0; i < count; ++i) {
        const WORD page = static_cast<WORD>(pdev->docSettings.reverseOrder ? first + count - 1 - i : first + i);
        // A page that did not come back whole aborts the job: nothing more goes after it.
        const int replayed = poster ? XLReplayPosterPage(pdev, page)
                                    : XLReplayPage(pdev, page, kXLReplayHeader, kXLNoPage, 0xFFFF,
                                                   pdev->docSettings.colorMode);
        if (replayed != 0) return -1;
    }
    return 0;
}

namespace {

// The tray of the job's sheets, as the separator trays name theirs.
WORD SheetTray(XLPDEV* pdev)
{
    return static_cast<WORD>(XLGetParam(pdev, 13, kXLTypeShort));
}

} // namespace

int XLEmitDriverCopies(XLPDEV* pdev)
{
    if (!pdev || !(pdev->jobLayerFlags & kXLLayerPageStore)) return -1;
    const XLJobSettings& s = pdev->docSettings;
    const WORD copies = s.driverCollate ? std::max<WORD>(s.copies, 1) : 1;
    const bool reverse = s.reverseOrder != 0;
    // Every copy writes its page transforms again: the printer forgets them with each page.
    const BYTE transformCache = pdev->graphicsState.pageTransform;
    pdev->graphicsState.pageTransform = 0;
    int result = 0;
    for (WORD copy = 0; copy < copies; ++copy) {
        if (copy > 0) result |= XLWriteNewSection(pdev, SheetTray(pdev), 1);
        // The sheet in front of the copy: the interposer's end sheet leads a copy in reverse
        // order, the separator sheet a copy in page order.
        if (reverse && s.interposerEndSheet) {
            result |= XLResetStateCache(pdev);
            result |= XLEmitBlankSheet(pdev, s.interposerEndSheetTray);
            result |= XLWriteNewSection(pdev, s.interposerEndSheetTray, 2);
        } else if (!reverse && s.separatorMode == 2) {
            result |= XLEmitBlankSheet(pdev, s.separatorTray);
            result |= XLWriteNewSection(pdev, s.separatorTray, 2);
        }
        const int pages = s.booklet ? XLEmitBooklet(pdev) : XLReplayStoredPages(pdev);
        if (pages != 0) {
            pdev->graphicsState.pageTransform = transformCache;
            return -1;
        }
        // The sheet behind it, the other way round.
        if (reverse && s.separatorMode == 2) {
            result |= XLEmitBlankSheet(pdev, s.separatorTray);
        } else if (!reverse && s.interposerEndSheet) {
            result |= XLResetStateCache(pdev);
            if (s.interposerEndSheetTray == SheetTray(pdev))
                result |= XLWriteNewSection(pdev, s.interposerEndSheetTray, 2);
            result |= XLEmitBlankSheet(pdev, s.interposerEndSheetTray);
        }
    }
    pdev->graphicsState.pageTransform = transformCache;
    // The replayed pages set the printer's state as they were drawn: the cache no longer knows it.
    result |= XLResetGraphicsState(pdev);
    return result;
}

int XLWriteNewSection(XLPDEV* pdev, WORD mediaSource, int kind)
{
    if (!pdev) return -1;
    if (pdev->docSettings.newSectionCommand) return XLComment(pdev, "ZQSN=00");
    // Without the device's command a section that must start on a sheet of its own gets the
    // empty side that ends the sheet before it.
    return XLMustSendPaperType(pdev, kind) ? XLEmitBlankSheet(pdev, mediaSource) : 0;
}

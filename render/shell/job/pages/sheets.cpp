#include "render/shell/job/pages/sheets.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/draw/XLSheetMarks.h"
#include "render/engine/paper/XLPaperGeometry.h"
#include "render/engine/probes/device_probes.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/job/pages/page_layout.h"
#include "render/shell/job/pages/page_store.h"
#include "render/shell/job/pages/session_paper.h"

#include <algorithm>
#include <vector>

namespace {

// The booklet position function's answer for a half that holds no page.
constexpr WORD kEmptyHalf = kXLNoBookletPage;
// "Is the device's booklet order face up": when it is not, the halves of a side change places.
constexpr DWORD kCapBookletFaceUp = 0x400;

bool Session(const XLPDEV* pdev)
{
    return pdev && pdev->stream && (pdev->jobFlags & kXLJobSession);
}

bool StoreActive(const XLPDEV* pdev)
{
    return pdev->jobLayerFlags & kXLLayerPageStore;
}

bool StoringPage(const XLPDEV* pdev)
{
    return pdev->jobLayerFlags & kXLLayerStoringPage;
}

WORD FirstStored(const XLPDEV* pdev)
{
    return pdev->stream ? pdev->stream->basePage : 0;
}

WORD StoredCount(const XLPDEV* pdev)
{
    return pdev->stream && StoreActive(pdev) ? pdev->stream->storedPages : 0;
}

// The number of the page that begins now: pages of one page a sheet are counted as they end.
WORD PageNumber(const XLPDEV* pdev)
{
    return static_cast<WORD>(pdev->pagesWritten);
}

// The stored page's colour mode and the recording of its kind, the store started first when
// it is not active (`reserve` pages).
int BeginStoredPage(XLPDEV* pdev, WORD reserve, DWORD mask)
{
    if (!StoreActive(pdev) && XLPageStoreStart(pdev, PageNumber(pdev), reserve) != 0) return -1;
    const WORD page = static_cast<WORD>(FirstStored(pdev) + StoredCount(pdev));
    if (XLPageStoreBeginPage(pdev, page, static_cast<DWORD>(pdev->pageColorMode), mask) != 0 ||
        XLPageStoreSetLayout(pdev, &pdev->sessionPaper.logical, pdev->sessionPaper.sheetLandscape, page) != 0)
        return -1;
    // The page may come back after any other page or twice: it may not rely on what the pages
    // before it told the printer.
    return XLResetGraphicsState(pdev);
}

// The media code of `source`, or -1 (the stored or default source) when the device data do not
// know the source.
LONG MediaCodeOf(XLPDEV* pdev, WORD source)
{
    BYTE code = 0;
    return XLGetTrayMediaCode(pdev, source, &code) == 0 ? code : -1;
}

} // namespace

int XLEmitBlankSheet(XLPDEV* pdev, WORD source)
{
    if (!pdev || !pdev->stream) return -1;
    pdev->jobFlags |= kXLJobPhysicalPage;
    int result = 0;
    if (!Session(pdev)) {
        result = -1;
    } else {
        LONG mediaSize = -1;
        float width = 0, height = 0;
        result |= XLSheetPaperSize(pdev, &mediaSize, &width, &height);
        const LONG code = source == 0xFFFF ? pdev->sheetMediaSource : MediaCodeOf(pdev, source);
        const BYTE kind = pdev->docSettings.colorMode != 0 ? 3 : 1;
        // The sheet side is blank: no form overlay on it.
        pdev->jobFlags |= kXLJobSheetHeader;
        result |= XLWritePageStart(pdev, kind, code, mediaSize, width, height);
        pdev->jobFlags &= ~kXLJobSheetHeader;
    }
    result |= XLStoreStateRecord(pdev, kXLIdentityMatrix);
    // The device counts the sheet as blank, whatever else it would count it as.
    result |= XLComment(pdev, "ZQCC=00");
    result |= XLPutByte(pdev, kXLOpEndPage);
    result |= XLStoreSheetEnd(pdev);
    pdev->jobFlags &= ~kXLJobPhysicalPage;
    return result;
}

// --- storing pages --------------------------------------------------------------------------

int XLStorePosterPage(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream) return -1;
    const XLJobSettings& s = pdev->docSettings;
    if (s.booklet || s.pagesPerSheet > 1 || StoringPage(pdev)) return -1;
    // A poster written as it comes keeps one page at a time.
    const WORD reserve = s.replayAtJobEnd ? kXLStoreReserve : 1;
    if (!s.replayAtJobEnd && StoreActive(pdev) && XLDiscardPageStore(pdev) != 0) return -1;
    return BeginStoredPage(pdev, reserve, kXLPosterRecording);
}

int XLStoreBookletPage(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream) return -1;
    const XLJobSettings& s = pdev->docSettings;
    if (!s.booklet || s.poster || StoringPage(pdev)) return -1;
    // The store must hold the booklet's pages without a gap up to this one.
    if (StoreActive(pdev) && FirstStored(pdev) + StoredCount(pdev) != PageNumber(pdev)) return -1;
    return BeginStoredPage(pdev, kXLStoreReserve, kXLBookletRecording);
}

int XLStoreAutoColorPage(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream || StoringPage(pdev)) return -1;
    if (pdev->docSettings.replayAtJobEnd) return BeginStoredPage(pdev, kXLStoreReserve, kXLAutoColorRecording);
    if (StoreActive(pdev) && XLDiscardPageStore(pdev) != 0) return -1;
    return BeginStoredPage(pdev, 1, kXLAutoColorPageRecording);
}

int XLStoreSheetPage(XLPDEV* pdev)
{
    if (!pdev) return -1;
    const XLJobSettings& s = pdev->docSettings;
    if (s.poster) return XLStorePosterPage(pdev);
    if (s.booklet) {
        // Whether a separator sheet is the booklet's cover was decided with the first side's
        // media source (XLChooseMediaSource), which also ends the separator mode.
        if (!StoreActive(pdev) && XLPageStoreStart(pdev, PageNumber(pdev), kXLStoreReserve) != 0) return -1;
        pdev->docSettings.imposeSwap = XLHasCapSupport(pdev, kCapBookletFaceUp) ? 0 : 1;
        return XLStoreBookletPage(pdev);
    }
    // A page of automatic colour is kept until its end, when the colour detection has seen all
    // of it: its header then tells the device what the page holds.
    if (s.colorMode == 0) return XLStoreAutoColorPage(pdev);
    if (s.replayAtJobEnd) return XLStoreReplayPage(pdev);
    return 0;
}

int XLFlushStoredPages(XLPDEV* pdev)
{
    if (!pdev || !StoreActive(pdev)) return -1;
    // Only the page being stored may be in the store: a page kept for later is not written now.
    if (StoredCount(pdev) > 0) return -1;
    const WORD page = FirstStored(pdev);
    int result = XLPageStoreEndPage(pdev);
    if (result == 0) result = XLReplayPage(pdev, page, kXLReplayHeader, kXLNoPage, 0xFFFF, pdev->docSettings.colorMode);
    result |= XLDiscardPageStore(pdev);
    return result;
}

int XLStoreEndBookletPage(XLPDEV* pdev)
{
    if (!pdev || !StoringPage(pdev)) return -1;
    const XLJobSettings& s = pdev->docSettings;
    if (!s.booklet || s.poster || s.replayAtJobEnd) return -1;
    if (XLPageStoreEndPage(pdev) != 0) return -1;
    const WORD n = s.sheetsPerSignature;
    if (s.bookletKind != 2 || n == 0) return 0;
    const LONG first = FirstStored(pdev);
    const LONG last = first + StoredCount(pdev) - 1;
    // A subset is written as soon as it is full: 4n pages, or 4n - 2 for the first one behind a
    // cover, which takes the place of two.
    const bool full = s.bookletCover && first == 0 ? last + 1 >= 4 * n - 2 : last - first + 1 >= 4 * n;
    if (!full) return 0;
    int result = XLEmitBooklet(pdev);
    result |= XLDiscardPageStore(pdev);
    return result;
}

int XLEndPosterPage(XLPDEV* pdev)
{
    if (!pdev || !StoreActive(pdev)) return -1;
    const WORD page = static_cast<WORD>(FirstStored(pdev) + StoredCount(pdev));
    int result = XLPageStoreEndPage(pdev);
    if (result == 0) result = XLReplayPosterPage(pdev, page);
    result |= XLDiscardPageStore(pdev);
    return result;
}

// --- booklets -------------------------------------------------------------------------------

int XLEmitBooklet(XLPDEV* pdev)
{
    if (!Session(pdev)) return -1;
    const XLJobSettings& s = pdev->docSettings;
    if (!s.booklet || s.poster) return -1;
    if (!StoreActive(pdev)) return 0;
    return XLImposeBooklet(pdev);
}

int XLImposeBooklet(XLPDEV* pdev)
{
    if (!Session(pdev)) return -1;
    const WORD count = StoredCount(pdev);
    if (count == 0) return 0;
    const XLJobSettings& s = pdev->docSettings;
    const WORD first = FirstStored(pdev);
    const LONG n = s.sheetsPerSignature;
    const LONG g = 4 * n;
    const WORD creep = static_cast<WORD>(n > 0 ? n - 1 : 0);
    if (s.replayAtJobEnd && s.bookletKind == 2) {
        const LONG groups = g == 0 ? 0 : s.bookletCover ? (count + g - 3) / g : (count + g - 1) / g;
        if (groups <= 0) return 0;
        struct Range
        {
            LONG first, last;
        };
        std::vector<Range> ranges;
        for (LONG k = 0; k < groups; ++k) {
            LONG start = first + k * g;
            if (s.bookletCover && start != 0) start -= 2;
            LONG end = start + g - 1;
            if (k == groups - 1) end = start + count - (groups - 1) * g - 1;
            else if (s.bookletCover && start == 0) end = g - 3;
            ranges.push_back(Range{start, end});
        }
        if (s.reverseOrder) std::reverse(ranges.begin(), ranges.end());
        int result = 0;
        for (const Range& r : ranges) {
            if (r.last < r.first) return -1;
            result |= XLWriteBookletRange(pdev, static_cast<WORD>(r.first), static_cast<WORD>(r.last), creep);
        }
        return result;
    }
    if (s.bookletKind == 1) {
        const WORD signatures = XLBookletSignatures(count, s.reverseOrder != 0, static_cast<WORD>(n), nullptr);
        if (signatures == 0) return -1;
        std::vector<XLPagePair> pairs(signatures);
        if (XLBookletSignatures(count, s.reverseOrder != 0, static_cast<WORD>(n), pairs.data()) != signatures) return -1;
        const XLPagePair& lead = pairs[0];
        const WORD steps = static_cast<WORD>((lead.last - lead.first) / 4);
        int result = 0;
        for (const XLPagePair& p : pairs)
            result |= XLWriteBookletRange(pdev, static_cast<WORD>(first + p.first), static_cast<WORD>(first + p.last),
                                          steps);
        return result;
    }
    return XLWriteBookletRange(pdev, first, static_cast<WORD>(first + count - 1), creep);
}

int XLWriteBookletRange(XLPDEV* pdev, WORD first, WORD last, WORD creepCount)
{
    if (!Session(pdev) || last < first) return -1;
    const XLJobSettings& s = pdev->docSettings;
    const XLLayoutSettings& l = pdev->layoutSettings;
    int result = 0;
    if (StoredCount(pdev) > 0) {
        const int cover = s.bookletCover ? 1 : 0;
        const WORD sides = XLBookletSheetSides(first, last, cover);
        if (sides == 0) return -1;
        const WORD e = static_cast<WORD>((sides - 1) / 2);
        // The creep steps of a signature of a longer booklet: its sheets take the inner steps.
        WORD start = 0, steps = e;
        if (e < creepCount && first != 0 && l.option1292) {
            start = static_cast<WORD>(creepCount - e);
            steps = creepCount;
        }
        const int swap = (s.imposeSwap != 0) != (s.reverseOrder != 0) ? 1 : 0;
        const int binding2 = l.bookletBinding == 2 ? 1 : 0;
        for (WORD i = 0; i < sides; ++i) {
            WORD page[2];
            for (int half = 0; half < 2; ++half)
                page[half] = XLBookletPagePosition(first, last, i, l.bookletBinding, swap, half, cover);
            // A separator mode of 1 takes the front and back cover from the separator tray.
            LONG media = -1;
            const auto coverPage = [&](WORD p) { return p == 0 || (p == 1 && !cover); };
            if (s.separatorMode == 1 && (coverPage(page[0]) || coverPage(page[1])))
                media = MediaCodeOf(pdev, s.separatorTray);
            const WORD index = static_cast<WORD>(start + i / 2);
            const bool left = page[0] != kEmptyHalf, right = page[1] != kEmptyHalf;
            if (!left && !right) {
                if (!swap) result |= XLEmitBlankSheet(pdev, media < 0 ? 0xFFFF : s.separatorTray);
            } else if (left != right) {
                const int half = left ? 0 : 1;
                result |= XLWriteBookletHalf(pdev, half, binding2, page[half], kXLReplayBookletAlone, kXLNoPage,
                                             s.colorMode, media, steps, index);
            } else {
                const int high = page[1] > page[0] ? 1 : 0;
                result |= XLWriteBookletHalf(pdev, high, binding2, page[high], kXLReplayBookletFirst, page[1 - high],
                                             s.colorMode, media, steps, index);
                result |= XLWriteBookletHalf(pdev, 1 - high, binding2, page[1 - high], kXLReplayBookletSecond,
                                             page[high], s.colorMode, media, steps, index);
            }
        }
    }
    // A booklet of one page made into collated copies ends its sheet itself unless the device
    // separates the copies.
    if (first == last && s.driverCollate && !s.newSectionCommand) result |= XLEmitBlankSheet(pdev, 0xFFFF);
    result |= XLResetStateCache(pdev);
    return result;
}

int XLComputeBookletCell(XLBookletCell* cell, const XLPDEV* pdev, int half, int binding2, WORD page,
                         WORD creepCount, WORD creepIndex)
{
    if (!cell || !pdev) return -1;
    const XLLayoutSettings& l = pdev->layoutSettings;
    XLBookletCell c{};
    c.half = half;
    c.binding2 = binding2;
    c.page = page;
    c.creepCount = creepCount;
    c.creepIndex = creepIndex;
    // The sheet's two halves are the cells of a sheet of two pages: the face code keeps each
    // page against the fold.
    const LONG sides = 2;
    c.faceCode = XLBookletFaceCode(sides / (l.pagesPerSheet ? l.pagesPerSheet : 1), binding2,
                                   l.bookletNup ? (l.bookletBinding == 1 ? 0 : 2) : l.option382);
    c.pagesPerSheet = pdev->docSettings.pagesPerSheet;
    c.resolutionX = l.resolutionX;
    c.resolutionY = l.resolutionY;
    c.creepSize = l.creepSize;
    c.creepMargin = l.creepMargin;
    *cell = c;
    return 0;
}

int XLComputeBookletCellMatrix(XLPDEV* pdev, XLMatrix* matrix, const XLBookletCell* cell)
{
    if (!pdev || !matrix || !cell || cell->half < 0 || cell->half > 1) return -1;
    XLLayoutState layout{};
    if (XLGetLayoutState(pdev, &layout) != 0) return -1;
    // Two cells across the sheet, their pages' tops along the sheet's left edge: read with the
    // sheet turned to stand them upright, the top of the sheet as it is fed is on the reader's
    // right, so the halves walk right to left from there (as two pages a sheet in that order).
    layout.cells = 2;
    layout.columns = 1;
    layout.rows = 2;
    layout.nupOrder = 0;
    layout.nupRotated = 1;
    layout.zoomPercent = 0;
    layout.offsetMode = 0;
    layout.faceCode = cell->faceCode;
    layout.side = 0;
    if (XLComputeCellMatrix(0, matrix, &layout, static_cast<DWORD>(cell->half), 0) != 0) return -1;
    // Creep: folded together, each inner sheet stands out past the one around it, so its pages
    // move towards the fold; the innermost sheet by the whole creep size, the outermost not at
    // all. The fold runs across the middle of the sheet as it is fed: the first half, at the
    // top, moves down, the second half up.
    const float creep = XLBookletCreepShift(cell);
    matrix->dy += cell->half == 0 ? creep : -creep;
    return 0;
}

float XLBookletCreepShift(const XLBookletCell* cell)
{
    if (!cell || cell->creepCount == 0 || cell->creepSize <= 0 || cell->resolutionY <= 0) return 0.0f;
    const WORD index = cell->creepIndex < cell->creepCount ? cell->creepIndex : cell->creepCount;
    return static_cast<float>(cell->creepSize) * index / cell->creepCount * static_cast<float>(cell->resolutionY) /
           254.0f;
}

int XLWriteBookletHalf(XLPDEV* pdev, int half, int binding2, WORD page, DWORD mask, WORD other, LONG colorMode,
                       LONG mediaCode, WORD creepCount, WORD creepIndex)
{
    if (!pdev) return -1;
    XLBookletCell cell{};
    if (XLComputeBookletCell(&cell, pdev, half, binding2, page, creepCount, creepIndex) != 0) return -1;
    XLMatrix transforms[3]{};
    if (XLComputeBookletCellMatrix(pdev, &transforms[0], &cell) != 0) return -1;
    // Pages of several cells a half carry the frame and the stamps of the half-sheet, placed
    // without the cell's own offset.
    transforms[1] = transforms[2] = transforms[0];
    if (pdev->layoutSettings.bookletNup) {
        transforms[1].dx = transforms[1].dy = 0;
        transforms[2].dx = transforms[2].dy = 0;
    }
    const WORD source = mediaCode < 0 ? 0xFFFF : static_cast<WORD>(mediaCode);
    return XLReplayPageWith(pdev, page, mask, transforms, other, source, colorMode);
}

// --- posters --------------------------------------------------------------------------------

int XLEndSheetTransform(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream) return -1;
    // The frame is drawn on the sheet in device pixels (the frame writer sets the page
    // transform it draws in and leaves it at the identity): each tile replays it where its own
    // sheet's printable area ends, not enlarged with the page.
    return XLDrawCellBorders(pdev, 1);
}

int XLReplayPosterPage(XLPDEV* pdev, WORD page)
{
    if (!pdev) return -1;
    const XLJobSettings& s = pdev->docSettings;
    const WORD tiles = static_cast<WORD>(s.posterColumns * s.posterRows);
    if (tiles == 0) return -1;
    XLLayoutState layout{};
    if (XLGetLayoutState(pdev, &layout) != 0) return -1;
    // The tiles' printable areas side by side, with one sheet's margins about the whole: the page
    // enlarged into it (turned as a page of one a sheet is) is the poster, and each tile shows
    // its share of it in its own sheet's printable area.
    const XLScaledLayout scaled{layout.cellWidth,  layout.cellHeight, layout.sheetWidth, layout.sheetHeight,
                                layout.cellLeft,   layout.cellTop,    s.posterColumns,   s.posterRows};
    XLScaledPlacement placement{};
    if (XLSetupScaledLayout(pdev, &scaled, &placement) != 0) return -1;
    int result = 0;
    for (WORD i = 0; i < tiles; ++i) {
        const WORD tile = static_cast<WORD>(s.reverseOrder ? tiles - 1 - i : i);
        result |= XLReplayPosterTile(pdev, page, tile, placement);
    }
    result |= XLResetStateCache(pdev);
    return result;
}

int XLReplayPosterTile(XLPDEV* pdev, WORD page, WORD tile, const XLScaledPlacement& placement)
{
    if (!pdev) return -1;
    const WORD columns = placement.columns, rows = placement.rows;
    if (columns == 0 || rows == 0 || tile >= columns * rows) return -1;
    // The tiles follow the page's own axes: across its width first for a page that lies as it
    // is drawn, up the sheet for a page turned onto it.
    const LONG column = placement.mapping ? tile % columns : tile / rows;
    const LONG row = placement.mapping ? tile / columns : tile % rows;
    const LONG x = placement.firstColumn + column * placement.columnStep;
    const LONG y = placement.firstRow + row * placement.rowStep;
    const LONG lastRow = placement.rowStep > 0 ? placement.lastRow : placement.firstRow;
    if (x < 0 || y < 0 || x > placement.lastColumn || y > lastRow) return -1;
    XLMatrix transform = placement.matrix;
    transform.dx -= static_cast<float>(x) * placement.offsetX;
    transform.dy -= static_cast<float>(y) * placement.offsetY;
    XLMatrix transforms[3] = {transform, transform, transform};
    return XLReplayPageWith(pdev, page, kXLReplayPosterTile, transforms, kXLNoPage, 0xFFFF,
                            pdev->docSettings.colorMode);
}

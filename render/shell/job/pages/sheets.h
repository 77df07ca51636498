#pragma once
// Sheets made from stored pages: booklets (four pages a sheet, two on each side, folded in the
// middle), posters (one tile of an enlarged page a sheet) and blank sheets (separators, covers,
// the end sheet of a copy).
//
// The pages of a booklet or a poster cannot be written as they are drawn: the physical-page
// layer records each of them in the page store (page_store.h) with the recording mask of its
// kind, and the functions here write them out again as sheets, each with the transform of its
// place: a half of a booklet side, or a tile of a poster.
//
// Every function answers 0 on success and -1 on failure; steps are combined by OR, so a failed
// step does not stop the ones after it and the job's end sees the failure.

#include "render/engine/draw/XLSheetMarks.h"
#include "render/shell/job/draw/draw_layer.h"

#include "platform/types.h"

struct XLPDEV;

// Recording masks of stored pages (bits of kXLRecordMask).
inline constexpr DWORD kXLPosterRecording = 0x26;
inline constexpr DWORD kXLBookletRecording = 0x3E;
inline constexpr DWORD kXLAutoColorRecording = 0x06;      // the whole job replayed at its end
inline constexpr DWORD kXLAutoColorPageRecording = 0x04;  // the page written at its own end
// Replay masks.
inline constexpr DWORD kXLReplayPosterTile = 0x09;
inline constexpr DWORD kXLReplayBookletAlone = 0x1F;
inline constexpr DWORD kXLReplayBookletFirst = 0x09;
inline constexpr DWORD kXLReplayBookletSecond = 0x0E;

// One side of a sheet with nothing on it from media source `source` (0xFFFF: the sheet's own):
// the page header, the identity page transform, "ZQCC=00" and EndPage. -1 without a session.
int XLEmitBlankSheet(XLPDEV* pdev, WORD source);

// At the begin of a sheet side: stores the page as a poster page, a booklet page, an
// automatic-colour page or a page replayed at the job's end (XLStoreReplayPage, page_store.h).
int XLStorePosterPage(XLPDEV* pdev);
int XLStoreBookletPage(XLPDEV* pdev);
int XLStoreAutoColorPage(XLPDEV* pdev);
// The physical-page begin's choice among the four; 0 when the page is not stored.
int XLStoreSheetPage(XLPDEV* pdev);
// At the end of a booklet page: ends the stored page; a signature of a booklet of subsets that is
// full is written at once and the store is discarded.
int XLStoreEndBookletPage(XLPDEV* pdev);
// At the end of a page of automatic colour written as it comes: the page is ended, written with
// the header its colour gives it and the store discarded. -1 without a store or when the store
// holds pages kept for later.
int XLFlushStoredPages(XLPDEV* pdev);
// At the end of a poster page written as it comes: the page is ended, written tile by tile and
// the store discarded.
int XLEndPosterPage(XLPDEV* pdev);

// The booklet of the stored pages: -1 without a session or outside a booklet; 0 with nothing
// stored.
int XLEmitBooklet(XLPDEV* pdev);
// The stored pages imposed by the booklet's kind: 0 one booklet, 1 signatures of a number of
// sheets, 2 subsets written as they fill.
int XLImposeBooklet(XLPDEV* pdev);
// The sheet sides of the booklet of pages `first` to `last` with `creepCount` creep steps.
int XLWriteBookletRange(XLPDEV* pdev, WORD first, WORD last, WORD creepCount);
// One page on half `half` (0 left, 1 right) of a booklet side: replayed with `mask`, `other` the
// other page of the side (kXLNoPage when none), the media code of the sheet (-1: the stored one).
int XLWriteBookletHalf(XLPDEV* pdev, int half, int binding2, WORD page, DWORD mask, WORD other, LONG colorMode,
                       LONG mediaCode, WORD creepCount, WORD creepIndex);

// The cell of a page on a booklet half: the half-sheet's place on the sheet and what turns and
// aligns the page there.
struct XLBookletCell
{
    int half;            // 0 left, 1 right
    int binding2;        // bound on the right (the booklet's binding is 2)
    WORD page;
    WORD creepCount, creepIndex;
    LONG faceCode;       // 0 to 4
    WORD pagesPerSheet;
    LONG resolutionX, resolutionY;
    LONG creepSize, creepMargin; // tenths of a millimetre
};
// -1 for a missing record or settings.
int XLComputeBookletCell(XLBookletCell* cell, const XLPDEV* pdev, int half, int binding2, WORD page,
                         WORD creepCount, WORD creepIndex);
// The page matrix of a booklet cell: the half of the sheet, the page turned a quarter into it and
// scaled to fit, then moved towards the fold by the cell's creep.
int XLComputeBookletCellMatrix(XLPDEV* pdev, XLMatrix* matrix, const XLBookletCell* cell);
// The creep of a booklet cell in device pixels: the creep size (tenths of a millimetre) times
// creep index over creep count (an index past the count counts as the count); 0 without steps.
float XLBookletCreepShift(const XLBookletCell* cell);

// At the end of each sheet side of a poster with its frame (parameter 1285): the frame line of
// the side's printable area, drawn in device pixels, so that every tile shows where its part of
// the poster ends. 0 or -1.
int XLEndSheetTransform(XLPDEV* pdev);

// A poster page: every tile of stored page `page`, last first with reverse order.
int XLReplayPosterPage(XLPDEV* pdev, WORD page);
// Tile `tile` of stored page `page` in the poster's scaled layout `placement`
// (XLSetupScaledLayout): the enlarged page shifted so that the tile fills the sheet. -1 for a
// tile outside the grid, not replayed.
int XLReplayPosterTile(XLPDEV* pdev, WORD page, WORD tile, const XLScaledPlacement& placement);

#pragma once
// The page store of a job: pages that cannot go to the printer as they are drawn (collated
// copies made by the driver, pages in reverse order) are kept in the stream's temporary file
// and written out again at the end of the job.
//
// While a page is stored, the stream writes its bytes into the store's file; the page header,
// the page end and the sheet end are kept as typed records between those bytes (which of them
// the recording mask says), so that a replay can write a new header for the page. The state
// lives in the job-layer flags: kXLLayerPageStore while the store is active, kXLLayerStoringPage
// while a page is being stored, with that page's recording mask (kXLRecord...).
//
// The functions answer 0 on success and -1 on failure (a call in the wrong state changes
// nothing). Results of whole steps are combined by OR: a failed step does not stop the
// following ones, and the end of the job sees the failure.

#include "platform/types.h"

struct XLPDEV;
struct XLMatrix;
struct XLPaperRecord;

// Record types of a stored page.
inline constexpr WORD kXLRecordTypeHeader = 0;   // 52 bytes: the page header to write again
inline constexpr WORD kXLRecordTypePageEnd = 1;  // none
inline constexpr WORD kXLRecordTypeSheetEnd = 2; // none
inline constexpr WORD kXLRecordTypeState = 3;    // 76 bytes: a page transform
inline constexpr WORD kXLRecordTypeClip = 4;     // none: the clip to the page
inline constexpr WORD kXLHeaderRecordSize = 52;
// Replay masks: which records a replay writes out.
inline constexpr DWORD kXLReplayHeader = 0x01;
inline constexpr DWORD kXLReplayPageEnd = 0x02;
inline constexpr DWORD kXLReplayTransform = 0x08;
inline constexpr DWORD kXLReplayClip = 0x10;
// "No other page" for XLReplayPage.
inline constexpr WORD kXLNoPage = 0x8000;
// Pages reserved when the store starts for a job replayed at its end.
inline constexpr WORD kXLStoreReserve = 80;

// Starts the store (the session open, the store not yet active) at page `firstPage`.
int XLPageStoreStart(XLPDEV* pdev, WORD firstPage, WORD reserve);
// Begins storing page `page` (the store active, no page open) with `mask` (not 0, only bits of
// kXLRecordMask) and the page's colour mode.
int XLPageStoreBeginPage(XLPDEV* pdev, WORD page, DWORD colorMode, DWORD mask);
// Ends the page being stored, its entry taking the colour the page was decided to have (0,
// undecided, for a page of a dual-colour job whose colour was not decided); 0 also when none is.
int XLPageStoreEndPage(XLPDEV* pdev);
// The page entry of stored page `page`: the layout it was drawn on (its logical paper and the
// sheet's orientation), and its colour (with the 76-byte colour header, or the entry's own
// header kept when null). -1 without a store, for a page the store does not have, or a missing
// argument.
int XLPageStoreSetLayout(XLPDEV* pdev, const XLPaperRecord* paper, LONG orientation, WORD page);
int XLPageStoreGetLayout(XLPDEV* pdev, XLPaperRecord* paper, LONG* orientation, WORD page);
int XLPageStoreSetEntry(XLPDEV* pdev, LONG colorMode, const BYTE* colorHeader, WORD page);
// The colour of stored page `page` as its entry keeps it; -1 as above.
int XLPageStoreGetColor(XLPDEV* pdev, LONG* colorMode, WORD page);
// Frees the store and deletes its file; 0 when it is not active, -1 while a page is open.
int XLDiscardPageStore(XLPDEV* pdev);

// At the begin of a sheet side of a job replayed at its end: starts the store when needed and
// begins storing the next page.
int XLStoreReplayPage(XLPDEV* pdev);

// The page header: with the header recorded, a header record and PushGS into the stored page;
// else the header itself (XLWritePageHeader).
int XLWritePageStart(XLPDEV* pdev, BYTE colorKind, LONG mediaSource, LONG mediaSize, float width, float height);
// BeginPage with the media source (none when negative) and the media size, or the custom size in
// millimetres for a negative media size.
int XLWritePageHeader(XLPDEV* pdev, BYTE colorKind, LONG mediaSource, LONG mediaSize, float width, float height);
// The page end: with the page end recorded, PopGS and a page-end record; else EndPage.
int XLWritePageEnd(XLPDEV* pdev);
// With the sheet end recorded, a sheet-end record.
int XLStoreSheetEnd(XLPDEV* pdev);

// The colour kind of the header of stored page `page` written again on a sheet side it shares
// with `otherPage` (kXLNoPage: none), from the two pages' entries: 3 when the job has a colour
// mode of its own (`colorMode` not 0), else 2 when either page turned out to be colour, with the
// number of distinct colours of both pages (at most 15) in the upper four bits where colours
// were counted, else 1. The page's colour class and colour count follow the two pages. -1 (and
// nothing changed) for a missing argument or a page the store does not hold.
int XLMergePageColor(XLPDEV* pdev, WORD page, WORD otherPage, LONG colorMode, BYTE* colorKind);

// Writes stored page `page` again: its bytes, and of its records what `mask` asks for; the header
// with `mediaSource` instead of the stored one unless it is 0xFFFF, and with the colour kind the
// page and `otherPage` (the page that shares the sheet, kXLNoPage: none; never `page`) give
// together under the job's `colorMode` (XLMergePageColor). 0 when the store is not active; -1
// without a session, for a record that does not hold together, or when a write fails.
int XLReplayPage(XLPDEV* pdev, WORD page, DWORD mask, WORD otherPage, WORD mediaSource, LONG colorMode);
// The same with the transforms that follow each stored page matrix (the page-state records):
// the first, or for pages of several cells a booklet half the second or third as the record
// asks. Without transforms a replay that writes the page matrices fails.
int XLReplayPageWith(XLPDEV* pdev, WORD page, DWORD mask, const XLMatrix* transforms, WORD otherPage,
                     WORD mediaSource, LONG colorMode);
// True while the page being stored keeps its page matrices as records.
bool XLPageStoreRecordsTransforms(const XLPDEV* pdev);
// Appends a page-state record of `matrix` to the page being stored; the matrix is kept as the
// one in force without being written.
int XLPageStoreStateRecord(XLPDEV* pdev, const XLMatrix& matrix);
// Every stored page in order (last first with reverse order); -1 at the first page that fails.
int XLReplayStoredPages(XLPDEV* pdev);
// The copies the renderer makes itself: every stored page once per copy (the copies count with
// driver collation, else once), each copy after the first in a new section; -1 as soon as a
// stored page fails, for the job's end to abort it.
int XLEmitDriverCopies(XLPDEV* pdev);
// A new section of the output: "ZQSN=00" when the device takes that command; else nothing (the
// blank back side a two-sided job would need here has no layout to come from).
int XLWriteNewSection(XLPDEV* pdev, WORD mediaSource, int kind);

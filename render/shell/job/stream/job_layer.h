#pragma once
// The job and page layer of the rendering plug-in shell, as far as a plain job needs it: one
// page a sheet, no page store, no booklet, copies, stored sets, direct fax or form overlay.
//
// It writes the job's frame around the pages: the job header from the framework's job-header
// maker for the plug-in PDEV's settings (with a job-information record of the spooled job),
// the stream header line, the session and data-source operators and the driver comments at the
// session start; BeginPage and EndPage around each page; "EndJob", CloseDataSource, EndSession
// and the trailer (the universal exit and "@PJL EOJ") at the end. Every byte goes through the
// context's stream. The functions answer 0 on success and nonzero (as a rule -1) on failure.

#include "render/engine/XLPDEV.h"

#include "platform/devmode.h"
#include "platform/types.h"

#include <string>

struct XLPDEV;
struct XLSessionState;
struct XLSpoolCache;
struct XLImageQueue;

// XLDocSettings::flags: the layout of the next page is pending.
inline constexpr BYTE kXLDocLayoutFlag = 0x1;
// XLWriteTraceComment modes.
inline constexpr DWORD kXLTraceMark = 0x1;
inline constexpr DWORD kXLTraceElapsed = 0x2;
inline constexpr DWORD kXLTraceStamp = 0x4;

// Parameter 8205 clamped to 0x2000000..0x2010000; 0x2000000 when any pointer is null.
DWORD XLGetProtocolVersion(XLPDEV* pdev, const XLSessionState* session, const BYTE* workBuffer);
// --- the settings snapshot (job_settings.cpp) --------------------------------------------
// Fills the job settings from the parameters and options of the plug-in PDEV `device` for
// `protocolVersion`; `devmode` is the job's DEVMODE or null. 0; -1 without a device object, for a
// version outside 0x2000000..0x2010000, or at the first parameter whose value no rule accepts
// (what was read before it stays filled).
int XLReadJobSettings(XLJobSettings* settings, XLPDEV* pdev, DWORD protocolVersion, COemPDEVUni* device,
                      const DEVMODEW* devmode);
// Fills the layout settings from the parameters and the job settings; 0 or -1 as above. The
// binding edge comes from parameter 267, or, when that gives none, from "MarginShiftPosition".
int XLReadLayoutSettings(XLLayoutSettings* layout, XLPDEV* pdev, const XLJobSettings* settings, COemPDEVUni* device,
                         const DEVMODEW* devmode);
// The face code (0 to 4) of the layout into *faceCode; without `nup` an N-up sheet keeps its
// code. Always 0.
int XLComputeFaceCode(const XLJobSettings* settings, const XLLayoutSettings* layout, LONG* faceCode, int nup);
// At each sheet side: the page's colour mode (the application's request, else the job's), the
// graphics-state cache reset and the face code. 0, or -1 for a request no rule accepts.
int XLResetSheetColor(XLPDEV* pdev);
// The session set-up: the application's overrides, the protocol version, the snapshot (with
// the pages kept for the job's end while the escapes' replay count is above 0), the
// resolution, the layout settings, the session's face code and the colour converter. 0 or -1.
int XLPrepareSession(XLPDEV* pdev, XLSessionState* session, BYTE* workBuffer);

// The spool cache (its temporary file reset, not yet made) and the image-queue head,
// zero-filled from the process's memory; mode 0 gives compression mode 1, 2 gives 4, any other
// 7. 0; -1 for a missing argument or a failed reset, -2 when memory runs out; on failure both
// outputs are null.
int XLCreateSpoolCache(XLSpoolCache** cache, XLPDEV* pdev, XLImageQueue** queue, DWORD mode, HMODULE module);
// Resets the page store and binds the stream to the job's printer handle.
int XLResetPageStore(XLPDEV* pdev);
int XLResetPageStateCache(XLPDEV* pdev);

// The job's frame.
int XLWriteJobStart(XLPDEV* pdev, WORD unused);
int XLWriteJobEnd(XLPDEV* pdev);
// which 1: the job header; 0: the trailer.
int XLWriteJcl(XLPDEV* pdev, int which);
int XLWriteStreamHeader(XLPDEV* pdev);
int XLBeginSession(XLPDEV* pdev);
// The three driver comments: date, time, printer and port; the device-data file with the
// versions of its two tables, the system's version and parameter 8205; the driver's own version.
int XLWriteDriverInfoComment(XLPDEV* pdev);
// The text of the second: "[file:ddd version:cdd version][major:minor:build:platform:service
// pack][8205]" in hexadecimal; empty when the device-data file or the system's version is unknown.
std::u16string XLDriverVersionText(XLPDEV* pdev);
// A progress comment: mode bits kXLTraceMark (set the mark), kXLTraceElapsed (the elapsed
// time), kXLTraceStamp (date, time, printer and port first). A null text only sets the mark.
int XLWriteTraceComment(XLPDEV* pdev, const WCHAR* text, DWORD mode);
// "ZQSR=%02d" from the document settings' two switches; nothing while either is unset.
int XLWriteDeviceAttrSR(XLPDEV* pdev, int, int);
// The universal exit into `buffer` (at least 10 bytes); its length 9.
int XLFormatUEL(char* buffer);
// The booklet sheet count the job header tells the device when it finishes the booklet; 0
// otherwise and for a job without stored pages. The value is 16 bits wide as the device reads it.
WORD XLBookletSheetCount(const XLJobSettings& settings, WORD storedPages);
// The UTF-16 `text` in the ANSI code page into `buffer` (`size` bytes, terminated); its length,
// -340 when the text cannot be converted, -310 when the copy fails (no room), -320 for a
// negative length.
int XLWideToAnsiCopy(const WCHAR* text, char* buffer, DWORD size);
// The copy step: the ANSI `text` with its terminator into `buffer` (`size` bytes); its length,
// -310 when it does not fit.
int XLCopyAnsi(const char* text, char* buffer, DWORD size);

// The page steps.
// Before a page: the paper records after a set-up change, and the layout of one page a sheet
// for a page that needs its own sheet (-1 while a logical page is open).
int XLApplyPendingPageSetup(XLPDEV* pdev);
// The layout of one page a sheet for the next page: a sheet still open ends ("EndJob with left
// Nup"), the job's layout settings are kept aside and the page is not stored for the job's end.
// -1 when the open sheet cannot be ended.
int XLBeginSinglePageLayout(XLPDEV* pdev);
// After that page: the job's layout settings again.
void XLEndSinglePageLayout(XLPDEV* pdev);
// Whether the sheet side must carry the paper type of a two-sided job: kind 0 at a paper change,
// 1 at the job's end (pages in reverse, copies the driver collates), 2 for the separator tray.
int XLMustSendPaperType(XLPDEV* pdev, int kind);
// After the front of a two-sided sheet: its back is left empty (with `force`, or with reverse
// order, as a blank side the printer is sent). 0 when the sheet has no front alone.
int XLSkipDuplexBackface(XLPDEV* pdev, int force);
// At the job's end, after its last page: a two-sided job that ends on a front alone gets its
// empty back as a blank side where the printer must be sent it, and wherever the driver writes
// the stored pages again as collated copies, so that each copy starts on a sheet of its own.
int XLEndLastDuplexSheet(XLPDEV* pdev);
// Before the sheet the settings name (1 the job's first): an empty sheet side from the
// interposer's insert tray, each number once.
int XLInsertInterposerSheets(XLPDEV* pdev);
int XLBeginPhysicalPage(XLPDEV* pdev);
int XLSetLogicalPageTransform(XLPDEV* pdev);
int XLEndLogicalPage(XLPDEV* pdev);
int XLEndPhysicalPage(XLPDEV* pdev);
int XLReleaseJobResources(XLPDEV* pdev);
int XLFlushImages(XLPDEV* pdev, int keep);
// At the end of a direct-fax job: deletes the file that parameter 375 names when it is a
// document settings file the driver itself made and recorded (document_file.h); any other
// name is left alone. 0, or -1 when the driver's own file could not be deleted.
int XLDeleteFaxFile(XLPDEV* pdev);
int XLRemoveAllDownloadedFonts(XLPDEV* pdev);
// Frees the downloaded-font list without writing (the printer forgot the fonts with the job).
void XLDiscardDownloadedFonts(XLPDEV* pdev);

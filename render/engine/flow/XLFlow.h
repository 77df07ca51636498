#pragma once
// The document and page flow of a renderer context.
//
// Nothing is written when a page is announced: DrvStartPage only resets per-page state. The
// session and the page are opened at the first drawing call that reaches the page, or at the
// end of the page when nothing was drawn on it (the job layer then writes an empty page, unless
// parameter 1334 skips blank pages). A document without any page writes nothing. An abort sets
// the aborted flag, after which every step answers -1 until the next StartDoc; a failed page
// start sets state bit 0x8, after which DrvStartPage refuses every page of the context.
//
// The functions answer 0 (or TRUE) on success and a negative code (or FALSE) on failure.

#include "platform/ddi.h"
#include "platform/types.h"

struct XLPDEV;

// Refills the document settings for a new document and creates the job's stream; 0 or -1.
int XLInitDocSettings(XLPDEV* pdev, HANDLE printer);
// Opens the document: the page-state record, the spool cache, the job-information collector,
// the page store bound to the job's printer; 0 or a negative code.
int XLDrvStartDoc(XLPDEV* pdev, const WCHAR* documentName, DWORD reserved);
// Opens the session (the job is aborted on failure).
int XLStartJob(XLPDEV* pdev);
// Opens the logical page (and the session and the sheet when needed).
int XLStartPage(XLPDEV* pdev);
// Called by every drawing operation: 0 when output may proceed, -1 otherwise.
int XLEnsurePageStarted(XLPDEV* pdev);
// The DDI entry points.
BOOL XLDrvStartPage(SURFOBJ* surface);
BOOL XLDrvSendPage(SURFOBJ* surface);
// Finishes the job; 0, or -1 when the job cannot be closed.
int XLDrvEndDoc(XLPDEV* pdev);
// Aborts the job; 0, or -1 when there is nothing to abort.
int XLAbortJob(XLPDEV* pdev);
// Closes and frees the job's stream and releases the job's resources; 0.
int XLFreeJobStream(XLPDEV* pdev);
int XLIsStampActive(XLPDEV* pdev);
int XLGetStampMode(XLPDEV* pdev);

// The renderer context of a surface: the surface's PDEV is the core's device object, whose
// plug-in PDEV holds the context; null when any link is missing or the context is not valid.
XLPDEV* XLContextFromSurface(SURFOBJ* surface);

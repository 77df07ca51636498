#pragma once
// The shell's hooks around the renderer context, as plain functions that the host (playing the
// core driver and the graphics engine) and the tests call in the core's order: EnablePDEV,
// StartDoc, StartPage and SendPage per page, EndDoc, DisablePDEV, and ResetPDEV when the
// DEVMODE changes. Each traces its DDI name and result.

#include "platform/ddi.h"
#include "platform/printoem_uni.h"
#include "platform/types.h"

struct XLPDEV;
class COemPDEVUni;


// After the plug-in PDEV's settings model is set up: XLDrvEnablePDEV between the traces; the
// context (null on failure) is kept in the plug-in PDEV.
XLPDEV* OEMEnablePDEV(COemPDEVUni* pdev, DEVMODEW* devmode, ULONG patternCount, HSURF* patterns, ULONG gdiSize,
                      GDIINFO* gdiInfo, ULONG devSize, DEVINFO* devInfo, HANDLE engine, const WCHAR* printerName);
// With a valid context: frees the job's stream (unless a newer context took it), deletes the
// default palette, frees the context's data; always drops the resource library's reference.
void OEMDisablePDEV(COemPDEVUni* pdev);
// Moves the job of the old context to the new one; then the new context's overrides are the
// template's, not captured (the next page start captures).
BOOL OEMResetPDEV(COemPDEVUni* oldPdev, COemPDEVUni* newPdev);
// The surface-size adjustment: printable size and paper size in pixels.
BOOL OEMGetPDEVAdjustment(COemPDEVUni* pdev, HANDLE engine, LONG* printableWidth, LONG* printableHeight,
                          LONG* paperSize);
// The document hooks keep the plug-in PDEV's job state. StartDoc resolves the job's settings
// through the model; with a job id it makes the document information, reads the created-job
// flag ("DocEventCreateJobType" = 1) and moves the job state on: an announced job to 2, any
// other to 3, which, unless the UI plug-in made the job itself, reads the job's render data
// from its job-information file (escape/CEscapeStreamData.h) when the UI plug-in left one. For a job the UI plug-in made
// itself StartPage and SendPage answer TRUE without the renderer and EndDoc aborts the
// renderer's job. EndDoc answers FALSE when the end, the abort or the stream failed, and
// always frees the document information.
BOOL OEMStartDoc(SURFOBJ* surface, const WCHAR* documentName, DWORD jobId);
BOOL OEMStartPage(SURFOBJ* surface);
BOOL OEMSendPage(SURFOBJ* surface);
BOOL OEMEndDoc(SURFOBJ* surface, ULONG flags);
// The escape hook: the UI plug-in's tag escapes (escape/CEscapeBase.h) first; when they answer 0
// the code goes to the renderer's XLDrvEscape, between the traces "DrvEscape" and
// "DrvEscape RetValue = %ld".
LONG OEMEscape(SURFOBJ* surface, ULONG code, ULONG inputSize, void* input, ULONG outputSize, void* output);

/*
 * Connects the driver's entry points to the renderer by finding the renderer context, calling the
 * matching engine routine and keeping the context's state flags in step. Enabling creates the
 * context and stores it in the shell's PDEV; document calls find it again through the surface, and
 * disabling frees it. Between these, the start of a document prepares settings and flags that its
 * end relies on to decide how the job is closed.
 */
#include "render/shell/oem_hooks.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/escape/XLEscape.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/COemPDEVUni.h"
#include "render/shell/job_layer.h"

#include "platform/errors.h"

XLPDEV* OEMEnablePDEV(COemPDEVUni* pdev, DEVMODEW* devmode, ULONG patternCount, HSURF* patterns, ULONG gdiSize,
                      GDIINFO* gdiInfo, ULONG devSize, DEVINFO* devInfo, HANDLE engine, const WCHAR* printerName)
{
    if (!pdev) return nullptr;
    // The trace settings come from the driver's configuration file: read them before the first
    // trace line, which would otherwise settle them as off.
    XLFindDriverCfgFile(pdev->m_hPrinter);
    (void)XLTraceIn("DrvEnablePDEV");
    XLPDEV* context = XLDrvEnablePDEV(devmode, nullptr, patternCount, patterns, gdiSize, gdiInfo, devSize, devInfo,
                                      engine, printerName, pdev->m_hPrinter, pdev);
    // Stored even when creation failed, so the PDEV then holds null and no older pointer.
    pdev->m_pXLPDEV = context;
    (void)XLTraceOut("DrvEnablePDEV RetValue = 0x%08X", context ? 1u : 0u);
    return context;
}

void OEMDisablePDEV(COemPDEVUni* pdev)
{
    if (!pdev) return;
    XLPDEV* context = pdev->m_pXLPDEV;
    if (XLIsValidPDEV(context)) {
        if (!(context->stateFlags & kXLStateReplaced)) (void)XLFreeJobStream(context);
        // The palette handle lives in the context, so it has to be deleted before XLFreePDEVData;
        // the context is not touched after that call.
        if (context->defaultPalette) EngDeletePalette(context->defaultPalette);
        context->defaultPalette = nullptr;
        XLFreePDEVData(context);
    }
    // Cleared even when the context was not valid, so a later call on this PDEV cannot pick up the
    // old pointer.
    pdev->m_pXLPDEV = nullptr;
    XLReleaseResourceModule();
}

BOOL OEMResetPDEV(COemPDEVUni* oldPdev, COemPDEVUni* newPdev)
{
    if (!oldPdev || !newPdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const BOOL result = XLDrvResetPDEV(oldPdev->m_pXLPDEV, newPdev->m_pXLPDEV);
    // Depends on the new context alone and not on the result, so the overrides are set up even
    // when the reset reports failure.
    if (XLIsValidPDEV(newPdev->m_pXLPDEV)) XLInitParamOverrides(newPdev->m_pXLPDEV, false);
    return result;
}

BOOL OEMGetPDEVAdjustment(COemPDEVUni* pdev, HANDLE engine, LONG* printableWidth, LONG* printableHeight,
                          LONG* paperSize)
{
    if (!pdev) return FALSE;
    return XLGetSurfaceSize(engine, pdev->m_hPrinter, pdev, printableWidth, printableHeight, paperSize) ? TRUE : FALSE;
}

BOOL OEMStartDoc(SURFOBJ* surface, const WCHAR* documentName, DWORD jobId)
{
    (void)XLTraceIn("DrvStartDoc");
    XLPDEV* context = XLContextFromSurface(surface);
    if (!context) {
        SetLastError(ERROR_INVALID_PARAMETER);
        (void)XLTraceOut("DrvStartDoc RetValue = %d", FALSE);
        return FALSE;
    }
    XLTraceDevmode(kXLTraceAtDocument, "<INPUT  DEVMODE>", context);
    context->stateFlags |= kXLStateDocumentStarted;
    // A job number of 0 carries no information and leaves the number already in the context.
    if (jobId) context->jobId = jobId;
    bool ok = true;
    // A context that comes from a reset continues a running job, so initialising the settings and
    // starting the document again is skipped and ok stays true.
    if (!(context->stateFlags & kXLStateFromReset)) {
        ok = XLInitDocSettings(context, context->printer) == 0;
        // The document is started only when the settings could be initialised.
        ok = ok && XLDrvStartDoc(context, documentName, 0) == 0;
    }
    XLInitParamOverrides(context, true);
    // A context that continues a job keeps the mark that its job's end is still to be written:
    // clearing it would leave the job without its end.
    const bool continued = (context->stateFlags & kXLStateFromReset) != 0;
    // A new document clears both marks, a continued one just the page mark. OEMEndDoc tests
    // kXLStateNoSession to decide whether to call XLDrvEndDoc.
    context->stateFlags &= ~(continued ? kXLStateInPage : (kXLStateNoSession | kXLStateInPage));
    // Set after the flags are cleared, so the failure stays visible in the context after this call
    // has returned FALSE.
    if (!ok) context->stateFlags |= kXLStatePageFailed;
    (void)XLTraceOut("DrvStartDoc RetValue = %d", ok ? TRUE : FALSE);
    return ok ? TRUE : FALSE;
}

BOOL OEMStartPage(SURFOBJ* surface)
{
    return XLDrvStartPage(surface);
}

BOOL OEMSendPage(SURFOBJ* surface)
{
    return XLDrvSendPage(surface);
}

// Once the context is found the answer is TRUE, because the results of the closing steps are
// dropped. Fonts are removed first and the job stream is freed last, after the abort or the normal
// end has had its use of it.
BOOL OEMEndDoc(SURFOBJ* surface, ULONG flags)
{
    (void)XLTraceIn("DrvEndDoc");
    XLPDEV* context = XLContextFromSurface(surface);
    if (!context) {
        SetLastError(ERROR_INVALID_PARAMETER);
        (void)XLTraceOut("DrvEndDoc RetValue = %d", FALSE);
        return FALSE;
    }
    (void)XLRemoveAllDownloadedFonts(context);
    // An abort takes precedence: the normal end is not written then, even if the context is marked
    // as still needing one.
    if (flags & ED_ABORTDOC) (void)XLAbortJob(context);
    else if (context->stateFlags & kXLStateNoSession) (void)XLDrvEndDoc(context);
    (void)XLFreeJobStream(context);
    // Cleared last, since the choice above reads kXLStateNoSession; the next document then starts
    // without these marks.
    context->stateFlags &= ~(kXLStateDocumentStarted | kXLStateOverridesCaptured | kXLStateNoSession);
    (void)XLTraceOut("DrvEndDoc RetValue = %d", TRUE);
    return TRUE;
}

LONG OEMEscape(SURFOBJ* surface, ULONG code, ULONG inputSize, void* input, ULONG outputSize, void* output)
{
    (void)XLTraceIn("DrvEscape");
    const LONG result = XLDrvEscape(surface, code, inputSize, input, outputSize, output);
    (void)XLTraceOut("DrvEscape RetValue = %ld", static_cast<long>(result));
    return result;
}

#include "render/shell/hooks/oem_hooks.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/escape/XLEscape.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/escape/CEscapeBase.h"
#include "render/shell/escape/CEscapeStreamData.h"
#include "render/shell/job/stream/job_layer.h"
#include "render/shell/plugin/DocumentInfo.h"
#include "render/shell/plugin/shell_trace.h"

#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

#include <memory>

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
        if (context->defaultPalette) EngDeletePalette(context->defaultPalette);
        context->defaultPalette = nullptr;
        XLFreePDEVData(context);
    }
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
    if (XLIsValidPDEV(newPdev->m_pXLPDEV)) XLInitParamOverrides(newPdev->m_pXLPDEV, false);
    return result;
}

BOOL OEMGetPDEVAdjustment(COemPDEVUni* pdev, HANDLE engine, LONG* printableWidth, LONG* printableHeight,
                          LONG* paperSize)
{
    if (!pdev) return FALSE;
    return XLGetSurfaceSize(engine, pdev->m_hPrinter, pdev, printableWidth, printableHeight, paperSize) ? TRUE : FALSE;
}

namespace {

COemPDEVUni* PluginOfSurface(SURFOBJ* surface)
{
    auto* device = surface ? static_cast<DEVOBJ*>(surface->dhpdev) : nullptr;
    return device ? static_cast<COemPDEVUni*>(device->pdevOEM) : nullptr;
}

const DEVMODEW* PublicDevmodeOf(SURFOBJ* surface)
{
    auto* device = surface ? static_cast<DEVOBJ*>(surface->dhpdev) : nullptr;
    return device ? device->pPublicDM : nullptr;
}

// Job id item of the job-information record.
constexpr UINT kJobIdItem = 1;

// StartDoc's steps on the plug-in PDEV before the renderer's.
void StartDocument(COemPDEVUni* pdev, SURFOBJ* surface, DWORD jobId)
{
    Zqpf::CDeviceModelMgr* model = pdev->m_pDeviceModel;
    TraceSettings(kTraceStartDoc, "<UNI::OEMStartDoc> in", PublicDevmodeOf(surface), model);
    // The job's settings as the printer resolves them for printing (the renderer's overrides are
    // refilled from them once its document has started).
    if (model) (void)model->PrepareRenderSettings();
    if (!jobId) return;
    auto info = std::make_unique<DocumentInfoUni>();
    INT created = 0;
    if (model && SUCCEEDED(model->GetOptionInt("DocEventCreateJobType", created)) && created == 1)
        pdev->m_createdJob = 1;
    (void)info->m_jobInfo.SetItemData(kJobIdItem, &jobId, sizeof jobId);
    pdev->SetDocumentInfo(std::move(info));
    if (pdev->m_jobState == kJobStateAnnounced) {
        pdev->m_jobState = kJobStateStartedAnnounced;
        return;
    }
    // A job the UI plug-in did not announce to this renderer: it may have left the job's render
    // data in the job's job-information file.
    pdev->m_jobState = kJobStateStartedAlone;
    if (pdev->m_createdJob != 1) (void)CEscapeStreamData().ReadJobData(pdev, jobId, surface);
}

} // namespace

BOOL OEMStartDoc(SURFOBJ* surface, const WCHAR* documentName, DWORD jobId)
{
    COemPDEVUni* pdev = PluginOfSurface(surface);
    if (pdev) StartDocument(pdev, surface, jobId);
    (void)XLTraceIn("DrvStartDoc");
    XLPDEV* context = XLContextFromSurface(surface);
    if (!context) {
        SetLastError(ERROR_INVALID_PARAMETER);
        (void)XLTraceOut("DrvStartDoc RetValue = %d", FALSE);
        return FALSE;
    }
    XLTraceDevmode(kXLTraceAtDocument, "<INPUT  DEVMODE>", context);
    context->stateFlags |= kXLStateDocumentStarted;
    if (jobId) context->jobId = jobId;
    bool ok = true;
    if (!(context->stateFlags & kXLStateFromReset)) {
        ok = XLInitDocSettings(context, context->printer) == 0;
        ok = ok && XLDrvStartDoc(context, documentName, 0) == 0;
    }
    XLInitParamOverrides(context, true);
    // A context that continues a job keeps the mark that its job's end is still to be written:
    // clearing it would leave the job without its end.
    const bool continued = (context->stateFlags & kXLStateFromReset) != 0;
    context->stateFlags &= ~(continued ? kXLStateInPage : (kXLStateNoSession | kXLStateInPage));
    if (!ok) context->stateFlags |= kXLStatePageFailed;
    (void)XLTraceOut("DrvStartDoc RetValue = %d", ok ? TRUE : FALSE);
    if (pdev) TraceSettings(kTraceStartDoc, "<UNI::OEMStartDoc> out", PublicDevmodeOf(surface), pdev->m_pDeviceModel);
    return ok ? TRUE : FALSE;
}

BOOL OEMStartPage(SURFOBJ* surface)
{
    COemPDEVUni* pdev = PluginOfSurface(surface);
    if (pdev) TraceSettings(kTraceStartPage, "<UNI::OEMStartPage>\tin", PublicDevmodeOf(surface), pdev->m_pDeviceModel);
    // A job the UI plug-in made itself only carries its data: its pages are not printed.
    if (pdev && pdev->m_createdJob == 1) return TRUE;
    if (pdev && pdev->GetDocumentInfo()) pdev->GetDocumentInfo()->m_pageStarted = true;
    return XLDrvStartPage(surface);
}

BOOL OEMSendPage(SURFOBJ* surface)
{
    COemPDEVUni* pdev = PluginOfSurface(surface);
    if (pdev && pdev->m_createdJob == 1) return TRUE;
    return XLDrvSendPage(surface);
}

BOOL OEMEndDoc(SURFOBJ* surface, ULONG flags)
{
    COemPDEVUni* pdev = PluginOfSurface(surface);
    if (pdev && pdev->m_createdJob == 1) flags |= ED_ABORTDOC;
    (void)XLTraceIn("DrvEndDoc");
    XLPDEV* context = XLContextFromSurface(surface);
    if (!context) {
        SetLastError(ERROR_INVALID_PARAMETER);
        (void)XLTraceOut("DrvEndDoc RetValue = %d", FALSE);
        return FALSE;
    }
    (void)XLRemoveAllDownloadedFonts(context);
    // A job whose end or abort failed, or whose stream could not be written, is no printed job:
    // the answer says so, so that the spooler's job is not taken for a printed one.
    bool ok = true;
    if (flags == ED_ABORTDOC) {
        // A job that is already aborted, or was never started, has nothing left to abort.
        const bool running = !(context->jobFlags & kXLJobAborted) && (context->jobFlags & kXLJobDocument);
        ok = !running || XLAbortJob(context) == 0;
    } else if (context->stateFlags & kXLStateNoSession) ok = XLDrvEndDoc(context) == 0;
    ok = XLFreeJobStream(context) == 0 && ok;
    context->stateFlags &= ~(kXLStateDocumentStarted | kXLStateOverridesCaptured | kXLStateNoSession);
    (void)XLTraceOut("DrvEndDoc RetValue = %d", ok ? TRUE : FALSE);
    if (pdev) pdev->SetDocumentInfo(nullptr);
    return ok ? TRUE : FALSE;
}

LONG OEMEscape(SURFOBJ* surface, ULONG code, ULONG inputSize, void* input, ULONG outputSize, void* output)
{
    // The UI plug-in's tag escapes come first; an escape that is none of theirs (0) goes to the
    // renderer's numbered escapes.
    if (const LONG tagged = CEscapeBase().Dispatch(surface, code, inputSize, input, outputSize, output)) return tagged;
    (void)XLTraceIn("DrvEscape");
    const LONG result = XLDrvEscape(surface, code, inputSize, input, outputSize, output);
    (void)XLTraceOut("DrvEscape RetValue = %ld", static_cast<long>(result));
    return result;
}

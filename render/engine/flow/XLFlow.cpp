#include "render/engine/flow/XLFlow.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/files/XLTempFile.h"
#include "render/engine/text/XLFontSubst.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/device_keys.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/printer/XLPrinterInfo.h"
#include "render/engine/probes/locks.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/stream/XLStream.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/job/stream/XLJobInfo.h"
#include "render/shell/job/stream/job_layer.h"
#include "render/shell/job/stream/fax_sets.h"
#include "render/shell/job/pages/form_overlay.h"
#include "render/shell/job/stream/marking_run.h"
#include "render/shell/job/pages/page_store.h"
#include "render/shell/job/pages/sheets.h"
#include "render/shell/job/stream/temp_file_registry.h"

#include "platform/errors.h"
#include "platform/heap.h"

#include <cstring>
#include <string>

namespace {

bool Has(const XLPDEV* pdev, DWORD flags)
{
    return (pdev->jobFlags & flags) == flags;
}

bool Aborted(const XLPDEV* pdev)
{
    return (pdev->jobFlags & kXLJobAborted) != 0;
}

bool Replaying(const XLPDEV* pdev)
{
    return (pdev->jobLayerFlags & kXLLayerReplay) == kXLLayerReplay;
}

} // namespace

XLPDEV* XLContextFromSurface(SURFOBJ* surface)
{
    if (!surface || !surface->dhpdev) return nullptr;
    auto* device = static_cast<DEVOBJ*>(surface->dhpdev);
    auto* shell = static_cast<COemPDEVUni*>(device->pdevOEM);
    if (!shell || !XLIsValidPDEV(shell->m_pXLPDEV)) return nullptr;
    return shell->m_pXLPDEV;
}

int XLInitDocSettings(XLPDEV* pdev, HANDLE printer)
{
    if (!pdev) return -1;
    pdev->docSettings = XLDocSettings{};
    pdev->layoutSettings = XLLayoutSettings{};
    XLDocSettings& s = pdev->docSettings;
    std::memset(s.printerName, 0, sizeof s.printerName);
    if (CXLBufferPtr<PRINTER_INFO_5W> info{XLGetPrinterInfo5(pdev->printer)}; info && info->pPrinterName)
        for (size_t i = 0; info->pPrinterName[i] && i < 63; ++i) s.printerName[i] = info->pPrinterName[i];
    const DWORD version = XLGetProtocolVersion(pdev, &pdev->session, pdev->workBuffer);
    if (XLReadJobSettings(&s, pdev, version, pdev->pluginPdev, nullptr) != 0) return -1;
    if (pdev->layoutChangePending) pdev->docSettings.flags |= kXLDocLayoutFlag;
    pdev->layoutCells = 1;
    pdev->layoutCellsUsed = 0;
    pdev->jobFlags = 0;
    pdev->jobLayerFlags = 0;
    pdev->pagesWritten = pdev->sheetsWritten = 0;
    pdev->sheetSidesDone = 0;
    pdev->jobPrinter = printer;
    if (pdev->stream) {
        XLStreamFree(pdev->stream);
        pdev->stream = nullptr;
    }
    pdev->stream = XLStreamCreate(XLGetResourceModule());
    if (!pdev->stream) return -1;
    return XLStreamInit(pdev->stream) == 0 ? 0 : -1;
}

int XLDrvStartDoc(XLPDEV* pdev, const WCHAR* documentName, DWORD)
{
    if (!pdev) return -1;
    pdev->jobFlags &= ~kXLJobAborted;
    // The per-job blocks come from the process's memory: they move with the job on ResetPDEV.
    if (!pdev->pageState) pdev->pageState = static_cast<XLPageState*>(XLAllocZero(sizeof(XLPageState)));
    if (!pdev->pageCounter) pdev->pageCounter = static_cast<DWORD*>(XLAllocZero(sizeof(DWORD)));
    if (!pdev->pageState || !pdev->pageCounter) return -1;
    pdev->pageState->context = pdev;
    pdev->pageState->stream = pdev->stream;
    pdev->pageState->sub[0] = 1;
    if (!pdev->spoolCache) {
        const DWORD mode = static_cast<DWORD>(XLGetEffectiveParam(pdev, 330, kXLTypeUShort, 2));
        if (XLCreateSpoolCache(&pdev->spoolCache, pdev, &pdev->imageQueue, mode == kXLParamUnavailable ? 0 : mode,
                               XLGetResourceModule()) != 0)
            return -1;
    }
    WCHAR* root = nullptr;
    if (XLGetUserRegistryRoot(pdev, &root) == 0) {
        const CXLLockGuard lock(kXLLockTempFiles);
        std::u16string path(root);
        if (!path.empty() && path.back() == u'\\') path.pop_back();
        XLSetTempFileRegistryPath(path);
    }
    XLFreeBuffer(root);
    (void)XLWriteTraceComment(pdev, nullptr, kXLTraceMark);
    pdev->jobFlags = kXLJobDocument;
    pdev->jobLayerFlags = 0;
    std::memset(pdev->documentName, 0, sizeof pdev->documentName);
    pdev->formOverlay = XLFormOverlayState{};
    pdev->formOverlayRequest = XLFormOverlayRequest{};
    for (size_t i = 0; documentName && documentName[i] && i < kXLDocumentNameChars; ++i)
        pdev->documentName[i] = documentName[i];
    if (XLJobInfoCreateFor(pdev) != 0) return -1;
    if (XLResetPageStore(pdev) != 0) return -1;
    return 0;
}

int XLStartJob(XLPDEV* pdev)
{
    if (!pdev || Aborted(pdev) || !Has(pdev, kXLJobDocument) || Replaying(pdev)) return -1;
    pdev->jobFlags |= kXLJobSession;
    // During a job faces are matched against the Latin aliases only.
    XLUseLatinAliasTable();
    int result = XLPrepareSession(pdev, &pdev->session, pdev->workBuffer);
    pdev->savedSession = pdev->session;
    if (result == 0) {
        result = XLResetPageStateCache(pdev);
        // The pages of a job that leaves as direct-fax sets get each set's job start at the
        // document's end.
        // A form-registration job writes its job start into the form at the document's end.
        if (result == 0 && !pdev->docSettings.deferJobStart && !pdev->docSettings.formJob && !XLWritesJobSets(pdev))
            result = XLWriteJobStart(pdev, 0);
    }
    if (result != 0) {
        (void)XLAbortJob(pdev);
        return result < 0 ? result : -1;
    }
    return 0;
}

int XLStartPage(XLPDEV* pdev)
{
    if (!pdev || Aborted(pdev) || !pdev->pageState || !Has(pdev, kXLJobDocument) || Has(pdev, kXLJobLogicalPage))
        return -1;
    if (!(pdev->stateFlags & kXLStateOverridesCaptured)) XLInitParamOverrides(pdev, true);
    if (!Has(pdev, kXLJobSession)) {
        (void)XLStartJob(pdev);
        if (Aborted(pdev)) return -1;
    }
    int result = XLApplyPendingPageSetup(pdev);
    if (result == 0 && !Has(pdev, kXLJobPhysicalPage)) result = XLBeginPhysicalPage(pdev);
    if (result == 0) {
        if (Has(pdev, kXLJobLogicalPage)) {
            result = -1;
        } else {
            pdev->jobFlags |= kXLJobLogicalPage;
            result = XLWriteTraceComment(pdev, u"StartPage", kXLTraceElapsed);
            const XLDocSettings& s = pdev->docSettings;
            if (result == 0 && s.formOverlay) {
                (void)XLPrepareFormOverlay(pdev);
                if (s.formOverlayAtPageStart) (void)XLSelectFormOverlay(pdev);
            }
            if (result == 0) result = XLSetLogicalPageTransform(pdev);
            if (result == 0) result = XLWriteDeviceAttrSR(pdev, 0, 0);
        }
    }
    if (result != 0) {
        (void)XLAbortJob(pdev);
        return -1;
    }
    return 0;
}

int XLEnsurePageStarted(XLPDEV* pdev)
{
    if (!pdev || Aborted(pdev)) return -1;
    if (!Has(pdev, kXLJobDocument)) {
        pdev->stateFlags |= kXLStatePageFailed;
        return -1;
    }
    pdev->jobFlags |= kXLJobPageContent;
    if (XLIsStampActive(pdev)) return 0;
    if (!Has(pdev, kXLJobLogicalPage)) {
        const int started = XLStartPage(pdev);
        if (started != 0) {
            if (started == -1) pdev->stateFlags |= kXLStatePageFailed;
            return started;
        }
    }
    if (!Has(pdev, kXLJobLogicalPage)) return -1;
    if (!Has(pdev, kXLJobDocument | kXLJobSession | kXLJobPhysicalPage | kXLJobLogicalPage)) {
        pdev->stateFlags |= kXLStatePageFailed;
        return -1;
    }
    return 0;
}

BOOL XLDrvStartPage(SURFOBJ* surface)
{
    (void)XLTraceIn("DrvStartPage");
    XLPDEV* pdev = XLContextFromSurface(surface);
    if (pdev) XLTraceDevmode(kXLTraceAtPage, "<INPUT  DEVMODE>", pdev);
    if (!pdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        (void)XLTraceOut("DrvStartPage RetValue = %d", FALSE);
        return FALSE;
    }
    if (pdev->stateFlags & kXLStatePageFailed) {
        (void)XLTraceOut("DrvStartPage RetValue = %d", FALSE);
        return FALSE;
    }
    if (!(pdev->stateFlags & kXLStateInPage)) {
        if (!Has(pdev, kXLJobDocument | kXLJobSession)) {
            // Without a session no font is on the printer.
            XLDiscardDownloadedFonts(pdev);
            pdev->stateFlags |= kXLStateNoSession;
        }
        if (pdev->clip.block && pdev->heap) HeapFree(pdev->heap, 0, pdev->clip.block);
        pdev->clip = XLClipRecord{3, {0, 0, 0, 0}, nullptr, {0, 0}};
        pdev->stateFlags |= kXLStateInPage;
        pdev->stateFlags &= ~kXLStateFromReset;
    }
    (void)XLTraceOut("DrvStartPage RetValue = %d", TRUE);
    return TRUE;
}

BOOL XLDrvSendPage(SURFOBJ* surface)
{
    (void)XLTraceIn("DrvSendPage");
    XLPDEV* pdev = XLContextFromSurface(surface);
    if (!pdev) {
        SetLastError(ERROR_INVALID_PARAMETER);
        (void)XLTraceOut("DrvSendPage RetValue = %d", FALSE);
        return FALSE;
    }
    BOOL result = TRUE;
    if (!Aborted(pdev) && Has(pdev, kXLJobSession)) result = XLFlushImages(pdev, 1) == 0 ? TRUE : FALSE;
    (void)XLRemoveAllDownloadedFonts(pdev);
    if (Aborted(pdev) || !pdev->pageState) {
        result = FALSE;
    } else {
        const int ended = XLEndLogicalPage(pdev);
        XLEndSinglePageLayout(pdev);
        if (pdev->layoutChangePending) {
            pdev->docSettings.flags |= kXLDocLayoutFlag;
            pdev->layoutChangePending = 0;
        }
        if (ended != 0) {
            (void)XLAbortJob(pdev);
            result = FALSE;
        }
    }
    pdev->stateFlags &= ~kXLStateInPage;
    (void)XLTraceOut("DrvSendPage RetValue = %d", result);
    return result;
}

int XLDrvEndDoc(XLPDEV* pdev)
{
    if (!pdev || Aborted(pdev) || !Has(pdev, kXLJobDocument)) return -1;
    int result = 0;
    if (Has(pdev, kXLJobLogicalPage)) {
        (void)XLWriteTraceComment(pdev, u"EndJob without EndPage", kXLTraceElapsed);
        (void)XLEndLogicalPage(pdev);
        if (Has(pdev, kXLJobLogicalPage)) return -1;
    }
    if (Has(pdev, kXLJobPhysicalPage)) {
        (void)XLWriteTraceComment(pdev, u"EndJob with left Nup", kXLTraceElapsed);
        (void)XLEndPhysicalPage(pdev);
        if (Has(pdev, kXLJobPhysicalPage)) return -1;
    }
    // A two-sided job that ends on a front alone: the printer is sent its empty back where the
    // sheets must pair up (pages in reverse, the driver's collated copies).
    if (XLEndLastDuplexSheet(pdev) != 0) result = -1;
    ++pdev->documentsDone;
    if (pdev->pagesWritten == 0 || !Has(pdev, kXLJobSession)) {
        if (pdev->stream && pdev->stream->mode != kXLStreamClosed) (void)XLStreamClose(pdev->stream);
    } else {
        if (XLWritesJobSets(pdev)) {
            // Each set writes its own job start and end around the stored pages; the job's own
            // output is closed by the first set and bound again for the document's end.
            if (XLEmitJobSets(pdev) != 0) result = -1;
            if (!Aborted(pdev)) {
                if (XLDiscardPageStore(pdev) != 0) result = -1;
                if (pdev->stream && pdev->stream->printer != pdev->jobPrinter &&
                    XLStreamBindPrinter(pdev->stream, pdev->jobPrinter) != 0)
                    result = -1;
            }
        } else if (!(pdev->jobLayerFlags & kXLLayerPageStore)) {
            if (XLWriteJobEnd(pdev) != 0) result = -1;
        } else if (pdev->docSettings.formJob) {
            // A form-registration job: its first page becomes the form.
            if (XLFinishSpooledJob(pdev) != 0) result = -1;
            if (XLDiscardPageStore(pdev) != 0) result = -1;
        } else {
            // The stored pages go out now, each copy of them whole, between the job's start
            // (unless it was written at the session's start) and its end. A job to be marked
            // goes whole into a file for the marking library instead.
            const bool marking = pdev->docSettings.markingActive != 0;
            if (marking && XLBeginMarkingCapture(pdev) != 0) result = -1;
            if (pdev->docSettings.deferJobStart && XLWriteJobStart(pdev, 0) != 0) result = -1;
            // A booklet written at the job's end only, once.
            const bool booklet = pdev->docSettings.booklet && !pdev->docSettings.replayAtJobEnd;
            if (!pdev->docSettings.replayAtJobEnd && !booklet) {
                (void)XLDiscardPageStore(pdev);
                if (pdev->stream) (void)XLStreamClose(pdev->stream);
                (void)XLReleaseJobResources(pdev);
                pdev->jobFlags &= ~(kXLJobDocument | kXLJobSession);
                return -1;
            }
            if ((booklet ? XLEmitBooklet(pdev) : XLEmitDriverCopies(pdev)) != 0) {
                // A stored page that did not come back whole (a write failed, or its records were
                // damaged in the file) leaves a cut job: it is aborted, not ended as printed.
                (void)XLDiscardPageStore(pdev);
                (void)XLAbortJob(pdev);
                pdev->escapeState.applied = 0;
                return -1;
            }
            if (XLWriteJobEnd(pdev) != 0) result = -1;
            if (XLDiscardPageStore(pdev) != 0) result = -1;
            if (marking && XLEndMarkingCapture(pdev) != 0) result = -1;
        }
        if (pdev->directFax && XLDeleteFaxFile(pdev) != 0) result = -1;
        if (pdev->stream && XLStreamClose(pdev->stream) != 0) result = -1;
    }
    (void)XLReleaseJobResources(pdev);
    // The overrides stay for the next document; only their applied mark goes.
    pdev->escapeState.applied = 0;
    pdev->jobFlags &= ~(kXLJobDocument | kXLJobSession);
    return result;
}

int XLAbortJob(XLPDEV* pdev)
{
    if (!pdev || Aborted(pdev) || !Has(pdev, kXLJobDocument)) return -1;
    pdev->jobFlags |= kXLJobAborted;
    if (pdev->stream && pdev->stream->mode != kXLStreamClosed) (void)XLStreamClose(pdev->stream);
    const int released = XLReleaseJobResources(pdev);
    pdev->jobFlags &= ~(kXLJobDocument | kXLJobSession | kXLJobPhysicalPage | kXLJobLogicalPage);
    return released;
}

int XLFreeJobStream(XLPDEV* pdev)
{
    if (!pdev) return 0;
    pdev->jobPrinter = nullptr;
    const bool aborted = Aborted(pdev);
    pdev->jobFlags = aborted ? kXLJobAborted : 0;
    pdev->jobLayerFlags = 0;
    if (pdev->stream) {
        if (pdev->stream->mode != kXLStreamClosed) (void)XLStreamClose(pdev->stream);
        XLStreamFree(pdev->stream);
        pdev->stream = nullptr;
    }
    (void)XLReleaseJobResources(pdev);
    return 0;
}

// During the stamp pass the stamp draws when the document chose a stamp kind; outside it the
// context's own stamp flag says so.
int XLIsStampActive(XLPDEV* pdev)
{
    if (!pdev) return 0;
    if (pdev->stampPass) return pdev->docSettings.stampModeA || pdev->docSettings.stampModeB ? 1 : 0;
    return pdev->stampFlag ? 1 : 0;
}

// The document's stamp mode while the stamp pass draws a stamp; 0 otherwise, so that only the
// stamp pass draws a second time in the stamp's way.
int XLGetStampMode(XLPDEV* pdev)
{
    if (!pdev || !pdev->stampPass || !XLIsStampActive(pdev)) return 0;
    return static_cast<int>(pdev->docSettings.stampMode);
}

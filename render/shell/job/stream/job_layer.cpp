#include "render/shell/job/stream/job_layer.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/color/XLColorConv.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/text/XLFontDownload.h"
#include "render/engine/text/XLText.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/draw/XLSheetMarks.h"
#include "render/engine/escape/XLEscape.h"
#include "render/engine/files/XLTempFile.h"
#include "render/engine/files/files.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/global_memory.h"
#include "render/engine/image/XLDirectJpeg.h"
#include "render/engine/image/XLImage.h"
#include "render/engine/paper/XLPaperGeometry.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/printer/XLPrinterInfo.h"
#include "render/engine/probes/device_probes.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/engine/text_conversions.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/job/stream/XLJobInfo.h"
#include "render/shell/bridges/oem_bridges.h"
#include "render/shell/job/draw/draw_layer.h"
#include "render/shell/job/pages/page_layout.h"
#include "render/shell/job/pages/page_store.h"
#include "render/shell/job/stream/fax_sets.h"
#include "render/shell/job/pages/form_overlay.h"
#include "render/shell/job/stream/marking_run.h"
#include "render/shell/job/pages/session_paper.h"
#include "render/shell/job/pages/sheets.h"
#include "render/shell/job/image/image_blit.h"
#include "render/shell/job/image/transparent_blit.h"
#include "render/shell/plugin/DocumentInfo.h"

#include "framework/foundation/job_monitor.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/settings/document_file.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/sync.h"
#include "platform/version.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr DWORD kVersionLow = 0x2000000;
constexpr DWORD kVersionHigh = 0x2010000;
// PCL XL attribute identifiers of the session.
constexpr WORD kAttrUnitsPerMeasure = 0x89;
constexpr WORD kAttrMeasure = 0x86;
constexpr WORD kAttrErrorReport = 0x8F;
constexpr WORD kAttrSourceType = 0x88;
constexpr WORD kAttrDataOrg = 0x82;

int Text(XLPDEV* pdev, const std::string& text)
{
    return XLPutBytes(pdev, static_cast<DWORD>(text.size()), text.data());
}

std::string Ansi(const WCHAR* text, size_t limit)
{
    if (!text) return {};
    CXLBufferPtr<char> ansi(XLWideToAnsiDup(0, text));
    if (!ansi) return {};
    std::string out(ansi.get());
    if (out.size() > limit) out.resize(limit);
    return out;
}

} // namespace

DWORD XLGetProtocolVersion(XLPDEV* pdev, const XLSessionState* session, const BYTE* workBuffer)
{
    if (!pdev || !session || !workBuffer) return kVersionLow;
    return std::clamp<DWORD>(static_cast<DWORD>(XLGetParam(pdev, 8205, kXLTypeULong)), kVersionLow, kVersionHigh);
}

int XLCreateSpoolCache(XLSpoolCache** cache, XLPDEV* pdev, XLImageQueue** queue, DWORD mode, HMODULE module)
{
    if (cache) *cache = nullptr;
    if (queue) *queue = nullptr;
    if (!cache || !pdev || !queue) return -1;
    auto* made = static_cast<XLSpoolCache*>(XLAllocZero(sizeof(XLSpoolCache)));
    auto* head = static_cast<XLImageQueue*>(XLAllocZero(sizeof(XLImageQueue)));
    const int result = !made || !head ? -2 : XLTempFileReset(&made->file, false, module) != 0 ? -1 : 0;
    if (result != 0) {
        XLFreeBuffer(made);
        XLFreeBuffer(head);
        return result;
    }
    made->compressionMode = XLSpoolCompressionMode(mode);
    *cache = made;
    *queue = head;
    return 0;
}

int XLResetPageStore(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream) return -1;
    if (XLStreamInit(pdev->stream) != 0) return -1;
    // Every document start removes what jobs that died left in the temp-file registry.
    if (XLTempFileReset(&pdev->stream->pageStore, true, pdev->stream->resourceModule) != 0) return -1;
    return XLStreamBindPrinter(pdev->stream, pdev->jobPrinter);
}

int XLResetPageStateCache(XLPDEV* pdev)
{
    return XLResetGraphicsState(pdev);
}

int XLFormatUEL(char* buffer)
{
    if (!buffer) return -1;
    std::memcpy(buffer, "\x1B%-12345X", 10);
    return 9;
}

int XLCopyAnsi(const char* text, char* buffer, DWORD size)
{
    if (!text || !buffer) return -310;
    const size_t length = std::strlen(text);
    if (length + 1 > size) return -310;
    std::memcpy(buffer, text, length + 1);
    return static_cast<int>(length);
}

int XLWideToAnsiCopy(const WCHAR* text, char* buffer, DWORD size)
{
    if (!text) return -340;
    CXLBufferPtr<char> ansi(XLWideToAnsiDup(0, text));
    if (!ansi) return -340;
    const int copied = XLCopyAnsi(ansi.get(), buffer, size);
    if (copied == -310) return -310;
    return copied < 0 ? -320 : copied;
}

WORD XLBookletSheetCount(const XLDocSettings& settings, WORD storedPages)
{
    // Without stored pages there is no booklet to count: n would wrap to 65535 and tell the
    // device -32768 sheets.
    if (settings.deviceBookletFinishing != 1 || storedPages == 0) return 0;
    const WORD n = static_cast<WORD>(storedPages - 1);
    const int count = settings.bookletCover ? ((n + 6) / 4) * 2 - 1 : ((n + 4) / 4) * 2;
    return static_cast<WORD>(count);
}

namespace {

// The job-information lines in pieces of whole lines, then the end of the job.
int WriteTrailer(XLPDEV* pdev)
{
    char uel[10];
    if (XLFormatUEL(uel) != 9 || XLPutBytes(pdev, 9, uel) != 0) return -1;
    if (XLJobInfo* info = pdev->jobInfo; info && pdev->docSettings.jobInfoTrailer) {
        CXLBufferPtr<char> piece(static_cast<char*>(XLAllocZero(kXLJobInfoPieceSize)));
        if (!piece) return -1;
        BOOL more = FALSE;
        do {
            const DWORD bytes = XLJobInfoFormatComment(info, piece.get(), kXLJobInfoPieceSize, &more);
            if (bytes > 0 && XLPutBytes(pdev, bytes, piece.get()) != 0) return -1;
        } while (more);
    }
    return Text(pdev, "@PJL EOJ\n");
}

} // namespace

int XLWriteJcl(XLPDEV* pdev, int which)
{
    if (!pdev) return -1;
    if (which == 0) return WriteTrailer(pdev);
    const WORD stored = pdev->stream ? pdev->stream->storedPages : 0;
    const INT sheets = static_cast<SHORT>(XLBookletSheetCount(pdev->docSettings, stored));
    BYTE* bytes = nullptr;
    DWORD length = 0;
    // The header carries the job's passwords and PINs where the device takes them: it goes to
    // the stream only, never to the trace.
    DocumentInfoUni* document = pdev->pluginPdev ? pdev->pluginPdev->GetDocumentInfo() : nullptr;
    if (!OemMakeJclHeader(pdev->pluginPdev, &bytes, &length, 1, &sheets, document ? &document->m_jobInfo : nullptr,
                          document && document->m_jobInfoReceived))
        return -1;
    const int written = XLPutBytes(pdev, length, bytes);
    std::free(bytes);
    if (written != 0) return -1;
    // The prepared page of the document information (a fax cover page): its byte count, then
    // its bytes from the block's eighth byte, whose sixth is the page's paper code. A count that
    // the block does not hold keeps no page.
    if (document && document->SessionData().size() > 8) {
        const std::vector<BYTE>& block = document->SessionData();
        UINT32 count = 0;
        std::memcpy(&count, block.data(), sizeof(count));
        if (count > 0 && count <= block.size() - 8) {
            pdev->pendingSessionData = block.data() + 8;
            pdev->pendingSessionLength = count;
            pdev->pendingSessionPaper = count > 5 ? block[8 + 5] : -1;
        }
    }
    if (pdev->pendingSessionData && pdev->pendingSessionLength > 0)
        (void)XLJobInfoAddDataBlockPage(pdev, pdev->pendingSessionPaper);
    return 0;
}

int XLWriteStreamHeader(XLPDEV* pdev)
{
    const DWORD v = std::clamp<DWORD>(static_cast<DWORD>(XLGetEffectiveParam(pdev, 8205, kXLTypeULong, 4)),
                                      kVersionLow, kVersionHigh);
    char first[64];
    std::snprintf(first, sizeof first, ") HP-PCL XL;2;1;ZQQMV2-%u.%u.%u,", (v >> 16) & 0xFF, (v >> 8) & 0xFF, v & 0xFF);
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof os;
    DWORD major = 5, minor = 0;
    if (GetVersionExW(&os)) {
        major = os.dwMajorVersion;
        minor = os.dwMinorVersion;
    }
    char second[64];
    std::snprintf(second, sizeof second, "%s%x.%x,%s%d.%d.%d.%d%c", "WINNT-", major, minor, "QMV2DRV-", 6, 9, 0, 4,
                  '\n');
    return Text(pdev, std::string(first) + second);
}

int XLBeginSession(XLPDEV* pdev)
{
    int result = 0;
    const WORD x = static_cast<WORD>(XLGetParam(pdev, 20, kXLTypeShort));
    const WORD y = static_cast<WORD>(XLGetParam(pdev, 21, kXLTypeShort));
    if (XLPutUInt16XY(pdev, x, y) != 0 || XLPutAttrId(pdev, kAttrUnitsPerMeasure) != 0 || XLPutUByte(pdev, 0) != 0 ||
        XLPutAttrId(pdev, kAttrMeasure) != 0 ||
        XLPutUByte(pdev, XLGetParam(pdev, 1336, kXLTypeFlag) ? 3 : 0) != 0 ||
        XLPutAttrId(pdev, kAttrErrorReport) != 0 || XLPutByte(pdev, kXLOpBeginSession) != 0)
        result = -1;
    if (XLPutUByte(pdev, 0) != 0 || XLPutAttrId(pdev, kAttrSourceType) != 0 || XLPutUByte(pdev, 1) != 0 ||
        XLPutAttrId(pdev, kAttrDataOrg) != 0 || XLPutByte(pdev, kXLOpOpenDataSource) != 0)
        return -1;
    if (pdev->pendingSessionData && pdev->pendingSessionLength > 0 &&
        XLPutBytes(pdev, pdev->pendingSessionLength, pdev->pendingSessionData) != 0)
        result = -1;
    pdev->pendingSessionData = nullptr;
    pdev->pendingSessionLength = 0;
    return result;
}

int XLWriteTraceComment(XLPDEV* pdev, const WCHAR* text, DWORD mode)
{
    if (!pdev) return -1;
    if (mode & kXLTraceMark) pdev->traceMark = GetTickCount();
    if (!text) return 0;
    std::string when, names, elapsed;
    if (mode & kXLTraceStamp) {
        SYSTEMTIME t{};
        GetLocalTime(&t);
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "[%04d,%02d/%02d,%02d:%02d:%02d]", t.wYear, t.wMonth, t.wDay, t.wHour,
                      t.wMinute, t.wSecond);
        when = buffer;
        std::string port;
        if (CXLBufferPtr<PRINTER_INFO_5W> info{XLGetPrinterInfo5(pdev->printer)}; info && info->pPortName)
            port = Ansi(info->pPortName, 260);
        names = "[" + Ansi(pdev->docSettings.printerName, 64) + "][" + port + "]";
    }
    if (mode & kXLTraceElapsed) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "[%ldms]", static_cast<long>(GetTickCount() - pdev->traceMark));
        elapsed = buffer;
    }
    const std::string comment = "\"" + when + names + elapsed + Ansi(text, 261) + "\"";
    return XLComment(pdev, comment.c_str());
}

std::u16string XLDriverVersionText(XLPDEV* pdev)
{
    if (!pdev) return {};
    CXLBufferPtr<WCHAR> path(XLFindDddFile(pdev->printer));
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof os;
    if (!path || !GetVersionExW(&os)) return {};
    std::u16string name(path.get());
    if (const size_t slash = name.rfind(u'\\'); slash != std::u16string::npos) name.erase(0, slash + 1);
    const DWORD keys = pdev->deviceData ? pdev->deviceData->keys.version : 0;
    const DWORD values = pdev->deviceData ? pdev->deviceData->values.version : 0;
    const auto protocol = static_cast<DWORD>(XLGetEffectiveParam(pdev, 8205, kXLTypeULong, 4));
    char numbers[160];
    std::snprintf(numbers, sizeof numbers, ":%lx:%lx][%lx:%lx:%lx:%lx:", static_cast<unsigned long>(keys),
                  static_cast<unsigned long>(values), static_cast<unsigned long>(os.dwMajorVersion),
                  static_cast<unsigned long>(os.dwMinorVersion), static_cast<unsigned long>(os.dwBuildNumber),
                  static_cast<unsigned long>(os.dwPlatformId));
    char last[32];
    std::snprintf(last, sizeof last, "][%lx]", static_cast<unsigned long>(protocol));
    auto widen = [](const char* text) { return std::u16string(text, text + std::strlen(text)); };
    return u"[" + name + widen(numbers) + std::u16string(os.szCSDVersion) + widen(last);
}

int XLWriteDriverInfoComment(XLPDEV* pdev)
{
    int result = XLWriteTraceComment(pdev, u"", kXLTraceStamp);
    // Which device data and system the job was made with; left out when either is unknown.
    if (const std::u16string versions = XLDriverVersionText(pdev); !versions.empty() &&
        XLWriteTraceComment(pdev, versions.c_str(), kXLTraceElapsed) != 0)
        result = -1;
    if (XLWriteTraceComment(pdev, u"[PF06090004][DRV-x64]", kXLTraceElapsed) != 0) result = -1;
    return result;
}

int XLWriteDeviceAttrSR(XLPDEV* pdev, int, int)
{
    if (!pdev) return -1;
    const XLDocSettings& s = pdev->docSettings;
    if (s.deviceAttrSR1 < 0 || s.deviceAttrSR2 < 0) return 0;
    char text[16];
    std::snprintf(text, sizeof text, "ZQSR=%02d", (s.deviceAttrSR2 == 1 ? 4 : 0) + (s.deviceAttrSR1 == 1 ? 1 : 0));
    return XLComment(pdev, text);
}

int XLWriteJobStart(XLPDEV* pdev, WORD)
{
    if (!pdev) return -1;
    const bool form = XLGetParam(pdev, 336, kXLTypeUShort) == 1;
    // A new output: the form overlay's stream is not defined in it yet.
    XLForgetFormOverlayStream(pdev);
    if (!form && XLWriteJcl(pdev, 1) != 0) return -1;
    if (XLWriteStreamHeader(pdev) != 0) return -1;
    if (!form && XLBeginSession(pdev) != 0) return -1;
    if (!form && XLWriteDriverInfoComment(pdev) != 0) return -1;
    if (XLGetParam(pdev, 1358, kXLTypeULong) != 0) return XLComment(pdev, "ZQPT=01");
    return 0;
}

int XLWriteJobEnd(XLPDEV* pdev)
{
    if (!pdev) return -1;
    int result = XLWriteTraceComment(pdev, u"EndJob", kXLTraceElapsed);
    if (!pdev->docSettings.formJob &&
        (XLPutByte(pdev, kXLOpCloseDataSource) != 0 || XLPutByte(pdev, kXLOpEndSession) != 0))
        result = -1;
    XLJobInfoCollect(pdev);
    if (XLGetParam(pdev, 336, kXLTypeUShort) != 1 && XLWriteJcl(pdev, 0) != 0) result = -1;
    return result;
}

int XLApplyPendingPageSetup(XLPDEV* pdev)
{
    if (!pdev) return -1;
    // A set-up change (ResetDC) may only come between pages. The new DEVMODE's paper is the
    // context's own from the reset on: the layout is computed from it at each page, and the
    // physical-page begin tells a sheet on other paper from the last one.
    if (pdev->jobFlags & kXLJobLogicalPage) return -1;
    int result = 0;
    if (pdev->jobFlags & kXLJobResetContinued) {
        // The session's paper records follow the new DEVMODE: the logical paper and the sheet's
        // orientation, and the sheet paper too when it is a paper of the user's own size that
        // the sheet follows ("as the document").
        XLSessionPaper& paper = pdev->sessionPaper;
        if (XLComputeLogicalPaper(pdev, &pdev->docSettings, &paper.logical, &paper.sheetLandscape,
                                  &paper.logicalCustom) != 0)
            result = -1;
        else if (paper.logicalCustom && pdev->docSettings.outputSizeIsInitial)
            result = XLGetPaperGeometry(pdev, &pdev->docSettings, &paper.sheet);
    }
    if (pdev->singlePageLayout && XLBeginSinglePageLayout(pdev) != 0) return -1;
    return result;
}

int XLBeginSinglePageLayout(XLPDEV* pdev)
{
    if (!pdev) return -1;
    // The page takes a sheet of its own: the sheet of pages before it ends here.
    if (pdev->jobFlags & kXLJobPhysicalPage) {
        (void)XLWriteTraceComment(pdev, u"EndJob with left Nup", kXLTraceElapsed);
        (void)XLEndPhysicalPage(pdev);
        if (pdev->jobFlags & kXLJobPhysicalPage) return -1;
    }
    if (!pdev->layoutSaved) {
        pdev->savedLayout = pdev->layoutSettings;
        pdev->layoutSaved = 1;
    }
    XLLayoutSettings& l = pdev->layoutSettings;
    l.duplexDirection = 0;
    l.offsetMode = 0;
    l.zoomOn = 0;
    l.nupOrder = 0;
    l.pagesPerSheet = 1;
    l.nupRotated = 0;
    l.nupColumns = l.nupRows = 1;
    l.landscape = 0;
    l.cellLandscape = 0;
    l.option382 = 0;
    l.option459 = 0;
    l.value460 = l.value461 = 0;
    pdev->docSettings.replayAtJobEnd = 0;
    return 0;
}

void XLEndSinglePageLayout(XLPDEV* pdev)
{
    if (!pdev || !pdev->layoutSaved) return;
    pdev->layoutSettings = pdev->savedLayout;
    pdev->savedLayout = XLLayoutSettings{};
    pdev->layoutSaved = 0;
    pdev->singlePageLayout = 0;
}

int XLMustSendPaperType(XLPDEV* pdev, int kind)
{
    if (!pdev) return 0;
    const XLJobSettings& s = pdev->docSettings;
    if (s.duplexMode != 2) return 0;
    XLLayoutState layout{};
    const bool laid = XLGetLayoutState(pdev, &layout) == 0;
    if (kind == 2) return XLCheckBypassPaperType(pdev, laid ? &layout.paper : nullptr, s.separatorTray) ? 1 : 0;
    if (pdev->sheetSidesDone != 1 || s.booklet ||
        !XLCheckBypassPaperType(pdev, laid ? &layout.paper : nullptr, laid ? layout.sourceKind : 0))
        return 0;
    if (s.reverseOrder) return 1;
    return kind == 1 && s.driverCollate ? 1 : 0;
}

int XLSkipDuplexBackface(XLPDEV* pdev, int force)
{
    if (!pdev || !pdev->stream) return -1;
    const XLJobSettings& s = pdev->docSettings;
    if (s.reverseOrder) force = 1;
    // Only the back of a sheet whose front was just written is left empty.
    if (pdev->sheetSidesDone != 1) return 0;
    int result = 0;
    if (s.replayAtJobEnd) {
        // The empty side is a stored page of its own, so that pages written again in another
        // order keep their sheets.
        if (!(pdev->jobLayerFlags & kXLLayerPageStore)) return -1;
        const WORD page = static_cast<WORD>(pdev->stream->basePage + pdev->stream->storedPages);
        if (XLPageStoreBeginPage(pdev, page, static_cast<DWORD>(pdev->pageColorMode), kXLRecordKeep) != 0) return -1;
    }
    // Where the printer must be told (pages written in reverse, copies the driver collates) the
    // empty side is a blank sheet side; otherwise it is only skipped.
    if (force) result |= XLEmitBlankSheet(pdev, 0xFFFF);
    result |= XLWriteTraceComment(pdev, u"skip backface of duplex", kXLTraceElapsed);
    if (s.replayAtJobEnd) result |= XLPageStoreEndPage(pdev);
    pdev->layoutCellsUsed = 0;
    if (pdev->sheetsWritten < 0xFFFF) ++pdev->sheetsWritten;
    ++pdev->sheetSidesDone;
    return result;
}

int XLEndLastDuplexSheet(XLPDEV* pdev)
{
    if (!pdev) return -1;
    const XLJobSettings& s = pdev->docSettings;
    // The copies follow each other in the stored pages' own sides: without the empty back the
    // next copy's first page would be printed on the back of this copy's last sheet.
    const bool copiesFollow =
        s.duplexMode == 2 && s.driverCollate && s.copies > 1 && s.replayAtJobEnd && !s.booklet && !s.poster;
    if (!copiesFollow && !XLMustSendPaperType(pdev, 1)) return 0;
    return XLSkipDuplexBackface(pdev, 1);
}

int XLInsertInterposerSheets(XLPDEV* pdev)
{
    if (!pdev) return -1;
    XLJobSettings& s = pdev->docSettings;
    // Where the job's sheets are kept for its end, an inserted sheet is kept with them in its
    // place (a stored page of its own, written as it stands), so that it comes out in front of
    // the sheet it names however the stored pages are written. A booklet's or poster's stored
    // pages are all pages of the document: there it goes out as it comes.
    const bool kept = s.replayAtJobEnd && !s.booklet && !s.poster && pdev->stream;
    int result = 0;
    for (WORD& number : s.interposerInsertSheets) {
        if (number == 0 || number != pdev->sheetsBegun + 1) continue;
        number = 0;
        if (kept) {
            if (!(pdev->jobLayerFlags & kXLLayerPageStore) &&
                XLPageStoreStart(pdev, static_cast<WORD>(pdev->pagesWritten), kXLStoreReserve) != 0)
                return -1;
            const WORD page = static_cast<WORD>(pdev->stream->basePage + pdev->stream->storedPages);
            if (XLPageStoreBeginPage(pdev, page, static_cast<DWORD>(pdev->pageColorMode), kXLRecordKeep) != 0)
                return -1;
        }
        // The inserted sheet is a section of its own where the device takes the command; else a
        // two-sided job gives it an empty back where the tray's paper type must be sent.
        if (s.newSectionCommand) result |= XLComment(pdev, "ZQSN=00");
        result |= XLResetStateCache(pdev);
        result |= XLEmitBlankSheet(pdev, s.interposerInsertTray);
        if (s.newSectionCommand) result |= XLComment(pdev, "ZQSN=00");
        else if (XLMustSendPaperType(pdev, 2)) result |= XLEmitBlankSheet(pdev, s.interposerInsertTray);
        if (kept) result |= XLPageStoreEndPage(pdev);
    }
    return result;
}

int XLBeginPhysicalPage(XLPDEV* pdev)
{
    if (!pdev) return -1;
    // Each sheet side's colour is decided afresh.
    pdev->pageColorMode = pdev->docSettings.colorMode;
    pdev->pageColorDecided = 0;
    if (auto* census = static_cast<XLColorList*>(pdev->colorCensus)) {
        census->count = 0;
        census->active = 1;
    }
    // The media source chosen again for this side where the settings ask for it, and the sheet
    // paper following the document's.
    int sourceChanged = 0, automaticSource = 0;
    if (XLCheckSheetChange(pdev, &sourceChanged, &automaticSource) != 0) return -1;
    // The sheet paper and the media source the session chose: a standard paper by its media
    // size code, another by its size in millimetres.
    LONG mediaSize = -1;
    LONG mediaSource = -1;
    float width = 0, height = 0;
    XLSheetPaperSize(pdev, &mediaSize, &width, &height);
    if (BYTE code = 0; XLGetTrayMediaCode(pdev, pdev->sessionPaper.mediaSource, &code) == 0) mediaSource = code;
    // A side on other paper or from another source than the last one starts a sheet of its
    // own: a two-sided sheet keeps its back empty then.
    const XLPaperGeometry& out = pdev->outputPaper;
    const bool twoSided = pdev->docSettings.duplexMode == 2;
    const bool changed = pdev->sheetsWritten > 0 &&
                         (sourceChanged || mediaSize != pdev->sheetMediaSize || mediaSource != pdev->sheetMediaSource ||
                          (mediaSize < 0 && (out.width != pdev->sheetPaperWidth || out.height != pdev->sheetPaperHeight)));
    if (changed && twoSided && XLSkipDuplexBackface(pdev, XLMustSendPaperType(pdev, 0)) != 0) return -1;
    if (pdev->sheetSidesDone >= (twoSided ? 2 : 1)) {
        pdev->sheetSidesDone = 0;
        if (pdev->sheetsWritten > 0 && pdev->sheetsBegun < 0xFFFF) ++pdev->sheetsBegun;
    }
    pdev->sheetMediaSize = mediaSize;
    pdev->sheetMediaSource = mediaSource;
    pdev->sheetPaperWidth = out.width;
    pdev->sheetPaperHeight = out.height;
    if (pdev->docSettings.interposerInsert && XLInsertInterposerSheets(pdev) != 0) return -1;
    // Booklets, posters and pages replayed at the job's end are recorded, not written; a page on
    // a sheet of its own is written as it comes.
    if (!pdev->singlePageLayout && XLStoreSheetPage(pdev) != 0) return -1;
    // The sheet holds as many logical pages as its layout has cells.
    XLLayoutState layout{};
    pdev->layoutCells = XLGetLayoutState(pdev, &layout) == 0 ? layout.cells : 1;
    pdev->layoutCellsUsed = 0;
    // The colour kind the device is told: the job's colour, or what the detection decided.
    const LONG color = pdev->docSettings.colorMode;
    const BYTE kind = color == 2 ? 2 : color == 1 ? 1 : color != 0 ? 3 : pdev->pageColorMode == 2 ? 2 : 1;
    if (XLWritePageStart(pdev, kind, mediaSource, mediaSize, width, height) != 0) return -1;
    pdev->jobFlags |= kXLJobPhysicalPage;
    return 0;
}

int XLSetLogicalPageTransform(XLPDEV* pdev)
{
    if (!pdev) return -1;
    // The page's cell of the sheet: the engine's pixel (0, 0) is the corner of the printable area
    // that GDIINFO reported, placed, scaled and turned into the cell the layout gives this page.
    // A booklet or poster page is placed when it is written out again.
    if (XLPageStoreRecordsTransforms(pdev) && !pdev->layoutSettings.bookletNup)
        return XLStoreStateRecord(pdev, kXLIdentityMatrix);
    XLLayoutState layout{};
    if (XLGetLayoutState(pdev, &layout) != 0) return -1;
    XLMatrix cell{};
    if (XLComputeCellMatrix(0, &cell, &layout, pdev->layoutCellsUsed % layout.cells, layout.side) != 0) return -1;
    return XLUpdatePageTransform(pdev, cell);
}

int XLEndLogicalPage(XLPDEV* pdev)
{
    if (!pdev) return -1;
    if (!(pdev->jobFlags & kXLJobLogicalPage)) {
        if (XLGetParam(pdev, 1334, kXLTypeFlag)) return 0;
        const DWORD content = pdev->jobFlags & kXLJobPageContent;
        if (XLEnsurePageStarted(pdev) != 0) return -1;
        pdev->jobFlags = (pdev->jobFlags & ~kXLJobPageContent) | content;
    }
    if (XLWriteTraceComment(pdev, u"EndPage of Logical", kXLTraceElapsed) != 0) return -1;
    pdev->jobFlags &= ~(kXLJobLogicalPage | kXLJobResetContinued);
    if (!pdev->callStartPage && !pdev->singlePageLayout) ++pdev->pagesWritten;
    if (++pdev->layoutCellsUsed >= (pdev->layoutCells ? pdev->layoutCells : 1)) return XLEndPhysicalPage(pdev);
    return 0;
}

int XLEndPhysicalPage(XLPDEV* pdev)
{
    if (!pdev) return -1;
    if (!(pdev->jobFlags & kXLJobPhysicalPage)) return 0;
    // A page whose header is kept gets its job-information entry when it is written out, with
    // its colour: the current entry is another page's.
    const DWORD headerKept = kXLLayerPageStore | kXLLayerStoringPage | kXLRecordHeader;
    if ((pdev->jobLayerFlags & headerKept) != headerKept) XLJobInfoSetPageColor(pdev);
    // A poster's frame: every tile shows the edge of its printable area.
    if (pdev->docSettings.poster && pdev->docSettings.posterOption && XLEndSheetTransform(pdev) != 0) return -1;
    // The sheet's frame pass: the border of every cell of the sheet, filled or not.
    if (XLGetParam(pdev, 1337, kXLTypeFlag) != 0 && XLDrawCellBorders(pdev, pdev->layoutCells ? pdev->layoutCells : 1) != 0)
        return -1;
    // A form has no page framing.
    if (XLWriteTraceComment(pdev, u"EndPage of Physical", kXLTraceElapsed) != 0 ||
        (!pdev->docSettings.formJob && XLWritePageEnd(pdev) != 0) || XLStoreSheetEnd(pdev) != 0)
        return -1;
    if (pdev->jobLayerFlags & kXLLayerStoringPage) {
        const XLJobSettings& s = pdev->docSettings;
        const int stored = s.replayAtJobEnd ? XLPageStoreEndPage(pdev)
                           : s.booklet      ? XLStoreEndBookletPage(pdev)
                           : s.poster       ? XLEndPosterPage(pdev)
                                            : XLFlushStoredPages(pdev);
        if (stored != 0) return -1;
    }
    pdev->jobFlags &= ~(kXLJobPhysicalPage | kXLJobPageContent);
    // A JPEG whose pieces did not all come by the page's end is not printed.
    XLDropDirectJpeg(pdev);
    pdev->layoutCellsUsed = 0;
    ++pdev->sheetsWritten;
    ++pdev->sheetSidesDone;
    return 0;
}

int XLReleaseJobResources(XLPDEV* pdev)
{
    if (!pdev) return -1;
    int result = 0;
    auto* cc = static_cast<XLColorConv*>(pdev->colorConverter);
    XLColorConvDestroy(&cc);
    pdev->colorConverter = nullptr;
    XLFreeMarkingBlocks(pdev);
    // A client left by a job that ended early is released without being run.
    if (HANDLE client = pdev->jobMonitorClient) {
        pdev->jobMonitorClient = nullptr;
        if (Zqpf::JobMonitorUninitialize(client) == 0) result = -1;
    }
    XLFreeFaxSets(pdev);
    XLFreeColorCensus(pdev);
    if (pdev->spoolCache) {
        if (pdev->spoolCache->file.file != INVALID_HANDLE_VALUE && XLTempFileDelete(&pdev->spoolCache->file) != 0)
            result = -1;
        XLFreeBuffer(pdev->spoolCache);
        pdev->spoolCache = nullptr;
    }
    XLFreeImageQueue(pdev->imageQueue);
    XLFreeBuffer(pdev->imageQueue);
    pdev->imageQueue = nullptr;
    if (pdev->rotationBuffer) XLFreeBuffer(pdev->rotationBuffer->memory);
    XLFreeBuffer(pdev->rotationBuffer);
    pdev->rotationBuffer = nullptr;
    XLFreeBuffer(pdev->pageState);
    pdev->pageState = nullptr;
    XLFreeBuffer(pdev->pageCounter);
    pdev->pageCounter = nullptr;
    XLJobInfoFree(pdev->jobInfo);
    pdev->jobInfo = nullptr;
    XLDropDirectJpeg(pdev);
    pdev->savedLayout = XLLayoutSettings{};
    pdev->layoutSaved = 0;
    pdev->singlePageLayout = 0;
    // A job that ends early leaves its stored pages behind: their file goes with them.
    pdev->jobLayerFlags &= ~(kXLLayerStoringPage | kXLRecordMask);
    if (XLDiscardPageStore(pdev) != 0) result = -1;
    return result;
}

int XLDeleteFaxFile(XLPDEV* pdev)
{
    if (!pdev) return -1;
    const UINT_PTR named = XLGetEffectiveParam(pdev, 375, kXLTypeText, 8);
    const auto* path = named == kXLParamUnavailable ? nullptr : reinterpret_cast<const WCHAR*>(named);
    if (!path || !path[0]) return 0;
    bool own = false;
    try {
        own = Zqpf::IsDriverDocumentFile(pdev->jobPrinter ? pdev->jobPrinter : pdev->printer, path);
    } catch (...) {
        own = false;
    }
    if (!own) {
        // The name comes from the settings: a file the driver did not make is not its to delete.
        (void)XLTracePrintf("The fax file named by the settings is not the driver's; it is kept\n");
        return 0;
    }
    return DeleteFileW(path) || GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
}

int XLFlushImages(XLPDEV* pdev, int keep)
{
    if (!pdev) return -1;
    XLImageQueue* queue = pdev->imageQueue;
    if (!queue || queue->count == 0) return 0;
    XLColorConv* cc = XLColorConvOf(pdev);
    if ((!cc || XLColorConvRunQueue(cc, queue, pdev, keep) == 0) && XLFlushImageQueue(pdev)) return 0;
    // The images left cannot be written in order any more: they are dropped.
    XLFreeImageQueue(queue);
    return -1;
}

int XLRemoveAllDownloadedFonts(XLPDEV* pdev)
{
    if (!pdev) return -1;
    if (!pdev->downloadedFonts) return 0;
    // The oldest first: the list holds the most recently used in front.
    while (XLFontNode* head = XLDownloadedFonts(pdev)) {
        XLFontNode* oldest = head;
        while (oldest->next) oldest = oldest->next;
        char name[kXLFontNameMax + 1];
        std::memcpy(name, oldest->name, sizeof name);
        if (XLRemoveDownloadedFont(pdev, name) != 0) return -1;
    }
    pdev->downloadedFontCount = 0;
    pdev->downloadedFontBytes = 0;
    XLMarkTextStateUnknown(pdev);
    return 0;
}

void XLDiscardDownloadedFonts(XLPDEV* pdev)
{
    if (!pdev) return;
    auto* node = static_cast<XLFontNode*>(pdev->downloadedFonts);
    while (node) {
        XLFontNode* next = node->next;
        XLFreeFontNode(node);
        node = next;
    }
    pdev->downloadedFonts = nullptr;
    pdev->downloadedFontCount = 0;
    pdev->downloadedFontBytes = 0;
}

#include "render/shell/job/stream/fax_sets.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/files/files.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_table.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/job/stream/generated_page.h"
#include "render/shell/job/stream/job_layer.h"
#include "render/shell/job/pages/page_store.h"
#include "render/shell/job/pages/session_paper.h"

#include "framework/foundation/job_monitor.h"

#include "platform/spooler.h"

#include <algorithm>
#include <cstring>

namespace {

// The paper the generated page is laid out on, from the device data.
constexpr WORD kGeneratedPaper = 9;
constexpr WORD kDddPaperType = 10;
constexpr LONG kGeneratedResolution = 600;
// The automatic media source.
constexpr WORD kAutoSource = 7;

WORD SetCountOf(const BYTE* block)
{
    WORD count = 0;
    std::memcpy(&count, block + kXLSetCountOffset, sizeof count);
    return count;
}

// True when the UTF-16 text of `size` bytes at `text` ends inside its field.
bool TextEndsInField(const BYTE* text, DWORD size)
{
    for (DWORD at = 0; at + 1 < size; at += 2)
        if (text[at] == 0 && text[at + 1] == 0) return true;
    return false;
}

static_assert(kXLSetRecordTextOffsets[2] + kXLSetRecordTextSizes[2] == kXLSetRecordSize);

// The set data holds together: its head, every record its count names, and every text of the
// head and of those records ending inside its field.
bool SetDataHolds(const BYTE* data, DWORD length)
{
    if (!data || length < kXLSetHeadSize) return false;
    const WORD count = SetCountOf(data);
    const unsigned long long needed =
        kXLSetHeadSize + static_cast<unsigned long long>(kXLSetRecordSize) * count;
    if (length < needed) return false;
    if (!TextEndsInField(data + kXLSetFirstTextOffset, kXLSetFirstTextSize) ||
        !TextEndsInField(data + kXLSetSecondTextOffset, kXLSetSecondTextSize))
        return false;
    for (DWORD i = 0; i < count; ++i) {
        const BYTE* record = data + kXLSetHeadSize + kXLSetRecordSize * i;
        for (int t = 0; t < 3; ++t)
            if (!TextEndsInField(record + kXLSetRecordTextOffsets[t], kXLSetRecordTextSizes[t])) return false;
    }
    return true;
}

bool Session(const XLPDEV* pdev)
{
    return pdev && pdev->stream && (pdev->jobFlags & kXLJobSession);
}

// A text parameter copied into a field of `size` bytes, cut at its terminator and always
// terminated; left empty when the parameter is unavailable.
void CopyTextParam(XLPDEV* pdev, WORD id, BYTE* field, DWORD size)
{
    std::memset(field, 0, size);
    const UINT_PTR value = XLGetEffectiveParam(pdev, id, kXLTypeText, 8);
    if (value == kXLParamUnavailable || value == 0) return;
    const auto* text = reinterpret_cast<const WCHAR*>(value);
    const DWORD chars = size / 2;
    for (DWORD i = 0; i + 1 < chars && text[i]; ++i) std::memcpy(field + 2 * i, &text[i], 2);
}

SHORT ShortParam(XLPDEV* pdev, WORD id)
{
    return static_cast<SHORT>(XLGetEffectiveParam(pdev, id, kXLTypeShort, 2));
}

} // namespace

int XLReceiveFaxSets(XLPDEV* pdev, const void* data, DWORD length, const XLFaxSetOptions& options)
{
    if (!pdev) return -1;
    const auto* bytes = static_cast<const BYTE*>(data);
    if ((data || length) && !SetDataHolds(bytes, length)) return -1;
    if (options.setsHaveSettings && !data) return -1;
    BYTE* copy = nullptr;
    if (data) {
        copy = static_cast<BYTE*>(XLAllocZero(length));
        if (!copy) return -1;
        std::memcpy(copy, bytes, length);
    }
    XLFreeFaxSets(pdev);
    XLFaxSets& sets = pdev->faxSets;
    sets.block = copy;
    sets.blockLength = copy ? length : 0;
    sets.useDevicePaper = options.useDevicePaper;
    sets.setsHaveSettings = options.setsHaveSettings;
    sets.pageContentKind = options.pageContentKind;
    sets.setCount = options.setCount;
    sets.paperGiven = options.paper ? 1 : 0;
    if (options.paper) sets.paper = *options.paper;
    sets.mediaCode = options.mediaCode;
    sets.paperSizeMM[0] = options.paperSizeMM[0];
    sets.paperSizeMM[1] = options.paperSizeMM[1];
    // The sets are written from the stored pages at the document's end.
    sets.replayHeld = 1;
    ++pdev->escapeReplayCount;
    return 0;
}

void XLFreeFaxSets(XLPDEV* pdev)
{
    if (!pdev) return;
    XLFaxSets& sets = pdev->faxSets;
    XLFreeBuffer(sets.block);
    if (sets.replayHeld && pdev->escapeReplayCount > 0) --pdev->escapeReplayCount;
    sets = XLFaxSets{};
}

bool XLWritesJobSets(const XLPDEV* pdev)
{
    return pdev && pdev->directFax && pdev->faxSets.paperGiven && !pdev->docSettings.formJob;
}

int XLGetStoredSetEntry(const BYTE* block, DWORD length, DWORD index, BYTE* out)
{
    if (!block || !out || length < kXLSetHeadSize || index >= SetCountOf(block)) return 0;
    const unsigned long long at = kXLSetHeadSize + static_cast<unsigned long long>(kXLSetRecordSize) * index;
    if (at + kXLSetRecordSize > length) return 0;
    std::memcpy(out, block + at, kXLSetRecordSize);
    return 1;
}

int XLLoadSetSettings(XLPDEV* pdev, DWORD index, BYTE* buffer)
{
    if (!pdev || !buffer || !pdev->faxSets.block) return -1;
    const XLFaxSets& sets = pdev->faxSets;
    BYTE record[kXLSetRecordSize];
    if (!XLGetStoredSetEntry(sets.block, sets.blockLength, index, record)) return -1;
    std::memcpy(buffer, record, kXLSetRecordSize);
    std::memcpy(buffer + kXLSetRecordSize, sets.block + kXLSetFirstTextOffset, kXLSetFirstTextSize);
    std::memcpy(buffer + kXLSetRecordSize + kXLSetFirstTextSize, sets.block + kXLSetSecondTextOffset,
                kXLSetSecondTextSize);
    return 0;
}

int XLReadHeaderFooterSettings(XLPDEV* pdev, XLHeaderFooterSettings* out)
{
    if (!pdev || !out) return -1;
    XLHeaderFooterSettings r{};
    r.value1804 = ShortParam(pdev, 1804);
    // A value of ten bytes behind a pointer: copied only when the parameter holds one.
    const UINT_PTR value1805 = XLGetEffectiveParam(pdev, 1805, kXLTypeText, 8);
    if (value1805 != kXLParamUnavailable && value1805 != 0) {
        const auto* text = reinterpret_cast<const WCHAR*>(value1805);
        for (size_t i = 0; i < 4 && text[i]; ++i) std::memcpy(r.value1805 + 2 * i, &text[i], 2);
    }
    r.count379 = pdev->faxSets.setCount >= 2 ? ShortParam(pdev, 379) : 0;
    CopyTextParam(pdev, 1806, r.block1806, sizeof r.block1806);
    r.value1807 = ShortParam(pdev, 1807);
    r.value1808 = ShortParam(pdev, 1808);
    r.value1809 = ShortParam(pdev, 1809);
    CopyTextParam(pdev, 1820, r.block1820, sizeof r.block1820);
    CopyTextParam(pdev, 1821, r.block1821, sizeof r.block1821);
    CopyTextParam(pdev, 1822, r.block1822, sizeof r.block1822);
    CopyTextParam(pdev, 1823, r.block1823, sizeof r.block1823);
    *out = r;
    return 0;
}

int XLReadDevicePaper(XLPDEV* pdev, XLPaperRecord* paper, BYTE* mediaCode, float* sizeMM)
{
    if (!pdev || !paper || !pdev->deviceData) return -1;
    XLDddNode* node = nullptr;
    const WORD status =
        XLDddLookup(false, &pdev->deviceData->keys, &pdev->deviceData->values, kDddPaperType, kGeneratedPaper, &node);
    if (status != kXLDddOk || !node) {
        XLDddFreeNode(&node, -1);
        return -1;
    }
    XLPaperRecord r{};
    r.code = kGeneratedPaper;
    BYTE code = 0;
    if (node->type == kDddPaperType) {
        const auto* entry = static_cast<const XLDddPaperNode*>(node);
        XLDddPair printable{}, least{};
        (void)XLDddGetPair(entry, &printable, &least);
        r.width = XLDddPaperWidths(*entry).first;
        r.height = XLDddPaperHeights(*entry).first;
        r.printableWidth = printable.first;
        r.printableHeight = printable.second;
        r.offsetLeft = static_cast<WORD>(r.width > r.printableWidth ? (r.width - r.printableWidth + 1) / 2 : 0);
        r.offsetTop = static_cast<WORD>(r.height > r.printableHeight ? (r.height - r.printableHeight + 1) / 2 : 0);
        r.marginLeft = entry->ranges[1].first.first;
        r.marginTop = entry->ranges[1].first.second;
        r.marginRight = entry->ranges[1].second.first;
        r.marginBottom = entry->ranges[1].second.second;
        r.flag = 1;
        code = static_cast<BYTE>(entry->firstAttribute);
    }
    XLDddFreeNode(&node, -1);
    *paper = r;
    if (mediaCode) *mediaCode = code;
    if (sizeMM) sizeMM[0] = sizeMM[1] = 0;
    return 0;
}

int XLEmitGeneratedPage(XLPDEV* pdev, const BYTE* buffer)
{
    if (!Session(pdev) || !buffer) return -1;
    const XLFaxSets& sets = pdev->faxSets;
    // 1. The generated page is laid out alone on its sheet, portrait, at 600 dpi, on the device
    //    data's paper; the job's layout comes back afterwards.
    const XLLayoutSettings savedLayout = pdev->layoutSettings;
    const XLSessionPaper savedPaper = pdev->sessionPaper;
    const LONG savedColor = pdev->pageColorMode;
    const LONG savedSource = pdev->sheetMediaSource;
    const DWORD savedCells = pdev->layoutCells, savedUsed = pdev->layoutCellsUsed;
    XLLayoutSettings& l = pdev->layoutSettings;
    l.pagesPerSheet = 1;
    l.nupColumns = l.nupRows = 1;
    l.nupRotated = 0;
    l.landscape = 0;
    l.cellLandscape = 0;
    l.duplexDirection = 0;
    l.offsetMode = 0;
    l.zoomOn = 0;
    l.option382 = l.option459 = 0;
    l.resolutionX = l.resolutionY = kGeneratedResolution;
    int result = 0;
    XLPaperRecord devicePaper{};
    BYTE deviceCode = 0;
    float deviceSize[2] = {};
    const bool fromDevice = XLReadDevicePaper(pdev, &devicePaper, &deviceCode, deviceSize) == 0;
    if (fromDevice) pdev->sessionPaper.logical = devicePaper;
    else result = -1;
    pdev->sessionPaper.sheetLandscape = 0;
    // 2. The sheet paper.
    LONG mediaSize = -1;
    float width = 0, height = 0;
    if (sets.useDevicePaper == 1 || sets.pageContentKind == 2) {
        if (fromDevice) pdev->sessionPaper.sheet = devicePaper;
        mediaSize = deviceCode;
        width = deviceSize[0];
        height = deviceSize[1];
    } else if (sets.paperGiven) {
        pdev->sessionPaper.sheet = sets.paper;
        mediaSize = sets.mediaCode;
        width = sets.paperSizeMM[0];
        height = sets.paperSizeMM[1];
    } else {
        result |= XLSheetPaperSize(pdev, &mediaSize, &width, &height);
    }
    // 3. The physical page, monochrome, from the automatic source.
    pdev->jobFlags |= kXLJobPhysicalPage;
    pdev->pageColorMode = 1;
    pdev->sheetMediaSource = kAutoSource;
    pdev->layoutCells = 1;
    pdev->layoutCellsUsed = 0;
    if (result == 0) result |= XLWritePageStart(pdev, 1, -1, mediaSize, width, height);
    if (result == 0) result |= XLWriteDeviceAttrSR(pdev, 0, 0);
    pdev->jobFlags |= kXLJobLogicalPage;
    if (result == 0) result |= XLWriteTraceComment(pdev, u"StartPage", kXLTraceElapsed);
    // 4. The document's title, for a page that carries it.
    if (result == 0 && sets.pageContentKind == 2) result |= XLEmitFileNameStamp(pdev);
    // 5. The page's place on its sheet: the model's own drawing of the page is made at 600 dpi,
    //    the cover sheet's texts, measured in the job's device pixels, at the job's resolution.
    if (result == 0) result |= XLSetLogicalPageTransform(pdev);
    if (result == 0 && sets.pageContentKind == 1) result |= XLEmitDriverFileData(pdev);
    l.resolutionX = savedLayout.resolutionX;
    l.resolutionY = savedLayout.resolutionY;
    if (result == 0) result |= XLSetLogicalPageTransform(pdev);
    if (result == 0) result |= XLEmitHeaderFooter(pdev, buffer);
    // 6. The page's end.
    if (result == 0) result |= XLWriteTraceComment(pdev, u"EndPage of Logical", kXLTraceElapsed);
    pdev->jobFlags &= ~(kXLJobLogicalPage | kXLJobResetContinued);
    if (result == 0) result |= XLWritePageEnd(pdev);
    if (result == 0) result |= XLStoreSheetEnd(pdev);
    if (result == 0) result |= XLWriteTraceComment(pdev, u"EndPage of Physical", kXLTraceElapsed);
    pdev->layoutSettings = savedLayout;
    pdev->sessionPaper = savedPaper;
    pdev->pageColorMode = savedColor;
    pdev->sheetMediaSource = savedSource;
    pdev->layoutCells = savedCells;
    pdev->layoutCellsUsed = savedUsed;
    pdev->jobFlags &= ~kXLJobPhysicalPage;
    // 7. A set without its first page would go out as another document: the job stops.
    if (result != 0) {
        (void)XLAbortJob(pdev);
        return -1;
    }
    return 0;
}

int XLOpenSetJob(XLPDEV* pdev, HANDLE jobPrinter, const WCHAR* documentName)
{
    if (!pdev || !pdev->stream) return -1;
    // Nothing buffered may go to the new job: what the stream holds goes where it was bound.
    if (pdev->stream->mode != kXLStreamClosed && XLStreamFlush(pdev->stream) != 0) return -1;
    HANDLE printer = jobPrinter ? XLOpenDirectPrinter(jobPrinter, documentName) : nullptr;
    if (!printer || printer == jobPrinter) {
        pdev->stream->mode = kXLStreamClosed;
        return -1;
    }
    return XLStreamBindPrinter(pdev->stream, printer);
}

int XLCloseSetJob(XLPDEV* pdev, int success)
{
    if (!pdev || !pdev->stream) return -1;
    XLStream* stream = pdev->stream;
    if (stream->printer && stream->printer == pdev->jobPrinter) return XLStreamClose(stream) == 0 ? 0 : -1;
    HANDLE printer = stream->printer;
    if (!printer) return -1;
    if (!success) {
        // A set that did not come out whole does not print as if it had: its job is deleted.
        stream->fill = 0;
        if (!AbortPrinter(printer) || !ClosePrinter(printer)) return -1;
    } else {
        if (XLStreamFlush(stream) != 0) return -1;
        if (!EndPagePrinter(printer) || !EndDocPrinter(printer) || !ClosePrinter(printer)) return -1;
    }
    stream->printer = nullptr;
    stream->mode = kXLStreamClosed;
    stream->failed = 0;
    return 0;
}

int XLCloseJobMonitor(XLPDEV* pdev)
{
    if (!pdev || !pdev->jobMonitorClient) return 0;
    HANDLE client = pdev->jobMonitorClient;
    pdev->jobMonitorClient = nullptr;
    Zqpf::JobMonitorExec(client);
    // The execute call answers nothing; the release is the client's only answer.
    return Zqpf::JobMonitorUninitialize(client) != 0 ? 0 : -1;
}

int XLEmitJobSets(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream) return -1;
    CXLBufferPtr<BYTE> buffer(static_cast<BYTE*>(XLAllocZero(kXLSetBufferSize)));
    if (!buffer) return -1;
    // Every set writes its page transforms again: the printer forgets them with each job.
    const BYTE transformCache = pdev->graphicsState.pageTransform;
    pdev->graphicsState.pageTransform = 0;
    const XLFaxSets& sets = pdev->faxSets;
    int result = 0;
    for (WORD i = 0; i < sets.setCount; ++i) {
        // A set whose settings cannot be loaded would go out with the settings and header data
        // of the set before it, to that set's destination: it is not written.
        if (sets.setsHaveSettings && XLLoadSetSettings(pdev, i, buffer.get()) != 0) {
            result = -1;
            continue;
        }
        int set = 0;
        if (i > 0 && XLOpenSetJob(pdev, pdev->jobPrinter, pdev->documentName) != 0) {
            // Nothing of this set can reach a spooler job.
            result = -1;
            result |= XLCloseJobMonitor(pdev);
            continue;
        }
        set |= XLWriteJobStart(pdev, i);
        if (sets.setsHaveSettings) set |= XLEmitGeneratedPage(pdev, buffer.get());
        set |= XLEmitDriverCopies(pdev);
        set |= XLWriteJobEnd(pdev);
        set |= XLCloseSetJob(pdev, set == 0 ? 1 : 0);
        set |= XLCloseJobMonitor(pdev);
        result |= set;
        // A generated page that failed aborted the job: no further set is written.
        if (pdev->jobFlags & kXLJobAborted) break;
    }
    pdev->graphicsState.pageTransform = transformCache;
    return result;
}

#include "render/shell/escape/CEscapeBase.h"

#include "render/engine/escape/XLEscape.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/escape/CCaptureFile.h"
#include "render/shell/escape/escape_tags.h"
#include "render/shell/plugin/DocumentInfo.h"

#include "framework/foundation/system_probes.h"
#include "framework/jobheader/CJobInfoFileName.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include <cstring>
#include <span>
#include <string>

namespace {

// The tags QUERYESCSUPPORT reports; the chunk escape is not among them.
constexpr DWORD kSupportedTags[] = {PESC_VENDOR_DATA, PESC_SEND_DATA, PESC_QUERY_JOB, PESC_START_JOB,
                                    PESC_OPEN_CAPTURE, 0};

// The size of the input and output of the job-state queries and of a query itself.
constexpr ULONG kQuerySize = 8;
// Where the 16-bit offset of the plug-in's part stands after the public DEVMODE, and the
// driver extra it needs, in the core's part of each layout.
constexpr size_t kUnidrvOffsetAt = 8;
constexpr size_t kUnidrvLeastExtra = 11;
constexpr size_t kPostScriptOffsetAt = 114;
constexpr size_t kPostScriptLeastExtra = 117;

LONG LoadLong(const void* at)
{
    LONG value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

DWORD LoadDword(const void* at)
{
    DWORD value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

WORD LoadWord(const void* at)
{
    WORD value = 0;
    std::memcpy(&value, at, sizeof value);
    return value;
}

// The DEVMODE image of query 3 (`postScript` false) or 4: its pieces, or false when the offset
// of the plug-in's part or the part's own length do not fit what they lie in.
struct CDevmodeImage
{
    const BYTE* head = nullptr; // the public DEVMODE's first `headSize` bytes
    size_t headSize = 0;
    const BYTE* part = nullptr; // the plug-in's part, `partSize` bytes
    size_t partSize = 0;
};

bool MakeDevmodeImage(COemPDEVUni* pdev, const DEVOBJ* device, bool postScript, CDevmodeImage* image)
{
    const DEVMODEW* dm = device ? device->pPublicDM : nullptr;
    if (!dm) return false;
    const auto* bytes = reinterpret_cast<const BYTE*>(dm);
    const size_t size = dm->dmSize, extra = dm->dmDriverExtra;
    const size_t offsetAt = postScript ? kPostScriptOffsetAt : kUnidrvOffsetAt;
    const size_t leastExtra = postScript ? kPostScriptLeastExtra : kUnidrvLeastExtra;
    const size_t k = extra >= leastExtra ? LoadWord(bytes + size + offsetAt) : 0;
    if (k > extra) return false;
    // The PDEV's copy of the plug-in's part, else the core's part, which must lie in the
    // DEVMODE's driver extra.
    const BYTE* part = pdev->GetPrivateDevmode();
    size_t room = pdev->PrivateDevmodeSize();
    if (!part) {
        const auto* core = static_cast<const BYTE*>(device->pOEMDM);
        const BYTE* extraStart = bytes + size;
        if (!core || core < extraStart || core > extraStart + extra) return false;
        part = core;
        room = static_cast<size_t>(extraStart + extra - core);
    }
    if (room < sizeof(DWORD)) return false;
    const DWORD length = LoadDword(part);
    if (length < sizeof(DWORD) || length > room) return false;
    *image = CDevmodeImage{bytes, size + k, part, length};
    return true;
}

// Writes `value` and a zero into the 8-byte output of a job-state query.
LONG AnswerState(ULONG outputSize, void* output, LONG value)
{
    if (!output || outputSize != kQuerySize) return -1;
    const LONG answer[2] = {value, 0};
    std::memcpy(output, answer, sizeof answer);
    return static_cast<LONG>(kQuerySize);
}

} // namespace

CEscapeBase::~CEscapeBase() = default;

COemPDEVUni* CEscapeBase::PlugInOf(SURFOBJ* surface)
{
    auto* device = surface ? static_cast<DEVOBJ*>(surface->dhpdev) : nullptr;
    return device ? static_cast<COemPDEVUni*>(device->pdevOEM) : nullptr;
}

LONG CEscapeBase::Dispatch(SURFOBJ* surface, ULONG escape, ULONG inputSize, const void* input, ULONG outputSize,
                           void* output)
{
    if (!PlugInOf(surface)) return 0;
    if (escape == kXLEscQuerySupport) return QuerySupport(inputSize, input);
    switch (escape) {
    case PESC_SEND_DATA:
        return OnSendData(surface, inputSize, input, outputSize, output);
    case PESC_START_JOB:
        return OnStartJob(surface, inputSize, input, outputSize, output);
    case PESC_QUERY_JOB:
        return OnQueryJob(surface, inputSize, input, outputSize, output);
    case PESC_OPEN_CAPTURE:
        return OnOpenCapture(surface, inputSize, input, outputSize, output);
    case PESC_SEND_CHUNK:
        return OnSendChunk(surface, inputSize, input, outputSize, output);
    case PESC_VENDOR_DATA:
        return OnVendorData(surface, inputSize, input, outputSize, output);
    default:
        return 0;
    }
}

LONG CEscapeBase::QuerySupport(ULONG inputSize, const void* input)
{
    if (!input || inputSize < sizeof(DWORD)) return 0;
    return IsTagInList(LoadDword(input), kSupportedTags) ? 1 : 0;
}

bool CEscapeBase::IsTagInList(DWORD tag, const DWORD* list)
{
    for (; list && *list; ++list)
        if (*list == tag) return true;
    return false;
}

LONG CEscapeBase::OnVendorData(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG, void*)
{
    DocumentInfoUni* info = PlugInOf(surface)->GetDocumentInfo();
    if (!info || !input || inputSize < sizeof(DWORD) || LoadDword(input) != PESC_VENDOR_DATA_TAG) return 1;
    // All or nothing: a record that does not read whole changes nothing.
    (void)info->m_jobInfo.Deserialize(
        std::span<const BYTE>(static_cast<const BYTE*>(input) + sizeof(DWORD), inputSize - sizeof(DWORD)));
    return 1;
}

LONG CEscapeBase::OnSendData(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG outputSize, void* output)
{
    COemPDEVUni* pdev = PlugInOf(surface);
    if (pdev->m_createdJob == 1 && pdev->m_captureFile) {
        if (!input || inputSize == 0 || !pdev->m_captureFile->Write(input, inputSize)) return -1;
        // The block is whole: the file stays for the job it was made for, and the next
        // PESC_OPEN_CAPTURE opens the next one.
        pdev->m_captureFile->Finish();
        pdev->m_captureFile.reset();
        return 1;
    }
    DocumentInfoUni* info = pdev->GetDocumentInfo();
    if (!info) return 1;
    if (info->ParseRenderData(pdev->m_pDeviceModel, inputSize, input, surface) != static_cast<LONG>(inputSize))
        return -1;
    if (info->m_statusReceived &&
        XLDrvEscape(surface, info->m_statusEscape, static_cast<ULONG>(info->m_status.size()),
                    info->m_status.empty() ? nullptr : info->m_status.data(), outputSize, output) == -1)
        return -1;
    return 1;
}

LONG CEscapeBase::OnQueryJob(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG outputSize, void* output)
{
    if (!input || inputSize != kQuerySize) return -1;
    COemPDEVUni* pdev = PlugInOf(surface);
    switch (LoadLong(input)) {
    case kQueryJobAnnounced:
        return AnswerState(outputSize, output, pdev->m_jobState == kJobStateAnnounced ? 2 : 0);
    case kQueryJobStarted:
        return AnswerState(outputSize, output,
                           pdev->m_jobState == kJobStateStartedAnnounced || pdev->m_jobState == kJobStateStartedAlone
                               ? 1
                               : 0);
    case kQueryDevmodeUnidrv:
    case kQueryDevmodePostScript: {
        CDevmodeImage image;
        if (!MakeDevmodeImage(pdev, static_cast<const DEVOBJ*>(surface->dhpdev),
                              LoadLong(input) == kQueryDevmodePostScript, &image))
            return -1;
        const size_t total = image.headSize + image.partSize;
        if (output && outputSize >= total) {
            std::memcpy(output, image.head, image.headSize);
            std::memcpy(static_cast<BYTE*>(output) + image.headSize, image.part, image.partSize);
        }
        return static_cast<LONG>(total);
    }
    case kQuerySettingsList: {
        DocumentInfoUni* info = pdev->GetDocumentInfo();
        if (!info) return -1;
        const std::vector<BYTE>& list = info->SettingsList();
        if (output && !list.empty() && outputSize >= list.size()) std::memcpy(output, list.data(), list.size());
        return static_cast<LONG>(list.size());
    }
    default:
        return -1;
    }
}

LONG CEscapeBase::OnStartJob(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG, void*)
{
    if (!input || inputSize < kQuerySize || LoadLong(input) != 1) return -1;
    PlugInOf(surface)->m_jobState = kJobStateAnnounced;
    return 1;
}

LONG CEscapeBase::OnOpenCapture(SURFOBJ* surface, ULONG inputSize, const void* input, ULONG, void*)
{
    COemPDEVUni* pdev = PlugInOf(surface);
    if (pdev->m_createdJob != 1) return 1;
    // The name must end inside the input and have the job-information file's form: a name with
    // a folder or a drive would make a file wherever the renderer may write.
    std::u16string name;
    bool ended = false;
    for (ULONG at = 0; input && at + sizeof(WCHAR) <= inputSize; at += sizeof(WCHAR)) {
        const WCHAR unit = static_cast<WCHAR>(LoadWord(static_cast<const BYTE*>(input) + at));
        if (unit == 0) {
            ended = true;
            break;
        }
        if (name.size() > Zqpf::CJobInfoFileName::kNameLength) break;
        name += unit;
    }
    if (!ended || !Zqpf::CJobInfoFileName::IsFileName(name)) return -1;
    std::u16string folder;
    if (!Zqpf::ExpandEnvironmentFolder(folder)) return -1;
    // A capture file still open never got its block: it goes before the next one is made.
    pdev->m_captureFile.reset();
    pdev->m_captureFile = CCaptureFile::Create(folder + name);
    return pdev->m_captureFile ? 1 : -1;
}

LONG CEscapeBase::OnSendChunk(SURFOBJ*, ULONG, const void*, ULONG, void*)
{
    return 0;
}

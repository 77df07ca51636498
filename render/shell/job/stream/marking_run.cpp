/*
 * Turns a finished job stream into marked outputs. At session start the marking blocks and
 * counters are copied from the document into the XLPDEV; at the document's end the stream is
 * captured in a temporary file, and closing the capture runs the marking library over it. The run
 * opens the library, hands it settings and job texts, then has it write each output to a second
 * temporary file that is copied back into the stream. XLPDEV is the shared state throughout, so
 * the blocks must be taken before the capture ends, and the capture begun before it is ended.
 */
#include "render/shell/job/stream/marking_run.h"

#include "render/engine/files/files.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/stream/XLStream.h"
#include "render/engine/text_conversions.h"
#include "render/shell/bridges/oem_bridges.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/job/stream/fax_sets.h"
#include "render/shell/plugin/DocumentInfo.h"

#include "framework/foundation/document_marking.h"
#include "framework/foundation/job_monitor.h"
#include "framework/jobheader/CJobInfo.h"

#include "platform/fileapi.h"
#include "platform/spooler.h"

#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr DWORD kCopyPiece = 32 * 1024;
// Distance between neighbouring records in markingJobRecords; the library is given the address 4
// bytes into a record.
constexpr size_t kJobRecordSize = 68;
// The job texts of the job-information record that the marking library is handed.
constexpr UINT kItemOwnerOverride = 27;
constexpr UINT kItemOwnerName = 12;
constexpr UINT kItemLoginUser = 32;
constexpr UINT kItemJobType = 17;
constexpr UINT kItemDestination = 22;

// The caller owns the copy. An empty block and a failed allocation both give null with length 0,
// so callers can't tell them apart.
BYTE* CopyBlock(const std::vector<BYTE>& block, DWORD* length)
{
    *length = 0;
    if (block.empty()) return nullptr;
    auto* copy = static_cast<BYTE*>(XLAllocZero(block.size()));
    if (!copy) return nullptr;
    std::memcpy(copy, block.data(), block.size());
    *length = static_cast<DWORD>(block.size());
    return copy;
}

// An ANSI copy of `text` (freed by the holder).
struct CAnsi
{
    char* text = nullptr;
    // The conversion's result is dropped on purpose: text stays null when nothing was converted,
    // and users of this type test text instead.
    explicit CAnsi(const WCHAR* wide)
    {
        int length = 0;
        if (wide) (void)XLWideToAnsiAlloc(wide, &text, &length);
    }
    ~CAnsi() { XLFreeBuffer(text); }
    // The destructor frees text, so a copied object would free the same buffer twice.
    CAnsi(const CAnsi&) = delete;
    CAnsi& operator=(const CAnsi&) = delete;
};

// Tests by opening for reading, so a file that exists but can't be opened counts as missing.
bool FileExists(const WCHAR* path)
{
    if (!path || !path[0]) return false;
    HANDLE file = XLCreateFile(path, kXLFileOwnTemp | kXLFileReadOnly);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    return true;
}

} // namespace

bool XLTakeMarkingBlocks(XLPDEV* pdev)
{
    if (!pdev) return false;
    // Freed first so a repeated session start neither leaks the earlier blocks nor leaves them in
    // place when there is no document.
    XLFreeMarkingBlocks(pdev);
    DocumentInfoUni* document = pdev->pluginPdev ? pdev->pluginPdev->GetDocumentInfo() : nullptr;
    if (!document) return false;
    pdev->markingSettingsBlock = CopyBlock(document->MarkingSettings(), &pdev->markingSettingsLength);
    pdev->markingDataBlock = CopyBlock(document->MarkingData(), &pdev->markingDataLength);
    // The counters are taken when either block came, but the return value speaks for the data
    // block alone: settings without data set the counters and still answer false.
    if (pdev->markingSettingsBlock || pdev->markingDataBlock) {
        pdev->docSettings.markingEnabled = document->m_markingCounters[0];
        pdev->docSettings.markingOutputCount = document->m_markingCounters[1];
    }
    return pdev->markingDataBlock != nullptr;
}

void XLFreeMarkingBlocks(XLPDEV* pdev)
{
    if (!pdev) return;
    XLFreeBuffer(pdev->markingSettingsBlock);
    XLFreeBuffer(pdev->markingDataBlock);
    XLFreeBuffer(pdev->markingJobRecords);
    // The pointers are cleared because XLTakeMarkingBlocks comes through here again, and because a
    // null markingJobRecords makes XLMarkingRunOutputs open job-monitor records itself.
    pdev->markingSettingsBlock = pdev->markingDataBlock = pdev->markingJobRecords = nullptr;
    pdev->markingSettingsLength = pdev->markingDataLength = pdev->markingJobRecordCount = 0;
}

// The file's path stays in pdev->markingJobFile, where XLEndMarkingCapture and the marking run
// look for it.
int XLBeginMarkingCapture(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream) return -1;
    if (!XLGetTempFileName(pdev->markingJobFile)) return -1;
    return XLStreamOpenFile(pdev->stream, pdev->markingJobFile);
}

// File output has to end before the library reads the file. If that fails the marking is skipped,
// yet the printer is still bound back and the file still deleted.
int XLEndMarkingCapture(XLPDEV* pdev)
{
    if (!pdev || !pdev->stream) return -1;
    int result = XLStreamEndFileOutput(pdev->stream);
    if (result == 0 && XLRunMarkingPlugin(pdev) != 0) result = -1;
    // The document's end closes the job's own output: it gets its printer back whatever the
    // outputs did with the stream.
    if (pdev->stream->printer != pdev->jobPrinter && XLStreamBindPrinter(pdev->stream, pdev->jobPrinter) != 0)
        result = -1;
    if (pdev->markingJobFile[0]) (void)DeleteFileW(pdev->markingJobFile);
    pdev->markingJobFile[0] = 0;
    return result;
}

// Needs a captured file that can be opened and an output count other than 0. The strings declared
// here must outlive both library steps, since markingJobTexts holds bare pointers into them.
int XLRunMarkingPlugin(XLPDEV* pdev)
{
    if (!pdev || !FileExists(pdev->markingJobFile) || pdev->docSettings.markingOutputCount == 0) return -1;
    // 2. The job's texts, each when the record holds it.
    DocumentInfoUni* document = pdev->pluginPdev ? pdev->pluginPdev->GetDocumentInfo() : nullptr;
    std::u16string ownerOverride, ownerName, loginUser, jobType, destination;
    if (document) {
        const Zqpf::CJobInfo& record = document->m_jobInfo;
        const std::pair<UINT, std::u16string*> items[] = {{kItemOwnerOverride, &ownerOverride},
                                                         {kItemOwnerName, &ownerName},
                                                         {kItemLoginUser, &loginUser},
                                                         {kItemJobType, &jobType},
                                                         {kItemDestination, &destination}};
        for (const auto& [item, text] : items) {
            // An absent item, or one that isn't text, leaves its string empty and the run goes on;
            // a text item that can't be read ends it.
            if (record.GetItemType(item) != Zqpf::CJobInfo::TypeText) continue;
            if (!record.GetItemW(item, *text, 1024)) return -1;
        }
    }
    // 3. The library, when it takes this model.
    const auto* model = reinterpret_cast<const WCHAR*>(XLGetParam(pdev, 259, kXLTypeText));
    // With no model name the check is skipped and the library is opened with an empty one.
    if (model && model[0]) {
        const CAnsi ansi(model);
        if (!ansi.text || !XLCanUseMarkingPlugin(pdev, ansi.text)) return -1;
    }
    XLMarkingHolder* holder = nullptr;
    if (XLMarkingOpen(destination.c_str(), model ? model : u"", nullptr, &holder) != kXLMarkingOk || !holder)
        return -1;
    // 4. The settings, then the outputs.
    const WCHAR* texts[4] = {loginUser.c_str(), jobType.c_str(), ownerOverride.c_str(), ownerName.c_str()};
    // The order here (login user, job type, owner override, owner name) differs from the order in
    // which the items were read. XLMarkingSendSettings passes the array on as it stands.
    std::memcpy(pdev->markingJobTexts, texts, sizeof texts);
    int result = XLMarkingSendSettings(holder, pdev);
    if (result == 0) result = XLMarkingRunOutputs(holder, pdev->docSettings.markingOutputCount, pdev->markingJobFile, pdev);
    // The strings die when this function returns, so their pointers must not stay in the context.
    std::memset(pdev->markingJobTexts, 0, sizeof pdev->markingJobTexts);
    // 5. The library's handle goes back.
    if (!holder->handle || Zqpf::QuenliaReleaseHandle(holder->handle) == 0) result = -1;
    holder->handle = nullptr;
    XLFreeBuffer(holder);
    return result;
}

// Fixed sequence: the blocks, the output count, the conflict check, the driver settings, then the
// job texts. The first refusal gives -1, and the caller then runs no outputs.
int XLMarkingSendSettings(XLMarkingHolder* holder, XLPDEV* pdev)
{
    if (!holder || !holder->handle || !pdev) return -1;
    if (Zqpf::QuenliaSetSettings(holder->handle, pdev->markingSettingsBlock, pdev->markingSettingsLength,
                                 pdev->markingDataBlock, static_cast<int>(pdev->markingDataLength)) == 0)
        return -1;
    const int outputs = Zqpf::QuenliaGetNumOfOutputs(holder->handle);
    if (outputs == -1) return -1;
    // Kept as the upper bound that XLMarkingRunOutputs checks each output number against.
    holder->outputs = outputs;
    // Set up for 1 output while the library announces 2, the run stops here, before anything is
    // written.
    if (outputs != pdev->docSettings.markingOutputCount) return -1;
    std::vector<XLMarkingEntry> settings;
    const int built = XLMarkingBuildSettings(holder, pdev, pdev->pluginPdev, nullptr, &settings);
    // A library that asks for no setting gets an empty list.
    if (built != kXLMarkingOk && built != kXLMarkingEmpty) return -1;
    // An empty vector may have a null data(), so the library gets the address of one zeroed entry
    // instead.
    XLMarkingEntry none{};
    void* list = settings.empty() ? static_cast<void*>(&none) : static_cast<void*>(settings.data());
    if (Zqpf::QuenliaCheckConflict(holder->handle, list, pdev->markingSettingsBlock, pdev->markingSettingsLength,
                                   nullptr) != 1)
        return -1;
    if (Zqpf::QuenliaSetDriverSettings(holder->handle, list) == 0) return -1;
    return XLMarkingSetJobInfo(holder->handle, pdev->markingJobTexts) == kXLMarkingOk ? 0 : -1;
}

// One temporary file serves all outputs in turn: the library fills it, it is copied to the stream,
// and it is deleted after the loop. Outputs count from 1, job-monitor indexes from 0.
int XLMarkingRunOutputs(XLMarkingHolder* holder, int count, const WCHAR* jobFile, XLPDEV* pdev)
{
    if (!holder || !pdev) return -1;
    CXLBufferPtr<BYTE> buffer(static_cast<BYTE*>(XLAllocZero(kCopyPiece)));
    WCHAR output[kXLDocumentNameChars + 1] = {};
    if (!buffer || !XLGetTempFileName(output)) return -1;
    int result = 0;
    for (int i = 1; i <= count; ++i) {
        if (i > holder->outputs || !holder->handle || !jobFile || !jobFile[0]) {
            result = -1;
            break;
        }
        // The output's job record: the one received for it, else a new job-monitor record.
        HANDLE client = nullptr;
        // Holds only a record allocated here, so that the free below never touches one inside
        // markingJobRecords.
        BYTE* made = nullptr;
        void* record = nullptr;
        if (pdev->markingJobRecords) {
            // Output 2 uses the record at 1 * 68 + 4 = 72. An output past the received records
            // gets null, and no job-monitor record is opened for it.
            if (static_cast<DWORD>(i) <= pdev->markingJobRecordCount)
                record = pdev->markingJobRecords + (i - 1) * kJobRecordSize + 4;
        } else {
            record = made = XLMarkingOpenJobMonitor(pdev, i - 1, &client);
        }
        const CAnsi job(jobFile), out(output);
        bool ok = job.text && out.text && Zqpf::QuenliaAddTM(holder->handle, job.text, out.text, record, i) != 0;
        if (ok) {
            HANDLE file = XLCreateFile(output, kXLFileOwnTemp | kXLFileReadOnly);
            ok = file != INVALID_HANDLE_VALUE;
            // With a single output no job is opened, so the bytes go into the job's own.
            if (ok && count > 1) ok = XLOpenSetJob(pdev, pdev->jobPrinter, pdev->documentName) == 0;
            if (ok) {
                DWORD read = 0;
                do {
                    // A short read ends the copy: 70,000 bytes go as 32,768, 32,768 and 4,464. A
                    // file of exactly 65,536 bytes needs a third read, which yields 0.
                    ok = XLReadFile(file, buffer.get(), kCopyPiece, &read) &&
                         XLPageStoreWrite(pdev, read, buffer.get()) == 0;
                } while (ok && read == kCopyPiece);
                if (XLCloseSetJob(pdev, ok ? 1 : 0) != 0) ok = false;
            }
            if (file != INVALID_HANDLE_VALUE) CloseHandle(file);
        }
        (void)XLCloseMonitorHandle(&client, ok ? 1 : 0);
        XLFreeBuffer(made);
        if (!ok) {
            result = -1;
            break;
        }
    }
    (void)DeleteFileW(output);
    return result;
}

// On success the caller owns both the record and the client; on every failure *client is null, so
// XLCloseMonitorHandle has nothing to do. For three outputs the indexes are 0, 1 and 2, and only
// the last two can get a record.
BYTE* XLMarkingOpenJobMonitor(XLPDEV* pdev, int index, HANDLE* client)
{
    if (client) *client = nullptr;
    if (!pdev || !client || index == 0) return nullptr;
    if (XLGetParam(pdev, 8201, kXLTypeUShort) == 0 || XLGetParam(pdev, 1321, kXLTypeUShort) == 0) return nullptr;
    // The client is started and stopped once to prove that it is there.
    HANDLE probe = Zqpf::JobMonitorInitialize(0);
    if (!probe) return nullptr;
    (void)Zqpf::JobMonitorUninitialize(probe);
    auto* record = static_cast<BYTE*>(XLAllocZero(kXLMonitorJobIdSize));
    if (!record) return nullptr;
    XLJobDescriptionInput input{};
    input.printer = pdev->jobPrinter ? pdev->jobPrinter : pdev->printer;
    input.documentName = pdev->documentName;
    // The user the job information names, where the settings name none of their own.
    std::vector<BYTE> strings(kOemJobInfoStringsSize, 0);
    const DocumentInfoUni* document = pdev->pluginPdev ? pdev->pluginPdev->GetDocumentInfo() : nullptr;
    // userName points into strings, which therefore has to live until XLBuildJobDescription has
    // returned.
    if (document && OemGetJobInfoStrings(&document->m_jobInfo, strings.data()))
        input.userName = reinterpret_cast<const WCHAR*>(strings.data() + kOemJobInfoUserName);
    HANDLE made = XLBuildJobDescription(&input, pdev, reinterpret_cast<char*>(record));
    if (!made) {
        XLFreeBuffer(record);
        return nullptr;
    }
    *client = made;
    return record;
}

// The answer reflects the release alone; the outcome of JobMonitorExec is not reported. The run
// must come first, as the release ends the client.
int XLCloseMonitorHandle(HANDLE* holder, int run)
{
    if (!holder || !*holder) return 0;
    HANDLE client = *holder;
    *holder = nullptr;
    if (run) Zqpf::JobMonitorExec(client);
    return Zqpf::JobMonitorUninitialize(client) != 0 ? 0 : -1;
}

// A partial write counts as failure: 4,000 bytes taken out of 4,464 gives -1. Outside a job
// session nothing is written.
int XLPageStoreWrite(XLPDEV* pdev, DWORD length, const void* data)
{
    if (!pdev || !pdev->stream || !(pdev->jobFlags & kXLJobSession)) return -1;
    return XLStreamWrite(pdev->stream, length, data) == static_cast<LONG>(length) ? 0 : -1;
}

/*
 * Starts a second print job on the application's printer and uses its device context to pass a
 * data block to the renderer by escapes. SendRenderDataByCaptureJob drives the steps: the DEVMODE
 * is copied and marked, the job is started and raised in priority, the file name is escaped before
 * the data, and page, document and context are closed in that order. A failure in an earlier step
 * keeps the later escapes from being sent.
 */
#include "ui/docevent/renderdata/capture_job.h"

#include "ui/docevent/object/private_escapes.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/CSpoolJobInfo.h"
#include "framework/jobheader/CJobInfoFileName.h"
#include "framework/model/devmode/CDMLiteAccess.h"
#include "framework/settings/private_part.h"

#include "platform/gdi.h"
#include "platform/printer_dc.h"
#include "platform/spooler.h"

#include <climits>
#include <cstring>

namespace Zqpf {

namespace {

// The highest priority the Windows spooler accepts; its range is 1 to 99.
constexpr DWORD kCaptureJobPriority = 99;

// Reads a little-endian word byte by byte, so `at` needs no alignment. The caller must have
// checked that at + 1 lies inside the vector.
WORD Word(const std::vector<BYTE>& b, size_t at)
{
    return static_cast<WORD>(b[at] | (b[at + 1] << 8));
}

DWORD Dword(const std::vector<BYTE>& b, size_t at)
{
    DWORD v = 0;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

} // namespace

BYTE* CapturePrivatePart(std::vector<BYTE>& devmode, INT coreKind)
{
    // dmSize and dmDriverExtra lie just before dmFields, so this length is enough to read both.
    if (devmode.size() < offsetof(DEVMODEW, dmFields)) return nullptr;
    const DWORD publicSize = Word(devmode, offsetof(DEVMODEW, dmSize));
    const DWORD extra = Word(devmode, offsetof(DEVMODEW, dmDriverExtra));
    // The sum is taken in 64 bits and checked here, so that every later offset need only be
    // compared with `extra`.
    if (publicSize < offsetof(DEVMODEW, dmFields) || UINT64(publicSize) + extra > devmode.size()) return nullptr;
    DWORD at = 0, least = 0;
    // `at` is where the word with the part's offset lies within the driver extra, and `least`
    // covers that word: for kind 1 it takes bytes 114 and 115.
    if (coreKind == 1) {
        at = 114;
        least = 117;
    } else if (coreKind == 2 || coreKind == 3) {
        at = 8;
        least = 11;
    } else {
        return nullptr;
    }
    if (extra < least) return nullptr;
    const DWORD offset = Word(devmode, publicSize + at);
    // The offset counts from the start of the driver extra, not of the DEVMODE. Testing offset >
    // extra first keeps the unsigned subtraction from wrapping.
    if (offset == 0 || offset > extra || extra - offset < kPrivatePartHeaderSize) return nullptr;
    const size_t part = publicSize + offset;
    if (Dword(devmode, part + 4) != kPrivatePartSignature) return nullptr;
    const DWORD partSize = Dword(devmode, part);
    if (partSize < kPrivatePartHeaderSize || partSize > extra - offset) return nullptr;
    return devmode.data() + part;
}

HRESULT MarkDevmodeAsCreatedJob(HANDLE printer, std::vector<BYTE>& devmode, INT coreKind)
{
    BYTE* part = CapturePrivatePart(devmode, coreKind);
    if (!part) return E_FAIL;
    CDeviceDescription_PlugIn* description = nullptr;
    try {
        description = CDXDSingleton::GetInstance()->Get(printer);
    } catch (...) {
        return E_FAIL;
    }
    if (!description) return E_FAIL;
    CDMLiteAccess lite(printer, description, reinterpret_cast<DEVMODEW*>(devmode.data()), part, nullptr);
    if (!lite.Initialize(false)) return E_FAIL;
    return lite.SetIntValue("DocEventCreateJobType", 1);
}

HDC CreateCaptureJob(HANDLE printer, const std::vector<BYTE>& devmode, INT coreKind)
{
    if (devmode.empty()) return nullptr;
    // The mark goes into a copy, because the caller's DEVMODE belongs to the application's job and
    // must stay unmarked.
    std::vector<BYTE> copy = devmode;
    if (MarkDevmodeAsCreatedJob(printer, copy, coreKind) != S_OK) return nullptr;
    CPrinterInfo info(printer, 4);
    if (!info.Update() || !info.GetInfo4() || !info.GetInfo4()->pPrinterName) return nullptr;
    const std::u16string name = info.GetInfo4()->pPrinterName;
    HDC dc = CreateDCW(u"WINSPOOL", name.c_str(), nullptr, reinterpret_cast<const DEVMODEW*>(copy.data()));
    if (!dc) return nullptr;
    const DOCINFOW document{sizeof(DOCINFOW), name.c_str(), nullptr, u"emf", 0};
    const int jobId = StartDocW(dc, &document);
    if (jobId < 1 || StartPage(dc) < 1) {
        DeleteDC(dc);
        return nullptr;
    }
    // The capture job must be rendered before the application's job that waits for its file.
    CSpoolJobInfo job(printer, static_cast<DWORD>(jobId), 1);
    // Raising the priority is best effort: if the job cannot be read or set, it goes on with the
    // priority it has. JOB_POSITION_UNSPECIFIED makes SetJobW leave the position alone, so the
    // priority decides the order.
    if (job.Update() && job.GetInfo1()) {
        job.GetInfo1()->Priority = kCaptureJobPriority;
        job.GetInfo1()->Position = JOB_POSITION_UNSPECIFIED;
        (void)SetJobW(printer, static_cast<DWORD>(jobId), 1, job.GetBuffer(), 0);
    }
    return dc;
}

HRESULT GetCaptureFileName(HANDLE printer, DWORD jobId, std::u16string& name)
{
    CSpoolJobInfo job(printer, jobId, 1);
    if (!job.Update() || !job.GetInfo1()) return E_FAIL;
    CJobInfoFileName file;
    if (file.SetJobInfo(*job.GetInfo1()) != 0) return E_FAIL;
    return file.GetFileName(&name);
}

HRESULT SendCaptureData(HANDLE printer, HDC dc, DWORD jobId, UINT32 size, const BYTE* block)
{
    // ExtEscape takes its input size as an int, so a larger block could not be passed whole.
    if (!dc || size > INT_MAX) return E_FAIL;
    std::u16string name;
    if (GetCaptureFileName(printer, jobId, name) != S_OK) return E_FAIL;
    // The size is in bytes and includes the terminator: a name of 10 units is sent as 22 bytes.
    const int nameBytes = static_cast<int>((name.size() + 1) * sizeof(WCHAR));
    if (ExtEscape(dc, PESC_OPEN_CAPTURE, nameBytes, reinterpret_cast<LPCSTR>(name.c_str()), 0, nullptr) < 1)
        return E_FAIL;
    if (ExtEscape(dc, PESC_SEND_DATA, static_cast<int>(size), reinterpret_cast<LPCSTR>(block), 0, nullptr) < 1)
        return E_FAIL;
    return S_OK;
}

HRESULT SendRenderDataByCaptureJob(const CCaptureContext& context, UINT32 size, const BYTE* block)
{
    if (!block || !size) return E_FAIL;
    HDC dc = CreateCaptureJob(context.printer, context.devmode, context.coreKind);
    if (!dc) return E_FAIL;
    HRESULT result = SendCaptureData(context.printer, dc, context.jobId, size, block);
    // These three calls run even when an escape failed, since the job is already started and the
    // context is owned here. A failure in one of them turns an earlier S_OK into E_FAIL.
    const bool pageEnded = EndPage(dc) >= 1;
    const bool documentEnded = EndDoc(dc) >= 1;
    const bool deleted = DeleteDC(dc) != FALSE;
    if (!pageEnded || !documentEnded || !deleted) result = E_FAIL;
    return result;
}

} // namespace Zqpf

// The job-information file of a job rendered later: written by the document events of the
// 32-bit application host, read and deleted by the renderer of the despooled job.
//
// Its name is public (anyone who can see the job can work it out) and it lies in a temporary
// folder, yet it carries the job's pass code and job-owner record and the renderer trusts it.
// So it is made as an owner-only file (platform/owner_file.h): exclusively, never over a file or
// link of that name, and readable only by its owner; a name that is taken sends the block to the
// capture job instead, as does a block larger than the renderer reads from such a file, and a
// file that could not be written whole is removed again, so that the capture job can make it.

#include "ui/docevent/object/CDocEvent.h"

#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/CSpoolJobInfo.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/system_probes.h"
#include "framework/jobheader/CJobInfoFileName.h"

#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/owner_file.h"
#include "platform/spooler.h"

namespace Zqpf {

namespace {

constexpr DWORD kShared = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;

} // namespace

bool CDocEvent::WriteJobInfoFile(UINT32 size, const BYTE* block)
{
    CSpoolJobInfo job(m_printer, m_jobId, 1);
    if (!block || !job.Update() || !job.GetInfo1()) return false;
    CJobInfoFileName file;
    std::u16string name;
    if (file.SetJobInfo(*job.GetInfo1()) != 0 || file.GetFileName(&name) != S_OK) return false;
    std::u16string folder;
    if (!ExpandEnvironmentFolder(folder)) return false;
    const std::u16string path = folder + name;
    if (size > kJobInfoFileLargest) return false;
    HANDLE handle = PlvCreateOwnerFileW(path.c_str());
    if (handle == INVALID_HANDLE_VALUE) return false;
    DWORD written = 0;
    const bool whole = WriteFile(handle, block, size, &written, nullptr) && written == size;
    const bool closed = CloseHandle(handle) != FALSE;
    if (whole && closed) return true;
    (void)DeleteFileW(path.c_str());
    return false;
}

bool CDocEvent::IsJobInfoFileAllowed()
{
    if (m_jobState != kJobRenderedLater) return true;
    CPrinterInfo info(m_printer, 5);
    if (info.Update() && info.GetInfo5() && (info.GetInfo5()->Attributes & kShared) != kShared) return true;
    if (!IsVistaOrLater()) return false;
    DWORD despooling = 0;
    return !GetPrinterDataDword(m_printer, u"", u"EMFDespoolingSetting", despooling) ||
           despooling == 0;
}

} // namespace Zqpf

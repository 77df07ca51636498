/*
 * Takes a job's render data from a file on disk into the PDEV's document information. ReadJobData
 * ties the steps together: the spooler's record of the job gives the path, then the file is
 * opened, read, parsed and deleted in one pass. The class holds no state of its own, so a second
 * call for the same job normally finds no file and still succeeds.
 */
#include "render/shell/escape/CEscapeStreamData.h"

#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/plugin/DocumentInfo.h"

#include "framework/foundation/CSpoolJobInfo.h"
#include "framework/foundation/system_probes.h"
#include "framework/jobheader/CJobInfoFileName.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/owner_file.h"

#include <new>
#include <vector>

CEscapeStreamData::~CEscapeStreamData() = default;

bool CEscapeStreamData::ReadJobData(COemPDEVUni* pdev, DWORD jobId, SURFOBJ* surface)
{
    if (!pdev || !pdev->GetDocumentInfo()) return false;
    std::u16string path;
    if (!MakeJobDataPath(pdev->m_hPrinter, jobId, &path)) return false;
    return LoadJobDataFile(pdev->m_pDeviceModel, pdev->GetDocumentInfo(), path, surface) >= 0;
}

bool CEscapeStreamData::MakeJobDataPath(HANDLE printer, DWORD jobId, std::u16string* path)
{
    Zqpf::CSpoolJobInfo job(printer, jobId, 1);
    if (!job.Update() || !job.GetInfo1()) return false;
    Zqpf::CJobInfoFileName name;
    std::u16string file, folder;
    // SetJobInfo must come first, as the name is built from the record it takes; it reports
    // success as 0, GetFileName as an HRESULT.
    if (name.SetJobInfo(*job.GetInfo1()) != 0 || FAILED(name.GetFileName(&file))) return false;
    if (!Zqpf::ExpandEnvironmentFolder(folder)) return false;
    *path = folder + file;
    return true;
}

LONG CEscapeStreamData::LoadJobDataFile(Zqpf::IDeviceModelMgr* model, DocumentInfoBase* info,
                                        const std::u16string& path, SURFOBJ* surface)
{
    ULONGLONG size = 0;
    HANDLE file = PlvOpenOwnerFileW(path.c_str(), Zqpf::kJobInfoFileLargest, &size);
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_NOT_FOUND ? 0 : -1;
    std::vector<BYTE> bytes;
    LONG result = -1;
    try {
        bytes.resize(static_cast<size_t>(size));
        DWORD read = 0;
        // A short read counts as failure, so the parser never sees a partly filled buffer. An
        // empty file gives 0, the same result as a missing one.
        if (ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr) && read == bytes.size()) {
            if (info) (void)info->ParseRenderData(model, read, bytes.data(), surface);
            result = static_cast<LONG>(read);
        }
    } catch (const std::bad_alloc&) {
        // Memory may also run out inside the parser; catching it here lets the delete and close
        // below still run.
        result = -1;
    }
    // The data are the job's and the file its own: it goes once it was taken, whatever it held.
    (void)PlvDeleteOpenedFileW(path.c_str(), file);
    CloseHandle(file);
    return result;
}

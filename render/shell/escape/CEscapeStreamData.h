#pragma once
// CEscapeStreamData: the reader of a job's job-information file, at the StartDoc of a job that
// the UI plug-in did not announce to this renderer (job state 3), for which it may have left the
// render data in that file instead of sending it (the 32-bit application host). Made on the
// stack at StartDoc.
//
// The file's name can be worked out by anyone from the spooler's public job data and it lies in
// a temporary folder, so it is read only when it is a regular file of one name, the user's own,
// that no one else may write, no larger than a render data block may be (kJobInfoFileLargest),
// opened without following a link (platform/owner_file.h). Such a file is read whole, its bytes
// walked by the bounded render data parser, and deleted after reading; a file that fails these
// checks is neither read nor deleted. The virtual operations keep their order.

#include "platform/ddi.h"
#include "platform/types.h"

#include <string>

class COemPDEVUni;
class DocumentInfoBase;

namespace Zqpf {
class IDeviceModelMgr;
}

class CEscapeStreamData
{
public:
    CEscapeStreamData() = default;
    CEscapeStreamData(const CEscapeStreamData&) = delete;
    CEscapeStreamData& operator=(const CEscapeStreamData&) = delete;
    virtual ~CEscapeStreamData();

    // The job's file into the PDEV's document information, through its settings model. False
    // when the path cannot be made or the file was there and could not be taken (a missing
    // file is no failure: true).
    virtual bool ReadJobData(COemPDEVUni* pdev, DWORD jobId, SURFOBJ* surface);
    // The temporary folder and the file name of the job's level-1 spooler record; false when
    // the record or the folder cannot be had (*path unchanged).
    virtual bool MakeJobDataPath(HANDLE printer, DWORD jobId, std::u16string* path);
    // The file's size when it was read (its data then handed to the render data parser, whose
    // answer is not looked at, and the file deleted); 0 when there is no file; -1 when one is
    // there and is refused, or cannot be read whole (a refused file is left alone).
    virtual LONG LoadJobDataFile(Zqpf::IDeviceModelMgr* model, DocumentInfoBase* info, const std::u16string& path,
                                 SURFOBJ* surface);
};

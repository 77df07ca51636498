#pragma once
// Owner of one GetJobW answer: a print job's information at one level.

#include "platform/spooler.h"
#include "platform/types.h"

#include <memory>

namespace Zqpf {

// Holds the buffer that GetJobW filled (null when none), the printer handle (borrowed: it must
// stay open while Update is called), the job id and the information level (callers use 1 and
// 2). The record's strings and DEVMODE point into the buffer, so they live until the next
// Update or the end of the object. Not copyable; one thread at a time.
class CSpoolJobInfo
{
public:
    CSpoolJobInfo(HANDLE printer, DWORD jobId, WORD level)
        : m_printer(printer), m_jobId(jobId), m_level(level)
    {
    }
    CSpoolJobInfo(const CSpoolJobInfo&) = delete;
    CSpoolJobInfo& operator=(const CSpoolJobInfo&) = delete;
    // Frees the buffer.
    ~CSpoolJobInfo() = default;

    // Frees the buffer held, asks GetJobW for the job at the object's level for the size and,
    // when it is not 0, allocates and fetches. The buffer is kept only when the fetch succeeds.
    // True when a buffer is held afterwards; false (and no buffer) when the spooler cannot
    // answer, for instance for a job that is not the printer's.
    bool Update();

    // The buffer, or null. Owned by this object.
    BYTE* GetBuffer() const { return m_buffer.get(); }
    WORD GetLevel() const { return m_level; }
    DWORD GetJobId() const { return m_jobId; }
    HANDLE GetPrinter() const { return m_printer; }

    // The buffer typed for its level; null without a buffer or when the object's level is
    // another one. Callers may change the fields (to hand the record back to SetJobW).
    JOB_INFO_1W* GetInfo1() const
    {
        return m_level == 1 ? reinterpret_cast<JOB_INFO_1W*>(m_buffer.get()) : nullptr;
    }
    JOB_INFO_2W* GetInfo2() const
    {
        return m_level == 2 ? reinterpret_cast<JOB_INFO_2W*>(m_buffer.get()) : nullptr;
    }

private:
    std::unique_ptr<BYTE[]> m_buffer;
    HANDLE m_printer;
    DWORD m_jobId;
    WORD m_level;
};

} // namespace Zqpf

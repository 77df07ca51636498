/*
 * Refetches one job's record by handing the shared spool helper a GetJobW call bound to this
 * object's printer, job and level.
 */
#include "framework/foundation/CSpoolJobInfo.h"

#include "framework/foundation/spool_record.h"

namespace Zqpf {

bool CSpoolJobInfo::Update()
{
    m_buffer.reset();
    m_buffer = detail::FetchSpoolRecord([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return GetJobW(m_printer, m_jobId, m_level, buffer, size, needed);
    });
    return m_buffer != nullptr;
}

} // namespace Zqpf

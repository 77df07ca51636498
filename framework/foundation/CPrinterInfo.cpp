/*
 * Refetches a printer's record by handing the shared spool helper a GetPrinterW call bound to this
 * object's handle and level.
 */
#include "framework/foundation/CPrinterInfo.h"

#include "framework/foundation/spool_record.h"

namespace Zqpf {

bool CPrinterInfo::Update()
{
    m_buffer.reset();
    m_buffer = detail::FetchSpoolRecord([&](LPBYTE buffer, DWORD size, LPDWORD needed) {
        return GetPrinterW(m_printer, m_level, buffer, size, needed);
    });
    return m_buffer != nullptr;
}

} // namespace Zqpf

#include "ui/sheets/bidi/CBidiADCInitializer.h"

#include "ui/sheets/bidi/printer_bidi.h"

#include "framework/model/manager/IDataMgr.h"

namespace Zqpf {

void CBidiADCInitializer::StartStatusMonitor()
{
    ++m_starts;
    if (!m_data) return;
    // The values go first; a value that cannot be written does not keep the program from starting.
    (void)WriteBidiRegistryValues(PrinterUserSubKey{m_data->GetContext(), kPrinterBidiSubKey}, m_data);
    CBidiExe program;
    if (program.Initialize(m_data)) (void)program.Execute(false);
}

} // namespace Zqpf

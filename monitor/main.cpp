// plvmon: the status monitor of the network printer.
//
//   plvmon [STM|ALE|CMD|INI|DRV|JBG]
//
// The mode word is the last word of the command line (monitor/app/run_mode.h); the monitor's
// data files lie in the program folder of the machine's Program Files folder
// (monitor/app/monitor_files.h), and the printer's UDP port is the machine setting
// "MonitorPrinterPort" (PLV_MONITORPRINTERPORT, default 9101). Message boxes are shown on the
// standard error, as no one sees this machine's screen; with nobody to answer it, the status
// window ends after its first refresh as an Escape would.

#include "monitor/app/CStmApp.h"
#include "monitor/app/monitor_files.h"
#include "monitor/channel/CJTK_R8.h"
#include "monitor/channel/CTolvyUsb.h"

#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/settings.h"
#include "platform/utf.h"

#include <cstdio>

namespace {

USHORT PrinterPort()
{
    const DWORD port = PlvGetSettingDword("MonitorPrinterPort", CTolvyUsb::kDefaultPrinterPort);
    return port > 0 && port <= 0xFFFF ? static_cast<USHORT>(port) : CTolvyUsb::kDefaultPrinterPort;
}

// The program's objects, made before it starts.
CTolvyUsb g_channel(Stm::DataFilePath(Stm::kSettingsFileName), PrinterPort());
CJTK_R8 g_queries(g_channel, Stm::DataFilePath(Stm::kSettingsFileName),
                  Stm::DataFilePath(Stm::kMessageFileName));
CStmApp theApp(g_channel, g_queries);

} // namespace

int main()
{
    PlvSetMessageBoxObserver([](const PlvMessageBoxRecord& box, int) {
        std::fprintf(stderr, "plvmon: message box \"%s\": %s\n", PlvUtf16ToUtf8(box.caption).c_str(),
                     PlvUtf16ToUtf8(box.text).c_str());
    });
    return AfxWinMain(GetModuleHandleW(nullptr), nullptr, nullptr, 1);
}

/*
 * Writes a command's trace through CLog, where the configuration and mask are kept. BeginTrace has
 * to come first, because it sets that configuration; TraceDevmodes and EndTrace merely read the
 * mask and do nothing when their bits are off.
 */
#include "host/trace_log.h"

#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/CLog.h"
#include "framework/foundation/log_enabler.h"
#include "framework/model/devmode/log_dumps.h"

#include <mutex>
#include <string>

namespace plvhost {

using Zqpf::CLog;

void BeginTrace(HANDLE printer, const char* command)
{
    static std::once_flag configured;
    // The first caller's printer decides the configuration for the whole process; later calls with
    // another printer skip this block.
    std::call_once(configured, [printer] {
        std::u16string folder, enabler;
        DWORD mask = 0;
        LONG expiry = 0;
        (void)Zqpf::CheckLogEnabler(printer, folder, mask, expiry, enabler);
        CLog::SetConfig(folder, mask, expiry, enabler);
        CLog::SetConfigFilePath(Zqpf::GetDependentFileByExt(printer, u".cfg"));
    });
    if (CLog::GetTraceMask() & CLog::kTraceInterfaceTimes)
        CLog(CLog::kInterfaceTraceFile, FALSE) << command << '\n' << std::flush;
}

void TraceDevmodes(const DEVMODEW* devmode, Zqpf::IDeviceModelMgr* manager)
{
    const DWORD mask = CLog::GetTraceMask();
    // Tested before the log object is made, so an unwanted dump costs no more than reading the
    // mask.
    if ((mask & (CLog::kTracePublicDevmode | CLog::kTraceDmFields | CLog::kTracePrivateDevmode)) == 0) return;
    CLog log;
    if (mask & CLog::kTracePublicDevmode) CLog::DumpPublicDevmode(log, devmode);
    if (mask & CLog::kTraceDmFields) CLog::DumpDmFields(log, devmode);
    if (mask & CLog::kTracePrivateDevmode) Zqpf::DumpPrivateDevmode(log, manager);
}

void EndTrace(const char* command)
{
    // The same bit as for the entry line, so the two lines appear as a pair.
    if ((CLog::GetTraceMask() & CLog::kTraceInterfaceTimes) == 0) return;
    CLog log(CLog::kInterfaceTraceFile, TRUE);
    log << command << " " << CLog::GetElapsedTime() << '\n' << std::flush;
}

} // namespace plvhost

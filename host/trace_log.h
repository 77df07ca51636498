#pragma once
// The main job's trace, as the plug-ins' interface entry points write it (framework/foundation/
// CLog.h): switched on by the log enabler of the printer's driver (or the "Log" key of the
// section [Log] of its configuration file), written below the fixed log folder PLV_ROOT/log.
//
// With the trace mask bit 0x10000000 the command's entry and exit lines, with the elapsed time,
// go to "DDI_UM_TRACE_LOG.txt"; with the bits 0x1, 0x2 and 0x4 the public DEVMODE, its field
// bits and the private DEVMODE's settings are dumped into "DEBUG_LOG.txt" (secrets hidden).

#include "platform/devmode.h"
#include "platform/types.h"

namespace Zqpf {
class IDeviceModelMgr;
}

namespace plvhost {

// Finds the enabler of `printer` and hands the trace what it says, once per process, with the
// driver's configuration file; then writes the entry line of `command` when the mask asks.
void BeginTrace(HANDLE printer, const char* command);
// The dumps the mask asks for.
void TraceDevmodes(const DEVMODEW* devmode, Zqpf::IDeviceModelMgr* manager);
// The exit line of `command` with the time since its entry, when the mask asks.
void EndTrace(const char* command);

} // namespace plvhost

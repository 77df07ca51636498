#pragma once
// Which print core the plug-ins of this process serve.
//
// One process-wide value: 0 the Unidrv core (GPD keyword maps), 1 the PostScript core (PPD
// keyword maps), 2 not yet known, its start value. It is set whenever a core helper is handed to
// a plug-in or to a device model manager, and read wherever GPD and PPD handling differ (the
// keyword map that keeps a feature out of the settings stores, where the plug-in's private part
// lies in a DEVMODE). Reads and writes are atomic; the last writer wins.

#include "platform/types.h"

namespace Zqpf {

inline constexpr LONG kCoreDriverUnidrv = 0;
inline constexpr LONG kCoreDriverPostScript = 1;
inline constexpr LONG kCoreDriverUnknown = 2;

LONG GetCoreDriverKind();
void SetCoreDriverKind(LONG kind);

} // namespace Zqpf

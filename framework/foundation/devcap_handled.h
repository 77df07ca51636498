#pragma once
// Which DeviceCapabilities questions the UI plug-in answers itself.

#include "platform/types.h"

namespace Zqpf {

// True when the UI plug-in answers the DeviceCapabilities index itself; the plug-in returns
// E_NOTIMPL for every other index so that the core driver answers it. DC_PAPERS (2),
// DC_PAPERSIZE (3), DC_DUPLEX (7), DC_PAPERNAMES (16), DC_COLLATE (22) and DC_STAPLE (30) are
// handled whatever the flag; with `postScriptCore` 0 (the Unidrv core) also DC_MINEXTENT (4),
// DC_MAXEXTENT (5), DC_BINS (6), DC_BINNAMES (12), DC_ENUMRESOLUTIONS (13), DC_TRUETYPE (15),
// DC_ORIENTATION (17), DC_COLORDEVICE (32) and DC_NUP (33).
bool IsDevCapHandled(WORD index, BOOL postScriptCore);

} // namespace Zqpf

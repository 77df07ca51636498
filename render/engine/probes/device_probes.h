#pragma once
// Probes of the device description through the plug-in PDEV of a renderer context: capability
// bits, the device mode, the default form folder and option ranges.

#include "platform/types.h"

#include <string>

struct XLPDEV;
class COemPDEVUni;

// 1 when the device-description key of capability `bit` is exactly "True"; the bits 0x10000,
// 0x20000 and 0x40000 answer 1 without a key, 0x2000 and unlisted bits 0:
//   0x400 "*CapSupport_BOOKLET_ORDER_FACEUP:"   0x800 "*CapSupport_RYOBI_FONT:"
//   0x1000 "*CapSupport_HEISEI_FONT:"           0x2000000 "*CapSupport_JBA:"
//   0x4000000 "*CapSupport_KVOR_BKTP:"          0x20000000 "*CapSupport_FONTHDR_WO_METRICS:"
//   0xFFFF0024 "*CapSupport_ENABLE_NQD_INTERACTION:"  0xFFFF0026 "*CapSupport_INTERPOSER_BY_PDL:"
//   0xFFFF002A "*CapSupport_CONST_BOXPRINT:"   0xFFFF002D "*CapSupport_COMBO_BKLT_FINISHING:"
//   0xFFFF0035 "*CapSupport_SWITCH_BOOKLET_HEADERFOOTER:"
//   0xFFFF003C "*CapSupport_PCL_NEWSECTION_COMMAND:"
int XLHasCapSupport(XLPDEV* pdev, DWORD bit);
// The description key of a capability bit, null for a bit without one.
const char* XLCapSupportKey(DWORD bit);

// The device mode: 1 PRINTER, 2 DIRECTFAX, 3 PRINTER_MN, 4 MF_MN ("*RMDeviceMode:" read as 0 to
// 3, plus 1); 0 when the key is absent or has another value.
int XLGetDeviceMode(XLPDEV* pdev);

// The default form-overlay folder: the "*DefaultOption:" of the feature "FormFolder" with a
// backslash appended (at most 260 characters), a new text freed with XLFreeBuffer; null when
// the model has no such value.
WCHAR* XLGetFormFolderDefault(XLPDEV* pdev);

// The integers of "*MinValue:" and "*MaxValue:" of the current option of `feature`; 1 when both
// exist, else 0 (outputs unchanged).
int XLGetOptionMinMax(COemPDEVUni* pdev, const char* feature, LONG* minimum, LONG* maximum);

// The renderer's trace folder below the machine root's log folder, "log/DEBUG_LOG/WIN2000"
// relative to PLV_ROOT (the folders are made, 0700 and without following a link, when the
// trace file is first opened); the same place as the framework's trace files.
std::string XLGetDebugLogDirectory();

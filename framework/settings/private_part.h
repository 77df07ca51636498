#pragma once
// Where the plug-in's private part lies in a whole DEVMODE.
//
// A DEVMODE is the public part (dmSize bytes) followed by dmDriverExtra bytes of driver data:
// first the core driver's own private part, then the plug-in's. The core part's size is the
// 16-bit word at its offset 8 under Unidrv and at its offset 114 under PostScript; a driver
// extra too short to hold that word counts as a core part of size 0. The plug-in's part starts
// with a 32-byte header (size, signature 0x5A515046, version, copies of the three, model id,
// two flag bytes) followed by the value area in which the private DEVMODE store keeps its
// features.

#include "platform/devmode.h"
#include "platform/types.h"

namespace Zqpf {

inline constexpr DWORD kPrivatePartSignature = 0x5A515046;
inline constexpr DWORD kPrivatePartHeaderSize = 32;

// The plug-in's private part inside `devmode`, a buffer of `size` bytes holding a DEVMODE,
// under the core `coreKind` (see core_driver_kind.h). The DEVMODE is outside input and is read
// field by field: null when `devmode` is null, the core is not known (kCoreDriverUnknown or
// another value), dmSize + dmDriverExtra exceed `size` or dmSize is smaller than the public
// part, the part's header does not fit inside the driver extra, or the header does not carry
// the signature. On success the part's header lies inside the DEVMODE; how much of its value
// area does is for the caller to check (GetPrivatePartEnd).
BYTE* GetPluginPrivatePart(DEVMODEW* devmode, DWORD size, LONG coreKind);

// One past the last byte of the DEVMODE's driver data (dmSize + dmDriverExtra from its start);
// the caller has checked that the DEVMODE fits its buffer (GetPluginPrivatePart did).
BYTE* GetPrivatePartEnd(DEVMODEW* devmode);

} // namespace Zqpf

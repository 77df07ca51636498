#include "ui/docevent/object/CDocEventPCLKVL.h"
#include "ui/docevent/object/CDocEventPS.h"

#include "platform/devmode.h"

#include <cstddef>

namespace Zqpf {

namespace {

// The word at dmSize + `at` when the driver extra reaches past it (`least` bytes or more) and
// the DEVMODE's header lies within `size`; else 0.
WORD CoreSizeWord(const BYTE* devmode, DWORD size, DWORD at, DWORD least)
{
    if (!devmode || size < offsetof(DEVMODEW, dmFields)) return 0;
    const DWORD publicSize = devmode[offsetof(DEVMODEW, dmSize)] | (devmode[offsetof(DEVMODEW, dmSize) + 1] << 8);
    const DWORD extra =
        devmode[offsetof(DEVMODEW, dmDriverExtra)] | (devmode[offsetof(DEVMODEW, dmDriverExtra) + 1] << 8);
    if (extra < least || UINT64(publicSize) + at + 2 > size) return 0;
    return static_cast<WORD>(devmode[publicSize + at] | (devmode[publicSize + at + 1] << 8));
}

} // namespace

WORD CDocEventPCLKVL::GetPrivatePartOffset(const BYTE* devmode, DWORD size)
{
    return CoreSizeWord(devmode, size, 8, 11);
}

void CDocEventPCLKVL::LocatePrivatePart()
{
    LocateAtCoreOffset();
}

WORD CDocEventPS::GetPrivatePartOffset(const BYTE* devmode, DWORD size)
{
    return CoreSizeWord(devmode, size, 114, 117);
}

void CDocEventPS::LocatePrivatePart()
{
    LocateAtCoreOffset();
}

} // namespace Zqpf

/*
 * Finds the plug-in's part of a DEVMODE by walking over the public part and the core driver's
 * part, whose sizes are read from the buffer itself. Each size is checked against what remains
 * before the next read depends on it. The end function repeats none of these checks, so it may
 * only follow a successful lookup.
 */
#include "framework/settings/private_part.h"

#include "framework/settings/core_driver_kind.h"

#include <cstddef>
#include <cstring>

namespace Zqpf {

namespace {

WORD LoadWord(const BYTE* p)
{
    return static_cast<WORD>(p[0] | (p[1] << 8));
}

DWORD LoadDword(const BYTE* p)
{
    DWORD v = 0;
    std::memcpy(&v, p, sizeof(v));
    return v;
}

} // namespace

BYTE* GetPluginPrivatePart(DEVMODEW* devmode, DWORD size, LONG coreKind)
{
    if (!devmode || (coreKind != kCoreDriverUnidrv && coreKind != kCoreDriverPostScript)) return nullptr;
    BYTE* bytes = reinterpret_cast<BYTE*>(devmode);
    // This covers dmSize and dmDriverExtra, which lie before dmFields, so both can be read.
    if (size < offsetof(DEVMODEW, dmFields)) return nullptr;
    const DWORD publicSize = LoadWord(bytes + offsetof(DEVMODEW, dmSize));
    const DWORD extra = LoadWord(bytes + offsetof(DEVMODEW, dmDriverExtra));
    if (publicSize < offsetof(DEVMODEW, dmFields) || publicSize + extra > size) return nullptr;
    // The word that gives the core part's size, and the driver extra it needs.
    const DWORD sizeWordAt = coreKind == kCoreDriverUnidrv ? 8 : 114;
    const DWORD coreSize = extra >= sizeWordAt + 3 ? LoadWord(bytes + publicSize + sizeWordAt) : 0;
    // Comparing coreSize first keeps the unsigned subtraction from wrapping. With an extra of 100
    // and a core part of 60, 40 bytes remain, enough for the 32-byte header.
    if (coreSize > extra || kPrivatePartHeaderSize > extra - coreSize) return nullptr;
    BYTE* part = bytes + publicSize + coreSize;
    if (LoadDword(part + 4) != kPrivatePartSignature) return nullptr;
    return part;
}

BYTE* GetPrivatePartEnd(DEVMODEW* devmode)
{
    BYTE* bytes = reinterpret_cast<BYTE*>(devmode);
    return bytes + LoadWord(bytes + offsetof(DEVMODEW, dmSize)) +
           LoadWord(bytes + offsetof(DEVMODEW, dmDriverExtra));
}

} // namespace Zqpf

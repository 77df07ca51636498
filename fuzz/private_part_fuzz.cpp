// Feeds bytes to the search for the plug-in's private part in a DEVMODE, under both cores.
// Whatever is found must lie, with its header, inside the DEVMODE's bytes and the buffer, and
// carry the signature. Anything else, or a read out of bounds, is a finding.
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 0x20000) return 0;
    // A buffer of exactly the input's size, so that a read beyond it is caught.
    auto copy = std::make_unique<BYTE[]>(size == 0 ? 1 : size);
    if (size) std::memcpy(copy.get(), data, size);
    DEVMODEW* devmode = reinterpret_cast<DEVMODEW*>(copy.get());
    for (LONG core : {Zqpf::kCoreDriverUnidrv, Zqpf::kCoreDriverPostScript, Zqpf::kCoreDriverUnknown}) {
        BYTE* part = Zqpf::GetPluginPrivatePart(devmode, static_cast<DWORD>(size), core);
        if (!part) continue;
        if (core == Zqpf::kCoreDriverUnknown) std::abort();
        BYTE* end = Zqpf::GetPrivatePartEnd(devmode);
        if (part < copy.get() || end > copy.get() + size ||
            end - part < static_cast<std::ptrdiff_t>(Zqpf::kPrivatePartHeaderSize))
            std::abort();
        DWORD signature = 0;
        std::memcpy(&signature, part + 4, 4);
        if (signature != Zqpf::kPrivatePartSignature) std::abort();
    }
    return 0;
}

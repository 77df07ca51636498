// Feeds bytes as a whole DEVMODE (its dmSize + dmDriverExtra bytes, as the core hands one over) to
// the lite accessor over the sample model's description: every value of the private part is read,
// and integers are written, through the part the search finds and through the part a caller
// takes unchecked after the public fields. Reads and writes must stay inside the buffer.
#include "fuzz/fuzz_support.h"

#include "framework/model/devmode/CDMLiteAccess.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <list>
#include <memory>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < sizeof(DEVMODEW) || size > 0x20000) return 0;
    auto copy = std::make_unique<BYTE[]>(size);
    std::memcpy(copy.get(), data, size);
    DEVMODEW* devmode = reinterpret_cast<DEVMODEW*>(copy.get());
    // A DEVMODE whose sizes do not fit its buffer never reaches the plug-ins.
    if (DWORD(devmode->dmSize) + devmode->dmDriverExtra > size) return 0;
    Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
    BYTE* found = Zqpf::GetPluginPrivatePart(devmode, static_cast<DWORD>(size), Zqpf::kCoreDriverUnidrv);
    BYTE* unchecked =
        devmode->dmDriverExtra >= Zqpf::kPrivatePartHeaderSize ? copy.get() + devmode->dmSize : nullptr;
    const auto& description = plvfuzz::SampleDescription();
    for (BYTE* part : {found, unchecked}) {
        if (!part) continue;
        Zqpf::CDMLiteAccess lite(nullptr, &description, devmode, part, nullptr);
        plvfuzz::Check(lite.Initialize(false));
        for (const auto& entry : lite.GetPrivateDevmodeList()) {
            std::string option;
            (void)lite.GetValue(entry.keyword, option);
            (void)lite.SetIntValue(entry.keyword, 1);
            std::list<std::string> options;
            (void)lite.GetOptionList(entry.keyword, options);
        }
        INT copies = 0;
        (void)lite.GetIntValue("Copies", copies);
    }
    return 0;
}

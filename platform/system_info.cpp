/*
 * Fills SYSTEM_INFO from the host's sysconf values, some fixed constants and a processor
 * architecture that a setting can override. The setting is read again at each call, so a change
 * takes effect at once. During static initialization both entry points are registered as built-in
 * procedures, which lets lookups by name reach the same functions as direct calls.
 */
#include "platform/system_info.h"

#include "platform/module.h"
#include "platform/settings.h"

#include <unistd.h>

#include <cstring>
#include <string>

namespace {

WORD HostArchitecture()
{
#if defined(__x86_64__)
    return PROCESSOR_ARCHITECTURE_AMD64;
#elif defined(__i386__)
    return PROCESSOR_ARCHITECTURE_INTEL;
#elif defined(__aarch64__)
    return PROCESSOR_ARCHITECTURE_ARM64;
#elif defined(__arm__)
    return PROCESSOR_ARCHITECTURE_ARM;
#else
    return PROCESSOR_ARCHITECTURE_UNKNOWN;
#endif
}

// Only a is raised to upper case, so b must already be upper case or it can't match.
bool EqualsAscii(std::string a, const char* b)
{
    for (char& c : a)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return a == b;
}

WORD Architecture()
{
    const std::optional<std::string> setting = PlvGetSetting("ProcessorArchitecture");
    if (!setting || setting->empty()) return HostArchitecture();
    struct CName
    {
        const char* name;
        WORD value;
    };
    for (const CName& n :
         {CName{"X86", PROCESSOR_ARCHITECTURE_INTEL}, CName{"AMD64", PROCESSOR_ARCHITECTURE_AMD64},
          CName{"ARM", PROCESSOR_ARCHITECTURE_ARM}, CName{"ARM64", PROCESSOR_ARCHITECTURE_ARM64}})
        if (EqualsAscii(*setting, n.name)) return n.value;
    // A text that matched no name is read as a number: "9" gives AMD64, while "sparc" falls back
    // to UNKNOWN.
    const DWORD number = PlvGetSettingDword("ProcessorArchitecture", PROCESSOR_ARCHITECTURE_UNKNOWN);
    // Without the range check the cast would drop high bits, and 0x10009 would pass as 9, AMD64.
    return number > 0xFFFF ? PROCESSOR_ARCHITECTURE_UNKNOWN : static_cast<WORD>(number);
}

} // namespace

void GetSystemInfo(LPSYSTEM_INFO info)
{
    if (!info) return;
    // Clears the fields not set below, such as dwProcessorType and wProcessorLevel, so callers
    // never read leftovers.
    std::memset(info, 0, sizeof(*info));
    info->wProcessorArchitecture = Architecture();
    const long page = ::sysconf(_SC_PAGESIZE);
    info->dwPageSize = page > 0 ? static_cast<DWORD>(page) : 4096;
    info->lpMinimumApplicationAddress = reinterpret_cast<LPVOID>(0x10000);
    info->lpMaximumApplicationAddress = reinterpret_cast<LPVOID>(0x7FFFFFFEFFFF);
    const long processors = ::sysconf(_SC_NPROCESSORS_ONLN);
    info->dwNumberOfProcessors = processors > 0 ? static_cast<DWORD>(processors) : 1;
    // One bit per processor, so 8 processors give 0xFF. From 64 on the shift would reach the width
    // of the type, which is undefined, so all bits are set directly.
    info->dwActiveProcessorMask =
        info->dwNumberOfProcessors >= 64 ? ~DWORD_PTR(0) : (DWORD_PTR(1) << info->dwNumberOfProcessors) - 1;
    info->dwAllocationGranularity = 65536;
}

void GetNativeSystemInfo(LPSYSTEM_INFO info)
{
    GetSystemInfo(info);
}

namespace {

void RegisterSystemInfoBuiltins()
{
    PlvRegisterBuiltinProc(u"kernel32.dll", "GetSystemInfo",
                           reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetSystemInfo)));
    PlvRegisterBuiltinProc(u"kernel32.dll", "GetNativeSystemInfo",
                           reinterpret_cast<FARPROC>(reinterpret_cast<void (*)()>(&GetNativeSystemInfo)));
}

} // namespace

// Callers bind GetNativeSystemInfo by name from "kernel32.dll" at run time; the linker keeps this
// object in every program through the platform's link options, so the names are always there.
extern "C" {
// A const at namespace scope has internal linkage by default; this extern declaration makes the
// symbol visible to the linker by its plain C name.
extern const bool PlvSystemInfoBuiltins;
// The comma expression runs the registration as this constant is initialized, then yields true.
const bool PlvSystemInfoBuiltins = (RegisterSystemInfoBuiltins(), true);
}

/*
 * Answers features about the running system from fixed tables of option names. The shared base
 * class refuses attributes, data and writes, and sends DoGetOption on to DoGetOptionFromDevmode,
 * so a derived class supplies only its probe and its option list. Each probe picks an entry of the
 * same table that its list call hands out, so a current option is one of the listed texts. DEVMODE
 * arguments are ignored throughout.
 */
#include "framework/model/features/CFeature_System.h"

#include "framework/foundation/system_probes.h"
#include "framework/model/devmodels/CDeviceModelContainer.h"

#include "platform/errors.h"
#include "platform/module.h"
#include "platform/system_info.h"

namespace Zqpf {

namespace {

// Order matters: entry i stands for version class i + 1, so a new name goes at the end, together
// with a higher upper bound in CFeature_OSType::DoGetOptionFromDevmode.
const char* const kOSTypes[] = {"Windows2000", "WindowsXP", "Windows2003", "WindowsVista",
                                "Windows10OrLater"};
const char* const kCPUTypes[] = {"Intelx86", "AMD64"};
const char* const kPluginTypes[] = {"PScript", "UniDrv"};

// N is deduced from the array, so kCPUTypes answers a count of 2. The caller receives the static
// table itself and must neither free nor change it.
template <size_t N> HRESULT AnswerList(const char* const (&list)[N], const char*** options, DWORD* count)
{
    if (!options || !count) return E_FAIL;
    *options = const_cast<const char**>(list);
    *count = static_cast<DWORD>(N);
    return S_OK;
}

} // namespace

CFeature_System::CFeature_System(IDeviceModelMgr* owner, CDeviceModelContainer* container,
                                 const char* keyword)
    : CFeature(owner, container, keyword, kPlugIn, false)
{
}

CFeature_System::~CFeature_System() = default;

HRESULT CFeature_System::BindAttributeAccessor(const char*, CDDAttribute*)
{
    return E_FAIL;
}

HRESULT CFeature_System::GetOptionAttribute(const char*, const char*, DWORD*, PBYTE*, DWORD*)
{
    return E_FAIL;
}

HRESULT CFeature_System::BindOptionAttributeAccessor(const char*, const char*, CDDAttribute*)
{
    return E_FAIL;
}

INT CFeature_System::GetFeatureType()
{
    return 0;
}

BYTE CFeature_System::GetInputType()
{
    return kInputUnknown;
}

HRESULT CFeature_System::DoGetFeatureAttribute(const char*, DWORD*, PBYTE*, DWORD*)
{
    return E_FAIL;
}

HRESULT CFeature_System::DoGetData(PVOID, DWORD*)
{
    return E_FAIL;
}

HRESULT CFeature_System::DoGetOption(const char** option)
{
    return DoGetOptionFromDevmode(nullptr, 0, option);
}

HRESULT CFeature_System::DoSetOptionsInDevmode(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION*, DWORD,
                                               DWORD*, DWORD*)
{
    return E_FAIL;
}

HRESULT CFeature_System::DoSetData(const void*, DWORD)
{
    return E_FAIL;
}

HRESULT CFeature_System::DoSetOption(const char*, DWORD*)
{
    return E_FAIL;
}

CFeature_OSType::CFeature_OSType(IDeviceModelMgr* owner, CDeviceModelContainer* container)
    : CFeature_System(owner, container, "OSType")
{
}

HRESULT CFeature_OSType::DoGetOptionFromDevmode(DEVMODEW*, DWORD, const char** option)
{
    if (!option) return E_FAIL;
    const int type = GetOSVersionType();
    // Guards the index below: class 5 reads kOSTypes[4], while 0 or 6 fails and leaves *option
    // untouched.
    if (type < 1 || type > 5) return E_FAIL;
    *option = kOSTypes[type - 1];
    return S_OK;
}

HRESULT CFeature_OSType::EnumModelOptions(const char*** options, DWORD* count)
{
    return AnswerList(kOSTypes, options, count);
}

CFeature_CPUType::CFeature_CPUType(IDeviceModelMgr* owner, CDeviceModelContainer* container)
    : CFeature_System(owner, container, "CPUType")
{
}

HRESULT CFeature_CPUType::DoGetOptionFromDevmode(DEVMODEW*, DWORD, const char** option)
{
    if (!option) return E_FAIL;
    const HMODULE kernel = LoadLibraryW(u"Kernel32.dll");
    if (!kernel) return E_FAIL;
    using CGetInfo = void (*)(LPSYSTEM_INFO);
    auto get = reinterpret_cast<CGetInfo>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetNativeSystemInfo")));
    // The order matters for a 32-bit process on 64-bit Windows, where GetSystemInfo describes the
    // emulated x86 processor and GetNativeSystemInfo the real one.
    if (!get)
        get =
            reinterpret_cast<CGetInfo>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetSystemInfo")));
    SYSTEM_INFO info{};
    // Zero is the value for x86, so a merely zeroed structure would pass for "Intelx86" if the
    // call left the field alone.
    info.wProcessorArchitecture = PROCESSOR_ARCHITECTURE_UNKNOWN;
    if (get) get(&info);
    FreeLibrary(kernel);
    // After FreeLibrary the pointer is only compared with null, not called.
    if (!get) return E_FAIL;
    switch (info.wProcessorArchitecture) {
    case PROCESSOR_ARCHITECTURE_INTEL:
        *option = kCPUTypes[0];
        return S_OK;
    case PROCESSOR_ARCHITECTURE_AMD64:
        *option = kCPUTypes[1];
        return S_OK;
    default:
        return E_FAIL;
    }
}

HRESULT CFeature_CPUType::EnumModelOptions(const char*** options, DWORD* count)
{
    return AnswerList(kCPUTypes, options, count);
}

CFeature_PluginType::CFeature_PluginType(IDeviceModelMgr* owner, CDeviceModelContainer* container)
    : CFeature_System(owner, container, "PluginType")
{
}

// Overrides GetOptionList itself, not EnumModelOptions as the two siblings do; the selection
// argument has no effect.
HRESULT CFeature_PluginType::GetOptionList(const char*** options, DWORD* count, DWORD)
{
    return AnswerList(kPluginTypes, options, count);
}

HRESULT CFeature_PluginType::DoGetOptionFromDevmode(DEVMODEW*, DWORD, const char** option)
{
    // Without a container the condition below is false and the answer is "PScript".
    if (!option) return E_FAIL;
    *option = m_container && m_container->IsUnidrv() ? kPluginTypes[1] : kPluginTypes[0];
    return S_OK;
}

} // namespace Zqpf

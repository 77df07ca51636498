/*
 * Forwards each Adc call to the matching entry of a library that is loaded at run time. Reach
 * copies the path and the loader functions out of the one shared CBinding, loads the library and
 * looks up the entry; Call then runs it, and CEntry gives the reference back on the way out.
 * Opening and closing a device differ: the open hands its reference to the shared map, and the
 * close releases it after the library's own close. AdcSetLibraryPath must have succeeded before
 * any entry can be reached.
 */
#include "framework/ddm/deviceconfig/adc_binding.h"

#include "platform/module.h"
#include "platform/reset.h"

#include <cstring>
#include <map>
#include <mutex>
#include <string>

namespace Zqpf {

namespace {

// The system's path buffer: 259 characters and a NUL.
constexpr size_t kMaxLibraryPath = 260;
// AdcSucceeded counts this as a failure. A library that answers 1 itself cannot be told apart from
// one that was not reached.
constexpr INT32 kUnreachable = 1;

using LoadLibraryExAProc = HMODULE (*)(LPCSTR, HANDLE, DWORD);
using FreeLibraryProc = BOOL (*)(HMODULE);
using GetProcAddressProc = FARPROC (*)(HMODULE, LPCSTR);

// The lock guards every other field. The three function pointers are either all set or all null;
// BindKernelProcs keeps that rule.
struct CBinding
{
    std::mutex lock;
    std::string path;
    LoadLibraryExAProc loadLibraryEx = nullptr;
    FreeLibraryProc freeLibrary = nullptr;
    GetProcAddressProc getProcAddress = nullptr;
    std::map<ADC_HANDLE, HMODULE> held; // the reference each open device keeps
};

CBinding& Binding()
{
    // Built on first use, so it is ready whenever another static initialiser or the reset hook
    // asks for it.
    static CBinding binding;
    return binding;
}

// The loader drops every module at a test's reset: the references kept go with them.
const bool kRegistered = (PlvAddResetHook([] {
                              // The held modules are forgotten without being freed, because the
                              // loader has already dropped them. Clearing the path lets the next
                              // AdcSetLibraryPath choose a different library.
                              CBinding& b = Binding();
                              std::lock_guard<std::mutex> guard(b.lock);
                              b.path.clear();
                              b.held.clear();
                              b.loadLibraryEx = nullptr;
                              b.freeLibrary = nullptr;
                              b.getProcAddress = nullptr;
                          }),
                          true);

// The caller must hold the lock. Once all three functions are bound, later calls return at the
// first test.
bool BindKernelProcs(CBinding& b)
{
    if (b.loadLibraryEx && b.freeLibrary && b.getProcAddress) return true;
    const HMODULE kernel = GetModuleHandleA("KERNEL32");
    if (kernel) {
        // The step through a plain function pointer type keeps compilers from warning about a cast
        // between unlike function types.
        b.loadLibraryEx = reinterpret_cast<LoadLibraryExAProc>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "LoadLibraryExA")));
        b.freeLibrary =
            reinterpret_cast<FreeLibraryProc>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "FreeLibrary")));
        b.getProcAddress = reinterpret_cast<GetProcAddressProc>(
            reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetProcAddress")));
    }
    if (b.loadLibraryEx && b.freeLibrary && b.getProcAddress) return true;
    // A partial set is dropped, so the next call starts again from nothing.
    b.loadLibraryEx = nullptr;
    b.freeLibrary = nullptr;
    b.getProcAddress = nullptr;
    return false;
}

// One reference of the library and its entry `name` (both null when either cannot be had).
struct CEntry
{
    // Owns one load reference. Copying is barred because two copies would free the same reference
    // twice; an owner that wants to keep the reference sets `module` to null.
    HMODULE module = nullptr;
    FARPROC proc = nullptr;
    FreeLibraryProc freeLibrary = nullptr;
    CEntry() = default;
    CEntry(const CEntry&) = delete;
    CEntry& operator=(const CEntry&) = delete;
    ~CEntry()
    {
        if (module) freeLibrary(module);
    }
};

bool Reach(const char* name, CEntry& entry)
{
    CBinding& b = Binding();
    std::string path;
    LoadLibraryExAProc loadLibraryEx = nullptr;
    GetProcAddressProc getProcAddress = nullptr;
    {
        // The lock covers only the copying. Loading and the library's own work run outside it, so
        // a slow device call does not block other threads.
        std::lock_guard<std::mutex> guard(b.lock);
        if (!BindKernelProcs(b) || b.path.empty()) return false;
        path = b.path;
        loadLibraryEx = b.loadLibraryEx;
        getProcAddress = b.getProcAddress;
        // Set before the load, so the destructor has its function whenever `module` is set.
        entry.freeLibrary = b.freeLibrary;
    }
    // With this flag and a full path, the library's own dependencies are searched for in its
    // folder first.
    entry.module = loadLibraryEx(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    if (!entry.module) return false;
    // If the entry is missing, `module` stays set and the caller's CEntry frees it.
    entry.proc = getProcAddress(entry.module, name);
    return entry.proc != nullptr;
}

// Calls entry `name` as a function of type R(A...), or answers `fallback`.
template <class R, class... A> R Call(const char* name, R fallback, A... args)
{
    // Lives until the entry has returned, which keeps the code loaded while it runs. The argument
    // types come from the stub's parameters and are not checked against the library, so a stub's
    // signature must match the entry exactly.
    CEntry entry;
    if (!Reach(name, entry)) return fallback;
    return reinterpret_cast<R (*)(A...)>(reinterpret_cast<void (*)()>(entry.proc))(args...);
}

} // namespace

BOOL AdcSetLibraryPath(const char* path)
{
    if (!path) return FALSE;
    const size_t length = std::strlen(path);
    if (length == 0 || length >= kMaxLibraryPath) return FALSE;
    CBinding& b = Binding();
    std::lock_guard<std::mutex> guard(b.lock);
    if (b.path.empty()) {
        b.path = path;
        return TRUE;
    }
    // Compared as text: another spelling of the same file counts as a different path and is
    // refused.
    return b.path == path ? TRUE : FALSE;
}

BOOL AdcGetKernelProcs()
{
    CBinding& b = Binding();
    std::lock_guard<std::mutex> guard(b.lock);
    return BindKernelProcs(b) ? TRUE : FALSE;
}

ADC_HANDLE AdcOpenDevice(const char* resourceLibrary, const char* deviceLibrary, INT_PTR reserved)
{
    CEntry entry;
    if (!Reach("ZQZADC_OpenDevice", entry)) return nullptr;
    const ADC_HANDLE device = reinterpret_cast<ADC_HANDLE (*)(const char*, const char*, INT_PTR)>(
        reinterpret_cast<void (*)()>(entry.proc))(resourceLibrary, deviceLibrary, reserved);
    if (device) {
        // The device keeps this call's reference until it is closed.
        CBinding& b = Binding();
        std::lock_guard<std::mutex> guard(b.lock);
        // Nulling `module` moves the reference into the map. If the handle is already there, the
        // map stays as it is and the destructor frees the extra reference, so each handle holds
        // just one.
        if (b.held.emplace(device, entry.module).second) entry.module = nullptr;
    }
    return device;
}

INT32 AdcCloseDevice(ADC_HANDLE device)
{
    // The library's close comes first, while the held reference still keeps it loaded. That
    // reference is then released whatever the result, and a handle not in the map releases
    // nothing.
    const INT32 result = Call<INT32>("ZQZADC_CloseDevice", kUnreachable, device);
    HMODULE kept = nullptr;
    FreeLibraryProc freeLibrary = nullptr;
    {
        CBinding& b = Binding();
        std::lock_guard<std::mutex> guard(b.lock);
        if (auto it = b.held.find(device); it != b.held.end()) {
            kept = it->second;
            freeLibrary = b.freeLibrary;
            b.held.erase(it);
        }
    }
    // Freed after the lock is given up, since unloading can run the library's own exit code.
    if (kept && freeLibrary) freeLibrary(kept);
    return result;
}

INT32 AdcSelectDevice(ADC_HANDLE device, HWND owner, const char* port, const char* driver, const char* objectId)
{
    return Call<INT32>("ZQZADC_SelectDevice", kUnreachable, device, owner, port, driver, objectId);
}

INT32 AdcSetAttribute(ADC_HANDLE device, const char* attribute, const void* value)
{
    return Call<INT32>("ZQZADC_SetAttribute", kUnreachable, device, attribute, value);
}

INT32 AdcGetValueBoolean(ADC_HANDLE device, const char* key, WORD index, WORD* value)
{
    return Call<INT32>("ZQZADC_GetValueBoolean", kUnreachable, device, key, index, value);
}

INT32 AdcGetValueInteger(ADC_HANDLE device, const char* key, WORD index, INT32* value)
{
    return Call<INT32>("ZQZADC_GetValueInteger", kUnreachable, device, key, index, value);
}

INT32 AdcGetValueString(ADC_HANDLE device, const char* key, WORD index, char* buffer)
{
    return Call<INT32>("ZQZADC_GetValueString", kUnreachable, device, key, index, buffer);
}

INT32 AdcGetNumberOfInputTrayInfo(ADC_HANDLE device, DWORD* count)
{
    return Call<INT32>("ZQZADC_GetNumberOfInputTrayInfo", kUnreachable, device, count);
}

INT32 AdcGetInputTrayInfo(ADC_HANDLE device, WORD index, BYTE* record)
{
    return Call<INT32>("ZQZADC_GetInputTrayInfo", kUnreachable, device, index, record);
}

// A library without the extended entries fails in Reach, so this answers 1 and leaves `count`
// untouched.
INT32 AdcGetNumberOfInputTrayInfoEx(ADC_HANDLE device, DWORD* count)
{
    return Call<INT32>("ZQZADC_GetNumberOfInputTrayInfoEx", kUnreachable, device, count);
}

INT32 AdcGetInputTrayInfoEx(ADC_HANDLE device, WORD index, BYTE* record)
{
    return Call<INT32>("ZQZADC_GetInputTrayInfoEx", kUnreachable, device, index, record);
}

size_t AdcHeldReferencesForTest()
{
    CBinding& b = Binding();
    std::lock_guard<std::mutex> guard(b.lock);
    return b.held.size();
}

} // namespace Zqpf

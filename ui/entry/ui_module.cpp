#include "ui/entry/ui_module.h"

#include "ui/entry/CClassFactory.h"
#include "ui/entry/sheet_parts.h"

#include "framework/foundation/CLog.h"
#include "framework/foundation/system_probes.h"

#include "platform/debugapi.h"
#include "platform/module.h"
#include "platform/reset.h"
#include "platform/sync.h"
#include "platform/threads.h"

#include <atomic>
#include <new>

namespace Zqpf {

namespace {

constexpr DWORD kDelayedReleaseMilliseconds = 2000;
// The longest module file name the delayed release loads again.
constexpr DWORD kMaxModulePath = 259;

HINSTANCE g_module = nullptr;
LONG volatile g_objects = 0;
LONG volatile g_locks = 0;
LONG volatile g_releasePending = 0;
LONG volatile g_delayedReleases = 0;
// Whether the system is older than 6.1: 0 not asked yet, 1 older, 2 not older. Computed once;
// two threads that compute it at once compute the same answer.
std::atomic<int> g_oldSystem{0};

const bool kRegistered = (PlvAddResetHook([] { g_oldSystem = 0; }), true);

bool IsOldSystem()
{
    int answer = g_oldSystem.load(std::memory_order_acquire);
    if (answer == 0) {
        answer = IsOSVersionOrLater(6, 1) ? 2 : 1;
        g_oldSystem.store(answer, std::memory_order_release);
    }
    return answer == 1;
}

// The thread of a delayed release: frees the module's extra load after two seconds and ends in
// the same step, so that none of the module's code runs once that load is gone.
DWORD ReleaseLater(LPVOID module)
{
    Sleep(kDelayedReleaseMilliseconds);
    InterlockedExchange(&g_releasePending, 0);
    FreeLibraryAndExitThread(static_cast<HMODULE>(module), 0);
}

// Keeps the module loaded for two seconds more (an old system unloads a module as soon as it
// answers S_OK, even while one of its threads is still on the way out). A failure to find or
// load the module again changes nothing.
void DelayRelease()
{
    if (InterlockedCompareExchange(&g_releasePending, 1, 0) != 0) return;
    WCHAR name[kMaxModulePath + 1] = {};
    const DWORD length = GetModuleFileNameW(UiModuleHandle(), name, kMaxModulePath + 1);
    HMODULE again = length > 0 && length <= kMaxModulePath ? LoadLibraryW(name) : nullptr;
    HANDLE thread = again ? CreateThread(nullptr, 0, &ReleaseLater, again, 0, nullptr) : nullptr;
    if (!thread) {
        if (again) FreeLibrary(again);
        InterlockedExchange(&g_releasePending, 0);
        return;
    }
    InterlockedIncrement(&g_delayedReleases);
    CloseHandle(thread);
}

} // namespace

BOOL UiModuleEntry(HINSTANCE module, DWORD reason)
{
    if (reason == DLL_PROCESS_ATTACH) {
        OutputDebugStringW(u"UI Process attach.\n");
        g_module = module;
        RegisterSheetParts();
        // The C library's character-type locale is left alone: here the plug-in shares the C
        // library with the process that loads it, so a change would reach every thread of the
        // host, and the plug-in's own conversions do not depend on it.
    } else if (reason == DLL_PROCESS_DETACH) {
        OutputDebugStringW(u"UI Process detach.\n");
        // The framework's trace state outlives static destruction (a trace may come while the
        // statics go) and would stay behind when the host unloads the module; it is this
        // module's own (the framework is linked into it with its symbols hidden).
        Zqpf::CLog::ReleaseProcessState();
    }
    return TRUE;
}

HINSTANCE UiModuleHandle()
{
    if (g_module) return g_module;
    HMODULE self = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&UiModuleHandle), &self);
    return self;
}

HRESULT UiGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_OEMUI && clsid != CLSID_OEMPTPROVIDER) return CLASS_E_CLASSNOTAVAILABLE;
    CClassFactory* factory = new (std::nothrow) CClassFactory();
    if (!factory) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

HRESULT UiCanUnloadNow()
{
    if (IsOldSystem()) DelayRelease();
    return InterlockedCompareExchange(&g_objects, 0, 0) != 0 ||
                   InterlockedCompareExchange(&g_locks, 0, 0) != 0
               ? S_FALSE
               : S_OK;
}

void UiObjectCreated()
{
    InterlockedIncrement(&g_objects);
}

void UiObjectDestroyed()
{
    InterlockedDecrement(&g_objects);
}

void UiLockServer(bool lock)
{
    if (lock)
        InterlockedIncrement(&g_locks);
    else
        InterlockedDecrement(&g_locks);
}

LONG UiObjectCount()
{
    return InterlockedCompareExchange(&g_objects, 0, 0);
}

LONG UiLockCount()
{
    return InterlockedCompareExchange(&g_locks, 0, 0);
}

bool UiReleasePending()
{
    return InterlockedCompareExchange(&g_releasePending, 0, 0) != 0;
}

LONG UiDelayedReleaseCount()
{
    return InterlockedCompareExchange(&g_delayedReleases, 0, 0);
}

} // namespace Zqpf

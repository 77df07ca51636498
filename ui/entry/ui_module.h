#pragma once
// The module-wide state of the UI plug-in's module and its two exported entry points'
// behaviour (the exports themselves are in dll_entry.cpp, the one file of the shared object
// that is not part of this library).
//
// The module counts its live objects (every IOemUI and CPrintTicketProvider, from construction
// to destruction) and the locks of LockServer; DllCanUnloadNow answers S_OK only when both are
// 0. On a system older than 6.1 each such question while no release is pending also keeps the
// module loaded for two seconds more: it loads itself once more and a thread of its own frees
// that load after 2000 ms and ends in the same step (FreeLibraryAndExitThread), so that no code
// of the module runs after its last reference is gone. Counters and the pending mark change only
// by interlocked operations; any thread may call.

#include "platform/errors.h"
#include "platform/types.h"

namespace Zqpf {

// The two classes of the UI plug-in's module.
inline constexpr CLSID CLSID_OEMUI = {
    0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};
inline constexpr CLSID CLSID_OEMPTPROVIDER = {
    0x91723892, 0x45D2, 0x48E2, {0x9E, 0xC9, 0x56, 0x23, 0x79, 0xDA, 0xF9, 0x92}};

// The library entry point's work: keeps the module handle at process attach and says so on the
// debugger's output ("UI Process attach.\n", "UI Process detach.\n"); TRUE for every reason.
BOOL UiModuleEntry(HINSTANCE module, DWORD reason);
// The handle of the module that holds this code: the one the entry point was given, else found
// from an address inside it.
HINSTANCE UiModuleHandle();

// DllGetClassObject: E_POINTER for a null `object`; CLASS_E_CLASSNOTAVAILABLE for any class but
// the two above; else a new class factory's answer for `iid` (E_NOINTERFACE for an interface
// other than IUnknown and IClassFactory), E_OUTOFMEMORY when none can be made.
HRESULT UiGetClassObject(REFCLSID clsid, REFIID iid, void** object);
// DllCanUnloadNow: S_FALSE while an object lives or the server is locked, else S_OK.
HRESULT UiCanUnloadNow();

// The counters (see above).
void UiObjectCreated();
void UiObjectDestroyed();
void UiLockServer(bool lock);
LONG UiObjectCount();
LONG UiLockCount();
// Whether a delayed release holds the module now, and how many were started in the process.
bool UiReleasePending();
LONG UiDelayedReleaseCount();

} // namespace Zqpf

// A small shared object for the module tests: an entry point that counts its calls, exported
// functions and data, and calls that find the object's own file and resources through its own
// copy of the platform layer, as a plug-in does.

#include "platform/module.h"
#include "platform/reset.h"
#include "platform/resources.h"

#include <cstdlib>

namespace {
int g_attachCount = 0;
HINSTANCE g_self = nullptr;
int* g_detachCounter = nullptr;
int* g_resetCounter = nullptr;

// A reset hook of the object's own, as the framework's parts in a plug-in register theirs: it
// must be dropped when the object is unloaded.
void CountReset()
{
    if (g_resetCounter) ++*g_resetCounter;
}
const bool kResetRegistered = (PlvAddResetHook(&CountReset), true);
} // namespace

PLV_EXPORT void PlvTestCountResets(int* counter) { g_resetCounter = counter; }

PLV_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    if (reason == DLL_PROCESS_ATTACH) {
        ++g_attachCount;
        g_self = module;
        // Lets a test see a refused load.
        if (std::getenv("PLV_TESTMOD_REFUSE")) return FALSE;
    } else if (reason == DLL_PROCESS_DETACH) {
        if (g_detachCounter) ++*g_detachCounter;
    }
    return TRUE;
}

PLV_EXPORT int PlvTestAdd(int a, int b) { return a + b; }

PLV_EXPORT int PlvTestAttachCount() { return g_attachCount; }

PLV_EXPORT HINSTANCE PlvTestAttachHandle() { return g_self; }

PLV_EXPORT void PlvTestCountDetach(int* counter) { g_detachCounter = counter; }

extern "C" __attribute__((visibility("default"))) int PlvTestExportedValue;
int PlvTestExportedValue = 42;

// The object's own file, found from an address inside it.
PLV_EXPORT DWORD PlvTestOwnFileName(WCHAR* buffer, DWORD size)
{
    HMODULE self = nullptr;
    if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCWSTR>(&PlvTestOwnFileName), &self))
        return 0;
    return GetModuleFileNameW(self, buffer, size);
}

// A string of the object's own resources, read through the handle its entry point was given.
PLV_EXPORT int PlvTestOwnString(UINT id, WCHAR* buffer, int size) { return LoadStringW(g_self, id, buffer, size); }

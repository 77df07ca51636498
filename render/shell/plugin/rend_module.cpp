#include "render/shell/plugin/rend_module.h"

#include "render/engine/probes/locks.h"
#include "render/engine/probes/resource_module.h"
#include "render/engine/text/XLFontQueries.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/plugin/COemCF.h"
#include "render/shell/job/stream/temp_file_registry.h"

#include "framework/foundation/CLog.h"

#include "platform/module.h"
#include "platform/sync.h"

#include <clocale>
#include <new>

namespace Zqpf {

namespace {

HINSTANCE g_module = nullptr;
LONG volatile g_objects = 0;
LONG volatile g_locks = 0;

// The process-wide objects that outlive static destruction (a trace may come while statics go)
// would stay behind when the host unloads the module. They are this module's own: the framework
// and the renderer are linked into it with their symbols hidden, so another user of the
// framework in the process (a program that links it too) keeps its own. The trace goes first:
// it holds a sink of the framework's log.
void ReleaseProcessCaches()
{
    XLFreeResourceModuleState();
    XLReleaseTempFileRegistryPath();
    XLReleaseTraceLog();
    CLog::ReleaseProcessState();
}

} // namespace

BOOL RendModuleEntry(HINSTANCE module, DWORD reason)
{
    if (reason == DLL_PROCESS_ATTACH) {
        (void)XLCreateLocks();
        {
            const CXLLockGuard lock(kXLLockResource);
            g_module = module;
        }
        // The plug-in's conversions of narrow texts follow the user's character types.
        std::setlocale(LC_CTYPE, "");
    } else if (reason == DLL_PROCESS_DETACH) {
        XLEnterGlyphSetLock();
        XLFreeGlyphSets();
        XLLeaveGlyphSetLock();
        ReleaseProcessCaches();
        XLDeleteLocks();
    }
    return TRUE;
}

HINSTANCE RendModuleHandle()
{
    const CXLLockGuard lock(kXLLockResource);
    return g_module;
}

HRESULT RendGetClassObject(REFCLSID clsid, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (clsid != CLSID_OEMRENDER) return CLASS_E_CLASSNOTAVAILABLE;
    COemCF* factory = new (std::nothrow) COemCF();
    if (!factory) return E_OUTOFMEMORY;
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}

HRESULT RendCanUnloadNow()
{
    return InterlockedCompareExchange(&g_objects, 0, 0) != 0 || InterlockedCompareExchange(&g_locks, 0, 0) != 0
               ? S_FALSE
               : S_OK;
}

void RendObjectCreated()
{
    InterlockedIncrement(&g_objects);
}

void RendObjectDestroyed()
{
    InterlockedDecrement(&g_objects);
}

void RendLockServer(bool lock)
{
    if (lock) InterlockedIncrement(&g_locks);
    else InterlockedDecrement(&g_locks);
}

LONG RendObjectCount()
{
    return InterlockedCompareExchange(&g_objects, 0, 0);
}

LONG RendLockCount()
{
    return InterlockedCompareExchange(&g_locks, 0, 0);
}

} // namespace Zqpf

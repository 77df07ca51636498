// The exported entry points of the rendering plug-in's shared object, and nothing else: every
// other symbol of the object stays hidden.
#include "render/shell/plugin/rend_module.h"

#include "platform/module.h"

#include <new>

PLV_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    return Zqpf::RendModuleEntry(module, reason);
}

PLV_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object)
{
    try {
        return Zqpf::RendGetClassObject(clsid, iid, object);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_FAIL;
    }
}

PLV_EXPORT HRESULT DllCanUnloadNow()
{
    return Zqpf::RendCanUnloadNow();
}

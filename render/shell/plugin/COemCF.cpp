/*
 * Hands out the plug-in objects of the rendering module through COM: a client gets the factory,
 * asks CreateInstance for an interface and releases both independently, since the new object is
 * given no link to the factory.
 */
#include "render/shell/plugin/COemCF.h"

#include "render/shell/plugin/COemUni3.h"
#include "render/shell/plugin/rend_module.h"

#include "platform/sync.h"

#include <new>

namespace Zqpf {

HRESULT COemCF::QueryInterface(REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG COemCF::AddRef()
{
    return ULONG(InterlockedIncrement(&m_references));
}

ULONG COemCF::Release()
{
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT COemCF::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    COemUni3* plugin = new (std::nothrow) COemUni3();
    if (!plugin) return E_OUTOFMEMORY;
    // The creation reference goes; an object whose query failed goes with it.
    const HRESULT hr = plugin->QueryInterface(iid, object);
    plugin->Release();
    return hr;
}

HRESULT COemCF::LockServer(BOOL lock)
{
    // Any nonzero BOOL counts as a lock.
    RendLockServer(lock != FALSE);
    return S_OK;
}

} // namespace Zqpf

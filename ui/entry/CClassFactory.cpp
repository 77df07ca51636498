/*
 * Hands out the module's COM objects, leaving it to each candidate's own QueryInterface to say
 * whether it fits, so no list of interfaces is kept here. A candidate is created with one
 * reference, queried and then released, which either leaves just the caller's reference or
 * destroys the object. The factory itself lives by the same counting.
 */
#include "ui/entry/CClassFactory.h"

#include "ui/entry/CPrintTicketProvider.h"
#include "ui/entry/IOemUI.h"
#include "ui/entry/ui_module.h"

#include "framework/settings/core_driver_kind.h"

#include "platform/sync.h"

#include <new>

namespace Zqpf {

HRESULT CClassFactory::QueryInterface(REFIID iid, void** object)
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

ULONG CClassFactory::AddRef()
{
    return ULONG(InterlockedIncrement(&m_references));
}

ULONG CClassFactory::Release()
{
    const LONG left = InterlockedDecrement(&m_references);
    // `left` is a local because the member may not be read after the delete.
    if (left == 0) delete this;
    return ULONG(left);
}

HRESULT CClassFactory::CreateInstance(IUnknown* outer, REFIID iid, void** object)
{
    if (!object) return E_POINTER;
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    // Exceptions must not cross the COM boundary, so they become an HRESULT and a null `object`.
    try {
        IOemUI* ui = new IOemUI();
        // The creation reference goes; an object whose query failed goes with it.
        HRESULT hr = ui->QueryInterface(iid, object);
        ui->Release();
        if (SUCCEEDED(hr) || GetCoreDriverKind() == kCoreDriverPostScript) return hr;

        CPrintTicketProvider* provider = new CPrintTicketProvider();
        hr = provider->QueryInterface(iid, object);
        provider->Release();
        return hr;
    } catch (const std::bad_alloc&) {
        *object = nullptr;
        return E_OUTOFMEMORY;
    } catch (...) {
        *object = nullptr;
        return E_FAIL;
    }
}

HRESULT CClassFactory::LockServer(BOOL lock)
{
    UiLockServer(lock != FALSE);
    return S_OK;
}

} // namespace Zqpf

// A small in-process COM server for the tests: DllGetClassObject serves a factory for every class
// id, whose objects answer every interface and count how many of them are alive.

#include "platform/combase.h"
#include "platform/module.h"

#include <atomic>

namespace {

std::atomic<int> g_alive{0};
std::atomic<int> g_made{0};

class CObject final : public IUnknown
{
public:
    CObject() { ++g_alive; }
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (!object) return E_POINTER;
        *object = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) {
            --g_alive;
            delete this;
        }
        return left;
    }

private:
    ~CObject() = default;
    std::atomic<ULONG> m_references{1};
};

class CFactory : public IClassFactory
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = this;
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        *object = nullptr;
        if (outer) return CLASS_E_NOAGGREGATION;
        CObject* made = new CObject;
        const HRESULT hr = made->QueryInterface(iid, object);
        made->Release();
        if (SUCCEEDED(hr)) ++g_made;
        return hr;
    }
    HRESULT LockServer(BOOL) override { return S_OK; }
};

CFactory g_factory;

} // namespace

PLV_EXPORT HRESULT DllGetClassObject(REFCLSID, REFIID iid, void** object)
{
    return g_factory.QueryInterface(iid, object);
}

// How many objects are alive, and how many were made.
PLV_EXPORT int PlvTestComAlive()
{
    return g_alive;
}
PLV_EXPORT int PlvTestComMade()
{
    return g_made;
}

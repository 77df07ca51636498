#pragma once
// Test support: the print core's helpers as the UI plug-in's objects receive them, answering
// QueryInterface for their own interface (the table helpers of the model tests answer none), and
// a core UI helper.

#include "framework/model/testing/table_helpers.h"

#include "platform/printcore.h"

namespace plvtest {

class CCoreUni : public CTableHelperUni
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IPrintCoreHelper || iid == IID_IPrintCoreHelperUni) {
            *object = static_cast<IPrintCoreHelperUni*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
};

class CCorePS : public CTableHelperPS
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IPrintCoreHelper || iid == IID_IPrintCoreHelperPS) {
            *object = static_cast<IPrintCoreHelperPS*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
};

// The UI core's helper of the property sheets; its SetOptions is not called here.
class CCoreUI final : public IPrintCoreUI2
{
public:
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (!object) return E_POINTER;
        if (iid == IID_IUnknown || iid == IID_IPrintCoreUI2) {
            *object = static_cast<IPrintCoreUI2*>(this);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetOptions(OEMUIOBJ*, DWORD, LPCSTR, DWORD, DWORD*) override { return E_NOTIMPL; }
};

} // namespace plvtest

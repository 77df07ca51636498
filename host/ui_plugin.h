#pragma once
// The UI plug-in's shared object as the print core loads it: by path (the build's plvui.so, or
// the setting "UiModule", PLV_UIMODULE), its entry points checked, its objects made through its
// class factory.

#include "platform/com_ptr.h"
#include "platform/module.h"
#include "platform/objbase.h"

#include <cstdio>
#include <string>

namespace plvhost {

class CUiPlugIn
{
public:
    CUiPlugIn() = default;
    CUiPlugIn(const CUiPlugIn&) = delete;
    CUiPlugIn& operator=(const CUiPlugIn&) = delete;
    // Releases the factory; the module is freed when it says it may be.
    ~CUiPlugIn();

    // Loads the module, checks its entry points (naming them on `report`, when given) and takes
    // its class factory; false with the reason on standard error.
    bool Load(FILE* report);

    // An object of the UI plug-in's class; null with the reason on standard error.
    template <typename T> CComPtr<T> Create(REFIID iid, const char* what)
    {
        CComPtr<T> object;
        const HRESULT hr = m_factory->CreateInstance(nullptr, iid, object.ReceiveVoid());
        if (FAILED(hr) || !object) ReportNoObject(what, hr);
        return object;
    }

private:
    static void ReportNoObject(const char* what, HRESULT hr);

    HMODULE m_module = nullptr;
    CComPtr<IClassFactory> m_factory;
};

} // namespace plvhost

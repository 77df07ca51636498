/*
 * Checks the module's entry functions and its class factory through the COM interfaces, as a
 * client would use them. The factory comes from UiGetClassObject and makes objects under different
 * core driver kinds, and the module's object count shows that they are destroyed again. The tests
 * share process-wide state, the core kind and the object and lock counts, so a test has to release
 * what it made and undo its locks.
 */
#include "ui/entry/CClassFactory.h"

#include "ui/entry/CPrintTicketProvider.h"
#include "ui/entry/IOemUI.h"
#include "ui/entry/ui_module.h"

#include "framework/settings/core_driver_kind.h"

#include "platform/com_ptr.h"

#include <gtest/gtest.h>

namespace {

using Zqpf::UiCanUnloadNow;
using Zqpf::UiGetClassObject;

CComPtr<IClassFactory> Factory(REFCLSID clsid = Zqpf::CLSID_OEMUI)
{
    CComPtr<IClassFactory> factory;
    EXPECT_EQ(UiGetClassObject(clsid, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    return factory;
}

TEST(UiGetClassObjectTest, HandsOutOneKindOfFactoryForEitherClass)
{
    struct Row
    {
        const char* name;
        // IID and CLSID are the same GUID type, so the last row can pass an interface's ID as a
        // class the module does not know.
        CLSID clsid;
        IID iid;
        HRESULT hr;
    } rows[] = {
        {"UI class", Zqpf::CLSID_OEMUI, IID_IClassFactory, S_OK},
        {"provider class", Zqpf::CLSID_OEMPTPROVIDER, IID_IClassFactory, S_OK},
        {"UI class as IUnknown", Zqpf::CLSID_OEMUI, IID_IUnknown, S_OK},
        {"another interface", Zqpf::CLSID_OEMUI, IID_IPrintOemUI, E_NOINTERFACE},
        {"another class", IID_IPrintOemUI, IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A start value other than null shows that a failed call clears the output instead of
        // leaving it untouched.
        void* object = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(UiGetClassObject(row.clsid, row.iid, &object), row.hr);
        if (row.hr == S_OK) {
            ASSERT_NE(object, nullptr);
            static_cast<IUnknown*>(object)->Release();
        } else {
            EXPECT_EQ(object, nullptr);
        }
    }
    EXPECT_EQ(UiGetClassObject(Zqpf::CLSID_OEMUI, IID_IClassFactory, nullptr), E_POINTER);
}

// The UI object when it has the interface; else the PrintTicket provider, except under the
// PostScript core.
TEST(CClassFactoryTest, MakesTheUiObjectOrTheProvider)
{
    enum Made
    {
        kNone,
        kUi,
        kProvider
    };
    struct Row
    {
        const char* name;
        LONG core;
        IID iid;
        HRESULT hr;
        Made made;
    } rows[] = {
        {"UI object, core not known", Zqpf::kCoreDriverUnknown, IID_IPrintOemUI2, S_OK, kUi},
        {"UI object under PostScript", Zqpf::kCoreDriverPostScript, IID_IPrintOemUI, S_OK, kUi},
        {"IUnknown is the UI object's", Zqpf::kCoreDriverUnidrv, IID_IUnknown, S_OK, kUi},
        {"provider, core not known", Zqpf::kCoreDriverUnknown, IID_IPrintOemPrintTicketProvider, S_OK,
         kProvider},
        {"provider under Unidrv", Zqpf::kCoreDriverUnidrv, IID_IPrintOemPrintTicketProvider, S_OK, kProvider},
        {"no provider under PostScript", Zqpf::kCoreDriverPostScript, IID_IPrintOemPrintTicketProvider,
         E_NOINTERFACE, kNone},
        {"an interface neither has", Zqpf::kCoreDriverUnidrv, IID_IClassFactory, E_NOINTERFACE, kNone},
    };
    // Asked for by the provider's class, yet the rows expect UI objects too: the class asked for
    // does not steer what is made.
    CComPtr<IClassFactory> factory = Factory(Zqpf::CLSID_OEMPTPROVIDER);
    ASSERT_TRUE(factory);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before CreateInstance, which reads the kind when the UI object has refused the
        // interface.
        Zqpf::SetCoreDriverKind(row.core);
        IUnknown* object = nullptr;
        EXPECT_EQ(factory->CreateInstance(nullptr, row.iid, reinterpret_cast<void**>(&object)), row.hr);
        if (row.made == kNone) {
            EXPECT_EQ(object, nullptr);
            EXPECT_EQ(Zqpf::UiObjectCount(), 0) << "a refused object is destroyed at once";
            continue;
        }
        ASSERT_NE(object, nullptr);
        // For a provider row this also shows that the UI object tried first is already gone.
        EXPECT_EQ(Zqpf::UiObjectCount(), 1);
        CComPtr<IUnknown> ui;
        CComPtr<IUnknown> provider;
        EXPECT_EQ(SUCCEEDED(object->QueryInterface(IID_IPrintOemUI2, ui.ReceiveVoid())), row.made == kUi);
        EXPECT_EQ(SUCCEEDED(object->QueryInterface(IID_IPrintOemPrintTicketProvider, provider.ReceiveVoid())),
                  row.made == kProvider);
        // A query that succeeded holds a reference of its own; until it is dropped, the Release
        // below would not be the last and the count would stay at 1.
        ui.Reset();
        provider.Reset();
        object->Release();
        EXPECT_EQ(Zqpf::UiObjectCount(), 0);
    }

    IUnknown* object = reinterpret_cast<IUnknown*>(0x1);
    // A non-null outer object is refused whatever it is; the factory itself serves as one here.
    EXPECT_EQ(factory->CreateInstance(factory.Get(), IID_IUnknown, reinterpret_cast<void**>(&object)),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(Zqpf::UiObjectCount(), 0);
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, nullptr), E_POINTER);
}

TEST(UiCanUnloadNowTest, AnswersByTheObjectAndLockCounts)
{
    EXPECT_EQ(UiCanUnloadNow(), S_OK);
    CComPtr<IClassFactory> factory = Factory();
    CComPtr<IUnknown> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IUnknown, object.ReceiveVoid()), S_OK);
    EXPECT_EQ(UiCanUnloadNow(), S_FALSE) << "one object alive";
    object.Reset();
    // The factory is still held here, so a factory reference alone does not keep the module
    // loaded.
    EXPECT_EQ(UiCanUnloadNow(), S_OK);
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(UiCanUnloadNow(), S_FALSE) << "locked";
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(UiCanUnloadNow(), S_OK);
    EXPECT_FALSE(Zqpf::UiReleasePending()) << "no delayed release on a current system";
}

} // namespace

// The shared object plvui as the core loads it: by path, through its exported entry points only.
#include "ui/entry/ui_module.h"

#include "platform/actctx.h"
#include "platform/com_ptr.h"
#include "platform/module.h"
#include "platform/objbase.h"
#include "platform/paths.h"
#include "platform/printoem.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/sync.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using PLV_DLLCANUNLOADNOW = HRESULT (*)();

template <typename T> T EntryPoint(HMODULE module, const char* name)
{
    FARPROC proc = GetProcAddress(module, name);
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(proc));
}

class PlvUiModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_path = PlvWindowsPath(PLV_UI_MODULE);
        m_module = LoadLibraryW(m_path.c_str());
        ASSERT_NE(m_module, nullptr) << GetLastError();
        m_getClassObject = EntryPoint<PLV_DLLGETCLASSOBJECT>(m_module, "DllGetClassObject");
        m_canUnloadNow = EntryPoint<PLV_DLLCANUNLOADNOW>(m_module, "DllCanUnloadNow");
        ASSERT_TRUE(m_getClassObject && m_canUnloadNow);
    }
    void TearDown() override
    {
        if (m_module) FreeLibrary(m_module);
    }

    std::u16string m_path;
    HMODULE m_module = nullptr;
    PLV_DLLGETCLASSOBJECT m_getClassObject = nullptr;
    PLV_DLLCANUNLOADNOW m_canUnloadNow = nullptr;
};

// The core's road: the factory, the UI object or the provider (the module's own core kind is not
// known yet), the object and lock counts of DllCanUnloadNow.
TEST_F(PlvUiModuleTest, HandsOutItsObjectsAndCountsThem)
{
    EXPECT_NE(EntryPoint<PLV_DLLMAIN>(m_module, "DllMain"), nullptr);
    EXPECT_EQ(GetProcAddress(m_module, "UiGetClassObject"), nullptr) << "nothing but the entry points";
    CComPtr<IClassFactory> factory;
    ASSERT_EQ(m_getClassObject(Zqpf::CLSID_OEMUI, IID_IClassFactory, factory.ReceiveVoid()), S_OK);
    void* none = nullptr;
    EXPECT_EQ(m_getClassObject(IID_IPrintOemUI, IID_IClassFactory, &none), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(none, nullptr);

    CComPtr<IPrintOemUI2> ui;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemUI2, ui.ReceiveVoid()), S_OK);
    DWORD version = 0;
    DWORD needed = 0;
    EXPECT_EQ(ui->GetInfo(OEMGI_GETVERSION, &version, sizeof(version), &needed), S_OK);
    EXPECT_EQ(version, 0x69000000u);
    CComPtr<IPrintOemPrintTicketProvider> provider;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IPrintOemPrintTicketProvider, provider.ReceiveVoid()),
              S_OK);
    EXPECT_EQ(provider->ValidatePrintTicket(nullptr), E_INVALIDARG);

    EXPECT_EQ(m_canUnloadNow(), S_FALSE);
    ui.Reset();
    EXPECT_EQ(m_canUnloadNow(), S_FALSE) << "the provider lives";
    provider.Reset();
    EXPECT_EQ(m_canUnloadNow(), S_OK);
    factory->LockServer(TRUE);
    EXPECT_EQ(m_canUnloadNow(), S_FALSE);
    factory->LockServer(FALSE);
    factory.Reset();
    EXPECT_EQ(m_canUnloadNow(), S_OK);
    EXPECT_EQ(GetModuleHandleW(m_path.c_str()), m_module) << "no delayed release on a current system";
}

// Its pages and dialogs run under the manifest it carries as resource 2, found from the path
// the module reports for itself.
TEST_F(PlvUiModuleTest, CarriesTheManifestItsPagesActivate)
{
    WCHAR path[260];
    ASSERT_GT(GetModuleFileNameW(m_module, path, 260), 0u);
    ACTCTXW record{};
    record.cbSize = sizeof(record);
    record.dwFlags = ACTCTX_FLAG_RESOURCE_NAME_VALID;
    record.lpSource = path;
    record.lpResourceName = MAKEINTRESOURCEW(2);
    HANDLE context = CreateActCtxW(&record);
    ASSERT_NE(context, INVALID_HANDLE_VALUE) << GetLastError();
    const std::string manifest = PlvActCtxManifest(context);
    EXPECT_NE(manifest.find("Common-Controls\" version=\"6.0.0.0\""), std::string::npos) << manifest;
    ULONG_PTR cookie = 0;
    EXPECT_TRUE(ActivateActCtx(context, &cookie));
    EXPECT_TRUE(DeactivateActCtx(0, cookie));
    ReleaseActCtx(context);
    record.dwFlags = 0;
    EXPECT_EQ(CreateActCtxW(&record), INVALID_HANDLE_VALUE) << "only resource 2";
}

// On a system older than 6.1 an answer keeps the module loaded two seconds longer, once however
// often it is asked; the module's own thread then frees that load, and the module goes.
TEST_F(PlvUiModuleTest, StaysLoadedTwoSecondsLongerOnAnOlderSystem)
{
    PlvSetSetting("OsVersion", "6.0.6002");
    EXPECT_EQ(m_canUnloadNow(), S_OK);
    EXPECT_EQ(m_canUnloadNow(), S_OK);
    ASSERT_TRUE(FreeLibrary(m_module));
    const HMODULE module = m_module;
    m_module = nullptr;
    EXPECT_EQ(GetModuleHandleW(m_path.c_str()), module) << "the delayed release holds it";
    EXPECT_TRUE(plvtest::WaitUntil([&] { return GetModuleHandleW(m_path.c_str()) == nullptr; }))
        << "one release, freed after two seconds";
}

} // namespace

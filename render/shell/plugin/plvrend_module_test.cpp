// The rendering plug-in's shared object as the core meets it: loaded by path, its class
// factory, its object's answers, its hook tables and its PDEVs over the sample printer.
#include "render/engine/XLPDEV.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "render/testhelpers/test_printers.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/settings/document_file.h"

#include "models/sample_model.h"

#include "platform/com_ptr.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/module.h"
#include "platform/objbase.h"
#include "platform/paths.h"
#include "platform/printoem_uni.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <dlfcn.h>
#include <regex>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr CLSID kUiPlugInClass = {0xABCE80D7, 0x9F46, 0x11D1, {0x88, 0x2A, 0x00, 0xC0, 0x4F, 0xB9, 0x61, 0xEC}};

using PLV_DLLCANUNLOADNOW = HRESULT (*)();

class PlvRendModuleTest : public ::testing::Test
{
protected:
    void SetUp() override { Load(); }
    void TearDown() override
    {
        PlvClearSetting("CommandLine");
        Unload();
    }

    // The module loaded by path, as the core loads it (not pinned: each test unloads it, and
    // leak checking sees whatever it would leave behind), and its class factory.
    void Load()
    {
        m_module = LoadLibraryW(PlvWindowsPath(PLV_RENDER_MODULE).c_str());
        ASSERT_NE(m_module, nullptr);
        m_getClassObject = reinterpret_cast<PLV_DLLGETCLASSOBJECT>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_module, "DllGetClassObject")));
        m_canUnloadNow = reinterpret_cast<PLV_DLLCANUNLOADNOW>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_module, "DllCanUnloadNow")));
        ASSERT_NE(m_getClassObject, nullptr);
        ASSERT_NE(m_canUnloadNow, nullptr);
        ASSERT_EQ(m_getClassObject(CLSID_OEMRENDER, IID_IClassFactory, m_factory.ReceiveVoid()), S_OK);
    }
    void Unload()
    {
        m_factory.Reset();
        if (m_module) FreeLibrary(m_module);
        m_module = nullptr;
    }

    CComPtr<IPrintOemUni3> Create()
    {
        CComPtr<IPrintOemUni3> plugin;
        EXPECT_EQ(m_factory->CreateInstance(nullptr, IID_IPrintOemUni3, plugin.ReceiveVoid()), S_OK);
        return plugin;
    }

    HMODULE m_module = nullptr;
    PLV_DLLGETCLASSOBJECT m_getClassObject = nullptr;
    PLV_DLLCANUNLOADNOW m_canUnloadNow = nullptr;
    CComPtr<IClassFactory> m_factory;
};

TEST_F(PlvRendModuleTest, ClassObjectFactoryAndInterfaces)
{
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_getClassObject(kUiPlugInClass, IID_IClassFactory, &object), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(m_getClassObject(CLSID_OEMRENDER, IID_IClassFactory, nullptr), E_POINTER);
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_getClassObject(CLSID_OEMRENDER, IID_IPrintOemUni3, &object), E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);

    // No aggregation: the out pointer is cleared and nothing is made.
    object = reinterpret_cast<void*>(1);
    EXPECT_EQ(m_factory->CreateInstance(reinterpret_cast<IUnknown*>(m_factory.Get()), IID_IPrintOemUni3, &object),
              CLASS_E_NOAGGREGATION);
    EXPECT_EQ(object, nullptr);
    EXPECT_EQ(m_factory->CreateInstance(nullptr, IID_IPrintOemUni3, nullptr), E_POINTER);

    CComPtr<IPrintOemUni3> plugin = Create();
    ASSERT_TRUE(plugin);
    struct Row
    {
        const char* name;
        const IID& iid;
        HRESULT answer;
    } rows[] = {
        {"IUnknown", IID_IUnknown, S_OK},
        {"IPrintOemUni3", IID_IPrintOemUni3, S_OK},
        {"IPrintOemUni", IID_IPrintOemUni, E_NOINTERFACE},
        {"IPrintOemUni2", IID_IPrintOemUni2, E_NOINTERFACE},
        {"IClassFactory", IID_IClassFactory, E_NOINTERFACE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CComPtr<IUnknown> answer;
        EXPECT_EQ(plugin->QueryInterface(row.iid, answer.ReceiveVoid()), row.answer);
        EXPECT_EQ(answer.Get() != nullptr, row.answer == S_OK);
    }
}

TEST_F(PlvRendModuleTest, CanUnloadOnlyWithoutObjectsAndLocks)
{
    EXPECT_EQ(m_canUnloadNow(), S_OK);
    {
        CComPtr<IPrintOemUni3> plugin = Create();
        EXPECT_EQ(m_canUnloadNow(), S_FALSE);
        CComPtr<IPrintOemUni3> second = plugin;
        plugin.Reset();
        EXPECT_EQ(m_canUnloadNow(), S_FALSE);
    }
    EXPECT_EQ(m_canUnloadNow(), S_OK);
    EXPECT_EQ(m_factory->LockServer(TRUE), S_OK);
    EXPECT_EQ(m_canUnloadNow(), S_FALSE);
    EXPECT_EQ(m_factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(m_canUnloadNow(), S_OK);
}

TEST_F(PlvRendModuleTest, GetInfoAnswersEachMode)
{
    CComPtr<IPrintOemUni3> plugin = Create();
    ASSERT_TRUE(plugin);
    struct Row
    {
        DWORD mode;
        DWORD size;
        HRESULT answer;
        DWORD lastError; // 0: not looked at
        DWORD needed;
        DWORD value;
    } rows[] = {
        {OEMGI_GETSIGNATURE, 4, S_OK, 0, 4, 0x5A515046},
        {OEMGI_GETINTERFACEVERSION, 4, E_FAIL, ERROR_INVALID_PARAMETER, 0xAAAA, 0xFFFFFFFF},
        {OEMGI_GETVERSION, 4, S_OK, 0, 4, 0x69000000},
        {OEMGI_GETPUBLISHERINFO, 4, E_FAIL, ERROR_NOT_SUPPORTED, 0, 0xFFFFFFFF},
        {OEMGI_GETREQUESTEDHELPERINTERFACES, 4, S_OK, 0, 4, 1},
        {6, 4, E_FAIL, ERROR_INVALID_PARAMETER, 0xAAAA, 0xFFFFFFFF},
        {OEMGI_GETSIGNATURE, 3, E_FAIL, ERROR_INSUFFICIENT_BUFFER, 4, 0xFFFFFFFF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << ", " << row.size << " bytes");
        DWORD value = 0xFFFFFFFF;
        DWORD needed = 0xAAAA;
        SetLastError(0);
        EXPECT_EQ(plugin->GetInfo(row.mode, &value, row.size, &needed), row.answer);
        if (row.lastError) {
            EXPECT_EQ(GetLastError(), row.lastError);
        }
        EXPECT_EQ(needed, row.needed);
        EXPECT_EQ(value, row.value);
    }
    DWORD value = 0;
    SetLastError(0);
    EXPECT_EQ(plugin->GetInfo(OEMGI_GETSIGNATURE, &value, 4, nullptr), E_FAIL);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// The hook table and the hook flags follow the host program: the listed one gets the full table
// and flags, any other the standard ones.
TEST_F(PlvRendModuleTest, HookTablesAndFlagsFollowTheHostProgram)
{
    const std::vector<ULONG> full = {INDEX_DrvAlphaBlend,       INDEX_DrvBitBlt,        INDEX_DrvCopyBits,
                                     INDEX_DrvDitherColor,      INDEX_DrvFillPath,      INDEX_DrvGetGlyphMode,
                                     INDEX_DrvGradientFill,     INDEX_DrvLineTo,        INDEX_DrvPlgBlt,
                                     INDEX_DrvQueryAdvanceWidths, INDEX_DrvQueryFont,   INDEX_DrvQueryFontData,
                                     INDEX_DrvQueryFontTree,    INDEX_DrvRealizeBrush,  INDEX_DrvStretchBlt,
                                     INDEX_DrvStretchBltROP,    INDEX_DrvStrokeAndFillPath, INDEX_DrvStrokePath,
                                     INDEX_DrvTextOut,          INDEX_DrvTransparentBlt, INDEX_DrvStartDoc,
                                     INDEX_DrvEndDoc,           INDEX_DrvStartPage,     INDEX_DrvSendPage,
                                     INDEX_DrvEscape};
    std::vector<ULONG> standard;
    for (ULONG f : full)
        if (f != INDEX_DrvDitherColor && f != INDEX_DrvGradientFill && f != INDEX_DrvLineTo && f != INDEX_DrvPlgBlt)
            standard.push_back(f);
    struct Row
    {
        const char* commandLine;
        const std::vector<ULONG>& table;
        DWORD flags;
    } rows[] = {
        {"C:\\Apps\\LegacyApp.exe /print", full, 0x3A5EF},
        {"C:\\Apps\\plvhost.exe --print", standard, 0x24EB},
    };
    CComPtr<IPrintOemUni3> plugin = Create();
    ASSERT_TRUE(plugin);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.commandLine);
        PlvSetSetting("CommandLine", row.commandLine);
        DRVENABLEDATA ded{};
        ASSERT_EQ(plugin->EnableDriver(DDI_DRIVER_VERSION_NT5, sizeof ded, &ded), S_OK);
        EXPECT_EQ(ded.iDriverVersion, PRINTER_OEMINTF_VERSION);
        std::vector<ULONG> indexes;
        for (ULONG i = 0; i < ded.c; ++i) {
            indexes.push_back(ded.pdrvfn[i].iFunc);
            EXPECT_NE(ded.pdrvfn[i].pfn, nullptr);
        }
        EXPECT_EQ(indexes, row.table);
        DWORD flags = 0, needed = 0;
        EXPECT_EQ(plugin->DriverDMS(nullptr, &flags, sizeof flags, &needed), S_OK);
        EXPECT_EQ(flags, row.flags);
        EXPECT_EQ(plugin->DriverDMS(nullptr, &flags, 3, &needed), E_NOTIMPL);
        EXPECT_EQ(needed, 4u);
    }
}

// The core's object: it publishes the driver interface, whose spool writes go into a byte
// sink, and the Unidrv core's helper over the sample's GPD options.
class CCoreObject final : public IPrintOemDriverUni
{
public:
    CCoreObject() { plvtest::AddSampleCore(m_helper); }
    HRESULT QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IPrintOemDriverUni) {
            *object = static_cast<IPrintOemDriverUni*>(this);
            AddRef();
            return S_OK;
        }
        if (iid == IID_IPrintCoreHelper) {
            *object = static_cast<IPrintCoreHelper*>(&m_helper);
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ULONG(++m_references); }
    ULONG Release() override { return ULONG(--m_references); }
    HRESULT DrvGetDriverSetting(PVOID, PCSTR, PVOID, DWORD, PDWORD, PDWORD) override { return E_NOTIMPL; }
    HRESULT DrvWriteSpoolBuf(PDEVOBJ, PVOID buffer, DWORD size, DWORD* written) override
    {
        const auto* bytes = static_cast<const BYTE*>(buffer);
        m_bytes.insert(m_bytes.end(), bytes, bytes + size);
        *written = size;
        return S_OK;
    }
    LONG m_references = 1;
    std::vector<BYTE> m_bytes;
    plvtest::CTableHelperUni m_helper;
};

// A device context of the sample printer as the core makes it: the DEVMODE with its private
// part sized and defaulted by the plug-in, the device object, the GDIINFO and DEVINFO.
class PlvRendPDEVTest : public PlvRendModuleTest
{
protected:
    void SetUp() override
    {
        PlvRendModuleTest::SetUp();
        plvrendertest::InstallSamplePrinter();
        // The renderer's trace log on: its call lines show what the renderer was asked. The
        // module reads the switch once, before its first trace line.
        const std::string config = PlvMapPath(plvrendertest::SampleDriverFile(u".cfg"));
        std::string text = plvtest::ReadHostFile(config);
        const size_t at = text.find("\nLog=0\r");
        ASSERT_NE(at, std::string::npos);
        plvtest::WriteHostFile(config, text.replace(at, 7, "\nLog=0x3\r"));
        m_printer = std::make_unique<plvrendertest::CPrinter>(plvmodels::kSampleModelName);
        m_plugin = Create();
        ASSERT_TRUE(m_plugin);
        ASSERT_EQ(m_plugin->PublishDriverInterface(&m_core), S_OK);
        MakeDevmode();
    }
    // The job's DEVMODE as the core makes it: the public part, the core's part, the plug-in's
    // part sized and defaulted by the plug-in; the device object over it.
    void MakeDevmode()
    {
        OEMDMPARAM param{};
        param.cbSize = sizeof param;
        param.hPrinter = m_printer->Get();
        ASSERT_EQ(m_plugin->DevMode(OEMDM_SIZE, &param), S_OK);
        ASSERT_GT(param.cbBufSize, 32u);
        // The public part, the core's part of 16 bytes (its size in its word at offset 8), the
        // plug-in's part.
        constexpr WORD kCorePart = 16;
        m_devmode.assign(sizeof(DEVMODEW) + kCorePart + param.cbBufSize, 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(m_devmode.data());
        dm->dmSize = sizeof(DEVMODEW);
        dm->dmDriverExtra = WORD(kCorePart + param.cbBufSize);
        dm->dmSpecVersion = 0x401;
        dm->dmCopies = 1;
        dm->dmPrintQuality = dm->dmYResolution = 600;
        std::memcpy(m_devmode.data() + sizeof(DEVMODEW) + 8, &kCorePart, sizeof kCorePart);
        BYTE* part = m_devmode.data() + sizeof(DEVMODEW) + kCorePart;
        param.pPublicDMIn = param.pPublicDMOut = dm;
        param.pOEMDMOut = part;
        ASSERT_EQ(m_plugin->DevMode(OEMDM_DEFAULT, &param), S_OK);
        m_device.dwSize = sizeof m_device;
        m_device.hEngine = &m_device;
        m_device.hPrinter = m_printer->Get();
        m_device.pPublicDM = dm;
        m_device.pOEMDM = part;
    }
    void TearDown() override
    {
        if (m_device.pdevOEM) {
            EXPECT_EQ(m_plugin->DisablePDEV(&m_device), S_OK);
        }
        m_plugin.Reset();
        PlvRendModuleTest::TearDown();
    }
    // The module unloaded and loaded again, as a new process loads it (its description read
    // afresh from the installed files), with a new DEVMODE.
    void Reload()
    {
        m_plugin.Reset();
        Unload();
        Load();
        m_plugin = Create();
        ASSERT_TRUE(m_plugin);
        ASSERT_EQ(m_plugin->PublishDriverInterface(&m_core), S_OK);
        MakeDevmode();
    }
    HRESULT Enable()
    {
        PDEVOEM pdev = nullptr;
        const HRESULT hr = m_plugin->EnablePDEV(&m_device, nullptr, 0, nullptr, sizeof m_gdi, &m_gdi, sizeof m_dev,
                                                &m_dev, nullptr, &pdev);
        m_device.pdevOEM = pdev;
        return hr;
    }

    CCoreObject m_core;
    std::unique_ptr<plvrendertest::CPrinter> m_printer;
    CComPtr<IPrintOemUni3> m_plugin;
    std::vector<BYTE> m_devmode;
    DEVOBJ m_device{};
    GDIINFO m_gdi{};
    DEVINFO m_dev{};
};

TEST_F(PlvRendPDEVTest, PDEVsAreEnabledAndDisabled)
{
    // The private part the plug-in made carries its signature and version.
    DWORD head[3] = {};
    std::memcpy(head, m_device.pOEMDM, sizeof head);
    EXPECT_EQ(head[1], 0x5A515046u);
    EXPECT_EQ(head[2], 0x69000000u);
    ASSERT_EQ(Enable(), S_OK);
    ASSERT_NE(m_device.pdevOEM, nullptr);
    EXPECT_GT(m_gdi.ulHorzRes, 1000u);
    EXPECT_EQ(m_plugin->DisablePDEV(&m_device), S_OK);
    EXPECT_EQ(m_device.pdevOEM, nullptr);
    // Without a PDEV object there is no PDEV; disabling none is no error.
    PDEVOEM pdev = reinterpret_cast<PDEVOEM>(1);
    EXPECT_EQ(m_plugin->EnablePDEV(nullptr, nullptr, 0, nullptr, sizeof m_gdi, &m_gdi, sizeof m_dev, &m_dev, nullptr,
                                   &pdev),
              E_FAIL);
    EXPECT_EQ(pdev, nullptr);
    EXPECT_EQ(m_plugin->DisablePDEV(&m_device), S_OK);
    // FilterGraphics hands its bytes to the core's spool writer.
    BYTE bytes[] = {1, 2, 3};
    EXPECT_EQ(m_plugin->FilterGraphics(&m_device, bytes, 3), S_OK);
    EXPECT_EQ(m_core.m_bytes, std::vector<BYTE>(bytes, bytes + 3));
}

// A host may unload the module and load it again in one process: the unload gives back what the
// module keeps for the process (the description, the trace state and its log file, the resource
// library), which leak checking sees once the module is unmapped, and the module loaded again
// builds it afresh (its trace switch is read again and its lines go on in the same file).
TEST_F(PlvRendPDEVTest, UnloadedAndLoadedAgainInOneProcess)
{
    const std::string log = plvtest::Root() + "/log/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt";
    auto entries = [&] {
        const std::string text = plvtest::ReadHostFile(log);
        size_t count = 0;
        for (size_t at = text.find("IN <<"); at != std::string::npos; at = text.find("IN <<", at + 1)) ++count;
        return count;
    };
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        const size_t before = entries();
        ASSERT_EQ(Enable(), S_OK);
        EXPECT_GT(m_gdi.ulHorzRes, 1000u);
        EXPECT_EQ(m_plugin->DisablePDEV(&m_device), S_OK);
        EXPECT_GT(entries(), before);
        m_plugin.Reset();
        Unload();
        void* still = dlopen(PLV_RENDER_MODULE, RTLD_LAZY | RTLD_NOLOAD);
        EXPECT_EQ(still, nullptr) << "the module stays mapped";
        if (still) dlclose(still);

        Load();
        m_plugin = Create();
        ASSERT_TRUE(m_plugin);
        ASSERT_EQ(m_plugin->PublishDriverInterface(&m_core), S_OK);
    }
}

// The surface-size adjustments: the buffer's third and fourth values for type 8, the first and
// second for type 16; computed once for the PDEV being enabled (the renderer's surface-size
// query is traced once), again after EnablePDEV ended.
TEST_F(PlvRendPDEVTest, AdjustmentsComeFromTheCachedSurfaceSize)
{
    const std::string log = plvtest::Root() + "/log/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt";
    auto queries = [&] {
        const std::string text = plvtest::ReadHostFile(log);
        size_t count = 0;
        for (size_t at = text.find("IN <<GetSurfaceSize"); at != std::string::npos;
             at = text.find("IN <<GetSurfaceSize", at + 1))
            ++count;
        return count;
    };
    BOOL done = FALSE;
    LONG buffer[4] = {};
    EXPECT_EQ(m_plugin->GetPDEVAdjustment(&m_device, 4, buffer, sizeof buffer, &done), S_FALSE);
    // A buffer that does not hold the values of its type is refused before anything is touched.
    EXPECT_EQ(m_plugin->GetPDEVAdjustment(&m_device, PDEV_ADJUST_PAPER_MARGIN_TYPE, buffer, 12, &done), S_FALSE);
    EXPECT_EQ(m_plugin->GetPDEVAdjustment(&m_device, PDEV_HOSTFONT_ENABLED_TYPE, buffer, 7, &done), S_FALSE);
    EXPECT_EQ(m_plugin->GetPDEVAdjustment(&m_device, PDEV_ADJUST_PAPER_MARGIN_TYPE, nullptr, 16, &done), S_FALSE);
    EXPECT_EQ(queries(), 0u);

    ASSERT_EQ(m_plugin->GetPDEVAdjustment(&m_device, PDEV_ADJUST_PAPER_MARGIN_TYPE, buffer, sizeof buffer, &done),
              S_OK);
    EXPECT_TRUE(done);
    EXPECT_EQ(buffer[0], 0);
    EXPECT_GT(buffer[2], 1000);
    EXPECT_GT(buffer[3], buffer[2]); // portrait
    done = FALSE;
    LONG offsets[2] = {};
    ASSERT_EQ(m_plugin->GetPDEVAdjustment(&m_device, PDEV_HOSTFONT_ENABLED_TYPE, offsets, sizeof offsets, &done), S_OK);
    EXPECT_TRUE(done);
    EXPECT_GT(offsets[0], 0);
    // The same values again change nothing.
    done = FALSE;
    ASSERT_EQ(m_plugin->GetPDEVAdjustment(&m_device, PDEV_ADJUST_PAPER_MARGIN_TYPE, buffer, sizeof buffer, &done),
              S_OK);
    EXPECT_FALSE(done);
    EXPECT_EQ(queries(), 1u);
    ASSERT_EQ(Enable(), S_OK);
    ASSERT_EQ(m_plugin->GetPDEVAdjustment(&m_device, PDEV_ADJUST_PAPER_MARGIN_TYPE, buffer, sizeof buffer, &done),
              S_OK);
    EXPECT_EQ(queries(), 2u);
}

// The hook flags of an ordinary host program follow the PDEV's "TransparentProcessMethod": the
// alpha-blend hook for Type1 and Type2, the transparent-blit hook for Type2 and Type3, neither for
// Type4; the listed host program gets the full flags whatever the PDEV's settings.
TEST_F(PlvRendPDEVTest, HookFlagsFollowTheTransparencyMethod)
{
    ASSERT_EQ(Enable(), S_OK);
    auto* pdev = static_cast<COemPDEVUni*>(m_device.pdevOEM);
    ASSERT_NE(pdev->m_pDeviceModel, nullptr);
    struct Row
    {
        const char* method;
        const char* commandLine;
        DWORD flags;
    } rows[] = {
        {"Type1", "C:\\Apps\\plvhost.exe --print", 0x24EB | HOOK_ALPHABLEND},
        {"Type2", "C:\\Apps\\plvhost.exe --print", 0x24EB | HOOK_ALPHABLEND | HOOK_TRANSPARENTBLT},
        {"Type3", "C:\\Apps\\plvhost.exe --print", 0x24EB | HOOK_TRANSPARENTBLT},
        {"Type4", "C:\\Apps\\plvhost.exe --print", 0x24EB},
        {"Type4", "C:\\Apps\\LegacyApp.exe /print", 0x3A5EF},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.method) + " in " + row.commandLine);
        PlvSetSetting("CommandLine", row.commandLine);
        ASSERT_EQ(pdev->m_pDeviceModel->SetOptionString("TransparentProcessMethod", row.method), S_OK);
        DWORD flags = 0, needed = 0;
        ASSERT_EQ(m_plugin->DriverDMS(&m_device, &flags, sizeof flags, &needed), S_OK);
        EXPECT_EQ(flags, row.flags);
    }
    // Without a PDEV the settings are not known: the standard flags alone.
    PlvSetSetting("CommandLine", "C:\\Apps\\plvhost.exe --print");
    DWORD flags = 0, needed = 0;
    ASSERT_EQ(m_plugin->DriverDMS(nullptr, &flags, sizeof flags, &needed), S_OK);
    EXPECT_EQ(flags, 0x24EBu);
}

// The set-up's choice of metafile spooling in the 32-bit application host: a watermark spools
// the job as metafiles (not on a printer that takes only RAW data); a device that marks documents
// ("KVL" with "Quenlia" "On") spools it when it interacts with the marking library and otherwise
// has marking switched off. In another host program nothing changes: "MetafileSpool" keeps the
// DEVMODE's value.
TEST_F(PlvRendPDEVTest, MetafileSpoolingInTheApplicationHost)
{
    constexpr const char* kHost32 = "C:\\Windows\\SPLWOW64.EXE 1234";
    constexpr const char* kHost64 = "C:\\Apps\\plvhost.exe --print";
    // The model: the sample, or one of the "KVL" language with marking on by default whose
    // device does not or does interact with the marking library (which is then installed).
    enum class Model { Sample, Kvl, KvlInteracting };
    struct Row
    {
        const char* name;
        const char* commandLine;
        Model model;
        bool rawOnly;
        std::vector<std::pair<const char*, const char*>> devmode;
        const char* metafileSpool;
        const char* marking;
    } rows[] = {
        {"32-bit, a watermark", kHost32, Model::Sample, false, {{"wmName", "Confidential"}}, "True", "Off"},
        {"32-bit, no watermark", kHost32, Model::Sample, false, {}, "False", "Off"},
        {"32-bit, a watermark, a RAW-only printer", kHost32, Model::Sample, true, {{"wmName", "Confidential"}},
         "False", "Off"},
        {"64-bit, a watermark", kHost64, Model::Sample, false, {{"wmName", "Confidential"}}, "False", "Off"},
        {"64-bit, spooled as metafiles", kHost64, Model::Sample, false, {{"MetafileSpool", "True"}}, "True", "Off"},
        {"32-bit, KVL marking without interaction", kHost32, Model::Kvl, false, {}, "False", "Off"},
        {"64-bit, KVL marking without interaction", kHost64, Model::Kvl, false, {}, "False", "On"},
        {"32-bit, KVL marking with interaction", kHost32, Model::KvlInteracting, false, {}, "True", "On"},
    };
    const std::string dxd = PlvMapPath(plvrendertest::SampleDriverFile(u".dxd"));
    const std::string job = dxd.substr(0, dxd.find_last_of('/') + 1) + "AURJOB.dxh";
    const std::string sampleDxd = plvtest::ReadHostFile(dxd), sampleJob = plvtest::ReadHostFile(job);
    // The installed description changed as a model of that kind says it: its language, marking
    // on, and whether its device interacts with the marking library; the module loaded again.
    const auto install = [&](Model model) {
        std::string text = sampleDxd;
        const size_t kind = text.find("*DefaultOption: PCL", text.find("*Feature: PDLKind"));
        ASSERT_NE(kind, std::string::npos);
        text.replace(kind, 19, "*DefaultOption: KVL");
        if (model == Model::Kvl) {
            const std::string cap = "*CapSupport_ENABLE_NQD_INTERACTION: True";
            const size_t at = text.find(cap);
            ASSERT_NE(at, std::string::npos);
            text.replace(at, cap.size(), "*CapSupport_ENABLE_NQD_INTERACTION: False");
        }
        plvtest::WriteHostFile(dxd, text);
        std::string options = sampleJob;
        const size_t on = options.find("*DefaultOption: Off", options.find("*Feature: Quenlia"));
        ASSERT_NE(on, std::string::npos);
        options.replace(on, 19, "*DefaultOption: On ");
        plvtest::WriteHostFile(job, options);
        if (model == Model::KvlInteracting) {
            const std::u16string library = u"C:\\Program Files\\Quenlia\\zqnqddrv.dll";
            ASSERT_TRUE(plvtest::InstallBuiltFile("modules/marking_test.dll", library));
            plvtest::SetMachineString(u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic", u"DRVIFInstallPath", library);
            plvtest::SetMachineString(u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic\\PRINTERS", u"TYPE_1",
                                      u"\"PLV Aurora C4530 MFP\"");
        }
        ASSERT_NO_FATAL_FAILURE(Reload());
    };
    const auto setRawOnly = [](bool on) {
        HANDLE admin = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &admin, &all));
        DWORD needed = 0;
        (void)GetPrinterW(admin, 2, nullptr, 0, &needed);
        std::vector<BYTE> info(needed);
        EXPECT_TRUE(GetPrinterW(admin, 2, info.data(), needed, &needed));
        auto* printer = reinterpret_cast<PRINTER_INFO_2W*>(info.data());
        printer->Attributes = on ? printer->Attributes | PRINTER_ATTRIBUTE_RAW_ONLY
                                 : printer->Attributes & ~PRINTER_ATTRIBUTE_RAW_ONLY;
        EXPECT_TRUE(SetPrinterW(admin, 2, info.data(), 0));
        ClosePrinter(admin);
    };
    Model installed = Model::Sample;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PlvClearSetting("CommandLine");
        if (row.model != installed) {
            ASSERT_NO_FATAL_FAILURE(install(row.model));
            installed = row.model;
        }
        if (row.rawOnly) {
            ASSERT_NO_FATAL_FAILURE(setRawOnly(true));
        }
        ASSERT_NO_FATAL_FAILURE(MakeDevmode());
        // The application's choices go into the job's DEVMODE, the watermark into the document
        // settings file that the DEVMODE names, as the document properties keep it.
        ASSERT_EQ(Enable(), S_OK);
        auto* first = static_cast<COemPDEVUni*>(m_device.pdevOEM);
        ASSERT_NE(first, nullptr);
        Zqpf::CDeviceModelMgr* model = first->m_pDeviceModel;
        ASSERT_NE(model, nullptr);
        auto* dm = reinterpret_cast<DEVMODEW*>(m_devmode.data());
        for (const auto& [feature, option] : row.devmode) {
            if (std::string(feature) == "wmName") {
                WCHAR folder[MAX_PATH + 1] = {}, name[MAX_PATH + 1] = {};
                ASSERT_GT(GetTempPathW(MAX_PATH, folder), 0u);
                ASSERT_NE(GetTempFileNameW(folder, u"zq", 0, name), 0u);
                const BYTE owner[16] = {};
                ASSERT_TRUE(Zqpf::CCurrentUserRegAccess(Zqpf::GetDriverRegistryPath(m_printer->Get()) + u"\\" +
                                                        Zqpf::kDocumentFileRecordKey)
                                .SetBinary(std::u16string(name), owner, sizeof owner));
                const std::string file = PlvUtf16ToUtf8(name);
                ASSERT_EQ(model->SetOptionString("DocPropFileName", file), S_OK);
                ASSERT_EQ(model->SetOptionString(feature, option), S_OK);
                ASSERT_EQ(model->TransferSettings(m_printer->Get(), 6), S_OK);
                ASSERT_EQ(model->SetOptionsInDevmodeEx(dm, DWORD(m_devmode.size()), "DocPropFileName", file.c_str()),
                          S_OK);
                continue;
            }
            ASSERT_EQ(model->SetOptionsInDevmodeEx(dm, DWORD(m_devmode.size()), feature, option), S_OK) << feature;
        }
        ASSERT_EQ(m_plugin->DisablePDEV(&m_device), S_OK);

        PlvSetSetting("CommandLine", row.commandLine);
        ASSERT_EQ(Enable(), S_OK);
        auto* pdev = static_cast<COemPDEVUni*>(m_device.pdevOEM);
        ASSERT_NE(pdev, nullptr);
        std::string spool, marking;
        EXPECT_EQ(pdev->m_pDeviceModel->GetOptionString("MetafileSpool", spool), S_OK);
        EXPECT_EQ(spool, row.metafileSpool);
        EXPECT_EQ(pdev->m_pDeviceModel->GetOptionString("Quenlia", marking), S_OK);
        EXPECT_EQ(marking, row.marking);
        ASSERT_EQ(m_plugin->DisablePDEV(&m_device), S_OK);
        PlvClearSetting("CommandLine");
        if (row.rawOnly) {
            ASSERT_NO_FATAL_FAILURE(setRawOnly(false));
        }
    }
    // The sample's files as they were.
    plvtest::WriteHostFile(dxd, sampleDxd);
    plvtest::WriteHostFile(job, sampleJob);
}

} // namespace

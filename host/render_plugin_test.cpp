// The rendering plug-in loaded by path as the core loads it, driving printer DCs: the core's
// calls in their order (over a plug-in that records them), the errors of a missing module, of a
// module without the plug-in's class and of a PDEV refused, and two DCs of the real plug-in
// printing at once.
#include "host/print_core.h"
#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/render_plugin.h"
#include "host/sample_printer.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"
#include "render/shell/COemPDEVUni.h"
#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/pclxl_decoder.h"
#include "render/testhelpers/test_printers.h"

#include "models/sample_model.h"

#include "platform/gdi.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/printer_dc.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <dlfcn.h>
#include <string>
#include <thread>
#include <vector>

namespace {

using PLV_CALLS = const char* (*)();
using PLV_FAIL = void (*)(const char*);

class RenderPlugInTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The plug-in keeps process-wide caches (the printer's description, the renderer's
        // tables) while it is loaded; kept mapped to the end of the process, as the core keeps
        // it, so that what they hold is not taken for a leak.
        (void)dlopen(PLV_RENDER_MODULE, RTLD_NOW | RTLD_NODELETE);
        plvrendertest::InstallSamplePrinter();
        m_gpd = plvhost::InstalledDriverFile(u"AURC4530.GPD").host;
        ASSERT_TRUE(PlvSetPrintCore(plvmodels::kSampleModelName, &m_core));
    }
    void TearDown() override
    {
        PlvSetPrintCore(plvmodels::kSampleModelName, nullptr);
        PlvClearSetting("RenderModule");
        if (m_fail) m_fail("");
    }
    // The recording plug-in in place of the real one.
    void UseRecorder()
    {
        PlvSetSetting("RenderModule", PLV_RENDER_ORDER_MODULE);
        HMODULE module = LoadLibraryW(PlvWindowsPath(PLV_RENDER_ORDER_MODULE).c_str());
        ASSERT_NE(module, nullptr);
        m_calls = reinterpret_cast<PLV_CALLS>(reinterpret_cast<void (*)()>(GetProcAddress(module, "PlvTestRenderCalls")));
        m_fail = reinterpret_cast<PLV_FAIL>(reinterpret_cast<void (*)()>(GetProcAddress(module, "PlvTestRenderFail")));
        ASSERT_NE(m_calls, nullptr);
        ASSERT_NE(m_fail, nullptr);
        m_calls();
    }
    void Attach(plvhost::CRenderPlugIn& plugin)
    {
        m_core.Attach([&plugin](const CPlvPrinterDcInfo& dc, plvhost::CDriverDevice* side) { return plugin.Enable(dc, side); },
                      [&plugin](const DEVMODEW* dm, plvhost::CDriverDevice* side) { return plugin.Reset(dm, side); },
                      [&plugin](plvhost::CDriverDevice* side) { plugin.Disable(side); });
    }

    // As Attach, with *side following the DC's device through its resets.
    void AttachFollowing(plvhost::CRenderPlugIn& plugin, plvhost::CDriverDevice* side)
    {
        m_core.Attach(
            [&plugin, side](const CPlvPrinterDcInfo& dc, plvhost::CDriverDevice* enabled) {
                if (!plugin.Enable(dc, enabled)) return false;
                *side = *enabled;
                return true;
            },
            [&plugin, side](const DEVMODEW* dm, plvhost::CDriverDevice* reset) {
                if (!plugin.Reset(dm, reset)) return false;
                *side = *reset;
                return true;
            },
            [&plugin](plvhost::CDriverDevice* disabled) { plugin.Disable(disabled); });
    }
    // A whole job DEVMODE of the printer as the plug-in makes it for a DC, to set values in.
    void MakeJobDevmode(plvhost::CRenderPlugIn& plugin, const plvhost::CDriverDevice& side, std::vector<BYTE>* job)
    {
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        const DEVMODEW* dm = plugin.JobDevmode(side);
        ASSERT_NE(dm, nullptr);
        job->assign(reinterpret_cast<const BYTE*>(dm), reinterpret_cast<const BYTE*>(dm) + dm->dmSize + dm->dmDriverExtra);
        DeleteDC(dc);
    }

    std::string m_gpd;
    plvhost::CPrintCore m_core;
    PLV_CALLS m_calls = nullptr;
    PLV_FAIL m_fail = nullptr;
};

// A DC's life from its creation to the plug-in's end: the DEVMODE made before the PDEV, the
// adjustments asked before it and the hook flags after it, ResetDCW between pages enabling a new
// PDEV that the old one's state is carried to before the old one goes, and DisableDriver last.
TEST_F(RenderPlugInTest, CallsThePlugInInTheCoresOrder)
{
    UseRecorder();
    {
        plvhost::CRenderPlugIn plugin(m_gpd);
        ASSERT_TRUE(plugin.Load());
        Attach(plugin);
        DEVMODEW dm{};
        dm.dmSize = sizeof dm;
        dm.dmFields = DM_COPIES;
        dm.dmCopies = 2;
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, &dm);
        ASSERT_NE(dc, nullptr);
        EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4800);
        const std::string file = plvtest::Root() + "/order.prn";
        const std::u16string windowsFile = PlvWindowsPath(file);
        DOCINFOW info{sizeof(DOCINFOW), u"Order", windowsFile.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &info), 0);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        dm.dmCopies = 3;
        ASSERT_EQ(ResetDCW(dc, &dm), dc);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
    }
    EXPECT_EQ(std::string(m_calls()), "CreateInstance\n"
                                      "PublishDriverInterface driver helper\n"
                                      "EnableDriver\n"
                                      "DevMode size\n"
                                      "DevMode default\n"
                                      "GetPDEVAdjustment 8 no pdev\n"
                                      "GetPDEVAdjustment 16 no pdev\n"
                                      "EnablePDEV pdev 1 copies 2\n"
                                      "DriverDMS pdev 1\n"
                                      "DrvStartDoc pdev 1\n"
                                      "DrvStartPage pdev 1\n"
                                      "DrvSendPage pdev 1\n"
                                      "DevMode size\n"
                                      "DevMode default\n"
                                      "GetPDEVAdjustment 8 no pdev\n"
                                      "GetPDEVAdjustment 16 no pdev\n"
                                      "EnablePDEV pdev 2 copies 3\n"
                                      "DriverDMS pdev 2\n"
                                      "ResetPDEV pdev 1 to pdev 2\n"
                                      "DisablePDEV pdev 1\n"
                                      "DrvStartPage pdev 2\n"
                                      "DrvSendPage pdev 2\n"
                                      "DrvEndDoc pdev 2\n"
                                      "DisablePDEV pdev 2\n"
                                      "DisableDriver\n"
                                      "Release\n");
}

// What cannot be had is named: a module that is not there, one without the plug-in's class, a
// PDEV the plug-in refuses (the DC is then refused).
TEST_F(RenderPlugInTest, ReportsWhatItCannotHave)
{
    const std::string missing = plvtest::Root() + "/none/plvrend.so";
    PlvSetSetting("RenderModule", missing);
    {
        plvhost::CRenderPlugIn plugin(m_gpd);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(plugin.Load());
        EXPECT_NE(testing::internal::GetCapturedStderr().find("plvhost: the rendering plug-in " + missing +
                                                              " cannot be loaded: "),
                  std::string::npos);
    }
    UseRecorder();
    m_fail("factory");
    {
        plvhost::CRenderPlugIn plugin(m_gpd);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(plugin.Load());
        EXPECT_NE(testing::internal::GetCapturedStderr().find(" gives no class factory: 0x80040111"), std::string::npos);
    }
    m_fail("pdev");
    {
        plvhost::CRenderPlugIn plugin(m_gpd);
        ASSERT_TRUE(plugin.Load());
        Attach(plugin);
        testing::internal::CaptureStderr();
        EXPECT_EQ(CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, nullptr), nullptr);
        EXPECT_NE(testing::internal::GetCapturedStderr().find("plvhost: the rendering plug-in enables no PDEV for "
                                                              "the printer: 0x80004005"),
                  std::string::npos);
    }
    const std::string calls = m_calls();
    EXPECT_NE(calls.find("EnablePDEV refused\nDisableDriver\nRelease\n"), std::string::npos) << calls;
    EXPECT_EQ(calls.find("DisablePDEV"), std::string::npos) << "no PDEV was enabled";
}

// Two DCs of the real plug-in print at once, each into its own job: every job renders as one
// page that shows its own rectangle.
TEST_F(RenderPlugInTest, TwoDCsPrintAtOnce)
{
    plvhost::CRenderPlugIn plugin(m_gpd);
    ASSERT_TRUE(plugin.Load());
    Attach(plugin);
    auto print = [](const std::string& file, int left, bool* ok) {
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, nullptr);
        if (!dc) return;
        const std::u16string windowsFile = PlvWindowsPath(file);
        DOCINFOW info{sizeof(DOCINFOW), u"Both", windowsFile.c_str(), nullptr, 0};
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
        bool drawn = StartDocW(dc, &info) > 0 && StartPage(dc) > 0;
        SelectObject(dc, brush);
        SelectObject(dc, GetStockObject(NULL_PEN));
        drawn = drawn && Rectangle(dc, left, 600, left + 1200, 1800);
        drawn = EndPage(dc) > 0 && drawn;
        *ok = EndDoc(dc) > 0 && drawn;
        DeleteDC(dc);
        DeleteObject(brush);
    };
    const std::string files[] = {plvtest::Root() + "/left.prn", plvtest::Root() + "/right.prn"};
    bool ok[2] = {false, false};
    std::thread first(print, files[0], 600, &ok[0]);
    std::thread second(print, files[1], 2400, &ok[1]);
    first.join();
    second.join();
    unsigned lefts[2] = {};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(files[i]);
        EXPECT_TRUE(ok[i]);
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(files[i], 75);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u);
        const plvrendertest::CRenderedPage& page = rendering.pages[0];
        ASSERT_FALSE(page.blank);
        // 600-pixel units at 75 dpi: 150 pixels square.
        EXPECT_NEAR(page.right - page.left, 150, 3);
        EXPECT_NEAR(page.bottom - page.top, 150, 3);
        lefts[i] = page.left;
    }
    EXPECT_NEAR(lefts[1] - lefts[0], 225, 3) << "each job holds its own rectangle";
}

// ResetDCW before the first page: the new PDEV takes the document information over from the old
// one and the new DEVMODE's colour; it remembers that colour (to set it again over what the
// document's settings list brings) only when the application's colour decides
// ("ApplicationSpecifyDmColor" On).
TEST_F(RenderPlugInTest, ResetBeforeTheFirstPageCarriesTheDocumentOver)
{
    (void)dlopen(PLV_RENDER_MODULE, RTLD_NOW | RTLD_NODELETE);
    plvhost::CRenderPlugIn plugin(m_gpd);
    ASSERT_TRUE(plugin.Load());
    plvhost::CDriverDevice side;
    AttachFollowing(plugin, &side);
    // A whole job DEVMODE of the printer, as the plug-in makes it, to set values in.
    std::vector<BYTE> job;
    ASSERT_NO_FATAL_FAILURE(MakeJobDevmode(plugin, side, &job));
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
    Zqpf::CDeviceDescription_PlugIn* description = Zqpf::CDXDSingleton::GetInstance()->Get(printer);
    auto with = [&](std::initializer_list<std::pair<const char*, const char*>> values) {
        std::vector<BYTE> bytes = job;
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        Zqpf::CPrinterDriverSettings settings(description, printer, nullptr);
        settings.AttachPrivatePart(Zqpf::GetPluginPrivatePart(dm, DWORD(bytes.size()), Zqpf::kCoreDriverUnidrv));
        for (const auto& [feature, value] : values) EXPECT_EQ(settings.SetValue(nullptr, 0, feature, value), S_OK);
        return bytes;
    };
    struct Row
    {
        const char* applicationColour;
        const char* remembered;
    } rows[] = {{"On", "Color"}, {"Off", ""}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.applicationColour);
        const std::vector<BYTE> first = with({{"ApplicationSpecifyDmColor", row.applicationColour}, {"OutputColor", "Gray"}});
        const std::vector<BYTE> second = with({{"ApplicationSpecifyDmColor", row.applicationColour}, {"OutputColor", "Color"}});
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr,
                                 reinterpret_cast<const DEVMODEW*>(first.data()));
        ASSERT_NE(dc, nullptr);
        const std::string file = plvtest::Root() + "/reset.prn";
        const std::u16string windowsFile = PlvWindowsPath(file);
        DOCINFOW info{sizeof(DOCINFOW), u"Reset", windowsFile.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &info), 0);
        auto* before = static_cast<COemPDEVUni*>(plugin.DeviceObject(side)->pdevOEM);
        const auto* document = before->GetDocumentInfo();
        ASSERT_NE(document, nullptr);
        ASSERT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(second.data())), dc);
        auto* after = static_cast<COemPDEVUni*>(plugin.DeviceObject(side)->pdevOEM);
        EXPECT_NE(after, before);
        EXPECT_EQ(after->GetDocumentInfo(), document) << "the document information is carried over";
        std::string colour;
        ASSERT_EQ(after->m_pDeviceModel->GetOptionString("OutputColor", colour), S_OK);
        EXPECT_EQ(colour, "Color");
        EXPECT_EQ(after->m_rememberedColor, row.remembered);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
    }
    ClosePrinter(printer);
}

// A two-sided job whose DEVMODE changes between its pages (ResetDCW): a page on other paper
// starts a sheet of its own, the back of the sheet before it left empty, and it prints on its own
// paper; the same paper again goes on the back of the same sheet. The core's two-sided option
// of each DEVMODE reaches the renderer.
TEST_F(RenderPlugInTest, APaperChangeBetweenPagesStartsASheet)
{
    (void)dlopen(PLV_RENDER_MODULE, RTLD_NOW | RTLD_NODELETE);
    plvhost::CRenderPlugIn plugin(m_gpd);
    ASSERT_TRUE(plugin.Load());
    plvhost::CDriverDevice side;
    AttachFollowing(plugin, &side);
    std::vector<BYTE> job;
    ASSERT_NO_FATAL_FAILURE(MakeJobDevmode(plugin, side, &job));
    // The core's options of a job DEVMODE, set as the core's own settings set them.
    std::string error;
    plvcore::CPrintCoreHelperUni* core = plvcore::CPrintCoreHelperUni::Open(m_gpd, &error);
    ASSERT_NE(core, nullptr) << error;
    auto with = [&](const char* paper) {
        std::vector<BYTE> bytes = job;
        const PRINT_FEATURE_OPTION pairs[] = {{"Duplex", "VERTICAL"}, {"PaperSize", paper}};
        DWORD written = 0, result = 0;
        EXPECT_EQ(core->SetOptions(reinterpret_cast<DEVMODEW*>(bytes.data()), DWORD(bytes.size()), FALSE, pairs, 2,
                                   &written, &result),
                  S_OK);
        return bytes;
    };
    const std::vector<BYTE> a4 = with("A4"), a3 = with("A3");
    struct Row
    {
        const char* name;
        const std::vector<BYTE>* second;
        size_t skips;
        unsigned width, height; // the second page at 20 dpi
    } rows[] = {
        {"A4, then A3", &a3, 1, 234, 331},
        {"A4, then A4", &a4, 0, 165, 234},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, reinterpret_cast<const DEVMODEW*>(a4.data()));
        ASSERT_NE(dc, nullptr);
        const std::string file = plvtest::Root() + "/paper-change.prn";
        const std::u16string windowsFile = PlvWindowsPath(file);
        DOCINFOW info{sizeof(DOCINFOW), u"Paper change", windowsFile.c_str(), nullptr, 0};
        HBRUSH brush = CreateSolidBrush(RGB(0, 0, 0));
        ASSERT_GT(StartDocW(dc, &info), 0);
        for (int page = 0; page < 2; ++page) {
            if (page == 1) {
                ASSERT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(row.second->data())), dc);
            }
            ASSERT_GT(StartPage(dc), 0);
            SelectObject(dc, brush);
            SelectObject(dc, GetStockObject(NULL_PEN));
            EXPECT_TRUE(Rectangle(dc, 600, 600, 1800, 1800));
            ASSERT_GT(EndPage(dc), 0);
        }
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        DeleteObject(brush);
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(plvrendertest::ReadFileBytes(file));
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_NE(decoded.pjlHeader.find("@PJL SET DUPLEX=ON"), std::string::npos);
        const std::vector<std::string> comments = plvrendertest::Comments(decoded);
        const auto skips = std::count_if(comments.begin(), comments.end(), [](const std::string& comment) {
            return comment.find("skip backface of duplex") != std::string::npos;
        });
        EXPECT_EQ(static_cast<size_t>(skips), row.skips);
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(file, 20);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 2u);
        EXPECT_NEAR(rendering.pages[0].width, 165, 1);
        EXPECT_NEAR(rendering.pages[0].height, 234, 1);
        EXPECT_NEAR(rendering.pages[1].width, row.width, 1);
        EXPECT_NEAR(rendering.pages[1].height, row.height, 1);
        for (const plvrendertest::CRenderedPage& page : rendering.pages) EXPECT_FALSE(page.blank);
    }
    core->Release();
}

} // namespace

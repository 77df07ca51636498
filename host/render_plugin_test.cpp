// The rendering plug-in loaded by path as the core loads it, driving printer DCs: the core's
// calls in their order (over a plug-in that records them), the errors of a missing module, of a
// module without the plug-in's class and of a PDEV refused, and two DCs of the real plug-in
// printing at once.
#include "host/driver_in_process.h"
#include "host/print_core.h"
#include "host/printcore/CPrintCoreHelperUni.h"
#include "host/render_plugin.h"
#include "host/sample_printer.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/system_probes.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/escape/escape_tags.h"
#include "render/shell/plugin/DocumentInfo.h"
#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/pclxl_decoder.h"
#include "render/testhelpers/test_printers.h"

#include "models/sample_model.h"

#include "platform/gdi.h"
#include "platform/gdi_paths.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/printer_dc.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <dlfcn.h>
#include <filesystem>
#include <fstream>
#include <iterator>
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

// Text on a printer DC reaches the plug-in's text hook as glyphs of the host's TrueType face, and
// the interpreter shows each line where GDI puts it: one page a case, the reference point at
// (x, y) in device pixels. A line of capitals H stands on its baseline with flat tops and sides,
// so its ink tells the line's place and length to a pixel of the rendering.
TEST_F(RenderPlugInTest, TextLandsWhereGdiPutsIt)
{
    plvhost::CRenderPlugIn plugin(m_gpd);
    ASSERT_TRUE(plugin.Load());
    Attach(plugin);
    const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    ASSERT_GT(dpi, 0);
    constexpr int kRenderDpi = 100;
    constexpr int kEm = 200; // device pixels
    constexpr int kX = 600, kY = 3000;
    const std::u16string line = u"HHHHHHHHHH";
    const std::vector<INT> wide(line.size(), 400);
    struct Row
    {
        const char* name;
        UINT align = TA_BASELINE;
        int escapement = 0;
        int extra = 0;
        const INT* dx = nullptr;
        COLORREF color = RGB(0, 0, 0);
        UINT options = 0;
        RECT rect{};
        int bkMode = TRANSPARENT;
        int x = kX; // the reference point's x
        const char16_t* face = u"DejaVu Sans";
    };
    const Row rows[] = {
        {"left on the baseline"},
        {"right", TA_BASELINE | TA_RIGHT, 0, 0, nullptr, RGB(0, 0, 0), 0, RECT{}, TRANSPARENT, 3000},
        {"centred", TA_BASELINE | TA_CENTER, 0, 0, nullptr, RGB(0, 0, 0), 0, RECT{}, TRANSPARENT, 3000},
        {"top", TA_TOP},
        {"turned a quarter", TA_BASELINE, 900},
        {"character extra", TA_BASELINE, 0, 100},
        {"advances", TA_BASELINE, 0, 0, wide.data()},
        {"red", TA_BASELINE, 0, 0, nullptr, RGB(255, 0, 0)},
        {"opaque box", TA_BASELINE, 0, 0, nullptr, RGB(0, 0, 0), ETO_OPAQUE, RECT{kX - 300, kY - 400, kX + 3600, kY + 200},
         OPAQUE},
        {"clipped", TA_BASELINE, 0, 0, nullptr, RGB(0, 0, 0), ETO_CLIPPED, RECT{kX, kY - 400, kX + 600, kY + 200}},
        // The printer's own face, which the plug-in offers as a device font.
        {"device font", TA_BASELINE, 0, 0, nullptr, RGB(0, 0, 0), 0, RECT{}, TRANSPARENT, kX, u"Helvetica"},
    };
    const std::string file = plvtest::Root() + "/text.prn";
    const std::u16string windowsFile = PlvWindowsPath(file);
    DOCINFOW info{sizeof(DOCINFOW), u"Text", windowsFile.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    for (const Row& row : rows) {
        ASSERT_GT(StartPage(dc), 0);
        HFONT font = CreateFontW(-kEm, 0, row.escapement, row.escapement, FW_NORMAL, FALSE, FALSE, FALSE, 0, 0, 0, 0, 0,
                                 row.face);
        HGDIOBJ old = SelectObject(dc, font);
        SetTextAlign(dc, row.align);
        SetTextCharacterExtra(dc, row.extra);
        SetTextColor(dc, row.color);
        SetBkColor(dc, RGB(0, 0, 255));
        SetBkMode(dc, row.bkMode);
        EXPECT_TRUE(ExtTextOutW(dc, row.x, kY, row.options, row.options ? &row.rect : nullptr, line.c_str(),
                                UINT(line.size()), row.dx))
            << row.name;
        SelectObject(dc, old);
        DeleteObject(font);
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);

    // The device font is selected by its name in the page stream, not downloaded.
    std::ifstream job(file, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(job)), std::istreambuf_iterator<char>());
    EXPECT_NE(bytes.find("Helvetica"), std::string::npos);
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(file, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), std::size(rows));
    // Device pixels to the rendering's, and lengths likewise.
    auto at = [&](int device, int offset) { return double(device + offset) * kRenderDpi / dpi; };
    auto length = [&](double device) { return device * kRenderDpi / dpi; };
    const double tolerance = length(kEm) * 0.12; // a capital's side bearing, and a pixel
    const plvrendertest::CRenderedPage& plain = rendering.pages[0];
    const double width = plain.right - plain.left;
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const plvrendertest::CRenderedPage& page = rendering.pages[i];
        ASSERT_FALSE(page.blank);
        const double x = at(row.x, offsetX), y = at(kY, offsetY);
        const double w = page.right - page.left, h = page.bottom - page.top;
        switch (i) {
        case 0:
            EXPECT_NEAR(page.left, x, tolerance);
            EXPECT_NEAR(page.bottom, y, 2);
            // Capitals stand about seven tenths of the em high.
            EXPECT_NEAR(h, length(kEm) * 0.73, length(kEm) * 0.06);
            EXPECT_GT(w, 10 * length(kEm) * 0.6);
            break;
        case 1:
            EXPECT_NEAR(page.right, x, tolerance);
            EXPECT_NEAR(w, width, 2);
            break;
        case 2:
            EXPECT_NEAR((page.left + page.right) / 2.0, x, 2);
            break;
        case 3:
            // The top of the cell at y: the capitals start a little below it.
            EXPECT_GT(page.top, y);
            EXPECT_LT(page.top, y + length(kEm) * 0.4);
            EXPECT_NEAR(h, plain.bottom - plain.top, 2);
            break;
        case 4:
            // The baseline runs up from the reference point; the capitals stand to its left.
            EXPECT_NEAR(w, plain.bottom - plain.top, 2);
            EXPECT_NEAR(h, width, 2);
            EXPECT_NEAR(page.right, x, 2);
            EXPECT_NEAR(page.bottom, y, tolerance);
            break;
        case 5:
            EXPECT_NEAR(w, width + length(9 * row.extra), 3);
            break;
        case 6: {
            // Ten capitals 400 pixels apart: nine steps and the last capital's ink.
            EXPECT_GT(w, length(9 * 400));
            EXPECT_LT(w, length(9 * 400) + width / 10 + 2);
            break;
        }
        case 7: {
            unsigned long red = 0, other = 0;
            for (unsigned yy = page.top; yy < page.bottom; ++yy)
                for (unsigned xx = page.left; xx < page.right; ++xx) {
                    const unsigned char* p = page.image.At(xx, yy);
                    if (p[0] == 255 && p[1] == 255 && p[2] == 255) continue;
                    ++(p[0] > 200 && p[1] < 60 && p[2] < 60 ? red : other);
                }
            EXPECT_GT(red, 20 * other + 1);
            EXPECT_NEAR(page.left, plain.left, 1);
            break;
        }
        case 8: {
            // The box in the background colour, the text over it.
            EXPECT_NEAR(page.left, at(row.rect.left, offsetX), 2);
            EXPECT_NEAR(page.top, at(row.rect.top, offsetY), 2);
            EXPECT_NEAR(page.right, at(row.rect.right, offsetX), 2);
            EXPECT_NEAR(page.bottom, at(row.rect.bottom, offsetY), 2);
            const unsigned char* corner = page.image.At(page.left + 2, page.top + 2);
            EXPECT_LT(corner[0], 60);
            EXPECT_GT(corner[2], 200);
            const unsigned char* inked = page.image.At(unsigned(plain.left + 2), unsigned(plain.bottom - 3));
            EXPECT_LT(inked[0] + inked[1] + inked[2], 3 * 60) << "the capital's stem is black";
            break;
        }
        case 9:
            EXPECT_NEAR(page.left, plain.left, 1);
            EXPECT_LE(page.right, at(row.rect.right, offsetX) + 1);
            EXPECT_GT(page.right, at(row.rect.right, offsetX) - length(kEm));
            break;
        case 10:
            // Set by the printer: its capitals stand on the same baseline from the same point.
            EXPECT_NEAR(page.left, x, tolerance);
            EXPECT_NEAR(page.bottom, y, 2);
            EXPECT_NEAR(h, length(kEm) * 0.72, length(kEm) * 0.08);
            break;
        default: break;
        }
    }
}

// Shapes and transfers on the printer DC through the real plug-in: each page's ink lies where
// GDI puts the shape, in its colour, as the interpreter renders the job.
TEST_F(RenderPlugInTest, ShapesAndTransfersLandWhereGdiPutsThem)
{
    plvhost::CRenderPlugIn plugin(m_gpd);
    ASSERT_TRUE(plugin.Load());
    Attach(plugin);
    const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, nullptr);
    ASSERT_NE(dc, nullptr);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSX);
    const int offsetX = GetDeviceCaps(dc, PHYSICALOFFSETX), offsetY = GetDeviceCaps(dc, PHYSICALOFFSETY);
    ASSERT_GT(dpi, 0);
    constexpr int kRenderDpi = 50;
    constexpr int L = 600, T = 600, R = 1800, B = 1800, C = 1200; // device pixels
    // A memory bitmap of four colours (red, green / blue, black) and a green square.
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP quads = CreateCompatibleBitmap(dc, 2, 2);
    HBITMAP square = CreateCompatibleBitmap(dc, 300, 300);
    ASSERT_NE(quads, nullptr);
    ASSERT_NE(square, nullptr);
    HGDIOBJ previous = SelectObject(memory, square);
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    const RECT all{0, 0, 300, 300};
    FillRect(memory, &all, green);
    SelectObject(memory, quads);
    SetPixel(memory, 0, 0, RGB(255, 0, 0));
    SetPixel(memory, 1, 0, RGB(0, 255, 0));
    SetPixel(memory, 0, 1, RGB(0, 0, 255));
    SetPixel(memory, 1, 1, RGB(0, 0, 0));
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    HBRUSH blue = CreateSolidBrush(PALETTEINDEX(16)); // the default palette's blue
    struct Row
    {
        const char* name;
        std::function<BOOL()> draw;
        RECT ink;           // device pixels
        POINT white{-1, 0}; // a device point the shape leaves blank
    };
    const Row rows[] = {
        {"pie: the upper right quarter", [&] { return Pie(dc, L, T, R, B, R, C, C, T); }, RECT{C, T, R, C}},
        {"chord the other way round: all but the upper right segment",
         [&] {
             SetArcDirection(dc, AD_CLOCKWISE);
             const BOOL ok = Chord(dc, L, T, R, B, R, C, C, T);
             SetArcDirection(dc, AD_COUNTERCLOCKWISE);
             return ok;
         },
         RECT{L, T, R, B}, POINT{C + 350, C - 350}},
        {"rounded rectangle", [&] { return RoundRect(dc, L, T, R, C, 400, 400); }, RECT{L, T, R, C}, POINT{L + 20, T + 20}},
        {"two polygons",
         [&] {
             const POINT points[] = {{L, T}, {L + 400, T}, {L + 400, T + 400}, {L, T + 400},
                                     {R - 400, B - 400}, {R, B - 400}, {R, B}, {R - 400, B}};
             const INT counts[] = {4, 4};
             return PolyPolygon(dc, points, counts, 2);
         },
         RECT{L, T, R, B}, POINT{C, C}},
        {"a pattern in a palette colour",
         [&] {
             SelectObject(dc, blue);
             const BOOL ok = PatBlt(dc, L, T, 1200, 600, PATCOPY);
             SelectObject(dc, red);
             return ok;
         },
         RECT{L, T, R, C}},
        {"a bitmap stretched", [&] { return StretchBlt(dc, L, T, 1200, 1200, memory, 0, 0, 2, 2, SRCCOPY); },
         RECT{L, T, R, B}},
        {"a bitmap one to one",
         [&] {
             SelectObject(memory, square);
             const BOOL ok = BitBlt(dc, L, T, 300, 300, memory, 0, 0, SRCCOPY);
             SelectObject(memory, quads);
             return ok;
         },
         RECT{L, T, L + 300, T + 300}},
        {"a bitmap blended at half",
         [&] {
             SelectObject(memory, square);
             const BOOL ok = AlphaBlend(dc, L, T, 600, 600, memory, 0, 0, 300, 300, BLENDFUNCTION{AC_SRC_OVER, 0, 128, 0});
             SelectObject(memory, quads);
             return ok;
         },
         RECT{L, T, L + 600, T + 600}},
        {"a bitmap without its black",
         [&] { return TransparentBlt(dc, L, T, 1200, 1200, memory, 0, 0, 2, 2, RGB(0, 0, 0)); }, RECT{L, T, R, B},
         POINT{C + 300, C + 300}},
    };
    const std::string file = plvtest::Root() + "/shapes.prn";
    const std::u16string windowsFile = PlvWindowsPath(file);
    DOCINFOW info{sizeof(DOCINFOW), u"Shapes", windowsFile.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    for (const Row& row : rows) {
        ASSERT_GT(StartPage(dc), 0);
        SelectObject(dc, GetStockObject(NULL_PEN));
        SelectObject(dc, red);
        EXPECT_TRUE(row.draw()) << row.name << ": " << GetLastError();
        ASSERT_GT(EndPage(dc), 0);
    }
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    SelectObject(memory, previous);
    DeleteObject(quads);
    DeleteObject(square);
    DeleteDC(memory);
    for (HBRUSH brush : {green, red, blue}) DeleteObject(brush);

    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(file, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), std::size(rows));
    const auto x = [&](int device) { return double(device + offsetX) * kRenderDpi / dpi; };
    const auto y = [&](int device) { return double(device + offsetY) * kRenderDpi / dpi; };
    const auto colour = [](const unsigned char* p) {
        return RGB(p[0] > 128 ? 255 : 0, p[1] > 128 ? 255 : 0, p[2] > 128 ? 255 : 0);
    };
    for (size_t i = 0; i < std::size(rows); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE(row.name);
        const plvrendertest::CRenderedPage& page = rendering.pages[i];
        ASSERT_FALSE(page.blank);
        EXPECT_NEAR(page.left, x(row.ink.left), 2);
        EXPECT_NEAR(page.top, y(row.ink.top), 2);
        EXPECT_NEAR(page.right, x(row.ink.right), 2);
        EXPECT_NEAR(page.bottom, y(row.ink.bottom), 2);
        const auto at = [&](int dx, int dy) {
            return colour(page.image.At(unsigned(x(dx)), unsigned(y(dy))));
        };
        if (row.white.x >= 0) {
            EXPECT_EQ(at(row.white.x, row.white.y), RGB(255, 255, 255));
        }
        switch (i) {
        case 3: EXPECT_EQ(at(L + 200, T + 200), RGB(255, 0, 0)); break;
        case 4: EXPECT_EQ(at(C, T + 300), RGB(0, 0, 255)); break;
        case 5:
            EXPECT_EQ(at(C - 300, C - 300), RGB(255, 0, 0));
            EXPECT_EQ(at(C + 300, C - 300), RGB(0, 255, 0));
            EXPECT_EQ(at(C - 300, C + 300), RGB(0, 0, 255));
            EXPECT_EQ(at(C + 300, C + 300), RGB(0, 0, 0));
            break;
        case 6: EXPECT_EQ(at(L + 150, T + 150), RGB(0, 255, 0)); break;
        case 7: {
            const unsigned char* p = page.image.At(unsigned(x(L + 300)), unsigned(y(T + 300)));
            EXPECT_NEAR(p[0], 127, 30) << "half green over white";
            EXPECT_GT(p[1], 220);
            EXPECT_NEAR(p[2], 127, 30);
            break;
        }
        case 8:
            EXPECT_EQ(at(C - 300, C - 300), RGB(255, 0, 0));
            EXPECT_EQ(at(C - 300, C + 300), RGB(0, 0, 255));
            break;
        default: EXPECT_EQ(at((row.ink.left + row.ink.right) / 2 + 50, (row.ink.top + row.ink.bottom) / 2 - 50),
                           RGB(255, 0, 0));
        }
    }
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
// paper; the same paper again goes on the back of the same sheet, and a landscape DEVMODE turns
// its page onto it. The core's two-sided option of each DEVMODE reaches the renderer.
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
    auto with = [&](const char* paper, const char* orientation = "PORTRAIT") {
        std::vector<BYTE> bytes = job;
        const PRINT_FEATURE_OPTION pairs[] = {{"Duplex", "VERTICAL"}, {"PaperSize", paper}, {"Orientation", orientation}};
        DWORD written = 0, result = 0;
        EXPECT_EQ(core->SetOptions(reinterpret_cast<DEVMODEW*>(bytes.data()), DWORD(bytes.size()), FALSE, pairs, 3,
                                   &written, &result),
                  S_OK);
        return bytes;
    };
    const std::vector<BYTE> a4 = with("A4"), a3 = with("A3"), landscape = with("A4", "LANDSCAPE_CC90");
    struct Row
    {
        const char* name;
        const std::vector<BYTE>* second;
        size_t skips;
        unsigned width, height; // the second page at 20 dpi
        bool turned;            // the second page lies a quarter turned on its sheet
    } rows[] = {
        {"A4, then A3", &a3, 1, 234, 331, false},
        {"A4, then A4", &a4, 0, 165, 234, false},
        {"A4, then A4 landscape", &landscape, 0, 165, 234, true},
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
        // The square near the page's top left corner: on a landscape page after the reset it
        // lies near the sheet's bottom left corner, the page's top along the sheet's left edge.
        const plvrendertest::CRenderedPage &first = rendering.pages[0], &second = rendering.pages[1];
        EXPECT_NEAR(second.left, first.left, 2);
        if (row.turned) {
            EXPECT_NEAR(second.bottom, first.height - first.top, 2);
        } else {
            EXPECT_NEAR(second.top, first.top, 2);
        }
    }
    core->Release();
}

} // namespace

namespace {

// The print core with a look at the render data blocks that pass it on their way to the
// renderer.
class CWatchingCore : public plvhost::CPrintCore
{
public:
    int Escape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out) override
    {
        if (static_cast<DWORD>(escape) == PESC_SEND_DATA && in && inSize > 0)
            blocks.emplace_back(static_cast<const BYTE*>(in), static_cast<const BYTE*>(in) + inSize);
        return CPrintCore::Escape(dc, escape, inSize, in, outSize, out);
    }
    std::vector<std::vector<BYTE>> blocks;
};

// The data of the item `id` of a render data block (head of 20 bytes, items of id, size and data
// padded to 4 bytes); empty when the block has none.
std::vector<BYTE> BlockItem(const std::vector<BYTE>& block, INT32 id)
{
    size_t at = 20;
    while (at + 8 <= block.size()) {
        INT32 itemId = 0;
        UINT32 size = 0;
        std::memcpy(&itemId, block.data() + at, 4);
        std::memcpy(&size, block.data() + at + 4, 4);
        if (itemId == -1 || at + 8 + size > block.size()) break;
        if (itemId == id) return std::vector<BYTE>(block.begin() + at + 8, block.begin() + at + 8 + size);
        at += 8 + ((size + 3u) & ~3u);
    }
    return {};
}

// The escape road: the UI plug-in's document events of a DC whose renderer holds the job hand
// that renderer the render data block, and the job's header carries what the block brought: the
// job-monitor component's client id only with the document monitor on; the renderer's answer to
// the settings-list query is the device-option list that the block carried; no job-information
// file is left behind.
TEST_F(RenderPlugInTest, TheDocumentEventsHandTheJobToTheRendererThatHoldsIt)
{
    CWatchingCore watching;
    ASSERT_TRUE(PlvSetPrintCore(plvmodels::kSampleModelName, &watching));
    ASSERT_NO_FATAL_FAILURE(plvtest::InstallJobMonitor());

    plvhost::CRenderPlugIn plugin(m_gpd);
    ASSERT_TRUE(plugin.Load());
    plvhost::CDriverDevice side;
    watching.Attach(
        [&plugin, &side](const CPlvPrinterDcInfo& dc, plvhost::CDriverDevice* enabled) {
            if (!plugin.Enable(dc, enabled)) return false;
            side = *enabled;
            return true;
        },
        [&plugin](const DEVMODEW* dm, plvhost::CDriverDevice* reset) { return plugin.Reset(dm, reset); },
        [&plugin](plvhost::CDriverDevice* disabled) { plugin.Disable(disabled); });
    std::vector<BYTE> job;
    ASSERT_NO_FATAL_FAILURE(MakeJobDevmode(plugin, side, &job));
    plvhost::CDriverInProcess driver;
    ASSERT_TRUE(driver.Start(plvmodels::kSampleModelName, plvhost::ECoreDriver::Unidrv));
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
    Zqpf::CDeviceDescription_PlugIn* description = Zqpf::CDXDSingleton::GetInstance()->Get(printer);
    std::u16string temp;
    ASSERT_TRUE(Zqpf::ExpandEnvironmentFolder(temp));
    for (const char* monitor : {"Off", "On"}) {
        SCOPED_TRACE(monitor);
        std::vector<BYTE> bytes = job;
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        Zqpf::CPrinterDriverSettings settings(description, printer, nullptr);
        settings.AttachPrivatePart(Zqpf::GetPluginPrivatePart(dm, DWORD(bytes.size()), Zqpf::kCoreDriverUnidrv));
        ASSERT_EQ(settings.SetValue(nullptr, 0, "UseDocumentMonitor", monitor), S_OK);
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, dm);
        ASSERT_NE(dc, nullptr);
        const std::string file = plvtest::Root() + "/escape-road.prn";
        const std::u16string windowsFile = PlvWindowsPath(file);
        DOCINFOW info{sizeof(DOCINFOW), u"Escape road", windowsFile.c_str(), nullptr, 0};
        ASSERT_GT(StartDocW(dc, &info), 0);
        auto* pdev = static_cast<COemPDEVUni*>(plugin.DeviceObject(side)->pdevOEM);
        ASSERT_NE(pdev->GetDocumentInfo(), nullptr);
        EXPECT_TRUE(pdev->GetDocumentInfo()->m_jobInfoReceived) << "the block reached the renderer";
        EXPECT_FALSE(pdev->GetDocumentInfo()->SettingsList().empty()) << "with the device options";
        ASSERT_EQ(watching.blocks.size(), 1u) << "one block at the document's start";
        const std::vector<BYTE> sent = BlockItem(watching.blocks.back(), 8193);
        ASSERT_FALSE(sent.empty());
        EXPECT_EQ(sent.back(), 0);
        const INT32 query[2] = {5, 0};
        const int listSize = ExtEscape(dc, static_cast<int>(PESC_QUERY_JOB), sizeof query,
                                       reinterpret_cast<LPCSTR>(query), 0, nullptr);
        ASSERT_GT(listSize, 0);
        std::vector<BYTE> answered(static_cast<size_t>(listSize));
        ASSERT_EQ(ExtEscape(dc, static_cast<int>(PESC_QUERY_JOB), sizeof query, reinterpret_cast<LPCSTR>(query),
                            listSize, reinterpret_cast<LPSTR>(answered.data())),
                  listSize);
        EXPECT_EQ(answered, sent) << "the renderer's settings are the list the UI plug-in sent";
        watching.blocks.clear();
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        ASSERT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
        const std::string bytesWritten = plvtest::ReadHostFile(file);
        const size_t header = bytesWritten.find("ENTER LANGUAGE");
        ASSERT_NE(header, std::string::npos);
        const std::string pjl = bytesWritten.substr(0, header);
        EXPECT_EQ(pjl.find("CLIENT-1.JOB-1") != std::string::npos, std::string(monitor) == "On") << pjl;
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(file, 20);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u);
        EXPECT_TRUE(rendering.pages[0].blank);
        for (const auto& entry : std::filesystem::directory_iterator(PlvMapPath(temp)))
            EXPECT_NE(entry.path().extension(), ".fif") << entry.path();
    }
    ClosePrinter(printer);
    PlvSetPrintCore(plvmodels::kSampleModelName, &m_core);
}

} // namespace

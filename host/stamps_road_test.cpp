// Stamps on printed pages through the whole print road in this process: the UI plug-in's
// document events draw the watermark and the header and footer items with GDI on the job's
// printer DC at the end of each page, the host carries the calls to the rendering plug-in's
// hooks, the renderer records them in its stamp and header passes, and the independent
// interpreter's pages show them where the settings put them.
#include "host/driver_in_process.h"
#include "host/print_core.h"
#include "host/render_plugin.h"
#include "host/sample_printer.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"
#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/test_printers.h"

#include "models/sample_model.h"

#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/printer_dc.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <ctime>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kDpi = 40;

struct CInk
{
    unsigned long count = 0;
    double x = 0, y = 0;      // the centre of the ink, as parts of the page's width and height
    unsigned long tinted = 0; // pixels of the watermark's lightened red
    unsigned top = 0, bottom = 0;
};

// The ink of a page: every pixel that is not white, inside the band of rows [from, to).
CInk InkOf(const plvrendertest::CRenderedPage& page, double from = 0, double to = 1)
{
    CInk ink;
    const auto& image = page.image;
    ink.top = image.height;
    for (unsigned y = unsigned(from * image.height); y < unsigned(to * image.height); ++y)
        for (unsigned x = 0; x < image.width; ++x) {
            const unsigned char* p = image.At(x, y);
            if (p[0] > 250 && p[1] > 250 && p[2] > 250) continue;
            ++ink.count;
            ink.x += x;
            ink.y += y;
            ink.top = std::min(ink.top, y);
            ink.bottom = std::max(ink.bottom, y);
            if (p[0] > 245 && std::abs(int(p[1]) - 127) <= 8 && std::abs(int(p[2]) - 127) <= 8) ++ink.tinted;
        }
    if (ink.count) {
        ink.x /= double(ink.count) * image.width;
        ink.y /= double(ink.count) * image.height;
    }
    return ink;
}

class StampsRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        (void)dlopen(PLV_RENDER_MODULE, RTLD_NOW | RTLD_NODELETE);
        plvrendertest::InstallSamplePrinter();
        m_plugin =
            std::make_unique<plvhost::CRenderPlugIn>(plvhost::InstalledDriverFile(u"AURC4530.GPD").host);
        ASSERT_TRUE(m_plugin->Load());
        ASSERT_TRUE(PlvSetPrintCore(plvmodels::kSampleModelName, &m_core));
        m_core.Attach(
            [this](const CPlvPrinterDcInfo& dc, plvhost::CDriverDevice* enabled) {
                if (!m_plugin->Enable(dc, enabled)) return false;
                m_side = *enabled;
                return true;
            },
            [this](const DEVMODEW* dm, plvhost::CDriverDevice* reset) { return m_plugin->Reset(dm, reset); },
            [this](plvhost::CDriverDevice* disabled) { m_plugin->Disable(disabled); });
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, nullptr);
        ASSERT_NE(dc, nullptr);
        const DEVMODEW* dm = m_plugin->JobDevmode(m_side);
        ASSERT_NE(dm, nullptr);
        m_job.assign(reinterpret_cast<const BYTE*>(dm),
                     reinterpret_cast<const BYTE*>(dm) + dm->dmSize + dm->dmDriverExtra);
        DeleteDC(dc);
        ASSERT_TRUE(m_driver.Start(plvmodels::kSampleModelName, plvhost::ECoreDriver::Unidrv));
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, nullptr));
    }
    void TearDown() override
    {
        if (m_printer) ClosePrinter(m_printer);
        PlvSetPrintCore(plvmodels::kSampleModelName, nullptr);
        PlvClearSetting("WallClock");
        PlvClearSetting("UserName");
    }

    // The watermark `values` (a font of `points`) as the printer's defaults: the document
    // values kept beside the DEVMODE, which every job of the printer reads.
    void SetWatermark(const std::vector<std::pair<std::string, std::string>>& values, LONG points)
    {
        HANDLE admin = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &admin, &all));
        std::vector<BYTE> bytes = m_job;
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        Zqpf::CPrinterDriverSettings settings(Zqpf::CDXDSingleton::GetInstance()->Get(admin), admin, nullptr);
        settings.AttachPrivatePart(
            Zqpf::GetPluginPrivatePart(dm, DWORD(bytes.size()), Zqpf::kCoreDriverUnidrv));
        ASSERT_TRUE(settings.LoadSettings(admin, 1));
        for (const auto& [feature, value] : values)
            EXPECT_EQ(settings.SetValue(nullptr, 0, feature.c_str(), value.c_str()), S_OK)
                << feature << "=" << value;
        LOGFONTW font{};
        font.lfHeight = points;
        font.lfWeight = 700;
        std::u16string(u"DejaVu Sans").copy(font.lfFaceName, 11);
        EXPECT_EQ(settings.SetValueBytes("wmLogfont", reinterpret_cast<const BYTE*>(&font), sizeof font),
                  S_OK);
        EXPECT_TRUE(settings.SaveSettings(admin, 1));
        ClosePrinter(admin);
    }

    // Prints one page with a small black square in the middle and the DEVMODE settings
    // `values`; its rendering.
    plvrendertest::CRendering Print(const std::vector<std::pair<std::string, std::string>>& values,
                                    const std::string& name)
    {
        std::vector<BYTE> bytes = m_job;
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        Zqpf::CPrinterDriverSettings settings(Zqpf::CDXDSingleton::GetInstance()->Get(m_printer), m_printer,
                                              nullptr);
        settings.AttachPrivatePart(
            Zqpf::GetPluginPrivatePart(dm, DWORD(bytes.size()), Zqpf::kCoreDriverUnidrv));
        for (const auto& [feature, value] : values)
            EXPECT_EQ(settings.SetValue(nullptr, 0, feature.c_str(), value.c_str()), S_OK)
                << feature << "=" << value;
        const std::string file = plvtest::Root() + "/" + name + ".prn";
        const std::u16string windowsFile = PlvWindowsPath(file);
        const HDC dc = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, dm);
        EXPECT_NE(dc, nullptr);
        if (!dc) return {};
        DOCINFOW info{sizeof(DOCINFOW), u"Stamped report", windowsFile.c_str(), nullptr, 0};
        EXPECT_GT(StartDocW(dc, &info), 0);
        EXPECT_GT(StartPage(dc), 0);
        SelectObject(dc, GetStockObject(BLACK_BRUSH));
        const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
        Rectangle(dc, width / 2 - 20, height / 2 - 20, width / 2 + 20, height / 2 + 20);
        EXPECT_GT(EndPage(dc), 0);
        EXPECT_GT(EndDoc(dc), 0);
        DeleteDC(dc);
        return plvrendertest::RenderJob(file, kDpi);
    }
    static std::vector<std::pair<std::string, std::string>> RedMark(const std::string& position)
    {
        return {{"wmName", "Draft"},      {"wmType", "Text"},  {"wmText", "DRAFT"},
                {"wmColor", "255"},       {"wmDensity", "50"}, {"wmAngle", "0"},
                {"wmPosition", position}, {"wmBorder", "Off"}, {"wmRepeatOnWholePage", "Off"}};
    }

    std::unique_ptr<plvhost::CRenderPlugIn> m_plugin;
    plvhost::CPrintCore m_core;
    plvhost::CDriverDevice m_side;
    plvhost::CDriverInProcess m_driver;
    std::vector<BYTE> m_job;
    HANDLE m_printer = nullptr;
};

// A red text mark at density 50 lies in its ninth of the page in (255, 127, 127).
TEST_F(StampsRoadTest, TheWatermarkLiesInItsNinthInItsLightenedColour)
{
    struct CRow
    {
        const char* position;
        double x, y;
    };
    for (const CRow& row : {CRow{"LeftTop", 1 / 6.0, 1 / 6.0}, CRow{"Center", 0.5, 0.5},
                            CRow{"RightBottom", 5 / 6.0, 5 / 6.0}}) {
        SCOPED_TRACE(row.position);
        ASSERT_NO_FATAL_FAILURE(SetWatermark(RedMark(row.position), 48));
        const plvrendertest::CRendering rendering = Print({}, row.position);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u) << "the mark is drawn on the document's page";
        const CInk ink = InkOf(rendering.pages[0]);
        ASSERT_GT(ink.tinted, 30u) << "the mark's own colour";
        // Apart from the black square in the middle, the ink is the mark's.
        EXPECT_NEAR(ink.x, row.x, 1 / 6.0);
        EXPECT_NEAR(ink.y, row.y, 1 / 6.0);
    }
}

// A bitmap mark (black, 0.5 inch square at 96 pixels to the inch) at density 50 lies in the
// middle in grey; at scale 50 it is half as wide; a turned, ringed text lies in its ninth.
TEST_F(StampsRoadTest, TheBitmapAndTheTurnedTextMarkLieWhereTheyShould)
{
    const std::string path = plvtest::Root() + "/mark.bmp";
    std::string bmp(54 + 48 * 48 * 3, '\0');
    const auto put32 = [&bmp](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bmp[at + i] = static_cast<char>(v >> (8 * i));
    };
    bmp[0] = 'B';
    bmp[1] = 'M';
    put32(2, uint32_t(bmp.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, 48);
    put32(22, 48);
    bmp[26] = 1;
    bmp[28] = 24;
    plvtest::WriteHostFile(path, bmp);
    unsigned width100 = 0;
    for (const char* scale : {"100", "50"}) {
        SCOPED_TRACE(scale);
        ASSERT_NO_FATAL_FAILURE(SetWatermark({{"wmName", "Logo"},
                                              {"wmType", "Bitmap"},
                                              {"wmBitmap", Zqpf::WStringToUtf8(PlvWindowsPath(path))},
                                              {"wmScale", scale},
                                              {"wmDensity", "50"},
                                              {"wmPosition", "Center"},
                                              {"wmRepeatOnWholePage", "Off"}},
                                             48));
        const plvrendertest::CRendering rendering = Print({}, std::string("bitmap-") + scale);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u);
        const auto& image = rendering.pages[0].image;
        unsigned grey = 0, left = image.width, right = 0;
        for (unsigned y = 0; y < image.height; ++y)
            for (unsigned x = 0; x < image.width; ++x) {
                const unsigned char* p = image.At(x, y);
                if (std::abs(int(p[0]) - 127) <= 10 && std::abs(int(p[1]) - 127) <= 10 &&
                    std::abs(int(p[2]) - 127) <= 10) {
                    ++grey;
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        ASSERT_GT(grey, 10u) << "the picture's black lightened to grey";
        EXPECT_NEAR((left + right) / 2.0, image.width / 2.0, 3);
        if (std::string(scale) == "100") {
            width100 = right - left + 1;
            EXPECT_NEAR(width100, kDpi / 2, 3) << "half an inch";
        } else {
            EXPECT_NEAR(right - left + 1, width100 / 2.0, 2);
        }
    }
    std::vector<std::pair<std::string, std::string>> turned = RedMark("RightTop");
    turned.push_back({"wmAngle", "45"});
    turned.push_back({"wmBorder", "Circle"});
    ASSERT_NO_FATAL_FAILURE(SetWatermark(turned, 24));
    const plvrendertest::CRendering rendering = Print({}, "turned");
    ASSERT_TRUE(rendering.ok) << rendering.output;
    const CInk ink = InkOf(rendering.pages.at(0));
    ASSERT_GT(ink.tinted, 30u);
    EXPECT_GT(ink.x, 0.5);
    EXPECT_LT(ink.y, 0.5);
}

// The items at their positions: the user and the page number at the top and bottom, the date
// and the time joined at one place.
TEST_F(StampsRoadTest, TheHeaderAndFooterItemsLieInTheirBands)
{
    std::tm when{};
    when.tm_year = 125;
    when.tm_mon = 1;
    when.tm_mday = 3;
    when.tm_hour = 14;
    when.tm_min = 5;
    when.tm_isdst = -1;
    PlvSetSetting("WallClock", std::to_string(static_cast<long long>(std::mktime(&when))));
    PlvSetSetting("UserName", "Margaret");
    const plvrendertest::CRendering rendering = Print({{"HFUserNameToPrint", "On"},
                                                       {"HFUserNamePosition", "LeftTop"},
                                                       {"HFPageNumberToPrint", "On"},
                                                       {"HFPageNumberPosition", "Bottom"},
                                                       {"HFDateToPrint", "On"},
                                                       {"HFTimeToPrint", "On"},
                                                       {"HFDatePosition", "RightBottom"},
                                                       {"HFTimePosition", "RightBottom"}},
                                                      "header-footer");
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    const CInk top = InkOf(rendering.pages[0], 0, 0.2);
    ASSERT_GT(top.count, 0u) << "the user's name at the top";
    EXPECT_LT(top.x, 1 / 3.0);
    const CInk bottom = InkOf(rendering.pages[0], 0.8, 1);
    ASSERT_GT(bottom.count, 0u) << "the page number and the date and time at the bottom";
    EXPECT_GT(bottom.x, 0.5) << "the date and time are the longer text, at the right";
    const CInk middle = InkOf(rendering.pages[0], 0.2, 0.8);
    EXPECT_NEAR(middle.x, 0.5, 0.02) << "only the square of the document in between";
}

} // namespace

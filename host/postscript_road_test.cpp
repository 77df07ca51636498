// The main job's PostScript road end to end: `plvhost --print ... --core PS` run as a program of
// its own in the test's machine root writes the document on the PostScript test printer, whose
// DCs the host's stand-in for the PostScript core's rendering side serves; the UI plug-in's
// document events hand it the watermark's texts in chunks. Ghostscript renders every job
// (exit status 0, nothing on its output or error stream) and the mark is found by its pixels:
// a pure red "DRAFT" (colour 255 at density 100) over or under a black content stub that the
// test puts where the page's content stands, in the device pixels of the page set-up (600 dpi,
// y downwards, the origin at the imageable area's top-left corner, 100 pixels in from the
// paper's edges on A4).
#include "host/driver_in_process.h"
#include "host/postscript_core.h"
#include "host/printcore/CPrintCoreHelperPS.h"
#include "host/printcore/devmode_buffer.h"
#include "host/printcore/paper_fields.h"
#include "host/road_pages_test.h"
#include "host/sample_printer.h"

#include "ui/graphics/testhelpers/ghostscript.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/private_part.h"

#include "models/sample_model.h"

#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/printer_dc.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace {

using CPsSettings = std::map<std::string, std::string>;

// The mark and every setting the placement reads, so that what one run kept for the printer
// does not reach the next.
CPsSettings PsRoadMark(const CPsSettings& changes = {})
{
    CPsSettings settings{{"wmName", "Draft"},
                         {"wmType", "Text"},
                         {"wmText", "DRAFT"},
                         {"wmColor", "255"},
                         {"wmDensity", "100"},
                         {"wmAngle", "0"},
                         {"wmScale", "100"},
                         {"wmPosition", "Center"},
                         {"wmHorizontal", "0"},
                         {"wmVertical", "0"},
                         {"wmBorder", "Off"},
                         {"wmRepeatOnWholePage", "Off"},
                         {"WatermarkOptions", "Foreground"},
                         {"WatermarkFirstPageOnly", "Off"},
                         {"ImageRotation", "Off"},
                         {"MirroringImage", "False"},
                         {"MultipleUp", "None"},
                         {"BookletLayout", "Off"},
                         {"BookletFitToNewPage", "Off"},
                         {"FitToNewPage", "Off"}};
    for (const auto& [feature, value] : changes) settings[feature] = value;
    return settings;
}

// The black content stub over the left half of an A4 page's imageable area (4758 x 6817 pixels).
const std::string kPsRoadStub = "0 setgray 0 0 2379 6817 rectfill\r\n";

// The red pixels of a rendered page inside a box of it, given as parts of its width and height.
struct CPsRed
{
    unsigned long count = 0;
    double x = 0, y = 0; // their centre, as parts of the page's width and height
    unsigned left = 0, top = 0, right = 0, bottom = 0;
};

CPsRed PsRedIn(const plvrendertest::CRgbImage& image, double x0 = 0, double y0 = 0, double x1 = 1,
               double y1 = 1)
{
    CPsRed red;
    red.left = image.width;
    red.top = image.height;
    for (unsigned y = unsigned(y0 * image.height); y < unsigned(y1 * image.height); ++y)
        for (unsigned x = unsigned(x0 * image.width); x < unsigned(x1 * image.width); ++x) {
            if (!plvgraphicstest::IsRed(image.At(x, y))) continue;
            ++red.count;
            red.x += x;
            red.y += y;
            red.left = std::min(red.left, x);
            red.top = std::min(red.top, y);
            red.right = std::max(red.right, x + 1);
            red.bottom = std::max(red.bottom, y + 1);
        }
    if (red.count) {
        red.x /= double(red.count) * image.width;
        red.y /= double(red.count) * image.height;
    }
    return red;
}

class PostScriptRoadTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_page = plvtest::Root() + "/ps-page.emf";
        // The PostScript core draws the page's content itself: the road takes nothing from the
        // metafile but the page.
        plvtest::WriteHostFile(m_page, plvhosttest::EmptyPage());
    }

    // Prints `pages` pages with `settings` (Orientation among them for the job) on the PostScript
    // core; the job, and the main job's output in m_output.
    std::string Print(int pages, const CPsSettings& settings)
    {
        std::string arguments = "--print";
        for (int i = 0; i < pages; ++i) arguments += " " + m_page;
        arguments += " --core PS";
        for (const auto& [feature, value] : settings) arguments += " --set '" + feature + "=" + value + "'";
        const std::string job = plvtest::Root() + "/job.ps";
        int status = 0;
        m_output = plvtest::RunCommand(
            plvtest::BuiltProgram("host/plvhost") + " " + arguments + " -o " + job + " 2>&1", &status);
        EXPECT_EQ(status, 0) << m_output;
        EXPECT_NE(m_output.find("Printed " + std::to_string(pages) +
                                (pages == 1 ? " page into " : " pages into ") + job),
                  std::string::npos)
            << m_output;
        return plvtest::ReadHostFile(job);
    }

    // The job rendered at 150 dpi with `stub` where each page's content stands.
    static plvgraphicstest::CPsJobRendering Render(std::string job, const std::string& stub = "")
    {
        const std::string place = "% page content\r\n";
        for (size_t at = job.find(place); !stub.empty() && at != std::string::npos; at = job.find(place, at))
            job.insert(at += place.size(), stub);
        plvgraphicstest::CPsJobRendering rendering = plvgraphicstest::RenderPostScriptJob(job, 150);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        return rendering;
    }

    std::string m_page;
    std::string m_output;
};

// A4 at 600 dpi, one page: the job's page set-up exactly; a foreground mark lies over the page's
// content and is called before showpage, a background one under it from the page set-up; the
// procedure stands once in the document set-up.
TEST_F(PostScriptRoadTest, AForegroundMarkLiesOverTheContentAndABackgroundOneUnderIt)
{
    for (const char* layer : {"Foreground", "Background"}) {
        SCOPED_TRACE(layer);
        const bool foreground = std::string(layer) == "Foreground";
        const std::string job = Print(1, PsRoadMark({{"WatermarkOptions", layer}}));
        EXPECT_NE(job.find("%%BeginPageSetup\r\n/plvpagesave save def\r\n"
                           "0 842 translate 0.12 -0.12 scale 100 100 translate\r\n"),
                  std::string::npos);
        const size_t definition = job.find("globaldict /DrawWatermark {");
        EXPECT_LT(job.find("%%BeginSetup"), definition);
        EXPECT_LT(definition, job.find("%%EndSetup"));
        const size_t call = job.find("DrawWatermark\r\n");
        ASSERT_NE(call, std::string::npos);
        EXPECT_EQ(call > job.find("% page content"), foreground);
        EXPECT_LT(call, job.find("showpage"));
        if (!foreground) {
            EXPECT_LT(call, job.find("%%EndPageSetup"));
        }

        const plvgraphicstest::CPsJobRendering rendering = Render(job, kPsRoadStub);
        ASSERT_EQ(rendering.pages.size(), 1u);
        const plvrendertest::CRgbImage& page = rendering.pages[0];
        // The stub: from 25 pixels in to the middle of the imageable area (619 pixels at 150 dpi).
        const double stubLeft = 27.0 / 1240, stubRight = 617.0 / 1240;
        EXPECT_EQ(PsRedIn(page, stubLeft, 0.02, stubRight, 0.98).count > 0, foreground);
        const CPsRed right = PsRedIn(page, stubRight + 0.01, 0, 1, 1);
        EXPECT_GT(right.count, 500u) << "the mark beside the content";
        EXPECT_NEAR(right.y, 0.5, 0.03);
    }
}

// The nine positions, on the imageable area: the mark's centre in the page's third they name.
TEST_F(PostScriptRoadTest, TheMarkLiesAtItsPosition)
{
    const char* const positions[3][3] = {
        {"LeftTop", "Top", "RightTop"}, {"Left", "Center", "Right"}, {"LeftBottom", "Bottom", "RightBottom"}};
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 3; ++column) {
            SCOPED_TRACE(positions[row][column]);
            const plvgraphicstest::CPsJobRendering rendering =
                Render(Print(1, PsRoadMark({{"wmPosition", positions[row][column]}})));
            ASSERT_EQ(rendering.pages.size(), 1u);
            const CPsRed red = PsRedIn(rendering.pages[0]);
            ASSERT_GT(red.count, 500u);
            EXPECT_EQ(int(red.x * 3), column) << red.x;
            EXPECT_EQ(int(red.y * 3), row) << red.y;
            EXPECT_GE(red.left, 25u) << "outside the imageable area";
            EXPECT_GE(red.top, 25u) << "outside the imageable area";
            EXPECT_LE(red.right, 1240u - 25u) << "outside the imageable area";
            EXPECT_LE(red.bottom, 1754u - 25u) << "outside the imageable area";
        }
}

// A mark at the top left turned by its angle, by the image rotation (half a turn, when it turns
// the page's orientation) and mirrored: where it lies and which way its text runs. A background
// mark is neither turned nor mirrored with the page.
TEST_F(PostScriptRoadTest, TurnedAndMirroredMarks)
{
    struct CRow
    {
        const char* name;
        CPsSettings settings;
        int column, row; // the page's third the mark lies in
        bool upright;    // the text runs up or down the page
    };
    const CRow rows[] = {
        {"as it is", {}, 0, 0, false},
        {"turned a quarter by its angle", {{"wmAngle", "90"}}, 0, 0, true},
        {"every page turned half a turn", {{"ImageRotation", "All"}}, 2, 2, false},
        {"portrait pages turned", {{"ImageRotation", "Portrait"}}, 2, 2, false},
        {"landscape pages turned, on a portrait page", {{"ImageRotation", "Landscape"}}, 0, 0, false},
        {"mirrored", {{"MirroringImage", "True"}}, 2, 0, false},
        {"turned and mirrored", {{"ImageRotation", "All"}, {"MirroringImage", "True"}}, 0, 2, false},
        {"a background mark, turned and mirrored",
         {{"ImageRotation", "All"}, {"MirroringImage", "True"}, {"WatermarkOptions", "Background"}},
         0,
         0,
         false},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        CPsSettings settings = row.settings;
        settings.emplace("wmPosition", "LeftTop");
        const plvgraphicstest::CPsJobRendering rendering = Render(Print(1, PsRoadMark(settings)));
        ASSERT_EQ(rendering.pages.size(), 1u);
        const CPsRed red = PsRedIn(rendering.pages[0]);
        ASSERT_GT(red.count, 500u);
        EXPECT_EQ(int(red.x * 3), row.column) << red.x;
        EXPECT_EQ(int(red.y * 3), row.row) << red.y;
        EXPECT_EQ(red.bottom - red.top > red.right - red.left, row.upright);
    }
}

// The sample's defaults of the image rotation and mirroring give a mark that is neither turned
// nor mirrored (nothing set for them in this machine root).
TEST_F(PostScriptRoadTest, TheDefaultMarkIsNeitherTurnedNorMirrored)
{
    const std::string job = Print(1, {{"wmName", "Draft"},
                                      {"wmText", "DRAFT"},
                                      {"wmColor", "255"},
                                      {"wmDensity", "100"},
                                      {"wmAngle", "0"},
                                      {"wmPosition", "LeftTop"}});
    EXPECT_EQ(job.find("180 rotate"), std::string::npos);
    EXPECT_EQ(job.find("-1 1 scale"), std::string::npos);
    const plvgraphicstest::CPsJobRendering rendering = Render(job);
    ASSERT_EQ(rendering.pages.size(), 1u);
    const CPsRed red = PsRedIn(rendering.pages[0]);
    ASSERT_GT(red.count, 500u);
    EXPECT_LT(red.x, 1.0 / 3);
    EXPECT_LT(red.y, 1.0 / 3);
}

// A mark repeated over the page covers it, each third of it, in front of the content and behind
// it.
TEST_F(PostScriptRoadTest, ARepeatedMarkCoversThePage)
{
    for (const char* layer : {"Foreground", "Background"}) {
        SCOPED_TRACE(layer);
        const plvgraphicstest::CPsJobRendering rendering = Render(
            Print(1, PsRoadMark({{"wmRepeatOnWholePage", "On"}, {"WatermarkOptions", layer}})), kPsRoadStub);
        ASSERT_EQ(rendering.pages.size(), 1u);
        const plvrendertest::CRgbImage& page = rendering.pages[0];
        for (int row = 0; row < 3; ++row)
            EXPECT_GT(PsRedIn(page, 2.0 / 3, row / 3.0, 1, (row + 1) / 3.0).count, 500u) << "row " << row;
        EXPECT_EQ(PsRedIn(page, 27.0 / 1240, 0.02, 617.0 / 1240, 0.98).count > 0,
                  std::string(layer) == "Foreground");
    }
}

// Four pages on a sheet: without repetition each page's mark in its cell's middle, at the cell's
// scale, over or under the cell's content; repeated, the mark covers the sheet, behind the
// sheet's first page only or in front of every page.
TEST_F(PostScriptRoadTest, FourUpCellsWithAndWithoutRepetition)
{
    struct CRow
    {
        const char* layer;
        const char* repeat;
    };
    for (const CRow row : {CRow{"Foreground", "Off"}, CRow{"Background", "Off"}, CRow{"Foreground", "On"},
                           CRow{"Background", "On"}}) {
        SCOPED_TRACE(std::string(row.layer) + " repeated " + row.repeat);
        const bool foreground = std::string(row.layer) == "Foreground";
        const bool repeated = std::string(row.repeat) == "On";
        const plvgraphicstest::CPsJobRendering rendering =
            Render(Print(8, PsRoadMark({{"MultipleUp", "4Up"},
                                        {"WatermarkOptions", row.layer},
                                        {"wmRepeatOnWholePage", row.repeat}})),
                   kPsRoadStub);
        ASSERT_EQ(rendering.pages.size(), 2u);
        for (const plvrendertest::CRgbImage& sheet : rendering.pages)
            for (int cell = 0; cell < 4; ++cell) {
                SCOPED_TRACE("cell " + std::to_string(cell));
                const double x = (cell % 2) * 0.5, y = (cell / 2) * 0.5;
                // The cell's content stub: its page's left half, the page at half its size.
                const double stubLeft = x + 15.0 / 1240, stubRight = x + 0.5 * 617 / 1240 - 2.0 / 1240;
                EXPECT_EQ(PsRedIn(sheet, stubLeft, y + 0.01, stubRight, y + 0.49).count > 0, foreground);
                const CPsRed beside = PsRedIn(sheet, x + 0.25, y, x + 0.5, y + 0.5);
                EXPECT_GT(beside.count, 100u);
                if (repeated) continue;
                // The mark at the cell's middle, half as high as on a whole page (about 0.04 of
                // the sheet's height).
                EXPECT_NEAR(beside.y, y + 0.25, 0.02);
                EXPECT_LT(double(beside.bottom - beside.top) / sheet.height, 0.05);
                EXPECT_EQ(PsRedIn(sheet, x, y, x + 0.5, y + 0.2).count, 0u)
                    << "a mark beside the cell's middle";
            }
        if (!repeated) continue;
        // Repeated over the sheet at the whole page's size: marks in every row of the sheet.
        for (int row = 0; row < 6; ++row)
            EXPECT_GT(PsRedIn(rendering.pages[0], 0.75, row / 6.0, 1, (row + 1) / 6.0).count, 100u)
                << "row " << row;
    }
}

// The mark on the first page only: a single page's, a background mark's of the first sheet's
// first page, a repeated foreground 4-up mark on the first sheet's pages.
TEST_F(PostScriptRoadTest, TheFirstPageOnly)
{
    struct CRow
    {
        const char* name;
        CPsSettings settings;
        int pages;
        std::vector<bool> marked; // each sheet
    };
    const CRow rows[] = {
        {"foreground", {}, 3, {true, false, false}},
        {"background", {{"WatermarkOptions", "Background"}}, 3, {true, false, false}},
        {"background, 4-up and repeated",
         {{"WatermarkOptions", "Background"}, {"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}},
         8,
         {true, false}},
        {"foreground, 4-up and repeated",
         {{"MultipleUp", "4Up"}, {"wmRepeatOnWholePage", "On"}},
         8,
         {true, false}},
        {"foreground, 4-up", {{"MultipleUp", "4Up"}}, 8, {true, false}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        CPsSettings settings = row.settings;
        settings.emplace("WatermarkFirstPageOnly", "On");
        const plvgraphicstest::CPsJobRendering rendering = Render(Print(row.pages, PsRoadMark(settings)));
        ASSERT_EQ(rendering.pages.size(), row.marked.size());
        for (size_t sheet = 0; sheet < row.marked.size(); ++sheet)
            EXPECT_EQ(PsRedIn(rendering.pages[sheet]).count > 0, row.marked[sheet]) << "sheet " << sheet;
    }
    // Without repetition the foreground 4-up mark is the first page's, in its cell only.
    const plvgraphicstest::CPsJobRendering rendering =
        Render(Print(4, PsRoadMark({{"MultipleUp", "4Up"}, {"WatermarkFirstPageOnly", "On"}})));
    ASSERT_EQ(rendering.pages.size(), 1u);
    EXPECT_GT(PsRedIn(rendering.pages[0], 0, 0, 0.5, 0.5).count, 100u);
    EXPECT_EQ(PsRedIn(rendering.pages[0], 0.5, 0, 1, 1).count +
                  PsRedIn(rendering.pages[0], 0, 0.5, 0.5, 1).count,
              0u);
}

// A landscape page lies turned on the sheet, its top-left corner at the sheet's bottom-left: the
// mark at its top left runs up the sheet there.
TEST_F(PostScriptRoadTest, ALandscapePageLiesTurnedOnTheSheet)
{
    CPsSettings settings = PsRoadMark({{"wmPosition", "LeftTop"}});
    settings["Orientation"] = "Landscape";
    const std::string job = Print(1, settings);
    EXPECT_NE(job.find("%%Orientation: Landscape\r\n"), std::string::npos);
    EXPECT_NE(job.find("/plvpagesave save def\r\n90 rotate 0.12 -0.12 scale 100 100 translate\r\n"),
              std::string::npos);
    const plvgraphicstest::CPsJobRendering rendering = Render(job);
    ASSERT_EQ(rendering.pages.size(), 1u);
    EXPECT_EQ(rendering.pages[0].width, 1240u) << "the sheet as it is fed";
    const CPsRed red = PsRedIn(rendering.pages[0]);
    ASSERT_GT(red.count, 500u);
    EXPECT_LT(red.x, 1.0 / 3);
    EXPECT_GT(red.y, 2.0 / 3);
    EXPECT_GT(red.bottom - red.top, red.right - red.left);
}

// A booklet of A4 pages on A3 sheets: each page keeps its A4 (the booklet's page paper) and its
// ordinary set-up, the mark in its middle. Where the booklet's pages are fitted to another
// paper (A4 onto B4), or a page to a new paper, the mark is placed for the scaled output; the
// stand-in does not scale the page itself, so only the job's texts and their rendering are
// checked there.
TEST_F(PostScriptRoadTest, ABookletOnA3)
{
    const std::string job = Print(2, PsRoadMark({{"BookletLayout", "On"}, {"BookletOutputPaperSize", "A3"}}));
    EXPECT_NE(job.find("%%Page: 2 2\r\n"), std::string::npos);
    EXPECT_NE(
        job.find(
            "% page content\r\ngsave\r\ninitclip\r\ninitmatrix\r\n0 842 translate\r\n0.12 -0.12 scale\r\n"),
        std::string::npos)
        << "the single-up set-up of the A4 page";
    const plvgraphicstest::CPsJobRendering rendering = Render(job);
    ASSERT_EQ(rendering.pages.size(), 2u);
    for (const plvrendertest::CRgbImage& page : rendering.pages) {
        EXPECT_EQ(page.height, 1754u);
        const CPsRed red = PsRedIn(page);
        ASSERT_GT(red.count, 500u);
        EXPECT_NEAR(red.x, 0.5, 0.03);
        EXPECT_NEAR(red.y, 0.5, 0.03);
    }

    struct CRow
    {
        const char* name;
        CPsSettings settings;
    };
    const CRow scaled[] = {
        {"a booklet fitted to B4",
         {{"BookletLayout", "On"}, {"BookletOutputPaperSize", "B4"}, {"BookletFitToNewPage", "On"}}},
        {"a page fitted to A3", {{"FitToNewPage", "On"}, {"OutputPaperSize", "A3"}}},
    };
    for (const CRow& row : scaled) {
        SCOPED_TRACE(row.name);
        const std::string text = Print(1, PsRoadMark(row.settings));
        const size_t content = text.find("% page content\r\ngsave\r\n");
        ASSERT_NE(content, std::string::npos);
        EXPECT_EQ(text.find("initclip", content), std::string::npos) << "not the ordinary set-up";
        EXPECT_LT(text.find("rectclip\r\n", content),
                  text.find("-100 -100 translate\r\nDrawWatermark", content));
        const plvgraphicstest::CPsJobRendering scaledRendering = Render(text);
        ASSERT_EQ(scaledRendering.pages.size(), 1u);
        EXPECT_GT(PsRedIn(scaledRendering.pages[0]).count, 500u);
    }
}

// The job's file is written whole or not at all: a partial file beside it is renamed.
TEST_F(PostScriptRoadTest, TheJobFileIsWrittenWhole)
{
    const std::string job = Print(1, {{"wmName", ""}});
    EXPECT_EQ(job.rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
    EXPECT_EQ(job.substr(job.size() - 7), "%%EOF\r\n");
    EXPECT_EQ(job.find("DrawWatermark"), std::string::npos) << "no watermark selected";
    EXPECT_NE(m_output.find("bytes of PostScript from the PostScript core"), std::string::npos) << m_output;
    for (const auto& entry : std::filesystem::directory_iterator(plvtest::Root()))
        EXPECT_NE(entry.path().extension(), ".partial") << entry.path();
    const plvgraphicstest::CPsJobRendering rendering = Render(job);
    ASSERT_EQ(rendering.pages.size(), 1u);
    EXPECT_EQ(PsRedIn(rendering.pages[0]).count, 0u);

    // The options the road does not take.
    for (const char* options : {"--core PCL", "--core PS --spool", "--core PS --truetype bitmap"}) {
        int status = 0;
        const std::string output =
            plvtest::RunCommand(plvtest::BuiltProgram("host/plvhost") + " --print " + m_page + " " + options +
                                    " -o " + plvtest::Root() + "/refused.ps 2>&1",
                                &status);
        EXPECT_EQ(status, 2) << options << ": " << output;
        EXPECT_FALSE(std::filesystem::exists(plvtest::Root() + "/refused.ps"));
    }
}

// The document events of the PostScript kind in this process: the UI plug-in bound with the
// PostScript core's helper over the installed PPD, the stand-in as the printer's core, each
// chunk it is sent recorded (its point and page, for the first chunk of each text). The
// printer's settings are kept as the main job keeps them, by a run of it.
class CPsChunkRecorder : public plvhost::CPostScriptCore
{
public:
    using CPostScriptCore::CPostScriptCore;
    int Escape(HDC dc, int escape, int inSize, const void* in, int outSize, void* out) override
    {
        plvhost::CPostScriptChunk chunk;
        if (escape == plvhost::kPostScriptChunkEscape && in && inSize > 0 &&
            plvhost::ParsePostScriptChunk({static_cast<const BYTE*>(in), size_t(inSize)}, &chunk) &&
            chunk.continuation == 0)
            texts.push_back({chunk.point, chunk.page});
        return CPostScriptCore::Escape(dc, escape, inSize, in, outSize, out);
    }
    std::vector<std::pair<WORD, WORD>> texts; // injection point, page
};

class PostScriptEventsTest : public PostScriptRoadTest
{
protected:
    void TearDown() override
    {
        if (m_core) PlvSetPrintCore(m_driver.DriverName().c_str(), nullptr);
    }

    // Keeps `settings` for the PostScript test printer as a run of the main job does (and
    // installs the printer).
    void Keep(const CPsSettings& settings) { (void)Print(1, settings); }

    // The road in this process, with a job DEVMODE on `paper`: the core's default part over the
    // installed PPD (as it stands now) and the plug-in's part of the printer's default DEVMODE.
    void StartRoad(const char* paper = "A4")
    {
        m_printer = std::u16string(plvmodels::kSampleModelName) + u" PS";
        ASSERT_TRUE(m_driver.Start(m_printer, plvhost::ECoreDriver::PostScript));
        std::string error;
        m_helper.reset(
            plvcore::CPrintCoreHelperPS::Open(plvhost::InstalledDriverFile(u"AURC4530.PPD").host, &error));
        ASSERT_TRUE(m_helper) << error;
        m_core = std::make_unique<CPsChunkRecorder>(m_helper.get());
        ASSERT_TRUE(PlvSetPrintCore(m_driver.DriverName().c_str(), m_core.get()));
        HANDLE printer = nullptr;
        ASSERT_TRUE(OpenPrinterW(m_printer.c_str(), &printer, nullptr));
        Zqpf::CPrinterInfo info(printer, 2);
        ASSERT_TRUE(info.Update() && info.GetInfo2() && info.GetInfo2()->pDevMode);
        std::vector<BYTE> stored(reinterpret_cast<const BYTE*>(info.GetInfo2()->pDevMode),
                                 reinterpret_cast<const BYTE*>(info.GetInfo2()->pDevMode) +
                                     info.GetInfo2()->pDevMode->dmSize +
                                     info.GetInfo2()->pDevMode->dmDriverExtra);
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverPostScript);
        const BYTE* storedPart = Zqpf::GetPluginPrivatePart(
            reinterpret_cast<DEVMODEW*>(stored.data()), DWORD(stored.size()), Zqpf::kCoreDriverPostScript);
        ASSERT_NE(storedPart, nullptr);
        const size_t partSize = stored.data() + stored.size() - storedPart;
        const WORD coreSize = m_helper->Settings().PartSize();
        m_devmode = plvcore::MakeDevmodeBuffer(m_printer, coreSize, WORD(partSize));
        auto* devmode = reinterpret_cast<DEVMODEW*>(m_devmode.data());
        const DWORD size = DWORD(m_devmode.size());
        ASSERT_EQ(m_helper->Settings().WriteDefaultPart(devmode, size), S_OK);
        std::memcpy(m_devmode.data() + sizeof(DEVMODEW) + coreSize, storedPart, partSize);
        const PRINT_FEATURE_OPTION pair{"PageSize", paper};
        DWORD written = 0, result = 0;
        ASSERT_EQ(m_helper->SetOptions(devmode, size, TRUE, &pair, 1, &written, &result), S_OK);
        // The public paper fields beside a standard paper, as the main job writes them.
        if (const plvcore::CStandardPaper* standard = plvcore::FindStandardPaper(paper)) {
            const bool a4 = std::string_view(paper) == "A4";
            plvcore::WritePublicPaper(devmode, size, standard->code, a4 ? 2100 : 2159, a4 ? 2970 : 2794,
                                      standard->formName);
        }
        // The DEVMODE as the printing preferences confirm it: the document values of the job
        // are then the user's, which the main job kept.
        BYTE* part = Zqpf::GetPluginPrivatePart(devmode, size, Zqpf::kCoreDriverPostScript);
        ASSERT_EQ(part, m_devmode.data() + sizeof(DEVMODEW) + coreSize);
        Zqpf::CDeviceModelMgr manager;
        manager.SetPlugInDescription(Zqpf::CDXDSingleton::GetInstance()->Get(printer));
        manager.SetCoreHelperPS(m_helper.get());
        manager.SetPublicData(devmode);
        manager.SetPlugInParameter(part);
        manager.SetContext(printer);
        ASSERT_EQ(manager.Initialize(1, 0, 0), S_OK);
        ASSERT_EQ(manager.SetOptionsInDevmodeEx(devmode, size, "PrinterPreference", "True"), S_OK);
        ClosePrinter(printer);
    }

    // One document of `pages` pages on `dc`, each page's start answered; its job.
    std::string Document(HDC dc, int pages, const std::string& name)
    {
        const std::string file = plvtest::Root() + "/" + name + ".ps";
        const std::u16string windowsFile = PlvWindowsPath(file);
        const DOCINFOW info{sizeof(DOCINFOW), u"Events", windowsFile.c_str(), nullptr, 0};
        EXPECT_GT(StartDocW(dc, &info), 0) << GetLastError();
        for (int i = 0; i < pages; ++i) {
            EXPECT_GT(StartPage(dc), 0) << "page " << i;
            EXPECT_GT(EndPage(dc), 0);
        }
        EXPECT_GT(EndDoc(dc), 0);
        return plvtest::ReadHostFile(file);
    }

    HDC Open()
    {
        return CreateDCW(u"WINSPOOL", m_printer.c_str(), nullptr,
                         reinterpret_cast<DEVMODEW*>(m_devmode.data()));
    }

    std::u16string m_printer;
    plvhost::CDriverInProcess m_driver;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperPS> m_helper;
    std::unique_ptr<CPsChunkRecorder> m_core;
    std::vector<BYTE> m_devmode;
};

// The first page sends the background mark (102), the procedure (17) and the foreground mark
// (105), the second 102 and 105 with page 1; a second document on the same DC sends its own
// procedure again with page 0, and each job renders without an undefined name.
TEST_F(PostScriptEventsTest, TheFirstPageOfEachDocumentSendsTheProcedure)
{
    ASSERT_NO_FATAL_FAILURE(Keep(PsRoadMark()));
    ASSERT_NO_FATAL_FAILURE(StartRoad());
    const HDC dc = Open();
    ASSERT_NE(dc, nullptr) << GetLastError();
    const std::string first = Document(dc, 2, "first");
    const std::vector<std::pair<WORD, WORD>> firstTexts = m_core->texts;
    m_core->texts.clear();
    const std::string second = Document(dc, 1, "second");
    DeleteDC(dc);
    using CTexts = std::vector<std::pair<WORD, WORD>>;
    EXPECT_EQ(firstTexts, (CTexts{{102, 0}, {17, 0}, {105, 0}, {102, 1}, {105, 1}}));
    EXPECT_EQ(m_core->texts, (CTexts{{102, 0}, {17, 0}, {105, 0}}));
    for (const std::string* job : {&first, &second}) {
        EXPECT_NE(job->find("globaldict /DrawWatermark {"), std::string::npos);
        const plvgraphicstest::CPsJobRendering rendering = Render(*job);
        ASSERT_FALSE(rendering.pages.empty());
        for (const auto& page : rendering.pages) EXPECT_GT(PsRedIn(page).count, 500u);
    }
}

// No watermark selected: nothing is sent and every page starts.
TEST_F(PostScriptEventsTest, NothingIsSentWithoutAWatermark)
{
    ASSERT_NO_FATAL_FAILURE(Keep(PsRoadMark({{"wmName", ""}})));
    ASSERT_NO_FATAL_FAILURE(StartRoad());
    const HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    const std::string job = Document(dc, 2, "unmarked");
    DeleteDC(dc);
    EXPECT_TRUE(m_core->texts.empty());
    EXPECT_NE(job.find("%%Pages: 2"), std::string::npos);
}

// The paper's imageable area as the PPD gives it (left 12, bottom 18, right 600 and top 774
// points on Letter), which the model hands over as top, bottom, right, left: the mark's clip and
// origin are the area's, the same as the stand-in's page set-up (100 and 150 pixels in).
TEST_F(PostScriptEventsTest, TheMarkIsClippedToThePapersImageableArea)
{
    for (const char* layer : {"Foreground", "Background"}) {
        SCOPED_TRACE(layer);
        ASSERT_NO_FATAL_FAILURE(Keep(PsRoadMark({{"WatermarkOptions", layer}, {"wmPosition", "LeftTop"}})));
        // The installed PPD's Letter with other margins at the top and bottom than at the sides.
        const std::string ppd = plvhost::InstalledDriverFile(u"AURC4530.PPD").host;
        std::string text = plvtest::ReadHostFile(ppd);
        const std::string area = "*ImageableArea Letter: \"12 12 600 780\"";
        const size_t at = text.find(area);
        ASSERT_NE(at, std::string::npos);
        text.replace(at, area.size(), "*ImageableArea Letter: \"12 18 600 774\"");
        plvtest::WriteHostFile(ppd, text);
        ASSERT_NO_FATAL_FAILURE(StartRoad("Letter"));
        const HDC dc = Open();
        ASSERT_NE(dc, nullptr);
        const std::string job = Document(dc, 1, layer);
        DeleteDC(dc);
        EXPECT_NE(job.find("0 792 translate 0.12 -0.12 scale 100 150 translate\r\n"), std::string::npos);
        EXPECT_NE(job.find(std::string(layer) == "Foreground"
                               ? "0 792 translate\r\n0.12 -0.12 scale\r\n100 150 4900 6300 rectclip\r\n"
                               : "gsave\r\n-100 -150 translate\r\n100 150 4900 6300 rectclip\r\n"),
                  std::string::npos)
            << job.substr(job.find("% page content") - 300, 600);
        const plvgraphicstest::CPsJobRendering rendering = Render(job);
        ASSERT_EQ(rendering.pages.size(), 1u);
        const CPsRed red = PsRedIn(rendering.pages[0]);
        ASSERT_GT(red.count, 500u);
        // Within the area: 25 pixels in at the sides, 37.5 at the top and bottom.
        EXPECT_GE(red.left, 25u);
        EXPECT_GE(red.top, 37u);
        EXPECT_LT(red.y, 1.0 / 3);
    }
}

// A paper the model cannot measure (a page size of the PPD that is no form of the spooler): the
// page's imageable area cannot be read, nothing is sent, and the page starts all the same.
TEST_F(PostScriptEventsTest, APaperWithoutAnImageableAreaSendsNothing)
{
    ASSERT_NO_FATAL_FAILURE(Keep(PsRoadMark()));
    const std::string ppd = plvhost::InstalledDriverFile(u"AURC4530.PPD").host;
    std::string text = plvtest::ReadHostFile(ppd);
    for (const auto& [after, line] :
         {std::pair<std::string, std::string>{
              "*PageSize Tabloid/Tabloid:",
              "*PageSize PlvCard/Card: \"<</PageSize[292 412]>>setpagedevice\""},
          {"*ImageableArea Tabloid:", "*ImageableArea PlvCard: \"12 12 280 400\""},
          {"*PaperDimension Tabloid:", "*PaperDimension PlvCard: \"292 412\""}}) {
        const size_t at = text.find(after);
        ASSERT_NE(at, std::string::npos) << after;
        text.insert(text.find('\n', at) + 1, line + "\r\n");
    }
    plvtest::WriteHostFile(ppd, text);
    ASSERT_NO_FATAL_FAILURE(StartRoad("PlvCard"));
    const HDC dc = Open();
    ASSERT_NE(dc, nullptr);
    const std::string job = Document(dc, 2, "card");
    DeleteDC(dc);
    EXPECT_TRUE(m_core->texts.empty());
    EXPECT_NE(job.find("<< /PageSize [292 412] >> setpagedevice"), std::string::npos);
    const plvgraphicstest::CPsJobRendering rendering = Render(job);
    ASSERT_EQ(rendering.pages.size(), 2u);
    EXPECT_EQ(PsRedIn(rendering.pages[0]).count, 0u);
}

} // namespace

#include "render/engine/flow/XLFlow.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/paper/XLPaperGeometry.h"
#include "render/engine/stream/XLStream.h"
#include "render/engine/trace/trace_log.h"
#include "render/shell/job/stream/job_layer.h"
#include "render/shell/hooks/oem_hooks.h"
#include "render/shell/job/pages/page_layout.h"
#include "render/engine/devdata/device_data.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/job_frame.h"
#include "render/testhelpers/pclxl_decoder.h"
#include "render/testhelpers/test_printers.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"
#include "platform/spooler.h"
#include "platform/version.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <regex>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

using plvrendertest::CDeviceContext;
using plvrendertest::CSpoolJob;

// Pixels of a length in tenths of a millimetre at 150 dpi, as the interpreter rounds a page.
unsigned At150(double tenths)
{
    return static_cast<unsigned>(std::lround(tenths / 254.0 * 150.0));
}

class XLFlowTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sample.Build());

    }
    void Set(const char* feature, const char* option)
    {
        ASSERT_EQ(m_sample.Manager().SetOptionString(feature, option), S_OK) << feature << " " << option;
    }

    // A job of `pages` pages through the hooks; `between` runs with -1 before StartDoc and with
    // the page's number after each SendPage.
    std::vector<BYTE> Print(const std::string& name, int pages,
                            const std::function<void(CDeviceContext&, int)>& between = nullptr)
    {
        CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        EXPECT_NE(dc.Context(), nullptr);
        if (!dc.Context()) return {};
        if (between) between(dc, -1);
        CSpoolJob job(m_sample.Printer(), name);
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Empty pages", job.Id()));
        for (int page = 0; page < pages; ++page) {
            EXPECT_TRUE(OEMStartPage(dc.Surface())) << page;
            EXPECT_TRUE(OEMSendPage(dc.Surface())) << page;
            if (between) between(dc, page);
        }
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        m_lastPath = job.Path();
        return job.Finish();
    }

    plvtest::CSampleDdm m_sample;
    std::string m_lastPath;
};

// Jobs of empty pages for a table of settings, each rendered by the interpreter: no error, the
// page count and each page's size at 150 dpi match the paper, and every page is blank.
TEST_F(XLFlowTest, EmptyPagesRenderOnTheirPaper)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> options;
        int pages;
        double width, height; // tenths of a millimetre of the printed sheet
        bool custom;
    } rows[] = {
        {"A4", {}, 1, 2100, 2970, false},
        {"Letter", {{"PaperSize", "Letter"}}, 1, 2159, 2794, false},
        {"A3", {{"PaperSize", "A3"}}, 1, 2970, 4200, false},
        // The sheet of a landscape document is the portrait sheet; the page transform turns it.
        {"landscape A4", {{"Orientation", "Landscape"}}, 1, 2100, 2970, false},
        {"two pages", {}, 2, 2100, 2970, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (const auto& [feature, option] : row.options) Set(feature, option);
        const std::vector<BYTE> bytes = Print(std::string("empty-") + row.name + ".prn", row.pages);
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        EXPECT_NE(decoded.pjlHeader.find("@PJL ENTER LANGUAGE"), std::string::npos);
        EXPECT_TRUE(plvrendertest::IsJobFrame(decoded));
        // BeginSession: the resolution, inches, and the error report of parameter 1336 (off on
        // the sample printer, so the decoder checks the stream's structure besides).
        const auto session = plvrendertest::AttributesBefore(decoded, 0);
        ASSERT_EQ(session.size(), 3u);
        EXPECT_EQ(session[0].second.numbers, (std::vector<double>{600, 600}));
        EXPECT_EQ(session[2].first, 0x8F);
        // Session, data source, pages, close and end, in that order (comments, the page
        // transform and the graphics state kept by a page of automatic colour aside).
        std::vector<BYTE> frame;
        for (BYTE op : plvrendertest::Operators(decoded))
            if (op != 0x47 && op != 0x60 && op != 0x61 && (op < 0x74 || op > 0x77)) frame.push_back(op);
        std::vector<BYTE> expected = {0x41, 0x48};
        for (int i = 0; i < row.pages; ++i) {
            expected.push_back(0x43);
            expected.push_back(0x44);
        }
        expected.push_back(0x49);
        expected.push_back(0x42);
        EXPECT_EQ(frame, expected);

        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), static_cast<size_t>(row.pages)) << rendering.output;
        for (const plvrendertest::CRenderedPage& page : rendering.pages) {
            EXPECT_NEAR(page.width, At150(row.width), 1);
            EXPECT_NEAR(page.height, At150(row.height), 1);
            EXPECT_TRUE(page.blank);
        }
    }
}

// The job start's three driver comments: the time, printer and port; the device-data file with
// its two tables' versions, the system's version and the protocol version; the driver's own.
TEST_F(XLFlowTest, DriverInformationComments)
{
    DWORD keys = 0, values = 0;
    const auto versions = [&](CDeviceContext& dc, int page) {
        if (page >= 0) return;
        ASSERT_NE(dc.Context()->deviceData, nullptr);
        keys = dc.Context()->deviceData->keys.version;
        values = dc.Context()->deviceData->values.version;
    };
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(Print("driver-info.prn", 1, versions));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const std::vector<std::string> comments = plvrendertest::Comments(decoded);
    ASSERT_GE(comments.size(), 3u);
    EXPECT_TRUE(std::regex_match(comments[0], std::regex(R"("\[\d{4},\d\d/\d\d,\d\d:\d\d:\d\d\]\[PLV Aurora C4530 MFP\]\[[^\]]*\]")")))
        << comments[0];
    OSVERSIONINFOW os{};
    os.dwOSVersionInfoSize = sizeof os;
    ASSERT_TRUE(GetVersionExW(&os));
    char expected[200];
    std::snprintf(expected, sizeof expected, "[AURC4530.ddd:%x:%x][%x:%x:%x:%x:][2000000]\"", keys, values,
                  os.dwMajorVersion, os.dwMinorVersion, os.dwBuildNumber, os.dwPlatformId);
    EXPECT_NE(keys, 0u);
    const std::string& second = comments[1];
    EXPECT_TRUE(std::regex_match(second.substr(0, second.find("][") + 1), std::regex(R"("\[\d+ms\])")))
        << second;
    ASSERT_GT(second.size(), std::strlen(expected));
    EXPECT_EQ(second.substr(second.size() - std::strlen(expected)), expected);
    EXPECT_TRUE(std::regex_match(comments[2], std::regex(R"("\[\d+ms\]\[PF06090004\]\[DRV-x64\]")"))) << comments[2];
}

// Without a device-data file the versions are unknown and their comment is left out.
TEST_F(XLFlowTest, NoVersionTextWithoutDeviceData)
{
    plvrendertest::InstallPrinterWithFiles(u"No Device Data", {u"plvrend.dll"});
    plvrendertest::CPrinter printer(u"No Device Data");
    XLPDEV pdev{};
    pdev.printer = printer.Get();
    EXPECT_TRUE(XLDriverVersionText(&pdev).empty());
}

// StartDoc and EndDoc without a page write nothing; with parameter 1334 the empty page is
// skipped, and a job whose only page was skipped writes nothing either.
TEST_F(XLFlowTest, NothingIsWrittenWithoutAPage)
{
    EXPECT_TRUE(Print("no-page.prn", 0).empty());
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    EXPECT_FALSE(dc.Context()->stateFlags & kXLStateNoSession);
}

// Parameter 1334 ("SkipBlankPages") skips the empty page: a job of empty pages writes nothing.
TEST_F(XLFlowTest, SkippedBlankPages)
{
    Set("SkipBlankPages", "On");
    EXPECT_TRUE(Print("skipped.prn", 2).empty());
}

// A sheet of the user's own size (the custom-size entry, code 262) is sent as CustomMediaSize in
// millimetres, and the interpreter makes the page that size. (The sample's test core offers no
// custom size to choose, so the context's output paper is laid out as one directly.)
TEST_F(XLFlowTest, CustomSizePage)
{
    const auto custom = [](CDeviceContext& dc, int page) {
        if (page >= 0) return;
        XLPDEV* pdev = dc.Context();
        XLFreePaperEntry(&pdev->outputPaper);
        ASSERT_TRUE(XLSetCustomPaper(pdev, 1500, 2500, nullptr, &pdev->outputPaper));
    };
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(Print("custom.prn", 1, custom));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
    size_t beginPage = 0;
    while (beginPage < ops.size() && ops[beginPage] != 0x43) ++beginPage;
    ASSERT_LT(beginPage, ops.size());
    bool sized = false;
    for (const auto& [attr, value] : plvrendertest::AttributesBefore(decoded, beginPage)) {
        EXPECT_NE(attr, 37) << "no MediaSize beside the custom size";
        if (attr == 47) {
            sized = true;
            ASSERT_EQ(value.numbers.size(), 2u);
            EXPECT_NEAR(value.numbers[0], 150.0, 0.1);
            EXPECT_NEAR(value.numbers[1], 250.0, 0.1);
        }
    }
    EXPECT_TRUE(sized);
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath);
    EXPECT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    EXPECT_NEAR(rendering.pages[0].width, At150(1500), 1);
    EXPECT_NEAR(rendering.pages[0].height, At150(2500), 1);
    EXPECT_TRUE(rendering.pages[0].blank);
}

// An abort after the first page leaves no session open and writes nothing more; a drawing
// call's start after it answers -1 and the next StartPage FALSE.
TEST_F(XLFlowTest, AbortAfterTheFirstPage)
{
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    CSpoolJob job(m_sample.Printer(), "abort.prn");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Aborted", job.Id()));
    ASSERT_TRUE(OEMStartPage(dc.Surface()));
    ASSERT_TRUE(OEMSendPage(dc.Surface()));
    XLPDEV* pdev = dc.Context();
    ASSERT_TRUE(pdev->jobFlags & kXLJobSession);
    ASSERT_TRUE(OEMStartPage(dc.Surface()));
    EXPECT_EQ(XLAbortJob(pdev), 0);
    EXPECT_FALSE(pdev->jobFlags & (kXLJobSession | kXLJobDocument));
    EXPECT_EQ(XLAbortJob(pdev), -1);
    EXPECT_EQ(XLEnsurePageStarted(pdev), -1);
    EXPECT_FALSE(OEMSendPage(dc.Surface()));
    // The aborted job cannot be ended: the document's end says so, so that the spooler does not
    // take it for a printed one.
    EXPECT_FALSE(OEMEndDoc(dc.Surface(), 0));
    dc.Disable();
    const std::vector<BYTE> bytes = job.Finish();
    // The first page went out whole; nothing follows it, not even the trailer.
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
    EXPECT_FALSE(decoded.ok);
    const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops.back(), 0x44);
}

// With the configuration file's [LOG] switched on for DEVMODE dumps, the context's creation, the
// document start and each page start dump the DEVMODE into the renderer's trace.
TEST_F(XLFlowTest, DevmodeDumpsInTheTrace)
{
    const std::string config = PlvMapPath(plvrendertest::SampleDriverFile(u".cfg"));
    plvtest::WriteHostFile(config, "[LOG]\r\nLog=0x190009\r\n");
    XLTraceResetForTest();
    (void)Print("traced.prn", 2);
    XLTraceResetForTest();
    const std::string log = plvtest::ReadHostFile(plvtest::Root() + "/log/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt");
    auto count = [&](const std::string& what) {
        size_t n = 0;
        for (size_t at = log.find(what); at != std::string::npos; at = log.find(what, at + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("<OUTPUT DEVMODE>"), 1u);
    EXPECT_EQ(count("<INPUT  DEVMODE>"), 3u); // the document start and two page starts
    EXPECT_GE(count(std::string(69, '-')), 8u); // each dump between its two dash lines
}

// Only an output colour that the administrator's configuration enforces fixes the colour of the
// renderer's contexts; a colour the configuration only presets stays the user's to change.
TEST_F(XLFlowTest, OnlyAnEnforcedOutputColorIsPreConfigured)
{
    const std::string config = PlvMapPath(plvrendertest::SampleDriverFile(u".cfg"));
    const struct
    {
        const char* line;
        DWORD preconfigured;
    } rows[] = {{"", 0}, {"OutputColor.default=Gray\r\n", 0}, {"OutputColor.enforced=Gray\r\n", 1}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.line);
        plvtest::WriteHostFile(config, std::string("[PLV_Aurora_C4530_MFP]\r\n") + row.line);
        CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        ASSERT_NE(dc.Context(), nullptr);
        EXPECT_EQ(dc.Context()->outputColorPreconfigured, row.preconfigured);
    }
}

// A drawing call with no document open answers -1 and every later StartPage FALSE.
TEST_F(XLFlowTest, DrawingWithoutADocumentRefusesLaterPages)
{
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    EXPECT_EQ(XLEnsurePageStarted(dc.Context()), -1);
    EXPECT_FALSE(OEMStartPage(dc.Surface()));
    SURFOBJ none{};
    EXPECT_FALSE(OEMStartPage(&none));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

// ResetPDEV in the middle of a job: the job moves to the new context, the old one is disabled
// (under ASan: it frees nothing the new one uses), and the job ends in the new context. The sheet
// goes with the job where it is not the document's own paper (several pages a sheet); with one
// page a sheet it follows the document, and each context keeps the paper of its DEVMODE.
TEST_F(XLFlowTest, ResetInTheMiddleOfAJob)
{
    struct Row
    {
        const char* nup;
        bool sheetMoves;
    } rows[] = {{"None", false}, {"4Up", true}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.nup);
        SetUp();
        Set("MultipleUp", row.nup);
        auto first = std::make_unique<CDeviceContext>(&m_sample.Manager(), m_sample.Printer());
        ASSERT_NE(first->Context(), nullptr);
        CSpoolJob job(m_sample.Printer(), "reset.prn");
        ASSERT_TRUE(OEMStartDoc(first->Surface(), u"Reset", job.Id()));
        ASSERT_TRUE(OEMStartPage(first->Surface()));
        ASSERT_TRUE(OEMSendPage(first->Surface()));
        CDeviceContext second(&m_sample.Manager(), m_sample.Printer());
        ASSERT_NE(second.Context(), nullptr);
        ASSERT_TRUE(OEMResetPDEV(first->Plugin(), second.Plugin()));
        EXPECT_TRUE(second.Context()->stateFlags & kXLStateFromReset);
        EXPECT_TRUE(first->Context()->stateFlags & kXLStateReplaced);
        EXPECT_EQ(first->Context()->stream, nullptr);
        EXPECT_EQ(first->Context()->outputPaper.devicePaper == nullptr, row.sheetMoves);
        EXPECT_NE(second.Context()->outputPaper.devicePaper, nullptr);
        first.reset();
        ASSERT_TRUE(OEMStartDoc(second.Surface(), u"Reset", job.Id()));
        ASSERT_TRUE(OEMStartPage(second.Surface()));
        ASSERT_TRUE(OEMSendPage(second.Surface()));
        ASSERT_TRUE(OEMEndDoc(second.Surface(), 0));
        second.Disable();
        const std::vector<BYTE> bytes = job.Finish();
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(job.Path());
        EXPECT_TRUE(rendering.ok) << rendering.output;
        EXPECT_EQ(rendering.pages.size(), row.sheetMoves ? 1u : 2u);
    }
}

// A reset to a landscape DEVMODE between pages: the next page start rebuilds the session's
// logical paper from it (the sheet's orientation landscape, the paper kept as it is fed) and
// the page is turned onto its sheet.
TEST_F(XLFlowTest, AResetToLandscapeRebuildsTheLogicalPaper)
{
    auto first = std::make_unique<CDeviceContext>(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(first->Context(), nullptr);
    CSpoolJob job(m_sample.Printer(), "landscape-reset.prn");
    ASSERT_TRUE(OEMStartDoc(first->Surface(), u"Reset", job.Id()));
    ASSERT_TRUE(OEMStartPage(first->Surface()));
    ASSERT_TRUE(OEMSendPage(first->Surface()));
    EXPECT_EQ(first->Context()->sessionPaper.sheetLandscape, 0);
    Set("Orientation", "Landscape");
    CDeviceContext second(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(second.Context(), nullptr);
    ASSERT_TRUE(second.Context()->inputPaper.rotated);
    ASSERT_TRUE(OEMResetPDEV(first->Plugin(), second.Plugin()));
    first.reset();
    XLPDEV* pdev = second.Context();
    EXPECT_EQ(pdev->sessionPaper.sheetLandscape, 0) << "rebuilt before the page";
    ASSERT_TRUE(OEMStartDoc(second.Surface(), u"Reset", job.Id()));
    ASSERT_TRUE(OEMStartPage(second.Surface()));
    EXPECT_EQ(XLEnsurePageStarted(pdev), 0);
    EXPECT_EQ(pdev->sessionPaper.sheetLandscape, 1);
    EXPECT_EQ(pdev->sessionPaper.logical.width, 2100);
    EXPECT_EQ(pdev->sessionPaper.logical.height, 2970);
    EXPECT_EQ(XLIsPageRotated(pdev), 1);
    ASSERT_TRUE(OEMSendPage(second.Surface()));
    ASSERT_TRUE(OEMEndDoc(second.Surface(), 0));
    second.Disable();
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(job.Finish());
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(job.Path());
    EXPECT_TRUE(rendering.ok) << rendering.output;
    EXPECT_EQ(rendering.pages.size(), 2u);
}

// A reset while a logical page is open answers FALSE, with the job moved all the same.
TEST_F(XLFlowTest, ResetWithAnOpenPageAnswersFalse)
{
    auto first = std::make_unique<CDeviceContext>(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(first->Context(), nullptr);
    CSpoolJob job(m_sample.Printer(), "reset-open.prn");
    ASSERT_TRUE(OEMStartDoc(first->Surface(), u"Reset", job.Id()));
    ASSERT_TRUE(OEMStartPage(first->Surface()));
    ASSERT_EQ(XLEnsurePageStarted(first->Context()), 0);
    CDeviceContext second(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(second.Context(), nullptr);
    EXPECT_FALSE(OEMResetPDEV(first->Plugin(), second.Plugin()));
    EXPECT_NE(second.Context()->stream, nullptr);
    EXPECT_TRUE(second.Context()->jobFlags & kXLJobLogicalPage);
    first.reset();
    EXPECT_TRUE(OEMSendPage(second.Surface()));
    EXPECT_TRUE(OEMEndDoc(second.Surface(), 0));
    second.Disable();
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(job.Finish());
    EXPECT_TRUE(decoded.ok) << decoded.error;
}

} // namespace

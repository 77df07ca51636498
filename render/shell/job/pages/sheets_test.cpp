#include "render/shell/job/pages/sheets.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/draw/XLSheetMarks.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/image/XLImage.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/job/image/image_blit.h"
#include "render/shell/hooks/oem_hooks.h"
#include "render/shell/job/pages/page_store.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

namespace plvsheetstest {
namespace {

constexpr BYTE kOpRectangle = 0xA0;
constexpr WORD kAttrBoundingBox = 0x42;
constexpr int kMarkStep = 300;
constexpr int kRenderDpi = 75;

class XLSheetJobTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }
    void Set(const char* feature, const char* option)
    {
        ASSERT_EQ(m_sample.Manager().SetOptionString(feature, option), S_OK) << feature << " " << option;
    }

    // A job of marked pages; the pages listed in `colored` show the colour detection a red
    // pixel. Whether each page was kept in the store while it was drawn.
    std::vector<BYTE> Print(const std::string& name, int pages, const std::vector<int>& colored,
                            std::vector<bool>* stored)
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        EXPECT_NE(pdev, nullptr);
        if (!pdev) return {};
        plvrendertest::CSpoolJob job(m_sample.Printer(), name);
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Colour pages", job.Id()));
        for (int page = 0; page < pages; ++page) {
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            EXPECT_EQ(XLEnsurePageStarted(pdev), 0);
            stored->push_back((pdev->jobLayerFlags & kXLLayerStoringPage) != 0);
            const SHORT left = static_cast<SHORT>(kMarkStep * (page + 1));
            EXPECT_EQ(XLPutBox(pdev, left, 600, static_cast<SHORT>(left + 150), 900), 0);
            EXPECT_EQ(XLPutAttrId(pdev, kAttrBoundingBox), 0);
            EXPECT_EQ(XLPutByte(pdev, kOpRectangle), 0);
            if (std::find(colored.begin(), colored.end(), page) != colored.end()) {
                const BYTE red[3] = {0, 0, 255};
                (void)XLClassifyImageColors(pdev, red, 1, 1, nullptr, 0, kXLPixelDirectColor, 24);
            }
            EXPECT_TRUE(OEMSendPage(dc.Surface()));
        }
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        m_path = job.Path();
        return job.Finish();
    }

    plvtest::CSampleDdm m_sample;
    std::string m_path;
};

// The device is told each page's colour: a page of automatic colour is kept until its end and
// its header then says monochrome (ZQPC=01) or colour (ZQPC=03) as the detection found it, also
// when the pages are written again at the job's end. A job of a fixed colour writes its pages
// as they come, each with the job's colour.
TEST_F(XLSheetJobTest, EachPageHeaderTellsThePagesOwnColour)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> options;
        bool stored;
        std::vector<std::string> headers; // the ZQPC comments in job order
        std::vector<int> shown;
    } rows[] = {
        {"automatic colour", {{"OutputColor", "Auto"}}, true, {"ZQPC=01", "ZQPC=03"}, {0, 1}},
        {"automatic colour in reverse order",
         {{"OutputColor", "Auto"}, {"PageOrder", "Reverse"}},
         true,
         {"ZQPC=03", "ZQPC=01"},
         {1, 0}},
        {"colour", {{"OutputColor", "Color"}}, false, {"ZQPC=03", "ZQPC=03"}, {0, 1}},
        {"gray", {{"OutputColor", "Gray"}}, false, {"ZQPC=01", "ZQPC=01"}, {0, 1}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (const auto& [feature, option] : row.options) Set(feature, option);
        std::vector<bool> stored;
        const std::vector<BYTE> bytes = Print(std::string("autocolor-") + row.name + ".prn", 2, {1}, &stored);
        EXPECT_EQ(stored, std::vector<bool>(2, row.stored));
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        std::vector<std::string> headers;
        for (const std::string& comment : plvrendertest::Comments(decoded))
            if (comment.rfind("ZQPC=", 0) == 0) headers.push_back(comment);
        EXPECT_EQ(headers, row.headers);
        const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpBeginPage), 2);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpEndPage), 2);
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, kRenderDpi);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        std::vector<int> shown;
        for (const plvrendertest::CRenderedPage& page : rendering.pages)
            shown.push_back(page.blank ? -1
                                       : static_cast<int>(std::lround(page.left * 600.0 / kRenderDpi / kMarkStep)) - 1);
        EXPECT_EQ(shown, row.shown);
    }
}

// A booklet whose separator sheet comes first takes it as its cover: the booklet's sides count
// two more page slots (8 pages on 5 sides instead of 4). The separator tray must take the
// job's paper type: the bypass tray does with a media type the device data allow, a tray whose
// device data refuse paper types does not.
TEST_F(XLSheetJobTest, ASeparatorSheetInFrontIsTheBookletsCover)
{
    struct Row
    {
        const char* name;
        const char* tray;
        LONG cover;
        long sides;
    } rows[] = {
        {"from the bypass tray", "BypassTray", 1, 5},
        {"from a tray that takes no paper type", "Tray2", 0, 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (const auto& [feature, option] : std::vector<std::pair<const char*, const char*>>{
                 {"PageLayout", "Booklet"},
                 {"Divide", "NoSubsets"},
                 {"InterposerSeparator", "On"},
                 {"InterposerSeparatorPlace", "Cover"},
                 {"InterposerSeparatorTray", row.tray}})
            Set(feature, option);
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        ASSERT_NE(pdev, nullptr);
        plvrendertest::CSpoolJob job(m_sample.Printer(), std::string("cover-") + row.tray + ".prn");
        ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Booklet cover", job.Id()));
        // The job's paper type: the first media type the device data allow.
        WORD media = 1;
        while (media < 64 && !XLTrayHasFlag(pdev, media, kXLTableMediaTypes)) ++media;
        ASSERT_LT(media, 64) << "the device data allow no media type";
        XLInitParamOverrides(pdev, true);
        pdev->overrides[kXLOverrideCount - 1] = XLParamOverride{1, 266, kXLTypeUShort, media};
        for (int page = 0; page < 8; ++page) {
            ASSERT_TRUE(OEMStartPage(dc.Surface()));
            ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
            const SHORT left = static_cast<SHORT>(kMarkStep * (page % 4 + 1));
            EXPECT_EQ(XLPutBox(pdev, left, 600, static_cast<SHORT>(left + 150), 900), 0);
            EXPECT_EQ(XLPutAttrId(pdev, kAttrBoundingBox), 0);
            EXPECT_EQ(XLPutByte(pdev, kOpRectangle), 0);
            ASSERT_TRUE(OEMSendPage(dc.Surface()));
        }
        EXPECT_EQ(pdev->docSettings.bookletCover, row.cover);
        ASSERT_TRUE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        const std::vector<BYTE> bytes = job.Finish();
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpBeginPage), row.sides);
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(job.Path(), kRenderDpi);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        EXPECT_EQ(static_cast<long>(rendering.pages.size()), row.sides);
    }
}

} // namespace
} // namespace plvsheetstest

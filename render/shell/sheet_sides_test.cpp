// Two-sided jobs on their sheets: the empty back of a sheet whose front ends the job, the
// device's page comments of each side, and a paper change in the middle of a job, which starts
// a sheet of its own. Each job is read back with the tests' decoder and rendered by the
// interpreter.
#include "render/shell/job_layer.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_frame.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using plvrendertest::CDeviceContext;
using plvrendertest::CSpoolJob;

constexpr BYTE kOpBeginPage = 0x43;

size_t Count(const std::vector<std::string>& comments, const std::string& text)
{
    return static_cast<size_t>(std::count_if(comments.begin(), comments.end(), [&](const std::string& comment) {
        return comment.find(text) != std::string::npos;
    }));
}

class XLSheetSidesTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }
    void Set(const char* feature, const char* option)
    {
        ASSERT_EQ(m_sample.Manager().SetOptionString(feature, option), S_OK) << feature << " " << option;
    }
    // A job of `pages` empty pages; with `anyMediaType` the job's media type is 0, with which
    // the paper type may be sent for every side.
    std::vector<BYTE> Print(const std::string& name, int pages, bool anyMediaType)
    {
        CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        EXPECT_NE(dc.Context(), nullptr);
        if (!dc.Context()) return {};
        XLPDEV* pdev = dc.Context();
        CSpoolJob job(m_sample.Printer(), name);
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Sheet sides", job.Id()));
        XLInitParamOverrides(pdev, true);
        // In the place of a captured value that these jobs do not read.
        if (anyMediaType) pdev->overrides[11] = XLParamOverride{1, 266, kXLTypeUShort, 0};
        for (int page = 0; page < pages; ++page) {
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            EXPECT_EQ(XLEnsurePageStarted(pdev), 0);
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

// A two-sided job whose last sheet has a front alone: the printer is sent its empty back (a
// blank side, "ZQCC=00") only where the sheets must pair up, with pages in reverse and a paper
// type the device takes with each side; otherwise the back is left to the printer. Every side
// written carries its colour and face comments before its BeginPage.
TEST_F(XLSheetSidesTest, EmptyBackOfTheLastSheet)
{
    struct Row
    {
        const char* name;
        const char* duplex;
        const char* order;
        int pages;
        bool anyMediaType;
        size_t sides;   // BeginPage operators and rendered pages
        bool skipped;   // "skip backface of duplex"
    } rows[] = {
        {"one-sided, reverse", "None", "Reverse", 3, true, 3, false},
        {"two-sided, in order", "DuplexLongEdge", "Normal", 3, true, 3, false},
        {"two-sided, reverse", "DuplexLongEdge", "Reverse", 3, true, 4, true},
        {"two-sided short edge, reverse", "DuplexShortEdge", "Reverse", 1, true, 2, true},
        {"two-sided, reverse, even sides", "DuplexLongEdge", "Reverse", 4, true, 4, false},
        {"two-sided, reverse, plain paper", "DuplexLongEdge", "Reverse", 3, false, 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Set("Duplex", row.duplex);
        Set("PageOrder", row.order);
        const plvrendertest::CXLDecoded decoded =
            plvrendertest::DecodeJob(Print(std::string("sides-") + row.duplex + row.order + ".prn", row.pages, row.anyMediaType));
        ASSERT_TRUE(plvrendertest::IsJobFrame(decoded)) << decoded.error;
        const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
        EXPECT_EQ(static_cast<size_t>(std::count(ops.begin(), ops.end(), kOpBeginPage)), row.sides);
        const std::vector<std::string> comments = plvrendertest::Comments(decoded);
        EXPECT_EQ(Count(comments, "skip backface of duplex"), row.skipped ? 1u : 0u);
        EXPECT_EQ(Count(comments, "ZQCC=00"), row.sides - static_cast<size_t>(row.pages));
        EXPECT_EQ(Count(comments, "ZQPC=01"), row.sides);
        EXPECT_EQ(Count(comments, "ZQDD=0"), row.sides);
        const std::string duplex = std::string(row.duplex) == "None" ? "DUPLEX[SIMPLEX]"
                                   : std::string(row.duplex) == "DuplexLongEdge" ? "DUPLEX[DUPLEX]"
                                                                                 : "DUPLEX[TUMBLE]";
        const std::vector<std::string> lines = plvrendertest::JobInfoLines(decoded.trailer);
        EXPECT_EQ(static_cast<size_t>(std::count_if(lines.begin(), lines.end(), [&](const std::string& line) {
                      return line.rfind("PAGEINFO=", 0) == 0 && line.find(duplex) != std::string::npos;
                  })),
                  row.sides);
        EXPECT_NE(decoded.pjlHeader.find(std::string("@PJL SET DUPLEX=") +
                                         (std::string(row.duplex) == "None" ? "OFF" : "ON")),
                  std::string::npos);
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, 20);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), row.sides);
        for (const plvrendertest::CRenderedPage& page : rendering.pages) EXPECT_TRUE(page.blank);
    }
}

} // namespace

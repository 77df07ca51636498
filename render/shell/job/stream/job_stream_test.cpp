#include "render/shell/job/stream/job_layer.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/escape/XLEscape.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/global_memory.h"
#include "render/engine/files/XLTempFile.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/job/stream/XLJobInfo.h"
#include "render/shell/bridges/oem_bridges.h"
#include "render/shell/hooks/oem_hooks.h"
#include "render/shell/plugin/DocumentInfo.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_frame.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/pclxl_decoder.h"
#include "render/testhelpers/render_data_block.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/jobheader/CJobInfo.h"
#include "framework/jobheader/CPjlCommand_JobInfoBlock.h"
#include "framework/model/testing/CTableModelMgr.h"

#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using plvrendertest::CDeviceContext;
using plvrendertest::CSpoolJob;
using Options = std::vector<std::pair<const char*, const char*>>;
using CSampleDdmEdits = plvtest::CSampleDdm::Edits;

constexpr BYTE kOpCommentOp = 0x47;

// Takes `value` as the captured value of parameter `id`, as the application's settings of the
// job are taken: every later read of the parameter engine answers it.
void CaptureParam(XLPDEV* pdev, size_t slot, WORD id, WORD type, DWORD value)
{
    ASSERT_LT(slot, kXLOverrideCount);
    pdev->overrides[slot] = XLParamOverride{1, id, type, value};
}

class XLJobStreamTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }
    void Set(const char* feature, const char* option)
    {
        ASSERT_EQ(m_sample.Manager().SetOptionString(feature, option), S_OK) << feature << " " << option;
    }

    // A job of `pages` empty pages through the hooks.
    // `before` sees the context before the document starts, `started` once it has started (when
    // the job's captured parameters are taken), `opened` once the first page has opened (with
    // the session).
    std::vector<BYTE> Print(const std::string& name, int pages, const std::function<void(XLPDEV*)>& before = {},
                            const std::function<void(XLPDEV*)>& started = {},
                            const std::function<void(XLPDEV*)>& opened = {},
                            const std::function<void(XLPDEV*, int)>& beforePage = {},
                            const std::function<void(XLPDEV*, int)>& onPage = {})
    {
        CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        EXPECT_NE(dc.Context(), nullptr);
        if (!dc.Context()) return {};
        if (before) before(dc.Context());
        CSpoolJob job(m_sample.Printer(), name);
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Job stream", job.Id()));
        if (started) started(dc.Context());
        for (int page = 0; page < pages; ++page) {
            if (beforePage) beforePage(dc.Context(), page);
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            EXPECT_EQ(XLEnsurePageStarted(dc.Context()), 0);
            if (page == 0 && opened) opened(dc.Context());
            if (onPage) onPage(dc.Context(), page);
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

// The order of whole jobs as the decoder finds it: the header, the stream header line, the
// session and data source, the driver comments (and "ZQPT=01" when the job passes through), the
// pages, "EndJob", the end of the session and the trailer. A form-registration job whose form
// file the document events disabled sends its form to the printer: only the stream header line
// of its frame. Every printing job renders.
TEST_F(XLJobStreamTest, WholeJobsInOrder)
{
    struct Row
    {
        const char* name;
        Options options;
        bool session;         // header, session, driver comments and trailer
        bool passThrough;     // "ZQPT=01" and "PASSTHROUGH=ON"
        const char* jobType;  // the trailer's JOBTYPE
    } rows[] = {
        {"plain", {}, true, false, "PRINT"},
        {"pass-through", {{"PassThrough", "On"}}, true, true, "PRINT"},
        {"form registration", {{"JobType", "Form"}}, false, false, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (const auto& [feature, option] : row.options) Set(feature, option);
        std::function<void(XLPDEV*)> started;
        if (!row.session) started = [](XLPDEV* pdev) { pdev->docSettings.formFileDisabled = 1; };
        const std::vector<BYTE> bytes = Print(std::string("order-") + row.name + ".prn", 2, {}, started);
        const std::string text(bytes.begin(), bytes.end());
        const size_t line = text.find(") HP-PCL XL;2;1;ZQQMV2-");
        ASSERT_NE(line, std::string::npos);
        if (!row.session) {
            // Only the stream header line: no header before it, no session, no trailer.
            EXPECT_EQ(line, 0u);
            EXPECT_EQ(text.find("@PJL"), std::string::npos);
            EXPECT_EQ(text.find("\x1B%-12345X"), std::string::npos);
            continue;
        }
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
        ASSERT_TRUE(plvrendertest::IsJobFrame(decoded));
        EXPECT_EQ(decoded.pjlHeader.substr(0, 9), "\x1B%-12345X");
        EXPECT_NE(decoded.pjlHeader.find("@PJL ENTER LANGUAGE"), std::string::npos);
        EXPECT_EQ(decoded.streamHeader.substr(0, 23), ") HP-PCL XL;2;1;ZQQMV2-");
        // Operators: BeginSession, OpenDataSource, the driver comments, the pages, "EndJob",
        // CloseDataSource, EndSession.
        std::vector<BYTE> frame;
        for (BYTE op : plvrendertest::Operators(decoded))
            if (op == 0x41 || op == 0x48 || op == 0x43 || op == 0x44 || op == 0x49 || op == 0x42) frame.push_back(op);
        EXPECT_EQ(frame, (std::vector<BYTE>{0x41, 0x48, 0x43, 0x44, 0x43, 0x44, 0x49, 0x42}));
        const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
        ASSERT_GE(ops.size(), 6u);
        EXPECT_EQ(ops[0], 0x41);
        EXPECT_EQ(ops[1], 0x48);
        EXPECT_EQ(ops[2], kOpCommentOp);
        EXPECT_EQ(ops[3], kOpCommentOp);
        EXPECT_EQ(ops[4], kOpCommentOp);
        const std::vector<std::string> comments = plvrendertest::Comments(decoded);
        ASSERT_GE(comments.size(), 4u);
        EXPECT_EQ(comments[3] == "ZQPT=01", row.passThrough) << comments[3];
        EXPECT_NE(comments.back().find("EndJob"), std::string::npos);
        const std::vector<std::string> lines = plvrendertest::JobInfoLines(decoded.trailer);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.front(), "VERSION=1.5.0");
        EXPECT_EQ(lines[1], "BEGIN");
        EXPECT_EQ(lines.back(), "END");
        EXPECT_NE(std::find(lines.begin(), lines.end(), std::string("JOBTYPE=") + row.jobType), lines.end());
        EXPECT_NE(std::find(lines.begin(), lines.end(), row.passThrough ? "PASSTHROUGH=ON" : "PASSTHROUGH=OFF"),
                  lines.end());
        EXPECT_EQ(std::count(lines.begin(), lines.end(), "PAGEINFO=SIZE[210.0X297.0]:MODE[MONOCHROME]:INTRAY[1]:DUPLEX[SIMPLEX]"), 2);
        EXPECT_NE(std::find(lines.begin(), lines.end(), "PHYSICALPAGES=2"), lines.end());
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        EXPECT_EQ(rendering.pages.size(), 2u);
    }
}

// The frame operators of a decoded job in order: BeginSession, OpenDataSource, each page's
// BeginPage and EndPage, CloseDataSource, EndSession.
std::vector<BYTE> FrameOperators(const plvrendertest::CXLDecoded& decoded)
{
    std::vector<BYTE> frame;
    for (BYTE op : plvrendertest::Operators(decoded))
        if (op == 0x41 || op == 0x48 || op == 0x43 || op == 0x44 || op == 0x49 || op == 0x42) frame.push_back(op);
    return frame;
}

std::vector<BYTE> PlainFrame(size_t sides)
{
    std::vector<BYTE> frame{0x41, 0x48};
    for (size_t i = 0; i < sides; ++i) frame.insert(frame.end(), {0x43, 0x44});
    frame.insert(frame.end(), {0x49, 0x42});
    return frame;
}

// The order table's row of a deferred job start. A booklet the device folds and staples itself
// (a model derived from the sample whose device says so; the sample's does not) waits with its
// job start until its pages are stored, so that the header can tell the device the booklet's
// sheet count: the frame is then written once, whole, in the plain order, at the document's
// end, with the count of the stored pages. With the combined booklet finisher the device
// finishes when "BookletFinishing" is on; without it, when "SaddleStaple" is on. The same
// booklet on the sample, or with the device's finishing off, starts with its session and tells
// the device no count.
TEST_F(XLJobStreamTest, DeferredJobStartFollowsTheStoredPages)
{
    const CSampleDdmEdits deviceFinishes = {{"*CapSupport_KVOR_BKTP: False", "*CapSupport_KVOR_BKTP: True"}};
    const CSampleDdmEdits withoutCombined = {{"*CapSupport_KVOR_BKTP: False", "*CapSupport_KVOR_BKTP: True"},
                                             {"*CapSupport_COMBO_BKLT_FINISHING: True",
                                              "*CapSupport_COMBO_BKLT_FINISHING: False"}};
    struct Row
    {
        const char* name;
        const CSampleDdmEdits* edits; // the derived model, or the sample
        Options options;
        int pages;
        WORD deferred;       // the snapshot's DeferJobStart
        const char* count;   // the header's booklet sheet count
        size_t sides;        // sheet sides written and rendered
    } rows[] = {
        {"the device finishes, 5 pages", &deviceFinishes, {{"BookletFinishing", "On"}}, 5, 1, "4", 4},
        {"the device finishes, 9 pages", &deviceFinishes, {{"BookletFinishing", "On"}}, 9, 1, "6", 6},
        {"the device's finishing off", &deviceFinishes, {{"BookletFinishing", "Off"}}, 5, 0, "0", 4},
        {"saddle staple without the combined finisher", &withoutCombined, {{"SaddleStaple", "On"}}, 5, 1, "4", 4},
        {"no saddle staple without the combined finisher", &withoutCombined,
         {{"BookletFinishing", "On"}, {"SaddleStaple", "Off"}}, 5, 0, "0", 4},
        {"the sample's booklet", nullptr, {{"BookletFinishing", "On"}, {"SaddleStaple", "On"}}, 5, 0, "0", 4},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.edits)
            ASSERT_TRUE(m_sample.Build(*row.edits));
        else
            SetUp();
        Set("PageLayout", "Booklet");
        Set("Divide", "AutoSubsets");
        Set("FoldingType", "BiFoldMutiple");
        for (const auto& [feature, option] : row.options) Set(feature, option);
        WORD deferred = 0xFFFF;
        const auto opened = [&](XLPDEV* pdev) { deferred = pdev->docSettings.deferJobStart; };
        const std::vector<BYTE> bytes =
            Print(std::string("deferred-") + std::to_string(&row - rows) + ".prn", row.pages, {}, {}, opened);
        EXPECT_EQ(deferred, row.deferred);
        const std::string text(bytes.begin(), bytes.end());
        // One job start: one header, one stream header line.
        EXPECT_EQ(text.find("\x1B%-12345X@PJL"), 0u);
        EXPECT_EQ(text.find("@PJL ENTER LANGUAGE"), text.rfind("@PJL ENTER LANGUAGE"));
        EXPECT_EQ(text.find(") HP-PCL XL;2;1;"), text.rfind(") HP-PCL XL;2;1;"));
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
        ASSERT_TRUE(plvrendertest::IsJobFrame(decoded));
        EXPECT_NE(decoded.pjlHeader.find(std::string("@PJL SET JOBATTR=\"@BKTP=") + row.count + "\"\n"),
                  std::string::npos)
            << decoded.pjlHeader;
        EXPECT_EQ(FrameOperators(decoded), PlainFrame(row.sides));
        const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
        ASSERT_GE(ops.size(), 5u);
        EXPECT_EQ(std::vector<BYTE>(ops.begin(), ops.begin() + 5),
                  (std::vector<BYTE>{0x41, 0x48, kOpCommentOp, kOpCommentOp, kOpCommentOp}));
        const std::vector<std::string> comments = plvrendertest::Comments(decoded);
        ASSERT_FALSE(comments.empty());
        EXPECT_NE(comments.back().find("EndJob"), std::string::npos);
        const std::vector<std::string> lines = plvrendertest::JobInfoLines(decoded.trailer);
        ASSERT_GE(lines.size(), 3u);
        EXPECT_EQ(lines.front(), "VERSION=1.5.0");
        EXPECT_EQ(lines.back(), "END");
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, 20);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        EXPECT_EQ(rendering.pages.size(), row.sides);
    }
}

// The replays the escapes ask for: while their count is above 0, the session keeps its pages
// in the page store and the job is written from it at the document's end, in the plain order;
// without it a plain job is written as it is drawn. A form-registration job keeps its pages
// whatever the count: its end makes the form of the first (here sent to the printer, the form
// file being disabled).
TEST_F(XLJobStreamTest, EscapeReplayCountKeepsThePagesForTheJobEnd)
{
    struct Row
    {
        const char* name;
        DWORD count;
        Options options;
        bool stored;
    } rows[] = {
        {"no replay asked", 0, {}, false},
        {"one replay asked", 1, {}, true},
        {"three replays asked", 3, {}, true},
        {"a form-registration job", 0, {{"JobType", "Form"}}, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (const auto& [feature, option] : row.options) Set(feature, option);
        DWORD replay = 2, store = 2;
        const std::vector<BYTE> bytes = Print(
            std::string("replay-") + std::to_string(row.count) + (row.options.empty() ? "" : "-form") + ".prn", 2,
            [&](XLPDEV* pdev) { pdev->escapeReplayCount = row.count; },
            [&](XLPDEV* pdev) {
                if (!row.options.empty()) pdev->docSettings.formFileDisabled = 1;
            },
            [&](XLPDEV* pdev) {
                replay = pdev->docSettings.replayAtJobEnd;
                // Kept for the job's end, not only until the page's own end (as a page of
                // automatic colour is).
                store = (pdev->jobLayerFlags & kXLLayerPageStore) && (pdev->jobLayerFlags & kXLRecordKeep) ? 1 : 0;
            });
        EXPECT_EQ(replay, row.stored ? 1u : 0u);
        EXPECT_EQ(store, row.stored ? 1u : 0u);
        if (!row.options.empty()) continue;
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
        ASSERT_TRUE(plvrendertest::IsJobFrame(decoded));
        EXPECT_EQ(FrameOperators(decoded), PlainFrame(2));
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        EXPECT_EQ(rendering.pages.size(), 2u);
    }
}

// The job-owner fields an application hands in before the document starts reach the job header
// through the document's job-information record: a login name is the header's login user.
TEST_F(XLJobStreamTest, ApplicationJobOwnerFieldsReachTheHeader)
{
    const std::string login = "ada.login";
    const std::vector<BYTE> bytes = Print("owner-fields.prn", 1, [&](XLPDEV* pdev) {
        const WORD flags = kXLOwnerHasLoginName;
        std::memcpy(pdev->jobOwner, &flags, sizeof flags);
        std::memcpy(pdev->jobOwner + kXLOwnerLoginName, login.c_str(), login.size() + 1);
    });
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
    ASSERT_TRUE(plvrendertest::IsJobFrame(decoded));
    EXPECT_NE(decoded.pjlHeader.find("@PJL SET JOBATTR=\"@LUNA=" + login + "\"\n"), std::string::npos) << decoded.pjlHeader;
    EXPECT_TRUE(plvtest::IsPjlText(decoded.pjlHeader.substr(9), "\n") || plvtest::IsPjlText(decoded.pjlHeader.substr(9), "\r\n"));
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path);
    EXPECT_TRUE(rendering.ok) << rendering.output;
    EXPECT_EQ(rendering.pages.size(), 1u);
}

// The job owner a user entered for accounting, as the UI plug-in's job-information record
// brings it in the render data: a name the device takes is the header's job owner; a name the
// string-code check of the description refuses (characters outside "*MinMaxSb:" of the owner's
// entry) is replaced by the unknown user, as the header maker does, and none of its characters
// reach the header.
TEST_F(XLJobStreamTest, AnEntryTheDeviceRefusesIsReplacedInTheHeader)
{
    struct Row
    {
        const char* name;
        std::u16string owner;
        std::string header; // the job owner the header carries
    } rows[] = {
        {"a name the device takes", u"Jo Owner", "Jo Owner"},
        {"a letter outside the device's range", u"Zo\u00EB Owner", "UnknownUser"},
        {"a tab", u"Jo\tOwner", "UnknownUser"},
        {"a letter of another script", u"\u5C71\u7530", "UnknownUser"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Set("AccountingSystem", "UseDevice");
        Set("AccountIDSelection", "JobOwner");
        Zqpf::accounting::Record record{};
        const DWORD flags = Zqpf::accounting::kOwnerNameEntered;
        std::memcpy(record.data(), &flags, sizeof flags);
        ASSERT_TRUE(Zqpf::accounting::WriteText(record, Zqpf::accounting::kSettingsJobOwnerName, row.owner));
        Zqpf::CJobInfo info;
        ASSERT_TRUE(info.SetItemString(Zqpf::CJobInfo::UserName, "ada"));
        ASSERT_TRUE(info.SetItemString(Zqpf::CJobInfo::HostName, "ws1"));
        ASSERT_TRUE(info.SetItemData(Zqpf::CJobInfo::AccountingRecord, record.data(), record.size()));
        const std::vector<BYTE> data = plvrendertest::CRenderDataBlock().AddJobInfo(info).Bytes();
        const std::vector<BYTE> bytes = Print("owner.prn", 1, {}, [&](XLPDEV* pdev) {
            DocumentInfoUni* document = pdev->pluginPdev->GetDocumentInfo();
            ASSERT_NE(document, nullptr);
            EXPECT_EQ(document->ParseRenderData(&m_sample.Manager(), ULONG(data.size()), data.data(), nullptr),
                      LONG(data.size()));
        });
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
        ASSERT_TRUE(plvrendertest::IsJobFrame(decoded));
        EXPECT_NE(decoded.pjlHeader.find("@PJL SET JOBATTR=\"@JOAU=" + row.header + "\"\n"), std::string::npos)
            << decoded.pjlHeader;
        EXPECT_EQ(decoded.pjlHeader.find("Zo"), std::string::npos);
        EXPECT_EQ(decoded.pjlHeader.find("Jo\t"), std::string::npos);
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        EXPECT_EQ(rendering.pages.size(), 1u);
    }
}

// The stream header line for parameter 8205 below, at, between and above its range, and on a
// system that reports version 6.1; the trailer's PDL line carries the same clamped version.
TEST_F(XLJobStreamTest, StreamHeaderLine)
{
    struct Row
    {
        DWORD protocol;
        const char* os;
        const char* line;
        const char* pdl;
    } rows[] = {
        {0x1000000, "6.1.7601", ") HP-PCL XL;2;1;ZQQMV2-0.0.0,WINNT-6.1,QMV2DRV-6.9.0.4\n", "0.0.0"},
        {0x2000000, "6.1.7601", ") HP-PCL XL;2;1;ZQQMV2-0.0.0,WINNT-6.1,QMV2DRV-6.9.0.4\n", "0.0.0"},
        {0x2000102, "6.1.7601", ") HP-PCL XL;2;1;ZQQMV2-0.1.2,WINNT-6.1,QMV2DRV-6.9.0.4\n", "0.1.2"},
        {0x2010000, "10.0.19045", ") HP-PCL XL;2;1;ZQQMV2-1.0.0,WINNT-a.0,QMV2DRV-6.9.0.4\n", "1.0.0"},
        {0x3000000, "6.1.7601", ") HP-PCL XL;2;1;ZQQMV2-1.0.0,WINNT-6.1,QMV2DRV-6.9.0.4\n", "1.0.0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.line);
        PlvSetSetting("OsReportedVersion", row.os);
        CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        ASSERT_NE(pdev, nullptr);
        CSpoolJob job(m_sample.Printer(), "header-line.prn");
        ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Header line", job.Id()));
        // The job's captured parameters, with the protocol version in the place of one that
        // this job does not read.
        XLInitParamOverrides(pdev, true);
        ASSERT_EQ(pdev->overrides[11].id, 291);
        CaptureParam(pdev, 11, 8205, kXLTypeULong, row.protocol);
        ASSERT_TRUE(OEMStartPage(dc.Surface()));
        ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
        ASSERT_TRUE(OEMSendPage(dc.Surface()));
        ASSERT_TRUE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(job.Finish());
        EXPECT_TRUE(plvrendertest::IsJobFrame(decoded));
        EXPECT_EQ(decoded.streamHeader, row.line);
        const std::vector<std::string> lines = plvrendertest::JobInfoLines(decoded.trailer);
        EXPECT_TRUE(std::find(lines.begin(), lines.end(), std::string("PDLTYPE=PDL[PCLXL]:VERSION[") + row.pdl + "]") !=
                    lines.end());
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(job.Path());
        EXPECT_TRUE(rendering.ok) << rendering.output;
        EXPECT_EQ(rendering.pages.size(), 1u);
    }
    PlvClearSetting("OsReportedVersion");
}

// The comments that hold `text`.
size_t CountComments(const std::vector<std::string>& comments, const std::string& text)
{
    return static_cast<size_t>(std::count_if(comments.begin(), comments.end(), [&](const std::string& comment) {
        return comment.find(text) != std::string::npos;
    }));
}

// A two-sided job whose last sheet has a front alone: the printer is sent its empty back (a
// blank side, "ZQCC=00") only where the sheets must pair up, with pages in reverse and a paper
// type the device takes with each side; otherwise the back is left to the printer. Every side
// written carries its colour and face comments before its BeginPage.
TEST_F(XLJobStreamTest, EmptyBackOfTheLastTwoSidedSheet)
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
        // The job's media type 0 (in the place of a captured value these jobs do not read): the
        // paper type may be sent for every side.
        auto mediaType = [&](XLPDEV* pdev) {
            XLInitParamOverrides(pdev, true);
            if (row.anyMediaType) CaptureParam(pdev, 11, 266, kXLTypeUShort, 0);
        };
        const plvrendertest::CXLDecoded decoded =
            plvrendertest::DecodeJob(Print(std::string("sides-") + row.duplex + row.order + ".prn", row.pages, {}, mediaType));
        ASSERT_TRUE(plvrendertest::IsJobFrame(decoded)) << decoded.error;
        const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
        EXPECT_EQ(static_cast<size_t>(std::count(ops.begin(), ops.end(), BYTE{0x43})), row.sides);
        const std::vector<std::string> comments = plvrendertest::Comments(decoded);
        EXPECT_EQ(CountComments(comments, "skip backface of duplex"), row.skipped ? 1u : 0u);
        EXPECT_EQ(CountComments(comments, "ZQCC=00"), row.sides - static_cast<size_t>(row.pages));
        EXPECT_EQ(CountComments(comments, "ZQPC=01"), row.sides);
        EXPECT_EQ(CountComments(comments, "ZQDD=0"), row.sides);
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

// The media source of every BeginPage of a decoded job (-1 where it has none).
std::vector<int> PageSources(const plvrendertest::CXLDecoded& decoded)
{
    std::vector<int> sources;
    const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
    for (size_t i = 0; i < ops.size(); ++i) {
        if (ops[i] != 0x43) continue;
        int source = -1;
        for (const auto& [attr, value] : plvrendertest::AttributesBefore(decoded, i))
            if (attr == 0x26 && !value.numbers.empty()) source = static_cast<int>(value.numbers[0]);
        sources.push_back(source);
    }
    return sources;
}

// Inserted sheets: an empty side from the insert tray in front of each sheet the settings
// name, once each, between section commands where the device takes them; a two-sided sheet
// keeps its two pages together. Where the sheets are kept for the job's end (reverse order)
// the inserted sheet is kept in its place among them: in front of its sheet in the stack.
TEST_F(XLJobStreamTest, InsertedSheetsGoInFrontOfTheSheetsTheyName)
{
    struct Row
    {
        const char* name;
        const char* duplex;
        const char* order;
        int pages;
        WORD newSection;
        std::vector<WORD> numbers;
        std::vector<bool> blank; // each side written: an inserted one
        size_t sections;         // "ZQSN=00"
    } rows[] = {
        {"one-sided", "None", "Normal", 3, 1, {3, 2}, {false, true, false, true, false}, 4},
        {"one-sided, no section command", "None", "Normal", 3, 0, {2}, {false, true, false, false}, 0},
        {"two-sided", "DuplexLongEdge", "Normal", 4, 1, {2}, {false, false, true, false, false}, 2},
        {"beyond the job", "None", "Normal", 2, 1, {7}, {false, false}, 0},
        // Kept as sheet 1, the inserted sheet, sheets 2 and 3; written last first: 3, 2, the
        // inserted sheet, 1.
        {"one-sided, reverse order", "None", "Reverse", 3, 1, {2}, {false, false, true, false}, 2},
        {"one-sided, reverse order, two inserted", "None", "Reverse", 3, 0, {3, 2},
         {false, true, false, true, false}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Set("Duplex", row.duplex);
        Set("PageOrder", row.order);
        // Set once the session's snapshot is taken, on the job's first side: sheets from the
        // second on.
        auto insert = [&](XLPDEV* pdev) {
            XLJobSettings& s = pdev->docSettings;
            s.interposerInsert = 1;
            s.interposerInsertTray = 258;
            s.newSectionCommand = row.newSection;
            for (size_t i = 0; i < row.numbers.size(); ++i) s.interposerInsertSheets[i] = row.numbers[i];
        };
        const plvrendertest::CXLDecoded decoded =
            plvrendertest::DecodeJob(Print(std::string("insert-") + row.duplex + row.order + ".prn", row.pages, {}, {}, insert));
        ASSERT_TRUE(plvrendertest::IsJobFrame(decoded)) << decoded.error;
        const std::vector<std::string> comments = plvrendertest::Comments(decoded);
        EXPECT_EQ(CountComments(comments, "ZQSN=00"), row.sections);
        const std::vector<int> sources = PageSources(decoded);
        ASSERT_EQ(sources.size(), row.blank.size());
        ASSERT_FALSE(row.blank[0]);
        for (size_t i = 0; i < sources.size(); ++i) {
            // The tray's media code is not the one of the job's pages.
            EXPECT_EQ(sources[i] != sources[0], row.blank[i]) << "side " << i;
        }
        EXPECT_EQ(CountComments(comments, "ZQCC=00"),
                  static_cast<size_t>(std::count(row.blank.begin(), row.blank.end(), true)));
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, 20);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        EXPECT_EQ(rendering.pages.size(), row.blank.size());
    }
}

// The media source is chosen again for every sheet of one page a sheet: a separator sheet
// asked for from the second side on comes from its tray once, and the sides after it from the
// job's own source again.
TEST_F(XLJobStreamTest, EachSheetTakesTheSourceChosenForIt)
{
    auto separator = [](XLPDEV* pdev) {
        pdev->docSettings.separatorMode = 1;
        pdev->docSettings.separatorTray = 258;
    };
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(Print("sources.prn", 3, {}, {}, separator));
    ASSERT_TRUE(plvrendertest::IsJobFrame(decoded)) << decoded.error;
    const std::vector<int> sources = PageSources(decoded);
    ASSERT_EQ(sources.size(), 3u);
    EXPECT_NE(sources[1], sources[0]);
    EXPECT_EQ(sources[2], sources[0]);
}

// A page that needs a sheet of its own in a 4-up job: the sheet before it ends with "EndJob with
// left Nup", the page fills a sheet alone and is not counted among the job's pages, and the
// pages after it are laid out 4-up again.
TEST_F(XLJobStreamTest, APageOnASheetOfItsOwnInAnNupJob)
{
    Set("MultipleUp", "4Up");
    std::vector<WORD> pagesPerSheet;
    auto single = [&](XLPDEV* pdev, int page) {
        if (page > 0) pagesPerSheet.push_back(pdev->layoutSettings.pagesPerSheet);
        if (page == 1) pdev->singlePageLayout = 1;
    };
    const plvrendertest::CXLDecoded decoded =
        plvrendertest::DecodeJob(Print("single-page.prn", 4, {}, {}, {}, single));
    ASSERT_TRUE(plvrendertest::IsJobFrame(decoded)) << decoded.error;
    const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), BYTE{0x43}), 3);
    const std::vector<std::string> comments = plvrendertest::Comments(decoded);
    // One before the single page, one at the job's end for the last 4-up sheet.
    EXPECT_EQ(CountComments(comments, "EndJob with left Nup"), 2u);
    EXPECT_EQ(pagesPerSheet, (std::vector<WORD>{4, 4, 4}));
    const std::vector<std::string> lines = plvrendertest::JobInfoLines(decoded.trailer);
    EXPECT_NE(std::find(lines.begin(), lines.end(), "PHYSICALPAGES=3"), lines.end());
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, 20);
    EXPECT_TRUE(rendering.ok) << rendering.output;
    EXPECT_EQ(rendering.pages.size(), 3u);
}

// The binding edge is named as the sheet shows it, the edge of the sheet as it is fed: the
// choice in the preferences ("MarginShiftPosition"), the side of the printed sheet the page moves
// away from, the trailer's BINDMARGIN line and the one the job header of a PostScript job writes
// for the same settings agree, for portrait and landscape pages, on the front and on the back of
// a two-sided sheet in both directions (where the edge is mirrored across the axis the sheet
// turns about). A binding edge that a program sets through the settings interface is the same
// choice. 30 mm from the edge, the page moves by the width less the printable area's own margin
// (about 40 pixels at 40 dpi).
TEST_F(XLJobStreamTest, TheChosenBindingEdgeIsTheOneThePageAndBothHeadersShow)
{
    struct Edge
    {
        const char* position;
        const char* name;
        int dx, dy; // the way the page moves on the sheet as it is fed (y down)
    };
    static const Edge kEdges[] = {
        {"Portrait_Left", "LEFT", 1, 0},
        {"Portrait_Right", "RIGHT", -1, 0},
        {"Portrait_Top", "TOP", 0, 1},
        {"Portrait_Bottom", "BOTTOM", 0, -1},
    };
    struct Placed
    {
        long x = 0, y = 0;
    };
    auto mark = [](XLPDEV* pdev, int) {
        ASSERT_EQ(XLPutBox(pdev, 2000, 3000, 2600, 3600), 0);
        ASSERT_EQ(XLPutAttrId(pdev, 0x42), 0);
        ASSERT_EQ(XLPutByte(pdev, 0xA0), 0);
    };
    // Prints two marked pages and checks both lines; the marker's place on each side.
    auto print = [&](const std::string& name, const char* line) -> std::vector<Placed> {
        const plvrendertest::CXLDecoded decoded =
            plvrendertest::DecodeJob(Print("bind-" + name + ".prn", 2, {}, {}, {}, {}, mark));
        EXPECT_TRUE(plvrendertest::IsJobFrame(decoded)) << decoded.error;
        const std::vector<std::string> lines = plvrendertest::JobInfoLines(decoded.trailer);
        const std::string expected = std::string("BINDMARGIN=") + line;
        EXPECT_NE(std::find(lines.begin(), lines.end(), expected), lines.end()) << "the trailer";
        Zqpf::CPjlCommand_JOBINFOBLOCK block(&m_sample.Manager(), nullptr);
        std::string header;
        block.AppendBindMargin(header);
        EXPECT_NE(header.find("ZQJOBINFO " + expected + "\r\n"), std::string::npos) << "the header: " << header;
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, 40);
        EXPECT_TRUE(rendering.ok) << rendering.output;
        std::vector<Placed> placed;
        for (const plvrendertest::CRenderedPage& page : rendering.pages) {
            EXPECT_FALSE(page.blank);
            EXPECT_LT(page.width, page.height) << "the sheet as it is fed";
            placed.push_back({static_cast<long>(page.left), static_cast<long>(page.top)});
        }
        EXPECT_EQ(placed.size(), 2u);
        return placed;
    };
    auto moved = [](const Placed& from, const Placed& to, int dx, int dy) {
        const long x = to.x - from.x, y = to.y - from.y;
        if (dx != 0) EXPECT_TRUE(x * dx >= 30 && x * dx <= 48) << "moved " << x << " across";
        else EXPECT_LE(std::labs(x), 2) << "moved " << x << " across";
        if (dy != 0) EXPECT_TRUE(y * dy >= 30 && y * dy <= 48) << "moved " << y << " down";
        else EXPECT_LE(std::labs(y), 2) << "moved " << y << " down";
    };
    for (const char* orientation : {"Portrait", "Landscape"}) {
        for (const char* duplex : {"DuplexLongEdge", "DuplexShortEdge"}) {
            const std::string job = std::string(orientation) + "-" + duplex;
            SCOPED_TRACE(job);
            SetUp();
            Set("MultipleUp", "None");
            Set("Orientation", orientation);
            Set("Duplex", duplex);
            Set("BindingMarginFront", "300");
            Set("BindingMarginBack", "300");
            Set("MarginShiftPosition", "NoShift");
            const std::vector<Placed> plain = print(job, "OFF");
            ASSERT_EQ(plain.size(), 2u);
            const bool longEdge = std::strcmp(duplex, "DuplexLongEdge") == 0;
            for (const Edge& edge : kEdges) {
                SCOPED_TRACE(edge.position);
                Set("MarginShiftPosition", edge.position);
                const std::vector<Placed> bound = print(job + "-" + edge.position, edge.name);
                ASSERT_EQ(bound.size(), 2u);
                moved(plain[0], bound[0], edge.dx, edge.dy);
                // The back: the long edge turns the sheet about its vertical axis, the short edge
                // about its horizontal one.
                moved(plain[1], bound[1], longEdge ? -edge.dx : edge.dx, longEdge ? edge.dy : -edge.dy);
            }
        }
    }
    // A program sets the edge through the settings interface while the preferences name none:
    // the document's edge 3 (its left) of a portrait page, the device code 8 (the page's top) of
    // a landscape one, which lies along the sheet's left edge.
    struct ProgramSet
    {
        const char* orientation;
        WORD id;
        INT value;
    } sets[] = {{"Portrait", 325, 3}, {"Landscape", 267, 8}};
    for (const ProgramSet& set : sets) {
        SCOPED_TRACE(set.orientation);
        SetUp();
        Set("MultipleUp", "None");
        Set("Orientation", set.orientation);
        Set("Duplex", "None");
        Set("BindingMarginFront", "300");
        Set("MarginShiftPosition", "NoShift");
        const std::vector<Placed> plain = print(std::string("program-plain-") + set.orientation, "OFF");
        ASSERT_EQ(m_sample.Manager().SetDdmIntValue(nullptr, 0, set.id, set.value), S_OK);
        const std::vector<Placed> bound = print(std::string("program-") + set.orientation, "LEFT");
        ASSERT_EQ(plain.size(), 2u);
        ASSERT_EQ(bound.size(), 2u);
        moved(plain[0], bound[0], 1, 0);
        moved(plain[1], bound[1], 1, 0);
    }
}

// A poster with its frame (parameter 1285): every tile's sheet shows the edge of its printable
// area, drawn on the sheet and not enlarged with the page; without the frame the tiles of an
// empty page are blank.
TEST_F(XLJobStreamTest, EveryPosterTileShowsItsFrame)
{
    for (const DWORD frame : {0u, 1u}) {
        SCOPED_TRACE(frame);
        SetUp();
        Set("PageLayout", "Poster");
        Set("PosterMode", "2x2");
        auto framed = [frame](XLPDEV* pdev) {
            XLInitParamOverrides(pdev, true);
            CaptureParam(pdev, 11, 1285, kXLTypeFlag, frame);
        };
        const plvrendertest::CXLDecoded decoded =
            plvrendertest::DecodeJob(Print("poster-frame.prn", 1, {}, framed));
        ASSERT_TRUE(plvrendertest::IsJobFrame(decoded)) << decoded.error;
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, 40);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 4u);
        for (const plvrendertest::CRenderedPage& page : rendering.pages) {
            if (!frame) {
                EXPECT_TRUE(page.blank);
                continue;
            }
            // The frame runs round the printable area, 4.2 mm (7 pixels) in from each edge.
            ASSERT_FALSE(page.blank);
            EXPECT_NEAR(static_cast<double>(page.left), 7.0, 2.0);
            EXPECT_NEAR(static_cast<double>(page.top), 7.0, 2.0);
            EXPECT_NEAR(static_cast<double>(page.width - page.right), 7.0, 2.0);
            EXPECT_NEAR(static_cast<double>(page.height - page.bottom), 7.0, 2.0);
        }
    }
}

// The half turn and the shift of the cell placement as the interpreter shows them: a mark near
// the page's top-left corner lands as far from the sheet's bottom-right corner with the page
// turned a half within its printable box (whose margins are equal all round), and 20 mm to the
// right and 10 mm down with the printable box shifted.
TEST_F(XLJobStreamTest, TurnedAndShiftedPagesAsTheInterpreterShowsThem)
{
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    CSpoolJob job(m_sample.Printer(), "turned.prn");
    ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Turned", job.Id()));
    for (int page = 0; page < 3; ++page) {
        // The layout settings are the session's from the first page on.
        XLLayoutSettings& l = pdev->layoutSettings;
        if (page == 1) l.flipMode = 3;
        if (page == 2) {
            l.flipMode = 0;
            l.option459 = 1;
            l.value460 = 200;
            l.value461 = 100;
        }
        ASSERT_TRUE(OEMStartPage(dc.Surface()));
        ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
        ASSERT_EQ(XLPutBox(pdev, 300, 300, 900, 600), 0);
        ASSERT_EQ(XLPutAttrId(pdev, 0x42), 0);
        ASSERT_EQ(XLPutByte(pdev, 0xA0), 0);
        ASSERT_TRUE(OEMSendPage(dc.Surface()));
    }
    ASSERT_TRUE(OEMEndDoc(dc.Surface(), 0));
    dc.Disable();
    const std::string path = job.Path();
    (void)job.Finish();
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(path, 40);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 3u);
    const plvrendertest::CRenderedPage& plain = rendering.pages[0];
    const plvrendertest::CRenderedPage& turned = rendering.pages[1];
    const plvrendertest::CRenderedPage& shifted = rendering.pages[2];
    ASSERT_FALSE(plain.blank);
    ASSERT_FALSE(turned.blank);
    ASSERT_FALSE(shifted.blank);
    EXPECT_LT(plain.right, plain.width / 2);
    EXPECT_NEAR(static_cast<double>(turned.left), static_cast<double>(plain.width) - plain.right, 2.0);
    EXPECT_NEAR(static_cast<double>(turned.top), static_cast<double>(plain.height) - plain.bottom, 2.0);
    EXPECT_NEAR(static_cast<double>(shifted.left) - plain.left, 200 * 40 / 254.0, 1.5);
    EXPECT_NEAR(static_cast<double>(shifted.top) - plain.top, 100 * 40 / 254.0, 1.5);
}

// The spool cache of a document: its compression mode by parameter 330, its temporary file not
// yet made, and no half-made outputs when an argument is missing.
TEST(XLSpoolCacheTest, ModesAndMissingArguments)
{
    auto pdev = std::make_unique<XLPDEV>();
    for (const auto& [selector, mode] : {std::pair<DWORD, BYTE>{0, 1}, {2, 4}, {1, 7}, {330, 7}}) {
        XLSpoolCache* cache = nullptr;
        XLImageQueue* queue = nullptr;
        ASSERT_EQ(XLCreateSpoolCache(&cache, pdev.get(), &queue, selector, nullptr), 0);
        ASSERT_NE(cache, nullptr);
        ASSERT_NE(queue, nullptr);
        EXPECT_EQ(cache->compressionMode, mode) << selector;
        EXPECT_EQ(cache->file.file, INVALID_HANDLE_VALUE);
        EXPECT_EQ(cache->file.name[0], 0);
        XLFreeBuffer(cache);
        XLFreeBuffer(queue);
    }
    XLSpoolCache* cache = reinterpret_cast<XLSpoolCache*>(&cache);
    XLImageQueue* queue = reinterpret_cast<XLImageQueue*>(&queue);
    EXPECT_EQ(XLCreateSpoolCache(&cache, nullptr, &queue, 0, nullptr), -1);
    EXPECT_EQ(cache, nullptr);
    EXPECT_EQ(queue, nullptr);
    EXPECT_EQ(XLCreateSpoolCache(nullptr, pdev.get(), &queue, 0, nullptr), -1);
    EXPECT_EQ(XLCreateSpoolCache(&cache, pdev.get(), nullptr, 0, nullptr), -1);
    EXPECT_EQ(cache, nullptr);
}

// --- the job information --------------------------------------------------------------------

// A context of its own for the collector: the job settings as the snapshot leaves them.
struct CInfoContext
{
    CInfoContext()
    {
        pdev.docSettings.protocolVersion = 0x2010000;
        pdev.docSettings.copies = 1;
        pdev.docSettings.duplexMode = 1;
        pdev.docSettings.jobInfoTrailer = 1;
        pdev.layoutSettings.pagesPerSheet = 1;
        pdev.outputPaper.width = 0;
        EXPECT_EQ(XLJobInfoCreateFor(&pdev), 0);
    }
    ~CInfoContext() { XLJobInfoFree(pdev.jobInfo); }
    // All lines, as the trailer writes them in its pieces; each piece must end at a line end.
    std::vector<std::string> Lines(std::vector<std::string>* pieces = nullptr)
    {
        std::vector<std::string> lines;
        char buffer[kXLJobInfoPieceSize];
        BOOL more = FALSE;
        do {
            const DWORD n = XLJobInfoFormatComment(pdev.jobInfo, buffer, sizeof buffer, &more);
            EXPECT_LE(n, kXLJobInfoPieceSize);
            const std::string piece(buffer, n);
            if (pieces) pieces->push_back(piece);
            EXPECT_TRUE(piece.empty() || piece.back() == '\n') << piece;
            for (size_t at = 0; at < piece.size();) {
                const size_t end = piece.find('\n', at);
                EXPECT_EQ(piece.compare(at, 23, kXLJobInfoPrefix), 0);
                lines.push_back(piece.substr(at + 23, end - at - 23));
                at = end + 1;
            }
        } while (more);
        return lines;
    }
    void AddPage(BYTE colorKind, LONG source = 1)
    {
        ASSERT_EQ(XLJobInfoAddPageEntry(&pdev, 0, source, colorKind), 0);
    }
    XLPDEV pdev{};
};

bool HasLine(const std::vector<std::string>& lines, const std::string& line)
{
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// A job without pages: VERSION to PASSTHROUGH and END, no page counts and no page lines.
TEST(XLJobInfoLinesTest, JobWithoutPages)
{
    CInfoContext c;
    XLJobInfoCollect(&c.pdev);
    const std::vector<std::string> expected = {
        "VERSION=1.5.0",         "BEGIN",          "PDLTYPE=PDL[PCLXL]:VERSION[1.0.0]",
        "JOBTYPE=PRINT",         "STOREDJOBTYPE=IMMEDIATE",
        "JOBCOPIES=1",           "PAGECOPIES=1",   "DUPLEXTYPE=SIMPLEX",
        "COLORMODE=COLOR",       "NUP=1",          "POSTER=1",
        "BOOKLETTYPE=TYPE[NOBOOKLET]", "PAGEORDER=1TON", "STAPLE=OFF",
        "PUNCH=OFF",             "SLIPSHEET=NOSLIPSHEET", "TONERSAVE=OFF",
        "LOGICALPAGES=0",        "ESTIMATEDSHEETS=0", "PASSTHROUGH=OFF",
        "END"};
    EXPECT_EQ(c.Lines(), expected);
}

// EMPTY pages have their page lines but are not counted as physical pages; every line of 1601
// pages is there in order, across the table's two blocks, in pieces that end at line ends.
TEST(XLJobInfoLinesTest, PagesAndPieces)
{
    CInfoContext c;
    c.AddPage(1);
    c.AddPage(0);
    c.AddPage(1, 2);
    XLJobInfoCollect(&c.pdev);
    std::vector<std::string> lines = c.Lines();
    EXPECT_TRUE(HasLine(lines, "PHYSICALPAGES=2"));
    std::vector<std::string> pages;
    for (const std::string& line : lines)
        if (line.rfind("PAGEINFO=", 0) == 0) pages.push_back(line);
    EXPECT_EQ(pages, (std::vector<std::string>{"PAGEINFO=SIZE[0.0X0.0]:MODE[MONOCHROME]:INTRAY[1]:DUPLEX[SIMPLEX]",
                                               "PAGEINFO=SIZE[0.0X0.0]:MODE[EMPTY]:INTRAY[1]:DUPLEX[SIMPLEX]",
                                               "PAGEINFO=SIZE[0.0X0.0]:MODE[MONOCHROME]:INTRAY[3]:DUPLEX[SIMPLEX]"}));
    EXPECT_EQ(lines[lines.size() - 2], "PAGEINFOEND");

    // A job whose colour is decided page by page: a side on which colour was seen is a colour
    // page; one the detection found gray stays monochrome.
    CInfoContext automatic;
    automatic.AddPage(1);
    automatic.pdev.pageColorDecided = 2;
    automatic.pdev.pageColorMode = 1;
    XLJobInfoSetPageColor(&automatic.pdev);
    automatic.AddPage(1);
    automatic.pdev.pageColorMode = 0;
    XLJobInfoSetPageColor(&automatic.pdev);
    XLJobInfoCollect(&automatic.pdev);
    lines = automatic.Lines();
    EXPECT_TRUE(HasLine(lines, "PAGEINFO=SIZE[0.0X0.0]:MODE[MONOCHROME]:INTRAY[1]:DUPLEX[SIMPLEX]"));
    EXPECT_TRUE(HasLine(lines, "PAGEINFO=SIZE[0.0X0.0]:MODE[COLOR]:COLORS[0]:INTRAY[1]:DUPLEX[SIMPLEX]"));

    CInfoContext many;
    for (LONG n = 1; n <= 1601; ++n) many.AddPage(1, n % 2 ? 1 : 4);
    ASSERT_EQ(many.pdev.jobInfo->pages.blocksInUse, 2u);
    XLJobInfoCollect(&many.pdev);
    std::vector<std::string> pieces;
    lines = many.Lines(&pieces);
    EXPECT_GT(pieces.size(), 100u);
    size_t page = 0;
    for (const std::string& line : lines)
        if (line.rfind("PAGEINFO=", 0) == 0) {
            ++page;
            EXPECT_EQ(line, std::string("PAGEINFO=SIZE[0.0X0.0]:MODE[MONOCHROME]:INTRAY[") + (page % 2 ? "1" : "5") +
                                "]:DUPLEX[SIMPLEX]")
                << page;
        }
    EXPECT_EQ(page, 1601u);
    EXPECT_TRUE(HasLine(lines, "PHYSICALPAGES=1601"));
    for (const std::string& piece : pieces) EXPECT_LE(piece.size(), kXLJobInfoPieceSize);
}

// The copies, sheets and colour rules over the job's settings, and the extended lines with the
// extension switched on and off.
TEST(XLJobInfoLinesTest, ValueRules)
{
    struct Row
    {
        const char* name;
        void (*set)(XLPDEV&);
        std::vector<std::string> present;
        std::vector<std::string> absent;
    } rows[] = {
        {"uncollated copies", [](XLPDEV& p) { p.docSettings.copies = 3; }, {"JOBCOPIES=1", "PAGECOPIES=3"}, {}},
        {"collated copies", [](XLPDEV& p) { p.docSettings.copies = 3, p.docSettings.collate = 1; },
         {"JOBCOPIES=3", "PAGECOPIES=1"}, {}},
        {"sample print", [](XLPDEV& p) { p.docSettings.copies = 2, p.docSettings.jobKind = 2; },
         {"JOBCOPIES=2", "PAGECOPIES=1", "STOREDJOBTYPE=PROOF"}, {}},
        {"driver copies", [](XLPDEV& p) { p.docSettings.copies = 4, p.docSettings.driverCollate = 1; },
         {"JOBCOPIES=1", "PAGECOPIES=1"}, {}},
        {"booklet of 10 sides, 2 copies",
         [](XLPDEV& p) { p.docSettings.booklet = 1, p.docSettings.copies = 2, p.sheetsWritten = 10; },
         {"ESTIMATEDSHEETS=6", "DUPLEXTYPE=TUMBLE", "BOOKLETTYPE=TYPE[NONEDIVIDE]"}, {}},
        {"poster 3 x 3",
         [](XLPDEV& p) { p.docSettings.poster = 1, p.docSettings.posterColumns = p.docSettings.posterRows = 3,
                         p.sheetsWritten = 1; },
         {"POSTER=9", "ESTIMATEDSHEETS=9"}, {}},
        {"two-sided sheets", [](XLPDEV& p) { p.docSettings.duplexMode = 2, p.layoutSettings.duplexDirection = 2,
                                             p.sheetsWritten = 3, p.docSettings.copies = 2; },
         {"ESTIMATEDSHEETS=4", "DUPLEXTYPE=DUPLEX"}, {}},
        {"form registration", [](XLPDEV& p) { p.docSettings.formJob = 1, p.sheetsWritten = 2; },
         {"JOBTYPE=FORMREGISTRATION", "ESTIMATEDSHEETS=0"}, {"STAPLE=OFF", "PUNCH=OFF"}},
        {"gray", [](XLPDEV& p) { p.docSettings.colorMode = 1; }, {"COLORMODE=GRAYSCALE"}, {}},
        {"colour", [](XLPDEV& p) { p.docSettings.colorMode = 2; }, {"COLORMODE=COLOR"}, {}},
        {"automatic two-colour", [](XLPDEV& p) { p.docSettings.dualColor = 3; }, {"COLORMODE=BICOLOR"}, {}},
        {"reverse order, toner save, empty slip sheets",
         [](XLPDEV& p) { p.docSettings.reverseOrder = 1, p.docSettings.option1320 = 1, p.docSettings.option1313 = 1; },
         {"PAGEORDER=NTO1", "TONERSAVE=ON", "SLIPSHEET=EMPTY"}, {}},
        {"extension off",
         [](XLPDEV& p) { p.docSettings.stapleCode = 0x103, p.layoutSettings.offsetMode = 3; },
         {}, {"STAPLEEX=TOPLEFT", "BINDMARGIN=BOTTOM", "ORIENTATION=UNKNOWN", "CUD=OFF"}},
        {"extension on",
         [](XLPDEV& p) {
             auto& s = p.docSettings;
             s.jobInfoExtension = 1, s.stapleCode = 0x103, s.punchInMenu = 1, s.option445 = 2, s.punchCode = 0x404;
             s.sessionFaceCode = 3, s.mixSizeCode = 2, s.emphasisMode = 1, s.biFoldStaple = 1;
             p.layoutSettings.offsetMode = 3, p.layoutSettings.pagesPerSheet = 4, p.layoutSettings.nupOrder = 4;
         },
         {"STAPLEEX=TOPLEFT", "SADDLESTAPLE=ON", "PUNCH=ON", "PUNCHEX=HOLES[THREE]:LOCATION[RIGHT]",
          "ORIENTATION=LANDSCAPE", "MIXEDSIZETYPE=TYPE1", "BINDMARGIN=BOTTOM", "CUD=ON", "NUPEX=DOWNTHENRIGHT"},
         {}},
        {"binding margin at the top, unknown punch place",
         [](XLPDEV& p) {
             auto& s = p.docSettings;
             s.jobInfoExtension = 1, s.punchInMenu = 1, s.option445 = 3, s.punchCode = 0x999, s.stapleCode = 0x777;
             p.layoutSettings.offsetMode = 4;
         },
         {"BINDMARGIN=TOP", "PUNCHEX=HOLES[COIL]"}, {"STAPLEEX=UNKNOWN"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CInfoContext c;
        row.set(c.pdev);
        XLJobInfoCollect(&c.pdev);
        const std::vector<std::string> lines = c.Lines();
        for (const std::string& line : row.present) EXPECT_TRUE(HasLine(lines, line)) << line;
        for (const std::string& line : row.absent) EXPECT_FALSE(HasLine(lines, line)) << line;
        EXPECT_FALSE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
            return l.rfind("STAPLEEX=", 0) == 0 && l != "STAPLEEX=TOPLEFT";
        }));
    }
}

// The booklet sheet count of the header: 0 unless the device finishes the booklet, and 0 for a
// booklet without stored pages (whose count would otherwise wrap to -32768).
TEST(XLJobHeaderTest, BookletSheetCount)
{
    XLDocSettings s{};
    EXPECT_EQ(XLBookletSheetCount(s, 8), 0);
    s.deviceBookletFinishing = 1;
    EXPECT_EQ(XLBookletSheetCount(s, 8), 4);  // n = 7: (11 / 4) * 2
    EXPECT_EQ(XLBookletSheetCount(s, 9), 6);  // n = 8: (12 / 4) * 2
    EXPECT_EQ(XLBookletSheetCount(s, 0), 0);
    EXPECT_EQ(XLBookletSheetCount(s, 1), 2); // n = 0: (4 / 4) * 2
    s.bookletCover = 1;
    EXPECT_EQ(XLBookletSheetCount(s, 8), 5);  // n = 7: (13 / 4) * 2 - 1
}

// The ANSI copy and its codes.
TEST(XLJobHeaderTest, WideToAnsiCopy)
{
    char buffer[8];
    EXPECT_EQ(XLWideToAnsiCopy(u"EndJob", buffer, sizeof buffer), 6);
    EXPECT_STREQ(buffer, "EndJob");
    EXPECT_EQ(XLWideToAnsiCopy(u"Too long a text", buffer, sizeof buffer), -310);
    EXPECT_EQ(XLWideToAnsiCopy(nullptr, buffer, sizeof buffer), -340);
    char uel[10];
    EXPECT_EQ(XLFormatUEL(uel), 9);
    EXPECT_EQ(std::string(uel, 9), "\x1B%-12345X");
}

// --- the snapshot ---------------------------------------------------------------------------

// The snapshot over the sample's settings model and the parameter engine: the options set through
// the model; captured values only where an application asks for what no option of the model
// holds (the colour request 3, a poster of 5 tiles, a zoom of 24, 3 or 10 where no option is).
TEST_F(XLJobStreamTest, SettingsSnapshot)
{
    struct Param
    {
        WORD id, type;
        DWORD value;
    };
    struct Row
    {
        const char* name;
        Options options;
        std::vector<Param> params;
        int jobResult, layoutResult;
        void (*check)(const XLJobSettings&, const XLLayoutSettings&);
    } rows[] = {
        {"270 = 3 without tolerance", {{"GrayTolerance", "Off"}}, {{270, kXLTypeUShort, 3}}, 0, 0,
         [](const XLJobSettings& s, const XLLayoutSettings&) {
             EXPECT_EQ(s.colorMode, 2);
             EXPECT_EQ(s.grayTolerance, 0);
         }},
        {"270 = 3 with tolerance", {{"GrayTolerance", "On"}}, {{270, kXLTypeUShort, 3}}, 0, 0,
         [](const XLJobSettings& s, const XLLayoutSettings&) {
             EXPECT_EQ(s.colorMode, 0);
             EXPECT_EQ(s.grayTolerance, 1);
         }},
        {"270 = 10 fails", {}, {{270, kXLTypeUShort, 10}}, -1, 0, nullptr},
        {"duplex 3", {{"Duplex", "DuplexShortEdge"}}, {}, 0, 0,
         [](const XLJobSettings& s, const XLLayoutSettings& l) {
             EXPECT_EQ(s.duplexMode, 2);
             EXPECT_EQ(l.duplexDirection, 1);
         }},
        {"3 pages a sheet fail", {}, {{295, kXLTypeUShort, 3}}, -1, -1, nullptr},
        {"9 pages a sheet", {{"MultipleUp", "9Up"}}, {}, 0, 0,
         [](const XLJobSettings& s, const XLLayoutSettings& l) {
             EXPECT_EQ(s.pagesPerSheet, 9);
             EXPECT_EQ(l.nupColumns, 3);
             EXPECT_EQ(l.nupRows, 3);
             EXPECT_EQ(l.nupRotated, 0);
             EXPECT_EQ(s.perSheetSource, 0);
         }},
        {"poster 3 x 3", {{"PageLayout", "Poster"}, {"PosterMode", "3x3"}, {"MultipleUp", "4Up"}}, {}, 0, 0,
         [](const XLJobSettings& s, const XLLayoutSettings& l) {
             EXPECT_EQ(s.poster, 1);
             EXPECT_EQ(l.pagesPerSheet, 1);
             EXPECT_EQ(l.posterColumns, 3);
             EXPECT_EQ(l.posterRows, 3);
         }},
        {"poster of 5 tiles fails", {{"PageLayout", "Poster"}}, {{296, kXLTypeUShort, 0x505}}, -1, 0, nullptr},
        {"zoom 24 fails", {{"ApplicationZoom", "On"}}, {{263, kXLTypeUShort, 24}}, 0, -1, nullptr},
        {"zoom 25", {{"ApplicationZoom", "On"}, {"SpecifyZoomValue", "25"}}, {}, 0, 0,
         [](const XLJobSettings&, const XLLayoutSettings& l) {
             EXPECT_EQ(l.zoomOn, 1);
             EXPECT_EQ(l.zoomPercent, 25);
         }},
        {"zoom 400", {{"ApplicationZoom", "On"}, {"SpecifyZoomValue", "400"}}, {}, 0, 0,
         [](const XLJobSettings&, const XLLayoutSettings& l) { EXPECT_EQ(l.zoomPercent, 400); }},
        {"zoom off keeps the page's own size", {{"ApplicationZoom", "Off"}, {"SpecifyZoomValue", "400"}}, {}, 0, 0,
         [](const XLJobSettings&, const XLLayoutSettings& l) {
             EXPECT_EQ(l.zoomOn, 0);
             EXPECT_EQ(l.zoomPercent, 100);
         }},
        {"zoom dropped with pages a sheet", {{"ApplicationZoom", "On"}, {"SpecifyZoomValue", "400"}, {"MultipleUp", "2Up"}}, {}, 0, 0,
         [](const XLJobSettings&, const XLLayoutSettings& l) {
             EXPECT_EQ(l.zoomOn, 0);
             EXPECT_EQ(l.zoomPercent, 100);
         }},
        {"binding margin codes", {{"BindingMarginEdge", "6"}}, {}, 0, 0,
         [](const XLJobSettings&, const XLLayoutSettings& l) { EXPECT_EQ(l.offsetMode, 3); }},
        {"two-colour green", {{"DualColorPrint", "On"}, {"OutputColor", "DualColorGreen"}}, {}, 0, 0,
         [](const XLJobSettings& s, const XLLayoutSettings&) {
             EXPECT_EQ(s.dualColor, 3u);
             EXPECT_EQ(s.dualColorPrint, 1u);
         }},
        {"emphasis, transparency, page order",
         {{"UniversalEmphasisPrint", "ShadeRedTextDark"}, {"TransparentProcessMethod", "Type3"},
          {"PageOrder", "Reverse"}},
         {},
         0,
         0,
         [](const XLJobSettings& s, const XLLayoutSettings&) {
             EXPECT_EQ(s.emphasisMode, 2u);
             EXPECT_EQ(s.transparentMethod, 2);
             EXPECT_EQ(s.reverseOrder, 1);
             EXPECT_EQ(s.replayAtJobEnd, 1u);
         }},
        {"form registration", {{"JobType", "Form"}}, {}, 0, 0,
         [](const XLJobSettings& s, const XLLayoutSettings&) {
             EXPECT_EQ(s.formJob, 1);
             EXPECT_EQ(s.option5149, 0);
             EXPECT_EQ(s.replayAtJobEnd, 1u);
         }},
        {"secure print", {{"JobType", "SecurePrint"}}, {}, 0, 0,
         [](const XLJobSettings& s, const XLLayoutSettings&) { EXPECT_EQ(s.jobKind, 1); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (const auto& [feature, option] : row.options) Set(feature, option);
        CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        ASSERT_NE(pdev, nullptr);
        for (size_t i = 0; i < row.params.size(); ++i)
            CaptureParam(pdev, i, row.params[i].id, row.params[i].type, row.params[i].value);
        XLJobSettings settings{};
        EXPECT_EQ(XLReadJobSettings(&settings, pdev, 0x2000000, pdev->pluginPdev, nullptr), row.jobResult);
        XLLayoutSettings layout{};
        if (row.jobResult == 0) {
            EXPECT_EQ(XLReadLayoutSettings(&layout, pdev, &settings, pdev->pluginPdev, nullptr), row.layoutResult);
        }
        if (row.check) row.check(settings, layout);
    }
}

// The staple and punch codes of the extended job information, row by row, over the sample's
// settings model. The finishing edges come from the staple and punch settings: one staple at
// "P_TL_L_TL" is the edge 0x0306; with mixed paper sizes on, one staple is 0x0606 and two or
// four staples 0x0707, and punching 0x0606. Every row has the extension on. An edge that no
// setting gives (0x0606 without stapling) is taken as the application's captured value.
TEST_F(XLJobStreamTest, StapleAndPunchCodes)
{
    const Options mixed = {{"EnableMixSizePrint", "True"}, {"PunchHoleInMenu", "2Hole"}};
    const Options single = {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"},
                            {"PunchHoleInMenu", "2Hole"}, {"2Staple", "P_T_L_R"}};
    struct Row
    {
        const char* name;
        const Options* base;  // mixed sizes on, or one staple at the top left
        Options options;
        WORD stapleEdge, punchEdge;
        WORD stapleCode, punchCode;
        LONG mixSizeCode;
    } rows[] = {
        {"0306 portrait", &single, {{"Orientation", "Portrait"}}, 0x0306, 0x0101, 0x0103, 0x0101, 1},
        {"0306 portrait, 2 up", &single, {{"Orientation", "Portrait"}, {"MultipleUp", "2Up"}}, 0x0306, 0x0101, 0x0203, 0x0101, 1},
        {"0306 landscape", &single, {{"Orientation", "Landscape"}}, 0x0306, 0x0101, 0x0203, 0x0101, 1},
        {"0306 landscape, 8 up", &single, {{"Orientation", "Landscape"}, {"MultipleUp", "8Up"}}, 0x0306, 0x0101, 0x0103, 0x0101, 1},
        {"0306 portrait, 4 up keeps", &single, {{"Orientation", "Portrait"}, {"MultipleUp", "4Up"}}, 0x0306, 0x0101, 0x0103, 0x0101, 1},
        {"another edge", &single, {{"1Staple", "P_TL_L_TR"}, {"2Staple", "P_B_L_L"}}, 0x0103, 0x0202, 0x0103, 0x0202, 1},
        {"second, pattern 1, small, staple 1", &mixed,
         {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"BindPosition", "Pattern1"},
          {"MixPageSize_RM", "A4"}, {"StapleInMenu", "Staple1"}},
         0x0606, 0x0606, 0x0104, 0x0101, 3},
        {"second, pattern 1, small, staple 2", &mixed,
         {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"BindPosition", "Pattern1"},
          {"MixPageSize_RM", "A4"}, {"StapleInMenu", "Staple2"}},
         0x0707, 0x0606, 0x0101, 0x0101, 3},
        {"second, pattern 1, large, staple 1", &mixed,
         {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"BindPosition", "Pattern1"},
          {"MixPageSize_RM", "A3"}, {"StapleInMenu", "Staple1"}},
         0x0606, 0x0606, 0x0103, 0x0303, 3},
        {"second, pattern 1, large, staple 2", &mixed,
         {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"BindPosition", "Pattern1"},
          {"MixPageSize_RM", "Tabloid"}, {"StapleInMenu", "Staple2"}},
         0x0707, 0x0606, 0x0303, 0x0303, 3},
        {"second, pattern 2, small, staple 1", &mixed,
         {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"BindPosition", "Pattern2"},
          {"MixPageSize_RM", "Letter"}, {"StapleInMenu", "Staple1"}},
         0x0606, 0x0606, 0x0103, 0x0101, 3},
        {"second, pattern 2, small, staple 4", &mixed,
         {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"BindPosition", "Pattern2"},
          {"MixPageSize_RM", "A4"}, {"StapleInMenu", "Staple4"}},
         0x0707, 0x0606, 0x0101, 0x0101, 3},
        {"second, pattern 2, large, staple 1", &mixed,
         {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"BindPosition", "Pattern2"},
          {"MixPageSize_RM", "B4"}, {"StapleInMenu", "Staple1"}},
         0x0606, 0x0606, 0x0203, 0x0303, 3},
        {"second, pattern 2, large, staple 2", &mixed,
         {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "On"}, {"BindPosition", "Pattern2"},
          {"MixPageSize_RM", "A3"}, {"StapleInMenu", "Staple2"}},
         0x0707, 0x0606, 0x0303, 0x0303, 3},
        {"first pattern, staple 1, portrait", &mixed,
         {{"pfsst_MixSizeSettingPattern", "First"}, {"Orientation", "Portrait"}, {"StapleInMenu", "Staple1"}},
         0x0606, 0x0606, 0x0103, 0x0101, 2},
        {"second without fitting, staple 1, landscape", &mixed,
         {{"pfsst_MixSizeSettingPattern", "Second"}, {"FitToOrientation", "Off"}, {"Orientation", "Landscape"},
          {"StapleInMenu", "Staple1"}},
         0x0606, 0x0606, 0x0203, 0x0202, 2},
        {"first pattern, staple 2, large", &mixed,
         {{"MixPageSize_RM", "B4"}, {"Orientation", "Landscape"}, {"StapleInMenu", "Staple2"}},
         0x0707, 0x0606, 0x0303, 0x0303, 2},
        {"first pattern, staple 2, portrait", &mixed,
         {{"MixPageSize_RM", "A4"}, {"Orientation", "Portrait"}, {"StapleInMenu", "Staple2"}},
         0x0707, 0x0606, 0x0101, 0x0101, 2},
        {"first pattern, staple 2, landscape", &mixed,
         {{"MixPageSize_RM", "Letter"}, {"Orientation", "Landscape"}, {"StapleInMenu", "Staple2"}},
         0x0707, 0x0606, 0x0202, 0x0202, 2},
        {"first pattern, staple 4, large", &mixed,
         {{"MixPageSize_RM", "A3"}, {"Orientation", "Portrait"}, {"StapleInMenu", "Staple4"}},
         0x0707, 0x0606, 0x0B0B, 0x0303, 2},
        {"first pattern, staple 4, portrait", &mixed,
         {{"MixPageSize_RM", "A4"}, {"Orientation", "Portrait"}, {"StapleInMenu", "Staple4"}},
         0x0707, 0x0606, 0x0909, 0x0101, 2},
        {"first pattern, staple 4, landscape", &mixed,
         {{"MixPageSize_RM", "Letter"}, {"Orientation", "Landscape"}, {"StapleInMenu", "Staple4"}},
         0x0707, 0x0606, 0x0A0A, 0x0202, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Set("pfsst_PJLJobInfoCommentExtention", "On");
        for (const auto& [feature, option] : *row.base) Set(feature, option);
        for (const auto& [feature, option] : row.options) Set(feature, option);
        CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        ASSERT_NE(pdev, nullptr);
        XLJobSettings settings{};
        ASSERT_EQ(XLReadJobSettings(&settings, pdev, 0x2000000, pdev->pluginPdev, nullptr), 0);
        EXPECT_EQ(settings.jobInfoExtension, 1);
        EXPECT_EQ(settings.stapleEdge, row.stapleEdge) << std::hex << settings.stapleEdge;
        EXPECT_EQ(settings.punchEdge, row.punchEdge) << std::hex << settings.punchEdge;
        EXPECT_EQ(settings.stapleCode, row.stapleCode) << std::hex << settings.stapleCode;
        EXPECT_EQ(settings.punchCode, row.punchCode) << std::hex << settings.punchCode;
        EXPECT_EQ(settings.mixSizeCode, row.mixSizeCode);
    }
    {
        // A mixed-size edge without stapling is the edge itself; a punch edge other than 0x0606
        // is kept.
        SCOPED_TRACE("first pattern, no staple");
        SetUp();
        Set("pfsst_PJLJobInfoCommentExtention", "On");
        Set("StapleInMenu", "Off");
        CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        ASSERT_NE(pdev, nullptr);
        CaptureParam(pdev, 0, 326, kXLTypeUShort, 0x0606);
        CaptureParam(pdev, 1, 344, kXLTypeUShort, 0x0404);
        XLJobSettings settings{};
        ASSERT_EQ(XLReadJobSettings(&settings, pdev, 0x2000000, pdev->pluginPdev, nullptr), 0);
        EXPECT_EQ(settings.stapleCode, 0x0606);
        EXPECT_EQ(settings.punchCode, 0x0404);
        EXPECT_EQ(settings.mixSizeCode, 1);
    }
    // Without the extension none of them is read.
    SetUp();
    Set("pfsst_PJLJobInfoCommentExtention", "Off");
    for (const auto& [feature, option] : single) Set(feature, option);
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    XLJobSettings settings{};
    ASSERT_EQ(XLReadJobSettings(&settings, pdev, 0x2000000, pdev->pluginPdev, nullptr), 0);
    EXPECT_EQ(settings.stapleEdge, 0x0306);
    EXPECT_EQ(settings.stapleCode, 0);
    EXPECT_EQ(settings.mixSizeCode, 0);
}

// The booklet creep of the layout read over the sample's creep settings: the size of the
// paper's thickness ("CreepPaperThickness": parameter 480, 0 plain, 1 thick, 2 a size of the
// user's own) and the margin with the automatic centre margin. A size or a margin the application asks for outside
// its setting's range (a captured value) is held: a size is clamped to the range of its
// thickness (another thickness takes no size, held to the plain paper's range), a margin outside
// its range fails the read. On a model without the ranges nothing is held.
TEST_F(XLJobStreamTest, BookletCreepRanges)
{
    struct Captured
    {
        WORD id, type;
        DWORD value;
    };
    struct Row
    {
        const char* name;
        bool ranges;       // the sample, or a model whose creep sizes have no range
        Options options;   // set through the model
        std::vector<Captured> captured;
        int result;
        WORD creepSize, creepMargin;
    } rows[] = {
        {"plain paper", true, {{"NormalPaperCreepSize", "15"}, {"CreepMarginSize", "30"}}, {}, 0, 15, 30},
        {"thick paper", true, {{"CreepPaperThickness", "Thick"}, {"ThickPaperCreepSize", "30"}}, {}, 0, 30, 10},
        {"a size of the user's own", true, {{"CreepPaperThickness", "Custom"}, {"CreepSize", "12"}}, {}, 0, 12, 10},
        {"a margin at the top of its range", true, {{"CreepMarginSize", "100"}}, {}, 0, 2, 100},
        {"plain paper above its range", true, {}, {{4370, kXLTypeUShort, 25}}, 0, 20, 10},
        {"thick paper above its range", true, {{"CreepPaperThickness", "Thick"}}, {{4371, kXLTypeUShort, 40}}, 0, 30, 10},
        {"the user's size above its range", true, {{"CreepPaperThickness", "Custom"}}, {{481, kXLTypeUShort, 31}}, 0, 30, 10},
        {"another thickness: no size, held to the plain range", true, {}, {{480, kXLTypeByte, 3}}, 0, 1, 10},
        {"a margin below its range", true, {}, {{482, kXLTypeUShort, 0}}, -1, 2, 0},
        {"a margin above its range", true, {}, {{482, kXLTypeUShort, 101}}, -1, 2, 101},
        {"no ranges: nothing held", false, {}, {{4370, kXLTypeUShort, 25}, {482, kXLTypeUShort, 160}}, 0, 25, 160},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.ranges) {
            SetUp();
        } else {
            // The sample's booklet features read in place of their include, without the ranges of
            // the creep sizes and the margin.
            ASSERT_TRUE(m_sample.Build());
            std::string dxd = PlvMapPath(Zqpf::GetDependentFileByExt(m_sample.Printer(), u".dxd"));
            const std::string folder = dxd.substr(0, dxd.find_last_of('/') + 1);
            bool ok = false;
            std::string fold = plvtest::ReadHostFile(folder + "AURFOLD.dxh", &ok);
            ASSERT_TRUE(ok);
            const size_t from = fold.find("*Feature: NormalPaperCreepSize");
            const size_t to = fold.find("*Feature: BookletFinishing");
            ASSERT_NE(from, std::string::npos);
            ASSERT_NE(to, std::string::npos);
            std::string creep = fold.substr(from, to - from);
            for (const char* key : {"*MinValue:", "*MaxValue:"})
                for (size_t at; (at = creep.find(key)) != std::string::npos;)
                    creep.replace(at, creep.find('\n', at) + 1 - at, "");
            fold.replace(from, to - from, creep);
            ASSERT_TRUE(m_sample.Build({{"*Include: \"AURFOLD.dxh\"", fold}}));
        }
        Set("PageLayout", "Booklet");
        Set("BookletCreep", "On");
        Set("CenterMargin", "Auto");
        for (const auto& [feature, option] : row.options) Set(feature, option);
        CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        ASSERT_NE(pdev, nullptr);
        for (size_t i = 0; i < row.captured.size(); ++i)
            CaptureParam(pdev, i, row.captured[i].id, row.captured[i].type, row.captured[i].value);
        XLJobSettings settings{};
        ASSERT_EQ(XLReadJobSettings(&settings, pdev, 0x2000000, pdev->pluginPdev, nullptr), 0);
        ASSERT_EQ(settings.booklet, 1u);
        XLLayoutSettings layout{};
        EXPECT_EQ(XLReadLayoutSettings(&layout, pdev, &settings, pdev->pluginPdev, nullptr), row.result);
        EXPECT_EQ(layout.creepOn, 1);
        EXPECT_EQ(layout.creepSize, row.creepSize);
        EXPECT_EQ(layout.creepMargin, row.creepMargin);
    }
    // Creep off by default: no size and no margin.
    SetUp();
    Set("PageLayout", "Booklet");
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    XLJobSettings settings{};
    ASSERT_EQ(XLReadJobSettings(&settings, pdev, 0x2000000, pdev->pluginPdev, nullptr), 0);
    XLLayoutSettings layout{};
    EXPECT_EQ(XLReadLayoutSettings(&layout, pdev, &settings, pdev->pluginPdev, nullptr), 0);
    EXPECT_EQ(layout.creepOn, 0);
    EXPECT_EQ(layout.creepSize, 0);
    EXPECT_EQ(layout.creepMargin, 0);
}

// The face code of a sheet: a booklet's by its binding and the cells' orientation (only at the
// session's start, with the N-up flag), one page a sheet by the sheet's orientation, an N-up
// sheet by its cells' orientation and only with the flag (else the code stays); 9 stands for a
// code left as it was.
TEST(XLFaceCodeTest, ByLayout)
{
    struct Row
    {
        const char* name;
        bool booklet;
        WORD pagesPerSheet;
        LONG bookletNup, binding, landscape, cellLandscape;
        int nup;
        LONG face;
    } rows[] = {
        {"one page, portrait", false, 1, 0, 0, 0, 1, 1, 1},
        {"one page, landscape", false, 1, 0, 0, 1, 0, 0, 3},
        {"one page, landscape, at a sheet", false, 1, 0, 0, 1, 0, 0, 3},
        {"one page, another orientation", false, 1, 0, 0, 2, 0, 1, 0},
        {"2 up, cells landscape", false, 2, 0, 0, 0, 1, 1, 3},
        {"4 up, cells portrait", false, 4, 0, 0, 1, 0, 1, 1},
        {"4 up at a sheet: kept", false, 4, 0, 0, 1, 0, 0, 9},
        {"booklet, binding 1, portrait", true, 1, 0, 1, 0, 1, 1, 3},
        {"booklet, binding 1, landscape", true, 1, 0, 1, 1, 0, 1, 2},
        {"booklet, binding 2, portrait", true, 1, 0, 2, 0, 1, 1, 4},
        {"booklet, binding 2, landscape", true, 1, 0, 2, 1, 0, 1, 1},
        {"booklet of 2 up: the cells' orientation", true, 2, 1, 1, 0, 1, 1, 2},
        {"booklet without a binding", true, 1, 0, 0, 0, 0, 1, 0},
        {"booklet at a sheet: kept", true, 1, 0, 1, 0, 0, 0, 9},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XLJobSettings settings{};
        settings.booklet = row.booklet ? 1 : 0;
        XLLayoutSettings layout{};
        layout.pagesPerSheet = row.pagesPerSheet;
        layout.bookletNup = row.bookletNup;
        layout.bookletBinding = row.binding;
        layout.landscape = row.landscape;
        layout.cellLandscape = row.cellLandscape;
        LONG face = 9;
        EXPECT_EQ(XLComputeFaceCode(&settings, &layout, &face, row.nup), 0);
        EXPECT_EQ(face, row.face);
    }
}

// At each sheet side the application's page colour, when it asked for one, decides the page's
// colour mode (0 and 4 to 9 leave it to the detection, 1 to 3 stand, another value fails);
// otherwise the job's mode does. A mode decided keeps the page from the detection.
TEST(XLSheetColorTest, ApplicationRequestOrJobMode)
{
    struct Row
    {
        const char* name;
        bool requested;
        WORD asked;
        LONG jobMode;
        int result;
        LONG mode, decided;
    } rows[] = {
        {"the job's gray", false, 0, 1, 0, 1, 2},
        {"the job's detection", false, 0, 0, 0, 0, 0},
        {"asked 0", true, 0, 2, 0, 0, 0},
        {"asked 2", true, 2, 1, 0, 2, 2},
        {"asked 3", true, 3, 1, 0, 3, 2},
        {"asked 7", true, 7, 2, 0, 0, 0},
        {"asked 10 fails", true, 10, 2, -1, -7, -7},
        {"a request without a value", true, kXLNoOverride, 1, 0, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CInfoContext context;
        XLPDEV& pdev = context.pdev;
        pdev.escapeState.pageColorRequested = row.requested ? 1 : 0;
        pdev.escapeState.pageColorMode = row.asked;
        pdev.docSettings.colorMode = row.jobMode;
        pdev.pageColorMode = pdev.pageColorDecided = -7;
        EXPECT_EQ(XLResetSheetColor(&pdev) == 0 ? 0 : -1, row.result);
        EXPECT_EQ(pdev.pageColorMode, row.mode);
        EXPECT_EQ(pdev.pageColorDecided, row.decided);
    }
}

// A transparency method the snapshot does not know keeps what an earlier read gave; a version
// outside the range and a missing device object fail.
TEST_F(XLJobStreamTest, SnapshotKeepsAndRefuses)
{
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    XLJobSettings settings{};
    settings.transparentMethod = 3;
    Set("TransparentProcessMethod", "Type4");
    ASSERT_EQ(XLReadJobSettings(&settings, pdev, 0x2000000, pdev->pluginPdev, nullptr), 0);
    EXPECT_EQ(settings.transparentMethod, 0);
    settings.transparentMethod = 3;
    // An option of another model's list: the field stays.
    COemPDEVUni none;
    ASSERT_EQ(XLReadJobSettings(&settings, pdev, 0x2000000, &none, nullptr), 0);
    EXPECT_EQ(settings.transparentMethod, 3);
    EXPECT_EQ(XLReadJobSettings(&settings, pdev, 0x1FFFFFF, pdev->pluginPdev, nullptr), -1);
    EXPECT_EQ(XLReadJobSettings(&settings, pdev, 0x2010001, pdev->pluginPdev, nullptr), -1);
    EXPECT_EQ(XLReadJobSettings(&settings, pdev, 0x2000000, nullptr, nullptr), -1);
}

// --- the bridges ----------------------------------------------------------------------------

TEST_F(XLJobStreamTest, Bridges)
{
    COemPDEVUni plugin;
    plugin.m_pDeviceModel = &m_sample.Manager();
    plugin.m_hPrinter = m_sample.Printer();
    // A feature the model lacks: 0, the buffer untouched; a value longer than the buffer too.
    char buffer[8] = {'x', 'x', 'x', 'x', 'x', 'x', 'x', 'x'};
    EXPECT_EQ(OemGetCurrentOption(&plugin, "NoSuchFeature", sizeof buffer, buffer), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(OemGetCurrentOption(&plugin, "JobType", 4, buffer), 0);
    EXPECT_EQ(buffer[0], 'x');
    EXPECT_EQ(OemGetCurrentOption(&plugin, "JobType", sizeof buffer, buffer), 0); // "NormalPrint" and its end
    char job[32];
    ASSERT_EQ(OemGetCurrentOption(&plugin, "JobType", sizeof job, job), 1);
    EXPECT_STREQ(job, "NormalPrint");

    // The header of a job without document information: made from a record collected for the
    // printer, the PJL header alone (no ticket), passing the grammar check.
    BYTE* bytes = nullptr;
    DWORD length = 0;
    const INT sheets = 0;
    ASSERT_EQ(OemMakeJclHeader(&plugin, &bytes, &length, 1, &sheets), 1);
    const std::string header(reinterpret_cast<char*>(bytes), length);
    std::free(bytes);
    EXPECT_EQ(header.rfind("\x1B%-12345X@PJL", 0), 0u);
    EXPECT_NE(header.find("@PJL ENTER LANGUAGE"), std::string::npos);
    EXPECT_TRUE(plvtest::IsPjlText(header, header.find("\r\n") != std::string::npos ? "\r\n" : "\n"));
    COemPDEVUni empty;
    EXPECT_EQ(OemMakeJclHeader(&empty, &bytes, &length, 1, &sheets), 0);

    // The job type of a record, and its texts at their places; nothing is cut.
    Zqpf::CJobInfo record;
    record.SetDeviceModelMgr(&m_sample.Manager());
    ASSERT_TRUE(record.SetItemString(Zqpf::CJobInfo::JobType, "SecurePrint"));
    ASSERT_TRUE(record.SetItemW(Zqpf::CJobInfo::UserName, u"Ada"));
    ASSERT_TRUE(record.SetItemW(Zqpf::CJobInfo::HostName, u"PC1"));
    char type[kOemJobTypeBytes] = {'x'};
    EXPECT_EQ(OemGetJobTypeText(type, nullptr), 0);
    EXPECT_EQ(type[0], 'x');
    ASSERT_EQ(OemGetJobTypeText(type, &record), 1);
    EXPECT_STREQ(type, "SecurePrint");
    std::vector<BYTE> strings(kOemJobInfoStringsSize, 0xEE);
    EXPECT_EQ(OemGetJobInfoStrings(nullptr, strings.data()), 0);
    ASSERT_EQ(OemGetJobInfoStrings(&record, strings.data()), 1);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(strings.data() + 1076)), u"Ada");
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(strings.data())), u"PC1");
    EXPECT_EQ(strings[522], 0); // no document name: its place stays empty
    EXPECT_EQ(strings[1590], 0);

    // The font records: a name that is no text of code page 932 (0xEF leads no character
    // there) is read as UTF-8.
    std::vector<BYTE> table(3 * kOemFontRecordSize, 0);
    auto name = [&](size_t record, const std::u16string& text) {
        std::memcpy(table.data() + record * kOemFontRecordSize + kOemFontRecordNameOffset, text.c_str(),
                    text.size() * sizeof(char16_t));
    };
    name(0, u"Mincho");
    name(1, u"\uFF21\uFF22 Gothic");
    EXPECT_EQ(OemFindFontEntry(table.data(), "Mincho"), table.data());
    EXPECT_EQ(OemFindFontEntry(table.data(), "\xEF\xBC\xA1\xEF\xBC\xA2 Gothic"), table.data() + kOemFontRecordSize);
    EXPECT_EQ(OemFindFontEntry(table.data(), "Gothic"), nullptr);
    EXPECT_EQ(OemFindFontEntry(nullptr, "Mincho"), nullptr);
}

// The header's settings: a mailbox that a job asks for by name is taken when the system picks
// the mailbox, and a mailbox output goes without offset stacking; a PostScript model, and one
// whose printer language cannot be read, keeps every setting. A mailbox taken has the job's
// settings resolved again.
TEST(XLJobHeaderTest, PrepareHeaderSettings)
{
    struct Row
    {
        const char* name;
        const char* pdlKind; // null: the model cannot say
        const char* output;  // "OutputMethod" before
        std::vector<std::string> writes;
        int resolved; // how often the job's settings are resolved again
    } rows[] = {
        {"a PostScript model", "PS", "MailBin1", {}, 0},
        {"no printer language", nullptr, "MailBin1", {}, 0},
        {"a mailbox asked for by name", "PCL", "MailBin1",
         {"OutputMethod=MailBin3", "OutputBin=MainBin3", "OffsetStacking=None"}, 1},
        {"a tray: the name is not taken", "PCL", "Tray", {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CTableModelMgr model;
        if (row.pdlKind) model.options["PDLKind"] = row.pdlKind;
        model.options["SpecifyMailboxBin"] = "System";
        model.options["OutputMethod"] = row.output;
        model.options["OutputBin"] = "Tray1";
        model.options["OffsetStacking"] = "Each";
        Zqpf::CJobInfo record;
        ASSERT_TRUE(record.SetItemString(Zqpf::CJobInfo::DefaultOutputMethod, "MailBin3"));
        int resolved = 0;
        PrepareHeaderSettings(&model, &record, [&] { ++resolved; });
        EXPECT_EQ(model.writes, row.writes);
        EXPECT_EQ(resolved, row.resolved);
    }
    PrepareHeaderSettings(nullptr, nullptr);
}

// The resource-string library: the printer's data value when it holds one, else the string
// library of the description, which is then kept as the printer's data.
TEST_F(XLJobStreamTest, ResourceStringLibrary)
{
    COemPDEVUni plugin;
    plugin.m_pDeviceModel = &m_sample.Manager();
    plugin.m_hPrinter = m_sample.Printer();
    (void)DeletePrinterDataW(m_sample.Printer(), u"ResourseStringdll");
    WCHAR library[kOemResourceDllChars] = {};
    ASSERT_EQ(OemGetResourceStringDll(&plugin, library), 1);
    EXPECT_EQ(std::u16string(library), u"AURSTR.DLL");
    DWORD type = 0, needed = 0;
    WCHAR stored[64] = {};
    ASSERT_EQ(GetPrinterDataW(m_sample.Printer(), u"ResourseStringdll", &type, reinterpret_cast<BYTE*>(stored),
                              sizeof stored, &needed),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(stored), u"AURSTR.DLL");
    const std::u16string other = u"OTHER.DLL";
    ASSERT_EQ(SetPrinterDataW(m_sample.Printer(), u"ResourseStringdll", REG_SZ,
                              reinterpret_cast<const BYTE*>(other.c_str()),
                              static_cast<DWORD>((other.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    ASSERT_EQ(OemGetResourceStringDll(&plugin, library), 1);
    EXPECT_EQ(std::u16string(library), u"OTHER.DLL");
}

} // namespace

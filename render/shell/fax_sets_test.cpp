#include "render/shell/fax_sets.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/COemPDEVUni.h"
#include "render/shell/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/test_printers.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/foundation/job_monitor.h"
#include "framework/foundation/testhelpers/outside_libraries.h"

#include "platform/paths.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

namespace plvfaxsetstest {
namespace {

using Bytes = std::vector<BYTE>;

constexpr BYTE kOpRectangle = 0xA0;
constexpr WORD kAttrBoundingBox = 0x42;
// Page i of a job carries a mark whose left edge is 300 (i + 1) dots at 600 dpi.
constexpr int kMarkStep = 300;
constexpr int kRenderDpi = 75;

// Set data of `records` records, the count at byte 16 saying `count`; record i starts with the
// byte i + 1.
Bytes SetData(WORD count, WORD records)
{
    Bytes b(kXLSetHeadSize + kXLSetRecordSize * records, 0);
    std::memcpy(b.data() + kXLSetCountOffset, &count, sizeof count);
    const char16_t first[] = u"Sender";
    std::memcpy(b.data() + kXLSetFirstTextOffset, first, sizeof first);
    for (WORD i = 0; i < records; ++i) b[kXLSetHeadSize + kXLSetRecordSize * i] = static_cast<BYTE>(i + 1);
    return b;
}

// What one spooler job holds: its sessions and its pages as the interpreter shows them (the
// page each one's mark names, -1 for a page without one).
struct CJobShown
{
    long sessions = -1;
    std::vector<int> pages;
    bool ok = false;
};

CJobShown Show(const std::string& job, const std::string& name)
{
    CJobShown shown;
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(Bytes(job.begin(), job.end()));
    EXPECT_TRUE(decoded.ok) << name << ": " << decoded.error;
    const Bytes ops = plvrendertest::Operators(decoded);
    shown.sessions = static_cast<long>(std::count(ops.begin(), ops.end(), kXLOpBeginSession));
    const std::string path = plvrendertest::TestOutputPath(name);
    std::ofstream(path, std::ios::binary) << job;
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(path, kRenderDpi);
    EXPECT_TRUE(rendering.ok) << name << ": " << rendering.output;
    shown.ok = rendering.ok;
    for (const plvrendertest::CRenderedPage& page : rendering.pages) {
        const double dots = page.left * 600.0 / kRenderDpi;
        shown.pages.push_back(page.blank ? -1 : static_cast<int>(std::lround(dots / kMarkStep)) - 1);
    }
    return shown;
}

class XLFaxSetsTest : public ::testing::Test
{
protected:
    // The sample model as a direct-fax device.
    void SetUp() override { ASSERT_TRUE(m_sample.Build({{"*RMDeviceMode: PRINTER", "*RMDeviceMode: DIRECTFAX"}})); }

    // A job of `pages` marked pages on a direct-fax device whose document-event side sends
    // `data` with `options` before the first page; `beforeEnd` sees the context before the
    // document's end. The job's own bytes.
    std::string Print(const std::string& name, int pages, const Bytes& data, XLFaxSetOptions options,
                      const std::function<void(XLPDEV*)>& beforeEnd = nullptr)
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        EXPECT_NE(pdev, nullptr);
        if (!pdev) return {};
        plvrendertest::CSpoolJob job(m_sample.Printer(), name);
        m_job = job.Id();
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Fax sets", job.Id()));
        EXPECT_EQ(pdev->directFax, 1u);
        EXPECT_EQ(XLReceiveFaxSets(pdev, data.empty() ? nullptr : data.data(), DWORD(data.size()), options), 0);
        for (int page = 0; page < pages; ++page) {
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            EXPECT_EQ(XLEnsurePageStarted(pdev), 0);
            const SHORT left = static_cast<SHORT>(kMarkStep * (page + 1));
            EXPECT_EQ(XLPutBox(pdev, left, 600, static_cast<SHORT>(left + 150), 900), 0);
            EXPECT_EQ(XLPutAttrId(pdev, kAttrBoundingBox), 0);
            EXPECT_EQ(XLPutByte(pdev, kOpRectangle), 0);
            EXPECT_TRUE(OEMSendPage(dc.Surface()));
        }
        if (beforeEnd) beforeEnd(pdev);
        m_ended = OEMEndDoc(dc.Surface(), 0) != FALSE;
        EXPECT_EQ(pdev->faxSets.block, nullptr) << "the sets go with the job's resources";
        EXPECT_EQ(pdev->escapeReplayCount, 0u);
        dc.Disable();
        const Bytes bytes = job.Finish();
        return std::string(bytes.begin(), bytes.end());
    }

    static XLFaxSetOptions Options(WORD sets, bool settings)
    {
        static const XLPaperRecord a4{9, 2100, 2970, 2000, 2870, 50, 50, {}, 50, 50, 50, 50, 0};
        XLFaxSetOptions o{};
        o.setsHaveSettings = settings ? 1 : 0;
        o.setCount = sets;
        o.paper = &a4;
        o.mediaCode = 2; // A4
        return o;
    }

    plvtest::CSampleDdm m_sample;
    DWORD m_job = 0;
    bool m_ended = false;
};

// Three sets with their own settings: the document's own spooler job carries set 0, two more
// RAW jobs sets 1 and 2; each is a whole job of one session with its generated first page and
// every stored page after it.
TEST_F(XLFaxSetsTest, EverySetIsAJobWithItsGeneratedPageAndTheStoredPages)
{
    const std::string own = Print("fax-three.prn", 2, SetData(3, 3), Options(3, true));
    EXPECT_TRUE(m_ended);
    std::vector<std::string> jobs{own};
    const std::vector<std::string> further = plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job);
    EXPECT_EQ(further.size(), 2u);
    jobs.insert(jobs.end(), further.begin(), further.end());
    for (size_t i = 0; i < jobs.size(); ++i) {
        SCOPED_TRACE("set " + std::to_string(i));
        const CJobShown shown = Show(jobs[i], "fax-three-" + std::to_string(i) + ".prn");
        EXPECT_EQ(shown.sessions, 1);
        EXPECT_EQ(shown.pages, (std::vector<int>{-1, 0, 1}));
        EXPECT_NE(jobs[i].find("@PJL EOJ"), std::string::npos);
    }
}

// Sets without settings get no generated page; the stored pages follow the job start at once.
TEST_F(XLFaxSetsTest, SetsWithoutSettingsCarryOnlyTheStoredPages)
{
    const std::string own = Print("fax-plain.prn", 2, {}, Options(2, false));
    EXPECT_TRUE(m_ended);
    const std::vector<std::string> further = plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job);
    ASSERT_EQ(further.size(), 1u);
    for (const std::string* job : {&own, &further[0]}) {
        const CJobShown shown = Show(*job, "fax-plain.prn");
        EXPECT_EQ(shown.sessions, 1);
        EXPECT_EQ(shown.pages, (std::vector<int>{0, 1}));
    }
}

// No sets: nothing is written, in the job's own spooler job or any other.
TEST_F(XLFaxSetsTest, NoSetsWriteNothing)
{
    const std::string own = Print("fax-none.prn", 2, SetData(0, 0), Options(0, true));
    EXPECT_TRUE(m_ended);
    EXPECT_EQ(own, "");
    EXPECT_TRUE(plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job).empty());
}

// A set whose settings cannot be loaded (its record is missing) is left out rather than sent
// with the set before it's settings; the others are written and the document's end reports the
// failure.
TEST_F(XLFaxSetsTest, ASetThatCannotBeLoadedIsLeftOut)
{
    const std::string own = Print("fax-missing.prn", 1, SetData(2, 2), Options(3, true));
    EXPECT_FALSE(m_ended);
    const std::vector<std::string> further = plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job);
    ASSERT_EQ(further.size(), 1u) << "sets 0 and 1 only";
    for (const std::string* job : {&own, &further[0]}) {
        const CJobShown shown = Show(*job, "fax-missing.prn");
        EXPECT_EQ(shown.sessions, 1);
        EXPECT_EQ(shown.pages, (std::vector<int>{-1, 0}));
    }
}

// The job-monitor client of the output is run and released after its set.
TEST_F(XLFaxSetsTest, TheJobMonitorClientIsRunAndReleasedAfterTheSet)
{
    ASSERT_NO_FATAL_FAILURE(plvtest::InstallJobMonitor());
    plvtest::CTestLibrary library(plvtest::kJobMonitorLibrary);
    ASSERT_NE(library.Get(), nullptr);
    const auto calls = library.Proc<int (*)(int)>("PlvTestWybCalls");
    const int uninitialized = calls(1), executed = calls(2);
    const std::string own = Print("fax-monitor.prn", 1, SetData(1, 1), Options(1, true), [](XLPDEV* pdev) {
        pdev->jobMonitorClient = Zqpf::JobMonitorInitialize(0);
        EXPECT_NE(pdev->jobMonitorClient, nullptr);
    });
    EXPECT_TRUE(m_ended);
    EXPECT_EQ(calls(2) - executed, 1);
    EXPECT_EQ(calls(1) - uninitialized, 1);
    EXPECT_EQ(Show(own, "fax-monitor.prn").pages, (std::vector<int>{-1, 0}));
}

// Set data that does not hold together is refused whole: nothing of it is kept and the job
// keeps printing its pages as they come.
TEST(XLFaxSetDataTest, SetDataThatDoesNotHoldTogetherIsRefused)
{
    auto unterminated = [](DWORD offset, DWORD size) {
        Bytes b = SetData(1, 1);
        std::fill(b.begin() + offset, b.begin() + offset + size, BYTE('x'));
        return b;
    };
    Bytes shortHead = SetData(0, 0);
    shortHead.resize(kXLSetHeadSize - 1);
    Bytes oddTail = SetData(1, 1);
    oddTail.pop_back();
    struct Row
    {
        const char* name;
        Bytes data;
        bool settings;
        int result;
    } rows[] = {
        {"one record", SetData(1, 1), true, 0},
        {"no records", SetData(0, 0), true, 0},
        {"more records than the count", SetData(1, 3), true, 0},
        {"a count past the data", SetData(2, 1), true, -1},
        {"the largest count on a head alone", SetData(0xFFFF, 0), true, -1},
        {"a record cut short", oddTail, true, -1},
        {"a head cut short", shortHead, true, -1},
        {"a first text without its end", unterminated(kXLSetFirstTextOffset, kXLSetFirstTextSize), true, -1},
        {"a second text without its end", unterminated(kXLSetSecondTextOffset, kXLSetSecondTextSize), true, -1},
        {"sets with settings but no data", {}, true, -1},
        {"sets without settings and no data", {}, false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        XLPDEV pdev{};
        XLFaxSetOptions options{};
        options.setsHaveSettings = row.settings ? 1 : 0;
        options.setCount = 1;
        EXPECT_EQ(XLReceiveFaxSets(&pdev, row.data.empty() ? nullptr : row.data.data(), DWORD(row.data.size()),
                                   options),
                  row.result);
        EXPECT_EQ(pdev.escapeReplayCount, row.result == 0 ? 1u : 0u);
        EXPECT_EQ(pdev.faxSets.block != nullptr, row.result == 0 && !row.data.empty());
        if (row.result == 0 && !row.data.empty()) {
            // Each record loads into the buffer with the two texts behind it; the one past the
            // count does not, and leaves the buffer as it was.
            Bytes buffer(kXLSetBufferSize, 0xEE);
            WORD count = 0;
            std::memcpy(&count, row.data.data() + kXLSetCountOffset, 2);
            for (WORD i = 0; i < count; ++i) {
                ASSERT_EQ(XLLoadSetSettings(&pdev, i, buffer.data()), 0);
                EXPECT_EQ(buffer[0], i + 1);
                EXPECT_EQ(std::memcmp(buffer.data() + kXLSetRecordSize, u"Sender", 14), 0);
            }
            const Bytes before = buffer;
            EXPECT_EQ(XLLoadSetSettings(&pdev, count, buffer.data()), -1);
            EXPECT_EQ(buffer, before);
        }
        XLFreeFaxSets(&pdev);
        EXPECT_EQ(pdev.escapeReplayCount, 0u);
    }
}

} // namespace
} // namespace plvfaxsetstest

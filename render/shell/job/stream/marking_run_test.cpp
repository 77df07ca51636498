#include "render/shell/job/stream/marking_run.h"

#include "render/engine/flow/XLFlow.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/hooks/oem_hooks.h"
#include "render/shell/plugin/DocumentInfo.h"
#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/test_printers.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/foundation/testhelpers/outside_libraries.h"

#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

void Put32(Bytes& b, LONG v)
{
    const size_t at = b.size();
    b.resize(at + 4);
    std::memcpy(b.data() + at, &v, 4);
}

void Item(Bytes& b, LONG id, const Bytes& data)
{
    Put32(b, id);
    Put32(b, LONG(data.size()));
    b.insert(b.end(), data.begin(), data.end());
    b.resize((b.size() + 3) & ~size_t(3), 0);
}

// The render data of a marked job: the marking settings and data blocks and the counters
// (enabled, the output count the job was set up for).
Bytes MarkingRenderData(LONG outputs)
{
    Bytes b;
    Put32(b, kRenderDataMagic);
    Put32(b, 12);
    Put32(b, 0x10000);
    Put32(b, 3);
    b.resize(20, 0);
    Item(b, kRenderItemMarkingSettings, {1, 2, 3, 4});
    Item(b, kRenderItemMarkingData, {5, 6, 7, 8});
    Bytes counters;
    Put32(counters, 1);
    Put32(counters, outputs);
    Item(b, kRenderItemMarkingCounters, counters);
    Put32(b, kRenderItemEnd);
    Put32(b, 0);
    return b;
}

std::string Marker(int output)
{
    return "\x1B%-12345X@PJL COMMENT MARKED OUTPUT=" + std::to_string(output) + "\r\n@PJL";
}

// One page through the interpreter, from the universal exit on.
void ExpectOnePage(const std::string& job, const std::string& name)
{
    const std::string path = plvrendertest::TestOutputPath(name);
    plvtest::WriteHostFile(path, job);
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(path);
    EXPECT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    EXPECT_FALSE(rendering.pages[0].blank);
}

class XLMarkingRunTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sample.Build());
        ASSERT_TRUE(plvtest::InstallBuiltFile("modules/marking_test.dll", m_library));
        plvtest::SetMachineString(u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic", u"DRVIFInstallPath", m_library);
        // The library serves the sample model.
        plvtest::SetMachineString(u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic\\PRINTERS", u"TYPE_1",
                                  u"\"PLV Aurora C4530 MFP\"");
        // The job monitor, which the second and later outputs register with.
        ASSERT_NO_FATAL_FAILURE(plvtest::InstallJobMonitor());
    }

    // A one-page job whose render data sets marking up for `expected` outputs while the library
    // announces `announced`; the job's own bytes, and the end of the document's answer.
    std::string Print(int expected, int announced, bool* ended)
    {
        plvtest::CTestLibrary library(m_library);
        library.Proc<void (*)(int)>("PlvTestMarkSetOutputs")(announced);
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        EXPECT_NE(dc.Context(), nullptr);
        if (!dc.Context()) return {};
        plvrendertest::CSpoolJob job(m_sample.Printer(), "marked");
        m_job = job.Id();
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Marked", job.Id()));
        EXPECT_TRUE(OEMStartPage(dc.Surface()));
        XLPDEV* pdev = dc.Context();
        const Bytes data = MarkingRenderData(expected);
        DocumentInfoUni* document = pdev->pluginPdev->GetDocumentInfo();
        EXPECT_NE(document, nullptr);
        if (document) {
            EXPECT_EQ(document->ParseRenderData(&m_sample.Manager(), ULONG(data.size()), data.data(), dc.Surface()),
                      LONG(data.size()));
        }
        // The job monitor is in use for the job.
        pdev->overrides[10] = XLParamOverride{1, 8201, kXLTypeUShort, 1};
        pdev->overrides[11] = XLParamOverride{1, 1321, kXLTypeUShort, 1};
        EXPECT_EQ(XLEnsurePageStarted(pdev), 0);
        EXPECT_EQ(pdev->docSettings.markingActive, 1);
        RECTL r{300, 300, 1500, 900};
        BRUSHOBJ brush{};
        brush.iSolidColor = 0;
        EXPECT_TRUE(OEMBitBlt(dc.Surface(), nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, &brush,
                              nullptr, 0xF0F0));
        EXPECT_TRUE(OEMSendPage(dc.Surface()));
        *ended = OEMEndDoc(dc.Surface(), 0) != FALSE;
        dc.Disable();
        m_records = library.Proc<const char* (*)()>("PlvTestMarkRecords")();
        const std::vector<BYTE> bytes = job.Finish();
        return std::string(bytes.begin(), bytes.end());
    }

    plvtest::CSampleDdm m_sample;
    const std::u16string m_library = u"C:\\Program Files\\Quenlia\\zqnqddrv.dll";
    DWORD m_job = 0;
    std::string m_records;
};

// One output goes into the job's own spooler job; no further job is made.
TEST_F(XLMarkingRunTest, OneOutputIsTheJobItself)
{
    bool ended = false;
    const std::string job = Print(1, 1, &ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(job.rfind(Marker(1), 0), 0u) << job.substr(0, 80);
    EXPECT_NE(job.find("@PJL EOJ"), std::string::npos) << "the whole job was marked";
    EXPECT_EQ(m_records, "-");
    EXPECT_TRUE(plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job).empty());
    ExpectOnePage(job, "marked-one.prn");
}

// Three outputs are three RAW jobs; the first has no job-monitor record, the others one each.
TEST_F(XLMarkingRunTest, ThreeOutputsAreThreeJobs)
{
    bool ended = false;
    const std::string own = Print(3, 3, &ended);
    EXPECT_TRUE(ended);
    EXPECT_EQ(own, "") << "the job's own spooler job carries none of them";
    EXPECT_EQ(m_records, "-++");
    const std::vector<std::string> jobs = plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job);
    ASSERT_EQ(jobs.size(), 3u);
    std::set<int> outputs;
    for (const std::string& job : jobs)
        for (int i = 1; i <= 3; ++i)
            if (job.rfind(Marker(i), 0) == 0) outputs.insert(i);
    EXPECT_EQ(outputs, (std::set<int>{1, 2, 3}));
    for (size_t i = 0; i < jobs.size(); ++i) ExpectOnePage(jobs[i], "marked-" + std::to_string(i) + ".prn");
}

// A library that announces another number of outputs than the job was set up for marks
// nothing: no output reaches the spooler and the run fails.
TEST_F(XLMarkingRunTest, AnotherOutputCountMarksNothing)
{
    bool ended = true;
    const std::string own = Print(1, 2, &ended);
    EXPECT_FALSE(ended);
    EXPECT_EQ(own, "");
    EXPECT_EQ(m_records, "");
    EXPECT_TRUE(plvrendertest::QueuedSpoolFiles(m_sample.Printer(), m_job).empty());
}

} // namespace

// The main job's print roads end to end: `plvhost --print` run as a program of its own in the
// test's machine root, with the job-monitor test component installed where the driver finds
// it. The job's document events reach the UI plug-in, which hands the renderer the job's render
// data: the job's PJL header then carries the client id that the component gave the job only
// with the document monitor on, the job renders as the page it should show, and no
// job-information file is left behind.
#include "host/road_pages_test.h"

#include "framework/foundation/system_probes.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_frame.h"
#include "render/testhelpers/test_printers.h"

#include "models/sample_model.h"

#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the main job with `arguments` in the test's machine root; its standard output and
// error, and its exit status in *status.
std::string RunMainJob(const std::string& arguments, int* status, const std::string& environment = "")
{
    return plvtest::RunCommand(environment + " " + plvtest::BuiltProgram("host/plvhost") + " " + arguments + " 2>&1", status);
}

class PrintRoadsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plvrendertest::InstallSamplePrinter();
        // The job-monitor component, where the driver looks for it.
        ASSERT_NO_FATAL_FAILURE(plvtest::InstallJobMonitor());
        m_page = plvtest::Root() + "/square.emf";
        plvtest::WriteHostFile(m_page, plvhosttest::SquarePage());
        std::u16string temp;
        ASSERT_TRUE(Zqpf::ExpandEnvironmentFolder(temp));
        m_temp = PlvMapPath(temp);
    }

    // Prints the square page with the document monitor `monitor` into a job file and checks
    // the job: its header's client id (only with the monitor on), its rendered page, and that
    // no job-information file stays. `environment` and `options` go before and after --print;
    // the main job's output is kept in m_output.
    void PrintAndCheck(const std::string& monitor, const std::string& options = "",
                       const std::string& environment = "")
    {
        SCOPED_TRACE("UseDocumentMonitor=" + monitor + options + " " + environment);
        const std::string job = plvtest::Root() + "/road-" + monitor + ".prn";
        int status = 0;
        const std::string output =
            RunMainJob("--print " + m_page + " --set UseDocumentMonitor=" + monitor + options + " -o " + job,
                       &status, environment);
        m_output = output;
        ASSERT_EQ(status, 0) << output;
        EXPECT_NE(output.find("Printed 1 page into " + job), std::string::npos) << output;
        const std::string bytes = plvtest::ReadHostFile(job);
        const size_t enter = bytes.find("@PJL ENTER LANGUAGE");
        ASSERT_NE(enter, std::string::npos) << "no job header";
        const std::string header = bytes.substr(0, enter);
        EXPECT_EQ(header.find("CLIENT-1.JOB-1") != std::string::npos, monitor == "On") << header;
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(job, 100);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u);
        const plvrendertest::CRenderedPage& page = rendering.pages[0];
        ASSERT_FALSE(page.blank);
        // 2 cm at 100 dpi: 79 pixels, 79 pixels from the paper's top left corner.
        EXPECT_NEAR(page.right - page.left, 79, 3);
        EXPECT_NEAR(page.bottom - page.top, 79, 3);
        EXPECT_NEAR(page.left, 79, 3);
        EXPECT_NEAR(page.top, 79, 3);
        std::error_code ignored;
        for (const auto& entry : std::filesystem::directory_iterator(m_temp, ignored))
            EXPECT_NE(entry.path().extension(), ".fif") << entry.path();
    }

    // The metafile jobs still queued on the sample printer.
    static size_t QueuedMetafileJobs()
    {
        HANDLE printer = nullptr;
        EXPECT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
        DWORD needed = 0, count = 0;
        EnumJobsW(printer, 0, 1000, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed + sizeof(JOB_INFO_1W));
        size_t metafiles = 0;
        if (EnumJobsW(printer, 0, 1000, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed,
                      &count)) {
            const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
            for (DWORD i = 0; i < count; ++i)
                if (jobs[i].pDatatype && std::u16string(jobs[i].pDatatype).rfind(u"NT EMF", 0) == 0)
                    ++metafiles;
        }
        ClosePrinter(printer);
        return metafiles;
    }

    // The sample printer as a shared printer of another machine whose jobs the spooler there
    // despools itself ("EMFDespoolingSetting" 1).
    static void MakeSharedNetworkPrinter()
    {
        const std::u16string key = std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") +
                                   plvmodels::kSampleModelName;
        const DWORD attributes = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
        plvtest::SetMachineBytes(key, u"Attributes", REG_DWORD, &attributes, sizeof attributes);
        HANDLE printer = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, &all));
        const DWORD despooling = 1;
        EXPECT_EQ(SetPrinterDataW(printer, u"EMFDespoolingSetting", REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&despooling), sizeof despooling),
                  ERROR_SUCCESS);
        ClosePrinter(printer);
    }

    // The UI plug-in in a folder of its own, with the fax library beside it (where the
    // description's "*DFaxDLL:" finds it) or not; the environment that makes the main job load it.
    static std::string FaxUiModule(bool withLibrary)
    {
        const std::string folder = plvtest::Root() + (withLibrary ? "/faxui" : "/nofaxui");
        std::filesystem::create_directories(folder);
        std::filesystem::copy_file(plvtest::BuiltProgram("ui/plvui.so"), folder + "/plvui.so",
                                   std::filesystem::copy_options::overwrite_existing);
        if (withLibrary)
            std::filesystem::copy_file(plvtest::BuiltProgram("modules/AURFAX.DLL"), folder + "/AURFAX.DLL",
                                       std::filesystem::copy_options::overwrite_existing);
        return "PLV_UIMODULE='" + folder + "/plvui.so'";
    }

    std::string m_page;
    std::string m_temp;
    std::string m_output;
};

// The program that the 32-bit application host runs the driver in.
const std::string kThe32BitHost = "PLV_COMMANDLINE='C:\\Windows\\splwow64.exe 8192'";

// The escape road of an ordinary program: the renderer of the application's DC holds the job,
// and the UI plug-in hands it the render data by escape at the document's start.
TEST_F(PrintRoadsTest, TheEscapeRoadCarriesTheJobInformation)
{
    PrintAndCheck("Off");
    PrintAndCheck("On");
    EXPECT_EQ(m_output.find("Despooled"), std::string::npos) << "the application's renderer printed it";
}

// The spooled road of an ordinary program: the renderer of the application's DC does not start
// the job; the render data the UI plug-in sends on the DC is kept with the spooled pages and
// reaches the spooler's renderer after its own StartDoc.
TEST_F(PrintRoadsTest, ASpooledJobOfAnOrdinaryProgramKeepsItsRenderData)
{
    PrintAndCheck("Off", " --spool");
    PrintAndCheck("On", " --spool");
    EXPECT_NE(m_output.find("Despooled job "), std::string::npos) << m_output;
    EXPECT_EQ(QueuedMetafileJobs(), 0u) << "the despooled jobs left the queue";
}

// The spooled road of the 32-bit application host on a printer of this machine: the UI plug-in
// leaves the render data in the job's job-information file, which the spooler's renderer reads
// at its StartDoc and deletes.
TEST_F(PrintRoadsTest, TheThirtyTwoBitHostLeavesTheRenderDataInTheJobsFile)
{
    PrintAndCheck("Off", " --spool", kThe32BitHost);
    PrintAndCheck("On", " --spool", kThe32BitHost);
    EXPECT_EQ(m_output.find("Despooled job ", m_output.find("Despooled job ") + 1), std::string::npos)
        << "no capture job: " << m_output;
    EXPECT_EQ(QueuedMetafileJobs(), 0u);
}

// The spooled road of the 32-bit application host on a shared printer of another machine that
// despools its jobs itself: the UI plug-in may not write the file, so a capture job of its own,
// set before the application's job, has the spooler's renderer write it, and the application's
// job reads it.
TEST_F(PrintRoadsTest, TheThirtyTwoBitHostHasACaptureJobWriteTheJobsFile)
{
    ASSERT_NO_FATAL_FAILURE(MakeSharedNetworkPrinter());
    PrintAndCheck("Off", " --spool", kThe32BitHost);
    PrintAndCheck("On", " --spool", kThe32BitHost);
    const size_t capture = m_output.find("Despooled job ");
    const size_t application = m_output.find("\"square.emf\"");
    ASSERT_NE(capture, std::string::npos) << m_output;
    ASSERT_NE(application, std::string::npos) << m_output;
    EXPECT_LT(m_output.find('\n', capture), application) << "the capture job went first: " << m_output;
    EXPECT_EQ(QueuedMetafileJobs(), 0u);
}

// A fax job whose fax library asks for a cover page: the UI plug-in draws the page in the page
// language and hands it over in the render data, and the renderer writes it at the session's
// start, so that it prints before the document's page, with its sender, recipient and comment
// blocks in ink, and the trailer counts it.
TEST_F(PrintRoadsTest, AFaxJobPrintsItsCoverPageFirst)
{
    const std::string environment = FaxUiModule(true);

    // The fax kit is installed (the printer's data) and the user's jobs are faxes (the user's key).
    int status = 0;
    std::string output = RunMainJob("--set FaxKit2=True --set JobType=Fax", &status, environment);
    ASSERT_EQ(status, 0) << output;
    const std::string job = plvtest::Root() + "/fax.prn";
    output = RunMainJob("--print " + m_page + " -o " + job, &status, environment);
    ASSERT_EQ(status, 0) << output;
    // What is sent is counted: the document's page and the cover page.
    EXPECT_NE(output.find("Printed 1 page and a fax cover page into " + job + ": 2 pages sent"), std::string::npos)
        << output;
    const std::string bytes = plvtest::ReadHostFile(job);
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(job, 50);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 2u);
    // The cover page: the blocks from an inch and a half down, half an inch in, at 50 dots an
    // inch; the document's square comes second.
    const plvrendertest::CRenderedPage& cover = rendering.pages[0];
    ASSERT_FALSE(cover.blank);
    EXPECT_NEAR(cover.left, 25, 3);
    EXPECT_NEAR(cover.top, 75, 4);
    // Ink in each of the three blocks: sender (title and five lines), recipients, comment.
    const auto inkInRows = [&](unsigned from, unsigned to) {
        unsigned long ink = 0;
        for (unsigned y = from; y < to && y < cover.image.height; ++y)
            for (unsigned x = 0; x < cover.image.width; ++x) {
                const unsigned char* p = cover.image.At(x, y);
                ink += p[0] < 128 && p[1] < 128 && p[2] < 128;
            }
        return ink;
    };
    const unsigned line = 10; // 16 reference pixels at 96 an inch, some 8 to 10 at 50
    EXPECT_GT(inkInRows(75, 75 + 6 * line), 200u) << "the sender block";
    EXPECT_GT(inkInRows(75 + 6 * line, 75 + 10 * line), 50u) << "the recipient block";
    EXPECT_GT(inkInRows(75 + 9 * line, cover.bottom + 1), 50u) << "the comment block";
    EXPECT_LT(cover.bottom, 75 + 14 * line);
    const plvrendertest::CRenderedPage& document = rendering.pages[1];
    EXPECT_NEAR(document.left, 39, 3);
    const size_t exit = bytes.rfind("\x1B%-12345X");
    ASSERT_NE(exit, std::string::npos);
    size_t pages = 0;
    for (const std::string& line : plvrendertest::JobInfoLines(bytes.substr(exit)))
        pages += line.rfind("PAGEINFO=", 0) == 0;
    EXPECT_EQ(pages, 2u) << bytes.substr(exit);
}

// A fax job that cannot be sent says why: without the fax library beside the UI plug-in the job
// is refused with a message that names the library's file; on a printer with neither fax unit
// nor fax kit it is printed as a normal print, and a message says so.
TEST_F(PrintRoadsTest, AFaxJobThatCannotBeSentSaysWhy)
{
    const std::string environment = FaxUiModule(false);
    int status = 0;
    std::string output = RunMainJob("--set FaxKit2=True --set JobType=Fax", &status, environment);
    ASSERT_EQ(status, 0) << output;
    const std::string job = plvtest::Root() + "/nofax.prn";
    output = RunMainJob("--print " + m_page + " -o " + job, &status, environment);
    EXPECT_NE(status, 0) << output;
    EXPECT_NE(output.find("Message box \"Fax\""), std::string::npos) << output;
    EXPECT_NE(output.find("The fax cannot be sent: the fax library AURFAX.DLL is not installed beside the driver."),
              std::string::npos)
        << output;
    // The refusal's own line names the reason too, not only the bare error of the start.
    EXPECT_NE(output.find("plvhost: the job could not be started: Cannot complete this function. (error 1003); the "
                          "driver's reason, in its message box \"Fax\": The fax cannot be sent: the fax library "
                          "AURFAX.DLL is not installed beside the driver."),
              std::string::npos)
        << output;
    EXPECT_FALSE(std::filesystem::exists(job)) << output;

    output = RunMainJob("--set FaxKit2=False --set FaxModule=False", &status, environment);
    ASSERT_EQ(status, 0) << output;
    output = RunMainJob("--print " + m_page + " -o " + job, &status, environment);
    ASSERT_EQ(status, 0) << output;
    EXPECT_NE(output.find("The job type sends the job as a fax, and the printer has no fax unit installed: the job is "
                          "printed as a normal print."),
              std::string::npos)
        << output;
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(job, 50);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    EXPECT_EQ(rendering.pages.size(), 1u);
}

// A metafile job that no spooling DC of this host wrote is named and taken out of the queue by
// the despooler, which then fails.
TEST_F(PrintRoadsTest, TheDespoolerNamesAJobItCannotRender)
{
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
    std::u16string name = u"foreign", datatype = u"NT EMF 1.008";
    DOC_INFO_1W info{name.data(), nullptr, datatype.data()};
    const DWORD foreign = StartDocPrinterW(printer, 1, reinterpret_cast<LPBYTE>(&info));
    ASSERT_NE(foreign, 0u);
    char bytes[] = "not a spooled document";
    DWORD written = 0;
    ASSERT_TRUE(WritePrinter(printer, bytes, sizeof bytes, &written));
    ASSERT_TRUE(EndDocPrinter(printer));
    ClosePrinter(printer);
    ASSERT_EQ(QueuedMetafileJobs(), 1u);
    int status = 0;
    const std::string output = RunMainJob("--despool", &status);
    EXPECT_EQ(status, 1) << output;
    EXPECT_NE(output.find("plvhost: the spooled job " + std::to_string(foreign) +
                          " cannot be rendered: the spooled job is no document this host spooled"),
              std::string::npos)
        << output;
    EXPECT_EQ(QueuedMetafileJobs(), 0u);
}

} // namespace

// The document-event object of a printer handle on the sample printer's device contexts, whose
// print core is a double of the rendering plug-in that answers the tag escapes and keeps what it
// is sent (testhelpers/renderer_double.h): the roads of the render data block, the job-start
// actions and the DEVMODE checks.
#include "ui/docevent/object/CDocEvent.h"
#include "ui/docevent/object/CDocEventPCLKVL.h"
#include "ui/docevent/object/CDocEventPS.h"
#include "ui/docevent/renderdata/CRenderSendData.h"
#include "ui/docevent/renderdata/capture_job.h"
#include "ui/docevent/testhelpers/renderer_double.h"

#include "framework/foundation/CSpoolJobInfo.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/jobheader/CJobInfo.h"
#include "framework/jobheader/CJobInfoFileName.h"

#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/shell_execute.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <list>
#include <map>
#include <string>
#include <vector>

namespace {

using plvtest::CBytes;
using Zqpf::CJobInfo;

// The items of a render data block by id; the block's layout is checked on the way.
std::map<INT32, CBytes> ItemsOf(const CBytes& block)
{
    std::map<INT32, CBytes> items;
    EXPECT_GE(block.size(), 28u);
    if (block.size() < 28) return items;
    EXPECT_EQ(plvtest::Int32At(block, 0), -2);
    EXPECT_EQ(plvtest::Int32At(block, 4), 12);
    EXPECT_EQ(plvtest::Int32At(block, 8), 0x10000);
    const UINT32 count = UINT32(plvtest::Int32At(block, 12));
    const UINT32 size = UINT32(plvtest::Int32At(block, 16));
    EXPECT_EQ(block.size(), size + 28u);
    size_t at = 20;
    for (UINT32 i = 0; i < count && at + 8 <= block.size(); ++i) {
        const INT32 id = plvtest::Int32At(block, at);
        const UINT32 n = UINT32(plvtest::Int32At(block, at + 4));
        items[id] = CBytes(block.begin() + at + 8, block.begin() + at + 8 + n);
        at += 8 + ((n + 3) & ~3u);
    }
    EXPECT_EQ(plvtest::Int32At(block, at), -1);
    EXPECT_EQ(plvtest::Int32At(block, at + 4), 0);
    return items;
}

std::string ItemText(const CJobInfo& info, UINT id)
{
    return info.GetItemString(id);
}

std::u16string TempFolder()
{
    std::u16string folder;
    EXPECT_TRUE(Zqpf::ExpandEnvironmentFolder(folder));
    return folder;
}

// The job-information file name of a job of the printer.
std::u16string FileNameOf(HANDLE printer, DWORD job)
{
    std::u16string name;
    EXPECT_EQ(Zqpf::GetCaptureFileName(printer, job, name), S_OK);
    return name;
}

class CDocEventTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_printer.Start()); }
    void TearDown() override { PlvClearSetting("CommandLine"); }

    // Prints one empty page on a new DC; the job id, or SP_ERROR when StartDoc failed.
    int Print(HDC* kept = nullptr)
    {
        HDC dc = m_printer.NewDc();
        EXPECT_NE(dc, nullptr);
        m_dc = dc;
        const DOCINFOW info{sizeof(DOCINFOW), u"doc", nullptr, nullptr, 0};
        const int job = StartDocW(dc, &info);
        if (job > 0) {
            EXPECT_GT(StartPage(dc), 0);
            EXPECT_GT(EndPage(dc), 0);
            EXPECT_GT(EndDoc(dc), 0);
        }
        if (kept)
            *kept = dc;
        else
            EXPECT_TRUE(DeleteDC(dc));
        return job;
    }
    // Makes the sample printer a shared printer of another machine.
    void MakeSharedNetworkPrinter(DWORD despooling)
    {
        const std::u16string key =
            std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") + plvmodels::kSampleModelName;
        HKEY printer = nullptr;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_ALL_ACCESS, &printer), ERROR_SUCCESS);
        const DWORD attributes = PRINTER_ATTRIBUTE_SHARED | PRINTER_ATTRIBUTE_NETWORK;
        ASSERT_EQ(RegSetValueExW(printer, u"Attributes", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&attributes), 4),
                  ERROR_SUCCESS);
        RegCloseKey(printer);
        ASSERT_EQ(SetPrinterDataW(m_printer.Printer(), u"EMFDespoolingSetting", REG_DWORD,
                                  reinterpret_cast<const BYTE*>(&despooling), 4),
                  ERROR_SUCCESS);
    }

    size_t QueuedJobs()
    {
        DWORD needed = 0, count = 0;
        EnumJobsW(m_printer.Printer(), 0, 1000, 1, nullptr, 0, &needed, &count);
        CBytes buffer(needed + 1);
        if (!EnumJobsW(m_printer.Printer(), 0, 1000, 1, buffer.data(), needed, &needed, &count)) return 0;
        return count;
    }

    plvtest::CDocEventPrinter m_printer;
    HDC m_dc = nullptr;
    // The printer handle of the events of the DC being printed (its creation's).
    HANDLE m_eventPrinter = nullptr;
};

// The renderer of the DC holds the job: it is announced, the renderer's DEVMODE is taken, the
// job state asked, and the block goes by escape with the job information and device options.
TEST_F(CDocEventTest, HandsTheBlockToTheRendererThatHoldsTheJob)
{
    HDC dc = nullptr;
    const int job = Print(&dc);
    ASSERT_GT(job, 0);
    const std::vector<int> codes = m_printer.core.Codes(dc, true);
    // The renderer's settings are taken at the end of the first page.
    const std::vector<int> expected = {Zqpf::PESC_START_JOB, Zqpf::PESC_QUERY_JOB, Zqpf::PESC_QUERY_JOB,
                                       Zqpf::PESC_QUERY_JOB, Zqpf::PESC_SEND_DATA, Zqpf::PESC_QUERY_JOB};
    EXPECT_EQ(codes, expected);
    EXPECT_EQ(plvtest::Int32At(m_printer.core.TagsSent().back().input, 0), Zqpf::kQuerySettingsList);
    const std::vector<plvtest::CSentEscape> sent = m_printer.core.TagsSent();
    EXPECT_EQ(sent[0].input, (CBytes{1, 0, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(plvtest::Int32At(sent[1].input, 0), 3) << "the Unidrv image first";
    EXPECT_EQ(sent[1].outSize, 0) << "its size first";
    EXPECT_EQ(plvtest::Int32At(sent[3].input, 0), 2) << "then the job state";

    const plvtest::CRendererDouble::CDc renderer = m_printer.core.Dc(dc);
    ASSERT_EQ(renderer.blocks.size(), 1u);
    const auto items = ItemsOf(renderer.blocks[0]);
    ASSERT_TRUE(items.count(Zqpf::kRenderDataJobInfo));
    CJobInfo info;
    ASSERT_TRUE(info.Deserialize(items.at(Zqpf::kRenderDataJobInfo)));
    DWORD id = 0;
    EXPECT_TRUE(info.GetItemDword(CJobInfo::JobId, id));
    EXPECT_EQ(id, DWORD(job));
    EXPECT_EQ(ItemText(info, CJobInfo::JobType), "NormalPrint");
    EXPECT_EQ(ItemText(info, CJobInfo::DocumentName), "doc");
    EXPECT_FALSE(items.count(Zqpf::kRenderDataFaxCover));
    EXPECT_TRUE(DeleteDC(dc));
    EXPECT_EQ(Zqpf::DocEventCount(), 0u);
}

// The device options of the block: each feature kept beside the DEVMODE or among the installed
// options, as name and option texts, ended by one more zero.
TEST_F(CDocEventTest, ListsTheDeviceOptionsInTheBlock)
{
    HDC dc = nullptr;
    ASSERT_GT(Print(&dc), 0);
    const auto items = ItemsOf(m_printer.core.Dc(dc).blocks.at(0));
    ASSERT_TRUE(items.count(Zqpf::kRenderDataFeatures));
    const CBytes& list = items.at(Zqpf::kRenderDataFeatures);
    ASSERT_GE(list.size(), 3u);
    EXPECT_EQ(list.back(), 0);
    EXPECT_EQ(list[list.size() - 2], 0);
    std::vector<std::string> texts;
    for (size_t at = 0; at + 1 < list.size();) {
        const std::string text(reinterpret_cast<const char*>(list.data() + at));
        texts.push_back(text);
        at += text.size() + 1;
    }
    ASSERT_EQ(texts.size() % 2, 0u);
    for (size_t i = 0; i < texts.size(); i += 2) {
        std::list<std::string> kind;
        ASSERT_EQ(m_printer.Sample().Manager().GetFeatureAttributeString(texts[i], "*OEMDataType:", kind), S_OK)
            << texts[i];
        ASSERT_FALSE(kind.empty());
        EXPECT_TRUE(kind.front() == "OEMDM" || kind.front() == "EXTERNAL_PRINTERDATA") << texts[i];
    }
    EXPECT_TRUE(DeleteDC(dc));
}

// The roads of a job that the spooler renders later: an ordinary process still sends the block
// by escape; the 32-bit host writes the job-information file, its owner's alone; and where the
// file may not be written (a shared printer of another machine that despools itself) or a file
// of that name is there already, a capture job at the front of the queue has its renderer write
// it.
TEST_F(CDocEventTest, TakesTheRoadsOfAJobRenderedLater)
{
    m_printer.core.spooled = true;
    {
        SCOPED_TRACE("an ordinary process");
        HDC dc = nullptr;
        ASSERT_GT(Print(&dc), 0);
        EXPECT_EQ(m_printer.core.Dc(dc).blocks.size(), 1u);
        EXPECT_TRUE(DeleteDC(dc));
    }
    PlvSetSetting("CommandLine", "C:\\Windows\\splwow64.exe 8192");
    {
        SCOPED_TRACE("the 32-bit host with the file allowed");
        HDC dc = nullptr;
        const int job = Print(&dc);
        ASSERT_GT(job, 0);
        EXPECT_TRUE(m_printer.core.Dc(dc).blocks.empty());
        EXPECT_TRUE(m_printer.core.CaptureDcs().empty());
        const std::string path = PlvMapPath(TempFolder() + FileNameOf(m_printer.Printer(), DWORD(job)));
        struct stat st{};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        bool read = false;
        const std::string bytes = plvtest::ReadHostFile(path, &read);
        ASSERT_TRUE(read);
        const auto items = ItemsOf(CBytes(bytes.begin(), bytes.end()));
        EXPECT_TRUE(items.count(Zqpf::kRenderDataJobInfo));
        EXPECT_TRUE(DeleteDC(dc));
        std::filesystem::remove(path);
    }
    struct CRow
    {
        const char* name;
        bool shared;
        bool planted;
    };
    for (const CRow& row : {CRow{"a link planted where the file goes", false, true},
                            CRow{"a shared network printer that despools itself", true, false}}) {
        SCOPED_TRACE(row.name);
        if (row.shared) MakeSharedNetworkPrinter(1);
        const std::string target = plvtest::Root() + "/elsewhere";
        plvtest::WriteHostFile(target, "theirs");
        std::string planted;
        m_printer.core.onStartDoc = [&](HDC, DWORD job) {
            if (!row.planted) return;
            planted = PlvMapPath(TempFolder() + FileNameOf(m_printer.Printer(), job));
            ASSERT_EQ(::symlink(target.c_str(), planted.c_str()), 0);
        };
        const size_t capturesBefore = m_printer.core.CaptureDcs().size();
        HDC dc = nullptr;
        const int job = Print(&dc);
        ASSERT_GT(job, 0);
        m_printer.core.onStartDoc = nullptr;
        EXPECT_TRUE(m_printer.core.Dc(dc).blocks.empty());
        EXPECT_EQ(plvtest::ReadHostFile(target), "theirs") << "the link was followed";
        const std::vector<plvtest::CRendererDouble::CDc> captures = m_printer.core.CaptureDcs();
        ASSERT_EQ(captures.size(), capturesBefore + 1);
        // The capture job was made with the application job's DEVMODE, marked, and went first.
        EXPECT_EQ(plvtest::CRendererDouble::CreatedJobType(m_printer.Printer(), captures.back().devmode), 1);
        Zqpf::CSpoolJobInfo capture(m_printer.Printer(), captures.back().jobId, 1);
        if (capture.Update()) {
            EXPECT_EQ(capture.GetInfo1()->Priority, 99u);
            EXPECT_EQ(std::u16string(capture.GetInfo1()->pDatatype), u"NT EMF 1.008");
        }
        if (!row.planted) {
            // The renderer of the capture job wrote the application job's file.
            const std::string path = PlvMapPath(TempFolder() + FileNameOf(m_printer.Printer(), DWORD(job)));
            bool read = false;
            const std::string bytes = plvtest::ReadHostFile(path, &read);
            ASSERT_TRUE(read);
            EXPECT_TRUE(ItemsOf(CBytes(bytes.begin(), bytes.end())).count(Zqpf::kRenderDataJobInfo));
            std::filesystem::remove(path);
        } else {
            std::filesystem::remove(planted);
        }
        EXPECT_TRUE(DeleteDC(dc));
    }
}

// A ResetDC inside a started job only marks the DEVMODE stale, and the next page end takes the
// renderer's image again; in a job rendered later the block goes to the renderer once more.
TEST_F(CDocEventTest, TakesTheRenderersDevmodeAgainAfterAReset)
{
    for (bool spooled : {false, true}) {
        SCOPED_TRACE(spooled ? "rendered later" : "held by the renderer");
        m_printer.core.spooled = spooled;
        HDC dc = m_printer.NewDc();
        ASSERT_NE(dc, nullptr);
        const DOCINFOW info{sizeof(DOCINFOW), u"reset", nullptr, nullptr, 0};
        ASSERT_GT(StartDocW(dc, &info), 0);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        const size_t before = m_printer.core.Codes(dc, true).size();
        ASSERT_EQ(ResetDCW(dc, m_printer.Sample().Devmode()), dc);
        std::vector<int> codes = m_printer.core.Codes(dc, true);
        const std::vector<int> atReset(codes.begin() + before, codes.end());
        EXPECT_EQ(atReset, spooled ? std::vector<int>{Zqpf::PESC_SEND_DATA} : std::vector<int>{});
        EXPECT_EQ(m_printer.core.Dc(dc).blocks.size(), spooled ? 2u : 1u);
        ASSERT_GT(StartPage(dc), 0);
        ASSERT_GT(EndPage(dc), 0);
        codes = m_printer.core.Codes(dc, true);
        const std::vector<int> atPageEnd(codes.begin() + before + atReset.size(), codes.end());
        EXPECT_EQ(atPageEnd, (std::vector<int>{Zqpf::PESC_QUERY_JOB, Zqpf::PESC_QUERY_JOB}));
        EXPECT_GT(EndDoc(dc), 0);
        EXPECT_TRUE(DeleteDC(dc));
    }
}

// The job-monitor component gives the job its client id, which the job information carries to
// the renderer; without the document monitor it carries none.
TEST_F(CDocEventTest, CarriesTheJobMonitorsClientIdToTheRenderer)
{
    ASSERT_NO_FATAL_FAILURE(plvtest::InstallJobMonitor());
    for (const char* use : {"Off", "On"}) {
        SCOPED_TRACE(use);
        m_printer.Set("UseDocumentMonitor", use);
        HDC dc = nullptr;
        const int job = Print(&dc);
        ASSERT_GT(job, 0);
        CJobInfo info;
        ASSERT_TRUE(info.Deserialize(ItemsOf(m_printer.core.Dc(dc).blocks.at(0)).at(Zqpf::kRenderDataJobInfo)));
        EXPECT_EQ(ItemText(info, CJobInfo::ClientJobId), std::string(use) == "On" ? "CLIENT-1.JOB-1" : "");
        EXPECT_TRUE(DeleteDC(dc));
    }
}

// The two texts of "pfsst_RQ4520" must keep their character rules, or the job's StartDoc fails
// and nothing of it stays queued.
TEST_F(CDocEventTest, RefusesAJobWhoseCheckedTextsBreakTheirRules)
{
    struct CRow
    {
        const char* name;
        const char* check;
        const char* egsi;
        const char* chhy;
        bool prints;
    };
    const CRow rows[] = {
        {"checks off", "Off", "caf\xC3\xA9", "x", true},
        {"both within their rules", "On", "Jo Doe", "Desk 7", true},
        {"a letter outside the first's rules", "On", "caf\xC3\xA9", "Desk 7", false},
        {"a letter outside the second's rules", "On", "Jo Doe", "\xC3\xBC", false},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        m_printer.Set("pfsst_RQ4520", row.check);
        m_printer.Set("EGSIName", row.egsi);
        m_printer.Set("CHHYName", row.chhy);
        const size_t before = QueuedJobs();
        const int job = Print();
        EXPECT_EQ(job > 0, row.prints);
        EXPECT_EQ(QueuedJobs(), before + (row.prints ? 1 : 0));
    }
}

// A form registration through a shared printer of another machine: a page language other than
// "PCL" asks (message 44) and, unless cancelled, has the renderer leave the form file out; "PCL"
// refuses it (message 104).
TEST_F(CDocEventTest, AsksBeforeAFormRegistrationThroughASharedConnection)
{
    MakeSharedNetworkPrinter(0);
    m_printer.core.spooled = true;
    m_printer.core.otherAnswer = 1;
    struct CRow
    {
        const char* name;
        const char* language;
        int answer;
        bool prints;
        UINT style;
    };
    const CRow rows[] = {
        {"PCL is refused", "PCL", IDOK, false, MB_ICONWARNING},
        {"PostScript, OK", "PS", IDOK, true, MB_OKCANCEL | MB_ICONINFORMATION},
        {"PostScript, Cancel", "PS", IDCANCEL, false, MB_OKCANCEL | MB_ICONINFORMATION},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<PlvMessageBoxRecord> shown;
        PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& record) {
            shown.push_back(record);
            return PlvMessageBoxAnswer{row.answer, false};
        });
        // The job type and the page language of the job, as its start made them.
        m_printer.core.onStartDoc = [&](HDC, DWORD) {
            const auto object = Zqpf::FindDocEvent(m_eventPrinter);
            ASSERT_NE(object, nullptr);
            ASSERT_EQ(object->Model().SetOptionString("PDLKind", row.language), S_OK);
            ASSERT_TRUE(object->JobInfo().SetItemString(CJobInfo::JobType, "Form"));
        };
        HDC dc = m_printer.NewDc();
        m_dc = dc;
        m_eventPrinter = m_printer.core.Dc(dc).printer;
        const DOCINFOW info{sizeof(DOCINFOW), u"form", nullptr, nullptr, 0};
        const int job = StartDocW(dc, &info);
        EXPECT_EQ(job > 0, row.prints);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0].type & 0xFF, row.style);
        const std::vector<int> codes = m_printer.core.Codes(dc);
        const bool disabled = std::find(codes.begin(), codes.end(), Zqpf::KVLESC_DISABLEFORMFILE) != codes.end();
        EXPECT_EQ(disabled, row.prints);
        if (job > 0) {
            EXPECT_GT(EndDoc(dc), 0);
        }
        EXPECT_TRUE(DeleteDC(dc));
        PlvSetMessageBoxHook(nullptr);
        m_printer.core.onStartDoc = nullptr;
    }
}

} // namespace

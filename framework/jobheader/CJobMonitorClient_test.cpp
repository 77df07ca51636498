/*
 * Checks the job-monitor record against fixed byte offsets and the values a test component reports
 * back. Three tests install that component, open a client for a job and send with a chosen clock;
 * Calls and DataGiven then load the same library to see what reached it. The other three need no
 * component: they look at the empty record, at a failed Open and at Load. COptionModel supplies
 * the settings where a test needs them, and a null model stands for none.
 */
#include "framework/jobheader/CJobMonitorClient.h"

#include "framework/foundation/job_monitor.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/jobheader/CJobInfo.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/paths.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

using Zqpf::CJobInfo;
using Zqpf::CJobMonitorClient;

constexpr const char16_t* kLibrary = plvtest::kJobMonitorLibrary;

// A model with a few options.
class COptionModel : public Zqpf::CDeviceModelMgrStub
{
public:
    // Holds numbers as decimal text too, since GetOptionInt converts on reading. A keyword that is
    // absent gives E_FAIL, which is how a test leaves a setting unset.
    std::map<std::string, std::string> options;
    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        const auto it = options.find(keyword);
        if (it == options.end()) return E_FAIL;
        option = it->second;
        return S_OK;
    }
    HRESULT GetOptionInt(const std::string& keyword, INT& value) override
    {
        const auto it = options.find(keyword);
        if (it == options.end()) return E_FAIL;
        // std::stoi throws on text that does not start with a number, so an option read as an
        // integer must be stored as digits.
        value = std::stoi(it->second);
        return S_OK;
    }
};

// The record's bytes as the component read them.
std::vector<BYTE> DataGiven(int* extended)
{
    plvtest::CTestLibrary library(kLibrary);
    const auto data = library.Proc<size_t (*)(BYTE*, size_t, long long*, int*)>("PlvTestWybData");
    long long first = 0;
    // The first call passes no buffer and its return value sizes the vector; the second call fills
    // it.
    std::vector<BYTE> bytes(data(nullptr, 0, &first, extended));
    data(bytes.data(), bytes.size(), &first, extended);
    return bytes;
}

// Reads one of the component's counters. The difference of counters 0 and 1 drops by one when a
// connection closes, and counter 2 rises by one with an Exec. The tests compare differences only,
// so counts left by an earlier test do no harm.
int Calls(int which)
{
    plvtest::CTestLibrary library(kLibrary);
    return library.Proc<int (*)(int)>("PlvTestWybCalls")(which);
}

// The expected block is built from plain numbers instead of the class constants, so a constant
// moved by mistake fails here. Comparing all 1496 bytes also proves that everything outside the
// five values is zero, including the handle and the address of record B.
TEST(CJobMonitorClientTest, InitLaysOutTheEmptyRecord)
{
    CJobMonitorClient client;
    const auto bytes = client.Bytes();
    std::vector<BYTE> expected(CJobMonitorClient::kSize, 0);
    const auto put = [&](size_t offset, DWORD value) { std::memcpy(expected.data() + offset, &value, 4); };
    put(8, 608);
    put(12, 1);
    put(16, 3);
    put(20, 11);
    put(616, 812);
    EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.end()), expected);
    EXPECT_FALSE(client.IsOpen());
}

TEST(CJobMonitorClientTest, OpenFillsTheRecordFromTheJobAndTheSettings)
{
    plvtest::InstallJobMonitor("full");
    COptionModel model;
    // The time is packed with the hour in the high byte: 23 * 256 + 30 = 5918, stored as the text
    // "5918".
    model.options = {{"StapleInMenu", "Off"}, {"DelayedPrintTime", std::to_string((23 << 8) | 30)}};
    CJobInfo job;
    // 300 characters for a field of 260, so the copy has to cut.
    ASSERT_TRUE(job.SetItemString(CJobInfo::DocumentName, std::string(300, 'd')));
    ASSERT_TRUE(job.SetItemString(CJobInfo::PrinterName, "PLV Aurora C4530 MFP"));
    ASSERT_TRUE(job.SetItemString(CJobInfo::UserName, "alice"));
    ASSERT_TRUE(job.SetItemString(CJobInfo::PortName, "IP_10.0.0.5"));
    ASSERT_TRUE(job.SetItemString(CJobInfo::JobDestination, "invoice"));
    ASSERT_TRUE(job.SetItemString(CJobInfo::JobType, "DelayedPrint"));

    CJobMonitorClient client;
    ASSERT_TRUE(client.Open(&job, &model));
    EXPECT_TRUE(client.IsOpen());
    EXPECT_EQ(client.GetText(CJobMonitorClient::kJobId), "JOB-1");
    EXPECT_EQ(client.GetText(CJobMonitorClient::kClientId), "CLIENT-1");
    EXPECT_EQ(job.GetItemString(CJobInfo::ClientJobId), "CLIENT-1.JOB-1");
    EXPECT_EQ(client.GetText(CJobMonitorClient::kDocumentName), std::string(260, 'd'))
        << "the field is filled without a terminator";
    // Byte 259 is the last of the field. With no NUL there, a reader must stop at the field's
    // size, as GetText does.
    EXPECT_NE(client.Bytes()[CJobMonitorClient::kDocumentName.offset + 259], 0);
    EXPECT_EQ(client.GetText(CJobMonitorClient::kPrinterName), "PLV Aurora C4530 MFP");
    EXPECT_EQ(client.GetText(CJobMonitorClient::kUserName), "alice");
    EXPECT_EQ(client.GetText(CJobMonitorClient::kPortNameA), "IP_10.0.0.5");
    EXPECT_EQ(client.GetText(CJobMonitorClient::kPortNameB), "IP_10.0.0.5");
    EXPECT_EQ(client.GetText(CJobMonitorClient::kJobDestination), "invoice");
    EXPECT_EQ(client.GetDword(CJobMonitorClient::kJobKind), CJobMonitorClient::kKindDelayedPrint);
    EXPECT_EQ(client.GetDword(CJobMonitorClient::kStapleInMenu), 0u);
    EXPECT_EQ(client.GetDelayedTime(), (23 << 8) | 30);

    // Sent at 23:45:00 the delayed job waits until 23:30 of the next day.
    const int before = Calls(0) - Calls(1);
    // From 23:45 to 23:30 the next day is 86400 - 900 = 85500 seconds. The two arguments are
    // independent: the time stamp comes from the first, the delay from the local clock. SYSTEMTIME
    // lists the day of the week before the day.
    client.SendAt(1700000000, SYSTEMTIME{2026, 12, 2, 15, 23, 45, 0, 0});
    EXPECT_TRUE(client.IsAccepted());
    EXPECT_EQ(client.GetDword(CJobMonitorClient::kTimeStamp), 1700000000u);
    EXPECT_EQ(client.GetDword(CJobMonitorClient::kDelay), 85500u);
    int extended = 0;
    const std::vector<BYTE> given = DataGiven(&extended);
    EXPECT_EQ(extended, 1);
    const auto bytes = client.Bytes();
    // Bytes 8 to 1427 are 608 + 812 = 1420 bytes; the handle, client id, accepted flag and delayed
    // time are not part of what the component reads. This must run before Close, which resets the
    // block that the span looks into.
    EXPECT_EQ(given, std::vector<BYTE>(bytes.begin() + 8, bytes.begin() + 1428))
        << "record A and the one record B after it";
    const int execs = Calls(2);
    EXPECT_TRUE(client.Exec());
    EXPECT_EQ(Calls(2), execs + 1);
    client.Close();
    EXPECT_FALSE(client.IsOpen());
    // The count was taken while this connection was open, so closing it leaves one fewer.
    EXPECT_EQ(Calls(0) - Calls(1), before - 1) << "the connection ended";
}

TEST(CJobMonitorClientTest, JobKindsAndTheFaxDestinationKind)
{
    plvtest::InstallJobMonitor("compact");
    struct Row
    {
        const char* name;
        std::string jobType;
        std::string faxCommands;
        DWORD kind;
    };
    // Both fax rows carry the same first attribute; the added @DESE=1 turns kind 1 into 6. They
    // also differ in line ends, one using LF and the other CR LF with nothing after the last line.
    const std::vector<Row> rows = {
        {"secure print", "SecurePrint", "", 3},
        {"sample print", "SamplePrint", "", 4},
        {"mail box", "SaveToMailBox", "", 9},
        {"form", "Form", "", 8},
        {"normal print", "NormalPrint", "", 0},
        {"fax without a direct line", "Fax", "@PJL SET JOBATTR=\"@FAXN=1\"\n", 1},
        {"fax with a direct line", "Fax", "@PJL SET JOBATTR=\"@FAXN=1\"\r\n@PJL SET JOBATTR=\"@DESE=1\"", 6},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CJobInfo job;
        ASSERT_TRUE(job.SetItemString(CJobInfo::JobType, row.jobType));
        if (!row.faxCommands.empty()) {
            ASSERT_TRUE(job.SetItemString(CJobInfo::FaxCommands, row.faxCommands));
            ASSERT_TRUE(job.SetItemString(CJobInfo::FaxMonitorLine1, "line one"));
        }
        CJobMonitorClient client;
        ASSERT_TRUE(client.Open(&job, nullptr));
        EXPECT_EQ(client.GetDword(CJobMonitorClient::kJobKind), row.kind);
        EXPECT_EQ(client.GetDword(CJobMonitorClient::kStapleInMenu), 1u) << "no model: not read as Off";
        EXPECT_EQ(client.GetText(CJobMonitorClient::kFaxLine1), row.faxCommands.empty() ? "" : "line one");
        client.SendAt(1, SYSTEMTIME{});
        // Starts at 1 so that the 0 expected below must have been written by the component.
        int extended = 1;
        EXPECT_EQ(DataGiven(&extended).size(), 536u + 660u) << "the compact component gets the old layout";
        EXPECT_EQ(extended, 0);
    }
}

TEST(CJobMonitorClientTest, DelayIsNeverNegative)
{
    struct Row
    {
        const char* name;
        int hour, minute;
        WORD nowHour, nowMinute, nowSecond;
        DWORD delay;
    };
    // Worked out: 10:00:00 less 9:00:30 is 3570 seconds. 9:15:00 is already 40 seconds past but in
    // the current minute, so it gives 0 and does not move to tomorrow. 0:00 is earlier than 23:59,
    // so it means the next midnight, one second away.
    const std::vector<Row> rows = {
        {"later today", 10, 0, 9, 0, 30, 3570},
        {"tomorrow", 23, 30, 23, 45, 0, 85500},
        {"this minute", 9, 15, 9, 15, 40, 0},
        {"midnight", 0, 0, 23, 59, 59, 1},
    };
    plvtest::InstallJobMonitor("full");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        COptionModel model;
        model.options = {{"DelayedPrintTime", std::to_string((row.hour << 8) | row.minute)}};
        CJobInfo job;
        ASSERT_TRUE(job.SetItemString(CJobInfo::JobType, "DelayedPrint"));
        CJobMonitorClient client;
        ASSERT_TRUE(client.Open(&job, &model));
        client.SendAt(0, SYSTEMTIME{2026, 12, 2, 15, row.nowHour, row.nowMinute, row.nowSecond, 0});
        EXPECT_EQ(client.GetDword(CJobMonitorClient::kDelay), row.delay);
    }
}

// After a failed Open the client stays usable: sending and Exec do nothing harmful, and the job
// gets no ClientJobId.
TEST(CJobMonitorClientTest, WithoutTheComponentNothingOpens)
{
    CJobInfo job;
    CJobMonitorClient client;
    EXPECT_FALSE(client.Open(&job, nullptr));
    EXPECT_FALSE(client.IsOpen());
    client.SendAt(5, SYSTEMTIME{});
    EXPECT_FALSE(client.IsAccepted());
    EXPECT_FALSE(client.Exec());
    EXPECT_TRUE(job.GetItemString(CJobInfo::ClientJobId).empty());
}

// A record from elsewhere is checked whole; its handle and record address are never taken.
TEST(CJobMonitorClientTest, LoadChecksTheRecordAndTakesNoAddresses)
{
    CJobMonitorClient source;
    // A freshly initialised record already meets Load's conditions: sizes and fixed values set,
    // kind 0, accepted 0, time 0:00. The document name is added so that the test can tell a loaded
    // record from an untouched one.
    std::vector<BYTE> good(source.Bytes().begin(), source.Bytes().end());
    std::memcpy(good.data() + CJobMonitorClient::kDocumentName.offset, "report", 6);
    // Patches a copy, so a row differs from the good record only in the bytes it names.
    const auto with = [&](size_t offset, std::vector<BYTE> bytes) {
        std::vector<BYTE> b = good;
        std::memcpy(b.data() + offset, bytes.data(), bytes.size());
        return b;
    };
    const auto dword = [](DWORD v) {
        std::vector<BYTE> b(4);
        std::memcpy(b.data(), &v, 4);
        return b;
    };
    struct Row
    {
        const char* name;
        std::vector<BYTE> bytes;
        bool ok;
    };
    // Kind 7 is a gap between the known codes 6 and 8. The delayed time is stored low byte first,
    // so {0, 24} is hour 24, minute 0, and {60, 1} is hour 1, minute 60.
    const std::vector<Row> rows = {
        {"a good record", good, true},
        {"with a handle and an address", with(0, std::vector<BYTE>(8, 0x41)), true},
        {"short", std::vector<BYTE>(good.begin(), good.end() - 1), false},
        {"long",
         [&] {
             auto b = good;
             b.push_back(0);
             return b;
         }(),
         false},
        {"record A's size", with(8, dword(609)), false},
        {"record A's count", with(12, dword(2)), false},
        {"record B's size", with(616, dword(0)), false},
        {"an unknown job kind", with(620, dword(7)), false},
        {"an accepted byte of 2", with(1492, {2}), false},
        {"hour 24", with(1494, {0, 24}), false},
        {"minute 60", with(1494, {60, 1}), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CJobMonitorClient client;
        EXPECT_EQ(client.Load(row.bytes), row.ok);
        // A refused record leaves the client as Init made it, hence the empty name.
        EXPECT_EQ(client.GetText(CJobMonitorClient::kDocumentName), row.ok ? "report" : "");
        EXPECT_FALSE(client.IsOpen());
        // Starts non-null so that the null checked below must come from the block.
        void* address = reinterpret_cast<void*>(1);
        std::memcpy(&address, client.Bytes().data() + CJobMonitorClient::kRecordBPointer, sizeof address);
        EXPECT_EQ(address, nullptr);
    }
}

} // namespace

/*
 * Checks the record conversion on plain byte vectors first, then loading, user counting and
 * forwarding against test builds of the library. Record makes the input for both groups. The
 * builds differ in the entries they offer: "full" receives the extended record, "compact" gets the
 * converted one, and "broken" lacks a required entry. What the library received is read back
 * through its PlvTest entries, reached by a CTestLibrary opened after the installation.
 */
#include "framework/foundation/job_monitor.h"

#include "framework/foundation/testhelpers/outside_libraries.h"

#include "platform/reset.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using namespace Zqpf;

constexpr const char16_t* kMonitor = plvtest::kJobMonitorProgram;
constexpr const char16_t* kLibrary = plvtest::kJobMonitorLibrary;

// Takes no reference on the module, so the check does not disturb the release it observes.
bool IsLoaded(const std::u16string& path)
{
    return GetModuleHandleW(path.c_str()) != nullptr;
}

void PutInt(std::vector<BYTE>& b, size_t offset, INT32 value)
{
    std::memcpy(b.data() + offset, &value, 4);
}
// Writes no NUL: a text shorter than its field ends at the zeros already in the record. Neither
// this nor PutInt checks that the data fits.
void PutText(std::vector<BYTE>& b, size_t offset, const std::string& text)
{
    std::memcpy(b.data() + offset, text.data(), text.size());
}
INT32 GetInt(const std::vector<BYTE>& b, size_t offset)
{
    INT32 v = 0;
    std::memcpy(&v, b.data() + offset, 4);
    return v;
}
// Returns exactly `size` bytes, NULs included, so a comparison also covers the terminator and the
// padding.
std::string GetText(const std::vector<BYTE>& b, size_t offset, size_t size)
{
    return std::string(reinterpret_cast<const char*>(b.data() + offset), size);
}

// An extended record with the given job kind and destination kinds.
std::vector<BYTE> Record(INT32 jobKind, std::initializer_list<INT32> destinationKinds)
{
    std::vector<BYTE> r(kJobMonitorHeadSize + kJobMonitorEntrySize * destinationKinds.size(), 0xEE);
    // The head is zeroed here and each entry in the loop, so none of the 0xEE fill remains; the
    // shorter texts rely on these zeros for their end.
    std::memset(r.data(), 0, kJobMonitorHeadSize);
    PutInt(r, 0, 608);
    PutInt(r, 4, static_cast<INT32>(destinationKinds.size()));
    PutInt(r, 8, jobKind);
    PutInt(r, 12, 11);
    PutText(r, 16, "PORT1:");
    PutText(r, 276, std::string(256, 'P')); // fills its field: no terminator
    size_t i = 0;
    for (INT32 kind : destinationKinds) {
        // Entry 1 starts at 608 + 812 = 1420. Its index goes into its number and some of its
        // texts, so an entry copied from the wrong place is noticed.
        const size_t e = kJobMonitorHeadSize + i * kJobMonitorEntrySize;
        std::memset(r.data() + e, 0, kJobMonitorEntrySize);
        PutInt(r, e + 0, 812);
        PutInt(r, e + 4, kind);
        PutInt(r, e + 8, 1000 + static_cast<INT32>(i));
        PutText(r, e + 12, "IP_10.0.0." + std::to_string(i));
        PutText(r, e + 272, "JOB-" + std::to_string(i));
        PutText(r, e + 336, "Report.pdf");
        PutText(r, e + 596, std::string(32, 'L')); // fills its field
        PutText(r, e + 628, "line 2");
        ++i;
    }
    return r;
}

TEST(JobMonitorRecordTest, ConvertsToTheCompactLayout)
{
    const std::vector<BYTE> record = Record(3, {6, 4});
    std::vector<BYTE> compact;
    ASSERT_TRUE(ConvertJobMonitorRecord(record, compact));
    ASSERT_EQ(compact.size(), 1856u) << "536 + 2 x 660";
    EXPECT_EQ(GetInt(compact, 0), 2);
    EXPECT_EQ(GetInt(compact, 4), 2) << "job kind 3";
    EXPECT_EQ(GetInt(compact, 8), 11);
    // The explicit length of 7 keeps the NUL after the six characters in the comparison; a plain
    // literal would stop before it.
    EXPECT_EQ(GetText(compact, 12, 7), std::string("PORT1:\0", 7));
    // The text fills 272 to 527, right up to the pointer at 528, so a terminator written after it
    // would damage the pointer.
    EXPECT_EQ(GetText(compact, 272, 256), std::string(256, 'P'));
    const BYTE* first = nullptr;
    std::memcpy(&first, compact.data() + 528, sizeof first);
    // Holds because the conversion moves its block into `compact`; the address is that of the
    // vector's own storage.
    EXPECT_EQ(first, compact.data() + 536) << "the head points at its first entry";

    struct Row
    {
        const char* name;
        size_t index;
        INT32 marked;
    } rows[] = {{"kind 6 is marked 1", 0, 1}, {"kind 4 is marked 0", 1, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Entry 1 of the compact block starts at 536 + 660 = 1196.
        const size_t e = 536 + row.index * 660;
        EXPECT_EQ(GetInt(compact, e + 0), 660);
        EXPECT_EQ(GetInt(compact, e + 4), row.marked);
        EXPECT_EQ(GetInt(compact, e + 8), 1000 + static_cast<INT32>(row.index));
        EXPECT_EQ(GetText(compact, e + 12, 12),
                  "IP_10.0.0." + std::to_string(row.index) + std::string(1, '\0'));
        EXPECT_EQ(GetText(compact, e + 272, 6), "JOB-" + std::to_string(row.index) + std::string(1, '\0'));
        EXPECT_EQ(GetText(compact, e + 336, 11), std::string("Report.pdf\0", 11));
        // The full field runs straight into the next one at 628, so a reader has to stop at 32
        // bytes and not look for a NUL.
        EXPECT_EQ(GetText(compact, e + 596, 32), std::string(32, 'L'));
        // Six characters and 26 zeros: the whole field is compared to show its padding.
        EXPECT_EQ(GetText(compact, e + 628, 32), std::string("line 2") + std::string(26, '\0'));
    }
}

TEST(JobMonitorRecordTest, DestinationKindsAndJobKinds)
{
    // The same number serves as job kind and destination kind, which shows that 3 matters only in
    // the head and 6 only in an entry.
    for (INT32 kind : {0, 1, 3, 4, 5, 6, 7}) {
        SCOPED_TRACE(kind);
        std::vector<BYTE> compact;
        ASSERT_TRUE(ConvertJobMonitorRecord(Record(kind, {kind}), compact));
        EXPECT_EQ(GetInt(compact, 536 + 4), kind == 6 ? 1 : 0);
        EXPECT_EQ(GetInt(compact, 4), kind == 3 ? 2 : 0);
    }
}

TEST(JobMonitorRecordTest, RefusesRecordsShorterThanTheirCount)
{
    std::vector<BYTE> out{1, 2, 3};
    std::vector<BYTE> record = Record(0, {6, 6});
    // Two entries need 608 + 2 x 812 = 2232 bytes; one byte less is refused.
    EXPECT_FALSE(ConvertJobMonitorRecord(std::span(record).first(record.size() - 1), out));
    EXPECT_FALSE(ConvertJobMonitorRecord(std::span(record).first(100), out));
    // From here the vector has its full size again, and only the count is changed.
    PutInt(record, 4, -1);
    EXPECT_FALSE(ConvertJobMonitorRecord(record, out));
    PutInt(record, 4, kMaxJobMonitorEntries + 1);
    EXPECT_FALSE(ConvertJobMonitorRecord(record, out));
    EXPECT_EQ(out, (std::vector<BYTE>{1, 2, 3})) << "unchanged";
    // With a count of 0 the 1624 bytes after the head are surplus. They are accepted, and the
    // result is the head alone.
    PutInt(record, 4, 0);
    ASSERT_TRUE(ConvertJobMonitorRecord(record, out));
    EXPECT_EQ(out.size(), 536u);
}

TEST(JobMonitorTest, CountsItsUsersAndReleasesTheLibraryWithTheLast)
{
    plvtest::InstallJobMonitor("full");
    // Preset to 1, so the 0 below shows that the call wrote it.
    int error = 1;
    HANDLE first = JobMonitorLoadApi(0, &error);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(error, 0);
    EXPECT_TRUE(IsLoaded(kLibrary));
    HANDLE second = JobMonitorInitialize(0);
    ASSERT_NE(second, nullptr);
    // 7 is the test library's own answer, passed through unchanged.
    EXPECT_EQ(JobMonitorUninitialize(first), 7);
    EXPECT_TRUE(IsLoaded(kLibrary)) << "one user left";
    EXPECT_EQ(JobMonitorUninitialize(second), 7);
    EXPECT_FALSE(IsLoaded(kLibrary)) << "released with the last";
    // The table was cleared with the last user, so this call answers 0 without reaching the
    // library.
    EXPECT_EQ(JobMonitorUninitialize(second), 0) << "unbound now";
}

TEST(JobMonitorTest, PassesTheRecordAsItIsToTheExtendedEntry)
{
    plvtest::InstallJobMonitor("full");
    plvtest::CTestLibrary library(kLibrary);
    HANDLE client = JobMonitorInitialize(0);
    ASSERT_NE(client, nullptr);
    char jobId[64] = {}, clientId[64] = {};
    EXPECT_EQ(JobMonitorCreateJobId(client, jobId), 1);
    EXPECT_EQ(JobMonitorCreateClientId(client, clientId), 1);
    EXPECT_STREQ(jobId, "JOB-1");
    EXPECT_STREQ(clientId, "CLIENT-1");

    const std::vector<BYTE> record = Record(3, {6});
    EXPECT_EQ(JobMonitorSetData(client, record.data()), 12);
    const auto data = library.Proc<size_t (*)(BYTE*, size_t, long long*, int*)>("PlvTestWybData");
    ASSERT_NE(data, nullptr);
    std::vector<BYTE> got(4096);
    long long firstEntry = 0;
    int extended = 0;
    // The inner call runs first, filling the 4096 bytes and answering how many were received;
    // resize then cuts the vector to that length, 608 + 812 = 1420 for one entry.
    got.resize(data(got.data(), got.size(), &firstEntry, &extended));
    EXPECT_EQ(extended, 1);
    EXPECT_TRUE(plvtest::BytesEqual(got, record));

    JobMonitorExec(client);
    // JobMonitorExec returns nothing, so the library's own call counter has to show that the call
    // arrived.
    EXPECT_EQ(library.Proc<int (*)(int)>("PlvTestWybCalls")(2), 1);
    EXPECT_EQ(JobMonitorUninitialize(client), 7);
}

TEST(JobMonitorTest, AnOlderLibraryReceivesTheCompactRecord)
{
    plvtest::InstallJobMonitor("compact");
    plvtest::CTestLibrary library(kLibrary);
    HANDLE client = JobMonitorInitialize(0);
    ASSERT_NE(client, nullptr);
    const std::vector<BYTE> record = Record(0, {6, 3});
    EXPECT_EQ(JobMonitorSetData(client, record.data()), 11);
    const auto data = library.Proc<size_t (*)(BYTE*, size_t, long long*, int*)>("PlvTestWybData");
    std::vector<BYTE> got(4096);
    long long firstEntry = 0;
    // Starts at 1, the opposite of the expected answer, so that a value left unwritten would fail
    // the check.
    int extended = 1;
    got.resize(data(got.data(), got.size(), &firstEntry, &extended));
    EXPECT_EQ(extended, 0);
    EXPECT_EQ(firstEntry, 536) << "the head points at offset 536 of the block";
    // The expected bytes come from the same conversion, so this test covers the choice of entry
    // and the handing over; the layout is checked field by field in ConvertsToTheCompactLayout.
    std::vector<BYTE> expected;
    ASSERT_TRUE(ConvertJobMonitorRecord(record, expected));
    // The eight bytes at 528 hold an address that differs from block to block, so they are cleared
    // on both sides. `firstEntry` above has already checked where the received one pointed.
    std::memset(expected.data() + 528, 0, 8);
    std::memset(got.data() + 528, 0, 8);
    EXPECT_TRUE(plvtest::BytesEqual(got, expected));
    EXPECT_EQ(JobMonitorUninitialize(client), 7);
}

TEST(JobMonitorTest, ALibraryLackingARequiredEntryIsReleasedAtOnce)
{
    plvtest::InstallJobMonitor("broken");
    int error = 0;
    EXPECT_EQ(JobMonitorLoadApi(0, &error), nullptr);
    EXPECT_EQ(error, kJobMonitorMissingEntry);
    EXPECT_FALSE(IsLoaded(kLibrary));
    // The failure left no user behind, so this call tries the binding anew and fails the same way.
    EXPECT_EQ(JobMonitorInitialize(0), nullptr);
    char text[64] = {};
    EXPECT_EQ(JobMonitorCreateJobId(nullptr, text), 0);
    EXPECT_EQ(JobMonitorCreateClientId(nullptr, text), 0);
    const std::vector<BYTE> record = Record(0, {6});
    // The record is a valid one; the 0 comes from the unbound entry.
    EXPECT_EQ(JobMonitorSetData(nullptr, record.data()), 0);
    JobMonitorExec(nullptr);
    EXPECT_EQ(JobMonitorUninitialize(nullptr), 0);
}

TEST(JobMonitorTest, ANullClientFromTheLibraryTakesItsUserBack)
{
    plvtest::InstallJobMonitor("full");
    {
        // The test's own hold ends with this block. Kept any longer, it would leave the module
        // loaded and hide whether the failed initialise released its user.
        plvtest::CTestLibrary library(kLibrary);
        library.Proc<void (*)(HANDLE)>("PlvTestWybSetClient")(nullptr);
        EXPECT_EQ(JobMonitorInitialize(0), nullptr);
    }
    EXPECT_FALSE(IsLoaded(kLibrary)) << "the failed initialise released the library";
}

TEST(JobMonitorTest, TheClientIsAbsentWithoutItsInstallation)
{
    // The last row's path has 3 + 130 + 4 = 137 characters, more than the 128 with the NUL that
    // the client reads, so the registry query fails. The bare name has a copy in System32, which a
    // plain load by name would find.
    struct Row
    {
        const char* name;
        void (*prepare)();
    } rows[] = {
        {"no registry key", [] { ASSERT_TRUE(plvtest::InstallBuiltFile("modules/wyb_full.dll", kLibrary)); }},
        {"monitor program missing",
         [] {
             plvtest::InstallJobMonitor("full");
             std::filesystem::remove(PlvMapPath(kMonitor));
         }},
        {"library missing",
         [] {
             plvtest::InstallJobMonitor(nullptr);
             std::filesystem::remove(PlvMapPath(kLibrary));
         }},
        {"bare library name, though one lies on the search path",
         [] {
             plvtest::InstallJobMonitor("full", u"wybapi.dll");
             ASSERT_TRUE(
                 plvtest::InstallBuiltFile("modules/wyb_full.dll", u"C:\\Windows\\System32\\wybapi.dll"));
         }},
        {"relative library path", [] { plvtest::InstallJobMonitor("full", u"DocMon\\wybapi.dll"); }},
        {"a path longer than its value may be",
         [] { plvtest::InstallJobMonitor("full", u"C:\\" + std::u16string(130, u'x') + u".dll"); }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one test, so the state and the registry key left by the row before must
        // go first; a leftover installation could let a later row succeed.
        PlvResetProcessState();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Ordell");
        row.prepare();
        int error = 1;
        EXPECT_EQ(JobMonitorLoadApi(0, &error), nullptr);
        // Each row fails before any entry is looked up, so the missing-entry code does not appear.
        EXPECT_EQ(error, 0);
    }
}

} // namespace

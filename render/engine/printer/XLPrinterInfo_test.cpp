#include "render/engine/printer/XLPrinterInfo.h"
#include "render/engine/printer/XLJobMonitor.h"

#include "render/engine/XLPDEV.h"

#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/registry.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<BYTE> Table(const std::u16string& text)
{
    std::vector<BYTE> bytes(text.size() * 2);
    std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

// The stored table is outside input: every text must end within it, and the empty text that
// ends the table too; a table cut anywhere is refused whole.
TEST(XLFontSubTableTest, StoredTablesAreCheckedWhole)
{
    using namespace std::string_literals;
    struct Row
    {
        const char* name;
        std::vector<BYTE> bytes;
        bool valid;
    } rows[] = {
        {"two pairs", Table(u"Arial\0Helvetica\0Times\0Times Roman\0\0"s), true},
        {"empty table", Table(u"\0"s), true},
        {"no end", Table(u"Arial\0Helvetica\0"s), false},
        {"a substitute cut", Table(u"Arial\0Helv"s), false},
        {"a name without its substitute", Table(u"Arial\0"s), false},
        {"odd size", {0x41, 0, 0}, false},
        {"nothing", {}, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(XLIsValidFontSubTable(row.bytes), row.valid);
    }
}

// A stored table of the printer's data is taken when whole; a broken one gives the device
// data's table instead; names are compared exactly.
TEST(XLFontSubTableTest, PrinterDataThenDeviceData)
{
    using namespace std::string_literals;
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    XLPDEV pdev{};
    pdev.printer = sample.Printer();
    HANDLE admin = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    ASSERT_TRUE(OpenPrinterW(u"PLV Aurora C4530 MFP", &admin, &all));
    auto store = [&](const std::vector<BYTE>& bytes, DWORD size) {
        ASSERT_EQ(SetPrinterDataW(admin, u"FontSubTable", REG_BINARY, bytes.data(), static_cast<DWORD>(bytes.size())),
                  ERROR_SUCCESS);
        ASSERT_EQ(SetPrinterDataW(admin, u"FontSubTableSize", REG_DWORD, reinterpret_cast<BYTE*>(&size), 4),
                  ERROR_SUCCESS);
    };
    const std::vector<BYTE> good = Table(u"Arial\0Helvetica\0\0"s);
    store(good, static_cast<DWORD>(good.size()));
    XLFontSubTable* table = XLGetFontSubTable(&pdev);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(std::u16string(XLFindFontSub(table, u"Arial")), u"Helvetica");
    EXPECT_EQ(XLFindFontSub(table, u"arial"), nullptr);
    XLFreeFontSubTable(table);
    // The size that the data claims must be the bytes stored.
    store(good, static_cast<DWORD>(good.size() + 2));
    pdev.deviceData = nullptr;
    EXPECT_EQ(XLGetFontSubTable(&pdev), nullptr); // no device data to fall back on either
    ClosePrinter(admin);
}

// Delays of a job for 08:30, the job kinds and the text limits of a registration.
TEST(XLJobMonitorTest, DelayKindAndLimits)
{
    SYSTEMTIME at{};
    at.wHour = 8;
    at.wMinute = 30;
    EXPECT_EQ(XLJobMonitorDelay(8, 30, at), 86400);
    at.wHour = 8;
    at.wMinute = 29;
    at.wSecond = 59;
    EXPECT_EQ(XLJobMonitorDelay(8, 30, at), 1);
    const std::pair<DWORD, WORD> kinds[] = {{1, 3}, {2, 4}, {3, 9}, {4, 5}, {7, 0}};
    for (const auto& [type, kind] : kinds) EXPECT_EQ(XLJobMonitorKind(type, 0, 0), kind) << type;
    EXPECT_EQ(XLJobMonitorKind(5, 1, 0), 6);
    EXPECT_EQ(XLJobMonitorKind(5, 0, 0), 1);
    EXPECT_EQ(XLJobMonitorKind(9, 0, 1), 8);

    const std::string text79(79, 'j'), text80(80, 'j');
    XLJobDescriptor d{0, 1, 3, "FILE:", "doc", text80.c_str(), "printer", "user", "", nullptr, nullptr, 0, 0};
    HANDLE handle = nullptr;
    char id[64] = {};
    EXPECT_EQ(XLJobMonitorOpen(&handle, id, &d), kXLMonitorTooLong);
    d.jobText = text79.c_str();
    // Accepted texts: without the component the registration is unavailable, not refused.
    EXPECT_EQ(XLJobMonitorOpen(&handle, id, &d), kXLMonitorUnavailable);
    d.userName = nullptr;
    EXPECT_EQ(XLJobMonitorOpen(&handle, id, &d), kXLMonitorMissing);
    d.userName = "user";
    d.oneShot = 2;
    EXPECT_EQ(XLJobMonitorOpen(&handle, id, &d), kXLMonitorBadFlag);

    // The record: B then A, B pointing at A; the job text where the flag asks.
    std::vector<BYTE> block(kXLMonitorRecordBSize + kXLMonitorRecordASize);
    d.oneShot = 0;
    d.kind = kXLMonitorKindDelayed;
    d.hour = 8;
    d.minute = 30;
    XLFillJobMonitorRecord(block.data(), d, "C.J", 0x100000005ull, at);
    DWORD value = 0;
    std::memcpy(&value, block.data(), 4);
    EXPECT_EQ(value, 608u);
    const BYTE* a = nullptr;
    std::memcpy(&a, block.data() + 600, sizeof a);
    EXPECT_EQ(a, block.data() + 608);
    std::memcpy(&value, a + 8, 4);
    EXPECT_EQ(value, 5u);
    std::memcpy(&value, a + 664, 4);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a + 732)), text79);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a + 272)), "C.J");
}

// "*CapSupport_ENABLE_NQD_INTERACTION:" must be exactly "True": the sample says "False", and a
// context without a description says nothing.
TEST(XLJobMonitorTest, MarkingPluginNeedsExactlyTrue)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    plvrendertest::CDeviceContext dc(&sample.Manager(), sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    EXPECT_EQ(XLCanUseMarkingPlugin(dc.Context(), "PLV Aurora C4530 MFP"), 0);
}

// The one-shot file is read once, only when it is the user's own regular file in a folder that
// others cannot write, and at most its 64 bytes.
TEST(XLJobMonitorTest, OneShotFile)
{
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(plvrendertest::TestOutputPath("oneshot"));
    fs::create_directories(folder);
    fs::permissions(folder, fs::perms::owner_all);
    auto write = [](const fs::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary) << bytes;
    };
    std::string content(64, '\0');
    std::memcpy(content.data(), "first text", 10);
    std::memcpy(content.data() + 32, std::string(32, 'x').data(), 32); // no zero within its 32 bytes
    const fs::path file = folder / "job.vzj";
    char first[32], second[32];

    write(file, content);
    ASSERT_EQ(XLReadOneShotPath(file.string(), first, second), 1);
    EXPECT_STREQ(first, "first text");
    EXPECT_EQ(std::string(second), std::string(31, 'x'));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(XLReadOneShotPath(file.string(), first, second), 0); // read once

    // A link in its place is not followed, and nothing is deleted.
    const fs::path target = folder / "elsewhere";
    write(target, content);
    fs::create_symlink(target, file);
    EXPECT_EQ(XLReadOneShotPath(file.string(), first, second), 0);
    EXPECT_TRUE(fs::exists(target));
    fs::remove(file);
    // A short file is a failed read.
    write(file, "short");
    EXPECT_EQ(XLReadOneShotPath(file.string(), first, second), 0);
    fs::remove(file);
    // A folder others may write to.
    write(file, content);
    fs::permissions(folder, fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(XLReadOneShotPath(file.string(), first, second), 0);
    EXPECT_TRUE(fs::exists(file));
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

} // namespace

#include "render/engine/printer/XLPrinterInfo.h"
#include "render/engine/printer/XLJobMonitor.h"

#include "render/engine/XLPDEV.h"

#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/table_settings.h"
#include "render/testhelpers/test_printers.h"

#include "framework/ddm/identifier_translation.h"
#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/foundation/testhelpers/outside_libraries.h"

#include "framework/foundation/job_monitor.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "render/shell/plugin/COemPDEVUni.h"

#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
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

// The driver's directory runs to the backslash before the driver file's ".DLL" (any case); a
// driver path without one gives none.
TEST(XLPrinterInfoTest, DriverDirectory)
{
    plvrendertest::InstallPrinterWithFiles(u"With DLL", {u"plvrend.Dll", u"AURC4530.cfg"});
    plvrendertest::InstallPrinterWithFiles(u"Without DLL", {u"plvrend.so"});
    plvrendertest::CPrinter with(u"With DLL"), without(u"Without DLL");
    WCHAR* directory = XLGetDriverDirectory(with.Get());
    ASSERT_NE(directory, nullptr);
    const std::u16string text(directory);
    XLFreeBuffer(directory);
    EXPECT_EQ(text.back(), u'\\');
    EXPECT_EQ(text.find(u"plvrend"), std::u16string::npos);
    EXPECT_EQ(XLGetDriverDirectory(without.Get()), nullptr);
    PRINTER_INFO_5W* info = XLGetPrinterInfo5(with.Get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(std::u16string(info->pPrinterName), u"With DLL");
    EXPECT_EQ(std::u16string(info->pPortName), u"FILE:");
    XLFreeBuffer(info);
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


// Record B then record A as the stand-in of the job monitor last received them.
std::vector<BYTE> MonitorRecord(const std::u16string& library)
{
    plvtest::CTestLibrary stand(library);
    std::vector<BYTE> got(kXLMonitorRecordBSize + kXLMonitorRecordASize);
    long long first = 0;
    int extended = 0;
    const size_t size = stand.Proc<size_t (*)(BYTE*, size_t, long long*, int*)>("PlvTestWybData")(
        got.data(), got.size(), &first, &extended);
    EXPECT_EQ(size, got.size());
    return got;
}

std::string RecordText(const std::vector<BYTE>& record, size_t offset)
{
    return std::string(reinterpret_cast<const char*>(record.data() + offset));
}

DWORD RecordWord(const std::vector<BYTE>& record, size_t offset)
{
    DWORD value = 0;
    std::memcpy(&value, record.data() + offset, 4);
    return value;
}

// A registration with the framework's stand-in of the job monitor: record B then record A as it
// receives them, and the joined identifier handed back.
TEST(XLJobMonitorTest, RegistersWithTheJobMonitor)
{
    plvtest::InstallJobMonitor();
    const std::u16string library = plvtest::kJobMonitorLibrary;

    const XLJobDescriptor d{0, 1, 3, "IP_10.0.0.9", "report.pdf", "Tray 1", "PLV Aurora C4530 MFP", "alice", "",
                            nullptr, nullptr, 0, 0};
    HANDLE handle = nullptr;
    char id[64] = {};
    ASSERT_EQ(XLJobMonitorOpen(&handle, id, &d), kXLMonitorRegistered);
    EXPECT_STREQ(id, "CLIENT-1.JOB-1");
    ASSERT_NE(handle, nullptr);
    plvtest::CTestLibrary stand(library);
    std::vector<BYTE> got(2000);
    long long first = 0;
    int extended = 0;
    const size_t size = stand.Proc<size_t (*)(BYTE*, size_t, long long*, int*)>("PlvTestWybData")(
        got.data(), got.size(), &first, &extended);
    ASSERT_EQ(size, kXLMonitorRecordBSize + kXLMonitorRecordASize);
    EXPECT_EQ(extended, 1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data() + 16)), "IP_10.0.0.9");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.data() + 532)), "alice");
    const BYTE* a = got.data() + kXLMonitorRecordBSize;
    DWORD kind = 0, staple = 0;
    std::memcpy(&kind, a + 4, 4);
    std::memcpy(&staple, a + 660, 4);
    EXPECT_EQ(kind, 3u);
    EXPECT_EQ(staple, 1u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a + 272)), "CLIENT-1.JOB-1");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a + 732)), "Tray 1");
    Zqpf::JobMonitorUninitialize(handle);
}

// A settings model of numbers and texts by identifier, with a current output bin and mailbox.
class CJobSettings : public plvrendertest::CTableSettings
{
public:
    std::string outputBin = "FinisherTray";
    std::string mailbox = "7";

    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        option = keyword == "OutputBin" ? outputBin : keyword == "MailboxNumber" ? mailbox : "";
        return option.empty() ? E_FAIL : S_OK;
    }
    bool GetOptionDisplayNameW(const std::string& keyword, const std::string& option, std::u16string& name) override
    {
        if (keyword != "OutputBin" || option != "FinisherTray") return false;
        name = u"Finisher\rtray of the finisher";
        return true;
    }
};

// The job description of a table of jobs, as the job monitor receives it: the kind and job text
// by job type, the user name by its source, the texts cut to their fields, and no registration
// for a job type 5 without its one-shot file.
TEST(XLJobMonitorTest, JobDescriptionsReachTheJobMonitor)
{
    plvtest::InstallJobMonitor();
    const std::u16string library = plvtest::kJobMonitorLibrary;
    plvrendertest::InstallPrinterWithFiles(u"Monitored", {u"plvrend.dll"});
    plvrendertest::CPrinter printer(u"Monitored");
    const std::u16string longName(300, u'd');
    struct Row
    {
        const char* name;
        std::map<WORD, INT32> numbers;
        std::map<WORD, std::u16string> texts;
        const WCHAR* userName;
        const WCHAR* documentName;
        bool registered;
        DWORD kind;
        std::string user, jobText, document;
        DWORD staple;
        const char* oneShot = nullptr; // the one-shot file's bytes, written before
        std::string firstOneShot = "";
    } rows[] = {
        {"copy job, user of 5121, output bin up to its CR", {{334, 1}, {5127, 1}, {326, 1}}, {{5121, u"bob"}},
         u"alice", u"report.pdf", true, 3, "bob", "Finisher", "report.pdf", 1},
        {"default user name of the job", {{334, 2}, {5127, 0}}, {}, u"alice", u"a.txt", true, 4, "alice", "Finisher",
         "a.txt", 0},
        {"user of 5150", {{334, 2}, {5127, 6}}, {{5150, u"owner"}}, u"alice", u"a.txt", true, 4, "owner", "Finisher",
         "a.txt", 0},
        {"mailbox job", {{334, 3}}, {{435, u"box"}}, u"alice", u"m.doc", true, 9, "alice", "7box", "m.doc", 0},
        {"form job text of 338", {{334, 0}, {336, 1}}, {{338, u"Form A"}}, u"alice", u"f.doc", true, 8, "alice",
         "Form A", "f.doc", 0},
        {"a document name cut to its field", {{334, 1}}, {}, u"alice", longName.c_str(), true, 3, "alice", "Finisher",
         std::string(259, 'd'), 0},
        {"job type 5 without its one-shot file", {{334, 5}}, {{1799, u"C:\\nowhere\\job"}}, u"alice", u"x", false, 0,
         "", "", "", 0},
        {"job type 5 with a one-shot file shorter than its 64 bytes", {{334, 5}}, {{1799, u"C:\\oneshot\\job"}},
         u"alice", u"x", true, 1, "alice", "", "x", 0, "short", "short"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (row.oneShot) {
            // The user's own file, in a folder that only its owner may write.
            const std::filesystem::path folder = PlvMapPath(u"C:\\oneshot");
            std::filesystem::create_directories(folder);
            std::filesystem::permissions(folder, std::filesystem::perms::owner_all);
            std::ofstream(folder / "job.vzj", std::ios::binary) << row.oneShot;
        }
        CJobSettings model;
        model.numbers = row.numbers;
        model.texts = row.texts;
        COemPDEVUni plugin;
        plugin.m_pDeviceModel = &model;
        XLPDEV pdev{};
        pdev.leadingMagic = pdev.trailingMagic = kXLPDEVMagic;
        pdev.pluginPdev = &plugin;
        pdev.printer = printer.Get();
        pdev.colorDevice = 2;
        XLInitParamOverrides(&pdev, false);
        XLJobDescriptionInput input{};
        input.printer = printer.Get();
        input.documentName = row.documentName;
        input.userName = row.userName;
        char id[kXLMonitorJobIdSize];
        HANDLE handle = XLBuildJobDescription(&input, &pdev, id);
        EXPECT_EQ(handle != nullptr, row.registered);
        if (!row.registered) {
            EXPECT_STREQ(id, "");
            continue;
        }
        EXPECT_NE(std::string(id).find('.'), std::string::npos);
        const std::vector<BYTE> got = MonitorRecord(library);
        const size_t a = kXLMonitorRecordBSize;
        EXPECT_EQ(RecordText(got, 16), "FILE:");
        EXPECT_EQ(RecordText(got, 276), "Monitored");
        EXPECT_EQ(RecordText(got, 532), row.user);
        EXPECT_EQ(RecordWord(got, a + 4), row.kind);
        EXPECT_EQ(RecordText(got, a + 272), id);
        EXPECT_EQ(RecordText(got, a + 336), row.document);
        EXPECT_EQ(RecordText(got, a + 732), row.jobText);
        EXPECT_EQ(RecordWord(got, a + 660), row.staple);
        if (row.oneShot) EXPECT_EQ(RecordText(got, a + 596), row.firstOneShot);
        Zqpf::JobMonitorUninitialize(handle);
    }
}

// The driver's files are named by a parameter: a bare file name is joined to the driver's
// directory; a name that could reach outside it is refused.
TEST(XLPrinterInfoTest, DriverFilePath)
{
    plvrendertest::InstallPrinterWithFiles(u"Driver Files", {u"plvrend.dll"});
    plvrendertest::CPrinter printer(u"Driver Files");
    WCHAR* directory = XLGetDriverDirectory(printer.Get());
    ASSERT_NE(directory, nullptr);
    const std::u16string folder(directory);
    XLFreeBuffer(directory);
    struct Row
    {
        const char16_t* text;
        bool joined;
    } rows[] = {{u"FAXPAGE.BIN", true}, {u"..\\secret.bin", false}, {u"C:\\Windows\\x.bin", false},
                {u"sub/x.bin", false}, {u"", false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.text, row.text + std::char_traits<char16_t>::length(row.text)));
        CJobSettings model;
        model.texts = {{1830, row.text}};
        COemPDEVUni plugin;
        plugin.m_pDeviceModel = &model;
        XLPDEV pdev{};
        pdev.leadingMagic = pdev.trailingMagic = kXLPDEVMagic;
        pdev.pluginPdev = &plugin;
        XLInitParamOverrides(&pdev, false);
        WCHAR* path = XLGetDriverFilePath(&pdev, printer.Get(), 1830);
        EXPECT_EQ(path != nullptr, row.joined);
        if (path) {
            EXPECT_EQ(std::u16string(path), folder + row.text);
        }
        XLFreeBuffer(path);
    }
}

// The sample declares "*CapSupport_ENABLE_NQD_INTERACTION:" "True"; the plug-in is still used
// only when it is installed and its registry lists the model.
TEST(XLJobMonitorTest, MarkingPluginNeedsItsInstallation)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    plvrendertest::CDeviceContext dc(&sample.Manager(), sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    EXPECT_EQ(XLCanUseMarkingPlugin(dc.Context(), "PLV Aurora C4530 MFP"), 0) << "not installed";
    const std::u16string library = u"C:\\Program Files\\Quenlia\\zqnqddrv.dll";
    ASSERT_TRUE(plvtest::InstallBuiltFile("modules/nqd_full.dll", library));
    plvtest::SetMachineString(u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic", u"DRVIFInstallPath", library);
    EXPECT_EQ(XLCanUseMarkingPlugin(dc.Context(), "PLV Aurora C4530 MFP"), 0) << "the model is not listed";
    plvtest::SetMachineString(u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic\\PRINTERS", u"TYPE_1",
                              u"\"PLV Aurora C4530 MFP\"");
    EXPECT_EQ(XLCanUseMarkingPlugin(dc.Context(), "PLV Aurora C4530 MFP"), 1);
    EXPECT_EQ(XLCanUseMarkingPlugin(dc.Context(), "PLV Aurora C4530"), 0) << "another model";
}

// The marking plug-in over the framework's stand-in library: the handle for the page stream's
// language and version, the settings it asks for, the job information it receives.
TEST(XLJobMonitorTest, MarkingPluginCalls)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    plvrendertest::CDeviceContext dc(&sample.Manager(), sample.Printer()); // holds the string library
    ASSERT_NE(dc.Context(), nullptr);
    const std::u16string library = u"C:\\Program Files\\Quenlia\\zqnqddrv.dll";
    XLMarkingHolder* holder = nullptr;
    EXPECT_EQ(XLMarkingOpen(u"PLV Aurora C4530 MFP", u"PLV Aurora C4530 MFP", nullptr, &holder), kXLMarkingRefused);
    ASSERT_TRUE(plvtest::InstallBuiltFile("modules/nqd_full.dll", library));
    plvtest::SetMachineString(u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic", u"DRVIFInstallPath", library);
    ASSERT_EQ(XLMarkingOpen(u"PLV Aurora C4530 MFP", u"Aurora", nullptr, &holder), kXLMarkingOk);
    ASSERT_NE(holder, nullptr);
    {
        plvtest::CTestLibrary stand(library);
        EXPECT_EQ(std::string(stand.Proc<const char* (*)()>("PlvTestNqdCreated")()),
                  "PLV Aurora C4530 MFP|Aurora|PCLXL|4530");
    }
    // The stand-in asks for one identifier, 0x1111.
    std::vector<XLMarkingEntry> entries;
    const int built = XLMarkingBuildSettings(holder, dc.Context(), nullptr, nullptr, &entries);
    EXPECT_EQ(built, Zqpf::TranslateDdmId(0x1111) ? kXLMarkingOk : kXLMarkingUnknownId);
    const WCHAR* texts[4] = {u"0123456789abcdefXYZ", u"user", nullptr, u"document"};
    EXPECT_EQ(XLMarkingSetJobInfo(holder->handle, texts), kXLMarkingOk);
    XLMarkingClose(holder);

    BYTE block[kXLMarkingJobInfoSize];
    const char* ansi[4] = {"0123456789abcdefXYZ", "u", "", "d"};
    XLFillMarkingJobInfo(block, 1234, ansi);
    DWORD size = 0;
    std::memcpy(&size, block, 4);
    EXPECT_EQ(size, 808u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(block + 16)), "0123456789abcde"); // 15 bytes
    EXPECT_EQ(block[548], 'd');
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
    // A shorter file gives what it holds: the first text cut short, the second empty.
    write(file, "short");
    EXPECT_EQ(XLReadOneShotPath(file.string(), first, second), 1);
    EXPECT_STREQ(first, "short");
    EXPECT_STREQ(second, "");
    EXPECT_FALSE(fs::exists(file));
    write(file, std::string("first\0\0", 7) + std::string(33, 's'));
    EXPECT_EQ(XLReadOneShotPath(file.string(), first, second), 1);
    EXPECT_STREQ(first, "first");
    EXPECT_STREQ(second, "ssssssss") << "the second text begins at byte 32";
    write(file, "");
    EXPECT_EQ(XLReadOneShotPath(file.string(), first, second), 1) << "an empty file: two empty texts";
    EXPECT_STREQ(first, "");
    // A folder others may write to.
    write(file, content);
    fs::permissions(folder, fs::perms::others_write, fs::perm_options::add);
    EXPECT_EQ(XLReadOneShotPath(file.string(), first, second), 0);
    EXPECT_TRUE(fs::exists(file));
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace);
}

} // namespace

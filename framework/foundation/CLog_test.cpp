/*
 * Exercises the trace log from its switches to its files: when tracing is on, where the text
 * lands, how objects share the output and what the DEVMODE dumps print. A test usually writes an
 * enabler file, calls Configure to hand the settings to CLog, writes through CLog objects and
 * reads the log files back from the host. The enabler has to be written before Configure, since
 * its content is taken in there. Expiry is judged by a fake clock kept in a global, which Start
 * resets together with the process state, so a test can pass an expiry date without waiting.
 */
#include "framework/foundation/CLog.h"

#include "framework/foundation/log_enabler.h"
#include "framework/foundation/testhelpers/test_printer.h"

#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/reset.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Zqpf::CLog;

constexpr INT64 kNow = 1700000000;
// Clock reads this on each call, so assigning it in the middle of a test moves the time at once.
INT64 g_now = kNow;
INT64 Clock()
{
    return g_now;
}

constexpr const char16_t* kDriver = u"PLV Log Driver";
constexpr const char16_t* kPrinter = u"PLV Log Printer";
// The configuration file of the driver, in Windows form.
constexpr const char16_t* kConfigFile = u"C:\\Drivers\\plv.cfg";

class CLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs without its
        // printer.
        ASSERT_TRUE(plvtest::InstallTestPrinter(kDriver, kPrinter, {}));
        Start();
    }
    // The clock setting outlives the fixture object, so the pointer to Clock is taken out again
    // after each test.
    void TearDown() override { CLog::SetClockForTest(nullptr); }

    // A new process as far as the log is concerned: fresh settings, the clock at kNow.
    void Start()
    {
        // The reset comes before the clock is installed, so that nothing it clears can undo the
        // lines below.
        PlvResetProcessState();
        g_now = kNow;
        CLog::SetClockForTest(&Clock);
    }

    // What the DEVMODE handler does once per process: find the enabler, keep what it says and
    // the configuration file.
    void Configure()
    {
        plvtest::CPrinterHandle printer;
        // A failing ASSERT leaves only this helper: the failure is recorded, but the calling test
        // goes on with its next statement.
        ASSERT_TRUE(plvtest::OpenTestPrinter(kPrinter, false, &printer));
        std::u16string folder, path;
        DWORD mask = 0;
        LONG expiry = 0;
        ASSERT_TRUE(Zqpf::CheckLogEnabler(printer.get(), folder, mask, expiry, path));
        // From here on EnablerPath answers the path that the check itself reported, so later
        // removals hit the file that was really looked at.
        m_enablerPath = path;
        CLog::SetConfig(folder, mask, expiry, path);
        CLog::SetConfigFilePath(kConfigFile);
    }

    void WriteEnabler(const std::string& text) { plvtest::WriteHostFile(PlvMapPath(EnablerPath()), text); }
    // Before Configure has run the path is worked out here, from the temporary folder and the name
    // derived from the driver, which lets a test write the enabler first. The result is kept in
    // m_enablerPath.
    std::u16string EnablerPath()
    {
        if (m_enablerPath.empty()) {
            WCHAR temp[MAX_PATH];
            // The returned length leaves out the terminating zero, and the path ends in a
            // backslash, so the file name can be appended directly.
            const DWORD n = GetTempPathW(MAX_PATH, temp);
            m_enablerPath = std::u16string(temp, n) + Zqpf::DeriveLogEnablerName(kDriver) + u".cfg";
        }
        return m_enablerPath;
    }

    // The DEST_DIR of an enabler plays no part in these paths: the tests name D:\logs or a Windows
    // folder there and still read from here.
    static std::string LogFolder() { return plvtest::Root() + "/log"; }
    static std::string DefaultLog() { return LogFolder() + "/DEBUG_LOG/DEBUG_LOG.txt"; }
    static std::string InterfaceLog() { return LogFolder() + "/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt"; }
    static std::string Read(const std::string& path) { return plvtest::ReadHostFile(path); }

    std::u16string m_enablerPath;
};

// Which switch wins, and when the trace is on at all.
TEST_F(CLogTest, TheModeComesFromTheEnablerElseFromTheConfigurationFile)
{
    // With the clock at 1700000000, the later date is an hour ahead and the earlier one is a
    // second in the past.
    const std::string later = std::to_string(kNow + 3600);
    const std::string earlier = std::to_string(kNow - 1);
    struct Row
    {
        const char* name;
        const char* enabler; // null: no enabler file
        const char* config;  // null: no configuration file
        // The expected GetMode; it also decides below whether a log file must exist and which mask
        // is expected.
        int mode;
    };
    // This FLAG differs from the 4 that rows put under [Log], so the trace mask shows which source
    // won when both files are present.
    const std::string accepted =
        "[LOG_ENABLER]\nDEST_DIR=D:\\logs\nFLAG=0x10000000\nEXPIRE_DATE=" + later + "\n";
    const std::string noFlag = "[LOG_ENABLER]\nDEST_DIR=D:\\logs\nFLAG=0\nEXPIRE_DATE=" + later + "\n";
    const std::string noExpiry = "[LOG_ENABLER]\nDEST_DIR=D:\\logs\nFLAG=1\nEXPIRE_DATE=0\n";
    const std::string noFolder = "[LOG_ENABLER]\nFLAG=1\nEXPIRE_DATE=" + later + "\n";
    const std::string expired = "[LOG_ENABLER]\nDEST_DIR=D:\\logs\nFLAG=1\nEXPIRE_DATE=" + earlier + "\n";
    // The rows hold pointers into the strings above, which therefore must outlive the loop. The
    // rows with a refused enabler and Log=4 show that only a missing enabler lets the
    // configuration file decide; one that is present but refused keeps the trace off.
    const Row rows[] = {
        {"no enabler, no configuration file", nullptr, nullptr, CLog::kModeOff},
        {"no enabler, a configuration file without [Log]", nullptr, "[Other]\nLog=1\n", CLog::kModeOff},
        {"no enabler, [Log] Log 0", nullptr, "[Log]\nLog=0\n", CLog::kModeOff},
        {"no enabler, [Log] Log 0x4", nullptr, "[Log]\nLog=0x4\n", CLog::kModeConfigFile},
        {"an accepted enabler", accepted.c_str(), nullptr, CLog::kModeEnabler},
        {"an accepted enabler wins over [Log]", accepted.c_str(), "[Log]\nLog=4\n", CLog::kModeEnabler},
        {"FLAG 0 turns [Log] off as well", noFlag.c_str(), "[Log]\nLog=4\n", CLog::kModeOff},
        {"EXPIRE_DATE 0", noExpiry.c_str(), "[Log]\nLog=4\n", CLog::kModeOff},
        {"an empty DEST_DIR", noFolder.c_str(), nullptr, CLog::kModeOff},
        {"an enabler past its expiry", expired.c_str(), "[Log]\nLog=4\n", CLog::kModeOff},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row begins as a new process without the files of the row before, so a mode or
        // folder left over cannot make it pass.
        Start();
        std::filesystem::remove_all(LogFolder());
        std::filesystem::remove(PlvMapPath(EnablerPath()));
        std::filesystem::remove(PlvMapPath(kConfigFile));
        if (row.enabler) WriteEnabler(row.enabler);
        if (row.config) {
            PlvCreateHostFolders(std::filesystem::path(PlvMapPath(kConfigFile)).parent_path().string());
            plvtest::WriteHostFile(PlvMapPath(kConfigFile), row.config);
        }
        Configure();
        {
            CLog log;
            log << "written" << '\n' << std::flush;
            EXPECT_EQ(log.IsWriting(), row.mode != CLog::kModeOff);
        }
        EXPECT_EQ(CLog::GetMode(), row.mode);
        if (row.mode == CLog::kModeOff) {
            // The folder was removed at the start of the row, so finding it here would mean that
            // this row created it.
            EXPECT_FALSE(std::filesystem::exists(LogFolder())) << "no folder is made while the trace is off";
            EXPECT_EQ(CLog::GetTraceMask(), 0u);
        } else {
            EXPECT_EQ(Read(DefaultLog()), "written\n");
            // The one row in configuration file mode writes Log=0x4, so a mask of 4 also shows
            // that the 0x prefix is understood.
            EXPECT_EQ(CLog::GetTraceMask(), row.mode == CLog::kModeEnabler ? 0x10000000u : 4u);
        }
    }
}

TEST_F(CLogTest, TheEnablerIsLookedAtOnceAndItsExpiryAtEveryObject)
{
    WriteEnabler("[LOG_ENABLER]\nDEST_DIR=D:\\logs\nFLAG=1\nEXPIRE_DATE=" + std::to_string(kNow + 10) + "\n");
    Configure();
    // A temporary lives until the end of its statement, so each such line makes a new object and
    // has the expiry looked at again.
    CLog() << "one" << '\n' << std::flush;
    // Deleting the file changes nothing in this process.
    std::filesystem::remove(PlvMapPath(EnablerPath()));
    CLog() << "two" << '\n' << std::flush;
    // The expiry second itself already counts as expired: EXPIRE_DATE is kNow + 10 and the clock
    // now shows exactly that.
    g_now = kNow + 10;
    CLog() << "after the expiry" << '\n' << std::flush;
    EXPECT_EQ(CLog::GetMode(), CLog::kModeOff);
    EXPECT_EQ(Read(DefaultLog()), "one\ntwo\n");
}

// The enabler lies in a folder any user may write, so it chooses nothing about the place.
TEST_F(CLogTest, TheTraceGoesOnlyBelowTheFixedLogFolder)
{
    WriteEnabler("[LOG_ENABLER]\nDEST_DIR=C:\\Windows\\System32\nFLAG=0x10000000\nEXPIRE_DATE=" +
                 std::to_string(kNow + 100) + "\n");
    Configure();
    const std::string cwd = std::filesystem::current_path().string();
    const std::string elsewhere = plvtest::Root() + "/cwd";
    PlvCreateHostFolders(elsewhere);
    // The current folder becomes an empty one, so a file opened by a relative path would show up
    // there in the check below.
    ASSERT_EQ(::chdir(elsewhere.c_str()), 0);
    CLog() << "default" << '\n' << std::flush;
    CLog(CLog::kInterfaceTraceFile, FALSE) << "Entry" << '\n' << std::flush;
    // Parent steps, both kinds of separator, a drive prefix, an empty name and an absolute path:
    // each must give an empty path and an object that does not write.
    for (const char* bad : {"..", "../x.txt", "a\\b.txt", "C:x.txt", "", "/etc/passwd"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(CLog::GetLogFilePath(bad), "");
        CLog log(bad, FALSE);
        EXPECT_FALSE(log.IsWriting());
    }
    // The current folder belongs to the whole process and is restored before the checks. The
    // EXPECTs above do not leave the test, so this line is reached even when they fail.
    ASSERT_EQ(::chdir(cwd.c_str()), 0);
    EXPECT_EQ(Read(DefaultLog()), "default\n");
    EXPECT_EQ(Read(InterfaceLog()), "IN <<Entry\n");
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere)) << "nothing relative to the current folder";
    EXPECT_FALSE(std::filesystem::exists(PlvMapPath(u"C:\\Windows\\System32\\DEBUG_LOG")));
    // Exactly 0700: the owner has all rights, group and others have none.
    EXPECT_EQ(std::filesystem::status(LogFolder()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);

    // A link planted in the log folder is not followed.
    std::filesystem::remove_all(LogFolder() + "/DEBUG_LOG");
    const std::string target = plvtest::Root() + "/target";
    PlvCreateHostFolders(target);
    // The link leads to a real, existing folder, so a write that followed it would leave something
    // in target.
    std::filesystem::create_directory_symlink(target, LogFolder() + "/DEBUG_LOG");
    CLog log;
    log << "through a link" << '\n' << std::flush;
    EXPECT_FALSE(log.IsWriting());
    EXPECT_TRUE(std::filesystem::is_empty(target));
}

TEST_F(CLogTest, ObjectsShareOneSinkThatTheLastOneCloses)
{
    WriteEnabler("[LOG_ENABLER]\nDEST_DIR=D:\\logs\nFLAG=5\nEXPIRE_DATE=" + std::to_string(kNow + 100) +
                 "\n");
    Configure();
    {
        // Held by pointer so that it can end before second; as plain locals they would be
        // destroyed in the reverse order.
        auto first = std::make_unique<CLog>();
        CLog second;
        *first << "first" << '\n' << std::flush;
        // Neither ended nor flushed before first goes, so the pending text of second has to
        // survive the end of the other object.
        second << "second, begun";
        first.reset();
        second << " and ended after the first went" << '\n' << std::flush;
        second << "unflushed text is handed over at the end" << '\n';
    }
    EXPECT_EQ(
        Read(DefaultLog()),
        "first\nsecond, begun and ended after the first went\nunflushed text is handed over at the end\n");

    // Threads side by side: every line arrives whole.
    std::filesystem::remove(DefaultLog());
    constexpr int kThreads = 6;
    constexpr int kLines = 200;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            // Every pass creates and ends an object, so threads take up and let go of the shared
            // sink all the time while others write.
            for (int i = 0; i < kLines; ++i)
                CLog() << "thread " << t << " line " << i << " " << std::string(40, char('a' + t)) << '\n'
                       << std::flush;
        });
    for (std::thread& thread : threads) thread.join();
    std::istringstream lines(Read(DefaultLog()));
    std::string line;
    int count = 0;
    // The back reference asks for 39 repeats of the captured letter, which with the letter itself
    // makes the 40 written; a foreign character among them fails the match.
    const std::regex whole("thread ([0-9]) line [0-9]+ ([a-z])\\2{39}");
    while (std::getline(lines, line)) {
        std::smatch match;
        ASSERT_TRUE(std::regex_match(line, match, whole)) << line;
        // The letter must belong to the thread number, for example d for thread 3, so parts of two
        // threads' lines cannot pass as one.
        EXPECT_EQ(match[2].str()[0], char('a' + std::stoi(match[1].str())));
        ++count;
    }
    EXPECT_EQ(count, kThreads * kLines);
}

TEST_F(CLogTest, EntryAndExitLinesMeasureFromTheOutermostEntry)
{
    WriteEnabler("[LOG_ENABLER]\nDEST_DIR=D:\\logs\nFLAG=0x10000000\nEXPIRE_DATE=" +
                 std::to_string(kNow + 100) + "\n");
    Configure();
    EXPECT_EQ(CLog::GetElapsedTime(), 0.0f) << "no entry line yet";
    CLog(CLog::kInterfaceTraceFile, FALSE) << "IOemUI::DevMode" << '\n' << std::flush;
    CLog(CLog::kInterfaceTraceFile, FALSE) << "IOemUI::GetInfo" << '\n' << std::flush;
    ::usleep(20000);
    CLog(CLog::kInterfaceTraceFile, TRUE) << "IOemUI::DevMode " << CLog::GetElapsedTime() << '\n'
                                          << std::flush;
    CLog(CLog::kInterfaceTraceFile, TRUE) << "again " << CLog::GetElapsedTime() << '\n' << std::flush;
    // A named string, because smatch keeps iterators into it and match[1] is read after the
    // matching.
    const std::string text = Read(InterfaceLog());
    std::smatch match;
    ASSERT_TRUE(
        std::regex_match(text, match,
                         std::regex("IN <<IOemUI::DevMode\nIN <<IOemUI::GetInfo\n"
                                    "OUT>>IOemUI::DevMode ([0-9]+\\.[0-9]{6})\nOUT>>again 0\\.000000\n")))
        << text;
    // The sleep lasts 20 ms and the bound leaves a little room below it. The fake clock stands
    // still during this test, so the elapsed time must come from another time source.
    EXPECT_GE(std::stod(match[1].str()), 0.019);
    // The measurement started afresh: an exit without an entry of its own measures nothing.
}

TEST_F(CLogTest, DumpsThePublicDevmodeAndItsFieldBits)
{
    WriteEnabler("[LOG_ENABLER]\nDEST_DIR=D:\\logs\nFLAG=3\nEXPIRE_DATE=" + std::to_string(kNow + 100) +
                 "\n");
    Configure();
    DEVMODEW dm{};
    const std::u16string device = u"PLV Aurora C4530 MFP";
    // copy writes no terminator; the zeroed structure supplies it, here and for the form name.
    device.copy(dm.dmDeviceName, device.size());
    std::u16string(u"A4").copy(dm.dmFormName, 2);
    dm.dmSpecVersion = DM_SPECVERSION;
    dm.dmSize = sizeof(DEVMODEW);
    dm.dmDriverExtra = 4128;
    // A single bit, 0x08000000, so that just one line of the field dump may say ON; as a number it
    // prints as 134217728.
    dm.dmFields = DM_PANNINGWIDTH;
    dm.dmPaperSize = 9;
    // A negative value shows that the field is printed as signed.
    dm.dmCollate = -1;
    // Above 2147483647, so printing the field as a signed 32-bit number would show a negative
    // value.
    dm.dmPanningHeight = 4000000000u;
    {
        CLog log;
        CLog::DumpPublicDevmode(log, &dm);
        CLog::DumpDmFields(log, &dm);
    }
    std::istringstream lines(Read(DefaultLog()));
    std::vector<std::string> all;
    for (std::string line; std::getline(lines, line);) all.push_back(line);
    // Two headings, 34 members and 30 field bits make 66 lines. The check is fatal because the
    // fixed indexes below reach up to 65.
    ASSERT_EQ(all.size(), 1u + 34 + 1 + 30);
    EXPECT_EQ(all[0], "<PublicDevmode>");
    EXPECT_EQ(all[1], "dmDeviceName             =  PLV Aurora C4530 MFP");
    // DM_SPECVERSION is 0x0401, which is 1025 in decimal.
    EXPECT_EQ(all[2], "dmSpecVersion            =  1025");
    EXPECT_EQ(all[4], "dmSize                   =  220");
    EXPECT_EQ(all[5], "dmDriverExtra            =  4128");
    EXPECT_EQ(all[6], "dmFields                 =  134217728");
    EXPECT_EQ(all[8], "dmPaperSize              =  9");
    EXPECT_EQ(all[19], "dmCollate                =  -1");
    EXPECT_EQ(all[20], "dmFormName               =  A4");
    EXPECT_EQ(all[34], "dmPanningHeight          =  4000000000");
    EXPECT_EQ(all[35], "<dmFields>");
    EXPECT_EQ(all[36], "dmOrientation            =  OFF");
    EXPECT_EQ(all[58], "dmDisplayFrequen         =  OFF");
    EXPECT_EQ(all[63], "dmPanningWidth           =  ON");
    EXPECT_EQ(all[65], "dmDisplayFixedOutPut     =  OFF");
    // Index 63 is the dmPanningWidth line checked above. Labels fill 25 columns, so the text from
    // column 25 starts at the equals sign.
    for (size_t i = 36; i < all.size(); ++i)
        if (i != 63) {
            EXPECT_EQ(all[i].substr(25), "=  OFF") << all[i];
        }

    // A shorter public part shows only the fields it holds.
    std::filesystem::remove(DefaultLog());
    // The size ends right after dmCollate, the member before dmFormName, so the two searches below
    // test both sides of the boundary.
    dm.dmSize = offsetof(DEVMODEW, dmFormName);
    {
        CLog log;
        CLog::DumpPublicDevmode(log, &dm);
    }
    const std::string text = Read(DefaultLog());
    EXPECT_NE(text.find("dmCollate"), std::string::npos);
    EXPECT_EQ(text.find("dmFormName"), std::string::npos);
}

} // namespace

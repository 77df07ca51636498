#include "render/engine/trace/trace_log.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/params/param_engine.h"
#include "render/testhelpers/test_printers.h"

#include "models/sample_model.h"

#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;

class XLTraceLogTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        plvrendertest::InstallSamplePrinter();
        m_config = PlvMapPath(plvrendertest::SampleDriverFile(u".cfg"));
        ASSERT_FALSE(m_config.empty());
        m_log = plvtest::Root() + "/log/DEBUG_LOG/WIN2000/DDI_UM_TRACE_LOG.txt";
        m_pdev.leadingMagic = m_pdev.trailingMagic = kXLPDEVMagic;
        m_pdev.colorDevice = 2;
        XLInitParamOverrides(&m_pdev, false);
    }
    void TearDown() override { XLTraceResetForTest(); }

    // A new process's view of a configuration file whose [LOG] section is `section`.
    void Configure(const std::string& section)
    {
        plvtest::WriteHostFile(m_config, "[DME,1]\r\ncollate.merge=1\r\n[LOG]\r\n" + section);
        XLTraceResetForTest();
        fs::remove(m_log);
        plvrendertest::CPrinter printer(plvmodels::kSampleModelName);
        EXPECT_EQ(XLFindDriverCfgFile(printer.Get()), 1);
    }
    std::string Log() { return plvtest::ReadHostFile(m_log); }

    std::string m_config;
    std::string m_log;
    XLPDEV m_pdev{};
};

// What each Log value writes: call lines, dumps, the debugger, nothing.
TEST_F(XLTraceLogTest, TheLogValueDecidesWhatIsWritten)
{
    const std::string dashes(69, '-');
    struct Row
    {
        const char* name;
        std::string section;
        bool file;
        std::string expected; // the whole file
    } rows[] = {
        {"calls only", "Log=0x3\r\n", true, "IN <<DrvStartPage\nOUT>>DrvStartPage\n"},
        {"no logging bit", "Log=0x2\r\n", false, ""},
        {"nine hexadecimal digits", "Log=0x100010009\r\n", false, ""},
        {"not a number", "Log=3x\r\n", false, ""},
        {"the debugger", "Log=0x80000003\r\n", false, ""},
        {"decimal, dumps at creation only", "Log=65545\r\n", true, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        Configure(row.section);
        PlvSetSetting("DebugOutput", "1");
        testing::internal::CaptureStderr();
        XLTraceIn("DrvStartPage");
        XLTraceOut("DrvStartPage");
        XLTraceDevmode(kXLTraceAtPage, "<INPUT  DEVMODE>", &m_pdev);
        XLTraceDevmode(kXLTraceAtCreation, "<OUTPUT DEVMODE>", &m_pdev);
        const std::string debugger = testing::internal::GetCapturedStderr();
        PlvClearSetting("DebugOutput");
        EXPECT_EQ(fs::exists(m_log), row.file);
        if (std::string(row.name) == "the debugger") {
            EXPECT_NE(debugger.find("IN <<DrvStartPage\n"), std::string::npos) << debugger;
        }
        if (!row.expected.empty()) {
            EXPECT_EQ(Log(), row.expected);
        }
    }
    // 0x10009: ids 1 to 25 and the DEVMODE fields, at creation only; no call lines.
    const std::string log = Log();
    EXPECT_EQ(log.find("IN <<"), std::string::npos);
    EXPECT_EQ(log.find("<INPUT  DEVMODE>"), std::string::npos);
    const std::string expectedStart = "<OUTPUT DEVMODE>\n" + dashes + "\n[0x0001] = [PLV Aurora C4530 MFP]\n";
    EXPECT_EQ(log.substr(0, expectedStart.size()), expectedStart);
    EXPECT_NE(log.find("\n[0x0006] = [0x1ff13]\n"), std::string::npos);
    EXPECT_NE(log.find("\n[0x0014] = [600]\n"), std::string::npos);
    EXPECT_NE(log.find("\n[0x0019] = [0x0000]\n"), std::string::npos);
    EXPECT_EQ(log.find("[0x0101]"), std::string::npos);
    EXPECT_NE(log.find("\nlpDevmode = NULL\n" + dashes + "\n"), std::string::npos);
}

// The dump list: a repeated id dumped once, a password named in it hidden, ranges by the flags.
TEST_F(XLTraceLogTest, TheDumpListHidesSecrets)
{
    Configure(
        "Log=0x21\r\nLOGOUT.DDMID=264\r\nLOGOUT.DDMID=0x108\r\nLOGOUT.DDMID=5160\r\nLOGOUT.DDMID=nine\r\n"
        "LOGOUT.DDMID=0x1859\r\n");
    XLTraceDevmode(kXLTraceAtDocument, "<INPUT  DEVMODE>", &m_pdev);
    const std::string log = Log();
    EXPECT_EQ(log.find("[0x0001]"), std::string::npos);
    EXPECT_NE(log.find("\n[0x0101] = [0x6240]\n"), std::string::npos);
    // 264 once in the range and once from the list.
    const std::regex once("\\[0x0108\\] = \\[0x01\\]");
    EXPECT_EQ(std::distance(std::sregex_iterator(log.begin(), log.end(), once), std::sregex_iterator()), 2);
    EXPECT_NE(log.find("\n[0x1428] = [(hidden)]\n"), std::string::npos);
    // 0x1859 (6233) has no entry: nothing is written for it.
    EXPECT_EQ(log.find("[0x1859]"), std::string::npos);
    EXPECT_EQ(XLFormatParamLine(5160, &m_pdev), "[0x1428] = [(hidden)]");
    EXPECT_EQ(XLFormatParamLine(289, &m_pdev), "");
}

// A text that names a person or an account is a secret as a password is: the job's user names,
// the account user name and the fax sender's texts are written as hidden wherever the
// parameter is dumped; a setting that names none is written as it is.
TEST_F(XLTraceLogTest, TheDumpHidesPersonsAndAccounts)
{
    Configure("Log=0x5\r\nLOGOUT.DDMID=5121\r\nLOGOUT.DDMID=5150\r\nLOGOUT.DDMID=5174\r\n");
    XLTraceDevmode(kXLTraceAtDocument, "<INPUT  DEVMODE>", &m_pdev);
    const std::string log = Log();
    struct Row
    {
        WORD id;
        bool hidden;
    };
    const Row rows[] = {{5121, true}, {5150, true}, {5174, true}, {1805, true}, {1806, true}, {1820, true},
                        {1821, true}, {1822, true}, {1823, true}, {264, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        const std::string line = XLFormatParamLine(row.id, &m_pdev);
        if (line.empty()) continue; // no entry in the tables: nothing is written for it
        EXPECT_EQ(line.find("(hidden)") != std::string::npos, row.hidden) << line;
    }
    EXPECT_NE(log.find("\n[0x1401] = [(hidden)]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\n[0x141e] = [(hidden)]\n"), std::string::npos) << log;
    EXPECT_NE(log.find("\n[0x1436] = [(hidden)]\n"), std::string::npos) << log;
}

// The timed exit line measures from the first entry line to the latest exit line.
TEST_F(XLTraceLogTest, TheElapsedLine)
{
    Configure("Log=3\r\n");
    XLTraceIn("DrvStartDoc");
    XLTraceIn("nested");
    XLTraceOut("nested");
    XLTraceElapsed("DrvStartDoc");
    XLTraceElapsed("again");
    const std::string log = Log();
    EXPECT_TRUE(
        std::regex_search(log, std::regex("IN <<DrvStartDoc\nIN <<nested\nOUT>>nested\nOUT>>DrvStartDoc -> "
                                          "Calling Time is [1-9][0-9]* nanoseconds\\.\n\nOUT>>again -> "
                                          "Calling Time is less than 1 nanosecond\\.\n\n$")))
        << log;
    // A line of 514 characters or more is dropped.
    EXPECT_EQ(XLTracePrintf("%s", std::string(514, 'x').c_str()), 0);
    EXPECT_EQ(XLTracePrintf("%s", std::string(513, 'y').c_str()), 1);
    EXPECT_EQ(Log().find("xxx"), std::string::npos);
}

// The file and its folders are the user's alone; a link in the file's place is refused.
TEST_F(XLTraceLogTest, TheFileIsTheUsersAndALinkIsRefused)
{
    Configure("Log=3\r\n");
    EXPECT_EQ(XLTracePrintf("first"), 1);
    ASSERT_TRUE(fs::exists(m_log));
    EXPECT_EQ(fs::status(m_log).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(fs::status(fs::path(m_log).parent_path()).permissions(), fs::perms::owner_all);
    fs::remove(m_log);
    const std::string victim = plvtest::Root() + "/victim.txt";
    plvtest::WriteHostFile(victim, "victim");
    fs::create_symlink(victim, m_log);
    EXPECT_EQ(XLTracePrintf("through the link"), 0);
    EXPECT_EQ(plvtest::ReadHostFile(victim), "victim");
}

// Two threads tracing at once: every line arrives whole.
TEST_F(XLTraceLogTest, TwoThreadsTraceAtOnce)
{
    Configure("Log=0x3\r\n");
    auto trace = [](char who) {
        for (int i = 0; i < 200; ++i) {
            if (i % 50 == 0) XLTraceOpen();
            XLTraceIn("thread %c line %03d %s", who, i, std::string(40, who).c_str());
            if (i % 50 == 49) XLTraceClose();
        }
    };
    std::thread a(trace, 'a');
    std::thread b(trace, 'b');
    a.join();
    b.join();
    const std::string log = Log();
    for (const char who : {'a', 'b'}) {
        for (int i = 0; i < 200; ++i) {
            char line[128];
            std::snprintf(line, sizeof line, "IN <<thread %c line %03d %s\n", who, i,
                          std::string(40, who).c_str());
            EXPECT_NE(log.find(line), std::string::npos) << line;
        }
    }
    EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 400);
}

} // namespace

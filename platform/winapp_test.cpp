/*
 * Checks how a command line is split and in which order the entry calls the program object. The
 * splitting is tested with a table of lines; the order with a derived class that writes down each
 * call.
 */
#include "platform/winapp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

TEST(WinAppTest, TheArgumentsFollowTheProgramsName)
{
    struct
    {
        const char* name;
        const char16_t* line;
        const char16_t* arguments;
    } rows[] = {
        {"a plain name", u"plvmon INI", u"INI"},
        {"a quoted name with blanks", u"\"C:\\Program Files\\ZORV\\plvmon.EXE\"  a b", u"a b"},
        {"a quoted name ends at its quote", u"\"C:\\x y\\p.exe\"INI", u"INI"},
        {"tabs separate too", u"p\t\tSTM ", u"STM "},
        {"no arguments", u"\"C:\\Program Files\\p.exe\"", u""},
        {"an unclosed quote", u"\"C:\\Program Files\\p.exe INI", u""},
        {"nothing", u"", u""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::u16string(PlvCommandLineArguments(row.line)), row.arguments);
    }
    EXPECT_EQ(std::u16string(PlvCommandLineArguments(nullptr)), u"");
}

class CTracingApp : public CWinApp
{
public:
    explicit CTracingApp(BOOL start) : m_start(start) {}
    BOOL InitInstance() override
    {
        // Noting whether arguments are there shows that the entry set the command line before this
        // call.
        calls.push_back("InitInstance " + std::string(m_lpCmdLine[0] ? "with arguments" : "without"));
        return m_start;
    }
    int Run() override
    {
        calls.push_back("Run");
        // The base version calls ExitInstance virtually, so the override below records itself
        // after "Run".
        return CWinApp::Run();
    }
    int ExitInstance() override
    {
        calls.push_back("ExitInstance");
        // Differs from the base's 0, so a 7 from the entry proves that the override's answer was
        // passed on.
        return 7;
    }
    std::vector<std::string> calls;

private:
    BOOL m_start;
};

TEST(WinAppTest, TheEntryRunsTheProgramObject)
{
    // Holds only while no other program object is alive in the test program.
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, u"", 0), -1) << "no program object";
    {
        CTracingApp ending(FALSE);
        EXPECT_EQ(AfxGetApp(), &ending);
        EXPECT_EQ(AfxWinMain(nullptr, nullptr, u"x", 1), 7);
        EXPECT_EQ(ending.calls, (std::vector<std::string>{"InitInstance with arguments", "ExitInstance"}));
        EXPECT_EQ(ending.m_nCmdShow, 1);
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    CTracingApp running(TRUE);
    EXPECT_EQ(AfxWinMain(nullptr, nullptr, u"", 0), 7);
    EXPECT_EQ(running.calls, (std::vector<std::string>{"InitInstance without", "Run", "ExitInstance"}));
}

} // namespace

/*
 * Checks the monitor's start, mode choice, single-instance rule and end against a UDP responder
 * that plays the printer on this machine. Some tests run the program object inside the test
 * process, where its members can be read; others run the built plvmon, where only its exit status,
 * standard error, ini keys and datagrams can be seen. Both ways share the fixture's program folder
 * and responder, so a test sets its keys first, runs the monitor, then compares the keys and the
 * datagrams that arrived.
 */
#include "monitor/app/CStmApp.h"

#include "monitor/channel/CJTK_R8.h"
#include "monitor/channel/CTolvyUsb.h"
#include "monitor/testhelpers/monitor_fixture.h"
#include "monitor/testhelpers/udp_responder.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/message_box.h"
#include "platform/mutex.h"
#include "platform/paths.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

using monitortest::Set;
using monitortest::Setting;
using monitortest::WinIni;
using Stm::ERunMode;

// Gives each test a fresh program folder and a started responder. The responder has answers for
// "SET A;" and "Version?" only, and tests use another command, such as "SET B;", to get a query
// without an answer.
class MonitorAppTest : public ::testing::Test
{
protected:
    // The address and the answers are in place before the responder starts, so no run can meet a
    // half-prepared printer.
    void SetUp() override
    {
        monitortest::MakeProgramFolder(true);
        monitortest::SetPrinterAddress(u"127.0.0.1");
        m_printer.SetLines("SET A;", {"CODE=00020"});
        m_printer.SetLines("Version?", {"CODE=00001", "FW=V2.00", "OPL=XYZ"});
        ASSERT_TRUE(m_printer.Start());
    }

    // Runs the program object in this process with these arguments; what its start chose.
    struct SRun
    {
        // The values are copied out of the program object and the channel, which both end with
        // RunMonitor.
        bool first;
        ERunMode mode;
        int portNumber;
        std::string standardError;
        INT_PTR windowResult;
    };
    // Builds channel, query layer and program object anew for each call, in the order in which
    // each needs the one before. Nothing but the ini files, the responder and the machine's named
    // objects carries over from one call to the next.
    SRun RunMonitor(const char16_t* arguments)
    {
        CTolvyUsb channel(monitortest::kSettingsFile, m_printer.Port());
        CJTK_R8 queries(channel, monitortest::kSettingsFile, monitortest::kMessageFile);
        CStmApp app(channel, queries);
        ::testing::internal::CaptureStderr();
        // AfxWinMain is handed no program object: it runs the CStmApp constructed just above,
        // through InitInstance and ExitInstance. The keys written at the end are therefore already
        // in place when this returns.
        EXPECT_EQ(AfxWinMain(nullptr, nullptr, arguments, 1), 0);
        const std::string err = ::testing::internal::GetCapturedStderr();
        return {app.WasFirstInstance(), app.Mode(), channel.PortNumber(), err, app.WindowResult()};
    }

    // Runs the program plvmon with these arguments; its exit status, its standard error in *err.
    int RunProgram(const std::string& arguments, std::string* err = nullptr,
                   const std::string& environment = "")
    {
        const std::string errFile = plvtest::Root() + "/plvmon.err";
        // The assignments before the program's name hold for this one command only, so
        // `environment` can change a variable for the child without touching the test process.
        // Standard error goes to a file in the test's root, which is read back after the child has
        // ended.
        const std::string command =
            environment + " PLV_MONITORPRINTERPORT=" + std::to_string(m_printer.Port()) + " '" +
            std::string(PLV_MONITOR_DIR) + "/plvmon' " + arguments + " 2>'" + errFile + "'";
        const int status = std::system(command.c_str());
        if (err) *err = plvtest::ReadHostFile(errFile);
        // A child ended by a signal has no exit status; -1 keeps it apart from every real one.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    CUdpResponder m_printer;
};

// The rows run one after another on the same files and the same responder, so each row sets the
// keys it depends on and counts only its own datagrams.
TEST_F(MonitorAppTest, TheModeWordAndTheTransportWordChooseWhatRuns)
{
    struct
    {
        const char* name;
        const char16_t* arguments;
        // Anything but a USB or LPT word takes the network way here: "NONE" gives a usable channel
        // and port number 1, "USB012" gives port number 12.
        const char16_t* zPort;
        ERunMode mode;
        const char* connect;
        int portNumber;
        // Shows whether the start counted as one without a word: 49 then, else the 0 set before
        // the run. "XSTM" also leads to the status window but leaves the 0.
        const char* msgCmd;
        // The exact datagrams in their order. The LPT rows expect none, although a command stands
        // ready in Cmd1.
        std::vector<std::string> sent;
        const char* window; // the window the mode asked for, or ""
    } rows[] = {
        {"no word", u"", u"NONE", ERunMode::StatusWindow, "1", 1, "49", {}, "status"},
        {"a lower-case alert word", u"x ale", u"NONE", ERunMode::AlertWindow, "1", 1, "0", {}, "alert"},
        {"a word that starts with STM", u"STMX", u"NONE", ERunMode::StatusWindow, "1", 1, "0", {}, "status"},
        {"a word that only holds STM", u"XSTM", u"NONE", ERunMode::StatusWindow, "1", 1, "0", {}, "status"},
        {"the command batch on a USB port",
         u"CMD",
         u"USB012",
         ERunMode::CommandBatch,
         "1",
         12,
         "0",
         {"SET A;"},
         ""},
        {"a parallel port forces the status window",
         u"CMD",
         u"LPT1",
         ERunMode::StatusWindow,
         "0",
         1,
         "0",
         {},
         "status"},
        {"the information batch keeps its mode without a channel",
         u"INI",
         u"LPT1",
         ERunMode::InformationBatch,
         "0",
         1,
         "0",
         {},
         ""},
        {"the information batch on the network",
         u"INI",
         u"NONE",
         ERunMode::InformationBatch,
         "1",
         1,
         "0",
         {"Version?", "Version?", "Version?", "Features?"},
         ""},
        {"the job word ends at once", u"JBG", u"NONE", ERunMode::None, "1", 1, "0", {}, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Set(Stm::kSpoolSection, u"zPort", row.zPort);
        // Without this reset the 49 written by the first row would still be there for the second,
        // which expects 0.
        Set(Stm::kMessageSection, u"msgCmd", u"0");
        Set(Stm::kCommandSection, u"MaxCount", u"1");
        Set(Stm::kCommandSection, u"Cmd1", u"SET A");
        // The responder keeps the datagrams of all rows. The command batch on USB012 leaves one,
        // so the network information batch starts at 1 and its four queries are compared from
        // index 1 on.
        const size_t before = m_printer.ReceivedCount();
        const SRun run = RunMonitor(row.arguments);
        // Holds for every row only because the run before let its mutex go in ExitInstance.
        EXPECT_TRUE(run.first);
        EXPECT_EQ(run.mode, row.mode);
        EXPECT_EQ(run.portNumber, row.portNumber);
        EXPECT_EQ(WinIni(Stm::kMonitorSection, u"Connect"), row.connect);
        EXPECT_EQ(Setting(Stm::kMessageSection, u"msgCmd"), row.msgCmd);
        const auto received = m_printer.Received();
        EXPECT_EQ(
            std::vector<std::string>(received.begin() + static_cast<std::ptrdiff_t>(before), received.end()),
            row.sent);
        EXPECT_EQ(run.standardError, "");
        // The printer is ready: the alert window ends itself at its first look; the status
        // window, with nobody at the screen, ends as an Escape would.
        const std::string window = row.window;
        // A row without a window keeps the 0 that the result starts with.
        EXPECT_EQ(run.windowResult, window == "alert" ? IDOK : window == "status" ? IDCANCEL : 0);
        EXPECT_EQ(WinIni(Stm::kMonitorSection, u"StmInUse"), "0");
        EXPECT_EQ(WinIni(Stm::kMonitorSection, u"PgmCode"), "0");
    }
}

// A mutex made by the test itself stands for the running monitor, so no second process is needed
// here.
TEST_F(MonitorAppTest, ASecondStartEndsAtOnceAndTouchesNothing)
{
    HANDLE running = CreateMutexW(nullptr, FALSE, CStmApp::kMutexName);
    ASSERT_NE(running, nullptr);
    // Set by hand as a running monitor would have set it; a second start that went through
    // ExitInstance's cleanup would turn it into 0.
    ASSERT_TRUE(WriteProfileStringW(Stm::kMonitorSection, u"StmInUse", u"1"));
    Set(Stm::kCommandSection, u"MaxCount", u"1");
    Set(Stm::kCommandSection, u"Cmd1", u"SET A");
    const SRun second = RunMonitor(u"CMD");
    EXPECT_FALSE(second.first);
    EXPECT_EQ(WinIni(Stm::kMonitorSection, u"StmInUse"), "1") << "the running monitor's key stays";
    // PgmCode is written only at the end of a first instance, so its absence shows that the
    // cleanup was skipped.
    EXPECT_EQ(WinIni(Stm::kMonitorSection, u"PgmCode"), "(missing)");
    EXPECT_EQ(Setting(Stm::kCommandSection, u"Run"), "0");
    EXPECT_EQ(m_printer.ReceivedCount(), 0u);
    // This is the last handle to the mutex, so its name disappears and the next start counts as
    // the first.
    CloseHandle(running);

    EXPECT_TRUE(RunMonitor(u"CMD").first) << "once the other has ended";
    EXPECT_EQ(WinIni(Stm::kMonitorSection, u"StmInUse"), "0");
    // The batch's one command, "SET A;", has an answer, so the batch reports success.
    EXPECT_EQ(Setting(Stm::kCommandSection, u"Result"), "1");
}

TEST_F(MonitorAppTest, TheDataFilesBecomeWritableAtTheStart)
{
    for (const std::u16string* file : {&monitortest::kSettingsFile, &monitortest::kMessageFile})
        ASSERT_TRUE(SetFileAttributesW(file->c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN));
    // JBG runs neither a batch nor a window, so only the start itself can have changed the
    // attributes.
    RunMonitor(u"JBG");
    // A file that had vanished would fail here too, since INVALID_FILE_ATTRIBUTES has every bit
    // set.
    for (const std::u16string* file : {&monitortest::kSettingsFile, &monitortest::kMessageFile})
        EXPECT_EQ(GetFileAttributesW(file->c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
}

TEST_F(MonitorAppTest, TheProgramRunsItsBatches)
{
    Set(Stm::kCommandSection, u"MaxCount", u"2");
    Set(Stm::kCommandSection, u"Cmd1", u"SET A");
    Set(Stm::kCommandSection, u"Cmd2", u"SET B");
    std::string err;
    // The exit status is 0 even though the batch fails; the failure shows in Result and in the
    // message box, which is printed on standard error.
    EXPECT_EQ(RunProgram("CMD", &err), 0);
    EXPECT_EQ(err, "plvmon: message box \"ERROR!\": Flash Writing Error\n") << "SET B has no answer";
    EXPECT_EQ(Setting(Stm::kCommandSection, u"Result"), "0");
    EXPECT_EQ(m_printer.Received(), (std::vector<std::string>{"SET A;", "SET B;"}));

    EXPECT_EQ(RunProgram("INI", &err), 0);
    EXPECT_EQ(err, "");
    // Both values come from the answer to "Version?": "FW=V2.00" gives V2.00 and "OPL=XYZ" gives
    // XYZ.
    EXPECT_EQ(Setting(Stm::kGetSection, u"FWVersion"), "V2.00");
    EXPECT_EQ(Setting(Stm::kGetSection, u"OPLVersion"), "XYZ");
    EXPECT_EQ(WinIni(Stm::kMonitorSection, u"StmInUse"), "0");
    EXPECT_EQ(WinIni(Stm::kPrinterSection, u"Connect"), "1");
}

TEST_F(MonitorAppTest, OneMonitorRunsAtATime)
{
    // The first monitor is a real process of the built program. Once it has sent its first
    // command it holds the single-instance mutex; it is then stopped, so that it is certainly still
    // running (however loaded the machine) while the second one starts.
    m_printer.SetDelay(300);
    // Eight commands with delayed answers keep the batch from being over before the stop signal
    // reaches it.
    Set(Stm::kCommandSection, u"MaxCount", u"8");
    for (const char16_t* key : {u"Cmd1", u"Cmd2", u"Cmd3", u"Cmd4", u"Cmd5", u"Cmd6", u"Cmd7", u"Cmd8"})
        Set(Stm::kCommandSection, key, u"SET A");
    const std::string program = std::string(PLV_MONITOR_DIR) + "/plvmon";
    // Everything the child needs is made before the fork: between fork and exec it only calls
    // what is safe in a copy of a process that has other threads.
    const std::string port = "PLV_MONITORPRINTERPORT=" + std::to_string(m_printer.Port());
    // An inherited port setting is left out, so that the child finds only the responder's. 23 is
    // the length of the name with its equals sign.
    std::vector<char*> environment;
    for (char** entry = environ; *entry; ++entry)
        if (std::strncmp(*entry, "PLV_MONITORPRINTERPORT=", 23) != 0) environment.push_back(*entry);
    // The list holds pointers, not copies: `port` must stay alive and unchanged until execve has
    // read it.
    environment.push_back(const_cast<char*>(port.c_str()));
    environment.push_back(nullptr);
    char* const arguments[] = {const_cast<char*>("plvmon"), const_cast<char*>("CMD"), nullptr};
    const pid_t first = fork();
    ASSERT_GE(first, 0);
    if (first == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        if (quiet >= 0) dup2(quiet, STDERR_FILENO);
        execve(program.c_str(), arguments, environment.data());
        // Reached only when execve fails. _exit leaves out the exit handlers and buffers copied
        // from the test process, which must not run twice.
        _exit(127);
    }
    ASSERT_TRUE(m_printer.WaitForReceived(1, static_cast<DWORD>(plvtest::kLongWait.count()))) << "the first monitor runs";
    ASSERT_EQ(kill(first, SIGSTOP), 0);
    int status = 0;
    // WUNTRACED makes waitpid return for a stopped child as well as an ended one. Waiting for the
    // stop before counting means that the first monitor can send nothing between the count and the
    // second start.
    ASSERT_EQ(waitpid(first, &status, WUNTRACED), first);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the first monitor ended before the second could start";
    const size_t sentByTheFirst = m_printer.ReceivedCount();

    std::string err;
    // A refused start also ends with 0, so the checks below, not the status, show that the second
    // one did nothing.
    EXPECT_EQ(RunProgram("CMD", &err), 0);
    EXPECT_EQ(err, "");
    EXPECT_EQ(WinIni(Stm::kMonitorSection, u"StmInUse"), "1") << "the first one's key stays";
    EXPECT_EQ(Setting(Stm::kCommandSection, u"Run"), "1") << "the first one's batch is still running";
    EXPECT_EQ(m_printer.ReceivedCount(), sentByTheFirst) << "nothing came from the second";

    // The child must run again before the next wait, which returns only when it has ended.
    ASSERT_EQ(kill(first, SIGCONT), 0);
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The command that was waiting for its answer while the first was stopped may have timed out,
    // so only the end of the batch is certain, not its result.
    EXPECT_EQ(Setting(Stm::kCommandSection, u"Run"), "0");
    EXPECT_EQ(WinIni(Stm::kMonitorSection, u"StmInUse"), "0");
    for (const std::string& datagram : m_printer.Received()) EXPECT_EQ(datagram, "SET A;");
}

// No monitor runs here, so the values are those that the fixture's program folder starts with.
TEST_F(MonitorAppTest, TheShippedSettingsFileHoldsEveryKeyAtItsDefault)
{
    struct
    {
        const char16_t* section;
        const char16_t* key;
        const char* value;
    } rows[] = {
        {Stm::kSpoolSection, u"zPort", "NONE"},
        {Stm::kSpoolSection, u"Printing", "0"},
        {Stm::kMessageSection, u"msgCode", "10001"},
        {Stm::kMessageSection, u"msgRun", "0"},
        {Stm::kMessageSection, u"msgResult", "0"},
        {Stm::kMessageSection, u"msgWorking", "0"},
        {Stm::kMessageSection, u"msgSending", "0"},
        {Stm::kMessageSection, u"msgCmd", "0"},
        {Stm::kMessageSection, u"PortInUse", "0"},
        {Stm::kMessageSection, u"STMreaddata", "0"},
        {Stm::kSetSection, u"Year", "0"},
        {Stm::kSetSection, u"Month", "0"},
        {Stm::kSetSection, u"Day", "0"},
        {Stm::kSetSection, u"TonerLow", "0"},
        {Stm::kSetSection, u"PopupOrder", "0"},
        {Stm::kDriverSection, u"MonitorTime", "3"},
        {Stm::kDriverSection, u"TonerLow", "2"},
        {Stm::kJobInfoSection, u"xResolution", "0"},
        {Stm::kJobInfoSection, u"yResolution", "600"},
        {Stm::kJobInfoSection, u"Copies", "1"},
        {Stm::kJobInfoSection, u"ZoomOptions", "0"},
        {Stm::kJobInfoSection, u"ZoomPaperSize", "0"},
        {Stm::kJobInfoSection, u"PaperSize", "0"},
        {Stm::kJobInfoSection, u"PaperSource", "0"},
        {Stm::kJobInfoSection, u"PaperType", "0"},
        {Stm::kCommandSection, u"Run", "0"},
        {Stm::kCommandSection, u"MaxCount", "0"},
        {Stm::kCommandSection, u"Cmd10", ""},
        {Stm::kCommandSection, u"Result", "0"},
        {Stm::kGetSection, u"FWVersion", ""},
        {Stm::kGetSection, u"EngFWVer", ""},
    };
    for (const auto& row : rows) {
        // TonerLow stands in two sections, with 0 in one and 2 in the other, so the expected value
        // in a failure tells which row it was.
        SCOPED_TRACE(PlvUtf16ToUtf8(row.key));
        EXPECT_EQ(Setting(row.section, row.key), row.value);
    }
}

// With no settings file the transport word falls back to NONE and the command batch starts, but
// finds nothing to send.
TEST_F(MonitorAppTest, WithoutAProgramFolderOnlyWinIniIsWritten)
{
    std::string err;
    EXPECT_EQ(RunProgram("CMD", &err, "PLV_PROGRAMFILESFOLDER="), 0);
    EXPECT_EQ(err, "");
    std::vector<std::string> files;
    // The profile functions put an ini file named without a folder into the Windows folder, so a
    // stray data file would show up in this list.
    for (const auto& entry : std::filesystem::directory_iterator(PlvMapPath(u"C:\\Windows")))
        files.push_back(entry.path().filename().string());
    EXPECT_EQ(files, std::vector<std::string>{"win.ini"});
    EXPECT_EQ(WinIni(Stm::kMonitorSection, u"StmInUse"), "0");
    EXPECT_EQ(m_printer.ReceivedCount(), 0u) << "no command to send";
}

} // namespace

#include "monitor/channel/CJTK_R8.h"

#include "monitor/channel/CTolvyUsb.h"
#include "monitor/testhelpers/monitor_fixture.h"
#include "monitor/testhelpers/udp_responder.h"

#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/printer_setup.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/utf.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"
#include "platform/winsock.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using monitortest::Set;
using monitortest::Setting;

// The facts of the information batch, as the printer answers them.
void AnswerEveryFact(CUdpResponder& printer)
{
    // OPL is answered as ABC123 but expected back as ABC, so the test also pins that only the
    // first three characters are kept.
    printer.SetLines("Version?", {"CODE=00001", "FW=V1.05.03", "OPL=ABC123"});
    // Each fact here is three lines: its code, a word and name=value. Cassette comes twice on
    // purpose: Letter is a text the query layer knows, and xyz after it is not, which shows what a
    // failed reading leaves behind.
    printer.SetLines("Features?",
                     {"CODE=00200", "Sleep",    "Minutes=30",     "CODE=00201", "Cassette", "Paper=Letter",
                      "CODE=00201", "Cassette", "Paper=xyz",      "CODE=00202", "TonerOut", "Mode=Continue",
                      "CODE=00203", "Feed",     "Offset=-1.5",    "CODE=00204", "Scan",     "Offset=1.5",
                      "CODE=00205", "Memory",   "Installed=256MB"});
    printer.SetLines("SER.Features?",
                     {"CODE=00206", "Memory", "Available=128MB", "CODE=00602", "Host", "Name=printer-01"});
    printer.SetLines("CSICValues?",
                     {"CODE=00300", "Toner",   "Remain=85",   "CODE=00301", "Part",  "Number=TN-7300",
                      "CODE=00400", "Pages",   "Total=12345", "CODE=00401", "Jams",  "Count=3",
                      "CODE=00402", "Genuine", "Count=4",     "CODE=00403", "Other", "Count=1",
                      "CODE=00404", "Genuine", "Toner=Yes"});
    printer.SetLines("OPCValues?", {"CODE=00500", "Drum", "Remain=70", "CODE=00501", "Part", "Number=DR-7300",
                                    "CODE=00600", "Source", "Source=Tray1", "CODE=00601", "Size", "Size=A4"});
    printer.SetLines("USBInfo?", {"CODE=00700", "USB", "ID=USB-0001", "CODE=00701", "Comm", "Mode=High",
                                  "CODE=00702", "Model", "ID=RX7300LV", "CODE=00703", "Date",
                                  "Date=2024-01-01", "CODE=00704", "Engine", "Version=E1.2"});
    printer.SetLines("Status?", {"CODE=10001"});
}

// Groups the copies by word, as a query repeats one word before the next is asked: {A, B} with 2
// gives A A B B, not A B A B.
std::vector<std::string> Repeated(std::initializer_list<const char*> words, int times)
{
    std::vector<std::string> sent;
    for (const char* word : words)
        for (int i = 0; i < times; ++i) sent.push_back(word);
    return sent;
}

// The query layer is built on a reference to the channel, so the channel is declared first and is
// destroyed last.
class QueryLayerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The folder and the address must stand before the first query, because the channel reads
        // the printer's address from the settings at each send.
        monitortest::MakeProgramFolder(true);
        monitortest::SetPrinterAddress(u"127.0.0.1");
    }
    // The query layer over a channel to the printer, opened.
    void Connect(const CUdpResponder& printer)
    {
        // The responder's own port is passed on because the channel sends to it and also drops
        // replies that come from any other port.
        m_channel = std::make_unique<CTolvyUsb>(monitortest::kSettingsFile, printer.Port());
        // Open only marks the channel usable; the socket is opened by the first send.
        m_channel->Open(0);
        m_queries =
            std::make_unique<CJTK_R8>(*m_channel, monitortest::kSettingsFile, monitortest::kMessageFile);
    }
    CJTK_R8& Queries() { return *m_queries; }

    std::unique_ptr<CTolvyUsb> m_channel;
    std::unique_ptr<CJTK_R8> m_queries;
};

TEST_F(QueryLayerTest, TheInformationBatchFillsTheDeviceFacts)
{
    CUdpResponder printer;
    AnswerEveryFact(printer);
    ASSERT_TRUE(printer.Start());
    Connect(printer);
    // Planted before the batch, so that a key the batch leaves alone can be told from one it
    // writes.
    Set(Stm::kSetSection, u"ScanOffset", u"7");

    EXPECT_EQ(Queries().InformationBatch(), 1);
    // Seven words at three sends each make 21 datagrams, with Status? last.
    EXPECT_EQ(printer.Received(), Repeated({"Version?", "Features?", "SER.Features?", "CSICValues?",
                                            "OPCValues?", "USBInfo?", "Status?"},
                                           3));
    // The get section holds the printer's text and the set section a number made from it:
    // SleepMode 30 becomes 3, and FeedOffset -1.5 becomes -15, its tenths. STMreaddata ends at 0
    // because the channel sets it to 1 while a query is on the wire and back to 0 afterwards.
    const struct
    {
        const char16_t* section;
        const char16_t* key;
        const char* value;
    } expected[] = {
        {Stm::kGetSection, u"FWVersion", "V1.05.03"},
        {Stm::kGetSection, u"OPLVersion", "ABC"},
        {Stm::kGetSection, u"SleepMode", "30"},
        {Stm::kSetSection, u"SleepMode", "3"},
        {Stm::kGetSection, u"CassettePaper", "xyz"},
        {Stm::kSetSection, u"CassettePaper", "1"}, // a text it cannot read repeats the answer before
        {Stm::kGetSection, u"TonerOutError", "Continue"},
        {Stm::kSetSection, u"TonerOutError", "0"},
        {Stm::kGetSection, u"FeedOffset", "-1.5"},
        {Stm::kSetSection, u"FeedOffset", "-15"},
        {Stm::kGetSection, u"ScanOffset", "1.5"},
        {Stm::kSetSection, u"ScanOffset", "7"}, // no sign in front: no value, the key stays
        {Stm::kGetSection, u"InstalledMemory", "256MB"},
        {Stm::kGetSection, u"AvailableMemory", "128MB"},
        {Stm::kGetSection, u"HostName", "printer-01"},
        {Stm::kGetSection, u"TonerRemain", "85"},
        {Stm::kGetSection, u"TotalPages", "12345"},
        {Stm::kGetSection, u"JamCounts", "3"},
        {Stm::kGetSection, u"GenuineTonerCount", "4"},
        {Stm::kGetSection, u"NonGenuineTonerCount", "1"},
        {Stm::kGetSection, u"GenuineToner", "Yes"},
        {Stm::kGetSection, u"OPCRemain", "70"},
        {Stm::kGetSection, u"RunPaperSource", "Tray1"},
        {Stm::kGetSection, u"RunPaperSize", "A4"},
        {Stm::kGetSection, u"UsbID", "USB-0001"},
        {Stm::kGetSection, u"CommMode", "1"},
        {Stm::kGetSection, u"ModelID", "RX7300LV"},
        {Stm::kGetSection, u"ConFWDate", "2024-01-01"},
        {Stm::kGetSection, u"EngFWVer", "E1.2"},
        {Stm::kMessageSection, u"STMreaddata", "0"},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(PlvUtf16ToUtf8(e.key));
        EXPECT_EQ(Setting(e.section, e.key), e.value);
    }
    // The two part numbers are asked of the query layer itself and not looked up in the settings.
    EXPECT_EQ(Queries().TonerPartNumber(), u"TN-7300");
    EXPECT_EQ(Queries().OPCPartNumber(), u"DR-7300");
}

TEST_F(QueryLayerTest, TheDriverBatchAsksNoStatus)
{
    CUdpResponder printer;
    AnswerEveryFact(printer);
    // Replaces the USBInfo? answer scripted just before, so it has to follow AnswerEveryFact. It
    // holds a single fact, and the batch still succeeds: facts that are left out are no failure.
    // Mode=low must give CommMode 0, where High gives 1.
    printer.SetLines("USBInfo?", {"CODE=00701", "Comm", "Mode=low"});
    ASSERT_TRUE(printer.Start());
    Connect(printer);
    EXPECT_EQ(Queries().DriverBatch(), 1);
    EXPECT_EQ(
        printer.Received(),
        Repeated({"Version?", "Features?", "SER.Features?", "CSICValues?", "OPCValues?", "USBInfo?"}, 3));
    EXPECT_EQ(Setting(Stm::kGetSection, u"CommMode"), "0");
}

TEST_F(QueryLayerTest, ABatchStopsAtTheFirstStepThatFails)
{
    // Each row changes the answer to one word and leaves the others as AnswerEveryFact scripted
    // them, so the last word in sent is the step that failed.
    struct
    {
        const char* name;
        const char* word;                // the query whose answer changes
        std::vector<std::string> answer; // empty: no answer
        std::vector<std::string> sent;   // the distinct words sent, in order
    } rows[] = {
        {"no version", "Version?", {}, {"Version?"}},
        {"a fact query unanswered",
         "CSICValues?",
         {},
         {"Version?", "Features?", "SER.Features?", "CSICValues?"}},
        // A code that is no fact announces one more datagram; none comes, and the wait for it ends
        // the channel's use.
        {"a code that is no fact",
         "Features?",
         {"CODE=00200", "Sleep", "Minutes=15", "CODE=10001"},
         {"Version?", "Features?"}},
    };
    // A failed row leaves its channel unusable, so each row starts a responder of its own and
    // connects anew. The settings folder is shared by all rows.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CUdpResponder printer;
        AnswerEveryFact(printer);
        if (row.answer.empty()) {
            printer.SetAnswer(row.word, {});
        } else {
            printer.SetLines(row.word, row.answer);
        }
        ASSERT_TRUE(printer.Start());
        Connect(printer);
        EXPECT_EQ(Queries().InformationBatch(), 0);
        std::vector<std::string> sent = printer.Received();
        // A silent word can go out fewer times than an answered one, since the channel sends
        // nothing more once a wait has run out. Dropping equal neighbours leaves the order of the
        // words without their number.
        sent.erase(std::unique(sent.begin(), sent.end()), sent.end());
        EXPECT_EQ(sent, row.sent);
    }
    // The facts before the failure were written.
    EXPECT_EQ(Setting(Stm::kSetSection, u"SleepMode"), "2");
}

TEST_F(QueryLayerTest, TheCommandBatch)
{
    // With its closing semicolon this command takes 64 characters, one more than the longest text
    // the test would accept as cut.
    const std::string tooLong(63, 'X');
    // A refused command costs three datagrams but one box. In the silent row two boxes appear
    // though only the first command reached the wire. In the last row MaxCount is 12 and eleven
    // commands are stored, yet ten go out: nine SET A and the first SET B. An empty command and a
    // count of 0 give result 0 without a box.
    struct
    {
        const char* name;
        int maxCount;
        std::vector<std::string> commands; // Cmd1 ...
        std::vector<std::string> sent;
        size_t boxes;
        const char* result;
    } rows[] = {
        {"every command acknowledged", 2, {"SET A", "SET B"}, {"SET A;", "SET B;"}, 0, "1"},
        {"a refused command tries three times",
         2,
         {"SET A", "REFUSE"},
         {"SET A;", "REFUSE;", "REFUSE;", "REFUSE;"},
         1,
         "0"},
        {"no reply ends the channel's use", 2, {"SILENT", "SET A"}, {"SILENT;"}, 2, "0"},
        {"a command too long is never sent cut", 1, {tooLong}, {}, 1, "0"},
        {"an empty command", 1, {""}, {}, 0, "0"},
        {"no command", 0, {"SET A"}, {}, 0, "0"},
        {"at most ten commands",
         12,
         {"SET A", "SET A", "SET A", "SET A", "SET A", "SET A", "SET A", "SET A", "SET A", "SET B", "SET B"},
         {"SET A;", "SET A;", "SET A;", "SET A;", "SET A;", "SET A;", "SET A;", "SET A;", "SET A;", "SET B;"},
         0,
         "1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CUdpResponder printer;
        printer.SetLines("SET A;", {"CODE=00020"});
        // A code that acknowledges nothing comes first here, so the test shows that one
        // acknowledging code among several is enough. REFUSE gets 00001 alone and fails.
        printer.SetLines("SET B;", {"CODE=00001", "CODE=00021"});
        printer.SetLines("REFUSE;", {"CODE=00001"});
        // An acknowledgement waits for the command cut to 62 characters and a semicolon. Were the
        // batch to cut and send it, the row would succeed and fail the test, instead of passing by
        // mere silence.
        printer.SetLines(tooLong.substr(0, 62) + ";", {"CODE=00020"});
        ASSERT_TRUE(printer.Start());
        Connect(printer);
        Set(Stm::kCommandSection, u"MaxCount", PlvUtf8ToUtf16(std::to_string(row.maxCount)).c_str());
        // All eleven keys are set for each row, one more than a batch takes. Those past the row's
        // own commands get null, so that commands of a longer row before do not linger.
        for (size_t i = 0; i < 11; ++i) {
            const std::u16string key = u"Cmd" + PlvUtf8ToUtf16(std::to_string(i + 1));
            Set(Stm::kCommandSection, key.c_str(),
                i < row.commands.size() ? PlvUtf8ToUtf16(row.commands[i]).c_str() : nullptr);
        }
        // The box records pile up over the rows, so only those added after this point belong to
        // the row.
        const size_t boxesBefore = PlvMessageBoxRecords().size();
        EXPECT_EQ(Queries().CommandBatch(), std::string(row.result) == "1" ? 1 : 0);
        EXPECT_EQ(printer.Received(), row.sent);
        const auto boxes = PlvMessageBoxRecords();
        ASSERT_EQ(boxes.size() - boxesBefore, row.boxes);
        for (size_t i = boxesBefore; i < boxes.size(); ++i) {
            EXPECT_EQ(boxes[i].caption, u"ERROR!");
            EXPECT_EQ(boxes[i].text, u"Flash Writing Error");
            EXPECT_EQ(boxes[i].type, MB_OK | MB_ICONERROR);
        }
        EXPECT_EQ(Setting(Stm::kCommandSection, u"Result"), row.result);
        // Run must read 0 after each row, whether the commands succeeded, failed or never went
        // out.
        EXPECT_EQ(Setting(Stm::kCommandSection, u"Run"), "0");
    }
}

TEST_F(QueryLayerTest, TheStateFromTheStatusLibrary)
{
    CUdpResponder printer;
    ASSERT_TRUE(printer.Start());
    Connect(printer);
    // The return value tells whether there is a status line at all, not whether the library
    // answered just now. Here there is none yet, so it is 0; once a line exists, later failures
    // still return 1.
    EXPECT_EQ(Queries().StatusFromLibrary(), 0) << "no library: no line";
    EXPECT_EQ(Queries().StatusLine(), "");
    EXPECT_FALSE(Queries().StatusLibrary().Load(u"C:\\Program Files\\ZORV\\K7WB\\plvstat.dll"));
    ASSERT_TRUE(Queries().StatusLibrary().LoadBesideProgram()) << "the test library beside the tests";

    // The test library is the module the query layer loaded.
    HMODULE library = LoadLibraryW(PlvUtf8ToUtf16(PLV_MONITOR_DIR "/plvstat.dll").c_str());
    // Loading the same path again gives the same module with its use count raised. The record set
    // through this handle is therefore the one that the query layer's GetStatus receives.
    ASSERT_NE(library, nullptr);
    using PFN_SET = void (*)(const BYTE*, unsigned, int);
    using PFN_DWORD = DWORD (*)();
    using PFN_INT = int (*)();
    // The cast goes by way of void (*)() because compilers warn about a direct cast between
    // function types with different parameters.
    const auto set =
        reinterpret_cast<PFN_SET>(reinterpret_cast<void (*)()>(GetProcAddress(library, "PlvTestStatSet")));
    const auto address = reinterpret_cast<PFN_DWORD>(
        reinterpret_cast<void (*)()>(GetProcAddress(library, "PlvTestStatLastAddress")));
    const auto calls =
        reinterpret_cast<PFN_INT>(reinterpret_cast<void (*)()>(GetProcAddress(library, "PlvTestStatCalls")));
    ASSERT_TRUE(set && address && calls);

    struct
    {
        const char* name;
        std::vector<std::pair<size_t, BYTE>> bytes;
        int answer;
        const char16_t* printer;
        const char* line;
        bool called;
    } rows[] = {
        {"a jam while ready", {{0, 1}, {16, 1}}, 0, u"127.0.0.1", "CODE=44102\r\n", true},
        {"the error detail wins", {{0, 1}, {4, 1}, {120, 5}}, 0, u"127.0.0.1", "CODE=50007\r\n", true},
        {"a failed call keeps the line", {{0, 1}}, 1, u"127.0.0.1", "CODE=50007\r\n", true},
        {"a record without a rule keeps the line", {{0, 9}}, 0, u"127.0.0.1", "CODE=50007\r\n", true},
        {"no printer address: the library is not asked",
         {{0, 1}},
         0,
         u"255.255.255.255",
         "CODE=50007\r\n",
         false},
        {"ready", {{0, 1}}, 0, u"192.168.7.9", "CODE=10001\r\n", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from 132 zero bytes in each row, so that only the offsets the row names differ.
        std::array<BYTE, 132> record{};
        for (const auto& [offset, value] : row.bytes) record[offset] = value;
        set(record.data(), static_cast<unsigned>(record.size()), row.answer);
        monitortest::SetPrinterAddress(row.printer);
        const int callsBefore = calls();
        EXPECT_EQ(Queries().StatusFromLibrary(), 1);
        EXPECT_EQ(Queries().StatusLine(), row.line);
        EXPECT_EQ(calls() - callsBefore, row.called ? 1 : 0);
        size_t n = 0;
        const auto codes = m_channel->Codes().Codes(&n);
        // The channel's codes must hold exactly the one code of the line, also in rows where the
        // line was merely kept.
        ASSERT_EQ(n, 1u);
        // Skips the five characters of CODE= and reads the five digits after them: CODE=44102
        // gives 44102.
        EXPECT_EQ(codes[0], std::stoi(std::string(row.line).substr(5, 5)));
    }
    // The first part lies in the lowest byte: 192 is C0, 168 is A8, then 07 and 09, read from the
    // right.
    EXPECT_EQ(address(), 0x0907A8C0u) << "192.168.7.9 in network order";
    EXPECT_EQ(printer.ReceivedCount(), 0u) << "the library's state needs no datagram";
    // Gives back only the count this test took; the query layer still holds the library until the
    // next Load.
    FreeLibrary(library);

    // A library that is gone keeps the line too.
    EXPECT_FALSE(Queries().StatusLibrary().Load(u"C:\\nowhere\\plvstat.dll"));
    // Load lets go of the old library before it tries the new one, so a failed Load leaves none
    // loaded.
    EXPECT_FALSE(Queries().StatusLibrary().IsLoaded());
    EXPECT_EQ(Queries().StatusFromLibrary(), 1);
    EXPECT_EQ(Queries().StatusLine(), "CODE=10001\r\n");
}

TEST_F(QueryLayerTest, TheButtonsWordsGoOutThreeTimes)
{
    CUdpResponder printer;
    // Each word gets an acknowledging code, because an unanswered one would leave the channel
    // unusable for the buttons after it.
    for (const char* word : {"CancelJob?", "MismatchPageAdd?", "MismatchPageDelete?", "ContinuePrint?",
                             "RetryCurrentPage?", "GoNextPage?"})
        printer.SetLines(word, {"CODE=00020"});
    ASSERT_TRUE(printer.Start());
    Connect(printer);
    EXPECT_EQ(Queries().CancelJob(), 1);
    EXPECT_EQ(Queries().MismatchPageAdd(), 1);
    EXPECT_EQ(Queries().MismatchPageDelete(), 1);
    EXPECT_EQ(Queries().ContinuePrint(), 1);
    EXPECT_EQ(Queries().RetryCurrentPage(), 1);
    EXPECT_EQ(Queries().GoNextPage(), 1);
    EXPECT_EQ(printer.Received(), Repeated({"CancelJob?", "MismatchPageAdd?", "MismatchPageDelete?",
                                            "ContinuePrint?", "RetryCurrentPage?", "GoNextPage?"},
                                           3));
}

// Counts the times the window is painted.
LRESULT PaintCountingProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PAINT) {
        // BeginPaint marks the window as painted. Without it the system would go on producing
        // WM_PAINT and the count would not stop at one.
        PAINTSTRUCT paint;
        BeginPaint(window, &paint);
        EndPaint(window, &paint);
        // The counter's address comes from the window's user data, so it must be stored there
        // before the first paint is dispatched.
        ++*reinterpret_cast<int*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// The monitor's timed wait (between the channel's tries) over a window that needs painting and
// a quit message: the window is painted during the wait, the wait lasts its whole time, and the
// quit message is left for the thread's loop.
TEST_F(QueryLayerTest, TheTimedWaitKeepsTheWindowPainted)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = PaintCountingProc;
    wc.lpszClassName = u"PlvMonitorWaitTest";
    RegisterClassExW(&wc);
    const HWND window = CreateWindowExW(0, u"PlvMonitorWaitTest", u"", WS_POPUP | WS_VISIBLE, 0, 0, 40, 20, nullptr,
                                        nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    int painted = 0;
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&painted));
    MSG pending;
    while (PeekMessageW(&pending, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&pending);
    // Showing the new window may already have painted it. Those messages are drained above and the
    // count starts again, so that only the paint asked for next is counted.
    painted = 0;
    InvalidateRect(window, nullptr, TRUE);
    // The quit message is posted before the wait, so a wait that took it and stopped early would
    // fail both the time check and the check for the message.
    PostQuitMessage(3);
    const DWORD before = GetTickCount();
    CJTK_R8::Wait(200);
    // The unsigned difference stays right even when the tick count wraps round to zero between the
    // two readings.
    EXPECT_GE(GetTickCount() - before, 200u);
    EXPECT_EQ(painted, 1) << "the window is repainted during the wait";
    MSG quit{};
    ASSERT_TRUE(PeekMessageW(&quit, nullptr, 0, 0, PM_REMOVE)) << "the quit message waits for the thread's loop";
    EXPECT_EQ(quit.message, static_cast<UINT>(WM_QUIT));
    // The exit code given to PostQuitMessage arrives in wParam, which proves that this is the
    // message posted above.
    EXPECT_EQ(quit.wParam, 3u);
    // The window holds the address of the local counter, so it must go before the test returns.
    DestroyWindow(window);
}

// A printer of the monitor's driver and one of another, each on a Standard TCP/IP port to a
// listener of the test that takes a connection and never reads it, so that a job shows as
// printing while its bytes wait.
class PrintingJobTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_source = plvtest::Root() + "/driver";
        ASSERT_TRUE(PlvCreateHostFolders(m_source));
        // These are the three driver files that Install names, and they must exist in the source
        // folder before a printer is installed.
        for (const char* f : {"render.dll", "model.gpd", "ui.dll"})
            plvtest::WriteHostFile(m_source + "/" + f, std::string("contents of ") + f);
        // The socket functions are looked up by name, so the test needs no import of the Winsock
        // library.
        HMODULE sockets = LoadLibraryA("ws2_32.dll");
        m_startup = Proc<LPFN_WSASTARTUP>(sockets, "WSAStartup");
        m_socket = Proc<LPFN_SOCKET>(sockets, "socket");
        m_bind = Proc<LPFN_BIND>(sockets, "bind");
        m_listen = Proc<LPFN_LISTEN>(sockets, "listen");
        m_name = Proc<LPFN_GETSOCKNAME>(sockets, "getsockname");
        m_option = Proc<LPFN_SETSOCKOPT>(sockets, "setsockopt");
        m_cleanup = Proc<LPFN_WSACLEANUP>(sockets, "WSACleanup");
        WSADATA data;
        ASSERT_EQ(m_startup(0x0202, &data), 0);
    }
    void TearDown() override { m_cleanup(); }

    template <typename F> static F Proc(HMODULE module, const char* name)
    {
        return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
    }
    // A listener that never takes what is sent; its port.
    USHORT StuckListener()
    {
        const SOCKET s = m_socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        const int small = 4096;
        // Set before listen, because accepted connections take over the listener's buffer size.
        // With so little room the unread bytes soon fill it, and TCP holds the sender back.
        m_option(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&small), sizeof small);
        SOCKADDR_IN a = {};
        a.sin_family = AF_INET;
        a.sin_addr.S_addr = 0x0100007Fu;
        int length = sizeof a;
        EXPECT_EQ(m_bind(s, reinterpret_cast<const SOCKADDR*>(&a), sizeof a), 0);
        // The system completes connections up to the backlog by itself, so the spooler gets
        // through although the test never calls accept.
        EXPECT_EQ(m_listen(s, 4), 0);
        EXPECT_EQ(m_name(s, reinterpret_cast<SOCKADDR*>(&a), &length), 0);
        // Swaps the bytes back to host order: port 9100, 0x238C, is held as 0x8C23, and the cast
        // drops the bits shifted above 16.
        return static_cast<USHORT>((a.sin_port >> 8) | (a.sin_port << 8));
    }
    void Install(const char16_t* printer, const char16_t* driver, const char16_t* port, USHORT portNumber)
    {
        PlvPrinterSetup setup;
        setup.sourceFolder = m_source;
        setup.driverName = driver;
        setup.driverFile = u"render.dll";
        setup.dataFile = u"model.gpd";
        setup.configFile = u"ui.dll";
        setup.port = PlvPortSetup{port, EPlvPortKind::StandardTcpRaw, u"127.0.0.1", portNumber};
        setup.printerName = printer;
        ASSERT_EQ(PlvInstallPrinter(setup), ERROR_SUCCESS);
        // A delivery that waits gives up after two seconds.
        HKEY key = nullptr;
        const std::u16string path =
            std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\") + printer;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
        // Bounds the test's run, since its joins at the end wait for deliveries that nobody reads.
        const DWORD ms = 2000;
        EXPECT_EQ(RegSetValueExW(key, u"txTimeout", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&ms), 4),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    // Prints a job that waits on the printer's port, on a thread of its own; the job's id once it
    // shows as printing (0 when it never does).
    DWORD StartPrinting(const char16_t* printer, std::thread* sender)
    {
        *sender = std::thread([printer] {
            HANDLE h = nullptr;
            if (!OpenPrinterW(printer, &h, nullptr)) return;
            // The document name is a string of the thread's own because the structure wants a
            // pointer to writable text.
            std::u16string doc = u"Waiting";
            DOC_INFO_1W info{doc.data(), nullptr, nullptr};
            if (StartDocPrinterW(h, 1, reinterpret_cast<LPBYTE>(&info)) != 0) {
                // Sixteen chunks of 1 MiB are far more than the small receive buffer takes, so the
                // delivery is still waiting while the test looks at the job.
                const std::string chunk(1u << 20, 'x');
                DWORD written = 0;
                for (int i = 0; i < 16; ++i)
                    WritePrinter(h, const_cast<char*>(chunk.data()), static_cast<DWORD>(chunk.size()),
                                 &written);
                EndDocPrinter(h);
            }
            ClosePrinter(h);
        });
        // Polls up to a thousand times with 10 ms between, so for some ten seconds at least,
        // before giving up with 0.
        for (int i = 0; i < 1000; ++i) {
            for (const auto& [id, status] : Jobs(printer))
                if (status & JOB_STATUS_PRINTING) return id;
            Sleep(10);
        }
        return 0;
    }
    static std::vector<std::pair<DWORD, DWORD>> Jobs(const char16_t* printer)
    {
        std::vector<std::pair<DWORD, DWORD>> jobs;
        HANDLE h = nullptr;
        if (!OpenPrinterW(printer, &h, nullptr)) return jobs;
        DWORD needed = 0, count = 0;
        // The first call has no buffer and only tells the size needed. An empty queue needs 0
        // bytes, so the second call is skipped and the list stays empty.
        EnumJobsW(h, 0, 100, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed);
        if (needed && EnumJobsW(h, 0, 100, 1, buffer.data(), needed, &needed, &count))
            for (DWORD i = 0; i < count; ++i) {
                const auto& job = reinterpret_cast<const JOB_INFO_1W*>(buffer.data())[i];
                // Only the id and the status are copied, as the texts of a job entry point into
                // the buffer, which ends with this function.
                jobs.emplace_back(job.JobId, job.Status);
            }
        ClosePrinter(h);
        return jobs;
    }

    std::string m_source;
    LPFN_WSASTARTUP m_startup = nullptr;
    LPFN_WSACLEANUP m_cleanup = nullptr;
    LPFN_SOCKET m_socket = nullptr;
    LPFN_BIND m_bind = nullptr;
    LPFN_LISTEN m_listen = nullptr;
    LPFN_GETSOCKNAME m_name = nullptr;
    LPFN_SETSOCKOPT m_option = nullptr;
};

TEST_F(PrintingJobTest, TheJobPrintingOnAPrinterOfTheDriverIsCancelled)
{
    CTolvyUsb channel(monitortest::kSettingsFile);
    // The channel is never opened here: cancelling a job goes through the spooler, not through
    // datagrams.
    CJTK_R8 queries(channel, monitortest::kSettingsFile, monitortest::kMessageFile);
    EXPECT_FALSE(queries.CancelPrintingJob()) << "no printer";

    // The other driver's printer is installed and printing first, so a search that ignored the
    // driver name would find its job and the next check would fail.
    Install(u"Other Printer", u"OTHER_DRIVER", u"IP_other", StuckListener());
    Install(u"Monitored Printer", CJTK_R8::kDriverName, u"IP_monitored", StuckListener());
    std::thread other;
    const DWORD otherJob = StartPrinting(u"Other Printer", &other);
    ASSERT_NE(otherJob, 0u);
    EXPECT_FALSE(queries.CancelPrintingJob()) << "another driver's job stays";

    std::thread mine;
    const DWORD job = StartPrinting(u"Monitored Printer", &mine);
    ASSERT_NE(job, 0u);
    EXPECT_TRUE(queries.CancelPrintingJob());
    // A job cancelled while it is sent is marked as being deleted and leaves when its send ends.
    for (const auto& [id, status] : Jobs(u"Monitored Printer")) {
        // The job may already have left the queue, in which case the loop has nothing to check.
        EXPECT_EQ(id, job);
        EXPECT_NE(status & JOB_STATUS_DELETING, 0u);
    }
    const auto others = Jobs(u"Other Printer");
    ASSERT_EQ(others.size(), 1u);
    EXPECT_EQ(others[0].first, otherJob);
    EXPECT_EQ(others[0].second & JOB_STATUS_DELETING, 0u);
    // The job leaves only when its send has ended, so the queue can be expected empty after the
    // join and not before.
    mine.join();
    EXPECT_TRUE(Jobs(u"Monitored Printer").empty());
    // A thread that is still joinable when destroyed ends the program, so the other sender is
    // waited for too.
    other.join();
}

} // namespace

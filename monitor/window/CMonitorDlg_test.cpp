/*
 * Drives the monitor window through its message handling, with a UDP responder playing the
 * printer, a status library whose record the tests set, and the settings and message files as
 * further inputs. A test writes its inputs, calls Run and acts from the callback that Run hands to
 * the dialog hook; it then compares the window's state, the written settings and the words the
 * responder received. Changed inputs count from the next tick, so they are set before it. A status
 * form's callback finishes with the tray's exit command, while an alert form ends by an answer or
 * by a ready printer.
 */
#include "monitor/window/CMonitorDlg.h"

#include "monitor/channel/CJTK_R8.h"
#include "monitor/channel/CTolvyUsb.h"
#include "monitor/testhelpers/monitor_fixture.h"
#include "monitor/testhelpers/udp_responder.h"
#include "monitor/window/monitor_ids.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/process_control.h"
#include "platform/registry.h"
#include "platform/shell_notify.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using monitortest::Set;
using monitortest::Setting;

// The status library's record with one flag byte set (0: none, the state alone).
std::vector<BYTE> Record(size_t flag, DWORD state = 1)
{
    // Byte 0 holds the state, so flag 0 can mean "no flag". Record(12) gives a record with bytes 0
    // and 12 set to 1 and the rest 0. The flag has to be below kStatusRecordBytes, and only the
    // low byte of the state is kept.
    std::vector<BYTE> record(Stm::kStatusRecordBytes, 0);
    record[0] = static_cast<BYTE>(state);
    if (flag) record[flag] = 1;
    return record;
}
constexpr size_t kNoPaperTray1 = 12; // 41201, an error

// Gives each test its own responder, channel, query layer and status record. The window itself is
// made by Run, so one test can open several windows in turn on the same channel and settings.
class MonitorWindowTest : public ::testing::Test
{
protected:
    // A failed ASSERT in here skips the test's body but not TearDown, which therefore has to cope
    // with members that were never set.
    void SetUp() override
    {
        monitortest::MakeProgramFolder(true);
        monitortest::SetPrinterAddress(u"127.0.0.1");
        // The replies are in place before the responder starts, so that no word can arrive before
        // its answer is known.
        for (const char* word : {"CancelJob?", "MismatchPageAdd?", "MismatchPageDelete?", "ContinuePrint?",
                                 "RetryCurrentPage?"})
            m_printer.SetLines(word, {"CODE=00020"});
        ASSERT_TRUE(m_printer.Start());
        // The responder must be running by now, as its port is passed to the channel here. The
        // query layer keeps a reference to the channel, so the channel is made first and must live
        // longer.
        m_channel = std::make_unique<CTolvyUsb>(monitortest::kSettingsFile, m_printer.Port());
        m_queries = std::make_unique<CJTK_R8>(*m_channel, monitortest::kSettingsFile, monitortest::kMessageFile);
        m_channel->Open(0);
        m_channel->SetPortNumber(1);
        // The test loads the library itself to reach its test exports. A record set through them
        // is what the window's refreshes read afterwards, and the call counter counts those reads.
        m_library = LoadLibraryW(PlvUtf8ToUtf16(PLV_MONITOR_DIR "/plvstat.dll").c_str());
        ASSERT_NE(m_library, nullptr);
        // The step through void (*)() keeps GCC's warning about casts between unlike function
        // types quiet, since that type is accepted as matching any other.
        m_setRecord = reinterpret_cast<PFN_SET>(reinterpret_cast<void (*)()>(GetProcAddress(m_library, "PlvTestStatSet")));
        m_calls = reinterpret_cast<PFN_INT>(reinterpret_cast<void (*)()>(GetProcAddress(m_library, "PlvTestStatCalls")));
        ASSERT_TRUE(m_setRecord && m_calls);
        // Starts from state 1 without a flag, which the window takes as ready (10001) unless the
        // driver side's settings say otherwise.
        SetRecord(Record(0));
    }
    void TearDown() override
    {
        // Both hooks outlive the test and hold references to locals of finished calls, so they are
        // removed before another test can open a dialog or a menu.
        PlvSetDialogHook(nullptr);
        PlvSetMenuHook(nullptr);
        // The handle is null when SetUp stopped before the library was loaded.
        if (m_library) FreeLibrary(m_library);
    }

    void SetRecord(const std::vector<BYTE>& record) { m_setRecord(record.data(), static_cast<unsigned>(record.size()), 0); }

    // Runs the window; `user` acts on it once it is up. The dialog's result.
    INT_PTR Run(CMonitorDlg::EForm form, const std::function<void(CMonitorDlg&, HWND)>& user)
    {
        // The hook refers to this window and to the callback, both of which live only until this
        // call returns. The next Run replaces the hook with one for its own window.
        CMonitorDlg window(*m_queries, form);
        PlvSetDialogHook([&](HWND dialog, const PlvDialogRecord&) { user(window, dialog); });
        return window.DoModal();
    }

    // Sending the timer message runs the refresh before the call returns, so expectations can
    // follow directly. The message clock stands still, and the real timer keeps its due time.
    static void Tick(HWND dialog) { SendMessageW(dialog, WM_TIMER, CMonitorDlg::kRefreshTimer, 0); }
    // BN_CLICKED is 0, the notification code a menu command carries as well, so the same message
    // serves the buttons and the tray menu's exit command.
    static void Click(HWND dialog, int id) { SendMessageW(dialog, WM_COMMAND, MAKEWPARAM(id, BN_CLICKED), 0); }
    // The hide timer's 3 seconds pass.
    static void LetTheStartPass()
    {
        // Moving the clock makes the timer due, and the pump then delivers its message. 3000 ms is
        // short of the 30000 ms refresh period, so no refresh is due when this is called right at
        // the start.
        PlvAdvanceMessageClock(CMonitorDlg::kHideDelayMs);
        PlvPumpMessages();
    }
    // A control counts as visible only while its dialog is visible too, and a missing id also
    // answers false. A "not shown" check thus says something about a button only while the window
    // is up.
    static bool Shown(HWND dialog, int id) { return IsWindowVisible(GetDlgItem(dialog, id)) != FALSE; }
    static bool Topmost(HWND dialog) { return (GetWindowLongPtrW(dialog, GWL_EXSTYLE) & WS_EX_TOPMOST) != 0; }

    // Renders the window where a person can look at it, and answers its picture.
    static PlvWindowPicture Render(HWND dialog, const std::string& name)
    {
        const std::string folder = PLV_BINARY_DIR "/renders/plvmon";
        std::filesystem::create_directories(folder);
        // EXPECT is needed here because googletest's ASSERT macros return without a value and so
        // do not compile in a function that returns one.
        EXPECT_TRUE(PlvWriteWindowPng(dialog, (folder + "/" + name + ".png").c_str()));
        PlvWindowPicture picture;
        EXPECT_TRUE(PlvRenderWindow(dialog, &picture));
        return picture;
    }
    // How many pixels of a control's place in the picture a test accepts.
    static int Count(const PlvWindowPicture& picture, HWND dialog, int id, const std::function<bool(BYTE, BYTE, BYTE)>& wanted)
    {
        // The picture starts at the window's outer corner, while both rectangles are in screen
        // coordinates, so the frame's corner is subtracted. With the frame's left at 100 and a
        // control from 130 to 150, columns 30 to 49 are looked at.
        RECT frame{}, control{};
        GetWindowRect(dialog, &frame);
        GetWindowRect(GetDlgItem(dialog, id), &control);
        int n = 0;
        for (int y = control.top - frame.top; y < control.bottom - frame.top; ++y)
            for (int x = control.left - frame.left; x < control.right - frame.left; ++x) {
                const DWORD c = picture.At(x, y);
                n += wanted(GetRValue(c), GetGValue(c), GetBValue(c)) ? 1 : 0;
            }
        return n;
    }

    using PFN_SET = void (*)(const BYTE*, unsigned, int);
    using PFN_INT = int (*)();
    // Members are destroyed in reverse order: the query layer goes before the channel it refers
    // to, and the channel before the responder whose port it was given. Keep this order.
    CUdpResponder m_printer;
    std::unique_ptr<CTolvyUsb> m_channel;
    std::unique_ptr<CJTK_R8> m_queries;
    HMODULE m_library = nullptr;
    PFN_SET m_setRecord = nullptr;
    PFN_INT m_calls = nullptr;
};

// Follows one error through the status form: ready and hidden, popped up, closed by the user, left
// closed on the next tick, and ended from the tray. The later steps depend on the state the
// earlier ones left behind.
TEST_F(MonitorWindowTest, ANewErrorPopsTheWindowUpOnceAndTheTrayIconStays)
{
    // With a job printing, an error puts the window on top and offers buttons. The notice test
    // below sets 0 and expects neither.
    Set(Stm::kSpoolSection, u"Printing", u"1");
    const INT_PTR result = Run(CMonitorDlg::EForm::Status, [&](CMonitorDlg& window, HWND dialog) {
        // Ready at the start: the window is minimised 3 seconds later, which hides it; the icon
        // stays.
        EXPECT_EQ(Setting(Stm::kMessageSection, u"msgWorking"), "1");
        LetTheStartPass();
        EXPECT_TRUE(IsIconic(dialog));
        EXPECT_FALSE(IsWindowVisible(dialog));
        const std::vector<PlvNotifyIcon> icons = PlvNotificationAreaIcons();
        // Stops here on any other count, because the lines below index the first icon.
        ASSERT_EQ(icons.size(), 1u);
        EXPECT_EQ(icons[0].id, CMonitorDlg::kTrayIconId);
        EXPECT_EQ(icons[0].window, dialog);
        EXPECT_EQ(icons[0].callbackMessage, CMonitorDlg::kTrayMessage);
        EXPECT_TRUE(icons[0].hasIcon);
        EXPECT_EQ(icons[0].tip, u"RX7300LV_NET打印机状态监视");

        // No paper in tray 1 while printing: on top, with continue and cancel.
        SetRecord(Record(kNoPaperTray1));
        // The code changes from ready to 41201 with this tick. It is the change that brings the
        // window up, as the second tick with the same code further down shows.
        Tick(dialog);
        EXPECT_EQ(window.CurrentCode(), 41201);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_TRUE(Topmost(dialog));
        EXPECT_TRUE(Shown(dialog, IDC_CONTINUE));
        EXPECT_FALSE(Shown(dialog, IDC_RETRY));
        EXPECT_TRUE(Shown(dialog, IDC_CANCEL_PRINTING));
        EXPECT_FALSE(Shown(dialog, IDC_CLOSE));
        const PlvWindowPicture picture = Render(dialog, "error-printing");
        // Counts reddish pixels with wide limits and asks for more than 20, so the check finds the
        // right picture without depending on exact drawing or smoothed edges.
        EXPECT_GT(Count(picture, dialog, IDC_STATE_PICTURE, [](BYTE r, BYTE g, BYTE b) { return r > 180 && g < 90 && b < 90; }), 20)
            << "the error picture";
        EXPECT_GT(Count(picture, dialog, IDC_SECOND_TEXT, [](BYTE r, BYTE g, BYTE b) { return b > 200 && r < 90 && g < 90; }), 20)
            << "the explanation in blue";

        // The user closes it; the same error on the next tick leaves it closed.
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        // Closing only hides a status form. The dialog goes on running, so ticks and the exit
        // command still reach it.
        EXPECT_FALSE(IsWindowVisible(dialog));
        EXPECT_EQ(window.CloseCount(), 1);
        EXPECT_EQ(Setting(Stm::kMessageSection, u"msgResult"), "0");
        EXPECT_EQ(Setting(Stm::kMessageSection, u"msgWorking"), "0");
        Tick(dialog);
        EXPECT_FALSE(IsWindowVisible(dialog));

        // The tray's exit command: the icon goes and the program's loop ends.
        Click(dialog, ID_TRAY_EXIT);
        EXPECT_TRUE(PlvNotificationAreaIcons().empty());
        EXPECT_EQ(Setting(Stm::kMessageSection, u"STMreaddata"), "0");
    });
    EXPECT_EQ(result, 0) << "ended by the quit message";
    // The quit message is still queued after the dialog's own loop has ended, so a message loop
    // around the dialog would end as well. Taking it out here leaves the queue without it.
    MSG quit{};
    EXPECT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
}

// Covers the state that comes from the settings instead of the library, and the rule that a ready
// printer hides the window only if the user did not open it.
TEST_F(MonitorWindowTest, ANoticeWhileNotPrintingShowsNoButton)
{
    Set(Stm::kSpoolSection, u"Printing", u"0");
    Run(CMonitorDlg::EForm::Status, [&](CMonitorDlg& window, HWND dialog) {
        LetTheStartPass();
        // The driver side is sending: its code is the state.
        Set(Stm::kMessageSection, u"msgSending", u"1");
        // The library's record still says ready, so 10209 can only come from these settings. Both
        // values are written before the tick, which reads them together.
        Set(Stm::kMessageSection, u"msgCode", u"10209");
        Tick(dialog);
        EXPECT_EQ(window.CurrentCode(), 10209);
        EXPECT_TRUE(IsWindowVisible(dialog)) << "a new warning pops the window up";
        // A warning outside printing brings the window up without the topmost style, unlike the
        // error during printing in the test above.
        EXPECT_FALSE(Topmost(dialog));
        for (int id : {IDC_CONTINUE, IDC_RETRY, IDC_CANCEL_PRINTING, IDC_CLOSE}) EXPECT_FALSE(Shown(dialog, id)) << id;
        const PlvWindowPicture picture = Render(dialog, "notice");
        EXPECT_GT(Count(picture, dialog, IDC_STATE_PICTURE, [](BYTE r, BYTE g, BYTE b) { return r > 200 && g > 130 && b < 70; }), 20)
            << "the warning picture";

        // Back to ready: hidden again, unless the user opened it.
        Set(Stm::kMessageSection, u"msgSending", u"0");
        Set(Stm::kMessageSection, u"msgCode", u"10001");
        SetRecord(Record(0));
        Tick(dialog);
        EXPECT_FALSE(IsWindowVisible(dialog));
        Render(dialog, "ready");
        // The tray message carries the icon's id in wParam and the mouse event in lParam. Opening
        // the window by double click marks it as wanted by the user, so the next tick with a ready
        // printer leaves it up.
        SendMessageW(dialog, CMonitorDlg::kTrayMessage, CMonitorDlg::kTrayIconId, WM_LBUTTONDBLCLK);
        EXPECT_TRUE(window.UserOpened());
        Tick(dialog);
        EXPECT_TRUE(IsWindowVisible(dialog));
        Click(dialog, ID_TRAY_EXIT);
    });
}

// The first refresh has already run when the callback starts, hence the error code at once. The
// ready record then ends the dialog on the tick, so this callback sends no exit command.
TEST_F(MonitorWindowTest, TheAlertFormEndsWhenThePrinterIsReady)
{
    SetRecord(Record(kNoPaperTray1));
    const INT_PTR result = Run(CMonitorDlg::EForm::Alert, [&](CMonitorDlg& window, HWND dialog) {
        EXPECT_EQ(window.CurrentCode(), 41201);
        Render(dialog, "alert");
        SetRecord(Record(0));
        Tick(dialog);
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(Setting(Stm::kMessageSection, u"msgWorking"), "0");
    EXPECT_EQ(Setting(Stm::kMessageSection, u"msgRun"), "0");
}

// Each row sets up a state, presses one button and checks both receivers of the answer: the word
// sent to the printer and the msgResult value left for the driver side.
TEST_F(MonitorWindowTest, EachAnswerReachesThePrinterAndTheDriverSide)
{
    // In the row of the cancelled printer error, msgCode 10001 leaves the state to the library,
    // whose byte 12 gives 41201; cancel then sends "CancelJob?" and writes 68. The same button
    // during sending takes its state from 10023, sends nothing and writes 4. So the state decides
    // an answer's effect as much as the button does.
    const struct
    {
        const char* name;
        const char16_t* msgCode;
        bool sending;
        size_t flag;
        int button;
        const char* sent; // "" for nothing
        const char* result;
    } rows[] = {
        {"a mismatch cancelled", u"3026", false, 0, IDC_CANCEL_PRINTING, "MismatchPageDelete?", "8"},
        {"a mismatch continued", u"2008", false, 0, IDC_CONTINUE, "MismatchPageAdd?", "1"},
        {"a paused job continued", u"3076", false, 0, IDC_CONTINUE, "ContinuePrint?", "1"},
        {"a driver state retried", u"6212", false, 0, IDC_RETRY, "", "2"},
        {"a printer error cancelled", u"10001", false, kNoPaperTray1, IDC_CANCEL_PRINTING, "CancelJob?", "68"},
        {"a job being sent cancelled", u"10023", true, 0, IDC_CANCEL_PRINTING, "", "4"},
        {"continue on a printer error", u"10001", false, kNoPaperTray1, IDC_CONTINUE, "", "0"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Set(Stm::kMessageSection, u"msgCode", row.msgCode);
        Set(Stm::kMessageSection, u"msgSending", row.sending ? u"1" : u"0");
        // Set to 1 first, so that the 0 read after the click is known to come from the answer.
        Set(Stm::kMessageSection, u"msgRun", u"1");
        SetRecord(Record(row.flag));
        // The responder keeps its words over all rows, so the count before the run marks where
        // this row's words begin.
        const size_t before = m_printer.ReceivedCount();
        Run(CMonitorDlg::EForm::Status, [&](CMonitorDlg& window, HWND dialog) {
            Click(dialog, row.button);
            EXPECT_TRUE(window.Answered());
            EXPECT_EQ(Setting(Stm::kMessageSection, u"msgResult"), row.result);
            EXPECT_EQ(Setting(Stm::kMessageSection, u"msgRun"), "0");
            EXPECT_EQ(Setting(Stm::kMessageSection, u"msgCode"), "10001") << "the state is asked again";
            Click(dialog, ID_TRAY_EXIT);
        });
        const auto received = m_printer.Received();
        const std::vector<std::string> sent(received.begin() + static_cast<std::ptrdiff_t>(before), received.end());
        if (*row.sent) {
            // Only the first word is compared; others may follow it. Rows with an empty word
            // expect nothing at all, which covers the start refresh and the exit command too.
            ASSERT_FALSE(sent.empty());
            EXPECT_EQ(sent.front(), row.sent);
        } else {
            EXPECT_TRUE(sent.empty());
        }
    }

    // The alert form ends with its answer; Escape on a mismatch cancels the pages.
    Set(Stm::kMessageSection, u"msgCode", u"3026");
    Set(Stm::kMessageSection, u"msgSending", u"0");
    // An alert form ends by the answer itself, so no exit command follows the click. Continue
    // gives IDOK.
    EXPECT_EQ(Run(CMonitorDlg::EForm::Alert, [&](CMonitorDlg&, HWND dialog) { Click(dialog, IDC_CONTINUE); }), IDOK);
    EXPECT_EQ(Setting(Stm::kMessageSection, u"msgResult"), "1");
    // Written again because the answer before has put msgCode back to 10001, which would leave no
    // mismatch to cancel.
    Set(Stm::kMessageSection, u"msgCode", u"3026");
    const size_t before = m_printer.ReceivedCount();
    // IDCANCEL is the command the dialog manager sends for Escape. On a mismatch it has the effect
    // of the cancel button, with IDCANCEL as the dialog's result.
    EXPECT_EQ(Run(CMonitorDlg::EForm::Alert, [&](CMonitorDlg&, HWND dialog) { Click(dialog, IDCANCEL); }), IDCANCEL);
    EXPECT_EQ(Setting(Stm::kMessageSection, u"msgResult"), "8");
    // Guards the index below: without a new word there would be no element at that position.
    ASSERT_GT(m_printer.ReceivedCount(), before);
    EXPECT_EQ(m_printer.Received()[before], "MismatchPageDelete?");
}

// While a job prints, the close count decides whether a tick with an unchanged state redraws the
// texts: 0 and 1 redraw, 2 to 10 skip and count on, and 11 redraws and starts again at 0.
TEST_F(MonitorWindowTest, WhilePrintingClosesThinOutTheUpdatesOfAnUnchangedState)
{
    Set(Stm::kSpoolSection, u"Printing", u"1");
    SetRecord(Record(kNoPaperTray1));
    Run(CMonitorDlg::EForm::Status, [&](CMonitorDlg& window, HWND dialog) {
        // A mark in the first text shows whether a tick updated the display.
        const auto updated = [&] {
            // Reads the text and plants the mark again in one step, so each call reports only what
            // happened since the call before.
            WCHAR text[64] = {};
            GetDlgItemTextW(dialog, IDC_FIRST_TEXT, text, 64);
            const bool was = std::u16string(text) != u"mark";
            SetDlgItemTextW(dialog, IDC_FIRST_TEXT, u"mark");
            return was;
        };
        // Plants the first mark; its answer says nothing yet and is dropped.
        updated();
        Tick(dialog);
        EXPECT_TRUE(updated()) << "close count 0";
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        Tick(dialog);
        EXPECT_TRUE(updated()) << "close count 1";
        // The window is still hidden from the first close, yet this close counts as well and takes
        // the count to 2.
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        ASSERT_EQ(window.CloseCount(), 2);
        // Nine ticks, for the counts 2 to 10, each raise the count by one without a redraw. The
        // last leaves 11, which the tick after the loop turns into a redraw and 0.
        for (int count = 2; count < CMonitorDlg::kMaxCloseCount; ++count) {
            Tick(dialog);
            EXPECT_FALSE(updated()) << "close count " << count;
            EXPECT_EQ(window.CloseCount(), count + 1);
        }
        Tick(dialog);
        EXPECT_TRUE(updated()) << "from 11 the count starts again";
        EXPECT_EQ(window.CloseCount(), 0);

        // Not printing, an unchanged state is never drawn again and the count goes back to 0.
        Set(Stm::kSpoolSection, u"Printing", u"0");
        // Two closes take the count from 0 to 2, so the 0 found after the tick is the tick's own
        // doing.
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        Tick(dialog);
        EXPECT_FALSE(updated());
        EXPECT_EQ(window.CloseCount(), 0);
        Click(dialog, ID_TRAY_EXIT);
    });
}

// Walks through the sources of the state in turn: a toner low code from the driver side, the
// library's record once that code was dismissed, and the code for a channel without a port.
TEST_F(MonitorWindowTest, TheStateSourcesAndTheTonerLowMemory)
{
    // Two sections have a key named TonerLow. This one is an input in the driver section; the
    // checks below read the one in the set section, which the window writes.
    Set(Stm::kDriverSection, u"TonerLow", u"2");
    Set(Stm::kMessageSection, u"msgCode", u"2006");
    Run(CMonitorDlg::EForm::Status, [&](CMonitorDlg& window, HWND dialog) {
        EXPECT_EQ(Setting(Stm::kSetSection, u"TonerLow"), "0") << "the daily reset";
        EXPECT_EQ(window.CurrentCode(), 2006) << "toner low counts until it was closed today";
        // Closing the window on this state writes 1 to the set section. msgCode still holds 2006
        // at the next tick, but it no longer counts, so the record's 10001 comes through.
        SendMessageW(dialog, WM_CLOSE, 0, 0);
        EXPECT_EQ(Setting(Stm::kSetSection, u"TonerLow"), "1");
        Tick(dialog);
        EXPECT_EQ(window.CurrentCode(), 10001) << "then the status library's state";
        // No channel: the driver side's "no port" state.
        Set(Stm::kMessageSection, u"msgCode", u"10001");
        // SetUp gave the channel port number 1. With 0 the refresh reports 5003 although the
        // record still says ready.
        m_channel->SetPortNumber(0);
        Tick(dialog);
        EXPECT_EQ(window.CurrentCode(), 5003);
        Click(dialog, ID_TRAY_EXIT);
    });
}

TEST_F(MonitorWindowTest, TheJobFactsFollowTheJobInformation)
{
    // ZoomOptions picks the size to name. Row one has zoom 1, so ZoomPaperSize 30 gives the custom
    // size text; row two has zoom 0, so the same 30 is passed over and PaperSize 5 gives LETTER;
    // row three takes 21 for A3W. Its source 7 and type 9 have no name and show empty texts.
    const struct
    {
        const char16_t *xResolution, *copies, *source, *type, *zoom, *zoomSize, *size;
        // A trailing underscore marks the text expected for the input of the same name; quality is
        // the text for xResolution.
        const char16_t *quality, *source_, *type_, *size_;
    } rows[] = {
        {u"1", u"2", u"2", u"1", u"1", u"30", u"0", u"1200x600 dpi", u"手动进纸", u"Thick-Wide", u"自定义纸张尺寸"},
        {u"0", u"1", u"0", u"0", u"0", u"30", u"5", u"600x600 dpi", u"自动", u"普通纸", u"LETTER"},
        {u"0", u"1", u"7", u"9", u"1", u"21", u"0", u"600x600 dpi", u"", u"", u"A3W"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(PlvUtf16ToUtf8(row.size_));
        Set(Stm::kJobInfoSection, u"xResolution", row.xResolution);
        Set(Stm::kJobInfoSection, u"Copies", row.copies);
        Set(Stm::kJobInfoSection, u"PaperSource", row.source);
        Set(Stm::kJobInfoSection, u"PaperType", row.type);
        Set(Stm::kJobInfoSection, u"ZoomOptions", row.zoom);
        Set(Stm::kJobInfoSection, u"ZoomPaperSize", row.zoomSize);
        Set(Stm::kJobInfoSection, u"PaperSize", row.size);
        // Starting with an error makes the later ready record a new state. An unchanged state
        // outside printing is not drawn again, so the job facts could otherwise stay empty.
        SetRecord(Record(kNoPaperTray1));
        Run(CMonitorDlg::EForm::Status, [&](CMonitorDlg&, HWND dialog) {
            const auto text = [&](int id) {
                WCHAR value[64] = {};
                GetDlgItemTextW(dialog, id, value, 64);
                return std::u16string(value);
            };
            EXPECT_EQ(text(IDC_QUALITY), u"") << "the start refresh leaves the job facts out";
            SetRecord(Record(0));
            Tick(dialog);
            EXPECT_EQ(text(IDC_QUALITY), row.quality);
            EXPECT_EQ(text(IDC_COPIES), row.copies);
            EXPECT_EQ(text(IDC_COLLATION), u"  ");
            EXPECT_EQ(text(IDC_PAPER_SOURCE), row.source_);
            EXPECT_EQ(text(IDC_PAPER_TYPE), row.type_);
            EXPECT_EQ(text(IDC_PAPER_SIZE), row.size_);
            EXPECT_EQ(text(IDC_TONER_LEVEL), u"100");
            Click(dialog, ID_TRAY_EXIT);
        });
    }
}

// Runs on the message clock instead of sent ticks, because the timer's real period is what is
// tested. The library's call count stands for the number of refreshes.
TEST_F(MonitorWindowTest, TheRefreshKeepsItsPeriodWhenMonitorTimeChanges)
{
    Run(CMonitorDlg::EForm::Status, [&](CMonitorDlg&, HWND dialog) {
        // Taken after the start refresh, so only the timer's refreshes add to it.
        const int atStart = m_calls();
        PlvAdvanceMessageClock(CMonitorDlg::kRefreshPeriodMs);
        PlvPumpMessages();
        EXPECT_EQ(m_calls(), atStart + 1) << "one refresh after 30 seconds";
        Set(Stm::kDriverSection, u"MonitorTime", u"9");
        PlvAdvanceMessageClock(CMonitorDlg::kRefreshPeriodMs);
        PlvPumpMessages();
        EXPECT_EQ(m_calls(), atStart + 2);
        // The timer stops one millisecond short: a period of 9 seconds would have fired by 29999
        // ms, while one of 30 seconds fires with the single millisecond added below.
        PlvAdvanceMessageClock(CMonitorDlg::kRefreshPeriodMs - 1);
        PlvPumpMessages();
        EXPECT_EQ(m_calls(), atStart + 2) << "the timer restarted with 30 seconds, not 9";
        PlvAdvanceMessageClock(1);
        PlvPumpMessages();
        EXPECT_EQ(m_calls(), atStart + 3);
        Click(dialog, ID_TRAY_EXIT);
    });
}

// Opens the window from the tray, checks where it stands, and then ends it through the menu itself
// instead of sending the exit command directly.
TEST_F(MonitorWindowTest, TheTrayShowsThePlacedWindowAndItsMenuEndsTheProgram)
{
    Run(CMonitorDlg::EForm::Status, [&](CMonitorDlg& window, HWND dialog) {
        LetTheStartPass();
        SendMessageW(dialog, CMonitorDlg::kTrayMessage, CMonitorDlg::kTrayIconId, WM_LBUTTONDBLCLK);
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_TRUE(window.UserOpened());
        // The client area ends at the screen's right edge, 30 pixels above the task bar.
        RECT area{}, client{};
        ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0));
        GetClientRect(dialog, &client);
        // The client rectangle's right and bottom lie one past its last pixel, so the corner can
        // equal the screen's width. The height is measured from the work area: if that ends at
        // 738, the corner is at 708.
        POINT corner{client.right, client.bottom};
        ClientToScreen(dialog, &corner);
        EXPECT_EQ(corner.x, GetSystemMetrics(SM_CXSCREEN));
        EXPECT_EQ(corner.y, area.bottom - CMonitorDlg::kTaskBarGap);

        // The right button opens the menu; its exit command ends the program.
        std::vector<std::u16string> items;
        // The hook answers in place of a user: it notes the texts of the menu's items and returns
        // the command to be chosen.
        PlvSetMenuHook([&](const PlvMenuShowing& menu) {
            for (const PlvMenuItemShown& item : menu.items) items.push_back(item.text);
            return static_cast<UINT>(ID_TRAY_EXIT);
        });
        SendMessageW(dialog, CMonitorDlg::kTrayMessage, CMonitorDlg::kTrayIconId, WM_RBUTTONUP);
        EXPECT_EQ(items, (std::vector<std::u16string>{u"打开", u"退出"}));
        // Delivers what the menu choice has queued before the icon is looked for.
        PlvPumpMessages();
        EXPECT_TRUE(PlvNotificationAreaIcons().empty());
    });
}

// The order button is enabled exactly when the message file names a supplies page, the one the
// monitor ships with included.
TEST_F(MonitorWindowTest, TheOrderButtonFollowsTheSuppliesPageOfTheMessageFile)
{
    const struct
    {
        const char16_t* page; // null: no "current" value
        bool enabled;
    } rows[] = {
        {CStatusTexts::kDefaultSuppliesPage, true},
        {u"https://shop.example.org/", true},
        {u"", false},
        {nullptr, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.page ? PlvUtf16ToUtf8(row.page) : "none");
        // A null value deletes the key, while an empty string leaves the key there with no text.
        // Both have to disable the button.
        ASSERT_TRUE(WritePrivateProfileStringW(u"WEBSITE", u"current", row.page, monitortest::kMessageFile.c_str()));
        Run(CMonitorDlg::EForm::Status, [&](CMonitorDlg&, HWND dialog) {
            EXPECT_EQ(IsWindowEnabled(GetDlgItem(dialog, IDC_ORDER_SUPPLIES)) != FALSE, row.enabled);
            Click(dialog, ID_TRAY_EXIT);
        });
    }
}

// Checks the address rule on its own first, then through the button, where a refused page must
// start no process and an accepted one exactly one.
TEST_F(MonitorWindowTest, OrderSuppliesStartsTheBrowserOnlyOnAPlainWebAddress)
{
    // The browser of this machine.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\IEXPLORE.EXE",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    const std::u16string folder = u"C:\\Web Browser\\";
    // The registry takes the size in bytes with the closing zero: 15 characters and the zero at 2
    // bytes each make 32. The blank in the folder's name makes the quotes in the command line
    // below matter.
    ASSERT_EQ(RegSetValueExW(key, u"Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(folder.c_str()),
                             static_cast<DWORD>((folder.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    ASSERT_TRUE(PlvCreateHostFolders(PlvMapPath(u"C:\\Web Browser")));
    // A real program that ends at once takes the browser's place, so starting it opens nothing.
    std::filesystem::copy_file("/bin/true", PlvMapPath(u"C:\\Web Browser\\Iexplore.exe"));
    EXPECT_EQ(CMonitorDlg::BrowserPath(), u"C:\\Web Browser\\Iexplore.exe");

    // The scheme is compared without regard to case and something must follow it. A quote, a blank
    // or a tab anywhere refuses the address, as each could end or split the quoted argument.
    const struct
    {
        const char16_t* page;
        bool starts;
    } rows[] = {
        {u"https://supplies.example.com/rx7300lv?tray=1", true},
        {u"HTTP://supplies.example.com/", true},
        {u"https://supplies.example.com/\" --load-extension=x", false},
        {u"https://supplies.example.com/a b", false},
        {u"https://supplies.example.com/\tb", false},
        {u"file:///C:/Windows/system32/calc.exe", false},
        {u"https://", false},
        {u"supplies.example.com", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(PlvUtf16ToUtf8(row.page));
        EXPECT_EQ(CMonitorDlg::IsStartableAddress(row.page), row.starts);
    }
    // Through the window, with the page the message file names.
    ASSERT_TRUE(WritePrivateProfileStringW(u"WEBSITE", u"current", u"https://supplies.example.com/\"x",
                                           monitortest::kMessageFile.c_str()));
    Run(CMonitorDlg::EForm::Status, [&](CMonitorDlg& window, HWND dialog) {
        // The button asks only whether a page is named, not whether it may be started. The address
        // is judged at the click, so an enabled button can still refuse.
        EXPECT_TRUE(IsWindowEnabled(GetDlgItem(dialog, IDC_ORDER_SUPPLIES)));
        Click(dialog, IDC_ORDER_SUPPLIES);
        EXPECT_FALSE(window.LastOrderStarted());
        EXPECT_TRUE(PlvStartedProcesses().empty());
        ASSERT_TRUE(WritePrivateProfileStringW(u"WEBSITE", u"current", u"https://supplies.example.com/rx7300lv",
                                               monitortest::kMessageFile.c_str()));
        // The file was changed while the window was open; this click has to use the new page
        // without a refresh in between.
        Click(dialog, IDC_ORDER_SUPPLIES);
        EXPECT_TRUE(window.LastOrderStarted());
        const std::vector<PlvProcessStart> started = PlvStartedProcesses();
        ASSERT_EQ(started.size(), 1u);
        EXPECT_EQ(started[0].applicationName, u"C:\\Web Browser\\Iexplore.exe");
        EXPECT_EQ(started[0].commandLine, u"\"C:\\Web Browser\\Iexplore.exe\" \"https://supplies.example.com/rx7300lv\"");
        Click(dialog, ID_TRAY_EXIT);
    });
}

} // namespace

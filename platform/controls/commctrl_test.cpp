/*
 * Drives the common controls (up-down, track bar, progress bar, IP address, date-time picker, tool
 * tip) with window messages and simulated user input, then checks their state and what their
 * parent hears. Each test builds its controls in a CControlHost, which plays the parent window:
 * Take() hands over the log of messages heard so far and empties it, while host.notifications
 * keeps the raw WM_NOTIFY records in a separate list. A test can set host.answer to watch or
 * answer those messages; true means that the result was filled in, false leaves the message
 * unanswered. The order in a check matters: set the control up, drop the log, act as the user,
 * then compare position, text and log. Time-dependent checks move the message clock by hand and
 * pump messages afterwards, so that delays are exact.
 */
#include "platform/controls/commctrl.h"

#include "platform/dialogs/user_input.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/testdata/resource_ids.h"
#include "platform/testhelpers/control_host.h"
#include "platform/testhelpers/message_log.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using plvtest::Command;
using plvtest::Notify;
using plvtest::Scroll;
using Log = std::vector<std::string>;

// Widens the decimal digits one by one; this works because digits and a minus sign are ASCII, with
// the same value in UTF-16. 1010 becomes u"1010", without the thousands separators an up-down may
// add.
std::u16string Number(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// Rebuilds a notification record from the bytes the host kept. Copying with memcpy avoids reading
// the byte buffer through a pointer of another type. A shorter buffer leaves the rest of the
// zeroed result at 0, a longer one is cut at sizeof(T); T must be a plain record.
template <typename T>
T Record(const std::vector<BYTE>& bytes)
{
    T out{};
    std::memcpy(&out, bytes.data(), std::min(bytes.size(), sizeof(T)));
    return out;
}

TEST(PlvCommonControlsTest, InitialisingChecksItsRecord)
{
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_WIN95_CLASSES};
    EXPECT_TRUE(InitCommonControlsEx(&init));
    // The size field is how the function recognises the record, so a size smaller than the
    // structure must be refused although the classes asked for are still valid.
    init.dwSize = 4;
    EXPECT_FALSE(InitCommonControlsEx(&init));
    EXPECT_FALSE(InitCommonControlsEx(nullptr));
}

// --- up-down ------------------------------------------------------------------------------------

class PlvUpDownTest : public ::testing::Test
{
protected:
    // The two ids differ so that a log line can be traced to its control; UpDownLog filters on the
    // edit's.
    static constexpr int kEditId = 10;
    static constexpr int kUpDownId = 11;

    void Make(DWORD style)
    {
        // The edit has to be created first: UDS_AUTOBUDDY takes the window before the up-down in
        // the z-order as its buddy.
        edit = host.Child(u"Edit", u"", ES_AUTOHSCROLL | WS_BORDER, 20, 20, 100, 22, kEditId);
        upDown = host.Child(UPDOWN_CLASSW, u"", style | UDS_AUTOBUDDY, 0, 0, 16, 10, kUpDownId);
        // Creating the controls makes the edit notify its parent; dropping that here lets each
        // test's log begin with its own actions.
        host.Take();
    }
    // What the parent heard, without the buddy's own notifications.
    Log UpDownLog()
    {
        Log out;
        // rfind with position 0 is a test for a prefix. The comma belongs to the prefix, so id 10
        // does not also match an id such as 100.
        for (std::string& line : host.Take())
            if (line.rfind("WM_COMMAND(" + std::to_string(kEditId) + ",", 0) != 0) out.push_back(std::move(line));
        return out;
    }

    plvtest::CControlHost host;
    HWND edit = nullptr;
    HWND upDown = nullptr;
};

TEST_F(PlvUpDownTest, ItSitsAgainstItsBuddy)
{
    Make(UDS_SETBUDDYINT | UDS_ALIGNRIGHT);
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageW(upDown, UDM_GETBUDDY, 0, 0)), edit) << "the window made before it";
    RECT e{}, u{};
    GetWindowRect(edit, &e);
    GetWindowRect(upDown, &u);
    // The edit was made 100 wide and the up-down 16; with UDS_ALIGNRIGHT the up-down takes its
    // width out of the buddy, leaving 84.
    EXPECT_EQ(e.right - e.left, 84) << "narrowed by the up-down's width";
    EXPECT_EQ(u.left, e.right);
    EXPECT_EQ(u.top, e.top);
    EXPECT_EQ(u.bottom - u.top, 22) << "as high as the buddy";
    int low = 0, high = 0;
    SendMessageW(upDown, UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    // The range of a new up-down is upside down, 100 to 0, so a step up lowers the number until a
    // range is set. TheRangesEnds checks that direction.
    EXPECT_EQ(low, 100);
    EXPECT_EQ(high, 0);
}

// A click on the upper half: the buddy's number is read, the parent asked, the position moved
// and shown, then told, and the release ends the scroll.
TEST_F(PlvUpDownTest, AStepAsksThenTells)
{
    Make(UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS);
    SendMessageW(upDown, UDM_SETRANGE32, 0, 5000);
    SendMessageW(upDown, UDM_SETPOS32, 0, 999);
    EXPECT_EQ(plvtest::WindowText(edit), u"999");
    host.Take();
    std::vector<WPARAM> scrolls;
    // This only watches: it notes the wParam of each scroll and returns false, leaving the message
    // unanswered.
    host.answer = [&](UINT m, WPARAM wp, LPARAM lp, LRESULT*) {
        if (m == WM_VSCROLL) {
            scrolls.push_back(wp);
            EXPECT_EQ(reinterpret_cast<HWND>(lp), upDown);
        }
        return false;
    };
    PlvUserStepUpDown(upDown, true);
    // 999 plus a step of 1 is 1000, shown with a separator because UDS_NOTHOUSANDS is not among
    // the styles.
    EXPECT_EQ(plvtest::WindowText(edit), u"1,000");
    // The press gives the buddy the focus; the buddy shows the new number before the parent is
    // told the position.
    EXPECT_EQ(host.Take(), (Log{Command(kEditId, EN_SETFOCUS), Notify(UDN_DELTAPOS), Command(kEditId, EN_UPDATE), Command(kEditId, EN_CHANGE),
                                Scroll(WM_VSCROLL, SB_THUMBPOSITION), Scroll(WM_VSCROLL, SB_ENDSCROLL)}));
    ASSERT_EQ(host.notifications.size(), 1u);
    const auto nm = Record<NMUPDOWN>(host.notifications[0]);
    EXPECT_EQ(nm.hdr.hwndFrom, upDown);
    EXPECT_EQ(nm.hdr.idFrom, static_cast<UINT_PTR>(kUpDownId));
    // The parent is asked before the move, so the record holds the old position and the step
    // proposed, not the 1000 that follows.
    EXPECT_EQ(nm.iPos, 999);
    EXPECT_EQ(nm.iDelta, 1);
    ASSERT_EQ(scrolls.size(), 2u);
    // The high word of SB_THUMBPOSITION carries the new position. It is 16 bits wide, enough for
    // this range of 0 to 5000.
    EXPECT_EQ(HIWORD(scrolls[0]), 1000u);
    EXPECT_EQ(GetFocus(), edit) << "a click gives the focus to the buddy";

    // What the user typed is where the step starts; the separators are read as well.
    SetWindowTextW(edit, u"1,234");
    host.Take();
    // Take() empties the log but not the list of records; without this, at(0) below would still be
    // the record of the click.
    host.notifications.clear();
    PlvUserKey(VK_DOWN);
    EXPECT_EQ(plvtest::WindowText(edit), u"1,233");
    EXPECT_EQ(Record<NMUPDOWN>(host.notifications.at(0)).iPos, 1234);
    EXPECT_EQ(UpDownLog(), (Log{Notify(UDN_DELTAPOS), Scroll(WM_VSCROLL, SB_THUMBPOSITION),
                                Scroll(WM_VSCROLL, SB_ENDSCROLL)}))
        << "the arrow keys of the buddy, the release ending it";

    BOOL error = FALSE;
    SetWindowTextW(edit, u"12x");
    // Text that is no number leaves the last good position, 1233, as the answer, and the BOOL
    // behind lParam tells the caller that the buddy could not be read.
    EXPECT_EQ(SendMessageW(upDown, UDM_GETPOS32, 0, reinterpret_cast<LPARAM>(&error)), 1233);
    EXPECT_TRUE(error) << "no number in the buddy";
}

// The parent's answer: a cancel, a changed step, or a position it set meanwhile.
TEST_F(PlvUpDownTest, TheParentDecides)
{
    Make(UDS_SETBUDDYINT | UDS_NOTHOUSANDS);
    SendMessageW(upDown, UDM_SETRANGE32, 0, 5000);
    struct Case
    {
        const char* name;
        std::function<LRESULT(NMUPDOWN*)> parent;
        int expected;
    };
    // A nonzero answer cancels, so 1000 stays. A changed iDelta replaces the step: 1000 + 10 =
    // 1010. A position set during the question is the one the step is added to: 7 + 1 = 8, not
    // 1001.
    const Case cases[] = {
        {"cancelled", [](NMUPDOWN*) { return 1; }, 1000},
        {"a step of ten", [](NMUPDOWN* nm) { nm->iDelta = 10; return 0; }, 1010},
        {"from the parent's position", [&](NMUPDOWN*) { SendMessageW(upDown, UDM_SETPOS32, 0, 7); return 0; }, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from 1000 again, since the one before left its own result behind.
        SendMessageW(upDown, UDM_SETPOS32, 0, 1000);
        host.answer = [&](UINT m, WPARAM, LPARAM lp, LRESULT* answer) {
            // Only the question is answered. The scroll messages pass with false, and the case's
            // return value reaches the up-down through *answer.
            if (m != WM_NOTIFY) return false;
            *answer = c.parent(reinterpret_cast<NMUPDOWN*>(lp));
            return true;
        };
        host.Take();
        PlvUserStepUpDown(upDown, true);
        EXPECT_EQ(SendMessageW(upDown, UDM_GETPOS32, 0, 0), c.expected);
        EXPECT_EQ(plvtest::WindowText(edit), Number(c.expected));
        EXPECT_EQ(UpDownLog(), (Log{Notify(UDN_DELTAPOS), Scroll(WM_VSCROLL, SB_THUMBPOSITION),
                                    Scroll(WM_VSCROLL, SB_ENDSCROLL)}))
            << "told even when cancelled";
    }
}

TEST_F(PlvUpDownTest, TheRangesEnds)
{
    struct Case
    {
        DWORD style;
        int low, high, start;
        bool up;
        int expected;
    };
    const Case cases[] = {
        {0, 0, 10, 10, true, 10},           // held at the top
        {0, 0, 10, 0, false, 0},            // and at the bottom
        {UDS_WRAP, 0, 10, 10, true, 0},     // or round
        {UDS_WRAP, 0, 10, 0, false, 10},
        {0, 100, 0, 50, true, 49},          // the first range: up goes towards 0
        {UDS_HORZ, -5, 5, 0, true, 1},      // the right half is up
    };
    Make(UDS_SETBUDDYINT);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.low << ".." << c.high << " from " << c.start);
        // The style differs from case to case, so the up-down is made anew while the edit stays.
        // The new one lacks UDS_AUTOBUDDY and needs UDM_SETBUDDY before it can show a position.
        DestroyWindow(upDown);
        upDown = host.Child(UPDOWN_CLASSW, u"", c.style | UDS_SETBUDDYINT, 150, 20, 30, 30, kUpDownId);
        SendMessageW(upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(edit), 0);
        // The low end travels in an unsigned WPARAM, so -5 goes through a cast and has to come out
        // as -5 on the other side.
        SendMessageW(upDown, UDM_SETRANGE32, static_cast<WPARAM>(c.low), c.high);
        SendMessageW(upDown, UDM_SETPOS32, 0, c.start);
        host.Take();
        PlvUserStepUpDown(upDown, c.up);
        EXPECT_EQ(SendMessageW(upDown, UDM_GETPOS32, 0, 0), c.expected);
        // Entry 0 is the UDN_DELTAPOS question and entry 1 the position message, which is expected
        // even where the position is held, as in 10 to 10. UDS_HORZ turns it into WM_HSCROLL.
        EXPECT_EQ(UpDownLog().at(1), Scroll((c.style & UDS_HORZ) ? WM_HSCROLL : WM_VSCROLL, SB_THUMBPOSITION));
    }
}

// --- track bar ----------------------------------------------------------------------------------

class PlvTrackBarTest : public ::testing::Test
{
protected:
    static constexpr int kId = 12;

    void SetUp() override
    {
        track = host.Child(TRACKBAR_CLASSW, u"", WS_TABSTOP, 20, 20, 220, 30, kId);
        host.answer = [this](UINT m, WPARAM wp, LPARAM lp, LRESULT*) {
            if (m == WM_HSCROLL || m == WM_VSCROLL) {
                // The high word holds a position for TB_THUMBTRACK and TB_THUMBPOSITION; for other
                // codes, such as TB_ENDTRACK, it is 0. One entry is added for each scroll message,
                // so this list runs parallel to the log.
                positions.push_back(HIWORD(wp));
                EXPECT_EQ(reinterpret_cast<HWND>(lp), track);
            }
            return false;
        };
    }
    // Builds the log expected for a run of scroll codes, in the order given. The default message
    // suits a horizontal bar; a TBS_VERT bar needs WM_VSCROLL.
    Log Codes(std::initializer_list<WORD> codes, UINT message = WM_HSCROLL)
    {
        Log out;
        for (WORD c : codes) out.push_back(Scroll(message, c));
        return out;
    }

    plvtest::CControlHost host;
    HWND track = nullptr;
    std::vector<WORD> positions;
};

TEST_F(PlvTrackBarTest, ItsRangeAndSteps)
{
    EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMIN, 0, 0), 0);
    EXPECT_EQ(SendMessageW(track, TBM_GETRANGEMAX, 0, 0), 100);
    // With the default range of 0 to 100 a page is 20, a fifth of it; the page steps in the tests
    // below count on this value.
    EXPECT_EQ(SendMessageW(track, TBM_GETPAGESIZE, 0, 0), 20);
    EXPECT_EQ(SendMessageW(track, TBM_GETLINESIZE, 0, 0), 1);
    SendMessageW(track, TBM_SETRANGEMAX, TRUE, 40);
    SendMessageW(track, TBM_SETRANGEMIN, TRUE, 10);
    SendMessageW(track, TBM_SETPOS, TRUE, 99);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 40) << "held in the range";
    SendMessageW(track, TBM_SETPOS, TRUE, 0);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 10);
    // TBM_SETPAGESIZE answers with the size it replaces, still 20 here although the range has
    // shrunk to 10 to 40.
    EXPECT_EQ(SendMessageW(track, TBM_SETPAGESIZE, 0, 5), 20);
    EXPECT_TRUE(host.Take().empty()) << "the program's changes tell nothing";
}

TEST_F(PlvTrackBarTest, KeysMoveTheThumb)
{
    struct Case
    {
        UINT key;
        LONG start, expected;
        Log codes;
    };
    // Up lowers the position and right raises it, also on this horizontal bar. Page steps are 20
    // and are held at the ends: 10 - 20 gives 0, not -10. A key that cannot move the thumb sends
    // no code of its own, just the release.
    const Case cases[] = {
        {VK_RIGHT, 50, 51, Codes({TB_LINEDOWN, TB_ENDTRACK})},
        {VK_UP, 50, 49, Codes({TB_LINEUP, TB_ENDTRACK})},
        {VK_NEXT, 50, 70, Codes({TB_PAGEDOWN, TB_ENDTRACK})},
        {VK_PRIOR, 10, 0, Codes({TB_PAGEUP, TB_ENDTRACK})},
        {VK_HOME, 50, 0, Codes({TB_TOP, TB_ENDTRACK})},
        {VK_END, 50, 100, Codes({TB_BOTTOM, TB_ENDTRACK})},
        {VK_NEXT, 100, 100, Codes({TB_ENDTRACK})}, // at the end: only the release
    };
    // The simulated keys go to the window with the focus, so the bar needs it before the loop.
    SetFocus(track);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " from " << c.start);
        SendMessageW(track, TBM_SETPOS, TRUE, c.start);
        host.Take();
        PlvUserKey(c.key);
        EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), c.expected);
        EXPECT_EQ(host.Take(), c.codes);
    }
}

TEST_F(PlvTrackBarTest, ClicksPageAndDragsTrack)
{
    SendMessageW(track, TBM_SETPOS, TRUE, 50);
    PlvUserPageTrackBar(track, true);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 70);
    EXPECT_EQ(host.Take(), Codes({TB_PAGEDOWN, TB_ENDTRACK}));
    EXPECT_EQ(GetFocus(), track);
    PlvUserPageTrackBar(track, false);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 50);
    EXPECT_EQ(host.Take(), Codes({TB_PAGEUP, TB_ENDTRACK}));

    // The two page clicks above left their entries here; the checks below must see the drag alone.
    positions.clear();
    PlvUserDragThumb(track, 80);
    EXPECT_EQ(SendMessageW(track, TBM_GETPOS, 0, 0), 80);
    Log log = host.Take();
    // The checks below index from the end with unsigned sizes, so a shorter log has to stop the
    // test here.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[log.size() - 2], Scroll(WM_HSCROLL, TB_THUMBPOSITION));
    EXPECT_EQ(log.back(), Scroll(WM_HSCROLL, TB_ENDTRACK));
    // A drag logs a run of TB_THUMBTRACK, then one TB_THUMBPOSITION and one TB_ENDTRACK. Writing i
    // + 2 < size instead of i < size - 2 keeps the unsigned arithmetic from wrapping.
    for (size_t i = 0; i + 2 < log.size(); ++i) EXPECT_EQ(log[i], Scroll(WM_HSCROLL, TB_THUMBTRACK));
    EXPECT_EQ(positions[positions.size() - 2], 80u) << "the thumb's place with TB_THUMBPOSITION";
    EXPECT_EQ(positions.back(), 0u);
    // The drag goes from 50 to 80, so each tracked position must lie above the one before; the
    // last two entries are left out, being the final 80 and the 0 of the release.
    for (size_t i = 1; i + 2 < positions.size(); ++i) EXPECT_GT(positions[i], positions[i - 1]);

    // A vertical one tells with WM_VSCROLL.
    HWND vertical = host.Child(TRACKBAR_CLASSW, u"", TBS_VERT, 300, 20, 30, 200, kId + 1);
    // The handler from SetUp expects each scroll message to come from the horizontal bar and would
    // fail on this one.
    host.answer = nullptr;
    PlvUserPageTrackBar(vertical, true);
    EXPECT_EQ(host.Take(), Codes({TB_PAGEDOWN, TB_ENDTRACK}, WM_VSCROLL));
    EXPECT_EQ(SendMessageW(vertical, TBM_GETPOS, 0, 0), 20);
}

// --- date-time picker -------------------------------------------------------------------------

TEST(PlvProgressBarTest, ThePositionStaysInTheRangeAndFillsTheWell)
{
    plvtest::CControlHost host;
    HWND bar = host.Child(PROGRESS_CLASSW, u"", 0, 10, 10, 204, 14, 30);
    ASSERT_NE(bar, nullptr);
    // Without a PBRANGE, wParam chooses which end is returned: TRUE the low one, FALSE the high
    // one.
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, TRUE, 0), 0);
    EXPECT_EQ(SendMessageW(bar, PBM_GETRANGE, FALSE, 0), 100);
    // The steps run in order on one bar, each starting where the last one ended, so inserting one
    // changes those after it. The answer is the old value: position, step size or range. A step
    // from 55 by 45 reaches exactly 100 and stays there; the next one passes the end and lands on
    // 45. The range 50 to 60 then lifts 45 to 50.
    struct Step
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT answer;
        int position;
    } steps[] = {
        {"set", PBM_SETPOS, 40, 0, 0, 40},
        {"past the end", PBM_SETPOS, 250, 0, 40, 100},
        {"below the start", PBM_DELTAPOS, static_cast<WPARAM>(-500), 0, 100, 0},
        {"a step", PBM_STEPIT, 0, 0, 0, 10},
        {"a new step", PBM_SETSTEP, 45, 0, 10, 10},
        {"two steps", PBM_STEPIT, 0, 0, 10, 55},
        {"a step to the end", PBM_STEPIT, 0, 0, 55, 100},
        {"a step past the end starts again", PBM_STEPIT, 0, 0, 100, 45},
        {"a narrower range keeps the position in it", PBM_SETRANGE32, 50, 60, MAKELONG(0, 100), 50},
        {"a wider range again", PBM_SETRANGE32, 20, 60, MAKELONG(50, 60), 50},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(SendMessageW(bar, step.message, step.wParam, step.lParam), step.answer);
        EXPECT_EQ(SendMessageW(bar, PBM_GETPOS, 0, 0), step.position);
    }
    PBRANGE range{};
    SendMessageW(bar, PBM_GETRANGE, 0, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 20);
    EXPECT_EQ(range.iHigh, 60);

    // 50 of 20 to 60: three quarters of the well (200 pixels inside the edge) are filled.
    PlvWindowPicture picture;
    ASSERT_TRUE(PlvRenderWindow(bar, &picture));
    const COLORREF filled = GetSysColor(COLOR_HIGHLIGHT);
    // (50 - 20) / (60 - 20) of 200 pixels is 150. The edge takes 2 pixels, so the fill covers x
    // from 2 to 151: 2 + 149 is the last filled column and 2 + 150 the first empty one. Row 7 is
    // the middle of the 14 pixel height.
    EXPECT_EQ(picture.At(2, 7), filled);
    EXPECT_EQ(picture.At(2 + 149, 7), filled);
    EXPECT_NE(picture.At(2 + 150, 7), filled);
    EXPECT_TRUE(host.Take().empty()) << "a progress bar tells nothing";
}

TEST(PlvIpAddressTest, TheFieldsAsTypedAndAsSet)
{
    plvtest::CControlHost host;
    HWND address = host.Child(WC_IPADDRESSW, u"", WS_TABSTOP, 10, 10, 160, 20, 31, WS_EX_CLIENTEDGE);
    ASSERT_NE(address, nullptr);
    EXPECT_TRUE(SendMessageW(address, IPM_ISBLANK, 0, 0));
    // Starts at 1 so that the 0 expected below proves that the control wrote the value, even for a
    // blank address.
    DWORD value = 1;
    EXPECT_EQ(SendMessageW(address, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&value)), 0);
    EXPECT_EQ(value, 0u);

    EXPECT_TRUE(SendMessageW(address, IPM_SETADDRESS, 0, MAKEIPADDRESS(192, 168, 1, 20)));
    // The answer is the number of fields that hold something, not a success flag; the address
    // itself comes back through lParam.
    EXPECT_EQ(SendMessageW(address, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&value)), 4);
    // The first field is the highest byte: C0 is 192, A8 is 168, 01 is 1 and 14 is 20.
    EXPECT_EQ(value, 0xC0A80114u);
    WCHAR text[32] = {};
    GetWindowTextW(address, text, 32);
    EXPECT_EQ(std::u16string(text), u"192.168.1.20");
    // Setting four fields at once is one change for the parent, not four.
    EXPECT_EQ(host.Take(), (Log{Command(31, EN_CHANGE)}));

    // Typed by the user: a third digit moves on, a dot moves on, a number past the range is cut.
    const struct
    {
        // In the second row 192, 168 and 102 each move on at their third digit and the last 0
        // fills field four. A dot in an empty field does nothing, so 192.168..20 puts 20 into the
        // third field. In the row with backspaces two of them empty the second field, the third
        // steps back and removes the 2 of 12, and the 9 makes 19. The letter x is dropped.
        const char16_t* typed;
        const char16_t* text;
        LRESULT filled;
        // Blank fields count as 0 in the value, so the value alone cannot tell an empty field from
        // a typed 0; the count in filled does.
        DWORD value;
    } rows[] = {
        {u"10.0.0.7", u"10.0.0.7", 4, 0x0A000007},
        {u"1921681020", u"192.168.102.0", 4, 0xC0A86600},
        {u"300.1.1.1", u"255.1.1.1", 4, 0xFF010101},
        {u"192.168..20", u"192.168.20.", 3, 0xC0A81400},
        {u"12.34\b\b\b9", u"19...", 1, 0x13000000},
        {u"8.x.8", u"8.8..", 2, 0x08080000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(PlvUtf16ToUtf8(row.typed));
        SendMessageW(address, IPM_CLEARADDRESS, 0, 0);
        // Typing starts in the first field; the row before may have left the focus in a later one.
        SendMessageW(address, IPM_SETFOCUS, 0, 0);
        for (const char16_t* c = row.typed; *c; ++c) SendMessageW(address, WM_CHAR, *c, 0);
        GetWindowTextW(address, text, 32);
        EXPECT_EQ(std::u16string(text), row.text);
        EXPECT_EQ(SendMessageW(address, IPM_GETADDRESS, 0, reinterpret_cast<LPARAM>(&value)), row.filled);
        EXPECT_EQ(value, row.value);
    }

    // Keys through the dialog's user, and a narrower range for a field.
    SendMessageW(address, IPM_CLEARADDRESS, 0, 0);
    // wParam is the index of the field. The limits hold for the first field alone, and index 4 is
    // refused below because the four fields are numbered 0 to 3.
    EXPECT_TRUE(SendMessageW(address, IPM_SETRANGE, 0, MAKEIPRANGE(1, 223)));
    EXPECT_FALSE(SendMessageW(address, IPM_SETRANGE, 4, MAKEIPRANGE(1, 223)));
    SetFocus(address);
    PlvUserType(u"230.5");
    GetWindowTextW(address, text, 32);
    // 230 passes the new limit and is cut to 223. Its third digit has already moved the focus on,
    // so the dot falls into an empty field and does nothing, and 5 lands in the second.
    EXPECT_EQ(std::u16string(text), u"223.5..");
    EXPECT_FALSE(SendMessageW(address, IPM_ISBLANK, 0, 0));
}

class PlvDateTimeTest : public ::testing::Test
{
protected:
    static constexpr int kId = 13;

    HWND Make(DWORD style)
    {
        HWND picker = host.Child(DATETIMEPICK_CLASSW, u"", style | WS_TABSTOP, 20, 20, 120, 22, kId);
        host.Take();
        return picker;
    }
    // The day of the week and the seconds stay 0; the picker has to work out the weekday itself,
    // which the format test checks.
    static SYSTEMTIME Time(WORD year, WORD month, WORD day, WORD hour, WORD minute)
    {
        SYSTEMTIME t{};
        t.wYear = year;
        t.wMonth = month;
        t.wDay = day;
        t.wHour = hour;
        t.wMinute = minute;
        return t;
    }
    static void Set(HWND picker, const SYSTEMTIME& t)
    {
        // ASSERT_TRUE needs a function returning void and leaves only this helper; the calling
        // test goes on after a failure.
        ASSERT_TRUE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&t)));
    }
    static SYSTEMTIME Get(HWND picker)
    {
        SYSTEMTIME t{};
        // EXPECT_EQ rather than ASSERT_EQ, since a function that returns a value cannot use the
        // fatal form.
        EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, reinterpret_cast<LPARAM>(&t)), static_cast<LRESULT>(GDT_VALID));
        return t;
    }

    plvtest::CControlHost host;
};

TEST_F(PlvDateTimeTest, ItShowsTheTimeByItsFormat)
{
    HWND picker = Make(DTS_SHORTDATEFORMAT);
    struct Case
    {
        const char16_t* format;
        SYSTEMTIME time;
        const char16_t* shown;
    };
    // Text in single quotes is copied as it stands, and a doubled quote inside it gives one quote
    // mark. Small h counts to 12, so 13:07 is 1:07 PM and hour 0 is 12; a single t shows one
    // letter. A single y drops the leading zero: 2009 shows as 9.
    const Case cases[] = {
        {u"' 'HH' : 'mm", Time(2024, 3, 1, 17, 5), u" 17 : 05"},
        {u"' 'HH' : 'mm", Time(2024, 3, 1, 0, 0), u" 00 : 00"},
        {u"h:mm tt", Time(2024, 3, 1, 13, 7), u"1:07 PM"},
        {u"hh t", Time(2024, 3, 1, 0, 7), u"12 A"},
        {u"ddd d MMM yy", Time(2024, 2, 29, 0, 0), u"Thu 29 Feb 24"},
        {u"dddd dd MMMM yyyy", Time(2023, 1, 2, 0, 0), u"Monday 02 January 2023"},
        {u"d'.'M'.'y", Time(2009, 7, 4, 0, 0), u"4.7.9"},
        {u"'It''s' H's'", Time(2009, 7, 4, 8, 0), u"It's 8s"},
    };
    for (const Case& c : cases) {
        // Copies each UTF-16 unit into a char, which is enough for the trace because the formats
        // are plain ASCII.
        SCOPED_TRACE(std::string(c.format, c.format + std::char_traits<char16_t>::length(c.format)));
        EXPECT_TRUE(SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(c.format)));
        Set(picker, c.time);
        EXPECT_EQ(plvtest::WindowText(picker), c.shown);
    }
    const SYSTEMTIME t = Get(picker);
    // The last case set 4 July 2009, a Saturday. Sunday is 0, so the 0 left by Time would have
    // been wrong.
    EXPECT_EQ(t.wDayOfWeek, 6) << "Saturday, worked out";
    EXPECT_TRUE(host.Take().empty()) << "the program's time tells nothing";

    // 2023 is no leap year, so 29 February does not exist; the next one fails on the hour, which
    // ends at 23.
    SYSTEMTIME wrong = Time(2023, 2, 29, 0, 0);
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&wrong)));
    wrong = Time(2023, 1, 1, 24, 0);
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_VALID, reinterpret_cast<LPARAM>(&wrong)));
    EXPECT_FALSE(SendMessageW(picker, DTM_SETSYSTEMTIME, GDT_NONE, 0)) << "no 'none' without DTS_SHOWNONE";
    EXPECT_EQ(SendMessageW(picker, DTM_GETSYSTEMTIME, 0, 0), static_cast<LRESULT>(GDT_ERROR));
}

// The keys and the up-down child step the selected field round its range; each step tells the
// parent the new time.
TEST_F(PlvDateTimeTest, StepsTellTheNewTime)
{
    HWND picker = Make(DTS_TIMEFORMAT);
    SendMessageW(picker, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"' 'HH' : 'mm"));
    Set(picker, Time(2024, 3, 1, 23, 59));
    // The up-down is its last child.
    HWND last = nullptr;
    // The callback overwrites the same handle for each child and returns TRUE to go on, so the one
    // left at the end is the last child enumerated.
    EnumChildWindows(
        picker, [](HWND child, LPARAM p) { *reinterpret_cast<HWND*>(p) = child; return TRUE; },
        reinterpret_cast<LPARAM>(&last));
    ASSERT_TRUE(last);
    WCHAR cls[32];
    GetClassNameW(last, cls, 32);
    EXPECT_EQ(std::u16string(cls), UPDOWN_CLASSW);

    SetFocus(picker);
    // Taking the focus may have been logged; the first step must begin with an empty log.
    host.Take();
    struct Step
    {
        UINT key; // 0: a click on the up-down's upper half
        const char16_t* shown;
    };
    // Each step goes on from the text the last one left, starting at 23:59 with the hour selected.
    // Left and right change the selection but not the time, so the text stays and the parent hears
    // nothing.
    const Step steps[] = {
        {VK_UP, u" 00 : 59"},    // the hour first, round to 0
        {VK_RIGHT, u" 00 : 59"}, // to the minutes
        {VK_UP, u" 00 : 00"},    // round as well, the hour kept
        {0, u" 00 : 01"},
        {VK_DOWN, u" 00 : 00"},
        {VK_LEFT, u" 00 : 00"},
        {VK_DOWN, u" 23 : 00"},
    };
    for (const Step& s : steps) {
        // Only log lines are taken in the loop; the records need their own clearing so that at(0)
        // belongs to this step.
        host.notifications.clear();
        if (s.key) PlvUserKey(s.key);
        else PlvUserStepUpDown(last, true);
        EXPECT_EQ(plvtest::WindowText(picker), s.shown);
        const Log log = host.Take();
        if (s.key == VK_LEFT || s.key == VK_RIGHT) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        // Exactly one line is expected, so a UDN_DELTAPOS or scroll message of the inner up-down
        // reaching the host would fail here.
        ASSERT_EQ(log, Log{Notify(DTN_DATETIMECHANGE)}) << "the up-down's own notifications stay inside";
        const auto nm = Record<NMDATETIMECHANGE>(host.notifications.at(0));
        EXPECT_EQ(nm.nmhdr.hwndFrom, picker);
        EXPECT_EQ(nm.dwFlags, GDT_VALID);
        const SYSTEMTIME now = Get(picker);
        EXPECT_EQ(nm.st.wHour, now.wHour);
        EXPECT_EQ(nm.st.wMinute, now.wMinute);
    }
    EXPECT_EQ(Get(picker).wDay, 1) << "the hour going round leaves the day";

    // A month step keeps the day within the month.
    HWND date = Make(DTS_SHORTDATEFORMAT);
    SendMessageW(date, DTM_SETFORMATW, 0, reinterpret_cast<LPARAM>(u"MM'/'dd'/'yyyy"));
    Set(date, Time(2024, 1, 31, 0, 0));
    SetFocus(date);
    PlvUserKey(VK_UP);
    // The month is the first field and so the one selected. 31 January plus a month would be 31
    // February; the day is cut to 29 because 2024 is a leap year.
    EXPECT_EQ(plvtest::WindowText(date), u"02/29/2024");
}

// --- tool tips ----------------------------------------------------------------------------------

class PlvToolTipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        button = host.Child(u"Button", u"Go", 0, 20, 20, 80, 24, 20);
        tip = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                              CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, host.window, nullptr, nullptr,
                              nullptr);
        // A fatal failure in SetUp keeps the test body from running with a null tip.
        ASSERT_TRUE(tip);
    }
    // A window tool that asks its window for the text, as the dialogs' controls do.
    BOOL AddWindowTool(HWND window, UINT size = sizeof(TTTOOLINFOW))
    {
        TTTOOLINFOW info{};
        info.cbSize = size;
        // TTF_IDISHWND makes uId a window handle, so the whole window is the tool. TTF_SUBCLASS
        // lets the tip watch that window's mouse messages itself; without it the program would
        // have to relay them.
        info.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
        info.hwnd = host.window;
        info.uId = reinterpret_cast<UINT_PTR>(window);
        // In place of a text this tells the tip to ask info.hwnd with TTN_GETDISPINFOW, which
        // Answer replies to.
        info.lpszText = LPSTR_TEXTCALLBACKW;
        return static_cast<BOOL>(SendMessageW(tip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    }
    // The parent answers TTN_GETDISPINFOW with this text, copied into the record's own buffer.
    void Answer(std::u16string text, UINT flags = 0)
    {
        // The text is captured by value because the handler stays in the host long after this call
        // has returned.
        host.answer = [this, text, flags](UINT m, WPARAM, LPARAM lp, LRESULT*) {
            auto* di = reinterpret_cast<NMTTDISPINFOW*>(lp);
            // The message is checked first: for others lParam is no record, and di must not be
            // read.
            if (m != WM_NOTIFY || di->hdr.code != TTN_GETDISPINFOW) return false;
            ++asked;
            // szText holds 80 characters, so a text may have 79 at most, with its closing zero
            // written below.
            std::copy(text.begin(), text.end(), di->szText);
            di->szText[text.size()] = 0;
            di->uFlags |= static_cast<int>(flags);
            return false;
        };
    }

    plvtest::CControlHost host;
    HWND button = nullptr;
    HWND tip = nullptr;
    // Counts the TTN_GETDISPINFOW requests, which shows whether a kept text is asked for again.
    int asked = 0;
};

TEST_F(PlvToolTipTest, TheToolsWindowGivesTheText)
{
    ASSERT_TRUE(AddWindowTool(button));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    Answer(u"Print &both sides");
    PlvUserMove(button, POINT{5, 5});
    // The initial delay is 500 ms: nothing may show at 499, and one more millisecond brings the
    // tip. Moving the clock alone is not enough, as the timer is handled when messages are pumped.
    PlvAdvanceMessageClock(499);
    PlvPumpMessages();
    EXPECT_FALSE(IsWindowVisible(tip)) << "not before the initial delay";
    PlvAdvanceMessageClock(1);
    PlvPumpMessages();
    ASSERT_TRUE(IsWindowVisible(tip));
    EXPECT_EQ(plvtest::WindowText(tip), u"Print &both sides") << "TTS_NOPREFIX keeps the marks";
    EXPECT_EQ(host.Take(), (Log{Notify(TTN_GETDISPINFOW), Notify(TTN_SHOW)}));
    const auto di = Record<NMTTDISPINFOW>(host.notifications.at(0));
    EXPECT_EQ(di.hdr.hwndFrom, tip);
    EXPECT_EQ(di.hdr.idFrom, reinterpret_cast<UINT_PTR>(button)) << "the tool's window";
    EXPECT_EQ(GetActiveWindow(), host.window) << "the tip takes no activation";
    // Its size is its text's, one line, with a margin.
    HDC dc = GetDC(nullptr);
    // The text has to be measured in the font the tip draws with, or the width and height compared
    // below would not match.
    SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    SIZE extent{};
    GetTextExtentPoint32W(dc, u"Print &both sides", 17, &extent);
    ReleaseDC(nullptr, dc);
    RECT r{};
    GetWindowRect(tip, &r);
    // The margin adds 8 to the width and 4 to the height in total; the width check in
    // RectangleToolsAndTheirTexts uses the same 8.
    EXPECT_EQ(r.right - r.left, extent.cx + 8);
    EXPECT_EQ(r.bottom - r.top, extent.cy + 4);

    // TTM_UPDATE asks again.
    Answer(u"Other");
    SendMessageW(tip, TTM_UPDATE, 0, 0);
    EXPECT_EQ(plvtest::WindowText(tip), u"Other");
    // The pointer leaving pops the tip.
    host.Take();
    PlvUserMove(host.window, POINT{400, 300});
    PlvAdvanceMessageClock(100);
    PlvPumpMessages();
    EXPECT_FALSE(IsWindowVisible(tip));
    EXPECT_EQ(host.Take(), Log{Notify(TTN_POP)});
}

TEST_F(PlvToolTipTest, ItPopsOnAClickAndAfterAWhile)
{
    ASSERT_TRUE(AddWindowTool(button));
    Answer(u"Go on");
    PlvUserHover(button, POINT{5, 5});
    ASSERT_TRUE(IsWindowVisible(tip));
    // The hover let 1000 ms pass; the tip showed at its end.
    PlvAdvanceMessageClock(4999);
    PlvPumpMessages();
    EXPECT_TRUE(IsWindowVisible(tip));
    PlvAdvanceMessageClock(1);
    PlvPumpMessages();
    EXPECT_FALSE(IsWindowVisible(tip)) << "five seconds after it showed";
    // Once the tip has timed out, the pointer moves within the button, goes out to the bare host
    // window and comes back in; the hovers below leave and return in the same way, so each one
    // enters the tool afresh.
    PlvUserMove(button, POINT{30, 10});
    PlvUserHover(host.window, POINT{400, 300});
    PlvUserHover(button, POINT{6, 6});
    ASSERT_TRUE(IsWindowVisible(tip));
    PlvUserClick(button, POINT{6, 6});
    EXPECT_FALSE(IsWindowVisible(tip));
    // An empty answer shows nothing.
    Answer(u"");
    PlvUserHover(host.window, POINT{400, 300});
    PlvUserHover(button, POINT{7, 7});
    EXPECT_FALSE(IsWindowVisible(tip));
    // Deactivated, it shows nothing either.
    Answer(u"Go on");
    // The answer is a real text again, so the missing tip can be put down to the deactivation and
    // not to the empty answer before.
    SendMessageW(tip, TTM_ACTIVATE, FALSE, 0);
    PlvUserHover(host.window, POINT{400, 300});
    PlvUserHover(button, POINT{8, 8});
    EXPECT_FALSE(IsWindowVisible(tip));
}

TEST_F(PlvToolTipTest, KeptAnswersAndRecordsOfEachSize)
{
    ASSERT_TRUE(AddWindowTool(button, TTTOOLINFOW_V1_SIZE));
    // With TTF_DI_SETITEM the tip stores the reply as the tool's own text, so the second hover
    // needs no request.
    Answer(u"Kept", TTF_DI_SETITEM);
    PlvUserHover(button, POINT{5, 5});
    PlvUserHover(host.window, POINT{400, 300});
    PlvUserHover(button, POINT{5, 5});
    EXPECT_EQ(plvtest::WindowText(tip), u"Kept");
    EXPECT_EQ(asked, 1) << "the kept answer is not asked for again";
    WCHAR text[80] = {};
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = host.window;
    info.uId = reinterpret_cast<UINT_PTR>(button);
    info.lpszText = text;
    // The answer is the length of the text, 4 for Kept. The tool was added with the V1 record and
    // is found here with the V2 one: the window and the id identify it, not the record's size.
    EXPECT_EQ(SendMessageW(tip, TTM_GETTEXTW, 80, reinterpret_cast<LPARAM>(&info)), 4);
    EXPECT_EQ(std::u16string(text), u"Kept");
    EXPECT_TRUE(SendMessageW(tip, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&info)));
    EXPECT_EQ(info.uFlags, TTF_IDISHWND | TTF_SUBCLASS);
    // A refused record must not leave a tool behind, which the count of 1 below confirms.
    EXPECT_FALSE(AddWindowTool(host.window, TTTOOLINFOW_V1_SIZE - 4)) << "a record too small";
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 1);
    info.cbSize = TTTOOLINFOW_V3_SIZE;
    SendMessageW(tip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&info));
    EXPECT_EQ(SendMessageW(tip, TTM_GETTOOLCOUNT, 0, 0), 0);
}

// A rectangle of a window as a tool, with its own text or a string resource; marks removed
// without TTS_NOPREFIX; long texts broken at the maximum width.
TEST_F(PlvToolTipTest, RectangleToolsAndTheirTexts)
{
    const std::string path = std::filesystem::canonical(plvtest::BuiltProgram("resources/PLVTEST.DLL")).string();
    // Loaded as a data file, the module gives access to its resources without running its code. It
    // must stay loaded while a tool refers to its string, so it is freed at the very end.
    HMODULE module = LoadLibraryExW(PlvWindowsPath(path).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    HWND plain = CreateWindowExW(0, TOOLTIPS_CLASSW, nullptr, WS_POPUP, 0, 0, 0, 0, host.window, nullptr, nullptr,
                                 nullptr);
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.uFlags = TTF_SUBCLASS;
    info.hwnd = host.window;
    // Without TTF_IDISHWND the id is a plain number, and the tool is the rectangle in the client
    // coordinates of info.hwnd.
    info.uId = 5;
    info.rect = RECT{300, 200, 400, 300};
    info.lpszText = const_cast<LPWSTR>(u"Area &A && more");
    ASSERT_TRUE(SendMessageW(plain, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));
    info.uId = 6;
    // The two rectangles meet at x = 400. A rectangle's right edge lies outside it, so that column
    // belongs to the second tool alone.
    info.rect = RECT{400, 200, 500, 300};
    info.hinst = module;
    // With hinst set, a resource id in place of a pointer makes the tip load the string from that
    // module.
    info.lpszText = const_cast<LPWSTR>(MAKEINTRESOURCEW(IDS_LONG));
    ASSERT_TRUE(SendMessageW(plain, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&info)));

    PlvUserHover(host.window, POINT{350, 250});
    ASSERT_TRUE(IsWindowVisible(plain));
    // A single mark is removed and a doubled one becomes a single one, since this tip lacks
    // TTS_NOPREFIX.
    EXPECT_EQ(plvtest::WindowText(plain), u"Area A & more");
    PlvUserHover(host.window, POINT{350, 350});
    EXPECT_FALSE(IsWindowVisible(plain)) << "outside the rectangle";

    // The answer is the old width, and -1 stands for no limit, in which case a text stays on one
    // line.
    EXPECT_EQ(SendMessageW(plain, TTM_SETMAXTIPWIDTH, 0, 100), -1);
    PlvUserHover(host.window, POINT{450, 250});
    ASSERT_TRUE(IsWindowVisible(plain));
    EXPECT_EQ(plvtest::WindowText(plain), u"A longer text that the tests read in pieces");
    RECT r{};
    GetWindowRect(plain, &r);
    // At most 100 for the text plus the margin of 8. The height below asks for three lines or more
    // of 13 pixels plus 4, which is 43.
    EXPECT_LE(r.right - r.left, 108);
    EXPECT_GE(r.bottom - r.top, 3 * 13 + 4) << "broken into lines";

    // A new text for the tool shown, and a new rectangle.
    info.uId = 6;
    info.lpszText = const_cast<LPWSTR>(u"New");
    SendMessageW(plain, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&info));
    // The tip is showing this very tool, so the new text appears at once, without another hover.
    EXPECT_EQ(plvtest::WindowText(plain), u"New");
    info.rect = RECT{0, 0, 10, 10};
    SendMessageW(plain, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&info));
    // The same point that showed the tip before now lies outside the tool; (5, 5) below is inside
    // the new 10 by 10 rectangle.
    PlvUserHover(host.window, POINT{450, 250});
    EXPECT_FALSE(IsWindowVisible(plain));
    PlvUserHover(host.window, POINT{5, 5});
    EXPECT_TRUE(IsWindowVisible(plain));
    FreeLibrary(module);
}

} // namespace

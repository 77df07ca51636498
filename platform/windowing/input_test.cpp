/*
 * Creates windows, drives them through the window functions or through simulated user input, and
 * compares the messages they receive with exact expected sequences. The focus tests share one
 * window class whose procedure writes to a static log; setting up a probe empties that log, and
 * most tests empty it again after their preparation so that only the step of interest is compared.
 * The mouse test watches its windows with a message log helper, and the key test has a window
 * class each for a child and its parent. Since order is part of what is checked, a change in when
 * a message is sent shows up here even if the final state is the same.
 */
#include "platform/window.h"

#include "platform/dialogs/user_input.h"
#include "platform/errors.h"
#include "platform/testhelpers/message_log.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// Windows that log their focus messages, with the focus window GetFocus answers meanwhile, and
// that can be told to take the focus back when they lose it (as an edit box does after a refused
// value).
struct CFocusProbe
{
    // Static because the window procedure is a plain function without access to a probe object.
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    // The window that takes the focus back the next time it loses it; null when none should.
    static HWND& Stubborn()
    {
        static HWND h = nullptr;
        return h;
    }
    static std::string Name(HWND w)
    {
        if (!w) return "-";
        WCHAR b[8];
        // Asks DefWindowProcW directly, so reading a name sends no message through Proc. The
        // buffer holds 7 characters and the terminator, and the narrowing copy suits the short
        // ASCII names used here.
        const int n = static_cast<int>(DefWindowProcW(w, WM_GETTEXT, 8, reinterpret_cast<LPARAM>(b)));
        return std::string(b, b + n);
    }
    static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        switch (m) {
        case WM_KILLFOCUS:
            // Records what GetFocus answers inside the message, which shows that the new focus is
            // stored before the old window is told.
            Log().push_back(Name(w) + ":kill(new " + Name(reinterpret_cast<HWND>(wp)) + ", focus " + Name(GetFocus()) + ")");
            if (w == Stubborn()) {
                // Cleared before SetFocus, so a later loss of the focus is accepted instead of
                // being fought again.
                Stubborn() = nullptr; // once
                SetFocus(w);
            }
            return 0;
        case WM_SETFOCUS:
            Log().push_back(Name(w) + ":set(old " + Name(reinterpret_cast<HWND>(wp)) + ")");
            return 0;
        case WM_ACTIVATE:
            Log().push_back(Name(w) + (LOWORD(wp) == WA_INACTIVE ? ":deactivate" : ":activate"));
            // Activation messages are logged and still get their default handling, unlike the
            // focus messages above, which end here.
            break;
        case WM_NCACTIVATE:
            Log().push_back(Name(w) + (wp ? ":ncactivate" : ":ncdeactivate"));
            break;
        case WM_ENABLE:
            Log().push_back(Name(w) + (wp ? ":enabled" : ":disabled"));
            return 0;
        case WM_CANCELMODE:
            Log().push_back(Name(w) + ":cancelmode");
            return 0;
        default:
            break;
        }
        return DefWindowProcW(w, m, wp, lp);
    }
    CFocusProbe()
    {
        WNDCLASSEXW wc{sizeof(wc), 0, &Proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"Focus", nullptr};
        RegisterClassExW(&wc);
        // The log and the stubborn window are static and outlive a probe, so each new one starts
        // by clearing them.
        Log().clear();
        Stubborn() = nullptr;
    }
    // Position and size are fixed, because the focus tests depend only on names, styles and
    // parents.
    HWND Make(const char16_t* name, DWORD style, HWND parent = nullptr)
    {
        return CreateWindowExW(0, u"Focus", name, style, 0, 0, 50, 20, parent, nullptr, nullptr, nullptr);
    }
};

TEST(PlvFocusTest, TheOldWindowHearsOfTheNewOneBeforeTheNewOneGetsIt)
{
    CFocusProbe p;
    HWND top = p.Make(u"T", WS_POPUP | WS_VISIBLE);
    HWND a = p.Make(u"A", WS_CHILD | WS_VISIBLE, top);
    HWND b = p.Make(u"B", WS_CHILD | WS_VISIBLE, top);
    SetFocus(a);
    // Creating the windows and the first SetFocus logged messages of their own; from here on only
    // the move from A to B counts.
    CFocusProbe::Log().clear();
    EXPECT_EQ(SetFocus(b), a);
    EXPECT_EQ(CFocusProbe::Log(), (std::vector<std::string>{"A:kill(new B, focus B)", "B:set(old A)"}));
    EXPECT_EQ(GetFocus(), b);
    EXPECT_EQ(SetFocus(b), b) << "already there: nothing is sent";
}

TEST(PlvFocusTest, AWindowThatTakesTheFocusBackSettlesIt)
{
    CFocusProbe p;
    HWND top = p.Make(u"T", WS_POPUP | WS_VISIBLE);
    HWND a = p.Make(u"A", WS_CHILD | WS_VISIBLE, top);
    HWND b = p.Make(u"B", WS_CHILD | WS_VISIBLE, top);
    SetFocus(a);
    CFocusProbe::Log().clear();
    // A's handler calls SetFocus(A) while the move to B is still in progress. The inner move tells
    // B that it lost the focus and A that it has it; the outer one then finds that the focus is no
    // longer B and stops.
    CFocusProbe::Stubborn() = a;
    SetFocus(b);
    EXPECT_EQ(GetFocus(), a);
    EXPECT_EQ(CFocusProbe::Log(),
              (std::vector<std::string>{"A:kill(new B, focus B)", "B:kill(new A, focus A)", "A:set(old B)"}))
        << "B never gets WM_SETFOCUS: the move that A made inside stands";
}

TEST(PlvFocusTest, DisabledHiddenAndDestroyedWindowsLoseIt)
{
    CFocusProbe p;
    HWND top = p.Make(u"T", WS_POPUP | WS_VISIBLE);
    HWND a = p.Make(u"A", WS_CHILD | WS_VISIBLE, top);
    SetFocus(a);
    CFocusProbe::Log().clear();
    EXPECT_FALSE(EnableWindow(a, FALSE)) << "it was enabled";
    // The order shows that the window can cancel its modes first, then loses the focus to nobody,
    // and hears WM_ENABLE last.
    EXPECT_EQ(CFocusProbe::Log(), (std::vector<std::string>{"A:cancelmode", "A:kill(new -, focus -)", "A:disabled"}));
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_EQ(SetFocus(a), nullptr) << "a disabled window cannot take it";
    EXPECT_EQ(GetFocus(), nullptr);
    EXPECT_TRUE(EnableWindow(a, TRUE)) << "it was disabled";

    HWND inner = p.Make(u"I", WS_CHILD | WS_VISIBLE, a);
    // A itself is disabled while the inner window stays enabled, so a refusal can only come from
    // looking at the parents.
    EnableWindow(a, FALSE);
    EXPECT_EQ(SetFocus(inner), nullptr) << "nor a window inside a disabled one";
    EnableWindow(a, TRUE);

    SetFocus(inner);
    CFocusProbe::Log().clear();
    ShowWindow(a, SW_HIDE);
    EXPECT_EQ(GetFocus(), top) << "hiding a window that holds the focus gives it to its parent";
    EXPECT_FALSE(IsWindowVisible(inner)) << "visible only when every parent is";
    // Hiding the parent leaves the child's own style bit set, so the child shows again together
    // with its parent.
    EXPECT_TRUE(GetWindowLongPtrW(inner, GWL_STYLE) & WS_VISIBLE);

    ShowWindow(a, SW_SHOW);
    SetFocus(inner);
    DestroyWindow(inner);
    // A is not being destroyed itself, so it can take the focus from its child.
    EXPECT_EQ(GetFocus(), a) << "destroying it does too";
    DestroyWindow(top);
    // The focus was on A, inside the window destroyed here, and no other window is there to
    // receive it.
    EXPECT_EQ(GetFocus(), nullptr);
}

TEST(PlvFocusTest, TheFocusActivatesItsTopLevelWindow)
{
    CFocusProbe p;
    HWND one = p.Make(u"1", WS_POPUP | WS_VISIBLE);
    HWND two = p.Make(u"2", WS_POPUP | WS_VISIBLE);
    HWND child = p.Make(u"c", WS_CHILD | WS_VISIBLE, one);
    EXPECT_EQ(GetActiveWindow(), two) << "shown last";
    CFocusProbe::Log().clear();
    SetFocus(child);
    EXPECT_EQ(GetActiveWindow(), one);
    // Activation runs first, and as window 1 has no focus inside it, it takes the focus itself.
    // Only then does the focus move on to the child, so window 1 gets and loses it within one
    // call.
    EXPECT_EQ(CFocusProbe::Log(),
              (std::vector<std::string>{"2:ncdeactivate", "2:deactivate", "1:ncactivate", "1:activate",
                                        "2:kill(new 1, focus 1)", "1:set(old 2)", "1:kill(new c, focus c)",
                                        "c:set(old 1)"}));
    EXPECT_EQ(GetTopWindow(nullptr), one) << "the active window comes to the top";
}

// EnableWindow answers the previous state, and IsWindowEnabled reads only the window itself.
TEST(PlvFocusTest, EnablingIsTheWindowsOwnState)
{
    CFocusProbe p;
    // Without WS_VISIBLE these windows are never shown, which keeps activation and focus out of
    // this test.
    HWND top = p.Make(u"T", WS_POPUP);
    HWND a = p.Make(u"A", WS_CHILD, top);
    EXPECT_FALSE(EnableWindow(top, FALSE));
    // The second call changes nothing, but its answer tells that the window was disabled already.
    EXPECT_TRUE(EnableWindow(top, FALSE));
    EXPECT_TRUE(IsWindowEnabled(a));
    EXPECT_FALSE(IsWindowEnabled(top));
    CFocusProbe::Log().clear();
    EnableWindow(top, FALSE);
    EXPECT_TRUE(CFocusProbe::Log().empty()) << "no change, no message";
}


// A press on a child of an inactive window: its parents hear of it, the child is asked about
// activation (and passes the question to its parent), then about the cursor, then gets the
// press. A second press soon after, on a class that wants double clicks, is a double click; a
// click of the stand-in's next call is not.
TEST(PlvMouseTest, APressArrivesInTheSystemsOrder)
{
    WNDCLASSEXW wc{sizeof(wc), CS_DBLCLKS, &DefWindowProcW, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr,
                   u"Clicks", nullptr};
    RegisterClassExW(&wc);
    HWND top = CreateWindowExW(0, u"Clicks", u"T", WS_POPUP | WS_VISIBLE, 100, 100, 200, 200, nullptr, nullptr,
                               nullptr, nullptr);
    HWND child = CreateWindowExW(0, u"Clicks", u"C", WS_CHILD | WS_VISIBLE, 10, 10, 100, 100, top, nullptr, nullptr,
                                 nullptr);
    HWND other = CreateWindowExW(0, u"Clicks", u"O", WS_POPUP | WS_VISIBLE, 400, 100, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    // The expected sequence contains an activation, so it holds only if another window is active
    // at the start; the test stops here otherwise.
    ASSERT_EQ(GetActiveWindow(), other);
    plvtest::CMessageLog log({WM_PARENTNOTIFY, WM_MOUSEACTIVATE, WM_ACTIVATE, WM_SETCURSOR, WM_MOUSEMOVE,
                              WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK});
    log.Watch(top, "T");
    log.Watch(child, "C");
    log.Watch(other, "O");
    // One click is a move, a press and a release, and the cursor question goes to the child and on
    // to its parent before each. Activation falls between WM_MOUSEACTIVATE and the press itself.
    PlvUserClick(child, POINT{5, 5});
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"C:WM_SETCURSOR", "T:WM_SETCURSOR", "C:WM_MOUSEMOVE",
                                                    "T:WM_PARENTNOTIFY", "C:WM_MOUSEACTIVATE", "T:WM_MOUSEACTIVATE",
                                                    "O:WM_ACTIVATE", "T:WM_ACTIVATE", "C:WM_SETCURSOR",
                                                    "T:WM_SETCURSOR", "C:WM_LBUTTONDOWN", "C:WM_SETCURSOR",
                                                    "T:WM_SETCURSOR", "C:WM_LBUTTONUP"}));
    EXPECT_EQ(GetActiveWindow(), top);
    PlvUserClick(child, POINT{5, 5});
    const std::vector<std::string> again = log.Take();
    // Both clicks hit the same point of a class with CS_DBLCLKS, yet the second call still gives a
    // plain press.
    EXPECT_EQ(std::count(again.begin(), again.end(), "C:WM_LBUTTONDOWN"), 1) << "a separate click";
    PlvUserDoubleClick(child, POINT{5, 5});
    // Keeps only the button messages: the second press of the pair arrives as WM_LBUTTONDBLCLK in
    // place of WM_LBUTTONDOWN.
    std::vector<std::string> presses;
    for (const std::string& line : log.Take())
        if (line.find("BUTTON") != std::string::npos) presses.push_back(line);
    EXPECT_EQ(presses, (std::vector<std::string>{"C:WM_LBUTTONDOWN", "C:WM_LBUTTONUP", "C:WM_LBUTTONDBLCLK",
                                                 "C:WM_LBUTTONUP"}));
    // A window that captured the mouse gets what happens outside it, without cursor questions.
    SetCapture(child);
    // The child covers 10 to 110 in its parent, so 190,190 lies outside it and only the capture
    // can bring the move there.
    PlvUserMove(top, POINT{190, 190});
    EXPECT_EQ(log.Take(), std::vector<std::string>{"C:WM_MOUSEMOVE"});
    ReleaseCapture();
    DestroyWindow(top);
    DestroyWindow(other);
}

// A window that keeps its key presses to itself, and its parent, logging what reaches them.
struct CKeyTaker
{
    static std::vector<std::string>& Log()
    {
        static std::vector<std::string> log;
        return log;
    }
    static LRESULT Child(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        // Returns without the default handling, so the help request cannot depend on what
        // DefWindowProcW does with the key.
        if (m == WM_KEYDOWN) {
            Log().push_back("child:keydown");
            return 0;
        }
        // Logged and then passed to DefWindowProcW, which hands an unanswered WM_HELP to the
        // parent.
        if (m == WM_HELP) Log().push_back("child:help");
        return DefWindowProcW(w, m, wp, lp);
    }
    static LRESULT Parent(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        if (m == WM_HELP) {
            // Logs the control id from HELPINFO, which shows that the request still names the
            // child where it began. Returning TRUE ends it here.
            Log().push_back("parent:help of " + std::to_string(reinterpret_cast<const HELPINFO*>(lp)->iCtrlId));
            return TRUE;
        }
        return DefWindowProcW(w, m, wp, lp);
    }
};

TEST(PlvKeyTest, F1AsksForHelpAfterTheKeyEvenOfAWindowThatTakesTheKey)
{
    WNDCLASSEXW child{sizeof(child), 0, &CKeyTaker::Child, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"KeyTaker", nullptr};
    WNDCLASSEXW parent{sizeof(parent), 0, &CKeyTaker::Parent, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"HelpParent", nullptr};
    RegisterClassExW(&child);
    RegisterClassExW(&parent);
    HWND top = CreateWindowExW(0, u"HelpParent", u"T", WS_POPUP | WS_VISIBLE, 0, 0, 200, 200, nullptr, nullptr, nullptr, nullptr);
    // For a child window the menu argument carries the control id, here 42, which the parent's log
    // entry repeats.
    HWND field = CreateWindowExW(0, u"KeyTaker", u"F", WS_CHILD | WS_VISIBLE, 10, 10, 50, 20, top,
                                 reinterpret_cast<HMENU>(static_cast<UINT_PTR>(42)), nullptr, nullptr);
    SetFocus(field);
    CKeyTaker::Log().clear();
    PlvUserKey(VK_F1);
    EXPECT_EQ(CKeyTaker::Log(), (std::vector<std::string>{"child:keydown", "child:help", "parent:help of 42"}));
    // A key press sent rather than typed is no help request.
    CKeyTaker::Log().clear();
    // Goes straight to the window procedure and past the simulated keyboard, so the key is logged
    // and no WM_HELP follows.
    SendMessageW(field, WM_KEYDOWN, VK_F1, 0);
    EXPECT_EQ(CKeyTaker::Log(), std::vector<std::string>{"child:keydown"});
    DestroyWindow(top);
}

} // namespace

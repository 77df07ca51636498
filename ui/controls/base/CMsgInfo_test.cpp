/*
 * Runs the control lookup over a table of messages, each made into a record for a real dialog that
 * holds an edit box, a button and a hidden button. The notice test posts to a real window and
 * counts by emptying its queue of notices, so a count covers just what was posted since the one
 * before.
 */
#include "ui/controls/base/CMsgInfo.h"

#include "platform/controls/commctrl.h"
#include "platform/testhelpers/control_host.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zqpf::CMsgInfo;

// Packs a client point of `window` as WM_CONTEXTMENU carries it: in screen coordinates, x in the
// low word and y in the high word. The WORD casts keep the low 16 bits, so a negative coordinate
// comes back whole when the reader takes it as a SHORT.
LPARAM ScreenPoint(HWND window, int x, int y)
{
    POINT p{x, y};
    ClientToScreen(window, &p);
    return static_cast<LPARAM>(MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y)));
}

TEST(ControlsMessageTargetTest, EachMessageNamesTheControlItConcerns)
{
    plvtest::CControlHost host;
    const HWND dialog = host.window;
    const HWND edit = host.Child(u"Edit", u"", 0, 10, 10, 100, 20, 101);
    const HWND button = host.Child(u"Button", u"Go", BS_PUSHBUTTON, 10, 40, 100, 20, 102);
    const HWND hidden = host.Child(u"Button", u"Hidden", BS_PUSHBUTTON, 10, 70, 100, 20, 103);
    // Hidden so that the point (20, 75), inside its area from (10, 70) to (110, 90), must give the
    // dialog and not this button.
    ShowWindow(hidden, SW_HIDE);

    NMHDR tip{};
    tip.code = TTN_GETDISPINFOW;
    tip.idFrom = reinterpret_cast<UINT_PTR>(edit);
    // Has the same idFrom as the tool tip's record, so the notification code alone decides that
    // the answer is null.
    NMHDR other{};
    other.code = NM_CLICK;
    other.idFrom = reinterpret_cast<UINT_PTR>(edit);
    HELPINFO help{};
    help.cbSize = sizeof help;
    help.hItemHandle = button;

    struct CCase
    {
        const char* name;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        HWND target;
    };
    // The point (20, 15) lies over the edit box, which spans y 10 to 30. The row that passes the
    // button in wParam with this same point expects the button, so a control in wParam wins over
    // the position.
    const CCase cases[] = {
        {"a tool tip asks for its text", WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip), edit},
        {"another notification", WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&other), nullptr},
        {"a notification without its record", WM_NOTIFY, 0, 0, nullptr},
        {"help", WM_HELP, 0, reinterpret_cast<LPARAM>(&help), button},
        {"help without its record", WM_HELP, 0, 0, nullptr},
        {"a context menu on a control", WM_CONTEXTMENU, reinterpret_cast<WPARAM>(button), ScreenPoint(dialog, 20, 15), button},
        {"a context menu on the dialog, over a control", WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dialog),
         ScreenPoint(dialog, 20, 15), edit},
        {"a context menu over a hidden control", WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dialog),
         ScreenPoint(dialog, 20, 75), dialog},
        {"a context menu over no control", WM_CONTEXTMENU, reinterpret_cast<WPARAM>(dialog), ScreenPoint(dialog, 300, 300),
         dialog},
        {"a command", WM_COMMAND, MAKEWPARAM(102, BN_CLICKED), reinterpret_cast<LPARAM>(button), button},
        {"a horizontal scroll", WM_HSCROLL, 0, reinterpret_cast<LPARAM>(edit), edit},
        {"a vertical scroll", WM_VSCROLL, 0, reinterpret_cast<LPARAM>(edit), edit},
        {"a static's colours", WM_CTLCOLORSTATIC, 0, reinterpret_cast<LPARAM>(button), button},
        {"any other message", WM_DRAWITEM, 0, reinterpret_cast<LPARAM>(button), nullptr},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        const CMsgInfo message(c.message, c.wParam, c.lParam, dialog);
        EXPECT_EQ(Zqpf::GetMessageTargetControl(message), c.target);
    }
}

// How many settings-changed notices wait in the queue of `window` (taken out).
int NoticesFor(HWND window)
{
    int n = 0;
    MSG msg;
    // The range holds one message number, so the count is of notices alone.
    while (PeekMessageW(&msg, window, Zqpf::kMsgSettingsChanged, Zqpf::kMsgSettingsChanged, PM_REMOVE)) {
        EXPECT_EQ(msg.wParam, 0u);
        EXPECT_EQ(msg.lParam, 0);
        ++n;
    }
    return n;
}

TEST(ControlsSettingsChangedTest, OneNoticePerMessage)
{
    plvtest::CControlHost host;
    CMsgInfo message(WM_COMMAND, 0, 0, host.window);
    // Three features changed by one message: one notice.
    Zqpf::PostSettingsChanged(message);
    Zqpf::PostSettingsChanged(message);
    Zqpf::PostSettingsChanged(message);
    EXPECT_TRUE(message.settingsChanged);
    EXPECT_EQ(NoticesFor(host.window), 1);

    // The next message is a new record, with a notice of its own.
    CMsgInfo next(WM_COMMAND, 0, 0, host.window);
    Zqpf::PostSettingsChanged(next);
    EXPECT_EQ(NoticesFor(host.window), 1);

    // No dialog: nothing is posted and the record stays unmarked.
    CMsgInfo orphan(WM_COMMAND, 0, 0, nullptr);
    Zqpf::PostSettingsChanged(orphan);
    EXPECT_FALSE(orphan.settingsChanged);
    // With a null window PeekMessageW looks through the thread's whole queue, so a notice posted
    // to no window would be counted here too.
    EXPECT_EQ(NoticesFor(nullptr), 0);
}

} // namespace

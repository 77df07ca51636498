/*
 * Drives the Button and Static window classes with simulated mouse and keyboard input and checks
 * the messages and notifications they produce against exact, ordered lists. Each test creates a
 * control host as the parent window, adds children to it by class name, acts on them and then
 * takes what was recorded. Taking the record also empties it, so an expectation covers just what
 * happened since the previous take. The control id given to Child comes back in the expected
 * WM_COMMAND entries, which ties a notification to its control.
 */
#include "platform/controls/controls.h"

#include "platform/dialogs/user_input.h"
#include "platform/errors.h"
#include "platform/testhelpers/control_host.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plvtest::Command;

// A release point for drags, relative to the control: negative coordinates lie left of and above
// its client area, whatever its size.
POINT Outside()
{
    return POINT{-20, -20};
}

TEST(PlvButtonTest, AClickOnAPushButtonInTheSystemsOrder)
{
    plvtest::CControlHost host;
    HWND button = host.Child(u"Button", u"&Apply", BS_PUSHBUTTON | WS_TABSTOP, 10, 10, 80, 24, 100);
    // Both windows write to one log, so the list below fixes the order between parent and child as
    // well as within each of them.
    plvtest::CMessageLog log({WM_LBUTTONDOWN, WM_LBUTTONUP, WM_SETFOCUS, WM_KILLFOCUS, WM_CAPTURECHANGED, WM_COMMAND});
    log.Watch(host.window, "host");
    log.Watch(button, "button");
    PlvUserClick(button);
    // The focus moves on the press, before the release. The capture is given up before the parent
    // hears BN_CLICKED, so a click handler runs with the mouse already free.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"button:WM_LBUTTONDOWN", "host:WM_KILLFOCUS", "button:WM_SETFOCUS",
                                                    "button:WM_LBUTTONUP", "button:WM_CAPTURECHANGED",
                                                    "host:" + Command(100, BN_CLICKED)}));
    EXPECT_EQ(GetFocus(), button);
    EXPECT_EQ(GetCapture(), nullptr);
    // Pressed inside, released outside: only let go.
    PlvUserDrag(button, POINT{5, 5}, Outside());
    // No focus messages this time, because the click above left the focus on the button, and no
    // WM_COMMAND, because the release was outside.
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"button:WM_LBUTTONDOWN", "button:WM_LBUTTONUP", "button:WM_CAPTURECHANGED"}));
    // BM_GETSTATE packs several flags into one value and the button still has the focus, so just
    // the pushed bit is tested.
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
}

TEST(PlvButtonTest, ChecksOfEachKind)
{
    struct Row
    {
        const char* name;
        DWORD style;
        // The last entry is used once more below, as the state that an abandoned press must leave
        // alone.
        std::vector<UINT> afterEachClick; // BM_GETCHECK after each of three clicks
    };
    // The auto kinds step by themselves: two states alternate, so the third click gives checked
    // again, while three states run checked, indeterminate, unchecked. The plain kinds and the
    // push button stay unchecked however often they are clicked.
    const Row rows[] = {
        {"auto check box", BS_AUTOCHECKBOX, {BST_CHECKED, BST_UNCHECKED, BST_CHECKED}},
        {"plain check box", BS_CHECKBOX, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {"auto 3-state", BS_AUTO3STATE, {BST_CHECKED, BST_INDETERMINATE, BST_UNCHECKED}},
        {"plain 3-state", BS_3STATE, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
        {"push button", BS_PUSHBUTTON, {BST_UNCHECKED, BST_UNCHECKED, BST_UNCHECKED}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        plvtest::CControlHost host;
        HWND box = host.Child(u"Button", u"Box", row.style | WS_TABSTOP, 10, 10, 120, 20, 7);
        for (UINT expected : row.afterEachClick) {
            PlvUserClick(box);
            EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(expected));
        }
        // Three clicks give three notifications for each kind, including those whose check did not
        // change.
        EXPECT_EQ(host.Take(), std::vector<std::string>(3, Command(7, BN_CLICKED))) << "each press released inside";
        PlvUserDrag(box, POINT{3, 3}, Outside());
        EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), static_cast<LRESULT>(row.afterEachClick.back()));
        EXPECT_TRUE(host.Take().empty());
    }
    // BM_SETCHECK keeps to what the kind can show; BM_CLICK is a whole click, refused when disabled.
    plvtest::CControlHost host;
    HWND box = host.Child(u"Button", u"Box", BS_AUTOCHECKBOX, 10, 10, 120, 20, 8);
    SendMessageW(box, BM_SETCHECK, BST_INDETERMINATE, 0);
    // A two-state box cannot hold the indeterminate state, so the request is stored as checked.
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_CHECKED);
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_EQ(SendMessageW(box, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    // One entry, from BM_CLICK: setting the check by message tells the parent nothing.
    EXPECT_EQ(host.Take(), std::vector<std::string>{Command(8, BN_CLICKED)});
    EnableWindow(box, FALSE);
    SendMessageW(box, BM_CLICK, 0, 0);
    EXPECT_TRUE(host.Take().empty());
}

TEST(PlvButtonTest, AnAutoRadioButtonClearsItsGroup)
{
    plvtest::CControlHost host;
    // WS_GROUP starts a group that runs, in creation order, to the next window with that style. A,
    // B and C therefore form one group, and D starts the next.
    HWND a = host.Child(u"Button", u"A", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 10, 80, 20, 1);
    HWND b = host.Child(u"Button", u"B", BS_AUTORADIOBUTTON | WS_TABSTOP, 10, 30, 80, 20, 2);
    HWND c = host.Child(u"Button", u"C", BS_AUTORADIOBUTTON | WS_TABSTOP, 10, 50, 80, 20, 3);
    HWND other = host.Child(u"Button", u"D", BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 10, 70, 80, 20, 4);
    HWND plain = host.Child(u"Button", u"E", BS_RADIOBUTTON, 10, 90, 80, 20, 5);
    SendMessageW(a, BM_SETCHECK, BST_CHECKED, 0);
    SendMessageW(other, BM_SETCHECK, BST_CHECKED, 0);
    // Discards what the setup recorded, so that the expectation below covers the click on B alone.
    host.Take();
    PlvUserClick(b);
    EXPECT_EQ(SendMessageW(a, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(other, BM_GETCHECK, 0, 0), BST_CHECKED) << "another group";
    EXPECT_TRUE(GetWindowLongPtrW(b, GWL_STYLE) & WS_TABSTOP);
    EXPECT_FALSE(GetWindowLongPtrW(a, GWL_STYLE) & WS_TABSTOP) << "the checked button is its group's tab stop";
    // Once as the unchecked button takes the focus, once as the press ends.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Command(2, BN_CLICKED), Command(2, BN_CLICKED)}));
    // Pressed inside and released outside: the focus moves, the checks stay.
    PlvUserDrag(c, POINT{3, 3}, Outside());
    EXPECT_EQ(SendMessageW(c, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(SendMessageW(b, BM_GETCHECK, 0, 0), BST_CHECKED);
    EXPECT_EQ(host.Take(), std::vector<std::string>{Command(3, BN_CLICKED)}) << "from the focus only";
    // The checked button taking the focus says nothing.
    SetFocus(b);
    EXPECT_TRUE(host.Take().empty());
    // A plain radio button tells the click and leaves its check to the program.
    PlvUserClick(plain);
    EXPECT_EQ(SendMessageW(plain, BM_GETCHECK, 0, 0), BST_UNCHECKED);
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Command(5, BN_CLICKED), Command(5, BN_CLICKED)}));
}

TEST(PlvButtonTest, KeysImagesNotificationsAndGroupBoxes)
{
    plvtest::CControlHost host;
    // BS_NOTIFY asks for the focus and double-click notifications. The button in the first test
    // lacks it and reports just BN_CLICKED, although it takes the focus too.
    HWND button = host.Child(u"Button", u"Go", BS_PUSHBUTTON | BS_NOTIFY, 10, 10, 80, 24, 9);
    SetFocus(button);
    PlvUserKey(VK_SPACE);
    PlvUserDoubleClick(button, POINT{5, 5});
    // In order: the focus, the space key's click, the first click of the double click, and its
    // second press. The second release adds no further BN_CLICKED.
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Command(9, BN_SETFOCUS), Command(9, BN_CLICKED),
                                                     Command(9, BN_CLICKED), Command(9, BN_DOUBLECLICKED)}));
    // Comparing the whole value also shows that neither the pushed nor the checked bit is left
    // over.
    EXPECT_EQ(SendMessageW(button, BM_GETSTATE, 0, 0), BST_FOCUS);
    SetFocus(host.window);
    EXPECT_EQ(host.Take(), std::vector<std::string>{Command(9, BN_KILLFOCUS)});

    // The handles are invented numbers: they only have to come back unchanged, so no real image is
    // needed.
    HANDLE icon = reinterpret_cast<HANDLE>(0x1234), bitmap = reinterpret_cast<HANDLE>(0x5678);
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)), 0);
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(icon));
    // The image is remembered together with its type, so asking for the other type finds none.
    EXPECT_EQ(SendMessageW(button, BM_GETIMAGE, IMAGE_BITMAP, 0), 0);
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)), 0)
        << "a bitmap replaces no icon";
    EXPECT_EQ(SendMessageW(button, BM_SETIMAGE, 99, 0), 0);

    // A group box lets the mouse through to the window beneath it.
    HWND group = host.Child(u"Button", u"Frame", BS_GROUPBOX, 200, 10, 200, 200, 10);
    RECT r{};
    GetWindowRect(group, &r);
    // The point is 50 pixels inside the frame in both directions, yet the window found there is
    // the host.
    EXPECT_EQ(WindowFromPoint(POINT{r.left + 50, r.top + 50}), host.window);
    EXPECT_EQ(SendMessageW(group, WM_GETDLGCODE, 0, 0), 0x100) << "DLGC_STATIC";
}

TEST(PlvStaticTest, NotifyImagesAndColours)
{
    plvtest::CControlHost host;
    HWND text = host.Child(u"Static", u"Label", SS_LEFT, 10, 10, 100, 20, 1);
    // SS_NOTIFY is the one difference in style between the two labels, and it decides whether the
    // mouse reaches them.
    HWND link = host.Child(u"Static", u"Link", SS_LEFT | SS_NOTIFY, 10, 40, 100, 20, 2);
    PlvUserClick(text);
    PlvUserDoubleClick(link, POINT{5, 5});
    EXPECT_EQ(host.Take(), (std::vector<std::string>{Command(2, STN_CLICKED), Command(2, STN_DBLCLK)}))
        << "a plain text is transparent; the double click's second press is a double click";

    // 0xFFFF followed by a number is how dialog templates name a resource by ordinal in place of a
    // title string.
    const WCHAR ordinal[] = {0xFFFF, 300, 0};
    HWND icon = host.Child(u"Static", ordinal, SS_ICON, 10, 70, 32, 32, 3);
    WCHAR buffer[8];
    EXPECT_EQ(GetWindowTextW(icon, buffer, 8), 0) << "a resource ordinal is no text";
    const HANDLE a = reinterpret_cast<HANDLE>(0x11), b = reinterpret_cast<HANDLE>(0x22);
    EXPECT_EQ(SendMessageW(icon, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(a)), 0);
    // Setting an image returns the one it replaces: nothing for the first call, the first handle
    // for the second.
    EXPECT_EQ(SendMessageW(icon, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(b)), reinterpret_cast<LRESULT>(a));
    EXPECT_EQ(SendMessageW(icon, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(a)), 0) << "not for an icon static";
    // The refused bitmap above must not have disturbed the icon already held.
    EXPECT_EQ(SendMessageW(icon, STM_GETIMAGE, IMAGE_ICON, 0), reinterpret_cast<LRESULT>(b));

    // Painting asks the parent for the colours.
    host.answer = [](UINT m, WPARAM, LPARAM, LRESULT* answer) {
        // Other messages are left unanswered here; for this one the brush is the reply the control
        // paints with.
        if (m != WM_CTLCOLORSTATIC) return false;
        *answer = reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
        return true;
    };
    // Sent rather than posted, so the painting and its question to the parent are over when the
    // call returns.
    SendMessageW(text, WM_PAINT, 0, 0);
    EXPECT_EQ(host.Take(), std::vector<std::string>{"WM_CTLCOLORSTATIC"});
}

} // namespace

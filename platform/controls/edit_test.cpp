/*
 * Drives the Edit control with simulated typing, keys and clicks as well as direct messages, then
 * checks its text, selection and the notifications its parent receives. CEditFixture builds a host
 * window with one focused edit, and the focus test builds two edits of its own. Notifications pile
 * up in the host until Take hands them over, so a test calls Take first to drop what its setup
 * caused, and again to read what the tested step caused. The order of steps inside a test matters,
 * since later expectations build on the text, caret and undo state left by earlier ones.
 */
#include "platform/controls/controls.h"

#include "platform/dialogs/user_input.h"
#include "platform/errors.h"
#include "platform/testhelpers/control_host.h"
#include "platform/testhelpers/message_log.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using plvtest::Command;

// Goes through the two pointers because the packed return value of EM_GETSEL has only 16 bits for
// each position.
std::pair<DWORD, DWORD> Selection(HWND edit)
{
    DWORD s = 0, e = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&s), reinterpret_cast<LPARAM>(&e));
    return {s, e};
}

// Gives the edit the id 5, which is why expected notifications are written Command(5, ...).
struct CEditFixture
{
    plvtest::CControlHost host;
    HWND edit;
    explicit CEditFixture(DWORD style = ES_AUTOHSCROLL, int width = 200)
    {
        edit = host.Child(u"Edit", u"", style | WS_BORDER | WS_TABSTOP, 10, 10, width, 24, 5);
        // The PlvUser keyboard helpers are given no window, so the edit must hold the focus before
        // a test types.
        SetFocus(edit);
        // Drops what creation and focusing reported, so that a test's first Take starts from
        // nothing.
        host.Take();
    }
};

TEST(PlvEditTest, TypingAtItsLimitIsRefused)
{
    CEditFixture f;
    SendMessageW(f.edit, EM_LIMITTEXT, 3, 0);
    EXPECT_EQ(SendMessageW(f.edit, EM_GETLIMITTEXT, 0, 0), 3);
    PlvUserType(u"abcd");
    EXPECT_EQ(plvtest::WindowText(f.edit), u"abc");
    // Each accepted character reports EN_UPDATE and then EN_CHANGE. Three of the four fit the
    // limit, which makes six notifications, and the refused "d" adds EN_MAXTEXT alone.
    const std::vector<std::string> once = {Command(5, EN_UPDATE), Command(5, EN_CHANGE)};
    std::vector<std::string> expected;
    for (int i = 0; i < 3; ++i) expected.insert(expected.end(), once.begin(), once.end());
    expected.push_back(Command(5, EN_MAXTEXT));
    EXPECT_EQ(f.host.Take(), expected);
    // A selection typed over makes room.
    SendMessageW(f.edit, EM_SETSEL, 1, 2);
    // The text is at its limit of 3, but "X" replaces the selected "b", so the length stays 3 and
    // the character is accepted.
    PlvUserType(u"X");
    EXPECT_EQ(plvtest::WindowText(f.edit), u"aXc");
}

TEST(PlvEditTest, TheChangeIsThereWhenEnUpdateComes)
{
    CEditFixture f;
    std::vector<std::u16string> seen;
    f.host.answer = [&](UINT m, WPARAM wp, LPARAM lp, LRESULT*) {
        // Reads the text while the notification is being handled. Reading it after the typing
        // would show only the final "ok" and prove nothing about the order.
        if (m == WM_COMMAND && HIWORD(wp) == EN_UPDATE) seen.push_back(plvtest::WindowText(reinterpret_cast<HWND>(lp)));
        return false;
    };
    PlvUserType(u"ok");
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"o", u"ok"}));
}

TEST(PlvEditTest, TheOneLevelUndoAsTheSystemKeepsIt)
{
    CEditFixture f;
    PlvUserType(u"abc");
    EXPECT_TRUE(SendMessageW(f.edit, EM_CANUNDO, 0, 0));
    // Clears the typing's notifications, so that the later Take holds just the pair sent by the
    // undo.
    f.host.Take();
    EXPECT_TRUE(SendMessageW(f.edit, EM_UNDO, 0, 0));
    EXPECT_EQ(plvtest::WindowText(f.edit), u"") << "a run of typing is one change";
    EXPECT_EQ(f.host.Take(), (std::vector<std::string>{Command(5, EN_UPDATE), Command(5, EN_CHANGE)}));
    EXPECT_TRUE(SendMessageW(f.edit, EM_UNDO, 0, 0));
    EXPECT_EQ(plvtest::WindowText(f.edit), u"abc") << "undone again: the undo was a change of its own";
    EXPECT_EQ(Selection(f.edit), (std::pair<DWORD, DWORD>{0, 3})) << "what came back is selected";

    // WM_SETTEXT empties the buffer; typing after it is undone back to that text.
    SetWindowTextW(f.edit, u"name");
    EXPECT_FALSE(SendMessageW(f.edit, EM_CANUNDO, 0, 0));
    EXPECT_FALSE(SendMessageW(f.edit, EM_UNDO, 0, 0));
    EXPECT_EQ(plvtest::WindowText(f.edit), u"name");
    EXPECT_EQ(Selection(f.edit), (std::pair<DWORD, DWORD>{0, 0})) << "the caret at the start";
    // WM_SETTEXT left the caret at 0. Without this move the "s" would go in front of "name".
    SendMessageW(f.edit, EM_SETSEL, 4, 4);
    PlvUserType(u"s");
    PlvUserKey(VK_BACK);
    PlvUserKey(VK_BACK);
    EXPECT_EQ(plvtest::WindowText(f.edit), u"nam");
    // Typing "s" made "names" and the two backspaces made "nam". Undo answers "names" and not
    // "name", so the deletions form one change apart from the typing before them.
    SendMessageW(f.edit, EM_UNDO, 0, 0);
    EXPECT_EQ(plvtest::WindowText(f.edit), u"names") << "the backspaces, after the typing, are the last change";
    SendMessageW(f.edit, EM_EMPTYUNDOBUFFER, 0, 0);
    EXPECT_FALSE(SendMessageW(f.edit, EM_CANUNDO, 0, 0));
}

TEST(PlvEditTest, SelectionCaretAndKeys)
{
    CEditFixture f;
    SetWindowTextW(f.edit, u"abcdef");
    struct Row
    {
        INT_PTR start, end;
        DWORD s, e;
    };
    // The rows are a plain range, a reversed one that is put in order, 0 to -1 for the whole text,
    // and an end of 99 cut back to the length, 6.
    for (const Row& row : {Row{1, 3, 1, 3}, Row{4, 2, 2, 4}, Row{0, -1, 0, 6}, Row{2, 99, 2, 6}}) {
        SendMessageW(f.edit, EM_SETSEL, static_cast<WPARAM>(row.start), row.end);
        EXPECT_EQ(Selection(f.edit), (std::pair<DWORD, DWORD>{row.s, row.e}));
    }
    SendMessageW(f.edit, EM_SETSEL, 3, 3);
    SendMessageW(f.edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
    EXPECT_EQ(Selection(f.edit), (std::pair<DWORD, DWORD>{3, 3})) << "-1 leaves the caret";
    // The anchor stays at 3 while the caret moves to 1, which selects "bc". The Delete below then
    // removes those two and leaves "adef".
    PlvUserKey(VK_LEFT, kPlvShift);
    PlvUserKey(VK_LEFT, kPlvShift);
    EXPECT_EQ(Selection(f.edit), (std::pair<DWORD, DWORD>{1, 3}));
    PlvUserKey(VK_DELETE);
    EXPECT_EQ(plvtest::WindowText(f.edit), u"adef");
    PlvUserKey(VK_END);
    PlvUserKey(VK_BACK);
    EXPECT_EQ(plvtest::WindowText(f.edit), u"ade");
    PlvUserKey(VK_HOME);
    PlvUserType(u"Z");
    EXPECT_EQ(plvtest::WindowText(f.edit), u"Zade");
    // With null pointers the answer is in the return value, whose low word is the start. It is 1
    // because the caret stands after the typed "Z".
    EXPECT_EQ(LOWORD(static_cast<DWORD>(SendMessageW(f.edit, EM_GETSEL, 0, 0))), 1);
}

TEST(PlvEditTest, StylesThatRefuseText)
{
    {
        CEditFixture f(ES_NUMBER | ES_AUTOHSCROLL);
        PlvUserType(u"1a2");
        EXPECT_EQ(plvtest::WindowText(f.edit), u"12");
        SendMessageW(f.edit, EM_SETREADONLY, TRUE, 0);
        EXPECT_TRUE(GetWindowLongPtrW(f.edit, GWL_STYLE) & ES_READONLY);
        PlvUserType(u"3");
        PlvUserKey(VK_BACK);
        EXPECT_EQ(plvtest::WindowText(f.edit), u"12") << "read-only refuses what a user types";
        // The caret still stands after "12", so the inserted "9" ends up last.
        SendMessageW(f.edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(u"9"));
        EXPECT_EQ(plvtest::WindowText(f.edit), u"129") << "but not the program";
    }
    {
        // Without ES_AUTOHSCROLL a single line takes no more than its width shows.
        CEditFixture f(0, 40);
        // How many letters fit in 40 pixels depends on the font, so the checks ask only for more
        // than none and fewer than the 20 typed.
        PlvUserType(u"mmmmmmmmmmmmmmmmmmmm");
        const std::u16string kept = plvtest::WindowText(f.edit);
        EXPECT_GT(kept.size(), 0u);
        EXPECT_LT(kept.size(), 20u);
        EXPECT_EQ(f.host.Take().back(), Command(5, EN_MAXTEXT));
    }
    {
        CEditFixture f(ES_PASSWORD | ES_AUTOHSCROLL);
        PlvUserType(u"secret");
        EXPECT_EQ(plvtest::WindowText(f.edit), u"secret") << "kept as typed, shown as the password character";
        EXPECT_EQ(SendMessageW(f.edit, EM_GETPASSWORDCHAR, 0, 0), u'*');
    }
}

TEST(PlvEditTest, MultipleLinesAndTheFormattingRectangle)
{
    CEditFixture f(ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL, 200);
    PlvUserType(u"one\rtwo");
    EXPECT_EQ(plvtest::WindowText(f.edit), u"one\r\ntwo");
    // Enter is stored as two characters, so "one" takes 0 to 2, the break 3 and 4, and the second
    // line starts at 5.
    EXPECT_EQ(SendMessageW(f.edit, EM_GETLINECOUNT, 0, 0), 2);
    EXPECT_EQ(SendMessageW(f.edit, EM_LINEINDEX, 1, 0), 5);
    // EM_LINELENGTH takes a character position, not a line number. Position 6 lies within "two",
    // hence 3.
    EXPECT_EQ(SendMessageW(f.edit, EM_LINELENGTH, 6, 0), 3);
    // Three backspaces remove "two", and the fourth removes the carriage return and line feed
    // together.
    PlvUserKey(VK_BACK);
    PlvUserKey(VK_BACK);
    PlvUserKey(VK_BACK);
    PlvUserKey(VK_BACK);
    EXPECT_EQ(plvtest::WindowText(f.edit), u"one") << "a line break goes whole";
    f.host.Take();
    SetWindowTextW(f.edit, u"a\r\nb");
    EXPECT_TRUE(f.host.Take().empty()) << "WM_SETTEXT tells a multi-line edit's parent nothing";
    // Enter is the edit's only with ES_WANTRETURN; Tab never is.
    MSG enter{f.edit, WM_KEYDOWN, VK_RETURN, 0, 0, {}, 0};
    EXPECT_TRUE(SendMessageW(f.edit, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) & 0x4);
    MSG tab{f.edit, WM_KEYDOWN, VK_TAB, 0, 0, {}, 0};
    EXPECT_FALSE(SendMessageW(f.edit, WM_GETDLGCODE, VK_TAB, reinterpret_cast<LPARAM>(&tab)) & 0x4);

    RECT client{}, format{};
    GetClientRect(f.edit, &client);
    SendMessageW(f.edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_EQ(format.left, client.left + 1);
    EXPECT_EQ(format.right, client.right - 1);
    // Differs from the default rectangle on its sides, so reading it back proves that the set took
    // effect.
    const RECT centred{2, 5, 100, 17};
    SendMessageW(f.edit, EM_SETRECTNP, 0, reinterpret_cast<LPARAM>(&centred));
    SendMessageW(f.edit, EM_GETRECT, 0, reinterpret_cast<LPARAM>(&format));
    EXPECT_TRUE(EqualRect(&format, &centred));
}

TEST(PlvEditTest, FocusNotificationsComeBeforeTheNewWindowsFocus)
{
    plvtest::CControlHost host;
    HWND first = host.Child(u"Edit", u"", ES_AUTOHSCROLL, 10, 10, 100, 20, 1);
    HWND second = host.Child(u"Edit", u"", ES_AUTOHSCROLL, 10, 40, 100, 20, 2);
    SetFocus(first);
    host.Take();
    // Created after the first edit has the focus, so the log holds only what the click causes. One
    // log watches all three windows, which is what makes their relative order visible.
    plvtest::CMessageLog log({WM_SETFOCUS, WM_KILLFOCUS, WM_COMMAND});
    log.Watch(host.window, "host");
    log.Watch(first, "first");
    log.Watch(second, "second");
    PlvUserClick(second);
    EXPECT_EQ(log.Take(), (std::vector<std::string>{"first:WM_KILLFOCUS", "host:" + Command(1, EN_KILLFOCUS),
                                                    "second:WM_SETFOCUS", "host:" + Command(2, EN_SETFOCUS)}));
}

} // namespace

/*
 * Tests the dialog keys of an edit field, both on CHotKeyEvent directly and through simulated key
 * presses on a real dialog. The fixture puts its own window procedure in front of the dialog's to
 * play the display's part: it answers help requests, rebuilds the mnemonic table and counts close
 * commands. Tests open a name field and a width field, press a key, and compare focus, message
 * boxes, help calls and the string options that carry the key state.
 */
#include "ui/controls/keys/CHotKeyEvent.h"

#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "platform/dialogs/user_input.h"
#include "platform/htmlhelp.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::Captions;
using plvtest::kFieldsLayout;

// The user-name field with a help topic of its own.
const std::string kKeysLayout = kFieldsLayout + R"(
*Dialog: DLG_Keys
{
    *EditBox: EDT_Name
    {
        *Resource: RESDLL.Layouts.105
        *Feature: UserName
        *HelpTopic: name.htm
    }
}
)";

// The virtual key of a letter equals its upper-case character code, so these serve both as message
// parameters and as simulated keys.
constexpr UINT kKeyD = 'D';
constexpr UINT kKeyH = 'H';
constexpr UINT kKeyW = 'W';

// What the display adds to the fields dialog for the keys: WM_HELP reaches the control of the
// window that asks, the hot key rebuilds "HotKeyTable" from the controls' letters, and the
// system's close (Alt+F4) is counted instead of closing the dialog.
class CHotKeyTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        // Self is set before the procedure is installed, because DisplayProc uses it for the
        // messages it handles and for the ones it passes on.
        Self() = this;
        m_previous = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&DisplayProc)));
        model.Rules(kKeysLayout);
    }
    void TearDown() override
    {
        // The old procedure goes back before Self is cleared; a message arriving in between would
        // otherwise reach DisplayProc with a null object.
        SetWindowLongPtrW(dialog, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
        Self() = nullptr;
        plvtest::CFieldsDialogTest::TearDown();
    }
    // A window procedure is a plain callback without an object, so the running fixture is kept in
    // a static. It returns a reference so that SetUp and TearDown can assign it, and it holds one
    // fixture at a time.
    static CHotKeyTest*& Self()
    {
        static CHotKeyTest* self = nullptr;
        return self;
    }
    static LRESULT DisplayProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        CHotKeyTest* self = Self();
        if (message == WM_HELP) {
            const auto* help = reinterpret_cast<const HELPINFO*>(lParam);
            for (CCtrlBase* control : plvtest::Routed()) {
                // The request carries the window that asked for help; controls that do not own
                // that window are skipped.
                if (!control->IsControlWindow(static_cast<HWND>(help->hItemHandle))) continue;
                CMsgInfo record(message, wParam, lParam, window);
                control->HandleHelpKey(record);
            }
            return TRUE;
        }
        if (message == kMsgHotKey) {
            // The table is built anew for each request by joining the letters of the routed
            // controls. With the two fields open it becomes "W", from the width field's label.
            std::string letters;
            for (CCtrlBase* control : plvtest::Routed()) letters += control->GetHotKeyLetters();
            self->t.options["HotKeyTable"] = letters;
            ++self->hotKeys;
            return 0;
        }
        // The system uses the low four bits of the command internally, so they are masked off
        // before the comparison.
        if (message == WM_SYSCOMMAND && (wParam & 0xFFF0) == SC_CLOSE) {
            ++self->closes;
            return 0;
        }
        return CallWindowProcW(self->m_previous, window, message, wParam, lParam);
    }

    // The name field (single-byte text up to 8 characters) and the width field after it, whose
    // label has the mnemonic W; the focus in the name field with `text`.
    void OpenFields(const std::u16string& text)
    {
        // The name field is opened first, as the first test takes made.front() for it. Its window
        // is item 105, that of the width field 102.
        Open<CEditBoxSBCS>("EDT_Name");
        Open<CEditBox_Value>("EDT_Width");
        SetFocus(Item(105));
        SetDlgItemTextW(dialog, 105, text.c_str());
    }

    int hotKeys = 0;
    int closes = 0;

private:
    WNDPROC m_previous = nullptr;
};

TEST_F(CHotKeyTest, OnlyTheDialogsKeysAreTakenFromTheField)
{
    OpenFields(u"abc");
    CCtrlBase* field = made.front().get();
    t.options["HotKeyTable"] = "";
    struct CCase
    {
        const char* name;
        UINT message;
        WPARAM key;
        bool handled;
    };
    const CCase cases[] = {
        {"F1", WM_KEYDOWN, VK_F1, true},
        {"another function key", WM_KEYDOWN, VK_F4, false},
        {"a letter without Alt", WM_KEYDOWN, 'A', false},
        {"Alt+F4", WM_SYSKEYDOWN, VK_F4, false},
        {"Alt with a key that is no digit or letter", WM_SYSKEYDOWN, VK_RETURN, false},
        {"Alt+D", WM_SYSKEYDOWN, kKeyD, true},
        {"Alt+H", WM_SYSKEYDOWN, kKeyH, true},
        {"Alt+5, no control's letter", WM_SYSKEYDOWN, '5', true},
        {"Alt+D released", WM_SYSKEYUP, kKeyD, true},
        {"another key released with Alt", WM_SYSKEYUP, 'X', false},
        {"F1 released", WM_KEYUP, VK_F1, false},
        {"a character", WM_CHAR, 'a', false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CMsgInfo record(c.message, c.key, 0, dialog);
        // Each case gets its own event, called directly without the field's window. Alt+5 counts
        // as handled although the rebuilt table holds only W, because digits and letters pressed
        // with Alt are consumed whether or not they match.
        EXPECT_EQ(CHotKeyEvent(record, &model.data, field, Item(105), dialog).OnKey() != 0, c.handled);
    }
    // The delete action's variant also checks the field on Alt+D and keeps the focus after a
    // refusal, without the Cancel press's flag.
    SetDlgItemTextW(dialog, 105, u"\u00e9");
    t.options["IsDefultCancelBtnDown"] = "False";
    // Box records accumulate, so the count before the key is kept and Captions looks at the later
    // ones.
    const size_t boxes = PlvMessageBoxRecords().size();
    CMsgInfo altD(WM_SYSKEYDOWN, kKeyD, 0, dialog);
    EXPECT_NE(CHotKeyEvent_DeleteAction(altD, &model.data, field, Item(105), dialog).OnKey(), 0);
    EXPECT_EQ(Captions(boxes).size(), 1u);
    EXPECT_EQ(GetFocus(), Item(105));
    EXPECT_EQ(t.options["IsDefultCancelBtnDown"], "False");
    SetDlgItemTextW(dialog, 105, u"abc");
    EXPECT_NE(CHotKeyEvent_DeleteAction(altD, &model.data, field, Item(105), dialog).OnKey(), 0);
    EXPECT_EQ(t.options["IsDefultCancelBtnDown"], "True") << "a valid field: the base's Alt+D";
    // Through the field, Alt+F4 still closes the dialog as the system does.
    PlvUserKey(VK_F4, kPlvAlt);
    EXPECT_EQ(closes, 1);
}

TEST_F(CHotKeyTest, F1ShowsTheHelpOfAValidFieldOnly)
{
    struct CCase
    {
        const char* name;
        const char16_t* text;
        size_t helpCalls;
        size_t messages;
    };
    const CCase cases[] = {
        {"a valid name", u"abc", 1, 0},
        {"a refused name", u"\u00e9t\u00e9", 0, 1},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CloseControls();
        OpenFields(c.text);
        // Help calls accumulate over the passes too. The refused case must compare counts, since
        // the call of the valid case is still in the list.
        const size_t help = PlvHtmlHelpCalls().size();
        const size_t boxes = PlvMessageBoxRecords().size();
        PlvUserKey(VK_F1);
        const std::vector<PlvHtmlHelpCall> calls = PlvHtmlHelpCalls();
        // A valid field gets HandleHelpKey twice, from OnKey for the key and from DisplayProc for
        // WM_HELP, yet the topic must open once. A refused one gets it from WM_HELP alone and
        // opens nothing.
        ASSERT_EQ(calls.size() - help, c.helpCalls);
        if (c.helpCalls) {
            EXPECT_EQ(calls.back().topic, u"name.htm");
        }
        EXPECT_EQ(Captions(boxes).size(), c.messages);
        EXPECT_EQ(t.options["IsHelpHotKeyDown"], "False") << "the help request that follows the key clears it";
        EXPECT_EQ(GetFocus(), Item(105));
    }
}

TEST_F(CHotKeyTest, AltDHeldLetsTheFocusGoToCancelWithoutAMessage)
{
    OpenFields(u"\u00e9");
    const size_t boxes = PlvMessageBoxRecords().size();
    PlvUserKeyDown(VK_MENU);
    PlvUserKeyDown(kKeyD);
    EXPECT_EQ(t.options["IsDefultCancelBtnDown"], "True");
    SetFocus(Item(IDCANCEL));
    EXPECT_TRUE(Captions(boxes).empty()) << "the press of Cancel puts the check off";
    // The focus returns to the name field before the release, because the key-up message goes to
    // the focused window and it is the field that resets the flag.
    SetFocus(Item(105));
    // D goes up while Alt is still down, so the release arrives as WM_SYSKEYUP, the message on
    // which the flag is cleared.
    PlvUserKeyUp(kKeyD);
    PlvUserKeyUp(VK_MENU);
    EXPECT_EQ(t.options["IsDefultCancelBtnDown"], "False");
    // Without the key the same move is the user's, and the refused name is reported.
    SetFocus(Item(IDCANCEL));
    EXPECT_EQ(Captions(boxes), std::vector<std::u16string>{u"Single-Byte Text"});
}

TEST_F(CHotKeyTest, AltHTellsTheHelpButtonOfARefusedValue)
{
    for (const bool valid : {true, false}) {
        SCOPED_TRACE(valid ? "valid" : "refused");
        CloseControls();
        OpenFields(valid ? u"abc" : u"\u00e9");
        // Alt+H writes the flag only after a refusal, so it needs a known value first: "False"
        // must remain for the valid text, and "True" can then come only from this press.
        t.options["IsHelpHotKeyDown"] = "False";
        const size_t boxes = PlvMessageBoxRecords().size();
        PlvUserKey(kKeyH, kPlvAlt);
        EXPECT_EQ(t.options["IsHelpHotKeyDown"], valid ? "False" : "True");
        EXPECT_EQ(Captions(boxes).size(), valid ? 0u : 1u);
    }
}

TEST_F(CHotKeyTest, AnAltLetterMovesOnlyAfterTheFieldValidated)
{
    struct CCase
    {
        const char* name;
        const char16_t* text;
        UINT key;
        int focus;
        size_t messages;
        // What the "UserName" option holds after the key: validating a good name also stores it, a
        // refused or unchecked one leaves the option empty.
        const char* stored;
    };
    const CCase cases[] = {
        {"a valid name goes to the width field", u"abc", kKeyW, 102, 0, "abc"},
        {"a refused name keeps the focus", u"\u00e9", kKeyW, 105, 1, ""},
        {"a letter no control uses checks nothing", u"\u00e9", 'Q', 105, 0, ""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CloseControls();
        // Emptied before each pass, because the first case stores "abc" and the later ones expect
        // nothing stored.
        t.options["UserName"] = "";
        OpenFields(c.text);
        hotKeys = 0;
        const size_t boxes = PlvMessageBoxRecords().size();
        PlvUserKey(c.key, kPlvAlt);
        // Alt+Q asks for the table as well. Only the comparison with "W" then shows that Q belongs
        // to no control, which is why the refused text brings no message in that case.
        EXPECT_EQ(hotKeys, 1) << "the display rebuilt its table first";
        EXPECT_EQ(t.options["HotKeyTable"], "W");
        EXPECT_EQ(GetFocus(), Item(c.focus));
        EXPECT_EQ(Captions(boxes).size(), c.messages);
        EXPECT_EQ(t.options["UserName"], c.stored);
    }
}

} // namespace
} // namespace Zqpf

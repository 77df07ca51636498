/*
 * Drives the edit fields in a dialog as a user would and checks the stored option, the shown text,
 * the message boxes and the focus. A test loads rules, sets options, opens a field class on a
 * control and then types, steps or clicks. Where rows change options, the controls are closed and
 * opened again so that the field starts from them; the whole-number and spin box tables keep one
 * field open, so their rows depend on what earlier rows stored. Message boxes are counted
 * beforehand, so only later ones are examined.
 */
#include "ui/controls/edits/CEditBox.h"
#include "ui/controls/edits/CEditBox_Summary.h"
#include "ui/controls/edits/CEditBox_Value.h"
#include "ui/controls/edits/decimal_text.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::RuleSet;
using plvtest::kFieldsLayout;
using plvtest::kFieldMax;
using plvtest::kFieldMin;
using plvtest::Captions;

class CEditsTest : public plvtest::CFieldsDialogTest
{
};

// The rows run in order on one field: the first stores 7, and each refused row expects that 7
// again. With a range of 1 to 500, the texts 0 and 501 miss it by one at either end, and the last
// row shows that the maximum itself is accepted.
TEST_F(CEditsTest, AWholeNumberIsCheckedWhenTheFocusLeaves)
{
    model.Rules(kFieldsLayout);
    Open<CEditBox_Value>("EDT_Copies");
    EXPECT_EQ(TextOf(101), u"1");
    struct CCase
    {
        const char* name;
        const char16_t* typed;
        const char* stored; // null: refused
        const char16_t* shown;
    };
    const CCase cases[] = {
        {"leading zeros", u"007", "7", u"7"},
        {"minus zero", u"-0", nullptr, u"7"},
        {"a sign alone", u"-", nullptr, u"7"},
        {"a letter", u"12a", nullptr, u"7"},
        {"above the range", u"501", nullptr, u"7"},
        {"below the range", u"0", nullptr, u"7"},
        {"empty", u"", nullptr, u"7"},
        {"the maximum", u"500", "500", u"500"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.writes.clear();
        notices = 0;
        const size_t boxes = PlvMessageBoxRecords().size();
        const std::string before = t.options["Copies"];
        // Whatever the edit keeps of a long text (the limit is the longer end's length).
        Retype(101, c.typed);
        EXPECT_EQ(TextOf(101), c.shown);
        if (c.stored) {
            EXPECT_EQ(t.options["Copies"], c.stored);
            EXPECT_EQ(notices, 1);
            EXPECT_TRUE(Captions(boxes).empty());
            EXPECT_EQ(GetFocus(), Item(102)) << "the focus moved on";
        } else {
            EXPECT_EQ(t.options["Copies"], before);
            EXPECT_TRUE(t.writes.empty());
            EXPECT_EQ(Captions(boxes), std::vector<std::u16string>{u"Value Out of Range"});
            EXPECT_EQ(PlvMessageBoxRecords().back().text, u"Enter a value from 1 to 500 for Copies.");
            EXPECT_EQ(GetFocus(), Item(101)) << "the focus came back";
        }
    }
}

// Validate is called directly here and the focus does not move. ReadWholeNumber gives 0 for an
// empty text, so the text has to be refused before its number is used.
TEST_F(CEditsTest, AMarkedFieldRefusesAnEmptyText)
{
    model.Rules(kFieldsLayout + RuleSet("Mark", {"LIST(Copies,CHECKED,NONE,)"}));
    const auto* copies = Open<CEditBox_Value>("EDT_Copies");
    ASSERT_EQ(const_cast<CEditBox_Value*>(copies)->GetAttachedObject()->GetDisplayState(), kDisplayChecked);
    auto* field = made.back().get();
    SetDlgItemTextW(dialog, 101, u"");
    const size_t boxes = PlvMessageBoxRecords().size();
    EXPECT_FALSE(field->Validate());
    EXPECT_EQ(Captions(boxes), std::vector<std::u16string>{u"Value Out of Range"});
    EXPECT_EQ(t.options["Copies"], "1") << "never stored as 0";
    EXPECT_EQ(TextOf(101), u"1");
    SetDlgItemTextW(dialog, 101, u"12");
    EXPECT_TRUE(field->Validate());
    EXPECT_EQ(t.options["Copies"], "12");
}

// 254 tenths of a millimetre are 100 hundredths of an inch, shown with one digit more than asked
// for: 1,00. In points that digit falls away: 72. Millimetres without decimals add half a shown
// digit, 259, and cut it to 25. Typed texts go the other way: 2,00 inches are stored as 508, 36
// points as 127.
TEST_F(CEditsTest, ADecimalFieldShowsAndReadsItsUnit)
{
    struct CCase
    {
        const char* name;
        const char* units;
        WORD digits;
        INT32 scale;
        // When false, the number is shown at its scale whatever "Units" says: 254 at scale 100 is
        // 2,54.
        bool convert;
        const char16_t* shown; // of the stored 254
        const char16_t* label;
        const char16_t* typed;
        INT32 stored; // of the typed text
    };
    const CCase cases[] = {
        {"millimetres", "Millimeter", 1, 10, true, u"25,4", u"&Width (0,0 to 432,0 mm) 100%", u"12,5", 125},
        {"inches", "Inches", 1, 10, true, u"1,00", u"&Width (0,00 to 17,01 in) 100%", u"2,00", 508},
        {"points", "Point", 1, 10, true, u"72", u"&Width (0 to 1225 pt) 100%", u"36", 127},
        {"points without decimals", "Point", 0, 10, true, u"72", u"&Width (0 to 1225 pt) 100%", u"72", 254},
        {"millimetres without decimals round", "Millimeter", 0, 10, true, u"25", u"&Width (0 to 432 mm) 100%", u"3", 30},
        {"hundredths of no unit", "Inches", 2, 100, false, u"2,54", u"&Width (0,00 to 43,20 in) 100%", u"1,5", 150},
    };
    model.Rules(kFieldsLayout);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The unit is set before the field is opened, and Width goes back to 254 because the row
        // before stored its typed value.
        t.options["Units"] = c.units;
        t.options["Width"] = "254";
        CloseControls();
        Open<CEditBox_Decimal>("EDT_Width", c.digits, c.scale, c.convert);
        EXPECT_EQ(TextOf(102), c.shown);
        // The range is converted with the value: the maximum 4320 is 17,01 inches or 1225 points.
        // The "%" at the label's end is no place to fill and has to stay.
        EXPECT_EQ(TextOf(111), c.label);
        Retype(102, c.typed);
        EXPECT_EQ(t.options["Width"], std::to_string(c.stored));
    }
}

// The texts fail for different reasons. ParseDecimalString alone would read "1.5" as 10, so the
// field must refuse the foreign character itself. "1,55" has a digit too many, ",5" lacks its
// whole part, "1,2,3" has two separators, "-" and the empty text have no digits, and the long
// number is above the maximum.
TEST_F(CEditsTest, ADecimalFieldRefusesWhatItCannotRead)
{
    model.Rules(kFieldsLayout);
    Open<CEditBox_Decimal>("EDT_Width", 1, 10, true);
    for (const char16_t* typed : {u"1.5", u"1,55", u",5", u"-", u"1,2,3", u"99999999,9", u""}) {
        SCOPED_TRACE(WStringToUtf8(typed));
        t.writes.clear();
        const size_t boxes = PlvMessageBoxRecords().size();
        Retype(102, typed);
        EXPECT_TRUE(t.writes.empty());
        EXPECT_EQ(TextOf(102), u"25,4");
        EXPECT_EQ(Captions(boxes), std::vector<std::u16string>{u"Value Out of Range"});
        // The label's text from the range on is left out of the message, hence the blank before
        // the full stop.
        EXPECT_EQ(PlvMessageBoxRecords().back().text, u"Enter a value from 0,0 to 432,0 for Width .");
    }
}

TEST_F(CEditsTest, TheExtremesOfADecimalFieldStayInRange)
{
    t.featureAttributes[{"Width", "*MinValue:"}] = {std::to_string(kFieldMin)};
    t.featureAttributes[{"Width", "*MaxValue:"}] = {std::to_string(kFieldMax)};
    t.options["Width"] = std::to_string(kFieldMin);
    t.options["Units"] = "Inches";
    model.Rules(kFieldsLayout);
    // A whole number too long for 32 bits is out of range, not wrapped into it.
    Open<CEditBox_Value>("EDT_Width");
    const size_t boxes = PlvMessageBoxRecords().size();
    // Cut to 32 bits the number would be 1215752191, a positive value that could pass as in range.
    Retype(102, u"99999999999");
    EXPECT_EQ(t.options["Width"], std::to_string(kFieldMin));
    EXPECT_EQ(Captions(boxes), std::vector<std::u16string>{u"Value Out of Range"});
    CloseControls();
    Open<CEditBox_Decimal>("EDT_Width", 1, 10, true);
    // Inches show hundredths even for a field of one digit: -845466003 hundredths become
    // -8454660,03.
    EXPECT_EQ(TextOf(102), u"-8454660,03");
    // Points of a field without decimals: whole points, not a division by zero.
    t.options["Units"] = "Point";
    t.options["Width"] = std::to_string(kFieldMax);
    CloseControls();
    Open<CEditBox_Decimal>("EDT_Width", 0, 10, true);
    EXPECT_EQ(TextOf(102), u"608735522");
    // The largest shown value back in tenths of a millimetre does not fit 32 bits: held to the range.
    Retype(102, u"608735522");
    EXPECT_EQ(t.options["Width"], std::to_string(kFieldMax));
}

// The rows lean on their order: "41" steps to 42, which is stored, then "4x" is refused and the
// step starts from that 42, giving 41. At 9999 and at 1 the range holds the step.
TEST_F(CEditsTest, SpinBoxesStepWithinTheirRange)
{
    model.Rules(kFieldsLayout);
    Open<CSpinEditBox>("SPN_Count");
    EXPECT_EQ(SendMessageW(Item(203), UDM_GETRANGE32, 0, 0), 0) << "UDM_GETRANGE32 answers through pointers";
    INT32 low = 0, high = 0;
    SendMessageW(Item(203), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low), reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, 1);
    EXPECT_EQ(high, 9999);

    // Thousands separators leave the text as it is typed.
    Retype(103, u"1,000");
    EXPECT_EQ(t.options["Count"], "1000");
    EXPECT_EQ(TextOf(103), u"1000");

    struct CCase
    {
        const char* name;
        const char16_t* typed;
        bool up;
        const char* stored;
    };
    const CCase cases[] = {
        {"from the typed value", u"41", true, "42"},
        {"a refused text steps from the stored value", u"4x", false, "41"},
        {"at the top", u"9999", true, "9999"},
        {"at the bottom", u"1", false, "1"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A step counts only while the focus is on the field or its arrows. The text is then set
        // without leaving the field, so it is not yet stored when the step reads it.
        SetFocus(Item(103));
        SetDlgItemTextW(dialog, 103, c.typed);
        PlvUserStepUpDown(Item(203), c.up);
        EXPECT_EQ(t.options["Count"], c.stored);
        EXPECT_EQ(TextOf(103), Utf8ToWString(c.stored));
    }
    // Without the focus a step is not the field's.
    SetFocus(Item(107));
    // Cleared after the focus has moved, since leaving the field may itself write.
    t.writes.clear();
    PlvUserStepUpDown(Item(203), false);
    EXPECT_TRUE(t.writes.empty());
}

// One click changes the last shown digit, not the stored tenth of a millimetre. From 50, inches
// show 20 hundredths and step to 21, points show 14 and step to 15; both go back as 53. Points
// have no digit after the separator, so asking for 1 or 0 digits makes no difference.
TEST_F(CEditsTest, DecimalSpinBoxesStepOneShownDigit)
{
    struct CCase
    {
        const char* name;
        const char* units;
        WORD digits;
        const char16_t* shown;
        // LengthToStored returns INT64, and a braced initializer does not allow that to be
        // narrowed.
        INT64 stored;
    };
    const CCase cases[] = {
        {"tenths of a millimetre", "Millimeter", 1, u"5,1", 51},
        {"hundredths of an inch", "Inches", 1, u"0,21", LengthToStored(21, kUnitInch)},
        {"whole points", "Point", 1, u"15", LengthToStored(15, kUnitPoint)},
        {"whole points without decimals", "Point", 0, u"15", LengthToStored(15, kUnitPoint)},
    };
    model.Rules(kFieldsLayout);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["Units"] = c.units;
        t.options["Margin"] = "50";
        CloseControls();
        Open<CSpinEditBox_Decimal>("SPN_Margin", c.digits, 10, true);
        SetFocus(Item(104));
        PlvUserStepUpDown(Item(204), true);
        EXPECT_EQ(TextOf(104), c.shown);
        EXPECT_EQ(t.options["Margin"], std::to_string(c.stored));
    }
    // At the top the step holds.
    t.options["Units"] = "Millimeter";
    t.options["Margin"] = "500";
    CloseControls();
    Open<CSpinEditBox_Decimal>("SPN_Margin", 1, 10, true);
    SetFocus(Item(104));
    PlvUserStepUpDown(Item(204), true);
    EXPECT_EQ(TextOf(104), u"50,0");
    EXPECT_EQ(t.options["Margin"], "500");
}

// The table serves two fields: single-byte rows use UserName in control 105, multi-byte rows
// Comment in control 106. Comment's limit is 5: two double-byte characters take four bytes and
// fit, six letters do not. With UTF-8 job texts the same excess is reported under another caption.
TEST_F(CEditsTest, TextFieldsRefuseCharactersTheDeviceLacks)
{
    struct CCase
    {
        const char* name;
        bool multiByte;
        const char* deviceType;
        const char* utf8;
        const char16_t* typed;
        const char16_t* caption; // null: accepted
    };
    const CCase cases[] = {
        {"single-byte text", false, "LP", "Off", u"abc", nullptr},
        {"a double-byte character in a single-byte field", false, "LP", "Off", u"a日", u"Single-Byte Text"},
        {"a double-byte character in a multi-byte field", true, "LP", "Off", u"日本", nullptr},
        {"a character without code in the device's page", true, "LP", "Off", u"é", u"Text Length"},
        {"too long for a multi-byte field", true, "LP", "Off", u"abcdef", u"Text Length"},
        {"too long with UTF-8 job texts", true, "LP", "On", u"abcdef", u"Characters"},
    };
    model.Rules(kFieldsLayout);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["pfsst_DeviceType"] = c.deviceType;
        t.options["pfsst_PJLUTF8"] = c.utf8;
        t.options["UserName"] = "old";
        t.options["Comment"] = "old";
        CloseControls();
        const int id = c.multiByte ? 106 : 105;
        if (c.multiByte)
            Open<CEditBoxMBCS>("EDT_Comment");
        else
            Open<CEditBoxSBCS>("EDT_User");
        const std::string feature = c.multiByte ? "Comment" : "UserName";
        // The limit of the window is taken off so that the check sees the whole text.
        SendMessageW(Item(id), EM_LIMITTEXT, 0, 0);
        const size_t boxes = PlvMessageBoxRecords().size();
        Retype(id, c.typed);
        if (!c.caption) {
            EXPECT_EQ(Utf8ToWString(t.options[feature]), c.typed);
            EXPECT_TRUE(Captions(boxes).empty());
        } else {
            EXPECT_EQ(t.options[feature], "old");
            EXPECT_EQ(TextOf(id), u"old") << "the committed text again";
            EXPECT_EQ(Captions(boxes), std::vector<std::u16string>{c.caption});
            EXPECT_EQ(GetFocus(), Item(id));
        }
    }
}

// Seven letters exceed the limit of 5 in each row; only the caption differs. Without UTF-8 job
// texts the device type chooses it; with them even "MF" gets "Characters".
TEST_F(CEditsTest, AUserIdentifierChoosesItsMessageByDevice)
{
    model.Rules(kFieldsLayout);
    struct CCase
    {
        const char* deviceType;
        const char* utf8;
        const char16_t* caption;
    };
    const CCase cases[] = {{"MF", "Off", u"Text Length"}, {"LP", "Off", u"User Identifier"}, {"MF", "On", u"Characters"}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.deviceType + std::string(c.utf8));
        t.options["pfsst_DeviceType"] = c.deviceType;
        t.options["pfsst_PJLUTF8"] = c.utf8;
        CloseControls();
        Open<CEditBoxMBCS_UserID>("EDT_Comment");
        SendMessageW(Item(106), EM_LIMITTEXT, 0, 0);
        const size_t boxes = PlvMessageBoxRecords().size();
        Retype(106, u"toolong");
        EXPECT_EQ(Captions(boxes), std::vector<std::u16string>{c.caption});
    }
    // Each row added one box, so the last but one belongs to the second row, the "LP" device.
    EXPECT_EQ(PlvMessageBoxRecords()[PlvMessageBoxRecords().size() - 2].text, u"Comment takes 0 to 5 characters.");
}

// The limit of 5 counts bytes of the device's page or, with UTF-8 job texts, UTF-16 units. "abcd日"
// is 4 + 2 = 6 bytes, and a cut at 5 would halve the last character, so it goes whole. In the last
// row the fifth unit is only the first half of a surrogate pair, so both halves go.
TEST_F(CEditsTest, AMultiByteFieldCutsWholeCharacters)
{
    model.Rules(kFieldsLayout);
    struct CCase
    {
        const char* name;
        const char* utf8;
        const char16_t* text;
        const char16_t* cut;
    };
    const CCase cases[] = {
        {"bytes of the page: the crossing character goes whole", "Off", u"abcd日", u"abcd"},
        {"bytes of the page: fits", "Off", u"a日b", u"a日b"},
        {"characters of UTF-8 job texts", "On", u"abcd日本", u"abcd日"},
        {"never half a surrogate pair", "On", u"abcd\U0001F600", u"abcd"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["pfsst_PJLUTF8"] = c.utf8;
        CloseControls();
        auto* field = Open<CEditBoxMBCS>("EDT_Comment");
        std::u16string text = c.text;
        const bool cut = field->TruncateToLimit(text);
        EXPECT_EQ(cut, text != c.text);
        EXPECT_EQ(text, c.cut);
    }
}

// An unacceptable text is taken back by the edit control's own undo, so the typing has to leave
// something to undo.
TEST_F(CEditsTest, APlainTextFieldUndoesAnUnacceptableText)
{
    model.Rules(kFieldsLayout);
    t.options["Other"] = "kept";
    Open<CEditBox>("EDT_Other");
    EXPECT_EQ(TextOf(107), u"kept");
    Retype(107, u"fresh");
    EXPECT_EQ(t.options["Other"], "fresh");
    EXPECT_EQ(notices, 1);
    // Longer than its 20 characters (the window's limit taken off): the edit's undo brings back
    // what was there before the typing.
    SendMessageW(Item(107), EM_LIMITTEXT, 0, 0);
    SetFocus(Item(107));
    SendMessageW(Item(107), EM_SETSEL, 0, -1);
    // TRUE makes the replacement undoable. Setting the window text instead would clear the undo
    // buffer, and nothing could bring "fresh" back.
    SendMessageW(Item(107), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u"a text far beyond twenty"));
    PlvUserTab();
    EXPECT_EQ(t.options["Other"], "fresh");
    EXPECT_EQ(TextOf(107), u"fresh");
}

// A summary box whose select button's menu is "MN_Test".
class CTestSummary : public CEditBox_Summary
{
public:
    using CEditBox_Summary::CEditBox_Summary;
    // Has to match the name in kSummaryMenu, or the box would have no menu to open.
    std::string GetMenuName() override { return "MN_Test"; }
};

// The menu the summary box stands for: the staple choices.
const std::string kSummaryMenu = R"(
*Menu: MN_Test
{
    *MenuItem: MI_Staple
    {
        *Feature: Staple
    }
}
)";

// The box acts as a button: a click passes the focus on and opens the menu named by GetMenuName.
// The hook records each menu shown, so its position and items can be checked afterwards.
TEST_F(CEditsTest, ASummaryBoxPassesItsFocusOnAndOpensTheMenuItStandsFor)
{
    model.Rules(kFieldsLayout + kSummaryMenu);
    std::vector<PlvMenuShowing> shown;
    PlvSetMenuHook([&](const PlvMenuShowing& showing) -> UINT {
        shown.push_back(showing);
        return 0;
    });
    Open<CTestSummary>("EDT_Other");
    PlvUserClick(Item(107));
    EXPECT_NE(GetFocus(), Item(107)) << "the focus went on to the next control";
    ASSERT_EQ(shown.size(), 1u);
    RECT box{};
    GetWindowRect(Item(107), &box);
    EXPECT_EQ(shown[0].position.x, box.left) << "below the box, as below the button it stands for";
    EXPECT_EQ(shown[0].position.y, box.bottom);
    EXPECT_EQ(shown[0].items.size(), 4u) << "the staple options";
    EXPECT_GE(notices, 1) << "the menu's choice is announced";
    // Its right button is no context menu of its own.
    EXPECT_EQ(SendMessageW(Item(107), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Item(107)), 0), 0);
    // A plain summary box names no menu: the focus passes, nothing opens.
    CloseControls();
    Open<CEditBox_Summary>("EDT_Other");
    PlvUserClick(Item(107));
    EXPECT_EQ(shown.size(), 1u);
    // The hook refers to the local vector, so it has to be removed before the vector is destroyed.
    PlvSetMenuHook(nullptr);
}

} // namespace
} // namespace Zqpf

// The paper controls, page lists and cover options of the covers, inserts and exceptions dialogs
// on the fields dialog of the test resources, over a table-made model with the special-page
// features: what the user types and picks, checked through the settings and the message boxes.

#include "ui/specialpages/sp_dialog_controls.h"
#include "ui/specialpages/sp_page_list.h"
#include "ui/specialpages/sp_paper_infos.h"

#include "ui/controls/commands/CUICmd_Default.h"
#include "ui/controls/edits/CEditBox_Summary.h"
#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/splist/page_list.h"
#include "ui/controls/testhelpers/fields_dialog.h"
#include "ui/controls/testhelpers/menu_showing.h"
#include "ui/controls/testhelpers/sp_records.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"

#include "platform/menu.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// The inserts dialog's controls on the fields dialog: the page list on 105, the paper summary
// on 106, the reference summary on 107, the insert options on combo 130, the select-paper
// button on 121 and OK on IDOK.
const std::string kInsertsLayout = R"(
*Dialog: DLG_D036_AddInserts
{
    *EditBox: EDT_D036_InsertPages
    {
        *Resource: RESDLL.Layouts.105
        *Feature: InsertPages
    }
    *EditBox: EDT_D036_InsertPaperSummary
    {
        *Resource: RESDLL.Layouts.106
        *Feature: SPPaperSize
    }
    *EditBox: EDT_D036_JobSettingReferenceSummary
    {
        *Resource: RESDLL.Layouts.107
        *Feature: PaperSize
    }
    *ComboBox: CMB_D036_InsertOptions
    {
        *Resource: RESDLL.Layouts.130
        *Feature: InsertOptions
    }
    *PushButton: BTN_D036_InsertSelectPaper
    {
        *Resource: RESDLL.Layouts.121
        *Feature: OpenThing
    }
    *PushButton: BTN_D036_OK
    {
        *Resource: RESDLL.Layouts.1
        *Feature: OK
    }
}
*Menu: MN_InsertSelectPaper
{
    *MenuItem: MI_SPNoChange
    {
        *Feature: SPPaperNoChangeItem
    }
    *MenuItem: MI_SPTray8Inserter
    {
        *Feature: SPTray8Inserter
    }
    *MenuItem: MI_InsertPaperSize
    {
        *Feature: SPPaperSize
    }
    *MenuItem: MI_InsertPaperColor
    {
        *Feature: SPPaperColor
    }
}
*Menu: MN_CoverSelectPaper
{
    *MenuItem: MI_CoverPaperSize
    {
        *Feature: SPPaperSize
    }
}
)";

// Sets up one model that serves the inserts, exceptions and covers controls, on top of the fields
// dialog. The tests change options in the table and then refresh the control concerned. The
// sheet's special-pages list and its mode are shared beyond one test, which is why TearDown puts
// both back.
class CSPControlsTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        RegisterSpecialPageDialogControls();
        plvtest::AddSpecialPageFeatures(t);
        // Cutting the last three characters turns "SPPaperSize2nd" into "SPPaperSize", so a back
        // cover feature gets the same option list as its front cover partner.
        for (const char* feature : {"SPPaperSize2nd", "SPPaperColor2nd", "SPPaperType2nd"})
            t.Feature(feature, t.optionLists[std::string(feature).substr(0, std::string(feature).size() - 3)]);
        for (const char* flag : {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange",
                                 "SPTray8Inserter2nd", "OpenSPAdvancedPaperSelection",
                                 "OpenSPAdvancedPaperSelection2nd"})
            t.Feature(flag, {"Off", "On"});
        // The inserts flag lists "True" first and the other two list "False" first: the tests
        // start as if the inserts dialog were the open one.
        t.Feature("IsOpenAddInsertsDialog", {"True", "False"});
        t.Feature("IsOpenAddExceptionsDialog", {"False", "True"});
        t.Feature("IsOpenAddCoversDialog", {"False", "True"});
        t.Feature("SPPaperNoChangeItem", {});
        t.options["SPPaperNoChangeItem"] = "";
        t.featureNames["SPPaperNoChangeItem"] = u"Leave All";
        t.Feature("PaperSize", {"A4", "Letter"});
        t.Feature("OutputPaperSize", {"A3", "A5"});
        t.Feature("PaperColor", {"White"});
        t.Feature("PaperType", {"Plain", "Tab2"});
        t.Feature("FitToNewPage", {"Off", "On"});
        // The summaries show a tab paper as "Tab2(3)"; the two names give the brackets and the
        // NumberInSequence of 3 gives the number.
        t.featureNames["Parentheses_Left"] = u"(";
        t.featureNames["Parentheses_Right"] = u")";
        t.options["NumberInSequence"] = "3";
        // "After" makes the page list necessary, so OK depends on the text in the tests that don't
        // change this option.
        t.options["InsertOptions"] = "After";
        Pages("InsertPages");
        Pages("ExceptionPages");
        model.data.strings = {{54210, u"No Change"}};
        model.data.libraries["String"] = u"S.DLL";
        model.Rules(plvtest::kFieldsLayout + kInsertsLayout);
        GetSheetSPDisplayInfo()->Clear();
    }
    void TearDown() override
    {
        // Mode 0 ends an edit that a test began. Left in edit mode, the shared list could dim
        // controls in the next test. The menu hook goes as well, since it refers to the test's
        // locals.
        const INT none = 0;
        GetSheetSPDisplayInfo()->SetMode(&none);
        GetSheetSPDisplayInfo()->Clear();
        PlvSetMenuHook(nullptr);
        plvtest::CFieldsDialogTest::TearDown();
    }
    // Gives a page feature its limits: pages 1 to 9999, at most 20 characters, and the character
    // ranges that the check applies before the parser. The text starts empty, and tests that need
    // other limits overwrite single attributes before they open the box.
    void Pages(const std::string& feature)
    {
        t.featureAttributes[{feature, "*MinValue:"}] = {"1"};
        t.featureAttributes[{feature, "*MaxValue:"}] = {"9999"};
        t.featureAttributes[{feature, "*MinLength:"}] = {"0"};
        t.featureAttributes[{feature, "*MaxLength:"}] = {"20"};
        t.featureAttributes[{feature, "*MinMaxSb:"}] = {"20,20,2C,2D,30,39"};
        t.options[feature] = "";
        t.featureNames[feature] = Zqpf::Utf8ToWString(feature);
    }
    // The sheet's list edited (mode 4) with `rows` of `bytes` selected.
    void Edit(const plvtest::CSPBytes& bytes, std::initializer_list<size_t> rows)
    {
        // The order matters: the list is loaded from the stored bytes, old selections are dropped,
        // the wanted rows are selected, and the mode is set last. A failed load ends this helper
        // only, not the test that called it, as an ASSERT returns from its own function.
        t.featureData["SpecialPagesSummary"] = bytes.Bytes();
        CSP_ListViewDisplayInfo* list = GetSheetSPDisplayInfo();
        ASSERT_TRUE(list->LoadFromSettings(&model.data));
        list->NoneSelected();
        for (size_t row : rows) list->GetElement(row)->SetState(CSPElement::kSelected);
        const INT edit = CSP_ListViewDisplayInfo::kOpEdit;
        list->SetMode(&edit);
    }
    void Refresh(CCtrlBase* control)
    {
        // The message goes straight to the one control and is not sent through the dialog, so a
        // test must refresh each control whose state it wants to see.
        CMsgInfo message(kMsgSettingsChanged, 0, 0, dialog);
        control->SyncFromFeature(message);
    }
    std::u16string WindowText(int id)
    {
        WCHAR text[1024] = {};
        GetDlgItemTextW(dialog, id, text, 1024);
        return text;
    }
};

// Runs each text through the box's check, which gives a code, and through the parser, which gives
// ranges. The two are separate: "0" parses to {0, 0} though the check refuses it with 3, and "5-3"
// parses as written though it is refused with 4.
TEST_F(CSPControlsTest, ThePageListCheckAndTheParserAsOneTable)
{
    struct Case
    {
        std::string text;
        INT pagesMin;
        std::string pagesMax; // "*MaxValue:", empty for none
        INT code;
        std::vector<PageRange> ranges;
    };
    // An open end is stored as the extreme of the type: "8-" is {8, INT_MAX} and "-3" is {INT_MIN,
    // 3}.
    const INT32 first = INT_MIN;
    const INT32 last = INT_MAX;
    // The separators explain the close pairs. A blank is enough between closed pages, so "1 5"
    // passes, but "-3 5-" gives 5 where "-3, 5-" gives 0 with the same ranges. A lone "-" has no
    // digit and gives 2, while "3, -" has one and gives 5. The ranges keep the typed order and
    // duplicates, as "3,3,1" shows, and a number too large for the type is held at INT_MAX.
    const Case cases[] = {
        {"", 1, "9999", 0, {}},
        {"1,3-5,8-", 1, "9999", 0, {{1, 1}, {3, 5}, {8, last}}},
        {"0", 1, "9999", 3, {{0, 0}}},
        {"10000", 1, "9999", 3, {{10000, 10000}}},
        {"5-3", 1, "9999", 4, {{5, 3}}},
        {"3-3", 1, "9999", 0, {{3, 3}}},
        {"-3 5-", 1, "9999", 5, {{first, 3}, {5, last}}},
        {"-3, 5-", 1, "9999", 0, {{first, 3}, {5, last}}},
        {"-", 1, "9999", 2, {{first, last}}},
        {"3, -", 1, "9999", 5, {{3, 3}, {first, last}}},
        {"1--3", 1, "9999", 5, {{1, last}, {first, 3}}},
        {"1-2-3", 1, "9999", 1, {{1, 2}, {first, 3}}},
        {"1 - 5", 1, "9999", 0, {{1, 5}}},
        {"1 5", 1, "9999", 0, {{1, 1}, {5, 5}}},
        {"3,3,1", 1, "9999", 0, {{3, 3}, {3, 3}, {1, 1}}},
        {"12345678901234567890", 1, "9999", 3, {{last, last}}},
        // Pages are stored in 16 bits: a larger bound, or none, gives 65535.
        {"70000", 1, "99999", 3, {{70000, 70000}}},
        {"65535", 1, "99999", 0, {{65535, 65535}}},
        {"65535", 1, "", 0, {{65535, 65535}}},
        {"65536", 1, "", 3, {{65536, 65536}}},
    };
    for (const Case& c : cases) {
        // The limits are set before the box is opened, and the box is closed after each case, so
        // no case works with the limits of the one before.
        t.featureAttributes[{"InsertPages", "*MinValue:"}] = {std::to_string(c.pagesMin)};
        if (c.pagesMax.empty())
            t.featureAttributes.erase({"InsertPages", "*MaxValue:"});
        else
            t.featureAttributes[{"InsertPages", "*MaxValue:"}] = {c.pagesMax};
        // Raised from the fixture's 20, so that the length plays no part in the case of a 20-digit
        // number.
        t.featureAttributes[{"InsertPages", "*MaxLength:"}] = {"40"};
        auto* box = Open<CEditBox_Pages>("EDT_D036_InsertPages");
        EXPECT_EQ(box->CheckPageList(Zqpf::Utf8ToWString(c.text)), c.code) << c.text;
        // The vector is new for each case, so ranges of an earlier text can't mix in. The parser's
        // own return value is dropped, as the code is already tested through the box.
        std::vector<PageRange> ranges;
        (void)ParsePageList(c.text, ranges);
        EXPECT_EQ(ranges, c.ranges) << c.text;
        CloseControls();
    }
}

// The same text can fail at two stages. With the character ranges, "abc" stops at the character
// test with 1. Without them it reaches the parser, which finds no digit and gives 2; "1a2" has
// digits but a letter among them, so it gives 1 again.
TEST_F(CSPControlsTest, CharactersTheFeatureRefusesOrLetsThrough)
{
    auto* box = Open<CEditBox_Pages>("EDT_D036_InsertPages");
    EXPECT_EQ(box->CheckPageList(u"abc"), 1) << "digits, hyphen, comma and blank only";
    EXPECT_EQ(box->CheckPageList(u"1;2"), 1);
    CloseControls();
    // Without ranges every character passes the character test; the parser refuses the letters.
    t.featureAttributes.erase({"InsertPages", "*MinMaxSb:"});
    box = Open<CEditBox_Pages>("EDT_D036_InsertPages");
    EXPECT_EQ(box->CheckPageList(u"abc"), 2) << "no digit";
    EXPECT_EQ(box->CheckPageList(u"1a2"), 1);
    EXPECT_EQ(box->CheckPageList(u"2x-"), 1);
}

// Follows one box through typing, a refused leave and an accepted leave. The feature is written
// when the box is left with a valid list, not while the text is typed.
TEST_F(CSPControlsTest, TypingAndLeavingThePageList)
{
    auto* box = Open<CEditBox_Pages>("EDT_D036_InsertPages");
    EXPECT_EQ(box->GetAttachedObject()->GetMaxValue(), 9999);
    EXPECT_EQ(box->GetAttachedObject()->GetMinValue(), 1);
    // OK follows the text.
    SetFocus(Item(105));
    PlvUserType(u"2");
    EXPECT_TRUE(IsWindowEnabled(Item(IDOK)));
    // With the last character gone the list is empty, and pages inserted "After" need one, so OK
    // is disabled again.
    PlvUserKey(VK_BACK);
    EXPECT_FALSE(IsWindowEnabled(Item(IDOK)));

    // A refused list: its message once, the feature's text back, the focus kept.
    t.options["InsertPages"] = "4";
    // The feature is set to "4" without a refresh, so the box doesn't show it yet. The "4" seen
    // after the refusal must therefore come from the feature and not from an earlier text of the
    // box.
    const size_t before = PlvMessageBoxRecords().size();
    PlvUserType(u"5-3");
    PlvUserTab();
    // Exactly one message, although the focus goes back to the box after the refusal.
    EXPECT_EQ(plvtest::Captions(before).size(), 1u);
    EXPECT_EQ(WindowText(105), u"4");
    EXPECT_EQ(t.options["InsertPages"], "4");
    EXPECT_EQ(GetFocus(), Item(105));

    // An accepted list is written when the box is left.
    SendMessageW(Item(105), EM_SETSEL, 0, -1);
    // The restored "4" was selected whole, so the typed text replaces it. The feature then
    // receives the text as typed, with its blank, and not a normalised form.
    PlvUserType(u"2, 7-");
    PlvUserTab();
    EXPECT_EQ(t.options["InsertPages"], "2, 7-");
    // Counted from the same starting point as before, so 1 means that the accepted list added no
    // message.
    EXPECT_EQ(plvtest::Captions(before).size(), 1u);
}

// An input that makes the text too long is taken back as a whole and not cut at the limit. The
// three characters "1,2" and the 23 pasted ones make 26, beyond the 20 allowed, so "1,2" remains.
TEST_F(CSPControlsTest, ATextBeyondTheLengthIsUndoneAlsoWhenPastedWhole)
{
    auto* box = Open<CEditBox_Pages>("EDT_D036_InsertPages");
    SetFocus(Item(105));
    PlvUserType(u"1,2");
    // The window takes more than the feature: a paste beyond 20 characters is undone whole.
    SendMessageW(Item(105), EM_LIMITTEXT, 0, 0);
    // Puts the caret behind the third character with nothing selected, so the paste is appended to
    // the text. The TRUE of the replacement makes it one the edit control can undo.
    SendMessageW(Item(105), EM_SETSEL, 3, 3);
    SendMessageW(Item(105), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(u",3,4,5,6,7,8,9,10,11,12"));
    EXPECT_EQ(WindowText(105), u"1,2");
    // The text held by the control's object must match the window, or a later check would judge
    // the text that was undone.
    EXPECT_EQ(box->GetAttachedObject()->GetText(), u"1,2");
}

// Uses the same refused text "-" twice. While the box is enabled, Validate shows a message and
// returns false; with two inserts edited together the box is disabled, and Validate returns true
// without a message.
TEST_F(CSPControlsTest, ValidationChecksAnEnabledBoxOnly)
{
    const size_t before = PlvMessageBoxRecords().size();
    auto* box = Open<CEditBox_Pages>("EDT_D036_InsertPages");
    box->GetAttachedObject()->SetText(u"-");
    EXPECT_FALSE(box->Validate());
    EXPECT_EQ(plvtest::Captions(before).size(), 1u);
    // Two inserts edited together: the box is disabled and not checked.
    Edit(plvtest::CSPBytes().Insert(2).Insert(3), {0, 1});
    // The edit mode alone changes nothing on the control; the refresh is what makes the box take
    // the disabled state.
    Refresh(box);
    EXPECT_FALSE(IsWindowEnabled(Item(105)));
    box->GetAttachedObject()->SetText(u"-");
    EXPECT_TRUE(box->Validate());
    EXPECT_EQ(plvtest::Captions(before).size(), 1u);
}

TEST_F(CSPControlsTest, MessagesOfTheCodes)
{
    auto* box = Open<CEditBox_Pages>("EDT_D036_InsertPages");
    std::vector<std::pair<std::u16string, std::u16string>> shown;
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& record) {
        shown.emplace_back(record.caption, record.text);
        return PlvMessageBoxAnswer{};
    });
    // The loop goes one code beyond each end: 0, the accepted list, and 6, an unknown code, show
    // nothing, which leaves five messages for seven calls.
    for (INT code = 0; code <= 6; ++code) box->ShowPageListError(code);
    // Taken away before the ASSERT, which may leave the test early while the hook still refers to
    // the local vector.
    PlvSetMessageBoxHook(nullptr);
    ASSERT_EQ(shown.size(), 5u) << "codes 1 to 5";
}

// Goes through the states of OK: disabled for "After" without pages, enabled with "3", enabled for
// "Before" without pages, and disabled whatever the list once changes aren't permitted.
TEST_F(CSPControlsTest, BeforeEmptiesTheListAndAfterNeedsOne)
{
    auto* box = Open<CEditBox_Pages>("EDT_D036_InsertPages");
    auto* ok = Open<CButton_AddSPPages>("BTN_D036_OK", std::string());
    Refresh(ok);
    EXPECT_FALSE(IsWindowEnabled(Item(IDOK))) << "after pages, none given";
    t.options["InsertPages"] = "3";
    Refresh(box);
    Refresh(ok);
    EXPECT_TRUE(IsWindowEnabled(Item(IDOK)));
    t.options["InsertOptions"] = "Before";
    // With "Before" the refresh does more than show a state: it empties the box and writes the
    // empty list to the feature, so the "3" is lost.
    Refresh(box);
    EXPECT_EQ(WindowText(105), u"");
    EXPECT_EQ(t.options["InsertPages"], "");
    Refresh(ok);
    EXPECT_TRUE(IsWindowEnabled(Item(IDOK))) << "before the first page no list is needed";
    info.canChange = false;
    Refresh(ok);
    EXPECT_FALSE(IsWindowEnabled(Item(IDOK)));
}

// Only the case of two selected inserts in edit mode dims the controls. One selected insert, two
// covers, or an insert together with an exception leave both the combo and the page list usable.
TEST_F(CSPControlsTest, SeveralPagesEditedTogetherDimTheInsertOptions)
{
    struct Case
    {
        plvtest::CSPBytes bytes;
        std::vector<size_t> rows;
        bool dimmed;
    };
    const Case cases[] = {
        {plvtest::CSPBytes().Insert(2).Insert(3), {0, 1}, true},
        {plvtest::CSPBytes().Insert(2).Insert(3), {0}, false},
        {plvtest::CSPBytes().Cover(1, 3).Cover(2, 3), {0, 1}, false},
        {plvtest::CSPBytes().Insert(2).Exception(4, 4), {0, 1}, false},
    };
    for (const Case& c : cases) {
        t.featureData["SpecialPagesSummary"] = c.bytes.Bytes();
        CSP_ListViewDisplayInfo* list = GetSheetSPDisplayInfo();
        ASSERT_TRUE(list->LoadFromSettings(&model.data));
        // The list is the same object in each case, so selections are cleared before the case's
        // own rows are marked.
        list->NoneSelected();
        for (size_t row : c.rows) list->GetElement(row)->SetState(CSPElement::kSelected);
        const INT edit = CSP_ListViewDisplayInfo::kOpEdit;
        list->SetMode(&edit);
        auto* combo = Open<CComboBox_InsertOptions>("CMB_D036_InsertOptions");
        auto* box = Open<CEditBox_Pages>("EDT_D036_InsertPages");
        Refresh(combo);
        Refresh(box);
        const INT expected = c.dimmed ? kDisplayDisabled : kDisplayNormal;
        EXPECT_EQ(combo->GetAttachedObject()->GetDisplayState(), expected) << c.rows.size();
        EXPECT_EQ(box->GetAttachedObject()->GetDisplayState(), expected) << c.rows.size();
        // The window state is compared as well as the object's display state, since the user meets
        // the window.
        EXPECT_EQ(IsWindowEnabled(Item(130)) != FALSE, !c.dimmed);
        CloseControls();
    }
}

// The option's display name is treated as plain text with at most two places to fill. The first
// "%s" takes the width and the second the length. A third "%s", "%d" and "%%" stay as they are,
// where a printf call would look for arguments that aren't there or change the signs.
TEST_F(CSPControlsTest, TheCustomSizeFillsTheTextPlacesByHand)
{
    struct Case
    {
        std::u16string displayName;
        std::u16string shown;
    };
    const Case cases[] = {
        {u"Custom %s x %s mm", u"Custom 99 x 210 mm"},
        {u"%d%% %s", u"%d%% 99"},
        {u"%s, %s, %s", u"99, 210, %s"},
        {u"Custom", u"Custom"},
    };
    // Shown as 99 and 210: the last digit is dropped and not rounded, as 999 would otherwise give
    // 100.
    t.options["SPCustomPageWidth"] = "999";
    t.options["SPCustomPageLength"] = "2105";
    for (const Case& c : cases) {
        t.optionNames[{"SPPaperSize", "SpecifySize"}] = c.displayName;
        std::vector<std::unique_ptr<CDspInfo>> infos;
        infos.push_back(CreateSPPaperDisplayInfo(&model.data));
        infos.push_back(CreateNoChangeDisplayInfo(&model.data));
        // The loop variable hides the fixture's member of the same name, so inside the loop it
        // means the display info and not the sheet's owner info.
        for (const auto& info : infos) {
            info->SetAndUpdate("SPPaperSize");
            // The custom size is last in both lists, though the no-change list is one entry
            // longer, so the index is taken from the count.
            const INT last = info->GetOptionCount() - 1;
            ASSERT_EQ(info->GetOption(last), "SpecifySize");
            EXPECT_EQ(info->GetOptionDisplayName(last), c.shown);
            EXPECT_EQ(info->GetOptionDisplayName(0), info->GetOption(0) == "NoChange" ? u"No Change" : u"SPPaperSize A4");
        }
    }
}

// Index 0 is a display entry backed by the separate flag, and the real sizes follow it:
// "NoChange", A4, A3 and SpecifySize make 4. A current size of A3 is therefore at index 2, not 1.
TEST_F(CSPControlsTest, TheNoChangeEntryStandsForItsFlag)
{
    auto made = CreateNoChangeDisplayInfo(&model.data);
    auto* info = static_cast<CDspInfo_NoChange*>(made.get());
    info->SetAndUpdate("SPPaperSize");
    info->ReloadValue();
    EXPECT_EQ(info->GetNoChangeFeatureName(), "SPPaperSizeNoChange");
    ASSERT_EQ(info->GetOption(0), "NoChange");
    EXPECT_EQ(info->GetOptionCount(), 4);
    t.options["SPPaperSize"] = "A3";
    info->ReloadValue();
    EXPECT_EQ(info->GetSelectedIndex(), 2);
    CCstMessageCreator messages(model.data, u"", dialog);
    // Choosing entry 0 turns the flag on and leaves the size at A3. Choosing entry 1 turns the
    // flag off and writes A4, so going back to a real size needs no separate step for the flag.
    EXPECT_TRUE(info->SelectIndex(&messages, 0));
    EXPECT_EQ(t.options["SPPaperSizeNoChange"], "On");
    EXPECT_EQ(t.options["SPPaperSize"], "A3");
    EXPECT_TRUE(info->ReloadValue());
    EXPECT_EQ(info->GetSelectedIndex(), 0);
    EXPECT_FALSE(info->ApplyValue()) << "the flag alone";
    EXPECT_TRUE(info->SelectIndex(&messages, 1));
    EXPECT_EQ(t.options["SPPaperSizeNoChange"], "Off");
    EXPECT_EQ(t.options["SPPaperSize"], "A4");
    // "NoChange" must not reach the model as an option of a feature, so the whole record of writes
    // is searched and not just the final values.
    for (const auto& [feature, option] : t.writes) EXPECT_NE(option, "NoChange") << feature;
}

// The wrapped handler refuses every change.
class CRefusingHandler : public CCstHandler_Override
{
public:
    using CCstHandler_Override::CCstHandler_Override;
    bool CheckOption(PVOID, INT, const char*, const char*, CWhyCstInfo*, bool) override { return false; }
    bool ChangeOption(PVOID, INT, const char*, const char*, CFinalSolutionsInfo*) override { return false; }
};

// Moving to "Both" copies the front cover's paper to the back cover when the front paper was in
// use before: from "FrontOnly" and from "BothDifferent". From "BackOnly", or when "Both" was
// already set, the back cover's values stay. No message box may appear in any case.
TEST_F(CSPControlsTest, BothCoversTakeTheFrontCoversPaperSilently)
{
    struct Case
    {
        const char* from;
        bool copied;
    };
    const Case cases[] = {{"FrontOnly", true}, {"BothDifferent", true}, {"BackOnly", false}, {"Both", false}};
    for (const Case& c : cases) {
        t.options["CoverOptions"] = c.from;
        t.options["SPPaperSize"] = "A3";
        t.options["SPPaperType"] = "Thick";
        t.options["SPPaperColor"] = "Blue";
        t.options["SPTray8Inserter"] = "On";
        t.options["OpenSPAdvancedPaperSelection"] = "On";
        // The back cover starts on the first option of each list, which differs from the front
        // cover's values, so a copy can be told from no copy.
        for (const char* second : {"SPPaperSize2nd", "SPPaperType2nd", "SPPaperColor2nd"})
            t.options[second] = t.optionLists[second].front();
        t.options["SPTray8Inserter2nd"] = "Off";
        t.options["OpenSPAdvancedPaperSelection2nd"] = "Off";
        const size_t boxes = PlvMessageBoxRecords().size();
        auto* combo = Open<CComboBox_CoverOptions>("CMB_D036_InsertOptions");
        // The combo supplies the handler that adds the copies, and the change below is applied
        // with it; without it the test would exercise the ordinary rules.
        ASSERT_NE(combo->ConstraintOverride(), nullptr);
        CCstMessageCreator messages(model.data, u"", dialog);
        (void)model.data.ApplyOptionChange("CoverOptions", "Both", combo->ConstraintOverride(), &messages);
        EXPECT_EQ(t.options["CoverOptions"], "Both");
        EXPECT_EQ(PlvMessageBoxRecords().size(), boxes) << c.from;
        // Both arrays follow the order of kSPPaperPairs: size, type, colour, inserter, advanced
        // selection. A change of order in that table must be made here too.
        const char* want[] = {"A3", "Thick", "Blue", "On", "On"};
        const char* none[] = {"A4", "Plain", "White", "Off", "Off"};
        size_t i = 0;
        for (const CSPPaperPair& pair : kSPPaperPairs) {
            EXPECT_EQ(t.options[pair.second], c.copied ? want[i] : none[i]) << c.from << " " << pair.second;
            ++i;
        }
        CloseControls();
    }
}

// The cover handler adds its copies only when the handler it wraps agrees. The change from
// "FrontOnly" to "Both" would normally copy the paper, but with a refusal underneath both calls
// return false and the solutions stay empty.
TEST_F(CSPControlsTest, ARefusingWrappedHandlerAddsNoSolution)
{
    t.options["CoverOptions"] = "FrontOnly";
    CRefusingHandler refusing(model.handler.get());
    CCstHandler_CoverOptions handler(&refusing, &model.data);
    CWhyCstInfo why;
    EXPECT_FALSE(handler.CheckOptionAndReset(nullptr, 0, "CoverOptions", "Both", &why));
    CFinalSolutionsInfo solutions;
    EXPECT_FALSE(handler.ChangeOption(nullptr, 0, "CoverOptions", "Both", &solutions));
    EXPECT_TRUE(solutions.GetSolutions().empty());
    // The test for the change looks at the feature and the option: "Both" for CoverOptions counts,
    // "BackOnly" does not, and "Both" for another feature doesn't either.
    EXPECT_TRUE(IsCoverChangeToBoth(&model.data, "CoverOptions", "Both"));
    EXPECT_FALSE(IsCoverChangeToBoth(&model.data, "CoverOptions", "BackOnly"));
    EXPECT_FALSE(IsCoverChangeToBoth(&model.data, "InsertOptions", "Both"));
}

// The summary has one line per feature and drops the "&" of the feature names. A feature with its
// no-change flag on loses its line, and with all three on a single "No Change" remains. The
// inserter replaces the paper lines by its own name, except while the exceptions dialog is marked
// open.
TEST_F(CSPControlsTest, ThePaperSummariesAsATableOfTexts)
{
    t.featureNames["SPPaperSize"] = u"&Size";
    t.featureNames["SPPaperColor"] = u"Colour";
    t.featureNames["SPPaperType"] = u"Type";
    t.featureNames["SPTray8Inserter"] = u"&Inserter";
    struct Case
    {
        std::vector<std::pair<std::string, std::string>> options;
        std::u16string first;
    };
    const Case cases[] = {
        {{}, u"Size: SPPaperSize A4\r\nColour: SPPaperColor White\r\nType: SPPaperType Plain\r\n"},
        {{{"SPPaperSizeNoChange", "On"}, {"SPPaperColorNoChange", "On"}, {"SPPaperTypeNoChange", "On"}}, u"No Change"},
        {{{"SPPaperSizeNoChange", "On"}, {"SPPaperTypeNoChange", "On"}}, u"Colour: SPPaperColor White\r\n"},
        {{{"SPTray8Inserter", "On"}}, u"Inserter"},
        {{{"SPTray8Inserter", "On"}, {"IsOpenAddExceptionsDialog", "True"}},
         u"Size: SPPaperSize A4\r\nColour: SPPaperColor White\r\nType: SPPaperType Plain\r\n"},
        {{{"SPPaperType", "Tab2"}, {"SPPaperSizeNoChange", "On"}, {"SPPaperColorNoChange", "On"}},
         u"Type: SPPaperType Tab2(3)\r\n"},
    };
    for (const Case& c : cases) {
        // The table keeps its options between cases, so the flags, the exceptions mark and the
        // type go back to a common start before the case sets its own.
        for (const char* flag : {"SPPaperSizeNoChange", "SPPaperColorNoChange", "SPPaperTypeNoChange", "SPTray8Inserter"})
            t.options[flag] = "Off";
        t.options["IsOpenAddExceptionsDialog"] = "False";
        t.options["SPPaperType"] = "Plain";
        for (const auto& [feature, option] : c.options) t.options[feature] = option;
        auto* summary = Open<CEditBox_SPPaperSummary>("EDT_D036_InsertPaperSummary");
        // The multiline style is set before the refresh, because the expected text parts its lines
        // with "\r\n".
        SetWindowLongPtrW(Item(106), GWL_STYLE, GetWindowLongPtrW(Item(106), GWL_STYLE) | ES_MULTILINE);
        Refresh(summary);
        EXPECT_EQ(WindowText(106), c.first) << c.options.size();
        CloseControls();
    }
    // The job's paper: the output size unless the job is not fitted to a new page.
    for (const auto& [fit, size] : {std::pair{"Off", u"PaperSize: PaperSize A4"}, std::pair{"On", u"OutputPaperSize: OutputPaperSize A3"}}) {
        // "Off" takes PaperSize with A4 and "On" takes OutputPaperSize with A3; the colour and
        // type lines are the same for both.
        t.options["FitToNewPage"] = fit;
        t.options["PaperType"] = "Tab2";
        auto* summary = Open<CEditBox_SPPaperSummary>("EDT_D036_JobSettingReferenceSummary");
        SetWindowLongPtrW(Item(107), GWL_STYLE, GetWindowLongPtrW(Item(107), GWL_STYLE) | ES_MULTILINE);
        Refresh(summary);
        EXPECT_EQ(WindowText(107), std::u16string(size) + u"\r\nPaperColor: PaperColor White\r\nPaperType: PaperType Tab2(3)\r\n");
        // The job's paper is shown for reference, so this summary offers no menu to change it.
        EXPECT_EQ(summary->GetMenuName(), "");
        CloseControls();
    }
}

// Focus on the summary opens the select-paper menu, but the summary follows its button: while that
// is disabled the menu name is empty and the focus opens nothing.
TEST_F(CSPControlsTest, TheSummaryOpensItsMenuOnlyWhileItsButtonIsEnabled)
{
    auto* summary = Open<CEditBox_SPPaperSummary>("EDT_D036_InsertPaperSummary");
    EXPECT_EQ(summary->GetMenuName(), "MN_InsertSelectPaper");
    std::vector<std::string> opened;
    PlvSetMenuHook([&](const PlvMenuShowing&) {
        opened.push_back(CMenu::Shown() ? CMenu::Shown()->GetName() : std::string());
        return 0u;
    });
    EnableWindow(Item(121), FALSE);
    EXPECT_EQ(summary->GetMenuName(), "");
    SetFocus(Item(106));
    EXPECT_TRUE(opened.empty());
    EnableWindow(Item(121), TRUE);
    // The focus has to leave first, as setting it on the window that already has it brings no new
    // focus message and so no menu.
    SetFocus(Item(101));
    SetFocus(Item(106));
    EXPECT_EQ(opened, std::vector<std::string>{"MN_InsertSelectPaper"});
}

// Shows the same menu for one insert and for two edited together. The hook records each showing
// and picks by text; it refers to the variable, so a new pick takes effect without setting the
// hook again.
TEST_F(CSPControlsTest, TheSelectPaperMenuInItsTwoForms)
{
    std::vector<std::vector<std::u16string>> shown;
    std::u16string pick;
    PlvSetMenuHook([&](const PlvMenuShowing& showing) {
        shown.push_back(plvtest::Shown(showing));
        return plvtest::IdOf(showing, pick);
    });
    // One insert: no no-change item; the second size picked.
    t.options["SPTray8Inserter"] = "On";
    pick = u"SPPaperSize A3";
    EXPECT_TRUE(ShowMenuBelow(&info, &model.data, dialog, "MN_InsertSelectPaper", 1, Item(106)));
    ASSERT_EQ(shown.size(), 1u);
    // For a single insert the inserter comes first, which shows that the "Leave All" item was left
    // out.
    EXPECT_EQ(shown[0].front(), u"SPTray8Inserter [x]");
    EXPECT_EQ(t.options["SPPaperSize"], "A3");
    EXPECT_EQ(t.options["SPTray8Inserter"], "Off") << "a paper turns the inserter off";

    // Two inserts: "NoChange" first with a separator after it; the second real size picked.
    Edit(plvtest::CSPBytes().Insert(2).Insert(3), {0, 1});
    // With the flag on, the size group marks its "No Change" entry, although a real size is stored
    // as well. Colour keeps its mark on White, as its own flag is off.
    t.options["SPPaperSizeNoChange"] = "On";
    pick = u"SPPaperSize A4";
    EXPECT_TRUE(ShowMenuBelow(&info, &model.data, dialog, "MN_InsertSelectPaper", 1, Item(106)));
    ASSERT_EQ(shown.size(), 2u);
    const std::vector<std::u16string> expected = {
        u"Leave All",          u"SPTray8Inserter",   u"No Change [x]",       u"-",
        u"SPPaperSize A4",     u"SPPaperSize A3",    u"SPPaperSize SpecifySize", u"No Change",
        u"-",                  u"SPPaperColor White [x]", u"SPPaperColor Blue", u"SPPaperColor Custom3"};
    EXPECT_EQ(shown[1], expected);
    EXPECT_EQ(t.options["SPPaperSize"], "A4");
    // Picking a real size also clears the flag; otherwise the summary would still leave the size
    // out.
    EXPECT_EQ(t.options["SPPaperSizeNoChange"], "Off");

    // Without permission every item is grayed.
    info.canChange = false;
    pick.clear();
    EXPECT_TRUE(ShowMenuBelow(&info, &model.data, dialog, "MN_InsertSelectPaper", 1, Item(106)));
    ASSERT_EQ(shown.size(), 3u);
    // The loop passes over separators and checked items and requires the gray mark on the rest.
    for (const std::u16string& item : shown[2])
        if (item != u"-" && item.find(u"[x]") == std::u16string::npos) EXPECT_NE(item.find(u"(grayed)"), std::u16string::npos) << Zqpf::WStringToUtf8(item);
}

// The item sets the inserter and doesn't toggle it: picked while "On" it causes no write at all,
// picked while "Off" it turns it on.
TEST_F(CSPControlsTest, TheInserterItemChangesNothingWhileOn)
{
    PlvSetMenuHook([&](const PlvMenuShowing& showing) { return plvtest::IdOf(showing, u"SPTray8Inserter"); });
    t.options["SPTray8Inserter"] = "On";
    t.writes.clear();
    EXPECT_TRUE(ShowMenuBelow(&info, &model.data, dialog, "MN_InsertSelectPaper", 1, Item(106)));
    EXPECT_TRUE(t.writes.empty());
    t.options["SPTray8Inserter"] = "Off";
    EXPECT_TRUE(ShowMenuBelow(&info, &model.data, dialog, "MN_InsertSelectPaper", 1, Item(106)));
    EXPECT_EQ(t.options["SPTray8Inserter"], "On");
}

// With "Both", picking a size copies the front cover's whole paper, so the back cover gets Blue
// too though only the size was picked. With "BothDifferent" the back cover keeps its A3 while the
// front goes to A4.
TEST_F(CSPControlsTest, ACoverSizeWithBothCoversPutsTheBackCoverOnIt)
{
    PlvSetMenuHook([&](const PlvMenuShowing& showing) { return plvtest::IdOf(showing, u"SPPaperSize A3"); });
    t.options["CoverOptions"] = "Both";
    t.options["SPPaperColor"] = "Blue";
    EXPECT_TRUE(ShowMenuBelow(&info, &model.data, dialog, "MN_CoverSelectPaper", 1, Item(106)));
    EXPECT_EQ(t.options["SPPaperSize2nd"], "A3");
    EXPECT_EQ(t.options["SPPaperColor2nd"], "Blue");
    t.options["CoverOptions"] = "BothDifferent";
    PlvSetMenuHook([&](const PlvMenuShowing& showing) { return plvtest::IdOf(showing, u"SPPaperSize A4"); });
    EXPECT_TRUE(ShowMenuBelow(&info, &model.data, dialog, "MN_CoverSelectPaper", 1, Item(106)));
    EXPECT_EQ(t.options["SPPaperSize"], "A4");
    EXPECT_EQ(t.options["SPPaperSize2nd"], "A3");
}

TEST_F(CSPControlsTest, DefaultsKeepThePageListsOfPagesEditedTogether)
{
    // The four features get the same data type and a default, so a value that stays does so
    // because of the command and not because it had nothing to return to.
    for (const char* feature : {"InsertPages", "SPPaperSize", "OpenSPAdvancedPaperSelection", "PaperSize"}) {
        t.featureAttributes[{feature, "*OEMDataType:"}] = {"PRINTERDATA"};
    }
    t.featureAttributes[{"PaperSize", "DefaultOption"}] = {"A4"};
    t.featureAttributes[{"InsertPages", "DefaultOption"}] = {""};
    t.featureAttributes[{"SPPaperSize", "DefaultOption"}] = {"A4"};
    t.featureAttributes[{"OpenSPAdvancedPaperSelection", "DefaultOption"}] = {"Off"};
    // Sets the four features away from their defaults before each execution, so the second run
    // doesn't start from what the first one left.
    const auto run = [&] {
        t.options["InsertPages"] = "4-5";
        t.options["SPPaperSize"] = "A3";
        t.options["OpenSPAdvancedPaperSelection"] = "On";
        t.options["PaperSize"] = "Letter";
        CUICmd_Default_SP(&model.data, CSystemUIInfo::kDocumentSheet, 0, "DLG_D036_AddInserts").Execute();
    };
    // Two inserts are selected: the page list "4-5" survives while the paper returns to A4.
    Edit(plvtest::CSPBytes().Insert(2).Insert(3), {0, 1});
    run();
    EXPECT_EQ(t.options["InsertPages"], "4-5");
    EXPECT_EQ(t.options["SPPaperSize"], "A4");
    EXPECT_EQ(t.options["OpenSPAdvancedPaperSelection"], "On");
    EXPECT_EQ(t.options["PaperSize"], "Letter") << "the job's own paper, shown for reference, stays";
    // The same two inserts with one selected: now the page list returns to its default as well.
    // The advanced paper selection stays "On" in both runs.
    Edit(plvtest::CSPBytes().Insert(2).Insert(3), {0});
    run();
    EXPECT_EQ(t.options["InsertPages"], "");
    EXPECT_EQ(t.options["OpenSPAdvancedPaperSelection"], "On");
}

// A hidden feature counts as absent even though its option still reads "On": the menu begins with
// the paper sizes, and the summary lists the paper in place of the inserter.
TEST_F(CSPControlsTest, AnEntryWhoseFeatureTheRulesHideIsNotMade)
{
    model.Rules(plvtest::kFieldsLayout + kInsertsLayout + plvtest::RuleSet("Inserter", {"LIST(SPTray8Inserter,HIDE,NONE,)"}));
    std::vector<std::u16string> shown;
    PlvSetMenuHook([&](const PlvMenuShowing& showing) {
        shown = plvtest::Shown(showing);
        return 0u;
    });
    t.options["SPTray8Inserter"] = "On";
    EXPECT_TRUE(ShowMenuBelow(&info, &model.data, dialog, "MN_InsertSelectPaper", 1, Item(106)));
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front(), u"SPPaperSize A4 [x]");
    // A hidden inserter shows the paper lines even while it reads "On".
    auto* summary = Open<CEditBox_SPPaperSummary>("EDT_D036_InsertPaperSummary");
    SetWindowLongPtrW(Item(106), GWL_STYLE, GetWindowLongPtrW(Item(106), GWL_STYLE) | ES_MULTILINE);
    Refresh(summary);
    // Five characters are enough to tell the two apart: the paper lines begin with "SPPap", the
    // inserter's name with "SPTra".
    EXPECT_EQ(WindowText(106).substr(0, 5), u"SPPap");
}

} // namespace
} // namespace Zqpf

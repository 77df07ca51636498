/*
 * Checks the perfect binding handlers, message creator, cut picture, length formatter and dialog
 * controls against a model whose features, options and attributes live in a plain table. A
 * fixture's SetUp fills the table and, where a layout is needed, loads it as description text
 * through model.Rules. A test then changes options, calls a handler directly or opens a control
 * and clicks or types into it, and reads the outcome back from the same table. The handler tests
 * put a table-driven rule handler underneath, so the answers of the wrapped rules are chosen case
 * by case.
 */
#include "ui/featurectrls/binding/binding_controls.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "framework/constraints/CCstMessage_Conflict.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/testing/cst_doubles.h"

#include "platform/controls/controls.h"
#include "platform/gdi.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using CCauses = std::vector<std::pair<std::string, std::string>>;

// Runs each case twice over one `why`: first the bare decision, then the full check, which has to
// leave its verdict as text in that record. The last case shows that the causes alone are not
// enough, since the same three with action 2 instead of 3 give no warning.
TEST(CCstHandlerEnablePerfectBindingTest, Warning118ForExactlyTheThreeCauses)
{
    struct CCase
    {
        const char* name;
        INT action;
        CCauses causes;
        bool warning;
    };
    // The causes are compared as a set of feature and value pairs: order does not matter, but one
    // more, one less or another value turns the warning off.
    const CCauses three{{"PDLKind", "KVL"}, {"Duplex", "None"}, {"DuplexOption", "True"}};
    CCauses four = three;
    four.emplace_back("Staple", "On");
    const CCase cases[] = {
        {"the three", 3, three, true},
        {"the three in another order",
         3,
         {{"DuplexOption", "True"}, {"PDLKind", "KVL"}, {"Duplex", "None"}},
         true},
        {"a fourth cause", 3, four, false},
        {"two of them", 3, {{"PDLKind", "KVL"}, {"Duplex", "None"}}, false},
        {"another value", 3, {{"PDLKind", "PCL"}, {"Duplex", "None"}, {"DuplexOption", "True"}}, false},
        {"another action", 2, three, false},
    };
    plvtest::CControlsModel model;
    model.Rules("");
    plvtest::CTableCstHandler rules;
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWhyCstInfo why;
        why.SetAction(c.action);
        // The causes go in before either call, because both the decision and the check are judged
        // on this record.
        for (const auto& [feature, option] : c.causes) why.AddCause(feature, option, 0);
        CCstHandler_EnablePerfectBinding handler(&rules, &model.data);
        EXPECT_EQ(handler.IsDuplexWarningCase(why), c.warning);
        // Through the check: the record names the warning; the answer is always false.
        rules.checks[{"EnablePerfectBinding", "On"}].action = c.action;
        EXPECT_FALSE(handler.CheckOptionAndReset(nullptr, 0, "EnablePerfectBinding", "On", &why));
        // Comparing two booleans tests both directions: a case without the warning fails if the
        // text is set to WARNING_118 all the same.
        EXPECT_EQ(why.GetText() == "WARNING_118", c.warning);
    }
    // The creator makes message 118 for its id and the ordinary messages for the others.
    CCstMessageCreator_EnablePerfectBinding creator(model.data, u"S.DLL", nullptr);
    // Only the dynamic type is examined. The message is a temporary that lives to the end of the
    // statement, long enough for the cast and the comparison.
    EXPECT_NE(dynamic_cast<CCstMessage_118*>(creator.CreateMessage(3, "WARNING_118").get()), nullptr);
    EXPECT_EQ(dynamic_cast<CCstMessage_118*>(creator.CreateMessage(3, "").get()), nullptr);
    // It is the confirmation with the check box, in words of its own.
    EXPECT_NE(dynamic_cast<CCstMessage_08_WithCheck*>(creator.CreateMessage(3, "WARNING_118").get()), nullptr);
}

// Supplies a dialog with the check box for "EnablePerfectBinding" and rules that conflict with
// ticking it. The binder feature exists only to provide the optional fourth cause.
class CPerfectBindingBoxTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        CFieldsDialogTest::SetUp();
        t.Feature("EnablePerfectBinding", {"Off", "On"});
        t.Feature("PDLKind", {"KVL", "PCL"});
        t.Feature("Duplex", {"None", "DuplexLongEdge"});
        t.Feature("DuplexOption", {"True", "False"});
        t.Feature("Binder", {"Off", "On"});
        t.options["WarningDisplaying"] = "Show";
    }
    // Joins the common field layout, the generated rule set and a tab holding the check box.
    // Control id 150 in the layout is the one the test clicks.
    std::string Layout(bool fourthCause)
    {
        // The three NORMAL entries are the causes of the special warning. The last entry ties
        // "EnablePerfectBinding.On" to Duplex.DuplexLongEdge, which is the value the test expects
        // in "Duplex" after a Yes.
        std::vector<std::string> rules = {
            "LIST(PDLKind.KVL,NORMAL,NONE,)", "LIST(Duplex.None,NORMAL,NONE,)",
            "LIST(DuplexOption.True,NORMAL,NONE,)",
            "LIST(EnablePerfectBinding.On,SELECTIONCHANGE,Duplex.DuplexLongEdge,)"};
        // Inserted at the front so that the "EnablePerfectBinding.On" entry stays last.
        if (fourthCause) rules.insert(rules.begin(), "LIST(Binder.Off,NORMAL,NONE,)");
        return plvtest::kFieldsLayout + plvtest::RuleSet("PerfectBinding", rules) + R"(
*Tab: TAB_T018_PerfectBinding
{
    *CheckBox: CHK_T018_EnablePerfectBinding
    {
        *Resource: RESDLL.Layouts.150
        *Feature: EnablePerfectBinding
    }
}
)";
    }
};

// Follows a click through to the table: the caption tells which message came up, and the two
// options tell whether the answer was carried out. A No has to leave both "EnablePerfectBinding"
// and "Duplex" as they were.
TEST_F(CPerfectBindingBoxTest, TheDuplexCaseWarnsWith118AndAFourthCauseBringsTheOrdinaryMessage)
{
    struct CCase
    {
        const char* name;
        bool fourthCause;
        int answer;
        std::u16string caption;
        const char* enabled;
    };
    const CCase cases[] = {
        {"the three causes, Yes", false, IDYES, u"Perfect Binding", "On"},
        {"the three causes, No", false, IDNO, u"Perfect Binding", "Off"},
        {"a fourth cause, Yes", true, IDYES, u"Conflict", "On"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A Yes in the case before leaves "On" and "DuplexLongEdge" behind, so both options go
        // back to the conflicting start before the control is opened again.
        t.options["EnablePerfectBinding"] = "Off";
        t.options["Duplex"] = "None";
        model.Rules(Layout(c.fourthCause));
        Open<CCheckBox_PerfectBinding>("CHK_T018_EnablePerfectBinding");
        // The records keep growing over the cases. The count taken here lets Captions return only
        // the boxes raised by the click below.
        const size_t boxes = PlvMessageBoxRecords().size();
        // The answer has to be waiting before the click, because the box is raised and answered
        // while the click is handled.
        PlvQueueMessageBoxAnswer(c.answer);
        PlvUserClick(Item(150));
        // Comparing whole vectors also demands that exactly one box appeared.
        EXPECT_EQ(plvtest::Captions(boxes), std::vector<std::u16string>{c.caption});
        EXPECT_EQ(t.options["EnablePerfectBinding"], c.enabled);
        EXPECT_EQ(t.options["Duplex"], std::string(c.enabled) == "On" ? "DuplexLongEdge" : "None");
        // The next case loads another layout and opens the control anew, so this one is closed
        // first.
        CloseControls();
    }
}

// Starts from the cut "FACE" and gives each feature of kCutMethodResetFeatures a recognisable
// default, its own name followed by "Default". A solution that resets a feature can then be told
// from one that a rule asked for.
class CCutMethodTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        t.Feature("CutMethod", {"OFF", "FACE", "FULLBLEED", "Auto"});
        t.options["CutMethod"] = "FACE";
        for (const char* feature : kCutMethodResetFeatures)
            t.featureAttributes[{feature, "*DefaultOption:"}] = {std::string(feature) + "Default"};
        // This dialog with its bitmap entry is used by the picture test; the handler tests do not
        // open it.
        model.Rules("*Dialog: CTAB_C008_BodyFinishingSettings\n{\n    *Bitmap: BMP_C008_CutMethodBitmap\n    "
                    "{\n    }\n}\n");
    }
    // Collects the features that were set to their made-up default. A rule's solution such as
    // "CutMethod" to "FULLBLEED" is not counted, and a feature solved twice counts once because
    // the result is a set.
    std::set<std::string> Solved(const CFinalSolutionsInfo& solutions)
    {
        std::set<std::string> features;
        for (const CSolution& s : solutions.GetSolutions())
            if (s.option == s.feature + "Default") features.insert(s.feature);
        return features;
    }
    // `model` has to stay declared before `t`: members are initialised in declaration order, and
    // `t` refers to a table inside `model`.
    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
    plvtest::CTableCstHandler rules;
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
};

// What counts is whether the cut ends up different from the current "FACE", not which feature was
// changed. "FACE" to "FACE" therefore resets nothing, while a paper size whose rules bring
// "FULLBLEED" resets all 16.
TEST_F(CCutMethodTest, AChangeOfTheCutMethodResetsTheShiftSettings)
{
    struct CCase
    {
        const char* name;
        const char* feature;
        const char* option;
        std::vector<std::pair<std::string, std::string>> ruleSolutions;
        size_t resets;
    };
    const CCase cases[] = {
        {"FACE to OFF", "CutMethod", "OFF", {}, 16},
        {"FACE to FACE", "CutMethod", "FACE", {}, 0},
        {"another feature", "BodyPaperSize", "A4", {}, 0},
        {"another feature whose rules change the cut",
         "BodyPaperSize",
         "A4",
         {{"CutMethod", "FULLBLEED"}},
         16},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The last two cases share the key "BodyPaperSize", "A4", so the later one replaces the
        // empty solutions of the earlier. The entry for "CutMethod", "OFF" stays in the table and
        // serves the change after the loop too.
        rules.changes[{c.feature, c.option}] = c.ruleSolutions;
        CCstHandler_CutMethod handler(&rules, &model.data);
        // Fresh for each case; otherwise resets from an earlier case would be counted again.
        CFinalSolutionsInfo solutions;
        EXPECT_TRUE(handler.ChangeOption(nullptr, 0, c.feature, c.option, &solutions));
        EXPECT_EQ(Solved(solutions).size(), c.resets);
    }
    // A reset setting without a default is left out.
    t.featureAttributes.erase({"TrimAngleShift_Fore", "*DefaultOption:"});
    CCstHandler_CutMethod handler(&rules, &model.data);
    CFinalSolutionsInfo solutions;
    ASSERT_TRUE(handler.ChangeOption(nullptr, 0, "CutMethod", "OFF", &solutions));
    // One default was erased, so 16 resets become 15.
    EXPECT_EQ(Solved(solutions).size(), 15u);
    EXPECT_FALSE(Solved(solutions).count("TrimAngleShift_Fore"));

    // The check makes a change of the cut at least a silent change.
    for (const auto& [option, action] : std::vector<std::pair<std::string, INT>>{{"OFF", 1}, {"FACE", 0}}) {
        SCOPED_TRACE(option);
        // Starts without an action, so the 1 for "OFF" has to come from the handler. "FACE" is the
        // current value and stays at 0.
        CWhyCstInfo why;
        EXPECT_TRUE(handler.CheckOption(nullptr, 0, "CutMethod", option.c_str(), &why, false));
        EXPECT_EQ(why.GetAction(), action);
    }
}

// Two things are covered: how "Auto" is resolved by comparing the finishing size with the body
// paper, and how binding side and cut together select a bitmap.
TEST_F(CCutMethodTest, ThePictureOfTheCut)
{
    t.Feature("BindingPosition", {"LeftBind", "TopBind", "RightBind"});
    t.Feature("BodyPaperSize", {"A4", "A5"});
    t.Feature("FinishingSize", {"A4", "A4Trim", "A5"});
    t.optionAttributes[{"BodyPaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
    t.optionAttributes[{"BodyPaperSize", "A5", "PaperDimension"}] = {"148000", "210000"};
    t.optionAttributes[{"FinishingSize", "A4", "PaperDimension"}] = {"210000", "297000"};
    t.optionAttributes[{"FinishingSize", "A4Trim", "PaperDimension"}] = {"200000", "280000"};
    // Deliberately not the real A5 height: 148000 by 297000 differs from the A4 body of 210000 by
    // 297000 in the short side alone, which is what makes "Auto" a face cut. "A4Trim" is smaller
    // in both sides, 200000 and 280000, and so gives full bleed.
    t.optionAttributes[{"FinishingSize", "A5", "PaperDimension"}] = {"148000", "297000"};
    struct CCase
    {
        const char* binding;
        const char* cut;
        const char* finishing;
        INT bitmap;
    };
    const CCase cases[] = {
        {"TopBind", "Auto", "A4Trim", 28484}, // full bleed
        {"TopBind", "Auto", "A4", 28482},     // the same size: no cut
        {"LeftBind", "Auto", "A5", 28480},    // the short side only: face
        {"RightBind", "FACE", "A4", 28486},   {"RightBind", "CutMinThreeEdges", "A4", 28487},
        {"Unknown", "Unknown", "A4", 28469},
    };
    // One object serves all cases, so GetBitmapId has to read the options at each call rather than
    // remember them from construction.
    CBitmapCtrl_CutMethod picture(&info, &model.data, nullptr, "BMP_C008_CutMethodBitmap");
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.binding) + " " + c.cut + " " + c.finishing);
        t.options["BindingPosition"] = c.binding;
        t.options["CutMethod"] = c.cut;
        t.options["FinishingSize"] = c.finishing;
        EXPECT_EQ(picture.GetBitmapId(), c.bitmap);
    }
    // An index past the end or below zero gives the same bitmap as the unknown names above.
    EXPECT_EQ(picture.GetCutBitmapId(3, 0), 28469);
    EXPECT_EQ(picture.GetCutBitmapId(0, -1), 28469);
}

// Lengths come in tenths of a millimetre. Millimetres are shown with one decimal and inches with
// two: 2970 is 297.0 mm, and 297.0 / 25.4 gives 11.69 in. A unit that is neither yields a single
// blank, not an empty text.
TEST(PerfectBindingSummaryTest, Lengths)
{
    plvtest::CControlsModel model;
    model.Rules("");
    // The unit labels are looked up by these string ids, so the formatter needs them in the model.
    model.data.strings = {{13093, u"mm"}, {13094, u"in"}};
    struct CCase
    {
        INT tenths;
        const char* units;
        std::u16string text;
    };
    const CCase cases[] = {
        {-254, "Inches", u"-1.00 in"},
        {0, "Millimeter", u"0.0 mm"},
        {2970, "Millimeter", u"297.0 mm"},
        {2970, "Inches", u"11.69 in"},
        // Far past what 32-bit products of the conversion hold.
        {300000, "Millimeter", u"30000.0 mm"},
        {300000, "Inches", u"1181.10 in"},
        {25, "Point", u" "},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.tenths) + " " + c.units);
        EXPECT_EQ(FormatPerfectBindingLength(&model.data, c.tenths, c.units), c.text);
    }
}

// Each option of "PerfectBindingSummary" is itself the name of a setting, and its option name is
// the label of that row. "CoverPositionShift_Vertical" gets a label but no value, for the row that
// cannot be read.
class CPBSummaryListTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        CFieldsDialogTest::SetUp();
        t.Feature("PerfectBindingSummary",
                  {"FinishingSizeWidth", "CutMethod", "CoverPositionShift_Vertical"});
        t.optionNames[{"PerfectBindingSummary", "FinishingSizeWidth"}] = u"&Width %s (mm)";
        t.optionNames[{"PerfectBindingSummary", "CutMethod"}] = u"Cut\nmethod";
        t.optionNames[{"PerfectBindingSummary", "CoverPositionShift_Vertical"}] = u"Cover shift";
        t.Feature("CutMethod", {"OFF", "FACE"});
        t.optionNames[{"CutMethod", "FACE"}] = u"&Face";
        t.options["CutMethod"] = "FACE";
        // Hexadecimal 7d0 is 2000 tenths of a millimetre, shown as 200.0 mm.
        t.options["FinishingSizeWidth"] = "0x7d0";
        t.options["PerfectBindingUnits"] = "Millimeter";
        model.data.strings = {{13093, u"mm"}, {13094, u"in"}};
        model.Rules(plvtest::kFieldsLayout + R"(
*Dialog: CTAB_C010_Summary
{
    *ListBox: LST_C010_PerfectBindingSettingSummary
    {
        *Resource: RESDLL.Layouts.700
        *Feature: PerfectBindingSummary
    }
}
)");
        // The list box is created by hand as a child of the test dialog, with the id 700 that the
        // layout names. It has to exist before Open binds the control to it.
        CreateWindowExW(0, u"ListBox", u"", WS_CHILD | WS_VISIBLE | LBS_OWNERDRAWFIXED | LBS_HASSTRINGS, 5, 5,
                        200, 80, dialog, reinterpret_cast<HMENU>(static_cast<INT_PTR>(700)), nullptr,
                        nullptr);
    }
};

// The label loses its "&", its line break and whatever starts at "%s": "&Width %s (mm)" becomes
// "Width ", and the blank left over explains the gap before the colon.
TEST_F(CPBSummaryListTest, LinesNameTheSettingAndItsValue)
{
    auto* summary = Open<CListBox_PB_Summary>("LST_C010_PerfectBindingSettingSummary");
    EXPECT_EQ(summary->GetLine(0), u"Width : 200.0 mm") << "the label cut at its %s; a hexadecimal length";
    EXPECT_EQ(summary->GetLine(1), u"Cutmethod: Face");
    EXPECT_EQ(summary->GetLine(2), u"Cover shift") << "a setting that cannot be read: the label alone";
    CMsgInfo command(WM_COMMAND, 700, 0, dialog);
    EXPECT_EQ(summary->OnCommand(command), 0);
}

// Level 9 on "CutMethod" dims the second row only. The row's colour follows the setting it names,
// not the summary feature itself.
TEST_F(CPBSummaryListTest, RowsOfDimmedSettingsAreGrey)
{
    plvtest::CTableCstHandler rules;
    rules.featureLevels["CutMethod"] = 9;
    model.data.SetCstHandler(&rules);
    auto* summary = Open<CListBox_PB_Summary>("LST_C010_PerfectBindingSettingSummary");
    const HDC dc = CreateCompatibleDC(nullptr);
    for (const UINT row : {0u, 1u}) {
        SCOPED_TRACE(row);
        DRAWITEMSTRUCT item{};
        item.hDC = dc;
        item.itemID = row;
        // A known colour is put back for each row, so that a grey seen afterwards was set by this
        // call and not left from another row.
        SetTextColor(dc, RGB(1, 2, 3));
        summary->SetItemTextColor(item);
        EXPECT_EQ(GetTextColor(dc) == GetSysColor(COLOR_GRAYTEXT), row == 1) << "the cut method is dimmed";
    }
    DeleteDC(dc);
    // Closed here while `rules`, a local that the model points to, still exists.
    CloseControls();
}

// The stored length and the paper agree at the start: 2970 tenths of a millimetre and 297000 in
// the paper's finer unit are both 297.0 mm.
class CFinishingSizeTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        CFieldsDialogTest::SetUp();
        Integer("FinishingSizeLength", 0, 4320, 2970);
        t.Feature("FinishingSize", {"A4", "SpecifySize"});
        t.optionAttributes[{"FinishingSize", "A4", "PaperDimension"}] = {"210000", "297000"};
        t.options["PerfectBindingUnits"] = "Millimeter";
        model.Rules(plvtest::kFieldsLayout + R"(
*PropPage: CTAB_C008_BodyFinishingSettings
{
    *SpinEditBox: SPN_C008_FinishingSizeLength
    {
        *Resource: RESDLL.Layouts.103
        *SubResource: RESDLL.Layouts.203
        *Feature: FinishingSizeLength
    }
}
)");
    }
};

// Typing the value already shown must leave the named paper alone. A different one switches
// "FinishingSize" to "SpecifySize", sets "CenterPaperSize" and stores the length: "300,0" becomes
// 3000 tenths.
TEST_F(CFinishingSizeTest, OnlyAnotherValueMakesTheFinishingSizeOneOfItsOwn)
{
    auto* length = Open<CSpinEditBox_FinishingSizeLength>("SPN_C008_FinishingSizeLength");
    EXPECT_EQ(TextOf(103), u"297,0") << "the paper's length";
    EXPECT_EQ(length->GetUnitKind(), 0);
    Retype(103, u" 297,0 ");
    EXPECT_EQ(t.options["FinishingSize"], "A4") << "the value it showed, blanks aside";
    Retype(103, u"300,0");
    EXPECT_EQ(t.options["FinishingSize"], "SpecifySize");
    EXPECT_EQ(t.options["CenterPaperSize"], "FinishingSize");
    EXPECT_EQ(t.options["FinishingSizeLength"], "3000");
    // The unit is changed with the control still open, so GetUnitKind has to follow the option at
    // once.
    t.options["PerfectBindingUnits"] = "Inches";
    EXPECT_EQ(length->GetUnitKind(), 1);
}

} // namespace
} // namespace Zqpf

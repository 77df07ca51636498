// The Paper/Output tab's summaries: the finishing summary's lines, the paper summary's lines with
// the paper the device reports in the trays, the menus their focus opens, and the offset of the
// controls below a missing finisher.

#include "ui/controls/display/setting_rules.h"
#include "ui/controls/edits/CEditBox_Summary.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "platform/menu.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// The summaries stand on the fields dialog's text boxes 106 and 107; the paper button on 121.
const std::string kSummaryLayout = R"(
*Tab: TAB_T003_PaperOutput
{
    *EditBox: EDT_T003_PaperSummary
    {
        *Resource: RESDLL.Layouts.107
        *Feature: PaperSize
    }
    *EditBox: EDT_T003_FinishingSummary
    {
        *Resource: RESDLL.Layouts.106
        *Feature: StapleInMenu
    }
    *EditBox: EDT_D007_PaperSummary
    {
        *Resource: RESDLL.Layouts.105
        *Feature: PaperSize
    }
}
*Dialog: DLG_Buttons
{
%BUTTON%
}
*Menu: MN_SelectPaper
{
    *MenuItem: MI_Size
    {
        *Feature: PaperSize
    }
}
)";

// Goes in place of %BUTTON% in the layout above, so one test can hold the paper button and another
// lack it. It stands on control 121, the item that the focus test enables and disables.
const std::string kSelectPaperButton = R"(
    *PushButton: BTN_T003_SelectPaper
{
    *Resource: RESDLL.Layouts.121
    *Feature: SelectPaper
}
)";

// Drives the summary boxes through a made-up set of features. A test changes settings, lets the
// box read them again and compares the whole text, so a wrong order of lines or a stray separator
// fails as well as a wrong value.
class CSummariesTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        // The order of options matters here and below: the tests go back to the first of a list as
        // the starting state, so "Off" or "NormalPrint" must stay in front. An option put before
        // them would change each case that doesn't name the feature.
        t.Feature("JobType", {"NormalPrint", "Fax"});
        t.Feature("StapleInMenu", {"Off", "Staple1", "Staple2"});
        t.Feature("1Staple", {"TopLeft"});
        // The ampersand and the bare line feed are there on purpose. The finishing summary is
        // expected to drop the first and to turn the second into "\r\n", giving "Top\r\nLeft".
        t.optionNames[{"1Staple", "TopLeft"}] = u"&Top\nLeft";
        t.Feature("2Staple", {"Left"});
        t.optionNames[{"2Staple", "Left"}] = u"&Left";
        t.Feature("PunchHoleInMenu", {"None", "2Holes"});
        t.Feature("FoldingType", {"Off", "BiFoldSingleInside", "Gate"});
        t.Feature("ZFoldHalfSheet", {"Off", "On"});
        t.featureNames["ZFoldHalfSheet"] = u"&Z-Fold";
        t.Feature("ZFoldHalfSheetOrientation", {"Left"});
        t.Feature("Collate", {"On", "Off"});
        t.Feature("EnableMixSizePrint", {"False", "True"});
        // Folding titles are found under two kinds of key. BiFoldSingleInside gets its title from
        // BiFoldSingleTitle, while Gate is looked up by the option's own name.
        t.featureNames["BiFoldSingleTitle"] = u"Bi-Fold";
        t.featureNames["Gate"] = u"Gate Title";
        // Names and options that need no special text are added in bulk. Their expected texts have
        // the form "PaperSize A4", the feature followed by the option, since no display name is
        // given for them here.
        for (const auto& [feature, options] : std::map<std::string, std::vector<std::string>>{
                 {"PaperSize", {"A4", "A3", "A5", "Letter"}},
                 {"InputBin", {"Auto", "Tray1", "Tray2", "Bypass"}},
                 {"PaperColor", {"White", "Blue"}},
                 {"PaperType", {"Plain", "Tab3"}},
                 {"BypassPaperType", {"Thick", "Tab3"}},
                 {"PDLKind", {"PS", "KVL"}},
                 {"pfsst_DeviceType", {"MFP", "Printer"}},
                 {"AddFrontCover", {"Off", "On"}},
                 {"FrontCoverTray", {"Tray1", "Interposer", "Bypass"}},
                 {"InterposerPaperType", {"Plain", "TabStock"}},
                 {"SeparatorOptions", {"None", "Blank"}},
                 {"OHPPaperTray", {"Auto", "Tray1", "Bypass"}},
                 {"GetTrayInfomation", {"On", "Off"}},
             })
            t.Feature(feature, options);
        t.options["pfsst_FeatureSet"] = "ZQ";
        // The number shown after a tab paper: with the two parentheses below, Tab3 reads
        // "PaperType Tab3(2)".
        t.options["NumberInSequence"] = "2";
        t.featureNames["Parentheses_Left"] = u"(";
        t.featureNames["Parentheses_Right"] = u")";
        // Words of the summary lines by their string id. "&Mixed" and "&Tray" carry an ampersand
        // so the tests can see it removed: the lines begin with "Mixed: " and "Tray: ".
        model.data.strings = {{3038, u"&Mixed"}, {3039, u"&Tray"}, {3040, u"Front"}, {3043, u"OHP"},
                              {3044, u"Auto Feed"}, {35091, u"()"}, {35092, u"[]"}};
    }

    // Loads the shared fields layout followed by the summaries' layout. The marker is replaced in
    // a copy, so each call starts from the unchanged template; 8 is the length of "%BUTTON%".
    // Without an argument the buttons dialog stays empty.
    void Rules(const std::string& button = {})
    {
        std::string layout = kSummaryLayout;
        layout.replace(layout.find("%BUTTON%"), 8, button);
        model.Rules(plvtest::kFieldsLayout + layout);
    }

    // Returns what the box shows after it is told that the settings changed. The text is read from
    // the window and not from the control's own state, so the check covers what a user would see.
    // The buffer takes 1023 characters and the terminator; a longer summary would be cut and
    // compare unequal.
    std::u16string Sync(CCtrlBase* control)
    {
        // The summaries' boxes hold several lines.
        const HWND window = control->GetControlWindow();
        SetWindowLongPtrW(window, GWL_STYLE, GetWindowLongPtrW(window, GWL_STYLE) | ES_MULTILINE);
        CMsgInfo message(kMsgSettingsChanged, 0, 0, dialog);
        control->SyncFromFeature(message);
        WCHAR text[1024] = {};
        GetWindowTextW(control->GetControlWindow(), text, 1024);
        return text;
    }
};

TEST_F(CSummariesTest, TheFinishingSummaryHasALineForEachFinishingInUse)
{
    Rules();
    // One box serves all cases, so text left over from an earlier case would show up in a later
    // one.
    auto* summary = Open<CEditBox_FinishingSummary>("EDT_T003_FinishingSummary");
    struct CCase
    {
        const char* name;
        std::map<std::string, std::string> settings;
        const char16_t* text;
    };
    // Each case lists only what differs from the first options. Staple1 adds a colon and the name
    // of the 1Staple position on lines of its own; with mixed sizes both the colon and the
    // position go. Punching has no position of its own here and borrows that of 2Staple, "Left". A
    // Z-fold shows its orientation in place of "On". The collation line comes last, and a fax has
    // no lines at all.
    const CCase cases[] = {
        {"a fax", {{"JobType", "Fax"}, {"StapleInMenu", "Staple1"}}, u""},
        {"collation only", {}, u"Collate On"},
        {"one staple and its position", {{"StapleInMenu", "Staple1"}},
         u"StapleInMenu Staple1:\r\nTop\r\nLeft\r\nCollate On"},
        {"staples of a mixed-size job", {{"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"}},
         u"StapleInMenu Staple1\r\nCollate On"},
        {"punching at the two-staple position", {{"PunchHoleInMenu", "2Holes"}},
         u"PunchHoleInMenu 2Holes:\r\nLeft\r\nCollate On"},
        {"a fold of the title table", {{"FoldingType", "BiFoldSingleInside"}},
         u"Bi-Fold: FoldingType BiFoldSingleInside\r\nCollate On"},
        {"a fold titled by its own name", {{"FoldingType", "Gate"}}, u"Gate Title: FoldingType Gate\r\nCollate On"},
        {"a Z-fold", {{"ZFoldHalfSheet", "On"}, {"Collate", "Off"}},
         u"Z-Fold: ZFoldHalfSheetOrientation Left\r\nCollate Off"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The settings outlive a case, so each feature that a case may change is put back first. A
        // feature newly used in a case must be added to this list, or it leaks into the cases
        // after it.
        for (const char* feature : {"JobType", "StapleInMenu", "PunchHoleInMenu", "FoldingType", "ZFoldHalfSheet",
                                    "Collate", "EnableMixSizePrint"})
            t.options[feature] = t.optionLists[feature].front();
        for (const auto& [feature, option] : c.settings) t.options[feature] = option;
        EXPECT_EQ(Sync(summary), c.text);
    }
}

// The plug-in texts of the table, and the model's string library for the rest: the loader's
// text 24821 holds a number that an offset id cut to 16 bits would read.
class CStringLibraryDataMgr : public plvtest::CControlsDataMgr
{
public:
    // Each id asked for, in order, whether or not a text was found. The test uses it to prove that
    // no other id was tried.
    std::vector<UINT> asked;
    bool GetPlugInString(UINT id, std::u16string& text) override
    {
        asked.push_back(id);
        // The table wins. Only an id it lacks goes on to the string resources of the running
        // module, which is how a shortened id would find a real text and be noticed.
        if (plvtest::CControlsDataMgr::GetPlugInString(id, text)) return true;
        WCHAR buffer[256] = {};
        const int length = LoadStringW(GetModuleHandleW(nullptr), id, buffer, 256);
        // LoadStringW gives 0 for an id without a text. That is reported as a failure, before
        // anything is assigned.
        if (length <= 0) return false;
        text.assign(buffer, static_cast<size_t>(length));
        return true;
    }
};

TEST_F(CSummariesTest, ControlsMoveUpByTheOffsetOnlyWithoutAFinisher)
{
    Rules();
    t.Feature("Finisher", {"None", "Installed"});
    t.Feature("CoilPunch", {"False", "True"});
    struct CCase
    {
        const char* name;
        std::map<std::string, std::string> settings;
        const char16_t* offsetText; // null: none in the table
        bool applies;
        INT32 dy;
    };
    // The number is read from the start of the text: leading blanks are skipped, a sign counts and
    // anything behind the digits is ignored, so "\t-7 units" gives -7. A text without a number, or
    // no text, still counts as applying, with an offset of 0. One setting that rules the offset
    // out is enough to give false and 0, even though the text holds 12.
    const CCase cases[] = {
        {"the printer language", {{"PDLKind", "KVL"}}, u" 12", false, 0},
        {"no finisher", {}, u" 12", true, 12},
        {"a negative offset", {}, u"\t-7 units", true, -7},
        {"no number", {}, u"none", true, 0},
        {"a finisher", {{"Finisher", "Installed"}}, u" 12", false, 0},
        {"the ZQ feature set", {{"pfsst_FeatureSet", "ZQ"}}, u" 12", false, 0},
        {"a coil punch", {{"CoilPunch", "True"}}, u" 12", false, 0},
        {"an offset text the library cannot hold", {}, nullptr, true, 0},
    };
    CStringLibraryDataMgr data;
    // This manager shares the fixture's settings, rules and layout, so only the lookup of texts
    // differs from the other tests.
    data.SetDeviceModelMgr(&t);
    data.SetCstHandler(model.handler.get());
    data.SetLayoutHandler(model.layout.get());
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The starting state is the one in which the offset applies. MN replaces the fixture's ZQ,
        // which would rule the offset out in every case.
        t.options["PDLKind"] = "PS";
        t.options["Finisher"] = "None";
        t.options["CoilPunch"] = "False";
        t.options["pfsst_FeatureSet"] = "MN";
        for (const auto& [feature, option] : c.settings) t.options[feature] = option;
        data.strings.clear();
        // A null text leaves the table empty, so the lookup falls through to the string resources.
        if (c.offsetText) data.strings[kFinisherOffsetText] = c.offsetText;
        data.asked.clear();
        // Both start at a value that no case expects. A function that returned false without
        // writing them would leave 5 and fail.
        INT32 dx = 5;
        INT32 dy = 5;
        EXPECT_EQ(GetFinisherFeatureSet(&data, dx, dy), c.applies);
        EXPECT_EQ(dx, 0);
        EXPECT_EQ(dy, c.dy);
        for (UINT id : data.asked) EXPECT_EQ(id, kFinisherOffsetText) << "no text of a cut id is read";
    }
}

TEST_F(CSummariesTest, ThePaperSummarySumsUpThePaperOfTheJob)
{
    Rules();
    auto* summary = Open<CEditBox_PaperSummary>("EDT_T003_PaperSummary");
    // What the device reports for tray 1. The tray line shows it in parentheses, and only while
    // GetTrayInfomation is "On".
    t.options["PaperSize_Tray1"] = "A4";
    t.options["PaperColor_Tray1"] = "White";
    t.options["PaperType_Tray1"] = "Tab3";
    struct CCase
    {
        const char* name;
        std::map<std::string, std::string> settings;
        const char16_t* text;
    };
    // The size comes first, then the mixed partner, then the tray or the colour and type, then the
    // front cover and OHP lines. A4 has the partner A3, while A5 has none and leaves "Mixed: "
    // empty. For the bypass tray the type comes from BypassPaperType under KVL and from PaperType
    // otherwise. The interposer's paper is named only when it is TabStock, not when it is Plain.
    const CCase cases[] = {
        {"a fax", {{"JobType", "Fax"}}, u"PaperSize: PaperSize A4"},
        {"the tray chosen automatically",
         {},
         u"PaperSize: PaperSize A4\r\nPaperColor: PaperColor White\r\nPaperType: PaperType Plain"},
        {"a tray with the device's paper",
         {{"InputBin", "Tray1"}},
         u"PaperSize: PaperSize A4\r\nTray: InputBin Tray1(PaperSize A4, PaperColor White, PaperType Tab3(2))"},
        {"a tray without the device's paper",
         {{"InputBin", "Tray1"}, {"GetTrayInfomation", "Off"}},
         u"PaperSize: PaperSize A4\r\nTray: InputBin Tray1"},
        {"the bypass tray of the printer language",
         {{"InputBin", "Bypass"}, {"PDLKind", "KVL"}},
         u"PaperSize: PaperSize A4\r\nInputBin Bypass, BypassPaperType Thick"},
        {"the bypass tray of another language",
         {{"InputBin", "Bypass"}, {"PaperType", "Tab3"}},
         u"PaperSize: PaperSize A4\r\nInputBin Bypass, PaperType Tab3(2)"},
        {"a tab sheet on a printer",
         {{"InputBin", "Auto"}, {"PaperType", "Tab3"}, {"pfsst_DeviceType", "Printer"}},
         u"PaperSize: PaperSize A4\r\nPaperColor: PaperColor White\r\nPaperType: PaperType Tab3(2)"},
        {"mixed sizes without a partner",
         {{"EnableMixSizePrint", "True"}, {"PaperSize", "A5"}, {"JobType", "NormalPrint"}},
         u"PaperSize: PaperSize A5\r\nMixed: \r\nPaperColor: PaperColor White\r\nPaperType: PaperType Plain"},
        {"mixed sizes with a partner",
         {{"EnableMixSizePrint", "True"}, {"InputBin", "Tray2"}, {"GetTrayInfomation", "Off"}},
         u"PaperSize: PaperSize A4\r\nMixed: PaperSize A3\r\nTray: InputBin Tray2"},
        {"a front cover from the interposer",
         {{"AddFrontCover", "On"}, {"FrontCoverTray", "Interposer"}, {"InputBin", "Tray2"}, {"GetTrayInfomation", "Off"}},
         u"PaperSize: PaperSize A4\r\nTray: InputBin Tray2\r\nFront: FrontCoverTray Interposer"},
        {"a front cover of tab stock",
         {{"AddFrontCover", "On"}, {"FrontCoverTray", "Interposer"}, {"InterposerPaperType", "TabStock"},
          {"InputBin", "Tray2"}, {"GetTrayInfomation", "Off"}},
         u"PaperSize: PaperSize A4\r\nTray: InputBin Tray2\r\nFront: FrontCoverTray Interposer, InterposerPaperType TabStock"},
        {"transparency separators fed automatically",
         {{"SeparatorOptions", "Blank"}, {"InputBin", "Tray2"}, {"GetTrayInfomation", "Off"}},
         u"PaperSize: PaperSize A4\r\nTray: InputBin Tray2\r\nOHP: Auto Feed"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // PaperColor, BypassPaperType and OHPPaperTray are left out because no case changes them;
        // they keep their first options, White, Thick and Auto.
        for (const char* feature : {"JobType", "PaperSize", "InputBin", "PaperType", "PDLKind", "pfsst_DeviceType",
                                    "EnableMixSizePrint", "AddFrontCover", "FrontCoverTray", "InterposerPaperType",
                                    "SeparatorOptions", "GetTrayInfomation"})
            t.options[feature] = t.optionLists[feature].front();
        for (const auto& [feature, option] : c.settings) t.options[feature] = option;
        EXPECT_EQ(Sync(summary), c.text);
    }
}

// The short name of a size is the part before its parentheses. A4 and A5 are both given names that
// shorten to "A4", so with one in each tray the short name could not tell them apart and the full
// name must appear.
TEST_F(CSummariesTest, TwoTraysWithOneShortNameShowTheFullNames)
{
    Rules();
    auto* summary = Open<CEditBox_PaperSummary>("EDT_T003_PaperSummary");
    t.optionNames[{"PaperSize", "A4"}] = u"A4 (210 x 297 mm)";
    t.optionNames[{"PaperSize", "A5"}] = u"A4 (148 x 210 mm)";
    // The percent signs would be taken for places if the name were ever used as a format. They
    // must come out unchanged.
    t.optionNames[{"PaperSize", "Letter"}] = u"100% Letter %s (8.5 x 11\")";
    t.options["InputBin"] = "Tray2";
    t.options["PaperSize_Tray1"] = "A4";
    // Tray 2 is the one shown, but the clash arises only because tray 1 holds the other "A4". The
    // tray line therefore depends on the paper of both trays.
    t.options["PaperSize_Tray2"] = "A5";
    EXPECT_EQ(Sync(summary), u"PaperSize: A4 (210 x 297 mm)\r\nTray: InputBin Tray2(A4 (148 x 210 mm))");
    // A size loaded in one tray shows its short name, a "%" in it as written.
    t.options["PaperSize_Tray2"] = "Letter";
    EXPECT_EQ(Sync(summary), u"PaperSize: A4 (210 x 297 mm)\r\nTray: InputBin Tray2(100% Letter %s)");
}

// Clicking the box gives it the focus, which is the trigger under test. A missing button counts as
// permission and only a disabled one blocks the menu. The summary of the D007 dialog opens none,
// even with the button enabled.
TEST_F(CSummariesTest, FocusingThePaperSummaryOpensThePaperMenuWhileItsButtonAllows)
{
    std::vector<PlvMenuShowing> shown;
    // The hook holds a reference to `shown`, so it has to be taken out before this test returns.
    PlvSetMenuHook([&](const PlvMenuShowing& showing) -> UINT {
        shown.push_back(showing);
        return 0;
    });
    struct CCase
    {
        const char* name;
        bool button;
        bool enabled;
        const char* summary;
        size_t menus;
    };
    const CCase cases[] = {
        {"without the button", false, true, "EDT_T003_PaperSummary", 1},
        {"with the button enabled", true, true, "EDT_T003_PaperSummary", 1},
        {"with the button disabled", true, false, "EDT_T003_PaperSummary", 0},
        {"a dialog's summary", true, true, "EDT_D007_PaperSummary", 0},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The controls of the previous case are closed before the layout they were made from is
        // replaced.
        CloseControls();
        Rules(c.button ? kSelectPaperButton : std::string());
        // The window's state is set before the summary is opened and clicked, so the click meets
        // the state the case describes.
        EnableWindow(Item(121), c.enabled ? TRUE : FALSE);
        shown.clear();
        auto* summary = Open<CEditBox_PaperSummary>(c.summary);
        PlvUserClick(summary->GetControlWindow());
        // The box must give up the focus in each case, including those that show no menu.
        EXPECT_NE(GetFocus(), summary->GetControlWindow()) << "the focus moved on first";
        EXPECT_EQ(shown.size(), c.menus);
    }
    // Item 121 was left enabled by the last case, but it is set again so that a reordered table
    // cannot leave it disabled.
    EnableWindow(Item(121), TRUE);
    PlvSetMenuHook(nullptr);
}

} // namespace
} // namespace Zqpf

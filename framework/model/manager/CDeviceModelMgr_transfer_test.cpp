// The device model manager's follow-up of settings transfers and its print preparation.

#include "framework/model/manager/CDeviceModelMgr.h"

#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/testing/cst_doubles.h"
#include "framework/model/testing/text_manager.h"
#include "framework/settings/user_registry.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using plvtest::CFeatureOption;

// A pick-one feature with the options "Default" (its default) and "Changed".
std::string PickOne(const std::string& keyword, const std::string& kept = "TEMPORARY",
                    const std::string& extra = "")
{
    // The extra text lands between the input type and the default option, which is where a test
    // slips in its customisation lines. The storage "OEMDM_MUST" also gets a BYTE data type, while
    // the other storages get none.
    return "*Feature: " + keyword + "\n{\n    *OEMDataType: " + kept + "\n" +
           (kept == "OEMDM_MUST" ? "    *DataType: BYTE\n" : "") + "    *InputType: PickOne\n" + extra +
           "    *DefaultOption: Default\n    *Option: Default\n    {\n    }\n    *Option: Changed\n    {\n   "
           " }\n}\n";
}

// The paper-size feature over the Unidrv core's "PageSize" ("A4" and "LETTER"), with "A4" the
// default.
const char* const kPaperSize = R"(*Feature: PaperSize
{
    *OEMDataType: TEMPORARY
    *GPDKeywordMap: PageSize
    *InputType: PickOne
    *DefaultOption: A4
    *Option: A4
    {
        *GPDKeywordMap: A4
        *dmPaperSize: 9
    }
    *Option: Letter
    {
        *GPDKeywordMap: LETTER
        *dmPaperSize: 1
    }
}
)";

// A paper feature that takes its papers from "PaperSize", as the descriptions write them.
std::string PaperText(const std::string& keyword)
{
    // It writes no options of its own, so a description using it also needs kPaperSize, whose "A4"
    // and "Letter" are the names the tests set.
    return "*Feature: " + keyword +
           "\n{\n    *OEMDataType: TEMPORARY\n    *DataType: STR(64)\n    *DefaultOption: A4\n}\n";
}

// The papers' own classes answer the country's paper as their default: "A4" here.
class CountryWithA4 : public ::testing::Test
{
protected:
    // The country has to stand before a description is built or a default is read, because the
    // paper defaults are computed from it. TearDown clears it so that the setting does not reach
    // other tests.
    void SetUp() override { PlvSetSetting("Locale_ICOUNTRY", "49"); }
    void TearDown() override { PlvClearSetting("Locale_ICOUNTRY"); }
};

// "Other" is the control among these: it belongs to neither set of reset features in the test
// below, so it moves just when the whole temporary store starts afresh.
const char* const kResetFeatures[] = {"AccountingSystem",
                                      "wmLogfont",
                                      "FormFolder",
                                      "RegionalPaperSetting",
                                      "SwitchPaperSize",
                                      "SPPaperSize",
                                      "SPPaperSize2nd",
                                      "wmPreviewPaperSize",
                                      "Units",
                                      "Other"};

// These three are changed to "Letter" instead of "Changed", since their options come from the
// paper size feature, which knows "A4" and "Letter".
const std::set<std::string> kResetPapers = {"SPPaperSize", "SPPaperSize2nd", "wmPreviewPaperSize"};

// The reset features as their classes hold them: the papers over "PaperSize", the default font as
// its bytes, the form folder as a text, the units and the regional paper defaults with the option
// their class computes for the user's locale and country (en-US, 49) among their options.
std::string ResetDescription()
{
    std::string text = std::string("*ModelName: \"Transfer Test\"\n") + kPaperSize;
    for (const char* keyword : kResetFeatures) {
        const std::string name = keyword;
        if (kResetPapers.count(name))
            text += PaperText(name);
        else if (name == "wmLogfont")
            text += "*Feature: wmLogfont\n{\n    *OEMDataType: TEMPORARY\n    *DataType: BYTE(92)\n"
                    "    *DefaultOption: 0\n}\n";
        else if (name == "FormFolder")
            text += "*Feature: FormFolder\n{\n    *OEMDataType: TEMPORARY\n    *DataType: STR(260)\n"
                    "    *InputType: Text\n    *DefaultOption: \"\"\n}\n";
        else if (name == "Units" || name == "RegionalPaperSetting" || name == "SwitchPaperSize") {
            // The last branch stands for "SwitchPaperSize", the one name left by the condition
            // above. Each computed name is written both as the default and as an option, so the
            // default names an option that exists.
            const std::string computed = name == "Units"                  ? "Inches"
                                         : name == "RegionalPaperSetting" ? "Legal13"
                                                                          : "Taiwan";
            text +=
                "*Feature: " + name +
                "\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DefaultOption: " + computed +
                "\n    *Option: " + computed + "\n    {\n    }\n    *Option: Changed\n    {\n    }\n}\n";
        } else
            text += PickOne(name);
    }
    return text;
}

using CDeviceModelMgrTransferTest = CountryWithA4;

// Each row moves all ten features off their defaults, runs one transfer, and then expects every
// feature either back at its default or still at the changed value. A feature reset by mistake
// therefore fails just as one that was forgotten.
TEST_F(CDeviceModelMgrTransferTest, LoadsResetTheFeaturesOfTheirKind)
{
    // The value each reset feature is changed to.
    const auto changed = [&](const std::string& keyword) -> std::string {
        // The font is declared as BYTE(92) and is written in hexadecimal, two digits a byte: "01"
        // and 182 zeros make 184 digits, which is 92 bytes.
        if (kResetPapers.count(keyword)) return "Letter";
        return keyword == "wmLogfont" ? "01" + std::string(182, '0') : "Changed";
    };
    // This set and the next share no feature, so a transfer that picked the wrong one shows up in
    // both directions.
    const std::set<std::string> resetTable = {"AccountingSystem", "wmLogfont", "FormFolder",
                                              "RegionalPaperSetting", "SwitchPaperSize"};
    const std::set<std::string> specialPages = {"SPPaperSize", "SPPaperSize2nd", "wmPreviewPaperSize",
                                                "Units"};
    struct Row
    {
        const char* name;
        INT kind;
        bool resetFlag;
        std::set<std::string> reset;
    };
    // The flag decides the outcome for kind 4 alone among these rows: without it nothing is reset,
    // with it the special-page set is. Kind 7 gives the same result either way.
    const Row rows[] = {
        {"kind 7 resets the reset table", 7, false, resetTable},
        {"kind 7 with the flag still only the table", 7, true, resetTable},
        // A load of kind 8 starts every store afresh, the temporary store included.
        {"kind 8 starts the temporary values afresh",
         8,
         false,
         {std::begin(kResetFeatures), std::end(kResetFeatures)}},
        {"kind 1 resets the special-page papers", 1, false, specialPages},
        {"kind 2 resets the special-page papers", 2, false, specialPages},
        {"kind 3 resets the special-page papers", 3, false, specialPages},
        {"kind 4 without the flag resets nothing", 4, false, {}},
        {"kind 4 with the flag resets the special-page papers", 4, true, specialPages},
        {"kind 0 resets nothing", 0, false, {}},
    };
    // The units' computed default is the user's locale's.
    PlvSetSetting("UserLocale", "en-US");
    // One model serves all rows and is built again at the start of each, so a row must not depend
    // on what the one before it left behind.
    plvtest::CTextManager model;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(model.Build(ResetDescription()));
        // A fresh build has to forget the kind of the previous row's transfer.
        EXPECT_EQ(model.manager->GetTransferKind(), Zqpf::CDeviceModelMgr::kNoTransfer);
        // A reset feature goes back to its default as its class computes it.
        std::map<std::string, std::string> defaults;
        // The defaults are read from the manager, not taken from the description text, because
        // some classes compute their own. Reading them for each row keeps the expectation in step
        // with the model just built.
        for (const char* keyword : kResetFeatures) {
            std::list<std::string> values;
            ASSERT_EQ(model.manager->GetFeatureAttributeString(keyword, "DefaultOption", values), S_OK);
            defaults[keyword] = values.front();
            ASSERT_EQ(model.manager->SetOptionString(keyword, changed(keyword)), S_OK) << keyword;
        }
        // The description gives this feature an empty default, so a folder name here shows that
        // the class's answer replaced it.
        EXPECT_NE(defaults["FormFolder"], "") << "the folder the form folder's class makes";
        EXPECT_EQ(defaults["SPPaperSize"], "A4") << "the country's paper";
        // This overload returns nothing, so its effect is judged by the options, the kind and the
        // state flag afterwards. The third argument is the state flag and the last is the one the
        // rows vary.
        model.manager->TransferSettings(model.printer, row.kind, false, row.resetFlag);
        for (const char* keyword : kResetFeatures)
            EXPECT_EQ(model.Option(keyword), row.reset.count(keyword) ? defaults[keyword] : changed(keyword))
                << keyword;
        // The kind is remembered even by rows that reset nothing, such as kind 0.
        EXPECT_EQ(model.manager->GetTransferKind(), row.kind);
        EXPECT_FALSE(model.manager->GetStateFlag());
    }
    // Kind 0 resets nothing, so this call just shows that the third argument is what GetStateFlag
    // answers; the rows above all passed false.
    model.manager->TransferSettings(model.printer, 0, true, false);
    EXPECT_TRUE(model.manager->GetStateFlag());
}

// Three values tell the outcomes apart for the form folder: "Saved" means loaded, "Later" means
// left alone, and anything else means reset. The font feature shows the opposite case, where no
// loaded value protects it.
TEST_F(CDeviceModelMgrTransferTest, KindEightKeepsAResetFeatureItsStorageLoaded)
{
    // "FormFolder" lives in storage 5 (outside the DEVMODE, in the printer's data for these
    // transfers), "wmLogfont" in the temporary store, which storage 5 does not hold.
    const std::string text = "*Feature: FormFolder\n{\n    *OEMDataType: OEMDM\n    *DataType: STR(64)\n"
                             "    *InputType: Text\n    *DefaultOption: \"\"\n}\n" +
                             PickOne("wmLogfont");
    plvtest::CTextManager model;
    ASSERT_TRUE(model.Build(text));
    ASSERT_EQ(model.manager->SetOptionString("FormFolder", "Saved"), S_OK);
    // This transfer has to come between the two settings: it leaves "Saved" in the printer's data,
    // and "Later" is then set in the model without being transferred.
    ASSERT_EQ(model.manager->TransferSettings(model.printer, 1), S_OK);
    ASSERT_EQ(model.manager->SetOptionString("FormFolder", "Later"), S_OK);
    ASSERT_EQ(model.manager->SetOptionString("wmLogfont", "Changed"), S_OK);

    model.manager->TransferSettings(model.printer, 8, false, false);
    EXPECT_EQ(model.Option("FormFolder"), "Saved") << "loaded from the printer's data: not reset";
    // Here the font feature is a plain pick-one feature, so its default reads as an option name
    // and not as bytes.
    EXPECT_EQ(model.Option("wmLogfont"), "Default");
}

// The customised default differs from the ordinary one for each flagged feature, so the option
// found after the transfer tells which of the two was applied.
TEST_F(CDeviceModelMgrTransferTest, CustomisationDefaultsFollowLoadsOfACustomisedDriver)
{
    // These lines go in as the extra text of PickOne, giving a feature whose ordinary default is
    // "Default" and whose customised default is "Changed".
    const std::string flag = "    *CustomizeFlag: DefaultOption\n    *CustomizedDefault: Changed\n";
    // "Temporary" is kept in the temporary store, "Devmode" in the DEVMODE; neither store loads
    // anything for the kinds used here, so only the customisation defaults move them.
    // The warning answer lives in the user's registry and reads "Show" or "NotShow": its
    // customised default is "NotShow".
    const std::string warning = "*Feature: WarningDisplaying\n{\n    *OEMDataType: TEMPORARY\n"
                                "    *InputType: PickOne\n    *CustomizeFlag: DefaultOption\n"
                                "    *CustomizedDefault: NotShow\n    *DefaultOption: Show\n"
                                "    *Option: Show\n    {\n    }\n    *Option: NotShow\n    {\n    }\n}\n";
    // "Plain" carries no customise flag and so must stay at "Default" in every row, even where the
    // driver is customised and all flagged features move.
    const std::string features = PickOne("Temporary", "TEMPORARY", flag) +
                                 PickOne("Devmode", "OEMDM_MUST", flag) + PickOne("Plain") + warning;
    struct Row
    {
        const char* name;
        bool customised;
        INT kind;
        std::map<std::string, std::string> after;
    };
    // Comparing the first two rows separates the kinds: kind 2 moves the flagged temporary feature
    // but neither the DEVMODE one nor the warning answer, while kind 8 moves all three. The last
    // row repeats kind 8 without customisation, and nothing moves.
    const Row rows[] = {
        {"kind 2: the temporary features",
         true,
         2,
         {{"Temporary", "Changed"},
          {"Devmode", "Default"},
          {"Plain", "Default"},
          {"WarningDisplaying", "Show"}}},
        {"kind 8: every feature",
         true,
         8,
         {{"Temporary", "Changed"},
          {"Devmode", "Changed"},
          {"Plain", "Default"},
          {"WarningDisplaying", "NotShow"}}},
        {"not customised: none",
         false,
         8,
         {{"Temporary", "Default"},
          {"Devmode", "Default"},
          {"Plain", "Default"},
          {"WarningDisplaying", "Show"}}},
    };
    plvtest::CTextManager model;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Just the top-level keyword is left out for an uncustomised driver. The features keep
        // their customise flags, which shows that the flags alone have no effect.
        ASSERT_TRUE(model.Build(std::string(row.customised ? "*CustomizedDriver: True\n" : "") + features));
        EXPECT_EQ(model.manager->IsCustomizeLoaded(), row.customised);
        // The printer's per-user key, where the warning answer is kept.
        std::u16string key;
        // The key must exist before the options are set, because the warning answer is written
        // there.
        ASSERT_TRUE(Zqpf::GetPrinterUserKey(model.printer, key));
        ASSERT_TRUE(Zqpf::EnsurePrinterUserKey(model.printer, key));
        // Building the model again does not undo a registry value, so each feature is put back by
        // hand. Without this the "NotShow" left by the second row would still be there in the
        // third, which expects "Show".
        for (const auto& [keyword, option] : row.after)
            ASSERT_EQ(
                model.manager->SetOptionString(keyword, keyword == "WarningDisplaying" ? "Show" : "Default"),
                S_OK);
        model.manager->TransferSettings(model.printer, row.kind, false, false);
        for (const auto& [keyword, option] : row.after) EXPECT_EQ(model.Option(keyword), option) << keyword;
    }
}

TEST_F(CDeviceModelMgrTransferTest, KeepsTheRequestedPaperSizeAndAnswersNoEmulationWithoutAPolicy)
{
    plvtest::CTextManager model;
    ASSERT_TRUE(model.Build(
        PickOne("Other") +
        "*Feature: DevmodeEmulation\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n"
        "    *DefaultOption: On\n    *Option: On\n    {\n    }\n    *Option: Off\n    {\n    }\n}\n"));
    // Both start at 1 so that the zeros expected next prove that GetValuePair wrote them.
    WORD paper = 1;
    DWORD fields = 1;
    model.manager->GetValuePair(&paper, &fields);
    EXPECT_EQ(paper, 0);
    EXPECT_EQ(fields, 0u);
    model.manager->SetValuePair(9, 2);
    model.manager->GetValuePair(&paper, &fields);
    EXPECT_EQ(paper, 9);
    EXPECT_EQ(fields, 2u);
    EXPECT_FALSE(model.manager->IsDevmodeEmulation()) << "\"On\", but no configuration file";
}

// Print preparation over a constraint engine of tables.
class CDeviceModelMgrPrintTest : public CountryWithA4
{
protected:
    // The base comes first so that the country is known when the description is built. One test
    // also calls this itself, to get a fresh model for each of its rows.
    void SetUp() override
    {
        CountryWithA4::SetUp();
        std::string text = PickOne("OutputBin") + kPaperSize + PickOne("Staple");
        // All three are declared as features, but the tab below has no control for
        // "BodyPaperSize". That leaves it outside the group that is reset, next to two papers that
        // are inside.
        for (const char* size : {"FinishingSize", "BodyPaperSize", "CoverPaperSize"}) text += PaperText(size);
        text += PickOne("CreepWidth");
        text += "*Feature: EnablePerfectBinding\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n"
                "    *DefaultOption: False\n    *Option: False\n    {\n    }\n    *Option: True\n    {\n    "
                "}\n}\n";
        // The finishing size sits directly on the tab, while the cover size and the creep sit one
        // level down in a group. Resetting all of them therefore takes a walk through the nested
        // controls, not just the tab's direct children.
        text += R"(
*Tab: TAB_T018_PerfectBinding
{
    *ComboBox: CMB_T018_FinishingSize
    {
        *Feature: FinishingSize
    }
    *StaticTextWithGroup: GRP_T018_Cover
    {
        *ComboBox: CMB_T018_CoverPaperSize
        {
            *Feature: CoverPaperSize
        }
        *ComboBox: CMB_T018_Creep
        {
            *Feature: CreepWidth
        }
    }
}
)";
        ASSERT_TRUE(m_model.Build(text));
    }

    std::vector<std::string> Asked(const std::string& prefix) const
    {
        // The prefix has to match at the very start of a recorded call, so "ChangeOption Printing"
        // does not pick up "OutputBin ChangeOption [=]".
        std::vector<std::string> asked;
        for (const std::string& call : m_table.calls)
            if (call.rfind(prefix, 0) == 0) asked.push_back(call);
        return asked;
    }

    plvtest::CTextManager m_model;
    // The engine keeps a pointer to this table, so the table is declared first and is destroyed
    // last.
    plvtest::CTableCstHandler m_table;
    plvtest::CTestCstEngine m_engine{&m_table};
};

// The first row has nothing to set, the second has one change, and the third has two, which makes
// the preparation fail. Only after the output bin step succeeds are the job's final solutions
// asked for, so the failing row keeps both defaults.
TEST_F(CDeviceModelMgrPrintTest, TheOutputBinIsReChosenOnceAndTheFinalSolutionsApplied)
{
    struct Row
    {
        const char* name;
        std::vector<CFeatureOption> proposal;
        bool prepared;
        const char* outputBin;
        const char* paperSize;
    };
    const Row rows[] = {
        {"no change proposed", {}, true, "Changed", "Letter"},
        {"one change is set", {{"OutputBin", "Default"}}, true, "Changed", "Letter"},
        {"two changes fail", {{"OutputBin", "Default"}, {"Staple", "Changed"}}, false, "Default", "A4"},
    };
    plvtest::CLentCstEngine lent(&m_engine);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The paper lives in the public DEVMODE and the core's settings: both start afresh too.
        m_model.devmode = DEVMODEW{};
        m_model.devmode.dmSize = sizeof(DEVMODEW);
        m_model.uni.features["PageSize"].current = "A4";
        // This smaller description replaces the one from SetUp; it has no perfect binding feature
        // and no tab, so the group reset plays no part here.
        ASSERT_TRUE(m_model.Build(PickOne("OutputBin") + kPaperSize + PickOne("Staple")));
        // The table outlives the rows, so its record is emptied for the counts below to cover this
        // row alone.
        m_table.calls.clear();
        m_engine.outputBinProposal = row.proposal;
        // The job's final solutions: both pairs are set.
        m_table.changes[{"Printing", "START"}] = {{"OutputBin", "Changed"}, {"PaperSize", "Letter"}};
        EXPECT_EQ(m_model.manager->PrepareRenderSettings(), row.prepared);
        // This holds for the failing row as well, so the load happens before the proposal is
        // judged.
        EXPECT_EQ(m_model.manager->GetTransferKind(), 4) << "the job's settings were loaded first";
        EXPECT_EQ(m_model.Option("OutputBin"), row.outputBin);
        EXPECT_EQ(m_model.Option("PaperSize"), row.paperSize);
        EXPECT_EQ(m_model.Option("Staple"), "Default") << "a refused proposal sets nothing";
        // The question is put once in every row, whether or not the engine proposes a change.
        EXPECT_EQ(Asked("OutputBin ChangeOption"), std::vector<std::string>{"OutputBin ChangeOption [=]"});
        EXPECT_EQ(Asked("ChangeOption Printing"),
                  row.prepared ? std::vector<std::string>{"ChangeOption Printing=START"}
                               : std::vector<std::string>{});
    }
    // The manager keeps the handler it made for the first preparation.
    m_table.calls.clear();
    // The last row left its two-change proposal behind, which would make these preparations fail.
    m_engine.outputBinProposal.clear();
    EXPECT_TRUE(m_model.manager->PrepareRenderSettings());
    EXPECT_TRUE(m_model.manager->PrepareRenderSettings());
    EXPECT_EQ(Asked("CreateHandler").size(), 0u);
}

// Two different causes are covered in turn: first no engine is there at all, then an engine is
// lent that refuses to make a handler.
TEST_F(CDeviceModelMgrPrintTest, FailsWithoutAConstraintHandler)
{
    EXPECT_FALSE(m_model.manager->PrepareRenderSettings()) << "no engine lent";
    m_engine.refuseHandlers = true;
    plvtest::CLentCstEngine lent(&m_engine);
    EXPECT_FALSE(m_model.manager->PrepareRenderSettings());
    EXPECT_FALSE(m_model.manager->EnsureConstraintHandler());
    EXPECT_TRUE(m_model.manager->IsBelowConstraintLevel("Staple")) << "no handler: below the limit";
}

// One hidden size is enough to reset the finishing size, the cover size and the creep together,
// though the last two rows show that both the hidden size and perfect binding are needed.
TEST_F(CDeviceModelMgrPrintTest, AHiddenPerfectBindingSizeResetsTheWholeGroup)
{
    struct Row
    {
        const char* name;
        const char* perfectBinding;
        bool coverHidden;
        bool reset;
    };
    const Row rows[] = {
        {"a hidden cover size resets the group", "True", true, true},
        {"nothing hidden resets nothing", "True", false, false},
        {"without perfect binding nothing is checked", "False", true, false},
    };
    // The reset value is compared just for members of the group, so the entry of "BodyPaperSize"
    // is a filler that no check reads.
    struct Values
    {
        const char* changed;
        const char* reset;
        bool inGroup;
    };
    // A reset takes each size to its own default: the finishing and cover sizes answer the
    // country's papers for the perfect binding.
    const std::map<std::string, Values> sizes = {
        {"FinishingSize", {"Letter", "A4", true}},
        {"CoverPaperSize", {"Letter", "A3", true}},
        {"CreepWidth", {"Changed", "Default", true}},
        {"BodyPaperSize", {"Letter", "", false}},
    };
    plvtest::CLentCstEngine lent(&m_engine);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // This builds the model again for the row, which also undoes the options that the row
        // before it set or reset.
        SetUp();
        ASSERT_EQ(m_model.manager->SetOptionString("EnablePerfectBinding", row.perfectBinding), S_OK);
        // SetUp leaves the constraint table alone, so a level from an earlier row has to be
        // removed here.
        m_table.optionLevels.clear();
        // The level is put on "Letter", the very option the cover size is given next, so it is the
        // current choice that counts as hidden.
        if (row.coverHidden) m_table.optionLevels["CoverPaperSize"] = {{"Letter", 5}};
        for (const auto& [size, values] : sizes)
            ASSERT_EQ(m_model.manager->SetOptionString(size, values.changed), S_OK) << size;
        // A hidden size is repaired and does not stop the job: the preparation succeeds in all
        // three rows.
        EXPECT_TRUE(m_model.manager->PrepareRenderSettings());
        for (const auto& [size, values] : sizes)
            EXPECT_EQ(m_model.Option(size), row.reset && values.inGroup ? values.reset : values.changed)
                << size;
    }
}

// Levels 8 and 9 fall on the two sides of the limit: "Punch" at 8 is below it, "Staple" at 9 is
// not. A feature without a level, such as "Unknown", counts as below.
TEST_F(CDeviceModelMgrPrintTest, ConstraintLevelsComeFromAHandlerThatEvaluatedAfresh)
{
    plvtest::CLentCstEngine lent(&m_engine);
    m_table.featureLevels = {{"Staple", 9}, {"Punch", 8}};
    // This first question makes the handler and has it evaluate once; the two questions after it
    // use the same handler and add no evaluation.
    EXPECT_FALSE(m_model.manager->IsBelowConstraintLevel("Staple"));
    EXPECT_TRUE(m_model.manager->IsBelowConstraintLevel("Punch"));
    EXPECT_TRUE(m_model.manager->IsBelowConstraintLevel("Unknown"));
    EXPECT_EQ(Asked("RefreshFeatureConstraints").size(), 1u) << "only when the handler was made";
    // Asking for the handler outright evaluates again even though it exists: the count goes from 1
    // to 2, while the number of handlers made stays at 1.
    EXPECT_TRUE(m_model.manager->EnsureConstraintHandler());
    EXPECT_EQ(Asked("RefreshFeatureConstraints").size(), 2u);
    EXPECT_EQ(Asked("CreateHandler").size(), 1u);
}

} // namespace

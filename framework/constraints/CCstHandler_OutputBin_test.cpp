/*
 * Checks the bin choice end to end: settings go into a table-backed manager, a real CCstHandler is
 * wrapped, and both the chosen bin and the resulting proposal are compared. One table-driven test
 * covers the finishers, output methods and finishing options; the others cover a description
 * without the macro, creation through the engine, and a sample model whose "OutputBin" lacks the
 * chosen bin. The table tests share the fixture's manager, so each of them calls Settings before
 * it asks for a choice.
 */
#include "framework/constraints/CCstHandler_OutputBin.h"

#include "framework/constraints/CCstHandler.h"
#include "framework/constraints/constraint_engine.h"
#include "framework/constraints/testhelpers/sample_manager.h"
#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/constraint_engine.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Zqpf {
namespace {

using Pairs = std::list<CSolution>;

// The output-bin choice over settings from a table, the A-finisher's macro in the description.
class CCstHandlerOutputBinTest : public ::testing::Test
{
protected:
    // The description comes first because the handler is built from a raw pointer to it. Its macro
    // returns A4 and A3, so in the AFinisher rows A4 stands for a paper that fits and B5 for one
    // that does not.
    void SetUp() override
    {
        m_description =
            plvtest::DescriptionFromText("*ConstraintMacro: CM_PaperSize_All_CanOutput_OutputBin_AFinisher\n"
                                         "{\n    *Return: LIST(A4,A3)\n}\n",
                                         u"C:\\m\\outbin.dxd");
        m_handler = CCstHandler::CreateInstance(m_description.get(), &m);
    }

    // The settings with nothing finished, delivered to "CenterTray", and `changes` over them.
    void Settings(const std::map<std::string, std::string>& changes)
    {
        // Replaces the whole table, so nothing from an earlier row survives. "Stacker" and
        // "OffsetStacking" must be spelled out in this baseline: left out, they would read as
        // empty and count as a stacker present and offset stacking on.
        m.options = {{"Finisher", "None"},
                     {"Stacker", "False"},
                     {"OutputBin", "CenterTray"},
                     {"StapleInMenu", "Off"},
                     {"EnableMixSizePrint", "False"},
                     {"PunchHoleInMenu", "None"},
                     {"FoldingType", "Off"},
                     {"OffsetStacking", "None"},
                     {"PageLayout", "None"},
                     {"Orientation", "Portrait"}};
        m.globals.clear();
        for (const auto& [feature, option] : changes) {
            // The key's first character picks the table: a leading "*" marks a global attribute,
            // all else is an option. The value "(none)" removes the option, which is how a row
            // describes a model without that feature.
            if (feature.starts_with("*")) {
                m.globals[feature] = option;
            } else if (option == "(none)") {
                m.options.erase(feature);
            } else {
                m.options[feature] = option;
            }
        }
    }

    // Declared first so that it is destroyed last: the handler holds pointers to both this manager
    // and the description, and members are destroyed in reverse order.
    plvtest::CTableManager m;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> m_description;
    std::unique_ptr<CCstHandler> m_handler;
};

// Each row names only what differs from the baseline. Several rows come in pairs that differ in
// one setting, such as the catch tray or the stacker, so a failing row points at the condition
// that decided it.
TEST_F(CCstHandlerOutputBinTest, TheDefaultBinFollowsTheFinisherAndTheFinishing)
{
    // Starts with "*", so Settings files it under the globals. With it "True" an idle CFinisher
    // delivers to "CenterTrayALT", without it to "TopTray".
    const std::string center = "*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:";
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> settings;
        const char* bin;
    };
    // Some rows pin an order of tests. "Sideways" is no known method, becomes 0 and falls through
    // to the CFinisher's own default, "TopTray". The folded and stapled row reaches "BookletTray"
    // only if its staple code is not an ordinary one, since ordinary staples are tested before
    // booklets. The offset DFinisher row starts at "HCSTopTray" and is then moved to
    // "FinisherTray". In the fitted AFinisher row "PaperSize" is A4, which is in the list, but the
    // "OutputPaperSize" of B5 is what gets tested, hence "SideTray".
    const Row rows[] = {
        {"a mailbox job with the A finisher",
         {{"JobType", "SaveToMailBox"}, {"Finisher", "AFinisher"}},
         "FinisherTray"},
        {"a mailbox job with the C finisher",
         {{"JobType", "SaveToMailBox"}, {"Finisher", "CFinisher"}},
         "CenterTrayALT"},
        {"a mailbox job without a finisher, stapled",
         {{"JobType", "SaveToMailBox"}, {"StapleInMenu", "Staple1"}},
         "CenterTray"},
        {"output method Top without a finisher", {{"OutputMethod", "Top"}}, "CenterTray"},
        {"output method Top with a finisher",
         {{"OutputMethod", "Top"}, {"Finisher", "BFinisher"}},
         "TopTray"},
        {"output method face up", {{"OutputMethod", "FaceUp"}}, "SideTray"},
        {"a mail bin", {{"OutputMethod", "MailBin3"}}, "MainBin3"},
        {"face down into the inner tray",
         {{"OutputMethod", "FaceDown"}, {"InnerOutputTray", "True"}},
         "CenterTrayUpper"},
        {"face down with a finisher",
         {{"OutputMethod", "FaceDown"}, {"Finisher", "CFinisher"}, {"InnerOutputTray", "True"}},
         "CenterTray"},
        {"an unknown output method", {{"OutputMethod", "Sideways"}, {"Finisher", "CFinisher"}}, "TopTray"},
        {"no finisher, no stacker", {}, "CenterTray"},
        {"no finisher, the inner tray", {{"InnerOutputTray", "True"}}, "CenterTrayLower"},
        {"no finisher, a model without a stacker feature has one", {{"Stacker", "(none)"}}, "HCSTopTray"},
        {"no finisher, a stacker and perfect binding",
         {{"Stacker", "True"}, {"EnablePerfectBinding", "True"}},
         "PerfectBindingTray"},
        {"the light finisher, stapled", {{"Finisher", "Light"}, {"StapleInMenu", "Staple1"}}, "FinisherTray"},
        {"the light finisher, offset without the catch tray",
         {{"Finisher", "Light"}, {"OffsetStacking", "On"}},
         "FinisherTray"},
        {"the light finisher, offset into the catch tray",
         {{"Finisher", "Light"}, {"OffsetStacking", "On"}, {"OffsetCatchTray", "True"}},
         "CenterTray"},
        {"the B finisher, nothing finished", {{"Finisher", "BFinisher"}}, "CenterTrayALT"},
        {"the C finisher with the center default, nothing finished",
         {{"Finisher", "CFinisher"}, {center, "True"}},
         "CenterTrayALT"},
        {"the C finisher without it", {{"Finisher", "CFinisher"}}, "TopTray"},
        {"the C finisher, stapled",
         {{"Finisher", "CFinisher"}, {center, "True"}, {"StapleInMenu", "Staple1"}},
         "FinisherTray"},
        {"the C finisher, folded and stapled",
         {{"Finisher", "CFinisher"},
          {center, "True"},
          {"StapleInMenu", "Staple1"},
          {"FoldingType", "BiFoldAndStapleMultiple"}},
         "BookletTray"},
        {"the C finisher, a C tri-fold",
         {{"Finisher", "CFinisher"}, {"FoldingType", "CTriFoldSingleInside"}},
         "FoldTray"},
        {"the C finisher, a bi-fold",
         {{"Finisher", "CFinisherBooklet"}, {"FoldingType", "BiFoldSingleInside"}},
         "BookletTray"},
        {"the C finisher, a booklet with fold and staple",
         {{"Finisher", "C3Finisher"}, {"PageLayout", "Booklet"}, {"BookletFinishing", "FoldAndStaple"}},
         "BookletTray"},
        {"the C finisher, punched with offset",
         {{"Finisher", "CFinisher"}, {"PunchHoleInMenu", "Punch2"}, {"OffsetStacking", "On"}},
         "FinisherTray"},
        {"the C finisher, punched",
         {{"Finisher", "CFinisher"}, {center, "True"}, {"PunchHoleInMenu", "Punch2"}},
         "TopTray"},
        {"the C3 finisher, a half-sheet Z-fold with offset",
         {{"Finisher", "C3Finisher"}, {"ZFoldHalfSheet", "On"}, {"OffsetStacking", "On"}},
         "FinisherTray"},
        {"the D finisher with perfect binding, whatever else",
         {{"Finisher", "DFinisher"}, {"EnablePerfectBinding", "True"}, {"StapleInMenu", "Staple1"}},
         "PerfectBindingTray"},
        {"the D finisher without a stacker", {{"Finisher", "DFinisher"}}, "TopTray"},
        {"the D finisher with a stacker", {{"Finisher", "DFinisherFold"}, {"Stacker", "True"}}, "HCSTopTray"},
        {"the D finisher, a cover from the interposer",
         {{"Finisher", "DFinisher"},
          {"Stacker", "True"},
          {"AddFrontCover", "On"},
          {"FrontCoverTray", "Interposer"}},
         "TopTray"},
        {"the D finisher, coil punched onto the stacker",
         {{"Finisher", "DFinisher"}, {"Stacker", "True"}, {"PunchHoleInMenu", "CoilPunch"}},
         "HCSTopTray"},
        {"the D finisher, offset",
         {{"Finisher", "DFinisher"}, {"Stacker", "True"}, {"OffsetStacking", "On"}},
         "FinisherTray"},
        {"the D finisher, stapled", {{"Finisher", "DFinisher"}, {"StapleInMenu", "Staple2"}}, "FinisherTray"},
        {"the saddle finisher, nothing finished", {{"Finisher", "SBFinisher"}}, "CenterTrayALT"},
        {"the saddle finisher, punched",
         {{"Finisher", "SBFinisher"}, {"PunchHoleInMenu", "Punch2"}},
         "FinisherTray"},
        {"the saddle finisher, offset into the catch tray",
         {{"Finisher", "SBFinisher"}, {"OffsetStacking", "On"}, {"OffsetCatchTray", "True"}},
         "CenterTrayALT"},
        {"the saddle finisher, offset into the catch tray of one used for offset",
         {{"Finisher", "SBFinisher"},
          {"OffsetStacking", "On"},
          {"OffsetCatchTray", "True"},
          {"*SBFinisherType:", "USEFOROFFSET"}},
         "FinisherTray"},
        {"the A finisher without its side tray",
         {{"Finisher", "AFinisher"}, {"SideOutputTray", "False"}},
         "FinisherTray"},
        {"the A finisher, a paper of its list",
         {{"Finisher", "AFinisher"}, {"PDLKind", "PCL"}, {"FitToNewPage", "Off"}, {"PaperSize", "A4"}},
         "FinisherTray"},
        {"the A finisher, a paper it cannot take",
         {{"Finisher", "AFinisher"}, {"PDLKind", "PCL"}, {"FitToNewPage", "Off"}, {"PaperSize", "B5"}},
         "SideTray"},
        {"the A finisher, the output paper of a fitted job",
         {{"Finisher", "AFinisher"},
          {"PDLKind", "PCL"},
          {"FitToNewPage", "On"},
          {"PaperSize", "A4"},
          {"OutputPaperSize", "B5"}},
         "SideTray"},
        {"the A finisher, a KVL job's output paper",
         {{"Finisher", "AFinisher"},
          {"PDLKind", "KVL"},
          {"PaperSize", "B5"},
          {"OutputPaperSize", "SameAsPaperSize"}},
         "SideTray"},
        {"the A finisher, no paper to test",
         {{"Finisher", "AFinisher"}, {"PaperSize", "B5"}},
         "FinisherTray"},
        {"a finisher the table does not know",
         {{"Finisher", "StapleFinisher"}, {"StapleInMenu", "Staple1"}},
         "CenterTray"},
    };
    for (const Row& row : rows) {
        // Adds the row's name to any failure below, as the loop otherwise reports the same source
        // line for all rows.
        SCOPED_TRACE(row.name);
        Settings(row.settings);
        CCstHandler_OutputBin outputBin(m_handler.get(), &m);
        std::string bin;
        COutputConfiguration record;
        // The two steps are called directly first, so a wrong bin shows up apart from a wrong
        // proposal.
        outputBin.CollectOutputConfiguration(record);
        EXPECT_TRUE(outputBin.ChooseDefaultOutputBin(record, bin));
        EXPECT_EQ(bin, row.bin);

        // Fresh for each row; a shared one could carry the previous row's proposal into the
        // comparison.
        CFinalSolutionsInfo solutions;
        EXPECT_TRUE(outputBin.ChangeOption(nullptr, 0, "", "", &solutions));
        // No row changes "OutputBin", so the current bin is "CenterTray" throughout and choosing
        // it again must propose nothing. The light finisher with offset into the catch tray is
        // such a row.
        if (bin == "CenterTray") {
            EXPECT_TRUE(solutions.GetSolutions().empty()) << "the current bin is proposed by nobody";
        } else {
            EXPECT_EQ(solutions.GetSolutions(), (Pairs{{"OutputBin", row.bin}}));
        }
    }
}

// Covers the failing macro: this description does not define it, so EvaluateMacro fails and the
// paper is never compared. The second half checks that calls the output-bin handler does not
// override reach the wrapped one.
TEST_F(CCstHandlerOutputBinTest, TheAFinisherWithoutItsMacroDeliversToTheFinisherAndTheRestIsForwarded)
{
    const auto bare = plvtest::DescriptionFromText(
        "*ConstraintsArray: S\n{\n    *Constraint: LIST(Finisher,HIDE,NONE,)\n}\n", u"C:\\m\\bare.dxd");
    const auto handler = CCstHandler::CreateInstance(bare.get(), &m);
    // With the macro, these settings would give "SideTray" for B5, which is also the current bin,
    // and no proposal would appear. The expected "FinisherTray" can therefore only come from the
    // fallback.
    Settings({{"Finisher", "AFinisher"},
              {"PDLKind", "PCL"},
              {"FitToNewPage", "Off"},
              {"PaperSize", "B5"},
              {"OutputBin", "SideTray"}});
    CCstHandler_OutputBin outputBin(handler.get(), &m);
    CFinalSolutionsInfo solutions;
    // Passes a real feature and option instead of empty texts; the proposal must still concern
    // "OutputBin" and not "PaperSize".
    EXPECT_TRUE(outputBin.ChangeOption(nullptr, 0, "PaperSize", "A4", &solutions))
        << "feature and option unread";
    EXPECT_EQ(solutions.GetSolutions(), (Pairs{{"OutputBin", "FinisherTray"}}));
    EXPECT_EQ(m.options["OutputBin"], "SideTray") << "a proposal only";
    // Comes before the level is asked for, and itself goes through the wrapper to the wrapped
    // handler.
    EXPECT_TRUE(outputBin.RefreshFeatureConstraints());
    EXPECT_EQ(outputBin.GetFeatureConstraintLevel("Finisher"), 10) << "the wrapped handler's";
    EXPECT_EQ(outputBin.GetCstDMM(), handler->GetCstDMM());
}

// Checks the engine's factory: no handler to wrap gives no object, otherwise the result is a
// CCstHandler_OutputBin behind the general interface.
TEST_F(CCstHandlerOutputBinTest, TheEngineMakesItForTheModel)
{
    // Must run before GetCstEngine, whose result is used from here on.
    InstallConstraintEngine();
    ICstEngine* engine = GetCstEngine();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->CreateOutputBinHandler(nullptr, &m), nullptr);
    const std::unique_ptr<ICstHandler> made = engine->CreateOutputBinHandler(m_handler.get(), &m);
    // Stops the test here if the type is wrong, since `made` is dereferenced below.
    ASSERT_NE(dynamic_cast<CCstHandler_OutputBin*>(made.get()), nullptr);
    // Set after the handler was made, on purpose or not it shows that settings are read when
    // ChangeOption runs, not at construction.
    Settings({{"Finisher", "BFinisher"}});
    CFinalSolutionsInfo solutions;
    EXPECT_TRUE(made->ChangeOption(nullptr, 0, "", "", &solutions));
    EXPECT_EQ(solutions.GetSolutions(), (Pairs{{"OutputBin", "CenterTrayALT"}}));
}

} // namespace
} // namespace Zqpf

namespace Zqpf {
namespace {

// The sample printer's finishers are none of the table's: the choice is "CenterTray", an option
// its "OutputBin" lacks, so the print preparation's write is refused and the bin stays.
TEST(CCstHandlerOutputBinSampleTest, ABinTheModelLacksIsNotWritten)
{
    plvtest::CSampleModel sample;
    // An assertion and not an expectation, because everything below uses the built model.
    ASSERT_TRUE(sample.Build());
    const auto handler = CCstHandler::CreateInstance(sample.Description(), &sample.Manager());
    CCstHandler_OutputBin outputBin(handler.get(), &sample.Manager());
    // Gives the model a bin other than "CenterTray", so that the handler has something to propose
    // and an unwanted write would be visible.
    sample.Set("OutputBin", "SideTray");
    CFinalSolutionsInfo solutions;
    EXPECT_TRUE(outputBin.ChangeOption(nullptr, 0, "", "", &solutions));
    EXPECT_EQ(solutions.GetSolutions(), (std::list<CSolution>{{"OutputBin", "CenterTray"}}));
    // Preparation still reports success although the bin it would write does not exist in the
    // model; the next check shows that the old value stayed.
    EXPECT_TRUE(sample.Manager().PrepareRenderSettings());
    EXPECT_EQ(sample.Option("OutputBin"), "SideTray");
}

} // namespace
} // namespace Zqpf

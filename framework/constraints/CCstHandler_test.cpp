/*
 * Runs a constraint handler over rule sets written as description text and compares its checks,
 * changes, levels and macro results with exact expected values. The first fixture joins a table of
 * settings to a handler built from the text; the handler reads the table through a pointer, so a
 * test can edit a setting and ask again without loading the rules anew. Its Handler() must run
 * before Change(), which uses the handler made there. The second fixture puts the sample printer's
 * own rules over its settings model, where snapshots before and after show that checks and changes
 * write nothing.
 */
#include "framework/constraints/CCstHandler.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CCstHandler_Override.h"
#include "framework/constraints/testhelpers/sample_manager.h"
#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/CLog.h"
#include "framework/model/cstif/CConstraintAction.h"
#include "framework/model/cstif/CCstFeaturesInfo.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/cstif/constraint_engine.h"
#include "framework/model/cstif/cst_levels.h"

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <list>
#include <map>

namespace Zqpf {
namespace {

using Pairs = std::list<CSolution>;
using Levels = std::list<CCstFeatureLevel>;

// A rule set of the description text: "*ConstraintsArray:" (or the forced keyword) with rules.
std::string Set(const std::string& name, const std::vector<std::string>& rules, bool forced = false)
{
    // The keyword decides whether the handler treats the set as forced or normal. The rules keep
    // the order given: in these tests the NORMAL rules come first as conditions and the last rule
    // carries the action, so {"LIST(B.x,NORMAL,NONE,)", "LIST(A.y,MARKED,NONE,Forced)"} acts on
    // A=y while B is x.
    std::string text =
        std::string(forced ? "*ForcedConstraintsArray: " : "*ConstraintsArray: ") + name + "\n{\n";
    for (const std::string& rule : rules) text += "    *Constraint: " + rule + "\n";
    return text + "}\n";
}

// Holds the table, the description and the handler for one test. GoogleTest makes a new fixture
// object for each test, so edits to the table do not reach the next one.
class CCstHandlerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A, B and C are alike and start at "x", so a rule on one of them has its condition met or
        // not by the choice of option alone. Names left out here, such as Printing or D, are
        // unknown to the table.
        for (const char* feature : {"A", "B", "C"}) {
            m.optionLists[feature] = {"x", "y", "z", "1", "2"};
            m.options[feature] = "x";
        }
    }

    CCstHandler& Handler(const std::string& text)
    {
        // The handler receives plain pointers to the description and the table, so the fixture has
        // to keep both. A second call in the same test replaces description and handler, after
        // which a reference returned by the earlier call must not be used.
        m_description = plvtest::DescriptionFromText(text, u"C:\\m\\handler.dxd");
        m_handler = CCstHandler::CreateInstance(m_description.get(), &m);
        return *m_handler;
    }
    // The final solutions of a change, with its answer.
    std::pair<bool, Pairs> Change(const char* feature, const char* option)
    {
        // The list starts empty, so the returned pairs are just those the change itself put there.
        CFinalSolutionsInfo solutions;
        const bool allowed = m_handler->ChangeOption(nullptr, 0, feature, option, &solutions);
        // A non-fatal expectation is needed here: the fatal ASSERT macros return without a value
        // and do not compile in a function that returns a pair.
        EXPECT_TRUE(m_handler->GetCstDMM()->GetTrialOptions().empty()) << "a change leaves no trial option";
        return {allowed, solutions.GetSolutions()};
    }

    // The order of these members matters: they are destroyed in reverse, so the handler goes
    // before the description and the table it points to.
    plvtest::CTableManager m;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> m_description;
    std::unique_ptr<CCstHandler> m_handler;
};

TEST_F(CCstHandlerTest, ChecksTheForcedRulesFirstAndTheNormalOnesUnlessTheyDecided)
{
    // For A=y the condition B=x holds and F1 fires, but MARKED decides nothing, so N1 goes on to
    // supply the refusal and its text while F1's condition stays among the causes. For A=z the
    // forced SHOW of F2 decides, and the refusal in N2 has no effect.
    CCstHandler& handler =
        Handler(Set("F1", {"LIST(B.x,NORMAL,NONE,)", "LIST(A.y,MARKED,NONE,Forced)"}, true) +
                Set("F2", {"LIST(A.z,SHOW,NONE,Shown)"}, true) +
                Set("N1", {"LIST(A.y,NOTALLOW,NONE,Normal)"}) + Set("N2", {"LIST(A.z,NOTALLOW,NONE,Never)"}));
    CWhyCstInfo why;
    // The answer is true although the option is refused: the verdict is in the action of the
    // CWhyCstInfo, not in the return value.
    EXPECT_TRUE(handler.CheckOption(nullptr, 0, "A", "y", &why, true));
    EXPECT_EQ(why.GetAction(), kCstNotAllow) << "the forced rule gave 0, so the normal rules ran";
    EXPECT_EQ(why.GetText(), "Normal");
    EXPECT_EQ(why.GetCauses(), (std::list<CCstEntry>{{"B", "x", 0}})) << "with the forced rule's cause";
    // A fresh object for each check keeps the text or causes of an earlier one from satisfying an
    // expectation.
    CWhyCstInfo shown;
    handler.CheckOptionAndReset(nullptr, 0, "A", "z", &shown);
    EXPECT_EQ(shown.GetAction(), kCstShow) << "the forced rule decided";
    EXPECT_EQ(shown.GetText(), "Shown");

    // Without reset the tested feature stays in the overlay with its earlier option.
    CWhyCstInfo kept;
    handler.CheckOption(nullptr, 0, "A", "y", &kept, false);
    // The overlay holds "x", the option A has in the table, and not the tested "y".
    EXPECT_EQ(handler.GetCstDMM()->GetTrialOptions(), (CCstDMM::TrialOptions{{"A", "x"}}));
    // A check without reset leaves this entry to its caller. Were it not cleared here, the
    // expectation of an empty overlay after the next check would fail.
    handler.GetCstDMM()->ClearTrialOptions();
    CWhyCstInfo unknown;
    handler.CheckOption(nullptr, 0, "Printing", "START", &unknown, false);
    EXPECT_TRUE(handler.GetCstDMM()->GetTrialOptions().empty()) << "a feature the model lacks stays unknown";
}

TEST_F(CCstHandlerTest, AChangeFollowsEveryRuleThatFiresAndRefusesAtTheFirstRefusal)
{
    // A=y fires S1, whose first solution B=y is followed at once and fires S2, giving C=y. Only
    // then comes S1's second solution C=z, which replaces it, so the result is A=y, B=y, C=z. A=z
    // leads through S4 to B=z, which S5 refuses, and that takes the whole change down.
    CCstHandler& handler = Handler(Set("S1", {"LIST(A.y,CHANGE,LIST(B.y,C.z),)"}) +
                                   Set("S2", {"LIST(B.y,SELECTIONCHANGE,C.y,)"}) +
                                   Set("S3", {"LIST(C.z,SILENTCHANGE,NONE,)"}) + //
                                   Set("S4", {"LIST(A.z,CHANGE,B.z,)"}) +        //
                                   Set("S5", {"LIST(B.z,NOTALLOW,NONE,)"}) +     //
                                   Set("S6", {"LIST(A.1,MARKED,B.1,)"}) +        //
                                   Set("S7", {"LIST(A.2,SHOW,B.2,)"}) +          //
                                   Set("S8", {"LIST(A.x,DIMOUT,NONE,)"}));
    struct Row
    {
        const char* name;
        const char* option;
        bool allowed;
        Pairs solutions;
    };
    const Row rows[] = {
        {"rules followed depth first; a later option of a feature replaces an earlier one",
         "y",
         true,
         {{"A", "y"}, {"B", "y"}, {"C", "z"}}},
        {"a rule of the chain refuses", "z", false, {{"Kept", "as it was"}}},
        {"MARKED is no change action: its solution is not followed", "1", true, {{"A", "1"}}},
        {"SHOW allows without changing", "2", true, {{"A", "2"}}},
        {"the option the feature already has is still tested", "x", false, {{"Kept", "as it was"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFinalSolutionsInfo solutions;
        // An entry placed beforehand shows what happens to a caller's list: an allowed change adds
        // its pairs behind it, and a refused one leaves the list as it was.
        solutions.SetSolution("Kept", "as it was");
        const bool allowed = handler.ChangeOption(nullptr, 0, "A", row.option, &solutions);
        EXPECT_EQ(allowed, row.allowed);
        Pairs expected = row.solutions;
        if (allowed) expected.insert(expected.begin(), {"Kept", "as it was"});
        EXPECT_EQ(solutions.GetSolutions(), expected);
        EXPECT_TRUE(handler.GetCstDMM()->GetTrialOptions().empty());
    }
    EXPECT_EQ(m.options["A"], "x") << "the model is never written";
}

TEST_F(CCstHandlerTest, NestedChangesEndAtTheDepthLimit)
{
    // A chain of n rules: F0 sets F1, F1 sets F2, ... The change of F0 runs n + 1 nested trials,
    // at depths 0 to n; the last may be at depth 19 at most (the algorithm's limit, one below
    // what a count of 20 rules would suggest).
    const auto chain = [&](int rules) {
        std::string text;
        for (int i = 0; i <= rules; ++i) {
            // A chain of n rules needs n + 1 features, because the last rule sets a feature that
            // no rule tests. Each starts at "o", so only the chain brings it to "x".
            m.optionLists["F" + std::to_string(i)] = {"o", "x"};
            m.options["F" + std::to_string(i)] = "o";
        }
        for (int i = 0; i < rules; ++i)
            text += Set("C" + std::to_string(i),
                        {"LIST(F" + std::to_string(i) + ".x,CHANGE,F" + std::to_string(i + 1) + ".x,)"});
        return text;
    };
    // With a limit of 20 this chain has 19 rules and the features F0 to F19. The deepest trial is
    // at depth 19, still within the limit, and the result holds 20 pairs. One more rule adds F20
    // at depth 20.
    Handler(chain(CCstHandler::kMaxTrialDepth - 1));
    auto [allowed, solutions] = Change("F0", "x");
    EXPECT_TRUE(allowed);
    EXPECT_EQ(solutions.size(), size_t(CCstHandler::kMaxTrialDepth));
    Handler(chain(CCstHandler::kMaxTrialDepth));
    std::tie(allowed, solutions) = Change("F0", "x");
    EXPECT_FALSE(allowed) << "the trial at depth 20 is refused, and with it the whole change";
    EXPECT_TRUE(solutions.empty());

    // Two rules that keep setting each other's feature back and forth.
    Handler(Set("P1", {"LIST(A.1,CHANGE,B.1,)"}) + Set("P2", {"LIST(B.1,CHANGE,A.2,)"}) +
            Set("P3", {"LIST(A.2,CHANGE,B.2,)"}) + Set("P4", {"LIST(B.2,CHANGE,A.1,)"}));
    // A=1 sets B=1, that sets A=2, that sets B=2, and that sets A=1 again, so the trials never
    // settle and only the depth limit ends them. The whole table is copied to show that none of
    // the settings passed through on the way was written.
    const std::map<std::string, std::string> before = m.options;
    std::tie(allowed, solutions) = Change("A", "1");
    EXPECT_FALSE(allowed);
    EXPECT_TRUE(solutions.empty());
    EXPECT_EQ(m.options, before) << "the settings stay as they were";
}

TEST_F(CCstHandlerTest, ForcedRulesApplyToEveryResultingPair)
{
    // The request names only A=y. The normal rule adds B=y, and the forced rule F1 then fires on
    // that added pair and brings C=z. F2 turns a request for A=z into A=1.
    Handler(Set("N", {"LIST(A.y,CHANGE,B.y,)"}) + Set("F1", {"LIST(B.y,SILENTCHANGE,C.z,)"}, true) +
            Set("F2", {"LIST(A.z,SILENTCHANGE,A.1,)"}, true));
    auto [allowed, solutions] = Change("A", "y");
    EXPECT_TRUE(allowed);
    EXPECT_EQ(solutions, (Pairs{{"A", "y"}, {"B", "y"}, {"C", "z"}}));
    // A forced rule that replaces the requested option: the change answers false, and the final
    // solutions hold what the forced rule chose.
    std::tie(allowed, solutions) = Change("A", "z");
    // A false answer therefore does not mean an empty list: here it comes with a pair, while a
    // refusal by a rule leaves nothing.
    EXPECT_FALSE(allowed);
    EXPECT_EQ(solutions, (Pairs{{"A", "1"}}));
}

TEST_F(CCstHandlerTest, EventsAreTestedAsPseudoFeatures)
{
    // Printing and AllProp are not settings of the table; rules name them with a colon before the
    // event, and a caller passes the event as the option. The condition A.x in set O makes the
    // OPEN rule depend on a real setting.
    Handler(Set("E", {"LIST(Printing:START,SILENTCHANGE,LIST(B.y,C.z),)"}) +
            Set("O", {"LIST(A.x,NORMAL,NONE,)", "LIST(AllProp:OPEN,SILENTCHANGE,B.1,)"}));
    auto [allowed, solutions] = Change("Printing", "START");
    EXPECT_TRUE(allowed);
    // The pairs are compared in their order, and the event's own pair is among the solutions, so a
    // caller that applies them meets a name that is no setting.
    EXPECT_EQ(solutions, (Pairs{{"B", "y"}, {"C", "z"}, {"Printing", "START"}}));
    std::tie(allowed, solutions) = Change("AllProp", "OPEN");
    EXPECT_EQ(solutions, (Pairs{{"AllProp", "OPEN"}, {"B", "1"}}));
    // Moving A away from "x" makes the condition of set O fail. The handler reads the table at the
    // time of the change, so it needs no rebuilding, and only the event's own pair is left.
    m.options["A"] = "y";
    std::tie(allowed, solutions) = Change("AllProp", "OPEN");
    EXPECT_EQ(solutions, (Pairs{{"AllProp", "OPEN"}})) << "its condition no longer holds";
}

TEST_F(CCstHandlerTest, AnUnknownActionRefusesTheChange)
{
    // The rule still loads and still matches A=y, but with an action value that does not count as
    // allowed, so the change is refused and the solution B.z is not followed.
    CCstHandler& handler = Handler(Set("U", {"LIST(A.y,NOTALOW,B.z,Misspelt)"}));
    // A fatal assertion, because the next line reads the first element and an empty list has none.
    ASSERT_EQ(handler.GetLoadProblems().size(), 1u);
    EXPECT_NE(handler.GetLoadProblems()[0].find("unknown action \"NOTALOW\""), std::string::npos);
    CWhyCstInfo why;
    handler.CheckOptionAndReset(nullptr, 0, "A", "y", &why);
    EXPECT_EQ(why.GetAction(), kCstUnknownAction);
    EXPECT_FALSE(handler.IsChangeAllowed(why.GetAction()));
    const auto [allowed, solutions] = Change("A", "y");
    EXPECT_FALSE(allowed);
    EXPECT_TRUE(solutions.empty());
}

// A rule that cannot be read never lets through what its set refused: a misspelt condition
// holds (its set's refusal stands whatever the memory), and a misspelt refusing rule refuses
// every option of its feature while its conditions hold. The problems go to the trace log.
TEST_F(CCstHandlerTest, ARuleSetWithARuleItCannotReadFailsClosed)
{
    m.optionLists["InstalledMemory"] = {"512", "2048"};
    m.optionLists["Resolution"] = {"DPI600", "DPI1200"};
    m.options["Resolution"] = "DPI600";
    CLog::SetConfig(u"", 1, 0, u""); // the trace on, as the driver's configuration file switches it
    // The first set's condition has the letter O in place of a digit and cannot be read as a
    // number; the second set's refusal compares with the word On. The third set is correct and
    // shows that its neighbours' problems do not change how it works.
    CCstHandler& handler =
        Handler(Set("MisspeltCondition",
                    {"LIST(InstalledMemory#<1O24,NORMAL,NONE,)", "LIST(Resolution.DPI1200,NOTALLOW,NONE,)"}) +
                Set("MisspeltRefusal",
                    {"LIST(InstalledMemory#<1024,NORMAL,NONE,)", "LIST(Duplex#>On,NOTALLOW,NONE,)"}) +
                Set("Whole", {"LIST(A.y,NOTALLOW,NONE,)"}));
    // Duplex enters the table only after the handler was built, so the loading of its rule cannot
    // depend on the options it has.
    m.optionLists["Duplex"] = {"Off", "On"};
    m.options["Duplex"] = "Off";
    struct Row
    {
        const char* memory;
        const char* feature;
        const char* option;
        bool allowed;
    };
    // The misspelt condition counts as met with 512 and with 2048, so DPI1200 is refused in both
    // rows while DPI600 passes. The misspelt refusal has a readable condition: with 512, below
    // 1024, both Duplex options are refused, and with 2048 the set does not apply, so On is
    // allowed.
    const Row rows[] = {
        {"512", "Resolution", "DPI1200", false},
        {"2048", "Resolution", "DPI1200", false},
        {"512", "Resolution", "DPI600", true},
        {"512", "Duplex", "On", false},
        {"512", "Duplex", "Off", false},
        {"2048", "Duplex", "On", true},
        {"2048", "A", "y", false},
        {"2048", "A", "z", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.memory) + " " + row.feature + "=" + row.option);
        m.options["InstalledMemory"] = row.memory;
        // The change and the single check must agree on each row; otherwise a list of options
        // could offer what a change then refuses.
        EXPECT_EQ(Change(row.feature, row.option).first, row.allowed);
        CWhyCstInfo why;
        handler.CheckOptionAndReset(nullptr, 0, row.feature, row.option, &why);
        EXPECT_EQ(handler.IsChangeAllowed(why.GetAction()), row.allowed);
    }

    const std::vector<std::string> problems = handler.GetLoadProblems();
    ASSERT_EQ(problems.size(), 2u);
    EXPECT_NE(problems[0].find("\"#<1O24\" of InstalledMemory"), std::string::npos) << problems[0];
    EXPECT_NE(problems[1].find("it refuses every option of Duplex"), std::string::npos) << problems[1];
    // Each problem is expected as one line with the same prefix, in the order of the load
    // problems. The file is compared whole, so any further line written to it would fail the test.
    std::string expected;
    for (const std::string& problem : problems) expected += "Constraint rule: " + problem + "\n";
    EXPECT_EQ(plvtest::ReadHostFile(plvtest::Root() + "/" + CLog::GetLogFilePath(CLog::kDefaultFile)),
              expected);

    // A description whose rules all load writes nothing.
    Handler(Set("Whole", {"LIST(A.y,NOTALLOW,NONE,)"}));
    EXPECT_EQ(plvtest::ReadHostFile(plvtest::Root() + "/" + CLog::GetLogFilePath(CLog::kDefaultFile)),
              expected);
}

TEST_F(CCstHandlerTest, FeatureLevelsMergeTheForcedOnesOverTheNormalOnes)
{
    // A forced level replaces the normal one when it is stronger (A: HIDE, 10) or when it is SHOW
    // (B: 7 in place of 10). A weaker one changes nothing, so C keeps DIMOUT, 9, against a forced
    // SILENTCHANGE. D is not listed at first, because its condition A.y fails while A is "x".
    CCstHandler& handler = Handler(
        Set("N1", {"LIST(A,SILENTCHANGE,NONE,)"}) + Set("F1", {"LIST(A,HIDE,NONE,)"}, true) +
        Set("N2", {"LIST(B,HIDE,NONE,)"}) + Set("F2", {"LIST(B,SHOW,NONE,)"}, true) +
        Set("N3", {"LIST(C,DIMOUT,NONE,)"}) + Set("F3", {"LIST(C,SILENTCHANGE,NONE,)"}, true) +
        Set("N4", {"LIST(A.y,NORMAL,NONE,)", "LIST(D,HIDE,NONE,)"}) +
        Set("N5", {"LIST(A.LIST(x,y,z),NOTALLOW,NONE,T)"}) +
        Set("F5", {"LIST(A.z,SILENTCHANGE,NONE,U)"}, true) + Set("F6", {"LIST(A.x,SHOW,NONE,V)"}, true));
    CCstFeaturesInfo features;
    handler.GetFeatureConstraints(nullptr, 0, &features);
    EXPECT_EQ(features.GetList(), (Levels{{"A", 10}, {"B", 7}, {"C", 9}}));
    m.options["A"] = "y";
    // GetFeatureConstraintLevel answers from what the last refresh stored, so the new value of A
    // counts only after this call.
    EXPECT_TRUE(handler.RefreshFeatureConstraints());
    EXPECT_EQ(handler.GetFeatureConstraintLevel("D"), kCstHide) << "a whole-feature HIDE with a condition";
    EXPECT_EQ(handler.GetFeatureConstraintLevel("B"), kCstShow);
    // A feature without any rule has level 0, the same as one that is free.
    EXPECT_EQ(handler.GetFeatureConstraintLevel("Nothing"), 0);

    CCstFeaturesInfo* hidden = nullptr;
    ASSERT_TRUE(handler.GetHiddenFeatures(&hidden));
    ASSERT_NE(hidden, nullptr);
    // B is listed although a forced SHOW lifts it in the merged levels. A's HIDE is in a forced
    // set and D's depends on a condition, and neither appears, so this list must not be taken for
    // the features hidden at the moment.
    EXPECT_EQ(hidden->GetList(), (Levels{{"B", 10}})) << "only sets of one whole-feature HIDE rule";
    // The second call returns the same object, so the caller must not delete it, nor use it after
    // the handler is gone.
    CCstFeaturesInfo* again = nullptr;
    handler.GetHiddenFeatures(&again);
    EXPECT_EQ(again, hidden) << "built once, kept by the handler";

    // N5 refuses x, y and z at 6. The forced SHOW lifts x to 7 with its own text, while the forced
    // SILENTCHANGE on z is weaker and leaves 6 and the text "T". Options 1 and 2 fire no rule and
    // are left out.
    CCstOptionsInfo options;
    handler.GetOptionConstraints(nullptr, 0, "A", &options);
    EXPECT_EQ(options.GetList(), (std::list<CCstOptionLevel>{{"x", 7, "V"}, {"y", 6, "T"}, {"z", 6, "T"}}))
        << "a forced SHOW replaces a refusal; a weaker forced level never lifts one";
}

TEST_F(CCstHandlerTest, SwitchValuesMacrosAndRebinding)
{
    // The macro gives y while B is "x" and z otherwise. Rule S refuses whatever option of A the
    // macro gives, so at the start it refuses A=y.
    CCstHandler& handler =
        Handler("*ConstraintMacro: M\n{\n    *Switch: B\n    {\n        *Case: x\n        {\n"
                "            *Return: LIST(y)\n        }\n    }\n    *Return: LIST(z)\n}\n" +
                Set("S", {"LIST(A.@M,NOTALLOW,NONE,T)"}));
    CWhyCstInfo why;
    handler.CheckOptionWithSwitches(nullptr, 0, "A", "y", &why);
    EXPECT_EQ(why.GetAction(), kCstNotAllow);
    // The capture names the setting the macro's switch read, its value at the time, and 6, the
    // level a NOTALLOW rule gives.
    EXPECT_EQ(why.GetSwitchValues(), (std::list<CCstSwitchValue>{{"B", "x", 6}}));
    EXPECT_EQ(handler.GetCstDMM()->GetSwitchCapture(), nullptr) << "the capture lives for the check only";
    // The same option checked in the plain way records no switch values, so a caller that wants
    // them has to use CheckOptionWithSwitches.
    CWhyCstInfo plain;
    handler.CheckOptionAndReset(nullptr, 0, "A", "y", &plain);
    EXPECT_TRUE(plain.GetSwitchValues().empty());

    // The entry "kept" shows that a macro's options are appended to the caller's list.
    std::list<std::string> options{"kept"};
    EXPECT_TRUE(handler.EvaluateMacro("@M", "A", &options));
    EXPECT_EQ(options, (std::list<std::string>{"kept", "y"}));
    EXPECT_FALSE(handler.EvaluateMacro(".y", "A", &options)) << "no macro reference";
    EXPECT_FALSE(handler.EvaluateMacro("@Missing", "A", &options));

    // The second table differs from the first only in B=y, so the macro leaves its Case and falls
    // to the final Return. A different answer can then come only from the new table.
    plvtest::CTableManager other;
    other.optionLists = m.optionLists;
    other.options = m.options;
    other.options["B"] = "y";
    // A trial option belongs to the table it was tried against. Left in the overlay, it would
    // cover the setting of A in the new table, so Rebind has to drop it.
    handler.GetCstDMM()->SetTrialOption("A", "z");
    handler.Rebind(&other);
    EXPECT_TRUE(handler.GetCstDMM()->GetTrialOptions().empty());
    // Cleared because evaluation appends; otherwise the earlier "kept" and "y" would stand before
    // the new "z".
    options.clear();
    EXPECT_TRUE(handler.EvaluateMacro("@M", "A", &options));
    EXPECT_EQ(options, (std::list<std::string>{"z"})) << "the switch reads the new manager";
}

TEST_F(CCstHandlerTest, AnOverrideForwardsAndChecksThroughItsOwnCheck)
{
    // Counts the checks that reach the derived class and then forwards them, which shows whether
    // the base calls its own virtual CheckOption or goes straight to the wrapped handler.
    class CCounting : public CCstHandler_Override
    {
    public:
        using CCstHandler_Override::CCstHandler_Override;
        bool CheckOption(PVOID r1, INT r2, const char* f, const char* o, CWhyCstInfo* why,
                         bool reset) override
        {
            ++checks;
            return CCstHandler_Override::CheckOption(r1, r2, f, o, why, reset);
        }
        int checks = 0;
    };
    CCstHandler& handler =
        Handler(Set("S", {"LIST(A.y,NOTALLOW,NONE,T)"}) + Set("H", {"LIST(B,HIDE,NONE,)"}));
    // The wrapper only borrows the handler, which the fixture keeps alive beyond this local
    // object.
    CCounting wrapper(&handler);
    EXPECT_EQ(wrapper.GetTargetHandler(), &handler);
    CWhyCstInfo why;
    wrapper.CheckOptionAndReset(nullptr, 0, "A", "y", &why);
    EXPECT_EQ(why.GetAction(), kCstNotAllow);
    EXPECT_EQ(wrapper.checks, 1);
    CWhyCstInfo created;
    // The action is made through CheckOptionAndReset, which calls CheckOption, so one creation
    // adds exactly one check and the count goes from 1 to 2.
    const std::unique_ptr<CConstraintAction> action = wrapper.CreateConstraintAction("A", "y", &created);
    ASSERT_NE(action, nullptr);
    EXPECT_EQ(action->GetType(), kCstNotAllow) << "the action of the wrapper's own check";
    EXPECT_EQ(created.GetAction(), kCstNotAllow);
    EXPECT_EQ(wrapper.checks, 2);
    CFinalSolutionsInfo solutions;
    // ChangeOption goes to the wrapped handler, so the trials inside a change do not pass through
    // the wrapper's CheckOption. A derived class that alters checks must override ChangeOption as
    // well if changes are to follow.
    EXPECT_FALSE(wrapper.ChangeOption(nullptr, 0, "A", "y", &solutions));
    EXPECT_TRUE(wrapper.RefreshFeatureConstraints());
    EXPECT_EQ(wrapper.GetFeatureConstraintLevel("B"), kCstHide);
    // Both share one overlay, so trial options left through the wrapper are seen by the wrapped
    // handler too.
    EXPECT_EQ(wrapper.GetCstDMM(), handler.GetCstDMM());
    EXPECT_FALSE(wrapper.IsChangeAllowed(kCstDimOut));
}

// The sample printer's rules over its real settings model.
class CCstHandlerSampleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs with a
        // handler that was never made.
        ASSERT_TRUE(m_sample.Build());
        m_handler = CCstHandler::CreateInstance(m_sample.Description(), &m_sample.Manager());
    }

    // Declared before the handler, which points into the sample's description and manager and so
    // has to be destroyed first.
    plvtest::CSampleModel m_sample;
    std::unique_ptr<CCstHandler> m_handler;
};

TEST_F(CCstHandlerSampleTest, TheSampleRulesCheckAndChangeOptions)
{
    // The streamed message is evaluated only when the expectation fails, that is when the list has
    // an element, so front() is never called on an empty list.
    EXPECT_TRUE(m_handler->GetLoadProblems().empty()) << m_handler->GetLoadProblems().front();
    // The settings are applied before the request. The action is what a single check answers,
    // while allowed and the solutions come from the whole change with the rules it sets off.
    struct Row
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> settings;
        const char* feature;
        const char* option;
        INT action;
        bool allowed;
        Pairs solutions;
    };
    // Settings not named keep the sample's starting values. Several rows repeat a request with one
    // setting changed, to show which one matters: Staple1 brings the finisher tray along by
    // default but is refused once Finisher is None, and Tray3 is refused with 2Tray but free with
    // 4Tray.
    const Row rows[] = {
        {"stapled sheets go to the finisher tray",
         {},
         "StapleInMenu",
         "Staple1",
         kCstChange,
         true,
         {{"OutputBin", "FinisherTray"}, {"StapleInMenu", "Staple1"}}},
        {"stapling needs the finisher",
         {{"Finisher", "None"}},
         "StapleInMenu",
         "Staple1",
         kCstNotAllow,
         false,
         {}},
        {"punching needs the punch unit", {}, "PunchHoleInMenu", "2Hole", kCstNotAllow, false, {}},
        {"removing the finisher switches stapling off",
         {{"StapleInMenu", "Staple2"}},
         "Finisher",
         "None",
         kCstChange,
         true,
         {{"Finisher", "None"}, {"StapleInMenu", "Off"}}},
        {"a booklet forces two-sided printing",
         {},
         "PageLayout",
         "Booklet",
         kCstSilentChange,
         true,
         {{"PageLayout", "Booklet"}, {"Duplex", "DuplexLongEdge"}}},
        {"a booklet also asks for one page per sheet",
         {{"MultipleUp", "4Up"}},
         "PageLayout",
         "Booklet",
         kCstSilentChange,
         true,
         {{"MultipleUp", "None"}, {"PageLayout", "Booklet"}, {"Duplex", "DuplexLongEdge"}}},
        {"a booklet refuses one-sided printing",
         {{"PageLayout", "Booklet"}, {"Duplex", "DuplexLongEdge"}},
         "Duplex",
         "None",
         kCstNotAllow,
         false,
         {}},
        {"a tray that is not installed",
         {{"TrayComposition", "2Tray"}},
         "InputBin",
         "Tray3",
         kCstNotAllow,
         false,
         {}},
        {"the tray once it is",
         {{"TrayComposition", "4Tray"}},
         "InputBin",
         "Tray3",
         kCstNormal,
         true,
         {{"InputBin", "Tray3"}}},
        {"labels move the source to the bypass tray",
         {{"InputBin", "Tray1"}},
         "PaperType",
         "Label1",
         kCstChange,
         true,
         {{"InputBin", "BypassTray"}, {"PaperType", "Label1"}}},
        {"labels exclude the first tray",
         {{"PaperType", "Label1"}},
         "InputBin",
         "Tray1",
         kCstNotAllow,
         false,
         {}},
        {"labels print on one side",
         {{"PaperType", "Label1"}},
         "Duplex",
         "DuplexLongEdge",
         kCstNotAllow,
         false,
         {}},
        {"1200 dpi needs memory",
         {{"InstalledMemory", "512"}},
         "Resolution",
         "DPI1200",
         kCstNotAllow,
         false,
         {}},
        {"less memory brings 600 dpi back",
         {{"Resolution", "DPI1200"}},
         "InstalledMemory",
         "512",
         kCstChange,
         true,
         {{"InstalledMemory", "512"}, {"Resolution", "DPI600"}}},
        {"notification needs an address (an empty text is a value)",
         {},
         "JobEndNotify",
         "On",
         kCstNotAllow,
         false,
         {}},
        {"notification with an address",
         {{"NotificationEmail", "jo@example.invalid"}},
         "JobEndNotify",
         "On",
         kCstNormal,
         true,
         {{"JobEndNotify", "On"}}},
        {"a sheet opens without a finisher",
         {{"Finisher", "None"}, {"StapleInMenu", "Staple1"}},
         "AllProp",
         "OPEN",
         kCstSilentChange,
         true,
         {{"AllProp", "OPEN"}, {"StapleInMenu", "Off"}}},
        {"printing starts on labels",
         {{"PaperType", "Label1"}, {"Duplex", "DuplexLongEdge"}},
         "Printing",
         "START",
         kCstSilentChange,
         true,
         {{"Duplex", "None"}, {"Printing", "START"}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row builds its own sample, so the settings of one row cannot carry over to the
        // next.
        plvtest::CSampleModel sample;
        ASSERT_TRUE(sample.Build());
        for (const auto& [feature, option] : row.settings) sample.Set(feature, option);
        const auto handler = CCstHandler::CreateInstance(sample.Description(), &sample.Manager());
        // The snapshot is copied by value, so it stays a picture of the settings before the check
        // and the change.
        const CSettingsSnapshot before = *sample.Manager().CreateSettingsSnapshot();
        CWhyCstInfo why;
        handler->CheckOptionAndReset(nullptr, 0, row.feature, row.option, &why);
        EXPECT_EQ(why.GetAction(), row.action);
        CFinalSolutionsInfo solutions;
        EXPECT_EQ(handler->ChangeOption(nullptr, 0, row.feature, row.option, &solutions), row.allowed);
        EXPECT_EQ(solutions.GetSolutions(), row.solutions);
        EXPECT_EQ(*sample.Manager().CreateSettingsSnapshot(), before) << "checks and changes write nothing";
    }
}

TEST_F(CCstHandlerSampleTest, LevelsOfTheSampleFeaturesAndOptions)
{
    CCstFeaturesInfo* hidden = nullptr;
    m_handler->GetHiddenFeatures(&hidden);
    EXPECT_EQ(hidden->GetList(),
              (Levels{{"SettingName", 10}, {"DocPropFileName", 10}, {"PrinterPreference", 10}}));
    // The administrator's configuration installs every tray; with two of them installed the
    // other two are refused.
    EXPECT_EQ(m_sample.Option("TrayComposition"), "4Tray");
    CCstOptionsInfo all;
    m_handler->GetOptionConstraints(nullptr, 0, "InputBin", &all);
    EXPECT_TRUE(all.GetList().empty());
    // Option levels are worked out on each call, so the new tray count takes effect without a
    // refresh, unlike the feature levels below.
    m_sample.Set("TrayComposition", "2Tray");
    CCstOptionsInfo trays;
    m_handler->GetOptionConstraints(nullptr, 0, "InputBin", &trays);
    EXPECT_EQ(trays.GetList(), (std::list<CCstOptionLevel>{{"Tray3", kCstNotAllow, "RESDLL.StringRes.3003"},
                                                           {"Tray4", kCstNotAllow, "RESDLL.StringRes.3003"}}))
        << "two trays are not installed";

    // The first refresh stores a level of 0 while the finisher is installed, which gives the later
    // reading something outdated to return.
    m_handler->RefreshFeatureConstraints();
    EXPECT_EQ(m_handler->GetFeatureConstraintLevel("StapleInMenu"), 0);
    m_sample.Set("Finisher", "None");
    EXPECT_EQ(m_handler->GetFeatureConstraintLevel("StapleInMenu"), 0) << "the level of the last refresh";
    m_handler->RefreshFeatureConstraints();
    EXPECT_EQ(m_handler->GetFeatureConstraintLevel("StapleInMenu"), kCstDimOut);
    CCstOptionsInfo staples;
    m_handler->GetOptionConstraints(nullptr, 0, "StapleInMenu", &staples);
    // Only the refused options are listed: Off remains possible without the finisher and is
    // absent.
    EXPECT_EQ(staples.GetList(), (std::list<CCstOptionLevel>{{"Staple1", 6, "RESDLL.StringRes.3010"},
                                                             {"Staple2", 6, "RESDLL.StringRes.3010"},
                                                             {"Staple4", 6, "RESDLL.StringRes.3010"}}));
}

TEST_F(CCstHandlerSampleTest, TheManagersConstraintPassUsesItsOwnHandler)
{
    CDeviceModelMgr& manager = m_sample.Manager();
    // The manager answers from the levels of its last constraint pass. Removing the finisher
    // therefore shows only after EnsureConstraintHandler, which runs a new pass even though a
    // handler already exists.
    EXPECT_TRUE(manager.IsBelowConstraintLevel("StapleInMenu"));
    m_sample.Set("Finisher", "None");
    EXPECT_TRUE(manager.IsBelowConstraintLevel("StapleInMenu")) << "no pass yet since the finisher went";
    EXPECT_TRUE(manager.EnsureConstraintHandler());
    EXPECT_FALSE(manager.IsBelowConstraintLevel("StapleInMenu"));
    EXPECT_FALSE(manager.IsBelowConstraintLevel("SettingName")) << "hidden";
    EXPECT_TRUE(manager.IsBelowConstraintLevel("PunchHoleInMenu"));

    // Without the engine no handler is made, and every feature counts as enabled.
    SetCstEngine(nullptr);
    // A new manager is used because the sample's manager already has a handler from its earlier
    // passes.
    CDeviceModelMgr alone;
    EXPECT_FALSE(alone.EnsureConstraintHandler());
    EXPECT_TRUE(alone.IsBelowConstraintLevel("StapleInMenu"));
}

} // namespace
} // namespace Zqpf

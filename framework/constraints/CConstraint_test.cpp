/*
 * Exercises single rules and sets of rules against a small in-memory table of features, option
 * lists and current settings. Single rules are loaded from text and asked for their fields, their
 * matches and their load problems. Sets are loaded from a description entry and asked for feature
 * levels, option levels and the outcome of one trial option. Each test starts from a fresh table
 * but may change settings halfway, so later steps of that test depend on the change. The row
 * tables also pin down what a rule still does when it cannot be read.
 */
#include "framework/constraints/CConstraint.h"

#include "framework/constraints/CConstraintsArray.h"
#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CMacroSwitchMap.h"
#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/description/CDXDAccess.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/model/cstif/CCstFeaturesInfo.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/cstif/cst_levels.h"

#include <gtest/gtest.h>

#include <list>

namespace Zqpf {
namespace {

using Solutions = std::vector<CConstraint::CSolution>;
using Entry = CCstEntry;

// Holds the table, the view on it and whatever the loaded sets point into. A set gets raw pointers
// to the view and to its access object, so it must not outlive the fixture.
class CConstraintTest : public ::testing::Test
{
protected:
    // The expected values below rest on these settings: A is x, B is y, PaperSize is A3 and
    // OutputPaperSize is A4. Name has a value but no option list, which suits the text-length
    // rules.
    void SetUp() override
    {
        m.optionLists["A"] = {"x", "y", "z"};
        m.options["A"] = "x";
        m.optionLists["B"] = {"x", "y"};
        m.options["B"] = "y";
        // B and PaperSize have factory defaults that differ from their current options, so a
        // solution that reads the default can be told from one that reads the setting. A has none
        // on purpose: a DEFAULT solution for A must drop out.
        m.featureAttributes[{"B", "*FactoryDefault:"}] = {"x"};
        m.featureAttributes[{"PaperSize", "*FactoryDefault:"}] = {"A4"};
        m.optionLists["PaperSize"] = {"A4", "A3"};
        m.options["PaperSize"] = "A3";
        m.optionLists["OutputPaperSize"] = {"SameAsPaperSize", "A4", "A3"};
        m.options["OutputPaperSize"] = "A4";
        m.options["Name"] = "ab";
    }

    // A set of the given rules, loaded through a description entry as the handler loads them.
    std::unique_ptr<CConstraintsArray> Set(const std::vector<std::string>& rules)
    {
        // Wraps the rules in one entry named S, in the order given. That order matters, because
        // solutions, causes and load problems are expected in rule order.
        std::string text = "*ConstraintsArray: S\n{\n";
        for (const std::string& rule : rules) text += "    *Constraint: " + rule + "\n";
        text += "}\n";
        m_descriptions.push_back(plvtest::DescriptionFromText(text, u"C:\\m\\rules.dxd"));
        // The access object takes a raw pointer to the description. Both sit behind unique_ptr, so
        // a second call may grow the vectors without moving the objects that an earlier set still
        // uses.
        m_accesses.push_back(std::make_unique<CDXDAccess>(m_descriptions.back().get()));
        CDxdEntryHandle entry;
        EXPECT_TRUE(m_accesses.back()->FindEntryByValue(nullptr, "*ConstraintsArray:", "S", entry));
        return CConstraintsArray::Create(m_accesses.back().get(), &m_view, entry);
    }

    plvtest::CTableManager m;
    CCstDMM m_view{&m};
    // Declared before the access objects and therefore destroyed after them, so no access object
    // is left pointing at a deleted description.
    std::vector<std::unique_ptr<CDeviceDescription_PlugIn_bin>> m_descriptions;
    std::vector<std::unique_ptr<CDXDAccess>> m_accesses;
};

TEST_F(CConstraintTest, ParsesTheFieldsOfARule)
{
    // One rule text with the fields expected from it. An empty message stands both for an empty
    // fourth field and for a rule that leaves the fourth field out.
    struct Row
    {
        const char* text;
        const char* feature;
        // As the rows show, 0 is a whole feature, 1 an option after a dot, 2 the & form, 3 a text
        // length with $, 4 a number with #, 5 a size with ^ and 6 an event.
        INT kind;
        // The numbers are levels, and a higher one wins when several rules fire: 0 is NORMAL, 2
        // CHANGE, 6 NOTALLOW, 9 DIMOUT and 10 HIDE.
        INT action;
        Solutions solutions;
        const char* message;
    };
    // Some solution words are replaced while loading and others stay as written. B.DEFAULT becomes
    // x, A.CURRENT becomes x and PaperSize.DEFAULT_PAPERSIZE becomes A4, but CURRENT_PAPERSIZE and
    // @M are kept as words. A solution without a dot, such as Solo, serves as both feature and
    // option. Commas after the third one belong to the message.
    const Row rows[] = {
        {"LIST(A.x,NOTALLOW,NONE,T)", "A", 1, 6, {}, "T"},
        {"LIST(A,HIDE,NONE,)", "A", 0, 10, {}, ""},
        {"LIST(A.x,CHANGE,B.y)", "A", 1, 2, {{"B", "y"}}, ""},
        {"LIST(AllProp:OPEN,SILENTCHANGE,LIST(B.x,A.y),)", "AllProp", 6, 1, {{"B", "x"}, {"A", "y"}}, ""},
        {"LIST(A.LIST(x,y),SELECTION,LIST(B.DEFAULT,A.CURRENT,PaperSize.DEFAULT_PAPERSIZE),M)",
         "A",
         1,
         4,
         {{"B", "x"}, {"A", "x"}, {"PaperSize", "A4"}},
         "M"},
        {"LIST(A.x,CHANGE,LIST(A.DEFAULT,B.y),M)", "A", 1, 2, {{"B", "y"}}, "M"}, // A has no factory default
        {"LIST(A.x,CHANGE,LIST(B.CURRENT_PAPERSIZE,B.@M),)",
         "A",
         1,
         2,
         {{"B", "CURRENT_PAPERSIZE"}, {"B", "@M"}},
         ""},
        {"LIST(A.x,MARKED,Solo,T,with,commas)", "A", 1, 5, {{"Solo", "Solo"}}, "T,with,commas"},
        {"LIST(A#>3,SELECTIONCHANGE,NONE,)", "A", 4, 3, {}, ""},
        {"LIST(Name$<3,NORMAL,NONE,)", "Name", 3, 0, {}, ""},
        {"LIST(PaperSize^>WIDTH(1),SHOW,NONE,)", "PaperSize", 5, 7, {}, ""},
        {"LIST(A&x,CHECKED,NONE,)", "A", 2, 8, {}, ""},
        {"LIST(A.!@M,DIMOUT,NONE,)", "A", 1, 9, {}, ""},
        {"words before the parenthesis are not read(A.x,DIMOUTNOTALLOW,NONE,)", "A", 1, 9, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        // No access object is needed to parse a rule from text; the view alone supplies defaults
        // and current options.
        CConstraint rule(&m_view, nullptr);
        ASSERT_TRUE(rule.LoadText(row.text)) << rule.GetLoadProblem();
        EXPECT_EQ(rule.GetFeature(), row.feature);
        EXPECT_EQ(rule.GetTargetKind(), row.kind);
        EXPECT_EQ(rule.GetAction(), row.action);
        EXPECT_EQ(rule.GetSolutions(), row.solutions);
        EXPECT_EQ(rule.GetText(), row.message);
        EXPECT_EQ(rule.GetLoadProblem(), "");
    }
    // With no policy set, DIMOUTNOTALLOW gave level 9 in the last row above. The global setting
    // can turn it into NOTALLOW, and the same object loaded again under the other policy must not
    // keep its earlier action.
    m.globals["*DimoutNotAllowPolicy:"] = "NOTALLOW";
    CConstraint policy(&m_view, nullptr);
    ASSERT_TRUE(policy.LoadText("LIST(A.x,DIMOUTNOTALLOW,NONE,)"));
    EXPECT_EQ(policy.GetAction(), kCstNotAllow);
    m.globals["*DimoutNotAllowPolicy:"] = "DIMOUT";
    ASSERT_TRUE(policy.LoadText("LIST(A.x,DIMOUTNOTALLOW,NONE,)"));
    EXPECT_EQ(policy.GetAction(), kCstDimOut);

    // The suffix _NotSameAsPaperSize is cut from the feature name and kept as a flag. With the
    // flag set, SameAsPaperSize neither matches nor is listed, although the rule's own list names
    // it, so A3 alone remains of the two.
    CConstraint output(&m_view, nullptr);
    ASSERT_TRUE(
        output.LoadText("LIST(OutputPaperSize_NotSameAsPaperSize.LIST(A3,SameAsPaperSize),NOTALLOW,NONE,)"));
    EXPECT_EQ(output.GetFeature(), "OutputPaperSize");
    EXPECT_TRUE(output.IsNotSameAsPaperSize());
    EXPECT_TRUE(output.Matches("OutputPaperSize", "A3"));
    EXPECT_FALSE(output.Matches("OutputPaperSize", "SameAsPaperSize"));
    CCstOptionsInfo listed;
    output.CollectOptions(&listed);
    ASSERT_EQ(listed.GetList().size(), 1u) << "SameAsPaperSize is never listed";
    EXPECT_EQ(listed.GetList().front().option, "A3");
}

TEST_F(CConstraintTest, RefusesRulesItCannotReadAndNotesUnknownActions)
{
    // The problem is a part of the expected message, not the whole of it, so a row can check just
    // the cause, just the consequence or both.
    struct Row
    {
        const char* text;
        bool loads;
        std::string problem;
    };
    // The ending shared by rules whose action refuses a change. A rule that cannot be read still
    // blocks, and blocks more widely than written, because its target is unknown.
    const std::string refuses = "it refuses every option of A while the other rules of its set hold";
    // The consequence follows the action that could be read. For the same bad target A#>x,
    // NOTALLOW refuses every option, NORMAL counts as a condition that holds, and SHOW acts on no
    // option. An unknown action is different: the rule loads and is readable, yet it reports a
    // problem.
    const Row rows[] = {
        {"A.x,NOTALLOW,NONE,", false, "the rule has no \"(\": " + refuses},
        {"LIST(A.x,NOTALLOW,NONE,", false, "the rule does not end in \")\": " + refuses},
        {"LIST(A.x,NOTALLOW)", false, "has fewer than three fields: " + refuses},
        {"LIST(.x,NOTALLOW,NONE,)", false, "names no trigger feature: it names no feature and is left out"},
        {"LIST(A#>x,NOTALLOW,NONE,)", false,
         "the target \"#>x\" of A: the bound \"x\" is no number: " + refuses},
        {"LIST(A.LIST(x,y,NOTALLOW,NONE,)", false,
         "has fewer than three fields: " + refuses}, // the open list takes all
        {"LIST(A#>x,NORMAL,NONE,)", false,
         "no number: it holds as a condition of the other rules of its set"},
        {"LIST(A#>x,SHOW,NONE,)", false, "no number: it acts on no option of A, and holds as a condition"},
        {"LIST(A,HIDE,NONE", false, "does not end in \")\": it gives the whole feature A the level 10"},
        {"LIST(AllProp:OPEN,SILENTCHANGE)", false, "fewer than three fields: it acts on no event"},
        {"LIST(A.x,NOTALOW,NONE,T)", true, "has the unknown action \"NOTALOW\": it refuses every change"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        CConstraint rule(&m_view, nullptr);
        EXPECT_EQ(rule.LoadText(row.text), row.loads);
        EXPECT_EQ(rule.IsUnreadable(), !row.loads);
        EXPECT_NE(rule.GetLoadProblem().find(row.problem), std::string::npos) << rule.GetLoadProblem();
    }
    CConstraint unknown(&m_view, nullptr);
    ASSERT_TRUE(unknown.LoadText("LIST(A.x,NOTALOW,NONE,T)"));
    // An unknown action has a level of its own that does not allow a change, so a misspelt refusal
    // does not turn into permission.
    EXPECT_EQ(unknown.GetAction(), kCstUnknownAction);
    EXPECT_FALSE(IsCstChangeAllowed(unknown.GetAction()));
    // A rule loaded again after a refusal is whole again.
    ASSERT_FALSE(unknown.LoadText("LIST(A#>x,NOTALLOW,NONE,)"));
    ASSERT_TRUE(unknown.LoadText("LIST(A.y,NOTALLOW,NONE,)"));
    EXPECT_FALSE(unknown.IsUnreadable());
    // The refused load made the rule cover every option of A. If that state survived the reload, z
    // would still match, though the new text names y alone.
    EXPECT_FALSE(unknown.Matches("A", "z"));

    // A set keeps every rule that names a feature, and the reasons of those it cannot read.
    const auto set = Set({"LIST(A.x,NOTALLOW,NONE,)", "LIST(A#>x,NOTALLOW,NONE,)", "LIST(B.x,WHATEVER,NONE,)",
                          "LIST(.x,NOTALLOW,NONE,)"});
    // Four rules go in and three stay, since the last has no feature to act on. There are also
    // three problems, but for a different trio: the first rule has none, and the dropped rule
    // still reports its own.
    EXPECT_EQ(set->GetRules().size(), 3u);
    ASSERT_EQ(set->GetLoadProblems().size(), 3u);
    EXPECT_NE(set->GetLoadProblems()[0].find("is no number"), std::string::npos);
    EXPECT_NE(set->GetLoadProblems()[1].find("unknown action"), std::string::npos);
    EXPECT_NE(set->GetLoadProblems()[2].find("left out"), std::string::npos);
}

TEST_F(CConstraintTest, ASetsRulesFireOnlyWhileTheOthersMatch)
{
    // A solution or cause is a feature, an option and the level of the rule it came from. An
    // action of 0 with empty lists means that nothing fired.
    struct Row
    {
        const char* name;
        std::vector<std::string> rules;
        const char* feature;
        const char* option;
        INT action;
        std::list<Entry> solutions;
        std::list<Entry> causes;
        const char* text;
    };
    // In the row with two rules, both fire on A.y. The first gives level 6, T1 and B.x; the second
    // gives level 2, T2, B.y and A.z. The result keeps level 6 but takes T2, and lists all three
    // solutions. Each rule names A.y as a cause of the other, yet it appears once, with the level
    // 2 that was added first.
    const Row rows[] = {
        {"one rule fires on its trigger alone", {"LIST(A.y,NOTALLOW,NONE,T)"}, "A", "y", 6, {}, {}, "T"},
        {"nor on another option", {"LIST(A.y,NOTALLOW,NONE,T)"}, "A", "z", 0, {}, {}, ""},
        {"a NORMAL rule is a condition that holds",
         {"LIST(B.y,NORMAL,NONE,)", "LIST(A.z,CHANGE,B.x,T)"},
         "A",
         "z",
         2,
         {{"B", "x", 2}},
         {{"B", "y", 0}},
         "T"},
        {"a condition that does not hold",
         {"LIST(B.x,NORMAL,NONE,)", "LIST(A.z,CHANGE,B.x,T)"},
         "A",
         "z",
         0,
         {},
         {},
         ""},
        {"a NORMAL rule never fires itself", {"LIST(A.y,NORMAL,NONE,T)"}, "A", "y", 0, {}, {}, ""},
        {"a whole-feature rule never fires in a test", {"LIST(A,HIDE,NONE,T)"}, "A", "y", 0, {}, {}, ""},
        {"two rules: the higher action, the later text, both solutions in order",
         {"LIST(A.y,NOTALLOW,B.x,T1)", "LIST(A.!x,CHANGE,LIST(B.y,A.z),T2)"},
         "A",
         "y",
         6,
         {{"B", "x", 6}, {"B", "y", 2}, {"A", "z", 2}},
         {{"A", "y", 2}},
         "T2"},
        {"a MARKED rule keeps the level but records the rest",
         {"LIST(A.y,MARKED,B.x,T)"},
         "A",
         "y",
         0,
         {{"B", "x", 5}},
         {},
         "T"},
        {"a condition on a feature the model lacks is ignored",
         {"LIST(Missing.q,NORMAL,NONE,)", "LIST(A.y,SHOW,NONE,T)"},
         "A",
         "y",
         7,
         {},
         {{"Missing", "", 0}},
         "T"},
        {"a text-length condition",
         {"LIST(Name$<3,NORMAL,NONE,)", "LIST(A.y,NOTALLOW,NONE,T)"},
         "A",
         "y",
         6,
         {},
         {{"Name", "ab", 0}},
         "T"},
        {"a text-length condition that fails",
         {"LIST(Name$>=3,NORMAL,NONE,)", "LIST(A.y,NOTALLOW,NONE,T)"},
         "A",
         "y",
         0,
         {},
         {},
         ""},
        {"an event rule is no condition",
         {"LIST(AllProp:OPEN,SILENTCHANGE,B.x,)", "LIST(A.y,NOTALLOW,NONE,T)"},
         "A",
         "y",
         6,
         {},
         {},
         "T"},
        {"solutions read at firing",
         {"LIST(A.y,CHANGE,LIST(B.CURRENT_PAPERSIZE,B.CURRENT_OUTPUTPAPERSIZE),)"},
         "A",
         "y",
         2,
         {{"B", "A3", 2}, {"B", "A4", 2}},
         {},
         ""},
        // Rules that cannot be read: the set keeps refusing what it refuses.
        {"a misspelt condition holds, so its set's refusal stands",
         {"LIST(B#<1O24,NORMAL,NONE,)", "LIST(A.y,NOTALLOW,NONE,T)"},
         "A",
         "y",
         6,
         {},
         {{"B", "y", 0}},
         "T"},
        {"a misspelt refusing rule refuses every option of its feature",
         {"LIST(B.y,NORMAL,NONE,)", "LIST(A#>q,DIMOUT,B.x,Broken)"},
         "A",
         "z",
         9,
         {},
         {{"B", "y", 0}},
         "Broken"},
        {"while the other rules of its set hold",
         {"LIST(B.x,NORMAL,NONE,)", "LIST(A#>q,NOTALLOW,NONE,T)"},
         "A",
         "z",
         0,
         {},
         {},
         ""},
        {"a rule of two fields refuses at its own level", {"LIST(A.y,NOTALLOW)"}, "A", "x", 6, {}, {}, ""},
        {"a rule without its action refuses as an unknown action", {"LIST(A.y)"}, "A", "x", 11, {}, {}, ""},
        {"a misspelt change rule changes nothing", {"LIST(A#>q,CHANGE,B.x,T)"}, "A", "y", 0, {}, {}, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto set = Set(row.rules);
        // Misspelt rules must be kept too. If one were dropped, a row that expects no effect could
        // pass for the wrong reason.
        ASSERT_EQ(set->GetRules().size(), row.rules.size());
        // The option under test is a trial option while the set tests it, as in a check.
        m_view.SetTrialOption(row.feature, row.option);
        CWhyCstInfo why;
        set->Test(nullptr, 0, row.feature, row.option, &why);
        // All rows share the view, so the trial option has to go before the next row sets its own.
        m_view.ClearTrialOptions();
        EXPECT_EQ(why.GetAction(), row.action);
        EXPECT_EQ(why.GetSolutions(), row.solutions);
        EXPECT_EQ(why.GetCauses(), row.causes);
        EXPECT_EQ(why.GetText(), row.text);
    }
}

TEST_F(CConstraintTest, ListsFeatureAndOptionLevelsAndTellsHideRules)
{
    // With A at x the third rule does not match, and as a condition it holds back the DIMOUT of
    // the whole feature. Setting A to y lifts that. The option list does not need this change,
    // because a rule is not its own condition.
    const auto dim =
        Set({"LIST(B.y,NORMAL,NONE,)", "LIST(A,DIMOUT,NONE,)", "LIST(A.LIST(y,z),NOTALLOW,NONE,T)"});
    CCstFeaturesInfo features;
    dim->CollectFeatureConstraints(nullptr, 0, &features);
    EXPECT_TRUE(features.GetList().empty()) << "the option rule on A is a condition too, and A is x";
    m.options["A"] = "y";
    dim->CollectFeatureConstraints(nullptr, 0, &features);
    EXPECT_EQ(features.GetList(), (std::list<CCstFeatureLevel>{{"A", kCstDimOut}}));
    CCstOptionsInfo options;
    dim->CollectOptionConstraints(nullptr, 0, "A", &options);
    EXPECT_EQ(options.GetList(), (std::list<CCstOptionLevel>{{"y", 6, "T"}, {"z", 6, "T"}}));
    // This setting also matters further down: the unreadable DIMOUT rule lists its options because
    // its companion rule asks for B.x.
    m.options["B"] = "x";
    CCstOptionsInfo none;
    dim->CollectOptionConstraints(nullptr, 0, "A", &none);
    EXPECT_TRUE(none.GetList().empty()) << "the condition on B does not hold";
    EXPECT_FALSE(dim->IsFeatureHideRule()) << "a whole-feature HIDE in a set with other rules";
    EXPECT_TRUE(Set({"LIST(A,HIDE,NONE,)"})->IsFeatureHideRule());
    EXPECT_FALSE(Set({"LIST(A.x,HIDE,NONE,)"})->IsFeatureHideRule());
    EXPECT_FALSE(Set({"LIST(A,DIMOUT,NONE,)"})->IsFeatureHideRule());

    // A refusing rule that cannot be read lists every option of its feature at its level.
    CCstOptionsInfo unread;
    Set({"LIST(B.x,NORMAL,NONE,)", "LIST(A#>q,DIMOUT,NONE,T)"})
        ->CollectOptionConstraints(nullptr, 0, "A", &unread);
    EXPECT_EQ(unread.GetList(), (std::list<CCstOptionLevel>{{"x", 9, "T"}, {"y", 9, "T"}, {"z", 9, "T"}}));
    CCstOptionsInfo changing;
    Set({"LIST(A#>q,CHANGE,NONE,T)"})->CollectOptionConstraints(nullptr, 0, "A", &changing);
    EXPECT_TRUE(changing.GetList().empty()) << "a change rule that cannot be read acts on no option";
}

TEST_F(CConstraintTest, CapturedSwitchValuesGoWithEveryRuleOfAFiringSet)
{
    // While B is y the macro M returns the list y and z, so A.@M matches y only by way of the
    // switch on B. That lookup is what the capture records.
    const std::string text = "*ConstraintMacro: M\n{\n    *Switch: B\n    {\n        *Case: y\n        {\n"
                             "            *Return: LIST(y,z)\n        }\n    }\n}\n"
                             "*ConstraintsArray: S\n{\n    *Constraint: LIST(B.y,NORMAL,NONE,)\n"
                             "    *Constraint: LIST(A.@M,NOTALLOW,NONE,T)\n"
                             "    *Constraint: LIST(AllProp:OPEN,SILENTCHANGE,NONE,)\n}\n";
    const auto description = plvtest::DescriptionFromText(text, u"C:\\m\\switches.dxd");
    CDXDAccess access(description.get());
    CDxdEntryHandle entry;
    ASSERT_TRUE(access.FindEntryByValue(nullptr, "*ConstraintsArray:", "S", entry));
    const auto set = CConstraintsArray::Create(&access, &m_view, entry);
    CMacroSwitchMap capture;
    m_view.SetSwitchCapture(&capture);
    CWhyCstInfo why;
    set->Test(nullptr, 0, "A", "y", &why);
    EXPECT_EQ(why.GetAction(), kCstNotAllow);
    EXPECT_EQ(why.GetSwitchValues(), (std::list<CCstSwitchValue>{{"B", "y", 0}, {"B", "y", 6}}))
        << "once for each rule of the set but the event rule, with its action";
    // The view holds a pointer to a local object, so it is detached here. The second test of the
    // same set then shows that no switch values are gathered without a capture.
    m_view.SetSwitchCapture(nullptr);
    CWhyCstInfo without;
    set->Test(nullptr, 0, "A", "y", &without);
    EXPECT_TRUE(without.GetSwitchValues().empty());
}

} // namespace
} // namespace Zqpf

/*
 * Checks constraint targets from their text to their answers, first over a small table of settings
 * and then over the sample printer's model. Most tests build a target with CTarget::Create, ask it
 * about options or texts, and compare the answers with a table of rows. Within a test the settings
 * table and the view over it are shared, so an option or trial option set midway governs the
 * checks after it. Malformed texts go through both Create and CheckText, which must give the same
 * reason.
 */
#include "framework/constraints/CTarget.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CTarget_Logic.h"
#include "framework/constraints/CTarget_Macro.h"
#include "framework/constraints/CTarget_Option.h"
#include "framework/constraints/CTarget_PairValue.h"
#include "framework/constraints/CTarget_String.h"
#include "framework/constraints/CTarget_Value.h"
#include "framework/constraints/testhelpers/sample_manager.h"
#include "framework/constraints/testhelpers/table_manager.h"

#include <gtest/gtest.h>

#include <optional>
#include <typeinfo>

namespace Zqpf {
namespace {

using List = CTarget::COptionList;

// Options A to D of F (current B, factory default C); paper sizes with their dimensions in
// micrometres (current A4); an output paper size; a number and a text setting.
class CTargetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m.optionLists["F"] = {"A", "B", "C", "D"};
        m.options["F"] = "B";
        // Two defaults are stored, but the rows for ".DEFAULT" expect C alone and refuse A: the
        // first one counts.
        m.featureAttributes[{"F", "*FactoryDefault:"}] = {"C", "A"};
        m.AddPaper("A3", 297000, 420000);
        m.AddPaper("A4", 210000, 297000);
        m.AddPaper("A5", 148000, 210000);
        m.AddPaper("Letter", 215900, 279400);
        // A square of 100000 tells the edge tests apart: it passes "^<=WIDTH(210000)", but fails
        // "^>RATIO(1.4)" with a ratio of 1 and the long-edge range that starts at 220000.
        m.AddPaper("SpecifySize", 100000, 100000);
        m.options["PaperSize"] = "A4";
        m.featureAttributes[{"PaperSize", "*FactoryDefault:"}] = {"Letter"};
        m.maskedLists[{"PaperSize", 28}] = {"SpecifySize"};
        m.maskedLists[{"PaperSize", 10}] = {"A3", "A4", "SpecifySize"};
        m.optionAttributes[{"PaperSize", "A3", "FormPaperType"}] = {"1"};
        // Hexadecimal on purpose: the side-opening row expects A4 to be found through this
        // notation.
        m.optionAttributes[{"PaperSize", "A4", "FormPaperType"}] = {"0x2"};
        // The same form type as A3, so when the end-opening row leaves SpecifySize out, its form
        // type cannot be the cause.
        m.optionAttributes[{"PaperSize", "SpecifySize", "FormPaperType"}] = {"1"};
        m.optionLists["OutputPaperSize"] = {"SameAsPaperSize", "A3", "A4"};
        // Differs from the current paper size A4, so that CURRENT_PAPERSIZE and
        // CURRENT_OUTPUTPAPERSIZE give different options and a mix-up of the two would show.
        m.options["OutputPaperSize"] = "A3";
        // The output sizes carry their dimensions as attributes of their own feature.
        // SameAsPaperSize gets none, and the "^>LENGTH(300000)" row expects it to be refused.
        m.optionAttributes[{"OutputPaperSize", "A3", "PaperDimension"}] = {"297000", "420000"};
        m.optionAttributes[{"OutputPaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
        m.options["Copies"] = "5";
        m.options["Name"] = "abcd";
    }

    // A refused text is recorded as a failure together with its reason, but the test goes on and
    // null is returned. Callers that use the target repeatedly therefore assert it first.
    std::unique_ptr<CTarget> Make(const std::string& feature, const std::string& text)
    {
        std::string reason;
        auto target = CTarget::Create(feature, text, nullptr, &m_view, &reason);
        EXPECT_TRUE(target) << reason;
        return target;
    }
    // Collects from a newly built target, so the list cannot depend on anything an earlier Match
    // left behind in another one. If the text is refused, the list stays empty.
    List Options(const std::string& feature, const std::string& text)
    {
        List list;
        if (auto target = Make(feature, text)) target->CollectOptions(list);
        return list;
    }

    // Declared before the view, which is constructed with its address. Members are destroyed in
    // reverse order, so the table outlives the view.
    plvtest::CTableManager m;
    CCstDMM m_view{&m};
};

TEST_F(CTargetTest, MatchesAndListsByTheTextsLanguage)
{
    struct Row
    {
        const char* name;
        const char* feature;
        const char* text;
        std::vector<std::string> matching;
        std::vector<std::string> other;
        // Without a value the list is not checked at all; an empty List{} instead demands that
        // nothing is collected.
        std::optional<List> list;
    };
    // Some rows rest on close numbers. For RATIO(1.4), A4 gives 297000 / 210000 = 1.414 and
    // matches, while Letter gives 279400 / 215900 = 1.294 and does not. For "^>(200000,290000)",
    // Letter passes with its short edge of 215900 but fails with its long edge of 279400, so both
    // edges must hold. ".A+.B-.A" is worked from left to right: A and B are joined first, then A
    // is taken away, which leaves B.
    const Row rows[] = {
        {"one option", "F", ".A", {"A"}, {"B", "a"}, List{"A"}},
        {"an option without prefix", "F", "C", {"C"}, {"A"}, List{"C"}},
        {"a list; the empty piece is skipped", "F", ".LIST(A,B,)", {"A", "B"}, {"C"}, List{"A", "B"}},
        {"every option but one", "F", ".!A", {"B", "C", "D"}, {"A"}, List{"B", "C", "D"}},
        {"a union less a difference", "F", ".A+.B-.A", {"B"}, {"A", "C"}, List{"B"}},
        {"a difference operand removes from the list",
         "F",
         ".LIST(A,B,C)-.A",
         {"B", "C"},
         {"A"},
         List{"B", "C"}},
        {"an intersection keeps only its options",
         "F",
         ".LIST(A,B,C)*.LIST(B,C,D)",
         {"B", "C"},
         {"A", "D"},
         List{"B", "C"}},
        {"a negated logic expression", "F", "!(.A+.B)", {"C", "D"}, {"A", "B"}, List{"C", "D"}},
        {"a logic expression whose first operand is negated",
         "F",
         ".!A+.B",
         {"B", "C", "D"},
         {"A"},
         List{"B", "C", "D"}},
        {"double parentheses around an expression", "F", ".((A+.B))", {"A", "B"}, {"C"}, List{"A", "B"}},
        {"the factory default", "F", ".DEFAULT", {"C"}, {"A"}, List{"C"}},
        {"the committed option", "F", ".CURRENT", {"B"}, {"C"}, List{"B"}},
        {"the paper size's factory default", "F", ".DEFAULT_PAPERSIZE", {"Letter"}, {"A4"}, List{"Letter"}},
        {"the current paper size",
         "F",
         ".LIST(CURRENT_PAPERSIZE,CURRENT_OUTPUTPAPERSIZE)",
         {"A4", "A3"},
         {"A5"},
         List{"A4", "A3"}},
        {"the user sizes", "PaperSize", ".USER_PAPERSIZE", {"SpecifySize"}, {"A4"}, List{"SpecifySize"}},
        {"end-opening papers drop SpecifySize unless it is current",
         "PaperSize",
         ".ENDOPENING_PAPERSIZE",
         {"A3"},
         {"SpecifySize", "A4"},
         List{"A3"}},
        {"side-opening papers by a hexadecimal form type",
         "PaperSize",
         ".SIDEOPENING_PAPERSIZE",
         {"A4"},
         {"A3"},
         List{"A4"}},
        {"an output list gains SameAsPaperSize with the current paper",
         "OutputPaperSize",
         ".LIST(A3,A4)",
         {"A3", "SameAsPaperSize"},
         {"A5"},
         List{"A3", "A4", "SameAsPaperSize"}},
        {"an output list without the current paper",
         "OutputPaperSize",
         ".A3",
         {"A3"},
         {"SameAsPaperSize"},
         List{"A3"}},
        {"a negative bound is no operator", "Copies", "#>-5", {"-4", "0", "5Up"}, {"-6", "-5"}, List{}},
        {"a range holds both ends",
         "Copies",
         "#RANGE(10,20)",
         {"10", "20", "15.5"},
         {"9.5", "21", "x"},
         List{}},
        {"a number without operator matches nothing", "Copies", "#10", {}, {"10", "3"}, List{}},
        {"negated, everything", "Copies", "#!10", {"10", "3"}, {}, std::nullopt},
        {"at most", "Copies", "#<=2", {"2", "1.5", "-1"}, {"3"}, List{}},
        {"the short edge at most",
         "PaperSize",
         "^<=WIDTH(210000)",
         {"A4", "A5"},
         {"A3", "Letter", "B9"},
         List{"A4", "A5", "SpecifySize"}},
        {"the long edge over the short one",
         "PaperSize",
         "^>RATIO(1.4)",
         {"A4", "A3", "A5"},
         {"Letter"},
         List{"A3", "A4", "A5"}},
        {"both edges over",
         "PaperSize",
         "^>(200000,290000)",
         {"A4", "A3"},
         {"A5", "Letter"},
         List{"A3", "A4"}},
        {"both edges within their ranges",
         "PaperSize",
         "^RANGE(100000,200000,220000,300000)",
         {"A4", "A5", "Letter"},
         {"A3", "SpecifySize"},
         List{"A4", "A5", "Letter"}},
        {"an operator that does not come first is never met",
         "PaperSize",
         "^WIDTH<=(2970)",
         {},
         {"A4", "A5"},
         List{}},
        {"the long edge over, on the output size's own dimensions",
         "OutputPaperSize",
         "^>LENGTH(300000)",
         {"A3"},
         {"A4", "SameAsPaperSize"},
         List{"A3"}},
        {"an event", "AllProp", ":OPEN", {"OPEN"}, {"CLOSE"}, List{"OPEN"}},
        {"the text-length target matches no option", "Name", "$>=3", {}, {"abc"}, List{}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::unique_ptr<CTarget> target = Make(row.feature, row.text);
        // The assertion leaves the whole test when a target is missing, because the loops below
        // dereference it. The rows after that one are then not run.
        ASSERT_TRUE(target);
        for (const std::string& option : row.matching) EXPECT_TRUE(target->Match(option)) << option;
        for (const std::string& option : row.other) EXPECT_FALSE(target->Match(option)) << option;
        if (row.list) {
            // A second target is built from the same text for this, so the Match calls above have
            // no influence on the list.
            EXPECT_EQ(Options(row.feature, row.text), *row.list);
        }
    }
}

TEST_F(CTargetTest, TheFactoryChoosesTheKindAndTheParseStripsItsPrefixes)
{
    struct Row
    {
        const char* text;
        // A reference, because std::type_info cannot be copied. The objects that typeid names last
        // until the program ends.
        const std::type_info& type;
        INT kind;
        // The rows expect 0 for a leading "+" as well as for no sign, 1 for "-" and 2 for "*".
        INT combine;
        bool negated;
        const char* body;
    };
    // A logic expression loses only its outermost prefix: ".A+.B" becomes "A+.B", and the second
    // operand keeps its dot. Its kind is 1 even when the text begins with "^", as the last row
    // shows, although a single "^" target has kind 5.
    const Row rows[] = {
        {".A", typeid(CTarget_Option), 1, 0, false, "A"},
        {"-.!A", typeid(CTarget_Option), 1, 1, true, "A"},
        {"*.(LIST(A,B))", typeid(CTarget_Option), 1, 2, false, "LIST(A,B)"},
        {"+&A", typeid(CTarget_PreOption), 2, 0, false, "A"},
        {"$>=3", typeid(CTarget_String), 3, 0, false, ">=3"},
        {"#!RANGE(1,2)", typeid(CTarget_Value), 4, 0, true, "RANGE(1,2)"},
        {"#>-5", typeid(CTarget_Value), 4, 0, false, ">-5"},
        {"^<=WIDTH?(SHORTEDGE(PaperSize)+100)", typeid(CTarget_PairValue), 5, 0, false,
         "<=WIDTH?(SHORTEDGE(PaperSize)+100)"},
        {":OPEN", typeid(CTarget_Option), 6, 0, false, "OPEN"},
        {".!@CM_X", typeid(CTarget_Macro), 1, 0, true, "@CM_X"},
        {"!.A", typeid(CTarget_Option), 1, 0, true, ".A"}, // "!" before the prefix keeps the prefix
        {".A+.B", typeid(CTarget_Logic), 1, 0, false, "A+.B"},
        {"!(.A+.B)", typeid(CTarget_Logic), 1, 0, true, ".A+.B"},
        {"^<=WIDTH?(LONGEDGE(PaperSize))+.A", typeid(CTarget_Logic), 1, 0, false,
         "<=WIDTH?(LONGEDGE(PaperSize))+.A"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::unique_ptr<CTarget> target = Make("F", row.text);
        ASSERT_TRUE(target);
        // CTarget is polymorphic, so typeid on the dereferenced pointer gives the class of the
        // object itself. The comparison is exact: a class derived from the expected one would
        // fail.
        EXPECT_EQ(typeid(*target), row.type);
        EXPECT_EQ(target->GetKind(), row.kind);
        EXPECT_EQ(target->GetCombineMode(), row.combine);
        EXPECT_EQ(target->IsNegated(), row.negated);
        EXPECT_EQ(target->GetText(), row.body);
    }
}

TEST_F(CTargetTest, FindsTopLevelCharactersWithoutLookingAtTheLast)
{
    // The start index is itself examined: from 1 the search stops at once on the "+". From 2 it
    // has to pass the "-" at 4, which lies inside the parentheses, and stops at 7.
    EXPECT_EQ(CTarget::FindTopLevelChar("A+(B-C)-D", 1, "+-"), 1u);
    EXPECT_EQ(CTarget::FindTopLevelChar("A+(B-C)-D", 2, "+-"), 7u) << "the - inside parentheses is passed";
    // The last index is 2 and also holds the wanted "+". The result is the same as for a text
    // without any "+", so a caller cannot tell from the index alone whether something was found.
    EXPECT_EQ(CTarget::FindTopLevelChar("AB+", 0, "+"), 2u) << "none found: the last index";
    EXPECT_EQ(CTarget::FindTopLevelChar("(A)", 0, ")"), 2u);
    // Here 2 is a real find, since the last index is 5. The ")" that closes a group already counts
    // as top level.
    EXPECT_EQ(CTarget::FindTopLevelChar("(A)(B)", 0, ")"), 2u);
    // An empty text has no last index; 0 is expected rather than a size minus one that wraps
    // round.
    EXPECT_EQ(CTarget::FindTopLevelChar("", 0, ")"), 0u);
    // A start beyond the end gives the last index too, not the start that was passed in.
    EXPECT_EQ(CTarget::FindTopLevelChar("ABC", 9, "C"), 2u);
}

TEST_F(CTargetTest, TextLengthsCountUtf16Units)
{
    struct Row
    {
        const char* text;
        std::u16string value;
        bool accepted;
    };
    // U+1F600 is one character but two UTF-16 units, so it is below 3 and not at most 1. For
    // "$!<1" the empty text has length 0, which is below 1; were the negation applied, the answer
    // would be false.
    const Row rows[] = {
        {"$>=3", u"abc", true},       {"$>=3", u"ab", false},         {"$>3", u"abc", false},
        {"$<3", u"\U0001F600", true}, {"$<=1", u"\U0001F600", false}, {"$abc", u"", true},
        {"$!<1", u"", true}, // negation does not apply to lengths
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::unique_ptr<CTarget> target = Make("Name", row.text);
        ASSERT_TRUE(target);
        EXPECT_EQ(target->MatchText(row.value), row.accepted);
    }
}

TEST_F(CTargetTest, TheCommittedOptionTargetIgnoresTrialOptions)
{
    std::unique_ptr<CTarget> committed = Make("F", "&B");
    ASSERT_TRUE(committed);
    // The trial option lies in the view only; the table still holds B for F, and that is what the
    // "&" target must go by.
    m_view.SetTrialOption("F", "A");
    EXPECT_TRUE(committed->Match("A")) << "whatever option it is asked about, F held B";
    EXPECT_TRUE(committed->Match("D"));
    // Changes the committed option under an existing target. The refusal that follows shows that
    // it is looked up when matching and not kept from the creation.
    m.options["F"] = "C";
    EXPECT_FALSE(committed->Match("B"));
    std::unique_ptr<CTarget> option = Make("F", ".A");
    // An ordinary option target compares with the option it is asked about, so it matches A
    // although F now holds C.
    EXPECT_TRUE(option->Match("A"));
}

TEST_F(CTargetTest, RelativePaperBoundsFollowTheCurrentPaper)
{
    // With A4 current the bound is 210000 + 100 = 210100. The short edges of A4 (210000) and A5
    // (148000) stay within it, while Letter's 215900 does not.
    std::unique_ptr<CTarget> target = Make("PaperSize", "^<=WIDTH?(SHORTEDGE(PaperSize)+100)");
    ASSERT_TRUE(target);
    // A4: its short edge 210000 plus 100; the edges compared are cut down to hundreds.
    EXPECT_TRUE(target->Match("A4"));
    EXPECT_TRUE(target->Match("A5"));
    EXPECT_FALSE(target->Match("Letter"));
    // The bound becomes 215900 + 100 = 216000, which lets Letter in; A3 with 297000 is still too
    // wide.
    m_view.SetTrialOption("PaperSize", "Letter");
    EXPECT_TRUE(target->Match("Letter")) << "the bound is read again for the new paper";
    EXPECT_FALSE(target->Match("A3"));
    // A bound whose paper cannot be read keeps its text, which counts as 0 here.
    std::unique_ptr<CTarget> unknown = Make("PaperSize", "^>=LENGTH?(LONGEDGE(Nothing))");
    ASSERT_TRUE(unknown);
    // Any paper with dimensions meets a lower bound of 0; the long edge of A5 is 210000.
    EXPECT_TRUE(unknown->Match("A5"));
    // A paper without dimensions never matches, negated or not.
    std::unique_ptr<CTarget> negated = Make("PaperSize", "^!<=WIDTH(1)");
    // 210000 is not at most 1, so the comparison fails and the negation makes it a match. B9 was
    // not added to the table and has no edges to compare.
    EXPECT_TRUE(negated->Match("A4"));
    EXPECT_FALSE(negated->Match("B9"));
}

TEST_F(CTargetTest, RefusesMalformedTextsWithTheirReason)
{
    struct Row
    {
        const char* text;
        const char* reason;
    };
    // Each round puts the text into parentheses and joins another operand: "(.A+.B)", then
    // "((.A+.B)+.B)". The added operand makes every level an expression of its own, not merely
    // doubled parentheses. Forty rounds exceed the limit of 32.
    std::string deep = ".A";
    for (int i = 0; i < 40; ++i) deep = "(" + deep + "+.B)";
    // Positions in the reasons count from 0 and include the prefix: in ".LIST(A,B" the parenthesis
    // stands at 5. The rows give only the part of the reason that is particular to the fault; its
    // beginning is checked separately below. The last row points into deep, which must not change
    // while the table is in use.
    const Row rows[] = {
        {".LIST(A,B", "the parenthesis at position 5 has no partner"},
        {".A)", "the parenthesis at position 2 has no partner"},
        {".LISTA", "\"LIST\" is not followed by \"(\""},
        {".", "no option is named"},
        {":", "no option is named"},
        {".!", "no option is named"},
        {"A+", "an operator has no operand after it"},
        {"(.A)+", "an operator has no operand after it"},
        {".A++.B", "no option is named"},
        {"#>abc", "the bound \"abc\" is no number"},
        {"#<=", "the bound \"\" is no number"},
        {"#RANGE(10)", "RANGE needs \"(\", \",\" and \")\""},
        {"#RANGE(1,x)", "the bound \"x\" is no number"},
        {"$>=three", "the length \"three\" is no whole number"},
        {"$<99999999999", "the length \"99999999999\" is no whole number"},
        {"^>(1)", "the test needs 2 numbers between \"(\" and \")\", separated by \",\""},
        {"^<=WIDTH", "the test needs 1 number"},
        {"^RANGE(1,2,3)", "the test needs 4 numbers"},
        {"^>RATIO(x)", "\"x\" is no number"},
        {"^<=WIDTH?()", "\"\" is no number"},
        {"@", "the macro reference names no macro"},
        {"x@y", "a macro reference begins with \"@\""},
        {deep.c_str(), "nested deeper than 32 levels"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        std::string reason;
        EXPECT_EQ(CTarget::Create("F", row.text, nullptr, &m_view, &reason), nullptr);
        EXPECT_NE(reason.find(row.reason), std::string::npos) << reason;
        // Every reason opens with the full text and the feature, so that a message can be traced
        // to its rule without further context.
        EXPECT_TRUE(reason.starts_with(std::string("the target \"") + row.text + "\" of F: ")) << reason;
        std::string checked;
        // CheckText gets no view, yet must refuse the same texts in the same words. The malformed
        // rows can therefore be judged without any settings.
        EXPECT_FALSE(CTarget::CheckText("F", row.text, &checked));
        EXPECT_EQ(checked, reason);
    }
    std::string reason;
    EXPECT_TRUE(CTarget::CheckText("F", ".A+.B", &reason));
    EXPECT_TRUE(CTarget::CheckText("F", "#10", &reason)) << "a number without operator is legal";
    EXPECT_TRUE(CTarget::CheckText("F", "^WIDTH<=(2970)", &reason)) << "legal, and never met";
}

// The targets of the sample printer's rules over its real settings model.
TEST(CTargetSampleModelTest, TheSampleRulesTargetsOverTheModel)
{
    plvtest::CSampleModel sample;
    // An assertion, because everything below works on the manager of the built model.
    ASSERT_TRUE(sample.Build());
    CCstDMM view(&sample.Manager());
    // The returned target is a temporary that lives until the end of the full expression, long
    // enough for the call chained to it.
    const auto make = [&](const char* feature, const char* text) {
        std::string reason;
        auto target = CTarget::Create(feature, text, nullptr, &view, &reason);
        EXPECT_TRUE(target) << reason;
        return target;
    };
    EXPECT_TRUE(make("StapleInMenu", ".!Off")->Match("Staple1"));
    EXPECT_FALSE(make("StapleInMenu", ".!Off")->Match("Off"));
    List list;
    // The expected list names what the model offers for the feature apart from Off, so the
    // negation works on the real option list.
    make("StapleInMenu", ".!Off")->CollectOptions(list);
    EXPECT_EQ(list, (List{"Staple1", "Staple2", "Staple4"}));
    EXPECT_TRUE(make("PaperType", ".LIST(Labels,Envelope,Transparency)")->Match("Envelope"));
    // The finisher is installed, the committed option, also under a trial option.
    const auto finisher = make("Finisher", "&None");
    // The question names None itself and is still refused, because the answer depends on the
    // committed finisher and not on the option passed.
    EXPECT_FALSE(finisher->Match("None"));
    // Committing None turns the existing target into a match, and the trial option set next must
    // not undo that.
    sample.Set("Finisher", "None");
    view.SetTrialOption("Finisher", "StapleFinisher");
    EXPECT_TRUE(finisher->Match("StapleFinisher"));
    // The e-mail address's length, the memory in megabytes.
    std::u16string email;
    ASSERT_EQ(view.GetOptionW("NotificationEmail", email), S_OK);
    EXPECT_TRUE(make("NotificationEmail", "$<3")->MatchText(email));
    sample.Set("NotificationEmail", "jo@example.invalid");
    // Read again because email still holds the text from before the change, and MatchText judges
    // only the text it is handed. The new value has 18 units, so it is no longer below 3.
    ASSERT_EQ(view.GetOptionW("NotificationEmail", email), S_OK);
    EXPECT_FALSE(make("NotificationEmail", "$<3")->MatchText(email));
    // Pins the value that the next check relies on: 2048 is not below 1024, whereas 512 is.
    EXPECT_EQ(sample.Option("InstalledMemory"), "2048");
    EXPECT_FALSE(make("InstalledMemory", "#<1024")->Match(sample.Option("InstalledMemory")));
    EXPECT_TRUE(make("InstalledMemory", "#<1024")->Match("512"));
    EXPECT_TRUE(make("AllProp", ":OPEN")->Match("OPEN"));
}

} // namespace
} // namespace Zqpf

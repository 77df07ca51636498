/*
 * Checks how constraint macros written in a description turn into option lists. The fixture parses
 * one text of macros and pairs it with a table-backed settings model, and its tests evaluate
 * references either through the engine's entry point or through targets built on a view of that
 * model. They cover which switch decides, merging into a list the caller already holds, macros
 * that lead back to themselves, the nesting bound and the recording of switches. A last test
 * outside the fixture runs a full model whose own macros restrict its options, one of them reading
 * the feature it restricts.
 */
#include "framework/constraints/CTarget_Macro.h"

#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CMacroSwitchMap.h"
#include "framework/constraints/constraint_engine.h"
#include "framework/constraints/testhelpers/sample_manager.h"
#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/description/CDXDAccess.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/model/cstif/constraint_macros.h"

#include <gtest/gtest.h>

namespace Zqpf {
namespace {

using List = CTarget::COptionList;

// The tests rely on details of these blocks: UnknownFeature, NoResult and Captured end without a
// *Return of their own, Self returns itself, and PingA reaches PingB both from a case label and
// from its return. Both exists as a *Macro and as a *ConstraintMacro with different results, so
// the result tells which one was read.
constexpr std::string_view kMacros = R"(
*ConstraintMacro: ByPaper
{
    *Switch: PaperSize
    {
        *Case: LIST(A3,B4)
        {
            *Return: .Large
        }
        *Case: A5
        {
            *Return: .Small
        }
    }
    *Return: .Normal
}
*ConstraintMacro: NestedFallsThrough
{
    *Switch: PaperSize
    {
        *Case: A4
        {
            *Switch: Orientation
            {
                *Case: Landscape
                {
                    *Return: .A4Landscape
                }
            }
        }
    }
    *Switch: Orientation
    {
        *Case: Portrait
        {
            *Return: .Portrait
        }
    }
    *Return: .Default
}
*ConstraintMacro: ByGlobal
{
    *Switch: $GlobalSwitch
    {
        *Case: On
        {
            *Return: .GlobalOn
        }
    }
    *Switch: $Missing
    {
        *Case: !None
        {
            *Return: .AnyValue
        }
    }
    *Return: .GlobalOff
}
*ConstraintMacro: UnknownFeature
{
    *Switch: Stapler
    {
        *Case: E_FAIL
        {
            *Return: .NoStapler
        }
    }
}
*ConstraintMacro: NoResult
{
    *Switch: PaperSize
    {
        *Case: Nothing
        {
            *Return: .Never
        }
    }
}
*Macro: OnlyMacro
{
    *Return: .FromMacro
}
*Macro: Both
{
    *Return: .FromMacro
}
*ConstraintMacro: Both
{
    *Return: .FromConstraintMacro
}
*ConstraintMacro: Indirect
{
    *Return: @ByPaper
}
*ConstraintMacro: Combined
{
    *Return: @ByPaper+.Extra
}
*ConstraintMacro: BadCase
{
    *Switch: PaperSize
    {
        *Case: #>x
        {
            *Return: .FromABadCase
        }
        *Case: A4
        {
            *Return: .FromTheGoodCase
        }
    }
}
*ConstraintMacro: Self
{
    *Return: @Self
}
*ConstraintMacro: PingA
{
    *Switch: PaperSize
    {
        *Case: @PingB
        {
            *Return: .Pinged
        }
    }
    *Return: @PingB
}
*ConstraintMacro: PingB
{
    *Return: @PingA
}
*ConstraintMacro: Captured
{
    *Switch: $GlobalSwitch
    {
        *Case: Nothing
        {
            *Return: .Never
        }
    }
    *Switch: PaperSize
    {
        *Case: A4
        {
            *Switch: Orientation
            {
                *Case: Portrait
                {
                    *Return: .Captured
                }
            }
        }
    }
}
*ConstraintMacro: ForOutput
{
    *Return: LIST(A3,A4)
}
)";

class CTargetMacroTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_description = plvtest::DescriptionFromText(kMacros, u"C:\\m\\macros.dxd");
        // The model gets a plain pointer while the fixture keeps ownership, so the description has
        // to stay alive as long as the model is asked.
        m.description = m_description.get();
        m.options["PaperSize"] = "A4";
        m.options["Orientation"] = "Portrait";
        // The key carries the star and the colon of the attribute; the macros write the same
        // global as $GlobalSwitch.
        m.globals["*GlobalSwitch:"] = "On";
    }

    // The macro's list through the engine's entry point; "(false)" when it yields nothing.
    List Evaluate(const std::string& macro, const std::string& feature = "F")
    {
        std::list<std::string> options;
        // The marker sets a failed evaluation apart from one that succeeds with an empty list,
        // which would come back as {}.
        if (!EvaluateMacroReference(m_description.get(), &m, macro, feature, &options)) return {"(false)"};
        return List(options.begin(), options.end());
    }

    plvtest::CTableManager m;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> m_description;
};

TEST_F(CTargetMacroTest, TheFirstMatchingSwitchDecidesElseTheBlocksReturn)
{
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> options;
        std::string global;
        const char* macro;
        List expected;
    };
    // Worked example: with PaperSize A4 and Orientation Portrait, NestedFallsThrough enters the A4
    // case, finds no match for Landscape inside, leaves that switch and takes .Portrait from the
    // second one. With A3 and Landscape neither outer switch has a matching case, so .Default is
    // left.
    const Row rows[] = {
        {"a case lists the paper", {{"PaperSize", "B4"}}, "On", "@ByPaper", {"Large"}},
        {"another case", {{"PaperSize", "A5"}}, "On", "@ByPaper", {"Small"}},
        {"no case lists the paper: the macro's own return",
         {{"PaperSize", "A4"}},
         "On",
         "@ByPaper",
         {"Normal"}},
        {"a nested switch decides",
         {{"PaperSize", "A4"}, {"Orientation", "Landscape"}},
         "On",
         "@NestedFallsThrough",
         {"A4Landscape"}},
        {"a nested switch without a match hands on to the next switch",
         {{"PaperSize", "A4"}, {"Orientation", "Portrait"}},
         "On",
         "@NestedFallsThrough",
         {"Portrait"}},
        {"no switch decides",
         {{"PaperSize", "A3"}, {"Orientation", "Landscape"}},
         "On",
         "@NestedFallsThrough",
         {"Default"}},
        {"a switch on a global attribute", {}, "On", "@ByGlobal", {"GlobalOn"}},
        {"a missing global attribute has no value, so no case matches",
         {},
         "Off",
         "@ByGlobal",
         {"GlobalOff"}},
        {"a feature the model lacks reads E_FAIL", {}, "On", "@UnknownFeature", {"NoStapler"}},
        {"a block without a result yields nothing", {}, "On", "@NoResult", {"(false)"}},
        {"a *Macro: block stands in for a missing *ConstraintMacro:", {}, "On", "@OnlyMacro", {"FromMacro"}},
        {"a *ConstraintMacro: comes before a *Macro: of its name",
         {},
         "On",
         "@Both",
         {"FromConstraintMacro"}},
        {"a result that refers to a macro", {{"PaperSize", "A3"}}, "On", "@Indirect", {"Large"}},
        {"a result that combines a macro and an option",
         {{"PaperSize", "A5"}},
         "On",
         "@Combined",
         {"Small", "Extra"}},
        {"a malformed case matches nothing, the next one is tried",
         {{"PaperSize", "A4"}},
         "On",
         "@BadCase",
         {"FromTheGoodCase"}},
        {"an unknown macro", {}, "On", "@Nothing", {"(false)"}},
        {"a prefix before the reference", {{"PaperSize", "A5"}}, "On", ".@ByPaper", {"Small"}},
        {"no macro reference", {}, "On", ".A", {"(false)"}},
        {"a malformed reference", {}, "On", "x@", {"(false)"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Options are laid over those of earlier rows and not reset, so a row with {} runs with
        // what came before: NoResult sees PaperSize A3 and Orientation Landscape. A row whose
        // result hangs on an option has to name it, or reordering the table can change its
        // outcome.
        for (const auto& [feature, option] : row.options) m.options[feature] = option;
        m.globals["*GlobalSwitch:"] = row.global;
        EXPECT_EQ(Evaluate(row.macro), row.expected);
    }
}

TEST_F(CTargetMacroTest, MatchesThroughItsResultAndMergesIntoTheCallersList)
{
    CDXDAccess access(m_description.get());
    CCstDMM view(&m);
    m.options["PaperSize"] = "A3";
    // With A3 the macro yields Large, and the target matches an option by looking for it in that
    // result.
    const auto target = CTarget::Create("F", ".@ByPaper", &access, &view);
    ASSERT_TRUE(target);
    EXPECT_TRUE(target->Match("Large"));
    EXPECT_FALSE(target->Match("Normal"));
    view.SetTrialOption("PaperSize", "A5"); // the switch reads trial options first
    // The same target now answers for Small, so its macro is evaluated again for a later Match and
    // not once at creation.
    EXPECT_TRUE(target->Match("Small"));
    // Negation turns the membership test around: under the trial option A5 the macro yields Small,
    // so Small is refused and Large accepted.
    const auto negated = CTarget::Create("F", ".!@ByPaper", &access, &view);
    EXPECT_FALSE(negated->Match("Small"));
    EXPECT_TRUE(negated->Match("Large"));
    const auto none = CTarget::Create("F", ".!@Nothing", &access, &view);
    EXPECT_FALSE(none->Match("Anything")) << "a missing macro matches nothing, negated or not";

    std::string name, value;
    // The value reported is the trial option A5, although the model itself still holds A3.
    EXPECT_TRUE(target->GetFirstSwitch(name, value));
    EXPECT_EQ(name, "PaperSize");
    EXPECT_EQ(value, "A5");
    // OnlyMacro returns without a switch, so there is no first one to report.
    EXPECT_FALSE(CTarget::Create("F", "@OnlyMacro", &access, &view)->GetFirstSwitch(name, value));

    // The engine's entry point merges as a union, keeping what the caller had.
    std::list<std::string> options{"Small", "Kept"};
    // The entry point is given the model and not the view, so the trial option does not count here
    // and the model's own PaperSize has to change. Combined then yields Small and Extra; Small is
    // already listed, so just Extra is appended.
    m.options["PaperSize"] = "A5";
    EXPECT_TRUE(EvaluateMacroReference(m_description.get(), &m, "@Combined", "F", &options));
    EXPECT_EQ(options, (std::list<std::string>{"Small", "Kept", "Extra"}));
    // On "OutputPaperSize" a list holding the current paper size gains SameAsPaperSize.
    m.options["PaperSize"] = "A4";
    // The macro body is the same for both calls; the feature passed in decides whether the extra
    // entry is added.
    EXPECT_EQ(Evaluate("@ForOutput", "OutputPaperSize"), (List{"A3", "A4", "SameAsPaperSize"}));
    EXPECT_EQ(Evaluate("@ForOutput", "PaperSize"), (List{"A3", "A4"}));
}

TEST_F(CTargetMacroTest, AMacroThatLeadsBackToItselfYieldsNothing)
{
    // PingA and PingB form a loop of two that is entered from either end, and Self is a loop of
    // one.
    for (const char* macro : {"@Self", "@PingA", "@PingB"}) {
        SCOPED_TRACE(macro);
        EXPECT_EQ(Evaluate(macro), List{"(false)"});
        CDXDAccess access(m_description.get());
        CCstDMM view(&m);
        EXPECT_FALSE(CTarget::Create("F", macro, &access, &view)->Match("Pinged"));
        // The count is read from the class and not from one target, so an evaluation left open
        // here would still show in later checks.
        EXPECT_EQ(CTarget_Macro::GetOpenEvaluations(), 0u) << "every evaluation closed again";
    }
    // The bound leaves room for macros that nest deeply on purpose.
    std::string text;
    // Builds a chain as long as the bound: with a bound of 4 this loop would write M0, M1 and M2,
    // each returning the next, and the block added after it would be M3, which returns .Deep. The
    // condition i + 1 < bound keeps the last macro out of the loop.
    for (unsigned i = 0; i + 1 < CTarget_Macro::kMaxMacroNesting; ++i)
        text += "*ConstraintMacro: M" + std::to_string(i) + "\n{\n    *Return: @M" + std::to_string(i + 1) +
                "\n}\n";
    text += "*ConstraintMacro: M" + std::to_string(CTarget_Macro::kMaxMacroNesting - 1) +
            "\n{\n    *Return: .Deep\n}\n";
    const auto deep = plvtest::DescriptionFromText(text, u"C:\\m\\deep.dxd");
    std::list<std::string> options;
    EXPECT_TRUE(EvaluateMacroReference(deep.get(), &m, "@M0", "F", &options));
    EXPECT_EQ(options, (std::list<std::string>{"Deep"}));
    // One more level reaches the bound.
    const auto deeper = plvtest::DescriptionFromText("*ConstraintMacro: Top\n{\n    *Return: @M0\n}\n" + text,
                                                     u"C:\\m\\deeper.dxd");
    // The list still holds Deep from the run above; it is emptied so that the last check shows the
    // failed evaluation added nothing.
    options.clear();
    EXPECT_FALSE(EvaluateMacroReference(deeper.get(), &m, "@Top", "F", &options));
    EXPECT_TRUE(options.empty());
}

TEST_F(CTargetMacroTest, ARegisteredCaptureRecordsEverySwitchPassed)
{
    CDXDAccess access(m_description.get());
    CCstDMM view(&m);
    CMacroSwitchMap capture;
    capture.SetValue("Stale", "x");
    capture.SetValue("Stale", "y");
    EXPECT_EQ(capture.GetValues(), (CMacroSwitchMap::Values{{"Stale", "y"}})) << "a later value replaces";
    // Emptied so that the comparison below sees just what the evaluation records.
    capture.Clear();
    // The view is given a pointer to a local object, so the capture has to outlive the
    // registration.
    view.SetSwitchCapture(&capture);
    List list;
    // EvaluateList is called through the derived type, so the cast relies on a text starting with
    // @ creating a CTarget_Macro. The temporary target lives until the end of the full expression.
    ASSERT_TRUE(static_cast<CTarget_Macro*>(CTarget::Create("F", "@Captured", &access, &view).get())
                    ->EvaluateList(list));
    EXPECT_EQ(list, (List{"Captured"}));
    // $GlobalSwitch is On, which its one case does not match, and it is recorded all the same.
    // Orientation appears because the A4 case was entered.
    EXPECT_EQ(
        capture.GetValues(),
        (CMacroSwitchMap::Values{{"$GlobalSwitch", "On"}, {"Orientation", "Portrait"}, {"PaperSize", "A4"}}));
    view.SetSwitchCapture(nullptr);
    capture.Clear();
    list.clear();
    CTarget::Create("F", "@Captured", &access, &view)->CollectOptions(list);
    EXPECT_TRUE(capture.GetValues().empty()) << "nothing is captured without registration";
}

// Through the model: the evaluator lent to the settings model answers its restricting macros,
// and a macro that reads the feature it restricts comes back through the model to itself.
TEST(CTargetMacroModelTest, TheModelsMacrosAnswerAndAReentryThroughTheModelEnds)
{
    InstallConstraintEngine();
    // Tray has three options and CM_Tray lists two of them, so T2 missing from the result proves
    // the restriction. CM_Loop switches on Loop itself, which is what makes the evaluation come
    // back. The feature blocks name no macro; the link is the CM_ in front of the feature's name.
    const std::string text = R"(
*Feature: RESDLL
{
    *Option: StringRes
    {
        *Name: "NONE.DLL"
    }
}
*Feature: Tray
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: T1
    *Option: T1
    {
    }
    *Option: T2
    {
    }
    *Option: T3
    {
    }
}
*Feature: Loop
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: a
    *Option: a
    {
    }
    *Option: b
    {
    }
}
*ConstraintMacro: CM_Tray
{
    *Return: LIST(T1,T3)
}
*ConstraintMacro: CM_Loop
{
    *Switch: Loop
    {
        *Case: !a
        {
            *Return: LIST(b)
        }
    }
    *Return: LIST(a,b)
}
)";
    const auto description = plvtest::DescriptionFromText(text, u"C:\\m\\loop.dxd");
    plvtest::CTableHelperUni core;
    DEVMODEW devmode{};
    devmode.dmSize = sizeof(DEVMODEW);
    std::vector<BYTE> part(32 + 1024, 0);
    // The model is handed pointers to the description, the helper, the DEVMODE and the buffer,
    // which are declared earlier and so are destroyed after it.
    CDeviceModelMgr manager;
    manager.SetPlugInDescription(description.get());
    manager.SetCoreHelperUni(&core);
    manager.SetPublicData(&devmode);
    manager.SetPlugInParameter(part.data());
    ASSERT_EQ(manager.Initialize(1, 0, 0), S_OK);

    std::vector<std::string> options;
    ASSERT_EQ(manager.GetOptionNames("Tray", options, 0), S_OK);
    EXPECT_EQ(options, (std::vector<std::string>{"T1", "T3"})) << "restricted by its macro";
    options.clear();
    ASSERT_EQ(manager.GetOptionNames("Loop", options, 0), S_OK) << "the re-entry ends";
    EXPECT_EQ(options, (std::vector<std::string>{"a", "b"}))
        << "the macro reached the bound, so it restricts nothing, and the list is built once";
    EXPECT_EQ(CTarget_Macro::GetOpenEvaluations(), 0u);
    // Once the list is built, the macro reads it without coming back to itself.
    std::list<std::string> yields;
    // Loop stands at its default a, so the case !a does not match and the macro's own return gives
    // a and b.
    EXPECT_TRUE(EvaluateConstraintMacro(description.get(), &manager, "@CM_Loop", "Loop", &yields));
    EXPECT_EQ(yields, (std::list<std::string>{"a", "b"}));
    // With b selected the case !a matches, and the same macro narrows the list to b.
    ASSERT_EQ(manager.SetOptionString("Loop", "b"), S_OK);
    // Emptied so that the a of the previous call cannot remain in the comparison.
    yields.clear();
    EXPECT_TRUE(EvaluateConstraintMacro(description.get(), &manager, "@CM_Loop", "Loop", &yields));
    EXPECT_EQ(yields, (std::list<std::string>{"b"}));
}

} // namespace
} // namespace Zqpf

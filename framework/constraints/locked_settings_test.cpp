/*
 * Drives the lock pass with small made-up rule sets over a table of settings, and once over a
 * settings model built from description text. The fixture's Handler builds a handler from rule
 * text, Lock fixes a feature in the manager, and Change runs ApplyChange and returns the outcome
 * as plain values. The manager outlives each handler within a test, so options and locks set
 * earlier still hold after new rules are loaded. The last test goes through a constraint action
 * instead, to see what is written and which message box appears.
 */
#include "framework/constraints/locked_settings.h"

#include "framework/constraints/CConstraintActions.h"
#include "framework/constraints/CCstDMM.h"
#include "framework/constraints/CCstHandler.h"
#include "framework/constraints/CCstHandler_Override.h"
#include "framework/constraints/CCstMessageCreator.h"
#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/constraints/testing/CFakeDataMgr.h"
#include "framework/description/testhelpers/test_models.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"
#include "framework/model/cstif/CWhyCstInfo.h"
#include "framework/model/testing/text_manager.h"

#include "platform/message_box.h"
#include "platform/testing/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

using Pairs = std::list<CSolution>;

class CLockableManager : public plvtest::CTableManager
{
public:
    bool IsCustomizeLoaded() override { return customized; }
    // A lock takes two attributes: the NotChange flag and, in DefaultOption, the option the
    // feature is fixed to. It also turns on `customized` for the whole manager, so each later
    // change in the test goes through the pass.
    void Lock(const std::string& feature, const std::string& option)
    {
        customized = true;
        featureAttributes[{feature, "*CustomizeFlag:"}] = {"NotChange"};
        featureAttributes[{feature, "DefaultOption"}] = {option};
    }
    bool customized = false;
};

// Builds one rule block. Rules given in one call share a block, so a NORMAL rule there can serve
// as the condition of its neighbour; separate calls give independent blocks.
std::string Set(const std::string& name, const std::vector<std::string>& rules)
{
    std::string text = "*ConstraintsArray: " + name + "\n{\n";
    for (const std::string& rule : rules) text += "    *Constraint: " + rule + "\n";
    return text + "}\n";
}

class LockedSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        for (const char* feature :
             {"A", "B", "L", "Orientation", "MarginShiftPosition", "MultipleUp", "ImageOrder"}) {
            // Each of these features starts at x, so rules on y or z stay idle until a test asks
            // for them, while rules on x hold from the start.
            m.optionLists[feature] = {"x", "y", "z"};
            m.options[feature] = "x";
        }
        m.optionLists["PaperSize"] = {"P1", "P2", "P3", "P4"};
        m.options["PaperSize"] = "P1";
        // Keeps rules conditioned on Dim.On idle until a test switches it.
        m.options["Dim"] = "None";
    }

    // The returned reference is good only until the next call, which replaces the handler. The
    // manager stays, with its locks and options.
    CCstHandler& Handler(const std::string& text)
    {
        m_description = plvtest::DescriptionFromText(text, u"C:\\m\\locked.dxd");
        m_handler = CCstHandler::CreateInstance(m_description.get(), &m);
        return *m_handler;
    }
    struct CResult
    {
        bool allowed;
        Pairs solutions;
        bool warning;
        bool installable;
        bool replacement;
    };
    // Reports the outcome without writing any solution into the manager, so successive calls in a
    // test start from the same settings.
    CResult Change(const char* feature, const char* option)
    {
        CFinalSolutionsInfo solutions;
        const bool allowed =
            CCstHandler::ApplyChange(m_handler.get(), nullptr, 0, feature, option, &solutions);
        EXPECT_TRUE(m_handler->GetCstDMM()->GetTrialOptions().empty()) << "the pass leaves no trial option";
        return {allowed, solutions.GetSolutions(), solutions.GetWarning(), solutions.GetInstallableWarning(),
                solutions.replacement};
    }

    // Members are destroyed in reverse order: the handler goes first, then the description and the
    // manager it was made from.
    CLockableManager m;
    std::unique_ptr<CDeviceDescription_PlugIn_bin> m_description;
    std::unique_ptr<CCstHandler> m_handler;
};

TEST_F(LockedSettingsTest, AChangeThatMovesALockedFeatureIsRefusedWithItsWarning)
{
    // S1 moves L to y, S2 asks for the x that L will be fixed to, S3 moves L along with the margin
    // shift, and S4 moves L to z.
    Handler(Set("S1", {"LIST(A.y,CHANGE,L.y,)"}) + Set("S2", {"LIST(A.z,CHANGE,L.x,)"}) +
            Set("S3", {"LIST(Orientation.y,SILENTCHANGE,LIST(MarginShiftPosition.y,L.y),)"}) +
            Set("S4", {"LIST(B.y,SILENTCHANGE,L.z,)"}));
    // Without customisation data, the handler's own change.
    m.featureAttributes[{"L", "*CustomizeFlag:"}] = {"NotChange"};
    // Both lock attributes are set by hand while `customized` is still false, which shows that the
    // pass depends on IsCustomizeLoaded and not on the attributes alone.
    m.featureAttributes[{"L", "DefaultOption"}] = {"x"};
    CResult plain = Change("A", "y");
    EXPECT_TRUE(plain.allowed);
    EXPECT_EQ(plain.solutions, (Pairs{{"A", "y"}, {"L", "y"}}));
    EXPECT_FALSE(plain.warning);

    m.Lock("L", "x");
    // A=y brings L=y, L is fixed to x, so L is blocked; A has neither the N-up nor the paper-size
    // treatment, and the change is refused.
    CResult refused = Change("A", "y");
    EXPECT_FALSE(refused.allowed);
    EXPECT_TRUE(refused.warning);
    EXPECT_FALSE(refused.installable);
    EXPECT_FALSE(refused.replacement);
    EXPECT_EQ(refused.solutions, (Pairs{{"A", "y"}, {"L", "y"}})) << "kept, but not to be written";

    EXPECT_TRUE(Change("A", "z").allowed) << "the locked feature stays at its fixed option";
    CResult orientation = Change("Orientation", "y");
    EXPECT_TRUE(orientation.allowed) << "the margin shift of an orientation change moves what it must";
    EXPECT_FALSE(orientation.warning);

    // The list is read as the options of a feature of this name. B=y needs L=z, so L is blocked,
    // and being listed here it raises the second flag.
    m.optionLists["InstallableOptionList"] = {"Finisher", "L"};
    CResult installable = Change("B", "y");
    EXPECT_FALSE(installable.allowed);
    EXPECT_TRUE(installable.warning);
    EXPECT_TRUE(installable.installable);

    // A refusal of the rules themselves is no matter of the locks.
    Handler(Set("S", {"LIST(A.y,NOTALLOW,NONE,)"}));
    // ChangeOption itself returns false, so the pass does not run and no warning is set, although
    // L is still locked.
    CResult rules = Change("A", "y");
    EXPECT_FALSE(rules.allowed);
    EXPECT_FALSE(rules.warning);
}

TEST_F(LockedSettingsTest, ARefusedPaperSizeFallsBackToAnAllowedOne)
{
    struct Row
    {
        const char* name;
        std::vector<std::string> dimmed; // paper sizes dimmed while "Dim" reads "On"
        const char* defaultPaper;        // "" for none
        Pairs solutions;
        bool replacement;
    };
    // Each row asks for P4 while P1 is committed, and P4 needs the locked L to move. In the third
    // row P1 is dimmed, which calls for a fallback; the default P2 is dimmed too, so the search
    // goes P1, P2, P3 and stops there.
    const Row rows[] = {
        {"the committed paper size is still allowed: no fallback",
         {"P2"},
         "P3",
         {{"L", "y"}, {"PaperSize", "P4"}},
         false},
        {"the default paper size", {"P1"}, "P3", {{"PaperSize", "P3"}}, true},
        {"the default is not allowed: the first allowed one",
         {"P1", "P2"},
         "P2",
         {{"PaperSize", "P3"}},
         true},
        {"no default paper size to read: none", {"P1"}, "", {{"L", "y"}, {"PaperSize", "P4"}}, false},
        {"no paper size allowed: none",
         {"P1", "P2", "P3", "P4"},
         "P1",
         {{"L", "y"}, {"PaperSize", "P4"}},
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string text = Set("Paper", {"LIST(PaperSize.P4,SILENTCHANGE,L.y,)"});
        // Each dimmed paper gets its own block, for P1 a DIMOUT rule on PaperSize.P1 beside the
        // condition Dim.On.
        for (const std::string& paper : row.dimmed)
            text += Set("Dim" + paper,
                        {"LIST(PaperSize." + paper + ",DIMOUT,NONE,)", "LIST(Dim.On,NORMAL,NONE,)"});
        Handler(text);
        m.options["Dim"] = "On";
        // The manager is shared by all rows. Without this, the row with no default would still
        // read P2 from the row before and find a fallback.
        m.featureAttributes.erase({"PaperSize", "DefaultOption"});
        if (*row.defaultPaper) m.featureAttributes[{"PaperSize", "DefaultOption"}] = {row.defaultPaper};
        m.Lock("L", "x");
        // The last row: P4 itself dimmed refuses by the rules alone.
        const CResult result = Change("PaperSize", "P4");
        EXPECT_FALSE(result.allowed);
        if (row.dimmed.size() == 4) {
            EXPECT_FALSE(result.warning);
            continue;
        }
        EXPECT_TRUE(result.warning);
        EXPECT_EQ(result.solutions, row.solutions);
        EXPECT_EQ(result.replacement, row.replacement);
    }
}

TEST_F(LockedSettingsTest, AnNUpChangeKeepsALockedImageOrderWhenNothingElseNeedsIt)
{
    const std::string rules = Set("Nup", {"LIST(MultipleUp.y,SILENTCHANGE,LIST(ImageOrder.y,B.y),)"});
    Handler(rules);
    m.Lock("ImageOrder", "x");
    // The split leaves {B=y, MultipleUp=y} and blocks ImageOrder. Keeping ImageOrder at x asks
    // nothing of B, so the retry succeeds.
    CResult kept = Change("MultipleUp", "y");
    EXPECT_TRUE(kept.allowed);
    EXPECT_EQ(kept.solutions, (Pairs{{"B", "y"}, {"MultipleUp", "y"}})) << "without the locked pair";
    EXPECT_FALSE(kept.warning);

    // Keeping the image order would set B back: the change is refused.
    Handler(rules + Set("Order", {"LIST(ImageOrder.x,SILENTCHANGE,B.z,)"}));
    // The lock on ImageOrder still holds. Checking ImageOrder=x now yields B=z against the trial
    // B=y, so the retry fails and the ordinary refusal follows.
    CResult conflict = Change("MultipleUp", "y");
    EXPECT_FALSE(conflict.allowed);
    EXPECT_TRUE(conflict.warning);

    // An option is allowed by its own level and by the levels of its check's causes.
    Handler(Set("DimB", {"LIST(B.y,DIMOUT,NONE,)", "LIST(A.x,NORMAL,NONE,)"}) +
            Set("Cause", {"LIST(B.z,SILENTCHANGE,NONE,)", "LIST(L.x,NORMAL,NONE,)"}) +
            Set("DimL", {"LIST(L.x,DIMOUT,NONE,)", "LIST(A.x,NORMAL,NONE,)"}));
    EXPECT_FALSE(IsOptionAllowedByLevel(m_handler.get(), nullptr, 0, "B", "y"));
    // An option with no entry among the levels counts as allowed.
    EXPECT_TRUE(IsOptionAllowedByLevel(m_handler.get(), nullptr, 0, "B", "never listed"));
    EXPECT_FALSE(CanSetOption(m_handler.get(), nullptr, 0, "B", "y", true));
    EXPECT_FALSE(CanSetOption(m_handler.get(), nullptr, 0, "B", "z", true)) << "its cause L=x is dimmed";
    EXPECT_TRUE(CanSetOption(m_handler.get(), nullptr, 0, "B", "x", true));
    EXPECT_TRUE(m_handler->GetCstDMM()->GetTrialOptions().empty());
}

TEST_F(LockedSettingsTest, AWrappedHandlersChangeGetsThePassToo)
{
    Handler(Set("S1", {"LIST(A.y,CHANGE,L.y,)"}));
    m.Lock("L", "x");
    CCstHandler_Override wrapper(m_handler.get());
    CFinalSolutionsInfo solutions;
    // Called on the wrapper directly and not through ApplyChange; the warning shows that the
    // wrapper's own ChangeOption includes the pass.
    EXPECT_FALSE(wrapper.ChangeOption(nullptr, 0, "A", "y", &solutions));
    EXPECT_TRUE(solutions.GetWarning());
    EXPECT_FALSE(CCstHandler::ApplyChange(nullptr, nullptr, 0, "A", "y", &solutions));
}

// The pass over a real settings model whose description fixes a feature, as a customised
// driver delivers it.
TEST(LockedSettingsModelTest, TheCustomisedDriversFixedFeatureRefusesWithTheWarningBox)
{
    // The shared tail of a feature block, closing brace included; each feature below opens its own
    // brace and may add lines before it.
    const std::string pick =
        "    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n    *DefaultOption: Default\n"
        "    *Option: Default\n    {\n    }\n    *Option: Changed\n    {\n    }\n}\n";
    const std::string text = "*CustomizedDriver: True\n*Feature: Fixed\n{\n    *CustomizeFlag: NotChange\n"
                             "    *CustomizedDefault: Changed\n" +
                             pick + "*Feature: Free\n{\n" + pick + "*Feature: Other\n{\n" + pick +
                             Set("S1", {"LIST(Free.Changed,SILENTCHANGE,Fixed.Default,)"}) +
                             Set("S2", {"LIST(Other.Changed,SILENTCHANGE,Fixed.Changed,)"});
    plvtest::CTextManager model;
    ASSERT_TRUE(model.Build(text));
    ASSERT_TRUE(model.manager->IsCustomizeLoaded());
    // The rest depends on this: S1 would move Fixed to Default and is refused, while S2 asks for
    // the Changed it already has.
    ASSERT_EQ(model.Option("Fixed"), "Changed") << "the customised default";
    const auto handler = CCstHandler::CreateInstance(model.description.get(), model.manager.get());

    CFakeDataMgr data;
    data.featureNames = {{"Free", u"Free"}, {"Fixed", u"Fixed"}};
    // The window class must be registered before CreateWindowExW can use it.
    plvtest::RegisterPlainClass(u"PlvTestSheet");
    const HWND owner = CreateWindowExW(0, u"PlvTestSheet", u"", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                       nullptr, nullptr);
    CCstMessageCreator creator(data, u"AURSTR.DLL", owner);
    std::vector<std::u16string> captions;
    // The hook records each caption and answers IDOK. It holds `captions` by reference, so it has
    // to be removed before that vector goes away.
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& box) {
        captions.push_back(box.caption);
        return PlvMessageBoxAnswer{IDOK, false};
    });
    // Free comes first and, being refused, writes nothing, so Other starts from the same settings.
    for (const char* feature : {"Free", "Other"}) {
        CWhyCstInfo why;
        const auto action = handler->CreateConstraintAction(feature, "Changed", &why);
        ASSERT_NE(action, nullptr);
        EXPECT_EQ(action->Execute(feature, "Changed", model.manager.get(), &why, handler.get(), &creator),
                  std::string(feature) == "Other")
            << feature;
    }
    PlvSetMessageBoxHook({});
    EXPECT_EQ(model.Option("Free"), "Default") << "refused: nothing written";
    EXPECT_EQ(model.Option("Other"), "Changed") << "the fixed option itself is no move";
    EXPECT_EQ(model.Option("Fixed"), "Changed");
    // Exactly one box is expected: Free's refusal shows it, and Other's accepted change adds none.
    EXPECT_EQ(captions, (std::vector<std::u16string>{CFakeDataMgr::MadeUpText(4158)}));
}

} // namespace
} // namespace Zqpf

/*
 * Tests the four record classes and the level helpers without a handler or a model. The records
 * are filled by hand and whole lists are compared, so order and duplicates are checked along with
 * the values. The merge table drives the feature and the option class with the same rows, which
 * holds their precedence rules together: a change to one Merge alone fails here.
 */
#include "framework/model/CCstFeaturesInfo.h"
#include "framework/model/CCstOptionsInfo.h"
#include "framework/model/CFinalSolutionsInfo.h"
#include "framework/model/CWhyCstInfo.h"
#include "framework/model/cst_levels.h"

#include <gtest/gtest.h>

namespace Zqpf {
namespace {

using Entry = CWhyCstInfo::CEntry;
using Solution = CFinalSolutionsInfo::CSolution;
using Level = CCstFeaturesInfo::CFeatureLevel;
using Option = CCstOptionsInfo::COption;

TEST(CWhyCstInfoTest, AccumulatesCausesSolutionsAndSwitchValuesAndClears)
{
    CWhyCstInfo why;
    why.SetAction(kCstChange);
    why.SetText("T");
    why.AddCause("A", "x", 2);
    why.AddCause("A", "y", 6); // the first cause of a feature stays
    why.AddCause("B", "z", 1);
    why.AddSolution("C", "u", 2);
    why.AddSolution("C", "v", 3); // solutions of one feature are all kept
    why.AddSwitchValue("S", "1", 2);
    why.AddSwitchValue("S", "2", 2);
    EXPECT_EQ(why.GetCauses(), (std::vector<Entry>{{"A", "x", 2}, {"B", "z", 1}}));
    EXPECT_EQ(why.GetSolutions(), (std::vector<Entry>{{"C", "u", 2}, {"C", "v", 3}}));
    // Both entries named "S" must be kept, unlike the second cause of "A" above.
    EXPECT_EQ(why.GetSwitchValues().size(), 2u);
    EXPECT_EQ(why.GetAction(), kCstChange);
    EXPECT_EQ(why.GetText(), "T");

    why.Clear();
    EXPECT_TRUE(why.GetCauses().empty());
    EXPECT_TRUE(why.GetSolutions().empty());
    EXPECT_TRUE(why.GetSwitchValues().empty());
    EXPECT_EQ(why.GetAction(), 0);
    EXPECT_EQ(why.GetText(), "");
    // The same cause was dropped before Clear; it is accepted now because the search for an
    // earlier cause of "A" finds nothing.
    why.AddCause("A", "y", 6);
    EXPECT_EQ(why.GetCauses(), (std::vector<Entry>{{"A", "y", 6}})) << "a cleared record starts afresh";
}

TEST(CFinalSolutionsInfoTest, KeepsOnePairPerFeatureInItsFirstPlace)
{
    CFinalSolutionsInfo s;
    s.SetSolution("A", "x");
    s.SetSolution("B", "y");
    // Setting A again must change its option without moving it behind B.
    s.SetSolution("A", "z");
    EXPECT_EQ(s.GetSolutions(), (std::vector<Solution>{{"A", "z", 0}, {"B", "y", 0}}));
    EXPECT_TRUE(s.Contains("A", "z"));
    EXPECT_FALSE(s.Contains("A", "x"));
    EXPECT_FALSE(s.Contains("C", "y"));

    // All three flags are raised first, so a Clear that reset one of them would be noticed.
    s.SetWarning(true);
    s.SetInstallableWarning(true);
    s.replacement = true;
    s.Clear();
    EXPECT_TRUE(s.GetSolutions().empty());
    EXPECT_TRUE(s.GetWarning() && s.GetInstallableWarning() && s.replacement) << "Clear leaves the flags";
}

TEST(CCstInfoTest, AddKeepsTheStrongerLevel)
{
    CCstFeaturesInfo features;
    features.Add("F", kCstDimOut);
    features.Add("F", kCstNotAllow);
    features.Add("G", kCstChange);
    features.Add("G", kCstHide);
    // The expected values are plain numbers, so the test also ties the higher constant of each
    // pair to 9 and 10.
    EXPECT_EQ(features.GetList(), (std::vector<Level>{{"F", 9}, {"G", 10}}));
    EXPECT_EQ(features.GetLevel("G"), 10);
    EXPECT_EQ(features.GetLevel("H"), 0);
    features.Clear();
    EXPECT_TRUE(features.GetList().empty());

    CCstOptionsInfo options;
    options.Add("A", 9, "T1");
    options.Add("A", 9, "T2"); // an equal level keeps the first text
    options.Add("B", 2, "U1");
    options.Add("B", 6, "U2"); // a higher level takes its text
    // A lower level must change neither the level nor the text.
    options.Add("B", 1, "U3");
    EXPECT_EQ(options.GetList(), (std::vector<Option>{{"A", 9, "T1"}, {"B", 6, "U2"}}));
}

TEST(CCstInfoTest, MergeLetsForcedLevelsReplaceAllButWeakerOnesOverRefusals)
{
    // `normal` is the list merged into and `forced` the one laid over it. Both are filled through
    // Add, so a feature named twice in one list would collapse to its higher level before the
    // merge.
    struct Row
    {
        const char* name;
        std::vector<Level> normal;
        std::vector<Level> forced;
        std::vector<Level> merged;
    };
    // In the first row 1 is below 6 and 9 is not, so 9 stays. In the second, 7 is itself a
    // refusing level and wins although it is lower than 10. In the last, F is replaced in place by
    // 6, then H and G are appended in the forced list's order, giving F, H, G.
    const Row rows[] = {
        {"a weaker forced level leaves a refusal", {{"F", 9}}, {{"F", 1}}, {{"F", 9}}},
        {"a forced refusal replaces a stronger one", {{"F", 10}}, {{"F", 7}}, {{"F", 7}}},
        {"a forced hide over a change", {{"F", 1}}, {{"F", 10}}, {{"F", 10}}},
        {"a forced level replaces a weaker normal one", {{"F", 4}}, {{"F", 2}}, {{"F", 2}}},
        {"features only the forced rules know come last, in their order",
         {{"F", 9}},
         {{"H", 3}, {"F", 6}, {"G", 2}},
         {{"F", 6}, {"H", 3}, {"G", 2}}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CCstFeaturesInfo normal, forced;
        for (const Level& l : row.normal) normal.Add(l.feature, l.level);
        for (const Level& l : row.forced) forced.Add(l.feature, l.level);
        normal.Merge(forced);
        EXPECT_EQ(normal.GetList(), row.merged);

        // The options' merge follows the same precedence and carries the text with the level.
        CCstOptionsInfo normalOptions, forcedOptions;
        for (const Level& l : row.normal) normalOptions.Add(l.feature, l.level, "normal");
        for (const Level& l : row.forced) forcedOptions.Add(l.feature, l.level, "forced");
        normalOptions.Merge(forcedOptions);
        // ASSERT rather than EXPECT, because the loop below indexes both lists by the expected
        // size and would run past the end of a shorter result.
        ASSERT_EQ(normalOptions.GetList().size(), row.merged.size());
        for (size_t i = 0; i < row.merged.size(); ++i) {
            EXPECT_EQ(normalOptions.GetList()[i].option, row.merged[i].feature);
            EXPECT_EQ(normalOptions.GetList()[i].level, row.merged[i].level);
        }
    }
    // The table loop compares only options and levels. This case also compares the texts: A keeps
    // "refused" together with its 9, and B arrives with its own text.
    CCstOptionsInfo normal, forced;
    normal.Add("A", 9, "refused");
    forced.Add("A", 1, "forced change");
    forced.Add("B", 7, "shown");
    normal.Merge(forced);
    EXPECT_EQ(normal.GetList(), (std::vector<Option>{{"A", 9, "refused"}, {"B", 7, "shown"}}));
}

TEST(CstLevelsTest, ChangeActionsAndRefusals)
{
    // The range runs two past each end of the known actions 0 to 10. Within it 0 to 5, 7 and 8 are
    // allowed. Note that 7 and 8 allow a change here, yet count as refusing in Merge, which tests
    // only for 6 or more; the two notions must not be swapped.
    for (INT action = -2; action <= 12; ++action) {
        SCOPED_TRACE(action);
        EXPECT_EQ(IsCstChangeAction(action), action >= 1 && action <= 4);
        const bool known = action >= 0 && action <= 10;
        EXPECT_EQ(IsCstChangeAllowed(action), known && action != 6 && action != 9 && action != 10)
            << "an action outside the table refuses";
    }
    // Asked by name, so the result holds whether or not the loop's range includes this constant.
    EXPECT_FALSE(IsCstChangeAllowed(kCstUnknownAction));
}

} // namespace
} // namespace Zqpf

/*
 * Checks the four record classes that carry constraint results, each filled directly through its
 * own methods without a handler or model. The cases concentrate on what happens when a feature or
 * option is named twice, on the order of the records, and on the difference between adding a level
 * and merging one.
 */
#include "framework/model/cstif/CWhyCstInfo.h"

#include "framework/model/cstif/CCstFeaturesInfo.h"
#include "framework/model/cstif/CCstOptionsInfo.h"
#include "framework/model/cstif/CFinalSolutionsInfo.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using Levels = std::vector<std::pair<std::string, INT>>;

// Flattens the records in list order, so comparing the result checks the order as well as the
// levels.
Levels FeatureLevels(const Zqpf::CCstFeaturesInfo& info)
{
    Levels levels;
    for (const auto& record : info.GetList()) levels.emplace_back(record.feature, record.level);
    return levels;
}

TEST(CWhyCstInfoTest, KeepsTheFirstCauseOfAFeatureAndEverySolution)
{
    Zqpf::CWhyCstInfo why;
    why.AddCause("Staple", "On", 2);
    // Differs in option and has the higher action, which shows that neither makes a later cause
    // replace the first.
    why.AddCause("Staple", "Off", 6);
    why.AddSolution("OutputBin", "FinisherTray", 2);
    why.AddSolution("OutputBin", "TopTray", 1);
    why.AddSwitchValue("Finisher", "None", 2);
    why.SetAction(6);
    why.SetText("WARNING_1");
    // ASSERT ends the test here on a wrong count, because front() on an empty list is undefined.
    ASSERT_EQ(why.GetCauses().size(), 1u);
    EXPECT_EQ(why.GetCauses().front().option, "On");
    EXPECT_EQ(why.GetCauses().front().action, 2);
    EXPECT_EQ(why.GetSolutions().size(), 2u);

    // Every list, the action and the text were filled above, so each check below fails if Clear
    // misses its member.
    why.Clear();
    EXPECT_TRUE(why.GetCauses().empty());
    EXPECT_TRUE(why.GetSolutions().empty());
    EXPECT_TRUE(why.GetSwitchValues().empty());
    EXPECT_EQ(why.GetAction(), 0);
    EXPECT_EQ(why.GetText(), "");
}

TEST(CFinalSolutionsInfoTest, ASolutionReplacesItsFeaturesInPlace)
{
    Zqpf::CFinalSolutionsInfo solutions;
    solutions.SetSolution("PaperSize", "A4");
    solutions.SetSolution("OutputBin", "TopTray");
    // Comes after another feature on purpose: a pair that was removed and appended again would end
    // up behind OutputBin.
    solutions.SetSolution("PaperSize", "A3");
    std::vector<std::string> pairs;
    for (const auto& solution : solutions.GetSolutions())
        pairs.push_back(solution.feature + "=" + solution.option);
    EXPECT_EQ(pairs, (std::vector<std::string>{"PaperSize=A3", "OutputBin=TopTray"}));
    EXPECT_TRUE(solutions.Contains("PaperSize", "A3"));
    EXPECT_FALSE(solutions.Contains("PaperSize", "A4"));
    solutions.SetWarning(true);
    solutions.Clear();
    EXPECT_TRUE(solutions.GetSolutions().empty());
    EXPECT_TRUE(solutions.GetWarning()) << "Clear removes the pairs only";
}

TEST(CCstFeaturesInfoTest, AddKeepsTheHigherLevelAndMergeLetsStrongLevelsDecide)
{
    Zqpf::CCstFeaturesInfo features;
    features.Add("F", 9);
    // Both levels are 6 or more, yet 9 stays, since Add goes by size alone. A merge of the same
    // two levels would give 6.
    features.Add("F", 6);
    EXPECT_EQ(FeatureLevels(features), (Levels{{"F", 9}}));

    struct Row
    {
        const char* name;
        Levels mine;
        Levels theirs;
        Levels merged;
    };
    // Each row gives the levels before the merge, the incoming ones and the expected result. The
    // first three cover weak against strong, strong against strong and weak against weak. The last
    // uses H before G, so sorting the new features by name would fail.
    const Row rows[] = {
        {"a weak level keeps a strong one", {{"F", 9}}, {{"F", 1}}, {{"F", 9}}},
        {"a strong level replaces a strong one", {{"F", 10}}, {{"F", 7}}, {{"F", 7}}},
        {"a weak level replaces a weak one", {{"F", 2}}, {{"F", 1}}, {{"F", 1}}},
        {"new features come after, in their order",
         {{"F", 9}},
         {{"H", 3}, {"G", 2}},
         {{"F", 9}, {"H", 3}, {"G", 2}}},
    };
    for (const Row& row : rows) {
        // Adds the row's name to failure messages, as all rows share one check.
        SCOPED_TRACE(row.name);
        Zqpf::CCstFeaturesInfo mine;
        Zqpf::CCstFeaturesInfo theirs;
        for (const auto& [f, l] : row.mine) mine.Add(f, l);
        for (const auto& [f, l] : row.theirs) theirs.Add(f, l);
        mine.Merge(theirs);
        EXPECT_EQ(FeatureLevels(mine), row.merged);
    }
}

TEST(CCstOptionsInfoTest, AnEqualLevelKeepsTheFirstTextAndAMergeCarriesTheText)
{
    Zqpf::CCstOptionsInfo options;
    options.Add("A4", 9, "T1");
    options.Add("A4", 9, "T2");
    // A lower level must leave both the level and the text alone.
    options.Add("A4", 5, "T3");
    ASSERT_EQ(options.GetList().size(), 1u);
    EXPECT_EQ(options.GetList().front().text, "T1");
    options.Add("A4", 10, "T4");
    EXPECT_EQ(options.GetList().front().text, "T4");

    Zqpf::CCstOptionsInfo forced;
    // 7 is below the 10 now held for A4 but still replaces it, because it reaches the strong limit
    // of 6.
    forced.Add("A4", 7, "F1");
    forced.Add("A3", 1, "F2");
    options.Merge(forced);
    ASSERT_EQ(options.GetList().size(), 2u);
    EXPECT_EQ(options.GetList().front().level, 7);
    EXPECT_EQ(options.GetList().front().text, "F1");
    EXPECT_EQ(options.GetList().back().option, "A3");
}

} // namespace

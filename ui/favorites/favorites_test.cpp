/*
 * Checks the favourites command and the name box's limits against a table-driven model without a
 * printer, so the store's key path and the list of stored favourites come out empty. Each test
 * fills the feature table first, then calls Rules, and only then makes the object under test over
 * the model's data manager.
 */
#include "ui/favorites/CDspFavoriteInfo.h"
#include "ui/favorites/command/CUICmd_Favorite.h"

#include "ui/controls/testhelpers/table_settings.h"

#include "framework/settings/CFavoriteRegInfo.h"

#include <gtest/gtest.h>

#include <memory>

namespace Zqpf {
namespace {

TEST(FavoriteCommandTest, ItWorksOnTheDocumentsFeaturesAndBookletAmongThem)
{
    plvtest::CControlsModel model;
    model.table.Feature("Booklet", {"Off", "On"});
    // Booklet and Staple carry the same TEMPORARY attribute but are expected to differ, so the
    // attribute alone must not decide what is resettable.
    model.table.featureAttributes[{"Booklet", "*OEMDataType:"}] = {"TEMPORARY"};
    model.table.Feature("Staple", {"None", "Left"});
    model.table.featureAttributes[{"Staple", "*OEMDataType:"}] = {"TEMPORARY"};
    model.Rules("");
    CUICmd_Favorite command(&model.data);
    EXPECT_EQ(command.Execute(), 0);
    EXPECT_TRUE(command.IsResettable("Booklet"));
    EXPECT_FALSE(command.IsResettable("Staple")) << "a temporary setting is no favourite's";
    EXPECT_EQ(command.DataMgr(), &model.data);
    EXPECT_EQ(command.KeyPath(), u"") << "no printer, no store";
}

TEST(FavoriteInfoTest, TheDialogsLimitsComeFromTheNameFeatures)
{
    struct CCase
    {
        const char* name;
        const char* maxLength;
        const char* minLength;
        int slots; // options of "SettingNameSelect", -1: none
        INT expectedMax;
        INT expectedMin;
        UINT expectedCount;
    };
    // The expected count is one less than the options of SettingNameSelect: 21 slots give 20 and a
    // single slot gives 0. Without the feature the count is 0xFFFFFFFF, the largest UINT.
    const CCase cases[] = {
        {"limits given", "63", "1", 21, 63, 1, 20},
        {"no limits", nullptr, nullptr, 1, 0, 0, 0},
        {"no slots: no count limit", "10", nullptr, -1, 10, 0, 0xFFFFFFFFu},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        plvtest::CControlsModel model;
        model.table.options["SettingName"] = "";
        // A null length leaves the attribute out of the table altogether, and the limit is then
        // expected to read 0.
        if (c.maxLength) model.table.featureAttributes[{"SettingName", "*MaxLength:"}] = {c.maxLength};
        if (c.minLength) model.table.featureAttributes[{"SettingName", "*MinLength:"}] = {c.minLength};
        if (c.slots >= 0) {
            std::vector<std::string> slots;
            for (int i = 0; i < c.slots; ++i) slots.push_back("Slot" + std::to_string(i));
            model.table.Feature("SettingNameSelect", slots);
        }
        model.Rules("");
        const CDspFavoriteInfo context(&model.data, 1301, nullptr);
        ASSERT_NE(context.RegInfo(), nullptr);
        ASSERT_NE(context.UIInfo(), nullptr);
        EXPECT_EQ(context.RegInfo()->GetCount(), 0u) << "no printer, no favourites";
        const CFavoriteUIInfo& limits = *context.UIInfo();
        EXPECT_EQ(limits.GetControlId(), 1301);
        EXPECT_EQ(limits.GetMaxLength(), c.expectedMax);
        EXPECT_EQ(limits.GetMinLength(), c.expectedMin);
        EXPECT_EQ(limits.GetMaxCount(), c.expectedCount);
        EXPECT_TRUE(limits.IsRefillNeeded());
        context.UIInfo()->SetRefillNeeded(false);
        EXPECT_FALSE(limits.IsRefillNeeded());
    }
}

} // namespace
} // namespace Zqpf

/*
 * Exercises separator page lists at three levels: the parser that turns typed text into page
 * numbers and a result code, the display information that spreads an accepted list over twenty
 * settings and joins it again, and the edit box that owns that display information. The parser
 * cases need no model. The later tests share a fixture whose settings table stands behind the
 * model, so they write options directly and read back what the display information stored.
 */
#include "ui/dialogs/finishing/separator_locations.h"

#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/table_settings.h"
#include "ui/dialogs/dialog_controls.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

// The cases fix the codes: 0 accepted, 1 nothing but commas, 2 a character other than digit or
// comma, 3 a page outside 2 to 9999, 4 more than twenty pages.
TEST(CSeparatorLocationsTest, ParsesAListOfPagesOrRefusesItWithItsCode)
{
    struct CCase
    {
        const char* name;
        std::string text;
        int code;
        std::vector<int> locations;
    };
    std::string twenty, twentyOne;
    // Pages 2 to 21 make exactly twenty entries; adding 22 below goes one past the limit.
    for (int i = 2; i < 22; ++i) twenty += (twenty.empty() ? "" : ",") + std::to_string(i);
    twentyOne = twenty + ",22";
    const CCase cases[] = {
        {"empty", "", 0, {}},
        {"only commas", ",,,", 1, {}},
        {"a blank after a comma", "3, 5", 2, {}},
        {"a letter", "3,x", 2, {}},
        {"below 2", "1", 3, {}},
        {"above 9999", "10000", 3, {}},
        {"the lowest", "2", 0, {2}},
        {"the highest", "9999", 0, {9999}},
        {"leading zeros", "00009999", 0, {9999}},
        {"zero", "0", 3, {}},
        {"twenty digits would wrap an integer", "18446744073709551618", 3, {}},
        {"a long run of zeros before a page", "0000000000000000000005", 0, {5}},
        {"twenty", twenty, 0, {}},
        {"twenty-one", twentyOne, 4, {}},
        {"empty places around the pages", ",3,,5,", 0, {3, 5}},
        {"stops at the refused page", "4,7,1,9", 3, {4, 7}},
        {"order and duplicates kept", "5,3,3", 0, {5, 3, 3}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The list starts with a stale 42, so a case fails if the parser appends instead of
        // clearing, even when it refuses the text or finds it empty.
        std::vector<int> locations{42};
        EXPECT_EQ(ParseSeparatorLocations(c.text, locations), c.code);
        // The two long lists carry no expected pages in the table; the accepted one is checked by
        // its count after the loop.
        if (c.text != twenty && c.text != twentyOne) EXPECT_EQ(locations, c.locations);
    }
    std::vector<int> locations;
    ParseSeparatorLocations(twenty, locations);
    EXPECT_EQ(locations.size(), 20u);
}

class CSeparatorBoxTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        model.data.SetDeviceModelMgr(&t);
        // "0" marks an unused place, so the tests start from an empty list.
        for (const std::string& feature : SeparatorLocationFeatures()) t.options[feature] = "0";
    }
    std::vector<std::string> Stored()
    {
        std::vector<std::string> values;
        for (const std::string& feature : SeparatorLocationFeatures()) values.push_back(t.options[feature]);
        return values;
    }
    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
};

TEST_F(CSeparatorBoxTest, TheTwentySettingsHoldTheSortedListAndTheRestZero)
{
    ASSERT_EQ(SeparatorLocationFeatures().size(), 20u);
    EXPECT_EQ(SeparatorLocationFeatures().front(), "SeparatorLocation01");
    EXPECT_EQ(SeparatorLocationFeatures().back(), "SeparatorLocation20");

    CDspInfo_SeparatorLocations info(&model.data, nullptr);
    // The parser keeps typed order, so sorting belongs to the step towards the settings: 5,3,3 is
    // stored as 3, 3, 5 and seventeen zeros, and the join leaves the zeros out.
    info.SetText(u"5,3,3");
    EXPECT_TRUE(info.ApplyValue());
    std::vector<std::string> expected(20, "0");
    expected[0] = "3";
    expected[1] = "3";
    expected[2] = "5";
    EXPECT_EQ(Stored(), expected);
    EXPECT_EQ(JoinSeparatorLocations(SeparatorLocationFeatures(), &model.data), "3,3,5");

    // Clearing the write log makes the later emptiness check speak for the refused text alone.
    t.writes.clear();
    info.SetText(u"1");
    EXPECT_FALSE(info.ApplyValue()) << "a refused list writes nothing";
    EXPECT_TRUE(t.writes.empty());
    EXPECT_EQ(Stored(), expected);

    info.SetText(u"");
    EXPECT_TRUE(info.ApplyValue()) << "an empty list is valid: every setting 0";
    EXPECT_EQ(Stored(), std::vector<std::string>(20, "0"));
}

TEST_F(CSeparatorBoxTest, ARefreshReplacesTheTextOnlyWhenItIsEmpty)
{
    CDspInfo_SeparatorLocations info(&model.data, nullptr);
    t.options["SeparatorLocation01"] = "4";
    t.options["SeparatorLocation02"] = "12";
    EXPECT_TRUE(info.ReloadValue());
    EXPECT_EQ(info.GetText(), u"4,12");
    info.SetText(u"7,8");
    t.options["SeparatorLocation03"] = "20";
    EXPECT_FALSE(info.ReloadValue()) << "a typed text is kept";
    EXPECT_EQ(info.GetText(), u"7,8");
    // Typed text survives a refresh while the model holds pages, but once the twenty settings are
    // 0 the refresh drops it, and the next stored page can show again.
    for (const std::string& feature : SeparatorLocationFeatures()) t.options[feature] = "0";
    info.ReloadValue();
    EXPECT_EQ(info.GetText(), u"") << "an empty model list empties the text";
    t.options["SeparatorLocation01"] = "9";
    EXPECT_TRUE(info.ReloadValue());
    EXPECT_EQ(info.GetText(), u"9");
}

TEST_F(CSeparatorBoxTest, TheBoxIsHiddenWithoutItsFeature)
{
    CSystemUIInfo owner{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    CEditBox_SeparatorLocations box(&owner, &model.data, nullptr, "EDT_D008_SeparatorLocations");
    // The first call attaches the display information before reporting the missing feature, which
    // is why the second call finds it and returns true.
    EXPECT_FALSE(box.InitControl(nullptr));
    EXPECT_NE(dynamic_cast<CDspInfo_SeparatorLocations*>(box.GetAttachedObject()), nullptr);
    EXPECT_TRUE(box.InitControl(nullptr)) << "bound already";
}

} // namespace
} // namespace Zqpf

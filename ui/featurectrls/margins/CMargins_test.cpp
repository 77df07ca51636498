/*
 * Tests CMargins over a table-made model: what the constructor reads for the keys, and what a
 * reset writes back. The tables are filled before the CMargins object is built, since it reads its
 * values once. Reset results are checked in the option table, not through the getters.
 */
#include "ui/featurectrls/margins/CMargins.h"

#include "ui/controls/testhelpers/table_settings.h"

#include <gtest/gtest.h>

#include <list>
#include <string>

namespace Zqpf {
namespace {

TEST(CMarginsTest, ReadsTheSixSetsAndTheCommonOne)
{
    plvtest::CControlsModel model;
    plvtest::CControlsTable& t = model.table;
    for (int n = 1; n <= 6; ++n) {
        const std::string set = "MarginsEntry" + std::to_string(n);
        t.options[set + "_PaperSize"] = n == 2 ? "NotDefined" : "A" + std::to_string(n);
        // The factors 1, 10, 100 and 1000 give every side of a set its own value, so swapped sides
        // would show: set 1 has left 1, top 10, right 100, bottom 1000.
        t.options[set + "_Left"] = std::to_string(n);
        t.options[set + "_Top"] = std::to_string(10 * n);
        t.options[set + "_Right"] = std::to_string(100 * n);
        t.options[set + "_Bottom"] = std::to_string(1000 * n);
    }
    // The common set gets no top or bottom, so these read as 0 and key 7 gives 7, 0, 8, 0.
    t.options["Margins_Left"] = "7";
    t.options["Margins_Right"] = "8";
    t.options.erase("MarginsEntry3_Bottom");
    model.Rules("");
    const CMargins margins(&model.data);
    RECT r{};
    margins.GetMargins(1, r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{1, 10, 100, 1000}));
    margins.GetMargins(3, r);
    EXPECT_EQ(r.bottom, 0); // unreadable
    margins.GetMargins(7, r);
    EXPECT_EQ((std::vector<LONG>{r.left, r.top, r.right, r.bottom}), (std::vector<LONG>{7, 0, 8, 0}));
    EXPECT_EQ(margins.GetPaperSize(2), "NotDefined");
    EXPECT_EQ(margins.GetPaperSize(6), "A6");
    EXPECT_EQ(margins.GetPaperSize(7), "dummy");
    EXPECT_EQ(margins.GetPaperSize(8), "");
    // The rectangle still holds left 7 from the common set, so the 0 shows that an unknown key
    // clears it.
    margins.GetMargins(0, r);
    EXPECT_EQ(r.left, 0);
}

TEST(CMarginsTest, ResetTakesTheDefaultsInSideOrderAndNeverPastThem)
{
    struct CCase
    {
        const char* name;
        INT key;
        std::vector<std::pair<const char*, std::list<std::string>>> defaults; // side -> values
        std::vector<std::string> expected;                                    // left, right, top, bottom
    };
    const CCase cases[] = {
        {"one value each",
         2,
         {{"_Left", {"1"}}, {"_Right", {"2"}}, {"_Top", {"3"}}, {"_Bottom", {"4"}}},
         {"1", "2", "3", "4"}},
        {"the common set",
         7,
         {{"_Left", {"5"}}, {"_Right", {"6"}}, {"_Top", {"7"}}, {"_Bottom", {"8"}}},
         {"5", "6", "7", "8"}},
        {"fewer values: the sides without one keep their margins",
         2,
         {{"_Left", {"1"}}, {"_Right", {"2"}}},
         {"1", "2", "30", "40"}},
        {"no values at all", 2, {}, {"10", "20", "30", "40"}},
        {"one side with all four", 2, {{"_Left", {"4", "3", "2", "1"}}}, {"4", "3", "2", "1"}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        plvtest::CControlsModel model;
        plvtest::CControlsTable& t = model.table;
        const std::string base = CMargins::SetName(c.key);
        EXPECT_EQ(base, c.key == 7 ? "Margins" : "MarginsEntry2");
        const char* sides[] = {"_Left", "_Right", "_Top", "_Bottom"};
        // The margins start as 10, 20, 30 and 40 in side order, so a side that the reset leaves
        // alone is easy to recognise. With two defaults, left and right become 1 and 2 while top
        // and bottom stay 30 and 40.
        for (int i = 0; i < 4; ++i) t.options[base + sides[i]] = std::to_string(10 * (i + 1));
        for (const auto& [side, values] : c.defaults)
            t.featureAttributes[{base + side, "DefaultOption"}] = values;
        model.Rules("");
        // A temporary is enough here, because the reset writes to the table and that outlives it.
        CMargins(&model.data).ResetToDefault(c.key);
        for (int i = 0; i < 4; ++i) EXPECT_EQ(t.options[base + sides[i]], c.expected[i]) << sides[i];
    }
}

} // namespace
} // namespace Zqpf

/*
 * Checks the page list parser against a table of texts, and the test of several edited pages
 * against a loaded special-pages list. Each parser row gives the ranges in text order and the
 * refusal flag, so a refused text is also checked for the ranges it still yields. The list cases
 * share one list object, so each case first clears the selection and then sets its own rows and
 * mode.
 */
#include "ui/controls/splist/page_list.h"

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"
#include "ui/controls/testhelpers/sp_records.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

constexpr INT32 kFirst = INT_MIN;
constexpr INT32 kLast = INT_MAX;

// Ranges are compared in the order written, unsorted and with repeats kept: "3,3,1" must give
// three ranges.
TEST(ParsePageListTest, RangesAndRefusals)
{
    struct Case
    {
        std::string text;
        bool refused;
        std::vector<PageRange> ranges;
    };
    const Case cases[] = {
        {"1,3-5,8-", false, {{1, 1}, {3, 5}, {8, kLast}}},
        {"7", false, {{7, 7}}},
        {"-4", false, {{kFirst, 4}}},
        {"-", false, {{kFirst, kLast}}},
        {"1 - 5", false, {{1, 5}}},
        {"1 -5 , 9- ", false, {{1, 5}, {9, kLast}}},
        {"1 5", false, {{1, 1}, {5, 5}}},
        {"3,3,1", false, {{3, 3}, {3, 3}, {1, 1}}},
        {" ,, 2 ,", false, {{2, 2}}},
        {"-3 5-", false, {{kFirst, 3}, {5, kLast}}},
        {"5--", false, {{5, kLast}, {kFirst, kLast}}},
        {"1--3", false, {{1, kLast}, {kFirst, 3}}},
        // A range's end followed by a further hyphen.
        {"1-2-3", true, {{1, 2}, {kFirst, 3}}},
        // Characters that are no part of a page list are refused and passed over.
        {"abc", true, {}},
        {"1a2", true, {{1, 1}, {2, 2}}},
        {"3-x", true, {{3, kLast}}},
        // Too long for 32 bits: above every bound, never wrapped.
        {"12345678901234567890", false, {{kLast, kLast}}},
        {"", false, {}},
    };
    for (const Case& c : cases) {
        std::vector<PageRange> ranges;
        EXPECT_EQ(ParsePageList(c.text, ranges), c.refused) << c.text;
        // An assertion, because the loop below indexes both vectors by the same number.
        ASSERT_EQ(ranges.size(), c.ranges.size()) << c.text;
        for (size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_EQ(ranges[i].start, c.ranges[i].start) << c.text << " range " << i;
            EXPECT_EQ(ranges[i].end, c.ranges[i].end) << c.text << " range " << i;
        }
    }
}

TEST(ParsePageListTest, AppendsAndEndsOverALongList)
{
    // The text grows by 7 characters a turn and stops at 2002, which makes 286 items.
    std::string text;
    while (text.size() < 2000) text += "12-34, ";
    // The range already there must survive in front, which shows that the parser appends: 1 + 286
    // ranges in all.
    std::vector<PageRange> ranges{{9, 9}};
    EXPECT_FALSE(ParsePageList(text, ranges));
    ASSERT_EQ(ranges.size(), 1 + 2002 / 7);
    EXPECT_EQ(ranges.front(), (PageRange{9, 9}));
    EXPECT_EQ(ranges.back(), (PageRange{12, 34}));
}

TEST(IsMultiEditSelectionTest, SeveralInsertsOrExceptionsOfTheSheetsListInEditMode)
{
    plvtest::CControlsModel model;
    plvtest::AddSpecialPageFeatures(model.table);
    model.Rules("");
    model.table.featureData["SpecialPagesSummary"] =
        plvtest::CSPBytes().Insert(2).Insert(3).Exception(5, 5).Exception(7, 8).Bytes();
    CSP_ListViewDisplayInfo* list = GetSheetSPDisplayInfo();
    ASSERT_TRUE(list->LoadFromSettings(&model.data));
    const INT edit = CSP_ListViewDisplayInfo::kOpEdit;
    const INT none = 0;
    struct Case
    {
        std::vector<size_t> rows;
        bool editing;
        bool expected;
    };
    // Rows 0 and 1 are the inserts, rows 2 and 3 the exceptions, so {1, 2} is a mixed selection
    // and must give false even in edit mode.
    const Case cases[] = {
        {{0, 1}, true, true}, {{2, 3}, true, true}, {{0, 1}, false, false},
        {{0}, true, false},   {{1, 2}, true, false},
    };
    for (const Case& c : cases) {
        list->NoneSelected();
        for (size_t row : c.rows) list->GetElement(row)->SetState(CSPElement::kSelected);
        list->SetMode(c.editing ? &edit : &none);
        EXPECT_EQ(IsMultiEditSelection(), c.expected) << c.rows.size() << " rows from " << c.rows.front();
    }
    // The list comes from GetSheetSPDisplayInfo and not from this test, so its mode and elements
    // are cleared at the end.
    list->SetMode(&none);
    list->Clear();
}

} // namespace
} // namespace Zqpf

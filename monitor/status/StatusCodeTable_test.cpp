/*
 * Checks the state table row by row and then the path from a reply's text to the chosen state. The
 * first test holds its own copy of each kind's severity, buttons and codes, so a change to the
 * table has to be made here as well. The second runs reply text through ParseReply and hands the
 * resulting codes to ClassifyStatus, so it covers the two working together.
 */
#include "monitor/status/StatusCodeTable.h"

#include "monitor/channel/reply_parser.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using Stm::StatusCodeTable;

// Narrows a key to char, unit by unit, which keeps the text intact only for ASCII keys. A null key
// becomes an empty string.
std::string Key(size_t row)
{
    const char16_t* key = Stm::StatusMessageKey(row);
    return key ? std::string(key, key + std::char_traits<char16_t>::length(key)) : "";
}

TEST(StatusCodeTableTest, RowsKeepTheirOrderKindsAndKeys)
{
    ASSERT_EQ(StatusCodeTable.size(), 96u);
    // Each kind: its severity and buttons, and the codes of its rows.
    struct
    {
        const char* name;
        BYTE severity;
        std::vector<BYTE> buttons;
        std::vector<INT32> codes;
    } kinds[] = {
        {"normal", 0, {0, 0, 0, 1}, {10000, 10001, 10003, 10007, 10023, 40000}},
        {"notice",
         2,
         {0, 1, 1, 0},
         {88888, 10205, 10209, 10210, 10211, 10212, 10215, 10305, 10315, 10316, 11201, 11301, 11401, 11501}},
        {"error", 1, {1, 0, 1, 0}, {12201, 12301, 12401, 12501, 30016, 40021, 40026, 40121, 40141, 40305,
                                    40309, 40310, 40311, 40312, 40405, 40409, 40410, 40411, 40412, 40415,
                                    41001, 41201, 41301, 41401, 41501, 41901, 44102, 44113, 44114, 44115,
                                    44116, 50007, 50076, 60000, 60003, 60005, 60021, 60023, 60030, 60129,
                                    60142, 60144, 60147, 60151, 60153, 60157, 60159, 60168, 60179, 60185,
                                    60182, 65003, 65004, 65005, 65008, 65009, 65012, 65013, 70004, 70007,
                                    70014, 70100, 70400, 70420}},
        {"warning",
         2,
         {1, 0, 1, 0},
         {62002, 62102, 62109, 62110, 62111, 62112, 62116, 62122, 62123, 62124, 62125}},
        {"communication", 1, {0, 0, 0, 1}, {50001}},
    };
    std::set<INT32> seen;
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.name);
        for (INT32 code : kind.codes) {
            SCOPED_TRACE(code);
            const size_t row = Stm::FindStatusRow(code);
            // Catches a code without a row: FindStatusRow would then give row 0, whose Code is
            // 10000. It is an assertion because the checks below would otherwise compare the wrong
            // row.
            ASSERT_EQ(StatusCodeTable[row].Code, code);
            EXPECT_EQ(StatusCodeTable[row].Severity, kind.severity);
            // The flags are copied into a vector because arrays have no comparison by value.
            EXPECT_EQ(std::vector<BYTE>(StatusCodeTable[row].Buttons, StatusCodeTable[row].Buttons + 4),
                      kind.buttons);
            // The insertion fails if a code is listed twice above, whether within one kind or in
            // two.
            EXPECT_TRUE(seen.insert(code).second) << "a code in two rows";
        }
    }
    // Each code was found in a row holding exactly that code, so 96 different codes mean 96
    // different rows. That fills the table and leaves no room for a duplicate or an unlisted row.
    EXPECT_EQ(seen.size(), 96u);
    for (size_t row = 0; row < StatusCodeTable.size(); ++row)
        EXPECT_EQ(StatusCodeTable[row].MessageIndex, row);

    // The order: the fallback first, the communication error last, and the places where the
    // kinds meet.
    const std::vector<std::pair<size_t, std::pair<INT32, std::string>>> landmarks = {
        {0, {10000, "V_NONE"}},           {1, {88888, "V_INTERNET"}},
        {2, {10001, "V_READY"}},          {6, {10205, "V_CONSUM_N_END"}},
        {19, {12201, "V_N_TRAY_T1"}},     {23, {30016, "V_NO_MEMORY"}},
        {24, {40000, "V_SLEEP"}},         {25, {40021, "V_COVER_OPEN"}},
        {34, {40405, "V_NO_CARTRIGE"}},   {69, {60185, "V_SELF_DIAGNOSTIC2"}},
        {70, {60182, "V_UNABLE_ZC"}},     {71, {62002, "V_PLACE_LASER"}},
        {82, {65003, "V_N_PAPER_FEED1"}}, {94, {70420, "V_UNABLE"}},
        {95, {50001, "V_COMM_ERROR"}},
    };
    // The loops above would pass with two rows swapped, since they search by code; these fixed
    // positions also pin the order and the keys.
    for (const auto& [row, expected] : landmarks) {
        SCOPED_TRACE(row);
        EXPECT_EQ(StatusCodeTable[row].Code, expected.first);
        EXPECT_EQ(Key(row), expected.second);
    }
    // 96 is the first row number past the table.
    EXPECT_EQ(Stm::StatusMessageKey(96), nullptr);
    EXPECT_EQ(Stm::FindStatusRow(5003), Stm::kFallbackRow);
}

TEST(StatusCodeTableTest, TheLastCodeOfAReplyPicksTheState)
{
    // No reply below contains 10023, so seeing it as the result can only mean that the previous
    // row was kept.
    const size_t previous = Stm::FindStatusRow(10023);
    struct
    {
        const char* name;
        std::string reply;
        bool matched;
        bool error;
        // Compared as a code, not a row number, so the cases do not depend on the table's order.
        INT32 shown; // the code of the row chosen
    } rows[] = {
        {"an error last", "CODE=10001\r\nCODE=41201\r\n", true, true, 41201},
        {"a normal state last", "CODE=41201\r\nCODE=10001\r\n", true, false, 10001},
        {"a code on no list keeps the row shown", "CODE=05003\r\n", false, false, 10023},
        {"no code keeps the row shown", "nothing\r\n", false, false, 10023},
        {"V_NONE is on no list", "CODE=10000\r\n", false, false, 10023},
        {"a paper variant arrives as its group's first", "CODE=11205\r\n", true, false, 11201},
        {"the communication error is an error", "CODE=50001\r\n", true, true, 50001},
        {"a network notice is a warning", "CODE=88888\r\n", true, false, 88888},
        {"a sleeping printer", "CODE=40000\r\n", true, false, 40000},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new list for each case keeps the codes of one reply out of the next.
        Stm::SReplyCodes list;
        Stm::ParseReply(row.reply, list);
        size_t n = 0;
        const auto codes = list.Codes(&n);
        // The span is cut to n, the count that Codes reports. For 11205 the code must already be
        // 11201 at this point, because ClassifyStatus has no entry for 11205 and would report no
        // match.
        const Stm::SStatusChoice choice = Stm::ClassifyStatus(std::span(codes.data(), n), previous);
        EXPECT_EQ(choice.matched, row.matched);
        EXPECT_EQ(choice.error, row.error);
        EXPECT_EQ(StatusCodeTable[choice.row].Code, row.shown);
    }
    // V_N_PAPER_T1, where 11205 lands, is a notice with the retry and cancel buttons.
    const auto& notice = StatusCodeTable[Stm::FindStatusRow(11201)];
    EXPECT_EQ(Key(Stm::FindStatusRow(11201)), "V_N_PAPER_T1");
    EXPECT_EQ(notice.Severity, Stm::kSeverityWarning);
    EXPECT_EQ(std::vector<BYTE>(notice.Buttons, notice.Buttons + 4), (std::vector<BYTE>{0, 1, 1, 0}));
}

} // namespace

/*
 * Feeds literal replies to the parser and compares the resulting codes and texts, then tests the
 * code checks on lists filled by hand. The first two tests cover which lines count as codes and
 * where the lines between them go. The last one bypasses the parser, so a change in parsing cannot
 * disturb its results. Tables with a trace name show which row failed.
 */
#include "monitor/channel/reply_parser.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Goes through Codes() and drops the unused zero slots, so a list compares directly with a vector
// of expected codes.
std::vector<INT32> CodesOf(const Stm::SReplyCodes& list)
{
    size_t n = 0;
    const auto codes = list.Codes(&n);
    return std::vector<INT32>(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(n));
}

TEST(ReplyParserTest, CodeLinesAndTheirGroups)
{
    // Builds 31 code lines, 20001 to 20031, one more than the list can hold. None begins with a
    // tray group, so the numbers come back unchanged and 20031 is the one missing.
    std::string numbered;
    for (int i = 1; i <= 31; ++i) numbered += "CODE=" + std::to_string(20000 + i) + "\r\n";
    std::vector<INT32> first30;
    for (int i = 1; i <= 30; ++i) first30.push_back(20000 + i);
    struct
    {
        const char* name;
        std::string reply;
        std::vector<INT32> codes;
    } rows[] = {
        {"two lines, a tray variant", "CODE=41203\r\nCODE=10001\r\n", {41201, 10001}},
        {"no CR before the LF", "CODE=41203\n", {}},
        {"four digits", "CODE=4120\r\n", {}},
        {"four digits after other text", "xCODE=4120\r\n", {}},
        {"six digits", "CODE=412031\r\n", {}},
        {"not digits", "CODE=4x203\r\nCODE=-1234\r\n", {}},
        {"no LF after the last line", "CODE=10001\r\nCODE=41201\r", {10001}},
        {"text before the tag", "Status: CODE=10023\r\n", {10023}},
        {"31 lines keep the first 30", numbered, first30},
        {"the paper groups take their first member",
         "CODE=11505\r\nCODE=11203\r\nCODE=41999\r\nCODE=41402\r\n",
         {11501, 11201, 41901, 41401}},
        {"other groups stay",
         "CODE=41101\r\nCODE=11999\r\nCODE=41105\r\nCODE=11605\r\n",
         {41101, 11999, 41105, 11605}},
        {"an empty reply", "", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Stm::SReplyCodes list;
        // A stale count and code make the list dirty before the parse, so rows that expect no
        // codes fail if the list is not reset.
        list.count = 7; // whatever a parse finds replaces what was there
        list.entries[0].code = 99;
        const int result = Stm::ParseReply(row.reply, list);
        EXPECT_EQ(result, row.reply.empty() ? 0 : 1);
        EXPECT_EQ(CodesOf(list), row.codes);
        // Looks past the count as well: the 99 planted in entry 0 must be gone even when the reply
        // holds no code.
        for (size_t i = list.count; i < Stm::kMaxReplyCodes; ++i) EXPECT_EQ(list.entries[i].code, 0);
    }
}

TEST(ReplyParserTest, ValueLinesFillTheTextsOfTheirCode)
{
    Stm::SReplyCodes list;
    // The explicit length of 11 keeps the NUL inside the "Toner" literal; without it the string
    // would end at the NUL and lose its line end. "Remain=85" ends with LF alone, which is enough
    // for a value line, and "Part=" ends with nothing at all.
    const std::string reply = "ignored=before any code\r\n"
                              "CODE=00001\r\nFW=V1.05.03\r\nOPL=123-456\r\nthird=ignored\r\n"
                              "CODE=00200\r\nSleepMode=a first text longer than fifteen bytes\r\n"
                              "Minutes=a second text much longer than thirty-one bytes\r\n"
                              "CODE=00300\r\n" +
                              std::string("Toner\0=10\r\n", 11) + "Remain=85\n" +
                              "CODE=00301\r\nbare\r\nPart=";
    // A failed parse or a wrong set of codes ends the test here, since the texts below are looked
    // up by position.
    ASSERT_EQ(Stm::ParseReply(reply, list), 1);
    ASSERT_EQ(CodesOf(list), (std::vector<INT32>{1, 200, 300, 301}));
    EXPECT_STREQ(list.entries[0].first, "FW=V1.05.03");
    EXPECT_STREQ(list.entries[0].second, "OPL=123-456");
    EXPECT_STREQ(list.entries[1].first, "SleepMode=a fir") << "15 bytes and the NUL";
    EXPECT_STREQ(list.entries[1].second, "Minutes=a second text much long") << "31 bytes and the NUL";
    EXPECT_STREQ(list.entries[2].first, "Toner") << "a NUL ends the text";
    EXPECT_STREQ(list.entries[2].second, "Remain=85");
    EXPECT_STREQ(list.entries[3].second, "Part=") << "the last line needs no line end";

    struct
    {
        const char* text;
        const char* value;
    } values[] = {{"FW=V1.05.03", "V1.05.03"}, {"a=b=c", "c"}, {"no sign", ""}, {"Part=", ""}, {"", ""}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.text);
        char text[Stm::kSecondTextBytes] = {};
        // Copies at most 31 characters into a zeroed array of 32, so a NUL remains at the end.
        std::string(v.text).copy(text, sizeof text - 1);
        EXPECT_EQ(Stm::ValueText(text, sizeof text), v.value);
    }
    // A text that fills its whole width without a NUL is read within it.
    char full[4] = {'a', '=', 'b', 'c'};
    // With no NUL to stop at, the width of 4 is the only limit of the read.
    EXPECT_EQ(Stm::ValueText(full, sizeof full), "bc");
}

TEST(ReplyParserTest, FatalCodesAndReplyChecks)
{
    // The rows sit on the edges of the fatal ranges: 3039 and 3064 are fatal, while 3065, 3070 and
    // 3075 just outside are not.
    struct
    {
        const char* name;
        std::vector<INT32> codes;
        bool fatal;
        std::vector<int> passing; // the checks among 23, 46, 47, 48, 49 that pass
    } rows[] = {
        {"an acknowledgement", {20}, false, {23}},
        {"the other acknowledgement", {7, 21}, false, {23}},
        {"an acknowledgement beside a fatal code", {20, 4000}, true, {}},
        {"fatal ranges", {3039}, true, {}},
        {"fatal end of a range", {3064}, true, {}},
        {"past a fatal range", {3065, 3070, 3075, 3170, 3173, 3999, 4001}, false, {}},
        {"printing states", {2, 1}, false, {46, 47, 48, 49}},
        {"19 before 1001", {19, 1001}, false, {49}},
        {"1001 before 3", {1001, 3}, false, {46, 48}},
        {"3 before 1001", {3, 1001}, false, {46, 48, 49}},
        {"nothing", {}, false, {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Stm::SReplyCodes list;
        // Starts from an empty list and raises the count with each code, which keeps the order
        // that checks 46, 48 and 49 scan in.
        for (INT32 code : row.codes) list.entries[list.count++].code = code;
        EXPECT_EQ(Stm::HasFatalCode(list), row.fatal);
        std::vector<int> passing;
        // 50 is not a known check and stands in no row, so a pass for it would fail the
        // comparison.
        for (int check : {23, 46, 47, 48, 49, 50})
            if (Stm::PassesReplyCheck(list, check)) passing.push_back(check);
        EXPECT_EQ(passing, row.passing);
    }
}

} // namespace

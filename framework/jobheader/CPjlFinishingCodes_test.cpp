/*
 * Checks the three public answers of CPjlFinishingCodes against tables of settings. A row gives a
 * set of options and the word expected from them; RunRows builds a new table model and a new
 * CPjlFinishingCodes for it, asks the one question chosen by Answer, and compares both the return
 * value and the word. Rows share no state, so they can be added or reordered freely. The two tests
 * with mixed paper sizes merge base options into their rows through a small helper, so that a row
 * shows just what sets it apart.
 */
#include "framework/jobheader/CPjlFinishingCodes.h"

#include "framework/jobheader/testhelpers/table_model.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Zqpf {
namespace {

using Options = std::map<std::string, std::string>;

// One case of a table. A setting that cannot be read is expressed by leaving its option out of the
// map, as the rows named unreadable do.
struct Row
{
    const char* name;
    Options options;
    const char* word; // null: no word (false)
};

// Selects the getter that RunRows calls, so that one loop with one pair of checks serves all the
// tables.
enum class Answer
{
    Holes,
    PunchPosition,
    StaplePosition,
};

// Asks one question of each row. The checks are non-fatal, so a wrong row is reported and the rows
// after it still run.
void RunRows(Answer answer, const std::vector<Row>& rows)
{
    for (const Row& row : rows) {
        // All rows fail at the same two checks; the row name in the trace is what tells them
        // apart.
        SCOPED_TRACE(row.name);
        // A new model for each row keeps an option of one row from answering for a setting that
        // the next row leaves out.
        plvtest::CTableModel model;
        model.options = row.options;
        const CPjlFinishingCodes codes(&model);
        // The word starts filled so that a getter which returns false without emptying it is
        // caught: a row without a word then compares "stale" with the empty string and fails.
        std::string word = "stale";
        bool found = false;
        // An enumerator added without a case here leaves the word at "stale", so its rows fail at
        // the word check instead of passing unasked.
        switch (answer) {
        case Answer::Holes:
            found = codes.GetPunchHoles(word);
            break;
        case Answer::PunchPosition:
            found = codes.GetPunchPosition(word);
            break;
        case Answer::StaplePosition:
            found = codes.GetStaplePosition(word);
            break;
        }
        EXPECT_EQ(found, row.word != nullptr);
        // The null of a row without a word is replaced by an empty text, because comparing a
        // std::string with a null pointer is undefined.
        EXPECT_EQ(word, row.word ? row.word : "") << "the word is emptied first";
    }
}

// No word comes about in three ways here: the option that means no holes, an option that no rule
// names, and an option that is missing. The first is where holes and positions part: "None" gives
// no hole word but the position word "NONE".
TEST(CPjlFinishingCodesTest, HoleWords)
{
    RunRows(Answer::Holes, {
                               {"two", {{"PunchHoleInMenu", "2Hole"}}, "TWO"},
                               {"three", {{"PunchHoleInMenu", "3Hole"}}, "THREE"},
                               {"four", {{"PunchHoleInMenu", "4Hole"}}, "FOUR"},
                               {"coil", {{"PunchHoleInMenu", "CoilPunch"}}, "COIL"},
                               {"coil with tabs", {{"PunchHoleInMenu", "CoilPunchTab"}}, "COIL"},
                               {"none", {{"PunchHoleInMenu", "None"}}, nullptr},
                               {"five holes do not exist", {{"PunchHoleInMenu", "5Hole"}}, nullptr},
                               {"unreadable", {}, nullptr},
                           });
}

// The first rows take the position from "2Staple", for example "P_L_L_T" gives LEFT. The
// mixed-size rows then pin the order of the rules: large size, fitted orientation, orientation,
// and last "2Staple" again.
TEST(CPjlFinishingCodesTest, PunchPositions)
{
    // Punching is switched on in the base, because "None" would answer "NONE" before any of the
    // mixed-size rules could show.
    const Options mixed = {{"PunchHoleInMenu", "2Hole"}, {"EnableMixSizePrint", "True"}};
    // Inserting into a map keeps keys that are already there, so an option given by the row wins
    // over the same option of the base.
    const auto with = [&](Options more) {
        more.insert(mixed.begin(), mixed.end());
        return more;
    };
    // The Landscape rows prove the order of the rules. A4 with Landscape gives BOTTOM by
    // orientation, so LEFT for B4 shows that the size is asked first, and TOP for the fitted A4
    // that fitting is asked before orientation. The last two rows lack a setting the mixed rules
    // need and fall through to "2Staple".
    RunRows(
        Answer::PunchPosition,
        {
            {"no punching: NONE", {{"PunchHoleInMenu", "None"}, {"2Staple", "P_T_L_R"}}, "NONE"},
            {"unreadable", {{"2Staple", "P_T_L_R"}}, nullptr},
            {"left", {{"PunchHoleInMenu", "2Hole"}, {"2Staple", "P_L_L_T"}}, "LEFT"},
            {"top", {{"PunchHoleInMenu", "3Hole"}, {"2Staple", "P_T_L_R"}}, "TOP"},
            {"bottom", {{"PunchHoleInMenu", "4Hole"}, {"2Staple", "P_B_L_L"}}, "BOTTOM"},
            {"right", {{"PunchHoleInMenu", "2Hole"}, {"2Staple", "P_R_L_B"}}, "RIGHT"},
            {"a position of no row", {{"PunchHoleInMenu", "2Hole"}, {"2Staple", "P_X_L_X"}}, nullptr},
            {"no position", {{"PunchHoleInMenu", "2Hole"}}, nullptr},
            {"mixed B4, whatever the orientation",
             with({{"MixPageSize_RM", "B4"}, {"Orientation", "Landscape"}}), "LEFT"},
            {"mixed 8K", with({{"MixPageSize_RM", "8KAI_GCO"}}), "LEFT"},
            {"mixed A4 fitted, landscape: fitted first",
             with({{"MixPageSize_RM", "A4"},
                   {"pfsst_MixSizeSettingPattern", "Second"},
                   {"FitToOrientation", "On"},
                   {"Orientation", "Landscape"}}),
             "TOP"},
            {"mixed A4 portrait", with({{"MixPageSize_RM", "A4"}, {"Orientation", "Portrait"}}), "TOP"},
            {"mixed A4 landscape", with({{"MixPageSize_RM", "A4"}, {"Orientation", "Landscape"}}), "BOTTOM"},
            {"mixed A4 not fitted (first pattern)",
             with({{"MixPageSize_RM", "A4"},
                   {"pfsst_MixSizeSettingPattern", "First"},
                   {"FitToOrientation", "On"},
                   {"Orientation", "Landscape"}}),
             "BOTTOM"},
            {"mixed, size unreadable: the staple position", with({{"2Staple", "P_R_L_B"}}), "RIGHT"},
            {"mixed A4, orientation unreadable: the staple position",
             with({{"MixPageSize_RM", "A4"}, {"2Staple", "P_B_L_L"}}), "BOTTOM"},
        });
}

// Stapling without mixed sizes. One staple reads "1Staple" and may depend on how the sheet stands;
// two and four staples both read "2Staple", and the count picks the ending, so "P_R_L_B" gives
// RIGHTDUAL or RIGHTQUAD.
TEST(CPjlFinishingCodesTest, StaplePositions)
{
    // "P_TL_L_TL" is the value that follows the sheet: TOPLEFT when upright, BOTTOMLEFT when
    // turned. Portrait with 2-up is turned, Portrait with 4-up stays, and Landscape with 32-up is
    // turned back to upright. Rows without "Orientation" count on the sheet being taken as
    // upright.
    RunRows(
        Answer::StaplePosition,
        {
            {"off", {{"StapleInMenu", "Off"}}, "NONE"},
            {"unreadable", {{"1Staple", "P_TL_L_TR"}}, nullptr},
            {"a staple option of no row", {{"StapleInMenu", "Staple3"}, {"2Staple", "P_T_L_R"}}, nullptr},
            {"one, top left, portrait", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}}, "TOPLEFT"},
            {"one, turned by landscape",
             {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}, {"Orientation", "Landscape"}},
             "BOTTOMLEFT"},
            {"one, portrait turned by 2-up",
             {{"StapleInMenu", "Staple1"},
              {"1Staple", "P_TL_L_TL"},
              {"Orientation", "Portrait"},
              {"MultipleUp", "2Up"}},
             "BOTTOMLEFT"},
            {"one, portrait kept by 4-up",
             {{"StapleInMenu", "Staple1"},
              {"1Staple", "P_TL_L_TL"},
              {"Orientation", "Portrait"},
              {"MultipleUp", "4Up"}},
             "TOPLEFT"},
            {"one, landscape turned back by 32-up",
             {{"StapleInMenu", "Staple1"},
              {"1Staple", "P_TL_L_TL"},
              {"Orientation", "Landscape"},
              {"MultipleUp", "32Up"}},
             "TOPLEFT"},
            {"one, orientation unreadable, no N-up: upright",
             {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TL"}, {"MultipleUp", "None"}},
             "TOPLEFT"},
            {"one, top left or right",
             {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TL_L_TR"}, {"Orientation", "Landscape"}},
             "TOPLEFT"},
            {"one, bottom left", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_BL_L_TL"}}, "BOTTOMLEFT"},
            {"one, bottom left on a turned sheet",
             {{"StapleInMenu", "Staple1"}, {"1Staple", "P_BL_L_TL"}, {"Orientation", "Landscape"}},
             "BOTTOMLEFT"},
            {"one, top right on a turned sheet",
             {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TR_L_BR"}, {"MultipleUp", "2Up"}},
             "TOPRIGHT"},
            {"one, top right", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_TR_L_BR"}}, "TOPRIGHT"},
            {"one, bottom right", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_BR_L_BL"}}, "BOTTOMRIGHT"},
            {"one, a position of no row", {{"StapleInMenu", "Staple1"}, {"1Staple", "P_C_L_C"}}, nullptr},
            {"two, left", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_L_L_T"}}, "LEFTDUAL"},
            {"two, top", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_T_L_R"}}, "TOPDUAL"},
            {"two, bottom", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_B_L_L"}}, "BOTTOMDUAL"},
            {"two, right", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_R_L_B"}}, "RIGHTDUAL"},
            {"four, right from the two-staple position",
             {{"StapleInMenu", "Staple4"}, {"2Staple", "P_R_L_B"}},
             "RIGHTQUAD"},
            {"four, left", {{"StapleInMenu", "Staple4"}, {"2Staple", "P_L_L_T"}}, "LEFTQUAD"},
            {"two, no position", {{"StapleInMenu", "Staple2"}}, nullptr},
        });
}

// None of these rows sets "1Staple" or "2Staple", so each word has to come from the paper size,
// the orientation or the binding pattern. Unlike the table without mixed sizes, one staple with no
// readable orientation gives no word here.
TEST(CPjlFinishingCodesTest, StaplePositionsWithMixedSizes)
{
    const Options mixed = {{"EnableMixSizePrint", "True"}};
    // Fitting takes all three settings. The rows over this base set no "Orientation", so their
    // words cannot come from the plain mixed-size rules.
    const Options fitted = {{"EnableMixSizePrint", "True"},
                            {"pfsst_MixSizeSettingPattern", "Second"},
                            {"FitToOrientation", "On"}};
    // The options of the row win over the base, as insert does not replace a key that exists.
    const auto with = [](const Options& base, Options more) {
        more.insert(base.begin(), base.end());
        return more;
    };
    // In the fitted rows the ending does not simply follow the staple count: "Staple4" with
    // "Pattern1" and A3 expects LEFTDUAL, while the unfitted Tabloid row expects LEFTQUAD. The
    // size also moves a single staple, with "Pattern1" from TOPLEFT for A3 to TOPRIGHT for A4. The
    // two rows with an unreadable pattern set no size either and still get a word.
    RunRows(
        Answer::StaplePosition,
        {
            {"one, portrait", with(mixed, {{"StapleInMenu", "Staple1"}, {"Orientation", "Portrait"}}),
             "TOPLEFT"},
            {"one, landscape", with(mixed, {{"StapleInMenu", "Staple1"}, {"Orientation", "Landscape"}}),
             "BOTTOMLEFT"},
            {"one, orientation unreadable", with(mixed, {{"StapleInMenu", "Staple1"}}), nullptr},
            {"two, A3 in the mix", with(mixed, {{"StapleInMenu", "Staple2"}, {"MixPageSize_RM", "A3"}}),
             "LEFTDUAL"},
            {"two, portrait", with(mixed, {{"StapleInMenu", "Staple2"}, {"Orientation", "Portrait"}}),
             "TOPDUAL"},
            {"two, landscape", with(mixed, {{"StapleInMenu", "Staple2"}, {"Orientation", "Landscape"}}),
             "BOTTOMDUAL"},
            {"four, tabloid", with(mixed, {{"StapleInMenu", "Staple4"}, {"MixPageSize_RM", "Tabloid"}}),
             "LEFTQUAD"},
            {"four, landscape", with(mixed, {{"StapleInMenu", "Staple4"}, {"Orientation", "Landscape"}}),
             "BOTTOMQUAD"},
            {"a staple option of no row",
             with(mixed, {{"StapleInMenu", "Saddle"}, {"Orientation", "Portrait"}}), nullptr},
            {"fitted, pattern 1, A4, two",
             with(fitted,
                  {{"StapleInMenu", "Staple2"}, {"BindPosition", "Pattern1"}, {"MixPageSize_RM", "A4"}}),
             "TOPDUAL"},
            {"fitted, pattern 1, A3, one",
             with(fitted,
                  {{"StapleInMenu", "Staple1"}, {"BindPosition", "Pattern1"}, {"MixPageSize_RM", "A3"}}),
             "TOPLEFT"},
            {"fitted, pattern 1, A3, four",
             with(fitted,
                  {{"StapleInMenu", "Staple4"}, {"BindPosition", "Pattern1"}, {"MixPageSize_RM", "A3"}}),
             "LEFTDUAL"},
            {"fitted, pattern 1, A4, one",
             with(fitted,
                  {{"StapleInMenu", "Staple1"}, {"BindPosition", "Pattern1"}, {"MixPageSize_RM", "A4"}}),
             "TOPRIGHT"},
            {"fitted, other pattern, B4, one",
             with(fitted,
                  {{"StapleInMenu", "Staple1"}, {"BindPosition", "Pattern2"}, {"MixPageSize_RM", "B4"}}),
             "BOTTOMLEFT"},
            {"fitted, pattern unreadable, A4, one", with(fitted, {{"StapleInMenu", "Staple1"}}), "TOPLEFT"},
            {"fitted, pattern unreadable, A4, two", with(fitted, {{"StapleInMenu", "Staple2"}}), "TOPDUAL"},
            {"fitted, a staple option of no row", with(fitted, {{"StapleInMenu", "Saddle"}}), nullptr},
        });
}

} // namespace
} // namespace Zqpf

/*
 * Checks the finishing items by tables of settings and the exact text each must write. A row gives
 * a case name, the item's runner, the options, the expected text and, where it matters, the PDL
 * kind and the job kind; an empty expected text means that no line may appear. Rows that leave out
 * the kinds run outside PostScript, as a job that is neither fax nor form. RunItemRows works
 * through the rows, except in the sheet count test, which builds its item itself to hand over the
 * count.
 */
#include "framework/jobheader/CPjlCommand_Finishing.h"

#include "framework/jobheader/testhelpers/item_rows.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>

namespace Zqpf {
namespace {

using plvtest::AttrLine;
using plvtest::RunItem;
using plvtest::SetLine;

// The first row sets Staple1 as well, to show that Finisher None wins over a finishing setting.
// Four rows each switch on one of the four settings, so losing any comparison in Append fails a
// row. A Finisher that is not set gives no line, unlike None, which gives NONE.
TEST(CPjlCommandFinishingTest, FinisherUse)
{
    const auto item = RunItem<CPjlCommand_FINISH>();
    plvtest::RunItemRows({
        {"no finisher, stapling set",
         item,
         {{"Finisher", "None"}, {"StapleInMenu", "Staple1"}},
         SetLine("FINISH", "NONE")},
        {"a finisher, nothing set", item, {{"Finisher", "StapleFinisher"}}, SetLine("FINISH", "NONE")},
        {"a finisher, everything off",
         item,
         {{"Finisher", "StapleFinisher"},
          {"StapleInMenu", "Off"},
          {"PunchHoleInMenu", "None"},
          {"FoldingType", "Off"},
          {"ZFoldHalfSheet", "Off"}},
         SetLine("FINISH", "NONE")},
        {"only a fold",
         item,
         {{"Finisher", "BookletFinisher"}, {"FoldingType", "BiFoldSingleInside"}},
         SetLine("FINISH", "ON")},
        {"stapling",
         item,
         {{"Finisher", "StapleFinisher"}, {"StapleInMenu", "Staple2"}},
         SetLine("FINISH", "ON")},
        {"punching",
         item,
         {{"Finisher", "StapleFinisher"}, {"PunchHoleInMenu", "2Hole"}},
         SetLine("FINISH", "ON")},
        {"half-sheet Z fold",
         item,
         {{"Finisher", "StapleFinisher"}, {"ZFoldHalfSheet", "On"}},
         SetLine("FINISH", "ON")},
        {"no finisher setting", item, {{"StapleInMenu", "Staple1"}}, ""},
        {"PostScript", item, {{"Finisher", "None"}}, "", kPdlPostScript},
        {"fax job", item, {{"Finisher", "None"}}, "", kPdlPcl, "Fax"},
    });
}

// The positions and holes come from CPjlFinishingCodes; these rows check that its answers reach
// the right line. Staple2 needs the edge in 2Staple and gives no line without it, while Off gives
// NONE by itself. The two punch items differ on None: PUNCH writes NONE, PNHN writes nothing.
TEST(CPjlCommandFinishingTest, StaplePunchAndHoles)
{
    const auto staple = RunItem<CPjlCommand_STAPLE>();
    const auto punch = RunItem<CPjlCommand_PUNCH>();
    const auto holes = RunItem<CPjlCommand_PNHN>();
    // The saddle row has the same staple settings as the row after it, which gives LEFTDUAL, so
    // only the fold can account for SADDLE.
    plvtest::RunItemRows({
        {"saddle stapling without a position",
         staple,
         {{"FoldingType", "BiFoldAndStapleMultiple"}, {"StapleInMenu", "Staple2"}, {"2Staple", "P_L_L_T"}},
         SetLine("STAPLE", "SADDLE")},
        {"two staples",
         staple,
         {{"StapleInMenu", "Staple2"}, {"2Staple", "P_L_L_T"}},
         SetLine("STAPLE", "LEFTDUAL")},
        {"no stapling", staple, {{"StapleInMenu", "Off"}}, SetLine("STAPLE", "NONE")},
        {"no staple word", staple, {{"StapleInMenu", "Staple2"}}, ""},
        {"punch top", punch, {{"PunchHoleInMenu", "4Hole"}, {"2Staple", "P_T_L_R"}}, SetLine("PUNCH", "TOP")},
        {"no punching", punch, {{"PunchHoleInMenu", "None"}}, SetLine("PUNCH", "NONE")},
        {"punch unreadable", punch, {}, ""},
        {"three holes", holes, {{"PunchHoleInMenu", "3Hole"}}, AttrLine("PNHN", "THREE")},
        {"no holes", holes, {{"PunchHoleInMenu", "None"}}, ""},
        {"form job", staple, {{"StapleInMenu", "Off"}}, "", kPdlKvl, "Form"},
        {"PostScript", punch, {{"PunchHoleInMenu", "None"}}, "", kPdlPostScript},
    });
}

// The half-sheet Z fold is tried first and FoldingType second. Three rows fall through to
// FoldingType, each for a different reason: TopBind has no row, ZFoldHalfSheet is Off, or the side
// is not set. Together the rows reach every entry of kFolds, so an entry added there needs a row
// here.
TEST(CPjlCommandFinishingTest, Folds)
{
    const auto item = RunItem<CPjlCommand_FOLD>();
    plvtest::RunItemRows({
        {"half-sheet Z fold, left, whatever the fold type",
         item,
         {{"ZFoldHalfSheet", "On"},
          {"ZFoldHalfSheetOrientation", "LeftBind"},
          {"FoldingType", "BiFoldMutiple"}},
         AttrLine("FOLD", "ZFOLDLEFT")},
        {"half-sheet Z fold, right",
         item,
         {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "RightBind"}},
         AttrLine("FOLD", "ZFOLDRIGHT")},
        {"half-sheet Z fold, other side: the fold type",
         item,
         {{"ZFoldHalfSheet", "On"}, {"ZFoldHalfSheetOrientation", "TopBind"}, {"FoldingType", "Off"}},
         AttrLine("FOLD", "OFF")},
        {"half-sheet Z fold off",
         item,
         {{"ZFoldHalfSheet", "Off"},
          {"ZFoldHalfSheetOrientation", "LeftBind"},
          {"FoldingType", "CTriFoldSingleInside"}},
         AttrLine("FOLD", "LETTERCFOLDINSIDE")},
        {"half-sheet side unreadable",
         item,
         {{"ZFoldHalfSheet", "On"}, {"FoldingType", "ZTriFoldSingleOutside"}},
         AttrLine("FOLD", "LETTERZFOLDOUTSIDE")},
        {"no fold", item, {{"FoldingType", "Off"}}, AttrLine("FOLD", "OFF")},
        {"single bi-fold inside",
         item,
         {{"FoldingType", "BiFoldSingleInside"}},
         AttrLine("FOLD", "BIFOLDINSIDE")},
        {"single bi-fold outside",
         item,
         {{"FoldingType", "BiFoldSingleOutside"}},
         AttrLine("FOLD", "BIFOLDOUTSIDE")},
        {"multiple bi-fold",
         item,
         {{"FoldingType", "BiFoldMutiple"}},
         AttrLine("FOLD", "BIFOLDMULTIOUTSIDE")},
        {"stapled multiple bi-fold",
         item,
         {{"FoldingType", "BiFoldAndStapleMultiple"}},
         AttrLine("FOLD", "BIFOLDMULTIOUTSIDE")},
        {"C tri-fold outside",
         item,
         {{"FoldingType", "CTriFoldSingleOutside"}},
         AttrLine("FOLD", "LETTERCFOLDOUTSIDE")},
        {"Z tri-fold inside",
         item,
         {{"FoldingType", "ZTriFoldSingleInside"}},
         AttrLine("FOLD", "LETTERZFOLDINSIDE")},
        {"a fold of no row", item, {{"FoldingType", "GateFold"}}, ""},
        {"nothing readable", item, {}, ""},
    });
}

// SQFD writes in PostScript jobs too, where the same attribute ends in "\r\n". The first row sets
// Strong along with Off, and LEVEL4 must not appear. The fax row runs as PostScript, a kind this
// item accepts, so it is the job kind that stops the line.
TEST(CPjlCommandFinishingTest, SquareFoldInEveryPdlKind)
{
    const auto item = RunItem<CPjlCommand_SQFD>();
    plvtest::RunItemRows({
        {"off", item, {{"SquareFold", "Off"}, {"Strength", "Strong"}}, AttrLine("SQFD", "OFF")},
        {"stronger", item, {{"SquareFold", "On"}, {"Strength", "Stronger"}}, AttrLine("SQFD", "LEVEL5")},
        {"strong", item, {{"SquareFold", "On"}, {"Strength", "Strong"}}, AttrLine("SQFD", "LEVEL4")},
        {"normal", item, {{"SquareFold", "On"}, {"Strength", "Normal"}}, AttrLine("SQFD", "LEVEL3")},
        {"weak", item, {{"SquareFold", "On"}, {"Strength", "Weak"}}, AttrLine("SQFD", "LEVEL2")},
        {"weaker, PostScript",
         item,
         {{"SquareFold", "On"}, {"Strength", "Weaker"}},
         AttrLine("SQFD", "LEVEL1", "\r\n"),
         kPdlPostScript},
        {"a strength of no row", item, {{"SquareFold", "On"}, {"Strength", "Strongest"}}, ""},
        {"strength unreadable", item, {{"SquareFold", "On"}}, ""},
        {"square fold unreadable", item, {{"Strength", "Strong"}}, ""},
        {"fax job", item, {{"SquareFold", "Off"}}, "", kPdlPostScript, "Fax"},
    });
}

// Works through the trim amount and the ways it can fail. For A4, a TrimWidth of 1485 leaves
// exactly 0 and 2000 leaves -515; neither gives a line. BookletTrim Off gives 0 without any paper
// settings.
TEST(CPjlCommandFinishingTest, BookletTrim)
{
    const auto item = RunItem<CPjlCommand_TRMR>();
    // A complete set that gives a line, so a row that changes one setting shows the effect of that
    // setting alone.
    const plvtest::ItemOptions a4 = {{"BookletTrim", "On"},
                                     {"StandardPaperSize", "OutputPaperSize"},
                                     {"OutputPaperSize", "A4"},
                                     {"TrimWidth", "20"}};
    const auto with = [&](plvtest::ItemOptions changes) {
        plvtest::ItemOptions options = a4;
        // Assignment by key replaces the value copied from a4; insert would keep the old one.
        for (const auto& [key, value] : changes) options[key] = value;
        return options;
    };
    // A3 has its longer side first: 420050 / 100 is 4200, half is 2100, less 20 gives 2080. A4 has
    // it second, so both orders are checked.
    plvtest::RunItemRows(
        {
            {"A4 less 20", item, a4, AttrLine("TRMR", "1465")},
            {"A4 less 20, PostScript", item, a4, AttrLine("TRMR", "1465", "\r\n"), kPdlPostScript},
            {"trim off", item, {{"BookletTrim", "Off"}}, AttrLine("TRMR", "0")},
            {"an amount of 0", item, with({{"TrimWidth", "1485"}}), ""},
            {"a negative amount", item, with({{"TrimWidth", "2000"}}), ""},
            {"A3 landscape: the longer side", item, with({{"OutputPaperSize", "A3"}}),
             AttrLine("TRMR", "2080")},
            {"a paper without dimensions", item, with({{"OutputPaperSize", "Custom"}}), ""},
            {"dimensions that are no numbers", item, with({{"OutputPaperSize", "Bad"}}), ""},
            {"dimensions beyond 32 bits", item, with({{"OutputPaperSize", "Huge"}}), ""},
            {"no trim width",
             item,
             {{"BookletTrim", "On"}, {"StandardPaperSize", "OutputPaperSize"}, {"OutputPaperSize", "A4"}},
             ""},
            {"the named feature unreadable", item, with({{"StandardPaperSize", "FinishedPaperSize"}}), ""},
            {"no standard paper size", item, {{"BookletTrim", "On"}, {"TrimWidth", "20"}}, ""},
            {"trim unreadable", item, {{"TrimWidth", "20"}}, ""},
            {"form job", item, {{"BookletTrim", "Off"}}, "", kPdlPcl, "Form"},
        },
        [](plvtest::CTableModel& model) {
            // PaperDimension is an attribute of a paper size and not an option, so it is set on
            // the model here. Custom gets no entry, which makes it the paper without dimensions.
            model.optionAttributes[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
            model.optionAttributes[{"PaperSize", "A3", "PaperDimension"}] = {"420000", "297000"};
            model.optionAttributes[{"PaperSize", "Bad", "PaperDimension"}] = {"210mm", "297mm"};
            model.optionAttributes[{"PaperSize", "Huge", "PaperDimension"}] = {"1", "4294967296"};
        });
}

// Three items share the booklet gate. Outside it BKLT still writes OFF, while BKDN and BKSG write
// nothing. A missing PageLayout leaves the gate open, so in the BKSG row without a layout it is
// BookletFinishing Off that closes it. Subset sizes are tried on both sides of the two-character
// limit: 99 is written, and 100 is left out rather than cut to 10.
TEST(CPjlCommandFinishingTest, BookletDivisionAndBinding)
{
    const auto bklt = RunItem<CPjlCommand_BKLT>();
    const auto bkdn = RunItem<CPjlCommand_BKDN>();
    const auto bksg = RunItem<CPjlCommand_BKSG>();
    const plvtest::ItemOptions booklet = {{"PageLayout", "Booklet"}, {"BookletFinishing", "On"}};
    const auto with = [&](plvtest::ItemOptions more) {
        // insert keeps a key that is already in the map, so a row's own value wins over the one in
        // booklet.
        more.insert(booklet.begin(), booklet.end());
        return more;
    };
    plvtest::RunItemRows({
        {"not a booklet",
         bklt,
         {{"PageLayout", "Standard"}, {"Divide", "AutoSubsets"}},
         AttrLine("BKLT", "OFF")},
        {"finishing off",
         bklt,
         {{"PageLayout", "Booklet"}, {"BookletFinishing", "Off"}},
         AttrLine("BKLT", "OFF")},
        {"no subsets", bklt, with({{"Divide", "NoSubsets"}}), AttrLine("BKLT", "NONEDIVIDE")},
        {"automatic subsets", bklt, with({{"Divide", "AutoSubsets"}}), AttrLine("BKLT", "AUTODIVIDE")},
        {"layout missing: the gate stays open",
         bklt,
         {{"BookletFinishing", "On"}, {"Divide", "CustomSubsets"}},
         AttrLine("BKLT", "MANUALDIVIDE")},
        {"a division of no row", bklt, with({{"Divide", "EvenSubsets"}}), ""},
        {"division unreadable", bklt, booklet, ""},
        {"automatic subset size", bkdn, with({{"Divide", "AutoSubsets"}, {"MaxBookletNumber", "Sheets_15"}}),
         AttrLine("BKDN", "15")},
        {"the digits after the last underscore", bkdn,
         with({{"Divide", "AutoSubsets"}, {"MaxBookletNumber", "Max_Sheets_5"}}), AttrLine("BKDN", "5")},
        {"no underscore", bkdn, with({{"Divide", "AutoSubsets"}, {"MaxBookletNumber", "Sheets15"}}), ""},
        {"three digits do not fit", bkdn,
         with({{"Divide", "AutoSubsets"}, {"MaxBookletNumber", "Sheets_100"}}), ""},
        {"custom subset size", bkdn, with({{"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "7"}}),
         AttrLine("BKDN", "7")},
        {"custom subset size 99", bkdn, with({{"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "99"}}),
         AttrLine("BKDN", "99")},
        {"custom subset size 100 does not fit", bkdn,
         with({{"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "100"}}), ""},
        {"custom size unreadable", bkdn, with({{"Divide", "CustomSubsets"}}), ""},
        {"no subsets", bkdn, with({{"Divide", "NoSubsets"}, {"SheetsPerSubsets", "7"}}), ""},
        {"outside the gate",
         bkdn,
         {{"PageLayout", "Standard"}, {"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "7"}},
         ""},
        {"bound left", bksg, with({{"BindEdge", "LeftTop"}}), AttrLine("BKSG", "LEFT")},
        {"bound right", bksg, with({{"BindEdge", "RightBottom"}}), AttrLine("BKSG", "RIGHT")},
        {"an edge of no row", bksg, with({{"BindEdge", "Top"}}), ""},
        {"bound outside the gate", bksg, {{"BookletFinishing", "Off"}, {"BindEdge", "LeftTop"}}, ""},
        {"PostScript", bklt, booklet, "", kPdlPostScript},
        {"fax job", bksg, with({{"BindEdge", "LeftTop"}}), "", kPdlPcl, "Fax"},
    });
}

// The first two rows meet every condition of BKTP: a count, a booklet layout, automatic subsets
// and a multiple-sheet fold. Each later row breaks one condition. The first row leaves PageLayout
// and Divide unset, which counts as a booklet with automatic subsets.
TEST(CPjlCommandFinishingTest, BookletSheetCount)
{
    struct Row
    {
        const char* name;
        plvtest::ItemOptions options;
        const INT* count;
        std::string expected;
    };
    // The rows keep the addresses of these two counts, so they must be named objects that outlive
    // the loop.
    const INT twelve = 12;
    // Written out this is -2147483648, eleven characters, one more than BKTP accepts.
    const INT lowest = INT_MIN;
    const plvtest::ItemOptions folded = {{"FoldingType", "BiFoldMutiple"}};
    const Row rows[] = {
        {"folded booklet, settings missing: open", folded, &twelve, AttrLine("BKTP", "12")},
        {"stapled fold, automatic subsets",
         {{"PageLayout", "Booklet"}, {"Divide", "AutoSubsets"}, {"FoldingType", "BiFoldAndStapleMultiple"}},
         &twelve,
         AttrLine("BKTP", "12")},
        {"no sheet count", folded, nullptr, ""},
        {"a count of eleven characters", folded, &lowest, ""},
        {"custom subsets", {{"Divide", "CustomSubsets"}, {"FoldingType", "BiFoldMutiple"}}, &twelve, ""},
        {"not a booklet", {{"PageLayout", "Standard"}, {"FoldingType", "BiFoldMutiple"}}, &twelve, ""},
        {"single-sheet fold", {{"FoldingType", "BiFoldSingleInside"}}, &twelve, ""},
        {"fold unreadable", {}, &twelve, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A new model and item for each row keep settings from carrying over. The item borrows the
        // model and the job information, so both are declared before it and destroyed after it.
        plvtest::CTableModel model;
        model.options = row.options;
        // Left as constructed; the rows that expect a line rely on its job kind being neither fax
        // nor form.
        CJobInfo info;
        CPjlCommand_BKTP item(&model, &info);
        // Any kind but PostScript would do, since BKTP writes nothing there; PCL XL makes the line
        // end "\n".
        const std::string written = item.RunWithSheetCount(kPdlPcl, row.count);
        EXPECT_EQ(written, row.expected);
        EXPECT_TRUE(plvtest::IsPjlText(written, "\n", model.IsPjlUtf8()));
    }
}

} // namespace
} // namespace Zqpf

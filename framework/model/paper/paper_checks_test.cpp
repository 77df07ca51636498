/*
 * Runs the paper checks over tables of option values and compares their answers with expected
 * ones. In most tests each row fills a fresh CTableModelMgr, so no option carries over to the next
 * row, and SCOPED_TRACE puts the row's name into a failure message. The country is the exception:
 * it is a setting outside the model and has to be cleared after use. Where a function fills an
 * output parameter, the variable starts with a value the function would not produce, so a missing
 * write shows up.
 */
#include "framework/model/paper/paper_checks.h"

#include "framework/model/testing/CTableModelMgr.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using plvtest::CTableModelMgr;

// Answers the one keyword AdjustTrayIndex asks for. An empty composition makes the read fail,
// which is how a row expresses the unreadable case.
class CTrayFacade : public Zqpf::CDataMgrStub
{
public:
    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        if (keyword != "TrayComposition" || composition.empty()) return E_FAIL;
        option = composition;
        return S_OK;
    }
    std::string composition;
};

// The index in each expected list is the position: in the "4TrayHC" row, position 3 gives 3 + 2 =
// 5. The unreadable row also shows that 0 is raised to 1 only when a composition was read.
TEST(PaperChecksTest, TrayNumbersFollowTheTrayComposition)
{
    struct Row
    {
        const char* name;
        const char* composition;    // empty: cannot be read
        std::vector<UINT> expected; // for the positions 0 to 6
    } rows[] = {
        {"high-capacity tray after tray 2", "4TrayHC", {1, 1, 2, 5, 6, 6, 7}},
        {"four trays", "4Tray", {1, 1, 2, 3, 4, 6, 7}},
        {"composition unreadable", "", {0, 1, 2, 3, 4, 5, 6}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTrayFacade facade;
        facade.composition = row.composition;
        std::vector<UINT> got;
        // The positions run across both thresholds, after 2 and after 4, where the offset changes.
        for (UINT position = 0; position <= 6; ++position)
            got.push_back(Zqpf::AdjustTrayIndex(&facade, position));
        // Comparing whole lists shows the complete mapping in one failure message.
        EXPECT_EQ(got, row.expected);
    }
}

TEST(PaperChecksTest, BookletsAreImposedOnTheSignaturePaper)
{
    struct Row
    {
        const char* name;
        // A feature left out of the map counts as unreadable. Rows without "pfsst_A3Device"
        // therefore run as an A3 device, and rows without "BookletFitToNewPage" run with fitting
        // on.
        std::map<std::string, std::string> options;
        // The keys carry the leading asterisk and the trailing colon, because the lookup uses the
        // full attribute text.
        std::map<std::string, std::string> globals;
        // The country decides only the last fallback: "Legal" with fitting off gives "A3" under
        // "49" and "Tabloid" under "1".
        const char* country;
        const char* paper;
        const char* output;
        const char* expected;
    } rows[] = {
        {"A4 device: a listed pair keeps the document paper",
         {{"pfsst_A3Device", "False"}},
         {},
         "49",
         "A5",
         "A4",
         "A5"},
        {"A4 device: an unlisted pair takes the output",
         {{"pfsst_A3Device", "False"}},
         {},
         "49",
         "A5",
         "B5",
         "B5"},
        {"A3 device: A5 on A3 is listed", {}, {}, "49", "A5", "A3", "A5"},
        {"paper from a tray is not fitted", {}, {}, "49", "A5", "PaperFromTray1", "A5"},
        {"fitting off: a listed document paper stays",
         {{"BookletFitToNewPage", "Off"}},
         {},
         "49",
         "B5",
         "A4",
         "B5"},
        {"fitting off: an unlisted paper becomes A3",
         {{"BookletFitToNewPage", "Off"}},
         {},
         "49",
         "Legal",
         "A4",
         "A3"},
        {"fitting off, A4 device: B5 becomes A4",
         {{"BookletFitToNewPage", "Off"}, {"pfsst_A3Device", "False"}},
         {},
         "49",
         "B5",
         "A4",
         "A4"},
        {"fitting off, Letter country: Tabloid",
         {{"BookletFitToNewPage", "Off"}},
         {},
         "1",
         "Legal",
         "A4",
         "Tabloid"},
        {"fitting off, Letter country, A4 device: Letter",
         {{"BookletFitToNewPage", "Off"}, {"pfsst_A3Device", "False"}},
         {},
         "1",
         "Legal",
         "A4",
         "Letter"},
        {"no Tabloid signatures: Letter becomes A4",
         {},
         {{"*CapSupport_PSSignatureSizeTabloid:", "False"}},
         "1",
         "Letter",
         "Letter",
         "A4"},
        {"no Letter signatures: Statement becomes A4",
         {},
         {{"*CapSupport_PSSignatureSizeLetter:", "False"}},
         "1",
         "Statement",
         "Letter",
         "A4"},
        {"Statement is kept while the capability holds", {}, {}, "1", "Statement", "Letter", "Statement"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // This must be set before the call, since the function takes the country from the settings
        // and not from the model.
        PlvSetSetting("Locale_ICOUNTRY", row.country);
        CTableModelMgr model;
        model.options = row.options;
        model.globals = row.globals;
        // The placeholder would survive if a branch left the result unwritten.
        std::string result = "(unset)";
        EXPECT_TRUE(Zqpf::GetSignaturePaperSize(&model, row.paper, row.output, result));
        EXPECT_EQ(result, row.expected);
    }
    // Without this the last row's country would leak into later tests. The checks in the loop are
    // EXPECT and not ASSERT, so this line is reached after a failed comparison too.
    PlvClearSetting("Locale_ICOUNTRY");
}

// Each row drives three functions from one option map, which also checks that options meant for
// one code leave the others alone. "BiFoldAndStapleMultiple" is meant to affect two: staple code
// 11 and folding code 5.
TEST(PaperChecksTest, StaplePunchAndFoldCodes)
{
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> options;
        WORD staple;
        // The code stays 0 in each row that omits "PunchHoleInMenu", even where "2Staple" names an
        // edge.
        WORD punch;
        WORD fold;
    } rows[] = {
        {"nothing readable", {}, 0, 0, 0},
        {"saddle stitch of a folded booklet",
         {{"StapleInMenu", "Off"}, {"FoldingType", "BiFoldAndStapleMultiple"}},
         11,
         0,
         5},
        {"mixed sizes (anything but False): one staple",
         {{"StapleInMenu", "Staple1"}, {"EnableMixSizePrint", "True"}},
         9,
         0,
         0},
        {"mixed sizes: two staples whatever the position",
         {{"StapleInMenu", "Staple2"}, {"2Staple", "P_T_L_R"}, {"EnableMixSizePrint", "Yes"}},
         10,
         0,
         0},
        {"mixed sizes punch", {{"PunchHoleInMenu", "2Holes"}, {"EnableMixSizePrint", "True"}}, 0, 5, 0},
        {"portrait, one staple top left",
         {{"StapleInMenu", "Staple1"},
          {"1Staple", "P_TL_L_TL"},
          {"EnableMixSizePrint", "False"},
          {"Orientation", "Portrait"},
          {"MultipleUp", "None"}},
         2,
         0,
         0},
        {"landscape, one staple P_TL_L_TR",
         {{"StapleInMenu", "Staple1"},
          {"1Staple", "P_TL_L_TR"},
          {"EnableMixSizePrint", "False"},
          {"Orientation", "Landscape"},
          {"MultipleUp", "None"}},
         4,
         0,
         0},
        {"portrait 2-up is a landscape sheet: P_BL_L_TL",
         {{"StapleInMenu", "Staple1"},
          {"1Staple", "P_BL_L_TL"},
          {"EnableMixSizePrint", "False"},
          {"Orientation", "Portrait"},
          {"MultipleUp", "2Up"}},
         2,
         0,
         0},
        {"one staple, other position, portrait",
         {{"StapleInMenu", "Staple1"},
          {"1Staple", "P_X"},
          {"EnableMixSizePrint", "False"},
          {"Orientation", "Portrait"},
          {"MultipleUp", "4Up"}},
         6,
         0,
         0},
        {"two staples left, punch left, portrait",
         {{"StapleInMenu", "Staple2"},
          {"2Staple", "P_L_L_T"},
          {"PunchHoleInMenu", "2Holes"},
          {"EnableMixSizePrint", "False"},
          {"Orientation", "Portrait"},
          {"MultipleUp", "None"}},
         1,
         1,
         0},
        {"two staples P_B_L_L, landscape",
         {{"StapleInMenu", "Staple2"},
          {"2Staple", "P_B_L_L"},
          {"PunchHoleInMenu", "4Holes"},
          {"EnableMixSizePrint", "False"},
          {"Orientation", "Landscape"},
          {"MultipleUp", "9Up"}},
         1,
         1,
         0},
        {"third kind, other position, landscape",
         {{"StapleInMenu", "StapleZ"},
          {"2Staple", "P_R_L_B"},
          {"PunchHoleInMenu", "2Holes"},
          {"EnableMixSizePrint", "False"},
          {"Orientation", "Landscape"},
          {"MultipleUp", "16Up"}},
         15,
         4,
         0},
        {"third kind top, portrait",
         {{"StapleInMenu", "StapleZ"},
          {"2Staple", "P_T_L_R"},
          {"EnableMixSizePrint", "False"},
          {"Orientation", "Portrait"},
          {"MultipleUp", "None"}},
         13,
         0,
         0},
        {"half-sheet Z-fold with folding off", {{"ZFoldHalfSheet", "On"}, {"FoldingType", "Off"}}, 0, 0, 1},
        {"half-sheet Z-fold of mixed sizes",
         {{"ZFoldHalfSheet", "On"}, {"EnableMixSizePrint", "True"}},
         0,
         0,
         6},
        {"C fold", {{"FoldingType", "CTriFoldSingleOutside"}}, 0, 0, 3},
        {"Z fold", {{"FoldingType", "ZTriFoldSingleInside"}}, 0, 0, 2},
        {"bi-fold of several sheets (spelled so)", {{"FoldingType", "BiFoldMutiple"}}, 0, 0, 5},
        {"bi-fold of one sheet", {{"FoldingType", "BiFoldSingleInside"}}, 0, 0, 4},
        {"unknown fold", {{"FoldingType", "BiFoldMultiple"}}, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTableModelMgr model;
        model.options = row.options;
        // In the portrait 2-up row, "2Up" turns the sheet to landscape, so "P_BL_L_TL" takes the
        // second of its codes 8 and 2. In the "P_X" row, "4Up" leaves the sheet portrait and the
        // default row gives 6.
        EXPECT_EQ(Zqpf::GetStapleCode(&model), row.staple);
        // In the "StapleZ" row with "P_R_L_B" the position matches no named row, so landscape
        // takes the second of 3 and 4; the staple code follows the same path to 15.
        EXPECT_EQ(Zqpf::GetPunchCode(&model), row.punch);
        // "BiFoldMutiple" gives 5, while the regular spelling "BiFoldMultiple" is unknown and
        // gives 0. These two rows pin the exact text.
        EXPECT_EQ(Zqpf::GetFoldingCode(&model), row.fold);
    }
}

TEST(PaperChecksTest, PaperDimensionGivesTheShortSideFirstInTenths)
{
    // One model serves the whole test because the last step depends on changing an option that was
    // readable before.
    CTableModelMgr model;
    model.options["PaperSize"] = "Letter";
    // The key is feature, option and attribute; the two texts are the sides in micrometres.
    model.texts[{"PaperSize", "Letter", "PaperDimension"}] = {"215900", "279400"};
    model.options["BodyPaperSize"] = "Wide";
    // The longer side comes first to prove the swap, and neither value is a multiple of 100 to
    // prove truncation: 420099 gives 4200, where rounding would give 4201.
    model.texts[{"BodyPaperSize", "Wide", "PaperDimension"}] = {"420099", "297050"};
    // Starting at -1 keeps an unwritten side apart from the 0 that stands for failure.
    INT shortSide = -1, longSide = -1;
    // ASSERT ends the test here, as the sides mean nothing after a failed read.
    ASSERT_TRUE(Zqpf::GetPaperDimension(&model, "PaperSize", shortSide, longSide));
    EXPECT_EQ(shortSide, 2159);
    EXPECT_EQ(longSide, 2794);
    ASSERT_TRUE(Zqpf::GetPaperDimension(&model, "BodyPaperSize", shortSide, longSide));
    EXPECT_EQ(shortSide, 2970);
    EXPECT_EQ(longSide, 4200);
    // The option itself can be read, but no dimension is stored for it, so the second of the two
    // failure paths is taken.
    model.options["PaperSize"] = "Unmeasured";
    EXPECT_FALSE(Zqpf::GetPaperDimension(&model, "PaperSize", shortSide, longSide));
    // The variables still held 2970 and 4200 from the call before, so 0 proves that the function
    // resets them on failure.
    EXPECT_EQ(shortSide, 0);
    EXPECT_EQ(longSide, 0);
}

TEST(PaperChecksTest, FullBleedModeComparesBodyAndFinishedSize)
{
    struct Row
    {
        const char* name;
        // Both sizes are given short side first, in tenths of a millimetre, as the function
        // expects.
        INT body[2];
        INT finishing[2];
        bool answer;
        // Empty for the combinations that match no mode, such as a shorter length with an equal
        // short side.
        const char* mode;
    } rows[] = {
        {"same size", {2100, 2970}, {2100, 2970}, true, "OFF"},
        {"fore edge trimmed", {2100, 2970}, {2080, 2970}, true, "FACE"},
        {"three edges trimmed", {2100, 2970}, {2080, 2940}, true, "FULLBLEED"},
        {"only the length trimmed", {2100, 2970}, {2100, 2940}, false, ""},
        {"finished larger", {2100, 2970}, {2200, 2970}, false, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // A failing row must replace this text with an empty one, which shows that the output is
        // cleared before the comparisons.
        std::string mode = "(unset)";
        EXPECT_EQ(Zqpf::GetFullBleedMode(row.body[0], row.body[1], row.finishing[0], row.finishing[1], mode),
                  row.answer);
        EXPECT_EQ(mode, row.mode);
    }
}

TEST(PaperChecksTest, MailboxOutputSwitchesBothSettings)
{
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> options;
        const char* mailbox;
        // Makes the model reject "OutputMethod", to check that the function stops before it
        // touches the bin.
        bool refuseMethod;
        bool answer;
        // The expected writes as "feature=option" in the order they are made; an empty list means
        // the model was left alone.
        std::vector<std::string> writes;
    } rows[] = {
        {"from the top tray",
         {{"SpecifyMailboxBin", "System"}, {"OutputMethod", "Standard"}, {"OutputBin", "TopTray"}},
         "MailBin3",
         false,
         true,
         {"OutputMethod=MailBin3", "OutputBin=MainBin3"}},
        {"from another mailbox",
         {{"SpecifyMailboxBin", "System"}, {"OutputMethod", "MailBin1"}, {"OutputBin", "SideTray"}},
         "MailBin2",
         false,
         true,
         {"OutputMethod=MailBin2", "OutputBin=MainBin2"}},
        {"the user assigns mailboxes",
         {{"SpecifyMailboxBin", "User"}, {"OutputMethod", "Standard"}, {"OutputBin", "TopTray"}},
         "MailBin3",
         false,
         false,
         {}},
        {"already there",
         {{"SpecifyMailboxBin", "System"}, {"OutputMethod", "MailBin3"}, {"OutputBin", "TopTray"}},
         "MailBin3",
         false,
         false,
         {}},
        {"not a mailbox",
         {{"SpecifyMailboxBin", "System"}, {"OutputMethod", "Standard"}, {"OutputBin", "TopTray"}},
         "Finisher",
         false,
         false,
         {}},
        {"from a side tray",
         {{"SpecifyMailboxBin", "System"}, {"OutputMethod", "Standard"}, {"OutputBin", "SideTray"}},
         "MailBin3",
         false,
         false,
         {}},
        {"the output method refuses",
         {{"SpecifyMailboxBin", "System"}, {"OutputMethod", "Standard"}, {"OutputBin", "CenterTray"}},
         "MailBin3",
         true,
         false,
         {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CTableModelMgr model;
        model.options = row.options;
        // The options remain readable; just the write is refused, so the row passes each earlier
        // test in the function and fails at the first change.
        if (row.refuseMethod) model.refused.insert("OutputMethod");
        // "SideTray" appears in two rows: with "MailBin1" as the method the switch goes ahead,
        // with "Standard" it does not, since neither the method nor the bin qualifies.
        EXPECT_EQ(Zqpf::SelectMailboxOutput(&model, row.mailbox), row.answer);
        // Comparing the list checks the order as well as the values: "MailBin3" goes to the method
        // first, then "MainBin3" to the bin.
        EXPECT_EQ(model.writes, row.writes);
    }
}

} // namespace

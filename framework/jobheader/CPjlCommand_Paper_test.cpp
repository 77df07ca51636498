/*
 * Checks the exact PJL text that the paper-related job items write for given settings. The usual
 * test makes a runner for an item class with RunItem and hands RunItemRows a table whose rows hold
 * a name, the runner, the settings the model can answer, the expected text and, where it matters,
 * the PDL kind and job type. An empty expected text means that the item must write nothing at all.
 * SetLine and AttrLine build the two line forms, a plain SET variable and a JOBATTR attribute. The
 * paper-type and tray-group lookups behind the items are also called directly.
 */
#include "framework/jobheader/CPjlCommand_Paper.h"

#include "framework/jobheader/testhelpers/item_rows.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace Zqpf {
namespace {

using plvtest::AttrLine;
using plvtest::RunItem;
using plvtest::SetLine;

// Two settings decide the word. The bypass orientation is required and gives LEF for portrait and
// SEF for landscape; a feed direction of TB or BT then swaps the two, while LR, RL or no direction
// leaves them as they are.
TEST(CPjlCommandPaperTest, FeedDirectionByTheDevicesFeed)
{
    const auto item = RunItem<CPjlCommand_PAPERDIRECTION>();
    // The last three rows use the portrait setting that gives LEF in the first row, so their empty
    // text can only come from the PDL kind or the job type. An orientation outside the known ones
    // writes nothing rather than a default.
    plvtest::RunItemRows({
        {"feed direction missing: along the feed",
         item,
         {{"BypassFeedOrientation", "Portrait"}},
         SetLine("PAPERDIRECTION", "LEF")},
        {"LR, landscape",
         item,
         {{"pfsst_FeedDirection", "LR"}, {"BypassFeedOrientation", "Landscape"}},
         SetLine("PAPERDIRECTION", "SEF")},
        {"RL, portrait",
         item,
         {{"pfsst_FeedDirection", "RL"}, {"BypassFeedOrientation", "Portrait"}},
         SetLine("PAPERDIRECTION", "LEF")},
        {"across the feed swaps",
         item,
         {{"pfsst_FeedDirection", "TB"}, {"BypassFeedOrientation", "Portrait"}},
         SetLine("PAPERDIRECTION", "SEF")},
        {"across the feed, landscape",
         item,
         {{"pfsst_FeedDirection", "BT"}, {"BypassFeedOrientation", "Landscape"}},
         SetLine("PAPERDIRECTION", "LEF")},
        {"no orientation", item, {{"pfsst_FeedDirection", "LR"}}, ""},
        {"an orientation of no row", item, {{"BypassFeedOrientation", "Auto"}}, ""},
        {"PostScript", item, {{"BypassFeedOrientation", "Portrait"}}, "", kPdlPostScript},
        {"fax job", item, {{"BypassFeedOrientation", "Portrait"}}, "", kPdlPcl, "Fax"},
        {"form job", item, {{"BypassFeedOrientation", "Portrait"}}, "", kPdlKvl, "Form"},
    });
}

// The item reads different settings by PDL kind: SeparatorOptions for PCL, and OHPInsertEnabled
// followed by OHPInsertPrint for KVL. Both kinds end in the same words, COPY for printed sheets,
// BLANK for blank ones and OFF for none, and both take the feeder from OHPPaperTray.
TEST(CPjlCommandPaperTest, SlipSheetsAndTheirTray)
{
    const auto item = RunItem<CPjlCommand_SLIPSHEET>();
    // The feeder is a second line that depends on the first. OFF never brings one, even with Tray1
    // set, and a tray without a feeder word, such as Tray5, drops only the feeder line and keeps
    // SLIPSHEET. In the first row two copies give OFF although the insert switch is on. Each kind
    // must also stay silent when only the other kind's settings are present, and KVL needs a
    // readable print mode once the switch is on.
    plvtest::RunItemRows({
        {"two copies: off without a feeder",
         item,
         {{"Copies", "2"}, {"OHPInsertEnabled", "On"}},
         SetLine("SLIPSHEET", "OFF"),
         kPdlKvl},
        {"PCL, printed, tray 6 group",
         item,
         {{"Copies", "1"}, {"SeparatorOptions", "Printed"}, {"OHPPaperTray", "Tray6HCF2"}},
         SetLine("SLIPSHEET", "COPY") + SetLine("SLIPSHEETFEEDER", "TRAY6")},
        {"PCL, blank, tray 3 large capacity",
         item,
         {{"SeparatorOptions", "Blank"}, {"OHPPaperTray", "Tray3HC"}},
         SetLine("SLIPSHEET", "BLANK") + SetLine("SLIPSHEETFEEDER", "TRAY3")},
        {"PCL, none",
         item,
         {{"SeparatorOptions", "None"}, {"OHPPaperTray", "Tray1"}},
         SetLine("SLIPSHEET", "OFF")},
        {"tray 5 has no feeder word",
         item,
         {{"SeparatorOptions", "Printed"}, {"OHPPaperTray", "Tray5"}},
         SetLine("SLIPSHEET", "COPY")},
        {"tray 8 has no feeder word",
         item,
         {{"SeparatorOptions", "Printed"}, {"OHPPaperTray", "Tray8"}},
         SetLine("SLIPSHEET", "COPY")},
        {"automatic tray",
         item,
         {{"SeparatorOptions", "Blank"}, {"OHPPaperTray", "Auto"}},
         SetLine("SLIPSHEET", "BLANK") + SetLine("SLIPSHEETFEEDER", "AUTO")},
        {"bypass tray",
         item,
         {{"SeparatorOptions", "Blank"}, {"OHPPaperTray", "Bypass"}},
         SetLine("SLIPSHEET", "BLANK") + SetLine("SLIPSHEETFEEDER", "SMH")},
        {"a tray of no group",
         item,
         {{"SeparatorOptions", "Blank"}, {"OHPPaperTray", "Tray9"}},
         SetLine("SLIPSHEET", "BLANK")},
        {"PCL reads no KVL settings", item, {{"OHPInsertEnabled", "Off"}}, ""},
        {"PCL, an unknown option", item, {{"SeparatorOptions", "Coloured"}}, ""},
        {"KVL, insert off", item, {{"OHPInsertEnabled", "Off"}}, SetLine("SLIPSHEET", "OFF"), kPdlKvl},
        {"KVL, blank insert",
         item,
         {{"OHPInsertEnabled", "On"}, {"OHPInsertPrint", "Blank"}, {"OHPPaperTray", "Tray7A3"}},
         SetLine("SLIPSHEET", "BLANK") + SetLine("SLIPSHEETFEEDER", "TRAY7"),
         kPdlKvl},
        {"KVL, printed insert",
         item,
         {{"OHPInsertEnabled", "On"}, {"OHPInsertPrint", "Printed"}},
         SetLine("SLIPSHEET", "COPY"),
         kPdlKvl},
        {"KVL, print mode unreadable", item, {{"OHPInsertEnabled", "On"}}, "", kPdlKvl},
        {"KVL, an unknown switch",
         item,
         {{"OHPInsertEnabled", "Auto"}, {"OHPInsertPrint", "Blank"}},
         "",
         kPdlKvl},
        {"KVL reads no PCL setting", item, {{"SeparatorOptions", "None"}}, "", kPdlKvl},
        {"fax job", item, {{"Copies", "2"}}, "", kPdlPcl, "Fax"},
        {"PostScript", item, {{"Copies", "2"}}, "", kPdlPostScript},
    });
}

// Both items turn a paper-type keyword into a device code, but they differ in their source setting
// and in one code: EnvelopeBackside is ENVELOPEREV for the bypass item and has no code for the job
// item, which then writes nothing.
TEST(CPjlCommandPaperTest, PaperTypeCodes)
{
    // Reads the paper type of the bypass tray, BypassPaperType.
    const auto msip = RunItem<CPjlCommand_MSIP>();
    // Reads the paper type of the whole job, PaperType, so a row must set that key and not the
    // bypass one.
    const auto apsp = RunItem<CPjlCommand_APSP>();
    // Keywords match exactly, so "plain" in lower case finds no row. User types lose their leading
    // zero: Custom_PaperType03 becomes USER3. A job saved to a mailbox writes OFF in place of the
    // code, which the row proves with Thick2, a type that gives SUPERTHICK in an ordinary job.
    plvtest::RunItemRows({
        {"bypass plain", msip, {{"BypassPaperType", "Plain"}}, AttrLine("MSIP", "NORMAL")},
        {"bypass back-side envelope",
         msip,
         {{"BypassPaperType", "EnvelopeBackside"}},
         AttrLine("MSIP", "ENVELOPEREV")},
        {"bypass none", msip, {{"BypassPaperType", "None"}}, AttrLine("MSIP", "OFF")},
        {"bypass shared code", msip, {{"BypassPaperType", "Coated1"}}, AttrLine("MSIP", "COATEDPAPER")},
        {"bypass last row", msip, {{"BypassPaperType", "Other"}}, AttrLine("MSIP", "OTHER")},
        {"bypass: no such paper type", msip, {{"BypassPaperType", "Thick9"}}, ""},
        {"bypass: keywords are exact", msip, {{"BypassPaperType", "plain"}}, ""},
        {"bypass unreadable", msip, {}, ""},
        {"job thick", apsp, {{"PaperType", "Thick2"}}, AttrLine("APSP", "SUPERTHICK")},
        {"job user type", apsp, {{"PaperType", "Custom_PaperType03"}}, AttrLine("APSP", "USER3")},
        {"job back-side envelope has no APSP code", apsp, {{"PaperType", "EnvelopeBackside"}}, ""},
        {"job envelope", apsp, {{"PaperType", "Envelope"}}, AttrLine("APSP", "ENVELOPE")},
        {"job: no such paper type", apsp, {{"PaperType", "Cardboard"}}, ""},
        {"saved to a mailbox, whatever the type",
         apsp,
         {{"PaperType", "Thick2"}},
         AttrLine("APSP", "OFF"),
         kPdlKvl,
         "SaveToMailBox"},
        {"fax job", apsp, {{"PaperType", "Plain"}}, "", kPdlPcl, "Fax"},
        {"PostScript", msip, {{"BypassPaperType", "Plain"}}, "", kPdlPostScript},
    });
}

// Calls the lookup without an item around it, so a wrong code shows up here apart from any rule
// about job types or PDL kinds.
TEST(CPjlCommandPaperTest, TheCodeTableKeepsEveryKeywordOnce)
{
    // Samples of each part of the table and the codes two keywords share.
    struct Row
    {
        // The keyword as the settings spell it, matched in full.
        const char* option;
        // The device code expected for it. Two keywords may share one, as Coated and Coated1 do
        // with COATEDPAPER.
        const char* code;
    } rows[] = {
        {"BondBackside", "HIGHQUALITYREV"},
        {"Thick1ABackside", "THICK1AREV"},
        {"Thick_FS", "THICK1FINISHERS"},
        {"PunchedThick4", "PREPUNCHEDTHICK4"},
        {"Coated", "COATEDPAPER"},
        {"Coated1", "COATEDPAPER"},
        {"HagakiBackside", "POSTCARDREV"},
        {"Glossy", "EXLUSTERPAPER"},
        {"Thick2S1_PrePrinted", "PREPRINTEDTHICK2S1"},
    };
    for (const auto& row : rows) {
        // Adds the keyword to a failure message, since the same assertions run for each row.
        SCOPED_TRACE(row.option);
        std::string_view code;
        // A missing keyword ends the test here, because there would be no code worth comparing on
        // the next line.
        ASSERT_TRUE(FindPaperTypeCode(row.option, code));
        EXPECT_EQ(code, row.code);
    }
    // The preset text makes an overwrite visible: a lookup that fails must return false and leave
    // the caller's word exactly as it was.
    std::string_view code = "untouched";
    EXPECT_FALSE(FindPaperTypeCode("", code));
    EXPECT_EQ(code, "untouched");
}

// Three items choose words by the tray group, the number that variants such as Tray6A3 and
// Tray6HCF2 have in common. They do not accept the same groups: trays 5 and 8 have a word as
// separator trays but none as input trays.
TEST(CPjlCommandPaperTest, TraysByTheirGroups)
{
    // Says only whether the tray choice is automatic: Auto gives ON, a tray such as Tray2 gives
    // OFF, and a missing input bin gives no line.
    const auto trch = RunItem<CPjlCommand_TRCH>();
    // Names the input tray itself, and only when the device type reads "Printer".
    const auto inpt = RunItem<CPjlCommand_INPT>();
    const auto sprt = RunItem<CPjlCommand_SPRT>();
    // The device type that the input-tray item insists on. It is kept apart so that the rows for a
    // copier and for an unreadable device type can leave it out.
    const plvtest::ItemOptions printer = {{"pfsst_DeviceType", "Printer"}};
    // Adds the printer device type to a row's own settings. The argument is taken by value, so the
    // insertion changes a copy that belongs to that row and leaves the shared printer map alone.
    const auto with = [&](plvtest::ItemOptions more) {
        more.insert(printer.begin(), printer.end());
        return more;
    };
    // For the input tray, a paper type of None blocks the line, but a paper type that cannot be
    // read does not: Tray2 alone still gives INTRAY2. Auto and BypassTray belong to no numbered
    // tray and write nothing here, although Auto does produce a line from the tray-choice item.
    plvtest::RunItemRows({
        {"automatic tray choice", trch, {{"InputBin", "Auto"}}, AttrLine("TRCH", "ON")},
        {"a tray", trch, {{"InputBin", "Tray2"}}, AttrLine("TRCH", "OFF")},
        {"no input bin", trch, {}, ""},
        {"input tray 1", inpt, with({{"InputBin", "Tray1"}}), AttrLine("INPT", "INTRAY1")},
        {"input tray 4 large capacity", inpt, with({{"InputBin", "Tray4HC"}}), AttrLine("INPT", "INTRAY4")},
        {"input tray 6 A3", inpt, with({{"InputBin", "Tray6A3HCF31"}}), AttrLine("INPT", "INTRAY6")},
        {"input tray 7", inpt, with({{"InputBin", "Tray7"}}), AttrLine("INPT", "INTRAY7")},
        {"input tray 5 has no word", inpt, with({{"InputBin", "Tray5"}}), ""},
        {"input tray 8 has no word", inpt, with({{"InputBin", "Tray8"}}), ""},
        {"automatic: no input tray", inpt, with({{"InputBin", "Auto"}}), ""},
        {"bypass: no input tray", inpt, with({{"InputBin", "BypassTray"}}), ""},
        {"paper type none", inpt, with({{"InputBin", "Tray1"}, {"PaperType", "None"}}), ""},
        {"paper type unreadable: still written", inpt, with({{"InputBin", "Tray2"}}),
         AttrLine("INPT", "INTRAY2")},
        {"paper type plain", inpt, with({{"InputBin", "Tray3"}, {"PaperType", "Plain"}}),
         AttrLine("INPT", "INTRAY3")},
        {"a copier", inpt, {{"pfsst_DeviceType", "MFP"}, {"InputBin", "Tray1"}}, ""},
        {"device type unreadable", inpt, {{"InputBin", "Tray1"}}, ""},
        {"no separators", sprt, {{"Separators", "NoSeparators"}}, AttrLine("SPRT", "NONE")},
        {"separators from tray 5", sprt, {{"Separators", "Tray5"}}, AttrLine("SPRT", "INTRAY5")},
        {"separators from tray 8", sprt, {{"Separators", "Tray8"}}, AttrLine("SPRT", "INTRAY8")},
        {"separators from tray 6 large capacity",
         sprt,
         {{"Separators", "Tray6A3HCF35"}},
         AttrLine("SPRT", "INTRAY6")},
        {"separators from no tray group", sprt, {{"Separators", "Bypass"}}, ""},
        {"form job", sprt, {{"Separators", "Tray1"}}, "", kPdlPcl, "Form"},
    });
    // The text after the number does not change the group, so Tray6A3 counts as tray 6.
    EXPECT_EQ(TrayGroupOf("Tray6A3"), 6);
    // Zero stands for no group, and the match is case-sensitive: "tray1" is not taken for Tray1.
    EXPECT_EQ(TrayGroupOf("tray1"), 0);
}

// The tab margin shift outranks the substitute tray. With "Shift" the item writes SMH without
// regard to the tray setting; otherwise the word follows from SubstituteTray.
TEST(CPjlCommandPaperTest, SubstituteTray)
{
    const auto item = RunItem<CPjlCommand_SPSE>();
    // The first row pairs the shift with Larger, an option that has no word of its own further
    // down, so SMH can only come from the shift. "NoShift" and a missing shift setting both lead
    // on to the substitute tray.
    plvtest::RunItemRows({
        {"shifted tab margins, whatever the tray",
         item,
         {{"TabMarginShift", "Shift"}, {"SubstituteTray", "Larger"}},
         AttrLine("SPSE", "SMH")},
        {"no shift: printer",
         item,
         {{"TabMarginShift", "NoShift"}, {"SubstituteTray", "Printer"}},
         AttrLine("SPSE", "AUTO")},
        {"no shift setting: display", item, {{"SubstituteTray", "Display"}}, AttrLine("SPSE", "OFF")},
        {"bypass", item, {{"SubstituteTray", "BypassTray"}}, AttrLine("SPSE", "SMH")},
        {"nearest", item, {{"SubstituteTray", "Nearest"}}, AttrLine("SPSE", "NEAR2")},
        {"equal or larger", item, {{"SubstituteTray", "EqualLarger"}}, AttrLine("SPSE", "BIG1")},
        {"larger has no word", item, {{"SubstituteTray", "Larger"}}, ""},
        {"equal or nearest has no word", item, {{"SubstituteTray", "EqualNearest"}}, ""},
        {"nothing readable", item, {}, ""},
    });
}

// The paper colour travels in PJL comments rather than in a SET line: a begin line, one line with
// the colour attribute, and an end line. The item writes either all three or none.
TEST(CPjlCommandPaperTest, PaperColourCommentLines)
{
    const auto item = RunItem<CPjlCommand_MEDIUMCOLOUR>();
    // Builds the whole block around one colour word. The word stands in quotes followed by a
    // semicolon, and each of the three lines, the last one included, closes with the line end.
    const auto lines = [](const std::string& word, const std::string& end = "\n") {
        return "@PJL COMMENT UQZbegin" + end + "@PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR \"" + word +
               "\";" + end + "@PJL COMMENT UQZend" + end;
    };
    // Most words equal the option, but two forms are translated: Custom03 loses its zero and
    // becomes Custom3, and Auto becomes Unspecified. Custom06 is past the known custom colours and
    // is treated like any unknown name, with no block at all.
    plvtest::RunItemRows({
        {"white", item, {{"PaperColor", "White"}}, lines("White")},
        {"goldenrod", item, {{"PaperColor", "Goldenrod"}}, lines("Goldenrod")},
        {"custom colour 3", item, {{"PaperColor", "Custom03"}}, lines("Custom3")},
        {"automatic", item, {{"PaperColor", "Auto"}}, lines("Unspecified")},
        {"KVL", item, {{"PaperColor", "Other"}}, lines("Other"), kPdlKvl},
        {"custom colour 6 does not exist", item, {{"PaperColor", "Custom06"}}, ""},
        {"a colour of no row", item, {{"PaperColor", "Purple"}}, ""},
        {"no colour", item, {}, ""},
        {"PostScript", item, {{"PaperColor", "White"}}, "", kPdlPostScript},
    });
}

// DUPLEX and BINDING are written as a pair, even for simplex, where the binding edge is LONGEDGE.
// When the duplex mode is unknown or unreadable, neither line appears.
TEST(CPjlCommandPaperTest, DuplexAndBinding)
{
    const auto item = RunItem<CPjlCommand_DUPLEX>();
    // Keeps the order fixed, DUPLEX before BINDING, so a row also fails when the item writes the
    // right lines the other way round.
    const auto both = [](const std::string& duplex, const std::string& binding) {
        return SetLine("DUPLEX", duplex) + SetLine("BINDING", binding);
    };
    // The rows show an order of precedence. Saving to a mailbox forces OFF with LONGEDGE, even
    // over a booklet; a booklet forces ON with SHORTEDGE, even over simplex; only then does the
    // Duplex setting count. Mixed sizes add ADJ to the edge just in that last case and only when
    // duplex is on, so a long edge becomes LONGEDGEADJ while simplex and booklet keep the plain
    // word.
    plvtest::RunItemRows({
        {"simplex", item, {{"Duplex", "None"}}, both("OFF", "LONGEDGE")},
        {"long edge", item, {{"Duplex", "DuplexLongEdge"}}, both("ON", "LONGEDGE")},
        {"short edge", item, {{"Duplex", "DuplexShortEdge"}}, both("ON", "SHORTEDGE")},
        {"short edge, mixed sizes",
         item,
         {{"Duplex", "DuplexShortEdge"}, {"EnableMixSizePrint", "True"}},
         both("ON", "SHORTEDGEADJ")},
        {"long edge, mixed sizes",
         item,
         {{"Duplex", "DuplexLongEdge"}, {"EnableMixSizePrint", "True"}},
         both("ON", "LONGEDGEADJ")},
        {"simplex never adjusts",
         item,
         {{"Duplex", "None"}, {"EnableMixSizePrint", "True"}},
         both("OFF", "LONGEDGE")},
        {"mixed sizes off",
         item,
         {{"Duplex", "DuplexLongEdge"}, {"EnableMixSizePrint", "False"}},
         both("ON", "LONGEDGE")},
        {"booklet over simplex",
         item,
         {{"PageLayout", "Booklet"}, {"Duplex", "None"}},
         both("ON", "SHORTEDGE")},
        {"booklet does not adjust",
         item,
         {{"PageLayout", "Booklet"}, {"EnableMixSizePrint", "True"}},
         both("ON", "SHORTEDGE")},
        {"standard layout",
         item,
         {{"PageLayout", "Standard"}, {"Duplex", "DuplexShortEdge"}},
         both("ON", "SHORTEDGE")},
        {"a duplex mode of no row", item, {{"Duplex", "Tumble"}}, ""},
        {"duplex unreadable", item, {}, ""},
        {"saved to a mailbox, whatever the settings",
         item,
         {{"PageLayout", "Booklet"}, {"Duplex", "DuplexShortEdge"}},
         both("OFF", "LONGEDGE"),
         kPdlPcl,
         "SaveToMailBox"},
        {"fax job", item, {{"Duplex", "None"}}, "", kPdlKvl, "Fax"},
        {"PostScript", item, {{"Duplex", "None"}}, "", kPdlPostScript},
    });
}

// Both items also write in fax jobs, where the duplex and slip-sheet items stay silent. The
// image-area item still leaves out form jobs.
TEST(CPjlCommandPaperTest, ImageAreaAndBlankPages)
{
    const auto iext = RunItem<CPjlCommand_IEXT>();
    const auto sbkp = RunItem<CPjlCommand_SBKP>();
    // The tab margin shift is a fallback for a missing Margins setting only. Margins of "Wide" is
    // readable but has no word, so nothing is written even though NoShift alone would give
    // STANDARD. Without Margins, NoShift means STANDARD and a shift such as Shift5mm means EXTEND.
    // The first row sets Shift beside Standard to prove that Margins wins.
    plvtest::RunItemRows({
        {"standard margins",
         iext,
         {{"Margins", "Standard"}, {"TabMarginShift", "Shift"}},
         AttrLine("IEXT", "STANDARD")},
        {"no margins", iext, {{"Margins", "None"}}, AttrLine("IEXT", "EXTEND")},
        {"other margins: no fallback", iext, {{"Margins", "Wide"}, {"TabMarginShift", "NoShift"}}, ""},
        {"no margins setting, no shift", iext, {{"TabMarginShift", "NoShift"}}, AttrLine("IEXT", "STANDARD")},
        {"no margins setting, a shift", iext, {{"TabMarginShift", "Shift5mm"}}, AttrLine("IEXT", "EXTEND")},
        {"neither", iext, {}, ""},
        {"fax jobs too", iext, {{"Margins", "None"}}, AttrLine("IEXT", "EXTEND"), kPdlPcl, "Fax"},
        {"not form jobs", iext, {{"Margins", "None"}}, "", kPdlPcl, "Form"},
        {"skip blank pages", sbkp, {{"SkipBlankPages", "On"}}, AttrLine("SBKP", "ON")},
        {"keep blank pages", sbkp, {{"SkipBlankPages", "Off"}}, AttrLine("SBKP", "OFF")},
        {"skip setting unreadable", sbkp, {}, ""},
        {"skip in a fax job", sbkp, {{"SkipBlankPages", "On"}}, AttrLine("SBKP", "ON"), kPdlKvl, "Fax"},
        {"PostScript", sbkp, {{"SkipBlankPages", "On"}}, "", kPdlPostScript},
    });
}

// The writers' rule holds for settings of a description too: an option that could end the line
// is not written, and nothing of another row takes its place.
TEST(CPjlCommandPaperTest, AnOptionThatCouldEndTheLineWritesNothing)
{
    // Both values begin like an option that is written, Plain and Tray1, and go on with a line end
    // or a quote. The empty text shows that a matching beginning is not enough to produce a line.
    plvtest::RunItemRows({
        {"paper type with a line end",
         RunItem<CPjlCommand_MSIP>(),
         {{"BypassPaperType", "Plain\n@PJL EOJ"}},
         ""},
        {"tray with a quote", RunItem<CPjlCommand_SPRT>(), {{"Separators", "Tray1\""}}, ""},
    });
}

} // namespace
} // namespace Zqpf

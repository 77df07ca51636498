/*
 * Checks the ZQJOBINFO block by running the item against in-memory option tables and comparing the
 * lines it writes. Lines() runs one job and strips the common prefix, With() lays changed options
 * over a base table, and Values() picks out what one key was given. The first two tests compare
 * whole blocks or check the effect of the job type; the later ones walk tables of rows, where an
 * empty expected list means that the line must be missing. Tests share only constant tables, so
 * their order does not matter.
 */
#include "framework/jobheader/CPjlCommand_JobInfoBlock.h"

#include "framework/jobheader/testhelpers/item_rows.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::ItemOptions;

// The block's lines for `options` without the prefix, the line end checked.
std::vector<std::string> Lines(const ItemOptions& options, INT kind = kPdlPostScript)
{
    // Model and job information are built anew for each call, so no option from an earlier row can
    // reach the next one.
    plvtest::CTableModel model;
    model.options = options;
    CJobInfo info;
    CPjlCommand_JOBINFOBLOCK item(&model, &info);
    const std::string text = kind == kPdlPostScript ? item.RunPostScript() : item.Run(kind);
    EXPECT_TRUE(plvtest::IsPjlText(text, "\r\n"));
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        // Cuts the text at each CR LF: for "AB\r\nCD\r\n" the first `end` is 2 and the next line
        // starts at 4. The line end is not part of the stored line.
        const size_t end = text.find("\r\n", pos);
        std::string line = text.substr(pos, end - pos);
        const std::string prefix = "@PJL COMMENT ZQJOBINFO ";
        EXPECT_TRUE(line.starts_with(prefix)) << line;
        // The prefix is 23 characters long, so "@PJL COMMENT ZQJOBINFO NUP=4" is kept as "NUP=4".
        lines.push_back(line.substr(prefix.size()));
        pos = end + 2;
    }
    return lines;
}

// `base` is taken by value, so the shared constant tables stay as they are. A change can add or
// replace an option but not remove one; a test that needs an unreadable setting has to erase its
// key afterwards.
ItemOptions With(ItemOptions base, const ItemOptions& changes)
{
    for (const auto& [key, value] : changes) base[key] = value;
    return base;
}

// The lines between BEGIN and END whose key is `key` (with its "="), in order.
std::vector<std::string> Values(const std::vector<std::string>& lines, const std::string& key)
{
    // The "=" in the comparison keeps STAPLE from also matching STAPLEEX, and NUP from matching
    // NUPEX. An empty result means the line was left out, while a line with an empty value would
    // give one empty string.
    std::vector<std::string> values;
    for (const std::string& line : lines)
        if (line.starts_with(key + "=")) values.push_back(line.substr(key.size() + 1));
    return values;
}

// The base job for the ordinary lines. It lacks the extension switch, and "Collate" is "Off", so
// its three copies appear as JOBCOPIES=1 and PAGECOPIES=3. Changing an option here shifts the
// expectations of the tests that build on it.
const ItemOptions kPrintJob = {
    {"OutputPSLevel", "3"},      {"JobType", "NormalPrint"},  {"Copies", "3"},
    {"Collate", "Off"},          {"DeviceCollate", "True"},   {"Duplex", "DuplexLongEdge"},
    {"OutputColor", "Auto"},     {"MultipleUp", "4Up"},       {"PageLayout", "Standard"},
    {"StapleInMenu", "Staple1"}, {"PunchHoleInMenu", "None"},
};

TEST(CPjlCommandJobInfoBlockTest, AFullPrintJob)
{
    // Comparing the whole vector fixes the order of the lines as well as their values.
    EXPECT_EQ(Lines(kPrintJob), (std::vector<std::string>{
                                    "VERSION=1.5.0",
                                    "BEGIN",
                                    "PDLTYPE=PDL[POSTSCRIPT]:VERSION[3]",
                                    "JOBTYPE=PRINT",
                                    "JOBCOPIES=1",
                                    "PAGECOPIES=3",
                                    "DUPLEXTYPE=DUPLEX",
                                    "COLORMODE=COLOR",
                                    "NUP=4",
                                    "BOOKLETTYPE=TYPE[NOBOOKLET]",
                                    "STAPLE=ON",
                                    "PUNCH=OFF",
                                    "END",
                                }));
    // The same readable options give no text at all for the other two PDL kinds, not even VERSION
    // or END.
    EXPECT_EQ(Lines(kPrintJob, kPdlPcl), std::vector<std::string>{});
    EXPECT_EQ(Lines(kPrintJob, kPdlKvl), std::vector<std::string>{});
    // With an empty table each setting line drops out by itself, and the three frame lines remain.
    EXPECT_EQ(Lines({}), (std::vector<std::string>{"VERSION=1.5.0", "BEGIN", "END"})) << "nothing readable";
}

TEST(CPjlCommandJobInfoBlockTest, FaxAndFormJobsLeaveOutThePrintLines)
{
    const ItemOptions extension = {{"pfsst_PJLJobInfoCommentExtention", "On"}};
    // Of the 13 lines of the base job, six go: JOBCOPIES, PAGECOPIES, DUPLEXTYPE, BOOKLETTYPE,
    // STAPLE and PUNCH. Colour mode and N-up stay, which leaves seven.
    EXPECT_EQ(Lines(With(kPrintJob, {{"JobType", "Fax"}})),
              (std::vector<std::string>{"VERSION=1.5.0", "BEGIN", "PDLTYPE=PDL[POSTSCRIPT]:VERSION[3]",
                                        "JOBTYPE=DIRECTFAX", "COLORMODE=COLOR", "NUP=4", "END"}));
    // The staple keyword carries two positions, TL after "P_" and TR after "L_". The expected
    // TOPLEFT shows that the first one counts here, although the table has no "Orientation".
    const std::vector<std::string> form =
        Lines(With(With(kPrintJob, extension), {{"JobType", "Form"}, {"1Staple", "P_TL_L_TR"}}));
    EXPECT_EQ(Values(form, "JOBTYPE"), std::vector<std::string>{"FORMREGISTRATION"});
    EXPECT_TRUE(Values(form, "STAPLE").empty());
    EXPECT_EQ(Values(form, "STAPLEEX"), std::vector<std::string>{"TOPLEFT"})
        << "extensions do not ask the job type";
    EXPECT_EQ(Values(form, "MIXEDSIZETYPE"), std::vector<std::string>{"NONE"});
    // An unreadable job type loses its own line but must still be treated as a print job; the
    // PUNCH line, which fax and form jobs lack, proves it.
    ItemOptions unreadable = kPrintJob;
    unreadable.erase("JobType");
    const std::vector<std::string> lines = Lines(unreadable);
    EXPECT_TRUE(Values(lines, "JOBTYPE").empty());
    EXPECT_EQ(Values(lines, "PUNCH"), std::vector<std::string>{"OFF"}) << "a print job";
    // A held job kind is reported with the same word as a normal print.
    EXPECT_EQ(Values(Lines(With(kPrintJob, {{"JobType", "SecurePrint"}})), "JOBTYPE"),
              std::vector<std::string>{"PRINT"});
}

// Each row changes the base job and looks at one key. Copies move between two lines: with three
// copies, "Collate" "On" and device collation give JOBCOPIES=3 and PAGECOPIES=1, while collation
// by the driver gives JOBCOPIES=1. Also easy to miss: "32Up" is reported as NUP=1, and a booklet
// threshold is taken from "Sheets_15" but not from "Sheets15".
TEST(CPjlCommandJobInfoBlockTest, LinesBySetting)
{
    struct Row
    {
        const char* name;
        // Laid over kPrintJob, so a row names just what differs from the base job.
        ItemOptions changes;
        const char* key;
        // Empty when the line must be left out. The overlong level is such a case: prefix 23, key
        // and fixed text 32, keyword 1000 and the closing bracket make 1056 characters, more than
        // the 1023 allowed. The level with a CR LF inside is another.
        std::vector<std::string> values;
        // Has a default, so rows that remove nothing can leave it out.
        std::vector<const char*> removed = {}; // options taken out
    } rows[] = {
        {"collated on the device", {{"Collate", "On"}, {"DeviceCollate", "True"}}, "JOBCOPIES", {"3"}},
        {"collated on the device: one page copy",
         {{"Collate", "On"}, {"DeviceCollate", "True"}},
         "PAGECOPIES",
         {"1"}},
        {"collated by the driver", {{"Collate", "On"}, {"DeviceCollate", "False"}}, "JOBCOPIES", {"1"}},
        {"no device collate: no copies", {}, "JOBCOPIES", {}, {"DeviceCollate"}},
        {"booklet layout tumbles", {{"BookletLayout", "On"}, {"Duplex", "None"}}, "DUPLEXTYPE", {"TUMBLE"}},
        {"simplex", {{"Duplex", "None"}}, "DUPLEXTYPE", {"SIMPLEX"}},
        {"short edge", {{"Duplex", "DuplexShortEdge"}}, "DUPLEXTYPE", {"TUMBLE"}},
        {"duplex unreadable", {}, "DUPLEXTYPE", {}, {"Duplex"}},
        {"grey", {{"OutputColor", "Gray"}}, "COLORMODE", {"GRAYSCALE"}},
        {"dual colour", {{"OutputColor", "DualColorYellow"}}, "COLORMODE", {"BICOLOR"}},
        {"another colour", {{"OutputColor", "Color"}}, "COLORMODE", {"UNICOLOR"}},
        {"32 up", {{"MultipleUp", "32Up"}}, "NUP", {"1"}},
        {"16 up", {{"MultipleUp", "16Up"}}, "NUP", {"16"}},
        {"no PostScript level", {}, "PDLTYPE", {}, {"OutputPSLevel"}},
        {"automatic subsets with a threshold",
         {{"PageLayout", "Booklet"}, {"Divide", "AutoSubsets"}, {"MaxBookletNumber", "Sheets_15"}},
         "BOOKLETTYPE",
         {"TYPE[AUTODIVIDE]:THRESHOLD[15]"}},
        {"automatic subsets, no underscore",
         {{"PageLayout", "Booklet"}, {"Divide", "AutoSubsets"}, {"MaxBookletNumber", "Sheets15"}},
         "BOOKLETTYPE",
         {"TYPE[AUTODIVIDE]"}},
        {"custom subsets",
         {{"PageLayout", "Booklet"}, {"Divide", "CustomSubsets"}, {"SheetsPerSubsets", "8"}},
         "BOOKLETTYPE",
         {"TYPE[MANUALDIVIDE]:THRESHOLD[8]"}},
        {"no subsets",
         {{"PageLayout", "Booklet"}, {"Divide", "NoSubsets"}},
         "BOOKLETTYPE",
         {"TYPE[NONEDIVIDE]"}},
        {"booklet, division unreadable", {{"PageLayout", "Booklet"}}, "BOOKLETTYPE", {}},
        {"staple off", {{"StapleInMenu", "Off"}}, "STAPLE", {"OFF"}},
        {"punch", {{"PunchHoleInMenu", "2Hole"}}, "PUNCH", {"ON"}},
        {"a keyword that would end the line", {{"OutputPSLevel", "3\r\n@PJL EOJ"}}, "PDLTYPE", {}},
        {"a keyword longer than a line", {{"OutputPSLevel", std::string(1000, '3')}}, "PDLTYPE", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ItemOptions options = With(kPrintJob, row.changes);
        // Erased after the changes are applied, so a removal wins over both the base job and the
        // row's own changes.
        for (const char* removed : row.removed) options.erase(removed);
        const std::vector<std::string> lines = Lines(options);
        EXPECT_EQ(Values(lines, row.key), row.values);
        // Checked for each row, because a dropped line must not take the closing END with it.
        EXPECT_EQ(lines.back(), "END");
    }
}

TEST(CPjlCommandJobInfoBlockTest, ExtensionLinesOnlyWhenSwitchedOn)
{
    // One staple is set, so STAPLEEX comes from "1Staple"; the punch location comes from "2Staple"
    // all the same, where "P_L_L_T" gives LEFT. The base job's 4-up keeps the sheet portrait.
    const ItemOptions job = With(kPrintJob, {{"Orientation", "Portrait"},
                                             {"ImageOrder", "Regular_Vert"},
                                             {"1Staple", "P_TL_L_TL"},
                                             {"FoldingType", "Off"},
                                             {"PunchHoleInMenu", "2Hole"},
                                             {"2Staple", "P_L_L_T"},
                                             {"MarginShiftPosition", "Portrait_Left"}});
    const std::vector<std::string> extended = Lines(With(job, {{"pfsst_PJLJobInfoCommentExtention", "On"}}));
    // The extension lines follow the ordinary ones, so the last eight lines are the seven
    // extension lines and END.
    const std::vector<std::string> tail(extended.end() - 8, extended.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"NUPEX=DOWNTHENRIGHT", "STAPLEEX=TOPLEFT", "SADDLESTAPLE=OFF",
                                              "PUNCHEX=HOLES[TWO]:LOCATION[LEFT]", "ORIENTATION=PORTRAIT",
                                              "MIXEDSIZETYPE=NONE", "BINDMARGIN=LEFT", "END"}));
    // 13 is VERSION, BEGIN, ten setting lines and END. A missing switch and one set to "Off" must
    // both give this plain block.
    EXPECT_EQ(Lines(job).size(), 13u) << "extension missing";
    EXPECT_EQ(Lines(With(job, {{"pfsst_PJLJobInfoCommentExtention", "Off"}})).size(), 13u);
}

TEST(CPjlCommandJobInfoBlockTest, ExtensionValues)
{
    // These rows start from the switch alone, not from kPrintJob. Each row must therefore list the
    // settings its line depends on, and one it omits counts as unreadable.
    const ItemOptions on = {{"pfsst_PJLJobInfoCommentExtention", "On"}};
    struct Row
    {
        const char* name;
        // For ORIENTATION, N-up is applied first: 2-up and 6-up turn the sheet, 4-up keeps it. A
        // booklet then goes by the turned sheet and the bound edge: a landscape sheet gives
        // PORTRAIT when bound right and ROTATEDPORTRAIT when bound left. "ImageRotation" adds
        // ROTATED only if it is "All" or names the job's own orientation.
        ItemOptions options;
        const char* key;
        // For BINDMARGIN, an unknown shift gives no line in a plain layout but OFF in a poster,
        // and a booklet turns a known shift into OFF. If the shift itself cannot be read, even a
        // booklet gets no line.
        std::vector<std::string> values;
    } rows[] = {
        {"poster: no N-up order", {{"PageLayout", "Poster"}, {"MultipleUp", "2Up"}}, "NUPEX", {}},
        {"2-up without an order feature", {{"MultipleUp", "2Up"}}, "NUPEX", {"RIGHTTODOWN"}},
        {"2-up converse", {{"MultipleUp", "2Up"}, {"ImageOrder", "Converse_Horz"}}, "NUPEX", {"LEFTTOUP"}},
        {"2-up vertical has no word", {{"MultipleUp", "2Up"}, {"ImageOrder", "Regular_Vert"}}, "NUPEX", {}},
        {"many up without an order", {{"MultipleUp", "8Up"}}, "NUPEX", {"RIGHTTHENDOWN"}},
        {"many up converse vertical",
         {{"MultipleUp", "32Up"}, {"ImageOrder", "Converse_Vert"}},
         "NUPEX",
         {"DOWNTHENLEFT"}},
        {"many up converse horizontal",
         {{"MultipleUp", "9Up"}, {"ImageOrder", "Converse_Horz"}},
         "NUPEX",
         {"LEFTTHENDOWN"}},
        {"one up", {{"MultipleUp", "None"}}, "NUPEX", {}},
        {"no staple: no position", {{"StapleInMenu", "Off"}}, "STAPLEEX", {}},
        {"two staples", {{"StapleInMenu", "Staple2"}, {"2Staple", "P_B_L_L"}}, "STAPLEEX", {"BOTTOMDUAL"}},
        {"saddle", {{"FoldingType", "BiFoldAndStapleMultiple"}}, "SADDLESTAPLE", {"ON"}},
        {"no fold setting", {}, "SADDLESTAPLE", {}},
        {"no punching", {{"PunchHoleInMenu", "None"}}, "PUNCHEX", {}},
        {"coil punch at the top",
         {{"PunchHoleInMenu", "CoilPunch"}, {"2Staple", "P_T_L_R"}},
         "PUNCHEX",
         {"HOLES[COIL]:LOCATION[TOP]"}},
        {"holes without a position", {{"PunchHoleInMenu", "4Hole"}}, "PUNCHEX", {}},
        {"portrait 2-up turns",
         {{"Orientation", "Portrait"}, {"MultipleUp", "2Up"}},
         "ORIENTATION",
         {"LANDSCAPE"}},
        {"portrait 2-up, all images rotated",
         {{"Orientation", "Portrait"}, {"MultipleUp", "2Up"}, {"ImageRotation", "All"}},
         "ORIENTATION",
         {"ROTATEDLANDSCAPE"}},
        {"landscape 4-up keeps",
         {{"Orientation", "Landscape"}, {"MultipleUp", "4Up"}},
         "ORIENTATION",
         {"LANDSCAPE"}},
        {"landscape 6-up turns",
         {{"Orientation", "Landscape"}, {"MultipleUp", "6Up"}},
         "ORIENTATION",
         {"PORTRAIT"}},
        {"plain portrait, portrait rotated",
         {{"Orientation", "Portrait"}, {"MultipleUp", "None"}, {"ImageRotation", "Portrait"}},
         "ORIENTATION",
         {"ROTATEDPORTRAIT"}},
        {"plain portrait, landscape rotation does not apply",
         {{"Orientation", "Portrait"}, {"MultipleUp", "None"}, {"ImageRotation", "Landscape"}},
         "ORIENTATION",
         {"PORTRAIT"}},
        {"booklet, landscape, bound right",
         {{"BookletLayout", "On"},
          {"MultipleUp", "None"},
          {"Orientation", "Landscape"},
          {"BindEdge", "RightBottom"}},
         "ORIENTATION",
         {"PORTRAIT"}},
        {"booklet, portrait, bound left",
         {{"BookletLayout", "On"},
          {"MultipleUp", "None"},
          {"Orientation", "Portrait"},
          {"BindEdge", "LeftTop"}},
         "ORIENTATION",
         {"LANDSCAPE"}},
        {"booklet 2-up portrait (a landscape sheet), bound left",
         {{"BookletLayout", "On"},
          {"MultipleUp", "2Up"},
          {"Orientation", "Portrait"},
          {"BindEdge", "LeftTop"}},
         "ORIENTATION",
         {"ROTATEDPORTRAIT"}},
        {"booklet, an edge of no row",
         {{"BookletLayout", "On"}, {"MultipleUp", "None"}, {"Orientation", "Portrait"}, {"BindEdge", "Top"}},
         "ORIENTATION",
         {}},
        {"orientation unreadable, no booklet", {{"MultipleUp", "None"}}, "ORIENTATION", {}},
        {"N-up unreadable", {{"Orientation", "Portrait"}}, "ORIENTATION", {}},
        {"mixed sizes missing", {}, "MIXEDSIZETYPE", {"NONE"}},
        {"mixed sizes", {{"EnableMixSizePrint", "True"}}, "MIXEDSIZETYPE", {"TYPE1"}},
        {"mixed sizes fitted",
         {{"EnableMixSizePrint", "True"},
          {"pfsst_MixSizeSettingPattern", "Second"},
          {"FitToOrientation", "On"}},
         "MIXEDSIZETYPE",
         {"TYPE2"}},
        {"margin shift top", {{"MarginShiftPosition", "Portrait_Top"}}, "BINDMARGIN", {"TOP"}},
        {"margin shift landscape bottom",
         {{"MarginShiftPosition", "Landscape_Bottom"}},
         "BINDMARGIN",
         {"RIGHT"}},
        {"no margin shift", {{"MarginShiftPosition", "NoShift"}}, "BINDMARGIN", {"OFF"}},
        {"an unknown shift", {{"MarginShiftPosition", "Portrait_Centre"}}, "BINDMARGIN", {}},
        {"an unknown shift in a poster",
         {{"MarginShiftPosition", "Portrait_Centre"}, {"PageLayout", "Poster"}},
         "BINDMARGIN",
         {"OFF"}},
        {"a booklet has no margin",
         {{"MarginShiftPosition", "Portrait_Left"}, {"PageLayout", "Booklet"}},
         "BINDMARGIN",
         {"OFF"}},
        {"margin shift unreadable, booklet", {{"PageLayout", "Booklet"}}, "BINDMARGIN", {}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The row's options are laid over the switch, and only the row's key is compared, so other
        // extension lines may come or go without failing it.
        EXPECT_EQ(Values(Lines(With(on, row.options)), row.key), row.values);
    }
}

} // namespace
} // namespace Zqpf

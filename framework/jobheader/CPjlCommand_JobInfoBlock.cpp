/*
 * Describes a PostScript job to the device as PJL comment lines, mostly KEY=VALUE, appended to the
 * caller's string. Append fixes the order: the version line, BEGIN, the basic lines, the optional
 * extended lines, then END. The job type is worked out early because its result decides whether
 * the copy, duplex, booklet, staple and punch state lines follow. The steps read settings and
 * translate option names through the constant tables below; a step that cannot read a setting it
 * depends on generally leaves its line out, so a missing line means "not known" rather than a
 * default.
 */
#include "framework/jobheader/CPjlCommand_JobInfoBlock.h"

#include "framework/jobheader/CPjlFinishingCodes.h"
#include "framework/jobheader/option_tables.h"
#include "framework/model/paper/margin_shift.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

constexpr std::string_view kPrefix = "@PJL COMMENT ZQJOBINFO ";
// The longest line the device reads, without its line end.
constexpr size_t kMaxLineChars = 1023;
constexpr std::string_view kUnknown = "UNKNOWN";

// Job types listed here are the ones that do not count as printing. AppendJobType treats a match
// as "not print", so a new row also removes the copy, duplex, booklet, staple and punch state
// lines for that type.
constexpr OptionWord kJobTypes[] = {{"Fax", "DIRECTFAX"}, {"Form", "FORMREGISTRATION"}};
constexpr OptionWord kColourModes[] = {
    {"Auto", "COLOR"},
    {"Gray", "GRAYSCALE"},
    {"DualColorRed", "BICOLOR"},
    {"DualColorGreen", "BICOLOR"},
    {"DualColorBlue", "BICOLOR"},
    {"DualColorCyan", "BICOLOR"},
    {"DualColorMagenta", "BICOLOR"},
    {"DualColorYellow", "BICOLOR"},
};
constexpr OptionWord kNup[] = {{"2Up", "2"}, {"4Up", "4"}, {"6Up", "6"}, {"9Up", "9"}, {"16Up", "16"}};

// N-up image orders.
constexpr std::string_view kManyUp[] = {"4Up", "6Up", "8Up", "9Up", "16Up", "32Up"};
constexpr OptionWord kTwoUpOrders[] = {{"Converse_Horz", "LEFTTOUP"}, {"Regular_Horz", "RIGHTTODOWN"}};
constexpr OptionWord kManyUpOrders[] = {
    {"Regular_Horz", "RIGHTTHENDOWN"},
    {"Regular_Vert", "DOWNTHENRIGHT"},
    {"Converse_Horz", "LEFTTHENDOWN"},
    {"Converse_Vert", "DOWNTHENLEFT"},
};

constexpr OptionWord kPlainOrientations[] = {{"Portrait", "PORTRAIT"}, {"Landscape", "LANDSCAPE"}};
// The N-up counts whose sheet keeps the page's orientation.
constexpr std::string_view kSquareNup[] = {"None", "4Up", "9Up", "16Up"};

// A booklet's orientation by its binding edge and its sheet.
struct BookletRow
{
    std::string_view bindEdge;
    std::string_view portraitSheet;
    std::string_view landscapeSheet;
};
// Example: a "LeftTop" binding gives LANDSCAPE on a portrait sheet and ROTATEDPORTRAIT on a
// landscape one. The sheet is the one left after N-up has been applied, not the page as set by the
// user.
constexpr BookletRow kBookletOrientations[] = {
    {"LeftTop", "LANDSCAPE", "ROTATEDPORTRAIT"},
    {"RightBottom", "ROTATEDLANDSCAPE", "PORTRAIT"},
};
// Maps each word to its partner and back, so applying it twice restores the original word.
constexpr OptionWord kRotatedOrientations[] = {
    {"PORTRAIT", "ROTATEDPORTRAIT"},
    {"ROTATEDPORTRAIT", "PORTRAIT"},
    {"LANDSCAPE", "ROTATEDLANDSCAPE"},
    {"ROTATEDLANDSCAPE", "LANDSCAPE"},
};
// "Orientation" -> the "ImageRotation" options that turn the image.
struct RotationRow
{
    std::string_view orientation;
    std::string_view rotation;
};
// "All" turns the image for either orientation, while a named rotation works only when it equals
// the job's own orientation.
constexpr RotationRow kImageRotations[] = {
    {"Portrait", "Portrait"}, {"Portrait", "All"}, {"Landscape", "Landscape"}, {"Landscape", "All"}};

// The sheet's edges (margin_shift.h) as BINDMARGIN names them.
constexpr std::string_view kBindMargins[] = {"OFF", "LEFT", "RIGHT", "BOTTOM", "TOP"};
constexpr std::string_view kNoMarginLayouts[] = {"Poster", "Booklet"};

} // namespace

// Writes one KEY=VALUE line, or nothing and returns false if the value is not PJL-safe or the line
// would be too long. The callers here ignore the result, so a refused line is dropped and the rest
// of the block goes on.
bool CPjlCommand_JOBINFOBLOCK::AppendJobInfoLine(std::string& text, std::string_view key,
                                                 std::string_view value)
{
    // The 1 is for the equals sign. The prefix takes 23 characters, so the key STAPLE leaves 1023
    // - 23 - 6 - 1 = 993 for the value; a longer one is refused, not cut.
    if (!IsPjlSafeValue(value) || kPrefix.size() + key.size() + 1 + value.size() > kMaxLineChars)
        return false;
    WriteLine(text, std::string(kPrefix).append(key).append("=").append(value));
    return true;
}

void CPjlCommand_JOBINFOBLOCK::Append(std::string& text)
{
    // For any other page description language the text is left untouched, without even the BEGIN
    // and END lines.
    if (m_pdlKind != kPdlPostScript) return;
    AppendJobInfoLine(text, "VERSION", "1.5.0");
    WriteLine(text, std::string(kPrefix) + "BEGIN");
    AppendPdlType(text);
    const bool print = AppendJobType(text);
    if (print) {
        AppendCopies(text);
        AppendDuplexType(text);
    }
    AppendColorMode(text);
    AppendNup(text);
    if (print) {
        AppendBookletType(text);
        AppendStaple(text);
        AppendPunchState(text);
    }
    // These lines depend on this option alone, not on the job type.
    if (IsOptionValue("pfsst_PJLJobInfoCommentExtention", "On")) {
        AppendNupOrder(text);
        AppendStaplePosition(text);
        AppendSaddleStaple(text);
        AppendPunch(text);
        AppendOrientation(text);
        AppendMixedSizeType(text);
        AppendBindMargin(text);
    }
    WriteLine(text, std::string(kPrefix) + "END");
}

void CPjlCommand_JOBINFOBLOCK::AppendPdlType(std::string& text)
{
    std::string level;
    if (ReadSetting("OutputPSLevel", level))
        AppendJobInfoLine(text, "PDLTYPE", "PDL[POSTSCRIPT]:VERSION[" + level + "]");
}

// Returns whether the job counts as printing. An unreadable JobType writes no line but still
// returns true, so the print-only lines are kept.
bool CPjlCommand_JOBINFOBLOCK::AppendJobType(std::string& text)
{
    std::string type;
    if (!ReadSetting("JobType", type)) return true;
    std::string_view word = "PRINT";
    // The word set beforehand is the fallback when no row matches: an unlisted type is reported as
    // PRINT. The duplex, colour and N-up steps use the same pattern.
    const bool print = !FindOptionWord(kJobTypes, type, word);
    AppendJobInfoLine(text, "JOBTYPE", word);
    return print;
}

// Puts the copy count in one of two fields. With Copies at 3, Collate "Off" gives JOBCOPIES=1 and
// PAGECOPIES=3; otherwise DeviceCollate "True" gives 3 and 1. If neither holds, both stay 1. All
// three settings must be readable, or neither line is written.
void CPjlCommand_JOBINFOBLOCK::AppendCopies(std::string& text)
{
    std::string copies, collate, deviceCollate;
    if (!ReadSetting("Copies", copies) || !ReadSetting("Collate", collate) ||
        !ReadSetting("DeviceCollate", deviceCollate))
        return;
    std::string job = "1", page = "1";
    if (collate == "Off") {
        page = copies;
    } else if (deviceCollate == "True") {
        job = copies;
    }
    AppendJobInfoLine(text, "JOBCOPIES", job);
    AppendJobInfoLine(text, "PAGECOPIES", page);
}

void CPjlCommand_JOBINFOBLOCK::AppendDuplexType(std::string& text)
{
    // Tested before Duplex is read, so a booklet is reported as TUMBLE whatever the duplex setting
    // says.
    if (IsOptionValue("BookletLayout", "On")) {
        AppendJobInfoLine(text, "DUPLEXTYPE", "TUMBLE");
        return;
    }
    std::string duplex;
    if (!ReadSetting("Duplex", duplex)) return;
    const OptionWord kDuplex[] = {{"None", "SIMPLEX"}, {"DuplexLongEdge", "DUPLEX"}};
    std::string_view word = "TUMBLE";
    FindOptionWord(kDuplex, duplex, word);
    AppendJobInfoLine(text, "DUPLEXTYPE", word);
}

void CPjlCommand_JOBINFOBLOCK::AppendColorMode(std::string& text)
{
    std::string colour;
    if (!ReadSetting("OutputColor", colour)) return;
    std::string_view word = "UNICOLOR";
    FindOptionWord(kColourModes, colour, word);
    AppendJobInfoLine(text, "COLORMODE", word);
}

void CPjlCommand_JOBINFOBLOCK::AppendNup(std::string& text)
{
    std::string nup;
    if (!ReadSetting("MultipleUp", nup)) return;
    std::string_view word = "1";
    FindOptionWord(kNup, nup, word);
    AppendJobInfoLine(text, "NUP", word);
}

void CPjlCommand_JOBINFOBLOCK::AppendBookletType(std::string& text)
{
    std::string layout;
    if (!ReadSetting("PageLayout", layout)) return;
    if (layout != "Booklet") {
        AppendJobInfoLine(text, "BOOKLETTYPE", "TYPE[NOBOOKLET]");
        return;
    }
    std::string divide;
    if (!ReadSetting("Divide", divide)) return;
    std::string value;
    if (divide == "AutoSubsets") {
        value = "TYPE[AUTODIVIDE]";
        std::string maximum;
        if (ReadSetting("MaxBookletNumber", maximum)) {
            // The threshold is the text after the last underscore, so a value ending in "_15"
            // gives THRESHOLD[15]. Without an underscore the type is written with no threshold.
            const size_t underscore = maximum.rfind('_');
            if (underscore != std::string::npos)
                value += ":THRESHOLD[" + maximum.substr(underscore + 1) + "]";
        }
    } else if (divide == "CustomSubsets") {
        value = "TYPE[MANUALDIVIDE]";
        std::string sheets;
        if (ReadSetting("SheetsPerSubsets", sheets)) value += ":THRESHOLD[" + sheets + "]";
    } else {
        value = "TYPE[NONEDIVIDE]";
    }
    AppendJobInfoLine(text, "BOOKLETTYPE", value);
}

void CPjlCommand_JOBINFOBLOCK::AppendStaple(std::string& text)
{
    std::string staple;
    if (ReadSetting("StapleInMenu", staple))
        AppendJobInfoLine(text, "STAPLE", staple == "Off" ? "OFF" : "ON");
}

void CPjlCommand_JOBINFOBLOCK::AppendPunchState(std::string& text)
{
    std::string punch;
    if (ReadSetting("PunchHoleInMenu", punch))
        AppendJobInfoLine(text, "PUNCH", punch == "None" ? "OFF" : "ON");
}

// Separates an absent ImageOrder, which gets a default order, from one that has no row for this
// N-up count, which writes no line. For example, "Regular_Vert" is valid for 4Up (DOWNTHENRIGHT)
// but has no 2Up row.
void CPjlCommand_JOBINFOBLOCK::AppendNupOrder(std::string& text)
{
    if (IsOptionValue("PageLayout", "Poster")) return;
    std::string nup;
    if (!ReadSetting("MultipleUp", nup)) return;
    std::string order;
    std::string_view value;
    bool found = false;
    if (ReadSetting("ImageOrder", order)) {
        if (nup == "2Up") {
            found = FindOptionWord(kTwoUpOrders, order, value);
        } else if (IsOneOf(kManyUp, nup)) {
            found = FindOptionWord(kManyUpOrders, order, value);
        }
    } else if (nup == "2Up") {
        value = "RIGHTTODOWN";
        found = true;
    } else if (IsOneOf(kManyUp, nup)) {
        value = "RIGHTTHENDOWN";
        found = true;
    }
    if (found) AppendJobInfoLine(text, "NUPEX", value);
}

void CPjlCommand_JOBINFOBLOCK::AppendStaplePosition(std::string& text)
{
    std::string position;
    // NONE counts as nothing to report, so no line is written for it.
    if (CPjlFinishingCodes(m_model).GetStaplePosition(position) && position != "NONE")
        AppendJobInfoLine(text, "STAPLEEX", position);
}

void CPjlCommand_JOBINFOBLOCK::AppendSaddleStaple(std::string& text)
{
    std::string folding;
    if (ReadSetting("FoldingType", folding))
        AppendJobInfoLine(text, "SADDLESTAPLE", folding == "BiFoldAndStapleMultiple" ? "ON" : "OFF");
}

void CPjlCommand_JOBINFOBLOCK::AppendPunch(std::string& text)
{
    const CPjlFinishingCodes codes(m_model);
    std::string holes, position;
    if (!codes.GetPunchHoles(holes) || !codes.GetPunchPosition(position) || position == "NONE") return;
    WriteLine(text, std::string(kPrefix) + "PUNCHEX=HOLES[" + holes + "]:LOCATION[" + position + "]");
}

// Picks a base orientation by layout, with booklet taking priority over N-up, then swaps it for
// its rotated partner if the image is turned. The helpers change the value only on success, so
// UNKNOWN surviving to the end means no line.
void CPjlCommand_JOBINFOBLOCK::AppendOrientation(std::string& text)
{
    std::string value(kUnknown);
    if (IsOptionValue("BookletLayout", "On")) {
        GetBookletOrientation(value);
    } else if (IsOptionValue("MultipleUp", "None")) {
        GetPlainOrientation(value);
    } else {
        GetNupOrientationWord(value);
    }
    std::string_view rotated;
    // UNKNOWN has no row in the table, so an undecided orientation stays undecided here.
    if (IsImageRotated() && FindOptionWord(kRotatedOrientations, value, rotated)) value = rotated;
    if (value != kUnknown) AppendJobInfoLine(text, "ORIENTATION", value);
}

void CPjlCommand_JOBINFOBLOCK::GetPlainOrientation(std::string& value) const
{
    std::string orientation;
    std::string_view word;
    if (ReadSetting("Orientation", orientation) && FindOptionWord(kPlainOrientations, orientation, word))
        value = word;
}

// Returns 0 if the N-up setting cannot be read, 1 if the sheet keeps the page's orientation and 2
// if it is turned.
int CPjlCommand_JOBINFOBLOCK::GetNupRotationKind() const
{
    std::string nup;
    if (!ReadSetting("MultipleUp", nup)) return 0;
    return IsOneOf(kSquareNup, nup) ? 1 : 2;
}

HRESULT CPjlCommand_JOBINFOBLOCK::GetNupSheetOrientation(std::string& option) const
{
    std::string orientation;
    const int kind = GetNupRotationKind();
    if (!ReadSetting("Orientation", orientation) || kind == 0) return E_FAIL;
    // A portrait page printed 2Up has kind 2 and so lands on a landscape sheet; printed 4Up it has
    // kind 1 and stays portrait.
    const bool portrait =
        (orientation == "Portrait" && kind == 1) || (orientation == "Landscape" && kind == 2);
    option = portrait ? "Portrait" : "Landscape";
    return S_OK;
}

void CPjlCommand_JOBINFOBLOCK::GetNupOrientationWord(std::string& value) const
{
    std::string sheet;
    std::string_view word;
    if (GetNupSheetOrientation(sheet) == S_OK && FindOptionWord(kPlainOrientations, sheet, word))
        value = word;
}

// Finds the sheet orientation first, from the page itself or through N-up, then looks up the
// binding edge. A portrait page at 2Up gives a landscape sheet, which with "LeftTop" becomes
// ROTATEDPORTRAIT. An unlisted edge leaves the value as it was.
void CPjlCommand_JOBINFOBLOCK::GetBookletOrientation(std::string& value) const
{
    std::string sheet;
    if (IsOptionValue("MultipleUp", "None")) {
        if (!ReadSetting("Orientation", sheet)) return;
    } else if (GetNupSheetOrientation(sheet) != S_OK) {
        return;
    }
    std::string edge;
    if (!ReadSetting("BindEdge", edge)) return;
    for (const BookletRow& row : kBookletOrientations) {
        if (row.bindEdge != edge) continue;
        if (sheet == "Portrait") value = row.portraitSheet;
        if (sheet == "Landscape") value = row.landscapeSheet;
        return;
    }
}

bool CPjlCommand_JOBINFOBLOCK::IsImageRotated() const
{
    std::string orientation, rotation;
    if (!ReadSetting("Orientation", orientation) || !ReadSetting("ImageRotation", rotation)) return false;
    for (const RotationRow& row : kImageRotations)
        if (row.orientation == orientation && row.rotation == rotation) return true;
    return false;
}

// Writes a line in every case, NONE when mixed sizes are off. TYPE2 needs both the "Second"
// pattern and FitToOrientation; either one alone gives TYPE1.
void CPjlCommand_JOBINFOBLOCK::AppendMixedSizeType(std::string& text)
{
    std::string_view type = "NONE";
    if (IsOptionValue("EnableMixSizePrint", "True"))
        type =
            IsOptionValue("pfsst_MixSizeSettingPattern", "Second") && IsOptionValue("FitToOrientation", "On")
                ? "TYPE2"
                : "TYPE1";
    AppendJobInfoLine(text, "MIXEDSIZETYPE", type);
}

void CPjlCommand_JOBINFOBLOCK::AppendBindMargin(std::string& text)
{
    std::string position;
    if (!ReadSetting("MarginShiftPosition", position)) return;
    const int edge = MarginShiftSheetEdge(position);
    // Edge 0 alone is ambiguous, so it becomes OFF only when the position really is "NoShift"; any
    // other position with edge 0 stays UNKNOWN.
    std::string_view value = edge != 0 || position == "NoShift" ? kBindMargins[edge] : kUnknown;
    std::string layout;
    // Comes after the edge lookup so that a poster or booklet reports OFF even when the position
    // was UNKNOWN.
    if (ReadSetting("PageLayout", layout) && IsOneOf(kNoMarginLayouts, layout)) value = "OFF";
    if (value != kUnknown) AppendJobInfoLine(text, "BINDMARGIN", value);
}

} // namespace Zqpf

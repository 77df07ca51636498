/*
 * Turns paper-handling settings of the device model into header lines, mostly by looking an option
 * up in a constant table and writing the device word found. Each Append first asks Skips whether
 * the job takes the item at all, then reads its settings and returns without writing when one it
 * needs is unreadable or unmapped. Tray options take two steps: TrayGroupOf reduces the variants
 * of a tray to a group number, and a table per item gives that group's word. The items share no
 * state beyond these constant tables, so a change to a table reaches every item that looks it up.
 */
#include "framework/jobheader/CPjlCommand_Paper.h"

#include "framework/jobheader/option_tables.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <array>

namespace Zqpf {

namespace {

// Paper-type option -> the device's paper-type code. Keywords are unique; codes are not
// ("Coated" and "Coated1" share one).
constexpr OptionWord kPaperTypeCodes[] = {
    {"None", "OFF"},
    {"Bond", "HIGHQUALITY"},
    {"BondBackside", "HIGHQUALITYREV"},
    {"FineThick2", "FINETHICK2"},
    {"Plain", "NORMAL"},
    {"PlainS1", "NORMALS1"},
    {"PlainBackside", "USED"},
    {"PlainBacksideS1", "USEDS1"},
    {"Recycled", "RECYCLE"},
    {"RecycledS1", "RECYCLES1"},
    {"RecycledBackside", "RECYCLEREV"},
    {"Thin", "THIN"},
    {"Thick1", "THICK"},
    {"Thick1Backside", "THICKSIDE2"},
    {"Thick1S1", "THICKS1"},
    {"Thick1A", "THICK1A"},
    {"Thick1ABackside", "THICK1AREV"},
    {"Thick1B", "THICK1B"},
    {"Thick1BBackside", "THICK1BREV"},
    {"Thick1C", "THICK1C"},
    {"Thick1CBackside", "THICK1CREV"},
    {"Thick1S", "THICK1S"},
    {"Thick1SBackside", "THICK1SREV"},
    {"Thick2", "SUPERTHICK"},
    {"Thick2Backside", "SUPERTHICKSIDE2"},
    {"Thick2S1", "SUPERTHICKS1"},
    {"Thick2A", "THICK2A"},
    {"Thick2ABackside", "THICK2AREV"},
    {"Thick2B", "THICK2B"},
    {"Thick2BBackside", "THICK2BREV"},
    {"Thick2C", "THICK2C"},
    {"Thick2CBackside", "THICK2CREV"},
    {"Thick2D", "THICK2D"},
    {"Thick2DBackside", "THICK2DREV"},
    {"Thick2S", "THICK2S"},
    {"Thick2SBackside", "THICK2SREV"},
    {"Thick3", "THICK3"},
    {"Thick3Backside", "THICK3REV"},
    {"Thick4", "THICK4"},
    {"Thick4Backside", "THICK4REV"},
    {"Thick_F", "THICK1FINISHER"},
    {"Thick_FA", "THICK1FINISHERA"},
    {"Thick_FB", "THICK1FINISHERB"},
    {"Thick_FC", "THICK1FINISHERC"},
    {"Thick_FS", "THICK1FINISHERS"},
    {"OHP", "TRANSPARENCY"},
    {"Punched", "PREPUNCHED"},
    {"PunchedThick1", "PREPUNCHEDTHICK1"},
    {"PunchedThick2", "PREPUNCHEDTHICK2"},
    {"PunchedThick3", "PREPUNCHEDTHICK3"},
    {"PunchedThick4", "PREPUNCHEDTHICK4"},
    {"LetterHead", "LETTERHEAD"},
    {"PrePrinted", "PREPRINTED"},
    {"Label", "LABELPAPER"},
    {"Label1", "LABELPAPER1"},
    {"Label2", "LABELPAPER2"},
    {"Label3", "LABELPAPER3"},
    {"Tab1", "TABTHICK1"},
    {"Tab2", "TABTHICK2"},
    {"Tab3", "TABTHICK3"},
    {"Tab4", "TABTHICK4"},
    {"Coated", "COATEDPAPER"},
    {"CoatedBackside", "COATEDPAPERREV"},
    {"Coated1", "COATEDPAPER"},
    {"Coated1Backside", "COATEDPAPERREV"},
    {"Coated1A", "COATEDPAPERA"},
    {"Coated1B", "COATEDPAPERB"},
    {"Coated2", "COATEDPAPER2"},
    {"Coated2Backside", "COATEDPAPER2REV"},
    {"Coated3", "COATEDPAPER3"},
    {"Coated3Backside", "COATEDPAPER3REV"},
    {"Coated_F", "COATING1FINISHER"},
    {"TackFilm", "TACKFILM"},
    {"Envelope", "ENVELOPE"},
    {"EnvelopeBackside", "ENVELOPEREV"},
    {"Hagaki", "POSTCARD"},
    {"HagakiBackside", "POSTCARDREV"},
    {"Glossy", "EXLUSTERPAPER"},
    {"GlossyBackside", "EXLUSTERPAPERREV"},
    {"Custom_PaperType01", "USER1"},
    {"Custom_PaperType02", "USER2"},
    {"Custom_PaperType03", "USER3"},
    {"Custom_PaperType04", "USER4"},
    {"Custom_PaperType05", "USER5"},
    {"Thin_PrePrinted", "PREPRINTEDTHIN"},
    {"Thick1_PrePrinted", "PREPRINTEDTHICK1"},
    {"Thick2_PrePrinted", "PREPRINTEDTHICK2"},
    {"PlainS1_PrePrinted", "PREPRINTEDS1"},
    {"Thick1S1_PrePrinted", "PREPRINTEDTHICK1S1"},
    {"Thick2S1_PrePrinted", "PREPRINTEDTHICK2S1"},
    {"Other", "OTHER"},
};
// Adding or removing a row stops the build until this number is changed too. It checks the number
// of rows only, not their content.
static_assert(std::size(kPaperTypeCodes) == 91);

// Paper types that have no code for a job's or a cover's paper although MSIP takes them.
constexpr std::string_view kNoSheetCode[] = {"EnvelopeBackside"};

struct TrayGroup
{
    std::string_view option;
    int group;
};
// Variants of one tray share a group, so "Tray6A3HCF35" ends up with the same word as "Tray6". A
// new variant needs just a row here to work for the slip-sheet feeder, the input tray and the
// separator tray.
constexpr TrayGroup kTrayGroups[] = {
    {"Tray1", 1},        {"Tray2", 2},        {"Tray3", 3}, {"Tray3HC", 3}, {"Tray4", 4},
    {"Tray4HC", 4},      {"Tray5", 5},        {"Tray6", 6}, {"Tray6A3", 6}, {"Tray6HCF2", 6},
    {"Tray6A3HCF35", 6}, {"Tray6A3HCF31", 6}, {"Tray7", 7}, {"Tray7A3", 7}, {"Tray8", 8},
};

// A word per tray group (index 1 to 8); an empty word: the group has none.
using GroupWords = std::array<std::string_view, 9>;
// Index 0 stays empty because 0 is the group of an unknown option. Groups 5 and 8 have no feeder
// word, so "Tray5" gives no feeder line.
constexpr GroupWords kFeederByGroup = {"", "TRAY1", "TRAY2", "TRAY3", "TRAY4", "", "TRAY6", "TRAY7", ""};
constexpr GroupWords kInputTrayByGroup = {"", "INTRAY1", "INTRAY2", "INTRAY3", "INTRAY4",
                                          "", "INTRAY6", "INTRAY7", ""};
// Unlike the two tables above, this one has a word for groups 5 and 8 as well.
constexpr GroupWords kSeparatorTrayByGroup = {"",        "INTRAY1", "INTRAY2", "INTRAY3", "INTRAY4",
                                              "INTRAY5", "INTRAY6", "INTRAY7", "INTRAY8"};

// The group's word, or false.
bool FindGroupWord(const GroupWords& words, std::string_view option, std::string_view& word)
{
    // The range check comes before the indexing, and a group of 0 ends here. On false `word` keeps
    // its former value: "Tray8" is group 8, whose feeder word is empty, so the feeder lookup
    // fails, while the separator lookup gives "INTRAY8".
    const int group = TrayGroupOf(option);
    if (group <= 0 || static_cast<size_t>(group) >= words.size() || words[group].empty()) return false;
    word = words[group];
    return true;
}

// Only the choices that are not numbered trays; those are looked up by group.
constexpr OptionWord kFeederTrays[] = {{"Auto", "AUTO"}, {"Bypass", "SMH"}};
constexpr OptionWord kSlipSheetPrint[] = {{"Blank", "BLANK"}, {"Printed", "COPY"}};
constexpr OptionWord kSubstituteTrays[] = {
    {"Printer", "AUTO"},  {"Display", "OFF"},      {"BypassTray", "SMH"},
    {"Nearest", "NEAR2"}, {"EqualLarger", "BIG1"},
};
// Mostly the option itself, but the custom colours lose their zero ("Custom01" becomes "Custom1")
// and "Auto" becomes "Unspecified".
constexpr OptionWord kPaperColours[] = {
    {"White", "White"},      {"Blue", "Blue"},           {"Yellow", "Yellow"},    {"Green", "Green"},
    {"Pink", "Pink"},        {"Clear", "Clear"},         {"Ivory", "Ivory"},      {"Gray", "Gray"},
    {"Buff", "Buff"},        {"Goldenrod", "Goldenrod"}, {"Red", "Red"},          {"Orange", "Orange"},
    {"Other", "Other"},      {"Custom01", "Custom1"},    {"Custom02", "Custom2"}, {"Custom03", "Custom3"},
    {"Custom04", "Custom4"}, {"Custom05", "Custom5"},    {"Auto", "Unspecified"},
};
constexpr OptionWord kMargins[] = {{"Standard", "STANDARD"}, {"None", "EXTEND"}};

// "Duplex" -> the DUPLEX and BINDING values; `adjusts`: mixed paper sizes append "ADJ".
struct DuplexRow
{
    std::string_view option;
    std::string_view duplex;
    std::string_view binding;
    bool adjusts;
};
// One-sided printing still has a binding value, LONGEDGE, which never gets the suffix.
constexpr DuplexRow kDuplexModes[] = {
    {"None", "OFF", "LONGEDGE", false},
    {"DuplexLongEdge", "ON", "LONGEDGE", true},
    {"DuplexShortEdge", "ON", "SHORTEDGE", true},
};

} // namespace

bool FindPaperTypeCode(std::string_view option, std::string_view& code)
{
    return FindOptionWord(kPaperTypeCodes, option, code);
}

bool FindSheetPaperTypeCode(std::string_view option, std::string_view& code)
{
    // The exclusion is tested first, so `code` stays untouched for "EnvelopeBackside". That option
    // still gives ENVELOPEREV through FindPaperTypeCode, and "Envelope" gives ENVELOPE through
    // both.
    return !IsOneOf(kNoSheetCode, option) && FindPaperTypeCode(option, code);
}

int TrayGroupOf(std::string_view option)
{
    // Compares whole options, not prefixes, so a variant missing from the table gets 0 and not the
    // group of the tray it resembles.
    for (const TrayGroup& row : kTrayGroups)
        if (row.option == option) return row.group;
    return 0;
}

namespace {

// The items of this file write nothing in PostScript jobs and skip form jobs; all but two skip
// fax jobs as well.
bool Skips(const CPjlCommand& item, bool alsoFax)
{
    // The PDL kind rules out PostScript whatever the job kind; `alsoFax` matters only for the
    // other kinds.
    if (item.GetPdlKind() == kPdlPostScript) return true;
    const JobKind kind = item.GetJobKind();
    return kind == JobKind::Form || (alsoFax && kind == JobKind::Fax);
}

} // namespace

void CPjlCommand_PAPERDIRECTION::Append(std::string& text)
{
    if (Skips(*this, true)) return;
    std::string direction;
    if (!ReadSetting("pfsst_FeedDirection", direction)) direction = "LR";
    std::string orientation;
    if (!ReadSetting("BypassFeedOrientation", orientation)) return;
    const bool alongFeed = direction == "LR" || direction == "RL";
    // The same orientation gives opposite words for the two feed axes: "Portrait" is LEF with "LR"
    // or "RL" and SEF with any other direction. An orientation that is neither "Portrait" nor
    // "Landscape" gives no line.
    const OptionWord kAlong[] = {{"Portrait", "LEF"}, {"Landscape", "SEF"}};
    const OptionWord kAcross[] = {{"Portrait", "SEF"}, {"Landscape", "LEF"}};
    std::string_view value;
    if (FindOptionWord(alongFeed ? std::span<const OptionWord>(kAlong) : std::span<const OptionWord>(kAcross),
                       orientation, value))
        WriteSetLine(text, "PAPERDIRECTION", value, false);
}

void CPjlCommand_SLIPSHEET::Append(std::string& text)
{
    if (Skips(*this, true)) return;
    INT copies = 1;
    // Any readable count other than 1 turns slip sheets off. Without a model, or when the count
    // cannot be read, the job is treated as a single copy and goes on.
    if (m_model && m_model->GetOptionInt("Copies", copies) == S_OK && copies != 1) {
        WriteSetLine(text, "SLIPSHEET", "OFF", false);
        return;
    }
    std::string print;
    // The two job languages keep this choice in different settings. Both branches either finish
    // the item or leave the "Blank" or "Printed" option in `print` for the common lookup below.
    if (m_pdlKind == kPdlKvl) {
        std::string enabled;
        if (!ReadSetting("OHPInsertEnabled", enabled)) return;
        if (enabled == "Off") {
            WriteSetLine(text, "SLIPSHEET", "OFF", false);
            return;
        }
        // "On" alone does not say what the slip sheets carry, so a second setting is read. A value
        // other than "On" and "Off" gives no line.
        if (enabled != "On" || !ReadSetting("OHPInsertPrint", print)) return;
    } else {
        if (!ReadSetting("SeparatorOptions", print)) return;
        if (print == "None") {
            WriteSetLine(text, "SLIPSHEET", "OFF", false);
            return;
        }
    }
    std::string_view value;
    if (!FindOptionWord(kSlipSheetPrint, print, value)) return;
    // The tray line follows only when this call returns true, so the "OFF" cases above never name
    // a tray.
    if (WriteSetLine(text, "SLIPSHEET", value, false)) AppendFeeder(text);
}

// Does not ask Skips itself; Append has done so before calling it. An unmapped tray leaves the
// SLIPSHEET line standing alone.
void CPjlCommand_SLIPSHEET::AppendFeeder(std::string& text)
{
    std::string tray;
    if (!ReadSetting("OHPPaperTray", tray)) return;
    std::string_view value;
    // The fixed choices are tried first, then the tray group: "Bypass" gives SMH, "Tray3HC" is
    // group 3 and gives TRAY3.
    if (FindOptionWord(kFeederTrays, tray, value) || FindGroupWord(kFeederByGroup, tray, value))
        WriteSetLine(text, "SLIPSHEETFEEDER", value, false);
}

void CPjlCommand_MSIP::Append(std::string& text)
{
    if (Skips(*this, true)) return;
    std::string type;
    std::string_view code;
    // Uses the full table, so the back side of an envelope gets its code here, unlike in APSP.
    if (ReadSetting("BypassPaperType", type) && FindPaperTypeCode(type, code))
        WriteAttribute(text, "MSIP", code);
}

void CPjlCommand_APSP::Append(std::string& text)
{
    if (Skips(*this, true)) return;
    // Decided before "PaperType" is read, so a mailbox job gets its line even when that setting is
    // unreadable.
    if (GetJobKind() == JobKind::SaveToMailBox) {
        WriteAttribute(text, "APSP", "OFF");
        return;
    }
    std::string type;
    std::string_view code;
    if (ReadSetting("PaperType", type) && FindSheetPaperTypeCode(type, code))
        WriteAttribute(text, "APSP", code);
}

void CPjlCommand_TRCH::Append(std::string& text)
{
    if (Skips(*this, true)) return;
    std::string bin;
    // An unreadable bin gives no line rather than "OFF"; a readable one such as "Tray1" or
    // "Bypass" gives "OFF".
    if (ReadSetting("InputBin", bin)) WriteAttribute(text, "TRCH", bin == "Auto" ? "ON" : "OFF");
}

void CPjlCommand_INPT::Append(std::string& text)
{
    if (Skips(*this, true) || !IsOptionValue("pfsst_DeviceType", "Printer")) return;
    if (IsOptionValue("PaperType", "None")) return;
    std::string bin;
    std::string_view tray;
    // "Auto" and "Bypass" belong to no tray group and so give no INPT line; "Tray4HC" gives
    // INTRAY4.
    if (ReadSetting("InputBin", bin) && FindGroupWord(kInputTrayByGroup, bin, tray))
        WriteAttribute(text, "INPT", tray);
}

void CPjlCommand_SPSE::Append(std::string& text)
{
    if (Skips(*this, true)) return;
    std::string shift;
    // A shift takes precedence over "SubstituteTray". With "NoShift", or when the shift cannot be
    // read, the choice falls through to that setting.
    if (ReadSetting("TabMarginShift", shift) && shift != "NoShift") {
        WriteAttribute(text, "SPSE", "SMH");
        return;
    }
    std::string tray;
    std::string_view value;
    if (ReadSetting("SubstituteTray", tray) && FindOptionWord(kSubstituteTrays, tray, value))
        WriteAttribute(text, "SPSE", value);
}

void CPjlCommand_SPRT::Append(std::string& text)
{
    if (Skips(*this, true)) return;
    std::string separators;
    if (!ReadSetting("Separators", separators)) return;
    std::string_view value = "NONE";
    // For "NoSeparators" the lookup is not run and `value` keeps "NONE". Otherwise the lookup must
    // succeed, so an unknown tray writes nothing instead of "NONE".
    if (separators == "NoSeparators" || FindGroupWord(kSeparatorTrayByGroup, separators, value))
        WriteAttribute(text, "SPRT", value);
}

void CPjlCommand_MEDIUMCOLOUR::Append(std::string& text)
{
    if (Skips(*this, true)) return;
    std::string colour;
    std::string_view word;
    // Both checks come before the first of the three lines, so an unmapped colour cannot leave a
    // begin line without its end.
    if (!ReadSetting("PaperColor", colour) || !FindOptionWord(kPaperColours, colour, word)) return;
    WriteLine(text, "@PJL COMMENT UQZbegin");
    WriteLine(text, "@PJL COMMENT OID_ATT_DEFAULT_MEDIUM_COLOUR \"" + std::string(word) + "\";");
    WriteLine(text, "@PJL COMMENT UQZend");
}

void CPjlCommand_DUPLEX::Append(std::string& text)
{
    if (Skips(*this, true)) return;
    std::string_view duplex;
    std::string binding;
    // The order sets the precedence: a mailbox job is one-sided even with a booklet layout, and a
    // booklet ignores "Duplex". Neither of these two cases gets the mixed-size suffix.
    if (GetJobKind() == JobKind::SaveToMailBox) {
        duplex = "OFF";
        binding = "LONGEDGE";
    } else if (IsOptionValue("PageLayout", "Booklet")) {
        duplex = "ON";
        binding = "SHORTEDGE";
    } else {
        std::string mode;
        if (!ReadSetting("Duplex", mode)) return;
        const DuplexRow* row = nullptr;
        for (const DuplexRow& candidate : kDuplexModes)
            if (candidate.option == mode) row = &candidate;
        // An unknown mode returns before either line is written, so DUPLEX never appears without a
        // matching BINDING value.
        if (!row) return;
        duplex = row->duplex;
        binding = row->binding;
        // "DuplexLongEdge" with mixed sizes gives LONGEDGEADJ. `binding` is a string rather than a
        // view so that the suffix can be appended.
        if (row->adjusts && IsOptionValue("EnableMixSizePrint", "True")) binding += "ADJ";
    }
    WriteSetLine(text, "DUPLEX", duplex, false);
    WriteSetLine(text, "BINDING", binding, false);
}

void CPjlCommand_IEXT::Append(std::string& text)
{
    if (Skips(*this, false)) return;
    std::string margins;
    std::string_view value;
    // A readable "Margins" settles the item even when its option is unmapped: nothing is written
    // then, and "TabMarginShift" is not consulted.
    if (ReadSetting("Margins", margins)) {
        if (FindOptionWord(kMargins, margins, value)) WriteAttribute(text, "IEXT", value);
        return;
    }
    std::string shift;
    // Any shift other than "NoShift" extends the image area.
    if (ReadSetting("TabMarginShift", shift))
        WriteAttribute(text, "IEXT", shift == "NoShift" ? "STANDARD" : "EXTEND");
}

void CPjlCommand_SBKP::Append(std::string& text)
{
    if (Skips(*this, false)) return;
    std::string skip;
    // An unreadable setting gives no line, which differs from a readable one other than "On",
    // written as "OFF".
    if (ReadSetting("SkipBlankPages", skip)) WriteAttribute(text, "SBKP", skip == "On" ? "ON" : "OFF");
}

} // namespace Zqpf

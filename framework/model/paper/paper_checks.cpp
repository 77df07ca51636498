/*
 * Turns the current option texts of a settings model into device codes, paper names and sizes, by
 * comparing texts down to a default answer. Option() folds a failed read into an empty text; where
 * unreadable must differ from unknown, a function tests the result of GetOptionString itself.
 * GetNupOrientation supplies the sheet orientation, through IsPortraitSheet, that picks one column
 * of a CCodes row for the staple and punch codes. SelectMailboxOutput is the one function that
 * writes to the model, and the order of its two writes matters.
 */
#include "framework/model/paper/paper_checks.h"

#include "framework/foundation/system_probes.h"
#include "framework/model/manager/IDataMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <charconv>
#include <iterator>
#include <list>
#include <string_view>
#include <utility>

namespace Zqpf {

namespace {

using CPaperPair = std::pair<std::string_view, std::string_view>;

// Each pair is (document paper, output paper). GetSignaturePaperSize searches by whole pair and
// also by the first member alone, so a new row makes its document paper acceptable with fitting
// off as well.
constexpr CPaperPair kA3DevicePairs[] = {
    {"A3", "A3"},
    {"A3", "A4"},
    {"A4", "A3"},
    {"A4", "A4"},
    {"A5", "A4"},
    {"A5", "A3"},
    {"B4", "B4"},
    {"B5", "B4"},
    {"Tabloid", "Tabloid"},
    {"Tabloid", "Letter"},
    {"Letter", "Tabloid"},
    {"Letter", "Letter"},
    {"Statement", "Letter"},
    {"Statement", "Tabloid"},
};
// There is no B5 row here, so B5 with fitting off drops to the country default, while the A3 list
// keeps it.
constexpr CPaperPair kA4DevicePairs[] = {
    {"A4", "A4"},
    {"A5", "A4"},
    {"Letter", "Letter"},
    {"Statement", "Letter"},
};

// The option, or an empty text when it cannot be read.
std::string Option(IDeviceModelMgr* model, const char* feature)
{
    std::string option;
    // Clearing makes the answer independent of whatever a failed read left in the buffer.
    if (model->GetOptionString(feature, option) != S_OK) option.clear();
    return option;
}

// An unreadable attribute is not "False", so a capability counts as present until the model denies
// it.
bool GlobalReadsFalse(IDeviceModelMgr* model, const char* attribute)
{
    std::string value;
    return model->GetGlobalAttributeString(attribute, value) == S_OK && value == "False";
}

bool Contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

// A decimal number as the C library's integer conversion reads it: leading blanks, an optional
// sign, the digits up to the first other character; 0 without digits.
INT LeadingInt(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    // std::from_chars accepts a minus sign but stops at a plus, so the plus has to go first.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    INT value = 0;
    // The value stays 0 when there are no digits or the number does not fit INT, because
    // from_chars leaves it untouched on failure.
    std::from_chars(text.data(), text.data() + text.size(), value);
    return value;
}

// One row of the staple or punch tables: the codes for a portrait and a landscape sheet.
struct CCodes
{
    WORD portrait;
    WORD landscape;
};

WORD ByOrientation(CCodes codes, bool portrait)
{
    return portrait ? codes.portrait : codes.landscape;
}

// This is the orientation of the sheet, not of the page: portrait pages printed 2-up give false.
bool IsPortraitSheet(IDeviceModelMgr* model)
{
    std::string orientation;
    GetNupOrientation(orientation, model);
    return orientation == "Portrait";
}

// The code of the two-staple (or third kind) position by "2Staple".
CCodes TwoPositionCodes(const std::string& position, CCodes leftTop, CCodes topRight, CCodes bottomLeft,
                        CCodes other)
{
    if (position == "P_L_L_T") return leftTop;
    if (position == "P_T_L_R") return topRight;
    if (position == "P_B_L_L") return bottomLeft;
    // An unreadable "2Staple" arrives as an empty text and takes this row too.
    return other;
}

} // namespace

UINT AdjustTrayIndex(IDataMgr* facade, UINT position)
{
    std::string composition;
    // The null test has to precede the call. Both failures return the position as it is, so 0
    // stays 0 here but becomes 1 below.
    if (!facade || facade->GetOptionString("TrayComposition", composition) != S_OK) return position;
    if (position == 0) return 1;
    if (composition == "4TrayHC") {
        if (position <= 2) return position;
        if (position <= 4) return position + 2;
        return position + 1;
    }
    // Number 5 is left out: position 4 gives 4, position 5 gives 6.
    return position <= 4 ? position : position + 1;
}

bool GetSignaturePaperSize(IDeviceModelMgr* model, const std::string& paper, const std::string& output,
                           std::string& result)
{
    std::string a3Device;
    const bool a3 = !(model->GetOptionString("pfsst_A3Device", a3Device) == S_OK && a3Device == "False");
    // The two lists differ in length and therefore in type; a pointer range lets the same searches
    // run over either.
    const CPaperPair* first = a3 ? std::begin(kA3DevicePairs) : std::begin(kA4DevicePairs);
    const CPaperPair* last = a3 ? std::end(kA3DevicePairs) : std::end(kA4DevicePairs);

    std::string fit;
    const bool fitOff = model->GetOptionString("BookletFitToNewPage", fit) == S_OK && fit == "Off";
    // An output containing "PaperFromTray" names no paper that could be copied into the result, so
    // it is handled like fitting switched off.
    if (!fitOff && !Contains(output, "PaperFromTray")) {
        const bool listed = std::any_of(first, last, [&](const CPaperPair& pair) {
            return pair.first == paper && pair.second == output;
        });
        // On an A4 device (A5, A4) is listed and gives "A5", while (A5, B5) is not and gives "B5".
        result = listed ? paper : output;
    } else if (std::any_of(first, last, [&](const CPaperPair& pair) { return pair.first == paper; })) {
        result = paper;
    } else if (IsLetterCountry()) {
        result = a3 ? "Tabloid" : "Letter";
    } else {
        result = a3 ? "A3" : "A4";
    }

    // This runs after the choice so that it covers each branch, including an output of "Letter"
    // that was copied unlisted.
    if ((result == "Tabloid" || result == "Letter") &&
        GlobalReadsFalse(model, "*CapSupport_PSSignatureSizeTabloid:"))
        result = "A4";
    if (result == "Statement" && GlobalReadsFalse(model, "*CapSupport_PSSignatureSizeLetter:")) result = "A4";
    return true;
}

void GetNupOrientation(std::string& out, IDeviceModelMgr* model)
{
    const std::string orientation = Option(model, "Orientation");
    const std::string nup = Option(model, "MultipleUp");
    // These layouts have as many rows as columns, so the sheet keeps the page orientation. An
    // unreadable "MultipleUp" counts as turning and an unreadable "Orientation" as not portrait,
    // so with neither readable the answer is "Portrait".
    const bool square = nup == "None" || nup == "4Up" || nup == "9Up" || nup == "16Up";
    if (orientation == "Portrait")
        out = square ? "Portrait" : "Landscape";
    else
        out = square ? "Landscape" : "Portrait";
}

WORD GetStapleCode(IDeviceModelMgr* model)
{
    std::string staple;
    // Option() would not do here: an empty text is not "Off" and would run on to a staple code
    // instead of 0.
    if (model->GetOptionString("StapleInMenu", staple) != S_OK) return 0;
    // This precedes the "Off" tests, so the folded booklet gets its 11 even with "StapleInMenu" at
    // "Off".
    if (Option(model, "FoldingType") == "BiFoldAndStapleMultiple") return 11;
    // Anything but "False" counts as mixed, unreadable included; the punch and folding codes ask
    // for "True" instead.
    if (Option(model, "EnableMixSizePrint") != "False") {
        if (staple == "Off") return 0;
        return staple == "Staple1" ? 9 : 10;
    }
    if (staple == "Off") return 0;

    const bool portrait = IsPortraitSheet(model);
    if (staple == "Staple1") {
        const std::string position = Option(model, "1Staple");
        // The default is bottom-right on a portrait sheet and bottom-left on a landscape one. In
        // the rows below, "P_TL_L_TR" gives 2 on portrait and 4 on landscape.
        CCodes codes{6, 8};
        if (position == "P_TL_L_TL")
            codes = {2, 2};
        else if (position == "P_TL_L_TR")
            codes = {2, 4};
        else if (position == "P_BL_L_TL")
            codes = {8, 2};
        else if (position == "P_TR_L_BR")
            codes = {4, 6};
        return ByOrientation(codes, portrait);
    }
    const std::string position = Option(model, "2Staple");
    if (staple == "Staple2")
        return ByOrientation(TwoPositionCodes(position, {1, 3}, {3, 5}, {7, 1}, {5, 7}), portrait);
    // Any remaining "StapleInMenu" text lands here. The rows name the same edges as for "Staple2":
    // left and top are 1 and 3 there, 12 and 13 here.
    return ByOrientation(TwoPositionCodes(position, {12, 13}, {13, 14}, {15, 12}, {14, 15}), portrait);
}

WORD GetPunchCode(IDeviceModelMgr* model)
{
    std::string punch;
    if (model->GetOptionString("PunchHoleInMenu", punch) != S_OK) return 0;
    if (Option(model, "EnableMixSizePrint") == "True" && punch != "None") return 5;
    if (punch == "None") return 0;
    const bool portrait = IsPortraitSheet(model);
    // The edge comes from "2Staple", so holes and two staples share it: "P_L_L_T" on portrait
    // gives 1 for both.
    return ByOrientation(TwoPositionCodes(Option(model, "2Staple"), {1, 2}, {2, 3}, {4, 1}, {3, 4}),
                         portrait);
}

WORD GetFoldingCode(IDeviceModelMgr* model)
{
    if (Option(model, "ZFoldHalfSheet") == "On") return Option(model, "EnableMixSizePrint") == "True" ? 6 : 1;
    const std::string folding = Option(model, "FoldingType");
    if (folding == "BiFoldSingleInside" || folding == "BiFoldSingleOutside") return 4;
    if (folding == "BiFoldMutiple" || folding == "BiFoldAndStapleMultiple") return 5;
    if (folding == "CTriFoldSingleInside" || folding == "CTriFoldSingleOutside") return 3;
    if (folding == "ZTriFoldSingleInside" || folding == "ZTriFoldSingleOutside") return 2;
    return 0;
}

bool GetPaperDimension(IDeviceModelMgr* model, const std::string& feature, INT& shortSide, INT& longSide)
{
    shortSide = 0;
    longSide = 0;
    std::string option;
    if (model->GetOptionString(feature, option) != S_OK) return false;
    std::list<std::string> dimension;
    // The size test protects the access to the second element below.
    if (model->GetOptionAttributeString(feature, option, "PaperDimension", dimension) != S_OK ||
        dimension.size() < 2)
        return false;
    // Integer division drops the remainder: 297050 gives 2970.
    const INT width = LeadingInt(dimension.front()) / 100;
    const INT length = LeadingInt(*std::next(dimension.begin())) / 100;
    shortSide = std::min(width, length);
    longSide = std::max(width, length);
    return true;
}

bool GetFullBleedMode(INT bodyShort, INT bodyLong, INT finishingShort, INT finishingLong, std::string& out)
{
    out.clear();
    // The comparisons rely on the short side coming first in both sizes, the order
    // GetPaperDimension delivers.
    if (bodyShort == finishingShort && bodyLong == finishingLong)
        out = "OFF";
    else if (finishingShort < bodyShort && finishingLong == bodyLong)
        out = "FACE";
    else if (finishingShort < bodyShort && finishingLong < bodyLong)
        out = "FULLBLEED";
    return !out.empty();
}

bool SelectMailboxOutput(IDeviceModelMgr* model, std::string mailbox)
{
    if (Option(model, "SpecifyMailboxBin") != "System") return false;
    const std::string method = Option(model, "OutputMethod");
    const std::string bin = Option(model, "OutputBin");
    if (mailbox == method || !Contains(mailbox, "MailBin")) return false;
    if (!Contains(method, "MailBin") && bin != "TopTray" && bin != "CenterTray") return false;
    // The method goes first, so a refusal leaves "OutputBin" as it was.
    if (model->SetOptionString("OutputMethod", mailbox) != S_OK) return false;
    // The parameter is a copy, so this edit does not reach the caller. The change is by position
    // and fits names that begin with "MailBin".
    if (mailbox.size() >= 4) mailbox[3] = 'n';
    return model->SetOptionString("OutputBin", mailbox) == S_OK;
}

} // namespace Zqpf

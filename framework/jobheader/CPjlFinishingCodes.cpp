/*
 * Works out the PJL words for punch holes, punch position and staple position from the print
 * options in the device model. GetPunchHoles, GetPunchPosition and GetStaplePosition clear the
 * caller's word first and return false, with the word still empty, when the options lead to no
 * word. Mixed-size jobs take their own branches, which look at the sheet size, the fitting options
 * and the orientation; other jobs look up a position keyword in the tables. Nothing is cached:
 * each call reads the model again through Read.
 */
#include "framework/jobheader/CPjlFinishingCodes.h"

#include "framework/jobheader/option_tables.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

// Both coil options give the same word. "None" has no row, so GetPunchHoles returns false for it,
// while GetPunchPosition answers "NONE".
constexpr OptionWord kPunchHoles[] = {
    {"2Hole", "TWO"}, {"3Hole", "THREE"}, {"4Hole", "FOUR"}, {"CoilPunch", "COIL"}, {"CoilPunchTab", "COIL"},
};

// The position keywords of "2Staple" (shared by punching and by two and four staples).
constexpr OptionWord kPunchPositions[] = {
    {"P_L_L_T", "LEFT"}, {"P_T_L_R", "TOP"}, {"P_B_L_L", "BOTTOM"}, {"P_R_L_B", "RIGHT"}};
// Same keywords as for punching, with the words for two staples: "P_T_L_R" is TOP for holes and
// TOPDUAL here.
constexpr OptionWord kDualPositions[] = {
    {"P_L_L_T", "LEFTDUAL"}, {"P_T_L_R", "TOPDUAL"}, {"P_B_L_L", "BOTTOMDUAL"}, {"P_R_L_B", "RIGHTDUAL"}};
constexpr OptionWord kQuadPositions[] = {
    {"P_L_L_T", "LEFTQUAD"}, {"P_T_L_R", "TOPQUAD"}, {"P_B_L_L", "BOTTOMQUAD"}, {"P_R_L_B", "RIGHTQUAD"}};

// "1Staple" -> the corner on an upright sheet and on a turned one.
struct CornerRow
{
    std::string_view option;
    std::string_view portrait;
    std::string_view landscape;
};
// Just the first row depends on how the sheet lies: "P_TL_L_TL" is TOPLEFT upright and BOTTOMLEFT
// turned. The other four name the same corner both ways.
constexpr CornerRow kOneStaple[] = {
    {"P_TL_L_TL", "TOPLEFT", "BOTTOMLEFT"},      {"P_TL_L_TR", "TOPLEFT", "TOPLEFT"},
    {"P_BL_L_TL", "BOTTOMLEFT", "BOTTOMLEFT"},   {"P_TR_L_BR", "TOPRIGHT", "TOPRIGHT"},
    {"P_BR_L_BL", "BOTTOMRIGHT", "BOTTOMRIGHT"},
};

// The mixed sizes that bind on the left whatever the orientation.
constexpr std::string_view kLargeMixedSizes[] = {"A3", "B4", "Tabloid", "8KAI", "8KAI_GCO"};
// The N-up counts that turn the sheet.
constexpr std::string_view kTurningNup[] = {"2Up", "6Up", "8Up", "32Up"};

// Fitted mixed sizes: by "BindPosition" "Pattern1" and the large mixed sizes, the word for one
// staple and for two or four.
struct FittedRow
{
    bool pattern1;
    bool large;
    std::string_view oneStaple;
    std::string_view moreStaples;
};
// The four rows cover each combination of the two flags once, so a lookup by both finds exactly
// one. Four staples share the DUAL words here and get no QUAD word.
constexpr FittedRow kFittedStaples[] = {
    {true, true, "TOPLEFT", "LEFTDUAL"},
    {true, false, "TOPRIGHT", "TOPDUAL"},
    {false, true, "BOTTOMLEFT", "LEFTDUAL"},
    {false, false, "TOPLEFT", "TOPDUAL"},
};

// Writes the word when a row matches and otherwise leaves it alone, so the callers' cleared word
// stays empty on failure.
bool SetWord(std::span<const OptionWord> table, std::string_view option, std::string& word)
{
    std::string_view found;
    if (!FindOptionWord(table, option, found)) return false;
    word = found;
    return true;
}

} // namespace

CPjlFinishingCodes::CPjlFinishingCodes(IDeviceModelMgr* model) : m_model(model) {}

CPjlFinishingCodes::~CPjlFinishingCodes() = default;

// A missing model, a result other than S_OK and an empty string all count as "not set". The second
// clear drops whatever a failed call may have put in the value.
bool CPjlFinishingCodes::Read(const char* feature, std::string& value) const
{
    value.clear();
    if (m_model && m_model->GetOptionString(feature, value) == S_OK && !value.empty()) return true;
    value.clear();
    return false;
}

// An option that is not set equals no keyword, so callers treat it like any other value that does
// not match. The comparison is exact, including case.
bool CPjlFinishingCodes::Is(const char* feature, std::string_view keyword) const
{
    std::string value;
    return Read(feature, value) && value == keyword;
}

bool CPjlFinishingCodes::IsMixedSizePrint() const
{
    return Is("EnableMixSizePrint", "True");
}

bool CPjlFinishingCodes::IsLargeMixedSize() const
{
    std::string size;
    return Read("MixPageSize_RM", size) && IsOneOf(kLargeMixedSizes, size);
}

bool CPjlFinishingCodes::IsFittedMixedSize() const
{
    return Is("pfsst_MixSizeSettingPattern", "Second") && Is("FitToOrientation", "On");
}

// Without an "Orientation" the sheet counts as upright, and any value but "Portrait" as turned. A
// turning N-up count then flips the answer: Portrait with "2Up" gives false, so the staple keyword
// "P_TL_L_TL" becomes BOTTOMLEFT, and Landscape with "2Up" gives true.
bool CPjlFinishingCodes::IsSheetPortrait() const
{
    bool portrait = true;
    std::string value;
    if (Read("Orientation", value)) portrait = value == "Portrait";
    if (Read("MultipleUp", value) && IsOneOf(kTurningNup, value)) portrait = !portrait;
    return portrait;
}

bool CPjlFinishingCodes::GetPunchHoles(std::string& word) const
{
    word.clear();
    std::string punch;
    return Read("PunchHoleInMenu", punch) && SetWord(kPunchHoles, punch, word);
}

bool CPjlFinishingCodes::GetPunchPosition(std::string& word) const
{
    word.clear();
    std::string punch;
    if (!Read("PunchHoleInMenu", punch)) return false;
    if (punch == "None") {
        word = "NONE";
        return true;
    }
    std::string size;
    // If the mixed size is not set, the job is handled like one of a single size and uses the
    // position keyword below.
    if (IsMixedSizePrint() && Read("MixPageSize_RM", size)) {
        // Must come before the fitted check: an A3 mixed job punches on the left even when it is
        // also fitted.
        if (IsOneOf(kLargeMixedSizes, size)) {
            word = "LEFT";
            return true;
        }
        if (IsFittedMixedSize()) {
            word = "TOP";
            return true;
        }
        // With no orientation set, this branch gives no answer either, and control falls through
        // to the "2Staple" keyword.
        std::string orientation;
        if (Read("Orientation", orientation)) {
            word = orientation == "Portrait" ? "TOP" : "BOTTOM";
            return true;
        }
    }
    std::string position;
    return Read("2Staple", position) && SetWord(kPunchPositions, position, word);
}

bool CPjlFinishingCodes::GetStaplePosition(std::string& word) const
{
    word.clear();
    std::string staple;
    if (!Read("StapleInMenu", staple)) return false;
    if (staple == "Off") {
        word = "NONE";
        return true;
    }
    // Unlike punching, a mixed-size job does not fall back to the position keywords: if its branch
    // finds no word, the result is false. Fitting is checked first because it has a table of its
    // own for all staple counts.
    if (IsMixedSizePrint()) {
        if (IsFittedMixedSize()) return GetFittedMixedStaplePosition(staple, word);
        if (staple == "Staple1") return GetMixedStaple1Position(word);
        if (staple == "Staple2") return GetMixedStaple2Position(word);
        if (staple == "Staple4") return GetMixedStaple4Position(word);
        return false;
    }
    if (staple == "Staple1") return GetStaple1Position(word);
    if (staple == "Staple2") return GetStaple2Position(word);
    if (staple == "Staple4") return GetStaple4Position(word);
    return false;
}

bool CPjlFinishingCodes::GetStaple1Position(std::string& word) const
{
    std::string position;
    if (!Read("1Staple", position)) return false;
    for (const CornerRow& row : kOneStaple) {
        if (row.option != position) continue;
        word = IsSheetPortrait() ? row.portrait : row.landscape;
        return true;
    }
    return false;
}

bool CPjlFinishingCodes::GetStaple2Position(std::string& word) const
{
    std::string position;
    return Read("2Staple", position) && SetWord(kDualPositions, position, word);
}

bool CPjlFinishingCodes::GetStaple4Position(std::string& word) const
{
    // Four staples stand where two would: there is no position setting of their own.
    std::string position;
    return Read("2Staple", position) && SetWord(kQuadPositions, position, word);
}

// One staple depends on the orientation alone; neither a large sheet size nor the N-up count
// changes the corner.
bool CPjlFinishingCodes::GetMixedStaple1Position(std::string& word) const
{
    std::string orientation;
    if (!Read("Orientation", orientation)) return false;
    word = orientation == "Portrait" ? "TOPLEFT" : "BOTTOMLEFT";
    return true;
}

bool CPjlFinishingCodes::GetMixedStaple2Position(std::string& word) const
{
    // Large sizes are settled before the orientation is read, so they get a word even when
    // "Orientation" is not set; other sizes then return false.
    if (IsLargeMixedSize()) {
        word = "LEFTDUAL";
        return true;
    }
    std::string orientation;
    if (!Read("Orientation", orientation)) return false;
    word = orientation == "Portrait" ? "TOPDUAL" : "BOTTOMDUAL";
    return true;
}

bool CPjlFinishingCodes::GetMixedStaple4Position(std::string& word) const
{
    // Same order of checks as for two staples, with the QUAD words.
    if (IsLargeMixedSize()) {
        word = "LEFTQUAD";
        return true;
    }
    std::string orientation;
    if (!Read("Orientation", orientation)) return false;
    word = orientation == "Portrait" ? "TOPQUAD" : "BOTTOMQUAD";
    return true;
}

bool CPjlFinishingCodes::GetFittedMixedStaplePosition(const std::string& staple, std::string& word) const
{
    // Only the staple options; any other option of "StapleInMenu" has no position here either.
    const bool one = staple == "Staple1";
    if (!one && staple != "Staple2" && staple != "Staple4") return false;
    // Both flags are false when their option is not set, so a row is still chosen. For example,
    // "Staple2" with "Pattern1" and A3 gives LEFTDUAL, while "Staple1" with neither option set
    // gives TOPLEFT.
    const bool pattern1 = Is("BindPosition", "Pattern1");
    const bool large = IsLargeMixedSize();
    for (const FittedRow& row : kFittedStaples) {
        if (row.pattern1 != pattern1 || row.large != large) continue;
        word = one ? row.oneStaple : row.moreStaples;
        return true;
    }
    return false;
}

} // namespace Zqpf

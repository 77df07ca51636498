/*
 * Turns a job's finishing settings into PJL, at most one line for each item. An Append first lets
 * Skips rule out the job, then reads settings, turns them into device words by the tables below or
 * by CPjlFinishingCodes, and hands the word to WriteSetLine or WriteAttribute. The items share no
 * state, but they rely on the base's run methods to set the PDL kind and, for BKTP, the sheet
 * count before Append. The order of the checks in an item decides between no line and an explicit
 * OFF, NONE or 0.
 */
#include "framework/jobheader/CPjlCommand_Finishing.h"

#include "framework/foundation/strings.h"
#include "framework/jobheader/CPjlFinishingCodes.h"
#include "framework/jobheader/option_tables.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/errors.h"

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <list>

namespace Zqpf {

namespace {

// Off has its own row, so an unfolded job still gets a FOLD line. Two options share
// BIFOLDMULTIOUTSIDE; the stapling of the second is told by the STAPLE item.
constexpr OptionWord kFolds[] = {
    {"Off", "OFF"},
    {"BiFoldSingleInside", "BIFOLDINSIDE"},
    {"BiFoldSingleOutside", "BIFOLDOUTSIDE"},
    {"BiFoldMutiple", "BIFOLDMULTIOUTSIDE"},
    {"BiFoldAndStapleMultiple", "BIFOLDMULTIOUTSIDE"},
    {"CTriFoldSingleInside", "LETTERCFOLDINSIDE"},
    {"CTriFoldSingleOutside", "LETTERCFOLDOUTSIDE"},
    {"ZTriFoldSingleInside", "LETTERZFOLDINSIDE"},
    {"ZTriFoldSingleOutside", "LETTERZFOLDOUTSIDE"},
};
constexpr OptionWord kHalfSheetZFolds[] = {{"LeftBind", "ZFOLDLEFT"}, {"RightBind", "ZFOLDRIGHT"}};
constexpr OptionWord kSquareFoldStrengths[] = {
    {"Stronger", "LEVEL5"}, {"Strong", "LEVEL4"}, {"Normal", "LEVEL3"},
    {"Weak", "LEVEL2"},     {"Weaker", "LEVEL1"},
};
constexpr OptionWord kBookletDivisions[] = {
    {"NoSubsets", "NONEDIVIDE"}, {"AutoSubsets", "AUTODIVIDE"}, {"CustomSubsets", "MANUALDIVIDE"}};
constexpr OptionWord kBindEdges[] = {{"LeftTop", "LEFT"}, {"RightBottom", "RIGHT"}};
// The folds of several sheets, whose booklets the rendering side counts.
constexpr std::string_view kMultipleSheetFolds[] = {"BiFoldMutiple", "BiFoldAndStapleMultiple"};

// The widths of the device's number fields, without their terminator.
constexpr size_t kSubsetSizeChars = 2;
// Ten characters hold every count from 0 to 2147483647; the lowest INT, -2147483648, takes eleven
// and is dropped.
constexpr size_t kSheetCountChars = 10;

// The PDL kind must be set before this is asked: a newly built item counts as PostScript, so most
// items would write nothing.
bool Skips(const CPjlCommand& item, bool inPostScript)
{
    if (!inPostScript && item.GetPdlKind() == kPdlPostScript) return true;
    const JobKind kind = item.GetJobKind();
    return kind == JobKind::Fax || kind == JobKind::Form;
}

} // namespace

void CPjlCommand_FINISH::Append(std::string& text)
{
    if (Skips(*this, false)) return;
    std::string finisher;
    if (!ReadSetting("Finisher", finisher)) return;
    if (finisher == "None") {
        WriteSetLine(text, "FINISH", "NONE", false);
        return;
    }
    // Gives an unset setting its switched-off word, so each test below is a single comparison.
    const auto setOr = [this](const char* feature, const char* fallback) {
        std::string value;
        return ReadSetting(feature, value) ? value : std::string(fallback);
    };
    // One setting in use is enough. The switched-off word of PunchHoleInMenu is None, not Off;
    // with Off as its fallback an unset punch would count as finishing.
    const bool finishing = setOr("StapleInMenu", "Off") != "Off" ||
                           setOr("PunchHoleInMenu", "None") != "None" ||
                           setOr("FoldingType", "Off") != "Off" || setOr("ZFoldHalfSheet", "Off") != "Off";
    WriteSetLine(text, "FINISH", finishing ? "ON" : "NONE", false);
}

void CPjlCommand_STAPLE::Append(std::string& text)
{
    if (Skips(*this, false)) return;
    // Checked before the position, because this fold settles the answer: with StapleInMenu at
    // Staple2 as well, the line is still SADDLE.
    if (IsOptionValue("FoldingType", "BiFoldAndStapleMultiple")) {
        WriteSetLine(text, "STAPLE", "SADDLE", false);
        return;
    }
    std::string position;
    if (CPjlFinishingCodes(m_model).GetStaplePosition(position))
        WriteSetLine(text, "STAPLE", position, false);
}

void CPjlCommand_PUNCH::Append(std::string& text)
{
    if (Skips(*this, false)) return;
    std::string position;
    if (CPjlFinishingCodes(m_model).GetPunchPosition(position)) WriteSetLine(text, "PUNCH", position, false);
}

void CPjlCommand_PNHN::Append(std::string& text)
{
    if (Skips(*this, false)) return;
    std::string holes;
    if (CPjlFinishingCodes(m_model).GetPunchHoles(holes)) WriteAttribute(text, "PNHN", holes);
}

void CPjlCommand_FOLD::Append(std::string& text)
{
    if (Skips(*this, false)) return;
    std::string halfSheet, side;
    std::string_view fold;
    // Unless every part holds, the fold type decides: On with the side TopBind finds no row, so
    // FoldingType Off then gives OFF.
    if (ReadSetting("ZFoldHalfSheet", halfSheet) && ReadSetting("ZFoldHalfSheetOrientation", side) &&
        halfSheet == "On" && FindOptionWord(kHalfSheetZFolds, side, fold)) {
        WriteAttribute(text, "FOLD", fold);
        return;
    }
    std::string folding;
    if (ReadSetting("FoldingType", folding) && FindOptionWord(kFolds, folding, fold))
        WriteAttribute(text, "FOLD", fold);
}

void CPjlCommand_SQFD::Append(std::string& text)
{
    if (Skips(*this, true)) return;
    std::string squareFold;
    if (!ReadSetting("SquareFold", squareFold)) return;
    if (squareFold == "Off") {
        WriteAttribute(text, "SQFD", "OFF");
        return;
    }
    std::string strength;
    std::string_view level;
    if (ReadSetting("Strength", strength) && FindOptionWord(kSquareFoldStrengths, strength, level))
        WriteAttribute(text, "SQFD", level);
}

void CPjlCommand_TRMR::Append(std::string& text)
{
    if (Skips(*this, true)) return;
    std::string trim;
    if (!ReadSetting("BookletTrim", trim)) return;
    if (trim == "Off") {
        WriteAttribute(text, "TRMR", "0");
        return;
    }
    // GetTrimValue also answers 0 for a failed read, so 0 and below write nothing; a written 0
    // comes only from a trim that is switched off.
    const INT amount = GetTrimValue();
    if (amount > 0) WriteAttribute(text, "TRMR", std::to_string(amount));
}

INT CPjlCommand_TRMR::GetTrimValue() const
{
    std::string sizeFeature, paper;
    if (!ReadSetting("StandardPaperSize", sizeFeature) || !ReadSetting(sizeFeature, paper)) return 0;
    std::list<std::string> dimension;
    // The size test must pass before the first two elements are read below. The null test also
    // covers the GetOptionInt call.
    if (!m_model ||
        m_model->GetOptionAttributeString("PaperSize", paper, "PaperDimension", dimension) != S_OK ||
        dimension.size() < 2)
        return 0;
    INT32 width = 0, length = 0;
    INT trimWidth = 0;
    if (!StrToInt(dimension.front().c_str(), &width) ||
        !StrToInt(std::next(dimension.begin())->c_str(), &length))
        return 0;
    if (m_model->GetOptionInt("TrimWidth", trimWidth) != S_OK) return 0;
    // In 64 bits: a side near the 32-bit limit must not wrap into a small amount.
    const long long longer = std::max<long long>(width, length);
    // For sides 210000 and 297000 and a TrimWidth of 20: 297050 / 100 is 2970, half of that is
    // 1485, less 20 gives 1465.
    const long long amount = ((longer + 50) / 100) / 2 - trimWidth;
    // A large negative TrimWidth can push the result past 32 bits, and the cast would then yield
    // another number.
    if (amount < INT32_MIN || amount > INT32_MAX) return 0;
    return static_cast<INT>(amount);
}

namespace {

// A setting read through the manager: false when it cannot be read or reads empty.
bool ReadFrom(IDeviceModelMgr* model, const char* feature, std::string& value)
{
    value.clear();
    // Follows the rule of ReadSetting, which is a protected member and so out of reach for the
    // free functions below.
    if (model && model->GetOptionString(feature, value) == S_OK && !value.empty()) return true;
    value.clear();
    return false;
}

// "PageLayout" makes a booklet unless it can be read and is something else.
bool IsBookletLayout(IDeviceModelMgr* model)
{
    std::string layout;
    return !ReadFrom(model, "PageLayout", layout) || layout == "Booklet";
}

// The booklet gate: a booklet with booklet finishing on.
bool IsFinishedBooklet(IDeviceModelMgr* model)
{
    std::string finishing;
    return IsBookletLayout(model) && !(ReadFrom(model, "BookletFinishing", finishing) && finishing == "Off");
}

} // namespace

void CPjlCommand_BKLT::Append(std::string& text)
{
    if (Skips(*this, false)) return;
    // OFF is written only here. Inside the gate a Divide that is unset or has no row gives no
    // line.
    if (!IsFinishedBooklet(m_model)) {
        WriteAttribute(text, "BKLT", "OFF");
        return;
    }
    std::string divide;
    std::string_view division;
    if (ReadSetting("Divide", divide) && FindOptionWord(kBookletDivisions, divide, division))
        WriteAttribute(text, "BKLT", division);
}

void CPjlCommand_BKDN::Append(std::string& text)
{
    if (Skips(*this, false) || !IsFinishedBooklet(m_model)) return;
    std::string divide;
    if (!ReadSetting("Divide", divide)) return;
    std::string size;
    if (divide == "AutoSubsets") {
        std::string maximum;
        // The last underscore counts, so Max_Sheets_5 gives 5. An unreadable setting is treated
        // like one without an underscore.
        const size_t underscore =
            ReadSetting("MaxBookletNumber", maximum) ? maximum.rfind('_') : std::string::npos;
        if (underscore == std::string::npos) return;
        size = maximum.substr(underscore + 1);
    } else if (divide == "CustomSubsets") {
        INT sheets = 0;
        if (!m_model || m_model->GetOptionInt("SheetsPerSubsets", sheets) != S_OK) return;
        size = std::to_string(sheets);
    } else {
        return;
    }
    if (size.size() <= kSubsetSizeChars) WriteAttribute(text, "BKDN", size);
}

void CPjlCommand_BKSG::Append(std::string& text)
{
    if (Skips(*this, false) || !IsFinishedBooklet(m_model)) return;
    std::string edge;
    std::string_view side;
    if (ReadSetting("BindEdge", edge) && FindOptionWord(kBindEdges, edge, side))
        WriteAttribute(text, "BKSG", side);
}

void CPjlCommand_BKTP::Append(std::string& text)
{
    if (Skips(*this, false) || !m_sheetCount) return;
    std::string divide, folding;
    // An unset Divide counts as automatic here, whereas BKLT and BKDN write nothing for it inside
    // their gate.
    const bool autoSubsets = !ReadSetting("Divide", divide) || divide == "AutoSubsets";
    // Asks for the layout alone, not the gate of BKLT, so BookletFinishing does not affect this
    // line.
    if (!IsBookletLayout(m_model) || !autoSubsets || !ReadSetting("FoldingType", folding) ||
        !IsOneOf(kMultipleSheetFolds, folding))
        return;
    const std::string count = std::to_string(*m_sheetCount);
    if (count.size() <= kSheetCountChars) WriteAttribute(text, "BKTP", count);
}

} // namespace Zqpf

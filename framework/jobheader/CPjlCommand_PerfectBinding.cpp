/*
 * Turns the perfect-binding settings of the device model into PJL attribute lines. Append filters
 * the job, then LoadSettings fills the member sizes, kinds, cut method and binding position, and
 * the body, cover and shift writers work from those members, so they need a successful load first.
 * Optional settings are read only where their lines are written, and a failure there costs just
 * those lines. The tables map option keywords to device words, and the binding position also
 * decides the signs and axes of the shifts.
 */
#include "framework/jobheader/CPjlCommand_PerfectBinding.h"

#include "framework/jobheader/CPjlCommand_Paper.h"
#include "framework/jobheader/option_tables.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/paper/paper_checks.h"

#include "platform/errors.h"

#include <algorithm>
#include <iterator>
#include <list>

namespace Zqpf {

namespace {

// The cover paper colours by the words the device takes for them (first match); the cover
// paper types take the job's paper-type codes (FindSheetPaperTypeCode).
constexpr OptionWord kCoverPaperColors[] = {
    {"White", "WHITE"},      {"Blue", "BLUE"},           {"Yellow", "YELLOW"},    {"Green", "GREEN"},
    {"Pink", "PINK"},        {"Clear", "CLEAR"},         {"Ivory", "IVORY"},      {"Gray", "GRAY"},
    {"Buff", "BUFF"},        {"Goldenrod", "GOLDENROD"}, {"Red", "RED"},          {"Orange", "ORANGE"},
    {"Custom01", "CUSTOM1"}, {"Custom02", "CUSTOM2"},    {"Custom03", "CUSTOM3"}, {"Custom04", "CUSTOM4"},
    {"Custom05", "CUSTOM5"}, {"Other", "OTHER"},         {"Auto", "UNSPECIFIED"},
};
// Pins the number of rows, so adding or dropping a colour does not compile until the count is
// changed with it.
static_assert(std::size(kCoverPaperColors) == 19);
// A position without a row does not stop the item: PBRE is then written with an empty value.
constexpr OptionWord kBindingEdges[] = {{"LeftBind", "LEFT"}, {"TopBind", "TOP"}, {"RightBind", "RIGHT"}};
// "Auto" has no row because its word is worked out from the paper sizes in AppendBodyAttributes.
constexpr OptionWord kCutMethods[] = {{"CutMinForeEdge", "FACE"}, {"CutMinThreeEdges", "FULLBLEED"}};
constexpr OptionWord kCoverPrinting[] = {
    {"None", "OFF"}, {"FrontOnly", "OUTSIDE"}, {"BackOnly", "INSIDE"}, {"Both", "BOTH"}};
// Variants of one tray share a word, so Tray6A3 and Tray6HCF2 both give INTRAY6. The fifth tray is
// reached as "Bypass"; the keyword "Tray5" has no row and leads to an empty PBCT.
constexpr OptionWord kCoverTrays[] = {
    {"Auto", "AUTO"},
    {"Tray1", "INTRAY1"},
    {"Tray2", "INTRAY2"},
    {"Tray3", "INTRAY3"},
    {"Tray3HC", "INTRAY3"},
    {"Tray4", "INTRAY4"},
    {"Tray4HC", "INTRAY4"},
    {"Bypass", "INTRAY5"},
    {"Tray6", "INTRAY6"},
    {"Tray6A3", "INTRAY6"},
    {"Tray6HCF2", "INTRAY6"},
    {"Tray6A3HCF35", "INTRAY6"},
    {"Tray6A3HCF31", "INTRAY6"},
    {"Tray7", "INTRAY7"},
    {"Tray7A3", "INTRAY7"},
    {"PerfectBindingTray", "INTRAY9"},
};

bool Read(IDeviceModelMgr* model, const std::string& feature, std::string& value)
{
    // A null model counts as an unreadable setting, so callers may use m_model freely once a read
    // has succeeded.
    return model && model->GetOptionString(feature, value) == S_OK;
}

// The word of the option in the table, or the empty word for an option no row names.
std::string_view WordOrEmpty(std::span<const OptionWord> table, std::string_view option)
{
    std::string_view word;
    // A miss returns a new empty view, so the result does not depend on what the lookup left in
    // word.
    return FindOptionWord(table, option, word) ? word : std::string_view();
}

} // namespace

bool ReadPaperDimension(IDeviceModelMgr* model, const std::string& feature, PerfectBindingSize& size)
{
    INT shortSide = 0, longSide = 0;
    const bool read = model && GetPaperDimension(model, feature, shortSide, longSide);
    // Assigned on failure too, so a caller never keeps an earlier size; with a null model both
    // sides become 0.
    size = {shortSide, longSide};
    return read;
}

bool FullBleedMode(const PerfectBindingSize& body, const PerfectBindingSize& finishing, std::string& mode)
{
    // The body comes first and the finishing size second. A body of 2150 x 2970 cut to 2100 x 2970
    // gives FACE; with the two swapped there would be no mode.
    return GetFullBleedMode(body.shortSide, body.longSide, finishing.shortSide, finishing.longSide, mode);
}

bool CPjlCommand_PERFECTBINDING::IsOn(const char* feature) const
{
    return IsOptionValue(feature, "True");
}

bool CPjlCommand_PERFECTBINDING::ReadInt(const char* feature, INT& value) const
{
    // Cleared first, so without a model the caller gets 0 together with false.
    value = 0;
    return m_model && m_model->GetOptionInt(feature, value) == S_OK;
}

void CPjlCommand_PERFECTBINDING::Append(std::string& text)
{
    const JobKind kind = GetJobKind();
    if (kind == JobKind::Fax || kind == JobKind::Form) return;
    // The switch is tested before the load, so a job without perfect binding evaluates no macro.
    // Nothing has been added to text yet, so a failed load leaves it unchanged.
    if (!IsOn("EnablePerfectBinding") || !LoadSettings()) return;
    AppendBodyAttributes(text);
    AppendCoverAttributes(text);
    AppendShiftAttributes(text);
}

bool CPjlCommand_PERFECTBINDING::GetPaperSizeKind(const char* feature, const char* macro, std::string& kind)
{
    kind = "FORMALSIZE";
    std::string size;
    if (!Read(m_model, feature, size)) return false;
    std::list<std::string> fixed;
    // The model cannot be null here, because Read above would have failed. A macro that cannot be
    // evaluated is an error, unlike one that returns an empty list, which makes the size CUSTOM.
    if (!EvaluateConstraintMacro(m_model->GetPlugInDescription(), m_model, macro, "", &fixed)) return false;
    if (std::find(fixed.begin(), fixed.end(), size) == fixed.end()) kind = "CUSTOM";
    return true;
}

bool CPjlCommand_PERFECTBINDING::LoadSettings()
{
    // The chain stops at the first failure and leaves the later members as they were, so the
    // members form a consistent set only after true.
    return GetPaperSizeKind("FinishingSize", "@CM_PaperSize_Fixed_PerfectBinding_FinishingPaper",
                            m_finishingKind) &&
           GetPaperSizeKind("BodyPaperSize", "@CM_PaperSize_Fixed_PerfectBinding_BodyPaper", m_bodyKind) &&
           GetPaperSizeKind("CoverPaperSize", "@CM_PaperSize_Fixed_PerfectBinding_CoverPaper", m_coverKind) &&
           ReadPaperDimension(m_model, "FinishingSize", m_finishingSize) &&
           ReadPaperDimension(m_model, "BodyPaperSize", m_bodySize) &&
           ReadPaperDimension(m_model, "CoverPaperSize", m_coverSize) &&
           Read(m_model, "CutMethod", m_cutMethod) && Read(m_model, "BindingPosition", m_bindingPosition);
}

void CPjlCommand_PERFECTBINDING::AppendBodyAttributes(std::string& text)
{
    WriteAttribute(text, "PBRE", WordOrEmpty(kBindingEdges, m_bindingPosition));
    // Automatic cutting derives the word from the sizes and leaves PBTC out when no mode fits. A
    // named method always writes the line, with an empty value if the table has no such method.
    if (m_cutMethod == "Auto") {
        std::string mode;
        if (FullBleedMode(m_bodySize, m_finishingSize, mode)) WriteAttribute(text, "PBTC", mode);
    } else {
        WriteAttribute(text, "PBTC", WordOrEmpty(kCutMethods, m_cutMethod));
    }
    WriteAttribute(text, "PBBP", m_bodyKind);
    // For body and finishing size the short side is the width and the long side the height; the
    // cover below is the other way round.
    WriteAttribute(text, "PBBW", std::to_string(m_bodySize.shortSide));
    WriteAttribute(text, "PBBH", std::to_string(m_bodySize.longSide));
    WriteAttribute(text, "PBTP", m_finishingKind);
    WriteAttribute(text, "PBTW", std::to_string(m_finishingSize.shortSide));
    WriteAttribute(text, "PBTH", std::to_string(m_finishingSize.longSide));
}

void CPjlCommand_PERFECTBINDING::AppendCoverPrinting(std::string& text)
{
    std::string option;
    std::string_view word;
    // An unknown option leaves the line out, whereas the cover tray writes its line with an empty
    // value.
    if (Read(m_model, "CoverPaperPrintingOptions", option) && FindOptionWord(kCoverPrinting, option, word))
        WriteAttribute(text, "PBCI", word);
}

void CPjlCommand_PERFECTBINDING::AppendCoverTray(std::string& text)
{
    std::string tray;
    if (Read(m_model, "CoverPaperTray", tray)) WriteAttribute(text, "PBCT", WordOrEmpty(kCoverTrays, tray));
}

void CPjlCommand_PERFECTBINDING::AppendCoverAttributes(std::string& text)
{
    AppendCoverPrinting(text);
    WriteAttribute(text, "PBCP", m_coverKind);
    // A cover of 4200 x 2970 gives PBCH 2970 and PBCW 4200, as the opened cover lies on its long
    // side.
    WriteAttribute(text, "PBCH", std::to_string(m_coverSize.shortSide));
    WriteAttribute(text, "PBCW", std::to_string(m_coverSize.longSide));
    // Both variables serve the paper type and then the colour. A leftover from the first cannot
    // reach the second line, since writing needs a fresh read and a fresh match.
    std::string option;
    std::string_view word;
    if (Read(m_model, "CoverPaperType", option) && FindSheetPaperTypeCode(option, word))
        WriteAttribute(text, "PBCQ", word);
    if (Read(m_model, "CoverPaperColor", option) && FindOptionWord(kCoverPaperColors, option, word))
        WriteAttribute(text, "PBCC", word);
    AppendCoverTray(text);
}

void CPjlCommand_PERFECTBINDING::AppendFinishingSizeShift(std::string& text)
{
    std::string headTail, fore;
    // Both values must be readable, or neither line is written. They are passed on as text, with
    // no conversion to numbers.
    if (IsOn("EnableFinishingSizeShift") && Read(m_model, "FinishingSizeShift_HeadTail", headTail) &&
        Read(m_model, "FinishingSizeShift_Fore", fore)) {
        WriteAttribute(text, "PBAH", headTail);
        WriteAttribute(text, "PBAW", fore);
    }
}

bool CPjlCommand_PERFECTBINDING::GetImageShift(INT64& xo, INT64& xt, INT64& yo, INT64& yt)
{
    // Half the trim of the short side, truncated toward zero. The shifts are settings a user
    // types, any 32-bit value: sums and negations are taken in 64 bits, where none overflows.
    const INT64 margin =
        m_cutMethod == "Auto" ? (INT64{m_bodySize.shortSide} - m_finishingSize.shortSide) / 2 : 0;
    INT height = 0, width = 0;
    // With the switch off the shifts stay 0 and the margin alone moves the image. With it on, one
    // unreadable value drops all four image lines, margin included.
    if (IsOn("EnableImagePositionShift") &&
        (!ReadInt("ImagePositionShift_Height", height) || !ReadInt("ImagePositionShift_Width", width)))
        return false;
    // With width 5, height 3 and margin 40, right binding gives xo 45 and left binding -35; yo is
    // 3 in both.
    if (m_bindingPosition == "RightBind") {
        xo = INT64{width} + margin;
        yo = height;
    } else if (m_bindingPosition == "LeftBind") {
        xo = INT64{width} - margin;
        yo = height;
    } else {
        // Any position other than left or right lands here, and the axes change places: the same
        // numbers give xo -43 and yo 5.
        xo = -(INT64{height} + margin);
        yo = width;
    }
    // The second pair mirrors x and keeps y, so 45 and 3 become -45 and 3.
    xt = -xo;
    yt = yo;
    return true;
}

void CPjlCommand_PERFECTBINDING::AppendTrimAngleShift(std::string& text)
{
    const bool right = m_bindingPosition == "RightBind";
    std::string head, tail;
    if (IsOn("EnableTrimAngleShift_HeadTail") && Read(m_model, "TrimAngleShift_Head", head) &&
        Read(m_model, "TrimAngleShift_Tail", tail)) {
        // Right binding exchanges the two ends: head 1 and tail -2 are written as PBAT -2 and PBAB
        // 1.
        WriteAttribute(text, "PBAT", right ? tail : head);
        WriteAttribute(text, "PBAB", right ? head : tail);
    }
    INT fore = 0;
    // Has its own switch and does not depend on the head and tail values. Widening comes before
    // the negation, so -2147483648 turns into 2147483648.
    if (IsOn("EnableTrimAngleShift_Fore") && ReadInt("TrimAngleShift_Fore", fore))
        WriteAttribute(text, "PBAF", std::to_string(right ? -INT64{fore} : INT64{fore}));
}

void CPjlCommand_PERFECTBINDING::AppendTrimPositionShift(std::string& text)
{
    INT shift = 0;
    // The sign turns only for right binding, where 6 is written as -6.
    if (IsOn("EnableTrimPositionShift") && ReadInt("TrimPositionShift_HeadTail", shift))
        WriteAttribute(text, "PBAV",
                       std::to_string(m_bindingPosition == "RightBind" ? -INT64{shift} : INT64{shift}));
}

void CPjlCommand_PERFECTBINDING::AppendCoverShift(std::string& text)
{
    INT vertical = 0, horizontal = 0;
    if (!IsOn("EnableCoverPositionShift") || !ReadInt("CoverPositionShift_Vertical", vertical) ||
        !ReadInt("CoverPositionShift_Horizontal", horizontal))
        return;
    // These are the values for right binding and for any unknown position. With vertical 3 and
    // horizontal 5 they are -5 and 3; left binding gives 5 and -3, top binding -3 and -5.
    INT64 x = -INT64{horizontal}, y = vertical;
    if (m_bindingPosition == "LeftBind") {
        x = horizontal;
        y = -INT64{vertical};
    } else if (m_bindingPosition == "TopBind") {
        x = -INT64{vertical};
        y = -INT64{horizontal};
    }
    WriteAttribute(text, "PBAX", std::to_string(x));
    WriteAttribute(text, "PBAY", std::to_string(y));
}

void CPjlCommand_PERFECTBINDING::AppendShiftAttributes(std::string& text)
{
    AppendFinishingSizeShift(text);
    INT64 xo = 0, xt = 0, yo = 0, yt = 0;
    // These lines need no switch: with the image shift off they are still written, carrying the
    // margin or zeros.
    if (GetImageShift(xo, xt, yo, yt)) {
        WriteAttribute(text, "ISXO", std::to_string(xo));
        WriteAttribute(text, "ISXT", std::to_string(xt));
        WriteAttribute(text, "ISYO", std::to_string(yo));
        WriteAttribute(text, "ISYT", std::to_string(yt));
    }
    AppendTrimAngleShift(text);
    AppendTrimPositionShift(text);
    AppendCoverShift(text);
}

} // namespace Zqpf

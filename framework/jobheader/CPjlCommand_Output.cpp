/*
 * Writes the header lines for where and how the output is laid down: bin and page order, copies,
 * face, rotation for mixed sizes, and tabs. An item first leaves for the page languages and job
 * kinds it does not serve, then reads its options and, for most lines, looks the output word up in
 * a table. An option that cannot be read or is not in its table gives no line. FACE is the longest
 * path: for automatic output it depends on the punching and on a paper list in the device
 * description.
 */
#include "framework/jobheader/CPjlCommand_Output.h"

#include "framework/jobheader/option_tables.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/cstif/constraint_macros.h"

#include "platform/errors.h"

#include <algorithm>
#include <list>

namespace Zqpf {

namespace {

// The output bins of "PJLOutputBin" the device knows, written as they are.
constexpr std::string_view kOutputBins[] = {
    "MAINTRAY", "MAINTRAY2", "MAINTRAY3", "SIDETRAY",  "FOLDERTRAY", "BOOKLETTRAY", "OUTBIN1",
    "OUTBIN2",  "OUTBIN3",   "OUTBIN4",   "OUTBIN5",   "OUTBIN6",    "OUTBIN7",     "OUTBIN8",
    "OUTBIN9",  "OUTBIN10",  "OUTBIN101", "OUTBIN104", "OUTBIN107",
};
// Stops the build when a bin is added or removed without this count being changed too.
static_assert(std::size(kOutputBins) == 19);
constexpr OptionWord kFaces[] = {{"FaceUp", "UP"},
                                 {"FaceDownReverse", "DOWN_REVERSE"},
                                 {"FaceDown", "DOWN"},
                                 {"FaceUpReverse", "UP_REVERSE"}};
// Left and top binding share one rotation; right binding has the other.
constexpr OptionWord kPerfectBindingRotations[] = {
    {"LeftBind", "ROTSEFLAND"}, {"TopBind", "ROTSEFLAND"}, {"RightBind", "ROTLEFPORT"}};
constexpr OptionWord kBindRotations[] = {{"Pattern1", "ROTSEFLAND"}, {"Pattern2", "ROTLEFPORT"}};
constexpr OptionWord kTabs[] = {{"Others", "OFF"}, {"TabStock", "LEFT"}};

bool IsFaxOrForm(const CPjlCommand& item)
{
    const JobKind kind = item.GetJobKind();
    return kind == JobKind::Fax || kind == JobKind::Form;
}

// A null model counts as a failed read and leaves the value as it was, so callers that ignore the
// result start from an empty string.
bool Read(IDeviceModelMgr* model, const char* feature, std::string& value)
{
    return model && model->GetOptionString(feature, value) == S_OK;
}

} // namespace

void CPjlCommand_PODR::Append(std::string& text)
{
    if (GetPdlKind() == kPdlPostScript || IsFaxOrForm(*this)) return;
    std::string bin;
    if (!Read(m_model, "PJLOutputBin", bin) || !IsOneOf(kOutputBins, bin)) return;
    // The page order belongs to the bin, so it is not written when the OUTBIN line could not be.
    if (!WriteSetLine(text, "OUTBIN", bin, false)) return;
    // The side tray is the one bin for which "BackToFront" matters; with the others the order
    // stays NORMAL.
    const bool inverse = bin == "SIDETRAY" && IsOptionValue("PageOrder", "BackToFront");
    WriteAttribute(text, "PODR", inverse ? "INVERSE" : "NORMAL");
}

void CPjlCommand_COPIES::Append(std::string& text)
{
    if (GetPdlKind() == kPdlPostScript || GetJobKind() == JobKind::Form) return;
    std::string copies, collate;
    if (!Read(m_model, "Copies", copies) || !Read(m_model, "PJLCollate", collate)) return;
    // Uncollated, the number goes into COPIES: for three copies, COPIES=3 and QTY=1.
    if (collate == "Off") {
        WriteSetLine(text, "COPIES", copies, false);
        WriteSetLine(text, "QTY", "1", false);
        return;
    }
    std::string device;
    if (!Read(m_model, "DeviceCollate", device)) return;
    WriteSetLine(text, "COPIES", "1", false);
    // Collated by the device, the number goes into QTY instead: COPIES=1 and QTY=3 for three
    // copies. If the device does not collate, both are 1.
    WriteSetLine(text, "QTY", device == "True" ? copies : std::string("1"), false);
}

// True unless the limitation is switched on, its macro can be evaluated and the paper type is not
// in the resulting list. An empty list therefore allows no paper type, while a macro that cannot
// be evaluated allows every one.
bool IsCoilPunchFaceUpAllowed(CPjlCommand& item, IDeviceModelMgr* model)
{
    std::string limited;
    (void)Read(model, "SP_CNST_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto", limited);
    if (limited != "True") return true;
    // The bypass tray's own paper type counts for PCL and KVL jobs; a PostScript job is judged by
    // "PaperType" even when it uses the bypass.
    const bool pclOrKvl = item.GetPdlKind() == kPdlPcl || item.GetPdlKind() == kPdlKvl;
    const char* feature =
        pclOrKvl && item.IsOptionValue("InputBin", "Bypass") ? "BypassPaperType" : "PaperType";
    std::string paperType;
    (void)Read(model, feature, paperType);
    std::list<std::string> allowed;
    if (!model || !EvaluateConstraintMacro(model->GetPlugInDescription(), model,
                                           "@CM_PaperType_LimitationWhen_CoilPunch_And_OutputOptionIsAuto",
                                           "", &allowed))
        return true;
    return std::find(allowed.begin(), allowed.end(), paperType) != allowed.end();
}

// Automatic output gives UP for coil punching on an allowed paper and OFF in every other case, so
// a line is asked for even when the punch option cannot be read.
void AppendFaceForAutoOutput(CPjlCommand& item, IDeviceModelMgr* model, std::string& text)
{
    std::string punch;
    (void)Read(model, "PunchHoleInMenu", punch);
    const bool coil = punch == "CoilPunch" || punch == "CoilPunchTab";
    item.WriteAttribute(text, "FACE", coil && IsCoilPunchFaceUpAllowed(item, model) ? "UP" : "OFF");
}

void CPjlCommand_FACE::Append(std::string& text)
{
    if (IsFaxOrForm(*this)) return;
    std::string output;
    if (!Read(m_model, "OutputOption", output)) return;
    // "Auto" is not in kFaces and has to be handled before the lookup, which would write nothing
    // for it.
    if (output == "Auto") {
        AppendFaceForAutoOutput(*this, m_model, text);
        return;
    }
    std::string_view word;
    if (FindOptionWord(kFaces, output, word)) WriteAttribute(text, "FACE", word);
}

void CPjlCommand_MSDA::Append(std::string& text)
{
    if (GetJobKind() == JobKind::Form) return;
    if (!IsOptionValue("pfsst_MixSizeSettingPattern", "Second")) return;
    std::string_view word;
    // Perfect binding decides alone: when its position is unreadable or unknown, the method ends
    // without a line and does not go on to the mixed-size options.
    if (IsOptionValue("EnablePerfectBinding", "True")) {
        std::string position;
        if (Read(m_model, "BindingPosition", position) &&
            FindOptionWord(kPerfectBindingRotations, position, word))
            WriteAttribute(text, "MSDA", word);
        return;
    }
    // All three must be readable before even OFF is written, although "BindPosition" is not used
    // for OFF.
    std::string fit, mixed, bind;
    if (!Read(m_model, "FitToOrientation", fit) || !Read(m_model, "EnableMixSizePrint", mixed) ||
        !Read(m_model, "BindPosition", bind))
        return;
    if (fit != "On" || mixed != "True") {
        WriteAttribute(text, "MSDA", "OFF");
        return;
    }
    if (FindOptionWord(kBindRotations, bind, word)) WriteAttribute(text, "MSDA", word);
}

// Paper types other than "Others" and "TabStock" give no line, so OFF is written for "Others" and
// not as a general default.
void CPjlCommand_TABD::Append(std::string& text)
{
    if (GetPdlKind() == kPdlPostScript || IsFaxOrForm(*this)) return;
    std::string paper;
    std::string_view word;
    if (Read(m_model, "InterposerPaperType", paper) && FindOptionWord(kTabs, paper, word))
        WriteAttribute(text, "TABD", word);
}

} // namespace Zqpf

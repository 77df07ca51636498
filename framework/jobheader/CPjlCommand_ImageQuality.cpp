/*
 * Maps image-quality settings of the device model to header lines, written as SET variables or as
 * attributes. Most items follow one path: Skips rules out PDL and job kinds, WordOf or
 * EnabledOnWord turns the option into its word, and the line is written only if both let it.
 * EnabledOnWord also asks the device model manager whether its constraint rules allow the feature,
 * so those levels must be up to date before such an item runs. RENDERMODE, AJCH, IREC and GRGU
 * have logic of their own.
 */
#include "framework/jobheader/CPjlCommand_ImageQuality.h"

#include "framework/jobheader/option_tables.h"
#include "framework/model/manager/CDeviceModelMgr.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

constexpr OptionWord kOnOff[] = {{"On", "ON"}, {"Off", "OFF"}};
// A plain "Color" option has no row here and therefore gives no RENDERMODE line.
constexpr OptionWord kRenderModes[] = {
    {"Auto", "COLOR"},
    {"DualColorRed", "COLOR"},
    {"DualColorGreen", "COLOR"},
    {"DualColorBlue", "COLOR"},
    {"DualColorCyan", "COLOR"},
    {"DualColorMagenta", "COLOR"},
    {"DualColorYellow", "COLOR"},
    {"Gray", "GRAYSCALE"},
};
constexpr OptionWord kEconoModes[] = {
    {"On", "ON"}, {"Off", "OFF"}, {"Light", "MODE1"}, {"Lighter", "MODE2"}, {"Lightest", "MODE3"}};
constexpr OptionWord kGrayGuarantees[] = {
    {"Off", "OFF"}, {"TextOnly", "TEXT"}, {"GraphicOnly", "GRAPHICS"}, {"TextGraphic", "TEXTGRAPHICS"}};
constexpr OptionWord kTransparencies[] = {{"Standard", "NORMAL"}, {"ROP", "ROP"}, {"Automatic", "BOTH"}};
// The imagers that have a grey guarantee.
constexpr std::string_view kGuaranteeImagers[] = {"Brak", "BrakV2", "ZERO", "QCILED"};
// The first black row of the colour-balance table.
constexpr size_t kFirstBlackRow = 9;

// The PCL and KVL items: nothing in PostScript jobs, nor in jobs of the kinds named.
bool Skips(const CPjlCommand& item, bool skipFax, bool skipForm)
{
    if (item.GetPdlKind() == kPdlPostScript) return true;
    // The flags name the job kinds to leave out, so an item that passes false for one of them
    // still writes in such jobs.
    const JobKind kind = item.GetJobKind();
    return (skipFax && kind == JobKind::Fax) || (skipForm && kind == JobKind::Form);
}

// The word of the feature's option in the table; false when the feature cannot be read or no
// row names its option.
bool WordOf(IDeviceModelMgr* model, const char* feature, std::span<const OptionWord> table,
            std::string_view& word)
{
    std::string option;
    return model && model->GetOptionString(feature, option) == S_OK && FindOptionWord(table, option, word);
}

// "Off" gives OFF, "On" gives ON while the feature is enabled and OFF otherwise.
bool EnabledOnWord(IDeviceModelMgr* model, const char* feature, std::string_view& word)
{
    std::string option;
    if (!model || model->GetOptionString(feature, option) != S_OK) return false;
    if (option == "Off") {
        word = "OFF";
        return true;
    }
    // A dimmed or hidden feature can still have "On" as its option in the model, so the word has
    // to be corrected to OFF here.
    if (option == "On") {
        word = IsFeatureEnabled(model, feature) ? "ON" : "OFF";
        return true;
    }
    // Another option, "Auto" for example, gives no line at all rather than OFF.
    return false;
}

} // namespace

bool IsFeatureEnabled(IDeviceModelMgr* model, const std::string& feature)
{
    // The cast gives null for a null pointer as well as for a model of another class, and both
    // count as enabled.
    auto* manager = dynamic_cast<CDeviceModelMgr*>(model);
    return !manager || manager->IsBelowConstraintLevel(feature.c_str());
}

void CPjlCommand_RENDERMODE::Append(std::string& text)
{
    if (GetJobKind() == JobKind::Fax) return;
    std::string option;
    // A failed read and an unlisted option part here: the first writes GRAYSCALE, the second finds
    // no row below and writes nothing.
    if (!m_model || m_model->GetOptionString("OutputColor", option) != S_OK) {
        WriteSetLine(text, "RENDERMODE", "GRAYSCALE", false);
        return;
    }
    std::string_view word;
    if (FindOptionWord(kRenderModes, option, word)) WriteSetLine(text, "RENDERMODE", word, false);
}

void CPjlCommand_ECONOMODE::Append(std::string& text)
{
    std::string_view word;
    if (!Skips(*this, true, true) && WordOf(m_model, "TonerSave", kEconoModes, word))
        WriteSetLine(text, "ECONOMODE", word, false);
}

void CPjlCommand_AJCH::Append(std::string& text)
{
    if (Skips(*this, false, true)) return;
    // In monochrome the loop starts at row 9, AJKH, and the nine colour rows stay unwritten.
    const size_t first = IsOptionValue("ColorSwitch", "Mono") ? kFirstBlackRow : 0;
    if (!IsOptionValue("AdjustColorBalance", "On")) return;
    const bool fax = GetJobKind() == JobKind::Fax;
    for (size_t row = first; row < kColorBalanceTable.size(); ++row) {
        // The value starts at zero for each row, so a skipped or failed read is written as 3. In a
        // fax job rows 0 to 8 are skipped this way, while the black rows are read as usual.
        INT value = 0;
        if (!(fax && row < kFirstBlackRow) && m_model)
            (void)m_model->GetOptionInt(std::string(kColorBalanceTable[row].feature), value);
        // Lines already written stay in the text: with 5 in row 4 (AJMM) it keeps AJCH, AJCM, AJCL
        // and AJMH.
        if (value < -3 || value > 3) return; // neither this row nor any later one
        // The range -3 to 3 becomes 0 to 6, so -3 is written as 0 and 1 as 4.
        WriteAttribute(text, kColorBalanceTable[row].code, std::to_string(value + 3));
    }
}

void CPjlCommand_PBLK::Append(std::string& text)
{
    std::string_view word;
    if (!Skips(*this, true, true) && EnabledOnWord(m_model, "PrintAsGray", word))
        WriteAttribute(text, "PBLK", word);
}

void CPjlCommand_TGRT::Append(std::string& text)
{
    std::string_view word;
    if (!Skips(*this, true, true) && WordOf(m_model, "TextSmoothing", kOnOff, word))
        WriteAttribute(text, "TGRT", word);
}

void CPjlCommand_GGRT::Append(std::string& text)
{
    std::string_view word;
    if (!Skips(*this, true, true) && WordOf(m_model, "LineSmoothing", kOnOff, word))
        WriteAttribute(text, "GGRT", word);
}

void CPjlCommand_IREC::Append(std::string& text)
{
    if (Skips(*this, true, true)) return;
    std::string option;
    if (!ReadOption("BitmapSmoothing", option)) return;
    // Unlike in EnabledOnWord, a readable option other than "On" gives OFF, "Fine" included.
    const bool on = option == "On" && IsFeatureEnabled(m_model, "BitmapSmoothing");
    WriteAttribute(text, "IREC", on ? "ON" : "OFF");
}

void CPjlCommand_RET::Append(std::string& text)
{
    std::string_view word;
    if (!Skips(*this, true, true) && EnabledOnWord(m_model, "ImageEnhancement", word))
        WriteSetLine(text, "RET", word, false);
}

void CPjlCommand_GRGU::Append(std::string& text)
{
    if (Skips(*this, true, true)) return;
    std::string guarantee, imager;
    // Both settings must be readable: an unknown imager means no line here, whereas GREN goes on
    // without it.
    if (!ReadOption("GrayGuaranteed", guarantee) || !ReadOption("pfsst_ImagerType", imager)) return;
    if (!IsOneOf(kGuaranteeImagers, imager)) return;
    // On this imager the quality can override the guarantee. "Standard" does so only together with
    // GuaranteePrint "Off", "HighQuality" in any case, and other qualities leave the option as
    // read.
    if (imager == "QCILED") {
        std::string quality;
        if (ReadOption("ImageQuality", quality)) {
            if (quality == "Standard" && IsOptionValue("GuaranteePrint", "Off")) guarantee = "Off";
            if (quality == "HighQuality") guarantee = "Off";
        }
    }
    // Grey output overrides the option on all the listed imagers. The option is replaced instead
    // of leaving the method, so the table still gives an explicit OFF line.
    if (IsOptionValue("OutputColor", "Gray")) guarantee = "Off";
    std::string_view word;
    if (FindOptionWord(kGrayGuarantees, guarantee, word)) WriteAttribute(text, "GRGU", word);
}

void CPjlCommand_TRAP::Append(std::string& text)
{
    std::string_view word;
    if (!Skips(*this, true, true) && WordOf(m_model, "Trapping", kOnOff, word))
        WriteAttribute(text, "TRAP", word);
}

void CPjlCommand_DSHP::Append(std::string& text)
{
    std::string_view word;
    if (!Skips(*this, true, true) && WordOf(m_model, "MTFCorrection", kOnOff, word))
        WriteAttribute(text, "DSHP", word);
}

void CPjlCommand_AOTB::Append(std::string& text)
{
    std::string_view word;
    // Skips alone would let a PCL job through, hence the separate test for KVL.
    if (GetPdlKind() == kPdlKvl && !Skips(*this, true, true) && WordOf(m_model, "BarcodeMode", kOnOff, word))
        WriteAttribute(text, "AOTB", word);
}

void CPjlCommand_FSCM::Append(std::string& text)
{
    std::string_view word;
    // The first flag is false, so a fax job still gets its FSCM line.
    if (!Skips(*this, false, true) && WordOf(m_model, "TransparentProcessing", kTransparencies, word))
        WriteAttribute(text, "FSCM", word);
}

} // namespace Zqpf

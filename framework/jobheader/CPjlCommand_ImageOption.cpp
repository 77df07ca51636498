/*
 * Turns image settings and job data into header text by appending to the string the caller passes
 * in. An Append first leaves for the PDL and job kinds it does not serve, so settings are read
 * only behind that gate. The setting items then map the option to a word and write one attribute,
 * while the comment items build whole lines themselves. The document name passes a chain of checks
 * before it is written.
 */
#include "framework/jobheader/CPjlCommand_ImageOption.h"

#include "framework/jobheader/CCheckStringCode.h"
#include "framework/jobheader/CJobInfo.h"
#include "framework/jobheader/option_tables.h"

#include "platform/sync.h"

#include <cstdio>

namespace Zqpf {

namespace {

constexpr std::string_view kGradationImagers[] = {"Brak", "BrakV2"};
constexpr OptionWord kSharpness[] = {{"None", "1"}, {"Low", "2"}, {"Medium", "3"}, {"High", "4"}};
constexpr OptionWord kOnOffWords[] = {{"On", "ON"}, {"Off", "OFF"}};

// The room the document name is read into: all its item can hold, in UTF-16 units and a NUL
// (the limit check cuts it to what the comment takes).
constexpr size_t kDocumentNameRoomBytes = 2 * (1045 + 1);

} // namespace

void CPjlCommand_GREN::Append(std::string& text)
{
    if (m_pdlKind == kPdlPostScript || GetJobKind() == JobKind::Form) return;
    std::string imager;
    // An unreadable imager type passes, because the list is consulted only after a successful
    // read. With "ZERO" the item ends here, before the guarantee can write OFF.
    if (ReadSetting("pfsst_ImagerType", imager) && !IsOneOf(kGradationImagers, imager)) return;
    if (IsOptionValue("GuaranteePrint", "On") || IsOptionValue("ImageQuality", "HighResolution")) {
        WriteAttribute(text, "GREN", "OFF");
        return;
    }
    std::string correction;
    // A readable option other than "On" becomes OFF, as no word table is consulted.
    if (ReadSetting("GradationCorrection", correction))
        WriteAttribute(text, "GREN", correction == "On" ? "ON" : "OFF");
}

void CPjlCommand_EMOD::Append(std::string& text)
{
    if (m_pdlKind != kPdlKvl || GetJobKind() == JobKind::Form) return;
    std::string mode;
    std::string_view value;
    if (ReadSetting("Vireolume", mode) && FindOptionWord(kOnOffWords, mode, value))
        WriteAttribute(text, "EMOD", value);
}

void CPjlCommand_IDFT::Append(std::string& text)
{
    const JobKind kind = GetJobKind();
    if (m_pdlKind == kPdlPostScript || kind == JobKind::Fax || kind == JobKind::Form) return;
    std::string sharpness;
    std::string_view value;
    if (ReadSetting("Sharpness", sharpness) && FindOptionWord(kSharpness, sharpness, value))
        WriteAttribute(text, "IDFT", value);
}

void CPjlCommand_COMMENTDATE::Append(std::string& text)
{
    if (m_pdlKind != kPdlPcl || GetJobKind() == JobKind::Form) return;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    AppendAt(text, now);
}

void CPjlCommand_COMMENTDATE::AppendAt(std::string& text, const SYSTEMTIME& time)
{
    char date[32];
    std::snprintf(date, sizeof date, "%02d/%02d/%04d", time.wMonth, time.wDay, time.wYear);
    char clock[32];
    std::snprintf(clock, sizeof clock, "%02d:%02d:%02d", time.wHour, time.wMinute, time.wSecond);
    WriteLine(text, std::string("@PJL COMMENT DATE=") + date);
    WriteLine(text, std::string("@PJL COMMENT TIME=") + clock);
}

void CPjlCommand_COMMENTDNAME::Append(std::string& text)
{
    if (m_pdlKind != kPdlPcl || GetJobKind() == JobKind::Form || !m_jobInfo) return;
    std::u16string name;
    if (!m_jobInfo->GetItemW(CJobInfo::DocumentName, name, kDocumentNameRoomBytes)) return;
    INT code = 0;
    // The limit check may shorten the name in place, 300 characters to 260 for example, so it has
    // to come before the checks and the encoding that work on the final name.
    if (!CheckLimitedString(kLimitDocumentName, name, code)) return;
    if (!CCheckStringCode(m_model, "PJLInfo", "ACNA").Check(name, false)) return;
    std::string bytes;
    // Both forms are tested because the line carries the encoded bytes without quotes: a name such
    // as "a\nb" would end the comment and leave its rest as a line of its own.
    if (!IsPjlSafeValueW(name) || !Encode(name, bytes) || !IsPjlSafeValue(bytes)) return;
    WriteLine(text, "@PJL COMMENT DNAME=" + bytes);
}

} // namespace Zqpf

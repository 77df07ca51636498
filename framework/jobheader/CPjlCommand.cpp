/*
 * Builds PJL text for a print job from the job information and the device model's settings. Run
 * fixes the line end and calls Append, which adds nothing here; the Write functions add single
 * lines. Those that take a value check it first, and a value with a quote or control character
 * costs the whole line, which LeftOut notes. The UTF-8 choice made in the constructor governs
 * checking, encoding and length limits alike. The readers at the end turn a missing model, job or
 * setting into a plain false or a default.
 */
#include "framework/jobheader/CPjlCommand.h"

#include "framework/foundation/text_helpers.h"
#include "framework/jobheader/CJobInfo.h"
#include "framework/jobheader/job_texts.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/codepage.h"
#include "platform/errors.h"

#include <climits>
#include <cstdio>
#include <iterator>
#include <list>

namespace Zqpf {

namespace {

// A double quote would end a quoted value early, and a line feed would end the PJL line so that
// the rest reads as a new command. DEL and the C1 controls, 0x7F to 0x9F, are refused as well.
// Surrogate halves pass, so characters beyond U+FFFF are allowed.
bool IsPjlSafeUnit(char32_t c)
{
    return c != u'"' && c >= 0x20 && !(c >= 0x7F && c <= 0x9F);
}

} // namespace

CPjlCommand::CPjlCommand(IDeviceModelMgr* model, CJobInfo* jobInfo) : m_model(model), m_jobInfo(jobInfo)
{
    // Read once, so a later change of the setting does not reach this object. Without a model the
    // answer is false and the ANSI code page applies.
    m_utf8 = IsOptionValue("pfsst_PJLUTF8", "On");
}

CPjlCommand::~CPjlCommand() = default;

void CPjlCommand::Append(std::string&) {}

std::string CPjlCommand::Run(INT pdlKind)
{
    m_pdlKind = pdlKind;
    // Must be set before Append, because the Write functions end their lines with it.
    m_lineEnd = pdlKind == kPdlPostScript ? "\r\n" : "\n";
    std::string text;
    Append(text);
    return text;
}

std::string CPjlCommand::RunWithSheetCount(INT pdlKind, const INT* sheetCount)
{
    // Keeps the pointer, not the number, and Run does not reset it. The count must stay alive for
    // as long as Append may read it.
    m_sheetCount = sheetCount;
    return Run(pdlKind);
}

// Unlike Run, sets neither the kind nor the line end; Append works with whatever these members
// already hold.
std::string CPjlCommand::RunPostScript()
{
    std::string text;
    Append(text);
    return text;
}

JobKind CPjlCommand::GetJobKind() const
{
    if (!m_jobInfo) return JobKind::NormalPrint;
    static constexpr struct
    {
        std::string_view text;
        JobKind kind;
    } kKinds[] = {
        {"NormalPrint", JobKind::NormalPrint},
        {"SecurePrint", JobKind::SecurePrint},
        {"SamplePrint", JobKind::SamplePrint},
        {"DelayedPrint", JobKind::DelayedPrint},
        {"Fax", JobKind::Fax},
        {"SaveToMailBox", JobKind::SaveToMailBox},
        {"Form", JobKind::Form},
    };
    const std::string type = m_jobInfo->GetItemString(CJobInfo::JobType);
    for (const auto& row : kKinds)
        if (type == row.text) return row.kind;
    // A missing or unknown job type counts as a normal print. The comparison is exact, including
    // case.
    return JobKind::NormalPrint;
}

bool CPjlCommand::ReadAsDevice(std::string_view value, std::u16string& characters) const
{
    characters.clear();
    // Answered here because MultiByteToWideChar reports a length of 0 as an error. The next check
    // keeps the size within int, as a negative length has another meaning to that function.
    if (value.empty()) return true;
    if (value.size() > static_cast<size_t>(INT_MAX)) return false;
    // Read as the device reads the job: strictly in UTF-8 (a device that meets a sequence that
    // is no UTF-8 reads it as it likes), else in the ANSI code page, whose undefined bytes read
    // as the C1 controls.
    const UINT codePage = m_utf8 ? CP_UTF8 : CP_ACP;
    const DWORD flags = m_utf8 ? MB_ERR_INVALID_CHARS : 0;
    const int size = static_cast<int>(value.size());
    // The first call only counts the UTF-16 units; the second fills a buffer of exactly that size
    // and must return the same count.
    const int count = MultiByteToWideChar(codePage, flags, value.data(), size, nullptr, 0);
    if (count <= 0) return false;
    characters.assign(static_cast<size_t>(count), u'\0');
    return MultiByteToWideChar(codePage, flags, value.data(), size, characters.data(), count) == count;
}

// Judges decoded characters, not bytes. In UTF-8 the letter U+00C9 is C3 89, and its second byte
// alone would look like a C1 control.
bool CPjlCommand::IsPjlSafeValue(std::string_view value) const
{
    std::u16string characters;
    return ReadAsDevice(value, characters) && IsPjlSafeValueW(characters);
}

std::string CPjlCommand::UnsafeReason(std::string_view value) const
{
    std::u16string characters;
    if (!ReadAsDevice(value, characters)) return "bytes that do not read as text";
    return UnsafeCharacterNameW(characters);
}

bool CPjlCommand::IsPjlSafeValueW(std::u16string_view value)
{
    for (const char16_t c : value)
        if (!IsPjlSafeUnit(c)) return false;
    return true;
}

namespace {

// Gives "LF (U+000A)" for the named codes and, for example, "the control character U+0085" for the
// others.
std::string CharacterName(char32_t c)
{
    if (c == u'"') return "a double quote";
    static constexpr const char* kNames[] = {"NUL", "TAB", "LF", "CR", "ESC"};
    static constexpr char32_t kCodes[] = {0x00, 0x09, 0x0A, 0x0D, 0x1B};
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(c));
    for (size_t i = 0; i < std::size(kCodes); ++i)
        if (c == kCodes[i]) return std::string(kNames[i]) + " (" + code + ")";
    return std::string("the control character ") + code;
}

} // namespace

// Scans bytes without knowing the code page and names the first unsafe character, or returns an
// empty text. For C2 85 the second byte equals the code point, since 2 * 64 + 5 = 0x85, so it can
// be named directly.
std::string CPjlCommand::UnsafeCharacterName(std::string_view value)
{
    for (size_t i = 0; i < value.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(value[i]);
        if (b == '"' || b < 0x20 || b == 0x7F) return CharacterName(b);
        // U+0080 to U+009F in UTF-8: C2 80 to C2 9F.
        if (b == 0xC2 && i + 1 < value.size()) {
            const unsigned char next = static_cast<unsigned char>(value[i + 1]);
            if (next >= 0x80 && next <= 0x9F) return CharacterName(next);
        }
    }
    return {};
}

std::string CPjlCommand::UnsafeCharacterNameW(std::u16string_view value)
{
    for (const char16_t c : value)
        if (!IsPjlSafeUnit(c)) return CharacterName(c);
    return {};
}

// Always returns false, so that a writer can note the line and fail in one statement. It keeps the
// line's name and the character's name, not the value. Run does not clear the list, so entries of
// several runs add up.
bool CPjlCommand::LeftOut(std::string line, std::string character)
{
    m_leftOut.push_back({std::move(line), std::move(character)});
    return false;
}

// Uses the same code page choice as ReadAsDevice, so encoded bytes are later checked in the
// encoding they were written in.
bool CPjlCommand::Encode(std::u16string_view value, std::string& bytes) const
{
    return ConvertToCodePage(value, m_utf8 ? CP_UTF8 : CP_ACP, bytes, nullptr);
}

// Adds the line unchecked, unlike the writers below, so the caller answers for its content.
void CPjlCommand::WriteLine(std::string& text, std::string_view line)
{
    text.append(line);
    text.append(m_lineEnd);
}

bool CPjlCommand::WriteSetLine(std::string& text, std::string_view name, std::string_view value, bool quoted)
{
    // Checked before anything is appended, so a refused value leaves the text untouched.
    if (!IsPjlSafeValue(value)) return LeftOut("@PJL SET " + std::string(name), UnsafeReason(value));
    text.append("@PJL SET ").append(name).append("=");
    if (quoted) {
        text.append("\"").append(value).append("\"");
    } else {
        text.append(value);
    }
    text.append(m_lineEnd);
    return true;
}

bool CPjlCommand::WriteJobNameLine(std::string& text, std::u16string_view value)
{
    std::string bytes;
    // The wide text is checked first so that the note names the original character; WriteSetLine
    // then checks the encoded bytes again. A failed conversion also returns false but leaves no
    // note.
    if (!IsPjlSafeValueW(value)) return LeftOut("@PJL SET JOBNAME", UnsafeCharacterNameW(value));
    if (!Encode(value, bytes)) return false;
    return WriteSetLine(text, "JOBNAME", bytes, true);
}

// Code FAXN with value 1 gives @PJL SET JOBATTR="@FAXN=1". Only the value is checked; the code is
// taken as given.
bool CPjlCommand::WriteAttribute(std::string& text, std::string_view code, std::string_view value)
{
    if (!IsPjlSafeValue(value))
        return LeftOut("@PJL SET JOBATTR=\"@" + std::string(code), UnsafeReason(value));
    text.append("@PJL SET JOBATTR=\"@").append(code).append("=").append(value).append("\"").append(m_lineEnd);
    return true;
}

bool CPjlCommand::WriteAttributeW(std::string& text, std::string_view code, std::u16string_view value)
{
    std::string bytes;
    if (!IsPjlSafeValueW(value))
        return LeftOut("@PJL SET JOBATTR=\"@" + std::string(code), UnsafeCharacterNameW(value));
    if (!Encode(value, bytes)) return false;
    return WriteAttribute(text, code, bytes);
}

void CPjlCommand::WriteAttributeWOrEmpty(std::string& text, std::string_view code, std::u16string_view value)
{
    // The attribute still appears, with nothing after the equals sign, when the value cannot be
    // written. An empty value passes the check, and the note on the refused one remains.
    if (!WriteAttributeW(text, code, value)) WriteAttribute(text, code, "");
}

// The prepared text brings its own name, equals sign and any leading @. An empty text is skipped
// without a note. For a refused one the note keeps the part before the first equals sign, or the
// whole text if there is none.
bool CPjlCommand::WriteRawAttribute(std::string& text, std::string_view prepared)
{
    if (prepared.empty()) return false;
    if (!IsPjlSafeValue(prepared)) {
        const size_t equals = prepared.find('=');
        return LeftOut("@PJL SET JOBATTR=\"" + std::string(prepared.substr(0, equals)),
                       UnsafeReason(prepared));
    }
    text.append("@PJL SET JOBATTR=\"").append(prepared).append("\"").append(m_lineEnd);
    return true;
}

const PjlStringLimit& CPjlCommand::GetLimit(WORD id) const
{
    for (const PjlStringLimit& entry : m_limits)
        if (entry.id == id) return entry;
    // An unknown id gets the last entry, so the table must not be empty and its last row serves as
    // the default.
    return m_limits.back();
}

// Changes the first entry with the id, the same one GetLimit finds. Id 0 is refused, and an
// unknown id changes nothing instead of reaching the default row.
bool CPjlCommand::SetLimitMax(WORD id, WORD maximum)
{
    if (id == 0) return false;
    for (PjlStringLimit& entry : m_limits) {
        if (entry.id == id) {
            entry.maximum = maximum;
            return true;
        }
    }
    return false;
}

bool CPjlCommand::CheckLimitedString(WORD id, std::u16string& text, INT& code) const
{
    const PjlStringLimit& limit = GetLimit(id);
    if (m_utf8) return CheckLimitedStringUtf8(text, limit.flags, limit.minimum, limit.maximum, code);
    return FitWideStringToBytes(text, limit.flags, limit.minimum, limit.maximum, code);
}

// Lengths count UTF-16 units, so a character beyond U+FFFF counts as two. The maximum matters only
// with the length-only or the cut flag, and length-only skips the character checks. The text may
// be shortened in place.
bool CPjlCommand::CheckLimitedStringUtf8(std::u16string& text, DWORD flags, WORD minimum, WORD maximum,
                                         INT& code) const
{
    code = kStringOk;
    if ((flags & kStringEmptyIsError) && text.empty()) {
        code = kStringEmpty;
        return false;
    }
    if (flags & kStringLengthOnly) {
        if (text.size() <= maximum) return true;
        code = kStringTooLong;
        return false;
    }
    // Cutting comes before the character check, so a bad character past the maximum does no harm:
    // with a maximum of 8, only the first 8 units of a 10-unit text are judged.
    if ((flags & kStringCutToMaximum) && text.size() > maximum) {
        // A maximum of 0 leaves nothing (TruncateString cuts only to a positive count).
        if (maximum == 0)
            text.clear();
        else
            TruncateString(text, maximum, false);
        if (text.empty()) {
            code = kStringEmpty;
            return false;
        }
    }
    if (!IsPrintableInAnsiCodePage(text)) {
        code = kStringBadChars;
        return false;
    }
    if ((flags & kStringBlankIsError) && IsBlankString(text)) {
        code = kStringBadChars;
        return false;
    }
    if (minimum >= 1 && text.size() < minimum) {
        code = kStringTooShort;
        return false;
    }
    return true;
}

// Single bytes must lie in 0x20 to 0x7E or from 0xA1 up; in code page 1252 the euro sign, 0x80, is
// therefore refused. A text that is empty or fails to convert counts as printable.
bool CPjlCommand::IsPrintableInAnsiCodePage(std::u16string_view text)
{
    std::string bytes;
    if (!ConvertToCodePage(text, CP_ACP, bytes, nullptr) || bytes.empty()) return true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const BYTE b = static_cast<BYTE>(bytes[i]);
        // A lead byte and its trail byte are accepted as a pair. Judged singly, a valid pair such
        // as 83 80 in code page 932 would fail the range test.
        if (IsDBCSLeadByteEx(CP_ACP, b)) {
            ++i;
            continue;
        }
        if (!((b >= 0x20 && b <= 0x7E) || b >= 0xA1)) return false;
    }
    return true;
}

bool CPjlCommand::GetOptionOrDefault(const std::string& feature, std::string& value) const
{
    if (!m_model) return false;
    if (m_model->GetOptionString(feature, value) == S_OK) return true;
    std::list<std::string> defaults;
    // Only the first default is used when the model has no current option for the feature.
    if (m_model->GetFeatureAttributeString(feature, "DefaultOption", defaults) != S_OK || defaults.empty())
        return false;
    value = defaults.front();
    return true;
}

bool CPjlCommand::ReadOption(const std::string& feature, std::string& value) const
{
    // Cleared first so that no earlier text of the caller remains. An option that reads as empty
    // still gives true; ReadSetting treats it as not set.
    value.clear();
    return m_model && m_model->GetOptionString(feature, value) == S_OK;
}

bool CPjlCommand::ReadSetting(const std::string& feature, std::string& value) const
{
    if (ReadOption(feature, value) && !value.empty()) return true;
    value.clear();
    return false;
}

bool CPjlCommand::ReadOptionW(const std::string& feature, std::u16string& value) const
{
    value.clear();
    return m_model && m_model->GetOptionW(feature, value) == S_OK;
}

bool CPjlCommand::IsAccountingEnabled() const
{
    std::string system;
    // Any readable value other than "None" counts, while an unreadable one means no accounting.
    return ReadOption("AccountingSystem", system) && system != "None";
}

bool CPjlCommand::UsesAccountId() const
{
    std::string system;
    // The result is ignored on purpose: a failed read does not equal "UseTool", so the selection
    // below decides.
    ReadOption("AccountingSystem", system);
    if (system == "UseTool") return false;
    std::string selection;
    ReadOption("AccountIDSelection", selection);
    return selection == "BillingID" || selection == "UseAll";
}

bool CPjlCommand::UsesSecondAccountSet() const
{
    return (accounting::ReadFlags(GetAccountingRecord()) & accounting::kPopupValues) != 0;
}

accounting::Record CPjlCommand::GetAccountingRecord() const
{
    accounting::Record record{};
    if (m_jobInfo && m_jobInfo->GetItemSize(CJobInfo::AccountingRecord) != 0 &&
        !m_jobInfo->GetBinaryItem(record))
        record.fill(0);
    return record;
}

bool CPjlCommand::GetUsableOverride(UINT id, size_t maxBytes, std::u16string& text) const
{
    text.clear();
    // The stored size is tested before the text is fetched, so an oversized item is refused and
    // not cut.
    if (!m_jobInfo || m_jobInfo->GetItemSize(id) > maxBytes) return false;
    if (!m_jobInfo->GetOverrideItemW(id, text, maxBytes)) return false;
    if (IsPjlSafeValueW(text)) return true;
    // An unsafe override is emptied, so the caller cannot use it by overlooking the false.
    text.clear();
    return false;
}

// Exact comparison. A missing model or an unreadable option gives false, whatever value is
// expected.
bool CPjlCommand::IsOptionValue(const std::string& feature, std::string_view expected) const
{
    std::string value;
    return m_model && m_model->GetOptionString(feature, value) == S_OK && value == expected;
}

} // namespace Zqpf

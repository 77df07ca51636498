/*
 * Tests a text against character lists read from the device model. The constructors load all five
 * lists once through LoadLists and ParseByteList, so an existing object does not see later changes
 * to those attributes. Check then takes one of two paths: the bytes of the device code page, or
 * CheckWithSystemCodePage for UTF-8 PJL. Both walk the text with the same small range and
 * forbidden tests, which read only the loaded lists. The code page and the UTF-8 setting are asked
 * of the model at each Check, so the manager must outlive the object.
 */
#include "framework/jobheader/CCheckStringCode.h"

#include "framework/jobheader/job_texts.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/devcaps/device_caps.h"

#include "platform/codepage.h"
#include "platform/errors.h"

#include <list>

namespace Zqpf {

namespace {

// Answers -1 for anything but a digit, so callers compare with 0 before they use the value.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// One entry of a list: blanks, an optional "0x", hexadecimal digits. False without a digit.
bool ParseListEntry(std::string_view entry, BYTE& value)
{
    size_t i = 0;
    while (i < entry.size() && (entry[i] == ' ' || (entry[i] >= '\t' && entry[i] <= '\r'))) ++i;
    // The prefix is skipped only when a hexadecimal digit follows it. A bare "0x" therefore still
    // counts as an entry: its leading zero is read as the number 0 and the scan stops at the "x".
    if (i + 2 < entry.size() && entry[i] == '0' && (entry[i + 1] == 'x' || entry[i + 1] == 'X') &&
        HexDigit(entry[i + 2]) >= 0)
        i += 2;
    UINT64 number = 0;
    bool digit = false;
    for (; i < entry.size() && HexDigit(entry[i]) >= 0; ++i) {
        digit = true;
        // A number beyond 32 bits reads as the largest one, as the system's conversion does.
        number = number > 0xFFFFFFFFull ? number : number * 16 + static_cast<UINT64>(HexDigit(entry[i]));
    }
    // For "123456789A" the number passes 32 bits at the ninth digit and stops growing there.
    // Clamping it makes the byte below FF instead of 89, the low byte of the number reached so
    // far.
    if (number > 0xFFFFFFFFull) number = 0xFFFFFFFFull;
    value = static_cast<BYTE>(number & 0xFF);
    return digit;
}

} // namespace

std::vector<BYTE> ParseByteList(const std::vector<std::string>& values)
{
    std::vector<BYTE> bytes;
    for (const std::string& value : values) {
        std::string_view rest(value);
        while (true) {
            const size_t comma = rest.find(',');
            BYTE b = 0;
            // Characters behind the digits are ignored. An entry without digits is dropped, not
            // stored as 0, so "20,,7E" still forms the pair 20, 7E.
            if (ParseListEntry(rest.substr(0, comma), b)) bytes.push_back(b);
            // Tested after the parse because the last piece has no comma behind it; with npos the
            // substr above takes everything that is left.
            if (comma == std::string_view::npos) break;
            rest.remove_prefix(comma + 1);
        }
    }
    return bytes;
}

CCheckStringCode::CCheckStringCode(IDeviceModelMgr* model, const std::string& feature)
    : m_model(model), m_feature(feature)
{
    LoadLists(feature, nullptr);
}

CCheckStringCode::CCheckStringCode(IDeviceModelMgr* model, const std::string& feature,
                                   const std::string& option)
    : m_model(model), m_feature(feature), m_option(option)
{
    LoadLists(feature, &option);
}

CCheckStringCode::~CCheckStringCode() = default;

// A null `option` selects the attributes of the feature itself. The values of one attribute are
// joined into a single list, so a group may even begin in one value and end in the next.
void CCheckStringCode::LoadLists(const std::string& feature, const std::string* option)
{
    const auto load = [&](const char* attribute, std::vector<BYTE>& list) {
        list.clear();
        if (!m_model) return;
        std::list<std::string> values;
        const HRESULT hr = option ? m_model->GetOptionAttributeString(feature, *option, attribute, values)
                                  : m_model->GetFeatureAttributeString(feature, attribute, values);
        // Without a model, or on any result but S_OK, the list stays empty, which the checks treat
        // as "nothing listed".
        if (hr != S_OK) return;
        list = ParseByteList(std::vector<std::string>(values.begin(), values.end()));
    };
    load("*MinMaxSb:", m_singleRanges);
    load("*InhibitCharsSb:", m_singleForbidden);
    load("*MinMaxDb:", m_doubleRanges);
    load("*MinMaxUnicode:", m_unicodeRanges);
    load("*InhibitCharsDb:", m_doubleForbidden);
}

// Both ends belong to the range. An empty list matches no byte, so a caller for whom "no ranges"
// means "no limit" must test for emptiness first.
bool CCheckStringCode::IsInSingleByteRange(BYTE b) const
{
    // Pairs in order; an odd last byte ends the search.
    for (size_t i = 0; i + 1 < m_singleRanges.size(); i += 2)
        if (b >= m_singleRanges[i] && b <= m_singleRanges[i + 1]) return true;
    return false;
}

bool CCheckStringCode::IsForbiddenSingle(BYTE b) const
{
    for (const BYTE f : m_singleForbidden)
        if (f == b) return true;
    return false;
}

bool CCheckStringCode::IsForbiddenDouble(BYTE lead, BYTE trail) const
{
    for (size_t i = 0; i + 1 < m_doubleForbidden.size(); i += 2)
        if (m_doubleForbidden[i] == lead && m_doubleForbidden[i + 1] == trail) return true;
    return false;
}

bool CCheckStringCode::IsInDoubleByteRange(BYTE lead, BYTE trail) const
{
    if (m_doubleRanges.size() % 4 != 0) return false;
    // Lead and trail are compared as one number, not each by itself. With the range 81,40,9F,FC
    // the pair 85 10 is inside, as 0x8510 lies between 0x8140 and 0x9FFC, although its trail 10 is
    // below 40.
    const UINT value = lead * 256u + trail;
    for (size_t i = 0; i < m_doubleRanges.size(); i += 4) {
        const UINT low = m_doubleRanges[i] * 256u + m_doubleRanges[i + 1];
        const UINT high = m_doubleRanges[i + 2] * 256u + m_doubleRanges[i + 3];
        if (value >= low && value <= high) return true;
    }
    return false;
}

bool CCheckStringCode::Check(std::u16string_view text, bool singleByteOnly) const
{
    const UINT codePage = static_cast<UINT>(GetDeviceCodePage(m_model));
    if (IsPJLUTF8(m_model) && !singleByteOnly) return CheckWithSystemCodePage(text);

    std::string bytes;
    bool defaulted = false;
    if (!ConvertToCodePage(text, codePage, bytes, &defaulted) || bytes.empty()) return true;
    // When only double-byte ranges are listed the loop below still runs, and every single byte
    // then fails against the empty single-byte list.
    if (m_singleRanges.empty()) {
        if (m_doubleRanges.empty() || singleByteOnly) return true;
    }
    // Placed after the exits for missing ranges, so a replaced character matters only when there
    // are ranges to hold it against.
    if (defaulted) return false;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const BYTE b = static_cast<BYTE>(bytes[i]);
        if (IsDBCSLeadByteEx(codePage, b)) {
            // A lead byte at the very end has no trail to read and is refused.
            if (singleByteOnly || i + 1 >= bytes.size()) return false;
            const BYTE trail = static_cast<BYTE>(bytes[i + 1]);
            if (!IsInDoubleByteRange(b, trail) || IsForbiddenDouble(b, trail)) return false;
            // Steps over the trail byte, which would otherwise be tested as a character of its
            // own.
            ++i;
        } else if (!IsInSingleByteRange(b) || IsForbiddenSingle(b)) {
            return false;
        }
    }
    return true;
}

bool CCheckStringCode::CheckWithSystemCodePage(std::u16string_view text) const
{
    if (!m_unicodeRanges.empty() && !text.empty()) {
        if (m_unicodeRanges.size() % 4 != 0) return false;
        // Units are tested one by one, so a character outside the basic plane passes only if the
        // ranges cover both of its surrogates.
        for (const char16_t unit : text) {
            bool inside = false;
            for (size_t i = 0; i < m_unicodeRanges.size() && !inside; i += 4) {
                const UINT low = m_unicodeRanges[i] * 256u + m_unicodeRanges[i + 1];
                const UINT high = m_unicodeRanges[i + 2] * 256u + m_unicodeRanges[i + 3];
                inside = unit >= low && unit <= high;
            }
            if (!inside) return false;
        }
    }
    std::string bytes;
    // Without single-byte ranges the forbidden single bytes are not looked at either.
    if (!ConvertToCodePage(text, CP_ACP, bytes, nullptr) || bytes.empty() || m_singleRanges.empty())
        return true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        const BYTE b = static_cast<BYTE>(bytes[i]);
        if (IsDBCSLeadByteEx(CP_ACP, b)) {
            ++i; // double-byte characters are not tested here
        } else if (!IsInSingleByteRange(b) || IsForbiddenSingle(b)) {
            return false;
        }
    }
    return true;
}

} // namespace Zqpf

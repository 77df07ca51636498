/*
 * Keeps account settings as text by feature keyword and converts them to and from two printer data
 * values. Save packs the on/off features into one flags number and writes the others as name=value
 * lines; Load reverses this through Set. Two tables drive the packing, the unpacking and the check
 * of which keywords are accepted, so a row added there reaches all three.
 */
#include "framework/settings/CDevicePortal.h"

#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"

#include <array>
#include <string>

namespace Zqpf {

namespace {

constexpr std::u16string_view kAccountMode = u"AccountMode";
constexpr std::u16string_view kUser = u"User";
constexpr std::u16string_view kAdministrator = u"Administrator";
constexpr std::u16string_view kFlags = u"Flags";

struct CFlagFeature
{
    std::u16string_view feature;
    DWORD bit;
    std::u16string_view on, off;
};
// Save ORs the bits of the features that are on: EnterName together with HideAccountID_Admin at
// True is 0x01 | 0x10, written as "Flags=17".
constexpr std::array<CFlagFeature, 5> kFlagFeatures = {{
    {u"SpecifyJobOwnerName_Admin", 0x01, u"EnterName", u"LoginName"},
    {u"AccountPopup_Admin", 0x02, u"On", u"Off"},
    {u"DisplayPreviousAccountSettings_Admin", 0x04, u"True", u"False"},
    {u"HideJobOwnerName_Admin", 0x08, u"True", u"False"},
    {u"HideAccountID_Admin", 0x10, u"True", u"False"},
}};

struct CValueFeature
{
    std::u16string_view feature;
    std::u16string_view storedAs;
};
// Row order matters: Save writes the lines in this order, and IsAccountSecret picks the password
// rows by their positions 2 and 4.
constexpr std::array<CValueFeature, 5> kValueFeatures = {{
    {u"JobOwnerName_Admin", u"UserId"},
    {u"AccountID_Admin", u"AccountId"},
    {u"JobOwnerNamePassword_Admin", u"Password"},
    {u"BillingID_Admin", u"ChargeUserId"},
    {u"BillingIDPassword_Admin", u"ChargePassword"},
}};

// The leading signed decimal of `text` (an optional sign, then digits), wrapping modulo 2^32;
// 0 without digits.
DWORD LeadingDecimal(std::u16string_view text)
{
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == u'-' || text[i] == u'+')) negative = text[i++] == u'-';
    DWORD value = 0;
    for (; i < text.size() && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = value * 10u + static_cast<DWORD>(text[i] - u'0');
    // Unsigned subtraction wraps: "-1" becomes 0xFFFFFFFF, which Load reads as every flag set.
    return negative ? 0u - value : value;
}

} // namespace

CDevicePortal::CDevicePortal() = default;

CDevicePortal::~CDevicePortal() = default;

bool CDevicePortal::Get(std::u16string_view keyword, std::u16string* value) const
{
    if (!IsAccountKey(keyword)) return false;
    const auto found = m_values.find(std::u16string(keyword));
    if (found == m_values.end()) return false;
    // A null pointer merely tests for presence; on a miss the caller's string is left as it was.
    if (value) *value = found->second;
    return true;
}

bool CDevicePortal::Set(std::u16string_view keyword, std::u16string_view value)
{
    if (!IsAccountKey(keyword)) return false;
    m_values[std::u16string(keyword)] = std::u16string(value);
    return true;
}

bool CDevicePortal::Save(HANDLE printer)
{
    std::u16string value;
    // A missing AccountMode is stored as 0, so a later Load turns it into Administrator.
    const DWORD mode = Get(kAccountMode, &value) && value == kUser ? 1 : 0;
    if (!SetPrinterDataDword(printer, u"", kAccountModeValue, mode)) return false;
    // A flag feature without a value leaves its bit clear, so a later Load gives it its off value.
    DWORD flags = 0;
    for (const CFlagFeature& flag : kFlagFeatures)
        if (Get(flag.feature, &value) && value == flag.on) flags |= flag.bit;
    std::vector<std::u16string> lines;
    lines.push_back(std::u16string(kFlags) + u"=" + Utf8ToWString(std::to_string(flags)));
    // A feature set to an empty text still gets its line, such as "UserId="; only one without a
    // value is left out.
    for (const CValueFeature& feature : kValueFeatures)
        if (Get(feature.feature, &value)) lines.push_back(std::u16string(feature.storedAs) + u"=" + value);
    return SetPrinterDataMultiSz(printer, u"", kAccountInfoValue, lines);
}

bool CDevicePortal::Load(HANDLE printer)
{
    bool read = false;
    DWORD mode = 0;
    if (GetPrinterDataDword(printer, u"", kAccountModeValue, mode)) {
        Set(kAccountMode, mode == 1 ? kUser : kAdministrator);
        read = true;
    }
    std::vector<std::u16string> lines;
    if (!GetPrinterDataMultiSz(printer, u"", kAccountInfoValue, lines) || lines.empty()) return read;
    bool flagsSeen = false;
    DWORD flags = 0;
    for (const std::u16string& line : lines) {
        const size_t equals = line.find(u'=');
        if (equals == std::u16string::npos) continue;
        const std::u16string_view key = std::u16string_view(line).substr(0, equals);
        // Later equals signs stay in the value: "UserId=a=b" yields "a=b".
        const std::u16string_view rest = std::u16string_view(line).substr(equals + 1);
        if (key == kFlags) {
            flags = LeadingDecimal(rest);
            flagsSeen = true;
            continue;
        }
        for (const CValueFeature& feature : kValueFeatures) {
            if (feature.storedAs != key) continue;
            Set(feature.feature, rest);
            break;
        }
    }
    // Applied after the loop, so the last Flags line wins if there are several. Bits outside the
    // table are ignored: 33 (0x21) sets SpecifyJobOwnerName_Admin to EnterName and the other four
    // to their off values.
    if (flagsSeen)
        for (const CFlagFeature& flag : kFlagFeatures)
            Set(flag.feature, (flags & flag.bit) ? flag.on : flag.off);
    return true;
}

bool CDevicePortal::IsAccountKey(std::u16string_view keyword)
{
    if (keyword == kAccountMode) return true;
    for (const CFlagFeature& flag : kFlagFeatures)
        if (flag.feature == keyword) return true;
    for (const CValueFeature& feature : kValueFeatures)
        if (feature.feature == keyword) return true;
    return false;
}

bool CDevicePortal::IsAccountSecret(std::u16string_view keyword)
{
    return keyword == kValueFeatures[2].feature || keyword == kValueFeatures[4].feature;
}

} // namespace Zqpf

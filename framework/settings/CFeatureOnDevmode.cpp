/*
 * Converts between the text of a printer feature and its bytes in a caller's buffer, as the
 * feature's layout entry prescribes. Text enters through SetText, which picks a typed setter by
 * the entry's type; the setters end in WriteRaw, and the getters take the reverse way. The
 * pick-one class maps option names to numbers taken from the description, while the other class
 * parses and formats the value itself. CheckText makes a trial set on a scratch buffer and words
 * the limit when it fails. The buffer is passed in on each call; the objects cache default texts,
 * options and returned texts.
 */
#include "framework/settings/CFeatureOnDevmode.h"

#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/foundation/strings.h"

#include "platform/errors.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <limits>
#include <list>
#include <string_view>
#include <vector>

namespace Zqpf {

namespace {

// Char counts as a number here although TypeRange gives it no range: a pick-one feature may keep
// its option number in a char element, while the free-value class treats char as text.
bool IsSignedType(BYTE type)
{
    return type == kDataTypeChar || type == kDataTypeShort || type == kDataTypeLong;
}

// Bit is in neither list, so the numeric setters and getters refuse it.
bool IsUnsignedType(BYTE type)
{
    return type == kDataTypeBool || type == kDataTypeByte || type == kDataTypeWord || type == kDataTypeDword;
}

// The leading decimal number of a text as atoi reads it (blanks, a sign, digits), saturated at
// the 32-bit limits instead of overflowing.
INT32 LeadingInt(const char* text)
{
    if (!text) return 0;
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    INT64 value = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        value = value * 10 + (*p - '0');
        // Stopping just past 2147483648 keeps the sum far from 64-bit overflow, and that number
        // itself must pass so that -2147483648 is exact. For -99999999999 the loop stops at
        // 9999999999, which is negated and clamped to -2147483648.
        if (value > INT64(std::numeric_limits<INT32>::max()) + 1) break;
    }
    if (negative) value = -value;
    return static_cast<INT32>(
        std::clamp<INT64>(value, std::numeric_limits<INT32>::min(), std::numeric_limits<INT32>::max()));
}

// A number as "%lf" reads it: blanks, an optional sign, then the longest number; 0 when none.
double ScanDouble(const char* text)
{
    const char* p = text;
    while (*p == ' ' || (*p >= '\t' && *p <= '\r')) ++p;
    // from_chars takes no '+', so it is skipped here; before a '-' it stays, so that +-5 gives 0
    // and not -5.
    if (*p == '+' && p[1] != '-') ++p;
    double value = 0;
    const char* end = p + std::strlen(p);
    if (std::from_chars(p, end, value).ec != std::errc()) return 0;
    return value;
}

// A strict decimal: an optional '-' when `allowSign`, then digits, the whole text; the empty
// text is 0. False for anything else and beyond 64 bits.
bool ParseDecimal(std::string_view text, bool allowSign, INT64* out)
{
    if (text.empty()) {
        *out = 0;
        return true;
    }
    // Refused before parsing, so that -0 fails too for an unsigned type. A leading '+' or blank
    // fails in from_chars.
    if (!allowSign && text.front() == '-') return false;
    if (text.front() == '-' && text.size() == 1) return false;
    INT64 value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    *out = value;
    return true;
}

// A limit of the description: a decimal (with an optional '-') or "0x" hexadecimal number.
bool ParseLimit(std::string_view text, INT64* out)
{
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        UINT64 value = 0;
        const auto [end, error] = std::from_chars(text.data() + 2, text.data() + text.size(), value, 16);
        if (error != std::errc() || end != text.data() + text.size() ||
            value > UINT64(std::numeric_limits<INT64>::max()))
            return false;
        *out = static_cast<INT64>(value);
        return true;
    }
    // The empty text is turned away first, because ParseDecimal would make it a limit of 0.
    return !text.empty() && ParseDecimal(text, true, out);
}

// The numbers a numeric type holds in its element size; false for a type that holds none.
bool TypeRange(BYTE type, WORD count, INT64* low, INT64* high)
{
    // The limits are written before the count is judged, so they mean nothing when the result is
    // false. A count other than 1 does not hold one single number; that is what sends a byte array
    // on to the hexadecimal handling in CheckText.
    switch (type) {
    case kDataTypeShort:
        *low = std::numeric_limits<INT16>::min(), *high = std::numeric_limits<INT16>::max();
        return count == 1;
    case kDataTypeLong:
        *low = std::numeric_limits<INT32>::min(), *high = std::numeric_limits<INT32>::max();
        return count == 1;
    case kDataTypeByte:
        *low = 0, *high = 0xFF;
        return count == 1;
    case kDataTypeWord:
        *low = 0, *high = 0xFFFF;
        return count == 1;
    case kDataTypeDword:
        *low = 0, *high = 0xFFFFFFFF;
        return count == 1;
    default:
        return false;
    }
}

// The number of a text for a numeric type, strictly and within the type; false otherwise.
bool NumberOf(const char* text, BYTE type, WORD count, INT64* out)
{
    // The sign is allowed just where the type reaches below 0. For a byte, 255 passes while 256
    // and -1 fail; the empty text gives 0. The result is written on success alone.
    INT64 low = 0, high = 0, value = 0;
    if (!TypeRange(type, count, &low, &high) || !ParseDecimal(text, low < 0, &value) || value < low ||
        value > high)
        return false;
    *out = value;
    return true;
}

// A double as "%lf" writes it: fixed notation with six decimals.
bool FormatDouble(double value, std::string* out)
{
    // The largest double needs 309 digits; a sign, a point and six decimals make that 317
    // characters, so the buffer holds every finite value.
    char buffer[512];
    const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, 6);
    if (result.ec != std::errc()) return false;
    out->assign(buffer, result.ptr);
    return true;
}

} // namespace

// --- CFeatureOnDevmode ------------------------------------------------------------------------

CFeatureOnDevmode::CFeatureOnDevmode(const CDeviceDescription_PlugIn* description,
                                     const CFeatureLayoutEntry& entry)
    : m_entry(entry), m_description(description)
{
}

CFeatureOnDevmode::~CFeatureOnDevmode() = default;

// The length counts bytes, not characters. A text longer than the field is cut without a
// terminator, so SetText checks the length first.
bool CFeatureOnDevmode::SetString(BYTE* buffer, const WCHAR* text, DWORD bytes)
{
    if (m_entry.TypeId() != kDataTypeStr) return false;
    return WriteRaw(buffer, text, bytes);
}

bool CFeatureOnDevmode::SetFloat(BYTE* buffer, double value)
{
    if (!buffer || m_entry.count != 1) return false;
    if (m_entry.TypeId() == kDataTypeFloat && m_entry.elementSize == sizeof(float)) {
        const float f = static_cast<float>(value);
        return WriteRaw(buffer, &f, sizeof(f));
    }
    if (m_entry.TypeId() == kDataTypeDouble && m_entry.elementSize == sizeof(double))
        return WriteRaw(buffer, &value, sizeof(value));
    return false;
}

bool CFeatureOnDevmode::SetUnsigned(BYTE* buffer, DWORD value)
{
    if (!buffer || m_entry.count != 1 || !IsUnsignedType(m_entry.TypeId()) || m_entry.elementSize > 4)
        return false;
    // Lowest byte first, whatever the byte order of the machine. Only elementSize bytes are
    // written, so 0x1234 in a one-byte element becomes 0x34; a caller must check the range before.
    BYTE bytes[4] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16), BYTE(value >> 24)};
    return WriteRaw(buffer, bytes, m_entry.elementSize);
}

bool CFeatureOnDevmode::SetInt(BYTE* buffer, INT32 value)
{
    if (!buffer || m_entry.count != 1 || !IsSignedType(m_entry.TypeId()) || m_entry.elementSize > 4)
        return false;
    // The conversion keeps the two's complement bits: -2 is 0xFFFFFFFE, and a two-byte element
    // gets FE FF.
    const DWORD u = static_cast<DWORD>(value);
    BYTE bytes[4] = {BYTE(u), BYTE(u >> 8), BYTE(u >> 16), BYTE(u >> 24)};
    return WriteRaw(buffer, bytes, m_entry.elementSize);
}

bool CFeatureOnDevmode::WriteRaw(BYTE* buffer, const void* bytes, DWORD length)
{
    if (!buffer || (!bytes && length != 0)) return false;
    const DWORD size = GetByteSize();
    BYTE* value = Value(buffer);
    // Clearing the whole field first removes the tail of a longer old value. Bytes beyond the
    // field are dropped, and a length of 0 just clears it.
    std::memset(value, 0, size);
    if (length != 0) std::memcpy(value, bytes, std::min(size, length));
    return true;
}

bool CFeatureOnDevmode::GetString(const BYTE* buffer, WCHAR* out, DWORD bytes) const
{
    if (m_entry.TypeId() != kDataTypeStr) return false;
    return ReadRaw(buffer, out, bytes);
}

bool CFeatureOnDevmode::GetFloat(const BYTE* buffer, double* out) const
{
    if (!buffer || !out || m_entry.count != 1) return false;
    if (m_entry.TypeId() == kDataTypeFloat && m_entry.elementSize == sizeof(float)) {
        float f = 0;
        std::memcpy(&f, Value(buffer), sizeof(f));
        *out = f;
        return true;
    }
    if (m_entry.TypeId() == kDataTypeDouble && m_entry.elementSize == sizeof(double)) {
        std::memcpy(out, Value(buffer), sizeof(double));
        return true;
    }
    return false;
}

bool CFeatureOnDevmode::GetUnsigned(const BYTE* buffer, DWORD* out) const
{
    if (!buffer || !out || m_entry.count != 1 || !IsUnsignedType(m_entry.TypeId()) || m_entry.elementSize > 4)
        return false;
    const BYTE* value = Value(buffer);
    DWORD v = 0;
    for (BYTE i = 0; i < m_entry.elementSize; ++i) v |= DWORD(value[i]) << (8 * i);
    *out = v;
    return true;
}

bool CFeatureOnDevmode::GetInt(const BYTE* buffer, INT32* out) const
{
    const BYTE size = m_entry.elementSize;
    // A size of 0 is refused because the sign bit below would be at position -1.
    if (!buffer || !out || m_entry.count != 1 || !IsSignedType(m_entry.TypeId()) || size == 0 || size > 4)
        return false;
    const BYTE* value = Value(buffer);
    DWORD v = 0;
    for (BYTE i = 0; i < size; ++i) v |= DWORD(value[i]) << (8 * i);
    // For the two bytes FE FF, v is 0xFFFE; bit 15 is set, so the upper half is filled and the
    // result is -2. Four bytes need no filling, and a shift by 32 would be undefined.
    if (size < 4 && (v & (1u << (8 * size - 1)))) v |= ~0u << (8 * size); // sign-extend
    *out = static_cast<INT32>(v);
    return true;
}

bool CFeatureOnDevmode::ReadRaw(const BYTE* buffer, void* out, DWORD length) const
{
    if (!buffer || !out) return false;
    // The output must have room for the full length; bytes beyond the field's size stay 0.
    std::memset(out, 0, length);
    std::memcpy(out, Value(buffer), std::min(GetByteSize(), length));
    return true;
}

// Takes the place of the description's default: GetDefaultOption does not look there once a text
// is known.
void CFeatureOnDevmode::SetDefaultText(const std::string& text)
{
    m_defaultText = text;
    m_defaultKnown = true;
}

// Looks the default up when it is first needed and keeps it. A failure is not kept, so a later
// call tries again.
bool CFeatureOnDevmode::GetDefaultOption(std::string* text)
{
    if (!text) return false;
    if (!m_defaultKnown) {
        if (!m_description) return false;
        const CDxdEntryHandle feature{0, static_cast<DWORD>(m_entry.featureIndex)};
        const DWORD first = m_description->GetFirstChildIndex(&feature);
        if (first == 0) return false;
        // defaultRef counts from the feature's first child. A child without a value gives the
        // empty default, which is kept like any other.
        const char* value = m_description->GetValueByIndex(first + m_entry.defaultRef);
        m_defaultText = value ? value : "";
        m_defaultKnown = true;
    }
    *text = m_defaultText;
    return true;
}

void CFeatureOnDevmode::SetState(INT32 state)
{
    m_state = state;
}

INT32 CFeatureOnDevmode::GetState() const
{
    return m_state;
}

bool CFeatureOnDevmode::IsLoaded() const
{
    return m_state != kStateNotLoaded;
}

void CFeatureOnDevmode::ResetState()
{
    m_state = kStateNotLoaded;
}

WORD CFeatureOnDevmode::GetCount() const
{
    return m_entry.count;
}

DWORD CFeatureOnDevmode::GetByteSize() const
{
    return m_entry.ByteSize();
}

WORD CFeatureOnDevmode::GetOffset() const
{
    return m_entry.offset;
}

BYTE CFeatureOnDevmode::GetType() const
{
    return m_entry.TypeId();
}

// --- CFeatureOnDevmode_pickOne ----------------------------------------------------------------

CFeatureOnDevmode_pickOne::CFeatureOnDevmode_pickOne(const CDeviceDescription_PlugIn* description,
                                                     const CFeatureLayoutEntry& entry)
    : CFeatureOnDevmode(description, entry)
{
}

CFeatureOnDevmode_pickOne::~CFeatureOnDevmode_pickOne() = default;

void CFeatureOnDevmode_pickOne::BuildOptions()
{
    if (m_optionsBuilt) return;
    // Set before the lookup, so a description that is absent or gives no options is not asked
    // again.
    m_optionsBuilt = true;
    if (!m_description) return;
    const CDxdEntryHandle feature{0, static_cast<DWORD>(m_entry.featureIndex)};
    std::list<CDxdEntryHandle> options;
    if (m_description->FindEntries(&feature, "*Option:", &options) != S_OK) return;
    // Numbering starts at 1 and goes on from the last number, unless an option has its own
    // *Value:. For options A, B with 5, and C, the numbers are 1, 5 and 6. The 64-bit type lets
    // the count pass the 32-bit maximum without overflow; options beyond it are left out.
    INT64 number = 1;
    for (const CDxdEntryHandle& option : options) {
        const char* value = nullptr;
        if (m_description->GetNthValue(&option, &value, nullptr, "*Value:", 0) == S_OK && value)
            number = LeadingInt(value);
        const char* keyword = m_description->GetEntryValue(&option);
        if (keyword && number >= std::numeric_limits<INT32>::min() &&
            number <= std::numeric_limits<INT32>::max())
            m_options.emplace(static_cast<INT32>(number), keyword); // an earlier option keeps its number
        ++number;
    }
}

bool CFeatureOnDevmode_pickOne::SetText(BYTE* buffer, const char* text)
{
    if (!buffer || !text) return false;
    BuildOptions();
    const auto found = std::find_if(m_options.begin(), m_options.end(),
                                    [&](const auto& option) { return option.second == text; });
    if (found == m_options.end()) return false;
    // An option whose number the element cannot hold would read back as another one.
    const INT64 number = found->first;
    const BYTE size = m_entry.elementSize;
    if (IsSignedType(m_entry.TypeId())) {
        const INT64 limit = size >= 4 ? INT64(1) << 31 : INT64(1) << (8 * size - 1);
        if (size == 0 || number < -limit || number >= limit) return false;
        return SetInt(buffer, found->first);
    }
    if (IsUnsignedType(m_entry.TypeId())) {
        // One byte takes 0 to 255. With four bytes no upper check is needed, since option numbers
        // are signed 32-bit values.
        if (size == 0 || number < 0 || (size < 4 && number >= (INT64(1) << (8 * size)))) return false;
        return SetUnsigned(buffer, static_cast<DWORD>(found->first));
    }
    return false;
}

bool CFeatureOnDevmode_pickOne::CheckText(const char* text, std::string* limit)
{
    BuildOptions();
    // SetText writes at the feature's offset, so the scratch buffer spans that too. The extra byte
    // keeps the vector from being empty, as data() could then be null and SetText would refuse it.
    std::vector<BYTE> scratch(size_t(m_entry.offset) + GetByteSize() + 1, 0);
    if (text && SetText(scratch.data(), text)) return true;
    if (limit) {
        std::string options;
        for (const auto& option : m_options) {
            std::vector<BYTE> probe(scratch.size(), 0);
            // Options whose number does not fit the element are kept out of the list, since a set
            // would refuse them.
            if (!SetText(probe.data(), option.second.c_str())) continue;
            options += (options.empty() ? "" : ", ") + option.second;
        }
        *limit = options.empty() ? "no option (the feature has none it can hold)"
                                 : "one of its options: " + options;
    }
    return false;
}

bool CFeatureOnDevmode_pickOne::GetText(const BYTE* buffer, const char** text)
{
    if (!buffer || !text) return false;
    INT64 number = 0;
    if (IsSignedType(m_entry.TypeId())) {
        INT32 v = 0;
        if (!GetInt(buffer, &v)) return false;
        number = v;
    } else if (IsUnsignedType(m_entry.TypeId())) {
        DWORD v = 0;
        if (!GetUnsigned(buffer, &v)) return false;
        number = v;
    } else {
        return false;
    }
    BuildOptions();
    // Cast to 32 bits, 0xFFFFFFFF would become -1 and could find an option with that number.
    if (number > std::numeric_limits<INT32>::max()) return false;
    const auto found = m_options.find(static_cast<INT32>(number));
    if (found == m_options.end()) return false;
    *text = found->second.c_str();
    return true;
}

// --- CFeatureOnDevmode_any --------------------------------------------------------------------

CFeatureOnDevmode_any::CFeatureOnDevmode_any(const CDeviceDescription_PlugIn* description,
                                             const CFeatureLayoutEntry& entry)
    : CFeatureOnDevmode(description, entry)
{
}

CFeatureOnDevmode_any::~CFeatureOnDevmode_any() = default;

// Keeps the text in the object so that GetText can return a pointer the caller does not own. Equal
// texts are kept once.
const char* CFeatureOnDevmode_any::Intern(std::string text)
{
    return m_texts.insert(std::move(text)).first->c_str();
}

bool CFeatureOnDevmode_any::SetText(BYTE* buffer, const char* text)
{
    if (!buffer || !text) return false;
    const WORD count = m_entry.count;
    switch (m_entry.TypeId()) {
    case kDataTypeChar: {
        const size_t length = std::strlen(text);
        // One element is for the terminator: a count of 8 takes 7 bytes. Count 0 is tested first
        // because count - 1u would wrap round to a huge number.
        if (count == 0 || length > count - 1u) return false;
        return WriteRaw(buffer, text, static_cast<DWORD>(length + 1));
    }
    case kDataTypeShort:
    case kDataTypeLong: {
        INT64 value = 0;
        return NumberOf(text, m_entry.TypeId(), count, &value) && SetInt(buffer, static_cast<INT32>(value));
    }
    case kDataTypeFloat:
    case kDataTypeDouble:
        return SetFloat(buffer, ScanDouble(text));
    case kDataTypeBool:
        // Only the exact text False gives 0; false and 0 both give 1.
        return SetUnsigned(buffer, std::strcmp(text, "False") == 0 ? 0 : 1);
    case kDataTypeByte:
        if (count < 2) {
            INT64 value = 0;
            return NumberOf(text, m_entry.TypeId(), count, &value) &&
                   SetUnsigned(buffer, static_cast<DWORD>(value));
        } else {
            std::vector<BYTE> bytes(GetByteSize(), 0);
            DWORD size = static_cast<DWORD>(bytes.size());
            const std::string_view hex(text);
            if (HexToBytes(hex, bytes.data(), &size) != S_OK) return false;
            // A shorter string leaves the rest 0: 0A1B in a four-byte field becomes 0A 1B 00 00.
            return WriteRaw(buffer, bytes.data(), static_cast<DWORD>((hex.size() + 1) / 2));
        }
    case kDataTypeBit:
        return false;
    case kDataTypeWord:
    case kDataTypeDword: {
        INT64 value = 0;
        return NumberOf(text, m_entry.TypeId(), count, &value) &&
               SetUnsigned(buffer, static_cast<DWORD>(value));
    }
    case kDataTypeStr: {
        const std::u16string value = Utf8ToWString(text);
        if (count == 0 || value.size() > count - 1u) return false;
        return SetString(buffer, value.c_str(), static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
    }
    default:
        return false;
    }
}

// Starts from the type's range, which the description can narrow but not widen. For a byte,
// *MinValue: 10 and *MaxValue: 300 give 10 to 255. A limit that is absent or cannot be read is
// passed over.
bool CFeatureOnDevmode_any::GetNumberRange(INT64* low, INT64* high) const
{
    if (!TypeRange(m_entry.TypeId(), m_entry.count, low, high)) return false;
    if (!m_description) return true;
    const CDxdEntryHandle feature{0, static_cast<DWORD>(m_entry.featureIndex)};
    for (const char* keyword : {"*MinValue:", "*MaxValue:"}) {
        const char* value = nullptr;
        INT64 bound = 0;
        if (m_description->GetNthValue(&feature, &value, nullptr, keyword, 0) != S_OK || !value ||
            !ParseLimit(value, &bound))
            continue;
        if (std::string_view(keyword) == "*MinValue:")
            *low = std::max(*low, bound);
        else
            *high = std::min(*high, bound);
    }
    return true;
}

// Stricter than SetText, which knows the type's range but not the description's limits. No feature
// buffer of the caller is involved, and the limit text is written just on a refusal.
bool CFeatureOnDevmode_any::CheckText(const char* text, std::string* limit)
{
    const WORD count = m_entry.count;
    const BYTE type = m_entry.TypeId();
    const auto refuse = [&](std::string what) {
        if (limit) *limit = std::move(what);
        return false;
    };
    if (!text) return refuse("a value");
    INT64 low = 0, high = 0;
    if (GetNumberRange(&low, &high)) {
        const std::string range =
            "a whole number from " + std::to_string(low) + " to " + std::to_string(high);
        INT64 value = 0;
        // The empty text is refused here, though SetText would store it as 0.
        if (!*text || !ParseDecimal(text, low < 0, &value) || value < low || value > high)
            return refuse(range);
    } else if (type == kDataTypeChar) {
        if (count == 0 || std::strlen(text) > count - 1u)
            return refuse("a text of at most " + std::to_string(count == 0 ? 0 : count - 1) + " bytes");
    } else if (type == kDataTypeStr) {
        const std::u16string value = Utf8ToWString(text);
        // The conversion makes every ill-formed sequence U+FFFD; a set must not change the text.
        if (WStringToUtf8(value) != text) return refuse("a text in UTF-8");
        if (count == 0 || value.size() > count - 1u)
            return refuse("a text of at most " + std::to_string(count == 0 ? 0 : count - 1) + " characters");
    } else if (IsByteArray()) {
        const std::string_view hex(text);
        const bool digits = std::all_of(hex.begin(), hex.end(), [](char c) {
            return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        });
        if (!digits || hex.size() % 2 != 0 || hex.size() / 2 > GetByteSize())
            return refuse("a byte string of at most " + std::to_string(GetByteSize()) +
                          " bytes, two hexadecimal digits a byte");
    }
    std::vector<BYTE> scratch(size_t(m_entry.offset) + GetByteSize() + 1, 0);
    // The trial set decides alone for types without a branch above, such as float, double and
    // bool, and it refuses arrays of words or longs.
    if (!SetText(scratch.data(), text))
        return refuse(type == kDataTypeBit ? "no value" : "a value of its type");
    return true;
}

bool CFeatureOnDevmode_any::GetText(const BYTE* buffer, const char** text)
{
    if (!buffer || !text) return false;
    const WORD count = m_entry.count;
    std::string result;
    switch (m_entry.TypeId()) {
    case kDataTypeChar: {
        if (count == 0) return false;
        std::vector<char> bytes(count, 0);
        if (!ReadRaw(buffer, bytes.data(), count)) return false;
        const size_t limit = count - 1u; // the last element holds the terminator
        // A field without a terminator is thus cut at count - 1 characters instead of being read
        // past its end.
        const auto end = std::find(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(limit), '\0');
        result.assign(bytes.begin(), end);
        break;
    }
    case kDataTypeShort:
    case kDataTypeLong: {
        INT32 value = 0;
        if (!GetInt(buffer, &value)) return false;
        result = std::to_string(value);
        break;
    }
    case kDataTypeFloat:
    case kDataTypeDouble: {
        double value = 0;
        if (!GetFloat(buffer, &value) || !FormatDouble(value, &result)) return false;
        break;
    }
    case kDataTypeBool: {
        DWORD value = 0;
        if (!GetUnsigned(buffer, &value)) return false;
        result = value != 0 ? "True" : "False";
        break;
    }
    case kDataTypeByte:
        if (count >= 2) {
            // The whole field is given, so two bytes set in a four-byte field come back as eight
            // digits.
            result = BytesToHex(Value(buffer), GetByteSize());
            break;
        }
        [[fallthrough]];
    // A single byte is read as a number. A bit feature comes here too, but GetUnsigned refuses it.
    case kDataTypeBit:
    case kDataTypeWord:
    case kDataTypeDword: {
        DWORD value = 0;
        if (!GetUnsigned(buffer, &value)) return false;
        result = std::to_string(value);
        break;
    }
    case kDataTypeStr: {
        // The extra element stays 0, so find meets a terminator even when the field is full, and
        // resize does not get npos.
        std::u16string value(size_t(count) + 1, u'\0');
        if (!GetString(buffer, value.data(), static_cast<DWORD>(count * sizeof(WCHAR)))) return false;
        value.resize(value.find(u'\0'));
        result = WStringToUtf8(value);
        break;
    }
    default:
        return false;
    }
    *text = Intern(std::move(result));
    return true;
}

} // namespace Zqpf

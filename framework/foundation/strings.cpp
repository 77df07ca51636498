/*
 * Converts texts, bytes and numbers into one another, and tidies labels and messages for display.
 * Digit and white-space tests are limited to ASCII, so results do not change with the locale. The
 * number parsers build on each other: ParseUInt picks the hexadecimal or decimal parser by prefix,
 * and StrToInt passes text without a minus sign to StrToUInt. Failure is reported differently from
 * function to function, as false, an HRESULT, an empty text or a limited value, so check which one
 * applies before swapping calls.
 */
#include "framework/foundation/strings.h"

#include "platform/errors.h"
#include "platform/system.h"

#include <cstdio>
#include <cstring>
#include <vector>

namespace Zqpf {

namespace {

// Gives -1 for anything that is not a digit. Callers with a char widen it through unsigned char
// first, so bytes from 0x80 up do not arrive as negative numbers.
int HexValue(int c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsCSpace(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }

constexpr char kLowerHex[] = "0123456789abcdef";

} // namespace

// Writes four digits per UTF-16 unit, highest first, so u"A" becomes "0041". The fixed width is
// what lets HexToWString split the text again.
std::u16string WStringToHex(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size() * 4);
    for (char16_t unit : text)
        for (int shift = 12; shift >= 0; shift -= 4) out.push_back(static_cast<char16_t>(kLowerHex[(unit >> shift) & 0xF]));
    return out;
}

std::u16string WideTextOfBytes(const BYTE* bytes, size_t size)
{
    std::u16string text;
    // An odd byte at the end is ignored: size 5 gives at most two units. A null pointer gives an
    // empty text.
    for (size_t i = 0; bytes && i + 1 < size; i += 2) {
        char16_t c;
        // Copied rather than read through a cast, because the bytes need not be aligned for a
        // 16-bit unit.
        std::memcpy(&c, bytes + i, 2);
        if (c == u'\0') break;
        text.push_back(c);
    }
    return text;
}

std::u16string HexToWString(std::u16string_view hex)
{
    // It is all or nothing: a wrong length here, or a bad digit later, gives an empty text, which
    // callers cannot tell from the result for empty input.
    if (hex.size() % 4 != 0) return {};
    std::u16string out;
    out.reserve(hex.size() / 4);
    for (size_t i = 0; i < hex.size(); i += 4) {
        unsigned unit = 0;
        for (size_t k = 0; k < 4; ++k) {
            const char16_t c = hex[i + k];
            const int v = c < 0x80 ? HexValue(static_cast<int>(c)) : -1;
            if (v < 0) return {};
            unit = (unit << 4) | static_cast<unsigned>(v);
        }
        out.push_back(static_cast<char16_t>(unit));
    }
    return out;
}

std::string BytesToHex(const BYTE* bytes, size_t count)
{
    std::string out;
    if (!bytes) return out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) {
        out.push_back(kLowerHex[bytes[i] >> 4]);
        out.push_back(kLowerHex[bytes[i] & 0xF]);
    }
    return out;
}

// Decodes into a temporary vector first, so a bad digit leaves the caller's buffer and size as
// they were. `*size` is changed only when the buffer is too small, to the size needed.
HRESULT HexToBytes(std::string_view hex, BYTE* buffer, DWORD* size)
{
    std::vector<BYTE> bytes;
    bytes.reserve(hex.size() / 2 + 1);
    for (size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexValue(static_cast<unsigned char>(hex[i]));
        if (hi < 0) return E_FAIL;
        // An odd digit at the end also stands alone: "414" gives the bytes 0x41 and 0x04, and "4G"
        // gives 0x04. Only a bad first character of a pair fails.
        const int lo = i + 1 < hex.size() ? HexValue(static_cast<unsigned char>(hex[i + 1])) : -1;
        // A group whose second character is not a digit gives the value of its first digit.
        bytes.push_back(static_cast<BYTE>(lo < 0 ? hi : hi * 16 + lo));
    }
    if (bytes.empty()) return S_OK;
    if (!size) return E_FAIL;
    // Tested before the null check on the buffer, so a caller can pass null with size 0 to learn
    // the size needed.
    if (bytes.size() > *size) {
        *size = static_cast<DWORD>(bytes.size());
        return E_OUTOFMEMORY;
    }
    if (!buffer) return E_FAIL;
    std::copy(bytes.begin(), bytes.end(), buffer);
    return S_OK;
}

bool StrToUInt(const char* text, UINT32* out)
{
    // Null and empty text count as 0 and succeed; a caller that needs a number to be present has
    // to check for that itself.
    if (!text || !*text) {
        if (out) *out = 0;
        return true;
    }
    UINT64 value = 0;
    for (const char* p = text; *p; ++p) {
        if (!IsDigit(*p)) return false;
        value = value * 10 + static_cast<UINT64>(*p - '0');
        // Checking after every digit refuses 4294967296 and also keeps the 64-bit value from
        // overflowing on long input.
        if (value > 0xFFFFFFFFull) return false;
    }
    if (out) *out = static_cast<UINT32>(value);
    return true;
}

bool StrToInt(const char* text, INT32* out)
{
    if (!text) {
        if (out) *out = 0;
        return true;
    }
    if (*text != '-') {
        UINT32 u = 0;
        if (!StrToUInt(text, &u) || u > 2147483647u) return false;
        if (out) *out = static_cast<INT32>(u);
        return true;
    }
    UINT64 magnitude = 0;
    for (const char* p = text + 1; *p; ++p) {
        if (!IsDigit(*p)) return false;
        magnitude = magnitude * 10 + static_cast<UINT64>(*p - '0');
        // The limit is one above the positive one, because -2147483648 is a valid INT32.
        if (magnitude > 2147483648ull) return false;
    }
    // Negated in 64 bits, since the magnitude 2147483648 does not fit in an INT32.
    if (out) *out = static_cast<INT32>(-static_cast<INT64>(magnitude));
    return true;
}

// Expects digits without a prefix and a text that is not null. An empty text gives 0.
bool HexStrToUInt(const char* text, UINT32* out)
{
    UINT32 value = 0;
    size_t digits = 0;
    for (const char* p = text; *p; ++p) {
        const int v = HexValue(static_cast<unsigned char>(*p));
        // Digits are counted, not values, so nine digits are refused even if the first ones are
        // zeros.
        if (v < 0 || ++digits > 8) return false;
        value = (value << 4) | static_cast<UINT32>(v);
    }
    if (out) *out = value;
    return true;
}

bool ParseUInt(const char* text, UINT32* out)
{
    if (!out) return false;
    // A bare "0x" does not match here and goes to the decimal parser, which refuses it at the "x".
    if (text && text[0] == '0' && (text[1] == 'x' || text[1] == 'X') && text[2] != '\0')
        return HexStrToUInt(text + 2, out);
    return StrToUInt(text, out);
}

DWORD StringToULong(std::string text)
{
    const char* p = text.c_str();
    // The base is settled before white space is skipped, so only a prefix at the very start
    // selects 16; " 0x10" is read as decimal and stops at the "x" with 0.
    const int base = (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) ? 16 : 10;
    while (IsCSpace(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') {
        negative = *p == '-';
        ++p;
    }
    if (base == 16 && p[0] == '0' && (p[1] == 'x' || p[1] == 'X') && HexValue(static_cast<unsigned char>(p[2])) >= 0)
        p += 2;
    // Accumulate with saturation at the 32-bit signed limits, as a 32-bit long conversion does.
    constexpr UINT64 kLimit = 2147483648ull;
    UINT64 magnitude = 0;
    for (;; ++p) {
        const int v = base == 16 ? HexValue(static_cast<unsigned char>(*p)) : (IsDigit(*p) ? *p - '0' : -1);
        // The first character that is not a digit ends the number without an error, so "12abc"
        // gives 12 and a text without digits gives 0.
        if (v < 0) break;
        magnitude = magnitude * static_cast<UINT64>(base) + static_cast<UINT64>(v);
        // Holding the value just above the limit keeps the next multiplication small, however many
        // digits follow.
        if (magnitude > kLimit) magnitude = kLimit + 1;
    }
    INT32 value;
    if (negative) value = magnitude >= kLimit ? INT32(-2147483647 - 1) : static_cast<INT32>(-static_cast<INT64>(magnitude));
    else value = magnitude >= kLimit ? INT32(2147483647) : static_cast<INT32>(magnitude);
    // Negative numbers come back as their 32-bit pattern: "-1" gives 0xFFFFFFFF. A positive text
    // never gives more than 2147483647.
    return static_cast<DWORD>(value);
}

DWORD ParseNumberString(const std::string& text) { return StringToULong(text); }

std::string IntToString(INT32 value) { return std::to_string(value); }

std::string ToUpperA(std::string_view text)
{
    std::string out(text);
    for (auto& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Turns "File(&F)" into "File", "&Save" into "Save" and "A && B" into "A & B". The bracketed marks
// go first; otherwise the second pass would leave "(F)" behind.
std::u16string RemoveMnemonic(std::u16string_view label)
{
    std::u16string s(label);
    // "(&X)" marks as a whole, including directly following ones.
    for (size_t pos = s.find(u"(&"); pos != std::u16string::npos; pos = s.find(u"(&", pos)) {
        // After an erase the position stays put, so a mark that moved up to it is found by the
        // next search.
        if (pos + 3 < s.size() && s[pos + 3] == u')') s.erase(pos, 4);
        else ++pos;
    }
    for (size_t i = 0; i < s.size();) {
        if (s[i] != u'&') {
            ++i;
        } else if (i + 1 < s.size() && s[i + 1] == u'&') {
            // One of the pair is removed and the other skipped, so the ampersand that is kept is
            // not taken for a mark in the next round.
            s.erase(i + 1, 1);
            ++i;
        } else {
            s.erase(i, 1);
        }
    }
    return s;
}

std::u16string RemoveNewLines(std::u16string_view text)
{
    std::u16string out;
    out.reserve(text.size());
    for (char16_t c : text)
        if (c != u'\n') out.push_back(c);
    return out;
}

std::u16string CutAtPlaceholder(std::u16string_view message)
{
    std::u16string s(message);
    if (auto p = s.find(u"%s"); p != std::u16string::npos) s.erase(p);
    if (auto p = s.find(u'\n'); p != std::u16string::npos) s.erase(p);
    // Removes what stood directly before the placeholder, such as an opening quote: "Error in file
    // '%s'" becomes "Error in file ". It also runs without a placeholder, so "Out of paper"
    // becomes "Out of ".
    if (auto p = s.rfind(u' '); p != std::u16string::npos) s.erase(p + 1);
    return s;
}

std::string UrlEncode(std::string_view text)
{
    static constexpr char kUpperHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (char ch : text) {
        // Unsigned, so that the shift below gives a table index from 0 to 15 for bytes from 0x80
        // up as well.
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z')) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            // Everything but ASCII letters, digits and the blank is escaped byte by byte,
            // punctuation included: "a b-c" becomes "a+b%2Dc".
            out.push_back('%');
            out.push_back(kUpperHex[c >> 4]);
            out.push_back(kUpperHex[c & 0xF]);
        }
    }
    return out;
}

bool GetCurrentUserName(std::u16string& out)
{
    DWORD size = 0;
    // This call is expected to fail; it is made only for the size, which includes the terminator.
    GetUserNameW(nullptr, &size);
    if (size == 0) return false;
    std::vector<WCHAR> buffer(size);
    if (!GetUserNameW(buffer.data(), &size)) return false;
    // Copies up to the terminator, so the terminator counted in `size` does not end up in the
    // text.
    out.assign(buffer.data());
    return true;
}

// Matches anywhere in the text and by exact case: "80gsm" is found, "80 GSM" is not.
bool ContainsWeightUnit(std::u16string_view text)
{
    static const std::u16string kUnits[] = {u"gsm", u"g/m2", u"g/\u33A1"};
    for (const auto& unit : kUnits)
        if (text.find(unit) != std::u16string_view::npos) return true;
    return false;
}

INT32 TenthMmToPoint(INT32 tenthMm)
{
    // The sign is taken off first so that negative lengths round like positive ones, and in 64
    // bits so that the smallest INT32 can be negated.
    const INT64 a = tenthMm < 0 ? -static_cast<INT64>(tenthMm) : tenthMm;
    // Goes through thousandths of an inch, then tenths of a point, then rounds. For 2970: 11692,
    // then 8418, then (8418 + 5) / 10 = 842. The divisions in between cut off, so merging the
    // steps could change results.
    const INT64 points = ((a * 1000 / 254) * 72 / 100 + 5) / 10;
    return static_cast<INT32>(tenthMm < 0 ? -points : points);
}

} // namespace Zqpf

/*
 * Turns IPv4, IPv6, IPX and MAC addresses from text into bytes and back, with no state shared
 * between calls. The IPv4 value reader is lenient and keeps whatever it read before the first bad
 * part, while the other readers take the whole form or refuse it with the caller's output
 * untouched. For IPv6, a "::" is first written out as zero groups in a local buffer, so that one
 * group reader handles both the short and the full form. The formatters rely on buffer sizes that
 * fit their longest text exactly.
 */
#include "devcomm/transport/address_text.h"

#include "devcomm/pmc_status.h"
#include "devcomm/snmp/CPmcText.h"

#include <cstdio>
#include <cstring>
#include <string_view>

namespace {

// The longest IPv6 text the group reader takes: eight groups of four digits, seven colons and
// room for a short scope.
constexpr size_t kIpv6TextLimit = 43;

// Gives -1 for anything but a hex digit, the terminator included, so loops that test the sign also
// stop at the end of a text.
int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// Reads the exact IPv6 group form "%x:%x:%x:%x:%x:%x:%x:%x" with an optional "%scope".
bool ReadGroups(std::string_view text, BYTE (&out)[16])
{
    size_t pos = 0;
    for (int group = 0; group < 8; ++group) {
        if (group > 0) {
            if (pos >= text.size() || text[pos] != ':') return false;
            ++pos;
        }
        unsigned value = 0;
        const size_t start = pos;
        while (pos < text.size() && HexDigit(text[pos]) >= 0) {
            value = value * 16 + static_cast<unsigned>(HexDigit(text[pos]));
            // The limit is on the value and not on the digit count: "12345" fails at its fifth
            // digit, but "00001" passes. Checking after each digit also keeps `value` from
            // overflowing on a long run of digits.
            if (value > 0xFFFF) return false;
            ++pos;
        }
        // An empty group is refused here, which is how a second "::" or a trailing ':' fails.
        if (pos == start) return false;
        out[2 * group] = static_cast<BYTE>(value >> 8);
        out[2 * group + 1] = static_cast<BYTE>(value & 0xFF);
    }
    return pos == text.size() || text[pos] == '%';
}

} // namespace

UINT32 pmc_parse_ipv4_value(const char* text)
{
    UINT32 parts[4] = {};
    if (text) {
        const char* p = text;
        for (int i = 0; i < 4; ++i) {
            if (i > 0) {
                if (*p != '.') break;
                ++p;
            }
            bool negative = false;
            // A sign without a digit after it ends the reading at the next line, and this part
            // stays 0.
            if (*p == '-' || *p == '+') negative = *p++ == '-';
            if (!IsDigit(*p)) break;
            UINT32 value = 0;
            while (IsDigit(*p)) value = value * 10u + static_cast<UINT32>(*p++ - '0');
            // Unsigned arithmetic makes both the negation and an oversized number wrap in a
            // defined way.
            parts[i] = negative ? 0u - value : value;
        }
    }
    return (parts[0] << 24) + (parts[1] << 16) + (parts[2] << 8) + parts[3];
}

char* pmc_format_ipv4_value(char* buffer, UINT32 value)
{
    std::snprintf(buffer, kPmcIpv4ValueTextSize, "%d.%d.%d.%d", static_cast<int>((value >> 24) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>(value & 0xFF));
    return buffer;
}

int pmc_parse_ipv6_text(const char* text, BYTE (&out)[16])
{
    if (!text) return NPmcStatus::kBadArgument;
    const std::string_view whole(text);
    const size_t gap = whole.find("::");
    char expanded[kIpv6TextLimit + 1];
    size_t length = 0;
    if (gap == std::string_view::npos) {
        length = whole.size() < kIpv6TextLimit ? whole.size() : kIpv6TextLimit;
        std::memcpy(expanded, whole.data(), length);
    } else {
        // The count stops at 8 so that the unsigned subtractions below cannot wrap. For "ff02::1"
        // it is 2, which leaves 8 - 2 = 6 zero groups between the two written ones; for "::1" it
        // is also 2, but no group stands before the gap, so 9 - 2 = 7 are needed.
        size_t colons = 0;
        for (char c : whole) {
            if (c == ':' && colons < 8) ++colons;
        }
        // The groups that the "::" stands for, each written as "0:".
        const size_t zeros = gap == 0 ? 9 - colons : 8 - colons;
        std::string_view before = whole.substr(0, gap);
        std::string_view after = whole.substr(gap + 2);
        char buffer[2 * 9 + 1] = {};
        size_t fill = 0;
        if (gap == 0) {
            for (size_t i = 0; i < zeros; ++i) {
                buffer[fill++] = '0';
                buffer[fill++] = ':';
            }
        } else if (colons >= 8) {
            buffer[fill++] = ':';
        } else {
            // The leading ':' closes the group before the gap, and each "0:" brings its own
            // separator, so "1:2:3::4:5:6:7" gets ":0:" in the middle.
            buffer[fill++] = ':';
            for (size_t i = 0; i < zeros; ++i) {
                buffer[fill++] = '0';
                buffer[fill++] = ':';
            }
        }
        const std::string_view middle(buffer, fill);
        // This check must come before the copies, because `expanded` has room for the limit and
        // one more byte only.
        if (before.size() + middle.size() + after.size() > kIpv6TextLimit) return NPmcStatus::kBadArgument;
        std::memcpy(expanded, before.data(), before.size());
        std::memcpy(expanded + before.size(), middle.data(), middle.size());
        std::memcpy(expanded + before.size() + middle.size(), after.data(), after.size());
        length = before.size() + middle.size() + after.size();
    }
    BYTE bytes[16];
    // The expanded text carries no NUL, so its length has to travel with it in the view.
    if (!ReadGroups(std::string_view(expanded, length), bytes)) return NPmcStatus::kBadArgument;
    std::memcpy(out, bytes, sizeof bytes);
    return NPmcStatus::kOk;
}

bool pmc_parse_ipv4_text(const char* text, BYTE (&out)[4])
{
    if (!text) return false;
    const char* p = text;
    BYTE bytes[4];
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != '.') return false;
            ++p;
        }
        if (!IsDigit(*p)) return false;
        unsigned value = 0;
        while (IsDigit(*p)) {
            value = value * 10 + static_cast<unsigned>(*p++ - '0');
            // Refusing at the first value above 255 means that a number of any length never
            // overflows `value`.
            if (value > 255) return false;
        }
        bytes[i] = static_cast<BYTE>(value);
    }
    if (*p != 0) return false;
    std::memcpy(out, bytes, sizeof bytes);
    return true;
}

bool pmc_is_canonical_ipv4_text(const char* text)
{
    if (!text) return false;
    const char* p = text;
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            if (*p != '.') return false;
            ++p;
        }
        if (!IsDigit(*p)) return false;
        // A lone "0" passes, but "00" and "01" do not. The second character is read only when the
        // first is '0', so the look-ahead reaches the terminator at most.
        if (*p == '0' && IsDigit(p[1])) return false;
        unsigned value = 0;
        for (int digits = 0; IsDigit(*p); ++digits) {
            if (digits == 3) return false;
            value = value * 10 + static_cast<unsigned>(*p++ - '0');
        }
        if (value > 255) return false;
    }
    return *p == 0;
}

bool pmc_parse_ipx_text(const char* text, BYTE (&network)[4], BYTE (&node)[6])
{
    if (!text) return false;
    // Bounded by the form's length: a longer text fails at its 22nd character.
    for (size_t i = 0; i < kPmcIpxTextLength; ++i) {
        if (text[i] == 0) return false;
        if (i == 8 ? text[i] != ':' : HexDigit(text[i]) < 0) return false;
    }
    // The loop has shown that the first 21 characters are not NUL, so this index is still inside
    // the text.
    if (text[kPmcIpxTextLength] != 0) return false;
    auto byteAt = [&](size_t at) {
        return static_cast<BYTE>(HexDigit(text[at]) * 16 + HexDigit(text[at + 1]));
    };
    // The digits are known to be valid here, so no -1 can enter the bytes. Network digits sit at 0
    // to 7 and node digits at 9 to 20, after the ':' at 8.
    for (size_t i = 0; i < 4; ++i) network[i] = byteAt(2 * i);
    for (size_t i = 0; i < 6; ++i) node[i] = byteAt(9 + 2 * i);
    return true;
}

void pmc_format_ipx_text(char* buffer, const BYTE (&network)[4], const BYTE (&node)[6])
{
    std::snprintf(buffer, kPmcIpxTextLength + 1, "%02x%02x%02x%02x:%02x%02x%02x%02x%02x%02x", network[0],
                  network[1], network[2], network[3], node[0], node[1], node[2], node[3], node[4], node[5]);
}

// `mac` must point to at least six bytes; nothing here can check that.
void pmc_format_mac_text(char* buffer, const BYTE* mac)
{
    std::snprintf(buffer, kPmcMacTextSize, "%02X-%02X-%02X-%02X-%02X-%02X", mac[0], mac[1], mac[2], mac[3],
                  mac[4], mac[5]);
}

void pmc_format_ipv6_long_text(CPmcText* out, const BYTE (&a)[16], ULONG scopeId)
{
    // The groups take 39 characters and '%' with a signed number at most 12 more, so 64 bytes
    // never truncate and `n` is the true length.
    char text[64];
    int n = std::snprintf(
        text, sizeof text, "%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x:%02x%02x", a[0],
        a[1], a[2], a[3], a[4], a[5], a[6], a[7], a[8], a[9], a[10], a[11], a[12], a[13], a[14], a[15]);
    if (scopeId != 0)
        n += std::snprintf(text + n, sizeof text - static_cast<size_t>(n), "%%%d", static_cast<int>(scopeId));
    out->assign(text, static_cast<size_t>(n));
}

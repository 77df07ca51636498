#include "monitor/channel/printer_address.h"

#include <algorithm>

namespace Stm {

namespace {

template <typename Char> std::optional<ULONG> Parse(std::basic_string_view<Char> text)
{
    ULONG address = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != Char('.')) return std::nullopt;
            ++pos;
        }
        const size_t start = pos;
        ULONG value = 0;
        // Stopping after three digits keeps value at 999 or less; a fourth digit then fails the
        // dot check or the end check.
        while (pos < text.size() && pos - start < 3 && text[pos] >= Char('0') && text[pos] <= Char('9'))
            value = value * 10 + static_cast<ULONG>(text[pos++] - Char('0'));
        const size_t digits = pos - start;
        if (digits == 0 || value > 255 || (digits > 1 && text[start] == Char('0'))) return std::nullopt;
        address = (address << 8) | value;
    }
    if (pos != text.size()) return std::nullopt;
    return address;
}

} // namespace

std::optional<ULONG> ParseIPv4Text(std::u16string_view text)
{
    return Parse(text);
}

std::optional<ULONG> ParseIPv4Text(std::string_view text)
{
    return Parse(text);
}

bool IsUnicastIPv4(ULONG address, std::span<const ULONG> localBroadcasts)
{
    const ULONG first = address >> 24;
    if (first == 0 || first >= 224) return false;
    if (address == 0x7FFFFFFFu) return false;
    return std::find(localBroadcasts.begin(), localBroadcasts.end(), address) == localBroadcasts.end();
}

} // namespace Stm

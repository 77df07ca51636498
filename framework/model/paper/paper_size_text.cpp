/*
 * Builds one line of text from a paper's name and its two sides in micrometres.
 * FormatPaperSizeText picks metric or inch wording from the user's locale, loads the formats for
 * the given printer, turns each side into a number text and puts the three texts into the size
 * format. FillInserts serves twice: first for a side with a decimal part, then for the whole line.
 * No state outlives a call.
 */
#include "framework/model/paper/paper_size_text.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/description/CDeviceDescription_PlugIn.h"
#include "framework/description/CResourceHandler.h"

#include "platform/locale.h"

#include <stdexcept>
#include <string>

namespace Zqpf {

namespace {

constexpr UINT kMetricFormat = 50126;
constexpr UINT kInchFormat = 50127;
constexpr UINT kDecimalFormat = 50128;

std::u16string Decimal(UINT value)
{
    const std::string s = std::to_string(value);
    return std::u16string(s.begin(), s.end());
}

} // namespace

std::u16string FillInserts(const std::u16string& format, const std::u16string* inserts, size_t count)
{
    std::u16string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const char16_t c = format[i];
        if (c != u'%' || i + 1 == format.size()) {
            out.push_back(c);
            continue;
        }
        const char16_t next = format[i + 1];
        if (next == u'%') {
            out.push_back(u'%');
            ++i;
        } else if (next >= u'1' && next <= u'9') {
            const size_t n = static_cast<size_t>(next - u'1');
            // Inserted text is not scanned again, so a percent sign in a paper name comes out
            // unchanged.
            if (n < count) out += inserts[n];
            ++i;
        } else {
            out.push_back(c);
        }
    }
    return out;
}

void FormatPaperSizeText(std::u16string& out, HANDLE printer, const std::u16string& paperName,
                         const std::u16string& decimalSeparator, UINT width, UINT height)
{
    std::u16string sizeFormat, decimalFormat;
    WCHAR measure[2] = {};
    const bool metric =
        GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_IMEASURE, measure, 2) != 0 && measure[0] == u'0';
    try {
        CDeviceDescription_PlugIn* description = CDXDSingleton::GetInstance()->Get(printer);
        CResourceHandler resources(description->GetDescriptionFolder());
        if (!resources.GetString(description, metric ? kMetricFormat : kInchFormat, sizeFormat))
            sizeFormat.clear();
        if (!resources.GetString(description, kDecimalFormat, decimalFormat)) decimalFormat.clear();
    } catch (const std::invalid_argument&) {
        // Both are cleared whichever step threw, so a size format that was already loaded is not
        // used without its decimal format.
        sizeFormat.clear();
        decimalFormat.clear();
    }
    const size_t dot = decimalFormat.find(u'.');
    if (dot != std::u16string::npos) decimalFormat.replace(dot, 1, decimalSeparator);

    auto tenthsOf = [metric](UINT micrometres) -> UINT {
        if (metric) return (micrometres / 1000) * 10;
        const UINT t = micrometres / 100;
        // The product needs 64 bits: t can reach 42949672, and 1000 times that passes 32 bits. For
        // 210700 micrometres t is 2107, m 8295, h 830 and the result 83, shown as 8.3; a plain cut
        // of m would give 8.2.
        const UINT m = static_cast<UINT>(static_cast<UINT64>(t) * 1000 / 254);
        const UINT h = (m + 5) / 10;
        return h / 10;
    };
    auto text = [&](UINT micrometres) -> std::u16string {
        const UINT tenths = tenthsOf(micrometres);
        if (tenths % 10 == 0) return Decimal(tenths / 10);
        const std::u16string parts[] = {Decimal(tenths / 10), Decimal(tenths % 10)};
        return FillInserts(decimalFormat, parts, 2);
    };
    const std::u16string inserts[] = {paperName, text(width), text(height)};
    out = FillInserts(sizeFormat, inserts, 3);
}

} // namespace Zqpf

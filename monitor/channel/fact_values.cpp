/*
 * Turns fact codes into settings keys and the printer's value texts into an index, a number or a
 * yes/no answer. The functions keep no state and read no further than the text they are given.
 * Unknown codes and unreadable offsets or letters come back as null or nothing, whereas a sleep
 * time always yields an index.
 */
#include "monitor/channel/fact_values.h"

#include <algorithm>

namespace Stm {

namespace {

struct SFact
{
    INT32 code;
    const char16_t* key;
};

constexpr SFact kFacts[] = {
    {200, u"SleepMode"},
    {201, u"CassettePaper"},
    {202, u"TonerOutError"},
    {203, u"FeedOffset"},
    {204, u"ScanOffset"},
    {205, u"InstalledMemory"},
    {206, u"AvailableMemory"},
    {300, u"TonerRemain"},
    {301, u"TonerPartNumber"},
    {400, u"TotalPages"},
    {401, u"JamCounts"},
    {402, u"GenuineTonerCount"},
    {403, u"NonGenuineTonerCount"},
    {404, u"GenuineToner"},
    {500, u"OPCRemain"},
    {501, u"OPCPartNumber"},
    {600, u"RunPaperSource"},
    {601, u"RunPaperSize"},
    {602, u"HostName"},
    {700, u"UsbID"},
    {701, u"CommMode"},
    {702, u"ModelID"},
    {703, u"ConFWDate"},
    {704, u"EngFWVer"},
};

// Changes ASCII letters only, so the result does not depend on the locale.
char Upper(char c)
{
    return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c;
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The decimal integer at the start of the text, saturated far beyond any sleep time.
long long LeadingInteger(std::string_view text)
{
    size_t pos = 0;
    while (pos < text.size() && (text[pos] == ' ' || text[pos] == '\t')) ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '-' || text[pos] == '+')) negative = text[pos++] == '-';
    long long value = 0;
    // Capping at 2^40 after each digit keeps the next value * 10 + 9 far inside 64 bits, so a text
    // of any length cannot overflow.
    for (; pos < text.size() && IsDigit(text[pos]); ++pos)
        value = std::min(value * 10 + (text[pos] - '0'), 1LL << 40);
    return negative ? -value : value;
}

} // namespace

const char16_t* FactKey(INT32 code)
{
    const auto it =
        std::find_if(std::begin(kFacts), std::end(kFacts), [code](const SFact& f) { return f.code == code; });
    return it == std::end(kFacts) ? nullptr : it->key;
}

const char16_t* SleepModeIndex(std::string_view value)
{
    // The letter is tested before any number is read, so "O15" is 0 minutes, not 15. A text
    // without leading digits, such as "abc", also ends as 0.
    const long long minutes = !value.empty() && Upper(value[0]) == 'O' ? 0 : LeadingInteger(value);
    switch (minutes) {
    case 0:
        return u"0";
    case 15:
        return u"2";
    case 30:
        return u"3";
    case 60:
        return u"4";
    case 120:
        return u"5";
    case 180:
        return u"6";
    case 240:
        return u"7";
    default:
        return u"1";
    }
}

std::optional<int> OffsetTenths(std::string_view value)
{
    // Position 2 is not checked, so "-9,9" reads like "-9.9" and gives -99. The length test must
    // come first, as it guards the indexing.
    if (value.size() < 4 || !IsDigit(value[1]) || !IsDigit(value[3])) return std::nullopt;
    const int tenths = (value[1] - '0') * 10 + (value[3] - '0');
    // Only '-' makes the result negative; a blank or '+' in front counts as positive, so " 2.0"
    // gives 20.
    return value[0] == '-' ? -tenths : tenths;
}

std::optional<bool> LetterAnswer(std::string_view value, char yes, char no)
{
    if (value.empty()) return std::nullopt;
    const char first = Upper(value[0]);
    if (first == Upper(yes)) return true;
    if (first == Upper(no)) return false;
    return std::nullopt;
}

} // namespace Stm

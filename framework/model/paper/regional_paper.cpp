/*
 * Answers two separate questions about the user's country: whether its default paper is Letter or
 * A4, and which row of a fixed table belongs to it. Both start at GetUserCountryCode, which asks
 * the locale; the first then tests number ranges, the second searches the table. The two answers
 * do not depend on each other: country 44 has a row and takes A4, while 53 takes Letter and has no
 * row.
 */
#include "framework/model/paper/regional_paper.h"

#include "platform/locale.h"

#include <cstring>
#include <iterator>

namespace Zqpf {

namespace {

// Each country code appears once. The rows are constants with static lifetime, so pointers handed
// out stay valid for the whole run and nobody frees them.
constexpr CRegionalPaperEntry kRegionalPapers[] = {
    {1, "Inch", "Taiwan"},      {2, "Inch", "Taiwan"},      {7, "Legal13", "Taiwan"},
    {20, "Legal13", "Taiwan"},  {27, "Legal13", "Taiwan"},  {30, "Legal13", "Taiwan"},
    {31, "Legal13", "Taiwan"},  {32, "Legal13", "Taiwan"},  {33, "Legal13", "Taiwan"},
    {34, "Legal13", "Taiwan"},  {36, "Legal13", "Taiwan"},  {39, "Legal13", "Taiwan"},
    {40, "Legal13", "Taiwan"},  {41, "Legal13", "Taiwan"},  {43, "Legal13", "Taiwan"},
    {44, "Legal13", "Taiwan"},  {45, "Legal13", "Taiwan"},  {46, "Legal13", "Taiwan"},
    {47, "Legal13", "Taiwan"},  {48, "Legal13", "Taiwan"},  {49, "Legal13", "Taiwan"},
    {51, "Legal", "Taiwan"},    {52, "Legal", "Taiwan"},    {54, "Legal", "Taiwan"},
    {55, "Legal", "Taiwan"},    {56, "Legal", "Taiwan"},    {57, "Legal", "Taiwan"},
    {58, "Legal", "Taiwan"},    {60, "Kai", "Taiwan"},      {61, "Legal13", "Taiwan"},
    {62, "Kai", "Taiwan"},      {63, "Kai", "Taiwan"},      {64, "Legal13", "Taiwan"},
    {65, "Kai", "Taiwan"},      {66, "Kai", "Taiwan"},      {81, "Mm", "Taiwan"},
    {82, "Kai", "Taiwan"},      {84, "Kai", "Taiwan"},      {86, "Kai", "GCO"},
    {90, "Legal13", "Taiwan"},  {91, "Legal13", "Taiwan"},  {92, "Legal13", "Taiwan"},
    {212, "Legal13", "Taiwan"}, {213, "Legal13", "Taiwan"}, {216, "Legal13", "Taiwan"},
    {254, "Legal13", "Taiwan"}, {263, "Legal13", "Taiwan"}, {351, "Legal13", "Taiwan"},
    {353, "Legal13", "Taiwan"}, {358, "Legal13", "Taiwan"}, {359, "Legal13", "Taiwan"},
    {420, "Legal13", "Taiwan"}, {421, "Legal13", "Taiwan"}, {593, "Legal", "Taiwan"},
    {852, "Kai", "GCO"},        {886, "Kai", "Taiwan"},     {961, "Legal13", "Taiwan"},
    {962, "Legal13", "Taiwan"}, {963, "Legal13", "Taiwan"}, {965, "Legal13", "Taiwan"},
    {966, "Legal13", "Taiwan"}, {967, "Legal13", "Taiwan"}, {968, "Legal13", "Taiwan"},
    {971, "Legal13", "Taiwan"}, {972, "Legal13", "Taiwan"}, {973, "Legal13", "Taiwan"},
    {974, "Legal13", "Taiwan"}, {981, "Legal13", "Taiwan"},
};
// Adding or removing a row means changing this number too, or the build stops.
static_assert(std::size(kRegionalPapers) == 68);

} // namespace

bool GetUserCountryCode(DWORD& code)
{
    // With LOCALE_RETURN_NUMBER the answer is the number itself, in the first two characters.
    WCHAR buffer[2] = {};
    // The size is counted in characters, not bytes: two 16-bit characters hold the 32-bit number.
    if (GetLocaleInfoW(LOCALE_USER_DEFAULT, LOCALE_RETURN_NUMBER | LOCALE_ICOUNTRY, buffer, 2) == 0)
        return false;
    // Copying the bytes avoids reading a character array through a DWORD pointer, which the
    // language's aliasing rules do not allow.
    std::memcpy(&code, buffer, sizeof code);
    return true;
}

bool IsLetterPaperCountry(DWORD code)
{
    // The gaps are deliberate cases: 55 and 593 lie between Letter ranges but are not Letter
    // countries.
    return (code >= 1 && code <= 2) || (code >= 50 && code <= 54) || (code >= 56 && code <= 59) ||
           (code >= 500 && code <= 592) || (code >= 594 && code <= 599);
}

const char* GetRegionalDefaultPaperName()
{
    DWORD country = 0;
    return GetUserCountryCode(country) && IsLetterPaperCountry(country) ? "Letter" : "A4";
}

const CRegionalPaperEntry* GetRegionalPaperTable(size_t& count)
{
    count = std::size(kRegionalPapers);
    return kRegionalPapers;
}

const CRegionalPaperEntry* FindRegionalPaperEntry()
{
    DWORD country = 0;
    if (!GetUserCountryCode(country)) return nullptr;
    // The search goes row by row and stops at the first match, so it does not rely on the order of
    // the codes.
    for (const CRegionalPaperEntry& entry : kRegionalPapers)
        if (DWORD(entry.country) == country) return &entry;
    return nullptr;
}

} // namespace Zqpf

#pragma once
// The papers a user's country expects: the regional default paper of the paper-size features
// and the regional paper table behind the defaults of "RegionalPaperSetting" and
// "SwitchPaperSize".
//
// The country is the user's country code (locale item ICOUNTRY read as a number). Nothing is
// kept: each call reads the locale again.

#include "platform/types.h"

namespace Zqpf {

// The user's country code; false when the locale cannot tell it.
bool GetUserCountryCode(DWORD& code);

// True for the country codes whose default paper is Letter: 1-2, 50-54, 56-59, 500-592 and
// 594-599.
bool IsLetterPaperCountry(DWORD code);

// The regional default paper: "Letter" in a Letter country, otherwise (also when the country
// cannot be read) "A4". A static text.
const char* GetRegionalDefaultPaperName();

// One row of the regional paper table.
struct CRegionalPaperEntry
{
    INT32 country;
    const char* regionalSetting; // "Inch", "Legal13", "Legal", "Kai" or "Mm"
    const char* switchPaper;     // "Taiwan" or "GCO"
};

// The table's 68 rows in ascending order of the country code.
const CRegionalPaperEntry* GetRegionalPaperTable(size_t& count);

// The row of the user's country; null when the table has none or the country cannot be read.
const CRegionalPaperEntry* FindRegionalPaperEntry();

} // namespace Zqpf

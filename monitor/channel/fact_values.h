#pragma once
// The device facts of the information batch: which DRVGET key each fact code fills, and how the
// settings that follow a fact (DRVSET) are read from its value text. Pure functions over the
// printer's texts, each bounded by the text it is given.

#include "platform/types.h"

#include <optional>
#include <string_view>

namespace Stm {

// The DRVGET key of a fact code (200 "SleepMode" ... 704 "EngFWVer"); null for any other code.
const char16_t* FactKey(INT32 code);

// DRVSET "SleepMode": the index of the sleep time in minutes. A text that begins with 'O' or 'o'
// ("Off") is 0 minutes; any other is read as a decimal integer (blanks, a sign, then digits up to
// the first other character; none reads as 0). 0 gives "0", 15 "2", 30 "3", 60 "4", 120 "5",
// 180 "6", 240 "7", any other number "1".
const char16_t* SleepModeIndex(std::string_view value);

// DRVSET "FeedOffset" and "ScanOffset": the offset in tenths from a text of a sign, a digit, a
// separator and a digit ("-1.5" is -15, "+0.3" 3): the digit at position 1 times 10 plus the digit
// at position 3, negative when the text begins with '-'. Nothing for a text shorter than four
// characters or without digits at those positions.
std::optional<int> OffsetTenths(std::string_view value);

// An answer by the first letter of the text, in either case: true for `yes`, false for `no`,
// nothing for any other text ("CassettePaper": 'L' and 'A'; "TonerOutError": 'S' and 'C').
std::optional<bool> LetterAnswer(std::string_view value, char yes, char no);

} // namespace Stm

#pragma once
// The display text of a paper size: a name with its width and height in the user's units.

#include "platform/types.h"

#include <string>

namespace Zqpf {

// The text for `paperName` of `width` x `height` micrometres, as the printer's string library
// words it, into `out`:
//   - the user's measurement system (LOCALE_IMEASURE) "0" (metric) takes format 50126 and each
//     side in whole millimetres (truncated); any other takes format 50127 and each side in
//     inches, rounded to hundredths and then cut to tenths;
//   - a side whose tenths digit is 0 is its integer part ("210"); otherwise format 50128 with
//     its first "." replaced by `decimalSeparator`, filled with the integer part and the
//     tenths digit ("8,5");
//   - the size format is filled with the name, the width text and the height text.
// Formats take their inserts as %1, %2 and %3 ("%%" is a percent sign). The strings come from
// the default string libraries of the printer's description (CDXDSingleton, CResourceHandler);
// a string that cannot be loaded, or a description that cannot be, counts as empty, so the
// answer may be empty. Never fails otherwise; may throw std::bad_alloc.
void FormatPaperSizeText(std::u16string& out, HANDLE printer, const std::u16string& paperName,
                         const std::u16string& decimalSeparator, UINT width, UINT height);

// Fills %1 to %9 of `format` with `inserts` (a missing insert is empty); "%%" gives "%" and a
// "%" before anything else stays as it is.
std::u16string FillInserts(const std::u16string& format, const std::u16string* inserts, size_t count);

} // namespace Zqpf

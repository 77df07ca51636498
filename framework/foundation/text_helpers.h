#pragma once
// Texts that the driver prints, sends or shows: choosing a message variant by key, cutting a
// text to a number of UTF-16 units, to a number of bytes in a code page or to a number of bytes
// of an ANSI text without splitting characters, and the blank-text test.
//
// None of them fails loudly or keeps state.

#include "platform/types.h"

#include <string>
#include <string_view>

namespace Zqpf {

// A display text may hold variants: fields separated by carriage returns (U+000D), a base text
// and then pairs of a key field and a variant text ("Base\rK1\rText 1\rK2\rText 2").
// `out` becomes:
//   - the whole text when it holds no carriage return;
//   - the variant of the first key field equal to `key` (the field converted to UTF-8, compared
//     byte for byte), up to its closing carriage return or the end;
//   - else the variant of the last empty key field (the default), when that is not empty;
//   - else the base text, everything before the first carriage return.
// The walk over the pairs ends at the end of the text, at a key field that no carriage return
// closes and at a carriage return that is the text's last character.
void SelectStringVariant(std::u16string& out, std::string_view key, std::u16string_view text);

// Cuts `text` to at most `maxUnits` UTF-16 units without leaving half of a surrogate pair:
//   keep = min(maxUnits, length); nothing happens (false) when keep is 0 or less.
//   The check is strict when `strict` is set or the text is at least maxUnits long. Walking the
//   kept units from the last to the first: a high surrogate is removed when the check is strict
//   and it is the last kept unit or no low surrogate follows it (when it is U+DB40, the first
//   half of a supplementary variation selector, the character before it goes too: one unit, or
//   the two of a surrogate pair); a low surrogate without a high one before it is always
//   removed. Other units stay.
// True when the text changed (it is then its first keep units); false leaves it as it was.
bool TruncateString(std::u16string& text, int maxUnits, bool strict);

// Removes characters from the end of `text` while its conversion to `codePage` needs more than
// `maxBytes` bytes (the terminator not counted); a conversion that fails counts as too long, so
// the text may end up empty. A surrogate pair is removed as one character, so no half pair is
// left at the end. True when anything was removed.
bool TruncateToByteLength(std::u16string& text, int codePage, unsigned maxBytes);

// Ends the NUL-terminated ANSI text (the system's ANSI code page) at the first character that
// would take its byte count beyond `maxBytes`: a lead byte of a double-byte character counts 2
// with its trail byte, any other byte 1, so no double-byte character is split. A lead byte
// whose trail byte is the terminator counts 2 as well; the walk never passes the terminator.
// Answers 1, or 0 for a null text (nothing done).
int TruncateDbcsString(WORD maxBytes, char* text);

// True when every unit of the text is a space (U+0020) or an ideographic space (U+3000); an
// empty text is blank.
bool IsBlankString(std::u16string_view text);

} // namespace Zqpf

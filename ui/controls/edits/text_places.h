#pragma once
// Texts of the resource libraries that carry places for values ("%s" for a text, "%d" for a
// number). The texts come from outside, so they are never handed to a formatting function:
// the expected places are filled by hand, in order, and every other "%" stays as it stands. The
// result is as long as it needs to be.

#include "platform/types.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace Zqpf {

// `format` with its first text places ("%s" or "%ls") filled by `texts` in order; places beyond
// the texts, and anything else, stay as they are.
std::u16string FillTextPlaces(std::u16string_view format, std::initializer_list<std::u16string_view> texts);
// `format` with its first number place ("%d", "%i", "%u" or "%ld") filled by the decimal text of
// `number`.
std::u16string FillNumberPlace(std::u16string_view format, INT64 number);

} // namespace Zqpf

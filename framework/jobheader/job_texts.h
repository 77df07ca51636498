#pragma once
// The conversion of the job header's wide texts into the code page a line is written in, which
// reports whether a character had no counterpart there. (The cuts by characters and the blank
// test are the foundation's text helpers, framework/foundation/text_helpers.h.) It keeps no
// state and never throws for bad input.

#include "platform/types.h"

#include <string>
#include <string_view>

namespace Zqpf {

// Converts `text` (up to its first NUL) to `codePage` without best-fit mapping. True with the
// bytes (no NUL) in `out`, and in `*usedDefault` (may be null) whether a character had no
// counterpart and became the default character; an empty text gives true and no bytes. False,
// `out` emptied, when the code page cannot be used or the conversion fails.
bool ConvertToCodePage(std::u16string_view text, UINT codePage, std::string& out, bool* usedDefault);

} // namespace Zqpf

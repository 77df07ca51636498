#pragma once
// Text helpers of the job header: conversions that report what they lost, cuts that keep whole
// characters, and the blank test of wide texts.
//
// Every text that reaches the device is cut by characters: a wide text never loses half of a
// surrogate pair, an ANSI text never half of a double-byte character of its code page (932,
// 936, 949 and 950 have them), and a UTF-8 text never part of a sequence. Nothing here keeps
// state or throws for bad input.

#include "platform/types.h"

#include <string>
#include <string_view>

namespace Zqpf {

class IDeviceModelMgr;

// Converts `text` (up to its first NUL) to `codePage` without best-fit mapping. True with the
// bytes (no NUL) in `out`, and in `*usedDefault` (may be null) whether a character had no
// counterpart and became the default character; an empty text gives true and no bytes. False,
// `out` emptied, when the code page cannot be used or the conversion fails.
bool ConvertToCodePage(std::u16string_view text, UINT codePage, std::string& out, bool* usedDefault);

// Cuts `text` to at most `maxUnits` UTF-16 units; a high surrogate whose low half would be cut
// goes too. True when the text became shorter.
bool CutToUnits(std::u16string& text, size_t maxUnits);

// Cuts a narrow text of `codePage` (CP_ACP: the system's ANSI code page) to at most `maxBytes`
// bytes, before the first character that would not fit whole: a double-byte character of the
// page goes with both bytes, a UTF-8 sequence (CP_UTF8) with all of them. True when it cut.
bool CutToBytes(std::string& text, size_t maxBytes, UINT codePage);

// True when every unit is a blank (U+0020) or an ideographic space (U+3000); an empty text
// counts as blank.
bool IsBlankWide(std::u16string_view text);

// Removes the application's name in front of a spooler document name when the setting
// "RemoveAppNamefromDocName" reads "On": the first of the prefixes (the "*Description:" texts
// of the options of "ExePrefixInfo", in option order) that starts the name is removed, at most
// one. A null model, an unreadable setting or no matching prefix leaves the name as it is.
void RemoveApplicationPrefix(IDeviceModelMgr* model, std::u16string& documentName);

} // namespace Zqpf

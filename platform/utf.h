#pragma once
// UTF-8 and UTF-16 conversions for the platform layer itself (paths, database texts).
//
// Bad input never fails: each ill-formed UTF-8 sequence (by the maximal-subpart rule) and each
// unpaired surrogate becomes U+FFFD, as the system's own conversion does. The framework's
// code-page conversions build on the platform's MultiByteToWideChar, not on these.

#include <string>
#include <string_view>

std::u16string PlvUtf8ToUtf16(std::string_view text);
std::string PlvUtf16ToUtf8(std::u16string_view text);

// ASCII-only case folding of UTF-16 text, as used for the case-insensitive names of the
// registry, files and INI sections. Characters outside ASCII compare as they are.
std::u16string PlvAsciiUpper(std::u16string_view text);
inline constexpr char16_t PlvAsciiUpper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }
bool PlvEqualsNoCase(std::u16string_view a, std::u16string_view b);
bool PlvEqualsNoCase(std::string_view a, std::string_view b);

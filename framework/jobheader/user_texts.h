#pragma once
// Length and blank checks of user texts (host, user, job and document names, passwords) before
// they travel to the device inside PJL lines, and the narrow password scrambler.
//
// Lengths here are bytes of the system's ANSI code page. A text that is cut is cut by whole
// characters of that page: a double-byte character (code pages 932, 936, 949, 950) keeps both
// bytes or goes. Nothing here throws or logs; a refused text comes back with a result code.

#include "platform/types.h"

#include <string>
#include <string_view>

namespace Zqpf {

// Flag bits of a string check (the low 16 bits select the blank test's rules, below).
inline constexpr DWORD kStringEmptyIsError = 0x80000; // empty: code kStringEmpty (wide form only)
inline constexpr DWORD kStringBlankIsError = 0x40000; // only blanks: code kStringBadChars
inline constexpr DWORD kStringCutToMaximum = 0x20000; // too long: cut, not refused
inline constexpr DWORD kStringLengthOnly = 0x10000;   // only the length is checked
inline constexpr DWORD kStringKeepDbcs = 0x8;         // a cut keeps double-byte characters whole
inline constexpr DWORD kStringSingleBytes = 0x10;     // the blank test reads every byte alone

// Result codes of the checks.
inline constexpr INT kStringOk = 0;
inline constexpr INT kStringBadChars = 1; // characters not allowed, or only blanks
inline constexpr INT kStringTooShort = 2;
inline constexpr INT kStringTooLong = 3;
inline constexpr INT kStringEmpty = 4;

// The answer of IsBlankMbcsString for a blank text.
inline constexpr DWORD kBlankText = 0x10000;

// Checks a narrow ANSI text against a length range, cutting it in place where the flags say so:
// an empty text is refused (code 0); with kStringLengthOnly only `maximum` counts (code 3);
// with kStringCutToMaximum the text is cut to at most `maximum` bytes by whole characters (an
// empty result is refused with code 0); a text longer than a non-zero maximum is refused
// (code 3); with kStringBlankIsError (and any low flag) a blank text is refused (code 1); a
// text shorter than a non-zero minimum is refused (code 2). True when the text may be sent.
bool CheckFitBytes(std::string& text, DWORD flags, WORD minimum, WORD maximum, INT& code);

// The same for a wide text, measured in ANSI bytes: the text must convert to the ANSI code page
// without a default character (else code 1); a text that passes, possibly cut, replaces the
// caller's. A refused text is left unchanged.
bool FitWideStringToBytes(std::u16string& text, DWORD flags, WORD minimum, WORD maximum, INT& code);

// kBlankText when `text` is not empty and each character is a blank or the ideographic space of
// the ANSI code page (two bytes in a double-byte page, 0x81 0x40 in 932); 0 otherwise. With
// kStringSingleBytes every byte is a character of its own. A lead byte at the very end makes
// the text not blank.
DWORD IsBlankMbcsString(std::string_view text, DWORD flags);

// The printable scrambled form of a narrow text (up to 128 bytes) in at most 178 characters:
// the bytes scrambled (ScrambleBytes), then Base64. False, `out` emptied, for an empty or a
// longer text. The narrow counterpart of EncryptString.
bool EncryptStringA(std::string_view text, std::string& out);

} // namespace Zqpf

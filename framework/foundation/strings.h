#pragma once
// Text helpers of the framework: conversions between wide (UTF-16) and narrow texts in a code
// page, hexadecimal encodings, tolerant number parsers for description and configuration
// values, and small clean-ups of UI texts.
//
// The description and the settings model hold narrow UTF-8 text; the platform, the registry
// and the UI take wide text. Every function is stateless and re-entrant and never throws for
// bad input: a conversion that fails gives an empty text, a parser answers false or a failure
// code, and out-parameters are written only on success unless stated otherwise.

#include "platform/types.h"

#include <string>
#include <string_view>

namespace Zqpf {

// Code-page conversions. The source is taken as a NUL-terminated text, so it ends at its first
// NUL. A failed conversion (an unknown code page, for instance) gives an empty text. Ill-formed
// UTF-8 is not a failure: each bad sequence becomes U+FFFD, as the system conversion does.
// Characters that a narrow code page cannot hold become '?'.
std::u16string ToWString(std::string_view text, UINT codePage);
std::string ToNarrowString(std::u16string_view text, UINT codePage);
std::u16string Utf8ToWString(std::string_view text);
std::string WStringToUtf8(std::u16string_view text);
std::u16string AnsiToWString(std::string_view text);
std::string WStringToAnsi(std::u16string_view text);
std::string Utf8ToAnsi(std::string_view text);
std::string AnsiToUtf8(std::string_view text);

// Converts a NUL-terminated narrow text into a new wide buffer. Returns the number of wide
// characters written including the terminating NUL, and hands the buffer to the caller, who
// frees it with delete[]. On failure returns 0 and sets *out to null.
int AllocWideString(const char* text, WCHAR** out, UINT codePage);

// Each UTF-16 unit as four lower-case hex digits, in order ("A" -> "0041"); used as a registry
// key name for texts that a key name cannot hold.
std::u16string WStringToHex(std::u16string_view text);
// The inverse; empty when the length is not a multiple of 4 or any character is not a hex
// digit.
std::u16string HexToWString(std::u16string_view hex);

// The UTF-16 text that `size` bytes hold (two a unit, in the machine's order), up to the first
// NUL or the last whole unit: a wide text attribute as the description hands it over.
std::u16string WideTextOfBytes(const BYTE* bytes, size_t size);

// Each byte as two lower-case hex digits.
std::string BytesToHex(const BYTE* bytes, size_t count);
// Reads pairs of hex digits (an odd last digit is a byte of its own) into buffer. E_FAIL when a
// pair does not start with a hex digit (nothing written); E_OUTOFMEMORY with *size set to the
// bytes needed when they exceed *size (nothing written); S_OK otherwise, *size unchanged.
HRESULT HexToBytes(std::string_view hex, BYTE* buffer, DWORD* size);

// Strict decimal: digits only, at most 4294967295; null or empty gives 0 and true.
bool StrToUInt(const char* text, UINT32* out);
// Strict signed decimal within the 32-bit range, an optional leading '-'; null, empty or a lone
// '-' give 0 and true.
bool StrToInt(const char* text, INT32* out);
// At most 8 hex digits; empty gives 0 and true. The text must not be null.
bool HexStrToUInt(const char* text, UINT32* out);
// "0x"/"0X" followed by hex digits, or strict decimal. False for a null out pointer.
bool ParseUInt(const char* text, UINT32* out);

// The tolerant reader of numeric settings: base 16 after a leading "0x"/"0X", else base 10, as
// the C library's signed 32-bit long conversion reads it (leading blanks and a sign accepted,
// reading stops at the first character that is not part of the number, values outside the
// signed 32-bit range saturate at its limits, no digits give 0). The result is that signed
// value as 32 bits, so "-1" gives 0xFFFFFFFF.
DWORD StringToULong(std::string text);
DWORD ParseNumberString(const std::string& text);
std::string IntToString(INT32 value);

// ASCII a-z to A-Z; every other byte unchanged.
std::string ToUpperA(std::string_view text);
// A UI label without its accelerator marks: "Print(&P)" -> "Print", "&&" -> "&", "&O" -> "O".
std::u16string RemoveMnemonic(std::u16string_view label);
std::u16string RemoveNewLines(std::u16string_view text);
// The fixed head of a message whose value part follows: cut at the first "%s", then at the
// first line feed, then after the last blank (which stays).
std::u16string CutAtPlaceholder(std::u16string_view message);
// Digits and ASCII letters stay, a blank becomes '+', every other byte "%XX" (upper case).
std::string UrlEncode(std::string_view text);
// The name of the user the process runs as; false (out unchanged) when it cannot be learned.
bool GetCurrentUserName(std::u16string& out);
// True when the text contains "gsm", "g/m2" or "g/" U+33A1, case-sensitively.
bool ContainsWeightUnit(std::u16string_view text);
// Tenths of a millimetre to points (1/72 inch), rounded as the UI shows them.
INT32 TenthMmToPoint(INT32 tenthMm);

} // namespace Zqpf

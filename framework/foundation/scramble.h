#pragma once
// The string scrambler: a repeating four-byte exclusive-or key, and together with Base64 the
// printable form in which the settings keep texts such as passwords.
//
// The key is a machine setting, "ScrambleKey": 8 hexadecimal digits, key byte 0 first (for
// example "6B2FD491"). It is read in one place (GetScrambleKey) at each use; when the setting
// is missing or is not exactly 8 hexadecimal digits the built-in default applies. Every
// deliverable that scrambles or unscrambles these texts must use the same key, so the
// settings-interface library reads the same setting with the same default.
//
// Scrambling hides a text from a casual look only; it is no encryption. Nothing here logs or
// shows a text, scrambled or plain, and callers must not either.

#include "framework/foundation/base64.h"
#include "platform/types.h"

#include <array>
#include <string>
#include <string_view>

namespace Zqpf {

inline constexpr std::size_t kScrambleKeySize = 4;
using ScrambleKey = std::array<BYTE, kScrambleKeySize>;

// Name of the machine setting that holds the key, and the key that applies without it.
inline constexpr std::string_view kScrambleKeySetting = "ScrambleKey";
inline constexpr ScrambleKey kDefaultScrambleKey = {0x6B, 0x2F, 0xD4, 0x91};

// The key in force: the setting when it holds exactly 8 hexadecimal digits (either case),
// else kDefaultScrambleKey.
ScrambleKey GetScrambleKey();

// Combines byte i of the input with key byte (i mod 4) into byte i of `output` and counts
// the bytes written in `*outLength`; scrambling twice gives the input back. Status codes of
// base64.h: kCodecNullPointer, kCodecBadLength (nothing changed then), else `*outLength` is
// set to 0 and the bytes go in groups of four (the last group 1 to 3 bytes); a group that
// does not fit in `outputCapacity` gives kCodecTooSmall, with the groups before it written
// and counted in `*outLength`. The caller owns every buffer; input and output may be the
// same buffer.
[[nodiscard]] INT ScrambleBytes(const BYTE* input, INT inputLength, BYTE* output, INT* outLength,
                                INT outputCapacity);

// The printable form of a text: its bytes scrambled, then Base64-encoded. Empty for an empty
// text and on any failure (a text too long to encode). Works on the length, so a text byte
// that scrambles to 0 is kept.
[[nodiscard]] std::string EncryptString(std::string_view text);

// The inverse of EncryptString: Base64-decodes the text (up to its first NUL), unscrambles the
// bytes and gives them up to the first NUL byte. Empty for an empty text and on any failure,
// including a text that decodes to no bytes; a text that is not Base64 gives an empty or
// meaningless result, never an error.
[[nodiscard]] std::string DecryptString(std::string_view text);

} // namespace Zqpf

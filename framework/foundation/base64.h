#pragma once
// Base64 (RFC 4648 alphabet, '=' padding) over caller-supplied buffers, and the status codes
// shared with the byte scrambler (framework/foundation/scramble.h).

#include "platform/types.h"

namespace Zqpf {

// Status codes of the buffer functions Base64Encode, Base64Decode and ScrambleBytes.
inline constexpr INT kCodecOk = 0;
// A null pointer among the input, output and out-length arguments.
inline constexpr INT kCodecNullPointer = -1;
// An input length below 1 or an output capacity below 1.
inline constexpr INT kCodecBadLength = -2;
// The output capacity is too small.
inline constexpr INT kCodecTooSmall = -3;

// Encodes `inputLength` bytes into `output` (room for `outputCapacity` characters; no NUL is
// written) and stores the number of characters in `*outLength`. The output needs
// 4 * ceil(inputLength / 3) characters: a last group of one byte ends in "==", of two bytes
// in "=". The caller owns every buffer. On any failure nothing is written and `*outLength`
// is unchanged.
[[nodiscard]] INT Base64Encode(const BYTE* input, INT inputLength, char* output, INT* outLength,
                               INT outputCapacity);

// Decodes Base64 text into `output` and stores the number of bytes in `*outLength`.
// Decoding reads at most `inputLength` characters and stops earlier at the first NUL. White
// space (IsBase64Space) before and between characters is skipped. A group of four characters
// gives up to three bytes: with only two characters left it gives nothing, with three its
// first byte only; an '=' in its third or fourth place ends decoding after the bytes completed
// so far. A character outside the alphabet (or an '=' in a group's first or second place) ends
// decoding the same way.
// The capacity must be at least 3 * g with g = (inputLength + 3) / 4, else kCodecTooSmall
// before anything is written. On any failure `*outLength` is unchanged.
[[nodiscard]] INT Base64Decode(const char* input, INT inputLength, BYTE* output, INT* outLength,
                               INT outputCapacity);

// True for tab, line feed, vertical tab, form feed, carriage return (9 to 13) and blank.
bool IsBase64Space(char c);

} // namespace Zqpf

#pragma once
// The renderer's text conversions between ANSI or multibyte text and UTF-16.
//
// Code page 0 (and any code page the system does not know) means the system's ANSI code page.
// Allocated results come zero-filled from the system's global memory; the caller frees them
// with XLFreeBuffer. Each answers 0 (or null) and leaves nothing allocated on failure.

#include "platform/types.h"

// `codePage` when the system knows it and it is not 0, else the ANSI code page.
UINT XLValidCodePage(UINT codePage);

// UTF-16 copy of the NUL-terminated `text`; *count (may be null) receives its characters
// without the NUL.
WCHAR* XLAnsiToWideDup(UINT codePage, const char* text, int* count);
// ANSI copy of the NUL-terminated UTF-16 `text`.
char* XLWideToAnsiDup(UINT codePage, const WCHAR* text);

// The bytes the conversion of `text` takes, counted character by character (a double-byte
// result counts 2), plus 1 for the terminator, when `size` is 0; with a buffer of `size` bytes
// converts and terminates (cut to fit) and answers the bytes written without the terminator.
// 0 for a negative size, a positive size without buffer, or a null text.
int XLWideToMultiByte(UINT codePage, const WCHAR* text, char* buffer, int size);
// Characters of `text`, a lead byte and its follower counting one; with `size` > 0 converts
// into `buffer` (`size` characters) and terminates after the last character that fits.
int XLMultiByteToWide(UINT codePage, const char* text, WCHAR* buffer, int size);
// Converts `text` in the ANSI code page into `buffer` (`size` characters, terminated) and
// answers `buffer`; null for missing arguments.
WCHAR* XLAnsiToWide(WCHAR* buffer, const char* text, int size);

// In the renderer's code page (ANSI): an allocated copy in *out and its byte length without the
// NUL (XLWideToAnsiAlloc), or the character count with the NUL (XLAnsiToWideAlloc); 0 and *out
// null on failure (an empty text converts to 0 with its copy in *out: *out tells success).
int XLWideToAnsiAlloc(const WCHAR* text, char** out, int* length);
int XLAnsiToWideAlloc(const char* text, WCHAR** out, int* count);

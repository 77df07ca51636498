/*
 * Converts text between code page bytes and UTF-16, either into newly allocated copies or into a
 * caller's buffer. The Dup functions measure, allocate and convert in two passes, and the Alloc
 * functions wrap them with code page 0, which XLValidCodePage turns into the ANSI code page. The
 * buffer functions double as a length query when the size is 0. No state is kept between calls.
 */
#include "render/engine/text_conversions.h"

#include "render/engine/global_memory.h"

#include "platform/codepage.h"

#include <cstring>

UINT XLValidCodePage(UINT codePage)
{
    return codePage != 0 && IsValidCodePage(codePage) ? codePage : GetACP();
}

WCHAR* XLAnsiToWideDup(UINT codePage, const char* text, int* count)
{
    // Cleared before the checks so that a failing call leaves 0 and not an old count.
    if (count) *count = 0;
    if (!text) return nullptr;
    const UINT cp = XLValidCodePage(codePage);
    const int length = static_cast<int>(std::strlen(text));
    // The system call rejects a source length of 0, so an empty text skips both passes and still
    // yields an allocated buffer holding just the terminator.
    const int needed = length ? MultiByteToWideChar(cp, 0, text, length, nullptr, 0) : 0;
    if (length && needed <= 0) return nullptr;
    auto* out = static_cast<WCHAR*>(XLAllocZero((static_cast<SIZE_T>(needed) + 1) * sizeof(WCHAR)));
    if (!out) return nullptr;
    if (length && MultiByteToWideChar(cp, 0, text, length, out, needed) != needed) {
        XLFreeBuffer(out);
        return nullptr;
    }
    if (count) *count = needed;
    return out;
}

char* XLWideToAnsiDup(UINT codePage, const WCHAR* text)
{
    if (!text) return nullptr;
    const UINT cp = XLValidCodePage(codePage);
    int length = 0;
    while (text[length]) ++length;
    const int needed = length ? WideCharToMultiByte(cp, 0, text, length, nullptr, 0, nullptr, nullptr) : 0;
    if (length && needed <= 0) return nullptr;
    // The extra zeroed byte is the terminator: the length given to the conversion leaves the NUL
    // out, so the call writes none itself.
    auto* out = static_cast<char*>(XLAllocZero(static_cast<SIZE_T>(needed) + 1));
    if (!out) return nullptr;
    if (length && WideCharToMultiByte(cp, 0, text, length, out, needed, nullptr, nullptr) != needed) {
        XLFreeBuffer(out);
        return nullptr;
    }
    return out;
}

int XLWideToMultiByte(UINT codePage, const WCHAR* text, char* buffer, int size)
{
    if (!text || size < 0 || (size > 0 && !buffer)) return 0;
    const UINT cp = XLValidCodePage(codePage);
    int bytes = 0;
    for (const WCHAR* p = text; *p; ++p) {
        char one[2] = {};
        // Counts one UTF-16 unit at a time; a unit that yields nothing still counts one byte.
        const int n = WideCharToMultiByte(cp, 0, p, 1, one, 2, nullptr, nullptr);
        bytes += n > 0 ? n : 1;
    }
    if (size == 0) return bytes + 1;
    int length = 0;
    while (text[length]) ++length;
    int written = length ? WideCharToMultiByte(cp, 0, text, length, buffer, size - 1, nullptr, nullptr) : 0;
    if (written < 0) written = 0;
    buffer[written] = '\0';
    return written;
}

int XLMultiByteToWide(UINT codePage, const char* text, WCHAR* buffer, int size)
{
    if (!text || size < 0 || (size > 0 && !buffer)) return 0;
    const UINT cp = XLValidCodePage(codePage);
    int characters = 0;
    const char* p = text;
    while (*p) {
        // A lead byte right before the NUL counts alone; stepping by 2 there would jump over the
        // terminator and read past the text.
        const bool lead = IsDBCSLeadByteEx(cp, static_cast<BYTE>(*p)) && p[1] != '\0';
        p += lead ? 2 : 1;
        ++characters;
    }
    if (size == 0) return characters;
    const int bytes = static_cast<int>(p - text);
    int written = bytes ? MultiByteToWideChar(cp, 0, text, bytes, buffer, size - 1) : 0;
    if (written <= 0) {
        // Too small a buffer: as much as fits, character by character.
        written = 0;
        // With size 3 and "ABCD" this stores A and B and keeps the last place for the NUL, while
        // the function still returns 4, the count of the whole text.
        for (const char* q = text; *q && written < size - 1;) {
            const int step = IsDBCSLeadByteEx(cp, static_cast<BYTE>(*q)) && q[1] != '\0' ? 2 : 1;
            WCHAR one[2] = {};
            if (MultiByteToWideChar(cp, 0, q, step, one, 2) != 1) break;
            buffer[written++] = one[0];
            q += step;
        }
    }
    buffer[written] = 0;
    return characters;
}

WCHAR* XLAnsiToWide(WCHAR* buffer, const char* text, int size)
{
    // A size of 0 would make the call below a mere count and leave the buffer unterminated.
    if (!buffer || !text || size <= 0) return nullptr;
    XLMultiByteToWide(0, text, buffer, size);
    return buffer;
}

int XLWideToAnsiAlloc(const WCHAR* text, char** out, int* length)
{
    if (out) *out = nullptr;
    if (length) *length = 0;
    if (!text || !out) return 0;
    char* copy = XLWideToAnsiDup(0, text);
    if (!copy) return 0;
    // The NUL is left out here but counted by XLAnsiToWideAlloc: "ab" gives 2 from this function
    // and 3 from that one.
    const int n = static_cast<int>(std::strlen(copy));
    *out = copy;
    if (length) *length = n;
    return n;
}

int XLAnsiToWideAlloc(const char* text, WCHAR** out, int* count)
{
    if (out) *out = nullptr;
    if (count) *count = 0;
    if (!text || !out) return 0;
    int characters = 0;
    WCHAR* copy = XLAnsiToWideDup(0, text, &characters);
    if (!copy) return 0;
    *out = copy;
    if (count) *count = characters + 1;
    return characters + 1;
}

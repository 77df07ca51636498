/*
 * Converts text between UTF-16 and byte code pages with the Win32 calling rules. Both converters
 * resolve the page, check the arguments, convert into a temporary string, and only then compare
 * its length with the caller's buffer. UTF-8 goes through the UTF helpers, while the other pages
 * use iconv descriptors cached per thread. The iconv loops handle bad or unmappable input one
 * character at a time, so strict mode can stop there and lenient mode can substitute and go on.
 */
#include "platform/codepage.h"

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/utf.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Turns the two symbolic pages into the configured ones. If the setting names UTF-8, CP_ACP
// therefore takes the UTF-8 path in the converters.
UINT Resolve(UINT codePage)
{
    if (codePage == CP_ACP) return GetACP();
    if (codePage == CP_OEMCP) return GetOEMCP();
    return codePage;
}

// The list of supported legacy pages: null makes the converters refuse the page.
const char* IconvName(UINT cp)
{
    switch (cp) {
    case 437: return "CP437";
    case 932: return "CP932";
    case 936: return "CP936";
    case 949: return "CP949";
    case 950: return "CP950";
    case 1250: return "CP1250";
    case 1251: return "CP1251";
    case 1252: return "CP1252";
    case 1253: return "CP1253";
    case 1254: return "CP1254";
    case 1255: return "CP1255";
    case 1256: return "CP1256";
    case 1257: return "CP1257";
    case 1258: return "CP1258";
    default: return nullptr;
    }
}

// One pair of conversion descriptors per code page and thread, opened on first use.
struct CIconvPair
{
    // iconv_open reports failure as -1, so the same value marks a descriptor that must not be
    // closed.
    iconv_t toWide = reinterpret_cast<iconv_t>(-1);
    iconv_t fromWide = reinterpret_cast<iconv_t>(-1);
    ~CIconvPair()
    {
        if (toWide != reinterpret_cast<iconv_t>(-1)) iconv_close(toWide);
        if (fromWide != reinterpret_cast<iconv_t>(-1)) iconv_close(fromWide);
    }
};

// An iconv descriptor carries conversion state and cannot be used by two threads at once, hence
// the thread-local cache. Map nodes do not move, so the returned pointer stays valid when other
// pages are added. A failed open stays cached too and is not retried.
CIconvPair* Descriptors(UINT cp)
{
    thread_local std::map<UINT, CIconvPair> cache;
    const char* name = IconvName(cp);
    if (!name) return nullptr;
    auto [it, inserted] = cache.try_emplace(cp);
    if (inserted) {
        it->second.toWide = iconv_open("UTF-16LE", name);
        it->second.fromWide = iconv_open(name, "UTF-16LE");
    }
    if (it->second.toWide == reinterpret_cast<iconv_t>(-1) || it->second.fromWide == reinterpret_cast<iconv_t>(-1))
        return nullptr;
    return &it->second;
}

// Decodes bytes of a single- or double-byte page into UTF-16. False when strict and the input
// holds a byte the page does not define.
bool DecodeLegacy(UINT cp, const char* src, size_t n, bool strict, std::u16string& out)
{
    CIconvPair* d = Descriptors(cp);
    if (!d) return false;
    // The descriptor is reused, so state left by an earlier conversion has to be cleared first.
    iconv(d->toWide, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(src);
    size_t inLeft = n;
    // Room for two UTF-16 units per input byte, plus a little for a flushed character; one byte of
    // input gets 12.
    std::vector<char> buf(4 * n + 8);
    // Converts more input (or, with none, flushes a character held back by pages with
    // combining sequences such as 1255 and 1258) and appends what came out.
    auto step = [&](char** input, size_t* left) {
        char* outp = buf.data();
        size_t outLeft = buf.size();
        const size_t r = iconv(d->toWide, input, left, &outp, &outLeft);
        const size_t produced = buf.size() - outLeft;
        // Joins little-endian byte pairs: AC 20 becomes 0x20AC.
        for (size_t i = 0; i + 1 < produced; i += 2)
            out.push_back(static_cast<char16_t>(static_cast<unsigned char>(buf[i]) |
                                                (static_cast<unsigned char>(buf[i + 1]) << 8)));
        return r;
    };
    while (inLeft > 0) {
        const size_t r = step(&in, &inLeft);
        if (r != static_cast<size_t>(-1)) break;
        // The output buffer was full. iconv has already advanced in and inLeft, and the next step
        // starts with an empty buffer.
        if (errno == E2BIG) continue;
        // EILSEQ or EINVAL: one bad byte (an invalid pair counts its lead byte only, so the
        // trail byte is tried again as a character of its own).
        const auto bad = static_cast<unsigned char>(*in);
        // Flushes before anything is appended for the bad byte, so a held-back character keeps its
        // place ahead of it.
        step(nullptr, nullptr);
        // These five bytes have no character in iconv's CP1252 and pass through as the control
        // character of the same value, even in strict mode: 0x81 becomes U+0081.
        if (cp == 1252 && (bad == 0x81 || bad == 0x8D || bad == 0x8F || bad == 0x90 || bad == 0x9D)) {
            out.push_back(bad);
        } else {
            if (strict) return false;
            out.push_back(kReplacement);
        }
        ++in;
        --inLeft;
    }
    // Without this, a character held back at the end of the input would be lost.
    step(nullptr, nullptr);
    return true;
}

// Encodes UTF-16 into a single- or double-byte page; unmappable characters become the
// default character.
bool EncodeLegacy(UINT cp, const char16_t* src, size_t n, bool strict, const std::string& defaultChar,
                  bool& usedDefault, std::string& out)
{
    CIconvPair* d = Descriptors(cp);
    if (!d) return false;
    // The bytes are laid out explicitly as UTF-16LE, to match the name the descriptor was opened
    // with.
    std::vector<char> in(2 * n);
    for (size_t i = 0; i < n; ++i) {
        in[2 * i] = static_cast<char>(src[i] & 0xFF);
        in[2 * i + 1] = static_cast<char>(src[i] >> 8);
    }
    iconv(d->fromWide, nullptr, nullptr, nullptr, nullptr);
    char* inp = in.data();
    size_t inLeft = in.size();
    std::vector<char> buf(2 * n + 8);
    while (inLeft > 0) {
        char* outp = buf.data();
        size_t outLeft = buf.size();
        const size_t r = iconv(d->fromWide, &inp, &inLeft, &outp, &outLeft);
        // Appended before the result is examined, because a failed call may still have converted
        // everything ahead of the offending character.
        out.append(buf.data(), buf.size() - outLeft);
        if (r != static_cast<size_t>(-1)) break;
        if (errno == E2BIG) continue;
        // The reverse of the CP1252 exception in DecodeLegacy, so those bytes survive a round
        // trip. They do not count as use of the default character.
        if (cp == 1252 && inLeft >= 2 && static_cast<unsigned char>(inp[1]) == 0) {
            const auto c = static_cast<unsigned char>(inp[0]);
            if (c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D) {
                out.push_back(static_cast<char>(c));
                inp += 2;
                inLeft -= 2;
                continue;
            }
        }
        if (strict) return false;
        // Skip one unit, or a whole surrogate pair that the page cannot hold.
        size_t skip = 2;
        // U+1F600 is the pair D83D DE00; skipping all 4 bytes gives one default character instead
        // of two.
        if (inLeft >= 4) {
            const unsigned hi = static_cast<unsigned char>(inp[0]) | (static_cast<unsigned char>(inp[1]) << 8);
            const unsigned lo = static_cast<unsigned char>(inp[2]) | (static_cast<unsigned char>(inp[3]) << 8);
            if (hi >= 0xD800 && hi <= 0xDBFF && lo >= 0xDC00 && lo <= 0xDFFF) skip = 4;
        }
        if (skip > inLeft) skip = inLeft;
        inp += skip;
        inLeft -= skip;
        out += defaultChar;
        usedDefault = true;
        iconv(d->fromWide, nullptr, nullptr, nullptr, nullptr);
    }
    char* outp = buf.data();
    size_t outLeft = buf.size();
    // Writes out whatever the descriptor still holds and returns it to its initial state.
    iconv(d->fromWide, nullptr, nullptr, &outp, &outLeft);
    out.append(buf.data(), buf.size() - outLeft);
    return true;
}

// D83D DE00 passes; D83D at the end or before a non-low unit, or DE00 without a high unit before
// it, is unpaired.
bool HasUnpairedSurrogate(const char16_t* s, size_t n)
{
    for (size_t i = 0; i < n; ++i) {
        if (s[i] >= 0xD800 && s[i] <= 0xDBFF) {
            if (i + 1 < n && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
                ++i;
                continue;
            }
            return true;
        }
        if (s[i] >= 0xDC00 && s[i] <= 0xDFFF) return true;
    }
    return false;
}

} // namespace

UINT GetACP() { return PlvGetSettingDword("AnsiCodePage", 1252); }
UINT GetOEMCP() { return PlvGetSettingDword("OemCodePage", 437); }

// Symbolic pages are not resolved here. 1200 is accepted although the two converters refuse it, as
// it has no iconv name.
BOOL IsValidCodePage(UINT codePage)
{
    return codePage == CP_UTF8 || codePage == 1200 || IconvName(codePage) != nullptr;
}

BOOL IsDBCSLeadByteEx(UINT codePage, BYTE c)
{
    switch (Resolve(codePage)) {
    // The gap from 0xA0 to 0xDF is where page 932 keeps its single-byte katakana, so those bytes
    // lead no pair.
    case 932: return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xFC);
    case 936:
    case 949:
    case 950: return c >= 0x81 && c <= 0xFE;
    default: return FALSE;
    }
}

int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR src, int srcCount, LPWSTR dst, int dstCount)
{
    const UINT cp = Resolve(codePage);
    if (!src || srcCount == 0 || srcCount < -1 || dstCount < 0 || (dstCount > 0 && !dst) ||
        (cp != CP_UTF8 && !IconvName(cp))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    // UTF-8 accepts no flag but MB_ERR_INVALID_CHARS; for the other pages, further flags are
    // ignored.
    if (cp == CP_UTF8 && (flags & ~MB_ERR_INVALID_CHARS) != 0) {
        SetLastError(ERROR_INVALID_FLAGS);
        return 0;
    }
    // With -1 the terminator is converted and counted: "abc" gives 4. With an explicit 3 the
    // result is 3 and no terminator is added.
    const size_t n = srcCount == -1 ? std::strlen(src) + 1 : static_cast<size_t>(srcCount);
    const bool strict = (flags & MB_ERR_INVALID_CHARS) != 0;
    std::u16string wide;
    if (cp == CP_UTF8) {
        wide = PlvUtf8ToUtf16(std::string_view(src, n));
        // Malformed input shows itself by not encoding back to the same bytes, so the decoder need
        // not report it.
        if (strict && PlvUtf16ToUtf8(wide) != std::string_view(src, n)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
    } else if (!DecodeLegacy(cp, src, n, strict, wide)) {
        // Without strict, DecodeLegacy fails only when the descriptors could not be opened, so the
        // page is blamed rather than the text.
        SetLastError(strict ? ERROR_NO_UNICODE_TRANSLATION : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // The count is returned as an int, so the cast below must fit.
    if (wide.size() > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(wide.size());
    // A zero dstCount asks for the size, so it has to be answered before the buffer check.
    if (dstCount == 0) return needed;
    if (needed > dstCount) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(dst, wide.data(), wide.size() * sizeof(char16_t));
    return needed;
}

// A legacy page substitutes the first byte of defaultChar, or "?" when it is null. UTF-8 needs no
// substitute, so passing either default-character argument with it is an error.
int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR src, int srcCount, LPSTR dst, int dstCount,
                        LPCSTR defaultChar, LPBOOL usedDefaultChar)
{
    const UINT cp = Resolve(codePage);
    if (!src || srcCount == 0 || srcCount < -1 || dstCount < 0 || (dstCount > 0 && !dst) ||
        (cp != CP_UTF8 && !IconvName(cp)) || (cp == CP_UTF8 && (defaultChar || usedDefaultChar))) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    size_t n = 0;
    if (srcCount == -1) {
        while (src[n] != 0) ++n;
        ++n;
    } else {
        n = static_cast<size_t>(srcCount);
    }
    const bool strict = (flags & WC_ERR_INVALID_CHARS) != 0;
    std::string narrow;
    bool usedDefault = false;
    if (cp == CP_UTF8) {
        // Checked before converting, since the conversion itself gives no failure result to test.
        if (strict && HasUnpairedSurrogate(src, n)) {
            SetLastError(ERROR_NO_UNICODE_TRANSLATION);
            return 0;
        }
        narrow = PlvUtf16ToUtf8(std::u16string_view(src, n));
    } else if (!EncodeLegacy(cp, src, n, strict, defaultChar ? std::string(defaultChar, 1) : std::string("?"),
                             usedDefault, narrow)) {
        SetLastError(strict ? ERROR_NO_UNICODE_TRANSLATION : ERROR_INVALID_PARAMETER);
        return 0;
    }
    // Set before the size checks, so a size query or a buffer that is too small also learns
    // whether a substitution happened.
    if (usedDefaultChar) *usedDefaultChar = usedDefault ? TRUE : FALSE;
    if (narrow.size() > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const int needed = static_cast<int>(narrow.size());
    if (dstCount == 0) return needed;
    if (needed > dstCount) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    // Reached only when everything fits, so a failed call leaves dst untouched.
    std::memcpy(dst, narrow.data(), narrow.size());
    return needed;
}

/*
 * Converts text between UTF-8 and UTF-16 and compares names without regard to ASCII case. Decoding
 * walks the bytes once, taking the length and the second byte's bounds from the lead byte;
 * encoding joins surrogate pairs into one code point and hands it to a shared byte writer. Neither
 * direction reports an error, so a caller cannot tell a replaced sequence from a U+FFFD that was
 * in the text.
 */
#include "platform/utf.h"

#include <cstdint>

namespace {

constexpr char16_t kReplacement = 0xFFFD;

// Expects a code point up to U+10FFFF that is no surrogate and checks neither; PlvUtf16ToUtf8
// replaces lone surrogates before it calls. U+20AC takes the three-byte branch and gives E2 82 AC.
void AppendUtf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}


} // namespace

std::u16string PlvUtf8ToUtf16(std::string_view text)
{
    std::u16string out;
    // Enough for any input: no sequence gives more units than it has bytes, and four bytes give
    // two.
    out.reserve(text.size());
    // Plain char may be signed, which would make bytes from 0x80 up negative and break the range
    // tests.
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    const size_t n = text.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            out.push_back(b);
            ++i;
            continue;
        }
        // Length and the allowed range of the second byte (which rules out overlongs,
        // surrogates and values above U+10FFFF).
        size_t len = 0;
        unsigned char lo = 0x80, hi = 0xBF;
        char32_t cp = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            len = 2;
            cp = b & 0x1F;
        } else if (b >= 0xE0 && b <= 0xEF) {
            len = 3;
            cp = b & 0x0F;
            // E0 A0 80 is U+0800, the first code point that needs three bytes, and ED 9F BF is
            // U+D7FF, the last before the surrogates.
            if (b == 0xE0) lo = 0xA0;
            if (b == 0xED) hi = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            len = 4;
            cp = b & 0x07;
            if (b == 0xF0) lo = 0x90;
            if (b == 0xF4) hi = 0x8F;
        } else {
            // A stray continuation byte, C0, C1 or F5 and above cannot start a sequence, so it is
            // replaced alone.
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        size_t k = 1;
        // The byte that breaks a sequence is not consumed. E2 82 41 stops with k at 2, gives one
        // U+FFFD, and 41 is then read as "A". As k starts at 1, the outer loop moves on even after
        // a lone lead byte.
        for (; k < len && i + k < n; ++k) {
            const unsigned char c = p[i + k];
            const unsigned char min = (k == 1) ? lo : 0x80;
            const unsigned char max = (k == 1) ? hi : 0xBF;
            if (c < min || c > max) break;
            cp = (cp << 6) | (c & 0x3F);
        }
        if (k < len) {
            // The maximal subpart read so far is one bad sequence.
            out.push_back(kReplacement);
            i += k;
            continue;
        }
        if (cp >= 0x10000) {
            // U+1F600 leaves 0xF600, whose upper ten bits give D83D and lower ten DE00.
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
        i += len;
    }
    return out;
}

std::string PlvUtf16ToUtf8(std::u16string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        // The low half is looked at only when it exists, so a high surrogate at the end of the
        // text falls to the replacement below.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string PlvAsciiUpper(std::u16string_view text)
{
    std::u16string out(text);
    for (auto& c : out) c = PlvAsciiUpper(c);
    return out;
}

bool PlvEqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    // Folding maps one unit to one unit, so texts of different length can never be equal.
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (PlvAsciiUpper(a[i]) != PlvAsciiUpper(b[i])) return false;
    return true;
}

bool PlvEqualsNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        // Bytes from 0x80 up stay as they are, so the letters of a UTF-8 text outside ASCII must
        // match exactly.
        if (x >= 'a' && x <= 'z') x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z') y = static_cast<char>(y - 32);
        if (x != y) return false;
    }
    return true;
}

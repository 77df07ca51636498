/*
 * Measures user texts in bytes of the ANSI code page and makes the printable form of a password.
 * The wide check converts its text to that page, hands the bytes to the narrow check, which calls
 * the blank test when the flags ask for it, and converts the accepted bytes back. The scrambler
 * stands apart and works in fixed buffers. No state is kept between calls, but the checks' results
 * depend on the system's ANSI code page.
 */
#include "framework/jobheader/user_texts.h"

#include "framework/foundation/base64.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/text_helpers.h"
#include "framework/jobheader/job_texts.h"

#include "platform/codepage.h"

#include <array>
#include <cstring>

namespace Zqpf {

namespace {

constexpr size_t kScrambleRoom = 128;
// Base64 writes 4 characters for each started group of 3 bytes, so 128 scrambled bytes make 43
// groups, or 172 characters, which fit here.
constexpr INT kPrintableRoom = 178;

} // namespace

DWORD IsBlankMbcsString(std::string_view text, DWORD flags)
{
    if (text.empty()) return 0;
    const bool singleBytes = (flags & kStringSingleBytes) != 0;
    // The page's own two-byte ideographic space (0x81 0x40 in 932, 0xA1 0xA1 in 936 and 949,
    // 0xA1 0x40 in 950); single-byte pages have none.
    std::string wideSpace;
    bool defaulted = false;
    // Where the page has no two-byte form the string stays empty, and then any double-byte
    // character makes the text not blank.
    if (!ConvertToCodePage(u"\u3000", CP_ACP, wideSpace, &defaulted) || defaulted || wideSpace.size() != 2)
        wideSpace.clear();
    for (size_t i = 0; i < text.size();) {
        const BYTE b = static_cast<BYTE>(text[i]);
        if (!singleBytes && IsDBCSLeadByteEx(CP_ACP, b)) {
            if (i + 1 >= text.size()) return 0;
            if (wideSpace.empty() || text.substr(i, 2) != wideSpace) return 0;
            i += 2;
        } else {
            if (b != ' ') return 0;
            ++i;
        }
    }
    return kBlankText;
}

bool CheckFitBytes(std::string& text, DWORD flags, WORD minimum, WORD maximum, INT& code)
{
    // An empty text is refused with this code still in place, so a caller must go by the return
    // value and not by the code alone.
    code = kStringOk;
    if (text.empty()) return false;
    // This branch returns before any cut. A maximum of 0 refuses every text here, while further
    // down it means no limit.
    if (flags & kStringLengthOnly) {
        if (text.size() <= maximum) return true;
        code = kStringTooLong;
        return false;
    }
    if (flags & kStringCutToMaximum) {
        // Whole characters of the ANSI code page only, whether or not kStringKeepDbcs asks for
        // it: half a double-byte character would be a different (or no) character on the device.
        TruncateDbcsString(maximum, text.data());
        // The cut happens inside the buffer, which leaves the string's own size as it was; the
        // resize brings it down to the first NUL.
        text.resize(std::strlen(text.c_str()));
        if (text.empty()) return false;
    }
    if (maximum > 0 && text.size() > maximum) {
        code = kStringTooLong;
        return false;
    }
    if ((flags & 0xFFFF) != 0 && (flags & kStringBlankIsError) &&
        IsBlankMbcsString(text, flags) == kBlankText) {
        code = kStringBadChars;
        return false;
    }
    // The minimum is held against the text after the cut: in page 932 the five bytes 41 82 A0 82
    // A2 cut to 4 leave three, so a minimum of 4 refuses them.
    if (minimum >= 1 && text.size() < minimum) {
        code = kStringTooShort;
        return false;
    }
    return true;
}

bool FitWideStringToBytes(std::u16string& text, DWORD flags, WORD minimum, WORD maximum, INT& code)
{
    code = kStringOk;
    std::string ansi;
    bool defaulted = false;
    if (!ConvertToCodePage(text, CP_ACP, ansi, &defaulted) || defaulted) {
        code = kStringBadChars;
        return false;
    }
    // The check cuts only the local bytes, so a refusal after a cut does not reach the caller's
    // text.
    if (!CheckFitBytes(ansi, flags, minimum, maximum, code)) return false;
    const std::u16string back = AnsiToWString(ansi);
    // Carries a cut made in bytes back to the wide text. The size test keeps the round trip from
    // ever making the text longer.
    if (back.size() <= text.size()) text = back;
    return true;
}

bool EncryptStringA(std::string_view text, std::string& out)
{
    // Emptied first so that each failing exit leaves nothing behind; `text` must therefore not be
    // a view into `out`.
    out.clear();
    if (text.size() > kScrambleRoom) return false;
    std::array<BYTE, kScrambleRoom> scrambled{};
    INT scrambledLength = 0;
    if (ScrambleBytes(reinterpret_cast<const BYTE*>(text.data()), static_cast<INT>(text.size()),
                      scrambled.data(), &scrambledLength, static_cast<INT>(scrambled.size())) != kCodecOk)
        return false;
    std::array<char, kPrintableRoom> printable{};
    INT printableLength = 0;
    if (Base64Encode(scrambled.data(), scrambledLength, printable.data(), &printableLength, kPrintableRoom) !=
        kCodecOk)
        return false;
    out.assign(printable.data(), static_cast<size_t>(printableLength));
    return true;
}

} // namespace Zqpf

/*
 * Picks one variant out of a text with alternatives, and shortens texts to a limit counted in
 * UTF-16 units, in bytes of a given code page or in bytes of the ANSI code page. The public
 * functions do not call one another; the two UTF-16 cuts share the surrogate tests. The unit cut
 * walks backward once over the kept part, while the code page cut measures the whole text again
 * after each removal. The ANSI cut must walk forward, because a trail byte is recognised only by
 * the lead byte before it.
 */
#include "framework/foundation/text_helpers.h"

#include "framework/foundation/strings.h"

#include "platform/codepage.h"

#include <climits>

namespace Zqpf {

namespace {

constexpr char16_t kCarriageReturn = u'\r';
// The first half of the supplementary variation selectors U+E0100 to U+E01EF.
constexpr char16_t kVariationSelectorHigh = 0xDB40;

bool IsHighSurrogate(char16_t u)
{
    return u >= 0xD800 && u <= 0xDBFF;
}
bool IsLowSurrogate(char16_t u)
{
    return u >= 0xDC00 && u <= 0xDFFF;
}

// The bytes `text` needs in `codePage` without a terminator; -1 when the conversion fails.
long long ConvertedBytes(const std::u16string& text, int codePage)
{
    // WideCharToMultiByte rejects a length of 0, so an empty text is answered here and does not
    // count as a failure.
    if (text.empty()) return 0;
    if (text.size() > static_cast<size_t>(INT_MAX)) return -1;
    const int n = WideCharToMultiByte(static_cast<UINT>(codePage), 0, text.data(),
                                      static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    return n > 0 ? n : -1;
}

} // namespace

void SelectStringVariant(std::u16string& out, std::string_view key, std::u16string_view text)
{
    const size_t firstBreak = text.find(kCarriageReturn);
    if (firstBreak == std::u16string_view::npos) {
        out.assign(text);
        return;
    }
    std::u16string_view defaultVariant;
    // Each round reads one key field and its variant. For "Base\rK\rHello\rL\rWorld" and key "L",
    // pos is 5 and the first variant covers 7 to 11; pos then becomes 13 and the second variant
    // runs from 15 to the end.
    size_t pos = firstBreak + 1;
    while (pos < text.size()) {
        const size_t keyEnd = text.find(kCarriageReturn, pos);
        if (keyEnd == std::u16string_view::npos || keyEnd + 1 >= text.size()) break;
        const std::u16string_view keyField = text.substr(pos, keyEnd - pos);
        const size_t variantStart = keyEnd + 1;
        const size_t variantEnd = text.find(kCarriageReturn, variantStart);
        const std::u16string_view variant =
            text.substr(variantStart, variantEnd == std::u16string_view::npos ? std::u16string_view::npos
                                                                              : variantEnd - variantStart);
        // The match is tested before the default is noted, so an empty key takes the first empty
        // key field, whereas the fallback keeps the last. A matching variant is taken even when it
        // is empty.
        if (WStringToUtf8(keyField) == key) {
            out.assign(variant);
            return;
        }
        // The default is the whole variant up to its closing carriage return.
        if (keyField.empty()) defaultVariant = variant;
        if (variantEnd == std::u16string_view::npos) break;
        pos = variantEnd + 1;
    }
    if (!defaultVariant.empty())
        out.assign(defaultVariant);
    else
        out.assign(text.substr(0, firstBreak));
}

bool TruncateString(std::u16string& text, int maxUnits, bool strict)
{
    const size_t length = text.size();
    if (maxUnits <= 0 || length == 0) return false;
    size_t keep = static_cast<size_t>(maxUnits) < length ? static_cast<size_t>(maxUnits) : length;
    const bool strictCheck = strict || length >= static_cast<size_t>(maxUnits);
    std::u16string work = text;
    for (size_t i = keep; i-- > 0;) {
        const char16_t unit = work[i];
        if (IsHighSurrogate(unit)) {
            if (!strictCheck) continue;
            // The bound is keep, not the text's length: a low half beyond the cut does not save
            // its high half.
            if (i + 1 < keep && IsLowSurrogate(work[i + 1])) continue;
            size_t first = i;
            if (unit == kVariationSelectorHigh) {
                if (i >= 2 && IsHighSurrogate(work[i - 2]) && IsLowSurrogate(work[i - 1]))
                    first = i - 2;
                else if (i >= 1)
                    first = i - 1;
            }
            const size_t count = i - first + 1;
            work.erase(first, count);
            keep -= count;
            // Resumes just before the erased units. With "A", a pair and a lone U+DB40, i goes
            // from 3 to 1 and keep from 4 to 1, so "A" is looked at next.
            i = first;
        } else if (IsLowSurrogate(unit)) {
            if (i >= 1 && IsHighSurrogate(work[i - 1])) continue;
            work.erase(i, 1);
            --keep;
        }
    }
    // Every erasure lowers keep, so keep still equal to length means nothing was cut or removed.
    if (keep >= length) return false;
    work.resize(keep);
    text = std::move(work);
    return true;
}

bool TruncateToByteLength(std::u16string& text, int codePage, unsigned maxBytes)
{
    bool removed = false;
    while (!text.empty()) {
        const long long bytes = ConvertedBytes(text, codePage);
        if (bytes >= 0 && static_cast<unsigned long long>(bytes) <= maxBytes) break;
        const bool pair =
            text.size() >= 2 && IsLowSurrogate(text.back()) && IsHighSurrogate(text[text.size() - 2]);
        // Every pass shortens the text, so the loop ends even when each conversion fails.
        text.resize(text.size() - (pair ? 2 : 1));
        removed = true;
    }
    return removed;
}

int TruncateDbcsString(WORD maxBytes, char* text)
{
    if (!text) return 0;
    const UINT codePage = GetACP();
    unsigned count = 0;
    for (char* p = text; *p;) {
        if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(*p))) {
            count += 2;
            // The count is raised before the test and the terminator goes on the lead byte, so
            // both bytes of the character disappear together.
            if (count > maxBytes) {
                *p = '\0';
                break;
            }
            // A lead byte at the very end has no trail byte to skip.
            p += p[1] ? 2 : 1;
        } else {
            count += 1;
            if (count > maxBytes) {
                *p = '\0';
                break;
            }
            ++p;
        }
    }
    return 1;
}

bool IsBlankString(std::u16string_view text)
{
    for (const char16_t unit : text)
        if (unit != u' ' && unit != 0x3000) return false;
    return true;
}

} // namespace Zqpf

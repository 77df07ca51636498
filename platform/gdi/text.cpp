// Fonts and the measuring of text (platform/gdi.h).

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/gdi/gdi_table.h"
#include "platform/gdi/real_font.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

// Creates font objects, answers questions about the font selected into a DC, and lays out and
// draws text. CreateFontW packs its arguments into a LOGFONTW and goes through
// CreateFontIndirectW, while the measuring calls and DrawTextW get the DC's font from PlvDcFont
// and give up when there is none. DrawTextW splits its text into paragraphs, has CLayout turn them
// into CLine entries, and then either reports the size or places each line. The order matters:
// prefix marks come out before anything is measured, and a line is cut to its ellipsis before it
// is aligned.
HFONT CreateFontIndirectW(const LOGFONTW* font)
{
    return PlvGuardLastError<HFONT>(nullptr, [&]() -> HFONT {
        if (!font) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        LOGFONTW copy = *font;
        // The caller's array may be filled to its last element with no terminator, so the copy is
        // ended here before anything reads it as a string.
        copy.lfFaceName[LF_FACESIZE - 1] = 0;
        return static_cast<HFONT>(PlvAddGdiObject(std::make_shared<CGdiFont>(copy)));
    });
}

HFONT CreateFontW(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCWSTR faceName)
{
    LOGFONTW f{};
    f.lfHeight = height;
    f.lfWidth = width;
    f.lfEscapement = escapement;
    f.lfOrientation = orientation;
    f.lfWeight = weight;
    // Compared with zero before narrowing: a plain cast to BYTE would turn a flag such as 256 into
    // 0.
    f.lfItalic = static_cast<BYTE>(italic != 0);
    f.lfUnderline = static_cast<BYTE>(underline != 0);
    f.lfStrikeOut = static_cast<BYTE>(strikeOut != 0);
    f.lfCharSet = static_cast<BYTE>(charSet);
    f.lfOutPrecision = static_cast<BYTE>(outPrecision);
    f.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    f.lfQuality = static_cast<BYTE>(quality);
    f.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // Stops one short of LF_FACESIZE, and since the structure starts zeroed, the name stays
    // terminated however long the argument is. A null name leaves the field empty.
    for (size_t i = 0; faceName && faceName[i] && i + 1 < LF_FACESIZE; ++i) f.lfFaceName[i] = faceName[i];
    return CreateFontIndirectW(&f);
}

BOOL GetTextMetricsW(HDC dc, TEXTMETRICW* metrics)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!metrics) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const std::shared_ptr<const CRealFont> font = PlvDcFont(dc);
        if (!font) return FALSE;
        *metrics = font->Metrics();
        return TRUE;
    });
}

int GetTextFaceW(HDC dc, int count, LPWSTR faceName)
{
    return PlvGuardLastError<int>(0, [&]() -> int {
        const std::shared_ptr<const CRealFont> font = PlvDcFont(dc);
        if (!font) return 0;
        const std::u16string& face = font->Face();
        // Without a buffer the answer is the room needed, terminator included; with one it is the
        // characters copied, terminator excluded. For a face of 5 characters that is 6, then 5 if
        // the buffer is large enough.
        if (!faceName) return static_cast<int>(face.size()) + 1;
        // Must come before count - 1 is cast to size_t, where a negative value would become a huge
        // length.
        if (count <= 0) return 0;
        const size_t n = std::min(face.size(), static_cast<size_t>(count - 1));
        std::memcpy(faceName, face.data(), n * sizeof(WCHAR));
        faceName[n] = 0;
        return static_cast<int>(n);
    });
}

BOOL GetTextExtentPoint32W(HDC dc, LPCWSTR text, int count, SIZE* size)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        // A null text is accepted only with a count of 0. The size then has no characters to
        // measure, but still gets the font's full height.
        if (count < 0 || !size || (count > 0 && !text)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        const std::shared_ptr<const CRealFont> font = PlvDcFont(dc);
        if (!font) return FALSE;
        size->cx = font->Width(std::u16string_view(text ? text : u"", static_cast<size_t>(count)));
        size->cy = font->Metrics().tmHeight;
        return TRUE;
    });
}

// Computes a * b / c with a 64-bit product, rounding halves away from zero. The answer -1 marks a
// zero divisor or a quotient that does not fit, but it is also an ordinary result, as for
// MulDiv(-1, 1, 1).
int MulDiv(int a, int b, int c)
{
    if (c == 0) return -1;
    long long product = static_cast<long long>(a) * b;
    long long divisor = c;
    // The sign is moved to the product so that the rounding below only deals with a positive
    // divisor. The negation cannot overflow, because both values are already 64 bits wide.
    if (divisor < 0) {
        divisor = -divisor;
        product = -product;
    }
    // Division truncates toward zero, so half the divisor is added to the magnitude and the sign
    // put back afterwards: 7 / 2 gives (7 + 1) / 2 = 4, and -7 / 2 gives -4.
    const long long q = product >= 0 ? (product + divisor / 2) / divisor : -((-product + divisor / 2) / divisor);
    if (q > INT32_MAX || q < INT32_MIN) return -1;
    return static_cast<int>(q);
}

namespace {

// One line as it is laid out: its text without prefix marks, and its width.
struct CLine
{
    std::u16string text;
    int width = 0;
    // Counted within this line's own text, not the paragraph's; -1 when nothing is underlined.
    int mnemonic = -1; // the index of the underlined character
};

// Measures and breaks text for one font and one set of DT_ flags. Wrapping, ellipsis and tab
// advances all measure through the same Width, so they agree on where a tab ends. The font is held
// by reference and must outlive the layout.
class CLayout
{
public:
    CLayout(const CRealFont& font, UINT format) : m_font(font), m_format(format)
    {
        // A tab stop is eight average characters. The lower bound of 1 keeps Width from dividing
        // by zero.
        m_tab = 8 * std::max<LONG>(font.Metrics().tmAveCharWidth, 1);
    }

    // Tab stops are counted from the start of the given text, so callers must pass text that
    // begins where its line begins.
    int Width(std::u16string_view text) const
    {
        if (!(m_format & DT_EXPANDTABS)) return m_font.Width(text);
        int x = 0;
        size_t start = 0;
        // Runs one past the end so that the piece after the last tab is measured too.
        for (size_t i = 0; i <= text.size(); ++i) {
            if (i == text.size() || text[i] == u'\t') {
                x += m_font.Width(text.substr(start, i - start));
                // Moves to the next stop strictly beyond x: with stops every 40, 15 goes to 40 and
                // 40 goes to 80, so a tab always has some width.
                if (i < text.size()) x = (x / m_tab + 1) * m_tab;
                start = i + 1;
            }
        }
        return x;
    }

    void AddParagraph(std::u16string_view raw, int maxWidth, std::vector<CLine>& lines) const
    {
        int mnemonic = -1;
        const std::u16string text =
            (m_format & DT_NOPREFIX) ? std::u16string(raw) : PlvWithoutPrefixes(raw, &mnemonic);
        // The marks have still been taken out of the text; only the underline is given up.
        if (m_format & DT_HIDEPREFIX) mnemonic = -1;
        if (!(m_format & DT_WORDBREAK) || (m_format & DT_SINGLELINE)) {
            lines.push_back({text, Width(text), mnemonic});
            return;
        }
        // Words with the blanks before them; a line takes words while they fit, and at least one.
        size_t pos = 0;
        // Each pass makes one line. The line is added before the exit test, so an empty or
        // all-blank paragraph still yields one empty line and keeps its height.
        while (true) {
            size_t lineStart = pos;
            size_t lineEnd = pos;
            size_t scan = pos;
            while (scan < text.size()) {
                size_t wordStart = scan;
                while (wordStart < text.size() && (text[wordStart] == u' ' || text[wordStart] == u'\t')) ++wordStart;
                size_t wordEnd = wordStart;
                while (wordEnd < text.size() && text[wordEnd] != u' ' && text[wordEnd] != u'\t') ++wordEnd;
                // Only blanks are left, so lineEnd stays after the last word and trailing blanks
                // do not count in the line's width.
                if (wordStart == text.size()) {
                    scan = wordStart;
                    break;
                }
                // Measured from the line's start rather than word by word, because a tab's width
                // depends on where it falls. With characters 10 wide and a limit of 50, "aa bb cc"
                // takes "aa bb" at exactly 50, refuses 80, and puts "cc" on the next line.
                const int width = Width(std::u16string_view(text).substr(lineStart, wordEnd - lineStart));
                if (lineEnd > lineStart && width > maxWidth) break;
                lineEnd = wordEnd;
                scan = wordEnd;
            }
            const std::u16string_view line = std::u16string_view(text).substr(lineStart, lineEnd - lineStart);
            // Turns the paragraph's index into one for this line. It falls outside the line's
            // range when the marked character is on another line or there is none.
            const int at = mnemonic - static_cast<int>(lineStart);
            lines.push_back({std::u16string(line), Width(line), at >= 0 && at < static_cast<int>(line.size()) ? at : -1});
            // The blanks at the break belong to no line.
            pos = lineEnd;
            while (pos < text.size() && (text[pos] == u' ' || text[pos] == u'\t')) ++pos;
            if (pos >= text.size()) break;
        }
    }

private:
    const CRealFont& m_font;
    UINT m_format;
    int m_tab;
};

} // namespace

std::u16string PlvWithoutPrefixes(std::u16string_view text)
{
    int mnemonic = -1;
    return PlvWithoutPrefixes(text, &mnemonic);
}

// Removes prefix marks and reports where the marked character ends up in the result: "A&&B &C"
// becomes "A&B C" with index 4. A single mark at the very end is dropped and marks nothing.
std::u16string PlvWithoutPrefixes(std::u16string_view text, int* mnemonic)
{
    std::u16string out;
    out.reserve(text.size());
    *mnemonic = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == u'&') {
            if (i + 1 < text.size() && text[i + 1] == u'&') {
                out.push_back(u'&');
                // Steps over the second half of the pair, which would otherwise be taken for a
                // mark of its own.
                ++i;
            } else if (i + 1 < text.size()) {
                *mnemonic = static_cast<int>(out.size()); // the last mark wins, as the system's
            }
            continue;
        }
        out.push_back(text[i]);
    }
    return out;
}

namespace {

// Cuts a line that is wider than `maxWidth` and ends it with "...": after as many characters as
// fit (DT_END_ELLIPSIS), or after the last whole word that fits (DT_WORD_ELLIPSIS).
void Ellipsize(const CLayout& layout, CLine& line, int maxWidth, bool atWord)
{
    if (line.width <= maxWidth) return;
    const std::u16string dots = u"...";
    const int dotsWidth = layout.Width(dots);
    size_t keep = line.text.size();
    while (keep > 0 && layout.Width(std::u16string_view(line.text).substr(0, keep)) + dotsWidth > maxWidth) --keep;
    if (atWord) {
        // Goes back to the blank that ends the last whole word: if "one two t" is what fits of
        // "one two three", the cut moves to 7 and gives "one two...". When not even the first word
        // fits, the cut by characters stands.
        size_t word = keep;
        while (word > 0 && !(word < line.text.size() && line.text[word] == u' ')) --word;
        if (word > 0) keep = word;
        while (keep > 0 && line.text[keep - 1] == u' ') --keep;
    }
    line.text = line.text.substr(0, keep) + dots;
    line.width = layout.Width(line.text);
    // The marked character was cut off, and its index would now point into the dots.
    if (line.mnemonic >= static_cast<int>(keep)) line.mnemonic = -1;
}

} // namespace

int DrawTextW(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format)
{
    return PlvGuardLastError<int>(0, [&]() -> int {
        if (!rect || count < -1 || (!text && count != 0)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const std::shared_ptr<const CRealFont> font = PlvDcFont(dc);
        if (!font) return 0;
        std::u16string_view all(text ? text : u"");
        // An explicit count is taken as it is, without looking for a terminator; -1 means the text
        // runs up to its terminator.
        if (count >= 0) all = std::u16string_view(text ? text : u"", static_cast<size_t>(count));
        else all = std::u16string_view(text);

        const TEXTMETRICW& tm = font->Metrics();
        const int lineHeight = tm.tmHeight + ((format & DT_EXTERNALLEADING) ? tm.tmExternalLeading : 0);
        const int maxWidth = rect->right - rect->left;
        const CLayout layout(*font, format);
        std::vector<CLine> lines;
        if (!all.empty()) {
            if (format & DT_SINGLELINE) {
                layout.AddParagraph(all, maxWidth, lines);
            } else {
                size_t start = 0;
                // A carriage return, a line feed or the two together end a paragraph, and the end
                // of the text ends the last one. "a\r\n\r\nb" makes three lines, the middle one
                // empty.
                for (size_t i = 0; i <= all.size(); ++i) {
                    if (i < all.size() && all[i] != u'\r' && all[i] != u'\n') continue;
                    layout.AddParagraph(all.substr(start, i - start), maxWidth, lines);
                    if (i < all.size() && all[i] == u'\r' && i + 1 < all.size() && all[i + 1] == u'\n') ++i;
                    start = i + 1;
                    if (i + 1 == all.size()) break; // a final break opens no further line
                }
            }
        }
        int widest = 0;
        for (const CLine& line : lines) widest = std::max(widest, line.width);
        const int height = static_cast<int>(lines.size()) * lineHeight;
        // Left and top stay, and nothing is drawn. The width is that of the widest line before any
        // ellipsis, wrapped at the width the rectangle came in with.
        if (format & DT_CALCRECT) {
            rect->right = rect->left + widest;
            rect->bottom = rect->top + height;
            return height;
        }
        int top = rect->top;
        int answer = height;
        // Vertical alignment applies to single lines only. The answer is the distance from the
        // rectangle's top to the text's bottom: with 40 of room and a line of 20, DT_VCENTER
        // starts 10 down and answers 30.
        if ((format & DT_SINGLELINE) && !lines.empty()) {
            const int room = rect->bottom - rect->top;
            if (format & DT_BOTTOM) {
                top = rect->bottom - lineHeight;
                answer = room;
            } else if (format & DT_VCENTER) {
                top = rect->top + (room - lineHeight) / 2;
                answer = (room - lineHeight) / 2 + lineHeight;
            }
        }
        CDcTarget target;
        // Into an open path the lines go as glyph outlines, on any DC.
        const bool intoPath = PlvDcPathOpen(dc);
        if (lines.empty() || (!intoPath && !PlvDcTarget(dc, &target)))
            return answer; // an information context measures only
        const RECT clip{rect->left + target.origin.x, rect->top + target.origin.y, rect->right + target.origin.x,
                        rect->bottom + target.origin.y};
        for (CLine& line : lines) {
            // When both flags are given, DT_END_ELLIPSIS wins and the cut falls between
            // characters.
            if (format & (DT_END_ELLIPSIS | DT_WORD_ELLIPSIS))
                Ellipsize(layout, line, maxWidth, (format & DT_END_ELLIPSIS) == 0);
            int x = rect->left;
            // A line wider than the rectangle makes this offset negative, so it sticks out on both
            // sides.
            if (format & DT_CENTER) x = rect->left + (maxWidth - line.width) / 2;
            else if (format & DT_RIGHT) x = rect->right - line.width;
            std::u16string shown = line.text;
            if (intoPath) {
                for (char16_t& c : shown)
                    if (c == u'\t') c = u' ';
                (void)PlvPathText(dc, x, top, shown, nullptr);
                top += lineHeight;
                continue;
            }
            if (format & DT_EXPANDTABS) {
                // Tabs advance to the next stop; drawn as the blanks that fill them.
                std::vector<INT> advances;
                int pen = 0;
                for (size_t i = 0; i < shown.size(); ++i) {
                    const int before = pen;
                    // Each advance is the growth in width of the text up to that character, so a
                    // tab's advance reaches exactly to its stop: 25 when the pen is at 15 and the
                    // stop at 40. This has to happen before the tabs are replaced by blanks below.
                    pen = layout.Width(std::u16string_view(shown).substr(0, advances.size() + 1));
                    advances.push_back(pen - before);
                }
                for (char16_t& c : shown)
                    if (c == u'\t') c = u' ';
                PlvDrawTextLine(target, *font, x, top, shown, (format & DT_NOCLIP) ? nullptr : &clip, advances.data(),
                                line.mnemonic, target.bkMode == OPAQUE);
            } else {
                PlvDrawTextLine(target, *font, x, top, shown, (format & DT_NOCLIP) ? nullptr : &clip, nullptr,
                                line.mnemonic, target.bkMode == OPAQUE);
            }
            top += lineHeight;
        }
        return answer;
    });
}

/*
 * Turns a logical font description into pixel metrics and character advances taken from a font
 * file. Realize looks in a process-wide cache first and otherwise picks a face, works out the em
 * height and constructs the object, which fills its metrics and a table of the first 256 advances.
 * Advance and Width then answer from that table or from the file's glyph data. The cache is shared
 * under one mutex and is emptied by a reset hook; callers hold shared pointers, so a font they
 * still use outlives that clearing.
 */
#include "platform/gdi/real_font.h"

#include "platform/db.h"
#include "platform/errors.h"
#include "platform/gdi/font_file.h"
#include "platform/gdi/installed_fonts.h"
#include "platform/reset.h"

#include <cstring>
#include <map>
#include <mutex>

namespace {

// The em height of a font with no height of its own, and the largest one realized.
constexpr int kDefaultEm = 16;
constexpr int kMaxEm = 16384;

long long RoundHalfUp(long long numerator, long long denominator)
{
    // For non-negative values; negative ones are mirrored.
    if (numerator < 0) return -RoundHalfUp(-numerator, denominator);
    // Halves go away from zero: 5/2 gives (10 + 2) / 4 = 3, and -5/2 gives -3 through the mirror
    // above.
    return (2 * numerator + denominator) / (2 * denominator);
}

struct CFontCache
{
    std::mutex lock;
    std::map<std::string, std::shared_ptr<const CRealFont>> fonts;
};

CFontCache& Cache()
{
    // Built on first use and never destroyed, so it can be reached during static initialization
    // and at process exit alike.
    static CFontCache* cache = new CFontCache;
    return *cache;
}

// The comma expression exists only to run the registration during static initialization; the value
// is always true.
const bool kResetRegistered = (PlvAddResetHook([] {
                                   CFontCache& c = Cache();
                                   std::lock_guard guard(c.lock);
                                   c.fonts.clear();
                               }),
                               true);

std::string CacheKey(const LOGFONTW& font)
{
    // The key is the raw bytes of the structure, so whatever follows the name's terminator is
    // zeroed in a copy first. Otherwise two equal fonts with different leftovers there would miss
    // each other in the cache.
    LOGFONTW normal = font;
    bool ended = false;
    for (WCHAR& c : normal.lfFaceName) {
        if (ended) c = 0;
        else if (c == 0) ended = true;
    }
    std::string key(reinterpret_cast<const char*>(&normal), sizeof(normal));
    return key + PlvDbPath();
}

} // namespace

std::shared_ptr<const CRealFont> CRealFont::Realize(const LOGFONTW& font)
{
    const std::string key = CacheKey(font);
    CFontCache& cache = Cache();
    {
        std::lock_guard guard(cache.lock);
        if (const auto it = cache.fonts.find(key); it != cache.fonts.end()) return it->second;
    }
    // The lock is not held while the face is chosen and measured, so two threads may realize the
    // same font at once.
    CFontChoice choice;
    if (!PlvChooseFontFace(font, choice)) return nullptr;
    const CFontFileMetrics& m = choice.file->Metrics();
    int em = kDefaultEm;
    if (font.lfHeight < 0) {
        // A negative height is the em itself. The limit is compared before negating, so the lowest
        // LONG is never negated.
        em = font.lfHeight < -kMaxEm ? kMaxEm : -font.lfHeight;
    } else if (font.lfHeight > 0) {
        // A positive height is the cell, ascent plus descent, and is converted to an em: height 20
        // with 2048 units per em and a 2500 unit cell gives 16.38, so 16.
        em = static_cast<int>(RoundHalfUp(static_cast<long long>(font.lfHeight) * m.unitsPerEm,
                                          static_cast<long long>(m.winAscent) + m.winDescent));
        if (em < 1) em = 1;
        if (em > kMaxEm) em = kMaxEm;
    }
    auto real = std::make_shared<const CRealFont>(choice.family, choice.file, em, font, choice.bold);
    std::lock_guard guard(cache.lock);
    // If another thread stored the key meanwhile, emplace keeps that entry and both callers get
    // the same object.
    return cache.fonts.emplace(key, std::move(real)).first->second;
}

CRealFont::CRealFont(std::u16string face, std::shared_ptr<CFontFile> file, int em, const LOGFONTW& font, bool faceBold)
    : m_face(std::move(face)), m_file(std::move(file)), m_em(em), m_width(font.lfWidth)
{
    const CFontFileMetrics& m = m_file->Metrics();
    TEXTMETRICW& tm = m_metrics;
    tm.tmAscent = Scale(m.winAscent);
    tm.tmDescent = Scale(m.winDescent);
    // The sum of two rounded parts, so it can differ by a pixel from the height that was asked
    // for.
    tm.tmHeight = tm.tmAscent + tm.tmDescent;
    tm.tmInternalLeading = tm.tmHeight > em ? tm.tmHeight - em : 0;
    // Only the part of the line spacing that the ascent and descent above do not already cover
    // counts as external leading.
    const long long extra =
        static_cast<long long>(m.ascender) - m.descender + m.lineGap - static_cast<long long>(m.winAscent) - m.winDescent;
    tm.tmExternalLeading = extra > 0 ? Scale(extra) : 0;
    tm.tmAveCharWidth = Scale(m.avgCharWidth);
    tm.tmMaxCharWidth = Scale(m.maxAdvance);
    if (m_width > 0 && m.avgCharWidth > 0) {
        tm.tmAveCharWidth = m_width;
        // A requested width stretches advances by its ratio to the average: 1500 units at width 8
        // with an average of 1000 gives 12.
        tm.tmMaxCharWidth = static_cast<LONG>(RoundHalfUp(static_cast<long long>(m.maxAdvance) * m_width, m.avgCharWidth));
    }
    const bool bold = faceBold || font.lfWeight >= FW_SEMIBOLD;
    // A bold face reports its own weight class. Otherwise a request of semibold or more reports
    // FW_BOLD, zero reports FW_NORMAL, and other weights are passed through.
    tm.tmWeight = faceBold ? static_cast<LONG>(m.weightClass) : (bold ? FW_BOLD : (font.lfWeight ? font.lfWeight : FW_NORMAL));
    tm.tmOverhang = 0;
    tm.tmDigitizedAspectX = 96;
    tm.tmDigitizedAspectY = 96;
    tm.tmFirstChar = 0x1E;
    tm.tmLastChar = 0xFFFC;
    tm.tmDefaultChar = 0x1F;
    tm.tmBreakChar = 0x20;
    tm.tmItalic = font.lfItalic ? 1 : 0;
    tm.tmUnderlined = font.lfUnderline ? 1 : 0;
    tm.tmStruckOut = font.lfStrikeOut ? 1 : 0;
    const BYTE family = m.fixedPitch ? FF_MODERN : (m.familyClass >= 1 && m.familyClass <= 7 ? FF_ROMAN : FF_SWISS);
    // TMPF_FIXED_PITCH has an inverted sense in this field: the bit is set for variable pitch
    // fonts.
    tm.tmPitchAndFamily =
        static_cast<BYTE>(family | TMPF_TRUETYPE | TMPF_VECTOR | (m.fixedPitch ? 0 : TMPF_FIXED_PITCH));
    tm.tmCharSet = font.lfCharSet == DEFAULT_CHARSET ? ANSI_CHARSET : font.lfCharSet;
    for (size_t c = 0; c < m_latin.size(); ++c) {
        const UINT units = m_file->AdvanceUnits(m_file->GlyphIndex(static_cast<char32_t>(c)));
        // Must stay the same formula as in Advance, which cannot be called here because it would
        // read this unfilled table.
        m_latin[c] = m_width > 0 && m.avgCharWidth > 0
                         ? static_cast<int>(RoundHalfUp(static_cast<long long>(units) * m_width, m.avgCharWidth))
                         : Scale(units);
    }
}

int CRealFont::Scale(long long units) const
{
    return static_cast<int>(RoundHalfUp(units * m_em, m_file->Metrics().unitsPerEm));
}

int CRealFont::Advance(char32_t codePoint) const
{
    if (codePoint < m_latin.size()) return m_latin[codePoint];
    const CFontFileMetrics& m = m_file->Metrics();
    const UINT units = m_file->AdvanceUnits(m_file->GlyphIndex(codePoint));
    if (m_width > 0 && m.avgCharWidth > 0)
        return static_cast<int>(RoundHalfUp(static_cast<long long>(units) * m_width, m.avgCharWidth));
    return Scale(units);
}

int CRealFont::Width(std::u16string_view text) const
{
    long long width = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
            // For example D83D DE00 gives 0x10000 + 0xF400 + 0x200 = 0x1F600.
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFF; // a lone surrogate is no character of the face
        }
        width += Advance(c);
    }
    // The sum is kept in 64 bits and held at the largest int rather than wrapping for very long
    // texts.
    return width > INT32_MAX ? INT32_MAX : static_cast<int>(width);
}

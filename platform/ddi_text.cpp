/*
 * Builds the font and string objects that a driver's text call reads, and serves the calls a
 * driver makes on them. A font or string is created with its public record at the front of a
 * private one; callers hold only the public pointer, and each service casts it back to reach the
 * private state. Font creation fills the metrics and transform at once, while glyph bitmaps are
 * rendered on first request and kept until the font is deleted. A string carries its own copies of
 * positions and text, plus a cursor that successive enumeration calls move forward.
 */
#include "platform/ddi_text.h"

#include "platform/codepage.h"

#include "platform/gdi/font_file.h"
#include "platform/gdi/installed_fonts.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <new>
#include <vector>

namespace {

// A glyph's data and bitmap in one block.
struct CGlyph
{
    // Once filled, data.gdf.pgb points into `bits`, so `bits` must not be resized after that.
    GLYPHDATA data{};
    std::vector<BYTE> bits; // a GLYPHBITS head and its rows
};

// Callers get &fo and FontOf casts it back, so `fo` has to stay the first member. The object owns
// its transform and glyphs; `file` may be shared with other fonts and stays empty for a device
// font.
struct CFont
{
    FONTOBJ fo{};
    std::shared_ptr<CFontFile> file;
    XFORMOBJ* xform = nullptr;
    XFORML matrix{};
    std::vector<BYTE> ifi; // IFIMETRICS and the face name after it
    std::map<HGLYPH, std::unique_ptr<CGlyph>> glyphs;
    // Also runs when a create function gives up partway, so xform can still be null here.
    ~CFont() { PlvXformDelete(xform); }
};

CFont* FontOf(FONTOBJ* font)
{
    // The public record is the first member.
    return reinterpret_cast<CFont*>(font);
}

struct CStr
{
    STROBJ so{};
    std::vector<GLYPHPOS> positions;
    std::vector<WCHAR> text;
    ULONG batch = 0;
    ULONG cursor = 0;
};
// StrOf's cast holds only while the public record sits at offset 0.
static_assert(offsetof(CStr, so) == 0);

CStr* StrOf(STROBJ* str)
{
    return reinterpret_cast<CStr*>(str);
}

} // namespace

// Until the release at the end, the unique_ptr owns the half-built font, so each early return
// frees what was made so far.
FONTOBJ* PlvFontCreate(const char* hostPath, const WCHAR* faceName, const XFORML& transform, FLONG type, ULONG unique)
{
    if (!hostPath || !faceName) return nullptr;
    std::shared_ptr<CFontFile> file = CFontFile::Open(hostPath);
    if (!file) return nullptr;
    auto font = std::unique_ptr<CFont>(new (std::nothrow) CFont);
    if (!font) return nullptr;
    try {
        font->file = std::move(file);
        font->matrix = transform;
        font->xform = PlvXformCreate(transform);
        if (!font->xform) return nullptr;
        size_t nameLength = 0;
        while (faceName[nameLength]) ++nameLength;
        // The name starts at the record's size rounded up to 8 bytes: 216 is already a multiple,
        // so head is 216, and a five-letter name makes a block of 216 + 6 * 2 = 228 bytes. The
        // zero fill supplies the name's terminator and every metric not set below.
        const size_t head = (sizeof(IFIMETRICS) + 7) / 8 * 8;
        font->ifi.assign(head + (nameLength + 1) * sizeof(WCHAR), 0);
        auto* ifi = reinterpret_cast<IFIMETRICS*>(font->ifi.data());
        const CFontFileMetrics& m = font->file->Metrics();
        ifi->cjThis = static_cast<ULONG>(font->ifi.size());
        // Family, face and unique name share the one text; the style name's offset stays 0.
        ifi->dpwszFamilyName = ifi->dpwszFaceName = ifi->dpwszUniqueName = static_cast<PTRDIFF>(head);
        ifi->usWinWeight = static_cast<USHORT>(m.weightClass);
        // The pitch in the low bits (1 fixed, 2 variable), the family from the face's class.
        BYTE family = 0;
        // Fixed pitch wins over the face's class. A fixed face gives 0x30 | 1 = 0x31, a variable
        // one of class 2 gives 0x10 | 2 = 0x12, and a class not listed leaves the family 0.
        if (m.fixedPitch) family = 0x30;
        else if (m.familyClass >= 1 && m.familyClass <= 7) family = 0x10;
        else if (m.familyClass == 8) family = 0x20;
        else if (m.familyClass == 10) family = 0x40;
        ifi->jWinPitchAndFamily = static_cast<BYTE>(family | (m.fixedPitch ? 1 : 2));
        // Bold is derived from the weight, from 600 up: an italic face of weight 700 gives 0x21.
        ifi->fsSelection = static_cast<USHORT>((m.italic ? FM_SEL_ITALIC : 0) | (m.weightClass >= 600 ? FM_SEL_BOLD : 0));
        ifi->fwdUnitsPerEm = static_cast<FWORD>(m.unitsPerEm);
        ifi->fwdWinAscender = static_cast<FWORD>(m.winAscent);
        ifi->fwdWinDescender = static_cast<FWORD>(m.winDescent);
        ifi->fwdAveCharWidth = static_cast<FWORD>(m.avgCharWidth);
        ifi->fwdMaxCharInc = static_cast<FWORD>(m.maxAdvance);
        std::copy(faceName, faceName + nameLength, reinterpret_cast<WCHAR*>(font->ifi.data() + head));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    FONTOBJ& fo = font->fo;
    fo.iUniq = unique;
    fo.iTTUniq = unique;
    fo.iFile = unique;
    fo.flFontType = type;
    fo.sizLogResPpi = SIZE{600, 600};
    // Widest advance in device pixels, from the horizontal scale alone; fabs keeps it positive
    // under a mirroring transform. An advance of 2000 at eM11 = -0.05 gives 100.
    fo.cxMax = static_cast<ULONG>(std::lround(std::fabs(font->file->Metrics().maxAdvance * transform.eM11)));
    return &font.release()->fo;
}

FONTOBJ* PlvDeviceFontCreate(ULONG face, const IFIMETRICS* ifi, const XFORML& transform, FLONG simulations,
                             ULONG unique)
{
    // The size check comes first because cjThis decides how many bytes are read from the caller.
    if (face == 0 || !ifi || ifi->cjThis < sizeof(IFIMETRICS)) return nullptr;
    auto font = std::unique_ptr<CFont>(new (std::nothrow) CFont);
    if (!font) return nullptr;
    try {
        const auto* bytes = reinterpret_cast<const BYTE*>(ifi);
        // Copies whatever follows the fixed record too. Offsets in it count from the record's
        // start, so those that point inside cjThis bytes stay right in the copy.
        font->ifi.assign(bytes, bytes + ifi->cjThis);
        font->matrix = transform;
        font->xform = PlvXformCreate(transform);
        if (!font->xform) return nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    FONTOBJ& fo = font->fo;
    fo.iUniq = unique;
    fo.iFace = face;
    // The mask keeps a caller from adding other kinds: 0x2004 passes only 0x2000, so
    // FO_TYPE_TRUETYPE, which FONTOBJ_pvTrueTypeFontFile tests, cannot slip in.
    fo.flFontType = FO_TYPE_DEVICE | (simulations & (FO_SIM_BOLD | FO_SIM_ITALIC));
    fo.sizLogResPpi = SIZE{600, 600};
    fo.cxMax = static_cast<ULONG>(std::lround(std::fabs(ifi->fwdMaxCharInc * transform.eM11)));
    return &font.release()->fo;
}

// Converts each byte to Unicode, sorts and removes duplicates, counts the runs, then fills one
// block holding the header, the runs and the handles in that order.
FD_GLYPHSET* EngComputeGlyphSet(INT codePage, INT first, INT count)
{
    if (count <= 0 || count > 256 || first < 0 || first + count > 256) return nullptr;
    struct Pair
    {
        WCHAR unicode;
        HGLYPH glyph;
    };
    std::vector<Pair> pairs;
    try {
        for (INT i = 0; i < count; ++i) {
            const char byte = static_cast<char>(first + i);
            WCHAR unicode = 0;
            // One byte that does not convert to exactly one UTF-16 unit rejects the whole set.
            if (MultiByteToWideChar(static_cast<UINT>(codePage), 0, &byte, 1, &unicode, 1) != 1) return nullptr;
            pairs.push_back(Pair{unicode, static_cast<HGLYPH>(first + i)});
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // Two bytes of one Unicode value keep the first; the runs go up by Unicode value.
    std::stable_sort(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.unicode < b.unicode; });
    // The stable sort left equal values in byte order, so the one kept is the lowest byte.
    // cGlyphsSupported can therefore be less than `count`.
    pairs.erase(std::unique(pairs.begin(), pairs.end(), [](const Pair& a, const Pair& b) { return a.unicode == b.unicode; }),
                pairs.end());
    ULONG runs = 0;
    // Must use the same test as the filling loop below, since the block is sized from this count.
    // Values 0x41, 0x42, 0x44 make 2 runs.
    for (size_t i = 0; i < pairs.size(); ++i)
        if (i == 0 || pairs[i].unicode != pairs[i - 1].unicode + 1) ++runs;
    // FD_GLYPHSET already declares one run, so the size is taken from the offset of awcrun. With 2
    // runs and 3 glyphs, head is 16 + 2 * 16 = 48 and the block is 48 + 3 * 4 = 60 bytes.
    const size_t head = offsetof(FD_GLYPHSET, awcrun) + runs * sizeof(WCRUN);
    const size_t size = head + pairs.size() * sizeof(HGLYPH);
    auto* block = static_cast<BYTE*>(std::calloc(1, size));
    if (!block) return nullptr;
    auto* set = reinterpret_cast<FD_GLYPHSET*>(block);
    set->cjThis = static_cast<ULONG>(size);
    set->cGlyphsSupported = static_cast<ULONG>(pairs.size());
    set->cRuns = runs;
    auto* handles = reinterpret_cast<HGLYPH*>(block + head);
    WCRUN* run = nullptr;
    for (size_t i = 0; i < pairs.size(); ++i) {
        if (i == 0 || pairs[i].unicode != pairs[i - 1].unicode + 1) {
            run = run ? run + 1 : set->awcrun;
            run->wcLow = pairs[i].unicode;
            // phg points into the same block, so a run is valid only as long as the set, and a
            // bytewise copy of the set would still point into this one.
            run->phg = handles + i;
        }
        ++run->cGlyphs;
        handles[i] = pairs[i].glyph;
    }
    return set;
}

void EngFreeGlyphSet(FD_GLYPHSET* set)
{
    // Matches the calloc in EngComputeGlyphSet; the runs and handles go with the block.
    std::free(set);
}

void PlvFontDelete(FONTOBJ* font)
{
    delete FontOf(font);
}

HGLYPH PlvFontGlyph(FONTOBJ* font, char32_t codePoint)
{
    return font ? FontOf(font)->file->GlyphIndex(codePoint) : 0;
}

ULONG PlvFontAdvance(FONTOBJ* font, HGLYPH glyph)
{
    // Design units, without the font's transform; FONTOBJ_cGetGlyphs applies the scale itself for
    // fxD.
    return font ? FontOf(font)->file->AdvanceUnits(glyph) : 0;
}

XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* font)
{
    return font ? FontOf(font)->xform : nullptr;
}

IFIMETRICS* FONTOBJ_pifi(FONTOBJ* font)
{
    return font ? reinterpret_cast<IFIMETRICS*>(FontOf(font)->ifi.data()) : nullptr;
}

PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* font, ULONG* size)
{
    // Cleared before any check, so every failure leaves a size of 0.
    if (size) *size = 0;
    CFont* f = FontOf(font);
    if (!f || !(f->fo.flFontType & FO_TYPE_TRUETYPE)) return nullptr;
    // The file is read once for every font over it, as the engine maps a font file once.
    const std::span<const BYTE> bytes = f->file->FileBytes();
    if (bytes.empty() || bytes.size() > 0xFFFFFFFFu) return nullptr;
    if (size) *size = static_cast<ULONG>(bytes.size());
    // The bytes belong to the file object, not the caller, and a write through this pointer would
    // show in every font sharing that file.
    return const_cast<BYTE*>(bytes.data());
}

ULONG FONTOBJ_cGetGlyphs(FONTOBJ* font, ULONG mode, ULONG count, HGLYPH* glyphs, PVOID* glyph)
{
    CFont* f = FontOf(font);
    if (!f || mode != FO_GLYPHBITS || count != 1 || !glyphs || !glyph) return 0;
    const HGLYPH hg = glyphs[0];
    // The handle alone is enough as key because the font's matrix is set once at creation. Entries
    // are held by pointer, so data handed out earlier stays put as the map grows.
    auto found = f->glyphs.find(hg);
    if (found == f->glyphs.end()) {
        const XFORML& x = f->matrix;
        const double m[4] = {x.eM11, x.eM12, x.eM21, x.eM22};
        if (hg >= f->file->GlyphCount()) return 0;
        const CGlyphImage image = f->file->RenderTransformed(hg, m, false);
        try {
            auto g = std::make_unique<CGlyph>();
            // At least 1 by 1, so an empty image still yields a bitmap. A width of 10 takes (10 +
            // 7) / 8 = 2 bytes a row, and the minimum of 4 bytes covers the declared aj array.
            const LONG width = std::max(image.width, 1), height = std::max(image.rows, 1);
            const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
            g->bits.assign(offsetof(GLYPHBITS, aj) + std::max<size_t>(rowBytes * height, 4), 0);
            auto* bits = reinterpret_cast<GLYPHBITS*>(g->bits.data());
            // An empty glyph (a space) is one blank pixel at the origin.
            bits->ptlOrigin = image.width > 0 ? POINTL{image.left, -image.top} : POINTL{0, 0};
            // The image's top counts upwards from the baseline while device y grows downwards,
            // hence the negated origin. Coverage is cut to one bit at 128, leftmost pixel in the
            // high bit: pixel 10 sets 0x20 in byte 1 of its row.
            bits->sizlBitmap = SIZEL{width, height};
            BYTE* rows = g->bits.data() + offsetof(GLYPHBITS, aj);
            for (int y = 0; y < image.rows; ++y)
                for (int px = 0; px < image.width; ++px)
                    if (image.coverage[static_cast<size_t>(y) * image.width + px] >= 128)
                        rows[y * rowBytes + px / 8] |= static_cast<BYTE>(0x80 >> (px % 8));
            const double advance = f->file->AdvanceUnits(hg);
            g->data.hg = hg;
            g->data.gdf.pgb = bits;
            // Advance along the transformed baseline in 28.4 fixed point: 1024 units at a scale of
            // 0.05 is 51.2 pixels, stored as 819.
            g->data.fxD = static_cast<FIX>(std::lround(advance * std::hypot(x.eM11, x.eM12) * 16));
            g->data.rclInk = RECTL{bits->ptlOrigin.x, bits->ptlOrigin.y, bits->ptlOrigin.x + width,
                                   bits->ptlOrigin.y + height};
            found = f->glyphs.emplace(hg, std::move(g)).first;
        } catch (const std::bad_alloc&) {
            return 0;
        }
    }
    *glyph = &found->second->data;
    return 1;
}

STROBJ* PlvStrCreate(FONTOBJ* font, const HGLYPH* glyphs, const POINTL* positions, ULONG count, const WCHAR* text,
                     FLONG accel, ULONG charInc, const RECTL& background, ULONG batch)
{
    // The font is only checked for null; the string keeps no link to it.
    if (!font || !glyphs || !positions || !text || count == 0) return nullptr;
    auto str = std::unique_ptr<CStr>(new (std::nothrow) CStr);
    if (!str) return nullptr;
    try {
        str->positions.resize(count);
        // The glyph definition pointers are left null; bitmaps come from FONTOBJ_cGetGlyphs.
        for (ULONG i = 0; i < count; ++i) str->positions[i] = GLYPHPOS{glyphs[i], nullptr, positions[i]};
        str->text.assign(text, text + count);
        // The terminator is extra and not counted in cGlyphs.
        str->text.push_back(0);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    STROBJ& so = str->so;
    so.cGlyphs = count;
    so.flAccel = accel;
    so.ulCharInc = charInc;
    so.rclBkGround = background;
    // The record points into the vectors, so neither may be resized from here on. With a batch
    // size the null pgp sends the driver to STROBJ_bEnum.
    so.pgp = batch ? nullptr : str->positions.data();
    so.pwszOrg = str->text.data();
    str->batch = batch;
    return &str.release()->so;
}

void PlvStrDelete(STROBJ* str)
{
    delete StrOf(str);
}

void STROBJ_vEnumStart(STROBJ* str)
{
    if (CStr* s = StrOf(str)) s->cursor = 0;
}

BOOL STROBJ_bEnum(STROBJ* str, ULONG* count, GLYPHPOS** positions)
{
    CStr* s = StrOf(str);
    if (!s || !count || !positions) return FALSE;
    const ULONG total = static_cast<ULONG>(s->positions.size());
    // A batch of 0 hands over everything at once. Ten glyphs in batches of 4 come as 4, 4 and 2.
    const ULONG step = s->batch ? s->batch : total;
    const ULONG n = std::min(step, total - std::min(s->cursor, total));
    *count = n;
    *positions = n ? s->positions.data() + s->cursor : nullptr;
    s->cursor += n;
    // FALSE arrives together with the last batch, so a caller must use the positions before acting
    // on the result. A further call gives a count of 0 and null positions until STROBJ_vEnumStart
    // rewinds.
    return s->cursor < total;
}

BOOL PlvChooseFace(const LOGFONTW& font, PLVFACEINFO* face)
{
    if (!face) return FALSE;
    *face = PLVFACEINFO{};
    CFontChoice choice;
    // A path that would not fit with its terminator is refused rather than cut, since a shortened
    // path would name another file.
    if (!PlvChooseFontFace(font, choice) || !choice.file || choice.file->HostPath().size() >= sizeof face->hostPath)
        return FALSE;
    // The family name is cut to 31 units instead; the cleared record supplies both terminators.
    const size_t n = std::min<size_t>(choice.family.size(), 31);
    std::copy(choice.family.begin(), choice.family.begin() + static_cast<long>(n), face->family);
    std::copy(choice.file->HostPath().begin(), choice.file->HostPath().end(), face->hostPath);
    const CFontFileMetrics& m = choice.file->Metrics();
    face->bold = choice.bold;
    face->italic = choice.italic;
    face->unitsPerEm = m.unitsPerEm;
    face->winAscent = m.winAscent;
    face->winDescent = m.winDescent;
    face->underlinePosition = m.underlinePosition;
    face->underlineThickness = m.underlineThickness;
    return TRUE;
}

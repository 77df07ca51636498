#pragma once
// The graphics engine's text objects as a driver's text call receives them: the realized font
// (its transform, its face metrics, its TrueType file and its glyph bitmaps) and the string (its
// glyphs with their positions, and the Unicode text they came from), with the services a driver
// calls on them.
//
// The records are laid out byte for byte as on 64-bit Windows; the engine's own state of each
// object lives behind its public record. The host plays the graphics engine: it realizes a font
// from an installed TrueType face with PlvFontCreate and lays a string out with PlvStrCreate.
// Glyph bitmaps come from FreeType over the face's own file, so every metric is deterministic.

#include "platform/ddi_draw.h"
#include "platform/types.h"

#include <cstddef>

using HGLYPH = ULONG;
using FWORD = SHORT;
using PTRDIFF = LONGLONG;

// Font kinds and simulations (FONTOBJ::flFontType).
inline constexpr FLONG FO_TYPE_RASTER = 0x1;
inline constexpr FLONG FO_TYPE_DEVICE = 0x2;
inline constexpr FLONG FO_TYPE_TRUETYPE = 0x4;
inline constexpr FLONG FO_SIM_BOLD = 0x2000;
inline constexpr FLONG FO_SIM_ITALIC = 0x4000;

struct FONTOBJ
{
    ULONG iUniq;
    ULONG iFace;
    ULONG cxMax;
    FLONG flFontType;
    ULONG_PTR iTTUniq;
    ULONG_PTR iFile;
    SIZE sizLogResPpi;
    ULONG ulStyleSize;
    PVOID pvConsumer;
    PVOID pvProducer;
};
static_assert(sizeof(FONTOBJ) == 64 && offsetof(FONTOBJ, iTTUniq) == 16 && offsetof(FONTOBJ, sizLogResPpi) == 32 &&
              offsetof(FONTOBJ, pvConsumer) == 48);

// The face's metrics: its names (UTF-16 texts at the given byte offsets from the record's
// start), selection flags (0x1 italic, 0x20 bold) and design units.
inline constexpr USHORT FM_SEL_ITALIC = 0x1;
inline constexpr USHORT FM_SEL_BOLD = 0x20;
struct PANOSE
{
    BYTE bFamilyType;
    BYTE bSerifStyle;
    BYTE bWeight;
    BYTE bProportion;
    BYTE bContrast;
    BYTE bStrokeVariation;
    BYTE bArmStyle;
    BYTE bLetterform;
    BYTE bMidline;
    BYTE bXHeight;
};
static_assert(sizeof(PANOSE) == 10);

// flInfo bits.
inline constexpr FLONG FM_INFO_CONSTANT_WIDTH = 0x00001000;
inline constexpr FLONG FM_INFO_DBCS_FIXED_PITCH = 0x10000000;

struct IFIMETRICS
{
    ULONG cjThis;
    ULONG cjIfiExtra;
    PTRDIFF dpwszFamilyName;
    PTRDIFF dpwszStyleName;
    PTRDIFF dpwszFaceName;
    PTRDIFF dpwszUniqueName;
    PTRDIFF dpFontSim;
    LONG lEmbedId;
    LONG lItalicAngle;
    LONG lCharBias;
    PTRDIFF dpCharSets;
    BYTE jWinCharSet;
    BYTE jWinPitchAndFamily;
    USHORT usWinWeight;
    FLONG flInfo;
    USHORT fsSelection;
    USHORT fsType;
    FWORD fwdUnitsPerEm;
    FWORD fwdLowestPPEm;
    FWORD fwdWinAscender;
    FWORD fwdWinDescender;
    FWORD fwdMacAscender;
    FWORD fwdMacDescender;
    FWORD fwdMacLineGap;
    FWORD fwdTypoAscender;
    FWORD fwdTypoDescender;
    FWORD fwdTypoLineGap;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    FWORD fwdCapHeight;
    FWORD fwdXHeight;
    FWORD fwdSubscriptXSize;
    FWORD fwdSubscriptYSize;
    FWORD fwdSubscriptXOffset;
    FWORD fwdSubscriptYOffset;
    FWORD fwdSuperscriptXSize;
    FWORD fwdSuperscriptYSize;
    FWORD fwdSuperscriptXOffset;
    FWORD fwdSuperscriptYOffset;
    FWORD fwdUnderscoreSize;
    FWORD fwdUnderscorePosition;
    FWORD fwdStrikeoutSize;
    FWORD fwdStrikeoutPosition;
    BYTE chFirstChar;
    BYTE chLastChar;
    BYTE chDefaultChar;
    BYTE chBreakChar;
    WCHAR wcFirstChar;
    WCHAR wcLastChar;
    WCHAR wcDefaultChar;
    WCHAR wcBreakChar;
    POINTL ptlBaseline;
    POINTL ptlAspect;
    POINTL ptlCaret;
    RECTL rclFontBox;
    BYTE achVendId[4];
    ULONG cKerningPairs;
    ULONG ulPanoseCulture;
    PANOSE panose;
};
static_assert(offsetof(IFIMETRICS, dpwszFaceName) == 24 && offsetof(IFIMETRICS, dpCharSets) == 64 &&
              offsetof(IFIMETRICS, fsSelection) == 80 && offsetof(IFIMETRICS, fwdUnitsPerEm) == 84 &&
              offsetof(IFIMETRICS, fwdMaxCharInc) == 106 && offsetof(IFIMETRICS, fwdStrikeoutPosition) == 134 &&
              offsetof(IFIMETRICS, wcFirstChar) == 140 && offsetof(IFIMETRICS, ptlBaseline) == 148 &&
              offsetof(IFIMETRICS, rclFontBox) == 172 && offsetof(IFIMETRICS, cKerningPairs) == 192 &&
              offsetof(IFIMETRICS, panose) == 200 && sizeof(IFIMETRICS) == 216);

// The simulations a face offers (IFIMETRICS::dpFontSim): the offsets of its bold, italic and
// bold italic FONTDIFF records from the start of this record (0 for none).
struct FONTSIM
{
    PTRDIFF dpBold;
    PTRDIFF dpItalic;
    PTRDIFF dpBoldItalic;
};
static_assert(sizeof(FONTSIM) == 24);

struct FONTDIFF
{
    BYTE jReserved1;
    BYTE jReserved2;
    BYTE jReserved3;
    BYTE bWeight;
    USHORT usWinWeight;
    USHORT fsSelection;
    FWORD fwdAveCharWidth;
    FWORD fwdMaxCharInc;
    POINTL ptlCaret;
};
static_assert(sizeof(FONTDIFF) == 20 && offsetof(FONTDIFF, ptlCaret) == 12);

struct FD_KERNINGPAIR
{
    WCHAR wcFirst;
    WCHAR wcSecond;
    FWORD fwdKern;
};
static_assert(sizeof(FD_KERNINGPAIR) == 6);

// A face's glyph set: runs of consecutive Unicode characters, each with the glyph handles of
// its characters.
struct WCRUN
{
    WCHAR wcLow;
    USHORT cGlyphs;
    HGLYPH* phg;
};
static_assert(sizeof(WCRUN) == 16 && offsetof(WCRUN, phg) == 8);

struct FD_GLYPHSET
{
    ULONG cjThis;
    FLONG flAccel;
    ULONG cGlyphsSupported;
    ULONG cRuns;
    WCRUN awcrun[1];
};
static_assert(offsetof(FD_GLYPHSET, awcrun) == 16);

// Queries of DrvQueryFontTree and DrvQueryFontData.
inline constexpr ULONG QFT_LIGATURES = 1;
inline constexpr ULONG QFT_KERNPAIRS = 2;
inline constexpr ULONG QFT_GLYPHSET = 3;
inline constexpr ULONG QFD_GLYPHANDBITMAP = 1;
inline constexpr ULONG QFD_GLYPHANDOUTLINE = 2;
inline constexpr ULONG QFD_MAXEXTENTS = 3;

struct POINTE
{
    FLOATL x;
    FLOATL y;
};

struct FD_XFORM
{
    FLOATL eXX, eXY, eYX, eYY;
};

// A realized font's extents (DrvQueryFontData, QFD_MAXEXTENTS).
struct FD_DEVICEMETRICS
{
    FLONG flRealizedType;
    POINTE pteBase;
    POINTE pteSide;
    LONG lD;
    FIX fxMaxAscender;
    FIX fxMaxDescender;
    POINTL ptlUnderline1;
    POINTL ptlStrikeOut;
    POINTL ptlULThickness;
    POINTL ptlSOThickness;
    ULONG cxMax;
    ULONG cyMax;
    ULONG cjGlyphMax;
    FD_XFORM fdxQuantized;
    LONG lNonLinearExtLeading;
    LONG lNonLinearIntLeading;
    LONG lNonLinearMaxCharWidth;
    LONG lNonLinearAvgCharWidth;
    LONG lMinA;
    LONG lMinC;
    LONG lMinD;
    LONG alReserved[1];
};
static_assert(sizeof(FD_DEVICEMETRICS) == 124 && offsetof(FD_DEVICEMETRICS, lD) == 20 &&
              offsetof(FD_DEVICEMETRICS, cxMax) == 64 && offsetof(FD_DEVICEMETRICS, lNonLinearExtLeading) == 92);

// A glyph's bitmap: one bit a pixel, rows of (width + 7) / 8 bytes top first; ptlOrigin places
// its top-left pixel relative to the character origin on the baseline.
struct GLYPHBITS
{
    POINTL ptlOrigin;
    SIZEL sizlBitmap;
    BYTE aj[4];
};
static_assert(offsetof(GLYPHBITS, aj) == 16);

union GLYPHDEF
{
    GLYPHBITS* pgb;
    PATHOBJ* ppo;
};

struct GLYPHPOS
{
    HGLYPH hg;
    GLYPHDEF* pgdf;
    POINTL ptl;
};
static_assert(sizeof(GLYPHPOS) == 24 && offsetof(GLYPHPOS, pgdf) == 8 && offsetof(GLYPHPOS, ptl) == 16);

struct POINTQF
{
    LARGE_INTEGER x;
    LARGE_INTEGER y;
};

struct GLYPHDATA
{
    GLYPHDEF gdf;
    HGLYPH hg;
    FIX fxD;
    FIX fxA;
    FIX fxAB;
    FIX fxInkTop;
    FIX fxInkBottom;
    RECTL rclInk;
    POINTQF ptqD;
};
static_assert(sizeof(GLYPHDATA) == 64 && offsetof(GLYPHDATA, hg) == 8 && offsetof(GLYPHDATA, rclInk) == 32);

inline constexpr ULONG FO_GLYPHBITS = 1;
inline constexpr ULONG FO_PATHOBJ = 2;

// String flags (STROBJ::flAccel).
inline constexpr FLONG SO_FLAG_DEFAULT_PLACEMENT = 0x1;
inline constexpr FLONG SO_HORIZONTAL = 0x2;
inline constexpr FLONG SO_VERTICAL = 0x4;
inline constexpr FLONG SO_REVERSED = 0x8;
inline constexpr FLONG SO_GLYPHINDEX_TEXTOUT = 0x100;

struct STROBJ
{
    ULONG cGlyphs;
    FLONG flAccel;
    ULONG ulCharInc;
    RECTL rclBkGround;
    GLYPHPOS* pgp;
    LPWSTR pwszOrg;
};
static_assert(sizeof(STROBJ) == 48 && offsetof(STROBJ, rclBkGround) == 12 && offsetof(STROBJ, pgp) == 32 &&
              offsetof(STROBJ, pwszOrg) == 40);

// The font's transform from design units (y pointing down, as on the page) to device pixels.
XFORMOBJ* FONTOBJ_pxoGetXform(FONTOBJ* font);
IFIMETRICS* FONTOBJ_pifi(FONTOBJ* font);
// The face's TrueType file in the engine's memory and its size; null for a font without one.
PVOID FONTOBJ_pvTrueTypeFontFile(FONTOBJ* font, ULONG* size);
// With FO_GLYPHBITS, the glyph's data with its bitmap at the font's transform in *glyph (kept
// with the font); answers 1, or 0 for another mode, more than one glyph, or a glyph the face
// cannot render.
ULONG FONTOBJ_cGetGlyphs(FONTOBJ* font, ULONG mode, ULONG count, HGLYPH* glyphs, PVOID* glyph);

// Enumeration of a string whose glyph positions are not in its record (pgp null): each call
// hands the next batch; TRUE while more follow.
void STROBJ_vEnumStart(STROBJ* str);
BOOL STROBJ_bEnum(STROBJ* str, ULONG* count, GLYPHPOS** positions);

// The glyph set of `count` characters from `first` in `codePage` (0: the ANSI code page): each
// character's Unicode value with the character's byte as its glyph handle, in runs of
// consecutive Unicode values. One block from the engine's memory, freed with
// EngFreeGlyphSet; null for a count of 0 or above 256, an unknown code page or without memory.
FD_GLYPHSET* EngComputeGlyphSet(INT codePage, INT first, INT count);
void EngFreeGlyphSet(FD_GLYPHSET* set);

// The engine's side. A font realized from the TrueType file at `hostPath` whose family is
// `faceName`, with `transform` (design units to device pixels, see FONTOBJ_pxoGetXform) and
// kind and simulation flags `type` (FO_TYPE_TRUETYPE and FO_SIM_...); iUniq and iTTUniq are
// `unique`. Null when the file is no usable TrueType face or memory runs out.
FONTOBJ* PlvFontCreate(const char* hostPath, const WCHAR* faceName, const XFORML& transform, FLONG type, ULONG unique);
void PlvFontDelete(FONTOBJ* font);
// A realized device font: face `face` (the 1-based number of the driver's font), the driver's
// IFIMETRICS (copied, `ifi->cjThis` bytes) and the transform from design units to device pixels;
// FO_TYPE_DEVICE with `simulations` (FO_SIM_...). It has no TrueType file and no glyph bitmaps.
// Deleted with PlvFontDelete; null for bad arguments or without memory.
FONTOBJ* PlvDeviceFontCreate(ULONG face, const IFIMETRICS* ifi, const XFORML& transform, FLONG simulations,
                             ULONG unique);
// The face's glyph of a code point (0 when it has none) and its advance in design units.
HGLYPH PlvFontGlyph(FONTOBJ* font, char32_t codePoint);
ULONG PlvFontAdvance(FONTOBJ* font, HGLYPH glyph);
// A string of `count` glyphs at `positions` (device pixels on the baseline) with its text
// (`count` UTF-16 units, copied), flags, fixed increment (0 for none) and background rectangle.
// With `batch` nonzero the positions are left out of the record and handed `batch` at a time
// by STROBJ_bEnum. Null without memory or for a count of 0.
STROBJ* PlvStrCreate(FONTOBJ* font, const HGLYPH* glyphs, const POINTL* positions, ULONG count, const WCHAR* text,
                     FLONG accel, ULONG charInc, const RECTL& background, ULONG batch);
void PlvStrDelete(STROBJ* str);

// The installed face the engine realizes a logical font on (the choice of platform/gdi.h), with
// what the engine lays text out by (design units). FALSE when no installed face can be read.
struct PLVFACEINFO
{
    WCHAR family[32];
    char hostPath[4096];
    BOOL bold;   // the face itself is bold
    BOOL italic; // the face itself is italic
    ULONG unitsPerEm;
    ULONG winAscent;
    ULONG winDescent;
    LONG underlinePosition; // below the baseline when negative
    LONG underlineThickness;
};
BOOL PlvChooseFace(const LOGFONTW& font, PLVFACEINFO* face);

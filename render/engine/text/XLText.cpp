/*
 * Turns one string of the engine's text call into page-stream operators. XLDrvTextOut paints the
 * opaque background, sends the glyphs through XLTextRun in one piece or in batches, then adds the
 * extra rectangles and any emphasis for red text. XLTextRun picks a font kind, derives size,
 * scale, shear and angle from the font's transform, has missing fonts and glyphs downloaded, and
 * ends in XLWriteText. The runs share the cached text state in the device context: XLWriteText
 * compares against it and leaves out unchanged attributes, so it must match what the stream last
 * set or be marked unknown. The drawing entry points report success as 1 or TRUE, while most
 * helpers below them return 0 for success and -1 for failure.
 */
#include "render/engine/text/XLText.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/draw/XLBrush.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/global_memory.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/params/param_table.h"
#include "render/engine/stream/XLStream.h"
#include "render/engine/text/XLDeviceFonts.h"
#include "render/engine/text/XLFontQueries.h"
#include "render/engine/text/XLFontSubst.h"
#include "render/engine/text_conversions.h"
#include "render/shell/job/draw/draw_layer.h"
#include "render/shell/job/stream/job_layer.h"

#include "platform/codepage.h"
#include "platform/errors.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

// The context's output is switched off: drawing calls succeed without writing.
constexpr DWORD kStateNoOutput = 0x200000;

// In the stream a value comes first, then the identifier of its attribute, and the operator that
// uses them comes last; XLWriteText keeps to that order throughout.
constexpr WORD kAttrCharAngle = 161;
constexpr WORD kAttrCharScale = 164;
constexpr WORD kAttrCharShear = 165;
constexpr WORD kAttrTextData = 171;
constexpr WORD kAttrCharSubModeArray = 172;
constexpr WORD kAttrWritingMode = 173;
constexpr WORD kAttrXSpacingData = 175;
constexpr WORD kAttrYSpacingData = 176;
constexpr WORD kAttrCharBoldValue = 177;
constexpr BYTE kOpSetCharAttributes = 0x56;
constexpr BYTE kOpSetCharAngle = 0x64;
constexpr BYTE kOpSetCharScale = 0x65;
constexpr BYTE kOpSetCharShear = 0x66;
constexpr BYTE kOpSetCharBoldValue = 0x7D;
constexpr BYTE kOpSetCharSubMode = 0x81;
constexpr BYTE kOpText = 0xA8;

constexpr WORD kSymbolSetOutline = 590;
constexpr WORD kSymbolSetBitmap = 309;
constexpr float kItalicShear = 0.3162f;
constexpr float kBoldValue = 0.015f;
constexpr float kPi = 3.141592f;

bool IsVerticalFace(const WCHAR* face)
{
    return face && face[0] == u'@';
}

// The name lies at a byte offset from the start of the metrics block. An offset that is not
// positive or reaches past the block's own size gives an empty string, never null, so callers can
// index, compare and convert the result without a check.
const WCHAR* FaceName(IFIMETRICS* ifi)
{
    if (!ifi || ifi->dpwszFaceName <= 0 || static_cast<ULONGLONG>(ifi->dpwszFaceName) >= ifi->cjThis) return u"";
    return reinterpret_cast<const WCHAR*>(reinterpret_cast<const BYTE*>(ifi) + ifi->dpwszFaceName);
}

bool FontTransform(FONTOBJ* font, float m[4])
{
    XFORML x{};
    XFORMOBJ* xform = FONTOBJ_pxoGetXform(font);
    if (!xform) return false;
    (void)XFORMOBJ_iGetXform(xform, &x);
    m[0] = x.eM11, m[1] = x.eM12, m[2] = x.eM21, m[3] = x.eM22;
    return true;
}

// Advances travel as signed 16-bit numbers. A step of 40000 becomes 32767 here, where a plain cast
// would wrap it to -25536 and send the text backwards.
SHORT Clamp16(LONG v)
{
    return static_cast<SHORT>(std::clamp<LONG>(v, -32768, 32767));
}

// A 32-bit FNV-1a hash, for names cut to fit.
DWORD NameHash(const char* text, size_t length)
{
    DWORD h = 2166136261u;
    for (size_t i = 0; i < length; ++i) h = (h ^ static_cast<BYTE>(text[i])) * 16777619u;
    return h;
}

// The exact bit pattern serves as a key in bitmap font names: 1.0 gives 3F800000, and two sizes
// that differ in the last bit still get different names.
DWORD FloatBits(float value)
{
    DWORD bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

// A rectangle given with swapped corners covers the same area, so FillRect and the emphasis code
// can rely on left <= right and top <= bottom.
RECTL Ordered(const RECTL& r)
{
    return RECTL{std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right),
                 std::max(r.top, r.bottom)};
}

int FillRect(XLPDEV* pdev, const RECTL& rect)
{
    const RECTL r = Ordered(rect);
    return XLRectangle(pdev, POINTL{r.left, r.top}, POINTL{r.right, r.bottom});
}

} // namespace

// With the unknown flag set, the next XLWriteText writes every attribute whatever the cached
// values say. The eight bytes copied into the name include its terminator.
void XLMarkTextStateUnknown(XLPDEV* pdev)
{
    if (!pdev) return;
    XLTextState& t = pdev->graphicsState.text;
    t = XLTextState{};
    t.unknown = 1;
    t.scaleX = t.scaleY = 1.0f;
    std::memcpy(t.fontName, "No Font", 8);
}

// Folds the argument once, by sin(x) = -sin(x - pi), so it is meant for 0 to a full turn. Larger
// arguments stay outside the range where ten terms are accurate.
float XLSin(float x)
{
    bool negate = false;
    if (x > kPi) {
        x -= kPi;
        negate = true;
    }
    // Ten terms of the series: x - x^3/3! + x^5/5! ...
    float term = x, sum = x;
    // Each term comes from the one before: n = 1 multiplies x by -x^2/(2*3), n = 2 multiplies that
    // by -x^2/(4*5). No factorial or power is computed that could overflow.
    for (int n = 1; n < 10; ++n) {
        term = -term * x * x / static_cast<float>((2 * n) * (2 * n + 1));
        sum += term;
    }
    return negate ? -sum : sum;
}

// The start value, the larger of x and 1, is never below the root, so the estimates fall towards
// it: for 4 they run 4, 2.5, 2.05 and on to 2.
float XLSqrtNewton(float x)
{
    if (x <= 0.0f) return 0.0f;
    float r = x > 1.0f ? x : 1.0f;
    for (;;) {
        const float next = (x / r + r) / 2.0f;
        // Ends as soon as rounding stops the descent. Written as a negated comparison, it also
        // ends when next is not a number, where next >= r would loop forever.
        if (!(next < r)) return r;
        r = next;
    }
}

// The shortcuts return exact lengths for vectors along an axis and for unit vectors, so an upright
// font's scale picks up no error from the iteration.
float XLHypotF(float a, float b)
{
    if (a == 0.0f) return std::fabs(b);
    if (b == 0.0f) return std::fabs(a);
    const float sum = a * a + b * b;
    return sum == 1.0f ? 1.0f : XLSqrtNewton(sum);
}

// Arguments beyond 1 go through atan(x) = +-pi/2 - atan(1/x). The reciprocal is at most 1 in
// magnitude, so the recursion is one level deep.
float XLAtan(float x)
{
    if (std::fabs(x) > 1.0f) {
        const float inner = XLAtan(1.0f / x);
        return (x > 0 ? 1.570796f : -1.570796f) - inner;
    }
    float c = 0.0f;
    // A continued fraction evaluated from its innermost term outwards, hence the count down from
    // 10; the order cannot be reversed.
    for (int n = 10; n >= 1; --n) c = static_cast<float>(n * n) * x * x / (static_cast<float>(2 * n + 1) + c);
    return x / (1.0f + c);
}

// Direction of the vector (a, b) in whole degrees, 0 to 359, with the fraction cut off. The sine
// gives an angle from -90 to 90 and the sign of a picks the half plane: -30 becomes 330 for
// positive a and 180 + 30 = 210 for negative a. The zero vector gives 0.
LONG XLVectorAngle(float a, float b)
{
    constexpr float kTiny = 1.0f / 8388608.0f; // 2^-23
    // Residue of a rotation, such as a cosine that came out as 1e-9, counts as zero so that the
    // exact axis cases below apply. When one component is already zero the other is left alone,
    // however small, since it alone holds the direction.
    if (a != 0.0f && b != 0.0f) {
        if (std::fabs(a) < kTiny) a = 0.0f;
        if (std::fabs(b) < kTiny) b = 0.0f;
    }
    if (b == 0.0f) return a < 0.0f ? 180 : 0;
    if (a == 0.0f) return b > 0.0f ? 90 : 270;
    const float length = XLHypotF(a, b);
    const float s = b / length;
    LONG degrees;
    // Rounding can bring the sine to 1 or past it, where 1 - s * s would be zero or negative and
    // the division below would fail.
    if (s >= 1.0f) degrees = 90;
    else if (s <= -1.0f) degrees = -90;
    else degrees = static_cast<LONG>(XLAtan(s / XLSqrtNewton(1.0f - s * s)) * 180.0f / kPi);
    if (a / length < 0.0f) return 180 - degrees;
    return degrees < 0 ? degrees + 360 : degrees;
}

// The hypotenuse in integers, rounded up: the smallest n with n^2 >= a^2 + b^2. For 3 and 4, n
// starts at 4, the target is 9, one step adds 2*4 + 1 = 9 and the result is 5. For 1 and 1 the
// result is 2.
LONG XLIntHypot(LONG a, LONG b)
{
    if (a == 0) return std::labs(b);
    if (b == 0) return std::labs(a);
    LONGLONG big = std::llabs(static_cast<LONGLONG>(a)), small = std::llabs(static_cast<LONGLONG>(b));
    if (big < small) std::swap(big, small);
    // n grows from the larger magnitude until n^2 - big^2 reaches small^2.
    LONGLONG n = big, sum = 0;
    const LONGLONG target = small * small;
    while (sum < target) {
        sum += 2 * n + 1;
        ++n;
    }
    return static_cast<LONG>(n);
}

// Splits the 2x2 matrix into a rotation, two scales and a horizontal shear, measured from the
// directions of its two rows. The second components are negated because device y runs down while
// angles count counter-clockwise. An upright font {s, 0, 0, s} gives a = 0 and b = 270, so d = 90,
// both scales are s and there is no shear.
void XLDecomposeFontTransform(const float m[4], WORD* angle, float* scaleX, float* scaleY, float* shearX,
                              float* shearY)
{
    const LONG a = XLVectorAngle(m[0], -m[1]);
    const LONG b = XLVectorAngle(m[2], -m[3]);
    const float sx = XLHypotF(m[0], m[1]);
    const float length = XLHypotF(m[2], m[3]);
    *shearY = 0.0f;
    *scaleX = sx;
    // The remainder of a negative number is negative in C++, so 360 is added before the second
    // remainder: 0 - 270 becomes 90.
    const LONG d = ((a - b) % 360 + 360) % 360;
    // The rows are parallel and the glyphs have no height. A vertical scale of 0 tells
    // XLPrepareFontInfo to keep the bare em as the character size.
    if (d == 0 || d == 180) {
        *shearX = 0.0f;
        *scaleY = 0.0f;
    } else if (d == 90 || d == 270) {
        *shearX = 0.0f;
        *scaleY = d == 90 ? length : -length;
    } else {
        // Skewed axes: the height is the part of the second row perpendicular to the baseline,
        // length * sin(d), and the shear is the part along it, -length * cos(d), relative to the
        // horizontal scale. At d = 60 these are 0.87 and -0.5 of the length.
        float r = static_cast<float>(d) * 0.017453289f;
        // The cosine is taken as the sine a quarter turn further on. Mirroring angles over 180
        // degrees leaves the cosine unchanged and keeps that argument within the full turn XLSin
        // handles.
        const float rr = r > kPi ? 2.0f * kPi - r : r;
        *shearX = sx != 0.0f ? -XLSin(rr + 1.570796f) * length / sx : 0.0f;
        *scaleY = XLSin(r) * length;
    }
    *angle = static_cast<WORD>(((a % 360) + 360) % 360);
}

int XLScanTrueTypeTables(XLPDEV*, FONTOBJ* font, const WCHAR* faceName, XLFontTables* tables)
{
    ULONG size = 0;
    const auto* file = static_cast<const BYTE*>(FONTOBJ_pvTrueTypeFontFile(font, &size));
    if (!file || !tables) return -1;
    return XLScanFontFile(file, size, faceName, tables);
}

// Tries the device's own fonts first, then a substitute for a TrueType face, then a download:
// outlines for TrueType unless parameter 1335 is set, bitmaps for everything else. Strings of
// glyph indexes skip both device-font routes, because those work from characters.
int XLChooseFontKind(XLPDEV* pdev, FONTOBJ* font, STROBJ* str, int* kind, WORD* deviceFont,
                     bool* glyphIndexes)
{
    if (!pdev || !font || !str || !kind || !deviceFont || !glyphIndexes) return -1;
    *kind = kXLFontOutline;
    *deviceFont = 0xFFFF;
    *glyphIndexes = (str->flAccel & SO_GLYPHINDEX_TEXTOUT) != 0;
    const bool trueType = (font->flFontType & FO_TYPE_TRUETYPE) != 0;
    if (!*glyphIndexes && (font->flFontType & FO_TYPE_DEVICE)) {
        // The face index names an offered font; its identifier names the device-data font.
        const XLFontMetrics* offered = XLOfferedFont(pdev, font->iFace);
        const XLDeviceFontTables* t = pdev->deviceFonts;
        for (WORD i = 0; offered && i < t->allCount; ++i)
            if (t->records[i] && t->records[i]->fontId == offered->fontId) {
                *kind = kXLFontDevice;
                *deviceFont = i;
                return 0;
            }
        return -1;
    }
    if (!*glyphIndexes && trueType && XLGetParam(pdev, 17, kXLTypeShort) == 3) {
        WORD index = 0xFFFF;
        // A failed search ends the run, whereas a successful one that leaves 0xFFFF means there is
        // no substitute and the choice falls through to a download.
        if (XLFindSubstituteDeviceFont(pdev, font, &index) != 0) return -1;
        if (index != 0xFFFF) {
            *kind = kXLFontDevice;
            *deviceFont = index;
            return 0;
        }
    }
    *kind = trueType && XLGetParam(pdev, 1335, kXLTypeFlag) == 0 ? kXLFontOutline : kXLFontBitmap;
    return 0;
}

// Works in place and may stop halfway, with some entries already turned into device codes. Once
// *kind has become a download the array must not be used; XLTextRun then takes its codes from the
// glyph handles instead.
void XLMapDeviceFontChars(XLPDEV* pdev, FONTOBJ* font, ULONG count, int* kind, WCHAR* chars, WORD deviceFont)
{
    if (!pdev || !font || !kind || !chars || !pdev->deviceFonts || deviceFont >= pdev->deviceFonts->allCount)
        return;
    const XLDeviceFontRecord* record = pdev->deviceFonts->records[deviceFont];
    if (!record) return;
    for (ULONG i = 0; i < count; ++i) {
        if (record->charSet == 128) {
            if (chars[i] == 0xA0)
                chars[i] = 0x20;
            else if (chars[i] == 0xA5)
                chars[i] = 0x5C;
        } else if ((record->charSet == 2 || record->charSet == 255) && chars[i] >= 0xF000 &&
                   chars[i] <= 0xF0FF) {
            // Symbol fonts place their 8-bit codes in this private range, so 0xF041 becomes 0x41.
            chars[i] = static_cast<WCHAR>(chars[i] & 0xFF);
        }
    }
    // A real device font needs no further conversion; what follows is for TrueType faces printed
    // in a substitute.
    if (font->flFontType & FO_TYPE_DEVICE) return;
    // A TrueType face printed in a device font: the device font's own codes (in the code page of
    // its character set, not the system's ANSI one, which may be another script's), each of which
    // it must have a width for; one it lacks turns the run into a download.
    const UINT codePage = XLCodePageOfCharset(record->charSet);
    for (ULONG i = 0; i < count; ++i) {
        const WCHAR one[2] = {chars[i], 0};
        char bytes[4] = {};
        BOOL defaulted = FALSE;
        const int n = WideCharToMultiByte(codePage, 0, one, 1, bytes, sizeof bytes, nullptr, &defaulted);
        const WORD code =
            n == 2 ? static_cast<WORD>((static_cast<BYTE>(bytes[0]) << 8) | static_cast<BYTE>(bytes[1]))
                   : static_cast<WORD>(static_cast<BYTE>(bytes[0]));
        // Single-byte codes have a width of their own, while double-byte codes share one. Widths 0
        // and 0xFFFF both count as a missing character below.
        const WORD width = code < 256 ? record->widths[code] : record->otherWidth;
        // A replaced character means the code page lacks it, and printing the substitute would
        // change the text. A question mark in the source is accepted, since there the result is
        // the intended character.
        if (n <= 0 || (defaulted && chars[i] != u'?') || width == 0 || width == 0xFFFF) {
            const bool trueType = (font->flFontType & FO_TYPE_TRUETYPE) != 0;
            *kind = trueType && XLGetParam(pdev, 1335, kXLTypeFlag) == 0 ? kXLFontOutline : kXLFontBitmap;
            return;
        }
        chars[i] = code;
    }
}

// Besides the name this fixes the symbol set and, for bitmaps, resets the angle and horizontal
// scale. The run must therefore hold its final size, scale and angle before the call.
void XLMakeFontName(XLPDEV* pdev, FONTOBJ* font, STROBJ*, int kind, WORD deviceFont, IFIMETRICS* metrics,
                    XLTextRunInfo* run)
{
    if (kind == kXLFontDevice) {
        // The device font's own name and symbol set.
        const XLDeviceFontRecord* record =
            pdev && pdev->deviceFonts && deviceFont < pdev->deviceFonts->allCount
                ? pdev->deviceFonts->records[deviceFont]
                : nullptr;
        std::memset(run->fontName, 0, sizeof run->fontName);
        // The buffer was cleared first, so the 16 bytes copied are followed by zeros and the name
        // ends properly even when it fills all of them.
        if (record) std::memcpy(run->fontName, record->pclName, 16);
        run->symbolSet = record ? record->symbolSet : kSymbolSetOutline;
        return;
    }
    char name[256] = {};
    const WCHAR* face = FaceName(metrics);
    char* ansi = XLWideToAnsiDup(0, face);
    // The cap leaves ample room in the 256-byte buffer for the suffixes, so the append helper does
    // not have to drop one.
    size_t length = ansi ? std::min<size_t>(std::strlen(ansi), 94) : 0;
    if (ansi) std::memcpy(name, ansi, length);
    XLFreeBuffer(ansi);
    auto append = [&](const char* text) {
        const size_t n = std::strlen(text);
        if (length + n < sizeof name) {
            std::memcpy(name + length, text, n);
            length += n;
        }
    };
    char buffer[48];
    const bool eudc = std::u16string_view(reinterpret_cast<const char16_t*>(face)) == u"EUDC";
    if (eudc) {
        // Different fonts can carry this same face name, so the font's identifier goes into the
        // name as well: 42 gives "EUDC:2a".
        std::snprintf(buffer, sizeof buffer, ":%x", static_cast<unsigned>(font->iTTUniq & 0xFFFFFFFF));
        append(buffer);
    }
    if (kind == kXLFontBitmap) {
        // Bitmaps fit one size, angle and stretch, so all three belong to the font's identity.
        // Size 204.8 at angle 0 and scale 1 gives ":434CCCCD:0000:3F800000".
        std::snprintf(buffer, sizeof buffer, ":%08X:%04u:%08X", static_cast<unsigned>(FloatBits(run->charSize)),
                      static_cast<unsigned>(run->angle), static_cast<unsigned>(FloatBits(run->scaleX)));
        append(buffer);
        append(":BM");
        if (font->flFontType & FO_SIM_BOLD) append(":B");
        if (font->flFontType & FO_SIM_ITALIC) append(":I");
        run->symbolSet = kSymbolSetBitmap;
        // The angle and stretch are already in the bitmaps; leaving them in the run would make the
        // printer apply them a second time.
        run->angle = 0;
        run->scaleX = 1.0f;
    } else {
        append(":OL");
        // Only the face's own weight and slant enter an outline's name. Simulated bold and italic
        // are sent as character attributes, so plain and simulated text share one downloaded font.
        const USHORT selection = metrics ? metrics->fsSelection : 0;
        if (selection & FM_SEL_BOLD) append(":B");
        if (selection & FM_SEL_ITALIC) append(":I");
        run->symbolSet = kSymbolSetOutline;
    }
    if (length > kXLFontNameMax) {
        // Too long for a node: a cut name and a hash of the whole keep different fonts apart.
        const DWORD hash = NameHash(name, length);
        // The hash has to be taken before this write, which overwrites part of the name. A name of
        // 110 bytes keeps its first 86, followed by the mark and eight digits, 95 in all.
        std::snprintf(name + (kXLFontNameMax - 9), 10, "#%08X", static_cast<unsigned>(hash));
        length = kXLFontNameMax;
    }
    std::memcpy(run->fontName, name, length);
    run->fontName[length] = 0;
}

// Fills the run from scratch and may change *kind from outlines to bitmaps, so callers must read
// it again afterwards. The vertical scale moves into the character size: at 2048 units per em and
// a scale of 0.1 in both directions, the size is 204.8 and both scales become 1. A mirrored font
// keeps its sign in scaleY.
int XLPrepareFontInfo(XLPDEV* pdev, FONTOBJ* font, STROBJ* str, int* kind, WORD deviceFont, XLTextRunInfo* run,
                      XLFontTables* tables, IFIMETRICS* metrics)
{
    if (!pdev || !font || !kind || !run || !tables) return -1;
    *run = XLTextRunInfo{};
    float m[4];
    if (!FontTransform(font, m)) return -1;
    XLDecomposeFontTransform(m, &run->angle, &run->scaleX, &run->scaleY, &run->shearX, &run->shearY);
    const float unitsPerEm = metrics ? static_cast<float>(metrics->fwdUnitsPerEm) : 1.0f;
    run->charSize = unitsPerEm;
    if (run->scaleY != 0.0f) {
        const float magnitude = std::fabs(run->scaleY);
        run->charSize = unitsPerEm * magnitude;
        run->scaleY = run->scaleY > 0 ? 1.0f : -1.0f;
        run->scaleX /= magnitude;
    }
    const WCHAR* face = FaceName(metrics);
    const bool vertical = IsVerticalFace(face);
    // Vertical faces, and faces whose tables cannot be read, fall back to bitmaps. This must be
    // settled before the name is made, since the name depends on the kind.
    if (*kind == kXLFontOutline && (vertical || XLScanTrueTypeTables(pdev, font, face, tables) != 0))
        *kind = kXLFontBitmap;
    XLMakeFontName(pdev, font, str, *kind, deviceFont, metrics, run);
    if (vertical) run->subMode = run->writingMode = 1;
    if (*kind == kXLFontBitmap) {
        run->shearX = run->shearY = 0.0f;
        run->bold = 0.0f;
    } else {
        // Added to any shear the transform already has, so a slanted transform with simulated
        // italic leans by both.
        if (font->flFontType & FO_SIM_ITALIC) run->shearX += kItalicShear;
        run->bold = (font->flFontType & FO_SIM_BOLD) ? kBoldValue : 0.0f;
    }
    return 0;
}

// The advances are worked out before anything is written, so running out of memory leaves the
// stream as it was. The count is limited to 0xFFFF because the arrays carry it as a 16-bit number.
int XLWriteText(XLPDEV* pdev, FONTOBJ*, STROBJ* str, ULONG count, const GLYPHPOS* positions, const WORD* codes,
                const XLTextRunInfo* run)
{
    if (!pdev || !str || !positions || !codes || !run || count == 0 || count > 0xFFFF) return -1;
    std::vector<SHORT> dx, dy;
    try {
        if (str->ulCharInc != 0) {
            // A fixed increment stands for all the advances, and a reversed string steps the other
            // way.
            const LONG step = (str->flAccel & SO_REVERSED) ? -static_cast<LONG>(str->ulCharInc)
                                                            : static_cast<LONG>(str->ulCharInc);
            (str->flAccel & SO_HORIZONTAL ? dx : dy).assign(count, Clamp16(step));
        } else {
            bool sameX = true, sameY = true;
            for (ULONG i = 1; i < count; ++i) {
                sameX = sameX && positions[i].ptl.x == positions[0].ptl.x;
                sameY = sameY && positions[i].ptl.y == positions[0].ptl.y;
            }
            // Makes a single glyph take the horizontal branch, so its text still goes out with a
            // spacing array, holding one 0.
            if (count == 1) sameX = false;
            if (!sameX) {
                dx.resize(count, 0);
                // Advances are differences between neighbours, and the last glyph has no
                // successor: positions 100, 150, 210 give 50, 60, 0.
                for (ULONG i = 0; i + 1 < count; ++i) dx[i] = Clamp16(positions[i + 1].ptl.x - positions[i].ptl.x);
            }
            if (!sameY && count > 1) {
                dy.resize(count, 0);
                for (ULONG i = 0; i + 1 < count; ++i) dy[i] = Clamp16(positions[i + 1].ptl.y - positions[i].ptl.y);
            }
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    XLTextState& t = pdev->graphicsState.text;
    const bool known = !t.unknown;
    // The angle is sent again after a change of shear or scale. With an unknown state that is
    // unnecessary, because the angle is then written further down in any case.
    auto angle = [&]() {
        return XLPutUInt16(pdev, run->angle) == 0 && XLPutAttrId(pdev, kAttrCharAngle) == 0 &&
                       XLPutByte(pdev, kOpSetCharAngle) == 0
                   ? 0
                   : -1;
    };
    if (!known || t.bold != run->bold) {
        t.bold = run->bold;
        if (XLPutReal32(pdev, run->bold) != 0 || XLPutAttrId(pdev, kAttrCharBoldValue) != 0 ||
            XLPutByte(pdev, kOpSetCharBoldValue) != 0)
            return -1;
    }
    if (!known || t.shearX != run->shearX || t.shearY != run->shearY) {
        t.shearX = run->shearX;
        t.shearY = run->shearY;
        if (XLPutReal32XY(pdev, run->shearX, run->shearY) != 0 || XLPutAttrId(pdev, kAttrCharShear) != 0 ||
            XLPutByte(pdev, kOpSetCharShear) != 0)
            return -1;
        if (known && angle() != 0) return -1;
    }
    if (!known || t.scaleX != run->scaleX || t.scaleY != run->scaleY) {
        t.scaleX = run->scaleX;
        t.scaleY = run->scaleY;
        if (XLPutReal32XY(pdev, run->scaleX, run->scaleY) != 0 || XLPutAttrId(pdev, kAttrCharScale) != 0 ||
            XLPutByte(pdev, kOpSetCharScale) != 0)
            return -1;
        if (known && angle() != 0) return -1;
    }
    if (!known || t.subMode != run->subMode) {
        t.subMode = run->subMode;
        const BYTE mode = run->subMode;
        if (XLPutUByteArray(pdev, 1, &mode) != 0 || XLPutAttrId(pdev, kAttrCharSubModeArray) != 0 ||
            XLPutByte(pdev, kOpSetCharSubMode) != 0)
            return -1;
    }
    if (!known || t.writingMode != run->writingMode) {
        t.writingMode = run->writingMode;
        if (XLPutUByte(pdev, run->writingMode) != 0 || XLPutAttrId(pdev, kAttrWritingMode) != 0 ||
            XLPutByte(pdev, kOpSetCharAttributes) != 0)
            return -1;
    }
    const WORD nameLength = static_cast<WORD>(strnlen(run->fontName, kXLFontNameMax));
    if (XLSetFont(pdev, nameLength, reinterpret_cast<const BYTE*>(run->fontName), run->charSize, run->symbolSet) != 0)
        return -1;
    // The cursor places only the first glyph; the spacing arrays position the others relative to
    // it.
    if (XLSetCursor(pdev, positions[0].ptl) != 0) return -1;
    if (!known || static_cast<WORD>(t.angle) != run->angle) {
        t.angle = run->angle;
        if (angle() != 0) return -1;
    }
    if (XLPutUInt16Array(pdev, static_cast<WORD>(count), codes) != 0 || XLPutAttrId(pdev, kAttrTextData) != 0)
        return -1;
    if (!dx.empty() && (XLPutSInt16Array(pdev, static_cast<WORD>(count), dx.data()) != 0 ||
                        XLPutAttrId(pdev, kAttrXSpacingData) != 0))
        return -1;
    if (!dy.empty() && (XLPutSInt16Array(pdev, static_cast<WORD>(count), dy.data()) != 0 ||
                        XLPutAttrId(pdev, kAttrYSpacingData) != 0))
        return -1;
    if (XLPutByte(pdev, kOpText) != 0) return -1;
    // Cleared only once the whole run is out. If a write fails while the state is unknown, it
    // stays unknown and the next run sends every attribute again.
    t.unknown = 0;
    return 0;
}

// The string's flags take precedence over the positions. Glyphs that all share one point count as
// horizontal, since the rows are tested first.
int XLTextDirection(STROBJ* str, ULONG count, const GLYPHPOS* positions)
{
    if (!str || count < 2) return 0;
    if (str->flAccel & SO_HORIZONTAL) return 1;
    if (str->flAccel & SO_VERTICAL) return 2;
    if (!positions) return 0;
    bool sameY = true, sameX = true;
    for (ULONG i = 1; i < count; ++i) {
        sameY = sameY && positions[i].ptl.y == positions[0].ptl.y;
        sameX = sameX && positions[i].ptl.x == positions[0].ptl.x;
    }
    return sameY ? 1 : sameX ? 2 : 0;
}

// Converts 0xRRGGBB to hue, lightness and saturation on a scale of 0 to 255 in integer arithmetic.
// Pure red gives hue 0, saturation 255 and lightness 128 and passes; 0xDC1E28 reaches a saturation
// of only 194 and does not.
int XLIsRedText(ULONG color, STROBJ* str)
{
    if (!str) return 0;
    bool spaces = str->pwszOrg != nullptr;
    // Both the ordinary space and the ideographic one count. Without the original characters the
    // string is taken to have visible ones.
    for (ULONG i = 0; spaces && i < str->cGlyphs; ++i) spaces = str->pwszOrg[i] == 0x20 || str->pwszOrg[i] == 0x3000;
    if (spaces) return 0;
    if (str->cGlyphs >= 2 && XLTextDirection(str, str->cGlyphs, str->pgp) == 0) return 0;
    const LONG red = (color >> 16) & 0xFF, green = (color >> 8) & 0xFF, blue = color & 0xFF;
    const LONG high = std::max({red, green, blue}), low = std::min({red, green, blue});
    // Greys, black and white leave here, which also keeps the divisors below from being zero.
    if (high == low) return 0;
    const LONG diff = high - low, sum = high + low;
    const LONG lightness = (sum + 1) / 2;
    const LONG saturation = lightness <= 127 ? (diff * 255 + sum / 2) / sum : (diff * 255 + (510 - sum) / 2) / (510 - sum);
    // Distance of a channel from the strongest one, in units where 42 is about a sixth of the hue
    // circle; the offsets 85 and 170 start the green and blue thirds.
    auto delta = [&](LONG c) { return ((high - c) * 42 + diff / 2) / diff; };
    LONG hue;
    if (red == high) hue = delta(blue) - delta(green);
    else if (green == high) hue = 85 + delta(red) - delta(blue);
    else hue = 170 + delta(green) - delta(red);
    // Reds leaning towards blue come out slightly negative: -4 wraps to 251, which the upper half
    // of the red range accepts.
    if (hue < 0) hue += 255;
    if (hue > 255) hue -= 255;
    const bool redHue = hue <= 8 || hue >= 250;
    return redHue && saturation >= 220 && lightness >= 118 && lightness <= 148 ? 1 : 0;
}

// Mode 3 draws a band, modes 1 and 2 shade the text box, and other modes draw nothing and succeed.
// The band selects no brush of its own and is filled with the current one, so this has to run
// after the text.
int XLDrawRedTextEmphasis(XLPDEV* pdev, BRUSHOBJ* foreground, STROBJ* str, FONTOBJ* font, DWORD mode)
{
    if (!pdev || !str || !font) return 0;
    float m[4];
    if (!FontTransform(font, m)) return 0;
    IFIMETRICS* ifi = FONTOBJ_pifi(font);
    const float em = ifi ? ifi->fwdUnitsPerEm : 1.0f;
    for (float& v : m) v *= em;
    // Text turned to a free angle has no edge parallel to its box, so it is left unmarked and
    // reported as success.
    if (m[0] != 0 && m[1] != 0 && m[2] != 0 && m[3] != 0) return 1;
    if (XLSetNullPen(pdev) != 0) return 0;
    const RECTL box = Ordered(str->rclBkGround);
    if (mode == 3) {
        RECTL band{};
        if (m[1] == 0 || m[2] == 0) {
            // The band straddles the bottom edge and is o / 10 thick, the odd bit making up for
            // the halves rounded down. A box 250 high with its bottom at 950 gives o = 130 and a
            // band from 943 to 956.
            const LONG h = std::labs(box.bottom - box.top), o = h * 10 / 20 + 5;
            band = RECTL{box.left, box.bottom - o / 20 - ((o / 10) & 1), box.right, box.bottom + o / 20};
        } else {
            const LONG h = std::labs(box.right - box.left), o = h * 10 / 20 + 5;
            band = RECTL{box.right - o / 20 - ((o / 10) & 1), box.top, box.right + o / 20, box.bottom};
        }
        if (XLSetFillMode(pdev, 1) != 0) return 0;
        return FillRect(pdev, band) == 0 ? 1 : 0;
    }
    if (mode == 1 || mode == 2) {
        static constexpr BYTE kLight[8] = {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF};
        static constexpr BYTE kDark[8] = {0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF};
        // Rows are padded to four bytes, and only the first byte of each holds the eight pixels.
        BYTE rows[8 * 4] = {};
        for (int y = 0; y < 8; ++y) rows[y * 4] = (mode == 1 ? kLight : kDark)[y];
        // A brush without a solid colour is marked by 0xFFFFFFFF; its shading is done in black.
        const ULONG color = foreground && foreground->iSolidColor != 0xFFFFFFFF ? foreground->iSolidColor : 0;
        // The shading's dots are laid at 300 dots per inch, whatever the device's own pattern
        // resolution (which no setting store may be asked to change for one fill).
        if (!XLSelectMonoPattern(pdev, kXLTargetBrush, 2, color, color, nullptr, 8, 8, 4, rows, false, 300)) return 0;
        return FillRect(pdev, box) == 0 ? 1 : 0;
    }
    return 1;
}

// An empty run succeeds before any other check. For a download the order is fixed: the font first,
// then its glyphs, then the text that refers to them.
int XLTextRun(XLPDEV* pdev, BRUSHOBJ* brush, ULONG count, GLYPHPOS* positions, FONTOBJ* font, STROBJ* str,
              const WCHAR* text, MIX mix, bool secondPass)
{
    if (count == 0) return 1;
    if (!pdev || !text || !positions) return 0;
    if (!XLSelectTextBrush(pdev, brush, mix, secondPass)) return 0;
    int kind = kXLFontOutline;
    WORD deviceFont = 0xFFFF;
    bool glyphIndexes = false;
    if (XLChooseFontKind(pdev, font, str, &kind, &deviceFont, &glyphIndexes) != 0) return 0;
    XLFontTables tables{};
    IFIMETRICS* metrics = FONTOBJ_pifi(font);
    XLTextRunInfo run{};
    std::vector<WORD> codes;
    std::vector<WCHAR> chars;
    try {
        codes.resize(count);
        // Copied because the mapping rewrites the characters in place, while the caller's text is
        // read-only and may be needed for a second pass.
        if (kind == kXLFontDevice) chars.assign(text, text + count);
    } catch (const std::bad_alloc&) {
        return 0;
    }
    // A device font takes the characters, mapped to its codes; a character it lacks downloads
    // the run after all.
    if (kind == kXLFontDevice) XLMapDeviceFontChars(pdev, font, count, &kind, chars.data(), deviceFont);
    if (kind != kXLFontDevice) deviceFont = 0xFFFF;
    if (XLPrepareFontInfo(pdev, font, str, &kind, deviceFont, &run, &tables, metrics) != 0) return 0;
    if (kind == kXLFontDevice) {
        for (ULONG i = 0; i < count; ++i) codes[i] = chars[i];
        return XLWriteText(pdev, font, str, count, positions, codes.data(), &run) == 0 ? 1 : 0;
    }
    // The codes start as the low 16 bits of the glyph handles. XLDownloadGlyphs gets the array to
    // work on before XLWriteText sends it.
    for (ULONG i = 0; i < count; ++i) codes[i] = static_cast<WORD>(positions[i].hg);
    if (XLEnsureFontDownloaded(pdev, font, str, count, kind, &run, kind == kXLFontOutline ? &tables : nullptr) != 0)
        return 0;
    if (XLDownloadGlyphs(pdev, font, str, count, positions, kind, &run, &tables, codes.data()) != 0) return 0;
    return XLWriteText(pdev, font, str, count, positions, codes.data(), &run) == 0 ? 1 : 0;
}

BOOL XLDrvTextOut(SURFOBJ* surface, STROBJ* str, FONTOBJ* font, CLIPOBJ* clip, RECTL* extra, RECTL* opaque,
                  BRUSHOBJ* foreground, BRUSHOBJ* opaqueBrush, POINTL* brushOrigin, MIX mix)
{
    XLPDEV* pdev = XLContextFromSurface(surface);
    if (!pdev || !str || !font || !foreground) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (pdev->stateFlags & kXLStatePageFailed) return FALSE;
    if (pdev->stateFlags & kStateNoOutput) return TRUE;
    if (XLEnsurePageStarted(pdev) != 0) return FALSE;
    if (XLFlushImages(pdev, 1) != 0) return FALSE;
    if (!XLSelectClip(pdev, clip, 0, nullptr, nullptr)) return FALSE;
    const XLRopPair rops = XLRopPairFromMix(mix);
    // The background goes down before the glyphs, which would otherwise be covered by it.
    if (opaque) {
        if (!XLSelectBrush(pdev, kXLTargetBrush, brushOrigin, opaqueBrush, &rops) || XLSetNullPen(pdev) != 0 ||
            XLSetFillMode(pdev, 1) != 0 || FillRect(pdev, *opaque) != 0)
            return FALSE;
    }
    DWORD emphasis = 0;
    // A copy, so that a change to black does not reach the engine's brush. The extra rectangles
    // and the emphasis use it too and match the text's colour.
    BRUSHOBJ textBrush = *foreground;
    if (XLIsRedText(foreground->iSolidColor, str)) {
        emphasis = pdev->docSettings.emphasisMode;
        // Printed in black, so that the band or shading marks it on a monochrome page.
        if (emphasis != 0 && XLGetEffectiveParam(pdev, 270, kXLTypeByte, 1) == 1) textBrush.iSolidColor = 0;
    }
    // Sends the whole string, and can be called again for a second pass because the enumeration is
    // restarted each time. Eleven glyphs in batches of three arrive as 3, 3, 3 and 2, with done at
    // 0, 3, 6 and 9 to line the characters up with them.
    auto runs = [&](bool secondPass) {
        if (str->pgp) return XLTextRun(pdev, &textBrush, str->cGlyphs, str->pgp, font, str, str->pwszOrg, mix, secondPass) != 0;
        STROBJ_vEnumStart(str);
        ULONG done = 0;
        for (;;) {
            ULONG count = 0;
            GLYPHPOS* positions = nullptr;
            const BOOL more = STROBJ_bEnum(str, &count, &positions);
            // Batches adding up to more than the string's glyph count would move the text pointer
            // past its end.
            if (count && done + count > str->cGlyphs) return false;
            if (count && !XLTextRun(pdev, &textBrush, count, positions, font, str, str->pwszOrg ? str->pwszOrg + done : nullptr,
                                    mix, secondPass))
                return false;
            done += count;
            // Tested after drawing, because the call that reports no more glyphs can still deliver
            // the last batch.
            if (!more) return true;
        }
    };
    if (!runs(false)) return FALSE;
    if (XLIsStampActive(pdev) && XLGetStampMode(pdev) && !runs(true)) return FALSE;
    if (extra) {
        if (!XLSelectBrush(pdev, kXLTargetBrush, brushOrigin, &textBrush, &rops) || XLSetNullPen(pdev) != 0 ||
            XLSetFillMode(pdev, 1) != 0)
            return FALSE;
        // The list has no count; a rectangle of four zeros ends it.
        for (const RECTL* r = extra; r->left || r->top || r->right || r->bottom; ++r)
            if (FillRect(pdev, *r) != 0) return FALSE;
    }
    if (emphasis) return XLDrawRedTextEmphasis(pdev, &textBrush, str, font, emphasis) ? TRUE : FALSE;
    return TRUE;
}

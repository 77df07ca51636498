#include "render/engine/draw/XLBrush.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/params/param_table.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

// A length of the engine's floats as a 16-bit count of pixels (negative, NaN and huge values
// held to the range).
WORD ClampLength(float value)
{
    if (!(value > 0.0f)) return 0;
    return value >= 65535.0f ? WORD{65535} : static_cast<WORD>(value);
}

LONG ClampLong(float value)
{
    if (std::isnan(value)) return 0;
    return static_cast<LONG>(std::clamp(value, -65535.0f, 65535.0f));
}

// Binary raster operation (mix & 15) to the pattern ROP3 of the same logic.
constexpr BYTE kRop2ToRop3[16] = {0xFF, 0x00, 0x05, 0x0A, 0x0F, 0x50, 0x55, 0x5A,
                                  0x5F, 0xA0, 0xA5, 0xAA, 0xAF, 0xF0, 0xF5, 0xFA};

// The ROP3 codes a pen keeps; a pen draws with copy-pen otherwise.
BYTE PenRop(BYTE rop)
{
    return rop == 0xA0 || rop == 0xAA || rop == 0xF0 || rop == 0xFA ? rop : 0xF0;
}

int SetRopFor(XLPDEV* pdev, int target, BYTE rop)
{
    return XLSetROP(pdev, target == kXLTargetPen ? PenRop(rop) : rop);
}

} // namespace

BYTE XLRop2ToRop3(ULONG rop2)
{
    return kRop2ToRop3[rop2 & 15];
}

ULONG XLRop3ToRop2(BYTE rop3)
{
    for (ULONG i = 0; i < 16; ++i)
        if (kRop2ToRop3[i] == rop3) return i == 0 ? 16 : i;
    return 13;
}

XLRopPair XLRopPairFromMix(MIX mix)
{
    return XLRopPair{XLRop2ToRop3(mix & 0xFF), XLRop2ToRop3((mix >> 8) & 0xFF)};
}

int XLSelectSolidColor(XLPDEV* pdev, ULONG color, int target, bool)
{
    if (!pdev) return 0;
    // The colour's bytes lie blue, green, red from the low end.
    const BYTE red = static_cast<BYTE>(color >> 16), green = static_cast<BYTE>(color >> 8),
               blue = static_cast<BYTE>(color);
    if (target == kXLTargetPen || target == kXLTargetBoth) {
        if (XLSetColorSpace(pdev, kXLColorRGB) != 0 || XLSetPenRGB(pdev, red, green, blue) != 0) return 0;
    }
    if (target == kXLTargetBrush || target == kXLTargetBoth) {
        if (XLSetColorSpace(pdev, kXLColorRGB) != 0 || XLSetBrushRGB(pdev, red, green, blue) != 0) return 0;
    }
    return 1;
}

int XLSelectBrush(XLPDEV* pdev, int target, const POINTL*, BRUSHOBJ* brush, const XLRopPair* rops)
{
    if (!pdev) return 0;
    // The second pass of a stamped page selects the same target.
    if (target < 0) target = -target;
    else if (target >= 254) target = 256 - target;
    if (!brush) {
        if (rops && SetRopFor(pdev, target, rops->foreground) != 0) return 0;
        if (XLSetPaintTxMode(pdev, 0) != 0 || XLSetSourceTxMode(pdev, 0) != 0) return 0;
        return 1;
    }
    // A brush that needs a realization is a hatch or a pattern bitmap.
    if (brush->iSolidColor == 0xFFFFFFFF) return 0;
    if (rops && SetRopFor(pdev, target, rops->foreground) != 0) return 0;
    if (XLSetPaintTxMode(pdev, 0) != 0 || XLSetSourceTxMode(pdev, 0) != 0) return 0;
    return XLSelectSolidColor(pdev, brush->iSolidColor, target, false);
}

int XLSetDashFromStyle(XLPDEV* pdev, ULONG count, const FLOAT_LONG* style, FLOAT_LONG state, FLONG flags,
                       LONG multiplier)
{
    if (!pdev) return -1;
    if (count == 0 || !style) return XLSetSolidLine(pdev);
    if (count > 0xFFFF) return -1;
    const bool geometric = flags & LA_GEOMETRIC;
    auto entry = [&](ULONG i) {
        return geometric ? ClampLong(style[i].e) : std::clamp<LONG>(style[i].l, -65535, 65535);
    };
    std::vector<WORD> dashes(count);
    auto scaled = [multiplier](LONG value) { return static_cast<WORD>(std::clamp<LONG>(value * multiplier, 0, 65535)); };
    for (ULONG i = 0; i < count; ++i) dashes[i] = scaled(entry(i));
    LONG offset = geometric ? ClampLong(state.e) : std::clamp<LONG>(state.l, -65535, 65535);
    if (flags & LA_STARTGAP) {
        // The pattern of the page stream starts with a dash: the gap moves to the front.
        const WORD last = dashes.back();
        dashes.pop_back();
        dashes.insert(dashes.begin(), last);
        offset += entry(count - 1);
    }
    return XLSetLineDash(pdev, static_cast<WORD>(count), dashes.data(), scaled(offset));
}

int XLSetLineAttributes(XLPDEV* pdev, const LINEATTRS* line)
{
    if (!pdev || !line) return 0;
    if (line->fl & LA_GEOMETRIC) {
        const BYTE join = line->iJoin == JOIN_BEVEL ? 2 : line->iJoin == JOIN_MITER ? 0 : 1;
        const BYTE cap = line->iEndCap == ENDCAP_ROUND ? 1 : line->iEndCap == ENDCAP_SQUARE ? 2 : 0;
        if (XLSetLineJoin(pdev, join) != 0 || XLSetLineCap(pdev, cap) != 0) return 0;
        const float miter = !(line->eMiterLimit >= 1.0f) ? 1.0f : std::min(line->eMiterLimit, 65535.0f);
        const bool whole = miter == std::floor(miter) && miter <= 65535.0f;
        if ((whole ? XLSetMiterLimit(pdev, static_cast<WORD>(miter)) : XLSetMiterLimitReal(pdev, miter)) != 0)
            return 0;
        if (XLSetPenWidth(pdev, ClampLength(line->elWidth.e)) != 0) return 0;
        return XLSetDashFromStyle(pdev, line->cstyle, line->pstyle, line->elStyleState, line->fl, 1) == 0 ? 1 : 0;
    }
    if (XLSetPenWidth(pdev, static_cast<WORD>(std::clamp<LONG>(line->elWidth.l, 0, 65535))) != 0) return 0;
    if (line->fl & LA_ALTERNATE) {
        static const FLOAT_LONG kAlternate[2] = {{.l = 1}, {.l = 1}};
        return XLSetDashFromStyle(pdev, 2, kAlternate, line->elStyleState, line->fl & ~LA_STARTGAP, 1) == 0 ? 1 : 0;
    }
    // A cosmetic style unit is parameter 467 sixhundredths of an inch (24 when unset).
    const UINT_PTR unit = XLGetEffectiveParam(pdev, 467, kXLTypeUShort, 2);
    const LONG u = unit >= 1 && unit <= 24 ? static_cast<LONG>(unit) : 24;
    const LONG resolution = static_cast<LONG>(XLGetParam(pdev, 20, kXLTypeShort));
    const LONG multiplier = u * (resolution > 0 ? resolution : 600) / 600;
    return XLSetDashFromStyle(pdev, line->cstyle, line->pstyle, line->elStyleState, line->fl, multiplier) == 0 ? 1 : 0;
}

/*
 * Turns stroke, fill and stroke-and-fill requests into page-stream operators, and writes a page's
 * coordinate system from a matrix. XLDrvPath selects the clip, classifies the path once, then
 * selects pen, brush and fill mode and hands the shape to the ellipse, rectangle or general
 * writer, repeating this for two-pass fills and stamps. The clip step and the rectangle writer
 * both rely on XLClipCutsRectangle and must get the same answer, because the first drops the clip
 * and the second cuts the rectangle instead. The drawing helpers answer 1 or 0, while
 * XLSetPageTransform answers 0 or -1.
 */
#include "render/engine/draw/XLPath.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/draw/XLBrush.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/job/stream/job_layer.h"

#include <algorithm>
#include <cmath>

namespace {

// The context's output is switched off: drawing calls succeed without writing.
constexpr DWORD kStateNoOutput = 0x200000;

// Left and top round down, and right and bottom go to the pixel edge strictly beyond the bound, so
// the box covers each pixel touched. A span of 24 to 40 (1.5 to 2.5) gives 1 to 3, and a right
// edge of exactly 48 (3.0) gives 4.
RECTL PixelBounds(PATHOBJ* path)
{
    RECTFX b{};
    PATHOBJ_vGetBounds(path, &b);
    return RECTL{b.xLeft >> 4, b.yTop >> 4, (b.xRight + 16) >> 4, (b.yBottom + 16) >> 4};
}

// The first record of a path, and whether it is the only one.
bool FirstRecord(PATHOBJ* path, PATHDATA* record, bool* only)
{
    if (!path) return false;
    PATHOBJ_vEnumStart(path);
    // PATHOBJ_bEnum answers whether more records follow, so a false result means this record is
    // the last.
    const BOOL more = PATHOBJ_bEnum(path, record);
    *only = !more;
    return record->count > 0;
}

// No transform object counts as identity.
bool IsIdentity(XFORMOBJ* xform)
{
    if (!xform) return true;
    XFORML m{};
    return XFORMOBJ_iGetXform(xform, &m) == GX_IDENTITY;
}

} // namespace

bool XLIsSimpleRectangle(const PATHDATA& r)
{
    if (r.count != 4 || !r.pptfx || (r.flags & PD_BEZIERS) || !(r.flags & PD_CLOSEFIGURE)) return false;
    const POINTFIX* p = r.pptfx;
    // Points 1 and 3 are therefore opposite corners, which the rectangle writer relies on. A
    // figure that starts with a vertical side fails: (0,0), (0,80), (160,80), (160,0) has
    // different y in its first two points.
    return p[0].y == p[1].y && p[1].x == p[2].x && p[2].y == p[3].y && p[3].x == p[0].x;
}

bool XLClipCutsRectangle(PATHOBJ* path, CLIPOBJ* clip, const RECTL& bounds)
{
    if (!clip || clip->iDComplexity != DC_RECT) return false;
    const RECTL& c = clip->rclBounds;
    const bool holds = bounds.left >= c.left && bounds.top >= c.top && bounds.right <= c.right &&
                       bounds.bottom <= c.bottom;
    if (holds) return false;
    // Without a path the caller asks about the bounds alone.
    if (!path) return true;
    PATHDATA record{};
    bool only = false;
    return FirstRecord(path, &record, &only) && only && XLIsSimpleRectangle(record);
}

int XLClassifyPath(PATHOBJ* path, const LINEATTRS* line, XFORMOBJ* xform, int kind)
{
    if (!path) return kXLShapeGeneral;
    const bool stroked = kind != kXLPaintFill;
    if (path->fl & PO_ELLIPSE) {
        if (!stroked) return kXLShapeEllipse;
        // A stroked ellipse qualifies only with a cosmetic, solid line. Any other one falls
        // through to the rectangle test, which its curves fail, and ends up general.
        if (line && !(line->fl & LA_GEOMETRIC) && line->cstyle == 0 && !(line->fl & LA_ALTERNATE))
            return kXLShapeEllipse;
    }
    PATHDATA record{};
    bool only = false;
    if (!FirstRecord(path, &record, &only) || !only || !XLIsSimpleRectangle(record)) return kXLShapeGeneral;
    if (stroked) {
        if (!line || line->cstyle != 0 || (line->fl & LA_ALTERNATE)) return kXLShapeGeneral;
        // Only XLDrawGeneralPath applies the world transform to the pen width, so a transformed
        // geometric outline may not take the rectangle shortcut.
        if ((line->fl & LA_GEOMETRIC) && !IsIdentity(xform)) return kXLShapeGeneral;
    }
    return kXLShapeRectangle;
}

int XLSelectPathClip(XLPDEV* pdev, PATHOBJ* path, CLIPOBJ* clip, int kind)
{
    const RECTL bounds = PixelBounds(path);
    if (pdev->stateFlags & kStateNoOutput) return 1;
    const bool stamp = XLIsStampActive(pdev) != 0;
    // The clip can be opened to the whole page because XLDrawRectanglePath writes just the
    // intersection. Changing this condition without the one there would let the fill spill outside
    // the clip. Strokes keep the real clip, since their outline cannot be cut this way.
    if (!stamp && kind == kXLPaintFill && XLClipCutsRectangle(path, clip, bounds))
        return XLSetClipToPage(pdev) == 0 ? 1 : 0;
    return XLSelectClip(pdev, clip, 0, stamp ? nullptr : &bounds, nullptr);
}

int XLSelectPathAttributes(XLPDEV* pdev, BRUSHOBJ* strokeBrush, LINEATTRS* line, BRUSHOBJ* fillBrush,
                           POINTL* brushOrigin, MIX mix, FLONG options, int kind, bool secondPass,
                           BYTE transparentPass)
{
    const bool stroked = kind != kXLPaintFill;
    const bool filled = kind != kXLPaintStroke;
    if (stroked && !XLSetLineAttributes(pdev, line)) return 0;
    XLRopPair rops = XLRopPairFromMix(mix);
    rops.transparentPass = transparentPass;
    // A negative target marks the second stamp pass for XLSelectBrush.
    if (stroked && !XLSelectBrush(pdev, secondPass ? -kXLTargetPen : kXLTargetPen, brushOrigin, strokeBrush, &rops))
        return 0;
    if (filled) {
        if (!XLSelectBrush(pdev, secondPass ? -kXLTargetBrush : kXLTargetBrush, brushOrigin, fillBrush, &rops))
            return 0;
        // A fill accepts exactly these two modes and fails on any other value; a pure stroke never
        // looks at options.
        if (options == FP_ALTERNATEMODE) return XLSetFillMode(pdev, 1) == 0 ? 1 : 0;
        if (options == FP_WINDINGMODE) return XLSetFillMode(pdev, 0) == 0 ? 1 : 0;
        return 0;
    }
    return 1;
}

int XLDrawEllipsePath(XLPDEV* pdev, PATHOBJ* path, int kind)
{
    RECTFX b{};
    PATHOBJ_vGetBounds(path, &b);
    // The unused source is set to null after XLSelectPathAttributes, since that leaves the other
    // source as an earlier call set it. Stroke-and-fill keeps both.
    if (kind == kXLPaintStroke && XLSetNullBrush(pdev) != 0) return 0;
    if (kind == kXLPaintFill && XLSetNullPen(pdev) != 0) return 0;
    return XLEllipse(pdev, POINTL{b.xLeft >> 4, b.yTop >> 4}, POINTL{b.xRight >> 4, b.yBottom >> 4}) == 0 ? 1 : 0;
}

int XLDrawRectanglePath(XLPDEV* pdev, PATHOBJ* path, CLIPOBJ* clip, int kind)
{
    PATHDATA record{};
    bool only = false;
    if (!FirstRecord(path, &record, &only) || !only || !XLIsSimpleRectangle(record)) return 0;
    const POINTFIX& a = record.pptfx[1];
    const POINTFIX& c = record.pptfx[3];
    // The corners may come in any order, so they are sorted here. They are also copied by value
    // before XLClipCutsRectangle restarts the enumeration that record's points belong to.
    RECTFX r{std::min(a.x, c.x), std::min(a.y, c.y), std::max(a.x, c.x), std::max(a.y, c.y)};
    if (r.xLeft == r.xRight && r.yTop == r.yBottom) {
        ++r.xRight;
        ++r.yBottom;
    }
    if (kind == kXLPaintFill && XLClipCutsRectangle(path, clip, PixelBounds(path))) {
        // The clip is in whole pixels and is multiplied by 16 to match 28.4 units. A rectangle
        // from 0 to 320 under a clip from 5 to 10 becomes 80 to 160 and is written as pixels 5 to
        // 10.
        const RECTL& k = clip->rclBounds;
        r.xLeft = std::max(r.xLeft, k.left * 16);
        r.yTop = std::max(r.yTop, k.top * 16);
        r.xRight = std::min(r.xRight, k.right * 16);
        r.yBottom = std::min(r.yBottom, k.bottom * 16);
        // Nothing of the rectangle lies inside the clip.
        if (r.xLeft >= r.xRight || r.yTop >= r.yBottom) return 1;
    }
    if (kind == kXLPaintStroke && XLSetNullBrush(pdev) != 0) return 0;
    if (kind == kXLPaintFill && XLSetNullPen(pdev) != 0) return 0;
    return XLRectangle(pdev, POINTL{r.xLeft >> 4, r.yTop >> 4}, POINTL{r.xRight >> 4, r.yBottom >> 4}) == 0 ? 1 : 0;
}

int XLDrawGeneralPath(XLPDEV* pdev, PATHOBJ* path, LINEATTRS* line, XFORMOBJ* xform, int kind)
{
    // The path is written before the page matrix changes, so its points are placed under the old
    // matrix and the new one is in force just for the paint.
    if (!XLWritePathObj(pdev, nullptr, path, nullptr, 0)) return 0;
    if (kind == kXLPaintFill) return XLPaintPath(pdev, kind);
    if (line && (line->fl & LA_GEOMETRIC) && !IsIdentity(xform)) {
        // The pen's width follows the world transform: the page matrix is combined with it for
        // the paint.
        XFORML w{};
        const ULONG complexity = XFORMOBJ_iGetXform(xform, &w);
        XLMatrix world{w.eM11, w.eM12, w.eM21, w.eM22, 0.0f, 0.0f};
        // For these two complexities the off-diagonal terms are taken as zero whatever the
        // structure holds.
        if (complexity == GX_SCALE || complexity == GX_OFFSET) world.m12 = world.m21 = 0.0f;
        const XLPageMatrixCache saved = pdev->pageMatrix;
        const XLMatrix page = saved.valid ? XLMatrix{saved.m[0], saved.m[1], saved.m[2], saved.m[3], saved.m[4], saved.m[5]}
                                          : kXLIdentityMatrix;
        XLMatrix combined{};
        XLMulMatrix(&combined, world, page);
        (void)XLStoreStateRecord(pdev, combined);
        // The result is kept so that the page matrix is put back even when the paint fails.
        const int painted = XLPaintPath(pdev, kind);
        (void)XLStoreStateRecord(pdev, page);
        return painted;
    }
    return XLPaintPath(pdev, kind);
}

BOOL XLDrvPath(SURFOBJ* surface, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ* xform, BRUSHOBJ* strokeBrush,
               LINEATTRS* line, BRUSHOBJ* fillBrush, POINTL* brushOrigin, MIX mix, FLONG options, int kind)
{
    XLPDEV* pdev = XLContextFromSurface(surface);
    if (!pdev || !path) return FALSE;
    // A failed page refuses the call before the switched-off output is considered, which would
    // report success.
    if (pdev->stateFlags & kXLStatePageFailed) return FALSE;
    if (pdev->stateFlags & kStateNoOutput) return TRUE;
    if (XLEnsurePageStarted(pdev) != 0) return FALSE;
    if (XLFlushImages(pdev, 1) != 0) return FALSE;
    if (!XLSelectPathClip(pdev, path, clip, kind)) return FALSE;
    const int shape = XLClassifyPath(path, line, xform, kind);
    LINEATTRS rounded{};
    LINEATTRS* attributes = line;
    if (shape == kXLShapeRectangle && kind != kXLPaintFill && line) {
        PATHDATA record{};
        bool only = false;
        if (FirstRecord(path, &record, &only) && record.pptfx[1].x == record.pptfx[3].x &&
            record.pptfx[1].y == record.pptfx[3].y) {
            // A rectangle shrunk to a point still prints a dot.
            rounded = *line;
            rounded.iJoin = JOIN_ROUND;
            attributes = &rounded;
        }
    }
    // A two-colour pattern over a transparent background fills in two passes (XLRopPair); the
    // outline, if any, goes with the second.
    const bool twoPasses = kind != kXLPaintStroke && XLNeedsTransparentPasses(fillBrush, XLRopPairFromMix(mix));
    // Pen and brush are selected again for each paint, because the shape writers may null one of
    // them and the passes need different raster operations.
    auto drawOnce = [&](bool secondPass, int paint, BYTE transparentPass) {
        if (!XLSelectPathAttributes(pdev, strokeBrush, attributes, fillBrush, brushOrigin, mix, options, paint,
                                    secondPass, transparentPass))
            return false;
        switch (shape) {
        case kXLShapeEllipse: return XLDrawEllipsePath(pdev, path, paint) != 0;
        case kXLShapeRectangle: return XLDrawRectanglePath(pdev, path, clip, paint) != 0;
        default: return XLDrawGeneralPath(pdev, path, attributes, xform, paint) != 0;
        }
    };
    auto draw = [&](bool secondPass) {
        if (!twoPasses) return drawOnce(secondPass, kind, 0);
        // For stroke-and-fill the first pass fills only, so the outline is drawn once, over the
        // finished fill.
        return drawOnce(secondPass, kXLPaintFill, 1) && drawOnce(secondPass, kind, 2);
    };
    if (!draw(false)) return FALSE;
    // Stamp mode repeats the whole drawing, two-pass fills included, with the second-pass targets.
    if (XLIsStampActive(pdev) && XLGetStampMode(pdev)) return draw(true) ? TRUE : FALSE;
    return TRUE;
}

// Moler-Morrison iteration: it finds the length without a square root and without squaring the
// inputs, so large values do not overflow midway. For 3 and 4, p goes from 4 to about 4.986 and
// then 5.000. The zero test also prevents dividing 0 by 0.
float XLHypot(float a, float b)
{
    float p = std::fabs(a), q = std::fabs(b);
    if (p < q) std::swap(p, q);
    if (q == 0.0f) return p;
    for (int i = 0; i < 3; ++i) {
        const float r = (q / p) * (q / p);
        const float s = r / (4.0f + r);
        p = p + 2.0f * p * s;
        q = q * s;
    }
    return p;
}

int XLSetPageTransform(XLPDEV* pdev, const XLMatrix& m)
{
    if (!pdev) return -1;
    float sx = 1.0f, sy = 1.0f;
    LONG angle = 0;
    if (m.m12 != 0.0f || m.m21 != 0.0f) {
        // With both diagonal and off-diagonal terms, the scales are the lengths of the matrix rows
        // and the angle stays 0.
        if (m.m11 != 0.0f || m.m22 != 0.0f) {
            sx = XLHypot(m.m11, m.m12);
            sy = XLHypot(m.m21, m.m22);
            if (XLComment(pdev, "CTM!!!") != 0) return -1;
        } else {
            // A pure quarter turn carries its scales in the off-diagonal terms: m12 = -2 and m21 =
            // 2 give 90 degrees and a scale of 2 on both axes.
            if (m.m12 < 0.0f && m.m21 > 0.0f) angle = 90;
            else if (m.m12 > 0.0f && m.m21 < 0.0f) angle = 270;
            else {
                if (XLComment(pdev, "MIRROR!!!") != 0) return -1;
                angle = 90;
            }
            sx = std::fabs(m.m12);
            sy = std::fabs(m.m21);
        }
    } else {
        if (m.m11 > 0.0f && m.m22 > 0.0f) angle = 0;
        else if (m.m11 < 0.0f && m.m22 < 0.0f) angle = 180;
        else if (XLComment(pdev, "MIRROR!!!") != 0) return -1;
        sx = std::fabs(m.m11);
        sy = std::fabs(m.m22);
    }
    // SetPageDefaultCTM discards every earlier page rotation, so the page's orientation is
    // turned after it.
    if (XLPutByte(pdev, kXLOpSetPageDefaultCTM) != 0) return -1;
    XLGraphicsState& g = pdev->graphicsState;
    // The cached clip no longer describes the page after the reset, so it is marked unknown and
    // the next clip selection is written afresh. A whole-page clip stays valid.
    if (g.clipState != kXLClipPage) g.clipState = kXLClipUnknown;
    const LONG orientation = pdev->orientation == 2 ? 180 : pdev->orientation == 3 ? 90 : pdev->orientation == 4 ? 270 : 0;
    if (orientation != 0 && XLSetPageRotation(pdev, orientation) != 0) return -1;
    // The translation is written before the scale, so it is not scaled itself. The casts drop the
    // fraction, so 10.7 moves by 10.
    if (XLMovePageOrigin(pdev, static_cast<LONG>(m.dx), static_cast<LONG>(m.dy)) != 0) return -1;
    if (XLSetPageScale(pdev, sx, sy) != 0 || XLSetPageRotation(pdev, angle) != 0) return -1;
    g.pageTransform = 1;
    return 0;
}

/*
 * Strokes cell borders and sheet marks in device pixels, works out cell placements, and decides
 * whether a paper type may go with a paper source. Both drawings share one path: a CSheetFrame
 * opens, the pen is set, each line is written as a path of its own, and Finish puts the page state
 * back and gives the result. Failures on the way are collected rather than returned at once, so
 * that Finish is still reached. The variants that take no layout fetch the context's current one
 * and pass it on.
 */
#include "render/engine/draw/XLSheetMarks.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/bridges/oem_bridges.h"

#include <cmath>
#include <utility>

namespace {

constexpr BYTE kOpPaintPath = 0x86;
constexpr LONG kDefaultResolution = 600;
// A quarter point.
constexpr double kLineWidthPoints = 0.25;

// A resolution of zero or less counts as 600 dpi, so that pen widths and dashes still have a size.
LONG Resolution(LONG value)
{
    return value > 0 ? value : kDefaultResolution;
}

double LineWidth(LONG resolution)
{
    return Resolution(resolution) * kLineWidthPoints / 72.0;
}

// Half the pen width, rounded up by the truncating cast: 600 dpi gives a width of 2.08 and an
// inset of 2, 1200 dpi gives 4.17 and 3. With 2 in place of 1.999, a width of exactly 2 would be
// inset by 2 instead of 1.
LONG Inset(double width)
{
    return static_cast<LONG>((width + 1.999) * 0.5);
}

// The common pen: its width from both axes' line widths, round joins and caps, no fill, black.
int SetPen(XLPDEV* pdev, double wx, double wy)
{
    int failed = 0;
    // One pen serves both axes, so the whole parts of the two widths are averaged, a half rounding
    // up: 2 and 4 give 3, 2 and 3 also give 3.
    failed |= XLSetPenWidth(pdev, static_cast<WORD>((static_cast<LONG>(wy) + static_cast<LONG>(wx) + 1) / 2));
    failed |= XLSetLineJoin(pdev, 1);
    failed |= XLSetLineCap(pdev, 1);
    return failed;
}

int FinishPen(XLPDEV* pdev)
{
    int failed = 0;
    failed |= XLSetColorSpace(pdev, kXLColorRGB);
    // PaintPath fills as well as strokes, so the brush has to be null for the lines alone to show.
    failed |= XLSetNullBrush(pdev);
    failed |= XLSetROP(pdev, 0xF0);
    failed |= XLSetColorSpace(pdev, kXLColorRGB);
    failed |= XLSetPenRGB(pdev, 0, 0, 0);
    return failed;
}

// What every drawing routine does around its lines: the page transform's cached state kept and
// cleared, the clip at the page and the identity transform; afterwards the identity is written,
// the state restored and the graphics-state cache reset.
class CSheetFrame
{
public:
    explicit CSheetFrame(XLPDEV* pdev) : m_pdev(pdev), m_kept(pdev->pageMatrix.valid)
    {
        pdev->pageMatrix.valid = 0;
        m_failed |= XLSetClipToPage(pdev);
        m_failed |= XLUpdatePageTransform(pdev, kXLIdentityMatrix) != 0 ? -1 : 0;
    }
    // No destructor does this, so each path that constructs a frame must end here. The kept state
    // goes back before the cache is reset; in the other order the restore would undo part of the
    // reset.
    int Finish()
    {
        m_failed |= XLUpdatePageTransform(m_pdev, kXLIdentityMatrix) != 0 ? -1 : 0;
        m_pdev->pageMatrix.valid = m_kept;
        (void)XLResetStateCache(m_pdev);
        return m_failed ? -1 : 0;
    }
    // Results are ORed together, so one failure sticks whatever succeeds after it.
    void Fail(int result) { m_failed |= result ? 1 : 0; }

private:
    XLPDEV* m_pdev;
    DWORD m_kept;
    int m_failed = 0;
};

} // namespace

int XLDrawLine(XLPDEV* pdev, LONG x1, LONG y1, LONG x2, LONG y2)
{
    if (!pdev) return -1;
    // The first write that fails skips the rest. As each line is a separate path, a dash pattern
    // starts afresh with it, and lines that meet at a corner are closed by their round caps, not
    // by a join.
    if (XLPutByte(pdev, kXLOpNewPath) != 0 || XLSetCursor(pdev, POINTL{x1, y1}) != 0 ||
        XLLineTo(pdev, POINTL{x2, y2}) != 0 || XLPutByte(pdev, kOpPaintPath) != 0)
        return -1;
    return 0;
}

int XLDrawCellBorders(XLPDEV* pdev, DWORD count)
{
    if (!pdev) return -1;
    XLLayoutState layout{};
    if (XLGetLayoutState(pdev, &layout) != 0) return -1;
    return XLDrawCellBordersOf(pdev, &layout, count);
}

int XLDrawCellBordersOf(XLPDEV* pdev, const XLLayoutState* sheet, DWORD count)
{
    if (!pdev || !sheet) return -1;
    const XLLayoutState& layout = *sheet;
    CSheetFrame frame(pdev);
    const double wx = LineWidth(layout.resolutionX), wy = LineWidth(layout.resolutionY);
    const LONG ix = Inset(wx), iy = Inset(wy);
    frame.Fail(SetPen(pdev, wx, wy));
    frame.Fail(XLSetSolidLine(pdev));
    frame.Fail(FinishPen(pdev));
    for (DWORD i = 0; i < count; ++i) {
        XLCellPlacement cell{};
        if (XLComputeCellMatrixEx(&cell, 0, &layout, i, count) != 0) {
            frame.Fail(-1);
            // Returning here would skip Finish; the other cells still get their borders, and the
            // result is -1 all the same.
            continue;
        }
        // With an inset of 2, a cell from 0 to 1000 gets its lines at 2 and 998.
        const LONG l = cell.left + ix, t = cell.top + iy, r = cell.right - ix, b = cell.bottom - iy;
        frame.Fail(XLDrawLine(pdev, l, t, l, b));
        frame.Fail(XLDrawLine(pdev, l, b, r, b));
        frame.Fail(XLDrawLine(pdev, r, b, r, t));
        frame.Fail(XLDrawLine(pdev, r, t, l, t));
    }
    return frame.Finish();
}

int XLDrawSheetMarks(XLPDEV* pdev)
{
    if (!pdev) return -1;
    XLLayoutState layout{};
    if (XLGetLayoutState(pdev, &layout) != 0) return -1;
    return XLDrawSheetMarksOf(pdev, &layout);
}

int XLDrawSheetMarksOf(XLPDEV* pdev, const XLLayoutState* sheet)
{
    if (!pdev || !sheet) return -1;
    const XLLayoutState& layout = *sheet;
    CSheetFrame frame(pdev);
    LONG W = XLGetLayoutOffsetI(&layout, layout.sheetWidth, 1);
    LONG H = XLGetLayoutOffsetI(&layout, layout.sheetHeight, 0);
    // The layout keeps the sheet in portrait; a turned sheet exchanges its axes.
    if (layout.landscape) std::swap(W, H);
    // The arm length is 100 tenths of a millimetre, turned into pixels for each axis separately:
    // 236 at 600 dpi.
    const LONG g = XLGetLayoutOffsetI(&layout, 100, 1), h = XLGetLayoutOffsetI(&layout, 100, 0);
    const double t = LineWidth(layout.resolutionX), u = LineWidth(layout.resolutionY);
    const LONG r = Resolution(static_cast<LONG>(XLGetParam(pdev, 20, kXLTypeShort)));
    frame.Fail(SetPen(pdev, t, u));
    // 40 on and 10 off at 600 dpi, 80 and 20 at 1200, so the dashes keep their printed length.
    const WORD dashes[2] = {static_cast<WORD>((r * 40 / 600) & 0xFF), static_cast<WORD>((r * 10 / 600) & 0xFF)};
    frame.Fail(XLSetLineDash(pdev, 2, dashes, 0));
    frame.Fail(FinishPen(pdev));
    const LONG v = Inset(t), w = Inset(u), d = H - w;
    const LONG right = W - v;
    // Both arms of a corner start at the corner itself, so that the dash pattern begins there with
    // ink.
    const LONG lines[][4] = {
        {v, d, v + g, d},         {v, d, v, d - h},         {v, w, v + g, w},         {v, w, v, w + h},
        {right, d, right - g, d}, {right, d, right, d - h}, {right, w, right - g, w}, {right, w, right, w + h},
        {W / 2 - g / 2, d, W / 2 + g / 2, d},             {W / 2 - g / 2, w, W / 2 + g / 2, w},
        {v, H / 2 + h / 2, v, H / 2 - h / 2},             {right, H / 2 + h / 2, right, H / 2 - h / 2},
    };
    for (const auto& line : lines) frame.Fail(XLDrawLine(pdev, line[0], line[1], line[2], line[3]));
    return frame.Finish();
}

// A point is moved by (dx, dy), flipped about h2, put through the cell matrix, then flipped about
// h1. With a cell that doubles and adds (10, 20), h2 = 100, a move of (5, 7) and h1 = 50, (0, 0)
// goes to (5, 7), (5, 93), (20, 206) and (20, -156). The product is built in locals, so `out` may
// be the same matrix as `cell`.
int XLBuildCellMatrix(const XLMatrix* cell, XLMatrix* out, float h2, float dx, float dy, float h1)
{
    if (!cell || !out) return -1;
    XLMatrix r{};
    const XLMatrix f1{1.0f, 0.0f, 0.0f, -1.0f, 0.0f, h1};
    const XLMatrix f2{1.0f, 0.0f, 0.0f, -1.0f, 0.0f, h2};
    const XLMatrix move{1.0f, 0.0f, 0.0f, 1.0f, dx, dy};
    (void)XLCombineMatrix(&r, *cell, f1);
    XLMatrix s{};
    (void)XLCombineMatrix(&s, f2, r);
    (void)XLCombineMatrix(&r, move, s);
    *out = r;
    return 0;
}

int XLSetupScaledLayout(XLPDEV* pdev, const XLScaledLayout* layout, XLScaledPlacement* out)
{
    if (!pdev || !layout || !out) return -1;
    XLScaledPlacement p{};
    p.columns = layout->columns;
    p.rows = layout->rows;
    XLLayoutState state{};
    if (XLGetLayoutState(pdev, &state) != 0) return -1;
    // The whole grid as one cell of a sheet made to hold it with its margins.
    state.cellWidth = layout->cellWidth * layout->columns;
    state.cellHeight = layout->cellHeight * layout->rows;
    // Two columns of 1000 with margins of 100 make a sheet 2200 wide.
    state.sheetWidth = state.cellWidth + 2 * layout->marginX;
    state.sheetHeight = state.cellHeight + 2 * layout->marginY;
    state.cellLeft = layout->marginX;
    state.cellTop = layout->marginY;
    state.cells = 1;
    if (XLComputeCellMatrix(0, &p.matrix, &state, 0, 0) != 0) return -1;
    // The offsets are the size of a single cell in pixels, not of the grid that stands in as the
    // cell above.
    p.offsetX = XLGetLayoutOffsetF(&state, layout->cellWidth, 1);
    p.offsetY = XLGetLayoutOffsetF(&state, layout->cellHeight, 0);
    const XLMatrix& m = p.matrix;
    const bool a = m.m11 != 0, b = m.m12 != 0, c = m.m21 != 0, dd = m.m22 != 0;
    // Each row of the matrix must have exactly one nonzero term; a skew or a degenerate row is
    // refused.
    if (a == b || c == dd) return -1;
    p.mapping = 1;
    p.columnStep = p.rowStep = 1;
    // Opposite signs off the diagonal mean a quarter turn, for which the rows are walked from last
    // to first.
    if ((m.m12 < 0 && m.m21 > 0) || (m.m21 < 0 && m.m12 > 0)) {
        p.rowStep = -1;
        p.mapping = 0;
    }
    p.firstColumn = 0;
    p.lastColumn = static_cast<LONG>(p.columns) - 1;
    if (p.rowStep <= 0) {
        p.firstRow = static_cast<LONG>(p.rows) - 1;
        p.lastRow = 0;
    } else {
        p.firstRow = 0;
        p.lastRow = static_cast<LONG>(p.rows) - 1;
    }
    *out = p;
    return p.firstRow >= 0 && p.lastColumn >= 0 && (p.rowStep == 1 || p.rowStep == -1) ? 0 : -1;
}

int XLTrayHasFlag(XLPDEV* pdev, WORD value, WORD key)
{
    if (!pdev || !pdev->deviceData) return 1;
    if (pdev->deviceData->keys.revision < 0x200) return 1;
    // The key picks the kind of entry to look up; a key of neither table allows the value.
    const WORD type = key == kXLTablePaperSources ? kXLDddNodeValueA : key == kXLTableMediaTypes ? kXLDddNodeValueB : 0;
    if (!type) return 1;
    XLDddNode* node = nullptr;
    if (XLDddLookup(false, &pdev->deviceData->keys, &pdev->deviceData->values, type, value, &node) != kXLDddOk ||
        !node) {
        XLDddFreeNode(&node, -1);
        return 1;
    }
    // The flag is copied out before the node that holds it is freed.
    const BYTE flag = static_cast<const XLDddValueNode*>(node)->flag;
    XLDddFreeNode(&node, -1);
    return flag ? 1 : 0;
}

// The checks run from the source to the media, and the first refusal decides. Source kind 0 skips
// the table of sources, and a null `paper` skips the tests for a missing paper type.
int XLCheckBypassPaperType(XLPDEV* pdev, const XLLayoutPaper* paper, WORD sourceKind)
{
    if (!pdev) return 0;
    if (sourceKind == kXLSourceKind7 && paper && paper->paperType == 0) return 0;
    if (sourceKind != 0 && !XLTrayHasFlag(pdev, sourceKind, kXLTablePaperSources)) return 0;
    if (sourceKind == kXLSourceBypass) {
        if (paper && paper->paperType == 0) return 0;
        char option[64] = {};
        // The plug-in is asked only when the option can be read; otherwise the decision falls to
        // the media type below.
        if (OemGetCurrentOption(pdev->pluginPdev, "BypassPaperType", sizeof option, option) &&
            !OemIsBypassPaperTypeAllowed(pdev->pluginPdev, option))
            return 0;
    }
    const UINT_PTR media = XLGetEffectiveParam(pdev, 266, kXLTypeUShort, 2);
    if (media == 0 || media == kXLParamUnavailable) return 1;
    return XLTrayHasFlag(pdev, static_cast<WORD>(media), kXLTableMediaTypes);
}

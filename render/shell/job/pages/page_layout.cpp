#include "render/shell/job/pages/page_layout.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/paper/XLPaperGeometry.h"
#include "render/engine/params/param_engine.h"

#include "framework/model/paper/margin_shift.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

constexpr LONG kDefaultResolution = 600;

LONG Resolution(LONG value)
{
    return value > 0 ? value : kDefaultResolution;
}

} // namespace

int XLGetLayoutState(XLPDEV* pdev, XLLayoutState* layout)
{
    if (!pdev || !layout) return -1;
    XLLayoutState l{};
    l.resolutionX = static_cast<LONG>(XLGetParam(pdev, 20, kXLTypeShort));
    l.resolutionY = static_cast<LONG>(XLGetParam(pdev, 21, kXLTypeShort));
    if (l.resolutionY <= 0) l.resolutionY = l.resolutionX;
    if (l.resolutionX <= 0) return -1;
    const XLPaperGeometry& sheet = pdev->inputPaper;
    l.landscape = sheet.rotated ? 1 : 0;
    l.sheetWidth = XLUnitsToTenths(sheet.width);
    l.sheetHeight = XLUnitsToTenths(sheet.height);
    l.paper = XLLayoutPaper{static_cast<WORD>(XLGetParamUInt16(pdev, 266)), l.sheetWidth, l.sheetHeight};
    l.sourceKind = 0;
    const XLLayoutSettings& s = pdev->layoutSettings;
    const bool grid = s.pagesPerSheet > 1 && s.nupColumns && s.nupRows &&
                      static_cast<DWORD>(s.nupColumns) * s.nupRows == s.pagesPerSheet;
    l.cells = grid ? s.pagesPerSheet : 1;
    l.columns = grid ? s.nupColumns : 1;
    l.rows = grid ? s.nupRows : 1;
    l.nupOrder = s.nupOrder;
    l.nupRotated = grid ? s.nupRotated : 0;
    l.cellsUsed = pdev->layoutCellsUsed;
    const XLPrintableArea area = XLComputePrintableArea(pdev, pdev->marginsGiven ? &pdev->margins : nullptr);
    // The application draws on the printable area of the logical page, the sheet's own here.
    l.pageWidth = area.printableWidth;
    l.pageHeight = area.printableHeight;
    l.cellLeft = area.offsetX;
    l.cellTop = area.offsetY;
    l.cellWidth = area.printableWidth;
    l.cellHeight = area.printableHeight;
    if (l.landscape) {
        // A landscape page lies on the sheet a quarter turned, its top along the sheet's left
        // edge: the sheet and its printable box are kept as the sheet is fed, the page's left
        // margin is the sheet's bottom one and its top margin the sheet's left one.
        std::swap(l.sheetWidth, l.sheetHeight);
        l.paper.width = l.sheetWidth;
        l.paper.height = l.sheetHeight;
        l.cellLeft = area.offsetY;
        l.cellTop = area.paperWidth - area.offsetX - area.printableWidth;
        l.cellWidth = area.printableHeight;
        l.cellHeight = area.printableWidth;
    }
    l.offsetMode = s.offsetMode;
    l.offsetValue1 = s.offsetValue1;
    l.offsetValue2 = s.offsetValue2;
    l.duplexDirection = s.duplexDirection;
    l.marginEdgeOnly = s.option1283;
    l.zoomPercent = l.cells == 1 && s.zoomOn ? s.zoomPercent : 0;
    l.faceCode = pdev->faceCode;
    l.side = s.duplexDirection ? (pdev->sheetsWritten & 1) : 0;
    l.flipMode = s.flipMode;
    l.shiftOn = s.option459 ? 1 : 0;
    l.shiftX = s.value460;
    l.shiftY = s.value461;
    l.scaleX = s.scaleX;
    l.scaleY = s.scaleY;
    *layout = l;
    return 0;
}

int XLCellWalkCode(DWORD pages, LONG order, bool rotated)
{
    if (pages <= 1) return 4;
    if (pages == 2) {
        const bool first = order == 1 || order == 3 || order == 4;
        return rotated ? (first ? 1 : 5) : (first ? 5 : 1);
    }
    if (rotated) {
        switch (order) {
        case 3: return 1;
        case 4: return 0;
        case 5: return 5;
        case 6: return 4;
        default: return 0;
        }
    }
    switch (order) {
    case 3: return 4;
    case 4: return 5;
    case 5: return 6;
    case 6: return 7;
    default: return 0;
    }
}

int XLCellPosition(int code, DWORD index, WORD columns, WORD rows, WORD* column, WORD* row)
{
    if (!column || !row || columns == 0 || rows == 0 || code < 0 || code > 7) return -1;
    const DWORD c = columns, r = rows, i = index % (c * r);
    // Codes 0 to 3 count rows from the top, 4 to 7 from the bottom; odd codes walk down the
    // columns first, codes 2, 3, 6 and 7 from the right.
    DWORD x = (code & 1) ? i / r : i % c;
    DWORD y = (code & 1) ? i % r : i / c;
    if (code & 2) x = c - 1 - x;
    if (code & 4) y = r - 1 - y;
    *column = static_cast<WORD>(x);
    *row = static_cast<WORD>(y);
    return 0;
}

LONG XLGetLayoutOffsetI(const XLLayoutState* layout, LONG length, int axis)
{
    if (!layout) return 0;
    const LONG r = Resolution(axis ? layout->resolutionX : layout->resolutionY);
    return static_cast<LONG>(static_cast<long long>(length) * r / 254);
}

float XLGetLayoutOffsetF(const XLLayoutState* layout, LONG length, int axis)
{
    if (!layout) return 0;
    const LONG r = Resolution(axis ? layout->resolutionX : layout->resolutionY);
    return static_cast<float>(length) * static_cast<float>(r) / 254.0f;
}

int XLComputeLayout(XLPDEV* pdev, XLCellRecord* record, const XLLayoutState* layout)
{
    if (!pdev || !record || !layout) return -1;
    XLCellRecord r{};
    // On the page's own axes: a landscape page's sheet and printable box are those of the sheet
    // as it is fed, turned back a quarter.
    LONG sheetW = layout->sheetWidth, sheetH = layout->sheetHeight;
    LONG left = layout->cellLeft, top = layout->cellTop, width = layout->cellWidth, height = layout->cellHeight;
    if (layout->landscape) {
        std::swap(sheetW, sheetH);
        left = layout->sheetHeight - layout->cellTop - layout->cellHeight;
        top = layout->cellLeft;
        std::swap(width, height);
    }
    r.sheetWidth = XLGetLayoutOffsetI(layout, sheetW, 1);
    r.sheetHeight = XLGetLayoutOffsetI(layout, sheetH, 0);
    r.page = RECTL{0, 0, r.sheetWidth, r.sheetHeight};
    const LONG x = XLTenthsToPixels(left, Resolution(layout->resolutionX));
    const LONG y = XLTenthsToPixels(top, Resolution(layout->resolutionY));
    r.cell = RECTL{x, y, x + XLGetLayoutOffsetI(layout, width, 1), y + XLGetLayoutOffsetI(layout, height, 0)};
    *record = r;
    return 0;
}

namespace {

// A box in device pixels, y down.
struct Box
{
    float left, top, right, bottom;
    float Width() const { return right - left; }
    float Height() const { return bottom - top; }
};

// The edge of the sheet as it is fed that takes the binding margin on this side. The user names
// the edge on the document's own axes: on a landscape page, turned a quarter with its top along
// the sheet's left edge, the page's left edge is the sheet's bottom one, its top the sheet's left
// one. The back of a two-sided sheet mirrors the edge across the axis the sheet turns about (left
// and right for a long-edge turn, top and bottom for a short-edge one).
LONG MarginEdge(const XLLayoutState& l)
{
    LONG edge = Zqpf::SheetEdgeOfPageEdge(l.offsetMode, l.landscape != 0);
    if (edge < 1 || edge > 4) return edge;
    if (l.side != 1) return edge;
    if ((edge == 1 || edge == 2) && l.duplexDirection == 2) edge = 3 - edge;
    else if ((edge == 3 || edge == 4) && l.duplexDirection == 1) edge = 7 - edge;
    return edge;
}

// The binding margin w (pixels) on the sheet's printable box of a sheet w_s x h_s: the edge is
// kept at least w from the paper's edge; the box moves, or with `edgeOnly` only shrinks.
void ApplyBindingMargin(Box& box, LONG edge, float w, float sheetW, float sheetH, bool edgeOnly)
{
    switch (edge) {
    case 1:
        if (w > box.left) {
            const float g = w - box.left;
            box.left = w;
            if (!edgeOnly) box.right += g;
        }
        break;
    case 2: {
        const float g = w - sheetW + box.right;
        if (g > 0) {
            box.right -= g;
            if (!edgeOnly) box.left -= g;
        }
        break;
    }
    case 4:
        if (w > box.top) {
            const float g = w - box.top;
            box.top = w;
            if (!edgeOnly) box.bottom += g;
        }
        break;
    case 3: {
        const float g = w - sheetH + box.bottom;
        if (g > 0) {
            box.bottom -= g;
            if (!edgeOnly) box.top -= g;
        }
        break;
    }
    default: break;
    }
}

// The face code on this side: the back of a two-sided sheet turns it as the sheet turns.
LONG SideFaceCode(const XLLayoutState& l, bool rotated)
{
    LONG code = l.faceCode >= 0 && l.faceCode <= 4 ? l.faceCode : 0;
    if (l.side != 1 || code == 4 || l.duplexDirection == 0) return code;
    const bool across = (l.duplexDirection == 2) != rotated;
    static constexpr LONG kAcross[] = {1, 0, 3, 2};
    static constexpr LONG kAlong[] = {3, 2, 1, 0};
    return across ? kAcross[code] : kAlong[code];
}

bool HasExplicitScale(const XLLayoutState& l)
{
    return l.scaleX > 0 && l.scaleY > 0 && (l.scaleX != 10000 || l.scaleY != 10000);
}

// The flip mode names the sheet orientation whose pages are turned a half.
bool IsFlipped(const XLLayoutState& l)
{
    return (l.flipMode == 1 && l.landscape) || (l.flipMode == 2 && !l.landscape) || l.flipMode == 3;
}

struct CellGeometry
{
    Box cell;
    XLMatrix matrix;
};

int ComputeCell(const XLLayoutState& l, DWORD index, CellGeometry* out)
{
    const LONG rx = Resolution(l.resolutionX), ry = Resolution(l.resolutionY);
    const float left = static_cast<float>(XLTenthsToPixels(l.cellLeft, rx));
    const float top = static_cast<float>(XLTenthsToPixels(l.cellTop, ry));
    Box box{left, top, left + XLGetLayoutOffsetF(&l, l.cellWidth, 1), top + XLGetLayoutOffsetF(&l, l.cellHeight, 0)};
    const float pageW = XLGetLayoutOffsetF(&l, l.pageWidth > 0 ? l.pageWidth : l.cellWidth, 1);
    const float pageH = XLGetLayoutOffsetF(&l, l.pageHeight > 0 ? l.pageHeight : l.cellHeight, 0);
    const LONG edge = MarginEdge(l);
    if (edge >= 1 && edge <= 4) {
        const LONG value = l.side == 1 ? l.offsetValue2 : l.offsetValue1;
        const float w = XLGetLayoutOffsetF(&l, value, edge <= 2 ? 1 : 0);
        ApplyBindingMargin(box, edge, w, XLGetLayoutOffsetF(&l, l.sheetWidth, 1),
                           XLGetLayoutOffsetF(&l, l.sheetHeight, 0), l.marginEdgeOnly != 0);
    }
    // The page turns a quarter where the layout turns it: a landscape page on its own sheet
    // or in cells that do not lie across the sheet, a portrait page in cells that do.
    const bool rotated = XLIsLayoutPageTurned(&l) != 0;
    if (l.shiftOn) {
        // The shift is on the page's own axes: a turned page's right is the sheet's top, its
        // bottom the sheet's right.
        const float u = XLGetLayoutOffsetF(&l, l.shiftX, 1), v = XLGetLayoutOffsetF(&l, l.shiftY, 1);
        const float dx = rotated ? v : u, dy = rotated ? -u : v;
        box.left += dx;
        box.right += dx;
        box.top += dy;
        box.bottom += dy;
    }
    const WORD columns = l.columns ? l.columns : 1, rows = l.rows ? l.rows : 1;
    WORD x = 0, y = 0;
    const DWORD cells = static_cast<DWORD>(columns) * rows;
    if (XLCellPosition(XLCellWalkCode(cells, l.nupOrder, l.nupRotated != 0), index, columns, rows, &x, &y) != 0)
        return -1;
    if (l.landscape && rotated && columns == rows) {
        // Landscape pages in a square grid are read with the sheet turned as they are: the walk
        // runs on the landscape sheet, whose top is the fed sheet's left edge and whose left is
        // its bottom edge.
        const WORD column = x;
        x = y;
        y = static_cast<WORD>(columns - 1 - column);
    } else if (!l.landscape && rotated && cells > 1) {
        // Portrait pages turned into the cells across the sheet (2, 8 or 32 a sheet) are read
        // with the sheet turned as they are, their tops up: the walk runs in the reading order
        // on that sheet, whose columns are the fed sheet's rows from the bottom and whose rows
        // its columns. Two pages read left to right ("right, then down") or right to left.
        const WORD readColumns = rows, readRows = columns;
        const bool first = l.nupOrder == 1 || l.nupOrder == 3 || l.nupOrder == 4;
        const int code = cells == 2 ? (first ? 0 : 2) : XLCellWalkCode(cells, l.nupOrder, false);
        WORD column = 0, row = 0;
        if (XLCellPosition(code, index, readColumns, readRows, &column, &row) != 0) return -1;
        x = row;
        y = static_cast<WORD>(rows - 1 - column);
    }
    const float cw = box.Width() / columns, ch = box.Height() / rows;
    Box cell{box.left + x * cw, box.top + y * ch, 0, 0};
    cell.right = cell.left + cw;
    cell.bottom = cell.top + ch;
    const float w = rotated ? pageH : pageW, h = rotated ? pageW : pageH;
    // The scale along the page's own x and y axes.
    float sx = 1.0f, sy = 1.0f;
    if (HasExplicitScale(l)) {
        // Named on the sheet's axes, exchanged for a portrait page; a turned page's x axis is
        // the sheet's vertical one.
        const float a = static_cast<float>(l.landscape ? l.scaleX : l.scaleY) / 10000.0f;
        const float b = static_cast<float>(l.landscape ? l.scaleY : l.scaleX) / 10000.0f;
        sx = rotated ? b : a;
        sy = rotated ? a : b;
    } else if (l.zoomPercent > 0 && l.zoomPercent != 100) {
        sx = sy = static_cast<float>(l.zoomPercent) / 100.0f;
    } else if (cells > 1 || std::fabs(cw - w) >= 0.5f || std::fabs(ch - h) >= 0.5f) {
        sx = sy = std::min(cw / w, ch / h);
    }
    // The page's extent on the sheet.
    const float sw = rotated ? pageH * sy : pageW * sx, sh = rotated ? pageW * sx : pageH * sy;
    const float ex = cw - sw, ey = ch - sh;
    // Where the page lies in the free space of its cell, by face code: the unturned page 0
    // bottom left, 1 bottom right, 2 top right, 3 top left; a turned page the same a quarter on.
    static constexpr float kPlain[][2] = {{0, 1}, {1, 1}, {1, 0}, {0, 0}, {0.5f, 0.5f}};
    static constexpr float kTurned[][2] = {{0, 0}, {0, 1}, {1, 1}, {1, 0}, {0.5f, 0.5f}};
    const LONG face = SideFaceCode(l, rotated);
    const float* shift = rotated ? kTurned[face] : kPlain[face];
    const float ox = cell.left + shift[0] * ex, oy = cell.top + shift[1] * ey;
    // Turned, the page's top lies along the cell's left edge.
    XLMatrix m = rotated ? XLMatrix{0.0f, -sx, sy, 0.0f, ox, oy + pageW * sx} : XLMatrix{sx, 0.0f, 0.0f, sy, ox, oy};
    if (IsFlipped(l)) {
        // A half turn of the page within its own printable box acts first: (x, y) becomes
        // (width - x, height - y).
        m = XLMatrix{-m.m11, -m.m12, -m.m21, -m.m22, m.dx + m.m11 * pageW + m.m21 * pageH,
                     m.dy + m.m12 * pageW + m.m22 * pageH};
    }
    out->matrix = m;
    out->cell = cell;
    return 0;
}

} // namespace

int XLComputeCellMatrix(DWORD, XLMatrix* result, const XLLayoutState* layout, DWORD cell, DWORD side)
{
    if (!result || !layout || cell >= 32 || side > 1 || cell >= (layout->cells ? layout->cells : 1)) return -1;
    XLLayoutState l = *layout;
    l.side = side;
    const bool plain = l.cells <= 1 && !l.landscape && (l.offsetMode < 1 || l.offsetMode > 4) &&
                       (l.zoomPercent == 0 || l.zoomPercent == 100) && !l.shiftOn && !IsFlipped(l) &&
                       !HasExplicitScale(l) &&
                       (l.pageWidth == 0 || l.pageWidth == l.cellWidth) &&
                       (l.pageHeight == 0 || l.pageHeight == l.cellHeight);
    if (plain) {
        // One page a sheet as it was drawn: the printable area's corner is the page's origin.
        *result = XLMatrix{1.0f, 0.0f, 0.0f, 1.0f,
                           static_cast<float>(XLTenthsToPixels(l.cellLeft, Resolution(l.resolutionX))),
                           static_cast<float>(XLTenthsToPixels(l.cellTop, Resolution(l.resolutionY)))};
        return 0;
    }
    CellGeometry g{};
    if (ComputeCell(l, cell, &g) != 0) return -1;
    *result = g.matrix;
    return 0;
}

int XLComputeCellMatrixEx(XLCellPlacement* placement, DWORD flags, const XLLayoutState* layout, DWORD cell, DWORD)
{
    if (!placement || !layout) return -1;
    XLMatrix matrix{};
    if (XLComputeCellMatrix(flags, &matrix, layout, cell, layout->side > 1 ? 0 : layout->side) != 0) return -1;
    placement->matrix = matrix;
    if (layout->cells <= 1 && !layout->landscape && !layout->shiftOn && !IsFlipped(*layout) &&
        !HasExplicitScale(*layout)) {
        const LONG left = static_cast<LONG>(matrix.dx), top = static_cast<LONG>(matrix.dy);
        placement->left = static_cast<SHORT>(left);
        placement->top = static_cast<SHORT>(top);
        placement->right = static_cast<SHORT>(left + XLGetLayoutOffsetI(layout, layout->cellWidth, 1));
        placement->bottom = static_cast<SHORT>(top + XLGetLayoutOffsetI(layout, layout->cellHeight, 0));
        return 0;
    }
    CellGeometry g{};
    if (ComputeCell(*layout, cell, &g) != 0) return -1;
    placement->left = static_cast<SHORT>(std::lround(g.cell.left));
    placement->top = static_cast<SHORT>(std::lround(g.cell.top));
    placement->right = static_cast<SHORT>(std::lround(g.cell.right));
    placement->bottom = static_cast<SHORT>(std::lround(g.cell.bottom));
    return 0;
}

int XLIsPageRotated(XLPDEV* pdev)
{
    if (!pdev) return 0;
    if (pdev->docSettings.booklet) {
        const XLLayoutSettings& s = pdev->layoutSettings;
        const bool landscape = s.landscape != 0;
        const bool turned = s.pagesPerSheet > 1 && s.nupRotated ? !landscape : landscape;
        // A booklet half is the sheet turned a quarter; the stamp and header passes of a
        // booklet of several pages a half draw on the sheet itself.
        const bool sheetPass = s.bookletNup && (pdev->stampPass || pdev->stampFlag);
        return (sheetPass ? turned : !turned) ? 1 : 0;
    }
    XLLayoutState layout{};
    if (XLGetLayoutState(pdev, &layout) != 0) return pdev->inputPaper.rotated ? 1 : 0;
    return XLIsLayoutPageTurned(&layout) ? 1 : 0;
}

int XLIsLayoutPageTurned(const XLLayoutState* layout)
{
    // Cells across the sheet turn a portrait page and keep a landscape one upright; the other
    // cells (and the whole sheet of one page) keep a portrait page and turn a landscape one.
    return layout && (layout->landscape != 0) != (layout->cells > 1 && layout->nupRotated != 0) ? 1 : 0;
}

int XLApplyPaperOffset(XLPDEV* pdev, XLMatrix* result, LONG x, LONG y, int)
{
    if (!pdev || !result) return -1;
    XLLayoutState layout{};
    if (XLGetLayoutState(pdev, &layout) != 0) return -1;
    // The layout keeps its offsets in tenths of a millimetre.
    const float tenthsX = static_cast<float>(x) * 254.0f / static_cast<float>(Resolution(layout.resolutionX));
    const float tenthsY = static_cast<float>(y) * 254.0f / static_cast<float>(Resolution(layout.resolutionY));
    XLMatrix cell{};
    if (XLComputeCellMatrix(0, &cell, &layout, 0, 0) != 0) return -1;
    // The offset lies on the page's own axes: a turned page moves along the sheet's other axes.
    const float px = tenthsX * static_cast<float>(Resolution(layout.resolutionX)) / 254.0f;
    const float py = tenthsY * static_cast<float>(Resolution(layout.resolutionY)) / 254.0f;
    cell.dx += cell.m11 * px + cell.m21 * py;
    cell.dy += cell.m12 * px + cell.m22 * py;
    *result = cell;
    return 0;
}

int XLComputeHalfSheetCell(LONG resolution, const XLPaperRecord* paper, LONG x, LONG y, LONG creep1, LONG creep2,
                           RECTL* cell, SIZEL* size)
{
    if (!paper || resolution <= 0) return -1;
    const float r = static_cast<float>(resolution) / 254.0f;
    const float w = paper->printableWidth * r, h = paper->printableHeight * r;
    if (w <= 0 || h <= 0) return -1;
    const float s = std::min(w / h, 0.5f * h / w);
    const float x0 = static_cast<float>(x) * r, y0 = static_cast<float>(y) * r;
    float x1 = x0 + 0.5f * h / s;
    const float y1 = y0 + w / s;
    float width = static_cast<float>(paper->marginLeft + paper->marginRight) * r + 0.5f * h / s;
    const float height = static_cast<float>(paper->marginTop + paper->marginBottom) * r + w / s;
    for (const LONG c : {creep1, creep2}) {
        const float taken = static_cast<float>(c) * r / s;
        x1 -= taken;
        width -= taken;
    }
    if (cell) *cell = RECTL{static_cast<LONG>(x0), static_cast<LONG>(y0), static_cast<LONG>(x1), static_cast<LONG>(y1)};
    if (size) *size = SIZEL{static_cast<LONG>(width), static_cast<LONG>(height)};
    return 0;
}

LONG XLBookletFaceCode(LONG sides, LONG binding, LONG face)
{
    if (sides % 2 == 0) return face >= 0 && face <= 4 ? face : 4;
    if (face == 4) return 4;
    if (face < 0 || face > 3) face = 0;
    static constexpr LONG kBound[] = {3, 2, 1, 0};
    static constexpr LONG kFree[] = {1, 0, 3, 2};
    return binding ? kBound[face] : kFree[face];
}

WORD XLBookletSignatures(WORD pages, int reverse, WORD sheets, XLPagePair* pairs)
{
    if (pages == 0 || sheets == 0) return 0;
    const DWORD total = (static_cast<DWORD>(pages) + 3) / 4;
    const DWORD count = (total + sheets - 1) / sheets;
    if (!pairs) return static_cast<WORD>(count);
    DWORD first = 0;
    for (DWORD k = 0; k < count; ++k) {
        const DWORD held = total / count + (k < total % count ? 1 : 0);
        const DWORD last = std::min<DWORD>(first + 4 * held - 1, pages - 1u);
        pairs[reverse ? count - 1 - k : k] = XLPagePair{static_cast<WORD>(first), static_cast<WORD>(last)};
        first = last + 1;
    }
    return static_cast<WORD>(count);
}

WORD XLBookletSheetSides(WORD first, WORD last, int cover)
{
    if (!cover || first != 0) return static_cast<WORD>(((last - first + 4) / 4) * 2);
    return static_cast<WORD>(((last + 6) / 4) * 2 - 1);
}

WORD XLBookletPagePosition(WORD first, WORD last, WORD side, LONG binding, int swap, int half, int cover)
{
    const LONG f = first, g = XLBookletSheetSides(first, last, cover), i = side;
    // The right half as the binding and the swap choose; with a cover the sides after the
    // first count one on.
    const LONG x = (f == 0 && cover && i != 0) ? 1 : 0;
    const bool t = (((i + x) % 2) == 1) != (binding == 1);
    const LONG right = t != (swap == 1) ? f + 2 * g - i - 1 : f + i;
    // The left half holds the other page of the same fold.
    const LONG page = half == 1 ? right : 2 * f + 2 * g - 1 - right;
    return page > last || page < f ? kXLNoBookletPage : static_cast<WORD>(page);
}

/*
 * Turns the current sheet of a context into a layout with one cell, the printable area, and
 * converts that layout's tenths of a millimetre into device pixels. XLGetLayoutState takes a
 * snapshot of the context; the cell and matrix functions then work from the snapshot alone, so it
 * must be filled first and taken again when the paper or the resolution changes.
 * XLApplyPaperOffset runs the whole chain itself, from the snapshot to the shifted matrix.
 */
#include "render/shell/page_layout.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/context/XLContext.h"
#include "render/engine/paper/XLPaperGeometry.h"
#include "render/engine/params/param_engine.h"

#include <utility>

namespace {

constexpr LONG kDefaultResolution = 600;

// Keeps the factors and divisors below positive even for a layout the caller filled by hand: 0 or
// a negative value becomes 600, 1200 stays 1200.
LONG Resolution(LONG value)
{
    return value > 0 ? value : kDefaultResolution;
}

} // namespace

int XLGetLayoutState(XLPDEV* pdev, XLLayoutState* layout)
{
    if (!pdev || !layout) return -1;
    // Filled locally and copied out at the end, so a failed call leaves the caller's layout
    // untouched.
    XLLayoutState l{};
    l.resolutionX = static_cast<LONG>(XLGetParam(pdev, 20, kXLTypeShort));
    l.resolutionY = static_cast<LONG>(XLGetParam(pdev, 21, kXLTypeShort));
    // The vertical resolution borrows the horizontal one, not the other way round: 600 by 0
    // becomes 600 by 600, while 0 by 600 is refused by the next check.
    if (l.resolutionY <= 0) l.resolutionY = l.resolutionX;
    if (l.resolutionX <= 0) return -1;
    const XLPaperGeometry& sheet = pdev->inputPaper;
    l.landscape = sheet.rotated ? 1 : 0;
    l.sheetWidth = XLUnitsToTenths(sheet.width);
    l.sheetHeight = XLUnitsToTenths(sheet.height);
    l.paper = XLLayoutPaper{static_cast<WORD>(XLGetParamUInt16(pdev, 266)), l.sheetWidth, l.sheetHeight};
    l.sourceKind = 0;
    l.cells = 1;
    l.cellsUsed = pdev->layoutCellsUsed;
    const XLPrintableArea area = XLComputePrintableArea(pdev, pdev->marginsGiven ? &pdev->margins : nullptr);
    l.cellLeft = area.offsetX;
    l.cellTop = area.offsetY;
    l.cellWidth = area.printableWidth;
    l.cellHeight = area.printableHeight;
    *layout = l;
    return 0;
}

LONG XLGetLayoutOffsetI(const XLLayoutState* layout, LONG length, int axis)
{
    if (!layout) return 0;
    const LONG r = Resolution(axis ? layout->resolutionX : layout->resolutionY);
    // The length is widened before the multiplication because the product could overflow a LONG,
    // and the division drops the fraction: 2100 tenths at 600 give 1260000 / 254 = 4960 pixels.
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
    r.sheetWidth = XLGetLayoutOffsetI(layout, layout->sheetWidth, 1);
    r.sheetHeight = XLGetLayoutOffsetI(layout, layout->sheetHeight, 0);
    r.page = RECTL{0, 0, r.sheetWidth, r.sheetHeight};
    const LONG left = XLTenthsToPixels(layout->cellLeft, Resolution(layout->resolutionX));
    const LONG top = XLTenthsToPixels(layout->cellTop, Resolution(layout->resolutionY));
    // Right and bottom are the pixel offset plus the pixel size, not the converted sum, so the
    // cell's size in pixels does not vary with its position.
    r.cell = RECTL{left, top, left + XLGetLayoutOffsetI(layout, layout->cellWidth, 1),
                   top + XLGetLayoutOffsetI(layout, layout->cellHeight, 0)};
    *record = r;
    return 0;
}

int XLComputeCellMatrix(DWORD, XLMatrix* result, const XLLayoutState* layout, DWORD cell, DWORD side)
{
    // A cell count of 0 is taken as 1, so cell 0 is accepted even in a layout whose count was not
    // set.
    if (!result || !layout || cell >= 32 || side > 1 || cell >= (layout->cells ? layout->cells : 1)) return -1;
    // The same pixels as the logical page transform of the page start.
    *result = XLMatrix{1.0f, 0.0f, 0.0f, 1.0f,
                       static_cast<float>(XLTenthsToPixels(layout->cellLeft, Resolution(layout->resolutionX))),
                       static_cast<float>(XLTenthsToPixels(layout->cellTop, Resolution(layout->resolutionY)))};
    return 0;
}

int XLComputeCellMatrixEx(XLCellPlacement* placement, DWORD flags, const XLLayoutState* layout, DWORD cell, DWORD)
{
    if (!placement || !layout) return -1;
    XLMatrix matrix{};
    if (XLComputeCellMatrix(flags, &matrix, layout, cell, 0) != 0) return -1;
    const LONG left = static_cast<LONG>(matrix.dx);
    const LONG top = static_cast<LONG>(matrix.dy);
    placement->left = static_cast<SHORT>(left);
    placement->top = static_cast<SHORT>(top);
    placement->right = static_cast<SHORT>(left + XLGetLayoutOffsetI(layout, layout->cellWidth, 1));
    placement->bottom = static_cast<SHORT>(top + XLGetLayoutOffsetI(layout, layout->cellHeight, 0));
    placement->matrix = matrix;
    return 0;
}

int XLIsPageRotated(XLPDEV* pdev)
{
    return pdev && pdev->inputPaper.rotated ? 1 : 0;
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
    // Multiplying by the resolution undoes the division above: x = 100 at 600 passes through 42.33
    // tenths and shifts the matrix by 100 pixels again, up to float rounding.
    cell.dx += tenthsX * static_cast<float>(Resolution(layout.resolutionX)) / 254.0f;
    cell.dy += tenthsY * static_cast<float>(Resolution(layout.resolutionY)) / 254.0f;
    *result = cell;
    return 0;
}

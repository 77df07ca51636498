#pragma once
// What the job layer draws and computes for a sheet: the border lines around the N-up cells,
// the corner and edge-centre marks of the sheet, the placement matrix of one layout cell, the
// derived layout of a scaled sheet, and whether the paper type may be sent for a paper source.
//
// The drawing is written as plain path operators in device pixels with the page transform at
// the identity; each drawing routine leaves the page transform at the identity and the
// graphics-state cache reset, so that what follows starts from a known state. They answer 0, or
// -1 when any write failed (they always finish and restore what they changed).

#include "render/shell/job/draw/draw_layer.h"
#include "render/shell/job/pages/page_layout.h"

#include "platform/types.h"

struct XLPDEV;

// NewPath, the cursor at (x1, y1), a line to (x2, y2), PaintPath; 0 or -1.
int XLDrawLine(XLPDEV* pdev, LONG x1, LONG y1, LONG x2, LONG y2);
// The border of each of the first `count` cells of the sheet, a quarter point wide and inset by
// half its width (rounded up) so that it stays inside the cell.
int XLDrawCellBorders(XLPDEV* pdev, DWORD count);
// The corner marks and the marks at the centre of each edge of the sheet, dashed.
int XLDrawSheetMarks(XLPDEV* pdev);
// The same for the sheet of `layout` (the job layer's, of any number of cells) instead of the
// context's current one; -1 without a layout.
int XLDrawCellBordersOf(XLPDEV* pdev, const XLLayoutState* layout, DWORD count);
int XLDrawSheetMarksOf(XLPDEV* pdev, const XLLayoutState* layout);
// The placement matrix of one cell: the cell matrix between two vertical flips (about h1, then
// h2) and moved by (dx, dy). 0.
int XLBuildCellMatrix(const XLMatrix* cell, XLMatrix* out, float h2, float dx, float dy, float h1);

// A scaled layout: the cell size, the sheet size, the margins and the grid.
struct XLScaledLayout
{
    LONG cellWidth, cellHeight;
    LONG sheetWidth, sheetHeight;
    LONG marginX, marginY;
    WORD columns, rows;
};
// Where cell 0 of a scaled layout lies and how its cells are walked.
struct XLScaledPlacement
{
    XLMatrix matrix;
    WORD columns, rows;
    float offsetX, offsetY;
    DWORD mapping;
    LONG columnStep, rowStep;
    LONG firstColumn, lastColumn, firstRow, lastRow;
};
// 0, or -1 when the matrix is neither axis-aligned nor a quarter turn.
int XLSetupScaledLayout(XLPDEV* pdev, const XLScaledLayout* layout, XLScaledPlacement* out);

// Paper-source kinds the paper-type check knows.
inline constexpr WORD kXLSourceBypass = 4;
inline constexpr WORD kXLSourceKind7 = 7;
// Device-data tables: paper sources and media types.
inline constexpr WORD kXLTablePaperSources = 32770;
inline constexpr WORD kXLTableMediaTypes = 32771;
// 1 when the paper type may be sent for the paper source of kind `sourceKind`, 0 when not.
int XLCheckBypassPaperType(XLPDEV* pdev, const XLLayoutPaper* paper, WORD sourceKind);
// 1 when the device data allow `value` in the table of `key`: no entry, device data older than
// revision 0x200, or an entry of another kind allow; an entry of the table allows when its flag
// is set.
int XLTrayHasFlag(XLPDEV* pdev, WORD value, WORD key);

#pragma once
// The layout of the current sheet as the job layer has it here: one logical page a sheet, the
// page's printable area as its one cell. The escapes and the sheet marks read the layout through
// these calls, so that an N-up layout can stand behind them later.
//
// Lengths in the layout are tenths of a millimetre; device units are pixels at the layout's
// resolution (0 means 600).

#include "render/shell/draw_layer.h"

#include "platform/types.h"

struct XLPDEV;

// The paper of a sheet: its paper type (0 when the type is not known) and size.
struct XLLayoutPaper
{
    WORD paperType;
    LONG width, height;
};

// The layout state: the resolution, the orientation flag (sheet axes exchanged when set), the
// sheet size, the paper, the kind of its paper source, the cells of the sheet and those used,
// and the cell size (tenths of a millimetre) with its offset on the sheet.
struct XLLayoutState
{
    LONG resolutionX, resolutionY;
    DWORD landscape;
    LONG sheetWidth, sheetHeight;
    XLLayoutPaper paper;
    WORD sourceKind;
    DWORD cells, cellsUsed;
    LONG cellLeft, cellTop, cellWidth, cellHeight;
};

// The cell geometry of the current sheet in device pixels: the sheet, the page rectangle (the
// whole sheet) and the cell's rectangle.
struct XLCellRecord
{
    LONG sheetWidth, sheetHeight;
    RECTL page;
    RECTL cell;
};

// The layout of the context's current sheet; 0, -1 without a context or a resolution.
int XLGetLayoutState(XLPDEV* pdev, XLLayoutState* layout);
// The cell record of the current sheet; 0, -1 on failure.
int XLComputeLayout(XLPDEV* pdev, XLCellRecord* record, const XLLayoutState* layout);
// The page matrix of cell `cell` (below 32) on side 0 or 1: the cell's offset on the sheet. 0,
// or -1 for a cell beyond the sheet's or another side.
int XLComputeCellMatrix(DWORD flags, XLMatrix* result, const XLLayoutState* layout, DWORD cell, DWORD side);
// The device rectangle (left, top, right, bottom) of cell `cell` of the current sheet and its
// matrix; 0, -1 for a cell the sheet does not have.
struct XLCellPlacement
{
    SHORT left, top, right, bottom;
    XLMatrix matrix;
};
int XLComputeCellMatrixEx(XLCellPlacement* placement, DWORD flags, const XLLayoutState* layout, DWORD cell,
                          DWORD count);
// A layout length in tenths of a millimetre as device pixels of the axis (1 x, 0 y).
LONG XLGetLayoutOffsetI(const XLLayoutState* layout, LONG length, int axis);
float XLGetLayoutOffsetF(const XLLayoutState* layout, LONG length, int axis);
// 1 when the page's axes are exchanged on the sheet (a landscape page on a sheet of one page).
int XLIsPageRotated(XLPDEV* pdev);
// The page matrix of the current cell shifted by (x, y) device pixels (converted through the
// layout's tenths of a millimetre, as the layout keeps its offsets); the page transform here
// never turns, so the offset stays on the page's own axes. 0, -1 without a layout.
int XLApplyPaperOffset(XLPDEV* pdev, XLMatrix* result, LONG x, LONG y, int rotated);

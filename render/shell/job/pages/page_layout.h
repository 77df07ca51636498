#pragma once
// The layout of the current sheet: where each logical page of an N-up sheet lands (its cell of
// the sheet's printable box, in the walk order of the settings, turned a quarter when the page
// and the cell differ in shape, scaled to fit, aligned by the face code) and the binding margin
// that narrows or moves the box. The page layer, the escapes and the sheet marks read the layout
// through these calls.
//
// Lengths in the layout are tenths of a millimetre; device units are pixels at the layout's
// resolution (0 means 600). The sheet's coordinates are those of the page stream: x to the
// right, y down from the sheet's top-left corner.

#include "render/engine/XLPDEV.h"
#include "render/shell/job/draw/draw_layer.h"

#include "platform/types.h"

struct XLPDEV;

// The paper of a sheet: its paper type (0 when the type is not known) and size.
struct XLLayoutPaper
{
    WORD paperType;
    LONG width, height;
};

// The layout state: the resolution, the orientation flag (set for a landscape page, which lies
// on the sheet a quarter turned, its top along the sheet's left edge), the sheet size and the
// paper as the sheet is fed, the kind of its paper source, the cells of the sheet and those used,
// and the sheet's printable box (tenths of a millimetre, as the sheet is fed).
struct XLLayoutState
{
    LONG resolutionX, resolutionY;
    DWORD landscape;
    LONG sheetWidth, sheetHeight;
    XLLayoutPaper paper;
    WORD sourceKind;
    DWORD cells, cellsUsed;
    LONG cellLeft, cellTop, cellWidth, cellHeight;
    // The N-up grid: its columns and rows, the walk order (parameter 264) and whether the cells
    // lie across the sheet (2, 8 or 32 pages a sheet).
    WORD columns, rows;
    LONG nupOrder, nupRotated;
    // The logical page's printable size on its own axes; 0 means the sheet's printable box.
    LONG pageWidth, pageHeight;
    // The binding margin: edge 0 none, 1 left, 2 right, 3 bottom, 4 top; the widths of the front
    // and the back; the duplex direction (0 none, 1 short edge, 2 long edge); with `marginEdgeOnly`
    // only the margin's edge of the box moves, else the whole box moves away from it.
    LONG offsetMode;
    LONG offsetValue1, offsetValue2;
    LONG duplexDirection;
    LONG marginEdgeOnly;
    // The zoom of a sheet of one page (percent; 0 or 100 none) and the face code (0 to 4) that
    // aligns a page inside its cell; the side of the sheet (0 front, 1 back).
    LONG zoomPercent;
    LONG faceCode;
    DWORD side;
    // The page turned a half within its printable box: 0 never, 1 on a landscape sheet, 2 on a
    // portrait one, 3 always.
    LONG flipMode;
    // With `shiftOn`, the sheet's printable box moves by `shiftX` to the page's right and
    // `shiftY` to its bottom (tenths of a millimetre, on the page's own axes).
    LONG shiftOn;
    LONG shiftX, shiftY;
    // An explicit scale in ten-thousandths (0 or 10000 both ways: none): along the sheet's
    // horizontal and vertical axes of a landscape page, exchanged for a portrait one. It
    // replaces the fit into the cell.
    LONG scaleX, scaleY;
};

// The cell walk code (0 to 7) of `pages` a sheet in order `order`, for cells laid across the
// sheet or not.
int XLCellWalkCode(DWORD pages, LONG order, bool rotated);
// The column and row (from the top) of cell `index` in the walk `code` of a grid; -1 for a code
// outside 0 to 7 or an empty grid.
int XLCellPosition(int code, DWORD index, WORD columns, WORD rows, WORD* column, WORD* row);

// The cell geometry of the current sheet in device pixels on the page's own axes (a landscape
// page's sheet turned back a quarter): the sheet, the page rectangle (the whole sheet) and the
// printable box.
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
// 1 when the page's axes are exchanged on the sheet: a landscape page on a sheet of one page or
// in cells that do not lie across the sheet (4, 9, 16), a portrait page in cells across the
// sheet (2, 8, 32 pages a sheet). A booklet page lies turned on its half of the sheet: there the
// answer is the other one (a landscape page upright, a portrait page turned), except for the
// stamp and header passes of a booklet of several pages a half, which draw on the whole sheet.
int XLIsPageRotated(XLPDEV* pdev);
int XLIsLayoutPageTurned(const XLLayoutState* layout);
// The page matrix of the current cell shifted by (x, y) device pixels on the page's own axes
// (converted through the layout's tenths of a millimetre, as the layout keeps its offsets); a
// turned page moves along the sheet's other axes. 0, -1 without a layout.
int XLApplyPaperOffset(XLPDEV* pdev, XLMatrix* result, LONG x, LONG y, int rotated);

// The paper record of a layout (XLPaperRecord) is part of the context (XLPDEV.h).

// Booklets: the half of a sheet side that holds one page of the fold, for a paper at resolution
// `resolution` with its printable area at (x, y) tenths of a millimetre and the creep widths c1
// and c2 taken off its inner edge: the cell's rectangle and the size it needs with the margins.
// 0, -1 without a paper or a resolution.
int XLComputeHalfSheetCell(LONG resolution, const XLPaperRecord* paper, LONG x, LONG y, LONG creep1, LONG creep2,
                           RECTL* cell, SIZEL* size);
// The face code (0 to 4) of a booklet side: `sides` is the sheet sides over the pages a sheet,
// `binding` the binding flag, `face` the layout's face type. A face type outside 0 to 4 counts as 0
// on an odd count; on an even count it is 4.
LONG XLBookletFaceCode(LONG sides, LONG binding, LONG face);
// The signatures of a booklet of `pages` pages folded `sheets` sheets a signature: their count,
// and with `pairs` (room for the count) the first and last page of each, from the end of the
// array with `reverse`. 0 for no page or no sheet.
struct XLPagePair
{
    WORD first, last;
};
WORD XLBookletSignatures(WORD pages, int reverse, WORD sheets, XLPagePair* pairs);
// The sheet sides that pages `first` to `last` fill; a cover (only from page 0) takes two page
// slots whose inner side is not printed.
WORD XLBookletSheetSides(WORD first, WORD last, int cover);
// The page on half `half` (0 left, 1 right) of sheet side `side` of the booklet of pages `first`
// to `last`: the two halves hold the two pages of the fold, `binding` (1 or 2) and `swap` say
// which one lies right. kXLNoBookletPage when the slot lies beyond the last page.
inline constexpr WORD kXLNoBookletPage = 65436;
WORD XLBookletPagePosition(WORD first, WORD last, WORD side, LONG binding, int swap, int half, int cover);

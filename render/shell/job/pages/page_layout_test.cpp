#include "render/shell/job/pages/page_layout.h"

#include "render/engine/paper/XLPaperGeometry.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

// An A4 sheet at 600 dpi with a printable box 40 tenths of a millimetre in from each edge.
XLLayoutState Sheet(DWORD pages, WORD columns, WORD rows)
{
    XLLayoutState l{};
    l.resolutionX = l.resolutionY = 600;
    l.sheetWidth = 2100;
    l.sheetHeight = 2970;
    l.cellLeft = l.cellTop = 40;
    l.cellWidth = 2020;
    l.cellHeight = 2890;
    l.cells = pages;
    l.columns = columns;
    l.rows = rows;
    l.nupRotated = pages == 2 || pages == 8 || pages == 32;
    l.pageWidth = 2020;
    l.pageHeight = 2890;
    return l;
}

// Where the page's point (x, y) lands on the sheet.
std::pair<float, float> Apply(const XLMatrix& m, float x, float y)
{
    return {m.m11 * x + m.m21 * y + m.dx, m.m12 * x + m.m22 * y + m.dy};
}

TEST(CellWalk, EachCodeWalksTheGridAsItsTableSays)
{
    // A grid of 3 columns and 2 rows; rows count from the top.
    struct Case
    {
        int code;
        std::vector<std::pair<int, int>> cells; // (column, row) of indices 0 to 5
    };
    const Case cases[] = {
        {0, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}},
        {1, {{0, 0}, {0, 1}, {1, 0}, {1, 1}, {2, 0}, {2, 1}}},
        {2, {{2, 0}, {1, 0}, {0, 0}, {2, 1}, {1, 1}, {0, 1}}},
        {3, {{2, 0}, {2, 1}, {1, 0}, {1, 1}, {0, 0}, {0, 1}}},
        {4, {{0, 1}, {1, 1}, {2, 1}, {0, 0}, {1, 0}, {2, 0}}},
        {5, {{0, 1}, {0, 0}, {1, 1}, {1, 0}, {2, 1}, {2, 0}}},
        {6, {{2, 1}, {1, 1}, {0, 1}, {2, 0}, {1, 0}, {0, 0}}},
        {7, {{2, 1}, {2, 0}, {1, 1}, {1, 0}, {0, 1}, {0, 0}}},
    };
    for (const Case& c : cases) {
        for (DWORD i = 0; i < 6; ++i) {
            WORD x = 9, y = 9;
            ASSERT_EQ(XLCellPosition(c.code, i, 3, 2, &x, &y), 0);
            EXPECT_EQ(std::make_pair(int{x}, int{y}), c.cells[i]) << "code " << c.code << " index " << i;
        }
        // An index past the grid wraps round.
        WORD x = 9, y = 9;
        ASSERT_EQ(XLCellPosition(c.code, 6, 3, 2, &x, &y), 0);
        EXPECT_EQ(std::make_pair(int{x}, int{y}), c.cells[0]);
    }
    WORD x = 0, y = 0;
    EXPECT_EQ(XLCellPosition(8, 0, 3, 2, &x, &y), -1);
    EXPECT_EQ(XLCellPosition(0, 0, 0, 2, &x, &y), -1);
}

TEST(CellWalk, CodeFollowsPagesOrderAndRotation)
{
    struct Case
    {
        DWORD pages;
        LONG order;
        bool rotated;
        int code;
    };
    const Case cases[] = {
        {1, 5, false, 4}, {1, 0, true, 4},
        {2, 1, true, 1},  {2, 3, true, 1},  {2, 4, true, 1},  {2, 5, true, 5},  {2, 0, true, 5},
        {2, 1, false, 5}, {2, 6, false, 1},
        {8, 3, true, 1},  {8, 4, true, 0},  {8, 5, true, 5},  {8, 6, true, 4},  {8, 1, true, 0},
        {4, 3, false, 4}, {4, 4, false, 5}, {4, 5, false, 6}, {4, 6, false, 7}, {4, 2, false, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XLCellWalkCode(c.pages, c.order, c.rotated), c.code)
            << c.pages << " pages, order " << c.order << (c.rotated ? " rotated" : "");
    }
}

TEST(CellMatrix, FourUpOrderThreeStartsInTheLeftCellOfTheLastRow)
{
    XLLayoutState l = Sheet(4, 2, 2);
    l.nupOrder = 3;
    XLMatrix m{};
    ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 0, 0), 0);
    // The page's centre lands in the centre of the bottom-left quarter of the printable box.
    const float box = 40 * 600 / 254.0f, w = 2020 * 600 / 254.0f, h = 2890 * 600 / 254.0f;
    const auto [x, y] = Apply(m, w / 2, h / 2);
    EXPECT_NEAR(x, box + w / 4, 2.0f);
    EXPECT_NEAR(y, box + 3 * h / 4, 2.0f);
    EXPECT_NEAR(m.m11, 0.5f, 1e-4f);
}

TEST(CellMatrix, CellIndexAndSideAreChecked)
{
    XLLayoutState l = Sheet(32, 4, 8);
    XLMatrix m{};
    EXPECT_EQ(XLComputeCellMatrix(0, &m, &l, 31, 1), 0);
    EXPECT_EQ(XLComputeCellMatrix(0, &m, &l, 32, 0), -1);
    EXPECT_EQ(XLComputeCellMatrix(0, &m, &l, 0, 2), -1);
    XLLayoutState one = Sheet(1, 1, 1);
    EXPECT_EQ(XLComputeCellMatrix(0, &m, &one, 1, 0), -1);
}

TEST(CellMatrix, TwoUpTurnsThePagesAndKeepsThemInsideTheirCells)
{
    XLLayoutState l = Sheet(2, 1, 2);
    l.nupOrder = 3;
    const float box = 40 * 600 / 254.0f, w = 2020 * 600 / 254.0f, h = 2890 * 600 / 254.0f;
    for (DWORD cell = 0; cell < 2; ++cell) {
        XLMatrix m{};
        ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, cell, 0), 0);
        EXPECT_EQ(m.m11, 0.0f);
        EXPECT_EQ(m.m22, 0.0f);
        // Every corner of the page lies inside the cell (top half for page 0).
        const float top = box + cell * h / 2, bottom = top + h / 2;
        for (const auto& [px, py] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {0.0f, h}, {w, h}}) {
            const auto [x, y] = Apply(m, px, py);
            EXPECT_GE(x, box - 0.5f);
            EXPECT_LE(x, box + w + 0.5f);
            EXPECT_GE(y, top - 0.5f) << "cell " << cell;
            EXPECT_LE(y, bottom + 0.5f) << "cell " << cell;
        }
        // The page's top edge lies along the cell's left edge.
        EXPECT_NEAR(Apply(m, w / 2, 0).first, box, 0.5f);
    }
}

// A landscape page on an A4 sheet at 600 dpi: the sheet and its printable box as the sheet is
// fed (30 tenths in from the left, 50 from the top, 50 from the right and 40 from the bottom, so
// that a page turned the wrong way or about the wrong corner misses the box), the page's
// printable area on its own axes.
XLLayoutState LandscapeSheet(DWORD pages, WORD columns, WORD rows)
{
    XLLayoutState l = Sheet(pages, columns, rows);
    l.landscape = 1;
    l.cellLeft = 30;
    l.cellTop = 50;
    l.cellWidth = 2020;
    l.cellHeight = 2880;
    l.pageWidth = 2880;
    l.pageHeight = 2020;
    return l;
}

TEST(CellMatrix, ALandscapePageLiesWithItsTopAlongTheSheetsLeftEdge)
{
    const XLLayoutState l = LandscapeSheet(1, 1, 1);
    XLMatrix m{};
    ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 0, 0), 0);
    const float k = 600 / 254.0f;
    const float left = XLTenthsToPixels(30, 600), top = XLTenthsToPixels(50, 600);
    const float right = left + 2020 * k, bottom = top + 2880 * k, w = 2880 * k, h = 2020 * k;
    // The page's corners on the corners of the sheet's printable box, a quarter turned: its top
    // left on the box's bottom left, its top right on the top left, its bottom left on the
    // bottom right. Its own size: nothing is scaled.
    struct Corner
    {
        float px, py, x, y;
    };
    for (const Corner& c : {Corner{0, 0, left, bottom}, Corner{w, 0, left, top}, Corner{0, h, right, bottom},
                            Corner{w, h, right, top}}) {
        const auto [x, y] = Apply(m, c.px, c.py);
        EXPECT_NEAR(x, c.x, 0.5f) << "page corner (" << c.px << ", " << c.py << ")";
        EXPECT_NEAR(y, c.y, 0.5f) << "page corner (" << c.px << ", " << c.py << ")";
    }
    EXPECT_EQ(m.m11, 0.0f);
    EXPECT_NEAR(m.m21, 1.0f, 1e-5f);
    EXPECT_NEAR(m.m12, -1.0f, 1e-5f);
    // The same page in portrait is placed as it is drawn.
    XLLayoutState portrait = Sheet(1, 1, 1);
    ASSERT_EQ(XLComputeCellMatrix(0, &m, &portrait, 0, 0), 0);
    EXPECT_EQ(m.m11, 1.0f);
    EXPECT_EQ(m.m21, 0.0f);
}

TEST(CellMatrix, LandscapePagesTurnWhereTheirCellsDoNotLieAcrossTheSheet)
{
    // Every count of pages a sheet with landscape pages: a page turns in the cells of 4, 9 and
    // 16 pages (portrait cells) and stands upright in those of 2, 8 and 32 (cells across the
    // sheet); either way it fills its cell as far as its shape lets it, inside the cell, and a
    // turned page's top lies along its cell's left edge.
    struct Case
    {
        DWORD pages;
        WORD columns, rows;
        bool turned;
    };
    const Case cases[] = {{2, 1, 2, false}, {4, 2, 2, true},  {8, 2, 4, false},
                          {9, 3, 3, true},  {16, 4, 4, true}, {32, 4, 8, false}};
    const float k = 600 / 254.0f;
    const float left = XLTenthsToPixels(30, 600), top = XLTenthsToPixels(50, 600);
    const float w = 2880 * k, h = 2020 * k;
    for (const Case& c : cases) {
        const XLLayoutState l = LandscapeSheet(c.pages, c.columns, c.rows);
        EXPECT_EQ(XLIsLayoutPageTurned(&l), c.turned ? 1 : 0) << c.pages;
        const float cw = 2020 * k / c.columns, ch = 2880 * k / c.rows;
        const float fit = c.turned ? std::min(cw / h, ch / w) : std::min(cw / w, ch / h);
        for (DWORD cell = 0; cell < c.pages; ++cell) {
            XLMatrix m{};
            ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, cell, 0), 0);
            EXPECT_EQ(m.m11 == 0.0f, c.turned) << c.pages << " pages, cell " << cell;
            EXPECT_NEAR(std::hypot(m.m11, m.m12), fit, 1e-4f) << c.pages << " pages, cell " << cell;
            // The cell of the walk of order 0 (walk code 5 for two pages a sheet, else 0): on the
            // sheet as it is fed where the pages stand upright on it, on the landscape sheet
            // (its top the fed sheet's left edge) where they are turned.
            WORD x = 0, y = 0;
            ASSERT_EQ(XLCellPosition(XLCellWalkCode(c.pages, 0, l.nupRotated != 0), cell, c.columns, c.rows, &x, &y), 0);
            if (c.turned) {
                const WORD column = x;
                x = y;
                y = static_cast<WORD>(c.columns - 1 - column);
            }
            const float x0 = left + x * cw, y0 = top + y * ch;
            for (const auto& [px, py] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {0.0f, h}, {w, h}}) {
                const auto [sx, sy] = Apply(m, px, py);
                EXPECT_GE(sx, x0 - 0.5f) << c.pages << " pages, cell " << cell;
                EXPECT_LE(sx, x0 + cw + 0.5f) << c.pages << " pages, cell " << cell;
                EXPECT_GE(sy, y0 - 0.5f) << c.pages << " pages, cell " << cell;
                EXPECT_LE(sy, y0 + ch + 0.5f) << c.pages << " pages, cell " << cell;
            }
            if (c.turned) {
                EXPECT_NEAR(Apply(m, w / 2, 0).first, x0, 0.5f) << c.pages << " pages, cell " << cell;
            }
        }
    }
}

TEST(CellMatrix, ALandscapePagesBindingMarginIsNamedOnItsOwnAxes)
{
    // The user's edge on the landscape page: its left edge is the sheet's bottom one, its top
    // the sheet's left one, its right the sheet's top, its bottom the sheet's right. The back
    // mirrors the sheet's edge across the axis the sheet turns about: the long edge (2) mirrors
    // the sheet's left and right, the short edge (1) its top and bottom. The direction the page
    // moves is on the sheet's axes.
    struct Case
    {
        LONG mode;
        LONG duplex;
        DWORD side;
        float dx, dy;
    };
    const Case cases[] = {
        {1, 0, 0, 0, -1}, {2, 0, 0, 0, 1},  {3, 0, 0, -1, 0}, {4, 0, 0, 1, 0},
        {1, 2, 1, 0, -1}, {2, 2, 1, 0, 1},  {3, 2, 1, 1, 0},  {4, 2, 1, -1, 0},
        {1, 1, 1, 0, 1},  {2, 1, 1, 0, -1}, {3, 1, 1, -1, 0}, {4, 1, 1, 1, 0},
    };
    XLLayoutState plain = LandscapeSheet(1, 1, 1);
    // A box with the same margin all round, so that the shift is the same on every edge.
    plain.cellLeft = plain.cellTop = 40;
    plain.cellWidth = 2020;
    plain.cellHeight = 2890;
    plain.pageWidth = 2890;
    XLMatrix base{};
    ASSERT_EQ(XLComputeCellMatrix(0, &base, &plain, 0, 0), 0);
    const float shift = (200 - 40) * 600 / 254.0f;
    for (const Case& c : cases) {
        XLLayoutState l = plain;
        l.offsetMode = c.mode;
        l.offsetValue1 = l.offsetValue2 = 200;
        l.duplexDirection = c.duplex;
        XLMatrix m{};
        ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 0, c.side), 0);
        EXPECT_NEAR(m.dx - base.dx, c.dx * shift, 1.0f) << "mode " << c.mode << " duplex " << c.duplex;
        EXPECT_NEAR(m.dy - base.dy, c.dy * shift, 1.0f) << "mode " << c.mode << " duplex " << c.duplex;
        EXPECT_NEAR(m.m21, 1.0f, 1e-5f) << "mode " << c.mode << " duplex " << c.duplex;
    }
}

TEST(CellMatrix, BindingMarginTakesTheEdgeTheUserChose)
{
    // A binding margin of 20 mm on each edge in turn, front and back of both duplex directions:
    // the page moves away from the margin's edge (the back mirrors it about the turning axis).
    struct Case
    {
        LONG mode;
        LONG duplex;
        DWORD side;
        float dx, dy; // the direction the page moves
    };
    const Case cases[] = {
        {1, 0, 0, 1, 0},  {2, 0, 0, -1, 0}, {3, 0, 0, 0, -1}, {4, 0, 0, 0, 1},
        {1, 2, 1, -1, 0}, {2, 2, 1, 1, 0},  {3, 2, 1, 0, -1}, {4, 2, 1, 0, 1},
        {1, 1, 1, 1, 0},  {2, 1, 1, -1, 0}, {3, 1, 1, 0, 1},  {4, 1, 1, 0, -1},
    };
    XLLayoutState plain = Sheet(1, 1, 1);
    XLMatrix base{};
    ASSERT_EQ(XLComputeCellMatrix(0, &base, &plain, 0, 0), 0);
    for (const Case& c : cases) {
        XLLayoutState l = plain;
        l.offsetMode = c.mode;
        l.offsetValue1 = l.offsetValue2 = 200;
        l.duplexDirection = c.duplex;
        XLMatrix m{};
        ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 0, c.side), 0);
        const float shift = (200 - 40) * 600 / 254.0f;
        EXPECT_NEAR(m.dx - base.dx, c.dx * shift, 1.0f) << "mode " << c.mode << " duplex " << c.duplex;
        EXPECT_NEAR(m.dy - base.dy, c.dy * shift, 1.0f) << "mode " << c.mode << " duplex " << c.duplex;
        EXPECT_NEAR(m.m11, 1.0f, 1e-5f);
        // Moving only the margin's edge shrinks the page instead.
        l.marginEdgeOnly = 1;
        ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 0, c.side), 0);
        EXPECT_LT(m.m11, 0.99f);
    }
}

TEST(CellMatrix, FaceCodesOutsideTheirRangeAlignAsCodeZero)
{
    // A square page in a portrait cell of 4-up leaves room above and below it.
    XLLayoutState l = Sheet(4, 2, 2);
    l.pageHeight = 2020;
    XLMatrix zero{};
    l.faceCode = 0;
    ASSERT_EQ(XLComputeCellMatrix(0, &zero, &l, 0, 0), 0);
    std::set<std::pair<float, float>> origins{{zero.dx, zero.dy}};
    for (LONG code : {1, 2, 3, 4}) {
        l.faceCode = code;
        XLMatrix m{};
        ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 0, 0), 0);
        origins.insert({m.dx, m.dy});
    }
    EXPECT_GE(origins.size(), 3U) << "the face codes do not move the page in its cell";
    for (LONG code : {-1, 5, 99}) {
        l.faceCode = code;
        XLMatrix m{};
        ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 0, 0), 0);
        EXPECT_EQ(m.dx, zero.dx) << code;
        EXPECT_EQ(m.dy, zero.dy) << code;
    }
}

TEST(CellMatrix, FlipTurnsThePageAHalfWithinItsBoxOnTheSheetsItNames)
{
    // Flip mode 1 turns the pages of landscape sheets, 2 those of portrait sheets, 3 every page:
    // the page's top-left corner lands where its bottom-right one would, and the page keeps its
    // cell. Checked on a sheet of one page and on a cell of 4-up, portrait and landscape.
    const float k = 600 / 254.0f;
    struct Case
    {
        bool landscape;
        DWORD pages;
        WORD columns, rows;
    };
    for (const Case& c : {Case{false, 1, 1, 1}, Case{false, 4, 2, 2}, Case{true, 1, 1, 1}, Case{true, 4, 2, 2}}) {
        const XLLayoutState base = c.landscape ? LandscapeSheet(c.pages, c.columns, c.rows) : Sheet(c.pages, c.columns, c.rows);
        const float w = base.pageWidth * k, h = base.pageHeight * k;
        XLMatrix plain{};
        ASSERT_EQ(XLComputeCellMatrix(0, &plain, &base, 0, 0), 0);
        for (LONG mode : {0, 1, 2, 3}) {
            XLLayoutState l = base;
            l.flipMode = mode;
            XLMatrix m{};
            ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 0, 0), 0);
            const bool flipped = mode == 3 || (mode == 1 && c.landscape) || (mode == 2 && !c.landscape);
            const std::string what = std::string(c.landscape ? "landscape" : "portrait") + ", " +
                                     std::to_string(c.pages) + " pages, mode " + std::to_string(mode);
            for (const auto& [px, py] : {std::pair{0.0f, 0.0f}, {w, 0.0f}, {w / 3, h / 4}}) {
                const auto got = Apply(m, px, py);
                const auto want = flipped ? Apply(plain, w - px, h - py) : Apply(plain, px, py);
                EXPECT_NEAR(got.first, want.first, 0.5f) << what;
                EXPECT_NEAR(got.second, want.second, 0.5f) << what;
            }
        }
    }
}

TEST(CellMatrix, ShiftMovesThePrintableBoxAlongThePagesOwnAxes)
{
    // 10 mm to the page's right and 5 mm to its bottom: a portrait page moves right and down on
    // the sheet, a turned landscape page (its top along the sheet's left edge) up and right.
    const float u = 100 * 600 / 254.0f, v = 50 * 600 / 254.0f;
    struct Case
    {
        bool landscape;
        DWORD pages;
        WORD columns, rows;
        float dx, dy;
    };
    const Case cases[] = {
        {false, 1, 1, 1, u, v}, {false, 4, 2, 2, u, v}, {true, 1, 1, 1, v, -u}, {true, 4, 2, 2, v, -u},
        // Portrait pages in cells across the sheet are turned; landscape ones stand upright.
        {false, 2, 1, 2, v, -u}, {true, 2, 1, 2, u, v},
    };
    for (const Case& c : cases) {
        XLLayoutState l = c.landscape ? LandscapeSheet(c.pages, c.columns, c.rows) : Sheet(c.pages, c.columns, c.rows);
        XLMatrix base{};
        ASSERT_EQ(XLComputeCellMatrix(0, &base, &l, 1 % c.pages, 0), 0);
        l.shiftX = 100;
        l.shiftY = 50;
        XLMatrix m{};
        ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 1 % c.pages, 0), 0);
        EXPECT_NEAR(m.dx - base.dx, 0.0f, 0.01f) << "moved without the switch";
        l.shiftOn = 1;
        ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 1 % c.pages, 0), 0);
        const std::string what = std::string(c.landscape ? "landscape, " : "portrait, ") + std::to_string(c.pages);
        EXPECT_NEAR(m.dx - base.dx, c.dx, 1.0f) << what;
        EXPECT_NEAR(m.dy - base.dy, c.dy, 1.0f) << what;
        EXPECT_NEAR(m.m11, base.m11, 1e-5f) << what;
        EXPECT_NEAR(m.m12, base.m12, 1e-5f) << what;
    }
}

TEST(CellMatrix, AnExplicitScaleReplacesTheFitIntoTheCell)
{
    // 50 % across and 80 % down on a portrait sheet of one page (the values name the axes of a
    // landscape sheet, exchanged for a portrait one); 10000 both ways is no scale.
    XLLayoutState l = Sheet(1, 1, 1);
    XLMatrix plain{};
    ASSERT_EQ(XLComputeCellMatrix(0, &plain, &l, 0, 0), 0);
    l.scaleX = l.scaleY = 10000;
    XLMatrix m{};
    ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 0, 0), 0);
    EXPECT_EQ(std::make_pair(m.m11, m.dx), std::make_pair(plain.m11, plain.dx));
    l.scaleX = 8000;
    l.scaleY = 5000;
    ASSERT_EQ(XLComputeCellMatrix(0, &m, &l, 0, 0), 0);
    EXPECT_NEAR(m.m11, 0.5f, 1e-5f);
    EXPECT_NEAR(m.m22, 0.8f, 1e-5f);
    // In a cell of 4-up the page is not fitted as well: the scale is the one given.
    XLLayoutState four = Sheet(4, 2, 2);
    four.scaleX = four.scaleY = 2500;
    ASSERT_EQ(XLComputeCellMatrix(0, &m, &four, 0, 0), 0);
    EXPECT_NEAR(m.m11, 0.25f, 1e-5f);
    EXPECT_NEAR(m.m22, 0.25f, 1e-5f);
    // A turned landscape page: the sheet's horizontal scale is the page's y axis.
    XLLayoutState turned = LandscapeSheet(1, 1, 1);
    turned.scaleX = 5000;
    turned.scaleY = 8000;
    ASSERT_EQ(XLComputeCellMatrix(0, &m, &turned, 0, 0), 0);
    EXPECT_NEAR(m.m21, 0.5f, 1e-5f);
    EXPECT_NEAR(m.m12, -0.8f, 1e-5f);
}

TEST(PageRotation, ABookletPageAnswersTheOtherWayExceptInTheSheetPassesOfSeveralPagesAHalf)
{
    struct Case
    {
        bool booklet, bookletNup;
        LONG landscape;
        WORD pages;
        bool stampPass;
        int rotated;
    };
    const Case cases[] = {
        {true, false, 0, 1, false, 1}, {true, false, 1, 1, false, 0},
        // The stamp pass of a booklet of one page a half is still on the half.
        {true, false, 0, 1, true, 1},
        {true, true, 0, 2, false, 0},  {true, true, 1, 2, false, 1},
        {true, true, 0, 2, true, 1},   {true, true, 0, 4, true, 0}, {true, true, 0, 4, false, 1},
    };
    for (const Case& c : cases) {
        auto pdev = std::make_unique<XLPDEV>();
        pdev->docSettings.booklet = c.booklet;
        pdev->layoutSettings.bookletNup = c.bookletNup;
        pdev->layoutSettings.landscape = c.landscape;
        pdev->layoutSettings.pagesPerSheet = c.pages;
        pdev->layoutSettings.nupRotated = c.pages == 2 || c.pages == 8 || c.pages == 32;
        pdev->stampPass = c.stampPass;
        EXPECT_EQ(XLIsPageRotated(pdev.get()), c.rotated)
            << (c.landscape ? "landscape" : "portrait") << ", " << c.pages << (c.stampPass ? ", stamp pass" : "");
    }
}

TEST(Booklet, TenPagesInSignaturesOfTwoSheets)
{
    EXPECT_EQ(XLBookletSignatures(10, 0, 2, nullptr), 2);
    XLPagePair pairs[2]{};
    ASSERT_EQ(XLBookletSignatures(10, 0, 2, pairs), 2);
    EXPECT_EQ(pairs[0].first, 0);
    EXPECT_EQ(pairs[0].last, 7);
    EXPECT_EQ(pairs[1].first, 8);
    EXPECT_EQ(pairs[1].last, 9);
    ASSERT_EQ(XLBookletSignatures(10, 1, 2, pairs), 2);
    EXPECT_EQ(pairs[0].first, 8);
    EXPECT_EQ(pairs[1].last, 7);
    // Three sheets a signature hold the whole booklet in one.
    ASSERT_EQ(XLBookletSignatures(10, 0, 3, pairs), 1);
    EXPECT_EQ(pairs[0].last, 9);
    EXPECT_EQ(XLBookletSignatures(0, 0, 2, pairs), 0);
}

TEST(Booklet, SheetSidesWithAndWithoutCover)
{
    EXPECT_EQ(XLBookletSheetSides(0, 9, 0), 6);
    // Ten pages and the cover's two slots fill three sheets; the cover's inner side, which holds
    // only the two empty slots, is not printed.
    EXPECT_EQ(XLBookletSheetSides(0, 9, 1), 5);
    EXPECT_EQ(XLBookletSheetSides(4, 11, 1), 4);
    EXPECT_EQ(XLBookletSheetSides(0, 7, 0), 4);
}

TEST(Booklet, EveryPageOfARangeLandsOnceOnPartnerHalves)
{
    struct Range
    {
        WORD first, last;
        int cover;
    };
    const Range ranges[] = {{0, 7, 0}, {0, 9, 0}, {0, 9, 1}, {0, 10, 1}, {8, 15, 0}, {5, 12, 0}, {0, 0, 0}, {0, 2, 1}};
    for (const Range& r : ranges) {
        for (LONG binding : {1, 2}) {
            for (int swap : {0, 1}) {
                const WORD sides = XLBookletSheetSides(r.first, r.last, r.cover);
                std::vector<int> seen(r.last + 1, 0);
                for (WORD side = 0; side < sides; ++side) {
                    const WORD left = XLBookletPagePosition(r.first, r.last, side, binding, swap, 0, r.cover);
                    const WORD right = XLBookletPagePosition(r.first, r.last, side, binding, swap, 1, r.cover);
                    for (WORD page : {left, right}) {
                        if (page == kXLNoBookletPage) continue;
                        ASSERT_GE(page, r.first);
                        ASSERT_LE(page, r.last);
                        ++seen[page];
                    }
                    // The two halves of a side are the two pages of one fold.
                    if (left != kXLNoBookletPage && right != kXLNoBookletPage) {
                        EXPECT_EQ(left + right, 2 * r.first + 2 * sides - 1);
                    }
                }
                for (WORD page = r.first; page <= r.last; ++page) {
                    EXPECT_EQ(seen[page], 1) << "pages " << r.first << "-" << r.last << (r.cover ? " with cover" : "")
                                             << ", binding " << binding << ", swap " << swap << ": page " << page;
                }
            }
        }
    }
}

TEST(Booklet, FaceCodes)
{
    struct Case
    {
        LONG sides, binding, face, code;
    };
    const Case cases[] = {
        {1, 1, 0, 3}, {1, 1, 1, 2}, {1, 1, 2, 1}, {1, 1, 3, 0}, {3, 0, 0, 1}, {3, 0, 1, 0}, {3, 0, 2, 3},
        {3, 0, 3, 2}, {2, 1, 2, 2}, {2, 0, 4, 4}, {2, 0, 7, 4}, {2, 1, -1, 4}, {1, 1, 9, 3}, {1, 0, 4, 4},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(XLBookletFaceCode(c.sides, c.binding, c.face), c.code)
            << c.sides << " sides, binding " << c.binding << ", face " << c.face;
    }
}

TEST(Booklet, HalfSheetCellOfAnA4PrintableArea)
{
    XLPaperRecord a4{};
    a4.width = 2100;
    a4.height = 2970;
    a4.printableWidth = 2020;
    a4.printableHeight = 2890;
    a4.marginLeft = a4.marginRight = a4.marginTop = a4.marginBottom = 40;
    RECTL cell{};
    SIZEL size{};
    ASSERT_EQ(XLComputeHalfSheetCell(600, &a4, 40, 40, 0, 0, &cell, &size), 0);
    const double w = 2020 * 600 / 254.0, h = 2890 * 600 / 254.0, s = std::min(w / h, 0.5 * h / w);
    EXPECT_NEAR(cell.left, 40 * 600 / 254.0, 1);
    EXPECT_NEAR(cell.right - cell.left, 0.5 * h / s, 2);
    EXPECT_NEAR(cell.bottom - cell.top, w / s, 2);
    EXPECT_NEAR(size.cx, 80 * 600 / 254.0 + 0.5 * h / s, 2);
    // The creep comes off the inner edge and the width.
    RECTL crept{};
    SIZEL creptSize{};
    ASSERT_EQ(XLComputeHalfSheetCell(600, &a4, 40, 40, 10, 20, &crept, &creptSize), 0);
    EXPECT_NEAR(cell.right - crept.right, 30 * 600 / 254.0 / s, 2);
    EXPECT_NEAR(size.cx - creptSize.cx, 30 * 600 / 254.0 / s, 2);
    EXPECT_EQ(crept.bottom, cell.bottom);
    EXPECT_EQ(XLComputeHalfSheetCell(0, &a4, 0, 0, 0, 0, &cell, &size), -1);
}

} // namespace

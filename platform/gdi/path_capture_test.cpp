// Paths on DCs with pixels: what GetPath answers for figures and for text (the glyph outlines of
// the platform's fonts), paths filled and stroked into pixels, the product of transforms, and
// bitmaps loaded from BMP files.
#include "platform/gdi.h"
#include "platform/gdi_paths.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Draws on small memory DCs and checks what comes back, as path points or as pixels. CPixels owns
// the canvas of one test, and Captured copies the DC's closed path out as points with their type
// bytes. The path tests record between BeginPath and EndPath, then capture, fill or stroke. The
// last tests combine transforms and load BMP files that BmpFile builds byte by byte, sound ones
// and damaged ones.
class CPixels
{
public:
    CPixels(int width, int height)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = CreateBitmap(width, height, 1, 32, nullptr);
        previous = SelectObject(dc, bitmap);
        const RECT all{0, 0, width, height};
        const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
        // CreateBitmap without bits leaves the contents undefined, so the white that the tests
        // compare against is painted here.
        FillRect(dc, &all, white);
        DeleteObject(white);
    }
    ~CPixels()
    {
        // The bitmap has to leave the DC before it can be deleted, so the object it displaced is
        // selected back first.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

struct CCaptured
{
    std::vector<POINT> points;
    std::vector<BYTE> types;
};

CCaptured Captured(HDC dc)
{
    CCaptured path;
    // A call with size 0 answers the number of points, and a second call with room for them copies
    // them. No path (-1) and an empty path (0) both give empty arrays.
    const int n = GetPath(dc, nullptr, nullptr, 0);
    if (n <= 0) return path;
    path.points.resize(size_t(n));
    path.types.resize(size_t(n));
    // EXPECT rather than ASSERT, because a failing ASSERT returns without a value and this
    // function must return one.
    EXPECT_EQ(GetPath(dc, path.points.data(), path.types.data(), n), n);
    return path;
}

TEST(GdiPathCapture, AnswersFiguresInLogicalUnits)
{
    CPixels canvas(50, 50);
    EXPECT_EQ(GetPath(canvas.dc, nullptr, nullptr, 0), -1) << "no path";
    EXPECT_EQ(GetLastError(), ERROR_CAN_NOT_COMPLETE);
    ASSERT_TRUE(BeginPath(canvas.dc));
    ASSERT_TRUE(Rectangle(canvas.dc, 1, 2, 11, 12));
    EXPECT_EQ(GetPath(canvas.dc, nullptr, nullptr, 0), -1) << "still open";
    ASSERT_TRUE(EndPath(canvas.dc));
    const CCaptured rectangle = Captured(canvas.dc);
    ASSERT_EQ(rectangle.points.size(), 4u);
    // PT_MOVETO is 6, PT_LINETO 2 and PT_CLOSEFIGURE 1: one move and three lines, the last of
    // which also closes the figure.
    EXPECT_EQ(rectangle.types, (std::vector<BYTE>{6, 2, 2, 2 | 1}));
    EXPECT_EQ(rectangle.points[2].x, 11);
    EXPECT_EQ(rectangle.points[2].y, 12);
    POINT few[2];
    BYTE kinds[2];
    EXPECT_EQ(GetPath(canvas.dc, few, kinds, 2), -1);
    EXPECT_EQ(GetLastError(), ERROR_BUFFER_OVERFLOW);
    // Answered in the units of the mapping in force now.
    SetMapMode(canvas.dc, MM_ANISOTROPIC);
    SetWindowExtEx(canvas.dc, 1, 1, nullptr);
    SetViewportExtEx(canvas.dc, 2, 2, nullptr);
    // One logical unit is now two pixels, so the corner at device x 11 is 5.5 units and rounds to
    // 6.
    EXPECT_EQ(Captured(canvas.dc).points[2].x, 6);
}

TEST(GdiPathCapture, TextInAPathIsItsGlyphOutlines)
{
    CPixels canvas(200, 100);
    LOGFONTW lf{};
    lf.lfHeight = -48;
    const std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    const HFONT font = CreateFontIndirectW(&lf);
    const HGDIOBJ old = SelectObject(canvas.dc, font);
    ASSERT_TRUE(BeginPath(canvas.dc));
    ASSERT_TRUE(TextOutW(canvas.dc, 10, 20, u"O", 1));
    ASSERT_TRUE(EndPath(canvas.dc));
    const CCaptured o = Captured(canvas.dc);
    size_t moves = 0, curves = 0, closes = 0;
    LONG left = 1000, right = -1000, top = 1000, bottom = -1000;
    for (size_t i = 0; i < o.types.size(); ++i) {
        moves += o.types[i] == 6;
        // The close flag is masked off because the end of a curve may carry it: 5 is PT_BEZIERTO
        // (4) with PT_CLOSEFIGURE (1).
        curves += (o.types[i] & ~1) == 4;
        closes += o.types[i] & 1;
        left = std::min(left, o.points[i].x);
        right = std::max(right, o.points[i].x);
        top = std::min(top, o.points[i].y);
        bottom = std::max(bottom, o.points[i].y);
    }
    EXPECT_EQ(moves, 2u) << "the outer and the inner contour";
    EXPECT_EQ(closes, 2u);
    EXPECT_GT(curves, 0u);
    // A cubic curve takes three points, two controls and an end.
    EXPECT_EQ(curves % 3, 0u);
    EXPECT_GE(left, 10);
    EXPECT_GT(right - left, 20);
    EXPECT_GE(top, 20);
    EXPECT_LE(bottom, 20 + 48);
    // No pixels were drawn.
    EXPECT_EQ(canvas.At(30, 45), RGB(255, 255, 255));

    // DrawTextW's lines go into the path as well, below each other.
    RECT box{0, 0, 20, 200};
    ASSERT_TRUE(BeginPath(canvas.dc));
    // The box is only 20 wide, so DT_WORDBREAK puts the words on two lines and the height returned
    // exceeds the font's 48.
    EXPECT_GT(DrawTextW(canvas.dc, u"I I", -1, &box, DT_WORDBREAK), 48);
    ASSERT_TRUE(EndPath(canvas.dc));
    const CCaptured lines = Captured(canvas.dc);
    LONG low = -1000;
    for (const POINT& p : lines.points) low = std::max(low, p.y);
    EXPECT_GT(low, 60) << "the second line lies below the first";
    SelectObject(canvas.dc, old);
    DeleteObject(font);
}

TEST(GdiPathCapture, PathsFillAndStrokeIntoPixels)
{
    CPixels canvas(40, 40);
    const HBRUSH hatch = CreateHatchBrush(1, RGB(0, 0, 255));
    const HPEN pen = CreatePen(PS_SOLID, 3, RGB(255, 0, 0));
    const HGDIOBJ oldBrush = SelectObject(canvas.dc, hatch);
    const HGDIOBJ oldPen = SelectObject(canvas.dc, pen);
    ASSERT_TRUE(BeginPath(canvas.dc));
    MoveToEx(canvas.dc, 5, 5, nullptr);
    LineTo(canvas.dc, 35, 5);
    LineTo(canvas.dc, 35, 35);
    LineTo(canvas.dc, 5, 35);
    CloseFigure(canvas.dc);
    ASSERT_TRUE(EndPath(canvas.dc));
    ASSERT_TRUE(FillPath(canvas.dc));
    // A hatched brush fills with its plain colour; outside stays white.
    EXPECT_EQ(canvas.At(20, 20), RGB(0, 0, 255));
    // The neighbouring pixel is checked too, since a hatch pattern would leave gaps between its
    // lines.
    EXPECT_EQ(canvas.At(21, 20), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(2, 2), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(36, 20), RGB(255, 255, 255));
    // Filling consumes the path, so a second call has nothing to draw and fails.
    EXPECT_FALSE(FillPath(canvas.dc)) << "the path was used";

    ASSERT_TRUE(BeginPath(canvas.dc));
    MoveToEx(canvas.dc, 5, 20, nullptr);
    LineTo(canvas.dc, 35, 20);
    ASSERT_TRUE(EndPath(canvas.dc));
    ASSERT_TRUE(StrokePath(canvas.dc));
    EXPECT_EQ(canvas.At(20, 20), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(20, 21), RGB(255, 0, 0));
    // The line lies on row 20 and a width of 3 covers rows 19 to 21, so row 23 still shows the
    // earlier fill.
    EXPECT_EQ(canvas.At(20, 23), RGB(0, 0, 255)) << "3 pixels wide";
    SelectObject(canvas.dc, oldBrush);
    SelectObject(canvas.dc, oldPen);
    DeleteObject(hatch);
    DeleteObject(pen);
}

TEST(GdiPathCapture, CombinesTransformsFirstThenSecond)
{
    const XFORM translate{1, 0, 0, 1, 100, 50};
    const XFORM scale{2, 0, 0, 2, 0, 0};
    XFORM result{};
    ASSERT_TRUE(CombineTransform(&result, &translate, &scale));
    EXPECT_EQ(result.eM11, 2);
    // The origin moves to (100, 50) and is then doubled to (200, 100). The opposite order would
    // leave the offset at (100, 50).
    EXPECT_EQ(result.eDx, 200);
    EXPECT_EQ(result.eDy, 100);
    XFORM inPlace = translate;
    // The result may be one of the operands, so no entry may be overwritten while it is still
    // needed.
    ASSERT_TRUE(CombineTransform(&inPlace, &inPlace, &scale));
    EXPECT_EQ(inPlace.eDx, 200);
    EXPECT_FALSE(CombineTransform(nullptr, &translate, &scale));
}

// A 24-bit BMP: 14 bytes of file header, 40 of information header, offsetExtra unused bytes, then
// the rows. A positive height stores the bottom row first.
std::vector<BYTE> BmpFile(LONG w, LONG h, DWORD offsetExtra = 0)
{
    // Rows are padded to a multiple of four bytes: 3 pixels take 9 bytes, rounded up to 12.
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    std::vector<BYTE> file(54 + offsetExtra + stride * size_t(h), 0);
    const auto put32 = [&](size_t at, DWORD v) { std::memcpy(&file[at], &v, 4); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, DWORD(file.size()));
    put32(10, 54 + offsetExtra);
    put32(14, 40);
    put32(18, DWORD(w));
    put32(22, DWORD(h));
    file[26] = 1;
    file[28] = 24;
    // The bottom row red, the top row blue.
    for (LONG x = 0; x < w; ++x) {
        // Pixels are stored blue, green, red, so byte 2 is the red one and byte 0 the blue one.
        file[54 + offsetExtra + size_t(x) * 3 + 2] = 255;
        file[54 + offsetExtra + stride * size_t(h - 1) + size_t(x) * 3] = 255;
    }
    return file;
}

TEST(GdiPathCapture, LoadsBitmapFilesAndRefusesDamagedOnes)
{
    const auto write = [&](const std::string& name, const std::vector<BYTE>& bytes) {
        plvtest::WriteHostFile(plvtest::Root() + "/" + name,
                               std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
        const std::string path = plvtest::Root() + "/" + name;
        return std::u16string(path.begin(), path.end());
    };
    // The gap of 8 bytes shows whether the loader follows the pixel offset in the header instead
    // of assuming 54.
    for (DWORD gap : {0u, 8u}) {
        SCOPED_TRACE(gap);
        const std::u16string path = write("ok.bmp", BmpFile(3, 2, gap));
        const auto bitmap = static_cast<HBITMAP>(
            LoadImageW(nullptr, path.c_str(), 0, 0, 0, LR_LOADFROMFILE | LR_CREATEDIBSECTION));
        ASSERT_NE(bitmap, nullptr);
        BITMAP bm{};
        ASSERT_EQ(GetObjectW(bitmap, sizeof(bm), &bm), int(sizeof(bm)));
        EXPECT_EQ(bm.bmWidth, 3);
        EXPECT_EQ(bm.bmHeight, 2);
        const HDC dc = CreateCompatibleDC(nullptr);
        const HGDIOBJ old = SelectObject(dc, bitmap);
        EXPECT_EQ(GetPixel(dc, 0, 0), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(dc, 2, 1), RGB(255, 0, 0));
        SelectObject(dc, old);
        DeleteDC(dc);
        DeleteObject(bitmap);
    }
    std::vector<BYTE> cut = BmpFile(3, 2);
    // The 78-byte file loses 4 bytes, so its last row is incomplete.
    cut.resize(cut.size() - 4);
    std::vector<BYTE> offset = BmpFile(3, 2);
    // Byte 10 is the low byte of the pixel offset, and 200 lies past the end of the 78 bytes.
    offset[10] = 200;
    for (const auto& [name, bytes] : {std::pair<const char*, std::vector<BYTE>>{"cut.bmp", cut},
                                      {"offset.bmp", offset},
                                      {"text.bmp", std::vector<BYTE>{'h', 'e', 'l', 'l', 'o'}}}) {
        SCOPED_TRACE(name);
        const std::u16string path = write(name, bytes);
        SetLastError(0);
        EXPECT_EQ(LoadImageW(nullptr, path.c_str(), 0, 0, 0, LR_LOADFROMFILE), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    }
    SetLastError(0);
    EXPECT_EQ(LoadImageW(nullptr, u"/no/such/file.bmp", 0, 0, 0, LR_LOADFROMFILE), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
}

} // namespace

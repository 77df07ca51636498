/*
 * These tests drive the GDI layer through its public calls and compare single pixels read back
 * with GetPixel against values worked out in the test. Most drawing goes onto a small canvas that
 * owns a memory DC and bitmap, so a test can draw, read and compare without a window. Helpers
 * build DIBs in memory, find the box of drawn pixels, or return a text drawing as a list of pixels
 * for comparison with another. Bitmaps and icons come from a test resource library loaded as data.
 * One rule of order runs through the tests: an object still selected in a DC is not deleted, so it
 * is swapped out before DeleteObject.
 */
#include "platform/gdi.h"

#include "platform/controls/controls.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/resources.h"
#include "platform/testdata/resource_ids.h"
#include "platform/testing/testing.h"
#include "platform/window.h"

#include <filesystem>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A memory DC with a fresh colour bitmap of its own, filled with one colour.
class CCanvas
{
public:
    // The bitmap must be selected before the fill, since FillRect paints whatever bitmap the DC
    // holds. A 1-bit canvas skips the fill and ignores the colour, so its callers write the pixels
    // themselves.
    CCanvas(int width, int height, COLORREF fill = RGB(255, 255, 255), UINT bits = 32)
    {
        dc = CreateCompatibleDC(nullptr);
        bitmap = bits == 1 ? CreateBitmap(width, height, 1, 1, nullptr) : CreateBitmap(width, height, 1, bits, nullptr);
        previous = SelectObject(dc, bitmap);
        if (bits != 1) {
            const HBRUSH brush = CreateSolidBrush(fill);
            const RECT all{0, 0, width, height};
            FillRect(dc, &all, brush);
            DeleteObject(brush);
        }
    }
    // The order matters: the bitmap has to leave the DC before it can be deleted. Pens, brushes
    // and fonts that a test selected are not owned here and stay the test's to delete.
    ~CCanvas()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    // A copy would hold the same handles, and both destructors would then delete them.
    CCanvas(const CCanvas&) = delete;
    CCanvas& operator=(const CCanvas&) = delete;

    // The result is a COLORREF even on a 1-bit canvas, where a 1 reads as white and a 0 as black.
    COLORREF At(int x, int y) const { return GetPixel(dc, x, y); }

    HDC dc;
    HBITMAP bitmap;
    // The 1 x 1 bitmap the DC was created with. It goes back in at destruction, and a test can
    // select it earlier to release the canvas's own bitmap.
    HGDIOBJ previous;
};

// The result of a ternary code for one bit of pattern, source and destination, by its truth
// table: the code's bit numbered P * 4 + S * 2 + D.
DWORD TruthBit(BYTE code, DWORD p, DWORD s, DWORD d)
{
    // SRCCOPY has the code 0xCC, with bits 2, 3, 6 and 7 set. For P = 0, S = 1, D = 0 the index is
    // 2 and the result 1; for S = 0 the indexes are 0, 1, 4 and 5, which all give 0.
    return (code >> (p * 4 + s * 2 + d)) & 1;
}

// The code applied bit by bit to 24-bit colours.
COLORREF ByTruthTable(BYTE code, COLORREF p, COLORREF s, COLORREF d)
{
    COLORREF out = 0;
    // The loop stops at bit 23, so the top byte of the result stays 0, as it is in the colours
    // GetPixel returns for pixels inside a bitmap.
    for (int b = 0; b < 24; ++b) out |= TruthBit(code, (p >> b) & 1, (s >> b) & 1, (d >> b) & 1) << b;
    return out;
}

TEST(PlvRaster, EveryTernaryCodeFollowsItsTruthTable)
{
    // Pixels 0..7 carry each combination of pattern, source and destination as black or white;
    // pixels 8 and 9 carry mixed colours whose bits differ per channel.
    const COLORREF mixedP[] = {RGB(0x12, 0x34, 0x56), RGB(0xF0, 0x0F, 0xAA)};
    const COLORREF mixedS[] = {RGB(0x0F, 0xF0, 0x3C), RGB(0x55, 0xAA, 0x01)};
    const COLORREF mixedD[] = {RGB(0x00, 0xFF, 0x81), RGB(0xC3, 0x7E, 0x99)};
    // The argument `which` is 0 for pattern, 1 for source and 2 for destination, so a pixel's
    // number below 8 is also its index in the truth table. Pixel 5 is 101 in binary: white
    // pattern, black source, white destination.
    const auto valueOf = [&](int i, int which) -> COLORREF {
        if (i >= 8) return which == 0 ? mixedP[i - 8] : which == 1 ? mixedS[i - 8] : mixedD[i - 8];
        const int bit = (i >> (2 - which)) & 1;
        return bit ? 0xFFFFFF : 0;
    };
    // The pattern is as wide as the destination, so brush pixel i falls on destination pixel i and
    // nothing repeats.
    CCanvas pattern(10, 1), source(10, 1);
    for (int i = 0; i < 10; ++i) {
        SetPixel(pattern.dc, i, 0, valueOf(i, 0));
        SetPixel(source.dc, i, 0, valueOf(i, 1));
    }
    const HBRUSH brush = CreatePatternBrush(pattern.bitmap);
    ASSERT_TRUE(brush);
    for (int code = 0; code < 256; ++code) {
        SCOPED_TRACE(code);
        // The blit overwrites its destination, so each code needs a new canvas with the starting
        // values set again.
        CCanvas dest(10, 1);
        for (int i = 0; i < 10; ++i) SetPixel(dest.dc, i, 0, valueOf(i, 2));
        const HGDIOBJ old = SelectObject(dest.dc, brush);
        // The code travels in bits 16 to 23 of the raster operation. The low word, which the named
        // constants fill (SRCCOPY is 0x00CC0020), is zero here, so the result has to come from the
        // code byte alone.
        ASSERT_TRUE(BitBlt(dest.dc, 0, 0, 10, 1, source.dc, 0, 0, static_cast<DWORD>(code) << 16));
        // The brush is shared by all 256 rounds and must be out of each DC by the time it is
        // deleted after the loop.
        SelectObject(dest.dc, old);
        for (int i = 0; i < 10; ++i)
            ASSERT_EQ(dest.At(i, 0), ByTruthTable(static_cast<BYTE>(code), valueOf(i, 0), valueOf(i, 1), valueOf(i, 2)))
                << "pixel " << i;
    }
    DeleteObject(brush);
}

TEST(PlvRaster, NamedCodesDoWhatTheirNamesSay)
{
    const COLORREF s = RGB(0x30, 0xC0, 0x5A), d = RGB(0x96, 0x0F, 0xF0);
    // The inverted values are masked because ~ also sets the unused top byte: s is 0x5AC030, ~s is
    // 0xFFA53FCF, and the colour to expect is 0xA53FCF.
    const struct
    {
        DWORD rop;
        COLORREF expected;
    } cases[] = {
        {SRCCOPY, s},
        {SRCAND, s & d},
        {SRCPAINT, s | d},
        {MERGEPAINT, (~s | d) & 0xFFFFFF},
        {NOTSRCCOPY, ~s & 0xFFFFFF},
        {SRCINVERT, s ^ d},
        {DSTINVERT, ~d & 0xFFFFFF},
        {BLACKNESS, 0},
        {WHITENESS, 0xFFFFFF},
    };
    CCanvas source(3, 3, s);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rop);
        CCanvas dest(3, 3, d);
        // One pixel in the middle of a 3 x 3 canvas leaves a border on all sides, which shows any
        // write outside the rectangle.
        ASSERT_TRUE(BitBlt(dest.dc, 1, 1, 1, 1, source.dc, 0, 0, c.rop));
        EXPECT_EQ(dest.At(1, 1), c.expected);
        EXPECT_EQ(dest.At(0, 0), d); // outside the rectangle
        EXPECT_EQ(dest.At(2, 1), d);
    }
}

TEST(PlvRaster, DepthChangesUseTheDcsColours)
{
    // Colour to monochrome: the source DC's background colour becomes 1, every other colour 0.
    CCanvas colour(4, 1);
    // The last colour differs from the background colour by 1 in blue, so the test fails if the
    // match is by nearness instead of equality.
    const COLORREF row[] = {RGB(255, 0, 255), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 0, 254)};
    for (int i = 0; i < 4; ++i) SetPixel(colour.dc, i, 0, row[i]);
    // The colour is set on the source DC, because that is the one consulted when colour turns into
    // monochrome. In the other direction, further down, the destination DC's colours count.
    SetBkColor(colour.dc, RGB(255, 0, 255));
    CCanvas mono(4, 1, 0, 1);
    ASSERT_TRUE(BitBlt(mono.dc, 0, 0, 4, 1, colour.dc, 0, 0, SRCCOPY));
    EXPECT_EQ(mono.At(0, 0), RGB(255, 255, 255));
    EXPECT_EQ(mono.At(1, 0), 0u);
    EXPECT_EQ(mono.At(2, 0), 0u); // white is not the background colour
    EXPECT_EQ(mono.At(3, 0), 0u);

    // Monochrome to colour: 1 takes the destination's background colour, 0 its text colour.
    CCanvas dest(4, 1, RGB(9, 9, 9));
    SetTextColor(dest.dc, RGB(200, 10, 10));
    SetBkColor(dest.dc, RGB(10, 10, 200));
    ASSERT_TRUE(BitBlt(dest.dc, 0, 0, 4, 1, mono.dc, 0, 0, SRCCOPY));
    // The monochrome row now holds 1, 0, 0, 0, so the first pixel takes the background colour and
    // the second the text colour.
    EXPECT_EQ(dest.At(0, 0), RGB(10, 10, 200));
    EXPECT_EQ(dest.At(1, 0), RGB(200, 10, 10));

    // A monochrome pattern brush likewise: 0 bits in the text colour, 1 bits in the background.
    const BYTE bits[] = {0xA0, 0, 0x50, 0}; // 4 x 2: 1010 / 0101, rows of one even byte count
    const HBITMAP patternBits = CreateBitmap(4, 2, 1, 1, bits);
    const HBRUSH brush = CreatePatternBrush(patternBits);
    CCanvas painted(8, 2);
    SetTextColor(painted.dc, RGB(0, 128, 0));
    SetBkColor(painted.dc, RGB(255, 255, 0));
    SelectObject(painted.dc, brush);
    // The area is twice as wide as the 4 x 2 brush, so the pattern must also repeat correctly from
    // column 4 on.
    ASSERT_TRUE(PatBlt(painted.dc, 0, 0, 8, 2, PATCOPY));
    // Row 0 begins 1010 and row 1 begins 0101, so the 1 bits, painted in the background colour,
    // sit where x + y is even.
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 8; ++x)
            EXPECT_EQ(painted.At(x, y), ((x + y) % 2 == 0) ? RGB(255, 255, 0) : RGB(0, 128, 0)) << x << "," << y;
    // The stock brush takes the place of the pattern brush so that the latter can be deleted while
    // the canvas still exists.
    SelectObject(painted.dc, GetStockObject(WHITE_BRUSH));
    DeleteObject(brush);
    DeleteObject(patternBits);
}

TEST(PlvRaster, StretchBltMapsEachPixelFromTheSource)
{
    // The 144-dpi picture: a 100 x 50 bitmap drawn at 150 x 75.
    CCanvas source(100, 50);
    // Red holds the column and green the row, so a wrong pixel in the stretched picture tells
    // which source pixel it came from.
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 100; ++x) SetPixel(source.dc, x, y, RGB(x, y, (x * 7 + y) & 0xFF));
    CCanvas dest(160, 80, RGB(1, 2, 3));
    ASSERT_TRUE(StretchBlt(dest.dc, 0, 0, 150, 75, source.dc, 0, 0, 100, 50, SRCCOPY));
    for (int y = 0; y < 75; ++y)
        for (int x = 0; x < 150; ++x) {
            // Integer division rounds down, so three destination columns share two source columns:
            // x = 0 to 5 read columns 0, 0, 1, 2, 2, 3, and x = 149 reads 99, the last one.
            const int sx = x * 100 / 150, sy = y * 50 / 75;
            ASSERT_EQ(dest.At(x, y), RGB(sx, sy, (sx * 7 + sy) & 0xFF)) << x << "," << y;
        }
    // Column 150 and row 75 are the first ones past the stretched picture and must keep the
    // canvas's fill.
    EXPECT_EQ(dest.At(150, 10), RGB(1, 2, 3));
    EXPECT_EQ(dest.At(10, 75), RGB(1, 2, 3));
    // Shrinking keeps every second pixel; a negative width mirrors.
    CCanvas half(50, 25);
    ASSERT_TRUE(StretchBlt(half.dc, 0, 0, 50, 25, source.dc, 0, 0, 100, 50, SRCCOPY));
    EXPECT_EQ(half.At(7, 3), source.At(14, 6));
    CCanvas mirror(100, 1);
    // The drawing starts at column 99 and runs left for 100 pixels, so source column 0 lands on 99
    // and source column 99 on 0.
    ASSERT_TRUE(StretchBlt(mirror.dc, 99, 0, -100, 1, source.dc, 0, 0, 100, 1, SRCCOPY));
    EXPECT_EQ(mirror.At(99, 0), source.At(0, 0));
    EXPECT_EQ(mirror.At(0, 0), source.At(99, 0));
}

TEST(PlvRaster, MagentaMaskKeepsTheBackgroundUnderTransparentPixels)
{
    // The layer: magenta with a blue square and a red dot.
    constexpr int w = 12, h = 8;
    CCanvas image(w, h, RGB(255, 0, 255));
    const HBRUSH blue = CreateSolidBrush(RGB(0, 0, 255));
    const RECT square{2, 2, 6, 6};
    FillRect(image.dc, &square, blue);
    DeleteObject(blue);
    SetPixel(image.dc, 9, 1, RGB(255, 0, 0));
    // The image is changed by the MERGEPAINT step below, so an untouched copy is kept for the
    // final comparison.
    CCanvas original(w, h);
    BitBlt(original.dc, 0, 0, w, h, image.dc, 0, 0, SRCCOPY);

    // Masks: magenta becomes white in a monochrome copy; its inverse in colour is MERGEPAINTed
    // onto the image, which turns the magenta areas white.
    CCanvas monoMask(w, h, 0, 1);
    // The source's background colour decides which pixels become 1 in the monochrome copy, so it
    // has to be magenta before the blit. The old colour is put back afterwards.
    const COLORREF oldBk = SetBkColor(image.dc, RGB(255, 0, 255));
    ASSERT_TRUE(BitBlt(monoMask.dc, 0, 0, w, h, image.dc, 0, 0, SRCCOPY));
    SetBkColor(image.dc, oldBk);
    CCanvas mask(w, h);
    // Going to colour, a magenta pixel's 1 would become the default white background, and the
    // inversion makes it black. The mask ends up black where the layer is transparent and white
    // where it has a picture.
    ASSERT_TRUE(BitBlt(mask.dc, 0, 0, w, h, monoMask.dc, 0, 0, NOTSRCCOPY));
    // MERGEPAINT computes ~source | destination. A black mask pixel inverts to white and wipes out
    // the magenta; a white one inverts to 0 and leaves the picture as it was.
    ASSERT_TRUE(BitBlt(image.dc, 0, 0, w, h, mask.dc, 0, 0, MERGEPAINT));

    // Composed over a background that is not plain.
    CCanvas target(w + 4, h + 4, RGB(0, 160, 0));
    // This lands on layer pixel (1, 1), which is magenta, so the odd background pixel must still
    // be there at the end.
    SetPixel(target.dc, 3, 3, RGB(7, 7, 7));
    CCanvas before(w + 4, h + 4);
    BitBlt(before.dc, 0, 0, w + 4, h + 4, target.dc, 0, 0, SRCCOPY);
    // The OR must come before the AND. It turns the background white under the picture, and the
    // AND then leaves the picture's own colour there: a blue pixel gives white & blue = blue.
    // Under magenta the mask is black and the image white, so both steps keep the background. In
    // the reverse order the OR would turn the picture white.
    ASSERT_TRUE(BitBlt(target.dc, 2, 2, w, h, mask.dc, 0, 0, SRCPAINT));
    ASSERT_TRUE(BitBlt(target.dc, 2, 2, w, h, image.dc, 0, 0, SRCAND));
    for (int y = 0; y < h + 4; ++y)
        for (int x = 0; x < w + 4; ++x) {
            const bool inside = x >= 2 && y >= 2 && x < w + 2 && y < h + 2;
            // Testing `inside` first keeps the original from being read at coordinates outside it;
            // pixels around the layer count as transparent and must match the background.
            const bool magenta = !inside || original.At(x - 2, y - 2) == RGB(255, 0, 255);
            ASSERT_EQ(target.At(x, y), magenta ? before.At(x, y) : original.At(x - 2, y - 2)) << x << "," << y;
        }
}

TEST(PlvRaster, ShapesFillWithTheBrushAndOutlineWithThePen)
{
    CCanvas canvas(20, 20);
    const HPEN pen = CreatePen(PS_SOLID, 2, RGB(255, 0, 0));
    const HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(canvas.dc, pen);
    SelectObject(canvas.dc, brush);
    // The box covers columns 2 to 11 and rows 3 to 9. With the outline 2 pixels thick, (4, 5) is
    // the first pixel that shows the brush.
    ASSERT_TRUE(Rectangle(canvas.dc, 2, 3, 12, 10));
    EXPECT_EQ(canvas.At(2, 3), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(3, 4), RGB(255, 0, 0));   // the pen is 2 wide, inside the box
    EXPECT_EQ(canvas.At(11, 9), RGB(255, 0, 0));  // the last column and row of the box
    EXPECT_EQ(canvas.At(12, 9), RGB(255, 255, 255)); // right and bottom edges excluded
    EXPECT_EQ(canvas.At(11, 10), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(4, 5), RGB(0, 0, 255));

    // Without an outline the brush alone forms the ellipse, so its edge pixels can be checked.
    // This also takes the red pen out of the DC, which its deletion below depends on.
    SelectObject(canvas.dc, GetStockObject(NULL_PEN));
    ASSERT_TRUE(Ellipse(canvas.dc, 0, 10, 10, 20));
    EXPECT_EQ(canvas.At(5, 15), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(0, 10), RGB(255, 255, 255)); // the corners stay
    EXPECT_EQ(canvas.At(9, 19), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(0, 15), RGB(0, 0, 255)); // the sides touch the box
    EXPECT_EQ(canvas.At(9, 14), RGB(0, 0, 255));

    // Selected objects are not deleted; free ones are.
    EXPECT_FALSE(DeleteObject(brush));
    // Selecting stock objects releases the test's own: the same DeleteObject call that was refused
    // a moment ago now succeeds.
    SelectObject(canvas.dc, GetStockObject(BLACK_PEN));
    SelectObject(canvas.dc, GetStockObject(WHITE_BRUSH));
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(pen));
    LOGPEN lp{};
    // GetObjectW returns the number of bytes it wrote, so a full LOGPEN shows that the stock pen
    // can still be read.
    EXPECT_EQ(GetObjectW(GetStockObject(BLACK_PEN), sizeof(lp), &lp), static_cast<int>(sizeof(lp)));
    EXPECT_EQ(lp.lopnStyle, static_cast<UINT>(PS_SOLID));

    // A system colour index + 1 stands for its brush.
    const RECT r{15, 0, 20, 5};
    // The 1 is added because index 0 is itself a system colour and would otherwise be the same as
    // a null brush.
    ASSERT_TRUE(FillRect(canvas.dc, &r, reinterpret_cast<HBRUSH>(static_cast<ULONG_PTR>(COLOR_HIGHLIGHT + 1))));
    EXPECT_EQ(canvas.At(17, 2), GetSysColor(COLOR_HIGHLIGHT));
}

TEST(PlvRaster, BitmapsAndMemoryDcs)
{
    const HDC memory = CreateCompatibleDC(nullptr);
    ASSERT_EQ(GetObjectType(memory), OBJ_MEMDC);
    // A memory DC starts with a 1 x 1 monochrome bitmap, so a bitmap compatible with it is
    // monochrome; one compatible with the screen has colour.
    BITMAP bm{};
    ASSERT_EQ(GetObjectW(GetCurrentObject(memory, OBJ_BITMAP), sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmWidth, 1);
    EXPECT_EQ(bm.bmBitsPixel, 1);
    const HBITMAP mono = CreateCompatibleBitmap(memory, 10, 3);
    ASSERT_EQ(GetObjectW(mono, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmBitsPixel, 1);
    // Ten 1-bit pixels need 2 bytes, and rows of such a bitmap are padded to whole 16-bit words.
    // The 32-bit bitmap below needs 10 * 4 = 40.
    EXPECT_EQ(bm.bmWidthBytes, 2);
    const HDC screen = GetDC(nullptr);
    const HBITMAP colour = CreateCompatibleBitmap(screen, 10, 3);
    ASSERT_EQ(GetObjectW(colour, sizeof(bm), &bm), static_cast<int>(sizeof(bm)));
    EXPECT_EQ(bm.bmBitsPixel, 32);
    EXPECT_EQ(bm.bmWidthBytes, 40);
    EXPECT_EQ(GetDeviceCaps(screen, BITSPIXEL), 32);
    // A DC obtained with GetDC is given back with ReleaseDC; the ones from CreateCompatibleDC are
    // ended with DeleteDC.
    ReleaseDC(nullptr, screen);

    // A bitmap lives in one DC at a time and is not deleted while selected.
    const HGDIOBJ first = SelectObject(memory, colour);
    ASSERT_TRUE(first);
    const HDC other = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(other, colour), nullptr);
    EXPECT_FALSE(DeleteObject(colour));
    // SelectObject returns the object it replaces, which confirms that the refused selection and
    // deletion left the bitmap in its first DC.
    EXPECT_EQ(SelectObject(memory, first), colour);
    EXPECT_TRUE(DeleteObject(colour));
    EXPECT_TRUE(DeleteObject(mono));
    DeleteDC(other);
    DeleteDC(memory);

    // Absurd sizes fail instead of allocating.
    SetLastError(0);
    // At 4 bytes a pixel this would take 40,000,000,000 bytes, more than a 32-bit size can hold.
    EXPECT_EQ(CreateBitmap(100000, 100000, 1, 32, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(CreateBitmap(4, 4, 1, 3, nullptr), nullptr);

    // Initial bits of a monochrome bitmap: rows of whole words, the first bit leftmost.
    const BYTE bits[] = {0x80, 0x00, 0x01, 0x00};
    CCanvas probe(1, 1);
    // Each row is 2 bytes. In row 0 the top bit of 0x80 is pixel 0; in row 1 the lowest bit of
    // 0x01 is pixel 7.
    const HBITMAP b = CreateBitmap(16, 2, 1, 1, bits);
    const HGDIOBJ old = SelectObject(probe.dc, b);
    EXPECT_EQ(GetPixel(probe.dc, 0, 0), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(probe.dc, 1, 0), 0u);
    EXPECT_EQ(GetPixel(probe.dc, 7, 1), RGB(255, 255, 255));
    // Column 16 is one past the last, and reading outside the bitmap gives CLR_INVALID instead of
    // a colour.
    EXPECT_EQ(GetPixel(probe.dc, 16, 0), CLR_INVALID);
    SelectObject(probe.dc, old);
    DeleteObject(b);
}

// A DIB of 40-byte header, a colour table and rows.
struct CDib
{
    std::vector<BYTE> bytes;
    // The pointer leads into `bytes`, so it is good only until the vector is resized or destroyed.
    BITMAPINFO* Info() { return reinterpret_cast<BITMAPINFO*>(bytes.data()); }
};

// The rows are appended as given, so the caller pads each to a multiple of 4 bytes and orders them
// to suit the sign of the height. The pixels begin at 40 + 4 * table entries, which is where the
// tests' offsets 40, 48 and 52 come from.
CDib MakeDib(int width, int height, WORD bits, std::vector<RGBQUAD> table, const std::vector<BYTE>& rows)
{
    CDib dib;
    // The fields not set below stay zero, which makes the DIB uncompressed (BI_RGB is 0).
    BITMAPINFOHEADER h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = bits;
    h.biClrUsed = static_cast<DWORD>(table.size());
    dib.bytes.resize(40 + 4 * table.size());
    std::memcpy(dib.bytes.data(), &h, 40);
    // An empty vector may return a null data pointer, which memcpy does not allow even for zero
    // bytes.
    if (!table.empty()) std::memcpy(dib.bytes.data() + 40, table.data(), 4 * table.size());
    dib.bytes.insert(dib.bytes.end(), rows.begin(), rows.end());
    return dib;
}

TEST(PlvRaster, DibsInAndOut)
{
    CCanvas canvas(2, 2);
    // 24 bits, bottom-up: the first row stored is the bottom one.
    const std::vector<BYTE> rows24 = {0, 0, 255, 0, 255, 0, 0, 0, // bottom: red, green
                                      255, 0, 0, 255, 255, 255, 0, 0}; // top: blue, white
    // Two 3-byte pixels make 6 bytes, so each row carries 2 bytes of padding. Each pixel is stored
    // blue first: 0, 0, 255 is red.
    CDib dib = MakeDib(2, 2, 24, {}, rows24);
    const BYTE* bits = dib.bytes.data() + 40;
    ASSERT_EQ(SetDIBits(canvas.dc, canvas.bitmap, 0, 2, bits, dib.Info(), DIB_RGB_COLORS), 2);
    EXPECT_EQ(canvas.At(0, 1), RGB(255, 0, 0));
    EXPECT_EQ(canvas.At(1, 1), RGB(0, 255, 0));
    EXPECT_EQ(canvas.At(0, 0), RGB(0, 0, 255));
    EXPECT_EQ(canvas.At(1, 0), RGB(255, 255, 255));

    // Read back top-down at 32 bits.
    BITMAPINFO out{};
    // With the size filled in, a bit count of 0 and no buffer, GetDIBits describes the bitmap in
    // the header instead of copying pixels.
    out.bmiHeader.biSize = 40;
    ASSERT_EQ(GetDIBits(canvas.dc, canvas.bitmap, 0, 0, nullptr, &out, DIB_RGB_COLORS), 1);
    EXPECT_EQ(out.bmiHeader.biWidth, 2);
    EXPECT_EQ(out.bmiHeader.biBitCount, 32);
    // A negative height asks for the top row first. Two rows of two 4-byte pixels fill the 16-byte
    // buffer, so byte 0 starts pixel (0, 0), blue, and byte 8 starts pixel (0, 1), red.
    out.bmiHeader.biHeight = -2;
    std::vector<BYTE> pixels(16);
    ASSERT_EQ(GetDIBits(canvas.dc, canvas.bitmap, 0, 2, pixels.data(), &out, DIB_RGB_COLORS), 2);
    EXPECT_EQ((std::vector<BYTE>(pixels.begin(), pixels.begin() + 4)), (std::vector<BYTE>{255, 0, 0, 0}));
    EXPECT_EQ((std::vector<BYTE>(pixels.begin() + 8, pixels.begin() + 12)), (std::vector<BYTE>{0, 0, 255, 0}));

    // 1 bit through its colour table, stretched into the DC; 4 bits top-down.
    CDib mono = MakeDib(2, 1, 1, {{0, 0, 200, 0}, {50, 60, 70, 0}}, {0x40, 0, 0, 0});
    CCanvas target(4, 2);
    // The bits of 0x40 begin 01, so the left pixel uses table entry 0 and the right one entry 1.
    // Entries store blue first, which is why {50, 60, 70} reads back as RGB(70, 60, 50). The
    // result counts source rows, hence 1 although two rows are painted.
    ASSERT_EQ(StretchDIBits(target.dc, 0, 0, 4, 2, 0, 0, 2, 1, mono.bytes.data() + 48, mono.Info(), DIB_RGB_COLORS,
                            SRCCOPY),
              1);
    EXPECT_EQ(target.At(0, 0), RGB(200, 0, 0));
    EXPECT_EQ(target.At(3, 1), RGB(70, 60, 50));
    CDib nibbles = MakeDib(3, -2, 4, {{0, 0, 0, 0}, {255, 0, 0, 0}, {0, 255, 0, 0}}, {0x12, 0x00, 0, 0, 0x21, 0x10, 0, 0});
    // The high half of a byte is the left pixel: 0x12, 0x00 gives entries 1, 2, 0 for the top row,
    // and 0x21, 0x10 gives 2, 1, 1 for the second. The table has three entries, so the pixels
    // start at 40 + 12 = 52.
    const HBITMAP made = CreateDIBitmap(target.dc, &nibbles.Info()->bmiHeader, CBM_INIT, nibbles.bytes.data() + 52,
                                        nibbles.Info(), DIB_RGB_COLORS);
    ASSERT_TRUE(made);
    CCanvas probe(1, 1);
    SelectObject(probe.dc, made);
    EXPECT_EQ(GetPixel(probe.dc, 0, 0), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(probe.dc, 1, 0), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(probe.dc, 0, 1), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(probe.dc, 1, 1), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(probe.dc, 2, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(probe.dc, 2, 1), RGB(0, 0, 255));
    // The canvas's own bitmap goes back in, which frees the made one for deletion.
    SelectObject(probe.dc, probe.bitmap);
    DeleteObject(made);
}

TEST(PlvRaster, DamagedDibHeadersAreRefused)
{
    CCanvas canvas(2, 2);
    // The original 1 x 1 bitmap goes into the DC so that the canvas's bitmap is not selected while
    // SetDIBits is asked to write to it.
    SelectObject(canvas.dc, canvas.previous);
    const std::vector<BYTE> rows(64, 0);
    // Each case spoils a header that is otherwise valid, so the error can be put down to that one
    // change. A 1-bit DIB, for example, has two possible pixel values, so a table of three colours
    // is refused.
    const struct
    {
        const char* what;
        void (*damage)(BITMAPINFOHEADER&);
        DWORD error;
    } cases[] = {
        {"a core header", [](BITMAPINFOHEADER& h) { h.biSize = 12; }, ERROR_INVALID_PARAMETER},
        {"a header longer than any", [](BITMAPINFOHEADER& h) { h.biSize = 4000; }, ERROR_INVALID_PARAMETER},
        {"no width", [](BITMAPINFOHEADER& h) { h.biWidth = 0; }, ERROR_INVALID_PARAMETER},
        {"a negative width", [](BITMAPINFOHEADER& h) { h.biWidth = -2; }, ERROR_INVALID_PARAMETER},
        {"two planes", [](BITMAPINFOHEADER& h) { h.biPlanes = 2; }, ERROR_INVALID_PARAMETER},
        {"3 bits", [](BITMAPINFOHEADER& h) { h.biBitCount = 3; }, ERROR_INVALID_PARAMETER},
        {"run-length compression", [](BITMAPINFOHEADER& h) { h.biCompression = 1; }, ERROR_INVALID_PARAMETER},
        {"bit fields at 24 bits", [](BITMAPINFOHEADER& h) { h.biCompression = BI_BITFIELDS; }, ERROR_INVALID_PARAMETER},
        {"a colour table too long", [](BITMAPINFOHEADER& h) { h.biBitCount = 1, h.biClrUsed = 3; }, ERROR_INVALID_PARAMETER},
        {"absurd dimensions", [](BITMAPINFOHEADER& h) { h.biWidth = 1 << 20, h.biHeight = 1 << 20; }, ERROR_NOT_ENOUGH_MEMORY},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh header is built each round, so damage from one case does not carry over into the
        // next.
        CDib dib = MakeDib(2, 2, 24, {}, rows);
        c.damage(dib.Info()->bmiHeader);
        SetLastError(0);
        EXPECT_EQ(SetDIBits(canvas.dc, canvas.bitmap, 0, 2, rows.data(), dib.Info(), DIB_RGB_COLORS), 0);
        EXPECT_EQ(GetLastError(), c.error);
        // The second entry point is given the same header and must refuse it too, returning 0
        // rows.
        EXPECT_EQ(StretchDIBits(canvas.dc, 0, 0, 2, 2, 0, 0, 2, 2, rows.data(), dib.Info(), DIB_RGB_COLORS, SRCCOPY), 0);
    }
    SelectObject(canvas.dc, canvas.bitmap);
}

TEST(PlvRaster, PalettesAreKeptOnATrueColourScreen)
{
    // LOGPALETTE ends in an array of one entry. The two in `more` follow it directly in memory,
    // which gives the three entries the header announces.
    struct
    {
        LOGPALETTE head;
        PALETTEENTRY more[2];
    } lp{{0x300, 3, {{255, 0, 0, 0}}}, {{0, 255, 0, 0}, {0, 0, 255, 0}}};
    const HPALETTE palette = CreatePalette(&lp.head);
    ASSERT_TRUE(palette);
    CCanvas canvas(1, 1);
    const HPALETTE old = SelectPalette(canvas.dc, palette, FALSE);
    EXPECT_EQ(old, GetStockObject(DEFAULT_PALETTE));
    EXPECT_EQ(RealizePalette(canvas.dc), 3u);
    PALETTEENTRY e[3]{};
    // Three entries are asked for from index 1, but only 1 and 2 exist, so 2 are copied and e[1]
    // is the palette's last entry, blue.
    EXPECT_EQ(GetPaletteEntries(palette, 1, 3, e), 2u);
    EXPECT_EQ(e[1].peBlue, 255);
    // A palette follows the same rule as other objects: it cannot be deleted until the DC has its
    // old one back.
    EXPECT_FALSE(DeleteObject(palette));
    SelectPalette(canvas.dc, old, FALSE);
    EXPECT_TRUE(DeleteObject(palette));
    LOGPALETTE bad{0x200, 1, {}};
    EXPECT_EQ(CreatePalette(&bad), nullptr);
}

// The bounding box of the pixels that differ from `background`.
RECT Inked(const CCanvas& canvas, int width, int height, COLORREF background)
{
    // The box starts inside out, so the first differing pixel sets all four sides: a lone pixel at
    // (3, 4) gives 3, 4, 4, 5. If nothing differs, the right side stays 0, left of the left one.
    RECT box{width, height, 0, 0};
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (canvas.At(x, y) != background) {
                box.left = std::min<LONG>(box.left, x);
                box.top = std::min<LONG>(box.top, y);
                box.right = std::max<LONG>(box.right, x + 1);
                box.bottom = std::max<LONG>(box.bottom, y + 1);
            }
    return box;
}

HFONT SansFont(int pixels)
{
    // A negative height asks for that character height; a positive one would mean the whole cell,
    // with its internal leading.
    return CreateFontW(-pixels, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"DejaVu Sans");
}

TEST(PlvRaster, TextStaysInsideItsMeasuredExtent)
{
    CCanvas canvas(200, 40);
    const HFONT font = SansFont(15);
    SelectObject(canvas.dc, font);
    SetTextColor(canvas.dc, RGB(200, 0, 0));
    SetBkMode(canvas.dc, TRANSPARENT);
    const std::u16string text = u"Printer Preferences";
    SIZE extent{};
    ASSERT_TRUE(GetTextExtentPoint32W(canvas.dc, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()), &extent));
    ASSERT_TRUE(TextOutW(canvas.dc, 10, 5, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size())));
    const RECT inked = Inked(canvas, 200, 40, RGB(255, 255, 255));
    EXPECT_GE(inked.left, 10);
    EXPECT_GE(inked.top, 5);
    EXPECT_LE(inked.right, 10 + extent.cx);
    EXPECT_LE(inked.bottom, 5 + extent.cy);
    // The checks above would also pass for a text cut short, so the drawn part must span at least
    // three quarters of the measured width.
    EXPECT_GT(inked.right - inked.left, extent.cx * 3 / 4); // it drew the whole text
    bool solid = false;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            const COLORREF c = canvas.At(x, y);
            solid |= c == RGB(200, 0, 0);
            // The text colour has no green or blue, so blending it with white lowers both by the
            // same amount. A pixel where they differ holds some other colour.
            ASSERT_EQ(GetGValue(c), GetBValue(c)) << "only the text colour blends with white";
        }
    EXPECT_TRUE(solid);

    // OPAQUE fills the cell with the background colour.
    CCanvas cell(200, 40);
    // The cell is measured with this same font, so the extent taken from the first canvas holds
    // here too. No background mode is set, as OPAQUE is a DC's default.
    SelectObject(cell.dc, font);
    SetBkColor(cell.dc, RGB(0, 0, 90));
    TextOutW(cell.dc, 10, 5, reinterpret_cast<LPCWSTR>(text.c_str()), static_cast<int>(text.size()));
    EXPECT_EQ(cell.At(10, 5), RGB(0, 0, 90));
    EXPECT_EQ(cell.At(10 + extent.cx - 1, 5 + extent.cy - 1), RGB(0, 0, 90));
    EXPECT_EQ(cell.At(10 + extent.cx, 5), RGB(255, 255, 255));
    SelectObject(cell.dc, GetStockObject(SYSTEM_FONT));
    // The font was selected in both canvases, so both must let go of it before it is deleted.
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

// What DrawTextW draws, as pixels.
std::vector<COLORREF> Drawn(HFONT font, const std::u16string& text, RECT rect, UINT format)
{
    // The width of 160 is also the row length of the returned list: pixel (x, y) is at y * 160 +
    // x, and the callers index it that way.
    CCanvas canvas(160, 30);
    SelectObject(canvas.dc, font);
    SetBkMode(canvas.dc, TRANSPARENT);
    DrawTextW(canvas.dc, reinterpret_cast<LPCWSTR>(text.c_str()), -1, &rect, format);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 160; ++x) pixels.push_back(canvas.At(x, y));
    SelectObject(canvas.dc, GetStockObject(SYSTEM_FONT));
    return pixels;
}

TEST(PlvRaster, DrawTextEllipsesAndPrefixes)
{
    const HFONT font = SansFont(13);
    // A 1 x 1 canvas is enough, since this DC serves to measure text and nothing is drawn on it.
    CCanvas measure(1, 1);
    SelectObject(measure.dc, font);
    const auto width = [&](const std::u16string& s) {
        SIZE size{};
        GetTextExtentPoint32W(measure.dc, reinterpret_cast<LPCWSTR>(s.c_str()), static_cast<int>(s.size()), &size);
        return static_cast<int>(size.cx);
    };
    const std::u16string text = u"Staple and punch the booklet";
    const RECT rect{2, 2, 2 + 100, 28};
    // The end ellipsis: as many characters as fit with "..." after them.
    std::u16string cut;
    // The search runs from the longest prefix down, so the first one that fits in the rectangle's
    // 100 pixels is the longest that does.
    for (size_t n = text.size(); n > 0; --n)
        if (width(text.substr(0, n) + u"...") <= 100) {
            cut = text.substr(0, n) + u"...";
            break;
        }
    ASSERT_FALSE(cut.empty());
    EXPECT_EQ(Drawn(font, text, rect, DT_SINGLELINE | DT_END_ELLIPSIS), Drawn(font, cut, rect, DT_SINGLELINE));
    // The word ellipsis cuts after a whole word.
    std::u16string words;
    // A prefix counts when its last character is no space and the next is a space or the end:
    // "Staple and" qualifies, "Staple an" does not.
    for (size_t n = text.size(); n > 0; --n)
        if (text[n - 1] != u' ' && (n == text.size() || text[n] == u' ') && width(text.substr(0, n) + u"...") <= 100) {
            words = text.substr(0, n) + u"...";
            break;
        }
    EXPECT_EQ(Drawn(font, text, rect, DT_SINGLELINE | DT_WORD_ELLIPSIS), Drawn(font, words, rect, DT_SINGLELINE));
    // A text that fits is drawn as it is; without DT_NOCLIP nothing leaves the rectangle.
    EXPECT_EQ(Drawn(font, u"Staple", rect, DT_SINGLELINE | DT_END_ELLIPSIS), Drawn(font, u"Staple", rect, DT_SINGLELINE));
    const std::vector<COLORREF> clipped = Drawn(font, text, RECT{2, 2, 40, 28}, DT_SINGLELINE);
    // The right edge is exclusive, so column 40 is the first that must stay white.
    for (int y = 0; y < 30; ++y)
        for (int x = 40; x < 160; ++x) ASSERT_EQ(clipped[static_cast<size_t>(y) * 160 + static_cast<size_t>(x)], RGB(255, 255, 255));

    // "&" underlines the next character: the pictures differ only below the baseline under it.
    const std::vector<COLORREF> marked = Drawn(font, u"&Staple", rect, DT_SINGLELINE);
    const std::vector<COLORREF> plain = Drawn(font, u"Staple", rect, DT_SINGLELINE);
    // DT_HIDEPREFIX swallows the "&" without underlining, so the picture must equal that of the
    // bare word.
    EXPECT_EQ(Drawn(font, u"&Staple", rect, DT_SINGLELINE | DT_HIDEPREFIX), plain);
    TEXTMETRICW tm{};
    GetTextMetricsW(measure.dc, &tm);
    const int sWidth = width(u"S");
    int differing = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 160; ++x) {
            const size_t i = static_cast<size_t>(y) * 160 + static_cast<size_t>(x);
            if (marked[i] == plain[i]) continue;
            ++differing;
            // The rectangle starts at row 2, so the baseline is at 2 + ascent, and each difference
            // must lie on or below it and within the width of the "S".
            EXPECT_GT(y, 2 + tm.tmAscent - 1);
            EXPECT_LT(x, 2 + sWidth);
        }
    // Without this the loop would also pass if no underline were drawn at all.
    EXPECT_GT(differing, 0);
    EXPECT_NE(Drawn(font, u"&Staple", rect, DT_SINGLELINE | DT_NOPREFIX), plain); // the "&" is shown
    SelectObject(measure.dc, GetStockObject(SYSTEM_FONT));
    DeleteObject(font);
}

TEST(PlvRaster, BitmapsLoadFromTheResourceLibrary)
{
    const std::string library = std::filesystem::canonical(plvtest::BuiltProgram("resources/PLVTEST.DLL")).string();
    // Loaded as a data file, the library gives access to its resources without its code being run.
    const HMODULE module = LoadLibraryExW(PlvWindowsPath(library).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_TRUE(module);
    const struct
    {
        const char* kind;
        WORD id;
        int width, height;
        // The list is in screen order, whichever way up the resource stores its rows, so pixel (x,
        // y) is at y * width + x.
        std::vector<COLORREF> pixels; // top-down
    } cases[] = {
        {"24 bits, bottom-up", IDB_SWATCH, 2, 2, {RGB(0, 0, 255), RGB(255, 255, 255), RGB(255, 0, 0), RGB(0, 255, 0)}},
        {"1 bit", IDB_MONO, 3, 2,
         {RGB(255, 0, 0), RGB(255, 255, 0), RGB(255, 0, 0), RGB(255, 255, 0), RGB(255, 0, 0), RGB(255, 255, 0)}},
        {"4 bits, a short table", IDB_NIBBLES, 3, 2,
         {RGB(10, 20, 30), RGB(0, 128, 255), RGB(0, 0, 0), RGB(0, 0, 0), RGB(0, 128, 255), RGB(10, 20, 30)}},
        {"8 bits, top-down", IDB_BYTES_TOPDOWN, 3, 2,
         {RGB(150, 105, 5), RGB(180, 75, 6), RGB(210, 45, 7), RGB(210, 45, 7), RGB(180, 75, 6), RGB(150, 105, 5)}},
        {"32 bits", IDB_QUADS, 2, 2, {RGB(9, 8, 7), RGB(12, 11, 10), RGB(3, 2, 1), RGB(6, 5, 4)}},
    };
    CCanvas probe(1, 1);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const HBITMAP bitmap = LoadBitmapW(module, MAKEINTRESOURCEW(c.id));
        ASSERT_TRUE(bitmap);
        BITMAP bm{};
        GetObjectW(bitmap, sizeof(bm), &bm);
        EXPECT_EQ(bm.bmWidth, c.width);
        EXPECT_EQ(bm.bmHeight, c.height);
        SelectObject(probe.dc, bitmap);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                EXPECT_EQ(GetPixel(probe.dc, x, y), c.pixels[static_cast<size_t>(y * c.width + x)]) << x << "," << y;
        // The loaded bitmap has to leave the shared probe DC before it can be deleted.
        SelectObject(probe.dc, probe.bitmap);
        DeleteObject(bitmap);
    }
    // Stretched to a size asked.
    const auto big = static_cast<HBITMAP>(LoadImageW(module, MAKEINTRESOURCEW(IDB_SWATCH), IMAGE_BITMAP, 4, 6, 0));
    // The 2 x 2 swatch is stretched to 4 x 6. Pixel (3, 5) comes from column 3 * 2 / 4 = 1 and row
    // 5 * 2 / 6 = 1, which is green; (1, 2) comes from (0, 0), which is blue.
    ASSERT_TRUE(big);
    SelectObject(probe.dc, big);
    EXPECT_EQ(GetPixel(probe.dc, 3, 5), RGB(0, 255, 0));
    EXPECT_EQ(GetPixel(probe.dc, 1, 2), RGB(0, 0, 255));
    SelectObject(probe.dc, probe.bitmap);
    DeleteObject(big);

    // A damaged bitmap loads as none; a missing one with the resource's error.
    SetLastError(0);
    EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(IDB_TRUNCATED)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(LoadBitmapW(module, MAKEINTRESOURCEW(999)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    // The bytes are little-endian, so 0, 0, 0, 1 is 0x01000000: width and height are both
    // 16,777,216, at 24 bits a pixel. The size must be refused from the header alone, as no pixels
    // follow it.
    const BYTE absurd[40] = {40, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 1, 0, 24, 0};
    EXPECT_EQ(PlvBitmapFromPackedDib(absurd, sizeof(absurd)), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    FreeLibrary(module);
}

HMODULE TestLibrary()
{
    // The caller checks the handle for null and frees it with FreeLibrary.
    const std::string library = std::filesystem::canonical(plvtest::BuiltProgram("resources/PLVTEST.DLL")).string();
    return LoadLibraryExW(PlvWindowsPath(library).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

SIZE IconSize(HICON icon)
{
    // The size starts at zero and is returned that way if PlvIconSize does not fill it in, which
    // is how the tests recognise a destroyed icon.
    SIZE size{};
    PlvIconSize(icon, &size);
    return size;
}

TEST(PlvIcons, TheImageThatSuitsTheSizeIsDrawnWithItsMaskOrAlpha)
{
    const HMODULE module = TestLibrary();
    ASSERT_TRUE(module);
    // 16 x 16: 24 bits whose left half the AND mask leaves transparent.
    const auto small = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_DUO), IMAGE_ICON, 16, 16, 0));
    ASSERT_TRUE(small);
    CCanvas canvas(40, 40, RGB(255, 255, 255));
    // Width and height of 0 without DI_DEFAULTSIZE mean the icon's own size, here 16 x 16.
    ASSERT_TRUE(DrawIconEx(canvas.dc, 2, 2, small, 0, 0, 0, nullptr, DI_NORMAL));
    EXPECT_EQ(canvas.At(2 + 3, 2 + 3), RGB(255, 255, 255));
    EXPECT_EQ(canvas.At(2 + 12, 2 + 3), RGB(0, 200, 0));
    EXPECT_EQ(canvas.At(2 + 16, 2 + 3), RGB(255, 255, 255)); // beyond the icon
    // DI_IMAGE alone copies the colours, the transparent ones too.
    ASSERT_TRUE(DrawIconEx(canvas.dc, 2, 2, small, 0, 0, 0, nullptr, DI_IMAGE));
    // The same spot was white after DI_NORMAL; without the mask, the black stored under the
    // transparent half is copied as well.
    EXPECT_EQ(canvas.At(2 + 3, 2 + 3), RGB(0, 0, 0));

    // 32 x 32: 32 bits whose alpha is 0, 128 and 255 across.
    const auto large = static_cast<HICON>(LoadImageW(module, MAKEINTRESOURCEW(IDI_DUO), IMAGE_ICON, 0, 0, LR_DEFAULTSIZE));
    ASSERT_TRUE(large);
    // A size of 0 with LR_DEFAULTSIZE means the system's icon size, so the 32 x 32 image is the
    // one chosen.
    EXPECT_EQ(IconSize(large).cx, GetSystemMetrics(SM_CXICON));
    CCanvas blend(40, 40, RGB(255, 255, 255));
    ASSERT_TRUE(DrawIcon(blend.dc, 0, 0, large));
    EXPECT_EQ(blend.At(5, 5), RGB(255, 255, 255));
    // At alpha 128, blue over white keeps (255 - 128) / 255 of the white's red and green, which is
    // 127, while blue stays 255.
    EXPECT_EQ(blend.At(20, 5), RGB(127, 127, 255));
    EXPECT_EQ(blend.At(30, 5), RGB(0, 0, 255));

    // The image chosen for a size: the same size, else a larger one scaled down, else the
    // largest stretched.
    const struct
    {
        int asked;
        COLORREF right; // the colour of the opaque right-hand edge tells the image apart
    } sizes[] = {{16, RGB(0, 200, 0)}, {24, RGB(0, 0, 255)}, {20, RGB(0, 0, 255)}, {48, RGB(0, 0, 255)}, {8, RGB(0, 200, 0)}};
    // The 16 x 16 image ends in green and the 32 x 32 one in blue. Sizes 20 and 24 are scaled down
    // from 32 although 16 is nearer to 20, 8 is taken from 16, the smaller of the two that are
    // large enough, and 48 has to stretch 32.
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.asked);
        HICON icon = nullptr;
        ASSERT_EQ(LoadIconWithScaleDown(module, MAKEINTRESOURCEW(IDI_DUO), c.asked, c.asked, &icon), S_OK);
        EXPECT_EQ(IconSize(icon).cx, c.asked);
        CCanvas probe(64, 64, RGB(255, 255, 255));
        DrawIconEx(probe.dc, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL);
        EXPECT_EQ(probe.At(c.asked - 1, c.asked / 2), c.right);
        EXPECT_TRUE(DestroyIcon(icon));
        // Once destroyed, the handle must be refused by PlvIconSize and give no size.
        EXPECT_FALSE(PlvIconSize(icon, nullptr) || IconSize(icon).cx != 0);
    }
    HICON none = nullptr;
    EXPECT_EQ(LoadIconWithScaleDown(module, MAKEINTRESOURCEW(IDI_DUO), 0, 16, &none), E_INVALIDARG);

    // Shared icons are one handle and outlive DestroyIcon; icons are no GDI objects.
    const HICON once = LoadIconW(module, MAKEINTRESOURCEW(IDI_DUO));
    EXPECT_EQ(LoadIconW(module, MAKEINTRESOURCEW(IDI_DUO)), once);
    // Destroying a shared icon reports success but leaves it usable, as the size read next shows.
    // An icon loaded without sharing, such as `small`, really goes, and destroying it a second
    // time fails.
    EXPECT_TRUE(DestroyIcon(once));
    EXPECT_EQ(IconSize(once).cx, 32);
    EXPECT_EQ(GetObjectType(once), 0u);
    EXPECT_FALSE(DeleteObject(once));
    EXPECT_TRUE(DestroyIcon(small));
    EXPECT_FALSE(DestroyIcon(small));

    // A damaged image loads as none; so does a missing group.
    SetLastError(0);
    EXPECT_EQ(LoadImageW(module, MAKEINTRESOURCEW(IDI_BROKEN), IMAGE_ICON, 32, 32, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_DATA);
    EXPECT_EQ(LoadImageW(module, MAKEINTRESOURCEW(999), IMAGE_ICON, 32, 32, 0), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_RESOURCE_NAME_NOT_FOUND);
    FreeLibrary(module);
}

TEST(PlvIcons, TheSystemsIconsAndCursors)
{
    const LPCWSTR icons[] = {IDI_WARNING, IDI_INFORMATION, IDI_ERROR, IDI_QUESTION, IDI_APPLICATION};
    std::vector<HICON> seen;
    for (LPCWSTR id : icons) {
        const HICON icon = LoadIconW(nullptr, id);
        ASSERT_TRUE(icon);
        EXPECT_EQ(LoadIconW(nullptr, id), icon);
        EXPECT_EQ(IconSize(icon).cx, 32);
        // Each identifier must have a picture of its own, not one handle standing in for several.
        for (HICON other : seen) EXPECT_NE(other, icon);
        seen.push_back(icon);
        // Each shows something on white, and leaves its corners alone.
        CCanvas canvas(32, 32, RGB(255, 255, 255));
        DrawIcon(canvas.dc, 0, 0, icon);
        EXPECT_EQ(canvas.At(0, 0), RGB(255, 255, 255));
        int inked = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) inked += canvas.At(x, y) != RGB(255, 255, 255) ? 1 : 0;
        // More than 100 of the 1024 pixels must differ from white, so a blank or nearly blank icon
        // fails.
        EXPECT_GT(inked, 100);
    }
    const HCURSOR hand = LoadCursorW(nullptr, IDC_HAND);
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    ASSERT_TRUE(hand && arrow);
    EXPECT_NE(hand, arrow);
    EXPECT_EQ(LoadIconW(nullptr, MAKEINTRESOURCEW(1)), nullptr);
    // SetCursor returns the cursor it replaces. The first one is kept so that it can be put back
    // at the end, as the cursor is not local to this test.
    const HCURSOR before = SetCursor(hand);
    EXPECT_EQ(GetCursor(), hand);
    EXPECT_EQ(SetCursor(arrow), hand);
    SetCursor(before);
}

} // namespace

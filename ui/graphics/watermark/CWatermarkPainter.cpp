// The watermark painter: placement rules, text and bitmap marks, tiling and the preview.
#include "ui/graphics/watermark/CWatermarkPainter.h"

#include "ui/graphics/gdi/MiniGdi.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Zqpf {

namespace {

// Slightly below pi, so the cosine of 90 degrees comes out just above zero and Trunc does not lose
// a pixel in RotatedBox.
constexpr double kPi = 3.1415925;
// Upper limit for the pixels of all tiles of a repeated bitmap together, see TileResampleFactor.
constexpr double kMaxTilePixels = 13791008;
constexpr INT32 kBold = 700;
constexpr INT32 kVerticalHatch = 1;
constexpr INT32 kKindBitmap = 1;
constexpr INT32 kBorderCircle = 1;
constexpr INT32 kBorderSquare = 2;

// Cuts toward zero: 2.7 gives 2 and -2.7 gives -2. Callers that want rounding add 0.5 first. The
// clamp and the finite test come before the cast because converting an out-of-range double to an
// integer is undefined.
LONG Trunc(double v)
{
    if (!std::isfinite(v)) return 0;
    return static_cast<LONG>(std::trunc(std::clamp(v, -1073741824.0, 1073741824.0)));
}

// Stops at `room`, so an array filled to its last character needs no terminator.
std::u16string RecordText(const WCHAR* text, size_t room)
{
    size_t length = 0;
    while (length < room && text[length]) ++length;
    return std::u16string(text, length);
}

} // namespace

CWatermarkPainter::CWatermarkPainter(CGraphics* graphics, HDC measuring, SIZE paper, const RECT& area,
                                     const RECT& offsets)
    : m_graphics(graphics), m_measuring(measuring), m_paper(paper), m_area(area), m_offsets(offsets),
      m_screen(std::make_unique<GDIInfo>())
{
}

// Defined here because the header only declares GDIInfo, and unique_ptr needs the complete type to
// delete it.
CWatermarkPainter::~CWatermarkPainter() = default;

// The record holds the font size in points. A height of 36 at 96 dpi becomes MulDiv(36, 96, 72) =
// 48, stored as -48, since a negative lfHeight asks for character height rather than cell height.
// A width of 0 stays 0 and leaves the choice to the font mapper.
LOGFONTW CWatermarkPainter::ScaledFont() const
{
    LOGFONTW font = m_record.font;
    font.lfWidth =
        -MulDiv(Trunc(m_record.font.lfWidth * double(m_fontFactor) + 0.5), m_screen->LogPixelsX(), 72);
    font.lfHeight =
        -MulDiv(Trunc(m_record.font.lfHeight * double(m_fontFactor) + 0.5), m_screen->LogPixelsY(), 72);
    return font;
}

// ScaledFont's height is negative for a positive point size, so the negative share gives a
// positive width: -48 * -0.06 = 2.88, or 3.36 in bold. The border kind is not consulted, so
// unframed text has a ring width too, and Anchor counts it.
double CWatermarkPainter::RingWidth() const
{
    if (m_record.kind == kKindBitmap) return 0;
    const double share = m_record.font.lfWeight == kBold ? -0.07 : -0.06;
    return ScaledFont().lfHeight * share * double(m_drawFactor);
}

COLORREF CWatermarkPainter::MarkColor() const
{
    const int density = m_record.density;
    BYTE r = LightenByte(GetRValue(m_record.color), density),
         g = LightenByte(GetGValue(m_record.color), density),
         b = LightenByte(GetBValue(m_record.color), density);
    // Grey is computed from the lightened channels: 201, 100, 50 gives 60.3 + 60 + 5 = 125.3, so
    // 125 for all three.
    if (!m_inColor) r = g = b = static_cast<BYTE>(Trunc(0.3 * r + 0.6 * g + 0.1 * b));
    return RGB(r, g, b);
}

// Measures with the scaled font, so the draw factor has no part in the result. If the font cannot
// be created, the one already selected in the measuring DC is used.
SIZE CWatermarkPainter::TextExtent() const
{
    const LOGFONTW scaled = ScaledFont();
    const HFONT font = CreateFontIndirectW(&scaled);
    const HGDIOBJ old = font ? SelectObject(m_measuring, font) : nullptr;
    const std::u16string text = RecordText(m_record.text, std::size(m_record.text));
    // DT_CALCRECT only fills the rectangle and draws nothing; DT_NOPREFIX keeps an ampersand as an
    // ordinary character.
    RECT rect{0, 0, 0, 0};
    (void)DrawTextW(m_measuring, text.c_str(), -1, &rect, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    // The old font goes back first, because a font must not be deleted while it is selected in a
    // DC.
    if (old) (void)SelectObject(m_measuring, old);
    if (font) (void)DeleteObject(font);
    SIZE extent{rect.right - rect.left, rect.bottom - rect.top};
    // Slanted text gets extra width in proportion to its height: 56 pixels high adds 15.
    if (m_record.font.lfItalic == 1) extent.cx += Trunc(extent.cy * 0.2679492);
    return extent;
}

// The box the body is laid out in before rotation. For a text of 400 x 300 and a ring of 10, a
// square border gives 490 x 370. A circle takes the diagonal, 500 + 10, so that the corners of the
// text fit inside.
SIZE CWatermarkPainter::TextBox(const SIZE& extent) const
{
    const double bw = RingWidth();
    if (m_record.border == kBorderSquare)
        return SIZE{Trunc(extent.cx * 1.2 + bw), Trunc(extent.cy * 1.2 + bw)};
    if (m_record.border == kBorderCircle) {
        const LONG side =
            Trunc(std::sqrt(double(extent.cx) * extent.cx + double(extent.cy) * extent.cy) + bw);
        return SIZE{side, side};
    }
    return extent;
}

SIZE CWatermarkPainter::RotatedBox(const SIZE& box, int angle)
{
    // A turn of any size folds into 0 .. 90 degrees; negative angles turn the other way.
    int a = angle % 360;
    if (a < 0) a += 360;
    // 135 becomes 45, 200 becomes 20 and 300 becomes 60. Sine and cosine are then not negative, so
    // both terms below add up to the bounding box: 100 x 40 at 90 degrees gives 40 x 100.
    if (a > 90) a = a <= 180 ? 180 - a : a > 270 ? 360 - a : a - 180;
    const double r = a * kPi / 180;
    return SIZE{Trunc(box.cx * std::cos(r) + box.cy * std::sin(r)),
                Trunc(box.cx * std::sin(r) + box.cy * std::cos(r))};
}

// A circle covers the same area at any angle, so only other marks grow when turned.
SIZE CWatermarkPainter::PlacementBox(const SIZE& box) const
{
    return m_record.border == kBorderCircle ? box : RotatedBox(box, m_record.angle);
}

// Gives the position of the mark's centre, which is what MarkTransform expects. `box` must be the
// rotated placement box, or a turned mark would stick out of the area.
void CWatermarkPainter::Anchor(const SIZE& box, double* x, double* y) const
{
    // The record's offsets are tenths of a millimetre: 254 is one inch, so 96 pixels at 96 dpi.
    // Positive values move the mark right and up at every position.
    const double hx = m_record.horizontal * 0.03937008 * m_screen->LogPixelsX() / 10;
    const double vy = m_record.vertical * 0.03937008 * m_screen->LogPixelsY() / 10;
    const double a = RingWidth() * 0.5;
    const LONG aw = m_area.right - m_area.left, ah = m_area.bottom - m_area.top;
    const double ol = m_offsets.left, ot = m_offsets.top, orr = m_offsets.right, ob = m_offsets.bottom;
    // With an area 800 wide, a box 200 wide, half a ring of 1.5 and no offsets, left is 100 + 1.5
    // - 400 = -298.5 and right is 298.5. The half ring keeps the border's outer edge inside the
    // area. The halves of box and area are integer divisions.
    const double left = box.cx / 2 + hx + a - aw / 2 + ol;
    const double centreX = ol + hx - orr;
    const double right = aw / 2 - orr + hx - box.cx / 2 - a;
    const double top = ah / 2 - ot + vy - box.cy / 2 - a;
    const double middle = ob + vy - ot;
    const double bottom = box.cy / 2 + vy + a - ah / 2 + ob;
    // Positions 0 to 8 run row by row from the top left.
    switch (m_record.position) {
    case 0:
        *x = left, *y = top;
        break;
    case 1:
        *x = centreX, *y = top;
        break;
    case 2:
        *x = right, *y = top;
        break;
    case 3:
        *x = left, *y = middle;
        break;
    case 4:
        *x = centreX, *y = middle;
        break;
    case 5:
        *x = right, *y = middle;
        break;
    case 6:
        *x = left, *y = bottom;
        break;
    case 7:
        *x = centreX, *y = bottom;
        break;
    case 8:
        *x = right, *y = bottom;
        break;
    // Any other position measures the offsets straight from the paper's centre and ignores area
    // and ring.
    default:
        *x = hx, *y = vy;
        break;
    }
}

// The bitmap's resolution is in pixels per metre, and `scale` is a percentage. 600 pixels at 11811
// per metre are two inches, so 192 pixels at 96 dpi and 96 at a scale of 50. A missing resolution
// gives an empty size instead of a division by zero.
SIZE CWatermarkPainter::BitmapSize(INT32 width, INT32 height, INT32 pelsX, INT32 pelsY) const
{
    const double s = m_record.scale;
    if (pelsX == 0 || pelsY == 0) return SIZE{0, 0};
    return SIZE{
        Trunc(double(width) / pelsX * 1000 * 0.03937007859349251 * m_screen->LogPixelsX() * s / 100 + 0.5),
        Trunc(double(height) / pelsY * 1000 * 0.03937007859349251 * m_screen->LogPixelsY() * s / 100 + 0.5)};
}

// Each step applies after the ones before it, so their order matters. The box is centred on the
// origin so that it turns about its middle, and y points up during the turn, so positive angles go
// counterclockwise. The draw factor comes before the move to (x, y) and so shrinks the mark, not
// its position. On 800 x 1200 paper, an unturned 200 x 100 box at (-300, 200) gets its top left
// corner at (0, 350).
bool CWatermarkPainter::MarkTransform(const SIZE& box, double x, double y, int angle)
{
    CGraphics& g = *m_graphics;
    g.ResetTransform();
    (void)g.Translate(FLOAT(-(box.cx / 2)), FLOAT(-(box.cy / 2)));
    (void)g.Scale(1, -1);
    const double r = angle / 180.0 * kPi;
    (void)g.Transform(
        XFORM{FLOAT(std::cos(r)), FLOAT(std::sin(r)), FLOAT(-std::sin(r)), FLOAT(std::cos(r)), 0, 0});
    (void)g.Scale(m_drawFactor, m_drawFactor);
    (void)g.Translate(FLOAT(x), FLOAT(y));
    (void)g.Scale(1, -1);
    (void)g.Translate(FLOAT(m_paper.cx / 2), FLOAT(m_paper.cy / 2));
    const INT32 lx = m_screen->LogPixelsX(), ly = m_screen->LogPixelsY();
    // Painter pixels become device pixels last: 600 dpi output with a 96 dpi screen scales by
    // 6.25.
    if (lx > 0 && ly > 0)
        (void)g.Scale(FLOAT(double(g.ResolutionX()) / lx), FLOAT(double(g.ResolutionY()) / ly));
    return true;
}

// The colour is fixed when the brush is made, so the record, density and colour flag must be set
// before.
std::unique_ptr<CBrush> CWatermarkPainter::MakeBrush() const
{
    if (m_transparent) return std::make_unique<CHatchBrush>(kVerticalHatch, MarkColor());
    return std::make_unique<CSolidBrush>(MarkColor());
}

void CWatermarkPainter::BodyPaths(const SIZE& box, const SIZE& extent, CPath& ring, CPath& text) const
{
    const double bw = RingWidth();
    const double a = bw * 0.5;
    const LONG w = box.cx, h = box.cy;
    // The ring is centred on the box edge, half inside and half outside. For a 100 x 60 box and a
    // ring of 4, inner is (2, 2, 98, 58) and outer (-1, -1, 102, 62), as Trunc cuts -1.5 to -1.
    const RECT inner{Trunc(a + 0.5), Trunc(a + 0.5), Trunc(w - a + 0.5), Trunc(h - a + 0.5)};
    const RECT outer{Trunc(0.5 - a), Trunc(0.5 - a), Trunc(w + a + 0.5), Trunc(h + a + 0.5)};
    POINT origin{0, 0};
    if (m_record.border == kBorderSquare) {
        (void)ring.AddRectangle(outer);
        // Reversing the outer outline makes it run against the inner one, so a winding fill leaves
        // the middle open.
        ring.Reverse();
        (void)ring.AddRectangle(inner);
        // Half of the 20 percent margin plus the ring: a text 200 wide with a ring of 4 starts at
        // 24.
        origin = POINT{Trunc(extent.cx * 0.20000005 * 0.5 + bw + 0.5),
                       Trunc(extent.cy * 0.20000005 * 0.5 + bw + 0.5)};
    } else if (m_record.border == kBorderCircle) {
        (void)ring.AddEllipse(outer);
        ring.Reverse();
        (void)ring.AddEllipse(inner);
        origin = POINT{Trunc((w - extent.cx) / 2 + a + 0.5), Trunc((h - extent.cy) / 2 + a + 0.5)};
    }
    const CFont font(ScaledFont());
    (void)text.AddText(RecordText(m_record.text, std::size(m_record.text)), font, origin.x, origin.y);
}

// The ring path is empty for text without a border, and both paths are for text without outlines,
// so empty ones are skipped. True means that at least one fill succeeded.
bool CWatermarkPainter::FillBody(const CBrush& brush, const CPath& ring, const CPath& text)
{
    bool drawn = false;
    if (!ring.Points().empty()) drawn |= m_graphics->FillPath(brush, ring);
    if (!text.Points().empty()) drawn |= m_graphics->FillPath(brush, text);
    return drawn;
}

std::vector<POINT> CWatermarkPainter::TilePositions(const SIZE& cell) const
{
    std::vector<POINT> tiles;
    // An empty cell would never advance: such a mark draws nothing.
    if (cell.cx <= 0 || cell.cy <= 0) return tiles;
    // Starts a tile wherever its corner is still on the paper, so the last ones may hang over the
    // edge: 800 wide paper and 300 wide cells give 0, 300 and 600. The 64-bit counters cannot
    // overflow when a large cell is added.
    for (LONGLONG x = 0; x < m_paper.cx; x += cell.cx)
        for (LONGLONG y = 0; y < m_paper.cy; y += cell.cy) tiles.push_back(POINT{LONG(x), LONG(y)});
    return tiles;
}

// `cell` is the rotated box and sets the spacing, while `box` is the unrotated one the body is
// drawn in. The paths are built once, since only the transform differs between tiles.
bool CWatermarkPainter::TileText(const SIZE& cell, const SIZE& box, const SIZE& extent)
{
    const std::unique_ptr<CBrush> brush = MakeBrush();
    CPath ring, text;
    BodyPaths(box, extent, ring, text);
    const LONG a = Trunc(RingWidth() * 0.5 + 0.5);
    const LONG aw = m_area.right - m_area.left, ah = m_area.bottom - m_area.top;
    bool drawn = false;
    // Turns a tile's top left corner into a centre with y up. In an 800 x 1200 area with 200 x 100
    // cells and half a ring of 2, tile (200, 100) goes to (-98, 448).
    for (const POINT& t : TilePositions(cell)) {
        (void)MarkTransform(box, double(t.x) + cell.cx / 2 + a - aw / 2,
                            double(ah / 2) - t.y - a - cell.cy / 2, m_record.angle);
        drawn |= FillBody(*brush, ring, text);
    }
    // No tiles at all counts as success, so false means that tiles existed and no fill worked.
    return drawn || TilePositions(cell).empty();
}

bool CWatermarkPainter::DrawTextMark()
{
    if (!m_record.text[0]) return true;
    const SIZE extent = TextExtent();
    const SIZE box = TextBox(extent);
    const SIZE placement = PlacementBox(box);
    // Only the repeated mark reports whether something was drawn; a single one answers true
    // regardless of the fill.
    if (m_record.repeat) return TileText(placement, box, extent);
    double x = 0, y = 0;
    Anchor(placement, &x, &y);
    (void)MarkTransform(box, x, y, m_record.angle);
    const std::unique_ptr<CBrush> brush = MakeBrush();
    CPath ring, text;
    BodyPaths(box, extent, ring, text);
    (void)FillBody(*brush, ring, text);
    return true;
}

// Bounds the pixels of all tiles together, wp * hp * factor² * tiles. `tiles` and both sizes must
// be above 0.
double CWatermarkPainter::TileResampleFactor(double wp, double hp, double scale, double tiles)
{
    const double e = std::min((wp * 0.0039 * 200 * scale / 100) * (hp * 0.0039 * 200 * scale / 100) * tiles,
                              kMaxTilePixels);
    // With this factor the tiles together hold 15 times the bitmap's own pixels, however many
    // there are. Below 15 tiles it is above 1 and enlarges the bitmap.
    const double g0 = std::sqrt(15 / tiles);
    const double h = wp * g0 * hp * g0 * tiles;
    // 1000 x 1000 in 60 tiles would need 15,000,000 pixels, over the limit, so the factor drops
    // from 0.5 to about 0.48.
    if (h > kMaxTilePixels) return std::sqrt(kMaxTilePixels / wp / hp / tiles);
    // 100 x 100 in 60 tiles at scale 100 gives e = 365,040 against h = 150,000, and the 600,000
    // original pixels fit, so the bitmap stays as it is. At scale 50, e is 91,260 and the factor
    // is 0.5.
    if (e > h) {
        if (wp * hp * tiles <= kMaxTilePixels) return 1;
        return e == kMaxTilePixels ? std::sqrt(kMaxTilePixels / wp / hp / tiles) : g0;
    }
    return g0;
}

bool CWatermarkPainter::DrawBitmapMark()
{
    const std::u16string path = RecordText(m_record.bitmap, std::size(m_record.bitmap));
    if (path.empty()) return true;
    CBitmap bitmap(path);
    if (!bitmap.Load()) return false;
    (void)bitmap.Lighten(static_cast<WORD>(m_record.density));
    if (!m_inColor) (void)bitmap.ToGrey();
    if (m_record.scale == 0) return false;
    // Taken before Resample, which changes the pixel count; the drawn rectangle and the tile
    // spacing must keep the original size.
    const SIZE size = BitmapSize(bitmap.Width(), bitmap.Height(), bitmap.PelsX(), bitmap.PelsY());
    if (m_record.repeat) {
        const std::vector<POINT> tiles = TilePositions(size);
        if (tiles.empty()) return true;
        (void)bitmap.Resample(
            TileResampleFactor(bitmap.Width(), bitmap.Height(), m_record.scale, double(tiles.size())));
        const LONG aw = m_area.right - m_area.left, ah = m_area.bottom - m_area.top;
        bool drawn = false;
        // Bitmaps are placed with angle 0; the record's angle has no effect on them.
        for (const POINT& t : tiles) {
            (void)MarkTransform(size, double(size.cx / 2 - aw / 2) + t.x, double(ah / 2) - t.y - size.cy / 2,
                                0);
            drawn |= m_graphics->DrawImage(bitmap, RECT{0, 0, size.cx, size.cy});
        }
        return drawn;
    }
    double x = 0, y = 0;
    Anchor(size, &x, &y);
    (void)MarkTransform(size, x, y, 0);
    (void)m_graphics->DrawImage(bitmap, RECT{0, 0, size.cx, size.cy});
    return true;
}

bool CWatermarkPainter::GetMarkRect(RECT* out)
{
    if (!out) return false;
    *out = RECT{0, 0, 0, 0};
    if (m_record.kind == kKindBitmap) {
        CBitmap bitmap(RecordText(m_record.bitmap, std::size(m_record.bitmap)));
        if (!bitmap.Load()) return false;
        const SIZE size = BitmapSize(bitmap.Width(), bitmap.Height(), bitmap.PelsX(), bitmap.PelsY());
        *out = RECT{0, 0, size.cx, size.cy};
        return true;
    }
    // The same chain as in DrawTextMark, so the answer matches the space the drawing reserves. The
    // outer half of the ring is not included.
    const SIZE placement = PlacementBox(TextBox(TextExtent()));
    *out = RECT{0, 0, placement.cx, placement.cy};
    return true;
}

bool CWatermarkPainter::GetBorderRect(RECT* out)
{
    if (!out || (m_record.horizontal == 0 && m_record.vertical == 0) || m_record.repeat) return false;
    SIZE size{};
    if (m_record.kind == kKindBitmap) {
        CBitmap bitmap(RecordText(m_record.bitmap, std::size(m_record.bitmap)));
        if (!bitmap.Load()) return false;
        size = BitmapSize(bitmap.Width(), bitmap.Height(), bitmap.PelsX(), bitmap.PelsY());
    } else {
        size = PlacementBox(TextBox(TextExtent()));
    }
    double x = 0, y = 0;
    Anchor(size, &x, &y);
    // Goes back from a centre with y up to a top left corner with y down, as MarkTransform does:
    // on 800 wide paper, x = -300 and a width of 200 give 400 - 300 - 100 = 0.
    const double left = m_paper.cx / 2 + x - size.cx / 2;
    const double top = m_paper.cy / 2 - y - size.cy / 2;
    // The outer half of the ring lies beyond the box, so the rectangle grows by it on each side.
    const LONG e = Trunc(RingWidth() * 0.5 + 0.5);
    *out = RECT{Trunc(left - e), Trunc(top - e), Trunc(size.cx + left + e), Trunc(size.cy + top + e)};
    return true;
}

// Like BodyPaths with FillBody, but the border is a stroked outline along the box edge instead of
// a filled ring.
bool CWatermarkPainter::PreviewBody(const SIZE& box, const SIZE& extent)
{
    const std::unique_ptr<CBrush> brush = MakeBrush();
    const double bw = RingWidth();
    const INT32 ly = m_screen->LogPixelsY();
    // Converts the ring from painter to device pixels: 4 at 96 dpi becomes 25 on a 600 dpi
    // context.
    const INT32 width = ly > 0 ? Trunc(bw * m_graphics->ResolutionX() / ly + 0.5) : 0;
    const CPen pen(width, *brush);
    const RECT frame{0, 0, box.cx, box.cy};
    POINT origin{0, 0};
    bool drawn = false;
    if (m_record.border == kBorderSquare) {
        CPath outline;
        (void)outline.AddRectangle(frame);
        drawn |= m_graphics->StrokePath(pen, outline);
        origin = POINT{Trunc(extent.cx * 0.20000005 * 0.5 + bw + 0.5),
                       Trunc(extent.cy * 0.20000005 * 0.5 + bw + 0.5)};
    } else if (m_record.border == kBorderCircle) {
        CPath outline;
        (void)outline.AddEllipse(frame);
        drawn |= m_graphics->StrokePath(pen, outline);
        origin = POINT{Trunc((box.cx - extent.cx) / 2 + bw * 0.5 + 0.5),
                       Trunc((box.cy - extent.cy) / 2 + bw * 0.5 + 0.5)};
    }
    CPath text;
    (void)text.AddText(RecordText(m_record.text, std::size(m_record.text)), CFont(ScaledFont()), origin.x,
                       origin.y);
    if (!text.Points().empty()) drawn |= m_graphics->FillPath(*brush, text);
    return drawn;
}

bool CWatermarkPainter::DrawPreviewFrame()
{
    if (m_drawFactor == 1.0f) return false;
    if (m_record.kind == kKindBitmap) {
        const std::u16string path = RecordText(m_record.bitmap, std::size(m_record.bitmap));
        if (path.empty()) return true;
        CBitmap bitmap(path);
        if (!bitmap.Load()) return false;
        (void)bitmap.Lighten(static_cast<WORD>(m_record.density));
        if (!m_inColor) (void)bitmap.ToGrey();
        const SIZE size = BitmapSize(bitmap.Width(), bitmap.Height(), bitmap.PelsX(), bitmap.PelsY());
        (void)MarkTransform(size, 0, 0, 0);
        (void)m_graphics->DrawImage(bitmap, RECT{0, 0, size.cx, size.cy});
        return true;
    }
    if (!m_record.text[0]) return true;
    // RingWidth already contains the draw factor, so dividing takes it out again and the shadow
    // offset is the full ring width. The factor must not be 0.
    const double s = RingWidth() / m_drawFactor;
    const SIZE extent = TextExtent();
    const SIZE box = TextBox(extent);
    (void)MarkTransform(box, s, -s, m_record.angle);
    // The grey shadow is drawn first, to the right and down, so that the mark covers it. The
    // colour goes through the record because PreviewBody makes its brush from there, with density
    // and grey conversion still applied.
    m_record.color = 0xC8C8C8;
    (void)PreviewBody(box, extent);
    (void)MarkTransform(box, 0, 0, m_record.angle);
    // COLORREF keeps blue in the high byte, so this is blue. The record's own colour is not
    // restored, so a later call on this painter would use this one.
    m_record.color = 0x00FF0000;
    (void)PreviewBody(box, extent);
    return true;
}

} // namespace Zqpf

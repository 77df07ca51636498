/*
 * Draws text and picture stamps on a printer DC, once at a position or repeated over the page's
 * area at position 0. For a text, the measured size becomes a box, the box with its angle and
 * position becomes a placement (rotation, origin and perhaps a grid), and the placement then maps
 * points of the box to each copy. For a picture, the file becomes one packed block of header,
 * colour table and rows, already greyed and lightened, which is stretched to its place or tiled in
 * larger blocks of cells. Copies are moved by an escape that tells the renderer a paper offset,
 * and it has to go out before the drawing it moves. Both painters save the DC first and restore it
 * at the end.
 */
#include "ui/docevent/stamps/stamp_painters.h"

#include "ui/docevent/object/private_escapes.h"
#include "ui/docevent/stamps/watermark_gdi.h"
#include "ui/graphics/gdi/MiniGdi.h"

#include "platform/byte_reader.h"
#include "platform/fileapi.h"
#include "platform/gdi_paths.h"
#include "platform/gdi_regions.h"
#include "platform/handles.h"
#include "platform/memory.h"
#include "platform/printer_dc.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

namespace Zqpf {

namespace {

constexpr int kCopyPen = 13; // R2_COPYPEN
constexpr float kPi = 3.1415926536f;

// The column is the low four bits of the high byte: 515 (0x0203) gives 2, centre. The cast to WORD
// keeps a negative code from shifting in sign bits. The code -1 gives 15 for column and row, which
// the painters place like left and top, so items not printed must be left out by the caller.
int Column(SHORT position)
{
    return (static_cast<WORD>(position) >> 8) & 0xF;
}

int Row(SHORT position)
{
    return static_cast<WORD>(position) & 0xF;
}

// The watermark offset of a single-position stamp, (0, 0) without one.
void StampOffset(const CStampContext& context, FLOAT areaWidth, FLOAT areaHeight, FLOAT* u, FLOAT* v)
{
    *u = *v = 0;
    if (context.mode == kStampNoOffset) return;
    FLOAT offsets[2] = {0, 0};
    // When the conversion fails the offsets stay 0 and the stamp keeps its plain position.
    if (ConvertWatermarkOffset(context, areaWidth, areaHeight, offsets)) {
        *u = offsets[0];
        *v = offsets[1];
    }
}

// A float in the range of an int32, truncated; NaN becomes 0.
LONG Whole(double value)
{
    // NaN is the one value unequal to itself. It would pass through the clamp, and converting it
    // to an integer is undefined.
    if (!(value == value)) return 0;
    // The clamp keeps the conversion defined for huge values. Truncation goes towards zero, so
    // callers that want rounding add 0.5 first.
    return static_cast<LONG>(std::clamp(value, -2147483647.0, 2147483647.0));
}

// True only when the escape answers above 0; an answer of 0 (not supported) counts as a refusal,
// just like an error.
bool SendPaperOffset(HDC dc, LONG x, LONG y)
{
    const INT32 offset[2] = {x, y};
    return ExtEscape(dc, KVLESC_SETPAPEROFFSET, sizeof offset, reinterpret_cast<LPCSTR>(offset), 0, nullptr) >
           0;
}

// The grey of a colour, as the painters make it.
BYTE Grey(BYTE red, BYTE green, BYTE blue)
{
    // The weights 85, 86 and 85 add up to 256, so a grey stays as it is and 255 cannot overflow
    // the byte. Pure red (255, 0, 0) gives 21675 / 256 = 84.
    return static_cast<BYTE>(((red + blue) * 85 + green * 86) / 256);
}

// Lightens and greys the pixels of a picture without colour table, row by row in its own
// format: 24 bits (three bytes a pixel), 32 bits (the first three of four) or 16 bits (five
// bits a colour).
void TreatPixels(BYTE* pixels, size_t stride, size_t rows, LONG width, WORD bitCount, INT32 grey,
                 WORD density)
{
    const bool lighten = density != 100;
    for (size_t row = 0; row < rows; ++row) {
        BYTE* line = pixels + row * stride;
        // Every read stays in the row, which holds its `width` pixels.
        CByteReader reader({line, stride});
        for (LONG x = 0; x < width; ++x) {
            if (bitCount == 16) {
                BYTE* p = line + size_t(x) * 2;
                const UINT16 value = reader.U16At(size_t(x) * 2);
                int b = value & 0x1F, g = (value >> 5) & 0x1F, r = (value >> 10) & 0x1F;
                if (lighten) {
                    // The density is the percentage of the colour's distance from white that is
                    // kept: a value of 11 at density 50 becomes 11 + 20 x 50 / 100 = 21, halfway
                    // to 31. Clamping to 100 keeps the value from getting darker or leaving its
                    // five bits.
                    const int keep = std::clamp<int>(density, 0, 100);
                    b += (31 - b) * (100 - keep) / 100;
                    g += (31 - g) * (100 - keep) / 100;
                    r += (31 - r) * (100 - keep) / 100;
                }
                if (grey && !(r == g && g == b)) r = g = b = Grey(BYTE(r), BYTE(g), BYTE(b));
                // The top bit is no colour and is carried over unchanged.
                const UINT16 out = static_cast<UINT16>(b | (g << 5) | (r << 10) | (value & 0x8000));
                p[0] = static_cast<BYTE>(out);
                p[1] = static_cast<BYTE>(out >> 8);
                continue;
            }
            BYTE* p = line + size_t(x) * (bitCount / 8);
            if (lighten)
                for (int i = 0; i < 3; ++i) p[i] = LightenByte(p[i], density);
            // The grey is made from the lightened values, so this has to follow the loop above.
            // The fourth byte of a 32-bit pixel is not touched.
            if (grey && !(p[0] == p[1] && p[1] == p[2])) p[0] = p[1] = p[2] = Grey(p[2], p[1], p[0]);
        }
    }
}

} // namespace

bool GetStampArea(const KVL_PAGEINFO& info, SHORT areaFlag, FLOAT* width, FLOAT* height)
{
    // The area is taken as two opposite corners; the absolute differences make their order
    // irrelevant.
    const FLOAT* r = areaFlag ? info.areaA : info.areaB;
    *width = std::fabs(r[2] - r[0]);
    *height = std::fabs(r[3] - r[1]);
    return true;
}

// Gives the number of copies: 1 for a set position, the size of the grid (at most kMaxStampCopies)
// for position 0, and 0 for an empty box there. The origin is where the box's own (0, 0) lands,
// chosen so that the turned box's bounding rectangle begins at (0, 0); the position then moves
// that rectangle, not the unturned box.
DWORD ComputeStampPlacement(const CStampContext& context, FLOAT areaWidth, FLOAT areaHeight, FLOAT width,
                            FLOAT height, SHORT angle, SHORT border, SHORT position,
                            StampPlacement* placement)
{
    StampPlacement& p = *placement;
    p = StampPlacement{};
    // A negative angle turns the other way: the same as its complement to a full turn.
    const int turn = ((angle % 360) + 360) % 360;
    const float theta = static_cast<float>(turn) * kPi / 180.0f;
    const float s = std::sin(theta), c = std::cos(theta);
    float boundWidth = width, boundHeight = height;
    // A circle turns about its centre and its bounds do not change. The origin cancels the
    // movement of the centre, so (width / 2, height / 2) maps to itself at every angle.
    if (border == kBorderCircle) {
        p.originX = width / 2 - (width / 2 * c + height / 2 * s);
        p.originY = height / 2 - (-s * width / 2 + height / 2 * c);
    } else {
        // Folding the angle into 0 to 90 degrees (120 becomes 60, 200 becomes 20, 300 becomes 60)
        // makes sine and cosine non-negative, so the bounds below are plain sums.
        int folded = turn;
        if (turn > 90 && turn <= 180)
            folded = 180 - turn;
        else if (turn > 180 && turn <= 270)
            folded = turn - 180;
        else if (turn > 270)
            folded = 360 - turn;
        const float phi = static_cast<float>(folded) / 180.0f * 3.1415925f;
        const float s1 = std::sin(phi), c1 = std::cos(phi);
        boundWidth = width * c1 + height * s1;
        boundHeight = width * s1 + height * c1;
        // The corner that touches the left or top edge changes with the quadrant, hence four
        // origins. A 100 x 20 box at 90 degrees has bounds of 20 x 100 and the origin (0, 100):
        // its corner (100, 0) goes to (0, 0) and its corner (0, 20) to (20, 100).
        if (turn <= 90) {
            p.originX = 0;
            p.originY = width * s1;
        } else if (turn <= 180) {
            p.originX = width * c1;
            p.originY = boundHeight;
        } else if (turn <= 270) {
            p.originX = boundWidth;
            p.originY = height * c1;
        } else {
            p.originX = height * s1;
            p.originY = 0;
        }
    }
    p.matrix[0] = c;
    p.matrix[1] = s;
    p.matrix[2] = -s;
    p.matrix[3] = c;
    // Columns and rows stay 0 on this path, which is how GetPlacementPoint recognises a single
    // place.
    if (position != 0) {
        FLOAT u = 0, v = 0;
        StampOffset(context, areaWidth, areaHeight, &u, &v);
        if (Column(position) == 2)
            p.originX += areaWidth / 2 - boundWidth / 2;
        else if (Column(position) == 3)
            p.originX += areaWidth - boundWidth;
        p.originX += u;
        if (Row(position) == 2)
            p.originY += areaHeight / 2 - boundHeight / 2;
        else if (Row(position) == 3)
            p.originY += areaHeight - boundHeight;
        // The vertical offset is subtracted because y grows downwards: a positive value moves the
        // stamp up.
        p.originY -= v;
        return 1;
    }
    // An empty box would divide by zero below. Written with "not greater", the test also catches
    // NaN.
    if (!(boundWidth > 0) || !(boundHeight > 0)) return 0;
    p.stepX = boundWidth;
    p.stepY = boundHeight;
    // Rounded up so that the area is covered to its edges: 4800 over a box of 1000 gives 5
    // columns, the last one reaching past the edge.
    const double columns = std::ceil(double(areaWidth) / boundWidth),
                 rows = std::ceil(double(areaHeight) / boundHeight);
    p.columns = static_cast<WORD>(std::clamp(columns, 0.0, 65535.0));
    p.rows = static_cast<WORD>(std::clamp(rows, 0.0, 65535.0));
    // Both counts are at most 65535, so their product still fits a DWORD before the cap is
    // applied.
    return std::min<DWORD>(DWORD(p.columns) * p.rows, kMaxStampCopies);
}

// Turns a point of the box and moves it to copy `index`, counted row by row: with 5 columns, index
// 7 is column 2 of row 1. Answers 0, or -1 for an index outside the grid, in which case the
// outputs are not written. For a single place the index is not looked at.
int GetPlacementPoint(const StampPlacement& p, FLOAT x, FLOAT y, DWORD index, FLOAT* outX, FLOAT* outY)
{
    const float c = p.matrix[0], s = p.matrix[1];
    if (p.columns || p.rows) {
        // Testing the columns first also keeps the remainder and the division below from dividing
        // by zero.
        if (p.columns == 0 || index >= DWORD(p.columns) * p.rows) return -1;
        *outX = static_cast<float>(index % p.columns) * p.stepX + p.originX + (x * c + y * s);
        *outY = static_cast<float>(index / p.columns) * p.stepY + p.originY + (x * -s + y * c);
        return 0;
    }
    *outX = x * c + y * s + p.originX;
    *outY = -x * s + y * c + p.originY;
    return 0;
}

bool GetBorderShape(const StampPlacement& p, SHORT border, FLOAT boxWidth, FLOAT boxHeight, INT penWidth,
                    DWORD index, POINT points[4])
{
    // GDI centres a line on its path, so the path is drawn in by half the pen and the line's outer
    // edge stays on the box. With a box 120 wide and a pen of 6 the path runs from 3 to 117.
    const float half = static_cast<float>(penWidth) / 2;
    if (border == kBorderCircle) {
        float cx = 0, cy = 0;
        if (GetPlacementPoint(p, boxWidth / 2, boxHeight / 2, index, &cx, &cy) != 0) return false;
        // Only the first two points are filled, as opposite corners of the circle's bounding
        // square. Only the centre goes through the rotation, because the circle itself looks the
        // same at every angle.
        points[0] = POINT{Whole(cx - boxWidth / 2 + half + 0.5), Whole(cy - boxHeight / 2 + half + 0.5)};
        points[1] = POINT{Whole(cx + boxWidth / 2 - half + 0.5), Whole(cy + boxHeight / 2 - half + 0.5)};
        return true;
    }
    if (border != kBorderRectangle) return false;
    const float corners[4][2] = {{half, half},
                                 {half + boxWidth - penWidth, half},
                                 {half + boxWidth - penWidth, half + boxHeight - penWidth},
                                 {half, half + boxHeight - penWidth}};
    for (int i = 0; i < 4; ++i) {
        float x = 0, y = 0;
        if (GetPlacementPoint(p, corners[i][0], corners[i][1], index, &x, &y) != 0) return false;
        points[i] = POINT{Whole(x), Whole(y)};
    }
    return true;
}

// The box is what gets placed and turned: the text alone without a border, otherwise the text with
// a margin and the pen around it.
CStampBox GetStampBox(const LOGFONTW& font, SHORT border, FLOAT measuredWidth, FLOAT measuredHeight)
{
    CStampBox box;
    box.textWidth = measuredWidth;
    box.textHeight = measuredHeight;
    // Slanted letters lean out of the measured rectangle; a height of 100 adds about 27 to the
    // width.
    if (font.lfItalic) box.textWidth += measuredHeight * 0.2679492f; // tan 15 degrees
    const float w = box.textWidth, h = box.textHeight;
    box.width = w;
    box.height = h;
    if (border != kBorderRectangle && border != kBorderCircle) return box;
    const double factor = font.lfWeight == 700 ? 0.07 : 0.06;
    // This counts on the negative form of lfHeight (character height): -100 gives a pen of 7 at
    // weight 700 and 6 at other weights.
    box.penWidth = static_cast<INT>(-static_cast<double>(font.lfHeight) * factor + 0.5);
    const float pen = static_cast<float>(box.penWidth);
    if (border == kBorderRectangle) {
        // The margin is a tenth of the text's size on each side, plus half a pen.
        box.width = w * 1.2f + pen;
        box.height = h * 1.2f + pen;
    } else {
        // The diagonal is the smallest circle around the text, with one pen of room on each side:
        // 300 x 400 with a pen of 10 gives 520. The box is square, as the circle's case in
        // ComputeStampPlacement needs for unchanged bounds.
        box.width = box.height = std::sqrt(w * w + h * h) + 2.0f * pen;
    }
    box.textX = box.width / 2 - w / 2;
    box.textY = box.height / 2 - h / 2;
    return box;
}

// The font's escapement turns the letters, while the same angle in the placement turns the
// starting point and the border, so the two must agree. Position 0 repeats the text over the area.
bool DrawTextStamp(const CStampContext& context, HDC dc, const KVL_PAGEINFO& info, WORD, SHORT position,
                   const LOGFONTW& font, const std::u16string& text, COLORREF color, INT32, INT32,
                   SHORT border, SHORT areaFlag)
{
    const int saved = SaveDC(dc);
    // One unit is one device pixel with y downwards, which the placement arithmetic relies on.
    SetMapMode(dc, MM_TEXT);
    SetTextAlign(dc, TA_LEFT | TA_TOP);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SetBkMode(dc, TRANSPARENT);
    SelectClipRgn(dc, nullptr);

    HFONT deviceFont = CreateFontIndirectW(&font);
    HGDIOBJ oldFont = deviceFont ? SelectObject(dc, deviceFont) : nullptr;
    RECT measured{0, 0, 0, 0};
    // Measures without drawing. It has to follow the selection of the font, or it would measure
    // the font selected before.
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &measured, DT_CALCRECT | DT_NOCLIP);
    const CStampBox box = GetStampBox(font, border, static_cast<float>(measured.right - measured.left),
                                      static_cast<float>(measured.bottom - measured.top));

    FLOAT areaWidth = 0, areaHeight = 0;
    GetStampArea(info, areaFlag, &areaWidth, &areaHeight);
    POINT windowOrg{0, 0};
    GetWindowOrgEx(dc, &windowOrg);

    const float stampWidth = box.width, stampHeight = box.height, textX = box.textX, textY = box.textY;
    const int penWidth = box.penWidth;
    HPEN pen = nullptr;
    HGDIOBJ oldPen = nullptr, oldBrush = nullptr;
    if (border == kBorderRectangle || border == kBorderCircle) {
        pen = CreatePen(PS_SOLID, penWidth, color);
        if (pen) oldPen = SelectObject(dc, pen);
        // The border is drawn after the text, so a filled inside would cover it.
        oldBrush = SelectObject(dc, GetStockObject(HOLLOW_BRUSH));
    }

    // Tenths of a degree, rounded to whole degrees: 455 becomes 46. Using floor rounds negative
    // angles in the same direction.
    const SHORT angle = static_cast<SHORT>(std::floor(font.lfEscapement / 10.0 + 0.5));
    StampPlacement placement{};
    const DWORD copies = ComputeStampPlacement(context, areaWidth, areaHeight, stampWidth, stampHeight, angle,
                                               border, position, &placement);
    // GDI subtracts the window origin when it maps to the device, so adding it here keeps places
    // counted from the page's corner.
    placement.originX += static_cast<float>(windowOrg.x);
    placement.originY += static_cast<float>(windowOrg.y);

    SetROP2(dc, kCopyPen);
    SetTextColor(dc, color);
    const bool repeat = position == 0;
    for (DWORD i = 0; i < copies; ++i) {
        LONG offsetX = 0, offsetY = 0;
        bool moved = false;
        float x0 = 0, y0 = 0;
        // The text's place in the first copy, from which the offsets of all copies are measured.
        GetPlacementPoint(placement, textX, textY, 0, &x0, &y0);
        if (repeat) {
            float xi = 0, yi = 0;
            GetPlacementPoint(placement, textX, textY, i, &xi, &yi);
            // A repeated copy is moved by its distance from the first one, so the drawing calls
            // use nearly the same coordinates each time. With copies at 100.6 and 1100.6 the
            // offset is 1000 and the text is drawn at 100 both times.
            offsetX = Whole(xi - x0);
            offsetY = Whole(yi - y0);
            moved = true;
        } else if (!areaFlag) {
            // A single stamp with the area flag 0 goes to its place wholly by the offset, and the
            // text is drawn at about (0, 0). With the flag set no offset is sent and the text is
            // drawn at its full coordinates.
            offsetX = Whole(x0);
            offsetY = Whole(y0);
            moved = true;
        }
        if (moved) (void)SendPaperOffset(dc, offsetX, offsetY);
        float tx = 0, ty = 0;
        GetPlacementPoint(placement, textX, textY, i, &tx, &ty);
        if (moved) {
            // The part already covered by the offset is taken off, or the copy would be moved
            // twice.
            tx -= static_cast<float>(offsetX);
            ty -= static_cast<float>(offsetY);
        }
        TextOutW(dc, Whole(tx), Whole(ty), text.c_str(), static_cast<int>(text.size()));
        POINT shape[4]{};
        if (pen && GetBorderShape(placement, border, stampWidth, stampHeight, penWidth, i, shape)) {
            // The border goes where the text went: moved with it when the renderer shifts the copy.
            const int corners = border == kBorderCircle ? 2 : 4;
            if (moved)
                for (int k = 0; k < corners; ++k) {
                    shape[k].x -= offsetX;
                    shape[k].y -= offsetY;
                }
            if (border == kBorderRectangle)
                Polygon(dc, shape, 4);
            else
                Ellipse(dc, shape[0].x, shape[0].y, shape[1].x, shape[1].y);
        }
    }

    // The old objects go back first, because GDI does not delete a pen or font properly while it
    // is selected into a DC.
    if (oldBrush) SelectObject(dc, oldBrush);
    if (oldPen) SelectObject(dc, oldPen);
    if (oldFont) SelectObject(dc, oldFont);
    if (deviceFont) DeleteObject(deviceFont);
    if (pen) DeleteObject(pen);
    if (saved) RestoreDC(dc, saved);
    return true;
}

namespace {

// The pixel `x` of a bitmap row of `bits` a pixel (1, 2 or 4 bits a pixel lie from the high bits
// of a byte down), copied to pixel `to` of another row of the same format.
void CopyPixel(const BYTE* from, LONG x, BYTE* row, LONG to, WORD bits)
{
    if (bits >= 8) {
        const size_t bytes = bits / 8;
        std::memcpy(row + size_t(to) * bytes, from + size_t(x) * bytes, bytes);
        return;
    }
    const size_t fromBit = size_t(x) * bits, toBit = size_t(to) * bits;
    const unsigned mask = (1u << bits) - 1;
    // At 4 bits a pixel, pixel 0 is shifted down by 4 (the high half of the byte) and pixel 1 by 0
    // (the low half).
    const unsigned value = (from[fromBit / 8] >> (8 - bits - fromBit % 8)) & mask;
    const unsigned shift = 8 - bits - toBit % 8;
    BYTE& out = row[toBit / 8];
    // Only the target's bits are replaced; its neighbours in the byte stay.
    out = static_cast<BYTE>((out & ~(mask << shift)) | (value << shift));
}

// A bitmap tiled in blocks of cells: one drawing of a block stands for every cell in it, so a
// tiny mark repeated over a page costs as many drawings as blocks, and a block holds at most
// kBlockBytes of pixels. A cell of the block holds the picture at the smaller of its own size
// and its drawn size, taking each block pixel from the picture's pixel under its centre, so the
// pixels of a page's marks are bounded by the page's pixels whatever the picture's size.
class CTiledBitmap
{
public:
    static constexpr UINT64 kBlockBytes = 4u << 20;

    // The packed block is borrowed and must outlive this object. The picture's sides and the drawn
    // sides must be at least 1, since the cell's sides are divisors here and in BlockCells.
    CTiledBitmap(const BYTE* block, LONG drawnWidth, LONG drawnHeight) : m_block(block)
    {
        std::memcpy(&m_header, block, sizeof m_header);
        m_height = m_header.biHeight < 0 ? -m_header.biHeight : m_header.biHeight;
        m_cell = SIZE{std::min<LONG>(m_header.biWidth, drawnWidth), std::min<LONG>(m_height, drawnHeight)};
        // Half a pixel is added to sample at the centre: for a picture 1000 wide in a cell 100
        // wide, column 0 takes pixel 5 and column 99 pixel 995. The index cannot reach the width.
        for (LONG x = 0; x < m_cell.cx; ++x)
            m_columns.push_back(static_cast<LONG>((x + 0.5) * m_header.biWidth / m_cell.cx));
        for (LONG y = 0; y < m_cell.cy; ++y)
            m_rows.push_back(static_cast<LONG>((y + 0.5) * m_height / m_cell.cy));
    }

    const SIZE& Cell() const { return m_cell; }

    // How many cells (across, down) a block takes of a tiling of (columns, rows).
    SIZE BlockCells(LONG columns, LONG rows) const
    {
        const UINT64 pixels = std::max<UINT64>(1, kBlockBytes * 8 / m_header.biBitCount);
        const UINT64 cell = UINT64(m_cell.cx) * UINT64(m_cell.cy);
        // Cells are spread across first and then down with what remains. At 24 bits a block has
        // room for 1398101 pixels, so 100 x 100 cells in a tiling of 48 x 68 give 48 across and 2
        // down. The lower bound of 1 lets a single cell be larger than the limit.
        const LONG across = static_cast<LONG>(std::clamp<UINT64>(pixels / cell, 1, UINT64(columns)));
        const LONG down =
            static_cast<LONG>(std::clamp<UINT64>(pixels / (cell * UINT64(across)), 1, UINT64(rows)));
        return SIZE{across, down};
    }

    // The packed bitmap of a block of (across, down) cells; the last blocks of a row or column
    // are narrower, so at most four are made.
    const std::vector<BYTE>& Block(LONG across, LONG down)
    {
        // Blocks are kept by their size in cells. The returned reference holds only until the next
        // call, since adding a block may move the stored ones.
        for (const auto& made : m_made)
            if (made.first.cx == across && made.first.cy == down) return made.second;
        const size_t colors = m_header.biClrUsed;
        const LONG width = across * m_cell.cx, height = down * m_cell.cy;
        // Rows are padded to multiples of four bytes: 10 pixels of 24 bits take 30 bytes and a
        // stride of 32.
        const size_t fromStride = (size_t(m_header.biWidth) * m_header.biBitCount + 31) / 32 * 4;
        const size_t stride = (size_t(width) * m_header.biBitCount + 31) / 32 * 4;
        BITMAPINFOHEADER header = m_header;
        header.biWidth = width;
        // The sign is kept, so the block's rows run in the same direction as the picture's.
        header.biHeight = m_header.biHeight < 0 ? -height : height;
        header.biSizeImage = static_cast<DWORD>(stride * size_t(height));
        std::vector<BYTE> out(sizeof header + colors * 4 + stride * size_t(height));
        std::memcpy(out.data(), &header, sizeof header);
        std::memcpy(out.data() + sizeof header, m_block + sizeof header, colors * 4);
        const BYTE* from = m_block + sizeof header + colors * 4;
        BYTE* pixels = out.data() + sizeof header + colors * 4;
        const bool topDown = m_header.biHeight < 0;
        for (LONG y = 0; y < height; ++y) {
            const LONG source = m_rows[size_t(y % m_cell.cy)];
            // Rows are counted from the top here, while a bottom-up bitmap stores its last row
            // first; hence the mirrored index for source and target.
            const BYTE* in = from + size_t(topDown ? source : m_height - 1 - source) * fromStride;
            BYTE* row = pixels + size_t(topDown ? y : height - 1 - y) * stride;
            // The first cell of the row pixel by pixel, the others copies of it where whole bytes.
            const LONG first = (m_header.biBitCount % 8 == 0) ? m_cell.cx : width;
            for (LONG x = 0; x < first; ++x) CopyPixel(in, m_columns[size_t(x % m_cell.cx)], row, x, m_header.biBitCount);
            const size_t cellBytes = size_t(m_cell.cx) * m_header.biBitCount / 8;
            if (first < width)
                for (LONG c = 1; c < across; ++c) std::memcpy(row + size_t(c) * cellBytes, row, cellBytes);
        }
        m_made.emplace_back(SIZE{across, down}, std::move(out));
        return m_made.back().second;
    }

private:
    const BYTE* m_block;
    BITMAPINFOHEADER m_header{};
    LONG m_height = 0;
    SIZE m_cell{};
    std::vector<LONG> m_columns, m_rows;
    std::vector<std::pair<SIZE, std::vector<BYTE>>> m_made;
};

// The picture repeated over an area of (columns, rows) cells of the drawn size, block by block,
// each block announced at its first cell's place; false when the renderer refuses a place.
bool TileBitmap(HDC dc, const BYTE* block, double columns, double rows, LONG drawnWidth, LONG drawnHeight,
                DWORD rop)
{
    // An area without a whole cell count of at least 1 (or NaN) has nothing to draw, which is no
    // failure.
    if (!(columns >= 1) || !(rows >= 1)) return true;
    const LONG across = static_cast<LONG>(std::min(columns, 65535.0));
    const LONG down = static_cast<LONG>(std::min(rows, 65535.0));
    CTiledBitmap tiled(block, drawnWidth, drawnHeight);
    const SIZE cells = tiled.BlockCells(across, down);
    for (LONG column = 0; column < across; column += cells.cx) {
        const LONG wide = std::min(cells.cx, across - column);
        for (LONG row = 0; row < down; row += cells.cy) {
            const LONG high = std::min(cells.cy, down - row);
            // The product is formed in double because it could exceed a LONG. The block itself is
            // then drawn at (0, 0), so its place comes from this offset alone.
            if (!SendPaperOffset(dc, Whole(double(column) * drawnWidth), Whole(double(row) * drawnHeight)))
                return false;
            // The blocks at the right and bottom hold just the cells that are left.
            const std::vector<BYTE>& packed = tiled.Block(wide, high);
            const auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(packed.data());
            StretchDIBits(dc, 0, 0, wide * drawnWidth, high * drawnHeight, 0, 0, wide * tiled.Cell().cx,
                          high * tiled.Cell().cy,
                          packed.data() + sizeof(BITMAPINFOHEADER) + size_t(bitmapInfo->bmiHeader.biClrUsed) * 4,
                          bitmapInfo, DIB_RGB_COLORS, rop);
        }
    }
    return true;
}

} // namespace

// False means there was no DC or state to save, or the renderer refused an offset while tiling. A
// picture that cannot be read is passed over with true.
bool DrawBitmapStamp(const CStampContext& context, HDC dc, const KVL_PAGEINFO& info, WORD resolution,
                     SHORT position, const std::u16string& fileName, INT32 mask, INT32 scale, SHORT areaFlag,
                     INT32 grey, WORD density)
{
    if (!dc) return false;
    const int saved = SaveDC(dc);
    if (!saved) return false;
    SetMapMode(dc, MM_TEXT);
    SetViewportOrgEx(dc, 0, 0, nullptr);
    SelectClipRgn(dc, nullptr);
    FLOAT areaWidth = 0, areaHeight = 0;
    GetStampArea(info, areaFlag, &areaWidth, &areaHeight);

    HGLOBAL packed = ReadBitmapFile(fileName, grey, density);
    if (!packed) {
        RestoreDC(dc, saved);
        return true;
    }
    auto* block = static_cast<BYTE*>(GlobalLock(packed));
    BITMAPINFOHEADER header{};
    std::memcpy(&header, block, sizeof header);
    const LONG height = header.biHeight < 0 ? -header.biHeight : header.biHeight;
    HDC memory = CreateCompatibleDC(dc);
    HBITMAP bitmap = memory ? CreateCompatibleBitmap(dc, header.biWidth, height) : nullptr;

    // A file without a resolution is taken at 3780 pixels a metre, which is about 96 per inch.
    const double xppm = header.biXPelsPerMeter < 1 ? 3780.0 : double(header.biXPelsPerMeter);
    const double yppm = header.biYPelsPerMeter < 1 ? 3780.0 : double(header.biYPelsPerMeter);
    // The scale is a percentage and the size goes through millimetres: 378 pixels at 3780 a metre
    // are 100 mm, which at scale 100 and 600 dots per inch makes 2362 pixels.
    const LONG drawnWidth = Whole(10.0 / xppm * header.biWidth * scale * resolution / 25.4);
    const LONG drawnHeight = Whole(10.0 / yppm * height * scale * resolution / 25.4);
    const BYTE* pixels = block + sizeof(BITMAPINFOHEADER) + size_t(header.biClrUsed) * 4;
    const auto* bitmapInfo = reinterpret_cast<const BITMAPINFO*>(block);
    // With SRCAND the white parts of the picture leave the page as it is; SRCCOPY covers it.
    const DWORD rop = mask ? SRCAND : SRCCOPY;
    bool result = true;
    // A size that truncates to 0 draws nothing, and this test also keeps the divisions for the
    // tiling away from zero.
    if (drawnWidth > 0 && drawnHeight > 0) {
        if (position == 0) {
            result = TileBitmap(dc, block, std::ceil(double(areaWidth) / drawnWidth),
                                std::ceil(double(areaHeight) / drawnHeight), drawnWidth, drawnHeight, rop);
        } else {
            FLOAT u = 0, v = 0;
            StampOffset(context, areaWidth, areaHeight, &u, &v);
            double x = 0, y = 0;
            if (Column(position) == 2)
                x = (areaWidth - drawnWidth) / 2.0;
            else if (Column(position) == 3)
                x = areaWidth - drawnWidth;
            if (Row(position) == 2)
                y = (areaHeight - drawnHeight) / 2.0;
            else if (Row(position) == 3)
                y = areaHeight - drawnHeight;
            // Unlike a tiled picture, a single one is drawn straight at its coordinates, without a
            // paper offset. The vertical offset is again subtracted, so positive moves up.
            StretchDIBits(dc, Whole(x + std::lround(u)), Whole(y - std::lround(v)), drawnWidth, drawnHeight,
                          0, 0, header.biWidth, height, pixels, bitmapInfo, DIB_RGB_COLORS, rop);
        }
    }
    if (bitmap) DeleteObject(bitmap);
    if (memory) DeleteDC(memory);
    GlobalUnlock(packed);
    GlobalFree(packed);
    RestoreDC(dc, saved);
    return result;
}

// Null for an empty name, a file that cannot be opened or is over the size limit, and anything
// ReadBitmapBytes does not accept.
HGLOBAL ReadBitmapFile(const std::u16string& fileName, INT32 grey, WORD density)
{
    if (fileName.empty()) return nullptr;
    HANDLE file = CreateFileW(fileName.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return nullptr;
    LARGE_INTEGER size{};
    std::vector<BYTE> bytes;
    // The size is checked before the buffer is made, so an oversized file costs no memory.
    bool ok =
        GetFileSizeEx(file, &size) && size.QuadPart >= 0 && UINT64(size.QuadPart) <= kMaxBitmapFileBytes;
    if (ok) {
        bytes.resize(static_cast<size_t>(size.QuadPart));
        size_t at = 0;
        // Pieces of at most 32 kB; a short read ends the reading.
        while (at < bytes.size()) {
            const DWORD want = static_cast<DWORD>(std::min<size_t>(bytes.size() - at, 32768));
            DWORD read = 0;
            if (!ReadFile(file, bytes.data() + at, want, &read, nullptr) || read == 0) break;
            at += read;
        }
        // After a short read only the bytes really read go on, so the header checks measure
        // against those and not against the size the file reported.
        bytes.resize(at);
    }
    CloseHandle(file);
    return ok ? ReadBitmapBytes(bytes.data(), bytes.size(), grey, density) : nullptr;
}

// The result is a movable memory handle that belongs to the caller, who locks it to read it and
// frees it with GlobalFree. The block is laid out as DrawBitmapStamp and CTiledBitmap expect:
// header, biClrUsed entries of four bytes, rows.
HGLOBAL ReadBitmapBytes(const BYTE* bytes, size_t size, INT32 grey, WORD density)
{
    // The file's headers, checked against it by the one reader of users' BMP files; the rows are
    // copied as they stand, so colour masks, which would need translating, are not taken.
    CBitmapFileInfo info;
    if (!bytes || !ReadBitmapFileInfo({bytes, size}, &info) || info.bitFields) return nullptr;
    const UINT64 stride = info.stride;
    const UINT64 rows = static_cast<UINT64>(info.height);
    // Computed in 64 bits so that the limit is tested on the true product; once it has passed, the
    // narrower fields below can hold it.
    const UINT64 imageSize = stride * rows;
    if (imageSize == 0 || imageSize > kMaxBitmapFileBytes) return nullptr;
    const DWORD colors = static_cast<DWORD>(info.palette.size() / 4);
    const UINT64 pixelsAt = info.pixelOffset;
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(BITMAPINFOHEADER);
    header.biWidth = info.width;
    // A negative height marks rows stored from the top down. The rows are copied in the file's
    // order, so the sign has to be kept.
    header.biHeight = info.topDown ? -info.height : info.height;
    header.biPlanes = 1;
    header.biBitCount = info.bitCount;
    header.biXPelsPerMeter = info.pelsX;
    header.biYPelsPerMeter = info.pelsY;

    header.biCompression = BI_RGB;
    header.biSizeImage = static_cast<DWORD>(imageSize);
    header.biClrUsed = colors;
    const size_t total = sizeof(BITMAPINFOHEADER) + size_t(colors) * 4 + size_t(imageSize);
    HGLOBAL block = GlobalAlloc(GHND, total);
    if (!block) return nullptr;
    auto* out = static_cast<BYTE*>(GlobalLock(block));
    std::memcpy(out, &header, sizeof header);
    BYTE* table = out + sizeof(BITMAPINFOHEADER);
    for (DWORD i = 0; i < colors; ++i) {
        const BYTE* entry = info.palette.data() + size_t(i) * 4;
        BYTE* quad = table + size_t(i) * 4;
        quad[0] = entry[0];
        quad[1] = entry[1];
        quad[2] = entry[2];
        quad[3] = 0;
        if (grey && !(quad[0] == quad[1] && quad[1] == quad[2]))
            quad[0] = quad[1] = quad[2] = Grey(quad[2], quad[1], quad[0]);
    }
    // For a colour table the entries are greyed first and lightened afterwards, the reverse of the
    // order in TreatPixels.
    LightenPixels(table, colors, density);
    BYTE* pixels = table + size_t(colors) * 4;
    std::memcpy(pixels, bytes + pixelsAt, size_t(imageSize));
    // With a colour table the pixels are indexes, and changing the table was enough. Without one
    // the pixels hold the colours and are changed themselves, unless density 100 and no grey leave
    // nothing to do.
    if (colors == 0 && (density != 100 || grey))
        TreatPixels(pixels, size_t(stride), size_t(rows), header.biWidth, info.bitCount, grey, density);
    GlobalUnlock(block);
    return block;
}

} // namespace Zqpf

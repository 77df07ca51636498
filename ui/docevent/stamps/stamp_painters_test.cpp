// The stamp painters' geometry, the watermark's values for GDI and the BMP reader, by their
// numbers; the painters' calls on a printer DC as its print core receives them.
#include "ui/docevent/stamps/stamp_painters.h"
#include "ui/docevent/stamps/watermark_gdi.h"

#include "ui/docevent/testhelpers/direct_object.h"
#include "ui/docevent/testhelpers/renderer_double.h"
#include "ui/graphics/gdi/MiniGdi.h"

#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Zqpf;

// Mode 1 keeps a single stamp from being moved by the settings' offset, so the places expected
// below follow from the area, the stamp's size and the position code alone. With it neither the
// model nor the DEVMODE is needed, and both stay null.
constexpr CStampContext kNoOffset{nullptr, nullptr, kStampNoOffset};

struct CPoint
{
    float x, y;
};

// The check inside is not fatal: a refused index is reported with its number and the calling test
// goes on with the point it has, which starts as (-1, -1).
CPoint Point(const StampPlacement& p, float x, float y, DWORD i)
{
    CPoint out{-1, -1};
    EXPECT_EQ(GetPlacementPoint(p, x, y, i, &out.x, &out.y), 0) << i;
    return out;
}

TEST(StampPlacementTest, PlacesOneCopyAtItsNinthOrRepeatsItOverTheArea)
{
    StampPlacement p{};
    // Code 0x0202 is the middle of both directions: (1000 - 200) / 2 = 400 across and (800 - 50) /
    // 2 = 375 down.
    ASSERT_EQ(ComputeStampPlacement(kNoOffset, 1000, 800, 200, 50, 0, kBorderNone, 0x0202, &p), 1u);
    EXPECT_FLOAT_EQ(Point(p, 0, 0, 0).x, 400);
    EXPECT_FLOAT_EQ(Point(p, 0, 0, 0).y, 375);
    // Zero columns mark a single position. A reader of the placement must not take them for an
    // empty stamp, since one copy was counted.
    EXPECT_EQ(p.columns, 0);
    // Each column and row of the nine positions.
    struct CRow
    {
        SHORT position;
        float x, y;
    };
    // The high byte moves the stamp across and the low byte down. 0x0301 is the right column and
    // top row, 1000 - 200 = 800 and 0; 0x0103 is the left column and bottom row, 0 and 800 - 50 =
    // 750.
    for (const CRow& row : {CRow{0x0101, 0, 0}, CRow{0x0301, 800, 0}, CRow{0x0103, 0, 750},
                            CRow{0x0303, 800, 750}, CRow{0x0201, 400, 0}, CRow{0x0102, 0, 375}}) {
        ASSERT_EQ(ComputeStampPlacement(kNoOffset, 1000, 800, 200, 50, 0, kBorderNone, row.position, &p), 1u);
        EXPECT_FLOAT_EQ(Point(p, 0, 0, 0).x, row.x) << std::hex << row.position;
        EXPECT_FLOAT_EQ(Point(p, 0, 0, 0).y, row.y) << std::hex << row.position;
    }

    // The counts are rounded up so that the area is covered to its edges: 1000 / 300 gives 4
    // columns, the last running from 900 to 1200 past the area, and 800 / 100 gives exactly 8
    // rows.
    ASSERT_EQ(ComputeStampPlacement(kNoOffset, 1000, 800, 300, 100, 0, kBorderNone, 0, &p), 32u);
    EXPECT_EQ(p.columns, 4);
    EXPECT_EQ(p.rows, 8);
    // Copies are numbered along a row first, then down: index 5 is column 1 of row 1, at (300,
    // 100).
    for (DWORD i = 0; i < 32; ++i) {
        EXPECT_FLOAT_EQ(Point(p, 0, 0, i).x, float(i % 4) * 300) << i;
        EXPECT_FLOAT_EQ(Point(p, 0, 0, i).y, float(i / 4) * 100) << i;
    }
    float x = 0, y = 0;
    // Indexes run from 0 to 31, so 32 is the first one refused.
    EXPECT_EQ(GetPlacementPoint(p, 0, 0, 32, &x, &y), -1);
}

// A turned text's top left corner lies where its bounding box begins; a turn the other way
// is the same as its complement to a full turn.
TEST(StampPlacementTest, TurnedCopiesStayInsideTheirBoundingBox)
{
    // The angles reach every quadrant, because a different corner becomes the leftmost or topmost
    // in each. At 90 degrees the text runs upwards, so its own top left corner must lie 200 below
    // the top of the area for the far end to touch 0.
    for (SHORT angle : {30, 45, 90, 135, 200, 300, -45, -120}) {
        SCOPED_TRACE(angle);
        StampPlacement p{};
        ASSERT_EQ(ComputeStampPlacement(kNoOffset, 1000, 800, 200, 50, angle, kBorderNone, 0x0101, &p), 1u);
        // Both start beyond any corner's coordinate, so the first corner replaces them.
        float left = 1e9f, top = 1e9f;
        for (const CPoint corner :
             {Point(p, 0, 0, 0), Point(p, 200, 0, 0), Point(p, 0, 50, 0), Point(p, 200, 50, 0)}) {
            left = std::min(left, corner.x);
            top = std::min(top, corner.y);
        }
        EXPECT_NEAR(left, 0, 0.01);
        EXPECT_NEAR(top, 0, 0.01);
    }
    StampPlacement minus{}, plus{};
    ComputeStampPlacement(kNoOffset, 1000, 800, 200, 50, -45, kBorderNone, 0x0202, &minus);
    ComputeStampPlacement(kNoOffset, 1000, 800, 200, 50, 315, kBorderNone, 0x0202, &plus);
    EXPECT_FLOAT_EQ(minus.originX, plus.originX);
    EXPECT_FLOAT_EQ(minus.originY, plus.originY);
}

TEST(StampPlacementTest, MeasuresTheStampAndItsBorder)
{
    LOGFONTW italic{};
    italic.lfItalic = 1;
    // The slant of an italic font adds 13.397 to the measured 200 at a height of 50. Without a
    // border the stamp is the text itself, so the stamp's width shows the widening directly.
    EXPECT_NEAR(GetStampBox(italic, kBorderNone, 200, 50).width, 213.397f, 0.01);

    LOGFONTW font{};
    font.lfHeight = -50; // a pen of 3 (6 per cent)
    // The circle goes round the text's diagonal: 300 by 400 has one of 500, and a pen of 3 on both
    // sides makes 506. The text is centred in that box, at (506 - 300) / 2 = 103 and (506 - 400) /
    // 2 = 53.
    const CStampBox circle = GetStampBox(font, kBorderCircle, 300, 400);
    EXPECT_EQ(circle.penWidth, 3);
    EXPECT_FLOAT_EQ(circle.width, 506);
    EXPECT_FLOAT_EQ(circle.height, 506);
    EXPECT_FLOAT_EQ(circle.textX, 103);
    EXPECT_FLOAT_EQ(circle.textY, 53);
    font.lfWeight = 700; // 7 per cent
    // Seven per cent of 50 is 3.5, which becomes a pen of 4. The rectangle's box is wider and
    // higher than the text by different amounts, 44 and 14.
    const CStampBox square = GetStampBox(font, kBorderRectangle, 200, 50);
    EXPECT_EQ(square.penWidth, 4);
    EXPECT_FLOAT_EQ(square.width, 244);
    EXPECT_FLOAT_EQ(square.height, 64);

    StampPlacement p{};
    ComputeStampPlacement(kNoOffset, 1000, 800, 244, 64, 0, kBorderRectangle, 0x0101, &p);
    POINT corners[4]{};
    // A pen strokes half its width to each side of the line, so the corners are drawn in by 2: the
    // line from 2 to 242 covers 0 to 244, the box exactly. Corner 2 lies diagonally opposite
    // corner 0.
    ASSERT_TRUE(GetBorderShape(p, kBorderRectangle, 244, 64, 4, 0, corners));
    EXPECT_EQ(corners[0].x, 2);
    EXPECT_EQ(corners[0].y, 2);
    EXPECT_EQ(corners[2].x, 242);
    EXPECT_EQ(corners[2].y, 62);
    ComputeStampPlacement(kNoOffset, 1000, 800, 506, 506, 0, kBorderCircle, 0x0101, &p);
    // Half of the pen of 3 is 1.5, so the exact edges 1.5 and 504.5 come out as the whole points 2
    // and 505. For a circle only the first two points count.
    ASSERT_TRUE(GetBorderShape(p, kBorderCircle, 506, 506, 3, 0, corners));
    EXPECT_EQ(corners[0].x, 2);
    EXPECT_EQ(corners[1].x, 505);
    EXPECT_FALSE(GetBorderShape(p, kBorderNone, 506, 506, 3, 0, corners));
}

TEST(WatermarkValuesTest, LightensByTheDensity)
{
    struct CRow
    {
        int density;
        BYTE in, out;
    };
    // The density says how much of the distance from white is left: 0 at density 40 becomes 255 x
    // 0.6 = 153, and at 50 the 127.5 is cut to 127. White stays white at 50, 100 changes nothing
    // and 0 gives white.
    for (const CRow& row : {CRow{50, 0, 127}, CRow{50, 255, 255}, CRow{100, 0, 0}, CRow{100, 77, 77},
                            CRow{0, 0, 255}, CRow{40, 0, 153}}) {
        EXPECT_EQ(LightenByte(row.in, row.density), row.out) << row.density << " " << int(row.in);
        // Two pixels of four bytes each, with 9 in the fourth byte. At density 50 a 9 treated as a
        // colour would become 132, so the check below would show it.
        BYTE pixel[8] = {row.in, row.in, row.in, 9, row.in, 0, 0, 9};
        LightenPixels(pixel, 2, static_cast<WORD>(row.density));
        EXPECT_EQ(pixel[0], row.out);
        EXPECT_EQ(pixel[3], 9) << "the fourth byte stays";
    }
}

// The values handed over from the settings of the sample model.
TEST(WatermarkValuesTest, DerivesFontBorderAndPositionFromTheSettings)
{
    plvtest::CDirectDocEvent direct;
    ASSERT_TRUE(direct.Start());
    CDeviceModelMgr& model = direct.object->Model();
    LOGFONTW stored{};
    // A height of 72 points is one inch, hence 600 pixels at 600 dpi, and the width of 36 follows
    // in the same proportion. The negative result asks GDI for a character height rather than a
    // cell height, and angles are passed in tenths of a degree.
    stored.lfHeight = 72;
    stored.lfWidth = 36;
    ASSERT_EQ(model.SetOptionInt("wmAngle", 45), S_OK);
    LOGFONTW font{};
    EXPECT_TRUE(MakeWatermarkFont(&model, 600, stored, &font));
    EXPECT_EQ(font.lfHeight, -600);
    EXPECT_EQ(font.lfWidth, -300);
    EXPECT_EQ(font.lfEscapement, 450);
    EXPECT_EQ(font.lfOrientation, 450);
    // The font still holds 450 from the call before, so the 0 that follows shows that the output
    // is written even when the function answers false.
    EXPECT_FALSE(MakeWatermarkFont(nullptr, 600, stored, &font));
    EXPECT_EQ(font.lfEscapement, 0);

    for (const auto& [border, code] : {std::pair{"Square", 1}, {"Circle", 2}, {"Off", 0}}) {
        ASSERT_EQ(model.SetOptionString("wmBorder", border), S_OK);
        EXPECT_EQ(GetWatermarkBorderCode(&model), code) << border;
    }
    // A name with only one direction takes the middle of the other: Top is column 2 of row 1, and
    // Right is column 3 of row 2.
    for (const auto& [position, code] : {std::pair{"LeftTop", 0x0101},
                                         {"Top", 0x0201},
                                         {"Center", 0x0202},
                                         {"Right", 0x0302},
                                         {"RightBottom", 0x0303}}) {
        ASSERT_EQ(model.SetOptionString("wmPosition", position), S_OK);
        EXPECT_EQ(GetWatermarkPositionCode(&model), code) << position;
    }
    // Without a model the code is 0, which to the painters means repeating the stamp over the
    // whole area, not leaving it out.
    EXPECT_EQ(GetWatermarkPositionCode(nullptr), 0);
}

// The offsets in tenths of a millimetre become device pixels in proportion to the drawable area
// over the paper's imageable area: an area of one pixel to each tenth of a millimetre of the
// imageable width and height moves by the offsets' own numbers, of two by twice as much; on a
// landscape page the width and height change places. Right is positive, so is up.
TEST(WatermarkValuesTest, ConvertsTheOffsetsByTheImageableArea)
{
    plvtest::CDirectDocEvent direct;
    ASSERT_TRUE(direct.Start());
    CDeviceModelMgr& model = direct.object->Model();
    std::vector<BYTE> bytes = direct.object->DevmodeCopy();
    // The DEVMODE lies inside the vector's storage, so the vector must neither be resized nor go
    // away while this pointer or the context made from it is in use.
    auto* devmode = reinterpret_cast<DEVMODEW*>(bytes.data());
    const char* paper = nullptr;
    ASSERT_EQ(model.GetOptionFromDevmode(devmode, DWORD(bytes.size()), "PaperSize", &paper), S_OK);
    ASSERT_NE(paper, nullptr);
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    ASSERT_EQ(model.GetOptionAttribute("PaperSize", paper, "ImageableArea", &type, &data, &size), S_OK);
    // Four 32-bit edges are copied out below, so a shorter attribute must stop the test here.
    ASSERT_GE(size, 16u);
    INT32 edges[4] = {};
    std::memcpy(edges, data, sizeof edges);
    // Tenths of a millimetre across and down the imageable area.
    const float across = std::fabs(float(edges[2] - edges[0])) / 100,
                down = std::fabs(float(edges[3] - edges[1])) / 100;
    // Both sides must be more than 100 mm, so edges read in a wrong unit or an empty area fail
    // here and not as a puzzling offset later.
    ASSERT_GT(across, 1000);
    ASSERT_GT(down, 1000);
    ASSERT_EQ(model.SetOptionInt("wmHorizontal", 150), S_OK);
    ASSERT_EQ(model.SetOptionInt("wmVertical", -40), S_OK);
    const CStampContext context{&model, devmode, 0};
    // At scale 2 each tenth of a millimetre is two pixels, so 150 becomes 300 and -40 becomes -80.
    // The upward sign of the vertical offset is kept here and not turned to the device's downward
    // y.
    for (const float scale : {1.0f, 2.0f}) {
        FLOAT offsets[2] = {0, 0};
        ASSERT_TRUE(ConvertWatermarkOffset(context, across * scale, down * scale, offsets)) << scale;
        EXPECT_NEAR(offsets[0], 150 * scale, 0.01) << scale;
        EXPECT_NEAR(offsets[1], -40 * scale, 0.01) << scale;
    }
    ASSERT_EQ(model.SetOptionsInDevmodeEx(devmode, DWORD(bytes.size()), "Orientation", "Landscape"), S_OK);
    FLOAT offsets[2] = {0, 0};
    // The area is now as wide as the portrait page was high. Only if the conversion swaps the
    // paper's sides too is the proportion one to one again and the offsets keep their numbers.
    ASSERT_TRUE(ConvertWatermarkOffset(context, down, across, offsets));
    EXPECT_NEAR(offsets[0], 150, 0.01);
    EXPECT_NEAR(offsets[1], -40, 0.01);
    // Without a DEVMODE to read the paper from there is no offset.
    EXPECT_FALSE(ConvertWatermarkOffset(CStampContext{&model, nullptr, 0}, across, down, offsets));
}

// --- BMP files --------------------------------------------------------------------------------

void Put16(std::vector<BYTE>& b, size_t at, UINT32 v)
{
    // BMP fields are little-endian, so the low byte goes first whatever the host's own order. The
    // caller must have sized the vector, as nothing is appended.
    b[at] = BYTE(v);
    b[at + 1] = BYTE(v >> 8);
}
void Put32(std::vector<BYTE>& b, size_t at, UINT32 v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = BYTE(v >> (8 * i));
}

// A BMP of width x height at `bits` with `colors` table entries, its pixels all `fill`.
std::vector<BYTE> Bmp(INT32 width, INT32 height, WORD bits, UINT32 colors, BYTE fill)
{
    // Rows are padded to whole groups of four bytes: 3 pixels of 24 bits are 72 bits, which take
    // 12 bytes, 9 of pixels and 3 of padding.
    const UINT32 stride = (UINT32(bits) * UINT32(width) + 31) / 32 * 4;
    // A negative height marks a picture stored from the top down. The row count uses its size,
    // while the header below keeps the sign.
    const UINT32 rows = UINT32(height < 0 ? -height : height);
    // The 14-byte file header and the 40-byte info header make 54, and each table entry takes four
    // bytes.
    const UINT32 offset = 54 + colors * 4;
    // The fill value goes everywhere first, the row padding included, and is then cleared from the
    // headers and the table, so fields not set below are zero.
    std::vector<BYTE> b(offset + stride * rows, fill);
    std::fill(b.begin(), b.begin() + offset, BYTE(0));
    b[0] = 'B';
    b[1] = 'M';
    Put32(b, 2, UINT32(b.size()));
    Put32(b, 10, offset);
    Put32(b, 14, 40);
    Put32(b, 18, UINT32(width));
    Put32(b, 22, UINT32(height));
    Put16(b, 26, 1);
    Put16(b, 28, bits);
    Put32(b, 46, colors);
    // Entry 1 is blue 40, green 0, red 200. The blue value wraps at a byte, so entry 7 of a larger
    // table holds 280 - 256 = 24.
    for (UINT32 i = 0; i < colors; ++i) {
        b[54 + i * 4] = BYTE(i * 40); // blue
        b[54 + i * 4 + 1] = 0;
        b[54 + i * 4 + 2] = 200; // red
    }
    return b;
}

// Owns the global block it is given and keeps it locked for its lifetime, so bytes stays valid
// until the destructor unlocks and frees it. It must not be copied, as both copies would free the
// same block. A null block is allowed and leaves bytes null.
struct CPacked
{
    explicit CPacked(HGLOBAL block)
        : handle(block), bytes(block ? static_cast<BYTE*>(GlobalLock(block)) : nullptr)
    {
    }
    ~CPacked()
    {
        if (handle) {
            GlobalUnlock(handle);
            GlobalFree(handle);
        }
    }
    // Copies the header out of the block's start. Check bytes for null first, since this reads
    // through it.
    BITMAPINFOHEADER Header() const
    {
        BITMAPINFOHEADER h{};
        std::memcpy(&h, bytes, sizeof h);
        return h;
    }
    HGLOBAL handle;
    BYTE* bytes;
};

TEST(BitmapFileTest, LightensAndGreysWhatItReads)
{
    // 24 bits at density 50: 0 becomes 127, 255 stays; at 100 nothing changes.
    std::vector<BYTE> file = Bmp(3, 2, 24, 0, 0);
    // The second byte of the first pixel is its green, the colours being stored blue, green, red.
    // One pixel thus holds both ends of the range.
    file[54 + 1] = 255;
    {
        CPacked packed(ReadBitmapBytes(file.data(), file.size(), 0, 50));
        ASSERT_NE(packed.bytes, nullptr);
        EXPECT_EQ(packed.Header().biSizeImage, 24u);
        EXPECT_EQ(packed.bytes[40], 127);
        EXPECT_EQ(packed.bytes[41], 255);
        // Byte 9 is the first of the row's three padding bytes. Had the lightening run over the
        // whole row, it would be 127 here.
        EXPECT_EQ(packed.bytes[40 + 9], 0) << "row padding is not a pixel";
    }
    {
        CPacked packed(ReadBitmapBytes(file.data(), file.size(), 0, 100));
        ASSERT_NE(packed.bytes, nullptr);
        EXPECT_EQ(packed.bytes[40], 0);
        EXPECT_EQ(packed.bytes[41], 255);
    }
    {
        // Grey: blue 0, green 255, red 0 becomes (255 x 86) / 256 in all three.
        CPacked packed(ReadBitmapBytes(file.data(), file.size(), 1, 100));
        ASSERT_NE(packed.bytes, nullptr);
        EXPECT_EQ(packed.bytes[40], 85);
        EXPECT_EQ(packed.bytes[41], 85);
        EXPECT_EQ(packed.bytes[42], 85);
    }
    // An 8-bit table is greyed, then lightened.
    std::vector<BYTE> indexed = Bmp(4, 1, 8, 2, 1);
    CPacked table(ReadBitmapBytes(indexed.data(), indexed.size(), 1, 50));
    ASSERT_NE(table.bytes, nullptr);
    EXPECT_EQ(table.Header().biClrUsed, 2u);
    // Entry 1 has no green, so only red and blue count: 240 x 85 / 256 is cut to 79, which density
    // 50 then lightens to 167. Lightening before greying would round differently, so the order
    // matters.
    const BYTE grey = BYTE((200 + 40) * 85 / 256);
    EXPECT_EQ(table.bytes[40 + 4], LightenByte(grey, 50));
    EXPECT_EQ(table.bytes[40 + 6], LightenByte(grey, 50));
}

// The stamps read BMP files through the one reader of users' BMP files: what it takes, they
// take (colour masks aside, which a packed copy of the rows cannot carry), with the same table
// and rows; what it refuses, they refuse. The old 12-byte core header with its 3-byte table
// entries and a version 4 header both read; a zero pixel offset leaves the rows behind the table.
TEST(BitmapFileTest, ReadsWhatTheBmpReaderTakes)
{
    // Built by hand because the core header has 16-bit sizes: 14 bytes of file header, 12 of core
    // header, two table entries of 3 bytes and one row of 4.
    std::vector<BYTE> core = {'B', 'M', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    Put32(core, 2, 14 + 12 + 6 + 4);
    Put32(core, 10, 14 + 12 + 6);
    for (const BYTE b : {12, 0, 0, 0, 3, 0, 1, 0, 1, 0, 1, 0}) core.push_back(b); // 3 x 1, 1 bit
    for (const BYTE b : {0, 0, 0, 0xFF, 0xFF, 0xFF}) core.push_back(b);           // black, white
    for (const BYTE b : {0xA0, 0, 0, 0}) core.push_back(b);
    std::vector<BYTE> v4 = Bmp(3, 2, 8, 2, 1);
    // A version 4 header is 108 bytes, 68 more than the usual 40, so the gap goes in before the
    // table. The table then starts at 122 and the rows at 130. The file size is written last, once
    // the vector has grown.
    v4.insert(v4.begin() + 54, 68, 0);
    Put32(v4, 14, 108);
    Put32(v4, 10, 54 + 68 + 8);
    Put32(v4, 2, UINT32(v4.size()));
    std::vector<BYTE> behind = Bmp(3, 2, 24, 0, 9);
    Put32(behind, 10, 0);
    std::vector<BYTE> masks = Bmp(2, 2, 16, 0, 0);
    // Compression 3 says that three colour masks follow the 40-byte header. The 12 bytes inserted
    // there hold 0xF800, 0x07E0 and 0x001F, which moves the rows from 54 to 66.
    Put32(masks, 30, 3);
    masks.insert(masks.begin() + 54, {0, 0xF8, 0, 0, 0xE0, 0x07, 0, 0, 0x1F, 0, 0, 0});
    Put32(masks, 10, 66);
    std::vector<BYTE> planes = Bmp(2, 2, 24, 0, 0);
    Put16(planes, 26, 2);
    const struct
    {
        const char* name;
        std::vector<BYTE> file;
        bool reads; // by the BMP reader; the stamps too unless it has colour masks
        DWORD colors;
    } rows[] = {
        {"a core header", core, true, 2},
        {"a version 4 header", v4, true, 2},
        {"rows behind the table", behind, true, 0},
        {"colour masks", masks, true, 0},
        {"two planes", planes, false, 0},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CBitmapFileInfo info;
        EXPECT_EQ(ReadBitmapFileInfo(row.file, &info), row.reads);
        CPacked packed(ReadBitmapBytes(row.file.data(), row.file.size(), 0, 100));
        // The exception is found by the row's name, so this string and the one in the table must
        // change together.
        const bool masked = std::string(row.name) == "colour masks";
        ASSERT_EQ(packed.bytes != nullptr, row.reads && !masked);
        if (!packed.bytes) continue;
        EXPECT_EQ(packed.Header().biClrUsed, row.colors);
        EXPECT_EQ(info.palette.size(), row.colors * 4);
        EXPECT_EQ(packed.Header().biSizeImage, info.stride * UINT64(info.height));
        // The rows as the file holds them, from where the reader found them.
        EXPECT_EQ(std::memcmp(packed.bytes + 40 + row.colors * 4, row.file.data() + info.pixelOffset,
                              packed.Header().biSizeImage),
                  0);
    }
    // The core header's table widened to four bytes an entry: black, then white.
    CPacked packed(ReadBitmapBytes(core.data(), core.size(), 0, 100));
    ASSERT_NE(packed.bytes, nullptr);
    EXPECT_EQ(packed.bytes[40 + 4], 0xFF);
    EXPECT_EQ(packed.bytes[40 + 7], 0);
}

TEST(BitmapFileTest, RefusesWhatItsHeaderCannotHold)
{
    struct CRow
    {
        const char* name;
        std::vector<BYTE> file;
        bool reads;
    };
    std::vector<BYTE> manyColors = Bmp(2, 2, 8, 2, 0);
    // In 32 bits 2^31 entries of four bytes come to 0, so a table size worked out without care for
    // overflow would seem to fit the file.
    Put32(manyColors, 46, 0x80000000u);
    std::vector<BYTE> offsetPast = Bmp(2, 2, 24, 0, 0);
    Put32(offsetPast, 10, UINT32(offsetPast.size() + 100));
    std::vector<BYTE> lowest = Bmp(2, 2, 24, 0, 0);
    // The lowest 32-bit height has no positive counterpart, so it cannot simply be negated to
    // count the rows.
    Put32(lowest, 22, 0x80000000u);
    std::vector<BYTE> cut = Bmp(40, 40, 24, 0, 7);
    // Only the last row is short, by 5 of its 120 bytes: the headers are sound and the refusal
    // must come from comparing the pixel block with the bytes there are.
    cut.resize(cut.size() - 5);
    std::vector<BYTE> notBm = Bmp(2, 2, 24, 0, 0);
    notBm[0] = 'X';
    std::vector<BYTE> wide = Bmp(2, 2, 24, 0, 0);
    Put32(wide, 18, 0x7FFFFFFF);
    std::vector<BYTE> compressed = Bmp(2, 2, 8, 2, 0);
    Put32(compressed, 30, 1);
    std::vector<BYTE> sixteen = Bmp(5, 3, 16, 0, 0);
    std::vector<BYTE> topDown = Bmp(4, -4, 24, 0, 9);
    const CRow rows[] = {
        {"a colour count of 2^31", manyColors, false},
        {"an offset past the end", offsetPast, false},
        {"a height of -2^31", lowest, false},
        {"a cut file", cut, false},
        {"no BM", notBm, false},
        {"a width beyond the limit", wide, false},
        {"a compressed file", compressed, false},
        {"16 bits without a table", sixteen, true},
        {"a top-down picture", topDown, true},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        // Greying and lightening are both on, so for the accepted files the pixels are walked and
        // changed as well as the headers read.
        CPacked packed(ReadBitmapBytes(row.file.data(), row.file.size(), 1, 50));
        EXPECT_EQ(packed.bytes != nullptr, row.reads);
    }
    // 16 bits are lightened as five bits a colour, within their rows of 12 bytes.
    CPacked sixteenBits(ReadBitmapBytes(sixteen.data(), sixteen.size(), 0, 50));
    ASSERT_NE(sixteenBits.bytes, nullptr);
    // Five bits reach 31, so 0 at density 50 becomes 15.5, cut to 15, in each of the three
    // colours. The top bit of the pixel stays 0.
    EXPECT_EQ(sixteenBits.bytes[40] | (sixteenBits.bytes[41] << 8), 15 | (15 << 5) | (15 << 10));
    EXPECT_EQ(sixteenBits.bytes[40 + 10], 0) << "the row's padding";
    EXPECT_EQ(ReadBitmapFile(u"C:\\no such file.bmp", 0, 100), nullptr);
}

// --- the painters on a printer DC --------------------------------------------------------------

class StampPaintersTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_printer.Start());
        // Keeps the two 32-bit values sent with code 20484, across and then down, in the order of
        // the calls. Every such call is answered 1; an answer of 0 makes the bitmap painter give
        // up, as a later test shows.
        m_printer.core.answerOther = [this](HDC, int code, const plvtest::CBytes& in, int, void*) {
            if (code == 20484) m_offsets.push_back({plvtest::Int32At(in, 0), plvtest::Int32At(in, 4)});
            return 1;
        };
        m_dc = m_printer.NewDc();
        ASSERT_NE(m_dc, nullptr);
        // Drops what creating the DC recorded. This clears the core's events only: the offsets are
        // a separate list that a test must clear itself before counting them again.
        m_printer.core.ClearEvents();
    }
    void TearDown() override
    {
        // TearDown also runs after SetUp stopped at a failed assertion, when there may be no DC
        // yet.
        if (m_dc) DeleteDC(m_dc);
    }
    std::vector<CPlvDrawing> Drawings(CPlvDrawing::EKind kind)
    {
        std::vector<CPlvDrawing> out;
        for (const auto& e : m_printer.core.Events())
            if (e.escape == 0 && e.drawing.kind == kind) out.push_back(e.drawing);
        return out;
    }
    // The text's size in the font, as the painter measures it.
    SIZE Measure(const LOGFONTW& font, const std::u16string& text)
    {
        HFONT f = CreateFontIndirectW(&font);
        HGDIOBJ old = SelectObject(m_dc, f);
        RECT r{0, 0, 0, 0};
        DrawTextW(m_dc, text.c_str(), int(text.size()), &r, DT_CALCRECT | DT_NOCLIP);
        // The former font must be selected again before the deletion, because GDI objects must not
        // be deleted while a DC holds them.
        SelectObject(m_dc, old);
        DeleteObject(f);
        return SIZE{r.right, r.bottom};
    }
    // Both areas get the same size with their left top at 0, so the area flag changes how a copy
    // is placed but not where. The flags for due stamps stay 0; the painters draw without them.
    static KVL_PAGEINFO Page(float width, float height)
    {
        KVL_PAGEINFO info{};
        info.areaA[2] = info.areaB[2] = width;
        info.areaA[3] = info.areaB[3] = height;
        return info;
    }

    plvtest::CDocEventPrinter m_printer;
    HDC m_dc = nullptr;
    std::vector<std::pair<INT32, INT32>> m_offsets;
};

TEST_F(StampPaintersTest, DrawsASingleTextAtItsPlaceOrAnnouncesIt)
{
    LOGFONTW font{};
    font.lfHeight = -50;
    const std::u16string text = u"Draft";
    const SIZE size = Measure(font, text);
    const KVL_PAGEINFO info = Page(1000, 800);
    ASSERT_TRUE(
        DrawTextStamp(kNoOffset, m_dc, info, 600, 0x0202, font, text, RGB(255, 0, 0), 0, 0, kBorderNone, 1));
    std::vector<CPlvDrawing> texts = Drawings(CPlvDrawing::EKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    EXPECT_EQ(texts[0].text, text);
    EXPECT_NEAR(texts[0].x, 500 - size.cx / 2.0, 1);
    EXPECT_NEAR(texts[0].y, 400 - size.cy / 2.0, 1);
    EXPECT_EQ(texts[0].textColor, RGB(255, 0, 0));
    EXPECT_TRUE(m_offsets.empty()) << "a copy at its place needs no offset";

    m_printer.core.ClearEvents();
    // With area flag 0 the same place goes to the renderer as an offset and the text itself is
    // drawn at (0, 0). The two together give the place that the first call drew at directly.
    ASSERT_TRUE(DrawTextStamp(kNoOffset, m_dc, info, 600, 0x0202, font, text, 0, 0, 0, kBorderNone, 0));
    texts = Drawings(CPlvDrawing::EKind::Text);
    ASSERT_EQ(texts.size(), 1u);
    ASSERT_EQ(m_offsets.size(), 1u);
    EXPECT_NEAR(m_offsets[0].first, 500 - size.cx / 2.0, 1);
    EXPECT_NEAR(m_offsets[0].second, 400 - size.cy / 2.0, 1);
    EXPECT_NEAR(texts[0].x, 0, 1);
    EXPECT_NEAR(texts[0].y, 0, 1);
}

// Every repeated copy is drawn at the first one's place, after the offset of its own.
TEST_F(StampPaintersTest, RepeatsACopyAtTheFirstPlaceWithItsOffset)
{
    LOGFONTW font{};
    font.lfHeight = -40;
    const std::u16string text = u"Copy";
    const SIZE size = Measure(font, text);
    // Three and a half text widths round up to 4 columns and two heights give 2 rows, hence the 8
    // copies expected.
    const KVL_PAGEINFO info = Page(float(size.cx) * 3.5f, float(size.cy) * 2);
    ASSERT_TRUE(DrawTextStamp(kNoOffset, m_dc, info, 600, 0, font, text, 0, 0, 0, kBorderNone, 0));
    const std::vector<CPlvDrawing> texts = Drawings(CPlvDrawing::EKind::Text);
    ASSERT_EQ(texts.size(), 8u);
    ASSERT_EQ(m_offsets.size(), 8u);
    for (size_t i = 0; i < 8; ++i) {
        EXPECT_NEAR(m_offsets[i].first, (i % 4) * size.cx, 1) << i;
        EXPECT_NEAR(m_offsets[i].second, (i / 4) * size.cy, 1) << i;
        EXPECT_NEAR(texts[i].x, texts[0].x, 0.01) << i;
        EXPECT_NEAR(texts[i].y, texts[0].y, 0.01) << i;
    }
}

TEST_F(StampPaintersTest, DrawsTheBorderAsAPathInTheTextColour)
{
    LOGFONTW font{};
    font.lfHeight = -50;
    const KVL_PAGEINFO info = Page(1000, 800);
    ASSERT_TRUE(DrawTextStamp(kNoOffset, m_dc, info, 600, 0x0101, font, u"Ring", RGB(0, 0, 255), 0, 0,
                              kBorderCircle, 1));
    ASSERT_TRUE(DrawTextStamp(kNoOffset, m_dc, info, 600, 0x0101, font, u"Box", RGB(0, 0, 255), 0, 0,
                              kBorderRectangle, 1));
    // The hollow brush fills nothing: the borders are strokes of the pen.
    const std::vector<CPlvDrawing> strokes = Drawings(CPlvDrawing::EKind::Stroke);
    ASSERT_EQ(strokes.size(), 2u);
    EXPECT_TRUE(strokes[0].ellipse);
    EXPECT_EQ(strokes[0].pen.color, RGB(0, 0, 255));
    EXPECT_NEAR(strokes[0].pen.width, 3, 0.01);
    EXPECT_FALSE(strokes[1].ellipse);
}

TEST_F(StampPaintersTest, StretchesABitmapToItsPlaceOrTilesIt)
{
    const std::string path = plvtest::Root() + "/mark.bmp";
    const std::vector<BYTE> file = Bmp(10, 10, 24, 0, 0);
    plvtest::WriteHostFile(path, std::string(file.begin(), file.end()));
    const std::u16string name = PlvWindowsPath(path);
    // 10 pixels at 96 dpi on 600 dpi: 62 device pixels at 100 per cent.
    const KVL_PAGEINFO info = Page(200, 100);
    // 10 pixels come to 62.5 device pixels at most, cut to 62, so the right bottom place is 200 -
    // 62 = 138 across and 100 - 62 = 38 down.
    ASSERT_TRUE(DrawBitmapStamp(kNoOffset, m_dc, info, 600, 0x0303, name, 0, 100, 1, 0, 50));
    std::vector<CPlvDrawing> bitmaps = Drawings(CPlvDrawing::EKind::Bitmap);
    ASSERT_EQ(bitmaps.size(), 1u);
    EXPECT_EQ(bitmaps[0].target.right - bitmaps[0].target.left, 62);
    EXPECT_EQ(bitmaps[0].target.left, 200 - 62);
    EXPECT_EQ(bitmaps[0].target.top, 100 - 62);
    EXPECT_EQ(bitmaps[0].rop, SRCCOPY);
    EXPECT_TRUE(m_offsets.empty());

    m_printer.core.ClearEvents();
    // Half the scale gives 31 pixels a cell: 200 / 31 rounds up to 7 columns and 100 / 31 to 4
    // rows. The source block is built of whole pictures, 7 x 10 = 70 by 4 x 10 = 40. The mask of 1
    // selects SRCAND.
    ASSERT_TRUE(DrawBitmapStamp(kNoOffset, m_dc, info, 600, 0, name, 1, 50, 0, 0, 100));
    bitmaps = Drawings(CPlvDrawing::EKind::Bitmap);
    // 31 pixels at 50 per cent: 7 columns x 4 rows, drawn as one block of the 28 cells at the
    // first cell's place.
    ASSERT_EQ(bitmaps.size(), 1u);
    ASSERT_EQ(m_offsets.size(), 1u);
    EXPECT_EQ(m_offsets[0], (std::pair<INT32, INT32>{0, 0}));
    EXPECT_EQ(bitmaps[0].target.left, 0);
    EXPECT_EQ(bitmaps[0].target.top, 0);
    EXPECT_EQ(bitmaps[0].target.right, 7 * 31);
    EXPECT_EQ(bitmaps[0].target.bottom, 4 * 31);
    EXPECT_EQ(bitmaps[0].source.right - bitmaps[0].source.left, 70);
    EXPECT_EQ(bitmaps[0].source.bottom - bitmaps[0].source.top, 40);
    EXPECT_EQ(bitmaps[0].rop, SRCAND);

    // A refused place ends the tiling; a file that is no BMP draws nothing and succeeds.
    m_printer.core.answerOther = [](HDC, int, const plvtest::CBytes&, int, void*) { return 0; };
    EXPECT_FALSE(DrawBitmapStamp(kNoOffset, m_dc, info, 600, 0, name, 0, 50, 0, 0, 100));
    plvtest::WriteHostFile(path, "not a picture");
    m_printer.core.ClearEvents();
    EXPECT_TRUE(DrawBitmapStamp(kNoOffset, m_dc, info, 600, 0x0202, name, 0, 100, 1, 0, 100));
    EXPECT_TRUE(Drawings(CPlvDrawing::EKind::Bitmap).empty());
}

// The pixel (x, y), y from the top, of a recorded DIB: its value in the row's bits.
unsigned DibPixel(const CPlvDrawing& d, LONG x, LONG y)
{
    BITMAPINFOHEADER h{};
    std::memcpy(&h, d.dibInfo.data(), sizeof h);
    const LONG height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
    const size_t stride = (size_t(h.biWidth) * h.biBitCount + 31) / 32 * 4;
    // With a positive height the last row of the picture is stored first, so y counted from the
    // top has to be turned round; a negative height stores the rows as they are counted.
    const BYTE* row = d.dibBits.data() + size_t(h.biHeight < 0 ? y : height - 1 - y) * stride;
    if (h.biBitCount >= 8) {
        unsigned v = 0;
        for (int i = 0; i < h.biBitCount / 8; ++i) v |= unsigned(row[size_t(x) * (h.biBitCount / 8) + i]) << (8 * i);
        return v;
    }
    const size_t bit = size_t(x) * h.biBitCount;
    // Below 8 bits the leftmost pixel lies in the highest bits of its byte. With 4 bits, pixel 1
    // starts at bit 4 and needs no shift; with 1 bit, pixel 2 is shifted right by 5.
    return (row[bit / 8] >> (8 - h.biBitCount - bit % 8)) & ((1u << h.biBitCount) - 1);
}

// A repeated picture is drawn in blocks of cells, each cell the picture pixel for pixel at its
// drawn size or smaller, and a tiny picture over a whole page takes a few blocks, not a drawing
// a cell.
TEST_F(StampPaintersTest, TilesABitmapInBlocksBoundedByThePage)
{
    const std::string path = plvtest::Root() + "/tile.bmp";
    struct CCase
    {
        const char* name;
        INT32 width, height;
        WORD bits;
        UINT32 colors;
        INT32 scale;
        float areaWidth, areaHeight;
    };
    // The last two cases are the extremes. At 10 per cent the 20 x 10 picture is drawn 12 x 6,
    // smaller than itself. The single pixel is drawn 6 x 6, which takes 827 x 1170 = 967590 cells
    // to cover the page.
    const CCase cases[] = {
        {"1 bit, odd width", 3, 2, 1, 2, 100, 100, 50},
        {"4 bits, top-down", 5, -3, 4, 16, 100, 80, 60},
        {"24 bits", 3, 2, 24, 0, 100, 100, 50},
        {"24 bits, smaller than its pixels", 20, 10, 24, 0, 10, 100, 50},
        {"1 x 1 over an A4 page at 600 dpi", 1, 1, 24, 0, 100, 4960, 7016},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<BYTE> file = Bmp(c.width, c.height, c.bits, c.colors, 0);
        const size_t offset = 54 + size_t(c.colors) * 4;
        // The step of 37 gives 256 different bytes before the pattern repeats, so a shifted,
        // mirrored or wrongly padded row shows up as a different pixel.
        for (size_t i = offset; i < file.size(); ++i) file[i] = BYTE(i * 37 + 11); // a pattern
        plvtest::WriteHostFile(path, std::string(file.begin(), file.end()));
        m_printer.core.ClearEvents();
        m_offsets.clear();
        const KVL_PAGEINFO info = Page(c.areaWidth, c.areaHeight);
        ASSERT_TRUE(DrawBitmapStamp(kNoOffset, m_dc, info, 600, 0, PlvWindowsPath(path), 0, c.scale, 0, 0, 100));
        const std::vector<CPlvDrawing> blocks = Drawings(CPlvDrawing::EKind::Bitmap);
        ASSERT_FALSE(blocks.empty());
        ASSERT_EQ(m_offsets.size(), blocks.size());
        const LONG height = c.height < 0 ? -c.height : c.height;
        // The size is cut, not rounded, and must be worked out just as the painter does it: 3
        // pixels at 100 per cent give 18.7, so 18, and an area of 100 then takes 6 columns.
        const LONG drawnWidth = LONG(10.0 / 3780 * c.width * c.scale * 600 / 25.4);
        const LONG drawnHeight = LONG(10.0 / 3780 * height * c.scale * 600 / 25.4);
        // A cell in the block's source never has more pixels than it is drawn with, nor more than
        // the picture has; an enlarged picture is stretched by GDI instead of being stored larger.
        const LONG cellWidth = std::min(c.width, drawnWidth), cellHeight = std::min(height, drawnHeight);
        const double columns = std::ceil(c.areaWidth / drawnWidth), rows = std::ceil(c.areaHeight / drawnHeight);
        double cells = 0;
        size_t pixelBytes = 0;
        const HGLOBAL packed = ReadBitmapBytes(file.data(), file.size(), 0, 100);
        ASSERT_NE(packed, nullptr);
        const CPacked picture(packed);
        // The picture is put in the form of a recorded drawing so that DibPixel reads both sides
        // of the comparison in the same way.
        CPlvDrawing source;
        source.dibInfo.assign(picture.bytes, picture.bytes + sizeof(BITMAPINFOHEADER) + c.colors * 4);
        source.dibBits.assign(picture.bytes + source.dibInfo.size(),
                              picture.bytes + source.dibInfo.size() + picture.Header().biSizeImage);
        for (size_t b = 0; b < blocks.size(); ++b) {
            const CPlvDrawing& block = blocks[b];
            const LONG across = (block.source.right - block.source.left) / cellWidth;
            const LONG down = (block.source.bottom - block.source.top) / cellHeight;
            // The cell count above is cut by the division, so this makes sure the block's source
            // holds whole cells and no part of one.
            EXPECT_EQ(block.source.right - block.source.left, across * cellWidth);
            EXPECT_EQ(block.target.right - block.target.left, across * drawnWidth);
            EXPECT_EQ(block.target.bottom - block.target.top, down * drawnHeight);
            EXPECT_EQ(m_offsets[b].first % drawnWidth, 0);
            EXPECT_EQ(m_offsets[b].second % drawnHeight, 0);
            cells += double(across) * down;
            pixelBytes += block.dibBits.size();
            // Every cell holds the picture's pixel under its centre.
            for (LONG y = 0; y < down * cellHeight; y += std::max<LONG>(1, down * cellHeight / 40))
                for (LONG x = 0; x < across * cellWidth; x += std::max<LONG>(1, across * cellWidth / 40)) {
                    // Takes the picture's pixel under the middle of the cell's pixel. For 20
                    // pixels shown in 12, cell pixel 1 covers the centre 1.5 x 20 / 12 = 2.5 and
                    // so takes pixel 2; with equal sizes it is the same pixel.
                    const LONG sx = LONG(((x % cellWidth) + 0.5) * c.width / cellWidth);
                    const LONG sy = LONG(((y % cellHeight) + 0.5) * height / cellHeight);
                    ASSERT_EQ(DibPixel(block, x, y), DibPixel(source, sx, sy)) << x << "," << y;
                }
        }
        EXPECT_EQ(cells, columns * rows) << "every cell once";
        EXPECT_LE(blocks.size(), 8u);
        // Bounds the memory of the blocks together: four bytes for each source pixel of the whole
        // grid, and 256 KiB a block on top for what does not grow with the grid, such as row
        // padding.
        EXPECT_LE(pixelBytes, size_t(columns * rows) * cellWidth * cellHeight * 4 + blocks.size() * 4 * 65536);
    }
}

} // namespace


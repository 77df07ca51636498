/*
 * Checks the PostScript and PCL XL drivers in two ways: by the exact text or bytes they write, and
 * by rendering that output and probing pixels of the page. The PostScript tests use a recording
 * driver that keeps each text before it passes it on to a spooler, so both the split into writes
 * and the sum of them can be compared. The PCL tests read the bytes back from the spooler. Refused
 * input is tested as well, and for PostScript also that it leaves no output behind. Ascii85 has a
 * test of its own, since the picture tests build their expected rows with it.
 */
#include "ui/graphics/drivers/XDriver.h"

#include "ui/graphics/testhelpers/ghostscript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvgraphicstest::IsRed;
using plvgraphicstest::IsWhite;

// Short names keep a path table on one line. C is or'ed onto the kind of a point and closes the
// figure after it, as in L | C.
constexpr BYTE M = kXPointMoveTo, L = kXPointLineTo, B = kXPointBezierTo, C = kXPointClose;

// The PostScript driver with every text it writes kept apart.
class CRecordingPS : public CXDriverPS
{
public:
    // Records first and then lets the real driver write, so a test sees the text even when no
    // spooler is set.
    bool WriteString(const std::string& text) override
    {
        writes.push_back(text);
        return CXDriverPS::WriteString(text);
    }
    std::string All() const
    {
        std::string all;
        for (const std::string& w : writes) all += w;
        return all;
    }
    std::vector<std::string> writes;
};

// Closed by the flag on its last point, so the third side comes from closepath and not from a
// fourth record.
const XPath kTriangle{{10, 10, M}, {100, 10, L}, {55, 80, L | C}};

// Pins the order of the text as well as its parts: join, colour, width, path. The operator and the
// line end are writes of their own, which is why three are expected.
TEST(CXDriverPSTest, StrokesAClosedRedTriangleInOneTextThenStrokeAndLineEnd)
{
    CXSpooler sink;
    CRecordingPS driver;
    driver.SetOutput(&sink);
    const XBrushInfo red{kXBrushSolid, RGB(255, 0, 0), -1};
    const XPenInfo pen{0, 3};
    ASSERT_TRUE(driver.StrokePath(XDeviceInfo{}, &kTriangle, &red, &pen));
    ASSERT_EQ(driver.writes.size(), 3u);
    EXPECT_EQ(driver.writes[0], "1 setlinejoin\r\n"
                                "\r\n[/DeviceRGB] setcolorspace\r\n"
                                "255 255 div 0 255 div 0 255 div setcolor\r\n"
                                "3 setlinewidth\r\n"
                                "newpath\r\n"
                                "10 10 moveto 100 10 lineto 55 80 lineto closepath\r\n");
    EXPECT_EQ(driver.writes[1], "stroke");
    EXPECT_EQ(driver.writes[2], "\r\n");
    // What reached the spooler must be the recorded texts joined, with nothing added or lost on
    // the way.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(sink.Data()), sink.Size()), driver.All());

    // At 72 dots an inch one unit of the path is one pixel, so the probes can use the path's own
    // coordinates.
    const plvgraphicstest::CPsRendering page =
        plvgraphicstest::RenderPostScriptPage(driver.All(), 120, 100, 72);
    ASSERT_TRUE(page.ok) << page.output;
    // Red along the three sides, white inside and outside.
    EXPECT_TRUE(IsRed(page.image.At(55, 10)));
    // The middle of the left side: halfway from (10, 10) to (55, 80) is (32.5, 45). The next
    // probe, at 78, is the middle of the right side in the same way.
    EXPECT_TRUE(IsRed(page.image.At(32, 45)));
    EXPECT_TRUE(IsRed(page.image.At(78, 45)));
    EXPECT_TRUE(IsWhite(page.image.At(55, 40)));
    EXPECT_TRUE(IsWhite(page.image.At(5, 90)));
}

// The move counts as the first record, so the first break falls after the line to 11 and the
// second after the line to 23, which is the 24th record.
TEST(CXDriverPSTest, BreaksThePathTextAfterEveryTwelfthRecordACurveCountingOnce)
{
    XPath lines{{0, 0, M}};
    for (int i = 1; i < 24; ++i) lines.push_back({i, i, L});
    const std::string text = CXDriverPS::PathText(lines);
    std::string expected = "newpath\r\n0 0 moveto ";
    for (int i = 1; i < 24; ++i) {
        expected += std::to_string(i) + " " + std::to_string(i) + " lineto ";
        if (i == 11 || i == 23) expected += "\r\n";
    }
    EXPECT_EQ(text, expected);

    // A curve's three records are one: twelve handled make the break.
    XPath curves{{0, 0, M}};
    // One move and eleven curves make twelve steps out of 34 records. Counting records instead
    // would put a break in the middle of the path.
    for (int i = 0; i < 11; ++i) curves.insert(curves.end(), {{1, 1, B}, {2, 2, B}, {3, 3, B}});
    const std::string curveText = CXDriverPS::PathText(curves);
    EXPECT_EQ(curveText.substr(curveText.size() - 2), "\r\n");
    // "curveto " and the line break are ten characters. Finding the first match ten from the end
    // proves that no earlier break exists.
    EXPECT_EQ(curveText.find("curveto \r\n"), curveText.size() - 10);
}

// Checks each mask twice: as text in the pattern, and as the share of red pixels it leaves on the
// rendered page.
TEST(CXDriverPSTest, FillsWithTheHatchMasksAndTheirShareOfInk)
{
    struct Row
    {
        const char* name;
        INT32 hatch;
        const char* mask;
        double ink;
    };
    // The ink column follows from the bits of the mask: 11 and 88 have two of eight set, so 0.25.
    // Index 5 stands for the indexes without a mask of their own.
    const Row rows[] = {{"cross-diagonal dots", 0, "11 88 11 88 11 88 11 88", 0.25},
                        {"vertical", 1, "AA 55 AA 55 AA 55 AA 55", 0.5},
                        {"dense", 2, "EE 77 EE 77 EE 77 EE 77", 0.75},
                        {"any other", 5, "FF FF FF FF FF FF FF FF", 1.0}};
    const XPath square{{8, 8, M}, {72, 8, L}, {72, 72, L}, {8, 72, L | C}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CXSpooler sink;
        CRecordingPS driver;
        driver.SetOutput(&sink);
        const XBrushInfo hatch{kXBrushHatch, RGB(255, 0, 0), row.hatch};
        ASSERT_TRUE(driver.FillPath(XDeviceInfo{}, &square, &hatch));
        const std::string all = driver.All();
        EXPECT_NE(all.find(std::string("{< ") + row.mask + " >} imagemask"), std::string::npos);
        EXPECT_NE(all.find("255 255 div 0 255 div 0 255 div specialpattern setcolor\r\n"), std::string::npos);
        EXPECT_EQ(driver.writes.back(), "fill\r\ngrestore\r\n");

        const plvgraphicstest::CPsRendering page = plvgraphicstest::RenderPostScriptPage(all, 80, 80, 72);
        ASSERT_TRUE(page.ok) << page.output;
        int red = 0, total = 0;
        // Counts 48 x 48 pixels, six whole cells each way, and stays 8 pixels inside the square so
        // that its edges cannot shift the share.
        for (unsigned y = 16; y < 64; ++y)
            for (unsigned x = 16; x < 64; ++x, ++total) red += IsRed(page.image.At(x, y)) ? 1 : 0;
        // The tolerance of 0.04 is about 92 of the 2304 pixels, far less than the step of 0.25
        // between two masks.
        EXPECT_NEAR(double(red) / total, row.ink, 0.04);
        EXPECT_TRUE(IsWhite(page.image.At(4, 4)));
    }
}

// A 24-bit DIB of `w` x `h` whose pixel (x, y from the top) is colours[y * w + x].
struct CDib
{
    BITMAPINFOHEADER header{};
    std::vector<BYTE> bits;
    // Builds the bottom-up form, with a positive height. XImageInfo is given pointers to the
    // header and the bits, so the CDib has to outlive the call that draws it.
    CDib(LONG w, LONG h, const std::vector<COLORREF>& colours)
    {
        header.biSize = 40;
        header.biWidth = w;
        header.biHeight = h;
        header.biPlanes = 1;
        header.biBitCount = 24;
        // For 7 pixels 21 bytes are rounded up to 24, which leaves three fill bytes a row; for 3
        // pixels 9 become 12.
        const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
        bits.assign(stride * size_t(h), 0xEE); // fill bytes that must never show
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x) {
                // The top row is stored last: with two rows, y = 0 lands in stored row 1. Within a
                // pixel the order is blue, green, red.
                BYTE* p = bits.data() + size_t(h - 1 - y) * stride + size_t(x) * 3;
                const COLORREF c = colours[size_t(y * w + x)];
                p[0] = GetBValue(c);
                p[1] = GetGValue(c);
                p[2] = GetRValue(c);
            }
    }
};

TEST(CXDriverPSTest, WritesImageRowsRightToLeftTopFirstAndShowsThemInPlace)
{
    const COLORREF red = RGB(255, 0, 0), green = RGB(0, 255, 0), blue = RGB(0, 0, 255);
    {
        SCOPED_TRACE("3 x 1");
        const CDib dib(3, 1, {red, green, blue});
        CRecordingPS driver;
        CXSpooler sink;
        driver.SetOutput(&sink);
        ASSERT_TRUE(driver.DrawImage(XDeviceInfo{}, RECT{0, 0, 60, 20},
                                     XImageInfo{&dib.header, dib.bits.data()}, 0, SRCCOPY));
        ASSERT_EQ(driver.writes.size(), 1u);
        const std::string& text = driver.writes[0];
        // Searching backwards from position 0 can match only there, so this checks how the text
        // begins.
        EXPECT_EQ(text.rfind("%DrawWatermark\r\ngsave\r\n/wmstrarray 1 array def\r\n", 0), 0u);
        EXPECT_NE(text.find("filter 9  string readstring"), std::string::npos);
        // Blue, green, red as RGB triples: the pixels from right to left, with the bytes of each
        // pixel turned from BGR to RGB.
        const BYTE row[9] = {0, 0, 255, 0, 255, 0, 255, 0, 0};
        // The encoded row has to follow the loadimage call at once, because the loader reads it
        // from that place.
        EXPECT_NE(text.find("loadimage\r\n" + Ascii85(row, 9) + "\r\n/line 0 def"), std::string::npos);
        EXPECT_NE(text.find("60 0 translate -60 20 scale\r\n"), std::string::npos);
        const plvgraphicstest::CPsRendering page = plvgraphicstest::RenderPostScriptPage(text, 60, 20, 72);
        ASSERT_TRUE(page.ok) << page.output;
        // Three pixels spread over 60 points are 20 wide each, so their centres are at 10, 30 and
        // 50. Red on the left shows that the mirrored rows were mirrored back.
        EXPECT_TRUE(IsRed(page.image.At(10, 10)));
        const unsigned char* g = page.image.At(30, 10);
        EXPECT_TRUE(g[0] < 60 && g[1] > 200 && g[2] < 60);
        const unsigned char* b = page.image.At(50, 10);
        EXPECT_TRUE(b[0] < 60 && b[1] < 60 && b[2] > 200);
    }
    {
        // A width with fill bytes and two rows that differ: a red ramp on top, a blue one below.
        // Swapped rows, swapped channels or a mirrored ramp would each show in the values.
        SCOPED_TRACE("7 x 2");
        std::vector<COLORREF> colours;
        for (int i = 0; i < 7; ++i) colours.push_back(RGB(BYTE(i * 30), 0, 0));
        for (int i = 0; i < 7; ++i) colours.push_back(RGB(0, 0, BYTE(i * 30)));
        const CDib dib(7, 2, colours);
        CRecordingPS driver;
        CXSpooler sink;
        driver.SetOutput(&sink);
        ASSERT_TRUE(driver.DrawImage(XDeviceInfo{}, RECT{0, 0, 70, 20},
                                     XImageInfo{&dib.header, dib.bits.data()}, 0, SRCCOPY));
        const std::string& text = driver.writes[0];
        std::vector<BYTE> top, bottom;
        // The expected bytes run from pixel 6 down to 0, 21 for each row. The fill bytes 0xEE are
        // left out.
        for (int i = 6; i >= 0; --i) top.insert(top.end(), {BYTE(i * 30), 0, 0});
        for (int i = 6; i >= 0; --i) bottom.insert(bottom.end(), {0, 0, BYTE(i * 30)});
        EXPECT_NE(text.find("loadimage\r\n" + Ascii85(top.data(), 21) + Ascii85(bottom.data(), 21) + "\r\n"),
                  std::string::npos);
        EXPECT_NE(text.find("filter 21  string"), std::string::npos);
        const plvgraphicstest::CPsRendering page = plvgraphicstest::RenderPostScriptPage(text, 70, 20, 72);
        ASSERT_TRUE(page.ok) << page.output;
        for (int i = 0; i < 7; ++i) {
            // Each pixel covers 10 x 10 points, so i * 10 + 5 is its centre, and 5 and 15 are the
            // middles of the two rows.
            const unsigned char* t = page.image.At(unsigned(i * 10 + 5), 5);
            const unsigned char* u = page.image.At(unsigned(i * 10 + 5), 15);
            EXPECT_NEAR(t[0], i * 30, 3) << i;
            EXPECT_NEAR(t[2], 0, 3) << i;
            EXPECT_NEAR(u[2], i * 30, 3) << i;
            EXPECT_NEAR(u[0], 0, 3) << i;
        }
    }
    {
        // The depth is checked before anything is written, so this driver needs no spooler.
        SCOPED_TRACE("not 24 bits");
        CDib dib(3, 1, {red, green, blue});
        dib.header.biBitCount = 32;
        CRecordingPS driver;
        EXPECT_FALSE(driver.DrawImage(XDeviceInfo{}, RECT{0, 0, 3, 1},
                                      XImageInfo{&dib.header, dib.bits.data()}, 0, SRCCOPY));
        EXPECT_TRUE(driver.writes.empty());
    }
}

// A null path and an empty one are refused alike, before any text goes out.
TEST(CXDriverPSTest, AnswersFalseForAMissingOrEmptyPathAndWritesNothing)
{
    CRecordingPS driver;
    const XPath empty;
    EXPECT_FALSE(driver.StrokePath(XDeviceInfo{}, nullptr, nullptr, nullptr));
    EXPECT_FALSE(driver.StrokePath(XDeviceInfo{}, &empty, nullptr, nullptr));
    EXPECT_FALSE(driver.FillPath(XDeviceInfo{}, &empty, nullptr));
    EXPECT_TRUE(driver.writes.empty());
    INT32 x = 7, y = 7;
    // Without a DEVMODE there is no answer, and x keeps the 7 it had.
    EXPECT_FALSE(driver.GetResolution(XDeviceInfo{}, &x, &y));
    EXPECT_EQ(x, 7);
    DEVMODEW devmode{};
    // Only dmPrintQuality is set, and both directions take their 600 from it.
    devmode.dmPrintQuality = 600;
    EXPECT_TRUE(driver.GetResolution(XDeviceInfo{nullptr, &devmode, nullptr}, &x, &y));
    EXPECT_EQ(x, 600);
    EXPECT_EQ(y, 600);
}

// Four zero bytes shrink to "z", and empty input still gets the end mark. Five bytes are one full
// group, "9jqo^", and a tail of one byte, which takes two characters, "Er".
TEST(Ascii85Test, EncodesGroupsZerosAndTails)
{
    const BYTE zeros[4] = {};
    EXPECT_EQ(Ascii85(zeros, 4), "z~>");
    EXPECT_EQ(Ascii85(nullptr, 0), "~>");
    const BYTE text[] = {'M', 'a', 'n', ' ', 's'};
    EXPECT_EQ(Ascii85(text, 5), "9jqo^Er~>");
}

// Copies the spooled bytes, so that a test can compare them as a vector or go on after the driver
// has another spooler.
std::vector<BYTE> Bytes(const CXSpooler& sink)
{
    return std::vector<BYTE>(sink.Data(), sink.Data() + sink.Size());
}

TEST(CXDriverPCLTest, WritesTheOperatorsOfFillStrokeAndCurve)
{
    const XPath triangle{{16, 32, M}, {300, 32, L}, {160, 400, L | C}};
    {
        SCOPED_TRACE("fill without pen: width 2, the pen in the fill colour");
        CXSpooler sink;
        CXDriverPCL driver;
        driver.SetOutput(&sink);
        // A hatch brush on purpose: kind and hatch index leave no trace in the bytes, only the
        // colour does.
        const XBrushInfo fill{kXBrushHatch, RGB(0x11, 0x22, 0x33), 3};
        ASSERT_TRUE(driver.FillPath(XDeviceInfo{}, &triangle, &fill));
        // The colour shows up twice, once for the pen and once for the brush. Coordinates are low
        // byte first: 300 is 2C 01 and 400 is 90 01.
        const std::vector<BYTE> expected{
            0xC0, 0x02, 0xF8, 0x03, 0x6A, 0xC1, 0x02, 0x00, 0xF8, 0x4B, 0x7A, 0xC8, 0xC0, 0x03,
            0x11, 0x22, 0x33, 0xF8, 0x0B, 0x79, 0xC8, 0xC0, 0x03, 0x11, 0x22, 0x33, 0xF8, 0x0B,
            0x63, 0x85, 0xD3, 16,   0,    32,   0,    0xF8, 0x4C, 0x6B, 0xD3, 0x2C, 0x01, 32,
            0,    0xF8, 0x45, 0x9B, 0xD3, 160,  0,    0x90, 0x01, 0xF8, 0x45, 0x9B, 0x84, 0x86};
        EXPECT_EQ(Bytes(sink), expected);
    }
    {
        SCOPED_TRACE("stroke without colours: null pen and brush, still painted");
        CXSpooler sink;
        CXDriverPCL driver;
        driver.SetOutput(&sink);
        const XPenInfo pen{0, 5};
        ASSERT_TRUE(driver.StrokePath(XDeviceInfo{}, &triangle, nullptr, &pen));
        const std::vector<BYTE> bytes = Bytes(sink);
        // Only the bytes up to the start of the path are compared, since the case above already
        // covers the points of this triangle.
        const std::vector<BYTE> head{0xC0, 0x02, 0xF8, 0x03, 0x6A, 0xC1, 0x05, 0x00, 0xF8, 0x4B, 0x7A,
                                     0xC0, 0x00, 0xF8, 0x05, 0x79, 0xC0, 0x00, 0xF8, 0x04, 0x63, 0x85};
        ASSERT_GE(bytes.size(), head.size());
        EXPECT_EQ(std::vector<BYTE>(bytes.begin(), bytes.begin() + std::ptrdiff_t(head.size())), head);
        EXPECT_EQ(bytes.back(), 0x86);
    }
    {
        SCOPED_TRACE("closed curve: three points, one BezierPath, CloseSubPath");
        CXSpooler sink;
        CXDriverPCL driver;
        driver.SetOutput(&sink);
        // The closing flag sits on the third point of the curve, so 0x84 has to come after the
        // curve's operator 0x93 and not between its points.
        const XPath curve{{0, 0, M}, {10, 0, B}, {20, 10, B}, {0, 20, B | C}};
        const XBrushInfo pen{kXBrushSolid, RGB(1, 2, 3), -1};
        ASSERT_TRUE(driver.StrokePath(XDeviceInfo{}, &curve, &pen, nullptr));
        const std::vector<BYTE> bytes = Bytes(sink);
        const std::vector<BYTE> tail{0x85, 0xD3, 0, 0,    0,    0,    0xF8, 0x4C, 0x6B, 0xD3, 10,
                                     0,    0,    0, 0xF8, 0x51, 0xD3, 20,   0,    10,   0,    0xF8,
                                     0x52, 0xD3, 0, 0,    20,   0,    0xF8, 0x45, 0x93, 0x84, 0x86};
        ASSERT_GE(bytes.size(), tail.size());
        EXPECT_EQ(std::vector<BYTE>(bytes.end() - std::ptrdiff_t(tail.size()), bytes.end()), tail);
    }
    // No spooler is set here: both calls are refused before they would write.
    CXDriverPCL driver;
    const XPath empty;
    EXPECT_FALSE(driver.FillPath(XDeviceInfo{}, &empty, nullptr));
    BITMAPINFOHEADER header{};
    header.biBitCount = 24;
    EXPECT_FALSE(driver.DrawImage(XDeviceInfo{}, RECT{}, XImageInfo{&header, nullptr}, 0, SRCCOPY));
}

// Bytes can match a table and still not be valid, so this test lets an interpreter draw them.
TEST(CXDriverPCLTest, ItsOperatorsPaintAPageOfTheInterpreter)
{
    // A red triangle filled (and outlined) in the upper left, a black stroked curve below it.
    CXSpooler sink;
    CXDriverPCL driver;
    driver.SetOutput(&sink);
    const XPath triangle{{600, 600, M}, {1800, 600, L}, {1200, 1800, L | C}};
    const XBrushInfo red{kXBrushSolid, RGB(255, 0, 0), -1};
    ASSERT_TRUE(driver.FillPath(XDeviceInfo{}, &triangle, &red));
    // Taken before the driver is given its second spooler; the stroke's bytes are then added
    // behind, and both drawings end up on one page.
    std::vector<BYTE> page = Bytes(sink);
    const XPath curve{{600, 2400, M}, {1200, 2000, B}, {1800, 2800, B}, {2400, 2400, B}};
    const XBrushInfo black{kXBrushSolid, RGB(0, 0, 0), -1};
    const XPenInfo pen{0, 12};
    CXSpooler second;
    driver.SetOutput(&second);
    ASSERT_TRUE(driver.StrokePath(XDeviceInfo{}, &curve, &black, &pen));
    const std::vector<BYTE> stroke = Bytes(second);
    page.insert(page.end(), stroke.begin(), stroke.end());
    // 600 units are an inch here, so at 50 dots an inch a coordinate is divided by 12: y = 1000
    // becomes row 83.
    const plvrendertest::CRendering rendering = plvgraphicstest::RenderPclXl(page, 50);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    // 50 dots an inch: the triangle's centre (1200, 1000) at (100, 83), the curve's middle near
    // (150, 200).
    EXPECT_TRUE(IsRed(rendering.pages[0].image.At(100, 83)));
    EXPECT_TRUE(IsWhite(rendering.pages[0].image.At(20, 20)));
    bool ink = false;
    // Column 150 is x = 1800, which the curve reaches at two thirds of its length in t, with y
    // about 2489, so near row 207. The pen of 12 units is one dot wide, hence the search through a
    // band of rows instead of one probe.
    for (unsigned y = 190; y < 215; ++y) {
        const unsigned char* p = rendering.pages[0].image.At(150, y);
        ink = ink || (p[0] < 80 && p[1] < 80 && p[2] < 80);
    }
    EXPECT_TRUE(ink);
}

} // namespace
} // namespace Zqpf

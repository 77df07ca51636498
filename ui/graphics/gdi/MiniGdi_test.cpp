/*
 * Checks the graphics layer against real memory DCs, temporary BMP files and a model with a chosen
 * page language. The tests build a DC wrapper, then a CGraphics, and only then paths, brushes and
 * pictures, because the process-wide module state refuses drawing objects at any other time.
 * Results are read back as pixels, path points or stored picture bytes. Since that state is
 * shared, each CGraphics has to end before a test can see the module stopped, and inner scopes are
 * used for that.
 */
#include "ui/graphics/gdi/MiniGdi.h"

#include "framework/model/testing/CTableModelMgr.h"

#include "platform/gdi.h"
#include "platform/gdi_paths.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Zqpf {
namespace {

// A model whose "PDLKind" is a given option.
class CPdlModel : public plvtest::CTableModelMgr
{
public:
    // CPrintDC::CreateXDriver looks this option up, so the string given here decides which driver
    // a test gets.
    explicit CPdlModel(std::string pdl) { options["PDLKind"] = std::move(pdl); }
};

// Owns a memory DC for one test. It is declared before the CDC and the CGraphics that borrow the
// handle, so it is destroyed after them.
struct CMemoryDc
{
    HDC dc = CreateCompatibleDC(nullptr);
    ~CMemoryDc() { DeleteDC(dc); }
};

TEST(CGraphicsTest, DrawingObjectsNeedALiveGraphicsContext)
{
    // No CGraphics lives yet, so the base class throws before the brush is complete.
    EXPECT_THROW(CSolidBrush(RGB(1, 2, 3)), CMiniGdiError);
    try {
        CSolidBrush brush(0);
    } catch (const CMiniGdiError& error) {
        EXPECT_STREQ(error.what(), "Mini-GDI module is not started!");
    }
    CMemoryDc memory;
    CPaintDC dc(memory.dc, nullptr);
    {
        // The inner scope ends this CGraphics, and its destructor stops the module again; the
        // checks behind the scope depend on that.
        CGraphics graphics(dc);
        EXPECT_NO_THROW(CSolidBrush(RGB(1, 2, 3)));
        EXPECT_NO_THROW(CPath());
        EXPECT_EQ(CGSToken::Instance().current, &dc);
    }
    EXPECT_THROW(CHatchBrush(1, 0), CMiniGdiError);
    EXPECT_THROW(CPath(), CMiniGdiError);
    EXPECT_EQ(CGSToken::Instance().current, nullptr);
}

TEST(CGraphicsTest, ChoosesTheDriverByTheDcAndThePageLanguage)
{
    CMemoryDc memory;
    DEVMODEW devmode{};
    // The print quality is what the printer drivers are expected to report as the resolution
    // further down.
    devmode.dmPrintQuality = 600;
    struct Row
    {
        const char* pdl;
        bool driver;
    };
    // The last row shows that the kind is compared with its case: "ps" finds no driver although
    // "PS" does.
    for (const Row& row : {Row{"PS", true}, Row{"PCL", true}, Row{"KVL", false}, Row{"ps", false}}) {
        SCOPED_TRACE(row.pdl);
        CPdlModel model(row.pdl);
        CXSpooler sink;
        // Old bytes in the sink make it visible that setting the driver's output empties it.
        sink.Append("old", 3);
        CPrintDC dc(memory.dc, &model, &devmode);
        dc.SetSpooler(&sink);
        CGraphics graphics(dc);
        EXPECT_EQ(graphics.Driver() != nullptr, row.driver);
        if (row.driver) {
            EXPECT_EQ(graphics.ResolutionX(), 600);
            EXPECT_EQ(sink.Size(), 0u); // the driver's output set: emptied
        } else {
            // The module is started even without a driver, so the path can be built; only the
            // drawing itself answers false.
            CPath path;
            ASSERT_TRUE(path.AddRectangle(RECT{0, 0, 10, 10}));
            EXPECT_FALSE(graphics.FillPath(CSolidBrush(0), path));
        }
    }
    CPaintDC paint(memory.dc, nullptr);
    CGraphics graphics(paint);
    EXPECT_NE(dynamic_cast<CXDriverDisp*>(graphics.Driver()), nullptr);
    EXPECT_EQ(graphics.ResolutionX(), GDIInfo().LogPixelsX());
}

TEST(CGraphicsTest, TheScreenDriverPaintsPathsAndPicturesIntoAPaintContext)
{
    CMemoryDc memory;
    const HBITMAP bitmap = CreateBitmap(60, 40, 1, 32, nullptr);
    const HGDIOBJ old = SelectObject(memory.dc, bitmap);
    const RECT all{0, 0, 60, 40};
    const HBRUSH white = CreateSolidBrush(RGB(255, 255, 255));
    // A bitmap created without bits has undefined contents, so it is painted white before pixels
    // are compared.
    FillRect(memory.dc, &all, white);
    DeleteObject(white);
    {
        CPaintDC dc(memory.dc, nullptr);
        CGraphics graphics(dc);
        // The square from 0 to 20 moves to 5 to 25 on both axes, so (15, 15) lies inside it and
        // (2, 2) outside.
        ASSERT_TRUE(graphics.Translate(5, 5));
        CPath square;
        ASSERT_TRUE(square.AddRectangle(RECT{0, 0, 20, 20}));
        // A hatched brush paints its plain colour on the screen.
        ASSERT_TRUE(graphics.FillPath(CHatchBrush(1, RGB(0, 0, 255)), square));
        // Two neighbouring pixels are read, because a single one could also be hit by a line of a
        // hatch pattern.
        EXPECT_EQ(GetPixel(memory.dc, 15, 15), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(memory.dc, 16, 15), RGB(0, 0, 255));
        EXPECT_EQ(GetPixel(memory.dc, 2, 2), RGB(255, 255, 255));
        ASSERT_TRUE(graphics.StrokePath(CPen(3, CSolidBrush(RGB(255, 0, 0))), square));
        EXPECT_EQ(GetPixel(memory.dc, 15, 5), RGB(255, 0, 0));
        EXPECT_EQ(GetPixel(memory.dc, 15, 15), RGB(0, 0, 255));
        // A picture of two pixels, green and black, stretched over 20 x 10 device pixels.
        BITMAPINFOHEADER header{};
        header.biSize = 40;
        header.biWidth = 2;
        header.biHeight = 1;
        header.biPlanes = 1;
        header.biBitCount = 24;
        // Pixels are stored blue, green, red: 0, 255, 0 is green and the next three bytes are
        // black. Two more bytes pad the row from 6 to 8.
        const BYTE row[8] = {0, 255, 0, 0, 0, 0, 0, 0};
        // The driver is called directly, so the rectangle is already in device pixels and the
        // translation by 5 does not apply. Green covers x from 35 to 45 and black from 45 to 55,
        // which leaves 56 white.
        ASSERT_TRUE(graphics.Driver()->DrawImage(XDeviceInfo{nullptr, nullptr, memory.dc},
                                                 RECT{35, 25, 55, 35}, XImageInfo{&header, row}, 0, SRCCOPY));
        EXPECT_EQ(GetPixel(memory.dc, 40, 30), RGB(0, 255, 0));
        EXPECT_EQ(GetPixel(memory.dc, 50, 30), RGB(0, 0, 0));
        EXPECT_EQ(GetPixel(memory.dc, 56, 30), RGB(255, 255, 255));
    }
    // The bitmap has to leave the DC before it can be deleted.
    SelectObject(memory.dc, old);
    DeleteObject(bitmap);
}

TEST(CGraphicsTest, WorldTransformScalesAfterTranslatingAndRefusesAZeroScale)
{
    CMemoryDc memory;
    CPaintDC dc(memory.dc, nullptr);
    CGraphics graphics(dc);
    ASSERT_TRUE(graphics.Translate(100, 50));
    const XFORM before = graphics.WorldTransform();
    // One zero axis is enough for a refusal, and the byte comparison shows that the matrix was not
    // touched.
    EXPECT_FALSE(graphics.Scale(0, 2));
    EXPECT_EQ(std::memcmp(&before, &graphics.WorldTransform(), sizeof(XFORM)), 0);
    ASSERT_TRUE(graphics.Scale(2, 2));
    std::vector<POINT> points{{10, 10}};
    graphics.MapPoints(points);
    // The translation comes first: (10 + 100) x 2 = 220 and (10 + 50) x 2 = 120. The other order
    // would give 120 and 70.
    EXPECT_EQ(points[0].x, 220);
    EXPECT_EQ(points[0].y, 120);
    // The DC is left as it was: its own mapping has no world transform.
    POINT same{10, 10};
    ASSERT_TRUE(LPtoDP(memory.dc, &same, 1));
    EXPECT_EQ(same.x, 10);
}

TEST(CPathTest, CapturesFiguresAndTextOutlinesAndReverses)
{
    CMemoryDc memory;
    CPaintDC dc(memory.dc, nullptr);
    CGraphics graphics(dc);
    CPath rectangle;
    ASSERT_TRUE(rectangle.AddRectangle(RECT{10, 20, 30, 40}));
    ASSERT_EQ(rectangle.Points().size(), 4u);
    EXPECT_EQ(rectangle.Points()[0].type, kXPointMoveTo);
    // The last point carries the close flag together with its line type, so there is no fifth
    // point back at the start.
    EXPECT_EQ(rectangle.Points()[3].type, kXPointLineTo | kXPointClose);
    EXPECT_EQ(rectangle.Points()[2].x, 30);
    EXPECT_EQ(rectangle.Points()[2].y, 40);

    CPath ellipse;
    ASSERT_TRUE(ellipse.AddEllipse(RECT{0, 0, 100, 50}));
    // One move and four Bezier curves of three points each make 13.
    EXPECT_EQ(ellipse.Points().size(), 13u);
    EXPECT_EQ(ellipse.Points()[1].type, kXPointBezierTo);

    LOGFONTW lf{};
    // A negative height asks for the character height without the internal leading, here 40 units.
    lf.lfHeight = -40;
    const std::u16string face = u"Arial";
    std::copy(face.begin(), face.end(), lf.lfFaceName);
    CPath text;
    ASSERT_TRUE(text.AddText(u"Og", CFont(lf), 10, 10));
    size_t curves = 0, moves = 0;
    LONG top = 1000, bottom = -1000;
    for (const XPathPoint& p : text.Points()) {
        // The last point of a contour can carry the close flag as well, so the flag is masked out
        // before the type is compared.
        curves += (p.type & ~kXPointClose) == kXPointBezierTo;
        moves += p.type == kXPointMoveTo;
        top = std::min<LONG>(top, p.y);
        bottom = std::max<LONG>(bottom, p.y);
    }
    EXPECT_GT(curves, 6u);
    EXPECT_GE(moves, 3u); // the O's two contours and the g's
    EXPECT_GE(top, 10);
    EXPECT_LE(bottom, 10 + 50);
    EXPECT_GT(bottom - top, 25);
    CPath blank;
    // A space has no outline, so GetPath finds no point and the call answers false.
    EXPECT_FALSE(blank.AddText(u" ", CFont(lf), 0, 0));

    // A path of one point (a lone move) stays as it is.
    CPath single;
    // The path is recorded by hand on the DC that `single` took when it was made; AddCurrentPath
    // needs it closed by EndPath.
    ASSERT_TRUE(BeginPath(memory.dc));
    ASSERT_TRUE(MoveToEx(memory.dc, 5, 6, nullptr));
    ASSERT_TRUE(EndPath(memory.dc));
    ASSERT_TRUE(single.AddCurrentPath());
    single.Reverse();
    ASSERT_EQ(single.Points().size(), 1u);
    EXPECT_EQ(single.Points()[0].x, 5);
    EXPECT_EQ(single.Points()[0].type, kXPointMoveTo);
    // The old last point (10, 40) comes first and becomes a move. The new last point takes the
    // plain line type of its neighbour, without the close flag.
    rectangle.Reverse();
    EXPECT_EQ(rectangle.Points()[0].x, 10);
    EXPECT_EQ(rectangle.Points()[0].y, 40);
    EXPECT_EQ(rectangle.Points()[0].type, kXPointMoveTo);
    EXPECT_EQ(rectangle.Points()[3].type, kXPointLineTo);
}

// A BMP file of 24 bits (or 8 with a grey table) from rows top first.
std::vector<BYTE> BmpFile(LONG w, LONG h, WORD bits, LONG pelsX, const std::vector<BYTE>& pixels)
{
    const DWORD table = bits == 8 ? 256 * 4 : 0;
    // Rows are padded to 4 bytes: 5 pixels of 24 bits are 15 bytes and take 16.
    const size_t stride = (size_t(w) * bits / 8 + 3) / 4 * 4;
    // 54 is the file header of 14 bytes plus the info header of 40. Fields not set below stay 0,
    // among them the compression.
    std::vector<BYTE> file(54 + table + stride * size_t(h), 0);
    const auto put32 = [&](size_t at, DWORD v) { std::memcpy(&file[at], &v, 4); };
    const auto put16 = [&](size_t at, WORD v) { std::memcpy(&file[at], &v, 2); };
    file[0] = 'B';
    file[1] = 'M';
    put32(2, DWORD(file.size()));
    put32(10, 54 + table);
    put32(14, 40);
    put32(18, DWORD(w));
    put32(22, DWORD(h));
    put16(26, 1);
    put16(28, bits);
    put32(38, DWORD(pelsX));
    put32(42, 2835);
    // Entry i is the grey (i, i, i), so an 8-bit pixel's index is also its brightness after
    // loading.
    for (DWORD i = 0; i < table / 4; ++i) file[54 + i * 4] = file[55 + i * 4] = file[56 + i * 4] = BYTE(i);
    const size_t bpp = bits / 8;
    // A positive height means bottom-up rows, so row y goes to slot h - 1 - y: with three rows,
    // the top one is stored last.
    for (LONG y = 0; y < h; ++y)
        std::memcpy(&file[54 + table + size_t(h - 1 - y) * stride], &pixels[size_t(y) * size_t(w) * bpp],
                    size_t(w) * bpp);
    return file;
}

class CBitmapFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The process id keeps test processes running at the same time out of each other's folder.
        m_folder = std::filesystem::temp_directory_path() / ("plvbitmap-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_folder);
    }
    void TearDown() override
    {
        // With an error code remove_all reports a failure instead of throwing, so cleaning up
        // cannot fail the test.
        std::error_code ignored;
        std::filesystem::remove_all(m_folder, ignored);
    }
    std::u16string Write(const std::string& name, const std::vector<BYTE>& bytes)
    {
        const std::filesystem::path path = m_folder / name;
        // The temporary stream closes at the end of this statement, so the file is complete before
        // its path is returned.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        const std::string text = path.string();
        // Each byte becomes one UTF-16 unit, which is right for plain ASCII paths.
        return std::u16string(text.begin(), text.end());
    }
    std::filesystem::path m_folder;
    CMemoryDc m_memory;
};

TEST_F(CBitmapFiles, LoadsRowsAsTwentyFourBitsWithThePixelsPerMetre)
{
    CPaintDC dc(m_memory.dc, nullptr);
    CGraphics graphics(dc);
    // 5 x 3, BGR bytes: the pixel (x, y) is (x * 10, y * 10, 200).
    std::vector<BYTE> pixels;
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) pixels.insert(pixels.end(), {200, BYTE(y * 10), BYTE(x * 10)});
    // The horizontal resolution is written as 0 to get the default of 3780; the vertical one keeps
    // the 2835 that BmpFile writes.
    CBitmap bitmap(Write("five.bmp", BmpFile(5, 3, 24, 0, pixels)));
    ASSERT_TRUE(bitmap.Load());
    ASSERT_TRUE(bitmap.IsLoaded());
    EXPECT_EQ(bitmap.Width(), 5);
    EXPECT_EQ(bitmap.Height(), 3);
    EXPECT_EQ(bitmap.PelsX(), 3780);
    EXPECT_EQ(bitmap.PelsY(), 2835);
    EXPECT_EQ(bitmap.Header()->biBitCount, 24);
    // The pixels start behind the 40-byte header and 4 zero bytes.
    EXPECT_EQ(bitmap.Bits(), reinterpret_cast<const BYTE*>(bitmap.Header()) + 44);
    // Bottom-up rows of 16 bytes: the last stored row is the top one.
    const BYTE* top = bitmap.Bits() + 2 * 16;
    EXPECT_EQ(top[3 * 4 + 0], 200);
    EXPECT_EQ(top[3 * 4 + 2], 40);
    // The first stored row is the bottom one, y = 2, so its green byte is 20.
    EXPECT_EQ(bitmap.Bits()[1], 20);

    // Factors above 1, and 0, count as 1, so the size stays as it is.
    ASSERT_TRUE(bitmap.Resample(1.5));
    EXPECT_EQ(bitmap.Width(), 5);
    ASSERT_TRUE(bitmap.Resample(0));
    EXPECT_EQ(bitmap.Width(), 5);
    // 5 x 0.5 = 2.5 becomes 3 and 3 x 0.5 = 1.5 becomes 2. A row of 3 pixels is 9 bytes padded to
    // 12, and two rows make the image size of 24.
    ASSERT_TRUE(bitmap.Resample(0.5));
    EXPECT_EQ(bitmap.Width(), 3);
    EXPECT_EQ(bitmap.Height(), 2);
    EXPECT_EQ(bitmap.Header()->biWidth, 3);
    EXPECT_EQ(bitmap.Header()->biHeight, 2);
    EXPECT_EQ(bitmap.Header()->biSizeImage, 24u);
    // Row 1 of the new block is source row trunc(1 / 0.5 + 0.5) = 2, column 1 source column 2.
    EXPECT_EQ(bitmap.Bits()[12 + 3 + 2], 20);

    CBitmap grey(Write("grey.bmp", BmpFile(2, 1, 8, 100, {50, 150})));
    ASSERT_TRUE(grey.Load());
    EXPECT_EQ(grey.PaletteCount(), 256);
    EXPECT_EQ(grey.PelsX(), 100);
    ASSERT_TRUE(grey.IsLoaded());
    EXPECT_EQ(grey.Bits()[0], 50);
    // The 8-bit picture is held as 24 bits after loading, so the second pixel starts at byte 3.
    EXPECT_EQ(grey.Bits()[3], 150);
}

TEST_F(CBitmapFiles, LightensAndGreysEveryChannel)
{
    CPaintDC dc(m_memory.dc, nullptr);
    CGraphics graphics(dc);
    const std::vector<BYTE> pixels{0, 0, 255, 10, 100, 200};
    const std::u16string path = Write("two.bmp", BmpFile(2, 1, 24, 0, pixels));
    CBitmap same(path);
    ASSERT_TRUE(same.Load());
    ASSERT_TRUE(same.Lighten(100));
    // Only the 6 pixel bytes are compared; the other 2 of the row are padding.
    EXPECT_EQ(std::vector<BYTE>(same.Bits(), same.Bits() + 6), pixels);
    CBitmap white(path);
    ASSERT_TRUE(white.Load());
    ASSERT_TRUE(white.Lighten(0));
    EXPECT_EQ(std::vector<BYTE>(white.Bits(), white.Bits() + 6), std::vector<BYTE>(6, 255));
    CBitmap half(path);
    ASSERT_TRUE(half.Load());
    ASSERT_TRUE(half.Lighten(50));
    // 0 + 255 x 50 / 100 is 127.5, cut to 127.
    EXPECT_EQ(half.Bits()[0], 127);
    ASSERT_TRUE(half.ToGrey());
    // The first pixel is now 127, 127, 255, because lightening leaves 255 alone. Its grey is 38.1
    // + 76.2 + 25.5 = 139.8, cut to 139.
    const BYTE v = BYTE(std::trunc(0.3 * 127 + 0.6 * 127 + 0.1 * 255));
    EXPECT_EQ(half.Bits()[0], v);
    EXPECT_EQ(half.Bits()[2], v);
    // Load is not called here, so there are no pixels to work on.
    CBitmap unloaded(path);
    EXPECT_FALSE(unloaded.Lighten(50));
    EXPECT_FALSE(unloaded.ToGrey());
    EXPECT_FALSE(unloaded.Resample(0.5));
}

TEST_F(CBitmapFiles, RefusesFilesWhoseHeadersDoNotFitTheFile)
{
    const std::vector<BYTE> good = BmpFile(4, 2, 8, 0, std::vector<BYTE>(8, 7));
    // Copies the good file and overwrites the first `width` bytes at one offset, so a row differs
    // from a valid file in one field only.
    const auto changed = [&](size_t at, DWORD v, size_t width = 4) {
        std::vector<BYTE> bytes = good;
        std::memcpy(&bytes[at], &v, width);
        return bytes;
    };
    struct Row
    {
        const char* name;
        std::vector<BYTE> file;
    };
    const Row rows[] = {
        {"short", std::vector<BYTE>(good.begin(), good.begin() + 30)},
        {"signature", changed(0, 'B' | 'A' << 8, 2)},
        {"header of 12 bytes", changed(14, 12)},
        {"header past the file", changed(14, 124) /* with the file cut below */},
        {"zero width", changed(18, 0)},
        {"zero height", changed(22, 0)},
        {"huge height", changed(22, 0x7FFFFFFF)},
        {"bit count 0", changed(28, 0, 2)},
        {"bit count 7", changed(28, 7, 2)},
        {"compressed", changed(30, 1)},
        {"257 table entries", changed(46, 257)},
        {"pixel offset past the file", changed(10, DWORD(good.size() + 1))},
        {"pixel offset inside the table", changed(10, 60)},
        {"rows past the end", std::vector<BYTE>(good.begin(), good.end() - 1)},
    };
    CBitmapFileInfo info;
    // The unchanged file has to pass; otherwise the refusals below would prove nothing. Its table
    // is 256 entries of 4 bytes.
    ASSERT_TRUE(ReadBitmapFileInfo(good, &info));
    EXPECT_EQ(info.palette.size(), 1024u);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> file = row.file;
        // 114 bytes cannot hold the file header and the 124 bytes that the changed size field
        // claims, which need 138.
        if (std::string(row.name) == "header past the file") file.resize(14 + 100);
        CBitmapFileInfo refused;
        // The -1 is a marker: it is still there afterwards only if a refused file leaves the
        // result unchanged.
        refused.width = -1;
        EXPECT_FALSE(ReadBitmapFileInfo(file, &refused));
        EXPECT_EQ(refused.width, -1);
        CPaintDC dc(m_memory.dc, nullptr);
        // CBitmap is a drawing object, so each pass needs a living CGraphics before it makes one.
        CGraphics graphics(dc);
        CBitmap bitmap(Write("bad.bmp", file));
        EXPECT_FALSE(bitmap.Load());
        EXPECT_FALSE(bitmap.IsLoaded());
    }
    CPaintDC dc(m_memory.dc, nullptr);
    // The context of the last pass has stopped the module, so the missing file needs a new one.
    CGraphics graphics(dc);
    CBitmap missing(u"/no/such/file.bmp");
    EXPECT_FALSE(missing.Load());
}

} // namespace
} // namespace Zqpf

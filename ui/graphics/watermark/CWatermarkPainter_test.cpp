/*
 * Draws text and bitmap marks through the painter and checks the numbers its methods return, the
 * PostScript they leave and the page that Ghostscript renders from it. The fixture chains painter,
 * graphics, print DC and sink; Output reads the sink, Render turns it into an image and InkBox
 * measures what is inked there. Painter must run before Render, since it also sets the paper size
 * that Render scales. Output of a test's painters adds up in the one sink until it is cleared.
 */
#include "ui/graphics/watermark/CWatermarkPainter.h"

#include "ui/graphics/gdi/MiniGdi.h"
#include "ui/graphics/testhelpers/ghostscript.h"

#include "framework/model/testing/CTableModelMgr.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace Zqpf {
namespace {

class CPostScriptModel : public plvtest::CTableModelMgr
{
public:
    CPostScriptModel() { options["PDLKind"] = "PS"; }
};

// A painter on a PostScript page of 72 device dots an inch: painter pixels (96 an inch) of the
// paper `paper` become 3/4 as many points.
class CPainterPage : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // At 72 dots an inch one device dot is one point. Render asks for the same resolution, so
        // pixels of the image can be compared with points directly.
        m_devmode.dmPrintQuality = 72;
        m_dc = std::make_unique<CPrintDC>(m_memory, &m_model, &m_devmode);
        m_dc->SetSpooler(&m_sink);
        m_graphics = std::make_unique<CGraphics>(*m_dc);
        ASSERT_EQ(GDIInfo().LogPixelsX(), 96);
    }
    void TearDown() override
    {
        m_graphics.reset();
        DeleteDC(m_measuring);
        DeleteDC(m_memory);
    }
    std::unique_ptr<CWatermarkPainter> Painter(SIZE paper = SIZE{480, 360})
    {
        m_paper = paper;
        auto painter = std::make_unique<CWatermarkPainter>(m_graphics.get(), m_measuring, paper,
                                                           RECT{0, 0, paper.cx, paper.cy}, RECT{0, 0, 0, 0});
        WATERMARK_RECORD& r = painter->Record();
        r.kind = 0;
        const std::u16string text = u"MARK";
        // The copy writes no terminating zero, here or for the face name below: both texts end
        // correctly only if the rest of the fresh record is zero.
        std::copy(text.begin(), text.end(), r.text);
        r.font.lfHeight = 24;
        r.font.lfWeight = 400;
        const std::u16string face = u"Arial";
        std::copy(face.begin(), face.end(), r.font.lfFaceName);
        r.color = RGB(255, 0, 0);
        r.density = 100;
        r.scale = 100;
        r.position = 4; // "Center"
        return painter;
    }
    std::string Output() const
    {
        return std::string(reinterpret_cast<const char*>(m_sink.Data()), m_sink.Size());
    }
    plvgraphicstest::CPsRendering Render() const
    {
        // Uses the paper of the latest Painter call. The product comes before the integer
        // division, so sides that are multiples of 4 convert exactly: 480 * 3 / 4 = 360.
        return plvgraphicstest::RenderPostScriptPage(Output(), m_paper.cx * 3 / 4, m_paper.cy * 3 / 4, 72);
    }

    HDC m_memory = CreateCompatibleDC(nullptr);
    HDC m_measuring = CreateCompatibleDC(nullptr);
    // The print DC is given pointers to the model, the devmode and the sink, so these stand before
    // it and are destroyed after it.
    CPostScriptModel m_model;
    DEVMODEW m_devmode{};
    CXSpooler m_sink;
    std::unique_ptr<CPrintDC> m_dc;
    std::unique_ptr<CGraphics> m_graphics;
    SIZE m_paper{};
};

// The bounding box of the ink that is not white.
RECT InkBox(const plvrendertest::CRgbImage& image)
{
    // Starts inside out, so a blank page gives left = width and right = 0; callers test left <
    // right before they use the box. Right and bottom are exclusive: one inked pixel at x = 7
    // gives 7 and 8.
    RECT box{LONG(image.width), LONG(image.height), 0, 0};
    for (unsigned y = 0; y < image.height; ++y)
        for (unsigned x = 0; x < image.width; ++x)
            if (!plvgraphicstest::IsWhite(image.At(x, y))) {
                box.left = std::min<LONG>(box.left, LONG(x));
                box.top = std::min<LONG>(box.top, LONG(y));
                box.right = std::max<LONG>(box.right, LONG(x) + 1);
                box.bottom = std::max<LONG>(box.bottom, LONG(y) + 1);
            }
    return box;
}

TEST_F(CPainterPage, PlacesACentreMarkAtThePaperCentre)
{
    auto painter = Painter();
    painter->Record().border = 2; // "Square"
    ASSERT_TRUE(painter->DrawTextMark());
    const plvgraphicstest::CPsRendering page = Render();
    ASSERT_TRUE(page.ok) << page.output;
    const RECT ink = InkBox(page.image);
    ASSERT_LT(ink.left, ink.right);
    // The paper of 480 x 360 painter pixels is 360 x 270 points: its centre (180, 135).
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 180, 2);
    EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 135, 2);
    // The text is red, upright and wider than high inside its square ring.
    EXPECT_GT(ink.right - ink.left, ink.bottom - ink.top);
    int red = 0;
    for (LONG x = ink.left; x < ink.right; ++x)
        red += plvgraphicstest::IsRed(page.image.At(unsigned(x), unsigned((ink.top + ink.bottom) / 2)));
    EXPECT_GT(red, 10);
    RECT border{};
    EXPECT_FALSE(painter->GetBorderRect(&border));
}

TEST_F(CPainterPage, FollowsTheSharedRulesOfSizeColourAndPlace)
{
    auto painter = Painter();
    // One painter and one record serve all the blocks below, so a block that changes the font, the
    // kind or the drawing factor puts it back for the next.
    WATERMARK_RECORD& r = painter->Record();
    {
        SCOPED_TRACE("rotated boxes");
        const SIZE box{200, 50};
        // The cosine changes sign between 60 and 120 degrees, so equal boxes show that only its
        // magnitude counts. A turn by 180 must give back exactly 200 x 50, with no pixel gained
        // from an inexact sine.
        const SIZE a60 = CWatermarkPainter::RotatedBox(box, 60),
                   a120 = CWatermarkPainter::RotatedBox(box, 120);
        EXPECT_EQ(a60.cx, a120.cx);
        EXPECT_EQ(a60.cy, a120.cy);
        EXPECT_EQ(CWatermarkPainter::RotatedBox(box, 0).cx, 200);
        EXPECT_EQ(CWatermarkPainter::RotatedBox(box, 180).cx, 200);
        EXPECT_EQ(CWatermarkPainter::RotatedBox(box, 180).cy, 50);
    }
    {
        SCOPED_TRACE("colours");
        r.density = 100;
        EXPECT_EQ(painter->MarkColor(), RGB(255, 0, 0));
        r.density = 0;
        EXPECT_EQ(painter->MarkColor(), RGB(255, 255, 255));
        r.density = 100;
        painter->SetInColor(false);
        // Without colour, pure red becomes the grey of its luminance: 0.299 * 255 = 76.2, cut to
        // 76.
        EXPECT_EQ(painter->MarkColor(), RGB(76, 76, 76));
        painter->SetInColor(true);
    }
    {
        SCOPED_TRACE("rings");
        r.font.lfHeight = 24; // points: 32 pixels
        r.font.lfWeight = 700;
        EXPECT_NEAR(painter->RingWidth(), 32 * 0.07, 1e-9);
        r.font.lfWeight = 400;
        EXPECT_NEAR(painter->RingWidth(), 32 * 0.06, 1e-9);
        r.kind = 1;
        EXPECT_EQ(painter->RingWidth(), 0);
        r.kind = 0;
    }
    {
        SCOPED_TRACE("a circle of 300 x 400 with a ring of 10");
        r.font.lfHeight = 375; // 500 pixels: a ring of 30, a third of it drawn
        painter->SetDrawingFactor(1.0f / 3);
        r.border = 1;
        r.angle = 45;
        // The circle goes round the corners of the text: the diagonal of 300 x 400 is 500, and the
        // drawn ring adds 500 * 0.06 / 3 = 10, so both sides are 510.
        const SIZE box = painter->TextBox(SIZE{300, 400});
        EXPECT_EQ(box.cx, 510);
        EXPECT_EQ(box.cy, 510);
        // A circle keeps its width at 45 degrees, while a square grows by its turned corners, to
        // about 510 * 1.414 = 721.
        const SIZE placed = painter->PlacementBox(box);
        EXPECT_EQ(placed.cx, 510);
        r.border = 2;
        EXPECT_GT(painter->PlacementBox(box).cx, 510);
        painter->SetDrawingFactor(1.0f);
        r.font.lfHeight = 24;
        r.angle = 0;
        r.border = 0;
    }
    {
        SCOPED_TRACE("an italic font leans by 15 degrees");
        const SIZE upright = painter->TextExtent();
        r.font.lfItalic = 1;
        const SIZE italic = painter->TextExtent();
        // The lean adds the height times the tangent of 15 degrees, cut to whole pixels: a height
        // of 40 would give 10.7, so 10 more.
        EXPECT_EQ(italic.cx, upright.cx + LONG(std::trunc(upright.cy * 0.2679492)));
        r.font.lfItalic = 0;
    }
    {
        SCOPED_TRACE("tiling factors");
        EXPECT_NEAR(CWatermarkPainter::TileResampleFactor(1000, 1000, 100, 20),
                    std::sqrt(13791008.0 / 20000000), 1e-9);
        EXPECT_NEAR(CWatermarkPainter::TileResampleFactor(1000, 1000, 100, 20), 0.830, 0.001);
        EXPECT_NEAR(CWatermarkPainter::TileResampleFactor(200, 200, 100, 20), 0.866, 0.001);
    }
    {
        SCOPED_TRACE("border rectangles");
        RECT border{};
        EXPECT_FALSE(painter->GetBorderRect(&border));
        r.horizontal = 100; // 10 mm: 37.8 pixels to the right
        ASSERT_TRUE(painter->GetBorderRect(&border));
        RECT mark{};
        ASSERT_TRUE(painter->GetMarkRect(&mark));
        // Half the ring, rounded, is added on either side of the mark: 1.92 * 0.5 + 0.5 = 1.46
        // gives 1, so the border is 2 pixels wider than the mark.
        const LONG e = LONG(std::trunc(painter->RingWidth() * 0.5 + 0.5));
        EXPECT_EQ(border.right - border.left, mark.right + 2 * e);
        EXPECT_NEAR((border.left + border.right) / 2.0, 240 + 37.8, 1.5);
        r.repeat = 1;
        EXPECT_FALSE(painter->GetBorderRect(&border));
    }
}

TEST_F(CPainterPage, FillsATransparentTextWithTheVerticalHatch)
{
    auto painter = Painter();
    painter->SetTransparent(true);
    painter->Record().font.lfHeight = 72;
    ASSERT_TRUE(painter->DrawTextMark());
    const std::string ps = Output();
    // The 8 x 8 cell alternates the rows 10101010 and 01010101, so an inked pixel has blank
    // neighbours beside, above and below it.
    EXPECT_NE(ps.find("{< AA 55 AA 55 AA 55 AA 55 >} imagemask"), std::string::npos);
    EXPECT_NE(ps.find("255 255 div 0 255 div 0 255 div specialpattern setcolor"), std::string::npos);
    const plvgraphicstest::CPsRendering page = Render();
    ASSERT_TRUE(page.ok) << page.output;
    // Inside the strokes the hatch inks every other pixel: no run of 3 red pixels along a row.
    const RECT ink = InkBox(page.image);
    ASSERT_LT(ink.left, ink.right);
    int red = 0, longest = 0;
    for (LONG y = ink.top; y < ink.bottom; ++y) {
        int run = 0;
        for (LONG x = ink.left; x < ink.right; ++x) {
            const bool r = plvgraphicstest::IsRed(page.image.At(unsigned(x), unsigned(y)));
            red += r;
            run = r ? run + 1 : 0;
            longest = std::max(longest, run);
        }
    }
    EXPECT_GT(red, 50);
    EXPECT_LE(longest, 2);
}

// A 24-bit BMP file of w x h white pixels with the pixels per metre given.
std::u16string WriteBitmap(const std::filesystem::path& path, LONG w, LONG h)
{
    // Rows are padded to 4 bytes: 1 pixel takes 3 bytes and a stride of 4, 200 pixels take 600 and
    // need no padding. The pixel bytes are all 0x40, a dark grey that InkBox tells from the blank
    // page.
    const size_t stride = (size_t(w) * 3 + 3) / 4 * 4;
    std::vector<BYTE> file(54 + stride * size_t(h), 0x40);
    const auto put32 = [&](size_t at, DWORD v) { std::memcpy(&file[at], &v, 4); };
    // Only the header fields set below differ from zero, so the resolution stays 0. The pixels
    // begin at 54, after a file header of 14 bytes and an info header of 40.
    std::memset(file.data(), 0, 54);
    file[0] = 'B';
    file[1] = 'M';
    put32(2, DWORD(file.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, DWORD(w));
    put32(22, DWORD(h));
    file[26] = 1;
    file[28] = 24;
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // painter opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    const std::string text = path.string();
    return std::u16string(text.begin(), text.end());
}

TEST_F(CPainterPage, TilesBitmapsWithTheirResamplingAndEndsOnAnEmptyCell)
{
    // The process id keeps test programs that run at the same time out of each other's folder.
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("plvpainter-" + std::to_string(getpid()));
    std::filesystem::create_directories(folder);
    {
        SCOPED_TRACE("200 x 200 in 20 tiles: resampled by sqrt(15 / 20) to 173 pixels a side");
        auto painter = Painter(SIZE{1000, 800});
        WATERMARK_RECORD& r = painter->Record();
        r.kind = 1;
        r.repeat = 1;
        const std::u16string path = WriteBitmap(folder / "tile.bmp", 200, 200);
        std::copy(path.begin(), path.end(), r.bitmap);
        ASSERT_TRUE(painter->DrawBitmapMark());
        const std::string ps = Output();
        size_t images = 0;
        // A row of a resampled tile is 173 * 3 = 519 bytes, so each hit is one image of that
        // width. The paper holds 1000 / 200 by 800 / 200 tiles, 5 * 4 = 20.
        for (size_t at = ps.find("filter 519  string"); at != std::string::npos;
             at = ps.find("filter 519  string", at + 1))
            ++images;
        EXPECT_EQ(images, 20u);
    }
    {
        SCOPED_TRACE("a cell of 0 pixels draws nothing and ends");
        m_sink.Clear();
        auto painter = Painter();
        WATERMARK_RECORD& r = painter->Record();
        r.kind = 1;
        r.repeat = 1;
        // One percent of a 1-pixel bitmap is a cell of 0 pixels, by which a tiling loop could not
        // advance; the call must still return, with success and no output.
        r.scale = 1;
        const std::u16string path = WriteBitmap(folder / "dot.bmp", 1, 1);
        std::copy(path.begin(), path.end(), r.bitmap);
        EXPECT_TRUE(painter->DrawBitmapMark());
        EXPECT_EQ(m_sink.Size(), 0u);
        // Placed once instead of tiled, a mark of scale 0 is reported as a failure.
        r.scale = 0;
        r.repeat = 0;
        EXPECT_FALSE(painter->DrawBitmapMark());
    }
    {
        SCOPED_TRACE("a placed bitmap at the centre");
        m_sink.Clear();
        auto painter = Painter();
        WATERMARK_RECORD& r = painter->Record();
        r.kind = 1;
        const std::u16string path = WriteBitmap(folder / "mark.bmp", 96, 48);
        std::copy(path.begin(), path.end(), r.bitmap);
        ASSERT_TRUE(painter->DrawBitmapMark());
        const plvgraphicstest::CPsRendering page = Render();
        ASSERT_TRUE(page.ok) << page.output;
        const RECT ink = InkBox(page.image);
        // 96 x 48 painter pixels are 72 x 36 points about the centre (180, 135).
        EXPECT_NEAR(ink.left, 144, 2);
        EXPECT_NEAR(ink.right, 216, 2);
        EXPECT_NEAR(ink.top, 117, 2);
        EXPECT_NEAR(ink.bottom, 153, 2);
    }
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
}

TEST_F(CPainterPage, EmptyMarksDrawNothingAndThePreviewNeedsAReducedFactor)
{
    auto painter = Painter();
    painter->Record().text[0] = 0;
    EXPECT_TRUE(painter->DrawTextMark());
    EXPECT_EQ(m_sink.Size(), 0u);
    auto preview = Painter();
    EXPECT_FALSE(preview->DrawPreviewFrame());
    preview->SetDrawingFactor(1.0f / 3);
    preview->Record().border = 1;
    EXPECT_TRUE(preview->DrawPreviewFrame());
    // Drawing the frame replaces the colour in the record: a COLORREF keeps blue in its third
    // byte, so this is blue where Painter had set red.
    EXPECT_EQ(preview->Record().color, 0x00FF0000u);
    const std::string ps = Output();
    EXPECT_NE(ps.find("200 255 div 200 255 div 200 255 div setcolor"), std::string::npos);
    EXPECT_NE(ps.find("stroke"), std::string::npos);
    const plvgraphicstest::CPsRendering page = Render();
    ASSERT_TRUE(page.ok) << page.output;
}

} // namespace
} // namespace Zqpf

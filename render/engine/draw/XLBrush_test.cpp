/*
 * Checks brush selection in two ways: by how printed patterns look, and by which operators the
 * selections write into the page stream. Both tests draw through a list of page callbacks that
 * Print runs as one job, keeping the job's path, page offset and pattern pixel sizes in the
 * fixture. The first test renders each page from that path and compares it with an image computed
 * point by point from a shape function, so Print has to run before a reference is made. The second
 * decodes the job's bytes and uses comments written into the stream as marks to find the operators
 * that belong to each selection.
 */
#include "render/engine/draw/XLBrush.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/page_check.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using plvrendertest::CRgbImage;

// Patterns are compared at the printer's own resolution, over the region they fill and a margin.
constexpr int kDpi = 600;
// Device pixels of surroundings compared on each side of the filled rectangle, so that paint
// spilling over an edge shows as a difference too.
constexpr LONG kMargin = 60;

// Packs a device colour with blue in the low byte and red in bits 16 to 23: Rgb(220, 30, 40) is
// 0xDC1E28. The order matters, since the pattern rows below are built by taking these bytes from
// the low end.
ULONG Rgb(BYTE r, BYTE g, BYTE b)
{
    return (ULONG(r) << 16) | (ULONG(g) << 8) | b;
}

struct CColor
{
    BYTE r, g, b;
};
// The inverse of Rgb: the casts to BYTE drop the higher bits after each shift, so 0xDC1E28 gives
// back 220, 30, 40.
CColor Of(ULONG device)
{
    return CColor{BYTE(device >> 16), BYTE(device >> 8), BYTE(device)};
}

// A mix holds the foreground operation in its low byte and the background operation in the next
// one. Copying in both paints a pattern's background as well as its foreground.
constexpr MIX kOpaque = R2_COPYPEN | (R2_COPYPEN << 8);
// The background byte is R2_NOP, so pixels of the pattern's background leave the page as it was.
constexpr MIX kTransparent = R2_COPYPEN | (R2_NOP << 8);

// A filled rectangle through the fill hook with `brush`.
void Fill(SURFOBJ* s, BRUSHOBJ* brush, MIX mix, LONG l, LONG t, LONG r, LONG b)
{
    PATHOBJ* path = EngCreatePath();
    // Path coordinates are 28.4 fixed point, sixteen units a device pixel: 600 becomes 9600. The
    // path starts at the top left and these corners go on to the top right, bottom right and
    // bottom left; closing the figure adds the left side.
    const POINTFIX corners[3] = {{r * 16, t * 16}, {r * 16, b * 16}, {l * 16, b * 16}};
    PATHOBJ_bMoveTo(path, POINTFIX{l * 16, t * 16});
    PATHOBJ_bPolyLineTo(path, corners, 3);
    PATHOBJ_bCloseFigure(path);
    EXPECT_TRUE(OEMFillPath(s, path, nullptr, brush, nullptr, mix, FP_ALTERNATEMODE));
    EngDeletePath(path);
}

// A pattern bitmap and the brush the driver realizes from it, freed together.
struct CPatternBrush
{
    HSURF bitmap = nullptr;
    XLATEOBJ* xlate = nullptr;
    BRUSHOBJ* brush = nullptr;
    // Without a `format` no bitmap is made and `hatch` selects a hatch style. For two-colour
    // brushes `table` holds the background colour first, then the colour of the hatch lines or of
    // the 1 bits: {yellow, blue} gives blue lines on yellow.
    CPatternBrush(SURFOBJ* target, ULONG hatch, std::vector<ULONG> table, ULONG format = 0, SIZEL size = {},
                  const std::vector<BYTE>& rows = {})
    {
        xlate = PlvXlateCreate(table.data(), static_cast<ULONG>(table.size()));
        SURFOBJ* pattern = nullptr;
        if (format) {
            bitmap = EngCreateBitmap(size, 0, format, BMF_TOPDOWN, const_cast<BYTE*>(rows.data()));
            pattern = EngLockSurface(bitmap);
        }
        // The brush is given the realization hook together with the surfaces and the translation
        // it works from. These have to stay valid as long as the brush can still be realized,
        // which may be as late as its first selection.
        brush = PlvBrushCreateRealized(OEMRealizeBrush, target, pattern, xlate, hatch);
    }
    // The destructor frees all three handles, so a copy would free them a second time.
    CPatternBrush(const CPatternBrush&) = delete;
    CPatternBrush& operator=(const CPatternBrush&) = delete;
    ~CPatternBrush()
    {
        // The brush goes first, because it was created from the bitmap and the translation that
        // are deleted after it.
        PlvBrushDelete(brush);
        if (bitmap) EngDeleteSurface(bitmap);
        PlvXlateDelete(xlate);
    }
};

class XLBrushTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running, so Print can count on a sample that
    // was built.
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // Prints one page for each callback and returns the job's bytes. What later steps need is left
    // in the members, which describe the latest job only.
    std::vector<BYTE> Print(const std::string& name, const std::vector<std::function<void(SURFOBJ*, XLPDEV*)>>& pages)
    {
        plvrendertest::CPrintedJob job = plvrendertest::PrintPages(&m_sample.Manager(), m_sample.Printer(), name, pages,
                                                                    [this](XLPDEV* pdev) {
                                                                        // Pattern pixels in device pixels, as the renderer sizes them.
                                                                        const double resolution =
                                                                            static_cast<double>(XLGetParam(pdev, 20, kXLTypeShort));
                                                                        // The scale is in units of 1/1200 inch, so
                                                                        // resolution * scale / 1200 is the size in device
                                                                        // pixels. At 600 dots per inch a scale of 2 gives a
                                                                        // cell of 1, and a hatch's scale of 1 gives 0.5.
                                                                        m_patternCell = resolution * XLPatternScale(pdev, true) / 1200;
                                                                        m_hatchCell = resolution * XLPatternScale(pdev, false) / 1200;
                                                                    });
        m_offset = job.offset;
        m_lastPath = job.path;
        // A member of a local object is not moved implicitly on return; without std::move the
        // whole job would be copied.
        return std::move(job.bytes);
    }

    // The expected region from device pixel (left, top) of the printable area.
    CRgbImage Reference(LONG left, LONG top, unsigned width, unsigned height,
                        const std::function<std::optional<CColor>(double, double)>& shape) const
    {
        CRgbImage image(width, height);
        // Each pixel is the mean of four samples: a hatch's pixels are half a device pixel, and
        // the interpreter averages what falls into one.
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                // `count` tells a pixel wholly outside the shape from one partly inside, whose
                // outside samples count as white.
                int sum[3] = {0, 0, 0}, count = 0;
                for (double dy : {0.25, 0.75})
                    for (double dx : {0.25, 0.75}) {
                        // Samples lie at a quarter and three quarters of the pixel, so with cells
                        // of 0.5 each falls in the middle of a different cell. Pixel 603 is
                        // sampled at 603.25 and 603.75, which are tile columns 6 and 7 of a hatch.
                        const auto c = shape(left + x + dx, top + y + dy);
                        const CColor v = c ? *c : CColor{255, 255, 255};
                        sum[0] += v.r, sum[1] += v.g, sum[2] += v.b;
                        count += c ? 1 : 0;
                    }
                if (count == 0) continue;
                BYTE* p = image.At(x, y);
                // Adding 2 before dividing by 4 rounds to the nearest value. Two yellow samples
                // (red 240) and two blue ones (red 20) sum to 520, which gives 130.
                for (int k = 0; k < 3; ++k) p[k] = static_cast<BYTE>((sum[k] + 2) / 4);
            }
        return image;
    }

    plvtest::CSampleDdm m_sample;
    std::string m_lastPath;
    // Added to a position in the printable area to find the same pixel on the rendered page.
    POINTL m_offset{};
    // Device pixels covered by one pixel of a pattern bitmap and of a hatch. They are placeholders
    // until Print has run.
    double m_patternCell = 1, m_hatchCell = 1;
};

// The right and bottom edges are excluded, so a rectangle from 600 to 1200 covers exactly the 600
// pixels 600 to 1199.
bool Inside(double x, double y, double l, double t, double r, double b)
{
    return x >= l && x < r && y >= t && y < b;
}

// The tile pixel of a pattern at a device point: patterns are laid from the page's origin.
int Cell(double v, double cell, int count)
{
    // For v = 603.75, a cell of 0.5 and 16 cells, the index is 1207 % 16 = 7. The remainder takes
    // the sign of the dividend in C++, so a negative point needs `count` added: -1 % 8 is -1 and
    // becomes 7.
    const int i = static_cast<int>(std::floor(v / cell)) % count;
    return i < 0 ? i + count : i;
}

// A hatch with an opaque background, one with a transparent background over a red block and the
// paper (its lines in their colour, not darkened by what lies beneath), 1-bit, 8-bit and 24- and
// 32-bit patterns, each filling a rectangle, rendered and compared with the pattern laid by the
// test. The 24-bit
// pattern is five pixels wide, so that its rows need padding: a skewed row layout shears it.
TEST_F(XLBrushTest, PatternsRenderAsLaid)
{
    const ULONG red = Rgb(220, 30, 40), blue = Rgb(20, 60, 200), yellow = Rgb(240, 200, 20);
    // The 1-bit pattern: 8 x 8, pixel (x, y) set when x < y; rows of 4 bytes.
    std::vector<BYTE> mono(8 * 4, 0);
    // The low byte of 0xFF00 >> y has its y leftmost bits set: 0x00 for row 0, 0x80 for row 1,
    // 0xE0 for row 3. The other three bytes of each row are padding.
    for (int y = 0; y < 8; ++y) mono[y * 4] = static_cast<BYTE>(0xFF00 >> y);
    // The 24-bit pattern: 5 x 3, each pixel its own colour, rows padded to 16 bytes.
    std::vector<ULONG> colors(15);
    // The three channels change at different rates, so a shifted row, a swapped channel or a wrong
    // pixel gives a visibly different colour.
    for (int i = 0; i < 15; ++i) colors[i] = Rgb(BYTE(16 * i), BYTE(255 - 12 * i), BYTE((i * 67) % 256));
    // Five 24-bit pixels take 15 bytes and are padded to 16; five 32-bit pixels take 20 and need
    // no padding. Their fourth byte stays 0.
    std::vector<BYTE> rgb24(16 * 3, 0), rgb32(5 * 4 * 3, 0);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 5; ++x) {
            const ULONG c = colors[y * 5 + x];
            BYTE* p = &rgb24[y * 16 + x * 3];
            p[0] = BYTE(c), p[1] = BYTE(c >> 8), p[2] = BYTE(c >> 16);
            BYTE* q = &rgb32[(y * 5 + x) * 4];
            q[0] = BYTE(c), q[1] = BYTE(c >> 8), q[2] = BYTE(c >> 16);
        }
    // The 8-bit pattern: 3 x 3 of palette entries 0-2.
    std::vector<BYTE> indexed = {0, 1, 2, 0, 2, 0, 1, 0, 2, 1, 0, 0};
    const std::vector<ULONG> palette = {red, blue, yellow};
    constexpr LONG l = 600, t = 600, r = 1200, b = 1000;
    // References, not copies: the shapes are built before Print measures the cells and are
    // evaluated after it, so a copy taken here would still hold 1.
    const double& hatchCell = m_hatchCell;
    const double& patternCell = m_patternCell;

    struct Scene
    {
        const char* name;
        std::function<void(SURFOBJ*)> draw;
        // The colour expected at a device point, or nothing where the fill leaves the paper bare.
        std::function<std::optional<CColor>(double, double)> shape;
    };
    const std::vector<Scene> scenes = {
        {"cross hatch, opaque",
         [&](SURFOBJ* s) {
             CPatternBrush brush(s, 4, {yellow, blue});
             Fill(s, brush.brush, kOpaque, l, t, r, b);
         },
         [&](double x, double y) -> std::optional<CColor> {
             if (!Inside(x, y, l, t, r, b)) return std::nullopt;
             // A hatch tile is 16 cells wide and high, and the cross is drawn by the two middle
             // rows and columns, 7 and 8.
             const int cx = Cell(x, hatchCell, 16), cy = Cell(y, hatchCell, 16);
             return Of(cx == 7 || cx == 8 || cy == 7 || cy == 8 ? blue : yellow);
         }},
        {"cross hatch, transparent, over red and the paper",
         [&](SURFOBJ* s) {
             BRUSHOBJ* solid = PlvBrushCreateSolid(red);
             // Only the left half, up to x = 900, gets the red block, so the one hatch is tested
             // over both a colour and bare paper.
             Fill(s, solid, kOpaque, l, t, (l + r) / 2, b);
             PlvBrushDelete(solid);
             CPatternBrush brush(s, 4, {yellow, blue});
             Fill(s, brush.brush, kTransparent, l, t, r, b);
         },
         [&](double x, double y) -> std::optional<CColor> {
             if (!Inside(x, y, l, t, r, b)) return std::nullopt;
             const int cx = Cell(x, hatchCell, 16), cy = Cell(y, hatchCell, 16);
             if (cx == 7 || cx == 8 || cy == 7 || cy == 8) return Of(blue);
             if (x < (l + r) / 2) return Of(red);
             return CColor{255, 255, 255};
         }},
        {"1-bit pattern",
         [&](SURFOBJ* s) {
             CPatternBrush brush(s, 6, {red, blue}, BMF_1BPP, SIZEL{8, 8}, mono);
             Fill(s, brush.brush, kOpaque, l, t, r, b);
         },
         [&](double x, double y) -> std::optional<CColor> {
             if (!Inside(x, y, l, t, r, b)) return std::nullopt;
             const int cx = Cell(x, patternCell, 8), cy = Cell(y, patternCell, 8);
             return Of(cx < cy ? blue : red);
         }},
        {"8-bit pattern",
         [&](SURFOBJ* s) {
             CPatternBrush brush(s, 6, palette, BMF_8BPP, SIZEL{3, 3}, indexed);
             Fill(s, brush.brush, kOpaque, l, t, r, b);
         },
         [&](double x, double y) -> std::optional<CColor> {
             if (!Inside(x, y, l, t, r, b)) return std::nullopt;
             const int cx = Cell(x, patternCell, 3), cy = Cell(y, patternCell, 3);
             // Rows of three indices are padded to four bytes, hence the factor 4: cell (1, 2)
             // reads entry 9, which is index 1, blue.
             return Of(palette[indexed[size_t(cy) * 4 + size_t(cx)]]);
         }},
        {"24-bit pattern five pixels wide",
         [&](SURFOBJ* s) {
             CPatternBrush brush(s, 6, {}, BMF_24BPP, SIZEL{5, 3}, rgb24);
             Fill(s, brush.brush, kOpaque, l, t, r, b);
         },
         [&](double x, double y) -> std::optional<CColor> {
             if (!Inside(x, y, l, t, r, b)) return std::nullopt;
             return Of(colors[size_t(Cell(y, patternCell, 3)) * 5 + size_t(Cell(x, patternCell, 5))]);
         }},
        {"32-bit pattern",
         [&](SURFOBJ* s) {
             CPatternBrush brush(s, 6, {}, BMF_32BPP, SIZEL{5, 3}, rgb32);
             Fill(s, brush.brush, kOpaque, l, t, r, b);
         },
         [&](double x, double y) -> std::optional<CColor> {
             if (!Inside(x, y, l, t, r, b)) return std::nullopt;
             return Of(colors[size_t(Cell(y, patternCell, 3)) * 5 + size_t(Cell(x, patternCell, 5))]);
         }},
    };
    std::vector<std::function<void(SURFOBJ*, XLPDEV*)>> pages;
    // Each callback holds a reference into `scenes`, which is const and outlives the printing, so
    // the references stay valid.
    for (const Scene& scene : scenes) pages.push_back([&scene](SURFOBJ* s, XLPDEV*) { scene.draw(s); });
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(Print("patterns.prn", pages));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // With the margin the compared region starts at (540, 540) and is 720 by 520 pixels.
    const LONG left = l - kMargin, top = t - kMargin;
    const unsigned width = unsigned(r - l + 2 * kMargin), height = unsigned(b - t + 2 * kMargin);
    for (size_t i = 0; i < scenes.size(); ++i) {
        SCOPED_TRACE(scenes[i].name);
        CRgbImage region;
        // Pages are numbered from 1, in the order of the scenes.
        ASSERT_TRUE(plvrendertest::RenderPageRegion(m_lastPath, int(i + 1), kDpi, unsigned(left + m_offset.x),
                                                    unsigned(top + m_offset.y), width, height, &region));
        const plvrendertest::CPageCheck check = plvrendertest::CheckPage(
            region, Reference(left, top, width, height, scenes[i].shape),
            m_lastPath + ".diff" + std::to_string(i + 1) + ".png");
        EXPECT_TRUE(check.ok) << check.Describe();
    }
}

// What the selections write: a 1-bit pattern of two equal colours with an opaque background is
// a solid colour; a pattern of one colour is that colour; a pen keeps only the ROPs a pen can
// draw with; the same pattern twice is defined once.
TEST_F(XLBrushTest, SelectionsWriteTheLeastTheyNeed)
{
    std::vector<BYTE> stripes(8 * 4, 0);
    for (int y = 0; y < 8; ++y) stripes[y * 4] = 0xAA;
    // Two rows of two 24-bit pixels, 6 bytes padded to 8. All four pixels are blue 9, green 8, red
    // 7, while the padding stays 0, so the pattern is one colour only if the padding is not taken
    // for pixels.
    std::vector<BYTE> flat(2 * 4 * 2, 0);
    for (int i = 0; i < 2; ++i) flat[i * 8] = 9, flat[i * 8 + 1] = 8, flat[i * 8 + 2] = 7, flat[i * 8 + 3] = 9,
                                flat[i * 8 + 4] = 8, flat[i * 8 + 5] = 7;
    const std::vector<BYTE> bytes = Print("selections.prn", {[&](SURFOBJ* s, XLPDEV* pdev) {
        // The selections are called directly, not through a drawing hook, so the page has to be
        // started first. An ASSERT that fails inside this lambda leaves only the lambda; the job
        // is still finished and decoded.
        ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
        // The comments cut the stream into sections: the operators up to the next comment belong
        // to the selection named here.
        ASSERT_EQ(XLComment(pdev, "equal"), 0);
        {
            CPatternBrush brush(s, 6, {Rgb(1, 2, 3), Rgb(1, 2, 3)}, BMF_1BPP, SIZEL{8, 8}, stripes);
            const XLRopPair rops = XLRopPairFromMix(kOpaque);
            EXPECT_EQ(XLSelectBrush(pdev, kXLTargetBrush, nullptr, brush.brush, &rops), 1);
        }
        ASSERT_EQ(XLComment(pdev, "flat"), 0);
        {
            CPatternBrush brush(s, 6, {}, BMF_24BPP, SIZEL{2, 2}, flat);
            EXPECT_EQ(XLSelectBrush(pdev, kXLTargetBrush, nullptr, brush.brush, nullptr), 1);
        }
        ASSERT_EQ(XLComment(pdev, "pen"), 0);
        {
            BRUSHOBJ* solid = PlvBrushCreateSolid(Rgb(0, 0, 0));
            const XLRopPair rops = XLRopPairFromMix(6 | (6 << 8));
            // The same ROP pair is selected for the brush and then for the pen. The ROP in force
            // differs before each call, so the cached writers write it both times and the two
            // values can be compared in order.
            EXPECT_EQ(XLSelectBrush(pdev, kXLTargetBrush, nullptr, solid, &rops), 1);
            EXPECT_EQ(XLSelectBrush(pdev, kXLTargetPen, nullptr, solid, &rops), 1);
            PlvBrushDelete(solid);
        }
        ASSERT_EQ(XLComment(pdev, "twice"), 0);
        {
            CPatternBrush brush(s, 6, {Rgb(255, 0, 0), Rgb(0, 0, 255)}, BMF_1BPP, SIZEL{8, 8}, stripes);
            EXPECT_EQ(XLSelectBrush(pdev, kXLTargetBrush, nullptr, brush.brush, nullptr), 1);
            // The second selection is identical and must find the pattern already defined.
            EXPECT_EQ(XLSelectBrush(pdev, kXLTargetBrush, nullptr, brush.brush, nullptr), 1);
        }
        ASSERT_EQ(XLComment(pdev, "end"), 0);
        // A brush the driver cannot realize selects nothing.
        CPatternBrush odd(s, 6, {}, BMF_24BPP, SIZEL{1, 1}, std::vector<BYTE>(4, 0));
        // The format is changed after the bitmap was made but before the brush is first selected.
        // Realization therefore meets a format it cannot keep, and the selection returns 0.
        EngLockSurface(odd.bitmap)->iBitmapFormat = 9;
        EXPECT_EQ(XLSelectBrush(pdev, kXLTargetBrush, nullptr, odd.brush, nullptr), 0);
    }});
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // Collects the operators between the comment equal to `mark` and the next comment; the closing
    // "end" mark bounds the last section. An unknown mark gives an empty list.
    auto opsAfter = [&](const char* mark) {
        std::vector<BYTE> ops;
        bool on = false;
        for (size_t i = 0; i < decoded.items.size(); ++i) {
            const auto& item = decoded.items[i];
            if (item.kind != plvrendertest::CXLItem::EKind::Operator) continue;
            if (item.op == 0x47) {
                if (on) break;
                // Operands come before their operator as a value and then its attribute, so the
                // comment's text is two items back.
                on = std::string(decoded.items[i - 2].numbers.begin(), decoded.items[i - 2].numbers.end()) == mark;
                continue;
            }
            if (on) ops.push_back(item.op);
        }
        return ops;
    };
    auto has = [](const std::vector<BYTE>& ops, BYTE op) { return std::find(ops.begin(), ops.end(), op) != ops.end(); };
    const std::vector<BYTE> equal = opsAfter("equal");
    // No pattern definition (0xB3) may appear, but the brush source (0x63) must still be set, or
    // the test would also pass when nothing was written.
    EXPECT_FALSE(has(equal, 0xB3));
    EXPECT_TRUE(has(equal, 0x63));
    const std::vector<BYTE> flatOps = opsAfter("flat");
    EXPECT_FALSE(has(flatOps, 0xB3));
    EXPECT_TRUE(has(flatOps, 0x63));
    // Mix 6 is ROP 0x55: the pen draws with 0xF0, the brush keeps 0x55.
    std::vector<double> rops;
    bool on = false;
    // The same walk as in opsAfter, but it keeps the operand of each 0x7B, because the value of
    // the ROP matters here and not just its presence.
    for (size_t i = 0; i < decoded.items.size(); ++i) {
        const auto& item = decoded.items[i];
        if (item.kind == plvrendertest::CXLItem::EKind::Operator && item.op == 0x47) {
            if (on) break;
            on = std::string(decoded.items[i - 2].numbers.begin(), decoded.items[i - 2].numbers.end()) == "pen";
        }
        if (on && item.kind == plvrendertest::CXLItem::EKind::Operator && item.op == 0x7B)
            rops.push_back(decoded.items[i - 2].numbers[0]);
    }
    // Comparing the whole list checks the order and the number of ROPs as well: one for the brush,
    // then one for the pen.
    EXPECT_EQ(rops, (std::vector<double>{0x55, 0xF0}));
    const std::vector<BYTE> twice = opsAfter("twice");
    EXPECT_EQ(std::count(twice.begin(), twice.end(), 0xB3), 1);
}

} // namespace

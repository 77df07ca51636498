/*
 * Tests the driver's image output from the blit hooks to the printed page. A test fills CSource
 * bitmaps, Print runs the drawings as a job of one page each, and the result is judged by the
 * decoded PCL XL stream, by a rendering compared with colours computed from a CShape, or by both.
 * Print leaves the job's path and page offset in the fixture, where the rendering checks find
 * them, so it has to run first and a second Print replaces them. Drawings run inside Print and
 * shapes inside the later checks, so the sources they point to must live until then. Some tests
 * also call the downscaler, the JPEG compressor, the blend set-up and the colour list directly.
 */
#include "render/engine/image/XLImage.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/color/XLColorConv.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/files/XLTempFile.h"
#include "render/engine/image/XLImageBlocks.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/job/image/image_blit.h"
#include "render/shell/hooks/oem_hooks.h"
#include "render/shell/job/image/transparent_blit.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/page_check.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/errors.h"
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using plvrendertest::CRgbImage;
using plvrendertest::CXLDecoded;
using plvrendertest::CXLItem;

constexpr int kDeviceDpi = 600;
constexpr int kRenderDpi = 150;
// One reference pixel covers 4 x 4 device dots, and Reference samples its centre: pixel 0 stands
// for device coordinate 2, before the page offset is taken off.
constexpr int kScale = kDeviceDpi / kRenderDpi;
constexpr BYTE kOpBeginImage = 0xB0;
constexpr BYTE kOpReadImage = 0xB1;

// The attributes written just before the operator at item `at`.
std::vector<std::pair<WORD, CXLItem>> AttrsAt(const CXLDecoded& decoded, size_t at)
{
    std::vector<std::pair<WORD, CXLItem>> attributes;
    // In the stream a value comes before the attribute that names it, so the walk goes back in
    // pairs. It ends at the first pair of another kind, which keeps attributes of earlier
    // operators out.
    for (size_t i = at; i >= 2; i -= 2) {
        const CXLItem& attr = decoded.items[i - 1];
        const CXLItem& value = decoded.items[i - 2];
        if (attr.kind != CXLItem::EKind::Attribute || value.kind != CXLItem::EKind::Value) break;
        // Inserting at the front restores the order in which the attributes were written.
        attributes.insert(attributes.begin(), {attr.attr, value});
    }
    return attributes;
}

struct CColor
{
    BYTE r, g, b;
    bool operator==(const CColor&) const = default;
};

// Sixteen colours far apart, the cells of the test pictures.
const CColor kCells[16] = {{220, 30, 40},  {20, 60, 200},  {30, 160, 60},  {240, 200, 20}, {0, 0, 0},
                           {255, 255, 255}, {120, 40, 160}, {20, 180, 190}, {250, 130, 0},  {100, 100, 100},
                           {180, 0, 90},   {0, 90, 40},    {200, 200, 255}, {90, 60, 20},  {255, 160, 200},
                           {40, 40, 120}};

// The colour of source pixel (x, y) of a picture of 4 x 4 pixel cells with `colors` colours.
int CellIndex(LONG x, LONG y, int colors)
{
    // A cell differs from its right neighbour by 1 and from the one below by 3: pixel (4, 4) has
    // index 1 + 3 = 4. With two colours both steps change the index, which gives a checkerboard.
    return static_cast<int>((x / 4 + 3 * (y / 4)) % colors);
}

// A 5-bit channel as the bit-field translation widens it.
BYTE Five(BYTE v)
{
    // The low three bits are lost and the rest is scaled with rounding: 220 becomes 27, and (27 *
    // 255 + 15) / 31 = 222.
    const unsigned f = v >> 3;
    return static_cast<BYTE>((f * 255 + 15) / 31);
}

// A source bitmap of one of the six formats holding the cell picture, with the translation the
// engine would hand over.
struct CSource
{
    HSURF handle = nullptr;
    SURFOBJ* surface = nullptr;
    // Stays null for 24-bit sources, whose pixels already are device colours. The drawings pass it
    // on as it is.
    XLATEOBJ* xlate = nullptr;
    ULONG bits = 0;
    int colors = 16;
    CSource(ULONG format, LONG width, LONG height, bool topDown)
    {
        // With null bits the engine allocates the pixel memory. The handle is kept for the
        // destructor, the locked surface for writing pixels and for the hooks.
        handle = EngCreateBitmap(SIZEL{width, height}, 0, format, topDown ? BMF_TOPDOWN : 0, nullptr);
        surface = EngLockSurface(handle);
        bits = XLBitsPerPixel(format);
        colors = bits == 1 ? 2 : 16;
        if (bits <= 8) {
            // The table spans the whole index range of the depth, 256 entries at 8 bits, although
            // the pictures use only the first 16; the others remain 0, which is black.
            std::vector<ULONG> table(1u << bits, 0);
            for (int i = 0; i < colors; ++i) table[i] = Device(kCells[i]);
            xlate = PlvXlateCreate(table.data(), static_cast<ULONG>(table.size()));
        } else if (bits == 16) {
            // These masks must match the packing in SetColor: red from bit 10, green from bit 5,
            // blue from bit 0.
            xlate = PlvXlateCreateBitfields(0x7C00, 0x3E0, 0x1F);
        } else if (bits == 32) {
            xlate = PlvXlateCreateBitfields(0xFF0000, 0xFF00, 0xFF);
        }
        for (LONG y = 0; y < height; ++y)
            for (LONG x = 0; x < width; ++x) Set(x, y, CellIndex(x, y, colors));
    }
    // The destructor frees the surface and the translation, so a copy would free them twice. A
    // test that swaps the translation has to delete the old one itself.
    CSource(const CSource&) = delete;
    CSource& operator=(const CSource&) = delete;
    ~CSource()
    {
        PlvXlateDelete(xlate);
        EngDeleteSurface(handle);
    }
    static ULONG Device(CColor c) { return (ULONG(c.r) << 16) | (ULONG(c.g) << 8) | c.b; }
    // pvScan0 is the top row, and lDelta is negative in a bottom-up bitmap. The signed
    // multiplication therefore lets callers count y from the top in both layouts.
    BYTE* Row(LONG y) { return static_cast<BYTE*>(surface->pvScan0) + static_cast<ptrdiff_t>(surface->lDelta) * y; }
    void Set(LONG x, LONG y, int index) { SetColor(x, y, kCells[index], index); }
    // The palette depths store only `index` and the direct depths only `c`. Giving a colour
    // without an index to a 1-, 4- or 8-bit source writes index 0.
    void SetColor(LONG x, LONG y, CColor c, int index = 0)
    {
        BYTE* row = Row(y);
        switch (bits) {
        // The leftmost pixel is the highest bit: for x = 3 the mask is 0x80 >> 3 = 0x10 and the
        // index is shifted by 4, the same bit. The other seven pixels of the byte are kept.
        case 1: row[x / 8] = static_cast<BYTE>((row[x / 8] & ~(0x80 >> (x % 8))) | ((index & 1) << (7 - x % 8))); break;
        case 4: row[x / 2] = static_cast<BYTE>(x % 2 ? (row[x / 2] & 0xF0) | index : (row[x / 2] & 0x0F) | (index << 4)); break;
        case 8: row[x] = static_cast<BYTE>(index); break;
        case 16: {
            // The first cell colour, 220/30/40, becomes 27, 3 and 5, packed as 0x6C65. The low
            // byte goes first, so the row holds 0x65, 0x6C.
            const unsigned v = ((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3);
            row[x * 2] = static_cast<BYTE>(v & 0xFF);
            row[x * 2 + 1] = static_cast<BYTE>(v >> 8);
            break;
        }
        case 24: row[x * 3] = c.b, row[x * 3 + 1] = c.g, row[x * 3 + 2] = c.r; break;
        // The fourth byte is neither 0 nor 255, and Expected takes no notice of it. A path that
        // mixed it into the colour would show on the page.
        default: row[x * 4] = c.b, row[x * 4 + 1] = c.g, row[x * 4 + 2] = c.r, row[x * 4 + 3] = 0x80; break;
        }
    }
    // The colour the page should show for source pixel (x, y).
    CColor Expected(LONG x, LONG y) const
    {
        const CColor c = kCells[CellIndex(x, y, colors)];
        if (bits == 16) return CColor{Five(c.r), Five(c.g), Five(c.b)};
        return c;
    }
};

// A scene: a drawing and the colour of the page at a device point.
using CShape = std::function<std::optional<CColor>(double x, double y)>;
using CDraw = std::function<void(SURFOBJ*, XLPDEV*)>;

// Where a source of w x h pixels lies when drawn into `r` (mirrored when right < left or
// bottom < top): the source pixel under a device point.
std::optional<std::pair<LONG, LONG>> SourcePixel(double x, double y, RECTL r, LONG w, LONG h)
{
    // Taking the smaller edge and the absolute size makes a mirrored rectangle cover the same area
    // as a plain one; the mirroring itself is applied to the pixel index further down.
    const double l = std::min(r.left, r.right), t = std::min(r.top, r.bottom);
    const double rw = std::abs(r.right - r.left), rh = std::abs(r.bottom - r.top);
    // The left and top edges belong to the picture, the right and bottom ones do not, so adjoining
    // rectangles do not share a point.
    if (x < l || x >= l + rw || y < t || y >= t + rh) return std::nullopt;
    LONG u = static_cast<LONG>((x - l) / rw * w), v = static_cast<LONG>((y - t) / rh * h);
    // For the scene from 2040 back to 600, x = 615 lies 15 dots from the left at 30 dots a pixel,
    // so u is 0 and turns into 48 - 1 - 0 = 47.
    if (r.right < r.left) u = w - 1 - u;
    if (r.bottom < r.top) v = h - 1 - v;
    // The clamp keeps a point close to the far edge inside the source if floating-point rounding
    // carries it to w or h.
    return std::make_pair(std::clamp<LONG>(u, 0, w - 1), std::clamp<LONG>(v, 0, h - 1));
}

// GoogleTest builds a new fixture for each test, so no job or offset passes from one test to
// another. Within a test, the state below describes the most recent Print.
class XLImageTest : public ::testing::Test
{
protected:
    // A fatal failure here makes GoogleTest skip the test body, so Print can rely on a built
    // sample driver.
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // A job of one page a drawing, in spool compression mode `mode`.
    std::vector<BYTE> Print(const std::string& name, const std::vector<CDraw>& pages, BYTE mode)
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        EXPECT_NE(dc.Context(), nullptr);
        // The ASSERT macros need a function that returns void, so the failure is recorded by
        // EXPECT and the early return keeps the null context from being used.
        if (!dc.Context()) return {};
        // Drawings use device coordinates that start at the printable area, while a rendering
        // shows the whole sheet. Reference needs this offset to bring the two together.
        m_offset = dc.Gdi().ptlPhysOffset;
        plvrendertest::CSpoolJob job(m_sample.Printer(), name);
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Images", job.Id()));
        EXPECT_NE(dc.Context()->spoolCache, nullptr);
        // The mode has to wait until OEMStartDoc has run, because the spool cache is looked for
        // only then. It is set before the first page, so it holds for the whole job.
        if (dc.Context()->spoolCache) dc.Context()->spoolCache->compressionMode = mode;
        for (const auto& draw : pages) {
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            draw(dc.Surface(), dc.Context());
            EXPECT_TRUE(OEMSendPage(dc.Surface()));
        }
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        // Kept because `job` ends with this function while the path is still needed for rendering.
        // Callers that want to render an earlier job must do so before they print again.
        m_lastPath = job.Path();
        return job.Finish();
    }

    // Where the shape gives no colour, the pixel keeps the image's initial fill, which stands for
    // bare paper.
    CRgbImage Reference(unsigned width, unsigned height, const CShape& shape) const
    {
        CRgbImage image(width, height);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                // Adding one half takes the centre of the pixel. With an offset of 100, pixel 175
                // is at 175.5 * 4 - 100 = 602, just inside a picture that starts at device
                // coordinate 600.
                const double dx = (x + 0.5) * kScale - m_offset.x, dy = (y + 0.5) * kScale - m_offset.y;
                if (const std::optional<CColor> c = shape(dx, dy)) {
                    unsigned char* p = image.At(x, y);
                    p[0] = c->r, p[1] = c->g, p[2] = c->b;
                }
            }
        return image;
    }

    // Needs one shape and one name a page, in page order. The page count is asserted before the
    // loop, because the loop runs over the shapes and indexes the rendered pages.
    void ExpectPages(const std::vector<CShape>& shapes, const std::vector<std::string>& names)
    {
        // The ASSERT checks return only from this function. The calling test goes on, with the
        // failure recorded.
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), shapes.size());
        for (size_t i = 0; i < shapes.size(); ++i) {
            SCOPED_TRACE(names[i]);
            const plvrendertest::CRenderedPage& page = rendering.pages[i];
            const CRgbImage expected = Reference(page.width, page.height, shapes[i]);
            // The difference picture is named after the page counted from 1, next to the job file:
            // the first page uses the ending .diff1.png.
            const plvrendertest::CPageCheck check =
                plvrendertest::CheckPage(page.image, expected, m_lastPath + ".diff" + std::to_string(i + 1) + ".png");
            EXPECT_TRUE(check.ok) << check.Describe();
        }
    }

    plvtest::CSampleDdm m_sample;
    std::string m_lastPath;
    // Zero until Print has read it from the device context.
    POINTL m_offset{};
};

struct CImageScene
{
    std::string name;
    ULONG format;
    bool topDown;
    LONG width, height;
    // The corners may be swapped on purpose: right < left mirrors across and bottom < top mirrors
    // top to bottom. The hook gets the rectangle unchanged, and SourcePixel makes the same reading
    // for the reference.
    RECTL destination;
};

// Gives 16 scenes: six formats in two row orders, then four that change the geometry. At 30 dots a
// source pixel a cell is 120 dots wide, or 30 reference pixels, which leaves clear areas between
// the edges.
std::vector<CImageScene> FormatScenes()
{
    std::vector<CImageScene> scenes;
    const ULONG formats[] = {BMF_1BPP, BMF_4BPP, BMF_8BPP, BMF_16BPP, BMF_24BPP, BMF_32BPP};
    for (ULONG f : formats)
        for (bool topDown : {true, false})
            scenes.push_back({std::to_string(XLBitsPerPixel(f)) + " bits " + (topDown ? "top-down" : "bottom-up"), f,
                              topDown, 48, 32, RECTL{600, 600, 600 + 48 * 30, 600 + 32 * 30}});
    // 48 x 30 = 1,440 dots from 2040 back to 600, so only the direction differs from the plain
    // scenes. The odd widths that follow end a row in the middle of a byte at 1 and 4 bits.
    scenes.push_back({"24 bits mirrored across", BMF_24BPP, true, 48, 32, RECTL{2040, 600, 600, 1560}});
    scenes.push_back({"1 bit mirrored both ways", BMF_1BPP, false, 37, 23, RECTL{1710, 1290, 600, 600}});
    scenes.push_back({"4 bits mirrored across, odd width", BMF_4BPP, true, 37, 20, RECTL{1710, 600, 600, 1200}});
    // 120 pixels on 300 dots are 2.5 dots each, less than the 4 dots of a reference pixel, so the
    // 120 columns end up on 75 columns of the rendering.
    scenes.push_back({"8 bits shrunk", BMF_8BPP, true, 120, 80, RECTL{600, 600, 900, 800}});
    return scenes;
}

// The scene is copied into the shape, but the source is held by pointer and must still exist when
// the shape is evaluated.
CShape SceneShape(const CImageScene& scene, const CSource* source)
{
    return [scene, source](double x, double y) -> std::optional<CColor> {
        const auto pixel = SourcePixel(x, y, scene.destination, scene.width, scene.height);
        if (!pixel) return std::nullopt;
        return source->Expected(pixel->first, pixel->second);
    };
}

// Every source format, top-down and bottom-up, mirrored and scaled, through DrvStretchBlt; the
// same job with run-length and delta-row compression renders to the same pages.
TEST_F(XLImageTest, SourcesRenderAsTheirPictures)
{
    const std::vector<CImageScene> scenes = FormatScenes();
    // Each source sits in its own allocation, so the pointers held by the drawings and shapes stay
    // valid while the vector grows.
    std::vector<std::unique_ptr<CSource>> sources;
    std::vector<CDraw> pages;
    std::vector<CShape> shapes;
    std::vector<std::string> names;
    for (const CImageScene& scene : scenes) {
        sources.push_back(std::make_unique<CSource>(scene.format, scene.width, scene.height, scene.topDown));
        CSource* source = sources.back().get();
        pages.push_back([scene, source](SURFOBJ* s, XLPDEV*) {
            // The hook takes pointers to rectangles that are not const, so it gets copies. The
            // same drawings are printed twice and must start from the same scene both times.
            RECTL target = scene.destination;
            RECTL from{0, 0, scene.width, scene.height};
            EXPECT_TRUE(OEMStretchBlt(s, source->surface, nullptr, nullptr, source->xlate, nullptr, nullptr, &target,
                                      &from, nullptr, 0));
        });
        shapes.push_back(SceneShape(scene, source));
        names.push_back(scene.name);
    }
    ASSERT_TRUE(plvrendertest::DecodeJob(Print("formats.prn", pages, 1)).ok);
    ExpectPages(shapes, names);
    // Rendered before the next Print, which moves m_lastPath to the packed job.
    const plvrendertest::CRendering plain = plvrendertest::RenderJob(m_lastPath, kRenderDpi);

    const CXLDecoded packed = plvrendertest::DecodeJob(Print("formats-packed.prn", pages, 7));
    ASSERT_TRUE(packed.ok) << packed.error;
    // Every image block went compressed.
    size_t compressed = 0;
    // Attribute 0x65 carries the compress mode, and 0 means raw. A block is counted only if the
    // mode is present and not 0.
    for (size_t i = 0; i < packed.items.size(); ++i) {
        if (packed.items[i].kind != CXLItem::EKind::Operator || packed.items[i].op != kOpReadImage) continue;
        for (const auto& [id, value] : AttrsAt(packed, i))
            if (id == 0x65 && !value.numbers.empty() && value.numbers[0] != 0) ++compressed;
    }
    // One block for each scene: the largest picture, 120 x 80, has 28,800 bytes even at three
    // bytes a pixel, far below the block limit.
    EXPECT_EQ(compressed, scenes.size());
    const plvrendertest::CRendering rendered = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendered.ok && plain.ok);
    ASSERT_EQ(rendered.pages.size(), plain.pages.size());
    // Both packings are lossless, so the two renderings must agree in every pixel. This is
    // stricter than CheckPage, whose verdict against the reference was taken from the first job
    // only.
    for (size_t i = 0; i < plain.pages.size(); ++i)
        EXPECT_TRUE(rendered.pages[i].image.pixels == plain.pages[i].image.pixels) << names[i];
}

// The ReadImage blocks of a decoded job: compress mode, block height, data length.
struct CBlock
{
    double mode, height;
    size_t length;
};
std::vector<CBlock> Blocks(const CXLDecoded& decoded)
{
    std::vector<CBlock> blocks;
    for (size_t i = 0; i < decoded.items.size(); ++i) {
        if (decoded.items[i].kind != CXLItem::EKind::Operator || decoded.items[i].op != kOpReadImage) continue;
        // The -1 marks an attribute that was not found, so a missing compress mode cannot pass for
        // mode 0.
        CBlock b{-1, -1, 0};
        for (const auto& [id, value] : AttrsAt(decoded, i)) {
            if (id == 0x65 && !value.numbers.empty()) b.mode = value.numbers[0];
            if (id == 0x63 && !value.numbers.empty()) b.height = value.numbers[0];
        }
        // The bytes of a block are the item right after its ReadImage operator. Without such an
        // item the length stays 0.
        if (i + 1 < decoded.items.size() && decoded.items[i + 1].kind == CXLItem::EKind::Data)
            b.length = decoded.items[i + 1].data.size();
        blocks.push_back(b);
    }
    return blocks;
}

// A first block that does not shrink sends the whole image raw; a large image goes in blocks of
// at most 350,000 bytes.
TEST_F(XLImageTest, BlocksAndTheirCompression)
{
    // 24-bit noise of 400 x 400: rows of 1,200 bytes, 291 rows a block.
    CSource noise(BMF_24BPP, 400, 400, true);
    // The fixed start value gives the same noise in each run. The unsigned product may wrap
    // around, which is well defined.
    unsigned seed = 12345;
    for (LONG y = 0; y < 400; ++y)
        for (LONG x = 0; x < 400; ++x) {
            seed = seed * 1103515245 + 12345;
            // Uses bits 8 to 31 of the state and leaves out the lowest eight, which repeat with
            // short periods in a generator of this type.
            noise.SetColor(x, y, CColor{BYTE(seed >> 16), BYTE(seed >> 8), BYTE(seed >> 24)});
        }
    // The opposite of the noise: four equal pixels in a row and four equal rows in a cell, so both
    // run-length and delta-row packing have something to gain.
    CSource cells(BMF_24BPP, 400, 400, true);
    auto draw = [](CSource* s) {
        return [s](SURFOBJ* surface, XLPDEV*) {
            // 400 pixels on 800 dots; the block sizes expected below follow from the source rows,
            // not from this size.
            RECTL target{300, 300, 1100, 1100};
            RECTL from{0, 0, 400, 400};
            EXPECT_TRUE(OEMStretchBlt(surface, s->surface, nullptr, nullptr, s->xlate, nullptr, nullptr, &target, &from,
                                      nullptr, 0));
        };
    };
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print("blocks.prn", {draw(&noise), draw(&cells)}, 7));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const std::vector<CBlock> blocks = Blocks(decoded);
    // 350,000 / 1,200 gives 291 whole rows, so 400 rows split into 291 + 109. Two pages with one
    // such picture each make four blocks.
    ASSERT_EQ(blocks.size(), 4u);
    // The job asks for mode 7, yet both noise blocks must be raw: the first block decides for the
    // image, and the second follows it.
    EXPECT_EQ(blocks[0].mode, 0);
    EXPECT_EQ(blocks[1].mode, 0);
    EXPECT_EQ(blocks[0].height, 291);
    EXPECT_EQ(blocks[1].height, 109);
    EXPECT_EQ(blocks[0].length, 291u * 1200);
    // The cells do shrink, so both of their blocks are packed, and the first one must come out at
    // less than half of its 349,200 raw bytes.
    EXPECT_EQ(blocks[2].mode, 3);
    EXPECT_EQ(blocks[3].mode, 3);
    EXPECT_LT(blocks[2].length, 291u * 1200 / 2);
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
}

// The JPEG data of an image, decoded by djpeg into a PPM.
std::vector<BYTE> Djpeg(const std::vector<BYTE>& jpeg, const std::string& path, unsigned* width, unsigned* height)
{
    {
        // The inner scope closes the stream, which writes out its buffer before djpeg opens the
        // file.
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(jpeg.data()), static_cast<std::streamsize>(jpeg.size()));
    }
    // Needs djpeg on the search path. Its messages are dropped, so a failure shows up in the exit
    // status that pclose returns.
    const std::string command = "djpeg -pnm '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(pipe, nullptr);
    if (!pipe) return {};
    std::vector<BYTE> bytes;
    BYTE buffer[65536];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) bytes.insert(bytes.end(), buffer, buffer + n);
    EXPECT_EQ(pclose(pipe), 0);
    // "P6" or "P5", width, height, 255, one white space, then the pixels.
    unsigned w = 0, h = 0, max = 0;
    // Two characters from %2s and the terminating zero.
    char kind[3] = {};
    int consumed = 0;
    // sscanf needs a terminated string, which binary pixel data is not. The first 64 bytes are
    // enough for the header and are copied into one.
    const std::string head(bytes.begin(), bytes.begin() + std::min<size_t>(bytes.size(), 64));
    // %n stores how many characters were read but does not count as a conversion, so a complete
    // header returns 4.
    EXPECT_EQ(std::sscanf(head.c_str(), "%2s %u %u %u%n", kind, &w, &h, &max, &consumed), 4);
    *width = w;
    *height = h;
    // For "P6", 160, 120 and 255 with single separators the header is 14 characters long. One
    // white space follows, so the pixels start at byte 15.
    return std::vector<BYTE>(bytes.begin() + consumed + 1, bytes.end());
}

// In mode 4 a colour photo goes as JPEG that djpeg decodes to the source within a few levels;
// a red picture stays red; a gray one is one component; small images and images JPEG cannot
// shrink go raw.
TEST_F(XLImageTest, JpegImagesDecodeToTheirSources)
{
    // A smooth picture: red across, green down, blue a wave.
    auto photo = [](CSource& s, LONG w, LONG h) {
        // Dividing by w - 1 and h - 1 makes the ramps reach 255 at the last column and row. Blue
        // stays between 28 and 228, so the conversion to BYTE does not wrap.
        for (LONG y = 0; y < h; ++y)
            for (LONG x = 0; x < w; ++x)
                s.SetColor(x, y, CColor{BYTE(x * 255 / (w - 1)), BYTE(y * 255 / (h - 1)),
                                        BYTE(128 + 100 * std::sin(x / 9.0 + y / 13.0))});
    };
    CSource smooth(BMF_24BPP, 160, 120, false);
    photo(smooth, 160, 120);
    CSource red(BMF_24BPP, 64, 64, true);
    for (LONG y = 0; y < 64; ++y)
        for (LONG x = 0; x < 64; ++x) red.SetColor(x, y, CColor{230, 20, 20});
    // 1,023 and 1,024 bytes of 8-bit pixels.
    CSource small(BMF_24BPP, 11, 31, true);
    // 24 x 24 x 3 = 1,728 bytes, above the 1,024 from which JPEG is considered, so the size does
    // not decide this case.
    CSource noise(BMF_24BPP, 24, 24, true);
    unsigned seed = 99;
    for (LONG y = 0; y < 24; ++y)
        for (LONG x = 0; x < 24; ++x) {
            seed = seed * 1103515245 + 12345;
            noise.SetColor(x, y, CColor{BYTE(seed >> 16), BYTE(seed >> 8), BYTE(seed >> 24)});
        }
    CSource palette(BMF_8BPP, 64, 64, true);
    auto draw = [](CSource* s, LONG w, LONG h) {
        return [s, w, h](SURFOBJ* surface, XLPDEV*) {
            RECTL target{300, 300, 300 + w * 4, 300 + h * 4};
            RECTL from{0, 0, w, h};
            EXPECT_TRUE(OEMStretchBlt(surface, s->surface, nullptr, nullptr, s->xlate, nullptr, nullptr, &target, &from,
                                      nullptr, 0));
        };
    };
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print(
        "jpeg.prn", {draw(&smooth, 160, 120), draw(&red, 64, 64), draw(&small, 11, 31), draw(&noise, 24, 24),
                     draw(&palette, 64, 64)},
        4));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    std::vector<std::vector<BYTE>> jpegs;
    const std::vector<CBlock> blocks = Blocks(decoded);
    // Data are collected in block order. The largest picture has 57,600 bytes, so there is one
    // block a page and jpegs[0] and jpegs[1] are the smooth and the red picture.
    for (size_t i = 0; i < decoded.items.size(); ++i)
        if (decoded.items[i].kind == CXLItem::EKind::Operator && decoded.items[i].op == kOpReadImage)
            jpegs.push_back(decoded.items[i + 1].data);
    ASSERT_EQ(blocks.size(), 5u);
    EXPECT_EQ(blocks[0].mode, 2);
    EXPECT_EQ(blocks[1].mode, 2);
    // 11 x 31 x 3 = 1,023 bytes: never JPEG.
    EXPECT_EQ(blocks[2].mode, 0);
    // Noise JPEG still shrinks; an 8-bit palette image goes raw, with no other compression.
    EXPECT_EQ(blocks[3].mode, 2);
    EXPECT_EQ(blocks[4].mode, 0);
    // Data that JPEG cannot make smaller than the raw pixels is not used.
    XLTempFile file{};
    // The compressor works through a temporary file. It is reset once, serves both direct calls
    // below, and is deleted after the second.
    ASSERT_EQ(XLTempFileReset(&file, false, nullptr), 0);
    std::vector<BYTE> gray(8 * 8, 0x80);
    BYTE kind = kXLPixelDirectGray, writtenAs = kXLWrittenPlain;
    DWORD length = static_cast<DWORD>(gray.size());
    // An 8 x 8 gray image has only 64 bytes, fewer than the tables of a JPEG take. The refusal
    // must leave kind and length as they were, so that the pixels can still be described as raw.
    EXPECT_EQ(XLCompressJPEG(&file, &kind, 8, 8, 8, &writtenAs, &length, gray.data()), kXLJpegNotSmaller);
    EXPECT_EQ(kind, kXLPixelDirectGray);
    EXPECT_EQ(length, 64u);
    // A gray image is one component.
    std::vector<BYTE> ramp(128 * 64);
    // Each row of 128 pixels climbs from 0 to 254 in steps of 2, a smooth picture that JPEG
    // shrinks well.
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<BYTE>(i % 128 * 2);
    length = static_cast<DWORD>(ramp.size());
    // On success the call replaces its inputs: the JPEG is written over the pixels in `ramp`,
    // `length` becomes its size and `kind` its new type. The decoder below therefore reads only
    // the first `length` bytes of the same buffer.
    ASSERT_EQ(XLCompressJPEG(&file, &kind, 8, 128, 64, &writtenAs, &length, ramp.data()), kXLJpegDone);
    EXPECT_EQ(kind, kXLPixelJpeg);
    EXPECT_EQ(writtenAs, kXLWrittenJpeg);
    unsigned gw = 0, gh = 0;
    const std::vector<BYTE> grayPixels =
        Djpeg(std::vector<BYTE>(ramp.begin(), ramp.begin() + length), m_lastPath + ".gray.jpg", &gw, &gh);
    // One byte a pixel proves a single component; a colour JPEG would decode to three times as
    // many.
    EXPECT_EQ(grayPixels.size(), 128u * 64);
    EXPECT_EQ(XLTempFileDelete(&file), 0);

    unsigned w = 0, h = 0;
    const std::vector<BYTE> decodedPhoto = Djpeg(jpegs[0], m_lastPath + ".1.jpg", &w, &h);
    ASSERT_EQ(w, 160u);
    ASSERT_EQ(h, 120u);
    ASSERT_EQ(decodedPhoto.size(), 160u * 120 * 3);
    // Adds up the absolute errors of 160 x 120 x 3 = 57,600 channel values; the check below limits
    // their average, not the largest one.
    double total = 0;
    for (LONG y = 0; y < 120; ++y)
        for (LONG x = 0; x < 160; ++x) {
            // Row counts from the top although this source is bottom-up, so it meets the decoder's
            // rows in the same order. A picture sent upside down would give a large error.
            const BYTE* p = smooth.Row(y) + x * 3;
            const BYTE* q = decodedPhoto.data() + (static_cast<size_t>(y) * 160 + x) * 3;
            // The source stores blue first and the decoder red first, so index 0 is compared with
            // index 2.
            total += std::abs(q[0] - p[2]) + std::abs(q[1] - p[1]) + std::abs(q[2] - p[0]);
        }
    // Quality 83 on a smooth picture: on average within 3 levels a channel.
    EXPECT_LT(total / (160.0 * 120 * 3), 3.0);
    // A flat red picture shows swapped channels at once: red and blue exchanged would start with
    // 20, 20, 230. The first pixel is enough for that.
    const std::vector<BYTE> decodedRed = Djpeg(jpegs[1], m_lastPath + ".2.jpg", &w, &h);
    ASSERT_EQ(decodedRed.size(), 64u * 64 * 3);
    EXPECT_NEAR(decodedRed[0], 230, 4);
    EXPECT_NEAR(decodedRed[1], 20, 4);
    EXPECT_NEAR(decodedRed[2], 20, 4);

    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 5u);
}

// ROP3 0xB8 with a black-and-white source paints the brush through the source's black pixels;
// one colour pixel keeps the source an ordinary image. A black-and-white palette drawn with
// another ROP goes as an indexed gray image.
TEST_F(XLImageTest, MaskedAndTwoToneImages)
{
    // Stored with 24 bits although it holds only black and white, so the renderer has to find that
    // out from the pixels.
    CSource mono(BMF_24BPP, 40, 40, true);
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 40; ++x) mono.SetColor(x, y, (x / 8 + y / 8) % 2 ? CColor{0, 0, 0} : CColor{255, 255, 255});
    CSource tinted(BMF_24BPP, 40, 40, true);
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 40; ++x)
            tinted.SetColor(x, y, (x / 8 + y / 8) % 2 ? CColor{0, 0, 0} : CColor{255, 255, 255});
    // The 3 x 3 red pixels lie inside the white square at the top left. They are the only
    // difference from `mono`, and they must keep the source from being used as a mask.
    for (LONG y = 5; y < 8; ++y)
        for (LONG x = 5; x < 8; ++x) tinted.SetColor(x, y, CColor{255, 0, 0});
    CSource bilevel(BMF_1BPP, 40, 40, true);
    const ULONG blackWhite[2] = {0x000000, 0xFFFFFF};
    // The cell palette would give two colours instead of black and white. The new translation
    // belongs to the source from here on and goes with it.
    PlvXlateDelete(bilevel.xlate);
    bilevel.xlate = PlvXlateCreate(blackWhite, 2);
    const RECTL target{600, 600, 1400, 1400};
    BRUSHOBJ* blue = PlvBrushCreateSolid(0x2040C0);
    auto blt = [&](CSource* s, ULONG rop4) {
        // `s` and `rop4` are parameters of the outer lambda and gone when the drawing runs, so
        // they are copied. The target and the brush belong to the test and can be referred to.
        return [&, s, rop4](SURFOBJ* surface, XLPDEV*) {
            RECTL t = target;
            RECTL from{0, 0, 40, 40};
            EXPECT_TRUE(OEMStretchBltROP(surface, s->surface, nullptr, nullptr, s->xlate, nullptr, nullptr, &t, &from,
                                         nullptr, 0, blue, rop4));
        };
    };
    const CXLDecoded decoded =
        plvrendertest::DecodeJob(Print("masked.prn", {blt(&mono, 0xB8B8), blt(&tinted, 0xB8B8), blt(&bilevel, 0x8888)}, 1));
    // The brush can go now, because the drawings that use it ran inside Print.
    PlvBrushDelete(blue);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // The ColorDepth of each image: 1 bit for the mask, 8 bits for the tinted source.
    std::vector<double> depths, spaces;
    for (size_t i = 0; i < decoded.items.size(); ++i) {
        if (decoded.items[i].kind != CXLItem::EKind::Operator) continue;
        if (decoded.items[i].op == kOpBeginImage)
            for (const auto& [id, value] : AttrsAt(decoded, i))
                if (id == 0x62) depths.push_back(value.numbers[0]);
        if (decoded.items[i].op == 0x6A) // SetColorSpace
            for (const auto& [id, value] : AttrsAt(decoded, i))
                if (id == 0x03) spaces.push_back(value.numbers[0]);
    }
    // The stream codes the depth: 0 stands for 1 bit and 2 for 8 bits. Although `mono` and
    // `tinted` are both 24-bit sources, only the first may arrive with depth 0.
    ASSERT_EQ(depths.size(), 3u);
    EXPECT_EQ(depths[0], 0);
    EXPECT_EQ(depths[1], 2);
    EXPECT_EQ(depths[2], 0);
    ASSERT_FALSE(spaces.empty());
    EXPECT_EQ(spaces.back(), 1); // the two-tone image is gray
    // 800 dots for 40 pixels are 20 dots a pixel, so a square of 8 pixels is 160 dots wide: x =
    // 770 at the top row gives u = 8 and the first dark square.
    auto checker = [](double x, double y, CColor black) -> std::optional<CColor> {
        if (x < 600 || x >= 1400 || y < 600 || y >= 1400) return std::nullopt;
        const LONG u = static_cast<LONG>((x - 600) / 20), v = static_cast<LONG>((y - 600) / 20);
        if ((u / 8 + v / 8) % 2) return black;
        return std::nullopt;
    };
    const CColor brush{0x20, 0x40, 0xC0};
    // 0xB8 works bit by bit: where the source is 1 the page stays, where it is 0 the brush shows.
    // Red over white paper thus keeps 255 in its red channel and takes 0x40 and 0xC0 from the
    // brush. Pixels 5 to 7 are the dots from 700 to 760.
    ExpectPages({[&](double x, double y) { return checker(x, y, brush); },
                 [&](double x, double y) -> std::optional<CColor> {
                     // ((D ^ P) & S) ^ P over white paper: red keeps its red, the brush shows elsewhere.
                     if (x >= 700 && x < 760 && y >= 700 && y < 760) return CColor{255, 0x40, 0xC0};
                     return checker(x, y, brush);
                 },
                 [&](double x, double y) {
                     // 0x88 combines source and page with AND, so white source pixels leave the
                     // paper and black ones print black. Index 0 is black in the new palette, so
                     // the cells with index 1 give no colour.
                     const LONG u = static_cast<LONG>((x - 600) / 20), v = static_cast<LONG>((y - 600) / 20);
                     if (x < 600 || x >= 1400 || y < 600 || y >= 1400) return std::optional<CColor>{};
                     return (u + 3 * (v / 4) / 4) >= 0 && CellIndex(u, v, 2) ? std::optional<CColor>{}
                                                                             : std::optional<CColor>{CColor{0, 0, 0}};
                 }},
                {"mask", "tinted", "two-tone"});
}

// 1,000 source pixels into 10 at equal resolutions become 72 columns; images of a page whose
// images turn are turned when both sides exceed 64 pixels.
TEST_F(XLImageTest, DownscaledAndTurnedImages)
{
    // The width goes from 1,000 to 72 while the 20 rows stay, so only columns are merged here.
    XLDownscaler d{};
    ASSERT_TRUE(XLInitDownscaler(&d, 1000, 20, 72, 20));
    const BYTE* out = nullptr;
    std::vector<BYTE> row(3000);
    // The edge between black and white lies in the middle. The outer columns, which cover about 14
    // source pixels each, see one colour only and must come out as exactly 0 and 255.
    for (LONG i = 0; i < 1000; ++i) row[i * 3] = row[i * 3 + 1] = row[i * 3 + 2] = static_cast<BYTE>(i < 500 ? 0 : 255);
    bool failed = false;
    // As the rows are not reduced, the first row already completes an output row and the result
    // must not be null.
    out = XLDownscaleAddRow(&d, row.data(), &failed);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[71 * 3], 255);
    // The output row is read before this call, since it may lie in the buffers that are released.
    XLFreeBandBuffers(&d);
    EXPECT_FALSE(XLInitDownscaler(&d, 1000, 20, 10, 20));

    // One pixel over the limit of 64 on both sides, the smallest square that is turned. The next
    // source has 1,000 rows but a width of exactly 64, so it must stay as it is.
    CSource wide(BMF_24BPP, 65, 65, true);
    CSource tall(BMF_24BPP, 64, 1000, true);
    auto draw = [](CSource* s, LONG w, LONG h, RECTL target) {
        return [s, w, h, target](SURFOBJ* surface, XLPDEV* pdev) {
            // Page rotation is configured: the job has its rotation buffer, freed with the job.
            if (!pdev->rotationBuffer)
                pdev->rotationBuffer = static_cast<XLRotationBuffer*>(GlobalAlloc(GPTR, sizeof(XLRotationBuffer)));
            // Switched on only around the blit and off again afterwards, so the rest of the page
            // is written without it.
            pdev->rotateImages = 1;
            RECTL t = target;
            RECTL from{0, 0, w, h};
            EXPECT_TRUE(OEMStretchBlt(surface, s->surface, nullptr, nullptr, s->xlate, nullptr, nullptr, &t, &from,
                                      nullptr, 0));
            pdev->rotateImages = 0;
        };
    };
    const RECTL turnedTarget{600, 600, 600 + 65 * 12, 600 + 65 * 12};
    const RECTL tallTarget{600, 300, 600 + 64 * 4, 300 + 1000 * 4};
    const CXLDecoded decoded = plvrendertest::DecodeJob(
        Print("turned.prn", {draw(&wide, 65, 65, turnedTarget), draw(&tall, 64, 1000, tallTarget)}, 1));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    size_t rotations = 0;
    // The angle is the value just before attribute 0x29, which is why the loop starts at 1. Only
    // 90 is counted, so turning back by another angle does not add to the number.
    for (size_t i = 1; i < decoded.items.size(); ++i)
        if (decoded.items[i].kind == CXLItem::EKind::Attribute && decoded.items[i].attr == 0x29 &&
            !decoded.items[i - 1].numbers.empty() && decoded.items[i - 1].numbers[0] == 90)
            ++rotations;
    // One turn there and back for the 65 x 65 image only.
    EXPECT_EQ(rotations, 1u);
    CImageScene a{"turned", BMF_24BPP, true, 65, 65, turnedTarget};
    CImageScene b{"not turned", BMF_24BPP, true, 64, 1000, tallTarget};
    // The turned picture is compared with the same shape as an unturned one: turning the pixels
    // and turning the page have to cancel out.
    ExpectPages({SceneShape(a, &wide), SceneShape(b, &tall)}, {a.name, b.name});
}

// With a batch open images wait in the queue; a node that cannot be had flushes the queue and the
// image is written at once, after the images before it.
TEST_F(XLImageTest, AQueueThatCannotGrowIsFlushed)
{
    CSource first(BMF_24BPP, 32, 32, true), second(BMF_24BPP, 32, 32, false);
    // 32 pixels on 640 dots each, side by side on one page. The gap between them keeps the check
    // independent of which picture is written first.
    const RECTL a{300, 300, 940, 940}, b{1200, 300, 1840, 940};
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print(
        "queue.prn",
        {[&](SURFOBJ* surface, XLPDEV* pdev) {
            // A failed ASSERT leaves only the drawing; Print then still ends the page and the
            // document.
            ASSERT_NE(pdev->imageQueue, nullptr);
            // A batch of the colour plug-in is open: the session's colour conversion waits for it.
            ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
            XLColorConv* cc = XLColorConvOf(pdev);
            ASSERT_NE(cc, nullptr);
            // The flag and the batch kind together imitate an open batch. Without them the first
            // image would go straight to the page instead of into the queue.
            cc->imageFlags |= kXLImgBatch;
            pdev->imageQueue->batch.kind = 3;
            RECTL t = a, from{0, 0, 32, 32};
            EXPECT_TRUE(OEMStretchBlt(surface, first.surface, nullptr, nullptr, first.xlate, nullptr, nullptr, &t, &from,
                                      nullptr, 0));
            // The first picture waits as the only node and has not been written yet.
            EXPECT_EQ(pdev->imageQueue->count, 1u);
            // The failure is tied to the size of a queue node, so it is meant for the node of the
            // second image. The blit must still answer TRUE, as the image takes the direct way.
            PlvFailNextGlobalAlloc(sizeof(XLImageQueueNode));
            RECTL u = b;
            EXPECT_TRUE(OEMStretchBlt(surface, second.surface, nullptr, nullptr, second.xlate, nullptr, nullptr, &u,
                                      &from, nullptr, 0));
            PlvFailNextGlobalAlloc(0);
            // An empty queue shows two things: the first picture was flushed, and the second was
            // not queued behind it.
            EXPECT_EQ(pdev->imageQueue->count, 0u);
            // The batch was opened by hand, so it is closed by hand before Print ends the page.
            pdev->imageQueue->batch.kind = 0;
        }},
        1));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    CImageScene sa{"first", BMF_24BPP, true, 32, 32, a}, sb{"second", BMF_24BPP, false, 32, 32, b};
    // The areas do not overlap, so the first shape that gives a colour decides. A picture lost in
    // the flush would leave paper in one of the two squares.
    ExpectPages({[&](double x, double y) {
                    if (auto c = SceneShape(sa, &first)(x, y)) return c;
                    return SceneShape(sb, &second)(x, y);
                }},
                {"both images"});
}

// A transparent blit masks exactly the pixels of its transparent colour; alpha blends of a
// constant alpha copy (255), leave the page (0) or lay a dither of the alpha's density; a
// per-pixel alpha takes the pixels whose alpha is at least half. With "Type4" nothing is drawn
// and the engine is not asked either, while the hooks answer TRUE.
TEST_F(XLImageTest, TransparentBlitsAndAlphaBlends)
{
    const CColor blue{20, 60, 200}, orange{250, 130, 0};
    CSource picture(BMF_24BPP, 40, 40, true);
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 40; ++x)
            picture.SetColor(x, y, (x / 10 + y / 10) % 2 ? CColor{255, 0, 255} : orange);
    CSource alpha(BMF_32BPP, 40, 40, true);
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 40; ++x) {
            // Written through Row because SetColor puts a fixed 0x80 in the fourth byte. The alpha
            // is 255 in the left 20 columns and 40 in the others, clearly on either side of one
            // half.
            BYTE* p = alpha.Row(y) + x * 4;
            p[0] = orange.b, p[1] = orange.g, p[2] = orange.r, p[3] = x < 20 ? 255 : 40;
        }
    CSource flat(BMF_24BPP, 40, 40, true);
    for (LONG y = 0; y < 40; ++y)
        for (LONG x = 0; x < 40; ++x) flat.SetColor(x, y, orange);
    const RECTL area{600, 600, 1400, 1400};
    // The page under each blit: a blue band across the middle of the area.
    auto band = [&](SURFOBJ* s) {
        BRUSHOBJ* brush = PlvBrushCreateSolid(CSource::Device(blue));
        // The band is wider than the area and covers only its middle, so the area has both paper
        // and blue behind it. Both are needed to tell a kept page from a white fill.
        RECTL r{500, 900, 1500, 1100};
        EXPECT_TRUE(OEMBitBlt(s, nullptr, nullptr, nullptr, nullptr, &r, nullptr, nullptr, brush, nullptr, 0xF0F0));
        PlvBrushDelete(brush);
    };
    // Read before the job, so that the comparison after it covers the drawings of all pages.
    const ULONG fallbacks = PlvEngFallbackCalls();
    std::vector<CDraw> pages;
    auto transparent = [&](WORD method) {
        return [&, method](SURFOBJ* s, XLPDEV* pdev) {
            pdev->docSettings.transparentMethod = method;
            band(s);
            RECTL t = area, from{0, 0, 40, 40};
            // The inner function reports whether it drew, the hook below answers TRUE in both
            // cases. With method 3 the picture is therefore drawn twice in the same place, and the
            // second pass changes nothing.
            EXPECT_EQ(XLDrvTransparentBlt(s, picture.surface, nullptr, picture.xlate, &t, &from, 0xFF00FF, 0),
                      method ? TRUE : FALSE);
            EXPECT_TRUE(OEMTransparentBlt(s, picture.surface, nullptr, picture.xlate, &t, &from, 0xFF00FF, 0));
        };
    };
    auto blend = [&](CSource* source, BYTE constant, BYTE format) {
        return [&, source, constant, format](SURFOBJ* s, XLPDEV* pdev) {
            pdev->docSettings.transparentMethod = 3;
            band(s);
            RECTL t = area, from{0, 0, 40, 40};
            // The fields are the operation, the flags, the constant alpha and the alpha format. A
            // format of 0 leaves the source without its own alpha.
            BLENDOBJ b{{AC_SRC_OVER, 0, constant, format}};
            EXPECT_TRUE(OEMAlphaBlend(s, source->surface, nullptr, source->xlate, &t, &from, &b));
        };
    };
    // The order of the pages is relied on further down: the constant alphas are pages 3 to 7
    // counted from 1, and the per-pixel alpha is the eighth, pages[7].
    pages.push_back(transparent(3));
    pages.push_back(transparent(0));
    // The first two have an exact result and are compared as shapes. The last three are dithered
    // and are judged by their mean colour.
    const BYTE constants[] = {255, 0, 100, 250, 10};
    for (BYTE c : constants) pages.push_back(blend(&flat, c, 0));
    pages.push_back(blend(&alpha, 255, AC_SRC_ALPHA));
    ASSERT_TRUE(plvrendertest::DecodeJob(Print("transparent.prn", pages, 1)).ok);
    // Only the second page's blit (with "Type4") left the renderer, and it was not handed on.
    EXPECT_EQ(PlvEngFallbackCalls(), fallbacks);
    auto under = [&](double x, double y) -> std::optional<CColor> {
        if (x >= 500 && x < 1500 && y >= 900 && y < 1100) return blue;
        return std::nullopt;
    };
    auto inArea = [&](double x, double y) { return x >= 600 && x < 1400 && y >= 600 && y < 1400; };
    // Describes only the first four pages. ExpectPages wants a shape for each page, so the job is
    // rendered and compared here by hand.
    std::vector<CShape> shapes = {
        [&](double x, double y) -> std::optional<CColor> {
            if (inArea(x, y)) {
                const LONG u = LONG((x - 600) / 20), v = LONG((y - 600) / 20);
                // 20 dots a pixel make cells of 200 dots. Cells with an even sum are orange; the
                // odd ones hold the transparent colour and must show the band or the paper.
                if (!((u / 10 + v / 10) % 2)) return orange;
            }
            return under(x, y);
        },
        under,
        [&](double x, double y) -> std::optional<CColor> {
            if (inArea(x, y)) return orange;
            return under(x, y);
        },
        under,
    };
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), pages.size());
    const std::vector<std::string> names = {"transparent", "Type4", "alpha 255", "alpha 0"};
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(names[i]);
        const CRgbImage expected = Reference(rendering.pages[i].width, rendering.pages[i].height, shapes[i]);
        const plvrendertest::CPageCheck check = plvrendertest::CheckPage(rendering.pages[i].image, expected, "");
        EXPECT_TRUE(check.ok) << check.Describe();
    }
    // The dithers, rendered at the printer's resolution so that each dot of the pattern is whole:
    // over the paper above the band the mean is the blend of orange and white within 6 levels a
    // channel; over the band, of orange and blue.
    for (size_t k = 2; k < 5; ++k) {
        // For alpha 100 this is 0.392: orange 250/130/0 comes to about 253/206/155 over white and
        // about 110/87/122 over the blue band.
        const double a = constants[k] / 255.0;
        SCOPED_TRACE("alpha " + std::to_string(constants[k]));
        CRgbImage region;
        // k counts from 0 within the constants, whose first page is page 3: alpha 100 has k = 2
        // and is page 5. The region starts at the corner of the area, moved by the page offset, so
        // one region pixel is one device dot.
        ASSERT_TRUE(plvrendertest::RenderPageRegion(m_lastPath, static_cast<int>(k) + 3, kDeviceDpi,
                                                    static_cast<unsigned>(600 + m_offset.x),
                                                    static_cast<unsigned>(600 + m_offset.y), 800, 800, &region));
        auto mean = [&](unsigned top, unsigned bottom) {
            double sum[3] = {0, 0, 0};
            size_t n = 0;
            for (unsigned y = top; y < bottom; ++y)
                for (unsigned x = 0; x < 800; ++x, ++n)
                    for (int c = 0; c < 3; ++c) sum[c] += region.At(x, y)[c];
            return std::vector<double>{sum[0] / n, sum[1] / n, sum[2] / n};
        };
        // The band covers device rows 900 to 1100, which are rows 300 to 500 of the region. Both
        // samples stay 20 rows away from its edge, so neither mixes the two backgrounds.
        const std::vector<double> paper = mean(0, 280), onBand = mean(320, 480);
        const BYTE src[3] = {orange.r, orange.g, orange.b}, bg[3] = {blue.r, blue.g, blue.b};
        for (int c = 0; c < 3; ++c) {
            EXPECT_NEAR(paper[c], src[c] * a + 255 * (1 - a), 6) << c;
            EXPECT_NEAR(onBand[c], src[c] * a + bg[c] * (1 - a), 6) << c;
        }
    }
    // Per-pixel alpha: the left half (alpha 255) is orange, the right half (alpha 40) shows the page.
    const CRgbImage expected = Reference(rendering.pages[7].width, rendering.pages[7].height,
                                         [&](double x, double y) -> std::optional<CColor> {
                                             // 1000 is 600 + 20 x 20, the dot where the source
                                             // column with alpha 40 begins. From there on the page
                                             // must look as if nothing had been drawn.
                                             if (inArea(x, y) && x < 1000) return orange;
                                             return under(x, y);
                                         });
    EXPECT_TRUE(plvrendertest::CheckPage(rendering.pages[7].image, expected, "").ok);
}

// The blit hook by its ROP4, one page a case over a blue band: what it answers, what the page
// shows and whether the operation went back to the engine.
TEST_F(XLImageTest, BlitsByTheirRasterOperation)
{
    const CColor blue{20, 60, 200}, red{220, 30, 40};
    const RECTL box{700, 700, 1300, 1300};
    // Its translation is left out in the calls below, so the indices have no colours. The
    // operations that need this source must be refused, those that do not need it must still work.
    CSource indexed(BMF_8BPP, 16, 16, true);
    CSource maskBits(BMF_1BPP, 16, 16, true);
    auto band = [&](double x, double y) -> std::optional<CColor> {
        if (x >= 500 && x < 1500 && y >= 900 && y < 1100) return blue;
        return std::nullopt;
    };
    auto inBox = [&](double x, double y) { return x >= box.left && x < box.right && y >= box.top && y < box.bottom; };
    auto over = [&](std::function<CColor(CColor)> op) {
        // Builds the expected page from what lies below: bare paper counts as white for the
        // operation, and outside the box the page stays as it was. `op` is copied because the
        // shape outlives this call.
        return CShape([&, op](double x, double y) -> std::optional<CColor> {
            const CColor under = band(x, y).value_or(CColor{255, 255, 255});
            if (inBox(x, y)) return op(under);
            return band(x, y);
        });
    };
    auto bitAnd = [](CColor a, CColor b) {
        // The & of two bytes is an int, and braces do not allow it to narrow without a cast.
        return CColor{static_cast<unsigned char>(a.r & b.r), static_cast<unsigned char>(a.g & b.g),
                      static_cast<unsigned char>(a.b & b.b)};
    };
    struct CCase
    {
        std::string name;
        ULONG rop4;
        bool brush, source, mask, rectClip;
        RECTL target;
        // What the hook returns, and next to it by how much the count of engine calls grows. The
        // two are independent: an operation can go to the engine and still succeed.
        BOOL answer;
        ULONG fallbacks;
        CShape shape;
    };
    // The low byte of a ROP4 holds where the mask is 1, the high byte where it is 0. Without a
    // mask the low byte applies everywhere: 0xAAF0 copies the pattern and 0xCCAA leaves the page,
    // even with a source that could not be drawn. In the first case the clip lies inside the
    // target, so only the clip's rectangle turns white.
    const std::vector<CCase> cases = {
        {"0xFFFF cut by a rectangular clip", 0xFFFF, true, false, false, true, RECTL{400, 800, 1600, 1200}, TRUE, 0,
         [&](double x, double y) -> std::optional<CColor> {
             if (x >= 800 && x < 1200 && y >= 850 && y < 1150) return std::nullopt; // white
             return band(x, y);
         }},
        {"0x0000 black", 0x0000, true, false, false, false, box, TRUE, 0, over([](CColor) { return CColor{0, 0, 0}; })},
        {"0xAAAA leaves the page", 0xAAAA, true, false, false, false, box, TRUE, 0, band},
        {"0xCCCC from 8 bits without translation", 0xCCCC, false, true, false, false, box, FALSE, 0, band},
        {"0xF0F0 pattern copy", 0xF0F0, true, false, false, false, box, TRUE, 0, over([&](CColor) { return red; })},
        {"0x5555 destination inverted", 0x5555, false, false, false, false, box, TRUE, 0,
         over([](CColor c) {
             return CColor{static_cast<unsigned char>(255 - c.r), static_cast<unsigned char>(255 - c.g),
                           static_cast<unsigned char>(255 - c.b)};
         })},
        {"0xA0A0 pattern and destination", 0xA0A0, true, false, false, false, box, TRUE, 0,
         over([&](CColor c) { return bitAnd(c, red); })},
        {"0xAAF0 without a mask: the pattern", 0xAAF0, true, false, false, false, box, TRUE, 0,
         over([&](CColor) { return red; })},
        {"0xCCAA without a mask", 0xCCAA, true, true, false, false, box, TRUE, 0, band},
        // Mask operations go to the engine, which hands them back; the renderer takes them apart by
        // the mask (the low byte where it is 1, the high byte where it is 0).
        {"0xCCAA with a mask: its source of 8 bits has no translation", 0xCCAA, true, true, true, false, box, FALSE, 1,
         band},
        {"0xAAF0 with a mask: the pattern where the mask is 1", 0xAAF0, true, false, true, false, box, TRUE, 1,
         [&](double x, double y) -> std::optional<CColor> {
             // The mask is not stretched: its 16 x 16 pixels cover as many dots at the corner of
             // the box. The rest of the box keeps the page, although it belongs to the target.
             const LONG u = static_cast<LONG>(x) - box.left, v = static_cast<LONG>(y) - box.top;
             if (u >= 0 && u < 16 && v >= 0 && v < 16 && CellIndex(u, v, 2) == 1) return red;
             return band(x, y);
         }},
    };
    std::vector<CDraw> pages;
    std::vector<CShape> shapes;
    std::vector<std::string> names;
    for (const CCase& c : cases) {
        pages.push_back([&](SURFOBJ* s, XLPDEV*) {
            SCOPED_TRACE(c.name);
            // The band is painted before the counter is read, so its own blit does not enter the
            // number of engine calls.
            BRUSHOBJ* bandBrush = PlvBrushCreateSolid(CSource::Device(blue));
            RECTL bandRect{500, 900, 1500, 1100};
            EXPECT_TRUE(OEMBitBlt(s, nullptr, nullptr, nullptr, nullptr, &bandRect, nullptr, nullptr, bandBrush, nullptr,
                                  0xF0F0));
            PlvBrushDelete(bandBrush);
            // Cases without a brush pass null, so an operation that used the pattern by mistake
            // could not take a leftover colour.
            BRUSHOBJ* brush = c.brush ? PlvBrushCreateSolid(CSource::Device(red)) : nullptr;
            CLIPOBJ* clip = EngCreateClip();
            if (c.rectClip) PlvClipSetRectangle(clip, RECTL{800, 850, 1200, 1150});
            RECTL target = c.target;
            POINTL from{0, 0};
            const ULONG before = PlvEngFallbackCalls();
            EXPECT_EQ(OEMBitBlt(s, c.source ? indexed.surface : nullptr, c.mask ? maskBits.surface : nullptr,
                                c.rectClip ? clip : nullptr, nullptr, &target, c.source ? &from : nullptr,
                                c.mask ? &from : nullptr, brush, nullptr, c.rop4),
                      c.answer);
            EXPECT_EQ(PlvEngFallbackCalls() - before, c.fallbacks);
            EngDeleteClip(clip);
            PlvBrushDelete(brush);
        });
        shapes.push_back(c.shape);
        names.push_back(c.name);
    }
    ASSERT_TRUE(plvrendertest::DecodeJob(Print("rop4.prn", pages, 1)).ok);
    ExpectPages(shapes, names);
}

// Mask operations the engine hands back still reach the page: a disc of a 1-bit mask over a
// photograph-like source, through the bit-block and the stretching hook, with the source where
// the mask is 1 (0xAACC) or where it is 0 (0xCCAA).
TEST_F(XLImageTest, MaskOperationsTheEngineHandsBackReachThePage)
{
    const CColor blue{20, 60, 200}, orange{240, 140, 20};
    constexpr LONG kSide = 400;
    // As large as the source, so one pixel is one dot and both hooks must give the same picture
    // without scaling.
    const RECTL area{600, 600, 600 + kSide, 600 + kSide};
    CSource picture(BMF_24BPP, kSide, kSide, true);
    CSource disc(BMF_1BPP, kSide, kSide, true);
    auto inDisc = [&](double u, double v) {
        const double d = kSide / 2.0;
        // Measured from pixel centres, with the middle at 200 and a radius of 150: in the middle
        // row pixel 50 is 149.5 away and inside, pixel 49 is 150.5 away and outside.
        return (u + 0.5 - d) * (u + 0.5 - d) + (v + 0.5 - d) * (v + 0.5 - d) < 150.0 * 150.0;
    };
    for (LONG y = 0; y < kSide; ++y)
        for (LONG x = 0; x < kSide; ++x) {
            picture.SetColor(x, y, orange);
            disc.Set(x, y, inDisc(x, y) ? 1 : 0);
        }
    // Crosses the disc and the area around it, so that the side where the operation leaves the
    // page can be told from a white fill.
    auto band = [&](double x, double y) -> std::optional<CColor> {
        if (x >= 500 && x < 1500 && y >= 700 && y < 900) return blue;
        return std::nullopt;
    };
    struct CCase
    {
        const char* name;
        ULONG rop4;
        bool stretch;
        // Follows from the byte that holds 0xCC: in 0xAACC it is the low one, so the source shows
        // inside the disc; in 0xCCAA it is the high one and shows outside.
        bool sourceInDisc;
    } cases[] = {
        {"0xAACC through the bit-block hook", 0xAACC, false, true},
        {"0xCCAA through the bit-block hook", 0xCCAA, false, false},
        {"0xAACC through the stretching hook", 0xAACC, true, true},
    };
    std::vector<CDraw> pages;
    std::vector<CShape> shapes;
    std::vector<std::string> names;
    for (const CCase& c : cases) {
        pages.push_back([&](SURFOBJ* s, XLPDEV*) {
            SCOPED_TRACE(c.name);
            BRUSHOBJ* bandBrush = PlvBrushCreateSolid(CSource::Device(blue));
            RECTL bandRect{500, 700, 1500, 900};
            EXPECT_TRUE(OEMBitBlt(s, nullptr, nullptr, nullptr, nullptr, &bandRect, nullptr, nullptr, bandBrush, nullptr,
                                  0xF0F0));
            PlvBrushDelete(bandBrush);
            RECTL target = area;
            RECTL from{0, 0, kSide, kSide};
            POINTL origin{0, 0};
            const ULONG before = PlvEngFallbackCalls();
            // The stretching hook gets a source rectangle as large as the target, the bit-block
            // hook only a starting point. Apart from that, both calls describe the same operation.
            if (c.stretch)
                EXPECT_TRUE(OEMStretchBltROP(s, picture.surface, disc.surface, nullptr, nullptr, nullptr, nullptr, &target,
                                             &from, &origin, COLORONCOLOR, nullptr, c.rop4));
            else
                EXPECT_TRUE(OEMBitBlt(s, picture.surface, disc.surface, nullptr, nullptr, &target, &origin, &origin,
                                      nullptr, nullptr, c.rop4));
            // Exactly one call: a second one would mean that the renderer gave the operation back
            // again instead of drawing it.
            EXPECT_EQ(PlvEngFallbackCalls() - before, 1u) << "the engine is asked first";
        });
        shapes.push_back([&, c](double x, double y) -> std::optional<CColor> {
            const double u = x - area.left, v = y - area.top;
            // Within the area, equality serves both kinds of case: it selects the inside when the
            // source belongs in the disc and the outside when it does not.
            if (u >= 0 && u < kSide && v >= 0 && v < kSide && inDisc(u, v) == c.sourceInDisc) return orange;
            return band(x, y);
        });
        names.push_back(c.name);
    }
    ASSERT_TRUE(plvrendertest::DecodeJob(Print("mask-blits.prn", pages, 1)).ok);
    ExpectPages(shapes, names);
}

// With TrimImagesToClip an unscaled image under a clip rectangle is sent only as far as the
// rectangle shows it; without, whole. Both pages show the same part of it.
TEST_F(XLImageTest, ImagesTrimmedToTheirClipRectangle)
{
    // Four quarters of 100 x 50 pixels, one device pixel each.
    CSource picture(BMF_24BPP, 200, 100, true);
    // Four different colours show which part of the picture arrives: the borders lie at device x =
    // 700 and y = 650, both inside the cut.
    auto quarter = [](LONG x, LONG y) { return kCells[(x < 100 ? 0 : 1) + (y < 50 ? 0 : 2)]; };
    for (LONG y = 0; y < 100; ++y)
        for (LONG x = 0; x < 200; ++x) picture.SetColor(x, y, quarter(x, y));
    const RECTL target{600, 600, 800, 700}, cut{640, 620, 760, 680};
    std::vector<CDraw> pages;
    for (const LONG trim : {0, 1})
        pages.push_back([&, trim](SURFOBJ* s, XLPDEV* pdev) {
            pdev->docSettings.trimImagesToClip = trim;
            CLIPOBJ* clip = EngCreateClip();
            PlvClipSetRectangle(clip, cut);
            RECTL t = target;
            // The source point belongs to the corner of the target, not of the clip. Trimming has
            // to move it by (640 - 600, 620 - 600) = (40, 20), or the wrong part is sent.
            POINTL from{0, 0};
            EXPECT_TRUE(OEMBitBlt(s, picture.surface, nullptr, clip, nullptr, &t, &from, nullptr, nullptr, nullptr,
                                  0xCCCC));
            EngDeleteClip(clip);
        });
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print("trim.prn", pages, 1));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    std::vector<std::pair<double, double>> sizes;
    for (size_t i = 0; i < decoded.items.size(); ++i) {
        if (decoded.items[i].kind != CXLItem::EKind::Operator || decoded.items[i].op != kOpBeginImage) continue;
        double w = 0, h = 0;
        for (const auto& [id, value] : AttrsAt(decoded, i)) {
            // at() throws on an empty value instead of reading past its end.
            if (id == 0x6C) w = value.numbers.at(0);
            if (id == 0x6B) h = value.numbers.at(0);
        }
        sizes.emplace_back(w, h);
    }
    // The clip measures 760 - 640 = 120 by 680 - 620 = 60. The order follows the loop: page one
    // untrimmed, page two trimmed.
    EXPECT_EQ(sizes, (std::vector<std::pair<double, double>>{{200, 100}, {120, 60}}));
    // Serves both pages, because trimming changes what is sent but not what is seen.
    const CShape shape = [&](double x, double y) -> std::optional<CColor> {
        if (x < cut.left || x >= cut.right || y < cut.top || y >= cut.bottom) return std::nullopt;
        return quarter(static_cast<LONG>(x) - target.left, static_cast<LONG>(y) - target.top);
    };
    ExpectPages({shape, shape}, {"whole", "trimmed"});
}

// The set-up of a constant-alpha blend, by its blend function: the copy for 255, the page for
// 0, the dither for any other alpha with the ROP3 of the given ROP4; anything but a plain
// source-over blend is refused, and so is a surface without a renderer context. Parameter 348
// is what it was.
TEST_F(XLImageTest, AlphaBlendSetUp)
{
    struct CRow
    {
        std::string name;
        BLENDFUNCTION blend;
        BOOL answer;
        ULONG rop4;
        // Compared only when the blend is accepted; the 0 in the refused rows is a filler. Their
        // ROP4, however, is compared and must still be the 0xCACA that was passed in.
        WORD rop3;
    };
    const std::vector<CRow> rows = {
        {"255 copies", {AC_SRC_OVER, 0, 255, 0}, TRUE, 0xCCCC, 0xCC},
        {"0 leaves the page", {AC_SRC_OVER, 0, 0, 1}, TRUE, 0xAAAA, 0xAA},
        {"128 dithers", {AC_SRC_OVER, 0, 128, 0}, TRUE, 0xCACA, 0xCA},
        {"flags", {AC_SRC_OVER, 1, 128, 0}, FALSE, 0xCACA, 0},
        {"another operation", {AC_SRC_OVER + 1, 0, 128, 0}, FALSE, 0xCACA, 0},
        {"another alpha format", {AC_SRC_OVER, 0, 128, 2}, FALSE, 0xCACA, 0},
    };
    // A plain bitmap without a renderer context, for the call that must be refused.
    HSURF bare = EngCreateBitmap(SIZEL{4, 4}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    // The checks run inside a drawing, where the page has been started and the context is
    // complete. The bytes Print returns are not needed here.
    Print("alpha.prn", {[&](SURFOBJ* s, XLPDEV* pdev) {
              XLParamInfo info{};
              // If the sample driver does not know the parameter, its comparison is left out
              // instead of failing.
              const bool known = XLLookupParam(pdev, 348, &info);
              const UINT64 before = known ? XLGetParam(pdev, 348, info.type) : 0;
              for (const CRow& row : rows) {
                  SCOPED_TRACE(row.name);
                  BLENDOBJ blend{row.blend};
                  // The call may rewrite the ROP4, so each row starts again from the dithered
                  // form.
                  ULONG rop4 = 0xCACA;
                  // Cleared by hand because a dithering row sets it, and the next row could
                  // otherwise pass or fail on that leftover.
                  pdev->alphaPatternSelected = 0;
                  EXPECT_EQ(XLSetupAlphaBlend(s, &blend, &rop4), row.answer);
                  EXPECT_EQ(rop4, row.rop4);
                  if (row.answer) {
                      EXPECT_EQ(pdev->graphicsState.rop3, row.rop3);
                  }
                  // Only alpha 128 with a plain source-over blend gets here. Alphas 255 and 0 are
                  // accepted too but become a copy and a no-op, so no pattern may be selected for
                  // them.
                  const bool dither = row.answer && row.rop4 == 0xCACA;
                  EXPECT_EQ(pdev->alphaPatternSelected, dither ? 1u : 0u);
                  if (dither) {
                      EXPECT_EQ(pdev->graphicsState.brushKind, kXLSourcePattern);
                      // Opaque: transparent modes would keep the page under the dither's white.
                      EXPECT_EQ(pdev->graphicsState.paintTransfer, 0);
                      EXPECT_EQ(pdev->graphicsState.sourceTransfer, 0);
                  }
                  if (known) {
                      EXPECT_EQ(XLGetParam(pdev, 348, info.type), before);
                  }
              }
              pdev->alphaPatternSelected = 0;
              BLENDOBJ blend{{AC_SRC_OVER, 0, 128, 0}};
              ULONG rop4 = 0xCACA;
              // Cleared first, so that the error code read below must come from the refused call.
              SetLastError(0);
              EXPECT_FALSE(XLSetupAlphaBlend(EngLockSurface(bare), &blend, &rop4));
              EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
              EXPECT_FALSE(XLSetupAlphaBlend(s, nullptr, &rop4));
          }},
          1);
    EngDeleteSurface(bare);
    // Only checks that the state left by the set-ups still ends in a job that can be rendered, so
    // a low resolution will do.
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, 75);
    EXPECT_TRUE(rendering.ok) << rendering.output;
}

TEST(XLColorCensusTest, ListsDistinctColoursUntilFull)
{
    DWORD colors[4] = {};
    // An active list with no entries yet, room for four and mode 0; the other lists below are laid
    // out in the same order.
    XLColorList list{1, 0, 4, 0, colors};
    // White never counts; a colour seen twice counts once.
    const BYTE pixels[] = {255, 255, 255, 1, 2, 3, 1, 2, 3, 9, 9, 9, 0, 0, 0, 7, 0, 0};
    EXPECT_EQ(XLCollectImageColors(&list, pixels, 6, 1, 24, nullptr), 0);
    // White and the repeated 1/2/3 add nothing, which leaves 1/2/3, 9/9/9, black and 7/0/0. They
    // fill the list exactly, and a full list is still active.
    EXPECT_EQ(list.count, 4);
    EXPECT_EQ(list.active, 1);
    EXPECT_EQ(colors[0], 0x010203u);
    // The fifth colour has no room. That is not an error, so the call returns 0, but the list is
    // switched off.
    const BYTE more[] = {1, 1, 2};
    EXPECT_EQ(XLCollectImageColors(&list, more, 1, 1, 24, nullptr), 0);
    EXPECT_EQ(list.active, 0);
    // Mode 2: every gray is black; mode 1 does not count black at all.
    DWORD grays[2] = {};
    XLColorList gray{1, 0, 2, 2, grays};
    // Three different grays, black among them, become the same entry, so only one place is used.
    const BYTE levels[] = {10, 10, 10, 200, 200, 200, 0, 0, 0};
    EXPECT_EQ(XLCollectImageColors(&gray, levels, 3, 1, 24, nullptr), 0);
    EXPECT_EQ(gray.count, 1);
    XLColorList noBlack{1, 0, 2, 1, grays};
    EXPECT_EQ(XLAddDistinctColor(&noBlack, 0), 0);
    EXPECT_EQ(noBlack.count, 0);
    // A 1-bit image through its palette.
    DWORD two[2] = {};
    XLColorList bits{1, 0, 2, 0, two};
    // The high bits come first: four pixels with index 1, then four with index 0. The palette has
    // three bytes an entry, so these are blue and red.
    const BYTE row[] = {0xF0};
    const BYTE palette[] = {0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF};
    EXPECT_EQ(XLCollectImageColors(&bits, row, 8, 1, 1, palette), 0);
    EXPECT_EQ(bits.count, 2);
    // A depth of 16 bits is refused with -1, and so is a null list.
    EXPECT_EQ(XLCollectImageColors(&bits, row, 8, 1, 16, palette), -1);
    EXPECT_EQ(XLAddDistinctColor(nullptr, 1), -1);
}

} // namespace

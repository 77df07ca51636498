/*
 * Sends direct JPEG transfers through OEMEscape and checks the answers, the operators of the
 * spooled job and the rendered pages. Record lays out one piece's transfer record, and Send cuts a
 * JPEG into such pieces and carries the identifier from one answer to the next. Print runs the
 * drawings as a job of one page each and keeps the physical offset and the job's bytes, so it has
 * to come before Expected and before the operators are decoded. The walk over JPEG markers has a
 * table test of its own that needs no device.
 */
#include "render/engine/image/XLDirectJpeg.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/escape/XLEscape.h"
#include "render/engine/flow/XLFlow.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/page_check.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/jpeg_codec.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<BYTE>;

constexpr int kJpegRenderDpi = 150;
// Page units per rendered pixel: 600 / 150 = 4. Placements are in page units, rendered pages in
// pixels.
constexpr int kJpegScale = 600 / kJpegRenderDpi;

struct CRgb
{
    BYTE r, g, b;
};
// The four quarters of the test picture: red, green, blue, yellow.
constexpr CRgb kQuarters[4] = {{230, 20, 20}, {20, 180, 40}, {20, 40, 220}, {240, 220, 20}};

CRgb QuarterOf(LONG i, LONG j, LONG width, LONG height)
{
    // The right half adds 1 and the lower half adds 2: pixel (200, 150) of a 256 x 192 picture
    // gives 3, yellow.
    return kQuarters[(i >= width / 2 ? 1 : 0) + (j >= height / 2 ? 2 : 0)];
}

BOOL Collect(void* context, const BYTE* data, DWORD length)
{
    // Appending keeps the result right however many chunks the encoder delivers.
    auto* out = static_cast<Bytes*>(context);
    out->insert(out->end(), data, data + length);
    return TRUE;
}

// A JPEG of the quarters picture (components 3), of its gray form (1), or of noise.
Bytes MakeJpeg(DWORD width, DWORD height, int components, bool noise = false)
{
    std::vector<BYTE> pixels(static_cast<size_t>(width) * height * components);
    // The fixed seed gives the same noise on each run, so the size the large-piece test asks for
    // does not vary.
    std::mt19937 random(7);
    for (DWORD j = 0; j < height; ++j)
        for (DWORD i = 0; i < width; ++i) {
            const CRgb c = QuarterOf(i, j, width, height);
            BYTE* p = &pixels[(static_cast<size_t>(j) * width + i) * components];
            if (noise) {
                for (int k = 0; k < components; ++k) p[k] = static_cast<BYTE>(random());
            } else if (components == 3) {
                // Colour pixels are laid down blue first, and rows follow each other without
                // padding, as rowBytes below says.
                p[0] = c.b, p[1] = c.g, p[2] = c.r;
            } else {
                // The weights add up to 100: the red quarter (230, 20, 20) becomes (6900 + 1180 +
                // 220) / 100 = 83.
                p[0] = static_cast<BYTE>((c.r * 30 + c.g * 59 + c.b * 11) / 100);
            }
        }
    PlvJpegEncodeRequest request;
    request.pixels = pixels.data();
    request.width = width;
    request.rows = height;
    request.rowBytes = width * components;
    request.components = components;
    // Noise at high quality compresses badly, which the large-piece test needs to get past its
    // minimum size.
    request.quality = noise ? 98 : 92;
    Bytes out;
    DWORD emitted = 0;
    // EXPECT rather than ASSERT, because ASSERT works only in functions that return void.
    EXPECT_EQ(PlvJpegEncode(request, Collect, &out, &emitted), 0);
    return out;
}

void Put16(Bytes& b, size_t at, WORD v)
{
    // Low byte first, as the record is read: 0x1234 is stored as 34 12.
    b[at] = static_cast<BYTE>(v);
    b[at + 1] = static_cast<BYTE>(v >> 8);
}

void Put32(Bytes& b, size_t at, DWORD v)
{
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
}

// Where a test image goes and how it is turned. The defaults enlarge a 256 x 192 picture 2.5 times
// each way, to 640 x 480.
struct CPlacement
{
    SHORT x = 300, y = 400;
    WORD width = 640, height = 480;
    // Must be the size given to MakeJpeg: Expected uses it to index the decoded pixels.
    WORD sourceWidth = 256, sourceHeight = 192;
    WORD rotation = 0;
};

// One piece's transfer record: header (40 bytes), image description at 40, bitmap information
// header at 72, the piece's bytes at 112.
Bytes Record(const CPlacement& p, DWORD total, DWORD offset, const BYTE* piece, DWORD bytes, WORD identifier)
{
    // The zero fill also sets fields not written below: no destination rectangle (36), and the two
    // words of the description that must be 0 (52 and 54).
    Bytes r(112 + bytes, 0);
    Put32(r, 0, static_cast<DWORD>(r.size()));
    Put32(r, 8, 40);
    Put32(r, 12, total);
    Put32(r, 16, offset);
    Put32(r, 20, bytes);
    Put16(r, 24, identifier);
    Put16(r, 26, p.rotation);
    // From here to 68 the positions are 40 plus the description's own offsets: x at +4 is 44, the
    // raster operation at +28 is 68.
    Put16(r, 44, static_cast<WORD>(p.x));
    Put16(r, 46, static_cast<WORD>(p.y));
    Put16(r, 48, p.width);
    Put16(r, 50, p.height);
    Put16(r, 56, p.sourceWidth);
    Put16(r, 58, p.sourceHeight);
    Put32(r, 60, 112);
    Put32(r, 64, 72);
    Put32(r, 68, kXLDirectSourceCopy);
    // The bitmap header's own length, which also puts the piece's bytes at 72 + 40 = 112.
    Put32(r, 72, 40);
    Put32(r, 76, p.sourceWidth);
    Put32(r, 80, p.sourceHeight);
    // The compression, at +16 of the bitmap header; 4 is JPEG.
    Put32(r, 88, 4);
    if (bytes) std::memcpy(r.data() + 112, piece, bytes);
    return r;
}

class XLDirectJpegTest : public ::testing::Test
{
protected:
    // A fatal failure here keeps the test body from running without a printer.
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // Takes the input by value, so the caller's record stays as it was whatever the escape does
    // with its buffer.
    LONG Esc(SURFOBJ* surface, ULONG code, Bytes in)
    {
        return OEMEscape(surface, code, static_cast<ULONG>(in.size()), in.data(), 0, nullptr);
    }

    // The direct JPEG escape answers 0 while the gate is closed, so Print calls this at the start
    // of each page.
    LONG OpenGate(SURFOBJ* surface)
    {
        Bytes open{8, 0, 0, 0, 1, 0, 0, 0};
        return Esc(surface, kXLPescPrivateGate, open);
    }

    // Sends `jpeg` in pieces of `pieces` bytes (the last takes the rest); the answers.
    std::vector<LONG> Send(SURFOBJ* surface, const CPlacement& p, const Bytes& jpeg, std::vector<DWORD> pieces)
    {
        std::vector<LONG> answers;
        DWORD offset = 0;
        WORD id = 0;
        // Runs once more than there are sizes, for the rest: 3001 bytes with sizes {1000, 1000} go
        // out as 1000, 1000 and 1001. Sizes that already cover the JPEG end the loop sooner.
        for (size_t k = 0; k <= pieces.size() && offset < jpeg.size(); ++k) {
            const DWORD bytes =
                k < pieces.size() ? pieces[k] : static_cast<DWORD>(jpeg.size()) - offset;
            const LONG answer = Esc(surface, kXLPescDirectBlt,
                                    Record(p, static_cast<DWORD>(jpeg.size()), offset, jpeg.data() + offset, bytes, id));
            answers.push_back(answer);
            // The refusal stays as the last answer, so a caller that checks the count or the last
            // value sees it.
            if (answer <= 0) break;
            // The first piece goes out with 0, which asks for a new transfer; each later one
            // carries the identifier just answered.
            id = static_cast<WORD>(answer);
            offset += bytes;
        }
        return answers;
    }

    // A job of one page a drawing.
    std::string Print(const std::string& name, const std::vector<std::function<void(SURFOBJ*)>>& pages)
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        EXPECT_NE(dc.Context(), nullptr);
        if (!dc.Context()) return {};
        // Kept in the fixture because the device context is gone by the time the rendering is
        // checked.
        m_offset = dc.Gdi().ptlPhysOffset;
        plvrendertest::CSpoolJob job(m_sample.Printer(), name);
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Direct", job.Id()));
        for (const auto& draw : pages) {
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            EXPECT_EQ(OpenGate(dc.Surface()), 1);
            draw(dc.Surface());
            EXPECT_TRUE(OEMSendPage(dc.Surface()));
        }
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        m_bytes = job.Finish();
        return job.Path();
    }

    // The picture a placement should show: the source pixel under each point, turned by the
    // rotation about the placement's corner (the image then covers h x w for a quarter turn).
    // The colours are the JPEG's as the system's decoder reads them.
    plvrendertest::CRgbImage Expected(unsigned width, unsigned height, const CPlacement& p, const Bytes& jpeg) const
    {
        // Comparing with the decoded JPEG rather than with kQuarters keeps the loss of the
        // compression out of the check.
        PlvJpegImage decoded;
        std::string error;
        EXPECT_TRUE(PlvJpegDecode(jpeg.data(), jpeg.size(), 1u << 20, &decoded, &error)) << error;
        plvrendertest::CRgbImage image(width, height);
        // The same turn WriteWholeJpeg sets before the image: 360 less the record's rotation.
        const double angle = (360 - p.rotation) * M_PI / 180.0;
        const double c = std::cos(angle), s = std::sin(angle);
        POINTL origin{p.x, p.y};
        const LONG w = p.width, h = p.height;
        // These corners repeat the formulas of WriteWholeJpeg; a change of convention there has to
        // be made here too.
        if (p.rotation == 90) origin = POINTL{p.y, -p.x - h};
        if (p.rotation == 180) origin = POINTL{-p.x - w, -p.y - h};
        if (p.rotation == 270) origin = POINTL{-p.y - w, p.x};
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                // Takes the pixel's centre into page units and then past the physical offset:
                // pixel 100 is at 402 before the offset is taken off.
                const double X = (x + 0.5) * kJpegScale - m_offset.x, Y = (y + 0.5) * kJpegScale - m_offset.y;
                // The page point in the turned frame of the image.
                const double u = X * c - Y * s, v = X * s + Y * c;
                // Scales the distance from the corner back to the source: 100 units into a width
                // of 640 is column 40 of 256.
                const double i = (u - origin.x) / w * p.sourceWidth, j = (v - origin.y) / h * p.sourceHeight;
                // Points outside the picture keep the colour the image was created with. Testing
                // before the casts matters, as a cast would turn -0.5 into column 0.
                if (i < 0 || j < 0 || i >= p.sourceWidth || j >= p.sourceHeight) continue;
                const size_t at = (static_cast<size_t>(j) * decoded.width + static_cast<size_t>(i)) * 3;
                if (at + 2 >= decoded.rgb.size()) continue;
                unsigned char* px = image.At(x, y);
                px[0] = decoded.rgb[at], px[1] = decoded.rgb[at + 1], px[2] = decoded.rgb[at + 2];
            }
        return image;
    }

    plvtest::CSampleDdm m_sample;
    // The device's ptlPhysOffset, set by Print and zero until then.
    POINTL m_offset{};
    // The spooled job of the last Print, for DecodeJob.
    Bytes m_bytes;
};

// A colour JPEG in three pieces, placed and turned for each quarter turn, and a gray one.
TEST_F(XLDirectJpegTest, PiecesRenderAsThePictureAtEachRotation)
{
    const Bytes colour = MakeJpeg(256, 192, 3);
    const Bytes gray = MakeJpeg(256, 192, 1);
    DWORD components = 0;
    ASSERT_EQ(XLJpegComponents(colour.data(), static_cast<DWORD>(colour.size()), &components), 0);
    EXPECT_EQ(components, 3u);
    ASSERT_EQ(XLJpegComponents(gray.data(), static_cast<DWORD>(gray.size()), &components), 0);
    EXPECT_EQ(components, 1u);
    struct CScene
    {
        CPlacement placement;
        bool gray;
    };
    std::vector<CScene> scenes;
    for (WORD rotation : {0, 90, 180, 270}) {
        CPlacement p;
        p.rotation = rotation;
        scenes.push_back({p, false});
    }
    scenes.push_back({CPlacement{}, true});
    std::vector<std::function<void(SURFOBJ*)>> pages;
    // Each drawing holds its own copy of the scene, because it runs inside Print, when this loop's
    // variable has ended.
    for (const CScene& scene : scenes)
        pages.push_back([&, scene](SURFOBJ* surface) {
            const Bytes& jpeg = scene.gray ? gray : colour;
            // Rounded down; Send puts the remainder into the third piece.
            const DWORD third = static_cast<DWORD>(jpeg.size() / 3);
            const std::vector<LONG> answers = Send(surface, scene.placement, jpeg, {third, third});
            ASSERT_EQ(answers.size(), 3u);
            for (LONG a : answers) EXPECT_GT(a, 0) << scene.placement.rotation;
            // One identifier lasts for the whole transfer.
            EXPECT_EQ(answers[0], answers[2]);
        });
    const std::string path = Print("direct-jpeg", pages);

    // BeginImage and ReadImage (with the whole size) come once with the first piece, EndImage
    // after the last; the gray image uses the gray colour space.
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(m_bytes);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
    // Fifteen pieces went in, yet each of the five images has one begin, one read and one end, all
    // written when its last piece arrived.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xB0), 5);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xB1), 5);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xB2), 5);

    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(path, kJpegRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), scenes.size());
    // Page k shows scene k, since Print makes one page of each drawing in order.
    for (size_t k = 0; k < scenes.size(); ++k) {
        SCOPED_TRACE("rotation " + std::to_string(scenes[k].placement.rotation) + (scenes[k].gray ? " gray" : ""));
        const plvrendertest::CRenderedPage& page = rendering.pages[k];
        const plvrendertest::CPageCheck check =
            plvrendertest::CheckPage(page.image, Expected(page.width, page.height, scenes[k].placement, scenes[k].gray ? gray : colour),
                                     path + ".diff" + std::to_string(k + 1) + ".png");
        EXPECT_TRUE(check.ok) << check.Describe();
    }
}

// Pieces larger than 65280 bytes are written whole: the interpreter reads the image they make.
TEST_F(XLDirectJpegTest, LargePiecesAreWrittenWhole)
{
    const Bytes noise = MakeJpeg(400, 400, 3, true);
    // More than 131560 bytes makes each half at least 65780, so both pieces are past 65280. A
    // smaller JPEG would let the test pass without trying that.
    ASSERT_GT(noise.size(), 2u * 65280u + 1000u);
    const DWORD half = static_cast<DWORD>(noise.size() / 2);
    CPlacement p;
    p.sourceWidth = p.sourceHeight = 400;
    // 800 page units are 200 rendered pixels a side.
    p.width = p.height = 800;
    const std::string path = Print("direct-jpeg-large", {[&](SURFOBJ* surface) {
        const std::vector<LONG> answers = Send(surface, p, noise, {half});
        ASSERT_EQ(answers.size(), 2u);
        EXPECT_GT(answers[1], 0);
    }});
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(path, kJpegRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    const plvrendertest::CRenderedPage& page = rendering.pages[0];
    // The noise covers its destination, and nothing else is drawn.
    EXPECT_NEAR(page.left, (p.x + m_offset.x) / kJpegScale, 1);
    EXPECT_NEAR(page.top, (p.y + m_offset.y) / kJpegScale, 1);
    // The right and bottom bounds are the last marked pixel, hence the 1 taken off: 200 pixels
    // from 0 end at 199.
    EXPECT_NEAR(page.right, (p.x + m_offset.x + p.width) / kJpegScale - 1, 2);
    EXPECT_NEAR(page.bottom, (p.y + m_offset.y + p.height) / kJpegScale - 1, 2);
    // The square holds 200 x 200 = 40000 pixels; at least 36101 of them must be marked.
    EXPECT_GT(page.marked, 190u * 190u);
}

// A transfer that stops early leaves nothing of its image in the page, and the next transfer
// draws whole: one whose page ended after two of three pieces, one ended by a piece of another
// transfer, one whose first piece is no JPEG (it starts no transfer). A colour JPEG's first piece
// marks an undecided page as colour; a gray JPEG does not.
TEST_F(XLDirectJpegTest, TransfersThatStopEarlyLeaveNothingBehind)
{
    const Bytes colour = MakeJpeg(256, 192, 3);
    const Bytes gray = MakeJpeg(256, 192, 1);
    const DWORD n = static_cast<DWORD>(colour.size()), third = n / 3;
    const CPlacement p;
    std::vector<LONG> pageColour;
    const std::string path = Print("direct-jpeg-stopped", {
        [&](SURFOBJ* surface) {
            XLPDEV* pdev = XLContextFromSurface(surface);
            // Set to undecided by hand, so that the value read afterwards comes from the JPEG and
            // not from the printer's settings.
            pdev->pageColorMode = 0;
            const LONG id = Esc(surface, kXLPescDirectBlt, Record(p, n, 0, colour.data(), third, 0));
            ASSERT_GT(id, 0);
            // The second of three pieces; the page then ends with a third of the data still to
            // come.
            EXPECT_EQ(Esc(surface, kXLPescDirectBlt, Record(p, n, third, colour.data() + third, third, WORD(id))), id);
            // The first piece has already marked the page as colour, although none of the image is
            // written.
            pageColour.push_back(pdev->pageColorMode);
        },
        [&](SURFOBJ* surface) {
            XLPDEV* pdev = XLContextFromSurface(surface);
            pdev->pageColorMode = 0;
            const std::vector<LONG> answers = Send(surface, p, gray, {DWORD(gray.size() / 2)});
            ASSERT_EQ(answers.size(), 2u);
            EXPECT_GT(answers[1], 0);
            // Read before the colour piece below, which would mark this page as colour as well.
            pageColour.push_back(pdev->pageColorMode);
            const LONG id = Esc(surface, kXLPescDirectBlt, Record(p, n, 0, colour.data(), third, 0));
            ASSERT_GT(id, 0);
            // The wrong identifier ends the transfer under way, so this page shows only the gray
            // picture.
            EXPECT_EQ(Esc(surface, kXLPescDirectBlt, Record(p, n, third, colour.data() + third, third, WORD(id + 1))), -4);
        },
        [&](SURFOBJ* surface) {
            Bytes notJpeg = Record(p, n, 0, colour.data(), third, 0);
            // Turns the compression from JPEG into 0. The piece is refused before it gets an
            // identifier, so the Send below starts its transfer with 0 as usual.
            Put32(notJpeg, 88, 0);
            EXPECT_EQ(Esc(surface, kXLPescDirectBlt, notJpeg), -1);
            const std::vector<LONG> answers = Send(surface, p, colour, {third, third});
            ASSERT_EQ(answers.size(), 3u);
            EXPECT_GT(answers[2], 0);
        },
    });
    // Two entries only, as the third page does not record its mode.
    EXPECT_EQ(pageColour, (std::vector<LONG>{2, 0}));
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(m_bytes);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
    // One image each for the second and third pages; the first page's pieces add none.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xB0), 2);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xB2), 2);

    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(path, kJpegRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 3u);
    EXPECT_EQ(rendering.pages[0].marked, 0u);
    // The first entry stands for the empty page and is not read: the loop starts at 1.
    const Bytes* shown[] = {nullptr, &gray, &colour};
    for (size_t k = 1; k < 3; ++k) {
        SCOPED_TRACE("page " + std::to_string(k + 1));
        const plvrendertest::CRenderedPage& page = rendering.pages[k];
        const plvrendertest::CPageCheck check = plvrendertest::CheckPage(
            page.image, Expected(page.width, page.height, p, *shown[k]), path + ".diff" + std::to_string(k + 1) + ".png");
        EXPECT_TRUE(check.ok) << check.Describe();
    }
}

// Records that do not hold together answer -5 and write nothing; the gate and the raster
// operation are checked first.
TEST_F(XLDirectJpegTest, InconsistentRecordsWriteNothing)
{
    const Bytes jpeg = MakeJpeg(256, 192, 3);
    const DWORD n = static_cast<DWORD>(jpeg.size());
    struct CCase
    {
        const char* name;
        // Spoils a record that is otherwise consistent, so the answer comes from this change.
        std::function<void(Bytes&)> change;
        LONG answer;
    };
    // Positions are those of Record. The raster operation answers 0 rather than -5, since such a
    // record is consistent but not taken, and the identifier case gets -4 from the sequence check,
    // which runs after the parsing.
    const std::vector<CCase> cases = {
        {"a rotation of 45", [](Bytes& r) { Put16(r, 26, 45); }, -5},
        {"a width other than the bitmap header's", [](Bytes& r) { Put32(r, 76, 63); }, -5},
        {"a field that must be 0", [](Bytes& r) { Put16(r, 52, 1); }, -5},
        {"a piece offset beyond the input under a record size of 0",
         [](Bytes& r) {
             Put32(r, 0, 0);
             // With a size of 0 the input's length is the bound, and this offset leaves 10 bytes
             // where the piece claims the whole JPEG.
             Put32(r, 60, static_cast<DWORD>(r.size()) - 10);
         },
         -5},
        {"a record size larger than the input", [](Bytes& r) { Put32(r, 0, 0x7FFFFFFF); Put32(r, 20, 0x10000); }, -5},
        {"a description offset beyond the input", [](Bytes& r) { Put32(r, 8, 0xFFFFFFF0); }, -5},
        {"a rectangle offset beyond the input", [](Bytes& r) { Put32(r, 36, static_cast<DWORD>(r.size()) - 4); }, -5},
        {"a record of 3 bytes' size", [](Bytes& r) { Put32(r, 0, 3); }, -5},
        {"a raster operation other than a copy", [](Bytes& r) { Put32(r, 68, 0x8800C6); }, 0},
        {"a first piece with an identifier", [](Bytes& r) { Put16(r, 24, 5); }, -4},
    };
    Print("direct-jpeg-bad", {[&](SURFOBJ* surface) {
        for (const CCase& c : cases) {
            // Built anew for each case, so that changes do not add up.
            Bytes record = Record(CPlacement{}, n, 0, jpeg.data(), n, 0);
            c.change(record);
            EXPECT_EQ(Esc(surface, kXLPescDirectBlt, record), c.answer) << c.name;
        }
        // One byte short of the 40 a record needs.
        EXPECT_EQ(Esc(surface, kXLPescDirectBlt, Bytes(39, 0)), -5);
    }});
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(m_bytes);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
    EXPECT_EQ(std::count(ops.begin(), ops.end(), 0xB0), 0);
    // Closed gate.
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    // The gate's state belongs to the device context, and this new one was not sent OpenGate. The
    // record itself is a good one, so the 0 comes from the gate.
    EXPECT_EQ(Esc(dc.Surface(), kXLPescDirectBlt, Record(CPlacement{}, n, 0, jpeg.data(), n, 0)), 0);
}

// Feeds short hand-made marker sequences to XLJpegComponents, without an encoder or a device.
TEST(XLJpegComponentsTest, FindsTheFrameOrFails)
{
    struct CCase
    {
        const char* name;
        Bytes bytes;
        int result;
        DWORD components;
    };
    // In the stray-byte case the walk skips 0x12 and the pair FF 00, passes the restart marker at
    // 5, and finds the frame marker at 7; the count is then read at 9 + 7 = 16. The too long
    // segment claims 0x4000 bytes where 3 are left, and the cut frame would need index 11 of 8
    // bytes.
    const std::vector<CCase> cases = {
        {"frame after an application segment",
         {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x04, 0x41, 0x42, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03},
         0, 3},
        {"progressive frame of one component",
         {0xFF, 0xD8, 0xFF, 0xC2, 0x00, 0x0B, 0x08, 0x00, 0x10, 0x00, 0x10, 0x01}, 0, 1},
        {"restart markers and stray bytes before the frame",
         {0xFF, 0xD8, 0x12, 0xFF, 0x00, 0xFF, 0xD3, 0xFF, 0xC1, 0x00, 0x0B, 0x08, 0x00, 0x01, 0x00, 0x01, 0x04}, 0, 4},
        {"no start of image", {0xFF, 0xC0, 0x00, 0x0B}, -1, 0},
        {"end of image before a frame", {0xFF, 0xD8, 0xFF, 0xD9, 0xFF, 0xC0}, -1, 0},
        {"a second start of image", {0xFF, 0xD8, 0xFF, 0xD8, 0xFF, 0xC0}, -1, 0},
        {"a segment longer than the data", {0xFF, 0xD8, 0xFF, 0xE1, 0x40, 0x00, 0x01}, -1, 0},
        {"a frame cut short", {0xFF, 0xD8, 0xFF, 0xC0, 0x00, 0x11, 0x08, 0x00}, -1, 0},
        {"a segment length below 2", {0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x01, 0xFF, 0xC0}, -1, 0},
    };
    for (const CCase& c : cases) {
        DWORD components = 0;
        EXPECT_EQ(XLJpegComponents(c.bytes.data(), static_cast<DWORD>(c.bytes.size()), &components), c.result)
            << c.name;
        // The count is written only when a frame is found, so a failure leaves nothing to compare.
        if (c.result == 0) {
            EXPECT_EQ(components, c.components) << c.name;
        }
    }
    DWORD components = 0;
    // A count of 4 would pass the length test, so the null pointer alone decides.
    EXPECT_EQ(XLJpegComponents(nullptr, 4, &components), -1);
}

} // namespace

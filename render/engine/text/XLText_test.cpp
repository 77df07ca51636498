#include "render/engine/text/XLText.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/text/XLFontDownload.h"
#include "render/engine/text/XLTrueType.h"
#include "render/shell/draw_hooks.h"
#include "render/shell/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/page_check.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/gdi/font_file.h"
#include "platform/gdi/installed_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace xltexttest {

using plvrendertest::CRgbImage;
using plvrendertest::CXLDecoded;
using plvrendertest::CXLItem;

constexpr int kRenderDpi = 150;
constexpr int kScale = 600 / kRenderDpi;
constexpr MIX kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);

std::string DejaVu(const char* file)
{
    return PlvDejaVuFolder() + "/" + file;
}

// A line of text as the engine lays it out: a font over a DejaVu face at an em of `em` device
// pixels turned by `degrees` (counter-clockwise), its glyphs placed by the face's own advances.
struct CLine
{
    std::string path;
    std::shared_ptr<CFontFile> file;
    double m[4] = {};
    FONTOBJ* font = nullptr;
    STROBJ* str = nullptr;
    std::vector<HGLYPH> glyphs;
    std::vector<POINTL> positions;

    CLine(const char* face, const WCHAR* family, const std::u16string& text, double em, double degrees, POINTL origin,
          FLONG type = FO_TYPE_TRUETYPE, double shear = 0, ULONG batch = 0, ULONG unique = 1)
        : path(DejaVu(face)), file(CFontFile::Open(path))
    {
        EXPECT_TRUE(file) << path;
        if (!file) return;
        const double s = em / file->Metrics().unitsPerEm, r = degrees * M_PI / 180;
        // Design units (y down) to device pixels: the baseline turns counter-clockwise on the page.
        m[0] = s * std::cos(r);
        m[1] = -s * std::sin(r);
        m[2] = s * std::sin(r) - shear * m[0];
        m[3] = s * std::cos(r) - shear * m[1];
        font = PlvFontCreate(path.c_str(), family, XFORML{float(m[0]), float(m[1]), float(m[2]), float(m[3]), 0, 0},
                             type, unique);
        EXPECT_NE(font, nullptr);
        double pen = 0;
        for (char16_t c : text) {
            const HGLYPH g = file->GlyphIndex(c);
            glyphs.push_back(g);
            positions.push_back(POINTL{origin.x + LONG(std::lround(pen * m[0])), origin.y + LONG(std::lround(pen * m[1]))});
            pen += file->AdvanceUnits(g);
        }
        const RECTL box{origin.x, LONG(origin.y - em), LONG(origin.x + pen * s), LONG(origin.y + em / 4)};
        const bool horizontal = degrees == 0;
        str = PlvStrCreate(font, glyphs.data(), positions.data(), ULONG(glyphs.size()),
                           reinterpret_cast<const WCHAR*>(text.c_str()), horizontal ? SO_HORIZONTAL : 0, 0, box, batch);
        EXPECT_NE(str, nullptr);
    }
    CLine(const CLine&) = delete;
    CLine& operator=(const CLine&) = delete;
    ~CLine()
    {
        PlvStrDelete(str);
        PlvFontDelete(font);
    }

    // Draws the line's glyphs, as the face renders them, into a picture at the test's
    // resolution of a printable area at `offset`.
    void Paint(CRgbImage* image, POINTL offset, unsigned char r, unsigned char g, unsigned char b, double bolden = 0) const
    {
        const double k[4] = {m[0] / kScale, m[1] / kScale, m[2] / kScale, m[3] / kScale};
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const CGlyphImage glyph = file->RenderTransformed(glyphs[i], k, true);
            const double ox = (positions[i].x + offset.x) / double(kScale), oy = (positions[i].y + offset.y) / double(kScale);
            const int spread = int(std::lround(bolden));
            for (int y = 0; y < glyph.rows; ++y)
                for (int x = 0; x < glyph.width; ++x) {
                    if (glyph.coverage[size_t(y) * glyph.width + x] < 128) continue;
                    for (int d = 0; d <= spread; ++d) {
                        const long px = std::lround(ox) + glyph.left + x + d, py = std::lround(oy) - glyph.top + y;
                        if (px < 0 || py < 0 || px >= long(image->width) || py >= long(image->height)) continue;
                        unsigned char* p = image->At(unsigned(px), unsigned(py));
                        p[0] = r, p[1] = g, p[2] = b;
                    }
                }
        }
    }
};

class XLTextTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    std::vector<BYTE> Print(const std::string& name, const std::vector<std::function<void(SURFOBJ*, XLPDEV*)>>& pages)
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        EXPECT_NE(dc.Context(), nullptr);
        if (!dc.Context()) return {};
        m_offset = dc.Gdi().ptlPhysOffset;
        plvrendertest::CSpoolJob job(m_sample.Printer(), name);
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Text", job.Id()));
        for (const auto& draw : pages) {
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            draw(dc.Surface(), dc.Context());
            EXPECT_TRUE(OEMSendPage(dc.Surface()));
        }
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        m_lastPath = job.Path();
        return job.Finish();
    }

    plvtest::CSampleDdm m_sample;
    std::string m_lastPath;
    POINTL m_offset{};
};

bool Draw(SURFOBJ* s, const CLine& line, ULONG color, RECTL* extra = nullptr)
{
    BRUSHOBJ* brush = PlvBrushCreateSolid(color);
    const BOOL ok = OEMTextOut(s, line.str, line.font, nullptr, extra, nullptr, brush, nullptr, nullptr, kCopyPen);
    PlvBrushDelete(brush);
    return ok;
}

// Lines of text drawn through the text hook, one page each, rendered by the interpreter and
// compared with the same glyphs drawn from the face by FreeType.
TEST_F(XLTextTest, LinesRenderAsTheFaceDrawsThem)
{
    struct Scene
    {
        const char* name;
        std::function<std::unique_ptr<CLine>()> make;
        ULONG color;
        unsigned char r, g, b;
    };
    const std::u16string hello = u"Hello, page";
    const std::vector<Scene> scenes = {
        {"outlines, DejaVu Sans",
         [&] { return std::make_unique<CLine>("DejaVuSans.ttf", u"DejaVu Sans", hello, 200, 0, POINTL{600, 900}); },
         0x000000, 0, 0, 0},
        {"outlines, DejaVu Serif in colour",
         [&] { return std::make_unique<CLine>("DejaVuSerif.ttf", u"DejaVu Serif", u"Serif line", 160, 0, POINTL{600, 900}); },
         0xC81E28, 200, 30, 40},
        {"bitmaps",
         [&] { return std::make_unique<CLine>("DejaVuSans.ttf", u"DejaVu Sans", hello, 200, 0, POINTL{600, 900}, 0); },
         0x000000, 0, 0, 0},
        {"outlines turned 90 degrees",
         [&] { return std::make_unique<CLine>("DejaVuSans.ttf", u"DejaVu Sans", hello, 200, 90, POINTL{900, 2400}); },
         0x000000, 0, 0, 0},
        {"outlines at a free angle",
         [&] { return std::make_unique<CLine>("DejaVuSansMono.ttf", u"DejaVu Sans Mono", hello, 160, 30, POINTL{600, 1800}); },
         0x1E3CC8, 30, 60, 200},
        {"bitmaps at a free angle",
         [&] { return std::make_unique<CLine>("DejaVuSans.ttf", u"DejaVu Sans", hello, 160, 30, POINTL{600, 1800}, 0); },
         0x000000, 0, 0, 0},
        {"simulated italic",
         [&] {
             return std::make_unique<CLine>("DejaVuSans.ttf", u"DejaVu Sans", hello, 200, 0, POINTL{600, 900},
                                            FO_TYPE_TRUETYPE | FO_SIM_ITALIC);
         },
         0x000000, 0, 0, 0},
        {"accented letters from composite glyphs",
         [&] { return std::make_unique<CLine>("DejaVuSans.ttf", u"DejaVu Sans", u"\u00e9t\u00e9 \u00e0 \u00fc\u00c5", 200, 0, POINTL{600, 900}); },
         0x000000, 0, 0, 0},
        {"glyphs handed in batches",
         [&] {
             return std::make_unique<CLine>("DejaVuSans.ttf", u"DejaVu Sans", hello, 200, 0, POINTL{600, 900},
                                            FO_TYPE_TRUETYPE, 0, 3);
         },
         0x000000, 0, 0, 0},
    };
    std::vector<std::unique_ptr<CLine>> lines;
    for (const Scene& scene : scenes) lines.push_back(scene.make());
    std::vector<std::function<void(SURFOBJ*, XLPDEV*)>> pages;
    for (size_t i = 0; i < scenes.size(); ++i)
        pages.push_back([&, i](SURFOBJ* s, XLPDEV*) { EXPECT_TRUE(Draw(s, *lines[i], scenes[i].color)) << scenes[i].name; });
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print("lines.prn", pages));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i) {
        SCOPED_TRACE(scenes[i].name);
        const plvrendertest::CRenderedPage& page = rendering.pages[i];
        CRgbImage expected(page.width, page.height);
        // The italic reference is the face sheared as the printer shears it.
        std::unique_ptr<CLine> reference;
        if (std::string(scenes[i].name) == "simulated italic")
            reference = std::make_unique<CLine>("DejaVuSans.ttf", u"DejaVu Sans", hello, 200, 0, POINTL{600, 900},
                                                FO_TYPE_TRUETYPE, 0.3162);
        (reference ? *reference : *lines[i]).Paint(&expected, m_offset, scenes[i].r, scenes[i].g, scenes[i].b);
        const plvrendertest::CPageCheck check =
            plvrendertest::CheckPage(page.image, expected, m_lastPath + ".diff" + std::to_string(i + 1) + ".png");
        EXPECT_TRUE(check.ok) << check.Describe();
    }
}

} // namespace xltexttest

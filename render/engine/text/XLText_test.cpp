#include "render/engine/text/XLText.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/draw/XLBrush.h"
#include "render/engine/params/param_engine.h"
#include "render/engine/params/param_table.h"
#include "render/engine/text/XLFontDownload.h"
#include "render/engine/text/XLTrueType.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/page_check.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/gdi/font_file.h"
#include "platform/gdi/installed_fonts.h"

#include <gtest/gtest.h>

#include <cmath>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <list>
#include <map>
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

    // Draws the line's glyphs, as the face renders them, into a picture of a printable area at
    // `offset`, `scale` device pixels a picture pixel (the test's resolution by default).
    void Paint(CRgbImage* image, POINTL offset, unsigned char r, unsigned char g, unsigned char b, double bolden = 0,
               int scale = kScale) const
    {
        const double k[4] = {m[0] / scale, m[1] / scale, m[2] / scale, m[3] / scale};
        for (size_t i = 0; i < glyphs.size(); ++i) {
            const CGlyphImage glyph = file->RenderTransformed(glyphs[i], k, true);
            const double ox = (positions[i].x + offset.x) / double(scale), oy = (positions[i].y + offset.y) / double(scale);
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
        plvrendertest::CPrintedJob job = plvrendertest::PrintPages(&m_sample.Manager(), m_sample.Printer(), name, pages);
        m_offset = job.offset;
        m_lastPath = job.path;
        return std::move(job.bytes);
    }

    plvtest::CSampleDdm m_sample;
    std::string m_lastPath;
    POINTL m_offset{};
};

template <typename T> bool Draw(SURFOBJ* s, const T& line, ULONG color = 0, RECTL* extra = nullptr)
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


// One operator of a decoded stream with the attributes written before it and the embedded data
// after it.
struct COp
{
    BYTE op;
    std::map<WORD, CXLItem> attributes;
    std::vector<BYTE> data;
    double Number(WORD attr, size_t i = 0) const
    {
        const auto found = attributes.find(attr);
        return found == attributes.end() || found->second.numbers.size() <= i ? -1 : found->second.numbers[i];
    }
    std::string Text(WORD attr) const
    {
        const auto found = attributes.find(attr);
        return found == attributes.end() ? "" : std::string(found->second.numbers.begin(), found->second.numbers.end());
    }
};

std::vector<COp> Ops(const CXLDecoded& decoded)
{
    std::vector<COp> ops;
    std::map<WORD, CXLItem> pending;
    for (size_t i = 0; i < decoded.items.size(); ++i) {
        const CXLItem& item = decoded.items[i];
        if (item.kind == CXLItem::EKind::Attribute && i > 0) pending[item.attr] = decoded.items[i - 1];
        if (item.kind == CXLItem::EKind::Operator) {
            ops.push_back(COp{item.op, std::move(pending), {}});
            pending.clear();
        }
        if (item.kind == CXLItem::EKind::Data && !ops.empty()) ops.back().data = item.data;
    }
    return ops;
}

// A string of glyph indexes laid out at fixed steps.
struct CGlyphRun
{
    FONTOBJ* font;
    STROBJ* str = nullptr;
    std::vector<HGLYPH> glyphs;
    std::vector<POINTL> positions;
    std::u16string text;
    CGlyphRun(FONTOBJ* f, std::vector<HGLYPH> g, POINTL origin) : font(f), glyphs(std::move(g))
    {
        for (size_t i = 0; i < glyphs.size(); ++i) positions.push_back(POINTL{origin.x + LONG(i % 40) * 50, origin.y + LONG(i / 40) * 60});
        text.assign(glyphs.size(), u'x');
        str = PlvStrCreate(font, glyphs.data(), positions.data(), ULONG(glyphs.size()),
                           reinterpret_cast<const WCHAR*>(text.c_str()), 0, 0, RECTL{0, 0, 10, 10}, 0);
    }
    CGlyphRun(const CGlyphRun&) = delete;
    CGlyphRun& operator=(const CGlyphRun&) = delete;
    ~CGlyphRun() { PlvStrDelete(str); }
};

std::vector<HGLYPH> Range(HGLYPH first, HGLYPH count)
{
    std::vector<HGLYPH> out;
    for (HGLYPH g = first; g < first + count; ++g) out.push_back(g);
    return out;
}

WORD BE16(const std::vector<BYTE>& b, size_t at)
{
    return WORD((b[at] << 8) | b[at + 1]);
}

// The download as the stream carries it: fonts made, filled, removed when full and made large,
// composite glyphs with their components, names and character attributes.
TEST_F(XLTextTest, DownloadsWriteFontsGlyphsAndCodes)
{
    const std::string sans = DejaVu("DejaVuSans.ttf");
    const auto file = CFontFile::Open(sans);
    ASSERT_TRUE(file);
    const float s = 40.0f / file->Metrics().unitsPerEm;
    using CFont = std::unique_ptr<FONTOBJ, void (*)(FONTOBJ*)>;
    const CFont font(PlvFontCreate(sans.c_str(), u"DejaVu Sans", XFORML{s, 0, 0, s, 0, 0}, FO_TYPE_TRUETYPE, 7),
                     PlvFontDelete);
    const CFont bold(PlvFontCreate(sans.c_str(), u"DejaVu Sans", XFORML{s, 0, 0, s, 0, 0},
                                   FO_TYPE_TRUETYPE | FO_SIM_BOLD, 8), PlvFontDelete);
    const CFont bitmap(PlvFontCreate(sans.c_str(), u"DejaVu Sans", XFORML{s, 0, 0, s, 0, 0}, FO_SIM_BOLD, 9),
                       PlvFontDelete);
    ASSERT_TRUE(font && bold && bitmap);
    const HGLYPH eacute = file->GlyphIndex(U'\u00e9');
    {
        CGlyphRun thousand(font.get(), Range(1, 1000), POINTL{300, 300});
        CGlyphRun thirty(font.get(), Range(1001, 30), POINTL{300, 300});
        CGlyphRun large(font.get(), Range(1, 1200), POINTL{300, 300});
        CGlyphRun accent(bold.get(), {eacute, eacute}, POINTL{300, 3000});
        CGlyphRun bits(bitmap.get(), {file->GlyphIndex(U'A'), file->GlyphIndex(U'B')}, POINTL{300, 3200});
        const CXLDecoded decoded = plvrendertest::DecodeJob(Print("download.prn", {[&](SURFOBJ* surface, XLPDEV*) {
            for (const CGlyphRun* run : {&thousand, &thirty, &accent, &bits})
                EXPECT_TRUE(Draw(surface, *run));
        }, [&](SURFOBJ* surface, XLPDEV*) { EXPECT_TRUE(Draw(surface, large)); }}));
        ASSERT_TRUE(decoded.ok) << decoded.error;
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, 50);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 2u);
        EXPECT_FALSE(rendering.pages[0].blank);
        EXPECT_FALSE(rendering.pages[1].blank);

        const std::vector<COp> ops = Ops(decoded);
        std::vector<const COp*> headers, removals, texts, chars;
        for (const COp& op : ops) {
            if (op.op == 0x4F) headers.push_back(&op);
            if (op.op == 0x55) removals.push_back(&op);
            if (op.op == 0xA8) texts.push_back(&op);
            if (op.op == 0x53) chars.push_back(&op);
        }
        // The outline font, made again after 1000 + 30 glyphs (the simulated bold face shares
        // its outlines), the bitmap font; then on the next page the large font.
        ASSERT_EQ(headers.size(), 4u);
        EXPECT_EQ(headers[0]->Text(168), "DejaVu Sans:OL");
        EXPECT_EQ(headers[1]->Text(168), "DejaVu Sans:OL");
        EXPECT_EQ(headers[3]->Text(168), "DejaVu Sans:OL");
        const std::string bitmapName = headers[2]->Text(168);
        EXPECT_EQ(bitmapName.substr(0, 12), "DejaVu Sans:");
        EXPECT_EQ(bitmapName.substr(bitmapName.size() - 5), ":BM:B") << bitmapName;
        ASSERT_GE(removals.size(), 1u);
        EXPECT_EQ(removals[0]->Text(168), "DejaVu Sans:OL");
        // Codes start at 0 again in the font made anew.
        ASSERT_EQ(texts.size(), 5u);
        EXPECT_EQ(texts[0]->attributes.at(171).numbers.size(), 1000u);
        EXPECT_EQ(texts[1]->attributes.at(171).numbers.front(), 0);
        EXPECT_EQ(texts[1]->attributes.at(171).numbers.back(), 29);
        // The composite glyph goes once with its own code (30), its components after it with
        // 0xFFFF.
        EXPECT_EQ(texts[2]->attributes.at(171).numbers, (std::vector<double>{30, 30}));
        std::vector<double> between;
        bool inside = false;
        for (const COp& op : ops) {
            if (&op == texts[1]) inside = true;
            else if (&op == texts[2]) break;
            else if (inside && op.op == 0x53) between.push_back(op.Number(162));
        }
        ASSERT_GE(between.size(), 3u);
        EXPECT_EQ(between[0], 30);
        EXPECT_TRUE(std::all_of(between.begin() + 1, between.end(), [](double c) { return c == 65535; }));
        // The large font's capacity is the face's glyph count; it holds all 1200 codes.
        const COp* largeHeader = nullptr;
        for (size_t i = 0; i < ops.size(); ++i)
            if (&ops[i] == headers[3] && i + 1 < ops.size()) largeHeader = &ops[i + 1];
        ASSERT_NE(largeHeader, nullptr);
        ASSERT_EQ(largeHeader->op, 0x50);
        EXPECT_EQ(BE16(largeHeader->data, 6), file->GlyphCount());
        EXPECT_EQ(texts.back()->attributes.at(171).numbers.back(), 1199);
        // Bold is simulated by the outline's bold value, not in bitmaps.
        std::vector<double> boldValues;
        for (const COp& op : ops)
            if (op.op == 0x7D) boldValues.push_back(std::round(op.Number(177) * 1000) / 1000);
        EXPECT_NE(std::find(boldValues.begin(), boldValues.end(), 0.015), boldValues.end());
        EXPECT_EQ(boldValues.back(), 0.0);
    }
}

// The fonts of a page leave the printer at its end: the renderer's list is empty and the text
// state asks for a font again ("No Font"), so the next page downloads its font anew and still
// prints as the first did.
TEST_F(XLTextTest, PageEndRemovesTheDownloadedFonts)
{
    const std::string sans = DejaVu("DejaVuSans.ttf");
    const auto file = CFontFile::Open(sans);
    ASSERT_TRUE(file);
    const float s = 60.0f / file->Metrics().unitsPerEm;
    const std::unique_ptr<FONTOBJ, void (*)(FONTOBJ*)> font(
        PlvFontCreate(sans.c_str(), u"DejaVu Sans", XFORML{s, 0, 0, s, 0, 0}, FO_TYPE_TRUETYPE, 7), PlvFontDelete);
    ASSERT_TRUE(font);
    std::vector<HGLYPH> glyphs;
    for (const char32_t c : std::u32string(U"Fonts")) glyphs.push_back(file->GlyphIndex(c));
    CGlyphRun run(font.get(), glyphs, POINTL{600, 600});
    int page = 0;
    const auto draw = [&](SURFOBJ* surface, XLPDEV* pdev) {
        if (++page == 2) {
            EXPECT_EQ(pdev->downloadedFonts, nullptr) << "the list is empty after the page end";
            EXPECT_EQ(pdev->downloadedFontCount, 0);
            EXPECT_STREQ(pdev->graphicsState.text.fontName, "No Font");
            EXPECT_EQ(pdev->graphicsState.text.unknown, 1u);
            EXPECT_EQ(pdev->graphicsState.text.scaleX, 1.0f);
            EXPECT_EQ(pdev->graphicsState.text.scaleY, 1.0f);
        }
        EXPECT_TRUE(Draw(surface, run));
        EXPECT_NE(pdev->downloadedFonts, nullptr);
    };
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print("page-fonts.prn", {draw, draw}));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // Per page: fonts made, characters sent, fonts selected and removed before the page's end.
    struct CPageOps
    {
        int headers = 0, chars = 0, selections = 0, removals = 0;
        std::string removed;
    };
    std::vector<CPageOps> pages;
    for (const COp& op : Ops(decoded)) {
        if (op.op == 0x43) pages.emplace_back();
        if (pages.empty()) continue;
        CPageOps& p = pages.back();
        if (op.op == 0x4F) ++p.headers;
        if (op.op == 0x53) ++p.chars;
        if (op.op == 0x6F) ++p.selections;
        if (op.op == 0x55) {
            ++p.removals;
            p.removed = op.Text(168);
        }
    }
    ASSERT_EQ(pages.size(), 2u);
    for (const CPageOps& p : pages) {
        EXPECT_EQ(p.headers, 1);
        EXPECT_EQ(p.chars, 5);
        EXPECT_EQ(p.selections, 1);
        EXPECT_EQ(p.removals, 1);
        EXPECT_EQ(p.removed, "DejaVu Sans:OL");
    }
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, 75);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 2u);
    const plvrendertest::CRenderedPage& first = rendering.pages[0];
    const plvrendertest::CRenderedPage& second = rendering.pages[1];
    EXPECT_FALSE(first.blank);
    EXPECT_EQ(second.marked, first.marked);
    EXPECT_EQ(std::vector<unsigned>({second.left, second.top, second.right, second.bottom}),
              std::vector<unsigned>({first.left, first.top, first.right, first.bottom}));
}

// A face whose header is longer than 65535 bytes is sent in several ReadFontHeader operators,
// and the printer still draws it.
TEST_F(XLTextTest, LongHeaderGoesInPieces)
{
    std::vector<BYTE> bytes = plvrendertest::ReadFileBytes(DejaVu("DejaVuSans.ttf"));
    ASSERT_GT(bytes.size(), 12u);
    // A control-value table of 80000 bytes, appended and pointed to by the directory.
    const auto u16 = [&](size_t at) { return size_t((bytes[at] << 8) | bytes[at + 1]); };
    const auto u32at = [&](size_t at) { return (u16(at) << 16) | u16(at + 2); };
    const size_t tables = u16(4);
    bool found = false;
    for (size_t i = 0; i < tables; ++i) {
        const size_t entry = 12 + 16 * i;
        if (std::string(bytes.begin() + long(entry), bytes.begin() + long(entry) + 4) != "cvt ") continue;
        const size_t at = bytes.size(), oldAt = u32at(entry + 8), oldLength = u32at(entry + 12);
        std::vector<BYTE> cvt(bytes.begin() + long(oldAt), bytes.begin() + long(oldAt + oldLength));
        cvt.resize(80000, 0);
        bytes.insert(bytes.end(), cvt.begin(), cvt.end());
        for (int k = 0; k < 4; ++k) {
            bytes[entry + 8 + k] = BYTE(at >> (24 - 8 * k));
            bytes[entry + 12 + k] = BYTE(cvt.size() >> (24 - 8 * k));
        }
        found = true;
    }
    ASSERT_TRUE(found);
    const std::string path = plvrendertest::TestOutputPath("large-cvt.ttf");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), long(bytes.size()));
    CLine line("DejaVuSans.ttf", u"DejaVu Sans", u"Hello", 200, 0, POINTL{600, 900});
    FONTOBJ* font = PlvFontCreate(path.c_str(), u"DejaVu Sans", XFORML{float(line.m[0]), 0, 0, float(line.m[3]), 0, 0},
                                  FO_TYPE_TRUETYPE, 3);
    ASSERT_NE(font, nullptr);
    STROBJ* str = PlvStrCreate(font, line.glyphs.data(), line.positions.data(), ULONG(line.glyphs.size()), u"Hello",
                               SO_HORIZONTAL, 0, RECTL{600, 700, 1200, 950}, 0);
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print("long-header.prn", {[&](SURFOBJ* surface, XLPDEV*) {
        BRUSHOBJ* brush = PlvBrushCreateSolid(0);
        EXPECT_TRUE(OEMTextOut(surface, str, font, nullptr, nullptr, nullptr, brush, nullptr, nullptr, kCopyPen));
        PlvBrushDelete(brush);
    }}));
    PlvStrDelete(str);
    PlvFontDelete(font);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    std::vector<size_t> pieces;
    for (const COp& op : Ops(decoded))
        if (op.op == 0x50) pieces.push_back(op.data.size());
    ASSERT_EQ(pieces.size(), 2u);
    EXPECT_EQ(pieces[0], 65535u);
    EXPECT_GT(pieces[0] + pieces[1], 80000u);
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    CRgbImage expected(rendering.pages[0].width, rendering.pages[0].height);
    line.Paint(&expected, m_offset, 0, 0, 0);
    const plvrendertest::CPageCheck check = plvrendertest::CheckPage(rendering.pages[0].image, expected, m_lastPath + ".diff.png");
    EXPECT_TRUE(check.ok) << check.Describe();
}


// Red text with the emphasis feature: an underline band under the text box, nothing for a
// string of spaces, and black text with its band when the output is monochrome.
TEST_F(XLTextTest, RedTextIsEmphasised)
{
    constexpr ULONG kPureRed = 0xFF0000;
    EXPECT_EQ(XLIsRedText(kPureRed, nullptr), 0);
    CLine red("DejaVuSans.ttf", u"DejaVu Sans", u"Hello", 200, 0, POINTL{600, 900});
    CLine spaces("DejaVuSans.ttf", u"DejaVu Sans", u"     ", 200, 0, POINTL{600, 900});
    EXPECT_EQ(XLIsRedText(kPureRed, red.str), 1);
    EXPECT_EQ(XLIsRedText(0xDC1E28, red.str), 0); // red, but not saturated enough
    EXPECT_EQ(XLIsRedText(0x808080, red.str), 0);
    EXPECT_EQ(XLIsRedText(kPureRed, spaces.str), 0);
    DWORD monochrome = 0;
    ASSERT_EQ(m_sample.Manager().SetOptionString("UniversalEmphasisPrint", "UnderlineRedText"), S_OK);
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print("emphasis.prn", {
        [&](SURFOBJ* s, XLPDEV*) {
            EXPECT_TRUE(Draw(s, red, kPureRed));
            EXPECT_TRUE(Draw(s, spaces, kPureRed));
        },
        [&](SURFOBJ* s, XLPDEV* pdev) {
            EXPECT_EQ(pdev->docSettings.emphasisMode, 3u);
            const DWORD one = 1;
            // Monochrome output ("OutputColor" 1), taken as the job's settings take it.
            EXPECT_EQ(XLSetParam(270, pdev, &one), kXLParamOk);
            XLInitParamOverrides(pdev, true);
            monochrome = DWORD(XLGetEffectiveParam(pdev, 270, kXLTypeByte, 1));
            EXPECT_TRUE(Draw(s, red, kPureRed));
        }}));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // One band per page: the string of spaces gets none.
    size_t bands = 0;
    bool afterText = false;
    for (const COp& op : Ops(decoded)) {
        if (op.op == 0xA8) afterText = true;
        if (op.op == 0xA0 && afterText) ++bands, afterText = false; // Rectangle
    }
    EXPECT_EQ(bands, 2u);
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 2u);
    // The band: H = 250 (the box from 200 above the baseline to 50 below), o = 130, so from 8
    // above the box's bottom edge to 6 below it.
    const LONG bottom = 900 + 50;
    for (size_t page = 0; page < 2; ++page) {
        SCOPED_TRACE(page);
        const bool black = page == 1 && monochrome == 1;
        const unsigned char r = black ? 0 : 255;
        CRgbImage expected(rendering.pages[page].width, rendering.pages[page].height);
        red.Paint(&expected, m_offset, r, 0, 0);
        const LONG right = red.positions.back().x + 120;
        for (unsigned y = 0; y < expected.height; ++y)
            for (unsigned x = 0; x < expected.width; ++x) {
                const double dx = (x + 0.5) * kScale - m_offset.x, dy = (y + 0.5) * kScale - m_offset.y;
                if (dx >= 600 && dx < right && dy >= bottom - 8 && dy < bottom + 6) {
                    unsigned char* p = expected.At(x, y);
                    p[0] = r, p[1] = 0, p[2] = 0;
                }
            }
        const plvrendertest::CPageCheck check =
            plvrendertest::CheckPage(rendering.pages[page].image, expected, m_lastPath + ".diff" + std::to_string(page) + ".png");
        EXPECT_TRUE(check.ok) << check.Describe();
    }
    EXPECT_EQ(monochrome, 1u) << "parameter 270 could not be set: the black text was not shown";
}

// The printer's model with one description keyword answered otherwise, for as long as it lives.
class CKeywordOverride : public Zqpf::CDeviceModelMgr
{
public:
    CKeywordOverride(XLPDEV* pdev, std::string keyword, std::string value)
        : m_plugin(pdev->pluginPdev), m_real(m_plugin->m_pDeviceModel), m_keyword(std::move(keyword)),
          m_value(std::move(value))
    {
        m_plugin->m_pDeviceModel = this;
    }
    CKeywordOverride(const CKeywordOverride&) = delete;
    CKeywordOverride& operator=(const CKeywordOverride&) = delete;
    ~CKeywordOverride() override { m_plugin->m_pDeviceModel = m_real; }

    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        if (attribute != m_keyword) return m_real->GetGlobalAttributeString(attribute, value);
        value = m_value;
        return S_OK;
    }
    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        return m_real->GetOptionString(keyword, option);
    }
    HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option, const std::string& key,
                                     std::list<std::string>& values) override
    {
        return m_real->GetOptionAttributeString(keyword, option, key, values);
    }

private:
    COemPDEVUni* m_plugin;
    Zqpf::CDeviceModelMgr* m_real;
    std::string m_keyword, m_value;
};

// A device that takes font headers without metrics ("*CapSupport_FONTHDR_WO_METRICS:" True, as
// the sample printer says) gets a header without "hhea" and "hmtx" and class-1 characters that
// carry each glyph's bearing, advance and glyph index, composite glyphs and their components
// too, and the printer draws the line as the face does, accented letters included. The same
// line on a device that says False keeps class 0 and is drawn as the face draws it too.
TEST_F(XLTextTest, HeadersWithoutMetricsGetClassOneCharacters)
{
    const std::u16string text = u"Hay \u00e9t\u00e9 \u00c5";
    CLine sans("DejaVuSans.ttf", u"DejaVu Sans", text, 200, 0, POINTL{600, 900});
    CLine serif("DejaVuSerif.ttf", u"DejaVu Serif", text, 200, 0, POINTL{600, 900});
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print("class-one.prn", {
        [&](SURFOBJ* s, XLPDEV*) { EXPECT_TRUE(Draw(s, sans)); },
        [&](SURFOBJ* s, XLPDEV* pdev) {
            CKeywordOverride metrics(pdev, "*CapSupport_FONTHDR_WO_METRICS:", "False");
            EXPECT_TRUE(Draw(s, serif));
        }}));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // Per page: the header's bytes and the class of every character.
    struct CPageFont
    {
        std::string header;
        std::vector<const COp*> chars;
    };
    std::vector<CPageFont> pages;
    const std::vector<COp> ops = Ops(decoded);
    for (const COp& op : ops) {
        if (op.op == 0x43) pages.emplace_back(); // BeginPage
        if (pages.empty()) continue;
        if (op.op == 0x50) pages.back().header.append(op.data.begin(), op.data.end());
        if (op.op == 0x53) pages.back().chars.push_back(&op);
    }
    ASSERT_EQ(pages.size(), 2u);
    auto hasTable = [](const std::string& header, const char* tag) { return header.find(tag) != std::string::npos; };
    EXPECT_FALSE(hasTable(pages[0].header, "hmtx"));
    EXPECT_FALSE(hasTable(pages[0].header, "hhea"));
    EXPECT_TRUE(hasTable(pages[0].header, "maxp"));
    EXPECT_TRUE(hasTable(pages[1].header, "hmtx"));
    ASSERT_FALSE(pages[0].chars.empty());
    size_t components = 0;
    for (const COp* op : pages[0].chars) {
        const std::vector<BYTE>& d = op->data;
        ASSERT_GE(d.size(), 10u);
        EXPECT_EQ(d[0], 1);
        EXPECT_EQ(d[1], 1) << "class";
        EXPECT_EQ(BE16(d, 2), d.size() - 2);
        const WORD glyph = BE16(d, 8);
        EXPECT_EQ(BE16(d, 6), sans.file->AdvanceUnits(glyph)) << "advance of glyph " << glyph;
        if (op->Number(162) == 65535) ++components;
    }
    EXPECT_EQ(components, 2u) << "the components of \u00e9 (e and the acute accent)";
    for (const COp* op : pages[1].chars) {
        ASSERT_GE(op->data.size(), 6u);
        EXPECT_EQ(op->data[1], 0) << "class";
    }
    // At the printer's resolution, around the line.
    const RECTL box = sans.str->rclBkGround;
    const LONG left = box.left - 60, top = box.top - 60;
    const unsigned height = unsigned(box.bottom - box.top + 120);
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        const unsigned width = unsigned(std::max(box.right, serif.str->rclBkGround.right) + 60 - left);
        CRgbImage region;
        ASSERT_TRUE(plvrendertest::RenderPageRegion(m_lastPath, page, 600, unsigned(left + m_offset.x),
                                                    unsigned(top + m_offset.y), width, height, &region));
        CRgbImage expected(width, height);
        (page == 1 ? sans : serif).Paint(&expected, POINTL{-left, -top}, 0, 0, 0, 0, 1);
        const plvrendertest::CPageCheck check =
            plvrendertest::CheckPage(region, expected, m_lastPath + ".diff" + std::to_string(page) + ".png");
        EXPECT_TRUE(check.ok) << check.Describe();
    }
}

// Accented letters of a font sent as class-1 characters sit where their base letters do: each
// composite glyph's ink, in the rows of its base letter, spans the same columns from its pen
// position as the base letter's own ink, and the whole line is drawn as the face draws it. Read
// back at the printer's resolution for faces whose composites take their metrics from a
// component and for faces whose composites carry their own.
TEST_F(XLTextTest, ClassOneAccentedLettersSitOnTheirBaseLetters)
{
    // Pairs of a base letter and an accented one, a space between every letter.
    const std::u16string text = u"e \u00e9 e \u00e8 e \u00ea a \u00e0 c \u00e7 n \u00f1 u \u00fc";
    struct CFace
    {
        const char* file;
        const WCHAR* family;
    };
    const CFace faces[] = {{"DejaVuSans.ttf", u"DejaVu Sans"}, {"DejaVuSerif.ttf", u"DejaVu Serif"}};
    std::vector<std::unique_ptr<CLine>> lines;
    for (const CFace& face : faces)
        lines.push_back(std::make_unique<CLine>(face.file, face.family, text, 200, 0, POINTL{600, 900}));
    std::vector<std::function<void(SURFOBJ*, XLPDEV*)>> pages;
    for (const auto& line : lines)
        pages.push_back([&](SURFOBJ* s, XLPDEV* pdev) {
            CKeywordOverride metrics(pdev, "*CapSupport_FONTHDR_WO_METRICS:", "True");
            EXPECT_TRUE(Draw(s, *line));
        });
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print("class-one-accents.prn", pages));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    for (size_t page = 0; page < lines.size(); ++page) {
        const CLine& line = *lines[page];
        SCOPED_TRACE(faces[page].file);
        const RECTL box = line.str->rclBkGround;
        const LONG left = box.left - 60, top = box.top - 60;
        const unsigned width = unsigned(box.right - box.left + 120), height = unsigned(box.bottom - box.top + 120);
        CRgbImage region;
        ASSERT_TRUE(plvrendertest::RenderPageRegion(m_lastPath, int(page + 1), 600, unsigned(left + m_offset.x),
                                                    unsigned(top + m_offset.y), width, height, &region));
        // The ink of the letter at `i` within rows [fromRow, toRow): its first and last column
        // from its pen position, and its first row; first > last when it has none.
        struct CInk
        {
            LONG first = 1 << 20, last = -(1 << 20), topRow = 1 << 20;
        };
        const LONG baseline = line.positions[0].y - top;
        auto ink = [&](size_t i, LONG fromRow, LONG toRow) {
            // A window from a quarter em before the pen to three quarters after it holds the
            // letter and none of its neighbours, a space and a letter away.
            const LONG pen = line.positions[i].x - left;
            CInk found;
            for (LONG y = std::max<LONG>(fromRow, 0); y < std::min<LONG>(toRow, LONG(height)); ++y)
                for (LONG x = std::max<LONG>(pen - 50, 0); x < std::min<LONG>(pen + 150, LONG(width)); ++x) {
                    const unsigned char* p = region.At(unsigned(x), unsigned(y));
                    if (p[0] > 128) continue;
                    found.first = std::min(found.first, x - pen);
                    found.last = std::max(found.last, x - pen);
                    found.topRow = std::min(found.topRow, y);
                }
            return found;
        };
        for (size_t base = 0; base + 2 < line.glyphs.size(); base += 4) {
            SCOPED_TRACE(std::string("letter ") + std::to_string(base + 2));
            const CInk whole = ink(base, 0, LONG(height));
            ASSERT_LT(whole.first, whole.last) << "the base letter is drawn";
            // The letter's body: from its top to just above the baseline, clear of accents above
            // and of a cedilla below.
            const CInk plain = ink(base, whole.topRow, baseline - 4);
            const CInk accented = ink(base + 2, whole.topRow, baseline - 4);
            EXPECT_NEAR(accented.first, plain.first, 1);
            EXPECT_NEAR(accented.last, plain.last, 1);
        }
        CRgbImage expected(width, height);
        line.Paint(&expected, POINTL{-left, -top}, 0, 0, 0, 0, 1);
        const plvrendertest::CPageCheck check =
            plvrendertest::CheckPage(region, expected, m_lastPath + ".diff" + std::to_string(page + 1) + ".png");
        EXPECT_TRUE(check.ok) << check.Describe();
    }
}

// A page like a letter's (the three faces, accented Latin letters, Greek and Cyrillic) sent
// with font headers without metrics and class-1 characters, as the sample printer takes them,
// is a smaller job than the same page sent with "hmtx" in every header, and the printer draws
// the two pixel for pixel alike.
TEST_F(XLTextTest, ALetterWithoutMetricsPrintsTheSamePageInFewerBytes)
{
    struct CText
    {
        const char* file;
        const WCHAR* family;
        std::u16string text;
    };
    const CText texts[] = {
        {"DejaVuSans.ttf", u"DejaVu Sans", u"Soci\u00e9t\u00e9 G\u00e9n\u00e9rale d\u2019\u00c9tudes, Gen\u00e8ve"},
        {"DejaVuSerif.ttf", u"DejaVu Serif", u"K\u00f6nigstra\u00dfe 27 \u00b7 Z\u00fcrich \u00e0 Ath\u00e8nes"},
        {"DejaVuSerif.ttf", u"DejaVu Serif", u"\u039a\u03b1\u03bb\u03c9\u03c3\u03bf\u03c1\u03af\u03b6\u03bf\u03c5\u03bc\u03b5 "
                                             u"\u041c\u044b \u0431\u0443\u0434\u0435\u043c \u0440\u0430\u0434\u044b"},
        {"DejaVuSansMono.ttf", u"DejaVu Sans Mono", u"22 999,65 \u20ac \u00b7 \u0391\u0398-\u041c\u0421\u041a/017"},
    };
    std::vector<std::unique_ptr<CLine>> lines;
    for (size_t i = 0; i < std::size(texts); ++i)
        lines.push_back(std::make_unique<CLine>(texts[i].file, texts[i].family, texts[i].text, 100, 0,
                                                POINTL{300, LONG(400 + 200 * i)}));
    auto page = [&](const char* value) {
        return [&, value](SURFOBJ* s, XLPDEV* pdev) {
            std::unique_ptr<CKeywordOverride> metrics;
            if (value) metrics = std::make_unique<CKeywordOverride>(pdev, "*CapSupport_FONTHDR_WO_METRICS:", value);
            for (const auto& line : lines) EXPECT_TRUE(Draw(s, *line));
        };
    };
    const std::vector<BYTE> small = Print("letter-class-one.prn", {page(nullptr)});
    const std::string smallPath = m_lastPath;
    const std::vector<BYTE> large = Print("letter-class-zero.prn", {page("False")});
    const std::string largePath = m_lastPath;
    size_t metricsTables = 0;
    for (const char* file : {"DejaVuSans.ttf", "DejaVuSerif.ttf", "DejaVuSansMono.ttf"}) {
        const std::shared_ptr<CFontFile> face = CFontFile::Open(DejaVu(file));
        ASSERT_TRUE(face);
        metricsTables += 4 * face->GlyphCount() / 2; // at least half the face's glyphs have their own pair
    }
    EXPECT_LT(small.size() + metricsTables, large.size()) << "the headers still carry their metrics";
    const CXLDecoded decoded = plvrendertest::DecodeJob(small);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    for (const COp& op : Ops(decoded)) {
        if (op.op == 0x50) EXPECT_EQ(std::string(op.data.begin(), op.data.end()).find("hmtx"), std::string::npos);
        if (op.op == 0x53) EXPECT_EQ(op.data.at(1), 1) << "class";
    }
    const plvrendertest::CRendering one = plvrendertest::RenderJob(smallPath), other = plvrendertest::RenderJob(largePath);
    ASSERT_TRUE(one.ok) << one.output;
    ASSERT_TRUE(other.ok) << other.output;
    ASSERT_EQ(one.pages.size(), 1u);
    ASSERT_EQ(other.pages.size(), 1u);
    EXPECT_FALSE(one.pages[0].blank);
    EXPECT_TRUE(one.pages[0].image.pixels == other.pages[0].image.pixels) << "the two jobs print different pages";
}

// Red text with the shading emphasis: light (mode 1) and dark (mode 2) dots of the text's colour
// over its box, laid from the page's origin, with the text and the paper showing between them.
// Rendered at the printer's resolution; the light page does not pass for the dark shading.
TEST_F(XLTextTest, RedTextIsShaded)
{
    constexpr ULONG kPureRed = 0xFF0000;
    CLine red("DejaVuSans.ttf", u"DejaVu Sans", u"Hello", 200, 0, POINTL{600, 900});
    double cell = 0;
    ASSERT_EQ(m_sample.Manager().SetOptionString("UniversalEmphasisPrint", "ShadeRedTextLight"), S_OK);
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print("shading.prn", {
        [&](SURFOBJ* s, XLPDEV* pdev) {
            // The shading's pixels in device pixels: patterns of 300 dpi.
            cell = double(XLGetParam(pdev, 20, kXLTypeShort)) * XLPatternScale(pdev, true, 300) / 1200;
            EXPECT_TRUE(Draw(s, red, kPureRed));
        },
        [&](SURFOBJ* s, XLPDEV* pdev) {
            // The session read the light shading; the second page is switched to the dark one.
            EXPECT_EQ(pdev->docSettings.emphasisMode, 1u);
            pdev->docSettings.emphasisMode = 2;
            EXPECT_TRUE(Draw(s, red, kPureRed));
        }}));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    ASSERT_GT(cell, 0);
    static constexpr BYTE kLight[8] = {0x77, 0xFF, 0xDD, 0xFF, 0x77, 0xFF, 0xDD, 0xFF};
    static constexpr BYTE kDark[8] = {0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF, 0x55, 0xFF};
    // The text box: from 200 above the baseline to 50 below, the line's advances wide.
    const RECTL box = red.str->rclBkGround;
    const LONG left = box.left - 40, top = box.top - 40;
    const unsigned width = unsigned(box.right - box.left + 80), height = unsigned(box.bottom - box.top + 80);
    auto picture = [&](const BYTE* rows) {
        CRgbImage image(width, height);
        red.Paint(&image, POINTL{-left, -top}, 255, 0, 0, 0, 1);
        for (unsigned y = 0; y < height; ++y)
            for (unsigned x = 0; x < width; ++x) {
                const LONG dx = left + LONG(x), dy = top + LONG(y);
                if (dx < box.left || dx >= box.right || dy < box.top || dy >= box.bottom) continue;
                const int cx = int(std::floor(dx / cell)) & 7, cy = int(std::floor(dy / cell)) & 7;
                if (rows[cy] & (0x80 >> cx)) continue;
                unsigned char* p = image.At(x, y);
                p[0] = 255, p[1] = 0, p[2] = 0;
            }
        return image;
    };
    constexpr int kPrinterDpi = 600;
    for (int page = 1; page <= 2; ++page) {
        SCOPED_TRACE(page);
        CRgbImage region;
        ASSERT_TRUE(plvrendertest::RenderPageRegion(m_lastPath, page, kPrinterDpi, unsigned(left + m_offset.x),
                                                    unsigned(top + m_offset.y), width, height, &region));
        const plvrendertest::CPageCheck check = plvrendertest::CheckPage(
            region, picture(page == 1 ? kLight : kDark), m_lastPath + ".diff" + std::to_string(page) + ".png");
        EXPECT_TRUE(check.ok) << check.Describe();
        if (page == 2) {
            EXPECT_FALSE(plvrendertest::CheckPage(region, picture(kLight), "").ok);
        }
    }
}

// The tiny page: one filled rectangle and one line of text.
TEST_F(XLTextTest, TinyPageOfARectangleAndText)
{
    CLine line("DejaVuSans.ttf", u"DejaVu Sans", u"Tiny page", 150, 0, POINTL{700, 1500});
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print("tiny.prn", {[&](SURFOBJ* s, XLPDEV*) {
        PATHOBJ* path = EngCreatePath();
        const POINTFIX corners[] = {{1800 * 16, 600 * 16}, {1800 * 16, 1200 * 16}, {600 * 16, 1200 * 16}};
        PATHOBJ_bMoveTo(path, POINTFIX{600 * 16, 600 * 16});
        PATHOBJ_bPolyLineTo(path, corners, 3);
        PATHOBJ_bCloseFigure(path);
        BRUSHOBJ* brush = PlvBrushCreateSolid(0x1E3CC8);
        EXPECT_TRUE(OEMFillPath(s, path, nullptr, brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
        PlvBrushDelete(brush);
        EngDeletePath(path);
        EXPECT_TRUE(Draw(s, line, 0));
    }}));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    CRgbImage expected(rendering.pages[0].width, rendering.pages[0].height);
    for (unsigned y = 0; y < expected.height; ++y)
        for (unsigned x = 0; x < expected.width; ++x) {
            const double dx = (x + 0.5) * kScale - m_offset.x, dy = (y + 0.5) * kScale - m_offset.y;
            if (dx >= 600 && dx < 1800 && dy >= 600 && dy < 1200) {
                unsigned char* p = expected.At(x, y);
                p[0] = 30, p[1] = 60, p[2] = 200;
            }
        }
    line.Paint(&expected, m_offset, 0, 0, 0);
    const plvrendertest::CPageCheck check = plvrendertest::CheckPage(rendering.pages[0].image, expected, m_lastPath + ".diff.png");
    EXPECT_TRUE(check.ok) << check.Describe();
}

// Names of downloaded fonts: outline and bitmap suffixes, the EUDC identifier, and a long face
// cut to fit with a hash of the whole, so that two long faces never share a name.
TEST(XLFontNameTest, NamesFitAndStayApart)
{
    const std::string sans = PlvDejaVuFolder() + "/DejaVuSans.ttf";
    struct Case
    {
        const char16_t* face;
        FLONG type;
        int kind;
        std::string expected; // a prefix; "#" marks a cut name
    };
    const std::u16string longA(80, u'A'), longB = std::u16string(79, u'A') + u"B";
    const std::vector<Case> cases = {
        {u"DejaVu Sans", FO_TYPE_TRUETYPE, kXLFontOutline, "DejaVu Sans:OL"},
        {u"EUDC", FO_TYPE_TRUETYPE, kXLFontOutline, "EUDC:2a:OL"},
        {u"DejaVu Sans", FO_SIM_BOLD | FO_SIM_ITALIC, kXLFontBitmap, "DejaVu Sans:"},
        {longA.c_str(), FO_SIM_BOLD | FO_SIM_ITALIC, kXLFontBitmap, "#"},
        {longB.c_str(), FO_SIM_BOLD | FO_SIM_ITALIC, kXLFontBitmap, "#"},
    };
    std::vector<std::string> names;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.expected));
        FONTOBJ* font = PlvFontCreate(sans.c_str(), reinterpret_cast<const WCHAR*>(c.face), XFORML{0.1f, 0, 0, 0.1f, 0, 0},
                                      c.type, 42);
        ASSERT_NE(font, nullptr);
        XLTextRunInfo run{};
        run.charSize = 204.8f;
        run.scaleX = 1.0f;
        XLMakeFontName(nullptr, font, nullptr, c.kind, 0xFFFF, FONTOBJ_pifi(font), &run);
        const std::string name = run.fontName;
        EXPECT_LE(name.size(), kXLFontNameMax);
        if (c.expected == "#") {
            EXPECT_EQ(name.size(), kXLFontNameMax);
            EXPECT_EQ(name[kXLFontNameMax - 9], '#') << name;
        } else {
            EXPECT_EQ(name.substr(0, c.expected.size()), c.expected);
        }
        if (c.kind == kXLFontBitmap && c.expected != "#") {
            EXPECT_EQ(name, "DejaVu Sans:434CCCCD:0000:3F800000:BM:B:I");
            EXPECT_EQ(run.symbolSet, 309);
        }
        names.push_back(name);
        PlvFontDelete(font);
    }
    EXPECT_NE(names[3], names[4]);
}

} // namespace xltexttest

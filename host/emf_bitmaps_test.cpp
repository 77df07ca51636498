#include "host/emf_bitmaps.h"
#include "host/emf_drawing.h"
#include "host/emf_player.h"
#include "host/graphics_engine.h"

#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/hooks/oem_hooks.h"
#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "models/sample_model.h"

#include "platform/printer_dc.h"

#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace emfbitmapstest {

// A metafile written record by record.
class CEmfWriter
{
public:
    CEmfWriter()
    {
        // The header: a reference device of 600 dots per inch on A4, so that a logical unit is
        // a printer pixel.
        std::vector<BYTE> h(108, 0);
        Put(h, 0, 1);
        Put(h, 4, 108);
        Put(h, 40, 0x464D4520);
        Put(h, 44, 0x10000);
        Put(h, 56, 8); // handles
        Put(h, 72, 4960);
        Put(h, 76, 7016);
        Put(h, 80, 210);
        Put(h, 84, 297);
        m_bytes = h;
        m_records = 1;
    }
    static void Put(std::vector<BYTE>& b, size_t at, DWORD v)
    {
        for (int i = 0; i < 4; ++i) b[at + i] = static_cast<BYTE>(v >> (8 * i));
    }
    void Add(DWORD type, std::vector<BYTE> body)
    {
        while (body.size() % 4) body.push_back(0);
        std::vector<BYTE> r(8, 0);
        Put(r, 0, type);
        Put(r, 4, static_cast<DWORD>(body.size() + 8));
        r.insert(r.end(), body.begin(), body.end());
        m_bytes.insert(m_bytes.end(), r.begin(), r.end());
        ++m_records;
    }
    std::vector<BYTE> Finish()
    {
        Add(14, std::vector<BYTE>(12, 0));
        Put(m_bytes, 48, static_cast<DWORD>(m_bytes.size()));
        Put(m_bytes, 52, m_records);
        return m_bytes;
    }

private:
    std::vector<BYTE> m_bytes;
    DWORD m_records = 0;
};

// A body of 32-bit fields, then raw bytes.
struct CBody
{
    std::vector<BYTE> b;
    CBody& U(DWORD v)
    {
        for (int i = 0; i < 4; ++i) b.push_back(static_cast<BYTE>(v >> (8 * i)));
        return *this;
    }
    CBody& Bytes(const std::vector<BYTE>& v)
    {
        b.insert(b.end(), v.begin(), v.end());
        return *this;
    }
};

// A bitmap header of 40 bytes (top-down rows) with `used` table entries.
std::vector<BYTE> Header(LONG width, LONG height, WORD bits, DWORD used)
{
    CBody h;
    h.U(40).U(static_cast<DWORD>(width)).U(static_cast<DWORD>(-height));
    h.b.push_back(1), h.b.push_back(0), h.b.push_back(static_cast<BYTE>(bits)), h.b.push_back(0);
    h.U(0).U(0).U(0).U(0).U(used).U(0);
    return h.b;
}

// STRETCHDIBITS of `info` and `bits` into (x, y, cx, cy), with the colour usage.
void StretchDIBits(CEmfWriter& w, LONG x, LONG y, LONG cx, LONG cy, LONG width, LONG height,
                   const std::vector<BYTE>& info, const std::vector<BYTE>& bits, DWORD usage)
{
    const DWORD offInfo = 80, offBits = offInfo + static_cast<DWORD>(info.size());
    CBody r;
    r.U(0).U(0).U(0).U(0); // bounds
    r.U(x).U(y).U(0).U(0).U(width).U(height);
    r.U(offInfo).U(static_cast<DWORD>(info.size())).U(offBits).U(static_cast<DWORD>(bits.size()));
    r.U(usage).U(0x00CC0020).U(cx).U(cy);
    r.Bytes(info).Bytes(bits);
    w.Add(81, r.b);
}

// A print core of the sample printer's DCs that hands their drawing to the graphics engine over
// the renderer's blit and path hooks, on the renderer context the test drives itself.
class CEngineCore : public IPlvPrintCore
{
public:
    CEngineCore(SURFOBJ* surface, const GDIINFO& gdi)
    {
        static const DRVFN kHooks[] = {
            {INDEX_DrvBitBlt, reinterpret_cast<PFN>(&OEMBitBlt)},
            {INDEX_DrvCopyBits, reinterpret_cast<PFN>(&OEMCopyBits)},
            {INDEX_DrvStretchBlt, reinterpret_cast<PFN>(&OEMStretchBlt)},
            {INDEX_DrvStretchBltROP, reinterpret_cast<PFN>(&OEMStretchBltROP)},
            {INDEX_DrvAlphaBlend, reinterpret_cast<PFN>(&OEMAlphaBlend)},
            {INDEX_DrvTransparentBlt, reinterpret_cast<PFN>(&OEMTransparentBlt)},
            {INDEX_DrvStrokePath, reinterpret_cast<PFN>(&OEMStrokePath)},
            {INDEX_DrvFillPath, reinterpret_cast<PFN>(&OEMFillPath)},
            {INDEX_DrvStrokeAndFillPath, reinterpret_cast<PFN>(&OEMStrokeAndFillPath)},
        };
        m_device.table.c = static_cast<ULONG>(std::size(kHooks));
        m_device.table.pdrvfn = const_cast<DRVFN*>(kHooks);
        m_device.hooks = HOOK_BITBLT | HOOK_COPYBITS | HOOK_STRETCHBLT | HOOK_STRETCHBLTROP | HOOK_ALPHABLEND |
                         HOOK_TRANSPARENTBLT | HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH;
        m_device.surface = surface;
        m_device.gdi = gdi;
    }
    bool CreateDc(HDC, const CPlvPrinterDcInfo&, GDIINFO* gdi) override
    {
        *gdi = m_device.gdi;
        return true;
    }
    bool ResetDc(HDC, const DEVMODEW*, GDIINFO*) override { return false; }
    bool StartDoc(HDC, const CPlvDocument&) override { return true; }
    bool StartPage(HDC) override { return true; }
    bool EndPage(HDC) override { return true; }
    bool EndDoc(HDC, bool) override { return true; }
    int Escape(HDC, int, int, const void*, int, void*) override { return 0; }
    bool Draw(HDC, const CPlvDrawing& drawing) override
    {
        return plvhost::DrawOnDevice(m_device, drawing, &m_counts) != FALSE;
    }
    void DeleteDc(HDC) override {}

private:
    plvhost::CDriverDevice m_device;
    plvhost::CEngineCounts m_counts;
};

class XLEmfBitmapsTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    void Play(const std::vector<BYTE>& emf) { PlayAll({emf}); }

    // The metafiles one after the other on one printer DC, as the pages of a job are.
    void PlayAll(const std::vector<std::vector<BYTE>>& emfs)
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        ASSERT_NE(dc.Context(), nullptr);
        m_offset = dc.Gdi().ptlPhysOffset;
        plvrendertest::CSpoolJob job(m_sample.Printer(), "bitmaps.prn");
        ASSERT_TRUE(OEMStartDoc(dc.Surface(), u"Bitmaps", job.Id()));
        EXPECT_TRUE(OEMStartPage(dc.Surface()));
        {
            // The page is played on a printer DC of the sample printer, whose drawing reaches
            // the renderer context above.
            CEngineCore core(dc.Surface(), dc.Gdi());
            ASSERT_TRUE(PlvSetPrintCore(plvmodels::kSampleModelName, &core));
            const HDC printer = CreateDCW(u"WINSPOOL", plvmodels::kSampleModelName, nullptr, nullptr);
            EXPECT_NE(printer, nullptr);
            std::set<DWORD> named;
            plvhost::CEmfPlayback playback;
            std::string error;
            if (printer) {
                for (const std::vector<BYTE>& emf : emfs)
                    EXPECT_TRUE(plvhost::PlayEmf(emf, printer, 600, m_offset, &named, &playback, &error)) << error;
                DeleteDC(printer);
            }
            PlvSetPrintCore(plvmodels::kSampleModelName, nullptr);
            EXPECT_EQ(playback.failed, 0u);
            m_notes = named.size();
        }
        EXPECT_TRUE(OEMSendPage(dc.Surface()));
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        m_path = job.Path();
        job.Finish();
        m_rendering = plvrendertest::RenderJob(m_path, 150);
        ASSERT_TRUE(m_rendering.ok) << m_rendering.output;
        ASSERT_EQ(m_rendering.pages.size(), 1u);
    }

    // The rendered colour at the paper's point (x, y) in 600-dpi pixels.
    std::array<int, 3> At(LONG x, LONG y) const
    {
        const unsigned char* p = m_rendering.pages[0].image.At(static_cast<unsigned>(x / 4), static_cast<unsigned>(y / 4));
        return {p[0], p[1], p[2]};
    }

    plvtest::CSampleDdm m_sample;
    POINTL m_offset{};
    std::string m_path;
    size_t m_notes = 0;
    plvrendertest::CRendering m_rendering;
};

// A bitmap whose colour table holds palette indexes takes its colours from the logical palette
// selected, or from the default palette; a palette's entries changed after it was selected count.
TEST_F(XLEmfBitmapsTest, PaletteIndexesTakeThePalettesColours)
{
    CEmfWriter w;
    // Palette 1: red, blue, green; its last entry then set to yellow.
    w.Add(49, CBody().U(1).Bytes({0x00, 0x03, 3, 0, 255, 0, 0, 0, 0, 0, 255, 0, 0, 160, 0, 0}).b);
    w.Add(48, CBody().U(1).b);
    w.Add(50, CBody().U(1).U(2).U(1).Bytes({255, 255, 0, 0}).b);
    // 4 bits a pixel, 4 x 1: indexes 0, 1, 2 and 7 (beyond the palette: its first colour).
    std::vector<BYTE> info = Header(4, 1, 4, 4);
    info.insert(info.end(), {0, 0, 1, 0, 2, 0, 7, 0});
    const std::vector<BYTE> bits = {0x01, 0x23, 0, 0};
    StretchDIBits(w, 600, 600, 800, 200, 4, 1, info, bits, 1);
    // The stock palette: the default palette's red (13), green (14) and blue (16).
    w.Add(48, CBody().U(0x8000000F).b);
    std::vector<BYTE> info2 = Header(4, 1, 4, 4);
    info2.insert(info2.end(), {13, 0, 14, 0, 16, 0, 19, 0});
    StretchDIBits(w, 600, 1000, 800, 200, 4, 1, info2, bits, 1);
    Play(w.Finish());
    const LONG y1 = 700, y2 = 1100;
    EXPECT_EQ(At(700, y1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(At(900, y1), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(At(1100, y1), (std::array<int, 3>{255, 255, 0}));
    EXPECT_EQ(At(1300, y1), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(At(700, y2), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(At(900, y2), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(At(1100, y2), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(At(1300, y2), (std::array<int, 3>{255, 255, 255}));
}

// MASKBLT with a mask bitmap copies the source where the mask is 1 and keeps the page where it is
// 0 (and the other way round with the raster operations swapped).
TEST_F(XLEmfBitmapsTest, MaskedBlitsFollowTheirMask)
{
    constexpr LONG kW = 80, kH = 40, kCell = 20;
    // The page under it: blue.
    std::vector<BYTE> blueBits;
    for (LONG i = 0; i < kW * kH; ++i) blueBits.insert(blueBits.end(), {200, 60, 20});
    CEmfWriter w;
    for (LONG y : {600, 1000}) StretchDIBits(w, 600, y, kW, kH, kW, kH, Header(kW, kH, 24, 0), blueBits, 0);
    std::vector<BYTE> orangeBits;
    for (LONG i = 0; i < kW * kH; ++i) orangeBits.insert(orangeBits.end(), {0, 130, 250});
    // The mask: cells of 20 pixels, 1 where (column + row) is even.
    std::vector<BYTE> maskInfo = Header(kW, kH, 1, 2);
    maskInfo.insert(maskInfo.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    const size_t maskRow = (kW + 31) / 32 * 4;
    std::vector<BYTE> maskBits(maskRow * kH, 0);
    for (LONG y = 0; y < kH; ++y)
        for (LONG x = 0; x < kW; ++x)
            if ((x / kCell + y / kCell) % 2 == 0) maskBits[y * maskRow + x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
    const std::vector<BYTE> srcInfo = Header(kW, kH, 24, 0);
    for (const auto& [y, rop] : {std::pair<LONG, DWORD>{600, 0xAACC0020}, {1000, 0xCCAA0020}}) {
        const DWORD offSrc = 128, offSrcBits = offSrc + static_cast<DWORD>(srcInfo.size());
        const DWORD offMask = offSrcBits + static_cast<DWORD>(orangeBits.size());
        const DWORD offMaskBits = offMask + static_cast<DWORD>(maskInfo.size());
        CBody r;
        r.U(0).U(0).U(0).U(0);
        r.U(600).U(static_cast<DWORD>(y)).U(kW).U(kH).U(rop).U(0).U(0);
        r.U(0x3F800000).U(0).U(0).U(0x3F800000).U(0).U(0); // identity transform
        r.U(0xFFFFFF).U(0).U(offSrc).U(static_cast<DWORD>(srcInfo.size())).U(offSrcBits);
        r.U(static_cast<DWORD>(orangeBits.size()));
        r.U(0).U(0).U(0).U(offMask).U(static_cast<DWORD>(maskInfo.size())).U(offMaskBits);
        r.U(static_cast<DWORD>(maskBits.size()));
        r.Bytes(srcInfo).Bytes(orangeBits).Bytes(maskInfo).Bytes(maskBits);
        w.Add(78, r.b);
    }
    Play(w.Finish());
    const std::array<int, 3> orange{250, 130, 0}, blue{20, 60, 200};
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column) {
            const bool set = (column + row) % 2 == 0;
            const LONG x = 600 + column * kCell + kCell / 2, dy = row * kCell + kCell / 2;
            SCOPED_TRACE(std::to_string(column) + "," + std::to_string(row));
            EXPECT_EQ(At(x, 600 + dy), set ? orange : blue);
            EXPECT_EQ(At(x, 1000 + dy), set ? blue : orange);
        }
    EXPECT_EQ(m_notes, 0u);
}

} // namespace emfbitmapstest

namespace emfbitmapstest {

// ALPHABLEND with the bitmap's own alpha: the bitmap reaches the renderer whole, so a pixel of
// alpha 0 leaves the page as it was and one of 255 covers it.
TEST_F(XLEmfBitmapsTest, BlendsKeepTheBitmapsOwnAlpha)
{
    constexpr LONG kW = 80, kH = 40;
    std::vector<BYTE> blueBits;
    for (LONG i = 0; i < kW * kH; ++i) blueBits.insert(blueBits.end(), {200, 60, 20});
    CEmfWriter w;
    StretchDIBits(w, 600, 600, kW, kH, kW, kH, Header(kW, kH, 24, 0), blueBits, 0);
    // 32 bits a pixel, premultiplied: the left half opaque orange, the right half transparent.
    std::vector<BYTE> bits;
    for (LONG y = 0; y < kH; ++y)
        for (LONG x = 0; x < kW; ++x) {
            if (x < kW / 2) bits.insert(bits.end(), {0, 130, 250, 255});
            else bits.insert(bits.end(), {0, 0, 0, 0});
        }
    const std::vector<BYTE> info = Header(kW, kH, 32, 0);
    CBody r;
    r.U(0).U(0).U(0).U(0);
    r.U(600).U(600).U(kW).U(kH).U(0x01FF0000).U(0).U(0); // AC_SRC_OVER, constant 255, AC_SRC_ALPHA
    r.U(0x3F800000).U(0).U(0).U(0x3F800000).U(0).U(0);
    r.U(0).U(0).U(108).U(static_cast<DWORD>(info.size())).U(108 + static_cast<DWORD>(info.size()));
    r.U(static_cast<DWORD>(bits.size())).U(kW).U(kH);
    r.Bytes(info).Bytes(bits);
    w.Add(114, r.b);
    Play(w.Finish());
    EXPECT_EQ(At(620, 620), (std::array<int, 3>{250, 130, 0}));
    EXPECT_EQ(At(660, 620), (std::array<int, 3>{20, 60, 200}));
}

// Regions whose crossings are more than a clip keeps: the clip becomes the strips in force
// narrowed to the box of the region that crosses them, which lets through more, never less.
TEST_F(XLEmfBitmapsTest, ClipsOfTooManyCrossingsKeepTheirBounds)
{
    auto region = [](const std::vector<std::array<LONG, 4>>& rects, DWORD mode) {
        CBody data;
        data.U(32).U(1).U(static_cast<DWORD>(rects.size())).U(static_cast<DWORD>(16 * rects.size()));
        data.U(0).U(0).U(0).U(0);
        for (const auto& q : rects)
            for (LONG v : q) data.U(static_cast<DWORD>(v));
        CBody r;
        r.U(static_cast<DWORD>(data.b.size())).U(mode).Bytes(data.b);
        return r.b;
    };
    // 258 rows of 12 pixels every 25 and 258 columns of 8 pixels every 17: 66,564 crossings.
    std::vector<std::array<LONG, 4>> rows, columns;
    for (LONG i = 0; i < 258; ++i) {
        rows.push_back({100, 300 + 25 * i, 4900, 312 + 25 * i});
        columns.push_back({300 + 17 * i, 300, 308 + 17 * i, 6800});
    }
    CEmfWriter w;
    w.Add(75, region(rows, 5));    // RGN_COPY
    w.Add(75, region(columns, 1)); // RGN_AND
    w.Add(37, CBody().U(0x80000008).b); // NULL_PEN
    w.Add(37, CBody().U(0x80000004).b); // BLACK_BRUSH
    w.Add(43, CBody().U(0).U(0).U(4960).U(7016).b);
    Play(w.Finish());
    const std::array<int, 3> black{0, 0, 0}, white{255, 255, 255};
    // In a row between two columns: inked. Between two rows, and in a row beside the columns'
    // box: not.
    EXPECT_EQ(At(300 + 17 * 5 + 13, 300 + 25 * 5 + 6), black);
    EXPECT_EQ(At(300 + 17 * 5 + 4, 300 + 25 * 5 + 6), black);
    EXPECT_EQ(At(300 + 17 * 5 + 4, 300 + 25 * 5 + 18), white);
    EXPECT_EQ(At(200, 300 + 25 * 5 + 6), white);
    EXPECT_EQ(m_notes, 1u);
}

} // namespace emfbitmapstest

namespace emfbitmapstest {

// A page leaves the DC as it found it: its saved states, world transform, mapping, clip and
// objects (a brush it deleted while selected among them) do not reach the next page.
TEST_F(XLEmfBitmapsTest, APageLeavesTheDcAsItFoundIt)
{
    CEmfWriter first;
    first.Add(33, {});                                                   // SaveDC, never restored
    first.Add(35, CBody().U(0x40000000).U(0).U(0).U(0x40000000).U(0).U(0).b); // world: twice the size
    first.Add(30, CBody().U(0).U(0).U(300).U(300).b);                    // a clip of the corner
    first.Add(39, CBody().U(1).U(0).U(0x0000FF).U(0).b);                 // a red brush, selected, deleted
    first.Add(37, CBody().U(1).b);
    first.Add(40, CBody().U(1).b);
    first.Add(37, CBody().U(0x80000008).b);                              // NULL_PEN
    CEmfWriter second;
    second.Add(37, CBody().U(0x80000008).b);
    second.Add(43, CBody().U(1000).U(1000).U(1400).U(1400).b);           // the DC's own white brush
    second.Add(37, CBody().U(0x80000004).b);                             // BLACK_BRUSH
    second.Add(43, CBody().U(600).U(600).U(800).U(800).b);
    PlayAll({first.Finish(), second.Finish()});
    const std::array<int, 3> black{0, 0, 0}, white{255, 255, 255};
    // Drawn where the page says, at its size, outside the first page's clip.
    EXPECT_EQ(At(700, 700), black);
    EXPECT_EQ(At(1300, 1300), white);
    EXPECT_EQ(At(1500, 1500), white);
}

} // namespace emfbitmapstest

namespace emfbitmapstest {

// A transfer record of the first hundred bytes that BITBLT, STRETCHBLT, MASKBLT, ALPHABLEND and
// TRANSPARENTBLT share, with a 24-bit source of 4 x 4 white pixels after `tail` more fields.
std::vector<BYTE> Transfer(LONG x, LONG y, LONG cx, LONG cy, DWORD rop, LONG xSrc, LONG ySrc,
                           const std::vector<DWORD>& tail)
{
    const std::vector<BYTE> info = Header(4, 4, 24, 0);
    const std::vector<BYTE> bits(48, 0xFF);
    const DWORD offInfo = 100 + 4 * static_cast<DWORD>(tail.size());
    CBody r;
    r.U(0).U(0).U(0).U(0);
    r.U(static_cast<DWORD>(x)).U(static_cast<DWORD>(y)).U(static_cast<DWORD>(cx)).U(static_cast<DWORD>(cy));
    r.U(rop).U(static_cast<DWORD>(xSrc)).U(static_cast<DWORD>(ySrc));
    r.U(0x3F800000).U(0).U(0).U(0x3F800000).U(0).U(0);
    r.U(0xFFFFFF).U(0).U(offInfo).U(static_cast<DWORD>(info.size()));
    r.U(offInfo + static_cast<DWORD>(info.size())).U(static_cast<DWORD>(bits.size()));
    for (const DWORD v : tail) r.U(v);
    r.Bytes(info).Bytes(bits);
    return r.b;
}

// The values of a document are its own: a level to restore, a width, a corner or a source
// at the ends of their range is refused before any arithmetic on it, and the page around them
// prints. A bit-field mask of all ones is read as any other.
TEST_F(XLEmfBitmapsTest, ValuesAtTheEndsOfTheirRangeAreRefusedBeforeArithmetic)
{
    constexpr LONG kMin = INT_MIN, kMax = INT_MAX;
    CEmfWriter w;
    w.Add(33, {});                                      // SaveDC
    w.Add(34, CBody().U(static_cast<DWORD>(kMin)).b);  // RestoreDC(INT_MIN)
    w.Add(76, Transfer(600, 600, kMin, 40, 0x00CC0020, 0, 0, {}));
    w.Add(78, Transfer(600, 600, kMin, 40, 0xCCAA0020, 0, 0, {0, 0, 0, 0, 0, 0, 0}));
    for (const DWORD kind : {114u, 116u}) {
        w.Add(kind, Transfer(kMax - 10, 600, 100, 40, 0x00FF0000, 0, 0, {4, 4}));
        w.Add(kind, Transfer(600, 600, 100, 40, 0x00FF0000, kMax - 2, 0, {4, 4}));
    }
    const std::vector<BYTE> white(48, 0xFF);
    for (const auto& [xSrc, ySrc] : {std::pair<LONG, LONG>{kMin, 0}, {0, kMin}, {kMax - 1, 0}, {0, kMax - 1}}) {
        const std::vector<BYTE> info = Header(4, -4, 24, 0); // bottom-up
        CBody r;
        r.U(0).U(0).U(0).U(0);
        r.U(600).U(600).U(static_cast<DWORD>(xSrc)).U(static_cast<DWORD>(ySrc)).U(4).U(4);
        r.U(80).U(static_cast<DWORD>(info.size())).U(80 + static_cast<DWORD>(info.size())).U(48);
        r.U(0).U(0x00CC0020).U(100).U(100);
        r.Bytes(info).Bytes(white);
        w.Add(81, r.b);
    }
    // 32 bits a pixel in bit fields whose three masks are all ones: mid grey.
    std::vector<BYTE> fields = Header(4, 4, 32, 0);
    CEmfWriter::Put(fields, 16, BI_BITFIELDS);
    for (int i = 0; i < 3; ++i) fields.insert(fields.end(), {0xFF, 0xFF, 0xFF, 0xFF});
    StretchDIBits(w, 1200, 1200, 400, 400, 4, 4, fields, std::vector<BYTE>(64, 0x80), 0);
    w.Add(37, CBody().U(0x80000008).b); // NULL_PEN
    w.Add(37, CBody().U(0x80000004).b); // BLACK_BRUSH
    w.Add(43, CBody().U(2000).U(2000).U(2400).U(2400).b);
    Play(w.Finish());
    EXPECT_EQ(At(2200, 2200), (std::array<int, 3>{0, 0, 0}));
    EXPECT_EQ(At(700, 700), (std::array<int, 3>{255, 255, 255}));
    const std::array<int, 3> grey = At(1400, 1400);
    for (const int c : grey) EXPECT_NEAR(c, 128, 3);
}

} // namespace emfbitmapstest

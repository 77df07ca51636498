#include "render/engine/text/XLFontQueries.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/text/XLDeviceFonts.h"
#include "render/shell/bridges/oem_bridges.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/testhelpers/font_records.h"
#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstring>
#include <map>
#include <vector>

namespace {

using plvrendertest::BuildFontRecord;
using plvrendertest::CFontRecordShape;

CFontRecordShape DoubleByteShape()
{
    CFontRecordShape s;
    s.first = 32;
    s.last = 126;
    s.widths = std::vector<int>(95, 500);
    s.widths['A' - 32] = 667;
    s.doubleByte = true;
    s.pairs = {{'A', 999}, {0x8141, 900}, {0x8142, 910}, {0x8150, 920}};
    s.ranges = {{0x8240, 0x8250, 1000}, {0x8300, 0x8310, 1100}, {0x8150, 0x8150, 1111}};
    s.indirect = {{0x8400, 0x8402, {1200, 1210, 1220}}, {0x8240, 0x8240, {1300}}};
    return s;
}

// The width lookup: the single-byte range first, then the pair table (all of it), the range
// table and the indirect ranges; -1 for what none of them lists.
TEST(XLFontQueriesTest, WidthLookup)
{
    const std::vector<BYTE> r = BuildFontRecord(DoubleByteShape());
    XLGlyphMetricsParser p{};
    ASSERT_EQ(XLParseGlyphMetrics(r.data() + 6, &p, static_cast<DWORD>(r.size() - 6)), 0);
    EXPECT_EQ(p.failed, 0u);
    const struct
    {
        DWORD code;
        WORD width;
    } rows[] = {
        {'A', 667},     // from the width table, though the pair table lists it too
        {'B', 500},     //
        {0x8141, 900},  // the pair table's second entry
        {0x8150, 920},  // its last entry, found before the range that also lists it
        {0x8245, 1000}, // the range table
        {0x8305, 1100}, //
        {0x8240, 1000}, // the range table before the indirect ranges
        {0x8401, 1210}, // the indirect ranges
        {0x8402, 1220}, //
        {0x9000, 0xFFFF}, {0x20, 500}, {0x1F, 0xFFFF}, // below the range, not in the block
    };
    for (const auto& row : rows)
        EXPECT_EQ(XLQueryGlyphWidths(&p, row.code), row.width) << std::hex << row.code;
    EXPECT_EQ(p.failed, 0u);
    EXPECT_EQ(XLParseGlyphMetrics(nullptr, &p, 10), -1);
    EXPECT_EQ(XLParseGlyphMetrics(r.data(), nullptr, 10), -1);

    // Without a width table the range answers -1; without the block, a double-byte code too.
    CFontRecordShape plain;
    const std::vector<BYTE> bare = BuildFontRecord(plain);
    ASSERT_EQ(XLParseGlyphMetrics(bare.data() + 6, &p, static_cast<DWORD>(bare.size() - 6)), 0);
    EXPECT_EQ(XLQueryGlyphWidths(&p, 'A'), 0xFFFF);
    EXPECT_EQ(XLQueryGlyphWidths(&p, 0x8141), 0xFFFF);
}

// A read outside the record yields 0 and marks the parser failed; the lookup goes on.
TEST(XLFontQueriesTest, ReadsOutsideTheRecordFail)
{
    std::vector<BYTE> r = BuildFontRecord(DoubleByteShape());
    XLGlyphMetricsParser p{};
    ASSERT_EQ(XLParseGlyphMetrics(r.data() + 6, &p, static_cast<DWORD>(r.size() - 6)), 0);
    // The first indirect range's width array moved past the end.
    const DWORD past = static_cast<DWORD>(r.size());
    std::memcpy(&r[6 + p.indirectStart + 4], &past, 4);
    EXPECT_EQ(XLQueryGlyphWidths(&p, 0x8401), 0);
    EXPECT_EQ(p.failed, 1u);
    // A count larger than the table's bytes fails the parse of the block.
    r = BuildFontRecord(DoubleByteShape());
    ASSERT_EQ(XLParseGlyphMetrics(r.data() + 6, &p, static_cast<DWORD>(r.size() - 6)), 0);
    r[6 + p.pairStart - 2] = 0xFF;
    ASSERT_EQ(XLParseGlyphMetrics(r.data() + 6, &p, static_cast<DWORD>(r.size() - 6)), 0);
    EXPECT_EQ(p.failed, 1u);
    // A record cut short of its header.
    ASSERT_EQ(XLParseGlyphMetrics(r.data() + 6, &p, 40), 0);
    EXPECT_EQ(p.failed, 1u);
}

// The glyph set of character set 128 is copied only when its runs and handles lie within the
// resource and fit the area.
TEST(XLFontQueriesTest, GlyphSetImage)
{
    auto image = [](DWORD runs, std::vector<std::pair<WORD, WORD>> list, size_t handles) {
        std::vector<BYTE> b(16 + 8 * list.size() + 4 * handles, 0);
        const DWORD head[4] = {static_cast<DWORD>(b.size()), 0, static_cast<DWORD>(handles), runs};
        std::memcpy(b.data(), head, 16);
        for (size_t i = 0; i < list.size(); ++i) {
            std::memcpy(&b[16 + 8 * i], &list[i].first, 2);
            std::memcpy(&b[16 + 8 * i + 2], &list[i].second, 2);
        }
        for (size_t i = 0; i < handles; ++i) {
            const DWORD h = static_cast<DWORD>(100 + i);
            std::memcpy(&b[16 + 8 * list.size() + 4 * i], &h, 4);
        }
        return b;
    };
    const std::vector<BYTE> good = image(2, {{0x20, 3}, {0x3000, 2}}, 5);
    FD_GLYPHSET* set = XLCopyGlyphSetImage(good.data(), static_cast<DWORD>(good.size()));
    ASSERT_NE(set, nullptr);
    ASSERT_EQ(set->cRuns, 2u);
    EXPECT_EQ(set->cGlyphsSupported, 5u);
    EXPECT_EQ(set->awcrun[0].wcLow, 0x20);
    EXPECT_EQ(set->awcrun[0].phg[2], 102u);
    EXPECT_EQ(set->awcrun[1].wcLow, 0x3000);
    EXPECT_EQ(set->awcrun[1].phg[1], 104u);
    // Runs that claim more handles than the resource holds; more runs than it holds; a set
    // larger than the area.
    const std::vector<BYTE> shortHandles = image(2, {{0x20, 3}, {0x3000, 9}}, 5);
    EXPECT_EQ(XLCopyGlyphSetImage(shortHandles.data(), static_cast<DWORD>(shortHandles.size())), nullptr);
    const std::vector<BYTE> manyRuns = image(40, {{0x20, 1}}, 1);
    EXPECT_EQ(XLCopyGlyphSetImage(manyRuns.data(), static_cast<DWORD>(manyRuns.size())), nullptr);
    const std::vector<BYTE> huge = image(1, {{0x4E00, 0xFFFF}}, 0xFFFF);
    EXPECT_EQ(XLCopyGlyphSetImage(huge.data(), static_cast<DWORD>(huge.size())), nullptr);
    EXPECT_EQ(XLCopyGlyphSetImage(good.data(), 12), nullptr);
}

class XLFontQueriesContextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sample.Build());
        m_dc = std::make_unique<plvrendertest::CDeviceContext>(&m_sample.Manager(), m_sample.Printer());
        ASSERT_NE(m_dc->Context(), nullptr);
        ASSERT_EQ(m_dc->Context()->deviceFontCount, 3);
    }
    // Offered font `face` (2: Helvetica) at `points` on a device of `dpi`.
    FONTOBJ* Font(ULONG face, double points, double dpi)
    {
        const FLOATL s = static_cast<FLOATL>(points * dpi / 72 / 1000);
        FONTOBJ* f =
            PlvDeviceFontCreate(face, XLFontIfi(m_dc->Context()->deviceFonts->metrics[face == 1 ? 0 : 1]),
                                XFORML{s, 0, 0, s, 0, 0}, 0, 1);
        m_fonts.push_back(f);
        return f;
    }
    void TearDown() override
    {
        for (FONTOBJ* f : m_fonts) PlvFontDelete(f);
    }
    plvtest::CSampleDdm m_sample;
    std::unique_ptr<plvrendertest::CDeviceContext> m_dc;
    std::vector<FONTOBJ*> m_fonts;
};

// The device metrics of Helvetica (ascent 905, descent 95, maximum width 1015, underline 50 at
// -25, strike-out at 359) at 10 points, on 600 and 1200 dpi devices.
TEST_F(XLFontQueriesContextTest, MaxExtents)
{
    SURFOBJ* surface = m_dc->Surface();
    EXPECT_EQ(XLDrvQueryFontData(surface, Font(2, 10, 600), QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 124);
    for (double dpi : {600.0, 1200.0}) {
        SCOPED_TRACE(dpi);
        const double s = 10 * dpi / 72 / 1000;
        FD_DEVICEMETRICS d{};
        d.cyMax = 77; // not written
        ASSERT_EQ(XLDrvQueryFontData(surface, Font(2, 10, dpi), QFD_MAXEXTENTS, 0, nullptr, &d, sizeof d),
                  124);
        EXPECT_EQ(d.cyMax, 77u);
        EXPECT_FLOAT_EQ(d.pteBase.x, 1.0f);
        EXPECT_FLOAT_EQ(d.pteSide.y, -1.0f);
        EXPECT_EQ(d.fxMaxAscender % 16, 0);
        EXPECT_NEAR(d.fxMaxAscender, 905 * s * 16, 9);
        EXPECT_NEAR(d.fxMaxDescender, 95 * s * 16, 9);
        EXPECT_NEAR(static_cast<double>(d.cxMax), 1015 * s, 1);
        EXPECT_EQ(d.lD, 0); // variable pitch
        EXPECT_NEAR(d.ptlUnderline1.y, 25 * s, 1);
        EXPECT_NEAR(d.ptlStrikeOut.y, -359 * s, 1);
        EXPECT_NEAR(d.ptlULThickness.y, 50 * s, 1);
        EXPECT_EQ(d.ptlSOThickness.y, d.ptlULThickness.y);
        // A Swiss face up to 12 points leads by 2 points, from 14 points by 4, counted at the
        // device's vertical resolution (600 dpi: the larger transform is 20 points to it); its
        // internal leading is 0 (905 + 95 = 1000).
        EXPECT_EQ(d.lNonLinearIntLeading, 0);
        EXPECT_EQ(d.lNonLinearExtLeading, MulDiv(dpi == 600 ? 2 : 4, 600, 72) * 16);
    }
    // Courier is fixed pitch: constant width and no non-linear leading.
    FD_DEVICEMETRICS d{};
    ASSERT_EQ(XLDrvQueryFontData(surface, Font(1, 10, 600), QFD_MAXEXTENTS, 0, nullptr, &d, sizeof d), 124);
    EXPECT_NEAR(d.lD, 600 * 10 * 600 / 72 / 1000.0, 1);
    EXPECT_EQ(d.lNonLinearExtLeading, 0);
}

// The glyph metrics: the record's width of the code, else the average width; no GLYPHDATA, no
// answer; other modes and bad fonts refused.
TEST_F(XLFontQueriesContextTest, GlyphMetricsAndRefusals)
{
    SURFOBJ* surface = m_dc->Surface();
    FONTOBJ* font = Font(2, 10, 600);
    const double s = 10.0 * 600 / 72 / 1000;
    EXPECT_EQ(XLDrvQueryFontData(surface, font, QFD_GLYPHANDBITMAP, 'A', nullptr, nullptr, 0), 0);
    GLYPHDATA g{};
    ASSERT_EQ(XLDrvQueryFontData(surface, font, QFD_GLYPHANDBITMAP, 'A', &g, nullptr, 0), 0);
    EXPECT_EQ(g.hg, static_cast<HGLYPH>('A'));
    EXPECT_EQ(g.fxD % 16, 0);
    EXPECT_NEAR(g.fxD, 667 * s * 16, 9);
    EXPECT_EQ(g.fxAB, g.fxD);
    EXPECT_EQ(g.ptqD.x.u.HighPart, g.fxD);
    EXPECT_NEAR(g.fxInkTop, 905 * s * 16, 9);
    EXPECT_NEAR(g.fxInkBottom, -95 * s * 16, 9);
    // A code the record does not know: the average (the rounded mean of the widths, 513).
    ASSERT_EQ(XLDrvQueryFontData(surface, font, QFD_GLYPHANDBITMAP, 0x8141, &g, nullptr, 0), 0);
    EXPECT_NEAR(g.fxD, XLFontIfi(m_dc->Context()->deviceFonts->metrics[1])->fwdAveCharWidth * s * 16, 9);
    USHORT widths[2] = {};
    const HGLYPH glyphs[2] = {'A', 'i'};
    ASSERT_TRUE(XLQueryAdvanceWidths(m_dc->Context(), font, glyphs, widths, 2));
    EXPECT_NEAR(widths[0], 667 * s * 16, 9);
    EXPECT_NEAR(widths[1], 222 * s * 16, 9);

    EXPECT_EQ(XLDrvQueryFontData(surface, font, QFD_GLYPHANDOUTLINE, 'A', &g, nullptr, 0), -1);
    for (ULONG face : {0u, 4u}) {
        SetLastError(0);
        FONTOBJ* other =
            PlvDeviceFontCreate(face ? face : 1, XLFontIfi(m_dc->Context()->deviceFonts->metrics[0]),
                                XFORML{1, 0, 0, 1, 0, 0}, 0, 2);
        ASSERT_NE(other, nullptr);
        other->iFace = face;
        m_fonts.push_back(other);
        EXPECT_EQ(XLDrvQueryFontData(surface, other, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), -1) << face;
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        EXPECT_FALSE(XLQueryAdvanceWidths(m_dc->Context(), other, glyphs, widths, 2));
    }
    SetLastError(0);
    EXPECT_EQ(XLDrvQueryFontData(surface, nullptr, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(XLDrvQueryFontData(nullptr, font, QFD_MAXEXTENTS, 0, nullptr, nullptr, 0), -1);
}

// Every Latin font answers the one 256-glyph set of the ANSI code page; no font outside the
// offered ones.
TEST_F(XLFontQueriesContextTest, GlyphSets)
{
    FD_GLYPHSET* set = XLDrvQueryFontTree(m_dc->Context(), 1);
    ASSERT_NE(set, nullptr);
    EXPECT_EQ(XLDrvQueryFontTree(m_dc->Context(), 2), set);
    EXPECT_EQ(XLDrvQueryFontTree(m_dc->Context(), 3), set);
    EXPECT_EQ(XLDrvQueryFontTree(m_dc->Context(), 0), nullptr);
    EXPECT_EQ(XLDrvQueryFontTree(m_dc->Context(), 4), nullptr);
    EXPECT_EQ(set->cGlyphsSupported, 256u);
    // The euro sign is byte 0x80 of code page 1252; 'A' is 0x41.
    bool euro = false, letter = false;
    for (ULONG i = 0; i < set->cRuns; ++i) {
        const WCRUN& run = set->awcrun[i];
        for (USHORT k = 0; k < run.cGlyphs; ++k) {
            euro = euro || (run.wcLow + k == 0x20AC && run.phg[k] == 0x80);
            letter = letter || (run.wcLow + k == 'A' && run.phg[k] == 0x41);
        }
    }
    EXPECT_TRUE(euro);
    EXPECT_TRUE(letter);
}

// A font of character set 128 answers the Shift JIS glyph set of the model's string library: the
// whole of code page 932, single bytes and double bytes, loaded once.
TEST_F(XLFontQueriesContextTest, ShiftJisGlyphSetFromTheStringLibrary)
{
    // The sample model's fonts are Latin: its first font stands for a font of set 128.
    IFIMETRICS* ifi = XLFontIfi(m_dc->Context()->deviceFonts->metrics[0]);
    const BYTE charset = ifi->jWinCharSet;
    ifi->jWinCharSet = 128;
    XLFreeGlyphSets();
    FD_GLYPHSET* set = XLDrvQueryFontTree(m_dc->Context(), 1);
    ifi->jWinCharSet = charset;
    ASSERT_NE(set, nullptr);
    EXPECT_NE(set, XLGetDefaultGlyphSet());
    EXPECT_GT(set->cGlyphsSupported, 7000u);
    EXPECT_GT(set->cRuns, 4000u);
    ULONG counted = 0;
    std::map<WCHAR, HGLYPH> codes;
    for (ULONG i = 0; i < set->cRuns; ++i) {
        const WCRUN& run = set->awcrun[i];
        if (i > 0) {
            EXPECT_GT(run.wcLow, set->awcrun[i - 1].wcLow + set->awcrun[i - 1].cGlyphs - 1);
        }
        for (USHORT k = 0; k < run.cGlyphs; ++k) codes[static_cast<WCHAR>(run.wcLow + k)] = run.phg[k];
        counted += run.cGlyphs;
    }
    EXPECT_EQ(counted, set->cGlyphsSupported);
    struct CRow
    {
        WCHAR character;
        HGLYPH code;
    };
    // ASCII, a half-width katakana, the ideographic space, hiragana, the first kanji of level
    // 1 and of level 2, a full-width letter.
    for (const CRow row : {CRow{u'A', 0x41}, CRow{u'ｱ', 0xB1}, CRow{u'　', 0x8140}, CRow{u'あ', 0x82A0},
                           CRow{u'亜', 0x889F}, CRow{u'弌', 0x989F}, CRow{u'Ａ', 0x8260}}) {
        const unsigned shown = row.character;
        ASSERT_EQ(codes.count(row.character), 1u) << std::hex << shown;
        EXPECT_EQ(codes[row.character], row.code) << std::hex << shown;
    }
    EXPECT_EQ(codes.count(0xE000), 0u) << "no private-use character";
    EXPECT_EQ(codes.count(0x0A), 0u) << "no control character";
    // Loaded once: a second query answers the same area.
    ifi->jWinCharSet = 128;
    EXPECT_EQ(XLDrvQueryFontTree(m_dc->Context(), 1), set);
    ifi->jWinCharSet = charset;
    XLFreeGlyphSets();
}

// The shell's font-tree hook: glyph sets, the kerning pairs of the metrics block, and refusals.
TEST_F(XLFontQueriesContextTest, ShellFontTree)
{
    COemPDEVUni* plugin = m_dc->Plugin();
    EXPECT_EQ(OEMQueryFontTree(plugin, 2, QFT_GLYPHSET), XLGetDefaultGlyphSet());
    const auto* pairs = static_cast<const FD_KERNINGPAIR*>(OEMQueryFontTree(plugin, 2, QFT_KERNPAIRS));
    ASSERT_NE(pairs, nullptr);
    EXPECT_EQ(pairs[0].wcFirst, u'A');
    EXPECT_EQ(pairs[0].wcSecond, u'V');
    EXPECT_EQ(pairs[0].fwdKern, -70);
    EXPECT_EQ(pairs[2].wcFirst, u'L');
    EXPECT_EQ(pairs[3].wcFirst, 0);
    EXPECT_EQ(OEMQueryFontTree(plugin, 1, QFT_KERNPAIRS), nullptr); // Courier has none
    SetLastError(0);
    EXPECT_EQ(OEMQueryFontTree(plugin, 2, QFT_LIGATURES), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    COemPDEVUni empty;
    SetLastError(0);
    EXPECT_EQ(OEMQueryFontTree(&empty, 2, QFT_GLYPHSET), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
    USHORT width = 0;
    const HGLYPH glyph = 'A';
    EXPECT_TRUE(OEMQueryAdvanceWidths(plugin, Font(2, 10, 600), 0, &glyph, &width, 0));
    ASSERT_TRUE(OEMQueryAdvanceWidths(plugin, Font(2, 10, 600), 0, &glyph, &width, 1));
    EXPECT_EQ(width, 896);
}

// The device font name table by display name, through the shell's font-record lookup: every
// row to the last, and nothing past the table's end.
TEST(XLFontQueriesTest, FontNameTable)
{
    static_assert(sizeof(XLDeviceFontName) == kOemFontRecordSize);
    static_assert(offsetof(XLDeviceFontName, display) == kOemFontRecordNameOffset);
    const auto* table = reinterpret_cast<const BYTE*>(XLDeviceFontNames);
    const auto find = [&](const char* name) {
        return reinterpret_cast<const XLDeviceFontName*>(OemFindFontEntry(table, name));
    };
    const XLDeviceFontName* row = find("Times New Roman Bd It");
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(std::u16string(row->face), u"Times New BdIt");
    EXPECT_EQ(std::u16string(row->family), u"Times New BdIt");
    EXPECT_EQ(find("ZapfDingbats"), &XLDeviceFontNames[kXLDeviceFontNameRows - 1]);
    EXPECT_EQ(find("Times New BdIt"), nullptr); // a face name is no display name
    EXPECT_EQ(find("No Such Font"), nullptr);
    EXPECT_EQ(find(nullptr), nullptr);
}

} // namespace

namespace fontfamilytest {

// The TrueType family collector: a first pass counts the characters of the TrueType names with
// their terminators, a second fills a buffer of that size; other fonts do not count, a name
// without its terminator is cut at the field, and a buffer too small is not written past.
TEST(XLCollectTrueTypeFamilyTest, CountsThenFills)
{
    struct CFont
    {
        std::u16string name;
        DWORD type;
    };
    const std::vector<CFont> fonts = {{u"DejaVu Sans", TRUETYPE_FONTTYPE},
                                      {u"Courier Device", DEVICE_FONTTYPE},
                                      {u"Raster", RASTER_FONTTYPE},
                                      {u"Liberation Serif", TRUETYPE_FONTTYPE | DEVICE_FONTTYPE},
                                      {std::u16string(LF_FACESIZE, u'x'), TRUETYPE_FONTTYPE}};
    auto enumerate = [&](XLFamilyCollector* collector) {
        for (const CFont& font : fonts) {
            LOGFONTW log{};
            std::memcpy(log.lfFaceName, font.name.data(), std::min<size_t>(font.name.size(), LF_FACESIZE) * 2);
            EXPECT_EQ(XLCollectTrueTypeFamily(&log, nullptr, font.type, reinterpret_cast<LPARAM>(collector)), 1);
        }
    };
    XLFamilyCollector counting{nullptr, 0, 0};
    enumerate(&counting);
    const std::u16string expected =
        std::u16string(u"DejaVu Sans") + u'\0' + u"Liberation Serif" + u'\0' + std::u16string(LF_FACESIZE, u'x') + u'\0';
    EXPECT_EQ(counting.count, expected.size());
    std::vector<WCHAR> buffer(counting.count + 4, u'#');
    XLFamilyCollector filling{buffer.data(), counting.count, 0};
    enumerate(&filling);
    EXPECT_EQ(filling.count, counting.count);
    EXPECT_EQ(std::u16string(buffer.data(), counting.count), expected);
    EXPECT_EQ(std::u16string(buffer.data() + counting.count, 4), u"####") << "nothing past the count";
    // Room for the first name only: the others are counted, not written.
    std::vector<WCHAR> small(14, u'#');
    XLFamilyCollector tight{small.data(), 13, 0};
    enumerate(&tight);
    EXPECT_EQ(tight.count, counting.count);
    EXPECT_EQ(std::u16string(small.data(), 12), std::u16string(u"DejaVu Sans") + u'\0');
    EXPECT_EQ(small[12], u'#');
    EXPECT_EQ(small[13], u'#');
    EXPECT_EQ(XLCollectTrueTypeFamily(nullptr, nullptr, TRUETYPE_FONTTYPE, reinterpret_cast<LPARAM>(&tight)), 1);
    EXPECT_EQ(XLCollectTrueTypeFamily(nullptr, nullptr, TRUETYPE_FONTTYPE, 0), 1);
}

} // namespace fontfamilytest

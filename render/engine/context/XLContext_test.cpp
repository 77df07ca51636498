#include "render/engine/context/XLContext.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/engine/paper/XLPaperGeometry.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/heap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

using plvrendertest::CDeviceContext;

class XLContextTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }
    void Set(const char* feature, const char* option)
    {
        ASSERT_EQ(m_sample.Manager().SetOptionString(feature, option), S_OK) << feature << " " << option;
    }
    plvtest::CSampleDdm m_sample;
};

// The answers to the graphics engine for a table of settings: A4 at 600 dpi is 4961 x 7016
// pixels (2100 x 600 / 254 leaves a remainder whose tenth part exceeds 4), the printable area
// lies inside it by the device data's margins, and the switches change what they govern.
TEST_F(XLContextTest, GdiInfoAnswers)
{
    struct Row
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> options;
        LONG paperX, paperY;
        ULONG printableX, printableY;
        LONG offsetX, offsetY;
        ULONG bitsPerPixel, outputFormat;
    } rows[] = {
        {"A4 in colour", {}, 4961, 7016, 4762, 6817, 99, 99, 24, 2},
        // Gray output halftones to one bit while the device stays a colour one.
        {"A4 in gray", {{"OutputColor", "Gray"}}, 4961, 7016, 4762, 6817, 99, 99, 24, 0},
        // Margins "None" (parameter 383) prints to the paper's edges.
        {"A4 to the edges", {{"Margins", "None"}}, 4961, 7016, 4961, 7016, 0, 0, 24, 2},
        {"Letter", {{"PaperSize", "Letter"}}, 5100, 6600, 4902, 6402, 99, 99, 24, 2},
        // Landscape: the document's paper turns, so do its pixels.
        {"A4 landscape", {{"Orientation", "Landscape"}}, 7016, 4961, 6817, 4762, 99, 99, 24, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        for (const auto& [feature, option] : row.options) Set(feature, option);
        CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        ASSERT_NE(dc.Context(), nullptr);
        const GDIINFO& g = dc.Gdi();
        EXPECT_EQ(g.ulVersion, 0x400u);
        EXPECT_EQ(g.ulTechnology, DT_RASPRINTER);
        EXPECT_EQ(g.szlPhysSize.cx, row.paperX);
        EXPECT_EQ(g.szlPhysSize.cy, row.paperY);
        EXPECT_EQ(g.ulHorzRes, row.printableX);
        EXPECT_EQ(g.ulVertRes, row.printableY);
        EXPECT_EQ(g.ptlPhysOffset.x, row.offsetX);
        EXPECT_EQ(g.ptlPhysOffset.y, row.offsetY);
        EXPECT_EQ(g.cBitsPixel, row.bitsPerPixel);
        EXPECT_EQ(g.ulHTOutputFormat, row.outputFormat);
        EXPECT_EQ(g.ulLogPixelsX, 600u);
        EXPECT_EQ(g.ulHTPatternSize, 7u);
        EXPECT_EQ(g.ulAspectXY, 600u * 1414 / 1000);
        EXPECT_EQ(g.denStyleStep, 24);
        EXPECT_EQ(g.flTextCaps, 0x19F7u);
        EXPECT_EQ(g.ciDevice.MagentaInYellowDye, 10000);
        const DEVINFO& d = dc.Dev();
        EXPECT_EQ(d.flGraphicsCaps, kXLGraphicsCapsNoBlend);
        // Courier, Helvetica and Times; Helvetica Bd shares Helvetica's family and is not offered.
        EXPECT_EQ(d.cFonts, 3u);
        // The default font is the device font of parameter 384 (Courier), at the sample's 12
        // points at 600 dpi: 600 x 120 / -720.
        EXPECT_EQ(std::u16string(d.lfDefaultFont.lfFaceName), u"Courier");
        EXPECT_EQ(d.lfDefaultFont.lfHeight, -100);
        EXPECT_EQ(d.lfDefaultFont.lfWeight, 400);
        EXPECT_EQ(d.lfDefaultFont.lfPitchAndFamily, 0x30);
        EXPECT_EQ(d.iDitherFormat, BMF_24BPP);
        EXPECT_EQ(PlvPaletteKind(d.hpalDefault), PAL_BGR);
        EXPECT_EQ(std::u16string(d.lfAnsiFixFont.lfFaceName), u"Courier");
        EXPECT_EQ(d.lfAnsiVarFont.lfPitchAndFamily, 0x22);
    }
    // The pattern sizes by resolution.
    const std::pair<LONG, ULONG> patterns[] = {{150, 3}, {600, 7}, {1200, 11}, {2400, 15}, {179, 3}, {180, 5}};
    for (const auto& [dpi, size] : patterns) EXPECT_EQ(XLHalftonePatternSize(dpi), size) << dpi;
}

// At most the structure's size is copied, and no more than the caller's.
TEST_F(XLContextTest, AnswersFitTheCallersBuffers)
{
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    struct Row
    {
        ULONG size;
        size_t untouchedFrom;
    } rows[] = {{400, 320}, {100, 100}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.size);
        std::vector<BYTE> gdi(400, 0xAA), dev(400, 0xAA);
        ASSERT_TRUE(XLFillGdiInfo(dc.Context(), nullptr, row.size, reinterpret_cast<GDIINFO*>(gdi.data())));
        ASSERT_TRUE(XLFillDevInfo(dc.Context(), row.size, reinterpret_cast<DEVINFO*>(dev.data())));
        for (size_t i = row.untouchedFrom; i < gdi.size(); ++i) ASSERT_EQ(gdi[i], 0xAA) << i;
        const size_t devFrom = row.size > 312 ? 312 : row.size;
        for (size_t i = devFrom; i < dev.size(); ++i) ASSERT_EQ(dev[i], 0xAA) << i;
        EXPECT_EQ(std::memcmp(gdi.data(), &dc.Gdi(), row.untouchedFrom), 0);
    }
    EXPECT_EQ(XLDrvEnablePDEV(nullptr, nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
                              m_sample.Printer(), dc.Plugin()),
              nullptr);
}

// The surface-size query answers the GDIINFO's sizes from a context it frees again.
TEST_F(XLContextTest, SurfaceSize)
{
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    LONG width = 0, height = 0, paper[2] = {};
    ASSERT_TRUE(OEMGetPDEVAdjustment(dc.Plugin(), dc.Plugin(), &width, &height, paper));
    EXPECT_EQ(width, static_cast<LONG>(dc.Gdi().ulHorzRes));
    EXPECT_EQ(height, static_cast<LONG>(dc.Gdi().ulVertRes));
    EXPECT_EQ(paper[0], 4961);
    EXPECT_EQ(paper[1], 7016);
    EXPECT_FALSE(OEMGetPDEVAdjustment(dc.Plugin(), nullptr, &width, &height, paper));
}

// Paper geometry: landscape turns only the input record, a quarter counter-clockwise; with no separate output size (267)
// the output record copies the input record with the same device-data entry.
TEST_F(XLContextTest, PaperRecords)
{
    Set("Orientation", "Landscape");
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    const XLPaperGeometry& in = dc.Context()->inputPaper;
    const XLPaperGeometry& out = dc.Context()->outputPaper;
    EXPECT_EQ(in.rotated, 1u);
    EXPECT_EQ(out.rotated, 0u);
    EXPECT_EQ(XLUnitsToTenths(in.width), 2970);
    EXPECT_EQ(XLUnitsToTenths(in.height), 2100);
    EXPECT_EQ(XLUnitsToTenths(out.width), 2100);
    EXPECT_EQ(XLUnitsToTenths(out.height), 2970);
    // The page's top along the paper's left edge: its left margin is the paper's bottom one.
    EXPECT_EQ(in.left, out.height - out.bottom);
    EXPECT_EQ(in.top, out.left);
    EXPECT_EQ(in.right, out.height - out.top);
    EXPECT_EQ(in.bottom, out.right);
    ASSERT_NE(out.devicePaper, nullptr);
    EXPECT_EQ(out.devicePaper->key, 9);
    EXPECT_NE(out.devicePaper, in.devicePaper);
    EXPECT_EQ(out.fromDefaults, 0u);
    EXPECT_STREQ(out.paperKeyword, "A4");
}

// A custom size wider than the device prints spreads the rest over both margins, the odd tenth
// on the left; without "*RMUserPaperUnit:" no custom size can be laid out.
TEST_F(XLContextTest, CustomPaperMargins)
{
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    struct Row
    {
        LONG width;
        LONG left, right;
    } rows[] = {{3000, 42, 42}, {3201, 43, 42}, {3202, 43, 43}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.width);
        XLPaperGeometry record{};
        ASSERT_TRUE(XLSetCustomPaper(dc.Context(), row.width, 4000, nullptr, &record));
        EXPECT_EQ(record.left, XLTenthsToUnits(row.left));
        EXPECT_EQ(record.right, XLTenthsToUnits(row.width - row.right));
        EXPECT_EQ(record.top, XLTenthsToUnits(42));
        ASSERT_NE(record.devicePaper, nullptr);
        EXPECT_EQ(record.devicePaper->key, 262);
        XLFreePaperEntry(&record);
    }
    // A plug-in PDEV without a description has no unit.
    COemPDEVUni bare;
    XLPDEV* pdev = dc.Context();
    COemPDEVUni* kept = pdev->pluginPdev;
    pdev->pluginPdev = &bare;
    XLPaperGeometry record{};
    EXPECT_FALSE(XLSetCustomPaper(pdev, 3000, 4000, nullptr, &record));
    EXPECT_EQ(record.devicePaper, nullptr);
    pdev->pluginPdev = kept;
}

// Units: the rounding rules of pixels and of stored lengths.
TEST(XLPaperUnitsTest, Rounding)
{
    EXPECT_EQ(XLTenthsToPixels(2100, 600), 4961);
    EXPECT_EQ(XLTenthsToPixels(2970, 600), 7016);
    EXPECT_EQ(XLTenthsToPixels(254, 600), 600);
    EXPECT_EQ(XLUnitsToTenths(XLTenthsToUnits(2159)), 2159);
    EXPECT_EQ(XLMicronsToUnits(25400), 18432u);
}

// Destroying a context frees its whole private heap; the work buffer comes from it.
TEST_F(XLContextTest, ContextLivesOnItsHeap)
{
    CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    ASSERT_NE(dc.Context(), nullptr);
    HANDLE heap = dc.Context()->heap;
    // The context, its work buffer and the font tables: the head, two index lists, the two
    // pointer tables, four text-output records and three metrics blocks.
    EXPECT_EQ(PlvHeapBlockCount(heap), 14u);
    dc.Disable();
    EXPECT_EQ(PlvHeapBlockCount(heap), 0u);
}

} // namespace

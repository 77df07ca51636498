#include "render/engine/draw/XLSheetMarks.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/devdata/XLDddFile.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/oem_bridges.h"
#include "render/shell/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <utility>
#include <string>
#include <vector>

namespace {

using plvrendertest::CXLDecoded;
using plvrendertest::CXLItem;

constexpr WORD kAttrPenWidth = 0x4B;
constexpr BYTE kOpSetPenWidth = 0x7A;
constexpr BYTE kOpSetCursor = 0x6B;
constexpr BYTE kOpLineTo = 0x9B; // LinePath
constexpr WORD kAttrPoint = 0x4C;
constexpr WORD kAttrEndPoint = 0x45;

struct CLine
{
    LONG x1, y1, x2, y2;
    bool operator==(const CLine&) const = default;
};

// The pen widths and the lines (cursor, line end) of the decoded job, in order.
void Lines(const CXLDecoded& decoded, std::vector<double>* widths, std::vector<CLine>* lines)
{
    std::vector<double> cursor;
    for (size_t i = 0; i < decoded.items.size(); ++i) {
        const CXLItem& item = decoded.items[i];
        if (item.kind != CXLItem::EKind::Operator) continue;
        std::vector<std::pair<WORD, CXLItem>> attributes;
        for (size_t k = i; k >= 2; k -= 2) {
            const CXLItem& attr = decoded.items[k - 1];
            const CXLItem& v = decoded.items[k - 2];
            if (attr.kind != CXLItem::EKind::Attribute || v.kind != CXLItem::EKind::Value) break;
            attributes.push_back({attr.attr, v});
        }
        auto value = [&](WORD id) -> std::vector<double> {
            for (const auto& [attr, v] : attributes)
                if (attr == id) return v.numbers;
            return {};
        };
        if (item.op == kOpSetPenWidth && !value(kAttrPenWidth).empty()) widths->push_back(value(kAttrPenWidth)[0]);
        if (item.op == kOpSetCursor) cursor = value(kAttrPoint);
        if (item.op == kOpLineTo && cursor.size() == 2) {
            const std::vector<double> end = value(kAttrEndPoint);
            if (end.size() == 2)
                lines->push_back(CLine{static_cast<LONG>(cursor[0]), static_cast<LONG>(cursor[1]),
                                       static_cast<LONG>(end[0]), static_cast<LONG>(end[1])});
        }
    }
}

class XLSheetMarksTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // A job of one page on which `draw` runs at the page's end, the page started.
    std::vector<BYTE> Print(const std::string& name, const std::function<void(XLPDEV*)>& draw)
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        EXPECT_NE(dc.Context(), nullptr);
        if (!dc.Context()) return {};
        m_pdev = dc.Context();
        plvrendertest::CSpoolJob job(m_sample.Printer(), name);
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Marks", job.Id()));
        EXPECT_TRUE(OEMStartPage(dc.Surface()));
        EXPECT_EQ(XLEnsurePageStarted(dc.Context()), 0);
        XLLayoutState layout{};
        EXPECT_EQ(XLGetLayoutState(dc.Context(), &layout), 0);
        m_layout = layout;
        draw(dc.Context());
        EXPECT_TRUE(OEMSendPage(dc.Surface()));
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
        dc.Disable();
        m_path = job.Path();
        return job.Finish();
    }

    plvtest::CSampleDdm m_sample;
    XLPDEV* m_pdev = nullptr;
    XLLayoutState m_layout{};
    std::string m_path;
};

// The border pen is a quarter point: 2 pixels and an inset of 2 at 600 dpi, 4 and 3 at 1200.
TEST_F(XLSheetMarksTest, CellBordersSitInsideTheCellAtEachResolution)
{
    struct CRow
    {
        const char* resolution;
        LONG dpi;
        double pen;
        LONG inset;
    };
    for (const CRow row : {CRow{"DPI600", 600, 2, 2}, CRow{"DPI1200", 1200, 4, 3}}) {
        SCOPED_TRACE(row.resolution);
        m_sample.Devmode()->dmPrintQuality = m_sample.Devmode()->dmYResolution = static_cast<SHORT>(row.dpi);
        XLCellPlacement cell{};
        const std::vector<BYTE> job = Print(std::string("borders-") + row.resolution, [&](XLPDEV* pdev) {
            ASSERT_EQ(XLComputeCellMatrixEx(&cell, 0, &m_layout, 0, 1), 0);
            EXPECT_EQ(XLDrawCellBorders(pdev, 1), 0);
            EXPECT_EQ(pdev->pageMatrix.valid, 0u); // the cache was reset
        });
        ASSERT_EQ(m_layout.resolutionX, row.dpi);
        const CXLDecoded decoded = plvrendertest::DecodeJob(job);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        std::vector<double> widths;
        std::vector<CLine> lines;
        Lines(decoded, &widths, &lines);
        ASSERT_FALSE(widths.empty());
        EXPECT_EQ(widths.back(), row.pen);
        const LONG l = cell.left + row.inset, t = cell.top + row.inset, r = cell.right - row.inset,
                   b = cell.bottom - row.inset;
        const std::vector<CLine> expected = {{l, t, l, b}, {l, b, r, b}, {r, b, r, t}, {r, t, l, t}};
        ASSERT_GE(lines.size(), 4u);
        EXPECT_EQ(std::vector<CLine>(lines.end() - 4, lines.end()), expected);

        // The interpreter draws the border where the cell is: the inked box is the cell less the
        // inset, give or take the pen.
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, 150);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u);
        const plvrendertest::CRenderedPage& page = rendering.pages[0];
        const double scale = row.dpi / 150.0;
        EXPECT_NEAR(page.left, l / scale, 2);
        EXPECT_NEAR(page.top, t / scale, 2);
        EXPECT_NEAR(page.right, r / scale, 2);
        EXPECT_NEAR(page.bottom, b / scale, 2);
    }
}

// The corner and edge-centre marks of the sheet, dashed 40 and 10 at 600 dpi, 100 tenths of a
// millimetre long, inset by half the pen.
TEST_F(XLSheetMarksTest, SheetMarksStandAtTheCornersAndEdgeCentres)
{
    const std::vector<BYTE> job = Print("sheet-marks", [](XLPDEV* pdev) { EXPECT_EQ(XLDrawSheetMarks(pdev), 0); });
    const CXLDecoded decoded = plvrendertest::DecodeJob(job);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    std::vector<double> widths;
    std::vector<CLine> lines;
    Lines(decoded, &widths, &lines);
    const LONG W = static_cast<LONG>(static_cast<long long>(m_layout.sheetWidth) * 600 / 254);
    const LONG H = static_cast<LONG>(static_cast<long long>(m_layout.sheetHeight) * 600 / 254);
    const LONG g = 100 * 600 / 254, h = g, v = 2, w = 2, d = H - w, R = W - v;
    const std::vector<CLine> expected = {
        {v, d, v + g, d},     {v, d, v, d - h},     {v, w, v + g, w},     {v, w, v, w + h},
        {R, d, R - g, d},     {R, d, R, d - h},     {R, w, R - g, w},     {R, w, R, w + h},
        {W / 2 - g / 2, d, W / 2 + g / 2, d},      {W / 2 - g / 2, w, W / 2 + g / 2, w},
        {v, H / 2 + h / 2, v, H / 2 - h / 2},      {R, H / 2 + h / 2, R, H / 2 - h / 2},
    };
    ASSERT_GE(lines.size(), expected.size());
    EXPECT_EQ(std::vector<CLine>(lines.end() - expected.size(), lines.end()), expected);
    const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
    EXPECT_NE(std::find(ops.begin(), ops.end(), 0x70), ops.end()); // SetLineDash

    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, 150);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    const plvrendertest::CRenderedPage& page = rendering.pages[0];
    EXPECT_LE(page.left, 2u);
    EXPECT_LE(page.top, 2u);
    EXPECT_GE(page.right + 3, page.width);
    EXPECT_GE(page.bottom + 3, page.height);
}

TEST(XLCellMatrixTest, BuildsThePlacementBetweenTwoFlips)
{
    const XLMatrix cell{2, 0, 0, 2, 10, 20};
    XLMatrix out{};
    ASSERT_EQ(XLBuildCellMatrix(&cell, &out, 100, 5, 7, 50), 0);
    // A point through the cell matrix, flipped about 50, flipped about 100, moved by (5, 7).
    auto apply = [](const XLMatrix& m, float x, float y) {
        return std::pair<float, float>{x * m.m11 + y * m.m21 + m.dx, x * m.m12 + y * m.m22 + m.dy};
    };
    // A point is moved by (5, 7), flipped about 100, put through the cell matrix, flipped about 50.
    for (const auto& [x, y] : {std::pair<float, float>{0, 0}, {3, 4}, {-2, 9}}) {
        const float mx = x + 5, my = 100 - (y + 7);
        auto [cx, cy] = apply(cell, mx, my);
        cy = 50 - cy;
        const auto [ox, oy] = apply(out, x, y);
        EXPECT_FLOAT_EQ(ox, cx);
        EXPECT_FLOAT_EQ(oy, cy);
    }
}

TEST_F(XLSheetMarksTest, ScaledLayoutAndPaperTypeChecks)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    const XLScaledLayout layout{1000, 700, 2200, 1600, 100, 100, 2, 2};
    XLScaledPlacement placement{};
    ASSERT_EQ(XLSetupScaledLayout(pdev, &layout, &placement), 0);
    EXPECT_EQ(placement.columns, 2);
    EXPECT_EQ(placement.rows, 2);
    EXPECT_EQ(placement.mapping, 1u);
    EXPECT_EQ(placement.firstRow, 0);
    EXPECT_EQ(placement.lastRow, 1);
    EXPECT_EQ(placement.lastColumn, 1);
    EXPECT_FLOAT_EQ(placement.offsetX, 1000.0f * 600 / 254);

    // The bypass tray refuses a sheet without a paper type; a source of another kind asks the
    // device data, whose entries older than revision 0x200 allow everything.
    const XLLayoutPaper untyped{0, 2100, 2970}, typed{3, 2100, 2970};
    EXPECT_EQ(XLCheckBypassPaperType(pdev, &untyped, kXLSourceBypass), 0);
    EXPECT_EQ(XLCheckBypassPaperType(pdev, &untyped, kXLSourceKind7), 0);
    const DWORD revision = pdev->deviceData->keys.revision;
    pdev->deviceData->keys.revision = 0x1FF;
    for (WORD value : {1, 2, 3, 7, 15, 258, 999}) {
        EXPECT_EQ(XLTrayHasFlag(pdev, value, kXLTablePaperSources), 1) << value;
        EXPECT_EQ(XLTrayHasFlag(pdev, value, kXLTableMediaTypes), 1) << value;
    }
    EXPECT_EQ(XLCheckBypassPaperType(pdev, &typed, 3), 1);
    pdev->deviceData->keys.revision = revision;
    // A bypass paper type that the description does not allow with the current settings.
    m_sample.Manager().SetOptionString("BypassPaperType", "OHP");
    char option[32] = {};
    ASSERT_TRUE(OemGetCurrentOption(pdev->pluginPdev, "BypassPaperType", sizeof option, option));
    EXPECT_EQ(XLCheckBypassPaperType(pdev, &typed, kXLSourceBypass),
              OemIsBypassPaperTypeAllowed(pdev->pluginPdev, option) && XLTrayHasFlag(pdev, 4, kXLTablePaperSources)
                  ? 1
                  : 0);
}

} // namespace

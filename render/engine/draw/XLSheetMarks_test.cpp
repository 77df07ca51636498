#include "render/engine/draw/XLSheetMarks.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/device_data.h"
#include "render/engine/devdata/XLDddFile.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/params/param_engine.h"
#include "render/shell/bridges/oem_bridges.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/ddd_bytes.h"
#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/page_check.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
    // The twelve marks of the fixture's sheet at 600 dpi: the corners' two arms, then the centres
    // of the bottom and top edges, then of the left and right edges.
    std::vector<CLine> SheetMarkLines() const
    {
        const LONG W = static_cast<LONG>(static_cast<long long>(m_layout.sheetWidth) * 600 / 254);
        const LONG H = static_cast<LONG>(static_cast<long long>(m_layout.sheetHeight) * 600 / 254);
        const LONG g = 100 * 600 / 254, h = g, v = 2, w = 2, d = H - w, R = W - v;
        return {
            {v, d, v + g, d},     {v, d, v, d - h},     {v, w, v + g, w},     {v, w, v, w + h},
            {R, d, R - g, d},     {R, d, R, d - h},     {R, w, R - g, w},     {R, w, R, w + h},
            {W / 2 - g / 2, d, W / 2 + g / 2, d},      {W / 2 - g / 2, w, W / 2 + g / 2, w},
            {v, H / 2 + h / 2, v, H / 2 - h / 2},      {R, H / 2 + h / 2, R, H / 2 - h / 2},
        };
    }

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
    const std::vector<CLine> expected = SheetMarkLines();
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

// The picture of lines given in 600-dpi pixels at a quarter of that, each line dashed 40 on and
// 10 off from its start when `dashed`.
void DrawReference(plvrendertest::CRgbImage* picture, const std::vector<CLine>& lines, bool dashed)
{
    for (const CLine& line : lines) {
        const LONG dx = line.x2 > line.x1 ? 1 : line.x2 < line.x1 ? -1 : 0;
        const LONG dy = line.y2 > line.y1 ? 1 : line.y2 < line.y1 ? -1 : 0;
        const LONG length = std::max(std::abs(line.x2 - line.x1), std::abs(line.y2 - line.y1));
        for (LONG step = 0; step <= length; ++step) {
            if (dashed && step % 50 >= 40) continue;
            const LONG x = (line.x1 + dx * step) / 4, y = (line.y1 + dy * step) / 4;
            if (x < 0 || y < 0 || x >= static_cast<LONG>(picture->width) || y >= static_cast<LONG>(picture->height))
                continue;
            unsigned char* pixel = picture->At(static_cast<unsigned>(x), static_cast<unsigned>(y));
            pixel[0] = pixel[1] = pixel[2] = 0;
        }
    }
}

// A sheet of several cells: each cell gets its border and the sheet its marks, as the layout
// places them, and the interpreter shows exactly those lines.
TEST_F(XLSheetMarksTest, BordersAndMarksOfASheetOfSeveralCells)
{
    constexpr DWORD kCells = 2;
    std::vector<CLine> borders;
    const std::vector<BYTE> job = Print("several-cells", [&](XLPDEV* pdev) {
        XLLayoutState layout = m_layout;
        layout.cells = layout.cellsUsed = kCells;
        for (DWORD i = 0; i < kCells; ++i) {
            XLCellPlacement cell{};
            ASSERT_EQ(XLComputeCellMatrixEx(&cell, 0, &layout, i, kCells), 0) << i;
            const LONG l = cell.left + 2, t = cell.top + 2, r = cell.right - 2, b = cell.bottom - 2;
            borders.insert(borders.end(), {{l, t, l, b}, {l, b, r, b}, {r, b, r, t}, {r, t, l, t}});
        }
        EXPECT_EQ(XLDrawCellBordersOf(pdev, &layout, kCells), 0);
        EXPECT_EQ(XLDrawSheetMarksOf(pdev, &layout), 0);
        EXPECT_EQ(XLDrawCellBordersOf(pdev, nullptr, kCells), -1);
    });
    const CXLDecoded decoded = plvrendertest::DecodeJob(job);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    std::vector<double> widths;
    std::vector<CLine> lines;
    Lines(decoded, &widths, &lines);
    const std::vector<CLine> marks = SheetMarkLines();
    // The borders of both cells, then the marks.
    ASSERT_GE(lines.size(), borders.size() + marks.size());
    const auto first = lines.end() - static_cast<std::ptrdiff_t>(borders.size() + marks.size());
    EXPECT_EQ(std::vector<CLine>(first, first + static_cast<std::ptrdiff_t>(borders.size())), borders);
    EXPECT_EQ(std::vector<CLine>(first + static_cast<std::ptrdiff_t>(borders.size()),
                                 first + static_cast<std::ptrdiff_t>(borders.size() + marks.size())),
              marks);

    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, 150);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    const plvrendertest::CRenderedPage& page = rendering.pages[0];
    plvrendertest::CRgbImage expected(page.width, page.height);
    DrawReference(&expected, borders, false);
    DrawReference(&expected, marks, true);
    const plvrendertest::CPageCheck check = plvrendertest::CheckPage(page.image, expected, m_path + ".diff.png");
    EXPECT_TRUE(check.ok) << check.Describe();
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

    // The bypass tray and source kind 7 refuse a sheet without a paper type.
    const XLLayoutPaper untyped{0, 2100, 2970};
    EXPECT_EQ(XLCheckBypassPaperType(pdev, &untyped, kXLSourceBypass), 0);
    EXPECT_EQ(XLCheckBypassPaperType(pdev, &untyped, kXLSourceKind7), 0);
}

// Device data of the tests' own: the bypass tray (4), source 7 and media type 5 marked not
// allowed, source 1 and media type 2 allowed, at the revision that keeps the entries' flags
// (0x200) and at the one before it (0x1FF), whose entries have none.
XLDeviceData* DeviceDataFixture(uint32_t revision)
{
    using plvrendertest::Bytes;
    plvrendertest::CFixture f;
    f.revision = revision;
    f.nodes = {{17, 1, false, plvrendertest::RangeBody(2100, 2100, 2970, 2970)}};
    auto value = [&](int type, uint16_t key, const char* name, uint8_t flag) {
        Bytes body;
        plvrendertest::PutText(body, plvrendertest::Complemented(name));
        plvrendertest::Put16(body, 1); // range
        plvrendertest::Put16(body, 0); // attribute
        for (int list = 0; list < 2; ++list) {
            plvrendertest::Put32(body, 0);
            plvrendertest::Put16(body, 0);
        }
        if (revision >= 0x200) plvrendertest::Put8(body, flag);
        f.nodes.push_back({type, key, false, body});
    };
    value(kXLDddNodeValueA, 1, "Tray 1", 1);
    value(kXLDddNodeValueA, kXLSourceBypass, "Bypass Tray", 0);
    value(kXLDddNodeValueA, kXLSourceKind7, "Source 7", 0);
    value(kXLDddNodeValueB, 2, "Plain", 1);
    value(kXLDddNodeValueB, 5, "Transparency", 0);
    Bytes ddd, cdd;
    f.Build(ddd, cdd);
    auto* data = new XLDeviceData{};
    if (XLOpenDeviceDataBytes(ddd, cdd, u"FIXTURE.DDD", &data->keys, &data->values) != kXLDddOk) {
        delete data;
        return nullptr;
    }
    return data;
}

TEST_F(XLSheetMarksTest, DeviceDataRevisionAndBypassPaperType)
{
    plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
    XLPDEV* pdev = dc.Context();
    ASSERT_NE(pdev, nullptr);
    // The sheet's media type, which the check asks the device data about, is none of the
    // fixture's refused ones.
    const UINT_PTR media = XLGetEffectiveParam(pdev, 266, kXLTypeUShort, 2);
    ASSERT_NE(media, 5u);
    XLDeviceData* const own = pdev->deviceData;
    struct CRow
    {
        uint32_t revision;
        WORD value, key;
        int allowed;
    };
    const CRow rows[] = {
        {0x200, 1, kXLTablePaperSources, 1}, {0x200, kXLSourceBypass, kXLTablePaperSources, 0},
        {0x200, kXLSourceKind7, kXLTablePaperSources, 0}, {0x200, 9, kXLTablePaperSources, 1},
        {0x200, 2, kXLTableMediaTypes, 1},   {0x200, 5, kXLTableMediaTypes, 0},
        {0x200, 5, kXLTablePaperSources, 1}, // a media type's key in the other table
        {0x1FF, 1, kXLTablePaperSources, 1}, {0x1FF, kXLSourceBypass, kXLTablePaperSources, 1},
        {0x1FF, kXLSourceKind7, kXLTablePaperSources, 1}, {0x1FF, 9, kXLTablePaperSources, 1},
        {0x1FF, 2, kXLTableMediaTypes, 1},   {0x1FF, 5, kXLTableMediaTypes, 1},
    };
    // The paper type a bypass sheet may take: the model sends those the duplex unit takes.
    struct CBypass
    {
        uint32_t revision;
        const char* paperType;
        WORD source;
        int allowed;
    };
    const CBypass bypass[] = {
        {0x1FF, "Plain", kXLSourceBypass, 1}, {0x1FF, "Thick1", kXLSourceBypass, 1},
        {0x1FF, "OHP", kXLSourceBypass, 0},   {0x1FF, "Envelope", kXLSourceBypass, 0},
        {0x200, "Plain", kXLSourceBypass, 0}, // the tray itself is refused
        {0x1FF, "OHP", kXLSourceKind7, 1},    {0x200, "OHP", kXLSourceKind7, 0},
        {0x200, "OHP", 1, 1},
    };
    const XLLayoutPaper typed{3, 2100, 2970};
    for (const uint32_t revision : {0x200u, 0x1FFu}) {
        SCOPED_TRACE(revision);
        XLDeviceData* fixture = DeviceDataFixture(revision);
        ASSERT_NE(fixture, nullptr);
        pdev->deviceData = fixture;
        EXPECT_EQ(fixture->keys.revision, revision);
        for (const CRow& row : rows) {
            if (row.revision != revision) continue;
            EXPECT_EQ(XLTrayHasFlag(pdev, row.value, row.key), row.allowed) << row.value << " in " << row.key;
        }
        for (const CBypass& row : bypass) {
            if (row.revision != revision) continue;
            m_sample.Manager().SetOptionString("BypassPaperType", row.paperType);
            EXPECT_EQ(XLCheckBypassPaperType(pdev, &typed, row.source), row.allowed)
                << row.paperType << " from " << row.source;
        }
        pdev->deviceData = own;
        XLFreeDeviceData(fixture);
    }
}

} // namespace

// The booklet creep on the printed sheets: folded together, the inner sheets of a booklet stand
// out past the outer ones, so the pages of each inner sheet move towards the fold. The sheets are
// rendered by the independent interpreter and the marks of each half compared with the same
// booklet printed without creep.
#include "render/shell/job/pages/sheets.h"

#include "render/engine/XLPDEV.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int kCreepDpi = 100;

// The rows of a half of a rendered sheet (the sheet as fed is cut across the middle, where it
// is folded) that hold a dark pixel: the first and the last.
struct CCreepHalfMarks
{
    int top = -1, bottom = -1;
};

CCreepHalfMarks CreepMarksOf(const plvrendertest::CRenderedPage& page, bool upperHalf)
{
    CCreepHalfMarks marks;
    const unsigned from = upperHalf ? 0 : page.height / 2, to = upperHalf ? page.height / 2 : page.height;
    for (unsigned y = from; y < to; ++y)
        for (unsigned x = 0; x < page.width; ++x) {
            const unsigned char* p = page.image.At(x, y);
            if (p[0] < 100 && p[1] < 100 && p[2] < 100) {
                if (marks.top < 0) marks.top = static_cast<int>(y);
                marks.bottom = static_cast<int>(y);
                break;
            }
        }
    return marks;
}

class BookletCreepTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }
    void Set(const char* feature, const char* option)
    {
        ASSERT_EQ(m_sample.Manager().SetOptionString(feature, option), S_OK) << feature << " " << option;
    }

    // A booklet of `pages` pages, each a black square in the middle of its printable area,
    // rendered; the creep settings of the job are read back from its layout.
    plvrendertest::CRendering Print(const std::string& name, int pages, XLLayoutSettings* layout)
    {
        std::vector<std::function<void(SURFOBJ*, XLPDEV*)>> drawn;
        for (int i = 0; i < pages; ++i)
            drawn.emplace_back([layout](SURFOBJ* surface, XLPDEV* pdev) {
                RECTL square{2000, 3000, 2900, 3900};
                BRUSHOBJ brush{};
                brush.iSolidColor = 0;
                EXPECT_TRUE(OEMBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &square, nullptr, nullptr, &brush,
                                      nullptr, 0xF0F0));
                *layout = pdev->layoutSettings;
            });
        const plvrendertest::CPrintedJob job =
            plvrendertest::PrintPages(&m_sample.Manager(), m_sample.Printer(), name, drawn);
        return plvrendertest::RenderJob(job.path, kCreepDpi);
    }

    plvtest::CSampleDdm m_sample;
};

// A booklet of 12 pages: 3 sheets, 6 sides. With a creep of 3 mm the outer sheet keeps its
// pages where they were, the middle sheet moves them 1.5 mm towards the fold and the inner one
// 3 mm; on both sides of a sheet, the lower half up and the upper half down.
TEST_F(BookletCreepTest, InnerSheetsMoveTheirPagesTowardsTheFold)
{
    constexpr int kPages = 12;
    Set("PageLayout", "Booklet");
    XLLayoutSettings plain{};
    const plvrendertest::CRendering without = Print("creep-off.prn", kPages, &plain);
    ASSERT_TRUE(without.ok) << without.output;
    EXPECT_EQ(plain.creepOn, 0);

    Set("BookletCreep", "On");
    Set("CreepPaperThickness", "Custom");
    Set("CreepSize", "30");
    XLLayoutSettings creeping{};
    const plvrendertest::CRendering with = Print("creep-on.prn", kPages, &creeping);
    ASSERT_TRUE(with.ok) << with.output;
    EXPECT_EQ(creeping.creepOn, 1);
    EXPECT_EQ(creeping.creepSize, 30);

    ASSERT_EQ(without.pages.size(), 6u);
    ASSERT_EQ(with.pages.size(), 6u);
    const double fullCreep = 3.0 / 25.4 * kCreepDpi; // 11.8 pixels
    for (size_t side = 0; side < with.pages.size(); ++side) {
        SCOPED_TRACE("side " + std::to_string(side));
        const double expected = fullCreep * static_cast<double>(side / 2) / 2.0;
        for (const bool upper : {true, false}) {
            SCOPED_TRACE(upper ? "upper half" : "lower half");
            const CCreepHalfMarks before = CreepMarksOf(without.pages[side], upper);
            const CCreepHalfMarks after = CreepMarksOf(with.pages[side], upper);
            ASSERT_GE(before.top, 0);
            ASSERT_GE(after.top, 0);
            // The square keeps its size and moves towards the middle of the sheet.
            EXPECT_NEAR(after.bottom - after.top, before.bottom - before.top, 1);
            const double moved = upper ? after.top - before.top : before.top - after.top;
            EXPECT_NEAR(moved, expected, 1.5);
        }
    }
}

// The creep of one cell: the creep size times its index over the count, in pixels of the
// sheet's resolution; an index past the count counts as the count, and without steps or size
// nothing moves.
TEST(BookletCreepShift, GrowsWithTheIndexOfTheSheet)
{
    struct Row
    {
        WORD count, index;
        LONG size, resolution;
        float pixels;
    } rows[] = {
        {2, 0, 30, 600, 0.0f},   {2, 1, 30, 600, 35.43f}, {2, 2, 30, 600, 70.87f}, {2, 5, 30, 600, 70.87f},
        {4, 3, 20, 1200, 70.87f}, {0, 0, 30, 600, 0.0f},  {3, 3, 0, 600, 0.0f},     {3, 3, 30, 0, 0.0f},
    };
    for (const Row& row : rows) {
        XLBookletCell cell{};
        cell.creepCount = row.count;
        cell.creepIndex = row.index;
        cell.creepSize = row.size;
        cell.resolutionY = row.resolution;
        EXPECT_NEAR(XLBookletCreepShift(&cell), row.pixels, 0.01f)
            << row.count << " " << row.index << " " << row.size << " " << row.resolution;
    }
    EXPECT_EQ(XLBookletCreepShift(nullptr), 0.0f);
}

} // namespace

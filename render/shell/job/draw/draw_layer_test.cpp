/*
 * Checks the clip selection and the path writer through whole print jobs: each test draws through
 * a sample printer, then decodes the finished stream or renders it and compares pixels. Comments
 * written into the stream mark where a step begins, so the operators each step caused can be
 * picked out afterwards. The expected pictures are computed from plain geometry, in page
 * coordinates at device resolution, apart from the code under test.
 */
#include "render/shell/job/draw/draw_layer.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/color/XLColorConv.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/image/XLImage.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/page_check.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace drawlayertest {

constexpr int kDeviceDpi = 600;
constexpr int kRenderDpi = 75;
// 600 / 75 = 8 device pixels to a rendered pixel, along each axis.
constexpr int kScale = kDeviceDpi / kRenderDpi;
constexpr BYTE kOpComment = 0x47;
constexpr BYTE kOpSetClipReplace = 0x62;
constexpr BYTE kOpSetClipRectangle = 0x68;
constexpr BYTE kOpSetClipToPage = 0x69;
constexpr BYTE kOpSetClipMode = 0x7F;
constexpr BYTE kOpSetCursor = 0x6B;
constexpr BYTE kOpBezierPath = 0x93;
constexpr BYTE kOpBezierRelPath = 0x95;
constexpr BYTE kOpLinePath = 0x9B;
constexpr BYTE kOpLineRelPath = 0x9D;

// Whole pixels as 28.4 fixed point: 100 becomes 1600, which the path writer shifts back to 100.
POINTFIX Fix(LONG x, LONG y)
{
    return POINTFIX{x * 16, y * 16};
}

// A closed figure of straight lines as a path object.
struct CPolygon
{
    PATHOBJ* path = EngCreatePath();
    // Needs at least one point. The last side is not given as a line; closing the figure draws it.
    explicit CPolygon(const std::vector<POINTL>& points)
    {
        EXPECT_TRUE(PATHOBJ_bMoveTo(path, Fix(points[0].x, points[0].y)));
        std::vector<POINTFIX> rest;
        for (size_t i = 1; i < points.size(); ++i) rest.push_back(Fix(points[i].x, points[i].y));
        EXPECT_TRUE(PATHOBJ_bPolyLineTo(path, rest.data(), static_cast<ULONG>(rest.size())));
        EXPECT_TRUE(PATHOBJ_bCloseFigure(path));
    }
    // The destructor deletes the path, so a copy would delete it twice.
    CPolygon(const CPolygon&) = delete;
    CPolygon& operator=(const CPolygon&) = delete;
    ~CPolygon() { EngDeletePath(path); }
};

// Owns an engine clip object for the length of a test. As created it is trivial; the tests turn it
// into a rectangle or a path.
struct CClip
{
    CLIPOBJ* clip = EngCreateClip();
    CClip() = default;
    CClip(const CClip&) = delete;
    CClip& operator=(const CClip&) = delete;
    ~CClip() { EngDeleteClip(clip); }
};

// A diamond whose corners touch the middles of the sides of (600, 600)-(1400, 1400).
bool InDiamond(double x, double y)
{
    // The four sides satisfy |dx| + |dy| = 400: (1200, 1100) gives 300 and is inside, (1300, 1200)
    // gives 500 and is outside, though both lie in the bounding square.
    return std::abs(x - 1000) + std::abs(y - 1000) < 400;
}

// Runs drawing callbacks as real jobs through the driver's document and page hooks. Print leaves
// m_lastPath and m_offset behind for rendering and comparing, so both belong to the last job
// printed.
class XLSelectClipTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // A job of one page a drawing.
    std::vector<BYTE> Print(const std::vector<std::function<void(SURFOBJ*, XLPDEV*)>>& pages)
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        EXPECT_NE(dc.Context(), nullptr);
        // The expectation above does not stop the function, and everything below needs a context.
        if (!dc.Context()) return {};
        // Where the printable area starts on the sheet. Drawings count from it, the rendered page
        // from the sheet's corner, so the comparison has to subtract it.
        m_offset = dc.Gdi().ptlPhysOffset;
        plvrendertest::CSpoolJob job(m_sample.Printer(), "clip.prn");
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Clips", job.Id()));
        for (const auto& draw : pages) {
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            draw(dc.Surface(), dc.Context());
            EXPECT_TRUE(OEMSendPage(dc.Surface()));
        }
        EXPECT_TRUE(OEMEndDoc(dc.Surface(), 0));
        // The device context is shut down before the job is finished and its bytes are read.
        dc.Disable();
        m_lastPath = job.Path();
        return job.Finish();
    }

    plvtest::CSampleDdm m_sample;
    std::string m_lastPath;
    POINTL m_offset{};
};

// The operators written after the comment `mark`, up to the next comment.
std::vector<BYTE> OperatorsAfter(const plvrendertest::CXLDecoded& decoded, const std::string& mark)
{
    // The texts are in stream order, so the n-th comment operator belongs to the n-th text.
    const std::vector<std::string> comments = plvrendertest::Comments(decoded);
    std::vector<BYTE> ops;
    size_t seen = 0;
    bool inside = false;
    for (const plvrendertest::CXLItem& item : decoded.items) {
        if (item.kind != plvrendertest::CXLItem::EKind::Operator) continue;
        if (item.op == kOpComment) {
            // Each comment either opens the wanted section or closes it; sections with the same
            // text would be joined.
            inside = seen < comments.size() && comments[seen] == mark;
            ++seen;
            continue;
        }
        if (inside) ops.push_back(item.op);
    }
    return ops;
}

// Of those, the clip operators and NewPath.
std::vector<BYTE> ClipOperatorsAfter(const plvrendertest::CXLDecoded& decoded, const std::string& mark)
{
    // Drops cursor, line and other operators, so that a step's expectation names only what the
    // selection decides.
    std::vector<BYTE> ops;
    for (const BYTE op : OperatorsAfter(decoded, mark))
        if (op == kOpSetClipReplace || op == kOpSetClipRectangle || op == kOpSetClipToPage ||
            op == kOpSetClipMode || op == kXLOpNewPath)
            ops.push_back(op);
    return ops;
}

// The clip selection walks its four states: the page, a rectangle (set directly over the page or
// inside the kept one, after a reset otherwise, not again when it is the kept one), a path (not
// again while the cache finds it in force), and a clip to be reset first. A rectangle that holds
// the whole drawing takes an active clip away; a stored path without points is a failed clip.
TEST_F(XLSelectClipTest, WalksItsClipStates)
{
    // outer does not hold cut, whose left edge 500 lies before 600, so the rectangle must be
    // written; it does hold within (800 to 900), so there the page is enough.
    const RECTL outer{600, 600, 1400, 1400}, inner{700, 700, 1300, 1300};
    const RECTL cut{500, 500, 900, 900}, within{800, 800, 900, 900};
    CPolygon diamond({{1000, 600}, {1400, 1000}, {1000, 1400}, {600, 1000}});
    // One selection with what it must answer, the clip state it must leave and the clip operators
    // it must write, in order.
    struct CStep
    {
        std::string name;
        std::function<int(XLPDEV*)> select;
        int answer;
        DWORD state;
        std::vector<BYTE> ops;
    };
    CClip rect, smaller, complex, trivial;
    PlvClipSetRectangle(rect.clip, outer);
    PlvClipSetRectangle(smaller.clip, inner);
    ASSERT_TRUE(PlvClipSetPath(complex.clip, diamond.path));
    ASSERT_EQ(complex.clip->iDComplexity, DC_COMPLEX);
    // Exactly one record and no room for points: the size equals 1 x sizeof(PATHDATA), which the
    // selection refuses. With a record count of 0 it is refused before the size matters.
    const BYTE recordsOnly[sizeof(PATHDATA)] = {};
    const XLStoredClipPath noPoints{recordsOnly, sizeof recordsOnly, 1};
    const XLStoredClipPath noRecords{recordsOnly, sizeof recordsOnly, 0};
    // A record that claims no points in a copy with room for one.
    BYTE roomForOne[sizeof(PATHDATA) + sizeof(POINTFIX)] = {};
    // Passes the size test, being one point longer than its record, and is refused because the
    // counts add up to 0.
    const XLStoredClipPath emptyRecord{roomForOne, sizeof roomForOne, 1};
    // Each step starts from the state the one before left, so the order is part of the test. The
    // refused stored paths must leave the path clip in force, and the rectangle after them must
    // reset to the page although it lies inside the rectangle last kept.
    const std::vector<CStep> steps = {
        {"no clip at the page's start",
         [&](XLPDEV* p) { return XLSelectClip(p, nullptr, 0, nullptr, nullptr); },
         1,
         kXLClipStateNone,
         {kOpSetClipToPage}},
        {"a rectangle that cuts the drawing",
         [&](XLPDEV* p) { return XLSelectClip(p, rect.clip, 0, &cut, nullptr); },
         1,
         kXLClipStateRectangle,
         {kOpSetClipRectangle}},
        {"the kept rectangle again",
         [&](XLPDEV* p) { return XLSelectClip(p, rect.clip, 0, &cut, nullptr); },
         1,
         kXLClipStateRectangle,
         {}},
        {"a rectangle inside the kept one",
         [&](XLPDEV* p) { return XLSelectClip(p, smaller.clip, 0, &cut, nullptr); },
         1,
         kXLClipStateRectangle,
         {kOpSetClipRectangle}},
        {"a larger rectangle resets first",
         [&](XLPDEV* p) { return XLSelectClip(p, rect.clip, 0, &cut, nullptr); },
         1,
         kXLClipStateRectangle,
         {kOpSetClipToPage, kOpSetClipRectangle}},
        {"a rectangle holding the drawing",
         [&](XLPDEV* p) { return XLSelectClip(p, rect.clip, 0, &within, nullptr); },
         1,
         kXLClipStateNone,
         {kOpSetClipToPage}},
        {"a path",
         [&](XLPDEV* p) { return XLSelectClip(p, complex.clip, 0, &cut, nullptr); },
         1,
         kXLClipStatePath,
         {kXLOpNewPath, kOpSetClipMode, kOpSetClipReplace}},
        {"the same path",
         [&](XLPDEV* p) { return XLSelectClip(p, complex.clip, 0, &cut, nullptr); },
         1,
         kXLClipStatePath,
         {}},
        {"a stored path without points",
         [&](XLPDEV* p) { return XLSelectClip(p, complex.clip, 0, nullptr, &noPoints); },
         0,
         kXLClipStatePath,
         {}},
        {"a stored path without records",
         [&](XLPDEV* p) { return XLSelectClip(p, complex.clip, 0, nullptr, &noRecords); },
         0,
         kXLClipStatePath,
         {}},
        {"a stored record of no points",
         [&](XLPDEV* p) { return XLSelectClip(p, complex.clip, 0, nullptr, &emptyRecord); }, 0, kXLClipStatePath, {}},
        {"a rectangle over a path resets first",
         [&](XLPDEV* p) { return XLSelectClip(p, smaller.clip, 0, &cut, nullptr); },
         1,
         kXLClipStateRectangle,
         {kOpSetClipToPage, kOpSetClipRectangle}},
        {"a clip written past the selection",
         [&](XLPDEV* p) {
             // As a direct image leaves it: its own rectangle, and the state to be reset.
             EXPECT_EQ(XLSetClipRectangle(p, POINTL{0, 0}, POINTL{100, 100}), 0);
             // Set by hand to stand for code that writes its own clip and then asks for a reset.
             p->clip.kind = kXLClipStateReset;
             // This is the rectangle kept by the step before, so its words still match; the reset
             // state must force it to be written again all the same.
             return XLSelectClip(p, smaller.clip, 0, &cut, nullptr);
         },
         1,
         kXLClipStateRectangle,
         {kOpSetClipRectangle, kOpSetClipToPage, kOpSetClipRectangle}},
        {"a trivial clip",
         [&](XLPDEV* p) { return XLSelectClip(p, trivial.clip, 0, nullptr, nullptr); },
         1,
         kXLClipStateNone,
         {kOpSetClipToPage}},
    };
    const std::vector<BYTE> job = Print({[&](SURFOBJ*, XLPDEV* pdev) {
        ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
        for (const CStep& step : steps) {
            SCOPED_TRACE(step.name);
            // Marks the step in the stream; the second loop finds its operators by this text.
            ASSERT_EQ(XLComment(pdev, step.name.c_str()), 0);
            EXPECT_EQ(step.select(pdev), step.answer);
            EXPECT_EQ(pdev->clip.kind, step.state);
        }
    }});
    // The operators can be checked only now, as the stream is complete once the job has ended.
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(job);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    for (const CStep& step : steps) {
        SCOPED_TRACE(step.name);
        EXPECT_EQ(ClipOperatorsAfter(decoded, step.name), step.ops);
    }
    // Matching operators are not enough: the interpreter must also accept the stream as a whole.
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    EXPECT_TRUE(rendering.ok) << rendering.output;
}

// What the clips leave on the page: a fill and an image under a path clip show only inside it; a
// fill under a rectangle that holds it is drawn whole after a path clip; images queued with such
// clips are drawn with them at the page's end.
TEST_F(XLSelectClipTest, PathClipsCutFillsAndImages)
{
    CPolygon diamond({{1000, 600}, {1400, 1000}, {1000, 1400}, {600, 1000}});
    CClip complex, holding;
    ASSERT_TRUE(PlvClipSetPath(complex.clip, diamond.path));
    // Holds the rectangle drawn beside the diamond on every side, so that drawing must come out
    // whole even straight after a path clip.
    PlvClipSetRectangle(holding.clip, RECTL{1500, 500, 2300, 1500});
    HSURF bitmap = EngCreateBitmap(SIZEL{40, 40}, 0, BMF_24BPP, BMF_TOPDOWN, nullptr);
    SURFOBJ* source = EngLockSurface(bitmap);
    for (LONG y = 0; y < 40; ++y) {
        BYTE* row = static_cast<BYTE*>(source->pvScan0) + static_cast<ptrdiff_t>(source->lDelta) * y;
        // Pixels are stored blue, green, red: 0, 130, 250 here is the colour 250, 130, 0 expected
        // on the page.
        for (LONG x = 0; x < 40; ++x) row[x * 3] = 0, row[x * 3 + 1] = 130, row[x * 3 + 2] = 250;
    }
    Print({
        [&](SURFOBJ* s, XLPDEV*) {
            // 0xDC1E28 is red 220, green 30, blue 40, the values the first expected page uses.
            BRUSHOBJ* red = PlvBrushCreateSolid(0xDC1E28);
            RECTL box{500, 500, 1500, 1500}, beside{1600, 600, 2200, 1400};
            // ROP4 0xF0F0 fills with the brush and needs no source. The box covers the diamond's
            // whole bounding square, so only the clip can give the fill its shape.
            EXPECT_TRUE(OEMBitBlt(s, nullptr, nullptr, complex.clip, nullptr, &box, nullptr, nullptr, red,
                                  nullptr, 0xF0F0));
            EXPECT_TRUE(OEMBitBlt(s, nullptr, nullptr, holding.clip, nullptr, &beside, nullptr, nullptr, red,
                                  nullptr, 0xF0F0));
            PlvBrushDelete(red);
        },
        [&](SURFOBJ* s, XLPDEV*) {
            // 40 x 40 pixels stretched to 1000 x 1000, 25 times along each axis; the image has one
            // colour, so scaling cannot blur the comparison.
            RECTL box{500, 500, 1500, 1500}, from{0, 0, 40, 40};
            EXPECT_TRUE(OEMStretchBlt(s, source, nullptr, complex.clip, nullptr, nullptr, nullptr, &box,
                                      &from, nullptr, COLORONCOLOR));
        },
        [&](SURFOBJ* s, XLPDEV* pdev) {
            // Images that wait for the colour plug-in keep their clips until the page's end.
            ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
            XLColorConv* cc = XLColorConvOf(pdev);
            ASSERT_NE(cc, nullptr);
            ASSERT_NE(pdev->imageQueue, nullptr);
            // The batch is opened by hand, through the flag and the kind together, so that the
            // images below are queued instead of written.
            cc->imageFlags |= kXLImgBatch;
            pdev->imageQueue->batch.kind = 3;
            RECTL box{500, 500, 1500, 1500}, beside{1600, 600, 2200, 1400}, from{0, 0, 40, 40};
            EXPECT_TRUE(OEMStretchBlt(s, source, nullptr, complex.clip, nullptr, nullptr, nullptr, &box, &from, nullptr,
                                      COLORONCOLOR));
            EXPECT_TRUE(OEMStretchBlt(s, source, nullptr, holding.clip, nullptr, nullptr, nullptr, &beside, &from,
                                      nullptr, COLORONCOLOR));
            // Both images must still be waiting here. By the time they are written, the clip
            // objects' selection has moved on, so each needs the clip stored with it.
            EXPECT_EQ(pdev->imageQueue->count, 2u);
            // Closed again before the page is sent.
            pdev->imageQueue->batch.kind = 0;
        },
    });
    EngDeleteSurface(bitmap);
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 3u);
    using CShape = std::function<std::optional<std::array<BYTE, 3>>(double, double)>;
    // One function a page, giving the colour expected at a point or nothing where the page stays
    // blank. The rectangles are half open, as the drawing calls take them: 1600 belongs to the
    // area, 2200 does not.
    const CShape shapes[3] = {
        [](double x, double y) -> std::optional<std::array<BYTE, 3>> {
            if (InDiamond(x, y) || (x >= 1600 && x < 2200 && y >= 600 && y < 1400))
                return std::array<BYTE, 3>{220, 30, 40};
            return std::nullopt;
        },
        [](double x, double y) -> std::optional<std::array<BYTE, 3>> {
            if (InDiamond(x, y)) return std::array<BYTE, 3>{250, 130, 0};
            return std::nullopt;
        },
        [](double x, double y) -> std::optional<std::array<BYTE, 3>> {
            if (InDiamond(x, y) || (x >= 1600 && x < 2200 && y >= 600 && y < 1400))
                return std::array<BYTE, 3>{250, 130, 0};
            return std::nullopt;
        },
    };
    const char* names[3] = {"fills", "image", "queued images"};
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(names[i]);
        const plvrendertest::CRenderedPage& page = rendering.pages[i];
        plvrendertest::CRgbImage expected(page.width, page.height);
        // Takes the centre of each rendered pixel back to page coordinates: column 137 lies at
        // 137.5 x 8 = 1100 device pixels, and with an offset of 100 that is 1000, the diamond's
        // middle.
        for (unsigned y = 0; y < page.height; ++y)
            for (unsigned x = 0; x < page.width; ++x)
                if (const auto c =
                        shapes[i]((x + 0.5) * kScale - m_offset.x, (y + 0.5) * kScale - m_offset.y)) {
                    unsigned char* p = expected.At(x, y);
                    p[0] = (*c)[0], p[1] = (*c)[1], p[2] = (*c)[2];
                }
        // A page that differs gets a picture of its own, numbered from 1, next to the job file.
        const plvrendertest::CPageCheck check = plvrendertest::CheckPage(
            page.image, expected, m_lastPath + ".diff" + std::to_string(i + 1) + ".png");
        // Does not stop the loop, so one wrong page does not hide the state of the others.
        EXPECT_TRUE(check.ok) << check.Describe();
    }
}

// The path writer: a curve record must hold whole curves (a record of 4 points fails with
// ERROR_INVALID_PARAMETER); a record that closes its figure ends with CloseSubPath.
TEST_F(XLSelectClipTest, PathRecordsAndTheirCurves)
{
    // The first point becomes the cursor and the second a line; the curves of the next record go
    // on from (200, 100).
    POINTFIX start[2] = {Fix(100, 100), Fix(200, 100)};
    POINTFIX four[4] = {Fix(250, 150), Fix(300, 200), Fix(300, 250), Fix(250, 300)};
    POINTFIX three[3] = {Fix(250, 150), Fix(300, 200), Fix(200, 300)};
    // The second record begins no sub-path, so all 4 points count as curve points, and 4 is no
    // multiple of 3.
    const PATHDATA bad[2] = {{PD_BEGINSUBPATH, 2, start}, {PD_BEZIERS, 4, four}};
    // Three points make one curve, and the close flag on the same record must put CloseSubPath
    // after it.
    const PATHDATA good[2] = {{PD_BEGINSUBPATH, 2, start},
                              {PD_BEZIERS | PD_ENDSUBPATH | PD_CLOSEFIGURE, 3, three}};
    const std::vector<BYTE> job = Print({[&](SURFOBJ*, XLPDEV* pdev) {
        ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
        ASSERT_EQ(XLComment(pdev, "bad"), 0);
        // Cleared first, so that the error read below can only come from this call.
        SetLastError(0);
        EXPECT_EQ(XLWritePathObj(pdev, nullptr, nullptr, bad, 2), 0);
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        ASSERT_EQ(XLComment(pdev, "good"), 0);
        EXPECT_EQ(XLWritePathObj(pdev, nullptr, nullptr, good, 2), 1);
        // Fails before NewPath is written, so it adds nothing to the operators after "good".
        EXPECT_EQ(XLWritePathObj(pdev, nullptr, nullptr, nullptr, 0), 0) << "neither a path nor records";
    }});
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(job);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // The operators after each comment, a relative run counted as its absolute kind.
    auto absolute = [&](const std::string& mark) {
        std::vector<BYTE> ops = OperatorsAfter(decoded, mark);
        // The engine may write points relative to the cursor or absolute; the test asks only for
        // lines and curves in the right order.
        for (BYTE& op : ops)
            op = op == kOpLineRelPath ? kOpLinePath : op == kOpBezierRelPath ? kOpBezierPath : op;
        return ops;
    };
    // The first record is already in the stream when the second is refused: a failed path is not
    // taken back.
    EXPECT_EQ(absolute("bad"), (std::vector<BYTE>{kXLOpNewPath, kOpSetCursor, kOpLinePath}))
        << "the bad path stops before its curves";
    const std::vector<BYTE> goodOps = absolute("good");
    // Guards the iterator range below. Whatever follows the fifth operator belongs to the end of
    // the page and the job and is not compared.
    ASSERT_GE(goodOps.size(), 5u);
    EXPECT_EQ(std::vector<BYTE>(goodOps.begin(), goodOps.begin() + 5),
              (std::vector<BYTE>{kXLOpNewPath, kOpSetCursor, kOpLinePath, kOpBezierPath, kXLOpCloseSubPath}));
}

} // namespace drawlayertest

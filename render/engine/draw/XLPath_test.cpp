/*
 * Draws through the OEM hooks and the XL operator writers, then checks the PCL XL job two ways:
 * the operators and values of the decoded stream, and the pages an interpreter renders from it.
 * The fixture's Print runs the drawing functions and keeps the job's path and page offset, so it
 * has to come before Reference or a rendering of m_lastPath. Small owning wrappers hold the engine
 * objects a call needs, while expected pictures come from plain geometry computed apart from the
 * engine. Stream tests write named comments as marks and read back the items that follow them.
 */
#include "render/engine/draw/XLPath.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/draw/XLOperators.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/job/draw/draw_layer.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/page_check.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using plvrendertest::CRgbImage;
using plvrendertest::CXLDecoded;
using plvrendertest::CXLItem;

constexpr int kDeviceDpi = 600;
constexpr int kRenderDpi = 150;
// Four device pixels to one rendered pixel on each axis. This is an integer division, so the
// device resolution has to stay a whole multiple of the rendering one, or Reference would sample
// at the wrong places.
constexpr int kScale = kDeviceDpi / kRenderDpi;

struct CColor
{
    unsigned char r, g, b;
};
constexpr CColor kRed{220, 30, 40};
constexpr CColor kBlue{20, 60, 200};
constexpr CColor kGreen{30, 160, 60};
constexpr CColor kBlack{0, 0, 0};

// A device colour of the engine: blue in the low byte.
ULONG Device(CColor c)
{
    // Each channel is widened before its shift, so red lands in bits 16 to 23: kRed {220, 30, 40}
    // becomes 0xDC1E28.
    return (ULONG(c.r) << 16) | (ULONG(c.g) << 8) | c.b;
}

// Engine coordinates carry four fraction bits, so one pixel is 16 units and 600.5 becomes 9608.
// Rounding is to the nearest unit, for negative values too. A signed 32-bit FIX holds less than
// 134,217,728 pixels; the largest coordinate used below, 1e8 + 3, gives 1,600,000,048 and still
// fits.
POINTFIX Fix(double x, double y)
{
    return POINTFIX{static_cast<FIX>(std::lround(x * 16)), static_cast<FIX>(std::lround(y * 16))};
}

// The engine objects one drawing call takes, freed with the scene.
struct CPath
{
    // Owned by this object and deleted in the destructor. Copying is deleted because two owners
    // would delete the same path twice.
    PATHOBJ* path = EngCreatePath();
    CPath() = default;
    CPath(const CPath&) = delete;
    CPath& operator=(const CPath&) = delete;
    ~CPath() { EngDeletePath(path); }
    CPath& Move(double x, double y)
    {
        // EXPECT and not ASSERT, here and in the methods below: ASSERT needs a function returning
        // void, while these return the path for chaining. A refused call is recorded and the chain
        // goes on.
        EXPECT_TRUE(PATHOBJ_bMoveTo(path, Fix(x, y)));
        return *this;
    }
    CPath& Lines(std::initializer_list<std::pair<double, double>> points)
    {
        std::vector<POINTFIX> p;
        for (auto [x, y] : points) p.push_back(Fix(x, y));
        EXPECT_TRUE(PATHOBJ_bPolyLineTo(path, p.data(), static_cast<ULONG>(p.size())));
        return *this;
    }
    CPath& Curves(std::initializer_list<std::pair<double, double>> points)
    {
        // Points come in threes, two controls and an end point, and the first curve starts at the
        // current position, so a Move has to precede them.
        std::vector<POINTFIX> p;
        for (auto [x, y] : points) p.push_back(Fix(x, y));
        EXPECT_TRUE(PATHOBJ_bPolyBezierTo(path, p.data(), static_cast<ULONG>(p.size())));
        return *this;
    }
    CPath& Close()
    {
        EXPECT_TRUE(PATHOBJ_bCloseFigure(path));
        return *this;
    }
    // Three lines go from the top left corner round to the bottom left, and Close supplies the
    // fourth side. With l == r and t == b the points coincide but the closed figure still exists,
    // which the scene stroking a single point relies on.
    CPath& Rect(double l, double t, double r, double b)
    {
        return Move(l, t).Lines({{r, t}, {r, b}, {l, b}}).Close();
    }
};

struct CBrush
{
    BRUSHOBJ* brush;
    // The colour goes through Device, since the brush takes it in the engine's channel order and
    // not as a CColor.
    explicit CBrush(CColor c) : brush(PlvBrushCreateSolid(Device(c))) {}
    CBrush(const CBrush&) = delete;
    CBrush& operator=(const CBrush&) = delete;
    ~CBrush() { PlvBrushDelete(brush); }
};

struct CClip
{
    // Has no shape of the test's choosing until PlvClipSetRectangle or PlvClipSetPath is called on
    // it, which has to happen before it is passed to a drawing call.
    CLIPOBJ* clip = EngCreateClip();
    CClip() = default;
    CClip(const CClip&) = delete;
    CClip& operator=(const CClip&) = delete;
    ~CClip() { EngDeleteClip(clip); }
};

// A MIX holds two raster operations, the foreground's in the low byte and the background's in the
// next one. Both are set to plain copying.
constexpr MIX kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);

// Attributes of a line whose width is measured in world units, so the strokes that use it also
// pass a transform. The dash fields stay zero, which means a solid line until the caller fills in
// cstyle and pstyle.
LINEATTRS Geometric(float width, ULONG join, ULONG cap)
{
    LINEATTRS line{};
    line.fl = LA_GEOMETRIC;
    line.iJoin = join;
    line.iEndCap = cap;
    // The width is a union: geometric lines use the float member e, cosmetic ones the integer l.
    // Setting the wrong member would leave a bit pattern that reads as a wildly different width.
    line.elWidth.e = width;
    // A right-angled corner has a miter ratio of about 1.41, far below this limit, so the corners
    // of stroked rectangles come to a point and are not bevelled.
    line.eMiterLimit = 10.0f;
    return line;
}

// Here fl stays 0, without LA_GEOMETRIC, and that is what makes the line cosmetic: its width and
// dash lengths are integers in device units.
LINEATTRS Cosmetic(LONG width)
{
    LINEATTRS line{};
    line.elWidth.l = width;
    return line;
}

// Where a device point lies inside the shape of a scene: its colour there, or none.
using CShape = std::function<std::optional<CColor>(double x, double y)>;

double SegmentDistance(double px, double py, double ax, double ay, double bx, double by)
{
    const double vx = bx - ax, vy = by - ay;
    const double length = vx * vx + vy * vy;
    // The position of the nearest point along the segment, 0 at a and 1 at b. A segment of no
    // length would divide by zero, so it takes t = 0 and the distance to its one point.
    double t = length > 0 ? ((px - ax) * vx + (py - ay) * vy) / length : 0;
    // Clamping makes points past an end measure to that end point. All points within half a line
    // width therefore form a stroke with round caps, and the union of two such segments has a
    // round join.
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(px - (ax + t * vx), py - (ay + t * vy));
}

// Crossings and winding of a polygon at a point.
int Winding(const std::vector<std::pair<double, double>>& poly, double x, double y, int* crossings)
{
    int winding = 0;
    *crossings = 0;
    // Sends a ray from the point to the right and looks at each edge it meets, the last one
    // leading back to the first point, so a polygon need not repeat its start. The even-odd rule
    // uses the crossings and the nonzero rule the returned sum.
    for (size_t i = 0; i < poly.size(); ++i) {
        const auto [ax, ay] = poly[i];
        const auto [bx, by] = poly[(i + 1) % poly.size()];
        // An edge counts when exactly one end is at or above y. A vertex lying on the ray is thus
        // not counted twice where the outline passes through, and a horizontal edge is skipped,
        // which keeps by - ay from being zero in the division below.
        if ((ay <= y) != (by <= y)) {
            const double cx = ax + (y - ay) / (by - ay) * (bx - ax);
            if (cx > x) {
                ++*crossings;
                // Edges going down the page add one and edges going up take one away. At (1200,
                // 900) in the star used below, the edges at x = 1400 and x = 1600 both go down:
                // two crossings, winding 2, so alternate mode leaves the centre blank and winding
                // mode fills it.
                winding += by > ay ? 1 : -1;
            }
        }
    }
    return winding;
}

std::vector<std::pair<double, double>> Flatten(std::pair<double, double> p0, std::pair<double, double> p1,
                                               std::pair<double, double> p2, std::pair<double, double> p3)
{
    std::vector<std::pair<double, double>> out;
    // Gives 65 points and 64 chords. Both ends come out exactly, since at t = 0 and t = 1 all
    // terms but one vanish.
    for (int i = 0; i <= 64; ++i) {
        const double t = i / 64.0, u = 1 - t;
        out.emplace_back(u * u * u * p0.first + 3 * u * u * t * p1.first + 3 * u * t * t * p2.first + t * t * t * p3.first,
                         u * u * u * p0.second + 3 * u * u * t * p1.second + 3 * u * t * t * p2.second +
                             t * t * t * p3.second);
    }
    return out;
}

class XLDrawTest : public ::testing::Test
{
protected:
    // A fatal failure in SetUp keeps the test body from running, so no test draws with a sample
    // that was not built.
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // A job of one page a drawing function, through the hooks.
    std::vector<BYTE> Print(const std::string& name, const std::vector<std::function<void(SURFOBJ*, XLPDEV*)>>& pages)
    {
        plvrendertest::CPrintedJob job = plvrendertest::PrintPages(&m_sample.Manager(), m_sample.Printer(), name, pages);
        // Kept for the checks that follow: Reference subtracts the offset and the renderings open
        // the path. A second Print replaces both, so a test has to finish with one job before
        // printing the next.
        m_offset = job.offset;
        m_lastPath = job.path;
        // The move is needed because a member of a local object is not moved implicitly; a plain
        // return would copy the whole job.
        return std::move(job.bytes);
    }

    // The expected page: every pixel's centre looked up in the shape, in device pixels.
    CRgbImage Reference(unsigned width, unsigned height, const CShape& shape) const
    {
        CRgbImage image(width, height);
        for (unsigned y = 0; y < height; ++y) {
            for (unsigned x = 0; x < width; ++x) {
                // The centre of a rendered pixel, scaled up to device pixels and taken back by the
                // page offset into the coordinates the scene drew in. With an offset of 100, pixel
                // 175 gives 175.5 * 4 - 100 = 602, just inside a shape starting at 600.
                const double dx = (x + 0.5) * kScale - m_offset.x, dy = (y + 0.5) * kScale - m_offset.y;
                // Pixels for which the shape returns no colour keep what the new image holds.
                if (const std::optional<CColor> c = shape(dx, dy)) {
                    unsigned char* p = image.At(x, y);
                    p[0] = c->r;
                    p[1] = c->g;
                    p[2] = c->b;
                }
            }
        }
        return image;
    }

    plvtest::CSampleDdm m_sample;
    std::string m_lastPath;
    POINTL m_offset{};
};

std::optional<CColor> InRect(double x, double y, double l, double t, double r, double b, CColor c)
{
    // The left and top edges belong to the rectangle, the right and bottom ones do not, so
    // rectangles that share an edge never both claim a point.
    if (x >= l && x < r && y >= t && y < b) return c;
    return std::nullopt;
}

// Scenes drawn through the hooks, one page each, rendered by the interpreter and compared with
// the picture the test computes.
TEST_F(XLDrawTest, ScenesRenderAsDrawn)
{
    struct Scene
    {
        // One page of the job: draw makes it through the hooks, shape says what colour each device
        // point should then have, and name labels a failure. The two functions state the same
        // figure separately, so a change to one has to be made in the other.
        const char* name;
        std::function<void(SURFOBJ*)> draw;
        CShape shape;
    };
    const std::vector<std::pair<double, double>> star = {{1200, 300}, {1600, 1500}, {600, 750}, {1800, 750}, {800, 1500}};
    // Shared by the two star scenes, which differ only in the fill mode. The star is captured by
    // value, so the lambda holds its own points.
    auto starFill = [star](SURFOBJ* s, FLONG mode) {
        CPath p;
        p.Move(star[0].first, star[0].second);
        p.Lines({star[1], star[2], star[3], star[4]}).Close();
        CBrush brush(kBlue);
        EXPECT_TRUE(OEMFillPath(s, p.path, nullptr, brush.brush, nullptr, kCopyPen, mode));
    };
    // The curve scene's outline as a polygon for Winding. The start point is appended once more;
    // the closing edge this leaves has no length and is not counted as a crossing.
    std::vector<std::pair<double, double>> blob = Flatten({600, 1200}, {600, 300}, {1800, 300}, {1800, 1200});
    blob.emplace_back(600, 1200);
    const std::vector<Scene> scenes = {
        {"filled rectangle",
         [](SURFOBJ* s) {
             CPath p;
             p.Rect(600, 600, 1800, 1200);
             CBrush brush(kRed);
             EXPECT_TRUE(OEMFillPath(s, p.path, nullptr, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
         },
         [](double x, double y) { return InRect(x, y, 600, 600, 1800, 1200, kRed); }},
        {"rectangle beyond a rectangular clip",
         [](SURFOBJ* s) {
             CPath p;
             p.Rect(300, 300, 2400, 1500);
             CClip clip;
             // Smaller than the path on all four sides, so the expected page shows the clip's own
             // rectangle and a clip that was ignored would show at once.
             PlvClipSetRectangle(clip.clip, RECTL{900, 600, 1500, 1200});
             CBrush brush(kGreen);
             EXPECT_TRUE(OEMFillPath(s, p.path, clip.clip, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
         },
         [](double x, double y) { return InRect(x, y, 900, 600, 1500, 1200, kGreen); }},
        {"stroked rectangle, miter joins",
         [](SURFOBJ* s) {
             CPath p;
             p.Rect(600, 600, 1800, 1200);
             CBrush brush(kBlack);
             // A width of 40 puts 20 pixels on either side of the path: the frame reaches from 580
             // to 1820 outside and from 620 to 1780 inside, with square corners.
             LINEATTRS line = Geometric(40, JOIN_MITER, ENDCAP_BUTT);
             XFORMOBJ* identity = PlvXformCreate(XFORML{1, 0, 0, 1, 0, 0});
             EXPECT_TRUE(OEMStrokePath(s, p.path, nullptr, identity, brush.brush, nullptr, &line, kCopyPen));
             PlvXformDelete(identity);
         },
         [](double x, double y) -> std::optional<CColor> {
             const bool outer = x >= 580 && x < 1820 && y >= 580 && y < 1220;
             const bool inner = x >= 620 && x < 1780 && y >= 620 && y < 1180;
             if (outer && !inner) return kBlack;
             return std::nullopt;
         }},
        {"rectangle shrunk to a point, stroked",
         [](SURFOBJ* s) {
             CPath p;
             p.Rect(1200, 900, 1200, 900);
             CBrush brush(kBlack);
             // With no length there is no direction for a side or a join, so the round cap alone
             // decides the mark: a disc of radius 40, half the width.
             LINEATTRS line = Geometric(80, JOIN_MITER, ENDCAP_ROUND);
             XFORMOBJ* identity = PlvXformCreate(XFORML{1, 0, 0, 1, 0, 0});
             EXPECT_TRUE(OEMStrokePath(s, p.path, nullptr, identity, brush.brush, nullptr, &line, kCopyPen));
             PlvXformDelete(identity);
         },
         [](double x, double y) -> std::optional<CColor> {
             if (std::hypot(x - 1200.5, y - 900.5) <= 40) return kBlack;
             return std::nullopt;
         }},
        {"filled ellipse",
         [](SURFOBJ* s) {
             CPath p;
             // The engine hands an ellipse as four curves with the ellipse flag.
             const double k = 0.5523;
             p.Move(1800, 900)
                 .Curves({{1800, 900 + 300 * k}, {1200 + 600 * k, 1200}, {1200, 1200},
                          {1200 - 600 * k, 1200}, {600, 900 + 300 * k}, {600, 900},
                          {600, 900 - 300 * k}, {1200 - 600 * k, 600}, {1200, 600},
                          {1200 + 600 * k, 600}, {1800, 900 - 300 * k}, {1800, 900}})
                 .Close();
             p.path->fl |= PO_ELLIPSE;
             CBrush brush(kRed);
             EXPECT_TRUE(OEMFillPath(s, p.path, nullptr, brush.brush, nullptr, kCopyPen, FP_WINDINGMODE));
         },
         [](double x, double y) -> std::optional<CColor> {
             // The expected figure is the true ellipse with half axes 600 and 300, not the curves
             // drawn. Four cubics with this k stray from it by less than a tenth of a percent,
             // well under one device pixel.
             const double u = (x - 1200) / 600, v = (y - 900) / 300;
             if (u * u + v * v <= 1) return kRed;
             return std::nullopt;
         }},
        {"star, alternate fill", [starFill](SURFOBJ* s) { starFill(s, FP_ALTERNATEMODE); },
         [star](double x, double y) -> std::optional<CColor> {
             int crossings = 0;
             Winding(star, x, y, &crossings);
             if (crossings % 2) return kBlue;
             return std::nullopt;
         }},
        {"star, winding fill", [starFill](SURFOBJ* s) { starFill(s, FP_WINDINGMODE); },
         [star](double x, double y) -> std::optional<CColor> {
             int crossings = 0;
             if (Winding(star, x, y, &crossings) != 0) return kBlue;
             return std::nullopt;
         }},
        {"cubic curve, filled",
         [](SURFOBJ* s) {
             CPath p;
             p.Move(600, 1200).Curves({{600, 300}, {1800, 300}, {1800, 1200}}).Close();
             CBrush brush(kGreen);
             EXPECT_TRUE(OEMFillPath(s, p.path, nullptr, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
         },
         [blob](double x, double y) -> std::optional<CColor> {
             int crossings = 0;
             Winding(blob, x, y, &crossings);
             if (crossings % 2) return kGreen;
             return std::nullopt;
         }},
        {"wide polyline, round joins and caps",
         [](SURFOBJ* s) {
             CPath p;
             p.Move(600, 1500).Lines({{1200, 600}, {1800, 1500}});
             CBrush brush(kBlue);
             LINEATTRS line = Geometric(120, JOIN_ROUND, ENDCAP_ROUND);
             XFORMOBJ* identity = PlvXformCreate(XFORML{1, 0, 0, 1, 0, 0});
             EXPECT_TRUE(OEMStrokePath(s, p.path, nullptr, identity, brush.brush, nullptr, &line, kCopyPen));
             PlvXformDelete(identity);
         },
         [](double x, double y) -> std::optional<CColor> {
             if (SegmentDistance(x, y, 600, 1500, 1200, 600) <= 60 || SegmentDistance(x, y, 1200, 600, 1800, 1500) <= 60)
                 return kBlue;
             return std::nullopt;
         }},
        {"dashed line, butt caps",
         [](SURFOBJ* s) {
             CPath p;
             p.Move(600, 900).Lines({{2400, 900}});
             CBrush brush(kBlack);
             LINEATTRS line = Geometric(60, JOIN_MITER, ENDCAP_BUTT);
             // The line attributes only point at this array, so it has to stay alive until the
             // stroke call returns.
             FLOAT_LONG style[2];
             style[0].e = 200;
             style[1].e = 100;
             line.cstyle = 2;
             line.pstyle = style;
             line.fl |= LA_STYLED;
             XFORMOBJ* identity = PlvXformCreate(XFORML{1, 0, 0, 1, 0, 0});
             EXPECT_TRUE(OEMStrokePath(s, p.path, nullptr, identity, brush.brush, nullptr, &line, kCopyPen));
             PlvXformDelete(identity);
         },
         [](double x, double y) -> std::optional<CColor> {
             // The checks against the ends come before fmod, so its argument is never negative.
             // Dashes of 200 and gaps of 100 repeat every 300: 600 to 800 is black, 800 to 900 is
             // blank, and the 1800 pixels hold six dashes.
             if (y < 870 || y >= 930 || x < 600 || x >= 2400) return std::nullopt;
             if (std::fmod(x - 600, 300) < 200) return kBlack;
             return std::nullopt;
         }},
        {"complex clip",
         [](SURFOBJ* s) {
             CPath triangle;
             triangle.Move(1200, 300).Lines({{2100, 1500}, {300, 1500}}).Close();
             CClip clip;
             EXPECT_TRUE(PlvClipSetPath(clip.clip, triangle.path));
             CBrush brush(kRed);
             // Two fills under one clip. They share the line x = 1200, except that the second has
             // a notch reaching in to (1300, 1200), so its shape is not a rectangle.
             CPath first, second;
             first.Rect(600, 600, 1200, 1800);
             second.Move(1200, 600).Lines({{1800, 600}, {1800, 1800}, {1200, 1800}, {1300, 1200}}).Close();
             EXPECT_TRUE(OEMFillPath(s, first.path, clip.clip, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
             EXPECT_TRUE(OEMFillPath(s, second.path, clip.clip, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
         },
         [](double x, double y) -> std::optional<CColor> {
             int crossings = 0;
             Winding({{1200, 300}, {2100, 1500}, {300, 1500}}, x, y, &crossings);
             if (!(crossings % 2)) return std::nullopt;
             if (InRect(x, y, 600, 600, 1200, 1800, kRed)) return kRed;
             // Winding resets the count on entry, so the clip's crossings, tested above, do not
             // add to the polygon's.
             Winding({{1200, 600}, {1800, 600}, {1800, 1800}, {1200, 1800}, {1300, 1200}}, x, y, &crossings);
             if (crossings % 2) return kRed;
             return std::nullopt;
         }},
        {"coordinates beyond 32767",
         [](SURFOBJ* s) {
             CBrush brush(kBlue);
             CPath rect;
             rect.Rect(-50000, 600, 1200, 900);
             EXPECT_TRUE(OEMFillPath(s, rect.path, nullptr, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
             CPath wedge;
             // The edge back from (-80000, 1500) to (600, 1200) is nearly level: it reaches x = 0
             // only about 2.2 pixels below 1200. Cutting the far corner off to a 16-bit range
             // without moving it along the edge would tilt this side visibly.
             wedge.Move(600, 1200).Lines({{1800, 1200}, {1800, 1500}, {-80000, 1500}}).Close();
             EXPECT_TRUE(OEMFillPath(s, wedge.path, nullptr, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
         },
         [](double x, double y) -> std::optional<CColor> {
             if (InRect(x, y, -50000, 600, 1200, 900, kBlue)) return kBlue;
             int crossings = 0;
             Winding({{600, 1200}, {1800, 1200}, {1800, 1500}, {-80000, 1500}}, x, y, &crossings);
             if (crossings % 2) return kBlue;
             return std::nullopt;
         }},
        // Beyond where the printer can move its page origin: the far corner comes in on a
        // coarser grid and the band keeps its slope across the page.
        {"wedge to a corner a hundred million pixels away",
         [](SURFOBJ* s) {
             CPath wedge;
             // Both long edges fall by about a quarter of a pixel for each pixel to the right. At
             // x = 4600 the band therefore lies between about 1300 and 2500, still 1200 high.
             wedge.Move(600, 300).Lines({{1e8 + 3, 2.5e7 + 307}, {600, 1500}}).Close();
             CBrush brush(kRed);
             EXPECT_TRUE(OEMFillPath(s, wedge.path, nullptr, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
         },
         [](double x, double y) -> std::optional<CColor> {
             int crossings = 0;
             Winding({{600, 300}, {1e8 + 3, 2.5e7 + 307}, {600, 1500}}, x, y, &crossings);
             if (crossings % 2) return kRed;
             return std::nullopt;
         }},
        {"curve out to controls a hundred million pixels away",
         [](SURFOBJ* s) {
             CPath loop;
             loop.Move(600, 300).Curves({{1e8, 300}, {1e8, 1500}, {600, 1500}}).Close();
             CBrush brush(kGreen);
             EXPECT_TRUE(OEMFillPath(s, loop.path, nullptr, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
         },
         // Near its ends the curve runs level within a hundredth of a pixel across the page.
         [](double x, double y) { return InRect(x, y, 600, 300, 1e9, 1500, kGreen); }},
    };
    std::vector<std::function<void(SURFOBJ*, XLPDEV*)>> pages;
    // The captured reference is to the element of scenes, not to the loop's variable, so it stays
    // valid after the loop as long as scenes is neither changed nor gone before Print has run.
    for (const Scene& scene : scenes) pages.push_back([&scene](SURFOBJ* s, XLPDEV*) { scene.draw(s); });
    const CXLDecoded decoded = plvrendertest::DecodeJob(Print("scenes.prn", pages));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    EXPECT_EQ(plvrendertest::StreamFault(decoded), "");
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    // Fatal, because the loop below pairs pages and scenes by index and would read past the end of
    // a shorter list.
    ASSERT_EQ(rendering.pages.size(), scenes.size());
    for (size_t i = 0; i < scenes.size(); ++i) {
        SCOPED_TRACE(scenes[i].name);
        const plvrendertest::CRenderedPage& page = rendering.pages[i];
        // The size comes from the rendered page, so the test holds for whatever paper the sample
        // prints on.
        const CRgbImage expected = Reference(page.width, page.height, scenes[i].shape);
        const plvrendertest::CPageCheck check =
            plvrendertest::CheckPage(page.image, expected, m_lastPath + ".diff" + std::to_string(i + 1) + ".png");
        EXPECT_TRUE(check.ok) << check.Describe();
    }
}

// The stamp pass draws a solid fill twice with the stamp's screen: first its pattern in black
// ANDed onto the page, then the colour ORed into the same pixels, so the page shows the colour
// in the screen and keeps what was there elsewhere. Without the stamp pass the
// same fill is solid.
TEST_F(XLDrawTest, StampPassDrawsTheFillAgainWithTheStampScreen)
{
    std::vector<BYTE> operators;
    auto fill = [](SURFOBJ* s, double l, double t, double r, double b, CColor c) {
        CPath p;
        p.Rect(l, t, r, b);
        CBrush brush(c);
        EXPECT_TRUE(OEMFillPath(s, p.path, nullptr, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
    };
    const std::vector<BYTE> job = Print("stamp-pass.prn", {[&](SURFOBJ* s, XLPDEV* pdev) {
        fill(s, 600, 600, 1200, 1200, kRed);
        // The fields are set by hand between the two fills, so that a single page holds the same
        // colour drawn both ways. They are put back to 0 afterwards, so the rest of the page is
        // finished without the stamp.
        pdev->stampPass = 1;
        pdev->docSettings.stampModeA = 1;
        pdev->docSettings.stampMode = 1;
        ASSERT_EQ(XLIsStampActive(pdev), 1);
        fill(s, 1500, 600, 2100, 1200, kRed);
        pdev->stampPass = 0;
        pdev->docSettings.stampModeA = 0;
        pdev->docSettings.stampMode = 0;
    }});
    const CXLDecoded decoded = plvrendertest::DecodeJob(job);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
    // The stamped rectangle is written twice more: three rectangles in all.
    EXPECT_EQ(std::count(ops.begin(), ops.end(), BYTE{0xA0}), 3); // Rectangle

    // At the printer's resolution: the plain fill is solid, the stamped one the 8 x 8 screen of
    // rows BB BB EE EE (in some phase): red in its clear bits, which the pattern's first colour
    // paints in each pass, white in the others.
    constexpr unsigned kSide = 64;
    plvrendertest::CRgbImage plain, stamped;
    // A window of 64 by 64 device pixels starting 200 pixels inside the plain rectangle; the
    // second one lies equally deep in the stamped rectangle, which starts at x = 1500. Neither
    // touches an edge, so each pixel in them belongs to the fill.
    ASSERT_TRUE(plvrendertest::RenderPageRegion(m_lastPath, 1, kDeviceDpi, 800 + m_offset.x, 800 + m_offset.y, kSide,
                                                kSide, &plain));
    ASSERT_TRUE(plvrendertest::RenderPageRegion(m_lastPath, 1, kDeviceDpi, 1700 + m_offset.x, 800 + m_offset.y, kSide,
                                                kSide, &stamped));
    auto is = [](const unsigned char* p, CColor c) {
        // The bytes are promoted to int before subtracting, so a difference can be negative. Each
        // channel may be off by 8: for kRed, red from 212 to 228 passes.
        return std::abs(p[0] - c.r) <= 8 && std::abs(p[1] - c.g) <= 8 && std::abs(p[2] - c.b) <= 8;
    };
    unsigned long plainRed = 0;
    for (unsigned y = 0; y < kSide; ++y)
        for (unsigned x = 0; x < kSide; ++x) plainRed += is(plain.At(x, y), kRed);
    EXPECT_EQ(plainRed, static_cast<unsigned long>(kSide) * kSide);
    // The high bit is the leftmost column. 0xBB is 10111011, clear in columns 1 and 5; 0xEE is
    // 11101110, clear in columns 3 and 7. Two pixels in eight are red, 1024 of the window's 4096.
    static constexpr BYTE kRows[8] = {0xBB, 0xBB, 0xEE, 0xEE, 0xBB, 0xBB, 0xEE, 0xEE};
    constexpr CColor kWhite{255, 255, 255};
    unsigned long best = static_cast<unsigned long>(kSide) * kSide;
    // The position of the window within the screen is not fixed, so all 64 shifts are tried and
    // the one with the fewest wrong pixels counts. Only a screen that matches completely in some
    // shift brings this to 0.
    for (unsigned py = 0; py < 8; ++py) {
        for (unsigned px = 0; px < 8; ++px) {
            unsigned long wrong = 0;
            for (unsigned y = 0; y < kSide; ++y) {
                for (unsigned x = 0; x < kSide; ++x) {
                    // For row 0 and column 1 without a shift, 0xBB >> 6 is 2 and its lowest bit 0,
                    // so that pixel has to be red.
                    const bool bit = (kRows[(y + py) % 8] >> (7 - (x + px) % 8)) & 1;
                    wrong += !is(stamped.At(x, y), bit ? kWhite : kRed);
                }
            }
            best = std::min(best, wrong);
        }
    }
    EXPECT_EQ(best, 0u);
}

// The page check tells a blank page and a page moved by 3 mm from the page it should be.
TEST_F(XLDrawTest, PageCheckRefusesBlankAndShiftedPages)
{
    // Tests the checker itself: if it accepted a blank or displaced page, the scene comparison
    // above would prove nothing.
    const auto draw = [](double shift) {
        return [shift](SURFOBJ* s, XLPDEV*) {
            CPath p;
            p.Rect(600 + shift, 600, 1800 + shift, 1200);
            CBrush brush(kRed);
            EXPECT_TRUE(OEMFillPath(s, p.path, nullptr, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
        };
    };
    // 3 mm at 600 dpi.
    const double shift = 3 / 25.4 * kDeviceDpi;
    ASSERT_TRUE(plvrendertest::DecodeJob(Print("check.prn", {draw(0), draw(shift), [](SURFOBJ*, XLPDEV*) {}})).ok);
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 3u);
    // All three pages are held against this one picture of the unshifted rectangle.
    const CRgbImage expected = Reference(rendering.pages[0].width, rendering.pages[0].height,
                                         [](double x, double y) { return InRect(x, y, 600, 600, 1800, 1200, kRed); });
    EXPECT_TRUE(plvrendertest::CheckPage(rendering.pages[0].image, expected, "").ok);
    const plvrendertest::CPageCheck shifted = plvrendertest::CheckPage(rendering.pages[1].image, expected, "");
    EXPECT_FALSE(shifted.ok) << shifted.Describe();
    const plvrendertest::CPageCheck blank = plvrendertest::CheckPage(rendering.pages[2].image, expected, "");
    EXPECT_FALSE(blank.ok) << blank.Describe();
}

// The items of a decoded job from the comment "mark" on.
std::vector<CXLItem> After(const CXLDecoded& decoded, const char* mark)
{
    for (size_t i = 0; i < decoded.items.size(); ++i) {
        const CXLItem& item = decoded.items[i];
        // A comment is decoded as its text value, then an attribute, then the operator, so the
        // text sits two items before the operator. Its characters are held as numbers and are
        // turned back into a string for the comparison.
        if (item.kind == CXLItem::EKind::Operator && item.op == 0x47 && i >= 2 &&
            std::string(decoded.items[i - 2].numbers.begin(), decoded.items[i - 2].numbers.end()) == mark)
            return std::vector<CXLItem>(decoded.items.begin() + static_cast<long>(i) + 1, decoded.items.end());
    }
    // Records the failure and returns an empty list, as a function with a return value cannot use
    // the fatal form.
    ADD_FAILURE() << "no mark " << mark;
    return {};
}

std::vector<BYTE> OperatorsOf(const std::vector<CXLItem>& items, BYTE until = 0x44)
{
    std::vector<BYTE> ops;
    for (const CXLItem& item : items) {
        if (item.kind != CXLItem::EKind::Operator) continue;
        // Stops before the given operator and leaves it out. Callers pass 0x47, the comment
        // operator, to read just one section up to the next mark.
        if (item.op == until) break;
        ops.push_back(item.op);
    }
    return ops;
}

// The value item written for attribute `attr` before the `nth` operator `op` among `items`.
const CXLItem* ValueOf(const std::vector<CXLItem>& items, BYTE op, WORD attr, int nth = 0)
{
    // The result points into items, so the caller has to keep that vector in a variable while
    // using it. The search does not stop at the next mark; an nth too large for a section runs on
    // into later ones.
    const CXLItem* value = nullptr;
    std::vector<const CXLItem*> pending;
    for (size_t i = 0; i < items.size(); ++i) {
        const CXLItem& item = items[i];
        if (item.kind == CXLItem::EKind::Attribute && i > 0 && item.attr == attr) value = &items[i - 1];
        if (item.kind == CXLItem::EKind::Operator) {
            // The count goes down only on a matching operator. When the wanted one lacks the
            // attribute, value is still null and null is returned, the same as when there is no
            // such operator.
            if (item.op == op && nth-- == 0) return value;
            // A value belongs to the operator that follows it, so it is forgotten here and cannot
            // be taken for the next operator's.
            value = nullptr;
        }
    }
    return nullptr;
}

// Operator writers on a page, each after its mark: the stream carries what the writers promise.
TEST_F(XLDrawTest, WritersChooseTypesFramesAndCaching)
{
    const std::vector<BYTE> bytes = Print("writers.prn", {[](SURFOBJ*, XLPDEV* pdev) {
        ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
        ASSERT_EQ(XLComment(pdev, "points"), 0);
        // 300 is too large for a byte and -5 needs a sign, while 10 and 20 below both fit an
        // unsigned byte. The two positions therefore come out with different tags.
        ASSERT_EQ(XLSetCursor(pdev, POINTL{300, -5}), 0);
        ASSERT_EQ(XLSetCursor(pdev, POINTL{10, 20}), 0);
        ASSERT_EQ(XLComment(pdev, "relative"), 0);
        POINTL current{0, 0};
        const POINTL run[] = {{0, 0}, {10, 10}, {20, 20}};
        ASSERT_EQ(XLSetCursor(pdev, current), 0);
        // The writer moves current on to the last point of the run, here (20, 20), and the next
        // path can continue from it.
        ASSERT_EQ(XLLinePathPoints(pdev, 3, run, &current), 0);
        EXPECT_EQ(current.x, 20);
        ASSERT_EQ(XLComment(pdev, "translation"), 0);
        ASSERT_EQ(XLMovePageOrigin(pdev, 70000, 0), 0);
        ASSERT_EQ(XLMovePageOrigin(pdev, -70000, 0), 0);
        ASSERT_EQ(XLComment(pdev, "gray"), 0);
        ASSERT_EQ(XLSetColorSpace(pdev, kXLColorGray), 0);
        ASSERT_EQ(XLSetBrushGray(pdev, 128), 0);
        // The second call with an unchanged gray still succeeds but should add nothing to the
        // stream.
        ASSERT_EQ(XLSetBrushGray(pdev, 128), 0);
        ASSERT_EQ(XLSetColorSpace(pdev, kXLColorRGB), 0);
        ASSERT_EQ(XLSetColorSpace(pdev, kXLColorGray), 0);
        ASSERT_EQ(XLSetBrushGray(pdev, 128), 0);
        ASSERT_EQ(XLComment(pdev, "angles"), 0);
        ASSERT_EQ(XLSetPageRotation(pdev, 450), 0);
        ASSERT_EQ(XLSetPageRotation(pdev, -450), 0);
        ASSERT_EQ(XLSetPageRotation(pdev, 360), 0);
        ASSERT_EQ(XLComment(pdev, "palette"), 0);
        const BYTE palette[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
        ASSERT_EQ(XLSetColorSpacePalette(pdev, kXLColorRGB, 1, 12, palette), 0);
        const std::vector<BYTE> large(300, 7);
        // A palette of 300 bytes is refused with -1. The section must then show just two colour
        // space operators, from the accepted palette and from the plain RGB call below.
        EXPECT_EQ(XLSetColorSpacePalette(pdev, kXLColorGray, 2, 300, large.data()), -1);
        ASSERT_EQ(XLSetColorSpace(pdev, kXLColorRGB), 0);
        ASSERT_EQ(XLComment(pdev, "dashes"), 0);
        const WORD four[4] = {10, 20, 30, 40};
        std::vector<WORD> long25(25, 5);
        ASSERT_EQ(XLSetLineDash(pdev, 4, four, 0), 0);
        ASSERT_EQ(XLSetLineDash(pdev, 4, four, 0), 0);
        ASSERT_EQ(XLSetLineDash(pdev, 25, long25.data(), 0), 0);
        ASSERT_EQ(XLSetLineDash(pdev, 25, long25.data(), 0), 0);
        ASSERT_EQ(XLComment(pdev, "curves"), 0);
        // Reset because it still holds the end of the line run above.
        current = POINTL{0, 0};
        const POINTL curves[9] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {5, 5}, {6, 6}, {7, 7}, {8, 8}, {9, 9}};
        ASSERT_EQ(XLBezierPath(pdev, 9, curves, &current), 0);
        // Nine points make three cubics; four are not a whole number of curves and are refused.
        EXPECT_EQ(XLBezierPath(pdev, 4, curves, &current), -1);
        ASSERT_EQ(XLComment(pdev, "far"), 0);
        ASSERT_EQ(XLRectangle(pdev, POINTL{40000, 100}, POINTL{40100, 200}), 0);
        // Closes the last section, so that reading "far" up to the next comment does not run into
        // the end of the page.
        ASSERT_EQ(XLComment(pdev, "end"), 0);
    }});
    const CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
    ASSERT_TRUE(decoded.ok) << decoded.error;

    const std::vector<CXLItem> points = After(decoded, "points");
    const CXLItem* first = ValueOf(points, 0x6B, 76, 0);
    const CXLItem* second = ValueOf(points, 0x6B, 76, 1);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->tag, 0xD3);
    EXPECT_EQ(first->numbers, (std::vector<double>{300, -5}));
    EXPECT_EQ(second->tag, 0xD0);

    // Absolute and relative both fit a byte: the tie goes to the relative sbyte run.
    const std::vector<CXLItem> relative = After(decoded, "relative");
    // Index 0 is the cursor move written before the line path.
    EXPECT_EQ(OperatorsOf(relative)[1], 0x9D);
    const CXLItem* type = ValueOf(relative, 0x9D, 80);
    ASSERT_TRUE(type);
    EXPECT_EQ(type->numbers, (std::vector<double>{1}));

    const std::vector<CXLItem> translation = After(decoded, "translation");
    std::vector<double> steps;
    for (int i = 0; i < 6; ++i) {
        const CXLItem* origin = ValueOf(translation, 0x75, 42, i);
        ASSERT_TRUE(origin);
        steps.push_back(origin->numbers[0]);
    }
    // A step has to fit a signed 16-bit value, so each move is split: 32767 + 32767 + 4466 = 70000
    // and -32768 - 32768 - 4464 = -70000. The negative side reaches one further per step, hence
    // the different remainders.
    EXPECT_EQ(steps, (std::vector<double>{32767, 32767, 4466, -32768, -32768, -4464}));

    // One SetBrushSource for the same gray twice; a colour-space change makes it go again.
    const std::vector<BYTE> gray = OperatorsOf(After(decoded, "gray"), 0x47);
    EXPECT_EQ(gray, (std::vector<BYTE>{0x6A, 0x63, 0x6A, 0x6A, 0x63}));

    const std::vector<CXLItem> angles = After(decoded, "angles");
    std::vector<double> written;
    for (int i = 0; i < 3; ++i) written.push_back(ValueOf(angles, 0x76, 41, i)->numbers[0]);
    // 450 and -450 lose one full turn and keep their sign; 360 itself is written as it is and not
    // brought down to 0.
    EXPECT_EQ(written, (std::vector<double>{90, -90, 360}));

    const std::vector<CXLItem> palette = After(decoded, "palette");
    const CXLItem* data = ValueOf(palette, 0x6A, 6);
    ASSERT_TRUE(data);
    // The 12 bytes passed in are written as 48. The last one given sits at index 11, and the entry
    // after it is a zero added by the writer.
    ASSERT_EQ(data->numbers.size(), 48u);
    EXPECT_EQ(data->numbers[11], 12);
    EXPECT_EQ(data->numbers[12], 0);
    EXPECT_EQ(OperatorsOf(palette, 0x47), (std::vector<BYTE>{0x6A, 0x6A}));

    // Four entries are cached; 25 are written every time.
    EXPECT_EQ(OperatorsOf(After(decoded, "dashes"), 0x47), (std::vector<BYTE>{0x70, 0x70, 0x70}));

    const std::vector<CXLItem> curves = After(decoded, "curves");
    const CXLItem* count = ValueOf(curves, 0x95, 77);
    ASSERT_TRUE(count);
    EXPECT_EQ(count->numbers, (std::vector<double>{9}));

    // A corner beyond 32767: the box inside a frame at the corners' centre.
    const std::vector<CXLItem> far = After(decoded, "far");
    EXPECT_EQ(OperatorsOf(far, 0x47), (std::vector<BYTE>{0x75, 0x75, 0xA0, 0x75, 0x75}));
    const CXLItem* box = ValueOf(far, 0xA0, 66);
    ASSERT_TRUE(box);
    // The corners' centre is (40050, 150), so the box is 50 to either side of it. The origin gets
    // there in two steps, 32767 + 7283 = 40050, and two more moves after the rectangle take it
    // back.
    EXPECT_EQ(box->numbers, (std::vector<double>{-50, -50, 50, 50}));
    EXPECT_EQ(ValueOf(far, 0x75, 42, 0)->numbers, (std::vector<double>{32767, 150}));
    EXPECT_EQ(ValueOf(far, 0x75, 42, 1)->numbers, (std::vector<double>{7283, 0}));
}

// Shapes at the ends of the coordinate range: a clip rectangle of the whole range and a band
// across the page from end to end are written within the printer's reach and print (the band
// as it lies on the page); a rectangle a milliard pixels away prints nothing and no fault.
TEST_F(XLDrawTest, BoxesAtTheEndsOfTheRangeStayWithinTheDevicesReach)
{
    // The largest signed 32-bit value and about half of it. From -kEnd to kEnd is 4,294,967,294,
    // more than 32 bits hold with a sign, so a width computed in LONG would overflow. Being
    // constants, both can be used in the lambda without a capture.
    constexpr LONG kEnd = 0x7fffffff, kFar = 0x3fffffff;
    const std::vector<BYTE> bytes = Print("reach.prn", {[](SURFOBJ*, XLPDEV* pdev) {
        ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
        ASSERT_EQ(XLComment(pdev, "reach"), 0);
        ASSERT_EQ(XLSetClipRectangle(pdev, POINTL{-kEnd, -kEnd}, POINTL{kEnd, kEnd}), 0);
        ASSERT_EQ(XLSetColorSpace(pdev, kXLColorGray), 0);
        ASSERT_EQ(XLSetBrushGray(pdev, 0), 0);
        ASSERT_EQ(XLSetNullPen(pdev), 0);
        // Drawn before the band, so a page origin or scale left displaced by this rectangle would
        // show up as a band in the wrong place.
        ASSERT_EQ(XLRectangle(pdev, POINTL{kFar, kFar}, POINTL{kFar + 100, kFar + 100}), 0);
        ASSERT_EQ(XLRectangle(pdev, POINTL{-kEnd, 400}, POINTL{kEnd, 800}), 0);
        ASSERT_EQ(XLComment(pdev, "end"), 0);
    }});
    const CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    // Every page origin written stays within the reach, and so does the scale.
    const std::vector<CXLItem> reach = After(decoded, "reach");
    // Origins are written as steps from the one before, so the position is their running sum,
    // counted from the mark. The loop ends when ValueOf finds no further origin and returns null.
    double x = 0, y = 0;
    for (int i = 0; const CXLItem* origin = ValueOf(reach, 0x75, 42, i); ++i) {
        x += origin->numbers[0];
        y += origin->numbers[1];
        EXPECT_LE(std::abs(x), kXLBoxReach);
        EXPECT_LE(std::abs(y), kXLBoxReach);
    }
    for (int i = 0; const CXLItem* scale = ValueOf(reach, 0x77, 43, i); ++i)
        EXPECT_LE(scale->numbers[0], 64.0);
    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 1u);
    const plvrendertest::CRenderedPage& page = rendering.pages[0];
    ASSERT_FALSE(page.blank);
    EXPECT_LE(page.left, 1u);
    EXPECT_GE(page.right + 1, page.width);
    // The band's edges at 400 and 800, moved by the page offset and divided by 4 into rendered
    // pixels. The tolerance of 1.5 allows for edges falling inside a pixel.
    EXPECT_NEAR(page.top, (400.0 + m_offset.y) / kScale, 1.5);
    EXPECT_NEAR(page.bottom, (800.0 + m_offset.y) / kScale, 1.5);
}

// What a drawing call writes: a filled rectangle cut by a rectangular clip is one Rectangle of
// the intersection with the clip at the page; a dashed ellipse is a general path; two fills with
// one complex clip write its path once; a clip path with the same points but other step flags
// is another clip.
TEST_F(XLDrawTest, DrawingCallsWriteTheirOperators)
{
    const std::vector<BYTE> bytes = Print("calls.prn", {[](SURFOBJ* s, XLPDEV* pdev) {
        ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
        CBrush brush(kRed);
        ASSERT_EQ(XLComment(pdev, "cut"), 0);
        {
            CPath p;
            p.Rect(100, 100, 500, 500);
            CClip clip;
            // The path covers 100 to 500 both ways and the clip 200 to 1000 by 0 to 300. They
            // share x from 200 to 500 and y from 100 to 300, the box expected below.
            PlvClipSetRectangle(clip.clip, RECTL{200, 0, 1000, 300});
            EXPECT_TRUE(OEMFillPath(s, p.path, clip.clip, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
        }
        ASSERT_EQ(XLComment(pdev, "ellipse"), 0);
        {
            CPath p;
            p.Move(200, 100).Curves({{200, 150}, {150, 200}, {100, 200}}).Close();
            // A single quarter arc with the flag set by hand. Both strokes use this same path, so
            // the dashes alone account for the different operators.
            p.path->fl |= PO_ELLIPSE;
            LINEATTRS line = Cosmetic(1);
            FLOAT_LONG style[2];
            // Cosmetic dash lengths go into the integer member l, unlike the float e of the
            // geometric line in the scenes.
            style[0].l = 1;
            style[1].l = 1;
            line.cstyle = 2;
            line.pstyle = style;
            EXPECT_TRUE(OEMStrokePath(s, p.path, nullptr, nullptr, brush.brush, nullptr, &line, kCopyPen));
            LINEATTRS plain = Cosmetic(1);
            EXPECT_TRUE(OEMStrokePath(s, p.path, nullptr, nullptr, brush.brush, nullptr, &plain, kCopyPen));
        }
        ASSERT_EQ(XLComment(pdev, "clip"), 0);
        {
            CPath triangle;
            triangle.Move(0, 0).Lines({{900, 0}, {0, 900}}).Close();
            CClip clip;
            EXPECT_TRUE(PlvClipSetPath(clip.clip, triangle.path));
            CPath a, b;
            a.Rect(0, 0, 300, 300);
            b.Move(10, 10).Lines({{400, 10}, {10, 400}}).Close();
            EXPECT_TRUE(OEMFillPath(s, a.path, clip.clip, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
            // The second fill under the same clip should find it already in force and not write it
            // again.
            EXPECT_TRUE(OEMFillPath(s, b.path, clip.clip, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
            // The same points, the figure left open.
            CPath split;
            split.Move(0, 0).Lines({{900, 0}, {0, 900}});
            CClip other;
            EXPECT_TRUE(PlvClipSetPath(other.clip, split.path));
            // Draws b again, so the clip is all that differs from the fill before. Comparing the
            // points alone would take this clip for the previous one and leave it out.
            EXPECT_TRUE(OEMFillPath(s, b.path, other.clip, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
        }
        ASSERT_EQ(XLComment(pdev, "end"), 0);
        // Missing arguments are refused.
        SetLastError(0);
        // The last error is cleared beforehand, so the code read next has to come from this call.
        // These refused calls follow the "end" mark and stay out of the sections counted below.
        EXPECT_FALSE(OEMFillPath(s, nullptr, nullptr, brush.brush, nullptr, kCopyPen, FP_ALTERNATEMODE));
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
        CPath p;
        p.Rect(0, 0, 10, 10);
        LINEATTRS geometric = Geometric(4, JOIN_ROUND, ENDCAP_ROUND);
        // A geometric line needs a transform to give its width a size, so a null one is refused
        // here, while the cosmetic strokes above pass null and succeed.
        EXPECT_FALSE(OEMStrokePath(s, p.path, nullptr, nullptr, brush.brush, nullptr, &geometric, kCopyPen));
        EXPECT_FALSE(OEMStrokePath(s, p.path, nullptr, nullptr, brush.brush, nullptr, nullptr, kCopyPen));
    }});
    const CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
    ASSERT_TRUE(decoded.ok) << decoded.error;

    const std::vector<CXLItem> cut = After(decoded, "cut");
    const std::vector<BYTE> cutOps = OperatorsOf(cut, 0x47);
    EXPECT_EQ(std::count(cutOps.begin(), cutOps.end(), 0xA0), 1);
    EXPECT_EQ(std::count(cutOps.begin(), cutOps.end(), 0x68), 0);
    EXPECT_EQ(ValueOf(cut, 0xA0, 66)->numbers, (std::vector<double>{200, 100, 500, 300}));

    // The dashed one is a path; the plain cosmetic one an Ellipse.
    const std::vector<BYTE> ellipse = OperatorsOf(After(decoded, "ellipse"), 0x47);
    EXPECT_EQ(std::count(ellipse.begin(), ellipse.end(), 0x86), 1);
    EXPECT_EQ(std::count(ellipse.begin(), ellipse.end(), 0x98), 1);

    const std::vector<BYTE> clip = OperatorsOf(After(decoded, "clip"), 0x47);
    // Three fills under two clips: the clip is set once for the first two and once for the open
    // figure. The path b is painted twice, under either clip.
    EXPECT_EQ(std::count(clip.begin(), clip.end(), 0x62), 2);
    EXPECT_EQ(std::count(clip.begin(), clip.end(), 0x86), 2);

    const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_lastPath, kRenderDpi);
    EXPECT_TRUE(rendering.ok) << rendering.output;
}

// The page transform: a mirror writes its comment, a half turn does not, and the page's
// orientation is turned after the default coordinate system is set.
TEST_F(XLDrawTest, PageTransformTurnsAfterTheDefaultSystem)
{
    const std::vector<BYTE> bytes = Print("transform.prn", {[](SURFOBJ*, XLPDEV* pdev) {
        ASSERT_EQ(XLEnsurePageStarted(pdev), 0);
        // Each mark is written before the transform it stands for, so the operators of that
        // transform are the first ones after it.
        ASSERT_EQ(XLComment(pdev, "mirror"), 0);
        ASSERT_EQ(XLSetPageTransform(pdev, XLMatrix{-1, 0, 0, 1, 0, 0}), 0);
        ASSERT_EQ(XLComment(pdev, "half"), 0);
        ASSERT_EQ(XLSetPageTransform(pdev, XLMatrix{-1, 0, 0, -1, 0, 0}), 0);
        ASSERT_EQ(XLComment(pdev, "turned"), 0);
        // Set on the device only for this one call and put back to 1 right after, so the transform
        // that follows "end" and the rest of the page use the usual orientation.
        pdev->orientation = 3;
        ASSERT_EQ(XLSetPageTransform(pdev, XLMatrix{1, 0, 0, 1, 70000, 0}), 0);
        pdev->orientation = 1;
        ASSERT_EQ(XLComment(pdev, "end"), 0);
        ASSERT_EQ(XLSetPageTransform(pdev, kXLIdentityMatrix), 0);
    }});
    const CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const std::vector<std::string> comments = plvrendertest::Comments(decoded);
    const auto mirror = std::find(comments.begin(), comments.end(), "mirror");
    ASSERT_NE(mirror, comments.end());
    EXPECT_EQ(*(mirror + 1), "MIRROR!!!");
    // The next mark follows directly, so the mirror writes exactly one comment.
    EXPECT_EQ(*(mirror + 2), "half");
    const std::vector<CXLItem> half = After(decoded, "half");
    EXPECT_EQ(ValueOf(half, 0x76, 41)->numbers, (std::vector<double>{180}));
    const std::vector<CXLItem> turned = After(decoded, "turned");
    // The default system 0x74 comes first, then the orientation's rotation of 90 degrees. The
    // three 0x75 are the shift by 70000, split into steps of at most 32767, and the transform's
    // own scale and rotation come last.
    EXPECT_EQ(OperatorsOf(turned, 0x47), (std::vector<BYTE>{0x74, 0x76, 0x75, 0x75, 0x75, 0x77, 0x76}));
    EXPECT_EQ(ValueOf(turned, 0x76, 41, 0)->numbers, (std::vector<double>{90}));
}

} // namespace

#include "render/engine/draw/XLReach.h"

#include "render/engine/draw/XLOperators.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr LONG R = kXLBoxReach;

std::string Text(const std::vector<XLReachSegment>& segments)
{
    std::string out;
    for (const XLReachSegment& s : segments) {
        out += s.curve ? "C" : "L";
        for (int i = 0; i < (s.curve ? 3 : 1); ++i)
            out += " " + std::to_string(s.p[i].x) + "," + std::to_string(s.p[i].y);
        out += ";";
    }
    return out;
}

// Lines: cut where they cross the square's edges, each cut brought to its nearest point, points
// that repeat the one before left out.
TEST(XLReachTest, LinesAreCutAtTheEdgesAndBroughtIn)
{
    struct Case
    {
        const char* name;
        POINTL from;
        std::vector<POINTL> points;
        bool beyond;
        std::string expected;
    };
    const std::string r = std::to_string(R), half = std::to_string(R / 2);
    const Case cases[] = {
        {"within", {0, 0}, {{100, 100}, {-5, 7}}, false, "L 100,100;L -5,7;"},
        {"out through a side and a corner", {0, 0}, {{4 * R, 2 * R}}, true, "L " + r + "," + half + ";L " + r + "," + r + ";"},
        {"across from side to side", {-4 * R, 0}, {{4 * R, 0}}, true, "L " + r + ",0;"},
        {"back from far away", {-4 * R, 2 * R}, {{0, 0}}, true, "L -" + r + "," + half + ";L 0,0;"},
        {"out and back the same way", {10, 10}, {{3 * R, 10}, {10, 10}}, true, "L " + r + ",10;L 10,10;"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(XLBeyondReach(c.from, c.points.data(), c.points.size(), false), c.beyond);
        std::vector<XLReachSegment> out;
        XLReachLines(c.from, c.points.data(), c.points.size(), out);
        EXPECT_EQ(Text(out), c.expected);
    }
}

// Curves: one within the square and narrow stays itself; one whose controls lie far out becomes
// pieces that all lie within the square, narrow enough to need no scaled frame, ending where it
// ended; one wider than a frame without scale is cut into narrower curves.
TEST(XLReachTest, CurvesAreCutUntilEachPieceFits)
{
    const POINTL within[] = {{100, 0}, {200, 100}, {300, 300}};
    EXPECT_FALSE(XLBeyondReach(POINTL{0, 0}, within, 3, true));

    struct Case
    {
        const char* name;
        POINTL from;
        std::vector<POINTL> points;
    };
    const Case cases[] = {
        {"controls far out", {600, 300}, {{100000000, 300}, {100000000, 1500}, {600, 1500}}},
        {"wide within the square", {0, 0}, {{200000, 0}, {200000, 100000}, {0, 100000}}},
        {"ending far out", {0, 0}, {{0, 100}, {3 * R, 100}, {3 * R, 3 * R}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(XLBeyondReach(c.from, c.points.data(), c.points.size(), true));
        std::vector<XLReachSegment> out;
        XLReachCurves(c.from, c.points.data(), c.points.size(), out);
        ASSERT_FALSE(out.empty());
        POINTL at = XLWithinReach(c.from);
        for (const XLReachSegment& s : out) {
            const int n = s.curve ? 3 : 1;
            LONG minX = at.x, maxX = at.x, minY = at.y, maxY = at.y;
            for (int i = 0; i < n; ++i) {
                EXPECT_LE(std::abs(s.p[i].x), R);
                EXPECT_LE(std::abs(s.p[i].y), R);
                minX = std::min(minX, s.p[i].x);
                maxX = std::max(maxX, s.p[i].x);
                minY = std::min(minY, s.p[i].y);
                maxY = std::max(maxY, s.p[i].y);
            }
            if (s.curve) {
                EXPECT_LE(maxX - minX, 65535);
                EXPECT_LE(maxY - minY, 65535);
            }
            at = s.p[n - 1];
        }
        const POINTL end = XLWithinReach(c.points.back());
        EXPECT_EQ(at.x, end.x);
        EXPECT_EQ(at.y, end.y);
    }
}

} // namespace

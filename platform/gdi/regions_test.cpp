// Regions: their arithmetic, the shapes they are made from and the data they are read from.
#include "platform/gdi_regions.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

struct CRegion
{
    explicit CRegion(HRGN handle) : handle(handle) {}
    ~CRegion() { DeleteObject(handle); }
    CRegion(const CRegion&) = delete;
    CRegion& operator=(const CRegion&) = delete;
    HRGN handle;
};

std::vector<RECT> Rects(HRGN region)
{
    const DWORD size = GetRegionData(region, 0, nullptr);
    EXPECT_GE(size, sizeof(RGNDATAHEADER));
    std::vector<BYTE> bytes(size);
    auto* data = reinterpret_cast<RGNDATA*>(bytes.data());
    EXPECT_EQ(GetRegionData(region, size, data), size);
    std::vector<RECT> rects(data->rdh.nCount);
    if (!rects.empty()) std::memcpy(rects.data(), bytes.data() + sizeof(RGNDATAHEADER), rects.size() * sizeof(RECT));
    return rects;
}

// The pixels a region holds, counted from its rectangles after checking that they are the
// banded form every reader relies on: no rectangle empty, none overlapping another, rows in order.
long Area(HRGN region)
{
    const std::vector<RECT> rects = Rects(region);
    long area = 0;
    for (size_t i = 0; i < rects.size(); ++i) {
        const RECT& r = rects[i];
        EXPECT_LT(r.left, r.right);
        EXPECT_LT(r.top, r.bottom);
        area += long(r.right - r.left) * (r.bottom - r.top);
        if (i > 0) {
            const RECT& p = rects[i - 1];
            EXPECT_TRUE(p.top < r.top || (p.top == r.top && p.bottom == r.bottom && p.right < r.left))
                << "rectangle " << i << " is out of band order";
        }
        for (size_t j = 0; j < i; ++j) {
            const RECT& o = rects[j];
            EXPECT_FALSE(o.left < r.right && r.left < o.right && o.top < r.bottom && r.top < o.bottom)
                << "rectangles " << j << " and " << i << " overlap";
        }
    }
    return area;
}

// Two squares of 10 overlapping by a square of 5, joined by every mode.
TEST(RegionTest, CombinesByEveryMode)
{
    CRegion a(CreateRectRgn(0, 0, 10, 10));
    CRegion b(CreateRectRgn(15, 15, 5, 5)); // corners in either order
    struct CCase
    {
        int mode;
        int complexity;
        long area;
        RECT box;
        POINT in, out;
    } cases[] = {
        {RGN_AND, SIMPLEREGION, 25, {5, 5, 10, 10}, {7, 7}, {2, 2}},
        {RGN_OR, COMPLEXREGION, 175, {0, 0, 15, 15}, {12, 12}, {12, 2}},
        {RGN_XOR, COMPLEXREGION, 150, {0, 0, 15, 15}, {2, 2}, {7, 7}},
        {RGN_DIFF, COMPLEXREGION, 75, {0, 0, 10, 10}, {2, 7}, {7, 7}},
        {RGN_COPY, SIMPLEREGION, 100, {0, 0, 10, 10}, {9, 9}, {10, 10}},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.mode);
        CRegion dest(CreateRectRgn(0, 0, 0, 0));
        EXPECT_EQ(CombineRgn(dest.handle, a.handle, b.handle, c.mode), c.complexity);
        EXPECT_EQ(Area(dest.handle), c.area);
        RECT box{};
        EXPECT_EQ(GetRgnBox(dest.handle, &box), c.complexity);
        EXPECT_EQ(box.left, c.box.left);
        EXPECT_EQ(box.top, c.box.top);
        EXPECT_EQ(box.right, c.box.right);
        EXPECT_EQ(box.bottom, c.box.bottom);
        EXPECT_TRUE(PtInRegion(dest.handle, c.in.x, c.in.y));
        EXPECT_FALSE(PtInRegion(dest.handle, c.out.x, c.out.y));
    }
    // A region may be combined into one of its own operands; apart squares make nothing.
    CRegion far(CreateRectRgn(100, 100, 110, 110));
    CRegion same(CreateRectRgn(0, 0, 10, 10));
    EXPECT_EQ(CombineRgn(same.handle, same.handle, far.handle, RGN_AND), NULLREGION);
    EXPECT_EQ(Area(same.handle), 0);
    EXPECT_EQ(CombineRgn(same.handle, a.handle, b.handle, 6), ERROR_REGION);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(CombineRgn(same.handle, a.handle, nullptr, RGN_OR), ERROR_REGION);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    EXPECT_EQ(GetObjectType(a.handle), OBJ_REGION);
    EXPECT_EQ(OffsetRgn(a.handle, -3, 4), SIMPLEREGION);
    EXPECT_TRUE(PtInRegion(a.handle, -3, 4));
    EXPECT_FALSE(PtInRegion(a.handle, 7, 4));
}

// Polygons fill the pixels whose centres they hold, by either fill rule.
TEST(RegionTest, FillsPolygonsByTheirRule)
{
    const POINT square[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}};
    CRegion box(CreatePolygonRgn(square, 4, ALTERNATE));
    ASSERT_NE(box.handle, nullptr);
    const std::vector<RECT> rects = Rects(box.handle);
    ASSERT_EQ(rects.size(), 1u) << "rows of the same columns are one rectangle";
    EXPECT_EQ(rects[0].right, 10);
    EXPECT_EQ(rects[0].bottom, 10);

    // A five-pointed star drawn in one stroke: its middle is inside by the winding rule only.
    const POINT star[] = {{50, 0}, {79, 90}, {2, 35}, {98, 35}, {21, 90}};
    CRegion alternate(CreatePolygonRgn(star, 5, ALTERNATE));
    CRegion winding(CreatePolygonRgn(star, 5, WINDING));
    EXPECT_FALSE(PtInRegion(alternate.handle, 50, 50));
    EXPECT_TRUE(PtInRegion(winding.handle, 50, 50));
    EXPECT_TRUE(PtInRegion(alternate.handle, 50, 10)) << "a point of the star";
    EXPECT_GT(Area(winding.handle), Area(alternate.handle));

    // A triangle's pixels, row by row: half the square, within a row or so of rounding.
    const POINT triangle[] = {{0, 0}, {100, 0}, {0, 100}};
    CRegion half(CreatePolygonRgn(triangle, 3, WINDING));
    EXPECT_NEAR(Area(half.handle), 5000, 100);

    EXPECT_EQ(CreatePolygonRgn(square, 4, 7), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    CRegion degenerate(CreatePolygonRgn(square, 2, ALTERNATE));
    EXPECT_EQ(Area(degenerate.handle), 0) << "two points enclose nothing";
}

std::vector<BYTE> Data(const std::vector<RECT>& rects)
{
    std::vector<BYTE> bytes(sizeof(RGNDATAHEADER) + rects.size() * sizeof(RECT));
    RGNDATAHEADER header{sizeof(RGNDATAHEADER), RDH_RECTANGLES, DWORD(rects.size()), DWORD(rects.size() * 16), {}};
    std::memcpy(bytes.data(), &header, sizeof header);
    if (!rects.empty()) std::memcpy(bytes.data() + sizeof header, rects.data(), rects.size() * sizeof(RECT));
    return bytes;
}

// RGNDATA is read within the size given; its rectangles may overlap and may be mapped.
TEST(RegionTest, ReadsRegionData)
{
    std::vector<BYTE> two = Data({{0, 0, 10, 10}, {5, 5, 15, 15}});
    auto* data = reinterpret_cast<const RGNDATA*>(two.data());
    CRegion joined(ExtCreateRegion(nullptr, DWORD(two.size()), data));
    ASSERT_NE(joined.handle, nullptr);
    EXPECT_EQ(Area(joined.handle), 175);

    const XFORM twice{2, 0, 0, 2, 1, 0};
    CRegion scaled(ExtCreateRegion(&twice, DWORD(two.size()), data));
    EXPECT_EQ(Area(scaled.handle), 700);
    EXPECT_TRUE(PtInRegion(scaled.handle, 1, 0));
    EXPECT_FALSE(PtInRegion(scaled.handle, 0, 0));
    const XFORM turned{0, 1, -1, 0, 0, 0}; // a quarter turn: (x, y) to (-y, x)
    CRegion quarter(ExtCreateRegion(&turned, DWORD(two.size()), data));
    EXPECT_EQ(Area(quarter.handle), 175);
    EXPECT_TRUE(PtInRegion(quarter.handle, -12, 12));
    EXPECT_FALSE(PtInRegion(quarter.handle, 12, 12));

    // Data that do not hold what their header says are refused.
    struct CBad
    {
        const char* what;
        size_t size;
        void (*spoil)(RGNDATAHEADER*);
    } bad[] = {
        {"shorter than a header", 31, [](RGNDATAHEADER*) {}},
        {"more rectangles than bytes", 0, [](RGNDATAHEADER* h) { h->nCount = 3; }},
        {"a count that wraps", 0, [](RGNDATAHEADER* h) { h->nCount = 0x10000001; }},
        {"another kind of data", 0, [](RGNDATAHEADER* h) { h->iType = 2; }},
        {"a header larger than the data", 0, [](RGNDATAHEADER* h) { h->dwSize = 200; }},
        {"a header too short", 0, [](RGNDATAHEADER* h) { h->dwSize = 16; }},
    };
    for (const CBad& b : bad) {
        SCOPED_TRACE(b.what);
        std::vector<BYTE> bytes = two;
        b.spoil(reinterpret_cast<RGNDATAHEADER*>(bytes.data()));
        SetLastError(0);
        EXPECT_EQ(ExtCreateRegion(nullptr, DWORD(b.size ? b.size : bytes.size()),
                                  reinterpret_cast<const RGNDATA*>(bytes.data())),
                  nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
    EXPECT_EQ(ExtCreateRegion(nullptr, 64, nullptr), nullptr);

    // What GetRegionData writes reads back as the same region; a short buffer gets nothing.
    const DWORD size = GetRegionData(joined.handle, 0, nullptr);
    std::vector<BYTE> out(size);
    EXPECT_EQ(GetRegionData(joined.handle, size - 1, reinterpret_cast<RGNDATA*>(out.data())), 0u);
    ASSERT_EQ(GetRegionData(joined.handle, size, reinterpret_cast<RGNDATA*>(out.data())), size);
    CRegion again(ExtCreateRegion(nullptr, size, reinterpret_cast<const RGNDATA*>(out.data())));
    CRegion difference(CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(CombineRgn(difference.handle, joined.handle, again.handle, RGN_XOR), NULLREGION);
}

// Crossing combs of strips would make a rectangle of every crossing: past the most a region
// holds the combination fails and leaves its target as it was.
TEST(RegionTest, RefusesCombinationsPastTheMostRectangles)
{
    std::vector<RECT> columns, rows;
    for (LONG i = 0; i < 300; ++i) {
        columns.push_back(RECT{i * 4, 0, i * 4 + 2, 1200});
        rows.push_back(RECT{0, i * 4, 1200, i * 4 + 2});
    }
    std::vector<BYTE> c = Data(columns), r = Data(rows);
    CRegion a(ExtCreateRegion(nullptr, DWORD(c.size()), reinterpret_cast<const RGNDATA*>(c.data())));
    CRegion b(ExtCreateRegion(nullptr, DWORD(r.size()), reinterpret_cast<const RGNDATA*>(r.data())));
    ASSERT_NE(a.handle, nullptr);
    ASSERT_NE(b.handle, nullptr);
    CRegion dest(CreateRectRgn(0, 0, 5, 5));
    SetLastError(0);
    EXPECT_EQ(CombineRgn(dest.handle, a.handle, b.handle, RGN_AND), ERROR_REGION);
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_EQ(Area(dest.handle), 25);
    CRegion all(CreateRectRgn(0, 0, 1200, 1200));
    EXPECT_EQ(CombineRgn(dest.handle, a.handle, all.handle, RGN_OR), SIMPLEREGION) << "a union that is small";
}

} // namespace

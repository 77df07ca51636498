// Feeds bytes to the reader of region data, as a metafile's clip and region records carry them:
// the first bytes choose a mapping and a polygon, the rest is RGNDATA. Whatever the header says,
// nothing may be read outside the bytes, and every region made is rectangles that do not
// overlap, within its reach, and combines with another without growing past its limit.

#include "fuzz/fuzz_support.h"

#include "platform/errors.h"
#include "platform/gdi_regions.h"

#include <cstddef>
#include <cstdint>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

void CheckRegion(HRGN region)
{
    const DWORD size = GetRegionData(region, 0, nullptr);
    plvfuzz::Check(size >= sizeof(RGNDATAHEADER) && (size - sizeof(RGNDATAHEADER)) % sizeof(RECT) == 0);
    std::vector<BYTE> bytes(size);
    plvfuzz::Check(GetRegionData(region, size, reinterpret_cast<RGNDATA*>(bytes.data())) == size);
    const size_t count = (size - sizeof(RGNDATAHEADER)) / sizeof(RECT);
    plvfuzz::Check(count <= kPlvMostRegionRects);
    RECT previous{};
    for (size_t i = 0; i < count; ++i) {
        RECT r;
        std::memcpy(&r, bytes.data() + sizeof(RGNDATAHEADER) + i * sizeof(RECT), sizeof r);
        plvfuzz::Check(r.left < r.right && r.top < r.bottom);
        plvfuzz::Check(r.left >= -kPlvRegionReach && r.right <= kPlvRegionReach);
        plvfuzz::Check(r.top >= -kPlvRegionReach && r.bottom <= kPlvRegionReach);
        // Bands run down the page; within a band, columns run across it without touching.
        if (i > 0)
            plvfuzz::Check(previous.bottom <= r.top ||
                           (previous.top == r.top && previous.bottom == r.bottom && previous.right < r.left));
        previous = r;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1 + sizeof(XFORM) + 4 * sizeof(POINT)) return 0;
    bool mapped = data[0] & 1;
    XFORM xform;
    std::memcpy(&xform, data + 1, sizeof xform);
    POINT points[4];
    std::memcpy(points, data + 1 + sizeof xform, sizeof points);
    const size_t used = 1 + sizeof xform + sizeof points;
    // Polygons are scanned row by row, which is slow work but no parsing: they are kept to a
    // page's size so that the fuzzer spends its time on the data.
    for (POINT& p : points) p = POINT{p.x % 8192, p.y % 8192};
    bool small = true;
    for (size_t at = used + sizeof(RGNDATAHEADER); at + 4 <= size; at += 4) {
        int32_t v;
        std::memcpy(&v, data + at, 4);
        small = small && v > -8192 && v < 8192;
    }
    const bool scaled = std::fabs(xform.eM11) + std::fabs(xform.eM12) + std::fabs(xform.eM21) + std::fabs(xform.eM22) < 8;
    mapped = mapped && small && scaled;
    HRGN polygon = CreatePolygonRgn(points, 4, (data[0] & 2) ? WINDING : ALTERNATE);
    if (!polygon) {
        // A polygon of more rows of different spans than a region holds.
        plvfuzz::Check(GetLastError() == ERROR_NOT_ENOUGH_MEMORY);
        polygon = CreateRectRgn(points[0].x, points[0].y, points[1].x, points[1].y);
    }
    CheckRegion(polygon);
    // The region data in a buffer of exactly their size, so that a read past them is seen.
    std::vector<BYTE> bytes(data + used, data + size);
    const HRGN region = ExtCreateRegion(mapped ? &xform : nullptr, DWORD(bytes.size()),
                                        bytes.empty() ? nullptr : reinterpret_cast<const RGNDATA*>(bytes.data()));
    if (!region) {
        plvfuzz::Check(GetLastError() == ERROR_INVALID_PARAMETER || GetLastError() == ERROR_NOT_ENOUGH_MEMORY);
        DeleteObject(polygon);
        return 0;
    }
    CheckRegion(region);
    const HRGN joined = CreateRectRgn(0, 0, 0, 0);
    for (int mode : {RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF}) {
        const int answer = CombineRgn(joined, region, polygon, mode);
        plvfuzz::Check(answer != ERROR_REGION || GetLastError() == ERROR_NOT_ENOUGH_MEMORY);
        CheckRegion(joined);
    }
    DeleteObject(joined);
    DeleteObject(region);
    DeleteObject(polygon);
    return 0;
}

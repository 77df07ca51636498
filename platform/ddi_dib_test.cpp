#include "platform/ddi_draw.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

std::vector<BYTE> Info(LONG width, LONG height, WORD bits, DWORD compression, std::vector<DWORD> extra)
{
    const DWORD used = bits <= 8 ? static_cast<DWORD>(extra.size()) : 0;
    BITMAPINFOHEADER h{40, width, height, 1, bits, compression, 0, 0, 0, used, 0};
    std::vector<BYTE> info(sizeof h + extra.size() * 4);
    std::memcpy(info.data(), &h, sizeof h);
    if (!extra.empty()) std::memcpy(info.data() + sizeof h, extra.data(), extra.size() * 4);
    return info;
}

// The engine's bitmap of a DIB keeps its rows in their stored order and translates its pixels:
// a colour table, default and given bit fields, 24-bit pixels as they are.
TEST(PlvDibSurfaceTest, FormatsAndTranslations)
{
    struct Case
    {
        const char* name;
        WORD bits;
        DWORD compression;
        std::vector<DWORD> extra;
        std::vector<BYTE> row; // the first stored row, padded
        ULONG pixel;          // the first pixel's value
        ULONG device;         // and its device colour
    };
    const std::vector<Case> cases = {
        {"1 bit", 1, BI_RGB, {0x000000, 0x00FF8000}, {0x80, 0, 0, 0}, 1, 0xFF8000},
        {"8 bits, a short table", 8, BI_RGB, {0x00102030}, {0, 0, 0, 0}, 0, 0x102030},
        {"16 bits 5-5-5", 16, BI_RGB, {}, {0x1F, 0x7C, 0, 0}, 0x7C1F, 0xFF00FF},
        {"16 bits 5-6-5", 16, BI_BITFIELDS, {0xF800, 0x07E0, 0x001F}, {0xE0, 0x07, 0, 0}, 0x07E0, 0x00FF00},
        {"24 bits", 24, BI_RGB, {}, {0x30, 0x20, 0x10, 0}, 0x102030, 0x102030},
        {"32 bits with alpha", 32, BI_RGB, {}, {0x30, 0x20, 0x10, 0x80}, 0x80102030, 0x102030},
        // Masks are the document's: all ones, the top bit alone and the bottom bit alone.
        {"32 bits, masks at the ends", 32, BI_BITFIELDS, {0xFFFFFFFF, 0x80000000, 0x00000001},
         {0x30, 0x20, 0x10, 0x80}, 0x80102030, 0x80FF00},
        {"32 bits, a mask with gaps reads its lowest run", 32, BI_BITFIELDS, {0xF0F0F0F0, 0xFF00, 0xFF},
         {0x30, 0x20, 0x10, 0x80}, 0x80102030, 0x332030},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<BYTE> info = Info(1, -2, c.bits, c.compression, c.extra);
        std::vector<BYTE> bits(8, 0xEE);
        std::memcpy(bits.data(), c.row.data(), 4);
        HSURF handle = nullptr;
        XLATEOBJ* xlate = nullptr;
        ASSERT_TRUE(PlvEngCreateDibSurface(info.data(), info.size(), bits.data(), bits.size(), &handle, &xlate));
        SURFOBJ* s = EngLockSurface(handle);
        ASSERT_NE(s, nullptr);
        // Top-down: the first stored row is the top one.
        EXPECT_GT(s->lDelta, 0);
        const BYTE* top = static_cast<const BYTE*>(s->pvScan0);
        EXPECT_EQ(std::memcmp(top, c.row.data(), 4), 0);
        EXPECT_EQ(XLATEOBJ_iXlate(xlate, c.pixel), c.device);
        EXPECT_EQ(c.bits == 24, xlate == nullptr);
        PlvXlateDelete(xlate);
        EngDeleteSurface(handle);
    }
}

TEST(PlvDibSurfaceTest, RefusesWhatTheBytesDoNotHold)
{
    const std::vector<BYTE> info = Info(4, 4, 24, BI_RGB, {});
    std::vector<BYTE> bits(47);
    HSURF handle = nullptr;
    XLATEOBJ* xlate = nullptr;
    // Four rows of 12 bytes need 48.
    EXPECT_FALSE(PlvEngCreateDibSurface(info.data(), info.size(), bits.data(), bits.size(), &handle, &xlate));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(handle, nullptr);
    // A colour table the header promises but the bytes lack.
    std::vector<BYTE> indexed = Info(4, 4, 8, BI_RGB, {0, 0});
    indexed[32] = 16; // biClrUsed: 16 entries, of which the bytes hold 2
    std::vector<BYTE> rows(16);
    EXPECT_FALSE(PlvEngCreateDibSurface(indexed.data(), indexed.size(), rows.data(), rows.size(), &handle, &xlate));
    EXPECT_FALSE(PlvEngCreateDibSurface(info.data(), 20, bits.data(), bits.size(), &handle, &xlate));
}

} // namespace

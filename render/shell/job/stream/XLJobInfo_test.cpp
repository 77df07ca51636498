#include "render/shell/job/stream/XLJobInfo.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The table starts with one block of 100 entries; the 101st grows it to 200, and so on to
// 1,600; the 1,601st starts a second block of 100.
TEST(XLJobInfoTest, PageTableGrowsInStepsAndBlocks)
{
    XLJobInfo* info = nullptr;
    ASSERT_EQ(XLJobInfoCreate(&info), 0);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->pages.capacity, 100u);
    for (DWORD n = 1; n <= 1601; ++n) {
        ASSERT_EQ(XLJobInfoAddPage(info), n);
        char name[16];
        std::snprintf(name, sizeof name, "P%u", n);
        XLJobInfoSetPaperName(info, name);
        if (n == 100) {
            EXPECT_EQ(info->pages.blocks[0].capacity, 100u);
        }
        if (n == 101) {
            EXPECT_EQ(info->pages.blocks[0].capacity, 200u);
            EXPECT_EQ(info->pages.blocksInUse, 1u);
        }
        if (n == 1600) {
            EXPECT_EQ(info->pages.blocks[0].capacity, 1600u);
            EXPECT_EQ(info->pages.blocksInUse, 1u);
        }
    }
    EXPECT_EQ(info->pages.blocksInUse, 2u);
    EXPECT_EQ(info->pages.blocks[1].capacity, 100u);
    EXPECT_EQ(info->pages.blocks[1].used, 1u);
    EXPECT_EQ(info->pages.capacity, 1700u);
    // Every entry keeps its name, in both blocks.
    for (DWORD n : {1u, 100u, 101u, 1600u, 1601u}) {
        ASSERT_EQ(XLJobInfoSeekEntry(&info->pages, n), n);
        const BYTE* entry = XLJobInfoCurrentEntry(&info->pages);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + kXLJobInfoPaperOffset)),
                  "P" + std::to_string(n));
    }
    EXPECT_EQ(XLJobInfoSeekEntry(&info->pages, 1602), 0u);
    EXPECT_EQ(XLJobInfoSeekEntry(&info->pages, 0), 0u);
    XLJobInfoFree(info);
}

// A paper name is cut to 15 characters and terminated at byte 39; nothing is written without a
// current entry.
TEST(XLJobInfoTest, PaperNameFitsItsField)
{
    XLJobInfo* info = nullptr;
    ASSERT_EQ(XLJobInfoCreate(&info), 0);
    XLJobInfoSetPaperName(info, "A4");
    EXPECT_EQ(info->changed, 0u);
    ASSERT_EQ(XLJobInfoAddPage(info), 1u);
    BYTE* entry = XLJobInfoCurrentEntry(&info->pages);
    std::memset(entry, 0xEE, kXLJobInfoEntrySize);
    XLJobInfoSetPaperName(info, "A very long paper name");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(entry + 24)), "A very long pap");
    EXPECT_EQ(entry[39], 0);
    EXPECT_EQ(entry[23], 0xEE);
    EXPECT_EQ(info->changed, 1u);
    EXPECT_EQ(info->pagesChanged, 1u);
    XLJobInfoFree(info);
    XLJobInfoFree(nullptr);
    EXPECT_NE(XLJobInfoCreate(nullptr), 0);
}

} // namespace

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace Zqpf {
namespace {

TEST(CSPListTest, OneListPerKeyForTheProcessPackedAsEmpty)
{
    // Sheets on several threads ask for the same list at once: one list.
    std::vector<CSP_ListViewDisplayInfo*> seen(4);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = GetSPDisplayInfo(7); });
    for (std::thread& thread : threads) thread.join();
    for (CSP_ListViewDisplayInfo* list : seen) EXPECT_EQ(list, seen.front());
    EXPECT_NE(GetSPDisplayInfo(0), seen.front()) << "another key, another list";

    CSP_ListViewDisplayInfo* list = GetSPDisplayInfo(0);
    EXPECT_FALSE(list->HasElements());
    EXPECT_FALSE(list->DeleteAll(nullptr)) << "nothing to delete";
    EXPECT_FALSE(list->IsListChanged());
    DWORD size = 0;
    const BYTE* packed = list->PackList(&size);
    ASSERT_EQ(size, CSP_ListViewDisplayInfo::kPackedSize);
    const std::vector<BYTE> bytes(packed, packed + size);
    EXPECT_EQ(bytes, std::vector<BYTE>(8283, 0)) << "no entries, the end byte, zeros";
}

} // namespace
} // namespace Zqpf

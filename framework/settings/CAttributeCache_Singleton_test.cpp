#include "framework/settings/CAttributeCache_Singleton.h"

#include "framework/settings/testhelpers/descriptions.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace {

using Zqpf::CAttributeCache_Singleton;

constexpr std::string_view kText = "*Feature: A {\n  *OEMDataType: OEMDM\n  *DataType: WORD\n"
                                   "  *MinValue: 3\n  *DefaultOption: 3\n}\n";

// A description that, each time it is asked for a value, checks from another thread that the
// attribute cache is free: a cache that held its lock while asking would keep that thread
// waiting.
class CWatchingDescription : public Zqpf::CDeviceDescription_PlugIn_bin
{
public:
    explicit CWatchingDescription(Zqpf::CDxdImage image) : CDeviceDescription_PlugIn_bin(std::move(image)) {}

    HRESULT GetNthValue(const Zqpf::CDxdEntryHandle* parent, const char** value, DWORD* length,
                        const char* keyword, DWORD n) const override
    {
        ++asked;
        // Kept until the description goes, so that a thread left waiting for the lock can end
        // once the lock is released.
        m_checks.push_back(std::async(std::launch::async, [] {
            (void)CAttributeCache_Singleton::GetInstance().Find(0, "*DataType:");
        }));
        if (m_checks.back().wait_for(plvtest::kLongWait) != std::future_status::ready) ++heldWhileAsked;
        return CDeviceDescription_PlugIn_bin::GetNthValue(parent, value, length, keyword, n);
    }

    mutable std::atomic<int> asked{0};
    mutable std::atomic<int> heldWhileAsked{0};

private:
    mutable std::vector<std::future<void>> m_checks;
};

// The cache remembers the seven attributes the stores read for every feature, asks the
// description only once for each, and never holds its lock while it asks.
TEST(CAttributeCacheSingletonTest, AsksTheDescriptionOnceAndNeverUnderItsLock)
{
    Zqpf::CDxdTree tree;
    tree.LoadText({reinterpret_cast<const BYTE*>(kText.data()), kText.size()}, u"C:\\m\\test.dxd");
    const CWatchingDescription d{Zqpf::CDxdImage(tree)};
    const DWORD feature = plvtest::FeatureIndex(d, "A");

    const char* type = CAttributeCache_Singleton::Lookup(&d, feature, "*DataType:");
    ASSERT_NE(type, nullptr);
    EXPECT_STREQ(type, "WORD");
    EXPECT_EQ(CAttributeCache_Singleton::Lookup(&d, feature, "*DataType:"), type) << "from the cache";
    EXPECT_EQ(d.asked, 1);

    EXPECT_STREQ(CAttributeCache_Singleton::Lookup(&d, feature, "*MinValue:"), "3");
    EXPECT_STREQ(CAttributeCache_Singleton::Lookup(&d, feature, "*MinValue:"), "3");
    EXPECT_EQ(d.asked, 3) << "a keyword that is not cached is asked every time";
    EXPECT_EQ(CAttributeCache_Singleton::Lookup(&d, feature, "*Security:"), nullptr);
    EXPECT_EQ(CAttributeCache_Singleton::Lookup(&d, feature, "*Security:"), nullptr);
    EXPECT_EQ(d.asked, 5) << "an absent attribute is looked up again";
    EXPECT_EQ(d.heldWhileAsked, 0) << "the cache's lock was held while the description was asked";

    // Another description empties the cache, which then answers with that one's texts.
    const auto other = plvtest::DescriptionFromText(kText);
    const char* otherType = CAttributeCache_Singleton::Lookup(other.get(), feature, "*DataType:");
    EXPECT_STREQ(otherType, "WORD");
    EXPECT_NE(otherType, type);
    EXPECT_EQ(CAttributeCache_Singleton::GetInstance().Find(feature, "*DataType:"), otherType);
}

} // namespace

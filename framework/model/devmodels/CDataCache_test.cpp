/*
 * Checks that the cache returns exactly what was stored, leaves outputs alone on a miss, and keeps
 * old buffers readable after their key is stored again.
 */
#include "framework/model/devmodels/CDataCache.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>

namespace {

using Zqpf::CDataCache;

// Copies the text with its terminating NUL into a buffer the cache can own, so the stored bytes
// can be read back as a C string.
std::unique_ptr<BYTE[]> Text(const char* text)
{
    const size_t n = std::strlen(text) + 1;
    auto data = std::make_unique<BYTE[]>(n);
    std::memcpy(data.get(), text, n);
    return data;
}

TEST(CDataCacheTest, KeepsWhatWasSetAndOnlyThat)
{
    CDataCache cache;
    // Values that no record here uses, so a miss that wrote to the outputs would show.
    DWORD type = 99, size = 99;
    PBYTE data = nullptr;
    EXPECT_FALSE(cache.Get("PaperSize|A4|*Name:", &type, &data, &size));
    EXPECT_EQ(type, 99u);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 99u);

    // The size counts the NUL: 17 characters and 1 make 18.
    cache.Set("PaperSize|A4|*Name:", 5, Text("A4 (210 x 297 mm)"), 18);
    ASSERT_TRUE(cache.Get("PaperSize|A4|*Name:", &type, &data, &size));
    EXPECT_EQ(type, 5u);
    EXPECT_EQ(size, 18u);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "A4 (210 x 297 mm)");
    EXPECT_TRUE(cache.Get("PaperSize|A4|*Name:", nullptr, nullptr, nullptr));
    EXPECT_FALSE(cache.Get("papersize|A4|*Name:", &type, &data, &size)) << "keys compare with case";

    // An empty data pointer stores nothing.
    cache.Set("Empty", 5, nullptr, 0);
    EXPECT_FALSE(cache.Get("Empty", &type, &data, &size));
}

TEST(CDataCacheTest, StoringAKeyAgainKeepsEarlierAnswersValid)
{
    CDataCache cache;
    cache.Set("k", 5, Text("first"), 6);
    PBYTE first = nullptr;
    ASSERT_TRUE(cache.Get("k", nullptr, &first, nullptr));
    cache.Set("k", 6, Text("second"), 7);
    PBYTE second = nullptr;
    DWORD type = 0;
    ASSERT_TRUE(cache.Get("k", &type, &second, nullptr));
    EXPECT_EQ(type, 6u);
    EXPECT_STREQ(reinterpret_cast<const char*>(second), "second");
    // Reads through the pointer obtained before the second Set, so the first buffer must still be
    // allocated.
    EXPECT_STREQ(reinterpret_cast<const char*>(first), "first") << "the first buffer lives on";
}

} // namespace

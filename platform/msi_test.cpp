/*
 * Checks how MsiQueryProductStateA sorts product codes, by creating one uninstall key under the
 * machine root and then asking for a table of codes. The key has to exist before the rows run,
 * because the two INSTALLSTATE_DEFAULT rows, one in each letter case, rely on it.
 */
#include "platform/msi.h"

#include "platform/registry.h"

#include <gtest/gtest.h>

namespace {

TEST(PlvMsiTest, TheProductsOfTheMachineRoot)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                              u"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{F0C3E5D1-1ADE-321E-8167-68EF0DE699A5}",
                              0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // Closing the handle leaves the key itself in place for the queries below.
    RegCloseKey(key);
    const struct
    {
        const char* product;
        INSTALLSTATE state;
    } rows[] = {
        {"{F0C3E5D1-1ADE-321E-8167-68EF0DE699A5}", INSTALLSTATE_DEFAULT},
        {"{f0c3e5d1-1ade-321e-8167-68ef0de699a5}", INSTALLSTATE_DEFAULT},
        {"{1D8E6291-B0D5-35EC-8441-6616F567A0F7}", INSTALLSTATE_UNKNOWN},
        {"F0C3E5D1-1ADE-321E-8167-68EF0DE699A5", INSTALLSTATE_INVALIDARG},
        {"{F0C3E5D1-1ADE-321E-8167-68EF0DE699A5}\\..", INSTALLSTATE_INVALIDARG},
        {"{F0C3E5D1_1ADE-321E-8167-68EF0DE699A5}", INSTALLSTATE_INVALIDARG},
        {"", INSTALLSTATE_INVALIDARG},
    };
    for (const auto& row : rows) {
        // Names the row in a failure message; EXPECT_EQ lets the rows after it run.
        SCOPED_TRACE(row.product);
        EXPECT_EQ(MsiQueryProductStateA(row.product), row.state);
    }
    EXPECT_EQ(MsiQueryProductStateA(nullptr), INSTALLSTATE_INVALIDARG);
}

} // namespace

/*
 * Checks that both system information calls, fetched by name from the built-in kernel32.dll,
 * report the architecture that the setting asks for, and that clearing the setting brings back the
 * host's own.
 */
#include "platform/system_info.h"

#include "platform/module.h"
#include "platform/settings.h"

#include <gtest/gtest.h>

namespace {

TEST(PlvSystemInfoTest, TheProcessorFollowsTheMachineSetting)
{
    struct Row
    {
        const char* setting;
        WORD architecture;
    };
    // Covers names in either case, a decimal and a hexadecimal number, and a text that is neither,
    // which must give UNKNOWN. "0x6" has no named constant and must come through as plain 6.
    const Row rows[] = {
        {"x86", PROCESSOR_ARCHITECTURE_INTEL},     {"amd64", PROCESSOR_ARCHITECTURE_AMD64},
        {"ARM64", PROCESSOR_ARCHITECTURE_ARM64},   {"ARM", PROCESSOR_ARCHITECTURE_ARM},
        {"9", PROCESSOR_ARCHITECTURE_AMD64},       {"0x6", 6},
        {"sparc", PROCESSOR_ARCHITECTURE_UNKNOWN},
    };
    // Callers bind the calls by name, as on the system.
    HMODULE kernel = LoadLibraryW(u"kernel32.dll");
    ASSERT_NE(kernel, nullptr);
    using CGetInfo = void (*)(LPSYSTEM_INFO);
    auto native = reinterpret_cast<CGetInfo>(
        reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetNativeSystemInfo")));
    auto plain =
        reinterpret_cast<CGetInfo>(reinterpret_cast<void (*)()>(GetProcAddress(kernel, "GetSystemInfo")));
    // Stops the test here, since the loop would otherwise call through a null pointer.
    ASSERT_NE(native, nullptr);
    ASSERT_NE(plain, nullptr);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.setting);
        // The pointers are fetched once, yet every row must see its own setting, so this also
        // shows that the architecture isn't cached.
        PlvSetSetting("ProcessorArchitecture", row.setting);
        SYSTEM_INFO info{};
        native(&info);
        EXPECT_EQ(info.wProcessorArchitecture, row.architecture);
        plain(&info);
        EXPECT_EQ(info.wProcessorArchitecture, row.architecture);
        EXPECT_GT(info.dwPageSize, 0u);
        EXPECT_GT(info.dwNumberOfProcessors, 0u);
    }
    // Removes the override before the host check, and keeps it from reaching later tests in the
    // process.
    PlvClearSetting("ProcessorArchitecture");
    SYSTEM_INFO host{};
    GetNativeSystemInfo(&host);
#if defined(__x86_64__)
    EXPECT_EQ(host.wProcessorArchitecture, PROCESSOR_ARCHITECTURE_AMD64) << "the host's own processor";
#endif
    FreeLibrary(kernel);
}

} // namespace

#pragma once
// Test support for the proxies of outside libraries: the small test libraries the build makes
// (modules/<name>.dll and the like), copied where a test wants them, loaded by the test to set
// their answers, and machine registry values.

#include "framework/foundation/outside_library.h"

#include "platform/errors.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace plvtest {

// Copies the built file `builtRelative` (relative to the build folder, for example
// "modules/wyb_full.dll") to the Windows path `windowsPath`, making its folders.
inline ::testing::AssertionResult InstallBuiltFile(const std::string& builtRelative,
                                                   const std::u16string& windowsPath)
{
    const std::string host = PlvMapPath(windowsPath);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(host).parent_path(), ec);
    std::filesystem::copy_file(BuiltProgram(builtRelative), host,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return ::testing::AssertionFailure() << "cannot copy " << builtRelative << ": " << ec.message();
    return ::testing::AssertionSuccess();
}

// One reference to a loaded test library, so that a test reaches the same module as the code
// under test and can call its PlvTest... exports.
class CTestLibrary
{
public:
    explicit CTestLibrary(const std::u16string& path) : m_module(LoadLibraryW(path.c_str())) {}
    HMODULE Get() const { return m_module.get(); }
    template <class F> F Proc(const char* name) const { return Zqpf::GetProcAs<F>(m_module.get(), name); }

private:
    Zqpf::CModulePtr m_module;
};

// Writes a REG_SZ value (an empty name: the default value) below HKEY_LOCAL_MACHINE.
inline void SetMachineString(const std::u16string& key, const std::u16string& name,
                             const std::u16string& text)
{
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(handle, name.empty() ? nullptr : name.c_str(), 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(text.c_str()),
                             static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

// Writes a value of raw bytes below HKEY_LOCAL_MACHINE.
inline void SetMachineBytes(const std::u16string& key, const std::u16string& name, DWORD type,
                            const void* data, DWORD size)
{
    HKEY handle = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                              &handle, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(handle, name.empty() ? nullptr : name.c_str(), 0, type,
                             static_cast<const BYTE*>(data), size),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

// The job-monitor component as its installer leaves it: the monitor program, the built test
// library "modules/wyb_<variant>.dll" as its client library (none for a null `variant`), and
// the machine's entry naming the program and `library`.
inline constexpr char16_t kJobMonitorKey[] = u"SOFTWARE\\Ordell\\Stelwick\\Client\\DocMon";
inline constexpr char16_t kJobMonitorProgram[] = u"C:\\Program Files\\DocMon\\docmon.exe";
inline constexpr char16_t kJobMonitorLibrary[] = u"C:\\Program Files\\DocMon\\wybapi.dll";

inline void InstallJobMonitor(const char* variant = "full", const std::u16string& library = kJobMonitorLibrary)
{
    PlvCreateHostFolders(std::filesystem::path(PlvMapPath(kJobMonitorProgram)).parent_path().string());
    WriteHostFile(PlvMapPath(kJobMonitorProgram), "monitor");
    if (variant) {
        ASSERT_TRUE(InstallBuiltFile(std::string("modules/wyb_") + variant + ".dll", kJobMonitorLibrary));
    }
    SetMachineString(kJobMonitorKey, u"", kJobMonitorProgram);
    SetMachineString(kJobMonitorKey, u"WybApi", library);
}

} // namespace plvtest

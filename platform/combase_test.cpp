/*
 * Tests apartment counting, object creation through registered modules, and the text form of class
 * ids. Register writes a module path into the registry and BuiltModule gives the Windows path of a
 * module built for the tests; the creation test combines them to walk through the failures and
 * then a working server. Apartment state belongs to the thread and outlives a test, so each test
 * that enters an apartment also leaves it.
 */
#include "platform/combase.h"

#include "platform/module.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <thread>

namespace {

// Must agree with the class id spelled out in Register's key and in the text-form test.
constexpr CLSID kClass = {0x12345678, 0x9ABC, 0xDEF0, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}};
constexpr IID kInterface = {0x0FEDCBA9, 0x8765, 0x4321, {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE}};

// Registers `modulePath` (a Windows path, as `type` REG_SZ or REG_EXPAND_SZ) as the class's
// in-process server.
void Register(const std::u16string& modulePath, DWORD type = REG_SZ)
{
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                        u"Software\\Classes\\CLSID\\{12345678-9ABC-DEF0-0123-456789ABCDEF}\\InprocServer32",
                        0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    // The size is in bytes and counts the NUL, hence one more character times the size of WCHAR.
    ASSERT_EQ(RegSetValueExW(key, u"", 0, type, reinterpret_cast<const BYTE*>(modulePath.c_str()),
                             static_cast<DWORD>((modulePath.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The canonical path is absolute, and it throws if the module was not built.
std::u16string BuiltModule(const std::string& name)
{
    return PlvWindowsPath(std::filesystem::canonical(plvtest::BuiltProgram("modules/" + name)).string());
}

TEST(PlvComTest, AThreadEntersOneApartmentAndCountsItsEntries)
{
    struct Step
    {
        const char* name;
        DWORD coInit; // or 0xFFFF: CoUninitialize
        HRESULT answer;
    };
    // A marker for the table only; the loop handles it before CoInitializeEx could see it as
    // flags.
    constexpr DWORD kLeave = 0xFFFF;
    // The entry count runs 1, 2, 2, 1, 1, 0, 1, 0, 0, 1, 0. The refused calls add nothing, which
    // is why two leaves are enough before the other kind is accepted. The extra leave must not
    // push the count below 0, or the entry after it would not answer S_OK.
    const Step steps[] = {
        {"first entry", COINIT_APARTMENTTHREADED, S_OK},
        {"same kind again", COINIT_APARTMENTTHREADED | COINIT_DISABLE_OLE1DDE, S_FALSE},
        {"the other kind is refused", COINIT_MULTITHREADED, RPC_E_CHANGED_MODE},
        {"leave once", kLeave, S_OK},
        {"still inside", COINIT_MULTITHREADED, RPC_E_CHANGED_MODE},
        {"leave again", kLeave, S_OK},
        {"out: the other kind now", COINIT_MULTITHREADED, S_OK},
        {"leave", kLeave, S_OK},
        {"a leave too many does nothing", kLeave, S_OK},
        {"in again", COINIT_APARTMENTTHREADED, S_OK},
        {"leave", kLeave, S_OK},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        if (step.coInit == kLeave) {
            CoUninitialize();
            continue;
        }
        EXPECT_EQ(CoInitializeEx(nullptr, step.coInit), step.answer);
    }
    int reserved = 0;
    // The thread is out of its apartment here and a refused call adds no entry, so no
    // CoUninitialize follows.
    EXPECT_EQ(CoInitializeEx(&reserved, COINIT_MULTITHREADED), E_INVALIDARG);
}

TEST(PlvComTest, EachThreadHasItsOwnApartment)
{
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    // Both results start with a value the checks reject, so they pass only if the thread really
    // stored its answers.
    HRESULT other = E_FAIL;
    HRESULT create = S_OK;
    std::thread([&] {
        void* object = nullptr;
        create = CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, kInterface, &object);
        other = CoInitialize(nullptr);
        // Joining here ends the thread before the captured variables are read.
        CoUninitialize();
    }).join();
    EXPECT_EQ(create, CO_E_NOTINITIALIZED) << "a new thread is in no apartment";
    EXPECT_EQ(other, S_OK) << "and may enter the single-threaded kind";
    CoUninitialize();
}

TEST(PlvComTest, CreatesObjectsOfRegisteredServers)
{
    // Starts non-null to prove that a failing call clears it.
    void* object = reinterpret_cast<void*>(1);
    EXPECT_EQ(CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, kInterface, &object),
              CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
    ASSERT_EQ(CoInitialize(nullptr), S_OK);

    struct Row
    {
        const char* name;
        std::u16string server; // empty: not registered
        DWORD context;
        HRESULT answer;
    };
    const Row rows[] = {
        {"not registered", u"", CLSCTX_INPROC_SERVER, REGDB_E_CLASSNOTREG},
        {"a module that is missing", u"C:\\Program Files\\Gone\\gone.dll", CLSCTX_INPROC_SERVER,
         CO_E_DLLNOTFOUND},
        {"a module without the entry", BuiltModule("plvtestmod.dll"), CLSCTX_INPROC_SERVER, CO_E_ERRORINDLL},
        {"no in-process server asked for", BuiltModule("plvtestcom.dll"), 0x4 /* local server */,
         REGDB_E_CLASSNOTREG},
        {"a server", BuiltModule("plvtestcom.dll"), CLSCTX_INPROC_SERVER, S_OK},
    };
    // The order matters: the first row needs an empty registry entry, and each Register call
    // replaces the path of the row before. The row with the other context names a working server,
    // so only the context can explain its failure.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.server.empty()) Register(row.server);
        IUnknown* made = nullptr;
        EXPECT_EQ(CoCreateInstance(kClass, nullptr, row.context, kInterface, reinterpret_cast<void**>(&made)),
                  row.answer);
        EXPECT_EQ(made != nullptr, row.answer == S_OK);
        if (made) {
            // Looks up the already loaded module without taking a reference, so the test itself
            // does not keep it loaded.
            HMODULE server = GetModuleHandleW(row.server.c_str());
            ASSERT_NE(server, nullptr) << "the server stays loaded while its object lives";
            auto alive = reinterpret_cast<int (*)()>(
                reinterpret_cast<void (*)()>(GetProcAddress(server, "PlvTestComAlive")));
            EXPECT_EQ(alive(), 1);
            EXPECT_EQ(made->Release(), 0u);
            // Calling into the module after the last Release works because the creation keeps it
            // loaded.
            EXPECT_EQ(alive(), 0);
        }
    }
    // An expandable path.
    const std::u16string server = BuiltModule("plvtestcom.dll");
    // Splits the path after the drive: for C:\x\m.dll the variable holds "C:" and the registered
    // value is %PLVTESTDRIVE%\x\m.dll. Creation succeeds only if the variable is expanded before
    // loading.
    PlvSetSetting("Env_PLVTESTDRIVE", PlvUtf16ToUtf8(server.substr(0, 2)));
    Register(u"%PLVTESTDRIVE%" + server.substr(2), REG_EXPAND_SZ);
    IUnknown* made = nullptr;
    EXPECT_EQ(
        CoCreateInstance(kClass, nullptr, CLSCTX_INPROC_SERVER, kInterface, reinterpret_cast<void**>(&made)),
        S_OK);
    if (made) made->Release();
    CoUninitialize();
}

TEST(PlvComTest, WritesClassIdsInTheirTextForm)
{
    WCHAR text[39];
    // One short: 38 holds the visible characters but not the NUL.
    EXPECT_EQ(StringFromGUID2(kClass, text, 38), 0);
    EXPECT_EQ(StringFromGUID2(kClass, text, 39), 39);
    EXPECT_EQ(std::u16string(text), u"{12345678-9ABC-DEF0-0123-456789ABCDEF}");
}

} // namespace

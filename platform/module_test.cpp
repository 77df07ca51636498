/*
 * Drives the module loader through its public functions with real built files: a resource library
 * that the tests copy into the machine root, and a shared object opened where it was built. The
 * tests balance references by hand, so the number of FreeLibrary calls is itself part of what they
 * check. Calls into the shared object go through Proc, and a few of its functions take the address
 * of a local counter that the object writes later, while it is being unloaded.
 */
#include "platform/module.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/reset.h"
#include "platform/resources.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <thread>

namespace {

const std::string kLibrary = "resources/PLVTEST.DLL";
const std::string kSharedObject = "modules/plvtestmod.dll";

// Copies a built file into the machine root under a Windows path and answers that path.
std::u16string Install(const std::string& built, const std::u16string& windowsPath)
{
    // The host path differs from the Windows one, and copy_file makes no folders, so the parent
    // has to exist first.
    const std::string target = PlvMapPath(windowsPath);
    PlvCreateHostFolders(std::filesystem::path(target).parent_path().string());
    // Without overwrite_existing, copy_file throws when the target is already there.
    std::filesystem::copy_file(plvtest::BuiltProgram(built), target,
                               std::filesystem::copy_options::overwrite_existing);
    return windowsPath;
}

// Resolves links and dot parts first, so that the text can be compared directly with what
// GetModuleFileNameW answers. Throws when the file has not been built.
std::u16string BuiltWindowsPath(const std::string& built)
{
    return PlvWindowsPath(std::filesystem::canonical(plvtest::BuiltProgram(built)).string());
}

// Empty when the call fails, since the length is then 0. Meant for paths below 1024 characters; a
// longer one would come back cut.
std::u16string FileNameOf(HMODULE module)
{
    WCHAR buf[1024];
    const DWORD n = GetModuleFileNameW(module, buf, 1024);
    return std::u16string(buf, n);
}

// Null stays null, so callers can test the result. T must match the exported function's real
// signature, which nothing checks. The step through void (*)() is the form GCC's
// -Wcast-function-type accepts between unlike function types. The pointer is good only while the
// module stays loaded.
template <typename T>
T Proc(HMODULE module, const char* name)
{
    FARPROC p = GetProcAddress(module, name);
    return reinterpret_cast<T>(reinterpret_cast<void (*)()>(p));
}

TEST(PlvModuleTest, OpensResourceLibrariesAsDataAndCountsReferences)
{
    const std::u16string path = Install(kLibrary, u"C:\\Drivers\\PLVTEST.DLL");
    // Spelled in another case than the installed file, yet it must lead to the same module as the
    // exact path below.
    HMODULE first = LoadLibraryExW(u"c:\\drivers\\plvtest.dll", nullptr,
                                   DONT_RESOLVE_DLL_REFERENCES | LOAD_WITH_ALTERED_SEARCH_PATH);
    ASSERT_NE(first, nullptr) << GetLastError();
    // The second reference; the GetModuleHandleW lookups that follow add none, so exactly two
    // frees are due.
    EXPECT_EQ(LoadLibraryW(path.c_str()), first);
    EXPECT_EQ(GetModuleHandleW(u"plvtest.dll"), first);
    EXPECT_EQ(GetModuleHandleW(u"C:\\Drivers\\PLVTEST"), first);  // ".dll" is added
    EXPECT_EQ(FileNameOf(first), path);
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(first, "DllMain"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleW(u"plvtest.dll"), first);  // one reference is left
    EXPECT_TRUE(FreeLibrary(first));
    EXPECT_EQ(GetModuleHandleW(u"plvtest.dll"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // The handle has outlived its module, so it must be refused as unknown.
    EXPECT_FALSE(FreeLibrary(first));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
}

TEST(PlvModuleTest, AnswersFailedLoadsWithTheSystemsErrors)
{
    const std::string folder = PlvMapPath(u"C:\\Drivers");
    // Makes a directory whose own name ends in ".dll", for the row that opens a folder.
    PlvCreateHostFolders(folder + "/Folder.dll");
    plvtest::WriteHostFile(folder + "/Text.dll", "this is not a module");
    plvtest::WriteHostFile(folder + "/Empty.dll", "");
    const std::string image = plvtest::ReadHostFile(plvtest::BuiltProgram(kLibrary));
    plvtest::WriteHostFile(folder + "/Cut.dll", image.substr(0, image.size() - 1));
    // Keeps the full length of the good image, so that this row fails on its contents and not on a
    // missing byte as Cut.dll does.
    std::string lying = image;
    lying[12] = '\x7F';  // an entry count far past the directory
    plvtest::WriteHostFile(folder + "/Lying.dll", lying);
    struct Row
    {
        const char* name;
        const char16_t* path;
        DWORD flags;
        DWORD error;
    } rows[] = {
        {"missing file", u"C:\\Drivers\\Missing.dll", DONT_RESOLVE_DLL_REFERENCES, ERROR_MOD_NOT_FOUND},
        {"missing folder", u"C:\\Nowhere\\Missing.dll", 0, ERROR_MOD_NOT_FOUND},
        {"bare name found nowhere", u"NoSuchLibrary.dll", 0, ERROR_MOD_NOT_FOUND},
        {"text file", u"C:\\Drivers\\Text.dll", DONT_RESOLVE_DLL_REFERENCES, ERROR_BAD_EXE_FORMAT},
        {"empty file", u"C:\\Drivers\\Empty.dll", LOAD_LIBRARY_AS_DATAFILE, ERROR_BAD_EXE_FORMAT},
        {"truncated library", u"C:\\Drivers\\Cut.dll", DONT_RESOLVE_DLL_REFERENCES, ERROR_BAD_EXE_FORMAT},
        {"library with a lying count", u"C:\\Drivers\\Lying.dll", 0, ERROR_BAD_EXE_FORMAT},
        {"a folder", u"C:\\Drivers\\Folder.dll", 0, ERROR_ACCESS_DENIED},
        {"empty name", u"", 0, ERROR_INVALID_PARAMETER},
        {"unknown flag", u"C:\\Drivers\\Text.dll", 0x80000000u, ERROR_INVALID_PARAMETER},
    };
    // Text.dll appears in two rows: with a known flag its contents are judged, with an unknown
    // flag the arguments are refused before the file's format matters.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Clears the error of the row before; the first three rows expect the same code, and a
        // stale value would let a silent failure pass.
        SetLastError(0);
        EXPECT_EQ(LoadLibraryExW(row.path, nullptr, row.flags), nullptr);
        EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_EQ(LoadLibraryW(nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(PlvModuleTest, LoadsAFileThatAppearedAfterAFailedLoad)
{
    // This path must not exist yet, although other tests install it, so the test needs a machine
    // root without their leftovers. The failure must not be remembered against the file once it is
    // there.
    EXPECT_EQ(LoadLibraryW(u"C:\\Drivers\\PLVTEST.DLL"), nullptr);
    Install(kLibrary, u"C:\\Drivers\\PLVTEST.DLL");
    HMODULE module = LoadLibraryW(u"C:\\Drivers\\PLVTEST.DLL");
    EXPECT_NE(module, nullptr);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(PlvModuleTest, FindsBareNamesInTheSystemFolder)
{
    Install(kLibrary, u"C:\\Windows\\System32\\PlvTest.dll");
    // Neither folder nor extension is given: ".dll" is added and the search reaches System32. The
    // name reported next keeps the case of the installed file, not that of the request.
    HMODULE module = LoadLibraryW(u"plvtest");
    ASSERT_NE(module, nullptr) << GetLastError();
    EXPECT_EQ(FileNameOf(module), u"C:\\Windows\\System32\\PlvTest.dll");
    // A bare name of a loaded module gives that module, wherever it came from.
    EXPECT_EQ(LoadLibraryA("PLVTEST.DLL"), module);
    // One free for LoadLibraryW and one for LoadLibraryA.
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(PlvModuleTest, ServesBuiltInSystemModules)
{
    // Found without any load before it, as a built-in module is present from the start.
    HMODULE kernel = GetModuleHandleW(u"KERNEL32");
    ASSERT_NE(kernel, nullptr);
    EXPECT_EQ(LoadLibraryW(u"kernel32.dll"), kernel);
    EXPECT_EQ(GetModuleHandleA("Kernel32.DLL"), kernel);
    EXPECT_EQ(FileNameOf(kernel), u"C:\\Windows\\System32\\KERNEL32.DLL");
    EXPECT_TRUE(FreeLibrary(kernel));

    // The loader's own procedures, as a caller binds them at run time.
    using LoadExA = HMODULE (*)(LPCSTR, HANDLE, DWORD);
    using Free = BOOL (*)(HMODULE);
    auto loadEx = Proc<LoadExA>(kernel, "LoadLibraryExA");
    auto free = Proc<Free>(kernel, "FreeLibrary");
    ASSERT_TRUE(loadEx && free);
    // The narrow procedure takes UTF-8, hence the conversion of the installed path.
    const std::string path = PlvUtf16ToUtf8(Install(kLibrary, u"C:\\Drivers\\PLVTEST.DLL"));
    HMODULE library = loadEx(path.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    EXPECT_NE(library, nullptr);
    EXPECT_TRUE(free(library));
    SetLastError(0);
    EXPECT_EQ(GetProcAddress(kernel, "NoSuchProcedure"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);

    // Other parts of the platform add procedures of their own.
    using Answer = INT_PTR (*)();
    // The plus turns the captureless lambda into a plain function pointer, which is then cast to
    // FARPROC. "plvsample" gets ".dll" and compares without regard to case, so the lookup of
    // PLVSAMPLE.DLL finds it.
    PlvRegisterBuiltinProc(u"plvsample", "Answer", FARPROC(+[]() -> INT_PTR { return 42; }));
    auto answer = Proc<Answer>(GetModuleHandleW(u"PLVSAMPLE.DLL"), "Answer");
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer(), 42);
}

// A failed ASSERT leaves the test body at once, so the variable is cleared in TearDown; left set,
// it would make later loads of the object in this process fail too.
class PlvSharedObjectTest : public ::testing::Test
{
protected:
    void TearDown() override { ::unsetenv("PLV_TESTMOD_REFUSE"); }
    const std::u16string m_path = BuiltWindowsPath(kSharedObject);
};

TEST_F(PlvSharedObjectTest, LoadsWithDlopenAndRunsItsEntryPointOnce)
{
    HMODULE module = LoadLibraryW(m_path.c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    auto attachCount = Proc<int (*)()>(module, "PlvTestAttachCount");
    auto attachHandle = Proc<HINSTANCE (*)()>(module, "PlvTestAttachHandle");
    auto add = Proc<int (*)(int, int)>(module, "PlvTestAdd");
    auto countDetach = Proc<void (*)(int*)>(module, "PlvTestCountDetach");
    ASSERT_TRUE(attachCount && attachHandle && add && countDetach);
    EXPECT_EQ(attachCount(), 1);
    EXPECT_EQ(attachHandle(), module);  // the entry point got the handle LoadLibraryW returns
    EXPECT_EQ(add(3, 4), 7);
    auto* value = reinterpret_cast<int*>(GetProcAddress(module, "PlvTestExportedValue"));
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, 42);
    // Only what the object itself defines is found, not what its dependencies export.
    EXPECT_EQ(GetProcAddress(module, "malloc"), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // A pointer value below 0x10000 is taken as an ordinal and not read as text.
    EXPECT_EQ(GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(1))), nullptr);  // an ordinal

    // Two references now, and the attach count stays 1 because the entry point runs for the first
    // load only.
    EXPECT_EQ(LoadLibraryW(m_path.c_str()), module);
    EXPECT_EQ(attachCount(), 1);
    EXPECT_EQ(GetModuleHandleW(u"PLVTESTMOD"), module);
    EXPECT_EQ(GetModuleHandleW(m_path.c_str()), module);

    // The object keeps this address and writes to it on detach, so the variable must outlive the
    // last FreeLibrary. It stays 0 after the first free and becomes 1 after the second.
    int detached = 0;
    countDetach(&detached);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(detached, 0);
    EXPECT_TRUE(FreeLibrary(module));
    EXPECT_EQ(detached, 1);
    EXPECT_EQ(GetModuleHandleW(m_path.c_str()), nullptr);

    // Unloaded for real: a new load starts the object afresh.
    module = LoadLibraryW(m_path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Proc<int (*)()>(module, "PlvTestAttachCount")(), 1);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(PlvSharedObjectTest, FindsItsOwnFileAndResourcesThroughItsOwnPlatformCopy)
{
    HMODULE module = LoadLibraryW(m_path.c_str());
    ASSERT_NE(module, nullptr) << GetLastError();
    WCHAR buf[MAX_PATH];
    // The name is asked for by code inside the object, then compared with the one seen from the
    // program.
    const DWORD n = Proc<DWORD (*)(WCHAR*, DWORD)>(module, "PlvTestOwnFileName")(buf, MAX_PATH);
    const std::u16string own(buf, n);
    EXPECT_EQ(own, m_path);
    EXPECT_EQ(own, FileNameOf(module));
    // The folder beside the object, where a plug-in looks for the libraries it names.
    const std::u16string folder = own.substr(0, own.find_last_of(u'\\') + 1);
    // The + 1 above keeps the final backslash, so the file name can be appended directly:
    // "C:\a\b.dll" gives "C:\a\".
    EXPECT_EQ(PlvMapPath(folder + u"plvtestmod.dll"), std::filesystem::canonical(plvtest::BuiltProgram(kSharedObject)).string());

    // LoadStringW answers the length without the terminator: "Sample plug-in" has 14 characters.
    EXPECT_EQ(Proc<int (*)(UINT, WCHAR*, int)>(module, "PlvTestOwnString")(7, buf, MAX_PATH), 14);
    EXPECT_EQ(std::u16string(buf), u"Sample plug-in");
    EXPECT_EQ(LoadStringW(module, 7, buf, MAX_PATH), 14);  // the same resources from this side
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(PlvSharedObjectTest, UndoesALoadThatItsEntryPointRefuses)
{
    ::setenv("PLV_TESTMOD_REFUSE", "1", 1);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryW(m_path.c_str()), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED);
    // A refused load must leave no entry behind, or this lookup would hand out a handle to a
    // closed object.
    EXPECT_EQ(GetModuleHandleW(m_path.c_str()), nullptr);
    ::unsetenv("PLV_TESTMOD_REFUSE");
    HMODULE module = LoadLibraryW(m_path.c_str());
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(Proc<int (*)()>(module, "PlvTestAttachCount")(), 1);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(PlvSharedObjectTest, OpensAsDataOrWithoutItsEntryPoint)
{
    HMODULE data = LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(data, nullptr) << GetLastError();
    EXPECT_EQ(GetProcAddress(data, "PlvTestAdd"), nullptr);  // no code was loaded
    EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND);
    // Opened as data only, the object does not count as loaded, although its handle serves
    // resources and a file name.
    EXPECT_EQ(GetModuleHandleW(m_path.c_str()), nullptr);
    WCHAR buf[64];
    EXPECT_EQ(LoadStringW(data, 7, buf, 64), 14);
    EXPECT_EQ(FileNameOf(data), m_path);
    EXPECT_TRUE(FreeLibrary(data));

    HMODULE code = LoadLibraryExW(m_path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
    ASSERT_NE(code, nullptr) << GetLastError();
    // The exports can be called, but the entry point has not run, so the count is 0.
    EXPECT_EQ(Proc<int (*)()>(code, "PlvTestAttachCount")(), 0);
    // A data-file load of a loaded object gives the loaded module.
    EXPECT_EQ(LoadLibraryExW(m_path.c_str(), nullptr, LOAD_LIBRARY_AS_IMAGE_RESOURCE), code);
    // Both loads gave the same handle, so it is freed twice.
    EXPECT_TRUE(FreeLibrary(code));
    EXPECT_TRUE(FreeLibrary(code));
}

TEST(PlvModuleTest, FindsTheModuleThatHoldsAnAddress)
{
    HMODULE program = GetModuleHandleW(nullptr);
    ASSERT_NE(program, nullptr);
    HMODULE found = nullptr;
    // With the unchanged flag no reference is taken, so the lookups that use it need no
    // FreeLibrary.
    const auto unchanged = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
    ASSERT_TRUE(GetModuleHandleExW(unchanged, reinterpret_cast<LPCWSTR>(&Install), &found));
    EXPECT_EQ(found, program);
    EXPECT_EQ(FileNameOf(nullptr), PlvWindowsPath(std::filesystem::canonical("/proc/self/exe").string()));
    EXPECT_EQ(FileNameOf(program), FileNameOf(nullptr));

    // An address inside a resource library's data belongs to that library; the reference the
    // call takes is the caller's to free.
    const std::u16string path = Install(kLibrary, u"C:\\Drivers\\PLVTEST.DLL");
    HMODULE library = LoadLibraryW(path.c_str());
    ASSERT_NE(library, nullptr);
    HRSRC r = FindResourceW(library, MAKEINTRESOURCEW(1), RT_VERSION);
    const void* data = LockResource(LoadResource(library, r));
    // Takes a second reference besides that of LoadLibraryW: the library is still found after the
    // first free below and goes with the second.
    ASSERT_TRUE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS, static_cast<LPCWSTR>(data), &found));
    EXPECT_EQ(found, library);
    EXPECT_TRUE(FreeLibrary(library));
    EXPECT_EQ(GetModuleHandleW(path.c_str()), library);
    EXPECT_TRUE(FreeLibrary(library));

    int onTheStack = 0;
    // A stack address lies in no module. `found` still holds the library from before, so the null
    // checked next shows that a failing call clears it.
    EXPECT_FALSE(GetModuleHandleExW(unchanged, reinterpret_cast<LPCWSTR>(&onTheStack), &found));
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    // Pinning and leaving the count unchanged contradict each other. The null name alone would
    // mean the program, so the failure comes from the flags.
    EXPECT_FALSE(GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_PIN | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                    nullptr, &found));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST(PlvModuleTest, TruncatesFileNamesAsTheSystemDoes)
{
    const std::u16string path = Install(kLibrary, u"C:\\Drivers\\PLVTEST.DLL");
    HMODULE module = LoadLibraryW(path.c_str());
    ASSERT_NE(module, nullptr);
    // 22 for this path. A size of 23 just fits and answers 22; a size of 22 also answers 22 but
    // holds 21 characters, so only the last error tells the two apart. A size of 5 leaves "C:\D"
    // and a terminator.
    const DWORD length = static_cast<DWORD>(path.size());
    struct Row
    {
        const char* name;
        DWORD size;
        DWORD result;
        std::u16string text;
        DWORD error;
    } rows[] = {
        {"room to spare", length + 5, length, path, 0},
        {"exactly with the terminator", length + 1, length, path, 0},
        {"one short", length, length, path.substr(0, length - 1), ERROR_INSUFFICIENT_BUFFER},
        {"five characters", 5, 5, path.substr(0, 4), ERROR_INSUFFICIENT_BUFFER},
        {"no room", 0, 0, u"", ERROR_INSUFFICIENT_BUFFER},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Filled with a marker, so that a missing terminator or a write with size 0 shows up.
        std::u16string buf(length + 8, u'#');
        SetLastError(0);
        EXPECT_EQ(GetModuleFileNameW(module, buf.data(), row.size), row.result);
        EXPECT_EQ(GetLastError(), row.error);
        if (row.size > 0) {
            EXPECT_EQ(std::u16string(buf.c_str()), row.text);
        } else {
            EXPECT_EQ(buf[0], u'#');
        }
    }
    int notAModule = 0;
    // A null buffer of size 0 is allowed here because the unknown handle decides the result.
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(&notAModule), nullptr, 0), 0u);
    EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
    EXPECT_TRUE(FreeLibrary(module));
}

TEST(PlvModuleTest, LoadsAndFreesFromManyThreadsAtOnce)
{
    const std::u16string path = Install(kLibrary, u"C:\\Drivers\\PLVTEST.DLL");
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&] {
            // Eight threads make 800 load and free pairs on one file, so the count can drop to
            // zero while another thread is loading it again.
            for (int i = 0; i < 100; ++i) {
                HMODULE module = LoadLibraryExW(path.c_str(), nullptr, DONT_RESOLVE_DLL_REFERENCES);
                WCHAR buf[16];
                // String 1 has 5 characters. The tests short-circuit: when the string is wrong the
                // module is not freed, and the handle check at the end fails as well.
                if (!module || LoadStringW(module, 1, buf, 16) != 5 || !FreeLibrary(module)) ++failures;
            }
        });
    // The threads use `path` and `failures` by reference, so they must end before these are read
    // or go out of scope.
    for (auto& t : threads) t.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(GetModuleHandleW(path.c_str()), nullptr);  // every reference was given back
}

TEST(PlvModuleTest, ResetReleasesEveryModule)
{
    HMODULE library = LoadLibraryW(Install(kLibrary, u"C:\\Drivers\\PLVTEST.DLL").c_str());
    HMODULE object = LoadLibraryW(BuiltWindowsPath(kSharedObject).c_str());
    ASSERT_TRUE(library && object);
    int detached = 0;
    Proc<void (*)(int*)>(object, "PlvTestCountDetach")(&detached);
    // Both modules still hold a reference here; the reset drops them itself and runs the object's
    // detach, which sets the counter.
    PlvResetProcessState();
    EXPECT_EQ(detached, 1);
    EXPECT_FALSE(FreeLibrary(library));
    EXPECT_EQ(GetModuleHandleW(u"plvtestmod.dll"), nullptr);
}

// The reset hooks of a shared object are dropped with it: a reset after its last FreeLibrary
// (or after the reset's own unloading of every module) calls none of its code, which is no
// longer mapped.
TEST(PlvModuleTest, ForgetsTheResetHooksOfAnUnloadedObject)
{
    // Shared by both rounds, so a hook called in either one shows in the final check.
    int resets = 0;
    for (bool freeFirst : {true, false}) {
        SCOPED_TRACE(freeFirst ? "freed, then reset" : "unloaded by the reset");
        HMODULE object = LoadLibraryW(BuiltWindowsPath(kSharedObject).c_str());
        ASSERT_NE(object, nullptr);
        Proc<void (*)(int*)>(object, "PlvTestCountResets")(&resets);
        if (freeFirst) {
            EXPECT_TRUE(FreeLibrary(object));
        }
        PlvResetProcessState();
        EXPECT_EQ(GetModuleHandleW(u"plvtestmod.dll"), nullptr);
        // The first reset may itself have unloaded the object; this one would run a hook that the
        // unloading left behind.
        PlvResetProcessState();
    }
    // Zero also for the second round, where the object was still loaded when the reset began: it
    // is unloaded before its hook could run.
    EXPECT_EQ(resets, 0);
}

} // namespace

/*
 * Checks the system probes by staging the system they ask about: named settings supply the
 * version, token levels, command line, environment and locale, while small helpers write the
 * registry values, libraries and windows a probe looks up. Table-driven tests stage one row, call
 * the probe and compare, with SCOPED_TRACE naming the failing row. The version answers are cached
 * for the whole process, so a test that picks a version does it through UseVersion, which restarts
 * those caches. Out-parameters are preset to marker values where a test must show that a failing
 * probe left them alone.
 */
#include "framework/foundation/system_probes.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/registry.h"
#include "platform/reset.h"
#include "platform/resource_image.h"
#include "platform/resources.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// ---- Helpers ------------------------------------------------------------------------------

void UseVersion(const char* trueVersion, const char* reported = nullptr)
{
    PlvSetSetting("OsVersion", trueVersion);
    // A null `reported` must clear the setting rather than skip it. In VersionClasses the row that
    // reports 6.2.9200 for 8.1 is followed by the plain row "10", which would otherwise still get
    // 6.2 and be classed 4 instead of 5.
    if (reported)
        PlvSetSetting("OsReportedVersion", reported);
    else
        PlvClearSetting("OsReportedVersion");
    PlvResetProcessState(); // the version caches start afresh, as in a new process
    // Both values are written again after the reset, so they are in place for the first probe call
    // whatever the reset does to settings.
    PlvSetSetting("OsVersion", trueVersion);
    if (reported) PlvSetSetting("OsReportedVersion", reported);
}

// Maps a Windows path to the place in the host's file system that stands for it and creates the
// folders above it, so that a caller can write or copy the file straight away.
std::string HostPathOf(const std::u16string& windowsPath)
{
    const std::string host = PlvMapPath(windowsPath);
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    return host;
}

// Writes a resource library holding one string.
void WriteStringLibrary(const std::u16string& windowsPath, UINT id, const std::u16string& text)
{
    // String resources are stored in blocks of 16, and a block must hold all 16 entries even when
    // one is used. The string's place is id % 16 and the block's name is id / 16 + 1: 15382 gives
    // entry 6 of block 962, 18026 gives entry 10 of block 1127.
    std::vector<BYTE> block;
    for (UINT index = 0; index < 16; ++index) {
        const std::u16string s = index == id % 16 ? text : std::u16string();
        // Each entry is a 16-bit count of UTF-16 units, low byte first, followed by the units
        // without a terminating NUL. An unused entry is therefore just two zero bytes.
        const WORD length = static_cast<WORD>(s.size());
        block.push_back(static_cast<BYTE>(length & 0xFF));
        block.push_back(static_cast<BYTE>(length >> 8));
        for (char16_t c : s) {
            block.push_back(static_cast<BYTE>(c & 0xFF));
            block.push_back(static_cast<BYTE>(c >> 8));
        }
    }
    std::vector<CResourceItem> items(1);
    items[0].type = CResourceKey::Id(6); // RT_STRING
    items[0].name = CResourceKey::Id(static_cast<WORD>(id / 16 + 1));
    items[0].data = block;
    std::vector<BYTE> image;
    // A failed ASSERT leaves only this helper, not the calling test, which then goes on without
    // the library and fails again at its own checks.
    ASSERT_TRUE(PlvBuildResourceImage(items, image));
    plvtest::WriteHostFile(HostPathOf(windowsPath), std::string(image.begin(), image.end()));
}

// Creates the key when it is absent and opens it otherwise, so repeated calls with one name
// replace the value.
void SetRegistryText(HKEY root, const char16_t* path, const char16_t* name, const std::u16string& value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(root, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The stored size counts the terminating NUL: 127 characters make 128 * 2 = 256 bytes, and
    // empty text still makes 2.
    ASSERT_EQ(RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                             static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// An application window that owns a property sheet whose page is a child dialog: the window
// chain a document sheet's page sees.
struct CSheet
{
    explicit CSheet(const std::u16string& sheetTitle, HINSTANCE appInstance = nullptr)
    {
        plvtest::RegisterPlainClass(u"AppFrame");
        // The frame has no parent, which ends the climb from the page. Its instance decides which
        // module the top-level window belongs to, the point the checks for systems older than XP
        // turn on.
        app = CreateWindowExW(0, u"AppFrame", u"Editor - Printing Defaults", WS_OVERLAPPED, 0, 0, 10, 10,
                              nullptr, nullptr, appInstance, nullptr);
        // A popup created with a parent handle is owned by that window, and GetParent answers the
        // owner. That makes the sheet the highest window that still has a parent.
        sheet = CreateWindowExW(0, u"#32770", sheetTitle.c_str(), WS_POPUP, 0, 0, 10, 10, app, nullptr,
                                nullptr, nullptr);
        page = CreateWindowExW(0, u"#32770", u"Printing Defaults", WS_CHILD, 0, 0, 10, 10, sheet, nullptr,
                               nullptr, nullptr);
    }
    HWND app;
    HWND sheet;
    HWND page;
};

// Both answers of one GetUIInvocationType call, so that a test can compare the code and the match
// together.
struct CInvocation
{
    int result;
    int match;
};

CInvocation Invoke(HWND window, LPCWSTR driver, int kind)
{
    // The probe never answers -1, so a `match` it failed to set shows up as a wrong value instead
    // of passing as 0.
    int match = -1;
    const int result = GetUIInvocationType(window, driver, kind, &match);
    return {result, match};
}

// ---- Versions -----------------------------------------------------------------------------

TEST(SystemProbesTest, VersionClasses)
{
    // `type` is the expected GetOSVersionType; `vista` and `xp` are the expected answers for 6.0
    // and 5.1 or later. A null `reported` lets the plain query follow the true version.
    struct Row
    {
        const char* name;
        const char* version;
        const char* reported;
        int type;
        bool vista;
        bool xp;
    } rows[] = {
        {"Windows 2000", "5.0.2195", nullptr, 1, false, false},
        {"XP", "5.1.2600", nullptr, 2, false, true},
        {"Server 2003", "5.2.3790", nullptr, 3, false, true},
        {"unknown 5.x", "5.3", nullptr, 0, false, true},
        {"NT 4", "4.0", nullptr, 0, false, false},
        {"Vista", "6.0.6002", nullptr, 4, true, true},
        {"8.1", "6.3.9600", nullptr, 4, true, true},
        {"10 reporting 6.2 to the plain query", "10.0.19045", "6.2.9200", 4, true, true},
        {"8.1 reporting 6.2 to the plain query", "6.3.9600", "6.2.9200", 4, true, true},
        {"10", "10.0.19045", nullptr, 5, true, true},
        {"11", "10.0.22631", nullptr, 5, true, true},
        {"plain query above 6 on an older system", "6.1.7601", "10.0.0", 0, true, true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without the restart of the caches the first row's "not Vista" would be kept for all
        // later rows.
        UseVersion(row.version, row.reported);
        EXPECT_EQ(GetOSVersionType(), row.type);
        EXPECT_EQ(IsVistaOrLater(), row.vista);
        EXPECT_EQ(IsOSVersionOrLater(5, 1), row.xp);
    }
}

TEST(SystemProbesTest, VersionChecksAreKeptAfterTheFirstAnswer)
{
    UseVersion("10.0.19045");
    EXPECT_TRUE(IsVistaOrLater());
    EXPECT_EQ(GetOSVersionType(), 5);
    // The settings change without a reset here, so only kept answers can still say Windows 10.
    // Were the check for 10 asked again on 5.1.2600, the class would be 0, as in the
    // VersionClasses row whose plain query answers above 6 on an older system.
    PlvSetSetting("OsVersion", "5.1.2600");
    PlvSetSetting("OsReportedVersion", "10.0.0");
    EXPECT_TRUE(IsVistaOrLater()) << "cached";
    EXPECT_EQ(GetOSVersionType(), 5) << "the 10.0 check is cached too";
    EXPECT_FALSE(IsOSVersionOrLater(6, 0)) << "the uncached check asks again";
}

// ---- Integrity and protected mode ---------------------------------------------------------

TEST(SystemProbesTest, IntegrityLevels)
{
    // A null `process` or `thread` leaves that setting unset; "none" stands for a process token
    // that cannot be opened.
    struct Row
    {
        const char* name;
        const char* version;
        const char* process;
        const char* thread;
        int expected;
    } rows[] = {
        {"medium by default", "10.0", nullptr, nullptr, 1},
        {"untrusted", "10.0", "0", nullptr, 0},
        {"low", "10.0", "0x1000", nullptr, 0},
        {"just below medium", "10.0", "0x1FFF", nullptr, 0},
        {"medium plus", "10.0", "0x2100", nullptr, 1},
        {"high", "10.0", "0x3000", nullptr, 2},
        {"system", "10.0", "0x4000", nullptr, 2},
        {"the thread's token comes first", "10.0", "0x1000", "0x3000", 2},
        {"thread token when the process token cannot be opened", "6.0", "none", "0x1000", 0},
        {"no token at all", "10.0", "none", nullptr, 3},
        {"before Vista", "5.1", "0x3000", nullptr, 3},
    };
    // The rows sit around the class borders: 0x1FFF is still 0 while 0x2100 is 1, and 0x3000 and
    // 0x4000 are both 2. A level between two borders belongs to the lower class.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        UseVersion(row.version);
        if (row.process) PlvSetSetting("IntegrityLevel", row.process);
        if (row.thread) PlvSetSetting("ThreadIntegrityLevel", row.thread);
        EXPECT_EQ(GetProcessIntegrityLevel(), row.expected);
        // Both settings are cleared after each row, because a row with a null entry does not
        // overwrite what the row before it left.
        PlvClearSetting("IntegrityLevel");
        PlvClearSetting("ThreadIntegrityLevel");
    }
}

// Puts a stand-in browser library at "C:\Windows\System32\ieframe.dll" and sets its answer.
// The test keeps a reference to it, so that the probe's own load finds the same module.
class ProtectedModeTest : public ::testing::Test
{
protected:
    void TearDown() override
    {
        // The handle is null in a test that never installed the library or stopped before loading
        // it. TearDown also runs after a failed ASSERT, so the reference is released then too.
        if (m_library) FreeLibrary(m_library);
    }
    // Copies the built variant ("full" or "bare") into the system folder, loads it and sets the
    // answer it will give. It must run before the probe is called, since the probe looks for the
    // file in that folder.
    void InstallLibrary(const char* variant, HRESULT result, BOOL isProtected)
    {
        const std::string built = plvtest::BuiltProgram(std::string("modules/ieframe_") + variant + ".dll");
        std::filesystem::copy_file(built, HostPathOf(u"C:\\Windows\\System32\\ieframe.dll"));
        m_library = LoadLibraryW(u"ieframe.dll");
        ASSERT_NE(m_library, nullptr) << built;
        using SetAnswer = void (*)(HRESULT, BOOL);
        // The cast passes through void (*)() because the pointer GetProcAddress returns has
        // another signature; compilers that warn about casts between function types accept this
        // neutral step.
        const auto set = reinterpret_cast<SetAnswer>(
            reinterpret_cast<void (*)()>(GetProcAddress(m_library, "PlvTestSetProtectedModeAnswer")));
        ASSERT_NE(set, nullptr);
        set(result, isProtected);
    }
    HMODULE m_library = nullptr;
};

TEST_F(ProtectedModeTest, WithoutTheLibraryTheProcessIsNotProtected)
{
    // Low integrity would make the fallback answer true, so a false here can only come from the
    // library being absent.
    PlvSetSetting("IntegrityLevel", "0x1000");
    EXPECT_FALSE(IsProtectedModeProcess());
}

TEST_F(ProtectedModeTest, TheLibrarysAnswerDecides)
{
    // The integrity level stays at its default, for which the fallback answers false, so true must
    // come from the library.
    InstallLibrary("full", S_OK, TRUE);
    EXPECT_TRUE(IsProtectedModeProcess());
}

TEST_F(ProtectedModeTest, ANegativeAnswerHoldsEvenAtLowIntegrity)
{
    InstallLibrary("full", S_OK, FALSE);
    PlvSetSetting("IntegrityLevel", "0x1000");
    EXPECT_FALSE(IsProtectedModeProcess());
}

TEST_F(ProtectedModeTest, AFailedCallFallsBackToTheIntegrityLevel)
{
    // The flag is FALSE along with the failure code, yet the low-integrity call below expects
    // true: after a failure the flag is not looked at.
    InstallLibrary("full", E_FAIL, FALSE);
    EXPECT_FALSE(IsProtectedModeProcess()) << "medium";
    PlvSetSetting("IntegrityLevel", "0x1000");
    EXPECT_TRUE(IsProtectedModeProcess()) << "low";
}

TEST_F(ProtectedModeTest, AMissingEntryPointCountsAsAFailedCall)
{
    // This variant is told to answer TRUE but lacks the entry point the probe calls, so the false
    // at the default level shows that the answer was never obtained.
    InstallLibrary("bare", S_OK, TRUE);
    EXPECT_FALSE(IsProtectedModeProcess()) << "medium";
    PlvSetSetting("IntegrityLevel", "0x1000");
    EXPECT_TRUE(IsProtectedModeProcess()) << "low";
}

// ---- How a sheet was opened ---------------------------------------------------------------

TEST(SystemProbesTest, InvocationCodesByKind)
{
    // The title would match for every row, but only kind 1 reads it and answers match 2. The other
    // kinds must still set match to 0.
    CSheet s(u"Aurora Printing Defaults");
    struct Row
    {
        int kind;
        int result;
        int match;
    } rows[] = {{0, 0, 0}, {1, 1, 2}, {2, 3, 0}, {3, 4, 0}, {4, 5, 0}, {5, 10, 0}, {-1, 10, 0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.kind);
        const CInvocation got = Invoke(s.page, u"Aurora", row.kind);
        EXPECT_EQ(got.result, row.result);
        EXPECT_EQ(got.match, row.match);
    }
}

TEST(SystemProbesTest, PrintingDefaultsTitles)
{
    struct Row
    {
        const char* name;
        std::u16string sheetTitle;
        const char16_t* driver;
        int result;
        int match;
    } rows[] = {
        {"English title", u"PLV Aurora C4530 Printing Defaults", u"PLV Aurora C4530", 1, 2},
        {"Japanese title", u"PLV Aurora C4530 標準の設定", u"PLV Aurora C4530", 1, 2},
        {"properties sheet", u"PLV Aurora C4530 Printing Preferences", u"PLV Aurora C4530", 2, 1},
        {"no driver name", u"Printing Defaults", nullptr, 1, 2},
        {"driver name holding the title needs it twice", u"Printing Defaults Driver Properties",
         u"Printing Defaults Driver", 2, 1},
        {"and then the second occurrence counts", u"Printing Defaults Driver Printing Defaults",
         u"Printing Defaults Driver", 1, 2},
        {"overlapping occurrences are one", u"Printing DefaultsPrinting Defaults", u"Printing Defaults", 1,
         2},
        {"the title compares case", u"printing defaults", nullptr, 2, 1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CSheet s(row.sheetTitle);
        // With the driver "Printing Defaults Driver", one occurrence in the window title is
        // explained by the driver's own name, so only a second one counts. In "Printing
        // DefaultsPrinting Defaults" the occurrences start at 0 and 17; they touch without sharing
        // a character and count as two.
        const CInvocation got = Invoke(s.page, row.driver, 1);
        EXPECT_EQ(got.result, row.result);
        EXPECT_EQ(got.match, row.match);
    }
}

TEST(SystemProbesTest, TitleIsThatOfTheHighestWindowWithAParent)
{
    // The page and the owner both say "Printing Defaults"; only the sheet's title counts.
    CSheet s(u"Aurora Properties");
    // The climb goes from the page to the sheet and stops there, because the frame above has no
    // parent. A match of 1 rather than 0 shows that the title was checked and found wanting.
    EXPECT_EQ(Invoke(s.page, nullptr, 1).match, 1);
    // A window without a parent has no title to check.
    EXPECT_EQ(Invoke(s.app, nullptr, 1).match, 1);
    // Nor does a window that does not exist.
    EXPECT_EQ(Invoke(reinterpret_cast<HWND>(0x7777), nullptr, 1).match, 1);
}

TEST(SystemProbesTest, LocalizedTitleFromTheUsersLanguageFolder)
{
    UseVersion("10.0.19045");
    PlvSetSetting("UILanguages", "de-DE");
    // On this version the string starts with a placeholder and a blank. Dropping those three
    // characters from "%1 Druckeinstellungen" leaves "Druckeinstellungen", which the sheet's title
    // holds.
    WriteStringLibrary(u"C:\\Windows\\System32\\de-DE\\printui.dll.mui", 15382, u"%1 Druckeinstellungen");
    CSheet s(u"PLV Aurora Druckeinstellungen");
    const CInvocation got = Invoke(s.page, u"PLV Aurora", 1);
    EXPECT_EQ(got.result, 1);
    EXPECT_EQ(got.match, 3) << "the first three characters are dropped";

    // This title holds the dropped prefix "%1 " but not the rest, so the prefix alone must not
    // match.
    CSheet other(u"PLV Aurora %1 Eigenschaften");
    EXPECT_EQ(Invoke(other.page, u"PLV Aurora", 1).match, 1);
}

TEST(SystemProbesTest, LocalizedTitleTooShortForItsPrefixIsNotUsed)
{
    UseVersion("10.0.19045");
    // The text is exactly the three characters that get dropped, so nothing remains, and an empty
    // string is found in any title.
    WriteStringLibrary(u"C:\\Windows\\System32\\en-US\\printui.dll.mui", 15382, u"%1 ");
    CSheet s(u"Anything");
    EXPECT_EQ(Invoke(s.page, nullptr, 1).match, 1) << "an empty title would match every sheet";
}

TEST(SystemProbesTest, LocalizedTitleOfOlderSystemsAndOfTheDesktopLanguage)
{
    // Before Vista the string is 18026 of the system folder's library, taken whole.
    UseVersion("5.1.2600");
    WriteStringLibrary(u"C:\\Windows\\System32\\printui.dll", 18026, u"Voreinstellungen");
    CSheet s(u"PLV Aurora Voreinstellungen");
    EXPECT_EQ(Invoke(s.page, nullptr, 1).match, 3);

    // The desktop's language override names a fallback folder by its hexadecimal identifier.
    UseVersion("10.0.19045");
    SetRegistryText(HKEY_CURRENT_USER, u"Control Panel\\Desktop", u"MultiUILanguageID", u"0407");
    // The library written for the first half still holds "Voreinstellungen", which this sheet's
    // title lacks, so a match of 3 can only come from the fallback folder.
    WriteStringLibrary(u"C:\\Windows\\MUI\\Fallback\\0407\\printui.dll.mui", 18026, u"Standardwerte");
    CSheet t(u"PLV Aurora Standardwerte");
    EXPECT_EQ(Invoke(t.page, nullptr, 1).match, 3);
}

TEST(SystemProbesTest, OnWindows2000OnlyShellWindowsKeepTheirKind)
{
    UseVersion("5.0.2195");
    {
        // The frame has no shell instance, so each kind is treated as 2 and answers 3. The title
        // would match, but kind 2 never reads it, hence match 0.
        CSheet outside(u"Printing Defaults");
        for (int kind : {0, 1, 2, 3}) {
            SCOPED_TRACE(kind);
            const CInvocation got = Invoke(outside.page, nullptr, kind);
            EXPECT_EQ(got.result, 3) << "kind 2 whatever was asked";
            EXPECT_EQ(got.match, 0);
        }
    }

    // Only the file's name matters here, since the module name is taken from it; the string inside
    // is filler to make a loadable library.
    WriteStringLibrary(u"C:\\Windows\\System32\\SHELL32.dll", 1, u"shell");
    HMODULE shell = LoadLibraryW(u"C:\\Windows\\System32\\SHELL32.dll");
    ASSERT_NE(shell, nullptr);
    {
        CSheet inShell(u"Printing Defaults", shell);
        EXPECT_EQ(Invoke(inShell.page, nullptr, 0).result, 0);
        // Asked as kind 2, the sheet is handled as kind 1, so its title is read and the built-in
        // English one gives match 2.
        const CInvocation asDocument = Invoke(inShell.page, nullptr, 2);
        EXPECT_EQ(asDocument.result, 1) << "kind 2 in a shell window becomes kind 1";
        EXPECT_EQ(asDocument.match, 2);
        EXPECT_EQ(Invoke(inShell.page, nullptr, 3).result, 4);
    }
    // Released only after the last probe of a window that carries this instance, because the probe
    // needs the module loaded to learn its name.
    FreeLibrary(shell);

    WriteStringLibrary(u"C:\\Shell\\shell32.dll", 1, u"shell");
    HMODULE lower = LoadLibraryW(u"C:\\Shell\\shell32.dll");
    ASSERT_NE(lower, nullptr);
    // The file name differs from "SHELL32" only in case, so the window counts as outside the shell
    // and kind 0 is treated as 2, giving 3.
    CSheet lowerCase(u"Printing Defaults", lower);
    EXPECT_EQ(Invoke(lowerCase.page, nullptr, 0).result, 3) << "the module name compares case";
    FreeLibrary(lower);
}

// ---- Folders, process and user names --------------------------------------------------------

TEST(SystemProbesTest, TemporaryFolder)
{
    PlvSetSetting("Env_TMP", "C:\\Temp\\a");
    PlvSetSetting("Env_TEMP", "C:\\Temp\\b");
    std::u16string folder;
    ASSERT_TRUE(ExpandEnvironmentFolder(folder));
    EXPECT_EQ(folder, u"C:\\Temp\\a\\");

    // An empty variable does not expand, so the search passes on to TEMP instead of answering a
    // bare backslash.
    PlvSetSetting("Env_TMP", "");
    ASSERT_TRUE(ExpandEnvironmentFolder(folder));
    EXPECT_EQ(folder, u"C:\\Temp\\b\\");

    PlvSetSetting("Env_TEMP", "%TEMP%"); // expands to the template itself: not usable
    ASSERT_TRUE(ExpandEnvironmentFolder(folder));
    EXPECT_EQ(folder, u"C:\\Windows\\") << "only windir expands";

    PlvSetSetting("Env_WINDIR", "");
    // `folder` still holds the last success, so it is preset again to show that a failure does not
    // write to it.
    folder = u"untouched";
    EXPECT_FALSE(ExpandEnvironmentFolder(folder));
    EXPECT_EQ(folder, u"untouched");
}

TEST(SystemProbesTest, TemporaryFolderByDefaultIsTheUsersOwn)
{
    std::u16string folder;
    ASSERT_TRUE(ExpandEnvironmentFolder(folder));
    // Only the part below the profile folder is compared, so the test does not depend on the
    // user's name.
    EXPECT_NE(folder.find(u"\\AppData\\Local\\Temp\\"), std::u16string::npos);
}

TEST(SystemProbesTest, HostExecutableName)
{
    // `exe` is the expected file part with its case kept; `splwow64` is whether that whole name
    // counts as the thunk.
    struct Row
    {
        const char* name;
        const char* commandLine;
        const char16_t* exe;
        bool splwow64;
    } rows[] = {
        {"thunk with its argument", "C:\\Windows\\splwow64.exe 8192", u"splwow64.exe", true},
        {"quoted, upper case", "\"C:\\Windows\\SPLWOW64.EXE\"", u"SPLWOW64.EXE", true},
        {"without extension or folder", "splwow64", u"splwow64", true},
        {"another extension", "C:\\x\\splwow64.exe.bak", u"splwow64.exe.bak", false},
        {"longer name", "C:\\x\\notsplwow64.exe", u"notsplwow64.exe", false},
        {"forward slashes are not folders", "C:/x/splwow64.exe", u"C:/x/splwow64.exe", false},
        {"folder with blanks", "\"C:\\Program Files\\App\\app.exe\" /p", u"app.exe", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The first argument is split off with its quotes removed, then cut after its last
        // backslash: "C:\Program Files\App\app.exe" /p gives app.exe. An argument with forward
        // slashes only has no backslash and stays whole, so it does not equal the thunk's name.
        PlvSetSetting("CommandLine", row.commandLine);
        std::u16string exe;
        ASSERT_TRUE(GetProcessExeName(exe));
        EXPECT_EQ(exe, row.exe);
        EXPECT_EQ(IsSplwow64Process(), row.splwow64);
    }
}

TEST(SystemProbesTest, HostExecutableNameByDefaultIsThisProgram)
{
    std::u16string exe;
    ASSERT_TRUE(GetProcessExeName(exe));
    // This is the name of the test executable itself, so renaming the build target means changing
    // this text.
    EXPECT_EQ(exe, u"foundation_test");
    EXPECT_FALSE(IsSplwow64Process());
}

TEST(SystemProbesTest, WinlogonDefaultUserName)
{
    constexpr const char16_t* kKey = u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Winlogon";
    std::u16string name = u"untouched";
    // Must come before the first SetRegistryText below, which creates the key.
    EXPECT_FALSE(GetWinlogonDefaultUserName(name)) << "no key";
    EXPECT_EQ(name, u"untouched");

    struct Row
    {
        const char* name;
        std::u16string value;
        bool ok;
    } rows[] = {
        {"a name", u"operator", true},
        {"127 characters and the NUL: 256 bytes", std::u16string(127, u'a'), true},
        {"128 characters and the NUL: 258 bytes", std::u16string(128, u'a'), false},
        {"empty text", u"", true},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        SetRegistryText(HKEY_LOCAL_MACHINE, kKey, u"DefaultUserName", row.value);
        name = u"untouched";
        EXPECT_EQ(GetWinlogonDefaultUserName(name), row.ok);
        // The empty-text row succeeds and must replace the marker with an empty name; the 258-byte
        // row fails and must leave the marker in place.
        EXPECT_EQ(name, row.ok ? row.value : u"untouched");
    }

    HKEY key = nullptr;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
    // A value with no data at all differs from the empty text above, which still stores the 2
    // bytes of its NUL. The key can be opened here because the rows created it.
    ASSERT_EQ(RegSetValueExW(key, u"DefaultUserName", 0, REG_SZ, nullptr, 0), ERROR_SUCCESS);
    RegCloseKey(key);
    EXPECT_FALSE(GetWinlogonDefaultUserName(name)) << "a value of size 0";
}

// ---- Screen and locale --------------------------------------------------------------------

TEST(SystemProbesTest, ScaleForDpi)
{
    // The axes get different resolutions so that a mix-up shows: 13 * 144 / 96 = 19.5 gives 19
    // across, 13 * 120 / 96 = 16.25 gives 16 down. For -3 the result is -3.75, which truncates to
    // -3 where rounding down would give -4.
    PlvSetSetting("ScreenDpiX", "144");
    PlvSetSetting("ScreenDpiY", "120");
    HDC dc = GetDC(nullptr);
    struct Row
    {
        const char* name;
        int value, axis, expected;
    } rows[] = {
        {"horizontal", 13, LOGPIXELSX, 19},
        {"vertical", 13, LOGPIXELSY, 16},
        {"axis 0 means vertical", 13, 0, 16},
        {"another index means vertical", 13, 8, 16},
        {"truncated toward zero", -3, LOGPIXELSY, -3},
        {"a product above the range stops at its top", INT_MAX, LOGPIXELSX, INT_MAX},
        {"a product below the range stops at its bottom", INT_MIN, LOGPIXELSY, INT_MIN},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ScaleForDpi(dc, row.value, row.axis), row.expected);
    }
    ReleaseDC(nullptr, dc);
    // The released DC reports a resolution of 0, so the scaled value is 0 and not the unscaled 13.
    EXPECT_EQ(ScaleForDpi(dc, 13, LOGPIXELSX), 0) << "a DC that answers nothing";
}

TEST(SystemProbesTest, CountryChecks)
{
    // The codes sit on both sides of the range borders, including the gaps at 55 and 593 inside
    // the Letter ranges. "abc" is not a number and must fail both checks.
    struct Row
    {
        const char* country; // null: the locale's own
        bool letter;
        bool cyrillicGreek;
    } rows[] = {
        {nullptr, true, false}, // en-US
        {"1", true, false},     {"2", true, false},    {"3", false, false},   {"49", false, false},
        {"50", true, false},    {"54", true, false},   {"55", false, false},  {"56", true, false},
        {"59", true, false},    {"60", false, false},  {"499", false, false}, {"500", true, false},
        {"592", true, false},   {"593", false, false}, {"594", true, false},  {"599", true, false},
        {"600", false, false},  {"7", false, true},    {"30", false, true},   {"359", false, true},
        {"abc", false, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.country ? row.country : "locale");
        if (row.country)
            PlvSetSetting("Locale_ICOUNTRY", row.country);
        else
            PlvClearSetting("Locale_ICOUNTRY");
        EXPECT_EQ(IsLetterCountry(), row.letter);
        EXPECT_EQ(IsCyrillicGreekCountry(), row.cyrillicGreek);
    }
    // The override must go first: the last row left "abc" in it, which would hide the country of
    // the locales set below.
    PlvClearSetting("Locale_ICOUNTRY");
    PlvSetSetting("UserLocale", "ru-RU");
    // Russia's country code is 7.
    EXPECT_TRUE(IsCyrillicGreekCountry());
    PlvSetSetting("UserLocale", "es-MX");
    // Mexico's country code is 52, inside the range 50-54.
    EXPECT_TRUE(IsLetterCountry());
}

} // namespace
} // namespace Zqpf

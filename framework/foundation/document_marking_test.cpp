/*
 * Drives the Quenlia marking calls against test builds of the library and checks detection, the
 * printer list, a full handle cycle and the answers given when something is absent. The registry
 * names the library's path, and QuenliaCreateHandle loads it from there; the later calls take the
 * handle until QuenliaReleaseHandle ends the cycle. Results are also observed from outside the
 * calls: whether the module is still loaded, which message boxes were recorded, and what the test
 * library itself noted through its PlvTest entries.
 */
#include "framework/foundation/document_marking.h"

#include "framework/foundation/testhelpers/outside_libraries.h"

#include "platform/message_box.h"
#include "platform/reset.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace Zqpf;

constexpr char16_t kMarkingKey[] = u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic";
// Lies below kMarkingKey, so deleting the tree above them clears the install path and the printer
// list together.
constexpr char16_t kPrinters[] = u"SOFTWARE\\Tamsa Ordell\\Quenlia Basic\\PRINTERS";
constexpr char16_t kLibrary[] = u"C:\\Program Files\\Quenlia\\zqnqddrv.dll";

// A null `variant` writes only the registry value, which leaves the path registered and copies no
// file. `path` changes only the registered text: the file still goes to kLibrary, so a test can
// register a bare name while the library lies at its full path.
void Install(const char* variant, const std::u16string& path = kLibrary)
{
    if (variant) {
        // A failed ASSERT leaves only this helper, before the registry value is written; the
        // calling test runs on with the failure recorded.
        ASSERT_TRUE(plvtest::InstallBuiltFile(std::string("modules/nqd_") + variant + ".dll", kLibrary));
    }
    plvtest::SetMachineString(kMarkingKey, u"DRVIFInstallPath", path);
}

// GetModuleHandleW takes no reference, so asking does not keep the library loaded.
bool IsLoaded()
{
    return GetModuleHandleW(kLibrary) != nullptr;
}

// The owner window of the warnings: one window of the running test (each test starts without
// windows, and handles are never reused).
HWND Parent()
{
    static HWND window = nullptr;
    plvtest::RegisterPlainClass(u"PlvTestOwner");
    // A handle left by an earlier test fails IsWindow and is replaced. Within one test the same
    // handle comes back, so a box's owner can be compared with Parent().
    if (!IsWindow(window))
        window = CreateWindowExW(0, u"PlvTestOwner", u"Owner", WS_OVERLAPPED, 0, 0, 0, 0, nullptr, nullptr,
                                 nullptr, nullptr);
    return window;
}

TEST(DocumentMarkingTest, InstalledWhenItsLibraryExists)
{
    EXPECT_FALSE(IsQuenliaInstalled()) << "no key";
    Install(nullptr);
    EXPECT_FALSE(IsQuenliaInstalled()) << "no file";
    Install("full");
    EXPECT_TRUE(IsQuenliaInstalled());
    // The file from the step before is still at kLibrary; only the registered name changes.
    Install("full", u"zqnqddrv.dll");
    EXPECT_FALSE(IsQuenliaInstalled()) << "a bare name would go through the search path";
    // size() leaves the terminator out, so the value is stored as 37 characters, 74 bytes, with no
    // NUL after them.
    const std::u16string unterminated = kLibrary;
    plvtest::SetMachineBytes(kMarkingKey, u"DRVIFInstallPath", REG_SZ, unterminated.data(),
                             static_cast<DWORD>(unterminated.size() * sizeof(WCHAR)));
    EXPECT_TRUE(IsQuenliaInstalled()) << "a value without its terminator ends with its data";
}

TEST(DocumentMarkingTest, APrinterIsListedByItsQuotedDriverName)
{
    // In the row "first occurrence unquoted" the name first appears inside the longer "... Plus",
    // where no quote follows it. That occurrence decides, and the exact quoted name after it no
    // longer counts.
    struct Row
    {
        const char* name;
        std::u16string valueName;
        std::u16string data;
        bool listed;
    } rows[] = {
        {"listed", u"TYPE_1", u"\"PLV Aurora C4530 MFP\",\"Other\"", true},
        {"listed second", u"TYPE_2", u"\"Other\" \"PLV Aurora C4530 MFP\"", true},
        {"type followed by a letter", u"TYPE_A", u"\"PLV Aurora C4530 MFP\"", false},
        {"no TYPE_ in the name", u"MODEL1", u"\"PLV Aurora C4530 MFP\"", false},
        {"first occurrence unquoted", u"TYPE_3", u"\"PLV Aurora C4530 MFP Plus\" \"PLV Aurora C4530 MFP\"",
         false},
        {"not quoted", u"TYPE_4", u"PLV Aurora C4530 MFP", false},
        {"not listed", u"TYPE_5", u"\"Other\"", false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the listed TYPE_1 of the first row would still be there and turn the rows
        // that expect false into true.
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsa Ordell");
        plvtest::SetMachineString(kPrinters, row.valueName, row.data);
        EXPECT_EQ(IsQuenliaPrinter("PLV Aurora C4530 MFP"), row.listed);
    }
    // TYPE_5 from the last row is still in the key, so two values without the printer stand beside
    // the one that lists it.
    plvtest::SetMachineString(kPrinters, u"TYPE_9", u"\"Other\"");
    plvtest::SetMachineString(kPrinters, u"TYPE_7", u"\"PLV Aurora C4530 MFP\"");
    EXPECT_TRUE(IsQuenliaPrinter("PLV Aurora C4530 MFP")) << "a later value lists it";
    EXPECT_FALSE(IsQuenliaPrinter(nullptr));
    RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsa Ordell");
    EXPECT_FALSE(IsQuenliaPrinter("PLV Aurora C4530 MFP")) << "no key";
}

TEST(DocumentMarkingTest, AMarkingCycleLoadsAndReleasesTheLibrary)
{
    Install("full");
    // The test's own hold on the library: its counters can still be read after
    // QuenliaReleaseHandle has given up the load made for the handle.
    plvtest::CTestLibrary library(kLibrary);
    HANDLE handle = QuenliaCreateHandle("Printer", "Model", "PCLXL", 3);
    ASSERT_NE(handle, nullptr);
    EXPECT_STREQ(library.Proc<const char* (*)()>("PlvTestNqdCreated")(), "Printer|Model|PCLXL|3");

    std::vector<BYTE> settings(48);
    BOOL on = FALSE;
    EXPECT_EQ(QuenliaGetSizeOfSettings(handle), 48);
    EXPECT_EQ(QuenliaDisplayUI(handle, Parent(), settings.data(), 48, &on), 1);
    EXPECT_TRUE(on);
    // The vector starts zeroed, so 0xAB in the last of the 48 bytes was written during the dialog
    // call.
    EXPECT_EQ(settings[47], 0xAB);
    EXPECT_EQ(QuenliaSetSettings(handle, settings.data(), 48, nullptr, 2), 50);
    EXPECT_EQ(QuenliaCheckConflict(handle, nullptr, settings.data(), 48, Parent()), 1);
    EXPECT_EQ(QuenliaGetNumOfIDs(handle), 3);
    BYTE records[12] = {};
    EXPECT_EQ(QuenliaGetIDList(handle, records), 1);
    EXPECT_EQ(records[11], 0x11);
    EXPECT_EQ(QuenliaSetDriverSettings(handle, records), 5);
    EXPECT_EQ(QuenliaGetNumOfOutputs(handle), 2);
    EXPECT_EQ(QuenliaSetJobInfo(handle, records), 9);
    EXPECT_EQ(QuenliaAddTM(handle, "job.prn", "out.prn", records, 1), 101);
    // Parent() was passed to both calls that can warn, so an empty list shows that success stays
    // silent.
    EXPECT_TRUE(PlvMessageBoxRecords().empty());

    EXPECT_EQ(QuenliaReleaseHandle(handle), 1);
    EXPECT_EQ(library.Proc<int (*)()>("PlvTestNqdReleases")(), 1);
    // After the cycle nothing is called.
    EXPECT_EQ(QuenliaGetNumOfOutputs(handle), -1);
    // The second release answers 0 without reaching the library, whose own count stays at 1.
    EXPECT_EQ(QuenliaReleaseHandle(handle), 0);
    EXPECT_EQ(library.Proc<int (*)()>("PlvTestNqdReleases")(), 1);
}

TEST(DocumentMarkingTest, TheDialogAndTheConflictCheckWarnWhenTheyFail)
{
    Install("full");
    plvtest::CTestLibrary library(kLibrary);
    HANDLE handle = QuenliaCreateHandle("Printer", "Model", "PCLXL", 3);
    ASSERT_NE(handle, nullptr);
    // From here the library itself answers -1, so these warnings come from a failing entry and not
    // from a missing one.
    library.Proc<void (*)(int)>("PlvTestNqdSetAnswer")(-1);
    BOOL on = FALSE;
    EXPECT_EQ(QuenliaDisplayUI(handle, Parent(), nullptr, 0, &on), -1);
    EXPECT_EQ(QuenliaCheckConflict(handle, nullptr, nullptr, 0, nullptr), -1) << "silent without a parent";
    EXPECT_EQ(QuenliaCheckConflict(handle, nullptr, nullptr, 0, Parent()), -1);
    const auto boxes = PlvMessageBoxRecords();
    // Three calls fail but two boxes are recorded, as the conflict check without a parent shows
    // none. Box 0 belongs to the dialog.
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].owner, Parent());
    EXPECT_EQ(boxes[0].text, u"予期しないエラーが発生しました。\n[隠し印刷の設定]の変更は破棄されます。");
    EXPECT_EQ(boxes[0].caption, u"警告");
    EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONEXCLAMATION);
    QuenliaReleaseHandle(handle);
}

// The fixed answers fall into two groups: the dialog, the conflict check and the size and count
// calls give -1, while the calls that pass data give 0. A caller must therefore test for -1 before
// using a size or count.
TEST(DocumentMarkingTest, MissingEntriesGiveTheirFixedAnswers)
{
    Install("bare");
    HANDLE handle = QuenliaCreateHandle("Printer", "Model", "PCLXL", 3);
    ASSERT_NE(handle, nullptr);
    BYTE buffer[12] = {};
    BOOL on = FALSE;
    EXPECT_EQ(QuenliaDisplayUI(handle, nullptr, buffer, 12, &on), -1);
    EXPECT_TRUE(PlvMessageBoxRecords().empty()) << "no parent, no warning";
    EXPECT_EQ(QuenliaDisplayUI(handle, Parent(), buffer, 12, &on), -1);
    EXPECT_EQ(PlvMessageBoxRecords().size(), 1u);
    EXPECT_EQ(QuenliaGetSizeOfSettings(handle), -1);
    EXPECT_EQ(QuenliaSetSettings(handle, buffer, 12, nullptr, 0), 0);
    EXPECT_EQ(QuenliaCheckConflict(handle, nullptr, buffer, 12, Parent()), -1);
    // The records add up over the test: one from the dialog, one from the conflict check.
    EXPECT_EQ(PlvMessageBoxRecords().size(), 2u);
    EXPECT_EQ(QuenliaGetNumOfIDs(handle), -1);
    EXPECT_EQ(QuenliaGetIDList(handle, buffer), 0);
    EXPECT_EQ(QuenliaSetDriverSettings(handle, buffer), 0);
    EXPECT_EQ(QuenliaGetNumOfOutputs(handle), -1);
    EXPECT_EQ(QuenliaSetJobInfo(handle, buffer), 0);
    EXPECT_EQ(QuenliaAddTM(handle, "a", "b", buffer, 0), 0);
    EXPECT_EQ(QuenliaReleaseHandle(handle), 1);
    // No CTestLibrary is held here, so the module's absence shows directly that the release
    // unloaded it.
    EXPECT_FALSE(IsLoaded());
}

TEST(DocumentMarkingTest, NoHandleNoLibrary)
{
    struct Row
    {
        const char* name;
        void (*prepare)();
    } rows[] = {
        {"not installed", [] {}},
        {"library missing", [] { Install(nullptr); }},
        {"bare install path, though the library lies on the search path",
         [] {
             // The registered name is bare while a copy lies in System32, where a plain load by
             // name would find it. The null handle expected below shows that the name is refused.
             Install("full", u"zqnqddrv.dll");
             ASSERT_TRUE(
                 plvtest::InstallBuiltFile("modules/nqd_full.dll", u"C:\\Windows\\System32\\zqnqddrv.dll"));
         }},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one test, so what the row before left in the process and the registry has
        // to be cleared by hand.
        PlvResetProcessState();
        RegDeleteTreeW(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Tamsa Ordell");
        row.prepare();
        EXPECT_EQ(QuenliaCreateHandle("Printer", "Model", "PCLXL", 3), nullptr);
        EXPECT_EQ(QuenliaGetNumOfOutputs(nullptr), -1);
        EXPECT_EQ(QuenliaReleaseHandle(nullptr), 0);
        EXPECT_EQ(QuenliaDisplayUI(nullptr, Parent(), nullptr, 0, nullptr), -1);
    }
}

TEST(DocumentMarkingTest, ANullHandleFromTheLibraryLeavesNoLibraryLoaded)
{
    Install("full");
    {
        // This hold must end with the block. If it lived on, the module would stay loaded and the
        // IsLoaded check below could not tell whether the failed start gave up its own load.
        plvtest::CTestLibrary library(kLibrary);
        library.Proc<void (*)(HANDLE)>("PlvTestNqdSetHandle")(nullptr);
        EXPECT_EQ(QuenliaCreateHandle("Printer", "Model", "PCLXL", 3), nullptr);
    }
    EXPECT_FALSE(IsLoaded()) << "the failed start released its load";
    EXPECT_EQ(QuenliaGetNumOfOutputs(nullptr), -1);
}

} // namespace

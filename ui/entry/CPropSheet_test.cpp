/*
 * Drives the property sheets with the requests the common UI would send and checks the replies,
 * the tabs and pages made, the settings written and the open-sheet counter kept under the
 * printer's user key. The fixture opens the sample printer, fills a table-backed settings model
 * and points a static page collector at itself. Make builds a sheet over those parts, and Call and
 * SetResult send it a single request through PropSheetUICallback. The sheets are locals of the
 * test bodies, so they are gone before TearDown closes the printer handle that their counting
 * uses.
 */
#include "ui/entry/CPropSheet.h"

#include "ui/sheets/bidi/printer_bidi.h"
#include "ui/sheets/sheets.h"
#include "ui/sheets/tabs/CTabBasic.h"

#include "ui/controls/display/CDspBase.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/description/CDXDSingleton.h"
#include "framework/settings/user_registry.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/module.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <typeinfo>
#include <vector>

namespace Zqpf {
namespace {

// The settings table with the stores' transfer recorded, and answered as the test says.
class CSheetTable : public plvtest::CControlsTable
{
public:
    // The kinds stand in call order, so one comparison shows both which transfer ran and how
    // often.
    std::vector<INT> transfers;
    HRESULT transferResult = S_OK;
    HRESULT TransferSettings(HANDLE, INT kind) override
    {
        // Recorded before the answer is given, so a refused transfer still appears in the list.
        transfers.push_back(kind);
        return transferResult;
    }
};
using CSheetModel = plvtest::CControlsModelOver<CSheetTable>;

// TAB_T099_Missing is listed under DEVPROP but has no block of its own, which makes the lookup
// fail after the tab before it was made. The dialog in DOCPROP does have a block and is a name of
// the wrong kind instead.
constexpr char kLayout[] = R"(
*LayoutHierarchy: DOCPROP
{
    *Tab: TAB_T013_Basic
    *Tab: TAB_T001_Plain
    *Tab: DLG_D001_NotATab
}
*LayoutHierarchy: DEVPROP
{
    *Tab: TAB_T001_Plain
    *Tab: TAB_T099_Missing
}
*Tab: TAB_T013_Basic
{
}
*Tab: TAB_T001_Plain
{
}
*Dialog: DLG_D001_NotATab
{
}
)";

// The common UI's side of a sheet: the pages the tabs add.
struct CAddedPages
{
    std::vector<const PROPSHEETPAGEW*> pages;
    // The page callback is a plain function with no link to the fixture, so the collector of the
    // running test is reached through this static pointer. It is null outside a test.
    static CAddedPages*& Current()
    {
        static CAddedPages* current = nullptr;
        return current;
    }
    static LONG_PTR Function(HANDLE, UINT function, LPARAM lParam, LPARAM)
    {
        if (function != CPSFUNC_ADD_PROPSHEETPAGEW || !Current()) return 0;
        Current()->pages.push_back(reinterpret_cast<const PROPSHEETPAGEW*>(lParam));
        // The new count serves as the nonzero answer for an added page: 1 for the first, 2 for the
        // second.
        return LONG_PTR(Current()->pages.size());
    }
};

class CPropSheetTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        // The printer's identifier, which names its user key, is made with the right to change it.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, &all));
        model.table.printer = printer;
        // These options start from known values because the tests compare against them: "False"
        // has to turn into "True", and the empty file name into a real one.
        model.table.options["IsIEProtectedProcess"] = "False";
        model.table.options["PrinterPreference"] = "False";
        model.table.options["DocPropFileName"] = "";
        model.Rules(kLayout);
        RegisterSheets();
        block.cbSize = sizeof block;
        block.hPrinter = printer;
        block.pPrinterName = name.data();
        CAddedPages::Current() = &added;
        (void)DeletePrinterUserValue(printer, kPrinterBidiSubKey, u"ReferenceCounter");
    }
    void TearDown() override
    {
        CAddedPages::Current() = nullptr;
        // GoogleTest runs TearDown even after a fatal failure in SetUp, so the handle may still be
        // null here.
        if (printer) ClosePrinter(printer);
    }
    template <typename Sheet> std::unique_ptr<Sheet> Make(INT kind, DWORD flags = 0)
    {
        // The flags go into the fixture's one parameter block before the sheet information is
        // built from its address.
        block.dwFlags = flags;
        return std::make_unique<Sheet>(CSystemUIInfo(nullptr, &block, &CAddedPages::Function, kind), &model.data,
                                       false);
    }
    PROPSHEETUI_INFO Info(LONG reason)
    {
        PROPSHEETUI_INFO info{};
        info.cbSize = sizeof info;
        info.Version = PROPSHEETUI_INFO_VERSION;
        info.Reason = WORD(reason);
        info.pfnComPropSheet = &CAddedPages::Function;
        // 77 is a marker: a test can tell a Result that was left alone from one that was set to 0.
        info.Result = 77;
        return info;
    }
    LONG_PTR Call(CPropSheet& sheet, LONG reason, LPARAM lParam = 0)
    {
        // The request is a temporary, so the stored Result is lost; tests that check Result build
        // their own request with Info.
        PROPSHEETUI_INFO info = Info(reason);
        return PropSheetUICallback(&sheet, &info, lParam);
    }
    LONG_PTR SetResult(CPropSheet& sheet, LRESULT result)
    {
        SETRESULT_INFO set{};
        set.cbSize = sizeof set;
        set.Result = result;
        return Call(sheet, PROPSHEETUI_REASON_SET_RESULT, reinterpret_cast<LPARAM>(&set));
    }
    DWORD Counter()
    {
        // 12345 stands for "no value stored", which keeps a missing counter apart from a counter
        // of 0.
        DWORD count = 12345;
        return GetPrinterUserDword(printer, kPrinterBidiSubKey, u"ReferenceCounter", count) ? count : 12345;
    }

    HANDLE printer = nullptr;
    std::u16string name = plvmodels::kSampleModelName;
    OEMUIPSPARAM block{};
    CSheetModel model;
    CAddedPages added;
};

TEST_F(CPropSheetTest, TheCallbackAnswersEachReasonAsTheCommonUIExpects)
{
    auto sheet = Make<CDevicePropSheet>(CSystemUIInfo::kDeviceSheet);
    PROPSHEETUI_INFO wrong = Info(PROPSHEETUI_REASON_GET_INFO_HEADER);
    wrong.Version = 0x0101;
    // Cleared first, so an error left by an earlier call cannot satisfy the check below.
    SetLastError(0);
    EXPECT_EQ(PropSheetUICallback(sheet.get(), &wrong, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_EQ(wrong.Result, 77u) << "Result untouched";
    SetLastError(0);
    // A null request is refused in the same way as one of the wrong version.
    EXPECT_EQ(PropSheetUICallback(sheet.get(), nullptr, 0), 0);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));

    PROPSHEETUI_INFO_HEADER header{};
    PROPSHEETUI_INFO info = Info(PROPSHEETUI_REASON_GET_INFO_HEADER);
    EXPECT_EQ(PropSheetUICallback(sheet.get(), &info, reinterpret_cast<LPARAM>(&header)), 0);
    EXPECT_EQ(std::u16string(header.pTitle), u"OEM UI Page");
    EXPECT_EQ(info.Result, 0u);
    // Reasons without a handler still store their 0: Result goes from the marker 77 to 0.
    for (WORD reason : {WORD(4), WORD(5)}) {
        info = Info(reason);
        EXPECT_EQ(PropSheetUICallback(sheet.get(), &info, 0), 0);
        EXPECT_EQ(info.Result, 0u) << reason;
    }
}

TEST_F(CPropSheetTest, InitMakesEveryTabTheFactoryMakesEachAddingItsPageAndDestroyFreesThem)
{
    auto sheet = Make<CDocumentPropSheet>(CSystemUIInfo::kDocumentSheet);
    // The second round shows that a sheet can be initialised again after DESTROY, with the same
    // tabs and the same count.
    for (int showing = 0; showing < 2; ++showing) {
        // Without this the second round would find four pages, two of them from the first.
        added.pages.clear();
        EXPECT_EQ(Call(*sheet, PROPSHEETUI_REASON_INIT), 0);
        // Each tab in the hierarchy's order, each adding its page; the dialog's name is
        // refused and skipped.
        ASSERT_EQ(sheet->Tabs().size(), 2u);
        // typeid of the dereferenced pointers compares the exact dynamic class, so a class derived
        // from the expected one would fail too.
        EXPECT_EQ(typeid(*sheet->Tabs()[0]), typeid(CTabBasic));
        EXPECT_EQ(typeid(*sheet->Tabs()[1]), typeid(CDspTab));
        EXPECT_EQ(added.pages.size(), 2u);
        // A count of 1 in the second round as well proves that the first DESTROY gave its count
        // back; otherwise it would be 2.
        EXPECT_EQ(Counter(), 1u) << "the open document sheet is counted";
        EXPECT_EQ(Call(*sheet, PROPSHEETUI_REASON_DESTROY), 0);
        EXPECT_TRUE(sheet->Tabs().empty());
        EXPECT_EQ(Counter(), 0u);
    }
    EXPECT_EQ(model.table.options["IsIEProtectedProcess"], "False");
}

// In a protected browser process (the stand-in browser library answering so) the sheet says so
// and leaves the user's watermarks and custom forms where they are.
TEST_F(CPropSheetTest, AProtectedBrowserProcessIsRecordedAndDeletesNothingOfTheUsers)
{
    // The Windows path is mapped to a file of the host system, and the built test library is
    // copied there so that LoadLibraryW finds it under the browser library's name.
    const std::string host = PlvMapPath(u"C:\\Windows\\System32\\ieframe.dll");
    std::filesystem::create_directories(std::filesystem::path(host).parent_path());
    std::filesystem::copy_file(plvtest::BuiltProgram("modules/ieframe_full.dll"), host,
                               std::filesystem::copy_options::overwrite_existing);
    HMODULE browser = LoadLibraryW(u"ieframe.dll");
    ASSERT_NE(browser, nullptr);
    using SetAnswer = void (*)(HRESULT, BOOL);
    const auto set = reinterpret_cast<SetAnswer>(
        reinterpret_cast<void (*)()>(GetProcAddress(browser, "PlvTestSetProtectedModeAnswer")));
    ASSERT_NE(set, nullptr);
    set(S_OK, TRUE);

    const std::u16string root = GetDriverRegistryPath(printer);
    // One marker value is put under each of the two user keys before INIT and looked up again
    // after it.
    for (const char16_t* kept : {u"\\WaterMark\\Mine", u"\\CustomForms\\Mine"})
        ASSERT_TRUE(SetUserRegDword(root + kept, u"Kept", 1));
    auto sheet = Make<CDocumentPropSheet>(CSystemUIInfo::kDocumentSheet);
    EXPECT_EQ(Call(*sheet, PROPSHEETUI_REASON_INIT), 0);
    EXPECT_EQ(model.table.options["IsIEProtectedProcess"], "True");
    for (const char16_t* kept : {u"\\WaterMark\\Mine", u"\\CustomForms\\Mine"}) {
        DWORD value = 0;
        EXPECT_TRUE(GetUserRegDword(root + kept, u"Kept", value)) << WStringToUtf8(kept);
    }
    EXPECT_EQ(Call(*sheet, PROPSHEETUI_REASON_DESTROY), 0);
    FreeLibrary(browser);
    // Removed so that later tests do not meet the library; it is unloaded first.
    std::filesystem::remove(host);
}

TEST_F(CPropSheetTest, ATabNameTheLayoutLacksFailsTheInitAndLeavesNoHalfMadeTab)
{
    auto sheet = Make<CDevicePropSheet>(CSystemUIInfo::kDeviceSheet);
    PROPSHEETUI_INFO info = Info(PROPSHEETUI_REASON_INIT);
    // E_FAIL is negative as a 32-bit HRESULT, so widening it keeps the sign: in 64 bits 0x80004005
    // becomes 0xFFFFFFFF80004005, in the return value and in Result alike.
    EXPECT_EQ(PropSheetUICallback(sheet.get(), &info, 0), LONG_PTR(E_FAIL));
    EXPECT_EQ(LONG_PTR(info.Result), LONG_PTR(E_FAIL));
    EXPECT_EQ(sheet->Tabs().size(), 1u) << "the tab before it stands, nothing of the missing one";
    // DESTROY also succeeds after a failed INIT and clears the tab that was made.
    EXPECT_EQ(Call(*sheet, PROPSHEETUI_REASON_DESTROY), 0);
}

TEST_F(CPropSheetTest, TheCountGoesOnceUpAndDownAndNeverBelowNothing)
{
    // This record and Counter reach the same value, so each step can be read back independently.
    PrinterUserSubKey record{printer};
    EXPECT_FALSE(DecrementBidiReferenceCounter(record)) << "no value";
    EXPECT_EQ(Counter(), 12345u) << "nothing written";
    EXPECT_TRUE(IncrementBidiReferenceCounter(record));
    EXPECT_EQ(Counter(), 1u);
    EXPECT_TRUE(DecrementBidiReferenceCounter(record));
    // At 0 the decrement refuses, so the unsigned counter does not wrap round to a huge value.
    EXPECT_FALSE(DecrementBidiReferenceCounter(record)) << "at 0";
    EXPECT_EQ(Counter(), 0u);
    {
        // A sheet whose DESTROY never came leaves the count when it goes.
        auto sheet = Make<CDocumentPropSheet>(CSystemUIInfo::kDocumentSheet);
        (void)Call(*sheet, PROPSHEETUI_REASON_INIT);
        EXPECT_EQ(Counter(), 1u);
    }
    EXPECT_EQ(Counter(), 0u);
}

TEST_F(CPropSheetTest, SetResultWritesBackOnlyAConfirmedSheetByItsInvocationType)
{
    struct Case
    {
        INT type;
        bool confirmed;
        bool preference;  // "PrinterPreference" becomes "True"
        bool tempFile;    // "DocPropFileName" names a new file
    };
    // All six invocation types run once confirmed and once cancelled. Types 0, 1, 4 and 10 expect
    // the transfer alone, type 2 also the preference mark, and type 3 also the temporary file.
    const Case cases[] = {
        {0, true, false, false},  {1, true, false, false},  {2, true, true, false},  {3, true, false, true},
        {4, true, false, false},  {10, true, false, false}, {0, false, false, false}, {1, false, false, false},
        {2, false, false, false}, {3, false, false, false}, {4, false, false, false}, {10, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << (c.confirmed ? " OK" : " Cancel"));
        // The cases share one model, so whatever the case before wrote is reset here.
        model.table.options["PrinterPreference"] = "False";
        model.table.options["DocPropFileName"] = "";
        model.table.writes.clear();
        model.table.transfers.clear();
        auto sheet = Make<CDocumentPropSheet>(CSystemUIInfo::kDocumentSheet);
        // Set by hand, because no tab is created in this test and so no first page computes the
        // type.
        sheet->Info().invocationType = c.type;
        EXPECT_EQ(SetResult(*sheet, c.confirmed ? CPSUI_OK : CPSUI_CANCEL), 0);
        if (!c.confirmed) {
            EXPECT_TRUE(model.table.writes.empty());
            EXPECT_TRUE(model.table.transfers.empty());
            continue;
        }
        // The braces make a vector of one element holding the type, so a second transfer would
        // fail the comparison.
        EXPECT_EQ(model.table.transfers, std::vector<INT>{c.type});
        EXPECT_EQ(model.table.options["PrinterPreference"], c.preference ? "True" : "False");
        const std::string file = model.table.options["DocPropFileName"];
        EXPECT_EQ(!file.empty(), c.tempFile);
        if (c.tempFile) {
            EXPECT_NE(GetFileAttributesW(Utf8ToWString(file).c_str()), INVALID_FILE_ATTRIBUTES);
            // A name whose file exists is kept; one whose file went is replaced.
            EXPECT_EQ(SetResult(*sheet, CPSUI_OK), 0);
            EXPECT_EQ(model.table.options["DocPropFileName"], file);
            // The option still holds the old name while its file is gone, which is the state in
            // which a new file has to be made.
            ASSERT_TRUE(DeleteFileW(Utf8ToWString(file).c_str()));
            EXPECT_EQ(SetResult(*sheet, CPSUI_OK), 0);
            const std::string again = model.table.options["DocPropFileName"];
            EXPECT_FALSE(again.empty());
            EXPECT_NE(again, file);
            (void)DeleteFileW(Utf8ToWString(again).c_str());
        }
    }
}

TEST_F(CPropSheetTest, ATransferTheStoresRefuseFailsTheResult)
{
    model.table.transferResult = E_FAIL;
    auto sheet = Make<CDevicePropSheet>(CSystemUIInfo::kDeviceSheet);
    sheet->Info().invocationType = 0;
    PROPSHEETUI_INFO info = Info(PROPSHEETUI_REASON_SET_RESULT);
    SETRESULT_INFO set{};
    set.cbSize = sizeof set;
    set.Result = CPSUI_OK;
    // The refusal reaches the caller in both places, the return value and the stored Result.
    EXPECT_EQ(PropSheetUICallback(sheet.get(), &info, reinterpret_cast<LPARAM>(&set)), LONG_PTR(E_FAIL));
    EXPECT_EQ(LONG_PTR(info.Result), LONG_PTR(E_FAIL));
}

} // namespace
} // namespace Zqpf

/*
 * Runs the two form stores and the manager against an installed sample model, a spooler and a
 * registry whose behaviour is steered by settings. The store tests build CFormCommon or CFormLocal
 * directly, while the last two go through CForm::GetInstance. Expected identifiers and counts rest
 * on the built-in forms coming first in the database, with added forms following in the order they
 * were added. The measurement setting and the decimal separator decide the display names, so tests
 * set them before the names are made.
 */
#include "framework/model/forms/CForm.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/strings.h"
#include "framework/model/forms/CFormCommon.h"
#include "framework/model/forms/CFormDBAccess.h"
#include "framework/model/forms/CFormLocal.h"
#include "framework/model/paper/paper_size_text.h"
#include "framework/model/testing/caps_table_model.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/reset.h"
#include "platform/settings.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

// Added forms start right after these, so the first one has identifier 119 and keyword "ZQC_119".
constexpr INT32 kBuiltinForms = 118;

// Gives each test an open printer handle and a table-driven model that the manager can bind to.
class FormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder()), ERROR_SUCCESS);
        // Full access is requested because the tests add, change and delete forms through this
        // handle.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all)) << GetLastError();
        // Metric by default, so display names read in millimetres unless a test switches the
        // setting.
        PlvSetSetting("Locale_IMEASURE", "0");
        m_model.printer = m_printer;
        m_model.description = CDXDSingleton::GetInstance()->Get(m_printer);
        // The two limits differ so that a mix-up between the stores would show.
        m_model.globals["*MaxCommonForm:"] = "3";
        m_model.globals["*MaxLocalForm:"] = "2";
        m_model.options["DecimalComma"] = ",";
    }
    void TearDown() override
    {
        // TearDown also runs after a failed SetUp, when the handle may still be null.
        if (m_printer) ClosePrinter(m_printer);
    }

    static bool AddSpoolerForm(HANDLE h, const char16_t* name, LONG cx, LONG cy, DWORD flags = FORM_USER)
    {
        // The imageable area covers the sheet, with top 0 and bottom cy; the store then shows it
        // as left 0, bottom cy, right cx, top 0.
        FORM_INFO_1W f{flags, const_cast<LPWSTR>(name), SIZEL{cx, cy}, RECTL{0, 0, cx, cy}};
        return AddFormW(h, 1, reinterpret_cast<LPBYTE>(&f));
    }
    static std::vector<std::u16string> Names(const std::vector<CFormInfo>& forms)
    {
        std::vector<std::u16string> out;
        for (const auto& f : forms) out.push_back(f.formName);
        return out;
    }
    std::u16string LocalPath() const { return GetDriverRegistryPath(m_printer) + u"\\CustomForms"; }

    HANDLE m_printer = nullptr;
    CCapsTableModel m_model;
};

// Checks the text helpers behind the display names without any store. In inches, 210000 is 8.267,
// rounded to 8.27 and then cut to 8.2; rounding straight to tenths would give 8.3. Likewise 297000
// is 11.693, then 11.69, then 11.6. A zero tenth is dropped, so 279400 gives 11.
TEST_F(FormTest, DisplayNamesFollowTheUsersMeasurementSystem)
{
    struct Row
    {
        const char* name;
        const char* measure;
        UINT width, height;
        const char16_t* expected;
    } rows[] = {
        {"metric, whole millimetres", "0", 210000, 297000, u"Card (210 x 297 mm)"},
        {"metric cuts below a millimetre", "0", 215900, 279999, u"Card (215 x 279 mm)"},
        {"inches with tenths", "1", 215900, 279400, u"Card (8,5 x 11 in)"},
        {"inches rounded to hundredths, then cut", "1", 210000, 297000, u"Card (8,2 x 11,6 in)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        PlvSetSetting("Locale_IMEASURE", row.measure);
        std::u16string text;
        FormatPaperSizeText(text, m_printer, u"Card", u",", row.width, row.height);
        EXPECT_EQ(text, row.expected);
    }
    const std::u16string inserts[] = {u"a", u"b"};
    // Covers each kind of marker: %2 and %1 take the inserts out of order, %% gives one percent
    // sign, %x is kept as it is, %3 lies beyond the two inserts and gives nothing, and the lone %
    // at the end stays.
    EXPECT_EQ(FillInserts(u"%2-%1 %% %x %3%", inserts, 2), u"b-a % %x %");
}

TEST_F(FormTest, CommonStoreShowsUserAndDeviceFormsUpToItsMaximum)
{
    // The six forms take positions 119 to 124 in this order. With a maximum of 3, positions 119,
    // 121 and 123 are shown, while 120, 122 and 124 are hidden for three different reasons.
    ASSERT_TRUE(AddSpoolerForm(m_printer, u"User One", 100000, 150000));
    ASSERT_TRUE(AddSpoolerForm(m_printer, u"\\Hidden User", 100000, 150000));
    ASSERT_TRUE(AddSpoolerForm(m_printer, u"Aurora Banner", 297000, 900000, FORM_PRINTER));
    ASSERT_TRUE(AddSpoolerForm(m_printer, u"Other Printer Form", 100000, 100000, FORM_PRINTER));
    ASSERT_TRUE(AddSpoolerForm(m_printer, u"User Two", 120000, 150000));
    ASSERT_TRUE(AddSpoolerForm(m_printer, u"User Three", 130000, 150000));

    CFormCommon store(m_printer, 3, u",", m_model.description);
    ASSERT_TRUE(store.Reload());
    const std::vector<CFormInfo>& shown = store.GetFormList(false);
    EXPECT_EQ(Names(shown), (std::vector<std::u16string>{u"User One", u"Aurora Banner", u"User Two"}));
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].formId, kBuiltinForms + 1);
    EXPECT_EQ(shown[0].keyword, "ZQC_119");
    EXPECT_EQ(shown[0].formType, 1);
    EXPECT_EQ(shown[0].databaseFlags, FORM_USER);
    EXPECT_EQ(shown[0].width, 100000);
    EXPECT_EQ(shown[0].area, (CFormInfo::CArea{0, 150000, 100000, 0}));
    EXPECT_EQ(shown[0].displayName, u"User One (100 x 150 mm)");
    EXPECT_EQ(shown[1].databaseFlags, FORM_PRINTER);

    const std::vector<CFormInfo>& hidden = store.GetFormList(true);
    // The hidden list holds all the built-in forms plus the three rejected ones, 121 in total.
    ASSERT_EQ(hidden.size(), static_cast<size_t>(kBuiltinForms + 3));
    // Built-in forms lead the hidden list without gaps, so index 8 is the form at position 9.
    EXPECT_EQ(hidden[8].formName, u"A4");
    EXPECT_EQ(hidden[8].formId, 9);
    EXPECT_EQ(hidden[8].databaseFlags, FORM_BUILTIN);
    EXPECT_EQ(Names({hidden.end() - 3, hidden.end()}),
              (std::vector<std::u16string>{u"\\Hidden User", u"Other Printer Form", u"User Three"}))
        << "the user form beginning with a backslash, the foreign printer form, and the one past the maximum";

    CFormInfo found;
    // Keyword 123 belongs to the third shown form: the number is the database position, not the
    // place in the shown list.
    EXPECT_TRUE(store.FindByKeyword("ZQC_123", found));
    EXPECT_EQ(found.formName, u"User Two");
    // Starts at a value no form here has, so the check below proves that FindFlags wrote it.
    DWORD flags = 9;
    EXPECT_TRUE(store.FindFlags(u"aurora BANNER", 1, flags)) << "the database compares without case";
    EXPECT_EQ(flags, FORM_PRINTER);
    EXPECT_FALSE(store.FindFlags(u"User One", 2, flags));
    EXPECT_TRUE(store.CanModify(shown[0], 3));
    EXPECT_FALSE(store.CanModify(shown[0], 1));
    EXPECT_TRUE(store.CanModify(shown[1], 3)) << "a printer form named by the device";
    // The last three hidden entries are the added forms, so the one before the end is "Other
    // Printer Form".
    EXPECT_FALSE(store.CanModify(hidden[hidden.size() - 2], 3)) << "a printer form of another device";
    EXPECT_FALSE(store.CanModify(hidden[8], 3)) << "a built-in form";
}

// Walks one form through refused and accepted changes and checks that the shown list follows only
// the accepted ones. The record keeps database flags 0, a user form, so it is shown as soon as the
// spooler takes it.
TEST_F(FormTest, ARegistrationTheSpoolerRefusesIsAFailure)
{
    CFormCommon store(m_printer, 5, u".", m_model.description);
    ASSERT_TRUE(store.Reload());
    CFormInfo r;
    r.formType = 1;
    r.formName = u"Refused";
    r.width = 100000;
    r.length = 100000;
    r.area = CFormInfo::CArea{0, 100000, 100000, 0};
    // Without administrator rights the spooler refuses the add, though the record itself is valid.
    PlvSetSetting("UserIsAdmin", "0");
    EXPECT_FALSE(store.Add(r));
    EXPECT_TRUE(store.GetFormList(false).empty());
    PlvSetSetting("UserIsAdmin", "1");
    r.width = 0;
    EXPECT_FALSE(store.Add(r)) << "a size the spooler refuses";
    r.width = 100000;
    ASSERT_TRUE(store.Add(r));
    ASSERT_EQ(store.GetFormList(false).size(), 1u);
    r.width = 90000;
    // The imageable area shrinks with the sheet, so that it does not reach past the new width.
    r.area.right = 90000;
    ASSERT_TRUE(store.Update(r));
    EXPECT_EQ(store.GetFormList(false)[0].width, 90000);
    // The name is the key for both calls, so an unknown one makes the spooler refuse the change
    // and the deletion.
    r.formName = u"Not There";
    EXPECT_FALSE(store.Update(r));
    EXPECT_FALSE(store.Delete(r));
    r.formName = u"Refused";
    ASSERT_TRUE(store.Delete(r));
    EXPECT_TRUE(store.GetFormList(false).empty());
}

// Uses a maximum of 2 with three stored forms, then damages one of them to see how far a reload
// gets.
TEST_F(FormTest, LocalStoreKeepsFormsPerUserUpToItsMaximum)
{
    CFormLocal store(m_printer, 2, u",", LocalPath());
    // The store's key does not exist before the first Add, so its sub keys cannot be listed.
    EXPECT_FALSE(store.Reload()) << "no store yet";
    CFormInfo r;
    r.formType = 2;
    r.formName = u"Flyer";
    r.width = 100000;
    r.length = 200000;
    r.paperType = 4;
    ASSERT_TRUE(store.Add(r));
    r.formName = u"FLYER";
    r.width = 110000;
    ASSERT_TRUE(store.Add(r)) << "names that differ in case are distinct local forms";
    r.formName = u"Third";
    // Add succeeds although the store is full; the next check finds the form's key in the registry
    // even though the form is not loaded.
    ASSERT_TRUE(store.Add(r));
    EXPECT_TRUE(CCurrentUserRegAccess(LocalPath() + u"\\" + WStringToHex(u"Third")).IsKeyExist());

    const std::vector<CFormInfo>& forms = store.GetFormList(false);
    ASSERT_EQ(forms.size(), 2u) << "the third is beyond the maximum";
    // The names first differ at the second letter, where L is 4C and l is 6C in hex, so "FLYER"
    // comes before "Flyer"; "Third" begins with 54 against 46 and comes last, which is why it is
    // the one cut off.
    EXPECT_EQ(forms[0].formName, u"FLYER") << "in the registry's order of the hex names";
    EXPECT_EQ(forms[0].formId, 256);
    EXPECT_EQ(forms[0].keyword, "ZQL_1");
    EXPECT_EQ(forms[1].keyword, "ZQL_2");
    EXPECT_EQ(forms[1].area, (CFormInfo::CArea{0, 200000, 100000, 0}));
    EXPECT_EQ(forms[1].paperType, 4);
    EXPECT_EQ(forms[1].displayName, u"Flyer (100 x 200 mm)");
    DWORD flags = 7;
    EXPECT_TRUE(store.FindFlags(u"Flyer", 2, flags));
    EXPECT_EQ(flags, 0u);
    EXPECT_FALSE(store.FindFlags(u"flyer", 2, flags)) << "exact names";

    // A form without its width ends the reload, keeping what came before.
    ASSERT_TRUE(
        CCurrentUserRegAccess(LocalPath() + u"\\" + WStringToHex(u"Flyer")).DeleteValue(u"FormWidth"));
    // "FLYER" is read first and stays; "Flyer" has no width now, so the reload stops there and
    // never gets to "Third".
    EXPECT_FALSE(store.Reload());
    EXPECT_EQ(Names(store.GetFormList(false)), (std::vector<std::u16string>{u"FLYER"}));

    r.formName = u"FLYER";
    // Succeeds even though the damaged "Flyer" makes the reload inside Delete fail, since Delete
    // answers only for the removal of the key.
    ASSERT_TRUE(store.Delete(r));
    EXPECT_FALSE(CCurrentUserRegAccess(LocalPath() + u"\\" + WStringToHex(u"FLYER")).IsKeyExist());
}

// Follows the manager from its first binding through changes and lookups to a second binding. The
// form is added before the manager exists, and the counts are then read without an explicit
// reload.
TEST_F(FormTest, TheManagerBindsOnceAndAnswersOverBothStores)
{
    ASSERT_TRUE(AddSpoolerForm(m_printer, u"Shared Form", 100000, 100000));
    CForm* forms = CForm::GetInstance(&m_model);
    ASSERT_NE(forms, nullptr);
    EXPECT_EQ(forms, CForm::GetInstance(&m_model));
    EXPECT_EQ(forms->GetCommonFormCount(), 1);
    EXPECT_EQ(forms->GetLocalFormCount(), 0);
    EXPECT_EQ(forms->GetCommonStore()->GetMaxForms(), 3);
    EXPECT_EQ(forms->GetLocalStore()->GetMaxForms(), 2);

    CFormInfo local;
    local.formType = 2;
    local.formName = u"Mine";
    local.width = 50000;
    local.length = 60000;
    // The record goes to the local store because of its form type 2; its keyword and display name
    // are left empty, as the reload makes them.
    ASSERT_TRUE(forms->AddForm(local));
    std::vector<CFormInfo> all;
    ASSERT_TRUE(forms->GetForms(all, CForm::kCommonForms | CForm::kLocalForms, false));
    // Common forms come before local ones in the result, whatever the order of the bits in the
    // call.
    EXPECT_EQ(Names(all), (std::vector<std::u16string>{u"Shared Form", u"Mine"}));
    EXPECT_EQ(all[1].displayName, u"Mine (50 x 60 mm)");

    CFormInfo found;
    EXPECT_TRUE(forms->FindFormByKeyword("ZQL_1", found));
    EXPECT_EQ(found.formName, u"Mine");
    EXPECT_TRUE(forms->FindFormByName(u"Shared Form", 1, found));
    EXPECT_EQ(found.keyword, "ZQC_119");
    // The type picks the store to search, so a common form's name is not found among the local
    // forms.
    EXPECT_FALSE(forms->FindFormByName(u"Shared Form", 2, found));
    DWORD flags = 5;
    // The different case is accepted because type 1 names are compared without regard to ASCII
    // case.
    EXPECT_TRUE(forms->FindFormFlags(u"SHARED FORM", 1, flags));
    EXPECT_EQ(flags, FORM_USER);
    CFormInfo odd = local;
    odd.formType = 3;
    EXPECT_FALSE(forms->AddForm(odd)) << "no store of form type 3";

    // Limits through the facade, without binding.
    CDataMgrStub facade;
    EXPECT_EQ(forms->GetMaxCommonForms(&facade), 0) << "a missing attribute gives 0";

    // A later binding changes the separator, not the limits.
    m_model.options["DecimalComma"] = ".";
    // Raised to 9 so that the check for 3 below shows the limit was taken at the first binding
    // only.
    m_model.globals["*MaxCommonForm:"] = "9";
    PlvSetSetting("Locale_IMEASURE", "1");
    CForm::GetInstance(&m_model);
    EXPECT_EQ(forms->GetCommonStore()->GetMaxForms(), 3);
    // Display names are built during a reload, so the new separator and unit appear only after
    // this call.
    ASSERT_TRUE(forms->ReloadForms());
    all.clear();
    ASSERT_TRUE(forms->GetForms(all, CForm::kLocalForms, false));
    ASSERT_EQ(all.size(), 1u);
    // 50000 is 1.9685 inches, rounded to 1.97 and cut to 1.9; 60000 is 2.3622, then 2.36, then
    // 2.3.
    EXPECT_EQ(all[0].displayName, u"Mine (1.9 x 2.3 in)");
}

// Runs the probe as an administrator and as a plain user, with a form of the probe's own first
// name already in the database. The row order matters: the first row adds that form, and the
// second relies on it still being there after the process reset. The probe must therefore pick
// another name and leave the existing form alone.
TEST_F(FormTest, TheProbeFindsWhatTheUserMayDoAndLeavesNoFormBehind)
{
    struct Row
    {
        const char* name;
        const char* admin;
        INT32 level;
    } rows[] = {
        {"administrator", "1", CForm::kCanAddAndChange},
        {"user", "0", CForm::kCannotAdd},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new process: no manager yet (the reset also drops this process's printer handles).
        PlvResetProcessState();
        // Set before the manager is made, because the access level is kept after its first probe
        // and a later change would not show.
        PlvSetSetting("UserIsAdmin", row.admin);
        PlvSetSetting("Locale_IMEASURE", "0");
        // The reset dropped the handle from SetUp, so a new one is opened and stored for the model
        // and for TearDown.
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, nullptr)) << GetLastError();
        m_model.printer = m_printer;
        // The add must work for the administrator; for the user a refusal is accepted, as the form
        // is there from the first row.
        ASSERT_TRUE(AddSpoolerForm(m_printer, u"FormForTryDBAccess", 1000, 1000) || row.admin[0] == '0');
        m_model.description = CDXDSingleton::GetInstance()->Get(m_printer);
        CForm* forms = CForm::GetInstance(&m_model);
        EXPECT_EQ(forms->GetFormDatabaseAccess(), row.level);
        // The second call must give the same level from the kept value.
        EXPECT_EQ(forms->GetFormDatabaseAccess(), row.level) << "kept";
        DWORD needed = 0, count = 0;
        // Reads the spooler directly instead of the store's lists, so a leftover probe form would
        // be counted even if it were hidden. This first call only asks for the size, so its result
        // is ignored.
        EnumFormsW(m_printer, 1, nullptr, 0, &needed, &count);
        std::vector<BYTE> buffer(needed);
        ASSERT_TRUE(EnumFormsW(m_printer, 1, buffer.data(), needed, &needed, &count));
        // 119 in both rows: the built-in forms and the one added in the first row.
        EXPECT_EQ(count, static_cast<DWORD>(kBuiltinForms + 1)) << "only the form that was there";
    }
}

} // namespace
} // namespace Zqpf

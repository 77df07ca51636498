/*
 * Exercises the save and load functions and the save dialog's controls over a table whose transfer
 * reads and writes registry values under the printer's favourites key. The fixture clears the
 * store, fills the table and opens a dialog; SaveAs then stores favourites through the same checks
 * the dialog uses, and Open and Keep add controls that work on its windows. Message boxes are
 * answered by a hook or a queued reply, and their captions show which question was asked. The name
 * travels in the table's "SettingName" option, so a test sets it before a step that needs one.
 */
#include "ui/favorites/psform/favorite_transfer.h"

#include "ui/favorites/CDspFavoriteInfo.h"
#include "ui/favorites/favorite_controls.h"
#include "ui/favorites/testhelpers/favorite_store.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "framework/constraints/constraint_engine.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/settings/CFavoriteRegInfo.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

using namespace plvfavtest;

// Binds the three controls to resource ids 131, 133 and 134 and to their features. Rules puts this
// text before a test's own rules, so the dialog's bindings are there in each rule set.
const std::string kPsLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D018_SaveSetting
{
    *EditComboBox: CMB_D018_SaveSettingName
    {
        *Resource: RESDLL.Layouts.131
        *Feature: SettingNameSelect
    }
    *PushButton: BTN_D018_DeleteSetting
    {
        *Resource: RESDLL.Layouts.133
        *Feature: DeleteSetting
    }
    *PushButton: BTN_D018_SaveSetting
    {
        *Resource: RESDLL.Layouts.134
        *Feature: SaveSettingOK
    }
}
)";

// The features the settings transfer of kind 5 keeps in this table, as the settings model's
// stores keep theirs: one REG_SZ per feature below the favourite's key of "SettingName".
const char* const kTransferred[] = {"MultipleUp", "Copies", "PaperSize"};

// A table whose settings transfer of kind 5 stores and loads the favourite named in
// "SettingName", counting the stores.
class CTransferTable : public CFavoritesTable
{
public:
    int saves = 0;
    int loads = 0;
    // Stores under the key of the name in "SettingName" at the moment of the call, so the option
    // must be right beforehand. The counter lets a test prove that a refused save stored nothing.
    HRESULT TransferSettings(HANDLE target, INT kind) override
    {
        if (kind != 5) return E_FAIL;
        ++saves;
        const std::u16string subKey = GetFavoriteSubKey(Utf8ToWString(options["SettingName"]));
        for (const char* feature : kTransferred)
            (void)SetPrinterUserString(target, subKey, Utf8ToWString(feature), Utf8ToWString(options[feature]));
        return S_OK;
    }
    void TransferSettings(HANDLE target, INT kind, bool, bool) override
    {
        if (kind != 5) return;
        ++loads;
        const std::u16string subKey = GetFavoriteSubKey(Utf8ToWString(options["SettingName"]));
        for (const char* feature : kTransferred) {
            std::u16string value;
            // A value missing from the store leaves the option as it was.
            if (GetPrinterUserString(target, subKey, Utf8ToWString(feature), value)) options[feature] = WStringToUtf8(value);
        }
    }
};
using CTransferModel = plvtest::CControlsModelOver<CTransferTable>;

// The sample printer on a machine root without a store, a model whose favourites the PostScript
// form saves through the transfer, and the save dialog's controls in a dialog of the test
// resources (name box 131, delete 133, save 134). "SettingNameSelect" has 5 options: at most 4
// names are kept.
class FavoriteTransferTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InstallConstraintEngine();
        ASSERT_EQ(plvmodels::InstallSampleModel(), ERROR_SUCCESS);
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
        // A store left by an earlier run is removed, so the first save of a test meets the case of
        // no store.
        m_path = GetFavoriteKeyPath(m_printer);
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
        CTransferTable& t = m_model.table;
        FillFavoriteModel(t);
        t.printer = m_printer;
        t.options["SettingName"] = "";
        // Counted in bytes of code page 932, set below, a limit of 8 lets four double-byte
        // characters through.
        t.featureAttributes[{"SettingName", "*MaxLength:"}] = {"8"};
        t.featureAttributes[{"SettingName", "*MinLength:"}] = {"1"};
        t.featureAttributes[{"SettingName", "*MinMaxSb:"}] = {"20,7E"};
        t.featureAttributes[{"SettingName", "*MinMaxDb:"}] = {"81,40,FC,FC"};
        t.featureNames["SettingName"] = u"Favorite Name";
        Slots(5);
        t.options["DeleteSetting"] = "";
        t.options["SaveSettingOK"] = "";
        t.featureNames["Favorites"] = u"Favorites";
        t.Feature("pfsst_FeatureSet", {"ZQ"});
        t.optionAttributes[{"pfsst_FeatureSet", "ZQ", "*CodePage:"}] = {"932"};
        t.options["pfsst_PJLUTF8"] = "Off";
        m_model.data.libraries["String"] = u"strings";
        Rules("");
        m_dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(951), nullptr, &plvtest::FieldsProc, 0);
        ASSERT_NE(m_dialog, nullptr);
    }
    void TearDown() override
    {
        // The routed pointers are bare, so they go before the controls that m_made owns, and the
        // controls go before the window they work on.
        plvtest::Routed().clear();
        m_made.clear();
        if (m_dialog) DestroyWindow(m_dialog);
        PlvSetMessageBoxHook(nullptr);
        if (m_printer) ClosePrinter(m_printer);
    }
    void Rules(const std::string& rules) { m_model.Rules(kPsLayout + rules); }
    // "SettingNameSelect" with `count` options, the first the new-name entry.
    void Slots(int count)
    {
        std::vector<std::string> slots;
        // Slots(5) gives New and Slot1 to Slot4, which leaves room for four names.
        for (int i = 0; i < count; ++i) slots.push_back(i == 0 ? "New" : "Slot" + std::to_string(i));
        if (slots.empty()) {
            // With no options the feature's list is taken away altogether, which GetMaxCount reads
            // as no limit.
            m_model.table.optionLists.erase("SettingNameSelect");
            m_model.table.options["SettingNameSelect"] = "";
        } else {
            m_model.table.Feature("SettingNameSelect", slots);
            m_model.table.optionNames[{"SettingNameSelect", "New"}] = u"<New>";
        }
    }
    // A favourite saved through the dialog's checks, the user answering `answer`.
    bool SaveAs(const std::string& name, int answer = IDOK)
    {
        m_model.table.options["SettingName"] = name;
        // A fresh info per save reads the names as the store has them now, so a favourite added by
        // the save before is counted.
        CDspFavoriteInfo info(&m_model.data, 131, m_printer);
        PlvSetMessageBoxHook([answer](const PlvMessageBoxRecord&) { return PlvMessageBoxAnswer{answer, false}; });
        bool focusBack = false;
        const bool saved = SaveFavoriteThroughTransfer(&m_model.data, m_dialog, *info.RegInfo(), *info.UIInfo(), focusBack);
        PlvSetMessageBoxHook(nullptr);
        // Checked on each call: the focus goes back to the name box exactly when the save was
        // refused.
        EXPECT_EQ(focusBack, !saved);
        return saved;
    }
    template <typename T> T* Open(const std::string& name, CDspFavoriteInfo& info)
    {
        return Keep(std::make_unique<T>(&m_info, &m_model.data, m_dialog, name, info.RegInfo(), info.UIInfo()));
    }
    template <typename T> T* Keep(std::unique_ptr<T> control)
    {
        // The control is initialised, then refreshed as for WM_INITDIALOG, and only then joins the
        // routed list, so messages meet a finished control.
        EXPECT_TRUE(control->InitControl(nullptr));
        CMsgInfo init(WM_INITDIALOG, 0, 0, m_dialog);
        control->RefreshBeforeFocus(init);
        T* raw = control.get();
        m_made.push_back(std::move(control));
        plvtest::Routed().push_back(raw);
        return raw;
    }
    HWND Item(int id) { return GetDlgItem(m_dialog, id); }
    std::vector<std::u16string> Rows()
    {
        std::vector<std::u16string> rows;
        for (LRESULT i = 0; i < SendMessageW(Item(131), CB_GETCOUNT, 0, 0); ++i) {
            WCHAR text[128] = {};
            SendMessageW(Item(131), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            rows.emplace_back(text);
        }
        return rows;
    }
    std::u16string Shown()
    {
        WCHAR text[128] = {};
        GetWindowTextW(Item(131), text, 128);
        return text;
    }
    void TypeName(std::u16string_view text)
    {
        SetFocus(Item(131));
        // Start 0 and end -1 select the whole text, so the typing replaces it.
        SendMessageW(Item(131), CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
        PlvUserType(text);
    }
    CNames List()
    {
        // Building the command brings the store to its current version where needed, as the other
        // form does when it opens, so calling this is itself a step of the tests.
        CUICmd_Favorite command(&m_model.data);
        CNames names;
        command.GetFavoriteList(names);
        return names;
    }

    HANDLE m_printer = nullptr;
    std::u16string m_path;
    CTransferModel m_model;
    CSystemUIInfo m_info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    HWND m_dialog = nullptr;
    std::vector<std::unique_ptr<CCtrlBase>> m_made;
};

// Captions by which the tests tell the overwrite question, the count limit and the length message
// apart.
const std::u16string kPsNameInUse = u"Name in Use";
const std::u16string kPsListFull = u"Too Many Favorites";
const std::u16string kPsTooLong = u"Text Length";

// Each case starts from the store state it names, saves through the transfer, then reads the store
// through the favourites command. A store made or upgraded too late could lose the new favourite
// or list it out of order.
TEST_F(FavoriteTransferTest, BothFormsKeepOneStoreWhateverTheStoreWasBefore)
{
    struct CCase
    {
        const char* name;
        const char16_t* markBefore; // null: no store
    };
    const CCase cases[] = {{"no store yet", nullptr}, {"a store of another version", u"5.0.0.0"}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
        // The version mark is the only value written, which makes this a store of another version
        // without favourites.
        if (c.markBefore) ASSERT_TRUE(CCurrentUserRegAccess(m_path).SetString(u"DriverVersion", c.markBefore));
        m_model.table.options["Copies"] = "3";
        ASSERT_TRUE(SaveAs("Office"));
        EXPECT_EQ(m_model.table.saves > 0, true);
        // Changed after the save, so the 3 found below can only come from the store.
        m_model.table.options["Copies"] = "1";
        // The form for the printer page language opens over the same printer.
        const CNames names = List();
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.back(), u"Office") << "kept, at the end of the list";
        EXPECT_EQ(Mark(m_path), CUICmd_Favorite::kDriverVersion);
        EXPECT_TRUE(OrdersWhole(m_path));
        EXPECT_EQ(ReadStore(m_path)[WStringToHex(u"Office")][u"Copies"], u"3");
        // The edit dialog's rename keeps every value the transfer wrote.
        CUICmd_Favorite command(&m_model.data);
        // A rename changes the key, since that is made from the name; the transfer's values must
        // come along.
        ASSERT_TRUE(command.RenameFavorite(u"Office", u"Desk"));
        EXPECT_EQ(ReadStore(m_path)[WStringToHex(u"Desk")][u"Copies"], u"3");
        EXPECT_EQ(List().back(), u"Desk");
    }
}

// Three default entries plus A make four, the limit with five slots. B is then refused with the
// limit in the message, while A still goes through as an overwrite.
TEST_F(FavoriteTransferTest, TheSaveAsksBeforeOverwritingAndRefusesANewNameBeyondTheLimit)
{
    // The store starts with the three default-list entries: with 5 slots one more name fits.
    ASSERT_TRUE(SaveAs("A"));
    const int saves = m_model.table.saves;
    size_t before = PlvMessageBoxRecords().size();
    EXPECT_FALSE(SaveAs("B")) << "a fifth name";
    EXPECT_EQ(plvtest::Captions(before), std::vector<std::u16string>{kPsListFull});
    EXPECT_NE(PlvMessageBoxRecords().back().text.find(u"4"), std::u16string::npos) << "the limit named";
    before = PlvMessageBoxRecords().size();
    // The order of the checks shows here: the store is full, yet A brings the overwrite question
    // and not the limit message.
    EXPECT_FALSE(SaveAs("A", IDCANCEL)) << "Cancel keeps the dialog open";
    EXPECT_EQ(plvtest::Captions(before), std::vector<std::u16string>{kPsNameInUse});
    EXPECT_EQ(m_model.table.saves, saves) << "nothing stored";
    EXPECT_TRUE(SaveAs("A", IDOK)) << "overwriting one of the four";
    EXPECT_EQ(m_model.table.saves, saves + 1);
    // An empty name: the length message.
    before = PlvMessageBoxRecords().size();
    EXPECT_FALSE(SaveAs(""));
    EXPECT_EQ(plvtest::Captions(before), std::vector<std::u16string>{kPsTooLong});
    // Without options there is no limit.
    Slots(0);
    Rules("");
    EXPECT_EQ(CFavoriteUIInfo(&m_model.data, 131).GetMaxCount(), 0xFFFFFFFFu);
    before = PlvMessageBoxRecords().size();
    EXPECT_TRUE(SaveAs("B"));
    EXPECT_TRUE(SaveAs("C"));
    EXPECT_TRUE(plvtest::Captions(before).empty());
}

TEST_F(FavoriteTransferTest, TheNameBoxListsTheNamesAndTheSaveButtonWaitsForAUsableName)
{
    ASSERT_TRUE(SaveAs("A"));
    CDspFavoriteInfo info(&m_model.data, 131, m_printer);
    Keep(std::make_unique<CButton_FavoriteOk_PS>(&m_info, &m_model.data, m_dialog, "BTN_D018_SaveSetting", ""));
    auto* box = Open<CEditComboBox_Favorite_PS>("CMB_D018_SaveSettingName", info);
    CMsgInfo sync(kMsgSettingsChanged, 0, 0, m_dialog);
    // Controls are synchronised in the order they were kept: the OK button first disables itself,
    // then the name box judges it by the text.
    for (CCtrlBase* control : plvtest::Routed()) control->SyncFromFeature(sync);
    CNames expected;
    // Read from the store in index order, the order the rows must have.
    CFavoriteRegInfo names(m_printer);
    for (UINT i = 0; i < names.GetCount(); ++i) expected.push_back(names.GetName(i));
    expected.push_back(u"<New>");
    EXPECT_EQ(Rows(), expected) << "the stored names, then the new-name entry";
    EXPECT_EQ(box->ListedCount(), 4);
    EXPECT_EQ(m_model.table.options["SettingName"], "") << "the save dialog opens without a name";
    EXPECT_FALSE(IsWindowEnabled(Item(134)));
    TypeName(u"Room");
    EXPECT_TRUE(IsWindowEnabled(Item(134)));
    TypeName(u"<New>");
    EXPECT_FALSE(IsWindowEnabled(Item(134))) << "the new-name entry's text is no name";
    // Typing cuts by bytes of the double-byte code page.
    TypeName(u"\u65E5\u672C\u8A9E\u65E5\u672C");
    // Five characters take 10 bytes; the limit of 8 leaves the first four.
    EXPECT_EQ(Shown(), u"\u65E5\u672C\u8A9E\u65E5");
    // Blanks are refused on leaving, the stored name comes back.
    m_model.table.options["SettingName"] = "A";
    // Three blanks fit the length but are no acceptable name; moving the focus to OK makes
    // OnEditKillFocus put back A, set here by hand.
    TypeName(u"   ");
    size_t before = PlvMessageBoxRecords().size();
    SetFocus(Item(IDOK));
    PlvPumpMessages();
    EXPECT_EQ(plvtest::Captions(before), std::vector<std::u16string>{kPsTooLong});
    EXPECT_EQ(Shown(), u"A");
    // Alt+D with a name that fails keeps the focus in the box.
    TypeName(u"  ");
    before = PlvMessageBoxRecords().size();
    // The shortcut is handled in HandleKeyMessage, before any focus change; after the message the
    // edit window must still own the focus.
    PlvUserKey('D', kPlvAlt);
    EXPECT_EQ(plvtest::Captions(before), std::vector<std::u16string>{kPsTooLong});
    EXPECT_EQ(GetFocus(), box->EditWindow());
    // OK's check of a good name keeps it in "SettingName".
    TypeName(u"Room");
    EXPECT_TRUE(box->Validate());
    EXPECT_EQ(m_model.table.options["SettingName"], "Room");
}

// The button and the name box share one info, so the refill mark set by the delete reaches the
// box.
TEST_F(FavoriteTransferTest, DeletingAsksThenRenumbersRebuildsTheListAndDimsTheButton)
{
    ASSERT_TRUE(SaveAs("A"));
    CDspFavoriteInfo info(&m_model.data, 131, m_printer);
    auto* remove = Keep(std::make_unique<CButton_DeleteSetting>(&m_info, &m_model.data, m_dialog, "BTN_D018_DeleteSetting",
                                                                "", info.RegInfo(), info.UIInfo()));
    auto* box = Open<CEditComboBox_Favorite_PS>("CMB_D018_SaveSettingName", info);
    CMsgInfo sync(kMsgSettingsChanged, 0, 0, m_dialog);
    // The first sync empties "SettingName", so the handler has no stored name to find.
    box->SyncFromFeature(sync);
    ASSERT_NE(remove->ConstraintOverride(), nullptr);
    EXPECT_EQ(remove->ConstraintOverride()->GetFeatureConstraintLevel("DeleteSetting"), kCstDimOut)
        << "no stored name chosen";
    m_model.table.options["SettingName"] = "A";
    EXPECT_NE(remove->ConstraintOverride()->GetFeatureConstraintLevel("DeleteSetting"), kCstDimOut);
    // Cancel keeps it.
    PlvQueueMessageBoxAnswer(IDCANCEL);
    CMsgInfo click(WM_COMMAND, MAKEWPARAM(133, BN_CLICKED), 0, m_dialog);
    remove->OnCommand(click);
    EXPECT_TRUE(List().back() == u"A");
    PlvQueueMessageBoxAnswer(IDOK);
    const size_t before = PlvMessageBoxRecords().size();
    remove->OnCommand(click);
    EXPECT_EQ(plvtest::Captions(before).size(), 1u);
    EXPECT_NE(PlvMessageBoxRecords().back().text.find(u"A"), std::u16string::npos);
    EXPECT_EQ(List(), (CNames{u"Standard", u"Last Used", u"Two Up"}));
    EXPECT_TRUE(OrdersWhole(m_path));
    // The delete only marks the list; the rows change when the next sync runs GetStateFlags.
    EXPECT_TRUE(info.UIInfo()->IsRefillNeeded());
    box->SyncFromFeature(sync);
    CNames listed;
    CFavoriteRegInfo left(m_printer);
    for (UINT i = 0; i < left.GetCount(); ++i) listed.push_back(left.GetName(i));
    listed.push_back(u"<New>");
    EXPECT_EQ(Rows(), listed) << "rebuilt without it";
    EXPECT_EQ(box->ListedCount(), 3);
    // Set again because the sync emptied it; a name that is no longer stored dims the button.
    m_model.table.options["SettingName"] = "A";
    EXPECT_EQ(remove->ConstraintOverride()->GetFeatureConstraintLevel("DeleteSetting"), kCstDimOut)
        << "dimmed while the name is the deleted one";
}

TEST_F(FavoriteTransferTest, TheLoadResetsFixedSettingsAndOffersToKeepTheRulesChanges)
{
    CTransferTable& t = m_model.table;
    t.options["MultipleUp"] = "2Up";
    t.options["PaperSize"] = "A4";
    ASSERT_TRUE(SaveAs("A"));
    // A was stored with 2Up, so finding 2Up again after a load proves that it came from the store.
    t.options["MultipleUp"] = "None";
    // boxes holds the captions expected in order, multipleUp the option in force after the load,
    // and storedPaper what the store holds, which differs from the current paper when the user
    // declines.
    struct CCase
    {
        const char* name;
        bool lock;
        std::string rules;
        int answer;
        std::vector<std::u16string> boxes;
        const char* multipleUp;
        const char* storedPaper;
    };
    // In the second case the load brings 2Up, the lock to None resets it and one message tells so.
    // In the third and fourth the open rule turns A4 into A3, and the answer decides whether A3 or
    // the old A4 is in the store.
    const CCase cases[] = {
        {"as stored", false, "", IDOK, {}, "2Up", "A4"},
        {"a fixed setting goes back to its default", true, "", IDOK, {u"Load Settings"}, "None", "A4"},
        {"the rules change the paper, the user keeps it", false,
         plvtest::RuleSet("open", {"LIST(DocProp:OPEN,SILENTCHANGE,PaperSize.A3,)"}), IDOK, {u"Load Favorite"}, "2Up", "A3"},
        {"the rules change the paper, the user does not keep it", false,
         plvtest::RuleSet("open", {"LIST(DocProp:OPEN,SILENTCHANGE,PaperSize.A3,)"}), IDCANCEL, {u"Load Favorite"}, "2Up", "A4"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The third case leaves A3 in the store, so the paper is put back to A4 before each case.
        ASSERT_TRUE(SetPrinterUserString(m_printer, GetFavoriteSubKey(u"A"), u"PaperSize", u"A4"));
        // Undoes the lock of the second case, which would otherwise reset MultipleUp in the later
        // ones.
        t.featureAttributes.erase({"MultipleUp", "*CustomizeFlag:"});
        t.customized = false;
        t.globals.erase("*CustomizedDriver:");
        if (c.lock) {
            t.Lock("MultipleUp", "None");
            t.globals["*CustomizedDriver:"] = "True";
        }
        Rules(c.rules);
        t.options["MultipleUp"] = "None";
        t.options["SettingName"] = "A";
        t.loads = 0;
        PlvSetMessageBoxHook([&](const PlvMessageBoxRecord&) { return PlvMessageBoxAnswer{c.answer, false}; });
        const size_t before = PlvMessageBoxRecords().size();
        LoadFavoriteThroughTransfer(&m_model.data, m_dialog);
        PlvSetMessageBoxHook(nullptr);
        EXPECT_EQ(t.loads, 2) << "loaded twice in a row";
        EXPECT_EQ(plvtest::Captions(before), c.boxes);
        EXPECT_EQ(t.options["MultipleUp"], c.multipleUp);
        EXPECT_EQ(t.options["SettingName"], "A");
        std::u16string paper;
        // Read from the registry and not the table, since after a refusal the table keeps A3 while
        // the store has A4.
        ASSERT_TRUE(GetPrinterUserString(m_printer, GetFavoriteSubKey(u"A"), u"PaperSize", paper));
        EXPECT_EQ(paper, Utf8ToWString(c.storedPaper));
    }
}

} // namespace
} // namespace Zqpf

/*
 * Tests the two boxes and the save with real windows and a favourites store in the registry. The
 * fixture fills a model table with features and limits, stores one favourite and creates the
 * dialog; Open then makes a control over it and routes the dialog's messages to that control.
 * Tests type and move the focus as a user would, then compare the window texts, the table's
 * options and the store. Message boxes are recorded, so a test remembers the number of records
 * before a step and looks at the captions added since.
 */
#include "ui/favorites/save/favorite_save_setting.h"

#include "ui/favorites/favorite_dialogs.h"
#include "ui/favorites/testhelpers/favorite_store.h"

#include "ui/controls/testhelpers/fields_dialog.h"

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

// Binds the two boxes to their features and to the control ids 131 and 132. Box, Shown and the
// focus changes in the tests use the same ids, so they have to change together.
const std::string kSaveLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D058_SaveSetting
{
    *EditComboBox: CMB_D058_SaveSettingName
    {
        *Resource: RESDLL.Layouts.131
        *Feature: FavoriteNameSelect
    }
    *EditBox: EDT_D058_FavoriteCommentSave
    {
        *Resource: RESDLL.Layouts.132
        *Feature: FavoriteCommentSave
    }
}
)";

// The message boxes' captions of the test resources.
const std::u16string kTooLong = u"Text Length";
// The captions tell the tests which message was shown: this one belongs to the length message for
// UTF-8 job texts, kTooLong to the one for code page bytes.
const std::u16string kCharacters = u"Characters";
const std::u16string kListFull = u"Too Many Favorites";
const std::u16string kDefaultName = u"Name in Use";
const std::u16string kNotKept = u"Favorites Not Kept";

// The sample printer's store with the user favourite "Mine", room for two of the user's own,
// and the save-setting dialog's two boxes open in a dialog of the test resources (name box 131,
// comment box 132), names of at most 8 (bytes of code page 932, or characters with UTF-8 job
// texts) and at least 1.
class FavoriteSaveSettingTest : public CFavoriteStoreFixture
{
protected:
    void SetUp() override
    {
        CFavoriteStoreFixture::SetUp();
        (void)RegDeleteTreeW(HKEY_CURRENT_USER, m_path.c_str());
        (void)RegDeleteKeyW(HKEY_CURRENT_USER, m_path.c_str());
        // The registry key is emptied before this, so that nothing left by an earlier run counts
        // as a favourite.
        CFavoritesTable& t = m_model.table;
        t.options["FavoriteNameSelect"] = "";
        t.featureAttributes[{"FavoriteNameSelect", "*MaxLength:"}] = {"8"};
        t.featureAttributes[{"FavoriteNameSelect", "*MinLength:"}] = {"1"};
        t.featureAttributes[{"FavoriteNameSelect", "*MinMaxSb:"}] = {"20,7E"};
        t.featureAttributes[{"FavoriteNameSelect", "*MinMaxDb:"}] = {"81,40,FC,FC"};
        t.featureNames["FavoriteNameSelect"] = u"Favorite Name";
        t.options["FavoriteCommentSave"] = "";
        t.featureAttributes[{"FavoriteCommentSave", "*MaxLength:"}] = {"64"};
        t.featureAttributes[{"FavoriteCommentSave", "*MinLength:"}] = {"0"};
        // Two options give room for two. "Mine" takes one place, so a single further favourite
        // fills the list.
        t.Feature("SelectFavoriteName", {"1", "2"});
        t.featureNames["Favorites"] = u"Favorites";
        t.options["FavoriteCurrentSelName"] = "";
        t.Feature("pfsst_FeatureSet", {"ZQ"});
        t.optionAttributes[{"pfsst_FeatureSet", "ZQ", "*CodePage:"}] = {"932"};
        t.options["pfsst_PJLUTF8"] = "Off";
        m_model.data.libraries["String"] = u"strings";
        m_model.Rules(kSaveLayout);
        CUICmd_Favorite command(&m_model.data);
        // Copies is 3 just while "Mine" is stored and goes back to 1 afterwards. The stored
        // favourite so differs from the current settings, and a save over it shows whether the old
        // value was cleared.
        t.options["Copies"] = "3";
        Save(command, u"Mine", u"mine");
        t.options["Copies"] = "1";
        m_dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(950), nullptr, &plvtest::FieldsProc, 0);
        ASSERT_NE(m_dialog, nullptr);
    }
    void TearDown() override
    {
        // The controls go before the window they were made for. The hook is taken away as well,
        // because a test's hook may hold references to that test's local variables.
        Close();
        if (m_dialog) DestroyWindow(m_dialog);
        PlvSetMessageBoxHook(nullptr);
        CFavoriteStoreFixture::TearDown();
    }
    // Makes a control, initialises it and runs its first refresh before messages are routed to it.
    // m_made owns the control, so the returned pointer is good until Close.
    template <typename T> T* Open(const std::string& name)
    {
        auto control = std::make_unique<T>(&m_info, &m_model.data, m_dialog, name);
        EXPECT_TRUE(control->InitControl(nullptr));
        CMsgInfo init(WM_INITDIALOG, 0, 0, m_dialog);
        control->RefreshBeforeFocus(init);
        T* raw = control.get();
        m_made.push_back(std::move(control));
        plvtest::Routed().push_back(raw);
        return raw;
    }
    void Close()
    {
        // The routing list holds plain pointers, so it is emptied before the controls are
        // destroyed.
        plvtest::Routed().clear();
        m_made.clear();
    }
    CEditComboBox_Favoriate_PCLKVL* OpenNameBox() { return Open<CEditComboBox_Favoriate_PCLKVL>("CMB_D058_SaveSettingName"); }
    HWND Box() { return GetDlgItem(m_dialog, 131); }
    std::u16string Shown(int id = 131)
    {
        // A text of 128 characters or more would come back cut, so expected texts have to stay
        // shorter.
        WCHAR text[128] = {};
        GetDlgItemTextW(m_dialog, id, text, 128);
        return text;
    }
    std::vector<std::u16string> Rows()
    {
        std::vector<std::u16string> rows;
        for (LRESULT i = 0; i < SendMessageW(Box(), CB_GETCOUNT, 0, 0); ++i) {
            WCHAR text[128] = {};
            SendMessageW(Box(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            rows.emplace_back(text);
        }
        return rows;
    }
    // The user replaces the name box's text.
    void TypeName(std::u16string_view text)
    {
        // The whole text is selected first, so that the keys replace it. An empty text needs the
        // delete key, since typing nothing would leave the selection standing.
        SetFocus(Box());
        SendMessageW(Box(), CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
        if (text.empty())
            PlvUserKey(VK_DELETE);
        else
            PlvUserType(text);
    }
    CKeyValues Stored(const std::u16string& name) { return ReadStore(m_path)[WStringToHex(name)]; }

    CSystemUIInfo m_info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    HWND m_dialog = nullptr;
    // Declared after m_info, to which the controls are given a pointer, so that they are destroyed
    // first.
    std::vector<std::unique_ptr<CCtrlBase>> m_made;
};

TEST_F(FavoriteSaveSettingTest, TheNameIsCheckedOnOKAsTheSaveSettingDialogChecksIt)
{
    struct CCase
    {
        const char* name;
        std::u16string text;
        bool utf8;
        bool valid;
        std::vector<std::u16string> boxes;
    };
    // The limit is 8. In code page 932 four of these characters take 4 x 2 = 8 bytes and pass, and
    // one letter more makes 9. With UTF-8 job texts characters are counted instead: eight pass,
    // although they would be 16 bytes in the code page, and nine letters are refused.
    const CCase cases[] = {
        {"a new name with room", u"Office", false, true, {}},
        {"the user's own name", u"Mine", false, true, {}},
        {"a default favourite's name", u"Standard", false, false, {kDefaultName}},
        {"at the most bytes of the double-byte code page", u"\u65E5\u672C\u8A9E\u65E5", false, true, {}},
        {"one byte over", u"\u65E5\u672C\u8A9E\u65E5a", false, false, {kTooLong}},
        {"at the most characters with UTF-8", u"\u65E5\u672C\u8A9E\u65E5\u672C\u8A9E\u65E5\u672C", true, true, {}},
        {"one character over with UTF-8", u"abcdefghi", true, false, {kCharacters}},
        {"blanks only", u"   ", false, false, {kTooLong}},
        {"a character the device refuses", u"a\u00A0b", false, false, {kTooLong}},
        {"empty: below the minimum", u"", false, false, {kTooLong}},
    };
    // One box serves all cases, because CheckSaveName takes the text as an argument and changes
    // neither the edit nor the last accepted name.
    CEditComboBox_Favoriate_PCLKVL* box = OpenNameBox();
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Switched while the box is open: the unit of the limit is looked up at the check, not
        // kept from the opening.
        m_model.table.options["pfsst_PJLUTF8"] = c.utf8 ? "On" : "Off";
        const size_t before = PlvMessageBoxRecords().size();
        EXPECT_EQ(box->CheckSaveName(c.text, m_dialog), c.valid);
        EXPECT_EQ(plvtest::Captions(before), c.boxes);
    }
}

TEST_F(FavoriteSaveSettingTest, TheListFullRefusesANewNameButNotAnExistingOne)
{
    CUICmd_Favorite command(&m_model.data);
    // The second favourite fills the room of two, so from here a new name is refused.
    Save(command, u"Second", u"two");
    CEditComboBox_Favoriate_PCLKVL* box = OpenNameBox();
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"Mine", u"Second"})) << "the user's own, in order";
    TypeName(u"Third");
    size_t before = PlvMessageBoxRecords().size();
    // "Third" is short enough, so the refusal comes from the room check, and Validate leaves the
    // text in the box.
    EXPECT_FALSE(box->Validate());
    EXPECT_EQ(plvtest::Captions(before), std::vector<std::u16string>{kListFull});
    EXPECT_NE(PlvMessageBoxRecords().back().text.find(u"2"), std::u16string::npos) << "the room named";
    EXPECT_EQ(GetFocus(), box->EditWindow()) << "the focus back in the box";
    EXPECT_EQ(Shown(), u"Third") << "the name stays to be mended";
    TypeName(u"Second");
    // The list is still full, but "Second" is in it and would be saved over, so no message is
    // expected.
    before = PlvMessageBoxRecords().size();
    EXPECT_TRUE(box->Validate());
    EXPECT_TRUE(plvtest::Captions(before).empty());
    // A refused length gives the last accepted name back.
    TypeName(u"Mine");
    // Leaving the box writes "Mine" into the feature and makes it the last accepted name in place
    // of "Second". The blank name refused below has to fall back to it.
    SetFocus(GetDlgItem(m_dialog, 132));
    PlvPumpMessages();
    EXPECT_EQ(m_model.table.options["FavoriteNameSelect"], "Mine");
    EXPECT_EQ(box->LastAcceptedName(), u"Mine");
    TypeName(u"   ");
    EXPECT_FALSE(box->Validate());
    EXPECT_EQ(Shown(), u"Mine");
    // Without permission nothing is checked.
    m_info.canChange = false;
    // A default favourite's name would be refused with a message if it were checked, so true
    // without a message shows that the check was skipped.
    TypeName(u"Standard");
    before = PlvMessageBoxRecords().size();
    EXPECT_TRUE(box->Validate());
    EXPECT_TRUE(plvtest::Captions(before).empty());
}

TEST_F(FavoriteSaveSettingTest, LeavingTheBoxChecksTheLengthOnceAndUndoesARefusedEdit)
{
    CEditComboBox_Favoriate_PCLKVL* box = OpenNameBox();
    TypeName(u"Room");
    SetFocus(GetDlgItem(m_dialog, 132));
    PlvPumpMessages();
    EXPECT_EQ(m_model.table.options["FavoriteNameSelect"], "Room");
    // Typing cuts at the limit, never half a double-byte character.
    TypeName(u"\u65E5\u672C\u8A9E\u65E5\u672C");
    // Five characters of two bytes make 10 bytes. The cut to 8 leaves four whole characters.
    EXPECT_EQ(Shown(), u"\u65E5\u672C\u8A9E\u65E5");
    // A box shown while the focus leaves does not make a second one.
    int shown = 0;
    // The hook runs while the message is up and moves the focus once more. Without the busy mark
    // that would lead to a second message, and the count would be 2.
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord&) {
        ++shown;
        SetFocus(GetDlgItem(m_dialog, IDOK));
        PlvPumpMessages();
        return PlvMessageBoxAnswer{IDOK, false};
    });
    TypeName(u"  ");
    // With the minimum raised to 3, the two letters "ab" are too short. The rules are loaded again
    // and the box is opened anew, so that its binding takes the new limit.
    m_model.table.featureAttributes[{"FavoriteNameSelect", "*MinLength:"}] = {"3"};
    m_model.Rules(kSaveLayout);
    Close();
    box = OpenNameBox();
    TypeName(u"ab");
    SetFocus(GetDlgItem(m_dialog, 132));
    PlvPumpMessages();
    EXPECT_EQ(shown, 1) << "one box for one refusal";
    // The focus was sent to the comment box; the refusal has to bring it back to the edit.
    EXPECT_EQ(GetFocus(), box->EditWindow());
    EXPECT_NE(m_model.table.options["FavoriteNameSelect"], "ab") << "nothing refused is written";
}

TEST_F(FavoriteSaveSettingTest, TheBoxesOpenWithTheCurrentUserFavouriteOnly)
{
    // Set before the boxes open, because they read the current favourite at their first refresh
    // and not again.
    m_model.table.options["FavoriteCurrentSelName"] = "Mine";
    CEditComboBox_Favoriate_PCLKVL* box = OpenNameBox();
    CEditBox_CommentSave* comment = Open<CEditBox_CommentSave>("EDT_D058_FavoriteCommentSave");
    CMsgInfo sync(kMsgSettingsChanged, 0, 0, m_dialog);
    box->SyncFromFeature(sync);
    comment->SyncFromFeature(sync);
    EXPECT_EQ(Shown(131), u"Mine");
    EXPECT_EQ(Shown(132), u"mine");
    // The name survives this refresh because the opening also wrote it into the feature, from
    // which the box is refreshed.
    box->SyncFromFeature(sync);
    EXPECT_EQ(Shown(131), u"Mine") << "a refresh after a change elsewhere";
    // Later refreshes keep what the user typed, and OK saves what the box shows.
    TypeName(u"Other");
    SetFocus(GetDlgItem(m_dialog, 132));
    PlvPumpMessages();
    // Put straight into the feature, as if typed there. The next refresh has to show it and not
    // fetch the stored comment "mine" again.
    m_model.table.options["FavoriteCommentSave"] = "typed";
    box->SyncFromFeature(sync);
    comment->SyncFromFeature(sync);
    EXPECT_EQ(Shown(131), u"Other");
    EXPECT_EQ(Shown(132), u"typed");
    EXPECT_TRUE(box->Validate());
    EXPECT_EQ(m_model.table.options["FavoriteNameSelect"], "Other");
    // What the box shows is saved even when the focus never left it.
    TypeName(u"Mine");
    EXPECT_TRUE(box->Validate());
    EXPECT_EQ(m_model.table.options["FavoriteNameSelect"], "Mine");
    Close();
    // The new box starts with its opening still to come, so it reads the current favourite afresh
    // and finds a default one.
    m_model.table.options["FavoriteCurrentSelName"] = "Standard";
    m_model.table.options["FavoriteCommentSave"] = "";
    OpenNameBox();
    EXPECT_EQ(Shown(131), u"") << "a default favourite is not saved over";
}

// The dialog as the factory makes it, its window closing after OK.
class CTestSaveDialog final : public CDlgFavoriteSaveSetting
{
public:
    using CDlgFavoriteSaveSetting::CDlgFavoriteSaveSetting;
    // Takes the dialog through its end as after OK without running it: the flag and the window are
    // set by hand and OnDestroy does the save. The window is let go afterwards because it belongs
    // to the test, which may close the dialog again with other options.
    void CloseWithOK(HWND window)
    {
        m_closedWithOK = true;
        m_window = window;
        CMsgInfo destroy(WM_DESTROY, 0, 0, window);
        OnDestroy(destroy);
        m_window = nullptr;
    }
};

TEST_F(FavoriteSaveSettingTest, OKSavesEverySettingWithTheCommentAndMakesItCurrent)
{
    CFavoritesTable& t = m_model.table;
    CTestSaveDialog dialog(&m_info, &m_model.data, "DLG_D058_SaveSetting", true);
    // Cancel: nothing written.
    const auto untouched = ReadStore(m_path);
    // Destroyed without the OK flag, which is how Cancel ends. The whole store is compared, so a
    // write to another favourite would show too.
    CMsgInfo destroy(WM_DESTROY, 0, 0, m_dialog);
    dialog.OnDestroy(destroy);
    EXPECT_EQ(ReadStore(m_path), untouched);
    EXPECT_EQ(t.options["FavoriteCurrentSelName"], "");

    // An existing name: its values cleared and written again, its comment replaced.
    t.options["FavoriteNameSelect"] = "Mine";
    t.options["FavoriteCommentSave"] = "now 2-up";
    t.options["MultipleUp"] = "2Up";
    // Makes sure that the old value is there first; otherwise its absence after the save would
    // prove nothing.
    ASSERT_EQ(Stored(u"Mine")[u"Copies"], u"3");
    dialog.CloseWithOK(m_dialog);
    CKeyValues mine = Stored(u"Mine");
    // Asked with count, because the brackets would add an empty entry for a missing value and hide
    // whether it was stored.
    EXPECT_EQ(mine.count(u"Copies"), 0u) << "back at its default";
    EXPECT_EQ(mine[u"MultipleUp"], u"2Up");
    EXPECT_EQ(mine[u"Comment"], u"now 2-up");
    EXPECT_EQ(mine[u"Order"], u"3") << "its place kept";
    EXPECT_EQ(t.options["FavoriteCurrentSelName"], "Mine");

    // A new name goes last.
    t.options["FavoriteNameSelect"] = "Office";
    // The same dialog object saves a second time, now under a name the store does not have, so the
    // favourite is added and not cleared.
    dialog.CloseWithOK(m_dialog);
    EXPECT_EQ(List().back(), u"Office");
    EXPECT_EQ(t.options["FavoriteCurrentSelName"], "Office");
    EXPECT_TRUE(OrdersWhole(m_path));
}

TEST_F(FavoriteSaveSettingTest, ASaveTheStoreRefusesIsReportedAndLeavesTheCurrentFavourite)
{
    CFavoritesTable& t = m_model.table;
    // The dialog gets the child window, and the report has to be owned by the parent. Two windows
    // are needed to tell them apart.
    const HWND sheet = CreateWindowExW(0, u"Static", u"", WS_OVERLAPPED, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    const HWND window = CreateWindowExW(0, u"Static", u"", WS_CHILD, 0, 0, 10, 10, sheet, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    t.options["FavoriteCurrentSelName"] = "Mine";
    const auto before = ReadStore(m_path);
    struct CCase
    {
        const char* name;
        std::string text;
    };
    // Without permission the dialog does not check: the store refuses what it cannot keep.
    const CCase cases[] = {{"an empty name", ""}, {"a name longer than the store keeps", std::string(64, 'n')}};
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CTestSaveDialog dialog(&m_info, &m_model.data, "DLG_D058_SaveSetting", false);
        t.options["FavoriteNameSelect"] = c.text;
        const size_t shown = PlvMessageBoxRecords().size();
        dialog.CloseWithOK(window);
        // An assertion that ends the test, because the lines below read the last record and need
        // one to be there.
        ASSERT_EQ(plvtest::Captions(shown), std::vector<std::u16string>{kNotKept});
        EXPECT_EQ(PlvMessageBoxRecords().back().owner, sheet) << "the sheet's window owns it";
        EXPECT_NE(PlvMessageBoxRecords().back().text.find(Utf8ToWString(c.text)), std::u16string::npos);
        EXPECT_EQ(ReadStore(m_path), before) << "nothing stored";
        EXPECT_EQ(t.options["FavoriteCurrentSelName"], "Mine");
    }
    DestroyWindow(sheet);
}

// A table whose reading of a setting deletes the favourite being saved, as another program
// deleting it half-way through the save.
class CVanishingTable : public CFavoritesTable
{
public:
    // While this is empty the table behaves as its base does, so the model can be filled without
    // deleting anything.
    std::u16string keyToDelete;
    HRESULT GetOptionW(const std::string& feature, std::u16string& value) override
    {
        // The save reads its settings after the favourite was added, so the key exists by then. It
        // is deleted before the value is returned, and the write that follows finds the favourite
        // gone.
        if (feature == "MultipleUp" && !keyToDelete.empty()) {
            (void)RegDeleteTreeW(HKEY_CURRENT_USER, keyToDelete.c_str());
            (void)RegDeleteKeyW(HKEY_CURRENT_USER, keyToDelete.c_str());
        }
        return CFavoritesTable::GetOptionW(feature, value);
    }
};

TEST_F(FavoriteSaveSettingTest, AWriteThatFailsHalfWayIsReportedAndNoHalfFavouriteStays)
{
    // The test needs its own model because the table type differs. It takes the fixture's printer,
    // so both work on the same store and m_path can be used to look at the result.
    plvtest::CControlsModelOver<CVanishingTable> model;
    FillFavoriteModel(model.table);
    model.table.printer = m_printer;
    model.Rules("");
    model.table.options["FavoriteCurrentSelName"] = "Mine";
    model.table.options["FavoriteNameSelect"] = "Fresh";
    model.table.keyToDelete = Key(u"Fresh");
    model.data.libraries["String"] = u"strings";
    const size_t shown = PlvMessageBoxRecords().size();
    // Called without a dialog, so that the returned value can be checked as well as the message.
    EXPECT_FALSE(SaveSettingsAsFavorite(&model.data, m_dialog));
    EXPECT_EQ(plvtest::Captions(shown), std::vector<std::u16string>{kNotKept});
    EXPECT_EQ(model.table.options["FavoriteCurrentSelName"], "Mine");
    // Neither the failed write nor the clean-up may leave the key behind or make it again.
    EXPECT_EQ(ReadStore(m_path).count(WStringToHex(u"Fresh")), 0u);
    // The favourites that remain must still have an unbroken order after the new one was added and
    // lost.
    EXPECT_TRUE(OrdersWhole(m_path));
}

} // namespace
} // namespace Zqpf

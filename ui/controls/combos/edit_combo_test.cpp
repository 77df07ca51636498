/*
 * Checks a combo box with a typing field: when typed text reaches the model, when it is refused,
 * and how a favourites name is cut to its limit. Input comes as keystrokes followed by a focus
 * change, as a text set at once, or as a pick from the list. The shown text, the focus and
 * `t.options` are then compared. The first test runs as one sequence, so a step starts from the
 * flags and text that the step before left behind.
 */
#include "ui/controls/combos/CEditComboBox.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/testhelpers/names_dialog.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/user_input.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

using plvtest::kNamesLayout;

// A favourites name field as the favourites' leaves make one: at most 8 (characters or bytes),
// at least 1, cut while it is typed.
class CTestNameField final : public CEditComboBox_Favorite
{
public:
    using CEditComboBox_Favorite::CEditComboBox_Favorite;
    INT GetMaxLength() override { return 8; }
    INT GetMinLength() override { return 1; }
    void OnBindingChanged() override { ApplyNameLimits(); }
    LRESULT OnEditUpdate(CMsgInfo&) override
    {
        // Cut first, then hand on: the model gets the text that the box now shows. A text within
        // the limit is not written back to the edit.
        std::u16string text = GetEditText();
        if (CutName(text)) SetEditText(text);
        if (CDspInfo* info = GetAttachedObject()) info->SetText(text);
        return 1;
    }
};

class CEditComboTest : public plvtest::CNamesDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CNamesDialogTest::SetUp();
        // The sizes get names equal to their option ids, so the rows read `10` and `12`.
        // FavoriteName gets none, and its rows show feature and option, as in `FavoriteName
        // Office`.
        t.Feature("FontSize", {"8", "10", "12"});
        for (const char* size : {"8", "10", "12"}) t.optionNames[{"FontSize", size}] = Utf8ToWString(size);
        t.featureAttributes[{"FontSize", "*MaxLength:"}] = {"4"};
        t.featureAttributes[{"FontSize", "*MinLength:"}] = {"1"};
        t.options["FontSize"] = "10";
        t.Feature("FavoriteName", {"Office", "Home"});
        t.featureAttributes[{"FavoriteName", "*MaxLength:"}] = {"8"};
        t.options["FavoriteName"] = "";
    }
    HWND Box() { return NameItem(131); }
    std::u16string Shown()
    {
        WCHAR text[64] = {};
        GetWindowTextW(Box(), text, 64);
        return text;
    }
    std::vector<std::u16string> Rows()
    {
        std::vector<std::u16string> rows;
        for (LRESULT i = 0; i < SendMessageW(Box(), CB_GETCOUNT, 0, 0); ++i) {
            WCHAR text[64] = {};
            SendMessageW(Box(), CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
            rows.emplace_back(text);
        }
        return rows;
    }
    // The user types into the box's edit and moves the focus to `to`.
    void TypeAndLeave(std::u16string_view text, HWND to)
    {
        SetFocus(Box());
        // Start 0 and end 0xFFFF, which is -1 as a 16-bit value, select the whole text, so the
        // typing replaces it instead of adding to it.
        SendMessageW(Box(), CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
        PlvUserType(text);
        SetFocus(to);
        PlvPumpMessages();
    }
};

TEST_F(CEditComboTest, TypedTextIsWrittenWhenTheFocusLeaves)
{
    model.Rules(kNamesLayout + plvtest::RuleSet("Hide", {"LIST(FontSize.8,HIDE,NONE,)"}));
    CEditComboBox* combo = OpenName<CEditComboBox>("CMB_Size");
    EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"10", u"12"}));
    EXPECT_EQ(SendMessageW(Box(), CB_GETCURSEL, 0, 0), 0) << "10 is the first visible row";
    EXPECT_EQ(Shown(), u"10");
    ASSERT_NE(combo->EditWindow(), nullptr);
    EXPECT_TRUE(IsChild(Box(), combo->EditWindow()));
    EXPECT_TRUE(combo->IsControlWindow(combo->EditWindow())) << "the edit's help request is the box's";

    // Cleared after the opening, so that the 1 expected below counts this edit alone.
    notices = 0;
    // 14 is no row of the list but has 2 characters, within the limits 1 to 4, so it is accepted.
    TypeAndLeave(u"14", NameItem(132));
    EXPECT_EQ(t.options["FontSize"], "14");
    EXPECT_EQ(notices, 1);
    // Too long: the model's text comes back and the focus stays.
    TypeAndLeave(u"12345", NameItem(132));
    EXPECT_EQ(t.options["FontSize"], "14");
    EXPECT_EQ(Shown(), u"14");
    EXPECT_EQ(GetFocus(), combo->EditWindow());
    // To Cancel nothing is reported, and nothing written.
    TypeAndLeave(u"12345", NameItem(IDCANCEL));
    EXPECT_EQ(t.options["FontSize"], "14");
    EXPECT_EQ(GetFocus(), NameItem(IDCANCEL));
    // After the display was left neither; coming back clears that.
    combo->OnLeave();
    EXPECT_EQ(combo->EditFlags(), CEditComboBox::kEditLeft);
    // With the flag set, the same over-long text lets the focus go to control 132, where it was
    // held back before. RefreshBeforeFocus clears the flag and brings back 14.
    TypeAndLeave(u"12345", NameItem(132));
    EXPECT_EQ(GetFocus(), NameItem(132));
    CMsgInfo back(WM_INITDIALOG, 0, 0, names);
    combo->RefreshBeforeFocus(back);
    EXPECT_EQ(combo->EditFlags(), 0);
    EXPECT_EQ(Shown(), u"14");
    // A pick from the list.
    ASSERT_TRUE(PlvUserPickComboEntry(Box(), 1, true));
    EXPECT_EQ(t.options["FontSize"], "12");
    EXPECT_EQ(Shown(), u"12");
}

TEST_F(CEditComboTest, AFavouritesNameIsCutByBytesOrCharacters)
{
    model.Rules(kNamesLayout);
    struct CCase
    {
        const char* name;
        bool utf8;
        const char16_t* typed;
        const char16_t* kept;
    };
    // With UTF-8 off a hiragana counts 2 bytes and a half-width katakana 1: `abc` and three
    // hiragana make 9, and dropping the last leaves 7, not 8. With UTF-8 on the limit is 8 UTF-16
    // units: seven digits and an emoji make 7 + 2 = 9, so the emoji goes whole.
    const CCase cases[] = {
        {"double-byte characters past 8 bytes", false, u"\u3042\u3042\u3042\u3042X", u"\u3042\u3042\u3042\u3042"},
        {"a double-byte character across the limit goes whole", false, u"abc\u3042\u3042\u3042", u"abc\u3042\u3042"},
        {"single-byte katakana fit", false, u"\uff71\uff72\uff73\uff74\uff75\uff76\uff77\uff78",
         u"\uff71\uff72\uff73\uff74\uff75\uff76\uff77\uff78"},
        {"characters when job texts are UTF-8", true, u"\u3042\u3044\u3046\u3048\u304a\u304b\u304d\u304f\u3051",
         u"\u3042\u3044\u3046\u3048\u304a\u304b\u304d\u304f"},
        {"never half a surrogate pair", true, u"1234567\U0001F600", u"1234567"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Set before the field is opened, because the field applies its limits as soon as it is
        // bound.
        t.options["pfsst_PJLUTF8"] = c.utf8 ? "On" : "Off";
        CloseControls();
        CTestNameField* field = OpenName<CTestNameField>("CMB_Favorite");
        EXPECT_EQ(Rows(), (std::vector<std::u16string>{u"FavoriteName Office", u"FavoriteName Home"}));
        // As pasted: the whole text at once, then the edit's update.
        SetWindowTextW(field->EditWindow(), c.typed);
        CMsgInfo update(WM_COMMAND, MAKEWPARAM(131, CBN_EDITUPDATE), reinterpret_cast<LPARAM>(Box()), names);
        field->OnCommand(update);
        EXPECT_EQ(Shown(), c.kept);
        EXPECT_EQ(field->GetAttachedObject()->GetText(), c.kept);
        EXPECT_TRUE(field->IsAcceptableName(c.kept, true));
        // The typed text passes if nothing had to be cut from it, as with the eight katakana.
        EXPECT_EQ(field->IsAcceptableName(c.typed, true), std::u16string(c.typed) == c.kept);
        EXPECT_FALSE(field->PickedFromList());
    }
    CTestNameField* field = static_cast<CTestNameField*>(made.back().get());
    // With false, three blanks pass on length alone; with true a text of nothing but blanks is
    // refused, while blanks around a letter do no harm.
    EXPECT_FALSE(field->IsAcceptableName(u"", false)) << "shorter than 1";
    EXPECT_TRUE(field->IsAcceptableName(u"   ", false));
    EXPECT_FALSE(field->IsAcceptableName(u"   ", true)) << "blank";
    EXPECT_TRUE(field->IsAcceptableName(u" a ", true));
    // A pick from the list writes the name, and the list's closing shows the model's.
    ASSERT_TRUE(PlvUserPickComboEntry(Box(), 1, true));
    EXPECT_EQ(t.options["FavoriteName"], "Home");
    EXPECT_FALSE(field->PickedFromList()) << "only until the list closed";
}

} // namespace
} // namespace Zqpf

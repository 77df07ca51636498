/*
 * Types sizes into the two font-size fields of an open dialog, moves the focus away and compares
 * the stored setting, the shown text and the messages. The fixture describes both features in the
 * settings table; a test may change that description, but has to do so before the box is opened,
 * because the range is read at binding. The first two tests run tables of cases that each start
 * again from a size of 12, and the last one moves the limits to the edge of 32 bits.
 */
#include "ui/featurectrls/fonts/font_size_controls.h"

#include "ui/featurectrls/headerfooter/header_footer_dialog.h"

#include "ui/controls/info/CDspInfo.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/user_input.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace Zqpf {
namespace {

class CFontSizeTest : public plvtest::CHeaderFooterDialogTest
{
protected:
    void SetUp() override
    {
        plvtest::CHeaderFooterDialogTest::SetUp();
        // The lengths differ, five characters here and three for the whole-point field. The labels
        // carry a mnemonic, one of them inside the word, so the expected messages with "Font Size"
        // and "Size" also show that it is removed.
        Sizes("FontSetupNotAppFontSize", {"8", "10.5", "12"}, "5", "6", "72", u"&Font Size");
        Sizes("HFFontSize", {"8", "10", "12"}, "3", "6", "72", u"Si&ze");
        // With the comma as separator a typed "10.5" has to be refused, although the list itself
        // is written with points.
        t.options["DecimalComma"] = ",";
    }
    void Sizes(const std::string& feature, const std::vector<std::string>& sizes, const char* maxLength,
               const char* minimum, const char* maximum, const char16_t* label)
    {
        t.Feature(feature, sizes);
        // The display names keep the point, so a comma in the list rows can only come from the
        // box.
        for (const std::string& size : sizes) t.optionNames[{feature, size}] = Utf8ToWString(size);
        t.featureAttributes[{feature, "*MaxLength:"}] = {maxLength};
        t.featureAttributes[{feature, "*MinLength:"}] = {"1"};
        t.featureAttributes[{feature, "*MinValue:"}] = {minimum};
        t.featureAttributes[{feature, "*MaxValue:"}] = {maximum};
        t.featureNames[feature] = label;
        t.options[feature] = "12";
    }
};

// One typed size with the state expected once the focus has left. A refused size is recognised by
// 12 in both the stored and the shown text, the value set before each case.
struct CSizeCase
{
    const char* name;
    const char16_t* typed;
    const char* stored; // the model's size afterwards
    const char16_t* shown;
    const char16_t* message; // null: none
};

TEST_F(CFontSizeTest, HalfPointSizesTakeTheSeparatorAndAreCutToTheHalfPointBelow)
{
    Use();
    CEditComboBox_FontSize* box = OpenHF<CEditComboBox_FontSize>("CMB_D054_FontSetupNotAppFontSize");
    EXPECT_EQ(box->Separator(), u",");
    EXPECT_EQ(box->Minimum(), 6);
    EXPECT_EQ(box->Maximum(), 72);
    EXPECT_EQ(ComboRows(320), (std::vector<std::u16string>{u"8", u"10,5", u"12"}))
        << "list sizes show the separator";
    const std::u16string range = u"Enter a value from 6 to 72 for Font Size.";
    // The limits are compared in tenths: "5,5" is 55, below 60, while "71,99" is cut to 719,
    // passes under 720 and is then brought down to 715.
    const CSizeCase cases[] = {
        {"a half point is kept", u"10,5", "10,5", u"10,5", nullptr},
        {"above the half point: down to it", u"10,7", "10,5", u"10,5", nullptr},
        {"below the half point: down to the whole point", u"10,2", "10", u"10", nullptr},
        {"a whole size", u"72", "72", u"72", nullptr},
        {"the smallest size", u"6", "6", u"6", nullptr},
        {"the point is not the separator", u"10.5", "12", u"12", range.c_str()},
        {"half a point above the maximum", u"72,5", "12", u"12", range.c_str()},
        {"half a point below the minimum", u"5,5", "12", u"12", range.c_str()},
        {"two digits after the separator are cut, then checked", u"71,99", "71,5", u"71,5", nullptr},
        {"longer than the field takes", u"123456", "12", u"12", range.c_str()},
        {"letters", u"1O", "12", u"12", range.c_str()},
    };
    for (const CSizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["FontSetupNotAppFontSize"] = "12";
        // The option was changed in the table behind the box's back; without this sync the edit
        // would still show the text of the case before.
        CMsgInfo sync(kMsgSettingsChanged, 0, 0, hf);
        box->SyncFromFeature(sync);
        const size_t before = PlvMessageBoxRecords().size();
        TypeAndLeave(320, c.typed, HF(IDOK));
        EXPECT_EQ(t.options["FontSetupNotAppFontSize"], c.stored);
        EXPECT_EQ(HFText(320), c.shown);
        const std::vector<std::u16string> shown = plvtest::MessagesSince(before);
        if (c.message) {
            EXPECT_EQ(shown, std::vector<std::u16string>{c.message});
            EXPECT_EQ(GetFocus(), box->EditWindow()) << "the focus stays to mend the size";
        } else {
            EXPECT_TRUE(shown.empty());
        }
    }
    // Towards Cancel a refused size is not reported, and nothing is written.
    const size_t before = PlvMessageBoxRecords().size();
    // 99 is above the maximum of 72, so the field would report it on a move to OK.
    TypeAndLeave(320, u"99", HF(IDCANCEL));
    EXPECT_TRUE(plvtest::MessagesSince(before).empty());
    EXPECT_EQ(t.options["FontSetupNotAppFontSize"], "12");
    EXPECT_EQ(GetFocus(), HF(IDCANCEL));
}

TEST_F(CFontSizeTest, HeaderFooterSizesAreWholePoints)
{
    Use();
    CEditComboBox_HFFontSize* box = OpenHF<CEditComboBox_HFFontSize>("CMB_D056_HFFontSize");
    const std::u16string range = u"Enter a value from 6 to 72 for Size.";
    const CSizeCase cases[] = {
        {"leading zeros drop", u"007", "7", u"7", nullptr},
        {"a whole size", u"14", "14", u"14", nullptr},
        {"no half points", u"10,5", "12", u"12", range.c_str()},
        {"nor a point", u"9.5", "12", u"12", range.c_str()},
        {"above the maximum", u"73", "12", u"12", range.c_str()},
        {"below the minimum", u"5", "12", u"12", range.c_str()},
        {"empty", u"", "12", u"12", range.c_str()},
    };
    for (const CSizeCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["HFFontSize"] = "12";
        CMsgInfo sync(kMsgSettingsChanged, 0, 0, hf);
        box->SyncFromFeature(sync);
        const size_t before = PlvMessageBoxRecords().size();
        SetFocus(HF(303));
        // Selects the whole text, 0xFFFF as the end meaning up to the last character, so that
        // typing replaces the old size. The empty case has nothing to type and deletes the
        // selection instead.
        SendMessageW(HF(303), CB_SETEDITSEL, 0, MAKELPARAM(0, 0xFFFF));
        if (*c.typed)
            PlvUserType(c.typed);
        else
            PlvUserKey(VK_DELETE);
        SetFocus(HF(IDOK));
        // Handles what the focus change has left in the message queue before the results are read.
        PlvPumpMessages();
        EXPECT_EQ(t.options["HFFontSize"], c.stored);
        EXPECT_EQ(HFText(303), c.shown);
        EXPECT_EQ(plvtest::MessagesSince(before),
                  c.message ? std::vector<std::u16string>{c.message} : std::vector<std::u16string>{});
    }

    // Before the dialog closes: a refused size keeps it open with the message, unless the box is
    // dimmed.
    SetWindowTextW(HF(303), u"99");
    size_t before = PlvMessageBoxRecords().size();
    EXPECT_FALSE(box->Validate());
    EXPECT_EQ(plvtest::MessagesSince(before), std::vector<std::u16string>{range});
    EXPECT_EQ(HFText(303), u"12");
    EXPECT_EQ(box->EditFlags(), 0) << "the reporting mark lasts only while the message shows";
    SetWindowTextW(HF(303), u"20");
    EXPECT_TRUE(box->Validate());
    Use(plvtest::RuleSet("Dim", {"LIST(HFFontSize,DIMOUT,NONE,)"}));
    CMsgInfo sync(kMsgSettingsChanged, 0, 0, hf);
    // The rule reaches the box with this sync. Its display state is then no longer the normal one,
    // and Validate lets even 99 through.
    box->SyncFromFeature(sync);
    SetWindowTextW(HF(303), u"99");
    before = PlvMessageBoxRecords().size();
    EXPECT_TRUE(box->Validate());
    EXPECT_TRUE(plvtest::MessagesSince(before).empty());
}

TEST_F(CFontSizeTest, LimitsNearThe32BitEdgeDoNotWrapTheRange)
{
    // Tenths of a maximum of 2^31 - 1 points do not fit 32 bits; a maximum past 32 bits is held
    // at the largest 32-bit number rather than cut to its low bits.
    t.featureAttributes[{"FontSetupNotAppFontSize", "*MaxValue:"}] = {"2147483647"};
    // The fixture's lengths of 5 and 3 would refuse these texts before the range is looked at:
    // "214748364,5" has 11 characters.
    t.featureAttributes[{"FontSetupNotAppFontSize", "*MaxLength:"}] = {"12"};
    t.featureAttributes[{"HFFontSize", "*MaxValue:"}] = {"4294967301"};
    // A minimum of 1 makes wrapping visible, since the low 32 bits of 4294967297 are 1 and would
    // fall inside the range.
    t.featureAttributes[{"HFFontSize", "*MinValue:"}] = {"1"};
    t.featureAttributes[{"HFFontSize", "*MaxLength:"}] = {"12"};
    Use();
    CEditComboBox_FontSize* half = OpenHF<CEditComboBox_FontSize>("CMB_D054_FontSetupNotAppFontSize");
    CEditComboBox_HFFontSize* whole = OpenHF<CEditComboBox_HFFontSize>("CMB_D056_HFFontSize");
    EXPECT_EQ(whole->Maximum(), 2147483647);
    EXPECT_TRUE(half->IsValidSize(u"214748364,5"));
    // Multiplied in 32 bits, the maximum times 10 would come out as -10 and refuse even this size.
    EXPECT_TRUE(half->IsValidSize(u"12"));
    EXPECT_TRUE(whole->IsValidSize(u"2147483647"));
    EXPECT_FALSE(whole->IsValidSize(u"2147483648"));
    EXPECT_FALSE(whole->IsValidSize(u"4294967297")) << "not read as 1";
    // This is 2147483647 tenths, the largest 32-bit number. Normalising only subtracts, here 2, so
    // it ends at 2147483645 without overflowing.
    TypeAndLeave(320, u"214748364,7", HF(IDOK));
    EXPECT_EQ(t.options["FontSetupNotAppFontSize"], "214748364,5");
}

} // namespace
} // namespace Zqpf

/*
 * Tests for the text-place fillers and for the paper and mailbox controls, run against a dialog
 * described by a layout text. The fixture enters the settings, option names and message strings;
 * each dialog test then loads the layout with model.Rules, opens one control through Open, acts on
 * its window item and compares the shown text with the stored option. Tests that loop over a table
 * reuse one fixture, so a setting changed by one case stays for the next unless the loop puts it
 * back. Options and rules therefore have to be in place before the control is opened.
 */
#include "ui/controls/edits/text_places.h"
#include "ui/featurectrls/paper/paper_controls.h"

#include "ui/controls/display/CDspBase.h"
#include "ui/controls/testhelpers/dialog_stand_in.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include <gtest/gtest.h>

#include <optional>

namespace Zqpf {
namespace {

// Places are filled in order, and %s and %ls both count as text places. With two values, "%s x %s
// x %s %n %d 100%" keeps its third %s and everything after it as written, so a format with surplus
// places never asks for a value that is not there.
TEST(TextPlacesTest, OnlyTheExpectedPlacesAreFilledAndNothingIsCut)
{
    struct CCase
    {
        const char16_t* format;
        std::u16string expected;
    };
    // The 300 leading characters would show up a filler that works in a short fixed buffer, since
    // the places come after them.
    const std::u16string longFormat = std::u16string(300, u'x') + u" %s x %s";
    const CCase texts[] = {
        {u"Custom (%s x %s mm)", u"Custom (210 x 297 mm)"},
        {u"%ls by %ls", u"210 by 297"},
        {u"%s x %s x %s %n %d 100%", u"210 x 297 x %s %n %d 100%"},
        {u"%s", u"210"},
        {u"no place %", u"no place %"},
        {longFormat.c_str(), std::u16string(300, u'x') + u" 210 x 297"},
    };
    for (const CCase& c : texts)
        EXPECT_EQ(FillTextPlaces(c.format, {u"210", u"297"}), c.expected) << WStringToUtf8(c.format);
    // Only the first number place takes the value: "%s %ld %d" with 150 becomes "%s 150 %d". A
    // doubled percent sign stays doubled, because the text is not run through a printf-style
    // formatter.
    const CCase numbers[] = {
        {u" (%d%%)", u" (150%%)"},
        {u"%s %ld %d", u"%s 150 %d"},
        {u"zoom %u", u"zoom 150"},
        {u"100%", u"100%"},
    };
    for (const CCase& c : numbers)
        EXPECT_EQ(FillNumberPlace(c.format, 150), c.expected) << WStringToUtf8(c.format);
    // The low 32 bits of -4294967296 (-2^32) are all zero, so a filler that narrowed the value to
    // 32 bits would print 0 here.
    EXPECT_EQ(FillNumberPlace(u"%d", -4294967296LL), u"-4294967296");
    EXPECT_EQ(ShortenPaperName(u"A4 (210 x 297 mm)"), u"A4");
    EXPECT_EQ(ShortenPaperName(u"Letter"), u"Letter");
    EXPECT_EQ(ShortenPaperName(u"(Custom)"), u"");
    EXPECT_EQ(ShortenPaperName(u"   (x)"), u"   ");
}

// The number at the end of each *Resource entry is the control's id, which the tests pass to
// TextOf, Retype and Item: 101 and 105 for the mailbox boxes, 111 for the zoom text, 130 for the
// paper sizes. Renumbering a control here means changing those calls too.
const std::string kPaperLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D007_Paper
{
    *EditBox: EDT_D005_MailboxNumber
    {
        *Resource: RESDLL.Layouts.101
        *Feature: MailboxNumber
    }
    *EditBox: EDT_D005_MailboxPassword
    {
        *Resource: RESDLL.Layouts.105
        *Feature: MailboxPassword
    }
    *StaticText: TXT_T013_PaperSizeZoomInfo
    {
        *Resource: RESDLL.Layouts.111
        *Feature: PaperSizeZoomInfo
    }
    *ComboBox: CMB_D007_PaperSize
    {
        *Resource: RESDLL.Layouts.130
        *Feature: PaperSize
    }
}
*Dialog: DLG_D034_SpecifyPaperSize
{
}
)";

class CPaperControlsTest : public plvtest::CFieldsDialogTest
{
protected:
    // The base set-up runs first, and everything below is added to the state it leaves. A test may
    // still override any of these entries before it opens its control.
    void SetUp() override
    {
        plvtest::CFieldsDialogTest::SetUp();
        Integer("MailboxNumber", 0, 999, 0);
        t.Feature("PaperSize", {"A4", "Letter", "SpecifySize"});
        t.optionNames[{"PaperSize", "A4"}] = u"A4 (210 x 297 mm)";
        t.optionNames[{"PaperSize", "Letter"}] = u"Letter (8.5 x 11 in)";
        t.optionNames[{"PaperSize", "SpecifySize"}] = u"Custom (%s x %s mm)";
        t.optionAttributes[{"PaperSize", "SpecifySize", "*Action:"}] = {"OpenDialog",
                                                                        "DLG_D034_SpecifyPaperSize"};
        t.Feature("OutputPaperSize", {"SameAsPaperSize", "A4", "Letter"});
        t.optionNames[{"OutputPaperSize", "Letter"}] = u"Letter (8.5 x 11 in)";
        // Sizes are in tenths of a millimetre, so A4 is 2100 by 2970. The imageable area lists the
        // length before the width, each followed by a 0: "2970", "0", "2100", "0" for A4.
        for (const auto& [paper, width, length] :
             {std::tuple{"A4", 2100, 2970}, std::tuple{"Letter", 2159, 2794}}) {
            t.AddPaper(paper, width, length);
            t.optionAttributes[{"PaperSize", paper, "ImageableArea"}] = {std::to_string(length), "0",
                                                                         std::to_string(width), "0"};
        }
        t.options["PaperSize"] = "A4";
        t.options["PaperSizeZoomInfo"] = "";
        // Neither size is a whole number of millimetres, so that cutting and rounding give
        // different texts: 2105 and 2979 have to show as 210 and 297, where rounding would give
        // 298 for the length.
        t.options["CustomPageWidth"] = "2105";
        t.options["CustomPageLength"] = "2979";
        t.options["MultipleUp"] = "None";
        t.options["PageLayout"] = "None";
        t.options["PDLKind"] = "PCL";
        // The blanks inside these strings are the only separators in the KVL text: "A4" + " onto "
        // + "Letter" + " at 75%". The string 13501 has no leading blank, hence the expected
        // "A4Zoom set by the layout".
        model.data.strings[13500] = u" onto ";
        model.data.strings[13501] = u"Zoom set by the layout";
        model.data.strings[13502] = u" at %d%";
    }
};

TEST_F(CPaperControlsTest, TheZoomInformationTellsHowThePageIsScaled)
{
    struct CCase
    {
        const char* name;
        std::vector<std::pair<const char*, const char*>> settings;
        std::u16string text;
    };
    // The KVL cases also prove that names are shortened, as "Letter (8.5 x 11 in)" appears as
    // "Letter". In the last case the application's zoom is on but has no value, and then the whole
    // zoom part is left out rather than shown with a 0.
    const CCase cases[] = {
        {"general: the layout decides", {{"MultipleUp", "2Up"}}, u"Zoom set by the layout"},
        {"general: a booklet decides", {{"PageLayout", "Booklet"}}, u"Zoom set by the layout"},
        {"general: the paper onto itself", {}, u"100%"},
        {"KVL: the short name and the application's zoom",
         {{"PDLKind", "KVL"},
          {"OutputPaperSize", "SameAsPaperSize"},
          {"ApplicationZoom", "On"},
          {"SpecifyZoomValue", "150"}},
         u"A4 at 150%"},
        {"KVL: the output paper's name too",
         {{"PDLKind", "KVL"},
          {"OutputPaperSize", "Letter"},
          {"ApplicationZoom", "On"},
          {"SpecifyZoomValue", "75"}},
         u"A4 onto Letter at 75%"},
        {"KVL: the layout decides",
         {{"PDLKind", "KVL"}, {"OutputPaperSize", "SameAsPaperSize"}, {"MultipleUp", "4Up"}},
         u"A4Zoom set by the layout"},
        {"KVL: an unreadable zoom keeps the names",
         {{"PDLKind", "KVL"}, {"OutputPaperSize", "Letter"}, {"ApplicationZoom", "On"}},
         u"A4 onto Letter"},
    };
    model.Rules(kPaperLayout);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the last case would find the 75 of an earlier one and show a zoom.
        // OutputPaperSize is not put back here, so a KVL case has to name it itself.
        t.options.erase("SpecifyZoomValue");
        t.options["MultipleUp"] = "None";
        t.options["PageLayout"] = "None";
        t.options["PDLKind"] = "PCL";
        t.options["ApplicationZoom"] = "Off";
        for (const auto& [feature, option] : c.settings) t.options[feature] = option;
        auto* zoom = Open<CStaticText_ZoomInfo_AdvancePaperSelection>("TXT_T013_PaperSizeZoomInfo",
                                                                      std::string("DLG_D007_Paper"), 0);
        CMsgInfo refresh(kMsgSettingsChanged, 0, 0, dialog);
        EXPECT_EQ(zoom->SyncFromFeature(refresh), 1);
        EXPECT_EQ(TextOf(111), c.text);
        EXPECT_EQ(zoom->UseToolTip(), true);
        NMTTDISPINFOW tip{};
        CMsgInfo ask(WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&tip), dialog);
        zoom->OnGetToolTipText(ask);
        // The tip structure carries a bare pointer, so its text is copied and compared while the
        // control is still open.
        EXPECT_EQ(std::u16string(tip.lpszText), c.text);
        CloseControls();
    }
}

TEST_F(CPaperControlsTest, TheMailboxNumberShowsNoZeroAndRefusesWhatIsOutOfRange)
{
    model.Rules(kPaperLayout);
    auto* box = Open<CEditBox_MailBoxNumber>("EDT_D005_MailboxNumber");
    EXPECT_EQ(TextOf(101), u"");
    struct CCase
    {
        const char16_t* typed;
        bool invalid;
        std::u16string after;
    };
    // Only a number that is too large loses its last digit; "12a" and "-1" are invalid but stay as
    // typed. One check drops one digit, even if the rest is still too large, as with the row of
    // nines. "00001000" is judged by its value 1000, above the limit of 999, and what is left
    // after the drop is shown as the number 100, without its zeros.
    const CCase cases[] = {
        {u"", false, u""},
        {u"12", false, u"12"},
        {u"0123", false, u"0123"},
        {u"12a", true, u"12a"},
        {u"-1", true, u"-1"},
        {u"1234", true, u"123"},
        {u"99999999999", true, u"9999999999"}, // beyond 32 bits: out of range, not wrapped into it
        {u"4294967297", true, u"429496729"},   // 2^32 + 1 would wrap to 1
        {u"00001000", true, u"100"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(WStringToUtf8(c.typed));
        // IsInvalidValue may rewrite the box as well as answer, so the text is put there before
        // the call and read back after it.
        SetDlgItemTextW(dialog, 101, c.typed);
        EXPECT_EQ(box->IsInvalidValue(c.typed), c.invalid);
        EXPECT_EQ(TextOf(101), c.after);
    }
    Retype(101, u"7");
    EXPECT_EQ(t.options["MailboxNumber"], "7");
    // An emptied box is stored as 0, and that 0 is shown as empty again, so the stored value stays
    // a number.
    Retype(101, u"");
    EXPECT_EQ(t.options["MailboxNumber"], "0");
    EXPECT_EQ(TextOf(101), u"");
}

// A refused mailbox password is told as one shorter than the printer's fewest pass-code digits,
// naming the box's setting; the text committed before comes back.
TEST_F(CPaperControlsTest, ARefusedMailboxPasswordTellsTheFewestDigits)
{
    Text("MailboxPassword", 12);
    t.featureNames["MailboxPassword"] = u"Mailbox password";
    t.featureAttributes[{"MailboxPassword", "*MinMaxSb:"}] = {"20,7E"};
    t.options["MailboxPassword"] = "1234";
    model.Rules(kPaperLayout);
    std::vector<PlvMessageBoxRecord> shown;
    // The hook answers each message box with OK and keeps its record, so the test can read the
    // caption and text without a window waiting for the user.
    PlvSetMessageBoxHook([&](const PlvMessageBoxRecord& record) {
        shown.push_back(record);
        return PlvMessageBoxAnswer{IDOK, false};
    });
    struct CCase
    {
        const char* minimum;
        const char16_t* typed;
        const char16_t* text; // of the message; none for a text taken
    };
    const CCase cases[] = {
        {"6", u"98765", nullptr},
        {"6", u"98\u00e9", u"Mailbox password needs at least 6 digits."},
        {"none", u"\u00e9", u"Mailbox password needs at least 0 digits."},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(WStringToUtf8(c.typed));
        t.options["MinDigitPasscode"] = c.minimum;
        // The password carries over between cases: the first commits 98765, so that is the text
        // the two refused entries must bring back, not the 1234 set at the start.
        const std::string before = t.options["MailboxPassword"];
        shown.clear();
        Open<CEditBox_MailboxPassword>("EDT_D005_MailboxPassword");
        Retype(105, c.typed);
        if (!c.text) {
            EXPECT_EQ(Utf8ToWString(t.options["MailboxPassword"]), c.typed);
            EXPECT_TRUE(shown.empty());
        } else {
            EXPECT_EQ(t.options["MailboxPassword"], before);
            EXPECT_EQ(TextOf(105), Utf8ToWString(before));
            ASSERT_EQ(shown.size(), 1u);
            EXPECT_EQ(shown[0].caption, u"Pass Code");
            EXPECT_EQ(shown[0].text, c.text);
            // The mask 0xF0 keeps only the icon bits of the message box type, so the choice of
            // buttons does not matter here.
            EXPECT_EQ(shown[0].type & 0xF0, UINT(MB_ICONWARNING));
        }
        CloseControls();
    }
}

std::vector<std::string>& AskedDisplays()
{
    static std::vector<std::string> asked;
    return asked;
}

TEST_F(CPaperControlsTest, TheCustomSizeOpensItsDialogOnlyWhenTheRulesAllowIt)
{
    struct CCase
    {
        const char* name;
        const char* rule; // on "PaperSize.SpecifySize"
        bool opens;
        const char* paperAfter;
    };
    // Up to a selection change the dialog opens straight away and decides the paper; beyond it
    // the ordinary pick runs: the rules apply the option (and its action) or refuse it.
    const CCase cases[] = {
        {"no rule", nullptr, true, "A4"},
        {"a silent change", "LIST(PaperSize.SpecifySize,SILENTCHANGE,Staple.None,)", true, "A4"},
        {"a selection change", "LIST(PaperSize.SpecifySize,SELECTIONCHANGE,Staple.None,)", true, "A4"},
        {"a selection", "LIST(PaperSize.SpecifySize,SELECTION,Staple.None,)", true, "SpecifySize"},
        {"not allowed", "LIST(PaperSize.SpecifySize,NOTALLOW,NONE,)", false, "A4"},
    };
    std::optional<plvtest::CDialogStandIn> dialogs(std::in_place,
                                                   std::vector<std::string>{"DLG_D034_SpecifyPaperSize"},
                                                   plvtest::RecordingNoDialog(AskedDisplays()));
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        AskedDisplays().clear();
        t.options["PaperSize"] = "A4";
        model.Rules(kPaperLayout + (c.rule ? plvtest::RuleSet("custom", {c.rule}) : std::string()));
        auto* box = Open<CComboBox_PaperSize>("CMB_D007_PaperSize");
        // The custom row names the custom size in whole millimetres.
        EXPECT_EQ(box->GetAttachedObject()->GetOptionDisplayName(2), u"Custom (210 x 297 mm)");
        // Entry 2 is "SpecifySize", by its position in the option list that SetUp gives for
        // "PaperSize"; entry 1, used further down, is "Letter".
        PlvUserPickComboEntry(Item(130), 2, true);
        EXPECT_EQ(AskedDisplays(), c.opens ? std::vector<std::string>{"DLG_D034_SpecifyPaperSize"}
                                           : std::vector<std::string>{});
        EXPECT_EQ(t.options["PaperSize"], c.paperAfter);
        CloseControls();
    }
    dialogs.reset();
    // Any other paper is the ordinary pick.
    model.Rules(kPaperLayout);
    Open<CComboBox_PaperSize>("CMB_D007_PaperSize");
    PlvUserPickComboEntry(Item(130), 1, true);
    EXPECT_EQ(t.options["PaperSize"], "Letter");
}

} // namespace
} // namespace Zqpf

/*
 * Exercises the custom paper size dialog at two levels. The lighter tests fill an in-memory
 * settings table and call the form, preview, limits text and count functions directly, while the
 * heavier ones open real edit and spin boxes in a dialog and drive them with simulated typing,
 * tabbing and stepping. Sizes are stored in tenths of a millimetre as decimal text, and the boxes
 * convert them to the chosen unit. A message box hook records each message and answers it with OK,
 * so a test can count the messages and no one has to close them. Settings that decide how a box
 * opens have to be in the table before that box is opened.
 */
#include "ui/dialogs/customform/custom_form_controls.h"

#include "framework/constraints/CCstMessage_CustomForm.h"
#include "framework/model/cstif/cst_levels.h"
#include "framework/model/forms/CForm.h"

#include "ui/controls/sheet/CSystemUIInfo.h"
#include "ui/controls/testhelpers/fields_dialog.h"
#include "ui/controls/testhelpers/table_settings.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/dialogs/user_input.h"
#include "platform/message_box.h"
#include "platform/printcore.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// Fixture for the tests that need no dialog window. It holds a settings table with limits, unit
// strings and the rules that bind two controls, so the functions under test can be called with
// just &model.data.
class CCustomFormTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Tenths of a millimetre: 1000 by 1480 is a sheet of 100.0 x 148.0 mm, which is also the
        // smallest size that the attributes below allow.
        t.options["CustomFormWidth"] = "1000";
        t.options["CustomFormLength"] = "1480";
        t.featureAttributes[{"CustomFormWidth", "*MinValue:"}] = {"1000"};
        t.featureAttributes[{"CustomFormWidth", "*MaxValue:"}] = {"2970"};
        t.featureAttributes[{"CustomFormLength", "*MinValue:"}] = {"1480"};
        t.featureAttributes[{"CustomFormLength", "*MaxValue:"}] = {"4320"};
        t.options["Units"] = "Millimeter";
        t.options["DecimalComma"] = ".";
        model.data.strings[20504] = u"User Defined Size";
        // The inserts are, in order, the smallest and largest width, the unit, the smallest and
        // largest length, and the unit again. The limits test swaps this pattern for each of its
        // cases.
        model.data.strings[20505] = u"W %1-%2 %3, L %4-%5 %6";
        model.data.strings[50128] = u"%1.%2";
        model.data.strings[13093] = u"mm";
        model.data.strings[20506] = u"inch";
        model.data.strings[35235] = u"point";
        t.featureAttributes[{"CustomFormName", "*MaxLength:"}] = {"31"};
        t.featureAttributes[{"CustomFormName", "*MinLength:"}] = {"0"};
        t.featureAttributes[{"CustomFormName", "*MinMaxSb:"}] = {"20,7E"};
        t.options["CustomFormName"] = "";
        t.featureNames["CustomFormName"] = u"Paper Size Name";
        // The rules tie each control name to the feature it edits. CStaticText_FormInfo is bound
        // to the width feature only, yet its text shows the length limits as well.
        model.Rules("*Dialog: DLG_D052_CustomForm\n{\n    *EditBox: EDT_D052_CustomFormName\n    {\n"
                    "        *Feature: CustomFormName\n    }\n    *StaticText: TXT_D052_CustomFormInfo\n    {\n"
                    "        *Feature: CustomFormWidth\n    }\n}\n");
        // The record is copied, so a test can look at it after the message has gone. The lambda
        // captures this fixture, hence the hook has to be removed before the fixture dies.
        PlvSetMessageBoxHook([this](const PlvMessageBoxRecord& record) {
            boxes.push_back(record);
            return PlvMessageBoxAnswer{IDOK, false};
        });
        // The remembered share value is set through a function that takes no model, so it is not
        // part of the table that each test gets afresh. Setting it here keeps the Off that one
        // test leaves from reaching the next.
        SetRememberedShareValue("On");
    }
    // Removes the hook that points into this fixture; a message raised later would otherwise write
    // to a destroyed vector.
    void TearDown() override { PlvSetMessageBoxHook(nullptr); }

    plvtest::CControlsModel model;
    // A reference into model, so model has to stay declared before it: members are initialised in
    // the order of their declaration.
    plvtest::CControlsTable& t = model.table;
    std::vector<PlvMessageBoxRecord> boxes;
};

// Loads a stored form and then a blank one into the same table, so the second half also proves
// that the blank form overwrites what the first one left.
TEST_F(CCustomFormTest, AStoredFormAndABlankFormFillTheEntries)
{
    CFormInfo form;
    form.formName = u"Postcard";
    form.width = 100099; // micrometres: 1000 tenths, the rest cut
    form.length = 148000;
    form.formType = 1;
    form.keyword = "ZQC_3";
    form.displayName = u"Postcard (100 x 148 mm)";
    // The paper type is stored as a number in the form and as an option name in the settings; 2
    // has to come out as SideopeningEnvelope below.
    form.paperType = 2;
    LoadFormIntoSettings(&model.data, form);
    EXPECT_EQ(t.options["CustomFormName"], "Postcard");
    EXPECT_EQ(t.options["CustomFormWidth"], "1000");
    EXPECT_EQ(t.options["CustomFormLength"], "1480");
    EXPECT_EQ(t.options["ShareCustomForm"], "On");
    EXPECT_EQ(t.options["IsSelectCommonForm"], "True");
    EXPECT_EQ(t.options["CustomFormListView"], "ZQC_3");
    EXPECT_EQ(t.options["CustomFormSizeInfo"], "Postcard (100 x 148 mm)");
    EXPECT_EQ(t.options["SaveCustomForm"], "Disable");
    EXPECT_EQ(t.options["AddCustomForm"], "Off");
    EXPECT_EQ(t.options["PaperType_CustomForm"], "SideopeningEnvelope");

    // A blank form takes the remembered share value and leaves the add value alone.
    t.options["AddCustomForm"] = "On";
    // Differs from the On that the loaded form left in the table, so the Off expected below can
    // only come from the remembered value.
    SetRememberedShareValue("Off");
    SetBlankFormSettings(&model.data);
    EXPECT_EQ(t.options["CustomFormName"], "User Defined Size");
    // A blank form starts at 210.0 x 297.0 mm, whatever size the form before it had.
    EXPECT_EQ(t.options["CustomFormWidth"], "2100");
    EXPECT_EQ(t.options["CustomFormLength"], "2970");
    EXPECT_EQ(t.options["ShareCustomForm"], "Off");
    EXPECT_EQ(t.options["CustomFormListView"], "None");
    EXPECT_EQ(t.options["CustomFormSizeInfo"], "");
    EXPECT_EQ(t.options["IsSelectCommonForm"], "False");
    EXPECT_EQ(t.options["PaperType_CustomForm"], "None");
    EXPECT_EQ(t.options["AddCustomForm"], "On");
}

// The width may equal the length but not exceed it. After a swap the function still returns false,
// although the stored pair is in order by then, so a caller has to treat the first call as
// refused.
TEST_F(CCustomFormTest, AWidthGreaterThanTheLengthIsSwappedWithAMessage)
{
    struct CCase
    {
        const char* width;
        const char* length;
        bool accepted;
        const char* widthAfter;
        const char* lengthAfter;
        size_t boxes;
    };
    // For 3000 x 2000 the two values trade places, one message shows and the answer is false. 2000
    // x 2000 passes untouched, which pins the comparison as strictly greater.
    const CCase cases[] = {
        {"3000", "2000", false, "2000", "3000", 1},
        {"2000", "2000", true, "2000", "2000", 0},
        {"1000", "2000", true, "1000", "2000", 0},
        {"x", "2000", false, "x", "2000", 0}, // a size that cannot be read: no message
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.length);
        // The hook only appends, so the list is emptied for each case to make the count below that
        // of a single call.
        boxes.clear();
        t.options["CustomFormWidth"] = c.width;
        t.options["CustomFormLength"] = c.length;
        EXPECT_EQ(CheckFormOrientation(&model.data, nullptr), c.accepted);
        EXPECT_EQ(t.options["CustomFormWidth"], c.widthAfter);
        EXPECT_EQ(t.options["CustomFormLength"], c.lengthAfter);
        EXPECT_EQ(boxes.size(), c.boxes);
    }
}

// The text shown runs from after the last opening bracket to the first closing one that follows
// it.
TEST_F(CCustomFormTest, TheListShowsWhatTheLastBracketHolds)
{
    struct CCase
    {
        std::u16string text;
        std::u16string shown;
    };
    // In the second row the outer bracket is passed over and both closing ones are dropped. A lone
    // opening bracket has nothing behind it and gives an empty text, whereas a text without
    // brackets is kept whole.
    const CCase cases[] = {
        {u"A4 (210 x 297 mm)", u"210 x 297 mm"},
        {u"(A4 (210 x 297 mm))", u"210 x 297 mm"},
        {u"Postcard 100 x 148", u"Postcard 100 x 148"}, // no bracket: whole
        {u"(", u""},
        {u"()", u""},
        {u"", u""},
    };
    for (const CCase& c : cases) EXPECT_EQ(FormSizeColumnText(c.text), c.shown);
}

// OutlineCorner takes the sheet's width and length, the two maxima and the client's width and
// height, and returns the lower right corner of the sheet's outline in client units.
TEST_F(CCustomFormTest, ThePreviewScalesTheSheetIntoItsFrameAndAlwaysEnds)
{
    // Maxima above the sheet: the larger maximum fills the larger client side.
    POINT corner = CBitmapCtrl_CustomFormPreview::OutlineCorner(2100, 2970, 3200, 4570, 80, 100);
    // Both sides use one scale, so the sheet keeps its proportions: the larger client side, 100,
    // over the larger maximum, 4570. That gives 297000 / 4570 = 64 for the length and 210000 /
    // 4570 = 45 for the width, fractions cut.
    EXPECT_EQ(corner.y, 2970 * 100 / 4570);
    EXPECT_EQ(corner.x, 2100 * 100 / 4570);
    // A sheet equal to the maxima: the frame grows by 1.1 first.
    corner = CBitmapCtrl_CustomFormPreview::OutlineCorner(3200, 4570, 3200, 4570, 100, 100);
    // With the frame at 1.1 times the sheet, the length takes 1 / 1.1 of the client side: 90.9,
    // cut to 90. The margin keeps the outline off the edge of the client.
    EXPECT_EQ(corner.y, static_cast<LONG>(4570 / (4570 * 1.1) * 100));
    // Maxima of 0, or a sheet beyond any frame: the growth ends, the sheet inside the client.
    for (const double maximum : {0.0, -5.0, 1.0}) {
        // Multiplying 0 or -5 by 1.1 can never reach the sheet, so growth alone would not end for
        // them. Only the bounds are checked here, not an exact position.
        corner = CBitmapCtrl_CustomFormPreview::OutlineCorner(2100, 2970, maximum, maximum, 100, 100);
        EXPECT_GE(corner.y, 0);
        EXPECT_LE(corner.y, 100);
    }
    // Starting from a maximum of 1, a factor of 1.1 needs about 225 steps to reach 2.0e9. Whether
    // the growth gets that far or stops earlier, the corner has to stay within the client.
    corner = CBitmapCtrl_CustomFormPreview::OutlineCorner(2.0e9, 2.0e9, 1, 1, 100, 100);
    EXPECT_LE(corner.y, 100);
    // A sheet side of 0 or below draws only the frame.
    corner = CBitmapCtrl_CustomFormPreview::OutlineCorner(0, 2970, 3200, 4570, 100, 100);
    // Corner 0, 0 stands for "no outline". One bad side is enough: the length of 2970 is valid
    // here, yet y is 0 too.
    EXPECT_EQ(corner.x, 0);
    EXPECT_EQ(corner.y, 0);
}

// Checks the conversion of the limits from tenths of a millimetre, the separator and the filling
// of the pattern, all without a window.
TEST_F(CCustomFormTest, TheLimitsTextShowsEachUnitThroughItsPattern)
{
    // Made with neither owner nor dialog, which is enough because the test calls only the two
    // functions that return a string.
    CStaticText_FormInfo text(nullptr, &model.data, nullptr, "TXT_D052_CustomFormInfo", "DLG_D052_CustomForm", 0);
    struct CCase
    {
        const char* units;
        const char* separator;
        const char16_t* pattern;
        std::u16string shown;
    };
    // Inches are rounded to hundredths: for the width minimum, 1000 x 1000 / 254 = 3937, plus 5
    // and divided by 10 gives 394, shown as 3.94. Points are whole numbers: 100.0 mm is 283.46
    // points and shows as 283, 297.0 mm is 841.89 and shows as 842.
    const CCase cases[] = {
        {"Millimeter", ".", u"W %1-%2 %3, L %4-%5 %6", u"W 100.0-297.0 mm, L 148.0-432.0 mm"},
        {"Millimeter", ",", u"W %1-%2 %3, L %4-%5 %6", u"W 100,0-297,0 mm, L 148,0-432,0 mm"},
        {"Inches", ".", u"W %1-%2 %3, L %4-%5 %6", u"W 3.94-11.69 inch, L 5.83-17.01 inch"},
        {"Point", ".", u"W %1-%2 %3, L %4-%5 %6", u"W 283-842 point, L 419-1225 point"},
        // An insert the pattern names beyond the six reads empty.
        {"Millimeter", ".", u"%1 %7|", u"100.0 |"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.units);
        t.options["Units"] = c.units;
        t.options["DecimalComma"] = c.separator;
        // Stored before the text is built, since BuildLimitsText takes the pattern from the string
        // table and not as an argument.
        model.data.strings[20505] = c.pattern;
        // The unit is handed over as an index, 0 for millimetres, 1 for inches and 2 for points,
        // and has to agree with the Units option set above.
        const int unit = std::string(c.units) == "Inches" ? 1 : std::string(c.units) == "Point" ? 2 : 0;
        EXPECT_EQ(text.BuildLimitsText(unit), c.shown);
    }
    // 8.27 inches for 210 mm: (2100 x 1000 / 254 + 5) / 10 = 827.
    t.options["DecimalComma"] = ".";
    // The second argument is the divisor that splits off the decimals: 827 over 100 is 8 and 27.
    EXPECT_EQ(text.FormatLimitNumber(827, 100), u"8.27");
    // The remainder of 805 over 100 is 5, which has to be padded to two digits; without the zero
    // it would read 8.5.
    EXPECT_EQ(text.FormatLimitNumber(805, 100), u"8.05");
    // A divisor of 0 means no decimals at all, so the number is shown as it stands and nothing is
    // divided.
    EXPECT_EQ(text.FormatLimitNumber(595, 0), u"595");
}


// A table that also answers the PPD's custom page size record (micrometres).
class CPpdTable : public plvtest::CControlsTable
{
public:
    // Indexed by the CUSTOMPARAM_ constants. UsePpd fills just the width and height entries; the
    // others stay zero.
    CUSTOMSIZEPARAM record[CUSTOMPARAM_MAX] = {};
    // While false, the table answers as for a printer without the record, which is how a test
    // makes the binding of a box fail.
    bool hasRecord = false;
    // Hands out a pointer into this table and not a copy: the caller must not free it, and it is
    // valid as long as the table lives.
    HRESULT GetOptionAttribute(const char* feature, const char* option, const char* attribute, DWORD* type,
                               PBYTE* data, DWORD* size) override
    {
        // The data pointer is required, type and size may be null. Any other feature, option or
        // attribute fails, so a wrong name in the calling code shows up as a missing record.
        if (!hasRecord || !data || std::string(feature) != "PageSize" || std::string(option) != "CustomPageSize" ||
            std::string(attribute) != "ParamCustomPageSize")
            return E_FAIL;
        if (type) *type = 3;
        *data = reinterpret_cast<PBYTE>(record);
        // The size is that of the whole array in bytes, not the number of its entries.
        if (size) *size = sizeof record;
        return S_OK;
    }
};

// Control ids in the dialog template. They have to equal the numbers at the end of the Resource
// and SubResource entries in the rules below, because the boxes find their windows through those
// rules while the tests use these constants.
constexpr int kWidthBox = 20464;
constexpr int kWidthStep = 20465;
constexpr int kLengthBox = 20466;
constexpr int kNameBox = 20491;

// The width and length boxes open in a dialog of their own, over a table with the sample's
// limits (width 100.0 to 297.0 mm, length 148.0 to 432.0 mm).
class CCustomFormSizeTest : public ::testing::Test
{
protected:
    // Fills the table first and opens the dialog last, so that the hook and the rules are in place
    // before any control exists.
    void SetUp() override
    {
        t.featureAttributes[{"CustomFormWidth", "*MinValue:"}] = {"1000"};
        t.featureAttributes[{"CustomFormWidth", "*MaxValue:"}] = {"2970"};
        t.featureAttributes[{"CustomFormLength", "*MinValue:"}] = {"1480"};
        t.featureAttributes[{"CustomFormLength", "*MaxValue:"}] = {"4320"};
        t.options["CustomFormWidth"] = "2100";
        t.options["CustomFormLength"] = "2970";
        t.featureNames["CustomFormWidth"] = u"Width";
        t.featureNames["CustomFormLength"] = u"Length";
        t.options["Units"] = "Millimeter";
        t.options["DecimalComma"] = ".";
        t.options["SaveCustomForm"] = "Disable";
        t.options["DisplayOversizedPaper"] = "Off";
        // Six units, far fewer than in the other fixture, so that short names are enough to reach
        // the cut.
        t.featureAttributes[{"CustomFormName", "*MaxLength:"}] = {"6"};
        t.featureAttributes[{"CustomFormName", "*MinLength:"}] = {"0"};
        t.featureAttributes[{"CustomFormName", "*MinMaxSb:"}] = {"20,7E"};
        t.options["CustomFormName"] = "Card";
        t.featureNames["CustomFormName"] = u"Paper Size Name";
        model.data.libraries["String"] = u"S.DLL";
        // A spin box needs two windows: Resource names the edit box and SubResource the step
        // control beside it, such as 20464 and 20465 for the width.
        model.Rules(R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D052_CustomForm
{
    *EditBox: EDT_D052_CustomFormName
    {
        *Resource: RESDLL.Layouts.20491
        *Feature: CustomFormName
    }
    *SpinEditBox: SPN_D052_CustomFormWidth
    {
        *Resource: RESDLL.Layouts.20464
        *SubResource: RESDLL.Layouts.20465
        *Feature: CustomFormWidth
    }
    *SpinEditBox: SPN_D052_CustomFormLength
    {
        *Resource: RESDLL.Layouts.20466
        *SubResource: RESDLL.Layouts.20467
        *Feature: CustomFormLength
    }
}
)");
        // The message is recorded before duringBox runs, so the action of a test already finds it
        // in the list. It runs inside the hook, that is, while the control that raised the message
        // is still waiting for the answer.
        PlvSetMessageBoxHook([this](const PlvMessageBoxRecord& record) {
            boxes.push_back(record);
            if (duringBox) duringBox();
            return PlvMessageBoxAnswer{IDOK, false};
        });
        Reopen();
    }
    // A dialog of its own for each case: the boxes go, and the focus starts on the name.
    void Reopen()
    {
        // The order matters: Routed() holds bare pointers to the controls that made owns, so it is
        // emptied first. The window goes last, when no control is left to act on the messages its
        // destruction sends.
        plvtest::Routed().clear();
        made.clear();
        if (dialog) DestroyWindow(dialog);
        dialog = CreateDialogParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(952), nullptr, &plvtest::FieldsProc, 0);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_NE(dialog, nullptr);
        SetFocus(Item(kNameBox));
        // Reset after the focus has been set, so that notices caused by opening the dialog are not
        // counted.
        plvtest::NoticeCount() = 0;
    }
    // Reopen drops the controls and the used dialog in the right order and leaves a fresh, empty
    // one to destroy. The hook stays until the end, so a message raised on the way is still
    // answered.
    void TearDown() override
    {
        Reopen();
        DestroyWindow(dialog);
        PlvSetMessageBoxHook(nullptr);
    }
    // Binds the name box to its window, fills it as at the opening of a dialog and only then adds
    // it to Routed(). The pointer returned stays good until the next Reopen, since moving the
    // unique_ptr does not move the control.
    CEditBox_CustomFormName* OpenName()
    {
        auto box = std::make_unique<CEditBox_CustomFormName>(&info, &model.data, dialog, "EDT_D052_CustomFormName");
        EXPECT_TRUE(box->InitControl(nullptr));
        CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
        box->RefreshBeforeFocus(init);
        CEditBox_CustomFormName* raw = box.get();
        made.push_back(std::move(box));
        plvtest::Routed().push_back(raw);
        return raw;
    }
    // The numbers 1, 10 and true are those that the D052 rows in dialog_controls.cpp give to the
    // same class, so the box behaves here as in the real dialog. Pass false for bound when the
    // binding is expected to fail; the control is kept and routed all the same.
    CSpinEditBox_Decimal_CustomForm* Open(const std::string& name, bool bound = true)
    {
        auto box = std::make_unique<CSpinEditBox_Decimal_CustomForm>(&info, &model.data, dialog, name, 1, 10, true);
        EXPECT_EQ(box->InitControl(nullptr), bound);
        CMsgInfo init(WM_INITDIALOG, 0, 0, dialog);
        box->RefreshBeforeFocus(init);
        CSpinEditBox_Decimal_CustomForm* raw = box.get();
        made.push_back(std::move(box));
        plvtest::Routed().push_back(raw);
        return raw;
    }
    HWND Item(int id) { return GetDlgItem(dialog, id); }
    std::u16string TextOf(int id)
    {
        // Texts longer than 255 units would be cut here, far more than the tests put into a box.
        WCHAR text[256] = {};
        GetDlgItemTextW(dialog, id, text, 256);
        return text;
    }
    // The user replaces a box's text and tabs on.
    void Retype(int id, std::u16string_view text)
    {
        SetFocus(Item(id));
        // Selects the whole text, so that what is typed next replaces it instead of being added.
        SendMessageW(Item(id), EM_SETSEL, 0, -1);
        // There is no character to type for an empty text, so the selection is deleted with a key.
        if (text.empty())
            PlvUserKey(VK_DELETE);
        else
            PlvUserType(text);
        // Leaving the box is what starts the check of the entry; before the tab only the changes
        // made while typing have been handled.
        PlvUserTab();
    }
    // Takes micrometres, a tenth of a millimetre being 100 of them. The first number of each entry
    // is its order in the record, followed by the minimum and the maximum; the sheet's length goes
    // into the height entry.
    void UsePpd(LONG widthMin, LONG widthMax, LONG lengthMin, LONG lengthMax)
    {
        t.hasRecord = true;
        t.record[CUSTOMPARAM_WIDTH] = {0, widthMin, widthMax};
        t.record[CUSTOMPARAM_HEIGHT] = {1, lengthMin, lengthMax};
    }

    plvtest::CControlsModelOver<CPpdTable> model;
    // Has to follow model, into which it refers.
    CPpdTable& t = model.table;
    CSystemUIInfo info{nullptr, nullptr, nullptr, CSystemUIInfo::kDocumentSheet};
    HWND dialog = nullptr;
    // Owns the controls of the present dialog. Routed() points into it, so the two are always
    // emptied together.
    std::vector<std::unique_ptr<CCtrlBase>> made;
    std::vector<PlvMessageBoxRecord> boxes;
    // Runs while a message is showing; empty means that nothing happens then. Whatever it captures
    // has to outlive it or be dropped by resetting it.
    std::function<void()> duringBox;
};

TEST_F(CCustomFormSizeTest, TheBoxesShowTheStoredSizeInTheChosenUnit)
{
    struct CCase
    {
        const char* units;
        const char* separator;
        std::u16string shown;
    };
    // The stored 2100 never changes, only the way it is shown. In points it is 595.28 and appears
    // without decimals, so the separator plays no part there.
    const CCase cases[] = {
        {"Millimeter", ".", u"210.0"},
        {"Millimeter", ",", u"210,0"},
        {"Inches", ".", u"8.27"}, // (2100 x 1000 / 254 + 5) / 10 = 827
        {"Point", ".", u"595"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.units + std::string(" ") + c.separator);
        Reopen();
        t.options["Units"] = c.units;
        t.options["DecimalComma"] = c.separator;
        Open("SPN_D052_CustomFormWidth");
        EXPECT_EQ(TextOf(kWidthBox), c.shown);
    }
}

// Only PostScript turns to the PPD, and only when the description's version is below 1.2 or not
// given. Other languages use the description even without a version.
TEST_F(CCustomFormSizeTest, TheLimitsComeFromTheDescriptionOrFromThePpd)
{
    struct CCase
    {
        const char* name;
        const char* pdl;
        const char* version; // null: the description does not say
        bool ppd;
        INT32 widthMin, widthMax, lengthMin, lengthMax;
    };
    // The PPD numbers are those of the record set below: 99001 micrometres are 990.01 tenths and
    // become 991, 499999 are 4999.99 and become 4999. A limit converted this way never lies
    // outside the range of the printer.
    const CCase cases[] = {
        {"the page description language core", "PCLXL", nullptr, false, 1000, 2970, 1480, 4320},
        {"PostScript, description 1.2", "PS", "1.2", false, 1000, 2970, 1480, 4320},
        {"PostScript, description 1.3", "PS", "1.3", false, 1000, 2970, 1480, 4320},
        {"PostScript, description 1.1", "PS", "1.1", true, 991, 4999, 1200, 3560},
        {"PostScript, no version", "PS", nullptr, true, 991, 4999, 1200, 3560},
    };
    // A minimum one micrometre above a tenth rounds up, a maximum one below is cut.
    UsePpd(99001, 499999, 120000, 356000);
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        t.options["PDLKind"] = c.pdl;
        if (c.version)
            t.globals["*DXDSpecVersion:"] = c.version;
        else
            t.globals.erase("*DXDSpecVersion:");
        EXPECT_EQ(FormSizeLimitsFromPpd(&model.data), c.ppd);
        INT32 limits[4] = {};
        // Here the minimum comes first and the maximum second, the other way round from GetRange
        // below.
        ASSERT_TRUE(ReadFormSizeLimits(&model.data, "CustomFormWidth", limits[0], limits[1]));
        ASSERT_TRUE(ReadFormSizeLimits(&model.data, "CustomFormLength", limits[2], limits[3]));
        EXPECT_EQ(limits[0], c.widthMin);
        EXPECT_EQ(limits[1], c.widthMax);
        EXPECT_EQ(limits[2], c.lengthMin);
        EXPECT_EQ(limits[3], c.lengthMax);
        // The box refuses what lies beyond them, in the unit shown.
        Reopen();
        CSpinEditBox_Decimal_CustomForm* width = Open("SPN_D052_CustomFormWidth");
        EXPECT_EQ(width->UsesPpdLimits(), c.ppd);
        INT32 maximum = 0, minimum = 0;
        // Mind the order of the arguments, the maximum first. Both are INT32, so the compiler
        // would accept a swap.
        width->GetRange(maximum, minimum);
        EXPECT_EQ(minimum, c.widthMin);
        EXPECT_EQ(maximum, c.widthMax);
    }
    // In inches the PPD range is converted too; without the record the binding fails.
    t.options["PDLKind"] = "PS";
    // The last case above erased the version, so the PPD range still applies here.
    t.options["Units"] = "Inches";
    Reopen();
    INT32 maximum = 0, minimum = 0;
    Open("SPN_D052_CustomFormWidth")->GetRange(maximum, minimum);
    // Hundredths of an inch, converted from the tenths already rounded: 991 x 1000 / 254 = 3901,
    // plus 5 and divided by 10 gives 390. For 4999 the same steps give 19681 and then 1968.
    EXPECT_EQ(minimum, 390); // 99.1 mm
    EXPECT_EQ(maximum, 1968); // 499.9 mm
    t.hasRecord = false;
    Open("SPN_D052_CustomFormLength", false);
}

// The typed text decides whether there is a message, but the stored size decides what comes back:
// a stored size within the limits returns unchanged, one outside them is replaced by the limit it
// lies beyond.
TEST_F(CCustomFormSizeTest, AWrongEntryGoesBackToTheStoredSizeOrToTheNearestLimit)
{
    struct CCase
    {
        const char* name;
        const char* stored;
        std::u16string typed;
        const char16_t* caption; // null: no message
        std::u16string shown;
        const char* storedAfter;
        const char* saveAfter;
    };
    // With 3500 stored the box goes to 297.0 and 2970 is written; with 800 stored it goes to
    // 100.0, and the text typed there need not even be a number. The caption differs between the
    // two kinds of refusal.
    const CCase cases[] = {
        {"a size within the limits", "2100", u"200.5", nullptr, u"200.5", "2005", "Enable"},
        {"typed beyond the limits, stored within", "2100", u"500", u"Value Out of Range", u"210.0", "2100", "Enable"},
        {"a stored size beyond the limits", "3500", u"600", u"Paper Size Limits", u"297.0", "2970", "Enable"},
        {"a stored size below them", "800", u"abc", u"Paper Size Limits", u"100.0", "1000", "Enable"},
        {"an emptied box", "2100", u"", u"Value Out of Range", u"210.0", "2100", "Enable"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        Reopen();
        boxes.clear();
        t.options["CustomFormWidth"] = c.stored;
        t.options["SaveCustomForm"] = "Disable";
        Open("SPN_D052_CustomFormWidth");
        Open("SPN_D052_CustomFormLength");
        // Cleared after both boxes are open, so that the list holds only what the entry itself
        // writes.
        t.writes.clear();
        Retype(kWidthBox, c.typed);
        if (c.caption) {
            ASSERT_EQ(boxes.size(), 1u) << std::string(boxes.back().caption.begin(), boxes.back().caption.end())
                                        << std::string(boxes.back().text.begin(), boxes.back().text.end());
            EXPECT_EQ(boxes[0].caption, c.caption);
            // The tab had already moved the focus on, so the box has to take it back after the
            // message.
            EXPECT_EQ(GetFocus(), Item(kWidthBox)) << "the focus back in the box";
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_EQ(TextOf(kWidthBox), c.shown);
        EXPECT_EQ(t.options["CustomFormWidth"], c.storedAfter);
        if (c.typed.empty()) {
            // Nothing stored, and the emptied text cannot be undone back into the box.
            for (const auto& [feature, option] : t.writes) EXPECT_NE(feature, "CustomFormWidth");
            EXPECT_EQ(SendMessageW(Item(kWidthBox), EM_CANUNDO, 0, 0), 0);
        }
        // Enabled in each case, even where the old size comes back, because typing into the box
        // already counts as a change.
        EXPECT_EQ(t.options["SaveCustomForm"], c.saveAfter);
    }
    // Message 86 names the box, the text typed and the limit used.
    Reopen();
    boxes.clear();
    t.options["CustomFormWidth"] = "3500";
    Open("SPN_D052_CustomFormWidth");
    Retype(kWidthBox, u"600");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].text.find(u"Width is beyond"), std::u16string::npos) << std::string(boxes[0].text.begin(), boxes[0].text.end());
    EXPECT_NE(boxes[0].text.find(u"600: 297.0"), std::u16string::npos);
}

// Showing a message takes the focus away, which can make a second box check its own text. Without
// a guard shared by the boxes, one wrong entry would bring up two messages.
TEST_F(CCustomFormSizeTest, OneMessageAtATimeWhileTheFocusMovesBetweenTheBoxes)
{
    CSpinEditBox_Decimal_CustomForm* length = Open("SPN_D052_CustomFormLength");
    Open("SPN_D052_CustomFormWidth");
    // Beyond the maximum of 432.0 mm, so the length box would have a reason of its own to
    // complain.
    SetDlgItemTextW(dialog, kLengthBox, u"9999");
    // While the width's message shows, the length box loses the focus too: it stays silent.
    LRESULT answer = 0;
    duringBox = [&] {
        CMsgInfo loss(WM_COMMAND, MAKEWPARAM(kLengthBox, EN_KILLFOCUS), reinterpret_cast<LPARAM>(Item(kLengthBox)), dialog);
        answer = length->OnCommand(loss);
        // The length box's own focus loss that follows finds a valid text.
        SetDlgItemTextW(dialog, kLengthBox, u"297.0");
    };
    // 999 is above the width's maximum of 297.0 mm; leaving the box raises the message during
    // which the lambda above runs.
    Retype(kWidthBox, u"999");
    // The lambda holds references to locals of this test, and TearDown still runs with the hook in
    // place, so it must not outlive this body.
    duringBox = nullptr;
    EXPECT_EQ(boxes.size(), 1u);
    // The focus loss is answered with 1 and no message of its own, which together with the count
    // above shows that the length box held back.
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(t.options["CustomFormLength"], "2970");
}

TEST_F(CCustomFormSizeTest, AStepWithoutTheFocusOnlyShowsTheValue)
{
    Open("SPN_D052_CustomFormWidth");
    SetFocus(Item(kNameBox));
    // One step is one tenth of a millimetre in this unit: 2100 becomes 2101, shown as 210.1.
    PlvUserStepUpDown(Item(kWidthStep), true);
    EXPECT_EQ(TextOf(kWidthBox), u"210.1");
    // The step changes the text only. With the focus on the name, the width box neither writes its
    // setting nor sends a notice.
    EXPECT_EQ(t.options["CustomFormWidth"], "2100") << "nothing applied";
    EXPECT_EQ(plvtest::NoticeCount(), 0);
    // At the top the step holds.
    t.options["CustomFormWidth"] = "2970";
    Reopen();
    Open("SPN_D052_CustomFormWidth");
    SetFocus(Item(kNameBox));
    PlvUserStepUpDown(Item(kWidthStep), true);
    // 2970 is the width's maximum, so a further step up leaves the text alone and does not wrap
    // round to the minimum.
    EXPECT_EQ(TextOf(kWidthBox), u"297.0");
}

// Three ways in which a half-typed or wrong text meets the box without a tab: the check made by
// OK, the Alt+D key and a refresh from the settings.
TEST_F(CCustomFormSizeTest, TheChecksOfOkAltDAndARefresh)
{
    CSpinEditBox_Decimal_CustomForm* width = Open("SPN_D052_CustomFormWidth");
    // OK's check: a failing text refused without a message, unless oversized paper is shown,
    // which keeps the last value.
    SetDlgItemTextW(dialog, kWidthBox, u"999");
    EXPECT_FALSE(width->Validate());
    EXPECT_TRUE(boxes.empty());
    t.options["DisplayOversizedPaper"] = "On";
    // Changed behind the box's back, so that the 2100 expected after Validate can only be the
    // value the box itself remembers.
    t.options["CustomFormWidth"] = "1500";
    EXPECT_TRUE(width->Validate());
    EXPECT_EQ(t.options["CustomFormWidth"], "2100") << "the last value";

    // Alt+D with a text the strict check refuses: its message, the focus kept, no Cancel press.
    t.options["DisplayOversizedPaper"] = "Off";
    t.options["IsDefultCancelBtnDown"] = "False";
    SetFocus(Item(kWidthBox));
    SetDlgItemTextW(dialog, kWidthBox, u"999");
    // Alt+D is pressed while the failing text is still in the box, so the key has to go through
    // the same check as leaving it.
    PlvUserKey('D', kPlvAlt);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, u"Value Out of Range");
    EXPECT_EQ(GetFocus(), Item(kWidthBox));
    EXPECT_EQ(t.options["IsDefultCancelBtnDown"], "False");

    // A text being typed stays through a refresh, and the entries count as changed.
    t.options["SaveCustomForm"] = "Disable";
    SetFocus(Item(kWidthBox));
    SendMessageW(Item(kWidthBox), EM_SETSEL, 0, -1);
    PlvUserType(u"15");
    EXPECT_EQ(t.options["SaveCustomForm"], "Enable");
    // 15 mm is below the minimum of 100.0 but may be the start of a longer number, such as 150, so
    // a refresh must not put the stored size over it.
    CMsgInfo refresh(kMsgSettingsChanged, 0, 0, dialog);
    width->SyncFromFeature(refresh);
    EXPECT_EQ(TextOf(kWidthBox), u"15");
}


// JudgeFormCounts decides from the numbers and the two option values it is given, with no table or
// window, so this test needs no fixture.
TEST(CFormCountRulesTest, TheAddAndShareBoxesKeepTheCountsWithinTheLimits)
{
    struct CCase
    {
        const char* name;
        UINT32 local, common; // limits: 5 per user, 3 shared
        INT32 access;
        const char* add;
        const char* share;
        INT action;
        const char* message;
        bool unshare;
        bool forgetShare;
    };
    // The access levels of the shared forms, from none over adding only to adding and changing. In
    // these cases only kNone changes an outcome.
    constexpr INT32 kNone = CForm::kCannotAdd, kAdd = CForm::kCanAddNotChange, kAll = CForm::kCanAddAndChange;
    // Room means a count below its limit, 5 own and 3 shared forms. Without own room a new own
    // form is refused, and without shared room a new shared one is turned into an own form with
    // message 99. With neither, any new form is refused and the access no longer matters. When Add
    // is Off, nothing is refused. The last row shows that counts above the limits are treated as
    // full, so the test is not for equality.
    const CCase cases[] = {
        {"room everywhere", 1, 1, kAll, "On", "On", 0, "", false, false},
        {"room everywhere, no access: unshared silently", 1, 1, kNone, "On", "On", kCstSilentChange, "", true, false},
        {"room everywhere, no access, no new form", 1, 1, kNone, "Off", "Off", kCstSilentChange, "", true, false},
        {"only shared room, a new own form", 5, 1, kAll, "On", "Off", kCstNotAllow, "WARNING_100", false, false},
        {"only shared room, a new shared form", 5, 1, kAdd, "On", "On", 0, "", false, false},
        {"only shared room, no new form", 5, 1, kAll, "Off", "Off", 0, "", false, false},
        {"only own room, a new shared form", 1, 3, kAll, "On", "On", kCstSelection, "WARNING_99", true, true},
        {"only own room, a new own form", 1, 3, kAll, "On", "Off", 0, "", false, true},
        {"only own room, no access", 1, 3, kNone, "On", "Off", kCstSilentChange, "", true, true},
        {"no room, a new shared form", 5, 3, kAll, "On", "On", kCstNotAllow, "WARNING_100", false, false},
        {"no room, a new own form", 5, 3, kNone, "On", "Off", kCstNotAllow, "WARNING_100", false, false},
        {"no room, no new form", 5, 3, kAll, "Off", "On", 0, "", false, false},
        {"above the limits", 7, 9, kAll, "On", "Off", kCstNotAllow, "WARNING_100", false, false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CFormCounts counts;
        counts.local = c.local;
        counts.common = c.common;
        counts.maxLocal = 5;
        counts.maxCommon = 3;
        counts.access = c.access;
        // The outcome only describes what has to happen; the test finds the message id and the two
        // flags in it without any setting being touched.
        const CFormCountOutcome outcome = JudgeFormCounts(counts, c.add, c.share);
        EXPECT_EQ(outcome.action, c.action);
        EXPECT_EQ(outcome.message, c.message);
        EXPECT_EQ(outcome.unshare, c.unshare);
        EXPECT_EQ(outcome.forgetShare, c.forgetShare);
    }
}

// The count rules name their messages by id, and this creator has to turn the two ids into the
// classes that belong to them.
TEST_F(CCustomFormTest, TheCountRulesRaiseMessages99And100)
{
    CCstMessageCreator_AddCustomForm creator(model.data, u"", nullptr);
    // The limits come as global attributes in text form, with the same numbers that the count test
    // above uses.
    t.globals["*MaxCommonForm:"] = "3";
    t.globals["*MaxLocalForm:"] = "5";
    model.data.strings[4079] = u"Custom Paper Size";
    model.data.strings[4080] = u"All users share up to %1 custom paper sizes.";
    model.data.strings[4081] = u"Custom Paper Size";
    model.data.strings[4082] = u"No more than %1 custom paper sizes can be saved.";
    const std::unique_ptr<CCstMessage> share = creator.CreateMessage(CCstMessageCreator::kSelection, "WARNING_99");
    EXPECT_NE(dynamic_cast<CCstMessage_99*>(share.get()), nullptr);
    const std::unique_ptr<CCstMessage> full = creator.CreateMessage(CCstMessageCreator::kNotAllow, "WARNING_100");
    EXPECT_NE(dynamic_cast<CCstMessage_100*>(full.get()), nullptr);
    // Other ids are the engine's own.
    const std::unique_ptr<CCstMessage> other = creator.CreateMessage(CCstMessageCreator::kNotAllow, "WARNING_07");
    // A dynamic_cast of a null pointer gives null as well, so this line alone would also pass if
    // no message had been made. The check that follows rules that out.
    EXPECT_EQ(dynamic_cast<CCstMessage_100*>(other.get()), nullptr);
    EXPECT_NE(other, nullptr);
}


// Only the first character is restricted: a blank or a backslash further in is accepted.
TEST_F(CCustomFormSizeTest, TheNameMustNotBeEmptyNorBeginWithABlankOrABackslash)
{
    struct CCase
    {
        std::u16string typed;
        bool accepted;
    };
    const CCase cases[] = {
        {u"", false}, {u" Card", false}, {u"\\Card", false}, {u"A\\B", true}, {u"A B", true}, {u"Party", true},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.typed.begin(), c.typed.end()));
        Reopen();
        boxes.clear();
        t.options["CustomFormName"] = "Card";
        t.options["SaveCustomForm"] = "Disable";
        OpenName();
        Open("SPN_D052_CustomFormWidth");
        // Opening the boxes is not part of what is checked, so whatever was written by then is
        // dropped.
        t.writes.clear();
        Retype(kNameBox, c.typed);
        EXPECT_EQ(t.options["SaveCustomForm"], "Enable") << "typed with the focus on the box";
        // What is typed reaches the settings at once: a refresh on the way shows it.
        EXPECT_NE(std::find(t.writes.begin(), t.writes.end(),
                            std::make_pair(std::string("CustomFormName"), std::string(c.typed.begin(), c.typed.end()))),
                  t.writes.end());
        if (c.accepted) {
            EXPECT_TRUE(boxes.empty());
            EXPECT_EQ(t.options["CustomFormName"], std::string(c.typed.begin(), c.typed.end()));
            // The rest of the loop looks at a refusal, which accepted names do not have.
            continue;
        }
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].caption, u"Paper Size Name");
        EXPECT_EQ(TextOf(kNameBox), u"Card") << "the last valid name back";
        // The refused text had already been written while it was typed, so going back means
        // writing the setting again and not just the box.
        EXPECT_EQ(t.options["CustomFormName"], "Card");
        EXPECT_EQ(GetFocus(), Item(kNameBox));
    }
}

TEST_F(CCustomFormSizeTest, TheNameIsCutWithoutSplittingASurrogatePair)
{
    // Setting a text from the program is not held to the limit an edit control puts on typing, so
    // the box has to do the cutting itself.
    OpenName();
    // Six units allowed: a pair at units 6 and 7 goes whole.
    SetDlgItemTextW(dialog, kNameBox, u"Cards\U0001F4C4");
    // Five letters and a pair make seven units. A plain cut after six would keep the first half of
    // the pair, which is no character on its own, so the box stops at five.
    EXPECT_EQ(TextOf(kNameBox), u"Cards");
    SetDlgItemTextW(dialog, kNameBox, u"Card\U0001F4C4x");
    // Four letters and the pair fill the six units exactly, so the pair stays and only the x goes.
    EXPECT_EQ(TextOf(kNameBox), u"Card\U0001F4C4");
}

} // namespace
} // namespace Zqpf

/*
 * Checks the unit, tab-margin, creep and address controls at two levels. The CUnitRulesTest cases
 * run constraint handlers and two free functions through tables of inputs and expected results.
 * The CUnitControlsTest cases load kUnitsLayout into a model, open controls on a dialog, act as a
 * user would and then look at the model's options and the state of the windows. Options changed
 * directly in the model are brought to the controls by Sync, so a test that does this calls it
 * before it looks at a window.
 */
#include "ui/featurectrls/units/units_controls.h"

#include "ui/featurectrls/address/address_controls.h"
#include "ui/featurectrls/creep/creep_controls.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/testhelpers/fields_dialog.h"

#include "framework/model/testing/cst_doubles.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/user_input.h"
#include "platform/message_box.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace Zqpf {
namespace {

// Gives every handler class the same function signature. A constructor has no address to take, but
// an instance of this template has, so a table of cases can name the handler to build.
template <typename Handler> std::unique_ptr<ICstHandler> MakeHandler(ICstHandler* wrapped, IDataMgr* data)
{
    return std::make_unique<Handler>(wrapped, data);
}

// An expected 6 means that the wrapped answer came through, and 9 or 10 that the rule replaced it.
// The rows cover the case where a rule applies and the one where it does not, and for several
// handlers also an option that cannot be read, which dims for "TabMarginShift" and "EMailAddress"
// but leaves 6 for "PrintPosition" and "PageLayout".
TEST(CUnitRulesTest, EachHandlerReplacesTheWrappedActionOnlyWhereItsRuleApplies)
{
    using CMakeHandler = std::unique_ptr<ICstHandler> (*)(ICstHandler*, IDataMgr*);
    struct CCase
    {
        const char* name;
        CMakeHandler handler;
        const char* feature; // the other feature the rule reads
        const char* value;   // its option; null: it cannot be read
        INT expected;        // with the wrapped action 6
    };
    const CCase cases[] = {
        {"not adjusted hides", &MakeHandler<CCstHandler_PrintPositionUnits>, "PrintPosition", "NotAdjust",
         10},
        {"adjusted: the rules", &MakeHandler<CCstHandler_PrintPositionUnits>, "PrintPosition", "Adjust", 6},
        {"no position: the rules", &MakeHandler<CCstHandler_PrintPositionUnits>, "PrintPosition", nullptr, 6},
        {"no booklet dims", &MakeHandler<CCstHandler_BookletFinishingUnits>, "PageLayout", "Poster", 9},
        {"a booklet: the rules", &MakeHandler<CCstHandler_BookletFinishingUnits>, "PageLayout", "Booklet", 6},
        {"no layout: the rules", &MakeHandler<CCstHandler_BookletCreationUnits>, "PageLayout", nullptr, 6},
        {"creation without booklet", &MakeHandler<CCstHandler_BookletCreationUnits>, "PageLayout", "Normal",
         9},
        {"no centre margin dims", &MakeHandler<CCstHandler_BookletFinishingUnitsText>, "CenterMargin", "Off",
         9},
        {"a centre margin: the rules", &MakeHandler<CCstHandler_BookletCreationUnitsText>, "CenterMargin",
         "On", 6},
        {"a preset dims", &MakeHandler<CCstHandler_TabMarginShift>, "TabMarginShift", "NoShift", 9},
        {"custom: the rules", &MakeHandler<CCstHandler_TabMarginShift>, "TabMarginShift", "Custom", 6},
        {"no shift setting dims", &MakeHandler<CCstHandler_TabMarginShift>, "TabMarginShift", nullptr, 9},
        {"creep off dims", &MakeHandler<CCstHandler_CreepSettingUnits>, "Creep", "Off", 9},
        {"creep on: the rules", &MakeHandler<CCstHandler_CreepSettingUnits>, "Creep", "On", 6},
        {"no address dims", &MakeHandler<CCstHandler_EmailAddressOk>, "EMailAddress", "", 9},
        {"an unreadable address dims", &MakeHandler<CCstHandler_EmailAddressOk>, "EMailAddress", nullptr, 9},
        {"an address: the rules", &MakeHandler<CCstHandler_EmailAddressOk>, "EMailAddress", "me@example.org",
         6},
        {"no web address dims", &MakeHandler<CCstHandler_URLOk>, "SpecifyURL", "", 9},
        {"a web address: the rules", &MakeHandler<CCstHandler_URLOk>, "SpecifyURL", "https://example.org/",
         6},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        plvtest::CControlsModel model;
        // A null value leaves the feature out of the option table, which is how a case makes the
        // read fail.
        if (c.value) model.table.options[c.feature] = c.value;
        model.Rules("");
        plvtest::CTableCstHandler wrapped;
        // 6 differs from 0, 9 and 10, so it cannot be mistaken for the result of a rule.
        wrapped.featureLevels["Units"] = 6;
        const std::unique_ptr<ICstHandler> handler = c.handler(&wrapped, &model.data);
        EXPECT_EQ(handler->GetFeatureConstraintLevel("Units"), c.expected);
    }
}

// The shown step is the scale divided by ten for each digit, and half of it is added away from
// zero. Limit 300 with scale 100 and no digits has a step of 100 and gives 350; with one digit the
// step is 10 and gives 305. With scale 10 and one digit the step is 1, which has no whole half, so
// 300 stays. Zero, a scale of zero or less, and a limit already at the 32-bit maximum come back
// unchanged.
TEST(CUnitRulesTest, ALimitMovesHalfAShownStepFromZeroWhereTheUnitHidesDecimals)
{
    struct CCase
    {
        INT32 limit;
        INT32 scale;
        int digits;
        INT32 expected;
    };
    const CCase cases[] = {
        {300, 10, 0, 305},
        {-300, 10, 0, -305},
        {0, 10, 0, 0},
        {300, 100, 0, 350},
        {300, 100, 1, 305},
        {300, 10, 1, 300},
        {254, 1, 0, 254},
        {254, 1, -1, 254},
        {300, 0, 0, 300},
        {300, -5, 0, 300},
        {2147483647, 10, 0, 2147483647},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.limit) + " scale " + std::to_string(c.scale) + " digits " +
                     std::to_string(c.digits));
        EXPECT_EQ(PushFromZero(c.limit, c.scale, c.digits), c.expected);
    }
}

// The accepted rows show that the scheme is compared without regard to case and that a path and a
// query may follow the host. The refused ones cover other schemes, a missing scheme, an empty host
// with or without a path, a space in the host and a character outside ASCII.
TEST(CUnitRulesTest, OnlyAbsoluteHttpAddressesAreWebAddresses)
{
    struct CCase
    {
        std::u16string text;
        bool accepted;
    };
    const CCase cases[] = {
        {u"http://example.org", true},
        {u"https://example.org/account?user=1", true},
        {u"HTTPS://Example.org/", true},
        {u"file:///etc/passwd", false},
        {u"C:\\Windows\\notepad.exe", false},
        {u"javascript:alert(1)", false},
        {u"ftp://example.org/", false},
        {u"http://", false},
        {u"http:///path", false},
        {u"http://exa mple.org", false},
        {u"http://example.org/\u00e9", false},
        {u"example.org", false},
        {u"", false},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(WStringToUtf8(c.text));
        EXPECT_EQ(IsWebAddress(c.text), c.accepted);
    }
}

// The control names are the ones the tests pass to Open, and the last number of a Resource entry
// is the one they pass to Item: "RESDLL.Layouts.103" is Item(103). A radio group has a number of
// its own, 140, besides those of its buttons, 141 to 143. Dialogs reuse numbers such as 130 and
// 141, so a number alone does not tell which dialog a control belongs to.
const std::string kUnitsLayout = R"(
*Feature: RESDLL
{
    *Option: Layouts
    {
        *Name: "L.DLL"
    }
}
*Dialog: DLG_D046_TabPaper
{
    *ComboBox: CMB_D046_TabMarginShift
    {
        *Resource: RESDLL.Layouts.130
        *Feature: TabMarginShift
    }
    *SpinEditBox: SPN_D046_TabMarginShiftValue
    {
        *Resource: RESDLL.Layouts.103
        *SubResource: RESDLL.Layouts.203
        *Feature: TabMarginShiftValue
    }
    *RadioButtons: RBN_D046_Units
    {
        *Resource: RESDLL.Layouts.140
        *Feature: Units
        *RadioButton: RBN_D046_Units_Millimeter
        {
            *Resource: RESDLL.Layouts.141
        }
        *RadioButton: RBN_D046_Units_Inches
        {
            *Resource: RESDLL.Layouts.142
        }
        *RadioButton: RBN_D046_Units_Point
        {
            *Resource: RESDLL.Layouts.143
        }
    }
    *StaticText: TXT_D046_TabMarginShiftUnit
    {
        *Resource: RESDLL.Layouts.111
        *Feature: Units
    }
}
*Dialog: DLG_D024_PrintPosition
{
    *ComboBox: CMB_D024_PrintPosition
    {
        *Resource: RESDLL.Layouts.130
        *Feature: PrintPosition
    }
    *EditBox: EDT_D024_Bitmap
    {
        *Resource: RESDLL.Layouts.107
        *Feature: PrintPositionBitmap
    }
    *PushButton: BTN_D024_Defaults
    {
        *Resource: RESDLL.Layouts.3110
        *Feature: Defaults
    }
}
*Dialog: DLG_D027_EMailJobConfirmation
{
    *EditBox: EDT_D027_EMailAddress
    {
        *Resource: RESDLL.Layouts.105
        *Feature: EMailAddress
    }
    *PushButton: BTN_D027_OK
    {
        *Resource: RESDLL.Layouts.1
        *Feature: OK
    }
}
*Dialog: DLG_D075_EnterURL
{
    *EditBox: EDT_D075_SpecifyURL
    {
        *Resource: RESDLL.Layouts.106
        *Feature: SpecifyURL
    }
    *PushButton: BTN_D075_OK
    {
        *Resource: RESDLL.Layouts.1
        *Feature: OK
    }
}
*Dialog: DLG_D078_Creep
{
    *ComboBox: CMB_D078_CreepPaperType
    {
        *Resource: RESDLL.Layouts.130
        *Feature: CreepPaperType
    }
    *RadioButtons: RBN_D078_Units
    {
        *Resource: RESDLL.Layouts.140
        *Feature: CreepUnits
        *RadioButton: RBN_D078_Units_Millimeter
        {
            *Resource: RESDLL.Layouts.141
        }
        *RadioButton: RBN_D078_Units_Inches
        {
            *Resource: RESDLL.Layouts.142
        }
        *RadioButton: RBN_D078_Units_Point
        {
            *Resource: RESDLL.Layouts.143
        }
    }
    *SpinEditBox: SPN_D078_CreepMarginSize
    {
        *Resource: RESDLL.Layouts.104
        *SubResource: RESDLL.Layouts.204
        *Feature: Margin
    }
}
)";

// Fixture for the tests that need real windows. It adds the features named in kUnitsLayout to the
// base fixture's model and starts several of them at values that differ from their defaults or
// from what a control will write, so that a write shows up in the options.
class CUnitControlsTest : public plvtest::CFieldsDialogTest
{
protected:
    void SetUp() override
    {
        // The base fixture is set up first, because the lines below add to its option table and
        // model.
        plvtest::CFieldsDialogTest::SetUp();
        t.Feature("TabMarginShift", {"LetterTemplate", "A4Template", "NoShift", "Custom"});
        t.options["TabMarginShift"] = "Custom";
        Integer("TabMarginShiftValue", 0, 500, 50);
        for (const char* units : {"Units", "CreepUnits"}) {
            t.Feature(units, {"Millimeter", "Inches", "Point"});
            t.featureAttributes[{units, "DefaultOption"}] = {"Millimeter"};
        }
        // Both position features start away from their defaults: "Adjust" against "NotAdjust" and
        // "kept" against "reset". A reset, or the lack of one, can therefore be seen in either.
        t.Feature("PrintPosition", {"NotAdjust", "Adjust"});
        t.options["PrintPosition"] = "Adjust";
        t.featureAttributes[{"PrintPosition", "DefaultOption"}] = {"NotAdjust"};
        t.options["PrintPositionBitmap"] = "kept";
        for (const char* position : {"PrintPosition", "PrintPositionBitmap"})
            t.featureAttributes[{position, "*OEMDataType:"}] = {"PRINTERDATA"};
        t.featureAttributes[{"PrintPositionBitmap", "DefaultOption"}] = {"reset"};
        Text("EMailAddress", 64);
        Text("SpecifyURL", 255);
        t.Feature("CreepPaperType", {"Normal", "Thick"});
        t.Feature("Creep", {"Off", "On"});
        // Neither creep size is set here, so a test supplies the sizes that it wants to be
        // readable.
        t.options["CreepSize"] = "3";
        model.data.strings[13093] = u"mm";
        model.data.strings[13094] = u"in";
        model.data.strings[35235] = u"pt";
    }
    // Every control re-reads the model, as after the settings-changed notice.
    void Sync()
    {
        for (const auto& control : made) {
            // SyncFromFeature takes the record by non-const reference, so each control gets a
            // fresh one and cannot pass changes on to the next.
            CMsgInfo record(kMsgSettingsChanged, 0, 0, dialog);
            control->SyncFromFeature(record);
        }
    }
    // The combo boxes of kUnitsLayout share the number 130, so this picks in whichever one is
    // open. Rows count from 0 in the order of the feature's options: row 2 of "TabMarginShift" is
    // "NoShift".
    void PickRow(int row) { PlvUserPickComboEntry(Item(130), row, true); }
};

// The cases form one sequence, each starting from the state the previous one left. "NoShift"
// expects "Millimeter" because the A4 row wrote it just before, and "Custom" expects 0 because
// "NoShift" did, so reordering the rows changes the expected results.
TEST_F(CUnitControlsTest, TabMarginPresetsFixTheShiftAndItsUnitAndOnlyCustomLetsThemBeEdited)
{
    model.SharedRules(kUnitsLayout);
    Open<CComboBox_TabMarginShift>("CMB_D046_TabMarginShift");
    Open<CSpinEditBox_TabMarginShiftValue>("SPN_D046_TabMarginShiftValue");
    Open<CRadioButtons_TabMarginShiftUnits>("RBN_D046_Units");
    Open<CStaticText_TabMarginShiftUnitsText>("TXT_D046_TabMarginShiftUnit", std::string("DLG_D046_TabPaper"),
                                              0);
    EXPECT_TRUE(IsWindowEnabled(Item(103))) << "custom: the value can be edited";

    struct CCase
    {
        int row;
        const char* value;
        const char* unit;
        bool enabled;
    };
    // No preset writes "Point", so the unit found after the first pick has to come from the
    // template.
    t.options["Units"] = "Point";
    const CCase cases[] = {
        {0, "127", "Inches", false},     // LetterTemplate
        {1, "127", "Millimeter", false}, // A4Template
        {2, "0", "Millimeter", false},   // NoShift: the unit as it was
        {3, "0", "Millimeter", true},    // Custom: the last value kept
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.row);
        PickRow(c.row);
        // The value is checked before Sync, so it has to come from the pick itself. The unit is
        // checked after it, because the radio group writes it while its state is computed.
        EXPECT_EQ(t.options["TabMarginShiftValue"], c.value);
        Sync();
        EXPECT_EQ(t.options["Units"], c.unit);
        EXPECT_EQ(IsWindowEnabled(Item(103)) != FALSE, c.enabled);
        EXPECT_EQ(IsWindowEnabled(Item(141)) != FALSE, c.enabled);
        EXPECT_EQ(IsWindowEnabled(Item(111)) != FALSE, c.enabled);
        EXPECT_EQ(SendMessageW(Item(std::string(c.unit) == "Inches" ? 142 : 141), BM_GETCHECK, 0, 0),
                  BST_CHECKED);
    }
    // The current preset picked again writes its value again.
    PickRow(2);
    // The model is changed behind the controls and Sync is not called, so the 0 expected below
    // comes from the second pick of the same row.
    t.options["TabMarginShiftValue"] = "40";
    PickRow(2);
    EXPECT_EQ(t.options["TabMarginShiftValue"], "0");
}

// The two halves are linked: the Defaults button leaves "PrintPosition" at "NotAdjust", and the
// unit group opened afterwards is hidden because of that value.
TEST_F(CUnitControlsTest, PrintPositionDefaultsKeepTheBitmapAndItsUnitsHideWhenNotAdjusted)
{
    model.SharedRules(kUnitsLayout);
    Open<CButton_PrintPosition_Default>("BTN_D024_Defaults", std::string("DLG_D024_PrintPosition"));
    PlvUserClick(Item(3110));
    EXPECT_EQ(t.options["PrintPosition"], "NotAdjust");
    EXPECT_EQ(t.options["PrintPositionBitmap"], "kept");

    CloseControls();
    // "Inches" is not the default, so the change to "Millimeter" below shows that opening the
    // group resets its unit.
    t.options["Units"] = "Inches";
    // The layout has no D024 unit group, so the D046 entry serves. The rule comes from the class
    // given to Open and not from the name.
    auto* units = Open<CRadioButtons_PrintPositionUnits>("RBN_D046_Units");
    EXPECT_EQ(t.options["Units"], "Millimeter") << "the group starts from its default";
    EXPECT_EQ(units->GetDisplayState(), kDisplayHidden);
    EXPECT_FALSE(IsWindowVisible(Item(141)));
    t.options["PrintPosition"] = "Adjust";
    Sync();
    EXPECT_TRUE(IsWindowVisible(Item(141)));
}

// Two things decide whether OK is enabled: typing switches it at once by the text in the box, and
// a synchronisation sets it again by the address in the model. Both address boxes go through the
// same steps.
TEST_F(CUnitControlsTest, TheAddressBoxesHoldTheirOKButtonsHonest)
{
    model.SharedRules(kUnitsLayout);
    for (const auto& [box, id, feature] :
         {std::tuple<const char*, int, const char*>{"EDT_D027_EMailAddress", 105, "EMailAddress"},
          std::tuple<const char*, int, const char*>{"EDT_D075_SpecifyURL", 106, "SpecifyURL"}}) {
        SCOPED_TRACE(box);
        CloseControls();
        t.options[feature] = "";
        if (std::string(feature) == "EMailAddress") {
            Open<CEditBox_EmailAddress>(box);
            Open<CButton_EmailAddressOk>("BTN_D027_OK", std::string("DLG_D027_EMailJobConfirmation"));
        } else {
            Open<CEditBox_URL>(box);
            Open<CButton_URLOk>("BTN_D075_OK", std::string("DLG_D075_EnterURL"));
        }
        // Both OK buttons have the resource number 1, which is IDOK, so one lookup serves both
        // dialogs.
        EXPECT_FALSE(IsWindowEnabled(Item(IDOK))) << "an empty address in the model dims OK";
        SetFocus(Item(id));
        PlvUserType(u"h");
        EXPECT_TRUE(IsWindowEnabled(Item(IDOK))) << "typing enables it at once";
        PlvUserKey(VK_BACK);
        EXPECT_FALSE(IsWindowEnabled(Item(IDOK))) << "deleting the last character dims it";
        // The typed character is in the box but not yet in the model, so the two disagree when
        // Sync runs, and the model's side wins.
        PlvUserType(u"x");
        Sync();
        EXPECT_FALSE(IsWindowEnabled(Item(IDOK)))
            << "the model's empty address dims it at every synchronisation";
        // Start 0 and end -1 select the whole text, so the delete removes the "x" before the
        // controls are closed for the next pass.
        SendMessageW(Item(id), EM_SETSEL, 0, -1);
        PlvUserKey(VK_DELETE);
    }
}

TEST_F(CUnitControlsTest, TheWebAddressBoxRefusesWhatIsNoHttpAddress)
{
    model.SharedRules(kUnitsLayout);
    Open<CEditBox_URL>("EDT_D075_SpecifyURL");
    // The count is taken before the refused entries because the records may already hold boxes.
    // The check below asks for at least one more, not for one per entry.
    const size_t boxes = PlvMessageBoxRecords().size();
    for (const std::u16string refused :
         {u"file:///etc/passwd", u"C:\\Windows\\System32\\cmd.exe", u"javascript:x"}) {
        Retype(106, refused);
        EXPECT_EQ(t.options["SpecifyURL"], "") << WStringToUtf8(refused);
    }
    EXPECT_GT(PlvMessageBoxRecords().size(), boxes) << "the box's input error";
    Retype(106, u"https://example.org/account");
    EXPECT_EQ(t.options["SpecifyURL"], "https://example.org/account");
}

// No key is sent: the test calls Revalidate directly, with the focus in the box.
TEST_F(CUnitControlsTest, F1InTheMailBoxMovesTheFocusToItsTargetAndSkipsTheCheck)
{
    model.SharedRules(kUnitsLayout);
    auto* box = Open<CEditBox_EmailAddress>("EDT_D027_EMailAddress");
    // The layout has no control with the number kEmailHelpTarget, so the test makes one as a child
    // of the dialog for the focus to move to, and destroys it at the end.
    const HWND target =
        CreateWindowExW(0, u"Button", u"", WS_CHILD | WS_VISIBLE | WS_TABSTOP, 0, 0, 10, 10, dialog,
                        reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(kEmailHelpTarget)), nullptr, nullptr);
    SetFocus(Item(105));
    EXPECT_FALSE(box->IsCancelling());
    EXPECT_TRUE(box->Revalidate());
    EXPECT_EQ(GetFocus(), target);
    EXPECT_TRUE(box->IsCancelling()) << "the address is not checked while the focus goes there";
    DestroyWindow(target);
}

// The size starts at 3 and "Normal" has 12, so opening the box already overwrites it. After the
// size is put back to 3, picking "Thick" changes the type but keeps 3, since no size can be read
// for it, and returning to "Normal" writes 12 again.
TEST_F(CUnitControlsTest, TheCreepPaperTypeWritesOnlyASizeItCouldReadAndItsUnitsFollowCreep)
{
    model.SharedRules(kUnitsLayout);
    t.options["NormalPaperCreepSize"] = "12"; // the thick size cannot be read
    Open<CComboBox_CreepPaperType>("CMB_D078_CreepPaperType");
    EXPECT_EQ(t.options["CreepSize"], "12") << "the current type's size at the first state";
    t.options["CreepSize"] = "3";
    PickRow(1);
    EXPECT_EQ(t.options["CreepPaperType"], "Thick");
    EXPECT_EQ(t.options["CreepSize"], "3");
    PickRow(0);
    EXPECT_EQ(t.options["CreepSize"], "12");

    // Set before the group is opened, so the dimming has to be there from the first state, without
    // a Sync.
    t.options["Creep"] = "Off";
    Open<CRadioButtons_CreepSettingUnits>("RBN_D078_Units");
    EXPECT_FALSE(IsWindowEnabled(Item(141)));
    t.options["Creep"] = "On";
    Sync();
    EXPECT_TRUE(IsWindowEnabled(Item(141)));
}

// In millimetres the maximum 500 has a shown step of 10 and moves by half of it to 505. In points
// 500 tenths are 50 mm, or 50 / 25.4 * 72 = 141.7, which rounds to 142 with no half step added.
TEST_F(CUnitControlsTest, TheCreepMarginRangeTakesHalfAStepOnlyWhereDecimalsAreHidden)
{
    model.SharedRules(kUnitsLayout);
    struct CCase
    {
        const char* units;
        INT32 maximum;
    };
    // 0 to 500 tenths of a millimetre, shown in whole units.
    for (const CCase& c : {CCase{"Millimeter", 505}, CCase{"Point", 142}}) {
        SCOPED_TRACE(c.units);
        CloseControls();
        t.options["Units"] = c.units;
        auto* margin = Open<CSpinEditBox_CreepMarginSize>("SPN_D078_CreepMarginSize");
        // The minimum starts at -1 and the maximum at 0, values that no case expects, so the
        // checks pass only if GetRange writes both.
        INT32 maximum = 0, minimum = -1;
        margin->GetRange(maximum, minimum);
        EXPECT_EQ(maximum, c.maximum);
        EXPECT_EQ(minimum, 0) << "zero stays";
    }
}

} // namespace
} // namespace Zqpf

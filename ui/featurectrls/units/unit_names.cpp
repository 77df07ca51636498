/*
 * Ties control names to the functions that make their controls, in three tables, and hands each
 * table to the named-control registry with an order number. A row pairs one name with a maker
 * instantiated for one class, so the class behind a name is fixed at compile time. The order comes
 * from a tab or dialog number, and RegisterUnitAndAddressControls passes the three groups on by
 * address.
 */
#include "ui/featurectrls/units/unit_names.h"

#include "ui/featurectrls/address/address_controls.h"
#include "ui/featurectrls/creep/creep_controls.h"
#include "ui/featurectrls/fax/fax_controls.h"
#include "ui/featurectrls/options/options_controls.h"
#include "ui/featurectrls/units/units_controls.h"

#include "ui/controls/factory/named_controls.h"
#include "ui/controls/factory/named_makers.h"

namespace Zqpf {

namespace {

using namespace NamedMakers;

// Several names share a class: both D024 shift texts make CStaticText_PrintPositionUnits and the
// three Defaults buttons make CButton_PrintPosition_Default, so a change to such a class reaches
// every row that lists it.
constexpr CNamedControlRow kUnitRows[] = {
    {"RBN_D024_Units", &Make<CRadioButtons_PrintPositionUnits>},
    {"TXT_D024_UpDownShift", &MakeText<CStaticText_PrintPositionUnits, 0>},
    {"TXT_D024_LeftRightShift", &MakeText<CStaticText_PrintPositionUnits, 0>},
    {"RBN_D025_Units", &Make<CRadioButtons_BookletFinishingUnits>},
    {"TXT_D025_CenterMarginsUnit", &MakeText<CStaticText_BookletFinishingUnits, 0>},
    {"RBN_D016_Units", &Make<CRadioButtons_BookletCreationUnits>},
    {"TXT_D016_CenterMarginsUnit", &MakeText<CStaticText_BookletCreationUnits, 0>},
    {"BTN_T005_Defaults", &MakeButton<CButton_PrintPosition_Default>},
    {"BTN_D024_Defaults", &MakeButton<CButton_PrintPosition_Default>},
    {"BTN_C006_Defaults", &MakeButton<CButton_PrintPosition_Default>},
    {"CMB_D046_TabMarginShift", &Make<CComboBox_TabMarginShift>},
    {"SPN_D046_TabMarginShiftValue", &Make<CSpinEditBox_TabMarginShiftValue>},
    {"RBN_D046_Units", &Make<CRadioButtons_TabMarginShiftUnits>},
    {"TXT_D046_TabMarginShiftUnit", &MakeText<CStaticText_TabMarginShiftUnitsText, 0>},
};
// At the place of the graphics tab, whose Defaults button comes first of the print-position ones.
constexpr INT kUnitOrder = NamedGroupOfTab(5);
const CNamedControlGroup kUnitGroup{kUnitOrder, kUnitRows};

// The paper-type and margin-size rows come in pairs, D078 and D061, with one class for both names,
// while the unit group here has a row for D078 alone.
constexpr CNamedControlRow kCreepAndAddressRows[] = {
    {"RBN_D078_Units", &Make<CRadioButtons_CreepSettingUnits>},
    {"CMB_D078_CreepPaperType", &Make<CComboBox_CreepPaperType>},
    {"CMB_D061_CreepPaperType", &Make<CComboBox_CreepPaperType>},
    {"SPN_D078_CreepMarginSize", &Make<CSpinEditBox_CreepMarginSize>},
    {"SPN_D061_CreepMarginSize", &Make<CSpinEditBox_CreepMarginSize>},
    {"EDT_D075_SpecifyURL", &Make<CEditBox_URL>},
    {"BTN_D075_OK", &MakeButton<CButton_URLOk>},
    {"EDT_D027_EMailAddress", &Make<CEditBox_EmailAddress>},
    {"BTN_D027_OK", &MakeButton<CButton_EmailAddressOk>},
    {"BTN_T012_FaxExeTool", &MakeButton<CButton_FaxExeTool>},
};
// At the place of the fax tab, the first display of these rows.
constexpr INT kCreepAndAddressOrder = NamedGroupOfTab(12);
constexpr CNamedControlRow kOptionsRows[] = {
    {"LST_D032_InstallableOptionList", &Make<CListBox_OptionList>},
    {"ST_D032_ProductName", &MakeText<CStaticText_ProductName, 0>},
    {"CMB_D032_SettingsToChange", &Make<CComboBox_SettingsToChange>},
    {"BTN_D032_OptionsDefault", &MakeButton<CButton_DefaultOptions>},
    {"BTN_D038_GetPrinterInfomation", &MakeButton<CButton_GetprinterInfomation>},
    {"RBN_D038_BiDirectionalCommunication", &Make<CRadioButtons_BiDirectionalCommunication>},
    {"EDT_D038_ADCResult", &Make<CEdit_ADCResult>},
};
// The number matches the D032 rows. The D038 rows take the same place, since a group has one order
// for all its rows.
constexpr INT kOptionsOrder = NamedGroupOfDialog(32);
const CNamedControlGroup kOptionsGroup{kOptionsOrder, kOptionsRows};
const CNamedControlGroup kCreepAndAddressGroup{kCreepAndAddressOrder, kCreepAndAddressRows};

} // namespace

// Passes pointers to constants at namespace scope, which outlive the call, so a registry that
// keeps the pointers still finds the rows later. Groups built as local variables would be gone by
// then.
void RegisterUnitAndAddressControls()
{
    RegisterNamedControls(&kUnitGroup);
    RegisterNamedControls(&kCreepAndAddressGroup);
    RegisterNamedControls(&kOptionsGroup);
}

} // namespace Zqpf

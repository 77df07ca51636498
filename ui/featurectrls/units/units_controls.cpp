/*
 * Makes unit and margin-shift controls follow other features of the model. The constraint handlers
 * read another feature's option and turn it into a level, 9 or 10, that replaces the wrapped
 * handler's, or into 0 to let that one stand. The tab-margin controls share two lookups from a
 * preset to its value and unit: the combo box writes the value on a pick, the spin box writes it
 * again when it synchronises, and the radio group writes the unit when its state is computed.
 */
#include "ui/featurectrls/units/units_controls.h"

#include "ui/controls/base/CMsgInfo.h"
#include "ui/controls/commands/CUICmd_Default.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"

namespace Zqpf {

namespace {

constexpr INT kDimmed = 9;
constexpr INT kHidden = 10;

} // namespace

bool CCstHandler_UnitRule::Read(const char* feature, std::string& option) const
{
    return m_data && SUCCEEDED(m_data->GetOptionString(feature, option));
}

// A nonzero rule wins whatever the wrapped level is, even a higher one: wrapped 10 with rule 9
// gives 9. With wrapped 6, the booklet rule gives 9 for a PageLayout of "Poster" and leaves 6 for
// "Booklet".
INT CCstHandler_UnitRule::GetFeatureConstraintLevel(const char* feature)
{
    const INT wrapped = CCstHandler_Override::GetFeatureConstraintLevel(feature);
    const INT rule = Rule();
    return rule ? rule : wrapped;
}

INT CCstHandler_PrintPositionUnits::Rule()
{
    std::string position;
    return Read("PrintPosition", position) && position == "NotAdjust" ? kHidden : 0;
}

INT CCstHandler_BookletFinishingUnits::Rule()
{
    std::string layout;
    return Read("PageLayout", layout) && layout != "Booklet" ? kDimmed : 0;
}

INT CCstHandler_BookletFinishingUnitsText::Rule()
{
    std::string margin;
    return Read("CenterMargin", margin) && margin == "Off" ? kDimmed : 0;
}

INT CCstHandler_TabMarginShift::Rule()
{
    std::string preset;
    return Read("TabMarginShift", preset) && preset == "Custom" ? 0 : kDimmed;
}

void CButton_PrintPosition_Default::ExecuteDefault()
{
    CUICmd_Default_PrintPosition(m_data, m_owner ? m_owner->sheetKind : CSystemUIInfo::kDocumentSheet, 0,
                                 GetDisplayName())
        .Execute();
}

bool TabMarginPresetValue(const std::string& preset, INT& value)
{
    if (preset == "LetterTemplate" || preset == "A4Template") {
        value = 127;
        return true;
    }
    if (preset == "NoShift") {
        value = 0;
        return true;
    }
    return false;
}

std::string TabMarginPresetUnit(const std::string& preset)
{
    if (preset == "LetterTemplate") return "Inches";
    if (preset == "A4Template") return "Millimeter";
    return {};
}

// For "Custom" the lookup returns false, so nothing is written and the last value stays, for
// example 0 after "NoShift".
LRESULT CComboBox_TabMarginShift::ExecuteAction(INT optionIndex)
{
    const CDspInfo* info = GetAttachedObject();
    INT value = 0;
    if (info && m_data && TabMarginPresetValue(info->GetOption(optionIndex), value))
        m_data->SetOptionInt("TabMarginShiftValue", value);
    return 0;
}

CSpinEditBox_TabMarginShiftValue::CSpinEditBox_TabMarginShiftValue(CSystemUIInfo* owner, IDataMgr* data,
                                                                   HWND dialog, const std::string& name)
    : CSpinEditBox_Decimal(owner, data, dialog, name, 1, 10, true)
{
}

CSpinEditBox_TabMarginShiftValue::~CSpinEditBox_TabMarginShiftValue()
{
    // The body runs before m_handler is destroyed, so the display information is detached while
    // its handler still exists.
    SetAttachedObject(nullptr);
}

bool CSpinEditBox_TabMarginShiftValue::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject() && m_handler) return true;
    return BindThroughHandler(*this, m_data, m_handler, CSpinEditBox_Decimal::InitControl(toolTip));
}

LRESULT CSpinEditBox_TabMarginShiftValue::SyncFromFeature(CMsgInfo& message)
{
    std::string preset;
    INT value = 0;
    if (m_data && SUCCEEDED(m_data->GetOptionString("TabMarginShift", preset)) &&
        TabMarginPresetValue(preset, value))
        m_data->SetOptionInt("TabMarginShiftValue", value);
    // Comes after the write, so the field synchronises with the preset's value already in the
    // model.
    return CSpinEditBox_Decimal::SyncFromFeature(message);
}

BYTE CRadioButtons_TabMarginShiftUnits::GetStateFlags()
{
    (void)CRadioButtons_RuledUnits::GetStateFlags();
    CDspInfo* info = GetAttachedObject();
    std::string preset;
    if (info && m_data && SUCCEEDED(m_data->GetOptionString("TabMarginShift", preset))) {
        const std::string unit = TabMarginPresetUnit(preset);
        // The unit is empty for "NoShift" and "Custom", which ends the loop before its first pass
        // and leaves the selection alone.
        for (INT i = 0; !unit.empty() && i < info->GetOptionCount(); ++i) {
            if (info->GetOption(i) != unit) continue;
            // ApplyValue takes no argument, so the index has to be set before it.
            info->SetSelectedIndex(i);
            info->ApplyValue();
            break;
        }
    }
    return 1;
}

} // namespace Zqpf

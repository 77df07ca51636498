/*
 * Supplies the choices of the layout tab and the rules for applying them. The display informations
 * translate between a list index and a model option: the image order changes only the words shown,
 * while the page layout leaves "Booklet" out of its list and lets the booklet settings decide it.
 * The controls attach these objects unbound on first initialisation and fill them once a feature
 * is set. The buttons add focus handling after a command and a choice of defaults by page
 * language.
 */
#include "ui/dialogs/layout/layout_controls.h"

#include "ui/controls/base/CToolTip.h"
#include "ui/controls/buttons/CButton.h"
#include "ui/controls/combos/CComboBox.h"
#include "ui/controls/display/setting_rules.h"
#include "ui/dialogs/dialog_controls.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/dialogs/dialog.h"
#include "platform/errors.h"

#include <memory>
#include <utility>
#include <vector>

namespace Zqpf {

namespace {

constexpr UINT kTwoUpRegularHorzText = 13423;
constexpr UINT kTwoUpConverseHorzText = 13424;
// The constraint level that dims a control.
constexpr INT kDimmedLevel = 9;

} // namespace

// --- image order ------------------------------------------------------------------------------

CDspInfo_ImageOrder::CDspInfo_ImageOrder(IDataMgr* data, std::u16string regularHorz, std::u16string converseHorz)
    : CDspInfo_Select(data, nullptr), m_regularHorz(std::move(regularHorz)), m_converseHorz(std::move(converseHorz))
{
}

CDspInfo_ImageOrder::~CDspInfo_ImageOrder()
{
    m_regularHorz.clear();
    m_converseHorz.clear();
}

const std::u16string& CDspInfo_ImageOrder::GetOptionDisplayName(INT index) const
{
    // Decided on each call, so a changed "MultipleUp" alters the words without rebuilding the
    // list. The result is a reference into this object and lasts no longer than it does.
    if (IsSettingEqual(m_data, "MultipleUp", "2Up")) {
        const std::string& option = GetOption(index);
        if (option == "Regular_Horz") return m_regularHorz;
        if (option == "Converse_Horz") return m_converseHorz;
    }
    return CDspInfo_Select::GetOptionDisplayName(index);
}

bool BindImageOrderBox(CComboBox& box, IDataMgr* data, CToolTip* toolTip)
{
    // A second call keeps the attached object, and with it any binding and selection. It returns
    // true even if the first call found the feature unavailable.
    if (box.GetAttachedObject()) return true;
    std::u16string regularHorz, converseHorz;
    // Without a model both texts stay empty.
    if (data) {
        data->GetPlugInString(kTwoUpRegularHorzText, regularHorz);
        data->GetPlugInString(kTwoUpConverseHorzText, converseHorz);
    }
    // Unbound: the state-flag refresh binds it to the entry's feature.
    box.SetAttachedObject(std::make_unique<CDspInfo_ImageOrder>(data, regularHorz, converseHorz));
    box.SetToolTip(toolTip);
    if (box.IsFeatureAvailable()) return true;
    box.UpdateDisplayStateDefault();
    return false;
}

bool CComboBox_ImageOrder::InitControl(CToolTip* toolTip)
{
    return BindImageOrderBox(*this, m_data, toolTip);
}

bool CIconicComboBox_ImageOrder::InitControl(CToolTip* toolTip)
{
    return BindImageOrderBox(*this, m_data, toolTip);
}

// --- page layout ------------------------------------------------------------------------------

bool CDspInfo_PageLayout::SetFeature(const std::string& name)
{
    // Calls the root class directly, so the list is built here without "Booklet". An unchanged
    // binding returns early and keeps list and selection.
    if (!CDspInfo::SetFeature(name)) return false;
    ClearOptions();
    m_selected = 0;
    std::vector<std::string> names;
    // If the names cannot be read the list stays empty, yet the result is still true because the
    // binding changed.
    if (m_data && SUCCEEDED(m_data->GetOptionNames(m_feature, names, 0))) {
        for (const std::string& option : names) {
            // Skipping shifts the later indexes: "None", "Booklet", "Poster" become 0 for "None"
            // and 1 for "Poster", so an index here is not the model's.
            if (option == "Booklet") continue;
            std::u16string display;
            m_data->GetOptionDisplayNameW(m_feature, option, display);
            AddOption(option, display, kDisplayNormal);
        }
    }
    return true;
}

bool CDspInfo_PageLayout::ReloadValue()
{
    const std::string current = GetSettingOption(m_data, m_feature);
    // Starting at 0 makes "Booklet", or another unlisted option, select the first entry.
    INT index = 0;
    for (size_t i = 0; i < m_options.size(); ++i)
        if (m_options[i].name == current) index = static_cast<INT>(i);
    if (index == m_selected) return false;
    m_selected = index;
    return true;
}

bool CDspInfo_PageLayout::ApplyValue()
{
    if (!m_data) return false;
    const std::string current = GetSettingOption(m_data, m_feature);
    // Tested before the selection, so the booklet settings win over any picked button, even when
    // the list is empty.
    if (IsSettingEqual(m_data, "BookletLayout", "On")) {
        if (current != "Booklet") m_data->SetOptionString(m_feature, "Booklet");
        return true;
    }
    // Guards the indexing below, as an empty list has no valid selection.
    if (!ValidIndex(m_selected)) return false;
    const std::string& chosen = m_options[static_cast<size_t>(m_selected)].name;
    if (chosen == current) return false;
    m_data->SetOptionString(m_feature, chosen);
    return true;
}

bool CRadioButtons_PageLayout::InitControl(CToolTip* toolTip)
{
    if (GetAttachedObject()) return true;
    // Unbound: the state-flag refresh binds it; its buttons are tied to their entries there.
    SetAttachedObject(std::make_unique<CDspInfo_PageLayout>(m_data, nullptr));
    if (toolTip && GetControlWindow()) toolTip->AddTool(GetControlWindow());
    if (IsFeatureAvailable()) return true;
    UpdateDisplayStateDefault();
    return false;
}

// --- buttons ----------------------------------------------------------------------------------

LRESULT CButton_OpenBookletFinishing::OnCommand(CMsgInfo& message)
{
    // The base runs first, so the constraint level read below reflects what the command changed.
    const LRESULT result = CButton::OnCommand(message);
    ICstHandler* handler = m_data ? m_data->GetCstHandler() : nullptr;
    const std::string feature = GetFeatureName();
    // The focus moves only when the button itself has become dimmed; left on a disabled button, it
    // would leave the keyboard without a working target.
    if (handler && !feature.empty() && handler->GetFeatureConstraintLevel(feature.c_str()) == kDimmedLevel &&
        m_dialog) {
        // The button is dimmed now: the focus goes to the item before it in tab order.
        if (const HWND previous = GetNextDlgTabItem(m_dialog, GetControlWindow(), TRUE)) SetFocus(previous);
    }
    return result;
}

void ExecuteLayoutDefaults(CButton& button, IDataMgr* data)
{
    const std::string kind = GetSettingOption(data, "PDLKind");
    // The plain branch names CButton outright: this function is called from an ExecuteDefault
    // override, and a virtual call would come straight back here without end.
    if (kind == "PS" || kind == "PCL")
        button.ExecuteDefaultFuncID1646();
    else
        button.CButton::ExecuteDefault();
}

void CButton_DefaultLayoutWatermark::ExecuteDefault()
{
    ExecuteLayoutDefaults(*this, m_data);
}

} // namespace Zqpf

/*
 * Extends the framework's controls at a few points and leaves the rest to their bases. The
 * display-state overrides first copy the control's state to items it does not own, then let the
 * base update the control itself. The two entry fields narrow when text is checked and shorten
 * what a range message calls the field.
 */
#include "ui/featurectrls/graphics/graphics_tab_controls.h"

#include "framework/constraints/CCstMessage_Text.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/window.h"

namespace Zqpf {

namespace {

// The state of `control` on the toner-save label too, when the layout binds that label to
// `titleFeature`.
void FollowTonerSaveLabel(CCtrlBase& control, IDataMgr* data, const char* titleFeature)
{
    const INT state = control.GetDisplayState();
    std::string feature;
    // The layout decides which control leads the label: bound to "TonerSaveTitle" it follows the
    // check box, and the combo box leaves here.
    if (!data || !data->GetFeature("TXT_T005_TonerSave", feature) || feature != titleFeature) return;
    std::u16string libraries;
    UINT id = 0;
    if (!data->GetResource("TXT_T005_TonerSave", "Resource", libraries, id)) return;
    if (const HWND label = GetDlgItem(control.GetDialogWindow(), static_cast<int>(id)))
        control.ApplyDisplayState(state, label);
}

} // namespace

void CSliderCtrl_AppZoomValue::UpdateDisplayStateDefault()
{
    const INT state = GetDisplayState();
    for (int id = kAppZoomFirstItemId; id <= kAppZoomLastItemId; ++id)
        if (const HWND item = GetDlgItem(GetDialogWindow(), id)) ApplyDisplayState(state, item);
    CSliderCtrl::UpdateDisplayState(nullptr);
}

void CCheckBox_TonerSave::UpdateDisplayStateDefault()
{
    FollowTonerSaveLabel(*this, m_data, "TonerSaveTitle");
    CCheckBox::UpdateDisplayState(nullptr);
}

CComboBox_TonerSave::~CComboBox_TonerSave() = default;

void CComboBox_TonerSave::UpdateDisplayStateDefault()
{
    FollowTonerSaveLabel(*this, m_data, "TonerSaveTitleComboBox");
    CComboBox::UpdateDisplayState(nullptr);
}

bool CEditBox_AppZoomValue::Validate()
{
    std::string display;
    // Without a readable display name the text is accepted unchecked, just as on another tab.
    if (!m_data || FAILED(m_data->GetOptionString("CurrentDisplay", display)) ||
        display.find("TAB_T005_Graphics") == std::string::npos)
        return true;
    return CEditBox_Value::Validate();
}

std::u16string DensityRangeLabel(const std::u16string& displayName)
{
    std::u16string label = RemoveMnemonic(displayName);
    // Cutting at the line feed precedes trimming, so a blank first line gives an empty label and
    // not text from the second.
    if (const size_t feed = label.find(u'\n'); feed != std::u16string::npos) label.resize(feed);
    const size_t first = label.find_first_not_of(u' ');
    label.erase(0, first == std::u16string::npos ? label.size() : first);
    if (const size_t placeholder = label.find(u"%s"); placeholder != std::u16string::npos) label.resize(placeholder);
    return label;
}

void CSpinEditBox_Density::ShowRangeError()
{
    if (!m_data) return;
    INT32 maximum = 0;
    INT32 minimum = 0;
    GetRange(maximum, minimum);
    // Minimum comes before maximum here, the reverse of GetRange.
    CCstMessage_01(*m_data, MessageLibraries(), m_dialog)
        .ShowMessage(DensityRangeLabel(GetFeatureDisplayName()), FormatValue(minimum), FormatValue(maximum));
}

} // namespace Zqpf

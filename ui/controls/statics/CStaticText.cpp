/*
 * Fills static dialog items from the settings model and keeps their display state current. The
 * work hangs on SyncFromFeature: the common version writes text only when GetStateFlags reports a
 * change, and the description text adds its own change to those flags. The unit text and the plain
 * static control replace that method, the first writing its item directly, the second writing no
 * text.
 */
#include "ui/controls/statics/CStaticText.h"

#include "ui/controls/info/CDspInfo.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/dialogs/dialog.h"
#include "platform/errors.h"

#include <list>

namespace Zqpf {

CStaticText::CStaticText(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                         const std::string& displayName, INT tag)
    : CCtrlBase(owner, data, dialog, name, tag), m_displayName(displayName)
{
}

CStaticText::~CStaticText() = default;

LRESULT CStaticText::RefreshBeforeFocus(CMsgInfo& message)
{
    return SyncFromFeature(message);
}

LRESULT CStaticText::SyncFromFeature(CMsgInfo&)
{
    if (GetStateFlags()) UpdateText();
    UpdateDisplayStateDefault();
    return 1;
}

int CStaticText::GetTitleId()
{
    return GetControlId();
}

// Does nothing, so ordinary texts keep the dialog's font; the group and title classes call the
// CCtrlBase version to get bold.
void CStaticText::SetBoldFont() {}

HWND CStaticText::GetTextWindow()
{
    return GetControlWindow();
}

void CStaticTextWithGroup::SetBoldFont()
{
    CCtrlBase::SetBoldFont();
}

void CStaticTextTitle::SetBoldFont()
{
    CCtrlBase::SetBoldFont();
}

BYTE CStaticTextDescription::GetStateFlags()
{
    BYTE flags = CStaticText::GetStateFlags();
    std::string option;
    if (!m_data || FAILED(m_data->GetOptionString(GetFeatureName(), option))) return flags;
    std::list<std::string> values;
    std::u16string description;
    if (SUCCEEDED(m_data->GetOptionAttributeString(GetFeatureName(), option, "*Description:", values)) &&
        !values.empty())
        description = Utf8ToWString(values.front());
    // An option without a description leaves the new text empty, so moving from a described option
    // to such a one also counts as a change and clears the item.
    if (description != m_description) {
        m_description = std::move(description);
        flags |= kFlagRebound;
    }
    return flags;
}

std::u16string CStaticTextDescription::GetDisplayText()
{
    SetText(m_description);
    return m_description;
}

LRESULT CStaticText_Units::SyncFromFeature(CMsgInfo&)
{
    // The result is dropped: the text below is written at every sync, changed or not.
    GetStateFlags();
    std::string units;
    UINT id = 0;
    if (m_data && SUCCEEDED(m_data->GetOptionString("Units", units))) {
        if (units == "Millimeter") id = 13093;
        if (units == "Inches") id = 13094;
        if (units == "Point") id = 35235;
    }
    std::u16string name;
    // A nonzero id implies that m_data was not null, so testing the id first also guards the call.
    // "Pica" leaves it 0 and blanks the item.
    if (id == 0 || !m_data->GetPlugInString(id, name)) name.clear();
    if (m_dialog) SetDlgItemTextW(m_dialog, GetControlId(), name.c_str());
    // The unit it names is the one selected, also for whoever reads the control's options.
    if (CDspInfo* info = GetAttachedObject()) info->ReloadValue();
    UpdateDisplayStateDefault();
    return 1;
}

INT CStaticText_Info::GetExternalDisplayState(INT state)
{
    return state;
}

CStaticControl::CStaticControl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CCtrlBase(owner, data, dialog, name, 3)
{
}

CStaticControl::~CStaticControl() = default;

LRESULT CStaticControl::RefreshBeforeFocus(CMsgInfo& message)
{
    return SyncFromFeature(message);
}

LRESULT CStaticControl::SyncFromFeature(CMsgInfo&)
{
    GetStateFlags();
    // Comes before the display state is updated, so that the update works from fresh rule results.
    if (CDspInfo* info = GetAttachedObject()) info->UpdateState();
    UpdateDisplayStateDefault();
    return 1;
}

LRESULT CStaticControl::ShowContextMenu(CMsgInfo&)
{
    return 0;
}

HWND CStaticControl::GetTextWindow()
{
    return nullptr;
}

} // namespace Zqpf

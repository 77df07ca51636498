/*
 * Keeps a check box and its feature in step in both directions. OnCommand reads the box and
 * selects an option; OnStateChanged reads the selected option and sets or clears the mark. Both
 * rely on OptionForState, so the two directions agree on which option means checked.
 */
#include "ui/controls/lists/CCheckBox.h"

#include "ui/controls/info/CDspInfo.h"

#include "framework/constraints/CCstMessageCreator.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"

namespace Zqpf {

CCheckBox::CCheckBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CCtrlBase(owner, data, dialog, name, 0)
{
}

CCheckBox::~CCheckBox() = default;

LRESULT CCheckBox::RefreshBeforeFocus(CMsgInfo& message)
{
    return SyncFromFeature(message);
}

// Names must match exactly, case included, and the first match wins: with the options Off, On,
// checked gives 1 and unchecked gives 0.
INT CCheckBox::OptionForState(bool checked)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 0;
    for (INT i = 0; i < info->GetOptionCount(); ++i) {
        const std::string& option = info->GetOption(i);
        if (option == (checked ? "On" : "Off") || option == (checked ? "True" : "False")) return i;
    }
    return 0;
}

LRESULT CCheckBox::OnCommand(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data || !m_dialog) return 1;
    CCstMessageCreator messages(*m_data, MessageLibraries(), m_dialog);
    const bool checked = IsDlgButtonChecked(m_dialog, GetControlId()) == BST_CHECKED;
    // SelectIndex takes a place among the visible options, so the option index is converted first:
    // On at index 2 with one hidden option before it becomes 1.
    info->SelectIndex(&messages, info->CountVisible(OptionForState(checked)));
    PostSettingsChanged(message);
    return 1;
}

void CCheckBox::OnStateChanged()
{
    CDspInfo* info = GetAttachedObject();
    if (info && m_dialog)
        CheckDlgButton(m_dialog, GetControlId(),
                       info->GetSelectedIndex() == OptionForState(true) ? BST_CHECKED : BST_UNCHECKED);
    UpdateDisplayStateDefault();
}

int CCheckBox::GetTitleId()
{
    return GetControlId();
}

void CCheckBox::SetBoldFont() {}

HWND CCheckBox::GetToolWindow()
{
    return GetControlWindow();
}

} // namespace Zqpf

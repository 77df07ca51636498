/*
 * Fills the watermark menu and carries out its New, Edit and Delete commands. Each command
 * override first lets CMenuEntry decide whether the id belongs to the entry, and answers false at
 * once if it does not. New and Edit then set the option "IsNewWatermark" and hand the id to
 * CMenuAction, which opens the editor, so the option must be written first. Delete works on the
 * watermark named by the option "wmName" and goes through the shared list instead.
 */
#include "ui/featurectrls/watermark/watermark_menus.h"

#include "ui/controls/factory/named_controls.h"
#include "ui/controls/factory/named_makers.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/watermarks/CWaterMarkList.h"

#include "framework/constraints/CCstMessage_Subject.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/message_box.h"

#include <memory>

namespace Zqpf {

namespace {

using namespace NamedMakers;

std::u16string CurrentName(IDataMgr* data)
{
    std::u16string name;
    // A missing data manager and a failed read both end as an empty name; the clear also drops
    // anything a failed read left in the string.
    if (!data || FAILED(data->GetOptionW("wmName", name))) name.clear();
    return name;
}

} // namespace

CMenuItems_Watermark::~CMenuItems_Watermark() = default;

void CMenuItems_Watermark::Prepare()
{
    // The info object is brought fully up to date before it is attached, because the base Prepare
    // builds the menu items from it. After the move the entry owns it and info is null.
    auto info = std::make_unique<CDspInfo_WaterMarkList>(m_data);
    info->SetFeature("Watermark");
    info->UpdateState();
    info->UpdateOptionStates();
    info->ReloadValue();
    SetAttachedObject(std::move(info));
    CMenuItems::Prepare();
}

CMenuAction_NewWM::CMenuAction_NewWM(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                     const std::string& name, WORD firstId)
    : CMenuAction(owner, data, dialog, name, firstId), m_list(CWaterMarkList::GetInstance(data))
{
}

CMenuAction_NewWM::~CMenuAction_NewWM() = default;

bool CMenuAction_NewWM::OnMenuCommand(UINT id)
{
    // CMenuEntry is called directly, past CMenuAction, so that the id is tested without opening
    // the editor yet.
    if (!CMenuEntry::OnMenuCommand(id)) return false;
    if (!m_data) return true;
    // With a capacity of 10, a list of 9 still opens the editor and a list of 10 brings the
    // message. The test counts the whole list, while the message names the user's share.
    if (m_list->GetCount() < m_list->GetCapacity(m_data)) {
        m_data->SetOptionString("IsNewWatermark", "True");
        return CMenuAction::OnMenuCommand(id);
    }
    CCstMessage_29(*m_data, MessageLibraries(), m_dialog, "Watermark",
                   static_cast<INT>(m_list->GetUserCapacity(m_data)))
        .Show();
    return true;
}

UINT CMenuAction_NewWM::GetItemState()
{
    return StateToMenuState(HasPermission() ? GetDisplayState() : kDisplayDisabled);
}

CMenuAction_EditWM::~CMenuAction_EditWM() = default;

bool CMenuAction_EditWM::OnMenuCommand(UINT id)
{
    if (!CMenuEntry::OnMenuCommand(id)) return false;
    // Overwrites a "True" left by an earlier New, which would otherwise still mark the edited
    // watermark as new.
    if (m_data) m_data->SetOptionString("IsNewWatermark", "False");
    return CMenuAction::OnMenuCommand(id);
}

CMenuAction_DelWM::CMenuAction_DelWM(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                     const std::string& name, WORD firstId)
    : CMenuAction(owner, data, dialog, name, firstId), m_list(CWaterMarkList::GetInstance(data))
{
}

CMenuAction_DelWM::~CMenuAction_DelWM() = default;

bool CMenuAction_DelWM::OnMenuCommand(UINT id)
{
    if (!CMenuEntry::OnMenuCommand(id)) return false;
    if (!m_data) return true;
    CCstMessage_36 question(*m_data, MessageLibraries(), m_dialog, "wmName");
    // Any answer but OK leaves the list alone, yet the command counts as handled.
    if (question.Show() != IDOK) return true;
    return SUCCEEDED(m_list->DeleteUserDefined(m_data, CurrentName(m_data)));
}

UINT CMenuAction_DelWM::GetItemState()
{
    INT state = GetDisplayState();
    // The list is asked only while the entry is still usable, so this test does not turn a hidden
    // entry into a grayed one.
    if (state != kDisplayDisabled && state != kDisplayHidden && m_list->IsPredefined(CurrentName(m_data)))
        state = kDisplayDisabled;
    if (!HasPermission()) state = kDisplayDisabled;
    return StateToMenuState(state);
}

void RegisterWatermarkMenuEntries()
{
    RegisterMenuEntryClass("CMenuItems_Watermark", &MakeEntry<CMenuItems_Watermark>);
    RegisterMenuEntryClass("CMenuAction_NewWM", &MakeEntry<CMenuAction_NewWM>);
    RegisterMenuEntryClass("CMenuAction_EditWM", &MakeEntry<CMenuAction_EditWM>);
    RegisterMenuEntryClass("CMenuAction_DelWM", &MakeEntry<CMenuAction_DelWM>);
}

} // namespace Zqpf

#include "ui/controls/edits/CEditBox_Summary.h"

#include "ui/controls/factory/CCtrCreator.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"
#include "platform/window.h"

namespace Zqpf {

CSubClass_Summary::~CSubClass_Summary() = default;

LRESULT CSubClass_Summary::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CONTEXTMENU || message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return 0;
    return CSubClassBase::WindowProc(window, message, wParam, lParam);
}

CEditBox_Summary::~CEditBox_Summary() = default;

LRESULT CEditBox_Summary::RefreshBeforeFocus(CMsgInfo& message)
{
    if (!m_subclass && GetControlWindow()) {
        m_subclass = std::make_unique<CSubClass_Summary>();
        m_subclass->SubclassWindow(GetControlWindow());
    }
    return CEditBox::RefreshBeforeFocus(message);
}

LRESULT CEditBox_Summary::OnCtlColorStatic(CMsgInfo& message)
{
    const auto dc = reinterpret_cast<HDC>(message.wParam);
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    SetBkColor(dc, GetSysColor(COLOR_WINDOW));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
}

LRESULT CEditBox_Summary::OnCommand(CMsgInfo& message)
{
    if (message.message != WM_COMMAND || HIWORD(message.wParam) != EN_SETFOCUS) return CEditBox::OnCommand(message);
    const HWND box = GetControlWindow();
    const HWND next = m_dialog ? GetNextDlgTabItem(m_dialog, box, FALSE) : nullptr;
    SetFocus(next && next != box ? next : nullptr);
    const std::string menu = GetMenuName();
    if (!menu.empty()) ShowMenu(message, menu);
    return 0;
}

std::string CEditBox_Summary::GetMenuName()
{
    return {};
}

void CEditBox_Summary::ShowMenu(CMsgInfo& message, const std::string& menu)
{
    // The menu opens below the box, as below the button it stands for.
    ShowMenuBelow(m_owner, m_data, m_dialog, menu, 1, GetControlWindow());
    PostSettingsChanged(message);
}

std::string CEditBox_PaperSummary::GetMenuName()
{
    std::u16string libraries;
    UINT id = 0;
    if (!m_data || !m_dialog || !m_data->GetResource("BTN_T003_SelectPaper", "Resource", libraries, id)) return {};
    const HWND button = GetDlgItem(m_dialog, static_cast<int>(id));
    return button && IsWindowEnabled(button) ? "MN_SelectPaper" : std::string();
}

} // namespace Zqpf

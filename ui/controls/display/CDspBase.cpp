/*
 * Ties a dialog window to the controls made for one layout item. AttachWindow comes first, since
 * CreateControls hands the stored window to each new control, and AddControl keeps those that
 * initialise. From then on HandleMessage sends a window message either to the one control that
 * FindControl picks or, for palette and settings changes, to all of them. The order of m_controls
 * is shared by everything here: it decides which control wins a message, which validates first and
 * how the hot-key letters are joined.
 */
#include "ui/controls/display/CDspBase.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/base/html_help.h"
#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/commctrl.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/htmlhelp.h"
#include "platform/window.h"

#include <list>

namespace Zqpf {

CDspBase::CDspBase(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission)
    : m_owner(owner), m_data(data), m_name(name), m_permission(permission)
{
}

// By the time this runs the derived part is gone, so the controls of a CDspBasic no longer exist
// when the pending items are deleted.
CDspBase::~CDspBase()
{
    DeleteChildren();
}

void CDspBase::SetContextObject(void* context)
{
    m_context = context;
}

const std::string& CDspBase::GetName()
{
    return m_name;
}

CSystemUIInfo* CDspBase::GetUIInfo()
{
    return m_owner;
}

IDataMgr* CDspBase::GetDataMgr()
{
    return m_data;
}

void* CDspBase::GetContextObject()
{
    return m_context;
}

bool CDspBase::IsFlagSet()
{
    return m_permission;
}

HANDLE CDspBase::GetHandle()
{
    return m_handle;
}

void CDspBase::SetHandle(HANDLE handle)
{
    m_handle = handle;
}

bool CDspBase::UseToolTip()
{
    std::string value;
    // Tool tips are on by default: without a data manager, or when the option cannot be read, the
    // answer is true. The comparison is exact, so "off" in small letters also leaves them on.
    return !m_data || FAILED(m_data->GetOptionString("pfsst_UseToolTip", value)) || value != "Off";
}

void CDspBase::DeleteChildren()
{
    m_pending.clear();
}

CDspBasic::CDspBasic(CSystemUIInfo* owner, IDataMgr* data, const std::string& name, bool permission)
    : CDspBase(owner, data, name, permission)
{
    // Without a data manager the display is still built, with resource id 0 and an empty title and
    // help topic.
    if (!m_data) return;
    if (!m_data->GetResource(m_name, "Resource", m_resourceLibraries, m_resourceId)) m_resourceId = 0;
    m_data->GetLayoutAttrID(m_helpTopic, "*HelpTopic:", m_name);
    std::u16string libraries;
    UINT title = 0;
    // A missing "Name" leaves the title empty from the start; the clear is for a string that was
    // named but could not be loaded.
    if (m_data->GetResource(m_name, "Name", libraries, title) && !m_data->LoadString(libraries, title, m_displayName))
        m_displayName.clear();
}

CDspBasic::~CDspBasic()
{
    // The controls go before the pending work and the tool tip they may point at.
    m_controls.clear();
}

void CDspBasic::SetInitialFocusItem(const std::string& entry)
{
    m_initialFocus = entry;
}

HWND CDspBasic::GetHwnd()
{
    return m_window;
}

UINT CDspBasic::GetResourceId()
{
    return m_resourceId;
}

const std::u16string& CDspBasic::GetDisplayName()
{
    return m_displayName;
}

void* CDspBasic::GetControlContext()
{
    return m_controlContext;
}

void CDspBasic::SetControlContext(void* context)
{
    m_controlContext = context;
}

bool CDspBasic::AddControl(std::unique_ptr<CCtrlBase> control)
{
    // A null control is how the creator says it has none for an entry, so it is refused here
    // rather than by each caller.
    if (!control) return false;
    CToolTip* tip = control->UseToolTip() ? &m_toolTip : nullptr;
    // The control joins the list only after it has initialised. Until then FindControl cannot
    // return it, so messages its own set-up causes are not routed to it. On failure the
    // parameter's unique_ptr deletes it on return.
    if (!control->InitControl(tip)) return false;
    m_controls.push_back(std::move(control));
    return true;
}

void CDspBasic::AttachWindow(HWND window)
{
    m_window = window;
    // The window holds a plain pointer that does not keep the display alive, so the display must
    // outlive the window's use of it.
    SetWindowLongPtrW(window, DWLP_USER, reinterpret_cast<LONG_PTR>(this));
    m_toolTip.Create(window, 256);
}

LRESULT CDspBasic::HandleMessage(CMsgInfo& message)
{
    switch (message.message) {
    case WM_DESTROY: return OnDestroy(message);
    case WM_DRAWITEM: return OnDrawItem(message);
    case WM_NOTIFY: return OnNotify(message);
    case WM_HELP: return OnHelp(message);
    case WM_CONTEXTMENU: return OnContextMenu(message);
    case WM_COMMAND: OnCommand(message); return 0;
    case WM_HSCROLL: OnHScroll(message); return 0;
    case WM_CTLCOLORSTATIC: return OnCtlColorStatic(message);
    case WM_QUERYNEWPALETTE:
    case WM_PALETTECHANGED:
    case kMsgSettingsChanged: return UpdateControls(message);
    case kMsgHotKey: UpdateHotKeyTable(); return 0;
    default: return 0;
    }
}

LRESULT CDspBasic::UpdateControls(CMsgInfo& message)
{
    // The rules run before the loop so that each control synchronises with their outcome and not
    // with the state before the change.
    if (m_data) m_data->Reevaluate();
    LRESULT result = 0;
    // The OR does not cut the loop short: a control that answers nonzero does not keep the later
    // ones from being synchronised.
    for (const std::unique_ptr<CCtrlBase>& control : m_controls) result |= control->SyncFromFeature(message);
    return result;
}

LRESULT CDspBasic::UpdateHotKeyTable()
{
    std::string letters;
    // The string is built anew from all controls each time, so letters of controls that no longer
    // report them drop out.
    for (const std::unique_ptr<CCtrlBase>& control : m_controls) letters += control->GetHotKeyLetters();
    if (m_data) m_data->SetOptionString("HotKeyTable", letters);
    return 1;
}

LRESULT CDspBasic::OnInitDialog(CMsgInfo&)
{
    return 0;
}

LRESULT CDspBasic::OnNotify(CMsgInfo& message)
{
    // For other messages lParam need not point to an NMHDR, so the check must come before the
    // cast, also when this is called directly and not through HandleMessage.
    if (message.message != WM_NOTIFY) return 0;
    const auto* header = reinterpret_cast<const NMHDR*>(message.lParam);
    if (!header) return 0;
    switch (header->code) {
    case NM_CLICK: return OnClick(message);
    case NM_DBLCLK: return OnDoubleClick(message);
    case LVN_ITEMCHANGED: return OnItemChanged(message);
    case LVN_KEYDOWN: return OnListKeyDown(message);
    case TTN_GETDISPINFOW: return OnGetToolTipText(message);
    case UDN_DELTAPOS: return OnDeltaPos(message);
    case DTN_DATETIMECHANGE: return OnDateTimeChange(message);
    default: return 0;
    }
}

// Defines a handler that finds the control concerned and calls its method of the same name, or
// answers 0 when no control matches. A handler that needs more than this, such as OnHelp with its
// search by title, is written out instead.
#define PLV_ROUTE(handler)                                                                                              \
    LRESULT CDspBasic::handler(CMsgInfo& message)                                                                       \
    {                                                                                                                   \
        CCtrlBase* control = FindControl(message);                                                                     \
        return control ? control->handler(message) : 0;                                                                 \
    }
PLV_ROUTE(OnDrawItem)
PLV_ROUTE(OnCommand)
PLV_ROUTE(OnHScroll)
PLV_ROUTE(OnDateTimeChange)
PLV_ROUTE(OnDeltaPos)
PLV_ROUTE(OnClick)
PLV_ROUTE(OnDoubleClick)
PLV_ROUTE(OnItemChanged)
PLV_ROUTE(OnListKeyDown)
PLV_ROUTE(OnGetToolTipText)
PLV_ROUTE(OnCtlColorStatic)
#undef PLV_ROUTE

LRESULT CDspBasic::SetInitialFocus(CMsgInfo& message)
{
    // Done before the early returns, so the controls are refreshed even when there is no item to
    // focus.
    for (const std::unique_ptr<CCtrlBase>& control : m_controls) control->RefreshBeforeFocus(message);
    // The answers follow the WM_INITDIALOG convention: nonzero lets the system focus its default
    // control, 0 says the focus has been set here.
    if (m_initialFocus.empty() || !m_data) return 1;
    std::u16string libraries;
    UINT id = 0;
    if (!m_data->GetResource(m_initialFocus, "Resource", libraries, id)) return 1;
    SetFocus(GetDlgItem(m_window, static_cast<int>(id)));
    return 0;
}

LRESULT CDspBasic::OnDestroy(CMsgInfo&)
{
    std::u16string file;
    if (!m_owner || !m_owner->GetHelpFile(file)) return 0;
    // Only when this file's help window is open are the help windows closed.
    if (CallHtmlHelp(GetDesktopWindow(), file + u">main", HH_GET_WIN_HANDLE, 0))
        CallHtmlHelp(nullptr, std::u16string(), HH_CLOSE_ALL, 0);
    return 0;
}

LRESULT CDspBasic::OnContextMenu(CMsgInfo& message)
{
    CCtrlBase* control = FindControl(message);
    // A click may land on a control's title, a separate window that FindControl does not test for;
    // the second search covers it.
    if (!control) control = FindControlByTitle(message);
    return control ? control->ShowContextMenu(message) : 0;
}

LRESULT CDspBasic::OnHelp(CMsgInfo& message)
{
    CCtrlBase* control = FindControl(message);
    if (!control) control = FindControlByTitle(message);
    return control ? control->HandleHelpKey(message) : 0;
}

bool CDspBasic::ValidateControls()
{
    std::string current;
    // Without a data manager or a readable "CurrentDisplay" the display counts as not current, and
    // the controls that validate only when current are skipped.
    const bool isCurrent = m_data && SUCCEEDED(m_data->GetOptionString("CurrentDisplay", current)) && current == m_name;
    for (const std::unique_ptr<CCtrlBase>& control : m_controls) {
        if (!isCurrent && control->ValidateOnlyWhenCurrent()) continue;
        // The first failure ends the pass, so the controls after it are not validated in this
        // call.
        if (!control->Validate()) return false;
    }
    return true;
}

bool CDspBasic::Validate()
{
    return ValidateControls();
}

bool CDspBasic::NotifyControlsLeave()
{
    for (const std::unique_ptr<CCtrlBase>& control : m_controls) control->OnLeave();
    return true;
}

CCtrlBase* CDspBasic::FindControl(const CMsgInfo& message)
{
    // 0 stands for no id. It stays 0 for messages that carry none, and the loop then matches by
    // window alone.
    int id = 0;
    if (message.message == WM_DRAWITEM) id = static_cast<int>(message.wParam);
    if (message.message == WM_NOTIFY && message.lParam)
        id = static_cast<int>(reinterpret_cast<const NMHDR*>(message.lParam)->idFrom);
    // The high word of wParam holds the notification code and must be cut off before comparing.
    if (message.message == WM_COMMAND) id = LOWORD(message.wParam);
    const HWND target = GetMessageTargetControl(message);
    for (const std::unique_ptr<CCtrlBase>& control : m_controls) {
        // Both tests are made on one control before the next is tried. If the first control
        // matches by id and the second by window, the first gets the message.
        if (target && control->IsControlWindow(target)) return control.get();
        if (id && control->IsControlId(id)) return control.get();
    }
    return nullptr;
}

CCtrlBase* CDspBasic::FindControlByTitle(const CMsgInfo& message)
{
    const HWND target = GetMessageTargetControl(message);
    for (const std::unique_ptr<CCtrlBase>& control : m_controls) {
        if (control->IsTitleWindow(target)) return control.get();
    }
    return nullptr;
}

void CDspBasic::CreateControls()
{
    if (!m_data) return;
    std::list<std::string> entries;
    if (!m_data->EnumLayout(m_name, entries, false)) return;
    CCtrCreator creator(m_owner, m_data);
    // The layout order becomes the order of m_controls. AddControl's answer is ignored, so an
    // entry without a control, or one that fails to initialise, does not stop the rest. The
    // control context must be set before this, as it is passed to each control here.
    for (const std::string& entry : entries) AddControl(creator.CreateControl(entry, m_window, m_name, m_controlContext));
}

} // namespace Zqpf

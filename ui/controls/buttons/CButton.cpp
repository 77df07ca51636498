/*
 * Turns a click on a dialog button into the action that its feature's "*Action:" attribute names:
 * opening a menu or a dialog, or running a defaults command. OnCommand reads the action, hands it
 * to the method that carries it out and then asks for the settings-changed notice. Separately,
 * Update puts ButtonProc over the button's window; it wraps raw messages in records for
 * WindowProc, which tracks presses through an option of the data manager. The derived buttons vary
 * the image, the menu's place and the text.
 */
#include "ui/controls/buttons/CButton.h"

#include "ui/controls/base/html_help.h"
#include "ui/controls/commands/CUICmd_Default.h"
#include "ui/controls/commands/CUICommand.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/controls/commands/open_dialog.h"
#include "ui/controls/factory/CCtrCreator.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/htmlhelp.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <list>

namespace Zqpf {

namespace {

// The plug-in string after the caption of a button that opens a dialog or menu.
constexpr INT kOpensSomethingTag = 4;
// The summary buttons' image in the "Layout" library.
constexpr WORD kSummaryIcon = 3045;

} // namespace

CButton::CButton(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                 const std::string& displayName)
    : CCtrlBase(owner, data, dialog, name, 0), m_displayName(displayName)
{
}

CButton::~CButton()
{
    if (m_subclassed && IsWindow(m_subclassed) &&
        GetWindowLongPtrW(m_subclassed, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&ButtonProc)) {
        SetWindowLongPtrW(m_subclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
        SetWindowLongPtrW(m_subclassed, GWLP_USERDATA, 0);
    }
}

LRESULT CButton::RefreshBeforeFocus(CMsgInfo& message)
{
    return SyncFromFeature(message);
}

// Answers 0 for Help and 1 otherwise. Help, or a feature without a readable action, returns before
// the settings-changed notice; any action reaches it, even one that matches no branch.
LRESULT CButton::OnCommand(CMsgInfo& message)
{
    const HWND button = GetControlWindow();
    if (GetFeatureName() == "Help") {
        ShowHelp();
        if (button) SetFocus(button);
        return 0;
    }
    std::list<std::string> action;
    if (!m_data || FAILED(m_data->GetFeatureAttributeString(GetFeatureName(), "*Action:", action)) ||
        action.empty())
        return 1;
    // The first word picks the branch and the second names what to open: "OpenMenu", "Sizes" opens
    // the menu "Sizes". With one word alone the second is empty.
    const std::string first = action.front();
    action.pop_front();
    const std::string second = action.empty() ? std::string() : action.front();
    if (first == "OpenMenu") {
        OpenMenu(second);
        if (button) SetFocus(button);
    } else if (first == "OpenDialog") {
        OpenActionDialog(second);
        if (button) SetFocus(button);
    } else if (first == "Default") {
        // The focus moves first here, so an edit box that still has it sends EN_KILLFOCUS before
        // the defaults command runs. In the other branches the focus follows the action.
        if (button) SetFocus(button);
        ExecuteDefault();
    } else {
        if (first == "DefaultAll") ExecuteDefaultAll();
        if (button) SetFocus(button);
    }
    PostSettingsChanged(message);
    return 1;
}

void CButton::Update(BYTE flags, bool)
{
    if (flags & kFlagRebound) OnBindingChanged();
    OnStateChanged();
    // Does nothing once a window is subclassed; if the button has no window yet, a later update
    // tries again.
    Subclass();
}

int CButton::GetTitleId()
{
    return GetControlId();
}

std::u16string CButton::GetDisplayText()
{
    // Starting from 0 keeps a tag set for an earlier action from lingering. "OpenVersions" stays
    // at 0 even when it counts as an open action.
    SetTag(0);
    if (IsOpenAction() && GetFeatureName() != "OpenVersions") SetTag(kOpensSomethingTag);
    return CCtrlBase::GetDisplayText();
}

void CButton::SetBoldFont() {}

// OK, Cancel, Help and buttons that open something keep the state they are given; the base class
// decides for the others.
INT CButton::GetExternalDisplayState(INT state)
{
    const std::string feature = GetFeatureName();
    if (feature == "OK" || feature == "Cancel" || feature == "Help" || IsOpenAction()) return state;
    return CCtrlBase::GetExternalDisplayState(state);
}

const std::string& CButton::GetDisplayName()
{
    return m_displayName;
}

void CButton::OpenMenu(const std::string& menu)
{
    ShowMenuBelow(m_owner, m_data, m_dialog, menu, 1, GetControlWindow());
}

void CButton::OpenActionDialog(const std::string& dialogName)
{
    if (!m_data) return;
    std::list<std::string> action;
    // The attribute is read again because OnCommand passes on just the second word. Three words
    // ask for the property sheet command, which also needs the dialog to be a CDspPropSheet;
    // otherwise the plain dialog command is made.
    const bool asSheet = SUCCEEDED(m_data->GetFeatureAttributeString(GetFeatureName(), "*Action:", action)) &&
                         action.size() == 3;
    IDataMgr* const data = m_data;
    // The lambda refers to these locals by reference, so it is valid only while this method runs.
    const std::string feature = GetFeatureName();
    (void)OpenDialogByName(m_owner, m_data, HasPermission(), dialogName, m_dialog,
                           [&](CDspDlg& dialog) -> std::unique_ptr<CUICmd_OpenDlg> {
                               if (auto* sheet = dynamic_cast<CDspPropSheet*>(&dialog); asSheet && sheet)
                                   return std::make_unique<CUICmd_OpenPropSheet>(sheet, data, feature);
                               return std::make_unique<CUICmd_OpenDlg>(&dialog, data);
                           });
}

// Without an owner the command is given the document sheet kind.
void CButton::ExecuteDefault()
{
    CUICmd_Default(m_data, m_owner ? m_owner->sheetKind : CSystemUIInfo::kDocumentSheet, m_displayName)
        .Execute();
}

void CButton::ExecuteDefaultFuncID1646()
{
    CUICmd_Default_FuncID1646(m_data, m_owner ? m_owner->sheetKind : CSystemUIInfo::kDocumentSheet,
                              m_displayName)
        .Execute();
}

void CButton::ExecuteDefaultAll()
{
    CUICmd_DefaultAll(m_data, m_owner ? m_owner->sheetKind : CSystemUIInfo::kDocumentSheet).Execute();
}

void CButton::ShowHelp()
{
    if (!m_data) return;
    std::string down;
    // The mark is taken back as it is read, so it holds off one showing and the next click brings
    // up the topic.
    if (SUCCEEDED(m_data->GetOptionString("IsHelpHotKeyDown", down)) && down == "True") {
        // F1 showed the help already.
        m_data->SetOptionString("IsHelpHotKeyDown", "False");
        if (GetControlWindow()) SetFocus(GetControlWindow());
        return;
    }
    std::string topic;
    m_data->GetLayoutAttrID(topic, "*HelpTopic:", m_displayName);
    if (topic.empty()) return;
    std::u16string file;
    if (m_owner) m_owner->GetHelpFile(file);
    // HTML Help takes a page as file::topic, so "a.chm" and "/b.htm" give "a.chm::/b.htm". Passing
    // the desktop as the caller keeps the dialog from owning the help window.
    CallHtmlHelp(GetDesktopWindow(), file + u"::" + Utf8ToWString(topic), HH_DISPLAY_TOPIC, 0);
}

HWND CButton::GetSubclassWindow()
{
    return GetControlWindow();
}

void CButton::Subclass()
{
    const HWND button = GetSubclassWindow();
    if (m_subclassed || !button) return;
    m_subclassed = button;
    // The object must be in place before the procedure is swapped, since ButtonProc finds it here
    // and gives a window without one the default handling.
    SetWindowLongPtrW(button, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_previousProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&ButtonProc)));
}

LRESULT CButton::ButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CButton*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo record(message, wParam, lParam, self->GetDialogWindow());
    return self->WindowProc(record);
}

// Goes by the feature's name, not its action: a button with the action "Default" passes if its
// feature is called "Defaults".
bool CButton::IsDefaultOrCancel()
{
    const std::string feature = GetFeatureName();
    return feature == "Defaults" || feature == "Cancel" || feature == "DefaultAll";
}

LRESULT CButton::WindowProc(CMsgInfo& message)
{
    // Not passed on to the button's own procedure. The value is the edit box's control id, kept
    // for a release outside the button.
    if (message.message == kMsgEditCheckPutOff) {
        m_pendingEditBox = static_cast<int>(message.lParam);
        return 1;
    }
    // The option is "True" from press to release. Its name is a key, so it must be spelled as here
    // wherever it is used.
    if (message.message == WM_LBUTTONDOWN && IsDefaultOrCancel() && m_data)
        m_data->SetOptionString("IsDefultCancelBtnDown", "True");
    if (message.message == WM_LBUTTONUP && IsDefaultOrCancel() && m_data) {
        m_data->SetOptionString("IsDefultCancelBtnDown", "False");
        // The button holds the mouse capture during a press, so the release can lie left of it or
        // above it: a low word of 65531 means x = -5.
        const int x = static_cast<SHORT>(LOWORD(message.lParam));
        const int y = static_cast<SHORT>(HIWORD(message.lParam));
        RECT client{};
        GetClientRect(GetSubclassWindow(), &client);
        // The right and bottom edges are exclusive: in a button 100 wide, x = 99 is inside and x =
        // 100 is outside.
        const bool outside = x < 0 || y < 0 || x >= client.right || y >= client.bottom;
        if (outside && m_pendingEditBox) {
            // The press was abandoned: the edit box runs the check it put off.
            PostMessageW(m_dialog, WM_COMMAND, MAKEWPARAM(m_pendingEditBox, EN_KILLFOCUS), 0);
            // Cleared so that the next abandoned press does not ask for the same check again.
            m_pendingEditBox = 0;
        }
    }
    if (!m_previousProc) return 0;
    // Runs last, so the option is already "False" when the button's own procedure handles the
    // release and sends the click.
    return CallWindowProcW(m_previousProc, GetSubclassWindow(), message.message, message.wParam,
                           message.lParam);
}

CButtonSummary::CButtonSummary(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                               const std::string& displayName, const std::string& anchor, INT value)
    : CButton(owner, data, dialog, name, displayName), m_anchor(anchor), m_value(value)
{
}

CButtonSummary::~CButtonSummary() = default;

LRESULT CButtonSummary::RefreshBeforeFocus(CMsgInfo& message)
{
    std::u16string libraries;
    if (m_data && GetControlWindow() && m_data->GetDefaultResourceDLL("Layout", libraries)) {
        if (const HMODULE module = m_data->FindResourceModule(libraries, kSummaryIcon, RT_GROUP_ICON)) {
            // LR_SHARED leaves the icon to the system, so nothing here destroys it, and repeated
            // refreshes reuse the loaded icon.
            const HANDLE icon =
                LoadImageW(module, MAKEINTRESOURCEW(kSummaryIcon), IMAGE_ICON, 0, 0, LR_SHARED);
            if (icon)
                SendMessageW(GetControlWindow(), BM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
        }
    }
    return SyncFromFeature(message);
}

// The menu opens below the control that m_anchor's resource id names in this dialog. If the id or
// the control is not found, it opens below the button itself.
void CButtonSummary::OpenMenu(const std::string& menu)
{
    HWND anchor = nullptr;
    std::u16string libraries;
    UINT id = 0;
    if (m_data && m_dialog && m_data->GetResource(m_anchor, "Resource", libraries, id))
        anchor = GetDlgItem(m_dialog, static_cast<int>(id));
    ShowMenuBelow(m_owner, m_data, m_dialog, menu, 1, anchor ? anchor : GetControlWindow());
}

// Sets the tag whatever the action is, and calls CCtrlBase directly because CButton's version
// would reset the tag first.
std::u16string CButton_DOT::GetDisplayText()
{
    SetTag(kOpensSomethingTag);
    return CCtrlBase::GetDisplayText();
}

} // namespace Zqpf

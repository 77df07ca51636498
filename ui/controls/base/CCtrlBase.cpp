/*
 * Ties one named layout entry to its dialog windows and to a CDspInfo that holds the bound
 * feature, and gives the default answers to dialog messages. The constructor finds the windows;
 * InitControl must follow to create m_info, and until then the methods fall back to empty text and
 * the normal state. A refresh runs from SyncFromFeature through GetStateFlags, which rebinds and
 * updates m_info, to Update, which redraws text and display state as needed. What is shown in the
 * end is decided by GetDisplayState from the feature's state, the owner's permission and the
 * feature's availability.
 */
#include "ui/controls/base/CCtrlBase.h"

#include "ui/controls/base/CLivingControls.h"
#include "ui/controls/base/CToolTip.h"
#include "ui/controls/base/html_help.h"
#include "ui/controls/commands/CUICommand.h"
#include "ui/controls/commands/open_dialog.h"
#include "ui/controls/display/CDspTab.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/menus/CMenuEntry.h"
#include "ui/controls/sheet/CSystemUIInfo.h"

#include "framework/foundation/strings.h"
#include "framework/foundation/text_helpers.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/commctrl.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/htmlhelp.h"
#include "platform/window.h"

#include <algorithm>
#include <list>
#include <vector>

namespace Zqpf {

namespace {

// True only with at least one value in the list, so callers may use front() without a check of
// their own. The list is cleared first and so never carries values over from an earlier query.
bool FirstValues(IDataMgr* data, const std::string& feature, const char* attribute,
                 std::list<std::string>* values)
{
    values->clear();
    return data && !feature.empty() &&
           SUCCEEDED(data->GetFeatureAttributeString(feature, attribute, *values)) && !values->empty();
}

bool OneOf(const std::string& name, std::initializer_list<const char*> names)
{
    return std::any_of(names.begin(), names.end(), [&](const char* n) { return name == n; });
}

// The character after the first '&' of a caption, in UTF-8; empty when there is none.
std::string MnemonicOf(const std::u16string& caption)
{
    const size_t amp = caption.find(u'&');
    // A caption that ends in '&' has no letter after it and also gives an empty result.
    if (amp == std::u16string::npos || amp + 1 >= caption.size()) return {};
    return WStringToUtf8(caption.substr(amp + 1, 1));
}

} // namespace

CCtrlBase::CCtrlBase(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name, INT tag)
    : m_owner(owner), m_data(data), m_dialog(dialog), m_name(name), m_tag(tag)
{
    std::u16string libraries;
    UINT id = 0;
    if (m_data && m_data->GetResource(m_name, "Resource", libraries, id)) {
        m_controlId = static_cast<int>(id);
        m_controlWindow = dialog ? GetDlgItem(dialog, m_controlId) : nullptr;
    }
    // Cleared so that the Title lookup does not start with the id of the control.
    id = 0;
    if (m_data && m_data->GetResource(m_name, "Title", libraries, id)) {
        m_titleId = static_cast<int>(id);
        m_titleWindow = dialog ? GetDlgItem(dialog, m_titleId) : nullptr;
    }
    // Paired with Leave in the destructor; each constructed control enters once.
    CLivingControls::Enter();
}

CCtrlBase::~CCtrlBase()
{
    // Released by hand because members are otherwise destroyed after the destructor body, which
    // would be after Leave.
    m_info.reset();
    CLivingControls::Leave();
}

// Creates m_info once; a later call finds it and does nothing. False means that the feature is not
// available and that both windows have been hidden.
bool CCtrlBase::InitControl(CToolTip* toolTip)
{
    if (m_info) return true;
    std::string feature;
    // A failed lookup still creates m_info, bound to an empty feature name, so the other methods
    // have an object to ask.
    if (!m_data || !m_data->GetFeature(m_name, feature)) feature.clear();
    m_info = CDspInfo::Create(m_data, feature, nullptr);
    if (toolTip && m_controlWindow) toolTip->AddTool(m_controlWindow);
    if (!IsFeatureAvailable()) {
        ApplyDisplayState(kDisplayHidden, nullptr);
        return false;
    }
    return true;
}

// With a window, only that window changes; with null, the control and its title change together.
// Disabled means visible but greyed, while hidden also disables.
void CCtrlBase::ApplyDisplayState(INT state, HWND window)
{
    const int show = state == kDisplayHidden ? SW_HIDE : SW_SHOW;
    const BOOL enable = state == kDisplayDisabled || state == kDisplayHidden ? FALSE : TRUE;
    if (window) {
        ShowWindow(window, show);
        EnableWindow(window, enable);
        return;
    }
    for (HWND each : {m_controlWindow, m_titleWindow}) {
        if (!each) continue;
        ShowWindow(each, show);
        EnableWindow(each, enable);
    }
}

void CCtrlBase::UpdateDisplayStateDefault()
{
    UpdateDisplayState(nullptr);
}

void CCtrlBase::UpdateDisplayState(HWND window)
{
    ApplyDisplayState(GetDisplayState(), window);
}

// Id 0 matches nothing, so a control without an id is not taken for the sender of a message that
// carries 0. The two window tests below treat null the same way.
bool CCtrlBase::IsControlId(int id)
{
    return id != 0 && id == m_controlId;
}

bool CCtrlBase::IsControlWindow(HWND window)
{
    return window && window == m_controlWindow;
}

bool CCtrlBase::IsTitleWindow(HWND window)
{
    return window && window == m_titleWindow;
}

bool CCtrlBase::ValidateOnlyWhenCurrent()
{
    return false;
}

bool CCtrlBase::Validate()
{
    return true;
}

bool CCtrlBase::Revalidate()
{
    return Validate();
}

LRESULT CCtrlBase::OnLeave()
{
    return 0;
}

LRESULT CCtrlBase::RefreshBeforeFocus(CMsgInfo&)
{
    return 0;
}

LRESULT CCtrlBase::SyncFromFeature(CMsgInfo&)
{
    // Has to come before ReloadValue: it may bind m_info to another feature, and the value must be
    // read for the new one.
    const BYTE flags = GetStateFlags();
    const bool valueChanged = m_info && m_info->ReloadValue();
    Update(flags, valueChanged);
    return 0;
}

LRESULT CCtrlBase::OnCommand(CMsgInfo&)
{
    return 0;
}

LRESULT CCtrlBase::OnHScroll(CMsgInfo&)
{
    return 0;
}

// Picks the source text by layout kind. The listed features have special captions; for the others
// the choice is between the plain feature name and the display text with its suffix. A static text
// outside the list leaves the source empty.
LRESULT CCtrlBase::OnGetToolTipText(CMsgInfo& message)
{
    auto* tip = reinterpret_cast<NMTTDISPINFOW*>(message.lParam);
    if (!tip) return 0;
    const std::string feature = GetFeatureName();
    const INT kind = m_data ? m_data->GetLayoutTypeID(m_name) : 0;
    std::u16string source;
    if (kind == kLayoutStaticText) {
        if (OneOf(feature, {"BiFoldSingleTitle", "BiFoldMultipleTitle", "CTriFoldSingleTitle",
                            "ZTriFoldSingleTitle", "2StapleTitle", "4StapleTitle", "PrintPositionTitle"}))
            source = GetDisplayText();
    } else if ((kind >= 9 && kind <= 13) || kind == 15 || kind == 18 || kind == 19 || kind == 24 ||
               kind == 25) {
        source = OneOf(feature, {"BookletFinishing", "BookletLayout", "BindEdge", "Divide", "Units"})
                     ? GetFeatureDisplayName()
                     : GetDisplayText();
    } else if (kind == kLayoutButton || kind == kLayoutMenuAction) {
        source = OneOf(feature, {"OK", "Cancel", "Defaults", "DefaultAll", "Help"}) ? GetFeatureDisplayName()
                                                                                    : GetDisplayText();
    } else {
        source = GetFeatureDisplayName();
    }
    // Kept in the member because lpszText receives a pointer and not a copy; a local string would
    // be gone before the tooltip reads it. The pointer holds until m_text changes again, which
    // GetDisplayText also does. The '&' marker is removed since a tooltip would show it.
    m_text = RemoveMnemonic(GetOptionDisplayName(source));
    tip->lpszText = m_text.data();
    return 0;
}

LRESULT CCtrlBase::OnDateTimeChange(CMsgInfo&)
{
    return 0;
}

LRESULT CCtrlBase::OnDeltaPos(CMsgInfo&)
{
    return 0;
}

LRESULT CCtrlBase::OnDrawItem(CMsgInfo&)
{
    return 0;
}

LRESULT CCtrlBase::OnCtlColorStatic(CMsgInfo&)
{
    return 0;
}

LRESULT CCtrlBase::OnClick(CMsgInfo&)
{
    return 0;
}

LRESULT CCtrlBase::OnDoubleClick(CMsgInfo&)
{
    return 0;
}

LRESULT CCtrlBase::OnItemChanged(CMsgInfo&)
{
    return 0;
}

LRESULT CCtrlBase::OnListKeyDown(CMsgInfo&)
{
    return 0;
}

// Answers 1 only when the menu was shown. Without a help topic there is nothing for it to open, so
// it returns before looking at the layout.
LRESULT CCtrlBase::ShowContextMenu(CMsgInfo& message)
{
    const std::string topic = GetHelpTopic();
    INT kind = 0;
    if (topic.empty() || !m_data) return 0;
    // A layout without the context menu shows none.
    if (!FindLayoutKind(m_data, "MN_ContextMenu", kind) || kind != kLayoutMenu) return 0;
    // Screen coordinates, negative left of and above the primary screen.
    const POINT point{static_cast<SHORT>(LOWORD(message.lParam)), static_cast<SHORT>(HIWORD(message.lParam))};
    CContextMenu shown(m_owner, m_data, m_dialog, "MN_ContextMenu", 1, topic);
    shown.Prepare();
    return shown.ShowAt(point) ? 1 : 0;
}

// Opens the control's help topic, unless the option says that the key has already been handled.
// That mark serves one message: it is reset here, so the next help key opens the topic again.
LRESULT CCtrlBase::HandleHelpKey(CMsgInfo&)
{
    std::string down;
    if (m_data && SUCCEEDED(m_data->GetOptionString("IsHelpHotKeyDown", down)) && down == "True") {
        // F1 showed the help already; this WM_HELP only gives the control its focus back.
        m_data->SetOptionString("IsHelpHotKeyDown", "False");
        if (m_controlWindow) SetFocus(m_controlWindow);
        return 0;
    }
    std::u16string file;
    if (m_owner) m_owner->GetHelpFile(file);
    const std::string topic = GetHelpTopic();
    if (!topic.empty())
        CallHtmlHelp(GetDesktopWindow(), file + u"::" + Utf8ToWString(topic), HH_DISPLAY_TOPIC, 0);
    return 0;
}

// Tooltips are on by default; only a stored value of exactly "Off" turns them off, and a missing
// option or data manager leaves them on.
bool CCtrlBase::UseToolTip()
{
    std::string value;
    return !m_data || FAILED(m_data->GetOptionString("pfsst_UseToolTip", value)) || value != "Off";
}

// Collects the letters that reach this control. A caption with '&' decides alone: "Save &As" gives
// "A". Without one, a selection control offers the letters of its options, and other kinds give
// none.
std::string CCtrlBase::GetHotKeyLetters()
{
    std::string letters;
    if (!m_info || m_info->GetDisplayState() == kDisplayDisabled ||
        m_info->GetDisplayState() == kDisplayHidden)
        return letters;
    const std::u16string caption = GetOptionDisplayName(m_info->GetFeatureDisplayName());
    if (caption.find(u'&') != std::u16string::npos) return MnemonicOf(caption);
    if (!dynamic_cast<CDspInfo_Select*>(m_info.get())) return letters;
    for (INT i = 0; i < m_info->GetOptionCount(); ++i) {
        const INT state = m_info->GetOptionState(i);
        if (state == kDisplayDisabled || state == kDisplayHidden) continue;
        const std::u16string option = GetOptionDisplayName(m_info->GetOptionDisplayName(i));
        // The first usable option without a marker ends the search, but the letters found so far
        // stay: "&Left", "Right", "&Top" gives "L". Disabled and hidden options were skipped above
        // and do not end it.
        if (option.find(u'&') == std::u16string::npos) break;
        letters += MnemonicOf(option);
    }
    return letters;
}

// Besides reporting, this brings m_info up to date, so it is not a plain query. The rebind goes
// first so that both state updates work on the feature now bound.
BYTE CCtrlBase::GetStateFlags()
{
    BYTE flags = 0;
    if (RebindFeature()) flags |= kFlagRebound;
    if (m_info && m_info->UpdateState()) flags |= kFlagStateChanged;
    if (m_info && m_info->UpdateOptionStates()) flags |= kFlagOptionStatesChanged;
    return flags;
}

void CCtrlBase::OnBindingChanged()
{
    UpdateText();
}

void CCtrlBase::OnStateChanged()
{
    UpdateDisplayStateDefault();
}

// A rebind refreshes the text and then, as its flag is nonzero, the state too. A changed value
// alone refreshes only the state.
void CCtrlBase::Update(BYTE flags, bool valueChanged)
{
    if (flags & kFlagRebound) OnBindingChanged();
    if (flags || valueChanged) OnStateChanged();
}

bool CCtrlBase::RebindFeature()
{
    if (!m_info) return false;
    std::string feature;
    // When the lookup fails, the name is cleared so that m_info does not stay bound to the
    // previous feature.
    if (!m_data || !m_data->GetFeature(m_name, feature)) feature.clear();
    return m_info->SetFeature(feature);
}

// Compares the width of the text on one line with the client width. The text must be strictly
// narrower: 100 pixels in a client area of 100 do not fit. With no window or no device context
// there is nothing to measure and the answer is true.
bool CCtrlBase::IsTextFitting(HWND window)
{
    if (!window) return true;
    WCHAR text[256] = {};
    // Reads at most 255 characters and the terminator; a longer text is measured by its beginning.
    const int length = GetWindowTextW(window, text, 256);
    RECT client{};
    GetClientRect(window, &client);
    const HDC dc = GetDC(window);
    if (!dc) return true;
    // Measured in the window's own font, as the window draws it.
    const HGDIOBJ font = reinterpret_cast<HGDIOBJ>(SendMessageW(window, WM_GETFONT, 0, 0));
    const HGDIOBJ previous = font ? SelectObject(dc, font) : nullptr;
    RECT needed{0, 0, 0, 0};
    // DT_CALCRECT only computes the rectangle and draws nothing.
    DrawTextW(dc, text, length, &needed, DT_CALCRECT | DT_SINGLELINE);
    // The old font goes back before the context is released, so the window's font does not stay
    // selected in it.
    if (previous) SelectObject(dc, previous);
    ReleaseDC(window, dc);
    return needed.right - needed.left < client.right - client.left;
}

bool CCtrlBase::HasAttachedObject()
{
    return m_info != nullptr;
}

void CCtrlBase::UpdateText()
{
    // Through GetTitleId: a static text or a button is its own title.
    const int title = GetTitleId();
    if (title && m_dialog) SetDlgItemTextW(m_dialog, title, GetDisplayText().c_str());
    // Comes after the text so that a title that was just relabelled gets its font in the same
    // step.
    SetBoldFont();
}

// The first "*Action:" value of the bound feature is the action's name. `action` is left alone
// when the answer is false.
bool CCtrlBase::IsActionControl(std::string& action)
{
    std::list<std::string> values;
    if (!FirstValues(m_data, GetFeatureName(), "*Action:", &values)) return false;
    action = values.front();
    return true;
}

bool CCtrlBase::IsOpenAction()
{
    std::string action;
    return IsActionControl(action) && (action == "OpenDialog" || action == "OpenMenu");
}

CSystemUIInfo* CCtrlBase::GetOwner()
{
    return m_owner;
}

IDataMgr* CCtrlBase::GetDataMgr()
{
    return m_data;
}

const std::string& CCtrlBase::GetName()
{
    return m_name;
}

CDspInfo* CCtrlBase::GetAttachedObject()
{
    return m_info.get();
}

void CCtrlBase::SetAttachedObject(std::unique_ptr<CDspInfo> info)
{
    m_info = std::move(info);
}

HWND CCtrlBase::GetDialogWindow()
{
    return m_dialog;
}

HWND CCtrlBase::GetControlWindow()
{
    return m_controlWindow;
}

HWND CCtrlBase::GetTitleWindow()
{
    return m_titleWindow;
}

int CCtrlBase::GetControlId()
{
    return m_controlId;
}

int CCtrlBase::GetTitleId()
{
    return m_titleId;
}

std::string CCtrlBase::GetFeatureName()
{
    return m_info ? m_info->GetFeatureName() : std::string();
}

INT CCtrlBase::GetFeatureState()
{
    return m_info ? m_info->GetDisplayState() : kDisplayNormal;
}

std::u16string CCtrlBase::GetFeatureDisplayName()
{
    return m_info ? m_info->GetFeatureDisplayName() : std::u16string();
}

void CCtrlBase::SetTag(INT tag)
{
    m_tag = tag;
}

INT CCtrlBase::GetTag()
{
    return m_tag;
}

void CCtrlBase::SetText(const std::u16string& text)
{
    m_text = text;
}

const std::u16string& CCtrlBase::GetText()
{
    return m_text;
}

// Joins the feature's name, in the variant for this control, with the plug-in string numbered by
// m_tag, and stores the result in m_text. Tag 0 means no suffix. If a suffix is asked for but
// cannot be loaded, the plain feature name is returned and m_text keeps its old value.
std::u16string CCtrlBase::GetDisplayText()
{
    std::u16string suffix;
    if (m_tag != 0 && (!m_data || !m_data->GetPlugInString(static_cast<UINT>(m_tag), suffix)))
        return GetFeatureDisplayName();
    m_text = GetOptionDisplayName(GetFeatureDisplayName()) + suffix;
    return m_text;
}

// Available means that the feature bound to this name is in the data manager's current list. No
// data manager, a failed query or an empty list all count as unavailable, which GetDisplayState
// turns into hidden.
bool CCtrlBase::IsFeatureAvailable()
{
    std::vector<std::string> names;
    std::string feature;
    if (!m_data || FAILED(m_data->GetFeatureNames(names)) || names.empty()) return false;
    if (!m_data->GetFeature(m_name, feature)) return false;
    return std::find(names.begin(), names.end(), feature) != names.end();
}

std::u16string CCtrlBase::GetOptionDisplayName(const std::u16string& text)
{
    std::u16string out;
    SelectStringVariant(out, m_name, text);
    return out;
}

// The offset is subtracted, so positive values move the window left and up. If one dialog base
// unit is 8 by 16 pixels, an offset of 4, 8 maps to 8, 16 pixels, and a window at 100, 50 goes to
// 92, 34. The size stays the same.
void CCtrlBase::MoveByDialogUnits(POINT offset, HWND window)
{
    if (!window || !m_dialog) return;
    // The dialog's own units (its font at the screen's resolution), as its template places the
    // controls.
    RECT units{0, 0, offset.x, offset.y};
    if (!MapDialogRect(m_dialog, &units)) return;
    RECT rect{};
    GetWindowRect(window, &rect);
    // GetWindowRect gives screen coordinates, while MoveWindow expects those of the parent's
    // client area for a child window.
    MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&rect), 2);
    MoveWindow(window, rect.left - units.right, rect.top - units.bottom, rect.right - rect.left,
               rect.bottom - rect.top, TRUE);
}

std::string CCtrlBase::GetHelpTopic()
{
    std::string topic;
    if (m_data) m_data->GetLayoutAttrID(topic, "*HelpTopic:", m_name);
    return topic;
}

// Runs the action attached to one option, not to the feature as IsActionControl reads it. Only
// "OpenDialog" is acted on; the value after it names the dialog, so "OpenDialog", "X" opens X.
// Other actions answer 0.
LRESULT CCtrlBase::ExecuteAction(INT optionIndex)
{
    if (!m_data || !m_info) return 0;
    std::list<std::string> values;
    if (FAILED(m_data->GetOptionAttributeString(GetFeatureName(), m_info->GetOption(optionIndex),
                                                "*Action:", values)) ||
        values.empty() || values.front() != "OpenDialog")
        return 0;
    values.pop_front();
    return OpenDialog(values.empty() ? std::string() : values.front());
}

LRESULT CCtrlBase::OpenDialog(const std::string& dialogName)
{
    // These locals are what the callback below uses. It captures them by reference, so it is valid
    // only while this call is running.
    IDataMgr* const data = m_data;
    const HWND owner = m_dialog;
    return static_cast<LRESULT>(OpenDialogByName(
        m_owner, m_data, HasPermission(), dialogName, m_dialog,
        [&](CDspDlg& dialog) { return MakeOpenDialogCommand(&dialog, data, dialogName, owner); }));
}

void CCtrlBase::SetBoldFont()
{
    if (!ApplyTitleFont() || !m_dialog) return;
    const HWND title = GetDlgItem(m_dialog, GetTitleId());
    if (!title) return;
    // Derived from the font the title has now, so face and size carry over. The handle comes from
    // CLivingControls and is not deleted here.
    const HFONT bold =
        CLivingControls::BoldFont(reinterpret_cast<HFONT>(SendMessageW(title, WM_GETFONT, 0, 0)));
    if (!bold) return;
    SendMessageW(title, WM_SETFONT, reinterpret_cast<WPARAM>(bold), FALSE);
}

// Bold titles are the default; only the value "True" of this negatively named attribute switches
// them off.
bool CCtrlBase::ApplyTitleFont()
{
    std::string value;
    return !m_data || FAILED(m_data->GetGlobalAttributeString("*SetTitleFont_NonBold:", value)) ||
           value != "True";
}

bool CCtrlBase::HasPermission()
{
    return !m_owner || m_owner->canChange;
}

// Decides what a user without permission still sees. On a device sheet, a feature whose data is
// external keeps its state; the printer-data kind must also have the DEVICE_COMMUNICATION
// property. Everything else drops to disabled.
INT CCtrlBase::GetExternalDisplayState(INT state)
{
    // Relies on the numeric order of the states: those from kDisplayDisabled up are kept, so the
    // fallback below cannot loosen them.
    if (state >= kDisplayDisabled) return state;
    if (!m_owner || m_owner->sheetKind != CSystemUIInfo::kDeviceSheet) return kDisplayDisabled;
    std::list<std::string> values;
    if (!FirstValues(m_data, GetFeatureName(), "*OEMDataType:", &values)) return kDisplayDisabled;
    if (values.front() == "EXTERNAL") return state;
    if (values.front() == "EXTERNAL_PRINTERDATA" &&
        FirstValues(m_data, GetFeatureName(), "*FeatureProperty:", &values) &&
        values.front() == "DEVICE_COMMUNICATION")
        return state;
    return kDisplayDisabled;
}

std::u16string CCtrlBase::MessageLibraries() const
{
    std::u16string libraries;
    // Cleared on failure so that a partly filled name is not passed on.
    if (m_data && !m_data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    return libraries;
}

INT CCtrlBase::GetDisplayState()
{
    INT state = m_info ? m_info->GetDisplayState() : kDisplayNormal;
    if (!HasPermission()) state = GetExternalDisplayState(state);
    // Applied last so that hidden wins: a normal feature that permission reduced to disabled is
    // still hidden when it is unavailable.
    if (!IsFeatureAvailable()) state = kDisplayHidden;
    return state;
}

} // namespace Zqpf

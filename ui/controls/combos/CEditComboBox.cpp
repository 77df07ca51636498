/*
 * Keeps three copies of a text in step: what the edit field shows, what the display information
 * holds, and what the model stores. Typing reaches only the display information; losing the focus
 * either applies the text to the model or, for a reported refusal, loads the stored text back into
 * the other two. The edit child is subclassed once, after a binding cycle, so that each of its
 * messages can be offered to the hot keys first. The favourites variant adds a mark, carried from
 * one list notification to the next, and checks names by character set and by a limit in
 * characters or bytes.
 */
#include "ui/controls/combos/CEditComboBox.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/keys/CHotKeyEvent.h"

#include "framework/foundation/text_helpers.h"
#include "framework/jobheader/CCheckStringCode.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/codepage.h"
#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace Zqpf {

namespace {

// Where the focus may go without the typed text being reported: Cancel and the Defaults and
// DefaultAll buttons of the dialogs.
constexpr int kQuietButtons[] = {2, 3110, 3033};

} // namespace

CEditComboBox::CEditComboBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CComboBox(owner, data, dialog, name)
{
}

CEditComboBox::~CEditComboBox()
{
    // The procedure is put back only while EditProc is still the installed one; if something
    // subclassed the edit later, writing the old procedure here would cut that one out of the
    // chain.
    if (m_editWindow && IsWindow(m_editWindow) &&
        GetWindowLongPtrW(m_editWindow, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&EditProc)) {
        SetWindowLongPtrW(m_editWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousEditProc));
        SetWindowLongPtrW(m_editWindow, GWLP_USERDATA, 0);
    }
}

bool CEditComboBox::IsControlWindow(HWND window)
{
    return (window && window == m_editWindow) || CComboBox::IsControlWindow(window);
}

LRESULT CEditComboBox::OnLeave()
{
    // The mark lasts until RefreshBeforeFocus clears it, so a focus loss that arrives after
    // leaving is not reported by ShouldReportError.
    m_editFlags |= kEditLeft;
    return 0;
}

LRESULT CEditComboBox::RefreshBeforeFocus(CMsgInfo& message)
{
    m_editFlags = 0;
    return CComboBox::RefreshBeforeFocus(message);
}

LRESULT CEditComboBox::SyncFromFeature(CMsgInfo& message)
{
    const LRESULT result = CComboBox::SyncFromFeature(message);
    SubclassEdit();
    return result;
}

LRESULT CEditComboBox::OnCommand(CMsgInfo& message)
{
    if (message.message != WM_COMMAND) return 0;
    switch (HIWORD(message.wParam)) {
    case CBN_KILLFOCUS: return OnEditKillFocus(message);
    case CBN_EDITUPDATE: return OnEditUpdate(message);
    default: return CComboBox::OnCommand(message);
    }
}

void CEditComboBox::OnStateChanged()
{
    if (CDspInfo* info = GetAttachedObject()) SetEditText(GetOptionDisplayName(info->GetText()));
    UpdateDisplayStateDefault();
}

void CEditComboBox::Update(BYTE flags, bool valueChanged)
{
    CDspInfo* info = GetAttachedObject();
    const HWND box = GetControlWindow();
    if (info && box) {
        if (flags & (kFlagRebound | kFlagOptionStatesChanged)) {
            SendMessageW(box, CB_RESETCONTENT, 0, 0);
            for (INT i = 0; i < info->GetOptionCount(); ++i) {
                // Hidden options get no row, so rows and option indices drift apart: with A, a
                // hidden B and C, C is option 2 but row 1. That is why the selection below goes
                // through CountVisible.
                if (info->GetOptionState(i) == kDisplayHidden) continue;
                const std::u16string text = GetOptionDisplayName(info->GetOptionDisplayName(i));
                SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
            }
        }
        // A typed text that is no option leaves the list without a selection.
        if ((flags || valueChanged) && info->GetSelectedIndex() < info->GetOptionCount())
            SendMessageW(box, CB_SETCURSEL, static_cast<WPARAM>(info->CountVisible(info->GetSelectedIndex())), 0);
    }
    // Goes straight to CCtrlBase, because the list and its selection have been dealt with above.
    CCtrlBase::Update(flags, valueChanged);
    UpdateToolTip();
}

void CEditComboBox::SetEditText(const std::u16string& text)
{
    if (!m_dialog) return;
    SetDlgItemTextW(m_dialog, GetControlId(), text.c_str());
    // Equal start and end give a bare caret instead of a selection: a text of 5 characters sends 5
    // and 5.
    if (const HWND box = GetControlWindow())
        SendMessageW(box, CB_SETEDITSEL, 0, MAKELPARAM(text.size(), text.size()));
}

std::u16string CEditComboBox::GetEditText()
{
    const HWND box = GetControlWindow();
    if (!box || !m_dialog) return {};
    const LRESULT length = SendMessageW(box, WM_GETTEXTLENGTH, 0, 0);
    if (length <= 0) return {};
    // One more element than the length, for the terminator that GetDlgItemTextW writes; its result
    // leaves the terminator out, so "Arial" needs 6 elements and gives back 5 characters.
    std::vector<WCHAR> text(static_cast<size_t>(length) + 1, 0);
    const UINT got = GetDlgItemTextW(m_dialog, GetControlId(), text.data(), static_cast<int>(text.size()));
    return std::u16string(text.data(), got);
}

LRESULT CEditComboBox::OnEditUpdate(CMsgInfo&)
{
    if (CDspInfo* info = GetAttachedObject()) info->SetText(GetEditText());
    return 1;
}

bool CEditComboBox::IsAcceptableEditText(const std::u16string& text)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return false;
    // Both limits are inclusive and count UTF-16 units: with limits 1 and 3 an empty text is
    // refused and "12" is accepted.
    const INT length = static_cast<INT>(text.size());
    return length >= info->GetMinLength() && length <= info->GetMaxLength();
}

LRESULT CEditComboBox::OnEditKillFocus(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 1;
    const std::u16string text = GetEditText();
    if (IsAcceptableEditText(text)) {
        info->SetText(text);
        if (info->ApplyValue()) PostSettingsChanged(message);
        return 1;
    }
    // A refusal that is not reported changes nothing: the typed text stays in the field and the
    // model keeps its value.
    if (!ShouldReportError(&message)) return 1;
    // The model's text comes back and the user stays to mend it.
    std::u16string stored;
    if (m_data && SUCCEEDED(m_data->GetOptionW(GetFeatureName(), stored))) info->SetText(stored);
    SetEditText(GetOptionDisplayName(info->GetText()));
    if (GetControlWindow()) SetFocus(GetControlWindow());
    return 1;
}

bool CEditComboBox::ShouldReportError(CMsgInfo* message)
{
    if (!message) return false;
    // Anything but a focus loss is reported without looking at the focus or the flags.
    if (message->message != WM_COMMAND || HIWORD(message->wParam) != CBN_KILLFOCUS) return true;
    const HWND focus = GetFocus();
    if (!focus) return true;
    if (m_dialog)
        for (int id : kQuietButtons)
            if (focus == GetDlgItem(m_dialog, id)) return false;
    return (m_editFlags & (kEditReporting | kEditLeft)) == 0;
}

BOOL CEditComboBox::KeepChild(HWND child, LPARAM self)
{
    reinterpret_cast<CEditComboBox*>(self)->m_editWindow = child;
    // Going on with the enumeration means the last child found is kept; a drop-down box has just
    // its edit as child, as its list belongs to the desktop.
    return TRUE;
}

void CEditComboBox::SubclassEdit()
{
    const HWND box = GetControlWindow();
    // The kept window doubles as the once-only mark: a second pass would store EditProc as its own
    // predecessor and messages would call it endlessly.
    if (m_editWindow || !box) return;
    EnumChildWindows(box, &KeepChild, reinterpret_cast<LPARAM>(this));
    if (!m_editWindow) return;
    // Set before the procedure is swapped, since EditProc finds its object here and without it
    // hands messages to DefWindowProcW.
    SetWindowLongPtrW(m_editWindow, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_previousEditProc =
        reinterpret_cast<WNDPROC>(SetWindowLongPtrW(m_editWindow, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
}

LRESULT CEditComboBox::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CEditComboBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo record(message, wParam, lParam, self->GetDialogWindow());
    return self->HandleKeyMessage(record);
}

LRESULT CEditComboBox::HandleKeyMessage(CMsgInfo& message)
{
    // A key taken as a hot key stops here, so the edit never sees it.
    if (CHotKeyEvent(message, m_data, this, m_editWindow, GetDialogWindow()).OnKey()) return 0;
    return CallPreviousEditProc(message);
}

LRESULT CEditComboBox::CallPreviousEditProc(CMsgInfo& message)
{
    if (!m_previousEditProc) return E_FAIL;
    // CallWindowProcW is required because the stored value may be a handle standing for a
    // procedure, not a callable address.
    return CallWindowProcW(m_previousEditProc, m_editWindow, message.message, message.wParam, message.lParam);
}

CEditComboBox_Favorite::CEditComboBox_Favorite(CSystemUIInfo* owner, IDataMgr* data, HWND dialog,
                                               const std::string& name)
    : CEditComboBox(owner, data, dialog, name)
{
}

CEditComboBox_Favorite::~CEditComboBox_Favorite() = default;

LRESULT CEditComboBox_Favorite::OnCommand(CMsgInfo& message)
{
    if (message.message != WM_COMMAND) return 0;
    switch (HIWORD(message.wParam)) {
    case CBN_EDITUPDATE:
        // Typing after a pick makes the typed text count again when the list closes.
        m_pickedFromList = false;
        return OnEditUpdate(message);
    case CBN_CLOSEUP: {
        // The list closes after its CBN_SELENDOK: a pick was taken then.
        const LRESULT result = OnCloseUp(message);
        // Cleared only after OnCloseUp has read it, so that the next closing without a pick is not
        // taken for one.
        m_pickedFromList = false;
        return result;
    }
    case CBN_SELENDOK: {
        const LRESULT result = OnSelChange(message);
        m_pickedFromList = true;
        return result;
    }
    case CBN_SELENDCANCEL:
        m_pickedFromList = false;
        return 0;
    default: return CEditComboBox::OnCommand(message);
    }
}

LRESULT CEditComboBox_Favorite::OnCloseUp(CMsgInfo& message)
{
    if (m_pickedFromList) return SyncFromFeature(message);
    return OnEditUpdate(message);
}

bool CEditComboBox_Favorite::IsAcceptableName(const std::u16string& text, bool rejectBlank)
{
    if (!CheckName(text)) return false;
    const INT length = static_cast<INT>(text.size());
    if (length < GetMinLength() || length > GetMaxLength()) return false;
    // An empty name is left to the minimum length: with a minimum of 0 it passes even when blanks
    // are rejected, while three spaces do not.
    if (rejectBlank && !text.empty() &&
        std::all_of(text.begin(), text.end(), [](char16_t c) { return std::iswspace(static_cast<wint_t>(c)) != 0; }))
        return false;
    return true;
}

bool CEditComboBox_Favorite::CheckName(const std::u16string& text)
{
    // Until ApplyNameLimits has made a checker, only the length is tested.
    if (m_checker && !m_checker->Check(text, false)) return false;
    const INT limit = GetMaxLength();
    if (IsPJLUTF8Model(m_data)) return static_cast<INT>(text.size()) <= limit;
    const int codePage = GetDeviceCodePage(m_data ? m_data->GetDeviceModelMgr() : nullptr);
    // With no output buffer the call returns the bytes needed, without a terminator. In code page
    // 932 two kanji and "A" take 5 bytes, so a limit of 4 refuses these 3 characters. Empty text
    // bypasses the call, which fails for length 0; a 0 for other text is a failed conversion and
    // refuses the name.
    const int bytes = text.empty() ? 0
                                   : WideCharToMultiByte(static_cast<UINT>(codePage), 0, text.c_str(),
                                                         static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    return (text.empty() || bytes > 0) && bytes <= limit;
}

void CEditComboBox_Favorite::ApplyNameLimits(const std::string& feature)
{
    UpdateText();
    // This limit counts typed characters, not bytes, so CheckName still has to measure the name.
    if (const HWND box = GetControlWindow()) SendMessageW(box, CB_LIMITTEXT, static_cast<WPARAM>(std::max(0, GetMaxLength())), 0);
    m_checker = std::make_unique<CCheckStringCode>(m_data ? m_data->GetDeviceModelMgr() : nullptr,
                                                   feature.empty() ? GetFeatureName() : feature);
}

bool CEditComboBox_Favorite::CutName(std::u16string& text)
{
    const INT limit = GetMaxLength();
    // The unit is chosen as in CheckName, so both measure a name against the same limit.
    if (IsPJLUTF8Model(m_data)) return TruncateString(text, limit, false);
    return TruncateToByteLength(text, GetDeviceCodePage(m_data ? m_data->GetDeviceModelMgr() : nullptr),
                                limit < 0 ? 0u : static_cast<unsigned>(limit));
}

} // namespace Zqpf

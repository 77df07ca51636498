/*
 * Keeps an EDIT control and one feature of the model in step. The first synchronisation puts
 * EditProc in front of the window's own procedure, so hot keys are tried before the edit sees a
 * message. Typing is copied to the display information at EN_UPDATE, and the value is committed or
 * refused at EN_KILLFOCUS. The checked boxes first ask ShouldReportError, which reads m_left and
 * m_validating, and on refusal go back to m_committedText. Derived boxes plug in their rules
 * through the virtual CheckCharacters and ShowInputError.
 */
#include "ui/controls/edits/CEditBox.h"

#include "ui/controls/edits/decimal_text.h"
#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/keys/CHotKeyEvent.h"

#include "framework/constraints/CCstMessage_Limits.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/text_helpers.h"
#include "framework/jobheader/CCheckStringCode.h"
#include "framework/model/devcaps/device_caps.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/errors.h"
#include "platform/window.h"

namespace Zqpf {

namespace {

// The buttons whose press puts off an edit box's check: Cancel, and the Defaults and DefaultAll
// buttons of the dialogs.
constexpr int kCancelButtons[] = {2, 3110, 3033};

} // namespace

CEditBox::CEditBox(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CCtrlBase(owner, data, dialog, name, 0)
{
}

CEditBox::~CEditBox()
{
    // The former procedure goes back only while EditProc is still the current one: writing over a
    // later subclass would drop that one from the chain.
    if (m_subclassed && IsWindow(m_subclassed) &&
        GetWindowLongPtrW(m_subclassed, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&EditProc)) {
        SetWindowLongPtrW(m_subclassed, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
        SetWindowLongPtrW(m_subclassed, GWLP_USERDATA, 0);
    }
}

bool CEditBox::ValidateOnlyWhenCurrent()
{
    return true;
}

LRESULT CEditBox::OnLeave()
{
    m_left = true;
    return 0;
}

LRESULT CEditBox::RefreshBeforeFocus(CMsgInfo& message)
{
    m_left = false;
    return SyncFromFeature(message);
}

LRESULT CEditBox::SyncFromFeature(CMsgInfo& message)
{
    SubclassWindow();
    return CCtrlBase::SyncFromFeature(message);
}

LRESULT CEditBox::OnCommand(CMsgInfo& message)
{
    if (message.message != WM_COMMAND) return 0;
    // The high word is the notification code. The control identifier in the low word is not
    // compared, so the message must already have been routed to this box.
    switch (HIWORD(message.wParam)) {
    case EN_UPDATE: return OnTextUpdate(message);
    case EN_KILLFOCUS: return OnKillFocus(message);
    default: return 0;
    }
}

void CEditBox::OnBindingChanged()
{
    UpdateText();
    CDspInfo* info = GetAttachedObject();
    // EM_LIMITTEXT limits typing and pasting but not a text set by the program, so
    // IsAcceptableText tests the maximum again.
    if (info && GetControlWindow()) SendMessageW(GetControlWindow(), EM_LIMITTEXT, info->GetMaxLength(), 0);
    m_checker = std::make_unique<CCheckStringCode>(m_data ? m_data->GetDeviceModelMgr() : nullptr, GetFeatureName());
}

void CEditBox::OnStateChanged()
{
    if (CDspInfo* info = GetAttachedObject()) SetEditText(info->GetText());
    UpdateDisplayStateDefault();
}

LRESULT CEditBox::OnTextUpdate(CMsgInfo&)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return 0;
    const std::u16string text = GetEditText();
    // SetEditText makes a single-line edit send EN_UPDATE in its turn; the texts are then equal
    // and the display information is not set a second time.
    if (text != info->GetText()) info->SetText(text);
    return 0;
}

LRESULT CEditBox::OnKillFocus(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    const HWND edit = GetControlWindow();
    if (!info || !edit) return 0;
    // The display information's text is judged, not the window's: OnTextUpdate has kept it equal
    // to what was typed.
    if (IsAcceptableText(info->GetText())) {
        if (info->ApplyValue()) PostSettingsChanged(message);
    } else {
        SendMessageW(edit, EM_UNDO, 0, 0);
        const LRESULT length = GetWindowTextLengthW(edit);
        SendMessageW(edit, EM_SETSEL, static_cast<WPARAM>(length), length);
    }
    // Emptied after a commit and after a refusal alike, so that a later refusal cannot undo back
    // to a text from before this focus loss.
    SendMessageW(edit, EM_EMPTYUNDOBUFFER, 0, 0);
    return 0;
}

bool CEditBox::IsAcceptableText(const std::u16string& text)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return false;
    // Both limits are inclusive and count UTF-16 units. A surrogate pair counts 2, so five such
    // pairs fill a maximum of 10.
    const INT length = static_cast<INT>(text.size());
    return length >= info->GetMinLength() && length <= info->GetMaxLength() && CheckCharacters(text);
}

bool CEditBox::CheckCharacters(const std::u16string&)
{
    return true;
}

int CEditBox::GetUnitKind()
{
    std::string units;
    // A failed read and an unknown unit name both end as millimetres.
    if (!m_data || FAILED(m_data->GetOptionString("Units", units))) return kUnitMillimetre;
    if (units == "Inches") return kUnitInch;
    if (units == "Point") return kUnitPoint;
    return kUnitMillimetre;
}

std::u16string CEditBox::GetEditText()
{
    WCHAR text[1024] = {};
    if (m_dialog) GetDlgItemTextW(m_dialog, GetControlId(), text, 1024);
    return text;
}

void CEditBox::SetEditText(const std::u16string& text)
{
    if (!m_dialog) return;
    SetDlgItemTextW(m_dialog, GetControlId(), text.c_str());
    if (const HWND edit = GetControlWindow())
        SendMessageW(edit, EM_SETSEL, text.size(), static_cast<LPARAM>(text.size()));
}

bool CEditBox::IsInvalidValue(const std::u16string&)
{
    return false;
}

void CEditBox::ShowInputError() {}

bool CEditBox::FocusOnRelatedControl()
{
    std::string related;
    if (!m_data || m_data->GetLayoutAttrID(related, "*RelatedCtrlID:", m_name).empty()) return false;
    std::u16string libraries;
    UINT id = 0;
    if (!m_data->GetResource(related, "Resource", libraries, id) || !m_dialog) return false;
    const HWND item = GetDlgItem(m_dialog, static_cast<int>(id));
    return item && GetFocus() == item;
}

bool CEditBox::ShouldReportError(CMsgInfo* message)
{
    if (!message) return false;
    if (message->message != WM_COMMAND || HIWORD(message->wParam) != EN_KILLFOCUS) return true;
    // IsCancelling comes last because it can post a message to the held button; that must not
    // happen when one of the flags already settles the answer.
    if (m_validating || m_left || IsCancelling()) return false;
    if (FocusOnRelatedControl()) {
        // The related control takes over the value; the dialog re-reads what it shows.
        PostSettingsChanged(*message);
        return false;
    }
    return true;
}

bool CEditBox::HandleKeyMessage(CMsgInfo& message)
{
    return CHotKeyEvent(message, m_data, this, GetControlWindow(), GetDialogWindow()).OnKey() != 0;
}

void CEditBox::SubclassWindow()
{
    const HWND edit = GetControlWindow();
    // Done once per box: a second pass would store EditProc itself as m_previousProc, and
    // CallWindowProcW would then call it without end.
    if (m_subclassed || !edit) return;
    m_subclassed = edit;
    // The object pointer is stored before the procedure is swapped, because EditProc finds its box
    // through it from the first message on.
    SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_previousProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&EditProc)));
}

LRESULT CEditBox::EditProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CEditBox*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    // The handler works on this copy. If it declines, the former procedure gets the original
    // arguments, not the record.
    CMsgInfo record(message, wParam, lParam, self->GetDialogWindow());
    if (self->HandleKeyMessage(record)) return 0;
    if (!self->m_previousProc) return E_FAIL;
    return CallWindowProcW(self->m_previousProc, window, message, wParam, lParam);
}

bool CEditBox::IsCancelling()
{
    const HWND focus = GetFocus();
    if (!focus || !m_dialog) return false;
    for (int id : kCancelButtons) {
        if (focus != GetDlgItem(m_dialog, id)) continue;
        std::string down;
        // Focus alone is not enough, since the Tab key can also bring it to the button; the option
        // must say that the button is down.
        if (m_data && SUCCEEDED(m_data->GetOptionString("IsDefultCancelBtnDown", down)) && down == "True") {
            // The control identifier in lParam tells the button which box's check to replay.
            PostMessageW(focus, kMsgEditCheckPutOff, 0, GetControlId());
            return true;
        }
    }
    const HWND sheet = GetParent(m_dialog);
    return sheet && focus == GetDlgItem(sheet, 2);
}

LRESULT CEditBoxChecked::RefreshBeforeFocus(CMsgInfo& message)
{
    CEditBox::RefreshBeforeFocus(message);
    std::u16string text;
    // If the read fails, the earlier committed text stays in force.
    if (m_data && SUCCEEDED(m_data->GetOptionW(GetFeatureName(), text))) m_committedText = text;
    return 0;
}

LRESULT CEditBoxChecked::OnKillFocus(CMsgInfo& message)
{
    CDspInfo* info = GetAttachedObject();
    // When nothing is to be reported, the text is neither committed nor replaced; it stays in the
    // window and in the display information.
    if (!info || !ShouldReportError(&message)) return 0;
    const std::u16string text = GetEditText();
    if (IsAcceptableText(text)) {
        m_committedText = text;
        info->SetText(text);
        info->ApplyValue();
        // Posted whatever ApplyValue returns, unlike in CEditBox::OnKillFocus.
        PostSettingsChanged(message);
        return 0;
    }
    ShowInputError();
    SetEditText(m_committedText);
    // OnTextUpdate had already stored the refused text here, so restoring the window alone would
    // not be enough.
    info->SetText(m_committedText);
    if (GetControlWindow()) SetFocus(GetControlWindow());
    return 0;
}

bool CEditBoxChecked::Validate()
{
    if (GetDisplayState() != kDisplayNormal) return true;
    if (IsAcceptableText(GetEditText())) return true;
    // The box may still hold the focus, so the message can itself cause an EN_KILLFOCUS. The flag
    // makes ShouldReportError turn that one down, and it is cleared only after the texts are
    // restored.
    m_validating = true;
    ShowInputError();
    if (GetControlWindow()) SetFocus(GetControlWindow());
    SetEditText(m_committedText);
    if (CDspInfo* info = GetAttachedObject()) info->SetText(m_committedText);
    m_validating = false;
    return false;
}

bool CEditBoxSBCS::CheckCharacters(const std::u16string& text)
{
    return !Checker() || Checker()->Check(text, true);
}

void CEditBoxSBCS::ShowInputError()
{
    if (m_data) CCstMessage_54(*m_data, MessageLibraries(), m_dialog, GetFeatureName()).Show();
}

bool CEditBoxMBCS::CheckCharacters(const std::u16string& text)
{
    return !Checker() || Checker()->Check(text, false);
}

void CEditBoxMBCS::ShowInputError()
{
    if (!m_data) return;
    if (IsPJLUTF8Model(m_data))
        CCstMessage_119(*m_data, MessageLibraries(), m_dialog, GetFeatureName()).Show();
    else
        CCstMessage_24(*m_data, MessageLibraries(), m_dialog, GetFeatureName()).Show();
}

bool CEditBoxMBCS::TruncateToLimit(std::u16string& text)
{
    CDspInfo* info = GetAttachedObject();
    if (!info) return false;
    if (IsPJLUTF8Model(m_data)) return TruncateString(text, info->GetMaxLength(), false);
    // A negative limit becomes 0 before the cast; -1 would otherwise turn into 4294967295 allowed
    // bytes.
    const INT limit = info->GetMaxLength();
    return TruncateToByteLength(text, GetDeviceCodePage(m_data->GetDeviceModelMgr()), limit < 0 ? 0u : static_cast<unsigned>(limit));
}

void CEditBoxMBCS_UserID::ShowInputError()
{
    if (!m_data) return;
    std::string device;
    if (IsPJLUTF8Model(m_data)) {
        CCstMessage_119(*m_data, MessageLibraries(), m_dialog, GetFeatureName()).Show();
    } else if (SUCCEEDED(m_data->GetOptionString("pfsst_DeviceType", device)) && device == "MF") {
        CCstMessage_24(*m_data, MessageLibraries(), m_dialog, GetFeatureName()).Show();
    } else {
        const std::u16string label = RemoveMnemonic(GetOptionDisplayName(GetFeatureDisplayName()));
        CCstMessage_05(*m_data, MessageLibraries(), m_dialog, GetFeatureName()).ShowMessage(label);
    }
}

} // namespace Zqpf

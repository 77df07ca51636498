/*
 * Decides, for one key message, whether an edit field's dialog keys take it before the field's
 * window does. OnKey switches on the message, validates the field through the control's Revalidate
 * where the key calls for it, and passes results to other controls through string options of the
 * data manager. A result of 0 hands the key on; 1 consumes it, even when nothing matched.
 */
#include "ui/controls/keys/CHotKeyEvent.h"

#include "ui/controls/base/CCtrlBase.h"
#include "ui/controls/base/CMsgInfo.h"

#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/errors.h"
#include "platform/window.h"

#include <array>
#include <string>
#include <utility>

namespace Zqpf {

namespace {

// The mnemonic letters a dialog may hold, each with the key that types it. D and H are missing:
// their keys are the Cancel and Help presses, answered before the table is read.
constexpr auto kKeyLetters = [] {
    // The size is 9 digits, the zero, and 24 letters in each case: 58. Both cases give the same
    // key, as virtual keys use the upper-case code: w is 22 + 0x41 = 0x57, like W.
    std::array<std::pair<char16_t, WORD>, 58> table{};
    size_t at = 0;
    for (char16_t c = u'1'; c <= u'9'; ++c) table[at++] = {c, static_cast<WORD>(c)};
    table[at++] = {u'0', 0x30};
    for (char16_t c = u'a'; c <= u'z'; ++c)
        if (c != u'd' && c != u'h') table[at++] = {c, static_cast<WORD>(c - u'a' + 0x41)};
    for (char16_t c = u'A'; c <= u'Z'; ++c)
        if (c != u'D' && c != u'H') table[at++] = {c, static_cast<WORD>(c)};
    return table;
}();

constexpr WORD kKeyD = 0x44;
constexpr WORD kKeyH = 0x48;

} // namespace

WORD HotKeyLetterToKey(char16_t letter)
{
    for (const auto& [c, key] : kKeyLetters)
        if (c == letter) return key;
    return 0;
}

CHotKeyEvent::CHotKeyEvent(CMsgInfo& message, IDataMgr* data, CCtrlBase* control, HWND window, HWND dialog)
    : m_message(message), m_data(data), m_control(control), m_window(window), m_dialog(dialog)
{
}

CHotKeyEvent::~CHotKeyEvent() = default;

WORD CHotKeyEvent::AltDigitOrLetter() const
{
    const WPARAM key = m_message.wParam;
    if ((key >= 0x30 && key <= 0x39) || (key >= 0x41 && key <= 0x5A)) return static_cast<WORD>(key);
    return 0;
}

bool CHotKeyEvent::IsAltD() const
{
    return m_message.message == WM_SYSKEYDOWN && m_message.wParam == kKeyD;
}

LRESULT CHotKeyEvent::OnKey()
{
    if (!m_control || !m_data) return 0;
    switch (m_message.message) {
    case WM_KEYDOWN:
        if (m_message.wParam != VK_F1) return 0;
        m_data->SetOptionString("IsHelpHotKeyDown", "True");
        if (m_control->Revalidate()) m_control->HandleHelpKey(m_message);
        return 1;
    case WM_SYSKEYDOWN: {
        const WORD key = AltDigitOrLetter();
        if (key == 0) return 0;
        if (key == kKeyD) {
            m_data->SetOptionString("IsDefultCancelBtnDown", "True");
            return 1;
        }
        if (key == kKeyH) {
            if (!m_control->Revalidate()) m_data->SetOptionString("IsHelpHotKeyDown", "True");
            return 1;
        }
        // Sent, not posted, so the dialog has finished rebuilding the table before it is read
        // below.
        if (m_dialog) SendMessageW(m_dialog, kMsgHotKey, 0, 0);
        std::string table;
        if (FAILED(m_data->GetOptionString("HotKeyTable", table))) return 1;
        for (const char16_t letter : Utf8ToWString(table)) {
            // Letters without a key give 0 and cannot match, since key is nonzero here. For the
            // table "aW" and Alt+W, a gives 0x41 and is skipped, W gives 0x57 and validates.
            if (HotKeyLetterToKey(letter) != key) continue;
            if (!m_control->Revalidate()) {
                if (m_window) SetFocus(m_window);
                // The key's character would still move the focus to the mnemonic's control.
                MSG pending{};
                // The window test matters: with a null window PeekMessageW would take characters
                // meant for other windows of the thread.
                while (m_window && PeekMessageW(&pending, m_window, WM_SYSCHAR, WM_SYSCHAR, PM_REMOVE)) {
                }
            }
            // One match is enough; a repeated letter would validate the field again.
            break;
        }
        return 1;
    }
    case WM_SYSKEYUP:
        if (m_message.wParam != kKeyD) return 0;
        m_data->SetOptionString("IsDefultCancelBtnDown", "False");
        return 1;
    default: return 0;
    }
}

LRESULT CHotKeyEvent_DeleteAction::OnKey()
{
    // A refusal returns before the base can set the Cancel flag. A valid field goes on to the
    // base, which sets it.
    if (IsAltD() && m_control && !m_control->Revalidate()) {
        if (m_window) SetFocus(m_window);
        return 1;
    }
    return CHotKeyEvent::OnKey();
}

} // namespace Zqpf

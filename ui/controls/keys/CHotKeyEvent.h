#pragma once
// CHotKeyEvent: the keys that every edit field of a tab or dialog answers itself, before its
// window does.
//
//   F1        asks for help only when the field's value is valid: "IsHelpHotKeyDown" is set, and
//             a valid field gives the control its help key; the help request that follows the
//             key (WM_HELP) then shows the topic, or, after a refused value, only clears the flag.
//   Alt+D     the Cancel or Defaults press is coming: "IsDefultCancelBtnDown" is "True" until the
//             key goes up, so the field does not report its value when the focus moves there.
//   Alt+H     the Help button's press: after a refused value "IsHelpHotKeyDown" tells the button
//             to show nothing.
//   Alt+other digit or letter: a mnemonic of the dialog. The display writes the mnemonic letters
//             of its controls into "HotKeyTable" (kMsgHotKey); when the key is one of them the
//             field validates first, and a refused value keeps the focus in the field (the
//             mnemonic is dropped).
// Every other key, Alt+F4 among them, goes on to the field's window.
//
// CHotKeyEvent_DeleteAction also validates on Alt+D and keeps the focus after a refusal.
//
// An event lives for one window message.

#include "platform/types.h"

namespace Zqpf {

class CCtrlBase;
class CMsgInfo;
class IDataMgr;

class CHotKeyEvent
{
public:
    CHotKeyEvent(CMsgInfo& message, IDataMgr* data, CCtrlBase* control, HWND window, HWND dialog);
    virtual ~CHotKeyEvent();
    CHotKeyEvent(const CHotKeyEvent&) = delete;
    CHotKeyEvent& operator=(const CHotKeyEvent&) = delete;

    // Nonzero when the key was handled here: the window's own procedure must not see it.
    virtual LRESULT OnKey();

protected:
    // The key of an Alt press when it is a digit or a letter, else 0.
    WORD AltDigitOrLetter() const;
    bool IsAltD() const;

    CMsgInfo& m_message;
    IDataMgr* m_data;
    CCtrlBase* m_control;
    HWND m_window;
    HWND m_dialog;
};

class CHotKeyEvent_DeleteAction : public CHotKeyEvent
{
public:
    using CHotKeyEvent::CHotKeyEvent;

    LRESULT OnKey() override;
};

// The virtual key of a hot-key letter ("1" to "9", "0", "a" to "z" and "A" to "Z" but d, h, D
// and H); 0 for any other character.
WORD HotKeyLetterToKey(char16_t letter);

} // namespace Zqpf

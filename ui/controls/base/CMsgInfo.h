#pragma once
// The record of one window message as the displays and controls handle it (CMsgInfo), the window
// of the control a message concerns (GetMessageTargetControl), the settings-changed notice that a
// user's change sends its dialog (PostSettingsChanged), and the private messages of the displays.
//
// A display builds one record per dialog message; a subclassed control window builds one per
// window message with the control's dialog window. A record lives for the handling of one
// message, so one message yields at most one settings-changed notice however many features it
// changed.

#include "platform/types.h"
#include "platform/windowing/messages.h"

namespace Zqpf {

// The displays' private messages, sent or posted to a dialog window.
inline constexpr UINT kMsgSettingsChanged = WM_APP + 1; // re-read every control
inline constexpr UINT kMsgRunPending = WM_APP + 2;      // run the display's queued work
inline constexpr UINT kMsgEditCheckPutOff = WM_APP + 3; // lParam: the edit box whose check a button put off
inline constexpr UINT kMsgHotKey = WM_APP + 4;          // an Alt hot key: rebuild "HotKeyTable" first

class CMsgInfo
{
public:
    CMsgInfo(UINT message, WPARAM wParam, LPARAM lParam, HWND dialog)
        : message(message), wParam(wParam), lParam(lParam), dialog(dialog)
    {
    }
    virtual ~CMsgInfo() = default;

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    HWND dialog;
    bool settingsChanged = false; // the notice was posted for this message
};

// The window of the control that a message concerns, or null:
//   WM_NOTIFY TTN_GETDISPINFOW   the tool's window (the NMHDR's idFrom); other notifications null
//   WM_HELP                      the HELPINFO's item handle
//   WM_CONTEXTMENU               wParam, unless it is the dialog itself: then the visible child of
//                                the dialog under the point in lParam (screen coordinates), or
//                                wParam when there is none
//   WM_COMMAND, WM_HSCROLL, WM_VSCROLL, WM_CTLCOLORSTATIC   the window in lParam
// A WM_NOTIFY or WM_HELP with a null lParam concerns no window.
HWND GetMessageTargetControl(const CMsgInfo& message);

// Posts kMsgSettingsChanged to the record's dialog once per record; nothing without a dialog.
void PostSettingsChanged(CMsgInfo& message);

} // namespace Zqpf

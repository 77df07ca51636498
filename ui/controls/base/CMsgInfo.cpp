/*
 * Finds the control a window message concerns by reading whichever parameter that message keeps it
 * in, and posts a dialog one change notice per record. The lookup leaves the record as it is,
 * while posting marks it, so callers that share a record share the mark.
 */
#include "ui/controls/base/CMsgInfo.h"

#include "platform/controls/commctrl.h"
#include "platform/window.h"

namespace Zqpf {

HWND GetMessageTargetControl(const CMsgInfo& message)
{
    switch (message.message) {
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(message.lParam);
        if (!header || header->code != TTN_GETDISPINFOW) return nullptr;
        // A tool registered by its window (TTF_IDISHWND) names the window in idFrom.
        return reinterpret_cast<HWND>(header->idFrom);
    }
    case WM_HELP: {
        const auto* help = reinterpret_cast<const HELPINFO*>(message.lParam);
        return help ? static_cast<HWND>(help->hItemHandle) : nullptr;
    }
    case WM_CONTEXTMENU: {
        const auto window = reinterpret_cast<HWND>(message.wParam);
        if (window != message.dialog) return window;
        // The halves are signed: on a monitor left of the primary one, x = -100 arrives as 65436,
        // and the SHORT cast makes it -100 again.
        POINT point{static_cast<SHORT>(LOWORD(message.lParam)), static_cast<SHORT>(HIWORD(message.lParam))};
        ScreenToClient(message.dialog, &point);
        // A point inside the dialog but over no child yields the dialog itself, and a point
        // outside yields null; both end as the dialog.
        const HWND child = ChildWindowFromPointEx(message.dialog, point, CWP_SKIPINVISIBLE);
        return child ? child : window;
    }
    case WM_COMMAND:
    case WM_HSCROLL:
    case WM_VSCROLL:
    case WM_CTLCOLORSTATIC:
        return reinterpret_cast<HWND>(message.lParam);
    default:
        return nullptr;
    }
}

void PostSettingsChanged(CMsgInfo& message)
{
    if (message.settingsChanged || !message.dialog) return;
    PostMessageW(message.dialog, kMsgSettingsChanged, 0, 0);
    message.settingsChanged = true;
}

} // namespace Zqpf

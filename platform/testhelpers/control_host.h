/*
 * Turns the messages that controls send their parent into records a test can compare. The window
 * procedure finds the current host through a static pointer, logs a line, copies the structure
 * behind some messages, and only then asks the test for an answer. Command, Notify and Scroll
 * spell expected lines exactly as MessageName writes them, so the two sides must change together.
 */
#pragma once
// For the controls' tests: a shown top-level window that holds the controls, records what they
// tell it (WM_COMMAND, WM_NOTIFY, the scroll, owner-draw and colour messages) and answers as a
// test says.

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/testhelpers/message_log.h"
#include "platform/window.h"

#include <functional>
#include <string>
#include <vector>

namespace plvtest {

// The id is cut to 16 bits because MessageName reads it from the low word of wParam: -1 becomes
// 65535.
inline std::string Command(int id, WORD code)
{
    return "WM_COMMAND(" + std::to_string(static_cast<WORD>(id)) + "," + std::to_string(code) + ")";
}

// Printed as signed, as in the log: the unsigned code 0xFFFFFFFE reads -2.
inline std::string Notify(UINT code)
{
    return "WM_NOTIFY(" + std::to_string(static_cast<int>(code)) + ")";
}

inline std::string Scroll(UINT message, WORD code)
{
    return std::string(message == WM_HSCROLL ? "WM_HSCROLL(" : "WM_VSCROLL(") + std::to_string(code) + ")";
}

class CControlHost
{
public:
    // What the host answers to a message it records; unset: the default processing.
    std::function<bool(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* answer)> answer;
    std::vector<std::string> log;
    std::vector<DRAWITEMSTRUCT> drawn;
    std::vector<MEASUREITEMSTRUCT> measured;
    // The records of the WM_NOTIFY notifications, copied (as many bytes as each kind has).
    std::vector<std::vector<BYTE>> notifications;
    HWND window = nullptr;

    CControlHost()
    {
        // Set before the window exists, since creation already sends messages to Proc. There is
        // one pointer, so a later host takes over the recording.
        Current() = this;
        WNDCLASSEXW wc{sizeof(wc), 0, &Proc, 0, 0, nullptr, nullptr, nullptr, nullptr, nullptr, u"ControlHost", nullptr};
        RegisterClassExW(&wc);
        window = CreateWindowExW(0, u"ControlHost", u"Host", WS_POPUP | WS_VISIBLE, 50, 50, 600, 400, nullptr, nullptr,
                                 nullptr, nullptr);
    }
    // Messages that still reach the window after this get the default processing instead of
    // touching a destroyed host.
    ~CControlHost() { Current() = nullptr; }
    CControlHost(const CControlHost&) = delete;
    CControlHost& operator=(const CControlHost&) = delete;

    HWND Child(LPCWSTR cls, LPCWSTR text, DWORD style, int x, int y, int cx, int cy, int id, DWORD exStyle = 0)
    {
        // For a child window the menu argument carries the control's id.
        HWND h = CreateWindowExW(exStyle, cls, text, style | WS_CHILD | WS_VISIBLE, x, y, cx, cy, window,
                                 reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(id)), nullptr, nullptr);
        if (h) SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        return h;
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    static CControlHost*& Current()
    {
        static CControlHost* h = nullptr;
        return h;
    }

private:
    static LRESULT Proc(HWND w, UINT m, WPARAM wp, LPARAM lp)
    {
        CControlHost* self = Current();
        if (!self) return DefWindowProcW(w, m, wp, lp);
        switch (m) {
        case WM_COMMAND:
        case WM_HSCROLL:
        case WM_VSCROLL:
        case WM_CTLCOLORSTATIC:
        case WM_DRAWITEM:
        case WM_MEASUREITEM:
        case WM_NOTIFY: {
            // Logged before the test's answer runs, so messages that the answer itself triggers
            // come later in the log.
            self->log.push_back(MessageName(m, wp, lp));
            if (m == WM_DRAWITEM) self->drawn.push_back(*reinterpret_cast<const DRAWITEMSTRUCT*>(lp));
            if (m == WM_MEASUREITEM) self->measured.push_back(*reinterpret_cast<const MEASUREITEMSTRUCT*>(lp));
            if (m == WM_NOTIFY) {
                const auto* p = reinterpret_cast<const BYTE*>(lp);
                const UINT code = reinterpret_cast<const NMHDR*>(lp)->code;
                // An NMHDR begins every notification structure, so its code can be read first to
                // choose the length. A code not listed here keeps only the header; copying more
                // could read past the sender's structure. Pointers inside the copies are not
                // followed.
                const size_t size = code == UDN_DELTAPOS ? sizeof(NMUPDOWN)
                                    : code == DTN_DATETIMECHANGE ? sizeof(NMDATETIMECHANGE)
                                    : code == TTN_GETDISPINFOW ? sizeof(NMTTDISPINFOW)
                                                               : sizeof(NMHDR);
                self->notifications.emplace_back(p, p + size);
            }
            LRESULT answer = 0;
            // Returning false discards whatever was put in the answer and falls through to the
            // default processing.
            if (self->answer && self->answer(m, wp, lp, &answer)) return answer;
            return DefWindowProcW(w, m, wp, lp);
        }
        default:
            return DefWindowProcW(w, m, wp, lp);
        }
    }
};

} // namespace plvtest

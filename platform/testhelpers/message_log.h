#pragma once
// For the window system's tests: a log of the messages windows get, in the order they come,
// with the notifications they carry, so that a test compares a whole sequence with the system's.

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/window.h"

#include <map>
#include <set>
#include <string>
#include <vector>

namespace plvtest {

// A window's text, as GetWindowTextW reads it.
inline std::u16string WindowText(HWND window)
{
    WCHAR b[256];
    const int n = GetWindowTextW(window, b, 256);
    return std::u16string(b, static_cast<size_t>(n > 0 ? n : 0));
}

// The name of a message (and, for WM_COMMAND and WM_NOTIFY, of the code it carries).
inline std::string MessageName(UINT message, WPARAM wParam, LPARAM lParam)
{
    static const std::map<UINT, const char*> kNames = {
        {WM_CREATE, "WM_CREATE"},
        {WM_DESTROY, "WM_DESTROY"},
        {WM_MOVE, "WM_MOVE"},
        {WM_SIZE, "WM_SIZE"},
        {WM_ACTIVATE, "WM_ACTIVATE"},
        {WM_SETFOCUS, "WM_SETFOCUS"},
        {WM_KILLFOCUS, "WM_KILLFOCUS"},
        {WM_ENABLE, "WM_ENABLE"},
        {WM_SETTEXT, "WM_SETTEXT"},
        {WM_SHOWWINDOW, "WM_SHOWWINDOW"},
        {WM_CANCELMODE, "WM_CANCELMODE"},
        {WM_SETCURSOR, "WM_SETCURSOR"},
        {WM_MOUSEACTIVATE, "WM_MOUSEACTIVATE"},
        {WM_DRAWITEM, "WM_DRAWITEM"},
        {WM_MEASUREITEM, "WM_MEASUREITEM"},
        {WM_SETFONT, "WM_SETFONT"},
        {WM_WINDOWPOSCHANGING, "WM_WINDOWPOSCHANGING"},
        {WM_WINDOWPOSCHANGED, "WM_WINDOWPOSCHANGED"},
        {WM_NOTIFY, "WM_NOTIFY"},
        {WM_STYLECHANGING, "WM_STYLECHANGING"},
        {WM_STYLECHANGED, "WM_STYLECHANGED"},
        {WM_NCCREATE, "WM_NCCREATE"},
        {WM_NCDESTROY, "WM_NCDESTROY"},
        {WM_NCCALCSIZE, "WM_NCCALCSIZE"},
        {WM_NCACTIVATE, "WM_NCACTIVATE"},
        {WM_KEYDOWN, "WM_KEYDOWN"},
        {WM_KEYUP, "WM_KEYUP"},
        {WM_CHAR, "WM_CHAR"},
        {WM_SYSKEYDOWN, "WM_SYSKEYDOWN"},
        {WM_SYSKEYUP, "WM_SYSKEYUP"},
        {WM_SYSCHAR, "WM_SYSCHAR"},
        {WM_INITDIALOG, "WM_INITDIALOG"},
        {WM_COMMAND, "WM_COMMAND"},
        {WM_TIMER, "WM_TIMER"},
        {WM_HSCROLL, "WM_HSCROLL"},
        {WM_VSCROLL, "WM_VSCROLL"},
        {WM_MOUSEMOVE, "WM_MOUSEMOVE"},
        {WM_LBUTTONDOWN, "WM_LBUTTONDOWN"},
        {WM_LBUTTONUP, "WM_LBUTTONUP"},
        {WM_LBUTTONDBLCLK, "WM_LBUTTONDBLCLK"},
        {WM_PARENTNOTIFY, "WM_PARENTNOTIFY"},
        {WM_CAPTURECHANGED, "WM_CAPTURECHANGED"},
        {WM_CTLCOLORSTATIC, "WM_CTLCOLORSTATIC"},
    };
    const auto it = kNames.find(message);
    std::string name = it != kNames.end() ? it->second : "0x" + std::to_string(message);
    if (message == WM_COMMAND) {
        name += "(" + std::to_string(LOWORD(wParam)) + "," + std::to_string(HIWORD(wParam)) + ")";
    } else if (message == WM_NOTIFY && lParam) {
        name += "(" + std::to_string(static_cast<int>(reinterpret_cast<const NMHDR*>(lParam)->code)) + ")";
    } else if (message == WM_HSCROLL || message == WM_VSCROLL) {
        name += "(" + std::to_string(LOWORD(wParam)) + ")";
    }
    return name;
}

// Subclasses windows and records, for each, "name:message" of the messages in `wanted` (all when
// empty), then passes them on. One log at a time per process; the windows' procedures are
// restored when the log ends.
class CMessageLog
{
public:
    explicit CMessageLog(std::set<UINT> wanted = {}) : m_wanted(std::move(wanted)) { Current() = this; }
    ~CMessageLog()
    {
        for (auto& [window, watched] : m_windows)
            if (IsWindow(window)) SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(watched.previous));
        Current() = nullptr;
    }
    CMessageLog(const CMessageLog&) = delete;
    CMessageLog& operator=(const CMessageLog&) = delete;

    void Watch(HWND window, std::string name)
    {
        Watched w{std::move(name), nullptr};
        w.previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
        m_windows[window] = std::move(w);
    }
    // Records a line of the test's own (a dialog procedure's view, say).
    void Add(const std::string& who, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (m_wanted.empty() || m_wanted.count(message)) m_entries.push_back(who + ":" + MessageName(message, wParam, lParam));
    }
    std::vector<std::string> Take()
    {
        std::vector<std::string> out;
        out.swap(m_entries);
        return out;
    }

    static CMessageLog*& Current()
    {
        static CMessageLog* log = nullptr;
        return log;
    }

private:
    struct Watched
    {
        std::string name;
        WNDPROC previous;
    };

    static LRESULT Proc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
    {
        CMessageLog* log = Current();
        if (!log) return DefWindowProcW(window, message, wParam, lParam);
        const auto it = log->m_windows.find(window);
        if (it == log->m_windows.end()) return DefWindowProcW(window, message, wParam, lParam);
        const WNDPROC previous = it->second.previous;
        log->Add(it->second.name, message, wParam, lParam);
        return CallWindowProcW(previous, window, message, wParam, lParam);
    }

    std::set<UINT> m_wanted;
    std::map<HWND, Watched> m_windows;
    std::vector<std::string> m_entries;
};

} // namespace plvtest

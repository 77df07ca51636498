#pragma once
// Subclassing a window through a window property: the object that handles a window's messages
// sits in the property "ZqpfSubClassInfo", and one shared window procedure (SubClassWindowProc)
// hands each message to that object's WindowProc, which ends by calling the procedure the window
// had before.
//
// The previous procedure is put back and the property removed when the window is destroyed
// (after the object saw WM_DESTROY), or when the object goes while its window still lives. A
// window subclassed a second time keeps its first procedure: the new object calls what the
// earlier one called, so the window goes on behaving as its class does.
//
// One UI thread: the object and its window live on the thread that made the window.

#include "platform/types.h"
#include "platform/window.h"

namespace Zqpf {

inline constexpr char16_t kSubClassProperty[] = u"ZqpfSubClassInfo";

class CSubClassBase
{
public:
    CSubClassBase() = default;
    CSubClassBase(const CSubClassBase&) = delete;
    CSubClassBase& operator=(const CSubClassBase&) = delete;

    // False for a null window. Otherwise the window's messages come to WindowProc from now on.
    bool SubclassWindow(HWND window);

    // Calls the previous procedure (DefWindowProcW when there is none). Subclasses handle their
    // messages and end with it.
    virtual LRESULT WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    HWND Window() const { return m_window; }
    WNDPROC PreviousProc() const { return m_previous; }

protected:
    // Gives the window back when it still lives and is still this object's.
    ~CSubClassBase();

private:
    friend LRESULT SubClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Restore();

    HWND m_window = nullptr;
    WNDPROC m_previous = nullptr;
};

// The shared procedure: the property's object handles the message; a window without one gets
// DefWindowProcW.
LRESULT SubClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

} // namespace Zqpf

/*
 * Routes a window's messages to the object stored in its window property, through one shared
 * procedure. Subclassing stores the object first and swaps the procedure second, so the procedure
 * finds its object from the first message on; giving the window back undoes both.
 */
#include "ui/controls/base/CSubClassBase.h"

#include "platform/windowing/messages.h"

namespace Zqpf {

namespace {

CSubClassBase* ObjectOf(HWND window)
{
    return static_cast<CSubClassBase*>(GetPropW(window, kSubClassProperty));
}

LONG_PTR SharedProc()
{
    return reinterpret_cast<LONG_PTR>(&SubClassWindowProc);
}

} // namespace

bool CSubClassBase::SubclassWindow(HWND window)
{
    if (!window) return false;
    // Read before the property is overwritten, because the earlier object holds the window's first
    // procedure. With the shared procedure as the previous one, WindowProc would call itself
    // without end.
    const CSubClassBase* earlier = ObjectOf(window);
    if (!SetPropW(window, kSubClassProperty, this)) return false;
    m_window = window;
    if (GetWindowLongPtrW(window, GWLP_WNDPROC) == SharedProc()) {
        // Already ours: keep calling what the window had before the first subclassing.
        if (earlier && earlier != this) m_previous = earlier->m_previous;
    } else {
        m_previous = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, SharedProc()));
    }
    return true;
}

LRESULT CSubClassBase::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_previous) return CallWindowProcW(m_previous, window, message, wParam, lParam);
    return DefWindowProcW(window, message, wParam, lParam);
}

void CSubClassBase::Restore()
{
    if (!m_window) return;
    // After a second subclassing the property names the later object, so the earlier one leaves
    // the window alone and just forgets it.
    if (IsWindow(m_window) && ObjectOf(m_window) == this) {
        if (m_previous) SetWindowLongPtrW(m_window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous));
        RemovePropW(m_window, kSubClassProperty);
    }
    m_window = nullptr;
}

CSubClassBase::~CSubClassBase()
{
    Restore();
}

LRESULT SubClassWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    CSubClassBase* object = ObjectOf(window);
    if (!object) return DefWindowProcW(window, message, wParam, lParam);
    const LRESULT result = object->WindowProc(window, message, wParam, lParam);
    if (message == WM_DESTROY) object->Restore();
    return result;
}

} // namespace Zqpf

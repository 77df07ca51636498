#pragma once
// CToolTip: the one tool-tip window of a dialog, and its tools.
//
// A tool is a control window whose text the tool tip asks for when the user rests the pointer on
// it (TTN_GETDISPINFOW, answered by the control), a window with a fixed text, or a rectangle of
// the dialog with an id and a text. Every call fills a zeroed tool record of the size the running
// system takes (64 bytes on Windows 2000, else 72) with the dialog as the tool's owner; the
// answers are those of the tool-tip window.

#include "platform/types.h"

#include <string>

namespace Zqpf {

class CToolTip
{
public:
    CToolTip();
    virtual ~CToolTip();
    CToolTip(const CToolTip&) = delete;
    CToolTip& operator=(const CToolTip&) = delete;

    // Makes the tool-tip window for `parent` (topmost, no prefix, shown also when the dialog is
    // inactive); a non-zero `maxWidth` makes long tips wrap. False when it cannot be made.
    virtual bool Create(HWND parent, int maxWidth);
    virtual LRESULT AddToolRect(UINT_PTR id, const RECT& rect, const std::u16string& text);
    virtual LRESULT AddToolText(HWND window, const std::u16string& text);
    // The control window as a tool whose text is asked for each time.
    virtual LRESULT AddTool(HWND window);
    virtual LRESULT UpdateToolText(HWND window, const std::u16string& text);
    virtual LRESULT UpdateRectToolText(UINT_PTR id, const std::u16string& text);
    virtual LRESULT SetToolRect(UINT_PTR id, const RECT& rect);
    virtual LRESULT Update();

    HWND Window() const { return m_window; }
    UINT ToolInfoSize() const { return m_toolInfoSize; }

private:
    LRESULT Send(UINT message, UINT flags, UINT_PTR id, const RECT* rect, LPWSTR text, bool withInstance);

    HWND m_parent = nullptr;
    HWND m_window = nullptr;
    UINT m_toolInfoSize;
};

} // namespace Zqpf

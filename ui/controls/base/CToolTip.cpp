/*
 * Drives one tooltips_class32 window with messages, those about a tool being built by Send around
 * a tool record. The tool-tip window knows a tool by its owner and id, so an update must pass the
 * id the tool was added with. Create comes first: until it succeeds, calls answer 0 and send
 * nothing.
 */
#include "ui/controls/base/CToolTip.h"

#include "ui/controls/base/module_instance.h"

#include "framework/foundation/system_probes.h"

#include "platform/controls/commctrl.h"
#include "platform/window.h"

#include <vector>

namespace Zqpf {

namespace {

// TTF_IDISHWND makes the id a window handle. TTF_SUBCLASS lets the tool tip watch the mouse
// itself, so the owner relays no mouse messages.
constexpr UINT kWindowTool = TTF_IDISHWND | TTF_SUBCLASS;
constexpr UINT kRectTool = TTF_SUBCLASS;

} // namespace

CToolTip::CToolTip() : m_toolInfoSize(GetOSVersionType() == 1 ? TTTOOLINFOW_V2_SIZE : sizeof(TTTOOLINFOW)) {}

CToolTip::~CToolTip() = default;

bool CToolTip::Create(HWND parent, int maxWidth)
{
    m_parent = parent;
    INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_WIN95_CLASSES};
    InitCommonControlsEx(&controls);
    m_window = CreateWindowExW(WS_EX_TOPMOST, u"tooltips_class32", nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, parent, nullptr,
                               ControlsModule(), nullptr);
    if (!m_window) return false;
    if (maxWidth) SendMessageW(m_window, TTM_SETMAXTIPWIDTH, 0, maxWidth);
    return true;
}

LRESULT CToolTip::Send(UINT message, UINT flags, UINT_PTR id, const RECT* rect, LPWSTR text, bool withInstance)
{
    if (!m_window) return 0;
    TTTOOLINFOW info{};
    info.cbSize = m_toolInfoSize;
    info.uFlags = flags;
    info.hwnd = m_parent;
    info.uId = id;
    if (rect) info.rect = *rect;
    if (withInstance) info.hinst = ControlsModule();
    info.lpszText = text;
    return SendMessageW(m_window, message, 0, reinterpret_cast<LPARAM>(&info));
}

LRESULT CToolTip::AddToolRect(UINT_PTR id, const RECT& rect, const std::u16string& text)
{
    // The record takes a writable pointer, so the const text is copied. The copy need last only
    // for the send, since the tool-tip window keeps its own text.
    std::u16string copy = text;
    return Send(TTM_ADDTOOLW, kRectTool, id, &rect, copy.data(), false);
}

LRESULT CToolTip::AddToolText(HWND window, const std::u16string& text)
{
    std::u16string copy = text;
    return Send(TTM_ADDTOOLW, kWindowTool, reinterpret_cast<UINT_PTR>(window), nullptr, copy.data(), false);
}

LRESULT CToolTip::AddTool(HWND window)
{
    // LPSTR_TEXTCALLBACKW is a marker, not text: the owner gets TTN_GETDISPINFOW when the tip
    // needs its text, with the control's window in idFrom, where GetMessageTargetControl reads it.
    return Send(TTM_ADDTOOLW, kWindowTool, reinterpret_cast<UINT_PTR>(window), nullptr, LPSTR_TEXTCALLBACKW, true);
}

LRESULT CToolTip::UpdateToolText(HWND window, const std::u16string& text)
{
    std::u16string copy = text;
    const LRESULT result = Send(TTM_UPDATETIPTEXTW, kWindowTool, reinterpret_cast<UINT_PTR>(window), nullptr,
                                copy.data(), true);
    // Forces a redraw, so that a tip already on screen shows the new text.
    Update();
    return result;
}

LRESULT CToolTip::UpdateRectToolText(UINT_PTR id, const std::u16string& text)
{
    std::u16string copy = text;
    return Send(TTM_UPDATETIPTEXTW, kRectTool, id, nullptr, copy.data(), false);
}

LRESULT CToolTip::SetToolRect(UINT_PTR id, const RECT& rect)
{
    return Send(TTM_NEWTOOLRECTW, kRectTool, id, &rect, nullptr, false);
}

LRESULT CToolTip::Update()
{
    return m_window ? SendMessageW(m_window, TTM_UPDATE, 0, 0) : 0;
}

} // namespace Zqpf

/*
 * Draws a dialog control as a frame icon with an option icon on top, and lets a click step to the
 * next option. The base control puts its own window procedure in front of the control's old one,
 * finds its object through the window's user data, paints on WM_PAINT and hands other messages
 * back. A refresh reloads the attached value, then brings icon, tooltip and dialog area into line
 * with it. The clickable control adds a mouse state that picks the frame and shifts the icon while
 * pressed, and reads the option icon's ID from the selected option's data.
 */
#include "ui/controls/statics/CIconCtrl.h"

#include "ui/controls/info/CDspInfo.h"
#include "ui/controls/base/CToolTip.h"

#include "framework/constraints/CCstMessageCreator.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/IDataMgr.h"

#include "platform/controls/commctrl.h"
#include "platform/controls/controls.h"
#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/resources.h"
#include "platform/window.h"

#include <list>

namespace Zqpf {

CIconCtrl::CIconCtrl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name)
    : CCtrlBase(owner, data, dialog, name, 3)
{
}

CIconCtrl::~CIconCtrl()
{
    // The old procedure goes back only while IconProc is still the installed one. If something
    // else subclassed the window later, writing here would cut that procedure out of the chain.
    const HWND window = GetControlWindow();
    if (m_previousProc && window && IsWindow(window) &&
        GetWindowLongPtrW(window, GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(&IconProc)) {
        SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previousProc));
        SetWindowLongPtrW(window, GWLP_USERDATA, 0);
    }
}

bool CIconCtrl::InitControl(CToolTip* toolTip)
{
    m_toolTip = toolTip;
    return CCtrlBase::InitControl(toolTip);
}

LRESULT CIconCtrl::RefreshBeforeFocus(CMsgInfo& message)
{
    Subclass();
    return SyncFromFeature(message);
}

LRESULT CIconCtrl::SyncFromFeature(CMsgInfo&)
{
    // The flags are read before the reload, so Update gets the state from before it. SyncIcon and
    // the tooltip come after the reload because both depend on the current selection.
    const BYTE flags = GetStateFlags();
    const bool valueChanged = GetAttachedObject() && GetAttachedObject()->ReloadValue();
    SyncIcon();
    UpdateToolTipText();
    Update(flags, valueChanged);
    return Redraw();
}

LRESULT CIconCtrl::OnGetToolTipText(CMsgInfo& message)
{
    // The tooltip receives a pointer into m_toolTipText, not a copy, so the text must stay a
    // member and not become a local.
    if (auto* tip = reinterpret_cast<NMTTDISPINFOW*>(message.lParam)) tip->lpszText = m_toolTipText.data();
    return 0;
}

bool CIconCtrl::UseToolTip()
{
    return m_useToolTip;
}

void CIconCtrl::SetIconId(INT id)
{
    m_iconId = id;
}

void CIconCtrl::SetFrameIconId(INT id)
{
    m_frameIconId = id;
}

LRESULT CIconCtrl::WindowProc(CMsgInfo& message)
{
    if (message.message == WM_PAINT) return OnPaint(message);
    return CallOldWindowProc(message);
}

// Invalidates the control's area through the dialog, so that the background behind the icon is
// erased too; otherwise the old image would show through transparent parts of the new one.
// Painting itself comes later with WM_PAINT.
BOOL CIconCtrl::Redraw()
{
    if (!m_dialog) return FALSE;
    const RECT rect = GetRectInDialog();
    return RedrawWindow(m_dialog, &rect, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_FRAME);
}

void CIconCtrl::SetToolTip(CToolTip* toolTip)
{
    m_toolTip = toolTip;
}

CToolTip* CIconCtrl::GetToolTip()
{
    return m_toolTip;
}

void CIconCtrl::UpdateToolTipText()
{
    if (!m_toolTip) return;
    m_toolTipText = RemoveMnemonic(GetDisplayText());
    if (CDspInfo* info = GetAttachedObject()) m_toolTipText += info->GetOptionDisplayName(info->GetSelectedIndex());
    m_toolTip->Update();
}

POINT CIconCtrl::GetIconPos()
{
    return POINT{0, 0};
}

POINT CIconCtrl::GetFramePos()
{
    return POINT{0, 0};
}

SIZE CIconCtrl::GetFrameSize()
{
    return SIZE{40, 40};
}

SIZE CIconCtrl::GetIconSize()
{
    return SIZE{32, 32};
}

void CIconCtrl::DrawIcon(HMODULE module, HDC dc, INT id, POINT position, SIZE size)
{
    const POINT at = ScaleToDpi(dc, position);
    const POINT extent = ScaleToDpi(dc, POINT{size.cx, size.cy});
    // LR_SHARED leaves the icon owned by the system, so it must not be destroyed here. The zero
    // sizes load it at its resource size, and DrawIconEx then stretches it to the scaled extent.
    const auto icon = static_cast<HICON>(
        LoadImageW(module, MAKEINTRESOURCEW(static_cast<WORD>(id)), IMAGE_ICON, 0, 0, LR_SHARED));
    if (!icon) return;
    DrawIconEx(dc, at.x, at.y, icon, extent.x, extent.y, 0, nullptr, DI_NORMAL);
}

// Positions and sizes are given for 96 DPI. At 144 DPI the 32-unit icon becomes 48 pixels and the
// 40-unit frame 60.
POINT CIconCtrl::ScaleToDpi(HDC dc, POINT point)
{
    return POINT{MulDiv(point.x, GetDeviceCaps(dc, LOGPIXELSX), 96), MulDiv(point.y, GetDeviceCaps(dc, LOGPIXELSY), 96)};
}

LRESULT CIconCtrl::OnPaint(CMsgInfo&)
{
    const HWND window = GetControlWindow();
    std::u16string libraries;
    if (!m_data || !m_data->GetDefaultResourceDLL("Layout", libraries)) libraries.clear();
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window, &paint);
    if (dc) {
        // Each icon from the first library of the layout's list that holds it.
        const auto module = [&](INT id) {
            return m_data ? m_data->FindResourceModule(libraries, static_cast<WORD>(id), RT_GROUP_ICON) : nullptr;
        };
        // The frame is drawn first so that the option icon lies on top of it. An ID of 0 means
        // there is nothing to draw.
        if (m_frameIconId) DrawIcon(module(m_frameIconId), dc, m_frameIconId, GetFramePos(), GetFrameSize());
        if (m_iconId) DrawIcon(module(m_iconId), dc, m_iconId, GetIconPos(), GetIconSize());
    }
    EndPaint(window, &paint);
    return 1;
}

RECT CIconCtrl::GetRectInDialog()
{
    RECT rect{};
    if (!GetControlWindow()) return rect;
    GetWindowRect(GetControlWindow(), &rect);
    // The rectangle is converted from screen to dialog coordinates as two points, its top left and
    // bottom right corners.
    MapWindowPoints(nullptr, m_dialog, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

bool CIconCtrl::NeedsRedraw()
{
    return true;
}

LRESULT CIconCtrl::CallOldWindowProc(CMsgInfo& message)
{
    if (!m_previousProc) return E_FAIL;
    return CallWindowProcW(m_previousProc, GetControlWindow(), message.message, message.wParam, message.lParam);
}

// Runs on every refresh, but a set m_previousProc makes repeat calls do nothing. A second pass
// would store IconProc as its own predecessor and recurse without end.
void CIconCtrl::Subclass()
{
    const HWND window = GetControlWindow();
    if (m_previousProc || !window) return;
    // The object pointer must be stored before the procedure is swapped, because IconProc looks it
    // up for each message.
    SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_previousProc = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&IconProc)));
}

void CIconCtrl::SyncIcon() {}

LRESULT CIconCtrl::IconProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<CIconCtrl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (!self) return DefWindowProcW(window, message, wParam, lParam);
    CMsgInfo record(message, wParam, lParam, self->GetDialogWindow());
    return self->WindowProc(record);
}

CClickIconCtrl::CClickIconCtrl(CSystemUIInfo* owner, IDataMgr* data, HWND dialog, const std::string& name,
                               INT iconX, INT iconY)
    : CIconCtrl(owner, data, dialog, name), m_iconX(iconX), m_iconY(iconY)
{
}

CClickIconCtrl::~CClickIconCtrl() = default;

LRESULT CClickIconCtrl::RefreshBeforeFocus(CMsgInfo& message)
{
    // The base call only invalidates the area, so the normal frame set below is in place when the
    // paint arrives.
    const LRESULT result = CIconCtrl::RefreshBeforeFocus(message);
    DisableDoubleClicks();
    SetFrameIconId(kFrameIconNormal);
    return result;
}

LRESULT CClickIconCtrl::WindowProc(CMsgInfo& message)
{
    switch (message.message) {
    // Returning 1 tells Windows the cursor is settled, so the default handling does not replace
    // the hand. Button messages also stop here, while move and leave go on to the old procedure.
    case WM_SETCURSOR: OnSetCursor(message); return 1;
    case WM_LBUTTONDOWN: OnLButtonDown(message); return 0;
    case WM_LBUTTONUP: OnLButtonUp(message); return 0;
    case WM_MOUSEMOVE: OnMouseMove(message); break;
    case WM_MOUSELEAVE: OnMouseLeave(message); break;
    default: break;
    }
    return CIconCtrl::WindowProc(message);
}

POINT CClickIconCtrl::GetIconPos()
{
    return PressOffset(POINT{m_iconX, m_iconY});
}

void CClickIconCtrl::SyncIcon()
{
    SetIconId(GetOptionIcon());
}

void CClickIconCtrl::DisableDoubleClicks()
{
    // Quick clicks step through the options one by one instead of making a double click.
    const HWND window = GetControlWindow();
    if (!window) return;
    // With CS_DBLCLKS set, the second of two quick presses would arrive as WM_LBUTTONDBLCLK, which
    // WindowProc does not treat as a press. The style belongs to the window class, so the change
    // reaches other windows of that class in the process.
    const ULONG_PTR style = GetClassLongPtrW(window, GCL_STYLE);
    SetClassLongPtrW(window, GCL_STYLE, static_cast<LONG_PTR>(style & ~static_cast<ULONG_PTR>(CS_DBLCLKS)));
}

void CClickIconCtrl::OnSetCursor(CMsgInfo&)
{
    const HWND window = GetControlWindow();
    if (window && IsWindowEnabled(window) && IsWindowVisible(window)) SetCursor(LoadCursorW(nullptr, IDC_HAND));
}

void CClickIconCtrl::OnLButtonDown(CMsgInfo&)
{
    m_state = kPressed;
    UpdateFrameIcon();
    Redraw();
}

void CClickIconCtrl::OnLButtonUp(CMsgInfo& message)
{
    // A release counts only if the press began here and the pointer has not left since, as leaving
    // resets the state to normal.
    if (m_state != kPressed) return;
    m_state = kReleased;
    OnClicked();
    PostSettingsChanged(message);
}

void CClickIconCtrl::OnMouseMove(CMsgInfo&)
{
    // Windows drops a leave request once it has fired, so each move asks again. A move while
    // pressed keeps the pressed look, and one while already hot skips the redraw.
    TrackMouseLeave();
    if (m_state != kNormal && m_state != kReleased) return;
    m_state = kHot;
    UpdateFrameIcon();
    Redraw();
}

void CClickIconCtrl::OnMouseLeave(CMsgInfo&)
{
    m_state = kNormal;
    UpdateFrameIcon();
    Redraw();
}

LRESULT CClickIconCtrl::OnClicked()
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return 1;
    std::u16string libraries;
    if (!m_data->GetDefaultResourceDLL("String", libraries)) libraries.clear();
    CCstMessageCreator messages(*m_data, libraries, m_dialog);
    const INT next = info->NextSelectable();
    // SelectIndex is given the CountVisible result for the next option, not the raw index from
    // NextSelectable.
    info->SelectIndex(&messages, info->CountVisible(next));
    return 1;
}

void CClickIconCtrl::TrackMouseLeave()
{
    TRACKMOUSEEVENT track{sizeof(TRACKMOUSEEVENT), TME_LEAVE, GetControlWindow(), 0};
    _TrackMouseEvent(&track);
}

// The "*Icon:" attribute must hold exactly two values, of which the last is the icon ID: "5" and
// "204" give 204. A failed read, another count or a non-number gives 0, and no option icon is
// drawn.
INT CClickIconCtrl::GetOptionIcon()
{
    CDspInfo* info = GetAttachedObject();
    if (!info || !m_data) return 0;
    std::list<std::string> values;
    if (FAILED(m_data->GetOptionAttributeString(GetFeatureName(), info->GetOption(info->GetSelectedIndex()), "*Icon:",
                                                values)) ||
        values.size() != 2)
        return 0;
    INT32 id = 0;
    return StrToInt(values.back().c_str(), &id) ? id : 0;
}

void CClickIconCtrl::UpdateFrameIcon()
{
    switch (m_state) {
    case kNormal: SetFrameIconId(kFrameIconNormal); break;
    case kHot: SetFrameIconId(kFrameIconHot); break;
    case kPressed: SetFrameIconId(kFrameIconPressed); break;
    default: break; // released: the frame stays until the pointer moves or leaves
    }
}

POINT CClickIconCtrl::PressOffset(POINT position)
{
    // The shift is added before DPI scaling: a position of 4 becomes 5, which at 192 DPI is drawn
    // at 10 instead of 8.
    if (m_state == kPressed) return POINT{position.x + 1, position.y + 1};
    return position;
}

} // namespace Zqpf

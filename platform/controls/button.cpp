// The "Button" class (platform/controls/controls.h).

#include "platform/controls/control_internal.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi/gdi_table.h"
#include "platform/gdi/real_font.h"

namespace {

// What a button remembers between messages. The message procedure holds it by shared_ptr while it
// works, so the state outlives a window that is destroyed by a handler it calls. The font and
// image are handles passed in by messages, and nothing here deletes them.
class CButtonData : public CWindowData
{
public:
    UINT check = BST_UNCHECKED; // BST_CHECKED or BST_INDETERMINATE
    bool pushed = false;        // drawn pressed
    bool focused = false;
    // Stays true while the pointer is dragged off the button, whereas pushed follows the pointer;
    // a click needs both at the release.
    bool pressing = false;      // a press (mouse or space) is under way
    HFONT font = nullptr;
    HANDLE image = nullptr;
    WPARAM imageType = IMAGE_BITMAP;
};

DWORD TypeOf(HWND button)
{
    // The type is a number in the low style bits, not a set of flags, so callers compare it for
    // equality. It is read from the style at each call because BM_SETSTYLE can change it.
    return PlvStyle(button) & BS_TYPEMASK;
}

bool IsRadio(DWORD type)
{
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}

bool IsCheckable(DWORD type)
{
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX || type == BS_3STATE || type == BS_AUTO3STATE || IsRadio(type);
}

// Clears the other auto radio buttons of the group (as they are seen in the group order).
void UncheckGroup(HWND button)
{
    const HWND parent = GetParent(button);
    if (!parent) return;
    const HWND start = GetNextDlgGroupItem(parent, button, TRUE);
    HWND sibling = start;
    // The group order is circular, so the walk ends on coming back to its start. The guard bounds
    // it should the start drop out of the group while messages are being sent. Unchecking a
    // sibling does not start another walk, since BM_SETCHECK calls this function only for
    // BST_CHECKED.
    for (int guard = 0; sibling && guard < 4096; ++guard) {
        if (sibling != button && TypeOf(sibling) == BS_AUTORADIOBUTTON)
            SendMessageW(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
        sibling = GetNextDlgGroupItem(parent, sibling, FALSE);
        if (sibling == start) break;
    }
}

// The plain look: a raised face for push buttons (sunken while pushed, a dark frame for the
// default one), a box or a round mark before the text of check boxes and radio buttons, an
// etched frame under the title of a group box; the focus as a dotted frame.
void Paint(HWND button, HDC dc, const CButtonData& data, DWORD type, bool push, HBRUSH brush)
{
    RECT client{};
    GetClientRect(button, &client);
    const DWORD style = PlvStyle(button);
    const std::u16string text = PlvStoredText(button);
    if (push) {
        RECT face = client;
        FillRect(dc, &face, GetSysColorBrush(COLOR_3DFACE));
        if (type == BS_DEFPUSHBUTTON) {
            FrameRect(dc, &face, GetSysColorBrush(COLOR_WINDOWFRAME));
            // Moves the raised or sunken edge inside the dark frame, which it would otherwise
            // paint over.
            InflateRect(&face, -1, -1);
        }
        // BF_ADJUST shrinks face to the area within the edge, where the image or text goes; the
        // one-pixel shift below makes the content move with the press.
        DrawEdge(dc, &face, data.pushed ? EDGE_SUNKEN : EDGE_RAISED, BF_RECT | BF_ADJUST);
        if (data.pushed) OffsetRect(&face, 1, 1);
        if (style & (BS_BITMAP | BS_ICON)) PlvDrawImage(dc, data.image, data.imageType, face);
        else PlvDrawControlText(button, dc, data.font, text, face, DT_SINGLELINE | DT_CENTER | DT_VCENTER);
        if (data.focused) {
            // Taken from the client area rather than from face, so the dotted frame stays put
            // while the content shifts.
            RECT focus = client;
            InflateRect(&focus, -4, -4);
            DrawFocusRect(dc, &focus);
        }
        return;
    }
    const int fontHeight = PlvFontHeight(data.font);
    if (type != BS_GROUPBOX) FillRect(dc, &client, brush);
    if (type == BS_GROUPBOX) {
        // The inside shows what lies below the box, the dialog's face and the controls it groups
        // where they lie under it, as on a screen where a group box paints only its frame.
        PlvMarkSeeThrough(dc, client);
        RECT frame = client;
        // Lowers the top line to the middle of the title: with a 16-pixel font it runs 8 pixels
        // down.
        frame.top += fontHeight / 2;
        DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
        if (!text.empty()) {
            // The title starts 8 pixels in and has 2 pixels of room on each side of the text. Its
            // width is measured without the prefix marks, as they are not drawn as characters.
            // Filling this rectangle interrupts the frame line behind the title.
            RECT title{client.left + 8, client.top, client.left + 8 + PlvTextWidth(data.font, PlvWithoutPrefixes(text)) + 4,
                       client.top + fontHeight};
            FillRect(dc, &title, brush);
            title.left += 2;
            PlvDrawControlText(button, dc, data.font, text, title, DT_SINGLELINE);
        }
        return;
    }
    if (!IsCheckable(type)) {
        PlvDrawControlText(button, dc, data.font, text, client, DT_SINGLELINE | DT_VCENTER);
        return;
    }
    // The 13-pixel mark, at the left (at the right with BS_LEFTTEXT), centred in height.
    constexpr int kMark = 13;
    const bool right = (style & BS_LEFTTEXT) != 0;
    const int top = client.top + (client.bottom - client.top - kMark) / 2;
    // The right edge is a placeholder until the next line, as it depends on which side was chosen.
    // In a client area 20 pixels high, top is (20 - 13) / 2 = 3 and the mark covers rows 3 to 15.
    RECT box{right ? client.right - kMark : client.left, top, 0, top + kMark};
    box.right = box.left + kMark;
    const bool enabled = IsWindowEnabled(button) != FALSE;
    // The mark's field takes the face colour while the button is pressed or disabled, which is the
    // only sign of a press on these types.
    const COLORREF field = GetSysColor(enabled && !data.pushed ? COLOR_WINDOW : COLOR_3DFACE);
    const HBRUSH fieldBrush = CreateSolidBrush(field);
    const COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    if (IsRadio(type)) {
        const HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
        const HGDIOBJ oldPen = SelectObject(dc, pen);
        const HGDIOBJ oldBrush = SelectObject(dc, fieldBrush);
        Ellipse(dc, box.left, box.top, box.right, box.bottom);
        if (data.check == BST_CHECKED) {
            const HBRUSH dot = CreateSolidBrush(ink);
            SelectObject(dc, dot);
            SelectObject(dc, GetStockObject(NULL_PEN));
            Ellipse(dc, box.left + 4, box.top + 4, box.right - 4, box.bottom - 4);
            // Takes the dot brush out of the device context, since a brush must not be deleted
            // while it is selected. The original brush and pen go back below for the same reason.
            SelectObject(dc, fieldBrush);
            DeleteObject(dot);
        }
        SelectObject(dc, oldBrush);
        SelectObject(dc, oldPen);
        DeleteObject(pen);
    } else {
        FillRect(dc, &box, fieldBrush);
        RECT edge = box;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
        if (data.check != BST_UNCHECKED) {
            // A tick of three strokes; an indeterminate box shows it in grey.
            const HPEN pen = CreatePen(PS_SOLID, 1, data.check == BST_CHECKED ? ink : GetSysColor(COLOR_GRAYTEXT));
            const HGDIOBJ oldPen = SelectObject(dc, pen);
            // Each pass draws the same stroke one pixel lower, giving a tick three pixels thick:
            // down from (3, 5) to (5, 7), then up towards (10, 2), relative to the box.
            for (int i = 0; i < 3; ++i) {
                MoveToEx(dc, box.left + 3, box.top + 5 + i, nullptr);
                LineTo(dc, box.left + 5, box.top + 7 + i);
                LineTo(dc, box.left + 10, box.top + 2 + i);
            }
            SelectObject(dc, oldPen);
            DeleteObject(pen);
        }
    }
    DeleteObject(fieldBrush);
    RECT label = client;
    if (right) label.right = box.left - 4;
    else label.left = box.right + 4;
    PlvDrawControlText(button, dc, data.font, text, label, DT_SINGLELINE | DT_VCENTER);
    if (data.focused && !text.empty()) {
        RECT focus = label;
        // DT_CALCRECT draws nothing and only fits the rectangle to the text. The height is then
        // centred by hand: text 16 pixels high in a label of 20 gets its frame from row 2 to row
        // 18.
        DrawTextW(dc, reinterpret_cast<LPCWSTR>(text.c_str()), -1, &focus, DT_SINGLELINE | DT_CALCRECT);
        const int h = focus.bottom - focus.top;
        focus.top = label.top + (label.bottom - label.top - h) / 2;
        focus.bottom = focus.top + h;
        InflateRect(&focus, 1, 0);
        DrawFocusRect(dc, &focus);
    }
}

// Tells the dialog manager how to treat the button: which push button is or can become the default
// one, which buttons are radio buttons, and that a group box is mere decoration.
LRESULT DialogCode(HWND button)
{
    switch (TypeOf(button)) {
    case BS_PUSHBUTTON:
    case BS_PUSHBOX:
    case BS_OWNERDRAW:
    case BS_USERBUTTON:
        return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON:
        return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX:
        return DLGC_STATIC;
    default:
        return DLGC_BUTTON;
    }
}

// The end of a press: released over the button (or by the space bar), it clicks.
void Release(HWND button, const std::shared_ptr<CButtonData>& data, bool inside)
{
    if (!data->pressing) return;
    // Cleared before the capture is released, so that the WM_CAPTURECHANGED this causes does not
    // take the press for a cancelled one.
    data->pressing = false;
    // The pointer had left the button, so the press ends without a click.
    if (!data->pushed) {
        ReleaseCapture();
        return;
    }
    SendMessageW(button, BM_SETSTATE, FALSE, 0);
    ReleaseCapture();
    // The messages sent above can run code that destroys the window, so it is checked again before
    // use.
    if (!IsWindow(button) || !inside) return;
    switch (TypeOf(button)) {
    case BS_AUTOCHECKBOX:
        SendMessageW(button, BM_SETCHECK, data->check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
        break;
    case BS_AUTORADIOBUTTON:
        SendMessageW(button, BM_SETCHECK, BST_CHECKED, 0);
        break;
    case BS_AUTO3STATE:
        // Steps through the values in order: unchecked 0, checked 1, indeterminate 2, then back to
        // 0.
        SendMessageW(button, BM_SETCHECK, data->check == BST_INDETERMINATE ? BST_UNCHECKED : data->check + 1, 0);
        break;
    default:
        break;
    }
    // Sent after the new check state is stored, so a parent that asks for it while handling the
    // click reads the new value.
    if (IsWindow(button)) PlvNotifyParent(button, BN_CLICKED);
}

LRESULT ButtonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The state is made with the window's first creation message; a message that finds no state
    // gets the default handling.
    if (message == WM_NCCREATE) PlvSetWindowData(button, std::make_shared<CButtonData>());
    const std::shared_ptr<CButtonData> data = PlvWindowData<CButtonData>(button);
    if (!data) return DefWindowProcW(button, message, wParam, lParam);
    const DWORD type = TypeOf(button);
    switch (message) {
    case WM_GETDLGCODE:
        return DialogCode(button);
    case WM_NCHITTEST:
        // Lets the mouse through to the controls that the box surrounds.
        if (type == BS_GROUPBOX) return HTTRANSPARENT;
        return DefWindowProcW(button, message, wParam, lParam);
    case WM_LBUTTONDBLCLK:
        // The class has CS_DBLCLKS, so a quick second press arrives as this message. For the types
        // not listed here it counts as an ordinary press, so two fast clicks on an automatic check
        // box flip it twice.
        if ((PlvStyle(button) & BS_NOTIFY) || type == BS_RADIOBUTTON || type == BS_USERBUTTON || type == BS_OWNERDRAW) {
            PlvNotifyParent(button, BN_DOUBLECLICKED);
            return 0;
        }
        [[fallthrough]];
    case WM_LBUTTONDOWN:
        if (type == BS_GROUPBOX) return 0;
        // With the capture, the release reaches this button even when the pointer has left it.
        SetCapture(button);
        // The focus moves while pressing is still false, which lets WM_SETFOCUS report the first
        // of the two clicks on an unchecked radio button. The parent may destroy the button in
        // response, hence the check that follows.
        SetFocus(button);
        if (!IsWindow(button)) return 0;
        data->pressing = true;
        SendMessageW(button, BM_SETSTATE, TRUE, 0);
        return 0;
    case WM_MOUSEMOVE:
        if (data->pressing && GetCapture() == button) {
            RECT client{};
            GetClientRect(button, &client);
            const bool inside = PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
            if (inside != data->pushed) SendMessageW(button, BM_SETSTATE, inside, 0);
        }
        return 0;
    case WM_LBUTTONUP: {
        RECT client{};
        GetClientRect(button, &client);
        Release(button, data, PtInRect(&client, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE);
        return 0;
    }
    case WM_KEYDOWN:
        if (wParam == VK_SPACE && type != BS_GROUPBOX) {
            SendMessageW(button, BM_SETSTATE, TRUE, 0);
            data->pressing = true;
            SetCapture(button);
            return 0;
        }
        return DefWindowProcW(button, message, wParam, lParam);
    case WM_KEYUP:
        if (wParam == VK_SPACE) {
            // A key has no position, so the release counts as inside; the button must still be
            // drawn pushed for a click to follow.
            Release(button, data, true);
            return 0;
        }
        return DefWindowProcW(button, message, wParam, lParam);
    case WM_CAPTURECHANGED:
        // Reached with pressing still set when the capture is lost in mid-press, for instance to
        // another window: the press is dropped without a click.
        if (data->pressing) {
            data->pressing = false;
            if (data->pushed) SendMessageW(button, BM_SETSTATE, FALSE, 0);
        }
        return 0;
    case WM_SETFOCUS:
        data->focused = true;
        if (PlvStyle(button) & BS_NOTIFY) PlvNotifyParent(button, BN_SETFOCUS);
        // An unchecked radio button that takes the focus says it was clicked, so that moving
        // through a group with the arrows picks; a mouse click on it is told twice, as on the
        // system (once here, once as it is released).
        if (IsWindow(button) && IsRadio(type) && data->check != BST_CHECKED && !data->pressing)
            PlvNotifyParent(button, BN_CLICKED);
        return 0;
    case WM_KILLFOCUS:
        data->focused = false;
        if (PlvStyle(button) & BS_NOTIFY) PlvNotifyParent(button, BN_KILLFOCUS);
        // Leaves pressing set on purpose: the resulting WM_CAPTURECHANGED then cancels the press
        // and lifts the button.
        if (IsWindow(button) && data->pressing && GetCapture() == button) ReleaseCapture();
        return 0;
    case WM_SETFONT:
        data->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data->font);
    case BM_GETCHECK:
        return data->check;
    case BM_SETCHECK: {
        if (!IsCheckable(type)) return 0;
        UINT check = static_cast<UINT>(wParam);
        // Values too high for the type are lowered to its highest state: 2 on a two-state box
        // becomes 1, while a three-state box keeps it.
        const UINT most = (type == BS_3STATE || type == BS_AUTO3STATE) ? BST_INDETERMINATE : BST_CHECKED;
        if (check > most) check = most;
        data->check = check;
        if (IsRadio(type)) {
            // The checked radio button is the tab stop of its group.
            const LONG_PTR style = GetWindowLongPtrW(button, GWL_STYLE);
            const LONG_PTR wanted = check ? (style | WS_TABSTOP) : (style & ~static_cast<LONG_PTR>(WS_TABSTOP));
            if (wanted != style) SetWindowLongPtrW(button, GWL_STYLE, wanted);
        }
        // Non-automatic radio buttons are left out, so clearing their group is up to the parent.
        // The window is checked because the style change above can send messages.
        if (type == BS_AUTORADIOBUTTON && check == BST_CHECKED && (PlvStyle(button) & WS_CHILD) && IsWindow(button))
            UncheckGroup(button);
        return 0;
    }
    case BM_GETSTATE:
        // The check value fills the two lowest bits and the flags lie above them, so a checked
        // button with the focus answers 1 | 8 = 9.
        return data->check | (data->pushed ? BST_PUSHED : 0) | (data->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        data->pushed = wParam != 0;
        return 0;
    case BM_SETSTYLE:
        // Passes the wanted type bits and the remaining bits of the type field, for example 1 and
        // 0xE for BS_DEFPUSHBUTTON, so that no bit of the old type lingers.
        PlvSetStyleBits(button, static_cast<DWORD>(wParam) & BS_TYPEMASK, BS_TYPEMASK & ~(static_cast<DWORD>(wParam)));
        return 0;
    case BM_CLICK:
        if (!IsWindowEnabled(button)) return 0;
        // Takes the same path as a mouse click, including focus and capture. Position 0, 0 is the
        // client area's corner, so the release counts as inside unless that area is empty.
        SendMessageW(button, WM_LBUTTONDOWN, 0, 0);
        if (IsWindow(button)) SendMessageW(button, WM_LBUTTONUP, 0, 0);
        return 0;
    case BM_SETIMAGE: {
        if (wParam != IMAGE_BITMAP && wParam != IMAGE_ICON) return 0;
        // One image is kept at a time. The caller gets the replaced handle back only if it was of
        // the same kind, otherwise null.
        const HANDLE previous = data->imageType == wParam ? data->image : nullptr;
        data->image = reinterpret_cast<HANDLE>(lParam);
        data->imageType = wParam;
        return reinterpret_cast<LRESULT>(previous);
    }
    case BM_GETIMAGE:
        return data->imageType == wParam ? reinterpret_cast<LRESULT>(data->image) : 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Paired with EndPaint on every path, even when nothing is drawn; without it the area
        // would stay invalid and WM_PAINT would keep coming.
        BeginPaint(button, &ps);
        const HWND parent = GetParent(button);
        if (type == BS_OWNERDRAW) {
            UINT state = 0;
            if (data->pushed) state |= ODS_SELECTED;
            if (data->focused) state |= ODS_FOCUS;
            if (!IsWindowEnabled(button)) state |= ODS_DISABLED;
            RECT client{};
            GetClientRect(button, &client);
            PlvSendDrawItem(parent, button, ODT_BUTTON, static_cast<UINT>(GetDlgCtrlID(button)), 0, ODA_DRAWENTIRE,
                            state, client, 0);
        } else if (parent) {
            const bool push = type == BS_PUSHBUTTON || type == BS_DEFPUSHBUTTON || type == BS_PUSHBOX;
            // The parent is asked for the colours, by the button message for push types and by the
            // static one for the others, group boxes included.
            const HBRUSH brush = PlvControlColors(button, ps.hdc, push ? WM_CTLCOLORBTN : WM_CTLCOLORSTATIC);
            Paint(button, ps.hdc, *data, type, push, brush);
        }
        EndPaint(button, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(button, message, wParam, lParam);
    }
}

// The comma expression makes the registration part of a constant's initialiser, so it runs during
// static initialisation without an explicit call. The redraw styles repaint the whole button on a
// size change, which its centred text and marks need.
const bool kRegistered = (PlvAddSystemClass({u"Button", &ButtonProc,
                                             CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW, 0}),
                          true);

} // namespace

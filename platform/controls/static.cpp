// The "Static" class (platform/controls/controls.h).

#include "platform/controls/control_internal.h"
#include "platform/dialogs/dialog.h"

namespace {

// Keeps a static control's font, image handle and image kind per window and answers the messages
// that set or read them. WM_NCCREATE attaches the state, and the later messages fetch it again
// from the window. The style decides the rest: its type bits choose which images are accepted and
// how painting is passed to the parent, and SS_NOTIFY decides whether the mouse reaches the
// control.
class CStaticData : public CWindowData
{
public:
    HFONT font = nullptr;
    HANDLE image = nullptr;
    // Says what kind of handle image holds; the two are set together, and a getter for another
    // kind answers 0.
    WPARAM imageType = IMAGE_BITMAP;
    WORD imageId = 0; // the resource named by an ordinal title
};

// The type is a number in the low style bits, not a set of flags, so callers compare it with ==
// after the mask has removed bits such as SS_NOTIFY.
DWORD TypeOf(HWND control)
{
    return PlvStyle(control) & SS_TYPEMASK;
}

// SS_ICON takes cursors as well as icons. For a refused kind the setter answers 0 and leaves the
// stored image as it was.
bool TakesImage(DWORD type, WPARAM imageType)
{
    if (type == SS_ICON) return imageType == IMAGE_ICON || imageType == IMAGE_CURSOR;
    if (type == SS_BITMAP) return imageType == IMAGE_BITMAP;
    return false;
}

LRESULT StaticProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto data = std::make_shared<CStaticData>();
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        if (cs) data->imageId = PlvOrdinalTitle(cs->lpszName);
        PlvSetWindowData(control, std::move(data));
    }
    // Messages that arrive before WM_NCCREATE, such as WM_GETMINMAXINFO, find no state and get
    // default handling.
    const std::shared_ptr<CStaticData> data = PlvWindowData<CStaticData>(control);
    if (!data) return DefWindowProcW(control, message, wParam, lParam);
    const bool notify = (PlvStyle(control) & SS_NOTIFY) != 0;
    switch (message) {
    case WM_NCHITTEST:
        // HTTRANSPARENT lets the mouse fall through to the window beneath, so a plain label
        // doesn't swallow clicks.
        return notify ? HTCLIENT : HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_LBUTTONDOWN:
        if (notify) PlvNotifyParent(control, STN_CLICKED);
        return 0;
    case WM_LBUTTONDBLCLK:
        if (notify) PlvNotifyParent(control, STN_DBLCLK);
        return 0;
    case WM_SETFONT:
        data->font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(data->font);
    case STM_SETIMAGE:
    case STM_SETICON: {
        // STM_SETICON carries the handle in wParam; STM_SETIMAGE carries the kind there and the
        // handle in lParam.
        const WPARAM kind = message == STM_SETICON ? IMAGE_ICON : wParam;
        const HANDLE image = reinterpret_cast<HANDLE>(message == STM_SETICON ? wParam : lParam);
        if (!TakesImage(TypeOf(control), kind)) return 0;
        // The old handle is answered only if its kind matches: STM_SETICON over a stored cursor
        // answers 0. No handle is destroyed here.
        const HANDLE previous = data->imageType == kind ? data->image : nullptr;
        data->image = image;
        data->imageType = kind;
        return reinterpret_cast<LRESULT>(previous);
    }
    case STM_GETIMAGE:
        return data->imageType == wParam ? reinterpret_cast<LRESULT>(data->image) : 0;
    case STM_GETICON:
        return data->imageType == IMAGE_ICON ? reinterpret_cast<LRESULT>(data->image) : 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // BeginPaint validates the update region; without it WM_PAINT would keep coming, even for
        // a control that draws nothing itself.
        BeginPaint(control, &ps);
        const HWND parent = GetParent(control);
        if (TypeOf(control) == SS_OWNERDRAW) {
            RECT client{};
            GetClientRect(control, &client);
            PlvSendDrawItem(parent, control, ODT_STATIC, static_cast<UINT>(GetDlgCtrlID(control)), 0, ODA_DRAWENTIRE,
                            IsWindowEnabled(control) ? 0 : ODS_DISABLED, client, 0);
        } else if (parent) {
            SendMessageW(parent, WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(ps.hdc), reinterpret_cast<LPARAM>(control));
        }
        EndPaint(control, &ps);
        return 0;
    }
    default:
        return DefWindowProcW(control, message, wParam, lParam);
    }
}

// The initializer registers the class during static initialization. CS_DBLCLKS is what makes
// WM_LBUTTONDBLCLK, and so STN_DBLCLK, possible.
const bool kRegistered = (PlvAddSystemClass({u"Static", &StaticProc, CS_DBLCLKS | CS_PARENTDC, 0}), true);

} // namespace

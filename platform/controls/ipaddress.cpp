// The IP address control "SysIPAddress32" (platform/controls/commctrl.h).

#include "platform/controls/commctrl.h"
#include "platform/controls/control_internal.h"
#include "platform/dialogs/dialog.h"

#include <algorithm>
#include <array>

namespace {

constexpr int kFields = 4;
constexpr size_t kDigits = 3;

// State of one control. The fields are the real value, and the window text is rebuilt from them by
// Changed.
class CAddressData : public CWindowData
{
public:
    // Each field's digits as typed ("" blank).
    std::array<std::u16string, kFields> fields;
    std::array<BYTE, kFields> low{0, 0, 0, 0};
    std::array<BYTE, kFields> high{255, 255, 255, 255};
    // The field that takes typing, kept within 0 to 3 because it indexes the arrays.
    int current = 0;
    HFONT font = nullptr;
};

// Expects decimal digits only. A blank field also gives 0, so callers that must tell blank from
// zero test for empty first.
int ValueOf(const std::u16string& digits)
{
    int v = 0;
    for (char16_t c : digits) v = v * 10 + (c - u'0');
    return v;
}

std::u16string Digits(int value)
{
    std::u16string out;
    // The loop body runs before the test so that 0 becomes "0" and not a blank field.
    do {
        out.insert(out.begin(), static_cast<char16_t>(u'0' + value % 10));
        value /= 10;
    } while (value > 0);
    return out;
}

// The fields as the window's text, and the parent told.
void Changed(HWND control, const CAddressData& d)
{
    std::u16string text;
    for (int i = 0; i < kFields; ++i) {
        // Blank fields keep their dots, so a cleared control has the text "...".
        if (i) text += u'.';
        text += d.fields[static_cast<size_t>(i)];
    }
    // Calls the default handler directly to store the text, without passing through AddressProc
    // again. It comes before the notification so that a parent reading the text on EN_CHANGE gets
    // the new one.
    DefWindowProcW(control, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
    InvalidateRect(control, nullptr, TRUE);
    PlvNotifyParent(control, EN_CHANGE);
}

// A field that is not blank, within its range.
void Clamp(CAddressData& d, int field)
{
    std::u16string& digits = d.fields[static_cast<size_t>(field)];
    if (digits.empty()) return;
    const int v = std::clamp(ValueOf(digits), static_cast<int>(d.low[static_cast<size_t>(field)]),
                             static_cast<int>(d.high[static_cast<size_t>(field)]));
    // Written back from the number, which also drops leading zeros: "05" becomes "5", and "300"
    // becomes "255" under the default range.
    digits = Digits(v);
}

void Type(HWND control, CAddressData& d, char16_t c)
{
    std::u16string& digits = d.fields[static_cast<size_t>(d.current)];
    if (c >= u'0' && c <= u'9') {
        if (digits.size() >= kDigits) {
            // A full field, reached by arrow or click, passes the digit on to the next one. The
            // recursion ends because the field number grows each time, and a full last field drops
            // the digit.
            if (d.current + 1 >= kFields) return;
            ++d.current;
            Type(control, d, c);
            return;
        }
        digits += c;
        Clamp(d, d.current);
        // Tests the length after clamping. With "192" typed, the third digit moves on to the next
        // field by itself.
        if (digits.size() >= kDigits && d.current + 1 < kFields) ++d.current;
        Changed(control, d);
    } else if ((c == u'.' || c == u' ') && !digits.empty() && d.current + 1 < kFields) {
        // Only a field with digits is left this way. In "192.168" the third digit has already
        // moved on, so the dot meets a blank field and is ignored instead of skipping it.
        ++d.current;
    } else if (c == u'\b') {
        // Backspace in a blank field steps back and takes the last digit there: after "192" has
        // moved on, it leaves "19" in the first field.
        if (digits.empty()) {
            if (d.current > 0) --d.current;
            std::u16string& before = d.fields[static_cast<size_t>(d.current)];
            if (!before.empty()) before.pop_back();
        } else {
            digits.pop_back();
        }
        Changed(control, d);
    }
}

RECT FieldRect(HWND control, int field)
{
    RECT c{};
    GetClientRect(control, &c);
    const int width = c.right - c.left;
    // Neighbouring fields compute their shared edge from the same numbers, so no gap or overlap
    // appears when the width does not divide by 4. A width of 102 gives edges at 0, 26, 51, 77 and
    // 102.
    return RECT{c.left + MulDiv(width, field, kFields), c.top, c.left + MulDiv(width, field + 1, kFields), c.bottom};
}

// The box, each field's number centred in its quarter and the dots between them.
void Paint(HWND control, HDC dc, const CAddressData& d)
{
    RECT c{};
    GetClientRect(control, &c);
    const bool enabled = IsWindowEnabled(control) != FALSE;
    HBRUSH background = PlvControlColors(control, dc, enabled ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
    FillRect(dc, &c, background);
    const HFONT font = d.font;
    for (int i = 0; i < kFields; ++i) {
        const RECT field = FieldRect(control, i);
        PlvDrawControlText(control, dc, font, d.fields[static_cast<size_t>(i)], field,
                           DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        if (i + 1 < kFields) {
            // Six pixels wide and astride the border between two fields, so the dot sits on the
            // edge itself.
            const RECT dot{field.right - 3, field.top, field.right + 3, field.bottom};
            PlvDrawControlText(control, dc, font, u".", dot, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
        }
    }
}

LRESULT AddressProc(HWND control, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) PlvSetWindowData(control, std::make_shared<CAddressData>());
    // The local shared_ptr keeps the state alive until this call returns, even if a parent told of
    // a change destroys the control.
    const std::shared_ptr<CAddressData> data = PlvWindowData<CAddressData>(control);
    if (!data) return DefWindowProcW(control, message, wParam, lParam);
    CAddressData& d = *data;
    switch (message) {
    case WM_GETDLGCODE:
        // Makes the dialog's keyboard handling leave characters and arrow keys to the control. Tab
        // is not claimed and still moves between controls.
        return DLGC_WANTCHARS | DLGC_WANTARROWS;
    case IPM_CLEARADDRESS:
        for (std::u16string& field : d.fields) field.clear();
        d.current = 0;
        Changed(control, d);
        return 0;
    case IPM_SETADDRESS: {
        const DWORD address = static_cast<DWORD>(lParam);
        const BYTE bytes[kFields] = {FIRST_IPADDRESS(address), SECOND_IPADDRESS(address), THIRD_IPADDRESS(address),
                                     FOURTH_IPADDRESS(address)};
        for (int i = 0; i < kFields; ++i) {
            d.fields[static_cast<size_t>(i)] = Digits(bytes[i]);
            Clamp(d, i);
        }
        // Called once after all four fields are set, so the parent never sees a half-written
        // address.
        Changed(control, d);
        return TRUE;
    }
    case IPM_GETADDRESS: {
        DWORD address = 0;
        LRESULT filled = 0;
        for (int i = 0; i < kFields; ++i) {
            const std::u16string& field = d.fields[static_cast<size_t>(i)];
            // The first field ends up in the highest byte and a blank one counts as 0. Fields 10,
            // blank, blank, 1 give 0x0A000001, and the returned count of 2 shows that two were
            // blank.
            address = (address << 8) | static_cast<DWORD>(field.empty() ? 0 : ValueOf(field));
            filled += field.empty() ? 0 : 1;
        }
        if (lParam) *reinterpret_cast<DWORD*>(lParam) = address;
        return filled;
    }
    case IPM_ISBLANK:
        return std::all_of(d.fields.begin(), d.fields.end(), [](const std::u16string& f) { return f.empty(); });
    case IPM_SETRANGE: {
        if (wParam >= kFields) return FALSE;
        // The lower bound is in the low byte and the upper in the next one. Bounds given in
        // reverse are swapped below, which keeps low <= high as std::clamp requires.
        const BYTE low = static_cast<BYTE>(lParam & 0xFF), high = static_cast<BYTE>((lParam >> 8) & 0xFF);
        d.low[wParam] = std::min(low, high);
        d.high[wParam] = std::max(low, high);
        Clamp(d, static_cast<int>(wParam));
        Changed(control, d);
        return TRUE;
    }
    case IPM_SETFOCUS: {
        int field = static_cast<int>(wParam);
        // A number past the last field asks for the first blank one. If the first three are
        // filled, the search stops at the last field, blank or not.
        if (field >= kFields) {
            field = 0;
            while (field < kFields - 1 && !d.fields[static_cast<size_t>(field)].empty()) ++field;
        }
        d.current = field;
        SetFocus(control);
        return 0;
    }
    case WM_CHAR:
        Type(control, d, static_cast<char16_t>(wParam));
        return 0;
    case WM_KEYDOWN:
        // At either end the arrow goes to the default handler instead of wrapping round.
        if (wParam == VK_LEFT && d.current > 0) --d.current;
        else if (wParam == VK_RIGHT && d.current + 1 < kFields) ++d.current;
        else return DefWindowProcW(control, message, wParam, lParam);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(control);
        RECT c{};
        GetClientRect(control, &c);
        // At least 1, so that a control without width does not divide by zero. In a width of 200,
        // a click at 130 gives 520 / 200 = 2, the third field.
        const int width = std::max<int>(1, c.right - c.left);
        d.current = std::clamp(GET_X_LPARAM(lParam) * kFields / width, 0, kFields - 1);
        return 0;
    }
    case WM_SETFONT:
        d.font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam)) InvalidateRect(control, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d.font);
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(control, &ps);
        Paint(control, ps.hdc, d);
        EndPaint(control, &ps);
        return 0;
    }
    case WM_ERASEBKGND:
        // Claims the background as erased, since Paint fills the whole client area. Erasing first
        // would only add flicker.
        return 1;
    default:
        return DefWindowProcW(control, message, wParam, lParam);
    }
}

// The comma expression registers the class while statics are initialised, and the constant exists
// only to carry that call. The redraw styles repaint the whole control on resizing, because the
// field edges move with the width.
const bool kRegistered = (PlvAddSystemClass({u"SysIPAddress32", &AddressProc, CS_HREDRAW | CS_VREDRAW, 0}), true);

} // namespace

// The date-time picker "SysDateTimePick32" (platform/controls/commctrl.h).

#include "platform/controls/commctrl.h"
#include "platform/controls/control_internal.h"
#include "platform/dialogs/dialog.h"
#include "platform/sync.h"
#include "platform/utf.h"

#include <algorithm>

namespace {

// Drives a date-time picker window from a per-window record that holds a time, a parsed format and
// a selected field. The format string becomes a list of fields, each field is rendered from the
// time, and the joined result is kept as the window's stored text. Arrow keys and the up-down
// child step the selected field and notify the parent, while the DTM_ messages change the same
// record without a notification. WM_NCCREATE has to attach the record first, since messages that
// find none go to DefWindowProcW.
enum class EField
{
    Literal,
    Day,
    DayName,
    Month,
    MonthName,
    Year,
    Hour12,
    Hour24,
    Minute,
    Second,
    AmPm,
};

struct CField
{
    EField kind = EField::Literal;
    // ParseFormat caps this at 4 and gives literals 0. Render reads it as a minimum digit count,
    // or as the choice between short and full names.
    int letters = 1; // how many times its letter stands in the format
    std::u16string literal;
};

class CPickerData : public CWindowData
{
public:
    // Keeps its last value while none is set. Code that changes the date must also recompute
    // wDayOfWeek, because day names are rendered from it.
    SYSTEMTIME time{};
    // While set, the text is empty, stepping does nothing and DTM_GETSYSTEMTIME answers GDT_NONE.
    bool none = false;
    std::vector<CField> fields;
    size_t selected = 0; // an index into fields, never a literal while any field exists
    // Stays null unless the style has the DTS_UPDOWN bit.
    HWND upDown = nullptr;
    // The handle passed with WM_SETFONT; nothing here deletes it. Null makes Paint use the stock
    // GUI font.
    HFONT font = nullptr;
};

// Indexed by wDayOfWeek, where Sunday is 0.
constexpr const char16_t* kDays[] = {u"Sunday", u"Monday", u"Tuesday", u"Wednesday", u"Thursday", u"Friday", u"Saturday"};
constexpr const char16_t* kMonths[] = {u"January", u"February", u"March",     u"April",   u"May",      u"June",
                                       u"July",    u"August",   u"September", u"October", u"November", u"December"};

// Century years are leap only when 400 divides them: 1900 is not, 2000 is.
bool IsLeap(int year)
{
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// A month outside 1 to 12 answers 31 before the table is indexed.
int DaysIn(int year, int month)
{
    static constexpr int kDaysIn[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    return month == 2 && IsLeap(year) ? 29 : kDaysIn[month - 1];
}

// January and February count with the year before, so a leap day takes effect only from March. For
// 29 February 2024 the year becomes 2023 and the sum is 2023 + 505 - 20 + 5 + 3 + 29 = 2545, which
// leaves 4 modulo 7, a Thursday.
WORD DayOfWeek(int year, int month, int day)
{
    static constexpr int kOffsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    if (month < 3) year -= 1;
    return static_cast<WORD>((year + year / 4 - year / 100 + year / 400 + kOffsets[(month - 1) % 12] + day) % 7);
}

// The month is tested before DaysIn uses it. wDayOfWeek is not looked at, because
// DTM_SETSYSTEMTIME computes it anew.
bool Valid(const SYSTEMTIME& t)
{
    return t.wYear >= 1601 && t.wYear <= 30827 && t.wMonth >= 1 && t.wMonth <= 12 && t.wDay >= 1 &&
           t.wDay <= DaysIn(t.wYear, t.wMonth) && t.wHour < 24 && t.wMinute < 60 && t.wSecond < 60 &&
           t.wMilliseconds < 1000;
}

// Splits a format into runs of one repeated letter and the text between them. "h:mm:ss tt" gives
// seven fields: Hour12 with 1 letter, ":", Minute with 2, ":", Second with 2, a space, and AmPm
// with 2.
std::vector<CField> ParseFormat(std::u16string_view format)
{
    std::vector<CField> fields;
    // Joins neighbouring literals, so quoted text followed by a comma is one field. Empty text
    // adds no field.
    const auto literal = [&](std::u16string_view text) {
        if (text.empty()) return;
        if (!fields.empty() && fields.back().kind == EField::Literal) fields.back().literal += text;
        else fields.push_back(CField{EField::Literal, 0, std::u16string(text)});
    };
    for (size_t i = 0; i < format.size();) {
        const char16_t c = format[i];
        if (c == u'\'') {
            // Quoted text; two quotes stand for one.
            std::u16string text;
            size_t j = i + 1;
            for (; j < format.size(); ++j) {
                if (format[j] == u'\'') {
                    // Inside quotes a doubled quote adds one quote and the scan goes on, so
                    // 'o''clock' reads as o'clock.
                    if (j + 1 < format.size() && format[j + 1] == u'\'') {
                        text.push_back(u'\'');
                        ++j;
                        continue;
                    }
                    break;
                }
                text.push_back(format[j]);
            }
            literal(text);
            // Without a closing quote j stops at the size, so i lands past the end and the outer
            // loop finishes.
            i = j + 1;
            continue;
        }
        size_t run = 1;
        while (i + run < format.size() && format[i + run] == c) ++run;
        EField kind = EField::Literal;
        switch (c) {
        case u'd':
            // One or two letters give the number and three or more the name; the months below
            // follow the same rule.
            kind = run >= 3 ? EField::DayName : EField::Day;
            break;
        case u'M':
            kind = run >= 3 ? EField::MonthName : EField::Month;
            break;
        case u'y':
            kind = EField::Year;
            break;
        case u'h':
            kind = EField::Hour12;
            break;
        case u'H':
            kind = EField::Hour24;
            break;
        case u'm':
            kind = EField::Minute;
            break;
        case u's':
            kind = EField::Second;
            break;
        case u't':
            kind = EField::AmPm;
            break;
        default:
            break;
        }
        // A run of a character with no meaning here is kept as text. Longer runs of a format
        // letter count as 4, so "yyyyy" shows the same as "yyyy".
        if (kind == EField::Literal) literal(format.substr(i, run));
        else fields.push_back(CField{kind, static_cast<int>(std::min<size_t>(run, 4)), {}});
        i += run;
    }
    return fields;
}

// Pads with zeros on the left but never shortens: 7 with 2 digits gives "07", 123 with 2 digits
// stays "123".
std::u16string Number(int value, int digits)
{
    std::u16string text = PlvUtf8ToUtf16(std::to_string(value));
    while (static_cast<int>(text.size()) < digits) text.insert(text.begin(), u'0');
    return text;
}

std::u16string Render(const CField& f, const SYSTEMTIME& t)
{
    switch (f.kind) {
    case EField::Literal:
        return f.literal;
    case EField::Day:
        return Number(t.wDay, f.letters);
    case EField::DayName: {
        // The remainder keeps the index inside the table whatever the weekday holds.
        const std::u16string name = kDays[t.wDayOfWeek % 7];
        return f.letters == 3 ? name.substr(0, 3) : name;
    }
    case EField::Month:
        return Number(t.wMonth, f.letters);
    case EField::MonthName: {
        // Turns months 1 to 12 into indexes 0 to 11 without going negative: December gives (12 +
        // 11) % 12 = 11, and a month of 0 would also give 11.
        const std::u16string name = kMonths[(t.wMonth + 11) % 12];
        return f.letters == 3 ? name.substr(0, 3) : name;
    }
    case EField::Year:
        // For 2024 one letter shows "4", two show "24", and three or more show "2024".
        if (f.letters == 1) return Number(t.wYear % 10, 1);
        if (f.letters == 2) return Number(t.wYear % 100, 2);
        return Number(t.wYear, 4);
    case EField::Hour12:
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        return Number(t.wHour % 12 == 0 ? 12 : t.wHour % 12, f.letters);
    case EField::Hour24:
        return Number(t.wHour, f.letters);
    case EField::Minute:
        return Number(t.wMinute, f.letters);
    case EField::Second:
        return Number(t.wSecond, f.letters);
    case EField::AmPm: {
        const std::u16string mark = t.wHour < 12 ? u"AM" : u"PM";
        return f.letters == 1 ? mark.substr(0, 1) : mark;
    }
    }
    return {};
}

std::u16string Text(const CPickerData& d)
{
    if (d.none) return {};
    std::u16string text;
    for (const CField& f : d.fields) text += Render(f, d.time);
    return text;
}

// The stored text is not derived on demand, so this has to follow each change to the time, the
// fields or the none flag.
void ShowText(HWND picker, const CPickerData& d)
{
    PlvSetStoredText(picker, Text(d));
}

std::u16string DefaultFormat(DWORD style)
{
    // DTS_TIMEFORMAT shares a bit with DTS_UPDOWN, so the whole mask is compared. Testing for any
    // bit would give a date picker with an up-down the time format.
    if ((style & DTS_TIMEFORMAT) == DTS_TIMEFORMAT) return u"h:mm:ss tt";
    if (style & DTS_LONGDATEFORMAT) return u"dddd, MMMM d, yyyy";
    return u"M/d/yyyy";
}

// Needed whenever the fields are replaced, since the old index may lie beyond the new list or on a
// literal.
void SelectFirst(CPickerData& d)
{
    d.selected = 0;
    for (size_t i = 0; i < d.fields.size(); ++i)
        if (d.fields[i].kind != EField::Literal) {
            d.selected = i;
            return;
        }
}

// Skips literals and does not wrap: with no further field on that side the selection stays. The
// index is signed so that stepping left of 0 ends the loop.
void SelectNext(CPickerData& d, bool forward)
{
    const int n = static_cast<int>(d.fields.size());
    for (int i = static_cast<int>(d.selected) + (forward ? 1 : -1); i >= 0 && i < n; i += forward ? 1 : -1)
        if (d.fields[static_cast<size_t>(i)].kind != EField::Literal) {
            d.selected = static_cast<size_t>(i);
            return;
        }
}

// The second addition of span repairs the negative remainder C++ gives below the range. Wrap(0, 1,
// 31) goes -1, then 30, then 31.
int Wrap(int value, int low, int high)
{
    const int span = high - low + 1;
    return ((value - low) % span + span) % span + low;
}

// Steps the selected field round its range and tells the parent.
void StepField(HWND picker, const std::shared_ptr<CPickerData>& dp, int delta)
{
    CPickerData& d = *dp;
    if (d.fields.empty() || d.none) return;
    SYSTEMTIME& t = d.time;
    switch (d.fields[d.selected].kind) {
    case EField::Day:
    case EField::DayName:
        // The day turns round within its own month and does not carry: one step up from 31 January
        // gives 1 January.
        t.wDay = static_cast<WORD>(Wrap(t.wDay + delta, 1, DaysIn(t.wYear, t.wMonth)));
        break;
    case EField::Month:
    case EField::MonthName:
        t.wMonth = static_cast<WORD>(Wrap(t.wMonth + delta, 1, 12));
        // A shorter month pulls the day back, so 31 March stepped down in 2023 becomes 28
        // February.
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysIn(t.wYear, t.wMonth)));
        break;
    case EField::Year:
        // Years stop at both ends instead of wrapping. The day is then clamped too, as 29 February
        // 2024 stepped up must become 28 February 2025.
        t.wYear = static_cast<WORD>(std::clamp(t.wYear + delta, 1601, 9999));
        t.wDay = static_cast<WORD>(std::min<int>(t.wDay, DaysIn(t.wYear, t.wMonth)));
        break;
    case EField::Hour12:
    case EField::Hour24:
        // Both hour fields step through 24 hours, so a 12-hour display changes between AM and PM
        // on passing 12.
        t.wHour = static_cast<WORD>(Wrap(t.wHour + delta, 0, 23));
        break;
    case EField::Minute:
        t.wMinute = static_cast<WORD>(Wrap(t.wMinute + delta, 0, 59));
        break;
    case EField::Second:
        t.wSecond = static_cast<WORD>(Wrap(t.wSecond + delta, 0, 59));
        break;
    case EField::AmPm:
        // Either direction swaps the half of the day: 15 becomes 27 % 24 = 3.
        t.wHour = static_cast<WORD>((t.wHour + 12) % 24);
        break;
    case EField::Literal:
        return;
    }
    // Has to come before ShowText and the copy into the notification, as both use the weekday.
    t.wDayOfWeek = DayOfWeek(t.wYear, t.wMonth, t.wDay);
    ShowText(picker, d);
    NMDATETIMECHANGE nm{};
    nm.dwFlags = GDT_VALID;
    nm.st = t;
    // Sent last, because the parent may change or destroy the picker while handling it; nothing of
    // the record is read afterwards.
    PlvNotify(GetParent(picker), picker, nm.nmhdr, DTN_DATETIMECHANGE);
}

// The field under a point of the client area.
void SelectAt(HWND picker, CPickerData& d, int x)
{
    int left = 1;
    for (size_t i = 0; i < d.fields.size(); ++i) {
        const int width = PlvTextWidth(d.font, Render(d.fields[i], d.time));
        if (x < left + width) {
            // A click on a literal, or to the right of the last field, leaves the selection as it
            // was.
            if (d.fields[i].kind != EField::Literal) d.selected = i;
            return;
        }
        left += width;
    }
    (void)picker;
}

// A sunken field with the time as its format shows it; the selected field in the highlight
// colours while the picker has the focus. The up-down child draws itself.
void Paint(HWND picker, HDC dc, const CPickerData& d)
{
    RECT c{};
    GetClientRect(picker, &c);
    const bool enabled = IsWindowEnabled(picker) != FALSE;
    const HBRUSH field = PlvControlColors(picker, dc, WM_CTLCOLOREDIT);
    // The ink is read back from the DC, so PlvControlColors has to run first.
    const COLORREF ink = enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
    FillRect(dc, &c, enabled ? field : GetSysColorBrush(COLOR_3DFACE));
    RECT edge = c;
    DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
    if (d.none) return;
    const HGDIOBJ previous = SelectObject(dc, d.font ? static_cast<HGDIOBJ>(d.font) : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    const bool focused = GetFocus() == picker;
    int x = c.left + 4;
    for (size_t i = 0; i < d.fields.size(); ++i) {
        const std::u16string text = Render(d.fields[i], d.time);
        SIZE size{};
        GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
        RECT r{x, c.top + 2, x + size.cx, c.bottom - 2};
        const bool selected = focused && enabled && i == d.selected && d.fields[i].kind != EField::Literal;
        if (selected) FillRect(dc, &r, GetSysColorBrush(COLOR_HIGHLIGHT));
        // Set for each field, or the highlight colour would carry over to the fields after the
        // selected one.
        SetTextColor(dc, selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : ink);
        DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
        x += size.cx;
    }
    SelectObject(dc, previous);
}

LRESULT PickerProc(HWND picker, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto data = std::make_shared<CPickerData>();
        GetLocalTime(&data->time);
        const auto* cs = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        data->fields = ParseFormat(DefaultFormat(cs ? static_cast<DWORD>(cs->style) : 0));
        SelectFirst(*data);
        PlvSetWindowData(picker, data);
        ShowText(picker, *data);
        return TRUE;
    }
    // Holding the shared pointer keeps the record alive to the end of this message, even if a
    // handler leads to the window being destroyed.
    const std::shared_ptr<CPickerData> data = PlvWindowData<CPickerData>(picker);
    if (!data) return DefWindowProcW(picker, message, wParam, lParam);
    CPickerData& d = *data;
    switch (message) {
    case WM_CREATE:
        // Time pickers get the child as well, because DTS_TIMEFORMAT contains the DTS_UPDOWN bit.
        if (PlvStyle(picker) & DTS_UPDOWN) {
            RECT client{};
            GetClientRect(picker, &client);
            const int width = GetSystemMetrics(SM_CXVSCROLL);
            d.upDown = CreateWindowExW(0, UPDOWN_CLASSW, u"", WS_CHILD | WS_VISIBLE, client.right - width, 0, width,
                                       client.bottom, picker, reinterpret_cast<HMENU>(static_cast<ULONG_PTR>(1)),
                                       nullptr, nullptr);
            if (d.upDown) SendMessageW(d.upDown, UDM_SETRANGE32, static_cast<WPARAM>(-100000), 100000);
        }
        return 0;
    case WM_GETDLGCODE:
        // Asking for the arrows stops a dialog from using them to change controls. Tab is not
        // asked for, so it still moves the focus.
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        d.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(d.font);
    case WM_NOTIFY: {
        auto* header = reinterpret_cast<NMHDR*>(lParam);
        if (header && header->hwndFrom == d.upDown && header->code == UDN_DELTAPOS) {
            // The up-down steps the selected field, not a number of its own.
            const auto* nm = reinterpret_cast<const NMUPDOWN*>(lParam);
            // Only the sign counts, so an accelerated up-down still moves one step per
            // notification.
            StepField(picker, data, nm->iDelta > 0 ? 1 : -1);
            // Nonzero makes the up-down keep its own position, so it does not run into an end of
            // its range.
            return 1;
        }
        return 0;
    }
    case WM_KEYDOWN:
        switch (wParam) {
        case VK_LEFT:
            SelectNext(d, false);
            return 0;
        case VK_RIGHT:
            SelectNext(d, true);
            return 0;
        case VK_UP:
            StepField(picker, data, 1);
            return 0;
        case VK_DOWN:
            StepField(picker, data, -1);
            return 0;
        default:
            return DefWindowProcW(picker, message, wParam, lParam);
        }
    case WM_LBUTTONDOWN:
        SetFocus(picker);
        // SetFocus runs other windows' handlers, which may have destroyed the picker.
        if (IsWindow(picker)) SelectAt(picker, d, GET_X_LPARAM(lParam));
        return 0;
    case DTM_GETSYSTEMTIME:
        if (!lParam) return GDT_ERROR;
        if (d.none) return GDT_NONE;
        *reinterpret_cast<SYSTEMTIME*>(lParam) = d.time;
        return GDT_VALID;
    case DTM_SETSYSTEMTIME: {
        if (wParam == GDT_NONE) {
            if (!(PlvStyle(picker) & DTS_SHOWNONE)) return FALSE;
            d.none = true;
            ShowText(picker, d);
            return TRUE;
        }
        if (wParam != GDT_VALID || !lParam) return FALSE;
        // Checked as a copy, so a rejected time leaves the current one untouched.
        SYSTEMTIME t = *reinterpret_cast<const SYSTEMTIME*>(lParam);
        if (!Valid(t)) return FALSE;
        t.wDayOfWeek = DayOfWeek(t.wYear, t.wMonth, t.wDay);
        d.time = t;
        d.none = false;
        ShowText(picker, d);
        return TRUE;
    }
    case DTM_SETFORMATW: {
        const std::u16string format =
            lParam ? std::u16string(reinterpret_cast<LPCWSTR>(lParam)) : DefaultFormat(PlvStyle(picker));
        d.fields = ParseFormat(format);
        SelectFirst(d);
        ShowText(picker, d);
        return TRUE;
    }
    case WM_PAINT: {
        PAINTSTRUCT ps;
        BeginPaint(picker, &ps);
        Paint(picker, ps.hdc, d);
        EndPaint(picker, &ps);
        return 0;
    }
    case WM_SETTEXT:
        return FALSE; // the text follows the time
    default:
        return DefWindowProcW(picker, message, wParam, lParam);
    }
}

// The comma expression registers the class during static initialisation and gives the constant its
// value.
const bool kRegistered = (PlvAddSystemClass({u"SysDateTimePick32", &PickerProc, CS_HREDRAW | CS_VREDRAW, 0}), true);

} // namespace

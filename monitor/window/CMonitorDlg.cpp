/*
 * Shows the printer's status in a modal dialog with a tray icon and passes the user's answer on
 * through keys of a settings file. OnInitDialog sets up the icon and two timers; the refresh timer
 * then runs Refresh, which gets codes from StatusCodes, has them turned into a row of the status
 * table and updates the texts and buttons from that row. Buttons arrive in OnCommand and lead to
 * Answer, Close or one of the End methods, which write msgResult and msgRun. In the Status form
 * the window pops up and hides by severity; in the Alert form it ends itself once the status is
 * ready or printing. m_row, m_currentCode and m_answered carry the state between these steps.
 */
#include "monitor/window/CMonitorDlg.h"

#include "monitor/app/monitor_files.h"
#include "monitor/channel/CJTK_R8.h"
#include "monitor/channel/CTolvyUsb.h"
#include "monitor/window/monitor_ids.h"

#include "platform/controls/controls.h"
#include "platform/dialogs/dialog.h"
#include "platform/gdi.h"
#include "platform/menu.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/process_control.h"
#include "platform/registry.h"
#include "platform/resources.h"
#include "platform/shell_notify.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <algorithm>
#include <cstdio>
#include <iterator>

namespace {

constexpr UINT kHelpCommand = 9;
constexpr WPARAM kIconSmall = 0;
constexpr WPARAM kIconBig = 1;

// The codes the driver side reports itself through DRVMSG "msgCode".
constexpr INT32 kDriverCodes[] = {8,    2006, 2008, 2010, 2012, 3000, 3016, 3026, 3038, 3063, 3064,
                                  3065, 3066, 3068, 3069, 3071, 3072, 3073, 3074, 3076, 3171, 3172,
                                  4000, 4001, 5001, 5002, 5003, 6206, 6212, 6338, 6365, 6366, 6368};
constexpr INT32 kCommunicationError = 50001;
constexpr INT32 kNoChannel = 5003;
constexpr int kReadyMessage = 2;    // V_READY
constexpr int kPrintingMessage = 5; // V_PRINTING

// The consumables' remaining values the window compares: the query layer's defaults, as the
// window never runs a batch that reads them.
constexpr int kTonerRemaining = 100;
constexpr int kDrumRemaining = 100;

// The position is the number kept in the job settings, so the order must stay: 0 is A4, 5 is
// LETTER and 21 is A3W. A new size can only go at the end.
constexpr const char16_t* kPaperSizes[] = {
    u"A4",  u"A3",  u"A5",   u"B4",      u"B5",     u"LETTER", u"Half LETTER", u"LEGAL",
    u"GLT", u"GLG", u"B",    u"EXE",     u"F4",     u"C16K",   u"ENV_MON",     u"ENV_10",
    u"ENV_DL", u"ENV_C5", u"ENV_C6", u"IB5", u"A3F", u"A3W"};
constexpr const char16_t* kPaperSources[] = {u"自动", u"纸仓", u"手动进纸"};
constexpr const char16_t* kPaperTypes[] = {u"普通纸", u"Thick-Wide", u"Thick-Narrow"};

bool Holds(std::initializer_list<INT32> codes, INT32 code)
{
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// These two codes can be silenced for the day; see RememberTonerLow and StatusCodes.
bool IsTonerLowCode(INT32 code)
{
    return code == 2006 || code == 6206;
}

std::u16string Number(int value)
{
    // The longest int, -2147483648, takes 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return std::u16string(text, text + std::char_traits<char>::length(text));
}

// A table's text for an index, or empty for one outside it.
template <size_t N>
std::u16string Indexed(const char16_t* const (&table)[N], int index)
{
    // The sign is tested before the cast, as -1 would otherwise turn into a huge size_t. Settings
    // hold arbitrary numbers, so callers rely on the empty text.
    return index >= 0 && static_cast<size_t>(index) < N ? table[index] : u"";
}

// The "Path" value of an App Paths key of HKEY_LOCAL_MACHINE; empty when there is none.
std::u16string AppPath(const char16_t* program)
{
    const std::u16string key = std::u16string(u"Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\") + program;
    HKEY opened = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &opened) != ERROR_SUCCESS) return {};
    WCHAR value[MAX_PATH + 1] = {};
    // One element less than the buffer holds. The last one stays zero, so the text is terminated
    // even when the registry value is stored without its terminator.
    DWORD size = MAX_PATH * sizeof(WCHAR);
    DWORD type = 0;
    const LSTATUS status =
        RegQueryValueExW(opened, u"Path", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(opened);
    if (status != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return {};
    return std::u16string(value, std::char_traits<char16_t>::length(value));
}

} // namespace

CMonitorDlg::CMonitorDlg(CJTK_R8& queries, EForm form)
    : m_queries(queries), m_texts(queries.MessageFile()), m_form(form)
{
}

// Returns what EndDialog was given: IDOK from EndAsOk, IDCANCEL from EndAsCancel.
INT_PTR CMonitorDlg::DoModal()
{
    return DialogBoxParamW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDD_MONITOR), nullptr, &DialogProc,
                           reinterpret_cast<LPARAM>(this));
}

INT_PTR CMonitorDlg::DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* self = reinterpret_cast<CMonitorDlg*>(lParam);
        // `lParam` is the object DoModal passed in. It is kept in the dialog's user slot, as later
        // messages do not carry it.
        SetWindowLongPtrW(dialog, DWLP_USER, lParam);
        self->m_window = dialog;
    }
    auto* self = reinterpret_cast<CMonitorDlg*>(GetWindowLongPtrW(dialog, DWLP_USER));
    // Windows sends some messages, such as WM_SETFONT, before WM_INITDIALOG; the slot is still
    // empty then.
    if (!self) return FALSE;
    const INT_PTR handled = self->Handle(message, wParam, lParam);
    // The last message of the window. Clearing the handle makes a later Refresh return at once.
    if (message == WM_NCDESTROY) self->m_window = nullptr;
    return handled;
}

INT_PTR CMonitorDlg::Handle(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        OnInitDialog();
        return TRUE;
    case WM_TIMER:
        OnTimer(wParam);
        return TRUE;
    case WM_SIZE:
        // Minimising is how the window goes to the tray: no task bar button stays, just the icon.
        if (wParam == SIZE_MINIMIZED) Hide();
        return FALSE;
    case WM_DESTROY:
        KillTimer(m_window, kRefreshTimer);
        KillTimer(m_window, kHideTimer);
        if (m_menu) DestroyMenu(m_menu);
        m_menu = nullptr;
        return FALSE;
    case WM_CTLCOLORSTATIC:
        if (reinterpret_cast<HWND>(lParam) == GetDlgItem(m_window, IDC_SECOND_TEXT)) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            SetTextColor(dc, RGB(0, 0, 255));
            SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
            // WM_CTLCOLORSTATIC is one of the few messages whose result a dialog procedure returns
            // directly. The brush belongs to the system and must not be deleted.
            return reinterpret_cast<INT_PTR>(GetSysColorBrush(COLOR_BTNFACE));
        }
        return FALSE;
    case WM_DRAWITEM:
        if (wParam == IDC_STATE_PICTURE) {
            OnDrawItem(reinterpret_cast<const void*>(lParam));
            return TRUE;
        }
        return FALSE;
    case kTrayMessage:
        OnTrayEvent(lParam);
        return TRUE;
    case WM_COMMAND:
        OnCommand(LOWORD(wParam));
        return TRUE;
    case WM_CLOSE:
        Close();
        return TRUE;
    default:
        return FALSE;
    }
}

int CMonitorDlg::ReadInt(const char16_t* section, const char16_t* key, int fallback) const
{
    return Stm::ReadProfileInt(&m_queries.SettingsFile(), section, key, fallback);
}

void CMonitorDlg::Write(const char16_t* section, const char16_t* key, std::u16string_view value) const
{
    Stm::WriteProfileText(&m_queries.SettingsFile(), section, key, value);
}

void CMonitorDlg::SetText(int id, const std::u16string& text) const
{
    SetDlgItemTextW(m_window, id, text.c_str());
}

void CMonitorDlg::ShowItem(int id, bool shown) const
{
    ShowWindow(GetDlgItem(m_window, id), shown ? SW_SHOW : SW_HIDE);
}

void CMonitorDlg::OnInitDialog()
{
    HINSTANCE module = GetModuleHandleW(nullptr);
    if (HICON icon = LoadIconW(module, MAKEINTRESOURCEW(IDI_MONITOR))) {
        SendMessageW(m_window, WM_SETICON, kIconBig, reinterpret_cast<LPARAM>(icon));
        SendMessageW(m_window, WM_SETICON, kIconSmall, reinterpret_cast<LPARAM>(icon));
    }
    // Without the library (or its entry point) the status calls just give nothing.
    m_queries.StatusLibrary().LoadBesideProgram();
    m_printing = ReadInt(Stm::kSpoolSection, u"Printing", 0) != 0;

    SYSTEMTIME today{};
    GetLocalTime(&today);
    // On the first start of a day the silenced toner warning is switched on again. A later start
    // on the same date finds the date stored and leaves TonerLow as it is.
    if (ReadInt(Stm::kSetSection, u"Year", 0) != today.wYear || ReadInt(Stm::kSetSection, u"Month", 0) != today.wMonth ||
        ReadInt(Stm::kSetSection, u"Day", 0) != today.wDay) {
        Write(Stm::kSetSection, u"Year", Number(today.wYear));
        Write(Stm::kSetSection, u"Month", Number(today.wMonth));
        Write(Stm::kSetSection, u"Day", Number(today.wDay));
        Write(Stm::kSetSection, u"TonerLow", u"0");
        Write(Stm::kSetSection, u"PopupOrder", u"0");
    }

    m_menu = LoadMenuW(module, MAKEINTRESOURCEW(IDR_TRAY_MENU));
    NOTIFYICONDATAW tray{};
    tray.cbSize = sizeof tray;
    tray.hWnd = m_window;
    tray.uID = kTrayIconId;
    tray.uFlags = NIF_MESSAGE | NIF_ICON | NIF_TIP;
    tray.uCallbackMessage = kTrayMessage;
    tray.hIcon = LoadIconW(module, MAKEINTRESOURCEW(IDI_TRAY));
    WCHAR caption[128] = {};
    GetWindowTextW(m_window, caption, 128);
    // Copies the whole array, so `caption` must not be longer than szTip. GetWindowTextW cuts a
    // long title and terminates it.
    std::copy(std::begin(caption), std::end(caption), std::begin(tray.szTip));
    Shell_NotifyIconW(NIM_ADD, &tray);

    Write(Stm::kMessageSection, u"msgWorking", u"1");
    // The first display leaves the job fields blank; the first timer tick that updates the display
    // fills them.
    Refresh(false);
    EnableWindow(GetDlgItem(m_window, IDC_ORDER_SUPPLIES), m_texts.NamesSuppliesPage() ? TRUE : FALSE);
    m_monitorTime = ReadInt(Stm::kDriverSection, u"MonitorTime", 3);
    SetTimer(m_window, kRefreshTimer, kRefreshPeriodMs, nullptr);
    SetTimer(m_window, kHideTimer, kHideDelayMs, nullptr);
    Place();
}

void CMonitorDlg::OnTimer(UINT_PTR id)
{
    if (id == kRefreshTimer) {
        Refresh(true);
    } else if (id == kHideTimer) {
        // Minimised, the window hides itself (WM_SIZE); the icon stays.
        ShowWindow(m_window, SW_MINIMIZE);
        // A window timer repeats until it is killed, and this one is meant to fire once.
        KillTimer(m_window, kHideTimer);
    }
}

void CMonitorDlg::OnCommand(UINT id)
{
    switch (id) {
    case ID_TRAY_OPEN:
        ShowPlaced();
        break;
    case ID_TRAY_EXIT: {
        NOTIFYICONDATAW tray{};
        tray.cbSize = sizeof tray;
        tray.hWnd = m_window;
        tray.uID = kTrayIconId;
        Shell_NotifyIconW(NIM_DELETE, &tray);
        Write(Stm::kMessageSection, u"STMreaddata", u"0");
        // WM_QUIT ends the dialog's modal loop without EndDialog.
        PostQuitMessage(0);
        break;
    }
    case IDC_CONTINUE:
    case IDC_RETRY:
    case IDC_CANCEL_PRINTING:
        Answer(id);
        break;
    case IDC_CLOSE:
        Close();
        break;
    case IDC_ORDER_SUPPLIES:
        m_orderStarted = OrderSupplies();
        break;
    case IDOK:
        EndAsOk();
        break;
    case IDCANCEL:
        EndAsCancel();
        break;
    case IDC_STATE_PICTURE:
    case kHelpCommand:
    default:
        break;
    }
}

void CMonitorDlg::OnTrayEvent(LPARAM event)
{
    if (event == WM_LBUTTONDBLCLK) {
        ShowPlaced();
        // Keeps the window open through refreshes with a harmless status, which would otherwise
        // hide it again. Close clears it.
        m_userOpened = true;
    } else if (event == WM_RBUTTONUP && m_menu) {
        POINT at{};
        GetCursorPos(&at);
        // Without the foreground window the menu would stay open when the user clicks elsewhere.
        SetForegroundWindow(m_window);
        // The chosen item comes back as WM_COMMAND and is handled in OnCommand. The popup is the
        // first submenu, since a menu bar itself cannot be tracked.
        TrackPopupMenu(GetSubMenu(m_menu, 0), TPM_RIGHTBUTTON, at.x, at.y, 0, m_window, nullptr);
    }
}

void CMonitorDlg::OnDrawItem(const void* drawItem)
{
    const auto* item = static_cast<const DRAWITEMSTRUCT*>(drawItem);
    if (!item) return;
    // A row outside the table is drawn as normal.
    const BYTE severity =
        m_row < Stm::kStatusRowCount ? Stm::StatusCodeTable[m_row].Severity : static_cast<BYTE>(Stm::kSeverityNormal);
    const WORD id = severity == Stm::kSeverityError     ? IDB_STATE_ERROR
                    : severity == Stm::kSeverityWarning ? IDB_STATE_WARNING
                                                        : IDB_STATE_NORMAL;
    const RECT& box = item->rcItem;
    FillRect(item->hDC, &box, GetSysColorBrush(COLOR_BTNFACE));
    HBITMAP picture = LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id));
    if (!picture) return;
    BITMAP size{};
    GetObjectW(picture, sizeof size, &size);
    const int boxWidth = box.right - box.left, boxHeight = box.bottom - box.top;
    int width = size.bmWidth, height = size.bmHeight;
    // Shrunk to the button, its shape kept, when it is larger; centred.
    if (width > boxWidth || height > boxHeight) {
        // Compares the shapes by cross-multiplying, in 64 bits against overflow. A 64x32 picture
        // in a 40x40 box gives 2560 > 1280, so the width is the limit: it becomes 40x20 and is
        // drawn 10 pixels below the top.
        if (static_cast<LONGLONG>(width) * boxHeight > static_cast<LONGLONG>(height) * boxWidth) {
            height = MulDiv(height, boxWidth, width);
            width = boxWidth;
        } else {
            width = MulDiv(width, boxHeight, height);
            height = boxHeight;
        }
    }
    HDC source = CreateCompatibleDC(item->hDC);
    HGDIOBJ old = SelectObject(source, picture);
    SetStretchBltMode(item->hDC, HALFTONE);
    StretchBlt(item->hDC, box.left + (boxWidth - width) / 2, box.top + (boxHeight - height) / 2, width, height, source, 0,
               0, size.bmWidth, size.bmHeight, SRCCOPY);
    // A bitmap cannot be deleted while it is selected into a device context, so the old one goes
    // back first.
    SelectObject(source, old);
    DeleteDC(source);
    DeleteObject(picture);
}

// Tries the sources in order: a message being sent, a code the driver side reported, then the
// printer itself through the library. The first two give exactly one code and leave the port
// alone.
std::vector<INT32> CMonitorDlg::StatusCodes()
{
    if (ReadInt(Stm::kMessageSection, u"msgSending", 0) != 0)
        return {ReadInt(Stm::kMessageSection, u"msgCode", 10023)};
    const INT32 code = ReadInt(Stm::kMessageSection, u"msgCode", 10001);
    // True while the driver setting asks for the warning (2) and it has not been silenced today.
    // With 2006 stored and TonerLow already 1, the code is passed over and the printer is asked
    // instead.
    const bool tonerLowCounts =
        ReadInt(Stm::kDriverSection, u"TonerLow", 2) == 2 && ReadInt(Stm::kSetSection, u"TonerLow", 0) == 0;
    if (std::find(std::begin(kDriverCodes), std::end(kDriverCodes), code) != std::end(kDriverCodes) &&
        (!IsTonerLowCode(code) || tonerLowCounts))
        return {code};
    CTolvyUsb& channel = m_queries.Channel();
    if (channel.PortNumber() == 0) return {kNoChannel};
    // Marks the port as busy in the settings file just for the library call, so no return may come
    // between the two writes.
    Write(Stm::kMessageSection, u"PortInUse", u"1");
    m_queries.StatusFromLibrary();
    Write(Stm::kMessageSection, u"PortInUse", u"0");
    if (!channel.IsUsable()) return {kCommunicationError};
    size_t count = 0;
    const auto codes = channel.Codes().Codes(&count);
    // The container may hold more entries than are valid; `count` says how many to take.
    return std::vector<INT32>(codes.begin(), codes.begin() + static_cast<std::ptrdiff_t>(count));
}

// Reads the status, picks the row and updates the window if needed. `jobFacts` says whether an
// update also fills in the job fields.
void CMonitorDlg::Refresh(bool jobFacts)
{
    // A refresh that arrives while another runs is dropped. Each way out below has to clear the
    // flag, or the window would never refresh again.
    if (m_refreshing || !m_window) return;
    m_refreshing = true;
    CTolvyUsb& channel = m_queries.Channel();
    if (!channel.IsUsable()) channel.Open(channel.PortNumber());
    const std::vector<INT32> codes = StatusCodes();
    m_printing = ReadInt(Stm::kSpoolSection, u"Printing", 0) != 0;
    const Stm::SStatusChoice choice = Stm::ClassifyStatus(codes, m_row);
    m_row = choice.row;
    // The last code of the list is the one that Answer and RememberTonerLow act on. An empty list
    // keeps the code from before.
    m_currentCode = codes.empty() ? m_currentCode : codes.back();
    const Stm::SStatusCode& row = Stm::StatusCodeTable[m_row];
    // An alert has nothing left to say once the printer is ready or printing. The timers stop
    // first, so no further tick reaches the ending dialog.
    if (m_form == EForm::Alert && (row.MessageIndex == kReadyMessage || row.MessageIndex == kPrintingMessage)) {
        KillTimer(m_window, kRefreshTimer);
        KillTimer(m_window, kHideTimer);
        m_refreshing = false;
        EndAsOk();
        return;
    }
    if (m_form == EForm::Status) ApplyVisibility(m_row);

    // The other four values are constants, so in effect a change of row decides. Two codes that
    // share a row count as the same display.
    const std::array<int, 5> compared = {static_cast<int>(m_row), 0, 0, kTonerRemaining, kDrumRemaining};
    bool update = true;
    if (m_displayed && compared == m_shown) {
        if (m_currentCode == kCommunicationError && !m_userOpened) Hide();
        if (!m_printing) {
            m_closeCount = 0;
            update = false;
        } else if (m_closeCount >= 2) {
            if (m_closeCount == kMaxCloseCount) {
                m_closeCount = 0;
            } else {
                ++m_closeCount;
                update = false;
            }
        }
    } else {
        m_closeCount = 0;
    }
    if (update) {
        m_shown = compared;
        m_displayed = true;
        // UpdateDisplay blanks the job fields, so ShowJobFacts has to come after it.
        UpdateDisplay(m_row);
        if (jobFacts) ShowJobFacts();
        RedrawWindow(m_window, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
    }
    const int monitorTime = ReadInt(Stm::kDriverSection, u"MonitorTime", 3);
    if (monitorTime != m_monitorTime) {
        // The setting is remembered; the period stays the window's own.
        m_monitorTime = monitorTime;
        SetTimer(m_window, kRefreshTimer, kRefreshPeriodMs, nullptr);
    }
    m_refreshing = false;
}

// Pops the window up once for each new error or warning. If the user closes it while the code
// stays the same, later refreshes leave it hidden; a change to another code and back shows it
// again.
void CMonitorDlg::ApplyVisibility(size_t rowIndex)
{
    // The fallback row changes neither the visibility nor the remembered code.
    if (rowIndex == Stm::kFallbackRow) return;
    const Stm::SStatusCode& row = Stm::StatusCodeTable[rowIndex];
    if (row.Code != m_lastShownCode) {
        m_lastShownCode = row.Code;
        m_newState = true;
    }
    // A communication error has an error or warning row at most, yet does not pop up; it hides the
    // window unless the user opened it.
    const bool alarm = (row.Severity == Stm::kSeverityError || row.Severity == Stm::kSeverityWarning) &&
                       row.Code != kCommunicationError;
    if (alarm) {
        if (m_newState) {
            ShowPlaced();
            m_newState = false;
        }
    } else if (!m_userOpened) {
        Hide();
    }
}

void CMonitorDlg::UpdateDisplay(size_t rowIndex)
{
    const Stm::SStatusCode& row = Stm::StatusCodeTable[rowIndex];
    SetText(IDC_FIRST_TEXT, m_texts.FirstText(rowIndex));
    SetText(IDC_SECOND_TEXT, m_texts.SecondText(rowIndex));
    SetText(IDC_TONER_LEVEL, Number(kTonerRemaining));
    SetText(IDC_DRUM_LEVEL, Number(kDrumRemaining));
    for (int id : {IDC_COPIES, IDC_QUALITY, IDC_PAPER_SIZE, IDC_PAPER_SOURCE, IDC_PAPER_TYPE}) SetText(id, u"");
    SetText(IDC_COLLATION, u"  ");
    // In the order of the row's Buttons array, which is read with the same index.
    constexpr int kButtons[] = {IDC_CONTINUE, IDC_RETRY, IDC_CANCEL_PRINTING, IDC_CLOSE};
    if (m_printing) {
        for (size_t i = 0; i < std::size(kButtons); ++i) ShowItem(kButtons[i], row.Buttons[i] != 0);
        // An error during a job keeps the window above all others; the next update with a milder
        // row takes that back.
        SetWindowPos(m_window, row.Severity == Stm::kSeverityError ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                     SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
    } else {
        // Continue, retry and cancel act on a job, so without one they are hidden whatever the row
        // says.
        for (size_t i = 0; i < 3; ++i) ShowItem(kButtons[i], false);
        ShowItem(IDC_CLOSE, row.Buttons[3] != 0);
    }
}

void CMonitorDlg::ShowJobFacts()
{
    const int x = ReadInt(Stm::kJobInfoSection, u"xResolution", 0);
    const int y = ReadInt(Stm::kJobInfoSection, u"yResolution", 600);
    // xResolution is a step, not a resolution: 0 gives 600 and 1 gives 1200, so with yResolution
    // 600 the text is "1200x600 dpi". The vertical value is used as it stands.
    SetText(IDC_QUALITY, Number(x * 600 + 600) + u"x" + Number(y) + u" dpi");
    SetText(IDC_COPIES, Number(ReadInt(Stm::kJobInfoSection, u"Copies", 1)));
    SetText(IDC_PAPER_SOURCE, Indexed(kPaperSources, ReadInt(Stm::kJobInfoSection, u"PaperSource", 0)));
    SetText(IDC_PAPER_TYPE, Indexed(kPaperTypes, ReadInt(Stm::kJobInfoSection, u"PaperType", 0)));
    // With zoom on, the paper that is printed on is shown, not the page size of the document.
    const int size = ReadInt(Stm::kJobInfoSection, u"ZoomOptions", 0) != 0
                         ? ReadInt(Stm::kJobInfoSection, u"ZoomPaperSize", 0)
                         : ReadInt(Stm::kJobInfoSection, u"PaperSize", 0);
    const std::u16string name = Indexed(kPaperSizes, size);
    // A number outside the table, such as 22, is shown as a custom paper size.
    SetText(IDC_PAPER_SIZE, name.empty() ? std::u16string(u"自定义纸张尺寸") : name);
}

void CMonitorDlg::Place()
{
    RECT area{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0);
    const int taskBar = GetSystemMetrics(SM_CYSCREEN) - area.bottom;
    RECT window{}, client{};
    GetWindowRect(m_window, &window);
    GetClientRect(m_window, &client);
    POINT origin{0, 0};
    ClientToScreen(m_window, &origin);
    // The client area's right edge at the screen's right edge, its bottom 30 pixels above the
    // task bar; the frame around it keeps its size.
    const int right = GetSystemMetrics(SM_CXSCREEN);
    const int bottom = GetSystemMetrics(SM_CYSCREEN) - taskBar - kTaskBarGap;
    // Takes off the client width and then the left frame. On a screen 1920 wide, a client width of
    // 400 and a frame of 8 give x = 1512, so the client area runs from 1520 to 1920.
    const int x = right - client.right - (origin.x - window.left);
    const int y = bottom - client.bottom - (origin.y - window.top);
    SetWindowPos(m_window, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void CMonitorDlg::ShowPlaced()
{
    // Shown before it is placed: a minimised window has no useful client size for Place to
    // measure.
    ShowWindow(m_window, SW_SHOWNORMAL);
    Place();
}

void CMonitorDlg::Hide()
{
    ShowWindow(m_window, SW_HIDE);
}

// Silences the toner warning after the user has seen it, if that is the current code. StatusCodes
// skips it from then on, until OnInitDialog runs on another date.
void CMonitorDlg::RememberTonerLow()
{
    if (ReadInt(Stm::kDriverSection, u"TonerLow", 2) == 2 && IsTonerLowCode(m_currentCode) &&
        ReadInt(Stm::kSetSection, u"TonerLow", 0) == 0)
        Write(Stm::kSetSection, u"TonerLow", u"1");
}

// Turns a button and the current code into a printer command, a msgResult value or both. Continue
// on 2008 adds the mismatched page and writes "1"; cancel on it deletes the page and writes "8";
// continue on 3019 retries the page and leaves "0".
void CMonitorDlg::Answer(UINT button)
{
    const INT32 code = m_currentCode;
    const bool mismatch = Holds({2008, 3026}, code);
    const bool retry = Holds({3019, 3078, 6378, 6379}, code);
    const char16_t* result = u"0";
    if (button == IDC_CONTINUE) {
        if (mismatch) {
            m_queries.MismatchPageAdd();
            result = u"1";
        } else if (code == 3076) {
            m_queries.ContinuePrint();
            result = u"1";
        } else if (retry) {
            m_queries.RetryCurrentPage();
        }
    } else if (button == IDC_RETRY) {
        if (Holds({6212, 6338, 6368}, code)) result = u"2";
        else if (retry) m_queries.RetryCurrentPage();
    } else {
        RememberTonerLow();
        if (mismatch) {
            m_queries.MismatchPageDelete();
            result = u"8";
        } else if (ReadInt(Stm::kMessageSection, u"msgSending", 0) != 0) {
            result = u"4";
        } else {
            m_queries.CancelJob();
            result = u"68";
        }
    }
    Write(Stm::kMessageSection, u"msgResult", result);
    Write(Stm::kMessageSection, u"msgRun", u"0");
    // Keeps a later Close or EndAsOk from replacing this result with "0".
    m_answered = true;
    if (m_form == EForm::Alert) {
        EndAsOk();
        return;
    }
    // Puts a code there that is not in the driver list. With the answered one left in place,
    // StatusCodes would return it again and the refresh would show the same question.
    Write(Stm::kMessageSection, u"msgCode", u"10001");
    Refresh(true);
}

// Hides the window but keeps the dialog, its timers and its tray icon alive, so a new alarm can
// still show it.
void CMonitorDlg::Close()
{
    m_userOpened = false;
    // Counts the user's closes for Refresh, which draws less often from the second one on during a
    // job.
    m_closeCount = m_closeCount >= kMaxCloseCount ? 0 : m_closeCount + 1;
    if (!m_answered) {
        Write(Stm::kMessageSection, u"msgResult", u"0");
        m_answered = true;
    }
    Write(Stm::kMessageSection, u"msgWorking", u"0");
    Write(Stm::kMessageSection, u"msgRun", u"0");
    RememberTonerLow();
    Hide();
}

// Ends the dialog for good. "0" is written when no button has answered, so a result given earlier
// stays.
void CMonitorDlg::EndAsOk()
{
    if (!m_answered) {
        Write(Stm::kMessageSection, u"msgResult", u"0");
        m_answered = true;
    }
    Write(Stm::kMessageSection, u"msgWorking", u"0");
    Write(Stm::kMessageSection, u"msgRun", u"0");
    EndDialog(m_window, IDOK);
}

// Leaving a mismatch question this way counts as a refusal: the page is deleted and the result is
// "8", as with the cancel button. m_answered is not consulted here.
void CMonitorDlg::EndAsCancel()
{
    if (Holds({2008, 3026}, m_currentCode)) {
        m_queries.MismatchPageDelete();
        Write(Stm::kMessageSection, u"msgResult", u"8");
    } else {
        Write(Stm::kMessageSection, u"msgResult", u"0");
    }
    Write(Stm::kMessageSection, u"msgRun", u"0");
    Write(Stm::kMessageSection, u"msgWorking", u"0");
    EndDialog(m_window, IDCANCEL);
}

std::u16string CMonitorDlg::BrowserPath()
{
    std::u16string path = AppPath(u"IEXPLORE.EXE");
    if (!path.empty()) {
        // The value ends in a separator (or ';'), which goes.
        path.pop_back();
        return path + u"\\Iexplore.exe";
    }
    path = AppPath(u"Netscape.exe");
    if (!path.empty()) return path + u"\\Netscape.exe";
    return u"C:\\Program Files\\Internet Explorer\\Iexplore.exe";
}

bool CMonitorDlg::IsStartableAddress(std::u16string_view address)
{
    const auto startsWith = [&](std::u16string_view prefix) {
        if (address.size() <= prefix.size()) return false;
        for (size_t i = 0; i < prefix.size(); ++i) {
            char16_t c = address[i];
            if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
            if (c != prefix[i]) return false;
        }
        return true;
    };
    if (!startsWith(u"http://") && !startsWith(u"https://")) return false;
    // Refuses blanks, control characters and quotes. OrderSupplies puts the address between quotes
    // on a command line, where a quote would end the argument early.
    return std::none_of(address.begin(), address.end(),
                        [](char16_t c) { return c <= u' ' || c == u'"' || c == 0x7F || (c >= 0x80 && c < 0xA0); });
}

bool CMonitorDlg::OrderSupplies()
{
    std::u16string page = m_texts.SuppliesPage();
    // Cut before the check, so what is checked is exactly what is passed on.
    if (page.size() > CStatusTexts::kWebsiteWidth) page.resize(CStatusTexts::kWebsiteWidth);
    if (!IsStartableAddress(page)) return false;
    const std::u16string browser = BrowserPath();
    std::u16string commandLine = u"\"" + browser + u"\" \"" + page + u"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    // CreateProcessW may write into the command line, so it gets the string's own buffer and not a
    // constant.
    if (!CreateProcessW(browser.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &started))
        return false;
    // Closing the handles does not end the browser; it just gives up this process's hold on it.
    if (started.hProcess) CloseHandle(started.hProcess);
    if (started.hThread) CloseHandle(started.hThread);
    return true;
}

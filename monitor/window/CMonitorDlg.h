#pragma once
// The monitor's status window: dialog 140 of the program's resources, kept hidden behind a
// notification-area icon, refreshing the printer's state every 30 seconds (timer 101), popping
// up at the bottom right of the work area when a new error or warning comes, and passing the
// user's answer to the printer (the query words of CJTK_R8) and to the driver side (DRVMSG of
// the settings data file).
//
// The status form runs until the tray menu's exit command; the alert form ends itself once the
// printer is ready or printing, and with every answer. Timer 102 hides the window 3 seconds after
// the start. One user-interface thread: a refresh that is still running when the timer fires
// again (a query pumps messages while it waits) is skipped.
//
// The current code is the last code of the list the refresh got: a code the driver side reports
// (3026, 2008, 3076 ...) has no row of the status table, so it keeps the row shown before, but
// the answers still act on it.
//
// Order supplies starts the browser on the supplies page only when the page is an "http://" or
// "https://" address without quotes, blanks or control characters: the message data file that
// names it can be written by the machine's users, and such a character would add arguments to
// the browser's command line. The browser is started by its full path, the page as its one
// quoted argument.

#include "monitor/status/CStatusTexts.h"
#include "monitor/status/StatusCodeTable.h"

#include "platform/types.h"
#include "platform/window.h"

#include <array>
#include <cstddef>
#include <string>
#include <vector>

class CJTK_R8;

class CMonitorDlg
{
public:
    static constexpr UINT_PTR kRefreshTimer = 101;
    static constexpr UINT kRefreshPeriodMs = 30000;
    static constexpr UINT_PTR kHideTimer = 102;
    static constexpr UINT kHideDelayMs = 3000;
    // The tray icon's events (WM_USER + 5) and its id.
    static constexpr UINT kTrayMessage = 0x0400 + 5;
    static constexpr UINT kTrayIconId = 840;
    // How far above the task bar the window's client area ends.
    static constexpr int kTaskBarGap = 30;
    // The close count wraps after this.
    static constexpr int kMaxCloseCount = 11;

    enum class EForm
    {
        Status,
        Alert,
    };

    // The query layer (borrowed) with its channel, status library and data files.
    CMonitorDlg(CJTK_R8& queries, EForm form);
    CMonitorDlg(const CMonitorDlg&) = delete;
    CMonitorDlg& operator=(const CMonitorDlg&) = delete;

    // Runs the window modally; the dialog's result (IDOK, IDCANCEL), 0 after the exit command,
    // -1 when the window cannot be made.
    INT_PTR DoModal();

    // For tests and the main job: the window while it runs, and its state.
    HWND Window() const { return m_window; }
    size_t CurrentRow() const { return m_row; }
    INT32 CurrentCode() const { return m_currentCode; }
    int CloseCount() const { return m_closeCount; }
    bool UserOpened() const { return m_userOpened; }
    bool Answered() const { return m_answered; }
    bool Printing() const { return m_printing; }
    // Whether the last order-supplies command started the browser.
    bool LastOrderStarted() const { return m_orderStarted; }

    // The browser that order supplies starts: App Paths of "IEXPLORE.EXE", then of
    // "Netscape.exe", then the fixed path of the first; a full Windows path.
    static std::u16string BrowserPath();
    // Whether a page address may be given to the browser (see above).
    static bool IsStartableAddress(std::u16string_view address);

private:
    static INT_PTR DialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
    INT_PTR Handle(UINT message, WPARAM wParam, LPARAM lParam);

    void OnInitDialog();
    void OnTimer(UINT_PTR id);
    void OnCommand(UINT id);
    void OnTrayEvent(LPARAM event);
    void OnDrawItem(const void* drawItem);

    void Refresh(bool jobFacts);
    std::vector<INT32> StatusCodes();
    void ApplyVisibility(size_t row);
    void UpdateDisplay(size_t row);
    void ShowJobFacts();
    void Place();
    void ShowPlaced();
    void Hide();

    void Answer(UINT button);
    void RememberTonerLow();
    void Close();
    void EndAsOk();
    void EndAsCancel();
    bool OrderSupplies();

    int ReadInt(const char16_t* section, const char16_t* key, int fallback) const;
    void Write(const char16_t* section, const char16_t* key, std::u16string_view value) const;
    void SetText(int id, const std::u16string& text) const;
    void ShowItem(int id, bool shown) const;

    CJTK_R8& m_queries;
    CStatusTexts m_texts;
    EForm m_form;
    HWND m_window = nullptr;
    HMENU m_menu = nullptr;

    size_t m_row = Stm::kFallbackRow;
    INT32 m_currentCode = 0;
    INT32 m_lastShownCode = 0;
    bool m_newState = false;
    bool m_displayed = false;
    // The compared values of the last display update: row, paper source, paper size, toner and
    // drum remaining (the query layer's facts, which the window never reads anew).
    std::array<int, 5> m_shown{};
    int m_closeCount = 0;
    bool m_userOpened = false;
    bool m_answered = false;
    bool m_printing = false;
    bool m_refreshing = false;
    bool m_orderStarted = false;
    int m_monitorTime = 3;
};

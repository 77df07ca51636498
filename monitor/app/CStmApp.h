#pragma once
// The monitor's program object: one instance on the machine, the run mode from the command line,
// the transport from the settings data file, and the mode's work.
//
// Start (InitInstance): the mutex "plvmon.EXE" shows whether another monitor runs; if it does,
// this one ends at once and touches nothing. Otherwise win.ini [DRVSTM] "StmInUse" becomes 1,
// both data files lose their read-only and hidden attributes, the mode word and the transport
// word choose what runs, the channel is opened for a USB or network transport (an LPT one has
// none, and every mode but the information batch then becomes the status window), [DRVSTM]
// "Connect" says whether the channel is usable, and the mode runs: a batch of the query layer, or
// the status or alert window (monitor/window/CMonitorDlg.h), which runs until its exit command
// or, in the alert form, until it ends itself.
//
// End (ExitInstance): [DRVSTM] "StmInUse" and "PgmCode" become 0, the channel's socket is closed
// and the channel takes no more queries; then the mutex is let go, so a monitor started from now
// on finds the keys already written.

#include "monitor/app/run_mode.h"

#include "platform/types.h"
#include "platform/winapp.h"

class CTolvyUsb;
class CJTK_R8;

class CStmApp : public CWinApp
{
public:
    static constexpr char16_t kMutexName[] = u"plvmon.EXE";

    // The channel and the query layer are the program's (borrowed).
    CStmApp(CTolvyUsb& channel, CJTK_R8& queries);
    ~CStmApp() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    // Whether this start was the machine's running monitor (a second one ran nothing), and what
    // it chose.
    bool WasFirstInstance() const { return m_first; }
    Stm::ERunMode Mode() const { return m_mode; }
    // The result of the batch that ran (0 when none did).
    int BatchResult() const { return m_batchResult; }
    // What the window mode's dialog ended with (0 when none ran, or after the exit command).
    INT_PTR WindowResult() const { return m_windowResult; }

private:
    void RunWindowMode(bool noWord);

    CTolvyUsb& m_channel;
    CJTK_R8& m_queries;
    HANDLE m_mutex = nullptr;
    bool m_first = false;
    Stm::ERunMode m_mode = Stm::ERunMode::StatusWindow;
    int m_batchResult = 0;
    INT_PTR m_windowResult = 0;
};

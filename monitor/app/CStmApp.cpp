/*
 * Does the monitor's whole work inside InitInstance and returns FALSE from it, so no message loop
 * follows and ExitInstance comes next. m_mutex marks the running monitor: it is set only after the
 * single-instance check, and ExitInstance does its own cleanup only while it is set. The query
 * layer works over the same channel, so the channel is opened before a batch or window starts.
 */
#include "monitor/app/CStmApp.h"

#include "monitor/app/monitor_files.h"
#include "monitor/channel/CJTK_R8.h"
#include "monitor/channel/CTolvyUsb.h"
#include "monitor/window/CMonitorDlg.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/mutex.h"

namespace {

// Width of DRVSPA "zPort".
constexpr DWORD kPortWordWidth = 32;

} // namespace

CStmApp::CStmApp(CTolvyUsb& channel, CJTK_R8& queries)
    : CWinApp(u"plvmon"), m_channel(channel), m_queries(queries)
{
}

CStmApp::~CStmApp()
{
    // Still set only when ExitInstance has not run, because that method clears it after closing.
    if (m_mutex) CloseHandle(m_mutex);
}

BOOL CStmApp::InitInstance()
{
    HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
    if (!mutex) return FALSE;
    // CreateMutexW returns a handle also when the name exists, so only the last error tells the
    // cases apart, and it must be read before another call changes it.
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        // Another monitor runs: this one ends without touching what that one keeps.
        CloseHandle(mutex);
        return FALSE;
    }
    m_mutex = mutex;
    m_first = true;
    Stm::WriteProfileInt(nullptr, Stm::kMonitorSection, u"StmInUse", 1);
    for (const std::u16string* file : {&m_queries.SettingsFile(), &m_queries.MessageFile()})
        if (!file->empty()) SetFileAttributesW(file->c_str(), FILE_ATTRIBUTE_NORMAL);

    const Stm::SRunMode mode = Stm::RunModeOfArguments(m_lpCmdLine ? m_lpCmdLine : u"");
    m_mode = mode.mode;
    const std::u16string portWord = Stm::ReadProfileText(&m_queries.SettingsFile(), Stm::kSpoolSection,
                                                         u"zPort", u"NONE", kPortWordWidth);
    const Stm::STransport transport = Stm::TransportOfPortWord(portWord);
    switch (transport.kind) {
    case Stm::ETransport::Usb:
        m_channel.Open(transport.usbPort);
        break;
    case Stm::ETransport::Lpt:
        m_channel.MarkNotUsable();
        break;
    case Stm::ETransport::Network:
        m_channel.Open(0);
        m_channel.SetPortNumber(1);
        break;
    }
    // With zPort "LPT1" the word CMD becomes the status window here, so its batch never starts;
    // INI goes on.
    if (!m_channel.IsUsable() && m_mode != Stm::ERunMode::InformationBatch)
        m_mode = Stm::ERunMode::StatusWindow;
    Stm::WriteProfileInt(nullptr, Stm::kMonitorSection, u"Connect", m_channel.IsUsable() ? 1 : 0);

    switch (m_mode) {
    case Stm::ERunMode::StatusWindow:
    case Stm::ERunMode::AlertWindow:
        RunWindowMode(mode.noWord);
        break;
    case Stm::ERunMode::CommandBatch:
        m_batchResult = m_queries.CommandBatch();
        break;
    case Stm::ERunMode::InformationBatch:
        m_batchResult = m_queries.InformationBatch();
        break;
    case Stm::ERunMode::DriverBatch:
        m_batchResult = m_queries.DriverBatch();
        break;
    case Stm::ERunMode::None:
        break;
    }
    // The program ends when its mode is over.
    return FALSE;
}

void CStmApp::RunWindowMode(bool noWord)
{
    // Written before the window is made, so the value is in the file when the dialog starts.
    if (noWord) Stm::WriteProfileText(&m_queries.SettingsFile(), Stm::kMessageSection, u"msgCmd", u"49");
    CMonitorDlg window(m_queries, m_mode == Stm::ERunMode::AlertWindow ? CMonitorDlg::EForm::Alert
                                                                       : CMonitorDlg::EForm::Status);
    m_windowResult = window.DoModal();
}

int CStmApp::ExitInstance()
{
    // A second monitor holds no handle and skips all this. Were the mutex closed first, a new
    // monitor's StmInUse of 1 could be overwritten by this 0.
    if (m_mutex) {
        Stm::WriteProfileInt(nullptr, Stm::kMonitorSection, u"StmInUse", 0);
        Stm::WriteProfileInt(nullptr, Stm::kMonitorSection, u"PgmCode", 0);
        m_channel.Close();
        m_channel.MarkClosing();
        CloseHandle(m_mutex);
        m_mutex = nullptr;
    }
    return CWinApp::ExitInstance();
}

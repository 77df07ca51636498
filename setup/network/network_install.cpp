// The network printer's installation: its Standard TCP/IP port, the driver and printer through
// the system's printer-installation entry point, and the status monitor registered and started.

#include "setup/driver/CPrintDriver.h"
#include "setup/driver/file_ops.h"
#include "setup/services/service_control.h"

#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/ini.h"
#include "platform/lzexpand.h"
#include "platform/message_box.h"
#include "platform/module.h"
#include "platform/printui.h"
#include "platform/process_control.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/utf.h"
#include "platform/window.h"

#include <cstring>
#include <string>
#include <vector>

namespace Setup {

namespace {

// Copies at most room - 1 units and writes no terminator, so the field must already be zeroed, as
// the caller's PORT_DATA_1 is. With room 16, a text of 20 characters is cut to 15 and the
// sixteenth unit stays zero.
void Widen(const std::u16string& text, WCHAR* field, size_t room)
{
    const size_t n = std::min(text.size(), room - 1);
    std::memcpy(field, text.data(), n * sizeof(WCHAR));
}

// The printer of that name, when it stands on the port with the driver.
bool PrinterStands(const char16_t* name, const std::u16string& port, const char16_t* driver)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name, &printer, nullptr)) return false;
    DWORD needed = 0;
    // This call has no buffer and serves only to leave the size in needed. The vector gets at
    // least one byte, so that data() can be passed on even if the size came back as 0.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    bool stands = false;
    if (GetPrinterW(printer, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        stands = info->pPortName && info->pDriverName && PlvEqualsNoCase(info->pPortName, port) &&
                 PlvEqualsNoCase(info->pDriverName, driver);
    }
    ClosePrinter(printer);
    return stands;
}

} // namespace

// The program's name comes from m_names, so the file set of the wanted kind must be loaded before
// the call.
void CPrintDriver::RegisterAndStartMonitor(const char16_t* runValue)
{
    StartAtLogon(runValue, Join(ProgramFolder(), m_names[FileStatusMonitor]), SW_SHOWNORMAL);
}

DWORD CPrintDriver::AddTcpIpPort()
{
    Status(u"网络打印驱动安装中,正在添加网络端口...");
    HANDLE monitor = nullptr;
    // AddPort needs the right to administer the monitor. It is asked for on opening, so a user
    // without it gets the error before a record is sent.
    PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    if (!OpenPrinterW(u",XcvMonitor Standard TCP/IP Port", &monitor, &admin)) return GetLastError();
    PORT_DATA_1 record{};
    Widen(m_portName, record.sztPortName, MAX_PORTNAME_LEN);
    record.dwVersion = 1;
    record.dwProtocol = PROTOCOL_RAWTCP_TYPE;
    record.cbSize = sizeof record;
    Widen(m_portName, record.sztHostAddress, MAX_NETWORKNAME_LEN);
    Widen(m_portName, record.sztIPAddress, MAX_IPADDR_STR_LEN);
    record.dwPortNumber = 9100;
    record.dwSNMPEnabled = 0;
    DWORD needed = 0;
    DWORD status = ERROR_SUCCESS;
    const BOOL sent = XcvDataW(monitor, u"AddPort", reinterpret_cast<const BYTE*>(&record), sizeof record, nullptr, 0,
                               &needed, &status);
    // There are two results: XcvDataW tells whether the request reached the monitor, and status
    // tells what the monitor made of it. The error is taken before ClosePrinter can overwrite the
    // last error.
    const DWORD error = sent ? status : GetLastError();
    ClosePrinter(monitor);
    // A port of that name that exists already serves as well as a new one.
    if (error != ERROR_SUCCESS && error != ERROR_ALREADY_EXISTS) return error;
    Status(u"网络打印驱动安装中,添加网络端口成功!");
    return ERROR_SUCCESS;
}

DWORD CPrintDriver::InstallNetwork()
{
    Progress(40);
    CopyDriverFiles(KindNetwork);
    Status(u"正在安装网络打印驱动...");
    Sleep(1000);
    std::u16string package, driverFolder;
    if (const DWORD rc = GetFolders(&package, &driverFolder); rc != ERROR_SUCCESS) return rc;

    // The system's printer installation, run to its end; the printer must then stand on the
    // port with the INF's driver, or the step has failed.
    const std::u16string inf = Join(Join(package, kPrintFolder), kNetworkInf);
    std::u16string command = u"/if /b \"" + std::u16string(kNetworkModel) + u"\"\t/f \"" + inf + u"\" /r \"" +
                             m_portName + u"\" /m \"" + std::u16string(kNetworkModel) + u"\"";
    // PrintUIEntryW returns nothing, so the last error is its only word on a failure. It is
    // cleared first so that an older error is not taken for its own.
    SetLastError(ERROR_SUCCESS);
    PrintUIEntryW(nullptr, nullptr, command.c_str(), 1);
    const DWORD installError = GetLastError();
    if (!PrinterStands(kNetworkModel, m_portName, kNetworkModel))
        return installError != ERROR_SUCCESS ? installError : kPrinterMissing;

    WCHAR windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND;
    // Copies of this INF kept by an earlier installation under the older naming.
    for (int i = 0; i < 1000; ++i) {
        const std::u16string copy = Join(std::u16string(windows, n), u"INF\\KXV" + Number(i) + u".INF");
        OFSTRUCT of;
        // Opening serves only to see whether the copy exists; a negative result is an error code
        // and leaves nothing to close.
        const INT file = LZOpenFileW(copy.c_str(), &of, OF_READ);
        if (file < 0) continue;
        WCHAR value[261] = {};
        // A copy without the key yields "Nothing", which does not match the model and is therefore
        // kept.
        GetPrivateProfileStringW(u"Strings", u"KXV_PRINT", u"Nothing", value, 261, copy.c_str());
        // The copy is closed before it may be deleted, so that this handle does not stand in the
        // way.
        LZClose(file);
        if (PlvEqualsNoCase(value, kNetworkModel)) {
            DeleteFileForced(copy);
            DeleteFileForced(Join(std::u16string(windows, n), u"INF\\OEM" + Number(i) + u".PNF"));
        }
    }

    // The resource data file in the driver folder keeps the rights it inherits.
    SetFileAttributesW(Join(Join(driverFolder, u"3"), m_names[FileResource]).c_str(), FILE_ATTRIBUTE_NORMAL);
    const std::u16string program = ProgramFolder();
    CreateFolder(VendorFolder());
    CreateFolder(program);
    // Written before the monitor starts, because the monitor reads its port from here.
    WriteProfileStringW(kMonitorSection, kPortInUseKey, m_portName.c_str());

    RegisterAndStartMonitor(kNetworkRunValue);

    CreateNetworkShortcuts();
    // The manual's shortcut is shared by both kinds of printer, so it is made here only when no
    // USB printer is installed.
    if (IsUsbPrinterInstalled() == 0) CreateManualShortcut();
    Progress(80);
    Sleep(1000);
    return ERROR_SUCCESS;
}

// The first of two steps that do without the system's installation entry point: it copies the
// files and registers the driver. AddNetworkPrinterManual then adds the printer, which needs this
// driver to exist.
DWORD CPrintDriver::InstallNetworkManual()
{
    LoadFileSet(KindNetwork);
    Progress(5);
    CopyDriverFiles(KindNetwork);
    Status(u"正在安装网络打印驱动...");
    // Both labels are optional; without a wizard page they are null and are passed over.
    if (m_fromLabel) SetWindowTextW(m_fromLabel, u"");
    if (m_toLabel) SetWindowTextW(m_toLabel, u"");
    WaitPumping(500);
    LoadFileSet(KindNetwork);
    Progress(70);
    WaitPumping(500);
    return AddDriverTries();
}

// Makes up to three attempts and returns the error of the last. The box between attempts is modal,
// so a retry waits for its answer; two failures show two boxes, and a third returns without one.
DWORD CPrintDriver::AddDriverTries()
{
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&m_driverInfo))) return ERROR_SUCCESS;
        error = GetLastError();
        if (attempt < 2) MessageBoxW(nullptr, u"正在添加打印驱动!", u"提示!", MB_OK);
    }
    return error;
}

DWORD CPrintDriver::AddPrinterTries()
{
    // PRINTER_INFO_2W takes pointers to writable text, so the processor's name needs a buffer of
    // its own, which must outlive the attempts below.
    std::u16string processor = u"winprint";
    PRINTER_INFO_2W info{};
    info.pPrinterName = m_printerName.data();
    info.pPortName = m_portName.data();
    info.pDriverName = m_driverName.data();
    info.pComment = m_driverName.data();
    info.pPrintProcessor = processor.data();
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const HANDLE printer = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        if (printer) ClosePrinter(printer);
        error = printer ? ERROR_SUCCESS : GetLastError();
        // A printer of that name that exists already serves as well.
        if (error == ERROR_SUCCESS || error == ERROR_PRINTER_ALREADY_EXISTS) return ERROR_SUCCESS;
        if (attempt < 2) MessageBoxW(nullptr, u"正在添加打印机设备!", u"提示!", MB_OK);
    }
    return error;
}

// Expects the port and the driver to be there already, from AddTcpIpPort and InstallNetworkManual.
// A second run succeeds as well, since AddPrinterTries accepts an existing printer.
DWORD CPrintDriver::AddNetworkPrinterManual()
{
    std::u16string package, driverFolder;
    // The folders are fetched first, so that a failure here returns before a printer has been
    // added.
    if (const DWORD rc = GetFolders(&package, &driverFolder); rc != ERROR_SUCCESS) return rc;
    Progress(80);
    if (const DWORD error = AddPrinterTries(); error != ERROR_SUCCESS) return error;
    SetFileAttributesW(Join(Join(driverFolder, u"3"), m_names[FileResource]).c_str(), FILE_ATTRIBUTE_NORMAL);
    WriteProfileStringW(u"plvsetup", u"STM", u"1");
    WriteProfileStringW(u"plvsetup", u"Driver", u"0");
    WriteProfileStringW(kMonitorSection, u"StmInUse", u"0");
    WriteProfileStringW(kMonitorSection, u"Connect", u"1");
    WriteProfileStringW(kMonitorSection, u"PgmCode", u"0");
    WriteProfileStringW(kMonitorSection, kPortInUseKey, m_portName.c_str());
    const std::u16string program = ProgramFolder();
    CreateFolder(VendorFolder());
    CreateFolder(program);
    RegisterAndStartMonitor(kNetworkRunValue);
    // With both printers chosen the default stays as it was. The call comes before the spooler is
    // stopped, as it needs the spooler to answer.
    if (!m_bothPrintersSelected) SetDefaultPrinterW(m_printerName.c_str());
    Progress(90);
    Status(u"正在重新启动打印服务...");
    StopServiceWait(u"Spooler");
    WaitPumping(5000);
    StartServiceWait(u"Spooler");
    Progress(100);
    ClearLabels();
    CreateNetworkShortcuts();
    if (IsUsbPrinterInstalled() == 0) CreateManualShortcut();
    return ERROR_SUCCESS;
}

} // namespace Setup

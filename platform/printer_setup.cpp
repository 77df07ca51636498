#include "platform/printer_setup.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/utf.h"

#include <cstring>

namespace {

std::u16string SourcePath(const PlvPrinterSetup& s, const std::u16string& name)
{
    std::string host = s.sourceFolder;
    if (!host.empty() && host.back() != '/') host += '/';
    return PlvWindowsPath(host + PlvUtf16ToUtf8(name));
}

DWORD InstallDriver(const PlvPrinterSetup& s)
{
    std::u16string driver = SourcePath(s, s.driverFile), data = SourcePath(s, s.dataFile),
                   config = SourcePath(s, s.configFile);
    std::u16string help = s.helpFile.empty() ? std::u16string() : SourcePath(s, s.helpFile);
    std::u16string dependents;
    for (const auto& f : s.dependentFiles) {
        dependents += SourcePath(s, f);
        dependents += u'\0';
    }
    dependents += u'\0';
    std::u16string name = s.driverName, monitor = s.monitorName, datatype = s.defaultDataType;
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pDriverPath = driver.data();
    info.pDataFile = data.data();
    info.pConfigFile = config.data();
    info.pHelpFile = help.empty() ? nullptr : help.data();
    info.pDependentFiles = s.dependentFiles.empty() ? nullptr : dependents.data();
    info.pMonitorName = monitor.empty() ? nullptr : monitor.data();
    info.pDefaultDataType = datatype.empty() ? nullptr : datatype.data();
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_ALL_FILES))
        return GetLastError();
    return ERROR_SUCCESS;
}

// The port monitor's command; a port that exists already counts as added.
DWORD AddPort(const PlvPortSetup& port)
{
    const bool tcp = port.kind == EPlvPortKind::StandardTcpRaw;
    PRINTER_DEFAULTSW defaults{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
    HANDLE xcv = nullptr;
    if (!OpenPrinterW(tcp ? u",XcvMonitor Standard TCP/IP Port" : u",XcvMonitor Local Port", &xcv, &defaults))
        return GetLastError();
    DWORD status = ERROR_SUCCESS, needed = 0;
    BOOL ok;
    if (tcp) {
        PORT_DATA_1 record{};
        if (port.name.size() >= MAX_PORTNAME_LEN || port.host.size() >= MAX_NETWORKNAME_LEN) {
            ClosePrinter(xcv);
            return ERROR_INVALID_PARAMETER;
        }
        std::memcpy(record.sztPortName, port.name.data(), port.name.size() * sizeof(WCHAR));
        std::memcpy(record.sztHostAddress, port.host.data(), port.host.size() * sizeof(WCHAR));
        record.dwVersion = 1;
        record.dwProtocol = PROTOCOL_RAWTCP_TYPE;
        record.cbSize = sizeof record;
        record.dwPortNumber = port.portNumber;
        ok = XcvDataW(xcv, u"AddPort", reinterpret_cast<const BYTE*>(&record), sizeof record, nullptr, 0,
                      &needed, &status);
    } else {
        ok = XcvDataW(xcv, u"AddPort", reinterpret_cast<const BYTE*>(port.name.c_str()),
                      static_cast<DWORD>((port.name.size() + 1) * sizeof(WCHAR)), nullptr, 0, &needed,
                      &status);
    }
    const DWORD callError = ok ? ERROR_SUCCESS : GetLastError();
    ClosePrinter(xcv);
    if (callError != ERROR_SUCCESS) return callError;
    return status == ERROR_ALREADY_EXISTS ? ERROR_SUCCESS : status;
}

DWORD AddPrinter(const PlvPrinterSetup& s)
{
    HANDLE existing = nullptr;
    if (OpenPrinterW(s.printerName.c_str(), &existing, nullptr)) {
        ClosePrinter(existing);
        return ERROR_SUCCESS;
    }
    if (GetLastError() != ERROR_INVALID_PRINTER_NAME) return GetLastError();
    std::u16string name = s.printerName, port = s.port.name, driver = s.driverName,
                   processor = PLV_PRINT_PROCESSOR, datatype = u"RAW", comment = s.comment,
                   location = s.location;
    PRINTER_INFO_2W info{};
    info.pPrinterName = name.data();
    info.pPortName = port.data();
    info.pDriverName = driver.data();
    info.pPrintProcessor = processor.data();
    info.pDatatype = datatype.data();
    info.pComment = comment.data();
    info.pLocation = location.data();
    info.Priority = DEF_PRIORITY;
    HANDLE h = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
    if (!h) return GetLastError() == ERROR_PRINTER_ALREADY_EXISTS ? ERROR_SUCCESS : GetLastError();
    ClosePrinter(h);
    return ERROR_SUCCESS;
}

} // namespace

DWORD PlvInstallPrinter(const PlvPrinterSetup& setup)
{
    return PlvGuardStatus<DWORD>([&]() -> DWORD {
        DWORD err = InstallDriver(setup);
        if (err == ERROR_SUCCESS) err = AddPort(setup.port);
        if (err == ERROR_SUCCESS) err = AddPrinter(setup);
        return err;
    });
}

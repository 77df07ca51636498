#include "platform/printer_setup.h"

#include "platform/api_guard.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/machine_lock.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/spooler_internal.h"
#include "platform/utf.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace {

std::u16string SourcePath(const PlvPrinterSetup& s, const std::u16string& name)
{
    std::string host = s.sourceFolder;
    if (!host.empty() && host.back() != '/') host += '/';
    return PlvWindowsPath(host + PlvUtf16ToUtf8(name));
}

// Reads up to `size` bytes (fewer only at the end of the file); -1 on an error.
ssize_t ReadFull(int fd, BYTE* buffer, size_t size)
{
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::read(fd, buffer + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return -1;
        if (n == 0) break;
        done += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(done);
}

// True when both host files are regular, can be read and hold the same bytes. They are read
// side by side a block at a time: every process that makes sure of the printer compares the
// driver's files with their sources.
bool SameContents(const std::string& a, const std::string& b)
{
    const int fa = ::open(a.c_str(), O_RDONLY | O_CLOEXEC);
    if (fa < 0) return false;
    const int fb = ::open(b.c_str(), O_RDONLY | O_CLOEXEC);
    if (fb < 0) {
        ::close(fa);
        return false;
    }
    struct stat sa, sb;
    bool same = ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && S_ISREG(sa.st_mode) && S_ISREG(sb.st_mode) &&
                sa.st_size == sb.st_size;
    BYTE blockA[1 << 14], blockB[1 << 14];
    while (same) {
        const ssize_t na = ReadFull(fa, blockA, sizeof blockA), nb = ReadFull(fb, blockB, sizeof blockB);
        // Files that grew or shrank while they were read are no match for anything.
        same = na >= 0 && na == nb && std::memcmp(blockA, blockB, static_cast<size_t>(na)) == 0;
        if (na <= 0) break;
    }
    ::close(fa);
    ::close(fb);
    return same;
}

bool IsKept(const PlvPrinterSetup& s, const std::u16string& name)
{
    for (const std::u16string& kept : s.keptFiles)
        if (PlvEqualsNoCase(kept, name)) return true;
    return false;
}

// The installed copy of a driver file: its Windows path, and whether it stands as a regular file.
std::u16string InstalledPath(const PlvPrinterSetup& s, const std::u16string& name)
{
    return plvspl::JoinPath(plvspl::DriverFilesDir(s.driverVersion), name);
}
bool IsInstalled(const PlvPrinterSetup& s, const std::u16string& name)
{
    struct stat st;
    return ::stat(plvspl::HostPath(InstalledPath(s, name)).c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Where the driver's installation takes a file from: its source, or, for a kept file that is
// installed already, the installed copy itself, which the copy then leaves as it is.
std::u16string CopiedFrom(const PlvPrinterSetup& s, const std::u16string& name)
{
    return IsKept(s, name) && IsInstalled(s, name) ? InstalledPath(s, name) : SourcePath(s, name);
}

// What of the setup stands already: the driver (its record names the setup's files and values,
// and every installed file has the contents of its source), the port and the printer.
struct CInstalledState
{
    bool driver = false;
    bool port = false;
    bool printer = false;
};

DWORD ReadInstalledState(const PlvPrinterSetup& s, CInstalledState* out)
{
    plvspl::CDriverRecord d;
    bool haveDriver = false;
    const DWORD err = PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) -> DWORD {
        CRegStore store(c);
        DWORD e = plvspl::LoadDriver(store, s.driverName, &d);
        haveDriver = e == ERROR_SUCCESS;
        if (e != ERROR_SUCCESS && e != ERROR_UNKNOWN_PRINTER_DRIVER) return e;
        e = plvspl::PortExists(store, s.port.name, &out->port);
        if (e != ERROR_SUCCESS) return e;
        RegKeyId printer = 0;
        e = plvspl::FindPrinter(store, s.printerName, &printer);
        out->printer = e == ERROR_SUCCESS;
        return e == ERROR_INVALID_PRINTER_NAME ? ERROR_SUCCESS : e;
    });
    if (err != ERROR_SUCCESS) return err;
    if (!haveDriver || d.name != s.driverName || d.driver != s.driverFile || d.data != s.dataFile ||
        d.config != s.configFile || d.help != s.helpFile || d.monitor != s.monitorName ||
        d.datatype != s.defaultDataType || d.dependents != s.dependentFiles || d.version != s.driverVersion)
        return ERROR_SUCCESS;
    std::vector<std::u16string> files = {s.driverFile, s.dataFile, s.configFile};
    if (!s.helpFile.empty()) files.push_back(s.helpFile);
    files.insert(files.end(), s.dependentFiles.begin(), s.dependentFiles.end());
    for (const auto& name : files) {
        if (IsKept(s, name) ? !IsInstalled(s, name)
                            : !SameContents(PlvMapPath(SourcePath(s, name)), plvspl::HostPath(InstalledPath(s, name))))
            return ERROR_SUCCESS;
    }
    out->driver = true;
    return ERROR_SUCCESS;
}

DWORD InstallDriver(const PlvPrinterSetup& s)
{
    std::u16string driver = CopiedFrom(s, s.driverFile), data = CopiedFrom(s, s.dataFile),
                   config = CopiedFrom(s, s.configFile);
    std::u16string help = s.helpFile.empty() ? std::u16string() : CopiedFrom(s, s.helpFile);
    std::u16string dependents;
    for (const auto& f : s.dependentFiles) {
        dependents += CopiedFrom(s, f);
        dependents += u'\0';
    }
    dependents += u'\0';
    std::u16string name = s.driverName, monitor = s.monitorName, datatype = s.defaultDataType;
    DRIVER_INFO_3W info{};
    info.cVersion = s.driverVersion;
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
        // One installation at a time on the machine, so that two processes never both find
        // the driver missing and copy its files over each other.
        const CPlvMachineLock lock("printer-setup");
        if (!lock.Held()) return lock.Error();
        CInstalledState state;
        DWORD err = ReadInstalledState(setup, &state);
        if (err == ERROR_SUCCESS && !state.driver) err = InstallDriver(setup);
        if (err == ERROR_SUCCESS && !state.port) err = AddPort(setup.port);
        if (err == ERROR_SUCCESS && !state.printer) err = AddPrinter(setup);
        return err;
    });
}

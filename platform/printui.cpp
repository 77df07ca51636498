/*
 * Installs a printer from an INF file and keeps a copy of that INF in the Windows folder. The
 * command line is split into options, the INF is read for one driver model, and the driver files,
 * the port and the printer's name are checked before the spooler is asked to change anything. Then
 * come the driver, the printer and last the INF copy; each step needs the one before it, and a
 * failure takes back what the call has added. Results travel as error codes until the outermost
 * entry point.
 */
#include "platform/printui.h"

#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/inf_file.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/utf.h"

#include <string>
#include <vector>

namespace {

// An INF is a small text; a larger file is not one.
constexpr DWORD kMaxInfBytes = 4u << 20;

} // namespace

bool PlvReadInfFile(const std::u16string& path, std::vector<BYTE>* bytes, DWORD* error)
{
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        *error = GetLastError();
        return false;
    }
    // One byte more than the limit: a file of exactly 4194304 bytes passes, while a longer one
    // gives read = 4194305 and is refused below as ERROR_INVALID_DATA.
    bytes->assign(kMaxInfBytes + 1, 0);
    DWORD read = 0;
    const BOOL ok = ReadFile(file, bytes->data(), static_cast<DWORD>(bytes->size()), &read, nullptr);
    *error = ok ? (read > kMaxInfBytes ? ERROR_INVALID_DATA : ERROR_SUCCESS) : GetLastError();
    CloseHandle(file);
    bytes->resize(read);
    return *error == ERROR_SUCCESS;
}

namespace {

// Asks the spooler twice, first for the size of the list and then for the list. A failing second
// call counts as a missing port.
bool PortExists(const std::u16string& port)
{
    DWORD needed = 0, count = 0;
    EnumPortsW(nullptr, 1, nullptr, 0, &needed, &count);
    std::vector<BYTE> buffer(needed ? needed : 1);
    if (!EnumPortsW(nullptr, 1, buffer.data(), static_cast<DWORD>(buffer.size()), &needed, &count)) return false;
    const auto* ports = reinterpret_cast<const PORT_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (PlvEqualsNoCase(ports[i].pName, port)) return true;
    return false;
}

// Looks for the driver's registry key. The installer asks before it adds the driver, so that
// undoing a failed step removes only a driver that was not there before.
bool DriverExists(const std::u16string& name)
{
    // The spooler refuses to delete an unknown driver, and names one in use: both tell it stands.
    HKEY key = nullptr;
    const std::u16string path = std::u16string(u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\") +
                                PLV_SPOOLER_ENVIRONMENT + u"\\Drivers\\Version-3\\" + name;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

// Cuts at the last separator of either kind: "C:\drv\x.inf" gives "C:\drv", and a bare "x.inf"
// gives "." for the current folder.
std::u16string FolderOf(const std::u16string& path)
{
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string::npos ? u"." : path.substr(0, slash);
}

} // namespace

// Counts up from 0 and stops at the first file with the same bytes or at the first free name,
// whichever comes first. A failed write deletes what this call has created, so that no copy is
// left without its companion.
DWORD PlvKeepInfCopy(const std::vector<BYTE>& inf, const std::u16string& source, std::u16string* kept)
{
    std::u16string ignored;
    if (!kept) kept = &ignored;
    WCHAR windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    // A result of MAX_PATH or more is the size the call would need, not a length; the buffer holds
    // no path then.
    if (n == 0 || n >= MAX_PATH) return ERROR_PATH_NOT_FOUND;
    const std::u16string folder = std::u16string(windows, n) + u"\\INF";
    CreateDirectoryW(folder.c_str(), nullptr);
    for (int number = 0; number < 10000; ++number) {
        const std::u16string base = folder + u"\\oem" + PlvUtf8ToUtf16(std::to_string(number));
        const std::u16string copy = base + u".inf";
        if (GetFileAttributesW(copy.c_str()) != INVALID_FILE_ATTRIBUTES) {
            std::vector<BYTE> old;
            DWORD error = 0;
            if (PlvReadInfFile(copy, &old, &error) && old == inf) {
                *kept = u"oem" + PlvUtf8ToUtf16(std::to_string(number)) + u".inf";
                return ERROR_SUCCESS;
            }
            continue;
        }
        // CREATE_NEW fails if another process has taken the name since the test above; the loop
        // then tries the next number instead of overwriting that file.
        const HANDLE file = CreateFileW(copy.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
        if (file == INVALID_HANDLE_VALUE) {
            if (GetLastError() == ERROR_FILE_EXISTS) continue;
            return GetLastError();
        }
        DWORD written = 0;
        BOOL ok = WriteFile(file, inf.data(), static_cast<DWORD>(inf.size()), &written, nullptr);
        CloseHandle(file);
        if (!ok) {
            const DWORD error = GetLastError();
            DeleteFileW(copy.c_str());
            return error;
        }
        // The precompiled form: here a header and the path the INF came from.
        std::string pnf = "PNF\x01";
        // The path goes in as UTF-16 with its terminating null: a source of four characters makes
        // 4 + 5 * 2 = 14 bytes in all.
        const std::u16string from = source + u'\0';
        pnf.append(reinterpret_cast<const char*>(from.data()), from.size() * sizeof(WCHAR));
        const std::u16string pnfPath = base + u".pnf";
        const HANDLE companion = CreateFileW(pnfPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        if (companion == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            DeleteFileW(copy.c_str());
            return error;
        }
        ok = WriteFile(companion, pnf.data(), static_cast<DWORD>(pnf.size()), &written, nullptr);
        CloseHandle(companion);
        if (!ok) {
            const DWORD error = GetLastError();
            DeleteFileW(copy.c_str());
            DeleteFileW(pnfPath.c_str());
            return error;
        }
        *kept = u"oem" + PlvUtf8ToUtf16(std::to_string(number)) + u".inf";
        return ERROR_SUCCESS;
    }
    return ERROR_FILE_EXISTS;
}

DWORD PlvPrintUIEntry(LPCWSTR commandLine)
{
    if (!commandLine) return ERROR_INVALID_PARAMETER;
    // CommandLineToArgvW reads the first word by the simpler rules for a program name. The extra
    // word takes that place, so that the first real option is split like the others; it is dropped
    // again when args is filled.
    const std::u16string line = u"printui " + std::u16string(commandLine);
    int count = 0;
    LPWSTR* argv = CommandLineToArgvW(line.c_str(), &count);
    if (!argv) return ERROR_INVALID_PARAMETER;
    std::vector<std::u16string> args(argv + 1, argv + count);
    LocalFree(argv);

    bool install = false;
    std::u16string printer, inf, port, model;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::u16string& a = args[i];
        // Takes the word after the option and moves i past it, so that the loop does not read it
        // as an option. Its look does not matter: "/b /f" makes "/f" the printer's name.
        auto next = [&](std::u16string* into) {
            if (i + 1 >= args.size()) return false;
            *into = args[++i];
            return true;
        };
        if (PlvEqualsNoCase(a, u"/if")) install = true;
        else if (PlvEqualsNoCase(a, u"/b")) {
            if (!next(&printer)) return ERROR_INVALID_PARAMETER;
        } else if (PlvEqualsNoCase(a, u"/f")) {
            if (!next(&inf)) return ERROR_INVALID_PARAMETER;
        } else if (PlvEqualsNoCase(a, u"/r")) {
            if (!next(&port)) return ERROR_INVALID_PARAMETER;
        } else if (PlvEqualsNoCase(a, u"/m")) {
            if (!next(&model)) return ERROR_INVALID_PARAMETER;
        } else if (!PlvEqualsNoCase(a, u"/q") && !PlvEqualsNoCase(a, u"/u") && !PlvEqualsNoCase(a, u"/Y")) {
            return ERROR_INVALID_PARAMETER;
        }
    }
    if (!install || printer.empty() || inf.empty() || port.empty() || model.empty()) return ERROR_INVALID_PARAMETER;

    std::vector<BYTE> bytes;
    DWORD error = ERROR_SUCCESS;
    if (!PlvReadInfFile(inf, &bytes, &error)) return error;
    const std::optional<PlvInfDriver> driver = PlvReadInfDriver(bytes, model, &error);
    if (!driver) return error;

    // Every file must be there before anything changes.
    const std::u16string folder = FolderOf(inf);
    // The order must match driver->sourceFolders, which is read with the same index. The fixed
    // indices into sources below rest on it too: help, if there is one, is at 3.
    std::vector<const std::u16string*> names = {&driver->driverFile, &driver->dataFile, &driver->configFile};
    if (!driver->helpFile.empty()) names.push_back(&driver->helpFile);
    for (const std::u16string& name : driver->dependentFiles) names.push_back(&name);
    std::vector<std::u16string> sources;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::u16string& sub = driver->sourceFolders[i];
        std::u16string path = folder + (sub.empty() ? u"" : u"\\" + sub) + u"\\" + *names[i];
        if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return ERROR_FILE_NOT_FOUND;
        sources.push_back(std::move(path));
    }
    if (!PortExists(port)) return ERROR_UNKNOWN_PORT;
    HANDLE existing = nullptr;
    if (OpenPrinterW(printer.c_str(), &existing, nullptr)) {
        ClosePrinter(existing);
        return ERROR_PRINTER_ALREADY_EXISTS;
    }

    std::u16string dependent;
    // The spooler takes the dependent files as one text of null-ended names with one more null at
    // the end: "a" and "b" become a\0b\0\0. They start at index 4 when there is a help file, else
    // at 3.
    for (size_t i = 3 + (driver->helpFile.empty() ? 0 : 1); i < sources.size(); ++i) dependent += sources[i] + u'\0';
    dependent += u'\0';
    std::u16string name = driver->model, environment = PLV_SPOOLER_ENVIRONMENT, help;
    if (!driver->helpFile.empty()) help = sources[3];
    std::u16string monitor = driver->monitorName, dataType = driver->defaultDataType;
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = environment.data();
    info.pDriverPath = sources[0].data();
    info.pDataFile = sources[1].data();
    info.pConfigFile = sources[2].data();
    info.pHelpFile = help.empty() ? nullptr : help.data();
    info.pDependentFiles = driver->dependentFiles.empty() ? nullptr : dependent.data();
    info.pMonitorName = monitor.empty() ? nullptr : monitor.data();
    info.pDefaultDataType = dataType.empty() ? nullptr : dataType.data();
    // Must be asked before the driver is added; afterwards the driver stands in either case.
    const bool driverWasThere = DriverExists(name);
    if (!AddPrinterDriverExW(nullptr, 3, reinterpret_cast<LPBYTE>(&info), APD_COPY_NEW_FILES)) return GetLastError();

    std::u16string processor = PLV_PRINT_PROCESSOR;
    PRINTER_INFO_2W p{};
    p.pPrinterName = printer.data();
    p.pPortName = port.data();
    p.pDriverName = name.data();
    p.pPrintProcessor = processor.data();
    const HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    if (!added) {
        error = GetLastError();
        if (!driverWasThere) DeletePrinterDriverW(nullptr, environment.c_str(), name.c_str());
        return error;
    }
    ClosePrinter(added);
    error = PlvKeepInfCopy(bytes, inf, nullptr);
    if (error != ERROR_SUCCESS) {
        HANDLE undo = nullptr;
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (OpenPrinterW(printer.c_str(), &undo, &all)) {
            // The printer goes before the driver, since the spooler refuses to delete a driver
            // that a printer still uses.
            DeletePrinter(undo);
            ClosePrinter(undo);
        }
        if (!driverWasThere) DeletePrinterDriverW(nullptr, environment.c_str(), name.c_str());
    }
    return error;
}

// Returns nothing, so the result, ERROR_SUCCESS included, is left as the last error.
void PrintUIEntryW(HWND, HINSTANCE, LPCWSTR commandLine, int)
{
    SetLastError(PlvPrintUIEntry(commandLine));
}

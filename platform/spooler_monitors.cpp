// Print monitors registered by installers, and the user's default printer.

#include "platform/spooler.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/environment.h"
#include "platform/utf.h"

#include <string>
#include <vector>

namespace {

// Registers and removes print monitors as keys below kMonitorsKey in the machine hive, and keeps
// the user's default printer as one string in the current-user hive. AddMonitorW and
// DeleteMonitorW check the server, their arguments, the environment and the administrator setting
// before they touch the registry. SetDefaultPrinterW and GetDefaultPrinterW share the "Device"
// value: the first writes name, "winspool" and port joined by commas, the second returns what
// stands before the first comma. Failures leave through Fail.
constexpr char16_t kMonitorsKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors";
constexpr char16_t kDriversKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
constexpr char16_t kWindowsKey[] = u"Software\\Microsoft\\Windows NT\\CurrentVersion\\Windows";

// Callers close their registry keys before calling this, so no cleanup call can overwrite the
// error code.
BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

// These names count as present without a registry key: adding one reports it as already installed,
// and deleting one reports it as unknown.
bool IsBuiltInMonitor(std::u16string_view name)
{
    return PlvEqualsNoCase(name, u"Local Port") || PlvEqualsNoCase(name, u"Standard TCP/IP Port") ||
           PlvEqualsNoCase(name, u"USB Monitor");
}

// The name becomes a single component of a registry path, so a backslash, which would reach a
// nested key, is refused. 255 characters is the registry's limit for a key name.
bool IsKeyName(std::u16string_view name)
{
    if (name.empty() || name.size() > 255) return false;
    for (char16_t c : name)
        if (c == u'\\' || c < 0x20) return false;
    return true;
}

// The name is appended to the system directory, so anything that could lead elsewhere is refused:
// "mon.dll" passes, "sub\mon.dll" and ".." do not.
bool IsBareFileName(std::u16string_view name)
{
    if (name.empty() || name == u"." || name == u"..") return false;
    for (char16_t c : name)
        if (c == u'\\' || c == u'/' || c == u':' || c < 0x20) return false;
    return true;
}

bool RightEnvironment(LPCWSTR environment)
{
    return !environment || !*environment || PlvEqualsNoCase(environment, PLV_SPOOLER_ENVIRONMENT);
}

bool IsLocal(LPCWSTR server)
{
    return !server || !*server;
}

// Returns an empty string when the value is missing, is not REG_SZ or does not fit, so callers
// cannot tell these cases from a stored empty string. The buffer is zeroed and one character
// longer than the size offered, which ends the text even if it was stored without its NUL.
std::u16string ReadString(HKEY key, const char16_t* name)
{
    WCHAR value[MAX_PATH + 1] = {};
    DWORD size = MAX_PATH * sizeof(WCHAR);
    DWORD type = 0;
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) != ERROR_SUCCESS ||
        type != REG_SZ)
        return {};
    return std::u16string(value);
}

} // namespace

BOOL AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors)
{
    if (!IsLocal(pName)) return Fail(ERROR_INVALID_NAME);
    if (Level != 2) return Fail(ERROR_INVALID_LEVEL);
    const auto* info = reinterpret_cast<const MONITOR_INFO_2W*>(pMonitors);
    // The null tests must stay ahead of the name checks, which build a string view from the
    // pointer.
    if (!info || !info->pName || !IsKeyName(info->pName) || !info->pDLLName || !IsBareFileName(info->pDLLName))
        return Fail(ERROR_INVALID_PARAMETER);
    if (!RightEnvironment(info->pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
    // The setting defaults to 1, so the caller counts as an administrator unless it is stored as
    // 0.
    if (PlvGetSettingDword("UserIsAdmin", 1) == 0) return Fail(ERROR_ACCESS_DENIED);
    if (IsBuiltInMonitor(info->pName)) return Fail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
    WCHAR system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    // On success the result is the length without the NUL; when the buffer is too small it is the
    // size required, and the buffer holds no usable path.
    if (n == 0 || n >= MAX_PATH) return Fail(ERROR_PATH_NOT_FOUND);
    const std::u16string library = std::u16string(system, n) + u"\\" + info->pDLLName;
    if (GetFileAttributesW(library.c_str()) == INVALID_FILE_ATTRIBUTES) return Fail(ERROR_MOD_NOT_FOUND);
    const std::u16string path = std::u16string(kMonitorsKey) + u"\\" + info->pName;
    HKEY key = nullptr;
    DWORD disposition = 0;
    LSTATUS rc = RegCreateKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                 &disposition);
    if (rc != ERROR_SUCCESS) return Fail(rc);
    // RegCreateKeyExW also opens a key that exists, so only the disposition reveals a duplicate.
    // Testing it before the write keeps the registered monitor's Driver value intact.
    if (disposition != REG_CREATED_NEW_KEY) {
        RegCloseKey(key);
        return Fail(ERROR_PRINT_MONITOR_ALREADY_INSTALLED);
    }
    const std::u16string dll = info->pDLLName;
    // The size is in bytes and includes the NUL: "a.dll" is stored as 12 bytes.
    rc = RegSetValueExW(key, u"Driver", 0, REG_SZ, reinterpret_cast<const BYTE*>(dll.c_str()),
                        static_cast<DWORD>((dll.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    if (rc != ERROR_SUCCESS) {
        // Without this, a key lacking its Driver value would remain and a retry would be told that
        // the monitor is already installed.
        RegDeleteKeyW(HKEY_LOCAL_MACHINE, path.c_str());
        return Fail(rc);
    }
    return TRUE;
}

BOOL DeleteMonitorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pMonitorName)
{
    if (!IsLocal(pName)) return Fail(ERROR_INVALID_NAME);
    if (!pMonitorName || !IsKeyName(pMonitorName)) return Fail(ERROR_INVALID_PARAMETER);
    if (!RightEnvironment(pEnvironment)) return Fail(ERROR_INVALID_ENVIRONMENT);
    if (PlvGetSettingDword("UserIsAdmin", 1) == 0) return Fail(ERROR_ACCESS_DENIED);
    const std::u16string path = std::u16string(kMonitorsKey) + u"\\" + pMonitorName;
    HKEY key = nullptr;
    if (IsBuiltInMonitor(pMonitorName) ||
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return Fail(ERROR_UNKNOWN_PRINT_MONITOR);
    RegCloseKey(key);
    HKEY drivers = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDriversKey, 0, KEY_READ, &drivers) == ERROR_SUCCESS) {
        bool used = false;
        for (DWORD i = 0; !used; ++i) {
            WCHAR name[256];
            // Reset on each pass, because RegEnumKeyExW replaces it with the length of the name it
            // returned.
            DWORD length = 256;
            if (RegEnumKeyExW(drivers, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            HKEY driver = nullptr;
            if (RegOpenKeyExW(drivers, name, 0, KEY_READ, &driver) != ERROR_SUCCESS) continue;
            // One driver naming this monitor, in whatever case, ends the loop and blocks the
            // deletion.
            used = PlvEqualsNoCase(ReadString(driver, u"Monitor"), pMonitorName);
            RegCloseKey(driver);
        }
        RegCloseKey(drivers);
        if (used) return Fail(ERROR_PRINT_MONITOR_IN_USE);
    }
    // Takes any subkeys along with the monitor's key.
    const LSTATUS rc = RegDeleteTreeW(HKEY_LOCAL_MACHINE, path.c_str());
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

BOOL SetDefaultPrinterW(LPCWSTR pszPrinter)
{
    if (!pszPrinter || !*pszPrinter) return Fail(ERROR_INVALID_PRINTER_NAME);
    HANDLE printer = nullptr;
    if (!OpenPrinterW(pszPrinter, &printer, nullptr)) return Fail(ERROR_INVALID_PRINTER_NAME);
    DWORD needed = 0;
    // Called only to learn the size; the main call below decides whether the details are used.
    GetPrinterW(printer, 2, nullptr, 0, &needed);
    std::vector<BYTE> buffer(needed ? needed : 1);
    std::u16string name = pszPrinter, port;
    if (GetPrinterW(printer, 2, buffer.data(), static_cast<DWORD>(buffer.size()), &needed)) {
        const auto* info = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
        if (info->pPrinterName) name = info->pPrinterName;
        if (info->pPortName) port = info->pPortName;
    }
    ClosePrinter(printer);
    // Printer "Office" on port "LPT1:" gives "Office,winspool,LPT1:". If GetPrinterW failed, the
    // caller's name is used and the port is left empty.
    const std::u16string device = name + u",winspool," + port;
    HKEY key = nullptr;
    LSTATUS rc = RegCreateKeyExW(HKEY_CURRENT_USER, kWindowsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr);
    if (rc != ERROR_SUCCESS) return Fail(rc);
    rc = RegSetValueExW(key, u"Device", 0, REG_SZ, reinterpret_cast<const BYTE*>(device.c_str()),
                        static_cast<DWORD>((device.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? TRUE : Fail(rc);
}

BOOL GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer)
{
    if (!pcchBuffer) return Fail(ERROR_INVALID_PARAMETER);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kWindowsKey, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return Fail(ERROR_FILE_NOT_FOUND);
    std::u16string device = ReadString(key, u"Device");
    RegCloseKey(key);
    const size_t comma = device.find(u',');
    if (comma != std::u16string::npos) device.resize(comma);
    if (device.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    const DWORD needed = static_cast<DWORD>(device.size() + 1);
    // Sizes are in characters with the NUL, so "Office" needs 7. A null buffer is a plain size
    // query.
    if (!pszBuffer || *pcchBuffer < needed) {
        *pcchBuffer = needed;
        return Fail(ERROR_INSUFFICIENT_BUFFER);
    }
    std::char_traits<char16_t>::copy(pszBuffer, device.c_str(), needed);
    *pcchBuffer = needed;
    return TRUE;
}

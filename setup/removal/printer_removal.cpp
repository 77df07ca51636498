// The removal of a printer of either kind: its printers and jobs, its driver, the running
// status monitor, the Run value, the driver files, the INF copies the system kept, the USB
// device's traces in the registry and the shortcuts and tools both kinds share.

#include "setup/driver/CPrintDriver.h"
#include "setup/driver/file_ops.h"
#include "setup/services/service_control.h"
#include "setup/services/shortcuts.h"

#include "platform/aclapi.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/ini.h"
#include "platform/lzexpand.h"
#include "platform/process_control.h"
#include "platform/registry.h"
#include "platform/utf.h"

#include <string>
#include <vector>

namespace Setup {

namespace {

// Kept in upper case, because the search among the interface keys compares it with names turned to
// upper case.
constexpr char16_t kUsbDevice[] = u"VID_0EFD&PID_0062";
constexpr char16_t kUsbEnumKey[] = u"SYSTEM\\CurrentControlSet\\Enum\\USB";
constexpr char16_t kClassKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Class";
constexpr char16_t kPrintPortInterfaces[] =
    u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";

} // namespace

// Cancels the jobs one by one and stops at the first that cannot be cancelled. The caller does not
// look at the result: whether the printer can go is decided by DeletePrinter.
DWORD CPrintDriver::PurgeJobs(HANDLE printer)
{
    DWORD needed = 0, count = 0;
    // Without a buffer the call can succeed only when there are no jobs to list, so success here
    // means the work is done. Otherwise the expected failure is the one that reports the size.
    if (EnumJobsW(printer, 0, 0xFFFFFFFF, 1, nullptr, 0, &needed, &count)) return ERROR_SUCCESS;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return GetLastError();
    std::vector<BYTE> buffer(needed);
    if (!EnumJobsW(printer, 0, 0xFFFFFFFF, 1, buffer.data(), needed, &needed, &count)) return GetLastError();
    const auto* jobs = reinterpret_cast<const JOB_INFO_1W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i)
        if (!SetJobW(printer, jobs[i].JobId, 0, nullptr, JOB_CONTROL_CANCEL)) return GetLastError();
    return ERROR_SUCCESS;
}

// Goes through the printers by driver and not by printer name, so renamed printers and further
// copies are found too. It ends at the first failure and leaves the printers after it as they are;
// no printer at all is success.
DWORD CPrintDriver::DeletePrintersOfDriver(const char16_t* driverName)
{
    DWORD needed = 0, count = 0;
    if (EnumPrintersW(PRINTER_ENUM_NAME, nullptr, 2, nullptr, 0, &needed, &count)) return ERROR_SUCCESS;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return GetLastError();
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_NAME, nullptr, 2, buffer.data(), needed, &needed, &count)) return GetLastError();
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    for (DWORD i = 0; i < count; ++i) {
        // The match is exact: for the driver "RX7300LV LAN", a printer whose driver is "RX7300LV
        // LAN 2" is left alone.
        if (!printers[i].pDriverName || std::u16string_view(printers[i].pDriverName) != driverName) continue;
        HANDLE printer = nullptr;
        // Deleting a printer needs more than the rights a plain open gives, so full access is
        // asked for here.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        if (!OpenPrinterW(printers[i].pPrinterName, &printer, &all)) return GetLastError();
        // Jobs go first, since a printer that still has jobs is only marked for deletion, and its
        // driver then counts as in use.
        PurgeJobs(printer);
        if (!DeletePrinter(printer)) {
            // The error is kept before ClosePrinter, which could replace it.
            const DWORD error = GetLastError();
            ClosePrinter(printer);
            return error;
        }
        if (!ClosePrinter(printer)) return GetLastError();
    }
    return ERROR_SUCCESS;
}

DWORD CPrintDriver::DeleteUsbPrinters()
{
    return DeletePrintersOfDriver(kUsbModel);
}

DWORD CPrintDriver::DeleteNetworkPrinters()
{
    WaitPumping(500);
    return DeletePrintersOfDriver(kNetworkModel);
}

// The name is looked up by kind and not taken from m_names, so this works whichever file set is
// loaded.
DWORD CPrintDriver::StopStatusMonitor(int kind)
{
    return EndProgram(Join(ProgramFolder(), FileName(FileStatusMonitor, kind)));
}

// Expects the printers to be deleted already, as a driver in use cannot be removed. A driver
// failure is remembered while the clean-up goes on, but a status monitor that does not end stops
// the step at once. The remembered error is returned at the end.
DWORD CPrintDriver::UninstallNetwork()
{
    // A driver the spooler will not delete (3001 while a job of it still prints) stays with its
    // files: its key is never forced away under the spooler's records.
    DWORD remembered = ERROR_SUCCESS;
    if (!DeletePrinterDriverW(nullptr, m_environment.c_str(), kNetworkModel)) {
        remembered = GetLastError();
        // A driver that is not there is what this step wants, for example when an installation
        // that failed early is rolled back.
        if (remembered == ERROR_UNKNOWN_PRINTER_DRIVER) remembered = ERROR_SUCCESS;
    }
    // Restarting the spooler makes it let go of driver files it had loaded, so that they can be
    // deleted afterwards.
    StopServiceWait(u"Spooler");
    StartServiceWait(u"Spooler");
    if (const DWORD rc = StopStatusMonitor(KindNetwork); rc != ERROR_SUCCESS) return rc;
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &run) == ERROR_SUCCESS) {
        RegDeleteValueW(run, kNetworkRunValue);
        RegCloseKey(run);
    }
    // The network shortcuts go before the shared ones, because RemoveSharedTools can remove the
    // menu folder only once it is empty.
    DeleteNetworkShortcuts();
    if (IsUsbPrinterInstalled() == 0) RemoveSharedTools();
    return remembered;
}

// Works in two parts: the device's key with the class keys its instances point to, then the
// printer port interfaces that carry the device's name. A missing device key only skips the first
// part.
DWORD CPrintDriver::RemoveUsbDeviceTraces()
{
    const std::u16string device = Join(kUsbEnumKey, kUsbDevice);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, device.c_str(), 0, WRITE_DAC | KEY_READ, &key) == ERROR_SUCCESS) {
        // The instance names are gathered first and the key is closed, so nothing is deleted while
        // it is being enumerated or held open here.
        std::vector<std::u16string> instances;
        for (DWORD index = 0;; ++index) {
            WCHAR name[256];
            DWORD length = 256;
            if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            instances.emplace_back(name, length);
        }
        RegCloseKey(key);
        for (const std::u16string& instance : instances) {
            HKEY child = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Join(device, instance).c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS)
                continue;
            WCHAR value[129] = {};
            // The size is in bytes: 256 bytes are 128 of the 129 characters, so the last stays
            // zero and the text ends even if the registry holds it without a terminator. A longer
            // value fails the query and is skipped.
            DWORD size = 256;
            DWORD type = 0;
            const LSTATUS rc =
                RegQueryValueExW(child, u"Driver", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
            RegCloseKey(child);
            // The value names a key whose whole tree is deleted, so its form is checked first. An
            // empty value joined to the class key would name the key of all device classes.
            if (rc == ERROR_SUCCESS && type == REG_SZ && IsDriverKeyName(value))
                DeleteKeyTree(Join(kClassKey, value));
        }
        // The device's key goes last, since its instances are the only guide here to the class
        // keys.
        DeleteKeyTree(device);
    }
    HKEY interfaces = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintPortInterfaces, 0, KEY_ALL_ACCESS, &interfaces) != ERROR_SUCCESS)
        return ERROR_FILE_NOT_FOUND;
    for (DWORD index = 0;;) {
        WCHAR name[256];
        DWORD length = 256;
        if (RegEnumKeyExW(interfaces, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        const std::u16string child(name, length);
        // The device's name is only a part of the interface key's name, hence a search and not a
        // comparison.
        if (PlvAsciiUpper(child).find(kUsbDevice) != std::u16string::npos &&
            DeleteKeyTree(Join(kPrintPortInterfaces, child)) == ERROR_SUCCESS) {
            // A deletion shifts the keys behind it, so the walk starts again. With A, the device
            // and C, index 1 is deleted, then A is seen at 0 and C at 1. A key that cannot be
            // deleted falls through to the increment, which keeps the loop from repeating it for
            // ever.
            index = 0;
            continue;
        }
        ++index;
    }
    RegCloseKey(interfaces);
    return ERROR_SUCCESS;
}

DWORD CPrintDriver::UninstallUsb()
{
    // As for the network kind, a driver the spooler keeps is the step's result, so that the
    // files of a driver that still stands are not deleted under it.
    DWORD remembered = ERROR_SUCCESS;
    if (!DeletePrinterDriverW(nullptr, m_environment.c_str(), kUsbModel)) {
        remembered = GetLastError();
        if (remembered == ERROR_UNKNOWN_PRINTER_DRIVER) remembered = ERROR_SUCCESS;
    }
    StopServiceWait(u"Spooler");
    StartServiceWait(u"Spooler");
    // The language monitor the manual installation registers; none registered is no failure.
    std::u16string monitor = kUsbLanguageMonitor;
    std::u16string environment = m_environment;
    // The first failure wins: an error of the monitor is kept only when the driver's removal left
    // none.
    if (!DeleteMonitorW(nullptr, environment.data(), monitor.data()) &&
        GetLastError() != ERROR_UNKNOWN_PRINT_MONITOR && remembered == ERROR_SUCCESS)
        remembered = GetLastError();
    if (const DWORD rc = StopStatusMonitor(KindUsb); rc != ERROR_SUCCESS) return rc;
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &run) == ERROR_SUCCESS) {
        RegDeleteValueW(run, kUsbRunValue);
        RegCloseKey(run);
    }
    RemoveUsbDeviceTraces();
    LoadFileSet(KindNetwork);
    HANDLE network = nullptr;
    // The printer is opened only to see whether it exists. While it does, it still needs the
    // shared tools and shortcuts.
    if (OpenPrinterW(kNetworkModel, &network, nullptr)) ClosePrinter(network);
    else RemoveSharedTools();
    // Brings the USB set back, so that the object leaves this step with the names of the kind
    // being removed.
    LoadFileSet(KindUsb);
    return remembered;
}

void CPrintDriver::DeleteInfCopies(const std::u16string& windowsFolder, int kind)
{
    // The test is given a reader for the keys of one INF copy and answers whether that copy is to
    // go. The network kind has one INF to recognise; the USB kind has two, for scanner and
    // printer, and either match is enough.
    DeleteInfCopiesWhere(windowsFolder, [&](const auto& read) {
        if (kind == KindNetwork) return PlvEqualsNoCase(read(u"KXV_PRINT"), kNetworkModel);
        return PlvEqualsNoCase(read(u"OEM_SCAN"), kScanInfText) || PlvEqualsNoCase(read(u"KXV_PRINT_7300"), kUsbModel);
    });
}

// Removes only what belongs to one kind. The manual and the configuration tools are left to
// RemoveSharedTools, as the other printer may still use them.
void CPrintDriver::DeleteProgramFiles(int kind)
{
    const std::u16string program = ProgramFolder();
    // Without the folder the joined paths would no longer point into the program's own folder, so
    // nothing is deleted.
    if (program.empty()) return;
    const std::vector<std::u16string> names =
        kind == KindNetwork
            ? std::vector<std::u16string>{FileName(FileResource, kind),   FileName(FileStatusMonitor, kind),
                                          FileName(FileMonitorSettings, kind), kGetIpTool,
                                          kNetworkPrintLog,                kStatusLibrary}
            : std::vector<std::u16string>{FileName(FileStatusMonitor, kind), FileName(FileMonitorSettings, kind),
                                          kUsbPrintLog};
    for (const std::u16string& name : names)
        if (Exists(Join(program, name))) DeleteFileForced(Join(program, name));
}

DWORD CPrintDriver::DeleteDriverFiles(int kind)
{
    // The loop below takes its names from m_names, so the set must be that of the kind being
    // removed, whatever was loaded before.
    LoadFileSet(kind);
    WCHAR system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    if (n == 0 || n >= MAX_PATH) return GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND;
    // An empty name means the set has no such file; joined to the folder, it would name the system
    // folder itself.
    if (!m_names[FileLanguageMonitor].empty()) DeleteFileForced(Join(std::u16string(system, n), m_names[FileLanguageMonitor]));
    std::u16string package, driverFolder;
    if (const DWORD rc = GetFolders(&package, &driverFolder); rc != ERROR_SUCCESS) return rc;
    // A file is removed from the driver folder, where the installer put it, and from subfolder 3,
    // where the spooler keeps the copy in use. The USB kind has one more subfolder, which is
    // cleared of these names except the resource file's.
    for (int f = 0; f < kDriverFileCount; ++f) {
        const std::u16string& name = m_names[f];
        if (name.empty()) continue;
        DeleteFileForced(Join(driverFolder, name));
        DeleteFileForced(Join(Join(driverFolder, u"3"), name));
        if (kind == KindUsb && f != FileResource) DeleteFileForced(Join(Join(driverFolder, kUsbDriverSubfolder), name));
    }
    DeleteProgramFiles(kind);
    WCHAR windows[MAX_PATH];
    const UINT w = GetWindowsDirectoryW(windows, MAX_PATH);
    if (w == 0 || w >= MAX_PATH) return GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND;
    DeleteInfCopies(std::u16string(windows, w), kind);
    return ERROR_SUCCESS;
}

// To be called only when the other kind of printer is gone, since both use these tools; the two
// removal steps check that first.
void CPrintDriver::RemoveSharedTools()
{
    const std::u16string folder = ModelMenuFolder();
    // The shortcuts are deleted only in a menu folder that passes IsMachinePath; otherwise this
    // part is skipped and the tools below are still removed.
    if (!folder.empty() && IsMachinePath(folder)) {
        for (const char16_t* name : {u"plvnetcfg", u"plvportcfg", kManualShortcut, u"plvlogview"})
            DeleteFileForced(ShortcutPath(folder, name));
        // Only an empty folder can be removed this way, so a shortcut that is still in it keeps
        // the folder in place.
        RemoveDirectoryW(folder.c_str());
    }
    const std::u16string program = ProgramFolder();
    if (program.empty()) return;
    for (const std::u16string& name :
         {std::u16string(kManual), std::u16string(kNetConfigTool), std::u16string(kPortConfigTool),
          std::u16string(FileName(FileLogTool, KindNetwork))})
        if (Exists(Join(program, name))) DeleteFileForced(Join(program, name));
}

} // namespace Setup

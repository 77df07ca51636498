// The USB printer's installation: the device's USB printing port, the driver of "plvinfusb.INF"
// installed onto the present device through Plug and Play (or the fallback program when that
// fails), the USB status monitor registered and started, and the printer made the default; with
// the manual steps beside them.

#include "setup/driver/CPrintDriver.h"
#include "setup/driver/file_ops.h"
#include "setup/services/service_control.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/ini.h"
#include "platform/message_box.h"
#include "platform/process_control.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/threads.h"
#include "platform/utf.h"
#include "platform/window.h"

#include <cstdio>
#include <cstring>
#include <string>

namespace Setup {

namespace {

constexpr char16_t kPrintPortInterfaces[] =
    u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{28d78fad-5a12-11d1-ae5b-0000f803a8c2}";
constexpr char16_t kUsbDevice[] = u"VID_0EFD&PID_0062";
constexpr char16_t kModelHardwareId[] = u"usb\\vid_0efd&pid_0062";
// The widths the registry's names and data are read in.
constexpr DWORD kNameChars = 260;
constexpr DWORD kValueBytes = 256;
constexpr DWORD kHardwareIdBytes = 1024;

// A REG_DWORD value of four bytes, or nothing: a "Linked" or "Port Number" of another type or
// size holds no number.
bool DwordValue(DWORD type, const BYTE* data, DWORD size, DWORD* value)
{
    if (type != REG_DWORD || size != sizeof(DWORD)) return false;
    std::memcpy(value, data, sizeof(DWORD));
    return true;
}

// Looks through the values of an open key for the one whose upper-cased name is `name`, with
// names and data read within their widths; the number it holds.
bool FindDword(HKEY key, std::u16string_view name, DWORD* value)
{
    for (DWORD index = 0;; ++index) {
        WCHAR valueName[kNameChars];
        DWORD nameLength = kNameChars;
        BYTE data[kValueBytes];
        DWORD size = kValueBytes;
        DWORD type = 0;
        const LSTATUS rc = RegEnumValueW(key, index, valueName, &nameLength, nullptr, &type, data, &size);
        if (rc == ERROR_MORE_DATA) continue; // a name or value wider than read holds nothing of ours
        if (rc != ERROR_SUCCESS) return false;
        if (PlvAsciiUpper(std::u16string_view(valueName, nameLength)) != name) continue;
        return DwordValue(type, data, size, value);
    }
}

} // namespace

DWORD CPrintDriver::FindUsbPort()
{
    WaitPumping(500);
    HKEY interfaces = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kPrintPortInterfaces, 0, KEY_READ, &interfaces) != ERROR_SUCCESS)
        return kNoUsbPort;
    DWORD port = 0;
    for (DWORD index = 0; port == 0; ++index) {
        WCHAR name[kNameChars];
        DWORD length = kNameChars;
        const LSTATUS rc = RegEnumKeyExW(interfaces, index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) continue;
        if (rc != ERROR_SUCCESS) break;
        const std::u16string instance(name, length);
        if (PlvAsciiUpper(instance).find(kUsbDevice) == std::u16string::npos) continue;
        const std::u16string control = Join(Join(kPrintPortInterfaces, instance), u"#\\Control");
        HKEY key = nullptr;
        // From Windows 7 on the interface of a device that was never linked has no "#\Control":
        // it is made, linked, and then used.
        if (m_osCode > 9 && RegOpenKeyExW(HKEY_LOCAL_MACHINE, control.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, control.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                                KEY_READ | KEY_WRITE, nullptr, &key, nullptr) == ERROR_SUCCESS) {
                const DWORD linked = 1;
                RegSetValueExW(key, u"Linked", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&linked), sizeof linked);
            }
        }
        if (key) RegCloseKey(key);
        key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, control.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        DWORD linked = 0;
        const bool active = FindDword(key, u"LINKED", &linked) && linked == 1;
        RegCloseKey(key);
        if (!active) continue;
        const std::u16string parameters = Join(Join(kPrintPortInterfaces, instance), u"#\\Device Parameters");
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, parameters.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        DWORD number = 0;
        // USB<nnn> names three digits; port 0 is no port.
        if (FindDword(key, u"PORT NUMBER", &number) && number >= 1 && number <= 999) port = number;
        RegCloseKey(key);
    }
    RegCloseKey(interfaces);
    if (port == 0) return kNoUsbPort;
    char text[16];
    std::snprintf(text, sizeof text, "USB%03u", static_cast<unsigned>(port));
    m_portName = PlvUtf8ToUtf16(text);
    WaitPumping(500);
    return ERROR_SUCCESS;
}

DWORD CPrintDriver::OpenDeviceSet()
{
    CloseDeviceSet();
    std::u16string package;
    if (const DWORD rc = GetFolders(&package, nullptr); rc != ERROR_SUCCESS) return rc;
    m_infPath = Join(Join(package, kPrintFolder), kUsbInf);
    WCHAR className[MAX_PATH] = {};
    DWORD needed = 0;
    if (!SetupDiGetINFClassW(m_infPath.c_str(), &m_classGuid, className, MAX_PATH, &needed)) return GetLastError();
    m_className = className;
    m_deviceSet = SetupDiGetClassDevsW(&m_classGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES | DIGCF_PROFILE);
    if (m_deviceSet == INVALID_DEVINFO_HANDLE) return GetLastError();
    return ERROR_SUCCESS;
}

void CPrintDriver::CloseDeviceSet()
{
    if (m_deviceSet != INVALID_DEVINFO_HANDLE) SetupDiDestroyDeviceInfoList(m_deviceSet);
    m_deviceSet = INVALID_DEVINFO_HANDLE;
}

bool CPrintDriver::IsModelDevice(SP_DEVINFO_DATA* device)
{
    // Read within its width; a list that does not fit is no id of this model.
    alignas(WCHAR) BYTE ids[kHardwareIdBytes + sizeof(WCHAR)] = {};
    DWORD type = 0, needed = 0;
    if (!SetupDiGetDeviceRegistryPropertyW(m_deviceSet, device, SPDRP_HARDWAREID, &type, ids, kHardwareIdBytes, &needed) ||
        type != REG_MULTI_SZ)
        return false;
    const std::u16string first = AsciiLower(reinterpret_cast<const char16_t*>(ids));
    return first.compare(0, std::char_traits<char16_t>::length(kModelHardwareId), kModelHardwareId) == 0;
}

BOOL CPrintDriver::IsUsbDevicePresent()
{
    LoadFileSet(KindUsb);
    WaitPumping(500);
    if (OpenDeviceSet() != ERROR_SUCCESS) {
        CloseDeviceSet();
        return FALSE;
    }
    BOOL present = FALSE;
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; !present && SetupDiEnumDeviceInfo(m_deviceSet, index, &device); ++index)
        present = IsModelDevice(&device) ? TRUE : FALSE;
    CloseDeviceSet();
    return present;
}

DWORD CPrintDriver::InstallUsb()
{
    LoadFileSet(KindUsb);
    CopyDriverFiles(KindUsb);
    Progress(80);
    LoadFileSet(KindUsb);
    WriteProfileStringW(u"Q1Setup", u"AUTOSELECT", u"1");

    std::u16string package, driverFolder;
    if (const DWORD rc = GetFolders(&package, &driverFolder); rc != ERROR_SUCCESS) return rc;
    if (const DWORD rc = OpenDeviceSet(); rc != ERROR_SUCCESS) {
        CloseDeviceSet();
        return rc;
    }
    SP_DEVINSTALL_PARAMS_W params{};
    params.cbSize = sizeof params;
    if (!SetupDiGetDeviceInstallParamsW(m_deviceSet, nullptr, &params)) {
        const DWORD error = GetLastError();
        CloseDeviceSet();
        return error;
    }
    params.Flags = DI_ENUMSINGLEINF;
    params.FlagsEx = DI_FLAGSEX_ALLOWEXCLUDEDDRVS;
    const size_t n = std::min<size_t>(m_infPath.size(), MAX_PATH - 1);
    std::memcpy(params.DriverPath, m_infPath.data(), n * sizeof(WCHAR));
    params.DriverPath[n] = u'\0';
    if (!SetupDiSetDeviceInstallParamsW(m_deviceSet, nullptr, &params)) {
        const DWORD error = GetLastError();
        CloseDeviceSet();
        return error;
    }

    // The INF's class driver of the model: its detail holds the hardware id to install for.
    if (!SetupDiBuildDriverInfoList(m_deviceSet, nullptr, SPDIT_CLASSDRIVER)) {
        const DWORD error = GetLastError();
        SetupDiDestroyDriverInfoList(m_deviceSet, nullptr, SPDIT_CLASSDRIVER);
        CloseDeviceSet();
        return error;
    }
    std::memset(m_driverDetail, 0, sizeof m_driverDetail);
    auto* detail = reinterpret_cast<SP_DRVINFO_DETAIL_DATA_W*>(m_driverDetail);
    SP_DRVINFO_DATA_W info{};
    info.cbSize = sizeof info;
    for (DWORD index = 0; SetupDiEnumDriverInfoW(m_deviceSet, nullptr, SPDIT_CLASSDRIVER, index, &info); ++index) {
        detail->cbSize = sizeof(SP_DRVINFO_DETAIL_DATA_W);
        DWORD needed = 0;
        if (!SetupDiGetDriverInfoDetailW(m_deviceSet, nullptr, &info, detail, sizeof m_driverDetail - sizeof(WCHAR),
                                         &needed)) {
            const DWORD error = GetLastError();
            SetupDiDestroyDriverInfoList(m_deviceSet, nullptr, SPDIT_CLASSDRIVER);
            CloseDeviceSet();
            return error;
        }
        if (std::u16string_view(info.Description) == kUsbModel) break;
    }
    Sleep(100);
    SetupDiDestroyDriverInfoList(m_deviceSet, nullptr, SPDIT_CLASSDRIVER);
    const std::u16string hardwareId = detail->HardwareID;

    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(m_deviceSet, index, &device); ++index) {
        if (!IsModelDevice(&device)) continue;
        WIN32_FIND_DATAW found{};
        const HANDLE find = FindFirstFileW(m_infPath.c_str(), &found);
        if (find == INVALID_HANDLE_VALUE) {
            const DWORD error = GetLastError();
            CloseDeviceSet();
            return error;
        }
        FindClose(find);
        if (!UpdateDriverForPlugAndPlayDevicesW(nullptr, hardwareId.c_str(), m_infPath.c_str(), INSTALLFLAG_FORCE,
                                                nullptr)) {
            // The fallback program of the package (never one of the current folder), by its full
            // path; its outcome is judged by the printer's existence below.
            std::u16string line = u"\"" + m_fallbackCommand + u"\"";
            const std::u16string folder = Join(package, kPrintFolder);
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION started{};
            if (!CreateProcessW(m_fallbackCommand.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                folder.c_str(), &startup, &started)) {
                const DWORD error = GetLastError();
                CloseDeviceSet();
                return error;
            }
            WaitForSingleObject(started.hProcess, INFINITE);
            CloseHandle(started.hProcess);
            if (started.hThread) CloseHandle(started.hThread);
        }
        break;
    }
    CloseDeviceSet();

    if (!IsUsbPrinterPresent()) return kPrinterMissing;

    // The resource data file is read by the driver for every user's jobs: it keeps the rights
    // of the driver folder, which only administrators may change, as do the Windows "Temp"
    // folder and the program folder.
    SetFileAttributesW(Join(Join(driverFolder, u"3"), m_names[FileResource]).c_str(), FILE_ATTRIBUTE_NORMAL);
    CreateFolder(VendorFolder());
    CreateFolder(ProgramFolder());

    RegisterAndStartMonitor(kUsbRunValue);
    SetDefaultPrinterW(kUsbModel);
    ClearLabels();
    return ERROR_SUCCESS;
}

DWORD CPrintDriver::InstallUsbManual()
{
    Progress(0);
    Status(u"正在准备安装本地打印驱动...");
    if (!IsUsbDevicePresent()) {
        DEVINST root = 0;
        if (CM_Locate_DevNodeW(&root, nullptr, CM_LOCATE_DEVNODE_CANCELREMOVE) == CR_SUCCESS)
            CM_Reenumerate_DevNode(root, 0);
        WaitPumping(5000);
        WaitPumping(5000);
    }
    LoadFileSet(KindUsb);
    CopyDriverFiles(KindUsb);
    Progress(70);
    LoadFileSet(KindUsb);
    Status(u"正在安装本地打印驱动...");
    if (m_fromLabel) SetWindowTextW(m_fromLabel, u"");
    if (m_toLabel) SetWindowTextW(m_toLabel, u"");

    std::u16string monitorName = kUsbLanguageMonitor;
    std::u16string environment = m_environment;
    std::u16string library = m_names[FileLanguageMonitor];
    MONITOR_INFO_2W monitor{monitorName.data(), environment.data(), library.data()};
    DWORD error = ERROR_SUCCESS;
    for (int attempt = 0; attempt < 3; ++attempt) {
        error = AddMonitorW(nullptr, 2, reinterpret_cast<LPBYTE>(&monitor)) ? ERROR_SUCCESS : GetLastError();
        if (error == ERROR_SUCCESS || error == ERROR_PRINT_MONITOR_ALREADY_INSTALLED) {
            error = ERROR_SUCCESS;
            break;
        }
        if (attempt < 2) MessageBoxW(nullptr, u"正在添加monitor!", u"提示!", MB_OK);
    }
    if (error != ERROR_SUCCESS) return error;
    return AddDriverTries();
}

DWORD CPrintDriver::AddUsbPrinterManual()
{
    Progress(80);
    LoadFileSet(KindUsb);
    WriteProfileStringW(u"Q1Setup", u"AUTOSELECT", u"1");
    std::u16string package, driverFolder;
    // A folder that cannot be found is the step's failure, not its success.
    if (const DWORD rc = GetFolders(&package, &driverFolder); rc != ERROR_SUCCESS) return rc;
    WriteProfileStringW(u"Q1Setup", u"AUTOSELECT", u"0");
    SetFileAttributesW(Join(Join(driverFolder, u"3"), m_names[FileResource]).c_str(), FILE_ATTRIBUTE_NORMAL);
    CreateFolder(VendorFolder());
    CreateFolder(ProgramFolder());
    RegisterAndStartMonitor(kUsbRunValue);

    if (const DWORD error = AddPrinterTries(); error != ERROR_SUCCESS) return error;
    SetDefaultPrinterW(m_printerName.c_str());
    WriteProfileStringW(u"Q1Setup", u"STM", u"1");
    WriteProfileStringW(u"Q1Setup", u"Driver", u"0");
    WriteProfileStringW(u"DRVSTM", u"StmInUse", u"0");
    WriteProfileStringW(u"DRVSTM", u"Connect", u"1");
    WriteProfileStringW(u"DRVSTM", u"PgmCode", u"0");
    Progress(90);
    Status(u"正在重新启动打印服务...");
    StopServiceWait(u"Spooler");
    WaitPumping(5000);
    StartServiceWait(u"Spooler");
    Progress(100);
    ClearLabels();
    HANDLE network = nullptr;
    if (OpenPrinterW(kNetworkModel, &network, nullptr)) ClosePrinter(network);
    else CreateManualShortcut();
    return ERROR_SUCCESS;
}

} // namespace Setup

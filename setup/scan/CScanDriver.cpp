/*
 * Installs and removes the scan program and, for the USB kind, the driver of the scan interface,
 * while reporting each step in the labels and progress bar of a setup window. InstallScan and
 * UninstallScan are the entry points and branch on the kind. LoadScanDriverInfo opens the device
 * set and fills in the INF path, fallback command and driver detail that the local driver steps
 * read, so it has to run before FindDevice can find anything. The package folder, the Windows
 * check and the deletion of registry trees come from m_print, and most file names from m_files, so
 * installing and removing work on the same names.
 */
#include "setup/scan/CScanDriver.h"

#include "setup/driver/file_ops.h"
#include "setup/services/service_control.h"

#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/ini.h"
#include "platform/process_control.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "platform/threads.h"
#include "platform/utf.h"
#include "platform/window.h"

#include <cstring>
#include <vector>

namespace Setup {

namespace {

constexpr char16_t kScanFolder[] = u"scan";
constexpr char16_t kScanFileFolder[] = u"file";
constexpr char16_t kScanFallbackFolder[] = u"pc";
constexpr char16_t kScanFallback[] = u"plvimgadd.exe";
constexpr char16_t kScanInf[] = u"RX7300LV_ScanINF.INF";
constexpr char16_t kTessdata[] = u"tessdata";
constexpr char16_t kNetParam[] = u"RX7300LV_NET_Param.ini";
constexpr char16_t kEnumUsb[] = u"SYSTEM\\CurrentControlSet\\Enum\\USB";
constexpr char16_t kEnumUsbPrint[] = u"SYSTEM\\CurrentControlSet\\Enum\\USBPRINT";
constexpr char16_t kClassKey[] = u"SYSTEM\\CurrentControlSet\\Control\\Class";
constexpr char16_t kImageInterfaces[] =
    u"SYSTEM\\CurrentControlSet\\Control\\DeviceClasses\\{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}";
// In capitals because UninstallLocalScan searches for it in interface names it has turned to upper
// case. The MI_01 part limits the match to one interface of the USB device, so the key of the
// device as a whole does not match.
constexpr char16_t kScanInterfaceKey[] = u"VID_0EFD&PID_0062&MI_01";
// In lower case because FindDevice lowers the hardware ID before it compares. There is no MI part:
// this is the device that carries the interfaces.
constexpr char16_t kScanParentId[] = u"usb\\vid_0efd&pid_0062&rev_0000";
// Counted in bytes, so the buffer holds 512 UTF-16 units.
constexpr DWORD kHardwareIdBytes = 1024;

// The libraries every kind of scan installation shares.
constexpr const char16_t* kNetworkTools[] = {u"SnmpSharpNet.dll", u"zorv_snmp.exe", u"plvextapi.dll", u"SharpPcap.dll",
                                             u"msvcr100.dll"};
// The progress steps in CopyScanFiles are laid out for these fourteen names; a longer or shorter
// list changes where the bar stands before the last files.
constexpr const char16_t* kOpenCv[] = {
    u"opencv_calib3d231.dll", u"opencv_contrib231.dll",  u"opencv_core231.dll",   u"opencv_features2d231.dll",
    u"opencv_ffmpeg.dll",     u"opencv_flann231.dll",    u"opencv_gpu231.dll",    u"opencv_highgui231.dll",
    u"opencv_imgproc231.dll", u"opencv_legacy231.dll",   u"opencv_ml231.dll",     u"opencv_objdetect231.dll",
    u"opencv_ts231.dll",      u"opencv_video231.dll"};
constexpr char16_t kTbb[] = u"tbb.dll";

} // namespace

// The package folder is kept by m_print alone; GetFolders asks for it there.
CScanDriver::CScanDriver(std::u16string packageFolder) : m_print(std::move(packageFolder)) {}

CScanDriver::~CScanDriver()
{
    // LoadScanDriverInfo can leave a set open, for example after a network uninstall, so the last
    // one is released here.
    CloseDeviceSet();
}

// --- the step's windows ------------------------------------------------------------------------

void CScanDriver::Status(const char16_t* text) const
{
    // A missing window is skipped here and in the other display helpers, so the steps also run
    // without a setup page.
    if (m_statusLabel) SetWindowTextW(m_statusLabel, text);
}

void CScanDriver::ClearLabels() const
{
    for (HWND label : {m_statusLabel, m_fromLabel, m_toLabel})
        if (label) SetWindowTextW(label, u"");
}

void CScanDriver::Progress(int position) const
{
    if (m_progressBar) SendMessageW(m_progressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

void CScanDriver::ShowCopy(const std::u16string& from, const std::u16string& to) const
{
    if (m_fromLabel) SetWindowTextW(m_fromLabel, (u"从:" + from).c_str());
    if (m_toLabel) SetWindowTextW(m_toLabel, (u"到:" + to).c_str());
}

void CScanDriver::ShowDeletion(const std::u16string& path) const
{
    // A deletion has one path, shown in the second label; the first label keeps its text.
    if (m_toLabel) SetWindowTextW(m_toLabel, (u"从:" + path).c_str());
}

// --- the slots ---------------------------------------------------------------------------------

DWORD CScanDriver::GetFolders(std::u16string* packageFolder, std::u16string* windowsFolder)
{
    std::u16string package;
    // Nothing is written to the outputs until both folders are known, so a failing call leaves the
    // caller's strings as they were.
    if (const DWORD rc = m_print.GetFolders(&package, nullptr); rc != ERROR_SUCCESS) return rc;
    WCHAR windows[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(windows, MAX_PATH);
    // On success the call returns the length without the terminator; with a buffer that is too
    // small it returns the size needed. A result of MAX_PATH or more therefore means that the
    // buffer holds no usable path. When no error code was set, a fixed one is returned so that the
    // failure cannot look like success.
    if (n == 0 || n >= MAX_PATH) return GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND;
    // Either pointer may be null, and with both null the call is a plain check that the folders
    // can be found.
    if (packageFolder) *packageFolder = package;
    if (windowsFolder) windowsFolder->assign(windows, n);
    return ERROR_SUCCESS;
}

void CScanDriver::OpenKeyToAll(HKEY key)
{
    m_print.OpenKeyToAll(key);
}

// The removal test shows what this does to a key: the key and its children are opened to the
// administrators group alone, whatever the name suggests.
BOOL CScanDriver::OpenKeyTreeToAll(LPCWSTR keyPath)
{
    return m_print.OpenKeyTreeToAll(keyPath);
}

DWORD CScanDriver::ShowScanSetupText()
{
    Status(u"正在安装网络扫描驱动...");
    if (m_fromLabel) SetWindowTextW(m_fromLabel, u"");
    if (m_toLabel) SetWindowTextW(m_toLabel, u"");
    Progress(60);
    // The pause leaves the text on screen for half a second while messages are still handled, so
    // the window does not freeze.
    WaitPumping(500);
    return ERROR_SUCCESS;
}

DWORD CScanDriver::ShowScanRemovalText()
{
    Status(u"正在卸载网络扫描驱动...");
    WaitPumping(500);
    return ERROR_SUCCESS;
}

DWORD CScanDriver::CopyLocalScanFiles()
{
    CopyScanFiles(KindUsb);
    return ERROR_SUCCESS;
}

DWORD CScanDriver::CopyNetworkScanFiles()
{
    CopyScanFiles(KindNetwork);
    return ERROR_SUCCESS;
}

DWORD CScanDriver::DeleteLocalScanFiles(int keep)
{
    Status(u"正在删除本地扫描驱动文件...");
    Progress(10);
    WaitPumping(500);
    // The keep value goes through unchanged: zero also removes the libraries, any other value
    // leaves them in the program folder.
    RemoveScanProgram(keep);
    return ERROR_SUCCESS;
}

DWORD CScanDriver::DeleteNetworkScanFiles(int keep)
{
    Status(u"正在删除网络扫描驱动文件...");
    Progress(10);
    WaitPumping(500);
    RemoveScanProgram(keep);
    return ERROR_SUCCESS;
}

// --- copies ------------------------------------------------------------------------------------

bool CScanDriver::Copy(const std::u16string& source, const std::u16string& target, const std::u16string& name,
                       int position, bool hidden, bool wait, bool keep)
{
    const std::u16string from = Join(source, name);
    const std::u16string to = Join(target, name);
    // False covers a failed copy and also a file that was kept because it already existed. Callers
    // grant rights on true alone, so a kept file keeps the attributes and rights it has.
    const bool copied = (keep && Exists(to)) ? false : CopyInto(from, to, keep) != FALSE;
    if (copied && hidden) SetFileAttributesW(to.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
    ShowCopy(from, to);
    Progress(position);
    // A hidden file gets the pause even when wait is false.
    if (wait || hidden) WaitPumping(500);
    return copied;
}

DWORD CScanDriver::CopyScanFiles(int kind)
{
    Status(u"正在复制驱动文件...");
    Progress(32);
    WaitPumping(500);
    std::u16string package;
    if (const DWORD rc = GetFolders(&package, nullptr); rc != ERROR_SUCCESS) return rc;
    // Two sources are in use below: the scan folder itself and the subfolder of it that m_files
    // names.
    const std::u16string scan = Join(package, kScanFolder);
    const std::u16string source = Join(scan, m_files.sourceFolder);

    // The database, shared by every user: kept when it exists; the users may change it.
    const std::u16string common = KnownFolder(CSIDL_COMMON_APPDATA);
    // The database folder has to be a path on this machine; otherwise the copy ends here, before
    // any file of the program is put down.
    if (common.empty() || !IsMachinePath(common)) return kPrinterMissing;
    const std::u16string dataFolder = Join(Join(common, kVendorFolder), kProgramSubfolder);
    CreateFolder(dataFolder);
    // Rights are granted just after a fresh copy. A database that is already there may hold users'
    // data, so neither its content nor its rights are touched.
    if (Copy(Join(scan, kScanFileFolder), dataFolder, m_files.database, 34, true, true, true))
        GrantUsersModify(Join(dataFolder, m_files.database));

    const std::u16string program = ProgramFolder();
    if (program.empty()) return ERROR_PATH_NOT_FOUND;
    // Has to exist before the OCR data is copied into it further down.
    CreateFolder(Join(program, kTessdata));
    // The data files the scan program writes while users run it: they may change those, and
    // only those.
    auto userData = [&](const std::u16string& name) { GrantUsersModify(Join(program, name)); };

    if (kind == KindNetwork) {
        // The address goes in before the file gets its attributes and rights: this machine's
        // profile writer replaces the file, which would take them.
        const std::u16string param = Join(program, kNetParam);
        // The hidden flag is false for this file because its attributes are set by hand two steps
        // later, after the address is written.
        Copy(source, program, kNetParam, 48, false, true);
        WritePrivateProfileStringW(u"Scan", u"NetScan", m_deviceAddress.c_str(), param.c_str());
        // Setting the attributes fails when the file is not there, so rights are granted on an
        // existing file only.
        if (SetFileAttributesW(param.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)) userData(kNetParam);
        Copy(source, program, m_files.statusLibrary, 50, true, true);
        if (Copy(source, program, m_files.settings, 50, true, true)) userData(m_files.settings);
        Copy(source, program, m_files.imageLibrary, 56, false, true);
        Copy(source, program, m_files.conversionLibrary, 62, false, true);
        if (Copy(source, program, m_files.deviceList, 64, true, true)) userData(m_files.deviceList);
        Copy(source, program, m_files.pdfLibrary, 66, false, true);
        Copy(Join(source, kTessdata), Join(program, kTessdata), m_files.ocrData, 68, false, true);
        Copy(source, program, m_files.logViewer, 70, false, true);
        for (const char16_t* name : kNetworkTools) Copy(source, program, name, 72, false, false);
        // Fourteen libraries in steps of two take the bar from 72 for the first to 98 for the
        // last.
        int position = 72;
        for (const char16_t* name : kOpenCv) {
            Copy(source, program, name, position, false, false);
            position = position == 96 ? 98 : position + 2;
        }
    } else {
        if (Copy(source, program, m_files.settings, 48, true, true)) userData(m_files.settings);
        Copy(source, program, m_files.imageLibrary, 54, false, true);
        // Both copies have the same target and the one from the scan folder comes second, so
        // swapping these lines could change which library ends up in the program folder.
        Copy(scan, program, m_files.imageLibrary, 54, false, true);
        Copy(source, program, m_files.conversionLibrary, 60, false, true);
        if (Copy(source, program, m_files.deviceList, 62, true, true)) userData(m_files.deviceList);
        Copy(source, program, m_files.pdfLibrary, 64, false, true);
        Copy(Join(source, kTessdata), Join(program, kTessdata), m_files.ocrData, 66, false, true);
        Copy(source, program, m_files.logViewer, 68, false, true);
        // The same fourteen libraries start at 70 here and end at 96, which leaves 98 for the two
        // files after the branch.
        int position = 70;
        for (const char16_t* name : kOpenCv) {
            Copy(source, program, name, position, false, false);
            position += 2;
        }
    }
    Copy(source, program, kTbb, 98, false, false);
    // The program comes last, after the libraries and data it works with, and is started right
    // afterwards.
    Copy(source, program, m_files.program, 98, false, true);

    // Started at every logon and now, by its quoted full path.
    StartAtLogon(m_files.program.c_str(), Join(program, m_files.program), SW_MINIMIZE);
    return ERROR_SUCCESS;
}

// --- version, presence ------------------------------------------------------------------------

void CScanDriver::DetectOsCode()
{
    // The code known here is handed to m_print before the detection and read back after it, so
    // both objects end up with the same value.
    m_print.SetOsCode(m_osCode);
    m_print.DetectOsCode();
    m_osCode = m_print.OsCode();
}

// Looks for the file that m_files.program names in the program folder; it does not tell whether
// the program is running.
BOOL CScanDriver::HasNetworkScanProgram() const
{
    const std::u16string program = ProgramFolder();
    if (program.empty()) return FALSE;
    WIN32_FIND_DATAW found{};
    const HANDLE find = FindFirstFileW(Join(program, m_files.program).c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return FALSE;
    FindClose(find);
    return TRUE;
}

// --- install and uninstall ---------------------------------------------------------------------

DWORD CScanDriver::InstallScan(int kind)
{
    // Zero means a supported Windows. The check comes first, so an unsupported system is left
    // without any change.
    if (m_print.IsSupportedWindows() != 0) return kUnsupportedWindows;
    DWORD result = ERROR_SUCCESS;
    if (kind == KindNetwork) {
        CopyNetworkScanFiles();
    } else if (kind == KindUsb) {
        // The driver comes before the files: when it cannot be installed, the method returns at
        // once and no scan program is copied or started.
        if (const DWORD rc = InstallLocalScan(); rc != ERROR_SUCCESS) return rc;
        CopyLocalScanFiles();
    }
    Progress(100);
    WaitPumping(500);
    // With no outputs this just checks that the package and Windows folders can be found; an error
    // becomes the result, but the labels are still cleared.
    if (const DWORD rc = GetFolders(nullptr, nullptr); rc != ERROR_SUCCESS) result = rc;
    ClearLabels();
    return result;
}

DWORD CScanDriver::UninstallScan(int kind, int keep)
{
    // Opens the device set that UninstallLocalScan uses to find the device.
    LoadScanDriverInfo();
    if (kind == KindNetwork) {
        DeleteNetworkScanFiles(keep);
    } else if (kind == KindUsb) {
        // The program is ended and deleted before the driver below it is removed.
        DeleteLocalScanFiles(keep);
        UninstallLocalScan();
    }
    Progress(100);
    WaitPumping(500);
    const DWORD result = GetFolders(nullptr, nullptr);
    ClearLabels();
    return result;
}

// Shows the path and moves the bar whether or not the file was there, so a removal runs through
// the same steps on a partly installed system.
void CScanDriver::Delete(const std::u16string& folder, const std::u16string& name, int position)
{
    const std::u16string path = Join(folder, name);
    DeleteFileForced(path);
    ShowDeletion(path);
    Progress(position);
    WaitPumping(500);
}

DWORD CScanDriver::RemoveScanProgram(int keep)
{
    std::u16string package, windows;
    if (const DWORD rc = GetFolders(&package, &windows); rc != ERROR_SUCCESS) return rc;
    const std::u16string program = ProgramFolder();
    if (program.empty()) return ERROR_PATH_NOT_FOUND;
    // Only the program folder's own scan program is ended; its notification-area icon goes
    // with it through the notification area's record.
    if (const DWORD rc = EndProgram(Join(program, m_files.program)); rc != ERROR_SUCCESS) return rc;

    // The value has the program's file name, the same name that StartAtLogon is given during the
    // copy. A missing key or value is no error.
    HKEY run = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, KEY_ALL_ACCESS, &run) == ERROR_SUCCESS) {
        RegDeleteValueW(run, m_files.program.c_str());
        RegCloseKey(run);
    }
    const std::u16string scan = Join(program, m_files.program);
    Delete(program, m_files.program, 35);
    // A second attempt for the file that matters most, made after the half-second pause in Delete.
    if (Exists(scan)) DeleteFileForced(scan);
    // The parameter file with the device address belongs to the network scan program, so it is
    // removed when m_files names that program.
    if (PlvEqualsNoCase(m_files.program, kNetworkScanProgram)) Delete(program, kNetParam, 40);
    Delete(program, m_files.statusLibrary, 45);
    Delete(program, m_files.settings, 45);
    Delete(program, m_files.deviceList, 55);
    // These files are left in place when keep is not zero, and the program folder then stays as
    // well because it is not empty.
    if (keep == 0) {
        Delete(program, m_files.logViewer, 60);
        Delete(program, m_files.conversionLibrary, 80);
        Delete(program, m_files.imageLibrary, 85);
        Delete(program, m_files.pdfLibrary, 90);
        Delete(Join(program, kTessdata), m_files.ocrData, 95);
        // Succeeds on an empty folder only, so language data that was added later stays.
        RemoveDirectoryW(Join(program, kTessdata).c_str());
        for (const char16_t* name : kNetworkTools) Delete(program, name, 95);
        for (const char16_t* name : kOpenCv) Delete(program, name, 95);
        Delete(program, kTbb, 95);
    }
    // Stays while anything else lies in it.
    RemoveDirectoryW(program.c_str());
    // The whole OEM_SCAN value has to match, without regard to case, so INF copies of other
    // drivers are left alone.
    DeleteInfCopiesWhere(windows, [](const auto& read) { return PlvEqualsNoCase(read(u"OEM_SCAN"), kScanInfText); });
    return ERROR_SUCCESS;
}

// --- the local scan driver ---------------------------------------------------------------------

void CScanDriver::CloseDeviceSet()
{
    if (m_deviceSet != INVALID_DEVINFO_HANDLE) SetupDiDestroyDeviceInfoList(m_deviceSet);
    // The reset makes a second call harmless and is how the other methods see that no set is open.
    m_deviceSet = INVALID_DEVINFO_HANDLE;
}

// Returns 1 when the INF's driver list was read to its end and 0 when a step failed. After a late
// failure the device set stays open, so FindDevice can still search it.
int CScanDriver::LoadScanDriverInfo()
{
    std::u16string package;
    if (GetFolders(&package, nullptr) != ERROR_SUCCESS) return 0;
    m_vendorId = u"vid_0efd";
    m_productId = u"pid_0062";
    m_infPath = Join(Join(package, kScanFolder), kScanInf);
    m_fallbackCommand = Join(Join(Join(package, kScanFolder), kScanFallbackFolder), kScanFallback);
    // A set from an earlier call is released first; otherwise its handle would be lost when the
    // member is overwritten.
    CloseDeviceSet();
    WCHAR className[MAX_PATH] = {};
    DWORD needed = 0;
    // The class is read from the INF, so the INF has to be in the package before the device set
    // can be opened.
    if (!SetupDiGetINFClassW(m_infPath.c_str(), &m_classGuid, className, MAX_PATH, &needed)) return 0;
    m_className = className;
    // DIGCF_ALLCLASSES widens the set beyond the INF's class, so FindDevice can also see the
    // parent USB device and an interface that has no driver yet. DIGCF_PRESENT leaves out devices
    // that are not plugged in.
    m_deviceSet = SetupDiGetClassDevsW(&m_classGuid, nullptr, nullptr, DIGCF_PRESENT | DIGCF_ALLCLASSES | DIGCF_PROFILE);
    if (m_deviceSet == INVALID_DEVINFO_HANDLE) return 0;
    SP_DEVINSTALL_PARAMS_W params{};
    params.cbSize = sizeof params;
    if (!SetupDiGetDeviceInstallParamsW(m_deviceSet, nullptr, &params)) return 0;
    // With this flag DriverPath is read as one INF file and not as a folder to search, so the list
    // built below holds drivers of the package's INF.
    params.Flags = DI_ENUMSINGLEINF;
    params.FlagsEx = DI_FLAGSEX_ALLOWEXCLUDEDDRVS;
    // The path is cut to 259 characters so that the terminator always fits into the fixed array.
    const size_t n = std::min<size_t>(m_infPath.size(), MAX_PATH - 1);
    std::memcpy(params.DriverPath, m_infPath.data(), n * sizeof(WCHAR));
    params.DriverPath[n] = u'\0';
    if (!SetupDiSetDeviceInstallParamsW(m_deviceSet, nullptr, &params)) return 0;
    if (!SetupDiBuildDriverInfoList(m_deviceSet, nullptr, SPDIT_CLASSDRIVER)) return 0;
    std::memset(m_driverDetail, 0, sizeof m_driverDetail);
    auto* detail = reinterpret_cast<SP_DRVINFO_DETAIL_DATA_W*>(m_driverDetail);
    SP_DRVINFO_DATA_W info{};
    info.cbSize = sizeof info;
    // Each pass overwrites the same detail buffer, so after the loop it holds the last driver
    // listed, whose hardware ID InstallLocalScan uses.
    for (DWORD index = 0;; ++index) {
        if (!SetupDiEnumDriverInfoW(m_deviceSet, nullptr, SPDIT_CLASSDRIVER, index, &info)) {
            // Running out of items is the normal end of the list. The error is read before the
            // list is destroyed, since that call could change it.
            const bool end = GetLastError() == ERROR_NO_MORE_ITEMS;
            SetupDiDestroyDriverInfoList(m_deviceSet, nullptr, SPDIT_CLASSDRIVER);
            return end ? 1 : 0;
        }
        // Has to be the size of the fixed structure, while the real buffer size is passed as an
        // argument. That argument leaves out one character, so the zeroed end of the buffer
        // terminates the text.
        detail->cbSize = sizeof(SP_DRVINFO_DETAIL_DATA_W);
        if (!SetupDiGetDriverInfoDetailW(m_deviceSet, nullptr, &info, detail, sizeof m_driverDetail - sizeof(WCHAR),
                                         &needed)) {
            SetupDiDestroyDriverInfoList(m_deviceSet, nullptr, SPDIT_CLASSDRIVER);
            return 0;
        }
    }
}

// Leaves the match in device, ready for the calls that follow. The id has to be in lower case, as
// the device's ID is lowered before comparing.
bool CScanDriver::FindDevice(const char16_t* id, SP_DEVINFO_DATA* device)
{
    if (m_deviceSet == INVALID_DEVINFO_HANDLE) return false;
    device->cbSize = sizeof *device;
    for (DWORD index = 0; SetupDiEnumDeviceInfo(m_deviceSet, index, device); ++index) {
        // Zeroed and one character longer than the size given to the call, so the text is
        // terminated whatever the registry holds.
        alignas(WCHAR) BYTE ids[kHardwareIdBytes + sizeof(WCHAR)] = {};
        DWORD type = 0, needed = 0;
        if (!SetupDiGetDeviceRegistryPropertyW(m_deviceSet, device, SPDRP_HARDWAREID, &type, ids, kHardwareIdBytes,
                                               &needed) ||
            type != REG_MULTI_SZ)
            continue;
        // The property is a list of strings and the comparison stops at the first terminator, so
        // the first and most specific hardware ID decides.
        if (AsciiLower(reinterpret_cast<const char16_t*>(ids)) == id) return true;
    }
    return false;
}

BOOL CScanDriver::IsScanDevicePresent()
{
    // The result is not needed: without an open set FindDevice returns false, and the device
    // counts as absent.
    LoadScanDriverInfo();
    WaitPumping(500);
    SP_DEVINFO_DATA device{};
    const BOOL present = FindDevice(kScanInterfaceId, &device) ? TRUE : FALSE;
    CloseDeviceSet();
    return present;
}

DWORD CScanDriver::InstallLocalScan()
{
    Status(u"正在安装本地扫描驱动...");
    if (m_fromLabel) SetWindowTextW(m_fromLabel, u"");
    if (m_toLabel) SetWindowTextW(m_toLabel, u"");
    Progress(15);
    WaitPumping(500);
    LoadScanDriverInfo();
    Progress(30);
    WaitPumping(500);
    SP_DEVINFO_DATA device{};
    device.cbSize = sizeof device;
    // The load gives no usable set, or the set has no device at all: both are reported as a
    // missing USB port, like a missing scan interface below.
    if (m_deviceSet == INVALID_DEVINFO_HANDLE || !SetupDiEnumDeviceInfo(m_deviceSet, 0, &device)) {
        CloseDeviceSet();
        return kNoUsbPort;
    }
    if (!FindDevice(kScanInterfaceId, &device)) {
        CloseDeviceSet();
        return kNoUsbPort;
    }
    ULONG status = 0, problem = 0;
    // A working interface needs no driver update.
    if (CM_Get_DevNode_Status(&status, &problem, device.DevInst, 0) == CR_SUCCESS && problem == 0) {
        CloseDeviceSet();
        return ERROR_SUCCESS;
    }
    DWORD result = ERROR_SUCCESS;
    WIN32_FIND_DATAW found{};
    // Checks that the INF can be found before the update is tried, so its absence is reported with
    // the file error.
    const HANDLE find = FindFirstFileW(m_infPath.c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) {
        result = GetLastError();
    } else {
        FindClose(find);
        const auto* detail = reinterpret_cast<const SP_DRVINFO_DETAIL_DATA_W*>(m_driverDetail);
        // INSTALLFLAG_FORCE puts this INF's driver in even when Windows rates the present one as
        // the better match.
        if (!UpdateDriverForPlugAndPlayDevicesW(nullptr, detail->HardwareID, m_infPath.c_str(), INSTALLFLAG_FORCE,
                                                nullptr)) {
            // The fallback runs when the update fails. For a package in C:\Setup the command is
            // C:\Setup\scan\pc\plvimgadd.exe, quoted against spaces, and its working folder is
            // C:\Setup\scan\pc.
            std::u16string line = u"\"" + m_fallbackCommand + u"\"";
            const size_t slash = m_fallbackCommand.find_last_of(u'\\');
            const std::u16string folder = m_fallbackCommand.substr(0, slash);
            STARTUPINFOW startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION started{};
            if (!CreateProcessW(m_fallbackCommand.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                                folder.c_str(), &startup, &started)) {
                result = GetLastError();
            } else {
                // Waits without a time limit, so the files are copied after the fallback program
                // has ended.
                WaitForSingleObject(started.hProcess, INFINITE);
                CloseHandle(started.hProcess);
            }
        }
    }
    CloseDeviceSet();
    return result;
}

DWORD CScanDriver::UninstallLocalScan()
{
    Status(u"正在卸载本地扫描驱动...");
    WaitPumping(500);
    DWORD remembered = ERROR_SUCCESS;
    // UninstallScan has normally loaded the set already; this covers a call that comes without it.
    if (m_deviceSet == INVALID_DEVINFO_HANDLE) LoadScanDriverInfo();
    SP_DEVINFO_DATA device{};
    // Needs the open set, so it comes before CloseDeviceSet. With the device unplugged nothing is
    // found here, and the registry keys below are still removed.
    if (FindDevice(kScanParentId, &device) && !SetupDiRemoveDevice(m_deviceSet, &device)) remembered = GetLastError();
    CloseDeviceSet();

    // The scan interface's device key with the software keys its instances name.
    auto removeDevice = [&](const char16_t* name) {
        const std::u16string key = Join(kEnumUsb, name);
        HKEY device = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, KEY_READ, &device) != ERROR_SUCCESS) return;
        // The names are collected and the key is closed first, so no handle of this method is open
        // on the tree when it is deleted.
        std::vector<std::u16string> instances;
        for (DWORD i = 0;; ++i) {
            WCHAR instance[256];
            DWORD length = 256;
            if (RegEnumKeyExW(device, i, instance, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
            instances.emplace_back(instance, length);
        }
        RegCloseKey(device);
        for (const std::u16string& instance : instances) {
            HKEY child = nullptr;
            if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, Join(key, instance).c_str(), 0, KEY_READ, &child) != ERROR_SUCCESS)
                continue;
            // 129 characters take 258 bytes but just 256 are offered to the query, so the last
            // character stays zero and ends the text.
            WCHAR value[129] = {};
            DWORD size = 256, type = 0;
            const LSTATUS rc = RegQueryValueExW(child, u"Driver", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
            RegCloseKey(child);
            // The value is joined to the class key and the result is deleted with its subtree, so
            // it has to pass as a driver key name first. A value such as ..\..\Services\Spooler
            // would otherwise lead out of the class key.
            if (rc == ERROR_SUCCESS && type == REG_SZ && IsDriverKeyName(value))
                m_print.DeleteKeyTree(Join(kClassKey, value));
        }
        // Deleted last, because its instances are what names the class keys.
        m_print.DeleteKeyTree(key);
    };
    removeDevice(kScanInterfaceKey);
    remembered = ERROR_SUCCESS;

    HKEY interfaces = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kImageInterfaces, 0, KEY_ALL_ACCESS, &interfaces) == ERROR_SUCCESS) {
        // A deletion shifts the remaining subkeys, so the search starts again at 0. When a key
        // does not match or cannot be deleted, the index moves on, which lets the loop end.
        for (DWORD index = 0;;) {
            WCHAR name[256];
            DWORD length = 256;
            if (RegEnumKeyExW(interfaces, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
                break;
            const std::u16string child(name, length);
            // An interface name containing Vid_0efd&Pid_0062&Mi_01 matches after it is turned to
            // upper case; one without the Mi_01 part does not and stays.
            if (PlvAsciiUpper(child).find(kScanInterfaceKey) != std::u16string::npos &&
                m_print.DeleteKeyTree(Join(kImageInterfaces, child)) == ERROR_SUCCESS) {
                index = 0;
                continue;
            }
            ++index;
        }
        RegCloseKey(interfaces);
    }

    // The printer's own device keys stay while the USB printer is installed: removing the scan
    // driver never takes them from under it.
    if (!m_print.IsUsbPrinterPresent()) {
        removeDevice(u"VID_0EFD&PID_0062");
        m_print.DeleteKeyTree(Join(kEnumUsbPrint, u"ZORV_RX7300LV"));
    }
    return remembered;
}

} // namespace Setup

/*
 * Installs and removes a printer driver in a USB and a network kind, showing its progress in the
 * labels and the bar of a setup window. LoadFileSet chooses names, folders and the driver record
 * for a kind; the copies and the removal work from these members, so it has to run before them and
 * again when the kind changes. Install restarts the spooler and checks the system before it hands
 * over to the step of the kind. Uninstall removes the printers, then the driver, then the files,
 * and stops at the first failure. Registry trees are deleted by first replacing the rights on
 * their keys, which are put back if the deletion fails.
 */
#include "setup/driver/CPrintDriver.h"

#include "setup/driver/file_ops.h"
#include "setup/services/service_control.h"
#include "setup/services/shortcuts.h"

#include "platform/aclapi.h"
#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/memory.h"
#include "platform/module.h"
#include "platform/security.h"
#include "platform/shell_folders.h"
#include "platform/sync.h"
#include "platform/system_info.h"
#include "platform/version.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <vector>

namespace Setup {

namespace {

constexpr char16_t kSpooler[] = u"Spooler";

} // namespace

CPrintDriver::CPrintDriver(std::u16string packageFolder) : m_packageFolder(std::move(packageFolder))
{
    // Without a given folder the package is taken to lie beside the running program.
    if (m_packageFolder.empty()) {
        WCHAR self[MAX_PATH];
        const DWORD n = GetModuleFileNameW(nullptr, self, MAX_PATH);
        // A result of MAX_PATH means that the path was cut. The folder then stays empty and
        // GetFolders answers ERROR_PATH_NOT_FOUND.
        if (n > 0 && n < MAX_PATH) {
            m_packageFolder.assign(self, n);
            const size_t slash = m_packageFolder.find_last_of(u'\\');
            // C:\pkg\setup.exe gives C:\pkg, and C:\setup.exe gives C:, which the next step
            // completes.
            m_packageFolder.resize(slash == std::u16string::npos ? 0 : slash);
        }
    }
    // A bare C: means the current folder of that drive, so the root gets its backslash.
    if (m_packageFolder.size() == 2 && m_packageFolder[1] == u':') m_packageFolder += u'\\';
}

// --- the step's windows ------------------------------------------------------------------------

void CPrintDriver::Status(const char16_t* text) const
{
    // The window handles are optional; without them the steps run silently.
    if (m_statusLabel) SetWindowTextW(m_statusLabel, text);
}

void CPrintDriver::Files(const std::u16string& from, const std::u16string& to) const
{
    if (m_fromLabel) SetWindowTextW(m_fromLabel, (u"从:" + from).c_str());
    if (m_toLabel) SetWindowTextW(m_toLabel, (u"到:" + to).c_str());
}

void CPrintDriver::ClearLabels() const
{
    for (HWND label : {m_statusLabel, m_fromLabel, m_toLabel})
        if (label) SetWindowTextW(label, u"");
}

void CPrintDriver::Progress(int position) const
{
    // The bar only moves forward: after 66 a position of 33 is dropped. Zero always passes and
    // starts the bar again.
    if (position != 0 && position < m_progressShown) return;
    m_progressShown = position;
    if (m_progressBar) SendMessageW(m_progressBar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

// --- folders, version and file set -------------------------------------------------------------

std::u16string CPrintDriver::VendorFolder() const
{
    const std::u16string programs = KnownFolder(CSIDL_PROGRAM_FILES);
    // An empty answer means that the folder is unknown. It is passed on empty through
    // ProgramFolder, and callers test for it before they build paths.
    return programs.empty() ? programs : Join(programs, kVendorFolder);
}

std::u16string CPrintDriver::ProgramFolder() const
{
    const std::u16string vendor = VendorFolder();
    return vendor.empty() ? vendor : Join(vendor, kProgramSubfolder);
}

// Either pointer may be null when the caller needs only the other folder. Both are written only on
// success.
DWORD CPrintDriver::GetFolders(std::u16string* packageFolder, std::u16string* driverFolder)
{
    if (m_packageFolder.empty()) return ERROR_PATH_NOT_FOUND;
    std::u16string package = m_packageFolder;
    if (package.size() == 3 && package[1] == u':' && package[2] == u'\\') package.resize(2);
    WCHAR folder[MAX_PATH];
    DWORD needed = 0;
    // The size is given in bytes, not in characters.
    if (!GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed))
        return GetLastError();
    if (packageFolder) *packageFolder = package;
    if (driverFolder) *driverFolder = folder;
    return ERROR_SUCCESS;
}

// On failure the two outputs keep their values, and the callers set their own fallback.
bool CPrintDriver::QueryVersion(DWORD* major, DWORD* minor) const
{
    OSVERSIONINFOW info{};
    info.dwOSVersionInfoSize = sizeof info;
    if (!GetVersionExW(&info)) return false;
    *major = info.dwMajorVersion;
    *minor = info.dwMinorVersion;
    return true;
}

void CPrintDriver::DetectOsCode()
{
    DWORD major = 0, minor = 0;
    // When the version cannot be read, the code found earlier stays.
    if (!QueryVersion(&major, &minor)) return;
    SYSTEM_INFO system{};
    // The native processor, asked by name as on systems that may lack the call.
    using NativeInfo = void (*)(LPSYSTEM_INFO);
    const HMODULE kernel = GetModuleHandleW(u"kernel32.dll");
    const FARPROC proc = kernel ? GetProcAddress(kernel, "GetNativeSystemInfo") : nullptr;
    // GetSystemInfo describes an emulated processor to a program running under emulation, so it
    // serves only where the native call is absent.
    if (proc) reinterpret_cast<NativeInfo>(reinterpret_cast<void (*)()>(proc))(&system);
    else GetSystemInfo(&system);
    m_osCode = OsCodeFor(major, minor, system.wProcessorArchitecture, m_osCode);
}

// Zero means supported; anything else is an error code. Install turns each non-zero answer into
// kUnsupportedWindows.
DWORD CPrintDriver::IsSupportedWindows() const
{
    DWORD major = 0, minor = 0;
    if (!QueryVersion(&major, &minor)) return GetLastError();
    return major == 5 || major == 6 || major == 10 ? 0 : kUnsupportedWindows;
}

// Zero is returned only when the folders cannot be found, and then the members of the earlier set
// stay. An unknown kind also changes nothing but answers 1. A system without a processor folder
// answers 1 with empty file names, which is why the copies test m_processorFolder themselves.
int CPrintDriver::LoadFileSet(int kind)
{
    std::u16string package, driverFolder;
    if (GetFolders(&package, &driverFolder) != ERROR_SUCCESS) return 0;
    if (kind != KindUsb && kind != KindNetwork) return 1;
    // Clears the pointers of the previous set before the strings they point to are assigned anew.
    m_driverInfo = {};
    m_vendorId = u"vid_0efd";
    m_productId = u"pid_0062";
    DWORD major = 0, minor = 0;
    if (QueryVersion(&major, &minor)) DetectOsCode();
    else m_osCode = 5;
    m_printerName = m_driverName = kind == KindUsb ? kUsbModel : kNetworkModel;
    m_processorFolder = ProcessorFolderFor(m_osCode);
    m_environment = EnvironmentFor(m_osCode);
    if (m_processorFolder.empty()) {
        // Names of an earlier set must not survive, as the shortcut code takes a non-empty name
        // for a usable one.
        for (std::u16string& name : m_names) name.clear();
        return 1;
    }
    for (int f = 0; f < FileCount; ++f) m_names[f] = FileName(static_cast<EFile>(f), kind);

    // The record holds only pointers; the m_info strings own the text. Each pointer is taken after
    // its string is complete, and a later change to such a string would leave its pointer stale.
    m_infoName = m_driverName;
    m_infoEnvironment = m_environment;
    m_driverInfo.cVersion = 3;
    m_driverInfo.pName = m_infoName.data();
    m_driverInfo.pEnvironment = m_infoEnvironment.data();
    // The USB kind's record is filled as the network kind's, with its own language monitor: the
    // manual installation adds the driver from it and the removal deletes the monitor it names.
    if (kind == KindUsb) m_fallbackCommand = Join(Join(package, kPrintFolder), kFallbackInstaller);
    m_infoDriverPath = Join(driverFolder, m_names[FileUnidrv]);
    m_infoDataFile = Join(driverFolder, m_names[FileDataGpd]);
    m_infoConfigFile = Join(driverFolder, m_names[FileUnidrvUi]);
    m_infoHelpFile = Join(driverFolder, m_names[FileHelp]);
    // The rows number their dependent files from 1, so slot 0 is not used and 18 entries hold 17
    // files.
    std::u16string dependent[18];
    for (int f = 0; f < FileCount; ++f)
        if (FileRow(static_cast<EFile>(f)).role == ERole::Dependent)
            dependent[FileRow(static_cast<EFile>(f)).dependent] = m_names[f];
    m_infoDependentFiles.clear();
    // The list is a run of zero-terminated names closed by one more zero. An empty slot would put
    // two zeros together and end the list early, so the slots 1 to 17 all need a name.
    for (int i = 1; i <= 17; ++i) m_infoDependentFiles += dependent[i] + u'\0';
    m_infoDependentFiles += u'\0';
    m_infoMonitorName = kind == KindUsb ? kUsbLanguageMonitor : kNetworkLanguageMonitor;
    m_driverInfo.pDriverPath = m_infoDriverPath.data();
    m_driverInfo.pDataFile = m_infoDataFile.data();
    m_driverInfo.pConfigFile = m_infoConfigFile.data();
    m_driverInfo.pHelpFile = m_infoHelpFile.data();
    m_driverInfo.pDependentFiles = m_infoDependentFiles.data();
    m_driverInfo.pMonitorName = m_infoMonitorName.data();
    m_driverInfo.pDefaultDataType = nullptr;
    return 1;
}

bool IsDeviceAddress(BYTE a, BYTE b, BYTE c, BYTE d)
{
    const bool unspecified = (a | b | c | d) == 0;
    const bool broadcast = (a & b & c & d) == 0xFF;
    const bool multicast = a >= 224 && a <= 239;
    return !unspecified && !broadcast && !multicast;
}

// Rebuilds the port name as dotted text: 192, 168, 1, 20 gives 192.168.1.20. The address is not
// judged here; IsDeviceAddress does that.
void CPrintDriver::SetPortAddress(BYTE a, BYTE b, BYTE c, BYTE d)
{
    m_portName = u"";
    for (BYTE part : {a, b, c, d}) {
        if (!m_portName.empty()) m_portName += u'.';
        for (char ch : std::to_string(part)) m_portName += static_cast<char16_t>(ch);
    }
}

// --- presence tests ----------------------------------------------------------------------------

DWORD CPrintDriver::IsUsbPrinterInstalled() const
{
    DWORD needed = 0, count = 0;
    // Without a buffer the call can succeed only when there are no printers to list. Otherwise it
    // must fail for want of room, and another error is returned as it is.
    if (EnumPrintersW(PRINTER_ENUM_NAME, nullptr, 2, nullptr, 0, &needed, &count)) return 0;
    if (GetLastError() != ERROR_INSUFFICIENT_BUFFER) return GetLastError();
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_NAME, nullptr, 2, buffer.data(), needed, &needed, &count)) return GetLastError();
    const auto* printers = reinterpret_cast<const PRINTER_INFO_2W*>(buffer.data());
    // The driver name is compared and not the printer's, so a printer the user renamed is still
    // found. The answer is 1 for found and 0 for not found.
    for (DWORD i = 0; i < count; ++i)
        if (printers[i].pDriverName && std::u16string_view(printers[i].pDriverName) == kUsbModel) return 1;
    return 0;
}

BOOL CPrintDriver::IsNetworkPrinterInstalled()
{
    // A side effect to keep in mind: the members describe the network kind after this test,
    // whatever they described before.
    LoadFileSet(KindNetwork);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    // Asks for full access, so FALSE also comes back when the printer exists but the caller lacks
    // the rights.
    if (!OpenPrinterW(kNetworkModel, &printer, &all)) return FALSE;
    ClosePrinter(printer);
    return TRUE;
}

// Looks for a printer named like the model, where IsUsbPrinterInstalled goes by the driver. It
// leaves the USB file set loaded.
BOOL CPrintDriver::IsUsbPrinterPresent()
{
    LoadFileSet(KindUsb);
    HANDLE printer = nullptr;
    PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
    if (!OpenPrinterW(kUsbModel, &printer, &all)) return FALSE;
    ClosePrinter(printer);
    return TRUE;
}

// --- copies ------------------------------------------------------------------------------------

void CPrintDriver::CopyToDriverFolder(const std::u16string& packageFolder, const std::u16string& subfolder,
                                      const std::u16string& name, const std::u16string& targetFolder, int position)
{
    // The name is the same on both sides: package\subfolder\name goes to target\name.
    const std::u16string from = Join(Join(packageFolder, subfolder), name);
    const std::u16string to = Join(targetFolder, name);
    CopyInto(from, to);
    Files(from, to);
    Progress(position);
    WaitPumping(100);
}

// An unknown kind copies nothing and counts as success. The database comes first and does not
// depend on the file set; from LoadFileSet on, the copies use the names of the kind.
DWORD CPrintDriver::CopyDriverFiles(int kind)
{
    if (kind != KindUsb && kind != KindNetwork) return ERROR_SUCCESS;
    Status(u"正在复制驱动文件...");
    // The two helpers below refer to this string and read it when called, so GetFolders must have
    // filled it before either is used.
    std::u16string package, driverFolder;
    // The tools folder ("print" of the package) and the data folder (the same, named in full).
    auto tools = [&](const std::u16string& name) { return Join(Join(package, m_toolsFolder), name); };
    auto data = [&](const std::u16string& name) { return Join(Join(package, m_dataFolder), name); };

    // The database, shared by every user: kept when it exists.
    if (const std::u16string common = KnownFolder(CSIDL_COMMON_APPDATA); !common.empty() && IsMachinePath(common)) {
        const std::u16string vendor = Join(common, kVendorFolder);
        const std::u16string folder = Join(vendor, kDatabaseFolder);
        CreateFolder(vendor);
        CreateFolder(folder);
        if (GetFolders(&package, nullptr) == ERROR_SUCCESS) {
            const std::u16string target = Join(folder, kDatabaseFile);
            // The rights are granted only on a fresh copy. Trouble with the database does not stop
            // the installation.
            if (!Exists(target) && CopyInto(tools(kDatabaseFile), target, true)) GrantUsersModify(target);
        }
        WaitPumping(100);
    }

    // Must come before the file lists below, which copy the names out of m_names.
    LoadFileSet(kind);
    // Without the driver folder there is no target for the driver, so the step ends here with that
    // error.
    if (const DWORD rc = GetFolders(&package, &driverFolder); rc != ERROR_SUCCESS) return rc;
    CreateFolder(driverFolder);

    const std::u16string vendor = VendorFolder();
    const std::u16string program = ProgramFolder();
    // With no vendor folder the program folder is empty too, and the program files further down
    // are skipped while the driver files are still copied.
    if (!vendor.empty()) {
        CreateFolder(vendor);
        const std::u16string target = Join(vendor, kVendorDataFile);
        if (CopyInto(tools(kVendorDataFile), target)) {
            SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
            GrantUsersModify(target);
        }
        WaitPumping(100);
        CreateFolder(program);
    }

    // Into the program folder, each copy overwriting; only the data files that the programs write
    // while users run them are opened to the users.
    struct CProgramFile
    {
        std::u16string source;
        std::u16string name;
        // Marks a file that GrantUsersModify opens to ordinary users; programs stay closed to
        // them.
        bool userData;
        bool hidden;
    };
    // The two lists differ in the address tool, which only the network kind gets, and in the print
    // log, which has its own file for each kind.
    std::vector<CProgramFile> files;
    if (kind == KindNetwork) {
        files = {{data(kGetIpTool), kGetIpTool, false, false},
                 {data(m_names[FileMonitorSettings]), m_names[FileMonitorSettings], true, true},
                 {tools(kNetConfigTool), kNetConfigTool, false, false},
                 {tools(kPortConfigTool), kPortConfigTool, false, false},
                 {tools(kManual), kManual, false, false},
                 {tools(m_names[FileLogTool]), m_names[FileLogTool], false, false},
                 {data(m_names[FileStatusMonitor]), m_names[FileStatusMonitor], false, false},
                 {data(m_names[FileResource]), m_names[FileResource], true, false},
                 {data(kNetworkPrintLog), kNetworkPrintLog, false, false}};
    } else {
        files = {{data(m_names[FileMonitorSettings]), m_names[FileMonitorSettings], true, true},
                 {data(m_names[FileStatusMonitor]), m_names[FileStatusMonitor], false, false},
                 {data(m_names[FileResource]), m_names[FileResource], true, false},
                 {tools(m_names[FileLogTool]), m_names[FileLogTool], false, false},
                 {tools(kNetConfigTool), kNetConfigTool, false, false},
                 {tools(kPortConfigTool), kPortConfigTool, false, false},
                 {tools(kManual), kManual, false, false},
                 {data(kUsbPrintLog), kUsbPrintLog, false, false}};
    }
    if (!program.empty() && !m_processorFolder.empty()) {
        for (const CProgramFile& file : files) {
            const std::u16string target = Join(program, file.name);
            // Attributes and rights are set only after a successful copy, so they are not applied
            // to an old file that could not be replaced.
            if (CopyInto(file.source, target)) {
                if (file.hidden) SetFileAttributesW(target.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM);
                if (file.userData) GrantUsersModify(target);
            }
            WaitPumping(100);
        }
    }

    if (!m_processorFolder.empty()) {
        for (int f = 0; f < kDriverFileCount; ++f) {
            const CFileRow& row = FileRow(static_cast<EFile>(f));
            // Rows bound to the processor come from the processor's folder and the others from the
            // common print folder. A UniresOfKind row comes from the processor's folder for USB
            // and from the common one for network.
            const bool processor = row.source == ESource::Processor ||
                                   (row.source == ESource::UniresOfKind && kind == KindUsb);
            CopyToDriverFolder(package, processor ? m_processorFolder : std::u16string(kPrintFolder), m_names[f],
                               driverFolder, row.position);
        }
    }

    WCHAR system[MAX_PATH];
    const UINT n = GetSystemDirectoryW(system, MAX_PATH);
    // A buffer that is too small is reported by the length alone and may leave no last error, so a
    // plain error code stands in for it.
    if (n == 0 || n >= MAX_PATH) return GetLastError() ? GetLastError() : ERROR_PATH_NOT_FOUND;
    // The language monitor goes into the real system folder; a process of this machine is never
    // redirected to another one, whatever the class.
    if (!m_processorFolder.empty())
        CopyToDriverFolder(package, m_processorFolder, m_names[FileLanguageMonitor], std::u16string(system, n),
                           FileRow(FileLanguageMonitor).position);
    return ERROR_SUCCESS;
}

// --- rights on registry keys -------------------------------------------------------------------

void CPrintDriver::OpenKeyToAll(HKEY key)
{
    // Remember what the key had, for the way back when its deletion fails.
    DWORD size = 0;
    // The first call has no buffer and only fetches the size of the descriptor.
    RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, nullptr, &size);
    std::vector<BYTE> saved(size);
    // The rights are filed under m_currentKeyPath, which the caller must set to the path of this
    // very key.
    if (size && RegGetKeySecurity(key, DACL_SECURITY_INFORMATION, saved.data(), &size) == ERROR_SUCCESS)
        m_savedRights.push_back({m_currentKeyPath, std::move(saved)});

    PSID administrators = nullptr;
    // This is the well-known identifier of the built-in Administrators group, which has the same
    // value in every language of Windows.
    if (!ConvertStringSidToSidW(u"S-1-5-32-544", &administrators)) return;
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = KEY_ALL_ACCESS;
    entry.grfAccessMode = SET_ACCESS;
    // Subkeys inherit the entry.
    entry.grfInheritance = SUB_CONTAINERS_AND_OBJECTS_INHERIT;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_SID;
    entry.Trustee.TrusteeType = TRUSTEE_IS_GROUP;
    entry.Trustee.ptstrName = static_cast<LPWSTR>(administrators);
    PACL dacl = nullptr;
    // No old list is merged in, so the new one holds this single entry and replaces what the key
    // had.
    if (SetEntriesInAclW(1, &entry, nullptr, &dacl) == ERROR_SUCCESS) {
        SECURITY_DESCRIPTOR descriptor;
        InitializeSecurityDescriptor(&descriptor, SECURITY_DESCRIPTOR_REVISION);
        // The descriptor only points to the list, which therefore has to live until the key's
        // security is set.
        SetSecurityDescriptorDacl(&descriptor, TRUE, dacl, FALSE);
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, &descriptor);
    }
    // Both blocks were allocated by the system calls above and belong to the caller. LocalFree
    // accepts the null left by a failed SetEntriesInAclW.
    LocalFree(dacl);
    LocalFree(administrators);
}

// Goes through the tree depth first and treats a key after its subkeys. FALSE means that this key
// could not be opened; failures further down are not reported.
BOOL CPrintDriver::OpenKeyTreeToAll(LPCWSTR keyPath)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, WRITE_DAC | KEY_READ, &key) != ERROR_SUCCESS) return FALSE;
    std::vector<std::u16string> children;
    for (DWORD index = 0;; ++index) {
        WCHAR name[256];
        // Set again on each turn, because the call replaces it with the length of the name it
        // found. A key name has at most 255 characters, which leaves room for the zero.
        DWORD length = 256;
        if (RegEnumKeyExW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        children.emplace_back(name, length);
    }
    for (const std::u16string& child : children) OpenKeyTreeToAll(Join(keyPath, child).c_str());
    // Set only after the recursion, since each subkey overwrites it with its own path.
    m_currentKeyPath = keyPath;
    OpenKeyToAll(key);
    RegCloseKey(key);
    return TRUE;
}

void CPrintDriver::RestoreKeyRights()
{
    for (const CSavedKeyRights& saved : m_savedRights) {
        HKEY key = nullptr;
        // A key that the deletion did remove can no longer be opened and is passed over.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, saved.path.c_str(), 0, WRITE_DAC, &key) != ERROR_SUCCESS) continue;
        // The call takes a pointer to non-const data, hence the copy.
        std::vector<BYTE> descriptor = saved.descriptor;
        RegSetKeySecurity(key, DACL_SECURITY_INFORMATION, descriptor.data());
        RegCloseKey(key);
    }
    m_savedRights.clear();
}

// A missing key shows in the answer of SHDeleteKeyW, not in that of OpenKeyTreeToAll. After a
// partial deletion the keys that are left get their rights back.
LSTATUS CPrintDriver::DeleteKeyTree(const std::u16string& keyPath)
{
    m_savedRights.clear();
    OpenKeyTreeToAll(keyPath.c_str());
    const LSTATUS rc = SHDeleteKeyW(HKEY_LOCAL_MACHINE, keyPath.c_str());
    if (rc != ERROR_SUCCESS) RestoreKeyRights();
    // After a success the saved paths name deleted keys and must not be applied to new keys of the
    // same name.
    m_savedRights.clear();
    return rc;
}

// --- shortcuts ---------------------------------------------------------------------------------

void CPrintDriver::CreateManualShortcut()
{
    const std::u16string folder = ModelMenuFolder();
    if (folder.empty() || !IsMachinePath(folder)) return;
    CreateFolder(folder);
    const std::u16string manual = Join(ProgramFolder(), kManual);
    // The manual has to be in the program folder already, so CopyDriverFiles comes before this.
    // Without the file no shortcut is made.
    if (Exists(manual)) CreateShortcut(manual.c_str(), ShortcutPath(folder, kManualShortcut).c_str(), kManualShortcut);
}

void CPrintDriver::CreateNetworkShortcuts()
{
    const std::u16string folder = ModelMenuFolder();
    if (folder.empty() || !IsMachinePath(folder)) return;
    CreateFolder(folder);
    const std::u16string monitor = Join(ProgramFolder(), m_names[FileStatusMonitor]);
    // The name is empty when LoadFileSet found no processor folder; there is then no monitor to
    // point to.
    if (!m_names[FileStatusMonitor].empty() && Exists(monitor))
        CreateShortcut(monitor.c_str(), ShortcutPath(folder, kNetworkMonitorShortcut).c_str(), kNetworkMonitorShortcut);
    const std::u16string scan = Join(ProgramFolder(), kNetworkScanProgram);
    if (Exists(scan))
        CreateShortcut(scan.c_str(), ShortcutPath(folder, kNetworkScanShortcut).c_str(), kNetworkScanShortcut);
}

void CPrintDriver::DeleteNetworkShortcuts()
{
    const std::u16string folder = ModelMenuFolder();
    if (folder.empty()) return;
    // Also removes the log shortcut, which CreateNetworkShortcuts does not make.
    for (const char16_t* name : {kNetworkMonitorShortcut, kNetworkScanShortcut, kNetworkLogShortcut})
        DeleteFileForced(ShortcutPath(folder, name));
}

// --- the two wrappers --------------------------------------------------------------------------

DWORD CPrintDriver::Install(int kind)
{
    // Without this the bar would refuse the low positions of a second run, as Progress ignores
    // steps backwards.
    m_progressShown = 0;
    Status(u"正在重新启动打印服务...");
    StopServiceWait(kSpooler);
    WaitPumping(3000);
    StartServiceWait(kSpooler);
    DetectOsCode();
    // An unknown kind keeps this value: the spooler is restarted, nothing is installed and the
    // answer is success.
    DWORD result = ERROR_SUCCESS;
    if (IsSupportedWindows() != 0) {
        result = kUnsupportedWindows;
    } else if (kind == KindUsb) {
        // As for the network kind, the step's own answer is the result (the thread's last error
        // may have been cleared since, which would turn a failure into a success).
        result = FindUsbPort() != ERROR_SUCCESS ? kNoUsbPort : InstallUsb();
    } else if (kind == KindNetwork) {
        // The step's own answer is the result: the thread's last error may have been cleared by
        // the calls after the failure, which would turn it into a success.
        result = InstallNetwork();
    }
    ClearLabels();
    return result;
}

// The printers go first because Windows refuses to delete a driver that a printer still uses. The
// spooler is then restarted to let go of the driver before it is removed, and the files are
// deleted last.
DWORD CPrintDriver::Uninstall(int kind)
{
    m_progressShown = 0;
    // The removal steps need the names and the driver record of this kind.
    LoadFileSet(kind);
    // Every kind other than network is handled as USB in the choices below.
    const bool network = kind == KindNetwork;
    Status(network ? u"正在卸载网络打印机设备..." : u"正在卸载本地打印机设备...");
    DWORD result = network ? DeleteNetworkPrinters() : DeleteUsbPrinters();
    if (result == ERROR_SUCCESS) {
        Progress(33);
        Status(u"正在重新启动打印服务...");
        StopServiceWait(kSpooler);
        StartServiceWait(kSpooler);
        Progress(66);
        Status(network ? u"正在删除网络打印驱动..." : u"正在删除本地打印驱动...");
        result = network ? UninstallNetwork() : UninstallUsb();
        if (result == ERROR_SUCCESS) {
            Status(network ? u"正在删除网络打印相关文件..." : u"正在删除本地打印相关文件...");
            result = DeleteDriverFiles(kind);
        }
        // The bar is filled once the printers are gone, whatever the later steps answer; the
        // outcome is in result.
        Progress(100);
    }
    ClearLabels();
    return result;
}

} // namespace Setup

#pragma once
// The installer's engine for one printer driver package: the local USB printer "RX7300LV"
// (KindUsb) or the network printer "RX7300LV LAN" (KindNetwork). The object holds the step's
// windows (status and file labels, progress bar), the file set of its kind and the machine's
// Windows class, and runs the installation and removal steps the wizard calls.
//
// The package folder, from which the INF and every file are taken, is the folder of the running
// program unless the caller names another (the main job names the build's staged package): never
// the current directory, which a shortcut or a shell started elsewhere would make another
// folder with files of the same names. Every file the steps write or delete lies inside the
// machine root (file_ops.h).
//
// Results: 0, a Windows error code, or the installer's own codes (kUnsupportedWindows, ...).

#include "setup/driver/file_set.h"

#include "platform/registry.h"
#include "platform/setupapi.h"
#include "platform/spooler.h"
#include "platform/types.h"

#include <string>
#include <vector>

namespace Setup {

inline constexpr DWORD kUnsupportedWindows = 0xFFFF;
inline constexpr DWORD kPrinterMissing = 255;
inline constexpr DWORD kNoUsbPort = 61166;

// The progress bar's position message.
inline constexpr UINT PBM_SETPOS = 0x0402;

// Whether a printer may stand at the IPv4 address a.b.c.d: false for the unspecified address
// (0.0.0.0), the broadcast address (255.255.255.255) and the multicast ones (224.0.0.0 to
// 239.255.255.255), which no single device answers as its own.
bool IsDeviceAddress(BYTE a, BYTE b, BYTE c, BYTE d);

class CDriver
{
public:
    virtual ~CDriver() = default;
};

class CPrintDriver : public CDriver
{
public:
    // `packageFolder`: a Windows path; empty for the running program's folder.
    explicit CPrintDriver(std::u16string packageFolder = {});
    ~CPrintDriver() override { CloseDeviceSet(); }
    CPrintDriver(const CPrintDriver&) = delete;
    CPrintDriver& operator=(const CPrintDriver&) = delete;

    void SetStatusLabel(HWND label) { m_statusLabel = label; }
    void SetFileLabels(HWND from, HWND to)
    {
        m_fromLabel = from;
        m_toLabel = to;
    }
    void SetProgressBar(HWND bar) { m_progressBar = bar; }
    // Whether the wizard had both printer drivers (USB and network) selected: the manual
    // network step then leaves the default printer as it is.
    void SetBothPrintersSelected(bool both) { m_bothPrintersSelected = both; }

    // The operations in their slot order.
    virtual DWORD InstallUsbManual();
    virtual DWORD UninstallUsb();
    virtual DWORD InstallUsb();
    virtual DWORD InstallNetworkManual();
    virtual DWORD UninstallNetwork();
    virtual DWORD AddNetworkPrinterManual();
    virtual DWORD CopyDriverFiles(int kind);
    // Loads the file set of the kind (after GetFolders; 0 when that fails, else 1).
    virtual int LoadFileSet(int kind);
    // The package folder (a drive root without its backslash) and the printer-driver folder.
    virtual DWORD GetFolders(std::u16string* packageFolder, std::u16string* driverFolder);
    virtual DWORD AddUsbPrinterManual();
    virtual DWORD DeleteUsbPrinters();
    // Gives the administrators alone full access to a key about to be deleted (see
    // OpenKeyTreeToAll for the way back when the deletion fails).
    virtual void OpenKeyToAll(HKEY key);
    // OpenKeyToAll on the key under HKEY_LOCAL_MACHINE and every key below it, remembering each
    // key's descriptor so that RestoreKeyRights can give them back; TRUE when the key opened.
    virtual BOOL OpenKeyTreeToAll(LPCWSTR keyPath);
    virtual DWORD InstallNetwork();
    virtual DWORD DeleteNetworkPrinters();

    // Steps outside the slots.
    // The USB printing port of the device: PortName "USB<nnn>" and 0, or kNoUsbPort.
    DWORD FindUsbPort();
    // TRUE when a present device's first hardware id begins with the model's.
    BOOL IsUsbDevicePresent();
    DWORD AddTcpIpPort();
    DWORD Install(int kind);
    DWORD Uninstall(int kind);
    DWORD PurgeJobs(HANDLE printer);
    DWORD DeleteDriverFiles(int kind);
    void RemoveSharedTools();
    void CreateManualShortcut();
    void CreateNetworkShortcuts();
    void DeleteNetworkShortcuts();

    void DetectOsCode();
    DWORD IsSupportedWindows() const;
    DWORD IsUsbPrinterInstalled() const;
    BOOL IsNetworkPrinterInstalled();
    BOOL IsUsbPrinterPresent();
    void SetPortAddress(BYTE a, BYTE b, BYTE c, BYTE d);
    void CopyToDriverFolder(const std::u16string& packageFolder, const std::u16string& subfolder,
                            const std::u16string& name, const std::u16string& targetFolder, int position);

    // SHDeleteKeyW of a key under HKEY_LOCAL_MACHINE after OpenKeyTreeToAll on it; when the
    // deletion fails, every key keeps the descriptor it had. The deletion's result.
    LSTATUS DeleteKeyTree(const std::u16string& keyPath);
    void RestoreKeyRights();

    // What the fields hold.
    BYTE OsCode() const { return m_osCode; }
    void SetOsCode(BYTE code) { m_osCode = code; }
    const std::u16string& PortName() const { return m_portName; }
    const std::u16string& PrinterName() const { return m_printerName; }
    const std::u16string& DriverName() const { return m_driverName; }
    const std::u16string& Name(EFile file) const { return m_names[file]; }
    const std::u16string& ProcessorFolder() const { return m_processorFolder; }
    const std::u16string& Environment() const { return m_environment; }
    const DRIVER_INFO_3W& DriverInfo() const { return m_driverInfo; }
    const std::u16string& FallbackCommand() const { return m_fallbackCommand; }
    // The package folder the steps take their files from (a Windows path).
    const std::u16string& PackageFolder() const { return m_packageFolder; }
    // The program folder "<Program Files>\ZORV\K7WB" (empty when the machine has no Program Files
    // folder) and the vendor folder above it.
    std::u16string ProgramFolder() const;
    std::u16string VendorFolder() const;

private:
    void Status(const char16_t* text) const;
    void Files(const std::u16string& from, const std::u16string& to) const;
    void ClearLabels() const;
    // Moves the progress bar to the position; within one step (from Install, Uninstall or a
    // position 0 on) it only moves forward, a lower position is not shown.
    void Progress(int position) const;
    bool QueryVersion(DWORD* major, DWORD* minor) const;
    DWORD DeletePrintersOfDriver(const char16_t* driverName);
    DWORD StopStatusMonitor(int kind);
    void DeleteInfCopies(const std::u16string& windowsFolder, int kind);
    void DeleteProgramFiles(int kind);
    DWORD RemoveUsbDeviceTraces();
    // Sets the Run value to the quoted path of the kind's status monitor and starts it once.
    void RegisterAndStartMonitor(const char16_t* runValue);
    // AddPrinterDriverW of DriverInfo, and AddPrinterW of the printer on PortName, each tried
    // three times with a box between the tries; the last error.
    DWORD AddDriverTries();
    DWORD AddPrinterTries();
    // The INF's class and the set of present devices of every class (steps of the Plug and
    // Play installation); a Win32 error.
    DWORD OpenDeviceSet();
    void CloseDeviceSet();
    // Whether the device's first hardware id, lower-cased, begins with the model's.
    bool IsModelDevice(SP_DEVINFO_DATA* device);

    HWND m_statusLabel = nullptr;
    HWND m_fromLabel = nullptr;
    HWND m_toLabel = nullptr;
    HWND m_progressBar = nullptr;
    mutable int m_progressShown = 0;
    bool m_bothPrintersSelected = false;
    std::u16string m_vendorId = u"vid_0efd";
    std::u16string m_productId = u"pid_0062";
    std::u16string m_printerName;
    std::u16string m_driverName;
    std::u16string m_names[FileCount];
    std::u16string m_dataFolder = kPrintFolder;
    std::u16string m_toolsFolder = kPrintFolder;
    std::u16string m_processorFolder;
    std::u16string m_environment;
    BYTE m_osCode = 0;
    std::u16string m_portName;
    // DriverInfo and the texts it points to.
    DRIVER_INFO_3W m_driverInfo{};
    std::u16string m_infoName, m_infoEnvironment, m_infoDriverPath, m_infoDataFile, m_infoConfigFile,
        m_infoHelpFile, m_infoDependentFiles, m_infoMonitorName;
    std::u16string m_fallbackCommand;
    std::u16string m_packageFolder;

    // The Plug and Play installation's state: the class of "plvinfusb.INF", its device set, the
    // INF's path and the chosen driver's detail (its hardware id).
    GUID m_classGuid{};
    std::u16string m_className;
    HDEVINFO m_deviceSet = INVALID_DEVINFO_HANDLE;
    std::u16string m_infPath;
    alignas(8) BYTE m_driverDetail[2048] = {};

    struct CSavedKeyRights
    {
        std::u16string path;
        std::vector<BYTE> descriptor;
    };
    std::vector<CSavedKeyRights> m_savedRights;
    std::u16string m_currentKeyPath;
};

} // namespace Setup

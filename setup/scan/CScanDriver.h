#pragma once
// The scan side of the multifunction device: the network scan program "ZORV_WB_K7_Scan.exe" with
// its libraries, data files and OCR data, started at every logon; and the local scan driver of
// the USB device's scan interface, installed from "RX7300LV_ScanINF.INF" through Plug and Play
// (or the fallback program "plvimgadd.exe"). Every source is taken from the package folder's
// "scan" folder, never from the current directory; every file written or deleted lies inside the
// machine root.

#include "setup/driver/CPrintDriver.h"

#include "platform/setupapi.h"
#include "platform/types.h"

#include <string>

namespace Setup {

inline constexpr char16_t kScanInterfaceId[] = u"usb\\vid_0efd&pid_0062&rev_0000&mi_01";

// The file names the wizard gives before the network scan program is installed or removed.
struct CScanFiles
{
    std::u16string sourceFolder = u"net";
    std::u16string settings = u"RX7300LVTwainSettingsNet.ini";
    std::u16string program = u"ZORV_WB_K7_Scan.exe";
    std::u16string statusLibrary = u"plvstat.dll";
    std::u16string conversionLibrary = u"plvconv.dll";
    std::u16string imageLibrary = u"cximage.dll";
    std::u16string deviceList = u"zorvA3Settings.ini";
    std::u16string pdfLibrary = u"pdflib.dll";
    std::u16string ocrData = u"chi_sim.traineddata";
    std::u16string logViewer = u"plvlogview.exe";
    std::u16string database = u"RX7300LV.MDB";
};

class CScanDriver : public CDriver
{
public:
    // `packageFolder`: a Windows path; empty for the running program's folder.
    explicit CScanDriver(std::u16string packageFolder = {});
    ~CScanDriver() override;
    CScanDriver(const CScanDriver&) = delete;
    CScanDriver& operator=(const CScanDriver&) = delete;

    void SetStatusLabel(HWND label) { m_statusLabel = label; }
    void SetFileLabels(HWND from, HWND to)
    {
        m_fromLabel = from;
        m_toLabel = to;
    }
    void SetProgressBar(HWND bar) { m_progressBar = bar; }
    void SetFiles(const CScanFiles& files) { m_files = files; }
    // The device address written into the scan settings ([Scan] NetScan).
    void SetDeviceAddress(std::u16string address) { m_deviceAddress = std::move(address); }

    // The operations in their slot order.
    virtual DWORD InstallLocalScan();
    virtual DWORD UninstallLocalScan();
    virtual DWORD CopyLocalScanFiles();
    virtual DWORD ShowScanSetupText();
    virtual DWORD ShowScanRemovalText();
    virtual DWORD CopyNetworkScanFiles();
    // 0, 255 when the common application-data folder is missing, or a folder lookup's error.
    virtual DWORD CopyScanFiles(int kind);
    // 1 when the INF's class drivers were read to their end, else 0.
    virtual int LoadScanDriverInfo();
    virtual DWORD GetFolders(std::u16string* packageFolder, std::u16string* windowsFolder);
    virtual DWORD DeleteLocalScanFiles(int keep);
    virtual void OpenKeyToAll(HKEY key);
    virtual BOOL OpenKeyTreeToAll(LPCWSTR keyPath);
    virtual DWORD DeleteNetworkScanFiles(int keep);

    // Steps outside the slots.
    void DetectOsCode();
    BOOL HasNetworkScanProgram() const;
    BOOL HasLocalScanDriver() const { return FALSE; }
    BOOL IsScanDevicePresent();
    DWORD InstallScan(int kind);
    DWORD UninstallScan(int kind, int keep);
    DWORD RemoveScanProgram(int keep);

    BYTE OsCode() const { return m_osCode; }
    void SetOsCode(BYTE code) { m_osCode = code; }
    std::u16string ProgramFolder() const { return m_print.ProgramFolder(); }
    const std::u16string& FallbackCommand() const { return m_fallbackCommand; }
    const std::u16string& InfPath() const { return m_infPath; }

private:
    void Status(const char16_t* text) const;
    void ClearLabels() const;
    void Progress(int position) const;
    void ShowCopy(const std::u16string& from, const std::u16string& to) const;
    void ShowDeletion(const std::u16string& path) const;
    // Copies `name` from `source` into `target` (both folders), overwriting unless `keep`.
    bool Copy(const std::u16string& source, const std::u16string& target, const std::u16string& name, int position,
              bool hidden, bool wait, bool keep = false);
    void Delete(const std::u16string& folder, const std::u16string& name, int position);
    // The first device of the set whose lower-cased first hardware id is `id`.
    bool FindDevice(const char16_t* id, SP_DEVINFO_DATA* device);
    void CloseDeviceSet();

    HWND m_statusLabel = nullptr;
    HWND m_fromLabel = nullptr;
    HWND m_toLabel = nullptr;
    HWND m_progressBar = nullptr;
    std::u16string m_vendorId = u"vid_0efd";
    std::u16string m_productId = u"pid_0062";
    CScanFiles m_files;
    std::u16string m_deviceAddress;
    std::u16string m_fallbackCommand;
    std::u16string m_infPath;
    HDEVINFO m_deviceSet = INVALID_DEVINFO_HANDLE;
    GUID m_classGuid{};
    std::u16string m_className;
    alignas(8) BYTE m_driverDetail[2048] = {};
    BYTE m_osCode = 0;
    std::u16string m_packageFolder;
    // The printer-driver object over the same package: the version classification, the program
    // folder and the key operations are its own.
    CPrintDriver m_print;
};

} // namespace Setup

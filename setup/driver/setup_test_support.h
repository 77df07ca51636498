#pragma once
// What the installer's tests share: the staged package, a machine with waits that take no time,
// readers of what an installation leaves, and the end of every program a test started.

#include "setup/driver/CPrintDriver.h"
#include "setup/driver/file_ops.h"

#include "platform/aclapi.h"
#include "platform/environment.h"
#include "platform/fileapi.h"
#include "platform/ini.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/process_control.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/shell_link.h"
#include "platform/combase.h"
#include "platform/setupapi.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace setuptest {

using Setup::Exists;
using Setup::Join;

inline std::u16string Package()
{
    return PlvWindowsPath(PLV_SETUP_PACKAGE);
}

inline std::u16string WindowsFolder()
{
    WCHAR folder[MAX_PATH];
    const UINT n = GetWindowsDirectoryW(folder, MAX_PATH);
    return std::u16string(folder, n);
}

inline std::u16string SystemFolder()
{
    WCHAR folder[MAX_PATH];
    const UINT n = GetSystemDirectoryW(folder, MAX_PATH);
    return std::u16string(folder, n);
}

inline std::u16string DriverFolder()
{
    WCHAR folder[MAX_PATH];
    DWORD needed = 0;
    GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(folder), sizeof folder, &needed);
    return folder;
}

inline void WriteText(const std::u16string& path, std::string_view text)
{
    plvtest::WriteHostFile(PlvMapPath(path), text);
}

inline std::u16string RegString(HKEY root, const char16_t* path, const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return u"<no key>";
    WCHAR value[512] = {};
    DWORD size = sizeof value - sizeof(WCHAR);
    DWORD type = 0;
    const LSTATUS rc = RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
    RegCloseKey(key);
    return rc == ERROR_SUCCESS ? std::u16string(value) : u"<no value>";
}

inline DWORD RegDword(HKEY root, const char16_t* path, const char16_t* name)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(root, path, 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xDEADBEEF;
    DWORD value = 0xDEADBEEF;
    DWORD size = sizeof value;
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
    RegCloseKey(key);
    return value;
}

// The SIDs (text form) and rights of a file's access list, entry by entry.
struct CAccessEntry
{
    std::u16string sid;
    DWORD mask = 0;
    DWORD inheritance = 0;
    DWORD mode = GRANT_ACCESS;
    bool inherited() const { return (inheritance & INHERITED_ACE) != 0; }
};
inline std::vector<CAccessEntry> FileAccess(const std::u16string& path)
{
    std::vector<CAccessEntry> out;
    PACL dacl = nullptr;
    PSECURITY_DESCRIPTOR sd = nullptr;
    if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &dacl, nullptr,
                              &sd) != ERROR_SUCCESS)
        return out;
    ULONG count = 0;
    EXPLICIT_ACCESS_W* entries = nullptr;
    if (dacl && GetExplicitEntriesFromAclW(dacl, &count, &entries) == ERROR_SUCCESS) {
        for (ULONG i = 0; i < count; ++i) {
            LPWSTR text = nullptr;
            ConvertSidToStringSidW(entries[i].Trustee.ptstrName, &text);
            out.push_back({text ? text : u"?", entries[i].grfAccessPermissions, entries[i].grfInheritance,
                           static_cast<DWORD>(entries[i].grfAccessMode)});
            LocalFree(text);
        }
        LocalFree(entries);
    }
    LocalFree(sd);
    return out;
}

// The first entry of a file's access list that lets someone other than the administrators and
// the system change the file (its data, attributes, rights or owner, or delete it), as
// "SID mask"; empty when there is none (an unreadable list counts as one).
inline std::string NonAdministratorWriter(const std::u16string& path)
{
    constexpr DWORD kChanges = 0x0002 /* write data */ | 0x0004 /* append */ | 0x0010 /* write EA */ |
                               0x0040 /* delete child */ | 0x0100 /* write attributes */ | 0x00010000 /* delete */ |
                               WRITE_DAC | 0x00080000 /* write owner */ | GENERIC_WRITE | GENERIC_ALL;
    const std::vector<CAccessEntry> entries = FileAccess(path);
    if (entries.empty()) return "no access list";
    for (const CAccessEntry& e : entries) {
        if (e.mode == DENY_ACCESS || (e.mask & kChanges) == 0) continue;
        if (e.sid == u"S-1-5-32-544" || e.sid == u"S-1-5-18") continue;
        return PlvUtf16ToUtf8(e.sid) + " " + std::to_string(e.mask);
    }
    return {};
}

// The target and description of a ".lnk" file, read through the shell's link object.
struct CShortcut
{
    bool loaded = false;
    std::u16string target;
    std::u16string description;
};
inline CShortcut ReadShortcut(const std::u16string& path)
{
    CShortcut out;
    CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    if (SUCCEEDED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                   reinterpret_cast<void**>(&link)))) {
        IPersistFile* file = nullptr;
        if (SUCCEEDED(link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file)))) {
            if (SUCCEEDED(file->Load(path.c_str(), STGM_READ))) {
                WCHAR text[MAX_PATH];
                link->GetPath(text, MAX_PATH, nullptr, 0);
                out.target = text;
                link->GetDescription(text, MAX_PATH);
                out.description = text;
                out.loaded = true;
            }
            file->Release();
        }
        link->Release();
    }
    CoUninitialize();
    return out;
}

// The processes whose executable is this Windows path.
inline std::vector<DWORD> ProcessesOf(const std::u16string& image)
{
    std::vector<DWORD> out;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process) continue;
        WCHAR path[MAX_PATH];
        DWORD size = MAX_PATH;
        if (QueryFullProcessImageNameW(process, 0, path, &size) && PlvEqualsNoCase(path, image))
            out.push_back(entry.th32ProcessID);
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return out;
}

// A copy of the staged package inside the machine root, where a test puts programs of its own.
inline std::u16string CopyPackage()
{
    const std::u16string copy = u"C:\\package";
    std::filesystem::create_directories(PlvMapPath(u"C:\\"));
    std::filesystem::copy(PLV_SETUP_PACKAGE, PlvMapPath(copy), std::filesystem::copy_options::recursive);
    return copy;
}

// Puts the tests' stand-in program (testhelpers/setup_test_program.cpp) at a Windows path.
inline void PutProgram(const std::u16string& path)
{
    std::filesystem::copy_file(PLV_SETUP_TEST_PROGRAM, PlvMapPath(path), std::filesystem::copy_options::overwrite_existing);
}

inline constexpr char16_t kPrinterDevice[] = u"USB\\VID_0EFD&PID_0062\\ZX7300LV0001";
inline constexpr char16_t kScanDevice[] = u"USB\\VID_0EFD&PID_0062&MI_01\\6&2F0A1C&0&0001";

// The model's printer function on a USB printing port, and its scan interface.
inline PlvPnpDevice ModelPrinter(DWORD port)
{
    PlvPnpDevice d;
    d.instanceId = kPrinterDevice;
    d.hardwareIds = {u"USB\\VID_0EFD&PID_0062&REV_0100", u"USB\\VID_0EFD&PID_0062"};
    d.className = u"Printer";
    d.classGuid = GUID_DEVCLASS_PRINTER;
    d.description = u"RX7300LV";
    d.interfaces.push_back({GUID_DEVINTERFACE_USBPRINT, {}, {{u"Port Number", port}}});
    return d;
}
inline PlvPnpDevice ModelScanner()
{
    PlvPnpDevice d;
    d.instanceId = kScanDevice;
    d.hardwareIds = {u"USB\\VID_0EFD&PID_0062&REV_0000&MI_01", u"USB\\VID_0EFD&PID_0062&MI_01"};
    d.className = u"Image";
    d.classGuid = GUID_DEVCLASS_IMAGE;
    d.description = u"RX7300LV Scanner";
    d.interfaces.push_back({GUID_DEVINTERFACE_IMAGE, {}, {}});
    return d;
}

// A printer on a port, of a driver that stands: true when it was added.
inline bool AddPrinterOn(const std::u16string& name, const std::u16string& port, const std::u16string& driver)
{
    std::u16string printer = name, portName = port, driverName = driver, processor = u"winprint";
    PRINTER_INFO_2W p{};
    p.pPrinterName = printer.data();
    p.pPortName = portName.data();
    p.pDriverName = driverName.data();
    p.pPrintProcessor = processor.data();
    const HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&p));
    if (added) ClosePrinter(added);
    return added != nullptr;
}

// A driver of that name, of three small files, with a printer on "FILE:": what an installation of
// the other kind leaves, as the detection and the shared tools see it.
inline bool AddPrinterOnFile(const std::u16string& printerName, const std::u16string& driverName)
{
    const std::u16string source = u"C:\\printersource";
    if (!PlvCreateHostFolders(PlvMapPath(source))) return false;
    for (const char* name : {"p.dll", "p.gpd", "pui.dll"}) WriteText(Join(source, PlvUtf8ToUtf16(name)), "printer");
    std::u16string name = driverName, env = PLV_SPOOLER_ENVIRONMENT;
    std::u16string drv = Join(source, u"p.dll"), data = Join(source, u"p.gpd"), ui = Join(source, u"pui.dll");
    DRIVER_INFO_3W info{};
    info.cVersion = 3;
    info.pName = name.data();
    info.pEnvironment = env.data();
    info.pDriverPath = drv.data();
    info.pDataFile = data.data();
    info.pConfigFile = ui.data();
    return AddPrinterDriverW(nullptr, 3, reinterpret_cast<LPBYTE>(&info)) && AddPrinterOn(printerName, u"FILE:", driverName);
}

// A listener on loopback that takes a connection and never reads from it.
class CStuckListener
{
public:
    CStuckListener()
    {
        m_socket = ::socket(AF_INET, SOCK_STREAM, 0);
        int small = 4096;
        ::setsockopt(m_socket, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(m_socket, reinterpret_cast<sockaddr*>(&address), sizeof address);
        socklen_t length = sizeof address;
        ::getsockname(m_socket, reinterpret_cast<sockaddr*>(&address), &length);
        port = ntohs(address.sin_port);
        ::listen(m_socket, 1);
    }
    ~CStuckListener() { Close(); }
    // Closing the listener resets the connection it never took: a job stuck on it fails at once.
    void Close()
    {
        if (m_socket >= 0) ::close(m_socket);
        m_socket = -1;
    }
    CStuckListener(const CStuckListener&) = delete;
    CStuckListener& operator=(const CStuckListener&) = delete;
    int m_socket = -1;
    unsigned port = 0;
};

// A job that keeps printing on another printer of the network driver, so that the spooler holds
// the driver: the printer `name` on a port to a stuck listener, sent more bytes than the
// connection takes. `printing` tells whether the job got that far; Finish ends it and waits.
class CPrintingJob
{
public:
    explicit CPrintingJob(const char16_t* name) : m_name(name)
    {
        HANDLE monitor = nullptr;
        PRINTER_DEFAULTSW admin{nullptr, nullptr, SERVER_ACCESS_ADMINISTER};
        if (!OpenPrinterW(u",XcvMonitor Standard TCP/IP Port", &monitor, &admin)) return;
        PORT_DATA_1 record{};
        const std::u16string port = u"IP_stuck", host = u"127.0.0.1";
        std::copy(port.begin(), port.end(), record.sztPortName);
        std::copy(host.begin(), host.end(), record.sztHostAddress);
        record.dwVersion = 1;
        record.dwProtocol = PROTOCOL_RAWTCP_TYPE;
        record.cbSize = sizeof record;
        record.dwPortNumber = m_stuck.port;
        DWORD needed = 0, status = 1;
        const BOOL added = XcvDataW(monitor, u"AddPort", reinterpret_cast<const BYTE*>(&record), sizeof record, nullptr,
                                    0, &needed, &status);
        ClosePrinter(monitor);
        if (!added || status != ERROR_SUCCESS) return;
        if (!AddPrinterOn(m_name, port, Setup::kNetworkModel)) return;
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, (u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\" + m_name).c_str(), 0,
                          KEY_ALL_ACCESS, &key) != ERROR_SUCCESS)
            return;
        // The job must stay stuck for as long as a loaded machine takes to reach it; Finish ends
        // it by closing the listener, not by this time-out.
        const DWORD timeout = static_cast<DWORD>(plvtest::kLongWait.count());
        RegSetValueExW(key, u"txTimeout", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&timeout), sizeof timeout);
        RegCloseKey(key);

        if (!OpenPrinterW(m_name.c_str(), &m_job, nullptr)) return;
        std::u16string document = u"doc";
        DOC_INFO_1W doc{document.data(), nullptr, nullptr};
        if (!StartDocPrinterW(m_job, 1, reinterpret_cast<LPBYTE>(&doc))) return;
        std::vector<char> bytes(16u << 20, 'x');
        DWORD written = 0;
        if (!WritePrinter(m_job, bytes.data(), static_cast<DWORD>(bytes.size()), &written)) return;
        m_sender = std::thread([job = m_job] { EndDocPrinter(job); });
        HANDLE watch = nullptr;
        if (!OpenPrinterW(m_name.c_str(), &watch, nullptr)) return;
        printing = plvtest::WaitUntil([&] {
            DWORD size = 0, count = 0;
            EnumJobsW(watch, 0, 10, 1, nullptr, 0, &size, &count);
            std::vector<BYTE> buffer(size ? size : 1);
            return EnumJobsW(watch, 0, 10, 1, buffer.data(), size, &size, &count) && count == 1 &&
                   (reinterpret_cast<JOB_INFO_1W*>(buffer.data())->Status & JOB_STATUS_PRINTING) != 0;
        });
        ClosePrinter(watch);
    }
    ~CPrintingJob() { Finish(); }
    CPrintingJob(const CPrintingJob&) = delete;
    CPrintingJob& operator=(const CPrintingJob&) = delete;

    void Finish()
    {
        m_stuck.Close();
        if (m_sender.joinable()) m_sender.join();
        if (m_job) ClosePrinter(m_job);
        m_job = nullptr;
    }

    bool printing = false;

private:
    std::u16string m_name;
    CStuckListener m_stuck;
    HANDLE m_job = nullptr;
    std::thread m_sender;
};

// Every test runs on a fresh machine root where a wait takes no time, and ends every program
// that runs from that root.
class CSetupTest : public ::testing::Test
{
protected:
    void SetUp() override { PlvSetSetting("ClockSkipsSleeps", "1"); }
    void TearDown() override
    {
        const std::string root = plvtest::Root();
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string name = entry.path().filename();
            if (name.find_first_not_of("0123456789") != std::string::npos) continue;
            std::error_code error;
            const std::string exe = std::filesystem::read_symlink(entry.path() / "exe", error).string();
            if (!error && !root.empty() && exe.rfind(root + "/", 0) == 0) ::kill(std::stoi(name), SIGKILL);
        }
    }
};

} // namespace setuptest

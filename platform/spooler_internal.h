#pragma once
// What the spooler's source files share: printer handles, the records read from the registry,
// and the packing of answers into callers' buffers. Platform code only.

#include "platform/errors.h"
#include "platform/registry_store.h"
#include "platform/spooler.h"
#include "platform/types.h"

#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plvspl {

// Registry paths below HKEY_LOCAL_MACHINE (and the user's hive for the per-user DEVMODE).
inline constexpr std::u16string_view kPrintersPath = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers";
inline constexpr std::u16string_view kDriversPath =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Environments\\Windows x64\\Drivers\\Version-3";
inline constexpr std::u16string_view kLocalPortsPath =
    u"SOFTWARE\\Microsoft\\Windows NT\\CurrentVersion\\Ports";
inline constexpr std::u16string_view kTcpPortsPath =
    u"SYSTEM\\CurrentControlSet\\Control\\Print\\Monitors\\Standard TCP/IP Port\\Ports";
inline constexpr std::u16string_view kUserDevmodePath = u"Printers\\DevModePerUser";
inline constexpr std::u16string_view kPrinterDataKey = u"PrinterDriverData";
inline constexpr std::u16string_view kFilePort = u"FILE:";
inline constexpr std::u16string_view kLocalMonitor = u"Local Port";
inline constexpr std::u16string_view kTcpMonitor = u"Standard TCP/IP Port";
inline constexpr std::u16string_view kDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64";
inline constexpr std::u16string_view kInstalledDriverDir = u"C:\\Windows\\System32\\spool\\drivers\\x64\\3";
// Where the files of a driver of `version` lie: the folder "3" or "2" of the driver folder, or
// the driver folder itself for the oldest drivers (version 0).
inline std::u16string_view DriverFilesDir(DWORD version)
{
    if (version == 2) return u"C:\\Windows\\System32\\spool\\drivers\\x64\\2";
    if (version == 0) return kDriverDir;
    return kInstalledDriverDir;
}
inline constexpr std::u16string_view kSpoolDir = u"C:\\Windows\\System32\\spool\\PRINTERS";

// Standard rights the spooler checks.
inline constexpr ACCESS_MASK kDelete = 0x00010000;
inline constexpr ACCESS_MASK kReadControl = 0x00020000;

enum class EHandleKind
{
    Printer,
    Server,
    LocalMonitor,
    TcpMonitor,
};

// An open printer handle of this process. Its lock is held for the whole of a call on it.
struct CPrinterHandle
{
    std::mutex lock;
    EHandleKind kind = EHandleKind::Printer;
    RegKeyId printer = 0;
    ACCESS_MASK access = 0;
    std::vector<BYTE> devmode;
    std::u16string datatype;
    // The open document, if any.
    DWORD jobId = 0;
    int fd = -1;
    bool inPage = false;
    DWORD pages = 0;
};

HANDLE AddHandle(std::shared_ptr<CPrinterHandle> handle);
std::shared_ptr<CPrinterHandle> FindHandle(HANDLE h);
std::shared_ptr<CPrinterHandle> RemoveHandle(HANDLE h);

struct CPrinterRecord
{
    RegKeyId key = 0;
    std::u16string name, share, port, driver, comment, location, sepFile, printProcessor, datatype,
        parameters;
    DWORD attributes = 0, priority = 0, defaultPriority = 0, startTime = 0, untilTime = 0, status = 0;
    DWORD dnsTimeout = 0, txTimeout = 0, jobs = 0;
    std::vector<BYTE> devmode;     // the global one, or empty
    std::vector<BYTE> userDevmode; // the current user's own, or empty
};

struct CDriverRecord
{
    std::u16string name, driver, data, config, help, monitor, datatype;
    std::vector<std::u16string> dependents;
    DWORD version = 3;
};

struct CJobRecord
{
    DWORD id = 0;
    RegKeyId printer = 0;
    std::u16string document, user, machine, datatype, spoolFile;
    std::optional<std::u16string> statusText;
    DWORD status = 0, priority = 0, totalPages = 0, pagesPrinted = 0, position = 0;
    INT64 submitted = 0, size = 0;
    std::vector<BYTE> devmode;
};

// A form of the forms database (platform/spooler.h). Sizes in micrometres.
inline constexpr std::u16string_view kFormsPath = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Forms";
struct CFormRecord
{
    std::u16string name;
    DWORD flags = FORM_USER;
    SIZEL size{};
    RECTL area{};
    std::string keyword; // narrow text without its NUL
    DWORD stringType = STRING_NONE;
    std::u16string muiDll;
    DWORD resourceId = 0;
    std::u16string displayName;
    LANGID langId = 0;
};
// The stored form of an added form (the data of its value in the forms key), and back. The
// parser takes the bytes of any value: false, *out unchanged, unless they are exactly one
// record of the current format with a FORM_USER or FORM_PRINTER flag and a valid size.
std::vector<BYTE> BuildFormRecord(const CFormRecord& form);
[[nodiscard]] bool ParseFormRecord(std::span<const BYTE> bytes, CFormRecord* out);

// The printers' key: *id 0 when no printer was ever added.
[[nodiscard]] DWORD PrintersKey(CRegStore& store, bool create, RegKeyId* id);
// The printer's key by name; ERROR_INVALID_PRINTER_NAME when there is none.
[[nodiscard]] DWORD FindPrinter(CRegStore& store, std::u16string_view name, RegKeyId* id);
[[nodiscard]] DWORD LoadPrinter(CRegStore& store, RegKeyId key, CPrinterRecord* out);
[[nodiscard]] DWORD SavePrinter(CRegStore& store, const CPrinterRecord& rec);
// The printer behind a printer handle, still there: ERROR_INVALID_HANDLE otherwise.
[[nodiscard]] DWORD HandlePrinter(CRegStore& store, const CPrinterHandle& h, CPrinterRecord* out);
[[nodiscard]] DWORD LoadDriver(CRegStore& store, std::u16string_view name, CDriverRecord* out);
// The USB printing ports the interfaces of the machine give ("USB<nnn>").
DWORD UsbPortNames(CRegStore& store, std::vector<std::u16string>* out);
[[nodiscard]] DWORD PortExists(CRegStore& store, std::u16string_view name, bool* exists);
// Every job of a printer in queue order (positions filled in).
[[nodiscard]] DWORD LoadJobs(CRegStore& store, RegKeyId printer, std::vector<CJobRecord>* out);
// Deletes a printer marked pending deletion once none of its jobs is printing any more; the
// spool files of the jobs it took are added to *spoolFiles for the caller to remove after the
// transaction. Does nothing for a printer that is not pending deletion.
[[nodiscard]] DWORD FinishPendingDeletion(CRegStore& store, RegKeyId printerKey, std::vector<std::u16string>* spoolFiles);

// Where a finished job's bytes go (spooler_ports.cpp).
struct CJobDestination
{
    enum class EKind
    {
        Queue,  // nowhere: the job stays queued ("FILE:" without an output file, device ports)
        File,   // a file path
        RawTcp, // a Standard TCP/IP port with the raw protocol
        Fail,   // a port that cannot take the job; `error` says why
    };
    EKind kind = EKind::Queue;
    std::u16string file; // File: the Windows path
    std::u16string host; // RawTcp: host name or address
    DWORD portNumber = 0;
    DWORD timeoutMs = 0;
    DWORD error = ERROR_SUCCESS;
};
// The destination of a job of `printer`: the document's output file when it named one, else
// the printer's port.
[[nodiscard]] DWORD FindJobDestination(CRegStore& store, const CPrinterRecord& printer,
                                       const std::u16string& outputFile, CJobDestination* out);
// Sends the spool file (a host path) to the destination; the Win32 error of a failed delivery.
// Holds no transaction: it may wait on the network up to the port's time-out.
[[nodiscard]] DWORD DeliverJob(const CJobDestination& to, const std::string& spoolFile);

// Checks and helpers.
bool UserIsAdmin();
// The platform setting "SpoolerRunning" (default 1): false while the spooler service is stopped.
bool SpoolerRunning();
bool IsLocalServer(LPCWSTR name);
bool IsValidDatatype(std::u16string_view datatype);
bool IsValidPrinterName(std::u16string_view name);
// A caller's DEVMODE copied whole (dmSize + dmDriverExtra bytes); ERROR_INVALID_PARAMETER when
// dmSize is below PLV_MIN_DEVMODE_SIZE.
[[nodiscard]] DWORD CopyDevmode(const DEVMODEW* devmode, std::vector<BYTE>* out);
// A stored DEVMODE, or empty when its sizes do not agree with its length.
std::vector<BYTE> CheckedDevmode(std::vector<BYTE> bytes);
std::u16string Str(LPCWSTR s);
// REG_MULTI_SZ data: each text with its NUL, then one more NUL; and back (up to the first
// empty text).
std::vector<BYTE> JoinMultiString(const std::vector<std::u16string>& list);
std::vector<std::u16string> SplitMultiString(const std::vector<BYTE>& data);
std::u16string JoinPath(std::u16string_view folder, std::u16string_view name);
// Host path of a Windows path, through the platform's mapping.
std::string HostPath(std::u16string_view windowsPath);

// Packs structures and the data they point to into a caller's buffer: a first run without a
// buffer measures, a second one writes. Positions are aligned from the buffer's start.
class CPacker
{
public:
    CPacker(BYTE* buffer, size_t fixedSize) : m_buf(buffer), m_pos(fixedSize) {}
    LPWSTR String(std::u16string_view s);
    LPWSTR OptionalString(const std::optional<std::u16string>& s) { return s ? String(*s) : nullptr; }
    LPWSTR MultiString(const std::vector<std::u16string>& list);
    BYTE* Bytes(std::span<const BYTE> bytes);
    LPDEVMODEW Devmode(const std::vector<BYTE>& devmode);
    template <typename T> void Put(size_t index, const T& value)
    {
        if (m_buf) std::memcpy(m_buf + index * sizeof(T), &value, sizeof(T));
    }
    size_t Size() const { return m_pos; }

private:
    void Align(size_t to) { m_pos = (m_pos + to - 1) / to * to; }
    BYTE* m_buf;
    size_t m_pos;
};

// Runs `fill` to measure and, when the buffer is large enough, to write; answers as the BOOL
// spooler calls do (ERROR_INSUFFICIENT_BUFFER, with the size in *needed).
template <typename Fill>
BOOL PackOut(LPBYTE buffer, DWORD cbBuf, LPDWORD needed, size_t fixedSize, Fill&& fill)
{
    CPacker measure(nullptr, fixedSize);
    fill(measure);
    if (measure.Size() > 0xFFFFFFFFu) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return FALSE;
    }
    *needed = static_cast<DWORD>(measure.Size());
    if (measure.Size() > 0 && (!buffer || cbBuf < measure.Size())) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    CPacker write(buffer, fixedSize);
    fill(write);
    return TRUE;
}

inline BOOL Fail(DWORD error)
{
    SetLastError(error);
    return FALSE;
}

} // namespace plvspl

#pragma once
// The print spooler of the local machine: printers, printer drivers, ports, print jobs, forms and
// the printers' data, kept in the machine database (platform/db.h) so that every process sees the
// same spooler. Each change is one transaction.
//
// Where things live. Printers, drivers and ports are registry keys under HKEY_LOCAL_MACHINE, as
// on the system, so that printer data and the registry share one mechanism:
//   printer   SYSTEM\CurrentControlSet\Control\Print\Printers\<printer name>
//             values "Name", "Port", "Printer Driver", "Description", "Location", "Share Name",
//             "Separator File", "Print Processor", "Datatype", "Parameters", "Attributes",
//             "Priority", "Default Priority", "StartTime", "UntilTime", "Status",
//             "dnsTimeout", "txTimeout", "Default DevMode" (the printer's global DEVMODE)
//   its data  ...\Printers\<printer name>\<key> (GetPrinterDataExW's key, e.g.
//             "PrinterDriverData" or "PrinterDriverData\NonDev"); GetPrinterDataW and friends
//             use "PrinterDriverData"
//   driver    SYSTEM\CurrentControlSet\Control\Print\Environments\Windows x64\Drivers\Version-3
//             \<driver name>, values "Driver", "Data File", "Configuration File", "Help File",
//             "Dependent Files" (REG_MULTI_SZ of bare file names), "Monitor", "Datatype",
//             "Version"
//   local ports   SOFTWARE\Microsoft\Windows NT\CurrentVersion\Ports, one value per port
//             ("FILE:" is built in and always present)
//   TCP ports SYSTEM\CurrentControlSet\Control\Print\Monitors\Standard TCP/IP Port\Ports\<port>,
//             values "Protocol" (1 raw), "Version", "HostName", "IPAddress", "PortNumber",
//             "SNMP Community", "SNMP Enabled", "SNMP Index", "Queue", "Double Spool"
//   per-user DEVMODE  HKEY_CURRENT_USER\Printers\DevModePerUser, a REG_BINARY value per printer
// Jobs are rows of the database's job table; their bytes are spool files
// "C:\Windows\System32\spool\PRINTERS\<job id, 5 digits>.SPL" under the machine root. Driver
// files live in the driver folder "C:\Windows\System32\spool\drivers\x64" (what
// GetPrinterDriverDirectoryW answers); installed drivers' files in its sub folder "3".
//
// Names: printer, driver and port names compare without regard to ASCII case. Printers are
// enumerated in the ordinal order of their upper-cased names, ports likewise.
//
// Access. A printer handle carries the rights it was opened with. OpenPrinterW without
// defaults, or with DesiredAccess 0, gives PRINTER_ACCESS_USE: enough to read the printer and
// its data and to print, not to change the printer's settings or data (those calls fail with
// ERROR_ACCESS_DENIED). Whether the current user may open printers and the server with
// administrative rights (and so add and delete printers and drivers) is the platform setting
// "UserIsAdmin" (default 1). Jobs may be changed through a handle with administrative rights,
// or by the user who owns them.
//
// Whether the print spooler service runs is the platform setting "SpoolerRunning" (default 1).
// While it is 0, the calls that reach the service for a new handle or a listing (OpenPrinterW,
// EnumPrintersW) fail with RPC_S_SERVER_UNAVAILABLE; calls through handles opened before go
// on working.
//
// Where jobs go. When a document ends (EndDocPrinter, or ClosePrinter with the document open),
// its job is delivered at once, in the calling process, to:
//   - the file the document named (DOC_INFO_1W pOutputFile), whatever the port;
//   - else a local port whose name is a file path (it holds "\" or "/", e.g. "C:\out\a.prn",
//     mapped through platform/paths.h): the file is replaced whole by the job's bytes, through
//     a temporary file beside it that is renamed over it, so that a reader, and a second job
//     delivered at the same time, never meet a mixture (a device or pipe at that path gets the
//     bytes as they come). Its folder must exist;
//   - else a Standard TCP/IP port with the raw protocol: the bytes go over one TCP connection
//     to its "HostName" (or "IPAddress" when that is empty) and "PortNumber"; every wait
//     (connecting, a send that cannot go on, the peer taking the last bytes) is bounded by the
//     printer's "txTimeout" in milliseconds (45000 when 0).
// "FILE:" without an output file (the system would ask the user for a file name, and there is
// no one to ask) and the other local ports ("LPT1:", "COM1:" ... there are no devices behind
// them) deliver nothing: the job stays queued as it was spooled. A delivered job leaves the
// queue with its spool file, unless the printer has PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS: then it
// stays with JOB_STATUS_PRINTED and all its pages printed. A failed delivery (a refused
// connection, a time-out, a missing folder, a port of the LPR protocol, which has no client
// here, or a port that is gone) keeps the job, and its spool file, with JOB_STATUS_ERROR and
// never JOB_STATUS_PRINTED; EndDocPrinter still succeeds, as the document was spooled. While
// the bytes travel the job shows JOB_STATUS_PRINTING, and no transaction of the database is
// held. The printer is not paused or scheduled: a paused job is delivered as any other.
// A job of a metafile data type ("NT EMF 1.003" to "NT EMF 1.008") is not delivered: it holds
// the document as the application drew it, which the print processor plays to the printer's
// driver, so it stays queued as spooled until its despooler has read it
// (PlvReadSpooledJob) and deletes it.
//
// Structures are laid out as on 64-bit Windows (pointers 8 bytes, UTF-16 strings). Every call
// that fills a caller's buffer follows the system's two-call protocol: the needed size in
// bytes is always stored in *pcbNeeded; when the buffer is missing or smaller the call fails
// with ERROR_INSUFFICIENT_BUFFER (ERROR_MORE_DATA for the printer-data calls) and the buffer
// is left as it was; otherwise the structures come first and every string and DEVMODE they
// point to is packed into the same buffer after them. BOOL calls report failures through
// SetLastError; the printer-data calls return their Win32 error.

#include "platform/devmode.h"
#include "platform/errors.h"
#include "platform/types.h"

#include <string>
#include <vector>

using PSECURITY_DESCRIPTOR = void*;

// Access rights.
inline constexpr ACCESS_MASK SERVER_ACCESS_ADMINISTER = 0x00000001;
inline constexpr ACCESS_MASK SERVER_ACCESS_ENUMERATE = 0x00000002;
inline constexpr ACCESS_MASK PRINTER_ACCESS_ADMINISTER = 0x00000004;
inline constexpr ACCESS_MASK PRINTER_ACCESS_USE = 0x00000008;
inline constexpr ACCESS_MASK PRINTER_ACCESS_MANAGE_LIMITED = 0x00000040;
inline constexpr ACCESS_MASK JOB_ACCESS_ADMINISTER = 0x00000010;
inline constexpr ACCESS_MASK JOB_ACCESS_READ = 0x00000020;
// The ALL/READ/WRITE/EXECUTE masks include the standard rights (DELETE 0x10000, READ_CONTROL
// 0x20000, WRITE_DAC 0x40000, WRITE_OWNER 0x80000).
inline constexpr ACCESS_MASK SERVER_ALL_ACCESS = 0x000F0003;
inline constexpr ACCESS_MASK SERVER_READ = 0x00020002;
inline constexpr ACCESS_MASK SERVER_WRITE = 0x00020003;
inline constexpr ACCESS_MASK SERVER_EXECUTE = 0x00020002;
inline constexpr ACCESS_MASK PRINTER_ALL_ACCESS = 0x000F000C;
inline constexpr ACCESS_MASK PRINTER_READ = 0x00020008;
inline constexpr ACCESS_MASK PRINTER_WRITE = 0x00020008;
inline constexpr ACCESS_MASK PRINTER_EXECUTE = 0x00020008;
inline constexpr ACCESS_MASK JOB_ALL_ACCESS = 0x000F0030;

// EnumPrintersW flags.
inline constexpr DWORD PRINTER_ENUM_DEFAULT = 0x00000001;
inline constexpr DWORD PRINTER_ENUM_LOCAL = 0x00000002;
inline constexpr DWORD PRINTER_ENUM_CONNECTIONS = 0x00000004;
inline constexpr DWORD PRINTER_ENUM_FAVORITE = 0x00000004;
inline constexpr DWORD PRINTER_ENUM_NAME = 0x00000008;
inline constexpr DWORD PRINTER_ENUM_REMOTE = 0x00000010;
inline constexpr DWORD PRINTER_ENUM_SHARED = 0x00000020;
inline constexpr DWORD PRINTER_ENUM_NETWORK = 0x00000040;
inline constexpr DWORD PRINTER_ENUM_EXPAND = 0x00004000;
inline constexpr DWORD PRINTER_ENUM_CONTAINER = 0x00008000;
inline constexpr DWORD PRINTER_ENUM_ICON8 = 0x00800000;

// Printer attributes.
inline constexpr DWORD PRINTER_ATTRIBUTE_QUEUED = 0x00000001;
inline constexpr DWORD PRINTER_ATTRIBUTE_DIRECT = 0x00000002;
inline constexpr DWORD PRINTER_ATTRIBUTE_DEFAULT = 0x00000004;
inline constexpr DWORD PRINTER_ATTRIBUTE_SHARED = 0x00000008;
inline constexpr DWORD PRINTER_ATTRIBUTE_NETWORK = 0x00000010;
inline constexpr DWORD PRINTER_ATTRIBUTE_HIDDEN = 0x00000020;
inline constexpr DWORD PRINTER_ATTRIBUTE_LOCAL = 0x00000040;
inline constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_DEVQ = 0x00000080;
inline constexpr DWORD PRINTER_ATTRIBUTE_KEEPPRINTEDJOBS = 0x00000100;
inline constexpr DWORD PRINTER_ATTRIBUTE_DO_COMPLETE_FIRST = 0x00000200;
inline constexpr DWORD PRINTER_ATTRIBUTE_WORK_OFFLINE = 0x00000400;
inline constexpr DWORD PRINTER_ATTRIBUTE_ENABLE_BIDI = 0x00000800;
inline constexpr DWORD PRINTER_ATTRIBUTE_RAW_ONLY = 0x00001000;
inline constexpr DWORD PRINTER_ATTRIBUTE_PUBLISHED = 0x00002000;

// Printer status bits.
inline constexpr DWORD PRINTER_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD PRINTER_STATUS_ERROR = 0x00000002;
inline constexpr DWORD PRINTER_STATUS_PENDING_DELETION = 0x00000004;
inline constexpr DWORD PRINTER_STATUS_OFFLINE = 0x00000080;

// Job status bits, job commands and priorities.
inline constexpr DWORD JOB_STATUS_PAUSED = 0x00000001;
inline constexpr DWORD JOB_STATUS_ERROR = 0x00000002;
inline constexpr DWORD JOB_STATUS_DELETING = 0x00000004;
inline constexpr DWORD JOB_STATUS_SPOOLING = 0x00000008;
inline constexpr DWORD JOB_STATUS_PRINTING = 0x00000010;
inline constexpr DWORD JOB_STATUS_OFFLINE = 0x00000020;
inline constexpr DWORD JOB_STATUS_PAPEROUT = 0x00000040;
inline constexpr DWORD JOB_STATUS_PRINTED = 0x00000080;
inline constexpr DWORD JOB_STATUS_DELETED = 0x00000100;
inline constexpr DWORD JOB_STATUS_BLOCKED_DEVQ = 0x00000200;
inline constexpr DWORD JOB_STATUS_USER_INTERVENTION = 0x00000400;
inline constexpr DWORD JOB_STATUS_RESTART = 0x00000800;
inline constexpr DWORD JOB_STATUS_COMPLETE = 0x00001000;
inline constexpr DWORD JOB_STATUS_RETAINED = 0x00002000;
inline constexpr DWORD JOB_CONTROL_PAUSE = 1;
inline constexpr DWORD JOB_CONTROL_RESUME = 2;
inline constexpr DWORD JOB_CONTROL_CANCEL = 3;
inline constexpr DWORD JOB_CONTROL_RESTART = 4;
inline constexpr DWORD JOB_CONTROL_DELETE = 5;
inline constexpr DWORD JOB_POSITION_UNSPECIFIED = 0;
inline constexpr DWORD NO_PRIORITY = 0;
inline constexpr DWORD MIN_PRIORITY = 1;
inline constexpr DWORD MAX_PRIORITY = 99;
inline constexpr DWORD DEF_PRIORITY = 1;

// AddPrinterDriverExW file-copy flags.
inline constexpr DWORD APD_STRICT_UPGRADE = 0x00000001;
inline constexpr DWORD APD_STRICT_DOWNGRADE = 0x00000002;
inline constexpr DWORD APD_COPY_ALL_FILES = 0x00000004;
inline constexpr DWORD APD_COPY_NEW_FILES = 0x00000008;
inline constexpr DWORD APD_COPY_FROM_DIRECTORY = 0x00000010;

// Port types and the Standard TCP/IP port monitor's record.
inline constexpr DWORD PORT_TYPE_WRITE = 0x0001;
inline constexpr DWORD PORT_TYPE_READ = 0x0002;
inline constexpr DWORD PORT_TYPE_REDIRECTED = 0x0004;
inline constexpr DWORD PORT_TYPE_NET_ATTACHED = 0x0008;
inline constexpr DWORD PROTOCOL_RAWTCP_TYPE = 1;
inline constexpr DWORD PROTOCOL_LPR_TYPE = 2;
inline constexpr int MAX_PORTNAME_LEN = 64;
inline constexpr int MAX_NETWORKNAME_LEN = 49;
inline constexpr int MAX_SNMP_COMMUNITY_STR_LEN = 33;
inline constexpr int MAX_QUEUENAME_LEN = 33;
inline constexpr int MAX_IPADDR_STR_LEN = 16;
inline constexpr int PLV_PORT_DATA_RESERVED = 540;

// The environment of the drivers this machine runs, and the one print processor.
inline constexpr const WCHAR* PLV_SPOOLER_ENVIRONMENT = u"Windows x64";
inline constexpr const WCHAR* PLV_PRINT_PROCESSOR = u"winprint";

struct PRINTER_DEFAULTSW
{
    LPWSTR pDatatype;
    LPDEVMODEW pDevMode;
    ACCESS_MASK DesiredAccess;
};
static_assert(sizeof(PRINTER_DEFAULTSW) == 24 && offsetof(PRINTER_DEFAULTSW, DesiredAccess) == 16);

struct PRINTER_INFO_1W
{
    DWORD Flags;
    LPWSTR pDescription;
    LPWSTR pName;
    LPWSTR pComment;
};
static_assert(sizeof(PRINTER_INFO_1W) == 32 && offsetof(PRINTER_INFO_1W, pDescription) == 8);

struct PRINTER_INFO_2W
{
    LPWSTR pServerName;
    LPWSTR pPrinterName;
    LPWSTR pShareName;
    LPWSTR pPortName;
    LPWSTR pDriverName;
    LPWSTR pComment;
    LPWSTR pLocation;
    LPDEVMODEW pDevMode;
    LPWSTR pSepFile;
    LPWSTR pPrintProcessor;
    LPWSTR pDatatype;
    LPWSTR pParameters;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Attributes;
    DWORD Priority;
    DWORD DefaultPriority;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD Status;
    DWORD cJobs;
    DWORD AveragePPM;
};
static_assert(sizeof(PRINTER_INFO_2W) == 136);
static_assert(offsetof(PRINTER_INFO_2W, pDevMode) == 56 && offsetof(PRINTER_INFO_2W, Attributes) == 104 &&
              offsetof(PRINTER_INFO_2W, cJobs) == 128);

struct PRINTER_INFO_4W
{
    LPWSTR pPrinterName;
    LPWSTR pServerName;
    DWORD Attributes;
};
static_assert(sizeof(PRINTER_INFO_4W) == 24 && offsetof(PRINTER_INFO_4W, Attributes) == 16);

struct PRINTER_INFO_5W
{
    LPWSTR pPrinterName;
    LPWSTR pPortName;
    DWORD Attributes;
    DWORD DeviceNotSelectedTimeout;
    DWORD TransmissionRetryTimeout;
};
static_assert(sizeof(PRINTER_INFO_5W) == 32 && offsetof(PRINTER_INFO_5W, Attributes) == 16);

// Level 8: the printer's global default DEVMODE; level 9: the current user's own default.
struct PRINTER_INFO_8W
{
    LPDEVMODEW pDevMode;
};
struct PRINTER_INFO_9W
{
    LPDEVMODEW pDevMode;
};
static_assert(sizeof(PRINTER_INFO_8W) == 8 && sizeof(PRINTER_INFO_9W) == 8);

struct DRIVER_INFO_1W
{
    LPWSTR pName;
};
static_assert(sizeof(DRIVER_INFO_1W) == 8);

struct DRIVER_INFO_2W
{
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
};
static_assert(sizeof(DRIVER_INFO_2W) == 48 && offsetof(DRIVER_INFO_2W, pName) == 8);

struct DRIVER_INFO_3W
{
    DWORD cVersion;
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDriverPath;
    LPWSTR pDataFile;
    LPWSTR pConfigFile;
    LPWSTR pHelpFile;
    LPWSTR pDependentFiles; // NUL-separated list ended by a second NUL
    LPWSTR pMonitorName;
    LPWSTR pDefaultDataType;
};
static_assert(sizeof(DRIVER_INFO_3W) == 80 && offsetof(DRIVER_INFO_3W, pDependentFiles) == 56);

struct JOB_INFO_1W
{
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pDatatype;
    LPWSTR pStatus;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD TotalPages;
    DWORD PagesPrinted;
    SYSTEMTIME Submitted;
};
static_assert(sizeof(JOB_INFO_1W) == 96);
static_assert(offsetof(JOB_INFO_1W, pPrinterName) == 8 && offsetof(JOB_INFO_1W, Status) == 56 &&
              offsetof(JOB_INFO_1W, Submitted) == 76);

struct JOB_INFO_2W
{
    DWORD JobId;
    LPWSTR pPrinterName;
    LPWSTR pMachineName;
    LPWSTR pUserName;
    LPWSTR pDocument;
    LPWSTR pNotifyName;
    LPWSTR pDatatype;
    LPWSTR pPrintProcessor;
    LPWSTR pParameters;
    LPWSTR pDriverName;
    LPDEVMODEW pDevMode;
    LPWSTR pStatus;
    PSECURITY_DESCRIPTOR pSecurityDescriptor;
    DWORD Status;
    DWORD Priority;
    DWORD Position;
    DWORD StartTime;
    DWORD UntilTime;
    DWORD TotalPages;
    DWORD Size;
    SYSTEMTIME Submitted;
    DWORD Time;
    DWORD PagesPrinted;
};
static_assert(sizeof(JOB_INFO_2W) == 160);
static_assert(offsetof(JOB_INFO_2W, pDevMode) == 80 && offsetof(JOB_INFO_2W, Status) == 104 &&
              offsetof(JOB_INFO_2W, Size) == 128 && offsetof(JOB_INFO_2W, Submitted) == 132 &&
              offsetof(JOB_INFO_2W, PagesPrinted) == 152);

struct PORT_INFO_1W
{
    LPWSTR pName;
};
struct PORT_INFO_2W
{
    LPWSTR pPortName;
    LPWSTR pMonitorName;
    LPWSTR pDescription;
    DWORD fPortType;
    DWORD Reserved;
};
static_assert(sizeof(PORT_INFO_1W) == 8 && sizeof(PORT_INFO_2W) == 32);

struct DOC_INFO_1W
{
    LPWSTR pDocName;
    LPWSTR pOutputFile;
    LPWSTR pDatatype;
};
static_assert(sizeof(DOC_INFO_1W) == 24);

struct PRINTER_ENUM_VALUESW
{
    LPWSTR pValueName;
    DWORD cbValueName;
    DWORD dwType;
    LPBYTE pData;
    DWORD cbData;
};
static_assert(sizeof(PRINTER_ENUM_VALUESW) == 32 && offsetof(PRINTER_ENUM_VALUESW, pData) == 16);

// The Standard TCP/IP port monitor's "AddPort" record (XcvDataW), 964 bytes. Strings are
// NUL-terminated and zero-padded.
struct PORT_DATA_1
{
    WCHAR sztPortName[MAX_PORTNAME_LEN];
    DWORD dwVersion;
    DWORD dwProtocol;
    DWORD cbSize;
    DWORD dwReserved;
    WCHAR sztHostAddress[MAX_NETWORKNAME_LEN];
    WCHAR sztSNMPCommunity[MAX_SNMP_COMMUNITY_STR_LEN];
    DWORD dwDoubleSpool;
    WCHAR sztQueue[MAX_QUEUENAME_LEN];
    WCHAR sztIPAddress[MAX_IPADDR_STR_LEN];
    BYTE Reserved[PLV_PORT_DATA_RESERVED];
    DWORD dwPortNumber;
    DWORD dwSNMPEnabled;
    DWORD dwSNMPDevIndex;
};
static_assert(sizeof(PORT_DATA_1) == 964);
static_assert(offsetof(PORT_DATA_1, dwVersion) == 128 && offsetof(PORT_DATA_1, sztHostAddress) == 144 &&
              offsetof(PORT_DATA_1, sztSNMPCommunity) == 242 && offsetof(PORT_DATA_1, dwDoubleSpool) == 308 &&
              offsetof(PORT_DATA_1, sztQueue) == 312 && offsetof(PORT_DATA_1, sztIPAddress) == 378 &&
              offsetof(PORT_DATA_1, Reserved) == 410 && offsetof(PORT_DATA_1, dwPortNumber) == 952 &&
              offsetof(PORT_DATA_1, dwSNMPDevIndex) == 960);

// The names the wide build of the system gives these structures.
using PRINTER_DEFAULTS = PRINTER_DEFAULTSW;
using PPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;
using LPPRINTER_DEFAULTSW = PRINTER_DEFAULTSW*;
using PRINTER_INFO_1 = PRINTER_INFO_1W;
using PRINTER_INFO_2 = PRINTER_INFO_2W;
using PRINTER_INFO_4 = PRINTER_INFO_4W;
using PRINTER_INFO_5 = PRINTER_INFO_5W;
using PRINTER_INFO_8 = PRINTER_INFO_8W;
using PRINTER_INFO_9 = PRINTER_INFO_9W;
using PPRINTER_INFO_2W = PRINTER_INFO_2W*;
using PPRINTER_INFO_4W = PRINTER_INFO_4W*;
using PPRINTER_INFO_5W = PRINTER_INFO_5W*;
using DRIVER_INFO_1 = DRIVER_INFO_1W;
using DRIVER_INFO_2 = DRIVER_INFO_2W;
using DRIVER_INFO_3 = DRIVER_INFO_3W;
using PDRIVER_INFO_1W = DRIVER_INFO_1W*;
using PDRIVER_INFO_3W = DRIVER_INFO_3W*;
using JOB_INFO_1 = JOB_INFO_1W;
using JOB_INFO_2 = JOB_INFO_2W;
using PJOB_INFO_1W = JOB_INFO_1W*;
using PJOB_INFO_2W = JOB_INFO_2W*;
using PORT_INFO_1 = PORT_INFO_1W;
using PORT_INFO_2 = PORT_INFO_2W;
using DOC_INFO_1 = DOC_INFO_1W;
using PRINTER_ENUM_VALUES = PRINTER_ENUM_VALUESW;
using PPRINTER_ENUM_VALUESW = PRINTER_ENUM_VALUESW*;
using PPORT_DATA_1 = PORT_DATA_1*;

// --- printers -------------------------------------------------------------------------------

// Opens a handle (the caller closes it with ClosePrinter). Names:
//   "<printer>" or "\\<this computer>\<printer>"  a printer
//   null or empty                                  the local print server
//   ",XcvMonitor Local Port", ",XcvMonitor Standard TCP/IP Port"  a port monitor (XcvDataW)
// pDefault may give the handle's data type and DEVMODE (copied; used for jobs started through
// the handle) and the desired access (0: PRINTER_ACCESS_USE, or SERVER_ACCESS_ENUMERATE for
// the server). Failures: ERROR_INVALID_PRINTER_NAME for an unknown printer,
// ERROR_ACCESS_DENIED when the user may not have the rights asked for, ERROR_INVALID_DATATYPE,
// ERROR_INVALID_PARAMETER (a DEVMODE smaller than PLV_MIN_DEVMODE_SIZE, no phPrinter).
// *phPrinter is null after a failure.
BOOL OpenPrinterW(LPCWSTR pPrinterName, LPHANDLE phPrinter, const PRINTER_DEFAULTSW* pDefault);

// Closes a handle; a document still open on it is ended as by EndDocPrinter. FALSE with
// ERROR_INVALID_HANDLE for a handle that is not open.
BOOL ClosePrinter(HANDLE hPrinter);

// Information on the printer at level 1, 2, 4, 5, 8 or 9 (ERROR_INVALID_LEVEL otherwise).
// Level 2's pDevMode is the current user's own default when one is set, else the printer's
// global one; level 8 always the global one; level 9 the user's own or null. A printer without
// a DEVMODE gives a null pDevMode. pServerName is null (local printers). A handle of a printer
// deleted since gives ERROR_INVALID_HANDLE.
BOOL GetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD cbBuf, LPDWORD pcbNeeded);

// Changes the printer. Level 2 (administer right): every non-null text field replaces the
// current one (a new pPrinterName renames the printer; port, driver and print processor must
// exist: ERROR_UNKNOWN_PORT, ERROR_UNKNOWN_PRINTER_DRIVER, ERROR_UNKNOWN_PRINTPROCESSOR);
// a non-null pDevMode becomes the global DEVMODE; Attributes (the local bit is kept),
// priorities and times are taken; Status, cJobs and the security descriptor are ignored.
// Level 8 (administer right): the global DEVMODE (pDevMode must be given). Level 9 (use
// right): the current user's own DEVMODE; null removes it. Command must be 0
// (ERROR_INVALID_PARAMETER otherwise). A DEVMODE must be at least PLV_MIN_DEVMODE_SIZE
// bytes; dmSize + dmDriverExtra bytes are copied. Nothing changes on failure.
BOOL SetPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pPrinter, DWORD Command);

// The local printers (Flags PRINTER_ENUM_LOCAL, or PRINTER_ENUM_NAME with a null or empty
// name or this computer's name) at level 1, 2, 4 or 5, in name order. Connections and remote
// printers do not exist here: other flags give no printers. Another server's name gives
// ERROR_INVALID_NAME. *pcReturned is 0 whenever the call fails.
BOOL EnumPrintersW(DWORD Flags, LPCWSTR Name, DWORD Level, LPBYTE pPrinterEnum, DWORD cbBuf,
                   LPDWORD pcbNeeded, LPDWORD pcReturned);

// Adds a local printer from a PRINTER_INFO_2W (level 2 only; pName null, empty or this
// computer). pPrinterName, pPortName, pDriverName and pPrintProcessor are required; the
// printer gets PRINTER_ATTRIBUTE_LOCAL and keeps the given DEVMODE as its global one (without
// one it has none until one is set). Returns a handle with PRINTER_ALL_ACCESS (the caller
// closes it), or null with ERROR_PRINTER_ALREADY_EXISTS, ERROR_INVALID_PRINTER_NAME (empty,
// or holding '\' or ','), ERROR_UNKNOWN_PORT, ERROR_UNKNOWN_PRINTER_DRIVER,
// ERROR_UNKNOWN_PRINTPROCESSOR, ERROR_INVALID_DATATYPE, ERROR_ACCESS_DENIED (the user is not an
// administrator).
HANDLE AddPrinterW(LPCWSTR pName, DWORD Level, LPBYTE pPrinter);

// Deletes the printer of the handle with its data and jobs (their spool files too) and the
// users' own DEVMODEs for it. A job whose bytes are travelling to the port (JOB_STATUS_PRINTING)
// cannot be taken back: the printer then stays with PRINTER_STATUS_PENDING_DELETION (and so does
// its driver's use) and goes, with its remaining jobs, when the last printing job has ended. Needs DELETE (part of PRINTER_ALL_ACCESS): ERROR_ACCESS_DENIED
// otherwise. The handle must still be closed.
BOOL DeletePrinter(HANDLE hPrinter);

// --- drivers --------------------------------------------------------------------------------

// The driver of the printer at level 1, 2 or 3 for the environment (null: "Windows x64";
// another one gives ERROR_UNKNOWN_PRINTER_DRIVER). File names are full paths in the installed
// driver folder; pDependentFiles is the list of full paths, or null when the driver has none;
// pHelpFile, pMonitorName and pDefaultDataType are null when the driver has none.
BOOL GetPrinterDriverW(HANDLE hPrinter, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverInfo, DWORD cbBuf,
                       LPDWORD pcbNeeded);

// Installs a driver from a DRIVER_INFO_3W (or DRIVER_INFO_2W: level 2 or 3), replacing the
// record of one with the same name. cVersion must be 3, or 2 or 0 (older drivers, whose files
// lie in the driver folder's sub folder "2" or in the driver folder itself; the record keeps
// the version and GetPrinterDriverW's paths name that folder); pName, pDriverPath, pDataFile and
// pConfigFile are required. Each file (driver, data, configuration, help, dependent) is given
// as a full Windows path to copy from, or as a bare name found in the driver folder or in its
// installed sub folder; it is copied into the installed sub folder under its bare name
// (APD_COPY_NEW_FILES: only when missing there or older than the source). The record keeps
// the bare names. Needs the administrator setting (ERROR_ACCESS_DENIED). Failures:
// ERROR_FILE_NOT_FOUND for a missing file (nothing is registered), ERROR_INVALID_ENVIRONMENT,
// ERROR_INVALID_LEVEL, ERROR_INVALID_PARAMETER.
BOOL AddPrinterDriverExW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo, DWORD dwFileCopyFlags);
// AddPrinterDriverExW with APD_COPY_NEW_FILES.
BOOL AddPrinterDriverW(LPCWSTR pName, DWORD Level, LPBYTE pDriverInfo);

// The driver folder for the environment (level 1): "C:\Windows\System32\spool\drivers\x64"
// as a NUL-terminated wide string; the folder and its installed sub folder "3" exist
// afterwards. The size protocol is the one above.
BOOL GetPrinterDriverDirectoryW(LPCWSTR pName, LPCWSTR pEnvironment, DWORD Level, LPBYTE pDriverDirectory,
                                DWORD cbBuf, LPDWORD pcbNeeded);

// Removes a driver's record (its files stay). ERROR_UNKNOWN_PRINTER_DRIVER when it is not
// installed, ERROR_PRINTER_DRIVER_IN_USE while a printer uses it, ERROR_ACCESS_DENIED for a
// user who is not an administrator.
BOOL DeletePrinterDriverW(LPCWSTR pName, LPCWSTR pEnvironment, LPCWSTR pDriverName);

// --- ports ----------------------------------------------------------------------------------

// The ports at level 1 or 2, in name order: the local ports ("FILE:" and those added through
// the Local Port monitor; monitor and description "Local Port") and the Standard TCP/IP ports
// (monitor and description "Standard TCP/IP Port").
BOOL EnumPortsW(LPCWSTR pName, DWORD Level, LPBYTE pPort, DWORD cbBuf, LPDWORD pcbNeeded, LPDWORD pcReturned);

// A command to a port monitor through a handle from OpenPrinterW(",XcvMonitor <monitor>").
// "AddPort": the Local Port monitor takes the port's name as a NUL-terminated wide string
// ("FILE:"-style names, or a file path); the Standard TCP/IP Port monitor takes a PORT_DATA_1
// (its name, host address or IP address, protocol and port number are kept). The call answers
// TRUE when the monitor understood the command; the monitor's own answer goes to *pdwStatus:
// ERROR_SUCCESS, ERROR_ALREADY_EXISTS for a port that exists, ERROR_INVALID_PARAMETER for a
// bad record, ERROR_ACCESS_DENIED when the handle lacks SERVER_ACCESS_ADMINISTER,
// ERROR_INVALID_FUNCTION for an unknown command. *pcbOutputNeeded is 0. FALSE with
// ERROR_INVALID_HANDLE for a handle that is not a monitor's.
BOOL XcvDataW(HANDLE hXcv, LPCWSTR pszDataName, const BYTE* pInputData, DWORD cbInputData, LPBYTE pOutputData,
              DWORD cbOutputData, LPDWORD pcbOutputNeeded, LPDWORD pdwStatus);

// --- jobs -----------------------------------------------------------------------------------

// Starts a job on the printer (level 1, DOC_INFO_1W; use right) and returns its id, or 0 on
// failure. The data type is the document's, else the handle's, else the printer's ("RAW"
// when none); an unknown one gives ERROR_INVALID_DATATYPE. The job's DEVMODE is the handle's,
// else the printer's default (as GetPrinterW level 2 gives it). Its user is the current user,
// its machine "\\" + this computer's name. A non-empty pOutputFile (a Windows path) is where
// the job goes instead of the port. A handle holds one open document at a time:
// ERROR_INVALID_PRINTER_STATE while one is open.
DWORD StartDocPrinterW(HANDLE hPrinter, DWORD Level, LPBYTE pDocInfo);
// Pages of the open document; EndPagePrinter counts one more page. ERROR_SPL_NO_STARTDOC
// without an open document.
BOOL StartPagePrinter(HANDLE hPrinter);
BOOL EndPagePrinter(HANDLE hPrinter);
// Appends the bytes to the open document's spool file; *pcWritten receives the number written.
// ERROR_SPL_NO_STARTDOC without an open document, ERROR_PRINT_CANCELLED once the job was
// deleted.
BOOL WritePrinter(HANDLE hPrinter, LPVOID pBuf, DWORD cbBuf, LPDWORD pcWritten);
// Test seam: every WritePrinter call on an open document is reported to `observer` (null: no
// one) with its handle and the bytes it was asked to write, before it writes. Process-wide.
using PlvWritePrinterObserver = void (*)(HANDLE hPrinter, DWORD cbBuf);
void PlvSetWritePrinterObserver(PlvWritePrinterObserver observer);
// Ends the open document: the job leaves the spooling state with its size and page count and
// is delivered (see "Where jobs go" above). ERROR_PRINT_CANCELLED when the job was deleted
// meanwhile; a failed delivery is no failure of the call but the job's error status.
BOOL EndDocPrinter(HANDLE hPrinter);
// Deletes the open document's job. ERROR_SPL_NO_STARTDOC without one.
BOOL AbortPrinter(HANDLE hPrinter);
// The print processor's read of a queued job (what OpenPrinterW on "Printer, Job N" and
// ReadPrinter give it): the whole spool file of the job `jobId` of the printer of `hPrinter`.
// FALSE with ERROR_INVALID_PARAMETER for no such job or a null `data`, ERROR_BUSY while the job
// is still being spooled, ERROR_ACCESS_DENIED for a job the caller may not change, and the
// file's error when it cannot be read.
BOOL PlvReadSpooledJob(HANDLE hPrinter, DWORD jobId, std::vector<BYTE>* data);

// A job of the printer at level 1 or 2 (ERROR_INVALID_PARAMETER for a job that is not one of
// the printer's). Position counts from 1 in queue order; Size is the spool file's size.
BOOL GetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD cbBuf, LPDWORD pcbNeeded);
// Changes a job. Level 0 with a command: JOB_CONTROL_PAUSE, _RESUME, _RESTART (the status),
// _CANCEL and _DELETE (the job and its spool file go; a job whose bytes are travelling shows
// JOB_STATUS_DELETING until its delivery has ended, which then takes it away). Level 1 with command 0: Priority
// (MIN_PRIORITY to MAX_PRIORITY), Position (JOB_POSITION_UNSPECIFIED keeps it; otherwise the
// job moves there in its printer's queue) and the non-null pDocument, pUserName, pDatatype
// and pStatus. ERROR_ACCESS_DENIED unless the handle has the administer right or the current
// user owns the job.
BOOL SetJobW(HANDLE hPrinter, DWORD JobId, DWORD Level, LPBYTE pJob, DWORD Command);
// The printer's jobs at level 1 or 2 in queue order, from index FirstJob, at most NoJobs.
BOOL EnumJobsW(HANDLE hPrinter, DWORD FirstJob, DWORD NoJobs, DWORD Level, LPBYTE pJob, DWORD cbBuf,
               LPDWORD pcbNeeded, LPDWORD pcReturned);

// --- printer data ---------------------------------------------------------------------------
// Values under the printer's data keys (see above), with the registry's types and rules:
// names compare without regard to case, values keep their creation order, the bytes are kept
// as given. Readers need the use right, writers and deleters the administer right
// (ERROR_ACCESS_DENIED). A key name must not be empty for the value calls
// (ERROR_INVALID_PARAMETER). A missing key or value gives ERROR_FILE_NOT_FOUND; a handle that
// is not a printer's, ERROR_INVALID_HANDLE.

// Reads a value: *pType (when given) receives its type and *pcbNeeded its size; a buffer
// smaller than the value (or none with a non-empty value) gives ERROR_MORE_DATA and is left
// as it was.
DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                        DWORD nSize, LPDWORD pcbNeeded);
DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded);
// Writes a value, creating the key and its parents as needed.
DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, const BYTE* pData,
                        DWORD cbData);
DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData);
DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName);
DWORD DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName);
// The value of "PrinterDriverData" at dwIndex: its name (cbValueName is the name buffer's size
// in bytes; *pcbValueName receives the name's size with its NUL), type and data. With both
// buffer sizes 0 the call answers, for an index that exists, the largest name and data sizes
// of the key. ERROR_MORE_DATA when either does not fit, ERROR_NO_MORE_ITEMS past the end.
DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                       LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData);
// Every value of a key as an array of PRINTER_ENUM_VALUESW with the names and data packed
// after it; *pnEnumValues receives their number. ERROR_MORE_DATA with the size in
// *pcbEnumValues when the buffer is smaller.
DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                         LPDWORD pcbEnumValues, LPDWORD pnEnumValues);
// The sub keys of a key (an empty name: the printer's top-level data keys) as a NUL-separated
// list ended by a second NUL (a single NUL when there are none), in key order; cbSubkey and
// *pcbSubkey in bytes; ERROR_MORE_DATA when the buffer is smaller.
DWORD EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey, LPDWORD pcbSubkey);
// Deletes a data key with everything below it (an empty name: every data key of the printer).
DWORD DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName);

// --- forms ----------------------------------------------------------------------------------
// The print server's forms database, shared by every printer and user of the machine. Sizes and
// imageable areas are in micrometres (thousandths of a millimetre); the imageable area is a
// rectangle measured from the sheet's top-left corner (y runs downward).
//
// The database lists the built-in forms of the system first: 118 forms in the order of the
// DEVMODE paper codes, so that the form at 1-based position n is the paper of dmPaperSize n
// ("Letter" at 1, "A4" at 9, ... "PRC Envelope #10 Rotated" at 118; the codes 48 and 49, which
// name no paper, hold the place-keeping forms "Reserved48" and "Reserved49"). They are the
// spooler's own table: they carry FORM_BUILTIN and cannot be changed or deleted. After them come
// the forms added with AddFormW (user forms, FORM_USER, and forms a driver registers for its
// printer, FORM_PRINTER), in the order they were added; a form deleted and added again moves to
// the end. Added forms are kept as REG_BINARY values, one per form and named by it, of the key
// HKEY_LOCAL_MACHINE\SYSTEM\CurrentControlSet\Control\Print\Forms, whose last-write time
// therefore changes with every add, change and delete; the key is made with the machine's first
// printer (AddPrinterW) and stays. A value there that is not a form record
// of this spooler, or that takes a built-in form's name, is not a form.
//
// Names are compared without regard to ASCII case, as the registry compares them, and keep the
// spelling they were added with. Every change is one transaction of the machine database: two
// processes changing forms at once each see the other's committed forms, and of two adds of one
// name exactly one succeeds.
//
// Handles: a printer handle (any right) or the print server's handle (OpenPrinterW with a null
// name); the forms are the same through either. Reading needs nothing more. Adding, changing
// and deleting need the server's administer right, which the spooler checks against the user
// (the platform setting "UserIsAdmin"), not against the handle: ERROR_ACCESS_DENIED otherwise.
// A monitor's handle, a closed one or one of a printer deleted since gives ERROR_INVALID_HANDLE.

inline constexpr DWORD FORM_USER = 0x00000000;
inline constexpr DWORD FORM_BUILTIN = 0x00000001;
inline constexpr DWORD FORM_PRINTER = 0x00000002;
// How FORM_INFO_2W names its display text.
inline constexpr DWORD STRING_NONE = 0x00000001;
inline constexpr DWORD STRING_MUIDLL = 0x00000002;
inline constexpr DWORD STRING_LANGPAIR = 0x00000004;

using SIZEL = SIZE;

struct FORM_INFO_1W
{
    DWORD Flags;
    LPWSTR pName;
    SIZEL Size;
    RECTL ImageableArea;
};
static_assert(sizeof(FORM_INFO_1W) == 40 && offsetof(FORM_INFO_1W, pName) == 8 &&
              offsetof(FORM_INFO_1W, Size) == 16 && offsetof(FORM_INFO_1W, ImageableArea) == 24);

struct FORM_INFO_2W
{
    DWORD Flags;
    LPCWSTR pName;
    SIZEL Size;
    RECTL ImageableArea;
    LPCSTR pKeyword;
    DWORD StringType;
    LPCWSTR pMuiDll;
    DWORD dwResourceId;
    LPCWSTR pDisplayName;
    LANGID wLangId;
};
static_assert(sizeof(FORM_INFO_2W) == 88 && offsetof(FORM_INFO_2W, pKeyword) == 40 &&
              offsetof(FORM_INFO_2W, StringType) == 48 && offsetof(FORM_INFO_2W, pMuiDll) == 56 &&
              offsetof(FORM_INFO_2W, dwResourceId) == 64 && offsetof(FORM_INFO_2W, pDisplayName) == 72 &&
              offsetof(FORM_INFO_2W, wLangId) == 80);

using FORM_INFO_1 = FORM_INFO_1W;
using FORM_INFO_2 = FORM_INFO_2W;
using PFORM_INFO_1W = FORM_INFO_1W*;
using PFORM_INFO_2W = FORM_INFO_2W*;

// Every form at level 1 or 2 (ERROR_INVALID_LEVEL otherwise), in database order (see above),
// with the size protocol of the calls above; *pcReturned is 0 whenever the call fails. At
// level 2 a built-in form has its name in ASCII as pKeyword and as pDisplayName, StringType
// STRING_LANGPAIR and wLangId 0x0409; an added form has what it was added with (a form added
// at level 1: its name in UTF-8 as pKeyword, STRING_NONE, null pMuiDll and pDisplayName).
BOOL EnumFormsW(HANDLE hPrinter, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded,
                LPDWORD pcReturned);
// One form by name at level 1 or 2, as EnumFormsW gives it. ERROR_INVALID_FORM_NAME when there
// is none, ERROR_INVALID_PARAMETER for a null name.
BOOL GetFormW(HANDLE hPrinter, LPCWSTR pFormName, DWORD Level, LPBYTE pForm, DWORD cbBuf, LPDWORD pcbNeeded);
// Adds a form from a FORM_INFO_1W or FORM_INFO_2W (level 1 or 2). Checks, in order:
// ERROR_INVALID_LEVEL; ERROR_ACCESS_DENIED; ERROR_INVALID_PARAMETER for a missing record, a
// missing or empty name, Flags other than FORM_USER or FORM_PRINTER, and at level 2 a missing
// pKeyword or a StringType that is not one of the three (STRING_MUIDLL needs pMuiDll,
// STRING_LANGPAIR pDisplayName); ERROR_INVALID_FORM_SIZE unless the size is positive and the
// imageable area is a non-empty rectangle inside the sheet; ERROR_FILE_EXISTS when a form of
// that name (in any case, built-in ones included) exists. Nothing is added on failure.
BOOL AddFormW(HANDLE hPrinter, DWORD Level, LPBYTE pForm);
// Changes the form named pFormName to the record's flags, size and imageable area (level 2:
// and its keyword and display strings); the record's pName is not read, so a form keeps its
// name and its place. The checks of AddFormW, then ERROR_INVALID_FORM_NAME for a form that does
// not exist and ERROR_INVALID_PARAMETER for a built-in form.
BOOL SetFormW(HANDLE hPrinter, LPCWSTR pFormName, DWORD Level, LPBYTE pForm);
// Deletes an added form. ERROR_ACCESS_DENIED, ERROR_INVALID_PARAMETER for a null or empty name,
// ERROR_INVALID_FORM_NAME for a form that does not exist, ERROR_INVALID_PARAMETER for a
// built-in form.
BOOL DeleteFormW(HANDLE hPrinter, LPCWSTR pFormName);

// --- platform helpers -----------------------------------------------------------------------

// The spooler reports this computer as PlvComputerName() (platform/system.h).

// --- print monitors and the default printer --------------------------------------------------

struct MONITOR_INFO_2W
{
    LPWSTR pName;
    LPWSTR pEnvironment;
    LPWSTR pDLLName;
};

inline constexpr DWORD ERROR_UNKNOWN_PRINT_MONITOR = 3000;
inline constexpr DWORD ERROR_PRINT_MONITOR_ALREADY_INSTALLED = 3006;
inline constexpr DWORD ERROR_PRINT_MONITOR_IN_USE = 3008;

// Registers a print monitor (level 2) as the key "<name>" of
// "SYSTEM\CurrentControlSet\Control\Print\Monitors" with its "Driver" (the library's bare name, which must lie in the system folder:
// ERROR_MOD_NOT_FOUND otherwise). ERROR_PRINT_MONITOR_ALREADY_INSTALLED for a name registered
// already, ERROR_INVALID_ENVIRONMENT, ERROR_INVALID_LEVEL, ERROR_INVALID_PARAMETER,
// ERROR_ACCESS_DENIED for a user who is not an administrator. The spooler's own monitors
// ("Local Port", "Standard TCP/IP Port", "USB Monitor") are built in and cannot be added.
BOOL AddMonitorW(LPWSTR pName, DWORD Level, LPBYTE pMonitors);
// Removes a monitor that AddMonitorW registered. ERROR_UNKNOWN_PRINT_MONITOR when there is none
// of that name, ERROR_PRINT_MONITOR_IN_USE while an installed driver names it.
BOOL DeleteMonitorW(LPWSTR pName, LPWSTR pEnvironment, LPWSTR pMonitorName);

// The user's default printer: the value "Device" of HKEY_CURRENT_USER
// "Software\Microsoft\Windows NT\CurrentVersion\Windows", "<printer>,winspool,<port>". SetDefaultPrinterW needs an existing printer
// (ERROR_INVALID_PRINTER_NAME); GetDefaultPrinterW answers ERROR_FILE_NOT_FOUND when none is set
// and ERROR_INSUFFICIENT_BUFFER (with *pcchBuffer, in characters with the NUL) when it does not fit.
BOOL SetDefaultPrinterW(LPCWSTR pszPrinter);
BOOL GetDefaultPrinterW(LPWSTR pszBuffer, LPDWORD pcchBuffer);

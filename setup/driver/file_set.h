#pragma once
// The files of the printer driver package for each kind, where the installer takes each one
// from and where it puts it, and the Windows class of the machine they are chosen by.

#include "platform/types.h"

#include <string>

namespace Setup {

enum EKind : int
{
    KindUsb = 0,
    KindNetwork = 1,
};

// The Windows class (`OsCode`) of a version and processor architecture (0 x86, 9 x64,
// 6 IA-64): 1 to 12 for the known versions, 0 for an unknown minor version of a known major
// one; any other major version, and another architecture with 6.x or 10.0, leave `current`.
BYTE OsCodeFor(DWORD major, DWORD minor, WORD architecture, BYTE current);
// The 64-bit classes: 8, 9, 11 and 12.
bool Is64BitOsCode(BYTE code);
// The processor folder below the package folder ("print\amd64", "print\ia64", "print\i386") and
// the print environment of a class; both empty for class 0 and above 12.
std::u16string ProcessorFolderFor(BYTE code);
std::u16string EnvironmentFor(BYTE code);

// The files, in the order the driver files are copied.
enum EFile : int
{
    FileUnidrv,
    FileUnidrvUi,
    FileHelp,
    FileUnires,
    FileStdNames,
    FileStdDataTypes,
    FileStdSchema,
    FileStdSchemaEx,
    FileDataGpd,
    FileDataIni,
    FilePui,
    FileDrv,
    FileResource,
    FileTtfSub,
    FilePclXlDll,
    FilePclXlGpd,
    FileP6Font,
    FilePjl,
    FileP6Disp,
    FilePcl5eRes,
    FilePcl6Res,
    FileLanguageMonitor,
    FileStatusMonitor,
    FileLogTool,
    FileMonitorSettings,
    FileCount
};
// The driver files proper: FileUnidrv up to FileResource and on to FilePcl6Res (21 files).
inline constexpr int kDriverFileCount = 21;

// Where a file is taken from below the package folder.
enum class ESource
{
    Processor, // the processor folder
    Print,     // "print"
    UniresOfKind, // the processor folder for USB, "print" for the network kind
};

// Its place in DriverInfo (network kind).
enum class ERole
{
    None,
    DriverPath,
    ConfigFile,
    HelpFile,
    DataFile,
    Dependent,
};

struct CFileRow
{
    const char16_t* usbName;
    const char16_t* networkName;
    ESource source;
    int position;  // the progress position of its copy into the driver folder (0: none)
    ERole role;
    int dependent; // 1 to 17 for ERole::Dependent
};

const CFileRow& FileRow(EFile file);
const char16_t* FileName(EFile file, int kind);

// Names of the files that the program folder, the database folder and the folder "ZORV" hold
// beside the file set.
inline constexpr char16_t kVendorFolder[] = u"ZORV";
inline constexpr char16_t kProgramSubfolder[] = u"K7WB";
inline constexpr char16_t kPrintFolder[] = u"print";
inline constexpr char16_t kNetworkInf[] = u"plvinfnet.INF";
inline constexpr char16_t kUsbInf[] = u"plvinfusb.INF";
// The [Strings] OEM_SCAN of the scan interface's INF, by which its kept copies are found.
inline constexpr char16_t kScanInfText[] = u"ZORV RX7300LV SCAN";
inline constexpr char16_t kDatabaseFolder[] = u"RX7300LV";
inline constexpr char16_t kDatabaseFile[] = u"RX7300LV.MDB";
inline constexpr char16_t kVendorDataFile[] = u"ZORVPRINTER.DAT";
inline constexpr char16_t kGetIpTool[] = u"RX7300LV_GETIP.exe";
inline constexpr char16_t kNetConfigTool[] = u"plvnetcfg.exe";
inline constexpr char16_t kPortConfigTool[] = u"plvportcfg.EXE";
inline constexpr char16_t kManual[] = u"RX7300LV_使用说明书.pdf";
inline constexpr char16_t kNetworkPrintLog[] = u"RX7300LV_EXEPrintLog_NET.DLL";
inline constexpr char16_t kUsbPrintLog[] = u"RX7300LV_EXEPrintLog.DLL";
inline constexpr char16_t kStatusLibrary[] = u"plvstat.dll";
inline constexpr char16_t kNetworkScanProgram[] = u"ZORV_WB_K7_Scan.exe";
inline constexpr char16_t kUsbDriverSubfolder[] = u"zorv_KXV600B4228";
inline constexpr char16_t kFallbackInstaller[] = u"plvdrvadd.exe";

// The model names of the two kinds, and what the removal knows of each.
inline constexpr char16_t kUsbModel[] = u"RX7300LV";
inline constexpr char16_t kNetworkModel[] = u"RX7300LV LAN";
inline constexpr char16_t kNetworkLanguageMonitor[] = u"RX7300LV_NET MONITOR Language Monitor";
inline constexpr char16_t kUsbLanguageMonitor[] = u"RX7300LV Language Monitor";
inline constexpr char16_t kUsbRunValue[] = u"RX7300LVPrinterState";
inline constexpr char16_t kNetworkRunValue[] = u"RX7300LV_NETPrinterState";
inline constexpr char16_t kRunKey[] = u"SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\Run";
inline constexpr char16_t kMonitorSection[] = u"DRVSTM_RX7300LV";
inline constexpr char16_t kPortInUseKey[] = u"PrintPortInUse";

} // namespace Setup

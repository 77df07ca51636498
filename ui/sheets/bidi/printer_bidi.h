#pragma once
// The "Printer Bidi" values that the sheets share with the outside status program, below the
// printer's key in the current user's registry (GetPrinterUserKey + "\Printer Bidi").
//
// "ReferenceCounter" (REG_DWORD) counts the open document sheets of the printer, so that the
// status program knows while one is open. Sheets of several processes count on the same value:
// each update reads and writes it as one step under a named mutex of the printer's user key, so
// that two sheets opened at once keep both counts.

#include "platform/types.h"

#include <string>
#include <string_view>

namespace Zqpf {

inline constexpr char16_t kPrinterBidiSubKey[] = u"Printer Bidi";

// Where a sheet reaches its printer's status values: the printer and the sub-key.
struct PrinterUserSubKey
{
    HANDLE printer = nullptr;
    std::u16string subKey = kPrinterBidiSubKey;
};

// "ReferenceCounter" plus 1 (a missing value counts as 0); true when the write succeeded.
bool IncrementBidiReferenceCounter(const PrinterUserSubKey& record);
// "ReferenceCounter" minus 1; false, nothing written, when the value is missing or 0.
bool DecrementBidiReferenceCounter(const PrinterUserSubKey& record);

} // namespace Zqpf

namespace Zqpf {

class IDataMgr;

// Writes the values the status program reads, in this order, stopping at the first that fails
// (the values before it stay written): "DeviceAddress" (the feature "NetworkAddress"),
// "SNMPCNString" (the feature "CommunityName", scrambled as every store keeps it; an empty
// community as the empty text), "DataFileName" ("*BidiDAT:"), "IldamarFileName"
// ("*DeviceDLL:"), "HelpFileID" (the file name of the driver's ".chm" file, then ",11250") and
// "PollingInterval" (10). True when every value was written.
bool WriteBidiRegistryValues(const PrinterUserSubKey& record, IDataMgr* data);

// `argument` as one argument of a command line, in double quotes, by the rules that
// CommandLineToArgvW reads back: a run of backslashes before a quote (or the closing quote)
// doubled, a quote as \".
std::u16string QuoteCommandLineArgument(std::u16string_view argument);

// True for a bare file name: not empty, no separator or drive, not "." or "..".
bool IsBareFileName(std::u16string_view name);

// The status program of "*BidiEXE:" for the printer. Callers make it where they need it and
// fill it with Initialize.
class CBidiExe
{
public:
    CBidiExe() = default;
    virtual ~CBidiExe() = default;

    // The printer of `data`, its name (level 4) and the program: the driver's folder (the
    // description's) and the bare file name of "*BidiEXE:". False when any of them is missing,
    // or the keyword's value is no bare file name.
    bool Initialize(IDataMgr* data);
    // Starts the program with the printer's name as its one argument, and "-u" after it with
    // `userStart`. True when the shell started it.
    virtual bool Execute(bool userStart);

    const std::u16string& ProgramPath() const { return m_program; }

private:
    HANDLE m_printer = nullptr;
    std::u16string m_printerName;
    std::u16string m_program;
};

// The status program started for the user (with "-u"); nothing when it is unknown.
void OpenStatusProgram(IDataMgr* data);

} // namespace Zqpf

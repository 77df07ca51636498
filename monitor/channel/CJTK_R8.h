#pragma once
// The monitor's query layer over the printer channel: the query words of the window's buttons,
// the state from the outside status library, and the batch modes that run without a window
// (the commands of DRVCMD, and the device facts into DRVGET and DRVSET).
//
// Every value written goes to the settings data file, as the driver side reads it back.
// Single-threaded, like the channel it uses.

#include "monitor/channel/CStatusLibrary.h"
#include "monitor/channel/reply_parser.h"

#include "platform/types.h"

#include <string>
#include <string_view>

class CTolvyUsb;

class CJTK_R8
{
public:
    // The query words.
    static constexpr std::string_view kCancelJob = "CancelJob?";
    static constexpr std::string_view kMismatchPageAdd = "MismatchPageAdd?";
    static constexpr std::string_view kMismatchPageDelete = "MismatchPageDelete?";
    static constexpr std::string_view kContinuePrint = "ContinuePrint?";
    static constexpr std::string_view kRetryCurrentPage = "RetryCurrentPage?";
    static constexpr std::string_view kGoNextPage = "GoNextPage?";
    // The commands of DRVCMD: at most this many, each at most this long.
    static constexpr int kMaxCommands = 10;
    static constexpr DWORD kCommandWidth = 62;
    // The driver whose printers' jobs CancelPrintingJob cancels.
    static constexpr char16_t kDriverName[] = u"RX7300LV_NET";

    // `settingsFile` and `messageFile` are the paths of the two data files (borrowed channel).
    CJTK_R8(CTolvyUsb& channel, std::u16string settingsFile, std::u16string messageFile);

    const std::u16string& SettingsFile() const { return m_settingsFile; }
    const std::u16string& MessageFile() const { return m_messageFile; }
    CTolvyUsb& Channel() { return m_channel; }

    // The outside status library (loaded by the status window from the program's folder).
    CStatusLibrary& StatusLibrary() { return m_statusLibrary; }

    // The printer's state from the status library: when it filled the record for the printer of
    // "PrintPortInUse", its status line follows the record; otherwise (no library, a failed call,
    // no unicast address, a record no rule matches) the line stays as it was, empty before the
    // first success. The line is parsed into the channel's codes. 1 when they hold a code.
    int StatusFromLibrary();
    const std::string& StatusLine() const { return m_statusLine; }

    // The command words, each Query(word, 3) on the channel; its result.
    int CancelJob();
    int MismatchPageAdd();
    int MismatchPageDelete();
    int ContinuePrint();
    int RetryCurrentPage();
    int GoNextPage();

    // Command batch: DRVCMD "Run" = 1, then each of "Cmd1" ... up to "MaxCount" (at most
    // kMaxCommands) is sent with ";" appended, with up to three attempts of Query(command, 1)
    // each checked for an acknowledgement (reply check 23). A command that does not go through
    // shows the error box "ERROR!" "Flash Writing Error"; one longer than kCommandWidth is not
    // sent at all (never cut) and counts as failed, an empty one as failed without a box. Then
    // "Result" = 1 when every command went through (0 also when there was none) and "Run" = 0.
    // Answers the result.
    int CommandBatch();
    // Information batch: the firmware versions ("Version?"), then the device facts ("Features?",
    // "SER.Features?", "CSICValues?", "OPCValues?", "USBInfo?") into DRVGET and DRVSET, then one
    // "Status?"; each step only after the one before succeeded. 1 when the status reply held a
    // code.
    int InformationBatch();
    // Driver batch: the same without the final status query; 1 when every fact query succeeded.
    int DriverBatch();

    // DRVGET "TonerPartNumber" and "OPCPartNumber" as the last information batch wrote them.
    std::u16string TonerPartNumber() const;
    std::u16string OPCPartNumber() const;

    // Cancels, through the print spooler, the job that is printing on a printer whose driver is
    // kDriverName; true when one was cancelled.
    bool CancelPrintingJob() const;

    // Waits `milliseconds` on the calling thread while its window messages are handled (the
    // windows repaint, clicks are answered); a quit message met on the way is posted again when
    // the wait is over.
    static void Wait(DWORD milliseconds);

private:
    int DeviceFacts(bool finalStatus);
    void WriteFact(const Stm::SReplyCode& entry);
    void WriteGet(const char16_t* key, std::u16string_view value) const;
    void WriteSet(const char16_t* key, std::u16string_view value) const;

    CTolvyUsb& m_channel;
    std::u16string m_settingsFile;
    std::u16string m_messageFile;
    CStatusLibrary m_statusLibrary;
    std::string m_statusLine;
    // The last answers of the settings that repeat themselves after a text they cannot read.
    std::u16string m_cassettePaper = u"0";
    std::u16string m_tonerOutError = u"0";
};

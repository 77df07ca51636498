/*
 * Sends the query words over the borrowed channel and works on the codes that the channel parsed
 * from the reply. The two fact batches share DeviceFacts, which passes each code to WriteFact, and
 * that stores it through WriteGet and WriteSet in the settings file. A further query replaces the
 * channel's codes, so they must be used or copied before it. CancelPrintingJob goes through the
 * Windows spooler instead of the channel, and Wait only runs the thread's message queue.
 */
#include "monitor/channel/CJTK_R8.h"

#include "monitor/app/monitor_files.h"
#include "monitor/channel/CTolvyUsb.h"
#include "monitor/channel/fact_values.h"
#include "monitor/status/status_record.h"

#include "platform/message_box.h"
#include "platform/spooler.h"
#include "platform/sync.h"
#include "platform/window.h"
#include "platform/windowing/messages.h"

#include <array>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::string_view kVersionQuery = "Version?";
constexpr std::string_view kStatusQuery = "Status?";
// DeviceFacts sends these in this order, and a failed one keeps those after it from being sent.
constexpr std::string_view kFactQueries[] = {"Features?", "SER.Features?", "CSICValues?", "OPCValues?",
                                             "USBInfo?"};
// Width of the part numbers as the facts bring them.
constexpr DWORD kPartNumberWidth = Stm::kSecondTextBytes - 1;

std::u16string Wide(std::string_view bytes)
{
    return Stm::FromAnsi(bytes);
}

std::u16string Number(int value)
{
    const std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

// The buffer of a two-call spooler listing, filled; empty on failure.
template <typename Call> std::vector<BYTE> Listing(Call call, DWORD* count)
{
    DWORD needed = 0;
    *count = 0;
    // This call has no buffer and is expected to fail; it is made for the size it leaves in
    // needed. If the list grows before the second call, that one fails and the listing counts as
    // empty.
    call(nullptr, 0, &needed, count);
    std::vector<BYTE> buffer(needed);
    if (needed == 0 || !call(buffer.data(), needed, &needed, count)) {
        *count = 0;
        buffer.clear();
    }
    // The records hold pointers to strings inside this same buffer, so the caller must keep the
    // vector as long as it uses them.
    return buffer;
}

} // namespace

CJTK_R8::CJTK_R8(CTolvyUsb& channel, std::u16string settingsFile, std::u16string messageFile)
    : m_channel(channel), m_settingsFile(std::move(settingsFile)), m_messageFile(std::move(messageFile))
{
}

int CJTK_R8::StatusFromLibrary()
{
    const std::optional<ULONG> address = CTolvyUsb::PrinterAddress();
    std::array<BYTE, Stm::kStatusRecordBytes> record{};
    if (address && m_statusLibrary.GetStatus(*address, record) == 0) {
        if (const std::optional<INT32> code = Stm::StatusCodeOfRecord(record))
            m_statusLine = Stm::StatusLine(*code);
    }
    // This also runs when no new line was made, so a result of 1 says that codes are present, not
    // that they are fresh: after one success, a later failed call parses the old line again.
    m_channel.Parse(std::span(reinterpret_cast<const BYTE*>(m_statusLine.data()), m_statusLine.size()));
    return m_channel.Codes().count > 0 ? 1 : 0;
}

int CJTK_R8::CancelJob()
{
    return m_channel.Query(kCancelJob, 3);
}

int CJTK_R8::MismatchPageAdd()
{
    return m_channel.Query(kMismatchPageAdd, 3);
}

int CJTK_R8::MismatchPageDelete()
{
    return m_channel.Query(kMismatchPageDelete, 3);
}

int CJTK_R8::ContinuePrint()
{
    return m_channel.Query(kContinuePrint, 3);
}

int CJTK_R8::RetryCurrentPage()
{
    return m_channel.Query(kRetryCurrentPage, 3);
}

int CJTK_R8::GoNextPage()
{
    return m_channel.Query(kGoNextPage, 3);
}

int CJTK_R8::CommandBatch()
{
    Stm::WriteProfileText(&m_settingsFile, Stm::kCommandSection, u"Run", u"1");
    const int maxCount = Stm::ReadProfileInt(&m_settingsFile, Stm::kCommandSection, u"MaxCount", 0);
    int sent = 0;
    bool allPassed = true;
    // The keys count from 1. A "MaxCount" of 12 stops after Cmd10, and 0 or less skips the loop,
    // which leaves the result at 0.
    for (int i = 1; i <= kMaxCommands && i <= maxCount; ++i) {
        const std::u16string key = u"Cmd" + Number(i);
        bool tooLong = false;
        const std::u16string command = Stm::ReadProfileText(&m_settingsFile, Stm::kCommandSection,
                                                            key.c_str(), u"", kCommandWidth, &tooLong);
        bool passed = false;
        if (!command.empty() && !tooLong) {
            const std::string datagram = Stm::ToAnsi(command) + ";";
            for (int attempt = 0; attempt < 3 && !passed; ++attempt) {
                const int replied = m_channel.Query(datagram, 1);
                // ReplyCheck stands first so that it runs after every attempt, even when Query
                // returned 0; with the operands swapped it would be skipped then.
                passed = m_channel.ReplyCheck(23) && replied;
            }
        }
        // The box is modal, so the batch stands still with "Run" at 1 until someone closes it, and
        // then goes on with the next command.
        if (!command.empty() && !passed)
            MessageBoxW(nullptr, u"Flash Writing Error", u"ERROR!", MB_OK | MB_ICONERROR);
        allPassed = allPassed && passed;
        // Counts every key visited, empty and overlong ones included, so it is 0 only when the
        // loop never ran.
        ++sent;
    }
    const int result = sent > 0 && allPassed ? 1 : 0;
    // "Result" is written before "Run" goes back to 0, so whoever sees the batch end finds its
    // result in place.
    Stm::WriteProfileInt(&m_settingsFile, Stm::kCommandSection, u"Result", result);
    Stm::WriteProfileText(&m_settingsFile, Stm::kCommandSection, u"Run", u"0");
    return result;
}

int CJTK_R8::InformationBatch()
{
    return DeviceFacts(true);
}

int CJTK_R8::DriverBatch()
{
    return DeviceFacts(false);
}

int CJTK_R8::DeviceFacts(bool finalStatus)
{
    if (!m_channel.Query(kVersionQuery, 3)) return 0;
    const Stm::SReplyCode& version = m_channel.Codes().entries[0];
    // Both version texts are written before the loop below sends the next query and replaces the
    // reply they come from.
    WriteGet(u"FWVersion", Wide(Stm::ValueText(version.first, Stm::kFirstTextBytes)));
    WriteGet(u"OPLVersion", Wide(Stm::ValueText(version.second, Stm::kSecondTextBytes).substr(0, 3)));
    for (std::string_view query : kFactQueries) {
        const int result = m_channel.Query(query, 3);
        // The entries are taken from the reply before the next query replaces them.
        const Stm::SReplyCodes facts = m_channel.Codes();
        // WriteFact may itself call Receive on the channel, so the loop walks the copy. The second
        // bound keeps the index inside the array whatever count says.
        for (size_t i = 0; i < facts.count && i < Stm::kMaxReplyCodes; ++i) WriteFact(facts.entries[i]);
        // Tested only after the writing, so codes that came with a failed query are still stored.
        if (!result) return 0;
    }
    if (!finalStatus) return 1;
    return m_channel.Query(kStatusQuery, 3);
}

// Stores one code under its key: DRVGET takes the reply's text, and codes 200 to 204 also put a
// converted value into DRVSET. Code 701 is the exception, as its DRVGET value is a flag.
void CJTK_R8::WriteFact(const Stm::SReplyCode& entry)
{
    const char16_t* key = Stm::FactKey(entry.code);
    if (!key) {
        // A code that is no fact announces one more datagram, which is not wanted.
        Stm::WriteProfileText(&m_settingsFile, Stm::kMessageSection, u"STMreaddata", u"1");
        // "STMreaddata" is 1 just while this receive runs, and its result is ignored.
        m_channel.Receive();
        Stm::WriteProfileText(&m_settingsFile, Stm::kMessageSection, u"STMreaddata", u"0");
        return;
    }
    const std::string_view value = Stm::ValueText(entry.second, Stm::kSecondTextBytes);
    switch (entry.code) {
    case 200:
        WriteGet(key, Wide(value));
        WriteSet(key, Stm::SleepModeIndex(value));
        return;
    case 201:
        WriteGet(key, Wide(value));
        // An answer that cannot be read leaves the member alone, so DRVSET gets the last known
        // value again, or "0" before the first.
        if (const auto letter = Stm::LetterAnswer(value, 'L', 'A')) m_cassettePaper = *letter ? u"1" : u"0";
        WriteSet(key, m_cassettePaper);
        return;
    case 202:
        WriteGet(key, Wide(value));
        if (const auto letter = Stm::LetterAnswer(value, 'S', 'C')) m_tonerOutError = *letter ? u"1" : u"0";
        WriteSet(key, m_tonerOutError);
        return;
    case 203:
    case 204:
        WriteGet(key, Wide(value));
        // Unlike the two letter settings, an unreadable offset leaves the DRVSET key untouched.
        if (const auto tenths = Stm::OffsetTenths(value)) WriteSet(key, Number(*tenths));
        return;
    case 701:
        // Only the first letter counts: H in either case gives 1, anything else, an empty value
        // included, gives 0.
        WriteGet(key, !value.empty() && (value[0] == 'H' || value[0] == 'h') ? u"1" : u"0");
        return;
    default:
        WriteGet(key, Wide(value));
        return;
    }
}

void CJTK_R8::WriteGet(const char16_t* key, std::u16string_view value) const
{
    Stm::WriteProfileText(&m_settingsFile, Stm::kGetSection, key, value);
}

void CJTK_R8::WriteSet(const char16_t* key, std::u16string_view value) const
{
    Stm::WriteProfileText(&m_settingsFile, Stm::kSetSection, key, value);
}

std::u16string CJTK_R8::TonerPartNumber() const
{
    return Stm::ReadProfileText(&m_settingsFile, Stm::kGetSection, u"TonerPartNumber", u"", kPartNumberWidth);
}

std::u16string CJTK_R8::OPCPartNumber() const
{
    return Stm::ReadProfileText(&m_settingsFile, Stm::kGetSection, u"OPCPartNumber", u"", kPartNumberWidth);
}

bool CJTK_R8::CancelPrintingJob() const
{
    DWORD printers = 0;
    const std::vector<BYTE> list = Listing(
        [](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
            // Level 2 must agree with the PRINTER_INFO_2W cast below, just as level 1 of EnumJobsW
            // must with JOB_INFO_1W.
            return EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 2, buffer, size, needed, count);
        },
        &printers);
    bool cancelled = false;
    for (DWORD p = 0; p < printers; ++p) {
        const auto& printer = reinterpret_cast<const PRINTER_INFO_2W*>(list.data())[p];
        if (!printer.pDriverName || std::u16string_view(printer.pDriverName) != kDriverName) continue;
        PRINTER_DEFAULTSW defaults = {nullptr, nullptr, PRINTER_ALL_ACCESS};
        HANDLE handle = nullptr;
        // A printer that does not grant full access is passed over, and the search goes on with
        // the next.
        if (!OpenPrinterW(printer.pPrinterName, &handle, &defaults)) continue;
        DWORD jobs = 0;
        const std::vector<BYTE> jobList = Listing(
            [handle](LPBYTE buffer, DWORD size, LPDWORD needed, LPDWORD count) {
                return EnumJobsW(handle, 0, 0xFFFFFFFF, 1, buffer, size, needed, count);
            },
            &jobs);
        for (DWORD j = 0; j < jobs && !cancelled; ++j) {
            const auto& job = reinterpret_cast<const JOB_INFO_1W*>(jobList.data())[j];
            // Status is a set of flags, so the printing bit is masked out. If SetJobW fails,
            // cancelled stays false and the search continues.
            if (job.Status & JOB_STATUS_PRINTING)
                cancelled = SetJobW(handle, job.JobId, 0, nullptr, JOB_CONTROL_CANCEL) != FALSE;
        }
        // Closed before the break, so the handle is released whether or not a job was cancelled.
        ClosePrinter(handle);
        if (cancelled) break;
    }
    return cancelled;
}

void CJTK_R8::Wait(DWORD milliseconds)
{
    // The window keeps painting and answering its user while the wait lasts; a quit message met
    // on the way is left for the thread's own loop, after the wait.
    const DWORD start = GetTickCount();
    bool quit = false;
    WPARAM quitCode = 0;
    // The unsigned difference survives the wrap of the tick count: from 0xFFFFFFF0 to 0x10 it is
    // 32. Time is checked only between messages, so a slow handler lengthens the wait.
    while (GetTickCount() - start < milliseconds) {
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Gives up the processor while the queue is empty; without it the loop would spin.
            Sleep(1);
        } else if (message.message == WM_QUIT) {
            // PM_REMOVE has already taken the message off the queue, so its exit code is kept
            // here. Posting it back at once would make the next PeekMessageW meet it again.
            quit = true;
            quitCode = message.wParam;
        } else {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    if (quit) PostQuitMessage(static_cast<int>(quitCode));
}

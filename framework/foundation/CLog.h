#pragma once
// CLog: the framework's diagnostic trace, a narrow output stream.
//
// The trace is silent unless it is switched on, in one of two ways:
//   1 the log enabler (log_enabler.h): the DEVMODE handler finds it with CheckLogEnabler and
//     hands what it read to SetConfig once per process, before the first log object. It is
//     accepted when the file exists and its trace mask, its expiry and its folder text are all
//     set (the expiry at least 1); tracing then runs until the expiry passes (compared at every
//     log object, so it stops by itself in a running process). An enabler file that exists but
//     is not accepted switches the trace off for the whole process.
//   2 the driver's configuration file (SetConfigFilePath), used only when no enabler file
//     exists: the number of the key "Log" in its section [Log] (decimal or "0x" hexadecimal) is
//     the trace mask; a mask of 0 keeps the trace off. It is read once per process.
// The enabler file is looked at by the first log object of the process only; creating or
// deleting it takes effect in the next process.
//
// Where the trace goes. Both switches lie in files that other users may be able to write (the
// enabler in the user's temporary folder), so neither chooses the place: every trace file lies
// below the fixed log folder of the machine root, PLV_ROOT/log: "DEBUG_LOG.txt" in
// PLV_ROOT/log/DEBUG_LOG/ and every other file name in PLV_ROOT/log/DEBUG_LOG/WIN2000/. The
// folders and files are made, with modes 0700 and 0600, by the process's user (platform/
// confined_file.h): a symbolic link, a folder or a file with a second name in their place is
// refused, and nothing is ever written relative to the current folder. A file name that is no
// plain file name (a separator, a drive, "." or "..") writes nothing.
//
// Sharing. Log objects are short-lived (usually a temporary within one statement) and may live
// side by side on several threads. All objects of one file write through one process-wide sink
// that opens the file for appending when the first of them is made and closes it when the last
// of them goes; each object collects its text and hands it to the sink at every flush, under the
// sink's lock, so lines of several threads never mix and a second user is never cut off by the
// first one's end. Processes side by side append to the same file.
//
// Callers write through the stream operators and end each line with a line feed and a flush.
// While the trace is off the stream has no buffer and everything written to it is dropped.
// Logging never reports an error to its callers: a file that cannot be opened drops the text.
// Secrets (values of features marked "*Security: Encrypt", passwords) must never be written;
// the dumps here hold none, and the dump of the private DEVMODE (model/log_dumps.h) hides them.
//
// The process-wide settings, sinks and time counts are guarded by locks of their own.

#include "platform/devmode.h"
#include "platform/types.h"

#include <memory>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

namespace Zqpf {

class CLogSink;

class CLog : public std::ostream
{
public:
    // Trace-mask bits that the plug-ins' interface entry points test.
    static constexpr DWORD kTracePublicDevmode = 0x1;  // DumpPublicDevmode
    static constexpr DWORD kTraceDmFields = 0x2;       // DumpDmFields
    static constexpr DWORD kTracePrivateDevmode = 0x4; // DumpPrivateDevmode
    static constexpr DWORD kTraceMergeEnd = 0x1000000; // the end of the DEVMODE merge
    static constexpr DWORD kTraceConvertStart = 0x2000000;
    static constexpr DWORD kTracePropertySheets = 0x4000000;
    static constexpr DWORD kTraceInterfaceTimes = 0x10000000; // into kInterfaceTraceFile

    // The default file, and the file of the entry and exit lines of the interface methods.
    static constexpr const char* kDefaultFile = "DEBUG_LOG.txt";
    static constexpr const char* kInterfaceTraceFile = "DDI_UM_TRACE_LOG.txt";
    // The fixed log folder, relative to the machine root.
    static constexpr const char* kLogFolder = "log";

    // Modes: off, switched on by the enabler, by the configuration file.
    static constexpr int kModeOff = 0;
    static constexpr int kModeEnabler = 1;
    static constexpr int kModeConfigFile = 2;

    // Keeps the enabler's findings for the log objects made afterwards: its folder text, trace
    // mask, expiry (seconds since 1970 UTC) and the path of the enabler file (empty: none).
    static void SetConfig(std::u16string_view logFolder, DWORD mask, LONG expiry,
                          std::u16string_view enablerPath);
    // Keeps the path of the driver's configuration file when none is kept yet.
    static void SetConfigFilePath(std::u16string_view path);

    // A log object on kDefaultFile.
    CLog();
    // A log object on `fileName` with fixed notation and 6 decimals, which writes "IN <<" when
    // `exitFlag` is 0 and "OUT>>" otherwise (no line end: the caller goes on with the function
    // name). "IN <<" starts the time measurement unless a start is pending; "OUT>>" records the
    // end time every time.
    CLog(const char* fileName, BOOL exitFlag);
    CLog(const CLog&) = delete;
    CLog& operator=(const CLog&) = delete;
    // Hands what is left to the sink and lets go of it.
    ~CLog() override;

    // (end - start) / frequency of the time measurement in seconds, 0 when no entry line is
    // pending; both counts start afresh, so nested entry lines measure from the outermost.
    static float GetElapsedTime();

    // "<PublicDevmode>" and one line per public field, each name padded to 25 characters and
    // followed by "=  " and the value in decimal (the device and form names as UTF-8). Fields
    // beyond the DEVMODE's dmSize are left out; nothing is written for a null DEVMODE.
    static void DumpPublicDevmode(CLog& log, const DEVMODEW* devmode);
    // "<dmFields>" and one line per DM_ bit from 0x1 to 0x20000000: "ON" or "OFF".
    static void DumpDmFields(CLog& log, const DEVMODEW* devmode);

    // The mode the last log object found.
    static int GetMode();
    // The trace mask of the mode a log object made now would find (0 while the trace is off),
    // for callers that choose what to trace by its bits.
    static DWORD GetTraceMask();
    // The path, relative to the machine root, of the trace file `fileName`; empty for a name
    // that is no plain file name.
    static std::string GetLogFilePath(std::string_view fileName);
    // True while this object writes into a file.
    bool IsWriting() const { return m_sink != nullptr; }

    // The sink of the trace file `fileName` (a plain file name, placed as GetLogFilePath says),
    // shared with the log objects of that file, for a component with a switch of its own (the
    // renderer's trace): it opens whatever this trace's own switch says. The file stays open
    // while a holder keeps the pointer. Null when the name is no plain file name or the file
    // cannot be opened.
    static std::shared_ptr<CLogSink> OpenFileSink(std::string_view fileName);
    // Appends `text` as it stands, under the sink's lock, so that it never mixes with the text
    // of another thread; false when the write failed (the text is then dropped).
    static bool WriteToSink(CLogSink& sink, std::string_view text);

    // Test seam: the clock of the expiry test (seconds since 1970 UTC); null: the system's.
    static void SetClockForTest(INT64 (*clock)());

    // Frees the process-wide settings and the table of sinks of this module's copy of the
    // framework, as the module is unloaded: nothing may log at the same time. Log objects still
    // alive keep their own sinks; a later log object starts from the settings of a new process.
    static void ReleaseProcessState();

private:
    // Collects the object's text and hands it to the sink at every flush.
    class CBuffer : public std::streambuf
    {
    public:
        explicit CBuffer(CLog& owner) : m_owner(owner) {}

    protected:
        int_type overflow(int_type c) override;
        std::streamsize xsputn(const char* text, std::streamsize count) override;
        int sync() override;

    private:
        CLog& m_owner;
    };

    void Open(const char* fileName);
    void Hand();

    CBuffer m_buffer;
    std::string m_pending;
    std::shared_ptr<CLogSink> m_sink;
};

} // namespace Zqpf

#pragma once
// The renderer's trace log: entry and exit lines of the drawing hooks with their call times,
// and dumps of the renderer parameters and DEVMODE fields where a DEVMODE enters the renderer.
//
// Logging is off unless the driver's configuration file (the ".cfg" file among the printer
// driver's dependent files, found by XLFindDriverCfgFile) switches it on in its section [LOG]:
//   Log=<flags>        decimal, or "0x"/"0X" and hexadecimal digits; at most 8 characters after
//                      the first two; anything else (nine hexadecimal digits, say) is 0
//   LOGOUT.DDMID=<id>  repeatable: one more parameter to dump after the range dumps (decimal
//                      or 0x-hexadecimal, 1 to 65535); at most 256 entries, duplicates dropped
// The flags:
//   0x1 logging on          0x2 entry and exit lines         0x4 dump of ids 1-25 and 257-483
//   0x8 DEVMODE dump (ids 1-25 and the dmFields lines)  0x10 dump of ids 1-25            0x20 dump of ids
//   257-483 0x10000 dump at context creation   0x20000 at context reset   0x80000 at document start 0x100000
//   at page start (without any of these four every dump point dumps) 0x80000000 the debugger output instead
//   of the file
// The settings are read once per process. The framework's trace (CLog) reads the same "Log"
// key for its own switch, with bits of its own.
//
// The file is "DDI_UM_TRACE_LOG.txt" in the framework's trace folder below the machine root,
// PLV_ROOT/log/DEBUG_LOG/WIN2000/, written through the framework's sink of that file (CLog.h:
// folders and file made by the process's user with modes 0700 and 0600, a link or a second name
// in their place refused), so the framework's entry and exit lines and the renderer's never
// mix. Lines are ANSI text ending with a line feed. Secret parameters (the password and PIN
// settings of the settings interface and every setting of a feature marked "*Security: Encrypt")
// are dumped as "(hidden)".
//
// Every call returns at once (and succeeds) while logging is off, and drawing goes on whatever
// the log does. The process-wide state is guarded by a lock: trace calls come from the spooler's
// rendering threads, and a close racing a write must not leave a thread writing to a file that
// is gone. Formats are the renderer's own texts, never outside text.

#include "platform/devmode.h"
#include "platform/types.h"

#include <string>

struct XLPDEV;

inline constexpr DWORD kXLTraceOn = 0x1;
inline constexpr DWORD kXLTraceCalls = 0x2;
inline constexpr DWORD kXLTraceAllParams = 0x4;
inline constexpr DWORD kXLTraceDevmodeFields = 0x8;
inline constexpr DWORD kXLTracePublicParams = 0x10;
inline constexpr DWORD kXLTracePrivateParams = 0x20;
inline constexpr DWORD kXLTraceAtCreation = 0x10000;
inline constexpr DWORD kXLTraceAtReset = 0x20000;
inline constexpr DWORD kXLTraceAtDocument = 0x80000;
inline constexpr DWORD kXLTraceAtPage = 0x100000;
inline constexpr DWORD kXLTraceEvents = 0x1F0000;
inline constexpr DWORD kXLTraceDebugger = 0x80000000;

// The trace file's name.
inline constexpr const char* kXLTraceFileName = "DDI_UM_TRACE_LOG.txt";

// Takes the first dependent file of the printer's driver whose extension is ".cfg" (any case,
// a path of fewer than 260 characters) as the configuration file and reads the settings, when
// none was read yet. Always 1.
int XLFindDriverCfgFile(HANDLE printer);

// The logging bit of the flags (reading the settings at first use).
bool XLTraceEnabled();
// The flags in force.
DWORD XLTraceFlags();

// Opens the log file, or adds a nesting level to an open one; XLTraceClose removes one level
// and closes it at the last. Nothing while logging is off or with the debugger output. 0 when
// the file cannot be opened (or XLTraceClose finds it not open), else 1.
int XLTraceOpen();
int XLTraceClose();

// Formats a line (printf rules) into 520 characters and writes it; a line of 514 characters or
// more is dropped (0).
int XLTracePrintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "IN <<" and the formatted text; "OUT>>" and the text (its time is the end of the call). Only
// while call tracing is on: decided at the first of these calls of the process, on when logging
// and bit 0x2 are on.
int XLTraceIn(const char* format, ...) __attribute__((format(printf, 1, 2)));
int XLTraceOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
// "OUT>>", the text, then " -> Calling Time is N nanoseconds." (N the time from the first entry
// line after the last timed exit to the latest exit line, in nanoseconds) or " -> Calling Time
// is less than 1 nanosecond.", then an empty line; both counts start afresh.
int XLTraceElapsed(const char* text);

// The dump of a dump point: the title, a line of 69 '-', the parameter ranges the flags ask for,
// the DEVMODE fields with 0x8, each parameter of the LOGOUT.DDMID list, the dash line. Nothing
// unless logging is on, one of 0x4, 0x8, 0x10, 0x20 is set or the list is not empty, and the
// event filter lets `eventBit` through.
void XLTraceDevmode(DWORD eventBit, const char* title, XLPDEV* pdev);
// "\nDEVMODE(dmFields)" and "<name> = ON|OFF" for each of its 29 fields; "lpDevmode = NULL"
// without a DEVMODE.
void XLTraceDevmodeFields(const char* title, const DEVMODEW* devmode);
// One parameter line: "[0x%04x] = [value]" in the form of its type ("???" for another type),
// "(hidden)" for a secret; 0 when the tables do not know the parameter or it cannot be read.
int XLTraceParam(WORD id, XLPDEV* pdev);

// Test seam: forgets the settings, the configuration file and the counts, as in a new process.
void XLTraceResetForTest();
// Frees the trace state and its lock (closing a log file still held open), as the module is
// unloaded: nothing may trace at the same time. A later call starts as in a new process.
void XLReleaseTraceLog();

// The text of one parameter line as XLTraceParam writes it; empty when it cannot be read.
std::string XLFormatParamLine(WORD id, XLPDEV* pdev);

#pragma once
// The renderer's side of two optional outside components: the job monitor, with which a job is
// registered through a job-monitor record, and the document-marking plug-in, which may add
// marks to the output. Both are reached through the framework's wrappers; every failure is
// reported by result and the job prints without them.
//
// Texts handed to either are ANSI and kept within their fields; a cut never splits a double-
// byte character.

#include "platform/sync.h"
#include "platform/types.h"

#include <string>
#include <vector>

struct XLPDEV;

// XLJobMonitorOpen results.
inline constexpr int kXLMonitorRegistered = 1;
inline constexpr int kXLMonitorUnavailable = 3;
inline constexpr int kXLMonitorTooLong = 5;
inline constexpr int kXLMonitorMissing = 6;
inline constexpr int kXLMonitorBadFlag = 7;

// Job-monitor kinds.
inline constexpr WORD kXLMonitorKindDelayed = 5;

// What a registration hands on.
struct XLJobDescriptor
{
    WORD oneShot;          // 1 for job type 5: the one-shot texts stand for the job text
    DWORD stapleFlag;      // parameter 326 is not 0
    WORD kind;
    const char* portName;
    const char* documentName;
    const char* jobText;   // may be null
    const char* printerName;
    const char* userName;
    const char* reserved;
    const char* oneShotFirst;
    const char* oneShotSecond;
    BYTE hour, minute;     // of a delayed job
};

// The record the job monitor receives: record B (608 bytes) followed by record A (812 bytes),
// whose address record B holds at 600.
inline constexpr size_t kXLMonitorRecordBSize = 608;
inline constexpr size_t kXLMonitorRecordASize = 812;

// Checks the texts, registers the job and answers a result above; on kXLMonitorRegistered
// *handle holds the job monitor's client (the caller releases it) and `jobId` (64 bytes) the
// joined identifier "client.job".
int XLJobMonitorOpen(HANDLE* handle, char* jobId, const XLJobDescriptor* descriptor);
// What the job layer knows of a job it registers. Every text may be null: the printer and port
// names then come from the printer's information, the user name from the settings or the
// system.
struct XLJobDescriptionInput
{
    HANDLE printer;
    HMODULE resourceModule; // for string 26100; null: the renderer's
    const WCHAR* printerName;
    const WCHAR* portName;
    const WCHAR* documentName;
    const WCHAR* userName;
};

// The length of the joined job identifier's buffer.
inline constexpr size_t kXLMonitorJobIdSize = 64;

// Describes the job from `input` and the context's settings (the user name by parameter 5127,
// the job kind by parameter 334, the job text from the current output bin or the mailbox, the
// one-shot file for job type 5, the delay of parameters 451 and 452) and registers it with the
// job monitor. The job monitor's client handle (the caller releases it) with the joined
// identifier in `jobId` (kXLMonitorJobIdSize bytes); null when the job is not registered.
HANDLE XLBuildJobDescription(const XLJobDescriptionInput* input, XLPDEV* pdev, char* jobId);

// Fills record B and record A into `block` (kXLMonitorRecordBSize + kXLMonitorRecordASize
// bytes) for `descriptor` at `now` (seconds since 1970 and the local time).
void XLFillJobMonitorRecord(BYTE* block, const XLJobDescriptor& descriptor, const char* jobId, UINT64 seconds,
                            const SYSTEMTIME& local);
// Seconds from `local` to the next hh:mm (a day later when that time has passed today or is now).
LONG XLJobMonitorDelay(BYTE hour, BYTE minute, const SYSTEMTIME& local);
// The job-monitor kind of a job type (parameter 334), with parameters 1800 and 336.
WORD XLJobMonitorKind(DWORD jobType, DWORD parameter1800, DWORD parameter336);

// 1 when the description key "*CapSupport_ENABLE_NQD_INTERACTION:" is exactly "True", the
// plug-in is installed and its registry lists `modelName`; else 0.
int XLCanUseMarkingPlugin(XLPDEV* pdev, const char* modelName);

// The marking plug-in's handle holder (freed by the job layer, after XLMarkingClose).
struct XLMarkingHolder
{
    HANDLE handle;
    // The number of outputs the library announced for the job (the marking run sets it).
    int outputs;
};
// Marking results.
inline constexpr int kXLMarkingOk = 1;
inline constexpr int kXLMarkingBadArgument = -1;
inline constexpr int kXLMarkingUnknownId = -4;
inline constexpr int kXLMarkingNoMemory = -5;
inline constexpr int kXLMarkingUnreadable = -6;
inline constexpr int kXLMarkingTextFailed = -7;
inline constexpr int kXLMarkingNoVersion = -8;
inline constexpr int kXLMarkingEmpty = -100;
inline constexpr int kXLMarkingRefused = -101;

// One setting the plug-in asks for: entry size (12), value, setting identifier.
struct XLMarkingEntry
{
    DWORD size;
    DWORD value;
    WORD id;
    WORD padding;
};
static_assert(sizeof(XLMarkingEntry) == 12);

// The job-information block handed to the plug-in (808 bytes).
inline constexpr size_t kXLMarkingJobInfoSize = 808;

// Opens a plug-in handle for the page stream's language ("PCLXL", the language version from
// string 8308 of the resource library) into *holder (a new holder, the caller's).
int XLMarkingOpen(const WCHAR* printerName, const WCHAR* modelName, void* spare, XLMarkingHolder** holder);
// Releases the handle and frees the holder.
void XLMarkingClose(XLMarkingHolder* holder);
// The values of the settings the plug-in asks for, each read as a 32-bit value of the renderer
// parameter its interface identifier translates to.
int XLMarkingBuildSettings(XLMarkingHolder* holder, XLPDEV* pdev, void*, void*, std::vector<XLMarkingEntry>* out);
// Fills the 808-byte job-information block with the time and the four job texts (at most 15,
// 255, 259 and 259 bytes) and hands it to the plug-in; 1, or -101.
int XLMarkingSetJobInfo(HANDLE handle, const WCHAR* const texts[4]);
void XLFillMarkingJobInfo(BYTE* block, UINT64 seconds, const char* const texts[4]);

// The one-shot file: the path of parameter 1799 followed by ".vzj", 64 bytes of two texts of at
// most 31 bytes. Another user could put any file of that name in place, so it is read only
// when it is a regular file (not a link) that the job's user owns, in a folder that other users
// cannot write; at most its 64 bytes are read and it is deleted afterwards (a shorter file
// gives what it holds, the rest of the texts empty). 1 with both texts (zero-terminated, 32
// bytes each); 0 for anything else (a failed read).
int XLReadOneShotFile(XLPDEV* pdev, char* first, char* second);
// The same for a host path, for the tests.
int XLReadOneShotPath(const std::string& hostPath, char* first, char* second);

// Copies `text` into `field` (`size` bytes with the terminator) cut so that no double-byte
// character of the ANSI code page is split.
void XLCopyAnsiField(char* field, size_t size, const char* text);

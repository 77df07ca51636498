#pragma once
// Files and spooler services of the renderer: thin file wrappers with fixed creation rules,
// temporary file names, the device-data file among the driver's files, a whole INI section,
// the spooler's forms, an extra RAW job on the same printer, and writing a block to a job in
// pieces. Stateless; the spooler handles belong to their callers.

#include "platform/spooler.h"
#include "platform/types.h"

// XLCreateFile flags.
inline constexpr DWORD kXLFileCreate = 0x1;   // a new file, replacing an existing one
inline constexpr DWORD kXLFileReadOnly = 0x2; // read access only (else read and write)
// Opens an existing file that the caller made itself (XLGetTempFileName) without following a
// link: a link or a second name put in its place is refused. Takes precedence over bit 0. The
// file is held while it is open (PLV_FILE_FLAG_HOLD), so that the tidying of another job's
// document start sees it in use and leaves it alone.
inline constexpr DWORD kXLFileOwnTemp = 0x4;

// Opens or creates `path` by `flags` (without either bit 0 or 4: opens an existing file or
// creates it) with no sharing and normal attributes; INVALID_HANDLE_VALUE on failure.
HANDLE XLCreateFile(const WCHAR* path, DWORD flags);
// True on success; a zero count succeeds without reading (*done 0). An invalid handle or a
// missing buffer fails without touching *done; a failed read sets *done to 0.
bool XLReadFile(HANDLE file, void* buffer, DWORD count, DWORD* done);
// The same for writing; the handle is checked by the write itself. A failed write sets *done to
// what the system wrote before the failure (a full disk writes a part).
bool XLWriteFile(HANDLE file, const void* data, DWORD count, DWORD* done);
// Moves to the end of the file and answers the new position; -1 on failure.
LONGLONG XLSeekFileEnd(HANDLE file);

// A new temporary file, made at once with a random name that no one can plan ahead, readable
// and writable by its owner only, in the first of these folders that takes it: the user's
// temporary folder, the Windows folder, the system folder, the current folder; its name
// "ZQP<16 hex digits>.TMP" goes into `buffer` (260 characters). The file is left empty and
// closed; its owner opens it with kXLFileOwnTemp. 1 on success; 0 (buffer emptied) for a
// missing buffer or when no folder gives a file: there is no fixed fallback name.
int XLGetTempFileName(WCHAR* buffer);

// A new RAW job on the printer of `jobPrinter`, named `documentName` (at most 255 characters),
// with a page started: the printer's name from level 1, opened with default access. The job's
// own handle when the printer's information cannot be had for lack of memory (output then goes
// on in the current job, and the closer knows its handle); null when the printer cannot be
// opened.
HANDLE XLOpenDirectPrinter(HANDLE jobPrinter, const WCHAR* documentName);

// The largest piece XLWritePrinterChunks hands to one WritePrinter call.
inline constexpr DWORD kXLPrinterChunk = 1000000;
// Writes `length` bytes to the job in pieces of kXLPrinterChunk bytes and one last piece of the
// rest. A failed or short piece before the last ends the write as a failure with 0 reported;
// the last piece's result is the result and its bytes count (a short last piece shows in
// *written, which the caller compares with `length`). A zero length succeeds with 0; missing
// data fails.
bool XLWritePrinterChunks(HANDLE printer, const void* data, DWORD length, DWORD* written);

// The section's text ("key=value" entries separated by NULs, a double NUL at the end) in a new
// buffer (freed with XLFreeBuffer), sized from the file (size x 2 + 2 bytes); null for an
// empty or missing file or section.
WCHAR* XLReadIniSection(const WCHAR* path, const WCHAR* section);

// The path of the first of the printer driver's dependent files whose extension is ".ddd" (any
// case; a name without a dot is none), as a new text freed with XLFreeBuffer; null without one.
WCHAR* XLFindDddFile(HANDLE printer);

// A form in tenths of a millimetre, each rounded from the spooler's thousandths as
// (value + 50) / 100, and its name (at most 31 characters).
struct XLFormRecord
{
    WORD width;
    WORD height;
    WORD left;
    WORD top;
    WORD right;
    WORD bottom;
    WCHAR name[32];
};

// Status codes of the form functions.
inline constexpr int kXLFormOk = 1;
inline constexpr int kXLFormNotFound = 2;
inline constexpr int kXLFormSpoolerFailed = 3;
inline constexpr int kXLFormInvalid = 10;

// The form `name`, or without a name the `index`-th form (one-based) of the printer's list.
int XLGetFormInfo(HANDLE printer, const WCHAR* name, DWORD index, XLFormRecord* record);
// The spooler's level-1 information of the form `name` in a new buffer (*form, freed with
// XLFreeBuffer; its name points into it).
int XLGetFormByName(HANDLE printer, const WCHAR* name, FORM_INFO_1W** form);
// A copy of the `index`-th form (one-based) with its name (in the same new buffer).
int XLGetFormByIndex(HANDLE printer, DWORD index, FORM_INFO_1W** form);
// A copy of the `index`-th form's name (a new text).
int XLGetFormNameByIndex(HANDLE printer, DWORD index, WCHAR** name);
// Every form of the printer at level 1 in a new buffer, its byte size and the count.
int XLEnumForms(HANDLE printer, FORM_INFO_1W** forms, DWORD* bytes, DWORD* count);
// 1 when the `index`-th form carries the built-in flag, else 0.
int XLIsBuiltinForm(HANDLE printer, DWORD index);

// The spooler's thousandths of a millimetre in tenths, rounded.
inline WORD XLFormTenths(LONG thousandths)
{
    return static_cast<WORD>((thousandths + 50) / 100);
}

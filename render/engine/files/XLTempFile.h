#pragma once
// XLTempFile: a temporary file of a job (the page store of the output stream, the scratch file
// of the image compressor) with a recorded size, a current position and a disk-full dialog that
// lets the user retry or give up.
//
// The recorded size is the largest position a write ever reached: reads and seeks are checked
// against it, so no read touches bytes that were never written. Every file is entered into the
// temporary-file registry while it exists (temp_file_registry.h). Every operation on a closed or
// unusable file answers -1 and changes nothing. No locks of its own; one thread at a time.

#include "platform/types.h"

#include <string>
#include <string_view>

struct XLTempFile
{
    // The renderer's resource-string library: the dialog's texts; may be null.
    HMODULE resourceModule;
    // INVALID_HANDLE_VALUE when closed.
    HANDLE file;
    // Empty when none; its first letter is the drive the dialog names when the second is ':'.
    WCHAR name[260];
    DWORD size;
    DWORD position;
    // Bytes held back for a later write: none in this system (every read, seek and size query
    // delivers them first).
    WORD pendingCount;
    BYTE pending[16];
    // 1 after a successful create; 0 after a reset or after the user gave up a failed write.
    DWORD usable;
};

// The job's spool cache: its temporary file and the image compression mode (1 none, 4 JPEG
// allowed, 7 run-length and delta row).
struct XLSpoolCache
{
    XLTempFile file;
    BYTE compressionMode;
};

// Marks the file closed and empty and keeps `resourceModule`; with `cleanup`, first removes the
// stale registered temporary files. 0; -1 without a record.
int XLTempFileReset(XLTempFile* file, bool cleanup, HMODULE resourceModule);
// Deletes the record's previous file, makes a new temporary file (XLGetTempFileName) and opens
// it as its owner without following a link, registers it; size and position 0, usable. 0, or -1
// when no file can be made (the name is then cleared).
int XLTempFileCreate(XLTempFile* file);
// Closes and deletes the file and, when it is gone, forgets its record; then resets the record
// (keeping the module). -1 when closing or deleting failed, else 0.
int XLTempFileDelete(XLTempFile* file);
// Writes at the current position: the bytes written in all (0 for length 0), -1 on failure.
// When the system writes only a part (a full disk), the disk-full dialog asks: OK writes the
// rest after what was written, Cancel makes the file unusable (-1).
LONG XLTempFileWrite(XLTempFile* file, const void* data, DWORD length);
// Reads at the current position; -1 when not open and usable, for a missing buffer, or when the
// read would pass the recorded size.
LONG XLTempFileRead(XLTempFile* file, void* buffer, DWORD length);
// Moves to `offset` (0 to the recorded size); the new position or -1.
LONG XLTempFileSeek(XLTempFile* file, DWORD offset);
// Moves to the end of the file, so that the next write appends; the new position or -1.
LONG XLTempFileSeekEnd(XLTempFile* file);
// The recorded size, or -1 when the file is not open and usable.
LONG XLTempFileSize(const XLTempFile* file);
// Shows the disk-full dialog over the active window and answers the button (IDOK 1, IDCANCEL
// 2); 2 without a record. The caption is string 4123 of the resource module, the text string
// 4124 with its one "%c" filled with the drive letter (a space when the name names no drive);
// any other '%' stays as it is, so a text from the library is never a format. Without string
// 4124 the built-in text.
int XLTempFileWriteError(XLTempFile* file);

// The compression mode of a spool cache for parameter 330: 0 gives 1, 2 gives 4, any other 7.
BYTE XLSpoolCompressionMode(DWORD parameter330);

// The disk-full text: `format` with its first "%c" replaced by `drive`.
std::u16string XLDiskFullText(std::u16string_view format, WCHAR drive);

#pragma once
// Files that hold what one user may read and trust, kept under a name that others can work out
// (a file that one process leaves in a temporary folder for another process of the same user).
//
// Such a file is made exclusively and readable and writable by its owner only, so that nothing
// planted under its name beforehand (a file, a link to another file) is written through or
// taken over. Its reader takes it only as a regular file of one name that is its own user's and
// that no one else may write, opened without following a link, and within a size it names, so
// that a file planted in its place is neither read nor trusted. Deleting it after reading
// deletes the name only while it still names the file that was read.
//
// On the system these are the owner-only security descriptor of CreateFileW, its reparse-point
// flag and the owner and access list of GetSecurityInfo; here they are the file's mode bits,
// owner and link count.

#include "platform/fileapi.h"
#include "platform/types.h"

#include <string>

// ERROR_FILE_TOO_LARGE: the file is larger than its reader takes.
inline constexpr DWORD ERROR_FILE_TOO_LARGE = 223;

// Makes the file `fileName` (a Windows path) and opens it for writing: only when nothing, not
// even a link, has that name yet, readable and writable by the process's user alone. Close it
// with CloseHandle. INVALID_HANDLE_VALUE on failure, nothing made: ERROR_FILE_EXISTS when the
// name is taken, ERROR_INVALID_PARAMETER for a null or empty name, ERROR_PATH_NOT_FOUND for a
// missing folder, the open's error otherwise.
HANDLE PlvCreateOwnerFileW(LPCWSTR fileName);

// Opens the file `fileName` for reading when it is a regular file with one name that belongs to
// the process's user, that no other user may write, and that holds at most `largest` bytes;
// *size (when not null) receives its size. The name itself is opened, never what a link there
// points to. Close it with CloseHandle. INVALID_HANDLE_VALUE on failure: ERROR_FILE_NOT_FOUND
// for a missing file, ERROR_ACCESS_DENIED for a link, a folder or device, a file of two names,
// one of another user or one that others may write, ERROR_FILE_TOO_LARGE for a larger one,
// ERROR_INVALID_PARAMETER for a null or empty name.
HANDLE PlvOpenOwnerFileW(LPCWSTR fileName, ULONGLONG largest, ULONGLONG* size);

// Deletes the file `fileName` when that name still names the file that `file` (a handle of the
// platform's file calls) has open: a file put in its place since it was opened is left alone
// (ERROR_FILE_NOT_FOUND, as for a name that is gone). ERROR_INVALID_HANDLE for a handle that is
// no file's, the deletion's error otherwise.
BOOL PlvDeleteOpenedFileW(LPCWSTR fileName, HANDLE file);

// A file that others find by its name and take whole (a form the printer's jobs run), written so
// that its name never shows a part of it: the new file is made exclusively under a name of its
// own in the same folder, readable and writable by the process's user alone, and moved into place
// once whole. `fileName` may name nothing yet or a regular file of one name of the process's
// user (or a link of that user's own, which is replaced, not followed); its folder must be a
// folder, reached through a link only when the link is the user's. Anything else (a link, file
// or folder of another user) is refused with ERROR_ACCESS_DENIED and nothing is made.
//
// PlvCreateReplacementW makes the new file and opens it for writing; *temporary receives its
// name (a Windows path). Close the handle before PlvPutReplacementW, which checks `fileName`
// again and moves the new file over it: TRUE when it took the place; FALSE otherwise, the new
// file deleted (with ERROR_SUCCESS when `whole` was false, the error of the check or the move
// else). PlvCreateReplacementW answers INVALID_HANDLE_VALUE with the last error on failure.
HANDLE PlvCreateReplacementW(LPCWSTR fileName, std::u16string* temporary);
BOOL PlvPutReplacementW(LPCWSTR temporary, LPCWSTR fileName, BOOL whole);

#pragma once
// File and folder calls of the platform layer, with the system's semantics over POSIX files.
//
// Every path is a Windows path and goes through PlvMapPath (platform/paths.h), so "C:\x" lives
// under the machine root and names compare without regard to ASCII case. Each call that fails
// returns the documented failure value and sets the thread's last error (platform/errors.h);
// errno values are translated by Win32ErrorFromErrno, with these refinements where the system
// tells the cases apart:
//   a missing file in an existing folder       ERROR_FILE_NOT_FOUND
//   a missing folder on the way                ERROR_PATH_NOT_FOUND
//   a folder opened, deleted or copied as file ERROR_ACCESS_DENIED
//   a read-only file written, truncated,
//   replaced or deleted                        ERROR_ACCESS_DENIED
//   '*', '?', '<', '>', '|', '"' or a ':' after the drive in a name  ERROR_INVALID_NAME
//
// Differences from the system, on purpose:
// - Share modes are accepted and not enforced: POSIX has no mandatory sharing, so two handles
//   may write one file at once. Callers that need exclusion take a lock of their own.
// - Only regular files open as files; folders, devices, pipes and sockets fail with
//   ERROR_ACCESS_DENIED (an open never blocks on a pipe).
// - Attributes: a folder is FILE_ATTRIBUTE_DIRECTORY; a FIFO, a socket or a device is
//   FILE_ATTRIBUTE_DEVICE (no file opens it); a file without any write permission bit is
//   FILE_ATTRIBUTE_READONLY; any other file is FILE_ATTRIBUTE_NORMAL. The hidden, system and
//   archive bits that SetFileAttributesW gives are kept with the file (an extended attribute;
//   a file system without them keeps none), so a copy of the file starts without them.
// - Overlapped I/O is not supported: a non-null OVERLAPPED fails with ERROR_INVALID_PARAMETER.
// - Wildcards: '*' matches any run of characters, '?' exactly one, both case-insensitively for
//   ASCII; "*.*" matches every name. Short (8.3) names do not exist.

#include "platform/handles.h"
#include "platform/types.h"

// Error codes of the file calls that the common table does not list.
inline constexpr DWORD ERROR_NOT_SAME_DEVICE = 17;
inline constexpr DWORD ERROR_NEGATIVE_SEEK = 131;

inline constexpr DWORD GENERIC_READ = 0x80000000u;
inline constexpr DWORD GENERIC_WRITE = 0x40000000u;
inline constexpr DWORD GENERIC_EXECUTE = 0x20000000u;
inline constexpr DWORD GENERIC_ALL = 0x10000000u;

inline constexpr DWORD FILE_SHARE_READ = 0x00000001;
inline constexpr DWORD FILE_SHARE_WRITE = 0x00000002;
inline constexpr DWORD FILE_SHARE_DELETE = 0x00000004;

inline constexpr DWORD CREATE_NEW = 1;
inline constexpr DWORD CREATE_ALWAYS = 2;
inline constexpr DWORD OPEN_EXISTING = 3;
inline constexpr DWORD OPEN_ALWAYS = 4;
inline constexpr DWORD TRUNCATE_EXISTING = 5;

inline constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x00000001;
inline constexpr DWORD FILE_ATTRIBUTE_HIDDEN = 0x00000002;
inline constexpr DWORD FILE_ATTRIBUTE_SYSTEM = 0x00000004;
inline constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x00000010;
inline constexpr DWORD FILE_ATTRIBUTE_ARCHIVE = 0x00000020;
inline constexpr DWORD FILE_ATTRIBUTE_DEVICE = 0x00000040;
inline constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x00000080;
inline constexpr DWORD FILE_ATTRIBUTE_TEMPORARY = 0x00000100;
inline constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;

// Access hints: accepted and without effect here.
inline constexpr DWORD FILE_FLAG_WRITE_THROUGH = 0x80000000u;
inline constexpr DWORD FILE_FLAG_RANDOM_ACCESS = 0x10000000u;
inline constexpr DWORD FILE_FLAG_SEQUENTIAL_SCAN = 0x08000000u;
// For a file named by someone else (a path a user typed): a final symbolic link is followed
// only when it belongs to the process's user; a link of another user is not opened
// (ERROR_CANT_ACCESS_FILE), so that it cannot lend the process's rights to a file its owner may
// not read.
inline constexpr DWORD PLV_FILE_FLAG_OWN_LINKS_ONLY = 0x00400000u;
// Opens the name itself, never what a symbolic link there points to: a link (or a regular file
// with a second hard link) in the name's place fails with ERROR_ACCESS_DENIED. For a file that
// the caller made itself (PlvCreateTempFileW) and opens again, so that nothing put in its place
// in between is followed.
inline constexpr DWORD FILE_FLAG_OPEN_REPARSE_POINT = 0x00200000u;

inline constexpr DWORD FILE_BEGIN = 0;
inline constexpr DWORD FILE_CURRENT = 1;
inline constexpr DWORD FILE_END = 2;
inline constexpr DWORD INVALID_FILE_SIZE = 0xFFFFFFFFu;
inline constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

inline constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x00000001;
inline constexpr DWORD MOVEFILE_COPY_ALLOWED = 0x00000002;
inline constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x00000008;

struct SECURITY_ATTRIBUTES
{
    DWORD nLength;
    LPVOID lpSecurityDescriptor;
    BOOL bInheritHandle;
};
using LPSECURITY_ATTRIBUTES = SECURITY_ATTRIBUTES*;
static_assert(sizeof(SECURITY_ATTRIBUTES) == 24);

struct OVERLAPPED
{
    ULONG_PTR Internal;
    ULONG_PTR InternalHigh;
    DWORD Offset;
    DWORD OffsetHigh;
    HANDLE hEvent;
};
using LPOVERLAPPED = OVERLAPPED*;
static_assert(sizeof(OVERLAPPED) == 32);

struct WIN32_FIND_DATAW
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
    DWORD dwReserved0;
    DWORD dwReserved1;
    WCHAR cFileName[MAX_PATH];
    WCHAR cAlternateFileName[14];
};
using LPWIN32_FIND_DATAW = WIN32_FIND_DATAW*;
static_assert(sizeof(WIN32_FIND_DATAW) == 592);
static_assert(offsetof(WIN32_FIND_DATAW, ftCreationTime) == 4);
static_assert(offsetof(WIN32_FIND_DATAW, ftLastWriteTime) == 20);
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeHigh) == 28);
static_assert(offsetof(WIN32_FIND_DATAW, nFileSizeLow) == 32);
static_assert(offsetof(WIN32_FIND_DATAW, cFileName) == 44);
static_assert(offsetof(WIN32_FIND_DATAW, cAlternateFileName) == 564);

enum GET_FILEEX_INFO_LEVELS
{
    GetFileExInfoStandard = 0,
    GetFileExMaxInfoLevel = 1,
};

struct WIN32_FILE_ATTRIBUTE_DATA
{
    DWORD dwFileAttributes;
    FILETIME ftCreationTime;
    FILETIME ftLastAccessTime;
    FILETIME ftLastWriteTime;
    DWORD nFileSizeHigh;
    DWORD nFileSizeLow;
};
static_assert(sizeof(WIN32_FILE_ATTRIBUTE_DATA) == 36);

// Opens or creates a file. access: GENERIC_READ and/or GENERIC_WRITE (GENERIC_ALL is both; 0
// opens for neither, for size and time queries). disposition: CREATE_NEW (fails with
// ERROR_FILE_EXISTS when the file exists), CREATE_ALWAYS (truncates an existing file), OPEN_EXISTING,
// OPEN_ALWAYS, TRUNCATE_EXISTING (needs GENERIC_WRITE). flagsAndAttributes: FILE_ATTRIBUTE_*
// (READONLY makes a newly created file read-only; the handle itself may still write), the
// access hints and PLV_FILE_FLAG_OWN_LINKS_ONLY above; any other flag fails with ERROR_NOT_SUPPORTED. Security attributes and the
// template are ignored. Returns a file handle (close it with CloseHandle) or INVALID_HANDLE_VALUE.
// On success the last error is ERROR_ALREADY_EXISTS when CREATE_ALWAYS or OPEN_ALWAYS found the
// file, else ERROR_SUCCESS.
HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD shareMode, LPSECURITY_ATTRIBUTES security,
                   DWORD creationDisposition, DWORD flagsAndAttributes, HANDLE templateFile);

// Reads up to `count` bytes at the file position. TRUE at the end of the file with 0 bytes read.
// *read (may be null) gets the number of bytes read, also on failure. FALSE with
// ERROR_ACCESS_DENIED on a handle opened without GENERIC_READ.
BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped);
// Writes `count` bytes at the file position. *written (may be null) gets the bytes written, also
// on failure (a full disk: ERROR_DISK_FULL after a partial write).
BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped);

// Moves the file position. With distanceHigh null the distance is a signed 32-bit value and a
// position beyond 32 bits fails with ERROR_INVALID_PARAMETER; otherwise the two halves form a
// signed 64-bit distance and *distanceHigh receives the high half of the new position. Returns
// the low half of the new position and sets the last error to ERROR_SUCCESS (so a position
// whose low half is 0xFFFFFFFF can be told from a failure); INVALID_SET_FILE_POINTER on failure
// (ERROR_NEGATIVE_SEEK before the start of the file), the position unchanged.
DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod);
BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod);

// The file size: the low half returned (INVALID_FILE_SIZE on failure, last error set; on
// success the last error is ERROR_SUCCESS), the high half in *sizeHigh when it is not null.
DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh);
BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size);
// Writes the file's data to the disk. ERROR_ACCESS_DENIED on a handle without GENERIC_WRITE.
BOOL FlushFileBuffers(HANDLE file);
// Creation (the birth time where the file system keeps one, else the last-write time), last
// access and last write time, each in 100 ns units since 1601-01-01 UTC; null pointers skipped.
BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite);
// Sets the last access and last write times (null pointers leave them); the creation time
// cannot be set and is ignored. ERROR_ACCESS_DENIED on a handle without GENERIC_WRITE;
// ERROR_INVALID_PARAMETER, nothing changed, for a time of 2^63 or more (the system's special
// values; none of them is supported here). Host times beyond the FILETIME range read as its
// last value, times before 1601 as 0.
BOOL SetFileTime(HANDLE file, const FILETIME* creation, const FILETIME* lastAccess,
                 const FILETIME* lastWrite);

// Starts a search for the names matching the wildcard pattern in the last component of `pattern`
// (the folder part has no wildcards). The matches are taken at once and handed out in order of
// their upper-case names; "." and ".." are among them for folders other than a drive's root
// when the pattern matches them, as on the system. Fills *data with the first match and returns
// a find handle to pass to FindNextFileW and FindClose; INVALID_HANDLE_VALUE with
// ERROR_FILE_NOT_FOUND when nothing matches, ERROR_PATH_NOT_FOUND when the folder is missing.
HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data);
// The next match; FALSE with ERROR_NO_MORE_FILES after the last one.
BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data);
BOOL FindClose(HANDLE find);

// The attributes of a file or folder, INVALID_FILE_ATTRIBUTES on failure.
DWORD GetFileAttributesW(LPCWSTR fileName);
// FILE_ATTRIBUTE_READONLY clears every write permission bit of a file; without it the owner's
// write bit is set again. Folders keep their permissions. Other bits are accepted.
BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes);
// Level GetFileExInfoStandard only (else ERROR_INVALID_PARAMETER); fills *info.
BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info);

BOOL DeleteFileW(LPCWSTR fileName);
// Copies the contents, the read-only state and the last-write time. With failIfExists an
// existing target fails with ERROR_FILE_EXISTS. A target that is the source itself fails with
// ERROR_SHARING_VIOLATION and is left alone; a failed copy leaves no partial target.
BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists);
// Renames a file or folder. An existing target fails with ERROR_ALREADY_EXISTS unless
// MOVEFILE_REPLACE_EXISTING is given (a folder is never replaced: ERROR_ACCESS_DENIED). Across
// file systems a file is copied and deleted with MOVEFILE_COPY_ALLOWED, else the move fails with
// ERROR_NOT_SAME_DEVICE. A null target (delete at reboot) fails with ERROR_INVALID_PARAMETER.
BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags);
// ERROR_ALREADY_EXISTS when the folder exists, ERROR_PATH_NOT_FOUND when its parent is missing.
BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES security);
// ERROR_DIR_NOT_EMPTY for a folder that holds anything, ERROR_DIRECTORY for a file.
BOOL RemoveDirectoryW(LPCWSTR pathName);

// The user's temporary folder, "C:\Users\<user>\AppData\Local\Temp\" with the user name of
// GetUserNameW (characters that a file name cannot hold become '_'); the folder is created
// when missing. Size protocol: when `bufferLength` holds the text and its NUL, returns the
// characters written without the NUL; otherwise returns the characters needed including the
// NUL and writes nothing. 0 on failure.
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
// Makes "<path>\<first three characters of prefix><4 upper-case hex digits>.TMP" in `tempFileName`
// (at least MAX_PATH characters). With unique 0 the number is chosen so that the file does not
// exist yet, the empty file is created and the number returned (ERROR_DIRECTORY when the folder
// is missing). Otherwise only the name is made, with the low 16 bits of unique, and unique is
// returned. 0 on failure (ERROR_BUFFER_OVERFLOW when the name would not fit in MAX_PATH).
UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName);
// A new temporary file made and opened in one step, for text that another process must not
// read, swap or put in its place between its making and its use: in the folder `pathName` it
// creates "<first three characters of prefix><16 upper-case hex digits>.TMP", whose number comes
// from the system's random source (no other process can guess the name ahead, as it could the
// four digits of GetTempFileNameW), exclusively (only when nothing, not even a link, has that
// name yet) and readable and writable by its owner only. Returns the file opened for writing
// (GENERIC_WRITE; close it with CloseHandle) and its name in `tempFileName` (at least MAX_PATH
// characters). INVALID_HANDLE_VALUE on failure, no file made: ERROR_INVALID_PARAMETER for a
// null folder or name buffer, ERROR_DIRECTORY when the folder is missing, ERROR_BUFFER_OVERFLOW
// when the name would not fit in MAX_PATH, ERROR_FILE_EXISTS when 64 random names in a row were
// taken, ERROR_CAN_NOT_COMPLETE when the random source fails, the open's error otherwise.
HANDLE PlvCreateTempFileW(LPCWSTR pathName, LPCWSTR prefixString, LPWSTR tempFileName);
// The absolute, normalised form of a path (separators become '\', "." and ".." are resolved;
// nothing on the disk is consulted). A relative path is taken from the process's current
// folder; a path that starts with one '\' lies on drive C; a host path starting with '/' gives
// its drive-Z form. Size protocol as GetTempPathW. *filePart (may be null) points at the last
// component in the buffer, or is null when the path ends with a separator.
DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);
// The process's current folder as a Windows path (its drive-Z form, or its drive path under the
// machine root), without a trailing '\' except at a drive's root. Size protocol as
// GetTempPathW; a null buffer with length 0 asks for the size.
DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer);

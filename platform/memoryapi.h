#pragma once
// Read-only file mappings: a file's bytes seen as memory.
//
// Only what readers of whole files need: a mapping object over an open file for reading
// (PAGE_READONLY) and views of all of it or of a part (FILE_MAP_READ). A view is a private,
// read-only copy-on-write mapping of the file: writing through it faults, and it shows the file
// as it was when the view was made only as far as the system keeps it (a file changed under a
// view may show the change; readers copy what they keep). Writable and named mappings, page-file
// mappings and executable views are not supported.

#include "platform/fileapi.h"
#include "platform/types.h"

inline constexpr DWORD PAGE_READONLY = 0x02;
inline constexpr DWORD FILE_MAP_READ = 0x0004;

inline constexpr DWORD ERROR_INVALID_ADDRESS = 487;
inline constexpr DWORD ERROR_FILE_INVALID = 1006;
inline constexpr DWORD ERROR_MAPPED_ALIGNMENT = 1132;

// A mapping object over `file` (a handle of CreateFileW opened with GENERIC_READ) for its
// whole size. `protect` must be PAGE_READONLY and `maximumSizeHigh`/`maximumSizeLow` 0 (the
// file's size) or at most the file's size; `security` is ignored, `name` must be null. The
// mapping keeps the file open by itself: the file handle may be closed afterwards. Close it
// with CloseHandle. Null on failure: ERROR_INVALID_HANDLE for a handle that is not a file,
// ERROR_ACCESS_DENIED for a file not opened for reading, ERROR_FILE_INVALID for an empty file
// with a size of 0, ERROR_NOT_SUPPORTED for another protection or a name,
// ERROR_INVALID_PARAMETER for a size beyond the file's.
HANDLE CreateFileMappingW(HANDLE file, LPSECURITY_ATTRIBUTES security, DWORD protect, DWORD maximumSizeHigh,
                          DWORD maximumSizeLow, LPCWSTR name);

// A view of `bytes` bytes of the mapping from `offsetHigh:offsetLow` (0 bytes: to the end of
// the mapping). `access` must be FILE_MAP_READ; the offset a multiple of 65536, as the system
// asks. The view stays valid until UnmapViewOfFile, also after the mapping handle is closed.
// Null on failure: ERROR_INVALID_HANDLE, ERROR_ACCESS_DENIED for another access,
// ERROR_MAPPED_ALIGNMENT for a misaligned offset, ERROR_INVALID_PARAMETER for a range beyond
// the mapping, ERROR_NOT_ENOUGH_MEMORY when the system refuses the view.
LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offsetHigh, DWORD offsetLow, SIZE_T bytes);

// Releases a view of MapViewOfFile (its base address). FALSE with ERROR_INVALID_ADDRESS for an
// address that is not the base of a live view.
BOOL UnmapViewOfFile(LPCVOID base);

#pragma once
// The path helpers that callers use to take paths apart and put them together: the shell's
// PathCombineW and the C runtime's _wsplitpath_s and _wmakepath_s, with the system's limits and
// errors. They work on the text only and never look at the disk.
//
// PathCombineW(dest, dir, file) writes into `dest`, which holds MAX_PATH characters:
//   - a file that is a full path ("C:\x", "\\server\share\x") is taken alone; a file that starts
//     with one '\' goes under the root of dir ("C:\a" + "\b" is "C:\b"); any other file is
//     appended to dir with one '\' between them; a null or empty file gives dir, a null or empty
//     dir gives file; both empty give "\";
//   - the result is canonical: "." components go, ".." takes the component before it with it but
//     never climbs above a drive or share root (a relative path keeps a leading ".." it cannot
//     resolve); '/' is a character of a name, not a separator, as it is for the shell.
// Answers `dest`, or null when dest is null, both inputs are null, or an input or the result
// does not fit in MAX_PATH characters with its NUL (dest then holds "").
//
// _wsplitpath_s(path, drive, n, dir, n, fname, n, ext, n): drive is "X:" when the path's second
// character is ':'; dir runs to the last '\' or '/' included; ext is the name's last '.' and what
// follows; fname is the rest. Any of the four buffers may be null with count 0 (that part is not
// wanted). Errors, with every given buffer set to "": EINVAL for a null path or a buffer that is
// null with a count, or given with count 0; ERANGE when a part does not fit its buffer with its
// NUL.
//
// _wmakepath_s(path, n, drive, dir, fname, ext) is its reverse: the drive's letter and ':', dir
// with a '\' added when it ends with neither '\' nor '/', fname, and ext with a '.' put before it
// when it has none; null or empty parts are left out. EINVAL for a null path or count 0; ERANGE
// (path set to "") when the result does not fit with its NUL.

#include "platform/types.h"

#include <cerrno>
#include <cstddef>

using errno_t = int;

// The C runtime's buffer sizes for the parts of a path, each with its NUL.
inline constexpr size_t _MAX_PATH = 260;
inline constexpr size_t _MAX_DRIVE = 3;
inline constexpr size_t _MAX_DIR = 256;
inline constexpr size_t _MAX_FNAME = 256;
inline constexpr size_t _MAX_EXT = 256;

LPWSTR PathCombineW(LPWSTR dest, LPCWSTR dir, LPCWSTR file);

errno_t _wsplitpath_s(const WCHAR* path, WCHAR* drive, size_t driveCount, WCHAR* dir, size_t dirCount,
                      WCHAR* fname, size_t fnameCount, WCHAR* ext, size_t extCount);

errno_t _wmakepath_s(WCHAR* path, size_t count, const WCHAR* drive, const WCHAR* dir, const WCHAR* fname,
                     const WCHAR* ext);

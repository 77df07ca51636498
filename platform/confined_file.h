#pragma once
// Files below the machine root, reached without following symbolic links.
//
// A confined path names a file below the machine root (PlvMachineRoot) by plain relative
// components separated by '/' or '\': none empty, "." or "..", no drive and no leading
// separator. It is walked from the root one component at a time, each folder and the file itself
// opened without following a symbolic link, so a link planted anywhere below the root cannot
// send a write elsewhere; nothing is ever resolved against the current folder. The root itself
// must be an absolute path and is trusted as configured. Missing folders are created with mode
// 0700 and new files with mode 0600, so what the library writes stays its user's.
//
// Only a regular file with a single name is written: a folder, device, pipe or a file with a
// second hard link in its place is refused.

#include "platform/types.h"

#include <cstdio>
#include <string_view>

// True when `path` is a confined path as above.
bool PlvIsConfinedPath(std::string_view path);

enum class EPlvConfinedOpen
{
    kAppend,   // written at its end, created when missing
    kTruncate, // emptied, created when missing
};

// Opens the file at the confined `path` for writing, creating it and its missing folders. The
// stream is binary; the caller owns it and closes it with fclose. *length (when not null)
// receives the file's length after opening. Null with the last error set on failure:
// ERROR_INVALID_NAME for a path that is not confined, ERROR_PATH_NOT_FOUND when the root is
// not an absolute path, ERROR_ACCESS_DENIED for a link or something other than a folder or a
// regular file of one name on the way, other codes as the system reported them.
FILE* PlvOpenConfinedFile(std::string_view path, EPlvConfinedOpen mode, ULONGLONG* length);

// Moves the file at the confined `path` aside to the same name with `suffix` appended (in the
// same folder), replacing what is there. `suffix` must be a non-empty name part without a
// separator. When `open` is not null only the file that `open` has open is moved: when the path
// names another file by now (another process moved it aside and started a new one), nothing
// happens. ERROR_SUCCESS when moved; ERROR_FILE_NOT_FOUND when there is nothing (or another
// file) to move; ERROR_INVALID_NAME for a bad path or suffix; other codes as the system reported
// them. Folders are not created.
DWORD PlvMoveConfinedFileAside(std::string_view path, std::string_view suffix, FILE* open);

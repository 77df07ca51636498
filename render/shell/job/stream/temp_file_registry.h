#pragma once
// The registry of the renderer's temporary files, so that files a crashed job left behind are
// removed at a later document start.
//
// One key per file below HKEY_LOCAL_MACHINE: the driver's registry path ("Software\" and the
// description's "*RegSubKey:", "Software\Undefined\Print Driver Data" until a context sets
// it), "\TempFile\", and the file's full path with every backslash replaced by "/"; its default
// value is the local time of registration, "[%04d,%02d/%02d,%02d:%02d:%02d]". The registry is
// shared by every job and process of the machine. The registry path is a process-wide value
// guarded, with the registry calls, by renderer lock 2.
//
// The records are a list of paths that the driver deletes later, and other programs can write
// the machine's registry, so the clean-up deletes only what the renderer itself makes: a
// regular file (never a link, a folder or a file with a second name) directly in the current
// user's temporary folder, named "ZQP", 16 hexadecimal digits and ".TMP". Every other record is
// forgotten without its path being touched.

#include "platform/types.h"

#include <string>

// Sets the driver's registry path of the process ("Software\..." without a final backslash).
void XLSetTempFileRegistryPath(const std::u16string& driverRegistryPath);
// Frees the path as the module is unloaded; a later call starts from the default path again.
void XLReleaseTempFileRegistryPath();

// Records `path`; 0, or -1 when the key cannot be made or its value written.
int XLRegisterTempFile(const WCHAR* path);
// Forgets the record of `path`; 0, or -1 when it cannot be deleted (or there is none).
int XLUnregisterTempFile(const WCHAR* path);
// Goes through every record: a file of the renderer's own (above) that no longer exists, or
// that exists and can be deleted, loses its record (and is deleted); a file of the renderer's
// own that exists but cannot be deleted keeps its record; every other record is forgotten and
// its path left alone. 0; -1 when the key cannot be opened (no record was ever made) or a
// record cannot be removed.
int XLCleanupStaleTempFiles();

// True when `path` names a file that the renderer makes: directly in the current user's
// temporary folder, "ZQP", 16 hexadecimal digits and ".TMP" (any case).
bool XLIsRendererTempFileName(const WCHAR* path);

#pragma once
// A file held while a handle to it is open, as a handle without sharing holds it, for files
// that one job works in and another tidies up after a job that died.

#include "platform/types.h"

// A CreateFileW flag: another handle of any process that asks with this flag fails with
// ERROR_SHARING_VIOLATION while a handle that writes holds the file, or when it would write
// while any other holds it. The hold ends with the handle, also when its process dies.
inline constexpr DWORD PLV_FILE_FLAG_HOLD = 0x00100000u;

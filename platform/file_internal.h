#pragma once
// What the platform's own files need of a file handle made by fileapi.cpp.

#include "platform/types.h"

// The descriptor behind a live file handle (borrowed: it stays the handle's), and whether the
// handle was opened for reading; -1 with ERROR_INVALID_HANDLE for anything else.
int PlvFileDescriptorOf(HANDLE file, bool* canRead);

// A file handle over `fd` (which the handle then owns and closes), for the platform's own
// files that open their descriptors themselves.
HANDLE PlvFileHandleOfDescriptor(int fd, bool canRead, bool canWrite);

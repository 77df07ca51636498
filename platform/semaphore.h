#pragma once
// Counting semaphores: a count between 0 and a maximum, taken one at a time by the waits of
// platform/threads.h (WaitForSingleObject) and given back by ReleaseSemaphore. Only unnamed
// semaphores of the process exist. The handle is a kernel handle closed with CloseHandle; a
// wait in progress when the handle is closed keeps the object until it returns.

#include "platform/fileapi.h"
#include "platform/types.h"

// A semaphore with `initial` of `maximum` (0 <= initial <= maximum, maximum > 0; otherwise
// ERROR_INVALID_PARAMETER). The security attributes are not used; a name is refused with
// ERROR_NOT_SUPPORTED. Null on failure.
HANDLE CreateSemaphoreW(LPSECURITY_ATTRIBUTES security, LONG initial, LONG maximum, LPCWSTR name);

// Adds `count` (> 0) to the semaphore's count and wakes as many waiters; *previous (may be null)
// gets the count before. FALSE with ERROR_TOO_MANY_POSTS when the count would pass the maximum
// (nothing changes), ERROR_INVALID_PARAMETER for a count below 1, ERROR_INVALID_HANDLE for
// anything but a live semaphore handle.
BOOL ReleaseSemaphore(HANDLE semaphore, LONG count, LPLONG previous);

// For platform/threads.cpp: whether a handle is a live semaphore, and the wait on one (takes one
// of its count: WAIT_OBJECT_0, or WAIT_TIMEOUT when none came within `milliseconds`).
bool PlvIsSemaphoreHandle(HANDLE handle);
DWORD PlvWaitForSemaphore(HANDLE handle, DWORD milliseconds);

#pragma once
// Mutexes, named ones shared by every process of the machine (the current machine root,
// PLV_ROOT), as the system's kernel mutexes are.
//
// Programs use a named mutex in two ways: as a sign that something runs ("is another copy of
// this program started?", "does a session of the settings-interface library hold its opening
// lock?"), which only asks whether a mutex of the name exists; and as a lock that one thread
// owns at a time, taken with WaitForSingleObject (platform/threads.h) and given back with
// ReleaseMutex.
//
// Existence. A named mutex exists while any process holds a handle to it; a process that ends,
// however it ends, closes its handles, so a crashed program never leaves its mutex behind.
// Handles of one process to one name share one object: CreateMutexW of a name that this or
// another process holds gives a new handle to the same mutex.
//
// Names. Up to MAX_PATH characters, compared case-sensitively. "Local\" before a name is the
// namespace of the user's session, the same as no prefix; "Global\" is the machine's namespace,
// another mutex of the same name. This machine has one session, so both reach every process of
// the machine root. Any other backslash fails with ERROR_PATH_NOT_FOUND (the namespace has no
// folders). A null or empty name makes a mutex without a name, known only through its handles.
//
// Ownership. One thread owns a mutex at a time and may take it again (each take needs its own
// ReleaseMutex). When the owning thread's process ends while it owns the mutex, the next thread
// that takes it gets WAIT_ABANDONED instead of WAIT_OBJECT_0 and owns it from then on (a thread
// that ends inside a process that lives on is not noticed: its mutex stays owned until the
// process ends). Closing a handle does not give up ownership; when the last handle of a process
// closes, the process's ownership goes with the object.
//
// Implementation: each named mutex is the file "<root>/objects/<namespace>/<name>" with locks on
// its open file description (released by the kernel when the process ends): a shared lock on
// byte 0 for every process that holds a handle, an exclusive lock on byte 1 for the process
// whose thread owns it, and a short exclusive lock on byte 2 that serialises creating and
// opening. Its first byte says whether an owner took it and has not released it yet, which is
// how an abandoned mutex shows. The files stay when the mutexes go.

#include "platform/fileapi.h"
#include "platform/types.h"

inline constexpr DWORD SYNCHRONIZE = 0x00100000;
inline constexpr DWORD MUTEX_MODIFY_STATE = 0x0001;
inline constexpr DWORD MUTEX_ALL_ACCESS = 0x001F0001;
inline constexpr DWORD WAIT_ABANDONED = 0x00000080;

// Creates the mutex `name`, or opens it when it exists. A new mutex is owned by the calling
// thread when `initialOwner` is TRUE; for one that existed `initialOwner` is ignored and the
// last error is ERROR_ALREADY_EXISTS (ERROR_SUCCESS for a new one). The caller closes the handle
// with CloseHandle. Null on failure: ERROR_PATH_NOT_FOUND for a name with a folder,
// ERROR_FILENAME_EXCED_RANGE for one longer than MAX_PATH, else the error of the object's file.
// The security attributes are not used.
HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCWSTR name);
// The same with the name in the ANSI code page.
HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name);

// A new handle to the existing mutex `name`; null with ERROR_FILE_NOT_FOUND when no process holds
// one, ERROR_INVALID_PARAMETER for a null or empty name, and the name errors of CreateMutexW. The
// access and the inheritance are not used.
HANDLE OpenMutexW(DWORD desiredAccess, BOOL inheritHandle, LPCWSTR name);
HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name);

// Gives back one take of the mutex by the calling thread; after the last one another thread may
// take it. FALSE with ERROR_NOT_OWNER when the calling thread does not own it,
// ERROR_INVALID_HANDLE for anything but a live mutex handle.
BOOL ReleaseMutex(HANDLE mutex);

// For the platform's WaitForSingleObject: true for a live mutex handle (the last error is left
// as it was), and the wait on one: WAIT_OBJECT_0 when the calling thread owns the mutex (again),
// WAIT_ABANDONED when it took it from a process that ended owning it, WAIT_TIMEOUT after
// `milliseconds` (INFINITE waits for ever), WAIT_FAILED with the error when the mutex's file
// cannot be locked.
bool PlvIsMutexHandle(HANDLE handle);
DWORD PlvWaitForMutex(HANDLE handle, DWORD milliseconds);

#pragma once
// Threads of the process: starting one, waiting for it, and a thread that frees the module it
// runs in as its last step.
//
// A thread handle of CreateThread is a kernel handle (platform/handles.h) closed with
// CloseHandle; closing it does not stop the thread, which runs on detached and frees its own
// resources when it ends. A thread ends when its start routine returns (its answer is the exit
// code) or through FreeLibraryAndExitThread.

#include "platform/fileapi.h"
#include "platform/types.h"

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

// Starts `start(parameter)` on a new thread. The security attributes and the stack size are not
// used; `flags` must be 0 (a suspended start is not supported: ERROR_INVALID_PARAMETER). *threadId
// (may be null) receives 0: the new thread's id is not known before it runs. Null on failure
// (ERROR_NOT_ENOUGH_MEMORY when no thread can be made).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);

// Drops one reference of `module` (FreeLibrary) and ends the calling thread with `exitCode`, in
// one step: on a thread of CreateThread the module is freed only once the thread has left every
// frame of its start routine, so a module may free its own last reference from a thread of its
// own and no code of it runs afterwards. The frames left behind run no destructors (as on the
// system). On any other thread the module is freed and the thread exits.
[[noreturn]] void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode);

// Waits until the thread of `handle` has ended (WAIT_OBJECT_0) or `milliseconds` have passed
// (WAIT_TIMEOUT; INFINITE waits for ever); on a mutex handle, until the calling thread owns the
// mutex (platform/mutex.h); on a process handle, until the process has ended
// (platform/process_control.h). WAIT_FAILED with ERROR_INVALID_HANDLE for anything but a live thread
// or mutex handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// The thread's exit code into *exitCode, STILL_ACTIVE while it runs. FALSE with
// ERROR_INVALID_HANDLE for anything but a live thread handle, ERROR_INVALID_PARAMETER for a null
// `exitCode`.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

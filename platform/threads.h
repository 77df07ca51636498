#pragma once
// Threads of the process: starting one (at once or suspended), suspending and resuming it,
// waiting for it, and a thread that frees the module it runs in as its last step.
//
// A thread handle of CreateThread is a kernel handle (platform/handles.h) closed with
// CloseHandle; closing it does not stop the thread, which runs on detached and frees its own
// resources when it ends. A thread ends when its start routine returns (its answer is the exit
// code) or through FreeLibraryAndExitThread.
//
// Suspension counts as on the system: every SuspendThread adds one, every ResumeThread takes one
// off, and the thread runs while the count is 0. A thread created suspended starts with count 1
// and has not entered its start routine until the count falls to 0. A running thread is stopped
// where it is: SuspendThread sends it a signal of this layer (the first real-time signal above
// SIGRTMIN + 4), whose handler parks the thread until the count falls to 0, and returns once the
// thread is parked. As on the system, a thread stopped while it holds a lock (the heap's, a
// critical section) blocks everyone who waits for that lock; a system call it was in when it
// was stopped may end early with an interruption (a receive with a time-out, a select).

#include "platform/fileapi.h"
#include "platform/types.h"

#include <cstdint>

using LPTHREAD_START_ROUTINE = DWORD (*)(LPVOID parameter);

inline constexpr DWORD STILL_ACTIVE = 259;
inline constexpr DWORD INFINITE = 0xFFFFFFFF;
inline constexpr DWORD WAIT_OBJECT_0 = 0;
inline constexpr DWORD WAIT_TIMEOUT = 258;
inline constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

inline constexpr DWORD CREATE_SUSPENDED = 0x00000004;

// Starts `start(parameter)` on a new thread. The security attributes and the stack size are not
// used; `flags` is 0 or CREATE_SUSPENDED (anything else: ERROR_INVALID_PARAMETER). *threadId (may
// be null) receives the new thread's id, the one GetCurrentThreadId answers on it. Null on
// failure (ERROR_NOT_ENOUGH_MEMORY when no thread can be made).
HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stackSize, LPTHREAD_START_ROUTINE start,
                    LPVOID parameter, DWORD flags, LPDWORD threadId);

// The C run time's thread start: CreateThread with the routine's own signature; the handle as
// an integer (0 on failure, with errno set to EAGAIN or EINVAL as the run time does).
using PLV_BEGINTHREADEX_ROUTINE = unsigned (*)(void* parameter);
std::uintptr_t _beginthreadex(void* security, unsigned stackSize, PLV_BEGINTHREADEX_ROUTINE start, void* parameter,
                         unsigned flags, unsigned* threadId);

// Adds one to the thread's suspension count and answers the count before; the thread stops
// (see above) when the count leaves 0. (DWORD)-1 with ERROR_INVALID_HANDLE for anything but a
// live thread handle; a thread that has ended keeps its count and is not touched.
DWORD SuspendThread(HANDLE thread);
// Takes one off a count above 0 and answers the count before; the thread runs on when it falls
// to 0. (DWORD)-1 with ERROR_INVALID_HANDLE as above.
DWORD ResumeThread(HANDLE thread);

// Drops one reference of `module` (FreeLibrary) and ends the calling thread with `exitCode`, in
// one step: on a thread of CreateThread the module is freed only once the thread has left every
// frame of its start routine, so a module may free its own last reference from a thread of its
// own and no code of it runs afterwards. The frames left behind run no destructors (as on the
// system). On any other thread the module is freed and the thread exits.
[[noreturn]] void FreeLibraryAndExitThread(HMODULE module, DWORD exitCode);

// Waits until the thread of `handle` has ended (WAIT_OBJECT_0) or `milliseconds` have passed
// (WAIT_TIMEOUT; INFINITE waits for ever); on a mutex handle, until the calling thread owns the
// mutex (platform/mutex.h); on a semaphore, until it could take one of its count
// (platform/semaphore.h); on a process handle, until the process has ended
// (platform/process_control.h). WAIT_FAILED with ERROR_INVALID_HANDLE for anything but a live
// thread, mutex, semaphore or process handle.
DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

// The thread's exit code into *exitCode, STILL_ACTIVE while it runs. FALSE with
// ERROR_INVALID_HANDLE for anything but a live thread handle, ERROR_INVALID_PARAMETER for a null
// `exitCode`.
BOOL GetExitCodeThread(HANDLE thread, LPDWORD exitCode);

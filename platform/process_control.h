#pragma once
// Other processes: starting a program, waiting for it and reading its exit code, the list of
// running processes (the tool-help snapshot), opening a process by its id and ending it.
//
// Programs are host executables named by their Windows paths (platform/paths.h): a program of
// the machine root is the file under it, whatever its extension. The child inherits the
// environment, and with it the machine root. Process ids are the host's.
//
// The snapshot lists the processes of this host's user that are still running (ended ones that
// no one has waited for yet are left out), each with its executable's file name as the system
// gives it (szExeFile: the last component of the executable's Windows path);
// QueryFullProcessImageNameW answers the full Windows path.

#include "platform/mutex.h"
#include "platform/threads.h"
#include "platform/types.h"

#include <string>
#include <vector>

inline constexpr DWORD PROCESS_TERMINATE = 0x0001;
inline constexpr DWORD PROCESS_QUERY_INFORMATION = 0x0400;
inline constexpr DWORD PROCESS_QUERY_LIMITED_INFORMATION = 0x1000;
inline constexpr DWORD PROCESS_ALL_ACCESS = 0x001FFFFF;
inline constexpr DWORD TH32CS_SNAPPROCESS = 0x00000002;
inline constexpr DWORD CREATE_NO_WINDOW = 0x08000000;
inline constexpr DWORD STARTF_USESHOWWINDOW = 0x00000001;

struct STARTUPINFOW
{
    DWORD cb;
    LPWSTR lpReserved;
    LPWSTR lpDesktop;
    LPWSTR lpTitle;
    DWORD dwX;
    DWORD dwY;
    DWORD dwXSize;
    DWORD dwYSize;
    DWORD dwXCountChars;
    DWORD dwYCountChars;
    DWORD dwFillAttribute;
    DWORD dwFlags;
    WORD wShowWindow;
    WORD cbReserved2;
    BYTE* lpReserved2;
    HANDLE hStdInput;
    HANDLE hStdOutput;
    HANDLE hStdError;
};
static_assert(sizeof(STARTUPINFOW) == 104);
using LPSTARTUPINFOW = STARTUPINFOW*;

struct PROCESS_INFORMATION
{
    HANDLE hProcess;
    HANDLE hThread;
    DWORD dwProcessId;
    DWORD dwThreadId;
};
using LPPROCESS_INFORMATION = PROCESS_INFORMATION*;

struct PROCESSENTRY32W
{
    DWORD dwSize;
    DWORD cntUsage;
    DWORD th32ProcessID;
    ULONG_PTR th32DefaultHeapID;
    DWORD th32ModuleID;
    DWORD cntThreads;
    DWORD th32ParentProcessID;
    LONG pcPriClassBase;
    DWORD dwFlags;
    WCHAR szExeFile[MAX_PATH];
};
static_assert(sizeof(PROCESSENTRY32W) == 568);
using LPPROCESSENTRY32W = PROCESSENTRY32W*;

// Starts the program `applicationName` (a full Windows path; required here: the system's search
// of the command line's first word for a program is what lets "C:\Program Files\x.exe" start
// "C:\Program.exe", so it is not offered). The command line is split by CommandLineToArgvW's
// rules and its first argument (the program's own name) passed as the child's argv[0]; the
// child's GetCommandLineW answers it whole. The current directory is the child's when given,
// else the caller's. Security attributes, inheritance, flags, environment and start-up
// information are accepted and not used. On success *processInformation gets a process handle
// (WaitForSingleObject, GetExitCodeProcess, TerminateProcess; closed with CloseHandle), no
// thread handle (null) and the process id. ERROR_FILE_NOT_FOUND / ERROR_PATH_NOT_FOUND for a
// missing program, ERROR_ACCESS_DENIED for one that may not run, ERROR_BAD_EXE_FORMAT for a file
// that is no program, ERROR_INVALID_PARAMETER for a missing application name or out-parameter.
BOOL CreateProcessW(LPCWSTR applicationName, LPWSTR commandLine, void* processAttributes, void* threadAttributes,
                    BOOL inheritHandles, DWORD creationFlags, LPVOID environment, LPCWSTR currentDirectory,
                    LPSTARTUPINFOW startupInfo, LPPROCESS_INFORMATION processInformation);

// A handle of the running process `processId` (ERROR_INVALID_PARAMETER when there is none, or
// when it ended). `desiredAccess` limits what the handle may do: TerminateProcess needs
// PROCESS_TERMINATE, the queries PROCESS_QUERY_INFORMATION or _LIMITED_INFORMATION
// (ERROR_ACCESS_DENIED otherwise).
HANDLE OpenProcess(DWORD desiredAccess, BOOL inheritHandle, DWORD processId);

// Ends the process at once; its exit code becomes `exitCode`. A process that has ended already
// gives ERROR_ACCESS_DENIED, as on the system.
BOOL TerminateProcess(HANDLE process, UINT exitCode);

// STILL_ACTIVE while the process runs, else its exit code (a process ended by a signal answers
// the code TerminateProcess gave, or 0xC000013A for another signal).
BOOL GetExitCodeProcess(HANDLE process, LPDWORD exitCode);

// The full Windows path of the process's executable; `flags` must be 0. *size is the buffer's
// size in characters on entry and the length written (without the NUL) on success.
BOOL QueryFullProcessImageNameW(HANDLE process, DWORD flags, LPWSTR exeName, PDWORD size);

// The running processes (see above); `flags` must hold TH32CS_SNAPPROCESS and `processId` is not
// used. The snapshot is taken once and closed with CloseHandle.
HANDLE CreateToolhelp32Snapshot(DWORD flags, DWORD processId);
// The first and next process of the snapshot; entry->dwSize must be sizeof(PROCESSENTRY32W)
// (ERROR_BAD_LENGTH otherwise). FALSE with ERROR_NO_MORE_FILES after the last one.
BOOL Process32FirstW(HANDLE snapshot, LPPROCESSENTRY32W entry);
BOOL Process32NextW(HANDLE snapshot, LPPROCESSENTRY32W entry);

// What this process started with CreateProcessW, in order: for a caller (a test) that checks
// which programs were started and how, also after they ended.
struct PlvProcessStart
{
    std::u16string applicationName;
    std::u16string commandLine;
    DWORD processId = 0;
};
std::vector<PlvProcessStart> PlvStartedProcesses();

// For the platform's WaitForSingleObject (platform/threads.h): true for a live process handle,
// and the wait until it ends (WAIT_OBJECT_0) or `milliseconds` pass (WAIT_TIMEOUT).
bool PlvIsProcessHandle(HANDLE handle);
DWORD PlvWaitForProcess(HANDLE handle, DWORD milliseconds);

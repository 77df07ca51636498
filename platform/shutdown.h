#pragma once
// Ending the session and restarting the machine. This machine runs the tests: a request is
// recorded, never carried out. The record is the machine's (HKEY_CURRENT_USER
// "Software\PlvShutdownRequests", one key per request in order), so that a test sees the
// requests of the programs it started as well as its own.

#include "platform/types.h"

#include <vector>

inline constexpr UINT EWX_LOGOFF = 0x00000000;
inline constexpr UINT EWX_SHUTDOWN = 0x00000001;
inline constexpr UINT EWX_REBOOT = 0x00000002;
inline constexpr UINT EWX_FORCE = 0x00000004;
inline constexpr UINT EWX_POWEROFF = 0x00000008;
inline constexpr UINT EWX_FORCEIFHUNG = 0x00000010;
inline constexpr DWORD SHTDN_REASON_MAJOR_HARDWARE = 0x00010000;
inline constexpr DWORD ERROR_PRIVILEGE_NOT_HELD = 1314;

// Records the request. Shutting down, restarting or powering off needs the caller's
// "SeShutdownPrivilege" enabled (AdjustTokenPrivileges, platform/security.h): FALSE with
// ERROR_PRIVILEGE_NOT_HELD otherwise, and nothing is recorded; logging off needs nothing.
BOOL ExitWindowsEx(UINT flags, DWORD reason);

struct PlvShutdownRequest
{
    UINT flags = 0;
    DWORD reason = 0;
    DWORD processId = 0;
};
// The requests recorded on this machine root, oldest first.
std::vector<PlvShutdownRequest> PlvShutdownRequests();

#pragma once
// Access tokens: the process's and the thread's token and the integrity level they carry.
//
// This machine has one user and no security descriptors; a token carries only its mandatory
// integrity level, taken from settings (platform/settings.h) when the token is opened:
//   "IntegrityLevel"        the process token's integrity RID (decimal or 0x hexadecimal;
//                           default 0x2000, medium). "none" plays a process whose token cannot
//                           be opened: OpenProcessToken fails with ERROR_ACCESS_DENIED.
//   "ThreadIntegrityLevel"  unset: the thread impersonates no one and OpenThreadToken fails
//                           with ERROR_NO_TOKEN; set: every thread holds an impersonation token
//                           with that RID.
//   "HeldPrivileges"        the privileges the process token holds, names separated by ';'
//                           (unset: every privilege; "" none). AdjustTokenPrivileges enables
//                           only those.
// Token handles are kernel handles (platform/handles.h) closed with CloseHandle.

#include "platform/types.h"

#include <string_view>

inline constexpr DWORD ERROR_NO_TOKEN = 1008;
inline constexpr DWORD ERROR_NOT_ALL_ASSIGNED = 1300;
inline constexpr DWORD ERROR_NO_SUCH_PRIVILEGE = 1313;

// Token access rights.
inline constexpr DWORD TOKEN_ASSIGN_PRIMARY = 0x0001;
inline constexpr DWORD TOKEN_DUPLICATE = 0x0002;
inline constexpr DWORD TOKEN_IMPERSONATE = 0x0004;
inline constexpr DWORD TOKEN_QUERY = 0x0008;
inline constexpr DWORD TOKEN_QUERY_SOURCE = 0x0010;
inline constexpr DWORD TOKEN_ADJUST_PRIVILEGES = 0x0020;
inline constexpr DWORD TOKEN_ADJUST_GROUPS = 0x0040;
inline constexpr DWORD TOKEN_ADJUST_DEFAULT = 0x0080;
inline constexpr DWORD TOKEN_READ = 0x00020008;

// Mandatory integrity levels (the RID of the label's SID S-1-16-<rid>).
inline constexpr DWORD SECURITY_MANDATORY_UNTRUSTED_RID = 0x0000;
inline constexpr DWORD SECURITY_MANDATORY_LOW_RID = 0x1000;
inline constexpr DWORD SECURITY_MANDATORY_MEDIUM_RID = 0x2000;
inline constexpr DWORD SECURITY_MANDATORY_MEDIUM_PLUS_RID = 0x2100;
inline constexpr DWORD SECURITY_MANDATORY_HIGH_RID = 0x3000;
inline constexpr DWORD SECURITY_MANDATORY_SYSTEM_RID = 0x4000;

inline constexpr DWORD SE_GROUP_INTEGRITY = 0x00000020;
inline constexpr DWORD SE_GROUP_INTEGRITY_ENABLED = 0x00000040;

struct SID_IDENTIFIER_AUTHORITY
{
    BYTE Value[6];
};

// A security identifier: a header and SubAuthorityCount 32-bit sub-authorities.
struct SID
{
    BYTE Revision;
    BYTE SubAuthorityCount;
    SID_IDENTIFIER_AUTHORITY IdentifierAuthority;
    DWORD SubAuthority[1];
};
static_assert(sizeof(SID) == 12);
using PSID = void*;
using PUCHAR = UCHAR*;

struct SID_AND_ATTRIBUTES
{
    PSID Sid;
    DWORD Attributes;
};

struct TOKEN_MANDATORY_LABEL
{
    SID_AND_ATTRIBUTES Label;
};
static_assert(sizeof(TOKEN_MANDATORY_LABEL) == 16);

enum TOKEN_INFORMATION_CLASS
{
    TokenUser = 1,
    TokenGroups = 2,
    TokenPrivileges = 3,
    TokenIntegrityLevel = 25,
};

// Opens the token of a process; only the current process (GetCurrentProcess()) is known, any
// other handle fails with ERROR_INVALID_HANDLE. On success *token is a new handle with
// `desiredAccess` (the caller closes it); on failure *token is null.
BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token);

// Opens the impersonation token of a thread; only the current thread (GetCurrentThread()) is
// known. ERROR_NO_TOKEN when the thread impersonates no one (see above). `openAsSelf` changes
// nothing here.
BOOL OpenThreadToken(HANDLE thread, DWORD desiredAccess, BOOL openAsSelf, PHANDLE token);

// Reads one kind of information of a token; the token needs TOKEN_QUERY (ERROR_ACCESS_DENIED
// otherwise). Only TokenIntegrityLevel is known (others: ERROR_INVALID_PARAMETER): a
// TOKEN_MANDATORY_LABEL whose SID follows it in the same buffer. *returnLength (required)
// receives the bytes needed; a buffer that is missing or smaller fails with
// ERROR_INSUFFICIENT_BUFFER and is left unchanged.
BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass, LPVOID information,
                         DWORD informationLength, PDWORD returnLength);

// Privileges: a locally unique id for each privilege name the system knows ("SeShutdownPrivilege",
// "SeDebugPrivilege", "SeBackupPrivilege", "SeRestorePrivilege", "SeSecurityPrivilege",
// "SeTakeOwnershipPrivilege", "SeLoadDriverPrivilege", "SeSystemtimePrivilege"), compared without
// regard to case; ERROR_NO_SUCH_PRIVILEGE for another name. `systemName` must be null.
struct LUID
{
    DWORD LowPart;
    LONG HighPart;
};
using PLUID = LUID*;
inline constexpr DWORD SE_PRIVILEGE_ENABLED = 0x00000002;
struct LUID_AND_ATTRIBUTES
{
    LUID Luid;
    DWORD Attributes;
};
struct TOKEN_PRIVILEGES
{
    DWORD PrivilegeCount;
    LUID_AND_ATTRIBUTES Privileges[1];
};
using PTOKEN_PRIVILEGES = TOKEN_PRIVILEGES*;
BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, PLUID luid);
// Enables (SE_PRIVILEGE_ENABLED) or disables the privileges of the record in the token, which
// needs TOKEN_ADJUST_PRIVILEGES (ERROR_ACCESS_DENIED otherwise). As on the system, the call
// succeeds when it changed what it could, and the last error says whether that was all of them:
// 0, or ERROR_NOT_ALL_ASSIGNED when the token does not hold one of them ("HeldPrivileges").
// `disableAll`, the previous state and its length are not supported (FALSE, ERROR_INVALID_PARAMETER
// for a previous-state buffer or disableAll).
BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState, DWORD bufferLength,
                           PTOKEN_PRIVILEGES previousState, PDWORD returnLength);
// Whether the calling process enabled the privilege through AdjustTokenPrivileges.
bool PlvPrivilegeEnabled(std::u16string_view name);

// The SID's sub-authority count, and a pointer to its sub-authority `index` (both point into
// the SID). Null for a null SID, and for an index not below the count, with
// ERROR_INVALID_PARAMETER; the SID itself is not checked further.
PUCHAR GetSidSubAuthorityCount(PSID sid);
PDWORD GetSidSubAuthority(PSID sid, DWORD index);

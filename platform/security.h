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
// Token handles are kernel handles (platform/handles.h) closed with CloseHandle.

#include "platform/types.h"

inline constexpr DWORD ERROR_NO_TOKEN = 1008;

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

// The SID's sub-authority count, and a pointer to its sub-authority `index` (both point into
// the SID). Null for a null SID, and for an index not below the count, with
// ERROR_INVALID_PARAMETER; the SID itself is not checked further.
PUCHAR GetSidSubAuthorityCount(PSID sid);
PDWORD GetSidSubAuthority(PSID sid, DWORD index);

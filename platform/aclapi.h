#pragma once
// Security descriptors and access lists of files, folders and registry keys.
//
// A DACL is kept in the system's binary form (ACL header, then ACCESS_ALLOWED_ACE and
// ACCESS_DENIED_ACE entries, each with its SID). An object that was never given one of its own
// shows what it inherits on a default installation: full access for the administrators
// (S-1-5-32-544) and SYSTEM (S-1-5-18), read and execute for the users (S-1-5-32-545), every
// entry marked INHERITED_ACE. Nothing here enforces the lists: this machine has one user; they
// are kept so that what an installer grants can be read back.
//
// Where they are kept: the DACL of a file or folder in its extended attribute "user.plv.dacl"
// (so it goes with the file when the file is deleted or replaced); that of a registry key in the
// machine database beside the key (platform/db.h), gone with the key.
//
// Object names of the named calls: SE_FILE_OBJECT takes a Windows path; SE_REGISTRY_KEY takes
// "MACHINE\...", "CURRENT_USER\..." or "USERS\<user>\..." (only the current user's hive).

#include "platform/registry.h"
#include "platform/security.h"
#include "platform/types.h"

inline constexpr BYTE ACL_REVISION = 2;
inline constexpr BYTE SECURITY_DESCRIPTOR_REVISION = 1;
inline constexpr DWORD SECURITY_DESCRIPTOR_MIN_LENGTH = 40;

inline constexpr BYTE ACCESS_ALLOWED_ACE_TYPE = 0;
inline constexpr BYTE ACCESS_DENIED_ACE_TYPE = 1;
inline constexpr BYTE OBJECT_INHERIT_ACE = 0x01;
inline constexpr BYTE CONTAINER_INHERIT_ACE = 0x02;
inline constexpr BYTE NO_PROPAGATE_INHERIT_ACE = 0x04;
inline constexpr BYTE INHERIT_ONLY_ACE = 0x08;
inline constexpr BYTE INHERITED_ACE = 0x10;

inline constexpr DWORD NO_INHERITANCE = 0;
inline constexpr DWORD SUB_OBJECTS_ONLY_INHERIT = 0x1;
inline constexpr DWORD SUB_CONTAINERS_ONLY_INHERIT = 0x2;
inline constexpr DWORD SUB_CONTAINERS_AND_OBJECTS_INHERIT = 0x3;

inline constexpr DWORD OWNER_SECURITY_INFORMATION = 0x1;
inline constexpr DWORD GROUP_SECURITY_INFORMATION = 0x2;
inline constexpr DWORD DACL_SECURITY_INFORMATION = 0x4;
inline constexpr DWORD SACL_SECURITY_INFORMATION = 0x8;
inline constexpr DWORD LABEL_SECURITY_INFORMATION = 0x10;

inline constexpr WORD SE_DACL_PRESENT = 0x0004;
inline constexpr WORD SE_DACL_DEFAULTED = 0x0008;
inline constexpr WORD SE_SELF_RELATIVE = 0x8000;

inline constexpr ACCESS_MASK READ_CONTROL = 0x00020000;
inline constexpr ACCESS_MASK WRITE_DAC = 0x00040000;
inline constexpr ACCESS_MASK GENERIC_ALL_ACCESS = 0x10000000;
inline constexpr ACCESS_MASK FILE_ALL_ACCESS = 0x001F01FF;
// Read, write, execute and delete: what the system calls "Modify".
inline constexpr ACCESS_MASK FILE_MODIFY_ACCESS = 0x001301BF;
inline constexpr ACCESS_MASK FILE_READ_EXECUTE_ACCESS = 0x001200A9;

inline constexpr DWORD ERROR_INVALID_ACL = 1336;
inline constexpr DWORD ERROR_INVALID_SID = 1337;
inline constexpr DWORD ERROR_INVALID_SECURITY_DESCR = 1338;
inline constexpr DWORD ERROR_NONE_MAPPED = 1332;

struct ACL
{
    BYTE AclRevision;
    BYTE Sbz1;
    WORD AclSize;
    WORD AceCount;
    WORD Sbz2;
};
static_assert(sizeof(ACL) == 8);
using PACL = ACL*;

struct ACE_HEADER
{
    BYTE AceType;
    BYTE AceFlags;
    WORD AceSize;
};

struct ACCESS_ALLOWED_ACE
{
    ACE_HEADER Header;
    ACCESS_MASK Mask;
    DWORD SidStart;
};
static_assert(sizeof(ACCESS_ALLOWED_ACE) == 12);

// The absolute form (pointers), and the self-relative one that RegGetKeySecurity answers
// (offsets from its start; SE_SELF_RELATIVE set).
struct SECURITY_DESCRIPTOR
{
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;
    PSID Owner;
    PSID Group;
    PACL Sacl;
    PACL Dacl;
};
static_assert(sizeof(SECURITY_DESCRIPTOR) == SECURITY_DESCRIPTOR_MIN_LENGTH);
struct SECURITY_DESCRIPTOR_RELATIVE
{
    BYTE Revision;
    BYTE Sbz1;
    WORD Control;
    DWORD Owner;
    DWORD Group;
    DWORD Sacl;
    DWORD Dacl;
};
static_assert(sizeof(SECURITY_DESCRIPTOR_RELATIVE) == 20);
using PSECURITY_DESCRIPTOR = void*;
using SECURITY_INFORMATION = DWORD;

enum SE_OBJECT_TYPE
{
    SE_UNKNOWN_OBJECT_TYPE = 0,
    SE_FILE_OBJECT = 1,
    SE_REGISTRY_KEY = 4,
};

enum ACCESS_MODE
{
    NOT_USED_ACCESS = 0,
    GRANT_ACCESS = 1,
    SET_ACCESS = 2,
    DENY_ACCESS = 3,
    REVOKE_ACCESS = 4,
};

enum TRUSTEE_FORM
{
    TRUSTEE_IS_SID = 0,
    TRUSTEE_IS_NAME = 1,
};

enum TRUSTEE_TYPE
{
    TRUSTEE_IS_UNKNOWN = 0,
    TRUSTEE_IS_USER = 1,
    TRUSTEE_IS_GROUP = 2,
    TRUSTEE_IS_WELL_KNOWN_GROUP = 5,
};

struct TRUSTEE_W
{
    TRUSTEE_W* pMultipleTrustee;
    DWORD MultipleTrusteeOperation;
    TRUSTEE_FORM TrusteeForm;
    TRUSTEE_TYPE TrusteeType;
    LPWSTR ptstrName; // a PSID for TRUSTEE_IS_SID
};

struct EXPLICIT_ACCESS_W
{
    DWORD grfAccessPermissions;
    ACCESS_MODE grfAccessMode;
    DWORD grfInheritance;
    TRUSTEE_W Trustee;
};
using PEXPLICIT_ACCESS_W = EXPLICIT_ACCESS_W*;

// SIDs in their text form "S-1-5-32-544"; the result is freed with LocalFree.
BOOL ConvertStringSidToSidW(LPCWSTR text, PSID* sid);
// The text form of a SID, freed with LocalFree.
BOOL ConvertSidToStringSidW(PSID sid, LPWSTR* text);
DWORD GetLengthSid(PSID sid);
BOOL IsValidSid(PSID sid);
BOOL EqualSid(PSID a, PSID b);

// A new ACL (LocalFree) of `oldAcl`'s entries merged with `entries`: GRANT_ACCESS adds the
// rights to the trustee's allowed entry of the same inheritance (or adds one), SET_ACCESS
// replaces every explicit entry of the trustee by one, DENY_ACCESS adds a denied entry before
// the allowed ones, REVOKE_ACCESS removes the trustee's explicit entries. Trustees by SID, or by
// name: "Everyone", "SYSTEM", "Administrators", "Users" (any case; also with "BUILTIN\"),
// else ERROR_NONE_MAPPED. Inherited entries of the old list are kept after the explicit ones.
// Answers a Win32 error.
DWORD SetEntriesInAclW(ULONG count, PEXPLICIT_ACCESS_W entries, PACL oldAcl, PACL* newAcl);
// Every entry of the list as an EXPLICIT_ACCESS_W (GRANT_ACCESS for allowed entries, DENY_ACCESS
// for denied ones, trustees by SID, pointing into the block), one LocalFree block.
DWORD GetExplicitEntriesFromAclW(PACL acl, PULONG count, PEXPLICIT_ACCESS_W* entries);
BOOL GetAce(PACL acl, DWORD index, LPVOID* ace);
BOOL IsValidAcl(PACL acl);

BOOL InitializeSecurityDescriptor(PSECURITY_DESCRIPTOR descriptor, DWORD revision);
BOOL SetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, BOOL present, PACL dacl, BOOL defaulted);
// Works on either form.
BOOL GetSecurityDescriptorDacl(PSECURITY_DESCRIPTOR descriptor, LPBOOL present, PACL* dacl, LPBOOL defaulted);

// The DACL of a named object (only DACL_SECURITY_INFORMATION is kept; other parts are null).
// *dacl points into *descriptor, one LocalFree block. ERROR_FILE_NOT_FOUND for a missing object.
DWORD GetNamedSecurityInfoW(LPCWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION info,
                            PSID* owner, PSID* group, PACL* dacl, PACL* sacl, PSECURITY_DESCRIPTOR* descriptor);
// Replaces the DACL (with DACL_SECURITY_INFORMATION; a null DACL gives the default one back);
// owner, group and SACL are not kept. ERROR_NOT_SUPPORTED where the file system keeps no
// extended attributes.
DWORD SetNamedSecurityInfoW(LPWSTR objectName, SE_OBJECT_TYPE objectType, SECURITY_INFORMATION info, PSID owner,
                            PSID group, PACL dacl, PACL sacl);

// The key's DACL (DACL_SECURITY_INFORMATION; a label is accepted and not kept) from the absolute
// or self-relative descriptor. The key needs WRITE_DAC (KEY_ALL_ACCESS holds it), else
// ERROR_ACCESS_DENIED. Answers a Win32 error.
LSTATUS RegSetKeySecurity(HKEY key, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR descriptor);
// The key's descriptor in self-relative form, with the two-call size protocol
// (ERROR_INSUFFICIENT_BUFFER and *size).
LSTATUS RegGetKeySecurity(HKEY key, SECURITY_INFORMATION info, PSECURITY_DESCRIPTOR descriptor, LPDWORD size);

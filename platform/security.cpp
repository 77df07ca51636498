/*
 * Emulates access tokens on top of the handle table and the settings. Opening a token reads the
 * integrity level once and stores it, with the requested access, in a new handle object; later
 * calls look that object up and test its access bits before doing anything. Enabled privileges are
 * kept apart from the handles, in one mutex-protected set for the whole process, so a change made
 * through one token handle is seen by every query.
 */
#include "platform/security.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/process.h"
#include "platform/settings.h"

#include "platform/reset.h"
#include "platform/utf.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace {

// Both fields are constant, so a later change of the settings does not alter a token that is
// already open.
class CTokenHandle : public CPlvHandleObject
{
public:
    CTokenHandle(DWORD access, DWORD integrityRid)
        : CPlvHandleObject(PlvHandleKind::Token), access(access), integrityRid(integrityRid)
    {
    }
    const DWORD access;
    const DWORD integrityRid;
};

constexpr BYTE kMandatoryLabelAuthority[6] = {0, 0, 0, 0, 0, 16};
// The label structure plus a SID with one sub-authority: 16 + 12 = 28 bytes.
constexpr DWORD kLabelBytes = sizeof(TOKEN_MANDATORY_LABEL) + sizeof(SID);

// Grants the access exactly as requested; the rights take effect only when a later call tests
// them. The handle table receives ownership of the object.
BOOL Issue(PHANDLE token, DWORD access, DWORD rid)
{
    *token = PlvRegisterHandle(std::make_unique<CTokenHandle>(access, rid));
    return TRUE;
}

// The position in this table is the privilege's index, used in the enabled set and added to the
// first LUID: SeDebugPrivilege is index 1 and so has LUID 20. Reordering the names changes the
// LUIDs.
constexpr const char16_t* kPrivileges[] = {u"SeShutdownPrivilege",      u"SeDebugPrivilege",
                                           u"SeBackupPrivilege",        u"SeRestorePrivilege",
                                           u"SeSecurityPrivilege",      u"SeTakeOwnershipPrivilege",
                                           u"SeLoadDriverPrivilege",    u"SeSystemtimePrivilege"};
// The first privilege's LUID; the others follow it.
constexpr DWORD kFirstPrivilege = 19;

// Holds table indexes, not LUIDs; the lock must be held for every access to the set.
struct CEnabledPrivileges
{
    std::mutex lock;
    std::set<DWORD> enabled;
};
// Created on first use, so it is ready for code run during static initialisation, and never
// destroyed, so it stays valid during program exit.
CEnabledPrivileges& Enabled()
{
    static CEnabledPrivileges* e = new CEnabledPrivileges;
    return *e;
}
// The comma expression exists to run the registration during static initialisation; the constant
// itself carries no information.
const bool kResetRegistered = (PlvAddResetHook([] {
                                   std::lock_guard guard(Enabled().lock);
                                   Enabled().enabled.clear();
                               }),
                               true);

std::optional<DWORD> PrivilegeIndex(std::u16string_view name)
{
    for (DWORD i = 0; i < std::size(kPrivileges); ++i)
        if (PlvEqualsNoCase(name, kPrivileges[i])) return i;
    return std::nullopt;
}

bool Held(DWORD index)
{
    const std::optional<std::string> held = PlvGetSetting("HeldPrivileges");
    if (!held) return true;
    const std::u16string list = PlvUtf8ToUtf16(*held);
    // Each pass compares the piece up to the next separator or the end. For
    // "SeDebugPrivilege;SeBackupPrivilege" the pieces are 0 to 16 and 17 to 34; then from becomes
    // 35, past the length of 34, and the loop ends.
    for (size_t from = 0; from <= list.size();) {
        const size_t end = std::min(list.find(u';', from), list.size());
        if (PlvEqualsNoCase(std::u16string_view(list).substr(from, end - from), kPrivileges[index])) return true;
        from = end + 1;
    }
    return false;
}

} // namespace

BOOL LookupPrivilegeValueW(LPCWSTR systemName, LPCWSTR name, PLUID luid)
{
    if (systemName || !name || !luid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::optional<DWORD> index = PrivilegeIndex(name);
    if (!index) {
        SetLastError(ERROR_NO_SUCH_PRIVILEGE);
        return FALSE;
    }
    *luid = LUID{kFirstPrivilege + *index, 0};
    return TRUE;
}

BOOL AdjustTokenPrivileges(HANDLE token, BOOL disableAll, PTOKEN_PRIVILEGES newState, DWORD, PTOKEN_PRIVILEGES previousState,
                           PDWORD)
{
    auto* t = static_cast<CTokenHandle*>(PlvLookupHandle(token, PlvHandleKind::Token));
    if (!t) return FALSE;
    if (!(t->access & TOKEN_ADJUST_PRIVILEGES)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (disableAll || previousState || !newState) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    bool all = true;
    std::lock_guard guard(Enabled().lock);
    for (DWORD i = 0; i < newState->PrivilegeCount; ++i) {
        const LUID_AND_ATTRIBUTES& p = (&newState->Privileges[0])[i];
        // Unsigned subtraction wraps for a LowPart below 19, which is why the check below also
        // tests LowPart itself. LUID 20 gives index 1.
        const DWORD index = p.Luid.LowPart - kFirstPrivilege;
        if (p.Luid.HighPart != 0 || p.Luid.LowPart < kFirstPrivilege || index >= std::size(kPrivileges)) {
            SetLastError(ERROR_NO_SUCH_PRIVILEGE);
            return FALSE;
        }
        // A privilege that is not held is skipped, and the remaining entries are still processed.
        if (!Held(index)) {
            all = false;
            continue;
        }
        if (p.Attributes & SE_PRIVILEGE_ENABLED) Enabled().enabled.insert(index);
        else Enabled().enabled.erase(index);
    }
    // Written on full success too, because both outcomes return TRUE and a stale error would look
    // like a partial result.
    SetLastError(all ? ERROR_SUCCESS : ERROR_NOT_ALL_ASSIGNED);
    return TRUE;
}

bool PlvPrivilegeEnabled(std::u16string_view name)
{
    const std::optional<DWORD> index = PrivilegeIndex(name);
    // The name is resolved before locking, since the table is constant; an unknown name yields
    // false.
    std::lock_guard guard(Enabled().lock);
    return index && Enabled().enabled.count(*index) != 0;
}

BOOL OpenProcessToken(HANDLE process, DWORD desiredAccess, PHANDLE token)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!token) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *token = nullptr;
        if (process != GetCurrentProcess()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // The word is tested before the setting is read as a number below.
        if (PlvGetSettingOr("IntegrityLevel", "") == "none") {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        return Issue(token, desiredAccess,
                     PlvGetSettingDword("IntegrityLevel", SECURITY_MANDATORY_MEDIUM_RID));
    });
}

BOOL OpenThreadToken(HANDLE thread, DWORD desiredAccess, BOOL /*openAsSelf*/, PHANDLE token)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!token) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        *token = nullptr;
        if (thread != GetCurrentThread()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        const std::optional<std::string> level = PlvGetSetting("ThreadIntegrityLevel");
        // This text only decides whether a token exists; its number is read separately below.
        if (!level || level->empty()) {
            SetLastError(ERROR_NO_TOKEN);
            return FALSE;
        }
        return Issue(token, desiredAccess,
                     PlvGetSettingDword("ThreadIntegrityLevel", SECURITY_MANDATORY_MEDIUM_RID));
    });
}

BOOL GetTokenInformation(HANDLE token, TOKEN_INFORMATION_CLASS informationClass, LPVOID information,
                         DWORD informationLength, PDWORD returnLength)
{
    auto* t = static_cast<CTokenHandle*>(PlvLookupHandle(token, PlvHandleKind::Token));
    if (!t) return FALSE;
    if (!(t->access & TOKEN_QUERY)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    if (informationClass != TokenIntegrityLevel || !returnLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *returnLength = kLabelBytes;
    // The needed size is already stored at this point, so a caller can pass a null buffer first to
    // learn it, then call again with 28 bytes.
    if (!information || informationLength < kLabelBytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    // Both structures are built locally and copied in bytewise, so the caller's buffer needs no
    // particular alignment.
    auto* bytes = static_cast<BYTE*>(information);
    SID sid{};
    sid.Revision = 1;
    sid.SubAuthorityCount = 1;
    std::memcpy(sid.IdentifierAuthority.Value, kMandatoryLabelAuthority, sizeof kMandatoryLabelAuthority);
    sid.SubAuthority[0] = t->integrityRid;
    std::memcpy(bytes + sizeof(TOKEN_MANDATORY_LABEL), &sid, sizeof sid);
    TOKEN_MANDATORY_LABEL label{};
    // Points into the caller's buffer, so the label is valid only while that buffer stays in
    // place; a copy of the bytes would still refer to the original.
    label.Label.Sid = bytes + sizeof(TOKEN_MANDATORY_LABEL);
    label.Label.Attributes = SE_GROUP_INTEGRITY | SE_GROUP_INTEGRITY_ENABLED;
    std::memcpy(bytes, &label, sizeof label);
    return TRUE;
}

PUCHAR GetSidSubAuthorityCount(PSID sid)
{
    if (!sid) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return static_cast<BYTE*>(sid) + offsetof(SID, SubAuthorityCount);
}

PDWORD GetSidSubAuthority(PSID sid, DWORD index)
{
    // The null test comes first, so the count is read only from a real pointer. The count also
    // bounds the index: with one sub-authority, only index 0 passes and yields the address at byte
    // 8.
    if (!sid || index >= *GetSidSubAuthorityCount(sid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<PDWORD>(static_cast<BYTE*>(sid) + offsetof(SID, SubAuthority)) + index;
}

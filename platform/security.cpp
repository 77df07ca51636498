#include "platform/security.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/process.h"
#include "platform/settings.h"

#include <cstring>
#include <memory>
#include <optional>

namespace {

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
constexpr DWORD kLabelBytes = sizeof(TOKEN_MANDATORY_LABEL) + sizeof(SID);

BOOL Issue(PHANDLE token, DWORD access, DWORD rid)
{
    *token = PlvRegisterHandle(std::make_unique<CTokenHandle>(access, rid));
    return TRUE;
}

} // namespace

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
    if (!information || informationLength < kLabelBytes) {
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    auto* bytes = static_cast<BYTE*>(information);
    SID sid{};
    sid.Revision = 1;
    sid.SubAuthorityCount = 1;
    std::memcpy(sid.IdentifierAuthority.Value, kMandatoryLabelAuthority, sizeof kMandatoryLabelAuthority);
    sid.SubAuthority[0] = t->integrityRid;
    std::memcpy(bytes + sizeof(TOKEN_MANDATORY_LABEL), &sid, sizeof sid);
    TOKEN_MANDATORY_LABEL label{};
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
    if (!sid || index >= *GetSidSubAuthorityCount(sid)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return reinterpret_cast<PDWORD>(static_cast<BYTE*>(sid) + offsetof(SID, SubAuthority)) + index;
}

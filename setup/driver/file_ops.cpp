#include "setup/driver/file_ops.h"

#include "platform/aclapi.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/shell_folders.h"

namespace Setup {

bool IsMachinePath(std::u16string_view path)
{
    if (path.size() < 4 || path[1] != u':' || (path[0] | 0x20) == u'z') return false;
    const std::string root = PlvMachineRoot() + "/";
    const std::string host = PlvMapPath(path);
    return host.size() > root.size() && host.compare(0, root.size(), root) == 0;
}

BOOL CopyInto(const std::u16string& source, const std::u16string& target, bool keepExisting)
{
    if (!IsMachinePath(target)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return CopyFileW(source.c_str(), target.c_str(), keepExisting ? TRUE : FALSE);
}

BOOL DeleteFileForced(const std::u16string& path)
{
    if (!IsMachinePath(path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path.c_str());
}

void CreateFolder(const std::u16string& path)
{
    // With its parents: a fresh system may lack the common folders above it.
    if (IsMachinePath(path)) SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
}

DWORD GrantUsersModify(const std::u16string& path)
{
    if (!IsMachinePath(path)) return ERROR_ACCESS_DENIED;
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD rc = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                                     nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) return rc;
    WCHAR users[] = u"Users";
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = FILE_MODIFY_ACCESS;
    entry.grfAccessMode = GRANT_ACCESS;
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    entry.Trustee.TrusteeType = TRUSTEE_IS_GROUP;
    entry.Trustee.ptstrName = users;
    PACL merged = nullptr;
    rc = SetEntriesInAclW(1, &entry, old, &merged);
    if (rc == ERROR_SUCCESS) {
        std::u16string name = path;
        rc = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, merged,
                                   nullptr);
    }
    LocalFree(merged);
    LocalFree(descriptor);
    return rc;
}

} // namespace Setup

/*
 * Finds the user and computer names by trying sources in order until one yields a non-empty text,
 * ending in a fixed default, so neither name is empty for want of a source. The two W calls copy
 * these names into caller buffers, differing in error code and in the size they report on success.
 */
#include "platform/system.h"

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/utf.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The name of the account of `uid` in the password database, looked up once a process for its
// own account: every hive and job the process opens asks for it.
std::u16string AccountName(uid_t uid)
{
    static const uid_t kOwnUid = ::getuid();
    // The result is copied into a string because getpwuid returns storage that a later call may
    // overwrite. An empty result is kept too, so a failed lookup of the own account is not
    // repeated.
    static const std::u16string kOwnName = [] {
        const passwd* pw = ::getpwuid(kOwnUid);
        return pw && pw->pw_name ? PlvUtf8ToUtf16(pw->pw_name) : std::u16string();
    }();
    if (uid == kOwnUid) return kOwnName;
    const passwd* pw = ::getpwuid(uid);
    return pw && pw->pw_name ? PlvUtf8ToUtf16(pw->pw_name) : std::u16string();
}

} // namespace

std::u16string PlvCurrentUserName()
{
    if (auto s = PlvGetSetting("UserName"); s && !s->empty()) return PlvUtf8ToUtf16(*s);
    // The environment comes before the password database, so a process started with a different
    // USER reports that name.
    for (const char* env : {"USER", "LOGNAME"})
        if (const char* v = std::getenv(env); v && *v) return PlvUtf8ToUtf16(v);
    if (std::u16string name = AccountName(::getuid()); !name.empty()) return name;
    return u"user";
}

std::u16string PlvComputerName()
{
    if (auto s = PlvGetSetting("ComputerName"); s && !s->empty()) return PlvUtf8ToUtf16(*s);
    // The zeroed array and the length one short of it keep the last byte NUL even if the host name
    // is cut off.
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) == 0 && host[0]) return PlvAsciiUpper(PlvUtf8ToUtf16(host));
    return u"LOCALHOST";
}

BOOL GetUserNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string name = PlvCurrentUserName();
    // Counted in UTF-16 units with the NUL: "ann" needs 4, and a buffer of 3 is refused untouched.
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed * sizeof(WCHAR));
    *size = needed;
    return TRUE;
}

BOOL GetComputerNameW(LPWSTR buffer, LPDWORD size)
{
    if (!size) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const std::u16string name = PlvComputerName();
    const DWORD needed = static_cast<DWORD>(name.size() + 1);
    if (!buffer || *size < needed) {
        *size = needed;
        SetLastError(ERROR_BUFFER_OVERFLOW);
        return FALSE;
    }
    std::memcpy(buffer, name.c_str(), needed * sizeof(WCHAR));
    *size = needed - 1;
    return TRUE;
}

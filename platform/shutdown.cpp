/*
 * Records shutdown requests in the registry and reads them back; nothing here ends a session.
 * ExitWindowsEx checks the privilege, then makes one subkey per request under kRequestsKey and
 * stores three DWORD values in it. PlvShutdownRequests lists those subkeys, sorts them by name and
 * reads the same values. The two calls share no memory apart from the registry, so the format of
 * the subkey names alone carries the order of the requests.
 */
#include "platform/shutdown.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/security.h"
#include "platform/sync.h"
#include "platform/utf.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>

namespace {

constexpr char16_t kRequestsKey[] = u"Software\\PlvShutdownRequests";

// A value that cannot be read comes back as 0, because the query's result is not looked at.
DWORD ReadDword(HKEY key, const char16_t* name)
{
    DWORD value = 0, size = sizeof value;
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
    return value;
}

} // namespace

BOOL ExitWindowsEx(UINT flags, DWORD reason)
{
    // EWX_LOGOFF is 0, so it has no bit to test: flags with none of these three bits, EWX_FORCE
    // alone included, pass without the privilege.
    if ((flags & (EWX_SHUTDOWN | EWX_REBOOT | EWX_POWEROFF)) && !PlvPrivilegeEnabled(u"SeShutdownPrivilege")) {
        SetLastError(ERROR_PRIVILEGE_NOT_HELD);
        return FALSE;
    }
    HKEY requests = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRequestsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &requests, nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    // Keys named by the time of the request and the process, in an order that sorts as they came.
    char name[64];
    // Keeps names apart when one process makes several requests within the same tick.
    static std::atomic<unsigned> serial{0};
    std::snprintf(name, sizeof name, "%020llu.%010u.%06u", static_cast<unsigned long long>(GetTickCount64()),
                  static_cast<unsigned>(::getpid()), serial.fetch_add(1) + 1);
    HKEY request = nullptr;
    const LSTATUS status = RegCreateKeyExW(requests, PlvUtf8ToUtf16(name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                           nullptr, &request, nullptr);
    RegCloseKey(requests);
    if (status != ERROR_SUCCESS) return FALSE;
    const DWORD values[] = {flags, reason, static_cast<DWORD>(::getpid())};
    const char16_t* names[] = {u"Flags", u"Reason", u"Process"};
    for (size_t i = 0; i < 3; ++i)
        RegSetValueExW(request, names[i], 0, REG_DWORD, reinterpret_cast<const BYTE*>(&values[i]), sizeof(DWORD));
    RegCloseKey(request);
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

std::vector<PlvShutdownRequest> PlvShutdownRequests()
{
    std::vector<std::u16string> names;
    HKEY requests = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRequestsKey, 0, KEY_READ, &requests) != ERROR_SUCCESS) return {};
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD length = 256;
        // The call overwrites length with the name's length, so it must be set back to 256 for
        // each round.
        if (RegEnumKeyExW(requests, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    // The zero-padded numbers make text order equal numeric order: tick 900 sorts before tick
    // 1000.
    std::sort(names.begin(), names.end());
    std::vector<PlvShutdownRequest> out;
    for (const std::u16string& name : names) {
        HKEY request = nullptr;
        if (RegOpenKeyExW(requests, name.c_str(), 0, KEY_READ, &request) != ERROR_SUCCESS) continue;
        out.push_back({ReadDword(request, u"Flags"), ReadDword(request, u"Reason"), ReadDword(request, u"Process")});
        RegCloseKey(request);
    }
    RegCloseKey(requests);
    return out;
}

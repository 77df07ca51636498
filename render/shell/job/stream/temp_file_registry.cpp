/*
 * Records temporary files as registry keys, one per path, and later walks those keys to delete
 * files that were left behind. Registering creates a key, unregistering deletes it, and the
 * clean-up turns each key name back into a path, checks its form and then removes the file, the
 * record or both. The base path of the keys is one string shared by the whole process and changed
 * under the temp-file lock. The lock is taken again by helpers while their caller holds it, so it
 * must stay re-entrant for one thread.
 */
#include "render/shell/job/stream/temp_file_registry.h"

#include "render/engine/probes/locks.h"

#include "framework/foundation/module_static.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/file_hold.h"
#include "platform/registry.h"
#include "platform/reset.h"
#include "platform/sync.h"

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::u16string_view kDefaultRegistryPath = u"Software\\Undefined\\Print Driver Data";

struct CRegistryPath
{
    std::u16string value{kDefaultRegistryPath};
};

// Not destroyed by static destruction; freed when the module is unloaded
// (XLReleaseTempFileRegistryPath).
Zqpf::CModuleStatic<CRegistryPath> g_registryPath;

// Hands out a reference to the shared string, not a copy, so the setter and TempFileKey hold the
// lock for as long as they use it.
std::u16string& RegistryPath()
{
    return g_registryPath.Get().value;
}

// A job sets the driver's path for the rest of the process; a fresh process state starts from
// the default again.
const bool kRegistered = (PlvAddResetHook([] { RegistryPath() = std::u16string(kDefaultRegistryPath); }), true);

std::u16string TempFileKey()
{
    const CXLLockGuard lock(kXLLockTempFiles);
    return RegistryPath() + u"\\TempFile";
}

// A backslash separates keys in the registry, so a raw path would create a chain of nested keys
// and the clean-up would enumerate just its first part. With the replacement, "C:\Temp\a.tmp"
// becomes the single key "C:/Temp/a.tmp".
std::u16string RecordName(std::u16string_view path)
{
    std::u16string name(path);
    for (char16_t& c : name)
        if (c == u'\\') c = u'/';
    return name;
}

bool IsHex(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Folds ASCII letters only; other characters must match exactly, so an accented letter in another
// case makes the texts differ.
bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        auto up = [](char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - u'a' + u'A') : c; };
        if (up(a[i]) != up(b[i])) return false;
    }
    return true;
}

} // namespace

void XLSetTempFileRegistryPath(const std::u16string& driverRegistryPath)
{
    const CXLLockGuard lock(kXLLockTempFiles);
    RegistryPath() = driverRegistryPath.empty() ? std::u16string(kDefaultRegistryPath) : driverRegistryPath;
}

void XLReleaseTempFileRegistryPath()
{
    g_registryPath.Release();
}

bool XLIsRendererTempFileName(const WCHAR* path)
{
    if (!path) return false;
    const std::u16string_view full(path);
    WCHAR folder[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    // GetTempPathW returns 0 on failure and the needed size when the buffer is too small, so a
    // large result is no length of valid text.
    if (n == 0 || n >= MAX_PATH) return false;
    const std::u16string_view temp(folder, n);
    if (full.size() <= temp.size() || !EqualsNoCase(full.substr(0, temp.size()), temp)) return false;
    const std::u16string_view name = full.substr(temp.size());
    // The folder text ends with a backslash, so the rest is the bare name: prefix at 0 to 2,
    // digits at 3 to 18, extension at 19 to 22, 23 characters in all. Since each position is
    // checked, no further backslash can hide in it and lead to a subfolder.
    if (name.size() != 3 + 16 + 4 || !EqualsNoCase(name.substr(0, 3), u"ZQP") ||
        !EqualsNoCase(name.substr(19), u".TMP"))
        return false;
    for (const char16_t c : name.substr(3, 16))
        if (!IsHex(c)) return false;
    return true;
}

int XLRegisterTempFile(const WCHAR* path)
{
    if (!path || !*path) return -1;
    const CXLLockGuard lock(kXLLockTempFiles);
    const std::u16string key = TempFileKey() + u"\\" + RecordName(path);
    HKEY handle = nullptr;
    // An existing key is opened rather than refused, so registering the same path twice leaves one
    // record with the newer time.
    if (RegCreateKeyW(HKEY_LOCAL_MACHINE, key.c_str(), &handle) != ERROR_SUCCESS) return -1;
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "[%04d,%02d/%02d,%02d:%02d:%02d]", now.wYear, now.wMonth, now.wDay,
                  now.wHour, now.wMinute, now.wSecond);
    std::u16string text;
    for (const char* p = stamp; *p; ++p) text += static_cast<char16_t>(*p);
    // The size is in bytes and includes the terminator: a stamp of 21 characters is written as 22
    // * 2 = 44 bytes.
    const LSTATUS status =
        RegSetValueExW(handle, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                       static_cast<DWORD>((text.size() + 1) * sizeof(WCHAR)));
    RegCloseKey(handle);
    return status == ERROR_SUCCESS ? 0 : -1;
}

int XLUnregisterTempFile(const WCHAR* path)
{
    if (!path || !*path) return -1;
    const CXLLockGuard lock(kXLLockTempFiles);
    const std::u16string key = TempFileKey() + u"\\" + RecordName(path);
    return RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str()) == ERROR_SUCCESS ? 0 : -1;
}

int XLCleanupStaleTempFiles()
{
    const CXLLockGuard lock(kXLLockTempFiles);
    HKEY key = nullptr;
    if (RegOpenKeyW(HKEY_LOCAL_MACHINE, TempFileKey().c_str(), &key) != ERROR_SUCCESS) return -1;
    DWORD index = 0;
    int result = 0;
    for (;;) {
        WCHAR name[261] = {};
        const LSTATUS status = RegEnumKeyW(key, index, name, 261);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status == ERROR_MORE_DATA) {
            // No path of the renderer's own is that long: not ours, left as it is.
            ++index;
            continue;
        }
        if (status != ERROR_SUCCESS) {
            result = -1;
            break;
        }
        std::u16string path(name);
        for (char16_t& c : path)
            if (c == u'/') c = u'\\';
        bool forget = true;
        if (XLIsRendererTempFileName(path.c_str())) {
            // Opened without following a link: a link or a file of a second name in its place
            // is refused and left alone; so is the file of a job that still works in it (held:
            // its entry goes, and that job deletes the file itself).
            const HANDLE file =
                CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                            FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT | PLV_FILE_FLAG_HOLD, nullptr);
            if (file != INVALID_HANDLE_VALUE) {
                // The handle was opened without delete sharing, so it must be closed first or
                // DeleteFileW would fail on it.
                CloseHandle(file);
                forget = DeleteFileW(path.c_str()) != FALSE;
            }
        }
        if (!forget) {
            // The record stays, so the index has to move past it; otherwise the loop would meet
            // the same key forever.
            ++index;
            continue;
        }
        if (XLUnregisterTempFile(path.c_str()) != 0) {
            result = -1;
            break;
        }
        // Deleting a key shifts the ones after it, so counting on would skip records. The restart
        // visits kept records again, but it follows a removal, so the list shrinks and the loop
        // ends.
        index = 0;
    }
    RegCloseKey(key);
    return result;
}

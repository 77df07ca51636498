/*
 * Answers Windows environment and folder queries from settings and built-in values. Lookup
 * upper-cases a name, asks the settings first and then BuiltinValue; GetEnvironmentVariableW
 * returns that value, and Expand puts it in place of each %NAME% in a text. Nothing is cached
 * here, so each call works its values out anew. The public calls differ in how they report a
 * buffer that is too small, so their results can't be tested alike.
 */
#include "platform/environment.h"

#include "platform/api_guard.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "platform/utf.h"

#include <cstring>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr char16_t kWindowsDirectory[] = u"C:\\Windows";
constexpr char16_t kSystemDirectory[] = u"C:\\Windows\\System32";

// An empty result means failure: n is 0 on an error, and at least the buffer's size when the path
// did not fit.
std::u16string TempFolder()
{
    std::vector<WCHAR> buffer(MAX_PATH + 1);
    const DWORD n = GetTempPathW(static_cast<DWORD>(buffer.size()), buffer.data());
    if (n == 0 || n >= buffer.size()) return {};
    std::u16string path(buffer.data(), n);
    if (!path.empty() && path.back() == u'\\') path.pop_back();
    return path;
}

std::u16string UserProfile()
{
    // The profile is the folder three levels above the temporary folder, so the two agree.
    std::u16string temp = TempFolder();
    constexpr std::u16string_view kTail = u"\\AppData\\Local\\Temp";
    // Cutting the 19 characters of the tail from "C:\Users\alice\AppData\Local\Temp" leaves
    // "C:\Users\alice". The strict comparison keeps the profile from becoming empty when the path
    // is nothing but the tail.
    if (temp.size() > kTail.size() &&
        PlvEqualsNoCase(std::u16string_view(temp).substr(temp.size() - kTail.size()), kTail))
        return temp.substr(0, temp.size() - kTail.size());
    // Reached when the temporary folder lies elsewhere or could not be read.
    return u"C:\\Users\\" + PlvCurrentUserName();
}

// The comparisons are exact, so the caller must pass the name already in upper case, as Lookup
// does.
std::optional<std::u16string> BuiltinValue(const std::u16string& upper)
{
    if (upper == u"WINDIR" || upper == u"SYSTEMROOT") return std::u16string(kWindowsDirectory);
    if (upper == u"SYSTEMDRIVE") return std::u16string(u"C:");
    if (upper == u"USERNAME") return PlvCurrentUserName();
    if (upper == u"COMPUTERNAME") return PlvComputerName();
    if (upper == u"USERPROFILE") return UserProfile();
    if (upper == u"APPDATA") return UserProfile() + u"\\AppData\\Roaming";
    if (upper == u"LOCALAPPDATA") return UserProfile() + u"\\AppData\\Local";
    if (upper == u"TEMP" || upper == u"TMP") {
        std::u16string temp = TempFolder();
        // Without a temporary folder the variable counts as not set, rather than set to an empty
        // text.
        if (!temp.empty()) return temp;
    }
    return std::nullopt;
}

std::optional<std::u16string> Lookup(std::u16string_view name)
{
    if (name.empty()) return std::nullopt;
    const std::u16string upper = PlvAsciiUpper(name);
    if (auto s = PlvGetSetting("Env_" + PlvUtf16ToUtf8(upper))) {
        // Returning here instead of going on to BuiltinValue is what lets an empty setting hide a
        // built-in variable.
        if (s->empty()) return std::nullopt;
        return PlvUtf8ToUtf16(*s);
    }
    return BuiltinValue(upper);
}

// Works in one pass from left to right; an inserted value is not scanned again, so a '%' inside it
// stays and cannot cause endless expansion.
std::u16string Expand(std::u16string_view source)
{
    std::u16string out;
    size_t i = 0;
    while (i < source.size()) {
        if (source[i] != u'%') {
            out += source[i++];
            continue;
        }
        // The next '%' closes the name whatever lies between: in "100% %windir" the name is a
        // single space, which is normally not set, so "% %" is copied and "windir" follows as
        // plain text.
        const size_t close = source.find(u'%', i + 1);
        if (close == std::u16string_view::npos) {
            out += source.substr(i);
            break;
        }
        const std::u16string_view name = source.substr(i + 1, close - i - 1);
        if (auto value = Lookup(name)) {
            out += *value;
            i = close + 1;
        } else {
            out += source.substr(i, close - i + 1);
            // The closing '%' is used up too and does not open another name: with NOPE not set,
            // "%NOPE%windir%" stays as written.
            i = close + 1;
        }
    }
    return out;
}

// Size protocol of the directory and variable calls.
DWORD CopyOut(const std::u16string& text, LPWSTR buffer, DWORD size)
{
    // For "C:\Windows" needed is 11: a size of 11 answers 10, a size of 10 answers 11. An answer
    // below the size therefore means the text was written.
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!buffer || size < needed) return needed;
    std::memcpy(buffer, text.c_str(), needed * sizeof(WCHAR));
    return needed - 1;
}

} // namespace

DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size)
{
    return PlvGuardLastError<DWORD>(0, [&]() -> DWORD {
        if (!name) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const std::optional<std::u16string> value = Lookup(name);
        if (!value) {
            SetLastError(ERROR_ENVVAR_NOT_FOUND);
            return 0;
        }
        return CopyOut(*value, buffer, size);
    });
}

DWORD ExpandEnvironmentStringsW(LPCWSTR source, LPWSTR destination, DWORD size)
{
    return PlvGuardLastError<DWORD>(0, [&]() -> DWORD {
        if (!source) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        const std::u16string result = Expand(source);
        const DWORD needed = static_cast<DWORD>(result.size() + 1);
        // Unlike CopyOut, the answer counts the NUL in both cases, so the text was written when
        // the answer is not above the size.
        if (destination && size >= needed) std::memcpy(destination, result.c_str(), needed * sizeof(WCHAR));
        return needed;
    });
}

BOOL ExpandEnvironmentStringsForUserW(HANDLE token, LPCWSTR source, LPWSTR destination, DWORD size)
{
    return PlvGuardLastError<BOOL>(FALSE, [&]() -> BOOL {
        if (!source) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        // The token is only checked; it has no influence on the values.
        if (token && !PlvLookupHandle(token, PlvHandleKind::Token)) return FALSE;
        const std::u16string result = Expand(source);
        const DWORD needed = static_cast<DWORD>(result.size() + 1);
        if (!destination || size < needed) {
            SetLastError(ERROR_INSUFFICIENT_BUFFER);
            return FALSE;
        }
        std::memcpy(destination, result.c_str(), needed * sizeof(WCHAR));
        return TRUE;
    });
}

UINT GetWindowsDirectoryW(LPWSTR buffer, UINT size)
{
    return CopyOut(kWindowsDirectory, buffer, size);
}

UINT GetSystemDirectoryW(LPWSTR buffer, UINT size)
{
    return CopyOut(kSystemDirectory, buffer, size);
}

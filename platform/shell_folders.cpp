/*
 * Maps folder ids to Windows paths and creates folder chains. A path lookup takes the machine
 * setting for the id first and a built-in default second, without checking that the folder exists.
 * Creation works on a fully qualified path, prepares its root on the host, then walks down one
 * component at a time. Both entry points turn exceptions into error codes, so none reaches the
 * caller.
 */
#include "platform/shell_folders.h"

#include "platform/environment.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/utf.h"

#include <optional>
#include <string>
#include <vector>

namespace {

std::u16string UserProfile()
{
    std::vector<WCHAR> buffer(MAX_PATH);
    const DWORD n = GetEnvironmentVariableW(u"USERPROFILE", buffer.data(), MAX_PATH);
    // When the buffer is too small the call returns the size needed, which is MAX_PATH or more, so
    // an overlong profile counts as none.
    if (n == 0 || n >= MAX_PATH) return {};
    return std::u16string(buffer.data(), n);
}

// No value means an id that is not supported; an empty string means a known folder with no usable
// location. SHGetFolderPathW answers E_INVALIDARG for the first and E_FAIL for the second.
std::optional<std::u16string> KnownFolder(int csidl)
{
    const char* setting = nullptr;
    std::u16string fallback;
    switch (csidl) {
    case CSIDL_PERSONAL:
        setting = "PersonalFolder";
        // Without a profile the default stays empty, rather than becoming a bare "\Documents".
        if (std::u16string profile = UserProfile(); !profile.empty()) fallback = profile + u"\\Documents";
        break;
    case CSIDL_COMMON_DOCUMENTS:
        setting = "CommonDocumentsFolder";
        fallback = u"C:\\Users\\Public\\Documents";
        break;
    case CSIDL_PROGRAM_FILES:
        setting = "ProgramFilesFolder";
        fallback = u"C:\\Program Files";
        break;
    case CSIDL_COMMON_APPDATA:
        setting = "CommonAppDataFolder";
        fallback = u"C:\\ProgramData";
        break;
    case CSIDL_PROGRAMS:
        setting = "ProgramsFolder";
        if (std::u16string profile = UserProfile(); !profile.empty())
            fallback = profile + u"\\AppData\\Roaming\\Microsoft\\Windows\\Start Menu\\Programs";
        break;
    default:
        return std::nullopt;
    }
    if (const auto value = PlvGetSetting(setting)) return PlvUtf8ToUtf16(*value);
    return fallback;
}

bool IsFullyQualified(std::u16string_view p)
{
    // "C:\" passes, while "C:docs" and "\docs" do not, since they depend on a current folder or
    // drive.
    if (p.size() >= 3 && p[1] == u':' && p[2] == u'\\')
        return (p[0] >= u'A' && p[0] <= u'Z') || (p[0] >= u'a' && p[0] <= u'z');
    return p.size() > 2 && p[0] == u'\\' && p[1] == u'\\';
}

} // namespace

HRESULT SHGetFolderPathW(HWND, int csidl, HANDLE, DWORD, LPWSTR path)
{
    try {
        if (!path) return E_INVALIDARG;
        const auto folder = KnownFolder(csidl);
        if (!folder) return E_INVALIDARG;
        // From here on a failure leaves the caller an empty string. The buffer must hold MAX_PATH
        // characters, so the longest path accepted is one shorter, to fit the NUL.
        path[0] = 0;
        if (folder->empty() || folder->size() >= MAX_PATH) return E_FAIL;
        folder->copy(path, folder->size());
        path[folder->size()] = 0;
        return S_OK;
    } catch (...) {
        return E_FAIL;
    }
}

int SHCreateDirectoryExW(HWND, LPCWSTR path, const SECURITY_ATTRIBUTES*)
{
    try {
        if (!path) return static_cast<int>(ERROR_BAD_PATHNAME);
        // Trailing backslashes are dropped so that the last component is not empty, but three
        // characters are kept so that "C:\" stays a root.
        std::u16string full(path);
        while (full.size() > 3 && full.back() == u'\\') full.pop_back();
        if (!IsFullyQualified(full)) return static_cast<int>(ERROR_BAD_PATHNAME);
        if (full.size() >= MAX_PATH) return static_cast<int>(ERROR_FILENAME_EXCED_RANGE);
        const DWORD existing = GetFileAttributesW(full.c_str());
        if (existing != INVALID_FILE_ATTRIBUTES)
            return static_cast<int>((existing & FILE_ATTRIBUTE_DIRECTORY) ? ERROR_ALREADY_EXISTS
                                                                          : ERROR_FILE_EXISTS);
        // Each parent after the root ("X:\" or "\\server\share\"), then the folder itself.
        size_t start = 3;
        // For "\\server\share\a" the backslash after the server is at 8 and the one after the
        // share at 14, so the root is the first 14 characters. With nothing after the share, the
        // whole path is the root.
        if (full[0] == u'\\') {
            const size_t share = full.find(u'\\', 2);
            start = share == std::u16string::npos ? full.size() : full.find(u'\\', share + 1);
            if (start == std::u16string::npos) start = full.size();
        }
        // The root stands for a drive or share, which exists on a real system.
        PlvCreateHostFolders(PlvMapPath(full.substr(0, start)));
        // "C:\a\b" gives "C:\a", then "C:\a\b" once no backslash is left. Folders made before a
        // failure stay in place.
        for (size_t cut = full.find(u'\\', start);; cut = full.find(u'\\', cut + 1)) {
            const std::u16string part = full.substr(0, cut == std::u16string::npos ? full.size() : cut);
            const DWORD attributes = GetFileAttributesW(part.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) {
                // A folder that appeared between the lookup and this call, made by another process
                // perhaps, is accepted.
                if (!CreateDirectoryW(part.c_str(), nullptr) && GetLastError() != ERROR_ALREADY_EXISTS)
                    return static_cast<int>(GetLastError());
            } else if (!(attributes & FILE_ATTRIBUTE_DIRECTORY)) {
                // A file stands where a parent folder is needed, so nothing can be created below
                // it.
                return static_cast<int>(ERROR_PATH_NOT_FOUND);
            }
            if (cut == std::u16string::npos) break;
        }
        return static_cast<int>(ERROR_SUCCESS);
    } catch (...) {
        return static_cast<int>(ERROR_NOT_ENOUGH_MEMORY);
    }
}

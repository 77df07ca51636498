/*
 * Locates the current user's Start-menu folder and writes link files through COM. A caller takes
 * the model's folder from ModelMenuFolder, joins a name onto it with ShortcutPath and hands the
 * result to CreateShortcut. No step here creates the folder, and an empty folder result means
 * there is no place to write.
 */
#include "setup/services/shortcuts.h"

#include "platform/combase.h"
#include "platform/registry.h"
#include "platform/shell_folders.h"
#include "platform/shell_link.h"

#include <vector>

namespace Setup {

std::u16string ProgramsFolder()
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\Shell Folders", 0,
                      KEY_READ, &key) == ERROR_SUCCESS) {
        WCHAR value[MAX_PATH + 1] = {};
        // One character fewer than the zeroed buffer holds, so a value stored without its
        // terminator still ends in a null.
        DWORD size = MAX_PATH * sizeof(WCHAR);
        DWORD type = 0;
        const LSTATUS rc = RegQueryValueExW(key, u"Programs", nullptr, &type, reinterpret_cast<LPBYTE>(value), &size);
        RegCloseKey(key);
        if (rc == ERROR_SUCCESS && (type == REG_SZ || type == REG_EXPAND_SZ) && value[0])
            return std::u16string(value);
    }
    WCHAR folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, CSIDL_PROGRAMS, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return {};
    return folder;
}

std::u16string ModelMenuFolder()
{
    const std::u16string programs = ProgramsFolder();
    return programs.empty() ? std::u16string() : programs + u"\\" + kModelMenuFolder;
}

std::u16string ShortcutPath(std::u16string_view folder, std::u16string_view name)
{
    return std::u16string(folder) + u"\\" + std::u16string(name) + u".lnk";
}

HRESULT CreateShortcut(LPCWSTR target, LPCWSTR shortcutPath, LPCWSTR description)
{
    const HRESULT init = CoInitialize(nullptr);
    IShellLinkW* link = nullptr;
    HRESULT hr = CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                  reinterpret_cast<void**>(&link));
    if (SUCCEEDED(hr)) {
        IPersistFile* file = nullptr;
        hr = link->QueryInterface(IID_IPersistFile, reinterpret_cast<void**>(&file));
        if (SUCCEEDED(hr)) {
            link->SetPath(target);
            link->SetDescription(description);
            hr = file->Save(shortcutPath, TRUE);
            file->Release();
        }
        link->Release();
    }
    // S_FALSE counts as success and needs its CoUninitialize too; a failed call, such as
    // RPC_E_CHANGED_MODE, must not be balanced. Both interfaces are released before this point.
    if (SUCCEEDED(init)) CoUninitialize();
    return hr;
}

} // namespace Setup

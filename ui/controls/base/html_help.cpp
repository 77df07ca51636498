/*
 * Finds the HTML Help control through its class's registry entry, loads that module and passes
 * help calls to the function found in it. The search runs once per process, and a failure is kept
 * too, so later calls answer null without trying again.
 */
#include "ui/controls/base/html_help.h"

#include "platform/htmlhelp.h"
#include "platform/module.h"
#include "platform/registry.h"

#include <mutex>
#include <vector>

namespace Zqpf {

namespace {

HTMLHELPW_PROC LoadHelpFunction()
{
    const std::u16string key = std::u16string(u"CLSID\\") + kHtmlHelpClsid + u"\\InprocServer32";
    HKEY server = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, key.c_str(), 0, KEY_QUERY_VALUE, &server) != ERROR_SUCCESS) return nullptr;
    std::vector<WCHAR> path(1024, 0);
    DWORD type = 0;
    // One character short of the buffer, so that the path always ends with a NUL.
    DWORD size = static_cast<DWORD>((path.size() - 1) * sizeof(WCHAR));
    const LSTATUS read = RegQueryValueExW(server, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(path.data()), &size);
    RegCloseKey(server);
    // The read may fill 1023 characters (2046 bytes); a longer value fails with ERROR_MORE_DATA
    // and ends as null.
    if (read != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) return nullptr;
    const HMODULE module = LoadLibraryW(path.data());
    if (!module) return nullptr;
    // GetProcAddress takes an ordinal in place of a name when the pointer's value fits in its low
    // word.
    const FARPROC proc = GetProcAddress(module, reinterpret_cast<LPCSTR>(static_cast<ULONG_PTR>(kHtmlHelpOrdinal)));
    return reinterpret_cast<HTMLHELPW_PROC>(reinterpret_cast<void (*)()>(proc));
}

} // namespace

HWND CallHtmlHelp(HWND caller, const std::u16string& file, UINT command, DWORD_PTR data)
{
    static std::once_flag once;
    static HTMLHELPW_PROC help = nullptr;
    std::call_once(once, [] { help = LoadHelpFunction(); });
    return help ? help(caller, file.c_str(), command, data) : nullptr;
}

} // namespace Zqpf

/*
 * Keeps notification icons as registry keys, so that processes sharing the registry see one list.
 * Shell_NotifyIconW adds, changes or deletes the caller's own key, while PlvNotificationAreaIcons
 * reads the keys back and removes those of ended processes. The key name links the two sides:
 * IconKey puts the process id first and ProcessOf recovers it, for the listing as well as for the
 * removal by process.
 */
#include "platform/shell_notify.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/utf.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

constexpr char16_t kAreaKey[] = u"Software\\PlvNotificationArea";

// The window is written in hexadecimal, the other two in decimal: process 42, window 0x1a and id 7
// give the name "42.1a.7" below the area key.
std::u16string IconKey(DWORD process, HWND window, UINT id)
{
    char text[64];
    std::snprintf(text, sizeof text, "%u.%llx.%u", static_cast<unsigned>(process),
                  static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(window)), id);
    return std::u16string(kAreaKey) + u"\\" + PlvUtf8ToUtf16(text);
}

// Signal 0 delivers nothing and only tests whether the process can be signalled. EPERM means that
// it exists but may not be signalled by this user. Zero is excluded because kill would take it as
// the caller's own process group.
bool Running(DWORD process)
{
    return process != 0 && (::kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM);
}

// Collects the names first so that callers can delete keys afterwards; deleting during the
// enumeration would shift the indices and skip entries. A missing area key gives an empty list.
std::vector<std::u16string> IconKeys()
{
    std::vector<std::u16string> out;
    HKEY area = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kAreaKey, 0, KEY_READ, &area) != ERROR_SUCCESS) return out;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        // Set anew for each key, because the call takes the capacity here and replaces it with the
        // name's length.
        DWORD length = 256;
        if (RegEnumKeyExW(area, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        out.emplace_back(name, length);
    }
    RegCloseKey(area);
    return out;
}

// Reads digits up to the first other character, so "42.1a.7" gives 4, then 42. A name without a
// leading digit gives 0, which Running rejects, so the listing drops that key.
DWORD ProcessOf(const std::u16string& key)
{
    DWORD process = 0;
    for (char16_t c : key) {
        if (c < u'0' || c > u'9') break;
        process = process * 10 + (c - u'0');
    }
    return process;
}

} // namespace

BOOL Shell_NotifyIconW(DWORD message, NOTIFYICONDATAW* data)
{
    if (!data || data->cbSize != sizeof(NOTIFYICONDATAW)) return FALSE;
    const std::u16string path = IconKey(static_cast<DWORD>(::getpid()), data->hWnd, data->uID);
    HKEY key = nullptr;
    const bool exists = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS;
    if (key) RegCloseKey(key);
    key = nullptr;
    // Handled before the key is created below, so deleting an absent icon leaves no key behind.
    if (message == NIM_DELETE) return exists && RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS;
    if ((message == NIM_ADD && exists) || (message == NIM_MODIFY && !exists) || message > NIM_DELETE) return FALSE;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return FALSE;
    // Adding writes every value, so a new key is complete. Modifying writes the tip, message and
    // icon only when flagged and keeps the others.
    if ((data->uFlags & NIF_TIP) || message == NIM_ADD) {
        // The length is taken only once a NUL is known to be within the 128 units; otherwise the
        // first 127 are used, so nothing past the array is read.
        const size_t n = std::char_traits<char16_t>::find(data->szTip, 128, u'\0')
                             ? std::char_traits<char16_t>::length(data->szTip)
                             : 127;
        const std::u16string tip(data->szTip, n);
        RegSetValueExW(key, u"Tip", 0, REG_SZ, reinterpret_cast<const BYTE*>(tip.c_str()),
                       static_cast<DWORD>((tip.size() + 1) * sizeof(WCHAR)));
    }
    const DWORD id = data->uID;
    RegSetValueExW(key, u"ID", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&id), sizeof id);
    const ULONGLONG window = reinterpret_cast<uintptr_t>(data->hWnd);
    RegSetValueExW(key, u"Window", 0, REG_QWORD, reinterpret_cast<const BYTE*>(&window), sizeof window);
    if ((data->uFlags & NIF_MESSAGE) || message == NIM_ADD) {
        const DWORD callback = (data->uFlags & NIF_MESSAGE) ? data->uCallbackMessage : 0;
        RegSetValueExW(key, u"Message", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&callback), sizeof callback);
    }
    if ((data->uFlags & NIF_ICON) || message == NIM_ADD) {
        const DWORD hasIcon = (data->uFlags & NIF_ICON) && data->hIcon ? 1 : 0;
        RegSetValueExW(key, u"Icon", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&hasIcon), sizeof hasIcon);
    }
    RegCloseKey(key);
    return TRUE;
}

std::vector<PlvNotifyIcon> PlvNotificationAreaIcons()
{
    std::vector<PlvNotifyIcon> out;
    for (const std::u16string& name : IconKeys()) {
        const std::u16string path = std::u16string(kAreaKey) + u"\\" + name;
        const DWORD process = ProcessOf(name);
        // Listing is also what cleans the record: the key of an ended process is deleted here.
        if (!Running(process)) {
            RegDeleteTreeW(HKEY_CURRENT_USER, path.c_str());
            continue;
        }
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) continue;
        PlvNotifyIcon icon;
        icon.processId = process;
        // One unit more than the query may fill, and zeroed, so the tip is terminated even if the
        // stored value is not.
        WCHAR tip[129] = {};
        DWORD size = 128 * sizeof(WCHAR);
        RegQueryValueExW(key, u"Tip", nullptr, nullptr, reinterpret_cast<LPBYTE>(tip), &size);
        icon.tip = tip;
        DWORD id = 0;
        // Each query overwrites size with the length it found, so it is set again before the next.
        // A missing value leaves the zero set beforehand.
        size = sizeof id;
        RegQueryValueExW(key, u"ID", nullptr, nullptr, reinterpret_cast<LPBYTE>(&id), &size);
        icon.id = id;
        ULONGLONG window = 0;
        size = sizeof window;
        RegQueryValueExW(key, u"Window", nullptr, nullptr, reinterpret_cast<LPBYTE>(&window), &size);
        icon.window = reinterpret_cast<HWND>(static_cast<uintptr_t>(window));
        DWORD value = 0;
        size = sizeof value;
        RegQueryValueExW(key, u"Message", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
        icon.callbackMessage = value;
        value = 0;
        size = sizeof value;
        RegQueryValueExW(key, u"Icon", nullptr, nullptr, reinterpret_cast<LPBYTE>(&value), &size);
        icon.hasIcon = value != 0;
        RegCloseKey(key);
        out.push_back(std::move(icon));
    }
    return out;
}

// Compares only the id in the key name and does not ask whether the process still runs. A key that
// could not be deleted is not counted.
DWORD PlvRemoveNotifyIconsOfProcess(DWORD processId)
{
    DWORD dropped = 0;
    for (const std::u16string& name : IconKeys())
        if (ProcessOf(name) == processId &&
            RegDeleteTreeW(HKEY_CURRENT_USER, (std::u16string(kAreaKey) + u"\\" + name).c_str()) == ERROR_SUCCESS)
            ++dropped;
    return dropped;
}

/*
 * Decides whether a request names a URL or a file, checks that it can be opened, and stores
 * accepted requests as registry keys instead of starting anything. ShellExecuteW tests for a
 * scheme first and resolves a path only when there is none. PlvShellExecuteRecords later reads the
 * keys back, and the zero-padded key names are what carries the order from writer to reader.
 */
#include "platform/shell_execute.h"

#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/utf.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

namespace {

constexpr char16_t kRecordsKey[] = u"Software\\PlvShellExecute";

std::u16string ReadText(HKEY key, const char16_t* name)
{
    // The buffer starts zeroed and one character is held back from the size, so the text stays
    // terminated even if the stored data has no NUL. The status is not checked: a missing value
    // reads as empty.
    WCHAR value[1024] = {};
    DWORD size = sizeof value - sizeof(WCHAR);
    RegQueryValueExW(key, name, nullptr, nullptr, reinterpret_cast<LPBYTE>(value), &size);
    return value;
}

void WriteText(HKEY key, const char16_t* name, const std::u16string& value)
{
    // The registry counts bytes including the NUL, so "open" is stored as 10 bytes.
    RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                   static_cast<DWORD>((value.size() + 1) * sizeof(WCHAR)));
}

std::u16string FullPath(LPCWSTR file, LPCWSTR directory)
{
    std::u16string path = file;
    // A colon in second place or a leading double backslash makes the path absolute, and the
    // directory is then ignored. A relative path without a directory is left to GetFullPathNameW,
    // which uses the current folder.
    const bool absolute = path.size() >= 2 && (path[1] == u':' || (path[0] == u'\\' && path[1] == u'\\'));
    if (!absolute && directory && *directory) {
        std::u16string folder = directory;
        if (folder.back() != u'\\') folder += u'\\';
        path = folder + path;
    }
    WCHAR full[MAX_PATH * 4] = {};
    const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH * 4, full, nullptr);
    // A result of the buffer size or more is the length needed, not a length written, so the
    // unresolved path is returned instead.
    return n > 0 && n < MAX_PATH * 4 ? std::u16string(full, n) : path;
}

// The scheme of a URL ("http" of "http://..."): two or more letters, digits, '+', '-' or '.'
// from a letter up to the first ':'. A drive ("C:") or a path has none.
std::u16string SchemeOf(std::u16string_view text)
{
    const size_t colon = text.find(u':');
    // In "C:\a.pdf" the colon is at index 1, so the text is treated as a path.
    if (colon == std::u16string_view::npos || colon < 2) return {};
    std::u16string scheme;
    for (size_t i = 0; i < colon; ++i) {
        const char16_t c = text[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        if (!letter && (i == 0 || !((c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.'))) return {};
        // Lower case here lets HasHandler compare exactly; the caller still records the URL in its
        // own spelling.
        scheme += (c >= u'A' && c <= u'Z') ? char16_t(c - u'A' + u'a') : c;
    }
    return scheme;
}

// The schemes the machine's browser and mail program are registered for.
bool HasHandler(const std::u16string& scheme)
{
    return scheme == u"http" || scheme == u"https" || scheme == u"ftp" || scheme == u"mailto";
}

// Keeps one request as the next record.
bool Record(LPCWSTR verb, const std::u16string& file, LPCWSTR parameters, int show)
{
    HKEY records = nullptr;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kRecordsKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &records, nullptr) !=
        ERROR_SUCCESS)
        return false;
    static std::atomic<unsigned> serial{0};
    char name[64];
    // Fixed widths with leading zeros make text order equal numeric order: tick count first, then
    // process id, then serial. The last two keep names apart when requests fall in the same
    // millisecond, within one process or across several.
    std::snprintf(name, sizeof name, "%020llu.%010u.%06u", static_cast<unsigned long long>(GetTickCount64()),
                  static_cast<unsigned>(::getpid()), serial.fetch_add(1) + 1);
    HKEY record = nullptr;
    const LSTATUS status =
        RegCreateKeyExW(records, PlvUtf8ToUtf16(name).c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &record, nullptr);
    // Closed before the status is tested, so the parent key is released on both outcomes.
    RegCloseKey(records);
    if (status != ERROR_SUCCESS) return false;
    WriteText(record, u"Verb", verb ? verb : u"");
    WriteText(record, u"File", file);
    WriteText(record, u"Parameters", parameters ? parameters : u"");
    const DWORD shown = static_cast<DWORD>(show);
    RegSetValueExW(record, u"Show", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&shown), sizeof shown);
    RegCloseKey(record);
    return true;
}

} // namespace

HINSTANCE ShellExecuteW(HWND, LPCWSTR verb, LPCWSTR file, LPCWSTR parameters, LPCWSTR directory, int show)
{
    const auto answer = [](INT_PTR v) { return reinterpret_cast<HINSTANCE>(v); };
    if (!file || !*file) return answer(SE_ERR_FNF);
    // A URL goes to the program registered for its scheme, as it stands.
    const std::u16string scheme = SchemeOf(file);
    if (!scheme.empty()) {
        if (!HasHandler(scheme)) return answer(SE_ERR_NOASSOC);
        // 42 has no meaning of its own; callers only need a value above 32 for success.
        return answer(Record(verb, file, parameters, show) ? 42 : SE_ERR_NOASSOC);
    }
    const std::u16string path = FullPath(file, directory);
    // The last error must be read directly after the failed lookup, since a later call could
    // replace it.
    if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES)
        return answer(GetLastError() == ERROR_PATH_NOT_FOUND ? SE_ERR_PNF : SE_ERR_FNF);
    return answer(Record(verb, path, parameters, show) ? 42 : SE_ERR_FNF);
}

std::vector<PlvShellExecuteRecord> PlvShellExecuteRecords()
{
    HKEY records = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kRecordsKey, 0, KEY_READ, &records) != ERROR_SUCCESS) return {};
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        // The length is both input and output, so it is set back to the full buffer size on each
        // pass.
        DWORD length = 256;
        if (RegEnumKeyExW(records, i, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    // Sorting by name gives oldest first without relying on the enumeration order.
    std::sort(names.begin(), names.end());
    std::vector<PlvShellExecuteRecord> out;
    for (const std::u16string& name : names) {
        HKEY record = nullptr;
        // A key that can't be opened, for instance one deleted since the enumeration, is skipped
        // and the rest are still returned.
        if (RegOpenKeyExW(records, name.c_str(), 0, KEY_READ, &record) != ERROR_SUCCESS) continue;
        PlvShellExecuteRecord r;
        r.verb = ReadText(record, u"Verb");
        r.file = ReadText(record, u"File");
        r.parameters = ReadText(record, u"Parameters");
        DWORD show = 0, size = sizeof show;
        RegQueryValueExW(record, u"Show", nullptr, nullptr, reinterpret_cast<LPBYTE>(&show), &size);
        r.show = static_cast<int>(show);
        out.push_back(std::move(r));
        RegCloseKey(record);
    }
    RegCloseKey(records);
    return out;
}

/*
 * Makes temporary files and later removes those left behind, with registry values as the only
 * memory between the two. The constructor works out the key; CreateTempFile makes a file and
 * records its owner window there, and DeleteStaleFiles, on any later object with the same key,
 * reads the values back in two passes. The first drops values with a refused name or a vanished
 * file, the second deletes files by owner and age.
 */
#include "ui/docevent/docprop/CDocPropFile.h"

#include "ui/controls/display/session_seams.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/settings/document_file.h"

#include "platform/fileapi.h"
#include "platform/handles.h"
#include "platform/registry.h"
#include "platform/sync.h"

#include <cstring>
#include <string_view>
#include <vector>

namespace Zqpf {

namespace {

constexpr DWORD kRoom = MAX_PATH;
constexpr size_t kRecordSize = 16;

std::u16string TempFolder()
{
    WCHAR folder[kRoom] = {};
    const DWORD length = GetTempPathW(kRoom, folder);
    // When the buffer is too small the call returns the size it needs, so a length of 260 or more
    // means nothing usable was written.
    if (length == 0 || length >= kRoom) return {};
    return std::u16string(folder, length);
}

// The file part of `path` starts with "zq" in any case.
bool HasOwnPrefix(std::u16string_view path)
{
    const size_t slash = path.find_last_of(u'\\');
    const std::u16string_view file = slash == std::u16string_view::npos ? path : path.substr(slash + 1);
    return file.size() > 2 && (file[0] == u'z' || file[0] == u'Z') && (file[1] == u'q' || file[1] == u'Q');
}

struct CKept
{
    std::u16string path;
    UINT64 window = 0;
    UINT64 instance = 0;
    FILETIME written{};
};

} // namespace

CDocPropFile::CDocPropFile(HANDLE printer)
{
    try {
        m_key = GetDriverRegistryPath(printer) + u"\\" + kDocumentFileRecordKey;
    } catch (...) {
        // An empty key path makes CreateTempFile and DeleteStaleFiles return at once, so a failed
        // lookup needs no other flag.
        m_key.clear();
    }
}

std::u16string CDocPropFile::CreateTempFile(HWND window)
{
    if (m_key.empty()) return {};
    const std::u16string folder = TempFolder();
    if (folder.empty()) return {};
    WCHAR name[kRoom] = {};
    // With 0 as the number the call picks a free name and creates the file, so every later failure
    // has to delete it.
    if (GetTempFileNameW(folder.c_str(), u"zq", 0, name) == 0) return {};
    const std::u16string path = name;
    HWND top = window;
    // A null window skips the climb and leaves a record of zeros, which the sweep takes for a
    // window that has gone.
    while (top) {
        HWND parent = GetParent(top);
        if (!parent) break;
        top = parent;
    }
    BYTE record[kRecordSize] = {};
    const UINT64 handle = reinterpret_cast<UINT64>(top);
    const UINT64 instance = static_cast<UINT64>(top ? GetWindowLongPtrW(top, GWLP_HINSTANCE) : 0);
    std::memcpy(record, &handle, 8);
    std::memcpy(record + 8, &instance, 8);
    HKEY key = nullptr;
    bool registered = RegCreateKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                      nullptr) == ERROR_SUCCESS;
    if (registered) {
        registered = RegSetValueExW(key, path.c_str(), 0, REG_BINARY, record, sizeof record) == ERROR_SUCCESS;
        RegCloseKey(key);
    }
    // The sweep finds files only through their values, so an unregistered file would stay for
    // good.
    if (!registered) {
        (void)DeleteFileW(path.c_str());
        return {};
    }
    return path;
}

void CDocPropFile::DeleteStaleFiles()
{
    if (m_key.empty()) return;
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, m_key.c_str(), 0, KEY_READ | KEY_SET_VALUE, &key) != ERROR_SUCCESS) return;
    // Names are collected before anything is deleted, because removing a value during the
    // enumeration would shift the indexes.
    std::vector<std::u16string> names;
    for (DWORD index = 0;; ++index) {
        WCHAR name[kRoom + 1] = {};
        DWORD length = kRoom + 1;
        if (RegEnumValueW(key, index, name, &length, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS) break;
        names.emplace_back(name, length);
    }
    const std::u16string folder = TempFolder();
    std::vector<CKept> kept;
    for (const std::u16string& name : names) {
        // A value that names anything but a file of ours never reaches a file deletion.
        if (folder.empty() || !IsDocumentFileName(name, folder) || !HasOwnPrefix(name)) {
            (void)RegDeleteValueW(key, name.c_str());
            continue;
        }
        WIN32_FIND_DATAW found{};
        HANDLE search = FindFirstFileW(name.c_str(), &found);
        if (search == INVALID_HANDLE_VALUE) {
            (void)RegDeleteValueW(key, name.c_str());
            continue;
        }
        FindClose(search);
        BYTE record[kRecordSize] = {};
        DWORD size = sizeof record, type = 0;
        // Without a full 16-byte record there is no owner to test, so file and value both stay.
        if (RegQueryValueExW(key, name.c_str(), nullptr, &type, record, &size) != ERROR_SUCCESS || size != sizeof record)
            continue;
        CKept file{name};
        std::memcpy(&file.window, record, 8);
        std::memcpy(&file.instance, record + 8, 8);
        file.written = found.ftLastWriteTime;
        kept.push_back(std::move(file));
    }
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    for (const CKept& file : kept) {
        HWND window = reinterpret_cast<HWND>(file.window);
        // Window handles are reused, so a live handle counts as the owner only if its instance
        // matches too.
        const bool gone =
            !IsWindow(window) || static_cast<UINT64>(GetWindowLongPtrW(window, GWLP_HINSTANCE)) != file.instance;
        if (!gone || GetFileAttributesW(file.path.c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        // The first test guards the unsigned subtraction: with now at 5 and written at 6, the
        // difference would wrap to 4294967295 and pass for very old.
        if (now.dwHighDateTime >= file.written.dwHighDateTime &&
            now.dwHighDateTime - file.written.dwHighDateTime > kStaleAge) {
            (void)DeleteFileW(file.path.c_str());
            (void)RegDeleteValueW(key, file.path.c_str());
        }
    }
    RegCloseKey(key);
}

void RegisterDocPropFileSweeper()
{
    EditSessionSeams().deleteStaleDocPropFiles = [](HANDLE printer) { CDocPropFile(printer).DeleteStaleFiles(); };
}

} // namespace Zqpf

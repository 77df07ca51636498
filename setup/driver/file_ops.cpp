/*
 * Gives the installation steps their basic operations on paths, files, access rights, the logon
 * entry and running programs. The functions that copy, delete, create folders or grant rights
 * first ask IsMachinePath about the path they would change, and leave it alone when the answer is
 * no. DeleteInfCopiesWhere deletes through DeleteFileForced and so obeys the same rule.
 * StartAtLogon and EndProgram are a pair that start and stop a program by its full path. No state
 * is kept between calls.
 */
#include "setup/driver/file_ops.h"

#include "platform/aclapi.h"
#include "platform/errors.h"
#include "platform/fileapi.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/process_control.h"
#include "platform/registry.h"
#include "setup/driver/file_set.h"
#include "platform/shell_folders.h"
#include "platform/shell_notify.h"
#include "platform/ini.h"
#include "platform/lzexpand.h"
#include "platform/utf.h"

namespace Setup {

// The first part must not end in a backslash, since none is looked for: "C:" and "print" give
// "C:\print".
std::u16string Join(std::u16string_view a, std::u16string_view b)
{
    return std::u16string(a) + u"\\" + std::u16string(b);
}

// True for folders as well as files. A path whose attributes cannot be read counts as absent.
bool Exists(const std::u16string& path)
{
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Empty when the folder cannot be had. Callers must test for that before joining, or the path
// would begin with a backslash.
std::u16string KnownFolder(int csidl)
{
    WCHAR folder[MAX_PATH];
    if (SHGetFolderPathW(nullptr, csidl, nullptr, SHGFP_TYPE_CURRENT, folder) != S_OK) return {};
    return folder;
}

std::u16string Number(int n)
{
    return PlvUtf8ToUtf16(std::to_string(n));
}

bool IsMachinePath(std::u16string_view path)
{
    // The shortest path accepted has four characters, such as "C:\x". Setting bit 0x20 lower-cases
    // the drive letter, so "Z:" and "z:" are both refused.
    if (path.size() < 4 || path[1] != u':' || (path[0] | 0x20) == u'z') return false;
    const std::string root = PlvMachineRoot() + "/";
    const std::string host = PlvMapPath(path);
    // The slash at the end of root keeps out neighbours: with the root "/m", "/m/a" passes and
    // "/mx/a" does not. The root itself fails as well, because something must follow the slash.
    // The comparison is purely textual and relies on PlvMapPath to have resolved any "..".
    return host.size() > root.size() && host.compare(0, root.size(), root) == 0;
}

// Only the target is checked; the source may lie anywhere. With keepExisting, a target that
// already exists makes the copy fail.
BOOL CopyInto(const std::u16string& source, const std::u16string& target, bool keepExisting)
{
    if (!IsMachinePath(target)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    return CopyFileW(source.c_str(), target.c_str(), keepExisting ? TRUE : FALSE);
}

BOOL DeleteFileForced(const std::u16string& path)
{
    if (!IsMachinePath(path)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // DeleteFileW refuses a read-only file, so the attributes are cleared first.
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    return DeleteFileW(path.c_str());
}

// A refused path and a failed creation both pass silently; the caller notices only when a later
// file operation fails.
void CreateFolder(const std::u16string& path)
{
    // With its parents: a fresh system may lack the common folders above it.
    if (IsMachinePath(path)) SHCreateDirectoryExW(nullptr, path.c_str(), nullptr);
}

DWORD GrantUsersModify(const std::u16string& path)
{
    if (!IsMachinePath(path)) return ERROR_ACCESS_DENIED;
    PACL old = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    DWORD rc = GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, &old,
                                     nullptr, &descriptor);
    if (rc != ERROR_SUCCESS) return rc;
    WCHAR users[] = u"Users";
    EXPLICIT_ACCESS_W entry{};
    entry.grfAccessPermissions = FILE_MODIFY_ACCESS;
    entry.grfAccessMode = GRANT_ACCESS;
    // The entry holds for this object alone and is not passed on to files or folders inside it.
    entry.grfInheritance = NO_INHERITANCE;
    entry.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
    entry.Trustee.TrusteeType = TRUSTEE_IS_GROUP;
    entry.Trustee.ptstrName = users;
    PACL merged = nullptr;
    // Merging into the old list keeps the entries already there. That list points into descriptor,
    // which must therefore not be freed before this call.
    rc = SetEntriesInAclW(1, &entry, old, &merged);
    if (rc == ERROR_SUCCESS) {
        std::u16string name = path;
        rc = SetNamedSecurityInfoW(name.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr, nullptr, merged,
                                   nullptr);
    }
    // LocalFree accepts null, so this also holds when the merge failed and made no list.
    LocalFree(merged);
    LocalFree(descriptor);
    return rc;
}

// A device instance's "Driver" value names its key below the class key: "{class id}\NNNN" and
// nothing else, so that a value written by someone else cannot name another key.
bool IsDriverKeyName(std::u16string_view name)
{
    const size_t close = name.find(u'}');
    // In "{ab-1}\0003" the brace closes at 5 and the backslash stands at 6. The length test comes
    // before name[close + 1] is read, so "{ab-1}" alone is refused without reading past its end.
    if (name.empty() || name[0] != u'{' || close == std::u16string_view::npos || close + 2 > name.size() ||
        name[close + 1] != u'\\')
        return false;
    for (size_t i = 1; i < close; ++i) {
        const char16_t c = name[i];
        const bool hex = (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
        if (!hex && c != u'-') return false;
    }
    // A second backslash fails here, so the name cannot reach a deeper key.
    for (size_t i = close + 2; i < name.size(); ++i)
        if (name[i] < u'0' || name[i] > u'9') return false;
    return true;
}

// Changes A to Z only, whatever the locale; other letters stay as they are.
std::u16string AsciiLower(std::u16string text)
{
    for (char16_t& c : text)
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
    return text;
}

// The result tells only whether the program started; a failure to write the Run value is not
// reported.
BOOL StartAtLogon(const char16_t* runValue, const std::u16string& program, WORD show)
{
    // Without the quotes, a path with spaces could be split at the first space when the command
    // line is read.
    const std::u16string quoted = u"\"" + program + u"\"";
    HKEY run = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &run, nullptr) ==
        ERROR_SUCCESS) {
        // The size is in bytes and includes the final zero: 10 characters give 22.
        RegSetValueExW(run, runValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(quoted.c_str()),
                       static_cast<DWORD>((quoted.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(run);
    }
    const size_t slash = program.find_last_of(u'\\');
    const std::u16string folder = slash == std::u16string::npos ? std::u16string() : program.substr(0, slash);
    // CreateProcessW may write into its command line, so it gets a copy of its own.
    std::u16string line = quoted;
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = show;
    PROCESS_INFORMATION started{};
    if (!CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.empty() ? nullptr : folder.c_str(), &startup, &started))
        return FALSE;
    CloseHandle(started.hProcess);
    return TRUE;
}

// Also returns success when no such program runs or the process list cannot be taken. The first
// process that cannot be ended stops the search and gives the error.
DWORD EndProgram(const std::u16string& program)
{
    const size_t slash = program.find_last_of(u'\\');
    const std::u16string name = slash == std::u16string::npos ? program : program.substr(slash + 1);
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return ERROR_SUCCESS;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    DWORD result = ERROR_SUCCESS;
    for (BOOL more = Process32FirstW(snapshot, &entry); more && result == ERROR_SUCCESS;
         more = Process32NextW(snapshot, &entry)) {
        if (!PlvEqualsNoCase(entry.szExeFile, name)) continue;
        const HANDLE process = OpenProcess(PROCESS_QUERY_INFORMATION | PROCESS_TERMINATE, FALSE, entry.th32ProcessID);
        if (!process) continue;
        WCHAR image[MAX_PATH];
        // Set anew for each process, because the query replaces it with the length of the path
        // found.
        DWORD size = MAX_PATH;
        // The snapshot holds bare file names, so the full path decides; a program of the same name
        // in another folder keeps running.
        if (QueryFullProcessImageNameW(process, 0, image, &size) && PlvEqualsNoCase(image, program)) {
            if (TerminateProcess(process, 0)) PlvRemoveNotifyIconsOfProcess(entry.th32ProcessID);
            else result = GetLastError();
        }
        CloseHandle(process);
    }
    CloseHandle(snapshot);
    return result;
}

void DeleteInfCopiesWhere(const std::u16string& windowsFolder,
                          const std::function<bool(const std::function<std::u16string(const char16_t*)>&)>& matches)
{
    // Numbers may have gaps, so a missing copy is skipped and does not end the search.
    for (int i = 0; i < 1000; ++i) {
        const std::u16string number = Number(i);
        const std::u16string copy = windowsFolder + u"\\INF\\OEM" + number + u".INF";
        OFSTRUCT of;
        const INT file = LZOpenFileW(copy.c_str(), &of, OF_READ);
        if (file < 0) continue;
        auto read = [&](const char16_t* key) {
            WCHAR value[261] = {};
            // A missing key reads as "Nothing", not as an empty text, and matches has to expect
            // that.
            GetPrivateProfileStringW(u"Strings", key, u"Nothing", value, 261, copy.c_str());
            return std::u16string(value);
        };
        const bool match = matches(read);
        // Closed before the deletion, which the open handle could otherwise block.
        LZClose(file);
        if (match) {
            DeleteFileForced(copy);
            // The PNF is the precompiled form of the INF with the same number, so it goes too.
            DeleteFileForced(windowsFolder + u"\\INF\\OEM" + number + u".PNF");
        }
    }
}

} // namespace Setup

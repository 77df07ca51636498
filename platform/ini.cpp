/*
 * Provides the Windows profile functions (INI files and win.ini) on POSIX files. A reader loads
 * the whole file into a CPlvIniDocument and copies the answer into the caller's buffer with the
 * Windows rules for truncation. It takes no lock, because writers replace the file by a rename and
 * a reader sees either the old or the new one. Every change goes through EditIni, which locks the
 * folder, reads, edits and replaces the file. The ANSI forms convert their arguments to UTF-16 and
 * share the code of the wide forms, where the buffer's character type selects the output encoding.
 */
#include "platform/ini.h"

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/ini_document.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr std::u16string_view kWindowsFolder = u"C:\\Windows";
constexpr char16_t kWinIni[] = u"win.ini";
// Room kept for the temporary file's prefix and suffix within a folder entry's 255 bytes.
constexpr size_t kMaxTempBaseBytes = 200;

// Every exported body runs inside this guard: no exception leaves the profile functions.
template <class R, class F> R Guarded(R onFailure, F&& body) noexcept
{
    // The body's own result and last error pass through untouched; onFailure is returned only
    // after an exception.
    try {
        return body();
    } catch (const std::bad_alloc&) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    } catch (...) {
        SetLastError(ERROR_INVALID_FUNCTION);
    }
    return onFailure;
}

// ----- Paths and files -----

struct CHostFile
{
    std::string path;
    bool inWindowsFolder = false;
};

// A null name means win.ini. app.ini becomes C:\Windows\app.ini, while .\app.ini and C:app.ini are
// mapped as given because they carry a separator or a drive.
CHostFile HostIniPath(LPCWSTR fileName)
{
    std::u16string name = fileName ? std::u16string(fileName) : std::u16string(kWinIni);
    CHostFile f;
    // A name without a folder (no separator, no drive) is a file of the Windows folder.
    f.inWindowsFolder =
        name.find_first_of(u"\\/") == std::u16string::npos && !(name.size() >= 2 && name[1] == u':');
    if (f.inWindowsFolder) name = std::u16string(kWindowsFolder) + u"\\" + name;
    f.path = PlvMapPath(name);
    return f;
}

// The folder to lock and to create the temporary file in: a gives ., /a gives /, and /a/b gives
// /a.
std::string ParentOf(const std::string& path)
{
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// A symbolic link is written through, so that the link stays a link.
std::string ResolveLink(const std::string& path)
{
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    // With a null buffer realpath allocates the result, which is why it is released with free.
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// Reads a whole file. ERROR_SUCCESS, or the error code with `bytes` empty. `st` receives the
// file's status when it opened.
DWORD ReadWholeFile(const std::string& path, std::vector<BYTE>& bytes, struct stat* st)
{
    bytes.clear();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return Win32ErrorFromErrno(errno);
    DWORD error = ERROR_SUCCESS;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        // POSIX lets a folder be opened for reading, so it has to be recognized here.
        error = Win32ErrorFromErrno(errno);
    } else if (S_ISDIR(info.st_mode)) {
        error = ERROR_ACCESS_DENIED;
    } else {
        if (st) *st = info;
        // The size only guides the reservation. The loop reads until end of file, so a file that
        // grows meanwhile, or one that reports size 0, is still read completely.
        if (info.st_size > 0)
            bytes.reserve(std::min<size_t>(static_cast<size_t>(info.st_size), kPlvMaxIniFileBytes));
        BYTE chunk[65536];
        for (;;) {
            const ssize_t n = ::read(fd, chunk, sizeof chunk);
            // A signal interrupted the call before any data arrived; it is simply repeated.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                error = Win32ErrorFromErrno(errno);
                break;
            }
            if (n == 0) break;
            // Checked before the bytes are added, so bytes never exceeds the limit and the
            // subtraction cannot wrap.
            if (static_cast<size_t>(n) > kPlvMaxIniFileBytes - bytes.size()) {
                error = ERROR_NOT_ENOUGH_MEMORY;
                break;
            }
            bytes.insert(bytes.end(), chunk, chunk + n);
        }
    }
    ::close(fd);
    // A partly read file is dropped, so no caller can take its beginning for the whole.
    if (error != ERROR_SUCCESS) bytes.clear();
    return error;
}

// Gives the new file `fd` what the system keeps of the file at `path` beside its bytes: its
// attributes (hidden, system, ...) and its access rights, both kept in extended attributes of the
// "user.plv." family. Windows writes a profile file in place, so an edit never changes who may
// write the file nor hides or shows it.
DWORD CarryKeptAttributes(const std::string& path, int fd)
{
    // The first call only asks for the size of the name list, the second fetches it.
    const ssize_t size = ::listxattr(path.c_str(), nullptr, 0);
    if (size <= 0) return ERROR_SUCCESS; // none, or a file system without them
    std::vector<char> names(static_cast<size_t>(size));
    const ssize_t got = ::listxattr(path.c_str(), names.data(), names.size());
    // ERANGE means the list grew between the two calls, so someone else is changing the file; this
    // is reported as a sharing violation.
    if (got < 0) return errno == ERANGE ? ERROR_SHARING_VIOLATION : Win32ErrorFromErrno(errno);
    constexpr std::string_view kFamily = "user.plv.";
    for (size_t at = 0; at < static_cast<size_t>(got);) {
        // The list is a run of NUL-terminated names; the string stops at the NUL and the next line
        // steps past it.
        const std::string name(names.data() + at);
        at += name.size() + 1;
        if (name.compare(0, kFamily.size(), kFamily) != 0) continue;
        const ssize_t length = ::getxattr(path.c_str(), name.c_str(), nullptr, 0);
        if (length < 0) return errno == ENODATA ? ERROR_SUCCESS : Win32ErrorFromErrno(errno);
        std::vector<char> value(static_cast<size_t>(length));
        const ssize_t read = ::getxattr(path.c_str(), name.c_str(), value.data(), value.size());
        if (read < 0) return errno == ERANGE ? ERROR_SHARING_VIOLATION : Win32ErrorFromErrno(errno);
        // Set through the descriptor while the file still has its temporary name, so the
        // attributes are in place when the rename makes it visible.
        if (::fsetxattr(fd, name.c_str(), value.data(), static_cast<size_t>(read), 0) != 0)
            return Win32ErrorFromErrno(errno);
    }
    return ERROR_SUCCESS;
}

// Writes `bytes` to a new file beside `path` and renames it over `path`, so that the file is
// either the old one or the new one whatever happens in between. The new file keeps the old
// one's mode (`mode`), attributes and access rights.
DWORD ReplaceWholeFile(const std::string& path, const std::vector<BYTE>& bytes, std::optional<mode_t> mode)
{
    // Shared by all threads of the process, so each attempt gets a new number; the process id in
    // the name separates processes.
    static std::atomic<unsigned> s_counter{0};
    const std::string dir = ParentOf(path);
    std::string base = path.substr(path.rfind('/') + 1); // npos + 1 is 0: the whole path
    if (base.size() > kMaxTempBaseBytes) base.resize(kMaxTempBaseBytes);
    std::string temp;
    int fd = -1;
    // Another round follows only when the name is already taken; any other error ends the function
    // at once.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temp = (dir == "/" ? "/." : dir + "/.") + base + "." + std::to_string(::getpid()) + "." +
               std::to_string(s_counter.fetch_add(1)) + ".tmp";
        // O_EXCL guarantees a file created by this call. It lies in the target's folder because
        // rename cannot cross file systems.
        fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST) return Win32ErrorFromErrno(errno);
    }
    if (fd < 0) return ERROR_ALREADY_EXISTS;
    DWORD error = ERROR_SUCCESS;
    // The mode passed to open is reduced by the umask, so the old file's bits are set explicitly.
    // A newly created INI file has no old mode and keeps the umask's result.
    if (mode && ::fchmod(fd, *mode & 07777) != 0) error = Win32ErrorFromErrno(errno);
    if (mode && error == ERROR_SUCCESS) error = CarryKeptAttributes(path, fd);
    size_t done = 0;
    // write may accept only part of the data, so the loop continues from done. A result of 0 is
    // treated as a full disk, since repeating it might never end.
    while (error == ERROR_SUCCESS && done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error = n < 0 ? Win32ErrorFromErrno(errno) : ERROR_HANDLE_DISK_FULL;
            break;
        }
        done += static_cast<size_t>(n);
    }
    // Closes the descriptor on every path. Its failure counts, because some file systems report a
    // write error only at this point.
    if (::close(fd) != 0 && error == ERROR_SUCCESS) error = Win32ErrorFromErrno(errno);
    // Until this call the old file is untouched, so any earlier failure leaves the settings as
    // they were.
    if (error == ERROR_SUCCESS && ::rename(temp.c_str(), path.c_str()) != 0)
        error = Win32ErrorFromErrno(errno);
    // Also covers a failed rename, so no temporary file is left after an error.
    if (error != ERROR_SUCCESS) ::unlink(temp.c_str());
    return error;
}

// An exclusive lock on a folder, held from construction to destruction. Every writer of an INI
// file holds the lock of the file's folder (the file itself is replaced by each write, so it
// cannot carry the lock). Each holder opens the folder anew, so threads of one process exclude
// each other as processes do.
class CFolderLock
{
public:
    // The lock is advisory: it holds back only those who also call flock on the folder. A failure
    // does not throw, so callers have to check Error before going on.
    explicit CFolderLock(const std::string& folder)
        : m_fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        if (m_fd < 0) {
            // A missing folder is reported as a missing path, which EditIni must be able to tell
            // from a missing file, a case it accepts.
            m_error = errno == ENOENT || errno == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno);
            return;
        }
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno == EINTR) continue;
            m_error = Win32ErrorFromErrno(errno);
            ::close(m_fd);
            // Keeps the destructor from closing the descriptor a second time.
            m_fd = -1;
            return;
        }
    }
    ~CFolderLock()
    {
        // Closing the descriptor also gives up the lock, since no other descriptor shares this
        // opening of the folder.
        if (m_fd >= 0) ::close(m_fd);
    }
    // A copy would close the same descriptor twice and end the lock early.
    CFolderLock(const CFolderLock&) = delete;
    CFolderLock& operator=(const CFolderLock&) = delete;

    DWORD Error() const { return m_error; }

private:
    int m_fd;
    DWORD m_error = ERROR_SUCCESS;
};

// The document of a file for reading; `error` is ERROR_SUCCESS, or why the file reads as empty.
struct CLoadedIni
{
    CPlvIniDocument doc;
    DWORD error;
};

// When the file cannot be read, the document is built from no bytes. Readers can then answer with
// their defaults as usual and report the error afterwards.
CLoadedIni LoadIni(LPCWSTR fileName)
{
    std::vector<BYTE> bytes;
    const DWORD error = ReadWholeFile(HostIniPath(fileName).path, bytes, nullptr);
    return {CPlvIniDocument(std::move(bytes), GetACP()), error};
}

// Runs one read-change-write on the file under its folder's lock. `edit` answers false for
// arguments the document refuses.
DWORD EditIni(LPCWSTR fileName, const std::function<bool(CPlvIniDocument&)>& edit)
{
    const CHostFile file = HostIniPath(fileName);
    // The Windows folder always exists on a real system.
    if (file.inWindowsFolder) PlvCreateHostFolders(PlvMapPath(kWindowsFolder));
    // The link is resolved before locking, so that the lock and the temporary file belong to the
    // folder of the real file and writers through different links exclude each other.
    const std::string path = ResolveLink(file.path);
    const CFolderLock lock(ParentOf(path));
    if (lock.Error() != ERROR_SUCCESS) return lock.Error();

    std::vector<BYTE> bytes;
    struct stat st;
    DWORD error = ReadWholeFile(path, bytes, &st);
    const bool exists = error == ERROR_SUCCESS;
    // A missing file is no error for a writer: the edit starts from an empty document and the file
    // is created if that changes anything.
    if (error == ERROR_FILE_NOT_FOUND) error = ERROR_SUCCESS;
    if (error != ERROR_SUCCESS) return error;
    // A rename needs write permission on the folder, not on the file, so without this test a
    // read-only file would be replaced.
    if (exists && (st.st_mode & 0222) == 0) return ERROR_ACCESS_DENIED;

    CPlvIniDocument doc(std::move(bytes), GetACP());
    if (!edit(doc)) return ERROR_INVALID_PARAMETER;
    // An edit that changes nothing leaves the file alone, its modification time included.
    if (!doc.IsChanged()) return ERROR_SUCCESS;
    // The mode is passed only for an existing file; it is also what tells ReplaceWholeFile to
    // carry over the old attributes.
    return ReplaceWholeFile(path, doc.Bytes(), exists ? std::optional<mode_t>(st.st_mode) : std::nullopt);
}

// Turns an error code into the BOOL convention. Success leaves the last error as it was.
BOOL Finish(DWORD error)
{
    if (error == ERROR_SUCCESS) return TRUE;
    SetLastError(error);
    return FALSE;
}

// ----- Texts for the caller -----

std::u16string_view StripQuotes(std::u16string_view v)
{
    // Removes one matching pair of either kind. The length test keeps a lone quote from counting
    // as both ends, and "a' stays unchanged.
    if (v.size() >= 2 && (v[0] == u'"' || v[0] == u'\'') && v.back() == v[0])
        return v.substr(1, v.size() - 2);
    return v;
}

// A null default counts as an empty text, and trailing blanks are removed. Quotes stay, unlike in
// values read from the file.
std::u16string_view DefaultText(LPCWSTR text)
{
    std::u16string_view d = text ? std::u16string_view(text) : std::u16string_view();
    while (!d.empty() && d.back() == u' ') d.remove_suffix(1);
    return d;
}

std::string ToAnsi(std::u16string_view text)
{
    std::string out;
    if (text.empty()) return out;
    // The limit leaves room for up to four bytes per unit, so that the converted length still fits
    // in an int.
    const int count = static_cast<int>(std::min<size_t>(text.size(), INT_MAX / 4));
    const int needed = WideCharToMultiByte(CP_ACP, 0, text.data(), count, nullptr, 0, nullptr, nullptr);
    // If the conversion fails, one question mark stands for each unit, so the text keeps a length.
    if (needed <= 0) return std::string(static_cast<size_t>(count), '?');
    out.resize(static_cast<size_t>(needed));
    WideCharToMultiByte(CP_ACP, 0, text.data(), count, out.data(), needed, nullptr, nullptr);
    return out;
}

// Null and empty stay distinct because they mean different things to the callers: a null key asks
// for a list or deletes a section, while an empty one is a name.
std::optional<std::u16string> FromAnsi(LPCSTR text)
{
    if (!text) return std::nullopt;
    const size_t n = std::strlen(text);
    if (n == 0) return std::u16string();
    const int count = static_cast<int>(std::min<size_t>(n, INT_MAX));
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, count, nullptr, 0);
    if (needed <= 0) return std::u16string();
    std::u16string out(static_cast<size_t>(needed), u'\0');
    MultiByteToWideChar(CP_ACP, 0, text, count, out.data(), needed);
    return out;
}

// The pointer is valid only as long as the optional lives, so callers keep the converted texts in
// locals for the whole call.
LPCWSTR Ptr(const std::optional<std::u16string>& s)
{
    return s ? s->c_str() : nullptr;
}

// The caller's form of a text: UTF-16 as it is, or the ANSI code page.
std::u16string Encoded(std::u16string_view text, WCHAR*)
{
    // The unnamed pointer is there only to choose the overload by the buffer's type; nothing is
    // read or written through it.
    return std::u16string(text);
}
std::string Encoded(std::u16string_view text, CHAR*)
{
    return ToAnsi(text);
}

// The longest start of `text` of whole characters whose caller's form fits `room` units.
std::u16string FittingPrefix(std::u16string_view text, size_t room, WCHAR*)
{
    return std::u16string(text.substr(0, std::min(room, text.size())));
}
std::string FittingPrefix(std::u16string_view text, size_t room, CHAR*)
{
    std::string out;
    for (size_t i = 0; i < text.size();) {
        // A surrogate pair has to be converted together, since neither half is a character on its
        // own.
        const bool pair = text[i] >= 0xD800 && text[i] <= 0xDBFF && i + 1 < text.size() &&
                          text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF;
        const size_t n = pair ? 2 : 1;
        const std::string ch = ToAnsi(text.substr(i, n));
        // Stops at the first character that does not fit, even if a later, shorter one would. The
        // size of out never exceeds room, so the subtraction cannot wrap.
        if (ch.size() > room - out.size()) break;
        out += ch;
        i += n;
    }
    return out;
}

// Requires a size of at least 1; the callers return earlier for 0. With size 4, abc is copied
// whole and gives 3, and abcdef is cut to abc and also gives 3, so size - 1 is the caller's sign
// of possible truncation.
template <class CharT> DWORD CopyText(std::u16string_view text, CharT* buffer, DWORD size)
{
    const auto encoded = Encoded(text, buffer);
    if (encoded.size() < size) {
        std::copy(encoded.begin(), encoded.end(), buffer);
        buffer[encoded.size()] = 0;
        return static_cast<DWORD>(encoded.size());
    }
    const auto part = FittingPrefix(text, size - 1, buffer);
    std::copy(part.begin(), part.end(), buffer);
    // An ANSI cut may end early when a multibyte character does not fit; the rest is filled with
    // NULs while the result remains size - 1.
    std::fill(buffer + part.size(), buffer + size, CharT(0));
    return size - 1;
}

// Writes strings that each end in NUL, with one more NUL after the last. ab and c in a buffer of
// 10 become ab, NUL, c, NUL, NUL with the result 5, which leaves out the final NUL.
template <class CharT> DWORD CopyList(const std::vector<std::u16string>& items, CharT* buffer, DWORD size)
{
    // One unit cannot hold the two NULs that end a list, so only one is written.
    if (size == 1) {
        buffer[0] = 0;
        return 0;
    }
    size_t pos = 0;
    for (const auto& item : items) {
        const auto encoded = Encoded(item, buffer);
        // Because the final NUL is counted for each string, pos stays below size and the
        // subtraction cannot wrap.
        if (encoded.size() + 2 <= size - pos) { // the string, its NUL and the final NUL
            std::copy(encoded.begin(), encoded.end(), buffer + pos);
            pos += encoded.size();
            buffer[pos++] = 0;
            continue;
        }
        // The last string that fits in part is cut; two NULs end the buffer.
        const size_t start = std::min<size_t>(pos, size - 2);
        // With size 6, ab and cd give pos 3 and room for one unit: ab, NUL, c, NUL, NUL. With size
        // 4, ab already fills the buffer up to the final NUL; start moves back to 2, the room is
        // 0, and the two NULs are written over the end. Both cases return size - 2.
        const auto part = FittingPrefix(item, size - 2 - start, buffer);
        std::copy(part.begin(), part.end(), buffer + start);
        std::fill(buffer + start + part.size(), buffer + size, CharT(0));
        return size - 2;
    }
    buffer[pos] = 0;
    // An empty list still ends in two NULs; size is at least 2 here.
    if (pos == 0) buffer[1] = 0;
    return static_cast<DWORD>(pos);
}

// ----- The readers, for both forms -----

template <class CharT>
DWORD ReadString(LPCWSTR section, LPCWSTR key, LPCWSTR defaultText, CharT* buffer, DWORD size,
                 LPCWSTR fileName)
{
    // A null section asks for the section names and a null key for the section's keys; otherwise
    // one value is read. In each case the text is copied first and the last error set afterwards.
    if (!buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size == 0) return 0;
    const CLoadedIni ini = LoadIni(fileName);
    DWORD result = 0;
    bool found = true;
    if (!section) {
        result = CopyList(ini.doc.SectionNames(), buffer, size);
    } else if (!key) {
        const auto keys = ini.doc.KeyNames(section);
        found = keys.has_value();
        result = CopyList(keys ? *keys : std::vector<std::u16string>(), buffer, size);
    } else if (const auto value = ini.doc.FindValue(section, key)) {
        // Quotes are taken off only for the caller; the document keeps them.
        result = CopyText(StripQuotes(*value), buffer, size);
    } else {
        found = false;
        result = CopyText(DefaultText(defaultText), buffer, size);
    }
    // A failure to read the file takes precedence over a missing entry. Either sets the last error
    // even though the default or an empty list was delivered, so callers should not take it for a
    // failed call.
    if (ini.error != ERROR_SUCCESS)
        SetLastError(ini.error);
    else if (!found)
        SetLastError(ERROR_FILE_NOT_FOUND);
    return result;
}

template <class CharT> DWORD ReadSection(LPCWSTR section, CharT* buffer, DWORD size, LPCWSTR fileName)
{
    if (!section || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (size == 0) return 0;
    const CLoadedIni ini = LoadIni(fileName);
    const auto lines = ini.doc.SectionLines(section);
    // A missing section is delivered as an empty list, like a section without lines; only the last
    // error tells them apart.
    const DWORD result = CopyList(lines ? *lines : std::vector<std::u16string>(), buffer, size);
    if (ini.error != ERROR_SUCCESS)
        SetLastError(ini.error);
    else if (!lines)
        SetLastError(ERROR_FILE_NOT_FOUND);
    return result;
}

UINT ReadInt(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    // Without a section or key the default is returned, the file is not read and the last error is
    // not set.
    if (!section || !key) return static_cast<UINT>(defaultValue);
    const CLoadedIni ini = LoadIni(fileName);
    const auto value = ini.doc.FindValue(section, key);
    if (!value) {
        SetLastError(ini.error != ERROR_SUCCESS ? ini.error : ERROR_FILE_NOT_FOUND);
        return static_cast<UINT>(defaultValue);
    }
    const std::u16string_view v = StripQuotes(*value);
    // An empty value yields the default, but one without leading digits yields 0, because the loop
    // below then ends at once.
    if (v.empty()) return static_cast<UINT>(defaultValue);
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == u'+' || v[i] == u'-')) negative = v[i++] == u'-';
    UINT n = 0; // wraps modulo 2^32, as the system's conversion does
    // Reading stops at the first character that is no digit: -12abc gives 12, negated to
    // 0xFFFFFFF4, and 0x10 gives 0.
    for (; i < v.size() && v[i] >= u'0' && v[i] <= u'9'; ++i) n = n * 10u + static_cast<UINT>(v[i] - u'0');
    return negative ? 0u - n : n;
}

int HexDigit(char16_t c)
{
    if (c >= u'0' && c <= u'9') return c - u'0';
    if (c >= u'A' && c <= u'F') return c - u'A' + 10;
    if (c >= u'a' && c <= u'f') return c - u'a' + 10;
    return -1;
}

} // namespace

// ----- Strings -----

DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultText, LPWSTR buffer, DWORD size,
                               LPCWSTR fileName)
{
    return Guarded<DWORD>(0, [&] { return ReadString(section, key, defaultText, buffer, size, fileName); });
}

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    return Guarded<DWORD>(0, [&] {
        // The converted texts have to live until ReadString returns, since Ptr hands out pointers
        // into them.
        const auto s = FromAnsi(section), k = FromAnsi(key), d = FromAnsi(defaultText),
                   f = FromAnsi(fileName);
        return ReadString(Ptr(s), Ptr(k), Ptr(d), buffer, size, Ptr(f));
    });
}

BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR fileName)
{
    return Guarded<BOOL>(FALSE, [&] {
        if (!section) return Finish(ERROR_INVALID_PARAMETER);
        // The texts are copied before the edit, which receives them by reference and runs within
        // this call.
        const std::u16string s(section);
        const std::optional<std::u16string> k = key ? std::optional<std::u16string>(key) : std::nullopt;
        const std::optional<std::u16string> v = value ? std::optional<std::u16string>(value) : std::nullopt;
        return Finish(EditIni(fileName, [&](CPlvIniDocument& doc) {
            // A null key deletes the whole section, whatever value says; a null value deletes just
            // the key.
            if (!k) return doc.DeleteSection(s);
            if (!v) return doc.DeleteKey(s, *k);
            return doc.SetValue(s, *k, *v);
        }));
    });
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    return Guarded<BOOL>(FALSE, [&] {
        const auto s = FromAnsi(section), k = FromAnsi(key), v = FromAnsi(value), f = FromAnsi(fileName);
        // The wide form has a guard of its own, so the outer one is needed only for the
        // conversions.
        return WritePrivateProfileStringW(Ptr(s), Ptr(k), Ptr(v), Ptr(f));
    });
}

// ----- Integers -----

UINT GetPrivateProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue, LPCWSTR fileName)
{
    // An exception yields the caller's default, as a missing entry does.
    return Guarded<UINT>(static_cast<UINT>(defaultValue),
                         [&] { return ReadInt(section, key, defaultValue, fileName); });
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    return Guarded<UINT>(static_cast<UINT>(defaultValue), [&] {
        const auto s = FromAnsi(section), k = FromAnsi(key), f = FromAnsi(fileName);
        return ReadInt(Ptr(s), Ptr(k), defaultValue, Ptr(f));
    });
}

// ----- Sections -----

DWORD GetPrivateProfileSectionW(LPCWSTR section, LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    return Guarded<DWORD>(0, [&] { return ReadSection(section, buffer, size, fileName); });
}

DWORD GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName)
{
    return Guarded<DWORD>(0, [&] {
        const auto s = FromAnsi(section), f = FromAnsi(fileName);
        return ReadSection(Ptr(s), buffer, size, Ptr(f));
    });
}

BOOL WritePrivateProfileSectionW(LPCWSTR section, LPCWSTR lines, LPCWSTR fileName)
{
    return Guarded<BOOL>(FALSE, [&] {
        if (!section) return Finish(ERROR_INVALID_PARAMETER);
        const std::u16string s(section);
        std::vector<std::u16string> list;
        if (lines) {
            // Takes NUL-terminated lines until an empty one: a=1, NUL, b=2, NUL, NUL gives two
            // lines. The list has to end in two NULs, or reading would run past it.
            for (LPCWSTR p = lines; *p;) {
                list.emplace_back(p);
                p += list.back().size() + 1;
            }
        }
        return Finish(EditIni(fileName, [&](CPlvIniDocument& doc) {
            // Null lines delete the section, whereas an empty list calls ReplaceSection with no
            // lines.
            return lines ? doc.ReplaceSection(s, list) : doc.DeleteSection(s);
        }));
    });
}

DWORD GetPrivateProfileSectionNamesW(LPWSTR buffer, DWORD size, LPCWSTR fileName)
{
    // A null section makes ReadString list the section names.
    return Guarded<DWORD>(0, [&] { return ReadString(nullptr, nullptr, nullptr, buffer, size, fileName); });
}

// ----- Structures -----

BOOL GetPrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPVOID data, UINT size, LPCWSTR fileName)
{
    return Guarded<BOOL>(FALSE, [&] {
        if (!section || !key || (!data && size != 0)) return Finish(ERROR_INVALID_PARAMETER);
        const CLoadedIni ini = LoadIni(fileName);
        const auto value = ini.doc.FindValue(section, key);
        if (!value) return Finish(ini.error != ERROR_SUCCESS ? ini.error : ERROR_FILE_NOT_FOUND);
        const std::u16string_view v = StripQuotes(*value);
        // Two digits per byte and two for the checksum: a size of 2 needs 6 digits. The sum is
        // formed in 64 bits so that a large size cannot wrap to a small length. It also ensures
        // that the loop below stays within v.
        if (static_cast<UINT64>(v.size()) != 2 * static_cast<UINT64>(size) + 2)
            return Finish(ERROR_INVALID_DATA);
        // Decoded into a copy first: a value that fails the check leaves the caller's bytes alone.
        std::vector<BYTE> bytes(size);
        UINT sum = 0;
        // Runs one step beyond the data: the last pair is the checksum, the low byte of the sum.
        // For the bytes 01 and FF the sum is 0x100, so the value is 01FF00.
        for (size_t i = 0; i <= size; ++i) {
            const int hi = HexDigit(v[2 * i]), lo = HexDigit(v[2 * i + 1]);
            if (hi < 0 || lo < 0) return Finish(ERROR_INVALID_DATA);
            const BYTE b = static_cast<BYTE>(hi << 4 | lo);
            if (i == size) {
                if (b != static_cast<BYTE>(sum)) return Finish(ERROR_INVALID_DATA);
            } else {
                bytes[i] = b;
                sum += b;
            }
        }
        // For size 0 data may be null, which memcpy does not accept.
        if (size != 0) std::memcpy(data, bytes.data(), size);
        return TRUE;
    });
}

BOOL WritePrivateProfileStructW(LPCWSTR section, LPCWSTR key, LPCVOID data, UINT size, LPCWSTR fileName)
{
    return Guarded<BOOL>(FALSE, [&] {
        if (!section || !key) return Finish(ERROR_INVALID_PARAMETER);
        // Null data deletes the key, since a null value does so in the string form.
        if (!data) return WritePrivateProfileStringW(section, key, nullptr, fileName);
        static constexpr char16_t kDigits[] = u"0123456789ABCDEF";
        const auto* p = static_cast<const BYTE*>(data);
        std::u16string hex;
        hex.reserve(2 * static_cast<size_t>(size) + 2);
        BYTE sum = 0;
        for (UINT i = 0; i < size; ++i) {
            hex.push_back(kDigits[p[i] >> 4]);
            hex.push_back(kDigits[p[i] & 0xF]);
            // Keeps only the low eight bits, which is what the reader compares against.
            sum = static_cast<BYTE>(sum + p[i]);
        }
        hex.push_back(kDigits[sum >> 4]);
        hex.push_back(kDigits[sum & 0xF]);
        return WritePrivateProfileStringW(section, key, hex.c_str(), fileName);
    });
}

// ----- win.ini -----

DWORD GetProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultText, LPWSTR buffer, DWORD size)
{
    // The bare name win.ini leads HostIniPath to the Windows folder, here and in the other win.ini
    // functions.
    return GetPrivateProfileStringW(section, key, defaultText, buffer, size, kWinIni);
}

DWORD GetProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size)
{
    return GetPrivateProfileStringA(section, key, defaultText, buffer, size, "win.ini");
}

BOOL WriteProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value)
{
    return WritePrivateProfileStringW(section, key, value, kWinIni);
}

BOOL WriteProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value)
{
    return WritePrivateProfileStringA(section, key, value, "win.ini");
}

UINT GetProfileIntW(LPCWSTR section, LPCWSTR key, INT defaultValue)
{
    return GetPrivateProfileIntW(section, key, defaultValue, kWinIni);
}

UINT GetProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue)
{
    return GetPrivateProfileIntA(section, key, defaultValue, "win.ini");
}

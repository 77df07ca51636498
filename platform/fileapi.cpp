/*
 * Win32 file calls carried out with Linux system calls. A Windows path is checked, turned into a
 * host path by PlvMapPath and given to the host; a failing errno becomes a Win32 last error
 * through ErrorOf or Win32ErrorFromErrno. Opening a file or starting a search registers a
 * CFileHandle or CFindHandle, and later calls look that object up by kind before they use its
 * descriptor or its list of matches. The read-only attribute lives in the permission bits, while
 * hidden, system and archive live in an extended attribute. Paths are made absolute by text alone,
 * without asking the file system.
 */
#include "platform/fileapi.h"
#include "platform/file_hold.h"

#include "platform/errors.h"
#include "platform/file_internal.h"
#include "platform/paths.h"
#include "platform/system.h"
#include "platform/utf.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

namespace {

// CreateFileW accepts these attributes and the flags below and refuses any other bit with
// ERROR_NOT_SUPPORTED, so a caller learns that a flag has no support here. A new flag has to be
// added to one of the two masks before it can be used.
constexpr DWORD kKnownAttributes = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                   FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NORMAL |
                                   FILE_ATTRIBUTE_TEMPORARY;
constexpr DWORD kKnownFlags = FILE_FLAG_WRITE_THROUGH | FILE_FLAG_RANDOM_ACCESS | FILE_FLAG_SEQUENTIAL_SCAN |
                              FILE_FLAG_OPEN_REPARSE_POINT | PLV_FILE_FLAG_OWN_LINKS_ONLY | PLV_FILE_FLAG_HOLD;
constexpr size_t kCopyChunk = 64 * 1024;

// An open file. The object owns its descriptor and closes it when destroyed, so code that borrows
// fd must not close it. The access flags repeat what the descriptor was opened for, so that a call
// of the wrong kind gives ERROR_ACCESS_DENIED without asking the host.
class CFileHandle : public CPlvHandleObject
{
public:
    CFileHandle(int fd, bool canRead, bool canWrite)
        : CPlvHandleObject(PlvHandleKind::File), fd(fd), canRead(canRead), canWrite(canWrite)
    {
    }
    ~CFileHandle() override { ::close(fd); }

    const int fd;
    const bool canRead;
    const bool canWrite;
};

// A search in progress. FindFirstFileW fills the whole list at once and FindNextFileW only walks
// it, so files made or deleted in between do not change the results.
class CFindHandle : public CPlvHandleObject
{
public:
    CFindHandle() : CPlvHandleObject(PlvHandleKind::FindFile) {}
    std::vector<WIN32_FIND_DATAW> matches;
    // Index of the entry the next FindNextFileW returns. FindFirstFileW sets it to 1, as it has
    // already handed out entry 0.
    size_t next = 0;
};

// Null for a handle that is not a live file handle. The lookup is by kind, which is what makes the
// downcast valid.
CFileHandle* FileOf(HANDLE handle)
{
    return static_cast<CFileHandle*>(PlvLookupHandle(handle, PlvHandleKind::File));
}

// Returns false so that a failing check can set the error and leave in one statement, also from
// functions that return BOOL.
bool Fail(DWORD error)
{
    SetLastError(error);
    return false;
}

bool IsSeparator(char16_t c)
{
    return c == u'\\' || c == u'/';
}

// Characters that no file name can hold. A ':' is allowed only as the drive's.
bool HasInvalidNameChars(std::u16string_view name, bool allowWildcards)
{
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        if (c == u'<' || c == u'>' || c == u'|' || c == u'"') return true;
        if (!allowWildcards && (c == u'*' || c == u'?')) return true;
        // Index 1 is the place of the colon in "C:\a". In "ab:c" the colon is at index 2 and the
        // name is refused.
        if (c == u':' && i != 1) return true;
    }
    return false;
}

// Checks a path argument; on failure sets the last error.
bool CheckName(LPCWSTR name, std::u16string_view* out)
{
    if (!name) return Fail(ERROR_INVALID_PARAMETER);
    const std::u16string_view view(name);
    // Callers may rely on a checked name having at least one character; CreateFileW reads its last
    // one without testing.
    if (view.empty()) return Fail(ERROR_PATH_NOT_FOUND);
    if (HasInvalidNameChars(view, false)) return Fail(ERROR_INVALID_NAME);
    *out = view;
    return true;
}

// The text before the last slash: "/a/b" gives "/a", "/a" gives "/" and a bare "a" gives ".". The
// file system is not asked, so this also works for paths that do not exist.
std::string ParentOf(const std::string& host)
{
    const auto slash = host.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return host.substr(0, slash);
}

bool IsFolder(const std::string& host)
{
    struct stat st;
    // stat follows links, so a link to a folder counts as a folder.
    return ::stat(host.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The error for a path that does not exist: a missing file in an existing folder, or a missing
// folder on the way.
DWORD MissingError(const std::string& host)
{
    return IsFolder(ParentOf(host)) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

// Windows tells a missing file from a missing folder where the host has one ENOENT, so the path is
// needed as well as the error number. Pass errno as saved right after the failing call, since the
// folder check makes a system call of its own.
DWORD ErrorOf(int err, const std::string& host)
{
    if (err == ENOENT) return MissingError(host);
    if (err == ENOTDIR) return ERROR_PATH_NOT_FOUND;
    if (err == EXDEV) return ERROR_NOT_SAME_DEVICE;
    return Win32ErrorFromErrno(err);
}

// True only when nobody may write: mode 0444 is read-only, while 0644 and 0200 are not.
bool IsReadOnlyMode(mode_t mode)
{
    return (mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
}

DWORD AttributesOf(const struct stat& st)
{
    // A folder reports only this, whatever its permission bits say, so a folder without write bits
    // does not appear as read-only.
    if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
    if (!S_ISREG(st.st_mode)) return FILE_ATTRIBUTE_DEVICE;
    if (IsReadOnlyMode(st.st_mode)) return FILE_ATTRIBUTE_READONLY;
    return FILE_ATTRIBUTE_NORMAL;
}

// 100 ns intervals between 1601-01-01 and 1970-01-01.
constexpr INT64 kEpochDifference = 116444736000000000LL;

// A host time as a FILETIME; times before 1601 read as 0 and times beyond the FILETIME range
// (which some file systems can hold) as its last value.
FILETIME ToFileTime(const struct timespec& ts)
{
    constexpr INT64 kMax = std::numeric_limits<INT64>::max();
    // The bounds are compared in seconds, before multiplying, because the product of an extreme
    // tv_sec would overflow. The first second is -11644473600, which is the start of 1601. The
    // last is one second short of the limit, which leaves room for the fraction that tv_nsec adds.
    constexpr INT64 kFirstSecond = -kEpochDifference / 10000000LL;
    constexpr INT64 kLastSecond = (kMax - kEpochDifference) / 10000000LL - 1;
    const INT64 sec = static_cast<INT64>(ts.tv_sec);
    UINT64 u = 0;
    if (sec > kLastSecond)
        u = static_cast<UINT64>(kMax);
    else if (sec >= kFirstSecond)
        u = static_cast<UINT64>(kEpochDifference + sec * 10000000LL + ts.tv_nsec / 100);
    return FILETIME{static_cast<DWORD>(u & 0xFFFFFFFFu), static_cast<DWORD>(u >> 32)};
}

// A FILETIME as a host time; false for a value of 2^63 or more, which is not a time.
bool FromFileTime(const FILETIME& ft, struct timespec* out)
{
    const UINT64 u = (static_cast<UINT64>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime;
    if (u > static_cast<UINT64>(std::numeric_limits<INT64>::max())) return false;
    const INT64 unix100 = static_cast<INT64>(u) - kEpochDifference;
    // Division rounds toward zero, but tv_nsec may not be negative, so a time before 1970 borrows
    // a second. One interval before 1970 gives sec 0 and rem -1, which become sec -1 and rem
    // 9999999, that is 999999900 ns.
    INT64 sec = unix100 / 10000000LL;
    INT64 rem = unix100 % 10000000LL;
    if (rem < 0) {
        rem += 10000000LL;
        --sec;
    }
    out->tv_sec = static_cast<time_t>(sec);
    out->tv_nsec = static_cast<long>(rem * 100);
    return true;
}

// The birth time where the file system keeps one, else the last-write time.
struct timespec BirthTime(int fd, const char* path, const struct stat& st)
{
    struct statx stx;
    // Without a path the descriptor is asked (an invalid one fails, and the last-write time
    // stands in).
    const int rc = fd >= 0 || !path ? ::statx(fd, "", AT_EMPTY_PATH, STATX_BTIME, &stx)
                           : ::statx(AT_FDCWD, path, 0, STATX_BTIME, &stx);
    // A successful statx may still lack the birth time; the mask tells whether the file system
    // supplied it.
    if (rc == 0 && (stx.stx_mask & STATX_BTIME)) {
        struct timespec ts;
        ts.tv_sec = static_cast<time_t>(stx.stx_btime.tv_sec);
        ts.tv_nsec = static_cast<long>(stx.stx_btime.tv_nsec);
        return ts;
    }
    return st.st_mtim;
}

// Null outputs are skipped, so a caller asks just for the times it wants. Pass either a descriptor
// or a path with -1 as the descriptor; they serve only for the birth time, as the other two come
// from st.
void FillTimes(int fd, const char* path, const struct stat& st, FILETIME* creation, FILETIME* access,
               FILETIME* write)
{
    if (creation) *creation = ToFileTime(BirthTime(fd, path, st));
    if (access) *access = ToFileTime(st.st_atim);
    if (write) *write = ToFileTime(st.st_mtim);
}

// The hidden, system and archive bits a file was given, kept in an extended attribute of the
// file itself so that they go with it.
constexpr char kKeptAttributes[] = "user.plv.attributes";
constexpr DWORD kKeptAttributeBits = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM | FILE_ATTRIBUTE_ARCHIVE;

DWORD KeptAttributes(const std::string& host)
{
    DWORD bits = 0;
    // A missing attribute, a file system without attributes and a value of another size all read
    // as no bits. The failure value -1 also differs from the expected size, so one comparison
    // covers every case.
    if (::getxattr(host.c_str(), kKeptAttributes, &bits, sizeof bits) != sizeof bits) return 0;
    // The mask keeps stray bits in the stored value from showing up as attributes such as
    // read-only or folder.
    return bits & kKeptAttributeBits;
}

void FillAttributeData(const std::string& host, const struct stat& st, WIN32_FILE_ATTRIBUTE_DATA* data)
{
    data->dwFileAttributes = AttributesOf(st);
    if (const DWORD kept = KeptAttributes(host)) {
        // FILE_ATTRIBUTE_NORMAL is only valid alone, so it gives way once another bit is present.
        // A plain file marked hidden reports just hidden; a read-only one reports both bits.
        if (data->dwFileAttributes == FILE_ATTRIBUTE_NORMAL) data->dwFileAttributes = 0;
        data->dwFileAttributes |= kept;
    }
    FillTimes(-1, host.c_str(), st, &data->ftCreationTime, &data->ftLastAccessTime, &data->ftLastWriteTime);
    // Folders report size 0, not the host's size for the folder's own entry table.
    const UINT64 size = S_ISDIR(st.st_mode) ? 0 : static_cast<UINT64>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size & 0xFFFFFFFFu);
}

// Size protocol of the path-returning calls.
DWORD CopyOut(const std::u16string& text, DWORD bufferLength, LPWSTR buffer)
{
    // The count includes the terminator when the text does not fit and leaves it out when it was
    // copied. For "C:\" a buffer of 4 is filled and 3 comes back, while a buffer of 3 is left
    // untouched and 4 comes back. A result below the buffer length therefore means success.
    const DWORD needed = static_cast<DWORD>(text.size() + 1);
    if (!buffer || bufferLength < needed) return needed;
    std::memcpy(buffer, text.c_str(), needed * sizeof(WCHAR));
    return needed - 1;
}

// '*' any run, '?' one character, ASCII case-insensitive; backtracks to the last '*' only.
bool WildcardMatch(std::u16string_view pattern, std::u16string_view name)
{
    // By Windows convention "*.*" matches every name, also one without a dot.
    if (pattern == u"*.*") pattern = u"*";
    size_t p = 0, n = 0, star = std::u16string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == u'?' || PlvAsciiUpper(pattern[p]) == PlvAsciiUpper(name[n]))) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == u'*') {
            star = p++;
            mark = n;
        } else if (star != std::u16string_view::npos) {
            // On a mismatch the last '*' takes one more character and matching resumes behind it.
            // For "*.TMP" and "A.B.TMP" the first dot matches, 'B' fails against 'T', and the star
            // grows until it covers "A.B". Earlier stars never need another try, so the work stays
            // bounded by the product of the two lengths.
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == u'*') ++p;
    return p == pattern.size();
}

// Accepts a lone separator or a form like "C:\". FindFirstFileW uses it to leave out "." and "..",
// which a drive root does not list on Windows.
bool IsDriveRoot(std::u16string_view folder)
{
    if (folder.size() == 1 && IsSeparator(folder[0])) return true;
    return folder.size() == 3 && folder[1] == u':' && IsSeparator(folder[2]);
}

// Reads until count bytes have arrived or the file ends, as a single read may return fewer.
// Reaching the end is success with a smaller *done. On failure errno holds the reason and *done
// counts the bytes that did arrive.
bool ReadAll(int fd, BYTE* buffer, size_t count, size_t* done)
{
    *done = 0;
    while (*done < count) {
        const ssize_t n = ::read(fd, buffer + *done, count - *done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) break;
        *done += static_cast<size_t>(n);
    }
    return true;
}

// Writes the whole buffer, however many calls that takes. On failure errno holds the reason and
// *done counts what was already written.
bool WriteAll(int fd, const BYTE* buffer, size_t count, size_t* done)
{
    *done = 0;
    while (*done < count) {
        const ssize_t n = ::write(fd, buffer + *done, count - *done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write that makes no progress would repeat forever, so it is reported as a full disk.
        if (n == 0) {
            errno = ENOSPC;
            return false;
        }
        *done += static_cast<size_t>(n);
    }
    return true;
}

// Moves the position of fd; `bits32` limits the new position to 32 bits.
bool Seek(int fd, INT64 distance, DWORD method, bool bits32, INT64* position)
{
    INT64 base = 0;
    if (method == FILE_CURRENT) {
        const off_t cur = ::lseek(fd, 0, SEEK_CUR);
        if (cur < 0) return Fail(Win32ErrorFromErrno(errno));
        base = cur;
    } else if (method == FILE_END) {
        struct stat st;
        if (::fstat(fd, &st) != 0) return Fail(Win32ErrorFromErrno(errno));
        base = st.st_size;
    } else if (method != FILE_BEGIN) {
        return Fail(ERROR_INVALID_PARAMETER);
    }
    // Only the upper end can overflow: base is never negative, so adding a negative distance stays
    // within range.
    if ((distance > 0 && base > std::numeric_limits<INT64>::max() - distance))
        return Fail(ERROR_INVALID_PARAMETER);
    const INT64 target = base + distance;
    if (target < 0) return Fail(ERROR_NEGATIVE_SEEK);
    if (bits32 && target > 0xFFFFFFFFLL) return Fail(ERROR_INVALID_PARAMETER);
    // The new position is computed and checked first and then set as an absolute one, so a refused
    // seek leaves the file position where it was.
    if (::lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) return Fail(Win32ErrorFromErrno(errno));
    *position = target;
    // SetFilePointer can return 0xFFFFFFFF as a real position, which is also its failure value.
    // The cleared last error lets its caller tell the two apart.
    SetLastError(ERROR_SUCCESS);
    return true;
}

// Copies a regular file's contents, permission bits and times onto `to`, which must not be the
// source; a failed copy removes the partial target.
bool CopyHostFile(const std::string& from, const struct stat& fromStat, const std::string& to, bool exclusive)
{
    const int in = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return Fail(ErrorOf(errno, from));
    const int out =
        ::open(to.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | (exclusive ? O_EXCL : 0), 0666);
    if (out < 0) {
        // Saved at once, because the close that follows may change errno.
        const int err = errno;
        ::close(in);
        return Fail(err == EEXIST ? ERROR_FILE_EXISTS : ErrorOf(err, to));
    }
    std::vector<BYTE> chunk(kCopyChunk);
    bool ok = true;
    int err = 0;
    for (;;) {
        // ReadAll fills the chunk unless the file ends, so a short chunk is the last one and the
        // next round ends the loop with got at 0.
        size_t got = 0;
        if (!ReadAll(in, chunk.data(), chunk.size(), &got)) {
            ok = false;
            err = errno;
            break;
        }
        if (got == 0) break;
        size_t put = 0;
        if (!WriteAll(out, chunk.data(), got, &put)) {
            ok = false;
            err = errno;
            break;
        }
    }
    if (ok) {
        // Set after the last write, since each write would move the modification time again. The
        // mask on the mode drops the file type bits, which are not permissions.
        const struct timespec times[2] = {fromStat.st_atim, fromStat.st_mtim};
        ::futimens(out, times);
        ::fchmod(out, fromStat.st_mode & 07777);
    }
    ::close(in);
    // Some file systems report a failed write only at close, so its result counts as part of the
    // copy. The close comes first in the condition so that the descriptor is released also after
    // an earlier error, and that earlier error is then kept.
    if (::close(out) != 0 && ok) {
        ok = false;
        err = errno;
    }
    if (!ok) {
        ::unlink(to.c_str());
        return Fail(Win32ErrorFromErrno(err));
    }
    return true;
}

// A user name as one path component.
std::u16string SafeComponent(std::u16string name)
{
    for (char16_t& c : name) {
        if (c < 0x20 || c == u'\\' || c == u'/' || c == u':' || c == u'*' || c == u'?' || c == u'"' ||
            c == u'<' || c == u'>' || c == u'|')
            c = u'_';
    }
    // These names would vanish from the path or climb out of the folder when joined, so they
    // become a plain "_".
    if (name.empty() || name == u"." || name == u"..") name = u"_";
    return name;
}

std::u16string CurrentFolderWindows()
{
    std::vector<char> buffer(4096);
    while (!::getcwd(buffer.data(), buffer.size())) {
        // Only a buffer that is too small is worth another try. The buffer doubles from 4096 until
        // it has passed 1 MiB; any other failure, such as a deleted current folder, falls back to
        // the drive root.
        if (errno != ERANGE || buffer.size() > (1u << 20)) return u"C:\\";
        buffer.resize(buffer.size() * 2);
    }
    return PlvWindowsPath(buffer.data());
}

// Joins a root ("C:", "\\server\share" or "") and components with '\', resolving "." and "..";
// ".." never climbs above the root.
std::u16string Normalise(std::u16string root, std::u16string_view rest)
{
    std::vector<std::u16string> parts;
    std::u16string current;
    // Ends the component collected so far. Empty ones are dropped, so doubled separators collapse,
    // and ".." with nothing left to remove is ignored.
    auto flush = [&] {
        if (current == u"..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!current.empty() && current != u".") {
            parts.push_back(current);
        }
        current.clear();
    };
    for (char16_t c : rest) {
        if (IsSeparator(c))
            flush();
        else
            current.push_back(c);
    }
    // The last component has no separator behind it and needs a flush of its own.
    flush();
    std::u16string out = std::move(root);
    for (const auto& part : parts) out += u"\\" + part;
    // A bare root gets its separator, and a trailing separator in the input survives. With root
    // "C:", the rest "\a\..\b\" becomes "C:\b\" and "\.." becomes "C:\".
    if (parts.empty() || (!rest.empty() && IsSeparator(rest.back()))) out += u"\\";
    return out;
}

// Gives calls within one process different starting numbers even when they read the same clock
// tick. It is atomic because calls may come from several threads.
std::atomic<unsigned> g_tempCounter{0};

} // namespace

HANDLE CreateFileW(LPCWSTR fileName, DWORD desiredAccess, DWORD /*shareMode*/,
                   LPSECURITY_ATTRIBUTES /*security*/, DWORD creationDisposition, DWORD flagsAndAttributes,
                   HANDLE /*templateFile*/)
{
    std::u16string_view name;
    if (!CheckName(fileName, &name)) return INVALID_HANDLE_VALUE;
    if (flagsAndAttributes & ~(kKnownAttributes | kKnownFlags)) {
        SetLastError(ERROR_NOT_SUPPORTED);
        return INVALID_HANDLE_VALUE;
    }
    const bool wantRead = desiredAccess & (GENERIC_READ | GENERIC_ALL);
    const bool wantWrite = desiredAccess & (GENERIC_WRITE | GENERIC_ALL);
    // O_NONBLOCK keeps the open from hanging if the name turns out to be a pipe. It is cleared
    // again once the descriptor is known to be a regular file.
    int oflags = O_CLOEXEC | O_NOCTTY | O_NONBLOCK;
    switch (creationDisposition) {
    case CREATE_NEW:
        oflags |= O_CREAT | O_EXCL;
        break;
    case CREATE_ALWAYS:
        oflags |= O_CREAT | O_TRUNC;
        break;
    case OPEN_EXISTING:
        break;
    case OPEN_ALWAYS:
        oflags |= O_CREAT;
        break;
    case TRUNCATE_EXISTING:
        // Truncation needs write access, and the host leaves O_TRUNC on a read-only descriptor
        // undefined.
        if (!wantWrite) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return INVALID_HANDLE_VALUE;
        }
        oflags |= O_TRUNC;
        break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    oflags |= wantRead && wantWrite ? O_RDWR : wantWrite ? O_WRONLY : O_RDONLY;

    const bool noLink = flagsAndAttributes & FILE_FLAG_OPEN_REPARSE_POINT;
    if (noLink) oflags |= O_NOFOLLOW;
    const std::string host = PlvMapPath(name);
    struct stat st;
    if (flagsAndAttributes & PLV_FILE_FLAG_OWN_LINKS_ONLY) {
        // Looks at the name itself, not at what it points to. A link is followed only if it
        // belongs to the user this process runs as.
        const bool link = ::lstat(host.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
        if (link && st.st_uid != ::geteuid()) {
            SetLastError(ERROR_CANT_ACCESS_FILE);
            return INVALID_HANDLE_VALUE;
        }
        // A name that was no link when it was looked at is not followed if it turns into one.
        if (!link) oflags |= O_NOFOLLOW;
    }
    // With FILE_FLAG_OPEN_REPARSE_POINT the link itself is examined, so it fails the regular-file
    // check below and the open ends with ERROR_ACCESS_DENIED.
    const bool existed = (noLink ? ::lstat(host.c_str(), &st) : ::stat(host.c_str(), &st)) == 0;
    if (existed) {
        if (creationDisposition == CREATE_NEW) {
            SetLastError(ERROR_FILE_EXISTS);
            return INVALID_HANDLE_VALUE;
        }
        if (!S_ISREG(st.st_mode)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
        // Permission bits do not stop the superuser, so the read-only state is checked here.
        const bool truncates =
            creationDisposition == CREATE_ALWAYS || creationDisposition == TRUNCATE_EXISTING;
        if (IsReadOnlyMode(st.st_mode) && (wantWrite || truncates)) {
            SetLastError(ERROR_ACCESS_DENIED);
            return INVALID_HANDLE_VALUE;
        }
    } else if (IsSeparator(name.back())) {
        // A path that ends in a separator names a folder, so no file may be created from it.
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // Applies only if the open creates the file. The handle stays writable even with mode 0444, as
    // the host checks permissions at the open and not at each write.
    const mode_t mode = (flagsAndAttributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
    const int fd = ::open(host.c_str(), oflags, mode);
    if (fd < 0) {
        const int err = errno;
        // The file may appear, or the name turn into a link, after the checks above, so the open
        // can still report EEXIST or ELOOP. The order of the cases matters: ELOOP is access denied
        // when links were refused outright, and ERROR_CANT_ACCESS_FILE when only links of other
        // users were.
        SetLastError(err == EEXIST                               ? ERROR_FILE_EXISTS
                     : err == EISDIR || (err == ELOOP && noLink) ? ERROR_ACCESS_DENIED
                     : err == ELOOP && (oflags & O_NOFOLLOW)     ? ERROR_CANT_ACCESS_FILE
                                                                 : ErrorOf(err, host));
        return INVALID_HANDLE_VALUE;
    }
    // The name may lead to another object than the one examined before, so the opened descriptor
    // is checked again. When links are refused, a file with a second hard link is refused too,
    // because it could be reached under another name.
    struct stat opened;
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode) || (noLink && opened.st_nlink != 1)) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return INVALID_HANDLE_VALUE;
    }
    if (flagsAndAttributes & PLV_FILE_FLAG_HOLD) {
        // A lock of the open file description: it lives as long as this descriptor, and a
        // handle that writes holds the file alone.
        struct flock hold{};
        // Starting at 0 with a zero length, the lock covers the whole file however much it grows.
        // Read locks can coexist, while a write lock excludes every other. F_OFD_SETLK fails at
        // once and does not wait, and a handle with neither access has no lock type to ask for, so
        // it is refused.
        hold.l_type = wantWrite ? F_WRLCK : F_RDLCK;
        hold.l_whence = SEEK_SET;
        if ((!wantRead && !wantWrite) || ::fcntl(fd, F_OFD_SETLK, &hold) != 0) {
            ::close(fd);
            SetLastError(ERROR_SHARING_VIOLATION);
            return INVALID_HANDLE_VALUE;
        }
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    // The mode given to open does not touch a file that already existed, so the read-only state is
    // applied here.
    if (existed && creationDisposition == CREATE_ALWAYS && (flagsAndAttributes & FILE_ATTRIBUTE_READONLY))
        ::fchmod(fd, opened.st_mode & ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH));
    HANDLE handle = PlvRegisterHandle(std::make_unique<CFileHandle>(fd, wantRead, wantWrite));
    // The call succeeds with a valid handle even when it sets ERROR_ALREADY_EXISTS. Callers must
    // judge failure by the handle, not by the last error.
    const bool reportsExisting =
        existed && (creationDisposition == CREATE_ALWAYS || creationDisposition == OPEN_ALWAYS);
    SetLastError(reportsExisting ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD count, LPDWORD read, LPOVERLAPPED overlapped)
{
    // Cleared before any check, so a caller that ignores the result does not use an old count.
    if (read) *read = 0;
    CFileHandle* f = FileOf(file);
    if (!f) return FALSE;
    if (overlapped || (!buffer && count > 0)) return Fail(ERROR_INVALID_PARAMETER);
    if (!f->canRead) return Fail(ERROR_ACCESS_DENIED);
    size_t done = 0;
    const bool ok = ReadAll(f->fd, static_cast<BYTE*>(buffer), count, &done);
    // Kept before other calls can overwrite it. The count is reported on failure as well, since
    // part of the data may have arrived. At the end of the file the call succeeds with a count of
    // 0.
    const int err = errno;
    if (read) *read = static_cast<DWORD>(done);
    if (!ok) return Fail(Win32ErrorFromErrno(err));
    return TRUE;
}

BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD count, LPDWORD written, LPOVERLAPPED overlapped)
{
    if (written) *written = 0;
    CFileHandle* f = FileOf(file);
    if (!f) return FALSE;
    if (overlapped || (!buffer && count > 0)) return Fail(ERROR_INVALID_PARAMETER);
    if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED);
    size_t done = 0;
    const bool ok = WriteAll(f->fd, static_cast<const BYTE*>(buffer), count, &done);
    // As in ReadFile, the count is valid on failure too: those bytes are already in the file and
    // the position has moved past them.
    const int err = errno;
    if (written) *written = static_cast<DWORD>(done);
    if (!ok) return Fail(Win32ErrorFromErrno(err));
    return TRUE;
}

DWORD SetFilePointer(HANDLE file, LONG distance, PLONG distanceHigh, DWORD moveMethod)
{
    CFileHandle* f = FileOf(file);
    if (!f) return INVALID_SET_FILE_POINTER;
    // The low half is made unsigned first, so its sign does not spread over the high half. High -1
    // with low -10 gives -10, while high 0 with low -10 gives 4294967286. Without a high half the
    // distance is a plain signed 32-bit value.
    const INT64 dist =
        distanceHigh ? static_cast<INT64>((static_cast<UINT64>(static_cast<DWORD>(*distanceHigh)) << 32) |
                                          static_cast<DWORD>(distance))
                     : static_cast<INT64>(distance);
    INT64 position = 0;
    // A caller that passes no high half could not receive a position above 32 bits, so Seek
    // refuses one before moving.
    if (!Seek(f->fd, dist, moveMethod, distanceHigh == nullptr, &position)) return INVALID_SET_FILE_POINTER;
    if (distanceHigh) *distanceHigh = static_cast<LONG>(static_cast<UINT64>(position) >> 32);
    return static_cast<DWORD>(static_cast<UINT64>(position) & 0xFFFFFFFFu);
}

BOOL SetFilePointerEx(HANDLE file, LARGE_INTEGER distance, PLARGE_INTEGER newPosition, DWORD moveMethod)
{
    CFileHandle* f = FileOf(file);
    if (!f) return FALSE;
    INT64 position = 0;
    if (!Seek(f->fd, distance.QuadPart, moveMethod, false, &position)) return FALSE;
    if (newPosition) newPosition->QuadPart = position;
    return TRUE;
}

DWORD GetFileSize(HANDLE file, LPDWORD sizeHigh)
{
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file, &size)) return INVALID_FILE_SIZE;
    if (sizeHigh) *sizeHigh = static_cast<DWORD>(static_cast<UINT64>(size.QuadPart) >> 32);
    // A file of 0xFFFFFFFF bytes has the same low half as INVALID_FILE_SIZE. The cleared last
    // error marks it as a real size.
    SetLastError(ERROR_SUCCESS);
    return static_cast<DWORD>(static_cast<UINT64>(size.QuadPart) & 0xFFFFFFFFu);
}

BOOL GetFileSizeEx(HANDLE file, PLARGE_INTEGER size)
{
    CFileHandle* f = FileOf(file);
    if (!f) return FALSE;
    if (!size) return Fail(ERROR_INVALID_PARAMETER);
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return Fail(Win32ErrorFromErrno(errno));
    size->QuadPart = st.st_size;
    return TRUE;
}

BOOL FlushFileBuffers(HANDLE file)
{
    CFileHandle* f = FileOf(file);
    if (!f) return FALSE;
    if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED);
    // EINVAL means that this kind of descriptor has nothing to synchronise, which counts as done.
    if (::fsync(f->fd) != 0 && errno != EINVAL) return Fail(Win32ErrorFromErrno(errno));
    return TRUE;
}

BOOL GetFileTime(HANDLE file, LPFILETIME creation, LPFILETIME lastAccess, LPFILETIME lastWrite)
{
    CFileHandle* f = FileOf(file);
    if (!f) return FALSE;
    struct stat st;
    if (::fstat(f->fd, &st) != 0) return Fail(Win32ErrorFromErrno(errno));
    FillTimes(f->fd, nullptr, st, creation, lastAccess, lastWrite);
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* /*creation*/, const FILETIME* lastAccess,
                 const FILETIME* lastWrite)
{
    CFileHandle* f = FileOf(file);
    if (!f) return FALSE;
    if (!f->canWrite) return Fail(ERROR_ACCESS_DENIED);
    struct timespec times[2];
    times[0].tv_sec = 0;
    // UTIME_OMIT leaves a time as it is, so a null argument changes nothing. Both values are
    // converted before futimens runs, so an invalid one leaves both times untouched.
    times[0].tv_nsec = UTIME_OMIT;
    times[1] = times[0];
    if (lastAccess && !FromFileTime(*lastAccess, &times[0])) return Fail(ERROR_INVALID_PARAMETER);
    if (lastWrite && !FromFileTime(*lastWrite, &times[1])) return Fail(ERROR_INVALID_PARAMETER);
    if (::futimens(f->fd, times) != 0) return Fail(Win32ErrorFromErrno(errno));
    return TRUE;
}

HANDLE FindFirstFileW(LPCWSTR pattern, LPWIN32_FIND_DATAW data)
{
    if (!pattern || !data) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string_view full(pattern);
    // Splits behind the last separator: "C:\m\*.bin" gives the folder "C:\m\" and the pattern
    // "*.bin". Wildcards are allowed in the second part only.
    size_t cut = full.size();
    while (cut > 0 && !IsSeparator(full[cut - 1])) --cut;
    if (cut == 0 && full.size() >= 2 && full[1] == u':') cut = 2; // "C:name"
    const std::u16string_view folder = full.substr(0, cut);
    const std::u16string_view namePattern = full.substr(cut);
    if (namePattern.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    if (HasInvalidNameChars(folder, false) || HasInvalidNameChars(namePattern, true)) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    // A pattern without a folder searches the current one.
    const std::string hostFolder = folder.empty() ? std::string(".") : PlvMapPath(folder);
    DIR* dir = ::opendir(hostFolder.c_str());
    if (!dir) {
        const int err = errno;
        SetLastError(err == ENOENT || err == ENOTDIR ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(err));
        return INVALID_HANDLE_VALUE;
    }
    const bool root = IsDriveRoot(folder);
    struct Match
    {
        std::u16string upper;
        WIN32_FIND_DATAW data;
    };
    std::vector<Match> matches;
    while (const dirent* e = ::readdir(dir)) {
        const std::string entry = e->d_name;
        if (root && (entry == "." || entry == "..")) continue;
        const std::u16string wide = PlvUtf8ToUtf16(entry);
        // Names of MAX_PATH characters or more do not fit cFileName with its terminator and are
        // left out of the results.
        if (wide.size() >= MAX_PATH || !WildcardMatch(namePattern, wide)) continue;
        const std::string hostEntry = hostFolder + "/" + entry;
        struct stat st;
        // An entry that was deleted meanwhile, or a link that leads nowhere, is skipped and does
        // not end the search.
        if (::stat(hostEntry.c_str(), &st) != 0) continue;
        // The empty braces zero the whole record, and the copy into cFileName relies on that for
        // its terminator.
        Match m{PlvAsciiUpper(wide), {}};
        WIN32_FILE_ATTRIBUTE_DATA attrs;
        FillAttributeData(hostEntry, st, &attrs);
        m.data.dwFileAttributes = attrs.dwFileAttributes;
        m.data.ftCreationTime = attrs.ftCreationTime;
        m.data.ftLastAccessTime = attrs.ftLastAccessTime;
        m.data.ftLastWriteTime = attrs.ftLastWriteTime;
        m.data.nFileSizeHigh = attrs.nFileSizeHigh;
        m.data.nFileSizeLow = attrs.nFileSizeLow;
        std::copy(wide.begin(), wide.end(), m.data.cFileName);
        matches.push_back(std::move(m));
    }
    ::closedir(dir);
    if (matches.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    // readdir returns entries in no fixed order. Sorting by the upper-case name gives a stable,
    // case-blind order, and the exact name decides between host files such as "a" and "A" that
    // differ only in case.
    std::sort(matches.begin(), matches.end(), [](const Match& a, const Match& b) {
        if (a.upper != b.upper) return a.upper < b.upper;
        return std::u16string_view(a.data.cFileName) < std::u16string_view(b.data.cFileName);
    });
    auto find = std::make_unique<CFindHandle>();
    for (const auto& m : matches) find->matches.push_back(m.data);
    *data = find->matches[0];
    find->next = 1;
    HANDLE handle = PlvRegisterHandle(std::move(find));
    SetLastError(ERROR_SUCCESS);
    return handle;
}

BOOL FindNextFileW(HANDLE find, LPWIN32_FIND_DATAW data)
{
    auto* f = static_cast<CFindHandle*>(PlvLookupHandle(find, PlvHandleKind::FindFile));
    if (!f) return FALSE;
    if (!data) return Fail(ERROR_INVALID_PARAMETER);
    // Running out of entries is the normal end of a search. The index stays put, so further calls
    // give the same answer.
    if (f->next >= f->matches.size()) return Fail(ERROR_NO_MORE_FILES);
    *data = f->matches[f->next++];
    return TRUE;
}

BOOL FindClose(HANDLE find)
{
    return PlvCloseHandleOfKind(find, PlvHandleKind::FindFile);
}

DWORD GetFileAttributesW(LPCWSTR fileName)
{
    WIN32_FILE_ATTRIBUTE_DATA data;
    // The extended call sets the last error on failure, so only the special return value is added
    // here.
    if (!GetFileAttributesExW(fileName, GetFileExInfoStandard, &data)) return INVALID_FILE_ATTRIBUTES;
    return data.dwFileAttributes;
}

BOOL SetFileAttributesW(LPCWSTR fileName, DWORD attributes)
{
    std::u16string_view name;
    if (!CheckName(fileName, &name)) return FALSE;
    const std::string host = PlvMapPath(name);
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return Fail(ErrorOf(errno, host));
    // The stored bits are replaced as a whole, not merged. With none left the attribute is
    // removed, and KeptAttributes reads that as 0.
    const DWORD kept = attributes & kKeptAttributeBits;
    if (kept) ::setxattr(host.c_str(), kKeptAttributes, &kept, sizeof kept, 0);
    else ::removexattr(host.c_str(), kKeptAttributes);
    // Permission bits on a folder decide who may create files in it, so a read-only request does
    // not change them.
    if (S_ISDIR(st.st_mode)) return TRUE;
    mode_t mode = st.st_mode & 07777;
    // Read-only removes every write bit, while clearing it gives write access back to the owner
    // alone: 0664 becomes 0444 and then 0644.
    if (attributes & FILE_ATTRIBUTE_READONLY)
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    else
        mode |= S_IWUSR;
    if (::chmod(host.c_str(), mode) != 0) return Fail(ErrorOf(errno, host));
    return TRUE;
}

BOOL GetFileAttributesExW(LPCWSTR fileName, GET_FILEEX_INFO_LEVELS level, LPVOID info)
{
    std::u16string_view name;
    if (!CheckName(fileName, &name)) return FALSE;
    if (level != GetFileExInfoStandard || !info) return Fail(ERROR_INVALID_PARAMETER);
    const std::string host = PlvMapPath(name);
    struct stat st;
    if (::stat(host.c_str(), &st) != 0) return Fail(ErrorOf(errno, host));
    FillAttributeData(host, st, static_cast<WIN32_FILE_ATTRIBUTE_DATA*>(info));
    return TRUE;
}

BOOL DeleteFileW(LPCWSTR fileName)
{
    std::u16string_view name;
    if (!CheckName(fileName, &name)) return FALSE;
    const std::string host = PlvMapPath(name);
    struct stat st;
    // The name itself is examined, so deleting a link removes the link and leaves its target.
    if (::lstat(host.c_str(), &st) != 0) return Fail(ErrorOf(errno, host));
    if (S_ISDIR(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    // The host asks for write permission on the folder, not on the file, so without this check
    // unlink would remove a read-only file.
    if (S_ISREG(st.st_mode) && IsReadOnlyMode(st.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    if (::unlink(host.c_str()) != 0) return Fail(ErrorOf(errno, host));
    return TRUE;
}

BOOL CopyFileW(LPCWSTR existingFileName, LPCWSTR newFileName, BOOL failIfExists)
{
    std::u16string_view from, to;
    if (!CheckName(existingFileName, &from) || !CheckName(newFileName, &to)) return FALSE;
    const std::string hostFrom = PlvMapPath(from);
    const std::string hostTo = PlvMapPath(to);
    struct stat src;
    if (::stat(hostFrom.c_str(), &src) != 0) return Fail(ErrorOf(errno, hostFrom));
    if (!S_ISREG(src.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    struct stat dst;
    if (::stat(hostTo.c_str(), &dst) == 0) {
        if (failIfExists) return Fail(ERROR_FILE_EXISTS);
        if (!S_ISREG(dst.st_mode) || IsReadOnlyMode(dst.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        // Two names can lead to one file through links or different spellings. Opening the target
        // truncates it, which would empty the source before it was read.
        if (dst.st_dev == src.st_dev && dst.st_ino == src.st_ino) return Fail(ERROR_SHARING_VIOLATION);
    }
    // failIfExists goes along as the exclusive flag, so a target that appears after the check
    // above still makes the copy fail.
    return CopyHostFile(hostFrom, src, hostTo, failIfExists) ? TRUE : FALSE;
}

BOOL MoveFileExW(LPCWSTR existingFileName, LPCWSTR newFileName, DWORD flags)
{
    if (!newFileName ||
        (flags & ~(MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED | MOVEFILE_WRITE_THROUGH)))
        return Fail(ERROR_INVALID_PARAMETER);
    std::u16string_view from, to;
    if (!CheckName(existingFileName, &from) || !CheckName(newFileName, &to)) return FALSE;
    const std::string hostFrom = PlvMapPath(from);
    const std::string hostTo = PlvMapPath(to);
    struct stat src;
    // A link is moved as a link, without touching what it points to.
    if (::lstat(hostFrom.c_str(), &src) != 0) return Fail(ErrorOf(errno, hostFrom));
    // Moving a file onto its own name succeeds without doing anything, but only after the source
    // was found to exist.
    if (hostFrom == hostTo) return TRUE;
    struct stat dst;
    const bool targetExists = ::lstat(hostTo.c_str(), &dst) == 0;
    if (targetExists) {
        if (!(flags & MOVEFILE_REPLACE_EXISTING)) return Fail(ERROR_ALREADY_EXISTS);
        if (S_ISDIR(dst.st_mode) || S_ISDIR(src.st_mode)) return Fail(ERROR_ACCESS_DENIED);
        // rename would replace a read-only target without complaint, as the host looks only at the
        // folder's permissions.
        if (S_ISREG(dst.st_mode) && IsReadOnlyMode(dst.st_mode)) return Fail(ERROR_ACCESS_DENIED);
    }
    int rc = 0;
    if (flags & MOVEFILE_REPLACE_EXISTING) {
        rc = ::rename(hostFrom.c_str(), hostTo.c_str());
    } else {
        // The host refuses an existing target in the same step as the rename, so one created after
        // the check above is not overwritten.
        rc = ::renameat2(AT_FDCWD, hostFrom.c_str(), AT_FDCWD, hostTo.c_str(), RENAME_NOREPLACE);
        // File systems without the no-replace rename: the target was checked above.
        if (rc != 0 && (errno == EINVAL || errno == ENOSYS)) rc = ::rename(hostFrom.c_str(), hostTo.c_str());
    }
    if (rc == 0) return TRUE;
    const int err = errno;
    if (err == EEXIST) return Fail(ERROR_ALREADY_EXISTS);
    // The source was seen a moment ago, so ENOENT is put down to the target: if its folder is
    // missing, the caller gets ERROR_PATH_NOT_FOUND.
    if (err != EXDEV) return Fail(ErrorOf(err, err == ENOENT ? hostTo : hostFrom));
    // Across file systems a rename is impossible and a copy takes its place, if the caller allows
    // it and the source is a regular file.
    if (!(flags & MOVEFILE_COPY_ALLOWED) || !S_ISREG(src.st_mode)) return Fail(ERROR_NOT_SAME_DEVICE);
    if (!CopyHostFile(hostFrom, src, hostTo, !(flags & MOVEFILE_REPLACE_EXISTING))) return FALSE;
    // The source goes only after the copy is complete. If it cannot be removed, the call fails and
    // both files remain.
    if (::unlink(hostFrom.c_str()) != 0) return Fail(ErrorOf(errno, hostFrom));
    return TRUE;
}

BOOL CreateDirectoryW(LPCWSTR pathName, LPSECURITY_ATTRIBUTES /*security*/)
{
    std::u16string_view name;
    if (!CheckName(pathName, &name)) return FALSE;
    const std::string host = PlvMapPath(name);
    // A missing parent is always a path error here. ErrorOf would report ERROR_FILE_NOT_FOUND for
    // an ENOENT whose parent exists.
    if (::mkdir(host.c_str(), 0777) != 0) {
        const int err = errno;
        return Fail(err == EEXIST   ? ERROR_ALREADY_EXISTS
                    : err == ENOENT ? ERROR_PATH_NOT_FOUND
                                    : ErrorOf(err, host));
    }
    return TRUE;
}

BOOL RemoveDirectoryW(LPCWSTR pathName)
{
    std::u16string_view name;
    if (!CheckName(pathName, &name)) return FALSE;
    const std::string host = PlvMapPath(name);
    struct stat st;
    if (::lstat(host.c_str(), &st) != 0) return Fail(ErrorOf(errno, host));
    // Tested on the name itself, so a link to a folder is refused and not followed.
    if (!S_ISDIR(st.st_mode)) return Fail(ERROR_DIRECTORY);
    if (::rmdir(host.c_str()) != 0) {
        const int err = errno;
        return Fail(err == ENOTEMPTY || err == EEXIST ? ERROR_DIR_NOT_EMPTY : ErrorOf(err, host));
    }
    return TRUE;
}

DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer)
{
    DWORD size = 0;
    // The first call has no buffer and only asks for the length; the second fetches the name. If
    // either yields nothing, user stays empty and SafeComponent makes it "_".
    GetUserNameW(nullptr, &size);
    std::u16string user;
    if (size > 0) {
        std::vector<WCHAR> name(size);
        if (GetUserNameW(name.data(), &size)) user = name.data();
    }
    const std::u16string path = u"C:\\Users\\" + SafeComponent(user) + u"\\AppData\\Local\\Temp\\";
    // The folder is created on the way, so that a caller can use the returned path at once.
    PlvCreateHostFolders(PlvMapPath(path));
    SetLastError(ERROR_SUCCESS);
    return CopyOut(path, bufferLength, buffer);
}

UINT GetTempFileNameW(LPCWSTR pathName, LPCWSTR prefixString, UINT unique, LPWSTR tempFileName)
{
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    std::u16string folder(pathName);
    if (!folder.empty() && !IsSeparator(folder.back())) folder += u"\\";
    const std::u16string prefix = prefixString ? std::u16string(prefixString).substr(0, 3) : std::u16string();
    // Only the low 16 bits enter the name: prefix "plv" and number 0x1A give "plv001A.TMP".
    auto nameFor = [&](unsigned number) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", number & 0xFFFFu);
        return folder + prefix + PlvUtf8ToUtf16(hex) + u".TMP";
    };
    auto store = [&](const std::u16string& name) {
        if (name.size() >= MAX_PATH) return Fail(ERROR_BUFFER_OVERFLOW);
        std::memcpy(tempFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        return true;
    };
    // A caller that brings its own number gets just the name. No file is created and nothing
    // checks whether one exists.
    if (unique != 0) return store(nameFor(unique)) ? unique : 0;
    if (!IsFolder(PlvMapPath(folder.empty() ? std::u16string(u".") : folder))) {
        SetLastError(ERROR_DIRECTORY);
        return 0;
    }
    const auto ticks = static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count());
    const unsigned start = (ticks ^ static_cast<unsigned>(::getpid()) ^ (g_tempCounter++ * 7919u)) & 0xFFFFu;
    // Steps through all 65536 numbers once, wrapping from FFFF to 0. Number 0 is skipped because
    // returning it would mean failure.
    for (unsigned i = 0; i < 0x10000u; ++i) {
        const unsigned number = (start + i) & 0xFFFFu;
        if (number == 0) continue;
        const std::u16string name = nameFor(number);
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return 0;
        }
        // CREATE_NEW makes the check and the creation one step, so two callers cannot both be
        // given the same name. The empty file stays behind to reserve it.
        HANDLE h =
            CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (h != INVALID_HANDLE_VALUE) {
            CloseHandle(h);
            store(name);
            SetLastError(ERROR_SUCCESS);
            return number;
        }
        // Only a taken name is worth another number. Any other error, such as a folder without
        // write access, would repeat for each of them, so it is left as the last error.
        if (GetLastError() != ERROR_FILE_EXISTS) return 0;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return 0;
}

// Creates a temporary file with a random 64-bit number in its name and returns it open for
// writing. Unlike with GetTempFileNameW, the caller does not have to open the file again by name.
// The name is stored only on success.
HANDLE PlvCreateTempFileW(LPCWSTR pathName, LPCWSTR prefixString, LPWSTR tempFileName)
{
    if (!pathName || !tempFileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    std::u16string folder(pathName);
    if (!folder.empty() && !IsSeparator(folder.back())) folder += u"\\";
    if (!IsFolder(PlvMapPath(folder.empty() ? std::u16string(u".") : folder))) {
        SetLastError(ERROR_DIRECTORY);
        return INVALID_HANDLE_VALUE;
    }
    const std::u16string prefix = prefixString ? std::u16string(prefixString).substr(0, 3) : std::u16string();
    // A name taken by chance is tried again with new numbers; many in a row mean someone is
    // filling the folder, and the call gives up rather than loop.
    constexpr int kTries = 64;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        UINT64 number = 0;
        BYTE* bytes = reinterpret_cast<BYTE*>(&number);
        size_t done = 0;
        // getrandom may be interrupted or deliver fewer bytes than asked, so it is called until
        // all eight are there. Failing is preferred to using a number that is only partly random.
        while (done < sizeof number) {
            const ssize_t got = ::getrandom(bytes + done, sizeof number - done, 0);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) {
                SetLastError(ERROR_CAN_NOT_COMPLETE);
                return INVALID_HANDLE_VALUE;
            }
            done += static_cast<size_t>(got);
        }
        // Sixteen hex digits and the terminator.
        char hex[17];
        std::snprintf(hex, sizeof hex, "%016llX", static_cast<unsigned long long>(number));
        const std::u16string name = folder + prefix + PlvUtf8ToUtf16(hex) + u".TMP";
        if (name.size() >= MAX_PATH) {
            SetLastError(ERROR_BUFFER_OVERFLOW);
            return INVALID_HANDLE_VALUE;
        }
        const std::string host = PlvMapPath(name);
        // O_EXCL fails on any name that exists, a link included, so the file opened is the one
        // made here; O_NOFOLLOW says the same for the last component.
        const int fd =
            ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0) {
            const int err = errno;
            if (err == EEXIST) continue;
            SetLastError(ErrorOf(err, host));
            return INVALID_HANDLE_VALUE;
        }
        std::memcpy(tempFileName, name.c_str(), (name.size() + 1) * sizeof(WCHAR));
        HANDLE handle = PlvRegisterHandle(std::make_unique<CFileHandle>(fd, false, true));
        SetLastError(ERROR_SUCCESS);
        return handle;
    }
    SetLastError(ERROR_FILE_EXISTS);
    return INVALID_HANDLE_VALUE;
}

namespace {

// The absolute, normalised Windows form of a path (see GetFullPathNameW).
std::u16string FullPathOf(std::u16string_view name, int depth = 0)
{
    if (name[0] == u'/') {
        // A host path keeps its platform meaning: its drive-Z (or machine-root) form.
        std::string host = PlvUtf16ToUtf8(Normalise(u"", name));
        std::replace(host.begin(), host.end(), '\\', '/');
        return PlvWindowsPath(host);
    }
    if (name.size() >= 2 && name[1] == u':') {
        // A drive path without a separator is taken from the drive's root, so "c:a" becomes
        // "C:\a".
        std::u16string drive(1, PlvAsciiUpper(name[0]));
        drive += u':';
        return Normalise(drive, name.substr(2));
    }
    if (name.size() >= 2 && IsSeparator(name[0]) && IsSeparator(name[1])) {
        // \\server\share is the root of a network path.
        const std::u16string_view rest = name.substr(2);
        std::u16string root = u"\\\\";
        size_t parts = 0;
        size_t i = 0;
        // Collects server and share into the root, so that ".." in the rest cannot remove them.
        while (i < rest.size() && parts < 2) {
            while (i < rest.size() && IsSeparator(rest[i])) ++i;
            const size_t start = i;
            while (i < rest.size() && !IsSeparator(rest[i])) ++i;
            if (i > start) {
                if (parts == 1) root += u"\\";
                root += rest.substr(start, i - start);
                ++parts;
            }
        }
        std::u16string full = Normalise(root, rest.substr(i));
        // Normalise puts a separator behind a bare root. It is taken off again unless the caller
        // wrote one, so "\\server\share" comes back unchanged.
        if (rest.substr(i).empty() && !IsSeparator(name.back())) full.pop_back();
        return full;
    }
    if (IsSeparator(name[0])) return Normalise(u"C:", name);
    const std::u16string cwd = CurrentFolderWindows();
    // A relative name is put behind the current folder and resolved once more. The depth limit,
    // together with the check that the folder has a drive or begins with a backslash, keeps this
    // to one extra round; otherwise the name is taken from C:\.
    if (depth > 0 || cwd.empty() || !(cwd[0] == u'\\' || (cwd.size() >= 2 && cwd[1] == u':')))
        return Normalise(u"C:", std::u16string(u"\\") + std::u16string(name));
    return FullPathOf(cwd + u"\\" + std::u16string(name), depth + 1);
}

} // namespace

DWORD GetFullPathNameW(LPCWSTR fileName, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart)
{
    if (filePart) *filePart = nullptr;
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    const std::u16string_view name(fileName);
    if (name.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return 0;
    }
    const std::u16string full = FullPathOf(name);
    const DWORD result = CopyOut(full, bufferLength, buffer);
    // Equality holds only when the text was copied, because a buffer that is too small returns one
    // more than the length. filePart points into the caller's buffer and stays null for a path
    // that ends in a separator, as that has no file part.
    if (result == full.size() && filePart && !full.empty() && full.back() != u'\\') {
        const auto slash = full.find_last_of(u'\\');
        *filePart = buffer + (slash == std::u16string::npos ? 0 : slash + 1);
    }
    SetLastError(ERROR_SUCCESS);
    return result;
}

DWORD GetCurrentDirectoryW(DWORD bufferLength, LPWSTR buffer)
{
    // A null buffer is accepted only with length 0, which is how a caller asks for the size it
    // needs.
    if (!buffer && bufferLength) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    return CopyOut(CurrentFolderWindows(), bufferLength, buffer);
}

// Does not check that fd really has the given access; the flags only decide which calls the handle
// will accept.
HANDLE PlvFileHandleOfDescriptor(int fd, bool canRead, bool canWrite)
{
    return PlvRegisterHandle(std::make_unique<CFileHandle>(fd, canRead, canWrite));
}

int PlvFileDescriptorOf(HANDLE file, bool* canRead)
{
    // The result is valid only while the handle stays open. Code that needs it longer must
    // duplicate it, as CreateFileMappingW does.
    CFileHandle* f = FileOf(file);
    if (!f) return -1;
    if (canRead) *canRead = f->canRead;
    return f->fd;
}

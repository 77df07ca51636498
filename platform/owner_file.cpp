/*
 * Creates, replaces, opens and deletes files that belong to the current user alone. A replacement
 * goes in two steps: PlvCreateReplacementW makes a temporary file beside the target for the caller
 * to fill, and PlvPutReplacementW renames it over the target or drops it. Names are mapped to host
 * paths first, and each result is left in the last error. Checks on an opened file go through its
 * descriptor, so they describe the very file the handle reads.
 */
#include "platform/owner_file.h"

#include "platform/errors.h"
#include "platform/file_internal.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace {

// Sets the last error itself, so callers can return their failure value directly.
bool NameGiven(LPCWSTR fileName)
{
    if (fileName && *fileName) return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

// Picks out the errno values that need a particular answer here and leaves the rest to the general
// mapping. ENOENT depends on the call, so callers that care test it first.
DWORD OpenError(int err)
{
    if (err == EEXIST) return ERROR_FILE_EXISTS;
    // O_NOFOLLOW meets a link in the name's place.
    if (err == ELOOP || err == EISDIR) return ERROR_ACCESS_DENIED;
    if (err == ENOTDIR) return ERROR_PATH_NOT_FOUND;
    return Win32ErrorFromErrno(err);
}

// The error is set after the close, so closing cannot overwrite it. Pass -1 when no descriptor is
// open.
HANDLE Failed(int fd, DWORD error)
{
    if (fd >= 0) ::close(fd);
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

// The place of a replacement as PlvCreateReplacementW takes it: ERROR_SUCCESS, or the error.
DWORD ReplaceablePlace(const std::string& host)
{
    const size_t slash = host.find_last_of('/');
    // The root keeps its slash: "/a" gives "/", while "/x/a" gives "/x".
    const std::string folder = slash == std::string::npos ? std::string(".") : host.substr(0, slash ? slash : 1);
    struct stat st;
    // lstat looks at a link itself, so a link standing for the folder is accepted only when the
    // current user owns it; the stat below then follows it.
    if (::lstat(folder.c_str(), &st) != 0) return errno == ENOENT ? ERROR_PATH_NOT_FOUND : Win32ErrorFromErrno(errno);
    if (S_ISLNK(st.st_mode) && st.st_uid != ::geteuid()) return ERROR_ACCESS_DENIED;
    if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return ERROR_PATH_NOT_FOUND;
    // A target that does not exist yet is a valid place.
    if (::lstat(host.c_str(), &st) != 0) return errno == ENOENT ? ERROR_SUCCESS : Win32ErrorFromErrno(errno);
    if (st.st_uid != ::geteuid()) return ERROR_ACCESS_DENIED;
    // The user's own link may be replaced because rename swaps the link itself and leaves its
    // target alone.
    if (S_ISLNK(st.st_mode)) return ERROR_SUCCESS;
    // With a second hard link, a rename would change one name and leave the other on the old
    // contents, so such a file is refused, as is a folder.
    return S_ISREG(st.st_mode) && st.st_nlink == 1 ? ERROR_SUCCESS : ERROR_ACCESS_DENIED;
}

} // namespace

HANDLE PlvCreateReplacementW(LPCWSTR fileName, std::u16string* temporary)
{
    if (temporary) temporary->clear();
    if (!NameGiven(fileName) || !temporary) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
    }
    const std::string host = PlvMapPath(fileName);
    if (const DWORD error = ReplaceablePlace(host); error != ERROR_SUCCESS) return Failed(-1, error);
    const size_t slash = host.find_last_of('/');
    // "/x/a.txt" becomes "/x/.a.txt.XXXXXX.partial". Staying in the target's folder keeps both on
    // one file system, which rename needs.
    std::string name = (slash == std::string::npos ? std::string() : host.substr(0, slash + 1)) + "." +
                       host.substr(slash == std::string::npos ? 0 : slash + 1) + ".XXXXXX.partial";
    // Made exclusively with the owner's mode: nothing planted under a guessed name is written.
    const int fd = ::mkostemps(name.data(), 8, O_CLOEXEC);
    if (fd < 0) return Failed(-1, OpenError(errno));
    if (::fchmod(fd, 0600) != 0) {
        // Saved first, because the unlink may change errno.
        const int err = errno;
        ::unlink(name.c_str());
        return Failed(fd, Win32ErrorFromErrno(err));
    }
    *temporary = PlvWindowsPath(name);
    SetLastError(ERROR_SUCCESS);
    return PlvFileHandleOfDescriptor(fd, false, true);
}

BOOL PlvPutReplacementW(LPCWSTR temporary, LPCWSTR fileName, BOOL whole)
{
    if (!NameGiven(temporary) || !NameGiven(fileName)) return FALSE;
    const std::string from = PlvMapPath(temporary), to = PlvMapPath(fileName);
    // The place is checked again, since it may have changed while the temporary file was being
    // filled.
    DWORD error = whole ? ReplaceablePlace(to) : ERROR_SUCCESS;
    // rename swaps the name in one step, so a reader opening it finds either the old file or the
    // complete new one.
    if (whole && error == ERROR_SUCCESS && ::rename(from.c_str(), to.c_str()) != 0) error = Win32ErrorFromErrno(errno);
    if (whole && error == ERROR_SUCCESS) {
        SetLastError(ERROR_SUCCESS);
        return TRUE;
    }
    ::unlink(from.c_str());
    // When `whole` is FALSE the temporary file is dropped and the last error is ERROR_SUCCESS,
    // which tells an intended drop from a failed replacement although both return FALSE.
    SetLastError(error);
    return FALSE;
}

HANDLE PlvCreateOwnerFileW(LPCWSTR fileName)
{
    if (!NameGiven(fileName)) return INVALID_HANDLE_VALUE;
    const std::string host = PlvMapPath(fileName);
    // O_EXCL fails on any name that exists, a dangling link included; the mode is the owner's
    // from the first moment, so no one else opens the file between its making and its filling.
    const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        const int err = errno;
        // With O_CREAT a missing file is no error, so ENOENT points to the folder; in
        // PlvOpenOwnerFileW it means the file itself.
        return Failed(-1, err == ENOENT ? ERROR_PATH_NOT_FOUND : OpenError(err));
    }
    // The process's umask can only take bits away; what it left is made exact.
    if (::fchmod(fd, 0600) != 0) {
        const int err = errno;
        ::unlink(host.c_str());
        return Failed(fd, Win32ErrorFromErrno(err));
    }
    SetLastError(ERROR_SUCCESS);
    return PlvFileHandleOfDescriptor(fd, false, true);
}

HANDLE PlvOpenOwnerFileW(LPCWSTR fileName, ULONGLONG largest, ULONGLONG* size)
{
    if (size) *size = 0;
    if (!NameGiven(fileName)) return INVALID_HANDLE_VALUE;
    const std::string host = PlvMapPath(fileName);
    // Non-blocking, so that a FIFO in the name's place cannot hold the reader.
    const int fd = ::open(host.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        const int err = errno;
        return Failed(-1, err == ENOENT ? ERROR_FILE_NOT_FOUND : OpenError(err));
    }
    struct stat st;
    if (::fstat(fd, &st) != 0) return Failed(fd, Win32ErrorFromErrno(errno));
    if (!S_ISREG(st.st_mode) || st.st_nlink != 1 || st.st_uid != ::geteuid() ||
        (st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return Failed(fd, ERROR_ACCESS_DENIED);
    // A file of exactly `largest` bytes still passes.
    if (st.st_size < 0 || static_cast<ULONGLONG>(st.st_size) > largest) return Failed(fd, ERROR_FILE_TOO_LARGE);
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    if (size) *size = static_cast<ULONGLONG>(st.st_size);
    SetLastError(ERROR_SUCCESS);
    return PlvFileHandleOfDescriptor(fd, true, false);
}

BOOL PlvDeleteOpenedFileW(LPCWSTR fileName, HANDLE file)
{
    if (!NameGiven(fileName)) return FALSE;
    const int fd = PlvFileDescriptorOf(file, nullptr);
    if (fd < 0) return FALSE;
    struct stat opened, named;
    if (::fstat(fd, &opened) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    const std::string host = PlvMapPath(fileName);
    // Device and inode together identify a file. If the name now leads to another one, or to a
    // link, nothing is deleted and the opened file counts as not found under that name.
    if (::lstat(host.c_str(), &named) != 0 || named.st_dev != opened.st_dev || named.st_ino != opened.st_ino) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    if (::unlink(host.c_str()) != 0) {
        SetLastError(Win32ErrorFromErrno(errno));
        return FALSE;
    }
    SetLastError(ERROR_SUCCESS);
    return TRUE;
}

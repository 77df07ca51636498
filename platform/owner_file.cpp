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

bool NameGiven(LPCWSTR fileName)
{
    if (fileName && *fileName) return true;
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
}

DWORD OpenError(int err)
{
    if (err == EEXIST) return ERROR_FILE_EXISTS;
    // O_NOFOLLOW meets a link in the name's place.
    if (err == ELOOP || err == EISDIR) return ERROR_ACCESS_DENIED;
    if (err == ENOTDIR) return ERROR_PATH_NOT_FOUND;
    return Win32ErrorFromErrno(err);
}

HANDLE Failed(int fd, DWORD error)
{
    if (fd >= 0) ::close(fd);
    SetLastError(error);
    return INVALID_HANDLE_VALUE;
}

} // namespace

HANDLE PlvCreateOwnerFileW(LPCWSTR fileName)
{
    if (!NameGiven(fileName)) return INVALID_HANDLE_VALUE;
    const std::string host = PlvMapPath(fileName);
    // O_EXCL fails on any name that exists, a dangling link included; the mode is the owner's
    // from the first moment, so no one else opens the file between its making and its filling.
    const int fd = ::open(host.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) {
        const int err = errno;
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

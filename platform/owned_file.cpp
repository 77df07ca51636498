/*
 * Reads a small hand-over file and deletes it: the folder is checked by path, then the file
 * through its open descriptor.
 */
#include "platform/owned_file.h"

#include "platform/errors.h"

#include <cerrno>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

BOOL PlvReadOwnedFileOnce(std::string_view path, BYTE* buffer, DWORD size, DWORD* read)
{
    if (path.empty() || !buffer || !read) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *read = 0;
    const std::string file(path);
    const size_t slash = file.find_last_of('/');
    // "a" gives ".", "/a" gives "/" and "/x/a" gives "/x".
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : file.substr(0, slash));
    struct stat dir{};
    if (::stat(folder.c_str(), &dir) != 0 || !S_ISDIR(dir.st_mode) ||
        ((dir.st_mode & (S_IWGRP | S_IWOTH)) && !(dir.st_mode & S_ISVTX)) ||
        (dir.st_uid != ::geteuid() && dir.st_uid != 0)) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    // O_NONBLOCK keeps a FIFO without a writer from blocking the open; the regular-file check
    // below then refuses it.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        SetLastError(errno == ELOOP ? ERROR_ACCESS_DENIED : ERROR_FILE_NOT_FOUND);
        return FALSE;
    }
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid() || st.st_nlink != 1) {
        ::close(fd);
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    DWORD total = 0;
    // One read may return less than asked, so it repeats until the buffer is full or the data
    // ends.
    while (total < size) {
        const ssize_t got = ::read(fd, buffer + total, size - total);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) break;
        total += static_cast<DWORD>(got);
    }
    ::close(fd);
    // *read is still 0 here, so a failed deletion reports no bytes although the buffer was filled.
    if (::unlink(file.c_str()) != 0) {
        SetLastError(ERROR_ACCESS_DENIED);
        return FALSE;
    }
    *read = total;
    return TRUE;
}

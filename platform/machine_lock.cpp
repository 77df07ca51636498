/*
 * Holds an exclusive flock on a per-name file from construction to destruction; a failed step
 * leaves m_fd at -1 and its error in m_error.
 */
#include "platform/machine_lock.h"

#include "platform/errors.h"
#include "platform/paths.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

std::string CPlvMachineLock::FilePath(std::string_view name)
{
    return PlvMachineRoot() + "/locks/" + std::string(name) + ".lock";
}

CPlvMachineLock::CPlvMachineLock(std::string_view name)
{
    const std::string folder = PlvMachineRoot() + "/locks";
    if (!PlvCreateHostFolders(folder)) {
        m_error = Win32ErrorFromErrno(errno);
        return;
    }
    // O_CLOEXEC keeps a program started by exec from inheriting the descriptor and with it the
    // lock.
    const int fd = ::open(FilePath(name).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        m_error = Win32ErrorFromErrno(errno);
        return;
    }
    while (::flock(fd, LOCK_EX) != 0) {
        // A signal may interrupt the wait; it is simply resumed.
        if (errno == EINTR) continue;
        m_error = Win32ErrorFromErrno(errno);
        ::close(fd);
        return;
    }
    m_fd = fd;
}

CPlvMachineLock::~CPlvMachineLock()
{
    if (m_fd >= 0) ::close(m_fd); // closing the only descriptor of the open file releases the lock
}

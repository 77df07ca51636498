#include "platform/printer_data_lock.h"

#include "platform/paths.h"
#include "platform/spooler_internal.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <map>
#include <mutex>
#include <new>
#include <string>
#include <thread>

// The threads of one process share one entry per lock file: the file lock is taken once, by
// the first thread, and held while any take of that thread is open. Other threads of the
// process wait on the entry, other processes on the file.
struct CPlvPrinterDataLock::CShared
{
    std::mutex lock;
    std::condition_variable released;
    std::thread::id owner;
    unsigned depth = 0;
    int fd = -1;
};

namespace {

using CShared = CPlvPrinterDataLock::CShared;

std::mutex g_tableLock;
std::map<std::string, std::weak_ptr<CShared>> g_table;

std::shared_ptr<CShared> SharedOf(const std::string& path)
{
    std::lock_guard guard(g_tableLock);
    std::weak_ptr<CShared>& slot = g_table[path];
    std::shared_ptr<CShared> shared = slot.lock();
    if (!shared) {
        shared = std::make_shared<CShared>();
        slot = shared;
    }
    return shared;
}

// The lock file of a printer: one per registry key of the printer (never reused), under the
// machine root of the moment.
DWORD LockPath(HANDLE printer, std::string* path)
{
    const std::shared_ptr<plvspl::CPrinterHandle> handle = plvspl::FindHandle(printer);
    if (!handle || handle->kind != plvspl::EHandleKind::Printer) return ERROR_INVALID_HANDLE;
    RegKeyId key = 0;
    {
        std::lock_guard guard(handle->lock);
        key = handle->printer;
    }
    const std::string folder = PlvMachineRoot() + "/locks/printer-data";
    if (!PlvCreateHostFolders(folder)) return ERROR_PATH_NOT_FOUND;
    *path = folder + "/" + std::to_string(key) + ".lock";
    return ERROR_SUCCESS;
}

// Opens the lock file and waits for its exclusive lock; the descriptor, or -1 with *error.
int LockFile(const std::string& path, DWORD* error)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        *error = Win32ErrorFromErrno(errno);
        return -1;
    }
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno == EINTR) continue;
        *error = Win32ErrorFromErrno(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

CPlvPrinterDataLock::CPlvPrinterDataLock(HANDLE printer)
{
    try {
        std::string path;
        if ((m_error = LockPath(printer, &path)) != ERROR_SUCCESS) return;
        std::shared_ptr<CShared> shared = SharedOf(path);
        const std::thread::id self = std::this_thread::get_id();
        {
            std::unique_lock hold(shared->lock);
            if (shared->depth > 0 && shared->owner == self) {
                ++shared->depth;
                m_lock = std::move(shared);
                return;
            }
            shared->released.wait(hold, [&] { return shared->depth == 0; });
            shared->owner = self;
            shared->depth = 1;
        }
        // The entry is this thread's now; the other threads wait for it while the file lock
        // is awaited without holding the entry's mutex.
        DWORD error = ERROR_SUCCESS;
        const int fd = LockFile(path, &error);
        std::lock_guard hold(shared->lock);
        if (fd < 0) {
            m_error = error;
            shared->depth = 0;
            shared->owner = {};
            shared->released.notify_one();
            return;
        }
        shared->fd = fd;
        m_lock = std::move(shared);
    } catch (const std::bad_alloc&) {
        m_error = ERROR_NOT_ENOUGH_MEMORY;
    }
}

CPlvPrinterDataLock::~CPlvPrinterDataLock()
{
    if (!m_lock) return;
    std::lock_guard hold(m_lock->lock);
    if (--m_lock->depth > 0) return;
    if (m_lock->fd >= 0) ::close(m_lock->fd);
    m_lock->fd = -1;
    m_lock->owner = {};
    m_lock->released.notify_one();
}

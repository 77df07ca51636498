#include "platform/mutex.h"

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/handles.h"
#include "platform/paths.h"
#include "platform/sync.h"
#include "platform/threads.h"
#include "platform/utf.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

// The locked bytes of a mutex's file (see the header) and the state byte at its start.
constexpr off_t kPresenceByte = 0;
constexpr off_t kOwnerByte = 1;
constexpr off_t kGuardByte = 2;
constexpr char kStateFree = '0';
constexpr char kStateOwned = '1';
// Longest piece of an encoded name in one folder or file name of the host.
constexpr size_t kMaxNamePiece = 200;

// What the handles of one process to one mutex share.
struct CMutexObject
{
    std::string key;    // "<namespace>/<encoded name>"; empty for a mutex without a name
    size_t handles = 0; // guarded by the registry's lock

    std::mutex lock;
    std::condition_variable freed;
    int fd = -1;         // the named mutex's file while the process holds a handle
    bool closed = false; // the process's last handle has gone
    DWORD owner = 0;     // the owning (or taking) thread of this process, 0 for none
    DWORD count = 0;     // takes of the owner
};

struct CRegistry
{
    std::mutex lock;
    std::unordered_map<std::string, std::shared_ptr<CMutexObject>> named;
};

CRegistry& Registry()
{
    // Never destroyed: handles may still be closed from static destructors at exit.
    static CRegistry* registry = new CRegistry;
    return *registry;
}

void DropHandle(const std::shared_ptr<CMutexObject>& object)
{
    CRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    if (--object->handles > 0) return;
    if (!object->key.empty()) registry.named.erase(object->key);
    std::lock_guard objectGuard(object->lock);
    if (object->fd >= 0) ::close(object->fd); // releases every lock the process held on it
    object->fd = -1;
    object->closed = true;
    object->freed.notify_all();
}

class CMutexHandle final : public CPlvHandleObject
{
public:
    explicit CMutexHandle(std::shared_ptr<CMutexObject> object)
        : CPlvHandleObject(PlvHandleKind::Mutex), m_object(std::move(object))
    {
    }
    ~CMutexHandle() override { DropHandle(m_object); }
    const std::shared_ptr<CMutexObject>& Object() const { return m_object; }

private:
    std::shared_ptr<CMutexObject> m_object;
};

// One byte's lock of the open file description; false with errno on failure.
bool LockByte(int fd, short type, off_t byte, bool wait)
{
    struct flock request = {};
    request.l_type = type;
    request.l_whence = SEEK_SET;
    request.l_start = byte;
    request.l_len = 1;
    while (::fcntl(fd, wait ? F_OFD_SETLKW : F_OFD_SETLK, &request) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

// True when another open file description (of any process) holds a lock on the byte.
bool LockedByOthers(int fd, off_t byte, bool* failed)
{
    struct flock request = {};
    request.l_type = F_WRLCK;
    request.l_whence = SEEK_SET;
    request.l_start = byte;
    request.l_len = 1;
    *failed = ::fcntl(fd, F_OFD_GETLK, &request) != 0;
    return !*failed && request.l_type != F_UNLCK;
}

bool WriteState(int fd, char state)
{
    return ::pwrite(fd, &state, 1, 0) == 1;
}

// The file name of a name: bytes of its UTF-8 form outside [A-Za-z0-9_-] as "%XX" (so no piece
// is ever "." or ".."), cut into pieces of at most kMaxNamePiece bytes; every piece but the last
// is a folder and ends with '+', which the encoding never gives, so two names never share a path.
std::string EncodedName(std::u16string_view name)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string encoded;
    for (unsigned char c : PlvUtf16ToUtf8(name)) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '-';
        if (plain) {
            encoded.push_back(static_cast<char>(c));
        } else {
            encoded.push_back('%');
            encoded.push_back(kHex[c >> 4]);
            encoded.push_back(kHex[c & 0xF]);
        }
    }
    std::string path;
    for (size_t pos = 0; pos < encoded.size(); pos += kMaxNamePiece) {
        if (pos > 0) path += "+/";
        path += encoded.substr(pos, kMaxNamePiece);
    }
    return path;
}

// The registry key of a name ("local/..." or "global/..."), empty for no name; false with the
// error for a name that cannot be a mutex's.
bool KeyOfName(LPCWSTR name, std::string* key, DWORD* error)
{
    key->clear();
    if (!name || !*name) return true;
    std::u16string_view text(name);
    if (text.size() > MAX_PATH) {
        *error = ERROR_FILENAME_EXCED_RANGE;
        return false;
    }
    std::string space = "local";
    if (text.starts_with(u"Global\\")) {
        space = "global";
        text.remove_prefix(7);
    } else if (text.starts_with(u"Local\\")) {
        text.remove_prefix(6);
    }
    if (text.empty()) {
        *error = ERROR_INVALID_NAME;
        return false;
    }
    if (text.find(u'\\') != std::u16string_view::npos) {
        *error = ERROR_PATH_NOT_FOUND;
        return false;
    }
    *key = space + "/" + EncodedName(text);
    return true;
}

HANDLE NewHandle(const std::shared_ptr<CMutexObject>& object)
{
    ++object->handles;
    return PlvRegisterHandle(std::make_unique<CMutexHandle>(object));
}

void TakeAtCreation(CMutexObject& object)
{
    object.owner = GetCurrentThreadId();
    object.count = 1;
}

// Opens the named mutex's file and joins the processes that hold it (creating the mutex when
// `create`); *existed says whether another process held it. -1 with the error on failure.
int JoinNamed(const std::string& key, bool create, BOOL initialOwner, bool* existed, DWORD* error)
{
    const std::string path = PlvMachineRoot() + "/objects/" + key;
    if (create && !PlvCreateHostFolders(path.substr(0, path.rfind('/')))) {
        *error = Win32ErrorFromErrno(errno);
        return -1;
    }
    const int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | (create ? O_CREAT : 0), 0666);
    if (fd < 0) {
        *error = errno == ENOENT || errno == ENOTDIR ? ERROR_FILE_NOT_FOUND : Win32ErrorFromErrno(errno);
        return -1;
    }
    const auto fail = [fd, error](DWORD code) {
        *error = code;
        ::close(fd);
        return -1;
    };
    if (!LockByte(fd, F_WRLCK, kGuardByte, true)) return fail(Win32ErrorFromErrno(errno));
    bool failed = false;
    *existed = LockedByOthers(fd, kPresenceByte, &failed);
    if (failed) return fail(Win32ErrorFromErrno(errno));
    if (!*existed && !create) return fail(ERROR_FILE_NOT_FOUND);
    if (!LockByte(fd, F_RDLCK, kPresenceByte, false)) return fail(Win32ErrorFromErrno(errno));
    if (!*existed) {
        // Nobody holds it: whatever an earlier generation left in the state byte is over.
        const bool own = initialOwner && LockByte(fd, F_WRLCK, kOwnerByte, false);
        if ((initialOwner && !own) || !WriteState(fd, own ? kStateOwned : kStateFree))
            return fail(Win32ErrorFromErrno(errno));
    }
    LockByte(fd, F_UNLCK, kGuardByte, false);
    return fd;
}

HANDLE CreateOrOpen(LPCWSTR name, bool create, BOOL initialOwner)
{
    std::string key;
    DWORD error = ERROR_SUCCESS;
    if (!KeyOfName(name, &key, &error)) {
        SetLastError(error);
        return nullptr;
    }
    CRegistry& registry = Registry();
    std::lock_guard guard(registry.lock);
    if (key.empty()) {
        if (!create) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return nullptr;
        }
        auto object = std::make_shared<CMutexObject>();
        if (initialOwner) TakeAtCreation(*object);
        HANDLE handle = NewHandle(object);
        SetLastError(ERROR_SUCCESS);
        return handle;
    }
    if (const auto it = registry.named.find(key); it != registry.named.end()) {
        HANDLE handle = NewHandle(it->second);
        SetLastError(create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
        return handle;
    }
    bool existed = false;
    const int fd = JoinNamed(key, create, initialOwner, &existed, &error);
    if (fd < 0) {
        SetLastError(error);
        return nullptr;
    }
    auto object = std::make_shared<CMutexObject>();
    object->key = key;
    object->fd = fd;
    if (!existed && initialOwner) TakeAtCreation(*object);
    registry.named.emplace(key, object);
    HANDLE handle = NewHandle(object);
    SetLastError(existed && create ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
    return handle;
}

std::u16string AnsiName(LPCSTR name)
{
    if (!name) return {};
    const int needed = MultiByteToWideChar(CP_ACP, 0, name, -1, nullptr, 0);
    if (needed <= 0) return {};
    std::vector<WCHAR> wide(static_cast<size_t>(needed));
    MultiByteToWideChar(CP_ACP, 0, name, -1, wide.data(), needed);
    return std::u16string(wide.data());
}

std::shared_ptr<CMutexObject> ObjectOf(HANDLE handle)
{
    auto* object = static_cast<CMutexHandle*>(PlvLookupHandle(handle, PlvHandleKind::Mutex));
    return object ? object->Object() : nullptr;
}

} // namespace

HANDLE CreateMutexW(LPSECURITY_ATTRIBUTES, BOOL initialOwner, LPCWSTR name)
{
    return CreateOrOpen(name, true, initialOwner);
}

HANDLE CreateMutexA(LPSECURITY_ATTRIBUTES security, BOOL initialOwner, LPCSTR name)
{
    if (!name) return CreateMutexW(security, initialOwner, nullptr);
    const std::u16string wide = AnsiName(name);
    return CreateMutexW(security, initialOwner, wide.c_str());
}

HANDLE OpenMutexW(DWORD, BOOL, LPCWSTR name)
{
    return CreateOrOpen(name, false, FALSE);
}

HANDLE OpenMutexA(DWORD desiredAccess, BOOL inheritHandle, LPCSTR name)
{
    if (!name) return OpenMutexW(desiredAccess, inheritHandle, nullptr);
    const std::u16string wide = AnsiName(name);
    return OpenMutexW(desiredAccess, inheritHandle, wide.c_str());
}

BOOL ReleaseMutex(HANDLE mutex)
{
    const std::shared_ptr<CMutexObject> object = ObjectOf(mutex);
    if (!object) return FALSE;
    std::lock_guard guard(object->lock);
    if (object->owner != GetCurrentThreadId() || object->count == 0) {
        SetLastError(ERROR_NOT_OWNER);
        return FALSE;
    }
    if (--object->count > 0) return TRUE;
    if (object->fd >= 0) {
        WriteState(object->fd, kStateFree);
        LockByte(object->fd, F_UNLCK, kOwnerByte, false);
    }
    object->owner = 0;
    object->freed.notify_one();
    return TRUE;
}

bool PlvIsMutexHandle(HANDLE handle)
{
    const DWORD lastError = GetLastError();
    const bool isMutex = PlvLookupHandle(handle, PlvHandleKind::Mutex) != nullptr;
    SetLastError(lastError);
    return isMutex;
}

DWORD PlvWaitForMutex(HANDLE handle, DWORD milliseconds)
{
    const std::shared_ptr<CMutexObject> object = ObjectOf(handle);
    if (!object) return WAIT_FAILED;
    using Clock = std::chrono::steady_clock;
    const bool forever = milliseconds == INFINITE;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(forever ? 0 : milliseconds);
    const DWORD me = GetCurrentThreadId();

    std::unique_lock guard(object->lock);
    const auto closedFailure = [] {
        SetLastError(ERROR_INVALID_HANDLE);
        return WAIT_FAILED;
    };
    if (object->closed) return closedFailure();
    if (object->owner == me && object->count > 0) {
        ++object->count;
        return WAIT_OBJECT_0;
    }
    const auto free = [&object] { return object->owner == 0 || object->closed; };
    if (forever) {
        object->freed.wait(guard, free);
    } else if (!object->freed.wait_until(guard, deadline, free)) {
        return WAIT_TIMEOUT;
    }
    if (object->closed) return closedFailure();
    // Claimed within the process: its other threads wait behind this one while it waits for the
    // other processes.
    object->owner = me;
    const auto giveUp = [&object](DWORD result) {
        object->owner = 0;
        object->freed.notify_one();
        return result;
    };
    if (object->key.empty()) {
        object->count = 1;
        return WAIT_OBJECT_0;
    }
    for (DWORD pause = 1;; pause = std::min<DWORD>(pause * 2, 20)) {
        if (LockByte(object->fd, F_WRLCK, kOwnerByte, false)) break;
        if (errno != EAGAIN && errno != EACCES) {
            SetLastError(Win32ErrorFromErrno(errno));
            return giveUp(WAIT_FAILED);
        }
        DWORD wait = pause;
        if (!forever) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) return giveUp(WAIT_TIMEOUT);
            wait = std::min<DWORD>(pause, static_cast<DWORD>(left));
        }
        guard.unlock();
        Sleep(wait);
        guard.lock();
        if (object->closed) {
            giveUp(WAIT_FAILED);
            return closedFailure();
        }
    }
    char state = kStateFree;
    const bool abandoned = ::pread(object->fd, &state, 1, 0) == 1 && state == kStateOwned;
    if (!WriteState(object->fd, kStateOwned)) {
        SetLastError(Win32ErrorFromErrno(errno));
        LockByte(object->fd, F_UNLCK, kOwnerByte, false);
        return giveUp(WAIT_FAILED);
    }
    object->count = 1;
    return abandoned ? WAIT_ABANDONED : WAIT_OBJECT_0;
}

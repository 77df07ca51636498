/*
 * Keeps the process-wide table of live handles, in which a handle's value is the address of the
 * object that the table owns. Registering enters an object, looking up lends it out, and both
 * closing calls go through Take, which removes it under the lock and lets it be destroyed
 * afterwards. A caller's value is only compared with the table's keys and is not dereferenced, so
 * a stale one fails cleanly.
 */
#include "platform/handles.h"

#include "platform/errors.h"

#include <mutex>
#include <unordered_map>

namespace {

struct CHandleTable
{
    std::mutex lock;
    std::unordered_map<HANDLE, std::unique_ptr<CPlvHandleObject>> live;
};

CHandleTable& Table()
{
    // Never destroyed: handles may still be closed from static destructors at exit.
    static CHandleTable* table = new CHandleTable;
    return *table;
}

// A new kind is closable by CloseHandle unless it is added to this list.
bool ClosableByCloseHandle(PlvHandleKind kind)
{
    return kind != PlvHandleKind::FindFile && kind != PlvHandleKind::CryptProvider &&
           kind != PlvHandleKind::CryptHash && kind != PlvHandleKind::Service &&
           kind != PlvHandleKind::DeviceInfoSet;
}

// Takes the object out of the table when it is a live handle that passes the test; the caller
// destroys it outside the lock.
template <typename Test> std::unique_ptr<CPlvHandleObject> Take(HANDLE handle, Test test)
{
    CHandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const auto it = table.live.find(handle);
    if (it == table.live.end() || !it->second->IsIntact() || !test(it->second->Kind())) return nullptr;
    // Moved out before the erase, which would otherwise run the destructor under the lock; a
    // destructor that closes another handle would then block on this same mutex.
    std::unique_ptr<CPlvHandleObject> object = std::move(it->second);
    table.live.erase(it);
    return object;
}

} // namespace

CPlvHandleObject::~CPlvHandleObject()
{
    m_magic = 0;
}

HANDLE PlvRegisterHandle(std::unique_ptr<CPlvHandleObject> object)
{
    if (!object) return nullptr;
    // Read before the move below, which leaves `object` null.
    HANDLE handle = object.get();
    CHandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.live.emplace(handle, std::move(object));
    return handle;
}

CPlvHandleObject* PlvLookupHandle(HANDLE handle, PlvHandleKind kind)
{
    CHandleTable& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const auto it = table.live.find(handle);
    if (it == table.live.end() || !it->second->IsIntact() || it->second->Kind() != kind) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

BOOL PlvCloseHandleOfKind(HANDLE handle, PlvHandleKind kind)
{
    // The object is destroyed when this function returns, after Take has released the table's
    // lock.
    std::unique_ptr<CPlvHandleObject> object = Take(handle, [kind](PlvHandleKind k) { return k == kind; });
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

BOOL CloseHandle(HANDLE handle)
{
    std::unique_ptr<CPlvHandleObject> object = Take(handle, ClosableByCloseHandle);
    if (!object) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return TRUE;
}

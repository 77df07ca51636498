/*
 * Serves the local and global heaps from malloc. A fixed block's handle is its own address; a
 * moveable block's handle is a small record that points to the block. A mutex-guarded set of live
 * records tells the two apart, and GlobalLock, GlobalUnlock and GlobalFree consult it before they
 * read a handle as a record.
 */
#include "platform/memory.h"

#include "platform/errors.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    if (flags & ~LMEM_ZEROINIT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // malloc may answer null for 0 bytes, which would look like a shortage, so at least 1 byte is
    // asked for.
    void* block = std::malloc(bytes == 0 ? 1 : bytes);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    if (flags & LMEM_ZEROINIT) std::memset(block, 0, bytes == 0 ? 1 : bytes);
    return block;
}

HLOCAL LocalFree(HLOCAL block)
{
    std::free(block);
    return nullptr;
}

namespace {

// A moveable block: its handle is this record, whose address is kept in the set of live
// moveable handles so that a fixed block is never read as one.
struct CMoveable
{
    void* block;
    LONG locks;
};

std::mutex g_moveableLock;
std::unordered_set<const void*> g_moveable;
std::atomic<SIZE_T> g_failSize{0};

bool IsMoveable(const void* handle)
{
    std::lock_guard<std::mutex> lock(g_moveableLock);
    return g_moveable.count(handle) != 0;
}

} // namespace

void PlvFailNextGlobalAlloc(SIZE_T bytes)
{
    g_failSize = bytes;
}

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    // A failed exchange overwrites `armed`, hence the copy. Armed with 64, a request for 32 passes
    // and leaves it armed; the next for 64 fails and disarms it. Since 0 means disarmed, zero-byte
    // requests skip the exchange, which would otherwise match and fail them.
    SIZE_T armed = bytes;
    if (bytes != 0 && g_failSize.compare_exchange_strong(armed, 0)) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    // Both heaps are the process's one allocator; the flags mean the same.
    if (!(flags & GMEM_MOVEABLE)) return LocalAlloc(flags, bytes);
    auto* record = static_cast<CMoveable*>(std::malloc(sizeof(CMoveable)));
    void* block = LocalAlloc(flags & ~GMEM_MOVEABLE, bytes);
    if (!record || !block) {
        std::free(record);
        LocalFree(block);
        // Keeps ERROR_INVALID_PARAMETER for an unknown flag instead of reporting a shortage.
        if (record && !block) return nullptr; // LocalAlloc set the error
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    *record = CMoveable{block, 0};
    try {
        std::lock_guard<std::mutex> lock(g_moveableLock);
        g_moveable.insert(record);
    } catch (const std::bad_alloc&) {
        std::free(record);
        LocalFree(block);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return record;
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    if (block && IsMoveable(block)) {
        {
            // The handle leaves the set before its record is freed: malloc may reuse the address
            // for a fixed block, which would then be taken for a moveable one.
            std::lock_guard<std::mutex> lock(g_moveableLock);
            g_moveable.erase(block);
        }
        auto* record = static_cast<CMoveable*>(block);
        LocalFree(record->block);
        std::free(record);
        return nullptr;
    }
    return LocalFree(block);
}

LPVOID GlobalLock(HGLOBAL block)
{
    if (!block) return nullptr;
    if (!IsMoveable(block)) return block;
    auto* record = static_cast<CMoveable*>(block);
    ++record->locks;
    return record->block;
}

BOOL GlobalUnlock(HGLOBAL block)
{
    if (!block || !IsMoveable(block)) return FALSE;
    auto* record = static_cast<CMoveable*>(block);
    if (record->locks == 0) {
        SetLastError(ERROR_NOT_LOCKED);
        return FALSE;
    }
    // With two locks held, the first call answers TRUE and the second FALSE with NO_ERROR.
    if (--record->locks > 0) return TRUE;
    SetLastError(NO_ERROR);
    return FALSE;
}

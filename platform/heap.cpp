/*
 * Private heaps built on malloc and free: each heap is a set of the block addresses it has given
 * out, and a global set records which heaps are live. Calls check the handle against the global
 * set first, then change the heap's own set under its own lock. That record is what lets a foreign
 * block be refused and a whole heap be freed at once.
 */
#include "platform/heap.h"

#include "platform/errors.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <unordered_set>

namespace {

struct CPrivateHeap
{
    std::mutex lock;
    std::unordered_set<void*> blocks;
};

// Every live heap: a handle is checked here before it is used.
std::mutex g_heapsLock;
std::unordered_set<CPrivateHeap*>& Heaps()
{
    static auto* heaps = new std::unordered_set<CPrivateHeap*>;
    return *heaps;
}

// The lock is released on return, so the pointer holds only as long as no other thread destroys
// the heap.
CPrivateHeap* Find(HANDLE handle)
{
    auto* heap = static_cast<CPrivateHeap*>(handle);
    const std::lock_guard<std::mutex> guard(g_heapsLock);
    return Heaps().count(heap) ? heap : nullptr;
}

} // namespace

HANDLE HeapCreate(DWORD options, SIZE_T, SIZE_T)
{
    if (options != 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto* heap = new (std::nothrow) CPrivateHeap;
    if (!heap) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        const std::lock_guard<std::mutex> guard(g_heapsLock);
        Heaps().insert(heap);
    } catch (const std::bad_alloc&) {
        delete heap;
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return heap;
}

BOOL HeapDestroy(HANDLE handle)
{
    auto* heap = static_cast<CPrivateHeap*>(handle);
    {
        const std::lock_guard<std::mutex> guard(g_heapsLock);
        // Erasing is both the check and the claim: of two threads destroying one heap, only one
        // gets past this line.
        if (!Heaps().erase(heap)) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
    }
    for (void* block : heap->blocks) std::free(block);
    delete heap;
    return TRUE;
}

LPVOID HeapAlloc(HANDLE handle, DWORD flags, SIZE_T bytes)
{
    CPrivateHeap* heap = Find(handle);
    if (!heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    if (flags & ~HEAP_ZERO_MEMORY) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // malloc(0) may return null, which would look like a lack of memory here.
    const SIZE_T size = bytes ? bytes : 1;
    void* block = (flags & HEAP_ZERO_MEMORY) ? std::calloc(1, size) : std::malloc(size);
    if (!block) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    try {
        const std::lock_guard<std::mutex> guard(heap->lock);
        heap->blocks.insert(block);
    } catch (const std::bad_alloc&) {
        // A block that could not be recorded could be neither freed by HeapFree nor found by
        // HeapDestroy, so it is given back at once.
        std::free(block);
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
    return block;
}

BOOL HeapFree(HANDLE handle, DWORD, LPVOID block)
{
    CPrivateHeap* heap = Find(handle);
    if (!heap) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!block) return TRUE;
    {
        const std::lock_guard<std::mutex> guard(heap->lock);
        // The record goes before the memory does. In the other order, another thread could be
        // given the same address in between and have its new record erased here.
        if (!heap->blocks.erase(block)) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
    }
    std::free(block);
    return TRUE;
}

SIZE_T PlvHeapBlockCount(HANDLE handle)
{
    CPrivateHeap* heap = Find(handle);
    if (!heap) return 0;
    const std::lock_guard<std::mutex> guard(heap->lock);
    return heap->blocks.size();
}

#include "platform/memory.h"

#include "platform/errors.h"

#include <cstdlib>
#include <cstring>

HLOCAL LocalAlloc(UINT flags, SIZE_T bytes)
{
    if (flags & ~LMEM_ZEROINIT) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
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

HGLOBAL GlobalAlloc(UINT flags, SIZE_T bytes)
{
    // Both heaps are the process's one allocator; the flags mean the same.
    return LocalAlloc(flags, bytes);
}

HGLOBAL GlobalFree(HGLOBAL block)
{
    return LocalFree(block);
}

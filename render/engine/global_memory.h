#pragma once
// Blocks the renderer's helpers hand to their callers: zero-filled, from the system's global
// memory, freed by the caller with XLFreeBuffer (GlobalFree).

#include "platform/memory.h"
#include "platform/types.h"

#include <memory>

// A zero-filled block of `bytes` bytes (at least 1); null when memory runs out.
inline void* XLAllocZero(SIZE_T bytes)
{
    return GlobalAlloc(GPTR, bytes ? bytes : 1);
}

// Frees a block of XLAllocZero or of a helper that hands one out; null does nothing.
inline void XLFreeBuffer(void* block)
{
    if (block) GlobalFree(block);
}

// Owns such a block.
struct CXLBufferFree
{
    void operator()(void* block) const { XLFreeBuffer(block); }
};
template <typename T> using CXLBufferPtr = std::unique_ptr<T, CXLBufferFree>;

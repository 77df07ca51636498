#pragma once
// The memory block of one settings store.

#include "platform/types.h"

namespace Zqpf {

// A block pointer, its size and whether the holder owns it. The settings store owns the blocks
// of the stores it allocates (every store but the private DEVMODE one) and merely points at the
// value area of a private DEVMODE part for that store. A new holder is empty and owns nothing.
class CPreservingMemory
{
public:
    CPreservingMemory() = default;
    CPreservingMemory(const CPreservingMemory&) = delete;
    CPreservingMemory& operator=(const CPreservingMemory&) = delete;
    // Releases.
    virtual ~CPreservingMemory();
    // Frees the block when owned, then clears the pointer, the size and the flag.
    virtual void Release();

    // Releases, then owns a new zero-filled block of `size` bytes (a size of 0 gives a valid
    // empty block). False, the holder empty, when the block cannot be allocated.
    bool Allocate(DWORD size);
    // Releases, then points at `block` of `size` bytes without owning it.
    void Borrow(BYTE* block, DWORD size);

    BYTE* GetBlock() const { return m_block; }
    DWORD GetSize() const { return m_size; }
    bool IsOwned() const { return m_owned != 0; }

private:
    BYTE* m_block = nullptr;
    DWORD m_size = 0;
    BYTE m_owned = 0;
};

} // namespace Zqpf

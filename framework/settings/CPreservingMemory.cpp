/*
 * Holds one byte block, owned or borrowed; each way of filling it releases the previous block
 * first, so an owned block is freed once.
 */
#include "framework/settings/CPreservingMemory.h"

#include <new>

namespace Zqpf {

CPreservingMemory::~CPreservingMemory()
{
    Release();
}

void CPreservingMemory::Release()
{
    if (m_owned) delete[] m_block;
    m_block = nullptr;
    m_size = 0;
    m_owned = 0;
}

bool CPreservingMemory::Allocate(DWORD size)
{
    Release();
    // A size of 0 still takes one byte, giving a non-null pointer with GetSize 0.
    BYTE* block = new (std::nothrow) BYTE[size == 0 ? 1 : size]();
    if (!block) return false;
    m_block = block;
    m_size = size;
    m_owned = 1;
    return true;
}

void CPreservingMemory::Borrow(BYTE* block, DWORD size)
{
    Release();
    m_block = block;
    m_size = size;
}

} // namespace Zqpf

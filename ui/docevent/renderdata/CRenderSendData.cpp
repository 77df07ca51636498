/*
 * Collects data items and serialises them on request into one block of little-endian chunks.
 * Adding an item copies its bytes, updates a running total and marks the block as outdated; asking
 * for the block rebuilds it only then. The size limit is enforced on adding, so the 32-bit sums
 * made while building cannot wrap.
 */
#include "ui/docevent/renderdata/CRenderSendData.h"

#include <cstring>
#include <new>

namespace Zqpf {

namespace {

// Rounds up to a multiple of 4: 5 becomes 8, and 8 stays 8.
UINT32 Padded(UINT32 size)
{
    return (size + 3u) & ~3u;
}

void Put32(BYTE* at, UINT32 value)
{
    at[0] = static_cast<BYTE>(value);
    at[1] = static_cast<BYTE>(value >> 8);
    at[2] = static_cast<BYTE>(value >> 16);
    at[3] = static_cast<BYTE>(value >> 24);
}

} // namespace

UINT32 CRenderSendData::AddItem(INT32 id, UINT32 size, const void* data)
{
    if (size == 0 || !data) return 0;
    // Counted in 64 bits so that no size can wrap the totals.
    const UINT64 grown = UINT64(kRenderDataOverhead) + 8u * (UINT64(m_items.size()) + 1) + m_dataTotal +
                         ((UINT64(size) + 3) & ~UINT64(3));
    if (grown > kRenderDataLargestBlock) return 0;
    const UINT32 padded = Padded(size);
    std::unique_ptr<BYTE[]> copy(new (std::nothrow) BYTE[padded]);
    if (!copy) return 0;
    std::memcpy(copy.get(), data, size);
    std::memset(copy.get() + size, 0, padded - size);
    // Stored before the totals change, so an exception here leaves the counts matching the items.
    m_items.push_back(CItem{id, size, std::move(copy)});
    m_dataTotal += padded;
    m_changed = true;
    return size;
}

UINT32 CRenderSendData::GetBlock(UINT32* size, const BYTE** block)
{
    const UINT32 count = static_cast<UINT32>(m_items.size());
    const UINT32 itemsSize = 8 * count + m_dataTotal;
    if (!size || !block) return 0;
    if (itemsSize == 0 && count == 0) return 0;
    // One item of 5 bytes gives 8 + 8 = 16, and a block of 44 bytes.
    const UINT32 total = itemsSize + kRenderDataOverhead;
    if (m_changed || !m_block) {
        std::unique_ptr<BYTE[]> made(new (std::nothrow) BYTE[total]);
        // The earlier block and the changed flag survive a failed allocation, so the next call
        // tries again.
        if (!made) return 0;
        BYTE* at = made.get();
        Put32(at, static_cast<UINT32>(kRenderDataHeadId));
        Put32(at + 4, 12);
        Put32(at + 8, kRenderDataVersion);
        Put32(at + 12, count);
        Put32(at + 16, itemsSize);
        at += 20;
        for (const CItem& item : m_items) {
            Put32(at, static_cast<UINT32>(item.id));
            Put32(at + 4, item.size);
            std::memcpy(at + 8, item.data.get(), Padded(item.size));
            at += 8 + Padded(item.size);
        }
        Put32(at, static_cast<UINT32>(kRenderDataEndId));
        Put32(at + 4, 0);
        m_block = std::move(made);
        m_blockSize = total;
        m_changed = false;
    }
    *size = m_blockSize;
    *block = m_block.get();
    return m_blockSize;
}

} // namespace Zqpf

/*
 * Reads and changes single values inside a setting table kept as one flat block: a header, 12-byte
 * entries, then the data area that the entries' offsets count from. IsSoundSettingTable comes
 * first, because the lookup and the store copy at an entry's offset without checking bounds again.
 * Both go through Find, so they share its result codes. A store touches only the data area, which
 * leaves the table's shape as it was.
 */
#include "ddmif/escape/setting_table.h"

#include "ddmif/plvddm.h"

#include "framework/ddm/escape/packet_bytes.h"

#include <cstring>

namespace plvddm {

namespace {

using Zqpf::GetU16;
using Zqpf::GetU32;
using Zqpf::kDdmTableEntrySize;
using Zqpf::kDdmTableHeaderSize;

struct CEntry
{
    WORD id;
    WORD type;
    DWORD size;
    DWORD offset;
};

CEntry EntryAt(std::span<const BYTE> table, WORD index)
{
    const UINT64 at = kDdmTableHeaderSize + UINT64(kDdmTableEntrySize) * index;
    return {GetU16(table, at), GetU16(table, at + 2), GetU32(table, at + 4), GetU32(table, at + 8)};
}

// With 4 entries the data area starts at 8 + 12 x 4 = 56.
UINT64 DataStart(std::span<const BYTE> table)
{
    return kDdmTableHeaderSize + UINT64(kDdmTableEntrySize) * GetU16(table, 0);
}

INT32 MismatchOf(WORD type)
{
    switch (type) {
    case Zqpf::DDM_TYPE_INTEGER:
        return kDdmHoldsInteger;
    case Zqpf::DDM_TYPE_STRING:
        return kDdmHoldsString;
    case Zqpf::DDM_TYPE_LOGFONT:
        return kDdmHoldsLogFont;
    default:
        return 0;
    }
}

// The index of the id's entry of `type`, or the result that ends the search (negative).
INT32 Find(std::span<const BYTE> table, WORD id, WORD type, CEntry* found)
{
    // An entry of the id with another known type ends the search, even when a later entry holds
    // the wanted type.
    const WORD count = GetU16(table, 0);
    for (WORD i = 0; i < count; ++i) {
        const CEntry entry = EntryAt(table, i);
        if (entry.id != id) continue;
        if (entry.type == type) {
            *found = entry;
            return i;
        }
        // An entry of an unknown type is passed over.
        if (const INT32 mismatch = MismatchOf(entry.type)) return mismatch;
    }
    return kDdmNoSuchId;
}

} // namespace

bool IsSoundSettingTable(std::span<const BYTE> table)
{
    if (table.size() < kDdmTableHeaderSize) return false;
    const UINT64 dataSize = GetU32(table, 4);
    // The exact match also proves that the entries lie inside the block, so the loop below can
    // read them. A Count of 1 in a block of 8 bytes asks for at least 20 and is refused.
    if (DataStart(table) + dataSize != table.size()) return false;
    const WORD count = GetU16(table, 0);
    for (WORD i = 0; i < count; ++i) {
        const CEntry entry = EntryAt(table, i);
        // Summed in 64 bits: offset 0xFFFFFFF8 with size 0x10 would wrap to 8 in 32 bits and pass
        // for a data area of 8.
        if (UINT64(entry.offset) + entry.size > dataSize) return false;
    }
    return true;
}

bool HaveSameShape(std::span<const BYTE> a, std::span<const BYTE> b)
{
    if (a.size() != b.size() || a.size() < kDdmTableHeaderSize) return false;
    const size_t shape = static_cast<size_t>(DataStart(a));
    // The comparison runs from the first byte, so the two header bytes between Count and DataSize
    // have to match as well.
    return shape <= a.size() && std::memcmp(a.data(), b.data(), shape) == 0;
}

INT32 LookUpSetting(std::span<const BYTE> table, WORD id, WORD type, DWORD* size, void* buffer)
{
    CEntry entry{};
    const INT32 found = Find(table, id, type, &entry);
    if (found < 0) return found;
    if (!size) return kDdmFailed;
    if (!buffer) {
        if (*size != 0) return kDdmFailed;
        *size = entry.size;
        return kDdmTooSmall;
    }
    if (*size < entry.size) return kDdmTooSmall;
    // On success *size keeps the caller's value: a room of 64 given for an 8-byte text stays 64.
    std::memcpy(buffer, table.data() + DataStart(table) + entry.offset, entry.size);
    return kDdmOk;
}

INT32 StoreSetting(std::span<BYTE> table, WORD id, WORD type, const void* data, DWORD size)
{
    CEntry entry{};
    const INT32 found = Find(table, id, type, &entry);
    if (found < 0) return found;
    if (!data) return kDdmFailed;
    if (size > entry.size) return kDdmTooLarge;
    BYTE* value = table.data() + DataStart(table) + entry.offset;
    // The entry's Size never changes and a lookup copies all of it, so without the zeroing the
    // tail of a longer old value would come back behind a shorter new one.
    std::memset(value, 0, entry.size);
    std::memcpy(value, data, size);
    return kDdmOk;
}

WORD SettingCount(std::span<const BYTE> table)
{
    return GetU16(table, 0);
}

// An id that has several entries appears once for each, entries of unknown types included.
void SettingIds(std::span<const BYTE> table, WORD* ids)
{
    const WORD count = GetU16(table, 0);
    for (WORD i = 0; i < count; ++i) ids[i] = EntryAt(table, i).id;
}

} // namespace plvddm

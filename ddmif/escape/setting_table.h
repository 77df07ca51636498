#pragma once
// The session's copy of the driver's setting table (framework/ddm/escape/ddm_escape.h has its
// layout): the check of a table received from the receiver or handed in by a caller, and the
// lookup and store of one setting's value in it.
//
// A table is used only once it is sound: at least its 8-byte header, exactly 8 + 12 x Count +
// DataSize bytes, and every entry's value inside the data area (Offset + Size at most
// DataSize, summed without overflow). A table that is not would make a lookup read or a store
// write outside the block.

#include "platform/types.h"

#include <span>

namespace plvddm {

// Whether `table` is a sound setting table of exactly its size.
bool IsSoundSettingTable(std::span<const BYTE> table);

// Whether two sound tables have the same entries (ids, types, sizes, offsets), the same Count
// and the same DataSize: they differ at most in the values of their data areas.
bool HaveSameShape(std::span<const BYTE> a, std::span<const BYTE> b);

// The value of setting `id` of `type` (1 integer, 2 text, 3 LOGFONT) from a sound table, with
// the results of plvddm.h: 1 with the entry's Size bytes copied into `buffer`; kDdmNoSuchId;
// kDdmHoldsInteger, kDdmHoldsString or kDdmHoldsLogFont when the id's entry holds another type;
// kDdmFailed for a null `size`, or a null buffer with a size other than 0; a null buffer with a
// size of 0 stores the entry's Size and gives kDdmTooSmall; a buffer smaller than the entry's
// Size gives kDdmTooSmall without storing it.
INT32 LookUpSetting(std::span<const BYTE> table, WORD id, WORD type, DWORD* size, void* buffer);

// Stores `size` bytes of `data` as the value of setting `id` of `type` (the entry's room zeroed
// first): 1, the same mismatch and not-found codes as the lookup, kDdmFailed for null data,
// kDdmTooLarge (nothing changed) for more bytes than the entry's Size.
INT32 StoreSetting(std::span<BYTE> table, WORD id, WORD type, const void* data, DWORD size);

// The ids of the table's entries, in their order, into `ids` (room for Count of them).
WORD SettingCount(std::span<const BYTE> table);
void SettingIds(std::span<const BYTE> table, WORD* ids);

} // namespace plvddm

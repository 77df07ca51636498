// The settings-interface library's check of a setting table that comes from the receiver or
// from a caller, and the lookups and stores it guards: a block the check passes must be one in
// which every entry's value can be read and written without leaving the block.

#include "ddmif/escape/setting_table.h"
#include "ddmif/plvddm.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // An exactly sized copy, so that a read past the given length is caught.
    std::vector<BYTE> table(data, data + size);
    if (!plvddm::IsSoundSettingTable(table)) return 0;
    if (!plvddm::HaveSameShape(table, table)) std::abort();
    const WORD count = plvddm::SettingCount(table);
    std::vector<WORD> ids(count);
    plvddm::SettingIds(table, ids.data());
    std::vector<BYTE> value(table.size() + 1, 0x5A);
    for (WORD id : ids) {
        for (WORD type = 1; type <= 3; ++type) {
            DWORD need = 0;
            const INT32 asked = plvddm::LookUpSetting(table, id, type, &need, nullptr);
            if (asked != kDdmTooSmall) continue;
            if (need > table.size()) std::abort();
            DWORD room = need;
            if (plvddm::LookUpSetting(table, id, type, &room, value.data()) != kDdmOk) std::abort();
            if (plvddm::StoreSetting(table, id, type, value.data(), need) != kDdmOk) std::abort();
            if (plvddm::StoreSetting(table, id, type, value.data(), need + 1) != kDdmTooLarge) std::abort();
        }
    }
    // Stores change values only: the table stays sound and of the same shape.
    if (!plvddm::IsSoundSettingTable(table)) std::abort();
    const std::vector<BYTE> original(data, data + size);
    if (!plvddm::HaveSameShape(table, original)) std::abort();
    return 0;
}

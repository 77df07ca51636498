// The packed special-page list over arbitrary bytes: it comes from a settings value that any
// program may have written. A list read must end with its end entry, hold one entry per record
// counted and carry only the record types there are; a refused one leaves the list empty.

#include "framework/ddm/special_page_records.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // A copy of exactly the input's size, so that a read past it meets the sanitizer.
    const std::vector<BYTE> bytes(data, data + size);
    Zqpf::SpecialPageRecordList list;
    const size_t count = Zqpf::ParseSpecialPageRecords(list, bytes.data(), bytes.size());
    plvfuzz::Check(list.cursor == 0);
    if (list.records.empty()) {
        plvfuzz::Check(count == 0);
        return 0;
    }
    plvfuzz::Check(list.records.size() == count + 1);
    plvfuzz::Check(list.records.back().type == Zqpf::kSpecialPageEnd);
    for (size_t i = 0; i < count; ++i) {
        const BYTE type = list.records[i].type;
        plvfuzz::Check(type >= Zqpf::kSpecialPageFrontCover && type <= Zqpf::kSpecialPageException);
    }
    // Records of 14 bytes at least each, the header and the end byte all lie within the input.
    plvfuzz::Check(4 + 14 * count + 1 <= size);
    return 0;
}

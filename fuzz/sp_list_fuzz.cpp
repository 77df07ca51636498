// The special-pages list's own decode over arbitrary stored bytes: the code tables turn the
// records into elements, any program may have written the setting. A list that loads holds only
// the four kinds, fits the packed form and packs to 8283 bytes that load again as the same
// kinds in the same order; data longer than the packed form load nothing.

#include "ui/controls/splist/CSP_ListViewDisplayInfo.h"

#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/model/manager/CDataMgr.h"
#include "fuzz/fuzz_support.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

// The special-page features with a few codes each, the back cover's giving some codes other
// keywords; built once.
Zqpf::CDataMgr& Data()
{
    static plvtest::CTableManager table = [] {
        plvtest::CTableManager t;
        const std::vector<std::pair<std::string, std::vector<std::pair<std::string, int>>>> features = {
            {"CoverOptions", {{"None", 0}, {"FrontOnly", 1}, {"Both", 3}}},
            {"SPPaperSize", {{"A4", 9}, {"SpecifySize", 256}, {"Odd", -1}}},
            {"SPPaperSize2nd", {{"A4R", 9}}},
            {"SPPaperColor", {{"White", 1}}},
            {"SPPaperType", {{"Plain", 1}, {"Tab2", 300}}},
            {"CoverPrintingOptions", {{"Blank", 0}}},
            {"InsertOptions", {{"Before", 0}, {"After", 1}}},
            {"ExceptionDuplex", {{"None", 0}}},
            {"SPTray8Inserter", {{"On", 1}}},
            {"Units", {{"Millimeter", 0}}},
        };
        for (const auto& [feature, options] : features) {
            for (const auto& [option, code] : options) {
                t.optionLists[feature].push_back(option);
                t.optionAttributes[{feature, option, "*Value:"}] = {std::to_string(code)};
            }
            t.options[feature] = options.front().first;
        }
        return t;
    }();
    static Zqpf::CDataMgr data;
    data.SetDeviceModelMgr(&table);
    return data;
}

std::vector<INT> Kinds(const Zqpf::CSP_ListViewDisplayInfo& list)
{
    std::vector<INT> kinds;
    for (const auto& e : list.GetElements()) kinds.push_back(e->GetKind());
    return kinds;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 3 * Zqpf::CSP_ListViewDisplayInfo::kPackedSize) return 0;
    Zqpf::CSP_ListViewDisplayInfo list;
    // A buffer of exactly the input's size, which the list takes over.
    BYTE* given = new BYTE[size == 0 ? 1 : size];
    if (size) std::memcpy(given, data, size);
    plvfuzz::Check(list.LoadFromData(&Data(), given, static_cast<UINT32>(size)));
    if (size > Zqpf::CSP_ListViewDisplayInfo::kPackedSize) plvfuzz::Check(!list.HasElements());
    for (INT kind : Kinds(list)) plvfuzz::Check(kind >= 1 && kind <= 4);
    plvfuzz::Check(list.PackedLength() <= Zqpf::CSP_ListViewDisplayInfo::kPackedSize);
    plvfuzz::Check(!list.IsDataDamaged() || !list.HasElements());

    UINT32 packedSize = 0;
    const BYTE* packed = list.GetSummaryData(&packedSize);
    plvfuzz::Check(packedSize == Zqpf::CSP_ListViewDisplayInfo::kPackedSize);
    BYTE* again = new BYTE[packedSize];
    std::memcpy(again, packed, packedSize);
    Zqpf::CSP_ListViewDisplayInfo reread;
    plvfuzz::Check(reread.LoadFromData(&Data(), again, packedSize));
    plvfuzz::Check(!reread.IsDataDamaged());
    plvfuzz::Check(Kinds(reread) == Kinds(list));
    for (size_t i = 0; i < list.GetElementCount(); ++i) {
        const Zqpf::CSPElement* a = list.GetElement(i);
        const Zqpf::CSPElement* b = reread.GetElement(i);
        plvfuzz::Check(a->GetFirstPage() == b->GetFirstPage() && a->GetLastPage() == b->GetLastPage());
        plvfuzz::Check(a->GetCustomLength() == b->GetCustomLength() && a->GetCustomWidth() == b->GetCustomWidth());
        plvfuzz::Check(list.FormatPageText(a) == reread.FormatPageText(b));
    }
    return 0;
}

/*
 * Answers the two paper source queries, bin numbers and bin names, from one list, so that entry i
 * of one answer belongs to entry i of the other. BuildList makes m_bins at the first Compute: it
 * collects the trays, renumbers them by the configured pairs, puts the form-source bin in front
 * and takes out the hidden ones. Fill then writes the part a query asks for. The long-term store
 * runs Compute first and afterwards writes both parts from the same m_bins.
 */
#include "framework/model/devcaps/CDevCap_InputBinCaps.h"

#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/manager/IDeviceModelMgr.h"
#include "framework/model/features/hidden_options.h"
#include "framework/settings/devmode_merge_policy.h"

#include "platform/devcaps.h"
#include "platform/errors.h"
#include "platform/memory.h"

#include <algorithm>
#include <cstring>
#include <set>

namespace Zqpf {

bool CDevCap_InputBinCaps::Handles(WORD cap)
{
    return cap == DC_BINS || cap == DC_BINNAMES;
}

bool CDevCap_InputBinCaps::GetChangedBinPairs(std::vector<std::pair<WORD, WORD>>& pairs)
{
    // The manager's own table, else the one of the printer's configuration file for this answer.
    const auto* manager = dynamic_cast<const CDeviceModelMgr*>(m_manager);
    // The cast gives null for another kind of manager, which then takes the configuration file
    // path below.
    const CDevmodeMergePolicy* table = manager ? manager->GetMergePolicy() : nullptr;
    // Owns a policy read from the file, and must live as long as `table` points to it.
    CDevmodeMergePolicyPtr loaded;
    if (!table) {
        const HANDLE printer = m_manager->GetContext();
        const std::u16string file = printer ? GetDependentFileByExt(printer, u".cfg") : std::u16string();
        if (file.empty()) return false;
        loaded.reset(LoadDevmodeMergePolicy(file.c_str()));
        table = loaded.get();
    }
    DWORD count = 0;
    CBinTranslation* items = nullptr;
    if (GetChangedBinItems(table, &count, &items) != kPolicyOk) return false;
    // The caller's vector may already hold pairs; only those added here count for the result.
    const size_t before = pairs.size();
    for (DWORD i = 0; i < count; ++i) {
        // Bin numbers are 16-bit: a translation beyond them names no bin.
        const INT32 from = items[i].driverValue, to = items[i].windowsValue;
        // Tested before the casts, since 65537 would otherwise turn into bin 1.
        if (from >= 0 && from <= 0xFFFF && to >= 0 && to <= 0xFFFF)
            pairs.emplace_back(static_cast<WORD>(from), static_cast<WORD>(to));
    }
    // The item array belongs to this method once the call has succeeded; the pairs have been
    // copied out by now.
    if (items) GlobalFree(items);
    return pairs.size() > before;
}

bool CDevCap_InputBinCaps::DdmNumber(const std::string& option, WORD* number)
{
    std::list<std::string> values;
    // An option may carry several values; only the first is used.
    if (m_manager->GetOptionAttributeString("InputBin", option, "*DdmMap:", values) != S_OK || values.empty())
        return false;
    UINT32 value = 0;
    // A larger number is refused and not cut: 70000 would become 4464, the number of some other
    // bin.
    if (!ParseUInt(values.front().c_str(), &value) || value > 0xFFFF) return false;
    *number = static_cast<WORD>(value);
    return true;
}

std::vector<CDevCap_InputBinCaps::CEntry>
CDevCap_InputBinCaps::RemapBins(const std::vector<CEntry>& entries,
                                const std::vector<std::pair<WORD, WORD>>& pairs)
{
    // Entries A=1, B=2, C=3 with the pair {1, 2} give A=1, C=3, A=2: B loses its number to A, and
    // A also stays under its own.
    std::vector<CEntry> out;
    for (const auto& e : entries) {
        const bool isWindowsValue =
            std::any_of(pairs.begin(), pairs.end(), [&](const auto& p) { return p.second == e.first; });
        if (!isWindowsValue) out.push_back(e);
    }
    for (const auto& pair : pairs) {
        const WORD driverValue = pair.first;
        // Searches the untouched input and not `out`, so pairs can swap two bins: with {1, 2} and
        // {2, 1} both entries are dropped above and come back as A=2, B=1.
        const auto it = std::find_if(entries.begin(), entries.end(),
                                     [driverValue](const CEntry& e) { return e.first == driverValue; });
        if (it != entries.end()) out.emplace_back(pair.second, it->second);
    }
    return out;
}

bool CDevCap_InputBinCaps::BuildList()
{
    if (m_built) return true;
    if (!m_manager) return false;
    std::vector<CEntry> bins;
    std::string method;
    // A method that cannot be read counts like "Application": no form-source bin.
    if (ReadOption("PaperTraySelectionMethod", method) && method != "Application") {
        std::u16string name;
        if (m_manager->GetOptionDisplayNameW("DefaultSource", "FormSource", name))
            bins.emplace_back(kFormSourceBin, std::move(name));
    }
    std::vector<std::string> options;
    // Returning before m_bins and m_built are set lets the next query start afresh.
    if (m_manager->GetOptionNames("InputBin", options, 0) != S_OK) return false;
    std::vector<CEntry> trays;
    for (const auto& option : options) {
        WORD number = 0;
        std::u16string name;
        // An option without a usable number or name is left out and does not fail the list.
        if (DdmNumber(option, &number) && m_manager->GetOptionDisplayNameW("InputBin", option, name))
            trays.emplace_back(number, std::move(name));
    }
    std::string emulation;
    std::vector<std::pair<WORD, WORD>> pairs;
    // GetChangedBinPairs comes last because it may load a file; it is reached only when the
    // emulation is on.
    if (ReadOption("DevmodeEmulation", emulation) && emulation == "On" && GetChangedBinPairs(pairs) &&
        !pairs.empty())
        trays = RemapBins(trays, pairs);
    // Joined after the remapping, so a pair never moves or drops the form-source bin.
    bins.insert(bins.end(), trays.begin(), trays.end());

    std::vector<std::string> hidden;
    if (GetHiddenOptions(m_manager->GetPlugInDescription(), m_manager, "InputBin", &hidden)) {
        // Hidden bins are matched by final number, after the remapping; entries that share a
        // hidden number all go.
        std::set<WORD> gone;
        for (const auto& option : hidden) {
            WORD number = 0;
            if (DdmNumber(option, &number)) gone.insert(number);
        }
        std::erase_if(bins, [&](const CEntry& e) { return gone.count(e.first) != 0; });
    }
    m_bins = std::move(bins);
    m_built = true;
    return true;
}

bool CDevCap_InputBinCaps::Fill(WORD cap, void* output, DWORD outputSize) const
{
    if (!output) return true;
    if (cap == DC_BINS) {
        // Widened to 64 bits so that the product cannot wrap and pass the test.
        const UINT64 need = static_cast<UINT64>(m_bins.size()) * sizeof(WORD);
        if (need > outputSize) return false;
        // Copied bytewise, so the caller's buffer needs no particular alignment.
        for (size_t i = 0; i < m_bins.size(); ++i)
            std::memcpy(static_cast<BYTE*>(output) + i * sizeof(WORD), &m_bins[i].first, sizeof(WORD));
        return true;
    }
    // Any other index ends up here, so callers must pass only the two that Handles accepts.
    std::vector<std::u16string> names;
    for (const auto& e : m_bins) names.push_back(e.second);
    return FillNameSlots(names, CCHBINNAME, output, outputSize);
}

bool CDevCap_InputBinCaps::Compute(WORD cap, void* output, DWORD outputSize, DWORD, DWORD* result)
{
    if (!Handles(cap) || !BuildList() || !Fill(cap, output, outputSize)) return false;
    *result = static_cast<DWORD>(m_bins.size());
    return true;
}

bool CDevCap_InputBinCaps::ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue,
                                                   DWORD* result, INT32 target)
{
    if (!Compute(cap, output, outputSize, oldValue, result)) return false;
    if (!m_cache) return true;
    const DWORD count = static_cast<DWORD>(m_bins.size());
    for (const WORD index : {DC_BINS, DC_BINNAMES}) {
        // At least one byte, so that data() is not null: Fill takes a null output as a request for
        // the count alone.
        std::vector<BYTE> buffer(std::max<DWORD>(GetDataSize(index, count), 1));
        // An empty list is stored with a null pointer and count 0. A failure ends the storing, but
        // the caller's answer stands.
        if (!Fill(index, buffer.data(), GetDataSize(index, count)) ||
            !StoreLongTerm(index, count ? buffer.data() : nullptr, count, target))
            break;
    }
    return true;
}

bool CDevCap_InputBinCaps::GetEntryName(WORD cap, std::u16string& name)
{
    if (cap == DC_BINS)
        name = u"DC_BINS";
    else if (cap == DC_BINNAMES)
        name = u"DC_BINNAMES";
    else
        return false;
    return true;
}

DWORD CDevCap_InputBinCaps::GetDataSize(WORD cap, DWORD count)
{
    if (cap == DC_BINS) return count * sizeof(WORD);
    // Sizes are in bytes: 3 bins take 3 * 24 * 2 = 144 for the names and 6 for the numbers.
    if (cap == DC_BINNAMES) return count * CCHBINNAME * sizeof(WCHAR);
    return 0;
}

bool CDevCap_InputBinCaps::IsChanged(WORD, INT32)
{
    std::string option;
    // A flag that cannot be read counts as unchanged.
    return ReadOption("CapsInputBinsChanged", option) && option == "On";
}

} // namespace Zqpf

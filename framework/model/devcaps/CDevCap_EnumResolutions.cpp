/*
 * Answers the resolution query from a list of (x, y) pairs made out of the printer's "Resolution"
 * options. Compute builds the list on first use, copies it out when a buffer is given and reports
 * the number of pairs. The store and refresh methods call Compute first, because Pairs() only
 * serialises m_pairs and gives nothing before the list exists. TryLongTerm goes round the list and
 * reads the stored entry.
 */
#include "framework/model/devcaps/CDevCap_EnumResolutions.h"

#include "framework/foundation/strings.h"
#include "framework/model/devcaps/CDevCapsCache.h"
#include "framework/model/manager/IDeviceModelMgr.h"

#include "platform/devcaps.h"
#include "platform/errors.h"

#include <cstring>

namespace Zqpf {

namespace {

constexpr DWORD kPairSize = 8;

// The dots per inch a "DPI<number>" keyword names; false for any other keyword.
bool ParseDpi(const std::string& keyword, INT32* dpi)
{
    // The size test turns away a bare "DPI", which has no digits to parse.
    if (keyword.size() <= 3 || keyword.compare(0, 3, "DPI") != 0) return false;
    UINT32 value = 0;
    // The upper bound keeps the cast to INT32 from going negative; zero is no resolution.
    if (!StrToUInt(keyword.c_str() + 3, &value) || value == 0 || value > 0x7FFFFFFF) return false;
    *dpi = static_cast<INT32>(value);
    return true;
}

} // namespace

bool CDevCap_EnumResolutions::Handles(WORD cap)
{
    return cap == DC_ENUMRESOLUTIONS;
}

bool CDevCap_EnumResolutions::BuildList()
{
    if (m_built) return true;
    std::vector<std::string> options;
    if (!m_manager || m_manager->GetOptionNames("Resolution", options, 0) != S_OK) return false;
    std::vector<std::pair<INT32, INT32>> pairs;
    std::pair<INT32, INT32> previous{0, 0};
    // Every option adds a pair, so the count equals the number of options: "DPI600", "Fast",
    // "DPI300" give (600, 600), (600, 600), (300, 300).
    for (const auto& option : options) {
        INT32 dpi = 0;
        if (ParseDpi(option, &dpi)) previous = {dpi, dpi};
        pairs.push_back(previous);
    }
    // Stored only once complete; a failed option list leaves m_built false and the next query
    // tries again.
    m_pairs = std::move(pairs);
    m_built = true;
    return true;
}

std::vector<BYTE> CDevCap_EnumResolutions::Pairs() const
{
    std::vector<BYTE> bytes(m_pairs.size() * kPairSize);
    for (size_t i = 0; i < m_pairs.size(); ++i) {
        std::memcpy(bytes.data() + i * kPairSize, &m_pairs[i].first, 4);
        std::memcpy(bytes.data() + i * kPairSize + 4, &m_pairs[i].second, 4);
    }
    return bytes;
}

bool CDevCap_EnumResolutions::Compute(WORD, void* output, DWORD outputSize, DWORD, DWORD* result)
{
    if (!BuildList()) return false;
    // Without a buffer only the count is wanted and outputSize is not looked at. Three pairs need
    // 24 bytes; a smaller buffer fails before anything is written.
    if (output) {
        const std::vector<BYTE> bytes = Pairs();
        if (bytes.size() > outputSize) return false;
        if (!bytes.empty()) std::memcpy(output, bytes.data(), bytes.size());
    }
    *result = static_cast<DWORD>(m_pairs.size());
    return true;
}

bool CDevCap_EnumResolutions::ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize,
                                                      DWORD oldValue, DWORD* result, INT32 target)
{
    if (!Compute(cap, output, outputSize, oldValue, result)) return false;
    // The caller's answer is already complete here, so the result of the store is ignored.
    if (m_cache) {
        const std::vector<BYTE> bytes = Pairs();
        (void)StoreLongTerm(DC_ENUMRESOLUTIONS, bytes.data(), static_cast<DWORD>(m_pairs.size()), target);
    }
    return true;
}

bool CDevCap_EnumResolutions::Refresh(WORD cap, INT32, bool)
{
    DWORD count = 0;
    std::u16string name;
    // The null output makes Compute build the list and count it without copying.
    if (!m_cache || !Compute(cap, nullptr, 0, 0, &count) || !GetLongTermName(cap, name)) return false;
    const std::vector<BYTE> bytes = Pairs();
    return m_cache->WritePrinterEntry(name, bytes.data(), static_cast<DWORD>(bytes.size()), count, false);
}

bool CDevCap_EnumResolutions::TryLongTerm(WORD cap, void* output, DWORD outputSize, DWORD, DWORD* result,
                                          INT32 pass)
{
    std::u16string name;
    if (!UsesStoredAnswers(pass) || !GetLongTermName(cap, name)) return false;
    return ReadEntry(false, cap, name, output, outputSize, result);
}

bool CDevCap_EnumResolutions::GetEntryName(WORD, std::u16string& name)
{
    name = u"DC_ENUMRESOLUTIONS";
    return true;
}

DWORD CDevCap_EnumResolutions::GetDataSize(WORD, DWORD count)
{
    return count * kPairSize;
}

} // namespace Zqpf

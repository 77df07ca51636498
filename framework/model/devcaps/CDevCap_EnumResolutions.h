#pragma once
// CDevCap_EnumResolutions: DC_ENUMRESOLUTIONS, the resolutions of the printer.

#include "framework/model/devcaps/CDevCaps.h"

#include <utility>
#include <vector>

namespace Zqpf {

// The list is built once, at the first Compute: one (x, y) pair of 32-bit dots per inch per
// option of "Resolution" (GetOptionNames, selection 0), in option order: "DPI600" (600, 600),
// "DPI1200" (1200, 1200), "DPI300" (300, 300), "DPI200" (200, 200); another keyword of the
// form "DPI" and a decimal number gives that number in both directions, and any other repeats
// the pair before it ((0, 0) for the first). The answer writes the pairs (8 bytes each) and
// gives their count. Entry "DC_ENUMRESOLUTIONS".
//
// Its printer copy is written by every refresh (whatever the target and the change flags) and
// read in the unbound pass without a freshness test; the bound pass computes.
class CDevCap_EnumResolutions : public CDevCaps
{
public:
    CDevCap_EnumResolutions(IDeviceModelMgr* manager, CDevCapsCache* cache)
        : CDevCaps(manager, cache, kListReturnCode)
    {
    }
    bool Refresh(WORD cap, INT32 target, bool onlyWhenChanged) override;
    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
    bool ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                                 INT32 target) override;
    bool GetEntryName(WORD cap, std::u16string& name) override;
    DWORD GetDataSize(WORD cap, DWORD count) override;
    bool TryLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                     INT32 pass) override;

    const std::vector<std::pair<INT32, INT32>>& GetResolutions() const { return m_pairs; }

private:
    bool BuildList();
    std::vector<BYTE> Pairs() const;

    bool m_built = false;
    std::vector<std::pair<INT32, INT32>> m_pairs;
};

} // namespace Zqpf

#pragma once
// CDevCap_xxxExtentCaps: DC_MINEXTENT and DC_MAXEXTENT, the smallest and largest paper.

#include "framework/model/devcaps/CDevCaps.h"

#include <utility>
#include <vector>

namespace Zqpf {

// The extent list is built once, at the first Compute: the options of "PaperSize"
// (GetOptionNames with selection 1) whose "PaperDimension" attribute is exactly 8 bytes give
// (width / 100, length / 100) in tenths of a millimetre, in option order. The maximum takes
// the largest width and the largest length separately, the minimum the smallest of each, each
// compared as a 16-bit value (the maximum starts at 0, the minimum at 65535); the answer is
// length * 65536 + width, so an empty list gives 0 and 0xFFFFFFFF. A failed option list leaves
// the query unanswered (and is tried again at the next query).
//
// Entries "DC_MINEXTENT" and "DC_MAXEXTENT". Both are value answers: the output buffer is
// neither read nor written, and only "Result" is stored. The change flag is "CapsExtentChanged";
// a long-term store writes the maximum and then, if that succeeded, the minimum.
class CDevCap_xxxExtentCaps : public CDevCaps
{
public:
    CDevCap_xxxExtentCaps(IDeviceModelMgr* manager, CDevCapsCache* cache) : CDevCaps(manager, cache, 0) {}
    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
    bool ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                                 INT32 target) override;
    bool GetEntryName(WORD cap, std::u16string& name) override;
    bool IsChanged(WORD cap, INT32 target) override;

    // The list (for tests), empty before the first successful Compute.
    const std::vector<std::pair<INT32, INT32>>& GetExtents() const { return m_extents; }

private:
    bool BuildList();
    DWORD Extent(bool maximum) const;

    bool m_built = false;
    std::vector<std::pair<INT32, INT32>> m_extents;
};

} // namespace Zqpf

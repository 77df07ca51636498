#pragma once
// CDevCap_InputBinCaps: DC_BINS and DC_BINNAMES, the paper sources of the printer.

#include "framework/model/devcaps/CDevCaps.h"

#include <string>
#include <utility>
#include <vector>

namespace Zqpf {

// The bin list is built once, at the first Compute, in this order (the option of a feature is
// its current option):
//   1. When "PaperTraySelectionMethod" can be read and is not "Application": the form-source bin
//      15, named by the display name of the option "FormSource" of "DefaultSource".
//   2. Each option of "InputBin" (GetOptionNames, selection 0) whose "*DdmMap:" attribute is a
//      16-bit number ("0x" hexadecimal, else decimal) and whose display name can be read gives
//      an entry (that number, the display name). A failed option list leaves the query
//      unanswered.
//   3. When "DevmodeEmulation" is "On" and the driver configuration's merge policy gives bin
//      pairs {driver value, Windows value} (GetChangedBinPairs), the entries of step 2 are
//      remapped: those whose identifier is no pair's Windows value stay; then, for each pair in
//      order, the first entry of step 2 with the pair's driver value comes again with the
//      Windows value as identifier.
//   4. The bins the constraint rules hide go: every entry whose identifier is the "*DdmMap:"
//      number of an "InputBin" option with level HIDE (hidden_options.h), the form-source
//      entry included.
// DC_BINS answers the identifiers (16 bits each), DC_BINNAMES the names in slots of 24 wide
// characters (a longer name is cut to 23); both give the count. Entries "DC_BINS" and
// "DC_BINNAMES"; the change flag is "CapsInputBinsChanged"; a long-term store writes both.
class CDevCap_InputBinCaps : public CDevCaps
{
public:
    static constexpr WORD kFormSourceBin = 15;

    CDevCap_InputBinCaps(IDeviceModelMgr* manager, CDevCapsCache* cache)
        : CDevCaps(manager, cache, kListReturnCode)
    {
    }
    bool Handles(WORD cap) override;
    bool Compute(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result) override;
    bool ComputeAndStoreLongTerm(WORD cap, void* output, DWORD outputSize, DWORD oldValue, DWORD* result,
                                 INT32 target) override;
    bool GetEntryName(WORD cap, std::u16string& name) override;
    DWORD GetDataSize(WORD cap, DWORD count) override;
    bool IsChanged(WORD cap, INT32 target) override;

    // The bin pairs {driver value, Windows value} of the driver configuration's merge policy (the
    // manager's, else the one of the printer's ".cfg" file, read for this answer), appended to
    // `pairs` in the policy's order; pairs beyond 16 bits are left out. False when there are
    // none.
    virtual bool GetChangedBinPairs(std::vector<std::pair<WORD, WORD>>& pairs);

    using CEntry = std::pair<WORD, std::u16string>;
    // Step 3 over the entries of step 2.
    static std::vector<CEntry> RemapBins(const std::vector<CEntry>& entries,
                                         const std::vector<std::pair<WORD, WORD>>& pairs);

    const std::vector<CEntry>& GetBins() const { return m_bins; }

private:
    bool BuildList();
    // The 16-bit "*DdmMap:" number of an "InputBin" option.
    bool DdmNumber(const std::string& option, WORD* number);
    // Fills the answer of `cap` into `output` (when given); false when it does not fit.
    bool Fill(WORD cap, void* output, DWORD outputSize) const;

    bool m_built = false;
    std::vector<CEntry> m_bins;
};

} // namespace Zqpf

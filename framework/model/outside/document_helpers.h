#pragma once
// Switches of the settings model that the texts of a job depend on: the application prefixes
// removed from document names, and whether header and footer fields or a watermark are
// printed.
//
// They only read the model (IDeviceModelMgr) and never fail loudly: an option that cannot be
// read counts as empty. No state.

#include <string>
#include <vector>

namespace Zqpf {

class IDeviceModelMgr;

// The application prefixes, in the option order of the pseudo-feature "ExePrefixInfo": each
// option's first "*Description:" value, converted from UTF-8. Options without the attribute add
// nothing. `prefixes` is cleared first.
void GetExePrefixList(IDeviceModelMgr* model, std::vector<std::u16string>& prefixes);

// When "RemoveAppNamefromDocName" (spelled so) reads "On", removes from the front of
// `documentName` the first prefix in option order with which it begins (exact, case-sensitive);
// at most one prefix goes, and an empty prefix matches at once and removes nothing. A null
// model, another value or no match leave the name unchanged.
void RemoveAppNameFromDocName(IDeviceModelMgr* model, std::u16string& documentName);

// True when any of "HFUserNameToPrint", "HFUserIDToPrint", "HFDocNameToPrint",
// "HFPageNumberToPrint", "HFDateToPrint" and "HFTimeToPrint" reads "On"; false for a null model.
bool IsHeaderFooterPrinted(IDeviceModelMgr* model);

// True when "wmName" reads as a non-empty UTF-16 text; false for a null model.
bool IsWatermarkSelected(IDeviceModelMgr* model);

} // namespace Zqpf

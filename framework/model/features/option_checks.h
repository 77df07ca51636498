#pragma once
// Questions about the current state of options, asked through the data-manager facade (or the
// settings model), and two writers.
//
// Is a feature at an option; may the user change it under the administrator's customisation;
// does a constraint hide an option; is the current option still offered; put every feature of
// a dialog group back to its default; write a block of name and value pairs into the model.
// The sheets, the feature controls, the device model manager's print preparation and the
// document events call them.
//
// No function raises an error: a failed read counts as not at that option, not hidden or
// without a default, and a failed set is ignored. No state of their own; the caller's thread.

#include "platform/types.h"

#include <span>
#include <string>
#include <utility>
#include <vector>

namespace Zqpf {

class IDataMgr;
class IDeviceModelMgr;

// The pairs of a pair block: zero-terminated 8-bit texts in pairs, name then value, one pair
// after the other. An empty name ends the block early; so does the end of the bytes: a name or
// value whose zero does not lie within the block is not read (nor the pair it belongs to).
std::vector<std::pair<std::string, std::string>> ParsePairBlock(std::span<const BYTE> block);

// Sets each pair of the block of `count` bytes at `block` in the model (SetOptionString), in
// order. Nothing happens without a model or a block.
void SetTempValuesFromPairs(IDeviceModelMgr* model, DWORD count, const BYTE* block);

// The feature's current option is exactly `option` (a failed read: false).
bool IsCurrentOption(IDataMgr* facade, const std::string& feature, const std::string& option);

// Whether setting `feature` to `option` is allowed by the customisation. Always on a driver
// that is not customised, and when the feature already has the option. Otherwise not when
// the feature is fixed to another option, nor when the change would move a fixed feature off
// the option it is fixed to: a feature named by the solutions of the constraint check when that
// refuses, dims or hides the option (actions 6, 9, 10), or by the final settings of the change.
bool IsChangeAllowedByCustomize(IDataMgr* facade, const std::string& feature, const std::string& option);

// A constraint hides the option: the handler's option levels of the feature give it level 5.
bool IsOptionHidden(IDataMgr* facade, std::string feature, std::string option);

// The current option is hidden (a failed read: false).
bool IsCurrentOptionHidden(IDataMgr* facade, const std::string& feature);

// The current option (empty when it cannot be read) is among the feature's options.
bool IsCurrentOptionListed(IDataMgr* facade, const std::string& feature);

// Sets every feature bound to the layout entry's child items, and to theirs (depth first), to
// its "DefaultOption". An entry the layout does not know changes nothing; an item met again
// below itself is not walked again. True.
bool ResetGroupToDefault(IDataMgr* facade, const std::string& entry);

} // namespace Zqpf

#pragma once
// The translation between the identifiers that programs outside the driver use on the settings
// interface (interface identifiers) and the setting identifiers the adapters serve.
//
// A constant table of 16 groups, each a range of interface identifiers with the pairs
// (interface identifier, setting identifier) that lie in it, 1248 pairs in all; no identifier
// of either side occurs twice. The groups are kept in their fixed order, which is not the
// numeric order of their ranges (4097 to 4129 stands sixth); no two ranges overlap.

#include "platform/types.h"

namespace Zqpf {

// The setting identifier of an interface identifier: looked up among the pairs of the first
// group whose range holds it; 0 when no range holds it or its group has no such pair.
WORD TranslateDdmId(WORD interfaceId);

// The interface identifier of a setting identifier: the first pair, group by group in table
// order, whose setting identifier it is; 0 when none is (and for 0).
WORD ReverseTranslateDdmId(WORD settingId);

} // namespace Zqpf

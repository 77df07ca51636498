#pragma once
// How the device description names its resource libraries.
//
// The top-level pseudo feature "RESDLL" has one "*Option:" per library set; each option's
// "*Name:" holds a library list: one library file name, or several separated by "," (each
// trimmed of blanks), looked for in that order. The top-level entries "*DefaultStringDLL:" and
// "*DefaultLayoutDLL:" name the options of the default string and layout libraries. Elsewhere a
// value refers to a text or template by a resource reference: any text, "RESDLL.", an option
// name, ".", and the id in decimal ("RESDLL.StringRes.4011").
//
// Nothing here throws for a missing entry or a bad reference; they answer false.

#include "platform/types.h"

#include <string>
#include <string_view>
#include <vector>

namespace Zqpf {

class CDXDAccess;
class CDeviceDescription_PlugIn;

// The names of a library list in order, each trimmed of leading and trailing blanks; empty
// names (",," or a trailing ",") are left out.
std::vector<std::u16string> SplitLibraryList(std::u16string_view libraryList);

// The default library list of `kind`: "String" reads "*DefaultStringDLL:", "Layout"
// "*DefaultLayoutDLL:"; the first such top-level entry names an option of "RESDLL", whose first
// "*Name:" is the list (UTF-8 to wide). True and `out` set; false, `out` untouched, for any
// other kind, when a step is missing or when the list is empty. The answer of each kind is kept for the
// process after its first success and given from there afterwards (the process has one description); a
// failure keeps nothing, so the next call asks the description again. Thread-safe.
bool GetDefaultResourceDLL(const CDXDAccess& access, std::string_view kind, std::u16string& out);
// The same over a CDXDAccess made for `description` (null: false).
bool GetDefaultResourceDLLFromDescription(const CDeviceDescription_PlugIn* description, std::string_view kind,
                                          std::u16string& out);

// Resolves a resource reference in `text`: from the first "RESDLL." the option name runs to
// the next "." and the id text is everything after that dot. True when the top-level feature
// "RESDLL" has an "*Option:" of that name and the id text is an unsigned decimal number
// (digits only, no overflow; an empty id text gives 0); then `id` is the number and
// `libraryList` the option's first "*Name:" value (UTF-8 to wide), or left as it was when the
// option has no "*Name:". False, both outputs untouched, otherwise ("RESDLL.Missing.12" without
// that option, "RESDLL.StringRes.12a", "RESDLL.StringRes" without a dot after the option).
bool ResolveResourceReference(const CDXDAccess& access, std::string_view text, std::u16string& libraryList,
                              UINT32& id);

} // namespace Zqpf

#pragma once
// The pass over settings the administrator locked, which follows every checked change
// (CCstHandler::ApplyChange).
//
// The administrator's customisation may fix a feature to one option ("*CustomizeFlag:
// NotChange", CCustomizeInfo). The description's rules know nothing of it, so a change they
// accept may need a fixed feature to move. After the handler's ChangeOption, when the model
// has loaded customisation data, the pass splits the final solutions into the pairs it may set
// and the fixed features they would move:
//   - nothing blocked: the change stands as it is;
//   - an orientation change that moves the margin shift stands whatever is locked;
//   - an N-up change ("MultipleUp") that would move a fixed "ImageOrder" stands without that
//     pair when keeping "ImageOrder" where it is conflicts with none of the other pairs;
//   - otherwise the change is refused with a warning (the installable-option warning when a
//     blocked feature is an option of "InstallableOptionList"), and a paper-size change whose
//     committed paper the locks no longer allow gets a fallback: the default paper size when it
//     is allowed, else the first allowed one; the solutions then hold only that pair, marked as
//     the replacement to write although the change failed.
// An option is allowed when its level (GetOptionConstraints) lets a change through, and when
// the levels of the causes of its check do too.
//
// Each helper takes the handler first (any handler: a specialised one's operations take part)
// and reads the settings through the handler's trial view, whose overlay it leaves empty when it
// used it. No state; one thread at a time.

#include "platform/types.h"

#include <string>
#include <utility>
#include <vector>

namespace Zqpf {

class CFinalSolutionsInfo;
class ICstHandler;

using CLockedPairs = std::vector<std::pair<std::string, std::string>>;

// True when the change may be applied as *solutions now says (see above).
bool ResolveLockedSettings(ICstHandler* handler, PVOID reserved1, INT reserved2, const std::string& feature,
                           CFinalSolutionsInfo* solutions);
// Moves every pair of *allowed whose feature is fixed to another option out, appending its
// feature to *blocked; true when something was blocked.
bool SplitLockedSolutions(ICstHandler* handler, CLockedPairs* allowed, std::vector<std::string>* blocked);
// Whether the allowed pairs can be set while the blocked features keep their current options.
bool RetryKeepingLocked(ICstHandler* handler, PVOID reserved1, INT reserved2,
                        const std::vector<std::string>& blocked, const CLockedPairs& allowed);
// Whether the option is allowed by its level and its check's causes by theirs (the check
// clears the trial overlay after it when `reset`).
bool CanSetOption(ICstHandler* handler, PVOID reserved1, INT reserved2, const std::string& feature,
                  const std::string& option, bool reset);
// Whether the option's level among its feature's option constraints lets a change through
// (an option without a level does).
bool IsOptionAllowedByLevel(ICstHandler* handler, PVOID reserved1, INT reserved2, const std::string& feature,
                            const std::string& option);
// Sets the warning flag, and the installable-option flag when a blocked feature is an option of
// "InstallableOptionList".
void FlagLockedWarning(ICstHandler* handler, CFinalSolutionsInfo* solutions,
                       const std::vector<std::string>& blocked);
// The paper size to fall back to when the committed one is no longer allowed: true with a
// non-empty option.
bool FindFallbackPaperSize(ICstHandler* handler, std::string& option);
// The first paper size, in the model's order, that is allowed.
bool FindFirstAllowedPaperSize(ICstHandler* handler, std::string& option);

} // namespace Zqpf

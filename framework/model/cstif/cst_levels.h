#pragma once
// The action values of the description's constraint rules, which are also the levels the
// constraint records report to the controls. Compared as integers: larger is stronger.
//   0 NORMAL          a pure condition; never fires by itself
//   1 SILENTCHANGE    the rule's changes are applied without a message
//   2 CHANGE          applied, then the change is reported
//   3 SELECTIONCHANGE the user confirms before it is applied
//   4 SELECTION       the user always confirms
//   5 MARKED          fires (text, changes and causes recorded) without raising the level
//   6 NOTALLOW        the change is refused
//   7 SHOW, 8 CHECKED display marks for the controls; the change is allowed
//   9 DIMOUT          refused; the control dims the option or feature
//  10 HIDE            refused; the control hides the option or feature
// Values 1 to 4 are the change actions; 6, 9 and 10 forbid a change. A rule whose action word
// the engine does not know gets 11: it is stronger than every known action and refuses, so a
// misspelt rule can never let a change through.

#include "platform/types.h"

namespace Zqpf {

inline constexpr INT kCstNormal = 0;
inline constexpr INT kCstSilentChange = 1;
inline constexpr INT kCstChange = 2;
inline constexpr INT kCstSelectionChange = 3;
inline constexpr INT kCstSelection = 4;
inline constexpr INT kCstMarked = 5;
inline constexpr INT kCstNotAllow = 6;
inline constexpr INT kCstShow = 7;
inline constexpr INT kCstChecked = 8;
inline constexpr INT kCstDimOut = 9;
inline constexpr INT kCstHide = 10;
inline constexpr INT kCstUnknownAction = 11;

// From this level on a level refuses; a forced level below it never replaces a refusing one.
inline constexpr INT kCstLevelRefusing = kCstNotAllow;

// True for the change actions, 1 to 4.
constexpr bool IsCstChangeAction(INT action)
{
    return action >= kCstSilentChange && action <= kCstSelection;
}

// True for the actions that let a change through: 0 to 5, 7 and 8. False for the refusing
// actions 6, 9 and 10, and for any value outside the table (an unknown action refuses).
constexpr bool IsCstChangeAllowed(INT action)
{
    return action >= kCstNormal && action <= kCstChecked && action != kCstNotAllow;
}

} // namespace Zqpf

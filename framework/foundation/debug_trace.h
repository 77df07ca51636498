#pragma once
// DebugTrace: the plug-in's developer trace lines (the UI commands' "UICommand:" lines, for
// instance). A line is formatted into a buffer of 264 characters and dropped: the trace keeps no
// log, so nothing a caller formats leaves the process.
//
// The format is the wide printf form the callers use: %s a wide text (null prints "(null)"), %S a
// narrow text, %c a wide character, %d and %i signed, %u unsigned, %x and %X hexadecimal (with an
// "l" or "ll" before the letter for long and 64-bit values), %% a percent sign. Any other
// conversion is kept as written and takes no argument.

#include "platform/types.h"

namespace Zqpf {

inline constexpr size_t kDebugTraceBuffer = 264;
inline constexpr size_t kDebugTraceLine = 260;

// True when the formatted line fits in 260 characters (the rest is cut).
bool DebugTrace(const WCHAR* format, ...);

} // namespace Zqpf

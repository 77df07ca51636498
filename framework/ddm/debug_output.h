#pragma once
// A message for the debugger: a wide text formatted with printf rules, as the wide printf
// family of the system reads them ("%s" a wide text, "%hs" a narrow one, "%c" a wide
// character; numbers with their flags, width, precision and length; "%n" writes nothing and
// takes no argument's place of its own).

#include "platform/types.h"

namespace Zqpf {

// The longest message, in characters; a longer one is cut there.
inline constexpr size_t kDebugOutputLimit = 260;

// Formats the message and passes it to OutputDebugStringW; true when it fitted the limit,
// false when it was cut or `format` is null (then nothing is passed on).
bool DebugOutput(LPCWSTR format, ...);

} // namespace Zqpf

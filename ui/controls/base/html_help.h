#pragma once
// The HTML Help function the controls show their help with: the wide help function of the HTML
// Help control (ordinal 15 of the module that its class registers as its in-process server),
// loaded at the first call and kept for the process.

#include "platform/types.h"

#include <string>

namespace Zqpf {

// The help function's answer; null when the control is not installed.
HWND CallHtmlHelp(HWND caller, const std::u16string& file, UINT command, DWORD_PTR data);

} // namespace Zqpf

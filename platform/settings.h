#pragma once
// Machine settings of the platform layer: the answers that a real system would give from its
// own configuration (the ANSI code page, the OS version class, the user name, ...).
//
// A setting is looked up first among the overrides of this process (set by tests or by a
// program's options), then in the environment as "PLV_" followed by the name in upper case
// ("AnsiCodePage" -> PLV_ANSICODEPAGE). Callers give the default that applies when neither
// holds a value. Overrides are cleared by PlvResetProcessState().

#include "platform/types.h"

#include <optional>
#include <string>
#include <string_view>

std::optional<std::string> PlvGetSetting(std::string_view name);
std::string PlvGetSettingOr(std::string_view name, std::string_view fallback);
// The setting read as an unsigned decimal or 0x-prefixed hexadecimal number; the fallback
// when it is missing or not a number.
DWORD PlvGetSettingDword(std::string_view name, DWORD fallback);

// Overrides for this process; thread-safe.
void PlvSetSetting(std::string_view name, std::string_view value);
void PlvClearSetting(std::string_view name);

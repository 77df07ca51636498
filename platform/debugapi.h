#pragma once
// The debugger's output. No debugger is attached to a process here: the text goes to standard
// error when the setting "DebugOutput" (platform/settings.h) is 1, and is dropped otherwise.

#include "platform/types.h"

void OutputDebugStringW(LPCWSTR text);
void OutputDebugStringA(LPCSTR text);

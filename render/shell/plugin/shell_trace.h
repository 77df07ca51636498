#pragma once
// The plug-in shell's dumps into the framework's trace log: a heading, the public DEVMODE (or
// "lpDevmode = NULL") and, with the private-DEVMODE bit of the trace mask, the settings of the
// model. Each is written only when its category bit is set in the trace mask.

#include "platform/devmode.h"
#include "platform/types.h"

#include <cstddef>
#include <string_view>

namespace Zqpf {
class IDeviceModelMgr;
}

// Categories of the shell's dumps.
inline constexpr DWORD kTraceMergeOut = 0x10000;
inline constexpr DWORD kTraceConvertIn = 0x20000;
inline constexpr DWORD kTraceEnablePDEV = 0x40000; // also GetPDEVAdjustment
inline constexpr DWORD kTraceStartDoc = 0x100000;
inline constexpr DWORD kTraceStartPage = 0x200000;

bool ShellTraceOn(DWORD category);
// The heading, the public DEVMODE and (bit 4) the model's private settings.
void TraceSettings(DWORD category, std::string_view heading, const DEVMODEW* devmode,
                   Zqpf::IDeviceModelMgr* model);
// The heading, the public DEVMODE, and the private parts given, each after its own label (an
// empty label writes no part), in hexadecimal lines of 16 bytes: as many as a part's size field
// says, never more than `room`.
void TraceDevmodes(DWORD category, std::string_view heading, const DEVMODEW* devmode, std::string_view firstLabel,
                   const void* firstPart, std::string_view secondLabel, const void* secondPart, size_t room);

/*
 * Both dump functions test their category before they build a log object, so a dump that is
 * switched off does nothing more. Past the test one local CLog takes the heading, the public
 * DEVMODE and then either the model's settings or the private parts as raw bytes, and a flush ends
 * the dump.
 */
#include "render/shell/plugin/shell_trace.h"

#include "framework/foundation/CLog.h"
#include "framework/model/devmode/log_dumps.h"

#include <cstdio>
#include <cstring>

namespace {

using Zqpf::CLog;

void WriteDevmode(CLog& log, const DEVMODEW* devmode)
{
    if (devmode) CLog::DumpPublicDevmode(log, devmode);
    else log << "lpDevmode = NULL\n";
}

// A private part as its header's size says, never beyond `room` bytes.
void WritePart(CLog& log, std::string_view label, const void* part, size_t room)
{
    log << label << '\n';
    if (!part) {
        log << "NULL\n";
        return;
    }
    DWORD size = 0;
    // Copied, since the part need not be aligned for a DWORD; with `room` under four bytes the
    // size stays 0 and no bytes are printed.
    if (room >= sizeof size) std::memcpy(&size, part, sizeof size);
    if (size > room) size = DWORD(room);
    const auto* bytes = static_cast<const BYTE*>(part);
    char hex[4];
    for (DWORD i = 0; i < size; ++i) {
        std::snprintf(hex, sizeof hex, "%02X", bytes[i]);
        // The line breaks after each sixteenth byte and after the last: 18 bytes give lines of 16
        // and 2.
        log << hex << ((i % 16 == 15 || i + 1 == size) ? '\n' : ' ');
    }
}

} // namespace

bool ShellTraceOn(DWORD category)
{
    return (CLog::GetTraceMask() & category) != 0;
}

void TraceSettings(DWORD category, std::string_view heading, const DEVMODEW* devmode, Zqpf::IDeviceModelMgr* model)
{
    if (!ShellTraceOn(category)) return;
    CLog log;
    log << heading << '\n';
    WriteDevmode(log, devmode);
    // The private settings need their own mask bit as well as the caller's category.
    if (model && ShellTraceOn(CLog::kTracePrivateDevmode)) Zqpf::DumpPrivateDevmode(log, model);
    log << std::flush;
}

void TraceDevmodes(DWORD category, std::string_view heading, const DEVMODEW* devmode, std::string_view firstLabel,
                   const void* firstPart, std::string_view secondLabel, const void* secondPart, size_t room)
{
    if (!ShellTraceOn(category)) return;
    CLog log;
    log << heading << '\n';
    WriteDevmode(log, devmode);
    if (!firstLabel.empty()) WritePart(log, firstLabel, firstPart, room);
    if (!secondLabel.empty()) WritePart(log, secondLabel, secondPart, room);
    log << std::flush;
}

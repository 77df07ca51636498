#pragma once
// The words the main job prints beside the numbers a printer and the device-communication
// library answer: the Host Resources and Printer MIBs' meanings of states, error bits, levels
// and alerts, and the library's answer codes.

#include <cstddef>
#include <string>

namespace plvhost {

// "<n> (<meaning>)" for a number with a known meaning, else "<n>".
std::string CommNumber(int value, const char* meaning);

// What an answer code of the device-communication library means when `step` (a PSW function's
// name) answered it; never empty.
std::string CommAnswerMeaning(const char* step, int status);

// hrPrinterStatus: other, unknown, idle, printing, warmup; null for any other value.
const char* PrinterStatusWord(int status);
// hrDeviceStatus: unknown, running, warning, testing, down; null for any other value.
const char* DeviceStatusWord(int status);
// The bits set in the first bytes of hrPrinterDetectedErrorState, in words separated by ", "
// ("no error" when none is set; a bit the MIB does not name as "bit <n>").
std::string ErrorStateWords(const unsigned char* bytes, size_t count);
// A level of the Printer MIB: -1 other, -2 unknown, -3 some remaining (`level`) or, for a
// capacity, -1 other and -2 unknown; null for any other value.
const char* LevelWord(int value, bool level);
// A sub-unit's status of the Printer MIB (its availability and its alert, off-line and
// transition bits), in words.
std::string SubUnitStatusWords(int status);
// prtAlertSeverityLevel, prtAlertGroup and prtAlertCode; null for a value the MIB does not name.
const char* AlertSeverityWord(int severity);
const char* AlertGroupWord(int group);
const char* AlertCodeWord(int code);

} // namespace plvhost

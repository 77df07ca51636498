/*
 * Decides whether a printer speaks PostScript through a chain of spooler queries, each needing the
 * result of the one before. The name, widened, opens the printer; the open handle yields the
 * driver's version and the port; the port, with the name as it was given, lets DeviceCapabilitiesA
 * list the personalities. A step that fails ends the chain with false, so callers cannot tell a
 * failed query from a printer of another kind.
 */
#include "ddmif/escape/postscript_printer.h"
#include "ddmif/printer_reads.h"

#include "platform/codepage.h"
#include "platform/devcaps.h"
#include "platform/printer_dc.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace plvddm {

namespace {

constexpr size_t kMaxPrinterName = 259;
constexpr size_t kPersonalitySlot = 32;

// The length passed is -1, so `needed` counts the terminator: "abc" gives 4 and the result is cut
// to 3. Failure (0) and an empty text (1) both come back as an empty string.
std::u16string Widen(const char* text)
{
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    if (needed <= 1) return {};
    std::u16string wide(static_cast<size_t>(needed), u'\0');
    if (MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), needed) != needed) return {};
    wide.resize(static_cast<size_t>(needed - 1));
    return wide;
}

} // namespace

bool IsPostScriptPrinter(const char* printerName)
{
    if (!printerName || strnlen(printerName, kMaxPrinterName + 1) > kMaxPrinterName) return false;
    const std::u16string name = Widen(printerName);
    if (name.empty()) return false;
    CPrinter printer;
    if (!OpenPrinterW(name.c_str(), &printer.handle, nullptr)) {
        printer.handle = nullptr;
        return false;
    }
    const std::vector<BYTE> driver = ReadLevel([&](BYTE* buffer, DWORD size, DWORD* needed) {
        return GetPrinterDriverW(printer.handle, nullptr, 3, buffer, size, needed);
    });
    if (driver.size() < sizeof(DRIVER_INFO_3W) ||
        reinterpret_cast<const DRIVER_INFO_3W*>(driver.data())->cVersion != 3)
        return false;
    const std::vector<BYTE> info = ReadLevel([&](BYTE* buffer, DWORD size, DWORD* needed) {
        return GetPrinterW(printer.handle, 2, buffer, size, needed);
    });
    if (info.size() < sizeof(PRINTER_INFO_2W)) return false;
    // pPortName points into the block that `info` owns, so `info` has to live until the port is
    // converted.
    const LPWSTR port = reinterpret_cast<const PRINTER_INFO_2W*>(info.data())->pPortName;
    if (!port) return false;
    // A failed size query becomes an empty string here, which the next test refuses.
    std::string ansiPort(static_cast<size_t>(std::max(0, WideCharToMultiByte(CP_ACP, 0, port, -1, nullptr, 0,
                                                                             nullptr, nullptr))),
                         '\0');
    if (ansiPort.empty() ||
        WideCharToMultiByte(CP_ACP, 0, port, -1, ansiPort.data(), int(ansiPort.size()), nullptr, nullptr) <= 0)
        return false;
    const int count = DeviceCapabilitiesA(printerName, ansiPort.c_str(), DC_PERSONALITY, nullptr, nullptr);
    if (count == -1 || count <= 0) return false;
    std::vector<char> personalities(size_t(count) * kPersonalitySlot, '\0');
    if (DeviceCapabilitiesA(printerName, ansiPort.c_str(), DC_PERSONALITY, personalities.data(), nullptr) <= 0)
        return false;
    // Compares 11 bytes, terminator included, so a longer name that merely starts with
    // "PostScript" does not match. Only the first slot is looked at.
    return std::memcmp(personalities.data(), "PostScript", sizeof("PostScript")) == 0;
}

} // namespace plvddm

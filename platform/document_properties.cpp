/*
 * Asks a printer driver for its DEVMODE, or just for the size of one, without showing a dialog.
 * The wide function does the work: it finds the driver's configuration module through the spooler,
 * loads it and calls its DrvDocumentPropertySheets, first for the size and then with buffers. The
 * ANSI function widens its arguments, goes through the wide one and narrows the result. The two
 * converters between them re-encode the device and form names, adjust dmSize and move all other
 * bytes unchanged, so the ANSI form is 64 bytes shorter.
 */
#include "platform/document_properties.h"

#include "platform/api_guard.h"
#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/module.h"
#include "platform/spooler.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace {

// A name has 32 characters: 64 bytes wide, 32 bytes in ANSI. Two names at 32 bytes saved each make
// the 64 that separates the sizes of the two forms.
constexpr DWORD kWideNames = 2 * CCHDEVICENAME;      // both names' bytes in the wide form
constexpr DWORD kWideFormName = 102;                 // dmFormName in the wide form
// The fields between the names take 38 bytes in both forms: 102 - 64 and 70 - 32.
constexpr DWORD kAnsiFormName = 70;                  // and in the ANSI form
constexpr DWORD kMinWidePublic = kWideFormName + 64; // up to the end of the form name
constexpr DWORD kMaxWidePublic = sizeof(DEVMODEW);

// Copied bytewise because the buffers come as BYTE pointers with no promise of alignment.
WORD U16(const BYTE* p)
{
    WORD v;
    std::memcpy(&v, p, 2);
    return v;
}

void PutU16(BYTE* p, WORD v)
{
    std::memcpy(p, &v, 2);
}

// A name of 32 wide characters at `from` into 32 bytes at `to`, NUL-padded; the last byte stays
// NUL so that the name stays a string whatever it held.
bool Narrow32(const BYTE* from, BYTE* to)
{
    // One element more than the field holds, so a name that fills all 32 characters without a NUL
    // still ends in one.
    WCHAR name[CCHDEVICENAME + 1] = {};
    std::memcpy(name, from, kWideNames);
    std::memset(to, 0, CCHDEVICENAME);
    if (name[0] == 0) return true;
    // A wide character can need several bytes in the ANSI code page, so the text is converted with
    // room to spare and cut afterwards.
    char text[4 * CCHDEVICENAME] = {};
    const int n = WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof(text), nullptr, nullptr);
    if (n <= 0) return false;
    std::memcpy(to, text, std::min<size_t>(std::strlen(text), CCHDEVICENAME - 1));
    return true;
}

// The reverse of Narrow32: 32 bytes, with or without a NUL, into 64. At most 31 characters are
// kept, so the last one stays NUL.
bool Widen32(const BYTE* from, BYTE* to)
{
    char name[CCHDEVICENAME + 1] = {};
    std::memcpy(name, from, CCHDEVICENAME);
    std::memset(to, 0, kWideNames);
    if (name[0] == 0) return true;
    WCHAR text[CCHDEVICENAME + 1] = {};
    const int n = MultiByteToWideChar(CP_ACP, 0, name, -1, text, CCHDEVICENAME + 1);
    if (n <= 0) return false;
    std::memcpy(to, text, std::min<size_t>(std::char_traits<char16_t>::length(text), CCHDEVICENAME - 1) * 2);
    return true;
}

// Releases the module on each return path. The driver's entry point is valid only while the
// CModulePtr lives.
struct CModuleFree
{
    void operator()(HMODULE m) const { FreeLibrary(m); }
};
using CModulePtr = std::unique_ptr<std::remove_pointer_t<HMODULE>, CModuleFree>;

LONG Fail(DWORD error)
{
    SetLastError(error);
    return -1;
}

} // namespace

// `wide` must hold `size` bytes and `ansi` have room for size - 64.
BOOL PlvDevmodeWideToAnsi(const BYTE* wide, DWORD size, BYTE* ansi)
{
    if (!wide || !ansi || size < kMinWidePublic) return FALSE;
    const DWORD publicPart = U16(wide + offsetof(DEVMODEW, dmSize));
    const DWORD extra = U16(wide + offsetof(DEVMODEW, dmDriverExtra));
    // The structure must account for its size exactly: a public part of 220 with 100 driver bytes
    // passes only with a size of 320. The copies below rely on this.
    if (publicPart < kMinWidePublic || publicPart > kMaxWidePublic || publicPart + extra != size)
        return FALSE;
    // From here on a FALSE return leaves `ansi` changed.
    std::memset(ansi, 0, size - 64);
    if (!Narrow32(wide, ansi) || !Narrow32(wide + kWideFormName, ansi + kAnsiFormName)) return FALSE;
    std::memcpy(ansi + CCHDEVICENAME, wide + kWideNames, kWideFormName - kWideNames);
    // The rest of the public part and the driver's own data move as one block, from offset 166 to
    // offset 102.
    std::memcpy(ansi + kAnsiFormName + CCHFORMNAME, wide + kMinWidePublic, size - kMinWidePublic);
    // The block copied between the names brought the wide dmSize along, so it is corrected after
    // that copy: 220 becomes 156. dmDriverExtra is the same in both forms.
    PutU16(ansi + offsetof(DEVMODEA, dmSize), static_cast<WORD>(publicPart - 64));
    return TRUE;
}

// `wide` must have room for size + 64 bytes. The checks mirror the other direction, with the
// bounds 64 lower.
BOOL PlvDevmodeAnsiToWide(const BYTE* ansi, DWORD size, BYTE* wide)
{
    if (!ansi || !wide || size < kMinWidePublic - 64) return FALSE;
    const DWORD publicPart = U16(ansi + offsetof(DEVMODEA, dmSize));
    const DWORD extra = U16(ansi + offsetof(DEVMODEA, dmDriverExtra));
    if (publicPart < kMinWidePublic - 64 || publicPart > sizeof(DEVMODEA) || publicPart + extra != size)
        return FALSE;
    std::memset(wide, 0, size + 64);
    if (!Widen32(ansi, wide) || !Widen32(ansi + kAnsiFormName, wide + kWideFormName)) return FALSE;
    std::memcpy(wide + kWideNames, ansi + CCHDEVICENAME, kWideFormName - kWideNames);
    std::memcpy(wide + kMinWidePublic, ansi + kAnsiFormName + CCHFORMNAME, size - (kMinWidePublic - 64));
    PutU16(wide + offsetof(DEVMODEW, dmSize), static_cast<WORD>(publicPart + 64));
    return TRUE;
}

// No buffer size is passed, so pDevModeOutput must have room for the size that a call without
// buffer flags returns.
LONG DocumentPropertiesW(HWND, HANDLE hPrinter, LPCWSTR pDeviceName, DEVMODEW* pDevModeOutput,
                         const DEVMODEW* pDevModeInput, DWORD fMode)
{
    return PlvGuardLastError<LONG>(-1, [&]() -> LONG {
        if (fMode & DM_IN_PROMPT) return Fail(ERROR_NOT_SUPPORTED);
        if ((fMode & DM_OUT_BUFFER) && !pDevModeOutput) return Fail(ERROR_INVALID_PARAMETER);
        // As on the system, DM_IN_BUFFER without an input DEVMODE asks for the driver's own.
        if (!pDevModeInput) fMode &= ~DM_IN_BUFFER;
        DWORD needed = 0;
        // This call only asks for the size, so its result is ignored. If `needed` stays 0, the
        // query itself failed.
        GetPrinterDriverW(hPrinter, nullptr, 2, nullptr, 0, &needed);
        if (needed == 0) return Fail(GetLastError() ? GetLastError() : ERROR_INVALID_HANDLE);
        std::vector<BYTE> info(needed, 0);
        if (!GetPrinterDriverW(hPrinter, nullptr, 2, info.data(), needed, &needed)) return -1;
        // The strings of DRIVER_INFO_2W lie in the same buffer, so `info` must outlive the use of
        // pConfigFile.
        const auto* driver = reinterpret_cast<const DRIVER_INFO_2W*>(info.data());
        // With this flag the DLLs the module depends on are looked for in its own directory first.
        CModulePtr module(LoadLibraryExW(driver->pConfigFile, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH));
        if (!module) return -1;
        const auto entry = reinterpret_cast<PFN_DrvDocumentPropertySheets>(
            reinterpret_cast<void (*)()>(GetProcAddress(module.get(), "DrvDocumentPropertySheets")));
        if (!entry) return Fail(ERROR_PROC_NOT_FOUND);
        // pszPrinterName takes a writable pointer, so the name is copied; a null name becomes an
        // empty one.
        std::u16string device = pDeviceName ? pDeviceName : u"";
        DOCUMENTPROPERTYHEADER header{};
        header.cbSize = sizeof(header);
        header.hPrinter = hPrinter;
        header.pszPrinterName = device.data();
        // With no buffers and no mode in the header, this call asks the driver for the size of its
        // DEVMODE.
        const LONG size = entry(nullptr, reinterpret_cast<LPARAM>(&header));
        if (size <= 0 || (fMode & (DM_OUT_BUFFER | DM_IN_BUFFER)) == 0) return size;
        // The caller's input is handed on as a copy of the size it claims.
        std::vector<BYTE> input;
        if (fMode & DM_IN_BUFFER) {
            const DWORD claimed = DWORD(pDevModeInput->dmSize) + pDevModeInput->dmDriverExtra;
            if (pDevModeInput->dmSize < PLV_MIN_DEVMODE_SIZE) return Fail(ERROR_INVALID_PARAMETER);
            // The caller must have dmSize + dmDriverExtra readable bytes behind pDevModeInput.
            input.assign(reinterpret_cast<const BYTE*>(pDevModeInput),
                         reinterpret_cast<const BYTE*>(pDevModeInput) + claimed);
            header.pdmIn = reinterpret_cast<DEVMODEW*>(input.data());
        }
        // The driver fills a buffer of ours, so the caller's output stays untouched when the
        // second call fails.
        std::vector<BYTE> output(static_cast<size_t>(size), 0);
        header.pdmOut = reinterpret_cast<DEVMODEW*>(output.data());
        header.cbOut = static_cast<DWORD>(size);
        header.fMode = fMode;
        const LONG result = entry(nullptr, reinterpret_cast<LPARAM>(&header));
        if (result <= 0) return -1;
        if (fMode & DM_OUT_BUFFER) std::memcpy(pDevModeOutput, output.data(), output.size());
        // The value of IDOK, as for a dialog that was confirmed.
        return 1;
    });
}

LONG DocumentPropertiesA(HWND hWnd, HANDLE hPrinter, LPCSTR pDeviceName, void* pDevModeOutput,
                         const void* pDevModeInput, DWORD fMode)
{
    return PlvGuardLastError<LONG>(-1, [&]() -> LONG {
        std::u16string device;
        if (pDeviceName) {
            const int n = MultiByteToWideChar(CP_ACP, 0, pDeviceName, -1, nullptr, 0);
            if (n <= 0) return Fail(ERROR_INVALID_PARAMETER);
            device.assign(static_cast<size_t>(n), u'\0');
            MultiByteToWideChar(CP_ACP, 0, pDeviceName, -1, device.data(), n);
            // n counts the terminating NUL, which the string must not hold as a character of its
            // own.
            device.resize(static_cast<size_t>(n - 1));
        }
        const LONG wideSize = DocumentPropertiesW(hWnd, hPrinter, device.c_str(), nullptr, nullptr, 0);
        // Failures pass through as they are. A size of 64 or less would leave nothing once the
        // names' 64 bytes are taken off.
        if (wideSize <= 64) return wideSize <= 0 ? wideSize : Fail(ERROR_INVALID_DATA);
        if ((fMode & (DM_OUT_BUFFER | DM_IN_BUFFER)) == 0) return wideSize - 64;
        if ((fMode & DM_OUT_BUFFER) && !pDevModeOutput) return Fail(ERROR_INVALID_PARAMETER);
        std::vector<BYTE> in;
        if ((fMode & DM_IN_BUFFER) && pDevModeInput) {
            const auto* a = static_cast<const DEVMODEA*>(pDevModeInput);
            const DWORD claimed = DWORD(a->dmSize) + a->dmDriverExtra;
            // An input of 256 bytes needs 320 in the wide form. Without an input `in` stays empty,
            // and the wide function is then given a null pointer.
            in.assign(claimed + 64, 0);
            if (!PlvDevmodeAnsiToWide(static_cast<const BYTE*>(pDevModeInput), claimed, in.data()))
                return Fail(ERROR_INVALID_PARAMETER);
        }
        std::vector<BYTE> out(static_cast<size_t>(wideSize), 0);
        // DM_OUT_BUFFER is added even when the caller didn't ask for it; the result is then
        // dropped below.
        const LONG result = DocumentPropertiesW(
            hWnd, hPrinter, device.c_str(), reinterpret_cast<DEVMODEW*>(out.data()),
            in.empty() ? nullptr : reinterpret_cast<DEVMODEW*>(in.data()), fMode | DM_OUT_BUFFER);
        if (result <= 0) return result;
        if (fMode & DM_OUT_BUFFER) {
            const auto* w = reinterpret_cast<const DEVMODEW*>(out.data());
            // The size comes from the DEVMODE the driver filled in, which may be smaller than the
            // buffer but must not claim more.
            const DWORD whole = DWORD(w->dmSize) + w->dmDriverExtra;
            if (whole > out.size() || whole <= 64) return Fail(ERROR_INVALID_DATA);
            if (!PlvDevmodeWideToAnsi(out.data(), whole, static_cast<BYTE*>(pDevModeOutput)))
                return Fail(ERROR_INVALID_DATA);
        }
        return 1;
    });
}

/*
 * Scrambles passwords into Base64 text and converts strings and DEVMODE records between their
 * narrow and wide forms. The code-page conversions run in two passes, one that measures and one
 * that fills, and a count that differs between the passes is a failure. The DEVMODE pair builds
 * the target in a zeroed local record and writes to the caller's buffer only after the checks and
 * name conversions have passed. The string pair works in a code page the caller may choose, while
 * the DEVMODE names use the system ANSI page. No state is kept between calls, so they can come in
 * any order.
 */
#include "ddmif/strings/ddm_strings.h"

#include "ddmif/plvddm.h"

#include "framework/foundation/base64.h"
#include "framework/foundation/scramble.h"

#include "platform/codepage.h"

#include <cstddef>
#include <cstring>
#include <new>
#include <vector>

namespace plvddm {

namespace {

// 220 and 156 bytes. The 64 bytes between them come from the device name and the form name: each
// holds 32 characters, at two bytes in the wide form and one in the ANSI form.
constexpr DWORD kWidePublic = sizeof(DEVMODEW);
constexpr DWORD kAnsiPublic = sizeof(DEVMODEA);
constexpr int kNameCharacters = CCHDEVICENAME - 1;

// Leaves out dmSize and the two names, which the callers set for the target form, and the panning
// fields, which keep the zero the callers put there. dmDriverExtra goes over unchanged because the
// private part has the same length in both forms.
template <typename From, typename To> void CopyCommonFields(const From& from, To* to)
{
    to->dmSpecVersion = from.dmSpecVersion;
    to->dmDriverVersion = from.dmDriverVersion;
    to->dmDriverExtra = from.dmDriverExtra;
    to->dmFields = from.dmFields;
    to->dmOrientation = from.dmOrientation;
    to->dmPaperSize = from.dmPaperSize;
    to->dmPaperLength = from.dmPaperLength;
    to->dmPaperWidth = from.dmPaperWidth;
    to->dmScale = from.dmScale;
    to->dmCopies = from.dmCopies;
    to->dmDefaultSource = from.dmDefaultSource;
    to->dmPrintQuality = from.dmPrintQuality;
    to->dmColor = from.dmColor;
    to->dmDuplex = from.dmDuplex;
    to->dmYResolution = from.dmYResolution;
    to->dmTTOption = from.dmTTOption;
    to->dmCollate = from.dmCollate;
    to->dmLogPixels = from.dmLogPixels;
    to->dmBitsPerPel = from.dmBitsPerPel;
    to->dmPelsWidth = from.dmPelsWidth;
    to->dmPelsHeight = from.dmPelsHeight;
    to->dmDisplayFlags = from.dmDisplayFlags;
    to->dmDisplayFrequency = from.dmDisplayFrequency;
    to->dmICMMethod = from.dmICMMethod;
    to->dmICMIntent = from.dmICMIntent;
    to->dmMediaType = from.dmMediaType;
    to->dmDitherType = from.dmDitherType;
    to->dmReserved1 = from.dmReserved1;
    to->dmReserved2 = from.dmReserved2;
}

// A name of at most 31 characters (the first ones of `text`, up to its NUL or `room`) narrowed
// into a 32-byte field; false when it does not convert.
bool NarrowName(const WCHAR* text, size_t room, BYTE* field)
{
    size_t length = 0;
    while (length < room && text[length]) ++length;
    // Clearing all 32 bytes supplies the NUL: the conversion below is given an explicit length, so
    // it adds none, and it writes at most 31 bytes.
    std::memset(field, 0, CCHDEVICENAME);
    // WideCharToMultiByte reports a zero length as an error, so an empty name has to succeed here,
    // with the field cleared.
    if (length == 0) return true;
    // Whole characters only: a double-byte character that would leave no room for the NUL
    // is dropped with what follows it.
    for (size_t take = std::min<size_t>(length, kNameCharacters); take > 0; --take) {
        // Measures the first `take` characters only. Twenty double-byte characters need 40 bytes,
        // so the loop steps down to 15 of them, which fill 30.
        const int bytes = WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(take), nullptr, 0, nullptr, nullptr);
        if (bytes <= 0) return false;
        if (bytes <= kNameCharacters) {
            return WideCharToMultiByte(CP_ACP, 0, text, static_cast<int>(take), reinterpret_cast<char*>(field),
                                       kNameCharacters, nullptr, nullptr) == bytes;
        }
    }
    return true;
}

// A name of at most 31 characters of `text` (up to its NUL or `room` bytes) widened into a
// 32-character field; false when it does not convert.
bool WidenName(const char* text, size_t room, WCHAR* field)
{
    size_t length = 0;
    while (length < room && text[length]) ++length;
    std::memset(field, 0, CCHDEVICENAME * sizeof(WCHAR));
    if (length == 0) return true;
    const int needed = MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), nullptr, 0);
    if (needed <= 0) return false;
    std::vector<WCHAR> wide(static_cast<size_t>(needed));
    if (MultiByteToWideChar(CP_ACP, 0, text, static_cast<int>(length), wide.data(), needed) != needed) return false;
    // The cut counts wide characters after the conversion, not source bytes. A 32-byte form name
    // without a NUL, in single-byte characters, gives 32 of them; the last is dropped and the
    // field's final zero stays.
    std::memcpy(field, wide.data(), std::min<size_t>(wide.size(), kNameCharacters) * sizeof(WCHAR));
    return true;
}

} // namespace

// *outputSize is written only by the size query. After a successful encoding it still holds the
// caller's buffer size, and the text's length is found by its NUL.
INT32 EncryptString(const void* context, WORD method, const char* source, WORD sourceSize, char* output,
                    WORD* outputSize)
{
    if (!context || !source || method != 0) return kDdmFailed;
    const size_t length = strnlen(source, sourceSize);
    // No NUL within the size the caller gave: the source is longer than its buffer says.
    if (length + 1 > sourceSize) return kDdmFailed;
    // Base64 turns each started group of 3 bytes into 4 characters, plus one for the NUL: 8
    // characters need 4 * 3 + 1 = 13, and none need 1.
    const DWORD needed = 4 * ((static_cast<DWORD>(length) + 2) / 3) + 1;
    if (!outputSize) return kDdmFailed;
    if (!output) {
        if (*outputSize != 0) return kDdmFailed;
        // The size is reported in a WORD. 49149 characters still fit with 65533, while 49150 would
        // need 65537 and wrap to 1.
        if (needed > 0xFFFF) return kDdmFailed;
        *outputSize = static_cast<WORD>(needed);
        return kDdmTooSmall;
    }
    if (*outputSize < needed) return kDdmTooSmall;
    // An empty source skips the scrambler; the check above has already made sure there is room for
    // the NUL.
    if (length == 0) {
        output[0] = '\0';
        return kDdmOk;
    }
    std::vector<BYTE> scrambled(length, 0);
    INT written = 0;
    if (Zqpf::ScrambleBytes(reinterpret_cast<const BYTE*>(source), static_cast<INT>(length), scrambled.data(),
                            &written, static_cast<INT>(length)) != Zqpf::kCodecOk) {
        std::memset(scrambled.data(), 0, scrambled.size());
        return kDdmFailed;
    }
    INT characters = 0;
    const INT encoded =
        Zqpf::Base64Encode(scrambled.data(), written, output, &characters, static_cast<INT>(*outputSize));
    std::memset(scrambled.data(), 0, scrambled.size());
    // Strictly less, because the NUL goes at index `characters`: 12 characters need a buffer of at
    // least 13.
    if (encoded != Zqpf::kCodecOk || characters >= *outputSize) return kDdmFailed;
    output[characters] = '\0';
    return kDdmOk;
}

UINT ResolveCodePage(UINT codePage)
{
    if (codePage != 0 && IsValidCodePage(codePage)) return codePage;
    // Gives the page's real number rather than 0, so that NarrowString recognises UTF-8 even when
    // it is the system ANSI page.
    return GetACP();
}

int WidenString(const char* text, WCHAR** result, int* length, UINT codePage)
{
    if (!text || !result || !length) return 0;
    const UINT page = ResolveCodePage(codePage);
    // Length -1 converts up to and including the NUL, so `needed` counts it and *length is one
    // less.
    const int needed = MultiByteToWideChar(page, 0, text, -1, nullptr, 0);
    if (needed <= 0) return 0;
    WCHAR* wide = new (std::nothrow) WCHAR[static_cast<size_t>(needed)]();
    if (!wide) return 0;
    // *result and *length are set only after this succeeds; on failure the caller's variables keep
    // their values.
    if (MultiByteToWideChar(page, 0, text, -1, wide, needed) != needed) {
        delete[] wide;
        return 0;
    }
    *result = wide;
    *length = needed - 1;
    return 1;
}

int NarrowString(const WCHAR* text, char** result, int* length, UINT codePage)
{
    if (!text || !result || !length) return 0;
    const UINT page = ResolveCodePage(codePage);
    BOOL usedDefault = FALSE;
    // WideCharToMultiByte rejects a used-default pointer for UTF-8, so it is passed only for other
    // pages.
    BOOL* used = page == CP_UTF8 ? nullptr : &usedDefault;
    const int needed = WideCharToMultiByte(page, 0, text, -1, nullptr, 0, nullptr, used);
    // The measuring pass already tells whether a character had to be replaced, so a lossy text is
    // refused before anything is allocated and the second pass need not ask again.
    if (needed <= 0 || usedDefault) return 0;
    char* narrow = new (std::nothrow) char[static_cast<size_t>(needed)]();
    if (!narrow) return 0;
    if (WideCharToMultiByte(page, 0, text, -1, narrow, needed, nullptr, nullptr) != needed) {
        delete[] narrow;
        return 0;
    }
    *result = narrow;
    *length = needed - 1;
    return 1;
}

DWORD AnsiDevmodeSize(DWORD size)
{
    // The comparison comes first because the subtraction is unsigned and would wrap for a size
    // below 64.
    return size >= kWidePublic ? size - (kWidePublic - kAnsiPublic) : 0;
}

int DevmodeWideToAnsi(const char* deviceName, const BYTE* wide, BYTE* ansi, DWORD wideSize)
{
    if (!deviceName || !wide || !ansi || wideSize < kWidePublic) return 0;
    DEVMODEW from;
    // Copied into a local record because the byte buffer need not be aligned for a DEVMODEW.
    std::memcpy(&from, wide, sizeof(from));
    // Ties dmDriverExtra to the session's size, since it is the length of the last copy below.
    // With wideSize 260 only 220 + 40 passes.
    if (from.dmSize != kWidePublic || DWORD(from.dmSize) + from.dmDriverExtra != wideSize) return 0;
    DEVMODEA to;
    std::memset(&to, 0, sizeof(to));
    to.dmSize = kAnsiPublic;
    std::memset(to.dmDeviceName, 0, sizeof(to.dmDeviceName));
    // At most 31 bytes go into the zeroed 32-byte field, so a longer device name is cut and still
    // ends in a NUL.
    std::strncpy(reinterpret_cast<char*>(to.dmDeviceName), deviceName, kNameCharacters);
    if (!NarrowName(from.dmFormName, CCHFORMNAME, to.dmFormName)) return 0;
    CopyCommonFields(from, &to);
    std::memcpy(ansi, &to, sizeof(to));
    // The private bytes are copied unconverted; only their offset changes, from 220 to 156. `ansi`
    // must have room for wideSize - 64 bytes.
    std::memcpy(ansi + kAnsiPublic, wide + kWidePublic, from.dmDriverExtra);
    return 1;
}

int DevmodeAnsiToWide(const char* deviceName, const BYTE* ansi, BYTE* wide, DWORD wideSize)
{
    if (!deviceName || !ansi || !wide || wideSize < kWidePublic) return 0;
    DEVMODEA from;
    std::memcpy(&from, ansi, sizeof(from));
    // The ANSI record's own length is not passed in, so it is checked through the wide total: 220
    // plus its private bytes must give wideSize. The caller must supply wideSize - 64 readable
    // bytes.
    if (from.dmSize != kAnsiPublic || DWORD(kWidePublic) + from.dmDriverExtra != wideSize) return 0;
    DEVMODEW to;
    std::memset(&to, 0, sizeof(to));
    to.dmSize = kWidePublic;
    // Both names are converted before `wide` is touched, so a failure leaves the output as it was.
    if (!WidenName(deviceName, kNameCharacters, to.dmDeviceName)) return 0;
    if (!WidenName(reinterpret_cast<const char*>(from.dmFormName), CCHFORMNAME, to.dmFormName)) return 0;
    CopyCommonFields(from, &to);
    std::memcpy(wide, &to, sizeof(to));
    std::memcpy(wide + kWidePublic, ansi + kAnsiPublic, from.dmDriverExtra);
    return 1;
}

} // namespace plvddm

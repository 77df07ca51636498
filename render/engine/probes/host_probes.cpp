/*
 * Identifies the program the renderer is running in and picks a user name for job records. The
 * listed-host test takes the program name, cuts and lower-cases it, encodes it and compares the
 * result with a stored code, so the buffer sizes along that path must agree. The user name falls
 * through three sources, the system, the logon setting and a fixed text, and the size check made
 * at the start guarantees that the last one fits.
 */
#include "render/engine/probes/host_probes.h"

#include "framework/foundation/base64.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/system_probes.h"
#include "render/engine/global_memory.h"

#include "platform/system.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// The encoding of the listed host "legacyap" under the default scramble key.
constexpr char kListedHostCode[] = "By+xkQwvtZEIL62RCi+kkWsv";
// Nine UTF-16 units are 18 bytes, which Base64 turns into 24 characters; the terminator makes 25.
static_assert(sizeof kListedHostCode == 25);

constexpr std::u16string_view kUnknownUser = u"UnknownUser";

bool EqualsNoCase(std::u16string_view a, std::u16string_view b)
{
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        // Folds only A to Z; other letters must match exactly.
        auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c - u'A' + u'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

std::u16string_view SkipBlanks(std::u16string_view name)
{
    while (!name.empty() && (name.front() == u' ' || name.front() == u'\u3000')) name.remove_prefix(1);
    return name;
}

} // namespace

WCHAR* XLHostProgramName()
{
    std::u16string name;
    if (!Zqpf::GetProcessExeName(name)) return nullptr;
    // The extra zero-filled unit is the terminator, since the copy below brings none.
    auto* copy = static_cast<WCHAR*>(XLAllocZero((name.size() + 1) * sizeof(WCHAR)));
    if (!copy) return nullptr;
    std::memcpy(copy, name.data(), name.size() * sizeof(WCHAR));
    return copy;
}

int XLIsSplwow64Host()
{
    return Zqpf::IsSplwow64Process() ? 1 : 0;
}

int XLEncodeHostName(const BYTE* text, INT byteCount, char* output, INT outputLength)
{
    if (!text || !output) return Zqpf::kCodecNullPointer;
    if (byteCount < 1 || outputLength < 1) return Zqpf::kCodecBadLength;
    CXLBufferPtr<BYTE> scrambled(static_cast<BYTE*>(XLAllocZero(static_cast<SIZE_T>(byteCount) + 1)));
    if (!scrambled) return -10;
    INT scrambledLength = 0;
    INT status = Zqpf::ScrambleBytes(text, byteCount, scrambled.get(), &scrambledLength, byteCount + 1);
    if (status != Zqpf::kCodecOk) return status;
    INT written = 0;
    // One character of the output stays for the terminator.
    status = Zqpf::Base64Encode(scrambled.get(), scrambledLength, output, &written, outputLength - 1);
    if (status != Zqpf::kCodecOk) return status;
    output[written] = '\0';
    return 0;
}

int XLIsListedHostProcess()
{
    CXLBufferPtr<WCHAR> name(XLHostProgramName());
    if (!name) return 0;
    // Shorter names leave zeros behind them, and all 18 bytes are encoded, so "legacy" and
    // "legacyap" give different input. "LegacyApp.exe" is cut to "legacyap" and matches.
    WCHAR first[9] = {};
    for (size_t i = 0; i < 8 && name.get()[i]; ++i) {
        const WCHAR c = name.get()[i];
        first[i] = c >= u'A' && c <= u'Z' ? WCHAR(c - u'A' + u'a') : c;
    }
    char code[25] = {};
    if (XLEncodeHostName(reinterpret_cast<const BYTE*>(first), sizeof first, code, sizeof code) != 0)
        return 0;
    return std::memcmp(code, kListedHostCode, 24) == 0 ? 1 : 0;
}

int XLGetDefaultUserName(WCHAR* buffer, DWORD* size)
{
    if (!buffer || !size || *size < kUnknownUser.size() + 1) return 0;
    const DWORD capacity = *size;
    std::u16string name;
    // GetUserNameW overwrites its length argument, so the capacity is kept apart for the fit test
    // below.
    DWORD length = capacity;
    if (GetUserNameW(buffer, &length)) name.assign(buffer);
    if (name.empty() || EqualsNoCase(name, u"System")) {
        std::u16string logon;
        name.clear();
        // A logon name that does not fit is dropped whole, not cut; name then stays empty and the
        // fixed text is used.
        if (Zqpf::GetWinlogonDefaultUserName(logon) && logon.size() + 1 <= capacity) name = logon;
    }
    // Blanks go only after the "System" test, so a name made of blanks alone becomes "UnknownUser"
    // without the logon name being tried.
    std::u16string_view chosen = SkipBlanks(name);
    if (chosen.empty()) chosen = kUnknownUser;
    std::memcpy(buffer, chosen.data(), chosen.size() * sizeof(WCHAR));
    buffer[chosen.size()] = 0;
    *size = static_cast<DWORD>(chosen.size());
    return 1;
}

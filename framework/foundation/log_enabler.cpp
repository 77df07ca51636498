/*
 * Maps a printer to the path of an INI file and reads the trace settings from it. CheckLogEnabler
 * drives the rest: it takes the base name from the printer's data or has DeriveLogEnablerName
 * build it through Rot47 and CalcMD5Hex, joins it to the temporary folder and reads the keys. The
 * only thing kept between calls is the name in the printer's data, which spares later calls the
 * derivation.
 */
#include "framework/foundation/log_enabler.h"

#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/system_probes.h"

#include "platform/ini.h"
#include "platform/wincrypt.h"

#include <array>

namespace Zqpf {

namespace {

constexpr size_t kDigestBytes = 16;
constexpr size_t kPathChars = 260; // with the terminator
constexpr DWORD kDestDirChars = 261;
constexpr DWORD kNumberChars = 64;

// The call returns the length without the terminator, so the resize drops the unused rest of the
// buffer. A longer value is cut to chars - 1 characters.
std::u16string ReadEnablerText(const std::u16string& path, LPCWSTR key, LPCWSTR fallback, DWORD chars)
{
    std::u16string buffer(chars, u'\0');
    const DWORD length =
        GetPrivateProfileStringW(kLogEnablerSection, key, fallback, buffer.data(), chars, path.c_str());
    buffer.resize(length);
    return buffer;
}

DWORD ReadEnablerNumber(const std::u16string& path, LPCWSTR key)
{
    return StringToULong(WStringToUtf8(ReadEnablerText(path, key, u"0", kNumberChars)));
}

} // namespace

std::u16string Rot47(std::u16string_view text)
{
    // The + 14 stands for - 33 + 47, half a turn of the 94 characters: 'A' (65) gives 79 + 33 =
    // 112, 'p', and 'p' gives 126 % 94 + 33 = 65 again.
    std::u16string out(text);
    for (char16_t& c : out)
        if (c >= 33 && c <= 126) c = static_cast<char16_t>((c + 14) % 94 + 33);
    return out;
}

bool CalcMD5Hex(std::string_view bytes, std::string& out)
{
    std::array<BYTE, kDigestBytes> digest{};
    bool ok = false;
    HCRYPTPROV provider = 0;
    if (CryptAcquireContextW(&provider, nullptr, nullptr, PROV_RSA_FULL, CRYPT_VERIFYCONTEXT)) {
        HCRYPTHASH hash = 0;
        if (CryptCreateHash(provider, CALG_MD5, 0, 0, &hash)) {
            DWORD size = static_cast<DWORD>(digest.size());
            // CryptHashData takes a 32-bit length, so longer input is refused before the cast
            // could shorten it.
            ok = bytes.size() <= 0xFFFFFFFFu &&
                 CryptHashData(hash, reinterpret_cast<const BYTE*>(bytes.data()),
                               static_cast<DWORD>(bytes.size()), 0) &&
                 CryptGetHashParam(hash, HP_HASHVAL, digest.data(), &size, 0) && size == digest.size();
            CryptDestroyHash(hash);
        }
        CryptReleaseContext(provider, 0);
    }
    // A step may fail after the digest was partly written; clearing it gives every failure the
    // same text.
    if (!ok) digest.fill(0);
    out = BytesToHex(digest.data(), digest.size());
    return ok;
}

std::u16string DeriveLogEnablerName(std::u16string_view driverName)
{
    std::string hex;
    (void)CalcMD5Hex(WStringToUtf8(Rot47(driverName)), hex);
    return AnsiToWString(hex);
}

bool CheckLogEnabler(HANDLE printer, std::u16string& logFolder, DWORD& mask, LONG& expiry,
                     std::u16string& enablerPath)
{
    std::u16string name;
    if (!GetPrinterDataString(printer, u"", kLogEnablerNameValue, name)) {
        const std::u16string derived = DeriveLogEnablerName(GetDriverName(printer));
        (void)SetPrinterDataString(printer, u"", kLogEnablerNameValue, derived);
        // When the handle may not write and nothing is stored, this read fails too, and the
        // derived name serves this call only.
        if (!GetPrinterDataString(printer, u"", kLogEnablerNameValue, name)) name = derived;
    }
    std::u16string folder;
    if (!ExpandEnvironmentFolder(folder)) folder.clear();
    enablerPath = folder + name + u".cfg";
    if (enablerPath.size() > kPathChars - 1) enablerPath.resize(kPathChars - 1);

    logFolder = ReadEnablerText(enablerPath, u"DEST_DIR", u"", kDestDirChars);
    mask = ReadEnablerNumber(enablerPath, u"FLAG");
    expiry = static_cast<LONG>(ReadEnablerNumber(enablerPath, u"EXPIRE_DATE"));
    return true;
}

} // namespace Zqpf

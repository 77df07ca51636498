/*
 * Keeps settings below HKEY_CURRENT_USER, for one printer or for all printers of a description. A
 * printer's path is the driver's base path joined with the printer's identifier. Readers and the
 * value deletion only compute that path, while writers first make sure the key exists and carries
 * the printer's attributes; a registry accessor then handles the value itself. Those attributes
 * drive the removal: creating a key first sweeps its siblings, comparing key names with the
 * identifiers of the installed printers and deleting the unmatched ones marked as local. No state
 * is kept between calls, so each call builds its path anew.
 */
#include "framework/settings/user_registry.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/CPrinterInfo.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/spooler.h"
#include "platform/utf.h"

#include <algorithm>
#include <cstring>

namespace Zqpf {

namespace {

constexpr const WCHAR* kDontShowAgainPath =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";
constexpr DWORD kPrinterKeyNameChars = 260; // 259 characters and the NUL

// `a` and `b` with exactly one backslash between them; either alone when the other is empty.
std::u16string JoinKey(std::u16string_view a, std::u16string_view b)
{
    while (!a.empty() && a.back() == u'\\') a.remove_suffix(1);
    while (!b.empty() && b.front() == u'\\') b.remove_prefix(1);
    // The trimming comes first, so a part made only of backslashes counts as empty: "\" and
    // "Favorite" give "Favorite", and "B\" and "\WaterMark" give "B\WaterMark".
    if (a.empty()) return std::u16string(b);
    if (b.empty()) return std::u16string(a);
    std::u16string joined(a);
    joined += u'\\';
    joined += b;
    return joined;
}

// An exact comparison would take the key of a living printer, spelled in another case, for a
// leftover and hand it on for deletion.
bool SameKeyName(std::u16string_view a, std::u16string_view b)
{
    return PlvEqualsNoCase(a, b);
}

// The accessor of P\subKey; false when the printer has no identifier.
bool PrinterKeyAccess(HANDLE printer, const std::u16string& subKey, std::u16string* path)
{
    std::u16string key;
    // The identifier is made when missing, so even a read can write to the printer's data,
    // although it creates no registry key.
    if (!GetPrinterUserKey(printer, key)) return false;
    *path = JoinKey(key, subKey);
    return true;
}

// P\subKey for a write: the printer's key made first.
bool PrinterKeyForWrite(HANDLE printer, const std::u16string& subKey, std::u16string* path)
{
    std::u16string key;
    // The key is ensured for P itself, not for P\subKey. Creating the sub key first would create P
    // on the way without its attributes; later calls would find P present and never add them, and
    // the clean-up would then always pass it over.
    if (!GetPrinterUserKey(printer, key) || !EnsurePrinterUserKey(printer, key)) return false;
    *path = JoinKey(key, subKey);
    return true;
}

// The stored identifier of the printer `name`: true with the text (empty when the printer has
// none); false when the printer cannot be opened or its identifier cannot be read.
bool ReadStoredIdentifier(LPCWSTR name, std::u16string& out)
{
    HANDLE printer = nullptr;
    if (!OpenPrinterW(name, &printer, nullptr)) return false;
    DWORD type = 0, needed = 0;
    // The first call has no buffer and only asks for the size; ERROR_MORE_DATA is the answer for a
    // value that holds data. If the value grows before the second call, that call fails and so
    // does the function.
    DWORD err = GetPrinterDataExW(printer, u"PrinterDriverData", kPrinterIdValue, &type, nullptr, 0, &needed);
    std::vector<BYTE> data;
    if (err == ERROR_MORE_DATA) {
        data.resize(needed);
        err = GetPrinterDataExW(printer, u"PrinterDriverData", kPrinterIdValue, &type, data.data(), needed,
                                &needed);
    }
    ClosePrinter(printer);
    out.clear();
    if (err == ERROR_FILE_NOT_FOUND) return true;
    if (err != ERROR_SUCCESS || type != REG_SZ) return false;
    // Halving the byte count drops an odd last byte: 7 bytes give 3 characters. The stored
    // terminator is then cut off, since with it the text would equal no key name.
    std::u16string text(data.size() / 2, u'\0');
    if (!text.empty()) std::memcpy(text.data(), data.data(), text.size() * 2);
    if (const size_t nul = text.find(u'\0'); nul != std::u16string::npos) text.resize(nul);
    out = std::move(text);
    return true;
}

// The identifiers of the local printers; false when any step fails.
bool ListPrinterIdentifiers(std::vector<std::u16string>& out)
{
    DWORD needed = 0, returned = 0;
    // The flag leaves out printer connections, so their keys are spared by the attribute test in
    // DeleteLocalPrinterKeys and not by this list.
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, nullptr, 0, &needed, &returned) &&
        GetLastError() != ERROR_INSUFFICIENT_BUFFER)
        return false;
    // Having no printers is a valid answer, not a failure: the list stays empty and each key found
    // later counts as a leftover.
    if (needed == 0) return true;
    std::vector<BYTE> buffer(needed);
    if (!EnumPrintersW(PRINTER_ENUM_LOCAL, nullptr, 4, buffer.data(), needed, &needed, &returned))
        return false;
    for (DWORD i = 0; i < returned; ++i) {
        PRINTER_INFO_4W info;
        // The copy avoids relying on the alignment of the byte buffer. The name pointer in it
        // still points into the buffer, which must therefore outlive the loop.
        std::memcpy(&info, buffer.data() + i * sizeof info, sizeof info);
        if (!info.pPrinterName) return false;
        std::u16string id;
        // One unreadable printer fails the whole list, because its key would otherwise look
        // abandoned. `out` may be partly filled by then and must not be used.
        if (!ReadStoredIdentifier(info.pPrinterName, id)) return false;
        if (!id.empty()) out.push_back(std::move(id));
    }
    return true;
}

} // namespace

bool SetUserRegDword(const std::u16string& keyPath, const std::u16string& name, DWORD value)
{
    return CCurrentUserRegAccess(keyPath).SetDword(name, value);
}

bool GetUserRegDword(const std::u16string& keyPath, const std::u16string& name, DWORD& out)
{
    return CCurrentUserRegAccess(keyPath).GetDword(name, out);
}

bool GetPrinterUserKey(HANDLE printer, std::u16string& out)
{
    std::u16string id;
    // An empty identifier must not pass: JoinKey would return the base key itself, and one
    // printer's values would land in the key that all printers of the description share.
    if (!GetPrinterID(printer, &id) || id.empty()) return false;
    out = JoinKey(GetDriverRegistryPath(printer), id);
    return true;
}

bool EnsurePrinterUserKey(HANDLE printer, const std::u16string& keyPath)
{
    // An empty path would open HKEY_CURRENT_USER itself and be reported as an existing printer
    // key.
    if (keyPath.empty()) return false;
    HKEY key = nullptr;
    // An existing key ends the work here: no sweep runs, and the stored attributes stay as they
    // were at creation even if the printer's have changed since.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, KEY_WRITE, &key) == ERROR_SUCCESS) {
        RegCloseKey(key);
        return true;
    }
    (void)CleanupVanishedPrinterKeys(printer);
    // The sweep's result is ignored, so a failed clean-up does not block the write. This call also
    // creates missing parent keys, and opens the key if another process has made it in the
    // meantime.
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyPath.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_ALL_ACCESS, nullptr, &key, nullptr) != ERROR_SUCCESS)
        return false;
    bool ok = false;
    CPrinterInfo info(printer, 5);
    if (info.Update() && info.GetInfo5()) {
        BYTE attributes[4];
        std::memcpy(attributes, &info.GetInfo5()->Attributes, sizeof attributes);
        // The null name selects the key's default value. The four bytes are the DWORD as it lies
        // in memory, 0x40 being 40 00 00 00, and DeleteLocalPrinterKeys copies them back the same
        // way.
        ok = RegSetValueExW(key, nullptr, 0, REG_BINARY, attributes, sizeof attributes) == ERROR_SUCCESS;
    }
    RegCloseKey(key);
    return ok;
}

bool GetPrinterUserString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::u16string& out)
{
    std::u16string path;
    // The order matters: the path is filled before the accessor is built from it, and without an
    // identifier no accessor is built at all. The other one-line readers and writers follow the
    // same pattern.
    return PrinterKeyAccess(printer, subKey, &path) && CCurrentUserRegAccess(path).GetString(name, out);
}

bool GetPrinterUserDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name, DWORD& out)
{
    std::u16string path;
    return PrinterKeyAccess(printer, subKey, &path) && CCurrentUserRegAccess(path).GetDword(name, out);
}

bool GetPrinterUserBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::vector<BYTE>& bytes)
{
    std::u16string path;
    if (!PrinterKeyAccess(printer, subKey, &path)) return false;
    const CCurrentUserRegAccess access(path);
    DWORD size = 0;
    // Without a buffer the call only reports the size.
    if (!access.GetBinary(name, nullptr, &size) || size == 0) return false;
    std::vector<BYTE> value(size);
    if (!access.GetBinary(name, value.data(), &size) || size == 0) return false;
    // Reached only after both reads succeeded, which keeps `bytes` untouched on failure. Existing
    // content moves back: {9} with a stored {1, 2} becomes {1, 2, 9}.
    bytes.insert(bytes.begin(), value.begin(), value.begin() + size);
    return true;
}

std::unique_ptr<BYTE[]> GetPrinterUserBuffer(HANDLE printer, const std::u16string& subKey,
                                             const std::u16string& name, DWORD* size)
{
    std::u16string path;
    if (!size || !PrinterKeyAccess(printer, subKey, &path)) return nullptr;
    const CCurrentUserRegAccess access(path);
    DWORD stored = 0;
    if (!access.GetBinary(name, nullptr, &stored) || stored == 0) return nullptr;
    auto buffer = std::make_unique<BYTE[]>(stored);
    // The size is taken again from this read, so *size may be smaller than the allocation if the
    // value shrank in between.
    if (!access.GetBinary(name, buffer.get(), &stored) || stored == 0) return nullptr;
    *size = stored;
    return buffer;
}

bool GetPrinterUserMultiSz(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                           std::vector<std::u16string>& out)
{
    std::u16string path;
    return PrinterKeyAccess(printer, subKey, &path) && CCurrentUserRegAccess(path).GetMultiSz(name, out);
}

bool SetPrinterUserString(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          const std::u16string& text)
{
    std::u16string path;
    return PrinterKeyForWrite(printer, subKey, &path) && CCurrentUserRegAccess(path).SetString(name, text);
}

bool SetPrinterUserDword(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                         DWORD value)
{
    std::u16string path;
    return PrinterKeyForWrite(printer, subKey, &path) && CCurrentUserRegAccess(path).SetDword(name, value);
}

bool SetPrinterUserBinary(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          std::vector<BYTE> bytes)
{
    // A by-value parameter may live until the end of the caller's full expression; the local takes
    // over its memory without a copy and frees it when this function returns.
    const std::vector<BYTE> owned = std::move(bytes);
    std::u16string path;
    return PrinterKeyForWrite(printer, subKey, &path) &&
           CCurrentUserRegAccess(path).SetBinary(name, owned.data(), static_cast<DWORD>(owned.size()));
}

bool SetPrinterUserBuffer(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                          const BYTE* data, DWORD size)
{
    std::u16string path;
    return PrinterKeyForWrite(printer, subKey, &path) &&
           CCurrentUserRegAccess(path).SetBinary(name, data, size);
}

bool SetPrinterUserMultiSz(HANDLE printer, const std::u16string& subKey, const std::u16string& name,
                           const std::vector<std::u16string>& texts)
{
    std::u16string path;
    return PrinterKeyForWrite(printer, subKey, &path) && CCurrentUserRegAccess(path).SetMultiSz(name, texts);
}

bool DeletePrinterUserValue(HANDLE printer, const std::u16string& subKey, const std::u16string& name)
{
    std::u16string path;
    // The path comes from the reader's helper, so deleting a value never creates the printer's key
    // or starts a sweep.
    return PrinterKeyAccess(printer, subKey, &path) && CCurrentUserRegAccess(path).DeleteValue(name);
}

bool ClearDontShowAgain(HANDLE printer)
{
    std::u16string stored;
    if (!GetPrinterDataString(printer, u"", kPrinterIdValue, stored) || stored.empty()) return false;
    std::u16string id;
    // A missing key also answers true, so the remembered answers go even if the printer never had
    // a key of its own. A key whose attributes lack the local bit answers false, and the answers
    // stay with it.
    if (DeleteLocalPrinterKeys(GetDriverRegistryPath(printer), {stored}) && GetPrinterID(printer, &id)) {
        const CCurrentUserRegAccess answers(kDontShowAgainPath);
        for (const std::u16string& name : {id, id + u"IsInitialized"}) {
            std::u16string text;
            if (answers.GetString(name, text)) (void)answers.DeleteValue(name);
        }
    }
    return true;
}

bool DeleteUserWaterMarks(HANDLE printer)
{
    const std::u16string path = JoinKey(GetDriverRegistryPath(printer), u"WaterMark");
    // A key that was never created gives false too, so false does not prove that content is left.
    return SHDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS;
}

bool DeleteUserCustomForms(HANDLE printer)
{
    const std::u16string path = JoinKey(GetDriverRegistryPath(printer), u"CustomForms");
    return SHDeleteKeyW(HKEY_CURRENT_USER, path.c_str()) == ERROR_SUCCESS;
}

std::u16string GetFavoriteKeyPath(HANDLE printer)
{
    std::u16string key;
    if (!GetPrinterUserKey(printer, key)) return {};
    return JoinKey(key, u"Favorite");
}

std::u16string GetFavoriteSubKey(const std::u16string& favoriteName)
{
    // The hex form keeps any name on one key level and keeps case apart: "A\B" becomes
    // 0041005c0042 instead of two levels, and "a" and "A" become 0061 and 0041, which the registry
    // would otherwise treat as the same name.
    return u"Favorite\\" + WStringToHex(favoriteName);
}

bool CleanupVanishedPrinterKeys(HANDLE printer)
{
    const std::u16string base = GetDriverRegistryPath(printer);
    std::vector<std::u16string> living;
    if (!ListPrinterIdentifiers(living)) return false;
    std::vector<std::u16string> keys;
    if (!EnumUserPrinterKeys(base, keys)) return true;
    // With the living identifier X and the keys x, Y and WaterMark, Y and WaterMark remain.
    // WaterMark then survives only because it has no 4-byte default value.
    std::erase_if(keys, [&](const std::u16string& key) {
        return std::any_of(living.begin(), living.end(),
                           [&](const std::u16string& id) { return SameKeyName(key, id); });
    });
    // The answer only tells whether a non-local key was met, which does not matter here.
    if (!keys.empty()) (void)DeleteLocalPrinterKeys(base, keys);
    return true;
}

bool DeleteLocalPrinterKeys(const std::u16string& basePath, const std::vector<std::u16string>& names)
{
    bool onlyLocal = true;
    for (const std::u16string& name : names) {
        // An empty name would make the path the base key itself, and an empty base would put the
        // name directly below HKEY_CURRENT_USER; the recursive delete must reach neither.
        if (name.empty() || basePath.empty()) continue;
        const std::u16string path = JoinKey(basePath, name);
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
            continue;
        BYTE bytes[4] = {};
        DWORD size = sizeof bytes;
        // A longer value fails the query because the buffer holds 4 bytes, and a shorter one fails
        // the size check. The value's type is not looked at.
        const bool readable =
            RegQueryValueExW(key, nullptr, nullptr, nullptr, bytes, &size) == ERROR_SUCCESS &&
            size == sizeof bytes;
        RegCloseKey(key);
        if (!readable) continue;
        DWORD attributes = 0;
        std::memcpy(&attributes, bytes, sizeof attributes);
        // Attributes of 0x40 delete the key, while 0x10 (network) keeps it and turns the result
        // false. The loop goes on either way, so later names are still handled.
        if (attributes & PRINTER_ATTRIBUTE_LOCAL)
            (void)SHDeleteKeyW(HKEY_CURRENT_USER, path.c_str());
        else
            onlyLocal = false;
    }
    return onlyLocal;
}

bool EnumUserPrinterKeys(const std::u16string& basePath, std::vector<std::u16string>& out)
{
    out.clear();
    HKEY key = nullptr;
    if (basePath.empty() ||
        RegOpenKeyExW(HKEY_CURRENT_USER, basePath.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    WCHAR name[kPrinterKeyNameChars];
    for (DWORD index = 0;; ++index) {
        // The call replaces `chars` with the length of the name without its NUL, so the full
        // capacity must be set again for each key.
        DWORD chars = kPrinterKeyNameChars;
        if (RegEnumKeyExW(key, index, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        // Names are collected before the caller deletes anything, since deleting during the
        // enumeration would shift the indexes and skip keys.
        out.emplace_back(name, chars);
    }
    RegCloseKey(key);
    return true;
}

} // namespace Zqpf

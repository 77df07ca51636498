/*
 * Moves blocks between memory and two stores, the spooler's printer data and the registry. A
 * printer block is cut into numbered chunks and a per-user block is one value, and both are held
 * against a size value read before them. UserKeyPath makes a path from the printer's identifier,
 * OpenUserKey or CreateUserKey makes a key from the path, and ReadUserBlock and ReadBinaryValue
 * take that key, with null read as nothing stored. The caller owns a key it is given and must
 * close it.
 */
#include "ddmif/access/access_stores.h"

#include "ddmif/access/access_blocks.h"

#include "platform/errors.h"
#include "platform/spooler.h"
#include "platform/sync.h"

#include <cstring>
#include <string>

namespace plvddm {

namespace {

// Ten tries have nine pauses between them, so a key that stays out of reach holds the caller for
// at least about 90 ms.
constexpr int kKeyTries = 10;
constexpr DWORD kKeyPause = 10;
constexpr const char16_t* kUserDataPath = u"Software\\Tamsa Ordell\\ZQ Printer Driver Data\\";

std::u16string Decimal(DWORD n)
{
    const std::string digits = std::to_string(n);
    // Decimal digits are plain ASCII, so widening them one by one gives correct UTF-16.
    return std::u16string(digits.begin(), digits.end());
}

// One printer-data value of exactly the bytes stored.
DWORD ReadPrinterValue(HANDLE printer, const std::u16string& name, std::vector<BYTE>* value)
{
    DWORD type = 0, needed = 0;
    // This call has no buffer and asks for the size; ERROR_MORE_DATA is the normal answer for a
    // value that has data.
    DWORD err = GetPrinterDataW(printer, name.c_str(), &type, nullptr, 0, &needed);
    if (err != ERROR_SUCCESS && err != ERROR_MORE_DATA) return err;
    std::vector<BYTE> bytes(needed, 0);
    if (needed > 0) {
        err = GetPrinterDataW(printer, name.c_str(), &type, bytes.data(), needed, &needed);
        if (err != ERROR_SUCCESS) return err;
        // The value may change between the two calls. One that grew fails in the second call, and
        // one that shrank is caught here, so no padded bytes are passed on.
        if (needed != bytes.size()) return ERROR_INVALID_DATA;
    }
    *value = std::move(bytes);
    return ERROR_SUCCESS;
}

// A registry value of exactly the bytes stored, and its type.
LSTATUS ReadRegistryValue(HKEY key, const std::u16string& name, DWORD* type, std::vector<BYTE>* value)
{
    DWORD size = 0;
    LSTATUS err = RegQueryValueExW(key, name.c_str(), nullptr, type, nullptr, &size);
    if (err != ERROR_SUCCESS) return err;
    std::vector<BYTE> bytes(size, 0);
    if (size > 0) {
        // The call overwrites this with the length it delivered, so the first size is kept apart
        // for the comparison.
        DWORD got = size;
        err = RegQueryValueExW(key, name.c_str(), nullptr, type, bytes.data(), &got);
        if (err != ERROR_SUCCESS) return err;
        if (got != size) return ERROR_INVALID_DATA;
    }
    *value = std::move(bytes);
    return ERROR_SUCCESS;
}

} // namespace

EReadResult ReadChunkedData(HANDLE printer, const std::u16string& name, std::vector<BYTE>* block)
{
    std::vector<BYTE> sizeValue;
    DWORD err = ReadPrinterValue(printer, name + u"Size", &sizeValue);
    // A block counts as missing by its size value alone; once that is there, an absent chunk makes
    // it broken.
    if (err == ERROR_FILE_NOT_FOUND) return EReadResult::Missing;
    if (err != ERROR_SUCCESS || sizeValue.size() != sizeof(DWORD)) return EReadResult::Broken;
    DWORD total = 0;
    std::memcpy(&total, sizeValue.data(), sizeof(total));
    DWORD count = 0;
    // The stored size is bounded before the vector is made, so at most 99 reads follow whatever it
    // says. A size of 1000 leads to the values 1 and 2.
    if (!ChunkCount(total, &count)) return EReadResult::Broken;
    std::vector<std::vector<BYTE>> chunks(count);
    for (DWORD i = 0; i < count; ++i) {
        err = ReadPrinterValue(printer, name + Decimal(i + 1), &chunks[i]);
        if (err != ERROR_SUCCESS) return EReadResult::Broken;
        // A chunk larger than its place is refused before more are read.
        if (chunks[i].size() > kChunkSize) return EReadResult::Broken;
    }
    return JoinChunks(total, chunks, block) ? EReadResult::Found : EReadResult::Broken;
}

DWORD WriteChunkedData(HANDLE printer, const std::u16string& name, const std::vector<BYTE>& block)
{
    // Both lambdas hold a copy of the handle and are used during this call, so the printer has to
    // stay open until it returns.
    return WriteChunkedData(name, block,
                            [printer](const std::u16string& value, DWORD type, const BYTE* data, DWORD size) {
                                return SetPrinterDataW(printer, value.c_str(), type, data, size);
                            },
                            [printer](const std::u16string& value) {
                                return DeletePrinterDataW(printer, value.c_str());
                            });
}

DWORD WriteChunkedData(const std::u16string& name, const std::vector<BYTE>& block, const CChunkSetter& set,
                       const CChunkDeleter& remove)
{
    DWORD count = 0;
    // This comes before the first removal, so a block that is too large leaves the stored one as
    // it was.
    if (block.size() > 0xFFFFFFFFu || !ChunkCount(static_cast<DWORD>(block.size()), &count))
        return ERROR_INVALID_DATA;
    const DWORD total = static_cast<DWORD>(block.size());
    // The size goes first and comes back last: a write that fails half way leaves no size, so
    // the block reads as not stored, never as new chunks joined to an older block's tail.
    DWORD err = remove(name + u"Size");
    // No size value to remove is the normal case for a first write.
    if (err == ERROR_FILE_NOT_FOUND) err = ERROR_SUCCESS;
    for (DWORD i = 0; err == ERROR_SUCCESS && i < count; ++i) {
        const DWORD at = i * kChunkSize;
        // A block of 1000 bytes is written as 768 bytes from 0 and 232 bytes from 768.
        const DWORD n = std::min<DWORD>(kChunkSize, total - at);
        err = set(name + Decimal(i + 1), REG_BINARY, block.data() + at, n);
    }
    // Chunks of an earlier, longer block would read as a broken block's tail: they go.
    for (DWORD i = count + 1; err == ERROR_SUCCESS && i <= kMaxChunks; ++i) {
        const DWORD gone = remove(name + Decimal(i));
        // The sweep ends at the first number that is not there; higher numbers are not looked at.
        if (gone == ERROR_FILE_NOT_FOUND) break;
        if (gone != ERROR_SUCCESS) err = gone;
    }
    // An empty block comes here with no chunks written and is stored as a size of 0, which reads
    // back as found and empty.
    if (err == ERROR_SUCCESS)
        err = set(name + u"Size", REG_DWORD, reinterpret_cast<const BYTE*>(&total), sizeof(total));
    return err;
}

std::u16string UserKeyPath(HANDLE printer, const std::u16string& subKey)
{
    std::vector<BYTE> prnId;
    if (ReadPrinterValue(printer, u"PRNID", &prnId) != ERROR_SUCCESS) return {};
    const std::u16string digits = PrinterIdDigits(prnId);
    // An identifier that is not 16 bytes gives no digits. The empty path that results makes
    // OpenUserKey and CreateUserKey return null, so callers can chain the calls and test the key
    // alone.
    if (digits.empty()) return {};
    std::u16string path = kUserDataPath + digits;
    if (!subKey.empty()) path += u"\\" + subKey;
    return path;
}

HKEY OpenUserKey(const std::u16string& path)
{
    if (path.empty()) return nullptr;
    for (int attempt = 0; attempt < kKeyTries; ++attempt) {
        HKEY key = nullptr;
        const LSTATUS err = RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key);
        if (err == ERROR_SUCCESS) return key;
        // A key that is not there will not come by waiting.
        if (err == ERROR_FILE_NOT_FOUND) return nullptr;
        // Other errors are taken as passing and tried again, with no pause after the last try.
        if (attempt + 1 < kKeyTries) Sleep(kKeyPause);
    }
    return nullptr;
}

HKEY CreateUserKey(const std::u16string& path, DWORD attributes)
{
    if (path.empty()) return nullptr;
    for (int attempt = 0; attempt < kKeyTries; ++attempt) {
        HKEY key = nullptr;
        DWORD disposition = 0;
        // This call opens a key that exists as well as creating a new one. The default value is
        // therefore looked up below instead of relying on the disposition, and an older key
        // without one gets the attributes too.
        if (RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                            &disposition) == ERROR_SUCCESS) {
            DWORD size = 0;
            if (RegQueryValueExW(key, nullptr, nullptr, nullptr, nullptr, &size) == ERROR_FILE_NOT_FOUND &&
                RegSetValueExW(key, nullptr, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&attributes),
                               sizeof(attributes)) != ERROR_SUCCESS) {
                // A key that cannot take its default value is closed and not handed out, with no
                // further try. The key itself stays in the registry.
                RegCloseKey(key);
                return nullptr;
            }
            return key;
        }
        if (attempt + 1 < kKeyTries) Sleep(kKeyPause);
    }
    return nullptr;
}

EReadResult ReadUserBlock(HKEY key, const std::u16string& name, std::vector<BYTE>* block)
{
    if (!key) return EReadResult::Missing;
    DWORD type = 0;
    std::vector<BYTE> sizeValue;
    LSTATUS err = ReadRegistryValue(key, name + u"Size", &type, &sizeValue);
    if (err == ERROR_FILE_NOT_FOUND) return EReadResult::Missing;
    if (err != ERROR_SUCCESS || sizeValue.size() != sizeof(DWORD)) return EReadResult::Broken;
    DWORD total = 0;
    std::memcpy(&total, sizeValue.data(), sizeof(total));
    std::vector<BYTE> bytes;
    err = ReadRegistryValue(key, name, &type, &bytes);
    // A size without its data counts as missing, while data of another length than the size says
    // count as broken.
    if (err == ERROR_FILE_NOT_FOUND) return EReadResult::Missing;
    if (err != ERROR_SUCCESS || bytes.size() != total) return EReadResult::Broken;
    *block = std::move(bytes);
    return EReadResult::Found;
}

EReadResult ReadBinaryValue(HKEY key, const std::u16string& name, std::vector<BYTE>* value)
{
    if (!key) return EReadResult::Missing;
    DWORD type = 0;
    // The helper assigns the vector on success alone, so a missing or broken value leaves the
    // caller's bytes unchanged.
    const LSTATUS err = ReadRegistryValue(key, name, &type, value);
    if (err == ERROR_FILE_NOT_FOUND) return EReadResult::Missing;
    return err == ERROR_SUCCESS ? EReadResult::Found : EReadResult::Broken;
}

bool ReadRegistryList(HKEY root, const std::u16string& path, DWORD recordSize, std::vector<BYTE>* records,
                      DWORD* count)
{
    records->clear();
    *count = 0;
    // A list whose records have no size is answered as empty, without opening the key.
    if (recordSize == 0) return true;
    HKEY key = nullptr;
    const LSTATUS opened = RegOpenKeyExW(root, path.c_str(), 0, KEY_READ, &key);
    if (opened == ERROR_FILE_NOT_FOUND) return true;
    if (opened != ERROR_SUCCESS) return false;
    std::vector<BYTE> read;
    DWORD found = 0;
    bool ok = true;
    // Stops at 65535 records. The index also moves over values that are skipped, so it can run
    // ahead of the number found.
    for (DWORD index = 0; found < 0xFFFF; ++index) {
        WCHAR name[256] = {};
        DWORD nameLength = 256, type = 0, size = 0;
        LSTATUS err = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, nullptr, &size);
        if (err == ERROR_NO_MORE_ITEMS) break;
        if (err == ERROR_MORE_DATA) continue; // a name too long for any record of ours
        if (err != ERROR_SUCCESS) {
            ok = false;
            break;
        }
        if (size != recordSize) continue;
        std::vector<BYTE> value(size, 0);
        // The first call replaced this with the length of the name, so the full room has to be set
        // again before the second.
        nameLength = 256;
        DWORD got = size;
        err = RegEnumValueW(key, index, name, &nameLength, nullptr, &type, value.data(), &got);
        // A value that changed or went away since its size was asked is passed over like one of
        // another length.
        if (err != ERROR_SUCCESS || got != recordSize) continue;
        read.insert(read.end(), value.begin(), value.end());
        ++found;
    }
    RegCloseKey(key);
    // The outputs were cleared at the start, so a failed enumeration leaves an empty list and not
    // the part read so far.
    if (!ok) return false;
    *records = std::move(read);
    *count = found;
    return true;
}

} // namespace plvddm

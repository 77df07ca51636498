#include "framework/foundation/printer_data.h"

#include "framework/foundation/CDriverInfo.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/rpc.h"
#include "platform/spooler.h"

#include <cstring>
#include <new>

namespace Zqpf {

namespace {

constexpr std::u16string_view kRootKey = u"PrinterDriverData";
// Where processes that found no identifier record their candidates, one REG_SZ value each
// (named by its UUID), in the order they were written.
constexpr std::u16string_view kIdClaimsKey = u"PRNIDClaims";
// How often the claim list is fetched again when it grew between the size query and the read.
constexpr int kClaimListTries = 8;

std::u16string KeyOf(std::u16string_view subKey)
{
    std::u16string key(kRootKey);
    if (!subKey.empty()) {
        key += u'\\';
        key += subKey;
    }
    return key;
}

// The type and size of a value, from a query without a buffer. False when the value is
// missing or cannot be read.
bool QueryValue(HANDLE printer, const std::u16string& key, const std::u16string& name, DWORD* type,
                DWORD* size)
{
    DWORD t = 0, needed = 0;
    const DWORD err = GetPrinterDataExW(printer, key.c_str(), name.c_str(), &t, nullptr, 0, &needed);
    if (err != ERROR_SUCCESS && err != ERROR_MORE_DATA) return false;
    *type = t;
    *size = needed;
    return true;
}

// Reads the whole value into `data` (its size known from QueryValue). False when the value
// changed its size in between or cannot be read.
bool ReadValue(HANDLE printer, const std::u16string& key, const std::u16string& name, DWORD size,
               std::vector<BYTE>& data)
{
    data.assign(size, 0);
    DWORD needed = 0;
    if (GetPrinterDataExW(printer, key.c_str(), name.c_str(), nullptr, data.data(), size, &needed) !=
        ERROR_SUCCESS)
        return false;
    data.resize(needed);
    return true;
}

bool Write(HANDLE printer, std::u16string_view subKey, std::u16string_view name, DWORD type, const BYTE* data,
           size_t size)
{
    if (size > 0xFFFFFFFFu) return false;
    const std::u16string key = KeyOf(subKey), value(name);
    return SetPrinterDataExW(printer, key.c_str(), value.c_str(), type, data, static_cast<DWORD>(size)) ==
           ERROR_SUCCESS;
}

// The UTF-16 units of a value's bytes (an odd last byte is dropped).
std::u16string UnitsOf(const std::vector<BYTE>& data)
{
    std::u16string units(data.size() / sizeof(WCHAR), u'\0');
    if (!units.empty()) std::memcpy(units.data(), data.data(), units.size() * sizeof(WCHAR));
    return units;
}

struct CRpcStringFree
{
    void operator()(RPC_WSTR text) const noexcept { RpcStringFreeW(&text); }
};
using CRpcStringPtr = std::unique_ptr<WCHAR, CRpcStringFree>;

// A new UUID in its text form; false when the run time cannot make one.
bool NewUuidText(std::u16string& out)
{
    UUID uuid{};
    if (UuidCreate(&uuid) != RPC_S_OK) return false;
    RPC_WSTR text = nullptr;
    if (UuidToStringW(&uuid, &text) != RPC_S_OK || !text) return false;
    const CRpcStringPtr owned(text);
    out = owned.get();
    return true;
}

// The earliest recorded candidate: the first non-empty REG_SZ value of the claim list. Values
// keep their creation order and claims are never removed, so every process reads the same one.
bool EarliestClaim(HANDLE printer, std::u16string& out)
{
    const std::u16string key = KeyOf(kIdClaimsKey);
    std::vector<BYTE> buffer;
    DWORD needed = 0, count = 0;
    DWORD err = EnumPrinterDataExW(printer, key.c_str(), nullptr, 0, &needed, &count);
    for (int tries = 0; err == ERROR_MORE_DATA && tries < kClaimListTries; ++tries) {
        buffer.assign(needed, 0);
        err = EnumPrinterDataExW(printer, key.c_str(), buffer.data(), needed, &needed, &count);
    }
    if (err != ERROR_SUCCESS) return false;
    // The records lie at the start of the buffer, their names and data packed after them.
    if (count > buffer.size() / sizeof(PRINTER_ENUM_VALUESW)) return false;
    const BYTE* begin = buffer.data();
    const UINT_PTR first = reinterpret_cast<UINT_PTR>(begin), last = first + buffer.size();
    for (DWORD i = 0; i < count; ++i) {
        PRINTER_ENUM_VALUESW entry;
        std::memcpy(&entry, begin + i * sizeof entry, sizeof entry);
        const UINT_PTR at = reinterpret_cast<UINT_PTR>(entry.pData);
        if (entry.dwType != REG_SZ || at < first || at > last || entry.cbData > last - at) continue;
        std::u16string text(entry.cbData / sizeof(WCHAR), u'\0');
        if (!text.empty()) std::memcpy(text.data(), entry.pData, text.size() * sizeof(WCHAR));
        const size_t nul = text.find(u'\0');
        if (nul != std::u16string::npos) text.resize(nul);
        if (text.empty()) continue;
        out = std::move(text);
        return true;
    }
    return false;
}

} // namespace

bool GetPrinterDataString(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                          std::u16string& out)
{
    const std::u16string key = KeyOf(subKey), value(name);
    DWORD type = 0, size = 0;
    if (!QueryValue(printer, key, value, &type, &size) || type != REG_SZ) return false;
    std::vector<BYTE> data;
    if (!ReadValue(printer, key, value, size, data)) return false;
    std::u16string text = UnitsOf(data);
    const size_t nul = text.find(u'\0');
    if (nul != std::u16string::npos) text.resize(nul);
    out = std::move(text);
    return true;
}

bool GetPrinterDataMultiSz(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                           std::vector<std::u16string>& out)
{
    out.clear();
    const std::u16string key = KeyOf(subKey), value(name);
    DWORD type = 0, size = 0;
    if (!QueryValue(printer, key, value, &type, &size) || type != REG_MULTI_SZ || size == 0) return false;
    std::vector<BYTE> data;
    if (!ReadValue(printer, key, value, size, data)) return false;
    const std::u16string units = UnitsOf(data);
    std::vector<std::u16string> texts;
    for (size_t pos = 0; pos < units.size();) {
        size_t end = units.find(u'\0', pos);
        if (end == std::u16string::npos) end = units.size();
        if (end == pos) break;
        texts.emplace_back(units, pos, end - pos);
        pos = end + 1;
    }
    out = std::move(texts);
    return true;
}

bool GetPrinterDataDword(HANDLE printer, std::u16string_view subKey, std::u16string_view name, DWORD& out)
{
    const std::u16string key = KeyOf(subKey), value(name);
    BYTE bytes[sizeof(DWORD)] = {};
    DWORD needed = 0;
    if (GetPrinterDataExW(printer, key.c_str(), value.c_str(), nullptr, bytes, sizeof bytes, &needed) !=
        ERROR_SUCCESS)
        return false;
    std::memcpy(&out, bytes, sizeof out);
    return true;
}

bool GetPrinterDataBinary(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                          std::vector<BYTE>& out)
{
    out.clear();
    const std::u16string key = KeyOf(subKey), value(name);
    DWORD type = 0, size = 0;
    if (!QueryValue(printer, key, value, &type, &size) || type != REG_BINARY || size == 0) return false;
    std::vector<BYTE> data;
    if (!ReadValue(printer, key, value, size, data)) return false;
    out = std::move(data);
    return true;
}

bool GetPrinterDataBuffer(HANDLE printer, std::u16string_view subKey, std::u16string_view name, DWORD* size,
                          BYTE* buffer)
{
    if (!size) return false;
    const std::u16string key = KeyOf(subKey), value(name);
    DWORD type = 0, needed = 0;
    if (!QueryValue(printer, key, value, &type, &needed) || type != REG_BINARY || needed == 0) return false;
    if (needed > *size) {
        *size = needed;
        return false;
    }
    DWORD got = 0;
    return GetPrinterDataExW(printer, key.c_str(), value.c_str(), nullptr, buffer, *size, &got) ==
           ERROR_SUCCESS;
}

std::unique_ptr<BYTE[]> GetPrinterDataAlloc(HANDLE printer, std::u16string_view name, DWORD* size)
{
    if (!size) return nullptr;
    const std::u16string key(kRootKey), value(name);
    DWORD needed = 0;
    if (GetPrinterDataExW(printer, key.c_str(), value.c_str(), nullptr, nullptr, 0, &needed) !=
        ERROR_MORE_DATA)
        return nullptr;
    *size = needed;
    std::unique_ptr<BYTE[]> buffer(new (std::nothrow) BYTE[needed]);
    if (!buffer) return nullptr;
    DWORD got = 0;
    if (GetPrinterDataExW(printer, key.c_str(), value.c_str(), nullptr, buffer.get(), needed, &got) !=
        ERROR_SUCCESS)
        return nullptr;
    return buffer;
}

bool SetPrinterDataString(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                          std::u16string_view text)
{
    const std::u16string data(text);
    return Write(printer, subKey, name, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                 (data.size() + 1) * sizeof(WCHAR));
}

bool SetPrinterDataMultiSz(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                           const std::vector<std::u16string>& texts)
{
    std::u16string data;
    for (const std::u16string& text : texts) {
        data += text;
        data += u'\0';
    }
    data += u'\0';
    return Write(printer, subKey, name, REG_MULTI_SZ, reinterpret_cast<const BYTE*>(data.data()),
                 data.size() * sizeof(WCHAR));
}

bool SetPrinterDataDword(HANDLE printer, std::u16string_view subKey, std::u16string_view name, DWORD value)
{
    BYTE bytes[sizeof value];
    std::memcpy(bytes, &value, sizeof value);
    return Write(printer, subKey, name, REG_DWORD, bytes, sizeof bytes);
}

bool SetPrinterDataBinary(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                          std::vector<BYTE> bytes)
{
    return Write(printer, subKey, name, REG_BINARY, bytes.data(), bytes.size());
}

bool SetPrinterDataBuffer(HANDLE printer, std::u16string_view subKey, std::u16string_view name,
                          const BYTE* data, DWORD size)
{
    if (name.empty() || !data || size == 0) return false;
    return Write(printer, subKey, name, REG_BINARY, data, size);
}

bool SetPrinterDataBufferAtRoot(HANDLE printer, LPCWSTR name, const BYTE* data, DWORD size)
{
    if (!name || !data || size == 0) return false;
    return Write(printer, u"", name, REG_BINARY, data, size);
}

bool DeletePrinterDataValue(HANDLE printer, std::u16string_view subKey, std::u16string_view name)
{
    if (name.empty()) return false;
    const std::u16string key = KeyOf(subKey), value(name);
    return DeletePrinterDataExW(printer, key.c_str(), value.c_str()) == ERROR_SUCCESS;
}

bool SetPrinterID(HANDLE printer, std::u16string_view id)
{
    return SetPrinterDataString(printer, u"", kPrinterIdValue, id);
}

// Making the identifier must not depend on which of several processes that found it missing
// writes last: one of them could already have handed its own identifier out (and named a user
// key after it) when another one's write replaced it. The spooler has no write-if-missing, so
// each process records its candidate in the claim list first and then stores the earliest
// recorded claim, which is the same for all of them; whoever comes later finds "PRNID".
bool GetPrinterID(HANDLE printer, std::u16string* out)
{
    std::u16string id;
    if (GetPrinterDataString(printer, u"", kPrinterIdValue, id)) {
        if (out) *out = std::move(id);
        return true;
    }
    std::u16string uuid;
    if (!NewUuidText(uuid)) return false;
    const std::u16string candidate = GetDriverName(printer) + u":" + uuid;
    // A handle that may not write the printer's data fails here, leaving nothing behind.
    if (!SetPrinterDataString(printer, kIdClaimsKey, uuid, candidate)) return false;
    std::u16string earliest;
    if (!EarliestClaim(printer, earliest)) return false;
    if (!GetPrinterDataString(printer, u"", kPrinterIdValue, id)) {
        if (!SetPrinterID(printer, earliest)) return false;
        id = std::move(earliest);
    }
    if (out) *out = std::move(id);
    return true;
}

} // namespace Zqpf

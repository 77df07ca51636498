// The printers' data: registry keys below each printer's key, reached through printer handles.
#include "platform/api_guard.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/registry_store.h"
#include "platform/spooler.h"
#include "platform/spooler_internal.h"

#include <algorithm>
#include <cstring>

using plvspl::CPacker;
using plvspl::CPrinterHandle;
using plvspl::EHandleKind;
using plvspl::FindHandle;
using plvspl::kPrinterDataKey;

namespace {

// Serves the printer data calls: it reads, writes, lists and deletes registry keys and values
// below a printer's own key. Each operation passes through WithPrinterKey, which checks the handle
// and its rights, then runs the caller's lambda in one transaction; EDataAccess selects both the
// right required and the transaction mode. Reading calls gather results in local containers there,
// and compare them with the caller's buffers only after the transaction has ended. The calls
// without a key name work on kPrinterDataKey. Sizes are in bytes throughout, for names as well as
// data.
enum class EDataAccess
{
    Read,
    Write,
};

// Runs `body` on the printer's key inside one transaction, after checking the handle and its
// rights.
template <typename Body> DWORD WithPrinterKey(HANDLE hPrinter, EDataAccess access, Body&& body)
{
    auto h = FindHandle(hPrinter);
    if (!h || h->kind != EHandleKind::Printer) return ERROR_INVALID_HANDLE;
    // The test below passes if any one of these bits is held, so either right is enough to read,
    // while a handle with only PRINTER_ACCESS_USE cannot write.
    const ACCESS_MASK needed = access == EDataAccess::Write ? PRINTER_ACCESS_ADMINISTER
                                                            : PRINTER_ACCESS_USE | PRINTER_ACCESS_ADMINISTER;
    if (!(h->access & needed)) return ERROR_ACCESS_DENIED;
    // Taken before the transaction starts and held until it returns, so calls on the same handle
    // run one after another.
    std::lock_guard guard(h->lock);
    return PlvDbTransact(access == EDataAccess::Write ? EDbMode::Write : EDbMode::Read,
                         [&](CDbConnection& c) -> DWORD {
                             CRegStore store(c);
                             bool exists = false;
                             // A handle can outlive its printer, so the key is looked up again in
                             // each transaction; if it is gone, the handle is reported as invalid.
                             const DWORD e = store.Exists(h->printer, &exists);
                             if (e != ERROR_SUCCESS) return e;
                             if (!exists) return ERROR_INVALID_HANDLE;
                             return body(store, h->printer);
                         });
}

// Checks only that there is a name; its syntax is left to the store. EnumPrinterKeyW and
// DeletePrinterKeyW do not use this, because an empty name there means the printer's own key.
bool IsKeyName(LPCWSTR key)
{
    return key && *key;
}

// Translates the store's complaint about a malformed path into the error these calls give for bad
// arguments. Other codes pass unchanged, and EnumPrinterDataW depends on that to recognise
// ERROR_FILE_NOT_FOUND.
DWORD OpenDataKey(CRegStore& store, RegKeyId printer, LPCWSTR key, RegKeyId* id)
{
    const DWORD err = store.Open(printer, key, id);
    return err == ERROR_BAD_PATHNAME ? ERROR_INVALID_PARAMETER : err;
}

} // namespace

DWORD GetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData,
                        DWORD nSize, LPDWORD pcbNeeded)
{
    return PlvGuardStatus<DWORD>([&]() -> DWORD {
        if (!IsKeyName(pKeyName) || !pValueName || !pcbNeeded) return ERROR_INVALID_PARAMETER;
        DWORD type = 0;
        std::vector<BYTE> data;
        const DWORD err =
            WithPrinterKey(hPrinter, EDataAccess::Read, [&](CRegStore& store, RegKeyId printer) {
                RegKeyId key = 0;
                const DWORD e = OpenDataKey(store, printer, pKeyName, &key);
                if (e != ERROR_SUCCESS) return e;
                return store.GetValue(key, pValueName, &type, &data);
            });
        if (err != ERROR_SUCCESS) return err;
        if (data.size() > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
        // Type and size are set before the buffer is tested, so a caller refused with
        // ERROR_MORE_DATA knows what to allocate.
        if (pType) *pType = type;
        *pcbNeeded = static_cast<DWORD>(data.size());
        // An empty value succeeds even with a null buffer.
        if (data.empty()) return ERROR_SUCCESS;
        // A 10-byte value with nSize 4 ends here with 10 in pcbNeeded and nothing copied.
        if (!pData || nSize < data.size()) return ERROR_MORE_DATA;
        std::memcpy(pData, data.data(), data.size());
        return ERROR_SUCCESS;
    });
}

DWORD GetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, LPDWORD pType, LPBYTE pData, DWORD nSize,
                      LPDWORD pcbNeeded)
{
    // The local string supplies the NUL-terminated pointer and outlives the call.
    const std::u16string key(kPrinterDataKey);
    return GetPrinterDataExW(hPrinter, key.c_str(), pValueName, pType, pData, nSize, pcbNeeded);
}

DWORD SetPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName, DWORD Type, const BYTE* pData,
                        DWORD cbData)
{
    return PlvGuardStatus<DWORD>([&]() -> DWORD {
        if (!IsKeyName(pKeyName) || !pValueName || (!pData && cbData != 0)) return ERROR_INVALID_PARAMETER;
        // A null pData gets this far only with cbData 0, and becomes an empty span.
        const std::span<const BYTE> data(pData, pData ? cbData : 0);
        return WithPrinterKey(hPrinter, EDataAccess::Write, [&](CRegStore& store, RegKeyId printer) -> DWORD {
            RegKeyId key = 0;
            bool created = false;
            // Writing creates the key when it is missing, where reading and deleting report an
            // error. The key and its value are written in the same transaction.
            const DWORD e = store.Create(printer, pKeyName, u"", &key, &created);
            if (e == ERROR_BAD_PATHNAME) return ERROR_INVALID_PARAMETER;
            if (e != ERROR_SUCCESS) return e;
            return store.SetValue(key, pValueName, Type, data);
        });
    });
}

DWORD SetPrinterDataW(HANDLE hPrinter, LPCWSTR pValueName, DWORD Type, const BYTE* pData, DWORD cbData)
{
    const std::u16string key(kPrinterDataKey);
    return SetPrinterDataExW(hPrinter, key.c_str(), pValueName, Type, pData, cbData);
}

DWORD DeletePrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPCWSTR pValueName)
{
    return PlvGuardStatus<DWORD>([&]() -> DWORD {
        if (!IsKeyName(pKeyName) || !pValueName) return ERROR_INVALID_PARAMETER;
        return WithPrinterKey(hPrinter, EDataAccess::Write, [&](CRegStore& store, RegKeyId printer) -> DWORD {
            RegKeyId key = 0;
            const DWORD e = OpenDataKey(store, printer, pKeyName, &key);
            if (e != ERROR_SUCCESS) return e;
            return store.DeleteValue(key, pValueName);
        });
    });
}

DWORD DeletePrinterDataW(HANDLE hPrinter, LPCWSTR pValueName)
{
    const std::u16string key(kPrinterDataKey);
    return DeletePrinterDataExW(hPrinter, key.c_str(), pValueName);
}

// Fetches all the values on each call and picks one by index, so a value added or deleted between
// two calls can shift the positions the caller is stepping through.
DWORD EnumPrinterDataW(HANDLE hPrinter, DWORD dwIndex, LPWSTR pValueName, DWORD cbValueName,
                       LPDWORD pcbValueName, LPDWORD pType, LPBYTE pData, DWORD cbData, LPDWORD pcbData)
{
    return PlvGuardStatus<DWORD>([&]() -> DWORD {
        if (!pcbValueName || !pcbData) return ERROR_INVALID_PARAMETER;
        std::vector<CRegValueEntry> values;
        const DWORD err =
            WithPrinterKey(hPrinter, EDataAccess::Read, [&](CRegStore& store, RegKeyId printer) {
                RegKeyId key = 0;
                const std::u16string name(kPrinterDataKey);
                const DWORD e = OpenDataKey(store, printer, name.c_str(), &key);
                // A printer with no data key yet is treated as having no values, so the caller
                // gets ERROR_NO_MORE_ITEMS from the index check instead of a missing-key error.
                if (e == ERROR_FILE_NOT_FOUND) return static_cast<DWORD>(ERROR_SUCCESS);
                if (e != ERROR_SUCCESS) return e;
                return store.Values(key, &values);
            });
        if (err != ERROR_SUCCESS) return err;
        if (dwIndex >= values.size()) return ERROR_NO_MORE_ITEMS;
        // With both sizes zero the caller asks for buffers that fit any of the values. The two
        // maxima are independent and may come from different values: names of 4 and 9 characters
        // give 20 bytes, whichever value has the most data. The index was checked first, so an
        // empty list never gets here.
        if (cbValueName == 0 && cbData == 0) {
            size_t maxName = 0, maxData = 0;
            for (const auto& v : values) {
                maxName = std::max(maxName, (v.name.size() + 1) * sizeof(WCHAR));
                maxData = std::max(maxData, v.data.size());
            }
            *pcbValueName = static_cast<DWORD>(maxName);
            *pcbData = static_cast<DWORD>(maxData);
            return ERROR_SUCCESS;
        }
        const CRegValueEntry& v = values[dwIndex];
        const size_t nameBytes = (v.name.size() + 1) * sizeof(WCHAR);
        *pcbValueName = static_cast<DWORD>(nameBytes);
        *pcbData = static_cast<DWORD>(v.data.size());
        if (pType) *pType = v.type;
        // Name and data must both fit or neither is copied; the sizes and the type have already
        // been reported.
        if (!pValueName || cbValueName < nameBytes || (!v.data.empty() && (!pData || cbData < v.data.size())))
            return ERROR_MORE_DATA;
        std::memcpy(pValueName, v.name.c_str(), nameBytes);
        if (!v.data.empty()) std::memcpy(pData, v.data.data(), v.data.size());
        return ERROR_SUCCESS;
    });
}

DWORD EnumPrinterDataExW(HANDLE hPrinter, LPCWSTR pKeyName, LPBYTE pEnumValues, DWORD cbEnumValues,
                         LPDWORD pcbEnumValues, LPDWORD pnEnumValues)
{
    return PlvGuardStatus<DWORD>([&]() -> DWORD {
        if (!IsKeyName(pKeyName) || !pcbEnumValues || !pnEnumValues) return ERROR_INVALID_PARAMETER;
        *pnEnumValues = 0;
        std::vector<CRegValueEntry> values;
        const DWORD err =
            WithPrinterKey(hPrinter, EDataAccess::Read, [&](CRegStore& store, RegKeyId printer) {
                RegKeyId key = 0;
                // Unlike in EnumPrinterDataW, a missing key is an error here.
                const DWORD e = OpenDataKey(store, printer, pKeyName, &key);
                if (e != ERROR_SUCCESS) return e;
                return store.Values(key, &values);
            });
        if (err != ERROR_SUCCESS) return err;
        // Runs twice over the same values, first to measure and then to write. Both passes must
        // pack the same items in the same order, or the size reported would not match what is
        // written.
        auto fill = [&](CPacker& p) {
            for (size_t i = 0; i < values.size(); ++i) {
                PRINTER_ENUM_VALUESW e{};
                e.pValueName = p.String(values[i].name);
                e.cbValueName = static_cast<DWORD>((values[i].name.size() + 1) * sizeof(WCHAR));
                e.dwType = values[i].type;
                e.pData = values[i].data.empty() ? nullptr : p.Bytes(values[i].data);
                e.cbData = static_cast<DWORD>(values[i].data.size());
                p.Put(i, e);
            }
        };
        const size_t fixed = values.size() * sizeof(PRINTER_ENUM_VALUESW);
        CPacker measure(nullptr, fixed);
        fill(measure);
        if (measure.Size() > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
        *pcbEnumValues = static_cast<DWORD>(measure.Size());
        // The count is still 0 at this point; only pcbEnumValues tells the caller how much to
        // allocate. A null buffer is accepted when there is nothing to write.
        if (measure.Size() > 0 && (!pEnumValues || cbEnumValues < measure.Size())) return ERROR_MORE_DATA;
        CPacker write(pEnumValues, fixed);
        fill(write);
        *pnEnumValues = static_cast<DWORD>(values.size());
        return ERROR_SUCCESS;
    });
}

DWORD EnumPrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName, LPWSTR pSubkey, DWORD cbSubkey, LPDWORD pcbSubkey)
{
    return PlvGuardStatus<DWORD>([&]() -> DWORD {
        if (!pKeyName || !pcbSubkey) return ERROR_INVALID_PARAMETER;
        std::vector<CRegKeyEntry> keys;
        const DWORD err =
            WithPrinterKey(hPrinter, EDataAccess::Read, [&](CRegStore& store, RegKeyId printer) {
                // An empty name lists the subkeys of the printer's own key.
                RegKeyId key = printer;
                if (*pKeyName) {
                    const DWORD e = OpenDataKey(store, printer, pKeyName, &key);
                    if (e != ERROR_SUCCESS) return e;
                }
                return store.SubKeys(key, &keys);
            });
        if (err != ERROR_SUCCESS) return err;
        // Each name with its NUL, then the NUL that ends the list (alone when there are none).
        std::u16string list;
        for (const auto& k : keys) {
            list += k.name;
            list += u'\0';
        }
        list += u'\0';
        // Subkeys "A" and "BC" make 6 characters, A NUL B C NUL NUL, so 12 bytes. With no subkeys
        // the size is still 2, which is why a null buffer always gets ERROR_MORE_DATA.
        const size_t bytes = list.size() * sizeof(WCHAR);
        *pcbSubkey = static_cast<DWORD>(bytes);
        if (!pSubkey || cbSubkey < bytes) return ERROR_MORE_DATA;
        // Copied by byte count, since a string copy would stop at the first NUL inside the list.
        std::memcpy(pSubkey, list.data(), bytes);
        return ERROR_SUCCESS;
    });
}

DWORD DeletePrinterKeyW(HANDLE hPrinter, LPCWSTR pKeyName)
{
    return PlvGuardStatus<DWORD>([&]() -> DWORD {
        if (!pKeyName) return ERROR_INVALID_PARAMETER;
        return WithPrinterKey(hPrinter, EDataAccess::Write, [&](CRegStore& store, RegKeyId printer) -> DWORD {
            // An empty name clears everything below the printer's key but keeps that key and its
            // own values, which hold the printer itself.
            if (!*pKeyName) {
                std::vector<CRegKeyEntry> keys;
                // The list is complete before the first deletion, so removing keys cannot disturb
                // the loop. The first failure ends it and is returned.
                DWORD e = store.SubKeys(printer, &keys);
                if (e != ERROR_SUCCESS) return e;
                for (const auto& k : keys) {
                    e = store.DeleteTree(k.id, false);
                    if (e != ERROR_SUCCESS) return e;
                }
                return ERROR_SUCCESS;
            }
            RegKeyId key = 0;
            const DWORD e = OpenDataKey(store, printer, pKeyName, &key);
            if (e != ERROR_SUCCESS) return e;
            // A named key goes together with everything below it.
            return store.DeleteTree(key, false);
        });
    });
}

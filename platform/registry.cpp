/*
 * Implements the registry calls over a key store in the database. A call goes through OnKey, which
 * prepares the current user's hive if needed, opens a transaction, turns the handle into a key id
 * with its rights, checks those rights and then runs the call's own work on the store. Handles
 * other than the predefined ones live in a table in memory guarded by a mutex, while keys and
 * values live in the database, so a handle can outlive its key. Results are gathered in locals
 * inside the transaction and copied to the caller's buffers after it. The last part keeps a DACL
 * per key in a table of its own.
 */
#include "platform/registry.h"

#include "platform/api_guard.h"
#include "platform/db.h"
#include "platform/errors.h"
#include "platform/registry_store.h"
#include "platform/reset.h"
#include "platform/settings.h"
#include "platform/system.h"
#include "platform/utf.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <unordered_map>

namespace {

// Standard rights that the registry checks itself.
constexpr REGSAM kDelete = 0x00010000;
// RegDeleteTreeW asks for all three rights together; a handle that lacks one of them is refused
// before anything is deleted.
constexpr REGSAM kDeleteTreeRights = kDelete | KEY_ENUMERATE_SUB_KEYS | KEY_QUERY_VALUE;

// What an open handle stands for: the key's id in the store and the rights fixed when it was
// opened, already mapped by MapAccess.
struct CKeyHandle
{
    RegKeyId id = 0;
    REGSAM access = 0;
};

// State shared by all threads; lock guards every other field and is held only for short work in
// memory, not across a transaction.
struct CKeyHandles
{
    std::mutex lock;
    std::unordered_map<UINT_PTR, CKeyHandle> open;
    // The next handle value to give out. ResetHandles leaves it alone, so a handle from before a
    // reset does not come to mean a key opened later.
    UINT_PTR next = 0x10000;
    // The hive last made sure of (database path and user), so that HKEY_CURRENT_USER costs a
    // write only the first time.
    std::string ensuredDb;
    // Path and user count as a pair: a change of either makes EnsureUserHive look at the database
    // again.
    std::u16string ensuredUser;
};

// A static inside the function is built on first use, so the table is ready even when another
// file's initialiser calls in early.
CKeyHandles& Handles()
{
    static CKeyHandles h;
    return h;
}

void ResetHandles()
{
    CKeyHandles& h = Handles();
    std::lock_guard guard(h.lock);
    h.open.clear();
    h.ensuredDb.clear();
    h.ensuredUser.clear();
}

// The constant exists for its initialiser, which registers the hook at program start; the comma
// expression only supplies a value to store.
const bool kResetRegistered = (PlvAddResetHook(&ResetHandles), true);

// These are the handles that Resolve answers without the table. They have no entry there, so
// RegCloseKey must recognise them first.
bool IsPredefined(HKEY h)
{
    return h == HKEY_LOCAL_MACHINE || h == HKEY_CURRENT_USER || h == HKEY_CLASSES_ROOT;
}

// Makes sure the current user's hive exists before a call through HKEY_CURRENT_USER.
DWORD EnsureUserHive()
{
    CKeyHandles& h = Handles();
    const std::string db = PlvDbPath();
    const std::u16string user = PlvCurrentUserName();
    {
        // The lock is released before the database work, so two threads can both get past this
        // check and both go on to look for the hive.
        std::lock_guard guard(h.lock);
        if (h.ensuredDb == db && h.ensuredUser == user) return ERROR_SUCCESS;
    }
    RegKeyId id = 0;
    // A read comes first, and the write transaction runs only when it leaves the id at 0, so a
    // hive that exists costs no write.
    DWORD err =
        PlvDbTransact(EDbMode::Read, [&](CDbConnection& c) { return CRegStore(c).UserHive(false, &id); });
    if (err == ERROR_SUCCESS && id == 0)
        err =
            PlvDbTransact(EDbMode::Write, [&](CDbConnection& c) { return CRegStore(c).UserHive(true, &id); });
    if (err != ERROR_SUCCESS) return err;
    std::lock_guard guard(h.lock);
    // Recorded only after success, so that after an error the next call tries again.
    h.ensuredDb = db;
    h.ensuredUser = user;
    return ERROR_SUCCESS;
}

// Must run before OnKey opens its transaction, since EnsureUserHive runs transactions of its own.
DWORD Prepare(HKEY h)
{
    if (!h) return ERROR_INVALID_HANDLE;
    return h == HKEY_CURRENT_USER ? EnsureUserHive() : ERROR_SUCCESS;
}

// The key and rights behind a handle, checked inside the running transaction.
DWORD Resolve(CRegStore& store, HKEY h, RegKeyId* id, REGSAM* access)
{
    if (h == HKEY_LOCAL_MACHINE) {
        *id = CRegStore::kMachineRoot;
        *access = KEY_ALL_ACCESS;
        return ERROR_SUCCESS;
    }
    if (h == HKEY_CLASSES_ROOT) {
        // The machine's set-up creates the key; a database without it has no classes.
        *access = KEY_ALL_ACCESS;
        return store.Open(CRegStore::kMachineRoot, u"SOFTWARE\\Classes", id);
    }
    if (h == HKEY_CURRENT_USER) {
        *access = KEY_ALL_ACCESS;
        // The hive is only looked up here, not created, as Prepare has seen to that. An id of 0
        // therefore means that it has gone since, although the remembered path and user still
        // match.
        const DWORD err = store.UserHive(false, id);
        if (err != ERROR_SUCCESS) return err;
        return *id != 0 ? ERROR_SUCCESS : ERROR_KEY_DELETED;
    }
    CKeyHandle entry;
    {
        CKeyHandles& hs = Handles();
        std::lock_guard guard(hs.lock);
        auto it = hs.open.find(reinterpret_cast<UINT_PTR>(h));
        if (it == hs.open.end()) return ERROR_INVALID_HANDLE;
        // The entry is copied under the lock, because another thread may close the handle and
        // remove it as soon as the lock is free.
        entry = it->second;
    }
    bool exists = false;
    // The table does not learn of deletions: a key removed through another handle leaves this
    // entry behind, and without this check the caller's work would run on an id that no longer
    // exists.
    const DWORD err = store.Exists(entry.id, &exists);
    if (err != ERROR_SUCCESS) return err;
    if (!exists) return ERROR_KEY_DELETED;
    *id = entry.id;
    *access = entry.access;
    return ERROR_SUCCESS;
}

// Generic rights and MAXIMUM_ALLOWED become the key rights they stand for.
REGSAM MapAccess(REGSAM asked)
{
    // The mask drops the top byte, which holds the generic bits and MAXIMUM_ALLOWED, and keeps
    // specific and standard rights. Asking for 0x80000000 alone thus starts from 0 and ends as
    // KEY_READ; 0x02000000 ends as KEY_ALL_ACCESS. OnKey can then compare plain key rights.
    REGSAM out = asked & 0x00FFFFFF & ~0x02000000u;
    if (asked & 0x80000000u) out |= KEY_READ;
    if (asked & 0x40000000u) out |= KEY_WRITE;
    if (asked & 0x20000000u) out |= KEY_EXECUTE;
    if (asked & (0x10000000u | 0x02000000u)) out |= KEY_ALL_ACCESS;
    return out;
}

HKEY NewHandle(RegKeyId id, REGSAM asked)
{
    const REGSAM access = MapAccess(asked);
    CKeyHandles& hs = Handles();
    std::lock_guard guard(hs.lock);
    // Values start at 0x10000 and go up by 8, so the first two handles are 0x10000 and 0x10008. A
    // closed value is not used again, and a handle closed twice is found out.
    const UINT_PTR value = hs.next;
    hs.next += 8;
    hs.open.emplace(value, CKeyHandle{id, access});
    return reinterpret_cast<HKEY>(value);
}

// Makes a null name the same as an empty one. The view borrows the caller's text and is good only
// for the length of the call.
std::u16string_view View(LPCWSTR s)
{
    return s ? std::u16string_view(s) : std::u16string_view();
}

// Runs `body` (store, key id, handle rights) in one transaction on the key behind `hKey`, once
// the handle is known to hold every right in `needed`.
template <typename Body> DWORD OnKey(HKEY hKey, EDbMode mode, REGSAM needed, Body&& body)
{
    const DWORD err = Prepare(hKey);
    if (err != ERROR_SUCCESS) return err;
    // Resolving the handle, checking the rights and the work itself share one transaction, so the
    // key found to exist is the one that the body works on.
    return PlvDbTransact(mode, [&](CDbConnection& c) -> DWORD {
        CRegStore store(c);
        RegKeyId id = 0;
        REGSAM access = 0;
        const DWORD e = Resolve(store, hKey, &id, &access);
        if (e != ERROR_SUCCESS) return e;
        // Every needed bit must be held, not just one of them. With needed at 0 each handle that
        // resolves gets through; OpenOrCreate uses that to judge the rights itself.
        if ((access & needed) != needed) return ERROR_ACCESS_DENIED;
        return body(store, id, access);
    });
}

// Copies a name into a caller's buffer of *cch characters: ERROR_MORE_DATA when it does not fit
// with its NUL; otherwise *cch becomes its length.
LONG CopyName(const std::u16string& name, LPWSTR buffer, LPDWORD cch)
{
    if (!buffer || !cch) return ERROR_INVALID_PARAMETER;
    // The NUL needs a place too: a name of 3 characters fails with *cch at 3 and fits with 4,
    // after which *cch is 3. On failure neither buffer nor count is changed.
    if (name.size() >= *cch) return ERROR_MORE_DATA;
    std::memcpy(buffer, name.data(), name.size() * sizeof(WCHAR));
    buffer[name.size()] = u'\0';
    *cch = static_cast<DWORD>(name.size());
    return ERROR_SUCCESS;
}

// Hands out a value's data by the rules of RegQueryValueExW.
LONG CopyData(const std::vector<BYTE>& data, LPBYTE buffer, LPDWORD cb)
{
    // A null buffer with a count asks for the size only; with neither there is nothing to hand
    // out, and the call still succeeds.
    if (buffer && !cb) return ERROR_INVALID_PARAMETER;
    if (!cb) return ERROR_SUCCESS;
    // The size is reported as a DWORD, so a larger one has to be refused before the cast cuts it
    // short.
    if (data.size() > 0xFFFFFFFFu) return ERROR_NOT_ENOUGH_MEMORY;
    const auto size = static_cast<DWORD>(data.size());
    if (!buffer) {
        *cb = size;
        return ERROR_SUCCESS;
    }
    // The caller learns the size needed and can try again: for 10 bytes and *cb at 4, *cb becomes
    // 10 and the buffer is left as it was.
    if (size > *cb) {
        *cb = size;
        return ERROR_MORE_DATA;
    }
    // An empty vector may have a null data pointer, which memcpy must not be given even for 0
    // bytes.
    if (size) std::memcpy(buffer, data.data(), size);
    *cb = size;
    return ERROR_SUCCESS;
}

// Shared by the opening and creating calls. The result handle is set to null before any work, so
// it stays null on every later error. samDesired does not affect the look-up; it becomes the
// rights of the new handle.
LONG OpenOrCreate(HKEY hKey, LPCWSTR lpSubKey, LPCWSTR lpClass, REGSAM samDesired, PHKEY phkResult,
                  LPDWORD lpdwDisposition, bool create)
{
    if (!phkResult) return ERROR_INVALID_PARAMETER;
    *phkResult = nullptr;
    RegKeyId id = 0;
    bool created = false;
    const DWORD err = OnKey(hKey, create ? EDbMode::Write : EDbMode::Read, 0,
                            [&](CRegStore& store, RegKeyId base, REGSAM access) -> DWORD {
                                if (!create) return store.Open(base, View(lpSubKey), &id);
                                // Creating needs the right on the parent; opening what exists does not.
                                const DWORD e = store.Open(base, View(lpSubKey), &id);
                                // Success leaves here as well: an existing key is simply opened,
                                // and created stays false for the disposition. Only a missing key
                                // goes on to the rights check and the creation.
                                if (e != ERROR_FILE_NOT_FOUND) return e;
                                if (!(access & KEY_CREATE_SUB_KEY)) return ERROR_ACCESS_DENIED;
                                return store.Create(base, View(lpSubKey), View(lpClass), &id, &created);
                            });
    // A failed transaction returns before NewHandle, so it leaves no entry in the handle table.
    if (err != ERROR_SUCCESS) return static_cast<LONG>(err);
    *phkResult = NewHandle(id, samDesired);
    if (lpdwDisposition) *lpdwDisposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
    return ERROR_SUCCESS;
}

// Deletes the key at `path` below `hKey` (the key itself for an empty path).
LONG DeleteKeyAt(HKEY hKey, LPCWSTR path, bool tree)
{
    const DWORD err = OnKey(hKey, EDbMode::Write, 0, [&](CRegStore& store, RegKeyId base, REGSAM) -> DWORD {
        RegKeyId target = 0;
        DWORD e = store.Open(base, View(path), &target);
        if (e != ERROR_SUCCESS) return e;
        RegKeyId parent = 0;
        e = store.Parent(target, &parent);
        if (e != ERROR_SUCCESS) return e;
        // Roots and user hives are never deleted.
        if (parent == 0 || parent == CRegStore::kUsersRoot) return ERROR_ACCESS_DENIED;
        if (!tree) {
            // Without tree, a key that still has subkeys is refused. The count and the deletion
            // share one write transaction, and DeleteTree below then has only the key itself to
            // deal with.
            DWORD children = 0;
            e = store.CountSubKeys(target, &children);
            if (e != ERROR_SUCCESS) return e;
            if (children > 0) return ERROR_ACCESS_DENIED;
        }
        return store.DeleteTree(target, false);
    });
    return static_cast<LONG>(err);
}

} // namespace

// The unnamed parameters (reserved word, options, security attributes) have no effect, so a key
// asked for as volatile is created like any other.
LSTATUS RegCreateKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, LPCWSTR lpClass, DWORD, REGSAM samDesired,
                        const SECURITY_ATTRIBUTES*, PHKEY phkResult, LPDWORD lpdwDisposition)
{
    return PlvGuardStatus<LSTATUS>(
        [&] { return OpenOrCreate(hKey, lpSubKey, lpClass, samDesired, phkResult, lpdwDisposition, true); });
}

LSTATUS RegCreateKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    return RegCreateKeyExW(hKey, lpSubKey, 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS, nullptr,
                           phkResult, nullptr);
}

// Runs as a read transaction, although the first use of HKEY_CURRENT_USER may create the hive in a
// write of its own beforehand.
LSTATUS RegOpenKeyExW(HKEY hKey, LPCWSTR lpSubKey, DWORD, REGSAM samDesired, PHKEY phkResult)
{
    return PlvGuardStatus<LSTATUS>(
        [&] { return OpenOrCreate(hKey, lpSubKey, nullptr, samDesired, phkResult, nullptr, false); });
}

LSTATUS RegOpenKeyW(HKEY hKey, LPCWSTR lpSubKey, PHKEY phkResult)
{
    // This form has no parameter for rights, so the handle gets KEY_ALL_ACCESS and passes the
    // rights checks of the later calls.
    return RegOpenKeyExW(hKey, lpSubKey, 0, KEY_ALL_ACCESS, phkResult);
}

LSTATUS RegCloseKey(HKEY hKey)
{
    return PlvGuardStatus<LSTATUS>([&]() -> LONG {
        if (IsPredefined(hKey)) return ERROR_SUCCESS;
        CKeyHandles& hs = Handles();
        std::lock_guard guard(hs.lock);
        // erase gives the number of entries removed, 0 or 1, so an unknown or already closed
        // handle is told apart without a separate search. The key itself is not touched.
        return hs.open.erase(reinterpret_cast<UINT_PTR>(hKey)) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
    });
}

LSTATUS RegQueryValueExW(HKEY hKey, LPCWSTR lpValueName, LPDWORD, LPDWORD lpType, LPBYTE lpData,
                         LPDWORD lpcbData)
{
    return PlvGuardStatus<LSTATUS>([&]() -> DWORD {
        // Checked before the database is read; it also keeps *lpType unchanged for a call that is
        // wrong in itself.
        if (lpData && !lpcbData) return ERROR_INVALID_PARAMETER;
        DWORD type = 0;
        std::vector<BYTE> data;
        const DWORD err =
            OnKey(hKey, EDbMode::Read, KEY_QUERY_VALUE, [&](CRegStore& store, RegKeyId id, REGSAM) -> DWORD {
                return store.GetValue(id, View(lpValueName), &type, &data);
            });
        if (err != ERROR_SUCCESS) return err;
        // The type is written before the data is copied, so a caller whose buffer is too small
        // gets the type and the needed size along with ERROR_MORE_DATA.
        if (lpType) *lpType = type;
        return static_cast<DWORD>(CopyData(data, lpData, lpcbData));
    });
}

LSTATUS RegSetValueExW(HKEY hKey, LPCWSTR lpValueName, DWORD, DWORD dwType, const BYTE* lpData, DWORD cbData)
{
    return PlvGuardStatus<LSTATUS>([&]() -> DWORD {
        // Null data is accepted with a size of 0, which sets an empty value; a null pointer with a
        // size has nothing to read from.
        if (!lpData && cbData != 0) return ERROR_INVALID_PARAMETER;
        const std::span<const BYTE> data(lpData, lpData ? cbData : 0);
        return OnKey(hKey, EDbMode::Write, KEY_SET_VALUE,
                     [&](CRegStore& store, RegKeyId id, REGSAM) -> DWORD {
                         return store.SetValue(id, View(lpValueName), dwType, data);
                     });
    });
}

LSTATUS RegDeleteValueW(HKEY hKey, LPCWSTR lpValueName)
{
    return PlvGuardStatus<LSTATUS>([&]() -> DWORD {
        return OnKey(hKey, EDbMode::Write, KEY_SET_VALUE,
                     [&](CRegStore& store, RegKeyId id, REGSAM) -> DWORD {
                         return store.DeleteValue(id, View(lpValueName));
                     });
    });
}

LSTATUS RegDeleteKeyW(HKEY hKey, LPCWSTR lpSubKey)
{
    return PlvGuardStatus<LSTATUS>([&]() -> LONG {
        // Null is refused, but an empty name goes through and means the key behind hKey itself.
        // SHDeleteKeyW differs in that it treats null as empty.
        if (!lpSubKey) return ERROR_INVALID_PARAMETER;
        return DeleteKeyAt(hKey, lpSubKey, false);
    });
}

LSTATUS RegDeleteTreeW(HKEY hKey, LPCWSTR lpSubKey)
{
    return PlvGuardStatus<LSTATUS>([&]() -> DWORD {
        return OnKey(hKey, EDbMode::Write, kDeleteTreeRights,
                     [&](CRegStore& store, RegKeyId base, REGSAM) -> DWORD {
                         // With no name the work is on the handle's own key, and DeleteTree gets
                         // true; a named key gets false, the same form DeleteKeyAt uses to delete
                         // a key.
                         if (!lpSubKey || !*lpSubKey) return store.DeleteTree(base, true);
                         RegKeyId target = 0;
                         DWORD e = store.Open(base, lpSubKey, &target);
                         if (e != ERROR_SUCCESS) return e;
                         RegKeyId parent = 0;
                         e = store.Parent(target, &parent);
                         if (e != ERROR_SUCCESS) return e;
                         // A path can lead to a root or a user's hive. DeleteKeyAt refuses these,
                         // whereas here they are handled like the case without a name, with true.
                         if (parent == 0 || parent == CRegStore::kUsersRoot)
                             return store.DeleteTree(target, true);
                         return store.DeleteTree(target, false);
                     });
    });
}

LSTATUS SHDeleteKeyW(HKEY hKey, LPCWSTR pszSubKey)
{
    // With tree set, DeleteKeyAt skips the count of subkeys, so a key goes together with
    // everything below it. Roots and user hives are still refused.
    return PlvGuardStatus<LSTATUS>([&] { return DeleteKeyAt(hKey, pszSubKey ? pszSubKey : u"", true); });
}

LSTATUS RegEnumKeyExW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, LPDWORD lpcchName, LPDWORD, LPWSTR lpClass,
                      LPDWORD lpcchClass, PFILETIME lpftLastWriteTime)
{
    return PlvGuardStatus<LSTATUS>([&]() -> DWORD {
        if (!lpName || !lpcchName || (lpClass && !lpcchClass)) return ERROR_INVALID_PARAMETER;
        CRegKeyEntry entry;
        const DWORD err = OnKey(hKey, EDbMode::Read, KEY_ENUMERATE_SUB_KEYS,
                                [&](CRegStore& store, RegKeyId id, REGSAM) -> DWORD {
                                    return store.SubKeyAt(id, dwIndex, &entry);
                                });
        if (err != ERROR_SUCCESS) return err;
        // Both sizes are tested before either text is copied, so ERROR_MORE_DATA leaves all the
        // caller's buffers and counts unchanged. It is also why the results of CopyName can be
        // dropped below: the parameters and sizes it tests have been checked.
        if (entry.name.size() >= *lpcchName) return ERROR_MORE_DATA;
        if (lpClass && entry.className.size() >= *lpcchClass) return ERROR_MORE_DATA;
        (void)CopyName(entry.name, lpName, lpcchName);
        if (lpClass) (void)CopyName(entry.className, lpClass, lpcchClass);
        if (lpftLastWriteTime) *lpftLastWriteTime = PlvFileTimeFromInt(entry.writeTime);
        return ERROR_SUCCESS;
    });
}

LSTATUS RegEnumKeyW(HKEY hKey, DWORD dwIndex, LPWSTR lpName, DWORD cchName)
{
    // The size comes by value here, so the length written goes to this local and is lost; the
    // caller finds the end of the name by its NUL.
    DWORD cch = cchName;
    return RegEnumKeyExW(hKey, dwIndex, lpName, &cch, nullptr, nullptr, nullptr, nullptr);
}

LSTATUS RegEnumValueW(HKEY hKey, DWORD dwIndex, LPWSTR lpValueName, LPDWORD lpcchValueName, LPDWORD,
                      LPDWORD lpType, LPBYTE lpData, LPDWORD lpcbData)
{
    return PlvGuardStatus<LSTATUS>([&]() -> DWORD {
        if (!lpValueName || !lpcchValueName || (lpData && !lpcbData)) return ERROR_INVALID_PARAMETER;
        CRegValueEntry entry;
        const DWORD err =
            OnKey(hKey, EDbMode::Read, KEY_QUERY_VALUE, [&](CRegStore& store, RegKeyId id, REGSAM) -> DWORD {
                return store.ValueAt(id, dwIndex, &entry);
            });
        if (err != ERROR_SUCCESS) return err;
        // The name goes out first. If the data then does not fit, name, name length and type have
        // already been written, and only the data is missing.
        const LONG nameResult = CopyName(entry.name, lpValueName, lpcchValueName);
        if (nameResult != ERROR_SUCCESS) return static_cast<DWORD>(nameResult);
        if (lpType) *lpType = entry.type;
        return static_cast<DWORD>(CopyData(entry.data, lpData, lpcbData));
    });
}

LSTATUS RegQueryInfoKeyW(HKEY hKey, LPWSTR lpClass, LPDWORD lpcchClass, LPDWORD, LPDWORD lpcSubKeys,
                         LPDWORD lpcbMaxSubKeyLen, LPDWORD lpcbMaxClassLen, LPDWORD lpcValues,
                         LPDWORD lpcbMaxValueNameLen, LPDWORD lpcbMaxValueLen, LPDWORD lpcbSecurityDescriptor,
                         PFILETIME lpftLastWriteTime)
{
    return PlvGuardStatus<LSTATUS>([&]() -> DWORD {
        if (lpClass && !lpcchClass) return ERROR_INVALID_PARAMETER;
        CRegKeyEntry self;
        // Filled by one KeyInfo call in one transaction, so the counts and maxima belong to the
        // same state of the key. They reach the caller only after the class name has been dealt
        // with.
        DWORD subKeys = 0, maxSub = 0, maxClass = 0, values = 0, maxValueName = 0, maxValue = 0;
        const DWORD err =
            OnKey(hKey, EDbMode::Read, KEY_QUERY_VALUE, [&](CRegStore& store, RegKeyId id, REGSAM) -> DWORD {
                return store.KeyInfo(id, &self, &subKeys, &maxSub, &maxClass, &values, &maxValueName,
                                     &maxValue);
            });
        if (err != ERROR_SUCCESS) return err;
        if (lpClass) {
            // A class buffer that is too small ends the call here, before any of the counts are
            // written. A caller that wants only the counts passes null for lpClass.
            const LONG r = CopyName(self.className, lpClass, lpcchClass);
            // In the branch below, a count without a buffer asks for the length alone. The NUL is
            // not included: a class of 5 characters gives 5 and needs a buffer of 6.
            if (r != ERROR_SUCCESS) return static_cast<DWORD>(r);
        } else if (lpcchClass) {
            *lpcchClass = static_cast<DWORD>(self.className.size());
        }
        if (lpcSubKeys) *lpcSubKeys = subKeys;
        if (lpcbMaxSubKeyLen) *lpcbMaxSubKeyLen = maxSub;
        if (lpcbMaxClassLen) *lpcbMaxClassLen = maxClass;
        if (lpcValues) *lpcValues = values;
        if (lpcbMaxValueNameLen) *lpcbMaxValueNameLen = maxValueName;
        if (lpcbMaxValueLen) *lpcbMaxValueLen = maxValue;
        if (lpcbSecurityDescriptor) *lpcbSecurityDescriptor = 0;
        if (lpftLastWriteTime) *lpftLastWriteTime = PlvFileTimeFromInt(self.writeTime);
        return ERROR_SUCCESS;
    });
}

// --- key security (platform/aclapi.h) -------------------------------------------------------------

namespace {

constexpr REGSAM kReadControl = 0x00020000;
constexpr REGSAM kWriteDac = 0x00040000;
// The table is created on first use by either function below. The key's id is the primary key, so
// a key has at most one row.
constexpr const char* kSecurityTable = "CREATE TABLE IF NOT EXISTS reg_security(key INTEGER PRIMARY KEY, dacl BLOB)";

} // namespace

LSTATUS PlvRegReadKeyDacl(HKEY hKey, std::vector<BYTE>* dacl, bool* present)
{
    // Opened for writing although it reads, because the CREATE TABLE may have to change the
    // database first.
    return static_cast<LSTATUS>(OnKey(hKey, EDbMode::Write, kReadControl, [&](CRegStore& store, RegKeyId id, REGSAM) {
        CDbConnection& c = store.Db();
        DWORD err = c.Exec(kSecurityTable);
        if (err != ERROR_SUCCESS) return err;
        CDbStatement s = c.Statement("SELECT dacl FROM reg_security WHERE key = ?1");
        s.Bind(1, id);
        *present = s.Step();
        // Without a row *dacl keeps what it held, so the caller must look at *present first.
        if (*present) *dacl = s.Blob(0);
        // Step gives false both for no row and for a failure; the statement's own status tells the
        // two apart.
        return s.Error();
    }));
}

LSTATUS PlvRegWriteKeyDacl(HKEY hKey, const std::vector<BYTE>* dacl)
{
    return static_cast<LSTATUS>(OnKey(hKey, EDbMode::Write, kWriteDac, [&](CRegStore& store, RegKeyId id, REGSAM) {
        CDbConnection& c = store.Db();
        DWORD err = c.Exec(kSecurityTable);
        if (err != ERROR_SUCCESS) return err;
        // Null removes the row, so that a later read reports no DACL. An empty vector is
        // different: it is stored as a row, and a read then finds one.
        if (!dacl) {
            CDbStatement s = c.Statement("DELETE FROM reg_security WHERE key = ?1");
            s.Bind(1, id);
            return s.Run();
        }
        // The primary key lets one statement serve both cases: it adds the first DACL of a key or
        // replaces the one already there.
        CDbStatement s = c.Statement("INSERT OR REPLACE INTO reg_security(key, dacl) VALUES(?1, ?2)");
        s.Bind(1, id).BindBlob(2, *dacl);
        return s.Run();
    }));
}

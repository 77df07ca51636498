#pragma once
// The registry's tables as the platform's own code sees them inside a transaction of the
// machine database: the registry calls and the spooler (which keeps printers, drivers, ports
// and printer data as registry keys, as the system does) both work through this class, so that
// one spooler change and its registry changes are one transaction.
//
// Keys are named by their row ids (never reused). Every operation answers a Win32 error and
// leaves its out-parameters unchanged on failure; database failures are also recorded in the
// connection, which makes the transaction roll back.

#include "platform/db.h"
#include "platform/registry.h"
#include "platform/types.h"

#include <span>
#include <string>
#include <string_view>
#include <vector>

using RegKeyId = INT64;

struct CRegKeyEntry
{
    RegKeyId id = 0;
    std::u16string name;
    std::u16string className;
    INT64 writeTime = 0;
};

struct CRegValueEntry
{
    std::u16string name;
    DWORD type = 0;
    std::vector<BYTE> data;
};

class CRegStore
{
public:
    static constexpr RegKeyId kMachineRoot = 1;
    static constexpr RegKeyId kUsersRoot = 2;
    // Deepest key below a root, as on the system.
    static constexpr int kMaxDepth = 512;

    explicit CRegStore(CDbConnection& db) : m_db(db) {}

    // The hive of the current user (PlvCurrentUserName), created when `create` is set; without
    // it a missing hive gives *id 0 and ERROR_SUCCESS.
    [[nodiscard]] DWORD UserHive(bool create, RegKeyId* id);

    [[nodiscard]] DWORD Exists(RegKeyId id, bool* exists);
    [[nodiscard]] DWORD Parent(RegKeyId id, RegKeyId* parent);
    // The child of `parent` named `name` (any case); *id 0 when there is none.
    [[nodiscard]] DWORD FindChild(RegKeyId parent, std::u16string_view name, RegKeyId* id);
    // The key at `path` below `base`: ERROR_FILE_NOT_FOUND when a level is missing.
    [[nodiscard]] DWORD Open(RegKeyId base, std::u16string_view path, RegKeyId* id);
    // Creates the missing levels of `path` below `base` (the last one with `className`);
    // *created tells whether the last level was new.
    [[nodiscard]] DWORD Create(RegKeyId base, std::u16string_view path, std::u16string_view className,
                               RegKeyId* id, bool* created);

    [[nodiscard]] DWORD GetValue(RegKeyId key, std::u16string_view name, DWORD* type,
                                 std::vector<BYTE>* data);
    [[nodiscard]] DWORD SetValue(RegKeyId key, std::u16string_view name, DWORD type,
                                 std::span<const BYTE> data);
    [[nodiscard]] DWORD DeleteValue(RegKeyId key, std::u16string_view name);
    // Text helpers over GetValue and SetValue: REG_SZ written with its NUL; read as the data
    // up to its first NUL, of any string type (ERROR_INVALID_DATA for other types).
    [[nodiscard]] DWORD GetString(RegKeyId key, std::u16string_view name, std::u16string* text);
    [[nodiscard]] DWORD SetString(RegKeyId key, std::u16string_view name, std::u16string_view text);
    // REG_DWORD helpers (a value of another size gives ERROR_INVALID_DATA).
    [[nodiscard]] DWORD GetDword(RegKeyId key, std::u16string_view name, DWORD* value);
    [[nodiscard]] DWORD SetDword(RegKeyId key, std::u16string_view name, DWORD value);

    // Sub keys in enumeration order, and the one at an index (ERROR_NO_MORE_ITEMS past the end).
    [[nodiscard]] DWORD SubKeys(RegKeyId key, std::vector<CRegKeyEntry>* out);
    [[nodiscard]] DWORD SubKeyAt(RegKeyId key, DWORD index, CRegKeyEntry* out);
    [[nodiscard]] DWORD CountSubKeys(RegKeyId key, DWORD* count);
    // Values in enumeration order, and the one at an index.
    [[nodiscard]] DWORD Values(RegKeyId key, std::vector<CRegValueEntry>* out);
    [[nodiscard]] DWORD ValueAt(RegKeyId key, DWORD index, CRegValueEntry* out);
    [[nodiscard]] DWORD KeyInfo(RegKeyId key, CRegKeyEntry* self, DWORD* subKeys, DWORD* maxSubKeyLen,
                                DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen,
                                DWORD* maxValueLen);

    // Deletes the key and everything below it; with `keepKey`, only its content.
    [[nodiscard]] DWORD DeleteTree(RegKeyId key, bool keepKey);
    // Gives a key a new name among its siblings (ERROR_ALREADY_EXISTS when taken by another).
    [[nodiscard]] DWORD Rename(RegKeyId key, std::u16string_view name);
    [[nodiscard]] DWORD Touch(RegKeyId key);

    CDbConnection& Db() { return m_db; }

    // The comparison form of a name (ASCII upper case), as the tables keep it.
    static std::u16string Fold(std::u16string_view name);

private:
    [[nodiscard]] DWORD Depth(RegKeyId key, int* depth);
    CDbConnection& m_db;
};

// The current time as a 64-bit FILETIME value.
INT64 PlvNowFileTime();
FILETIME PlvFileTimeFromInt(INT64 value);

// The DACL kept for a key (platform/aclapi.h), by handle: *present false when it has none of its
// own; a null `dacl` to the writer forgets it. Each needs the right the system asks for
// (READ_CONTROL, WRITE_DAC).
LSTATUS PlvRegReadKeyDacl(HKEY hKey, std::vector<BYTE>* dacl, bool* present);
LSTATUS PlvRegWriteKeyDacl(HKEY hKey, const std::vector<BYTE>* dacl);

/*
 * Stores the registry as a tree in two database tables: rows of reg_keys point to their parent's
 * id, rows of reg_values to the id of their key. A path is walked down from a base id, one lookup
 * per component, and names are matched and sorted by their folded form. Outcomes are Win32 error
 * codes, with the data in out-parameters. Changes also move the write time of the key concerned,
 * in a separate statement. None of the methods begins a transaction, so a caller that needs
 * several statements to succeed or fail together must hold one around the call.
 */
#include "platform/registry_store.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/sync.h"
#include "platform/system.h"
#include "platform/utf.h"

#include <cstring>

namespace {

// The comparison key as stored: upper-cased code units, big-endian, so that byte order is
// code-unit order.
std::vector<BYTE> FoldBlob(std::u16string_view name)
{
    const std::u16string up = CRegStore::Fold(name);
    std::vector<BYTE> out(up.size() * 2);
    for (size_t i = 0; i < up.size(); ++i) {
        // High byte first: "Ab" becomes 00 41 00 42. With the low byte first, U+0100 (00 01) would
        // sort before "A" (41 00).
        out[2 * i] = static_cast<BYTE>(up[i] >> 8);
        out[2 * i + 1] = static_cast<BYTE>(up[i] & 0xFF);
    }
    return out;
}

// Copies the code units in memory order, for value data; unlike FoldBlob it neither folds nor
// swaps, and it adds no NUL.
std::vector<BYTE> WideBytes(std::u16string_view text)
{
    std::vector<BYTE> out(text.size() * 2);
    if (!out.empty()) std::memcpy(out.data(), text.data(), out.size());
    return out;
}

// Splits a key path into its components; a leading backslash is refused, empty components
// are skipped.
DWORD SplitPath(std::u16string_view path, std::vector<std::u16string_view>* parts)
{
    if (!path.empty() && path[0] == u'\\') return ERROR_BAD_PATHNAME;
    size_t pos = 0;
    // The bound is inclusive so that the end of the path is handled like a separator. "A\B\" (size
    // 4) yields "A" at 0 and "B" at 2; the pass at 4 finds an empty component, skips it and ends
    // the loop. The parts are views into `path`, which must outlive them.
    while (pos <= path.size()) {
        size_t next = path.find(u'\\', pos);
        if (next == std::u16string_view::npos) next = path.size();
        if (next > pos) parts->push_back(path.substr(pos, next - pos));
        pos = next + 1;
    }
    return ERROR_SUCCESS;
}

} // namespace

// Joins the two halves into one count of 100 ns units (UTC), which fits an integer column. The
// high half is widened before the shift; in 32 bits it would be lost.
INT64 PlvNowFileTime()
{
    FILETIME ft;
    GetSystemTimeAsFileTime(&ft);
    return static_cast<INT64>((static_cast<UINT64>(ft.dwHighDateTime) << 32) | ft.dwLowDateTime);
}

FILETIME PlvFileTimeFromInt(INT64 value)
{
    const auto v = static_cast<UINT64>(value);
    return FILETIME{static_cast<DWORD>(v & 0xFFFFFFFFu), static_cast<DWORD>(v >> 32)};
}

std::u16string CRegStore::Fold(std::u16string_view name)
{
    return PlvAsciiUpper(name);
}

// Without `create`, a missing hive is still ERROR_SUCCESS with *id set to 0, so callers must test
// the id as well as the error.
DWORD CRegStore::UserHive(bool create, RegKeyId* id)
{
    const std::u16string user = PlvCurrentUserName();
    RegKeyId found = 0;
    DWORD err = FindChild(kUsersRoot, user, &found);
    if (err != ERROR_SUCCESS) return err;
    if (found == 0 && create) {
        bool created = false;
        err = Create(kUsersRoot, user, u"", &found, &created);
        if (err != ERROR_SUCCESS) return err;
    }
    *id = found;
    return ERROR_SUCCESS;
}

DWORD CRegStore::Exists(RegKeyId id, bool* exists)
{
    CDbStatement st = m_db.Statement("SELECT 1 FROM reg_keys WHERE id = ?1");
    st.Bind(1, id);
    const bool row = st.Step();
    // Step returns false both for no row and for an error, so Failed has to be asked before the
    // absence of a row means anything.
    if (st.Failed()) return st.Error();
    *exists = row;
    return ERROR_SUCCESS;
}

DWORD CRegStore::Parent(RegKeyId id, RegKeyId* parent)
{
    CDbStatement st = m_db.Statement("SELECT parent FROM reg_keys WHERE id = ?1");
    st.Bind(1, id);
    if (!st.Step()) return st.Failed() ? st.Error() : ERROR_KEY_DELETED;
    *parent = st.Int(0);
    return ERROR_SUCCESS;
}

// A missing child is not an error: the result is ERROR_SUCCESS with *id 0. Open, Create and Rename
// rely on 0 never being the id of a key.
DWORD CRegStore::FindChild(RegKeyId parent, std::u16string_view name, RegKeyId* id)
{
    CDbStatement st = m_db.Statement("SELECT id FROM reg_keys WHERE parent = ?1 AND fold = ?2");
    st.Bind(1, parent).BindBlob(2, FoldBlob(name));
    const bool row = st.Step();
    if (st.Failed()) return st.Error();
    *id = row ? st.Int(0) : 0;
    return ERROR_SUCCESS;
}

// An empty path gives `base` back without checking that it still exists. *id is written only on
// success.
DWORD CRegStore::Open(RegKeyId base, std::u16string_view path, RegKeyId* id)
{
    std::vector<std::u16string_view> parts;
    DWORD err = SplitPath(path, &parts);
    if (err != ERROR_SUCCESS) return err;
    RegKeyId current = base;
    for (const auto part : parts) {
        RegKeyId next = 0;
        err = FindChild(current, part, &next);
        if (err != ERROR_SUCCESS) return err;
        if (next == 0) return ERROR_FILE_NOT_FOUND;
        current = next;
    }
    *id = current;
    return ERROR_SUCCESS;
}

// Counts the steps from the key up to the row without a parent: a root has depth 0, its child 1.
// An id with no row also gives 0.
DWORD CRegStore::Depth(RegKeyId key, int* depth)
{
    CDbStatement st = m_db.Statement(
        "WITH RECURSIVE up(id, n) AS (SELECT ?1, 0 UNION ALL "
        "SELECT k.parent, up.n + 1 FROM reg_keys k JOIN up ON k.id = up.id WHERE k.parent IS NOT NULL) "
        "SELECT MAX(n) FROM up");
    st.Bind(1, key);
    const bool row = st.Step();
    if (st.Failed()) return st.Error();
    *depth = row ? static_cast<int>(st.Int(0)) : 0;
    return ERROR_SUCCESS;
}

// Opens the levels that exist and inserts the rest. An error partway leaves the levels already
// inserted in place unless the caller rolls back. With an empty path the result is `base` and
// *created is false.
DWORD CRegStore::Create(RegKeyId base, std::u16string_view path, std::u16string_view className, RegKeyId* id,
                        bool* created)
{
    std::vector<std::u16string_view> parts;
    DWORD err = SplitPath(path, &parts);
    if (err != ERROR_SUCCESS) return err;
    RegKeyId current = base;
    bool made = false;
    // -1 means not yet measured. The depth is queried only at the first missing level, so opening
    // an existing path never pays for it; from then on it is counted up along with `current`.
    int depth = -1;
    for (size_t i = 0; i < parts.size(); ++i) {
        RegKeyId next = 0;
        err = FindChild(current, parts[i], &next);
        if (err != ERROR_SUCCESS) return err;
        made = false;
        if (next == 0) {
            if (depth < 0) {
                err = Depth(current, &depth);
                if (err != ERROR_SUCCESS) return err;
            }
            // Tests the depth of the final key, so a path that is too deep fails before its first
            // insert. With five parts, the first missing one at i = 2 and `current` at depth 3,
            // the sum is 3 + 3 = 6; at the next level it is 4 + 2, the same.
            if (depth + static_cast<int>(parts.size() - i) > kMaxDepth) return ERROR_INVALID_PARAMETER;
            const INT64 now = PlvNowFileTime();
            CDbStatement ins = m_db.Statement(
                "INSERT INTO reg_keys(parent, name, fold, class, write_time) VALUES (?1, ?2, ?3, ?4, ?5)");
            // The class goes to the last component only; levels created on the way get an empty
            // one.
            ins.Bind(1, current)
                .BindWide(2, parts[i])
                .BindBlob(3, FoldBlob(parts[i]))
                .BindWide(4, i + 1 == parts.size() ? className : std::u16string_view())
                .Bind(5, now);
            err = ins.Run();
            if (err != ERROR_SUCCESS) return err;
            next = m_db.LastInsertId();
            // A new sub key counts as a change of its parent.
            err = Touch(current);
            if (err != ERROR_SUCCESS) return err;
            made = true;
        }
        if (depth >= 0) ++depth;
        current = next;
    }
    *id = current;
    *created = made;
    return ERROR_SUCCESS;
}

// An id without a row updates nothing and is not reported as an error.
DWORD CRegStore::Touch(RegKeyId key)
{
    CDbStatement st = m_db.Statement("UPDATE reg_keys SET write_time = ?2 WHERE id = ?1");
    st.Bind(1, key).Bind(2, PlvNowFileTime());
    return st.Run();
}

// Either out-parameter may be null when the caller does not need it.
DWORD CRegStore::GetValue(RegKeyId key, std::u16string_view name, DWORD* type, std::vector<BYTE>* data)
{
    CDbStatement st = m_db.Statement("SELECT type, data FROM reg_values WHERE key = ?1 AND fold = ?2");
    st.Bind(1, key).BindBlob(2, FoldBlob(name));
    if (!st.Step()) return st.Failed() ? st.Error() : ERROR_FILE_NOT_FOUND;
    if (type) *type = static_cast<DWORD>(st.Int(0));
    if (data) *data = st.Blob(1);
    return ERROR_SUCCESS;
}

DWORD CRegStore::SetValue(RegKeyId key, std::u16string_view name, DWORD type, std::span<const BYTE> data)
{
    // On a conflict only type and data are replaced. The row keeps its name, hence the first
    // spelling, and its id, hence its place in the value order.
    CDbStatement st =
        m_db.Statement("INSERT INTO reg_values(key, name, fold, type, data) VALUES (?1, ?2, ?3, ?4, ?5) "
                       "ON CONFLICT(key, fold) DO UPDATE SET type = excluded.type, data = excluded.data");
    st.Bind(1, key).BindWide(2, name).BindBlob(3, FoldBlob(name)).Bind(4, type).BindBlob(5, data);
    const DWORD err = st.Run();
    if (err != ERROR_SUCCESS) return err;
    return Touch(key);
}

DWORD CRegStore::DeleteValue(RegKeyId key, std::u16string_view name)
{
    CDbStatement st = m_db.Statement("DELETE FROM reg_values WHERE key = ?1 AND fold = ?2");
    st.Bind(1, key).BindBlob(2, FoldBlob(name));
    const DWORD err = st.Run();
    if (err != ERROR_SUCCESS) return err;
    // Changes must be read before Touch, whose own update would replace the count. A missing value
    // returns here and leaves the write time alone.
    if (m_db.Changes() == 0) return ERROR_FILE_NOT_FOUND;
    return Touch(key);
}

DWORD CRegStore::GetString(RegKeyId key, std::u16string_view name, std::u16string* text)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    const DWORD err = GetValue(key, name, &type, &data);
    if (err != ERROR_SUCCESS) return err;
    if (type != REG_SZ && type != REG_EXPAND_SZ && type != REG_MULTI_SZ) return ERROR_INVALID_DATA;
    // An odd last byte is dropped: 5 bytes give 2 code units.
    std::u16string out(data.size() / 2, u'\0');
    if (!out.empty()) std::memcpy(out.data(), data.data(), out.size() * 2);
    // The text ends at the first NUL, wherever it is, so a REG_MULTI_SZ yields only its first
    // string. Data stored without a NUL is returned whole.
    const auto nul = out.find(u'\0');
    if (nul != std::u16string::npos) out.resize(nul);
    *text = std::move(out);
    return ERROR_SUCCESS;
}

DWORD CRegStore::SetString(RegKeyId key, std::u16string_view name, std::u16string_view text)
{
    std::vector<BYTE> data = WideBytes(text);
    // Two zero bytes make the UTF-16 NUL, which counts in the stored size: "ab" takes 6 bytes.
    data.push_back(0);
    data.push_back(0);
    return SetValue(key, name, REG_SZ, data);
}

DWORD CRegStore::GetDword(RegKeyId key, std::u16string_view name, DWORD* value)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    const DWORD err = GetValue(key, name, &type, &data);
    if (err != ERROR_SUCCESS) return err;
    // The size decides, not the type: a REG_BINARY of 4 bytes is accepted too.
    if (data.size() != 4) return ERROR_INVALID_DATA;
    DWORD v;
    std::memcpy(&v, data.data(), 4);
    *value = v;
    return ERROR_SUCCESS;
}

DWORD CRegStore::SetDword(RegKeyId key, std::u16string_view name, DWORD value)
{
    BYTE data[4];
    std::memcpy(data, &value, 4);
    return SetValue(key, name, REG_DWORD, data);
}

DWORD CRegStore::SubKeys(RegKeyId key, std::vector<CRegKeyEntry>* out)
{
    CDbStatement st =
        m_db.Statement("SELECT id, name, class, write_time FROM reg_keys WHERE parent = ?1 ORDER BY fold");
    st.Bind(1, key);
    // Rows are gathered in a local list so that a failure midway leaves *out untouched.
    std::vector<CRegKeyEntry> list;
    while (st.Step()) list.push_back(CRegKeyEntry{st.Int(0), st.Wide(1), st.Wide(2), st.Int(3)});
    if (st.Failed()) return st.Error();
    *out = std::move(list);
    return ERROR_SUCCESS;
}

// The index is a position counted afresh on each call. After the key at 0 is deleted, the former 1
// is at 0, so a loop that deletes while counting up would skip keys.
DWORD CRegStore::SubKeyAt(RegKeyId key, DWORD index, CRegKeyEntry* out)
{
    CDbStatement st = m_db.Statement(
        "SELECT id, name, class, write_time FROM reg_keys WHERE parent = ?1 ORDER BY fold LIMIT 1 OFFSET ?2");
    st.Bind(1, key).Bind(2, index);
    if (!st.Step()) return st.Failed() ? st.Error() : ERROR_NO_MORE_ITEMS;
    *out = CRegKeyEntry{st.Int(0), st.Wide(1), st.Wide(2), st.Int(3)};
    return ERROR_SUCCESS;
}

DWORD CRegStore::CountSubKeys(RegKeyId key, DWORD* count)
{
    CDbStatement st = m_db.Statement("SELECT COUNT(*) FROM reg_keys WHERE parent = ?1");
    st.Bind(1, key);
    const bool row = st.Step();
    if (st.Failed()) return st.Error();
    *count = row ? static_cast<DWORD>(st.Int(0)) : 0;
    return ERROR_SUCCESS;
}

DWORD CRegStore::Values(RegKeyId key, std::vector<CRegValueEntry>* out)
{
    // Row ids stand for the order of creation, since SetValue keeps the id of a value it
    // overwrites.
    CDbStatement st = m_db.Statement("SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id");
    st.Bind(1, key);
    std::vector<CRegValueEntry> list;
    while (st.Step()) list.push_back(CRegValueEntry{st.Wide(0), static_cast<DWORD>(st.Int(1)), st.Blob(2)});
    if (st.Failed()) return st.Error();
    *out = std::move(list);
    return ERROR_SUCCESS;
}

DWORD CRegStore::ValueAt(RegKeyId key, DWORD index, CRegValueEntry* out)
{
    CDbStatement st = m_db.Statement(
        "SELECT name, type, data FROM reg_values WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
    st.Bind(1, key).Bind(2, index);
    if (!st.Step()) return st.Failed() ? st.Error() : ERROR_NO_MORE_ITEMS;
    *out = CRegValueEntry{st.Wide(0), static_cast<DWORD>(st.Int(1)), st.Blob(2)};
    return ERROR_SUCCESS;
}

// Fills its results in three queries, so an error in a later one leaves the earlier results
// already written.
DWORD CRegStore::KeyInfo(RegKeyId key, CRegKeyEntry* self, DWORD* subKeys, DWORD* maxSubKeyLen,
                         DWORD* maxClassLen, DWORD* values, DWORD* maxValueNameLen, DWORD* maxValueLen)
{
    {
        CDbStatement st = m_db.Statement("SELECT id, name, class, write_time FROM reg_keys WHERE id = ?1");
        st.Bind(1, key);
        if (!st.Step()) return st.Failed() ? st.Error() : ERROR_KEY_DELETED;
        *self = CRegKeyEntry{st.Int(0), st.Wide(1), st.Wide(2), st.Int(3)};
    }
    {
        // The longest class is taken over the direct sub keys, not the key itself. Names and
        // classes are measured in bytes and halved to give characters; IFNULL turns the NULL that
        // MAX yields for no rows into 0.
        CDbStatement st =
            m_db.Statement("SELECT COUNT(*), IFNULL(MAX(length(name)), 0), IFNULL(MAX(length(class)), 0) "
                           "FROM reg_keys WHERE parent = ?1");
        st.Bind(1, key);
        if (!st.Step()) return st.Failed() ? st.Error() : ERROR_BADDB;
        *subKeys = static_cast<DWORD>(st.Int(0));
        *maxSubKeyLen = static_cast<DWORD>(st.Int(1) / 2);
        *maxClassLen = static_cast<DWORD>(st.Int(2) / 2);
    }
    CDbStatement st =
        m_db.Statement("SELECT COUNT(*), IFNULL(MAX(length(name)), 0), IFNULL(MAX(length(data)), 0) "
                       "FROM reg_values WHERE key = ?1");
    // The longest data stays in bytes, while the name length is halved.
    st.Bind(1, key);
    if (!st.Step()) return st.Failed() ? st.Error() : ERROR_BADDB;
    *values = static_cast<DWORD>(st.Int(0));
    *maxValueNameLen = static_cast<DWORD>(st.Int(1) / 2);
    *maxValueLen = static_cast<DWORD>(st.Int(2));
    return ERROR_SUCCESS;
}

DWORD CRegStore::DeleteTree(RegKeyId key, bool keepKey)
{
    RegKeyId parent = 0;
    // The parent is read first because the key's row may be gone by the time its parent is
    // touched.
    DWORD err = Parent(key, &parent);
    if (err != ERROR_SUCCESS) return err;
    // The subtree below the key (with the key itself unless it is kept).
    const char* kValues =
        "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM reg_keys k JOIN t ON k.parent = t.id) "
        "DELETE FROM reg_values WHERE key IN t";
    const char* kKeys =
        "WITH RECURSIVE t(id) AS (SELECT ?1 UNION ALL SELECT k.id FROM reg_keys k JOIN t ON k.parent = t.id) "
        "DELETE FROM reg_keys WHERE id IN t AND (?2 = 0 OR id <> ?1)";
    {
        // Values go before keys, because the subtree is found through reg_keys. Were the keys
        // deleted first, the walk would reach only the starting id and the values further down
        // would be left behind.
        CDbStatement st = m_db.Statement(kValues);
        st.Bind(1, key);
        err = st.Run();
        if (err != ERROR_SUCCESS) return err;
    }
    {
        CDbStatement st = m_db.Statement(kKeys);
        // With 1 the condition spares the row of the key itself; with 0 it goes too. The key's own
        // values are deleted in both cases.
        st.Bind(1, key).Bind(2, keepKey ? 1 : 0);
        err = st.Run();
        if (err != ERROR_SUCCESS) return err;
    }
    if (keepKey) return Touch(key);
    return parent != 0 ? Touch(parent) : ERROR_SUCCESS;
}

DWORD CRegStore::Rename(RegKeyId key, std::u16string_view name)
{
    RegKeyId parent = 0;
    DWORD err = Parent(key, &parent);
    if (err != ERROR_SUCCESS) return err;
    RegKeyId other = 0;
    err = FindChild(parent, name, &other);
    if (err != ERROR_SUCCESS) return err;
    // Finding the key itself is allowed, so that "Foo" can become "FOO", which folds to the same
    // name.
    if (other != 0 && other != key) return ERROR_ALREADY_EXISTS;
    // Sub keys and values refer to the key by id, so renaming this one row carries the whole
    // subtree along.
    CDbStatement st =
        m_db.Statement("UPDATE reg_keys SET name = ?2, fold = ?3, write_time = ?4 WHERE id = ?1");
    st.Bind(1, key).BindWide(2, name).BindBlob(3, FoldBlob(name)).Bind(4, PlvNowFileTime());
    err = st.Run();
    if (err != ERROR_SUCCESS) return err;
    return Touch(parent);
}

/*
 * Exercises the Win32 registry calls against the machine database and checks result codes, sizes,
 * order, rights and timestamps as a calling program would see them. The single-process tests make
 * their keys through Create, write through Set, read back through Get, and list through
 * SubKeyNames and ValueNames, with CKey closing the handles. The process tests start a separate
 * writer program through Spawn, read the same keys while it runs or after it is killed, and
 * collect its exit through Wait. The keys, the UserName setting and the PLV_ROOT variable are
 * state outside the fixtures, so the exact lists expected here need a registry that other tests
 * have not filled.
 */
#include "platform/registry.h"
#include "platform/system.h"

#include "platform/db.h"
#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/sync.h"
#include "platform/testhelpers/registry_pattern.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

// Handed to posix_spawn so that the writer gets this process's environment, including PLV_ROOT
// when it is set, and works on the same registry.
extern char** environ;

namespace {

// The bytes of UTF-16 text as they lie in memory, two per code unit: u"abc" gives 6 bytes, or 8
// with the NUL. The NUL is a choice because the registry must keep string data exactly as given,
// ended or not.
std::vector<BYTE> Bytes(std::u16string_view text, bool withNul)
{
    std::vector<BYTE> out(text.size() * 2);
    // An empty view or vector may have a null data pointer, which memcpy must not be given even
    // for zero bytes.
    if (!out.empty()) std::memcpy(out.data(), text.data(), out.size());
    if (withNul) out.insert(out.end(), {0, 0});
    return out;
}

// The low n bytes of v, lowest first: Le(0x12345678, 4) gives 78 56 34 12. n must be at most 8,
// since a shift by 64 or more is undefined.
std::vector<BYTE> Le(UINT64 v, size_t n)
{
    std::vector<BYTE> out(n);
    for (size_t i = 0; i < n; ++i) out[i] = static_cast<BYTE>(v >> (8 * i));
    return out;
}

// Owns one registry handle and closes it at the end of the scope, also when an ASSERT leaves the
// test early. It can't be copied, because two owners would close the same handle twice.
class CKey
{
public:
    CKey() = default;
    explicit CKey(HKEY h) : m_h(h) {}
    ~CKey()
    {
        if (m_h) RegCloseKey(m_h);
    }
    CKey(const CKey&) = delete;
    CKey& operator=(const CKey&) = delete;
    HKEY get() const { return m_h; }
    // The address for an open or create call to fill. It doesn't close a handle already held, so
    // pass it while the object is empty. A test that closes the handle by hand must also set it to
    // null through this.
    HKEY* out() { return &m_h; }

private:
    HKEY m_h = nullptr;
};

// Opens the key at the path or creates it together with its missing levels, and returns the call's
// own result, so that tests can expect failures too. The disposition tells a new key from one that
// was there.
LONG Create(HKEY root, LPCWSTR path, CKey* key, REGSAM sam = KEY_ALL_ACCESS, DWORD* disposition = nullptr)
{
    return RegCreateKeyExW(root, path, 0, nullptr, REG_OPTION_NON_VOLATILE, sam, nullptr, key->out(),
                           disposition);
}

// Collects names by index until a call fails; that failure must be ERROR_NO_MORE_ITEMS, so any
// other error fails the test instead of passing for a short list. The handle needs the right to
// enumerate sub keys.
std::vector<std::u16string> SubKeyNames(HKEY key)
{
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        // Set anew in each round: it goes in as the buffer's capacity with room for the NUL and
        // comes back as the length without it. Left over from a short name, it would make the next
        // longer one fail.
        DWORD cch = 256;
        const LONG r = RegEnumKeyExW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (r != ERROR_SUCCESS) {
            EXPECT_EQ(r, static_cast<LONG>(ERROR_NO_MORE_ITEMS));
            break;
        }
        names.emplace_back(name, cch);
    }
    return names;
}

// The same walk as SubKeyNames, over values. The default value appears as an empty name, and a
// name above 255 characters would end the walk with a failed expectation, as it doesn't fit the
// buffer with its NUL.
std::vector<std::u16string> ValueNames(HKEY key)
{
    std::vector<std::u16string> names;
    for (DWORD i = 0;; ++i) {
        WCHAR name[256];
        DWORD cch = 256;
        const LONG r = RegEnumValueW(key, i, name, &cch, nullptr, nullptr, nullptr, nullptr);
        if (r != ERROR_SUCCESS) {
            EXPECT_EQ(r, static_cast<LONG>(ERROR_NO_MORE_ITEMS));
            break;
        }
        names.emplace_back(name, cch);
    }
    return names;
}

// Writes the bytes unchanged; the size is taken from the vector, so a string counts its NUL only
// when the caller put one in.
LONG Set(HKEY key, LPCWSTR name, DWORD type, const std::vector<BYTE>& data)
{
    return RegSetValueExW(key, name, 0, type, data.data(), static_cast<DWORD>(data.size()));
}

// Reads a value whole with the two-call protocol; the type goes to *type.
LONG Get(HKEY key, LPCWSTR name, std::vector<BYTE>* data, DWORD* type = nullptr)
{
    DWORD size = 0;
    LONG r = RegQueryValueExW(key, name, nullptr, type, nullptr, &size);
    // A missing value or a lacking right ends here with *data untouched.
    if (r != ERROR_SUCCESS) return r;
    // The filler makes bytes that the second call fails to write show up in a comparison. For an
    // empty value the pointer may be null, and the second call is then just another size query.
    data->assign(size, 0xCC);
    r = RegQueryValueExW(key, name, nullptr, type, data->data(), &size);
    data->resize(size);
    return r;
}

// Each row is written to the same key and checked in four ways: size query, too small buffer, full
// read and enumeration. The totals at the end then depend on all rows being present.
TEST(RegistryTest, EveryValueTypeRoundTripsWithTheSizeProtocol)
{
    struct Row
    {
        const char* name;
        const char16_t* valueName;
        DWORD type;
        std::vector<BYTE> data;
    } rows[] = {
        {"none, empty", u"None", REG_NONE, {}},
        {"none with bytes", u"NoneBytes", REG_NONE, {1, 2, 3}},
        {"string with its NUL", u"Text", REG_SZ, Bytes(u"Plv Printer", true)},
        {"string stored without a NUL stays so", u"NoNul", REG_SZ, Bytes(u"abc", false)},
        {"empty string", u"Empty", REG_SZ, Bytes(u"", true)},
        {"expandable string", u"Path", REG_EXPAND_SZ, Bytes(u"%TEMP%\\plv", true)},
        {"binary", u"Blob", REG_BINARY, {0x00, 0xFF, 0x10, 0x00, 0x7F}},
        {"dword", u"Number", REG_DWORD, Le(0x12345678, 4)},
        {"multi string", u"List", REG_MULTI_SZ, Bytes(std::u16string(u"a\0bc\0\0", 6), false)},
        {"qword", u"Big", REG_QWORD, Le(0x0102030405060708ull, 8)},
        {"default value", u"", REG_SZ, Bytes(u"default", true)},
        {"large binary", u"Large", REG_BINARY, std::vector<BYTE>(70000, 0x5A)},
    };
    CKey key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Plv\\Types", &key), ERROR_SUCCESS);
    // Follows the row number: values enumerate in the order they were first set, so the row just
    // written is the last one and sits at this index.
    DWORD index = 0;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Set(key.get(), row.valueName, row.type, row.data), ERROR_SUCCESS);
        // Starts at a value no row uses, so that REG_NONE, which is 0, is seen to be written by
        // the call and not left over.
        DWORD type = 0xFFFF, size = 0;
        ASSERT_EQ(RegQueryValueExW(key.get(), row.valueName, nullptr, &type, nullptr, &size), ERROR_SUCCESS);
        EXPECT_EQ(type, row.type);
        EXPECT_EQ(size, row.data.size());
        // An empty value has no smaller buffer to try, and size() - 1 would wrap around.
        if (!row.data.empty()) {
            // One byte short is the tightest failing case: the call must report the full size and
            // write nothing, not even the part that fits.
            std::vector<BYTE> small(row.data.size() - 1, 0xEE);
            DWORD smallSize = static_cast<DWORD>(small.size());
            EXPECT_EQ(RegQueryValueExW(key.get(), row.valueName, nullptr, nullptr, small.data(), &smallSize),
                      ERROR_MORE_DATA);
            EXPECT_EQ(smallSize, row.data.size());
            EXPECT_EQ(small, std::vector<BYTE>(row.data.size() - 1, 0xEE))
                << "a too small buffer stays untouched";
        }
        std::vector<BYTE> read;
        ASSERT_EQ(Get(key.get(), row.valueName, &read), ERROR_SUCCESS);
        EXPECT_TRUE(plvtest::BytesEqual(read, row.data));

        WCHAR name[64];
        DWORD cch = 64, enumType = 0, enumSize = 0;
        ASSERT_EQ(RegEnumValueW(key.get(), index, name, &cch, nullptr, &enumType, nullptr, &enumSize),
                  ERROR_SUCCESS);
        EXPECT_EQ(std::u16string(name, cch), row.valueName);
        EXPECT_EQ(enumType, row.type);
        EXPECT_EQ(enumSize, row.data.size());
        ++index;
    }
    DWORD values = 0, maxName = 0, maxValue = 0;
    ASSERT_EQ(RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &values,
                               &maxName, &maxValue, nullptr, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(values, std::size(rows));
    EXPECT_EQ(maxName, 9u); // "NoneBytes"
    EXPECT_EQ(maxValue, 70000u);
    // With neither type, data nor size asked for, the call is a plain test of whether the value
    // exists.
    EXPECT_EQ(RegQueryValueExW(key.get(), u"Missing", nullptr, nullptr, nullptr, nullptr),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(RegDeleteValueW(key.get(), u"Blob"), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteValueW(key.get(), u"Blob"), ERROR_FILE_NOT_FOUND);
    // A data buffer without a size pointer is refused, since the call can't know how much room
    // there is.
    BYTE one = 0;
    EXPECT_EQ(RegQueryValueExW(key.get(), u"Text", nullptr, nullptr, &one, nullptr), ERROR_INVALID_PARAMETER);
}

TEST(RegistryTest, NamesCompareWithoutCaseAndKeepTheirFirstSpelling)
{
    CKey key, again;
    DWORD disposition = 0;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Plv\\MixedCase", &key, KEY_ALL_ACCESS, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_CREATED_NEW_KEY);
    // Other case and a trailing backslash still lead to the same key, which the disposition
    // proves.
    ASSERT_EQ(Create(HKEY_CURRENT_USER, u"SOFTWARE\\plv\\MIXEDCASE\\", &again, KEY_ALL_ACCESS, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(disposition, REG_OPENED_EXISTING_KEY);

    ASSERT_EQ(Set(key.get(), u"PrinterName", REG_SZ, Bytes(u"one", true)), ERROR_SUCCESS);
    // Writing through the second handle under another spelling replaces the data, but the value
    // keeps the name it was first given.
    ASSERT_EQ(Set(again.get(), u"PRINTERNAME", REG_SZ, Bytes(u"two", true)), ERROR_SUCCESS);
    EXPECT_EQ(ValueNames(key.get()), std::vector<std::u16string>{u"PrinterName"});
    std::vector<BYTE> read;
    ASSERT_EQ(Get(key.get(), u"printername", &read), ERROR_SUCCESS);
    EXPECT_EQ(read, Bytes(u"two", true));

    CKey parent;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"software\\PLV", 0, KEY_READ, parent.out()), ERROR_SUCCESS);
    // The key, too, is listed as it was first spelled. This exact list holds only while nothing
    // else has made keys beside it; the deletion test, for one, uses the same parent.
    EXPECT_EQ(SubKeyNames(parent.get()), std::vector<std::u16string>{u"MixedCase"});
    CKey bad;
    // A path may end in a backslash but not begin with one. The failure must leave the handle
    // null, or CKey would close something it doesn't own.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"\\Software", 0, KEY_READ, bad.out()), ERROR_BAD_PATHNAME);
    EXPECT_EQ(bad.get(), nullptr);
}

// Sub keys come sorted by their upper-cased name, whatever order they were made in, while values
// come in the order they were made. The second half checks what enumeration does with buffers that
// are too small.
TEST(RegistryTest, EnumerationOrderIsFixed)
{
    CKey key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Plv\\Order", &key), ERROR_SUCCESS);
    // Made out of order and in mixed case on purpose, so that neither creation order nor a
    // case-sensitive sort would give the expected list.
    for (const char16_t* name : {u"b", u"A", u"_x", u"c", u"B2"}) {
        CKey sub;
        ASSERT_EQ(Create(key.get(), name, &sub), ERROR_SUCCESS);
    }
    // Ordinal order of the upper-cased names: '_' (0x5F) sorts after the letters.
    EXPECT_EQ(SubKeyNames(key.get()), (std::vector<std::u16string>{u"A", u"b", u"B2", u"c", u"_x"}));

    for (const char16_t* name : {u"zeta", u"Alpha", u"mid"})
        ASSERT_EQ(Set(key.get(), name, REG_DWORD, Le(1, 4)), 0);
    EXPECT_EQ(ValueNames(key.get()), (std::vector<std::u16string>{u"zeta", u"Alpha", u"mid"}));
    ASSERT_EQ(Set(key.get(), u"ZETA", REG_DWORD, Le(2, 4)), ERROR_SUCCESS); // replaced in place
    EXPECT_EQ(ValueNames(key.get()), (std::vector<std::u16string>{u"zeta", u"Alpha", u"mid"}));
    ASSERT_EQ(RegDeleteValueW(key.get(), u"zeta"), ERROR_SUCCESS);
    ASSERT_EQ(Set(key.get(), u"zeta", REG_DWORD, Le(3, 4)), ERROR_SUCCESS); // made again: last
    EXPECT_EQ(ValueNames(key.get()), (std::vector<std::u16string>{u"Alpha", u"mid", u"zeta"}));

    WCHAR small[2];
    DWORD cch = 2;
    // Index 2 is "B2", which needs three characters with its NUL. On this failure the length stays
    // at the capacity passed in, unlike a data size, which comes back as the size needed.
    EXPECT_EQ(RegEnumKeyExW(key.get(), 2, small, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    EXPECT_EQ(cch, 2u);
    cch = 2;
    EXPECT_EQ(RegEnumKeyW(key.get(), 0, small, 2), ERROR_SUCCESS); // "A" and its NUL fit
    // After the deletion above, value 0 is "Alpha", too long for two characters.
    EXPECT_EQ(RegEnumValueW(key.get(), 0, small, &cch, nullptr, nullptr, nullptr, nullptr), ERROR_MORE_DATA);
    WCHAR name[16];
    cch = 16;
    BYTE data[2];
    DWORD size = sizeof data;
    // The name fits but the data doesn't: two bytes offered for a four-byte REG_DWORD, and the
    // size needed comes back.
    EXPECT_EQ(RegEnumValueW(key.get(), 0, name, &cch, nullptr, nullptr, data, &size), ERROR_MORE_DATA);
    EXPECT_EQ(size, 4u);
    EXPECT_EQ(RegEnumValueW(key.get(), 3, name, &cch, nullptr, nullptr, nullptr, nullptr),
              ERROR_NO_MORE_ITEMS);
}

// Deleting one key needs it to have no sub keys, while deleting a tree takes everything below.
// Handles opened earlier on the deleted keys stay in use here to show what they answer.
TEST(RegistryTest, DeletingKeys)
{
    CKey root;
    ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Plv\\Tree", &root), ERROR_SUCCESS);
    CKey leaf, deep;
    ASSERT_EQ(Create(root.get(), u"Branch\\Leaf", &leaf), ERROR_SUCCESS);
    ASSERT_EQ(Create(root.get(), u"Other\\Deep\\Deeper", &deep), ERROR_SUCCESS);
    ASSERT_EQ(Set(leaf.get(), u"v", REG_DWORD, Le(7, 4)), ERROR_SUCCESS);

    EXPECT_EQ(RegDeleteKeyW(root.get(), u"Branch"), ERROR_ACCESS_DENIED) << "a key with sub keys stays";
    EXPECT_EQ(RegDeleteKeyW(root.get(), u"Missing"), ERROR_FILE_NOT_FOUND);
    // The path may go down several levels and ignores case; only its last key is deleted, so
    // Branch remains and is found in the list below.
    EXPECT_EQ(RegDeleteKeyW(root.get(), u"branch\\LEAF"), ERROR_SUCCESS);
    std::vector<BYTE> read;
    EXPECT_EQ(Get(leaf.get(), u"v", &read), ERROR_KEY_DELETED) << "an open handle of a deleted key";
    // A handle to a deleted key is still open and must be closed. Setting it to null afterwards
    // keeps the destructor from closing it a second time.
    EXPECT_EQ(RegCloseKey(leaf.get()), ERROR_SUCCESS);
    *leaf.out() = nullptr;

    EXPECT_EQ(RegDeleteTreeW(root.get(), u"Other"), ERROR_SUCCESS);
    // The handle is on Deeper, two levels below the key named in the call, so this shows that the
    // deletion reached the whole tree.
    EXPECT_EQ(Get(deep.get(), u"x", &read), ERROR_KEY_DELETED);
    EXPECT_EQ(SubKeyNames(root.get()), std::vector<std::u16string>{u"Branch"});

    ASSERT_EQ(Set(root.get(), u"kept?", REG_DWORD, Le(1, 4)), ERROR_SUCCESS);
    EXPECT_EQ(RegDeleteTreeW(root.get(), nullptr), ERROR_SUCCESS) << "empties the key, keeps it";
    EXPECT_TRUE(SubKeyNames(root.get()).empty());
    EXPECT_TRUE(ValueNames(root.get()).empty());

    CKey shell;
    ASSERT_EQ(Create(root.get(), u"Shell\\A\\B", &shell), ERROR_SUCCESS);
    CKey readOnly;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Plv\\Tree", 0, KEY_READ, readOnly.out()),
              ERROR_SUCCESS);
    // The same read-only handle is refused by RegDeleteTreeW but accepted by SHDeleteKeyW, so the
    // two can't share one check of the handle's rights.
    EXPECT_EQ(RegDeleteTreeW(readOnly.get(), u"Shell"), ERROR_ACCESS_DENIED);
    EXPECT_EQ(SHDeleteKeyW(readOnly.get(), u"Shell"), ERROR_SUCCESS);
    EXPECT_EQ(SHDeleteKeyW(readOnly.get(), u"Shell"), ERROR_FILE_NOT_FOUND);
    // An empty path names the key of the handle itself, which here is the root of the user's hive.
    EXPECT_EQ(RegDeleteKeyW(HKEY_CURRENT_USER, u""), ERROR_ACCESS_DENIED) << "a hive is never deleted";
}

// Rights are those asked for when the handle was opened, and each call is checked against them.
// Failed opens must leave the handle null.
TEST(RegistryTest, HandlesCarryTheirRights)
{
    {
        CKey setup;
        ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Plv\\Rights\\Existing", &setup), ERROR_SUCCESS);
        ASSERT_EQ(Set(setup.get(), u"v", REG_DWORD, Le(1, 4)), ERROR_SUCCESS);
    }
    CKey readOnly;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Plv\\Rights", 0, KEY_READ, readOnly.out()),
              ERROR_SUCCESS);
    EXPECT_EQ(Set(readOnly.get(), u"v", REG_DWORD, Le(2, 4)), ERROR_ACCESS_DENIED);
    EXPECT_EQ(RegDeleteValueW(readOnly.get(), u"v"), ERROR_ACCESS_DENIED);
    CKey created;
    // Making a missing sub key needs a right on the parent handle that KEY_READ doesn't include;
    // the list below confirms that nothing was created.
    EXPECT_EQ(Create(readOnly.get(), u"New", &created), ERROR_ACCESS_DENIED);
    EXPECT_EQ(created.get(), nullptr);
    CKey existing;
    EXPECT_EQ(Create(readOnly.get(), u"Existing", &existing, KEY_READ), ERROR_SUCCESS)
        << "opening needs no right";
    EXPECT_EQ(SubKeyNames(readOnly.get()), std::vector<std::u16string>{u"Existing"});

    // KEY_WRITE doesn't include reading values, so the same handle fails in Get and succeeds in
    // Set.
    CKey writeOnly;
    ASSERT_EQ(
        RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Plv\\Rights\\Existing", 0, KEY_WRITE, writeOnly.out()),
        ERROR_SUCCESS);
    std::vector<BYTE> read;
    EXPECT_EQ(Get(writeOnly.get(), u"v", &read), ERROR_ACCESS_DENIED);
    EXPECT_EQ(Set(writeOnly.get(), u"v", REG_DWORD, Le(3, 4)), ERROR_SUCCESS);

    CKey missing;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Plv\\Nothing", 0, KEY_READ, missing.out()),
              ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(missing.get(), nullptr);
    HKEY bogus = reinterpret_cast<HKEY>(static_cast<UINT_PTR>(0x1234));
    EXPECT_EQ(Get(bogus, u"v", &read), ERROR_INVALID_HANDLE);
    // A bare handle, not a CKey, because the test closes it twice itself to see the second close
    // refused.
    HKEY closed = nullptr;
    ASSERT_EQ(RegOpenKeyW(HKEY_LOCAL_MACHINE, u"Software", &closed), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closed), ERROR_SUCCESS);
    EXPECT_EQ(RegCloseKey(closed), ERROR_INVALID_HANDLE);
    EXPECT_EQ(RegCloseKey(HKEY_LOCAL_MACHINE), ERROR_SUCCESS);
}

TEST(RegistryTest, KeyInformationAndLastWriteTimes)
{
    CKey key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Plv\\Info", 0, u"PlvClass", 0, KEY_ALL_ACCESS,
                              nullptr, key.out(), nullptr),
              ERROR_SUCCESS);
    FILETIME created{};
    WCHAR cls[16];
    // The counts start at 9 so that the zeros expected below must come from the call.
    DWORD cchClass = 16, subKeys = 9, maxSub = 9, values = 9;
    ASSERT_EQ(RegQueryInfoKeyW(key.get(), cls, &cchClass, nullptr, &subKeys, &maxSub, nullptr, &values,
                               nullptr, nullptr, nullptr, &created),
              ERROR_SUCCESS);
    EXPECT_EQ(std::u16string(cls, cchClass), u"PlvClass");
    EXPECT_EQ(subKeys, 0u);
    EXPECT_EQ(maxSub, 0u);
    EXPECT_EQ(values, 0u);
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // Not later than now, rather than earlier, since both times may fall in the same clock step.
    EXPECT_LE(CompareFileTime(&created, &now), 0);

    // Lets the clock move on, so that the next write time can be compared as strictly later.
    Sleep(5);
    CKey child;
    ASSERT_EQ(Create(key.get(), u"LongerChildName", &child), ERROR_SUCCESS);
    FILETIME afterChild{};
    ASSERT_EQ(RegQueryInfoKeyW(key.get(), nullptr, nullptr, nullptr, &subKeys, &maxSub, nullptr, nullptr,
                               nullptr, nullptr, nullptr, &afterChild),
              ERROR_SUCCESS);
    EXPECT_EQ(subKeys, 1u);
    // "LongerChildName" has 15 characters; the NUL isn't counted, so a caller must add one when
    // sizing a buffer.
    EXPECT_EQ(maxSub, 15u);
    EXPECT_GT(CompareFileTime(&afterChild, &created), 0) << "a new sub key changes its parent";

    Sleep(5);
    ASSERT_EQ(Set(child.get(), u"v", REG_DWORD, Le(1, 4)), ERROR_SUCCESS);
    FILETIME childInfo{}, childEnum{};
    ASSERT_EQ(RegQueryInfoKeyW(child.get(), nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                               nullptr, nullptr, nullptr, &childInfo),
              ERROR_SUCCESS);
    WCHAR name[32];
    DWORD cch = 32;
    ASSERT_EQ(RegEnumKeyExW(key.get(), 0, name, &cch, nullptr, nullptr, nullptr, &childEnum), ERROR_SUCCESS);
    // The write time reported for the open key and the one given by its parent's enumeration must
    // be the same.
    EXPECT_EQ(CompareFileTime(&childInfo, &childEnum), 0);
    EXPECT_GT(CompareFileTime(&childInfo, &afterChild), 0) << "a value write changes its key";
}

// HKEY_CURRENT_USER is resolved from the UserName setting at the time of the call, so changing the
// setting changes which hive the next open sees, within one process.
TEST(RegistryTest, CurrentUserIsTheHiveOfTheUserSetting)
{
    PlvSetSetting("UserName", "alice");
    {
        CKey key;
        ASSERT_EQ(Create(HKEY_CURRENT_USER, u"Software\\Plv", &key), ERROR_SUCCESS);
        ASSERT_EQ(Set(key.get(), u"who", REG_SZ, Bytes(u"alice", true)), ERROR_SUCCESS);
    }
    PlvSetSetting("UserName", "bob");
    CKey bobs;
    // bob has no such key even though alice's exists, and opening for reading must not create it.
    EXPECT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Plv", 0, KEY_READ, bobs.out()),
              ERROR_FILE_NOT_FOUND);
    PlvSetSetting("UserName", "alice");
    CKey alices;
    ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Plv", 0, KEY_READ, alices.out()), ERROR_SUCCESS);
    std::vector<BYTE> read;
    EXPECT_EQ(Get(alices.get(), u"who", &read), ERROR_SUCCESS);
    EXPECT_EQ(PlvCurrentUserName(), u"alice");
}

TEST(RegistryTest, FollowsTheMachineRoot)
{
    CKey key;
    ASSERT_EQ(Create(HKEY_LOCAL_MACHINE, u"Software\\Plv", &key), ERROR_SUCCESS);
    ASSERT_EQ(Set(key.get(), u"here", REG_DWORD, Le(1, 4)), ERROR_SUCCESS);
    // Kept before the variable is changed, both to restore it and to build the file paths checked
    // below.
    const std::string root = plvtest::Root();
    ::setenv("PLV_ROOT", (root + "/other").c_str(), 1);
    CKey elsewhere;
    EXPECT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\Plv", 0, KEY_READ, elsewhere.out()),
              ERROR_FILE_NOT_FOUND);
    ::setenv("PLV_ROOT", root.c_str(), 1);
    std::vector<BYTE> read;
    // The handle was opened before the root was switched away and back, and it must still reach
    // its key.
    EXPECT_EQ(Get(key.get(), u"here", &read), ERROR_SUCCESS);
    EXPECT_EQ(PlvDbPath(), root + "/machine.db");
    EXPECT_EQ(::access((root + "/machine.db-wal").c_str(), F_OK), 0) << "the database runs in WAL mode";
    EXPECT_TRUE(PlvDbIntegrityOk());
}

// --- several processes ------------------------------------------------------------------------

struct CChild
{
    // Stays -1 when the pipe or the start failed; tests check for this before waiting or sending a
    // signal.
    pid_t pid = -1;
    int out = -1; // the read end of its standard output, when asked for
};

// Starts args[0], which must be a path because PATH isn't searched. With captureOutput the child's
// standard output goes to a pipe whose read end the caller must close.
CChild Spawn(const std::vector<std::string>& args, bool captureOutput)
{
    CChild child;
    std::vector<char*> argv;
    // The pointers lead into the strings of args, which outlive the posix_spawn call; the null
    // added after them ends the list.
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    int fds[2] = {-1, -1};
    if (captureOutput) {
        if (::pipe(fds) != 0) return child;
        // In the child, the pipe's write end becomes standard output, and both original
        // descriptors are then closed so that just that one copy stays open.
        posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addclose(&actions, fds[1]);
    }
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // The parent gives up its own write end. If it kept it, a read would block forever after the
    // child's death instead of reporting the end of the output.
    if (captureOutput) {
        ::close(fds[1]);
        child.out = fds[0];
    }
    return child;
}

// Waits for the child and gives its exit code, or 128 plus the signal number as shells do: a child
// ended by SIGKILL (9) gives 137. -1 means the wait itself failed.
int Wait(pid_t pid)
{
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string WriterProgram()
{
    return plvtest::BuiltProgram("platform/registry_writer");
}

// Two writers fill the same key at once, each with values of its own plus one shared value and a
// set of sub keys made by both. None of the writes may be lost, mixed or doubled.
TEST(RegistryProcessTest, TwoWritersAtOnceLoseAndTearNothing)
{
    constexpr int kCount = 150;
    constexpr int kSize = 3000;
    CChild a = Spawn({WriterProgram(), "burst", "1", std::to_string(kCount), std::to_string(kSize)}, false);
    CChild b = Spawn({WriterProgram(), "burst", "2", std::to_string(kCount), std::to_string(kSize)}, false);
    ASSERT_GT(a.pid, 0);
    ASSERT_GT(b.pid, 0);
    // This process reads while they write.
    for (int i = 0; i < 50; ++i) {
        CKey key;
        // The writers may not have made the key yet, so a failed open just goes to the next try;
        // the same holds for the shared value.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\PlvStress", 0, KEY_READ, key.out()) !=
            ERROR_SUCCESS)
            continue;
        std::vector<BYTE> shared;
        if (Get(key.get(), u"shared", &shared) == ERROR_SUCCESS) {
            ASSERT_EQ(shared.size(), static_cast<size_t>(kSize));
            INT32 w = 0, idx = 0;
            // The data begins with the writer's number and the index, four bytes each. The whole
            // expected value is rebuilt from them, so bytes from two different writes can't pass
            // as one.
            std::memcpy(&w, shared.data(), 4);
            std::memcpy(&idx, shared.data() + 4, 4);
            ASSERT_EQ(shared, RegistryWriterPattern(w, idx, kSize)) << "a torn value";
        }
    }
    // Both writers must have ended before the final checks, which expect the complete set of
    // values.
    EXPECT_EQ(Wait(a.pid), 0);
    EXPECT_EQ(Wait(b.pid), 0);

    CKey key;
    ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\PlvStress", 0, KEY_READ, key.out()),
              ERROR_SUCCESS);
    for (int writer = 1; writer <= 2; ++writer) {
        for (int i = 0; i < kCount; ++i) {
            const std::u16string name =
                PlvUtf8ToUtf16("w" + std::to_string(writer) + "_" + std::to_string(i));
            std::vector<BYTE> read;
            ASSERT_EQ(Get(key.get(), name.c_str(), &read), ERROR_SUCCESS) << PlvUtf16ToUtf8(name);
            ASSERT_EQ(read, RegistryWriterPattern(writer, i, kSize)) << PlvUtf16ToUtf8(name);
        }
    }
    std::vector<BYTE> shared;
    ASSERT_EQ(Get(key.get(), u"shared", &shared), ERROR_SUCCESS);
    // Either writer may have come last, so its number is read from the data, but the index must be
    // 149, the last of 150.
    INT32 lastWriter = 0;
    std::memcpy(&lastWriter, shared.data(), 4);
    EXPECT_EQ(shared, RegistryWriterPattern(lastWriter, kCount - 1, kSize)) << "the last write of either";
    CKey race;
    ASSERT_EQ(RegOpenKeyExW(key.get(), u"Race", 0, KEY_READ, race.out()), ERROR_SUCCESS);
    EXPECT_EQ(SubKeyNames(race.get()).size(), 8u) << "both made the same keys; each exists once";
    EXPECT_TRUE(PlvDbIntegrityOk());
}

// Kills a writer at an arbitrary moment, four times, and checks that every index it had reported
// is there in full and that the database stays sound.
TEST(RegistryProcessTest, AWriterKilledMidWriteLosesNothingCommitted)
{
    constexpr int kSize = 20000;
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        // Each round has its own prefix, so values left by an earlier round can't satisfy the
        // checks of this one.
        const std::string prefix = "r" + std::to_string(round) + "_";
        CChild child = Spawn({WriterProgram(), "loop", prefix, std::to_string(kSize)}, true);
        ASSERT_GT(child.pid, 0);
        // Read the committed indexes until enough have passed, then kill it wherever it is.
        const int killAfter = 20 + 13 * round;
        int last = -1;
        std::string pending;
        char buf[256];
        // Runs until the reported index reaches 20, 33, 46 or 59, depending on the round. The end
        // of the output also leaves the loop, and the check after the kill then fails if too few
        // indexes came.
        while (last < killAfter) {
            const ssize_t n = ::read(child.out, buf, sizeof buf);
            if (n <= 0) break;
            pending.append(buf, static_cast<size_t>(n));
            size_t nl;
            // One read may bring several lines or part of one. After "12\n13\n1", last is 13 and
            // the "1" waits in pending for the rest of its line.
            while ((nl = pending.find('\n')) != std::string::npos) {
                last = std::atoi(pending.substr(0, nl).c_str());
                pending.erase(0, nl + 1);
            }
        }
        ::kill(child.pid, SIGKILL);
        // Also proves that the writer was still running when the signal came; a normal exit would
        // give its own code.
        EXPECT_EQ(Wait(child.pid), 128 + SIGKILL);
        ::close(child.out);
        ASSERT_GE(last, killAfter);

        CKey key;
        ASSERT_EQ(RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Software\\PlvStress", 0, KEY_READ, key.out()),
                  ERROR_SUCCESS);
        // Goes up to the last index read, which may be past killAfter when one read brought
        // several lines.
        for (int i = 0; i <= last; ++i) {
            const std::u16string name = PlvUtf8ToUtf16(prefix + std::to_string(i));
            std::vector<BYTE> read;
            ASSERT_EQ(Get(key.get(), name.c_str(), &read), ERROR_SUCCESS) << i;
            ASSERT_EQ(read, RegistryWriterPattern(0, i, kSize)) << i;
        }
        // The write it was killed in is there whole or not at all.
        std::vector<BYTE> next;
        const std::u16string nextName = PlvUtf8ToUtf16(prefix + std::to_string(last + 1));
        // Both outcomes are accepted: the value after the last reported one may be missing, or
        // committed without its report having been read. If it is there, it must be complete.
        if (Get(key.get(), nextName.c_str(), &next) == ERROR_SUCCESS) {
            EXPECT_EQ(next, RegistryWriterPattern(0, last + 1, kSize));
        }
        EXPECT_TRUE(PlvDbIntegrityOk());
    }
}

} // namespace

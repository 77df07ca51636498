/*
 * Exercises the accessor against one key of the current user's registry. SetRaw and Raw go to the
 * registry directly, so the stored bytes are checked independently of the class's own readers, and
 * the readers meet layouts that its writers do not produce. The tests compare whole listings and
 * expect keys to be absent at the start, so values left over from another test would make them
 * fail.
 */
#include "framework/foundation/CCurrentUserRegAccess.h"

#include "platform/errors.h"
#include "platform/registry.h"

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

using Zqpf::CCurrentUserRegAccess;

constexpr const char16_t* kKey = u"Software\\PLV Test\\Store";

// A value written as raw bytes of any type, directly through the registry.
void SetRaw(const std::u16string& name, DWORD type, const std::vector<BYTE>& bytes,
            const char16_t* path = kKey)
{
    HKEY key = nullptr;
    // Creates the key when missing, so a test can begin with raw values. ASSERT_EQ returns from
    // this helper only; the calling test runs on.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // An empty vector becomes a null pointer with size 0, which stores a value without data.
    ASSERT_EQ(RegSetValueExW(key, name.c_str(), 0, type, bytes.empty() ? nullptr : bytes.data(),
                             static_cast<DWORD>(bytes.size())),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// The stored type and bytes of a value.
std::vector<BYTE> Raw(const std::u16string& name, DWORD* type = nullptr)
{
    HKEY key = nullptr;
    // A missing key or value gives no bytes. The type is then not that of any expected row, so the
    // comparison fails without a separate check.
    if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return {};
    DWORD size = 0, t = 0;
    std::vector<BYTE> bytes;
    if (RegQueryValueExW(key, name.c_str(), nullptr, &t, nullptr, &size) == ERROR_SUCCESS) {
        bytes.resize(size);
        RegQueryValueExW(key, name.c_str(), nullptr, &t, bytes.data(), &size);
    }
    RegCloseKey(key);
    if (type) *type = t;
    return bytes;
}

std::vector<BYTE> Wide(std::u16string_view text)
{
    // Adds no NUL of its own: callers append one where the stored text should be terminated, and
    // leave it out to test unterminated data.
    std::vector<BYTE> bytes(text.size() * 2);
    if (!bytes.empty()) std::memcpy(bytes.data(), text.data(), bytes.size());
    return bytes;
}

TEST(CCurrentUserRegAccessTest, WritersCreateTheKeyAndStoreTheSystemsLayouts)
{
    const CCurrentUserRegAccess store(kKey);
    // Must come before the first write, as it shows that constructing the accessor creates
    // nothing.
    EXPECT_FALSE(store.IsKeyExist());
    ASSERT_TRUE(store.SetString(u"Text", u"Tray 1"));
    EXPECT_TRUE(store.IsKeyExist()) << "made with every missing level";
    ASSERT_TRUE(store.SetDword(u"Number", 0x01020304));
    const BYTE blob[] = {9, 8, 7};
    ASSERT_TRUE(store.SetBinary(u"Blob", blob, sizeof blob));
    ASSERT_TRUE(store.SetMultiSz(u"List", {u"a", u"bc"}));
    ASSERT_TRUE(store.SetMultiSz(u"NoList", {}));

    struct Row
    {
        const char* name;
        const char16_t* value;
        DWORD type;
        std::vector<BYTE> bytes;
    };
    // The DWORD 0x01020304 is stored low byte first, as 4, 3, 2, 1. The multi-string literal needs
    // its explicit length of 6, because a string built from the pointer alone would end at the
    // first NUL.
    const Row rows[] = {
        {"string with its NUL", u"Text", REG_SZ, Wide(std::u16string(u"Tray 1") + u'\0')},
        {"dword", u"Number", REG_DWORD, {4, 3, 2, 1}},
        {"binary", u"Blob", REG_BINARY, {9, 8, 7}},
        {"multi-string", u"List", REG_MULTI_SZ, Wide(std::u16string(u"a\0bc\0\0", 6))},
        {"empty multi-string", u"NoList", REG_MULTI_SZ, {0, 0}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        DWORD type = 0;
        EXPECT_EQ(Raw(row.value, &type), row.bytes);
        EXPECT_EQ(type, row.type);
    }

    std::u16string text;
    DWORD number = 0;
    // The old entry shows that a read replaces the list instead of appending to it.
    std::vector<std::u16string> list{u"old"};
    EXPECT_TRUE(store.GetString(u"Text", text));
    EXPECT_EQ(text, u"Tray 1");
    EXPECT_TRUE(store.GetDword(u"Number", number));
    EXPECT_EQ(number, 0x01020304u);
    EXPECT_TRUE(store.GetMultiSz(u"List", list));
    EXPECT_EQ(list, (std::vector<std::u16string>{u"a", u"bc"}));
    // The list still holds two texts from the read before, so its being empty afterwards proves
    // the clearing.
    EXPECT_TRUE(store.GetMultiSz(u"NoList", list));
    EXPECT_TRUE(list.empty());
}

TEST(CCurrentUserRegAccessTest, ReadersCheckTypesAndSizes)
{
    const CCurrentUserRegAccess store(kKey);
    SetRaw(u"Empty", REG_SZ, {});
    SetRaw(u"Expand", REG_EXPAND_SZ, Wide(std::u16string(u"%TEMP%") + u'\0'));
    SetRaw(u"Unterminated", REG_SZ, Wide(u"abc"));
    SetRaw(u"Short", REG_BINARY, {0x34, 0x12});
    SetRaw(u"Long", REG_BINARY, std::vector<BYTE>(16, 0xAB));
    SetRaw(u"Dword", REG_DWORD, {1, 0, 0, 0});
    SetRaw(u"OneText", REG_MULTI_SZ, Wide(u"x"));
    SetRaw(u"EmptyList", REG_MULTI_SZ, {});
    // The units are a, NUL, NUL, b, NUL, NUL. The reader takes "a", meets the empty text at index
    // 2 and stops, so "b" is not returned.
    SetRaw(u"Gap", REG_MULTI_SZ, Wide(std::u16string(u"a\0\0b\0\0", 6)));

    struct StringRow
    {
        const char* name;
        const char16_t* value;
        bool ok;
        const char16_t* text;
    };
    for (const StringRow& row : {StringRow{"empty REG_SZ", u"Empty", true, u""},
                                 StringRow{"REG_EXPAND_SZ", u"Expand", false, u"<before>"},
                                 StringRow{"no NUL", u"Unterminated", true, u"abc"},
                                 StringRow{"REG_DWORD", u"Dword", false, u"<before>"},
                                 StringRow{"missing", u"Missing", false, u"<before>"}}) {
        SCOPED_TRACE(row.name);
        // The marker text tells an untouched output from one set to empty: the failing rows must
        // still show it, while the empty REG_SZ must replace it.
        std::u16string text = u"<before>";
        EXPECT_EQ(store.GetString(row.value, text), row.ok);
        EXPECT_EQ(text, row.text);
    }

    struct DwordRow
    {
        const char* name;
        const char16_t* value;
        bool ok;
        DWORD number;
    };
    // The bytes 34 12 are widened with zeros to 0x1234 although their type is REG_BINARY. The
    // failing rows keep the starting number 99.
    for (const DwordRow& row : {DwordRow{"REG_DWORD", u"Dword", true, 1},
                                DwordRow{"two bytes of another type", u"Short", true, 0x1234},
                                DwordRow{"longer than four bytes", u"Long", false, 99},
                                DwordRow{"missing", u"Missing", false, 99}}) {
        SCOPED_TRACE(row.name);
        DWORD number = 99;
        EXPECT_EQ(store.GetDword(row.value, number), row.ok);
        EXPECT_EQ(number, row.number);
    }

    struct ListRow
    {
        const char* name;
        const char16_t* value;
        bool ok;
        std::vector<std::u16string> list;
    };
    for (const ListRow& row :
         {ListRow{"last text without NUL", u"OneText", true, {u"x"}},
          ListRow{"empty text ends the list", u"Gap", true, {u"a"}},
          ListRow{"no data", u"EmptyList", false, {}}, ListRow{"REG_SZ", u"Unterminated", false, {}}}) {
        SCOPED_TRACE(row.name);
        // Unlike the text and number readers, the list reader clears its output even when it
        // fails, so the failing rows expect an empty list, not this entry.
        std::vector<std::u16string> list{u"cleared"};
        EXPECT_EQ(store.GetMultiSz(row.value, list), row.ok);
        EXPECT_EQ(list, row.list);
    }
}

TEST(CCurrentUserRegAccessTest, BinaryReadsAskTheSizeFirst)
{
    const CCurrentUserRegAccess store(kKey);
    SetRaw(u"Long", REG_BINARY, std::vector<BYTE>(16, 0xAB));
    SetRaw(u"None", REG_BINARY, {});
    SetRaw(u"Dword", REG_DWORD, {1, 0, 0, 0});

    DWORD size = 0;
    EXPECT_TRUE(store.GetBinary(u"Long", nullptr, &size)) << "the size query";
    EXPECT_EQ(size, 16u);
    BYTE small[4] = {};
    // A capacity of 4 for a 16-byte value must fail, report 16 and leave the buffer alone, so a
    // caller can allocate that size and ask again.
    size = sizeof small;
    EXPECT_FALSE(store.GetBinary(u"Long", small, &size));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(small[0], 0);
    BYTE big[20] = {};
    // With room to spare, *size drops from 20 to the 16 bytes copied, and byte 16 shows that
    // nothing was written beyond them.
    size = sizeof big;
    EXPECT_TRUE(store.GetBinary(u"Long", big, &size));
    EXPECT_EQ(size, 16u);
    EXPECT_EQ(big[15], 0xAB);
    EXPECT_EQ(big[16], 0);
    // A nonzero starting size makes it visible that an empty value sets *size to 0.
    size = 5;
    EXPECT_TRUE(store.GetBinary(u"None", big, &size)) << "an empty value";
    EXPECT_EQ(size, 0u);
    size = 7;
    EXPECT_FALSE(store.GetBinary(u"Dword", big, &size)) << "another type";
    EXPECT_FALSE(store.GetBinary(u"Missing", nullptr, &size));
    EXPECT_FALSE(store.GetBinary(u"Long", nullptr, nullptr));
}

TEST(CCurrentUserRegAccessTest, EnumerationsSkipTheDefaultValueAndStopAtWhatDoesNotFit)
{
    const CCurrentUserRegAccess store(kKey);
    // An empty name addresses the key's default value, which EnumValues leaves out and
    // EnumValueNames lists as an empty name.
    SetRaw(u"", REG_BINARY, {0x40, 0, 0, 0});
    // Read as text, these bytes are the units 0x0041 and 0, hence "A".
    SetRaw(u"Letter", REG_DWORD, {0x41, 0, 0, 0});
    SetRaw(u"Text", REG_SZ, Wide(std::u16string(u"Tray 2") + u'\0'));
    SetRaw(u"Nothing", REG_BINARY, {});
    // One byte more than the 33,160 that EnumValues has room for. The order of writing matters:
    // the expected results rely on "After" being enumerated behind this value, and so not being
    // reached.
    SetRaw(u"Huge", REG_BINARY, std::vector<BYTE>(33161, 0x41));
    SetRaw(u"After", REG_SZ, Wide(u"never seen"));

    std::map<std::u16string, std::u16string> values{{u"old", u"cleared"}};
    ASSERT_TRUE(store.EnumValues(values));
    EXPECT_EQ(values, (std::map<std::u16string, std::u16string>{
                          {u"Letter", u"A"}, {u"Text", u"Tray 2"}, {u"Nothing", u""}}));

    std::vector<std::u16string> names;
    ASSERT_TRUE(store.EnumValueNames(names));
    // Here "Huge" and "After" do appear, since only names are asked for and the data size plays no
    // part.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"", u"Letter", u"Text", u"Nothing", u"Huge", u"After"}));

    // Created out of order on purpose: the expected listing is alphabetical regardless of case.
    for (const char16_t* child : {u"Beta", u"alpha", u"Gamma"})
        ASSERT_TRUE(CCurrentUserRegAccess(std::u16string(kKey) + u"\\" + child).SetDword(u"x", 1));
    // With its NUL this name needs 256 characters, one more than the buffer holds. It sorts behind
    // the other three, so they are returned before it ends the enumeration.
    ASSERT_TRUE(
        CCurrentUserRegAccess(std::u16string(kKey) + u"\\" + std::u16string(255, u'z')).SetDword(u"x", 1));
    ASSERT_TRUE(store.EnumSubKeys(names));
    EXPECT_EQ(names, (std::vector<std::u16string>{u"alpha", u"Beta", u"Gamma"}))
        << "a 255-character name ends it";

    // A missing key: false, outputs cleared.
    const CCurrentUserRegAccess missing(u"Software\\PLV Test\\Missing");
    EXPECT_FALSE(missing.EnumValues(values));
    EXPECT_TRUE(values.empty());
    EXPECT_FALSE(missing.EnumSubKeys(names));
    EXPECT_TRUE(names.empty());
    // Refilled because the check before left the list empty, which would hide a missing clear.
    names = {u"x"};
    EXPECT_FALSE(missing.EnumValueNames(names));
    EXPECT_TRUE(names.empty());
}

TEST(CCurrentUserRegAccessTest, ReadersCreateNothingAndDeletersNeedTheirTarget)
{
    const CCurrentUserRegAccess missing(u"Software\\PLV Test\\Missing");
    std::u16string text;
    DWORD number = 0;
    EXPECT_FALSE(missing.GetString(u"x", text));
    EXPECT_FALSE(missing.GetDword(u"x", number));
    EXPECT_FALSE(missing.DeleteValue(u"x"));
    EXPECT_FALSE(missing.DeleteSubKey(u"x"));
    EXPECT_FALSE(missing.IsKeyExist());
    // Not even the parent level may have been made by the failed calls above.
    EXPECT_FALSE(CCurrentUserRegAccess(u"Software\\PLV Test").IsKeyExist());

    const CCurrentUserRegAccess store(kKey);
    ASSERT_TRUE(store.SetString(u"x", u"1"));
    ASSERT_TRUE(CCurrentUserRegAccess(std::u16string(kKey) + u"\\Leaf").SetString(u"v", u"1"));
    // Writing two levels down also creates "Tree", which gives it the child that blocks its
    // deletion below.
    ASSERT_TRUE(CCurrentUserRegAccess(std::u16string(kKey) + u"\\Tree\\Leaf").SetString(u"v", u"1"));
    EXPECT_TRUE(store.DeleteValue(u"x"));
    // The same call twice: the first removed the value, so the second has no target and fails.
    EXPECT_FALSE(store.DeleteValue(u"x"));
    EXPECT_TRUE(store.DeleteSubKey(u"Leaf"));
    EXPECT_FALSE(store.DeleteSubKey(u"Tree")) << "a child that has children";
    EXPECT_FALSE(store.DeleteSubKey(u"")) << "the key itself";
    EXPECT_TRUE(store.IsKeyExist());
}

TEST(CCurrentUserRegAccessTest, EmptyPathNamesNoKey)
{
    const CCurrentUserRegAccess root(u"");
    std::vector<std::u16string> names;
    EXPECT_FALSE(root.SetString(u"x", u"1"));
    EXPECT_FALSE(root.IsKeyExist());
    EXPECT_FALSE(root.EnumSubKeys(names));
    // Ensures that "Software" exists below HKEY_CURRENT_USER, so the refusal that follows is not
    // merely due to a missing child.
    ASSERT_TRUE(CCurrentUserRegAccess(kKey).SetString(u"x", u"1"));
    EXPECT_FALSE(root.DeleteSubKey(u"Software"));
    EXPECT_TRUE(CCurrentUserRegAccess(kKey).IsKeyExist());
}

} // namespace

/*
 * Exercises the per-user registry store of a printer: typed reads and writes, key paths, clearing,
 * clean-up and the index of favourites. The fixture supplies an opened sample printer; the tests
 * write through the Zqpf functions and then look at HKEY_CURRENT_USER directly, so that both views
 * must agree on where a value lies. Printer keys sit under one driver key and are named by printer
 * identifier, and the attributes in a key's default value decide whether it may be deleted as a
 * local printer's. Some checks need the driver key to be absent when a test begins.
 */
#include "framework/settings/user_registry.h"

#include "framework/description/CDXDSingleton.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/testhelpers/test_printer.h"
#include "framework/settings/CFavoriteRegInfo.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

using plvtest::CPrinterHandle;
using Zqpf::CCurrentUserRegAccess;

constexpr const char16_t* kSample = u"PLV Aurora C4530 MFP";
// Parent of the printer keys of this driver. The shared WaterMark and CustomForms keys are its
// children too, so a clean-up has to tell them from printer keys.
constexpr const char16_t* kBase = u"Software\\PLV\\Aurora C4530 MFP";
// Holds remembered dialog answers as values named by printer identifier, some with the suffix
// IsInitialized. Other drivers' answers lie in the same key.
constexpr const char16_t* kDontShow =
    u"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\DontShowMeThisDialogAgain";
// Lies under HKEY_LOCAL_MACHINE and ends with a backslash, so a printer name is appended directly
// and not through Join.
constexpr const char16_t* kPrinters = u"SYSTEM\\CurrentControlSet\\Control\\Print\\Printers\\";

std::u16string Join(std::u16string a, const std::u16string& b)
{
    // The backslash is added without looking at the parts, so neither may bring its own at the
    // seam.
    return a + u"\\" + b;
}

bool KeyExists(const std::u16string& path)
{
    return CCurrentUserRegAccess(path).IsKeyExist();
}

// The 4-byte default value of a key, or 0xFFFFFFFF.
DWORD DefaultValue(const std::u16string& path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) return 0xFFFFFFFF;
    DWORD value = 0xFFFFFFFF, type = 0, size = sizeof value;
    // The null name selects the default value. On input size is the room in the buffer, on output
    // the bytes stored. Type and size must both match, so a REG_DWORD of four bytes also ends as
    // 0xFFFFFFFF.
    if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(&value), &size) !=
            ERROR_SUCCESS ||
        type != REG_BINARY || size != 4)
        value = 0xFFFFFFFF;
    RegCloseKey(key);
    return value;
}

// A printer key as another printer left it: a default value with `attributes` and a value.
void LeaveKey(const std::u16string& name, DWORD attributes)
{
    const std::u16string path = Join(kBase, name);
    HKEY key = nullptr;
    // Creates missing parents as well and opens the key if it already exists, so this works before
    // any printer key has been written.
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                              nullptr),
              ERROR_SUCCESS);
    // REG_BINARY is the form in which DefaultValue expects the attributes that the store itself
    // writes.
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_BINARY, reinterpret_cast<const BYTE*>(&attributes), 4),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The sub-key gives the printer key a child, so removing it takes the deletion of a whole
    // tree.
    ASSERT_TRUE(CCurrentUserRegAccess(Join(path, u"DriverSettings")).SetString(u"Kept", u"1"));
}

// The sample printer, opened with every right, so that its identifier can be made.
class UserRegistryTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so no test goes on without an
        // opened printer.
        ASSERT_EQ(plvmodels::InstallSampleModel(), ERROR_SUCCESS);
        ASSERT_TRUE(plvtest::OpenTestPrinter(kSample, true, &m_printer));
    }

    std::u16string Id(HANDLE printer) const
    {
        std::u16string id;
        // EXPECT and not ASSERT, because ASSERT needs a function that returns void. For the same
        // reason AddPrinter hands its handle out through a parameter.
        EXPECT_TRUE(Zqpf::GetPrinterID(printer, &id));
        return id;
    }

    // Another printer of the sample driver.
    void AddPrinter(const std::u16string& name, CPrinterHandle* handle)
    {
        PRINTER_INFO_2W info{};
        info.pPrinterName = const_cast<LPWSTR>(name.c_str());
        info.pPortName = const_cast<LPWSTR>(u"FILE:");
        info.pDriverName = const_cast<LPWSTR>(kSample);
        info.pPrintProcessor = const_cast<LPWSTR>(PLV_PRINT_PROCESSOR);
        // Level 2 must match PRINTER_INFO_2W, and the null server name means the local machine.
        // The structure only borrows its strings, which the casts above make fit its non-const
        // pointers.
        HANDLE added = AddPrinterW(nullptr, 2, reinterpret_cast<LPBYTE>(&info));
        ASSERT_NE(added, nullptr) << GetLastError();
        *handle->out() = added;
    }

    CPrinterHandle m_printer;
};

TEST_F(UserRegistryTest, FirstWriteCreatesThePrinterKeyWithItsAttributes)
{
    std::u16string key;
    // Working out the path creates nothing: the driver key is still missing at the check below.
    ASSERT_TRUE(Zqpf::GetPrinterUserKey(m_printer.get(), key));
    const std::u16string id = Id(m_printer.get());
    EXPECT_EQ(key, Join(kBase, id)) << "the description's *RegSubKey: and the printer's identifier";

    // 99 is a marker: a failed read must leave the caller's variable as it was.
    DWORD value = 99;
    EXPECT_FALSE(
        Zqpf::GetPrinterUserDword(m_printer.get(), u"DriverSettings\\Capabilities", u"Count", value));
    EXPECT_EQ(value, 99u);
    EXPECT_FALSE(KeyExists(kBase)) << "a read creates nothing";

    ASSERT_TRUE(Zqpf::SetPrinterUserDword(m_printer.get(), u"DriverSettings\\Capabilities", u"Count", 7));
    EXPECT_EQ(DefaultValue(key), PRINTER_ATTRIBUTE_LOCAL) << "the printer's attributes";
    ASSERT_TRUE(Zqpf::GetPrinterUserDword(m_printer.get(), u"DriverSettings\\Capabilities", u"Count", value));
    EXPECT_EQ(value, 7u);
    // Reads the same value by its full path, which proves that the store put it under the
    // printer's key.
    ASSERT_TRUE(CCurrentUserRegAccess(Join(key, u"DriverSettings\\Capabilities")).GetDword(u"Count", value));

    // Another user has a store of their own.
    PlvSetSetting("UserName", "someone-else");
    // The same handle now finds nothing, so the user is looked up again and not remembered from
    // the earlier calls.
    EXPECT_FALSE(
        Zqpf::GetPrinterUserDword(m_printer.get(), u"DriverSettings\\Capabilities", u"Count", value));
}

TEST_F(UserRegistryTest, ValuesOfEveryKindUnderThePrinterKey)
{
    const HANDLE p = m_printer.get();
    ASSERT_TRUE(Zqpf::SetPrinterUserString(p, u"Printer Bidi", u"Status", u"Ready"));
    ASSERT_TRUE(Zqpf::SetPrinterUserBinary(p, u"DriverSettings", u"Blob", {1, 2, 3}));
    const BYTE record[] = {4, 5};
    // Outer backslashes of a sub-key are ignored: the record is read back below under plain
    // DriverSettings.
    ASSERT_TRUE(Zqpf::SetPrinterUserBuffer(p, u"\\DriverSettings\\", u"Record", record, sizeof record));
    // An empty sub-key stands for the printer key itself.
    ASSERT_TRUE(Zqpf::SetPrinterUserMultiSz(p, u"", u"List", {u"x", u"y"}));
    // Writing an empty value succeeds, yet reading it back fails below just as for a missing one,
    // with the outputs untouched.
    ASSERT_TRUE(Zqpf::SetPrinterUserBinary(p, u"DriverSettings", u"Empty", {}));

    std::u16string text;
    ASSERT_TRUE(Zqpf::GetPrinterUserString(p, u"Printer Bidi", u"Status", text));
    EXPECT_EQ(text, u"Ready");
    // The 9 shows what happens to earlier content: reading 1, 2, 3 gives 1, 2, 3, 9, so a caller
    // who wants only the stored bytes must pass an empty vector.
    std::vector<BYTE> bytes{9};
    ASSERT_TRUE(Zqpf::GetPrinterUserBinary(p, u"DriverSettings", u"Blob", bytes));
    EXPECT_EQ(bytes, (std::vector<BYTE>{1, 2, 3, 9})) << "inserted at the front";
    EXPECT_FALSE(Zqpf::GetPrinterUserBinary(p, u"DriverSettings", u"Empty", bytes));
    EXPECT_FALSE(Zqpf::GetPrinterUserBinary(p, u"DriverSettings", u"Missing", bytes));
    EXPECT_EQ(bytes.size(), 4u);
    DWORD size = 0;
    const auto buffer = Zqpf::GetPrinterUserBuffer(p, u"DriverSettings", u"Record", &size);
    ASSERT_NE(buffer, nullptr);
    EXPECT_EQ(size, 2u);
    EXPECT_EQ(buffer[1], 5);
    size = 77;
    EXPECT_EQ(Zqpf::GetPrinterUserBuffer(p, u"DriverSettings", u"Empty", &size), nullptr);
    EXPECT_EQ(size, 77u);
    std::vector<std::u16string> list;
    ASSERT_TRUE(Zqpf::GetPrinterUserMultiSz(p, u"", u"List", list));
    EXPECT_EQ(list, (std::vector<std::u16string>{u"x", u"y"}));

    // The joins put one backslash between the parts.
    std::u16string key;
    ASSERT_TRUE(Zqpf::GetPrinterUserKey(p, key));
    EXPECT_TRUE(CCurrentUserRegAccess(Join(key, u"DriverSettings")).GetBinary(u"Record", nullptr, &size));
    EXPECT_EQ(Zqpf::GetFavoriteKeyPath(p), Join(key, u"Favorite"));
    // Each UTF-16 unit becomes four hex digits: M is 004d, y 0079, the space 0020, A 0041 and 4
    // 0034. A backslash in a name therefore cannot split the key path.
    EXPECT_EQ(Zqpf::GetFavoriteSubKey(u"My A4"), u"Favorite\\004d0079002000410034");

    EXPECT_TRUE(Zqpf::DeletePrinterUserValue(p, u"Printer Bidi", u"Status"));
    EXPECT_FALSE(Zqpf::DeletePrinterUserValue(p, u"Printer Bidi", u"Status"));
    EXPECT_FALSE(Zqpf::GetPrinterUserString(p, u"Printer Bidi", u"Status", text));

    // These two functions take a path from the root of the user's hive, with no printer involved.
    EXPECT_TRUE(Zqpf::SetUserRegDword(u"Software\\PLV Test", u"Flag", 3));
    DWORD flag = 0;
    EXPECT_TRUE(Zqpf::GetUserRegDword(u"Software\\PLV Test", u"Flag", flag));
    EXPECT_EQ(flag, 3u);
}

TEST_F(UserRegistryTest, PrinterWithoutAnIdentifierHasNoStore)
{
    CPrinterHandle use;
    // Opened without the rights needed to make an identifier, and none has been made yet, so the
    // printer has no key name.
    ASSERT_TRUE(plvtest::OpenTestPrinter(kSample, false, &use));
    std::u16string key = u"<before>", text;
    DWORD value = 0;
    EXPECT_FALSE(Zqpf::GetPrinterUserKey(use.get(), key));
    EXPECT_EQ(key, u"<before>");
    EXPECT_FALSE(Zqpf::SetPrinterUserDword(use.get(), u"DriverSettings", u"Count", 1));
    EXPECT_FALSE(Zqpf::GetPrinterUserDword(use.get(), u"DriverSettings", u"Count", value));
    EXPECT_FALSE(Zqpf::ClearDontShowAgain(use.get()));
    // The whole path is empty, not a lone Favorite that would point outside any printer's key.
    EXPECT_EQ(Zqpf::GetFavoriteKeyPath(use.get()), u"");
    EXPECT_FALSE(KeyExists(kBase));
    const Zqpf::CFavoriteRegInfo favorites(use.get());
    EXPECT_EQ(favorites.GetCount(), 0u);
}

TEST_F(UserRegistryTest, CreatingAKeyRemovesTheKeysOfVanishedLocalPrinters)
{
    ASSERT_TRUE(Zqpf::SetPrinterUserDword(m_printer.get(), u"DriverSettings", u"Count", 1));
    const std::u16string own = Join(kBase, Id(m_printer.get()));
    CPrinterHandle gone;
    AddPrinter(u"PLV Gone", &gone);
    // Also a first write, so a clean-up may run here; both printers still exist and their keys
    // must survive it.
    ASSERT_TRUE(Zqpf::SetPrinterUserDword(gone.get(), u"DriverSettings", u"Count", 2));
    // The identifier is fetched while the printer still exists, because the path is needed after
    // its deletion.
    const std::u16string goneKey = Join(kBase, Id(gone.get()));
    ASSERT_TRUE(KeyExists(goneKey));
    LeaveKey(u"Network Driver:0000", PRINTER_ATTRIBUTE_NETWORK);
    // This key has no attributes in its default value, which must not make it look like a vanished
    // printer.
    ASSERT_TRUE(CCurrentUserRegAccess(Join(kBase, u"WaterMark\\0041")).SetString(u"wmText", u"A"));
    ASSERT_TRUE(DeletePrinter(gone.get()));
    // DeletePrinter does not close the handle it is given.
    gone.Close();

    // The key of a new printer: the deleted local printer's key goes, everything else stays.
    CPrinterHandle fresh;
    AddPrinter(u"PLV Fresh", &fresh);
    // A string this time: creating the key triggers the clean-up whichever kind of value is
    // written first.
    ASSERT_TRUE(Zqpf::SetPrinterUserString(fresh.get(), u"Printer Bidi", u"Status", u"Ready"));
    EXPECT_FALSE(KeyExists(goneKey));
    EXPECT_TRUE(KeyExists(Join(own, u"DriverSettings")));
    EXPECT_TRUE(KeyExists(Join(kBase, u"Network Driver:0000\\DriverSettings")));
    EXPECT_TRUE(KeyExists(Join(kBase, u"WaterMark\\0041")));
    EXPECT_TRUE(KeyExists(Join(kBase, Id(fresh.get()))));
}

TEST_F(UserRegistryTest, CleanupDeletesNothingWhenItCannotLearnWhichPrintersExist)
{
    ASSERT_TRUE(Zqpf::SetPrinterUserDword(m_printer.get(), u"DriverSettings", u"Count", 1));
    const std::u16string own = Join(kBase, Id(m_printer.get()));
    CPrinterHandle other;
    AddPrinter(u"PLV Other", &other);
    ASSERT_TRUE(Zqpf::SetPrinterUserDword(other.get(), u"DriverSettings", u"Count", 2));
    const std::u16string otherKey = Join(kBase, Id(other.get()));
    // Left only after both first writes, since creating a printer key runs the clean-up, which
    // would already have removed this one.
    LeaveKey(u"Vanished Driver:0000", PRINTER_ATTRIBUTE_LOCAL);
    const std::u16string vanished = Join(kBase, u"Vanished Driver:0000");

    const std::u16string ghost = std::u16string(kPrinters) + u"Ghost";
    struct Row
    {
        const char* name;
        std::function<void()> arrange;
        std::function<void()> restore;
    };
    // Each row puts one obstacle in the way and takes it out again, so a refusal can be traced to
    // that obstacle alone.
    const Row rows[] = {
        {"the spooler is stopped", [] { PlvSetSetting("SpoolerRunning", "0"); },
         [] { PlvSetSetting("SpoolerRunning", "1"); }},
        {"a listed printer cannot be opened (deleted meanwhile)",
         [&] {
             // A printer record whose name no longer finds it, as when it is deleted between
             // the listing and the opening.
             HKEY key = nullptr;
             ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, ghost.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                                       nullptr, &key, nullptr),
                       ERROR_SUCCESS);
             const std::u16string name = u"Ghost Gone";
             // The size is in bytes and includes the terminator: 10 characters give (10 + 1) * 2 =
             // 22.
             ASSERT_EQ(RegSetValueExW(key, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                      static_cast<DWORD>((name.size() + 1) * 2)),
                       ERROR_SUCCESS);
             RegCloseKey(key);
         },
         [&] { ASSERT_EQ(RegDeleteTreeW(HKEY_LOCAL_MACHINE, ghost.c_str()), ERROR_SUCCESS); }},
        {"an identifier cannot be read",
         [&] {
             // The identifier is text, so a number stored in its place cannot be read as one.
             const DWORD number = 5;
             ASSERT_EQ(SetPrinterDataExW(other.get(), u"PrinterDriverData", u"PRNID", REG_DWORD,
                                         reinterpret_cast<const BYTE*>(&number), 4),
                       ERROR_SUCCESS);
         },
         [&] {
             // Taken from the key path, as the text after the last backslash, because the printer
             // can no longer report it while the number is stored.
             const std::u16string id = otherKey.substr(otherKey.rfind(u'\\') + 1);
             ASSERT_TRUE(Zqpf::SetPrinterID(other.get(), id));
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        row.arrange();
        // One printer that cannot be identified stops the whole clean-up: its key could otherwise
        // be taken for a vanished one and the user's settings lost.
        EXPECT_FALSE(Zqpf::CleanupVanishedPrinterKeys(m_printer.get()));
        EXPECT_TRUE(KeyExists(own));
        EXPECT_TRUE(KeyExists(otherKey));
        EXPECT_TRUE(KeyExists(vanished)) << "not even the key of a printer that is gone";
        row.restore();
    }

    // Once it can see every printer, the clean-up removes only the vanished printer's key.
    EXPECT_TRUE(Zqpf::CleanupVanishedPrinterKeys(m_printer.get()));
    // Shows that this key was deletable all along, so it survived the rows only because of their
    // obstacles.
    EXPECT_FALSE(KeyExists(vanished));
    EXPECT_TRUE(KeyExists(own));
    EXPECT_TRUE(KeyExists(otherKey));
}

TEST_F(UserRegistryTest, ClearingAPrintersUserData)
{
    ASSERT_TRUE(Zqpf::SetPrinterUserDword(m_printer.get(), u"DriverSettings", u"Count", 1));
    const std::u16string id = Id(m_printer.get());
    const CCurrentUserRegAccess answers(kDontShow);
    ASSERT_TRUE(answers.SetString(id, u"6"));
    ASSERT_TRUE(answers.SetString(id + u"IsInitialized", u"1"));
    ASSERT_TRUE(answers.SetString(u"Another Driver:1111", u"6"));

    ASSERT_TRUE(Zqpf::ClearDontShowAgain(m_printer.get()));
    // The first write marked the key as local, so it goes together with its DriverSettings child.
    EXPECT_FALSE(KeyExists(Join(kBase, id)));
    std::u16string text;
    EXPECT_FALSE(answers.GetString(id, text));
    EXPECT_FALSE(answers.GetString(id + u"IsInitialized", text));
    EXPECT_TRUE(answers.GetString(u"Another Driver:1111", text));

    // The key of a printer that is not local stays, and so do its answers.
    LeaveKey(id, PRINTER_ATTRIBUTE_NETWORK);
    // Stored again because the first clearing removed it; otherwise the last check could not show
    // that it is kept.
    ASSERT_TRUE(answers.SetString(id, u"6"));
    // Leaving a printer that is not local alone still counts as success.
    EXPECT_TRUE(Zqpf::ClearDontShowAgain(m_printer.get()));
    EXPECT_TRUE(KeyExists(Join(kBase, id)));
    EXPECT_TRUE(answers.GetString(id, text));
}

TEST_F(UserRegistryTest, SharedStoresAreDeletedWhole)
{
    ASSERT_TRUE(CCurrentUserRegAccess(Join(kBase, u"WaterMark\\0041\\Deeper")).SetString(u"x", u"1"));
    ASSERT_TRUE(CCurrentUserRegAccess(Join(kBase, u"CustomForms\\0042")).SetString(u"x", u"1"));
    // A plain deletion refuses a key with children, so the stores need a deletion of the whole
    // tree.
    EXPECT_FALSE(CCurrentUserRegAccess(Join(kBase, u"WaterMark")).DeleteSubKey(u"0041")) << "it has children";
    EXPECT_TRUE(Zqpf::DeleteUserWaterMarks(m_printer.get()));
    EXPECT_FALSE(KeyExists(Join(kBase, u"WaterMark")));
    EXPECT_TRUE(KeyExists(Join(kBase, u"CustomForms")));
    EXPECT_TRUE(Zqpf::DeleteUserCustomForms(m_printer.get()));
    EXPECT_FALSE(KeyExists(Join(kBase, u"CustomForms")));
    EXPECT_FALSE(Zqpf::DeleteUserWaterMarks(m_printer.get())) << "nothing left to delete";
}

TEST_F(UserRegistryTest, FavoritesKeyIndex)
{
    const std::u16string favorites = Zqpf::GetFavoriteKeyPath(m_printer.get());
    {
        const Zqpf::CFavoriteRegInfo none(m_printer.get());
        EXPECT_EQ(none.GetCount(), 0u);
        // An index past the end gives an empty name, even with no entries at all.
        EXPECT_EQ(none.GetName(0), u"");
        EXPECT_EQ(none.GetKeyPath(), favorites);
    }
    for (const char16_t* name : {u"My A4", u"Booklet"})
        ASSERT_TRUE(CCurrentUserRegAccess(Join(std::u16string(kBase), Id(m_printer.get())) + u"\\" +
                                          Zqpf::GetFavoriteSubKey(name))
                        .SetString(u"Order", u"0"));
    // Written through the favourites path, while the two above are built from the driver key and
    // identifier. The count of 3 holds only if both routes reach the same key.
    ASSERT_TRUE(CCurrentUserRegAccess(Join(favorites, u"zz-not-hex")).SetString(u"Order", u"9"));

    Zqpf::CFavoriteRegInfo info(m_printer.get());
    ASSERT_EQ(info.GetCount(), 3u);
    std::vector<std::u16string> names;
    for (UINT i = 0; i < info.GetCount(); ++i) names.push_back(info.GetName(i));
    // Enumeration order of the hex key names: "0042..." (Booklet), "004d..." (My A4), then the
    // one that is not hex.
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Booklet", u"My A4", u""}));
    std::u16string out = u"<before>";
    // 3 is one past the last entry; the output is emptied, whereas a failed GetIndex leaves its
    // output alone.
    info.GetName(out, 3);
    EXPECT_EQ(out, u"");
    info.GetName(out, 1);
    EXPECT_EQ(out, u"My A4");
    UINT index = 99;
    EXPECT_TRUE(info.GetIndex(u"My A4", index));
    EXPECT_EQ(index, 1u);
    index = 99;
    EXPECT_FALSE(info.GetIndex(u"my a4", index)) << "compared exactly";
    EXPECT_EQ(index, 99u);

    EXPECT_TRUE(info.Delete(u"My A4"));
    EXPECT_EQ(info.GetCount(), 2u);
    EXPECT_FALSE(info.GetIndex(u"My A4", index));
    // An absent name counts as deleted as long as the favourites key itself exists.
    EXPECT_TRUE(info.Delete(u"Never Stored")) << "a name without a key";
    EXPECT_EQ(info.GetCount(), 2u);

    // Without a favourites key there is nothing to delete from.
    ASSERT_EQ(SHDeleteKeyW(HKEY_CURRENT_USER, favorites.c_str()), ERROR_SUCCESS);
    EXPECT_FALSE(info.Delete(u"Booklet"));
    // The index keeps its own list and does not read the registry again, so a failed deletion
    // leaves both entries in it.
    EXPECT_EQ(info.GetCount(), 2u) << "nothing changed";
}

} // namespace

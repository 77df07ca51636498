/*
 * Writes printer data by hand, initialises the settings stores over it and compares both the
 * values they report and the bytes they leave behind. The helpers build a stored package in three
 * parts: a layout of records, a keyword list in the same order, and the masked value bytes that
 * the records' offsets point into. The migration tests store these under an old stamp and then
 * construct settings for a description with a new one. The remaining tests cover the choice
 * between the user's copy and the printer's, the renumbering of tray keywords, and packages that
 * are refused or partly overridden. Settings objects are mostly scoped tightly, so that a later
 * read has to come from stored data.
 */
#include "framework/settings/CPreservation_UserDriverSettings.h"

#include "framework/description/CFeatureDataCache.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/scramble.h"
#include "framework/foundation/strings.h"
#include "framework/settings/CPreservation_PrinterData_PS.h"
#include "framework/settings/CPrinterDriverSettings.h"
#include "framework/settings/testhelpers/descriptions.h"
#include "framework/settings/testhelpers/media_probe.h"
#include "framework/settings/testhelpers/sample_printer.h"
#include "framework/settings/user_registry.h"

#include "platform/settings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace {

using Zqpf::CFeatureDataCache;
using Zqpf::CFeatureLayoutEntry;
using Zqpf::CPreservation;
using Zqpf::CPreservation_UserDriverSettings;
using Zqpf::CPrinterDriverSettings;

// The two stamps must differ: stored data carrying the old one is what makes an initialisation for
// a description built with the new one migrate.
constexpr DWORD kOldStamp = 0x4000;
constexpr DWORD kStamp = 0x4530;
// Sub keys are relative to PrinterDriverData, which PrinterDataExists puts in front when it
// queries the spooler directly. The same strings also serve as sub keys of the user's data.
constexpr const char16_t* kOptions = u"DriverSettings\\DeviceOptions";
constexpr const char16_t* kCommunication = u"DriverSettings\\DeviceCommunication";

// One record of a stored layout: keyword, type byte (with PickOne and Encrypt), count, offset.
struct CRecord
{
    const char* keyword;
    // The low bits hold the data type id and the flags are combined with it, so code that needs
    // the plain id has to apply kDataTypeIdMask first.
    BYTE type;
    // Counts elements, not bytes. A text of 32 elements fills 64 bytes, which is why the record
    // after it in the printer-wide layout below starts at offset 64.
    WORD count;
    // A byte offset into the unmasked package. Values are packed without padding, so a DWORD may
    // start at 1 or 6.
    WORD offset;
};

// Builds the older 32-byte records, in which type, element size, count and offset are separate
// DWORDs from byte 12 on and the two flags have a byte each. The order of the records must match
// the keyword list stored beside them.
std::vector<BYTE> OldFormatLayout(const std::vector<CRecord>& records)
{
    std::vector<BYTE> blob;
    for (const CRecord& r : records) {
        // Bytes 0 to 11, 30 and 31 keep the filler. A reader that took one of them for data would
        // meet 0xA5 instead of a harmless zero, so the test would notice.
        std::vector<BYTE> record(32, 0xA5);
        // The flags are masked off before the size lookup because this format stores them apart,
        // in bytes 28 and 29. A Byte type with PickOne is written as the bare Byte id plus a 1 in
        // byte 28.
        const DWORD type = r.type & Zqpf::kDataTypeIdMask, size = Zqpf::GetFeatureDataElementSize(BYTE(type)),
                    count = r.count, offset = r.offset;
        std::memcpy(record.data() + 12, &type, 4);
        std::memcpy(record.data() + 16, &size, 4);
        std::memcpy(record.data() + 20, &count, 4);
        std::memcpy(record.data() + 24, &offset, 4);
        record[28] = (r.type & Zqpf::kDataTypePickOne) ? 1 : 0;
        record[29] = (r.type & Zqpf::kDataTypeEncrypt) ? 1 : 0;
        blob.insert(blob.end(), record.begin(), record.end());
    }
    return blob;
}

// Builds the layout as the current code stores it, going through the production encoder so that
// the test does not depend on the byte form. Here the flags stay inside the type, and only the
// size lookup uses the bare id.
std::vector<BYTE> CurrentFormatLayout(const std::vector<CRecord>& records)
{
    std::vector<CFeatureLayoutEntry> entries;
    for (const CRecord& r : records) {
        CFeatureLayoutEntry e;
        e.featureIndex = 999; // the keyword list names the feature, not this index
        e.type = r.type;
        e.count = r.count;
        e.offset = r.offset;
        e.elementSize = Zqpf::GetFeatureDataElementSize(r.type & Zqpf::kDataTypeIdMask);
        entries.push_back(e);
    }
    return CFeatureDataCache::EncodeBlob(entries);
}

// Gives the encrypted keywords as wide strings, one for each record and in record order. The
// position in this list is the only link between a record and its feature, so both must be built
// from the same vector.
std::vector<std::u16string> KeywordList(const std::vector<CRecord>& records)
{
    std::vector<std::u16string> list;
    for (const CRecord& r : records) list.push_back(Zqpf::Utf8ToWString(Zqpf::EncryptString(r.keyword)));
    return list;
}

// Takes its argument by value, so the caller keeps the plain bytes and can still compare against
// them or damage them later.
std::vector<BYTE> Masked(std::vector<BYTE> bytes)
{
    Zqpf::MaskBytes(bytes, Zqpf::GetPrinterDataMask());
    return bytes;
}

// Copies instead of casting because the offsets used here are often unaligned. The vector must
// already reach at least four bytes past the offset. The value lands little-endian: 6144 is 0x1800
// and becomes 00 18 00 00.
void PutDword(std::vector<BYTE>& bytes, size_t at, DWORD value)
{
    std::memcpy(bytes.data() + at, &value, 4);
}

// Copies the characters without a terminator, so the text ends only because the callers fill the
// vector with zeros first. "old-pass" takes 16 of its 64 bytes and the zeros after it end the
// string.
void PutWide(std::vector<BYTE>& bytes, size_t at, std::u16string_view text)
{
    std::memcpy(bytes.data() + at, text.data(), text.size() * 2);
}

// The previous description's values in the printer's data: its stamp, consistent, and the old
// layouts, keyword lists and packages given.
void PreviousDescription(HANDLE printer)
{
    // The check value and the identifier get the same stamp, so the stored data counts as complete
    // and merely belongs to another description. A failed assertion leaves only this helper, not
    // the test that called it.
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer, u"", CFeatureDataCache::kIdCheckValue, kOldStamp));
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer, u"", CFeatureDataCache::kIdValue, kOldStamp));
}

// Stores the three parts where the driver looks for them: layout and keyword list at the root of
// the printer's data, the package under its own sub key. Only the package is masked, so callers
// pass it plain.
void PutStoredPackage(HANDLE printer, const char16_t* subKey, const char16_t* layoutName,
                      const char16_t* keywordsName, const char16_t* packageName,
                      const std::vector<BYTE>& layout, const std::vector<std::u16string>& keywords,
                      const std::vector<BYTE>& package)
{
    ASSERT_TRUE(Zqpf::SetPrinterDataBufferAtRoot(printer, layoutName, layout.data(), DWORD(layout.size())));
    ASSERT_TRUE(Zqpf::SetPrinterDataMultiSz(printer, u"", keywordsName, keywords));
    const std::vector<BYTE> masked = Masked(package);
    ASSERT_TRUE(
        Zqpf::SetPrinterDataBuffer(printer, subKey, packageName, masked.data(), DWORD(masked.size())));
}

// Asks for the size only, with no buffer. A value that holds data then answers ERROR_MORE_DATA and
// an empty one ERROR_SUCCESS, so both mean that it exists. Any other result, including a missing
// key or a refused query, counts as absent.
bool PrinterDataExists(HANDLE printer, std::u16string_view subKey, std::u16string_view name)
{
    DWORD type = 0, needed = 0;
    const std::u16string key =
        subKey.empty() ? u"PrinterDriverData" : u"PrinterDriverData\\" + std::u16string(subKey);
    const DWORD err =
        GetPrinterDataExW(printer, key.c_str(), std::u16string(name).c_str(), &type, nullptr, 0, &needed);
    return err == ERROR_SUCCESS || err == ERROR_MORE_DATA;
}

// GoogleTest builds a new fixture for each test, so the tests do not share these members. The
// description outlives the settings objects, which are locals of the test bodies and receive it as
// a raw pointer.
class CPreservationMigrationTest : public ::testing::Test
{
protected:
    void SetUp() override { m_d = plvtest::SampleDescription(kStamp); }

    plvtest::CSamplePrinter m_printer;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_d;
};

// A printer's data written by an older driver (32-byte layout records, the names without "_Ex")
// is read once at the first initialisation for the new description: every value that still has
// a feature is carried over into the new layout, a feature that is gone is dropped, a new one
// gets its default, and the old values are removed. A second initialisation migrates nothing.
TEST_F(CPreservationMigrationTest, AnOlderLayoutIsMigratedOnceAndItsValuesRemoved)
{
    // The stamps go in before any settings object is made, because constructing one is what starts
    // the migration.
    PreviousDescription(m_printer.get());
    // Device options: the finisher first, a feature the model no longer has, then the trays and
    // the memory; no punch unit yet.
    const std::vector<CRecord> options = {
        {"Finisher", Zqpf::kDataTypeByte | Zqpf::kDataTypePickOne, 1, 0},
        {"RemovedOption", Zqpf::kDataTypeDword, 1, 1},
        {"TrayComposition", Zqpf::kDataTypeByte | Zqpf::kDataTypePickOne, 1, 5},
        {"InstalledMemory", Zqpf::kDataTypeDword, 1, 6},
    };
    // Ten bytes follow from the layout: Finisher at 0, RemovedOption at 1 to 4, TrayComposition at
    // 5 and InstalledMemory at 6 to 9. A package of another size would be refused as a whole.
    std::vector<BYTE> optionValues(10, 0);
    optionValues[0] = 3; // BookletFinisher
    // A conspicuous value for the feature that no longer exists. None of its bytes may turn up in
    // the new package.
    PutDword(optionValues, 1, 0xDEADBEEF);
    optionValues[5] = 4; // 4TrayHC
    PutDword(optionValues, 6, 6144);
    PutStoredPackage(m_printer.get(), kOptions, u"FeatureDataCache_UserDeviceOptions",
                     u"DeviceOptionsFeatureKeywordCache", u"PackageData_DeviceOptions",
                     OldFormatLayout(options), KeywordList(options), optionValues);
    // Printer-wide settings in the older format too, with an encrypted value.
    const std::vector<CRecord> printerWide = {
        {"JobOwnerNamePassword_Admin", Zqpf::kDataTypeStr | Zqpf::kDataTypeEncrypt, 32, 0},
        {"SleepModeTimer", Zqpf::kDataTypeDword, 1, 64},
    };
    // The password takes 32 characters of two bytes, 64 in all, and the timer's four bytes follow,
    // which makes 68.
    std::vector<BYTE> printerValues(68, 0);
    PutWide(printerValues, 0, u"old-pass");
    PutDword(printerValues, 64, 90);
    PutStoredPackage(m_printer.get(), u"DriverSettings", u"FeatureDataCache_PrinterData",
                     u"DriverSettingsFeatureKeywordCache", u"PackageData_DriverSettings",
                     OldFormatLayout(printerWide), KeywordList(printerWide), printerValues);

    {
        // Construction alone does the migration; nothing is loaded or saved explicitly. The block
        // ends before the stored data is inspected, so the checks below see what remains once the
        // object is gone.
        CPrinterDriverSettings settings(m_d.get(), m_printer.get(), nullptr);
        ASSERT_TRUE(settings.IsInitialized());
        // The cast is unchecked, so index 7 has to stay a store of this class. Its migrated values
        // and its old layout are working data of the migration and must be gone once the new
        // package is written.
        auto& store7 = static_cast<CPreservation_UserDriverSettings&>(*settings.GetStore(7));
        EXPECT_TRUE(store7.GetMigratedValues(0).empty()) << "committed";
        EXPECT_TRUE(store7.GetStoredLayoutItems().empty());
    }
    // Covers the three parts of both old packages. The packages are looked up under their sub keys
    // and the layouts and keyword lists at the root, mirroring PutStoredPackage.
    for (const auto& [subKey, name] : std::vector<std::pair<const char16_t*, const char16_t*>>{
             {kOptions, u"PackageData_DeviceOptions"},
             {u"", u"FeatureDataCache_UserDeviceOptions"},
             {u"", u"DeviceOptionsFeatureKeywordCache"},
             {u"DriverSettings", u"PackageData_DriverSettings"},
             {u"", u"FeatureDataCache_PrinterData"},
             {u"", u"DriverSettingsFeatureKeywordCache"}})
        EXPECT_FALSE(PrinterDataExists(m_printer.get(), subKey, name)) << Zqpf::WStringToUtf8(name);

    // The new package holds the carried values in the new layout.
    const std::vector<BYTE> package =
        plvtest::StoredPackage(m_printer.get(), kOptions, u"PackageData_DeviceOptions_Ex");
    // The values moved with the layout: TrayComposition from offset 5 to 2, Finisher from 0 to 3
    // and InstalledMemory from 6 to 5, where 6144 reads 00 18 00 00. Seven single bytes and one
    // DWORD make eleven.
    EXPECT_TRUE(plvtest::BytesEqual(package, std::vector<BYTE>{1, 1, 4, 3, 1, 0x00, 0x18, 0, 0, 2, 1}))
        << "HardDisk and MinDigitPasscode their defaults, TrayComposition 4TrayHC, Finisher BookletFinisher, "
           "PunchUnit its default, InstalledMemory 6144, DuplexOption and HardDisk_ADC their defaults";
    // Reads back by name what the byte comparison cannot show, including the printer-wide package.
    // AccountMode was in neither old layout, so its value is the default.
    EXPECT_EQ(plvtest::ProbeValues(kStamp, 8,
                                   {"TrayComposition", "Finisher", "PunchUnit", "InstalledMemory",
                                    "SleepModeTimer", "JobOwnerNamePassword_Admin", "AccountMode"}),
              "TrayComposition=4TrayHC\nFinisher=BookletFinisher\nPunchUnit=None\nInstalledMemory=6144\n"
              "SleepModeTimer=90\nJobOwnerNamePassword_Admin=old-pass\nAccountMode=User\n");

    // Once migrated, never again: a changed value survives the next initialisation.
    {
        CPrinterDriverSettings settings(m_d.get(), m_printer.get(), nullptr);
        ASSERT_TRUE(settings.LoadSettings(m_printer.get(), 8));
        // 8192 differs from both the migrated 6144 and the default 2048, so the final read can
        // return it only if the saved package survived another initialisation.
        ASSERT_EQ(settings.SetValue(nullptr, 0, "InstalledMemory", "8192"), S_OK);
        ASSERT_TRUE(settings.SaveSettings(m_printer.get(), 9));
    }
    CPrinterDriverSettings again(m_d.get(), m_printer.get(), nullptr);
    ASSERT_TRUE(again.LoadSettings(m_printer.get(), 8));
    EXPECT_EQ(plvtest::GetValue(again, "InstalledMemory"), "8192");
}

// The layout stored under the current names ("_Ex") by the previous description is migrated the
// same way; a damaged package of one store is refused and that store starts from its defaults,
// while the other stores' values are carried over and no other value is touched.
TEST_F(CPreservationMigrationTest, ADamagedPackageIsRefusedWithoutLosingTheOtherValues)
{
    // The damage is applied to the plain bytes before they are masked. The flag says whether the
    // communication store is expected to keep its old values or start from defaults.
    struct Row
    {
        const char* name;
        std::function<void(std::vector<BYTE>&)> damage;
        bool migrated;
    };
    // A sound package has 129 bytes, so the second and third rows fail on size alone. The fourth
    // keeps the size: bytes 0 to 127 become 'x', and the last character, in bytes 127 and 128, is
    // 0x0078. None of the 64 characters is zero, and the first byte, AutoConfiguration, is
    // overwritten as well.
    const std::vector<Row> rows = {
        {"sound", [](std::vector<BYTE>&) {}, true},
        {"one byte short", [](std::vector<BYTE>& b) { b.pop_back(); }, false},
        {"one byte long", [](std::vector<BYTE>& b) { b.push_back(0); }, false},
        {"a text without its terminator",
         [](std::vector<BYTE>& b) { std::fill(b.begin(), b.begin() + 128, BYTE('x')); }, false},
    };
    const std::vector<CRecord> communication = {
        {"AutoConfiguration", Zqpf::kDataTypeByte | Zqpf::kDataTypePickOne, 1, 0},
        {"DeviceAddress", Zqpf::kDataTypeStr, 64, 1},
    };
    const std::vector<CRecord> options = {{"InstalledMemory", Zqpf::kDataTypeDword, 1, 0}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The rows share one printer, and the row before has already brought its data up to the
        // new description. Without the old stamps back in place there would be nothing to migrate.
        PreviousDescription(m_printer.get());
        std::vector<BYTE> values(129, 0);
        // Off is chosen because the default is On, so a carried value and a refused package give
        // different results.
        values[0] = 1; // Off
        PutWide(values, 1, u"192.0.2.7");
        std::vector<BYTE> stored = values;
        row.damage(stored);
        PutStoredPackage(m_printer.get(), kCommunication, u"FeatureDataCache_UserDeviceCommunication_Ex",
                         u"DeviceCommunicationFeatureKeywordCache_Ex", u"PackageData_DeviceCommunication_Ex",
                         CurrentFormatLayout(communication), KeywordList(communication), stored);
        // This package is sound in every row. 3072 is not the default of 2048, so reading it back
        // proves that the damage to one store did not stop the migration of the other.
        std::vector<BYTE> memory(4, 0);
        PutDword(memory, 0, 3072);
        PutStoredPackage(m_printer.get(), kOptions, u"FeatureDataCache_UserDeviceOptions_Ex",
                         u"DeviceOptionsFeatureKeywordCache_Ex", u"PackageData_DeviceOptions_Ex",
                         CurrentFormatLayout(options), KeywordList(options), memory);
        // An unrelated value under another sub key, which the migration has to leave alone whether
        // or not a package is refused.
        ASSERT_TRUE(Zqpf::SetPrinterDataString(m_printer.get(), u"NonDev", u"WatermarkName", u"KEEP"));
        {
            CPrinterDriverSettings settings(m_d.get(), m_printer.get(), nullptr);
            ASSERT_TRUE(settings.IsInitialized());
        }
        // A second object is needed because the first one was there only to migrate. What this one
        // reports comes from the data that the migration left in storage.
        CPrinterDriverSettings fresh(m_d.get(), m_printer.get(), nullptr);
        ASSERT_TRUE(fresh.LoadSettings(m_printer.get(), 8));
        EXPECT_EQ(plvtest::GetValue(fresh, "DeviceAddress"), row.migrated ? "192.0.2.7" : "");
        EXPECT_EQ(plvtest::GetValue(fresh, "AutoConfiguration"), row.migrated ? "Off" : "On");
        EXPECT_EQ(plvtest::GetValue(fresh, "InstalledMemory"), "3072") << "the other store's package";
        EXPECT_EQ(plvtest::GetValue(fresh, "WatermarkName"), "KEEP");
        EXPECT_EQ(plvtest::GetValue(fresh, "TrayComposition"), "2Tray") << "a new feature: its default";
    }
}

// The user's copy of the device options migrates from its own layout and package when it was
// written for another description, not from the printer's.
TEST_F(CPreservationMigrationTest, AUserCopyOfAnotherDescriptionMigratesFromItsOwnPackage)
{
    const std::vector<CRecord> options = {{"InstalledMemory", Zqpf::kDataTypeDword, 1, 0},
                                          {"PunchUnit", Zqpf::kDataTypeByte | Zqpf::kDataTypePickOne, 1, 4}};
    // The two packages differ in both features, so a result that mixed the printer's values with
    // the user's would be noticed. Both have five bytes: the memory at 0 to 3 and the punch unit
    // at 4.
    std::vector<BYTE> printerValues(5, 0), userValues(5, 0);
    PutDword(printerValues, 0, 1024);
    printerValues[4] = 2; // 2Hole
    PutDword(userValues, 0, 4096);
    userValues[4] = 3; // 4Hole
    PreviousDescription(m_printer.get());
    PutStoredPackage(m_printer.get(), kOptions, u"FeatureDataCache_UserDeviceOptions_Ex",
                     u"DeviceOptionsFeatureKeywordCache_Ex", u"PackageData_DeviceOptions_Ex",
                     CurrentFormatLayout(options), KeywordList(options), printerValues);
    // The user's package is masked by hand because PutStoredPackage writes only to the printer's
    // data. On the user's side the layout and the keyword list lie under the same sub key as the
    // package, not at the root.
    const std::vector<BYTE> layout = CurrentFormatLayout(options), masked = Masked(userValues);
    const DWORD oldStamp = kOldStamp;
    ASSERT_TRUE(Zqpf::SetPrinterUserBuffer(m_printer.get(), kOptions,
                                           u"FeatureDataCache_UserDeviceOptions_Ex", layout.data(),
                                           DWORD(layout.size())));
    ASSERT_TRUE(Zqpf::SetPrinterUserMultiSz(m_printer.get(), kOptions, u"DeviceOptionsFeatureKeywordCache_Ex",
                                            KeywordList(options)));
    ASSERT_TRUE(Zqpf::SetPrinterUserBuffer(m_printer.get(), kOptions, u"PackageData_DeviceOptions_Ex",
                                           masked.data(), DWORD(masked.size())));
    // The user's copy has an identifier of its own, kept as four raw bytes. With the old stamp in
    // it the copy is treated as belonging to the previous description, independently of the
    // printer's identifier.
    ASSERT_TRUE(Zqpf::SetPrinterUserBuffer(m_printer.get(), kOptions, u"FeatureDataCache_ID",
                                           reinterpret_cast<const BYTE*>(&oldStamp), 4));
    {
        CPrinterDriverSettings settings(m_d.get(), m_printer.get(), nullptr);
        ASSERT_TRUE(settings.IsInitialized());
    }
    const std::vector<BYTE> printerPackage =
        plvtest::StoredPackage(m_printer.get(), kOptions, u"PackageData_DeviceOptions_Ex");
    const std::vector<BYTE> userPackage =
        plvtest::UserPackage(m_printer.get(), kOptions, u"PackageData_DeviceOptions_Ex");
    // Only the punch unit and the memory differ between the two results. 1024 is 0x0400 and reads
    // 00 04 00 00, while 4096 is 0x1000 and reads 00 10 00 00. The other bytes are defaults in
    // both, since neither old layout had those features.
    EXPECT_TRUE(plvtest::BytesEqual(printerPackage, std::vector<BYTE>{1, 1, 2, 2, 2, 0x00, 0x04, 0, 0, 2, 1}));
    EXPECT_TRUE(plvtest::BytesEqual(userPackage, std::vector<BYTE>{1, 1, 2, 2, 3, 0x00, 0x10, 0, 0, 2, 1}));
    std::vector<BYTE> id;
    ASSERT_TRUE(Zqpf::GetPrinterUserBinary(m_printer.get(), kOptions, u"FeatureDataCache_ID", id));
    // The new stamp 0x4530, stored little-endian.
    EXPECT_EQ(id, (std::vector<BYTE>{0x30, 0x45, 0, 0}))
        << "the user's copy now belongs to the new description";
    std::vector<BYTE> copied;
    ASSERT_TRUE(Zqpf::GetPrinterUserBinary(m_printer.get(), kOptions,
                                           u"FeatureDataCache_UserDeviceOptions_Ex", copied));
    std::vector<BYTE> root;
    ASSERT_TRUE(
        Zqpf::GetPrinterDataBinary(m_printer.get(), u"", u"FeatureDataCache_UserDeviceOptions_Ex", root));
    EXPECT_EQ(copied, root) << "and carries the new layout for a later migration";
}

// Which copy a binding of the device stores reads, and what a user without the right to change
// the printer can save.
TEST(CPreservationUserDriverSettingsTest, TheUsersCopyIsReadWhileItIsCurrent)
{
    {
        plvtest::CSamplePrinter install;
    }
    const auto d = plvtest::SampleDescription(kStamp);
    // Uses a new settings object for each call, so nothing passes from one save to the next except
    // through storage.
    auto save = [&](HANDLE printer, const char* memory) {
        CPrinterDriverSettings settings(d.get(), printer, nullptr);
        ASSERT_TRUE(settings.LoadSettings(printer, 0));
        ASSERT_EQ(settings.SetValue(nullptr, 0, "InstalledMemory", memory), S_OK);
        ASSERT_TRUE(settings.SaveSettings(printer, 0));
    };
    // Kind 0 lets the user's copy take part, while kind 8 gives the printer's own values, as the
    // differing results below show. EXPECT is used because ASSERT cannot return from a lambda that
    // yields a value.
    auto read = [&](HANDLE printer, int kind) {
        CPrinterDriverSettings settings(d.get(), printer, nullptr);
        EXPECT_TRUE(settings.LoadSettings(printer, kind));
        return plvtest::GetValue(settings, "InstalledMemory");
    };
    plvtest::CSamplePrinter admin;
    // The argument makes a handle without the right to change the printer. Both handles reach the
    // same printer data, which is why the effect of the user's save can be checked through the
    // administrator's.
    plvtest::CSamplePrinter user(false);
    {
        // The identifier and the layouts exist before the user comes.
        CPrinterDriverSettings settings(d.get(), admin.get(), nullptr);
        ASSERT_TRUE(settings.IsInitialized());
    }
    // A user alone: the printer's data cannot be written, the user's copy is, and it is current.
    save(user.get(), "1024");
    // Neither the package nor its time may appear. A time without a package would make the
    // comparison with the user's copy meaningless.
    EXPECT_FALSE(PrinterDataExists(admin.get(), kOptions, u"PackageData_DeviceOptions_Ex"));
    EXPECT_FALSE(PrinterDataExists(admin.get(), kOptions, u"UpdateTime"));
    EXPECT_EQ(read(user.get(), 0), "1024");
    EXPECT_EQ(read(admin.get(), 8), "2048") << "the printer's data still has the default";

    // An administrator's save stamps both copies alike: both read it.
    save(admin.get(), "4096");
    EXPECT_EQ(read(user.get(), 0), "4096") << "the administrator's save wrote the same user copy";
    // The user's later save is current for that user only.
    save(user.get(), "512");
    {
        CPrinterDriverSettings settings(d.get(), user.get(), nullptr);
        ASSERT_TRUE(settings.LoadSettings(user.get(), 0));
        auto& store = static_cast<CPreservation_UserDriverSettings&>(*settings.GetStore(7));
        EXPECT_TRUE(store.IsUserCopyCurrent()) << "the user's time is the printer's";
        EXPECT_EQ(plvtest::GetValue(settings, "InstalledMemory"), "512");
        EXPECT_TRUE(store.IsPackageLoaded());
        // Saving succeeds although the printer's data refuses the write, because the user's copy
        // is enough. The store then reports the printer's data as not writable.
        ASSERT_TRUE(settings.SaveSettings(user.get(), 0));
        EXPECT_FALSE(store.IsPrinterDataWritable());
    }
    // The user's 512 must not have reached the printer, which keeps the administrator's 4096.
    EXPECT_EQ(read(admin.get(), 8), "4096");
    // A newer printer-wide save makes the user's copy stale.
    std::vector<BYTE> later(16, 0);
    later[0] = 0xE9; // another year
    later[1] = 0x07;
    // Only the time is replaced; the printer's package still holds 4096. The user's 512 was
    // stamped with the earlier time, so the times no longer agree and the read falls back to the
    // printer's package.
    ASSERT_TRUE(Zqpf::SetPrinterDataBuffer(admin.get(), kOptions, u"UpdateTime", later.data(), 16));
    EXPECT_EQ(read(user.get(), 0), "4096");
}

TEST(CPreservationUserDriverSettingsTest, TrayFeaturesOfOneModelFamilyAreLookedUpRenumbered)
{
    struct Pure
    {
        const char* keyword;
        // Without a value the composition is unknown, and tray 3 then keeps its number just as it
        // does with 2Tray.
        std::optional<std::string> composition;
        const char* expected;
    };
    // With 4TrayHC trays 3 and 4 become 5 and 6, and 5 also becomes 6, so the mapping cannot be
    // reversed. Tray 0 becomes 1 with either composition. A keyword without a number, with text
    // after it, or with a number too large for 32 bits comes back unchanged.
    const std::vector<Pure> pure = {
        {"PaperSize_Tray3", "4TrayHC", "PaperSize_Tray5"},
        {"PaperSize_Tray4", "4TrayHC", "PaperSize_Tray6"},
        {"PaperSize_Tray2", "4TrayHC", "PaperSize_Tray2"},
        {"PaperSize_Tray5", "4TrayHC", "PaperSize_Tray6"},
        {"PaperSize_Tray0", "4TrayHC", "PaperSize_Tray1"},
        {"PaperSize_Tray3", "2Tray", "PaperSize_Tray3"},
        {"PaperSize_Tray0", "2Tray", "PaperSize_Tray1"},
        {"PaperSize_Tray7", "2Tray", "PaperSize_Tray8"},
        {"PaperSize_Tray3", std::nullopt, "PaperSize_Tray3"},
        {"PaperSize_Tray", "4TrayHC", "PaperSize_Tray"},
        {"PaperSize_Tray3x", "4TrayHC", "PaperSize_Tray3x"},
        {"PaperSize_Tray99999999999", "4TrayHC", "PaperSize_Tray99999999999"},
    };
    for (const Pure& row : pure) {
        SCOPED_TRACE(row.keyword);
        EXPECT_EQ(CPreservation_UserDriverSettings::RenumberTrayKeyword(row.keyword, row.composition),
                  row.expected);
    }

    plvtest::CSamplePrinter printer;
    auto text = [](const char* modelId) {
        return std::string("*ModelID: ") + modelId +
               "\n*Feature: TrayComposition {\n  *OEMDataType: EXTERNAL_PRINTERDATA\n  *InputType: PickOne\n"
               "  *DataType: BYTE\n  *DefaultOption: 2Tray\n  *Option: 2Tray\n  *Option: 4TrayHC\n}\n"
               "*Feature: PaperSize_Tray3 {\n  *OEMDataType: EXTERNAL_PRINTERDATA\n  *DataType: STR(8)\n"
               "  *InputType: Text\n  *DefaultOption: none\n}\n";
    };
    // Two single values under the general sub key tell the lookups apart: A4 means that tray 3 was
    // read under its own number, A3 that it was renumbered to 5.
    ASSERT_TRUE(Zqpf::SetPrinterDataString(printer.get(), u"DriverSettings", u"PaperSize_Tray3", u"A4"));
    ASSERT_TRUE(Zqpf::SetPrinterDataString(printer.get(), u"DriverSettings", u"PaperSize_Tray5", u"A3"));
    struct Row
    {
        const char* name;
        const char* modelId;
        const char16_t* composition;
        const char16_t* own; // the value under the store's own sub key
        const char* expected;
    };
    // The model number may be written in hexadecimal or decimal: 1968 is 0x07B0, the same model as
    // in the third row. The last two rows differ only in the store's own value, where an empty
    // text counts as none and the renumbered lookup goes on to A3.
    const std::vector<Row> rows = {
        {"a listed model with 4TrayHC", "0x07B3", u"4TrayHC", nullptr, "A3"},
        {"a listed model with 2Tray", "1968", u"2Tray", nullptr, "A4"},
        {"a listed model without a stored composition: its default", "0x07B0", nullptr, nullptr, "A4"},
        {"another listed model", "0x0860", u"4TrayHC", nullptr, "A3"},
        {"a model outside the family", "0x0C40", u"4TrayHC", nullptr, "A4"},
        {"a value under the store's own sub key wins", "0x07B0", u"4TrayHC", u"B5", "B5"},
        {"an empty value there does not", "0x07B0", u"4TrayHC", u"", "A3"},
    };
    DWORD stamp = 0x70;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The stamp is raised before use, so the rows run from 0x71 to 0x77 and no two
        // descriptions share one. The same number is written as the printer's identifier, so the
        // data matches the description and no migration gets in the way.
        const auto d = plvtest::DescriptionFromText(text(row.modelId), ++stamp);
        ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", CFeatureDataCache::kIdValue, stamp));
        // The printer is shared by the rows, so a null has to delete what an earlier row stored.
        // The result is ignored because the value may not exist.
        if (row.composition)
            ASSERT_TRUE(
                Zqpf::SetPrinterDataString(printer.get(), kOptions, u"TrayComposition", row.composition));
        else
            (void)Zqpf::DeletePrinterDataValue(printer.get(), kOptions, u"TrayComposition");
        if (row.own)
            ASSERT_TRUE(Zqpf::SetPrinterDataString(printer.get(), kOptions, u"PaperSize_Tray3", row.own));
        else
            (void)Zqpf::DeletePrinterDataValue(printer.get(), kOptions, u"PaperSize_Tray3");
        CPreservation_UserDriverSettings store(true);
        // The order matters: the required size is known only after initialisation, the buffer has
        // to be attached before values can be loaded into it, and the kind is set before Prepare
        // reads them.
        ASSERT_TRUE(store.Initialize(d.get(), printer.get(), "EXTERNAL_PRINTERDATA", nullptr,
                                     "DEVICE_OPTIONS", true));
        std::vector<BYTE> buffer(store.GetRequiredSize());
        ASSERT_TRUE(store.AttachBuffer(buffer.data(), DWORD(buffer.size())));
        store.SetKind(8);
        store.Prepare(printer.get(), CPreservation::kModePrinterData, 8);
        const char* value = nullptr;
        ASSERT_EQ(store.GetValue(nullptr, "PaperSize_Tray3", &value), S_OK);
        EXPECT_STREQ(value, row.expected);
        EXPECT_EQ(store.GetLoadResult(), CPreservation::kLoadRead)
            << "looking the composition up used no default";
    }
}

// A package is read only as a whole and only when it checks: one of the wrong size, or damaged
// inside, is ignored (the single values are read instead) and stays as it is.
TEST(CPreservationPrinterDataTest, ADamagedPackageIsIgnoredAndTheSingleValuesRead)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::SampleDescription(kStamp);
    {
        CPrinterDriverSettings settings(d.get(), printer.get(), nullptr);
        ASSERT_TRUE(settings.LoadSettings(printer.get(), 0));
        ASSERT_EQ(settings.SetValue(nullptr, 0, "SleepModeTimer", "42"), S_OK);
        ASSERT_EQ(settings.SetValue(nullptr, 0, "AccountID_Admin", "Dept-7"), S_OK);
        ASSERT_TRUE(settings.SaveSettings(printer.get(), 0));
    }
    const std::vector<BYTE> good =
        plvtest::StoredPackage(printer.get(), u"DriverSettings", u"PackageData_DriverSettings_Ex");
    ASSERT_FALSE(good.empty());
    // Changes the single value behind the package's back. From here on 42 shows that the package
    // was used and 77 that the single values were, while AccountID_Admin is the same in both.
    ASSERT_TRUE(Zqpf::SetPrinterDataString(printer.get(), u"DriverSettings", u"SleepModeTimer", u"77"));
    struct Row
    {
        const char* name;
        // A function rather than finished bytes, so the row's data is built inside the loop, from
        // the sound package captured by reference.
        std::function<std::vector<BYTE>()> stored; // masked bytes
        const char* sleep;
    };
    const std::vector<Row> rows = {
        {"sound", [&] { return Masked(good); }, "42"},
        {"one byte short",
         [&] {
             return Masked({good.begin(), good.end() - 1});
         },
         "77"},
        {"one byte long",
         [&] {
             std::vector<BYTE> b = good;
             b.push_back(0);
             return Masked(b);
         },
         "77"},
        {"a text without its terminator",
         [&] {
             std::vector<BYTE> b = good;
             if (b.size() < 65)
                 return b; // never: the package holds the whole text (an optimiser cannot see that)
             // Overwrites the whole 64-byte field, so no zero is left in it to end the text. The
             // package keeps its size, and only a check of its contents can refuse it.
             for (size_t i = 1; i < 65; ++i) b[i] = 'x'; // AccountID_Admin, after AccountMode
             return Masked(b);
         },
         "77"},
        {"masked with another mask",
         [&] {
             std::vector<BYTE> b = good;
             // The length is right here too, but unmasking with the regular mask gives wrong
             // bytes, so this row also depends on the check of the contents.
             Zqpf::MaskBytes(b, 0x11);
             return b;
         },
         "77"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const std::vector<BYTE> stored = row.stored();
        ASSERT_TRUE(Zqpf::SetPrinterDataBuffer(printer.get(), u"DriverSettings",
                                               u"PackageData_DriverSettings_Ex", stored.data(),
                                               DWORD(stored.size())));
        {
            CPrinterDriverSettings settings(d.get(), printer.get(), nullptr);
            ASSERT_TRUE(settings.LoadSettings(printer.get(), 0));
            EXPECT_EQ(plvtest::GetValue(settings, "SleepModeTimer"), row.sleep);
            EXPECT_EQ(plvtest::GetValue(settings, "AccountID_Admin"), "Dept-7")
                << "the portal's, or the package's";
            auto& store = static_cast<Zqpf::CPreservation_PrinterData_PS&>(*settings.GetStore(1));
            // The value alone might be right by chance; this confirms that the package was loaded
            // in the sound row and in no other.
            EXPECT_EQ(store.IsPackageLoaded(), std::string(row.sleep) == "42");
        }
        std::vector<BYTE> after;
        // Reads the raw stored bytes, still masked, so they are compared with the masked input. A
        // refused package must be neither repaired nor deleted.
        ASSERT_TRUE(Zqpf::GetPrinterDataBinary(printer.get(), u"DriverSettings",
                                               u"PackageData_DriverSettings_Ex", after));
        EXPECT_EQ(after, stored) << "reading changes nothing";
    }
}

// On a model whose printer-wide "PDLKind" defaults to "PS" the account features never come from
// the package, only from the portal; on any other model the package has them.
TEST(CPreservationPrinterDataTest, OnAPostScriptModelAccountValuesComeFromThePortal)
{
    plvtest::CSamplePrinter printer;
    auto text = [](const char* pdl) {
        return std::string("*Feature: PDLKind {\n  *OEMDataType: PRINTERDATA\n  *InputType: PickOne\n"
                           "  *DataType: BYTE\n  *DefaultOption: ") +
               pdl +
               "\n  *Option: PCL\n  *Option: PS\n}\n"
               "*Feature: AccountMode {\n  *OEMDataType: PRINTERDATA\n  *InputType: PickOne\n  *DataType: "
               "CHAR\n"
               "  *DefaultOption: User\n  *Option: User\n  *Option: Administrator\n}\n"
               "*Feature: SleepModeTimer {\n  *OEMDataType: PRINTERDATA\n  *DefaultOption: 15\n}\n";
    };
    struct Row
    {
        const char* pdl;
        const char* accountMode;
        INT32 accountState;
    };
    // The printer language is the only difference between the two descriptions. In these rows
    // state 3 goes with the account mode taken from the portal and state 1 with the one taken from
    // the package.
    const std::vector<Row> rows = {{"PS", "User", 3}, {"PCL", "Administrator", 1}};
    DWORD stamp = 0x90;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pdl);
        const auto d = plvtest::DescriptionFromText(text(row.pdl), ++stamp);
        ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", CFeatureDataCache::kIdValue, stamp));
        // Sets up a store in the order it needs: initialise, size and attach the buffer, then
        // prepare. The buffer belongs to the caller and has to live as long as the store uses it.
        auto make = [&](std::vector<BYTE>& buffer) {
            auto store = std::make_unique<Zqpf::CPreservation_PrinterData_PS>();
            EXPECT_TRUE(store->Initialize(d.get(), printer.get(), "PRINTERDATA", nullptr, nullptr, true));
            // Clears the buffer even when it is used a second time, so values left by the first
            // store cannot pass for loaded ones.
            buffer.assign(store->GetRequiredSize(), 0);
            EXPECT_TRUE(store->AttachBuffer(buffer.data(), DWORD(buffer.size())));
            store->Prepare(printer.get(), CPreservation::kModePrinterData, 0);
            return store;
        };
        std::vector<BYTE> buffer;
        {
            auto store = make(buffer);
            // Both values differ from their defaults, User and 15, so a store that loaded nothing
            // would be noticed.
            ASSERT_EQ(store->SetValue(nullptr, "AccountMode", "Administrator"), S_OK);
            ASSERT_EQ(store->SetValue(nullptr, "SleepModeTimer", "30"), S_OK);
            store->Save(printer.get(), CPreservation::kModePrinterData);
        }
        // The core driver's side changes the account mode meanwhile.
        ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", u"OEMJobAccountMode", 1));
        // The package still says Administrator while the portal now says User, so the account mode
        // shows which source won. SleepModeTimer must be 30 on both models, because only the
        // account features are kept out of the package.
        auto store = make(buffer);
        const char* value = nullptr;
        ASSERT_EQ(store->GetValue(nullptr, "SleepModeTimer", &value), S_OK);
        EXPECT_STREQ(value, "30");
        EXPECT_TRUE(store->IsPackageLoaded());
        EXPECT_EQ(store->GetItemState("AccountMode"), row.accountState);
        ASSERT_EQ(store->GetValue(nullptr, "AccountMode", &value), S_OK);
        EXPECT_STREQ(value, row.accountMode);
    }
}

} // namespace

/*
 * Exercises the functions over stored packages and layouts on bytes built by hand, then rebuilds
 * the fuzz seed files and compares them with those in the source tree. Entry and PutOldRecord make
 * the layout entries and old-format records that the tests feed in. The refusal tables start each
 * row from fresh input, spoil one thing, and look for a fragment of the expected message, so a
 * refusal for another reason fails the row. The sealing test computes its expected bytes from the
 * key in force, and the corpus test seals with that key too, so its stored files match only under
 * the key they were made with.
 */
#include "framework/settings/stored_package.h"

#include "framework/foundation/scramble.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPreservation.h"
#include "framework/settings/testhelpers/descriptions.h"

#include "platform/paths.h"
#include "platform/settings.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Zqpf::CFeatureLayoutEntry;
using Zqpf::CStoredLayout;

// Takes the element size from the type id with the flag bits masked off, so a STR with the Encrypt
// bit still gets the 2 bytes of a plain STR. Nothing checks that the offsets of neighbouring
// entries fit together; the caller works them out.
CFeatureLayoutEntry Entry(BYTE type, WORD count, WORD offset)
{
    CFeatureLayoutEntry e;
    e.featureIndex = 1;
    e.type = type;
    e.count = count;
    e.offset = offset;
    e.elementSize = Zqpf::GetFeatureDataElementSize(type & Zqpf::kDataTypeIdMask);
    return e;
}

TEST(StoredPackageTest, TheMaskIsAMachineSettingOfTwoHexadecimalDigits)
{
    struct Row
    {
        const char* name;
        // Null stands for a missing setting, which differs from a setting that is present but
        // malformed.
        const char* setting;
        BYTE mask;
    };
    const std::vector<Row> rows = {
        {"no setting", nullptr, Zqpf::kDefaultPrinterDataMask},
        {"two digits", "a7", 0xA7},
        {"upper case", "3F", 0x3F},
        {"zero is a mask too", "00", 0x00},
        {"one digit", "7", Zqpf::kDefaultPrinterDataMask},
        {"three digits", "123", Zqpf::kDefaultPrinterDataMask},
        {"not hexadecimal", "g1", Zqpf::kDefaultPrinterDataMask},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Settings outlast a loop pass, so a row without one has to clear it rather than just skip
        // the set.
        if (row.setting)
            PlvSetSetting(Zqpf::kPrinterDataMaskSetting, row.setting);
        else
            PlvClearSetting(Zqpf::kPrinterDataMaskSetting);
        EXPECT_EQ(Zqpf::GetPrinterDataMask(), row.mask);
    }
    // With 0x5C, the byte 0x00 becomes the mask itself, 0x5C becomes 0x00 and 0xFF becomes 0xA3;
    // the second pass starts from these results and must give the first bytes back.
    std::vector<BYTE> bytes = {0x00, 0x5C, 0xFF};
    Zqpf::MaskBytes(bytes, 0x5C);
    EXPECT_EQ(bytes, (std::vector<BYTE>{0x5C, 0x00, 0xA3}));
    Zqpf::MaskBytes(bytes, 0x5C);
    EXPECT_EQ(bytes, (std::vector<BYTE>{0x00, 0x5C, 0xFF}));
}

// A package is the buffer of its layout: any other size, a value outside it, a text without its
// terminator or a flag that is neither 0 nor 1 marks a damaged package.
TEST(StoredPackageTest, PackagesAreCheckedAgainstTheirLayout)
{
    // A DWORD, a STR(4), a BOOL and a pick-one BYTE: 4 + 8 + 1 + 1 bytes.
    const std::vector<CFeatureLayoutEntry> layout = {
        Entry(Zqpf::kDataTypeDword, 1, 0), Entry(Zqpf::kDataTypeStr, 4, 4), Entry(Zqpf::kDataTypeBool, 1, 12),
        Entry(Zqpf::kDataTypeByte | Zqpf::kDataTypePickOne, 1, 13)};
    // By offset: the DWORD 7 at 0 to 3, the text "ab" at 4 to 7 with zeros to 11, the flag 1 at 12
    // and the pick-one number 9 at 13.
    const std::vector<BYTE> good = {7, 0, 0, 0, 'a', 0, 'b', 0, 0, 0, 0, 0, 1, 9};
    struct Row
    {
        const char* name;
        // Receives the bytes and the expected size separately, so a row can make the two disagree:
        // the short and long rows change the bytes and leave the size at 14.
        std::function<void(std::vector<BYTE>&, DWORD&)> change;
        const char* error; // empty: accepted
    };
    const std::vector<Row> rows = {
        {"as written", [](std::vector<BYTE>&, DWORD&) {}, ""},
        {"a text of count - 1 characters", [](std::vector<BYTE>& b, DWORD&) { b[8] = 'c'; }, ""},
        {"a text without its terminator", [](std::vector<BYTE>& b, DWORD&) { b[8] = 'c', b[10] = 'd'; },
         "no terminating zero"},
        {"a flag of 2", [](std::vector<BYTE>& b, DWORD&) { b[12] = 2; }, "neither 0 nor 1"},
        {"a pick-one number no option has", [](std::vector<BYTE>& b, DWORD&) { b[13] = 200; }, ""},
        {"one byte short", [](std::vector<BYTE>& b, DWORD&) { b.pop_back(); }, "not 14"},
        {"one byte long", [](std::vector<BYTE>& b, DWORD&) { b.push_back(0); }, "not 14"},
        {"a layout larger than its package",
         [](std::vector<BYTE>& b, DWORD& size) {
             // Bytes and size shrink together, so the size check passes and the entry check is
             // reached: the text covers offsets 4 to 11, past the 10 bytes left.
             b.resize(10);
             size = 10;
         },
         "beyond the package"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> bytes = good;
        DWORD size = 14;
        row.change(bytes, size);
        std::string error;
        const bool ok = Zqpf::CheckPackage(bytes, layout, size, &error);
        EXPECT_EQ(ok, std::string(row.error).empty()) << error;
        if (!ok) {
            // Reached only on a refusal. For a row that should have been accepted the empty
            // fragment matches any message, so the comparison of ok above is what fails it.
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
        }
    }
}

// The secrets of a package are scrambled inside it, so that removing the mask shows none of
// them; the other values, a pick-one with the Encrypt bit and values of zeros stay as they are.
// A package of the earlier form, written with its secrets plain, still opens.
TEST(StoredPackageTest, SecretsAreSealedInsideThePackageAndOpenedAgain)
{
    using namespace Zqpf;
    // A DWORD, a secret STR(4), a secret pick-one BYTE, a second secret STR(2): 4 + 8 + 1 + 4.
    const std::vector<CFeatureLayoutEntry> layout = {
        Entry(kDataTypeDword, 1, 0), Entry(kDataTypeStr | kDataTypeEncrypt, 4, 4),
        Entry(kDataTypeByte | kDataTypePickOne | kDataTypeEncrypt, 1, 12),
        Entry(kDataTypeStr | kDataTypeEncrypt, 2, 13)};
    // "pw" fills offsets 4 to 7 of the first secret and zeros the rest up to 11; the pick-one
    // number 3 is at 12, and the unset second secret takes 13 to 16.
    const std::vector<BYTE> plain = {7, 0, 0, 0, 'p', 0, 'w', 0, 0, 0, 0, 0, 3, 0, 0, 0, 0};
    const std::vector<BYTE> sealed = SealPackage(plain.data(), DWORD(plain.size()), layout);
    ASSERT_EQ(sealed.size(), plain.size());
    const ScrambleKey key = GetScrambleKey();
    // The whole count is scrambled, not just the characters: the high byte of 'p' is 0 and so
    // turns into key[1], and the zeros at offsets 8 to 11 turn into key[0] to key[3]. The key
    // restarts at the value's first byte, offset 4, not at the start of the package.
    const std::vector<BYTE> expected = {
        7, 0, 0, 0, BYTE('p' ^ key[0]), key[1], BYTE('w' ^ key[2]), key[3], key[0], key[1], key[2], key[3], 3,
        0, 0, 0, 0};
    EXPECT_TRUE(plvtest::BytesEqual(sealed, expected))
        << "the secret scrambled from its first byte; the pick-one and the unset secret as they are";

    // OpenPackage works in place, so each case below opens its own copy.
    std::vector<BYTE> opened = sealed;
    ASSERT_TRUE(OpenPackage(opened, layout, DWORD(plain.size()), nullptr));
    EXPECT_TRUE(plvtest::BytesEqual(opened, plain));
    // Unscrambling a text that was never scrambled turns its terminating zeros into key bytes, so
    // the check of the sealed form finds no terminator and the bytes are then taken as they stand.
    std::vector<BYTE> earlier = plain;
    ASSERT_TRUE(OpenPackage(earlier, layout, DWORD(plain.size()), nullptr)) << "written before sealing";
    EXPECT_TRUE(plvtest::BytesEqual(earlier, plain));

    // At 16 bytes against a size of 17, both the sealed and the plain reading fail on length, so
    // the fallback cannot rescue it. The buffer must come back as it was passed, still scrambled.
    std::vector<BYTE> damaged = sealed;
    damaged.pop_back();
    std::string error;
    EXPECT_FALSE(OpenPackage(damaged, layout, DWORD(plain.size()), &error));
    EXPECT_NE(error.find("not 17"), std::string::npos) << error;
    EXPECT_EQ(damaged.size(), 16u) << "unchanged";

    // The one value that scrambles to zeros stays as it is, so zeros always mean an unset value.
    std::vector<BYTE> keyValue = {0,      0,      0,      0, key[0], key[1], key[2], key[3], key[0],
                                  key[1], key[2], key[3], 0, 0,      0,      0,      0};
    // Offsets 4 to 11 hold the key twice; combining them with the key would give eight zeros,
    // which would read as a secret never set. Since opening applies the same rule, the value also
    // survives the way back.
    const std::vector<BYTE> kept = keyValue;
    ScramblePackageSecrets(keyValue, layout);
    EXPECT_TRUE(plvtest::BytesEqual(keyValue, kept));
}

// An old record: type id, element size, count, offset, PickOne and Encrypt bytes.
void PutOldRecord(std::vector<BYTE>& blob, DWORD type, DWORD size, DWORD count, DWORD offset, BYTE pick,
                  BYTE encrypt)
{
    // The filler leaves the fields that are not read non-zero, so a read at a wrong offset shows
    // up. It also makes the blob's first 32-bit word non-zero, which is what marks it as the older
    // format.
    std::vector<BYTE> record(32, 0xEE);
    std::memcpy(record.data() + 12, &type, 4);
    std::memcpy(record.data() + 16, &size, 4);
    std::memcpy(record.data() + 20, &count, 4);
    std::memcpy(record.data() + 24, &offset, 4);
    record[28] = pick;
    record[29] = encrypt;
    blob.insert(blob.end(), record.begin(), record.end());
}

TEST(StoredPackageTest, StoredLayoutsOfBothFormatsAreReadAndCheckedBeforeUse)
{
    // The current format: a DWORD and a STR(8), encrypted.
    std::vector<CFeatureLayoutEntry> entries = {Entry(Zqpf::kDataTypeDword, 1, 0),
                                                Entry(Zqpf::kDataTypeStr | Zqpf::kDataTypeEncrypt, 8, 4)};
    // The blob is 32 bytes long: an 8-byte header and two entries of 12 bytes.
    const std::vector<BYTE> current = Zqpf::CFeatureDataCache::EncodeBlob(entries);
    CStoredLayout layout;
    std::string error;
    ASSERT_TRUE(Zqpf::ParseStoredLayout(current, 2, &layout, &error)) << error;
    EXPECT_FALSE(layout.oldFormat);
    EXPECT_EQ(layout.firstRecord, 8u);
    EXPECT_EQ(layout.recordSize, 12u);
    // The last value starts at 4 and holds 8 units of 2 bytes: 4 + 16 = 20.
    EXPECT_EQ(layout.valueSize, 20u);
    ASSERT_EQ(layout.records.size(), 2u);
    EXPECT_EQ(layout.records[1].type, Zqpf::kDataTypeStr | Zqpf::kDataTypeEncrypt);
    EXPECT_EQ(layout.records[1].offset, 4u);
    EXPECT_EQ(layout.records[1].count, 8u);

    // The older format: 32-byte records without a header.
    std::vector<BYTE> old;
    // The second parse goes into the layout the first one filled, so every field checked below
    // must have been replaced, not added to.
    PutOldRecord(old, Zqpf::kDataTypeByte, 1, 1, 0, 1, 0);
    PutOldRecord(old, Zqpf::kDataTypeStr, 2, 16, 1, 0, 1);
    ASSERT_TRUE(Zqpf::ParseStoredLayout(old, 2, &layout, &error)) << error;
    EXPECT_TRUE(layout.oldFormat);
    EXPECT_EQ(layout.firstRecord, 0u);
    EXPECT_EQ(layout.recordSize, 32u);
    // The text starts at 1 and holds 16 units of 2 bytes: 1 + 32 = 33. Unaligned offsets are
    // accepted.
    EXPECT_EQ(layout.valueSize, 33u);
    EXPECT_EQ(layout.records[0].type, Zqpf::kDataTypeByte | Zqpf::kDataTypePickOne);
    EXPECT_EQ(layout.records[1].type, Zqpf::kDataTypeStr | Zqpf::kDataTypeEncrypt);

    struct Row
    {
        const char* name;
        std::function<std::vector<BYTE>()> blob;
        size_t keywords;
        const char* error;
    };
    const std::vector<Row> rows = {
        {"empty", [] { return std::vector<BYTE>{}; }, 1, "empty"},
        {"more keywords than records", [&] { return current; }, 3, "2 entries for 3 keywords"},
        {"fewer keywords than records", [&] { return old; }, 1, "2 entries for 1 keywords"},
        {"a header larger than the blob",
         [&] {
             std::vector<BYTE> b = current;
             // Byte 6 is the header size; 200 lies beyond the blob's 32 bytes.
             b[6] = 200;
             return b;
         },
         2, "header"},
        {"an unknown type id",
         [&] {
             std::vector<BYTE> b;
             PutOldRecord(b, 11, 1, 1, 0, 0, 0);
             return b;
         },
         1, "type id"},
        {"an element size that is not its type's",
         [&] {
             std::vector<BYTE> b;
             PutOldRecord(b, Zqpf::kDataTypeStr, 1, 16, 0, 0, 0);
             return b;
         },
         1, "element size"},
        {"a count beyond 16 bits",
         [&] {
             std::vector<BYTE> b;
             // 0x10000 is the first count that a 16-bit field cannot hold; cut to 16 bits it would
             // turn into 0.
             PutOldRecord(b, Zqpf::kDataTypeByte, 1, 0x10000, 0, 0, 0);
             return b;
         },
         1, "16 bits"},
        {"a value past 65535 bytes",
         [&] {
             std::vector<BYTE> b;
             // The offset 0xFFFC fits in 16 bits by itself, but 65532 + 2 * 4 = 65540 passes the
             // limit.
             PutOldRecord(b, Zqpf::kDataTypeDword, 4, 2, 0xFFFC, 0, 0);
             return b;
         },
         1, "65535"},
        {"an earlier value reaching past the last one",
         [&] {
             std::vector<BYTE> b;
             // This text ends at 200, while the last record ends at 4 + 1 = 5. The buffer size
             // comes from the last record, so the text would lie outside the buffer.
             PutOldRecord(b, Zqpf::kDataTypeStr, 2, 100, 0, 0, 0);
             PutOldRecord(b, Zqpf::kDataTypeByte, 1, 1, 4, 0, 0);
             return b;
         },
         2, "past the end of the last entry"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CStoredLayout untouched;
        // A marker value: it must still be there after the refusal, which shows that the output
        // was not partly filled.
        untouched.valueSize = 77;
        EXPECT_FALSE(Zqpf::ParseStoredLayout(row.blob(), row.keywords, &untouched, &error));
        EXPECT_NE(error.find(row.error), std::string::npos) << error;
        EXPECT_EQ(untouched.valueSize, 77u);
    }
}

// The seed corpus of the package fuzz target (fuzz/corpus/stored_package): the sample model's
// packaged stores with their defaults, and stored layouts of both formats, each behind the
// target's selector and parameter bytes. The checked-in files must be what this test makes; to
// regenerate them after a deliberate change of the sample model, run it with PLV_UPDATE_CORPUS=1.
TEST(StoredPackageTest, FuzzSeedCorpusIsCurrent)
{
    const auto d = plvtest::SampleDescription();
    struct CStore
    {
        // Goes into the seed's second byte and into its file name, so a changed number changes
        // both.
        int index;
        const char* name;
        const char* deviceKind;
    };
    std::vector<std::pair<std::string, std::vector<BYTE>>> seeds;
    for (const CStore& s :
         {CStore{1, "PRINTERDATA", nullptr}, CStore{7, "EXTERNAL_PRINTERDATA", "DEVICE_OPTIONS"},
          CStore{8, "EXTERNAL_PRINTERDATA", "DEVICE_COMMUNICATION"}}) {
        Zqpf::CPreservation store;
        std::vector<CFeatureLayoutEntry> layout;
        ASSERT_TRUE(store.BuildLayout(d.get(), s.name, nullptr, s.deviceKind, &layout));
        // The first byte is 1 for a package and 0 for a stored layout; the second is the store's
        // index here and the number of records for a layout.
        std::vector<BYTE> seed = {1, BYTE(s.index)};
        // Sized after BuildLayout has laid the store out, and zeroed so that bytes no default
        // writes are the same on each run.
        std::vector<BYTE> values(store.GetRequiredSize(), 0);
        for (const CFeatureLayoutEntry& e : layout) {
            std::unique_ptr<Zqpf::CFeatureOnDevmode> item;
            if (e.IsPickOne())
                item = std::make_unique<Zqpf::CFeatureOnDevmode_pickOne>(d.get(), e);
            else
                item = std::make_unique<Zqpf::CFeatureOnDevmode_any>(d.get(), e);
            std::string text;
            ASSERT_TRUE(item->GetDefaultOption(&text));
            (void)item->SetText(values.data(), text.c_str());
        }
        // Has to come before sealing: the check expects plain values, and a sealed text has key
        // bytes where its terminating zeros were.
        ASSERT_TRUE(Zqpf::CheckPackage(values, layout, store.GetRequiredSize(), nullptr));
        // As the stores keep it: the secrets sealed.
        values = Zqpf::SealPackage(values.data(), DWORD(values.size()), layout);
        // The bytes are sealed but not masked, so the mask setting has no influence on the files.
        seed.insert(seed.end(), values.begin(), values.end());
        seeds.emplace_back("stored_package/package_store" + std::to_string(s.index) + ".bin", seed);
    }
    // The 3 matches the three entries encoded below, whose values end at 4, 20 and 21.
    std::vector<BYTE> current = {0, 3};
    const std::vector<BYTE> blob = Zqpf::CFeatureDataCache::EncodeBlob(std::vector<CFeatureLayoutEntry>{
        Entry(Zqpf::kDataTypeDword, 1, 0), Entry(Zqpf::kDataTypeStr | Zqpf::kDataTypeEncrypt, 8, 4),
        Entry(Zqpf::kDataTypeByte | Zqpf::kDataTypePickOne, 1, 20)});
    current.insert(current.end(), blob.begin(), blob.end());
    seeds.emplace_back("stored_package/layout_current.bin", current);
    std::vector<BYTE> old = {0, 2};
    PutOldRecord(old, Zqpf::kDataTypeByte, 1, 1, 0, 1, 0);
    PutOldRecord(old, Zqpf::kDataTypeStr, 2, 16, 1, 0, 1);
    seeds.emplace_back("stored_package/layout_old.bin", old);

    const std::string folder = std::string(PLV_SOURCE_DIR) + "/fuzz/corpus/";
    for (const auto& [name, bytes] : seeds) {
        SCOPED_TRACE(name);
        // Built with an explicit length because the seeds contain zero bytes.
        const std::string_view text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        // Only the variable's presence counts, so even the value 0 rewrites the files. The
        // comparison below still runs and reads back what was just written.
        if (std::getenv("PLV_UPDATE_CORPUS")) {
            ASSERT_TRUE(PlvCreateHostFolders(std::filesystem::path(folder + name).parent_path().string()));
            plvtest::WriteHostFile(folder + name, text);
        }
        bool ok = false;
        const std::string stored = plvtest::ReadHostFile(folder + name, &ok);
        // A file that cannot be read ends the test here, whereas one with different bytes lets the
        // remaining seeds be compared too.
        ASSERT_TRUE(ok) << folder + name;
        EXPECT_TRUE(plvtest::BytesEqual(stored, text));
    }
}

} // namespace

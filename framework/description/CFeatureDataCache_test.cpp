/*
 * Exercises the layout cache against real printer data and a sample description, and then the
 * ordering of features by their order text. Tests that need printer data open the sample printer
 * through a small owning class, store values and compare raw bytes and results. The decoding test
 * builds one valid three-entry layout from the description and alters a fresh blob of it for each
 * table row, so a failing row points to a single rule. Most cases are table rows, named in the
 * output through SCOPED_TRACE.
 */
#include "framework/description/CFeatureDataCache.h"

#include "framework/description/CDeviceDescription_PlugIn_bin.h"
#include "framework/description/CDxdImage.h"
#include "framework/description/CDxdTree.h"
#include "framework/description/dm_order.h"
#include "framework/foundation/printer_data.h"
#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

using Zqpf::CDeviceDescription_PlugIn_bin;
using Zqpf::CDxdEntryHandle;
using Zqpf::CFeatureDataCache;
using Zqpf::CFeatureLayoutEntry;

// Builds the description from the model's source file through a parsed tree and an image of it.
// Tests look features up by name in the result, so renaming one of those features in the model
// breaks them.
std::unique_ptr<CDeviceDescription_PlugIn_bin> SampleModel()
{
    const Zqpf::CDxdTree tree(
        PlvWindowsPath(std::string(PLV_SOURCE_DIR) + "/models/aurora_c4530/AURC4530.dxd").c_str());
    return std::make_unique<CDeviceDescription_PlugIn_bin>(Zqpf::CDxdImage(tree));
}

// Owns one printer handle for a scope. Copying is deleted because two owners would close the same
// handle twice.
class CPrinter
{
public:
    // The model is installed before the open, which needs the printer to exist. Failures are
    // recorded with EXPECT because the fatal ASSERT forms cannot be used in a constructor, so m_h
    // may stay null.
    CPrinter()
    {
        EXPECT_EQ(plvmodels::InstallSampleModel(), ERROR_SUCCESS);
        // The tests set and delete printer data, which takes administrative access to the printer.
        PRINTER_DEFAULTSW admin{nullptr, nullptr, PRINTER_ALL_ACCESS};
        EXPECT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_h, &admin)) << GetLastError();
    }
    ~CPrinter()
    {
        if (m_h) ClosePrinter(m_h);
    }
    CPrinter(const CPrinter&) = delete;
    CPrinter& operator=(const CPrinter&) = delete;
    HANDLE get() const { return m_h; }

private:
    HANDLE m_h = nullptr;
};

TEST(CFeatureDataCacheTest, IdentifierPairTellsWhichDescriptionTheLayoutsBelongTo)
{
    struct Row
    {
        const char* name;
        // An empty optional leaves the value absent, as opposed to storing 0.
        std::optional<DWORD> id, check;
        DWORD stamp;
        bool matched, consistent;
    };
    // The two answers vary independently: identifier 7 with check 8 matches stamp 7 though the
    // pair disagrees, while 0x4530 in both is consistent yet does not match stamp 0x9999.
    const std::vector<Row> rows = {
        {"nothing stored, stamp 0", {}, {}, 0, true, true},
        {"nothing stored, another stamp", {}, {}, 0x4530, false, true},
        {"identifier of the stamp", 0x4530, 0x4530, 0x4530, true, true},
        {"identifier of another stamp", 0x4530, 0x4530, 0x9999, false, true},
        {"check written, identifier not yet", {}, 0x9999, 0x9999, false, false},
        {"identifier without its check", 7, {}, 7, true, false},
        {"check of another stamp", 7, 8, 7, true, false},
        {"identifier 0 without a check", 0, {}, 0, true, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Printer data outlives a handle, so both values are deleted before each row sets its own.
        // The results are dropped because there may be nothing to delete.
        CPrinter printer;
        (void)Zqpf::DeletePrinterDataValue(printer.get(), u"", CFeatureDataCache::kIdValue);
        (void)Zqpf::DeletePrinterDataValue(printer.get(), u"", CFeatureDataCache::kIdCheckValue);
        if (row.id) {
            ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", CFeatureDataCache::kIdValue, *row.id));
        }
        if (row.check) {
            ASSERT_TRUE(
                Zqpf::SetPrinterDataDword(printer.get(), u"", CFeatureDataCache::kIdCheckValue, *row.check));
        }
        const CFeatureDataCache cache;
        EXPECT_EQ(cache.IsIDMatched(printer.get(), row.stamp), row.matched);
        EXPECT_EQ(cache.IsIDConsistent(printer.get()), row.consistent);
    }
}

TEST(CFeatureDataCacheTest, WritesAHeaderBeforeTheEntriesAndReadsOnlyForItsStamp)
{
    CPrinter printer;
    const CFeatureDataCache cache;
    // Three entries' worth of bytes, numbered 1 to 36 so that a shifted or lost byte shows. They
    // form no valid layout, which Write and Read do not check.
    std::vector<BYTE> entries(36);
    for (size_t i = 0; i < entries.size(); ++i) entries[i] = BYTE(i + 1);
    ASSERT_TRUE(cache.Write(printer.get(), u"FeatureDataCache_Test", entries.data(), 36));
    std::vector<BYTE> stored;
    // Fetches the value without going through the cache, so the header is verified independently
    // of Read.
    ASSERT_TRUE(Zqpf::GetPrinterDataBinary(printer.get(), u"", u"FeatureDataCache_Test", stored));
    // Byte 4 holds version 1 and byte 6 the header size 8; the others are zero.
    std::vector<BYTE> expected = {0, 0, 0, 0, 1, 0, 8, 0};
    expected.insert(expected.end(), entries.begin(), entries.end());
    EXPECT_TRUE(plvtest::BytesEqual(stored, expected));

    DWORD size = 0;
    auto blob = cache.Read(printer.get(), u"FeatureDataCache_Test", &size, 0);
    ASSERT_TRUE(blob) << "no identifier matches stamp 0";
    EXPECT_TRUE(plvtest::BytesEqual({blob.get(), size}, expected));
    // Only the identifier changes here, so the same blob is now refused for stamp 0 and returned
    // for stamp 5.
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", CFeatureDataCache::kIdValue, 5));
    EXPECT_FALSE(cache.Read(printer.get(), u"FeatureDataCache_Test", &size, 0)) << "a stale blob is not read";
    EXPECT_TRUE(cache.Read(printer.get(), u"FeatureDataCache_Test", &size, 5));
    // Uses the matching stamp 5, so the null result comes from the missing value and not from the
    // identifier.
    EXPECT_FALSE(cache.Read(printer.get(), u"FeatureDataCache_Missing", &size, 5));
    EXPECT_FALSE(cache.Read(printer.get(), nullptr, &size, 5));

    EXPECT_TRUE(cache.Write(printer.get(), u"FeatureDataCache_Empty", nullptr, 0)) << "an empty layout";
    // 35 bytes are two entries and 11 bytes of a third.
    EXPECT_FALSE(cache.Write(printer.get(), u"FeatureDataCache_Test", entries.data(), 35))
        << "not whole entries";
    EXPECT_FALSE(cache.Write(printer.get(), nullptr, entries.data(), 36));
}

// A stored layout is outside input: every entry is checked against the description before use.
TEST(CFeatureDataCacheTest, DecodeLayoutAcceptsOnlyLayoutsThatFitTheDescription)
{
    const auto d = SampleModel();
    // Takes the index and references from the description itself, so no entry numbers are fixed in
    // the test. The offset stays 0 and is set afterwards, as it depends on the entries before.
    auto entryOf = [&](const char* feature, BYTE type, WORD count) {
        CFeatureLayoutEntry e;
        CDxdEntryHandle h;
        EXPECT_EQ(d->FindEntryByValue(nullptr, &h, "*Feature:", feature), S_OK) << feature;
        e.featureIndex = INT32(h.index);
        EXPECT_TRUE(CFeatureDataCache::ReadReferences(*d, h.index, &e.defaultRef, &e.orderRef));
        e.count = count;
        e.elementSize = Zqpf::GetFeatureDataElementSize(type);
        e.type = type;
        return e;
    };
    // The values take 1, 2 and 260 * 2 = 520 bytes, hence the offsets 0, 1 and 3.
    std::vector<CFeatureLayoutEntry> good = {entryOf("OutputBin", Zqpf::kDataTypeByte, 1),
                                             entryOf("Copies", Zqpf::kDataTypeWord, 1),
                                             entryOf("DocPropFileName", Zqpf::kDataTypeStr, 260)};
    // The flag is added after entryOf has looked up the element size, since that lookup takes a
    // bare type id: 0x80 | 7 would count as unknown.
    good[0].type |= Zqpf::kDataTypePickOne;
    good[1].offset = 1;
    good[2].offset = 3;
    // The row with a wrong order reference sets this byte to 0, which would alter nothing if it
    // were 0 already.
    ASSERT_EQ(good[1].orderRef != 0, true) << "Copies has a *DMOrder:";

    // This option's index serves the row in which an entry points at something other than a
    // feature.
    CDxdEntryHandle outputBin{0, DWORD(good[0].featureIndex)}, option;
    ASSERT_EQ(d->FindEntry(&outputBin, &option, "*Option:", 0), S_OK);

    struct Row
    {
        const char* name;
        // Edits the encoded blob in place before it is decoded.
        std::function<void(std::vector<BYTE>&)> change;
        bool ok;
        std::string error; // a part of the message
    };
    // The entries start at bytes 8, 20 and 32, so 8 + 12 + 10 is the element size of the second
    // and 8 + 24 + 6 the low offset byte of the third.
    const std::vector<Row> rows = {
        {"the layout as written", [](std::vector<BYTE>&) {}, true, ""},
        {"trailing bytes are ignored",
         [](std::vector<BYTE>& b) {
             b.insert(b.end(), {1, 2, 3});
         },
         true, ""},
        {"the header size comes from the blob",
         [](std::vector<BYTE>& b) {
             // Four filler bytes move the entries to byte 12, and (48 - 12) / 12 still gives
             // three. A decoder with a fixed start of 8 would read the filler as an index.
             b[6] = 12;
             b.insert(b.begin() + 8, {9, 9, 9, 9});
         },
         true, ""},
        {"a header larger than the blob", [](std::vector<BYTE>& b) { b.resize(7); }, false,
         "shorter than its header"},
        {"an entry naming entry 0", [](std::vector<BYTE>& b) { std::fill_n(b.begin() + 8, 4, 0); }, false,
         "names no feature"},
        {"an entry naming an option",
         [&](std::vector<BYTE>& b) {
             // Replaces the low two bytes only; the upper two remain those of the OutputBin index.
             b[8] = BYTE(option.index);
             b[9] = BYTE(option.index >> 8);
         },
         false, "which is no feature"},
        {"an entry beyond the description",
         [](std::vector<BYTE>& b) {
             b[8] = 0xFF;
             b[9] = 0xFF;
         },
         false, "which is no feature"},
        {"an unknown type", [](std::vector<BYTE>& b) { b[8 + 11] = 0x80 | 11; }, false, "unknown type"},
        {"an element size its type does not have", [](std::vector<BYTE>& b) { b[8 + 12 + 10] = 4; }, false,
         "element size"},
        {"a wrong default reference", [](std::vector<BYTE>& b) { b[8 + 8] ^= 1; }, false,
         "refers to entries"},
        {"a wrong order reference", [](std::vector<BYTE>& b) { b[8 + 12 + 9] = 0; }, false,
         "refers to entries"},
        {"a gap between values", [](std::vector<BYTE>& b) { b[8 + 24 + 6] = 4; }, false, "does not follow"},
        {"values past 16-bit offsets",
         [](std::vector<BYTE>& b) {
             // 0x9C40 is 40000, which fits the 16-bit count, so it is the sum 3 + 80000 that
             // breaks the limit.
             b[8 + 24 + 4] = 0x40;
             b[8 + 24 + 5] = 0x9C; // 40000 UTF-16 units
         },
         false, "beyond the largest buffer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<BYTE> blob = CFeatureDataCache::EncodeBlob(good);
        row.change(blob);
        // One dummy entry and the size 77 are markers that show whether a failed decode wrote to
        // its outputs.
        std::vector<CFeatureLayoutEntry> out = {CFeatureLayoutEntry{}};
        DWORD size = 77;
        std::string error;
        EXPECT_EQ(CFeatureDataCache::DecodeLayout(blob, *d, &out, &size, &error), row.ok) << error;
        if (row.ok) {
            EXPECT_EQ(out, good);
            EXPECT_EQ(size, 3u + 520u);
        } else {
            // Matching part of the message proves that the intended check refused the blob, not an
            // earlier one.
            EXPECT_NE(error.find(row.error), std::string::npos) << error;
            EXPECT_EQ(out.size(), 1u) << "outputs untouched";
            EXPECT_EQ(size, 77u);
        }
    }

    std::vector<CFeatureLayoutEntry> out;
    DWORD size = 5;
    // Passing null for the error text is allowed. The size must change from 5 to 0, so an empty
    // layout counts as a success that sets its outputs.
    ASSERT_TRUE(CFeatureDataCache::DecodeLayout(CFeatureDataCache::EncodeBlob({}), *d, &out, &size, nullptr));
    EXPECT_TRUE(out.empty()) << "a blob of 8 bytes holds no entries";
    EXPECT_EQ(size, 0u);
}

TEST(CFeatureDataCacheTest, TypeTableNamesElevenTypes)
{
    // Repeats the names and sizes by hand, in id order, so a reordered row in the table under test
    // is noticed.
    const std::vector<std::pair<const char*, BYTE>> types = {
        {"CHAR", 1}, {"SHORT", 2}, {"LONG", 4}, {"FLOAT", 4}, {"DOUBLE", 8}, {"BOOL", 1},
        {"BIT", 0},  {"BYTE", 1},  {"WORD", 2}, {"DWORD", 4}, {"STR", 2},
    };
    for (BYTE id = 0; id < types.size(); ++id) {
        SCOPED_TRACE(types[id].first);
        // 99 is no type id, so the comparison below passes only if the lookup wrote its result.
        BYTE found = 99;
        ASSERT_TRUE(Zqpf::FindFeatureDataType(types[id].first, &found));
        EXPECT_EQ(found, id);
        EXPECT_EQ(Zqpf::GetFeatureDataElementSize(id), types[id].second);
        EXPECT_STREQ(Zqpf::GetFeatureDataTypeName(id), types[id].first);
    }
    EXPECT_FALSE(Zqpf::FindFeatureDataType("WCHAR", nullptr));
    EXPECT_FALSE(Zqpf::FindFeatureDataType("dword", nullptr)) << "names compare with case";
    // 11 is the first id past the table.
    EXPECT_EQ(Zqpf::GetFeatureDataTypeName(11), nullptr);
}

TEST(DMOrderTest, OrdersByUnsignedBytesThenByDescriptionOrder)
{
    struct Row
    {
        const char* name;
        std::string_view a;
        DWORD ia;
        std::string_view b;
        DWORD ib;
        bool before;
    };
    // Texts compare as bytes, not as numbers: "10" precedes "9" because '1' is below '9'. The
    // index decides only between equal texts. "\x80" is 128 unsigned and follows 'A' (65), whereas
    // a signed comparison would put it first.
    const std::vector<Row> rows = {
        {"\"10\" before \"9\"", "10", 9, "9", 3, true},
        {"no order before any", "", 20, "1", 2, true},
        {"a prefix first", "1", 9, "10", 3, true},
        {"bytes above 0x7F compare unsigned", "\x80", 1, "A", 2, false},
        {"equal texts keep description order", "5", 3, "5", 9, true},
        {"equal texts, later feature after", "5", 9, "5", 3, false},
        {"two without order in description order", "", 4, "", 7, true},
        {"a feature is not before itself", "5", 3, "5", 3, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The last row compares a feature with itself and expects false, as a sort's ordering
        // function must answer.
        EXPECT_EQ(Zqpf::CompareByDMOrder(row.a, row.ia, row.b, row.ib), row.before);
    }
    const auto d = SampleModel();
    CDxdEntryHandle copies, pdl;
    ASSERT_EQ(d->FindEntryByValue(nullptr, &copies, "*Feature:", "Copies"), S_OK);
    ASSERT_EQ(d->FindEntryByValue(nullptr, &pdl, "*Feature:", "PDLKind"), S_OK);
    // The three lookups cover a feature with an order text, one without, and index 0; the last two
    // both give an empty text.
    EXPECT_EQ(Zqpf::GetDMOrderText(*d, copies.index), "14");
    EXPECT_EQ(Zqpf::GetDMOrderText(*d, pdl.index), "");
    EXPECT_EQ(Zqpf::GetDMOrderText(*d, 0), "");
}

} // namespace

/*
 * Tests the base of the settings stores from layout to medium. The first tests build layouts from
 * description text and check which features a store holds, with which type, size, offset and
 * order, and when a layout kept in the printer's data is used again. The others attach a buffer,
 * bind the store to a medium with Prepare and follow values through GetValue, SetValue and Save.
 * Most of these run on a fake medium that counts reads and records writes. Values load on first
 * access, so the order of the calls decides many of the results.
 */
#include "framework/settings/CPreservation.h"

#include "framework/foundation/printer_data.h"
#include "framework/foundation/scramble.h"
#include "framework/settings/CFeatureOnDevmode.h"
#include "framework/settings/CPreservation_Devmode.h"
#include "framework/settings/CPreservation_NonDev.h"
#include "framework/settings/CPreservation_Temp.h"
#include "framework/settings/core_driver_kind.h"
#include "framework/settings/testhelpers/descriptions.h"
#include "framework/settings/testhelpers/fake_media.h"
#include "framework/settings/testhelpers/sample_printer.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using plvtest::EMedium;
using plvtest::FakeMedia;
using Zqpf::CFeatureDataCache;
using Zqpf::CFeatureLayoutEntry;
using Zqpf::CPreservation;

// One set of selection arguments for BuildLayout. A null kind is handed on as null, which lets the
// "EXTERNAL" store without a type be told from its printer property and pop-up siblings.
struct CClass
{
    const char* className;
    const char* documentKind;
    const char* deviceKind;
};

// The position in this list is the store number in the routing table below, from 0 for
// "OEMDM_MUST" to 8 for "DEVICE_COMMUNICATION". Inserting or moving a row changes the expected
// numbers there.
const std::vector<CClass> kClasses = {
    {"OEMDM_MUST", nullptr, nullptr},
    {"PRINTERDATA", nullptr, nullptr},
    {"EXTERNAL", "DOC_PROPERTY", nullptr},
    {"EXTERNAL", "PRINTER_PROPERTY", nullptr},
    {"EXTERNAL", "POPUP", nullptr},
    {"OEMDM", nullptr, nullptr},
    {"TEMPORARY", nullptr, nullptr},
    {"EXTERNAL_PRINTERDATA", nullptr, "DEVICE_OPTIONS"},
    {"EXTERNAL_PRINTERDATA", nullptr, "DEVICE_COMMUNICATION"},
};

// Adds a default to every feature, because a feature with neither a default nor an option is left
// out of the layout and would look wrongly routed.
std::string Feature(const std::string& name, const std::string& body)
{
    return "*Feature: " + name + " {\n" + body + "  *DefaultOption: 0\n}\n";
}

// The stores (by index) that hold the feature `name`; empty for none.
std::vector<int> StoresHolding(const Zqpf::CDeviceDescription_PlugIn& d, const char* name)
{
    std::vector<int> held;
    // All stores are asked, without stopping at the first match, so a feature held by two of them
    // gives two numbers and fails the comparison.
    for (size_t i = 0; i < kClasses.size(); ++i) {
        CPreservation store;
        std::vector<CFeatureLayoutEntry> entries;
        EXPECT_TRUE(store.BuildLayout(&d, kClasses[i].className, kClasses[i].documentKind,
                                      kClasses[i].deviceKind, &entries));
        for (const CFeatureLayoutEntry& e : entries)
            if (DWORD(e.featureIndex) == plvtest::FeatureIndex(d, name)) held.push_back(int(i));
    }
    return held;
}

TEST(CPreservationTest, RoutesEachFeatureToTheStoreOfItsStorageClass)
{
    const std::string text =
        Feature("DevmodeValue", "  *OEMDataType: OEMDM_MUST\n") +
        Feature("Printer", "  *OEMDataType: PRINTERDATA\n") +
        Feature("ExtNoType", "  *OEMDataType: EXTERNAL\n") +
        Feature("ExtDoc", "  *OEMDataType: EXTERNAL\n  *Featuretype: DOC_PROPERTY\n") +
        Feature("ExtPrinter", "  *OEMDataType: EXTERNAL\n  *Featuretype: PRINTER_PROPERTY\n") +
        Feature("ExtPopup", "  *OEMDataType: EXTERNAL\n  *Featuretype: POPUP\n") +
        Feature("ExtUnknownType", "  *OEMDataType: EXTERNAL\n  *Featuretype: OTHER\n") +
        Feature("NonDev", "  *OEMDataType: OEMDM\n") + Feature("Temp", "  *OEMDataType: TEMPORARY\n") +
        Feature("TempMapped", "  *OEMDataType: TEMPORARY\n  *GPDKeywordMap: Duplex\n") +
        Feature("NonDevMapped", "  *OEMDataType: OEMDM\n  *GPDKeywordMap: Duplex\n") +
        Feature("NonDevPpdMapped", "  *OEMDataType: OEMDM\n  *PPDKeywordMap: Duplex\n") +
        Feature("DevNoProperty", "  *OEMDataType: EXTERNAL_PRINTERDATA\n") +
        Feature("DevComm",
                "  *OEMDataType: EXTERNAL_PRINTERDATA\n  *FeatureProperty: DEVICE_COMMUNICATION\n") +
        Feature("NoClass", "  *DataType: BYTE\n") + Feature("LowerCase", "  *OEMDataType: oemdm\n");
    // The two lists differ only for features mapped to a core driver keyword. "NonDevMapped" has a
    // GPD map and is left out under Unidrv but held by store 5 under PostScript; "NonDevPpdMapped"
    // is the reverse. "TempMapped" stays in store 6 under both, so the map does not matter for
    // temporary values.
    struct Row
    {
        const char* feature;
        std::vector<int> unidrv, postScript;
    };
    const std::vector<Row> rows = {
        {"DevmodeValue", {0}, {0}},  {"Printer", {1}, {1}},     {"ExtNoType", {2}, {2}},
        {"ExtDoc", {2}, {2}},        {"ExtPrinter", {3}, {3}},  {"ExtPopup", {4}, {4}},
        {"ExtUnknownType", {}, {}},  {"NonDev", {5}, {5}},      {"Temp", {6}, {6}},
        {"TempMapped", {6}, {6}},    {"NonDevMapped", {}, {5}}, {"NonDevPpdMapped", {5}, {}},
        {"DevNoProperty", {7}, {7}}, {"DevComm", {8}, {8}},     {"NoClass", {}, {}},
        {"LowerCase", {}, {}},
    };
    // A process serves one core, so each core gets a description (and an attribute cache) of
    // its own here.
    const std::vector<std::pair<LONG, const char*>> cores = {
        {Zqpf::kCoreDriverUnidrv, "Unidrv"},
        {Zqpf::kCoreDriverPostScript, "PostScript"},
        {Zqpf::kCoreDriverUnknown, "core not known yet: GPD maps"},
    };
    for (const auto& [core, name] : cores) {
        SCOPED_TRACE(name);
        // The core has to be set before the layouts are built, since it decides which keyword map
        // takes a feature out of the store.
        Zqpf::SetCoreDriverKind(core);
        const auto d = plvtest::DescriptionFromText(text);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.feature);
            EXPECT_EQ(StoresHolding(*d, row.feature),
                      core == Zqpf::kCoreDriverPostScript ? row.postScript : row.unidrv);
        }
    }
}

TEST(CPreservationTest, DataTypesGiveTypeSizeAndCountOrLeaveTheFeatureOut)
{
    // With held false the last three fields are not looked at. The size is that of one element in
    // bytes, and the count is the number of elements.
    struct Row
    {
        const char* name;
        const char* body;
        bool held;
        BYTE type;
        BYTE size;
        WORD count;
    };
    // The required size is size times count: CHAR(64) takes 64 bytes, STR(16) takes 32, BIT none.
    // BYTE(0x10) keeps its type but falls back to a count of 1. An unknown type name, in contrast,
    // drops the whole feature.
    const std::vector<Row> rows = {
        {"no *DataType:", "", true, Zqpf::kDataTypeDword, 4, 1},
        {"an empty *DataType:", "  *DataType: \"\"\n", true, Zqpf::kDataTypeDword, 4, 1},
        {"CHAR with a count", "  *DataType: CHAR(64)\n", true, Zqpf::kDataTypeChar, 1, 64},
        {"blanks inside the parentheses", "  *DataType: STR( 16 )\n", true, Zqpf::kDataTypeStr, 2, 16},
        {"a count that is no plain decimal", "  *DataType: BYTE(0x10)\n", true, Zqpf::kDataTypeByte, 1, 1},
        {"DOUBLE", "  *DataType: DOUBLE\n", true, Zqpf::kDataTypeDouble, 8, 1},
        {"BIT has no bytes", "  *DataType: BIT\n", true, Zqpf::kDataTypeBit, 0, 1},
        {"a type outside the table", "  *DataType: WCHAR(8)\n", false, 0, 0, 0},
        {"type names compare with case", "  *DataType: Byte\n", false, 0, 0, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto d =
            plvtest::DescriptionFromText(Feature("F", std::string("  *OEMDataType: OEMDM\n") + row.body));
        CPreservation store;
        std::vector<CFeatureLayoutEntry> entries;
        ASSERT_TRUE(store.BuildLayout(d.get(), "OEMDM", nullptr, nullptr, &entries));
        // BuildLayout succeeds even when the type is refused; the feature is just missing from the
        // entries.
        ASSERT_EQ(entries.size(), row.held ? 1u : 0u);
        if (!row.held) continue;
        // TypeId gives the type without its flags, while the type field compared further down
        // carries them.
        EXPECT_EQ(entries[0].TypeId(), row.type);
        EXPECT_EQ(entries[0].elementSize, row.size);
        EXPECT_EQ(entries[0].count, row.count);
        EXPECT_EQ(store.GetRequiredSize(), DWORD(row.size) * row.count);
    }

    // No *DefaultOption: and no *Option: leaves the feature out; flags come from the description.
    const auto d = plvtest::DescriptionFromText(
        "*Feature: Bare {\n  *OEMDataType: OEMDM\n}\n"
        "*Feature: Secret {\n  *OEMDataType: OEMDM\n  *Security: Encrypt\n  *InputType: Text\n"
        "  *DataType: STR(8)\n  *DefaultOption: x\n}\n"
        "*Feature: Pick {\n  *OEMDataType: OEMDM\n  *InputType: PickOne\n  *DataType: BYTE\n"
        "  *Option: A\n  *Option: B\n}\n");
    CPreservation store;
    std::vector<CFeatureLayoutEntry> entries;
    ASSERT_TRUE(store.BuildLayout(d.get(), "OEMDM", nullptr, nullptr, &entries));
    // "Bare" is the one missing: it has neither a default nor an option. "Pick" has no default
    // either, but its options are enough to keep it.
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].featureIndex, INT32(plvtest::FeatureIndex(*d, "Secret")));
    EXPECT_EQ(entries[0].type, Zqpf::kDataTypeStr | Zqpf::kDataTypeEncrypt);
    EXPECT_EQ(entries[1].type, Zqpf::kDataTypeByte | Zqpf::kDataTypePickOne);
    // "Secret" comes first and takes 8 elements of 2 bytes, so "Pick" starts at 16.
    EXPECT_EQ(entries[1].offset, 16u);
    // The index counts from 0 over the entries of the feature: "*OEMDataType:", "*InputType:" and
    // "*DataType:" are 0 to 2, which puts option A at 3.
    EXPECT_EQ(entries[1].defaultRef, 3u) << "the first *Option:, after three attributes";
}

// The private DEVMODE store sorts by *DMOrder: text as unsigned bytes; features without one come
// first, and equal texts keep description order, so two builds can never disagree.
TEST(CPreservationTest, DevmodeLayoutFollowsTheOneSharedOrder)
{
    // A null order leaves the "*DMOrder:" line out altogether, which is not the same as an empty
    // one.
    auto f = [](const char* name, const char* order) {
        std::string body = "  *OEMDataType: OEMDM_MUST\n  *DataType: WORD\n";
        if (order) body += std::string("  *DMOrder: ") + order + "\n";
        return Feature(name, body);
    };
    const auto d = plvtest::DescriptionFromText(f("Nine", "9") + f("TenA", "10") + f("NoneA", nullptr) +
                                                f("TenB", "10") + f("NoneB", nullptr) + f("One", "1"));
    Zqpf::CPreservation_Devmode store;
    std::vector<CFeatureLayoutEntry> entries;
    ASSERT_TRUE(store.BuildLayout(d.get(), "OEMDM_MUST", nullptr, nullptr, &entries));
    std::vector<std::string> order;
    for (const CFeatureLayoutEntry& e : entries) order.push_back(d->GetValueByIndex(DWORD(e.featureIndex)));
    // Compared as text, "1" is a prefix of "10" and comes before it, and "10" comes before "9"
    // because the first characters already decide. A numeric sort would put "Nine" ahead of
    // "TenA".
    EXPECT_EQ(order, (std::vector<std::string>{"NoneA", "NoneB", "One", "TenA", "TenB", "Nine"}));
    // Offsets are given out after sorting: every WORD takes 2 bytes, so the six values stand at 0,
    // 2, 4, 6, 8 and 10 without gaps.
    for (size_t i = 0; i < entries.size(); ++i) EXPECT_EQ(entries[i].offset, 2 * i);

    // The same class name goes to the plain base class here, which shows that the sorting comes
    // with CPreservation_Devmode and not with "OEMDM_MUST".
    CPreservation unsorted;
    std::vector<CFeatureLayoutEntry> plain;
    ASSERT_TRUE(unsorted.BuildLayout(d.get(), "OEMDM_MUST", nullptr, nullptr, &plain));
    EXPECT_EQ(DWORD(plain[0].featureIndex), plvtest::FeatureIndex(*d, "Nine"))
        << "other stores keep description order";
}

TEST(CPreservationTest, LayoutsPastSixteenBitOffsetsFailWithAnError)
{
    struct Row
    {
        const char* name;
        std::string text;
        bool ok;
        DWORD size;
    };
    // The limit itself is still allowed. STR(30000) and STR(3000) take 60000 and 6000 bytes,
    // together 66000. BIT(70000) needs no bytes at all and fails on its count alone, which does
    // not fit a WORD.
    const std::vector<Row> rows = {
        {"exactly 65535 bytes", Feature("A", "  *OEMDataType: OEMDM\n  *DataType: BYTE(65535)\n"), true,
         65535},
        {"two values past 65535 bytes",
         Feature("A", "  *OEMDataType: OEMDM\n  *DataType: STR(30000)\n") +
             Feature("B", "  *OEMDataType: OEMDM\n  *DataType: STR(3000)\n"),
         false, 0},
        {"a count past 16 bits", Feature("A", "  *OEMDataType: OEMDM\n  *DataType: BIT(70000)\n"), false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto d = plvtest::DescriptionFromText(row.text);
        plvtest::CSamplePrinter printer;
        (void)Zqpf::DeletePrinterDataValue(printer.get(), u"", u"FeatureDataCache_NonDev");
        CPreservation store;
        // Goes through Initialize and not BuildLayout alone, because the error text and the
        // storing of the layout are checked too.
        EXPECT_EQ(store.Initialize(d.get(), printer.get(), "OEMDM", nullptr, nullptr, true), row.ok);
        if (row.ok) {
            EXPECT_EQ(store.GetRequiredSize(), row.size);
            EXPECT_TRUE(store.GetLayoutError().empty());
        } else {
            // The message has to name the limit. The items must be empty as well, so that no
            // half-built layout can be used after a failure.
            EXPECT_NE(store.GetLayoutError().find("65535"), std::string::npos) << store.GetLayoutError();
            EXPECT_TRUE(store.GetItems().empty());
            std::vector<BYTE> blob;
            EXPECT_FALSE(Zqpf::GetPrinterDataBinary(printer.get(), u"", u"FeatureDataCache_NonDev", blob))
                << "no layout is stored";
        }
    }
}

// A store writes its layout once and later stores take it from the printer's data, as long as it
// fits the description; one that does not is rebuilt and written again.
TEST(CPreservationTest, LayoutComesFromThePrinterDataWhileItFitsTheDescription)
{
    const auto d =
        plvtest::DescriptionFromText(Feature("A", "  *OEMDataType: OEMDM\n  *DataType: WORD\n") +
                                         Feature("B", "  *OEMDataType: OEMDM\n  *DataType: LONG\n") +
                                         Feature("C", "  *OEMDataType: PRINTERDATA\n"),
                                     0x77);
    plvtest::CSamplePrinter printer;
    // The stored layout counts only while this value equals the stamp of the description, here
    // 0x77. Without this line the later stores would build their own layout and the reuse would go
    // untested.
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", CFeatureDataCache::kIdValue, 0x77));
    CPreservation first;
    ASSERT_TRUE(first.Initialize(d.get(), printer.get(), "OEMDM", nullptr, nullptr, true));
    std::vector<BYTE> stored;
    ASSERT_TRUE(Zqpf::GetPrinterDataBinary(printer.get(), u"", u"FeatureDataCache_NonDev", stored));
    EXPECT_EQ(stored, CFeatureDataCache::EncodeBlob(first.GetLayout()));

    // A valid layout in another order is taken as it stands.
    std::vector<CFeatureLayoutEntry> swapped = {first.GetLayout()[1], first.GetLayout()[0]};
    swapped[0].offset = 0;
    swapped[1].offset = 4;
    const std::vector<BYTE> blob = CFeatureDataCache::EncodeBlob(swapped);
    ASSERT_TRUE(Zqpf::SetPrinterDataBufferAtRoot(printer.get(), u"FeatureDataCache_NonDev", blob.data(),
                                                 DWORD(blob.size())));
    CPreservation second;
    ASSERT_TRUE(second.Initialize(d.get(), printer.get(), "OEMDM", nullptr, nullptr, true));
    // A rebuild would have given description order, with A first. Finding the swapped order proves
    // that the stored blob was used.
    EXPECT_EQ(second.GetLayout(), swapped);
    EXPECT_EQ(second.GetRequiredSize(), 6u);

    // One whose offsets leave a gap is rebuilt.
    std::vector<BYTE> bad = blob;
    // The blob has 8 bytes ahead of the entries and 12 bytes per entry, with the offset at byte 6
    // of an entry. This is index 26, where 4 becomes 9 although the first value ends at 4.
    bad[8 + 12 + 6] = 9; // the second entry's offset leaves a gap
    ASSERT_TRUE(Zqpf::SetPrinterDataBufferAtRoot(printer.get(), u"FeatureDataCache_NonDev", bad.data(),
                                                 DWORD(bad.size())));
    CPreservation third;
    ASSERT_TRUE(third.Initialize(d.get(), printer.get(), "OEMDM", nullptr, nullptr, true));
    EXPECT_EQ(third.GetLayout(), first.GetLayout());
    ASSERT_TRUE(Zqpf::GetPrinterDataBinary(printer.get(), u"", u"FeatureDataCache_NonDev", stored));
    EXPECT_EQ(stored, CFeatureDataCache::EncodeBlob(first.GetLayout())) << "written again";

    // Under another stamp the stored layout is not read at all.
    ASSERT_TRUE(Zqpf::SetPrinterDataBufferAtRoot(printer.get(), u"FeatureDataCache_NonDev", blob.data(),
                                                 DWORD(blob.size())));
    // The swapped layout just stored is valid, so the changed stamp is the only reason left for
    // not taking it.
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", CFeatureDataCache::kIdValue, 0x78));
    CPreservation fourth;
    ASSERT_TRUE(fourth.Initialize(d.get(), printer.get(), "OEMDM", nullptr, nullptr, true));
    EXPECT_EQ(fourth.GetLayout(), first.GetLayout());

    // A class with no feature: an empty layout, stored as a blob without entries.
    CPreservation empty;
    // The description has no temporary feature. That is no error: Initialize succeeds and the
    // store needs no buffer space.
    ASSERT_TRUE(empty.Initialize(d.get(), printer.get(), "TEMPORARY", nullptr, nullptr, true));
    EXPECT_EQ(empty.GetRequiredSize(), 0u);
    ASSERT_TRUE(Zqpf::GetPrinterDataBinary(printer.get(), u"", u"FeatureDataCache_Temp", stored));
    // The 8 bytes are the part of the blob ahead of its entries.
    EXPECT_EQ(stored.size(), 8u);
    // Puts the stamp back to that of the description, so the blob without entries qualifies for
    // reuse and must be accepted as a complete layout.
    ASSERT_TRUE(Zqpf::SetPrinterDataDword(printer.get(), u"", CFeatureDataCache::kIdValue, 0x77));
    CPreservation emptyAgain;
    ASSERT_TRUE(emptyAgain.Initialize(d.get(), printer.get(), "TEMPORARY", nullptr, nullptr, true));
    EXPECT_EQ(emptyAgain.GetRequiredSize(), 0u);
}

// A store over media in memory, for the loading rules.
class CPreservationLoadingTest : public ::testing::Test
{
protected:
    using CStore = plvtest::CFakeMedia<Zqpf::CPreservation_NonDev>;

    void SetUp() override
    {
        // The fake media are shared by all stores, so values, recorded writes and the read count
        // of an earlier test have to be cleared before this one starts.
        FakeMedia() = {};
        // The three features cover a plain text, a scrambled text and a choice from options. They
        // need 32, 16 and 1 bytes, 49 in all.
        m_d = plvtest::DescriptionFromText(
            "*Feature: Name {\n  *OEMDataType: OEMDM\n  *DataType: STR(16)\n  *DefaultOption: Anna\n}\n"
            "*Feature: Pin {\n  *OEMDataType: OEMDM\n  *DataType: STR(8)\n  *Security: Encrypt\n"
            "  *DefaultOption: 0000\n}\n"
            "*Feature: Mode {\n  *OEMDataType: OEMDM\n  *InputType: PickOne\n  *DataType: BYTE\n"
            "  *DefaultOption: Off\n  *Option: Off\n  *Option: On\n}\n");
        ASSERT_TRUE(m_store.Initialize(m_d.get(), m_printer.get(), "OEMDM", nullptr, nullptr, true));
        m_buffer.assign(m_store.GetRequiredSize(), 0);
        // The store works in this memory directly and keeps the pointer, so m_buffer must not be
        // resized while it is attached.
        ASSERT_TRUE(m_store.AttachBuffer(m_buffer.data(), DWORD(m_buffer.size())));
    }
    // Reads through the attached buffer. The marker text for a failed call equals no expected
    // value, so a failure shows up in the comparison.
    std::string Get(const char* keyword)
    {
        const char* text = nullptr;
        return m_store.GetValue(nullptr, keyword, &text) == S_OK ? text : "<failed>";
    }

    plvtest::CSamplePrinter m_printer;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_d;
    // Declared after the printer and the description it is initialized with, so it is destroyed
    // before them.
    CStore m_store;
    std::vector<BYTE> m_buffer;
};

// The item states used here are 0 for read while a default was used, 1 for read from the medium, 2
// for changed by SetValue and 3 for not loaded yet. Prepare only sets the state back; the reading
// waits for the next GetValue.
TEST_F(CPreservationLoadingTest, ValuesLoadOnceFromTheMediumOfTheMode)
{
    FakeMedia().Put(EMedium::PrinterData, u"NonDev", "Name", "Berta");
    m_store.Prepare(m_printer.get(), CPreservation::kModePrinterData, 0);
    EXPECT_EQ(m_store.GetItemState("Name"), 3);
    EXPECT_EQ(Get("Name"), "Berta");
    EXPECT_EQ(m_store.GetItemState("Name"), 1) << "read from the medium";
    EXPECT_EQ(m_store.GetLoadResult(), 1);
    FakeMedia().Put(EMedium::PrinterData, u"NonDev", "Name", "Carla");
    EXPECT_EQ(Get("Name"), "Berta") << "loaded once";
    // Two calls of Get cost one read, as the second is served from the buffer. This is also why
    // "Carla" is not seen yet.
    EXPECT_EQ(FakeMedia().reads, 1);

    // The same mode again keeps the loaded value; another mode reloads it.
    m_store.Prepare(m_printer.get(), CPreservation::kModePrinterData, 0);
    EXPECT_EQ(Get("Name"), "Berta");
    m_store.SetMode(CPreservation::kModeKeep);
    EXPECT_EQ(Get("Name"), "Berta") << "mode 9 keeps everything";
    m_store.Prepare(m_printer.get(), CPreservation::kModeDefaults, 0);
    EXPECT_EQ(Get("Name"), "Anna");
    EXPECT_EQ(m_store.GetItemState("Name"), 0) << "read with a default";
    EXPECT_EQ(m_store.GetLoadResult(), 0);
    // Going from mode 8 back to mode 0 is a change of medium, so the value is read again and the
    // newer "Carla" appears.
    m_store.Prepare(m_printer.get(), CPreservation::kModePrinterData, 0);
    EXPECT_EQ(Get("Name"), "Carla");
    EXPECT_EQ(m_store.GetItemState("Name"), 0)
        << "the load result stays 'a default was used' until an upgrade";
    // The mode is the same as before and would keep the value; the upgrade kind overrides that. It
    // also clears the remembered use of a default, so the state after the next read is 1 and not
    // 0.
    m_store.Prepare(m_printer.get(), CPreservation::kModePrinterData, CPreservation::kKindUpgrade);
    EXPECT_EQ(m_store.GetItemState("Name"), 3) << "an upgrade reloads every value";
    EXPECT_EQ(Get("Name"), "Carla");
    EXPECT_EQ(m_store.GetItemState("Name"), 1);

    // A set value is changed, and stays in the buffer until the store is bound elsewhere.
    ASSERT_EQ(m_store.SetValue(nullptr, "Mode", "On"), S_OK);
    EXPECT_EQ(m_store.GetItemState("Mode"), 2);
    EXPECT_EQ(Get("Mode"), "On");
    EXPECT_EQ(m_store.SetValue(nullptr, "Mode", "Sideways"), E_FAIL);
    EXPECT_EQ(Get("Mode"), "On") << "a refused text changes nothing";
}

TEST_F(CPreservationLoadingTest, AFavouriteIsReadAfreshEveryTime)
{
    // The name has to be known before a value loads, because it forms the sub key: "Favorite\"
    // followed by the name in hexadecimal, in the user's medium.
    m_store.SetSetting(u"SettingName", u"My A4");
    const std::u16string favorite = u"Favorite\\" + Zqpf::WStringToHex(u"My A4");
    FakeMedia().Put(EMedium::User, favorite, "Name", "Dora");
    m_store.Prepare(m_printer.get(), CPreservation::kModeFavorite, 5);
    EXPECT_EQ(Get("Name"), "Dora");
    FakeMedia().Put(EMedium::User, favorite, "Name", "Emil");
    // Preparing the same mode twice keeps loaded values in mode 0. Mode 2 is the exception, since
    // the same mode may stand for a favourite that has changed meanwhile.
    m_store.Prepare(m_printer.get(), CPreservation::kModeFavorite, 5);
    EXPECT_EQ(m_store.GetItemState("Name"), 3) << "mode 2 twice resets both times";
    EXPECT_EQ(Get("Name"), "Emil");

    m_store.SetSetting(u"SettingName", u"");
    m_store.Prepare(m_printer.get(), CPreservation::kModeFavorite, 5);
    EXPECT_EQ(Get("Name"), "Emil") << "without a favourite name nothing is read; the buffer keeps its value";
    // The item still counts as not loaded, although GetValue has succeeded with the old text from
    // the buffer.
    EXPECT_EQ(m_store.GetItemState("Name"), 3);
}

// Secrets are scrambled on the way to a medium and unscrambled on the way back; a default from
// the description is plain text and stays as it is.
TEST_F(CPreservationLoadingTest, EncryptedValuesAreScrambledOnEveryMediumButNeverTheirDefault)
{
    // Mode 8 takes the plain "0000" from the description. Unscrambling it like a stored value
    // would not give the same text back.
    m_store.Prepare(m_printer.get(), CPreservation::kModeDefaults, 0);
    EXPECT_EQ(Get("Pin"), "0000") << "the default is not unscrambled";
    ASSERT_EQ(m_store.SetValue(nullptr, "Pin", "4711"), S_OK);
    // The values came from the defaults and go to the printer's data, which is a different medium,
    // so all three are copied and not just the changed "Pin".
    m_store.Save(m_printer.get(), CPreservation::kModePrinterData);
    std::map<std::u16string, std::u16string> written;
    for (const plvtest::CMediumWrite& w : FakeMedia().writes) {
        EXPECT_EQ(w.medium, EMedium::PrinterData);
        EXPECT_EQ(w.subKey, u"NonDev");
        // Keyed by keyword, so the checks below do not depend on the order of the writes.
        written[w.keyword] = w.value;
    }
    EXPECT_EQ(written.size(), 3u) << "every value is saved";
    ASSERT_TRUE(written.count(u"Pin"));
    EXPECT_NE(written[u"Pin"], u"4711");
    EXPECT_EQ(Zqpf::DecryptString(Zqpf::WStringToUtf8(written[u"Pin"])), "4711");
    // "Name" was never asked for in this test, so Save itself has to load values that are still
    // missing before it copies them.
    EXPECT_EQ(written[u"Name"], u"Anna") << "plain values are written as they are";

    // A second store with its own buffer shares only the fake medium with the first, so "4711" can
    // reach it by no other way than the scrambled text saved above.
    CStore other;
    ASSERT_TRUE(other.Initialize(m_d.get(), m_printer.get(), "OEMDM", nullptr, nullptr, true));
    std::vector<BYTE> buffer(other.GetRequiredSize());
    ASSERT_TRUE(other.AttachBuffer(buffer.data(), DWORD(buffer.size())));
    other.Prepare(m_printer.get(), CPreservation::kModePrinterData, 0);
    const char* text = nullptr;
    ASSERT_EQ(other.GetValue(nullptr, "Pin", &text), S_OK);
    EXPECT_STREQ(text, "4711");

    // Carried-over values are unscrambled, defaults for missing ones are not.
    Zqpf::CValueMap values = {{u"Pin", Zqpf::Utf8ToWString(Zqpf::EncryptString("1234"))}, {u"Mode", u"On"}};
    other.ApplyValues(&values);
    // ApplyValues empties the map it is given, so a caller that still needs the values has to keep
    // a copy.
    EXPECT_TRUE(values.empty());
    ASSERT_EQ(other.GetValue(nullptr, "Pin", &text), S_OK);
    EXPECT_STREQ(text, "1234");
    ASSERT_EQ(other.GetValue(nullptr, "Name", &text), S_OK);
    EXPECT_STREQ(text, "Anna");
}

// A save to the medium the values were loaded from writes back only what was changed: the other
// values there are what is stored now. A save to another medium, or through another handle,
// copies every value.
TEST_F(CPreservationLoadingTest, ASaveToTheMediumItWasLoadedFromWritesOnlyTheChangedValues)
{
    // Only "Name" is on the medium. "Pin" will load as its default "0000", and loading a default
    // does not make it a changed value.
    FakeMedia().Put(EMedium::PrinterData, u"NonDev", "Name", "Berta");
    m_store.Prepare(m_printer.get(), CPreservation::kModePrinterData, 0);
    EXPECT_EQ(Get("Name"), "Berta");
    EXPECT_EQ(Get("Pin"), "0000");
    ASSERT_EQ(m_store.SetValue(nullptr, "Mode", "On"), S_OK);
    FakeMedia().Put(EMedium::PrinterData, u"NonDev", "Name", "Carla"); // another process
    // Returns the keywords written since the last call and clears the record, so each save below
    // is judged on its own.
    const auto written = [] {
        std::vector<std::u16string> names;
        for (const plvtest::CMediumWrite& w : FakeMedia().writes) names.push_back(w.keyword);
        FakeMedia().writes.clear();
        return names;
    };
    m_store.Save(m_printer.get(), CPreservation::kModePrinterData);
    // The buffer still holds "Berta" from before the other process wrote. Saving every value would
    // put that old text over "Carla".
    EXPECT_EQ(written(), std::vector<std::u16string>{u"Mode"});
    EXPECT_EQ(Zqpf::WStringToUtf8(FakeMedia().values[{EMedium::PrinterData, u"NonDev", u"Name"}]), "Carla")
        << "the other process's value stands";

    m_store.Save(m_printer.get(), CPreservation::kModeUser);
    // "Mode" comes first although it is last in the layout, so this comparison also fixes the
    // order in which Save writes. The user's key may hold none of these values yet, which is why
    // the unchanged ones go along.
    EXPECT_EQ(written(), (std::vector<std::u16string>{u"Mode", u"Name", u"Pin"})) << "another medium";
    plvtest::CSamplePrinter other;
    m_store.Prepare(m_printer.get(), CPreservation::kModePrinterData, 0);
    ASSERT_EQ(m_store.SetValue(nullptr, "Mode", "Off"), S_OK);
    // The mode is the one the values were loaded in; only the printer handle differs from the one
    // given to Prepare. That is enough to treat it as another medium.
    m_store.Save(other.get(), CPreservation::kModePrinterData);
    EXPECT_EQ(written().size(), 3u) << "another handle";
    m_store.SetSetting(u"SettingName", u"Mine");
    m_store.Prepare(other.get(), CPreservation::kModeFavorite, 5);
    // Loaded and saved in the same mode through the same handle, which would otherwise write
    // changed values only. Mode 2 is again the exception.
    m_store.Save(other.get(), CPreservation::kModeFavorite);
    EXPECT_EQ(written().size(), 3u) << "a favourite is a whole set";
}

// The private DEVMODE is a medium as well: a secret stands in it scrambled, reads back plain, and
// a part of zeros reads as unset values.
TEST(CPreservationDevmodeTest, EncryptedValuesAreScrambledInsideThePrivateDevmode)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::DescriptionFromText(
        "*Feature: Pin {\n  *OEMDataType: OEMDM_MUST\n  *DataType: STR(8)\n  *Security: Encrypt\n"
        "  *DefaultOption: \"\"\n}\n"
        "*Feature: Name {\n  *OEMDataType: OEMDM_MUST\n  *DataType: STR(8)\n  *DefaultOption: \"\"\n}\n",
        0x61);
    Zqpf::CPreservation_Devmode store;
    ASSERT_TRUE(store.Initialize(d.get(), printer.get(), "OEMDM_MUST", nullptr, nullptr, true));
    // Must be all zeros, since the store reads this memory as the stored values themselves and not
    // as an empty work area.
    std::vector<BYTE> part(store.GetRequiredSize(), 0);
    ASSERT_TRUE(store.AttachBuffer(part.data(), DWORD(part.size())));
    const char* text = nullptr;
    ASSERT_EQ(store.GetValue(nullptr, "Pin", &text), S_OK);
    EXPECT_STREQ(text, "") << "zeros are no value";

    ASSERT_EQ(store.SetValue(nullptr, "Pin", "4321"), S_OK);
    // Both features get the same text, so the bytes of the part show how each is kept: "Name"
    // plain and "Pin" scrambled.
    ASSERT_EQ(store.SetValue(nullptr, "Name", "4321"), S_OK);
    const std::u16string plain = u"4321";
    // The part holds UTF-16, so the search pattern is the 8 bytes of the four characters, not the
    // 4 bytes of the narrow text.
    const std::string pinBytes(reinterpret_cast<const char*>(plain.data()), plain.size() * 2);
    const std::string bytes(part.begin(), part.end());
    // Searching from the front and from the back gives the same position when the pattern does not
    // occur a second time. A plain "Pin" would add that second place.
    EXPECT_EQ(bytes.find(pinBytes), bytes.rfind(pinBytes))
        << "only the plain feature's value stands in clear";
    ASSERT_EQ(store.GetValue(nullptr, "Pin", &text), S_OK);
    EXPECT_STREQ(text, "4321");
    std::vector<BYTE> copy = part;
    // With a buffer as the first argument the value is taken from there at the offsets of the
    // layout, and unscrambled just like one from the attached part.
    ASSERT_EQ(store.GetValue(copy.data(), "Pin", &text), S_OK) << "a DEVMODE given by the caller";
    EXPECT_STREQ(text, "4321");

    // Into a favourite and back into another part.
    store.SetSetting(u"SettingName", u"Secure");
    store.Save(printer.get(), CPreservation::kModeFavorite);
    Zqpf::CPreservation_Devmode other;
    ASSERT_TRUE(other.Initialize(d.get(), printer.get(), "OEMDM_MUST", nullptr, nullptr, true));
    std::vector<BYTE> otherPart(other.GetRequiredSize(), 0);
    ASSERT_TRUE(other.AttachBuffer(otherPart.data(), DWORD(otherPart.size())));
    other.SetSetting(u"SettingName", u"Secure");
    other.Prepare(printer.get(), CPreservation::kModeFavorite, 5);
    ASSERT_EQ(other.GetValue(nullptr, "Pin", &text), S_OK);
    EXPECT_STREQ(text, "4321");
    const std::string otherBytes(otherPart.begin(), otherPart.end());
    // "Name" was saved with the same text, but nothing has asked this store for it, so it is not
    // loaded and its bytes are still zero. Reading "Name" before this check would put "4321" into
    // the part in clear.
    EXPECT_EQ(otherBytes.find(pinBytes), std::string::npos) << "loaded values are scrambled too";
}

TEST_F(CPreservationLoadingTest, AccessWithoutABufferOrForAnotherFeatureFails)
{
    // The preset text shows that a failed GetValue leaves the caller's pointer as it was.
    const char* text = "untouched";
    EXPECT_EQ(m_store.GetValue(nullptr, "Unknown", &text), E_FAIL);
    EXPECT_EQ(m_store.SetValue(nullptr, "Unknown", "x"), E_FAIL);
    // An unknown keyword gives the same state as a value not loaded yet, so the state alone does
    // not tell whether a feature exists.
    EXPECT_EQ(m_store.GetItemState("Unknown"), 3);
    EXPECT_EQ(m_store.GetValue(nullptr, nullptr, &text), E_FAIL);
    EXPECT_STREQ(text, "untouched");

    // One byte short: the layout needs 49 and this has 48. A refused buffer must not detach the
    // one in use.
    std::vector<BYTE> small(m_store.GetRequiredSize() - 1);
    EXPECT_FALSE(m_store.AttachBuffer(small.data(), DWORD(small.size()))) << "smaller than the layout";
    EXPECT_FALSE(m_store.AttachBuffer(nullptr, 100));
    EXPECT_EQ(m_store.GetBuffer(), m_buffer.data()) << "the previous buffer stays";

    CStore unattached;
    ASSERT_TRUE(unattached.Initialize(m_d.get(), m_printer.get(), "OEMDM", nullptr, nullptr, true));
    // A null first argument means the attached buffer, and this store has none.
    EXPECT_EQ(unattached.GetValue(nullptr, "Name", &text), E_FAIL);
    // A buffer handed in with the call must hold the whole layout, because values are addressed by
    // their offset in it. The store needs no Prepare or AttachBuffer for this.
    std::vector<BYTE> given(unattached.GetRequiredSize());
    EXPECT_EQ(unattached.SetValue(given.data(), "Name", "Fritz"), S_OK) << "a given buffer";
    ASSERT_EQ(unattached.GetValue(given.data(), "Name", &text), S_OK);
    EXPECT_STREQ(text, "Fritz");

    EXPECT_TRUE(m_store.Release());
    EXPECT_FALSE(m_store.Release()) << "the description is forgotten";
    // The buffer still exists in the fixture, but after Release the store no longer finds any
    // feature in it.
    EXPECT_EQ(m_store.GetValue(nullptr, "Name", &text), E_FAIL);
}

TEST(CPreservationTempTest, TemporaryValuesStartAsTheirDefaultsAndAreNeverWritten)
{
    plvtest::CSamplePrinter printer;
    const auto d = plvtest::DescriptionFromText(
        "*Feature: Kind {\n  *OEMDataType: TEMPORARY\n  *InputType: PickOne\n  *DefaultOption: B\n"
        "  *Option: A\n  *Option: B\n}\n");
    Zqpf::CPreservation_Temp store;
    ASSERT_TRUE(store.Initialize(d.get(), printer.get(), "TEMPORARY", nullptr, nullptr, true));
    // The feature names no data type and so gets a DWORD, which makes 4 bytes.
    std::vector<BYTE> buffer(store.GetRequiredSize());
    ASSERT_TRUE(store.AttachBuffer(buffer.data(), DWORD(buffer.size())));
    const char* text = nullptr;
    // No Prepare has run yet; a temporary store gives its defaults from the start.
    ASSERT_EQ(store.GetValue(nullptr, "Kind", &text), S_OK);
    EXPECT_STREQ(text, "B");
    ASSERT_EQ(store.SetValue(nullptr, "Kind", "A"), S_OK);
    // The answer depends on the mode: a write for the printer's data is reported as done, one for
    // the user's key is refused.
    EXPECT_TRUE(store.WriteValue(CPreservation::kModePrinterData, "Kind", "A"));
    EXPECT_FALSE(store.WriteValue(CPreservation::kModeUser, "Kind", "A"));
    // The kind 0 leaves loaded and changed values alone, while the upgrade kind further down sets
    // them back to unread, so the next access brings the default again.
    store.Prepare(printer.get(), CPreservation::kModeNone, 0);
    ASSERT_EQ(store.GetValue(nullptr, "Kind", &text), S_OK);
    EXPECT_STREQ(text, "A") << "kept while the settings are open";
    store.Prepare(printer.get(), CPreservation::kModeNone, CPreservation::kKindUpgrade);
    ASSERT_EQ(store.GetValue(nullptr, "Kind", &text), S_OK);
    EXPECT_STREQ(text, "B") << "an upgrade starts again from the default";
}

} // namespace

/*
 * Checks the merge policy on three levels: the number parser alone, tables built from lines in
 * memory, and tables loaded from a written file. Section takes the short way through
 * BuildDefaultPolicy and ApplyMergePolicySection, while Load also covers the file lookup, the
 * section search and the splitting into lines. Many cases are rows of a local array run in a loop,
 * with SCOPED_TRACE naming the row that fails. A case about a key or an item needs only a new row;
 * one about blanks, comment lines or section names has to go through Load.
 */
#include "framework/settings/devmode_merge_policy.h"

#include "platform/devmode.h"
#include "platform/memory.h"
#include "platform/paths.h"
#include "platform/testing/testing.h"
#include "platform/utf.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Zqpf::CDevmodeMergePolicy;
using Zqpf::CDevmodeMergePolicyPtr;
using Zqpf::CMergePolicyField;
using Zqpf::kPolicyBin;
using Zqpf::kPolicyCollate;
using Zqpf::kPolicyMedia;

// The table of a configuration file with `text` (in the file system of the test's machine root).
CDevmodeMergePolicyPtr Load(const std::string& text, const char16_t* name = u"C:\\cfg\\DRIVER.cfg")
{
    // The loader takes the Windows path, while the test writes through the host path that it maps
    // to. Cutting the host path at its last slash gives the folder, which must exist before the
    // file is written.
    const std::string host = PlvMapPath(name);
    EXPECT_TRUE(PlvCreateHostFolders(host.substr(0, host.rfind('/'))));
    plvtest::WriteHostFile(host, text);
    // The smart pointer takes over the table and frees it through FreeDevmodeMergePolicy when the
    // test ends, also after a failed assertion.
    return CDevmodeMergePolicyPtr(Zqpf::LoadDevmodeMergePolicy(name));
}

// The table of a "DME,1" section with `lines`.
CDevmodeMergePolicy Section(const std::vector<std::u16string>& lines)
{
    CDevmodeMergePolicy table = Zqpf::BuildDefaultPolicy();
    // Applying lines does not touch this flag; in the loader LoadDevmodeMergePolicy sets it, so
    // the helper does it here.
    table.sectionPresent = 1;
    Zqpf::ApplyMergePolicySection(table, lines);
    return table;
}

TEST(DevmodeMergePolicyTest, NumbersAreDigitsOrHexadecimalAndNothingElse)
{
    struct Row
    {
        const char* name;
        std::u16string text;
        bool parses;
        DWORD value;
    };
    // The rows stand on both sides of the limit: 0xFFFFFFFF is the largest number that fits, and
    // 4294967296 is one more. "1f" fails because f is no decimal digit and nothing marks the text
    // as hexadecimal.
    const Row rows[] = {
        {"decimal", u"42", true, 42},
        {"hexadecimal", u"0x1aF", true, 0x1AF},
        {"upper-case marker", u"0X10", true, 16},
        {"the largest", u"0xFFFFFFFF", true, 0xFFFFFFFF},
        {"0x alone", u"0x", false, 0},
        {"a sign", u"-1", false, 0},
        {"a plus sign", u"+1", false, 0},
        {"a letter after digits", u"12a", false, 0},
        {"hexadecimal digits without the marker", u"1f", false, 0},
        {"a blank inside", u"1 2", false, 0},
        {"empty", u"", false, 0},
        {"beyond 32 bits", u"4294967296", false, 0},
        {"beyond 32 bits in hexadecimal", u"0x100000000", false, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // No row expects 7, so finding it afterwards shows that a failed parse wrote nothing.
        DWORD value = 7;
        EXPECT_EQ(Zqpf::ParseCfgNumber(row.text, value), row.parses);
        EXPECT_EQ(value, row.parses ? row.value : 7u) << "a failed parse leaves the value alone";
    }
}

TEST(DevmodeMergePolicyTest, AFileWithoutTheSectionKeepsTheInitialValues)
{
    // The file exists and has a section, but not the one looked for, so the loader returns a table
    // and not null.
    const CDevmodeMergePolicyPtr table = Load("[PLV_Aurora]\r\nColorMode.enforced=gray\r\n");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->sectionPresent, 0u);
    EXPECT_EQ(table->entryCount, 6);
    ASSERT_EQ(table->entries.size(), 6u);
    EXPECT_EQ(table->formdbMode, 0);
    struct Row
    {
        const char* name;
        WORD id, merge, defaultValue, mode, windowsValue;
        size_t items;
    };
    // The item counts are the lengths of the name lists: 18 dmFields bits, 2 collate values, 20
    // paper sources and 9 media types. A name added to one of the lists changes its count here.
    const Row rows[] = {
        {"fields", 6, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 18},
        {"collate", 18, 1, 0, 0xFFFF, 0xFFFF, 2},
        {"resolution", 14, 1, 0, 0, 0xFFFF, 0},
        {"bin", 13, 1, 0, 0xFFFF, 0, 20},
        {"media", 24, 0, 0, 0xFFFF, 0, 9},
        {"color", 15, 0xFFFF, 0xFFFF, 0, 0xFFFF, 0},
    };
    for (size_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(rows[i].name);
        const CMergePolicyField& field = table->entries[i];
        EXPECT_EQ(field.fieldId, rows[i].id);
        EXPECT_EQ(field.changed, 0u);
        EXPECT_EQ(field.merge, rows[i].merge);
        EXPECT_EQ(field.defaultValue, rows[i].defaultValue);
        EXPECT_EQ(field.mode, rows[i].mode);
        EXPECT_EQ(field.windowsValue, rows[i].windowsValue);
        EXPECT_EQ(field.items.size(), rows[i].items);
    }
    // The paper sources map to themselves, in the table's order; the dmFields bits to 0.
    const CMergePolicyField& bin = table->entries[kPolicyBin];
    // The first and last items pin the order of the list, which decides which item wins when two
    // share a Windows value.
    EXPECT_EQ(bin.items.front().driverValue, 7);
    EXPECT_EQ(bin.items.front().windowsValue, 7);
    EXPECT_EQ(bin.items.back().driverValue, 271);
    EXPECT_EQ(bin.items.back().windowsValue, 271);
    // Item 12 is COLLATE, the thirteenth of the dmFields names, with bit 0x8000.
    EXPECT_EQ(table->entries[0].items[12].driverValue, 0x8000);
    EXPECT_EQ(table->entries[0].items[12].windowsValue, 0);

    // A null path and a missing file give no table at all, unlike the file without the section
    // above.
    EXPECT_EQ(Zqpf::LoadDevmodeMergePolicy(nullptr), nullptr);
    EXPECT_EQ(Zqpf::LoadDevmodeMergePolicy(u"C:\\cfg\\missing.cfg"), nullptr);
    Zqpf::CDevmodeMergePolicy* none = nullptr;
    Zqpf::FreeDevmodeMergePolicy(none);
    EXPECT_EQ(none, nullptr);
}

TEST(DevmodeMergePolicyTest, SectionLinesSetThePolicyKeys)
{
    struct Row
    {
        const char* name;
        std::vector<std::u16string> lines;
        size_t entry;
        WORD merge, defaultValue, mode;
        bool changed;
    };
    // In the row with "12a" the last line is picked first and then fails to parse; the 3 before it
    // is not tried, so the default stays 0 and the field counts as unchanged. In the last row
    // neither line matches "bin.merge=", because another character stands where the equals sign is
    // expected.
    const Row rows[] = {
        {"nothing after the equals sign is not read",
         {u"bin.merge=0", u"bin.merge="},
         kPolicyBin,
         0,
         0,
         0xFFFF,
         true},
        {"keys compare without regard to case", {u"BIN.MERGE=0"}, kPolicyBin, 0, 0, 0xFFFF, true},
        {"the last line wins",
         {u"collate.default=1", u"collate.default=0"},
         kPolicyCollate,
         1,
         0,
         0xFFFF,
         true},
        {"a last line that does not parse leaves the value",
         {u"collate.default=3", u"collate.default=12a"},
         kPolicyCollate,
         1,
         0,
         0xFFFF,
         false},
        {"a key the field does not accept",
         {u"collate.mode=4", u"bin.mode=4"},
         kPolicyCollate,
         1,
         0,
         0xFFFF,
         false},
        {"16 bits are kept",
         {u"media.merge=0x10002", u"media.default=513"},
         kPolicyMedia,
         2,
         513,
         0xFFFF,
         true},
        {"resolution reads its mode", {u"resolution.mode=3"}, Zqpf::kPolicyResolution, 1, 0, 3, true},
        {"a prefix of a longer key is no key",
         {u"bin.mergeX=0", u"bin.merge.x=0"},
         kPolicyBin,
         1,
         0,
         0xFFFF,
         false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CDevmodeMergePolicy table = Section(row.lines);
        const CMergePolicyField& field = table.entries[row.entry];
        EXPECT_EQ(field.merge, row.merge);
        EXPECT_EQ(field.defaultValue, row.defaultValue);
        EXPECT_EQ(field.mode, row.mode);
        // Checked apart from the values because a line can set what was there before:
        // "collate.default=0" repeats the initial 0 and still marks the field as changed.
        EXPECT_EQ(field.changed != 0, row.changed);
    }

    // 0x101 is 257, and its low byte is 1.
    EXPECT_EQ(Section({u"formdb.mode=0x101"}).formdbMode, 1) << "the low byte";
    EXPECT_EQ(Section({u"FormDB.Mode=1"}).formdbMode, 1);
    // A sign does not parse, so the mode keeps its initial 0 instead of becoming 0xFF.
    EXPECT_EQ(Section({u"formdb.mode=-1"}).formdbMode, 0);
}

TEST(DevmodeMergePolicyTest, TranslationsMapWindowsValuesToTheDriversValues)
{
    struct Row
    {
        const char* name;
        std::vector<std::u16string> lines;
        size_t entry;
        INT32 windowsValue;
        INT32 driverValue;
    };
    // Each row gives the section lines, a Windows value and the driver value it must become. In
    // the row with "bin.TRAY3=14" the item line stands before "bin.WindowsValue=1" and still wins:
    // the built-in list is put in place first, with {1, 14}, and the line then re-points that item
    // to 2, the driver value of TRAY3.
    const Row rows[] = {
        {"an unknown paper source stays itself", {}, kPolicyBin, 15, 15},
        {"a new Windows value is appended", {u"bin.TRAY1=15"}, kPolicyBin, 15, 1},
        {"a later line re-points it", {u"bin.TRAY1=15", u"bin.TRAY2=15"}, kPolicyBin, 15, 3},
        {"item names compare without regard to case", {u"BIN.tray1=15"}, kPolicyBin, 15, 1},
        {"the built-in list: {4,11} comes before {11,11}", {u"bin.WindowsValue=1"}, kPolicyBin, 11, 4},
        {"the built-in list first, then the item lines",
         {u"bin.TRAY3=14", u"bin.WindowsValue=1"},
         kPolicyBin,
         14,
         2},
        {"without the built-in list 11 is itself", {}, kPolicyBin, 11, 11},
        {"the entry's default for a Windows value without an item", {u"bin.default=7"}, kPolicyBin, 99, 7},
        {"the built-in media list: {515,2} comes first", {u"media.WindowsValue=1"}, kPolicyMedia, 2, 515},
        {"a media translation", {u"media.PAPER_THICK=258"}, kPolicyMedia, 258, 514},
        {"a collate item takes the Windows value", {u"collate.COLLATE_TRUE=5"}, kPolicyCollate, 5, 1},
        // The initial collate items are {0,0} then {1,1}: the first item of a Windows value wins.
        {"COLLATE_FALSE=1 maps Windows 1 to 0", {u"collate.COLLATE_FALSE=1"}, kPolicyCollate, 1, 0},
        {"COLLATE_TRUE=0 maps Windows 0 to 0 still", {u"collate.COLLATE_TRUE=0"}, kPolicyCollate, 0, 0},
        {"Windows 1 is 1 without item lines", {}, kPolicyCollate, 1, 1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CDevmodeMergePolicy table = Section(row.lines);
        EXPECT_EQ(Zqpf::MapWindowsValue(table.entries[row.entry], row.windowsValue), row.driverValue);
    }

    // The lookups above cannot tell a re-pointed item from a second one with the same Windows
    // value, so the list itself is examined here.
    const CDevmodeMergePolicy appended = Section({u"bin.TRAY1=15", u"bin.TRAY2=15"});
    const CMergePolicyField& bin = appended.entries[kPolicyBin];
    ASSERT_EQ(bin.items.size(), 21u) << "one item appended and re-pointed";
    EXPECT_EQ(bin.items.back().driverValue, 3);
    EXPECT_EQ(bin.items.back().windowsValue, 15);
    EXPECT_EQ(bin.items.back().differs, 1);
    // The 26 built-in pairs replace the 20 initial items; adding them would give 46.
    EXPECT_EQ(Section({u"bin.WindowsValue=1"}).entries[kPolicyBin].items.size(), 26u);
}

TEST(DevmodeMergePolicyTest, FieldsMaskFollowsTheMerges)
{
    struct Row
    {
        const char* name;
        std::vector<std::u16string> lines;
        DWORD fields;
        INT32 collate;
        DWORD expected;
    };
    // No merge touches these two bits, so they must come through unchanged unless a "fields" line
    // names them.
    constexpr DWORD kOthers = DM_ORIENTATION | DM_COPIES;
    // In the third row ORIENTATION is cleared and DUPLEX is set by the items, then the collate
    // merge of 0 clears DM_COLLATE. The zero merges for resolution and bin keep their bits out of
    // the result, which leaves COPIES and DUPLEX. Other rows set those merges to 0 for the same
    // reason, as their initial 1 would add three more bits.
    const Row rows[] = {
        // Initial merges: collate 1 sets DM_COLLATE, resolution and bin 1 set theirs, media 0 clears.
        {"the initial merges",
         {},
         kOthers | DM_MEDIATYPE,
         0,
         kOthers | DM_COLLATE | DM_PRINTQUALITY | DM_YRESOLUTION | DM_DEFAULTSOURCE},
        {"fields.COLLATE=1 clears the bit, the collate merge 1 sets it again",
         {u"fields.COLLATE=1"},
         kOthers,
         0,
         kOthers | DM_COLLATE | DM_PRINTQUALITY | DM_YRESOLUTION | DM_DEFAULTSOURCE},
        {"a fields item of 1 clears, of 2 sets",
         {u"fields.ORIENTATION=1", u"fields.DUPLEX=2", u"collate.merge=0", u"resolution.merge=0",
          u"bin.merge=0"},
         kOthers | DM_COLLATE,
         0,
         DM_COPIES | DM_DUPLEX},
        {"collate merge 2 with a collate value that maps to 0",
         {u"collate.merge=2", u"bin.merge=0", u"resolution.merge=0"},
         0,
         0,
         DM_COLLATE},
        {"collate merge 2 with a collate value that maps to 1",
         {u"collate.merge=2", u"bin.merge=0", u"resolution.merge=0"},
         DM_COLLATE,
         1,
         0},
        {"collate merge 2 with a collate value that COLLATE_FALSE maps to 0",
         {u"collate.merge=2", u"collate.COLLATE_FALSE=1", u"bin.merge=0", u"resolution.merge=0"},
         0,
         1,
         DM_COLLATE},
        {"collate merge 3 leaves the bit",
         {u"collate.merge=3", u"bin.merge=0", u"resolution.merge=0"},
         DM_COLLATE,
         0,
         DM_COLLATE},
        {"media merge 1 sets its bit",
         {u"media.merge=1", u"collate.merge=3", u"bin.merge=2", u"resolution.merge=0"},
         0,
         0,
         DM_MEDIATYPE},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const CDevmodeMergePolicy table = Section(row.lines);
        DWORD out = 0;
        ASSERT_EQ(Zqpf::ComputeFieldsMask(&table, row.fields, row.collate, &out), Zqpf::kPolicyOk);
        EXPECT_EQ(out, row.expected);
    }
    DWORD out = 0;
    EXPECT_EQ(Zqpf::ComputeFieldsMask(nullptr, 0, 0, &out), Zqpf::kPolicyNoTable);
    const CDevmodeMergePolicy table = Section({});
    EXPECT_EQ(Zqpf::ComputeFieldsMask(&table, 0, 0, nullptr), Zqpf::kPolicyNoTable);
}

TEST(DevmodeMergePolicyTest, DevmodeValuesAreTranslatedInPlace)
{
    // The text goes through a real file because the comment line, the lower-case section name and
    // the blanks around an equals sign are dealt with before ApplyMergePolicySection sees a line.
    const CDevmodeMergePolicyPtr table = Load("; the merge policy\r\n[dme,1]\r\nbin.TRAY2 = "
                                              "15\r\nmedia.WindowsValue=1\r\ncollate.COLLATE_TRUE=5\r\n"
                                              "bin.merge=0\r\n");
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->sectionPresent, 1u) << "section names compare without regard to case";
    DEVMODEW devmode{};
    // Each value needs another kind of item: 5 is the Windows value given to COLLATE_TRUE, 15 is
    // an item appended for TRAY2, and 3 is found in the built-in media list as {514, 3}.
    devmode.dmCollate = 5;
    devmode.dmDefaultSource = 15;
    devmode.dmMediaType = 3;
    ASSERT_EQ(Zqpf::MapDevmodeValues(table.get(), &devmode), Zqpf::kPolicyOk);
    EXPECT_EQ(devmode.dmCollate, 1);
    EXPECT_EQ(devmode.dmDefaultSource, 3) << "blanks around the equals sign do not count";
    EXPECT_EQ(devmode.dmMediaType, 514u);
    EXPECT_EQ(Zqpf::MapDevmodeValues(nullptr, &devmode), Zqpf::kPolicyNoTable);
    EXPECT_EQ(Zqpf::MapDevmodeValues(table.get(), nullptr), Zqpf::kPolicyNoTable);

    // The start value 9 is no merge value of this table, so the checks below show that the
    // function wrote its output.
    WORD merge = 9;
    EXPECT_EQ(Zqpf::GetMergeFlag(table.get(), kPolicyBin, &merge), Zqpf::kPolicyOk);
    EXPECT_EQ(merge, 0);
    EXPECT_EQ(Zqpf::GetMergeFlag(table.get(), kPolicyCollate, &merge), Zqpf::kPolicyOk);
    EXPECT_EQ(merge, 1);
    // 0 and 5 are real entries, "fields" and "color", just outside the accepted range of 1 to 4;
    // -1 is no entry at all.
    for (INT entry : {0, 5, -1}) {
        SCOPED_TRACE(entry);
        EXPECT_EQ(Zqpf::GetMergeFlag(table.get(), entry, &merge), Zqpf::kPolicyBadEntry);
    }
    EXPECT_EQ(Zqpf::GetMergeFlag(nullptr, kPolicyBin, &merge), Zqpf::kPolicyNoTable);
}

TEST(DevmodeMergePolicyTest, ChangedBinItemsAreThePairsThatDiffer)
{
    // The lines for 15 and 20 each append an item that differs. The line for 7 finds the initial
    // item {7, 7} and points it at 7 again, so its differs flag stays 0.
    const CDevmodeMergePolicy table = Section({u"bin.TRAY1=15", u"bin.MANUAL=20", u"bin.AUTO=7"});
    DWORD count = 0;
    Zqpf::CBinTranslation* pairs = nullptr;
    ASSERT_EQ(Zqpf::GetChangedBinItems(&table, &count, &pairs), Zqpf::kPolicyOk);
    ASSERT_EQ(count, 2u) << "AUTO=7 maps 7 to itself";
    ASSERT_NE(pairs, nullptr);
    // The pairs come in the order of the item list. TRAY1 stands before MANUAL among the bin
    // names, so its item was appended first.
    EXPECT_EQ(pairs[0].driverValue, 1);
    EXPECT_EQ(pairs[0].windowsValue, 15);
    EXPECT_EQ(pairs[1].driverValue, 4);
    EXPECT_EQ(pairs[1].windowsValue, 20);
    // The array belongs to the caller and comes from GlobalAlloc, so GlobalFree has to release it.
    GlobalFree(pairs);

    const CDevmodeMergePolicy none = Section({});
    // The count and the pointer start with values other than 0 and null, so the checks show that
    // both outputs are written when no item differs. The pointer is only overwritten, not
    // followed.
    count = 9;
    pairs = reinterpret_cast<Zqpf::CBinTranslation*>(&count);
    ASSERT_EQ(Zqpf::GetChangedBinItems(&none, &count, &pairs), Zqpf::kPolicyOk);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(pairs, nullptr);
    EXPECT_EQ(Zqpf::GetChangedBinItems(nullptr, &count, &pairs), Zqpf::kPolicyNoTable);
    EXPECT_EQ(Zqpf::GetChangedBinItems(&none, nullptr, &pairs), Zqpf::kPolicyNoTable);
}

TEST(DevmodeMergePolicyTest, ManyTranslationLinesLoadInLinearTime)
{
    // 200,000 distinct paper sources: each appends one item, none is searched for long.
    std::string text = "[DME,1]\r\n";
    // The numbers run from 100000 to 299999. None repeats, and none equals an initial Windows
    // value, the highest of which is 272, so each line takes the appending path.
    for (int i = 0; i < 200000; ++i) text += "bin.TRAY4=" + std::to_string(100000 + i) + "\r\n";
    const CDevmodeMergePolicyPtr table = Load(text);
    ASSERT_NE(table, nullptr);
    // The sum holds only if no line was dropped and none re-pointed an item, which also shows that
    // a section of about 3.6 million characters is read whole.
    EXPECT_EQ(table->entries[kPolicyBin].items.size(), 20u + 200000u);
    // 299999 comes from the last line of the file, and 257 is the driver value of TRAY4. The test
    // measures no time; a search through the items for each line would show as a very long run.
    EXPECT_EQ(Zqpf::MapWindowsValue(table->entries[kPolicyBin], 299999), 257);
}

} // namespace

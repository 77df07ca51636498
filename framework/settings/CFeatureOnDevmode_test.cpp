/*
 * Checks how feature items turn texts into buffer bytes and back, by running tables of cases and
 * short scripted calls against a small description built from text. A fixture parses that
 * description before every test and makes items from hand-filled layout entries, so one feature
 * can be tried with many types and counts. The tests then hand an item a local buffer, as a store
 * would, and compare return values, bytes and texts. Outputs often start with a marker value,
 * which shows whether a refused call left them alone. An item keeps a plain pointer to the
 * description, so it has to die before the fixture does.
 */
#include "framework/settings/CFeatureOnDevmode.h"

#include "framework/foundation/strings.h"
#include "framework/settings/testhelpers/descriptions.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace {

using Zqpf::CFeatureLayoutEntry;
using Zqpf::CFeatureOnDevmode;
using Zqpf::CFeatureOnDevmode_any;
using Zqpf::CFeatureOnDevmode_pickOne;

// Pick numbers its options 1, 5, 6; Restart 1, 2, 10, 11; Clash gives X and Z the number 2, and
// X keeps it.
constexpr std::string_view kText =
    "*Feature: Free {\n  *DefaultOption: Hello\n}\n"
    "*Feature: Pick {\n"
    "  *Option: A\n  *Option: B {\n    *Value: 5\n  }\n  *Option: C\n"
    "}\n"
    "*Feature: Restart {\n"
    "  *Option: A\n  *Option: B\n  *Option: C {\n    *Value: 10\n  }\n  *Option: D\n"
    "}\n"
    "*Feature: Clash {\n"
    "  *Option: X {\n    *Value: 2\n  }\n  *Option: Y {\n    *Value: 1\n  }\n"
    "  *Option: Z\n"
    "}\n"
    "*Feature: Wide {\n"
    "  *Option: Small\n  *Option: Large {\n    *Value: 300\n  }\n"
    "}\n"
    "*Feature: Ranged {\n  *InputType: Integer\n  *MinValue: 1\n  *MaxValue: 9999\n  *DefaultOption: 1\n}\n"
    "*Feature: Signed {\n  *MinValue: -5\n  *MaxValue: 0x10\n  *DefaultOption: 0\n}\n"
    "*Feature: Unbounded {\n  *MinValue: low\n  *DefaultOption: 0\n}\n";

// Not zero, so an item that ignored its offset would write into the bytes in front and be noticed.
// Being odd, it also puts values of two, four and eight bytes at an odd distance from the start of
// the buffer.
constexpr DWORD kOffset = 3;
// Guard pattern for the bytes around an item. No expected value in the tables contains it, so a
// guard byte cannot be mistaken for written data.
constexpr BYTE kUntouched = 0xEE;

// Owns the description and builds items on it. The description is made anew for each test, so
// nothing an item caches or changes carries over from one test to the next.
class CFeatureOnDevmodeTest : public ::testing::Test
{
protected:
    void SetUp() override { m_d = plvtest::DescriptionFromText(kText); }

    // Fills a layout entry by hand: the references come from the description, while type, count
    // and offset come from the caller. That lets "Free" serve as a SHORT in one row and a STR in
    // another. `feature` has to be one of the names in kText.
    CFeatureLayoutEntry Entry(const char* feature, BYTE type, WORD count, bool pickOne) const
    {
        CFeatureLayoutEntry e;
        e.featureIndex = static_cast<INT32>(plvtest::FeatureIndex(*m_d, feature));
        // An EXPECT and not an ASSERT, because a fatal gtest assertion can only stand in a
        // function returning void. After a failure the entry is still returned, and the feature
        // name in the message tells which row asked for it.
        EXPECT_TRUE(
            Zqpf::CFeatureDataCache::ReadReferences(*m_d, DWORD(e.featureIndex), &e.defaultRef, &e.orderRef))
            << feature;
        e.count = count;
        e.offset = kOffset;
        // Looked up by the bare type id, before the pick-one bit is joined to it in the next step.
        e.elementSize = Zqpf::GetFeatureDataElementSize(type);
        // The id takes the low six bits of the type byte, so the flag can be OR-ed in without
        // changing what GetType answers.
        e.type = static_cast<BYTE>(type | (pickOne ? Zqpf::kDataTypePickOne : 0));
        return e;
    }
    // The one flag sets the entry's pick-one bit and also chooses the class, so the two cannot
    // disagree. The item copies the entry, which may therefore be a local here. The description is
    // passed as a raw pointer, so the returned item must not outlive the fixture.
    std::unique_ptr<CFeatureOnDevmode> Item(const char* feature, BYTE type, WORD count, bool pickOne) const
    {
        const CFeatureLayoutEntry e = Entry(feature, type, count, pickOne);
        if (pickOne) return std::make_unique<CFeatureOnDevmode_pickOne>(m_d.get(), e);
        return std::make_unique<CFeatureOnDevmode_any>(m_d.get(), e);
    }

    // The sole owner. Items built by Item hold only the raw pointer, and the tests keep them in
    // locals that end before this member is destroyed.
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_d;
};

// Every value type through both item kinds: the bytes a text leaves in the buffer at the item's
// offset, and the text they read back as. A refused text writes nothing.
TEST_F(CFeatureOnDevmodeTest, TextsRoundTripThroughTheBytesOfEveryType)
{
    using namespace Zqpf;
    // `bytes` does two jobs: its length is the size the item must report, and its content is what
    // the slot must hold afterwards. In a refused row the content is all zero, the state of the
    // slot before the call.
    struct Row
    {
        const char* name;
        const char* feature; // "Free" for free values
        BYTE type;
        WORD count;
        const char* text;
        bool accepted;
        std::vector<BYTE> bytes; // the value's bytes after the write
        const char* readBack;    // null: no text
    };
    // Bytes are listed lowest first: -2 as a SHORT is 0xFFFE, hence FE FF; 1.5 as a FLOAT is
    // 0x3FC00000, hence 00 00 C0 3F; option 300 in a WORD is 0x012C, hence 2C 01. A refused row
    // still has a text to read back when zero bytes form one, such as "0" or the empty text. For a
    // pick-one it is null, since no option here has the number 0. In Clash, Y takes 1, so Z would
    // count on to 2, which X already holds.
    const std::vector<Row> rows = {
        {"CHAR text", "Free", kDataTypeChar, 8, "Hello", true, {'H', 'e', 'l', 'l', 'o', 0, 0, 0}, "Hello"},
        {"CHAR text too long for its slot is refused, not cut",
         "Free",
         kDataTypeChar,
         4,
         "Hello",
         false,
         {0, 0, 0, 0},
         ""},
        {"CHAR text that just fits", "Free", kDataTypeChar, 4, "Hel", true, {'H', 'e', 'l', 0}, "Hel"},
        {"CHAR of one element holds only the terminator", "Free", kDataTypeChar, 1, "", true, {0}, ""},
        {"CHAR of one element refuses a character", "Free", kDataTypeChar, 1, "x", false, {0}, ""},
        {"SHORT negative", "Free", kDataTypeShort, 1, "-2", true, {0xFE, 0xFF}, "-2"},
        {"SHORT refuses a number beyond 16 bits, not wrapped",
         "Free",
         kDataTypeShort,
         1,
         "70000",
         false,
         {0, 0},
         "0"},
        {"SHORT smallest", "Free", kDataTypeShort, 1, "-32768", true, {0x00, 0x80}, "-32768"},
        {"SHORT refuses one below its smallest", "Free", kDataTypeShort, 1, "-32769", false, {0, 0}, "0"},
        {"SHORT refuses trailing junk", "Free", kDataTypeShort, 1, "12x", false, {0, 0}, "0"},
        {"LONG smallest", "Free", kDataTypeLong, 1, "-2147483648", true, {0, 0, 0, 0x80}, "-2147483648"},
        {"LONG refuses an overflow", "Free", kDataTypeLong, 1, "2147483648", false, {0, 0, 0, 0}, "0"},
        {"LONG array holds no number",
         "Free",
         kDataTypeLong,
         2,
         "1",
         false,
         {0, 0, 0, 0, 0, 0, 0, 0},
         nullptr},
        {"FLOAT", "Free", kDataTypeFloat, 1, "1.5", true, {0, 0, 0xC0, 0x3F}, "1.500000"},
        {"FLOAT of no number is 0", "Free", kDataTypeFloat, 1, "abc", true, {0, 0, 0, 0}, "0.000000"},
        {"DOUBLE after blanks",
         "Free",
         kDataTypeDouble,
         1,
         " -0.25",
         true,
         {0, 0, 0, 0, 0, 0, 0xD0, 0xBF},
         "-0.250000"},
        {"BOOL lower-case false is true", "Free", kDataTypeBool, 1, "false", true, {1}, "True"},
        {"BOOL False", "Free", kDataTypeBool, 1, "False", true, {0}, "False"},
        {"BIT has no bytes", "Free", kDataTypeBit, 1, "1", false, {}, nullptr},
        {"BYTE refuses a number beyond 8 bits", "Free", kDataTypeByte, 1, "300", false, {0}, "0"},
        {"BYTE largest", "Free", kDataTypeByte, 1, "255", true, {255}, "255"},
        {"BYTE array from hexadecimal",
         "Free",
         kDataTypeByte,
         4,
         "0a0B",
         true,
         {0x0A, 0x0B, 0, 0},
         "0a0b0000"},
        {"BYTE array, an odd last digit",
         "Free",
         kDataTypeByte,
         4,
         "abc",
         true,
         {0xAB, 0x0C, 0, 0},
         "ab0c0000"},
        {"BYTE array too long for its slot",
         "Free",
         kDataTypeByte,
         4,
         "0102030405",
         false,
         {0, 0, 0, 0},
         "00000000"},
        {"BYTE array refuses a bad digit", "Free", kDataTypeByte, 4, "zz", false, {0, 0, 0, 0}, "00000000"},
        {"BYTE array cleared by the empty text", "Free", kDataTypeByte, 2, "", true, {0, 0}, "0000"},
        {"WORD largest", "Free", kDataTypeWord, 1, "65535", true, {0xFF, 0xFF}, "65535"},
        {"WORD refuses 65536, not wrapped to 0", "Free", kDataTypeWord, 1, "65536", false, {0, 0}, "0"},
        {"WORD refuses a sign", "Free", kDataTypeWord, 1, "-1", false, {0, 0}, "0"},
        {"DWORD largest",
         "Free",
         kDataTypeDword,
         1,
         "4294967295",
         true,
         {0xFF, 0xFF, 0xFF, 0xFF},
         "4294967295"},
        {"STR", "Free", kDataTypeStr, 4, "ab", true, {'a', 0, 'b', 0, 0, 0, 0, 0}, "ab"},
        {"STR too long for its slot is refused, not cut",
         "Free",
         kDataTypeStr,
         4,
         "abcd",
         false,
         {0, 0, 0, 0, 0, 0, 0, 0},
         ""},
        {"STR that just fits", "Free", kDataTypeStr, 4, "abc", true, {'a', 0, 'b', 0, 'c', 0, 0, 0}, "abc"},
        {"STR beyond ASCII", "Free", kDataTypeStr, 2, "\xC3\xA9", true, {0xE9, 0, 0, 0}, "\xC3\xA9"},
        {"STR counts a character beyond the BMP as two units",
         "Free",
         kDataTypeStr,
         3,
         "a\xF0\x9F\x98\x80",
         false,
         {0, 0, 0, 0, 0, 0},
         ""},
        {"STR holds a surrogate pair whole",
         "Free",
         kDataTypeStr,
         4,
         "a\xF0\x9F\x98\x80",
         true,
         {'a', 0, 0x3D, 0xD8, 0x00, 0xDE, 0, 0},
         "a\xF0\x9F\x98\x80"},
        {"STR converts ill-formed UTF-8 as the system does",
         "Free",
         kDataTypeStr,
         4,
         "\xFF",
         true,
         {0xFD, 0xFF, 0, 0, 0, 0, 0, 0},
         "\xEF\xBF\xBD"},
        {"STR of no element takes no text and reads empty", "Free", kDataTypeStr, 0, "a", false, {}, ""},

        {"pick-one CHAR", "Pick", kDataTypeChar, 1, "B", true, {5}, "B"},
        {"pick-one SHORT", "Pick", kDataTypeShort, 1, "C", true, {6, 0}, "C"},
        {"pick-one LONG", "Pick", kDataTypeLong, 1, "A", true, {1, 0, 0, 0}, "A"},
        {"pick-one BOOL", "Pick", kDataTypeBool, 1, "B", true, {5}, "B"},
        {"pick-one BYTE", "Pick", kDataTypeByte, 1, "C", true, {6}, "C"},
        {"pick-one WORD", "Pick", kDataTypeWord, 1, "A", true, {1, 0}, "A"},
        {"pick-one DWORD", "Pick", kDataTypeDword, 1, "C", true, {6, 0, 0, 0}, "C"},
        {"pick-one unknown option", "Pick", kDataTypeByte, 1, "Z", false, {0}, nullptr},
        {"pick-one keywords compare with case", "Pick", kDataTypeByte, 1, "a", false, {0}, nullptr},
        {"pick-one BIT holds no option", "Pick", kDataTypeBit, 1, "A", false, {}, nullptr},
        {"pick-one FLOAT holds no option", "Pick", kDataTypeFloat, 1, "A", false, {0, 0, 0, 0}, nullptr},
        {"pick-one STR holds no option", "Pick", kDataTypeStr, 2, "A", false, {0, 0, 0, 0}, nullptr},
        {"pick-one numbering restarts at a value", "Restart", kDataTypeByte, 1, "D", true, {11}, "D"},
        {"pick-one numbering before a value", "Restart", kDataTypeByte, 1, "B", true, {2}, "B"},
        {"pick-one number taken by an earlier option", "Clash", kDataTypeByte, 1, "Z", false, {0}, nullptr},
        {"pick-one option numbered by its value", "Clash", kDataTypeByte, 1, "X", true, {2}, "X"},
        {"pick-one refuses an option whose number its element cannot hold",
         "Wide",
         kDataTypeByte,
         1,
         "Large",
         false,
         {0},
         nullptr},
        {"pick-one of a wider element holds it",
         "Wide",
         kDataTypeWord,
         1,
         "Large",
         true,
         {0x2C, 0x01},
         "Large"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Compared as a string_view, so the characters decide; comparing two char pointers would
        // compare addresses.
        const bool pickOne = std::string_view(row.feature) != "Free";
        const auto item = Item(row.feature, row.type, row.count, pickOne);
        // Fatal, because the ranges below are computed from row.bytes.size(). With a different
        // item size the guard check would look at the wrong bytes. A failure here ends the whole
        // test, not only this row.
        ASSERT_EQ(item->GetByteSize(), row.bytes.size());
        // The widest value in the table takes 8 bytes, so it ends at byte 11 and leaves at least
        // 21 guard bytes behind it.
        std::array<BYTE, 32> buffer;
        buffer.fill(kUntouched);
        // Only the item's own slot is zeroed. A refused text must leave these zeros, and they are
        // also what GetText reads afterwards in such a row.
        std::fill_n(buffer.begin() + kOffset, row.bytes.size(), BYTE(0));
        EXPECT_EQ(item->SetText(buffer.data(), row.text), row.accepted);
        EXPECT_EQ(std::vector<BYTE>(buffer.begin() + kOffset, buffer.begin() + kOffset + row.bytes.size()),
                  row.bytes);
        // Covers bytes 0 to 2 in front of the slot and everything after it. For a row without
        // bytes, such as BIT, that is the entire buffer.
        for (size_t i = 0; i < buffer.size(); ++i) {
            if (i < kOffset || i >= kOffset + row.bytes.size()) {
                EXPECT_EQ(buffer[i], kUntouched) << "byte " << i;
            }
        }
        // The marker shows that a failing GetText does not touch the pointer. On success the text
        // belongs to the item, which lives until the end of this pass.
        const char* text = "untouched";
        EXPECT_EQ(item->GetText(buffer.data(), &text), row.readBack != nullptr);
        EXPECT_STREQ(text, row.readBack ? row.readBack : "untouched");
    }
}

// Reading a stored number that no option carries, and a pick-one of a negative number.
TEST_F(CFeatureOnDevmodeTest, PickOneReadsOnlyNumbersItsOptionsCarry)
{
    const auto item = Item("Pick", Zqpf::kDataTypeByte, 1, true);
    std::array<BYTE, 8> buffer{};
    const char* text = "untouched";
    // With the options numbered 1, 5 and 6, 0 lies below the first, 2 is what B would have had
    // without its "*Value:", and 7 is one past the last.
    for (BYTE stored : {0, 2, 7}) {
        buffer[kOffset] = stored;
        EXPECT_FALSE(item->GetText(buffer.data(), &text)) << int(stored);
    }
    EXPECT_STREQ(text, "untouched");
    // The same item and buffer with a number that B carries, which shows that the refusals above
    // came from the stored number alone.
    buffer[kOffset] = 5;
    ASSERT_TRUE(item->GetText(buffer.data(), &text));
    EXPECT_STREQ(text, "B");
    // "A" is a valid option, so only the missing buffer can be the reason for the refusal.
    EXPECT_FALSE(item->SetText(nullptr, "A")) << "no buffer";
    EXPECT_FALSE(item->GetText(nullptr, &text));
}

// The typed accessors refuse what does not fit the type and count, and sign- or zero-extend.
TEST_F(CFeatureOnDevmodeTest, TypedAccessorsKeepToTheirTypesAndWidths)
{
    using namespace Zqpf;
    // Shared by the items below, which all sit at the same offset and overwrite one another. Each
    // reading therefore has to follow its own item's write.
    std::array<BYTE, 16> buffer{};
    const auto shortItem = Item("Free", kDataTypeShort, 1, false);
    // -300 is stored as 0xFED4. Read back without sign extension it would come out as 65236.
    EXPECT_TRUE(shortItem->SetInt(buffer.data(), -300));
    INT32 i = 0;
    ASSERT_TRUE(shortItem->GetInt(buffer.data(), &i));
    EXPECT_EQ(i, -300);
    DWORD u = 7;
    EXPECT_FALSE(shortItem->SetUnsigned(buffer.data(), 1)) << "SHORT is signed";
    EXPECT_FALSE(shortItem->GetUnsigned(buffer.data(), &u));
    EXPECT_EQ(u, 7u);

    const auto byteItem = Item("Free", kDataTypeByte, 1, false);
    // The typed writer keeps the low byte: 300 is 0x12C, and 0x2C is 44. SetText refuses the same
    // number as a text, so range checks belong to the text level.
    EXPECT_TRUE(byteItem->SetUnsigned(buffer.data(), 300));
    ASSERT_TRUE(byteItem->GetUnsigned(buffer.data(), &u));
    EXPECT_EQ(u, 44u);
    EXPECT_FALSE(byteItem->SetInt(buffer.data(), 1));

    const auto charItem = Item("Free", kDataTypeChar, 1, false);
    // Written by hand, so the reading is tested apart from any writer. Zero extension would give
    // 128.
    buffer[kOffset] = 0x80;
    ASSERT_TRUE(charItem->GetInt(buffer.data(), &i));
    EXPECT_EQ(i, -128) << "CHAR is sign-extended";

    const auto floatItem = Item("Free", kDataTypeFloat, 1, false);
    double d = 0;
    EXPECT_TRUE(floatItem->SetFloat(buffer.data(), 0.5));
    ASSERT_TRUE(floatItem->GetFloat(buffer.data(), &d));
    // Exact comparison is fine because 0.5 has an exact 4-byte float form; a value such as 0.1
    // would change on its way through the float.
    EXPECT_EQ(d, 0.5);
    // A DWORD is four bytes wide like a FLOAT, so it is the type and not the size that is refused.
    EXPECT_FALSE(Item("Free", kDataTypeDword, 1, false)->SetFloat(buffer.data(), 1.0));

    const auto strItem = Item("Free", kDataTypeStr, 3, false);
    // Five units with the NUL, 10 bytes, for an item of three units, 6 bytes. The copy stops after
    // "xyz", so the slot ends without a terminator.
    const WCHAR text[] = u"xyz!";
    EXPECT_TRUE(strItem->SetString(buffer.data(), text, sizeof(text))) << "cut to the item's bytes";
    // Filled with ones so that clearing shows: GetString clears all 10 bytes and then copies the
    // item's 6.
    WCHAR out[5] = {1, 1, 1, 1, 1};
    ASSERT_TRUE(strItem->GetString(buffer.data(), out, sizeof(out)));
    // The explicit length of 4 keeps the NUL in the comparison; built from the pointer alone, the
    // expected string would end at "xyz".
    EXPECT_EQ(std::u16string(out, 4), std::u16string(u"xyz\0", 4)) << "the rest of the output is cleared";
    EXPECT_FALSE(byteItem->SetString(buffer.data(), text, sizeof(text))) << "STR only";
}

// What a set from outside must fit, and the limit named when it does not: the type's size, the
// count of a text or byte string, the description's range of a number, the options of a
// pick-one. Nothing is written.
TEST_F(CFeatureOnDevmodeTest, CheckTextNamesTheLimitOfWhatDoesNotFit)
{
    using namespace Zqpf;
    // `limit` also carries the verdict: null means that CheckText must accept the text, anything
    // else that it must refuse it with exactly this wording.
    struct Row
    {
        const char* name;
        const char* feature;
        BYTE type;
        WORD count;
        bool pickOne;
        const char* text;
        const char* limit; // null: accepted
    };
    const char* kCopies = "a whole number from 1 to 9999";
    // The range offered is the overlap of the type's range and the description's: 1 to 9999 stays
    // whole in a WORD but becomes 1 to 255 in a BYTE, and a maximum of 0x10 is reported as 16.
    // Several texts refused here are taken by SetText: the empty number, which it stores as 0, the
    // odd digits "abc", which it stores as AB 0C, and ill-formed UTF-8, which it converts.
    const std::vector<Row> rows = {
        {"in range", "Ranged", kDataTypeWord, 1, false, "9999", nullptr},
        {"above the description's range", "Ranged", kDataTypeWord, 1, false, "10000", kCopies},
        {"below it", "Ranged", kDataTypeWord, 1, false, "0", kCopies},
        {"beyond the type, not wrapped", "Ranged", kDataTypeWord, 1, false, "65536", kCopies},
        {"an empty number", "Ranged", kDataTypeWord, 1, false, "", kCopies},
        {"not a number", "Ranged", kDataTypeWord, 1, false, "12a", kCopies},
        {"the range narrows to the type", "Ranged", kDataTypeByte, 1, false, "256",
         "a whole number from 1 to 255"},
        {"a negative and a hexadecimal limit", "Signed", kDataTypeShort, 1, false, "-6",
         "a whole number from -5 to 16"},
        {"within them", "Signed", kDataTypeShort, 1, false, "-5", nullptr},
        {"a limit that is no number is none", "Unbounded", kDataTypeDword, 1, false, "4294967295", nullptr},
        {"the type alone", "Free", kDataTypeShort, 1, false, "32768", "a whole number from -32768 to 32767"},
        {"a text of the count less one", "Free", kDataTypeStr, 16, false, "123456789012345", nullptr},
        {"a text one longer", "Free", kDataTypeStr, 16, false, "1234567890123456",
         "a text of at most 15 characters"},
        {"a narrow text", "Free", kDataTypeChar, 4, false, "abcd", "a text of at most 3 bytes"},
        {"text that is not UTF-8", "Free", kDataTypeStr, 16, false, "\xC3", "a text in UTF-8"},
        {"a byte string that fits", "Free", kDataTypeByte, 4, false, "0a0b0c0d", nullptr},
        {"a byte string too long", "Free", kDataTypeByte, 4, false, "0a0b0c0d0e",
         "a byte string of at most 4 bytes, two hexadecimal digits a byte"},
        {"an odd number of digits", "Free", kDataTypeByte, 4, false, "abc",
         "a byte string of at most 4 bytes, two hexadecimal digits a byte"},
        {"not hexadecimal", "Free", kDataTypeByte, 4, false, "zz",
         "a byte string of at most 4 bytes, two hexadecimal digits a byte"},
        {"an option", "Pick", kDataTypeByte, 1, true, "B", nullptr},
        {"no option", "Pick", kDataTypeByte, 1, true, "D", "one of its options: A, B, C"},
        {"an option the element cannot hold is not offered", "Wide", kDataTypeByte, 1, true, "Large",
         "one of its options: Small"},
        {"a type that holds no value", "Free", kDataTypeBit, 1, false, "1", "no value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        const auto item = Item(row.feature, row.type, row.count, row.pickOne);
        // Set again for each row, so a message left by the row before cannot pass for this row's
        // answer. An accepted text must leave it as it is.
        std::string limit = "untouched";
        EXPECT_EQ(item->CheckText(row.text, &limit), row.limit == nullptr);
        EXPECT_EQ(limit, row.limit ? row.limit : "untouched");
        // CheckText is given no buffer, so the load state is what it could still alter; a check
        // must not make a store believe that the value was loaded.
        EXPECT_FALSE(item->IsLoaded()) << "a check changes nothing";
    }
}

// Follows one item through its load states and its default, then looks at the size and flag
// answers. The order matters for the default: it is first read from the description and only then
// replaced.
TEST_F(CFeatureOnDevmodeTest, NewItemsAreNotLoadedAndKnowTheirDefaultsAndFlags)
{
    using namespace Zqpf;
    const auto free = Item("Free", kDataTypeStr, 8, false);
    EXPECT_FALSE(free->IsLoaded());
    EXPECT_EQ(free->GetState(), CFeatureOnDevmode::kStateNotLoaded);
    // Stands in for a store, which sets the state after putting a value in the buffer. Any state
    // other than kStateNotLoaded counts as loaded.
    free->SetState(CFeatureOnDevmode::kStateChanged);
    EXPECT_TRUE(free->IsLoaded());
    free->ResetState();
    EXPECT_FALSE(free->IsLoaded());

    std::string text;
    ASSERT_TRUE(free->GetDefaultOption(&text));
    EXPECT_EQ(text, "Hello") << "*DefaultOption:";
    // The default has already been fetched and kept by now, so this shows that a replacement also
    // wins over the kept text.
    free->SetDefaultText("Other");
    ASSERT_TRUE(free->GetDefaultOption(&text));
    EXPECT_EQ(text, "Other");
    // The item is a temporary, but the answer is copied into `text` and remains valid after it is
    // gone.
    ASSERT_TRUE(Item("Restart", kDataTypeByte, 1, true)->GetDefaultOption(&text));
    EXPECT_EQ(text, "A") << "the first option without *DefaultOption:";

    EXPECT_EQ(free->GetCount(), 8u);
    // The count of a STR is in UTF-16 units of two bytes, so 8 units make 16 bytes.
    EXPECT_EQ(free->GetByteSize(), 16u);
    EXPECT_EQ(free->GetOffset(), kOffset);
    EXPECT_EQ(free->GetType(), kDataTypeStr);

    CFeatureLayoutEntry secret = Entry("Free", kDataTypeByte, 4, false);
    // Item has no parameter for this bit, so the entry is changed by hand and the items are
    // constructed directly. The type id underneath is still BYTE, which is why the item also
    // answers as a byte array.
    secret.type |= kDataTypeEncrypt;
    const CFeatureOnDevmode_any any(m_d.get(), secret);
    EXPECT_TRUE(any.IsEncrypted());
    EXPECT_TRUE(any.IsByteArray());
    EXPECT_FALSE(Item("Free", kDataTypeByte, 1, false)->IsByteArray());
    // `any` holds its own copy of the entry and is not affected. The pick-one item built next gets
    // the encrypt bit and a count of 4 as well, yet must answer false to both questions, because
    // its class does not consult the entry for them.
    secret.type |= kDataTypePickOne;
    const CFeatureOnDevmode_pickOne pick(m_d.get(), secret);
    EXPECT_FALSE(pick.IsEncrypted()) << "pick-one values are never scrambled";
    EXPECT_FALSE(pick.IsByteArray());
}

} // namespace

/*
 * Checks the declared settings at two levels over one fixture description. The first tests query
 * CDdmFeature directly for what is declared and how options map to numbers; the later ones go
 * through the manager's settings interface, which finds the adapter for an identifier and reads or
 * writes the feature's option. Writes are mostly checked against the option text in the model as
 * well, since a mistake made alike in reading and writing would cancel out in a round trip.
 */
#include "framework/ddm/CDdmFeature.h"

#include "framework/ddm/CDdmAdapter_SimpleMap.h"
#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <string>
#include <vector>

namespace {

using Zqpf::CDdmFeature;

// The test framework makes a new object of this class for each test, so options written in one
// test do not carry over to the next. A test has to call Build before it uses the manager; the
// reference it gets points into m_model and is good until the test ends.
class CDdmFeatureTest : public ::testing::Test
{
protected:
    Zqpf::CDeviceModelMgrDdm& Build(const std::string& pdlKind = "PCL", DWORD stamp = 0x4446)
    {
        // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(m_model.Build(plvtest::DdmFixtureText(pdlKind, "0x7C5"), stamp));
        return m_model.Manager();
    }

    plvtest::CFixtureDdm m_model;
};

TEST_F(CDdmFeatureTest, ServesTheDeclarationsThatNameANumberAndAKnownInput)
{
    struct Row
    {
        const char* name;
        WORD id;
        const char* feature; // null: not served
        INT kind;
        INT byteSize;
    };
    // The numbers work out as follows: 0x146 is 326, 0x1000C loses its top bits and leaves 12, and
    // 70000 - 65536 is 4464. DWORD(2) is two times 4 bytes, and STR(16) is 16 wide characters of 2
    // bytes, so 32.
    const Row rows[] = {
        {"the paper size, with no *DataType:", 8, "PaperSize", Zqpf::kDdmInputPickOne, 4},
        {"hexadecimal 0x146, a WORD", 326, "Stapling", Zqpf::kDdmInputPickOne, 2},
        {"0x1000C cut to 16 bits", 12, "CopyCount", Zqpf::kDdmInputInteger, 2},
        {"70000 cut to 16 bits", 70000 & 0xFFFF, "Density", Zqpf::kDdmInputInteger, 4},
        {"DWORD(2)", 462, "Wide", Zqpf::kDdmInputInteger, 8},
        {"STR(16)", 297, "Title", Zqpf::kDdmInputText, 32},
        {"a LOGFONT of 92 bytes", 304, "TitleFont", Zqpf::kDdmInputLogfont, 92},
        {"a LOGFONT larger than a wide LOGFONT", 357, nullptr, 0, 0},
        {"8210 while the language is not PS", 8210, "Language", Zqpf::kDdmInputPickOne, 4},
        {"an unknown *InputType:", 460, nullptr, 0, 0},
        {"no *InputType:", 461, nullptr, 0, 0},
        {"a number that cuts to 0", 0, nullptr, 0, 0},
    };
    CDdmFeature declared(&Build());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::string feature;
        INT kind = -1;
        INT byteSize = -1;
        // Ends the test on a wrong answer, because the values compared below mean nothing unless
        // the lookup went as expected.
        ASSERT_EQ(declared.GetValueInfo(row.id, feature, &kind, &byteSize), row.feature != nullptr);
        if (!row.feature) continue;
        EXPECT_EQ(feature, row.feature);
        EXPECT_EQ(kind, row.kind);
        EXPECT_EQ(byteSize, row.byteSize);
    }
    std::list<WORD> ids;
    declared.AppendIds(ids, Zqpf::kDdmInputAll);
    // The whole set, including 264 and 299, which have no row above, so a declaration served by
    // mistake would show up here.
    EXPECT_EQ(ids, (std::list<WORD>{8, 12, 264, 297, 299, 304, 326, 462, 4464, 8210})) << "ascending";
    ids.assign({1});
    declared.AppendIds(ids, Zqpf::kDdmInputText);
    EXPECT_EQ(ids, (std::list<WORD>{1, 297, 299})) << "appended, of one kind";
}

TEST_F(CDdmFeatureTest, TheFirstOfTwoFeaturesWithOneNumberIsServed)
{
    CDdmFeature declared(&Build());
    std::string feature;
    // Null is allowed for the kind and the byte size when only the feature is wanted.
    ASSERT_TRUE(declared.GetValueInfo(326, feature, nullptr, nullptr));
    EXPECT_EQ(feature, "Stapling") << "not StaplingAgain, declared later";
}

TEST_F(CDdmFeatureTest, PostScriptDoesNotServe8210)
{
    CDdmFeature declared(&Build("PS", 0x4447));
    std::string feature;
    EXPECT_FALSE(declared.GetValueInfo(8210, feature, nullptr, nullptr));
    // Shows that the language removes the one identifier and not the declarations as a whole.
    EXPECT_TRUE(declared.GetValueInfo(326, feature, nullptr, nullptr));
}

TEST_F(CDdmFeatureTest, ValueListsAndNumbersOfOptions)
{
    CDdmFeature declared(&Build());
    struct Row
    {
        const char* name;
        WORD id;
        bool listed;
        std::list<INT32> values;
    };
    // The expected lists follow option order and are not sorted: the paper sizes give 9 before 1.
    // The repeated 3 comes from two options that share the number.
    const std::vector<Row> rows = {
        {"PickOne: the numbers in option order, an option without one adds none", 326, true, {0, 2, 3, 3}},
        {"the paper sizes by their form numbers, not their *DdmMap:", 8, true, {9, 1}},
        {"Integer: minimum and maximum", 12, true, {1, 99}},
        {"Integer without *MaxValue:", 4464, false, {}},
        {"a text", 297, false, {}},
        {"a LOGFONT", 304, false, {}},
        {"not declared", 460, false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The 42 must be gone in the refused rows too, since the list is cleared before the
        // identifier is looked up.
        std::list<INT32> values{42};
        EXPECT_EQ(declared.GetValueList(row.id, values), row.listed);
        EXPECT_EQ(values, row.values) << "cleared first";
    }

    std::string option;
    EXPECT_TRUE(declared.IntToOption(326, 3, option));
    EXPECT_EQ(option, "Right") << "the first option of the number";
    EXPECT_FALSE(declared.IntToOption(326, 7, option));
    EXPECT_FALSE(declared.IntToOption(460, 0, option));
    INT number = -1;
    EXPECT_TRUE(declared.OptionToInt(326, "Left", &number));
    EXPECT_EQ(number, 2);
    EXPECT_FALSE(declared.OptionToInt(326, "Saddle", &number)) << "an option without a number";
    EXPECT_FALSE(declared.OptionToInt(12, "5", &number)) << "not PickOne";
}

// The generic adapter over the same declarations, through the manager.
TEST_F(CDdmFeatureTest, TheDeclaredSettingsReadAndWriteThroughTheManager)
{
    Zqpf::CDeviceModelMgrDdm& manager = Build();
    // Makes sure that the generic adapter answers 326; with another one in front, the checks below
    // would test that one instead.
    ASSERT_NE(dynamic_cast<Zqpf::CDdmAdapter_SimpleMap*>(manager.FindAdapter(326)), nullptr);
    INT value = -1;
    EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, 326, &value), S_OK);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(manager.SetDdmIntValue(nullptr, 0, 326, 3), S_OK);
    EXPECT_EQ(m_model.Option("Stapling"), "Right");
    EXPECT_EQ(manager.SetDdmIntValue(nullptr, 0, 326, 7), E_FAIL) << "no option has 7";
    EXPECT_EQ(m_model.Option("Stapling"), "Right");
    // Set by name, because an option without a number cannot be reached through SetDdmIntValue.
    // Reading it then has to fail instead of giving some number that stands for another option.
    ASSERT_EQ(manager.SetOptionString("Stapling", "Saddle"), S_OK);
    EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, 326, &value), E_FAIL) << "the current option has no number";

    EXPECT_EQ(manager.SetDdmIntValue(nullptr, 0, 12, 42), S_OK);
    EXPECT_EQ(m_model.Option("CopyCount"), "42");
    EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, 12, &value), S_OK);
    EXPECT_EQ(value, 42);
    // Declared as DWORD(2), so 8 bytes, which an INT cannot hold.
    EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, 462, &value), E_FAIL) << "wider than 32 bits";
    EXPECT_EQ(manager.SetDdmIntValue(nullptr, 0, 297, 1), E_FAIL) << "a text takes no number";

    // The paper size by its form number.
    EXPECT_EQ(manager.SetDdmIntValue(nullptr, 0, 8, 1), S_OK);
    EXPECT_EQ(m_model.Option("PaperSize"), "Letter");
    EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, 8, &value), S_OK);
    EXPECT_EQ(value, 1);

    INT kind = -1;
    // STR(16) takes 32 bytes, and the size of a text is reported in characters, so 16.
    EXPECT_EQ(manager.GetDdmDataType(297, &kind), 16u);
    EXPECT_EQ(kind, Zqpf::kDdmKindString);
    EXPECT_EQ(manager.GetDdmDataType(304, &kind), 60u) << "a LOGFONT crosses as the ANSI form";
    EXPECT_EQ(kind, Zqpf::kDdmKindLogFont);
    EXPECT_EQ(manager.GetDdmDataType(12, &kind), 4u);
    EXPECT_EQ(kind, Zqpf::kDdmKindInteger);
}

TEST_F(CDdmFeatureTest, TextsKeepTheirCapacityAndSecretsStayInside)
{
    Zqpf::CDeviceModelMgrDdm& manager = Build();
    // The capacity of 16 characters and one more byte. A text of full length is copied without a
    // terminator, and the zero in the last byte then ends it.
    char buffer[17] = {};
    DWORD length = sizeof(buffer);
    EXPECT_EQ(manager.GetDdmData(nullptr, 0, 297, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "Draft");
    EXPECT_EQ(manager.SetDdmData(nullptr, 0, 297, "Confidential", 12), S_OK);
    EXPECT_EQ(m_model.Option("Title"), "Confidential");
    // One character above the capacity of 16; the option checked next must still hold the text
    // written before.
    EXPECT_EQ(manager.SetDdmData(nullptr, 0, 297, "Seventeen letters", 17), E_FAIL);
    EXPECT_EQ(m_model.Option("Title"), "Confidential");

    // An encrypted feature's value never leaves the driver; a write still reaches it.
    LPCWSTR text = nullptr;
    ASSERT_EQ(manager.GetDdmDataNode(nullptr, 0, 299, &text), S_OK);
    EXPECT_EQ(std::u16string(text), u"");
    length = sizeof(buffer);
    // The buffer still holds "Draft" from the first read, so an empty text here shows that the
    // call wrote the terminator and did not just leave the buffer alone.
    EXPECT_EQ(manager.GetDdmData(nullptr, 0, 299, buffer, &length), S_OK);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(manager.SetDdmData(nullptr, 0, 299, "1234", 4), S_OK);
    EXPECT_EQ(m_model.Option("Pin"), "1234");
}

// A number kept encrypted (a PIN) never leaves the driver either: it reads as 0 whatever is
// stored, and a write still reaches it.
TEST(CDdmFeatureSecretTest, AnEncryptedNumberReadsAsZero)
{
    // Builds its own model, because the fixture text gets one more feature appended. The default
    // of that feature is 4711, not 0, so a 0 read back cannot be the stored number.
    plvtest::CFixtureDdm model;
    ASSERT_TRUE(model.Build(plvtest::DdmFixtureText("PCL", "0x7C5") +
                                "*Feature: AccountPin\n{\n    *OEMDataType: TEMPORARY\n    *DdmMap: 470\n"
                                "    *InputType: Integer\n    *DataType: DWORD\n    *Security: Encrypt\n"
                                "    *MinValue: 0\n    *MaxValue: 99999999\n    *DefaultOption: 4711\n}\n",
                            0x4447));
    Zqpf::CDeviceModelMgrDdm& manager = model.Manager();
    struct Row
    {
        const char* name;
        WORD id;
        INT expected;
    };
    // The plain number shows that the 0 belongs to the encrypted feature and is not what each
    // integer reads as.
    const Row rows[] = {{"the encrypted number", 470, 0}, {"a plain number beside it", 12, 1}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        INT value = -1;
        EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, row.id, &value), S_OK);
        EXPECT_EQ(value, row.expected);
    }
    // Reading hid the number but did not change it: the model still holds the default.
    EXPECT_EQ(model.Option("AccountPin"), "4711");
    EXPECT_EQ(manager.SetDdmIntValue(nullptr, 0, 470, 1234), S_OK);
    EXPECT_EQ(model.Option("AccountPin"), "1234");
    INT value = -1;
    // Reads 0 after the write as well, so a caller cannot confirm through this interface what it
    // has stored.
    EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, 470, &value), S_OK);
    EXPECT_EQ(value, 0);
}

TEST_F(CDdmFeatureTest, LogFontsRoundTripAndRefuseFaceNamesThatDoNotFit)
{
    Zqpf::CDeviceModelMgrDdm& manager = Build();
    // Zeroed, so that the bytes behind the face name are defined; the memcmp below compares the
    // whole structure, including them.
    LOGFONTA font{};
    font.lfHeight = -24;
    font.lfWeight = 700;
    font.lfItalic = 1;
    font.lfCharSet = 1;
    std::strcpy(font.lfFaceName, "DejaVu Sans");
    ASSERT_EQ(manager.SetDdmLogFontA(304, font), S_OK);
    // Written in the ANSI form and read in the wide one, which tests the widening by itself.
    // Reading it back as ANSI then tests the narrowing.
    LOGFONTW wide{};
    ASSERT_EQ(manager.GetDdmLogFontW(304, &wide), S_OK);
    EXPECT_EQ(wide.lfHeight, -24);
    EXPECT_EQ(wide.lfWeight, 700);
    EXPECT_EQ(wide.lfItalic, 1);
    EXPECT_EQ(std::u16string(wide.lfFaceName), u"DejaVu Sans");
    LOGFONTA back{};
    ASSERT_EQ(manager.GetDdmLogFontA(304, &back), S_OK);
    EXPECT_EQ(std::memcmp(&back, &font, sizeof(font)), 0);

    // 31 characters fit; 32 leave no room for the terminator and are refused, not cut.
    const std::string longest(31, 'F');
    // Copies 32 bytes: the 31 letters and the terminator, which fills the field exactly.
    std::memcpy(font.lfFaceName, longest.c_str(), 32);
    EXPECT_EQ(manager.SetDdmLogFontA(304, font), S_OK);
    // Overwrites the terminator too, so the name does not end within its 32 characters. The wide
    // name below is filled in the same way.
    std::memset(font.lfFaceName, 'G', sizeof(font.lfFaceName));
    EXPECT_EQ(manager.SetDdmLogFontA(304, font), E_FAIL);
    std::fill(std::begin(wide.lfFaceName), std::end(wide.lfFaceName), u'H');
    EXPECT_EQ(manager.SetDdmLogFontW(304, wide), E_FAIL);
    // The last font accepted was the one with 31 letters F, so this is what must come back after
    // the two refusals.
    ASSERT_EQ(manager.GetDdmLogFontA(304, &back), S_OK);
    EXPECT_EQ(std::string(back.lfFaceName), longest) << "the refused fonts changed nothing";

    EXPECT_EQ(manager.SetDdmLogFontA(357, font), E_FAIL) << "the oversized declaration is not served";
    EXPECT_EQ(manager.SetDdmLogFontA(297, font), E_FAIL) << "a text is no LOGFONT";
}

} // namespace

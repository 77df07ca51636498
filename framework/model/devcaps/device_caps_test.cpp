/*
 * Checks the device capability functions against a settings model made of tables, a gmock facade
 * and fixed expected values. CTableModel answers reads from its public maps, so a test makes a
 * read fail by leaving the entry out. The mock facade serves the two functions that read through
 * IDataMgr. DdmPaperTest fills a table model with three PaperSize lists and some map attributes,
 * and its Forward and Back helpers run the two paper conversions on it.
 */
#include "framework/model/devcaps/device_caps.h"

#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/codepage.h"
#include "platform/errors.h"
#include "platform/settings.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <optional>
#include <tuple>

namespace Zqpf {
namespace {

using ::testing::_;
using ::testing::DoAll;
using ::testing::Return;
using ::testing::SetArgReferee;

// A settings model made of tables: current options, PaperSize option lists by selector,
// option attributes and global attributes. Anything not in a table fails to read.
class CTableModel : public CDeviceModelMgrStub
{
public:
    std::map<std::string, std::string> options;
    // Keyed by selector. A missing selector makes the read fail, whereas an empty vector is a
    // successful read of no names.
    std::map<DWORD, std::vector<std::string>> paperLists;
    std::map<std::tuple<std::string, std::string, std::string>, std::list<std::string>> optionAttributes;
    std::map<std::string, std::string> globals;
    int reads = 0;

    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        ++reads;
        const auto it = options.find(keyword);
        if (it == options.end()) {
            // The output is emptied on failure, so a caller that ignores the result sees no old
            // text.
            option.clear();
            return E_FAIL;
        }
        option = it->second;
        return S_OK;
    }
    HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& out,
                           DWORD selection) override
    {
        ++reads;
        const auto it = paperLists.find(selection);
        // The lists belong to PaperSize, so another keyword fails even when the selector is
        // present.
        if (keyword != "PaperSize" || it == paperLists.end()) return E_FAIL;
        out.insert(out.end(), it->second.begin(), it->second.end()); // appends, as the manager does
        return S_OK;
    }
    HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                     const std::string& attribute, std::list<std::string>& out) override
    {
        ++reads;
        const auto it = optionAttributes.find({keyword, option, attribute});
        if (it == optionAttributes.end()) return E_FAIL;
        // Appends like GetOptionNames, so values left from an earlier read would stay in front.
        out.insert(out.end(), it->second.begin(), it->second.end());
        return S_OK;
    }
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        ++reads;
        const auto it = globals.find(attribute);
        if (it == globals.end()) return E_FAIL;
        value = it->second;
        return S_OK;
    }
};

class CMockDataMgr : public CDataMgrStub
{
public:
    MOCK_METHOD(HRESULT, GetOptionString, (const std::string&, std::string&), (override));
};

TEST(DeviceCapsTest, DeviceCodePageComesFromTheFeatureSet)
{
    // Gives the ANSI code page a known value, so the rows that fall back to it can expect 932.
    PlvSetSetting("AnsiCodePage", "932");
    struct Row
    {
        const char* name;
        std::optional<std::string> featureSet;
        // No value means that the attribute cannot be read; an empty list means that the read
        // succeeds without values. Both lead to the ANSI code page, by different checks.
        std::optional<std::list<std::string>> codePage;
        int expected;
    } rows[] = {
        {"first value of the attribute", "ZQ", std::list<std::string>{"1252", "932"}, 1252},
        {"UTF-8", "MN", std::list<std::string>{"65001"}, 65001},
        {"no feature set: ANSI code page", std::nullopt, std::nullopt, 932},
        {"no attribute: ANSI code page", "ZQ", std::nullopt, 932},
        {"attribute without values: ANSI code page", "ZQ", std::list<std::string>{}, 932},
        {"not a number gives 0", "ZQ", std::list<std::string>{"Latin1"}, 0},
        {"leading digits", "ZQ", std::list<std::string>{"936 (GBK)"}, 936},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CTableModel model;
        if (row.featureSet) model.options["pfsst_FeatureSet"] = *row.featureSet;
        if (row.codePage) model.optionAttributes[{"pfsst_FeatureSet", "ZQ", "*CodePage:"}] = *row.codePage;
        if (row.codePage) model.optionAttributes[{"pfsst_FeatureSet", "MN", "*CodePage:"}] = *row.codePage;
        EXPECT_EQ(GetDeviceCodePage(&model), row.expected);
    }
    EXPECT_EQ(GetDeviceCodePage(nullptr), 932);
}

TEST(DeviceCapsTest, SwitchesReadTheirExactValues)
{
    struct Row
    {
        const char* name;
        bool (*probe)(IDeviceModelMgr*);
        const char* feature; // an option, or a global attribute when it starts with '*'
        const char* value;   // null: not readable
        bool expected;
    } rows[] = {
        {"PJL UTF-8 on", &IsPJLUTF8, "pfsst_PJLUTF8", "On", true},
        {"PJL UTF-8 compares case", &IsPJLUTF8, "pfsst_PJLUTF8", "on", false},
        {"PJL UTF-8 off", &IsPJLUTF8, "pfsst_PJLUTF8", "Off", false},
        {"PJL UTF-8 unreadable", &IsPJLUTF8, "pfsst_PJLUTF8", nullptr, false},
        {"warnings shown", &IsWarningDisplayOn, "WarningDisplaying", "Show", true},
        {"warnings hidden", &IsWarningDisplayOn, "WarningDisplaying", "Hide", false},
        {"warnings unreadable", &IsWarningDisplayOn, "WarningDisplaying", nullptr, false},
        {"centre bin", &IsDefaultOutBinCenter, "*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", "True", true},
        {"centre bin false", &IsDefaultOutBinCenter, "*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", "TRUE", false},
        {"centre bin missing", &IsDefaultOutBinCenter, "*CapSupport_CFIN_DEFAULTOUTBIN_CENTER:", nullptr,
         false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CTableModel model;
        if (row.value) {
            // The asterisk decides which table is filled; a null value fills neither, so the read
            // fails.
            if (row.feature[0] == '*')
                model.globals[row.feature] = row.value;
            else
                model.options[row.feature] = row.value;
        }
        EXPECT_EQ(row.probe(&model), row.expected);
        EXPECT_FALSE(row.probe(nullptr)) << "a null model";
    }
}

TEST(DeviceCapsTest, FacadeReadsOfTheFeatureSetAndPjlSwitch)
{
    struct Row
    {
        const char* name;
        const char* featureSet; // null: not readable
        HRESULT expected;
        // The text of name after the call; "untouched" shows that a failure does not write it.
        const char* feature;
    } rows[] = {
        {"ZQ", "ZQ", S_OK, "GetTrayInfomation"},          {"IBG", "IBG", S_OK, "GetTrayInfomation"},
        {"MN", "MN", S_OK, "BiDirectionalCommunication"}, {"case matters", "zq", E_FAIL, "untouched"},
        {"other set", "XY", E_FAIL, "untouched"},         {"unreadable", nullptr, E_FAIL, "untouched"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        CMockDataMgr facade;
        // Each row expects one read, checked when the mock is destroyed at the end of the loop
        // pass. SetArgReferee<1> fills the second argument, the option text.
        if (row.featureSet)
            EXPECT_CALL(facade, GetOptionString(std::string("pfsst_FeatureSet"), _))
                .WillOnce(DoAll(SetArgReferee<1>(std::string(row.featureSet)), Return(S_OK)));
        else
            EXPECT_CALL(facade, GetOptionString(std::string("pfsst_FeatureSet"), _)).WillOnce(Return(E_FAIL));
        std::string name = "untouched";
        EXPECT_EQ(GetTrayInfoFeatureName(&facade, name), row.expected);
        EXPECT_EQ(name, row.feature);
    }

    CMockDataMgr facade;
    // The actions are used up in order, one per call: On, Off, then a failed read. The call with a
    // null facade reads nothing, so three reads satisfy the expectation.
    EXPECT_CALL(facade, GetOptionString(std::string("pfsst_PJLUTF8"), _))
        .WillOnce(DoAll(SetArgReferee<1>(std::string("On")), Return(S_OK)))
        .WillOnce(DoAll(SetArgReferee<1>(std::string("Off")), Return(S_OK)))
        .WillOnce(Return(E_FAIL));
    EXPECT_TRUE(IsPJLUTF8Model(&facade));
    EXPECT_FALSE(IsPJLUTF8Model(&facade));
    EXPECT_FALSE(IsPJLUTF8Model(&facade));
    EXPECT_FALSE(IsPJLUTF8Model(nullptr));
}

TEST(DeviceCapsTest, GradationModelGroup)
{
    // 0x07B5 is 1973, and clearing its low four bits gives 1968, the smallest member.
    EXPECT_TRUE(IsGradationModeValue(0x07B5 & 0xFFF0)) << "1968";
    EXPECT_FALSE(IsGradationModeValue(0x07B5)) << "tested as given";
    for (WORD id : {1968, 1984, 2000, 2048, 2064, 2080, 2096, 2112, 2128, 2144})
        EXPECT_TRUE(IsGradationModeValue(id));
    // 2016 and 2032 lie in a gap between members; 1952 and 2160 are one step of 16 beyond the
    // ends.
    for (WORD id : {0, 2016, 2032, 2160, 1952}) EXPECT_FALSE(IsGradationModeValue(id));
}

TEST(DeviceCapsTest, DataTypeSizes)
{
    // The long DOUBLE rows sit at the limits. 2305843009213693952 times 8 is 2 to the power 64 and
    // is refused, while one less gives 18446744073709551608. The row of nines already fails in the
    // number parser.
    struct Row
    {
        const char* text;
        UINT64 expected;
    } rows[] = {
        {"BOOL", 1},
        {"BYTE(16)", 16},
        {"CHAR(8)", 8},
        {"WORD", 2},
        {"WORD(4)", 8},
        {"WORD(", 2},
        {"DWORD(3)", 12},
        {"SHORT(2)", 4},
        {"LONG", 4},
        {"FLOAT(2)", 8},
        {"DOUBLE(2)", 16},
        {"STR(10)", 20},
        {"BOOLEAN", 1},
        {"INT", 0},
        {"word", 0},
        {"", 0},
        {"WORD()", 0},
        {"WORD(x)", 0},
        {"WORD(-1)", 0},
        {"DOUBLE(99999999999999999999)", 0},
        {"DOUBLE(2305843009213693952)", 0},
        {"DOUBLE(2305843009213693951)", 18446744073709551608ull},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(GetDataTypeSize(row.text), row.expected);
    }
    // Seven characters and 56 blanks make exactly 63, the longest text that is read.
    const std::string at63 = "BYTE(7)" + std::string(56, ' ');
    EXPECT_EQ(GetDataTypeSize(at63.c_str()), 7u);
    EXPECT_EQ(GetDataTypeSize((at63 + " ").c_str()), 0u) << "64 characters";
    EXPECT_EQ(GetDataTypeSize(nullptr), 0u);
}

TEST(DeviceCapsTest, FormNameChecksum)
{
    const BYTE abc[] = {0x61, 0x62, 0x63};
    // The first two steps use table entry 0, which is 0, and just the third uses another one,
    // entry 0x86, so this value can be followed by hand.
    EXPECT_EQ(CalcCRC16(abc, 3), 0xB788);
    const char* digits = "123456789";
    EXPECT_EQ(CalcCRC16(reinterpret_cast<const BYTE*>(digits), 9), 0xFE0A);
    EXPECT_EQ(CalcCRC16(abc, 0), 0);
    EXPECT_EQ(CalcCRC16(nullptr, 5), 0);
}

// PaperSize with fixed papers, six Common forms and two Local forms.
class DdmPaperTest : public ::testing::Test
{
protected:
    DdmPaperTest()
    {
        // Custom gets no map below, and Junk one that is not a number. Map20005 is a fixed paper
        // whose number lies in the Common range, which matters once the Common list is too short
        // for index 5.
        model.paperLists[1] = {"A4", "Letter", "Custom", "Hex256", "Junk", "Map20005"};
        model.paperLists[20] = {"C0", "C1", "C2", "C3", "C4", "C5"};
        model.paperLists[8] = {"L0", "L1"};
        Map("A4", "9");
        Map("Letter", "0x1");
        Map("Hex256", "0x100");
        Map("Junk", "abc");
        Map("Map20005", "20005");
        // Big and Elsewhere are in none of the lists, so the forward lookup reaches their maps
        // only in its last step.
        Map("Big", "4294967295");
        Map("Elsewhere", "77");
    }
    void Map(const char* option, const char* value)
    {
        // The second value shows that only the first one is used.
        model.optionAttributes[{"PaperSize", option, "*DdmMap:"}] = {value, "ignored"};
    }
    std::string Forward(const std::string& option)
    {
        // The starting text reveals a function that returns without writing out.
        std::string out = "x";
        GetDdmValueOfFeature(out, &model, option);
        return out;
    }
    std::string Back(const std::string& number)
    {
        std::string out = "x";
        GetFeatureValueOfDdm(out, &model, number);
        return out;
    }
    CTableModel model;
};

TEST_F(DdmPaperTest, OptionToNumber)
{
    // C5 is sixth in its list and so gives 20005. Junk gives 0 because its map exists but does not
    // parse, while Nowhere has no map and gives 256.
    struct Row
    {
        const char* option;
        const char* expected;
    } rows[] = {
        {"NotDefined", "0"},
        {"A4", "9"},
        {"Letter", "1"},
        {"Custom", "256"}, // a fixed paper without a
                           // map
        {"Hex256", "256"}, // mapped to the same number as an unmapped paper
        {"Junk", "0"},
        {"C0", "20000"},
        {"C5", "20005"},
        {"L0", "10000"},
        {"L1", "10001"},
        {"Elsewhere", "77"}, // in no list, but mapped
        {"Big", "-1"},       // written back as signed
        {"Nowhere", "256"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option);
        EXPECT_EQ(Forward(row.option), row.expected);
    }
}

TEST_F(DdmPaperTest, NumberToOption)
{
    // 10002 is index 2 in a Local list of two, so the search goes on to the fixed papers and finds
    // no such map. The row "9 " shows that trailing characters are refused here, unlike in code
    // page texts. 4294967296 is one more than 32 bits hold.
    struct Row
    {
        const char* number;
        const char* expected;
    } rows[] = {
        {"10000", "L0"},
        {"10001", "L1"},
        {"20005", "C5"},
        {"20000", "C0"},
        {"9", "A4"},
        {"1", "Letter"},
        {"256", "Hex256"}, // the first fixed paper mapped to 256; unmapped ones do not count
        {"10002", "NotDefined"},
        {"77", "NotDefined"}, // mapped, but not a fixed paper
        {"0", "NotDefined"},
        {"", "NotDefined"},
        {"-9", "NotDefined"},
        {"9 ", "NotDefined"},
        {"4294967296", "NotDefined"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.number);
        EXPECT_EQ(Back(row.number), row.expected);
    }
}

TEST_F(DdmPaperTest, ShortCommonListFallsBackToTheMap)
{
    // Index 5 no longer fits a list of three, so 20005 is searched among the fixed papers and
    // found in a map. 20002 is still index 2.
    model.paperLists[20] = {"C0", "C1", "C2"};
    EXPECT_EQ(Back("20005"), "Map20005");
    EXPECT_EQ(Back("20002"), "C2");
}

TEST_F(DdmPaperTest, LocalFormsRoundTrip)
{
    // One name from each list. Not every option comes back as itself: Custom goes out as 256 and
    // would return as Hex256.
    EXPECT_EQ(Back(Forward("L0")), "L0");
    EXPECT_EQ(Back(Forward("C3")), "C3");
    EXPECT_EQ(Back(Forward("A4")), "A4");
}

TEST_F(DdmPaperTest, UnreadableListsGiveTheNeutralAnswers)
{
    // A failed read differs from an empty list: with an empty Common list L0 would still be found
    // as 10000. Back reads just the form list its number points to, so 10001 still works.
    model.paperLists.erase(20);
    EXPECT_EQ(Forward("L0"), "0") << "the Common list comes first";
    EXPECT_EQ(Forward("A4"), "9") << "fixed papers are read before it";
    EXPECT_EQ(Back("20001"), "NotDefined");
    EXPECT_EQ(Back("10001"), "L1");
    // Without the fixed list the forward lookup stops at its first read, so A4 gives "0" although
    // its map is still there.
    model.paperLists.erase(1);
    EXPECT_EQ(Forward("A4"), "0");
    EXPECT_EQ(Back("9"), "NotDefined");

    std::string out = "x";
    GetDdmValueOfFeature(out, nullptr, "A4");
    EXPECT_EQ(out, "0");
    GetFeatureValueOfDdm(out, nullptr, "9");
    EXPECT_EQ(out, "NotDefined");
}

} // namespace
} // namespace Zqpf

/*
 * Checks the functions that turn tray settings into display texts for size, feed direction, paper
 * type and colour, the list of ambiguous size names, and the test for bidirectional communication.
 * A facade backed by maps stands in for the data manager: the tests fill the maps, pass the
 * facade's address to the function under test and compare the result with the expected text or
 * flag. A text call that fails must return false and leave the text empty. The list that
 * EnumTrayPaperInfo builds has the same bar-enclosed form that GetTrayPaperSizeText takes as its
 * last argument.
 */
#include "framework/model/paper/tray_paper_text.h"

#include "framework/foundation/strings.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace {

// The tray features, option names and plug-in strings a sheet's facade answers.
class CTrayTextFacade : public Zqpf::CDataMgrStub
{
public:
    // Holds selected options by feature name and also defaults, under the key "default:" plus the
    // feature name, so "default:Units" never mixes with a selected "Units".
    std::map<std::string, std::string> values;
    // Keyed by feature and option together, so "Thick" can exist as a paper type and still be
    // missing as a colour.
    std::map<std::pair<std::string, std::string>, std::u16string> names;
    std::map<std::string, std::string> displayNameBase; // PaperSize option -> attribute
    std::map<UINT, std::u16string> strings;
    // Handed out in this order, which matters because tray numbers follow the position in the
    // list.
    std::vector<std::string> bins;

    // A missing key fails and leaves the caller's string as it was, whereas the base stub would
    // clear it.
    HRESULT GetOptionString(const std::string& feature, std::string& option) override
    {
        const auto found = values.find(feature);
        if (found == values.end()) return E_FAIL;
        option = found->second;
        return S_OK;
    }
    // Goes through GetOptionString so that narrow and wide reads share one map and fail for the
    // same features.
    HRESULT GetOptionW(const std::string& feature, std::u16string& option) override
    {
        std::string value;
        if (FAILED(GetOptionString(feature, value))) return E_FAIL;
        option = Zqpf::Utf8ToWString(value);
        return S_OK;
    }
    bool GetOptionDisplayNameW(const std::string& feature, const std::string& option, std::u16string& name) override
    {
        const auto found = names.find({feature, option});
        if (found == names.end()) return false;
        name = found->second;
        return true;
    }
    // Answers for the plain "PaperSize" feature only; a query under "PaperSize_Tray1" fails even
    // when the option is in the map.
    HRESULT GetOptionAttributeString(const std::string& feature, const std::string& option,
                                     const std::string& attribute, std::list<std::string>& out) override
    {
        const auto found = displayNameBase.find(option);
        if (feature != "PaperSize" || attribute != "DisplayNameBase" || found == displayNameBase.end()) return E_FAIL;
        out = {found->second};
        return S_OK;
    }
    // Serves the "DefaultOption" attribute from the "default:" entries, as a list of one element.
    HRESULT GetFeatureAttributeString(const std::string& feature, const std::string& attribute,
                                      std::list<std::string>& out) override
    {
        const auto found = values.find("default:" + feature);
        if (attribute != "DefaultOption" || found == values.end()) return E_FAIL;
        out = {found->second};
        return S_OK;
    }
    HRESULT GetOptionNames(const std::string& feature, std::vector<std::string>& options, DWORD) override
    {
        if (feature != "InputBin") return E_FAIL;
        options = bins;
        return S_OK;
    }
    bool GetPlugInString(UINT id, std::u16string& text) override
    {
        const auto found = strings.find(id);
        if (found == strings.end()) return false;
        text = found->second;
        return true;
    }
};

// GoogleTest builds a new fixture for every TEST_F, so entries a test adds to the facade do not
// reach the next test.
class TrayPaperTextTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        data.strings[Zqpf::kFeedDirectionTextA] = u"A-text";
        data.strings[Zqpf::kFeedDirectionTextB] = u"B-text";
        data.strings[Zqpf::kSizeBracketsText] = u"()";
        data.strings[Zqpf::kWeightBracketsText] = u"[]";
        // "Odd" has a base name of "unknown", which must count as no name; "Letter" is left out so
        // that its lookup fails outright.
        data.displayNameBase = {{"A4", "A4 (210 x 297 mm)"}, {"Odd", "unknown"}};
        data.values["default:Units"] = "Millimeter";
    }
    CTrayTextFacade data;
};

TEST_F(TrayPaperTextTest, SizeTexts)
{
    // Custom sizes are in thousandths of a millimetre: 100000 gives 100mm. Inches are cut, not
    // rounded, to one decimal: 210000 / 25400 = 8.267 gives 8.2, and 297000 / 25400 = 11.69 gives
    // 11.6. The largest 32-bit value, 4294967295, must give 169093.2 without overflowing.
    struct CCase
    {
        const char* value; // null: the tray feature cannot be read
        const char* units; // null: "Units" has no default
        // Names that need their full form, each between bars. With "|A3||A4|" the A4 tray shows
        // "A4 (210 x 297 mm)"; with an empty list it shows just "A4".
        const char16_t* duplicates;
        const char16_t* text; // null: no text
    };
    const CCase cases[] = {
        {"A4", "Millimeter", u"", u"A4"},
        {"A4", "Millimeter", u"|A3||A4|", u"A4 (210 x 297 mm)"},
        {"Odd", "Millimeter", u"", nullptr},
        {"Letter", "Millimeter", u"", nullptr},
        {"", "Millimeter", u"", nullptr},
        {nullptr, "Millimeter", u"", nullptr},
        {"*Size:100000,148000", "Millimeter", u"", u"100x148mm"},
        {"*Size:100000,148000", "Inches", u"", u"3.9x5.8\""},
        {"*Size:210000,297000", "Inches", u"", u"8.2x11.6\""},
        {"*Size:100000,148000", nullptr, u"", nullptr},
        {"*Size:100000", "Millimeter", u"", nullptr},
        {"*Size,1:2", "Millimeter", u"", nullptr},
        {"*Size:4294967295,4294967295", "Inches", u"", u"169093.2x169093.2\""},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.value ? c.value : "(none)") + " " + (c.units ? c.units : "(none)"));
        // Both keys are removed first, since a null in the table means a missing entry and the
        // previous case or SetUp may have left one.
        data.values.erase("PaperSize_Tray1");
        data.values.erase("default:Units");
        if (c.value) data.values["PaperSize_Tray1"] = c.value;
        if (c.units) data.values["default:Units"] = c.units;
        // Starts non-empty to prove that a failing call clears the text.
        std::u16string text = u"stale";
        EXPECT_EQ(Zqpf::GetTrayPaperSizeText("PaperSize_Tray1", text, &data, c.duplicates), c.text != nullptr);
        EXPECT_EQ(text, c.text ? c.text : u"");
    }
}

TEST_F(TrayPaperTextTest, FeedDirectionTextsSwapWithTheSwitch)
{
    // The two texts change places with the switch: LEF gives B for FB and A for LR, while SEF
    // gives A for FB and B for LR. Any direction other than these two, including an empty one,
    // gives no text.
    struct CCase
    {
        const char* direction;
        const char* feed;
        const char16_t* text;
    };
    const CCase cases[] = {
        {"LEF", "FB", u"B-text"}, {"LEF", "LR", u"A-text"}, {"SEF", "FB", u"A-text"},
        {"SEF", "LR", u"B-text"}, {"TOP", "FB", nullptr},   {"", "FB", nullptr},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(std::string(c.direction) + " " + c.feed);
        // Both entries are overwritten in every case, so nothing needs erasing between cases.
        data.values["PaperDirection_Tray2"] = c.direction;
        data.values["pfsst_FeedDirection"] = c.feed;
        std::u16string text;
        EXPECT_EQ(Zqpf::GetTrayFeedDirectionText("PaperDirection_Tray2", text, &data), c.text != nullptr);
        EXPECT_EQ(text, c.text ? c.text : u"");
    }
}

TEST_F(TrayPaperTextTest, TypeAndColourTexts)
{
    // "Custom1" has no display name here, so its text can only come from the "Custom1_CustomName"
    // value.
    data.names = {{{"PaperType", "Thick"}, u"Thick [120 gsm]"},
                  {{"PaperType", "Plain"}, u"Plain [80]"},
                  {{"PaperType", "Custom2"}, u"Custom 2"},
                  {{"PaperType", "Gone"}, u"unknown"},
                  {{"PaperColor", "Cream"}, u"Cream [80 gsm]"}};
    data.values["Custom1_CustomName"] = "Letterhead";
    data.values["Custom2_CustomName"] = "";
    struct CCase
    {
        const char* value;
        bool color;
        const char16_t* text;
    };
    const CCase cases[] = {
        {"Thick", false, u"Thick"},          // the weight goes
        {"Plain", false, u"Plain [80]"},     // a bracket without a weight unit stays
        {"Custom1", false, u"Letterhead"},   // the user's name
        {"Custom2", false, u"Custom 2"},     // an empty user's name: the display name
        {"Gone", false, nullptr},
        {"Cream", true, u"Cream [80 gsm]"},  // colours keep their brackets
        {"Thick", true, nullptr},            // no such colour
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.value);
        data.values["Tray"] = c.value;
        std::u16string text;
        const bool made = c.color ? Zqpf::GetTrayPaperColorText("Tray", text, &data)
                                  : Zqpf::GetTrayPaperTypeText("Tray", text, &data);
        EXPECT_EQ(made, c.text != nullptr);
        EXPECT_EQ(text, c.text ? c.text : u"");
    }
}

TEST_F(TrayPaperTextTest, AmbiguousNamesAreTheShortNamesOfSeveralTrays)
{
    // Leaving out "Auto", the trays are numbered by position: Tray1 is 1, Tray2 is 2, Bypass is 3,
    // Tray3 is 4 and Tray4 is 5.
    data.bins = {"Auto", "Tray1", "Tray2", "Bypass", "Tray3", "Tray4"};
    data.names = {{{"PaperSize", "A4"}, u"A4 (210 x 297 mm)"},
                  {{"PaperSize", "A4R"}, u"A4 (297 x 210 mm)"},
                  {{"PaperSize", "A3"}, u"A3 (297 x 420 mm)"},
                  {{"PaperSize", "B5"}, u"B5 (182 x 257 mm)"}};
    // Trays 1, 2, 4 and 5; number 3 is the bypass tray's, whose paper does not count.
    data.values["PaperSize_Tray1"] = "B5";
    // A4 here and A4R in number 4 are different options, but both shorten to "A4", which makes
    // that name ambiguous.
    data.values["PaperSize_Tray2"] = "A4";
    data.values["PaperSize_Tray3"] = "B5";
    data.values["PaperSize_Tray4"] = "A4R";
    // A custom size has no display name in the map and adds nothing to the list.
    data.values["PaperSize_Tray5"] = "*Size:100000,148000";
    std::u16string text = u"stale";
    Zqpf::EnumTrayPaperInfo(text, &data);
    // B5 is in trays 1 and 3, but the bypass tray is skipped, so it counts once and stays out.
    EXPECT_EQ(text, u"|A4|");
    // Now B5 is in two counted trays. Tray 1 holds B5, so tray order would put it first; the
    // expected list has A4 first.
    data.values["PaperSize_Tray5"] = "B5";
    Zqpf::EnumTrayPaperInfo(text, &data);
    EXPECT_EQ(text, u"|A4||B5|") << "in the names' order";
}

TEST_F(TrayPaperTextTest, BidirectionalCommunicationByFeatureSet)
{
    // The feature set decides which switch is read: ZQ and IBG use "GetTrayInfomation", MN uses
    // "BiDirectionalCommunication", and another set is never enabled. "IsIEProtectedProcess" set
    // to "True" overrides a switch that is on; "False" or no entry does not.
    struct CCase
    {
        std::vector<std::pair<std::string, std::string>> values;
        bool enabled;
    };
    const CCase cases[] = {
        {{{"pfsst_FeatureSet", "ZQ"}, {"GetTrayInfomation", "On"}}, true},
        {{{"pfsst_FeatureSet", "IBG"}, {"GetTrayInfomation", "On"}}, true},
        {{{"pfsst_FeatureSet", "MN"}, {"BiDirectionalCommunication", "On"}}, true},
        {{{"pfsst_FeatureSet", "MN"}, {"GetTrayInfomation", "On"}}, false},
        {{{"pfsst_FeatureSet", "ZQ"}, {"GetTrayInfomation", "Off"}}, false},
        {{{"pfsst_FeatureSet", "Other"}, {"GetTrayInfomation", "On"}}, false},
        {{{"pfsst_FeatureSet", "ZQ"}, {"GetTrayInfomation", "On"}, {"IsIEProtectedProcess", "True"}}, false},
        {{{"pfsst_FeatureSet", "ZQ"}, {"GetTrayInfomation", "On"}, {"IsIEProtectedProcess", "False"}}, true},
    };
    for (const CCase& c : cases) {
        // A new facade for each case keeps a switch set by one case from enabling a later one.
        CTrayTextFacade facade;
        for (const auto& [feature, value] : c.values) facade.values[feature] = value;
        EXPECT_EQ(Zqpf::IsBidiCommunicationEnabled(&facade), c.enabled) << c.values.size() << c.values[0].second;
    }
    EXPECT_FALSE(Zqpf::IsBidiCommunicationEnabled(nullptr));
}

} // namespace

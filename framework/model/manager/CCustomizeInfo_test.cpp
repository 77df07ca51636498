/*
 * Checks the customisation questions over both sources, a settings model and a light accessor,
 * each replaced by a class that answers from maps. The tests fill the maps, ask about one feature
 * per row and compare the answers. The last test puts the same light accessor under
 * CDriverCustomizeInfo, which judges the whole driver and not one feature.
 */
#include "framework/model/manager/CCustomizeInfo.h"

#include "framework/model/manager/CCustomizeState.h"
#include "framework/model/manager/CDriverCustomizeInfo.h"
#include "framework/model/manager/ILiteCustomizeAccess.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>
#include <utility>

namespace {

using Zqpf::CCustomizeInfo;

// A manager whose features carry the given attributes and current options.
class CCustomizeAttributes : public Zqpf::CDeviceModelMgrStub
{
public:
    HRESULT GetFeatureAttributeString(const std::string& feature, const std::string& attribute,
                                      std::list<std::string>& values) override
    {
        // The key is the pair of feature and attribute, so a feature can have a flag but no
        // default, as "NoDefault" does. Such a read fails instead of giving an empty value.
        const auto found = attributes.find({feature, attribute});
        if (found == attributes.end()) return E_FAIL;
        values.push_back(found->second);
        return S_OK;
    }
    HRESULT GetOptionString(const std::string& feature, std::string& option) override
    {
        const auto found = current.find(feature);
        if (found == current.end()) return E_FAIL;
        option = found->second;
        return S_OK;
    }
    std::map<std::pair<std::string, std::string>, std::string> attributes;
    std::map<std::string, std::string> current;
};

// "Start" separates the questions: its flag starts it at "Show" without fixing it, and its current
// option is "Hide", so it is neither fixed to "Show" nor has it selected. "NoDefault" is fixed,
// but to no option that could be named.
TEST(CCustomizeInfoTest, FixedAndDefaultOnlyFeatures)
{
    CCustomizeAttributes model;
    model.attributes = {
        {{"Fixed", "*CustomizeFlag:"}, "NotChange"},     {{"Fixed", "DefaultOption"}, "Show"},
        {{"Start", "*CustomizeFlag:"}, "DefaultOption"}, {{"Start", "DefaultOption"}, "Show"},
        {{"Plain", "*CustomizeFlag:"}, "None"},          {{"Plain", "DefaultOption"}, "Show"},
        {{"NoDefault", "*CustomizeFlag:"}, "NotChange"},
    };
    model.current = {{"Fixed", "Show"}, {"Start", "Hide"}};
    struct Row
    {
        const char* feature;
        bool notChange;
        bool useDefault;
        bool fixedToShow;
        bool defaultSelected;
    } rows[] = {
        {"Fixed", true, true, true, true},       {"Start", false, true, false, false},
        {"Plain", false, false, false, false},   {"NoDefault", true, true, false, false},
        {"Missing", false, false, false, false},
    };
    const CCustomizeInfo info(&model);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.feature);
        EXPECT_EQ(info.IsNotChange(row.feature), row.notChange);
        EXPECT_EQ(info.IsUseDefaultOption(row.feature), row.useDefault);
        EXPECT_EQ(info.IsFixedToOption(row.feature, "Show"), row.fixedToShow);
        EXPECT_EQ(info.IsDefaultSelected(row.feature, "Show"), row.defaultSelected);
    }
    EXPECT_FALSE(info.IsFixedToOption("Fixed", "show")) << "compared exactly";
    // A plain nullptr would fit both pointer constructors equally well and not compile; the
    // std::nullptr_t overload makes the call clear.
    EXPECT_FALSE(CCustomizeInfo(nullptr).IsFixedToOption("Fixed", "Show")) << "no model, nothing customised";
}

// A light accessor over a table of top-level and feature entries.
class CLiteTable : public Zqpf::ILiteCustomizeAccess
{
public:
    HRESULT GetTopLevelValue(const std::string& keyword, std::string& value) override
    {
        const auto found = top.find(keyword);
        if (found == top.end()) return E_FAIL;
        value = found->second;
        return S_OK;
    }
    HRESULT GetFeatureValue(const std::string& feature, const std::string& keyword,
                            std::list<std::string>& values) override
    {
        // Records each read before the lookup, failed ones included, so a test can check exactly
        // which keywords were asked for.
        asked.push_back(feature + " " + keyword);
        const auto found = entries.find({feature, keyword});
        if (found == entries.end()) return E_FAIL;
        values.push_back(found->second);
        return S_OK;
    }
    std::map<std::string, std::string> top;
    std::map<std::pair<std::string, std::string>, std::string> entries;
    std::list<std::string> asked;
};

// The rows use the keyword "*DefaultOption:" where the model test uses "DefaultOption", so they
// pass only if the name is translated on the way. "Unflagged" has no entries at all and reads as
// not customised.
TEST(CCustomizeInfoTest, TheLightAccessorAnswersFromTheFeaturesEntries)
{
    CLiteTable lite;
    lite.entries[{"Fixed", "*CustomizeFlag:"}] = "NotChange";
    lite.entries[{"Fixed", "*DefaultOption:"}] = "B";
    lite.entries[{"Preset", "*CustomizeFlag:"}] = "DefaultOption";
    lite.entries[{"Preset", "*DefaultOption:"}] = "B";
    lite.entries[{"Plain", "*CustomizeFlag:"}] = "None";
    lite.entries[{"Plain", "*DefaultOption:"}] = "A";
    lite.entries[{"NoDefault", "*CustomizeFlag:"}] = "NotChange";
    struct Row
    {
        const char* name;
        const char* feature;
        bool hasState, notChange, useDefault, fixedToB;
    };
    const Row rows[] = {
        {"NotChange: fixed and default-only", "Fixed", true, true, true, true},
        {"DefaultOption: default-only, not fixed", "Preset", true, false, true, false},
        {"None: neither", "Plain", true, false, false, false},
        {"no flag: neither", "Unflagged", false, false, false, false},
        {"fixed, its default unreadable: fixed to nothing", "NoDefault", true, true, true, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The pointer's type selects the constructor for the light accessor, so there is no model
        // to give a current option. IsDefaultSelected is therefore false even for "Fixed", whose
        // default is "B".
        CCustomizeInfo info(&lite);
        Zqpf::CCustomizeState state;
        EXPECT_EQ(info.GetCustomizeState(row.feature, state), row.hasState);
        EXPECT_EQ(info.IsNotChange(row.feature), row.notChange);
        EXPECT_EQ(info.IsUseDefaultOption(row.feature), row.useDefault);
        EXPECT_EQ(info.IsFixedToOption(row.feature, "B"), row.fixedToB);
        EXPECT_FALSE(info.IsDefaultSelected(row.feature, "B")) << "needs the settings model";
    }
    CCustomizeInfo info(&lite);
    std::string option = "untouched";
    // Drops the reads recorded by the loop above, so the list compared below holds only those of
    // GetDefaultOption.
    lite.asked.clear();
    ASSERT_TRUE(info.GetDefaultOption("Preset", option));
    EXPECT_EQ(option, "B");
    EXPECT_EQ(lite.asked, (std::list<std::string>{"Preset *DefaultOption:"})) << "the entry, read raw";
    EXPECT_FALSE(info.GetDefaultOption("Unflagged", option));
    // The failed read before this must leave the output alone, so it still holds the "B" read for
    // "Preset".
    EXPECT_EQ(option, "B");
    std::string text;
    EXPECT_TRUE(info.GetFeatureAttribute("Fixed", "*CustomizeFlag:", text));
    EXPECT_EQ(text, "NotChange");
    EXPECT_FALSE(CCustomizeInfo(nullptr).GetFeatureAttribute("Fixed", "*CustomizeFlag:", text));
}

// An identifier gives state 1 and the flag "True" gives 2, while "true" gives 0 because the flag
// is compared with its case.
TEST(CCustomizeInfoTest, TheDriverStateThroughTheLightAccessor)
{
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> top;
        INT state;
    };
    const Row rows[] = {
        {"a customisation identifier", {{"*PDCTID:", "C-7"}}, 1},
        {"an empty identifier, the flag True", {{"*PDCTID:", ""}, {"*CustomizedDriver:", "True"}}, 2},
        {"the flag in lower case", {{"*CustomizedDriver:", "true"}}, 0},
        {"neither", {}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CLiteTable lite;
        lite.top = row.top;
        Zqpf::CDriverCustomizeInfo info(&lite, nullptr);
        bool loaded = false;
        // States 1 and 2 both count as customised; only 0 does not.
        EXPECT_EQ(info.IsCustomized(&loaded), row.state != 0);
        // `loaded` starts false, so the call itself must set it, even in the row "neither", where
        // the table has no entry to find.
        EXPECT_TRUE(loaded);
        EXPECT_EQ(info.GetState(), row.state);
    }
}

} // namespace

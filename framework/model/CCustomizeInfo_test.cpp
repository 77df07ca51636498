#include "framework/model/CCustomizeInfo.h"

#include "framework/model/CDriverCustomizeInfo.h"
#include "framework/model/ILiteCustomizeAccess.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <string>

namespace {

using Zqpf::CCustomizeInfo;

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
    lite.asked.clear();
    ASSERT_TRUE(info.GetDefaultOption("Preset", option));
    EXPECT_EQ(option, "B");
    EXPECT_EQ(lite.asked, (std::list<std::string>{"Preset *DefaultOption:"})) << "the entry, read raw";
    EXPECT_FALSE(info.GetDefaultOption("Unflagged", option));
    EXPECT_EQ(option, "B");
    std::string text;
    EXPECT_EQ(info.GetFeatureAttribute("Fixed", "*CustomizeFlag:", text), S_OK);
    EXPECT_EQ(text, "NotChange");

    CCustomizeInfo neither(static_cast<Zqpf::IDeviceModelMgr*>(nullptr));
    EXPECT_EQ(neither.GetFeatureAttribute("Fixed", "*CustomizeFlag:", text), E_FAIL);
    EXPECT_FALSE(neither.IsNotChange("Fixed"));
}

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
        EXPECT_EQ(info.IsCustomized(&loaded), row.state != 0);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(info.GetState(), row.state);
    }
}

} // namespace

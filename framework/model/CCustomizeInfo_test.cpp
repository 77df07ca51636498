/*
 * Runs CCustomizeInfo over a fake model that answers from two maps, one for attributes and one for
 * current options. A table of five features covers fixed, default-only, uncustomised, fixed
 * without a default, and unknown. Each row is put to four questions, then two single checks cover
 * exact comparison and the null model.
 */
#include "framework/model/CCustomizeInfo.h"

#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

using Zqpf::CCustomizeInfo;

// A manager whose features carry the given attributes and current options.
class CAttributes : public Zqpf::CDeviceModelMgrStub
{
public:
    // A key not in the map fails with E_FAIL, which is how a row leaves an attribute out. A found
    // key yields exactly one value.
    HRESULT GetFeatureAttributeString(const std::string& feature, const std::string& attribute,
                                      std::list<std::string>& values) override
    {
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

TEST(CCustomizeInfoTest, FixedAndDefaultOnlyFeatures)
{
    CAttributes model;
    model.attributes = {
        {{"Fixed", "*CustomizeFlag:"}, "NotChange"},     {{"Fixed", "DefaultOption"}, "Show"},
        {{"Start", "*CustomizeFlag:"}, "DefaultOption"}, {{"Start", "DefaultOption"}, "Show"},
        {{"Plain", "*CustomizeFlag:"}, "None"},          {{"Plain", "DefaultOption"}, "Show"},
        {{"NoDefault", "*CustomizeFlag:"}, "NotChange"},
    };
    // Plain, NoDefault and Missing have no current option, so GetOptionString fails for them and
    // IsDefaultSelected must be false. Start has one, but its "Hide" differs from its default
    // "Show".
    model.current = {{"Fixed", "Show"}, {"Start", "Hide"}};
    // The last two columns are asked about the option "Show". NoDefault shows why they need their
    // own column: it is fixed, yet fixedToShow is false because no default can be read.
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
    EXPECT_FALSE(CCustomizeInfo(nullptr).IsFixedToOption("Fixed", "Show")) << "no model, nothing customised";
}

} // namespace

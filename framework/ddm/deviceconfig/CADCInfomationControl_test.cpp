#include "framework/ddm/deviceconfig/CADCInfomationControl.h"

#include "framework/constraints/testhelpers/table_manager.h"
#include "framework/foundation/strings.h"
#include "framework/model/manager/CDataMgr.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace Zqpf {
namespace {

// The facade over a table, with the plug-in's two result texts.
class CResultTexts final : public CDataMgr
{
public:
    bool GetPlugInString(UINT id, std::u16string& text) override
    {
        if (id != 30107 && id != 30108) return false;
        text = id == 30107 ? u"read" : u"not read";
        return true;
    }
};

// The table that also takes wide options, as the model keeps "ADCResult".
class CWideTable final : public plvtest::CTableManager
{
public:
    HRESULT SetOptionW(const std::string& keyword, const std::u16string& option) override
    {
        return SetOptionString(keyword, WStringToUtf8(option));
    }
};

INT32 g_answer = 0;
INT32 Answer(const std::string&, const std::string&, std::string*)
{
    return g_answer;
}

TEST(CADCInfomationControlTest, TheSheetsRunSetsTheLinkTheCachesAndTheResultText)
{
    struct CCase
    {
        const char* name;
        bool library;
        INT32 answer;
        const char* featureSet;
        const char* link; // the link feature after the run (null: untouched)
        const char* caps;
        const char* text;
    };
    const CCase cases[] = {
        {"no library", false, 0, "MN", "Off", "Off", "not read"},
        {"read", true, 0, "MN", "On", "On", "read"},
        {"accepted, nothing applied", true, 8, "ZQ", "On", "Off", "not read"},
        {"failed", true, 5, "ZQ", "Off", "Off", "not read"},
        {"a feature set without a link", true, 0, "Standard", nullptr, "On", "read"},
    };
    for (const CCase& c : cases) {
        SCOPED_TRACE(c.name);
        CWideTable table;
        table.options = {{"pfsst_FeatureSet", c.featureSet},
                         {"BiDirectionalCommunication", "Mid"},
                         {"GetTrayInfomation", "Mid"},
                         {"CapsPapersChanged", "Off"}};
        CResultTexts facade;
        facade.SetDeviceModelMgr(&table);
        g_answer = c.answer;
        CADCInfomationControl::SetRunHookForTest(c.library ? &Answer : nullptr);
        std::u16string text;
        EXPECT_EQ(CADCInfomationControl(nullptr, &facade).Execute(3, &text), c.library ? c.answer : 1);
        CADCInfomationControl::SetRunHookForTest(nullptr);
        const std::string link =
            std::string(c.featureSet) == "MN" ? "BiDirectionalCommunication" : "GetTrayInfomation";
        EXPECT_EQ(table.options[link], c.link ? c.link : "Mid");
        EXPECT_EQ(table.options["CapsPapersChanged"], c.caps);
        EXPECT_EQ(WStringToUtf8(text), c.text);
        EXPECT_EQ(table.options["ADCResult"], c.text);
    }
}

} // namespace
} // namespace Zqpf

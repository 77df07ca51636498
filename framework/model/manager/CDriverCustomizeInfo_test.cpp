#include "framework/model/manager/CDriverCustomizeInfo.h"

#include "framework/foundation/printer_data.h"
#include "framework/foundation/testhelpers/test_printer.h"
#include "framework/model/manager/CCustomizeState.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"

#include "platform/errors.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

using Zqpf::CCustomizeState;
using Zqpf::CDriverCustomizeInfo;

// A manager whose description holds the given global attributes.
class CGlobals : public Zqpf::CDeviceModelMgrStub
{
public:
    // A missing attribute fails and leaves the value untouched, which is different from one that
    // is present but empty; the rows below use both.
    HRESULT GetGlobalAttributeString(const std::string& attribute, std::string& value) override
    {
        const auto found = globals.find(attribute);
        if (found == globals.end()) return E_FAIL;
        value = found->second;
        return S_OK;
    }
    std::map<std::string, std::string> globals;
};

TEST(CCustomizeStateTest, ParsesTheFlagWords)
{
    struct Row
    {
        const char* name;
        std::vector<const char*> words;
        WORD flags;
        bool useDefault, notChange;
    };
    // "NotChange" gives 6, which contains the 2 of "DefaultOption", so both questions answer true
    // for it. "None" replaces what was read before: after "NotChange" the flags are 1, not 7.
    const Row rows[] = {
        {"nothing read", {}, 0, false, false},
        {"None", {"None"}, 1, false, false},
        {"DefaultOption", {"DefaultOption"}, 2, true, false},
        {"NotChange", {"NotChange"}, 6, true, true},
        {"None clears the others", {"NotChange", "None"}, 1, false, false},
        {"words are compared exactly", {"notchange", "Default", "NotChange "}, 0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CCustomizeState state;
        for (const char* word : row.words) state.ParseFlag(word);
        EXPECT_EQ(state.GetFlags(), row.flags);
        EXPECT_EQ(state.IsUseDefaultOption(), row.useDefault);
        EXPECT_EQ(state.IsNotChange(), row.notChange);
    }
}

TEST(CDriverCustomizeInfoTest, AModelAnswersFromItsDescription)
{
    struct Row
    {
        const char* name;
        std::map<std::string, std::string> globals;
        INT state;
    };
    const Row rows[] = {
        {"neither keyword", {}, 0},
        {"a customisation identifier", {{"*PDCTID:", "C-0042"}}, 1},
        {"an empty identifier, the flag True", {{"*PDCTID:", ""}, {"*CustomizedDriver:", "True"}}, 2},
        {"the flag in lower case", {{"*CustomizedDriver:", "true"}}, 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CGlobals model;
        model.globals = row.globals;
        // No printer is needed here, because with a model the state comes from the description
        // alone.
        CDriverCustomizeInfo info(&model, nullptr);
        bool loaded = false;
        EXPECT_EQ(info.IsCustomized(&loaded), row.state != 0);
        EXPECT_TRUE(loaded);
        EXPECT_EQ(info.GetState(), row.state);
    }
}

TEST(CDriverCustomizeInfoTest, WithoutAModelTheStoredStateCounts)
{
    ASSERT_TRUE(plvtest::InstallTestPrinter(u"Customize Driver", u"Customize Printer", {u"CUST.DXD"}));
    plvtest::CPrinterHandle printer;
    ASSERT_TRUE(plvtest::OpenTestPrinter(u"Customize Printer", true, &printer));

    CDriverCustomizeInfo nothingStored(nullptr, printer.get());
    // It starts as true so that the false expected below must have been written by the call.
    bool loaded = true;
    EXPECT_FALSE(nothingStored.IsCustomized(&loaded));
    EXPECT_FALSE(loaded) << "nothing to read: not loaded, asked again next time";

    CGlobals model;
    model.globals["*CustomizedDriver:"] = "True";
    CDriverCustomizeInfo fromModel(&model, printer.get());
    // Store loads the state from the model first, as nothing has asked this record before.
    ASSERT_TRUE(fromModel.Store());
    DWORD stored = 0;
    ASSERT_TRUE(Zqpf::GetPrinterDataDword(printer.get(), u"", u"CustomizedDriver", stored));
    EXPECT_EQ(stored, 2u);

    // The same record that failed above now finds the value, since its failed load was not
    // remembered.
    EXPECT_TRUE(nothingStored.IsCustomized(&loaded));
    EXPECT_TRUE(loaded);
    EXPECT_EQ(nothingStored.GetState(), 2);
}

} // namespace

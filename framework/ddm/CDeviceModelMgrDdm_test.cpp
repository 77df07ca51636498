#include "framework/ddm/CDeviceModelMgrDdm.h"

#include "framework/ddm/CDdmAdapter_SimpleMap.h"
#include "framework/ddm/adapters/CDdmAdpt_Job.h"
#include "framework/ddm/adapters/CDdmAdpt_Paper.h"
#include "framework/ddm/adapters/CDdmAdpt_Printer.h"
#include "framework/ddm/adapters/CDdmAdpt_Tables.h"
#include "framework/ddm/testhelpers/ddm_models.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <list>
#include <typeinfo>
#include <vector>

namespace {

const std::type_info* ServedBy(Zqpf::CDeviceModelMgrDdm& manager, WORD id)
{
    Zqpf::CDdmAdapter* adapter = manager.FindAdapter(id);
    return adapter ? &typeid(*adapter) : nullptr;
}

TEST(CDeviceModelMgrDdmTest, ThePrinterLanguageChoosesTheAdaptersOfItsRows)
{
    struct Row
    {
        const char* pdlKind;
        DWORD stamp;
        WORD id;
        const std::type_info* adapter; // null: not served
    };
    const Row rows[] = {
        {"PCL", 0x4450, 262, &typeid(Zqpf::CDdmAdpt_OutputPaperSize)},
        {"PCL", 0x4450, 1304, &typeid(Zqpf::CDdmAdpt_ProfileInputImage)},
        {"PCL", 0x4450, 5153, &typeid(Zqpf::CDdmAdpt_FewColorPrint)},
        {"PCL", 0x4450, 1313, &typeid(Zqpf::CDdmAdpt_SeparatorOptions)},
        {"PCL", 0x4450, 1291, &typeid(Zqpf::CDdmAdpt_CenterMargin)},
        {"PCL", 0x4450, 293, nullptr},
        // Under PostScript the output paper is the PostScript adapter's, which comes with the
        // paper adapters: until then nobody serves it.
        {"PS", 0x4451, 262, nullptr},
        {"PS", 0x4451, 1304, nullptr},
        {"PS", 0x4451, 5153, nullptr},
        {"PS", 0x4451, 1313, &typeid(Zqpf::CDdmAdpt_SeparatorOptions)},
        {"PS", 0x4451, 1291, &typeid(Zqpf::CDdmAdpt_CenterMargin)},
        {"PS", 0x4451, 293, nullptr},
        {"KVL", 0x4452, 262, &typeid(Zqpf::CDdmAdpt_OutputPaperSize)},
        {"KVL", 0x4452, 1304, &typeid(Zqpf::CDdmAdpt_ProfileInputImage)},
        {"KVL", 0x4452, 5153, &typeid(Zqpf::CDdmAdpt_FewColorPrint)},
        {"KVL", 0x4452, 1313, nullptr},
        {"KVL", 0x4452, 1291, nullptr},
        // 293 is the colour-management adapter's under KVL, which comes with the image adapters.
        {"KVL", 0x4452, 293, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pdlKind) + " " + std::to_string(row.id));
        plvtest::CFixtureDdm model;
        ASSERT_TRUE(model.Build(plvtest::DdmFixtureText(row.pdlKind, "0x7C5"), row.stamp));
        const std::type_info* served = ServedBy(model.Manager(), row.id);
        if (row.adapter) {
            ASSERT_NE(served, nullptr);
            EXPECT_EQ(*served, *row.adapter) << served->name();
        } else {
            EXPECT_EQ(served, nullptr) << served->name();
        }
    }
}

TEST(CDeviceModelMgrDdmTest, TheModelIdentifierIsTheDescriptionsAttribute)
{
    struct Row
    {
        const char* modelId;
        DWORD stamp;
        HRESULT answer;
        INT value;
    };
    const Row rows[] = {
        {"0x7C5", 0x4453, S_OK, 0x7C5},
        {"0x7E0", 0x4454, S_OK, 0x7E0},
        {"2016", 0x4455, S_OK, 2016},
        {"", 0x4456, E_FAIL, -1},
    };
    std::vector<std::string> firstRegistry;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.modelId);
        plvtest::CFixtureDdm model;
        ASSERT_TRUE(model.Build(plvtest::DdmFixtureText("PCL", row.modelId), row.stamp));
        INT value = -1;
        EXPECT_EQ(model.Manager().GetDdmIntValue(nullptr, 0, 5137, &value), row.answer);
        EXPECT_EQ(value, row.value);
        // The registry is the same whatever the model group, a missing one too (the tray-module
        // rows are the only ones it chooses between).
        std::vector<std::string> registry;
        for (const auto& adapter : model.Manager().GetAdapters()) registry.push_back(typeid(*adapter).name());
        if (firstRegistry.empty()) firstRegistry = registry;
        EXPECT_EQ(registry, firstRegistry);
    }
}

TEST(CDeviceModelMgrDdmTest, ADeclaredSettingWinsItsIdentifierAndIsStillListedTwice)
{
    plvtest::CFixtureDdm model;
    ASSERT_TRUE(model.Build(plvtest::DdmFixtureText("PCL", "0x7C5"), 0x4457));
    Zqpf::CDeviceModelMgrDdm& manager = model.Manager();
    // 264 follows the description's "Order", not the N-up adapter.
    ASSERT_NE(dynamic_cast<Zqpf::CDdmAdapter_SimpleMap*>(manager.FindAdapter(264)), nullptr);
    EXPECT_EQ(manager.SetDdmIntValue(nullptr, 0, 264, 5), S_OK);
    EXPECT_EQ(model.Option("Order"), "Backward");
    EXPECT_EQ(model.Option("ImageOrder"), "Regular_Horz") << "the N-up adapter did not write";
    std::list<INT32> values{99};
    EXPECT_TRUE(manager.GetDdmValueList(264, values));
    EXPECT_EQ(values, (std::list<INT32>{0, 5}));

    // The list appends to what it is given, adapter by adapter, duplicates kept.
    std::list<WORD> ids{1, 2};
    manager.GetSupportedIds(ids);
    std::list<WORD> listed{1, 2};
    for (const auto& adapter : manager.GetAdapters()) adapter->AppendSupportedIds(listed);
    EXPECT_EQ(ids, listed) << "after what was there, in registration order";
    ASSERT_GT(ids.size(), 2u);
    EXPECT_EQ(*std::next(ids.begin(), 2), 8) << "the declared settings come first";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), WORD(264)), 2) << "declared, and the N-up adapter's";

    // An identifier nobody serves.
    values.assign({1, 2});
    EXPECT_FALSE(manager.GetDdmValueList(9999, values));
    EXPECT_TRUE(values.empty());
    INT kind = 42;
    EXPECT_EQ(manager.GetDdmDataType(9999, &kind), 0u);
    EXPECT_EQ(kind, 42);
    INT value = 0;
    EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, 9999, &value), E_FAIL);
    EXPECT_EQ(manager.SetDdmData(nullptr, 0, 9999, "x", 1), E_FAIL);
}

TEST(CDeviceModelMgrDdmTest, TheAdaptersAreBuiltByTheFirstTransferOnly)
{
    plvtest::CFixtureDdm model;
    ASSERT_TRUE(model.Build(plvtest::DdmFixtureText("PCL", "0x7C5"), 0x4458, false));
    Zqpf::CDeviceModelMgrDdm& manager = model.Manager();
    INT value = 0;
    EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, 6, &value), E_FAIL) << "nothing served before";
    std::list<WORD> ids;
    manager.GetSupportedIds(ids);
    EXPECT_TRUE(ids.empty());
    EXPECT_FALSE(manager.IsBuilt());

    manager.TransferSettings(model.Printer(), plvtest::kPrintingPreferences, false, false);
    ASSERT_TRUE(manager.IsBuilt());
    EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, 6, &value), S_OK);
    const Zqpf::CDdmAdapter* first = manager.GetAdapters().front().get();
    const size_t count = manager.GetAdapters().size();

    // A second transfer, and a new initialisation, build nothing again.
    manager.TransferSettings(model.Printer(), plvtest::kPrintingPreferences, false, false);
    ASSERT_EQ(manager.Initialize(1, 0, 0), S_OK);
    manager.TransferSettings(model.Printer(), 6, false, false);
    EXPECT_EQ(manager.GetAdapters().size(), count);
    EXPECT_EQ(manager.GetAdapters().front().get(), first);
    EXPECT_EQ(manager.FindAdapter(6), manager.GetAdapters()[5].get());
}

} // namespace

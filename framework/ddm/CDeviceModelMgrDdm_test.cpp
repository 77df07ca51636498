/*
 * Checks which adapter serves which setting identifier, and when the adapters are built, on
 * managers made from generated printer descriptions and from a sample printer. The tests vary the
 * printer language and the model identifier, then compare the dynamic type of the serving adapter,
 * the order of the registry and the listed identifiers with fixed tables. Others cover the rule
 * that the first adapter to list an identifier wins, the record and trace line of a collision, and
 * the build that happens once. A change to the registry's order or content has to be matched in
 * these tables.
 */
#include "framework/ddm/CDeviceModelMgrDdm.h"

#include "framework/ddm/CDdmAdapter_SimpleMap.h"
#include "framework/ddm/adapters/CDdmAdpt_DeviceOptions.h"
#include "framework/ddm/adapters/CDdmAdpt_Finishing.h"
#include "framework/ddm/adapters/CDdmAdpt_Image.h"
#include "framework/ddm/adapters/CDdmAdpt_Job.h"
#include "framework/ddm/adapters/CDdmAdpt_Paper.h"
#include "framework/ddm/adapters/CDdmAdpt_Printer.h"
#include "framework/ddm/adapters/CDdmAdpt_Tables.h"
#include "framework/ddm/testhelpers/ddm_models.h"

#include "framework/foundation/CLog.h"

#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <list>
#include <string>
#include <tuple>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

// Gives the dynamic type of the adapter behind an identifier, or null if none serves it. typeid
// looks at the object and not at the pointer's declared type, which works because the adapters
// have virtual functions.
const std::type_info* ServedBy(Zqpf::CDeviceModelMgrDdm& manager, WORD id)
{
    Zqpf::CDdmAdapter* adapter = manager.FindAdapter(id);
    return adapter ? &typeid(*adapter) : nullptr;
}

// Looks up the same six identifiers under three languages. 262 changes its class for "PS", 1304
// and 5153 are missing there, "KVL" lacks 1313 and 1291, and 293 is served for "KVL" alone.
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
        {"PS", 0x4451, 262, &typeid(Zqpf::CDdmAdpt_OutputPaperSize_PS)},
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
        {"KVL", 0x4452, 293, &typeid(Zqpf::CDdmAdpt_ICMMode)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.pdlKind) + " " + std::to_string(row.id));
        // A new model for each row, since a manager builds its adapters once and could not switch
        // language afterwards.
        plvtest::CFixtureDdm model;
        ASSERT_TRUE(model.Build(plvtest::DdmFixtureText(row.pdlKind, "0x7C5"), row.stamp));
        const std::type_info* served = ServedBy(model.Manager(), row.id);
        if (row.adapter) {
            // Stops the test before the null pointer would be dereferenced below.
            ASSERT_NE(served, nullptr);
            // Compares the type_info objects and not their addresses, as one type may have more
            // than one such object.
            EXPECT_EQ(*served, *row.adapter) << served->name();
        } else {
            // The message is evaluated only when the check fails, and then served is not null, so
            // calling name() here does not touch a null pointer.
            EXPECT_EQ(served, nullptr) << served->name();
        }
    }
}

// Ties two results to "*ModelID:": the number read back under 5137 and the class that serves 4357.
// The number comes back whole, 0x7C5, although the tray-module choice uses the masked group 0x7C0.
TEST(CDeviceModelMgrDdmTest, TheModelIdentifierIsTheDescriptionsAttribute)
{
    struct Row
    {
        const char* modelId;
        DWORD stamp;
        HRESULT answer;
        INT value;
        const std::type_info* trayModule;
    };
    const auto* fixedSet = &typeid(Zqpf::CDdmAdpt_TrayModuleSelect_Kisyu);
    const auto* positions = &typeid(Zqpf::CDdmAdpt_TrayModuleSelect);
    // The groups are 0x7C0, 0x7E0, 0x7B0 (1968 in decimal) and 0 for the empty identifier. The
    // first and third get the fixed set, the other two the positions, and the empty one also fails
    // the read.
    const Row rows[] = {
        {"0x7C5", 0x4453, S_OK, 0x7C5, fixedSet},
        {"0x7E0", 0x4454, S_OK, 0x7E0, positions},
        {"1968", 0x4455, S_OK, 1968, fixedSet},
        {"", 0x4456, E_FAIL, -1, positions},
    };
    std::vector<std::string> firstRegistry;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.modelId);
        plvtest::CFixtureDdm model;
        ASSERT_TRUE(model.Build(plvtest::DdmFixtureText("PCL", row.modelId), row.stamp));
        // Starts at -1 so that the last row can show that a failed read leaves the caller's value
        // alone.
        INT value = -1;
        EXPECT_EQ(model.Manager().GetDdmIntValue(nullptr, 0, 5137, &value), row.answer);
        EXPECT_EQ(value, row.value);
        EXPECT_EQ(ServedBy(model.Manager(), 4357), row.trayModule);
        // The registry is the same whatever the model group, a missing one too, but for the
        // tray-module adapter it chooses by the group.
        std::vector<std::string> registry;
        // Leaves out the adapter serving 4357, the one entry that is expected to differ between
        // rows.
        for (const auto& adapter : model.Manager().GetAdapters())
            if (adapter.get() != model.Manager().FindAdapter(4357)) registry.push_back(typeid(*adapter).name());
        // The first row sets the reference and is compared with itself; the later rows are the
        // real test.
        if (firstRegistry.empty()) firstRegistry = registry;
        EXPECT_EQ(registry, firstRegistry);
    }
}

// Follows 264, which both the description and the N-up adapter list, through writing, value list
// and listing, and then asks for 9999, which no adapter lists.
TEST(CDeviceModelMgrDdmTest, ADeclaredSettingWinsItsIdentifierAndIsStillListedTwice)
{
    plvtest::CFixtureDdm model;
    ASSERT_TRUE(model.Build(plvtest::DdmFixtureText("PCL", "0x7C5"), 0x4457));
    Zqpf::CDeviceModelMgrDdm& manager = model.Manager();
    // 264 follows the description's "Order", not the N-up adapter.
    ASSERT_NE(dynamic_cast<Zqpf::CDdmAdapter_SimpleMap*>(manager.FindAdapter(264)), nullptr);
    // The value 5 has to reach "Order" as "Backward". "ImageOrder" is checked too because a write
    // that went to the N-up adapter would show there.
    EXPECT_EQ(manager.SetDdmIntValue(nullptr, 0, 264, 5), S_OK);
    EXPECT_EQ(model.Option("Order"), "Backward");
    EXPECT_EQ(model.Option("ImageOrder"), "Regular_Horz") << "the N-up adapter did not write";
    // The 99 is there to be removed: the result must be exactly 0 and 5, not added to what the
    // list held.
    std::list<INT32> values{99};
    EXPECT_TRUE(manager.GetDdmValueList(264, values));
    EXPECT_EQ(values, (std::list<INT32>{0, 5}));

    // The list appends to what it is given, adapter by adapter, duplicates kept.
    std::list<WORD> ids{1, 2};
    // Starts from 1 and 2 so that a listing which cleared its argument would be noticed.
    manager.GetSupportedIds(ids);
    std::list<WORD> listed{1, 2};
    for (const auto& adapter : manager.GetAdapters()) adapter->AppendSupportedIds(listed);
    EXPECT_EQ(ids, listed) << "after what was there, in registration order";
    // Guards the step past the two starting entries in the next check, which needs a third element
    // to read.
    ASSERT_GT(ids.size(), 2u);
    EXPECT_EQ(*std::next(ids.begin(), 2), 8) << "the declared settings come first";
    EXPECT_EQ(std::count(ids.begin(), ids.end(), WORD(264)), 2) << "declared, and the N-up adapter's";

    // An identifier nobody serves.
    values.assign({1, 2});
    EXPECT_FALSE(manager.GetDdmValueList(9999, values));
    EXPECT_TRUE(values.empty());
    // 42 is a marker: it must still be there after the failed query.
    INT kind = 42;
    EXPECT_EQ(manager.GetDdmDataType(9999, &kind), 0u);
    EXPECT_EQ(kind, 42);
    INT value = 0;
    EXPECT_EQ(manager.GetDdmIntValue(nullptr, 0, 9999, &value), E_FAIL);
    EXPECT_EQ(manager.SetDdmData(nullptr, 0, 9999, "x", 1), E_FAIL);
}

// An identifier that a description's setting takes from a built-in adapter is a collision: the
// built-in setting cannot be reached under it. The build names each in the trace log and to
// every caller; the sample printer's description takes none.
TEST(CDeviceModelMgrDdmTest, TheBuildNamesAnIdentifierTakenFromABuiltInAdapter)
{
    // Has to come before the fixtures are built, because the collisions are written to the trace
    // during the build and at no later time.
    Zqpf::CLog::SetConfig(u"", 1, 0, u""); // the trace on, as the driver's configuration file switches it
    plvtest::CFixtureDdm fixture;
    ASSERT_TRUE(fixture.Build(plvtest::DdmFixtureText("PCL", "0x7C5"), 0x4459));
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    struct Row
    {
        const char* name;
        Zqpf::CDeviceModelMgrDdm* manager;
        // The identifier, the adapter that serves it and the one passed over.
        std::vector<std::tuple<WORD, std::string, std::string>> collisions;
    };
    // The pairs stand in the order the build finds them: the N-up adapter is registered before the
    // staple-edge one, so 264 comes before 326. The vectors are compared whole, so a change of
    // order fails as well as a missing entry.
    const Row rows[] = {
        {"the fixture's \"Order\" and \"StaplingAgain\" take the N-up and staple adapters' identifiers", &fixture.Manager(),
         {{264, typeid(Zqpf::CDdmAdapter_SimpleMap).name(), typeid(Zqpf::CDdmAdpt_NupType).name()},
          {326, typeid(Zqpf::CDdmAdapter_SimpleMap).name(), typeid(Zqpf::CDdmAdpt_StapleEdge).name()}}},
        {"the sample printer", &sample.Manager(), {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::tuple<WORD, std::string, std::string>> found;
        for (const auto& collision : row.manager->GetIdCollisions()) {
            // The recorded winner must be the adapter that a lookup really gives, not just one of
            // the same class.
            EXPECT_EQ(collision.serving, row.manager->FindAdapter(collision.id));
            found.emplace_back(collision.id, typeid(*collision.serving).name(), typeid(*collision.passedOver).name());
        }
        EXPECT_EQ(found, row.collisions);
    }
    // Read after both builds, so the text can hold the lines of the fixture and of the sample
    // printer.
    std::ifstream log(plvtest::Root() + "/log/DEBUG_LOG/DEBUG_LOG.txt");
    const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("Setting identifier 264: the description's feature Order takes it; a built-in setting "
                        "adapter that lists it too does not serve it\n"),
              std::string::npos)
        << text;
    // 4355 is in neither row's list of collisions, so no line may name it.
    EXPECT_EQ(text.find("Setting identifier 4355"), std::string::npos) << text;
}

TEST(CDeviceModelMgrDdmTest, TheAdaptersAreBuiltByTheFirstTransferOnly)
{
    plvtest::CFixtureDdm model;
    // The last argument keeps Build from making the transfer, so the state before the adapters
    // exist can be seen. The other tests leave it out and get a built manager.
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
    // Address and count are kept together: adapters added by a second build would change the
    // count, and replaced ones would normally change the address.
    const Zqpf::CDdmAdapter* first = manager.GetAdapters().front().get();
    const size_t count = manager.GetAdapters().size();

    // A second transfer, and a new initialisation, build nothing again.
    manager.TransferSettings(model.Printer(), plvtest::kPrintingPreferences, false, false);
    ASSERT_EQ(manager.Initialize(1, 0, 0), S_OK);
    manager.TransferSettings(model.Printer(), 6, false, false);
    EXPECT_EQ(manager.GetAdapters().size(), count);
    EXPECT_EQ(manager.GetAdapters().front().get(), first);
    // Shows that the map still points into the same registry: 6 belongs to the sixth entry, index
    // 5, which is the DMFields adapter in the fixed order.
    EXPECT_EQ(manager.FindAdapter(6), manager.GetAdapters()[5].get());
}

} // namespace

namespace {

// The registry in full: every row in its place for each printer language, and an identifier two
// adapters list goes to the first of them.
TEST(CDeviceModelMgrDdmTest, TheRegistryKeepsItsOrderForEachLanguage)
{
    // The part of the registry that does not depend on the language. It names the _Kisyu tray
    // adapter because the model used below is 0x7B3, whose group is 0x7B0. No binding-code adapter
    // is expected at the end of any row.
    const std::vector<std::string> common = {
        "CDdmAdapter_SimpleMap", "CDdmAdpt_OffsetCatch", "CDdmAdpt_WatermarkOptions", "CDdmAdpt_EnableJBA",
        "CDdmAdpt_NupType", "CDdmAdpt_DMFields", "CDdmAdpt_FormName", "CDdmAdpt_PunchHoleSetting",
        "CDdmAdpt_FoldingType", "CDdmAdpt_ResolutionPQYR", "CDdmAdpt_PrintQuality", "CDdmAdpt_PaperWidthLength",
        "CDdmAdpt_DriverVersion", "CDdmAdpt_DMDriverVersion", "CDdmAdpt_DMStructVersion", "CDdmAdpt_ModelName",
        "CDdmAdpt_StampNameList", "CDdmAdpt_StampColor", "CDdmAdpt_MixStaple", "CDdmAdpt_MixPunch",
        "CDdmAdpt_Password", "CDdmAdpt_NetworkAddress", "CDdmAdpt_ModelID", "CDdmAdpt_DelayedPrintTime",
        "CDdmAdpt_UseTabCoatPaper", "CDdmAdpt_DeviceName", "CDdmAdpt_SpecVersion", "CDdmAdpt_PunchEdge",
        "CDdmAdpt_StapleEdge", "CDdmAdpt_MarginEdge", "CDdmAdpt_KnowledgeBoxNo", "CDdmAdpt_PasswordWithEncrypting",
        "CDdmAdpt_ConfigEnableBidi", "CDdmAdpt_TonerSave", "CDdmAdpt_ColorTemperature", "CDdmAdpt_GammaCorrection",
        "CDdmAdpt_TrayModuleSelect_Kisyu", "CDdmAdpt_PaperInDevice", "CDdmAdpt_FixedQuality",
        "CDdmAdpt_CustomPaperSize", "CDdmAdpt_CustomPaperName", "CDdmAdpt_StampScale", "CDdmAdpt_PageComposeType",
        "CDdmAdpt_MixPageOrientation", "CDdmAdpt_PaperSize_PerfectBinding"};
    const std::vector<std::string> notPostScript = {
        "CDdmAdpt_OutputPaperSize", "CDdmAdpt_ProfileInputImage", "CDdmAdpt_FewColorPrint", "CDdmAdpt_PrintType",
        "CDdmAdpt_AdjustObject", "CDdmAdpt_DefaultFontSize", "CDdmAdpt_HeaderLFHeight", "CDdmAdpt_MemorySelect",
        "CDdmAdpt_GradationEnhance"};
    const std::vector<std::string> separators = {"CDdmAdpt_SeparatorOptions", "CDdmAdpt_CenterMargin"};
    // Joins the parts in the order given, so each row below reads like the sequence of
    // registrations.
    const auto join = [](std::vector<std::vector<std::string>> parts) {
        std::vector<std::string> all;
        for (const auto& part : parts) all.insert(all.end(), part.begin(), part.end());
        return all;
    };
    struct Row
    {
        const char* pdlKind;
        std::vector<std::string> adapters;
    };
    // Place matters as well as presence: under "PS" the separators come before the language's own
    // paper-size adapter, while under "PCL" they follow the shared group. "KVL" has no separators.
    const Row rows[] = {
        {"PCL", join({common, notPostScript, separators, {"CDdmAdpt_RequisiteFeatures"}})},
        {"PS", join({common, separators, {"CDdmAdpt_OutputPaperSize_PS", "CDdmAdpt_NegativeImage"}})},
        {"KVL", join({common, notPostScript, {"CDdmAdpt_ICMMode", "CDdmAdpt_RequisiteFeatures"}})},
    };
    DWORD stamp = 0x4E10;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.pdlKind);
        plvtest::CCatalogueB with;
        with.pdlKind = row.pdlKind;
        with.modelId = "0x7B3";
        with.imager = "Mono";
        plvtest::CFixtureDdm model;
        ASSERT_TRUE(model.Build(plvtest::CatalogueBText(with), stamp++));
        Zqpf::CDeviceModelMgrDdm& manager = model.Manager();
        std::vector<std::string> registry;
        for (const auto& adapter : manager.GetAdapters()) {
            std::string name = typeid(*adapter).name();
            // The class name without its mangling: the part after the namespace and its length.
            const size_t at = name.find("CDdm");
            // For N4Zqpf21CDdmAdapter_SimpleMapE, "CDdm" is found at 8 and the length is 30, so 30
            // - 8 - 1 = 21 characters are taken and the closing E is left out. This relies on the
            // compiler's naming having that form.
            registry.push_back(name.substr(at, name.size() - at - 1));
        }
        EXPECT_EQ(registry, row.adapters);

        // The listing follows the registry adapter by adapter; each identifier is served by the
        // first adapter that lists it.
        std::list<WORD> ids;
        manager.GetSupportedIds(ids);
        std::list<WORD> expected;
        for (const auto& adapter : manager.GetAdapters()) {
            std::list<WORD> own;
            adapter->AppendSupportedIds(own);
            for (WORD id : own) {
                // expected holds the identifiers of the adapters before this one, so a number not
                // found there must be served by this adapter. The check would fail for a listed 0,
                // which the map never takes.
                const bool earlier = std::find(expected.begin(), expected.end(), id) != expected.end();
                if (!earlier) {
                    EXPECT_EQ(manager.FindAdapter(id), adapter.get()) << id;
                }
            }
            // Added after the inner loop, so that an adapter repeating its own identifier is not
            // mistaken for a later one.
            expected.splice(expected.end(), own);
        }
        EXPECT_EQ(ids, expected);
    }
    // 326 is served by the description's "Stapling" in the other fixture, 8 by "PaperSize" here.
    plvtest::CFixtureDdm declared;
    ASSERT_TRUE(declared.Build(plvtest::DdmFixtureText("PCL", "0x7C5"), stamp++));
    EXPECT_NE(dynamic_cast<Zqpf::CDdmAdapter_SimpleMap*>(declared.Manager().FindAdapter(326)), nullptr);
}

} // namespace

/*
 * Tests the container that keeps one device model per kind, with test tables standing in for the
 * core helpers. Attach, Rebind and Load calls fill or refresh a kind, and GetModel then shows by
 * pointer identity whether the model was made anew or kept. The fixture gives "Halftone" a
 * different current option in each table, so the option read back through the kind-1 model tells
 * which helper is answering. The plug-in test instead needs an installed sample printer and a
 * feature description, and follows one byte of the private part through to an option name.
 */
#include "framework/model/devmodels/CDeviceModelContainer.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/model/devmodels/CDeviceModel_Gpd.h"
#include "framework/model/devmodels/CDeviceModel_PlugIn.h"
#include "framework/model/devmodels/CDeviceModel_Ppd.h"
#include "framework/model/devmodels/CDeviceModel_public.h"
#include "framework/model/testing/fake_models.h"
#include "framework/model/testing/table_helpers.h"
#include "framework/settings/core_driver_kind.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

using Zqpf::CDeviceModelContainer;

// Short names for the kinds; kCore is the one that a GPD and a PPD model compete for.
constexpr INT kPlugIn = CDeviceModelContainer::kPlugInModel;
constexpr INT kCore = CDeviceModelContainer::kCoreModel;
constexpr INT kPublic = CDeviceModelContainer::kPublicModel;

// The current option of `feature` as the kind-1 model answers it.
std::string CoreOption(CDeviceModelContainer& container, const char* feature)
{
    const char* option = nullptr;
    Zqpf::CDeviceModel* model = container.GetModel(kCore);
    // A missing model and a failed read both give "(failed)", which is no option of the tables
    // below, so a comparison fails with a readable text. The answer is copied into a string and
    // does not depend on later calls.
    return model && model->GetOption(feature, &option) == S_OK ? option : "(failed)";
}

class CDeviceModelContainerTest : public ::testing::Test
{
protected:
    // The third argument is the option read back as current: "Fine" means m_uni answered, "Auto"
    // m_ps and "Coarse" m_otherPs. Keep the three distinct, or the tests can no longer tell the
    // helpers apart.
    void SetUp() override
    {
        m_uni.Add("Halftone", {"Auto", "Fine"}, "Fine");
        m_ps.Add("Halftone", {"Auto", "Fine"}, "Auto");
        m_otherPs.Add("Halftone", {"Auto", "Fine", "Coarse"}, "Coarse");
    }
    // The models do not own their helpers. As fixture members the tables outlive the containers,
    // which are locals of the test bodies.
    plvtest::CTableHelperUni m_uni;
    plvtest::CTableHelperPS m_ps;
    plvtest::CTableHelperPS m_otherPs;
};

TEST_F(CDeviceModelContainerTest, CreatesOneModelPerKindAndKeepsTheFirst)
{
    CDeviceModelContainer container;
    EXPECT_EQ(container.GetModel(kCore), nullptr);
    // False is also the answer of an empty container, so it does not by itself mean that a
    // PostScript model exists.
    EXPECT_FALSE(container.IsUnidrv());

    // Both helpers, PostScript first: the PPD model stays, and so does the PostScript core.
    container.AttachPpdModel(&m_ps);
    container.AttachGpdModel(&m_uni);
    EXPECT_NE(dynamic_cast<Zqpf::CDeviceModel_Ppd*>(container.GetModel(kCore)), nullptr);
    EXPECT_FALSE(container.IsUnidrv());
    EXPECT_EQ(CoreOption(container, "Halftone"), "Auto");

    // Clear frees the kind, so the Unidrv helper that was turned away above can now get its model.
    container.Clear();
    EXPECT_EQ(container.GetModel(kCore), nullptr);
    container.AttachGpdModel(&m_uni);
    EXPECT_NE(dynamic_cast<Zqpf::CDeviceModel_Gpd*>(container.GetModel(kCore)), nullptr);
    EXPECT_TRUE(container.IsUnidrv());
    container.Clear();
    EXPECT_TRUE(container.IsUnidrv()) << "Clear leaves the core as it was";
    // The Unidrv answer that outlived Clear changes here, when the emptied kind gets a PPD model.
    container.AttachPpdModel(&m_ps);
    EXPECT_FALSE(container.IsUnidrv());

    // A model set for a taken kind stays the caller's.
    auto extra = std::make_unique<plvtest::CTableModel>();
    Zqpf::CDeviceModel* const first = container.GetModel(kCore);
    // SetModel takes the pointer by reference and empties it when it accepts the model, so the
    // model must sit in a named variable of the base type. Whether that variable is null
    // afterwards tells who owns the model.
    std::unique_ptr<Zqpf::CDeviceModel> offered = std::move(extra);
    EXPECT_FALSE(container.SetModel(kCore, offered));
    EXPECT_NE(offered, nullptr);
    EXPECT_EQ(container.GetModel(kCore), first);
    // A refused model can be offered again: the public kind is still empty, so the same object is
    // accepted there.
    EXPECT_TRUE(container.SetModel(kPublic, offered));
    EXPECT_EQ(offered, nullptr);
    EXPECT_NE(container.GetModel(kPublic), nullptr);
}

TEST_F(CDeviceModelContainerTest, RebindHandsTheModelsTheirNewSources)
{
    CDeviceModelContainer container;
    // An empty kind is created by its rebind.
    container.RebindPpdModel(&m_ps);
    EXPECT_NE(dynamic_cast<Zqpf::CDeviceModel_Ppd*>(container.GetModel(kCore)), nullptr);
    Zqpf::CDeviceModel* const ppd = container.GetModel(kCore);
    // The current option moves from the "Auto" of m_ps to the "Coarse" of m_otherPs while the
    // pointer stays the same, so callers holding the model see the new source.
    container.RebindPpdModel(&m_otherPs);
    EXPECT_EQ(container.GetModel(kCore), ppd) << "the model stays; only its helper changes";
    EXPECT_EQ(CoreOption(container, "Halftone"), "Coarse");
    container.RebindGpdModel(&m_uni);
    EXPECT_EQ(container.GetModel(kCore), ppd);
    EXPECT_FALSE(container.IsUnidrv());
    EXPECT_EQ(CoreOption(container, "Halftone"), "Coarse") << "the PPD model ignores the Unidrv helper";

    // The mirror case: a kind first filled by the GPD rebind keeps its model and its core when a
    // PostScript helper is offered.
    CDeviceModelContainer unidrv;
    unidrv.RebindGpdModel(&m_uni);
    EXPECT_TRUE(unidrv.IsUnidrv());
    unidrv.RebindPpdModel(&m_ps);
    EXPECT_TRUE(unidrv.IsUnidrv());
    EXPECT_EQ(CoreOption(unidrv, "Halftone"), "Fine") << "the GPD model ignores the PostScript helper";

    // A public model without a DEVMODE reads nothing until it is given one.
    container.RebindPublicModel(nullptr);
    Zqpf::CDeviceModel* const pub = container.GetModel(kPublic);
    ASSERT_NE(dynamic_cast<Zqpf::CDeviceModel_public*>(pub), nullptr);
    const char* option = nullptr;
    EXPECT_EQ(pub->GetOption("Collate", &option), E_INVALIDARG);
    // dmFields stays zero, and dmCollate = 1 is still expected to read as "On".
    DEVMODEW devmode{};
    devmode.dmSize = sizeof(DEVMODEW);
    devmode.dmCollate = 1;
    container.RebindPublicModel(&devmode);
    EXPECT_EQ(container.GetModel(kPublic), pub);
    ASSERT_EQ(pub->GetOption("Collate", &option), S_OK);
    EXPECT_STREQ(option, "On");
    container.CreatePublicModel(nullptr);
    EXPECT_EQ(container.GetModel(kPublic), pub) << "a taken kind is not made again";
}

TEST_F(CDeviceModelContainerTest, LoadsThePlugInModelOnce)
{
    ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
    Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnidrv);
    // One BYTE feature whose options stand for 1 and 2, so a single byte of the private part
    // decides the answer.
    const auto description = plvtest::DescriptionFromText(R"(
*Feature: Layout
{
    *OEMDataType: OEMDM_MUST
    *DataType: BYTE
    *InputType: PickOne
    *DefaultOption: One
    *Option: One
    {
        *Value: 1
    }
    *Option: Two
    {
        *Value: 2
    }
}
)",
                                                          u"C:\\m\\container.dxd");
    {
        // The inner scope destroys the container before the printer handle it was given is closed.
        CDeviceModelContainer container;
        // A failed load leaves the kind empty, so the load below can still create the model.
        EXPECT_EQ(container.LoadPlugInModel(nullptr, nullptr, printer), E_FAIL);
        EXPECT_EQ(container.GetModel(kPlugIn), nullptr);

        // The model reads Layout from byte 32: first holds 2 there, which is option "Two", and
        // second holds 1, which is "One".
        std::vector<BYTE> first(32 + 64, 0), second(32 + 64, 0);
        first[32] = 2;
        second[32] = 1;
        ASSERT_EQ(container.LoadPlugInModel(description.get(), first.data(), printer), S_OK);
        Zqpf::CDeviceModel* const model = container.GetModel(kPlugIn);
        ASSERT_NE(dynamic_cast<Zqpf::CDeviceModel_PlugIn*>(model), nullptr);
        const char* option = nullptr;
        ASSERT_EQ(model->GetOption("Layout", &option), S_OK);
        EXPECT_STREQ(option, "Two");

        ASSERT_EQ(container.LoadPlugInModel(description.get(), second.data(), printer), S_OK);
        EXPECT_EQ(container.GetModel(kPlugIn), model) << "made once, then handed the new private part";
        ASSERT_EQ(model->GetOption("Layout", &option), S_OK);
        EXPECT_STREQ(option, "One");
        // Rebinding needs neither description nor printer: the model keeps its features and reads
        // "Two" from the first buffer again.
        container.RebindPlugInModel(first.data());
        ASSERT_EQ(model->GetOption("Layout", &option), S_OK);
        EXPECT_STREQ(option, "Two");
    }
    ClosePrinter(printer);
}

} // namespace

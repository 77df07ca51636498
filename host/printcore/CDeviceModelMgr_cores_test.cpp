// The device model manager over the host's print-core stand-ins: the sample printer's
// description with the PostScript core's helper over the sample PPD, a peer whose answers the
// manager does not control (libcups reads the PPD).
#include "framework/description/CDXDSingleton.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/features/CFeature.h"
#include "framework/settings/core_driver_kind.h"

#include "host/printcore/CPrintCoreHelperPS.h"
#include "host/printcore/devmode_buffer.h"

#include "models/sample_model.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <list>
#include <string>
#include <vector>

namespace {

TEST(CDeviceModelMgrCoresTest, ThePostScriptCoreAnswersWhatNoFeatureObjectHolds)
{
    ASSERT_EQ(plvmodels::InstallSampleModel(plvmodels::StagedSampleModelFolder()), DWORD(ERROR_SUCCESS));
    HANDLE printer = nullptr;
    ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &printer, nullptr));
    std::string error;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperPS> ps(
        plvcore::CPrintCoreHelperPS::Open(plvmodels::SampleModelFolder() + "/AURC4530.PPD", &error));
    ASSERT_TRUE(ps) << error;
    std::vector<BYTE> devmode =
        plvcore::MakeDevmodeBuffer(plvmodels::kSampleModelName, ps->Settings().PartSize(), 0);
    DEVMODEW* dm = reinterpret_cast<DEVMODEW*>(devmode.data());
    ASSERT_EQ(ps->Settings().WriteDefaultPart(dm, DWORD(devmode.size())), S_OK);
    ps->Settings().BindCurrentDevmode(dm, DWORD(devmode.size()));
    {
        Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverPostScript);
        Zqpf::CDeviceModelMgr manager;
        manager.SetPlugInDescription(Zqpf::CDXDSingleton::GetInstance()->Get(printer));
        manager.SetCoreHelperPS(ps.get());
        manager.SetPublicData(dm);
        manager.SetContext(printer);
        ASSERT_EQ(manager.Initialize(1, 0, 0), S_OK);

        // The sample description maps its paper sizes onto the PPD's "PageSize" and nothing else:
        // every other PPD feature but the core's own "%" ones is listed after the plug-in
        // features; a name both have keeps the plug-in's and is listed once.
        std::vector<std::string> names;
        ASSERT_EQ(manager.GetFeatureNames(names), S_OK);
        const std::vector<std::string> tail(names.end() - 5, names.end());
        EXPECT_EQ(tail, (std::vector<std::string>{"InputSlot", "ColorModel", "MediaType", "OptionalTrays", "Duplexer"}));
        for (const char* both : {"Duplex", "Resolution", "Collate"})
            EXPECT_EQ(std::count(names.begin(), names.end(), both), 1) << both;
        EXPECT_EQ(manager.FindFeature("PageSize"), nullptr);
        EXPECT_EQ(manager.FindFeature("Duplex")->GetModelKind(), Zqpf::CFeature::kPlugIn);
        EXPECT_EQ(manager.FindFeature("InputSlot")->GetModelKind(), Zqpf::CFeature::kCore);
        EXPECT_EQ(manager.GetFeatureType("OptionalTrays"), 2) << "an installable option is a printer feature";

        // The core's own keyword: no feature object, answered by the PPD model.
        std::string option;
        ASSERT_EQ(manager.GetOptionString("%PagePerSheet", option), S_OK);
        EXPECT_EQ(option, "1");
        ASSERT_EQ(manager.SetOptionString("%PagePerSheet", "4"), S_OK);
        LPCSTR read = nullptr;
        ASSERT_EQ(ps->GetOption(nullptr, 0, "%PagePerSheet", &read), S_OK);
        EXPECT_STREQ(read, "4");

        std::u16string name;
        EXPECT_TRUE(manager.GetFeatureDisplayNameW("InputSlot", name));
        EXPECT_EQ(name, u"Paper Source");
        std::list<std::string> area;
        ASSERT_EQ(manager.GetOptionAttributeString("PageSize", "A4", "ImageableArea", area), S_OK);
        EXPECT_EQ(area, (std::list<std::string>{"292806", "4233", "205669", "4233"}))
            << "top, bottom, right, left";
    }
    ClosePrinter(printer);
}

} // namespace

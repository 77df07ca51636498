#include "framework/model/manager/CDeviceModelMgr.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/model/manager/CCustomizeInfo.h"
#include "framework/model/devmodels/CDeviceModel.h"
#include "framework/model/features/CFeature.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/features/feature_factory.h"
#include "framework/model/testing/table_helpers.h"
#include "framework/model/testing/table_macros.h"
#include "framework/settings/core_driver_kind.h"

#include "platform/errors.h"
#include "platform/paths.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Zqpf::CDeviceModelContainer;
using Zqpf::CDeviceModelMgr;

// Returned by Option in place of an option text. The fallback test also stores this very pointer
// in its rows and compares by address, so rows have to use kFailed itself and not a second literal
// with the same characters.
constexpr const char* kFailed = "(failed)";

using CMacros = plvtest::CTableMacros;

// A description of its own for the manager: a mapped paper size (its papers matched to the
// spooler's forms by their paper codes), a feature mapped onto a core
// feature the cores lack, and features with the attribute forms the text queries treat apart.
const char* const kMgrDescription = R"(
*ModelName: "Manager Test"
*Greeting: "@CM_Greeting"
*ColorDevice: True
*Feature: RESDLL
{
    *Option: Bitmap
    {
        *Name: "TESTBMP.DLL"
    }
}
*Feature: PaperSize
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *GPDKeywordMap: PageSize
    *PPDKeywordMap: PageSize
    *DefaultOption: A4
    *Option: A4
    {
        *GPDKeywordMap: A4
        *PPDKeywordMap: A4
        *dmPaperSize: 9
    }
    *Option: Letter
    {
        *GPDKeywordMap: LETTER
        *PPDKeywordMap: LETTER
        *dmPaperSize: 1
    }
}
*Feature: Stapling
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *GPDKeywordMap: StapleLocation
    *PPDKeywordMap: StapleLocation
    *DefaultOption: Off
    *Option: Off
    {
    }
    *Option: On
    {
    }
}
*Feature: Copies
{
    *OEMDataType: TEMPORARY
    *InputType: Integer
    *DefaultOption: 1
}
*Feature: TrueTypeFont
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: Substitute
    *Option: Substitute
    {
    }
    *Option: Download
    {
    }
}
*Feature: Logo
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Bitmap: RESDLL.Bitmap.201
    *DefaultOption: Off
    *Option: Off
    {
    }
    *Option: On
    {
    }
}
*Feature: Pattern
{
    *OEMDataType: TEMPORARY
    *DataType: BYTE(2)
    *DefaultOption: AB
}
*Feature: Wizard
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: Off
    *Action: OpenDialog
    {
        *Target: @CM_WizardTarget
        *ActivePage: Page2
    }
    *Option: Off
    {
        *Action: Toggle
    }
    *Option: On
    {
        *Action: OpenMenu
        {
            *Target: @CM_MenuTarget
        }
    }
}
*Feature: Label
{
    *OEMDataType: TEMPORARY
    *DataType: STR(64)
    *InputType: Text
    *DefaultOption: "@CM_LabelDefault"
}
*Feature: Unstored
{
    *InputType: PickOne
    *Option: X
    {
    }
}
)";

// Owns everything a manager points at: core tables, DEVMODE, description, plug-in block and
// printer handle. Tests that need an unusual setup, such as no description or both cores, make a
// local manager over the same members instead of calling Build, because Build expects Initialize
// to succeed.
class CDeviceModelMgrTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The printer has to be installed before OpenPrinter, which opens it by the sample model's
        // name and would find nothing otherwise.
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        OpenPrinter();
        FillCore(m_uni);
        FillCore(m_ps);
        // A core attribute with no "=" in its value. AttributeTextForms expects such a text back
        // twice, as "plain", "plain", while the DisplayName below comes back as the feature's wide
        // display name.
        m_ps.features["Halftone"].attributes["*Bitmap:"] = "plain";
        m_ps.features["Halftone"].attributes["DisplayName"] = "Half tone";
        m_ps.features["%CustomSize"].attributes["Note"] = "percent";
        // The PostScript core's papers match the spooler's forms by their names.
        m_ps.SetOptionWide("PageSize", "A4", "DisplayName", u"A4");
        m_ps.SetOptionWide("PageSize", "LETTER", "DisplayName", u"Letter");
        // Stored as left, top, right, bottom. The manager's text form reorders them to top,
        // bottom, right, left, so 10, 20, 300, 400 is expected as "20", "400", "300", "10". Four
        // different numbers make a swapped pair visible.
        const INT32 area[4] = {10, 20, 300, 400};
        m_ps.optionAttributes[{"MediaType", "Thick", "ImageableArea"}] = {kADT_RECT,
                                                                          Bytes(area, sizeof(area))};
        // Unlike the rectangle above, a size keeps its order in text form: "210000", then
        // "297000".
        const INT32 dimension[2] = {210000, 297000};
        m_ps.optionAttributes[{"MediaType", "Thick", "PaperDimension"}] = {
            kADT_SIZE, Bytes(dimension, sizeof(dimension))};
        // A DWORD attribute becomes one decimal text, here "7".
        const DWORD code = 7;
        m_ps.optionAttributes[{"Halftone", "Fine", "*Code:"}] = {kADT_DWORD, Bytes(&code, sizeof(code))};
        m_devmode.dmSize = sizeof(DEVMODEW);
        // Zero makes the public "Collate" feature read "Off"; the rebind test supplies a second
        // DEVMODE with 1 and expects "On".
        m_devmode.dmCollate = 0;
        m_devmode.dmCopies = 4;
        // The evaluator is registered by address, so a test may fill m_macros after this call, and
        // even after Build, and the manager still sees the entries. Each test registers its own
        // fixture's evaluator here.
        Zqpf::SetCstMacroEvaluator(&m_macros);
    }
    void TearDown() override
    {
        // The manager was given the printer handle as its context, so it goes before the handle is
        // closed. The emulation test keeps the same order when it reopens the printer midway.
        m_manager.reset();
        ClosePrinter();
    }
    // Separate from SetUp because the emulation test has to close the printer, install the driver
    // again and open a new handle.
    void OpenPrinter()
    {
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
    }
    void ClosePrinter()
    {
        // The leading :: selects the spooler function; without it the name would resolve to this
        // member, which takes no argument. Clearing the handle afterwards makes a second call do
        // nothing, which matters when a test has already closed the printer before TearDown runs.
        if (m_printer) ::ClosePrinter(m_printer);
        m_printer = nullptr;
    }

    // Copies the raw bytes, so the attribute tables stay valid after the local arrays in SetUp are
    // gone.
    static std::vector<BYTE> Bytes(const void* data, size_t size)
    {
        const BYTE* bytes = static_cast<const BYTE*>(data);
        return std::vector<BYTE>(bytes, bytes + size);
    }
    // Gives both cores the same features, so one expectation can serve both passes of a loop. The
    // first option in each list is the current one until something is set: PageSize starts at
    // "A4", Halftone at "Auto", RESDLL at "Core". No StapleLocation is added, and that absence is
    // what makes the manager drop the description's "Stapling".
    template <typename Helper> static void FillCore(Helper& core)
    {
        core.Add("PageSize", {"A4", "LETTER"});
        core.Add("%CustomSize", {"Off", "On"});
        core.Add("RESDLL", {"Core"});
        core.Add("Halftone", {"Auto", "Fine"});
        core.Add("MediaType", {"Plain", "Thick"});
        // A core feature with the name of a plug-in feature that maps nothing onto it.
        core.Add("Wizard", {"CoreOn", "CoreOff"});
    }

    // A manager over the description text, the public DEVMODE and the core of the given kind.
    // The stores keep the layout of the first description of a stamp.
    CDeviceModelMgr& Build(bool unidrv, const std::string& text = kMgrDescription, DWORD stamp = 0x4D47)
    {
        // The old manager has to go first: the next lines replace the description and refill the
        // block it still points to. Any reference or pointer a test holds from an earlier Build is
        // dead from here on.
        m_manager.reset();
        m_description = plvtest::DescriptionFromText(text, u"C:\\m\\manager.dxd");
        m_description->SetStamp(stamp);
        // Zeroes the block again for every build. Its address is handed to the manager below, so
        // the vector must not be resized or reassigned while that manager lives.
        m_part.assign(32 + 1024, 0);
        m_manager = std::make_unique<CDeviceModelMgr>();
        m_manager->SetPlugInDescription(m_description.get());
        m_manager->SetPublicData(&m_devmode);
        m_manager->SetPlugInParameter(m_part.data());
        m_manager->SetContext(m_printer);
        // One helper alone is set, and that choice decides the core model and the reported core
        // kind. Setting both is a case of its own, covered by BothHelpersKeepThePpdModel.
        if (unidrv) {
            m_manager->SetCoreHelperUni(&m_uni);
        } else {
            m_manager->SetCoreHelperPS(&m_ps);
        }
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a reference. After a failure here the test body goes on
        // with a manager that is not initialised.
        EXPECT_EQ(m_manager->Initialize(1, 0, 0), S_OK);
        return *m_manager;
    }

    std::vector<std::string> Keywords()
    {
        std::vector<std::string> names;
        EXPECT_EQ(m_manager->GetFeatureNames(names), S_OK);
        return names;
    }
    // Folds two outcomes into kFailed: a failing call, and a successful one that leaves the
    // pointer null. Tests that care about the exact result call GetOption themselves.
    std::string Option(const char* keyword)
    {
        const char* option = nullptr;
        return m_manager->GetOption(keyword, &option) == S_OK && option ? option : kFailed;
    }
    // Starts from an empty list, so the result holds what this one call added.
    // GetFeatureAttributeString appends to its argument; the test of that behaviour passes its own
    // list.
    std::list<std::string> FeatureTexts(const char* keyword, const char* attribute)
    {
        std::list<std::string> values;
        EXPECT_EQ(m_manager->GetFeatureAttributeString(keyword, attribute, values), S_OK)
            << keyword << attribute;
        return values;
    }
    std::list<std::string> OptionTexts(const char* keyword, const char* option, const char* attribute)
    {
        std::list<std::string> values;
        EXPECT_EQ(m_manager->GetOptionAttributeString(keyword, option, attribute, values), S_OK)
            << keyword << " " << option << " " << attribute;
        return values;
    }

    HANDLE m_printer = nullptr;
    plvtest::CTableHelperUni m_uni;
    plvtest::CTableHelperPS m_ps;
    DEVMODEW m_devmode{};
    CMacros m_macros;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
    std::vector<BYTE> m_part;
    // Declared last so that it would be destroyed first, before the description, block and tables
    // it points to. TearDown already resets it earlier, while the printer handle is still open.
    std::unique_ptr<CDeviceModelMgr> m_manager;
};

// Runs the same expectations over both cores, since the merged feature list must not depend on the
// core. The order is part of the contract: the plug-in features come in description order,
// followed by the core features left over after mapping and name clashes, here Halftone and
// MediaType.
TEST_F(CDeviceModelMgrTest, ListsPlugInFeaturesThenTheCoreFeaturesNoPlugInFeatureMaps)
{
    for (bool unidrv : {true, false}) {
        SCOPED_TRACE(unidrv ? "Unidrv" : "PostScript");
        CDeviceModelMgr& manager = Build(unidrv);
        // The kind is read through a free function and not from the manager, so the second pass
        // also shows that a fresh Initialize replaces what the first pass left there.
        EXPECT_EQ(Zqpf::GetCoreDriverKind(), unidrv ? Zqpf::kCoreDriverUnidrv : Zqpf::kCoreDriverPostScript);
        EXPECT_EQ(manager.GetModelContainer()->IsUnidrv(), unidrv);
        // "Stapling" maps onto a core feature these cores lack: it is dropped. The core's
        // "PageSize" belongs to "PaperSize"; "%CustomSize" and "RESDLL" are the core's own; the
        // core's "Wizard" has the name of a plug-in feature and is not listed again.
        EXPECT_EQ(Keywords(), (std::vector<std::string>{"RESDLL", "PaperSize", "Copies", "TrueTypeFont",
                                                        "Logo", "Pattern", "Wizard", "Label", "Unstored",
                                                        "Halftone", "MediaType"}));
        EXPECT_EQ(manager.FindFeature("Stapling"), nullptr);
        EXPECT_EQ(manager.FindFeature("PageSize"), nullptr);
        // Found by keyword though not listed: public pseudo-features no plug-in feature took,
        // and the system features.
        ASSERT_NE(manager.FindFeature("Collate"), nullptr);
        EXPECT_EQ(manager.FindFeature("Collate")->GetModelKind(), Zqpf::CFeature::kPublic);
        EXPECT_EQ(Option("Collate"), "Off");
        EXPECT_EQ(manager.FindFeature("Copies")->GetModelKind(), Zqpf::CFeature::kPlugIn)
            << "the description's Copies, not the public one";
        for (const char* system : Zqpf::kSystemFeatures)
            EXPECT_NE(manager.FindFeature(system), nullptr) << system;
        EXPECT_EQ(manager.FindFeature("Halftone")->GetModelKind(), Zqpf::CFeature::kCore);
        // A name names one feature: the core's "Wizard" gives way to the plug-in's, listed once.
        EXPECT_EQ(manager.FindFeature("Wizard")->GetModelKind(), Zqpf::CFeature::kPlugIn);

        // The mapped paper size reads and writes the core.
        EXPECT_EQ(Option("PaperSize"), "A4");
        // The write goes through the keyword map: "PaperSize" with "Letter" becomes "PageSize"
        // with "LETTER" in the core table. Reading back maps in the other direction, so the caller
        // sees only the description's names.
        EXPECT_EQ(manager.SetOptionString("PaperSize", "Letter"), S_OK);
        EXPECT_EQ(unidrv ? m_uni.features["PageSize"].current : m_ps.features["PageSize"].current, "LETTER");
        EXPECT_EQ(Option("PaperSize"), "Letter");
        std::vector<std::string> options;
        EXPECT_EQ(manager.GetOptionNames("PaperSize", options, 0), S_OK);
        EXPECT_EQ(options, (std::vector<std::string>{"A4", "Letter"}));
        EXPECT_EQ(manager.SetOptionString("PaperSize", "A4"), S_OK);
    }
}

TEST_F(CDeviceModelMgrTest, TheFactoryTableNamesEachFeaturesClassAndFlag)
{
    struct Row
    {
        const char* keyword;
        bool unidrv;
        const char* className;
        bool needOptionUpdate;
    };
    // Rows are chosen in contrasting groups. "PaperSize" gets a different class for each core, and
    // "TrueTypeFont" has its own class under Unidrv alone. A keyword the table does not know gives
    // CFeature_PlugIn with no flag: "MarginsEntry7_PaperSize" does so although entry 6 is known,
    // and "papersize" shows that the match is case-sensitive.
    const Row rows[] = {
        {"PaperSize", true, "CFeature_PaperSize_Uni", true},
        {"PaperSize", false, "CFeature_PaperSize_PS", true},
        {"OutputPaperSize", true, "CFeature_OutputPaperSize", true},
        {"CustomPageLength", true, "CFeature_CustomSize", false},
        {"SPPaperSize2nd", false, "CFeature_PaperSize_Common", true},
        {"AccountingSystem", true, "CFeature_AccountingSystem", false},
        {"wmLogfont", true, "CFeature_LogFont", false},
        {"InputBin", false, "CFeature_InputBin", false},
        {"MarginsEntry6_PaperSize", true, "CFeature_MarginsPaperSize", true},
        {"MarginsEntry7_PaperSize", true, "CFeature_PlugIn", false},
        {"TrueTypeFont", true, "CFeature_TrueTypeFont", false},
        {"TrueTypeFont", false, "CFeature_PlugIn", false},
        {"TTOption", false, "CFeature_TrueTypeFont", false},
        {"PerfectBindingUnits", true, "CFeature_Units", false},
        {"FinishingSize", true, "CFeature_PaperSize_PerfectBinding_FinishingSize", false},
        {"CoverPaperSize", true, "CFeature_PaperSize_PerfectBinding_CoverPaperSize", true},
        {"papersize", true, "CFeature_PlugIn", false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.keyword) + (row.unidrv ? " Unidrv" : " PostScript"));
        const Zqpf::CPlugInFeatureClass found = Zqpf::FindPlugInFeatureClass(row.keyword, row.unidrv);
        EXPECT_STREQ(found.className, row.className);
        EXPECT_EQ(found.needOptionUpdate, row.needOptionUpdate);
    }

    // Until their classes exist, table features are plug-in features with their row's flag.
    CDeviceModelMgr& manager = Build(true);
    // The table's flag reaches the feature and can be read like any other attribute, under the
    // name "NeedOptionUpdate". "PaperSize" has the flag in the table and gives 1; "Logo" has none
    // and gives 0.
    for (const auto& [keyword, flag] :
         std::vector<std::pair<const char*, BYTE>>{{"PaperSize", 1}, {"Logo", 0}}) {
        SCOPED_TRACE(keyword);
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        ASSERT_EQ(manager.GetFeatureAttribute(keyword, "NeedOptionUpdate", &type, &data, &size), S_OK);
        EXPECT_EQ(*data, flag);
    }
}

// Keywords without a feature object: the PostScript core answers them once initialised; the
// Unidrv core never does. Attributes go to the core under both.
TEST_F(CDeviceModelMgrTest, TheCoreFallbackServesThePostScriptCoreOnly)
{
    struct Row
    {
        const char* keyword;
        const char* postScriptAnswer;
        const char* newOption;
    };
    // A core keyword of its own, the keyword a plug-in feature maps, and a dropped plug-in
    // feature (which the PPD does not know either).
    const Row rows[] = {
        {"%CustomSize", "Off", "On"}, {"PageSize", "A4", "LETTER"}, {"Stapling", kFailed, "On"}};
    for (bool unidrv : {true, false}) {
        SCOPED_TRACE(unidrv ? "Unidrv" : "PostScript");
        CDeviceModelMgr& manager = Build(unidrv);
        for (const Row& row : rows) {
            SCOPED_TRACE(row.keyword);
            EXPECT_EQ(Option(row.keyword), unidrv ? kFailed : row.postScriptAnswer);
            // Compares addresses, not characters, which works because the "Stapling" row holds
            // kFailed itself. It is true for "%CustomSize" and "PageSize" under PostScript, and
            // false for every row under Unidrv.
            const bool answered = !unidrv && row.postScriptAnswer != kFailed;
            DWORD result = 99;
            EXPECT_EQ(manager.SetOption(row.keyword, row.newOption, &result) == S_OK, answered);
            if (answered) {
                EXPECT_EQ(Option(row.keyword), row.newOption);
            }
            // Writes the first answer back, this time through the pair form, after SetOption has
            // stored the new option. For "Stapling" the pair carries the kFailed text as its
            // option, but the keyword is refused on both cores anyway.
            const PRINT_FEATURE_OPTION pair{row.keyword, row.postScriptAnswer};
            EXPECT_EQ(manager.SetOptionPair(&pair, &result) == S_OK, answered);
        }
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        const HRESULT attribute = manager.GetFeatureAttribute("%CustomSize", "Note", &type, &data, &size);
        if (unidrv) {
            EXPECT_EQ(attribute, E_FAIL) << "the GPD model has no attributes";
        } else {
            ASSERT_EQ(attribute, S_OK);
            EXPECT_STREQ(reinterpret_cast<const char*>(data), "percent");
        }
    }
}

// Failure at Initialize is not all or nothing. Option access stays closed, yet the models that
// could be made remain in the container, and attribute queries that need only the core still
// answer.
TEST_F(CDeviceModelMgrTest, AManagerThatCannotBuildIsNeverInitialised)
{
    // No description: the core model stands, but there is no plug-in model.
    CDeviceModelMgr manager;
    manager.SetCoreHelperPS(&m_ps);
    manager.SetContext(m_printer);
    EXPECT_EQ(manager.Initialize(1, 0, 0), E_FAIL);
    EXPECT_FALSE(manager.IsInitialized());
    EXPECT_EQ(manager.Rebind(1, 0, 0), E_FAIL) << "nothing was built";
    const char* option = nullptr;
    EXPECT_EQ(manager.GetOption("%CustomSize", &option), E_FAIL) << "no fallback while not initialised";
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    EXPECT_EQ(manager.GetFeatureAttribute("%CustomSize", "Note", &type, &data, &size), S_OK)
        << "attributes come from the core even then";
    const char** keywords = nullptr;
    // Starts at a value other than zero, so the check below proves that the count is written.
    // Enumerating an uninitialised manager succeeds with an empty list; success alone therefore
    // does not show that anything was built.
    DWORD count = 9;
    EXPECT_EQ(manager.EnumFeatures(&keywords, &count), S_OK);
    EXPECT_EQ(count, 0u);

    // No core helper.
    m_description = plvtest::DescriptionFromText(kMgrDescription, u"C:\\m\\manager.dxd");
    CDeviceModelMgr coreless;
    coreless.SetPlugInDescription(m_description.get());
    coreless.SetContext(m_printer);
    EXPECT_EQ(coreless.Initialize(1, 0, 0), E_FAIL);
    EXPECT_FALSE(coreless.IsInitialized());
    EXPECT_NE(coreless.GetModelContainer()->GetModel(CDeviceModelContainer::kPlugInModel), nullptr)
        << "the models made stay";
}

// Initialize on a manager that is already built takes new sources and a new mode but keeps its
// objects. The test records feature and model addresses first and compares them afterwards, since
// equal addresses show that nothing was rebuilt and that pointers held by callers stay valid
// across the call.
TEST_F(CDeviceModelMgrTest, ASecondInitializeOnlyRebinds)
{
    CDeviceModelMgr& manager = Build(false, std::string("*CustomizedDriver: True\n") + kMgrDescription);
    EXPECT_TRUE(manager.IsCustomizeLoaded());
    EXPECT_EQ(manager.GetMode(), 1);
    Zqpf::CFeature* paper = manager.FindFeature("PaperSize");
    Zqpf::CDeviceModel* core = manager.GetModelContainer()->GetModel(CDeviceModelContainer::kCoreModel);
    Zqpf::CDeviceModel* pub = manager.GetModelContainer()->GetModel(CDeviceModelContainer::kPublicModel);
    const std::vector<std::string> keywords = Keywords();

    // New sources: another public DEVMODE, another PostScript helper.
    DEVMODEW other{};
    other.dmSize = sizeof(DEVMODEW);
    other.dmCollate = 1;
    plvtest::CTableHelperPS ps;
    FillCore(ps);
    ps.features["PageSize"].current = "LETTER";
    manager.SetPublicData(&other);
    manager.SetCoreHelperPS(&ps);
    // Set to a value that neither core would report, so a rebind that wrote the core kind again
    // would be noticed.
    Zqpf::SetCoreDriverKind(Zqpf::kCoreDriverUnknown);
    // The first argument is the mode: Build passed 1, this call passes 0, and GetMode follows it
    // even though the models stay. The new sources show up through the old features: dmCollate 1
    // reads as "On", and the new table's "LETTER" reads as "Letter".
    ASSERT_EQ(manager.Initialize(0, 0, 0), S_OK);
    EXPECT_EQ(manager.GetMode(), 0);
    EXPECT_EQ(manager.FindFeature("PaperSize"), paper) << "the features are not rebuilt";
    EXPECT_EQ(manager.GetModelContainer()->GetModel(CDeviceModelContainer::kCoreModel), core) << "no Clear";
    EXPECT_EQ(manager.GetModelContainer()->GetModel(CDeviceModelContainer::kPublicModel), pub);
    EXPECT_EQ(Keywords(), keywords);
    EXPECT_TRUE(manager.IsCustomizeLoaded()) << "the first build's flag stays";
    EXPECT_EQ(Zqpf::GetCoreDriverKind(), Zqpf::kCoreDriverUnknown) << "a rebind leaves the core kind alone";
    EXPECT_EQ(Option("Collate"), "On") << "the public model reads the new DEVMODE";
    EXPECT_EQ(Option("PaperSize"), "Letter") << "the PPD model asks the new helper";

    ASSERT_EQ(manager.Rebind(2, 0, 0), S_OK);
    EXPECT_EQ(manager.GetMode(), 2);
    EXPECT_TRUE(manager.IsInitialized());
}

// With both helpers given, the PostScript one wins. It is set first here, so the outcome cannot
// come from the last setter call taking precedence.
TEST_F(CDeviceModelMgrTest, BothHelpersKeepThePpdModel)
{
    m_description = plvtest::DescriptionFromText(kMgrDescription, u"C:\\m\\manager.dxd");
    CDeviceModelMgr manager;
    manager.SetPlugInDescription(m_description.get());
    manager.SetCoreHelperPS(&m_ps);
    manager.SetCoreHelperUni(&m_uni);
    manager.SetContext(m_printer);
    ASSERT_EQ(manager.Initialize(1, 0, 0), S_OK);
    EXPECT_FALSE(manager.GetModelContainer()->IsUnidrv());
    EXPECT_EQ(Zqpf::GetCoreDriverKind(), Zqpf::kCoreDriverPostScript) << "the core of the model kept";
    // Changes the PostScript table alone, after Initialize, while the Unidrv table stays at "A4".
    // An answer of "Letter" can therefore only come from the PostScript core, and it also shows
    // that the option is read at the time of the call and not kept from Initialize.
    m_ps.features["PageSize"].current = "LETTER";
    const char* option = nullptr;
    ASSERT_EQ(manager.GetOption("PaperSize", &option), S_OK);
    EXPECT_STREQ(option, "Letter");
}

TEST_F(CDeviceModelMgrTest, OptionTextForms)
{
    CDeviceModelMgr& manager = Build(true);
    INT value = 99;
    EXPECT_EQ(manager.GetOptionInt("PaperSize", value), S_OK);
    EXPECT_EQ(value, 0) << "A4 has no leading digits";
    struct Row
    {
        const char* text;
        INT value;
    };
    // Integer reading takes an optional sign and the leading digits, and ignores the rest:
    // "-12abc" gives -12. Text without leading digits gives 0 and still succeeds, so 0 may mean
    // "not a number". Too large a number stops at the limit: 99999999999 becomes 2147483647.
    for (const Row& row : {Row{"-12abc", -12}, Row{"+7", 7}, Row{"99999999999", 2147483647}, Row{"x1", 0}}) {
        SCOPED_TRACE(row.text);
        ASSERT_EQ(manager.SetOptionString("Label", row.text), S_OK);
        EXPECT_EQ(manager.GetOptionInt("Label", value), S_OK);
        EXPECT_EQ(value, row.value);
    }
    EXPECT_EQ(manager.GetOptionInt("Nowhere", value), E_FAIL);
    EXPECT_EQ(value, 0);

    // The text getters differ on failure: the wide one leaves the caller's string untouched, while
    // the narrow one further down empties it. Both strings start with a recognisable text to tell
    // the two apart.
    std::u16string wide = u"kept";
    EXPECT_EQ(manager.SetOptionW("Label", u"Gr\u00fc\u00dfe"), S_OK);
    EXPECT_EQ(manager.GetOptionW("Label", wide), S_OK);
    EXPECT_EQ(wide, u"Gr\u00fc\u00dfe");
    EXPECT_EQ(manager.SetOptionW("Label", u""), E_FAIL) << "no bytes to set";
    wide = u"kept";
    EXPECT_EQ(manager.GetOptionW("Nowhere", wide), E_FAIL);
    EXPECT_EQ(wide, u"kept");
    EXPECT_EQ(manager.SetOptionInt("Copies", 12), S_OK);
    EXPECT_EQ(Option("Copies"), "12");
    std::string text = "stale";
    EXPECT_EQ(manager.GetOptionString("Nowhere", text), E_FAIL);
    EXPECT_EQ(text, "");

    // A missing option gives the number of options, 2 here, which is one past the last valid
    // index. An unknown feature and a feature without an option list both give 0, the same as a
    // match on the first option, so a caller cannot take 0 alone as proof that the option exists.
    EXPECT_EQ(manager.GetOptionIndex("TrueTypeFont", "Substitute"), 0);
    EXPECT_EQ(manager.GetOptionIndex("TrueTypeFont", "Download"), 1);
    EXPECT_EQ(manager.GetOptionIndex("TrueTypeFont", "Missing"), 2) << "the option count";
    EXPECT_EQ(manager.GetOptionIndex("Nowhere", "Download"), 0);
    EXPECT_EQ(manager.GetOptionIndex("Copies", "1"), 0) << "an empty list";

    const char** options = nullptr;
    DWORD count = 0;
    // Null arguments are reported in two ways: the enumerations answer E_INVALIDARG, while
    // GetOption answers E_FAIL for a null keyword or output, just as it does for an unknown
    // feature.
    EXPECT_EQ(manager.EnumOptions(nullptr, &options, &count, 0), E_INVALIDARG);
    EXPECT_EQ(manager.EnumOptions("Nowhere", &options, &count, 0), E_FAIL);
    EXPECT_EQ(manager.EnumFeatures(nullptr, &count), E_INVALIDARG);
    const char* none = nullptr;
    EXPECT_EQ(manager.GetOption(nullptr, &none), E_FAIL);
    EXPECT_EQ(manager.GetOption("PaperSize", nullptr), E_FAIL);
    EXPECT_EQ(manager.GetInputType("Copies"), 2);
    EXPECT_EQ(manager.GetInputType("Halftone"), 6);
    EXPECT_EQ(manager.GetInputType("Nowhere"), 11);
    EXPECT_EQ(manager.GetFeatureType("Halftone"), 1);
    EXPECT_EQ(manager.GetFeatureType("Nowhere"), 0);

    // A write in a DEVMODE goes to the feature of the first pair.
    EXPECT_EQ(manager.SetOptionsInDevmodeEx(nullptr, 0, "Halftone", "Fine"), S_OK);
    EXPECT_EQ(m_uni.features["Halftone"].current, "Fine");
    EXPECT_EQ(manager.SetOptionsInDevmodeEx(nullptr, 0, "Nowhere", "Fine"), E_FAIL);
    EXPECT_EQ(manager.SetOptionsInDevmode(nullptr, 0, FALSE, nullptr, 0, nullptr, nullptr), E_FAIL);
}

// Covers how typed attribute values turn into lists of text: resource references, byte arrays,
// macros, actions, rectangles, sizes and numbers each have their own form, and the position in the
// list carries the meaning.
TEST_F(CDeviceModelMgrTest, AttributeTextForms)
{
    CDeviceModelMgr& manager = Build(false);
    // Two values are given so that the expected "DLG_Wizard" shows that the first is taken. The
    // empty entry below stands for a macro that is known but yields nothing; it becomes an empty
    // text and keeps its place in the list.
    m_macros.macros["@CM_WizardTarget"] = {"DLG_Wizard", "DLG_Other"};
    m_macros.macros["@CM_MenuTarget"] = {};
    m_macros.macros["@CM_LabelDefault"] = {"Untitled"};
    m_macros.macros["@CM_Greeting"] = {"Hello"};

    // The reference RESDLL.Bitmap.201 is split up: option "Bitmap" of feature RESDLL names the
    // file TESTBMP.DLL, and 201 stays as the resource number.
    EXPECT_EQ(FeatureTexts("Logo", "*Bitmap:"), (std::list<std::string>{"TESTBMP.DLL", "201"}));
    EXPECT_EQ(FeatureTexts("Halftone", "*Bitmap:"), (std::list<std::string>{"plain", "plain"}))
        << "a value without \"=\" twice";
    // The default "AB" becomes 41 and 42, followed by 00 for a closing zero byte, so three bytes
    // are printed for a BYTE(2) feature.
    EXPECT_EQ(FeatureTexts("Pattern", "DefaultOption"), (std::list<std::string>{"414200"}))
        << "a byte array's default as the hexadecimal of its bytes";
    EXPECT_EQ(FeatureTexts("Label", "DefaultOption"), (std::list<std::string>{"Untitled"}))
        << "a macro's first";
    // An action's list holds the action, its target and its active page, in that order. Parts the
    // description leaves out at the end are not padded: the option "Off" has a bare "Toggle" and
    // gives a single entry.
    EXPECT_EQ(FeatureTexts("Wizard", "*Action:"),
              (std::list<std::string>{"OpenDialog", "DLG_Wizard", "Page2"}));
    EXPECT_EQ(OptionTexts("Wizard", "On", "*Action:"), (std::list<std::string>{"OpenMenu", ""}))
        << "a macro that yields nothing; an option action has no active page";
    EXPECT_EQ(OptionTexts("Wizard", "Off", "*Action:"), (std::list<std::string>{"Toggle"}));
    EXPECT_EQ(FeatureTexts("%CustomSize", "Note"), (std::list<std::string>{"percent"}))
        << "a keyword without a feature object asks the core";

    // Values are appended to what the caller gave.
    std::list<std::string> values = {"earlier"};
    EXPECT_EQ(manager.GetFeatureAttributeString("Copies", "*InputType:", values), S_OK);
    EXPECT_EQ(values, (std::list<std::string>{"earlier", "Integer"}));
    EXPECT_NE(manager.GetFeatureAttributeString("Copies", "*Missing:", values), S_OK);

    EXPECT_EQ(OptionTexts("MediaType", "Thick", "ImageableArea"),
              (std::list<std::string>{"20", "400", "300", "10"}))
        << "top, bottom, right, left";
    EXPECT_EQ(OptionTexts("MediaType", "Thick", "PaperDimension"),
              (std::list<std::string>{"210000", "297000"}));
    EXPECT_EQ(OptionTexts("Halftone", "Fine", "*Code:"), (std::list<std::string>{"7"}));
    // Emptied here so that the check after the next three calls covers them all.
    values.clear();
    EXPECT_EQ(manager.GetOptionAttributeString("MediaType", "Plain", "ImageableArea", values), E_FAIL);
    // For an unknown feature these two attributes count as simply absent: the call succeeds and
    // adds nothing. The missing ImageableArea above fails instead, so a caller has to look at the
    // list as well as the result.
    EXPECT_EQ(manager.GetOptionAttributeString("Unknown", "X", "*Action:", values), S_OK);
    EXPECT_EQ(manager.GetOptionAttributeString("Unknown", "X", "*MinMaxSb:", values), S_OK);
    EXPECT_TRUE(values.empty());

    std::string global;
    EXPECT_EQ(manager.GetGlobalAttributeString("*ModelName:", global), S_OK);
    EXPECT_EQ(global, "Manager Test");
    EXPECT_EQ(manager.GetGlobalAttributeString("*Greeting:", global), S_OK);
    EXPECT_EQ(global, "Hello");
    EXPECT_EQ(manager.GetGlobalAttributeString("ColorDevice", global), E_INVALIDARG)
        << "a boolean is no text";

    std::u16string name;
    EXPECT_TRUE(manager.GetFeatureDisplayNameW("Halftone", name));
    EXPECT_EQ(name, u"Half tone") << "a narrow answer of the core, as wide text";
    // Nothing supplies a display name for this public feature, so its keyword serves as the name,
    // and the option's name does the same below.
    EXPECT_TRUE(manager.GetFeatureDisplayNameW("Collate", name));
    EXPECT_EQ(name, u"Collate");
    EXPECT_TRUE(manager.GetOptionDisplayNameW("Collate", "Off", name));
    EXPECT_EQ(name, u"Off");
    EXPECT_FALSE(manager.GetFeatureDisplayNameW("Nowhere", name));
    EXPECT_FALSE(manager.GetFeatureDisplayNameW("%CustomSize", name)) << "no feature object";
    LPCWSTR pointer = nullptr, again = nullptr;
    // The caller gets a pointer to text it does not own. Asking twice has to give the same
    // address, otherwise repeated queries would pile up converted copies.
    ASSERT_EQ(manager.GetFeatureDisplayName("Halftone", &pointer), S_OK);
    ASSERT_EQ(manager.GetFeatureDisplayName("Halftone", &again), S_OK);
    EXPECT_EQ(again, pointer) << "one converted buffer per distinct name, however often it is asked for";
    EXPECT_EQ(manager.GetFeatureDisplayName(nullptr, &pointer), E_INVALIDARG);
    EXPECT_EQ(manager.GetOptionDisplayName("Halftone", nullptr, &pointer), E_INVALIDARG);
}

// A snapshot maps each listed keyword to its current option text. Restoring compares with the
// present state first and writes just the differences.
TEST_F(CDeviceModelMgrTest, SnapshotsRecordAndRestoreTheListedFeatures)
{
    CDeviceModelMgr& manager = Build(true);
    const std::unique_ptr<Zqpf::CSettingsSnapshot> snapshot = manager.CreateSettingsSnapshot();
    EXPECT_EQ(snapshot->at("PaperSize"), "A4");
    EXPECT_EQ(snapshot->at("Halftone"), "Auto");
    EXPECT_EQ(snapshot->at("RESDLL"), "Core") << "read from the core's own feature of that name";
    // The description gives "Unstored" no *OEMDataType line. RESDLL has none either, but the core
    // has a feature of that name which answers "Core".
    EXPECT_FALSE(snapshot->contains("Unstored")) << "a feature whose read fails is left out";
    EXPECT_FALSE(snapshot->contains("Collate")) << "only the keyword array";

    ASSERT_EQ(manager.SetOptionString("PaperSize", "Letter"), S_OK);
    ASSERT_EQ(manager.SetOptionString("Halftone", "Fine"), S_OK);
    // Drops the calls made so far, including the two writes above, so the count below covers the
    // restore alone.
    m_uni.calls.clear();
    manager.RestoreSettingsSnapshot(*snapshot);
    EXPECT_EQ(Option("PaperSize"), "A4");
    EXPECT_EQ(Option("Halftone"), "Auto");
    size_t writes = 0;
    // The two Option reads above may add calls of their own, so only those starting with
    // "SetOptions" are counted. Two are expected: Halftone, and PaperSize, which reaches the core
    // as PageSize.
    for (const std::string& call : m_uni.calls) writes += call.starts_with("SetOptions");
    EXPECT_EQ(writes, 2u) << "only the features that differ are set";
}

TEST_F(CDeviceModelMgrTest, TransfersRecordTheirKind)
{
    CDeviceModelMgr& manager = Build(true);
    // State before any transfer: kind 10 and no flag. The four-argument call below changes both,
    // and its own result is left unchecked because the record is what matters here.
    EXPECT_EQ(manager.GetTransferKind(), 10);
    EXPECT_FALSE(manager.GetStateFlag());
    manager.TransferSettings(m_printer, 2, true, false);
    EXPECT_EQ(manager.GetTransferKind(), 2);
    EXPECT_TRUE(manager.GetStateFlag());
    EXPECT_EQ(manager.TransferSettings(m_printer, 2), S_OK);
    EXPECT_EQ(manager.GetTransferKind(), 2) << "a save records nothing";
    EXPECT_FALSE(manager.IsDevmodeEmulation());
}

// Features customised three ways, and one feature that says whether DEVMODE forms are emulated.
const char* const kCustomizedFeatures = R"(
*Feature: Fixed
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *CustomizeFlag: NotChange
    *CustomizedDefault: B
    *DefaultOption: A
    *Option: A
    {
    }
    *Option: B
    {
    }
}
*Feature: Preset
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *CustomizeFlag: DefaultOption
    *CustomizedDefault: B
    *DefaultOption: A
    *Option: A
    {
    }
    *Option: B
    {
    }
}
*Feature: Plain
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *CustomizeFlag: None
    *DefaultOption: A
    *Option: A
    {
    }
    *Option: B
    {
    }
}
)";

TEST_F(CDeviceModelMgrTest, CustomizationAnswersForFixedDefaultOnlyAndPlainFeatures)
{
    struct Row
    {
        const char* name;
        const char* feature;
        bool notChange, useDefault, fixedToB;
        const char* defaultOption;
    };
    // In every customised row the plain default is "A" and the customised one "B", so the answer
    // shows which was used. NotChange implies default-only as well, while DefaultOption leaves the
    // user free to choose. "Copies" has no flag at all and behaves like None, with its own default
    // "1".
    const Row customized[] = {
        {"NotChange: fixed and default-only", "Fixed", true, true, true, "B"},
        {"DefaultOption: default-only, not fixed", "Preset", false, true, false, "B"},
        {"None: neither", "Plain", false, false, false, "A"},
        {"no flag: neither", "Copies", false, false, false, "1"},
    };
    CDeviceModelMgr& manager =
        Build(false, std::string("*CustomizedDriver: True\n") + kMgrDescription + kCustomizedFeatures);
    for (const Row& row : customized) {
        SCOPED_TRACE(row.name);
        Zqpf::CCustomizeInfo info(&manager);
        EXPECT_EQ(info.IsNotChange(row.feature), row.notChange);
        EXPECT_EQ(info.IsUseDefaultOption(row.feature), row.useDefault);
        EXPECT_EQ(info.IsFixedToOption(row.feature, "B"), row.fixedToB);
        EXPECT_FALSE(info.IsFixedToOption(row.feature, "A"));
        std::string option;
        ASSERT_TRUE(info.GetDefaultOption(row.feature, option));
        EXPECT_EQ(option, row.defaultOption);
    }
    Zqpf::CCustomizeInfo info(&manager);
    // IsDefaultSelected needs two matches: the current option and the default both have to equal
    // the given one. For "Preset" with default "B", current "B" is true for "B"; with current "A",
    // "B" fails on the current option and "A" fails on the default.
    EXPECT_TRUE(info.IsDefaultSelected("Fixed", "B")) << "a fixed feature reads its customised default";
    EXPECT_EQ(manager.SetOptionString("Fixed", "A"), E_FAIL) << "and keeps it";
    ASSERT_EQ(manager.SetOptionString("Preset", "B"), S_OK);
    EXPECT_TRUE(info.IsDefaultSelected("Preset", "B"));
    ASSERT_EQ(manager.SetOptionString("Preset", "A"), S_OK);
    EXPECT_FALSE(info.IsDefaultSelected("Preset", "B")) << "the current option differs";
    EXPECT_FALSE(info.IsDefaultSelected("Preset", "A")) << "the customised default differs";

    // On a driver that is not customised the flags count for nothing.
    CDeviceModelMgr& plain = Build(false, std::string(kMgrDescription) + kCustomizedFeatures);
    // The Build above destroyed the earlier manager, so "manager" and "info" from the first half
    // must not be used from here on. The same three features are asked again, now without the
    // *CustomizedDriver line, and each falls back to its plain default "A".
    Zqpf::CCustomizeInfo uncustomized(&plain);
    for (const char* feature : {"Fixed", "Preset", "Plain"}) {
        SCOPED_TRACE(feature);
        EXPECT_FALSE(uncustomized.IsNotChange(feature));
        EXPECT_FALSE(uncustomized.IsUseDefaultOption(feature));
        std::string option;
        ASSERT_TRUE(uncustomized.GetDefaultOption(feature, option));
        EXPECT_EQ(option, "A");
    }
}

// Emulation takes two conditions: the configuration file's form mode has to be 1, and a
// "DevmodeEmulation" feature, if the description has one, must not be "Off". The test goes through
// the file as installed, then an edited one, then a driver with none.
TEST_F(CDeviceModelMgrTest, DevmodeEmulationNeedsTheConfigurationFilesFormMode)
{
    const std::string emulation =
        "*Feature: DevmodeEmulation\n{\n*OEMDataType: TEMPORARY\n*InputType: PickOne\n"
        "*DefaultOption: On\n*Option: On\n{\n}\n*Option: Off\n{\n}\n}\n";
    // The sample driver's configuration file keeps the form database.
    EXPECT_FALSE(Build(false).IsDevmodeEmulation());
    ASSERT_NE(m_manager->GetMergePolicy(), nullptr);
    EXPECT_EQ(m_manager->GetMergePolicy()->sectionPresent, 1u);

    // The administrator edits the installed configuration file, which installing the driver
    // again keeps; the driver's own comes back when the test ends.
    WCHAR driverFolder[MAX_PATH] = {};
    DWORD needed = 0;
    // The size is given in bytes and not characters, so sizeof the whole array is right here.
    ASSERT_TRUE(GetPrinterDriverDirectoryW(nullptr, nullptr, 1, reinterpret_cast<LPBYTE>(driverFolder),
                                           sizeof driverFolder, &needed));
    const std::string installed = PlvMapPath(std::u16string(driverFolder) + u"\\3\\AURC4530.cfg");
    // Reads the file's text when constructed, before the edit below, and writes it back in the
    // destructor. That way the original returns even when a fatal assertion leaves the test early,
    // and later tests do not inherit form mode 1.
    struct CRestore
    {
        std::string path, text;
        ~CRestore() { plvtest::WriteHostFile(path, text); }
    } restore{installed, plvtest::ReadHostFile(installed)};
    plvtest::WriteHostFile(installed, "[DME,1]\r\nformdb.mode=1\r\n");
    ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
    // The manager and the handle both date from before the second installation, so both are
    // replaced, the manager first because it was given the handle.
    m_manager.reset();
    ClosePrinter();
    OpenPrinter();
    struct Row
    {
        const char* name;
        std::string text;
        const char* option; // set before asking; null: none
        bool emulating;
    };
    // Once the file asks for emulation, a description without the feature counts as on; an
    // explicit "Off" is what turns it off.
    const Row rows[] = {
        {"the feature on", std::string(kMgrDescription) + emulation, nullptr, true},
        {"the feature off", std::string(kMgrDescription) + emulation, "Off", false},
        {"no such feature", kMgrDescription, nullptr, true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The stores keep the layout belonging to a stamp, so two descriptions with different
        // features must not share one: the text with the extra feature uses 0x454D, the plain one
        // 0x4D47. The comparison is by content, since one side is a std::string.
        CDeviceModelMgr& manager = Build(false, row.text, row.text == kMgrDescription ? 0x4D47 : 0x454D);
        if (row.option) {
            ASSERT_EQ(manager.SetOptionString("DevmodeEmulation", row.option), S_OK);
        }
        EXPECT_EQ(manager.IsDevmodeEmulation(), row.emulating);
        ASSERT_NE(manager.GetMergePolicy(), nullptr);
        EXPECT_EQ(manager.GetMergePolicy()->formdbMode, 1);
        // A second Initialize keeps the policy loaded at the first.
        const Zqpf::CDevmodeMergePolicy* policy = manager.GetMergePolicy();
        // Equal addresses before and after show that the policy is neither loaded again nor
        // replaced.
        ASSERT_EQ(manager.Initialize(1, 0, 0), S_OK);
        EXPECT_EQ(manager.GetMergePolicy(), policy);
    }

    // A driver without a configuration file: no policy, no emulation.
    ASSERT_TRUE(plvtest::InstallTestPrinter(u"Plain Driver", u"Plain Printer", {u"PLAIN.DXD"}));
    m_manager.reset();
    ClosePrinter();
    ASSERT_TRUE(OpenPrinterW(u"Plain Printer", &m_printer, nullptr));
    CDeviceModelMgr& none = Build(false);
    EXPECT_EQ(none.GetMergePolicy(), nullptr);
    EXPECT_FALSE(none.IsDevmodeEmulation());
    // The holder is made all the same, empty; a manager never initialised has none.
    ASSERT_NE(none.GetCustomizeFile(), nullptr);
    EXPECT_EQ(none.GetCustomizeFile()->get(), nullptr);
    EXPECT_EQ(CDeviceModelMgr().GetCustomizeFile(), nullptr);
}

// The settings-by-identifier operations: this manager serves no identifier and leaves every
// output as the caller set it; a manager derived from it answers in their place when called
// through the base.
TEST(CDeviceModelMgrSettingsIdTest, TheBaseServesNoIdentifierAndADerivedManagerAnswers)
{
    // Never initialised and given no sources, which is enough because these operations refuse
    // before using any. The outputs below start with recognisable values so that a write on
    // failure would show.
    CDeviceModelMgr base;
    INT32 value = 7;
    LPCWSTR text = u"kept";
    CHAR buffer[4] = {'a', 'b', 'c', 0};
    DWORD length = 4;
    LOGFONTW wide{};
    wide.lfHeight = 11;
    LOGFONTA narrow{};
    narrow.lfHeight = 12;
    EXPECT_EQ(base.SetDdmIntValue(nullptr, 0, 5137, 1), E_FAIL);
    EXPECT_EQ(base.GetDdmIntValue(nullptr, 0, 5137, &value), E_FAIL);
    EXPECT_EQ(base.SetDdmData(nullptr, 0, 259, "x", 1), E_FAIL);
    EXPECT_EQ(base.GetDdmDataNode(nullptr, 0, 259, &text), E_FAIL);
    EXPECT_EQ(base.GetDdmData(nullptr, 0, 259, buffer, &length), E_FAIL);
    EXPECT_EQ(base.SetDdmLogFontW(385, wide), E_FAIL);
    EXPECT_EQ(base.SetDdmLogFontA(385, narrow), E_FAIL);
    EXPECT_EQ(base.GetDdmLogFontW(385, &wide), E_FAIL);
    EXPECT_EQ(base.GetDdmLogFontA(385, &narrow), E_FAIL);
    EXPECT_EQ(value, 7);
    EXPECT_EQ(std::u16string(text), u"kept");
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(length, 4u);
    EXPECT_EQ(wide.lfHeight, 11);
    EXPECT_EQ(narrow.lfHeight, 12);
    // One entry is already present, to show that the base neither adds to the list nor clears it.
    std::list<WORD> ids = {1};
    base.GetSupportedIds(ids);
    EXPECT_EQ(ids, std::list<WORD>{1});
    INT kind = -1;
    // Zero means that the identifier has no type here. The kind output is optional, so null is
    // accepted, and an override has to allow for that too, as CServing does.
    EXPECT_EQ(base.GetDdmDataType(5137, &kind), 0u);
    EXPECT_EQ(base.GetDdmDataType(5137, nullptr), 0u);
    EXPECT_EQ(kind, -1);
    std::list<INT32> values = {3};
    EXPECT_FALSE(base.GetDdmValueList(5137, values));
    EXPECT_EQ(values, std::list<INT32>{3});

    // Overrides three of the operations and inherits the others, so one object shows both sides:
    // served identifiers answer, and SetDdmIntValue still gives E_FAIL.
    struct CServing : CDeviceModelMgr
    {
        HRESULT GetDdmIntValue(DEVMODEW*, DWORD, WORD id, INT32* out) override
        {
            *out = id;
            return S_OK;
        }
        void GetSupportedIds(std::list<WORD>& out) override { out.push_back(5137); }
        DWORD GetDdmDataType(WORD, INT* out) override
        {
            if (out) *out = 0;
            return 4;
        }
    } serving;
    // Calls go through a base reference on purpose, since that proves the operations are
    // dispatched virtually and not picked by the static type.
    CDeviceModelMgr& through = serving;
    EXPECT_EQ(through.GetDdmIntValue(nullptr, 0, 5137, &value), S_OK);
    EXPECT_EQ(value, 5137);
    through.GetSupportedIds(ids);
    // The list still holds 1 from before; the override appends 5137 to it, in keeping with the
    // rule that callers' entries are preserved.
    EXPECT_EQ(ids, (std::list<WORD>{1, 5137}));
    EXPECT_EQ(through.GetDdmDataType(5137, &kind), 4u);
    EXPECT_EQ(kind, 0);
    EXPECT_EQ(through.SetDdmIntValue(nullptr, 0, 5137, 1), E_FAIL);
}

} // namespace

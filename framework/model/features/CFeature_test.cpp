/*
 * Tests how features read, write, list and map their options. The fixture's Build puts three
 * models into one container: a plug-in model made from the kFeatures text, and table models in the
 * core and public places that log their calls. Tests call Build first, then create features over
 * that container and compare their answers with the store, the logs and the tables. COwner decides
 * whether customising counts, and m_macros supplies the macros that shorten option lists.
 */
#include "framework/model/features/CFeature.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/scramble.h"
#include "framework/model/devmodels/CDeviceModel_PlugIn.h"
#include "framework/model/features/CFeature_GpdPpd.h"
#include "framework/model/features/CFeature_PlugIn.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"
#include "framework/model/testing/fake_models.h"
#include "framework/model/testing/table_macros.h"
#include "framework/settings/core_driver_kind.h"

#include "platform/errors.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using plvtest::CTableModel;
using Zqpf::CDeviceModelContainer;
using Zqpf::CFeature;
using Zqpf::CFeature_PlugIn;

// The manager a feature belongs to: whether customising was loaded, and its description.
class COwner : public Zqpf::CDeviceModelMgrStub
{
public:
    // Both answers come from plain fields, so a test can switch customising on or off between one
    // feature and the next.
    bool IsCustomizeLoaded() override { return customized; }
    Zqpf::CDeviceDescription_PlugIn* GetPlugInDescription() override { return description; }

    bool customized = false;
    Zqpf::CDeviceDescription_PlugIn* description = nullptr;
};

using CMacros = plvtest::CTableMacros;

// EXPECT_EQ does not stop the helper; if the call fails and leaves the presets alone, null plus a
// count of 0 still gives a valid empty vector.
std::vector<std::string> List(CFeature& feature)
{
    const char** options = nullptr;
    DWORD count = 0;
    EXPECT_EQ(feature.GetOptionList(&options, &count, 0), S_OK);
    return std::vector<std::string>(options, options + count);
}

// Reads the data up to its terminating null, so it suits text attributes only. NeedOptionUpdate, a
// single byte, is read directly in its own test.
std::string Attribute(CFeature& feature, const char* name)
{
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    if (feature.GetFeatureAttribute(name, &type, &data, &size) != S_OK) return "(failed)";
    return std::string(reinterpret_cast<const char*>(data));
}

// S_OK with a null option also counts as "(failed)", so a model that answers without a text cannot
// pass unnoticed.
std::string Option(CFeature& feature)
{
    const char* option = nullptr;
    if (feature.GetOption(&option) != S_OK || !option) return "(failed)";
    return option;
}

// Features of a description of their own, with the core's place taken by a table model
// offering "PageSize" and the public place by one offering "Copies" and "DMFields".
const char* const kFeatures = R"(
*Feature: Plain
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: B
    *Option: A
    {
    }
    *Option: B
    {
    }
    *Option: C
    {
    }
}
*Feature: Fixed
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *CustomizeFlag: NotChange
    *CustomizedDefault: A4
    *DefaultOption: A3
    *Option: A3
    {
    }
    *Option: A4
    {
    }
}
*Feature: Preset
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *CustomizeFlag: DefaultOption
    *CustomizedDefault: A4
    *DefaultOption: A3
    *Option: A3
    {
    }
    *Option: A4
    {
    }
}
*Feature: PresetWithoutDefault
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *CustomizeFlag: DefaultOption
    *DefaultOption: A3
    *Option: A3
    {
    }
}
*Feature: Secret
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *Security: Encrypt
    *CustomizeFlag: NotChange
    *CustomizedDefault: "SECRET"
    *DefaultOption: A3
    *Option: A3
    {
    }
    *Option: A4
    {
    }
}
*Feature: Paper
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *GPDKeywordMap: PageSize
    *PPDKeywordMap: PageSize
    *DefaultOption: A4
    *Option: A3
    {
        *GPDKeywordMap: ISOA3
        *PPDKeywordMap: ISOA3
    }
    *Option: A4
    {
        *GPDKeywordMap: ISOA4
        *PPDKeywordMap: ISOA4
        *Note: own
    }
    *Option: Letter
    {
        *GPDKeywordMap: LETTER
        *PPDKeywordMap: LETTER
    }
    *Option: Unmapped
    {
    }
}
*Feature: CorePicks
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *GPDKeywordMap: PageSize
    *PPDKeywordMap: PageSize
}
*Feature: Integer
{
    *InputType: Integer
}
*Feature: Text
{
    *InputType: Text
}
*Feature: Other
{
    *InputType: Slider
}
*Feature: Dialog
{
    *Action: OpenDialog
}
*Feature: Bare
{
    *Featuretype: DOC_PROPERTY
}
*Feature: PrinterSide
{
    *Featuretype: PRINTER_PROPERTY
}
)";

class CFeatureTest : public ::testing::Test
{
protected:
    // Returns void because the ASSERT macros leave the function without a value. The
    // mapped-feature test calls it twice, once for each core.
    void Build(bool unidrv)
    {
        // The same flag goes to the container below, so the global driver kind and the container
        // agree on which core is running.
        Zqpf::SetCoreDriverKind(unidrv ? Zqpf::kCoreDriverUnidrv : Zqpf::kCoreDriverPostScript);
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
        std::string text = kFeatures;
        // The placeholder is 6 characters long, and the search is case-sensitive, so it passes
        // over the feature name "Secret" and hits the *CustomizedDefault value. The scrambled form
        // of "A4" has to be made at run time by EncryptString.
        text.replace(text.find("SECRET"), 6, Zqpf::EncryptString("A4"));
        m_description = plvtest::DescriptionFromText(text, u"C:\\m\\features.dxd");
        m_description->SetStamp(0x5150);
        // The plug-in model is handed a raw pointer into this buffer, which is why it is a member
        // and not a local. Assigning zeros also clears what an earlier Build in the same test left
        // there.
        m_part.assign(32 + 1024, 0);
        m_owner.description = m_description.get();
        m_container = std::make_unique<plvtest::CCoreChoiceContainer>(unidrv);
        // Put takes ownership and returns a plain pointer, which the tests keep for looking behind
        // the features.
        m_plugIn = m_container->Put(
            CDeviceModelContainer::kPlugInModel,
            std::make_unique<Zqpf::CDeviceModel_PlugIn>(m_description.get(), m_part.data(), m_printer));
        // "B5" is the current option and has no counterpart in the Paper feature, which lets the
        // mapped test see a core option come back untranslated.
        auto core = std::make_unique<CTableModel>();
        core->Add("PageSize", {"ISOA3", "ISOA4", "B5"}, "B5");
        m_core = m_container->Put(CDeviceModelContainer::kCoreModel, std::move(core));
        // DMFields holds a decimal text that HasDevmodeField reads as bits: "2" sets 0x2 and
        // leaves 0x1 clear.
        auto pub = std::make_unique<CTableModel>();
        pub->Add("Copies", {}, "3");
        pub->Add("DMFields", {}, "2");
        m_public = m_container->Put(CDeviceModelContainer::kPublicModel, std::move(pub));
        // The evaluator is shared by all features and is not passed to them, so replacing it
        // affects the next list that has to be built.
        Zqpf::SetCstMacroEvaluator(&m_macros);
    }
    void TearDown() override
    {
        // The handle is still null when Build stopped before OpenPrinterW succeeded.
        if (m_printer) ClosePrinter(m_printer);
    }

    // Each call makes a new feature over the same entry. Tests rely on this, because a feature
    // keeps its filled option list and would not notice a macro changed later.
    std::unique_ptr<CFeature_PlugIn> PlugIn(const char* keyword, bool needOptionUpdate = false)
    {
        Zqpf::CDxdEntryHandle entry;
        EXPECT_EQ(m_description->FindEntryByValue(nullptr, &entry, "*Feature:", keyword), S_OK) << keyword;
        return std::make_unique<CFeature_PlugIn>(&m_owner, m_container.get(), keyword, entry,
                                                 needOptionUpdate);
    }
    // What the plug-in store holds for `keyword`.
    std::string Stored(const char* keyword)
    {
        // Asks the model directly and bypasses the feature, so it shows what was really written
        // even where the feature is fixed or mapped and answers something else.
        const char* option = nullptr;
        return m_plugIn->GetOption(keyword, &option) == S_OK ? option : "(failed)";
    }

    HANDLE m_printer = nullptr;
    // Members are destroyed in reverse order, so the container and its plug-in model go before the
    // description and the buffer the model was built over. Keep m_container declared after both.
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
    std::vector<BYTE> m_part;
    COwner m_owner;
    CMacros m_macros;
    std::unique_ptr<plvtest::CCoreChoiceContainer> m_container;
    // The three pointers below are borrowed from m_container and end with it; a second Build sets
    // them anew.
    Zqpf::CDeviceModel* m_plugIn = nullptr;
    CTableModel* m_core = nullptr;
    CTableModel* m_public = nullptr;
};

TEST_F(CFeatureTest, AsksThePlugInCoreAndPublicModelsInTurnUntilOneAnswers)
{
    Build(true);
    CFeature copies(&m_owner, m_container.get(), "Copies", CFeature::kPublic, false);
    EXPECT_EQ(Option(copies), "3");
    // The last entry in the core's log is this very read, which proves the core was asked and
    // passed the question on.
    EXPECT_EQ(m_core->calls.back(), "GetOption Copies") << "the core was asked before the public model";

    CFeature paper(&m_owner, m_container.get(), "PageSize", CFeature::kCore, false);
    // Clearing the log makes the check below speak of the PageSize read alone, not of the Copies
    // read before it.
    m_public->calls.clear();
    EXPECT_EQ(Option(paper), "B5");
    EXPECT_TRUE(m_public->calls.empty()) << "the public model is not asked once the core answered";

    // 99 is a value the call would not produce here, so the 0 checked below must have been written
    // by SetOption.
    DWORD result = 99;
    EXPECT_EQ(copies.SetOption("5", &result), S_OK);
    EXPECT_EQ(m_public->features["Copies"].current, "5");
    EXPECT_EQ(result, 0u);

    CFeature nowhere(&m_owner, m_container.get(), "Nowhere", CFeature::kPublic, false);
    EXPECT_EQ(Option(nowhere), "(failed)");
    // A container without models leaves nobody to ask, so reads, writes and attributes all end in
    // E_FAIL. The null result and type pointers are accepted on this path.
    Zqpf::CDeviceModelContainer empty;
    CFeature modelless(&m_owner, &empty, "Copies", CFeature::kPublic, false);
    const char* option = nullptr;
    EXPECT_EQ(modelless.GetOption(&option), E_FAIL);
    EXPECT_EQ(modelless.SetOption("1", nullptr), E_FAIL);
    PBYTE data = nullptr;
    EXPECT_EQ(modelless.GetFeatureAttribute("DisplayName", nullptr, &data, nullptr), E_FAIL);
}

TEST_F(CFeatureTest, AFeatureFixedByCustomisationKeepsItsCustomizedDefault)
{
    Build(true);
    m_owner.customized = true;
    auto fixed = PlugIn("Fixed");
    ASSERT_TRUE(fixed->IsFixed());
    // The store starts with the description's *DefaultOption, A3. The customised A4 is laid over
    // it when the feature is read and is not written to the store.
    EXPECT_EQ(Stored("Fixed"), "A3");
    EXPECT_EQ(Option(*fixed), "A4") << "whatever the store holds";
    DWORD result = 99;
    // S_FALSE passes the SUCCEEDED test, so a caller has to compare with S_OK to notice the
    // refusal. The store and the result both stay as they were, hence the 99 below.
    EXPECT_EQ(fixed->SetOption("A3", &result), S_FALSE);
    EXPECT_EQ(Stored("Fixed"), "A3") << "refused without a change";
    EXPECT_EQ(result, 99u);
    EXPECT_EQ(fixed->SetOption("A4", &result), S_OK) << "its own option passes through";
    EXPECT_EQ(Stored("Fixed"), "A4");
    const BYTE bytes[2] = {1, 2};
    // Raw data is refused with E_FAIL, unlike an option, which gets S_FALSE.
    EXPECT_EQ(fixed->SetData(bytes, 2), E_FAIL);
    const PRINT_FEATURE_OPTION other{"Fixed", "A3"};
    // The pair names a different option than the fixed A4, so the DEVMODE route gives the same
    // S_FALSE as SetOption.
    EXPECT_EQ(fixed->SetOptionsInDevmode(nullptr, 0, FALSE, &other, 1, nullptr, nullptr), S_FALSE);

    EXPECT_EQ(Attribute(*fixed, "*CustomizeFlag:"), "NotChange");
    EXPECT_EQ(Attribute(*fixed, "DefaultOption"), "A4");
    EXPECT_EQ(Attribute(*fixed, "*FactoryDefault:"), "A3")
        << "the description's default, not the customised one";
    EXPECT_EQ(Attribute(*fixed, "*CustomizedDefault:"), "A4");
}

TEST_F(CFeatureTest, CustomisingApplies)
{
    struct Row
    {
        const char* name;
        const char* feature;
        bool loaded;
        bool fixed;
        const char* flag;
        const char* defaultOption;
        // Null marks the row whose attribute is stored scrambled; the loop then expects
        // EncryptString("A4") in its place.
        const char* customizedDefault;
    };
    // Compare Fixed in the first row with the earlier test: without customising loaded its flag
    // reads "None" and its default falls back from A4 to A3. Preset shows the middle case, where
    // the default becomes A4 but the option can still be changed.
    const Row rows[] = {
        {"not loaded: the description's flag counts for nothing", "Fixed", false, false, "None", "A3", "A4"},
        {"a customised default, not fixed", "Preset", true, false, "DefaultOption", "A4", "A4"},
        {"a customised default that the description lacks is its default", "PresetWithoutDefault", true,
         false, "DefaultOption", "A3", "A3"},
        {"a scrambled customised default is read plain", "Secret", true, true, "NotChange", "A4", nullptr},
        {"no flag at all", "Plain", true, false, "None", "B", "B"},
    };
    Build(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Set before the feature is created, so that the feature meets the row's state from the
        // start.
        m_owner.customized = row.loaded;
        auto feature = PlugIn(row.feature);
        EXPECT_EQ(feature->IsFixed(), row.fixed);
        EXPECT_EQ(Attribute(*feature, "*CustomizeFlag:"), row.flag);
        EXPECT_EQ(Attribute(*feature, "DefaultOption"), row.defaultOption);
        // The attribute itself is the description's text, scrambled or not.
        EXPECT_EQ(Attribute(*feature, "*CustomizedDefault:"),
                  row.customizedDefault ? row.customizedDefault : Zqpf::EncryptString("A4"));
        // The helper Attribute drops the size, so the default is asked for again here. For "A4"
        // the size must be 3, terminator included; in the Secret row this shows that it follows
        // the plain text and not the scrambled one.
        DWORD size = 0;
        DWORD type = 0;
        PBYTE data = nullptr;
        ASSERT_EQ(feature->GetFeatureAttribute("DefaultOption", &type, &data, &size), S_OK);
        EXPECT_EQ(size, std::strlen(row.defaultOption) + 1) << "the size describes the text answered";
        // Only features that are not fixed accept another option. Plain has no A3, so it gets C.
        // Turning one side into std::string makes the comparison one of texts, not of pointers.
        if (!row.fixed) {
            DWORD result = 0;
            EXPECT_EQ(feature->SetOption(feature->GetName() == std::string("Plain") ? "C" : "A3", &result),
                      S_OK);
        }
    }
}

TEST_F(CFeatureTest, OptionListsFollowTheRestrictingMacro)
{
    Build(true);
    auto plain = PlugIn("Plain");
    EXPECT_EQ(List(*plain), (std::vector<std::string>{"A", "B", "C"})) << "no macro: every option";

    auto restricted = PlugIn("Plain");
    // The macro name is "@CM_" followed by the feature keyword. Z is no option of Plain and drops
    // out; C and A remain and come back as A, C.
    m_macros.macros["@CM_Plain"] = {"C", "Z", "A"};
    EXPECT_EQ(List(*restricted), (std::vector<std::string>{"A", "C"})) << "in the model's order";
    // Remembering the counter lets the next request prove that it was answered from the kept list
    // without evaluating the macro.
    const int evaluations = m_macros.evaluations;
    EXPECT_EQ(List(*restricted), (std::vector<std::string>{"A", "C"}));
    EXPECT_EQ(m_macros.evaluations, evaluations) << "a filled list is kept";

    // A new feature is needed, since the one above keeps its A, C list whatever the macro becomes.
    auto emptied = PlugIn("Plain");
    // A macro that exists but is empty allows nothing, which differs from a missing macro, where
    // every option stays.
    m_macros.macros["@CM_Plain"] = {};
    EXPECT_TRUE(List(*emptied).empty());
    EXPECT_TRUE(List(*emptied).empty());
    EXPECT_EQ(m_macros.evaluations, evaluations + 2) << "an empty list is built again at each request";
    // Because the empty list was not kept, the same feature object picks up the changed macro.
    m_macros.macros["@CM_Plain"] = {"B"};
    EXPECT_EQ(List(*emptied), (std::vector<std::string>{"B"}));

    // RestrictOptionList shortens the caller's vector in place. The keyword argument selects the
    // macro, so the feature Plain can filter by "@CM_Other".
    std::vector<const char*> options = {"A", "B", "C"};
    EXPECT_EQ(plain->RestrictOptionList("Nothing", options), S_OK);
    EXPECT_EQ(options.size(), 3u) << "no such macro: unchanged";
    m_macros.macros["@CM_Other"] = {"C", "B"};
    EXPECT_EQ(plain->RestrictOptionList("Other", options), S_OK);
    EXPECT_EQ(std::vector<std::string>(options.begin(), options.end()), (std::vector<std::string>{"B", "C"}));

    // "@CM_Plain" still allows only B at this point, so getting all three options back proves that
    // the table is no longer consulted.
    Zqpf::SetCstMacroEvaluator(nullptr);
    auto unrestricted = PlugIn("Plain");
    EXPECT_EQ(List(*unrestricted), (std::vector<std::string>{"A", "B", "C"})) << "no engine: no macro";
}

TEST_F(CFeatureTest, InputAndFeatureTypesOfPlugInFeatures)
{
    struct Row
    {
        const char* feature;
        BYTE inputType;
        INT featureType;
    };
    // Other names the input type Slider and Bare names none, yet both answer 6, as PickOne does.
    // Dialog has only an *Action and answers 8. PrinterSide alone has the feature type 2, from its
    // PRINTER_PROPERTY line.
    const Row rows[] = {
        {"Plain", 6, 1},  {"Integer", 2, 1}, {"Text", 7, 1},        {"Other", 6, 1},
        {"Dialog", 8, 1}, {"Bare", 6, 1},    {"PrinterSide", 6, 2},
    };
    Build(true);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.feature);
        auto feature = PlugIn(row.feature);
        EXPECT_EQ(feature->GetInputType(), row.inputType);
        EXPECT_EQ(feature->GetFeatureType(), row.featureType);
    }
    // A public feature has no description entry to take types from and answers 11 and 0.
    CFeature pub(&m_owner, m_container.get(), "Copies", CFeature::kPublic, false);
    EXPECT_EQ(pub.GetInputType(), 11);
    EXPECT_EQ(pub.GetFeatureType(), 0);
    // For a core feature the type depends on the group it is filed under: "InstallableOptions"
    // gives 2, "General" gives 1.
    m_core->features["PageSize"].attributes["OpenGroupType"] = "InstallableOptions";
    Zqpf::CFeature_GpdPpd installable(&m_owner, m_container.get(), "PageSize", false);
    EXPECT_EQ(installable.GetInputType(), 6);
    EXPECT_EQ(installable.GetFeatureType(), 2);
    // Changed under the existing object on purpose: the next call already answers 1, so the group
    // is read at each request and not kept from before.
    m_core->features["PageSize"].attributes["OpenGroupType"] = "General";
    EXPECT_EQ(installable.GetFeatureType(), 1);
}

TEST_F(CFeatureTest, NeedOptionUpdateIsABooleanOfTheFeature)
{
    Build(true);
    for (bool flag : {true, false}) {
        // The value comes from the constructor argument; the description says nothing about it, so
        // one entry serves both rounds.
        auto feature = PlugIn("Plain", flag);
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        ASSERT_EQ(feature->GetFeatureAttribute("NeedOptionUpdate", &type, &data, &size), S_OK);
        // Type 1 with a size of 1 describes one byte holding 0 or 1, so the data must not be read
        // as text.
        EXPECT_EQ(type, 1u);
        EXPECT_EQ(size, 1u);
        EXPECT_EQ(*data, flag ? 1 : 0);
    }
}

// A mapped feature under each core: its list, its reads translated back, its writes and where
// a refusal of the core leads.
TEST_F(CFeatureTest, AMappedPlugInFeatureLivesInTheCore)
{
    for (bool unidrv : {true, false}) {
        SCOPED_TRACE(unidrv ? "Unidrv" : "PostScript");
        Build(unidrv);
        auto paper = PlugIn("Paper");
        ASSERT_TRUE(paper->IsMapped());
        EXPECT_STREQ(paper->GetCoreFeatureKeyword(), "PageSize");
        const char* mapped = nullptr;
        // The return value tells whether a mapping exists. The output is set either way: A4
        // becomes ISOA4, while Unmapped comes back under its own name together with false.
        EXPECT_TRUE(paper->MapOptionToCore("A4", &mapped));
        EXPECT_STREQ(mapped, "ISOA4");
        EXPECT_FALSE(paper->MapOptionToCore("Unmapped", &mapped));
        EXPECT_STREQ(mapped, "Unmapped");

        // Letter names a core option the core lacks; Unmapped names none: both are left out.
        EXPECT_EQ(List(*paper), (std::vector<std::string>{"A3", "A4"}));
        auto corePicks = PlugIn("CorePicks");
        EXPECT_EQ(List(*corePicks), (std::vector<std::string>{"ISOA3", "ISOA4", "B5"}))
            << "without options of its own the feature lists the core's";

        EXPECT_EQ(Option(*paper), "B5") << "a core option without an own counterpart stays the core's";
        // With a core option that Paper does map, the read is translated back: ISOA3 in the core
        // becomes A3 for the caller.
        m_core->features["PageSize"].current = "ISOA3";
        EXPECT_EQ(Option(*paper), "A3");

        DWORD result = 99;
        EXPECT_EQ(paper->SetOption("A4", &result), S_OK);
        EXPECT_EQ(m_core->calls.back(), "SetOption PageSize=ISOA4");
        EXPECT_EQ(result, 0u);
        // The second pair belongs to another feature. The core's log must show only
        // PageSize=ISOA3, so that pair is not passed on.
        const PRINT_FEATURE_OPTION pairs[2] = {{"Paper", "A3"}, {"Other", "X"}};
        DWORD written = 0;
        EXPECT_EQ(paper->SetOptionsInDevmode(nullptr, 0, TRUE, pairs, 2, &written, &result), S_OK);
        EXPECT_EQ(m_core->calls.back(), "SetOptionsInDevmode PageSize=ISOA3") << "one pair, mapped";

        // The core refuses: the PostScript core's answer stands; the Unidrv core's refusal falls
        // back to the plug-in store.
        m_core->refusal = E_INVALIDARG;
        // Under the PostScript core the refused write must leave the store as it was, so its value
        // is noted before the attempt.
        const std::string before = Stored("Paper");
        const HRESULT answer = paper->SetOption("A3", &result);
        if (unidrv) {
            EXPECT_EQ(answer, S_OK);
            EXPECT_EQ(Stored("Paper"), "A3");
        } else {
            EXPECT_EQ(answer, E_INVALIDARG);
            EXPECT_EQ(Stored("Paper"), before);
        }
        // The refusal stays in force until it is reset, and the attribute checks below need a core
        // that answers normally.
        m_core->refusal = S_OK;

        // An option attribute the entry lacks is asked again under the core's names.
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        // *Note: stands in the entry of Paper's own A4, so this read succeeds under either core.
        EXPECT_EQ(paper->GetOptionAttribute("A4", "*Note:", &type, &data, &size), S_OK);
        // The empty log is what later proves that the Unidrv round did not turn to the core at
        // all.
        m_core->calls.clear();
        // The attribute is filed under PageSize and ISOA4, so a request for Paper and A4 can find
        // it only after both names are translated.
        m_core->features["PageSize"].optionAttributes[{"ISOA4", "*Extra:"}] = "core";
        const HRESULT extra = paper->GetOptionAttribute("A4", "*Extra:", &type, &data, &size);
        if (unidrv) {
            EXPECT_NE(extra, S_OK) << "the Unidrv core's attributes come from the plug-in description";
            EXPECT_TRUE(m_core->calls.empty());
        } else {
            ASSERT_EQ(extra, S_OK);
            EXPECT_STREQ(reinterpret_cast<const char*>(data), "core");
        }
        // The next round opens a printer handle of its own, so this one is closed here by hand.
        TearDown();
        // Without this the fixture's own TearDown after the last round would close the same handle
        // a second time.
        m_printer = nullptr;
    }
}

TEST_F(CFeatureTest, DevmodeFieldsComeFromThePublicModel)
{
    Build(true);
    CFeature feature(&m_owner, m_container.get(), "Copies", CFeature::kPublic, false);
    // With DMFields at "2", 2 & 0x2 is not zero while 2 & 0x1 is. The null DEVMODE does no harm
    // here, as the table model supplies the value.
    EXPECT_TRUE(feature.HasDevmodeField(nullptr, 0, 0x2));
    EXPECT_FALSE(feature.HasDevmodeField(nullptr, 0, 0x1));
    m_public->features["DMFields"].current = "x2";
    EXPECT_FALSE(feature.HasDevmodeField(nullptr, 0, 0x2)) << "a value that is no number has no bits";
    // Removing the feature covers the other failure: with no value to read, the answer is false,
    // just as for a text that is no number.
    m_public->features.erase("DMFields");
    EXPECT_FALSE(feature.HasDevmodeField(nullptr, 0, 0x2));
}

} // namespace

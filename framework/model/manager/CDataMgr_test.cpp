/*
 * Checks how a facade over the print settings passes calls on to what it has been given: a device
 * model, a constraint handler, a layout handler, a resource handler and the core's UI helper. The
 * doubles record each call they get as text or bytes, and the tests compare those records with the
 * calls made on the facade. Attention goes to the places where the facade changes a call, such as
 * the PostScript memory setting that goes to the core, picture references that may name a macro,
 * and option changes that run through constraint actions. The last tests cover a facade with no
 * providers and strings read from real resource libraries.
 */
#include "framework/model/manager/CDataMgr.h"

#include "framework/description/CResourceHandler.h"
#include "framework/model/layout/CLayoutHandler.h"
#include "framework/model/testing/CDeviceModelMgrStub.h"
#include "framework/model/testing/cst_doubles.h"
#include "framework/model/testing/text_manager.h"

#include "platform/printcore.h"

#include <gtest/gtest.h>

#include <list>
#include <map>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

using Zqpf::CDataMgr;

// The core's UI helper: records what SetOptions was given.
class CCoreUI : public IPrintCoreUI2
{
public:
    // Refuses all interfaces and clears the caller's pointer, as COM expects of a failed query.
    HRESULT QueryInterface(REFIID, void** object) override
    {
        if (object) *object = nullptr;
        return E_NOINTERFACE;
    }
    // The fixture owns this object as a plain member, so the counts are fixed and Release must not
    // delete it.
    ULONG AddRef() override { return 1; }
    ULONG Release() override { return 1; }
    HRESULT SetOptions(OEMUIOBJ* object, DWORD flags, LPCSTR options, DWORD size, DWORD* result) override
    {
        ++calls;
        lastObject = object;
        lastFlags = flags;
        lastSize = size;
        lastResult = result;
        // The copy goes by the given size, because the option block holds null characters inside
        // it and a copy of a C string would stop after the first name.
        bytes.assign(options, options + size);
        if (result) *result = SETOPTIONS_RESULT_NO_CONFLICT;
        return S_OK;
    }

    int calls = 0;
    OEMUIOBJ* lastObject = nullptr;
    DWORD lastFlags = 0;
    DWORD lastSize = 0;
    DWORD* lastResult = nullptr;
    std::string bytes;
};

// A model whose attributes come from tables, and which counts option sets.
class CAttributes : public Zqpf::CDeviceModelMgrStub
{
public:
    // A missing table entry answers E_FAIL and leaves the list alone. A found one is appended, so
    // a list that already holds values keeps them.
    HRESULT GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                      std::list<std::string>& values) override
    {
        const auto found = features.find({keyword, attribute});
        if (found == features.end()) return E_FAIL;
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                     const std::string& attribute, std::list<std::string>& values) override
    {
        const auto found = options.find({keyword, option, attribute});
        if (found == options.end()) return E_FAIL;
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    HRESULT SetOptionString(const std::string& keyword, const std::string& option) override
    {
        sets.push_back(keyword + "=" + option);
        return S_OK;
    }
    HRESULT SetOptionsInDevmode(DEVMODEW*, DWORD, BOOL, const PRINT_FEATURE_OPTION* pairs, DWORD count,
                                DWORD*, DWORD*) override
    {
        // Records the whole list, so that a test can tell a list that was forwarded complete from
        // one that was kept back or cut.
        for (DWORD i = 0; i < count; ++i)
            sets.push_back(std::string(pairs[i].pszFeature) + "=" + pairs[i].pszOption);
        return S_OK;
    }
    HRESULT SetOptionPair(const PRINT_FEATURE_OPTION* pair, DWORD*) override
    {
        sets.push_back(std::string(pair->pszFeature) + "=" + pair->pszOption);
        return S_OK;
    }
    HRESULT SetOption(const char* keyword, const char* option, DWORD*) override
    {
        sets.push_back(std::string(keyword) + "=" + option);
        return S_OK;
    }
    Zqpf::CDeviceDescription_PlugIn* GetPlugInDescription() override { return description; }

    // The key is the feature keyword and the attribute name, compared exactly, including the
    // leading asterisk and the colon.
    std::map<std::pair<std::string, std::string>, std::list<std::string>> features;
    std::map<std::tuple<std::string, std::string, std::string>, std::list<std::string>> options;
    // One "keyword=option" entry for each option written, in call order, whichever of the four set
    // methods was used.
    std::vector<std::string> sets;
    // Borrowed from the test that sets it; null makes the model one without a plug-in description.
    Zqpf::CDeviceDescription_PlugIn* description = nullptr;
};

class CDataMgrTest : public ::testing::Test
{
protected:
    // GoogleTest builds a new fixture for each test and runs this first, so the records of the
    // doubles start empty each time. The layout and resource handlers are left unset here.
    void SetUp() override
    {
        m_facade.SetDeviceModelMgr(&m_model);
        m_facade.SetCstHandler(&m_table);
        m_facade.SetCoreUI(&m_coreUI, m_object);
    }

    CAttributes m_model;
    plvtest::CTableCstHandler m_table;
    CCoreUI m_coreUI;
    // The address is only stored and compared, not read through. It lies in m_coreUI, which is
    // declared earlier.
    OEMUIOBJ* m_object = reinterpret_cast<OEMUIOBJ*>(&m_coreUI.calls); // any address the core gave
    // Declared last so that it is destroyed first, while the doubles whose addresses it was given
    // still exist.
    CDataMgr m_facade;
};

TEST_F(CDataMgrTest, ThePostScriptMemoryGoesToTheCoreUserInterface)
{
    using namespace std::string_literals;
    EXPECT_EQ(m_facade.SetOptionString("UsedPSMemory", "256"), S_OK);
    // The block is name, null, value, null, and one more null as the end of the list. The s suffix
    // keeps the inner nulls. The literal is split because "\0256" would be read as the octal
    // escape \025 followed by 6.
    EXPECT_EQ(m_coreUI.bytes, "%PSMemory\0"s
                              "256\0\0"s);
    // "%PSMemory" and its null take 10 bytes, "256" takes 3 and the two closing nulls take 2,
    // which makes 15.
    EXPECT_EQ(m_coreUI.lastSize, 15u);
    EXPECT_EQ(m_coreUI.lastFlags, SETOPTIONS_FLAG_KEEP_CONFLICT);
    EXPECT_EQ(m_coreUI.lastObject, m_object);
    EXPECT_NE(m_coreUI.lastResult, nullptr) << "a result of the facade's own";
    // The setting went to the core instead of the model, not to both.
    EXPECT_TRUE(m_model.sets.empty());

    EXPECT_EQ(m_facade.SetOptionString("usedpsmemory", "256"), S_OK);
    EXPECT_EQ(m_model.sets, std::vector<std::string>{"usedpsmemory=256"}) << "the name compares exactly";

    // The first pair of a list decides; the others are not looked at.
    const PRINT_FEATURE_OPTION pairs[] = {{"UsedPSMemory", "512"}, {"Copies", "2"}};
    DWORD result = 7;
    // The list starts with UsedPSMemory, so the core gets 512. The Copies pair behind it reaches
    // neither the core nor the model, which is why the model still holds one record further down.
    EXPECT_EQ(m_facade.SetOptionsInDevmode(nullptr, 0, FALSE, pairs, 2, nullptr, &result), S_OK);
    EXPECT_EQ(m_coreUI.bytes, "%PSMemory\0"s
                              "512\0\0"s);
    // A result pointer from the caller is handed through as it is, so the core writes straight
    // into the caller's variable.
    EXPECT_EQ(m_coreUI.lastResult, &result);
    EXPECT_EQ(m_model.sets.size(), 1u);
    EXPECT_EQ(m_facade.SetOptionPair(&pairs[0], &result), S_OK);
    EXPECT_EQ(m_facade.SetOption("UsedPSMemory", "1024", &result), S_OK);
    // The four are 256 by string, 512 by list, 512 by pair and 1024 by name. The lower-case name
    // did not count, as it went to the model.
    EXPECT_EQ(m_coreUI.calls, 4);
    // The same two settings in the other order: Copies now leads, so the whole list goes to the
    // model, including its UsedPSMemory pair.
    const PRINT_FEATURE_OPTION others[] = {{"Copies", "2"}, {"UsedPSMemory", "512"}};
    EXPECT_EQ(m_facade.SetOptionsInDevmode(nullptr, 0, FALSE, others, 2, nullptr, &result), S_OK);
    EXPECT_EQ(m_model.sets, (std::vector<std::string>{"usedpsmemory=256", "Copies=2", "UsedPSMemory=512"}));
}

TEST_F(CDataMgrTest, ThePostScriptMemoryFitsItsSixtyFourBytes)
{
    // The limit follows from the 64-byte block: 10 bytes for the name and its null, 52 for the
    // text and 2 closing nulls.
    const std::string longest(CDataMgr::kMaxPSMemoryOption, '9');
    EXPECT_EQ(m_facade.SetPSMemoryOption(longest, nullptr), S_OK);
    EXPECT_EQ(m_coreUI.lastSize, 64u);
    EXPECT_EQ(m_coreUI.bytes.substr(10, 52), longest);
    EXPECT_EQ(m_coreUI.bytes.substr(62), std::string(2, '\0'));

    // With 53 characters the block would need 65 bytes, so the call is refused before the core is
    // reached.
    EXPECT_EQ(m_facade.SetPSMemoryOption(longest + "9", nullptr), E_INVALIDARG);
    EXPECT_EQ(m_coreUI.calls, 1) << "a longer text is not sent";

    // Without a core UI the memory setting fails outright; it does not fall back to the model,
    // although one is set.
    CDataMgr withoutCore;
    withoutCore.SetDeviceModelMgr(&m_model);
    EXPECT_EQ(withoutCore.SetOptionString("UsedPSMemory", "256"), E_FAIL);
    EXPECT_TRUE(m_model.sets.empty());
}

TEST_F(CDataMgrTest, ImageReferencesMayNameAMacro)
{
    // Two values show that the first is taken. The empty macro below exists but has nothing to put
    // in place of the reference.
    m_table.macros["@CM_Picture"] = {"Picture2", "Picture3"};
    m_table.macros["@CM_Nothing"] = {};
    m_model.features[{"Logo", "*Bitmap:"}] = {"LIB", "@CM_Picture"};
    m_model.features[{"Logo", "*Bitmap2:"}] = {"LIB", "@CM_Nothing"};
    m_model.features[{"Short", "*Bitmap:"}] = {"LIB"};
    m_model.features[{"Logo", "*Other:"}] = {"x=@CM_Picture"};
    // Option attributes hold library and picture in one "name=value" text, while the feature
    // attributes above hold them as two list entries.
    m_model.options[{"Logo", "On", "*Bitmap:"}] = {"LIB=@CM_Picture"};
    m_model.options[{"Logo", "Off", "*Icon:"}] = {"LIB=plain"};
    m_model.options[{"Logo", "Two", "*Bitmap2:"}] = {"LIB=a", "LIB=b"};
    m_model.options[{"Logo", "Bare", "*Bitmap:"}] = {"plain"};
    // Has the same value as the bitmap entry but under a key that is not a picture key, so it must
    // come back unsplit and unresolved.
    m_model.options[{"Logo", "On", "*Name:"}] = {"LIB=@CM_Picture"};

    struct Row
    {
        const char* name;
        const char* option; // null: a feature attribute
        const char* attribute;
        HRESULT answer;
        std::list<std::string> values;
    };
    // For "LIB=@CM_Picture" the text is cut at the equals sign into LIB and @CM_Picture, and the
    // macro's first value replaces the second part, which gives LIB and Picture2. A text without
    // an equals sign, such as "plain", is given twice.
    const Row rows[] = {
        {"a macro gives its first value", nullptr, "*Bitmap:", S_OK, {"LIB", "Picture2"}},
        {"a macro without values leaves the reference", nullptr, "*Bitmap2:", S_OK, {"LIB", "@CM_Nothing"}},
        {"one value is too few", nullptr, "*Bitmap:", E_FAIL, {}},
        {"other keys are forwarded", nullptr, "*Other:", S_OK, {"x=@CM_Picture"}},
        {"name=@macro", "On", "*Bitmap:", S_OK, {"LIB", "Picture2"}},
        {"name=text", "Off", "*Icon:", S_OK, {"LIB", "plain"}},
        {"two values", "Two", "*Bitmap2:", E_FAIL, {}},
        {"a value without a name", "Bare", "*Bitmap:", S_OK, {"plain", "plain"}},
        {"other option keys are forwarded", "On", "*Name:", S_OK, {"LIB=@CM_Picture"}},
        {"a model failure as it is", "None", "*Bitmap:", E_FAIL, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::list<std::string> values;
        // Row has no field for the feature, so this one row is recognised by its name. The text
        // here and the text in the table must change together.
        const std::string feature = std::string(row.name) == "one value is too few" ? "Short" : "Logo";
        const HRESULT answer =
            row.option ? m_facade.GetOptionAttributeString(feature, row.option, row.attribute, values)
                       : m_facade.GetFeatureAttributeString(feature, row.attribute, values);
        EXPECT_EQ(answer, row.answer);
        // Also checked for failing rows: values the model delivered before the facade rejected
        // them must not reach the caller's list.
        EXPECT_EQ(values, row.values);
    }
    EXPECT_EQ(m_table.calls.front(), "EvaluateMacro @CM_Picture []") << "with an empty context";

    // With no constraint handler the reference cannot be resolved, so the call still succeeds and
    // hands back the text "@CM_Picture".
    CDataMgr withoutHandler;
    withoutHandler.SetDeviceModelMgr(&m_model);
    std::list<std::string> values;
    EXPECT_EQ(withoutHandler.GetFeatureAttributeString("Logo", "*Bitmap:", values), S_OK);
    EXPECT_EQ(values, (std::list<std::string>{"LIB", "@CM_Picture"}));
}

TEST_F(CDataMgrTest, ConstraintSlotsReachTheirHandlerOperations)
{
    Zqpf::CCstFeaturesInfo features;
    Zqpf::CCstFeaturesInfo* hidden = nullptr;
    Zqpf::CCstOptionsInfo options;
    Zqpf::CWhyCstInfo why;
    std::list<std::string> values;
    // An arbitrary level that only this table can supply, so the 9 returned further down proves
    // that the answer came from the handler.
    m_table.featureLevels["Staple"] = 9;
    EXPECT_TRUE(m_facade.EvaluateRules(nullptr, 0, &features));
    EXPECT_TRUE(m_facade.GetInitialResult(&hidden));
    // The caller gets a pointer to the handler's own object, not a copy.
    EXPECT_EQ(hidden, &m_table.hidden);
    EXPECT_TRUE(m_facade.EvaluateRulesEx(nullptr, 0, "Staple", &options));
    EXPECT_TRUE(m_facade.CheckOptionAndReset(nullptr, 0, "Staple", "On", &why));
    EXPECT_TRUE(m_facade.CheckOptionWithCapture(nullptr, 0, "Staple", "On", &why));
    EXPECT_TRUE(m_facade.Reevaluate());
    EXPECT_EQ(m_facade.GetResultValue("Staple"), 9);
    EXPECT_FALSE(m_facade.EvaluateMacro("@CM_None", "Staple", values));
    // The records stand in the order of the calls above and show which handler operation serves
    // each facade method; for instance Reevaluate ends in RefreshFeatureConstraints. A macro that
    // fails is still asked for, with Staple as its context.
    EXPECT_EQ(m_table.calls, (std::vector<std::string>{
                                 "GetFeatureConstraints", "GetHiddenFeatures", "GetOptionConstraints Staple",
                                 "CheckOptionAndReset Staple=On", "CheckOptionWithSwitches Staple=On",
                                 "RefreshFeatureConstraints", "GetFeatureConstraintLevel Staple",
                                 "EvaluateMacro @CM_None [Staple]"}));

    // The change goes through the engine, which adds its pass over locked settings.
    Zqpf::CFinalSolutionsInfo solutions;
    m_table.calls.clear();
    // This call leaves no record in the table either, as the list compared below holds just the
    // two entries of the second attempt.
    EXPECT_FALSE(m_facade.ApplyChange(nullptr, 0, "Staple", "On", &solutions)) << "no engine lent";
    plvtest::CTestCstEngine engine(&m_table);
    // Declared after the engine, so the loan ends before the engine is destroyed.
    plvtest::CLentCstEngine lent(&engine);
    // Tells the table to answer the change of Staple to On with one follow-up setting, which must
    // arrive in the solutions list.
    m_table.changes[{"Staple", "On"}] = {{"OutputBin", "FinisherTray"}};
    EXPECT_TRUE(m_facade.ApplyChange(nullptr, 0, "Staple", "On", &solutions));
    EXPECT_EQ(m_table.calls, (std::vector<std::string>{"ApplyChange", "ChangeOption Staple=On"}));
    EXPECT_TRUE(solutions.Contains("OutputBin", "FinisherTray"));
}

TEST(CDataMgrActionTest, OptionChangesRunTheHandlersActions)
{
    plvtest::CTextManager model;
    // The text names Strings as the default string library entry, and the RESDLL feature maps
    // Strings to the two DLL names expected below. Copies is a temporary integer feature, so its
    // value can be set and read back without a DEVMODE.
    ASSERT_TRUE(model.Build("*DefaultStringDLL: Strings\n*Feature: RESDLL\n{\n    *Option: Strings\n    {\n"
                            "        *Name: \"T1.DLL, T2.DLL\"\n    }\n}\n"
                            "*Feature: Copies\n{\n    *OEMDataType: TEMPORARY\n    *InputType: Integer\n"
                            "    *DefaultOption: 1\n}\n"));
    Zqpf::CLayoutHandler layout;
    layout.Initialize(model.description.get(), model.manager.get());
    plvtest::CTableCstHandler table;
    plvtest::CTestCstEngine engine(&table);
    plvtest::CLentCstEngine lent(&engine);
    CDataMgr facade;
    facade.SetDeviceModelMgr(model.manager.get());
    facade.SetLayoutHandler(&layout);

    // The integer travels as text: 3 is recorded and stored as "3".
    EXPECT_TRUE(facade.ApplyOptionChangeInt("Copies", 3, &table, nullptr));
    EXPECT_EQ(model.Option("Copies"), "3");
    EXPECT_TRUE(facade.ApplyOptionChangeQuietly("Copies", "4", &table));
    EXPECT_EQ(model.Option("Copies"), "4");
    // The window handle is only compared, so any distinct non-null address will do.
    const HWND owner = reinterpret_cast<HWND>(&table);
    EXPECT_TRUE(facade.ApplyOptionChangeIntWithOwner("Copies", 12, &table, owner));
    EXPECT_EQ(model.Option("Copies"), "12");
    // Three changes have been made, yet one message creator was set up: the one for the call that
    // named an owner window.
    EXPECT_EQ(engine.messageCreators, 1);
    EXPECT_EQ(engine.messageLibraries, u"T1.DLL, T2.DLL") << "the default string libraries";
    EXPECT_EQ(engine.messageOwner, owner);
    // Each change creates an action, checks the option and then executes. The quiet variant
    // differs only in its last step.
    EXPECT_EQ(table.calls,
              (std::vector<std::string>{"CreateConstraintAction Copies=3", "CheckOptionAndReset Copies=3",
                                        "Execute Copies=3", "CreateConstraintAction Copies=4",
                                        "CheckOptionAndReset Copies=4", "ExecuteQuietly Copies=4",
                                        "CreateConstraintAction Copies=12", "CheckOptionAndReset Copies=12",
                                        "Execute Copies=12"}));
    table.actionResult = false;
    EXPECT_FALSE(facade.ApplyOptionChange("Copies", "5", &table, nullptr)) << "the action's answer";
    EXPECT_FALSE(facade.ApplyOptionChange("Copies", "6", nullptr, nullptr)) << "no handler";
}

TEST(CDataMgrBareTest, AFacadeWithoutProvidersAnswersAsOneThatKnowsNothing)
{
    CDataMgr facade;
    // The stale text, and the 5 below, show that a failed read resets the caller's variable
    // instead of leaving the old value in it.
    std::string option = "stale";
    EXPECT_EQ(facade.GetOptionString("Copies", option), E_FAIL);
    EXPECT_EQ(option, "");
    INT value = 5;
    EXPECT_EQ(facade.GetOptionInt("Copies", value), E_FAIL);
    EXPECT_EQ(value, 0);
    EXPECT_EQ(facade.SetOptionString("Copies", "2"), E_FAIL);
    EXPECT_EQ(facade.GetInputType("Copies"), 11);
    std::list<std::string> names;
    EXPECT_FALSE(facade.EnumLayout("TAB", names, false));
    EXPECT_FALSE(facade.EnumTabs("DOCPROP", names));
    // The sheet name is checked even though there is no layout handler: DOCPROP merely answers
    // false, while an unknown name throws.
    EXPECT_THROW(facade.EnumTabs("OTHER", names), std::invalid_argument);
    EXPECT_EQ(facade.GetLayoutAttrID(option, "*Action:", "TAB"), "");
    EXPECT_FALSE(facade.Reevaluate());
    EXPECT_EQ(facade.GetResultValue("Copies"), 0);
    std::u16string text;
    EXPECT_FALSE(facade.GetPlugInString(1, text));
    EXPECT_EQ(facade.FindResourceModule(u"A.DLL", 1, nullptr), nullptr);
    EXPECT_EQ(facade.GetDeviceModelMgr(), nullptr);
    EXPECT_EQ(facade.GetCstHandler(), nullptr);
}

TEST(CDataMgrResourceTest, PlugInStringsComeFromTheDescriptionsStringLibraries)
{
    const std::string folder = plvtest::CopyStagedModel(plvtest::Root() + "/model");
    const std::u16string path = PlvWindowsPath(folder + "/AURC4530.dxd");
    Zqpf::CDeviceDescription_PlugIn_bin description{Zqpf::CDxdImage(Zqpf::CDxdTree(path.c_str()))};
    // Must come before the resource handler is built, since the handler takes its folder from the
    // description.
    description.SetDescriptionFolder(path.c_str());
    CAttributes model;
    // The facade is not given the description itself; it can reach it through the model's
    // GetPlugInDescription.
    model.description = &description;
    Zqpf::CResourceHandler resources(description.GetDescriptionFolder());
    CDataMgr facade;
    facade.SetDeviceModelMgr(&model);
    facade.SetResourceHandler(&resources);
    std::u16string text;
    EXPECT_TRUE(facade.GetPlugInString(7001, text));
    EXPECT_EQ(text, u"Basic");
    // An identifier that the string libraries do not hold answers false rather than an empty text
    // with success.
    EXPECT_FALSE(facade.GetPlugInString(6999, text));
}

} // namespace

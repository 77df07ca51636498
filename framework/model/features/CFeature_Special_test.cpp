/*
 * Exercises the special features through a real model manager: a driver description is composed as
 * text, parsed, and handed to a manager with a staged sample printer, and the tests then read and
 * write options by keyword. The fixture owns what the manager borrows, so a test calls Build first
 * and may then change the DEVMODE, the core helper tables, the settings, the registry or the
 * configuration file to see what the features answer. Computed defaults are asked for again after
 * such a change, which shows which are kept and which are worked out anew. The zoom feature alone
 * is tested without the fixture, on a hand-made table manager.
 */
#include "framework/model/features/CFeature_Special.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/CCurrentUserRegAccess.h"
#include "framework/foundation/CDriverInfo.h"
#include "framework/foundation/printer_data.h"
#include "framework/foundation/strings.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/features/CFeature_System.h"
#include "framework/model/paper/CPaperInfo.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/testing/CTableModelMgr.h"
#include "framework/model/testing/table_helpers.h"
#include "framework/model/testing/table_macros.h"
#include "framework/settings/private_part.h"
#include "framework/settings/user_registry.h"

#include "platform/combase.h"
#include "platform/errors.h"
#include "platform/registry.h"
#include "platform/settings.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Zqpf::CDeviceModelMgr;

// Stands for a failed read in Option and Default, so that tables of expected answers can name
// failure like an answer. It must stay different from the option names used here.
constexpr const char* kFailed = "(failed)";

using CMacros = plvtest::CTableMacros;

// A TEMPORARY pick-one feature with the given options, the first the default.
std::string PickOne(const std::string& name, const std::vector<std::string>& options,
                    const std::string& extra = {})
{
    // The first option is read with front(), so the list must not be empty. The extra lines come
    // before "*DefaultOption:" and must bring their own indentation and line ends.
    std::string text = "*Feature: " + name + "\n{\n    *OEMDataType: TEMPORARY\n    *InputType: PickOne\n" +
                       extra + "    *DefaultOption: " + options.front() + "\n";
    // Each option gets an empty body, since these tests need only its name.
    for (const std::string& option : options) text += "    *Option: " + option + "\n    {\n    }\n";
    return text + "}\n";
}

// The description of the tests; `summaryType` is the "*DataType:" of "SpecialPagesSummary"
// (none when empty), and `featureSet` includes "pfsst_FeatureSet".
std::string Description(const std::string& summaryType = "BYTE(64)", bool featureSet = true)
{
    // Tray2 and Tray3 both map to the slot Lower, which makes the search from slot to bin
    // ambiguous and lets the tests check the keyword order. InputBin has a "*PPDKeywordMap:" in
    // each option but none of its own.
    std::string text = R"(
*DefaultStringDLL: StringRes
*Feature: RESDLL
{
    *Option: StringRes
    {
        *Name: "PLVSPEC.DLL"
    }
}
*Feature: InputBin
{
    *OEMDataType: OEMDM_MUST
    *InputType: PickOne
    *DefaultOption: Tray1
    *Option: Tray1
    {
        *PPDKeywordMap: Upper
    }
    *Option: Tray2
    {
        *PPDKeywordMap: Lower
    }
    *Option: Tray3
    {
        *PPDKeywordMap: Lower
    }
    *Option: Bypass
    {
        *PPDKeywordMap: Manual
    }
}
*Feature: wmLogfont
{
    *OEMDataType: TEMPORARY
    *DataType: BYTE(92)
    *DefaultOption: 0
}
*Feature: FormFolder
{
    *OEMDataType: TEMPORARY
    *DataType: STR(260)
    *InputType: Text
    *DefaultOption: ""
}
)";
    // Not stored: only its default is asked.
    text += "*Feature: SpecialPagesSummary\n{\n" +
            (summaryType.empty() ? std::string() : "    *DataType: " + summaryType + "\n") +
            "    *DefaultOption: 0\n}\n";
    // From here on, the first name of each list is the description's default. Where a feature
    // computes its default, that first name is mostly one the computation does not give ("Points",
    // "Maybe", "Download"), so a test can tell a computed answer from the description's.
    text += PickOne("DefaultSource", {"Auto", "Tray1"});
    text += PickOne("AccountingSystem", {"UseDevice", "Standard"});
    if (featureSet) text += PickOne("pfsst_FeatureSet", {"Other", "ZQ"});
    text += PickOne("WarningDisplaying", {"Show", "NotShow"});
    // PCL comes first, so a new model counts as a PCL model and the TrueType defaults are computed
    // without setting anything.
    text += PickOne("PDLKind", {"PCL", "PS"});
    text += PickOne("TTOption", {"Download", "SubDev", "Bitmap"});
    text += PickOne("TrueTypeFont", {"Download", "UseTrueTypeFont", "UseTrueTypeFontReplacePrinterFont"});
    text += PickOne("Units", {"Points", "Inches", "Millimeter"});
    text += PickOne("PerfectBindingUnits", {"Points", "Inches", "Millimeter"});
    text += PickOne("wmPreviewInColor", {"Maybe", "On", "Off"});
    text += PickOne("ColorSwitch", {"Color", "Mono"});
    text += PickOne("OutputColor", {"Color", "Gray"});
    text += PickOne("IndependentScaling", {"On", "Off"});
    // Carries the same customisation lines as "Fixed" below, so the two differ only in the class
    // made for the keyword.
    text += PickOne("MarginShiftPosition", {"Left", "Right"},
                    "    *CustomizeFlag: NotChange\n    *CustomizedDefault: Left\n");
    text +=
        PickOne("Fixed", {"Left", "Right"}, "    *CustomizeFlag: NotChange\n    *CustomizedDefault: Left\n");
    // What the finishing functions are derived from.
    text += PickOne("FunctionSettings", {"FS_Default"});
    text += PickOne("OffsetStacking", {"None", "On"});
    text += PickOne("PunchHoleInMenu", {"None", "2Holes"});
    text += PickOne("ZFoldHalfSheet", {"Off", "On"});
    text += PickOne("StapleInMenu", {"Off", "Staple1"});
    text +=
        PickOne("FoldingType", {"None", "BiFoldAndStapleMultiple", "BiFoldMutiple", "ZTriFoldSingleInside"});
    text += PickOne("AddFrontCover", {"Off", "On"});
    text += PickOne("FrontCoverTray", {"Tray1", "Interposer"});
    text += PickOne("AddBackCover", {"Off", "On"});
    text += PickOne("BackCoverTray", {"Tray1", "Interposer"});
    text += PickOne("InsertSeparators", {"False", "True"});
    text += PickOne("SeparatorTray", {"Tray1", "Interposer"});
    text += PickOne("Stacker", {"False", "True"});
    return text;
}

// Holds the printer, the DEVMODE, the helper tables and the description that a manager works on by
// address. Build may be called several times in a test; each call starts a new model on the same
// printer and the same m_devmode.
class CSpecialFeatureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // A failed ASSERT in SetUp keeps the test body from running, so the tests may rely on the
        // printer handle and the resource library.
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        ASSERT_TRUE(plvtest::InstallBuiltFile("resources/PLVSPEC.DLL", u"C:\\Model\\PLVSPEC.DLL"));
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
        // "Envelope" is a slot that no bin of the description maps to; the input bin test needs
        // such a slot.
        m_ps.Add("InputSlot", {"Upper", "Lower", "Manual", "Envelope"});
        m_devmode.dmSize = sizeof(DEVMODEW);
        // The evaluator is handed over by address, so a test changes the macros by editing
        // m_macros.macros and need not install it again.
        Zqpf::SetCstMacroEvaluator(&m_macros);
    }
    void TearDown() override
    {
        // The manager goes first because it was given the printer handle as its context; the
        // handle is closed only when no model can use it.
        m_manager.reset();
        ClosePrinter(m_printer);
    }

    // Makes a new model from the given description text on either core. The private part starts
    // zeroed, so options stored there by an earlier model are gone, while m_devmode, the helper
    // tables, the registry and the settings keep what the test put into them.
    CDeviceModelMgr& Build(bool unidrv, const std::string& extra = {},
                           const std::string& description = Description())
    {
        // The old manager holds the addresses of the description and the private part, which are
        // both replaced below, so it must be gone before that.
        m_manager.reset();
        // The extra text goes in front, so that a line outside any feature, such as
        // "*CustomizedDriver: True", stands at the top of the description.
        m_description = plvtest::DescriptionFromText(extra + description, u"C:\\Model\\special.dxd");
        m_description->SetStamp(0x5350);
        m_part.assign(32 + 1024, 0);
        m_manager = std::make_unique<CDeviceModelMgr>();
        m_manager->SetPlugInDescription(m_description.get());
        m_manager->SetPublicData(&m_devmode);
        m_manager->SetPlugInParameter(m_part.data());
        m_manager->SetContext(m_printer);
        // Just one of the two helpers is given, and this choice makes the model a Unidrv or a
        // PostScript one.
        if (unidrv)
            m_manager->SetCoreHelperUni(&m_uni);
        else
            m_manager->SetCoreHelperPS(&m_ps);
        // EXPECT and not ASSERT, because a fatal assertion can be used only in a function that
        // returns void.
        EXPECT_EQ(m_manager->Initialize(1, 0, 0), S_OK);
        return *m_manager;
    }
    // Any result other than S_OK, and also a null option, comes back as kFailed. The text is
    // copied, so it stays valid when a later read changes the feature's own buffer.
    std::string Option(const char* keyword)
    {
        const char* option = nullptr;
        return m_manager->GetOption(keyword, &option) == S_OK && option ? option : kFailed;
    }
    // A fatal failure leaves only this helper; the test goes on with its next line.
    void Set(const char* keyword, const char* option)
    {
        ASSERT_EQ(m_manager->SetOptionString(keyword, option), S_OK) << keyword << "=" << option;
    }
    // For text defaults only: it expects type 5 and a size that counts the closing NUL, so "Off"
    // must come with size 4. The tests of binary defaults call GetFeatureAttribute themselves.
    std::string Default(const char* keyword)
    {
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        if (m_manager->GetFeatureAttribute(keyword, "DefaultOption", &type, &data, &size) != S_OK)
            return kFailed;
        EXPECT_EQ(type, 5u) << keyword;
        EXPECT_EQ(size, std::strlen(reinterpret_cast<const char*>(data)) + 1) << keyword;
        return reinterpret_cast<const char*>(data);
    }
    // Null both when the manager has no such feature and when the feature is of another class,
    // since a dynamic_cast of null gives null.
    template <typename T> T* Feature(const char* keyword)
    {
        return dynamic_cast<T*>(m_manager->FindFeature(keyword));
    }

    // Opened in SetUp and closed in TearDown; each manager of the test uses this one handle.
    HANDLE m_printer = nullptr;
    plvtest::CTableHelperUni m_uni;
    plvtest::CTableHelperPS m_ps;
    // The manager is given its address, so a field written here by a test shows in the next read
    // of the model.
    DEVMODEW m_devmode{};
    CMacros m_macros;
    // Owned here and only lent to the manager; it must live as long as the manager does.
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
    // The manager holds the address of these bytes, so the vector may be resized only while there
    // is no manager, as in Build.
    std::vector<BYTE> m_part;
    // Declared last, so that it would be destroyed before the members it points to even if
    // TearDown had not reset it.
    std::unique_ptr<CDeviceModelMgr> m_manager;
};

// Checks the class behind each keyword on both cores, since the choice can depend on the core.
TEST_F(CSpecialFeatureTest, TheFactoryMakesEachKeywordsClass)
{
    for (bool unidrv : {true, false}) {
        SCOPED_TRACE(unidrv ? "Unidrv" : "PostScript");
        Build(unidrv);
        EXPECT_NE(Feature<Zqpf::CFeature_InputBin>("InputBin"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_DefaultSource>("DefaultSource"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_AccountingSystem>("AccountingSystem"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_FormFolder>("FormFolder"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_LogFont>("wmLogfont"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_SpecialPageSummary>("SpecialPagesSummary"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_WarningDisplaying>("WarningDisplaying"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_FunctionSettings>("FunctionSettings"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_TrueTypeFont>("TTOption"), nullptr);
        // The comparison with unidrv checks both directions: the class must be there on the Unidrv
        // core and must be absent on the PostScript core.
        EXPECT_EQ(Feature<Zqpf::CFeature_TrueTypeFont>("TrueTypeFont") != nullptr, unidrv)
            << "the Unidrv core's TrueType feature only";
        EXPECT_NE(Feature<Zqpf::CFeature_IndependentScaling>("IndependentScaling"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_PreviewInColor>("wmPreviewInColor"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_Units>("Units"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_Units>("PerfectBindingUnits"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_MarginShiftPosition>("MarginShiftPosition"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_OSType>("OSType"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_CPUType>("CPUType"), nullptr);
        EXPECT_NE(Feature<Zqpf::CFeature_PluginType>("PluginType"), nullptr);
        // The system features ("OSType" and its kin) have no description entry, so no such
        // attribute to read.
        for (const char* keyword : {"InputBin", "wmLogfont", "Units", "TTOption"}) {
            SCOPED_TRACE(keyword);
            DWORD type = 0;
            PBYTE data = nullptr;
            DWORD size = 0;
            // Fatal, like the null check after it, because the data is read through the pointer
            // below.
            ASSERT_EQ(m_manager->GetFeatureAttribute(keyword, "NeedOptionUpdate", &type, &data, &size), S_OK);
            ASSERT_NE(data, nullptr);
            EXPECT_EQ(size, 1u);
            EXPECT_EQ(*data, 0);
        }
    }
}

// The operating system and processor answers are read from the machine settings at each request:
// one model answers differently from row to row.
TEST_F(CSpecialFeatureTest, SystemFeaturesAnswerFromTheMachineAndRefuseWrites)
{
    Build(true);
    struct Row
    {
        const char* version;
        const char* answer;
    };
    // The version class is kept once Windows 10 was asked, so that row comes last.
    const Row versions[] = {
        {"5.0.2195", "Windows2000"},       {"5.1.2600", "WindowsXP"}, {"5.2.3790", "Windows2003"},
        {"6.1.7601", "WindowsVista"},      {"4.0.1381", kFailed},     {"5.3.1", kFailed},
        {"10.0.19045", "Windows10OrLater"}};
    // Only known pairs of major and minor version have an answer: 5.1 gives WindowsXP, while 5.3
    // fails although 5 is a known major version. 6.1, which is Windows 7, still answers
    // WindowsVista.
    for (const Row& row : versions) {
        SCOPED_TRACE(row.version);
        // Both settings get the same version, so the expected answer does not depend on which of
        // the two is consulted.
        PlvSetSetting("OsVersion", row.version);
        PlvSetSetting("OsReportedVersion", row.version);
        EXPECT_EQ(Option("OSType"), row.answer);
    }
    // The rows reuse the same structure, with the processor name in its version field. The ARM
    // names have no option, so the read fails rather than answering a nearest match.
    const Row processors[] = {{"x86", "Intelx86"}, {"AMD64", "AMD64"}, {"ARM64", kFailed}, {"ARM", kFailed}};
    for (const Row& row : processors) {
        SCOPED_TRACE(row.version);
        PlvSetSetting("ProcessorArchitecture", row.version);
        EXPECT_EQ(Option("CPUType"), row.answer);
    }
    EXPECT_EQ(Option("PluginType"), "UniDrv");
    // The lists below are checked on this PostScript model; the Unidrv one is gone.
    Build(false);
    EXPECT_EQ(Option("PluginType"), "PScript");

    struct List
    {
        const char* keyword;
        std::vector<std::string> options;
    };
    const List lists[] = {
        {"OSType", {"Windows2000", "WindowsXP", "Windows2003", "WindowsVista", "Windows10OrLater"}},
        {"CPUType", {"Intelx86", "AMD64"}},
        {"PluginType", {"PScript", "UniDrv"}},
    };
    for (const List& list : lists) {
        SCOPED_TRACE(list.keyword);
        std::vector<std::string> options;
        EXPECT_EQ(m_manager->GetOptionNames(list.keyword, options, 0), S_OK);
        // Compares the order too, so a new option has to be added at the same place in both lists.
        EXPECT_EQ(options, list.options);
        // A name from the feature's own list is written, so the refusal concerns writing as such
        // and not an unknown option.
        EXPECT_EQ(m_manager->SetOption(list.keyword, list.options.front().c_str(), nullptr), E_FAIL);
        BYTE data[4] = {};
        EXPECT_EQ(m_manager->SetFeatureData(list.keyword, data, 4), E_FAIL);
        Zqpf::CFeature* feature = m_manager->FindFeature(list.keyword);
        ASSERT_NE(feature, nullptr);
        EXPECT_EQ(feature->GetFeatureType(), 0);
        EXPECT_EQ(feature->GetInputType(), Zqpf::CFeature::kInputUnknown);
        DWORD type = 0;
        PBYTE value = nullptr;
        DWORD size = 0;
        // The customise flag is answered although these features have no description entry; an
        // attribute that would need the entry, like the display name below, fails.
        ASSERT_EQ(feature->GetFeatureAttribute("*CustomizeFlag:", &type, &value, &size), S_OK);
        EXPECT_STREQ(reinterpret_cast<const char*>(value), "None");
        EXPECT_EQ(feature->GetFeatureAttribute("DisplayName", &type, &value, &size), E_FAIL);
    }
}

// Walks through each outcome of a disagreement between bin and slot: a bin that qualifies is taken
// over and stored; without one, the slot is set back.
TEST_F(CSpecialFeatureTest, TheInputBinAndThePostScriptSlotFollowEachOther)
{
    Build(false);
    // A reference into the helper's table: writing to it changes the slot without the model's
    // knowledge, and reading it shows what the feature wrote to the core.
    auto& slot = m_ps.features["InputSlot"].current;
    Set("InputBin", "Tray2");
    EXPECT_EQ(slot, "Lower") << "a set bin sets its slot";
    Set("InputBin", "Tray1");
    EXPECT_EQ(slot, "Upper");

    // The slot changed behind the bin's back: the first bin of that slot becomes the bin.
    slot = "Manual";
    // The stored bin is Tray1, which maps to Upper. The slot says Manual, so the read looks for
    // the first bin with that slot and finds Bypass.
    EXPECT_EQ(Option("InputBin"), "Bypass");
    slot = "Upper";
    EXPECT_EQ(Option("InputBin"), "Tray1") << "the bin was stored, and follows again";
    // A barred bin is passed over in keyword order.
    m_macros.macros["@CM_InputBin_CannotSelectWhen_HCFTray"] = {"Tray2"};
    slot = "Lower";
    // Lower is the slot of Tray2 and Tray3. Tray2 comes first but is listed by the macro, so the
    // answer is Tray3.
    EXPECT_EQ(Option("InputBin"), "Tray3");
    // No bin may follow: the slot follows the bin.
    m_macros.macros["@CM_InputBin_CannotSelectWhen_HCFTray"] = {"Tray2", "Tray3"};
    // The bin must leave Tray3 first. Tray3 maps to Lower, so it would agree with the slot set
    // below and nothing would be put to the test.
    Set("InputBin", "Tray1");
    slot = "Lower";
    // This read is what sets the slot back to Upper, so it has to come before the check of the
    // slot.
    EXPECT_EQ(Option("InputBin"), "Tray1");
    EXPECT_EQ(slot, "Upper");
    slot = "Envelope";
    EXPECT_EQ(Option("InputBin"), "Tray1") << "a slot no bin names";
    EXPECT_EQ(slot, "Upper");

    // Within a DEVMODE (the public part and the plug-in's): the same, through the DEVMODE forms.
    m_macros.macros.clear();
    // A DEVMODE block of its own, apart from m_devmode and m_part: the public structure followed
    // by dmDriverExtra bytes of private data.
    std::vector<BYTE> whole(sizeof(DEVMODEW) + m_part.size(), 0);
    auto* dm = reinterpret_cast<DEVMODEW*>(whole.data());
    dm->dmSize = sizeof(DEVMODEW);
    dm->dmDriverExtra = static_cast<WORD>(m_part.size());
    const DWORD partSize = static_cast<DWORD>(m_part.size());
    // The private part begins with its size in four bytes, followed by four bytes of signature.
    // Both are written by hand because this block is not filled by a manager.
    std::memcpy(whole.data() + sizeof(DEVMODEW), &partSize, 4);
    std::memcpy(whole.data() + sizeof(DEVMODEW) + 4, &Zqpf::kPrivatePartSignature, 4);
    const DWORD size = static_cast<DWORD>(whole.size());
    ASSERT_EQ(m_manager->SetOptionsInDevmodeEx(dm, size, "InputBin", "Tray2"), S_OK);
    // The slot lives in the helper's table and not in this DEVMODE, so writing the bin into the
    // block moves the same slot that the model's own reads look at.
    EXPECT_EQ(slot, "Lower");
    slot = "Manual";
    const char* option = nullptr;
    ASSERT_EQ(m_manager->GetOptionFromDevmode(dm, size, "InputBin", &option), S_OK);
    EXPECT_STREQ(option, "Bypass");
    slot = "Upper";
    ASSERT_EQ(m_manager->GetOptionFromDevmode(dm, size, "InputBin", &option), S_OK);
    EXPECT_STREQ(option, "Tray1") << "the bin was set in the DEVMODE";
    // The slot is at Upper again by now, so this read finds it in agreement with the model's own
    // Tray1 and changes nothing. With the slot left at Manual, the read itself would have moved
    // the bin to Bypass.
    EXPECT_EQ(Option("InputBin"), "Tray1") << "and the DEVMODE the model is bound to is another";

    // The Unidrv core has no slot to follow.
    Build(true);
    Set("InputBin", "Tray2");
    EXPECT_EQ(Option("InputBin"), "Tray2");
    // Looks at the last recorded call only, and also holds when no call was recorded.
    EXPECT_TRUE(m_uni.calls.empty() || m_uni.calls.back().find("InputSlot") == std::string::npos);
}

// The public DEVMODE field overrides the stored option for as long as it is 15.
TEST_F(CSpecialFeatureTest, TheDefaultSourceIsTheFormsSourceWhenThePublicFieldSaysSo)
{
    Build(true);
    Set("DefaultSource", "Tray1");
    EXPECT_EQ(Option("DefaultSource"), "Tray1");
    // Written straight into the structure the manager is bound to; the stored option remains
    // Tray1.
    m_devmode.dmDefaultSource = 15;
    EXPECT_EQ(Option("DefaultSource"), "FormSource");
    // The copy differs from m_devmode only in its paper source, 1 against 15. An answer of
    // FormSource would mean that the model's own DEVMODE was asked instead of the given one.
    DEVMODEW other = m_devmode;
    other.dmDefaultSource = 1;
    const char* option = nullptr;
    ASSERT_EQ(m_manager->GetOptionFromDevmode(&other, sizeof other, "DefaultSource", &option), S_OK);
    EXPECT_STREQ(option, "Tray1") << "the DEVMODE given decides";
}

// Covers the combinations of feature set and tool on one model, so the default must be worked out
// at each request and not be kept.
TEST_F(CSpecialFeatureTest, TheAccountingDefaultIsStandardUnlessTheToolServesTheZqSet)
{
    Build(true);
    EXPECT_FALSE(Zqpf::CFeature_AccountingSystem::IsAccountingToolInstalled());
    Set("pfsst_FeatureSet", "Other");
    EXPECT_EQ(Default("AccountingSystem"), "Standard");
    Set("pfsst_FeatureSet", "ZQ");
    EXPECT_EQ(Default("AccountingSystem"), "Standard") << "the tool is not installed";

    // The tool: the test server registered under its class id.
    HKEY key = nullptr;
    ASSERT_EQ(
        RegCreateKeyExW(HKEY_LOCAL_MACHINE,
                        u"Software\\Classes\\CLSID\\{F2A5AEC9-686E-4C95-BD6D-DD58DD40E3A7}\\InprocServer32",
                        0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
        ERROR_SUCCESS);
    // The path is turned into its Windows form, because the registry value is read as a Windows
    // path when the class is loaded.
    const std::u16string server =
        PlvWindowsPath(std::filesystem::canonical(plvtest::BuiltProgram("modules/plvtestcom.dll")).string());
    // The size is in bytes and includes the closing NUL: a path of 10 characters gives (10 + 1) *
    // 2 = 22.
    ASSERT_EQ(RegSetValueExW(key, u"", 0, REG_SZ, reinterpret_cast<const BYTE*>(server.c_str()),
                             static_cast<DWORD>((server.size() + 1) * 2)),
              ERROR_SUCCESS);
    RegCloseKey(key);
    // The feature set is still ZQ and the tool can now be made, so the plug-in answer stands,
    // which is the description's first option.
    EXPECT_EQ(Default("AccountingSystem"), "UseDevice");
    Set("pfsst_FeatureSet", "Other");
    EXPECT_EQ(Default("AccountingSystem"), "Standard");

    // A thread already in the other apartment is used as it is and left as it was.
    ASSERT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_OK);
    EXPECT_TRUE(Zqpf::CFeature_AccountingSystem::IsAccountingToolInstalled());
    // S_FALSE means that the thread is already in an apartment of the same kind: the check above
    // did not take it out of its own.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_MULTITHREADED), S_FALSE) << "still in its own apartment";
    // Two calls, one for each successful CoInitializeEx above; S_FALSE counts as a success that
    // has to be balanced too.
    CoUninitialize();
    CoUninitialize();
    // Entering the other kind of apartment succeeds only when no earlier entry is left over;
    // otherwise it would fail with RPC_E_CHANGED_MODE.
    EXPECT_EQ(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED), S_OK)
        << "and out of it after its own leaves";
    CoUninitialize();

    // Without the feature set the description's default stands.
    Build(true, {}, Description("BYTE(64)", false));
    EXPECT_EQ(Default("AccountingSystem"), "UseDevice");
}

TEST_F(CSpecialFeatureTest, TheFormFolderAndTheSpecialPagesDefaultAreComputedOnce)
{
    Build(true);
    // Set after Build and still effective, because the folder is composed at the first request and
    // not when the model is made.
    PlvSetSetting("CommonDocumentsFolder", "C:\\Users\\Public\\Documents");
    EXPECT_EQ(Default("FormFolder"), "C:\\Users\\Public\\Documents\\PLV Aurora\\Forms");
    PlvSetSetting("CommonDocumentsFolder", "D:\\Shared");
    EXPECT_EQ(Default("FormFolder"), "C:\\Users\\Public\\Documents\\PLV Aurora\\Forms") << "kept";

    struct Row
    {
        const char* dataType;
        DWORD size;
    };
    // Only a usable count is taken over: BYTE(64) gives 64 bytes. A missing count, a count of 0
    // and the count 70000 give 8283, as does a missing data type.
    const Row rows[] = {
        {"BYTE(64)", 64}, {"BYTE", 8283}, {"BYTE(0)", 8283}, {"BYTE(70000)", 8283}, {"", 8283}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.dataType);
        Build(true, {}, Description(row.dataType));
        DWORD type = 0;
        PBYTE data = nullptr;
        DWORD size = 0;
        ASSERT_EQ(m_manager->GetFeatureAttribute("SpecialPagesSummary", "DefaultOption", &type, &data, &size),
                  S_OK);
        EXPECT_EQ(size, row.size);
        EXPECT_EQ(type, 7u);
        // Counts the zero bytes and expects as many as the buffer has, so that no other byte can
        // be among them.
        EXPECT_EQ(std::count(data, data + size, 0), static_cast<std::ptrdiff_t>(size));
    }
}

// Checks the default font itself, then that zeros read as that font in both the text and the
// binary form, and last that zeros written are stored as it.
TEST_F(CSpecialFeatureTest, AZeroLogFontStandsForTheDefaultFont)
{
    Build(true);
    DWORD type = 0;
    PBYTE data = nullptr;
    DWORD size = 0;
    ASSERT_EQ(m_manager->GetFeatureAttribute("wmLogfont", "DefaultOption", &type, &data, &size), S_OK);
    ASSERT_EQ(size, 92u);
    LOGFONTW font{};
    // Copied into a structure of the test's own, so that its fields can be read and the font can
    // be compared after later calls.
    std::memcpy(&font, data, sizeof font);
    EXPECT_EQ(font.lfHeight, 72);
    EXPECT_EQ(font.lfWeight, 400);
    // The character set and the face come from the resource library installed in SetUp, so they
    // change with its strings.
    EXPECT_EQ(font.lfCharSet, 128);
    EXPECT_EQ(font.lfQuality, 2);
    // The face field has room for 32 characters including the closing NUL, so a longer resource
    // string is cut to 31.
    EXPECT_EQ(std::u16string(font.lfFaceName), u"A Face Name Longer Than Thirty-") << "31 characters";
    const std::string defaultText = Zqpf::BytesToHex(data, 92);
    EXPECT_EQ(defaultText.size(), 184u);

    // The stored value is all zeros (the description's default "0"): it reads as the default.
    EXPECT_EQ(Option("wmLogfont"), defaultText);
    BYTE bytes[92] = {};
    // On input this is the room in the buffer, which must hold the whole font of 92 bytes.
    DWORD length = sizeof bytes;
    ASSERT_EQ(m_manager->GetFeatureData("wmLogfont", bytes, &length), S_OK);
    EXPECT_EQ(std::memcmp(bytes, &font, 92), 0);

    // Another font is kept as it is; zeros written become the default.
    LOGFONTW other = font;
    // One changed field is enough to make another font; it must come back unchanged, digit for
    // digit.
    other.lfHeight = -13;
    ASSERT_EQ(m_manager->SetFeatureData("wmLogfont", &other, 92), S_OK);
    EXPECT_EQ(Option("wmLogfont"), Zqpf::BytesToHex(reinterpret_cast<const BYTE*>(&other), 92));
    const BYTE zeros[92] = {};
    ASSERT_EQ(m_manager->SetFeatureData("wmLogfont", zeros, 92), S_OK);
    EXPECT_EQ(Option("wmLogfont"), defaultText);
    // A font other than the default is stored first, so that the next write is seen to replace it.
    Set("wmLogfont", Zqpf::BytesToHex(reinterpret_cast<const BYTE*>(&other), 92).c_str());
    // Three digits instead of 184: a text of zeros of any such length counts as no font.
    Set("wmLogfont", "000");
    auto* feature = Feature<Zqpf::CFeature_PlugIn>("wmLogfont");
    ASSERT_NE(feature, nullptr);
    const char* stored = nullptr;
    // The qualified call goes round the override. A normal read would turn stored zeros into the
    // default's text and so hide what was really written.
    ASSERT_EQ(feature->CFeature_PlugIn::DoGetOption(&stored), S_OK);
    EXPECT_EQ(std::string(stored), defaultText) << "the default itself is stored";
}

// Follows the choice through its stages: nothing chosen, chosen without the printer's per-user
// key, chosen with it, and changed from outside the model.
TEST_F(CSpecialFeatureTest, WarningDisplayingLivesInTheUsersRegistry)
{
    Build(true);
    std::u16string id;
    ASSERT_TRUE(Zqpf::GetPrinterID(m_printer, &id));
    const Zqpf::CCurrentUserRegAccess key(Zqpf::CFeature_WarningDisplaying::kKeyPath);
    EXPECT_EQ(Option("WarningDisplaying"), "Show") << "the default while nothing was chosen";

    // Without the printer's per-user key nothing reaches the registry.
    Set("WarningDisplaying", "NotShow");
    std::u16string value;
    EXPECT_FALSE(key.GetString(id + u"IsInitialized", value));

    std::u16string printerKey;
    ASSERT_TRUE(Zqpf::GetPrinterUserKey(m_printer, printerKey));
    // From here on the printer's per-user key exists, and the same write as before also reaches
    // the registry.
    ASSERT_TRUE(Zqpf::EnsurePrinterUserKey(m_printer, printerKey));
    Set("WarningDisplaying", "NotShow");
    ASSERT_TRUE(key.GetString(id, value));
    EXPECT_EQ(value, u"no");
    ASSERT_TRUE(key.GetString(id + u"IsInitialized", value));
    EXPECT_EQ(value, u"On");
    Set("WarningDisplaying", "Show");
    // Showing again is expressed by the absence of the value named by the identifier, so this
    // choice removes it.
    EXPECT_FALSE(key.GetString(id, value));
    EXPECT_EQ(Option("WarningDisplaying"), "Show");

    // Another model of the same printer (the message box's own answer) reads the registry.
    ASSERT_TRUE(key.SetString(id, u"no"));
    // The new model starts with a zeroed private part, whose default is Show, so the answer
    // NotShow can come only from the registry.
    Build(true);
    EXPECT_EQ(Option("WarningDisplaying"), "NotShow");
    const char* option = nullptr;
    // A null DEVMODE of size 0 is accepted, because the answer does not depend on it.
    ASSERT_EQ(m_manager->GetOptionFromDevmode(nullptr, 0, "WarningDisplaying", &option), S_OK);
    EXPECT_STREQ(option, "NotShow");
}

TEST_F(CSpecialFeatureTest, FunctionSettingsFollowTheFinishing)
{
    Build(true);
    struct Row
    {
        const char* name;
        // Names only what differs from the neutral settings below.
        std::map<std::string, std::string> settings;
        const char* answer;
    };
    // Several rows switch on more than one function and so fix the precedence: offset is combined
    // with punch and Z-fold, and punch wins over staple when both are set.
    const Row rows[] = {
        {"nothing", {}, "FS_Default"},
        {"offset", {{"OffsetStacking", "On"}}, "FS_Offset"},
        {"offset and punch", {{"OffsetStacking", "On"}, {"PunchHoleInMenu", "2Holes"}}, "FS_Punch_Offset"},
        {"offset, punch, Z-fold",
         {{"OffsetStacking", "On"}, {"PunchHoleInMenu", "2Holes"}, {"ZFoldHalfSheet", "On"}},
         "FS_ZFold_Punch_Offset"},
        {"offset and Z-fold", {{"OffsetStacking", "On"}, {"ZFoldHalfSheet", "On"}}, "FS_ZFold_Offset"},
        {"punch before staple", {{"PunchHoleInMenu", "2Holes"}, {"StapleInMenu", "Staple1"}}, "FS_Punch"},
        {"staple", {{"StapleInMenu", "Staple1"}}, "FS_Staple"},
        {"saddle stitch", {{"FoldingType", "BiFoldAndStapleMultiple"}}, "FS_SaddleStaple"},
        {"bi-fold", {{"FoldingType", "BiFoldMutiple"}}, "FS_BiFold"},
        {"a Z tri-fold counts as C-fold", {{"FoldingType", "ZTriFoldSingleInside"}}, "FS_CFold"},
        {"Z-fold", {{"ZFoldHalfSheet", "On"}}, "FS_ZFold"},
        {"front cover from the interposer",
         {{"AddFrontCover", "On"}, {"FrontCoverTray", "Interposer"}},
         "FS_Interposer"},
        {"interposer tray without a cover", {{"FrontCoverTray", "Interposer"}}, "FS_Default"},
        {"separators from the interposer",
         {{"InsertSeparators", "True"}, {"SeparatorTray", "Interposer"}},
         "FS_Interposer"},
        {"stacker", {{"Stacker", "True"}}, "FS_HCStacker"},
    };
    // Must name each feature that a row uses. The loop below walks this map and not the row, so a
    // setting missing here would never be applied.
    const std::map<std::string, std::string> neutral = {
        {"OffsetStacking", "None"},    {"PunchHoleInMenu", "None"}, {"ZFoldHalfSheet", "Off"},
        {"StapleInMenu", "Off"},       {"FoldingType", "None"},     {"AddFrontCover", "Off"},
        {"FrontCoverTray", "Tray1"},   {"AddBackCover", "Off"},     {"BackCoverTray", "Tray1"},
        {"InsertSeparators", "False"}, {"SeparatorTray", "Tray1"},  {"Stacker", "False"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& [feature, option] : neutral) {
            // Each feature is set again for each row, either to the row's option or to the neutral
            // one, so nothing is left over from the row before.
            const auto given = row.settings.find(feature);
            Set(feature.c_str(), given == row.settings.end() ? option.c_str() : given->second.c_str());
        }
        EXPECT_EQ(Option("FunctionSettings"), row.answer);
    }
}

TEST_F(CSpecialFeatureTest, LocaleDefaultsFollowTheUsersLocaleOnceAModelIsMade)
{
    struct Row
    {
        const char* locale;
        const char* ttOption;
        const char* trueTypeFont;
        const char* units;
    };
    // Greece, Russia and Bulgaria have the country codes 30, 7 and 359 and get the bitmap
    // defaults; France and the United States get the others. Only en-US measures in inches.
    const Row rows[] = {
        {"el-GR", "Bitmap", "UseTrueTypeFont", "Millimeter"},
        {"ru-RU", "Bitmap", "UseTrueTypeFont", "Millimeter"},
        {"bg-BG", "Bitmap", "UseTrueTypeFont", "Millimeter"},
        {"fr-FR", "SubDev", "UseTrueTypeFontReplacePrinterFont", "Millimeter"},
        {"en-US", "SubDev", "UseTrueTypeFontReplacePrinterFont", "Inches"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.locale);
        // Has to come before the first request for a default, which is when the locale is
        // consulted.
        PlvSetSetting("UserLocale", row.locale);
        Build(true);
        EXPECT_EQ(Default("TTOption"), row.ttOption);
        EXPECT_EQ(Default("TrueTypeFont"), row.trueTypeFont);
        EXPECT_EQ(Default("Units"), row.units);
        EXPECT_EQ(Default("PerfectBindingUnits"), row.units);
        // A later change of locale shows only in a new model.
        PlvSetSetting("UserLocale", std::string_view(row.locale) == "en-US" ? "de-DE" : "en-US");
        // For el-GR, ru-RU and bg-BG the new locale en-US would give SubDev, so an answer of
        // Bitmap shows that the first one was kept. The units would change in each row.
        EXPECT_EQ(Default("TTOption"), row.ttOption);
        EXPECT_EQ(Default("Units"), row.units);
    }
    // A model of another page description language keeps the description's default.
    Build(true);
    Set("PDLKind", "PS");
    // Neither of the locale defaults is Download, so this answer can only be the description's
    // first option.
    EXPECT_EQ(Default("TTOption"), "Download");
}

TEST_F(CSpecialFeatureTest, DerivedDefaultsAndOptions)
{
    Build(true);
    struct Row
    {
        const char* colorSwitch;
        const char* outputColor;
        const char* preview;
    };
    // The three rows share one model, so the preview default must follow the two colour features
    // at each request and not be kept.
    for (const Row& row :
         {Row{"Color", "Color", "On"}, Row{"Mono", "Color", "Off"}, Row{"Color", "Gray", "Off"}}) {
        SCOPED_TRACE(std::string(row.colorSwitch) + " " + row.outputColor);
        Set("ColorSwitch", row.colorSwitch);
        Set("OutputColor", row.outputColor);
        EXPECT_EQ(Default("wmPreviewInColor"), row.preview);
    }

    // Independent scaling is off unless the administrator shows it.
    Set("IndependentScaling", "On");
    // The option On was stored without an error; only the read hides it.
    EXPECT_EQ(Option("IndependentScaling"), "Off");

    // The margin shift position is read and written past the customisation's fixed option.
    Build(true, "*CustomizedDriver: True\n");
    // Checked first, because the refusals below depend on the customisation being in force.
    ASSERT_TRUE(m_manager->IsCustomizeLoaded());
    EXPECT_EQ(m_manager->SetOptionString("Fixed", "Right"), E_FAIL) << "a fixed feature";
    EXPECT_EQ(Option("Fixed"), "Left");
    // The same write that "Fixed" has just refused, on a feature with the same flag and the same
    // customised default; the difference comes from the feature's class.
    ASSERT_EQ(m_manager->SetOptionString("MarginShiftPosition", "Right"), S_OK);
    EXPECT_EQ(Option("MarginShiftPosition"), "Right");
}

// The administrator's presets of the driver's configuration file come before the locale and
// decide whether independent scaling is offered.
TEST_F(CSpecialFeatureTest, TheAdministratorsPresetsComeFirst)
{
    // The tests write this file themselves, at the place where the printer's driver names its
    // configuration file.
    const std::u16string config = Zqpf::GetDependentFileByExt(m_printer, u".cfg");
    ASSERT_FALSE(config.empty());
    struct Row
    {
        const char* name;
        const char* presets;
        const char* trueTypeFont;
        const char* scaling; // after "On" was set
    };
    // The number is not a position in the description's option list: 2 gives UsePrinterFont, which
    // the description does not list at all.
    const Row rows[] = {
        {"none", "", "UseTrueTypeFontReplacePrinterFont", "Off"},
        {"a default", "Font_subst.default=1\nIndependentScaling.display=show\n", "UseTrueTypeFont", "On"},
        {"an enforced option", "Font_subst.enforced=2\nIndependentScaling.display=hide\n", "UsePrinterFont",
         "Off"},
    };
    // France has the default UseTrueTypeFontReplacePrinterFont, which neither preset gives, so
    // each row shows clearly whether the file or the locale decided.
    PlvSetSetting("UserLocale", "fr-FR");
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Written before Build, so that the new model meets this row's presets; the section name
        // is that of the sample printer's model.
        plvtest::WriteHostFile(PlvMapPath(config), std::string("[PLV_Aurora_C4530_MFP]\n") + row.presets);
        Build(true);
        EXPECT_EQ(Default("TrueTypeFont"), row.trueTypeFont);
        // Set anew for each row, because Build clears the private part. On comes back only when
        // the file shows the feature.
        Set("IndependentScaling", "On");
        EXPECT_EQ(Option("IndependentScaling"), row.scaling);
    }
}

// A manager of tables that also answers the option reads the feature objects make.
class CPaperManager : public plvtest::CTableModelMgr
{
public:
    // The pointer leads into the options map and holds until the test changes or erases that
    // entry. An unknown keyword answers E_FAIL, which is how the test makes a paper unreadable.
    HRESULT GetOption(const char* keyword, const char** option) override
    {
        const auto found = options.find(keyword);
        if (found == options.end()) return E_FAIL;
        *option = found->second.c_str();
        return S_OK;
    }
};

TEST(CSpecifyZoomValueTest, WithoutTheApplicationsZoomTheZoomFitsThePaperOntoTheOutput)
{
    CPaperManager model;
    model.options = {
        {"PDLKind", "PS"}, {"ApplicationZoom", "Off"}, {"PaperSize", "A4"}, {"OutputPaperSize", "A3"}};
    // Sizes are in thousandths of a millimetre: 210000 by 297000 is 210 by 297 mm.
    model.AddPaper("A4", 210000, 297000, 0, 0, 210000, 297000);
    model.AddPaper("A3", 297000, 420000, 0, 0, 297000, 420000);
    model.AddPaper("Huge", 297000000, 420000000, 0, 0, 297000000, 420000000);
    // Made directly and not by the factory, without a container or a description entry; the
    // fitting zoom needs only the manager's options and papers.
    Zqpf::CFeature_SpecifyZoomValue feature(&model, nullptr, "SpecifyZoomValue", Zqpf::CDxdEntryHandle{},
                                            false);
    const char* option = nullptr;
    ASSERT_EQ(feature.GetOption(&option), S_OK);
    // The ratios are 297 / 210 = 1.4142 in width and 420 / 297 = 1.4141 in height, both 141
    // percent in whole numbers.
    EXPECT_STREQ(option, "141") << "A4 onto A3";
    EXPECT_EQ(std::to_string(Zqpf::CalcFitToPaperZoom(&model, "A4", "A3")), option);
    // Without a DEVMODE the result is the same zoom, worked out from the manager's options.
    ASSERT_EQ(feature.GetOptionFromDevmode(nullptr, 0, &option), S_OK);
    EXPECT_STREQ(option, "141");
    model.options["OutputPaperSize"] = "Huge";
    ASSERT_EQ(feature.GetOption(&option), S_OK);
    // The fitting zoom would be about 141400 percent, six digits, and is shown as the largest
    // number of four.
    EXPECT_STREQ(option, "9999") << "at most four digits";
    // With this option gone, the output paper cannot be read, and the read fails instead of
    // answering an older zoom.
    model.options.erase("OutputPaperSize");
    EXPECT_EQ(feature.GetOption(&option), E_FAIL);
    // With the application's zoom the plug-in form answers (here: no model behind it).
    model.options["OutputPaperSize"] = "A3";
    model.options["ApplicationZoom"] = "On";
    EXPECT_EQ(feature.GetOption(&option), E_FAIL);
}

TEST_F(CSpecialFeatureTest, RegionalPaperDefaultsFollowTheCountryAndTheAdministrator)
{
    // These features are not part of the common description, so they are passed as the extra text
    // and end up in front of it.
    const std::string features = PickOne("RegionalPaperSetting", {"Legal13", "Mm", "Kai", "Legal", "Inch"}) +
                                 PickOne("SwitchPaperSize", {"Taiwan", "GCO"}) +
                                 PickOne("ApplicationZoom", {"On", "Off"});
    struct Row
    {
        const char* locale;
        const char* country; // overrides the locale's country; null: the locale's
        const char* regional;
        const char* switchPaper;
    };
    // Country 86 changes both defaults, although the locale itself stays en-US. The regional table
    // has no entry for 4242, so the last row shows the fallbacks.
    const Row rows[] = {
        {"en-US", nullptr, "Inch", "Taiwan"},
        {"ja-JP", nullptr, "Mm", "Taiwan"},
        {"en-US", "86", "Kai", "GCO"},
        {"en-US", "4242", "Legal13", "Taiwan"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.locale) + (row.country ? std::string(" ") + row.country : ""));
        PlvSetSetting("UserLocale", row.locale);
        // Clearing matters as much as setting: each row ends with the country at 86, which would
        // otherwise decide the next row.
        if (row.country)
            PlvSetSetting("Locale_ICOUNTRY", row.country);
        else
            PlvClearSetting("Locale_ICOUNTRY");
        Build(true, features);
        EXPECT_EQ(Default("RegionalPaperSetting"), row.regional);
        EXPECT_EQ(Default("SwitchPaperSize"), row.switchPaper);
        PlvSetSetting("Locale_ICOUNTRY", "86");
        // With country 86 a fresh answer would be Kai, so in the rows that expect something else
        // this shows that the first answer was kept.
        EXPECT_EQ(Default("RegionalPaperSetting"), row.regional) << "kept";
    }
    PlvClearSetting("Locale_ICOUNTRY");
    const std::u16string config = Zqpf::GetDependentFileByExt(m_printer, u".cfg");
    plvtest::WriteHostFile(PlvMapPath(config), "[PLV_Aurora_C4530_MFP]\nPaper_Setting.default=3\n"
                                               "Paper_Switch_8K16K.enforced=1\n");
    Build(true, features);
    // The locale is still en-US and its country is no longer overridden, which alone would give
    // Inch and Taiwan. Legal and GCO therefore come from the file, one through a default and the
    // other through an enforced option.
    EXPECT_EQ(Default("RegionalPaperSetting"), "Legal");
    EXPECT_EQ(Default("SwitchPaperSize"), "GCO");
}

} // namespace

// "PaperSize" over the spooler's real forms database and the form stores: the option list by its
// selection bits, the matching of fixed papers to spooler forms, the recognition of the current
// paper in a DEVMODE, the paper writes with their DEVMODE field bits, and the measurements of the
// Unidrv and PostScript kinds (master units, centred areas, the margin settings, points).
#include "framework/model/paper/CFeature_PaperSize.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/paper/CFeature_PaperSize_PS.h"
#include "framework/model/paper/CFeature_PaperSize_Uni.h"
#include "framework/model/forms/CForm.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/testing/table_helpers.h"
#include "framework/model/testing/table_macros.h"

#include "platform/errors.h"
#include "platform/settings.h"
#include "platform/spooler.h"

#include <gtest/gtest.h>

#include <cstring>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

using Zqpf::CDeviceModelMgr;
using Zqpf::CFeature_PaperSize;

using CMacros = plvtest::CTableMacros;

// A manager whose DEVMODE emulation a test switches.
class CEmulatingMgr : public CDeviceModelMgr
{
public:
    // Answers from the field on each call, so a test can switch emulation on after Build has
    // already initialized the manager.
    bool IsDevmodeEmulation() override { return emulation; }
    bool emulation = false;
};

// Lengths in master units of 25400 an inch: micrometres. A4 has a printable area of 200 x 280 mm
// from (5 mm, 6 mm); "Card" has no paper code and is matched by its registered name; "Orphan"
// matches no spooler form. Custom sizes range from 100 x 148 to 297 x 432 mm.
const char* const kDescription = R"(
*ModelName: "Paper Size Test"
*DXDSpecVersion: 1.2
*MasterUnits: PAIR(25400, 25400)
*MaxCommonForm: 5
*MaxLocalForm: 5
*Feature: PaperSize
{
    *OEMDataType: TEMPORARY
    *GPDKeywordMap: PageSize
    *PPDKeywordMap: PageSize
    *InputType: PickOne
    *DefaultOption: A4
    *Option: A4
    {
        *GPDKeywordMap: A4
        *PPDKeywordMap: A4
        *dmPaperSize: 9
        *DdmMap: 9
        *PageDimensions: PAIR(210000, 297000)
        *PrintableOrigin: PAIR(5000, 6000)
        *PrintableArea: PAIR(200000, 280000)
    }
    *Option: Letter
    {
        *GPDKeywordMap: LETTER
        *PPDKeywordMap: Letter
        *dmPaperSize: 1
    }
    *Option: Card
    {
        *GPDKeywordMap: CARD
        *PPDKeywordMap: Card
        *rcRegisterNameID: "aurora card"
    }
    *Option: Orphan
    {
        *GPDKeywordMap: ORPHAN
        *PPDKeywordMap: Orphan
    }
    *Option: SpecifySize
    {
        *GPDKeywordMap: CUSTOMSIZE
        *PPDKeywordMap: CustomPageSize
        *CustPrintableOriginX: 5000
        *CustPrintableOriginY: 7000
        *MaxPrintableWidth: 200000
    }
}
*Feature: CustomPageWidth
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *MinValue: 1000
    *MaxValue: 2970
    *DefaultOption: 2100
}
*Feature: CustomPageLength
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *MinValue: 1480
    *MaxValue: 4320
    *DefaultOption: 2970
}
*Feature: pfsst_DisplayUserSize
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: On
    *Option: Off
    {
    }
    *Option: On
    {
    }
}
*Feature: DisplayOversizedPaper
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: On
    *Option: Off
    {
    }
    *Option: On
    {
    }
}
*Feature: SelectedFormName
{
    *OEMDataType: TEMPORARY
    *DataType: STR(64)
    *InputType: Text
    *DefaultOption: ""
}
*Feature: SelectedFormType
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: Fixed
    *Option: Fixed
    {
    }
    *Option: Common
    {
    }
    *Option: Local
    {
    }
    *Option: Custom
    {
    }
}
*Feature: Margins
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: Standard
    *Option: Standard
    {
    }
    *Option: None
    {
    }
}
*Feature: SpecifyMargins
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: Off
    *Option: Off
    {
    }
    *Option: On
    {
    }
}
*Feature: SpecifyMarginsPaperSize
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: Off
    *Option: Off
    {
    }
    *Option: On
    {
    }
}
*Feature: Margins_Left
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *DefaultOption: 10
}
*Feature: Margins_Right
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *DefaultOption: 20
}
*Feature: Margins_Top
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *DefaultOption: 30
}
*Feature: Margins_Bottom
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *DefaultOption: 40
}
*Feature: MarginsEntry1_PaperSize
{
    *OEMDataType: TEMPORARY
    *DataType: STR(16)
    *DefaultOption: "9"
}
*Feature: MarginsEntry1_Left
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *DefaultOption: 1
}
*Feature: MarginsEntry1_Right
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *DefaultOption: 2
}
*Feature: MarginsEntry1_Top
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *DefaultOption: 3
}
*Feature: MarginsEntry1_Bottom
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *DefaultOption: 4
}
*Feature: PaperType_CustomForm
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: Plain
    *Option: Plain
    {
    }
    *Option: EndopeningEnvelope
    {
    }
    *Option: SideopeningEnvelope
    {
    }
}
)";

// Holds what the manager is given by pointer: description, DEVMODE, plug-in part, cores and
// printer handle. A test may edit m_text or m_devmode and then calls Build, which can run several
// times in one test. The cores, the DEVMODE and the spooler forms carry over between those builds;
// the manager, description and plug-in part are made anew.
class CFeature_PaperSizeTest : public ::testing::Test
{
protected:
    // Prepares what is common to both cores and makes no manager; that is left to Build, so a test
    // can change the description text first.
    void SetUp() override
    {
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        // The handle asks for full access because forms are added through it below.
        PRINTER_DEFAULTSW all{nullptr, nullptr, PRINTER_ALL_ACCESS};
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, &all));
        // Spooler forms 119 and 120: a card the registered name of "Card" matches (without
        // case), and a banner too large for the custom-size limits.
        ASSERT_TRUE(AddSpoolerForm(u"Aurora Card", 100000, 150000));
        // 400 x 900 mm against a maximum of 297 x 432 mm, so form 120 should appear in none of the
        // expected option lists.
        ASSERT_TRUE(AddSpoolerForm(u"Wide Banner", 400000, 900000));
        // Each core knows the papers by its own keywords, those of "*GPDKeywordMap:" here and of
        // "*PPDKeywordMap:" on the next line, while the tests ask the manager for the
        // description's option names.
        m_uni.Add("PageSize", {"A4", "LETTER", "CARD", "ORPHAN", "CUSTOMSIZE"});
        m_ps.Add("PageSize", {"A4", "Letter", "Card", "Orphan", "CustomPageSize"});
        // Under PostScript these names lead to the spooler forms. "LETTER" differs from the form's
        // name in case, and "Nothing Like It" belongs to no form, which leaves Orphan without a
        // record.
        m_ps.SetOptionWide("PageSize", "A4", "DisplayName", u"A4");
        m_ps.SetOptionWide("PageSize", "Letter", "DisplayName", u"LETTER");
        m_ps.SetOptionWide("PageSize", "Card", "DisplayName", u"Aurora Card");
        m_ps.SetOptionWide("PageSize", "Orphan", "DisplayName", u"Nothing Like It");
        // Whole points in micrometres: 595 x 842 points give 595 * 25400 / 72 = 209903 and 842 *
        // 25400 / 72 = 297039. The area is inset by 12 points, 4233, on each side. These differ
        // from the form's 210000 x 297000, so a result shows which source was used.
        SetRect(m_ps, "A4", "PaperDimension", {209903, 297039}, kADT_SIZE);
        SetRect(m_ps, "A4", "ImageableArea", {4233, 292806, 205669, 4233}, kADT_RECT);
        // Only the first and last values are expected in results. The two nines are there to show
        // up in an area if a wrong position is read.
        SetRect(m_ps, "CustomPageSize", "HWMargins", {4000, 9, 9, 6000}, kADT_RECT);
        m_devmode.dmSize = sizeof(DEVMODEW);
        m_devmode.dmFields = DM_PAPERSIZE;
        m_devmode.dmPaperSize = 9;
        // The evaluator is set outside the fixture and points at a member of it, so TearDown has
        // to unset it before the fixture goes.
        Zqpf::SetCstMacroEvaluator(&m_macros);
        // A metric locale: the display names checked later give sizes in millimetres. One test
        // changes the country to 1 to get another default paper.
        PlvSetSetting("Locale_ICOUNTRY", "49");
        PlvSetSetting("Locale_IMEASURE", "0");
    }
    void TearDown() override
    {
        // The manager goes first, while the printer handle, the macro evaluator and the locale
        // settings it was built with still exist.
        m_manager.reset();
        Zqpf::SetCstMacroEvaluator(nullptr);
        PlvClearSetting("Locale_ICOUNTRY");
        PlvClearSetting("Locale_IMEASURE");
        if (m_printer) ClosePrinter(m_printer);
    }

    // Adds a user form whose imageable area is the whole sheet. Sizes are in thousandths of a
    // millimetre, so 100000 is 100 mm. False means the spooler refused the form.
    bool AddSpoolerForm(const char16_t* name, LONG cx, LONG cy)
    {
        FORM_INFO_1W form{FORM_USER, const_cast<LPWSTR>(name), SIZEL{cx, cy}, RECTL{0, 0, cx, cy}};
        return AddFormW(m_printer, 1, reinterpret_cast<LPBYTE>(&form));
    }
    // Stores the numbers as the raw bytes of an option attribute of "PageSize", replacing earlier
    // bytes. The type is the caller's choice and is not checked against the count: a size takes
    // two numbers, a rectangle four.
    static void SetRect(plvtest::CTableHelperPS& ps, const char* option, const char* attribute,
                        std::vector<INT32> values, DWORD type)
    {
        auto& typed = ps.optionAttributes[{"PageSize", option, attribute}];
        typed.type = type;
        typed.bytes.assign(reinterpret_cast<BYTE*>(values.data()),
                           reinterpret_cast<BYTE*>(values.data()) + values.size() * sizeof(INT32));
    }

    // The manager (user-interface mode) over the description and a core; the form stores hold
    // the Local form "My Card" (120 x 180 mm). Settings are loaded as for printing preferences,
    // so that the paper is recognised from the records.
    CEmulatingMgr& Build(bool unidrv = true, bool transfer = true)
    {
        // The old manager holds a raw pointer to the description that the next line replaces, so
        // it must be gone before that.
        m_manager.reset();
        m_description = plvtest::DescriptionFromText(m_text, u"C:\\m\\papers.dxd");
        m_description->SetStamp(0x5053);
        // A fresh zeroed buffer for each build, so nothing an earlier manager wrote into it
        // reaches the next one. It must be sized before its address is handed over below, since
        // growing it later could move it.
        m_part.assign(32 + 2048, 0);
        m_manager = std::make_unique<CEmulatingMgr>();
        m_manager->SetPlugInDescription(m_description.get());
        // The manager gets the address of the fixture's DEVMODE, which is why tests can change
        // m_devmode after Build and read the results of writes from it.
        m_manager->SetPublicData(&m_devmode);
        m_manager->SetPlugInParameter(m_part.data());
        m_manager->SetContext(m_printer);
        // One core helper is set, and before Initialize; which one it is decides between the
        // Unidrv and the PostScript kind of "PaperSize".
        if (unidrv)
            m_manager->SetCoreHelperUni(&m_uni);
        else
            m_manager->SetCoreHelperPS(&m_ps);
        // EXPECT is used because a function that returns a value cannot contain the ASSERT macros,
        // which return without one.
        EXPECT_EQ(m_manager->Initialize(1, 0, 0), S_OK);
        // Added to the store after initialization and before the transfer. Lengths are
        // micrometres, so 120000 x 180000 is 120 x 180 mm; the tests see this form as "ZQL_1".
        Zqpf::CFormInfo local;
        local.formType = 2;
        local.formName = u"My Card";
        local.width = 120000;
        local.length = 180000;
        EXPECT_TRUE(Zqpf::CForm::GetInstance(m_manager.get())->AddForm(local));
        // Without this step the current paper is still the core's answer and not the one the
        // DEVMODE names.
        if (transfer) m_manager->TransferSettings(m_printer, 2, false, false);
        // The reference is good until the next Build, which destroys this manager.
        return *m_manager;
    }
    // Null when the feature is missing or of another class; callers use it after Build.
    CFeature_PaperSize* Feature()
    {
        return dynamic_cast<CFeature_PaperSize*>(m_manager->FindFeature("PaperSize"));
    }

    // Lists the option names for the given selection bits. A failed call is reported here, and the
    // names gathered so far are still returned for the caller's comparison.
    std::vector<std::string> Options(DWORD selection)
    {
        std::vector<std::string> options;
        EXPECT_EQ(m_manager->GetOptionNames("PaperSize", options, selection), S_OK);
        return options;
    }
    // With a DEVMODE the paper is recognised from that structure; without one it is the manager's
    // current setting. A failure or a null option gives "(failed)", which equals no paper name and
    // so fails the caller's comparison.
    std::string Current(DEVMODEW* devmode = nullptr)
    {
        const char* option = nullptr;
        const HRESULT hr =
            devmode ? m_manager->GetOptionFromDevmode(devmode, sizeof(DEVMODEW), "PaperSize", &option)
                    : m_manager->GetOption("PaperSize", &option);
        return hr == S_OK && option ? option : "(failed)";
    }
    // Reads an attribute as 32-bit numbers. A failed call and a null pointer both give an empty
    // vector, so tests can expect an empty result for a paper without a record.
    std::vector<INT32> Numbers(const char* option, const char* attribute)
    {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        if (m_manager->GetOptionAttribute("PaperSize", option, attribute, &type, &data, &size) != S_OK ||
            !data)
            return {};
        // Size is in bytes, so 16 bytes make the four numbers of an area. Copying them avoids
        // reading the byte buffer through an INT32 pointer.
        std::vector<INT32> values(size / 4);
        std::memcpy(values.data(), data, values.size() * 4);
        return values;
    }
    std::u16string Wide(const char* option, const char* attribute)
    {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        if (m_manager->GetOptionAttribute("PaperSize", option, attribute, &type, &data, &size) != S_OK ||
            !data)
            return u"(failed)";
        EXPECT_EQ(type, DWORD(kADT_UNICODE));
        // Size is in bytes and is halved for 16-bit characters. The length is taken as reported,
        // so a terminator counted in it would become part of the string and fail the comparison.
        return std::u16string(reinterpret_cast<const char16_t*>(data), size / 2);
    }

    // Editable copy of the description; a change takes effect with the next Build.
    std::string m_text = kDescription;
    HANDLE m_printer = nullptr;
    DEVMODEW m_devmode{};
    plvtest::CTableHelperUni m_uni;
    plvtest::CTableHelperPS m_ps;
    CMacros m_macros;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
    std::vector<BYTE> m_part;
    // Declared last, so it is destroyed before the members it points to even if TearDown did not
    // reset it.
    std::unique_ptr<CEmulatingMgr> m_manager;
};

// The class of the feature follows the core helper given to the manager. The attribute is then
// read from the second manager, the PostScript one.
TEST_F(CFeature_PaperSizeTest, TheFactoryMakesTheCoresKind)
{
    Build(true);
    EXPECT_NE(dynamic_cast<Zqpf::CFeature_PaperSize_Uni*>(Feature()), nullptr);
    Build(false);
    EXPECT_NE(dynamic_cast<Zqpf::CFeature_PaperSize_PS*>(Feature()), nullptr);
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    ASSERT_EQ(m_manager->GetFeatureAttribute("PaperSize", "NeedOptionUpdate", &type, &data, &size), S_OK);
    EXPECT_EQ(*data, 1);
}

// Runs the same expectations for both cores although each finds the forms by its own route; the
// custom paper code is the one result that differs.
TEST_F(CFeature_PaperSizeTest, FixedPapersAreMatchedToSpoolerForms)
{
    for (bool unidrv : {true, false}) {
        SCOPED_TRACE(unidrv ? "Unidrv" : "PostScript");
        Build(unidrv);
        // Letter by its paper code under Unidrv, by its name (without case) under PostScript;
        // Card by its name, among the added forms; Orphan matches no form and is not offered.
        EXPECT_EQ(Options(0x01), (std::vector<std::string>{"A4", "Letter", "Card"}));
        std::map<std::string, std::pair<INT32, std::u16string>> matched;
        // Keyed by the option name, with the spooler's form number and the form's own spelling.
        // The forms' names are checked as well as the numbers, so "Letter" must come from the form
        // and not from the core's "LETTER".
        for (const Zqpf::CFormInfo& record : Feature()->GetModelPapers())
            matched[record.keyword] = {record.formId, record.formName};
        EXPECT_EQ(matched["A4"], std::make_pair(9, std::u16string(u"A4")));
        EXPECT_EQ(matched["Letter"], std::make_pair(1, std::u16string(u"Letter")));
        EXPECT_EQ(matched["Card"], std::make_pair(119, std::u16string(u"Aurora Card")));
        // Uses count and not the index operator, which would insert an empty entry for a missing
        // paper and hide its absence.
        EXPECT_EQ(matched.count("Orphan"), 0u);
        EXPECT_EQ(matched["SpecifySize"].first, unidrv ? 256 : 32767) << "the custom paper code";
    }
}

// The rows show the bits: 0x01 fixed papers, 0x02 the custom size, 0x04 Common forms, 0x08 Local
// forms, 0x10 emulation forms, and 0x20, which lists nothing itself but lifts the "@CM_PaperSize"
// restriction. 0x21 therefore gives Letter back where 0x01 leaves A4 and Card. The order is fixed,
// Common, Local, custom, whichever order the macro names the papers in.
TEST_F(CFeature_PaperSizeTest, TheOptionListBySelectionBits)
{
    Build();
    struct Row
    {
        const char* name;
        DWORD selection;
        // Settings written before the list is read, here from features that have the options Off
        // and On.
        std::map<std::string, std::string> options;
        std::map<std::string, std::list<std::string>> macros;
        std::vector<std::string> expected;
    } rows[] = {
        {"0 is everything", 0, {}, {}, {"A4", "Letter", "Card", "ZQC_119", "ZQL_1", "SpecifySize"}},
        {"31 is everything", 31, {}, {}, {"A4", "Letter", "Card", "ZQC_119", "ZQL_1", "SpecifySize"}},
        {"fixed papers, restricted", 0x01, {}, {{"@CM_PaperSize", {"Card", "A4"}}}, {"A4", "Card"}},
        {"fixed papers, unrestricted",
         0x21,
         {},
         {{"@CM_PaperSize", {"Card", "A4"}}},
         {"A4", "Letter", "Card"}},
        {"0x20 alone lists nothing", 0x20, {}, {}, {}},
        {"Common forms within the limits", 0x04, {}, {}, {"ZQC_119"}},
        {"Common forms hidden", 0x04, {{"pfsst_DisplayUserSize", "Off"}}, {}, {}},
        {"Local forms", 0x08, {{"pfsst_DisplayUserSize", "Off"}}, {}, {"ZQL_1"}},
        {"the custom size", 0x02, {}, {}, {"SpecifySize"}},
        {"oversized papers hidden by the macro",
         0x01,
         {{"DisplayOversizedPaper", "Off"}},
         {{"@CM_PaperSize_Fixed_CannotOutput", {"Letter"}}},
         {"A4", "Card"}},
        {"oversized papers hidden without the macro: none", 0x01, {{"DisplayOversizedPaper", "Off"}}, {}, {}},
        {"emulation forms need emulation", 0x10, {}, {}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        for (const auto& [feature, option] : row.options)
            ASSERT_EQ(m_manager->SetOptionString(feature, option), S_OK);
        // Replaces the whole macro table, so a macro of one row does not restrict the next.
        m_macros.macros = row.macros;
        EXPECT_EQ(Options(row.selection), row.expected);
        // The rows share one manager. "On" is the default of both features the rows switch off, so
        // this restores the starting state.
        for (const auto& [feature, option] : row.options) (void)m_manager->SetOptionString(feature, "On");
    }
}

// Emulation is turned on after Build. Form numbers follow "ZQC_", so the test can tell that forms
// already covered by fixed papers are left out, and that bit 0x04 still lists just the added form.
TEST_F(CFeature_PaperSizeTest, DevmodeEmulationOffersTheHiddenForms)
{
    CEmulatingMgr& manager = Build();
    manager.emulation = true;
    const std::vector<std::string> emulated = Options(0x10);
    // The built-in forms within the limits that no fixed paper stands for: "Letter Small" is
    // form 2; Letter (1) and A4 (9) belong to fixed papers and lend them their names.
    ASSERT_FALSE(emulated.empty());
    EXPECT_EQ(emulated.front(), "ZQC_2");
    EXPECT_EQ(std::count(emulated.begin(), emulated.end(), "ZQC_1"), 0);
    EXPECT_EQ(std::count(emulated.begin(), emulated.end(), "ZQC_9"), 0);
    EXPECT_EQ(Wide("A4", "DisplayName"), u"A4") << "under emulation a fixed paper is named by its form";
    EXPECT_EQ(Options(0x04), (std::vector<std::string>{"ZQC_119"})) << "the shown forms stay apart";
}

// Both cores get the same DEVMODE rows; they differ in the code that means a custom size, 256 for
// Unidrv and 32767 for PostScript. Where nothing is recognised the core's own current option, A4,
// is the answer.
TEST_F(CFeature_PaperSizeTest, RecognisesThePaperOfADevmode)
{
    for (bool unidrv : {true, false}) {
        SCOPED_TRACE(unidrv ? "Unidrv" : "PostScript");
        Build(unidrv);
        struct Row
        {
            const char* name;
            DWORD fields;
            SHORT code;
            SHORT width;
            SHORT length;
            // Sizes are tenths of a millimetre: 1200 x 1800 is the 120 x 180 mm of "My Card" and
            // wins over the custom size, while 1300 x 1800 matches no form. Code 119 fits both
            // "Card" and "ZQC_119", and the fixed paper is expected.
            const char* expected;
        } rows[] = {
            {"a standard paper by its code", DM_PAPERSIZE, 1, 0, 0, "Letter"},
            {"an added form: the fixed paper first", DM_PAPERSIZE, 119, 0, 0, "Card"},
            {"no paper-size bit: the core's option", DM_PAPERWIDTH, 1, 0, 0, "A4"},
            {"a Local form by its size", DM_PAPERSIZE, 256, 1200, 1800, "ZQL_1"},
            {"a user size of another size", DM_PAPERSIZE, 256, 1300, 1800, unidrv ? "SpecifySize" : "A4"},
            {"the PostScript custom paper", DM_PAPERSIZE, 32767, 2000, 2000, unidrv ? "A4" : "SpecifySize"},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            DEVMODEW devmode{};
            devmode.dmSize = sizeof(DEVMODEW);
            // The size bits are set in each row, so in the row without DM_PAPERSIZE the code 1 is
            // present but must be ignored.
            devmode.dmFields = row.fields | DM_PAPERLENGTH | DM_PAPERWIDTH;
            devmode.dmPaperSize = row.code;
            devmode.dmPaperWidth = row.width;
            devmode.dmPaperLength = row.length;
            EXPECT_EQ(Current(&devmode), row.expected);
        }
    }
}

// The DEVMODE is changed to Letter after Build. The answer stays A4 until TransferSettings reads
// the DEVMODE, with the same arguments Build uses.
TEST_F(CFeature_PaperSizeTest, BeforeAnyTransferTheCoreAnswers)
{
    Build(true, false);
    m_devmode.dmPaperSize = 1;
    EXPECT_EQ(Current(), "A4") << "the core's option, not the DEVMODE's code";
    m_manager->TransferSettings(m_printer, 2, false, false);
    EXPECT_EQ(Current(), "Letter");
}

// The steps build on each other in one manager and one DEVMODE: each write starts from the fields
// the one before it left, so their order matters.
TEST_F(CFeature_PaperSizeTest, WritesRememberTheFormAndSetTheDevmodeFields)
{
    CEmulatingMgr& manager = Build();
    // A Local form: the user paper code, its size in tenths, the size bits set, no form name.
    m_devmode.dmFields = DM_PAPERSIZE | DM_FORMNAME;
    ASSERT_EQ(manager.SetOptionString("PaperSize", "ZQL_1"), S_OK);
    // 120000 x 180000 micrometres become 1200 x 1800 tenths of a millimetre under the user paper
    // code.
    EXPECT_EQ(m_devmode.dmPaperSize, 256);
    EXPECT_EQ(m_devmode.dmPaperWidth, 1200);
    EXPECT_EQ(m_devmode.dmPaperLength, 1800);
    // DM_FORMNAME was set before the write, so its absence here shows that the write cleared it,
    // as the two size bits show that they were added.
    EXPECT_EQ(m_devmode.dmFields & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME),
              DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH);
    std::string option;
    ASSERT_EQ(manager.GetOptionString("SelectedFormName", option), S_OK);
    EXPECT_EQ(option, "My Card");
    ASSERT_EQ(manager.GetOptionString("SelectedFormType", option), S_OK);
    EXPECT_EQ(option, "Local");
    EXPECT_EQ(Current(), "ZQL_1");

    // A Common form: its code alone, the size and form-name bits cleared. Read back, the fixed
    // paper of the same form comes first.
    m_devmode.dmFields |= DM_FORMNAME;
    ASSERT_EQ(manager.SetOptionString("PaperSize", "ZQC_119"), S_OK);
    EXPECT_EQ(m_devmode.dmPaperSize, 119);
    // The size bits come from the Local form written before; left set, they would describe its 120
    // x 180 mm beside the code of another form.
    EXPECT_EQ(m_devmode.dmFields & (DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_FORMNAME),
              DM_PAPERSIZE);
    ASSERT_EQ(manager.GetOptionString("SelectedFormType", option), S_OK);
    EXPECT_EQ(option, "Common");
    EXPECT_EQ(Current(), "Card");

    // A fixed paper goes to the core.
    ASSERT_EQ(manager.SetOptionString("PaperSize", "Letter"), S_OK);
    // The manager's "Letter" reaches the core under its GPD keyword.
    EXPECT_EQ(m_uni.features["PageSize"].current, "LETTER");
    EXPECT_EQ(Current(), "Letter") << "the remembered form";

    // The custom size as a user paper under Unidrv.
    ASSERT_EQ(manager.SetOptionString("CustomPageWidth", "2159"), S_OK);
    ASSERT_EQ(manager.SetOptionString("CustomPageLength", "2794"), S_OK);
    ASSERT_EQ(manager.SetOptionString("PaperSize", "SpecifySize"), S_OK);
    EXPECT_EQ(m_devmode.dmPaperSize, 256);
    EXPECT_EQ(m_devmode.dmPaperWidth, 2159);
    EXPECT_EQ(m_devmode.dmPaperLength, 2794);
    EXPECT_EQ(manager.SetOptionString("PaperSize", "Orphan"), E_FAIL) << "a paper without a record";
}

// The tenths of a millimetre are rounded to the nearest point: 2100 is 210 mm or 595.28 points,
// giving 595, and 2970 is 841.89 points, giving 842.
TEST_F(CFeature_PaperSizeTest, APostScriptCustomSizeIsWrittenInPoints)
{
    CEmulatingMgr& manager = Build(false);
    ASSERT_EQ(manager.SetOptionString("CustomPageWidth", "2100"), S_OK);
    ASSERT_EQ(manager.SetOptionString("CustomPageLength", "2970"), S_OK);
    // Drops the calls made while building and while setting the size, so that those of the paper
    // write remain.
    m_ps.calls.clear();
    // The table helper knows no "%CustomPageSize", so the write is refused; the pairs it was
    // given are what counts.
    (void)manager.SetOptionString("PaperSize", "SpecifySize");
    // Keeps just the calls that begin with "SetOptions ". The order of the two left matters too:
    // the custom page size is selected before its dimensions are given.
    std::erase_if(m_ps.calls, [](const std::string& call) { return call.rfind("SetOptions ", 0) != 0; });
    EXPECT_EQ(m_ps.calls, (std::vector<std::string>{"SetOptions PageSize=CustomPageSize",
                                                    "SetOptions %CustomPageSize=595 842 0 0 ShortEdge"}));
}

// Areas are left, top, right, bottom in micrometres, measured from the lower left corner. A4
// starts at (5000, 6000) with 200000 x 280000 printable, so its right is 205000 and its top
// 286000. Margins are tenths of a millimetre: "Margins_Left" 10 is 1000, while the entry's 1 is
// 100.
TEST_F(CFeature_PaperSizeTest, UnidrvAreasFollowTheMarginSettingsInOrder)
{
    CEmulatingMgr& manager = Build();
    ASSERT_EQ(manager.SetOptionString("CustomPageWidth", "2160"), S_OK);
    ASSERT_EQ(manager.SetOptionString("CustomPageLength", "2794"), S_OK);
    struct Row
    {
        const char* name;
        const char* paper;
        std::map<std::string, std::string> options;
        std::vector<INT32> area; // left, top, right, bottom; top and bottom upward
    } rows[] = {
        // The origin's y becomes the bottom value, origin + printable height the top.
        {"the GPD's area", "A4", {}, {5000, 286000, 205000, 6000}},
        {"no margins: the whole sheet", "A4", {{"Margins", "None"}}, {0, 297000, 210000, 0}},
        {"specified margins win over no margins",
         "A4",
         {{"Margins", "None"}, {"SpecifyMargins", "On"}},
         {1000, 297000 - 3000, 210000 - 2000, 4000}},
        {"the paper's own margins entry",
         "A4",
         {{"SpecifyMargins", "On"}, {"SpecifyMarginsPaperSize", "On"}},
         {100, 297000 - 300, 210000 - 200, 400}},
        // The user's own size follows the same settings as every fixed paper.
        {"the custom size centred", "SpecifySize", {}, {8000, 279400 - 7000, 208000, 7000}},
        {"the custom size without margins", "SpecifySize", {{"Margins", "None"}}, {0, 279400, 216000, 0}},
        {"the custom size with specified margins",
         "SpecifySize",
         {{"Margins", "None"}, {"SpecifyMargins", "On"}, {"SpecifyMarginsPaperSize", "On"}},
         {1000, 279400 - 3000, 216000 - 2000, 4000}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The settings stay in the manager from row to row, so all three go back to their defaults
        // before a row applies its own.
        for (const char* feature : {"Margins", "SpecifyMargins", "SpecifyMarginsPaperSize"})
            ASSERT_EQ(
                manager.SetOptionString(feature, std::string(feature) == "Margins" ? "Standard" : "Off"),
                S_OK);
        for (const auto& [feature, option] : row.options)
            ASSERT_EQ(manager.SetOptionString(feature, option), S_OK);
        EXPECT_EQ(Numbers(row.paper, "ImageableArea"), row.area);
    }
    // "SpecifyMargins" is still On from the last row, so A4 gets its own entry again: top 297000 -
    // 300 = 296700, right 210000 - 200 = 209800.
    ASSERT_EQ(manager.SetOptionString("SpecifyMarginsPaperSize", "On"), S_OK);
    // The manager's text form: top, bottom, right, left.
    std::list<std::string> texts;
    ASSERT_EQ(manager.GetOptionAttributeString("PaperSize", "A4", "ImageableArea", texts), S_OK);
    EXPECT_EQ(texts, (std::list<std::string>{"296700", "400", "209800", "100"}));
}

// The width limit is part of the description, so each row needs an edited text and a new manager.
TEST_F(CFeature_PaperSizeTest, UnidrvCustomAreasAreCentred)
{
    CEmulatingMgr& manager = Build();
    struct Row
    {
        const char* name;
        const char* maxWidth;
        std::vector<INT32> area;
    } rows[] = {
        // 216 mm wide, origin 5 mm: at most 200 mm printable gives 8 mm on both sides.
        {"narrowed to the maximum printable width", "200000", {8000, 279400 - 7000, 208000, 7000}},
        {"within the maximum printable width", "210000", {5000, 279400 - 7000, 211000, 7000}},
    };
    ASSERT_EQ(manager.SetOptionString("CustomPageWidth", "2160"), S_OK);
    ASSERT_EQ(manager.SetOptionString("CustomPageLength", "2794"), S_OK);
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts from the original text, since the search below looks for the original value of
        // 200000, which the row before may have replaced.
        m_text = kDescription;
        m_text.replace(m_text.find("*MaxPrintableWidth: 200000"), 26,
                       std::string("*MaxPrintableWidth: ") + row.maxWidth);
        // Replaces the manager, so the lines below go through m_manager and not through the
        // reference taken at the top. The size is written again for the new one.
        Build();
        ASSERT_EQ(m_manager->SetOptionString("CustomPageWidth", "2160"), S_OK);
        ASSERT_EQ(m_manager->SetOptionString("CustomPageLength", "2794"), S_OK);
        EXPECT_EQ(Numbers("SpecifySize", "PaperDimension"), (std::vector<INT32>{216000, 279400}));
        EXPECT_EQ(Numbers("SpecifySize", "ImageableArea"), row.area);
    }
    // A form is centred the same way, with its own size.
    EXPECT_EQ(Numbers("ZQL_1", "ImageableArea"), (std::vector<INT32>{5000, 180000 - 7000, 115000, 7000}));
}

// An inch is 25400 micrometres, so a length is multiplied by 254 and divided by a hundredth of the
// units. With 600 units, 4961 * 254 / 6 gives 210015, the fraction cut off. For 50 units that
// divisor would be 50 / 100 = 0, hence the fallback to 1200 and divisor 12.
TEST_F(CFeature_PaperSizeTest, MasterUnitsConvertBothAxesWithTheHorizontalValue)
{
    struct Row
    {
        const char* name;
        const char* units; // the "*MasterUnits:" line, or empty for none
        std::vector<INT32> dimension;
    } rows[] = {
        {"600 a inch: divisor 6", "*MasterUnits: PAIR(600, 600)", {4961 * 254 / 6, 7016 * 254 / 6}},
        {"the vertical units are not used",
         "*MasterUnits: PAIR(1200, 600)",
         {4961 * 254 / 12, 7016 * 254 / 12}},
        {"none: 1200", "", {4961 * 254 / 12, 7016 * 254 / 12}},
        {"below 100: 1200, no division by zero",
         "*MasterUnits: PAIR(50, 50)",
         {4961 * 254 / 12, 7016 * 254 / 12}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        m_text = kDescription;
        // The count is the exact length of the searched line; an empty replacement removes the
        // keyword. A search that found nothing would make replace throw, which stops the test.
        m_text.replace(m_text.find("*MasterUnits: PAIR(25400, 25400)"), 32, row.units);
        m_text.replace(m_text.find("*PageDimensions: PAIR(210000, 297000)"), 37,
                       "*PageDimensions: PAIR(4961, 7016)");
        Build();
        EXPECT_EQ(Numbers("A4", "PaperDimension"), row.dimension);
    }
}

// Measurements come from the core's table where it has them, and from the form or the custom size
// elsewhere.
TEST_F(CFeature_PaperSizeTest, PostScriptMeasuresWithThePpd)
{
    CEmulatingMgr& manager = Build(false);
    EXPECT_EQ(Numbers("A4", "PaperDimension"), (std::vector<INT32>{209903, 297039}));
    EXPECT_EQ(Numbers("A4", "ImageableArea"), (std::vector<INT32>{4233, 292806, 205669, 4233}));
    // Forms and the custom size: the hardware margins' first value left and right, the last
    // top and bottom.
    EXPECT_EQ(Numbers("ZQL_1", "ImageableArea"), (std::vector<INT32>{4000, 180000 - 6000, 116000, 6000}));
    // Only the width is written; the length keeps its default of 2970 tenths, hence the top at
    // 297000 - 6000. The right edge is 200000 - 4000 = 196000.
    ASSERT_EQ(manager.SetOptionString("CustomPageWidth", "2000"), S_OK);
    EXPECT_EQ(Numbers("SpecifySize", "ImageableArea"),
              (std::vector<INT32>{4000, 297000 - 6000, 196000, 6000}));
    // A paper the PPD does not measure keeps its spooler form's size.
    EXPECT_EQ(Numbers("Letter", "PaperDimension"), (std::vector<INT32>{215900, 279400}));
}

// Reads the attributes from the paper records: a Local form reports the user code 256 as its
// "FormID", and "FormType" is 2 for it and 3 for the custom size.
TEST_F(CFeature_PaperSizeTest, AnswersTheRecordsAttributes)
{
    CEmulatingMgr& manager = Build();
    EXPECT_EQ(Numbers("ZQC_119", "FormID"), (std::vector<INT32>{119}));
    EXPECT_EQ(Numbers("ZQL_1", "FormID"), (std::vector<INT32>{256}));
    EXPECT_EQ(Numbers("ZQL_1", "FormType"), (std::vector<INT32>{2}));
    EXPECT_EQ(Numbers("SpecifySize", "FormType"), (std::vector<INT32>{3}));
    EXPECT_EQ(Wide("Card", "FormName"), u"Aurora Card");
    EXPECT_EQ(Wide("ZQL_1", "DisplayName"), u"My Card (120 x 180 mm)");
    EXPECT_EQ(Wide("ZQL_1", "DisplayNameBase"), u"My Card (120 x 180 mm)");
    EXPECT_EQ(Wide("Card", "DisplayName"), Wide("Card", "DisplayNameBase")) << "the description's name";
    EXPECT_EQ(Numbers("Orphan", "FormID"), std::vector<INT32>{}) << "no record";

    // "FormPaperType": the kind of envelope, but never for the custom size.
    EXPECT_EQ(Numbers("ZQL_1", "FormPaperType"), (std::vector<INT32>{0}));
    ASSERT_EQ(manager.SetOptionString("PaperType_CustomForm", "EndopeningEnvelope"), S_OK);
    EXPECT_EQ(Numbers("ZQL_1", "FormPaperType"), (std::vector<INT32>{1}));
    ASSERT_EQ(manager.SetOptionString("PaperType_CustomForm", "SideopeningEnvelope"), S_OK);
    EXPECT_EQ(Numbers("ZQL_1", "FormPaperType"), (std::vector<INT32>{2}));
    // The envelope setting is still on "SideopeningEnvelope" here, so the 0 comes from the paper
    // being the custom size and not from the setting.
    EXPECT_EQ(Numbers("SpecifySize", "FormPaperType"), (std::vector<INT32>{0}));

    // The regional factory default.
    DWORD type = 0, size = 0;
    PBYTE data = nullptr;
    // Replaces the country set in SetUp after the manager was built, so the default must be worked
    // out when it is asked for.
    PlvSetSetting("Locale_ICOUNTRY", "1");
    ASSERT_EQ(manager.GetFeatureAttribute("PaperSize", "DefaultOption", &type, &data, &size), S_OK);
    EXPECT_STREQ(reinterpret_cast<const char*>(data), "Letter");
}

} // namespace

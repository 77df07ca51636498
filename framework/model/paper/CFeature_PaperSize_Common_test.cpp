// The paper-size features that borrow their options from "PaperSize": the regional default of
// them all, the custom-size limits, the output paper with its form checksum, the margin-entry,
// watermark-preview and perfect-binding papers. "PaperSize" itself is a table here, so that each
// test gives exactly the papers and forms it needs.
#include "framework/model/paper/CFeature_PaperSize_Common.h"

#include "framework/description/testhelpers/test_models.h"
#include "framework/foundation/testhelpers/outside_libraries.h"
#include "framework/model/manager/CDeviceModelMgr.h"
#include "framework/model/paper/CFeature_CustomSize.h"
#include "framework/model/paper/CFeature_MarginsPaperSize.h"
#include "framework/model/paper/CFeature_OutputPaperSize.h"
#include "framework/model/cstif/constraint_macros.h"
#include "framework/model/devcaps/device_caps.h"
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

using CMacros = plvtest::CTableMacros;

// A manager whose "PaperSize" answers from a table: its option groups by the selection bits
// (1 fixed papers, 2 the custom size, 4 Common forms, 8 Local forms) and its papers' attributes.
class CPaperTableMgr : public CDeviceModelMgr
{
public:
    struct CPaper
    {
        // Micrometres, as is length: A4 is 210000 x 297000.
        INT32 width = 0;
        INT32 length = 0;
        // Decides the group AddPaper files the paper in: 0 fixed, 1 Common, 2 Local. Another
        // value, such as the 3 of "SpecifySize", puts it in no group.
        INT32 formType = 0;
        std::u16string formName;
        std::u16string displayName; // "DisplayNameBase" and the option's display name
        // The number as text, "9" for A4. Empty stands for a paper without the attribute, and
        // reading it then fails.
        std::string ddmMap;
        std::string mmDimensions;
    };

    // The answer points into the member array, and its strings into the group vectors. It holds
    // until the next "PaperSize" enumeration or until AddPaper changes a group, so a caller that
    // keeps the names must copy them.
    HRESULT EnumOptions(const char* keyword, const char*** options, DWORD* count, DWORD selection) override
    {
        if (std::strcmp(keyword, "PaperSize") != 0)
            return CDeviceModelMgr::EnumOptions(keyword, options, count, selection);
        if (failEnumeration) return E_FAIL;
        // No selection means all groups. 31 includes the four bits tested below (1 + 2 + 4 + 8 =
        // 15); the bit 16 selects nothing here.
        if (selection == 0) selection = 31;
        array.clear();
        const auto add = [&](const std::vector<std::string>& group) {
            for (const std::string& paper : group) array.push_back(paper.c_str());
        };
        // The order of these lines is the order of the list, not that of the bits: fixed, Common,
        // Local, then the custom size. The tests compare whole lists, so changing it would break
        // them.
        if (selection & 1) add(fixed);
        if (selection & 4) add(common);
        if (selection & 8) add(local);
        if (selection & 2) array.push_back("SpecifySize");
        *options = array.data();
        *count = static_cast<DWORD>(array.size());
        return S_OK;
    }
    HRESULT GetOptionString(const std::string& keyword, std::string& option) override
    {
        if (keyword != "PaperSize") return CDeviceModelMgr::GetOptionString(keyword, option);
        option = current;
        return S_OK;
    }
    // The answers point into the table or into the shared dimension buffer, so nothing is
    // allocated and the caller has nothing to free.
    HRESULT GetOptionAttribute(const char* keyword, const char* option, const char* attribute, DWORD* type,
                               PBYTE* data, DWORD* size) override
    {
        if (std::strcmp(keyword, "PaperSize") != 0)
            return CDeviceModelMgr::GetOptionAttribute(keyword, option, attribute, type, data, size);
        // Logged before the lookup, so that a query for an unknown paper or attribute leaves a
        // trace too.
        asked.push_back(std::string(option) + " " + attribute);
        const auto found = papers.find(option);
        if (found == papers.end()) return E_FAIL;
        CPaper& paper = found->second;
        const std::string_view name(attribute);
        if (name == "PaperDimension") {
            // One buffer serves all papers: the next "PaperDimension" query overwrites it, and the
            // caller has to copy the pair before asking again.
            dimension[0] = paper.width;
            dimension[1] = paper.length;
            *type = kADT_SIZE;
            *data = reinterpret_cast<PBYTE>(dimension);
            *size = sizeof dimension;
        } else if (name == "FormType") {
            *type = kADT_INT;
            *data = reinterpret_cast<PBYTE>(&paper.formType);
            *size = sizeof paper.formType;
        } else if (name == "FormName" || name == "DisplayNameBase") {
            // A reference and not a copy, because the pointer handed out must outlive this call.
            // The size leaves out the terminator: "Ticket" is answered as 12 bytes.
            std::u16string& text = name == "FormName" ? paper.formName : paper.displayName;
            *type = kADT_UNICODE;
            *data = reinterpret_cast<PBYTE>(text.data());
            *size = static_cast<DWORD>(text.size() * 2);
        } else {
            return E_FAIL;
        }
        return S_OK;
    }
    HRESULT GetOptionAttributeString(const std::string& keyword, const std::string& option,
                                     const std::string& attribute, std::list<std::string>& values) override
    {
        if (keyword != "PaperSize")
            return CDeviceModelMgr::GetOptionAttributeString(keyword, option, attribute, values);
        const auto found = papers.find(option);
        if (found == papers.end()) return E_FAIL;
        // Any attribute name other than "*DdmMap:" reads the dimensions text.
        const std::string& text = attribute == "*DdmMap:" ? found->second.ddmMap : found->second.mmDimensions;
        // An empty text is answered like a missing attribute. A3 has no "*DdmMap:" number, and the
        // margin-entry test depends on this failure.
        if (text.empty()) return E_FAIL;
        values.push_back(text);
        return S_OK;
    }
    HRESULT GetOptionDisplayName(const char* keyword, const char* option, LPCWSTR* name) override
    {
        if (std::strcmp(keyword, "PaperSize") != 0)
            return CDeviceModelMgr::GetOptionDisplayName(keyword, option, name);
        const auto found = papers.find(option);
        if (found == papers.end()) return E_FAIL;
        *name = found->second.displayName.c_str();
        return S_OK;
    }

    // Meant to be called once for a keyword: a second call replaces the paper but appends the
    // keyword to its group again, and the list would then show it twice.
    void AddPaper(const std::string& keyword, INT32 width, INT32 length, INT32 formType,
                  std::u16string formName, std::u16string displayName)
    {
        // The two empty members at the end are ddmMap and mmDimensions, which Build fills in
        // afterwards for the papers that have them.
        papers[keyword] = {width, length, formType, std::move(formName), std::move(displayName), {}, {}};
        if (formType == 0) fixed.push_back(keyword);
        if (formType == 1) common.push_back(keyword);
        if (formType == 2) local.push_back(keyword);
    }

    // Tests change entries here after Build to imitate a form that was edited. That changes the
    // attributes answered, but not the groups below, which AddPaper alone fills.
    std::map<std::string, CPaper> papers;
    std::vector<std::string> fixed, common, local;
    // The selected "PaperSize" option, which the "SameAsPaperSize" attributes are measured by.
    std::string current = "A4";
    // Makes the "PaperSize" enumeration fail, while the papers' attributes can still be read.
    bool failEnumeration = false;
    // One entry for each "PaperSize" attribute query, option and attribute parted by a space, as
    // in "A5 DisplayNameBase". It shows which attribute a feature really asked for.
    std::vector<std::string> asked;

private:
    // Storage behind the answers of EnumOptions. It has to be a member, since the caller reads it
    // after the call has returned.
    std::vector<const char*> array;
    INT32 dimension[2] = {0, 0};
};

// The features under test, over a plain "PaperSize" that the table above answers for. Sizes
// of the custom paper range from 100 x 148 mm to 297 x 432 mm.
const char* const kDescription = R"(
*ModelName: "Paper Test"
*DXDSpecVersion: 1.2
*DefaultStringDLL: StringRes
*Feature: RESDLL
{
    *Option: StringRes
    {
        *Name: "PLVPAPT.DLL"
    }
}
*Feature: PaperSize
{
    *OEMDataType: TEMPORARY
    *DataType: STR(64)
    *DefaultOption: A4
}
*Feature: CustomPageWidth
{
    *OEMDataType: TEMPORARY
    *DataType: DWORD
    *InputType: Integer
    *MinValue: 1000
    *MaxValue: 2970
    *DefaultOption: 2100
}
*Feature: CustomPageLength
{
    *OEMDataType: TEMPORARY
    *DataType: DWORD
    *InputType: Integer
    *MinValue: 1480
    *MaxValue: 4320
    *DefaultOption: 2970
}
*Feature: BookletOutputPaperSize
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: A5
    *Option: A4
    {
    }
    *Option: A5
    {
    }
}
*Feature: OldOutputPaper
{
    *OEMDataType: TEMPORARY
    *DataType: STR(64)
    *InputType: Text
    *DefaultOption: "INITIAL"
}
*Feature: OutputPaperSize
{
    *OEMDataType: TEMPORARY
    *DataType: STR(64)
    *InheritFrom: OldOutputPaper
    *DefaultOption: SameAsPaperSize
}
*Feature: SelectedOutputFormCRC
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *DefaultOption: 0
}
*Feature: SelectedLocalFormWidth
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *DefaultOption: 0
}
*Feature: SelectedLocalFormLength
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *DefaultOption: 0
}
*Feature: MarginsEntry1_PaperSize
{
    *OEMDataType: TEMPORARY
    *DataType: STR(16)
    *DefaultOption: "0"
}
*Feature: MarginsEntry2_PaperSize
{
    *OEMDataType: TEMPORARY
    *DataType: STR(16)
    *DefaultOption: "0"
}
*Feature: wmPreviewPaperSize
{
    *OEMDataType: TEMPORARY
    *DataType: STR(64)
    *DefaultOption: A4
}
*Feature: FinishingSizeWidth
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *MinValue: 1000
    *MaxValue: 2090
    *DefaultOption: 2000
}
*Feature: FinishingSizeLength
{
    *OEMDataType: TEMPORARY
    *DataType: LONG
    *InputType: Integer
    *MinValue: 1480
    *MaxValue: 2960
    *DefaultOption: 2900
}
*Feature: CutMethod
{
    *OEMDataType: TEMPORARY
    *InputType: PickOne
    *DefaultOption: CutMinForeEdge
    *Option: CutMinForeEdge
    {
        *MinLength: 2000
        *MaxLength: 3000
    }
    *Option: CutMinThreeEdges
    {
        *MinLength: 50000
        *MaxLength: 500
    }
    *Option: Auto
    {
    }
    *Option: NoCut
    {
    }
}
*Feature: BodyPaperSize
{
    *OEMDataType: TEMPORARY
    *DataType: STR(64)
    *DefaultOption: A4
}
*Feature: CoverPaperSize
{
    *OEMDataType: TEMPORARY
    *DataType: STR(64)
    *DefaultOption: A3
}
*Feature: FinishingSize
{
    *OEMDataType: TEMPORARY
    *DataType: STR(64)
    *DefaultOption: SpecifySize
}
)";

// A test adjusts m_text or the locale, calls Build for a manager, and then reads through the
// helpers below. The macros are looked at when a list or default is asked for, so a test can
// change them on a manager that is already built.
class PaperFeaturesTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The description's "StringRes" option names this library, and it is installed in the
        // directory that Build gives the description.
        ASSERT_TRUE(plvtest::InstallBuiltFile("resources/PLVPAPT.DLL", u"C:\\m\\PLVPAPT.DLL"));
        ASSERT_TRUE(plvtest::InstallStagedSamplePrinter());
        ASSERT_TRUE(OpenPrinterW(plvmodels::kSampleModelName, &m_printer, nullptr));
        m_devmode.dmSize = sizeof(DEVMODEW);
        // The evaluator is registered by pointer to a member of this fixture, so TearDown has to
        // take it back before the fixture goes away.
        Zqpf::SetCstMacroEvaluator(&m_macros);
        // 49 lies outside the Letter country codes, so tests that set no country themselves get
        // "A4" as the regional default.
        PlvSetSetting("Locale_ICOUNTRY", "49");
    }
    void TearDown() override
    {
        // The manager goes first: it was given the printer handle and pointers to the other
        // members, which are released after it.
        m_manager.reset();
        Zqpf::SetCstMacroEvaluator(nullptr);
        PlvClearSetting("Locale_ICOUNTRY");
        // GoogleTest runs TearDown even after a failed assertion in SetUp, and the printer may
        // then never have been opened.
        if (m_printer) ClosePrinter(m_printer);
    }

    // The manager in user-interface mode (1) or render mode (0) under the Unidrv or the
    // PostScript core, with the papers A3, A4, A5, Letter, two Common forms (one too large for
    // the custom-size limits) and a Local form.
    CPaperTableMgr& Build(BYTE mode = 1, bool unidrv = true)
    {
        // The old manager still points to the old description, which the next line replaces, so it
        // has to be destroyed before that. References from an earlier Build are invalid from here
        // on.
        m_manager.reset();
        m_description = plvtest::DescriptionFromText(m_text, u"C:\\m\\paper.dxd");
        m_description->SetStamp(0x5054);
        // Filled with zeros on each Build, so options set on an earlier manager do not carry over.
        // The size must not change once the pointer has been handed to the manager below.
        m_part.assign(32 + 2048, 0);
        m_manager = std::make_unique<CPaperTableMgr>();
        CPaperTableMgr& manager = *m_manager;
        manager.AddPaper("A3", 297000, 420000, 0, u"A3", u"A3 sheet");
        manager.AddPaper("A4", 210000, 297000, 0, u"A4", u"A4 sheet");
        manager.AddPaper("A5", 148000, 210000, 0, u"A5", u"A5 sheet");
        manager.AddPaper("Letter", 215900, 279400, 0, u"Letter", u"Letter sheet");
        manager.AddPaper("ZQC_1", 200000, 300000, 1, u"Ticket", u"Ticket (200 x 300 mm)");
        // Exceeds both limits of the description: 300 mm against 297 in width, 450 mm against 432
        // in length.
        manager.AddPaper("ZQC_2", 300000, 450000, 1, u"Banner", u"Banner (300 x 450 mm)");
        manager.AddPaper("ZQL_1", 120000, 180000, 2, u"Card", u"Card (120 x 180 mm)");
        // Form type 3 keeps it out of the groups; EnumOptions adds the name itself for the bit 2.
        // Its size of 0 x 0 makes it plain when a feature supplies a size of its own.
        manager.AddPaper("SpecifySize", 0, 0, 3, u"", u"Custom size");
        // A3 is left without a number on purpose: the margin-entry test needs a fixed paper that
        // cannot be stored as one.
        manager.papers["A4"].ddmMap = "9";
        manager.papers["A5"].ddmMap = "11";
        manager.papers["Letter"].ddmMap = "1";
        // In tenths of a millimetre, while width and length are micrometres: 2100 here is 210000
        // there.
        manager.papers["A4"].mmDimensions = "(2100,2970)";
        manager.SetPlugInDescription(m_description.get());
        manager.SetPublicData(&m_devmode);
        manager.SetPlugInParameter(m_part.data());
        manager.SetContext(m_printer);
        // Just one of the two helpers is set, and this is what makes the manager a Unidrv or a
        // PostScript one. It comes before Initialize, like the other inputs.
        if (unidrv)
            manager.SetCoreHelperUni(&m_uni);
        else
            manager.SetCoreHelperPS(&m_ps);
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and cannot be
        // used in a function that returns a reference.
        EXPECT_EQ(manager.Initialize(mode, 0, 0), S_OK);
        return manager;
    }

    // Expects success, so a test of a failing enumeration has to call GetOptionNames itself.
    std::vector<std::string> Options(const char* keyword, DWORD selection = 0)
    {
        std::vector<std::string> options;
        EXPECT_EQ(m_manager->GetOptionNames(keyword, options, selection), S_OK) << keyword;
        return options;
    }
    // A failure comes back as the text "(failed)", which makes a comparison fail with a readable
    // message and lets a test expect the failure.
    std::string Option(const char* keyword)
    {
        std::string option;
        return m_manager->GetOptionString(keyword, option) == S_OK ? option : "(failed)";
    }
    // Keeps exactly the bytes that the size counts. An answer whose size includes the NUL
    // therefore compares equal only to a text with '\0' added, and one without a terminator to the
    // plain text.
    std::string FeatureText(const char* keyword, const char* attribute)
    {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        if (m_manager->GetFeatureAttribute(keyword, attribute, &type, &data, &size) != S_OK || !data)
            return "(failed)";
        return type == kADT_ASCII ? std::string(reinterpret_cast<const char*>(data), size) : "(type)";
    }
    // The size is in bytes, hence the halving: 28 bytes make 14 characters, a counted terminator
    // among them. The optional size output is written on success only.
    std::u16string WideAttribute(const char* keyword, const char* option, const char* attribute,
                                 DWORD* size = nullptr)
    {
        DWORD type = 0, bytes = 0;
        PBYTE data = nullptr;
        if (m_manager->GetOptionAttribute(keyword, option, attribute, &type, &data, &bytes) != S_OK || !data)
            return u"(failed)";
        if (size) *size = bytes;
        EXPECT_EQ(type, DWORD(kADT_UNICODE));
        return std::u16string(reinterpret_cast<const char16_t*>(data), bytes / 2);
    }
    // Answers {-1, -1} when the attribute fails or is not two 32-bit numbers, a pair no paper has;
    // {0, 0} is a real answer, given for an uncut book.
    std::pair<INT32, INT32> Dimension(const char* keyword, const char* option)
    {
        DWORD type = 0, size = 0;
        PBYTE data = nullptr;
        if (m_manager->GetOptionAttribute(keyword, option, "PaperDimension", &type, &data, &size) != S_OK ||
            !data || size != 8)
            return {-1, -1};
        INT32 pair[2];
        // Copied at once, since the source may be the table's shared buffer.
        std::memcpy(pair, data, sizeof pair);
        return {pair[0], pair[1]};
    }

    // Edited by tests before Build, which parses it anew each time; a later change has no effect
    // on the manager in use.
    std::string m_text = kDescription;
    HANDLE m_printer = nullptr;
    DEVMODEW m_devmode{};
    plvtest::CTableHelperUni m_uni;
    plvtest::CTableHelperPS m_ps;
    CMacros m_macros;
    std::unique_ptr<Zqpf::CDeviceDescription_PlugIn_bin> m_description;
    std::vector<BYTE> m_part;
    // Declared last and so destroyed first, before the description, the helpers and the buffers it
    // was given pointers to.
    std::unique_ptr<CPaperTableMgr> m_manager;
};

TEST_F(PaperFeaturesTest, FactoryDefaultsFollowTheCountry)
{
    // 593 falls in the gap between the Letter ranges 500-592 and 594-599, so it must give A4,
    // while its neighbour 594 gives Letter. The cover defaults to a larger sheet than the booklet:
    // A3, or Tabloid in a Letter country.
    struct Row
    {
        const char* country;
        const char* booklet;
        const char* cover;
    } rows[] = {
        {"49", "A4", "A3"}, {"1", "Letter", "Tabloid"}, {"593", "A4", "A3"}, {"594", "Letter", "Tabloid"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.country);
        // Set before Build, so that whatever the manager reads while it is initialised already
        // belongs to this country.
        PlvSetSetting("Locale_ICOUNTRY", row.country);
        Build();
        // The description's "*DefaultOption:" (A5, A3) gives way to the regional paper.
        EXPECT_EQ(FeatureText("BookletOutputPaperSize", "DefaultOption"), std::string(row.booklet) + '\0');
        // The factory default can be asked for under either name, and both have to agree.
        EXPECT_EQ(FeatureText("BookletOutputPaperSize", "*FactoryDefault:"), std::string(row.booklet) + '\0');
        EXPECT_EQ(FeatureText("CoverPaperSize", "DefaultOption"), std::string(row.cover) + '\0');
        // The two margin entries differ although the description gives "0" for both: the first
        // starts with the regional paper, the second starts out undefined.
        EXPECT_EQ(FeatureText("MarginsEntry1_PaperSize", "DefaultOption"), std::string(row.booklet) + '\0');
        EXPECT_EQ(FeatureText("MarginsEntry2_PaperSize", "DefaultOption"), std::string("NotDefined") + '\0');
    }
}

TEST_F(PaperFeaturesTest, CustomSizeLimitsFromTheDescriptionOrThePpd)
{
    // The PPD's parameters: width 100 to 300 mm, height 150 to 450 mm (micrometres).
    CUSTOMSIZEPARAM parameters[CUSTOMPARAM_MAX] = {{0, 100000, 300000}, {1, 150000, 450000}, {}, {}, {}};
    // Added to the PostScript helper alone, so the Unidrv row has no PPD limits to find.
    m_ps.Add("PageSize", {"A4", "CustomPageSize"});
    m_ps.optionAttributes[{"PageSize", "CustomPageSize", "ParamCustomPageSize"}] = {
        kADT_CUSTOMSIZEPARAMS, std::vector<BYTE>(reinterpret_cast<BYTE*>(parameters),
                                                 reinterpret_cast<BYTE*>(parameters) + sizeof parameters)};
    // The limits expected are in tenths of a millimetre: the PPD's 300000 becomes 3000 and its
    // 450000 becomes 4500. The width's minimum is 1000 in both sources, so the maxima are what
    // tells them apart. The versions 1.1996 and 1.1994 enclose the point where the source changes.
    struct Row
    {
        const char* name;
        bool unidrv;
        const char* version;
        const char* widthMin;
        const char* widthMax;
        const char* lengthMax;
    } rows[] = {
        {"Unidrv: the description", true, "1.0", "1000", "2970", "4320"},
        {"PostScript, description of 1.2: the description", false, "1.2", "1000", "2970", "4320"},
        {"PostScript, description of 1.1996: the description", false, "1.1996", "1000", "2970", "4320"},
        {"PostScript, description of 1.1994: the PPD", false, "1.1994", "1000", "3000", "4500"},
        {"PostScript, description of 1.1: the PPD", false, "1.1", "1000", "3000", "4500"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts again from the original text, because the search below looks for version 1.2.
        // After the first row has put in 1.0 it would find nothing, and replace would throw.
        m_text = kDescription;
        // 20 is the length of the text searched for, "*DXDSpecVersion: 1.2".
        m_text.replace(m_text.find("*DXDSpecVersion: 1.2"), 20,
                       std::string("*DXDSpecVersion: ") + row.version);
        Build(1, row.unidrv);
        // Makes sure the special class was created for this keyword; a plain feature could pass
        // the description rows by reading the values directly.
        ASSERT_NE(dynamic_cast<Zqpf::CFeature_CustomSize*>(m_manager->FindFeature("CustomPageWidth")),
                  nullptr);
        // Answered without a terminator.
        EXPECT_EQ(FeatureText("CustomPageWidth", "*MinValue:"), row.widthMin);
        EXPECT_EQ(FeatureText("CustomPageWidth", "*MaxValue:"), row.widthMax);
        EXPECT_EQ(FeatureText("CustomPageLength", "*MaxValue:"), row.lengthMax);
    }

    // No maximum in the description: no limits.
    m_text = kDescription;
    // Removes the whole line, 20 characters with its line break. Only the width has a maximum of
    // 2970, so the length keeps its limits.
    m_text.erase(m_text.find("    *MaxValue: 2970\n"), 20);
    Build();
    EXPECT_EQ(FeatureText("CustomPageWidth", "*MaxValue:"), "(failed)");
    // The minimum of 1000 is still in the description, but one limit without the other is not
    // answered.
    EXPECT_EQ(FeatureText("CustomPageWidth", "*MinValue:"), "(failed)");
    EXPECT_EQ(FeatureText("CustomPageLength", "*MinValue:"), "1480");
}

// The forms are measured against the limits of CustomPageWidth and CustomPageLength, 100 x 148 mm
// to 297 x 432 mm. ZQC_1 with 200 x 300 mm and ZQL_1 with 120 x 180 mm fit.
TEST_F(PaperFeaturesTest, OutputPaperListStartsWithSameAsPaperSize)
{
    CPaperTableMgr& manager = Build();
    ASSERT_NE(dynamic_cast<Zqpf::CFeature_OutputPaperSize*>(manager.FindFeature("OutputPaperSize")), nullptr);
    // Forms within the custom-size limits only (the banner is too large); the custom size never.
    EXPECT_EQ(Options("OutputPaperSize"),
              (std::vector<std::string>{"SameAsPaperSize", "A3", "A4", "A5", "Letter", "ZQC_1", "ZQL_1"}));

    // Papers the device cannot print onto are left out; the feature's own restriction applies
    // to the papers, and "SameAsPaperSize" still leads.
    m_macros.macros["@CM_PaperSize_Fixed_CannotOutput"] = {"A3"};
    // A3 is allowed here and still missing below, since the other macro rules it out; A4 is
    // missing because this list does not name it. The two forms stay although they are not named
    // either, so the restriction touches the fixed papers only.
    m_macros.macros["@CM_OutputPaperSize"] = {"A3", "A5", "Letter"};
    EXPECT_EQ(Options("OutputPaperSize"),
              (std::vector<std::string>{"SameAsPaperSize", "A5", "Letter", "ZQC_1", "ZQL_1"}));

    // Without the limits, or without the papers, there is no list.
    manager.failEnumeration = true;
    // Not through Options, which would report the expected failure as an error.
    std::vector<std::string> options;
    EXPECT_EQ(manager.GetOptionNames("OutputPaperSize", options, 0), E_FAIL);
}

TEST_F(PaperFeaturesTest, OutputPaperDefaultAndSameAsPaperSizeAttributes)
{
    Build();
    // The description gives "SameAsPaperSize", yet the regional paper is answered until the macro
    // below lists "SameAsPaperSize".
    EXPECT_EQ(FeatureText("OutputPaperSize", "DefaultOption"), std::string("A4") + '\0');
    m_macros.macros["@CM_OutputPaperSize"] = {"SameAsPaperSize", "A4"};
    EXPECT_EQ(FeatureText("OutputPaperSize", "DefaultOption"), std::string("SameAsPaperSize") + '\0');

    EXPECT_EQ(WideAttribute("OutputPaperSize", "SameAsPaperSize", "DisplayName"), u"Same as Paper Size");
    DWORD size = 0;
    EXPECT_EQ(WideAttribute("OutputPaperSize", "SameAsPaperSize", "FormName", &size),
              std::u16string(1, u'\0'))
        << "an empty name with its terminator";
    // Changed after Build: the size has to follow the paper selected at the moment of the query.
    m_manager->current = "Letter";
    EXPECT_EQ(Dimension("OutputPaperSize", "SameAsPaperSize"), std::make_pair(215900, 279400))
        << "the current paper's";
    // Other options are forwarded; fixed papers keep the description's name.
    EXPECT_EQ(WideAttribute("OutputPaperSize", "A5", "DisplayName"), u"A5 sheet");
    // The name of a fixed paper is requested as "DisplayNameBase", although the caller asked for
    // "DisplayName".
    EXPECT_EQ(m_manager->asked.back(), "A5 DisplayNameBase");
}

// Setting a form stores a checksum of its name next to the option, and reading compares it with
// the form's present name. A keyword such as ZQC_1 can thus not silently come to mean another
// form.
TEST_F(PaperFeaturesTest, OutputPaperFallsBackWhenItsFormChanges)
{
    CPaperTableMgr& manager = Build();
    ASSERT_EQ(manager.SetOptionString("OutputPaperSize", "ZQC_1"), S_OK);
    const std::u16string ticket = u"Ticket";
    // Taken over the 12 bytes of the name without a terminator, just as the table answers
    // "FormName".
    const WORD crc = Zqpf::CalcCRC16(reinterpret_cast<const BYTE*>(ticket.data()), UINT(ticket.size() * 2));
    EXPECT_EQ(Option("SelectedOutputFormCRC"), std::to_string(crc));
    EXPECT_EQ(Option("OutputPaperSize"), "ZQC_1");

    // The form behind ZQC_1 is now another one: the next read answers the factory default.
    manager.papers["ZQC_1"].formName = u"Ticket 2";
    EXPECT_EQ(Option("OutputPaperSize"), "A4");
    // Read a second time to see that the fallback lasts and the first read did not bring the old
    // form back.
    EXPECT_EQ(Option("OutputPaperSize"), "A4");

    // A Local form also keeps its size.
    ASSERT_EQ(manager.SetOptionString("OutputPaperSize", "ZQL_1"), S_OK);
    // Stored in micrometres, unchanged from the form's "PaperDimension".
    EXPECT_EQ(Option("SelectedLocalFormWidth"), "120000");
    EXPECT_EQ(Option("SelectedLocalFormLength"), "180000");
    EXPECT_EQ(Option("OutputPaperSize"), "ZQL_1");
}

// "INITIAL" in the older feature means that there is nothing to take over.
TEST_F(PaperFeaturesTest, OutputPaperTakesOverAnInheritedValueOnce)
{
    CPaperTableMgr& manager = Build();
    ASSERT_EQ(manager.SetOptionString("OldOutputPaper", "A5"), S_OK);
    EXPECT_EQ(Option("OutputPaperSize"), "A5");
    // Checked after the read above: the value has moved, and its source is back at "INITIAL".
    EXPECT_EQ(Option("OldOutputPaper"), "INITIAL");
    // With nothing left to inherit, a later choice must stand and not be replaced by A5 again.
    ASSERT_EQ(manager.SetOptionString("OutputPaperSize", "Letter"), S_OK);
    EXPECT_EQ(Option("OutputPaperSize"), "Letter");
}

TEST_F(PaperFeaturesTest, RenderModeReadsALocalFormAsTheCustomSize)
{
    CPaperTableMgr& manager = Build(0);
    ASSERT_EQ(manager.SetOptionString("OutputPaperSize", "ZQL_1"), S_OK);
    EXPECT_EQ(Option("OutputPaperSize"), "SpecifySize");
    // The size is that of the Local form, not the 0 x 0 the table holds for "SpecifySize".
    EXPECT_EQ(Dimension("OutputPaperSize", "SpecifySize"), std::make_pair(120000, 180000));
    Build(1);
    // Through m_manager, because the reference taken at the top died with the first manager. The
    // option is set again since Build also cleared the stored data.
    ASSERT_EQ(m_manager->SetOptionString("OutputPaperSize", "ZQL_1"), S_OK);
    EXPECT_EQ(Option("OutputPaperSize"), "ZQL_1") << "user-interface mode";
}

// The entry stores a number and translates it back to a paper on reading: the "*DdmMap:" number
// for a fixed paper, a code made from the name for a Common form, and 0 for "NotDefined".
TEST_F(PaperFeaturesTest, MarginEntryPapersStoreNumbers)
{
    CPaperTableMgr& manager = Build();
    ASSERT_NE(dynamic_cast<Zqpf::CFeature_MarginsPaperSize*>(manager.FindFeature("MarginsEntry2_PaperSize")),
              nullptr);
    // The Local form, the custom size and the oversized ZQC_2 are not offered.
    EXPECT_EQ(Options("MarginsEntry2_PaperSize"),
              (std::vector<std::string>{"NotDefined", "A3", "A4", "A5", "Letter", "ZQC_1"}));
    EXPECT_EQ(Option("MarginsEntry2_PaperSize"), "NotDefined");
    EXPECT_EQ(WideAttribute("MarginsEntry2_PaperSize", "NotDefined", "DisplayName"), u"Not Defined");

    auto* feature =
        dynamic_cast<Zqpf::CFeature_MarginsPaperSize*>(manager.FindFeature("MarginsEntry2_PaperSize"));
    const WORD code = feature->GetFormCode("ZQC_1");
    // Form codes start at 20000, which keeps them apart from small paper numbers such as the 11 of
    // A5.
    EXPECT_GE(code, 20000);
    // The display name "Ticket (200 x 300 mm)" up to its bracket; the space before the bracket
    // belongs to it.
    const std::u16string before = u"Ticket ";
    std::vector<BYTE> bytes(reinterpret_cast<const BYTE*>(before.c_str()),
                            reinterpret_cast<const BYTE*>(before.c_str()) + (before.size() + 1) * 2);
    // Here the terminator counts: 7 characters and the NUL make 16 bytes. The checksum of the
    // output paper leaves it out, so the two values cannot stand in for each other.
    const WORD crc = Zqpf::CalcCRC16(bytes.data(), UINT(bytes.size()));
    // A checksum under 20000 is lifted by 20000: 5 would become 20005. The highest such result,
    // 39999, still fits a WORD.
    EXPECT_EQ(code, crc >= 20000 ? crc : WORD(crc + 20000)) << "the name before the bracket and its NUL";

    struct Row
    {
        const char* option;
        std::string stored;
        const char* readBack;
    } rows[] = {
        {"A5", "11", "A5"},
        {"ZQC_1", std::to_string(code), "ZQC_1"},
        {"NotDefined", "0", "NotDefined"},
        {"A3", "0", "NotDefined"}, // a fixed paper without a *DdmMap: number
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        ASSERT_EQ(manager.SetOptionString("MarginsEntry2_PaperSize", row.option), S_OK);
        const char* stored = nullptr;
        // The qualified call skips the feature's own translation and shows the stored number;
        // Option below takes the normal way and gets the paper's name.
        ASSERT_EQ(static_cast<Zqpf::CFeature_PlugIn*>(feature)->CFeature_PlugIn::DoGetOption(&stored), S_OK);
        EXPECT_STREQ(stored, row.stored.c_str());
        EXPECT_EQ(Option("MarginsEntry2_PaperSize"), row.readBack);
    }

    // A form whose name has no bracket gets code 0 and reads back as "NotDefined"; a number no
    // paper has reads so too.
    manager.papers["ZQC_1"].displayName = u"Ticket";
    EXPECT_EQ(feature->GetFormCode("ZQC_1"), 0);
    EXPECT_EQ(feature->MarginsPaperToStoredValue("ZQC_1"), "0");
    // With nothing in front of the bracket there is no name to make a code from.
    manager.papers["ZQC_1"].displayName = u"(200 x 300 mm)";
    EXPECT_EQ(feature->GetFormCode("ZQC_1"), 0) << "a bracket that starts the name";
    // Written through the base class, so that the untranslated 42 is really what is stored.
    ASSERT_EQ(static_cast<Zqpf::CFeature_PlugIn*>(feature)->CFeature_PlugIn::DoSetOption("42", nullptr),
              S_OK);
    EXPECT_EQ(Option("MarginsEntry2_PaperSize"), "NotDefined");
}

TEST_F(PaperFeaturesTest, PreviewPaperLeavesOutLongPapersAndTheCustomSize)
{
    Build();
    // ZQC_2 is offered here although it exceeds the custom-size limits, which this list does not
    // apply.
    EXPECT_EQ(Options("wmPreviewPaperSize"),
              (std::vector<std::string>{"A3", "A4", "A5", "Letter", "ZQC_1", "ZQC_2", "ZQL_1"}));
    // Drops fixed papers and forms alike, unlike the output paper's own macro.
    m_macros.macros["@CM_PaperSize_LONGX"] = {"A3", "ZQC_2"};
    EXPECT_EQ(Options("wmPreviewPaperSize"),
              (std::vector<std::string>{"A4", "A5", "Letter", "ZQC_1", "ZQL_1"}));
}

TEST_F(PaperFeaturesTest, PerfectBindingSizes)
{
    // The finished size does not depend on where the description declares it: before the
    // features whose limits it takes, too.
    const std::string finishing = "*Feature: FinishingSize\n{\n";
    std::string first = kDescription;
    // The line break in the searched text keeps it from matching FinishingSizeWidth or
    // FinishingSizeLength.
    const size_t at = first.find(finishing);
    ASSERT_NE(at, std::string::npos);
    // Runs to the end of the text, which is right only as long as FinishingSize stays the last
    // feature in kDescription.
    const std::string block = first.substr(at);
    first.erase(at);
    // Now declared ahead of its limits, the cut method and the body paper, all of which it depends
    // on.
    first.insert(first.find("*Feature: FinishingSizeWidth\n"), block);
    for (const std::string& text : {std::string(kDescription), first}) {
        SCOPED_TRACE(text == first ? "declared before its limits" : "declared after its limits");
        m_text = text;
        // Each pass gets a fresh table, so the changed A4 width below does not reach the next one.
        CPaperTableMgr& manager = Build();
        m_macros.macros["@CM_BodyPaperSize"] = {"A4", "A5", "SpecifySize"};
        // Forms do not appear here, while the output paper's list keeps them under its macro.
        EXPECT_EQ(Options("BodyPaperSize"), (std::vector<std::string>{"A4", "A5", "SpecifySize"}));
        // A4 is measured by its nominal size; the others as "PaperSize" measures them.
        manager.papers["A4"].width = 209900;
        // 210000 comes from the dimensions text, 2100 times 100, and not from the table's 209900.
        EXPECT_EQ(Dimension("BodyPaperSize", "A4"), std::make_pair(210000, 297000));
        EXPECT_EQ(Dimension("BodyPaperSize", "A5"), std::make_pair(148000, 210000));

        // The finished size: the body paper less the trims, within the limits.
        struct Row
        {
            const char* name;
            const char* cut;
            const char* body;
            // Trims are micrometres, limits tenths of a millimetre. A4: 210000 - 2000 and 297000 -
            // 3000. A3: 295000 x 417000 is held to 209000 x 296000. A5 with three edges: 148000 -
            // 50000 = 98000 is raised to 100000, and 210000 - 500 = 209500 stays. "Auto" takes the
            // entered 2000 x 2900, here the defaults.
            std::pair<INT32, INT32> finished;
        } rows[] = {
            {"fore edge 2 mm, head 3 mm", "CutMinForeEdge", "A4", {208000, 294000}},
            {"width held to its maximum", "CutMinForeEdge", "A3", {209000, 296000}},
            {"width raised to its minimum", "CutMinThreeEdges", "A5", {100000, 209500}},
            {"entered", "Auto", "A4", {200000, 290000}},
            {"no cut", "NoCut", "A4", {0, 0}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            ASSERT_EQ(manager.SetOptionString("CutMethod", row.cut), S_OK);
            // A3 can be set although the macro above does not list it.
            ASSERT_EQ(manager.SetOptionString("BodyPaperSize", row.body), S_OK);
            EXPECT_EQ(Dimension("FinishingSize", "SpecifySize"), row.finished);
        }
    }
    DWORD size = 0;
    // The length 14 is given because the constructor would otherwise stop at the NUL: 13
    // characters and the terminator, 28 bytes.
    EXPECT_EQ(WideAttribute("FinishingSize", "SpecifySize", "DisplayName", &size),
              std::u16string(u"Finished Size\0", 14));
    EXPECT_EQ(size, 28u) << "with the terminator";
}

} // namespace

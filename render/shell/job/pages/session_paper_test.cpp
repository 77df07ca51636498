#include "render/shell/job/pages/session_paper.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/devdata/XLDddNodes.h"
#include "render/shell/bridges/oem_bridges.h"
#include "render/engine/flow/XLFlow.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/pclxl_decoder.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/model/testing/CTableModelMgr.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace {

using SessionPaperOptions = std::vector<std::pair<const char*, const char*>>;

// A table model that also lists the papers and answers feature attributes.
class CPaperTable : public plvtest::CTableModelMgr
{
public:
    std::vector<std::string> papers;
    std::map<std::pair<std::string, std::string>, std::list<std::string>> featureTexts;

    HRESULT GetOptionNames(const std::string& keyword, std::vector<std::string>& names, DWORD) override
    {
        if (keyword != "PaperSize") return E_FAIL;
        names = papers;
        return S_OK;
    }
    HRESULT GetFeatureAttributeString(const std::string& keyword, const std::string& attribute,
                                      std::list<std::string>& values) override
    {
        const auto found = featureTexts.find({keyword, attribute});
        if (found == featureTexts.end()) return E_FAIL;
        values.insert(values.end(), found->second.begin(), found->second.end());
        return S_OK;
    }
    void Paper(const std::string& name, const std::string& code, INT32 width, INT32 height)
    {
        papers.push_back(name);
        texts[{"PaperSize", name, "*DdmMap:"}] = {code};
        texts[{"PaperSize", name, "PaperDimension"}] = {std::to_string(width), std::to_string(height)};
    }
};

// The sample model's papers as the paper utility answers them: the code of the current paper
// (the option's "*DdmMap:"; 256 for the size the user gives), its dimension and imageable area in
// micrometres, the paper found again by its dimension, and the output paper's code.
TEST(PaperUtility, SampleModelPapers)
{
    plvtest::CSampleDdm sample;
    ASSERT_TRUE(sample.Build());
    Zqpf::CDeviceModelMgrDdm& model = sample.Manager();
    const CVZJPaperUtility paper(&model);
    struct Row
    {
        const char* option;
        WORD code;
        LONG width, height; // micrometres
    } rows[] = {
        {"A3", 8, 297000, 420000},      {"A4", 9, 210000, 297000},     {"A5", 11, 148000, 210000},
        {"B4", 12, 257000, 364000},     {"B5", 13, 182000, 257000},    {"Letter", 1, 215900, 279400},
        {"Legal", 5, 215900, 355600},   {"Ledger", 3, 279400, 431800},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.option);
        ASSERT_EQ(model.SetOptionString("PaperSize", row.option), S_OK);
        EXPECT_EQ(paper.GetPaperSizeCode(), row.code);
        LONG width = 0, height = 0;
        ASSERT_TRUE(paper.GetPaperDimension(row.option, &width, &height));
        EXPECT_NEAR(width, row.width, 100);
        EXPECT_NEAR(height, row.height, 100);
        EXPECT_EQ(paper.FindPaperSizeByDimension(width, height), row.code);
        // The area keeps 198 master units (4.19 mm) from every edge; top and bottom upward.
        LONG left = 0, top = 0, right = 0, bottom = 0;
        ASSERT_TRUE(paper.GetImageableArea(row.option, &left, &top, &right, &bottom));
        EXPECT_NEAR(left, 4191, 30);
        EXPECT_NEAR(bottom, 4191, 30);
        EXPECT_NEAR(right, width - 4191, 30);
        EXPECT_NEAR(top, height - 4191, 30);
        // A paper of the printer is printed on its spooler form.
        EXPECT_FALSE(paper.GetFormName(row.option).empty());
        // The output paper follows the paper.
        EXPECT_EQ(paper.GetOutputPaperSizeCode(), kOemPaperNoOutputSize);
    }
    LONG width = 0, height = 0;
    // A size no paper has is found as none; an unknown paper has no dimension.
    EXPECT_EQ(paper.FindPaperSizeByDimension(150000, 250000), 0);
    EXPECT_EQ(paper.FindPaperSizeByDimension(211000, 297000), 0);
    EXPECT_FALSE(paper.GetPaperDimension("Folio", &width, &height));
    EXPECT_FALSE(paper.GetPaperDimension(nullptr, &width, &height));
    // The default paper and its code.
    WORD code = 0;
    std::string keyword;
    ASSERT_TRUE(paper.GetDefaultPaperSize(&code, &keyword));
    EXPECT_EQ(code, 9);
    EXPECT_EQ(keyword, "A4");
}

TEST(PaperUtility, DimensionSearchTolerance)
{
    CPaperTable table;
    table.Paper("Odd", "256", 210000, 297000); // a number that stands for no paper
    table.Paper("Letterish", "0x10", 215900, 279400);
    table.Paper("A4", "9", 210000, 297000);
    const CVZJPaperUtility paper(&table);
    struct Row
    {
        LONG width, height;
        WORD code;
    } rows[] = {
        {210000, 297000, 9},  {210999, 297000, 9}, {209001, 296001, 9}, {211000, 297000, 0},
        {210000, 296000, 0},  {215900, 279400, 16}, {216899, 278401, 16}, {0, 0, 0},
    };
    for (const Row& row : rows)
        EXPECT_EQ(paper.FindPaperSizeByDimension(row.width, row.height), row.code) << row.width << " x " << row.height;
    // The current paper's code: "0x" hexadecimal or decimal, 0 for a text that is no number.
    struct CodeRow
    {
        const char* text;
        WORD code;
    } codes[] = {{"0x10", 16}, {"12", 12}, {"twelve", 0}, {"", 0}};
    for (const CodeRow& row : codes) {
        table.options["PaperSize"] = "Letterish";
        table.texts[{"PaperSize", "Letterish", "*DdmMap:"}] = {row.text};
        EXPECT_EQ(paper.GetPaperSizeCode(), row.code) << row.text;
    }
    table.options.erase("PaperSize");
    EXPECT_EQ(paper.GetPaperSizeCode(), 0);
    // The output paper: "INITIAL" is 267, the user's size 256, another the paper's number.
    table.options["OutputPaperSize"] = "INITIAL";
    EXPECT_EQ(paper.GetOutputPaperSizeCode(), kOemPaperNoOutputSize);
    table.options["OutputPaperSize"] = "SpecifySize";
    EXPECT_EQ(paper.GetOutputPaperSizeCode(), kOemPaperUserSize);
    table.options["OutputPaperSize"] = "A4";
    EXPECT_EQ(paper.GetOutputPaperSizeCode(), 9);
    // An output paper of its own dimension, else the paper's of that name.
    table.texts[{"OutputPaperSize", "A4", "PaperDimension"}] = {"100", "200"};
    LONG width = 0, height = 0;
    ASSERT_TRUE(paper.GetOutputPaperDimension("A4", &width, &height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(LONG{100}, LONG{200}));
    ASSERT_TRUE(paper.GetOutputPaperDimension("Letterish", &width, &height));
    EXPECT_EQ(std::make_pair(width, height), std::make_pair(LONG{215900}, LONG{279400}));
    // Form names only for form types 0 and 1.
    for (const auto& [type, name] : {std::pair{"0", u"Form A"}, {"1", u"Form A"}, {"2", u""}}) {
        table.texts[{"PaperSize", "A4", "FormType"}] = {type};
        table.texts[{"PaperSize", "A4", "FormName"}] = {"Form A"};
        EXPECT_EQ(paper.GetFormName("A4"), std::u16string(name)) << type;
    }
}

// The margins record: the general margins with paper code 256, or those of the first entry that
// names the current paper while the per-paper switch is on; a margin that cannot be read zeroes
// the record.
TEST(PaperUtility, MarginSelection)
{
    struct Row
    {
        const char* name;
        const char* perPaper;
        std::vector<std::pair<int, const char*>> entries; // entry number, the paper it names
        const char* missing;                              // a margin setting the model lacks
        bool answer;
        XLMarginsRecord record;
    } rows[] = {
        {"general", "Off", {{3, "A4"}}, nullptr, true, {9, 256, 10, 11, 12, 13}},
        {"entry 3", "On", {{1, "NotDefined"}, {2, "A3"}, {3, "A4"}, {4, "A4"}}, nullptr, true, {9, 9, 31, 32, 33, 34}},
        {"no entry of the paper", "On", {{2, "A3"}}, nullptr, true, {9, 256, 10, 11, 12, 13}},
        {"missing Margins_Top", "Off", {}, "Margins_Top", false, {}},
        {"missing entry margin", "On", {{3, "A4"}}, "MarginsEntry3_Bottom", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CPaperTable table;
        table.options = {{"PaperSize", "A4"}, {"dmPaperSize", "9"}, {"SpecifyMargins", "On"},
                         {"SpecifyMarginsPaperSize", row.perPaper}, {"Margins_Left", "10"},
                         {"Margins_Right", "11"}, {"Margins_Top", "12"}, {"Margins_Bottom", "13"}};
        table.texts[{"PaperSize", "A4", "*DdmMap:"}] = {"9"};
        for (int entry = 1; entry <= 6; ++entry) {
            const std::string prefix = "MarginsEntry" + std::to_string(entry) + "_";
            table.options[prefix + "PaperSize"] = "NotDefined";
            int value = entry * 10;
            for (const char* side : {"Left", "Right", "Top", "Bottom"}) table.options[prefix + side] = std::to_string(++value);
        }
        for (const auto& [entry, named] : row.entries)
            table.options["MarginsEntry" + std::to_string(entry) + "_PaperSize"] = named;
        if (row.missing) table.options.erase(row.missing);
        const CVZJPaperUtility paper(&table);
        EXPECT_TRUE(paper.IsSpecifyMarginsOn());
        XLMarginsRecord record{1, 1, 1, 1, 1, 1};
        EXPECT_EQ(paper.GetPaperSelection(&record), row.answer);
        EXPECT_EQ(std::memcmp(&record, &row.record, sizeof record), 0)
            << record.devmodePaper << " " << record.paperCode << " " << record.left << " " << record.right << " "
            << record.top << " " << record.bottom;
        table.options["SpecifyMargins"] = "Off";
        EXPECT_FALSE(paper.IsSpecifyMarginsOn());
    }
}

// The bridges without a plug-in PDEV or model answer their defaults and touch nothing else.
TEST(PaperUtility, BridgesWithoutModel)
{
    char keyword[8] = "xxxxxxx";
    EXPECT_EQ(OemGetDefaultPaperSize(nullptr, keyword, sizeof keyword), kOemPaperDefaultCode);
    EXPECT_STREQ(keyword, "A4");
    char small[2] = {'x', 'x'};
    EXPECT_EQ(OemGetDefaultPaperSize(nullptr, small, sizeof small), kOemPaperDefaultCode);
    EXPECT_EQ(small[0], 'x');
    XLMarginsRecord margins{1, 2, 3, 4, 5, 6};
    EXPECT_EQ(OemGetMarginsPaperInfo(nullptr, &margins), 0);
    EXPECT_EQ(margins.bottom, 6);
    LONG a = 0, b = 0, c = 0, d = 0;
    EXPECT_EQ(OemGetImageableArea(nullptr, "A4", &a, &b, &c, &d), 0);
    EXPECT_EQ(OemGetPaperDimension(nullptr, "A4", &a, &b), 0);
    EXPECT_EQ(CVZJPaperUtility(nullptr).GetPaperSizeCode(), 0);
}

// What the page header tells the printer of a paper: a standard paper by its entry's media code,
// a paper of its own size (the user's size, or none the entry has) by its size, A4's size as A4.
TEST(PaperUtility, QueryPaperSize)
{
    XLDddPaperNode a4{};
    a4.paperClass = 0;
    a4.ranges[0] = XLDddRange{{2100, 2100}, {2970, 2970}};
    a4.firstAttribute = 2;
    XLDddPaperNode custom{};
    custom.paperClass = 1;
    custom.ranges[0] = XLDddRange{{900, 3200}, {1480, 4572}};
    custom.firstAttribute = 96;
    struct Row
    {
        const char* name;
        const XLDddPaperNode* entry;
        WORD width, height;
        BYTE code;
        WORD size[2];
    } rows[] = {
        {"A4", &a4, 2100, 2970, 2, {0, 0}},
        {"a form on the A4 entry", &a4, 2000, 2970, kXLCustomMediaSize, {2000, 2970}},
        {"user size", &custom, 1500, 2500, kXLCustomMediaSize, {1500, 2500}},
        {"user size of A4", &custom, 2100, 2970, kXLMediaSizeA4, {0, 0}},
        {"no entry", nullptr, 1000, 1480, kXLCustomMediaSize, {1000, 1480}},
    };
    for (const Row& row : rows) {
        XLPaperRecord paper{};
        paper.width = row.width;
        paper.height = row.height;
        BYTE code = 0xEE;
        WORD size[2] = {9, 9};
        ASSERT_EQ(XLQueryPaperSize(&paper, row.entry, &code, size), 0) << row.name;
        EXPECT_EQ(code, row.code) << row.name;
        EXPECT_EQ(size[0], row.size[0]) << row.name;
        EXPECT_EQ(size[1], row.size[1]) << row.name;
    }
    BYTE code = 0;
    WORD size[2] = {};
    EXPECT_EQ(XLQueryPaperSize(nullptr, &a4, &code, size), -1);
}

class SessionPaperJob : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_sample.Build()); }

    // One empty page through the hooks with `options` set; `inspect` sees the context after the
    // session started.
    std::vector<BYTE> Print(const std::string& name, const SessionPaperOptions& options,
                            const std::function<void(XLPDEV*)>& inspect = {})
    {
        for (const auto& [feature, option] : options)
            EXPECT_EQ(m_sample.Manager().SetOptionString(feature, option), S_OK) << feature << " " << option;
        plvrendertest::CPrintedJob job = plvrendertest::PrintPages(
            &m_sample.Manager(), m_sample.Printer(), name, {[&](SURFOBJ*, XLPDEV* pdev) {
                EXPECT_EQ(XLEnsurePageStarted(pdev), 0);
                if (inspect) inspect(pdev);
            }});
        m_path = job.path;
        return job.bytes;
    }

    plvtest::CSampleDdm m_sample;
    std::string m_path;
};

// The paper and the tray a job asks for reach the page header: the media size (or the custom
// size in millimetres) and the media source of the device data's tray, and the interpreter
// renders a page of that size.
TEST_F(SessionPaperJob, PageHeaderCarriesPaperAndSource)
{
    constexpr WORD kMediaSize = 0x25, kMediaSource = 0x26, kCustomMediaSize = 0x2F;
    struct Row
    {
        const char* name;
        SessionPaperOptions options;
        int mediaSize;          // -1: a custom size
        double custom[2];       // millimetres
        int mediaSource;
        unsigned pixels[2];     // the rendered page at 150 dpi
    } rows[] = {
        {"A4 automatic", {}, 2, {}, 1, {1240, 1754}},
        {"A3 tray 2", {{"PaperSize", "A3"}, {"InputBin", "Tray2"}}, 5, {}, 5, {1754, 2480}},
        {"Letter tray 1", {{"PaperSize", "Letter"}, {"InputBin", "Tray1"}}, 0, {}, 4, {1275, 1650}},
        {"A5 bypass", {{"PaperSize", "A5"}, {"InputBin", "BypassTray"}}, 16, {}, 3, {874, 1240}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        XLSessionPaper paper{};
        const std::vector<BYTE> bytes =
            Print(std::string("paper-") + row.name + ".prn", row.options, [&](XLPDEV* pdev) { paper = pdev->sessionPaper; });
        const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(bytes);
        ASSERT_TRUE(decoded.ok) << decoded.error;
        const std::vector<BYTE> ops = plvrendertest::Operators(decoded);
        size_t begin = 0;
        while (begin < ops.size() && ops[begin] != 0x43) ++begin;
        ASSERT_LT(begin, ops.size());
        int size = -1, source = -1;
        std::vector<double> custom;
        for (const auto& [attr, value] : plvrendertest::AttributesBefore(decoded, begin)) {
            if (attr == kMediaSize) size = static_cast<int>(value.numbers.at(0));
            if (attr == kMediaSource) source = static_cast<int>(value.numbers.at(0));
            if (attr == kCustomMediaSize) custom = value.numbers;
        }
        EXPECT_EQ(size, row.mediaSize);
        EXPECT_EQ(source, row.mediaSource);
        if (row.mediaSize < 0) {
            ASSERT_EQ(custom.size(), 2u);
            EXPECT_NEAR(custom[0], row.custom[0], 0.05);
            EXPECT_NEAR(custom[1], row.custom[1], 0.05);
        }
        // The session's papers: the logical paper is the sheet's here, its margins the offsets.
        EXPECT_EQ(paper.sheet.width, paper.logical.width);
        EXPECT_EQ(paper.sheet.height, paper.logical.height);
        EXPECT_EQ(paper.logical.flag, 1);
        EXPECT_EQ(paper.sheetLandscape, 0);
        EXPECT_EQ(paper.logical.marginLeft, paper.logical.offsetLeft);
        EXPECT_EQ(paper.logical.marginLeft + paper.logical.printableWidth + paper.logical.marginRight,
                  paper.logical.width);
        EXPECT_EQ(paper.logicalCustom, row.mediaSize < 0 ? 1 : 0);
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u);
        EXPECT_NEAR(rendering.pages[0].width, row.pixels[0], 1u);
        EXPECT_NEAR(rendering.pages[0].height, row.pixels[1], 1u);
    }
}

// Borderless printing gives the papers no margins; the user's margins replace the logical
// paper's only when they leave room for the page.
TEST_F(SessionPaperJob, BorderlessAndUserMargins)
{
    XLSessionPaper paper{};
    (void)Print("borderless.prn", {{"Margins", "None"}}, [&](XLPDEV* pdev) {
        paper = pdev->sessionPaper;
        XLJobSettings settings = pdev->docSettings;
        settings.option383 = 0;
        settings.option387 = 1;
        pdev->marginsGiven = 1;
        XLPaperRecord logical{};
        LONG landscape = 0, custom = 0;
        pdev->margins = XLMarginsRecord{9, 256, 100, 110, 120, 130};
        ASSERT_EQ(XLComputeLogicalPaper(pdev, &settings, &logical, &landscape, &custom), 0);
        EXPECT_EQ(logical.marginLeft, 100);
        EXPECT_EQ(logical.marginBottom, 130);
        pdev->margins = XLMarginsRecord{9, 256, 1000, 1100, 100, 100};
        ASSERT_EQ(XLComputeLogicalPaper(pdev, &settings, &logical, &landscape, &custom), 0);
        EXPECT_EQ(logical.marginLeft, logical.offsetLeft);
        EXPECT_EQ(XLComputeLogicalPaper(nullptr, &settings, &logical, &landscape, &custom), -1);
        EXPECT_EQ(XLGetPaperGeometry(pdev, nullptr, &logical), -1);
    });
    EXPECT_EQ(paper.logical.offsetLeft, 0);
    EXPECT_EQ(paper.logical.printableWidth, paper.logical.width);
    EXPECT_EQ(paper.logical.marginRight, 0);
    EXPECT_EQ(paper.sheet.offsetTop, 0);
    EXPECT_EQ(paper.sheet.printableHeight, paper.sheet.height);
    EXPECT_EQ(paper.sheet.marginBottom, 0);
}

// The media source rules: parameter 13, or 265 as its rule says; a separator sheet first; the
// first source kept for N-up sheets.
TEST_F(SessionPaperJob, MediaSourceRules)
{
    (void)Print("sources.prn", {}, [&](XLPDEV* pdev) {
        struct Row
        {
            const char* name;
            DWORD p13, p265, p457;
            LONG separatorMode;
            WORD duplex, pagesPerSheet;
            std::vector<WORD> sides; // the source of each side chosen in turn
            LONG separatorAfter;
        } rows[] = {
            {"tray 2", 258, 0, 0, 0, 1, 1, {258, 258}, 0},
            {"from 265", 15, 259, 0, 0, 1, 1, {259, 259}, 0},
            {"rule 2 takes 265", 258, 260, 2, 0, 1, 1, {260, 260}, 0},
            {"rule 2 back to 13", 257, 258, 2, 0, 1, 1, {257}, 0},
            {"separator one-sided", 258, 0, 0, 1, 1, 1, {4, 258}, 0},
            {"separator two-sided", 258, 0, 0, 1, 2, 1, {4, 4, 258}, 0},
            {"separator dropped with 265", 15, 259, 0, 1, 1, 1, {259}, 0},
            {"N-up keeps the first source", 258, 0, 0, 0, 1, 4, {258}, 0},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            pdev->overrides[0] = XLParamOverride{1, 13, kXLTypeShort, row.p13};
            pdev->overrides[1] = XLParamOverride{1, 265, kXLTypeUShort, row.p265};
            pdev->overrides[2] = XLParamOverride{1, 457, kXLTypeByte, row.p457};
            XLJobSettings settings = pdev->docSettings;
            settings.separatorMode = row.separatorMode;
            settings.separatorTray = 4;
            settings.duplexMode = row.duplex;
            settings.pagesPerSheet = row.pagesPerSheet;
            settings.bookletCover = 0;
            pdev->sessionPaper.sidesChosen = 0;
            for (WORD expected : row.sides) {
                WORD source = 0;
                ASSERT_EQ(XLChooseMediaSource(pdev, &settings, &source), 0);
                EXPECT_EQ(source, expected);
            }
            EXPECT_EQ(settings.separatorMode, row.separatorAfter);
            if (row.pagesPerSheet > 1) {
                pdev->overrides[0].value = 260;
                WORD source = 0;
                ASSERT_EQ(XLChooseMediaSource(pdev, &settings, &source), 0);
                EXPECT_EQ(source, 258);
            }
        }
        pdev->overrides[0] = pdev->overrides[1] = pdev->overrides[2] = XLParamOverride{};
        LONG flag = 0;
        EXPECT_EQ(XLQueryDevice(pdev, kXLQuerySourceRule, &flag), 0);
        EXPECT_EQ(flag, 1);
        BYTE code = 0;
        EXPECT_EQ(XLGetTrayMediaCode(pdev, 258, &code), 0);
        EXPECT_EQ(code, 5);
        EXPECT_EQ(XLGetTrayMediaCode(pdev, 999, &code), -1);
    });
}

} // namespace

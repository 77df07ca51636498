#include "render/shell/job/pages/form_overlay.h"

#include "render/engine/XLPDEV.h"
#include "render/engine/flow/XLFlow.h"
#include "render/engine/stream/XLPageSetup.h"
#include "render/engine/stream/XLStream.h"
#include "render/shell/plugin/COemPDEVUni.h"
#include "render/shell/hooks/draw_hooks.h"
#include "render/shell/hooks/oem_hooks.h"

#include "render/testhelpers/interpreter.h"
#include "render/testhelpers/job_runner.h"
#include "render/testhelpers/pclxl_decoder.h"
#include "render/testhelpers/table_settings.h"

#include "framework/ddm/testhelpers/ddm_models.h"
#include "framework/foundation/strings.h"

#include "platform/ddi_draw.h"
#include "platform/ddi_text.h"
#include "platform/gdi/font_file.h"
#include "platform/gdi/installed_fonts.h"
#include "platform/paths.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace plvformoverlaytest {
namespace {

using Bytes = std::vector<BYTE>;

constexpr BYTE kOpRectangle = 0xA0;
constexpr BYTE kOpBeginFontHeader = 0x4F;
constexpr WORD kAttrBoundingBox = 0x42;
constexpr int kRenderDpi = 75;

// A mark 150 dots wide at `left` (600 dpi), from 600 to 900 dots down.
void Mark(XLPDEV* pdev, SHORT left)
{
    EXPECT_EQ(XLPutBox(pdev, left, 600, static_cast<SHORT>(left + 150), 900), 0);
    EXPECT_EQ(XLPutAttrId(pdev, kAttrBoundingBox), 0);
    EXPECT_EQ(XLPutByte(pdev, kOpRectangle), 0);
}

// The left edges (600 dpi, to the nearest 600 dots) of the marks on a rendered page, from the
// columns that hold ink in the band of the marks.
std::vector<int> MarksOf(const plvrendertest::CRenderedPage& page)
{
    std::vector<int> lefts;
    const unsigned row = static_cast<unsigned>(750.0 * kRenderDpi / 600);
    bool inMark = false;
    for (unsigned x = 0; x < page.width; ++x) {
        const unsigned char* p = page.image.At(x, row);
        const bool ink = p[0] < 128 && p[1] < 128 && p[2] < 128;
        if (ink && !inMark)
            lefts.push_back(static_cast<int>(std::lround(x * 600.0 / kRenderDpi / 600) * 600));
        inMark = ink;
    }
    return lefts;
}

using CDraw = std::function<void(SURFOBJ*, XLPDEV*)>;

constexpr MIX kCopyPen = R2_COPYPEN | (R2_COPYPEN << 8);
constexpr ULONG kPatCopy = 0xF0F0;

// A box of one colour (0x00RRGGBB), filled through the bit-block hook as the engine fills it.
void Fill(SURFOBJ* surface, RECTL box, ULONG color)
{
    BRUSHOBJ* brush = PlvBrushCreateSolid(color);
    EXPECT_TRUE(OEMBitBlt(surface, nullptr, nullptr, nullptr, nullptr, &box, nullptr, nullptr, brush, nullptr, kPatCopy));
    PlvBrushDelete(brush);
}

// A line of text in a DejaVu face (its outlines downloaded with the page), `em` dots high, its
// glyphs placed by the face's own advances from `origin` on the baseline.
void Write(SURFOBJ* surface, const char* file, const WCHAR* family, const std::u16string& text, double em,
           POINTL origin, ULONG color)
{
    const std::string path = PlvDejaVuFolder() + "/" + file;
    const std::shared_ptr<CFontFile> face = CFontFile::Open(path);
    ASSERT_TRUE(face) << path;
    const double scale = em / face->Metrics().unitsPerEm;
    FONTOBJ* font = PlvFontCreate(path.c_str(), family, XFORML{float(scale), 0, 0, float(scale), 0, 0}, FO_TYPE_TRUETYPE, 1);
    ASSERT_NE(font, nullptr);
    std::vector<HGLYPH> glyphs;
    std::vector<POINTL> positions;
    double pen = 0;
    for (char16_t c : text) {
        glyphs.push_back(face->GlyphIndex(c));
        positions.push_back(POINTL{origin.x + LONG(std::lround(pen * scale)), origin.y});
        pen += face->AdvanceUnits(glyphs.back());
    }
    const RECTL box{origin.x, LONG(origin.y - em), LONG(origin.x + pen * scale), LONG(origin.y + em / 4)};
    STROBJ* str = PlvStrCreate(font, glyphs.data(), positions.data(), ULONG(glyphs.size()),
                               reinterpret_cast<const WCHAR*>(text.c_str()), SO_HORIZONTAL, 0, box, 0);
    EXPECT_NE(str, nullptr);
    BRUSHOBJ* brush = PlvBrushCreateSolid(color);
    if (str) {
        EXPECT_TRUE(
            OEMTextOut(surface, str, font, nullptr, nullptr, nullptr, brush, nullptr, nullptr, kCopyPen));
    }
    PlvBrushDelete(brush);
    PlvStrDelete(str);
    PlvFontDelete(font);
}

bool IsWhite(const unsigned char* p)
{
    return p[0] == 255 && p[1] == 255 && p[2] == 255;
}

// How a page drawn over the form looks where the page leaves the paper white: the form's
// pixels; everywhere else the page's own. The pixels that differ from that, and the pixels of
// the form that show.
struct COverlayCheck
{
    unsigned long wrong = 0;
    unsigned long formShown = 0;
};
COverlayCheck CheckOverlay(const plvrendertest::CRgbImage& page, const plvrendertest::CRgbImage& form,
                           const plvrendertest::CRgbImage& overlaid)
{
    COverlayCheck check;
    if (page.width != overlaid.width || page.height != overlaid.height || form.width != page.width ||
        form.height != page.height) {
        check.wrong = ~0ul;
        return check;
    }
    for (unsigned y = 0; y < page.height; ++y)
        for (unsigned x = 0; x < page.width; ++x) {
            const unsigned char* own = page.At(x, y);
            const unsigned char* expected = IsWhite(own) ? form.At(x, y) : own;
            const unsigned char* got = overlaid.At(x, y);
            if (!std::equal(expected, expected + 3, got)) ++check.wrong;
            else if (IsWhite(own) && !IsWhite(got)) ++check.formShown;
        }
    return check;
}

class XLFormOverlayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_sample.Build());
        std::filesystem::remove_all(m_folder);
        m_windowsFolder = PlvWindowsPath(m_folder.string());
    }
    void Set(const char* feature, const std::string& option)
    {
        ASSERT_EQ(m_sample.Manager().SetOptionString(feature, option), S_OK) << feature << " " << option;
    }

    // A job of pages with a mark each at `lefts[i]`; the job's bytes, its end's answer in *ended.
    Bytes Print(const std::string& name, const std::vector<SHORT>& lefts, bool* ended)
    {
        std::vector<CDraw> pages;
        for (SHORT left : lefts)
            pages.push_back([left](SURFOBJ*, XLPDEV* pdev) {
                EXPECT_EQ(XLEnsurePageStarted(pdev), 0);
                Mark(pdev, left);
            });
        return Print(name, pages, ended);
    }
    // A job of pages drawn by `pages`, one a page.
    Bytes Print(const std::string& name, const std::vector<CDraw>& pages, bool* ended)
    {
        plvrendertest::CDeviceContext dc(&m_sample.Manager(), m_sample.Printer());
        XLPDEV* pdev = dc.Context();
        EXPECT_NE(pdev, nullptr);
        if (!pdev) return {};
        plvrendertest::CSpoolJob job(m_sample.Printer(), name);
        EXPECT_TRUE(OEMStartDoc(dc.Surface(), u"Forms", job.Id()));
        for (const CDraw& draw : pages) {
            EXPECT_TRUE(OEMStartPage(dc.Surface()));
            draw(dc.Surface(), pdev);
            EXPECT_TRUE(OEMSendPage(dc.Surface()));
        }
        *ended = OEMEndDoc(dc.Surface(), 0) != FALSE;
        m_request = *XLLastFormOverlayRequest(pdev);
        dc.Disable();
        m_path = job.Path();
        return job.Finish();
    }

    // Prints a registration job whose first page is the form "Letterhead" (a mark at 3000 dots).
    void RegisterForm()
    {
        Set("JobType", "Form");
        Set("FormFolderPath", Zqpf::WStringToUtf8(m_windowsFolder));
        Set("FormName", "Letterhead");
        bool ended = false;
        const Bytes spooled = Print("form-register.prn", {3000, 600}, &ended);
        EXPECT_TRUE(ended);
        EXPECT_TRUE(spooled.empty()) << "the form goes into its file, not to the printer";
        Set("JobType", "NormalPrint");
    }

    plvtest::CSampleDdm m_sample;
    const std::filesystem::path m_folder =
        std::filesystem::path(plvrendertest::TestOutputPath("forms")) / "Forms";
    std::u16string m_windowsFolder;
    std::string m_path;
    XLFormOverlayRequest m_request{};
};

// A registration job writes the drawing of its first page into the form folder under the
// name the settings give, with the stream header line: no job header, session, page framing
// or trailer. Printed as the overlay of a later job, the form is defined once as the stream
// "MACRO" and drawn on every page under the page's own marks.
TEST_F(XLFormOverlayTest, ARegisteredFormIsDrawnOnEveryPage)
{
    ASSERT_NO_FATAL_FAILURE(RegisterForm());
    const std::filesystem::path formFile = m_folder / "Letterhead.frm";
    ASSERT_TRUE(std::filesystem::exists(formFile));
    const Bytes form = plvrendertest::ReadFileBytes(formFile.string());
    const std::string text(form.begin(), form.end());
    EXPECT_EQ(text.rfind(") HP-PCL XL;", 0), 0u);
    EXPECT_EQ(text.find("@PJL"), std::string::npos);
    // Framed as a job is, for the decoder.
    const std::string framed = "@PJL ENTER LANGUAGE=PCLXL\n" + text + "\x1B%-12345X";
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(Bytes(framed.begin(), framed.end()));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const Bytes formOps = plvrendertest::Operators(decoded);
    for (BYTE op : {kXLOpBeginSession, kXLOpEndSession, kXLOpBeginPage, kXLOpEndPage, kXLOpOpenDataSource})
        EXPECT_EQ(std::count(formOps.begin(), formOps.end(), op), 0) << int(op);
    EXPECT_EQ(std::count(formOps.begin(), formOps.end(), kOpRectangle), 1) << "the first page only";

    Set("FormOverlay", "On");
    Set("FormOverlayName", "Letterhead");
    Set("FormFolderPath", Zqpf::WStringToUtf8(m_windowsFolder));
    for (const char* color : {"Auto", "Gray"}) {
        SCOPED_TRACE(color);
        Set("OutputColor", color);
        bool ended = false;
        const Bytes job = Print(std::string("form-overlay-") + color + ".prn", {600, 1200, 1800}, &ended);
        EXPECT_TRUE(ended);
        const plvrendertest::CXLDecoded overlaid = plvrendertest::DecodeJob(job);
        ASSERT_TRUE(overlaid.ok) << overlaid.error;
        const Bytes ops = plvrendertest::Operators(overlaid);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpBeginStream), 1);
        EXPECT_EQ(std::count(ops.begin(), ops.end(), kXLOpExecStream), 3);
        const plvrendertest::CRendering rendering = plvrendertest::RenderJob(m_path, kRenderDpi);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 3u);
        const int own[] = {600, 1200, 1800};
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(MarksOf(rendering.pages[i]), (std::vector<int>{own[i], 3000})) << "page " << i;
    }
}

// A form captured from an ordinary page: figures of several colours and text in two faces whose
// outlines go with the page. Under every page of a later job, whose own text downloads one of
// the same faces, the form shows wherever the page leaves the paper white, and the page's own
// drawing stays as it is; so it does under each tile of a poster, whose page goes out only as
// its tiles.
TEST_F(XLFormOverlayTest, AFormOfTextAndColouredFiguresShowsUnderLaterPages)
{
    constexpr int kDpi = 50;
    const CDraw letterhead = [](SURFOBJ* s, XLPDEV*) {
        Fill(s, RECTL{300, 300, 1500, 700}, 0xDC1E28);
        Fill(s, RECTL{1700, 300, 2900, 700}, 0x1EA03C);
        Fill(s, RECTL{3100, 300, 4300, 700}, 0x1E3CC8);
        Write(s, "DejaVuSans.ttf", u"DejaVu Sans", u"Letterhead Ltd", 240, POINTL{300, 1100}, 0x202020);
        Write(s, "DejaVuSerif.ttf", u"DejaVu Serif", u"Invoice", 200, POINTL{300, 1500}, 0xC83C1E);
    };
    const std::vector<CDraw> pages = {
        [](SURFOBJ* s, XLPDEV*) {
            Write(s, "DejaVuSans.ttf", u"DejaVu Sans", u"Page one", 240, POINTL{600, 2400}, 0);
            Fill(s, RECTL{1000, 500, 2000, 3000}, 0xF0C800);
        },
        [](SURFOBJ* s, XLPDEV*) { Fill(s, RECTL{300, 4000, 4300, 4400}, 0x7800A0); },
    };

    Set("JobType", "Form");
    Set("FormFolderPath", Zqpf::WStringToUtf8(m_windowsFolder));
    Set("FormName", "Letterhead");
    bool ended = false;
    EXPECT_TRUE(Print("form-register-text.prn", {letterhead}, &ended).empty());
    EXPECT_TRUE(ended);
    const Bytes form = plvrendertest::ReadFileBytes((m_folder / "Letterhead.frm").string());
    const std::string text(form.begin(), form.end());
    const std::string framed = "@PJL ENTER LANGUAGE=PCLXL\n" + text + "\x1B%-12345X";
    const plvrendertest::CXLDecoded decoded = plvrendertest::DecodeJob(Bytes(framed.begin(), framed.end()));
    ASSERT_TRUE(decoded.ok) << decoded.error;
    const Bytes formOps = plvrendertest::Operators(decoded);
    EXPECT_EQ(std::count(formOps.begin(), formOps.end(), kOpBeginFontHeader), 2) << "both faces go with the form";
    Set("JobType", "NormalPrint");
    // The form as its page prints on its own.
    (void)Print("form-alone.prn", {letterhead}, &ended);
    const plvrendertest::CRendering alone = plvrendertest::RenderJob(m_path, kDpi);
    ASSERT_TRUE(alone.ok) << alone.output;
    ASSERT_EQ(alone.pages.size(), 1u);

    struct Case
    {
        const char* layout;
        size_t sheets;
    } cases[] = {{"None", 2}, {"Poster", 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.layout);
        Set("PageLayout", c.layout);
        Set("FormOverlay", "Off");
        (void)Print(std::string("form-under-") + c.layout + "-plain.prn", pages, &ended);
        const plvrendertest::CRendering plain = plvrendertest::RenderJob(m_path, kDpi);
        Set("FormOverlay", "On");
        Set("FormOverlayName", "Letterhead");
        (void)Print(std::string("form-under-") + c.layout + ".prn", pages, &ended);
        EXPECT_TRUE(ended);
        const plvrendertest::CRendering overlaid = plvrendertest::RenderJob(m_path, kDpi);
        ASSERT_TRUE(plain.ok) << plain.output;
        ASSERT_TRUE(overlaid.ok) << overlaid.output;
        ASSERT_EQ(plain.pages.size(), c.sheets);
        ASSERT_EQ(overlaid.pages.size(), c.sheets);
        for (size_t i = 0; i < c.sheets; ++i) {
            const COverlayCheck check = CheckOverlay(plain.pages[i].image, alone.pages[0].image, overlaid.pages[i].image);
            EXPECT_EQ(check.wrong, 0u) << "sheet " << i;
            EXPECT_GT(check.formShown, 0u) << "sheet " << i;
        }
    }
    Set("PageLayout", "None");
}

// The names of forms come from the settings: only a bare file name in the form folder is
// taken. Any other name captures nothing, anywhere, and the job's end says so.
TEST_F(XLFormOverlayTest, AFormNameThatLeavesTheFolderCapturesNothing)
{
    Set("JobType", "Form");
    Set("FormFolderPath", Zqpf::WStringToUtf8(m_windowsFolder));
    for (const char* name : {"..\\Escaped", "../Escaped", "sub\\Escaped", "C:Escaped", ".."}) {
        SCOPED_TRACE(name);
        Set("FormName", name);
        bool ended = true;
        (void)Print("form-refused.prn", std::vector<SHORT>{3000}, &ended);
        EXPECT_FALSE(ended);
        EXPECT_FALSE(std::filesystem::exists(m_folder)) << "no folder is made for a refused name";
        EXPECT_FALSE(std::filesystem::exists(m_folder.parent_path() / "Escaped.frm"));
    }
}

// The form folder is shared: what stands at the form's name and is not the user's own (a link
// of another user to a file of the user's, another user's own form, a folder of another user
// linked in as the form folder) is neither written nor followed, and the capture fails. The
// form is written under a name of its own until it is whole, so nothing of it is left at the
// form's name when it is not, and a form of the user's own is replaced whole.
TEST_F(XLFormOverlayTest, ACaptureWritesOnlyTheUsersOwnFormWhole)
{
    if (::geteuid() != 0) GTEST_SKIP() << "files of another user are made as the superuser";
    Set("JobType", "Form");
    Set("FormFolderPath", Zqpf::WStringToUtf8(m_windowsFolder));
    std::filesystem::create_directories(m_folder);
    const std::filesystem::path mine = m_folder.parent_path() / "mine.txt";
    std::ofstream(mine) << "the user's own";
    const auto Text = [](const std::filesystem::path& path) {
        const Bytes bytes = plvrendertest::ReadFileBytes(path.string());
        return std::string(bytes.begin(), bytes.end());
    };
    const auto capture = [&](const char* name) {
        Set("FormName", name);
        bool ended = true;
        (void)Print("form-capture.prn", std::vector<SHORT>{3000}, &ended);
        return ended;
    };
    // A link of another user to the user's file.
    std::filesystem::create_symlink(mine, m_folder / "Linked.frm");
    ASSERT_EQ(::lchown((m_folder / "Linked.frm").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(capture("Linked"));
    EXPECT_EQ(Text(mine), "the user's own");
    EXPECT_TRUE(std::filesystem::is_symlink(m_folder / "Linked.frm"));
    // Another user's own form.
    std::ofstream(m_folder / "Theirs.frm") << "theirs";
    ASSERT_EQ(::chown((m_folder / "Theirs.frm").c_str(), 65534, 65534), 0);
    EXPECT_FALSE(capture("Theirs"));
    EXPECT_EQ(Text(m_folder / "Theirs.frm"), "theirs");
    // The user's own form is replaced whole, readable by the user alone.
    std::ofstream(m_folder / "Own.frm") << "an older form";
    EXPECT_TRUE(capture("Own"));
    EXPECT_EQ(Text(m_folder / "Own.frm").rfind(") HP-PCL XL;", 0), 0u);
    EXPECT_EQ(std::filesystem::status(m_folder / "Own.frm").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // Nothing but the forms is left in the folder.
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Linked.frm", "Own.frm", "Theirs.frm"}));
    // A form folder that is another user's link to a folder elsewhere.
    const std::filesystem::path elsewhere = m_folder.parent_path() / "elsewhere";
    std::filesystem::create_directories(elsewhere);
    const std::filesystem::path linkedFolder = m_folder.parent_path() / "LinkedForms";
    std::filesystem::create_directory_symlink(elsewhere, linkedFolder);
    ASSERT_EQ(::lchown(linkedFolder.c_str(), 65534, 65534), 0);
    Set("FormFolderPath", Zqpf::WStringToUtf8(PlvWindowsPath(linkedFolder.string())));
    EXPECT_FALSE(capture("Letterhead"));
    EXPECT_TRUE(std::filesystem::is_empty(elsewhere));
}

TEST(XLFormNameTest, OnlyBareFileNamesAreFormNames)
{
    struct Row
    {
        const char16_t* name;
        bool plain;
    } rows[] = {
        {u"Invoice", true},   {u"..Invoice", true}, {u"a.b", true},         {u"", false},
        {u".", false},        {u"..", false},       {u"a\\b", false},       {u"a/b", false},
        {u"a\u00A5b", false}, {u"C:a", false},      {u"\\\\srv\\x", false},
        // Blank names and the names of devices, alone or before an extension, in any case.
        {u" ", false},        {u" \t ", false},     {u"CON", false},        {u"nul", false},
        {u"Com1", false},     {u"LPT9.frm", false}, {u"aux .txt", false},   {u"PRN", false},
        {u"COM0", true},      {u"COM10", true},     {u"CONSOLE", true},     {u"NULL", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(Zqpf::WStringToUtf8(row.name));
        EXPECT_EQ(XLIsPlainFormName(row.name), row.plain);
    }
    EXPECT_FALSE(XLIsPlainFormName(nullptr));
}

// The form-overlay request names the sheet paper, or the logical paper when the sheet paper is
// of code 267; a booklet asks for two pages a sheet.
TEST(XLFormOverlayRequestTest, ARequestNamesThePaperOfTheSheet)
{
    plvrendertest::CTableSettings model;
    model.numbers = {{438, 3}};
    COemPDEVUni plugin;
    plugin.m_pDeviceModel = &model;
    for (WORD code : {9, 267}) {
        for (DWORD booklet : {0u, 1u}) {
            SCOPED_TRACE(std::to_string(code) + (booklet ? " booklet" : ""));
            XLPDEV pdev{};
            pdev.leadingMagic = pdev.trailingMagic = kXLPDEVMagic;
            pdev.pluginPdev = &plugin;
            pdev.sessionPaper.sheet.code = code;
            pdev.sessionPaper.logical.code = 9;
            pdev.sessionPaper.sheetLandscape = 1;
            pdev.sessionPaper.mediaSource = 258;
            pdev.docSettings.pagesPerSheet = 4;
            pdev.docSettings.booklet = booklet;
            pdev.docSettings.stapleEdge = 2;
            pdev.docSettings.punchEdge = 3;
            ASSERT_EQ(XLSelectFormOverlay(&pdev), 0);
            const XLFormOverlayRequest& r = *XLLastFormOverlayRequest(&pdev);
            EXPECT_EQ(r.paper, code == 267 ? &pdev.sessionPaper.logical : &pdev.sessionPaper.sheet);
            EXPECT_EQ(r.orientation, 1);
            EXPECT_EQ(r.mediaSource, 258);
            EXPECT_EQ(r.formSelector, 3);
            EXPECT_EQ(r.pagesPerSheet, booklet ? 2 : 4);
            ASSERT_NE(r.finishingEdges, nullptr);
            EXPECT_EQ(r.finishingEdges[0], 2);
            EXPECT_EQ(r.finishingEdges[1], 3);
        }
    }
}

} // namespace
} // namespace plvformoverlaytest

// The host's stand-in for the PostScript core's rendering side on DCs of the PostScript test
// printer: the chunks it takes, the job it writes around the texts they carry, and the pages as
// Ghostscript shows them (device pixels at the job's resolution, y downwards, the origin at the
// imageable area's top-left corner).
#include "host/postscript_core.h"

#include "host/driver_in_process.h"
#include "host/printcore/CPrintCoreHelperPS.h"
#include "host/printcore/devmode_buffer.h"
#include "host/sample_printer.h"

#include "ui/graphics/testhelpers/ghostscript.h"

#include "platform/errors.h"
#include "platform/gdi.h"
#include "platform/paths.h"
#include "platform/printer_dc.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

using plvhost::CPostScriptChunk;

// A chunk of the escape: `text` (at most 65535 bytes) zero-filled to its size.
std::vector<BYTE> PsCoreChunk(INT32 continuation, WORD point, WORD page, const std::string& text,
                              DWORD version = 0x00010000)
{
    std::vector<BYTE> chunk(plvhost::kPostScriptChunkSize, 0);
    std::memcpy(chunk.data(), &continuation, 4);
    std::memcpy(chunk.data() + 4, &version, 4);
    std::memcpy(chunk.data() + 8, &point, 2);
    std::memcpy(chunk.data() + 10, &page, 2);
    std::memcpy(chunk.data() + 12, text.data(), std::min(text.size(), plvhost::kPostScriptChunkText));
    return chunk;
}

TEST(PostScriptChunkTest, ReadsOnlyChunksOfTheFormat)
{
    struct CRow
    {
        const char* name;
        std::vector<BYTE> bytes;
        bool read;
        INT32 continuation;
        WORD point;
        std::string text;
    };
    std::vector<BYTE> shorter = PsCoreChunk(0, 102, 0, "x");
    shorter.pop_back();
    std::vector<BYTE> longer = PsCoreChunk(0, 102, 0, "x");
    longer.push_back(0);
    std::vector<BYTE> full = PsCoreChunk(0, 105, 3, std::string(65535, 'p'));
    std::vector<BYTE> zeroInside = PsCoreChunk(1, 17, 0, std::string("abc\0def", 7));
    const CRow rows[] = {
        {"a first chunk", PsCoreChunk(0, 102, 4, "gsave\r\n"), true, 0, 102, "gsave\r\n"},
        {"a continuation", PsCoreChunk(1, 105, 4, "x"), true, 1, 105, "x"},
        {"the document set-up's point", PsCoreChunk(0, 17, 0, "y"), true, 0, 17, "y"},
        {"an empty text", PsCoreChunk(0, 102, 0, ""), true, 0, 102, ""},
        {"65535 bytes and no zero", full, true, 0, 105, std::string(65535, 'p')},
        {"the text ends at its first zero", zeroInside, true, 1, 17, "abc"},
        {"one byte short", shorter, false, 0, 0, ""},
        {"one byte more", longer, false, 0, 0, ""},
        {"another version", PsCoreChunk(0, 102, 0, "x", 0x00020000), false, 0, 0, ""},
        {"continuation 2", PsCoreChunk(2, 102, 0, "x"), false, 0, 0, ""},
        {"continuation -1", PsCoreChunk(-1, 102, 0, "x"), false, 0, 0, ""},
        {"point 16", PsCoreChunk(0, 16, 0, "x"), false, 0, 0, ""},
        {"point 103", PsCoreChunk(0, 103, 0, "x"), false, 0, 0, ""},
        {"no bytes", {}, false, 0, 0, ""},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        CPostScriptChunk chunk;
        chunk.point = 999;
        ASSERT_EQ(plvhost::ParsePostScriptChunk(row.bytes, &chunk), row.read);
        if (!row.read) {
            EXPECT_EQ(chunk.point, 999) << "a refused chunk changed the result";
            continue;
        }
        EXPECT_EQ(chunk.continuation, row.continuation);
        EXPECT_EQ(chunk.point, row.point);
        EXPECT_EQ(chunk.text, row.text);
    }
    CPostScriptChunk chunk;
    ASSERT_TRUE(plvhost::ParsePostScriptChunk(full, &chunk));
    EXPECT_EQ(chunk.page, 3);
}

// The page set-up: the paper's height in points, 72 / resolution, the margins in pixels; a
// landscape page turned on the sheet with its own left margin (the sheet's bottom one) first.
TEST(PostScriptPageSetUpTest, PutsDevicePixelsAtTheImageableCorner)
{
    const plvhost::CPostScriptPaper a4{"A4", 595, 842, 12, 12, 583, 830};
    const plvhost::CPostScriptPaper letter{"Letter", 612, 792, 12, 12, 600, 780};
    // Margins of 10 (left), 20 (bottom), 30 (right) and 40 (top) points.
    const plvhost::CPostScriptPaper uneven{"Uneven", 595, 842, 10, 20, 565, 802};
    struct CRow
    {
        const plvhost::CPostScriptPaper& paper;
        int resolution;
        bool landscape;
        const char* setUp;
    };
    const CRow rows[] = {
        {a4, 600, false, "0 842 translate 0.12 -0.12 scale 100 100 translate\r\n"},
        {a4, 600, true, "90 rotate 0.12 -0.12 scale 100 100 translate\r\n"},
        {a4, 300, false, "0 842 translate 0.24 -0.24 scale 50 50 translate\r\n"},
        {a4, 1200, false, "0 842 translate 0.06 -0.06 scale 200 200 translate\r\n"},
        {letter, 600, false, "0 792 translate 0.12 -0.12 scale 100 100 translate\r\n"},
        {uneven, 600, false, "0 842 translate 0.12 -0.12 scale 83 333 translate\r\n"},
        {uneven, 600, true, "90 rotate 0.12 -0.12 scale 167 83 translate\r\n"},
        {uneven, 4800, false, "0 842 translate 0.015 -0.015 scale 667 2667 translate\r\n"},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.paper.name + " at " + std::to_string(row.resolution) +
                     (row.landscape ? " landscape" : ""));
        EXPECT_EQ(plvhost::PostScriptPageSetUp(row.paper, row.resolution, row.landscape), row.setUp);
    }
}

// A rectangle of rendered pixels, [left, right) x [top, bottom).
struct CPsBox
{
    int left = 0, top = 0, right = 0, bottom = 0;
};

// The box of the pixels of `image` that are black; empty when there is none.
CPsBox BlackBox(const plvrendertest::CRgbImage& image, CPsBox within = {0, 0, 1 << 30, 1 << 30})
{
    CPsBox box{1 << 30, 1 << 30, -1, -1};
    for (unsigned y = unsigned(std::max(within.top, 0)); y < std::min(unsigned(within.bottom), image.height);
         ++y)
        for (unsigned x = unsigned(std::max(within.left, 0));
             x < std::min(unsigned(within.right), image.width); ++x) {
            const unsigned char* p = image.At(x, y);
            if (p[0] > 60 || p[1] > 60 || p[2] > 60) continue;
            box.left = std::min(box.left, int(x));
            box.top = std::min(box.top, int(y));
            box.right = std::max(box.right, int(x) + 1);
            box.bottom = std::max(box.bottom, int(y) + 1);
        }
    if (box.right < 0) return {};
    return box;
}

void ExpectBox(const CPsBox& actual, const CPsBox& expected, const std::string& what)
{
    EXPECT_NEAR(actual.left, expected.left, 2) << what;
    EXPECT_NEAR(actual.top, expected.top, 2) << what;
    EXPECT_NEAR(actual.right, expected.right, 2) << what;
    EXPECT_NEAR(actual.bottom, expected.bottom, 2) << what;
}

// A black rectangle of 400 x 200 device pixels at the device origin.
const std::string kPsCoreStub = "0 setgray 0 0 400 200 rectfill\r\n";

class PostScriptCoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_EQ(plvhost::InstallPostScriptSamplePrinter(&m_printer), DWORD(ERROR_SUCCESS));
        std::string error;
        m_helper.reset(
            plvcore::CPrintCoreHelperPS::Open(plvhost::InstalledDriverFile(u"AURC4530.PPD").host, &error));
        ASSERT_TRUE(m_helper) << error;
        m_core = std::make_unique<plvhost::CPostScriptCore>(m_helper.get());
        // The printer is installed under a driver of its own name.
        ASSERT_TRUE(PlvSetPrintCore(m_printer.c_str(), m_core.get()));
    }
    void TearDown() override { PlvSetPrintCore(m_printer.c_str(), nullptr); }

    // A DEVMODE of the PostScript core's layout: `paper`, `resolution`, the orientation and the
    // pages on a sheet.
    std::vector<BYTE> Devmode(const char* paper = "A4", int resolution = 600, bool landscape = false,
                              const char* perSheet = "1")
    {
        std::vector<BYTE> bytes = plvcore::MakeDevmodeBuffer(m_printer, m_helper->Settings().PartSize(), 0);
        auto* dm = reinterpret_cast<DEVMODEW*>(bytes.data());
        EXPECT_EQ(m_helper->Settings().WriteDefaultPart(dm, DWORD(bytes.size())), S_OK);
        const PRINT_FEATURE_OPTION pairs[] = {{"PageSize", paper}, {"%PagePerSheet", perSheet}};
        DWORD written = 0, result = 0;
        EXPECT_EQ(m_helper->SetOptions(dm, DWORD(bytes.size()), TRUE, pairs, 2, &written, &result), S_OK);
        dm->dmPrintQuality = short(resolution);
        dm->dmYResolution = short(resolution);
        dm->dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
        return bytes;
    }

    HDC Open(const std::vector<BYTE>& devmode)
    {
        return CreateDCW(nullptr, m_printer.c_str(), nullptr,
                         reinterpret_cast<const DEVMODEW*>(devmode.data()));
    }

    // Sends `chunk` on the DC; the escape's answer.
    static int Send(HDC dc, const std::vector<BYTE>& chunk)
    {
        return ExtEscape(dc, plvhost::kPostScriptChunkEscape, int(chunk.size()),
                         reinterpret_cast<LPCSTR>(chunk.data()), 0, nullptr);
    }

    // One document on `dc`: each page's chunks sent before its StartPage (as the document events
    // send them at its start). The job's bytes.
    std::string Print(HDC dc, const std::vector<std::vector<std::vector<BYTE>>>& pages,
                      const std::string& name)
    {
        const std::string file = plvtest::Root() + "/" + name + ".ps";
        const std::u16string windowsFile = PlvWindowsPath(file);
        const DOCINFOW info{sizeof(DOCINFOW), u"Stand-in page", windowsFile.c_str(), nullptr, 0};
        EXPECT_GT(StartDocW(dc, &info), 0) << GetLastError();
        for (const auto& chunks : pages) {
            for (const auto& chunk : chunks) EXPECT_EQ(Send(dc, chunk), 1);
            EXPECT_GT(StartPage(dc), 0);
            EXPECT_GT(EndPage(dc), 0);
        }
        EXPECT_GT(EndDoc(dc), 0);
        return plvtest::ReadHostFile(file);
    }

    std::string PrintOnce(const std::vector<BYTE>& devmode,
                          const std::vector<std::vector<std::vector<BYTE>>>& pages, const std::string& name)
    {
        const HDC dc = Open(devmode);
        EXPECT_NE(dc, nullptr) << GetLastError();
        if (!dc) return {};
        std::string job = Print(dc, pages, name);
        DeleteDC(dc);
        return job;
    }

    std::u16string m_printer;
    plvcore::CReleasePtr<plvcore::CPrintCoreHelperPS> m_helper;
    std::unique_ptr<plvhost::CPostScriptCore> m_core;
};

// Two empty A4 pages at 600 dpi: the whole job, line by line, which Ghostscript renders as two
// white A4 pages.
TEST_F(PostScriptCoreTest, WritesADscJobOfEmptyPages)
{
    const std::string job = PrintOnce(Devmode(), {{}, {}}, "empty");
    const std::string page = "%%BeginPageSetup\r\n/plvpagesave save def\r\n"
                             "0 842 translate 0.12 -0.12 scale 100 100 translate\r\n%%EndPageSetup\r\n"
                             "% page content\r\nplvpagesave restore\r\nshowpage\r\n%%PageTrailer\r\n";
    EXPECT_EQ(job, "%!PS-Adobe-3.0\r\n%%Title: Stand-in page\r\n%%Creator: plvhost\r\n%%Pages: (atend)\r\n"
                   "%%BoundingBox: 0 0 595 842\r\n%%Orientation: Portrait\r\n%%LanguageLevel: 2\r\n"
                   "%%EndComments\r\n%%BeginProlog\r\n%%EndProlog\r\n%%BeginSetup\r\n"
                   "%%BeginFeature: *PageSize A4\r\n<< /PageSize [595 842] >> setpagedevice\r\n"
                   "%%EndFeature\r\n%%EndSetup\r\n"
                   "%%Page: 1 1\r\n" +
                       page + "%%Page: 2 2\r\n" + page + "%%Trailer\r\n%%Pages: 2\r\n%%EOF\r\n");
    const plvgraphicstest::CPsJobRendering rendering = plvgraphicstest::RenderPostScriptJob(job, 150);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 2u);
    for (const auto& image : rendering.pages) {
        EXPECT_EQ(image.width, 1240u);
        EXPECT_EQ(image.height, 1754u);
        EXPECT_EQ(BlackBox(image).right, 0) << "an empty page has ink";
    }
}

// The page set-up as Ghostscript shows it: 400 x 200 device pixels drawn at the device origin
// (in the text for the end of the page set-up) lie at the imageable area's top-left corner,
// 12 points in, at the job's resolution; on a landscape page the corner is the sheet's
// bottom-left one and the page's x axis runs up the sheet.
TEST_F(PostScriptCoreTest, ThePageSetUpPutsDevicePixelsAtTheImageableCorner)
{
    struct CRow
    {
        const char* name;
        int resolution;
        bool landscape;
        CPsBox box; // at 150 dpi on the A4 sheet of 1240 x 1754 pixels
    };
    const CRow rows[] = {
        {"portrait at 600 dpi", 600, false, {25, 25, 125, 75}},
        {"portrait at 300 dpi", 300, false, {25, 25, 225, 125}},
        {"portrait at 1200 dpi", 1200, false, {25, 25, 75, 50}},
        {"landscape at 600 dpi", 600, true, {25, 1629, 75, 1729}},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        const std::string job = PrintOnce(Devmode("A4", row.resolution, row.landscape),
                                          {{PsCoreChunk(0, 102, 0, kPsCoreStub)}}, "set-up");
        EXPECT_NE(job.find(std::string("%%Orientation: ") + (row.landscape ? "Landscape" : "Portrait")),
                  std::string::npos);
        const plvgraphicstest::CPsJobRendering rendering = plvgraphicstest::RenderPostScriptJob(job, 150);
        ASSERT_TRUE(rendering.ok) << rendering.output;
        ASSERT_EQ(rendering.pages.size(), 1u);
        ExpectBox(BlackBox(rendering.pages[0]), row.box, row.name);
    }
}

// Each text is rebuilt from its chunks and stands at its point: 17 at the end of the document
// set-up (only from the first page: one sent later is dropped), 102 at the end of the page
// set-up, 105 before the page's showpage; a text longer than a chunk arrives whole. The escape
// refuses what is not a chunk of the format and a continuation of no text.
TEST_F(PostScriptCoreTest, RebuildsEachTextAndPlacesItAtItsPoint)
{
    const HDC dc = Open(Devmode());
    ASSERT_NE(dc, nullptr) << GetLastError();
    const std::string file = plvtest::Root() + "/points.ps";
    const std::u16string windowsFile = PlvWindowsPath(file);
    const DOCINFOW info{sizeof(DOCINFOW), u"Points", windowsFile.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    const std::string spaces(65535, ' ');
    EXPECT_EQ(Send(dc, PsCoreChunk(1, 102, 0, "%no text begun\r\n")), -1);
    std::vector<BYTE> shorter = PsCoreChunk(0, 102, 0, "%short\r\n");
    shorter.pop_back();
    EXPECT_EQ(Send(dc, shorter), -1);
    EXPECT_EQ(Send(dc, PsCoreChunk(0, 17, 0, "%procedure, first part" + spaces.substr(22))), 1);
    EXPECT_EQ(Send(dc, PsCoreChunk(1, 17, 0, "\r\n%procedure, second part\r\n")), 1);
    EXPECT_EQ(Send(dc, PsCoreChunk(0, 102, 0, "%background 0\r\n")), 1);
    EXPECT_EQ(Send(dc, PsCoreChunk(0, 105, 0, "%foreground 0\r\n")), 1);
    EXPECT_EQ(ExtEscape(dc, 4609, 0, nullptr, 0, nullptr), 0) << "another escape is not the core's";
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    EXPECT_EQ(Send(dc, PsCoreChunk(0, 17, 1, "%too late\r\n")), 1);
    EXPECT_EQ(Send(dc, PsCoreChunk(0, 102, 1, "%background ")), 1);
    EXPECT_EQ(Send(dc, PsCoreChunk(1, 102, 1, "1\r\n")), 1);
    EXPECT_EQ(Send(dc, PsCoreChunk(0, 105, 1, "%foreground 1\r\n")), 1);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string job = plvtest::ReadHostFile(file);

    const std::string procedure =
        "%procedure, first part" + spaces.substr(22) + "\r\n%procedure, second part\r\n";
    const std::string setUp = "0 842 translate 0.12 -0.12 scale 100 100 translate\r\n";
    // Each in the order the job must have them.
    const std::string expected[] = {
        "%%EndFeature\r\n" + procedure + "%%EndSetup\r\n",
        "%%Page: 1 1\r\n",
        setUp + "%background 0\r\n%%EndPageSetup\r\n",
        "%%EndPageSetup\r\n% page content\r\n%foreground 0\r\nplvpagesave restore\r\nshowpage\r\n",
        "%%Page: 2 2\r\n",
        setUp + "%background 1\r\n%%EndPageSetup\r\n",
        "%%EndPageSetup\r\n% page content\r\n%foreground 1\r\nplvpagesave restore\r\nshowpage\r\n",
        "%%Trailer\r\n%%Pages: 2\r\n%%EOF\r\n",
    };
    size_t at = 0;
    for (const std::string& part : expected) {
        const size_t found = job.find(part, at);
        ASSERT_NE(found, std::string::npos) << "not in its place: " << part.substr(0, 80);
        at = found + 1;
    }
    EXPECT_EQ(job.find("%too late"), std::string::npos);
    EXPECT_EQ(job.find("%no text begun"), std::string::npos);
    EXPECT_EQ(job.find("%short"), std::string::npos);
    const plvgraphicstest::CPsJobRendering rendering = plvgraphicstest::RenderPostScriptJob(job, 50);
    EXPECT_TRUE(rendering.ok) << rendering.output;
    EXPECT_EQ(rendering.pages.size(), 2u);
}

// Several pages on a sheet: each in its cell, scaled to fit it and centred, set up as a page of
// its own inside it; the text for 105 stands in the cell's default space (points from the page's
// lower-left corner). A sheet left part-filled ends with the document.
TEST_F(PostScriptCoreTest, PutsEachPageOfASheetInItsCell)
{
    // 72 x 72 points at the page's lower-left corner.
    const std::string corner = "0 setgray 0 0 72 72 rectfill\r\n";
    const std::vector<std::vector<BYTE>> page{PsCoreChunk(0, 102, 0, kPsCoreStub),
                                              PsCoreChunk(0, 105, 0, corner)};
    const std::string job =
        PrintOnce(Devmode("A4", 600, false, "4"), {page, page, page, page, page}, "four-up");
    EXPECT_NE(job.find("%%Trailer\r\n%%Pages: 2\r\n%%EOF\r\n"), std::string::npos);
    const plvgraphicstest::CPsJobRendering rendering = plvgraphicstest::RenderPostScriptJob(job, 150);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 2u);
    // The A4 sheet's quarters hold A4 pages at half their size: a cell is 620 x 877 pixels.
    for (int cell = 0; cell < 5; ++cell) {
        const plvrendertest::CRgbImage& sheet = rendering.pages[cell / 4];
        const int x = (cell % 4 % 2) * 620, y = (cell % 4 / 2) * 877;
        const std::string what = "cell " + std::to_string(cell);
        // The stub at the cell's imageable corner, 12.5 pixels in, at half its size.
        ExpectBox(BlackBox(sheet, {x, y, x + 300, y + 300}), {x + 12, y + 12, x + 62, y + 37},
                  what + "'s page set-up");
        ExpectBox(BlackBox(sheet, {x, y + 600, x + 300, y + 877}), {x, y + 877 - 75, x + 75, y + 877},
                  what + "'s text before showpage");
    }
    EXPECT_EQ(BlackBox(rendering.pages[1], {620, 0, 1240, 1754}).right, 0)
        << "the part-filled sheet has more";

    // Two pages: across the sheet turned a quarter (its left edge on top), the first on its
    // lower half.
    const std::string two =
        PrintOnce(Devmode("A4", 600, false, "2"), {{PsCoreChunk(0, 102, 0, kPsCoreStub)}, {}}, "two-up");
    EXPECT_NE(two.find("595 0 translate 90 rotate\r\n"), std::string::npos);
    const plvgraphicstest::CPsJobRendering turned = plvgraphicstest::RenderPostScriptJob(two, 150);
    ASSERT_TRUE(turned.ok) << turned.output;
    ASSERT_EQ(turned.pages.size(), 1u);
    const CPsBox box = BlackBox(turned.pages[0]);
    EXPECT_GT(box.top, 877) << "the first page lies on the sheet's lower half";
    EXPECT_LT(box.right, 100);
    EXPECT_GT(box.bottom - box.top, box.right - box.left) << "the page's x axis runs up the sheet";
}

// A reset between pages gives the next sheet its paper: its own setpagedevice and set-up.
TEST_F(PostScriptCoreTest, AResetChangesThePaperFromTheNextSheet)
{
    const HDC dc = Open(Devmode("A4"));
    ASSERT_NE(dc, nullptr);
    const std::string file = plvtest::Root() + "/reset.ps";
    const std::u16string windowsFile = PlvWindowsPath(file);
    const DOCINFOW info{sizeof(DOCINFOW), u"Reset", windowsFile.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    const std::vector<BYTE> a3 = Devmode("A3");
    ASSERT_EQ(ResetDCW(dc, reinterpret_cast<const DEVMODEW*>(a3.data())), dc);
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 6817) << "the A3 page's imageable width at 600 dpi";
    ASSERT_GT(StartPage(dc), 0);
    ASSERT_GT(EndPage(dc), 0);
    ASSERT_GT(EndDoc(dc), 0);
    DeleteDC(dc);
    const std::string job = plvtest::ReadHostFile(file);
    EXPECT_NE(job.find("%%Page: 2 2\r\n%%BeginPageSetup\r\n<< /PageSize [842 1191] >> setpagedevice\r\n"
                       "/plvpagesave save def\r\n0 1191 translate 0.12 -0.12 scale 100 100 translate\r\n"),
              std::string::npos)
        << job;
    const plvgraphicstest::CPsJobRendering rendering = plvgraphicstest::RenderPostScriptJob(job, 50);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 2u);
    EXPECT_EQ(rendering.pages[0].height, 585u);
    EXPECT_EQ(rendering.pages[1].height, 827u);
}

// A DC is refused when the core cannot lay its pages out: a resolution outside 72 to 4800.
TEST_F(PostScriptCoreTest, RefusesADcOfAResolutionItDoesNotHave)
{
    struct CRow
    {
        int resolution;
        bool taken;
    };
    for (const CRow row :
         {CRow{0, false}, CRow{71, false}, CRow{72, true}, CRow{4800, true}, CRow{4801, false}}) {
        SCOPED_TRACE(row.resolution);
        const HDC dc = Open(Devmode("A4", row.resolution));
        EXPECT_EQ(dc != nullptr, row.taken);
        if (dc) {
            EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), row.resolution);
            DeleteDC(dc);
        }
    }
}

// The job queries: the DC's DEVMODE image (4) and the job's settings list (5), each answered
// with its size also where there is no room for it; another query or input is refused.
TEST_F(PostScriptCoreTest, AnswersTheJobQueries)
{
    const std::vector<BYTE> devmode = Devmode();
    const HDC dc = Open(devmode);
    ASSERT_NE(dc, nullptr);
    const auto query = [dc](INT32 code, std::vector<BYTE>* out, int inSize = 8) {
        const INT32 input[2] = {code, 0};
        return ExtEscape(dc, plvhost::kPostScriptQueryEscape, inSize, reinterpret_cast<LPCSTR>(input),
                         out ? int(out->size()) : 0, out ? reinterpret_cast<LPSTR>(out->data()) : nullptr);
    };
    std::vector<BYTE> image(devmode.size() + 16, 0xEE);
    ASSERT_EQ(query(4, nullptr), int(devmode.size()));
    ASSERT_EQ(query(4, &image), int(devmode.size()));
    const auto* dm = reinterpret_cast<const DEVMODEW*>(image.data());
    EXPECT_EQ(dm->dmSize + dm->dmDriverExtra, devmode.size());
    EXPECT_EQ(dm->dmPrintQuality, 600);
    std::vector<BYTE> list(12, 0xEE);
    ASSERT_EQ(query(5, &list), 12);
    EXPECT_EQ(std::string(list.begin(), list.end()), std::string("PDLKind\0PS\0\0", 12));
    std::vector<BYTE> small(4, 0xEE);
    EXPECT_EQ(query(5, &small), 12);
    EXPECT_EQ(small, std::vector<BYTE>(4, 0xEE)) << "written without room";
    EXPECT_EQ(query(3, &list), -1);
    EXPECT_EQ(query(4, &image, 4), -1);
    DeleteDC(dc);
}

// Each document on one DC is a job of its own, with its own document set-up and the
// procedure sent for it.
TEST_F(PostScriptCoreTest, EachDocumentOfADcIsAJobOfItsOwn)
{
    const HDC dc = Open(Devmode());
    ASSERT_NE(dc, nullptr);
    const std::string first = Print(dc, {{PsCoreChunk(0, 17, 0, "%first\r\n")}, {}}, "first");
    const std::string second = Print(dc, {{PsCoreChunk(0, 17, 0, "%second\r\n")}}, "second");
    DeleteDC(dc);
    EXPECT_NE(first.find("%%EndFeature\r\n%first\r\n%%EndSetup\r\n"), std::string::npos);
    EXPECT_NE(first.find("%%Pages: 2\r\n%%EOF"), std::string::npos);
    EXPECT_EQ(second.rfind("%!PS-Adobe-3.0\r\n", 0), 0u);
    EXPECT_NE(second.find("%%EndFeature\r\n%second\r\n%%EndSetup\r\n"), std::string::npos);
    EXPECT_NE(second.find("%%Page: 1 1\r\n"), std::string::npos);
    EXPECT_NE(second.find("%%Pages: 1\r\n%%EOF"), std::string::npos);
    EXPECT_EQ(second.find("%first"), std::string::npos);
}

} // namespace

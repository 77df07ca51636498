/*
 * Checks the fax cover page from its packed data to the rendered sheet: the framing bytes in
 * PostScript and PCL XL, the layout of the blocks, the paper size lookup and the cases in which no
 * page is made. CoverBlock packs a record, ReadFaxCoverFields turns it back into fields, and
 * DrawFaxCoverSheet draws them through a CGraphics while an observer notes the texts. The drawing
 * lands in a spooler of its own, so a test that renders a page must join the bytes in order: page
 * begin, drawing, page end. Layout numbers are reference pixels, 96 to the inch.
 */
#include "ui/docevent/faxcover/fax_cover_sheet.h"

#include "ui/docevent/faxcover/CDFaxCoverSheetInjection.h"
#include "ui/docevent/faxcover/CFaxCoverSheetJobGenerator.h"
#include "ui/graphics/gdi/MiniGdi.h"
#include "ui/graphics/testhelpers/ghostscript.h"

#include "framework/model/testing/CTableModelMgr.h"

#include <gtest/gtest.h>

#include <cstring>

namespace Zqpf {
namespace {

// Takes the length from `used`, so zero bytes inside the output are kept and no ending zero is
// needed.
std::string Text(const CByteBuffer* buffer)
{
    return std::string(buffer->Text(), buffer->used);
}

std::vector<BYTE> Bytes(const CByteBuffer* buffer)
{
    return std::vector<BYTE>(buffer->Text(), buffer->Text() + buffer->used);
}

// Owns one byte buffer for a test. Its pointer is handed out by address, and the destructor frees
// whatever it holds at the end. Don't copy it: two copies would free the same buffer twice.
struct CBuffer
{
    CByteBuffer* buffer = nullptr;
    CBuffer() { BufferCreate(&buffer); }
    ~CBuffer() { FreeByteBuffer(buffer); }
};

TEST(CDFaxCoverSheetInjectionTest, FramesAPostScriptPageInPointsWithDevicePixelsDown)
{
    CBuffer out;
    CDFaxCoverSheetInjection_PS ps;
    ps.BeginPage("A4", 210000, 297000, 600, 600, &out.buffer);
    // Sizes go in as micrometres and come out as whole points: 210000 / 25400 * 72 = 595.3 gives
    // 595, and 297000 gives 841.9, so 842. The translate and the negative scale put the origin at
    // the top left with y running down; 0.12 is 72 / 600, one device pixel in points.
    EXPECT_EQ(Text(out.buffer), "%%DFax Cover Sheet\r\nsave\r\n<</PageSize [595 842]>>setpagedevice\r\n"
                                "0 842 translate\r\n1.00 -1.00 scale\r\n0.12 0.12 scale\r\n");
    // Empties the buffer without freeing it, so that the next comparison sees the bytes of EndPage
    // alone.
    out.buffer->used = 0;
    ps.EndPage(&out.buffer);
    EXPECT_EQ(Text(out.buffer), "showpage\r\nrestore\r\n");
}

TEST(CDFaxCoverSheetInjectionTest, FramesEveryPclXlPaperWhole)
{
    struct Row
    {
        const char* paper;
        std::vector<BYTE> begin;
    };
    const Row rows[] = {
        {"Letter", {0xC0, 0x00, 0xF8, 0x28, 0xC0, 0x00, 0xF8, 0x25, 0xC0, 0x01, 0xF8, 0x26, 0x43, 0x61}},
        {"A4", {0xC0, 0x00, 0xF8, 0x28, 0xC0, 0x02, 0xF8, 0x25, 0xC0, 0x01, 0xF8, 0x26, 0x43, 0x61}},
        // 148 x 210 mm as a real32 pair in millimetres.
        {"A5", {0xC0, 0x00, 0xF8, 0x28, 0xC0, 0x01, 0xF8, 0x26, 0xD5, 0x00, 0x00, 0x14, 0x43,
                0x00, 0x00, 0x52, 0x43, 0xF8, 0x2F, 0xC0, 0x01, 0xF8, 0x30, 0x43, 0x61}},
    };
    // The A5 size is passed with every paper name. The expected Letter and A4 bytes are the same
    // length and differ in one byte, so there the name decides the paper; A5 is framed by the size
    // passed.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.paper);
        CBuffer out;
        CDFaxCoverSheetInjection_PCL pcl;
        pcl.BeginPage(row.paper, 148000, 210000, 600, 600, &out.buffer);
        EXPECT_EQ(Bytes(out.buffer), row.begin);
        out.buffer->used = 0;
        pcl.EndPage(&out.buffer);
        EXPECT_EQ(Bytes(out.buffer), (std::vector<BYTE>{0x60, 0x44}));
    }
    // Each framing is a whole page of the paper's size for the interpreter: 20 dots an inch.
    std::vector<unsigned char> pages;
    // A square from 600 to 1200 device pixels, which at 600 dots an inch lies one to two inches
    // from the left edge and the top.
    const XPath square{{600, 600, kXPointMoveTo},
                       {1200, 600, kXPointLineTo},
                       {1200, 1200, kXPointLineTo},
                       {600, 1200, kXPointLineTo | kXPointClose}};
    for (const Row& row : rows) {
        CBuffer page;
        CDFaxCoverSheetInjection_PCL pcl;
        pcl.BeginPage(row.paper, 148000, 210000, 600, 600, &page.buffer);
        // The driver writes to its own spooler, not to the page buffer, so its bytes are appended
        // after BeginPage and before EndPage; in another order the square would fall outside its
        // page.
        CXSpooler sink;
        CXDriverPCL driver;
        driver.SetOutput(&sink);
        const XBrushInfo black{kXBrushSolid, 0, -1};
        ASSERT_TRUE(driver.FillPath(XDeviceInfo{}, &square, &black));
        BufferAppend(&page.buffer, sink.Data(), sink.Size());
        pcl.EndPage(&page.buffer);
        const std::vector<BYTE> bytes = Bytes(page.buffer);
        pages.insert(pages.end(), bytes.begin(), bytes.end());
    }
    // The three framed pages are joined and rendered as one session, which also shows that each
    // EndPage leaves the stream fit for the next BeginPage.
    const plvrendertest::CRendering rendering =
        plvgraphicstest::RenderPclXlJob(plvgraphicstest::PclXlSession(pages), 20);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    ASSERT_EQ(rendering.pages.size(), 3u);
    // At 20 dots an inch Letter is 8.5 * 20 = 170 wide, although the A5 width was passed in. A4 is
    // 297 / 25.4 * 20 = 233.9 high, and A5 is 116.5 by 165.4; the tolerance of 1 takes up the
    // rounding.
    EXPECT_NEAR(rendering.pages[0].width, 170, 1);  // Letter: 8.5 x 11 in
    EXPECT_NEAR(rendering.pages[1].height, 234, 1); // A4: 297 mm
    EXPECT_NEAR(rendering.pages[2].width, 117, 1);  // A5: 148 x 210 mm
    EXPECT_NEAR(rendering.pages[2].height, 165, 1);
    for (const plvrendertest::CRenderedPage& page : rendering.pages) {
        // One and two inches at 20 dots an inch: the square keeps its place and scale on each
        // paper.
        EXPECT_NEAR(page.left, 20, 1);
        EXPECT_NEAR(page.right, 40, 1);
    }
    // A page language without a framing answers null, which a caller has to test before using the
    // result.
    EXPECT_EQ(CreateFaxCoverSheetInjection("KVL"), nullptr);
    EXPECT_NE(dynamic_cast<CDFaxCoverSheetInjection_PS*>(CreateFaxCoverSheetInjection("PS").get()), nullptr);
}

// Packs a cover record the way the fax library's answer is kept.
CFaxAddressBlock CoverBlock(BYTE paper, BYTE form, BYTE sender, const std::u16string& names,
                            const std::u16string& comment)
{
    // The slots don't follow the order on the page: slot 4 is read back as after22551 and slot 5
    // as after22550, which is drawn first. Slot 1 is a gap filled with the comment below.
    static const std::u16string texts[7] = {u"the recipients",   u"",         u"Sender line one",
                                            u"Sender line two",  u"555-0101", u"555-0102",
                                            u"Sender line three"};
    FaxAddressRecord record{};
    record.filled = 1;
    record.fields[0] = paper;
    record.fields[1] = form;
    record.fields[2] = sender;
    // The record borrows its pointers, so the strings must live until the pack call returns. The
    // names are a list of zero-ended entries closed by an empty one.
    record.destinations = names.c_str();
    for (int i = 0; i < 7; ++i) record.texts[i] = texts[i].c_str();
    record.texts[1] = comment.c_str();
    CFaxAddressBlock block;
    // An EXPECT and not an ASSERT, since a fatal assertion can't be used in a function that
    // returns a value.
    EXPECT_TRUE(PackFaxAddressRecord(record, block));
    return block;
}

// Answers each string id with its last digit, so a drawn text shows which title was asked for:
// 22547 becomes "Title 7: ".
class CStringsData : public CDataMgrStub
{
public:
    bool GetPlugInString(UINT id, std::u16string& text) override
    {
        text = u"Title " + std::u16string(1, char16_t(u'0' + id % 10)) + u": ";
        return true;
    }
};

class CPclModel : public plvtest::CTableModelMgr
{
public:
    CPclModel() { options["PDLKind"] = "PCL"; }
};

// One call of the observer, copied by value so that the checks can run after the drawing objects
// are gone.
struct CDrawn
{
    RECT rect;
    LONG height;
    LONG weight;
    std::u16string text;
    UINT format;
};

TEST(DrawFaxCoverSheetTest, LaysTheBlocksOutInReferencePixels)
{
    // The pixel positions below hold at 96 dots an inch only, so another resolution stops the test
    // here.
    ASSERT_EQ(GDIInfo().LogPixelsX(), 96);
    const HDC memory = CreateCompatibleDC(nullptr);
    CPclModel model;
    DEVMODEW devmode{};
    devmode.dmPrintQuality = 600;
    CXSpooler sink;
    CPrintDC dc(memory, &model, &devmode);
    dc.SetSpooler(&sink);
    CStringsData data;
    // The length is given because a string made from the pointer alone would end at the first
    // zero, after "Ann". The 12 units are the three names, their zeros and the zero that closes
    // the list.
    const std::u16string names(u"Ann\0Bob\0Cy\0\0", 12);
    const std::u16string comment = u"Please call back.";
    const CFaxAddressBlock block = CoverBlock(0, 1, 1, names, comment);
    CFaxCoverFields fields;
    ASSERT_TRUE(ReadFaxCoverFields(block, &fields));
    EXPECT_EQ(fields.names, (std::vector<std::u16string>{u"Ann", u"Bob", u"Cy"}));
    EXPECT_EQ(fields.comment, comment);
    EXPECT_EQ(fields.after22551, u"555-0101");
    EXPECT_EQ(fields.sender3, u"Sender line three");
    EXPECT_EQ(GetFaxCoverPaperName(fields), "A4");

    std::vector<CDrawn> drawn;
    {
        // The CGraphics starts the graphics module that the outline drawing needs, and the inner
        // scope ends it before the memory DC is deleted.
        CGraphics graphics(dc);
        const GDIInfo reference;
        CFaxDrawContext context;
        context.graphics = &graphics;
        context.dc = memory;
        context.reference = &reference;
        context.cover = &fields;
        context.data = &data;
        context.observer = [&](const RECT& rect, const LOGFONTW& font, const std::u16string& text,
                               UINT format) {
            drawn.push_back(CDrawn{rect, font.lfHeight, font.lfWeight, text, format});
        };
        ASSERT_TRUE(DrawFaxCoverSheet(context));
    }
    DeleteDC(memory);
    // Sender title, three lines, two labelled lines; recipient title and names; comment title
    // and comment.
    ASSERT_EQ(drawn.size(), 10u);
    const CDrawn& first = drawn.front();
    // Half an inch from the left, an inch and a half down and 7.5 inches to the right edge: 48,
    // 144 and 720 at 96 pixels an inch. The context's page and imageable area are left zero here.
    EXPECT_EQ(first.rect.left, 48);
    EXPECT_EQ(first.rect.top, 144);
    EXPECT_EQ(first.rect.right, 720);
    // A negative height asks for the character height: 16 pixels at 96 an inch are 12 points. The
    // title is bold (700), the lines below it normal (400).
    EXPECT_EQ(first.height, -16);
    EXPECT_EQ(first.weight, 700);
    EXPECT_EQ(first.text, u"Title 7: ");
    EXPECT_EQ(drawn[1].text, u"Sender line one");
    EXPECT_EQ(drawn[1].weight, 400);
    // The label 22550 comes before 22551, and each is joined with its value into one text.
    EXPECT_EQ(drawn[4].text, u"Title 0: 555-0102");
    EXPECT_EQ(drawn[5].text, u"Title 1: 555-0101");
    for (size_t i = 1; i < drawn.size(); ++i) EXPECT_GT(drawn[i].rect.top, drawn[i - 1].rect.top) << i;
    const CDrawn& names3 = drawn[7];
    EXPECT_EQ(names3.text, u"Ann Bob Cy");
    const LONG line = drawn[0].rect.bottom - drawn[0].rect.top;
    // The box handed over for the names is 25 title lines high, although these three, joined by
    // spaces, fill just one.
    EXPECT_EQ(names3.rect.bottom - names3.rect.top, 25 * line);
    const CDrawn& comment3 = drawn[9];
    EXPECT_EQ(comment3.text, comment);
    EXPECT_LE(comment3.rect.bottom, 1075);
    EXPECT_GT(sink.Size(), 1000u); // glyph outlines of every line
}

TEST(DrawFaxCoverSheetTest, SkipsEmptyBlocks)
{
    const HDC memory = CreateCompatibleDC(nullptr);
    CPclModel model;
    DEVMODEW devmode{};
    devmode.dmPrintQuality = 600;
    CXSpooler sink;
    CPrintDC dc(memory, &model, &devmode);
    dc.SetSpooler(&sink);
    CStringsData data;
    // The list's first entry is already empty, so it holds no names although the recipient form
    // asks for a list.
    const std::u16string none(u"\0", 1);
    // The sender flag is 0, so the sender lines that CoverBlock still packs must not be drawn.
    const CFaxAddressBlock block = CoverBlock(1, 1, 0, none, u"");
    CFaxCoverFields fields;
    ASSERT_TRUE(ReadFaxCoverFields(block, &fields));
    size_t drawn = 0;
    {
        CGraphics graphics(dc);
        const GDIInfo reference;
        // The values go by position: graphics, DC, page, imageable area, reference, fields, data
        // and observer. A member added in the middle of CFaxDrawContext shifts them.
        CFaxDrawContext context{&graphics, memory, {}, {}, &reference, &fields, &data, {}};
        context.observer = [&](const RECT&, const LOGFONTW&, const std::u16string&, UINT) { ++drawn; };
        // Having nothing to draw counts as success, not as a failed block.
        EXPECT_TRUE(DrawFaxCoverSheet(context));
    }
    DeleteDC(memory);
    EXPECT_EQ(drawn, 0u);
    EXPECT_EQ(GetFaxCoverPaperName(fields), "Letter");
    CFaxCoverFields other;
    other.paper = 2;
    EXPECT_EQ(GetFaxCoverPaperName(other), "");
    // A newly made block has no 72-byte head, so reading it is refused.
    CFaxAddressBlock shortBlock;
    EXPECT_FALSE(ReadFaxCoverFields(shortBlock, &fields));
}

TEST(GetPaperDimensionInfoTest, ReadsTheCoverPaperOrRefusesItWhole)
{
    CPclModel model;
    // Sizes are in micrometres: 215900 is 8.5 inches and 279400 is 11.
    model.texts[{"PaperSize", "Letter", "PaperDimension"}] = {"215900", "279400"};
    // Left, top, right, bottom, with the heights counted from the foot of the sheet. The top
    // margin is therefore 279400 - 275167 = 4233, the same as at the bottom.
    model.texts[{"PaperSize", "Letter", "ImageableArea"}] = {"4233", "275167", "211667", "4233"};
    model.texts[{"PaperSize", "A4", "PaperDimension"}] = {"210000"};
    model.texts[{"PaperSize", "A4", "ImageableArea"}] = {"1", "2", "3", "4"};
    CFaxCoverFields letter;
    letter.paper = 1;
    INT32 w = 0, h = 0, l = 0, t = 0, r = 0, b = 0;
    ASSERT_TRUE(GetPaperDimensionInfo(&model, letter, &w, &h, &l, &t, &r, &b));
    EXPECT_EQ(w, 215900);
    EXPECT_EQ(h, 279400);
    EXPECT_EQ(l, 4233);
    EXPECT_EQ(t, 275167);
    EXPECT_EQ(r, 211667);
    EXPECT_EQ(b, 4233);
    CFaxCoverFields a4;
    EXPECT_FALSE(GetPaperDimensionInfo(&model, a4, &w, &h, &l, &t, &r, &b)); // one number only
    // Two entries now, but the second doesn't start with a digit; a size that can't be read whole
    // is refused just like a missing one.
    model.texts[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "x297000"};
    EXPECT_FALSE(GetPaperDimensionInfo(&model, a4, &w, &h, &l, &t, &r, &b));
}

} // namespace
} // namespace Zqpf

namespace Zqpf {
namespace {

class CPostScriptModel : public plvtest::CTableModelMgr
{
public:
    CPostScriptModel() { options["PDLKind"] = "PS"; }
};

TEST(DrawFaxCoverSheetTest, APostScriptCoverPageShowsItsBlocksInGhostscript)
{
    const HDC memory = CreateCompatibleDC(nullptr);
    CPostScriptModel model;
    DEVMODEW devmode{};
    devmode.dmPrintQuality = 600;
    CXSpooler sink;
    CPrintDC dc(memory, &model, &devmode);
    dc.SetSpooler(&sink);
    CStringsData data;
    const std::u16string names(u"Ann\0Bob\0\0", 9);
    const CFaxAddressBlock block = CoverBlock(0, 1, 1, names, u"Please call back.");
    CFaxCoverFields fields;
    ASSERT_TRUE(ReadFaxCoverFields(block, &fields));
    CBuffer page;
    CDFaxCoverSheetInjection_PS ps;
    // The page is begun in its own buffer while the drawing goes to `sink`; the two are joined
    // below, once the graphics scope has ended.
    ps.BeginPage("A4", 210000, 297000, 600, 600, &page.buffer);
    {
        CGraphics graphics(dc);
        const GDIInfo reference;
        CFaxDrawContext context{&graphics, memory, {}, {}, &reference, &fields, &data, {}};
        ASSERT_TRUE(DrawFaxCoverSheet(context));
    }
    DeleteDC(memory);
    BufferAppend(&page.buffer, sink.Data(), sink.Size());
    ps.EndPage(&page.buffer);
    const plvgraphicstest::CPsRendering rendering = plvgraphicstest::RenderPostScript(Text(page.buffer), 20);
    ASSERT_TRUE(rendering.ok) << rendering.output;
    // An A4 page at 20 dots an inch, the blocks from half an inch in and an inch and a half down.
    EXPECT_NEAR(rendering.image.width, 165, 1);
    EXPECT_NEAR(rendering.image.height, 234, 1);
    // The minimums start past the last pixel and the maximum at 0, so the first inked pixel
    // replaces them. On a blank page `left` would stay at the width and fail the check.
    unsigned left = rendering.image.width, top = rendering.image.height, bottom = 0;
    for (unsigned y = 0; y < rendering.image.height; ++y)
        for (unsigned x = 0; x < rendering.image.width; ++x)
            if (!plvgraphicstest::IsWhite(rendering.image.At(x, y))) {
                left = std::min(left, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
    // 48 and 144 reference pixels are 0.5 and 1.5 inches, so 10 and 30 pixels at 20 an inch. The
    // top gets more room because ink begins a little below the edge of its box.
    EXPECT_NEAR(left, 10, 1);
    EXPECT_NEAR(top, 30, 2);
    EXPECT_GT(bottom, top + 40) << "sender, recipient and comment blocks below each other";
    // The comment follows the names as drawn and not their whole box: 25 lines of at least 16
    // reference pixels are over 83 pixels here, which from 30 would already pass this limit.
    EXPECT_LT(bottom, 30 + 80);
}

// Adds a device model to the string stub. The model is borrowed, must outlive this object and may
// be null, which is one of the cases below.
class CModelData : public CStringsData
{
public:
    explicit CModelData(IDeviceModelMgr* model) : m_model(model) {}
    IDeviceModelMgr* GetDeviceModelMgr() override { return m_model; }

private:
    IDeviceModelMgr* m_model;
};

// Each row spoils one condition and leaves the others good, so a refusal points to that condition.
TEST(GenerateFaxCoverSheetTest, MakesNoPageItCannotFrameOrSize)
{
    CPclModel model;
    model.texts[{"PaperSize", "A4", "PaperDimension"}] = {"210000", "297000"};
    model.texts[{"PaperSize", "A4", "ImageableArea"}] = {"4233", "292767", "205767", "4233"};
    CModelData data(&model);
    CModelData noModel(nullptr);
    CPostScriptModel postScript;
    CModelData unsized(&postScript);
    class CKvlModel : public CPclModel
    {
    public:
        HRESULT GetOptionString(const std::string& keyword, std::string& option) override
        {
            option = "KVL";
            return keyword == "PDLKind" ? S_OK : E_FAIL;
        }
    } kvl;
    // Gives this model the good paper sizes, which leaves its page language as the only reason to
    // refuse it.
    kvl.texts = model.texts;
    CModelData kvlData(&kvl);
    const std::u16string names(u"Ann\0\0", 5);
    const CFaxAddressBlock a4 = CoverBlock(0, 1, 1, names, u"");
    const CFaxAddressBlock other = CoverBlock(7, 1, 1, names, u"");
    const std::vector<BYTE> devmode(sizeof(DEVMODEW), 0);
    // A made-up handle, not an open printer: the rows expect a refusal, so no page gets as far as
    // being printed.
    const HANDLE printer = reinterpret_cast<HANDLE>(1);
    struct Row
    {
        const char* name;
        IDataMgr* data;
        const CFaxAddressBlock* cover;
        const std::vector<BYTE>* devmode;
    };
    const std::vector<BYTE> none;
    const Row rows[] = {
        {"no model", &noModel, &a4, &devmode},
        {"no DEVMODE", &data, &a4, &none},
        {"a page language of its own", &kvlData, &a4, &devmode},
        {"a paper without attributes", &unsized, &a4, &devmode},
        {"a paper of no name", &data, &other, &devmode},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Starts as a non-null value that points to nothing, so the null found afterwards shows
        // that the call itself cleared the output on failure.
        CByteBuffer* out = reinterpret_cast<CByteBuffer*>(8);
        EXPECT_FALSE(GenerateFaxCoverSheet(&out, row.data, printer, *row.cover, *row.devmode));
        EXPECT_EQ(out, nullptr);
    }
}

} // namespace
} // namespace Zqpf

// The host's print core on printer DCs: document steps and drawing reach the driver's table.
#include "host/print_core.h"


#include "platform/ddi_draw.h"
#include "platform/errors.h"
#include "platform/gdi_paths.h"
#include "platform/gdi_regions.h"
#include "platform/paths.h"
#include "platform/printer_dc.h"
#include "platform/printer_setup.h"
#include "platform/printoem_uni.h"
#include "platform/spooler.h"
#include "platform/testing/testing.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// The calls a recording driver received.
struct CCall
{
    std::string name;
    std::vector<POINTFIX> points;
    // DC_TRIVIAL is 0, so a zero here could not tell a call without a clip object from one with a
    // trivial clip.
    BYTE clip = 0xFF; // none
    RECTL clipBounds{};
    std::vector<RECTL> clipRects; // as CLIPOBJ_bEnum gave them
    ULONG clipCount = 0;          // as CLIPOBJ_cEnumStart counted them
    size_t clipFigures = 0;       // of the clip's path
    ULONG fill = 0, stroke = 0;
    FLONG mode = 0;
    FLONG lineFlags = 0;
    // In device pixels, and set for geometric lines only: a cosmetic line keeps its width in the
    // other member of the elWidth union, so it stays 0 here.
    float width = 0;
    ULONG value = 0; // job id, end flags, escape; a blit's ROP4, alpha or transparent colour
    RECTL target{};  // a blit's
    bool source = false;
};
// The table holds plain function pointers, which can carry no state of a test, so the recording
// functions leave what they saw here in call order. SetUp empties it, and tests that index from 0
// after earlier calls clear it first.
std::vector<CCall> g_calls;
// What RecEndDoc answers; FALSE plays a driver whose end of document fails. SetUp puts it back to
// TRUE so that one test's choice does not reach the next.
BOOL g_endAnswer = TRUE;

// Copies the path and the clip by value, because the engine's objects are only good during the
// driver call while the tests look at the record after it.
CCall Described(const char* name, PATHOBJ* path, CLIPOBJ* clip)
{
    CCall call{name};
    PATHDATA data{};
    PATHOBJ_vEnumStart(path);
    BOOL more = TRUE;
    while (more) {
        // FALSE means that no further batch follows, not that this one is empty, so the points are
        // taken after each call and the answer is tested only then.
        more = PATHOBJ_bEnum(path, &data);
        call.points.insert(call.points.end(), data.pptfx, data.pptfx + data.count);
    }
    if (clip) {
        call.clip = clip->iDComplexity;
        call.clipBounds = clip->rclBounds;
        // Has to come before CLIPOBJ_bEnum: besides giving the count, it sets where the
        // enumeration starts and in which order it runs.
        call.clipCount = CLIPOBJ_cEnumStart(clip, FALSE, CT_RECTANGLES, CD_ANY, 0);
        // Room for two rectangles a call, so that a long clip comes in several.
        struct
        {
            // Laid out as the engine's ENUMRECTS, a count followed by the rectangles. With room
            // for two it is 4 + 2 * 16 = 36 bytes, the size passed to CLIPOBJ_bEnum, so five
            // rectangles come as 2, 2 and 1.
            ULONG c;
            RECTL arcl[2];
        } batch{};
        BOOL more = TRUE;
        while (more) {
            more = CLIPOBJ_bEnum(clip, sizeof batch, reinterpret_cast<ULONG*>(&batch));
            call.clipRects.insert(call.clipRects.end(), batch.arcl, batch.arcl + batch.c);
        }
        if (PATHOBJ* path = CLIPOBJ_ppoGetPath(clip)) {
            PATHDATA data{};
            PATHOBJ_vEnumStart(path);
            for (BOOL again = TRUE; again;) {
                again = PATHOBJ_bEnum(path, &data);
                // The flag marks the batch that opens a subpath, so a figure spread over several
                // batches still counts once.
                if (data.flags & PD_BEGINSUBPATH) ++call.clipFigures;
            }
            // A path from CLIPOBJ_ppoGetPath belongs to the driver that asked for it, unlike the
            // path passed into the call, which is left alone.
            EngDeletePath(path);
        }
    }
    return call;
}

BOOL RecStartDoc(SURFOBJ*, const WCHAR*, DWORD job)
{
    g_calls.push_back(CCall{"startdoc"});
    g_calls.back().value = job;
    return TRUE;
}
BOOL RecStartPage(SURFOBJ*)
{
    g_calls.push_back(CCall{"startpage"});
    return TRUE;
}
BOOL RecSendPage(SURFOBJ* surface)
{
    g_calls.push_back(CCall{"sendpage"});
    DWORD written = 0;
    // Reaches the spooler job through the DEVOBJ that SetUp hangs on the surface and whose handle
    // Open's enabler fills in. Each page sent adds these four bytes to the job, and a failed write
    // becomes the driver's answer to the end of the page.
    return WritePrinter(static_cast<DEVOBJ*>(surface->dhpdev)->hPrinter, const_cast<char*>("page"), 4, &written);
}
BOOL RecEndDoc(SURFOBJ*, ULONG flags)
{
    g_calls.push_back(CCall{"enddoc"});
    g_calls.back().value = flags;
    return g_endAnswer;
}
LONG RecEscape(SURFOBJ*, ULONG code, ULONG, void*, ULONG, void*)
{
    g_calls.push_back(CCall{"escape"});
    g_calls.back().value = code;
    // A value that is neither 0 nor 1, so the test can see that ExtEscape hands back the driver's
    // own answer and not a mere success.
    return 5;
}
BOOL RecStroke(SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ*, BRUSHOBJ* brush, POINTL*, LINEATTRS* line, MIX)
{
    g_calls.push_back(Described("stroke", path, clip));
    g_calls.back().stroke = brush->iSolidColor;
    g_calls.back().lineFlags = line->fl;
    g_calls.back().width = line->fl & LA_GEOMETRIC ? line->elWidth.e : 0;
    return TRUE;
}
BOOL RecFill(SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, BRUSHOBJ* brush, POINTL*, MIX, FLONG mode)
{
    g_calls.push_back(Described("fill", path, clip));
    g_calls.back().fill = brush->iSolidColor;
    g_calls.back().mode = mode;
    return TRUE;
}
BOOL RecStrokeAndFill(SURFOBJ*, PATHOBJ* path, CLIPOBJ* clip, XFORMOBJ*, BRUSHOBJ* stroke, LINEATTRS* line,
                      BRUSHOBJ* fill, POINTL*, MIX, FLONG mode)
{
    g_calls.push_back(Described("strokefill", path, clip));
    g_calls.back().stroke = stroke->iSolidColor;
    g_calls.back().fill = fill->iSolidColor;
    g_calls.back().mode = mode;
    g_calls.back().lineFlags = line->fl;
    g_calls.back().width = line->fl & LA_GEOMETRIC ? line->elWidth.e : 0;
    // The call is recorded all the same, so a test can inspect what the driver turned down; the
    // drawing function then answers FALSE and the engine counts it as refused.
    return FALSE; // the driver refuses this one
}

// Common record of the transfer functions. A null source, as a pattern blit has, becomes false,
// and the target is copied unordered, so a mirrored one keeps its left greater than its right.
CCall Blit(const char* name, SURFOBJ* source, RECTL* target, ULONG value)
{
    CCall call{name};
    call.source = source != nullptr;
    if (target) call.target = *target;
    call.value = value;
    return call;
}
BOOL RecBitBlt(SURFOBJ*, SURFOBJ* source, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, RECTL* target, POINTL*, POINTL*, BRUSHOBJ*,
               POINTL*, ULONG rop4)
{
    g_calls.push_back(Blit("bitblt", source, target, rop4));
    return TRUE;
}
BOOL RecCopyBits(SURFOBJ*, SURFOBJ* source, CLIPOBJ*, XLATEOBJ*, RECTL* target, POINTL*)
{
    g_calls.push_back(Blit("copybits", source, target, 0));
    return TRUE;
}
BOOL RecStretchBlt(SURFOBJ*, SURFOBJ* source, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, void*, POINTL*, RECTL* target, RECTL*,
                   POINTL*, ULONG)
{
    g_calls.push_back(Blit("stretchblt", source, target, 0));
    return TRUE;
}
BOOL RecStretchBltROP(SURFOBJ*, SURFOBJ* source, SURFOBJ*, CLIPOBJ*, XLATEOBJ*, void*, POINTL*, RECTL* target, RECTL*,
                      POINTL*, ULONG, BRUSHOBJ*, ULONG rop4)
{
    g_calls.push_back(Blit("stretchbltrop", source, target, rop4));
    return TRUE;
}
BOOL RecAlphaBlend(SURFOBJ*, SURFOBJ* source, CLIPOBJ*, XLATEOBJ*, RECTL* target, RECTL*, BLENDOBJ* blend)
{
    g_calls.push_back(Blit("alphablend", source, target, blend->BlendFunction.SourceConstantAlpha));
    return TRUE;
}
BOOL RecTransparentBlt(SURFOBJ*, SURFOBJ* source, CLIPOBJ*, XLATEOBJ*, RECTL* target, RECTL*, ULONG colour, ULONG)
{
    g_calls.push_back(Blit("transparentblt", source, target, colour));
    return TRUE;
}

// The casts drop the signatures and the core casts back by index alone, so each function must have
// the parameter list the DDI gives its index. The table lists the drawing functions whatever a
// test hooks: the flags given to Open decide which of them are reached, while the document steps
// and the escape need no hook.
DRVFN g_functions[] = {
    {INDEX_DrvStartDoc, reinterpret_cast<PFN>(&RecStartDoc)},
    {INDEX_DrvStartPage, reinterpret_cast<PFN>(&RecStartPage)},
    {INDEX_DrvSendPage, reinterpret_cast<PFN>(&RecSendPage)},
    {INDEX_DrvEndDoc, reinterpret_cast<PFN>(&RecEndDoc)},
    {INDEX_DrvEscape, reinterpret_cast<PFN>(&RecEscape)},
    {INDEX_DrvStrokePath, reinterpret_cast<PFN>(&RecStroke)},
    {INDEX_DrvFillPath, reinterpret_cast<PFN>(&RecFill)},
    {INDEX_DrvStrokeAndFillPath, reinterpret_cast<PFN>(&RecStrokeAndFill)},
    {INDEX_DrvBitBlt, reinterpret_cast<PFN>(&RecBitBlt)},
    {INDEX_DrvCopyBits, reinterpret_cast<PFN>(&RecCopyBits)},
    {INDEX_DrvStretchBlt, reinterpret_cast<PFN>(&RecStretchBlt)},
    {INDEX_DrvStretchBltROP, reinterpret_cast<PFN>(&RecStretchBltROP)},
    {INDEX_DrvAlphaBlend, reinterpret_cast<PFN>(&RecAlphaBlend)},
    {INDEX_DrvTransparentBlt, reinterpret_cast<PFN>(&RecTransparentBlt)},
};

// Gives each test an installed printer whose driver is registered with this core. A test opens a
// DC with the hooks it wants, draws through the GDI calls, and then compares g_calls and the
// core's counts with what it expects.
class PrintCoreHostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_calls.clear();
        g_endAnswer = TRUE;
        const std::string source = plvtest::Root() + "/src";
        ASSERT_TRUE(PlvCreateHostFolders(source));
        // Plain text stands in for the driver files: the driver's functions come from the enabler
        // in Open, not from render.dll.
        for (const char* file : {"render.dll", "test.gpd", "ui.dll"})
            plvtest::WriteHostFile(source + "/" + file, std::string("contents of ") + file);
        PlvPrinterSetup setup;
        setup.sourceFolder = source;
        setup.driverName = u"Test Driver";
        setup.driverFile = u"render.dll";
        setup.dataFile = u"test.gpd";
        setup.configFile = u"ui.dll";
        // On the FILE: port the job goes to the file a document names in its DOCINFOW, which is
        // where the tests look for the delivered bytes.
        setup.port = PlvPortSetup{u"FILE:"};
        setup.printerName = u"Test Printer";
        ASSERT_EQ(PlvInstallPrinter(setup), ERROR_SUCCESS);
        ASSERT_TRUE(PlvSetPrintCore(u"Test Driver", &core));
        surface.dhpdev = &device;
    }
    // The core is a member of the fixture and is destroyed after this, so its registration must
    // not outlive the test.
    void TearDown() override { PlvSetPrintCore(u"Test Driver", nullptr); }
    // A DC on the recording driver with the hooks given, enabled on the DC's printer.
    HDC Open(FLONG hooks)
    {
        // Replaces the enabler of the Open before, so a test may open DCs with different hooks in
        // turn; a DC already made keeps the side stored for it. The device and surface are shared
        // by them all, so the printer handle is that of the DC opened last: use one DC at a time.
        core.Attach([this, hooks](const CPlvPrinterDcInfo& dc, plvhost::CDriverDevice* side) {
            EXPECT_EQ(dc.device, u"Test Printer");
            device.hPrinter = dc.printer;
            side->table = DRVENABLEDATA{DDI_DRIVER_VERSION_NT5, ULONG(std::size(g_functions)), g_functions};
            side->hooks = hooks;
            // The core refuses a DC whose side has no surface, even if the enabler answers true.
            side->surface = &surface;
            // The device pixels expected in the tests rest on this: at 600 to the inch, 254 tenths
            // of a millimetre are 600 pixels.
            side->gdi.ulLogPixelsX = side->gdi.ulLogPixelsY = 600;
            side->gdi.ulHorzRes = 4800;
            return true;
        });
        return CreateDCW(nullptr, u"Test Printer", nullptr, nullptr);
    }
    plvhost::CPrintCore core;
    DEVOBJ device{};
    SURFOBJ surface{};
};

// A page with a rectangle and a stroked line in tenths of a millimetre within a clip: the
// driver's StartDoc, StartPage, hooked path calls with 28.4 device points, the clip and colours,
// DrvEscape's answer, DrvSendPage and DrvEndDoc, and a job delivered with what it wrote.
TEST_F(PrintCoreHostTest, DrivesTheDriversTableForADocument)
{
    HDC dc = Open(HOOK_STROKEPATH | HOOK_FILLPATH | HOOK_STROKEANDFILLPATH);
    ASSERT_NE(dc, nullptr) << GetLastError();
    EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 4800);
    char input[4] = {};
    EXPECT_EQ(ExtEscape(dc, 4609, 4, input, 0, nullptr), 5);
    const std::string file = plvtest::Root() + "/job.prn";
    // DOCINFOW holds only a pointer to the characters, so this string has to live as long as info
    // is used.
    const std::u16string windowsFile = PlvWindowsPath(file);
    DOCINFOW info{sizeof(DOCINFOW), u"Page", windowsFile.c_str(), nullptr, 0};
    const int job = StartDocW(dc, &info);
    ASSERT_GT(job, 0);
    ASSERT_EQ(StartPage(dc), 1);
    // Logical units are now tenths of a millimetre with y pointing up, so coordinates below the
    // top of the page are negative.
    SetMapMode(dc, MM_LOMETRIC);
    IntersectClipRect(dc, 0, 0, 254, -254); // one inch: 600 pixels
    HPEN pen = CreatePen(PS_SOLID, 10, RGB(255, 0, 0));
    HBRUSH brush = CreateSolidBrush(RGB(0, 0, 255));
    SelectObject(dc, pen);
    SelectObject(dc, brush);
    EXPECT_FALSE(Rectangle(dc, 0, 0, 127, -127)) << "the driver refused it";
    MoveToEx(dc, 0, 0, nullptr);
    EXPECT_TRUE(LineTo(dc, 254, 0));
    // Without a pen the same rectangle needs no stroke, so it goes to DrvFillPath, which the
    // driver accepts.
    SelectObject(dc, GetStockObject(NULL_PEN));
    EXPECT_TRUE(Rectangle(dc, 0, 0, 127, -127)) << "a fill alone";
    ASSERT_EQ(EndPage(dc), 1);
    ASSERT_EQ(EndDoc(dc), 1);
    // Read before DeleteDC, which drops the DC's entry; Counts would then answer zeros. The two
    // drawn are the line and the lone fill, the one refused is the first rectangle.
    const plvhost::CEngineCounts counts = core.Counts(dc);
    EXPECT_EQ(counts.drawn, 2u);
    EXPECT_EQ(counts.refused, 1u);
    EXPECT_EQ(counts.unhooked, 0u);
    EXPECT_TRUE(DeleteDC(dc));
    SelectObject(dc, nullptr);
    // The pen and brush are deleted after the DC, as a GDI object must not be deleted while it is
    // selected into one.
    DeleteObject(pen);
    DeleteObject(brush);

    std::vector<std::string> names;
    for (const CCall& call : g_calls) names.push_back(call.name);
    // The refused rectangle is in the list too, while the mapping mode, the clip and MoveToEx make
    // no driver call of their own. The escape leads because it was sent before StartDocW.
    EXPECT_EQ(names, (std::vector<std::string>{"escape", "startdoc", "startpage", "strokefill", "stroke", "fill",
                                               "sendpage", "enddoc"}));
    ASSERT_EQ(g_calls.size(), 8u);
    EXPECT_EQ(g_calls[0].value, 4609u);
    EXPECT_EQ(g_calls[1].value, DWORD(job));
    const CCall& both = g_calls[3];
    ASSERT_EQ(both.points.size(), 4u);
    // The corner opposite the first: 127 tenths of a millimetre are half an inch, 300 pixels, and
    // 28.4 fixed point multiplies that by 16, giving 4800.
    EXPECT_EQ(both.points[2].x, 300 * 16);
    EXPECT_EQ(both.points[2].y, 300 * 16) << "y up in tenths of a millimetre is down on the device";
    EXPECT_EQ(both.clip, DC_RECT);
    EXPECT_EQ(both.clipBounds.right, 600);
    // A COLORREF has red in its low byte, so RGB(0, 0, 255) is 0xFF0000 and must arrive with its
    // bytes in the other order; the red pen below shows the same the other way round.
    EXPECT_EQ(both.fill, 0x0000FFu) << "blue in the device colour's low byte";
    EXPECT_EQ(both.stroke, 0xFF0000u);
    EXPECT_EQ(both.mode, FP_ALTERNATEMODE);
    EXPECT_TRUE(both.lineFlags & LA_GEOMETRIC);
    // The pen is 10 units, one millimetre, wide: about 23.62 pixels.
    EXPECT_NEAR(both.width, 10 * 600 / 254.0, 1e-3);
    EXPECT_EQ(g_calls[4].points.size(), 2u);
    EXPECT_EQ(g_calls[5].fill, 0x0000FFu);
    EXPECT_EQ(g_calls[7].value, 0u);
    bool read = false;
    EXPECT_EQ(plvtest::ReadHostFile(file, &read), "page");
    EXPECT_TRUE(read);
}

// What the surface does not hook is not handed to the driver; a driver that fails its end, or a
// job aborted, leaves nothing delivered; a DC without a driver side is refused.
TEST_F(PrintCoreHostTest, HonoursTheHooksAndTheDriversAnswers)
{
    HDC dc = Open(HOOK_STROKEPATH);
    ASSERT_NE(dc, nullptr);
    const std::string file = plvtest::Root() + "/failed.prn";
    const std::u16string windowsFile = PlvWindowsPath(file);
    DOCINFOW info{sizeof(DOCINFOW), u"Failed", windowsFile.c_str(), nullptr, 0};
    ASSERT_GT(StartDocW(dc, &info), 0);
    ASSERT_EQ(StartPage(dc), 1);
    // The DC's default pen and brush ask for a stroke and a fill together, which the stroke hook
    // alone does not cover, so the engine counts the call as unhooked.
    EXPECT_FALSE(Rectangle(dc, 0, 0, 10, 10)) << "fills are not hooked";
    EXPECT_EQ(core.Counts(dc).unhooked, 1u);
    // The page has been written to the job by now, so the missing file below shows that a job is
    // delivered only once its end succeeds.
    ASSERT_EQ(EndPage(dc), 1);
    g_endAnswer = FALSE;
    EXPECT_EQ(EndDoc(dc), SP_ERROR);
    // Starts true so that the check passes only if ReadHostFile itself reports that there is no
    // file.
    bool read = true;
    plvtest::ReadHostFile(file, &read);
    EXPECT_FALSE(read);
    g_endAnswer = TRUE;
    ASSERT_GT(StartDocW(dc, &info), 0);
    // Drops the record of the start, leaving the abort's DrvEndDoc as the only call expected.
    g_calls.clear();
    EXPECT_EQ(AbortDoc(dc), 1);
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].value, ED_ABORTDOC);
    plvtest::ReadHostFile(file, &read);
    EXPECT_FALSE(read);
    EXPECT_TRUE(DeleteDC(dc));

    core.Attach([](const CPlvPrinterDcInfo&, plvhost::CDriverDevice*) { return false; });
    // Makes sure that the error checked below was set by the failing CreateDCW.
    SetLastError(0);
    EXPECT_EQ(CreateDCW(nullptr, u"Test Printer", nullptr, nullptr), nullptr) << "the driver refused its PDEV";
    EXPECT_EQ(GetLastError(), ERROR_CAN_NOT_COMPLETE);
}

// A clip of a region reaches the driver as its rectangles, counted, enumerated in as many calls
// as the driver's buffer needs, and as the figures of the path it asks for; a region of one
// rectangle is a rectangular clip.
TEST_F(PrintCoreHostTest, GivesARegionClipAsItsRectangles)
{
    HDC dc = Open(HOOK_FILLPATH);
    ASSERT_NE(dc, nullptr);
    // Makes Rectangle a fill alone, so HOOK_FILLPATH is enough for it.
    SelectObject(dc, GetStockObject(NULL_PEN));
    SelectObject(dc, GetStockObject(BLACK_BRUSH));
    HRGN a = CreateRectRgn(0, 0, 100, 100);
    HRGN b = CreateRectRgn(50, 50, 150, 150);
    HRGN apart = CreateRectRgn(300, 0, 310, 10);
    ASSERT_EQ(CombineRgn(a, a, b, RGN_OR), COMPLEXREGION);
    ASSERT_EQ(CombineRgn(a, a, apart, RGN_OR), COMPLEXREGION);
    // The DC takes a copy of the region, so the handle stays the test's own to delete. No mapping
    // mode is set here, so the region's numbers are also device pixels.
    ASSERT_EQ(SelectClipRgn(dc, a), COMPLEXREGION);
    EXPECT_TRUE(Rectangle(dc, 0, 0, 400, 400));
    ASSERT_EQ(SelectClipRgn(dc, b), SIMPLEREGION);
    EXPECT_TRUE(Rectangle(dc, 0, 0, 400, 400));
    ASSERT_EQ(g_calls.size(), 2u);
    const CCall& many = g_calls[0];
    EXPECT_EQ(many.clip, DC_COMPLEX);
    EXPECT_EQ(many.clipCount, 5u);
    ASSERT_EQ(many.clipRects.size(), 5u) << "in three calls";
    // Bands from top to bottom, left to right within a band. Rows 0 to 10 hold the first square
    // and the separate one, 10 to 50 the first square alone, 50 to 100 both overlapping squares
    // joined into 0 to 150, and 100 to 150 what is left of the second.
    const RECTL expected[] = {{0, 0, 100, 10}, {300, 0, 310, 10}, {0, 10, 100, 50}, {0, 50, 150, 100}, {50, 100, 150, 150}};
    for (size_t i = 0; i < 5; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(many.clipRects[i].left, expected[i].left);
        EXPECT_EQ(many.clipRects[i].top, expected[i].top);
        EXPECT_EQ(many.clipRects[i].right, expected[i].right);
        EXPECT_EQ(many.clipRects[i].bottom, expected[i].bottom);
    }
    EXPECT_EQ(many.clipFigures, 5u) << "the region's five rectangles as figures";
    // The bounds enclose all parts: the right edge comes from the separate rectangle, the bottom
    // from the second square.
    EXPECT_EQ(many.clipBounds.right, 310);
    EXPECT_EQ(many.clipBounds.bottom, 150);
    const CCall& one = g_calls[1];
    EXPECT_EQ(one.clip, DC_RECT);
    ASSERT_EQ(one.clipRects.size(), 1u);
    EXPECT_EQ(one.clipRects[0].left, 50);
    EXPECT_TRUE(DeleteObject(a));
    EXPECT_TRUE(DeleteObject(b));
    EXPECT_TRUE(DeleteObject(apart));
    EXPECT_TRUE(DeleteDC(dc));
}

// Each transfer reaches the function the core hands it to, as far as the surface hooks it; what
// it does not hook goes to the engine's own function of the kind (which has no pixels to draw
// on a printer surface and answers FALSE).
TEST_F(PrintCoreHostTest, HandsTransfersToTheHookedBlitFunctions)
{
    constexpr FLONG kAll = HOOK_BITBLT | HOOK_COPYBITS | HOOK_STRETCHBLT | HOOK_STRETCHBLTROP | HOOK_ALPHABLEND |
                           HOOK_TRANSPARENTBLT;
    const BLENDFUNCTION half{AC_SRC_OVER, 0, 128, 0};
    // One transfer and where it must end up for the given hooks. A value of 0 is not compared, so
    // a row that leaves it out says nothing about the ROP4, alpha or colour the driver got.
    struct CRow
    {
        const char* name;
        FLONG hooks;
        std::function<BOOL(HDC dc, HDC memory)> draw;
        const char* called; // null: the engine's own function
        ULONG value = 0;
        bool source = true;
    };
    // A ROP4 repeats the operation's ROP3 byte for both halves, so SRCCOPY's 0xCC is expected as
    // 0xCCCC. One-to-one copies prefer copy bits and fall back to the bit blit; stretched ones
    // prefer the plain stretch and fall back to the one with an operation. Neither group borrows
    // the other's hook, and a negative width counts as stretching even at equal size.
    const CRow rows[] = {
        {"a source copy one to one", kAll, [](HDC dc, HDC m) { return BitBlt(dc, 10, 10, 4, 2, m, 0, 0, SRCCOPY); },
         "copybits"},
        {"a source copy without copy bits", HOOK_BITBLT,
         [](HDC dc, HDC m) { return BitBlt(dc, 10, 10, 4, 2, m, 0, 0, SRCCOPY); }, "bitblt", 0xCCCC},
        {"another operation one to one", kAll,
         [](HDC dc, HDC m) { return BitBlt(dc, 10, 10, 4, 2, m, 0, 0, SRCINVERT); }, "bitblt", 0x6666},
        {"a pattern without source", kAll, [](HDC dc, HDC) { return PatBlt(dc, 0, 0, 8, 8, PATCOPY); }, "bitblt",
         0xF0F0, false},
        {"one to one, not hooked", HOOK_STRETCHBLT,
         [](HDC dc, HDC m) { return BitBlt(dc, 10, 10, 4, 2, m, 0, 0, SRCCOPY); }, nullptr},
        {"a stretched source copy", kAll,
         [](HDC dc, HDC m) { return StretchBlt(dc, 0, 0, 40, 20, m, 0, 0, 4, 2, SRCCOPY); }, "stretchblt"},
        {"mirrored is stretched", kAll,
         [](HDC dc, HDC m) { return StretchBlt(dc, 4, 0, -4, 2, m, 0, 0, 4, 2, SRCCOPY); }, "stretchblt"},
        {"another operation stretched", kAll,
         [](HDC dc, HDC m) { return StretchBlt(dc, 0, 0, 40, 20, m, 0, 0, 4, 2, SRCAND); }, "stretchbltrop",
         0x8888},
        {"a stretched copy without the stretch hook", HOOK_STRETCHBLTROP,
         [](HDC dc, HDC m) { return StretchBlt(dc, 0, 0, 40, 20, m, 0, 0, 4, 2, SRCCOPY); }, "stretchbltrop",
         0xCCCC},
        {"stretched, not hooked", HOOK_BITBLT,
         [](HDC dc, HDC m) { return StretchBlt(dc, 0, 0, 40, 20, m, 0, 0, 4, 2, SRCCOPY); }, nullptr},
        {"a blend", kAll, [&](HDC dc, HDC m) { return AlphaBlend(dc, 0, 0, 8, 4, m, 0, 0, 4, 2, half); },
         "alphablend", 128},
        {"a blend, not hooked", kAll & ~HOOK_ALPHABLEND,
         [&](HDC dc, HDC m) { return AlphaBlend(dc, 0, 0, 8, 4, m, 0, 0, 4, 2, half); }, nullptr},
        {"a transparent colour as the device's pixel value", kAll,
         [](HDC dc, HDC m) { return TransparentBlt(dc, 0, 0, 4, 2, m, 0, 0, 4, 2, RGB(1, 2, 3)); }, "transparentblt",
         0x010203},
        {"transparent, not hooked", kAll & ~HOOK_TRANSPARENTBLT,
         [](HDC dc, HDC m) { return TransparentBlt(dc, 0, 0, 4, 2, m, 0, 0, 4, 2, RGB(1, 2, 3)); }, nullptr},
    };
    for (const CRow& row : rows) {
        SCOPED_TRACE(row.name);
        g_calls.clear();
        // A new DC for each row starts its counts at zero, which the checks for one drawn or one
        // unhooked call rely on.
        HDC dc = Open(row.hooks);
        ASSERT_NE(dc, nullptr);
        HDC memory = CreateCompatibleDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 2);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        // A running count, so it is taken just before the draw and only the difference matters:
        // none for a hooked call, one for the engine's own function.
        const ULONG fallbacks = PlvEngFallbackCalls();
        const BOOL drawn = row.draw(dc, memory);
        if (row.called) {
            EXPECT_TRUE(drawn);
            ASSERT_EQ(g_calls.size(), 1u);
            EXPECT_EQ(g_calls[0].name, row.called);
            EXPECT_EQ(g_calls[0].source, row.source);
            if (row.value) {
                EXPECT_EQ(g_calls[0].value, row.value);
            }
            EXPECT_EQ(core.Counts(dc).drawn, 1u);
            EXPECT_EQ(PlvEngFallbackCalls(), fallbacks);
        } else {
            EXPECT_FALSE(drawn) << "the engine has no pixels to draw on";
            EXPECT_TRUE(g_calls.empty());
            EXPECT_EQ(core.Counts(dc).unhooked, 1u);
            EXPECT_EQ(PlvEngFallbackCalls(), fallbacks + 1);
        }
        // The memory DC gets its first bitmap back, since a bitmap still selected into a DC cannot
        // be deleted.
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        EXPECT_TRUE(DeleteDC(dc));
    }
    // The target in device pixels, mirrored as the call asks.
    g_calls.clear();
    HDC dc = Open(kAll);
    SetMapMode(dc, MM_ANISOTROPIC);
    // Takes effect only after the mapping mode is set, as MM_TEXT ignores extents. With the window
    // extent left at 1, each logical unit is three pixels: x runs from 10 to 6, giving 30 to 18,
    // and y from 5 to 7, giving 15 to 21.
    SetViewportExtEx(dc, 3, 3, nullptr);
    HDC memory = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(dc, 4, 2);
    HGDIOBJ previous = SelectObject(memory, bitmap);
    ASSERT_TRUE(StretchBlt(dc, 10, 5, -4, 2, memory, 0, 0, 4, 2, SRCCOPY));
    ASSERT_EQ(g_calls.size(), 1u);
    EXPECT_EQ(g_calls[0].target.left, 30);
    EXPECT_EQ(g_calls[0].target.right, 18);
    EXPECT_EQ(g_calls[0].target.top, 15);
    EXPECT_EQ(g_calls[0].target.bottom, 21);
    SelectObject(memory, previous);
    DeleteObject(bitmap);
    DeleteDC(memory);
    EXPECT_TRUE(DeleteDC(dc));
}

} // namespace
